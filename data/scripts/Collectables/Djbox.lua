-- Collectable 13 (artifact): a music box whose tune heartens the crew.
-- Kept in the inventory under the key "Djbox".
-- Its effect lasts from the moment the hero picks it up: every other ship that sinks
-- gives the player's ship back a tenth of its hull. A rare find in the towns: it
-- glows where it lies until the hero picks it up.

function OnCreate(self)
  self:SetKey("Djbox")
  self:SetProperty("m_sScreenName", "str_ITEM_DJBOX")
  self:SetProperty("m_sDescription", "str_ITEM_DJBOX_DESCRIPTION")
  self:SetProperty("m_sImage", "ItemDjbox")
  self:SetProperty("m_sLargeImage", "set:Items_01 image:Djbox")
  self:SetProperty("m_iItemType", 2)
  self:SetProperty("m_bCarriable", false)
  self:SetProperty("m_bUseWhenCollected", true)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
end

-- Permanent (no duration): the effect is the share of the hull's maximum regained.
function UseCollectable(self)
  ArtifactManager.ActivateArtifact(GameManager.GetCollectableIds().DJBOX, 0.0, 0.1)
  return 0
end
