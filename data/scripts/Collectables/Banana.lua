-- Collectable 8 (consumable): a ripe banana.
-- Kept in the inventory under the key "Banana".
-- Eaten from the inventory, it is used up and the crew rows with a will: the
-- player's ship sails a fifth faster for a minute. Found lying in the towns, where
-- it glows until the hero picks it up.

function OnCreate(self)
  self:SetKey("Banana")
  self:SetProperty("m_sScreenName", "str_ITEM_BANANA")
  self:SetProperty("m_sDescription", "str_ITEM_BANANA_DESCRIPTION")
  self:SetProperty("m_sImage", "ItemBanana")
  self:SetProperty("m_sLargeImage", "set:Items_01 image:Banana")
  self:SetProperty("m_iItemType", 1)
  self:SetProperty("m_bCarriable", false)
  self:SetProperty("m_bUseWhenCollected", false)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
end

-- The effect is the share of speed added.
function UseCollectable(self)
  ArtifactManager.ActivateArtifact(GameManager.GetCollectableIds().BANANA, 60.0, 0.2, 0.0,
                                   "set:Buttons_01 image:ItemBanana")
  return 1
end
