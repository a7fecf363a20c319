-- Collectable 10 (artifact): a lantern that lights up the land around the soldiers.
-- Kept in the inventory under the key "Acdc".
-- Its effect lasts from the moment the hero picks it up: the player's men lift the
-- fog of war half as far again around them. A rare find in the towns: it glows where
-- it lies until the hero picks it up.

function OnCreate(self)
  self:SetKey("Acdc")
  self:SetProperty("m_sScreenName", "str_ITEM_ACDC")
  self:SetProperty("m_sDescription", "str_ITEM_ACDC_DESCRIPTION")
  self:SetProperty("m_sImage", "ItemAcdc")
  self:SetProperty("m_sLargeImage", "set:Items_01 image:Acdc")
  self:SetProperty("m_iItemType", 2)
  self:SetProperty("m_bCarriable", false)
  self:SetProperty("m_bUseWhenCollected", true)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
end

-- Permanent (no duration): the effect is the share added to the reach of their sight.
function UseCollectable(self)
  ArtifactManager.ActivateArtifact(GameManager.GetCollectableIds().ACDC, 0.0, 0.5)
  return 0
end
