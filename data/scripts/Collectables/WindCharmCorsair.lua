-- Collectable 23: the corsairs' wind charm.
-- Kept in the inventory under the key "WindCharmCorsair".
-- One hangs in each corsair town (Saltmarsh): where the scene holds several, the game
-- keeps one of them at random, and none once the captain owns it. It glows where it
-- hangs until the hero picks it up, and is kept among his collectables.

function OnCreate(self)
  self:SetKey("WindCharmCorsair")
  self:SetProperty("m_sScreenName", "str_ITEM_WIND_CHARM_CORSAIR")
  self:SetProperty("m_sDescription", "str_ITEM_WIND_CHARM_CORSAIR_DESCRIPTION")
  self:SetProperty("m_sImage", "ItemWindCharmCorsair")
  self:SetProperty("m_sLargeImage", "set:Items_01 image:WindCharmCorsair")
  self:SetProperty("m_iItemType", 4)
  self:SetProperty("m_bCarriable", false)
  self:SetProperty("m_bUseWhenCollected", false)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
end
