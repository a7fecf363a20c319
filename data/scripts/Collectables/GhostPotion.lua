-- Collectable 32 (consumable): a potion that calls a ghost ship to the player's side.
-- Kept in the inventory under the key "GhostPotion".
-- Drunk, it is used up and its effect runs for 60 seconds.

function OnCreate(self)
  self:SetKey("GhostPotion")
  -- What the inventory and the alchemist show of it.
  self:SetProperty("m_sType", "GhostPotion")
  self:SetProperty("m_sScreenName", "str_ITEM_GHOST_POTION")
  self:SetProperty("m_sDescription", "str_ITEM_GHOST_POTION_DESCRIPTION")
  self:SetProperty("m_sImage", "PotionGhost")
  self:SetProperty("m_iItemType", 1)
end

function UseCollectable(self)
  ArtifactManager.ActivatePotion(GameManager.GetCollectableIds().GHOST_POTION, 60.0, 1.0)
  return 1
end
