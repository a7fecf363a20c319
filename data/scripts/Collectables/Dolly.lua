-- Collectable 18 (artifact): a rag doll that takes the blows meant for the soldiers.
-- Kept in the inventory under the key "Dolly".
-- Held up from the inventory, no blow hurts the player's men for 10 seconds; it can
-- be held up again after three minutes. At sea there are no men's blows to take: it
-- is kept, and the player is told so. A rare find in the towns: it glows where it
-- lies until the hero picks it up.

local COOLDOWN = 180.0
-- At sea: the world map or a sea scene.
local LOCATION_WORLD_MAP = 0
local LOCATION_SEA_SCENE = 2

function OnCreate(self)
  self:SetKey("Dolly")
  self:SetProperty("m_sScreenName", "str_ITEM_DOLLY")
  self:SetProperty("m_sDescription", "str_ITEM_DOLLY_DESCRIPTION")
  self:SetProperty("m_sImage", "ItemDolly")
  self:SetProperty("m_sLargeImage", "set:Items_01 image:Dolly")
  self:SetProperty("m_iItemType", 2)
  self:SetProperty("m_fCooldownTimer", COOLDOWN)
  self:SetProperty("m_bCarriable", false)
  self:SetProperty("m_bUseWhenCollected", false)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
end

function UseCollectable(self)
  local location = GameManager.GetPlayerLocation()
  if location == LOCATION_WORLD_MAP or location == LOCATION_SEA_SCENE then
    GameManager.ShowMessage("str_ITEM_DOLLY_WRONG_AREA", 0.75, 2.0)
    return 0
  end
  ArtifactManager.ActivateArtifact(GameManager.GetCollectableIds().DOLLY, 10.0, 1.0, COOLDOWN,
                                   "set:Buttons_01 image:ItemDolly")
  return 0
end
