-- Collectable 20 (pickup): an eyepatch, one of the fifty hidden in the towns.
-- Kept in the inventory under the key "Eyepatch", counted among the collectables.
-- Hidden where it lies until the hero has seen it, then it glows until he picks it
-- up; the town remembers where it was taken, so that it is not found there again.

function OnCreate(self)
  self:SetKey("Eyepatch")
  self:SetProperty("m_sScreenName", "str_ITEM_EYEPATCH")
  self:SetProperty("m_sDescription", "str_ITEM_EYEPATCH_DESCRIPTION")
  self:SetProperty("m_sImage", "ItemEyepatch")
  self:SetProperty("m_sLargeImage", "set:Items_01 image:Eyepatch")
  self:SetProperty("m_iItemType", 4)
  self:SetProperty("m_bCarriable", false)
  self:SetProperty("m_bUseWhenCollected", false)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
end

function OnCollect(self, collector)
  GameManager.CollectEyepatch(self:GetPosition())
end
