-- The things a player finds and meets in the campaign, loaded by the game script:
-- the progress of the shipwright's casks, the harbour master's word at Saltmarsh,
-- the seashell hidden there, the captain who joins at its tavern and the welcome of
-- a new game. The game script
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

-- The harbour master at Saltmarsh ---------------------------------------------------
-- The first landfall at Saltmarsh (scripts\Missions\StoryReachSaltmarsh.lua) pays for
-- the voyage and brings the white flag and the compass with his errand: he says so,
-- his lines one after the other, each once the one before has left the screen.

local HARBOUR_MASTER = "str_HARBOUR_MASTER"
local HARBOUR_MASTER_PORTRAIT = "SpeechPortraits_01/HarbourMaster"
local HARBOUR_MASTER_LINES = {"str_HARBOUR_MASTER_TALK_1", "str_HARBOUR_MASTER_TALK_2"}
local HARBOUR_MASTER_LINE_SECONDS = 7.0
local harbourMasterLine = 0
local harbourMasterWindow = nil
local harbourMasterReward = ""

-- Called by the mission as it hands over the money (inserted in his first line).
function HarbourMasterGives(money)
  harbourMasterLine = 1
  harbourMasterWindow = nil
  harbourMasterReward = tostring(money)
end

local function UpdateHarbourMaster()
  if harbourMasterLine == 0 or SpeechManager == nil then
    return
  end
  if harbourMasterWindow ~= nil and SpeechManager.IsSpeechWindowVisible(harbourMasterWindow) then
    return
  end
  local key = HARBOUR_MASTER_LINES[harbourMasterLine]
  if key == nil then
    harbourMasterLine = 0
    return
  end
  -- Each line fades where it stands, as a last line does, rather than sliding down.
  harbourMasterWindow = SpeechManager.Talk(HARBOUR_MASTER, key, harbourMasterLine == 1 and harbourMasterReward or "",
                                           HARBOUR_MASTER_PORTRAIT, HARBOUR_MASTER_LINE_SECONDS, true, true)
  print("Harbour master: line " .. harbourMasterLine)
  harbourMasterLine = harbourMasterLine + 1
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
  harbourMasterLine = 0
  harbourMasterWindow = nil
end

function FindsThink()
  local location = GameManager.GetPlayerLocation()
  if location == WORLD_MAP then
    UpdateWelcome()
  elseif location == 1 and GameManager.GetTownName() == TAVERN_TOWN then
    UpdateHarbourMaster()
    UpdateHiddenSeashell()
    UpdateTavernCaptain()
  end
end
