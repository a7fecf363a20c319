-- Collectable 1 (consumable): a bottle of rum; a swig puts the crew back on its feet.
-- Kept in the inventory under the key "RumPotion" (the tool bar counts it so).
-- Drunk, it is used up and the next swig waits a minute. Found lying in the towns
-- (an everyday find), where it glows until the hero picks it up.

function OnCreate(self)
  self:SetKey("RumPotion")
  self:SetProperty("m_sScreenName", "str_ITEM_RUM_POTION")
  self:SetProperty("m_sDescription", "str_ITEM_RUM_POTION_DESCRIPTION")
  self:SetProperty("m_sImage", "ItemRumPotion")
  self:SetProperty("m_sLargeImage", "set:Items_01 image:RumPotion")
  self:SetProperty("m_iItemType", 1)
  self:SetProperty("m_bCarriable", false)
  self:SetProperty("m_bUseWhenCollected", false)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
end

-- The swig is told in a line, as the purse's pay is.
function UseCollectable(self)
  ArtifactManager.ResetGrogCooldown()
  GameManager.ShowMessage("str_RUM_DRUNK", 5.0, 2.0)
  return 1
end
