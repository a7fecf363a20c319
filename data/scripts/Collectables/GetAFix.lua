-- Collectable 35 (consumable): a potion that makes the soldiers quicker and fiercer.
-- Kept in the inventory under the key "GetAFix".
-- Drunk, it is used up and its effect runs for 45 seconds.

function OnCreate(self)
  self:SetKey("GetAFix")
  -- What the inventory and the alchemist show of it.
  self:SetProperty("m_sType", "GetAFix")
  self:SetProperty("m_sScreenName", "str_ITEM_GET_A_FIX")
  self:SetProperty("m_sDescription", "str_ITEM_GET_A_FIX_DESCRIPTION")
  self:SetProperty("m_sImage", "PotionFix")
  self:SetProperty("m_iItemType", 1)
end

function UseCollectable(self)
  ArtifactManager.ActivatePotion(GameManager.GetCollectableIds().GET_A_FIX, 45.0, 0.25)
  return 1
end
