-- Collectable 19 (artifact): a pocket watch; wound at sea, the others' time runs slow.
-- Kept in the inventory under the key "Pocketwatch".
-- Wound at sea from the inventory, every other ship sails a third slower for 20
-- seconds; it can be wound again after two minutes. Ashore there are no ships to
-- slow: it is kept, and the player is told so. A rare find in the towns: it glows
-- where it lies until the hero picks it up.

local COOLDOWN = 120.0
local LOCATION_LAND = 1

function OnCreate(self)
  self:SetKey("Pocketwatch")
  self:SetProperty("m_sScreenName", "str_ITEM_POCKETWATCH")
  self:SetProperty("m_sDescription", "str_ITEM_POCKETWATCH_DESCRIPTION")
  self:SetProperty("m_sImage", "ItemPocketwatch")
  self:SetProperty("m_sLargeImage", "set:Items_01 image:Pocketwatch")
  self:SetProperty("m_iItemType", 2)
  self:SetProperty("m_fCooldownTimer", COOLDOWN)
  self:SetProperty("m_bCarriable", false)
  self:SetProperty("m_bUseWhenCollected", false)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
end

-- The effect is the share of speed the other ships lose.
function UseCollectable(self)
  if GameManager.GetPlayerLocation() == LOCATION_LAND then
    GameManager.ShowMessage("str_ITEM_POCKETWATCH_WRONG_AREA", 0.75, 2.0)
    return 0
  end
  ArtifactManager.ActivateArtifact(GameManager.GetCollectableIds().POCKETWATCH, 20.0, 0.33, COOLDOWN,
                                   "set:Buttons_01 image:ItemPocketwatch")
  return 0
end
