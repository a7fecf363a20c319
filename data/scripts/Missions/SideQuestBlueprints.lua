-- Side quest: the shipwright's casks. Saltmarsh's harbour master, who lends the
-- captain his compass, tells of two casks of drawings a shipwright lost north of
-- the island (up from it on the screen and the chart). The next time the world map is entered they float there (saved with
-- the world, so that one fished out stays gone); the compass points the radar to
-- the nearest. While the quest runs, the mission load bar at sea shows how many
-- drawings are aboard; it is done once both are.
-- Local, not a saved global: a name restored from a save would be handed on as it stood.
local CASK_SCRIPT = "scripts\\Collectables\\Blueprint.lua"
CASK_SPOTS = {Vector(345, -200, 0), Vector(290, -250, 0)}
-- Set once the casks are afloat; kept with the mission in a saved game.
bAfloat = false
local WORLD_MAP = 0

local function Aboard()
  return GameManager.GetPlayerCollectableCountByName("Blueprint")
end

local function Check(self)
  if bAfloat and Aboard() >= #CASK_SPOTS then
    print("Mission: the shipwright's drawings are aboard")
    GameContentManager.ShowLoadBar()
    self:SetCompleted(true)
    return true
  end
  return false
end

function OnEnterScene(self)
  if Check(self) or GameManager.GetPlayerLocation() ~= WORLD_MAP then
    return
  end
  if not bAfloat then
    for _, spot in ipairs(CASK_SPOTS) do
      local cask = GameContentManager.AddCollectable(CASK_SCRIPT, spot)
      if cask ~= nil then
        cask:SetProperty("m_bSave", true)
      end
    end
    bAfloat = true
  end
  BlueprintQuestProgress()
end

-- The bar is the sea's: it goes as a scene is left.
function OnExitScene(self)
  GameContentManager.ShowLoadBar()
end

-- Also run after a saved game is loaded: the bar shows again at sea.
function UpdateTracking(self)
  if not Check(self) then
    BlueprintQuestProgress()
  end
end
