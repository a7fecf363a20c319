-- Collectable 11 (artifact): dry gunpowder for harder shots.
-- Kept in the inventory under the key "Powder".
-- Loaded at sea from the inventory, the player's shots strike half as hard again
-- for 30 seconds; it can be loaded again after two minutes. Ashore it has no guns to
-- serve: it is kept, and the player is told so. A rare find in the towns: it glows
-- where it lies until the hero picks it up.

local COOLDOWN = 120.0
local LOCATION_LAND = 1

function OnCreate(self)
  self:SetKey("Powder")
  self:SetProperty("m_sScreenName", "str_ITEM_POWDER")
  self:SetProperty("m_sDescription", "str_ITEM_POWDER_DESCRIPTION")
  self:SetProperty("m_sImage", "ItemPowder")
  self:SetProperty("m_sLargeImage", "set:Items_01 image:Powder")
  self:SetProperty("m_iItemType", 2)
  self:SetProperty("m_fCooldownTimer", COOLDOWN)
  self:SetProperty("m_bCarriable", false)
  self:SetProperty("m_bUseWhenCollected", false)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
end

-- The effect is the share of damage added to each hit the player's ships deal.
function UseCollectable(self)
  if GameManager.GetPlayerLocation() == LOCATION_LAND then
    GameManager.ShowMessage("str_ITEM_POWDER_WRONG_AREA", 0.75, 2.0)
    return 0
  end
  ArtifactManager.ActivateArtifact(GameManager.GetCollectableIds().POWDER, 30.0, 0.5, COOLDOWN,
                                   "set:Buttons_01 image:ItemPowder")
  return 0
end
