-- The things a player finds and meets in the campaign, loaded by the game script:
-- the progress of the shipwright's casks.

-- The shipwright's casks -------------------------------------------------------------
-- The side quest of the harbour master's errand sets two casks of drawings afloat
-- (scripts\Missions\SideQuestBlueprints.lua); while it runs, the mission load bar
-- at sea shows how many of them are aboard.

FINDS_BLUEPRINT_QUEST = 21
FINDS_BLUEPRINTS_TO_FIND = 2
local WORLD_MAP = 0

-- Called as the quest enters the world map and as a cask is hauled aboard.
function BlueprintQuestProgress()
  if not MissionManager.IsAccepted(FINDS_BLUEPRINT_QUEST) or GameManager.GetPlayerLocation() ~= WORLD_MAP then
    return
  end
  local aboard = GameManager.GetPlayerCollectableCountByName("Blueprint")
  GameContentManager.ShowLoadBar(math.min(aboard / FINDS_BLUEPRINTS_TO_FIND, 1.0), "str_SIDE_QUEST_BLUEPRINTS_BAR")
end
