-- Collectable 25 (ingredient): duckweed, an alchemist's ingredient.
-- Kept in the inventory under the key "Duckweed".

function OnCreate(self)
  self:SetKey("Duckweed")
  -- What the inventory and the alchemist show of it.
  self:SetProperty("m_sType", "Duckweed")
  self:SetProperty("m_sScreenName", "str_ITEM_INGREDIENT_DUCKWEED")
  self:SetProperty("m_sDescription", "str_ITEM_INGREDIENT_DESCRIPTION")
  self:SetProperty("m_sImage", "IngredientDuckweed")
  self:SetProperty("m_iItemType", 3)
end
