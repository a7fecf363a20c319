-- Collectable 18 (artifact): a rag doll that takes the blows meant for the soldiers.
-- Kept in the inventory under the key "Dolly".
-- Held up from the inventory, no blow hurts the player's men for 10 seconds; it can
-- be held up again after three minutes. A rare find in the towns: it glows where it
-- lies until the hero picks it up.

local COOLDOWN = 180.0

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
  ArtifactManager.ActivateArtifact(GameManager.GetCollectableIds().DOLLY, 10.0, 1.0, COOLDOWN,
                                   "set:Buttons_01 image:ItemDolly")
  return 0
end
