-- A treasure chest floating at sea (a random collectable of the world map): picked
-- up by the player's ship, it pays out at once. Its rarity (1 to 3, set by
-- GetRandomSeaCollectableScript) is the value of its script's file name.
-- Kept in the inventory under the key "SeaTreasure".

TREASURE_MONEY = 100

function OnCreate(self)
  self:SetKey("SeaTreasure")
  -- Afloat, a chest of no nation that glows, so that a passing ship sees it and
  -- does not take it for the mark a move order leaves on the water.
  self:SetMeshFile("models\\props\\sea_chest\\sea_chest.model")
  self:SetProperty("m_iNation", 0)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
end

-- Picked up, it pays out and says so.
function OnCollect(self, collector)
  GameManager.AddMoney(TREASURE_MONEY)
  GameManager.ShowMessageArg("str_SEA_TREASURE_FOUND", tostring(TREASURE_MONEY))
end
