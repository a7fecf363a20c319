-- Collectable 5 (artifact): a curved blade that bites deeper.
-- Kept in the inventory under the key "Scimitar".
-- Drawn from the inventory, the blows of the player's men deal half as much again
-- for 30 seconds; it can be drawn again after two minutes. At sea the men strike no
-- blows: it is kept, and the player is told so. A rare find in the towns: it glows
-- where it lies until the hero picks it up.

local COOLDOWN = 120.0
-- At sea: the world map or a sea scene.
local LOCATION_WORLD_MAP = 0
local LOCATION_SEA_SCENE = 2

function OnCreate(self)
  self:SetKey("Scimitar")
  self:SetProperty("m_sScreenName", "str_ITEM_SCIMITAR")
  self:SetProperty("m_sDescription", "str_ITEM_SCIMITAR_DESCRIPTION")
  self:SetProperty("m_sImage", "ItemScimitar")
  self:SetProperty("m_sLargeImage", "set:Items_01 image:Scimitar")
  self:SetProperty("m_iItemType", 2)
  self:SetProperty("m_fCooldownTimer", COOLDOWN)
  self:SetProperty("m_bCarriable", false)
  self:SetProperty("m_bUseWhenCollected", false)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
end

-- The effect is the share of damage added to each blow.
function UseCollectable(self)
  local location = GameManager.GetPlayerLocation()
  if location == LOCATION_WORLD_MAP or location == LOCATION_SEA_SCENE then
    GameManager.ShowMessage("str_ITEM_SCIMITAR_WRONG_AREA", 0.75, 2.0)
    return 0
  end
  ArtifactManager.ActivateArtifact(GameManager.GetCollectableIds().SCIMITAR, 30.0, 0.5, COOLDOWN,
                                   "set:Buttons_01 image:ItemScimitar")
  return 0
end
