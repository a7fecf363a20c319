-- Collectable 6 (artifact): a shell whose roar leaves nearby enemies dizzy.
-- Kept in the inventory under the key "Seashell".
-- Blown, enemies within 15 of the hero may go dizzy; it can be blown again after 60 s.
-- At sea no enemy stands near the hero: it is kept, and the player is told so.
-- One lies hidden in Saltmarsh; found, it glows until the hero picks it up.

local COOLDOWN = 60.0
-- At sea: the world map or a sea scene.
local LOCATION_WORLD_MAP = 0
local LOCATION_SEA_SCENE = 2

function OnCreate(self)
  self:SetKey("Seashell")
  -- What the inventory shows of it; an artifact with a cool-down is activated there.
  self:SetProperty("m_sScreenName", "str_ITEM_SEASHELL")
  self:SetProperty("m_sDescription", "str_ITEM_SEASHELL_DESCRIPTION")
  self:SetProperty("m_sImage", "ItemSeashell")
  self:SetProperty("m_sLargeImage", "set:Items_01 image:Seashell")
  self:SetProperty("m_iItemType", 2)
  self:SetProperty("m_fCooldownTimer", COOLDOWN)
  self:SetProperty("m_bCarriable", false)
  self:SetProperty("m_bUseWhenCollected", false)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
end

function UseCollectable(self)
  local location = GameManager.GetPlayerLocation()
  if location == LOCATION_WORLD_MAP or location == LOCATION_SEA_SCENE then
    GameManager.ShowMessage("str_ITEM_SEASHELL_WRONG_AREA", 0.75, 2.0)
    return 0
  end
  ArtifactManager.ActivateArtifact(GameManager.GetCollectableIds().SEASHELL, 5.0, 15.0, COOLDOWN,
                                   "set:Buttons_01 image:ItemSeashell")
  return 0
end
