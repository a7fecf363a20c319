-- Collectable 27 (ingredient): an orchid, an alchemist's ingredient.
-- Kept in the inventory under the key "Orchid". Found lying in the towns, where it
-- glows until the hero picks it up himself (Finds.lua lays one out on each visit).

function OnCreate(self)
  self:SetKey("Orchid")
  -- What the inventory and the alchemist show of it.
  self:SetProperty("m_sType", "Orchid")
  self:SetProperty("m_sScreenName", "str_ITEM_INGREDIENT_ORCHID")
  self:SetProperty("m_sDescription", "str_ITEM_INGREDIENT_DESCRIPTION")
  self:SetProperty("m_sImage", "IngredientOrchid")
  self:SetProperty("m_iItemType", 3)
  self:SetProperty("m_bCarriable", false)
  self:SetProperty("m_bUseWhenCollected", false)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
end
