-- Collectable 34 (consumable): a potion of bottled wind for a faster ship.
-- Kept in the inventory under the key "WindInABottle".
-- Drunk, it is used up and its effect runs for 60 seconds.

function OnCreate(self)
  self:SetKey("WindInABottle")
  -- What the inventory and the alchemist show of it.
  self:SetProperty("m_sType", "WindInABottle")
  self:SetProperty("m_sScreenName", "str_ITEM_WIND_IN_A_BOTTLE")
  self:SetProperty("m_sDescription", "str_ITEM_WIND_IN_A_BOTTLE_DESCRIPTION")
  self:SetProperty("m_sImage", "PotionWind")
  self:SetProperty("m_iItemType", 1)
end

function UseCollectable(self)
  ArtifactManager.ActivatePotion(GameManager.GetCollectableIds().WIND_IN_A_BOTTLE, 60.0, 0.3)
  return 1
end
