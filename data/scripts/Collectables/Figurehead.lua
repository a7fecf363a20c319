-- Collectable 14 (artifact): a carved figurehead; the gun crews reload faster under it.
-- Kept in the inventory under the key "Figurehead".
-- Its effect lasts from the moment the hero picks it up: the cannons of the player's
-- ship reload a fifth sooner. A rare find in the towns: it glows where it lies until
-- the hero picks it up.

function OnCreate(self)
  self:SetKey("Figurehead")
  self:SetProperty("m_sScreenName", "str_ITEM_FIGUREHEAD")
  self:SetProperty("m_sDescription", "str_ITEM_FIGUREHEAD_DESCRIPTION")
  self:SetProperty("m_sImage", "ItemFigurehead")
  self:SetProperty("m_sLargeImage", "set:Items_01 image:Figurehead")
  self:SetProperty("m_iItemType", 2)
  self:SetProperty("m_bCarriable", false)
  self:SetProperty("m_bUseWhenCollected", true)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
end

-- Permanent (no duration): the effect is the share of each reload taken off.
function UseCollectable(self)
  ArtifactManager.ActivateArtifact(GameManager.GetCollectableIds().FIGUREHEAD, 0.0, 0.2)
  return 0
end
