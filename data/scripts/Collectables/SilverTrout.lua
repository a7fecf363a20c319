-- Collectable 31 (ingredient): a silver trout, an alchemist's ingredient.
-- Kept in the inventory under the key "SilverTrout".

function OnCreate(self)
  self:SetKey("SilverTrout")
  -- What the inventory and the alchemist show of it.
  self:SetProperty("m_sType", "SilverTrout")
  self:SetProperty("m_sScreenName", "str_ITEM_INGREDIENT_SILVER_TROUT")
  self:SetProperty("m_sDescription", "str_ITEM_INGREDIENT_DESCRIPTION")
  self:SetProperty("m_sImage", "IngredientSilverTrout")
  self:SetProperty("m_iItemType", 3)
end
