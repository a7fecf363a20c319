-- Collectable 4 (pickup): a shipwright's drawing; enough of them unlock a ship, a
-- ship upgrade or a special weapon at a ship yard.
-- Kept in the inventory under the key "Blueprint".
-- The drawings float at sea in a sealed cask that glows; the compass shows the way
-- to the nearest of them on the radar.

function OnCreate(self)
  self:SetKey("Blueprint")
  self:SetMesh("models\\props\\debris\\debris_barrel_01.model")
  -- The compass looks for this type; the inventory and the yard show the rest.
  self:SetProperty("m_sType", "Blueprint")
  self:SetProperty("m_sScreenName", "str_ITEM_BLUEPRINT")
  self:SetProperty("m_sDescription", "str_ITEM_BLUEPRINT_DESCRIPTION")
  self:SetProperty("m_sImage", "ItemBlueprint")
  self:SetProperty("m_sLargeImage", "set:Items_01 image:Blueprint")
  self:SetProperty("m_iItemType", 4)
  self:SetProperty("m_bUseWhenCollected", false)
  self:SetProperty("m_sHighlightEffect", "particles\\loot_glow.xml")
  -- A cask sailed past within this reach is hauled aboard.
  self:SetProperty("m_fPickDistance", 15.0)
  -- Traced by its box, as it was set afloat, also once a saved game brings it back.
  self:SetProperty("m_eCollisionTraceAccuracy", "VIS_TRACEACC_OBOX")
  self:SetProperty("m_eClickTraceAccuracy", "VIS_TRACEACC_OBOX")
end

-- Fished out of the sea: the compass looks for the next one, the player hears what
-- he found and the harbour master's errand shows its progress.
function OnCollect(self, collector)
  ArtifactManager.BlueprintCollected()
  GameManager.ShowMessage("str_BLUEPRINT_FOUND", 5.0, 2.0)
  if BlueprintQuestProgress ~= nil then
    BlueprintQuestProgress()
  end
end
