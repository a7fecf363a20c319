-- Collectable 24 (ingredient): a water lily, an alchemist's ingredient.
-- Kept in the inventory under the key "WaterLily". Found lying in the towns, where it
-- glows until the hero picks it up himself (Finds.lua lays one out on each visit).

function OnCreate(self)
  self:SetKey("WaterLily")
  -- What the inventory and the alchemist show of it.
  self:SetProperty("m_sType", "WaterLily")
  self:SetProperty("m_sScreenName", "str_ITEM_INGREDIENT_WATER_LILY")
  self:SetProperty("m_sDescription", "str_ITEM_INGREDIENT_DESCRIPTION")
  self:SetProperty("m_sImage", "IngredientWaterLily")
  self:SetProperty("m_iItemType", 3)
  self:SetProperty("m_bCarriable", false)
  self:SetProperty("m_bUseWhenCollected", false)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
end
