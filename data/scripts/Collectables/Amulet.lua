-- Collectable 15 (artifact): an amulet that strengthens a hero's own skill.
-- Kept in the inventory under the key "Amulet".
-- Its effect lasts from the moment the hero picks it up: his active skill is ready
-- again a quarter sooner. A rare find in the towns: it glows where it lies until
-- the hero picks it up.

function OnCreate(self)
  self:SetKey("Amulet")
  self:SetProperty("m_sScreenName", "str_ITEM_AMULET")
  self:SetProperty("m_sDescription", "str_ITEM_AMULET_DESCRIPTION")
  self:SetProperty("m_sImage", "ItemAmulet")
  self:SetProperty("m_sLargeImage", "set:Items_01 image:Amulet")
  self:SetProperty("m_iItemType", 2)
  self:SetProperty("m_bCarriable", false)
  self:SetProperty("m_bUseWhenCollected", true)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
end

-- Permanent (no duration): the effect is the share of the cool-down taken off.
function UseCollectable(self)
  ArtifactManager.ActivateArtifact(GameManager.GetCollectableIds().AMULET, 0.0, 0.25)
  return 0
end
