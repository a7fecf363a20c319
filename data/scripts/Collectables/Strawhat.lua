-- Collectable 7 (artifact): a hat that keeps the sun out of the soldiers' eyes.
-- Kept in the inventory under the key "Strawhat".
-- Worn from the inventory, the player's men take a third less damage for 30
-- seconds; it can be worn again after two minutes. At sea the men take no blows: it
-- is kept, and the player is told so. A rare find in the towns: it glows where it
-- lies until the hero picks it up.

local COOLDOWN = 120.0
-- At sea: the world map or a sea scene.
local LOCATION_WORLD_MAP = 0
local LOCATION_SEA_SCENE = 2

function OnCreate(self)
  self:SetKey("Strawhat")
  self:SetProperty("m_sScreenName", "str_ITEM_STRAWHAT")
  self:SetProperty("m_sDescription", "str_ITEM_STRAWHAT_DESCRIPTION")
  self:SetProperty("m_sImage", "ItemStrawhat")
  self:SetProperty("m_sLargeImage", "set:Items_01 image:Strawhat")
  self:SetProperty("m_iItemType", 2)
  self:SetProperty("m_fCooldownTimer", COOLDOWN)
  self:SetProperty("m_bCarriable", false)
  self:SetProperty("m_bUseWhenCollected", false)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
end

-- The effect is the share of each blow taken off.
function UseCollectable(self)
  local location = GameManager.GetPlayerLocation()
  if location == LOCATION_WORLD_MAP or location == LOCATION_SEA_SCENE then
    GameManager.ShowMessage("str_ITEM_STRAWHAT_WRONG_AREA", 0.75, 2.0)
    return 0
  end
  ArtifactManager.ActivateArtifact(GameManager.GetCollectableIds().STRAWHAT, 30.0, 0.33, COOLDOWN,
                                   "set:Buttons_01 image:ItemStrawhat")
  return 0
end
