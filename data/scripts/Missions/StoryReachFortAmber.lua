-- Story: the next port of call, the colonial fort on Amber island.
TARGET_TOWN = "colony_fort_amber"
TARGET_POSITION = Vector(-400, 285, 0)

-- The town itself is tracked, so that the map draws the target where the radar
-- points; a scene without the town (a downloadable level) tracks its place.
local function TargetTown()
  return Game.GetEntity(TARGET_TOWN)
end

function UpdateTracking(self)
  local town = TargetTown()
  if town ~= nil then
    self:Track(town)
  else
    self:TrackPosition(TARGET_POSITION)
  end
end

function OnEnterScene(self)
  if GameManager.GetTownName() == TARGET_TOWN then
    print("Mission: ashore at Fort Amber")
    local town = TargetTown()
    if town ~= nil then self:EndTrack(town) end
    self:EndTrackPosition(TARGET_POSITION)
    self:SetCompleted(true)
  end
end
