-- Collectable 28 (ingredient): a lump of sulfur, an alchemist's ingredient.
-- Kept in the inventory under the key "Sulfur". Found lying in the towns, where it
-- glows until the hero picks it up himself (Finds.lua lays one out on each visit).

function OnCreate(self)
  self:SetKey("Sulfur")
  -- What the inventory and the alchemist show of it.
  self:SetProperty("m_sType", "Sulfur")
  self:SetProperty("m_sScreenName", "str_ITEM_INGREDIENT_SULFUR")
  self:SetProperty("m_sDescription", "str_ITEM_INGREDIENT_DESCRIPTION")
  self:SetProperty("m_sImage", "IngredientSulfur")
  self:SetProperty("m_iItemType", 3)
  self:SetProperty("m_bCarriable", false)
  self:SetProperty("m_bUseWhenCollected", false)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
end
