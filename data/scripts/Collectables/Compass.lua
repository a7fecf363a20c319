-- Collectable 16 (artifact): a compass that points to the nearest blueprint.
-- Kept in the inventory under the key "Compass".
-- Its effect lasts from the moment the hero picks it up: the nearest blueprint
-- within 400 units shows on the radar (the harbour master lends the same for good).
-- A rare find in the towns: it glows where it lies until the hero picks it up.

local RANGE = 400.0

function OnCreate(self)
  self:SetKey("Compass")
  self:SetProperty("m_sScreenName", "str_ITEM_COMPASS")
  self:SetProperty("m_sDescription", "str_ITEM_COMPASS_DESCRIPTION")
  self:SetProperty("m_sImage", "ItemCompass")
  self:SetProperty("m_sLargeImage", "set:Items_01 image:Compass")
  self:SetProperty("m_iItemType", 2)
  self:SetProperty("m_bCarriable", false)
  self:SetProperty("m_bUseWhenCollected", true)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
end

-- Permanent (no duration): the effect is the reach in units.
function UseCollectable(self)
  ArtifactManager.ActivateArtifact(GameManager.GetCollectableIds().COMPASS, 0.0, RANGE)
  return 0
end
