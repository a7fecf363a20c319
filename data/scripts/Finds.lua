-- The things a player finds and meets in the campaign, loaded by the game script:
-- the progress of the shipwright's casks, the seashell hidden in Saltmarsh, the
-- captain who joins at its tavern and the welcome of a new game. The game script
-- calls FindsStartGame when a new campaign starts, FindsForget when it ends or a
-- saved game is loaded, and FindsThink on every tick.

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

-- The captain at Saltmarsh's tavern -------------------------------------------------
-- A corsair captain waits at the tavern: the first time the player's hero comes to
-- its door, he joins him and stands beside him. The heroes are kept with the
-- campaign, so he joins once.

local TAVERN_TOWN = "town_saltmarsh"
local TAVERN_KEY = "Tavern"
-- How near the tavern's walls the hero meets him.
local TAVERN_DOOR_REACH = 10.0
local CAPTAIN_ID = 4

local function UpdateTavernCaptain()
  if GameManager.GetHeroCount() > 1 then
    return
  end
  local tavern = Game.GetEntity(TAVERN_KEY)
  local hero = GameManager.GetPlayerSoldierEntity()
  if tavern == nil or hero == nil or not GameManager.IsEntityInRange(hero:GetPosition(), tavern, TAVERN_DOOR_REACH) then
    return
  end
  GameManager.AddHeroById(CAPTAIN_ID, Vector(0, 0, 0))
  GameManager.ShowMessage("str_HERO_JOINS_AT_TAVERN", 5.0, 2.0)
end

-- The seashell hidden in Saltmarsh -------------------------------------------------
-- The town's scene holds it on every visit; a captain who owns one finds no other.
-- Its script keys it by its inventory name.

local SEASHELL_KEY = "Seashell"

local function UpdateHiddenSeashell()
  if GameManager.GetPlayerCollectableCountByName("Seashell") < 1 then
    return
  end
  local shell = Game.GetEntity(SEASHELL_KEY)
  if shell ~= nil then
    shell:Remove()
  end
end

-- The welcome ----------------------------------------------------------------------
-- A new game's first world map greets the captain once its opening conversation,
-- begun after the hero's cutscene, is over; a campaign that opens without one
-- stops waiting for it after a few ticks.

local WT_WELCOME = 21
local WELCOME_WAIT_TICKS = 30
local welcomeTicks = 0
local openingHeard = false

local function UpdateWelcome()
  if welcomeTicks <= 0 then
    return
  end
  if SpeechManager ~= nil and SpeechManager.IsInConversation() then
    openingHeard = true
    return
  end
  welcomeTicks = welcomeTicks - 1
  if openingHeard or welcomeTicks == 0 then
    welcomeTicks = 0
    GameManager.ShowWindow(WT_WELCOME)
  end
end

function FindsStartGame()
  welcomeTicks = WELCOME_WAIT_TICKS
  openingHeard = false
end

-- A loaded game or an ended one greets nobody.
function FindsForget()
  welcomeTicks = 0
  openingHeard = false
end

function FindsThink()
  local location = GameManager.GetPlayerLocation()
  if location == WORLD_MAP then
    UpdateWelcome()
  elseif location == 1 and GameManager.GetTownName() == TAVERN_TOWN then
    UpdateHiddenSeashell()
    UpdateTavernCaptain()
  end
end
