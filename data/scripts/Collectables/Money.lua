-- Collectable 3 (pickup): a purse of coins.
-- Kept in the inventory under the key "Money".
-- A purse lying in a town is carried to the landing by a soldier sent at it, where
-- it is used and pays; one in the inventory pays when used there.

PURSE_MONEY = 25

function OnCreate(self)
  self:SetKey("Money")
  -- Money, as the barrels are: a building that burns down with it counts it.
  self:SetProperty("m_sType", "Money")
  -- A small bundle of no nation that glows where it lies, so that it is seen.
  self:SetMeshFile("models\\props\\loot_on_back\\loot_on_back.model")
  self:SetProperty("m_iNation", 0)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
end

-- It pays and says so, as a treasure fished out of the sea does.
function UseCollectable(self)
  GameManager.AddMoney(PURSE_MONEY)
  GameManager.ShowMessageArg("str_PURSE_PAID", tostring(PURSE_MONEY))
  return 1
end
