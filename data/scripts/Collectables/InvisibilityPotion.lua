-- Collectable 33 (consumable): a potion that hides the player's soldiers from the enemy.
-- Kept in the inventory under the key "InvisibilityPotion".
-- Drunk, it is used up and its effect runs for 45 seconds.

function OnCreate(self)
  self:SetKey("InvisibilityPotion")
  -- What the inventory and the alchemist show of it.
  self:SetProperty("m_sType", "InvisibilityPotion")
  self:SetProperty("m_sScreenName", "str_ITEM_INVISIBILITY_POTION")
  self:SetProperty("m_sDescription", "str_ITEM_INVISIBILITY_POTION_DESCRIPTION")
  self:SetProperty("m_sImage", "PotionInvisibility")
  self:SetProperty("m_iItemType", 1)
end

function UseCollectable(self)
  ArtifactManager.ActivatePotion(GameManager.GetCollectableIds().INVISIBILITY_POTION, 45.0, 1.0)
  return 1
end
