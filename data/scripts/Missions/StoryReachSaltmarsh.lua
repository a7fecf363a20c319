-- Story: sail to Saltmarsh and go ashore. The mission is done as soon as the
-- town's scene has been entered; while tracked, the radar shows the town. The
-- harbour master pays for the voyage, lends the captain his compass for good
-- (blueprints within its range show on the radar) and hands him a white flag, which
-- lands in the inventory; he says so on the screen (Finds.lua).
TARGET_TOWN = "town_saltmarsh"
TARGET_POSITION = Vector(285, 0, 0)
local REWARD_MONEY = 250
local COMPASS_RANGE = 400.0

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
    print("Mission: ashore in Saltmarsh")
    local town = TargetTown()
    if town ~= nil then self:EndTrack(town) end
    self:EndTrackPosition(TARGET_POSITION)
    self:SetCompleted(true)
    GameManager.AddMoney(REWARD_MONEY)
    ArtifactManager.ActivateArtifact(GameManager.GetCollectableIds().COMPASS, 0.0, COMPASS_RANGE)
    ArtifactManager.GiveArtifact(GameManager.GetCollectableIds().FLAG)
    if HarbourMasterGives ~= nil then HarbourMasterGives(REWARD_MONEY) end
  end
end
