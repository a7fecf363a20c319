-- Collectable 7 (artifact): a hat that keeps the sun out of the soldiers' eyes.
-- Kept in the inventory under the key "Strawhat".
-- Worn from the inventory, the player's men take a third less damage for 30
-- seconds; it can be worn again after two minutes. A rare find in the towns: it
-- glows where it lies until the hero picks it up.

local COOLDOWN = 120.0

function OnCreate(self)
  self:SetKey("Strawhat")
  self:SetProperty("m_sScreenName", "str_ITEM_STRAWHAT")
  self:SetProperty("m_sDescription", "str_ITEM_STRAWHAT_DESCRIPTION")
  self:SetProperty("m_sImage", "ItemStrawhat")
  self:SetProperty("m_sLargeImage", "set:Items_01 image:Strawhat")
  self:SetProperty("m_iItemType", 2)
  self:SetProperty("m_fCooldownTimer", COOLDOWN)
  self:SetProperty("m_bCarriable", false)
  self:SetProperty("m_bUseWhenCollected", false)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
end

-- The effect is the share of each blow taken off.
function UseCollectable(self)
  ArtifactManager.ActivateArtifact(GameManager.GetCollectableIds().STRAWHAT, 30.0, 0.33, COOLDOWN,
                                   "set:Buttons_01 image:ItemStrawhat")
  return 0
end
