-- Collectable 9 (artifact): a white flag: the enemy ships stop attacking.
-- Kept in the inventory under the key "Flag".
-- Raised, the sea battle's enemies leave the player's ships alone; it can be raised
-- again after three minutes. Saltmarsh's harbour master gives it for the voyage.
-- Ashore it has nothing to do: it is not raised there, and the player is told so,
-- rather than spending it and its three minutes for nothing.

local COOLDOWN = 180.0
local LOCATION_LAND = 1

function OnCreate(self)
  self:SetKey("Flag")
  -- What the inventory shows of it; an artifact with a cool-down is activated there.
  self:SetProperty("m_sScreenName", "str_ITEM_FLAG")
  self:SetProperty("m_sDescription", "str_ITEM_FLAG_DESCRIPTION")
  self:SetProperty("m_sImage", "ItemFlag")
  self:SetProperty("m_sLargeImage", "set:Items_01 image:Flag")
  self:SetProperty("m_iItemType", 2)
  self:SetProperty("m_fCooldownTimer", COOLDOWN)
  self:SetProperty("m_bUseWhenCollected", false)
end

function UseCollectable(self)
  if GameManager.GetPlayerLocation() == LOCATION_LAND then
    GameManager.ShowMessage("str_ITEM_FLAG_WRONG_AREA", 0.75, 2.0)
    return 0
  end
  ArtifactManager.ActivateArtifact(GameManager.GetCollectableIds().FLAG, 30.0, 1.0, COOLDOWN,
                                   "set:Buttons_01 image:ItemFlag")
  return 0
end
