-- A barrel of coins kept in a building's storage; it rolls out when the building
-- burns down. Hauled aboard at sea, it pays out at once; on land a soldier carries
-- it to the landing, where it is used and pays.
-- Kept in the inventory under the key "Money".

BARREL_MONEY = 50

function OnCreate(self)
  self:SetKey("Money")
  -- A building that burns down with barrels of this type counts them (achievement 12).
  self:SetProperty("m_sType", "Money")
  -- A barrel of no nation that glows where it lies, to be seen and clicked.
  self:SetMeshFile("models\\props\\money_barrel\\money_barrel.model")
  self:SetProperty("m_iNation", 0)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
end

function OnCollect(self, collector)
  GameManager.AddMoney(BARREL_MONEY)
end

function UseCollectable(self)
  GameManager.AddMoney(BARREL_MONEY)
  return 1
end
