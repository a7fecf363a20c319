-- The things a player finds and meets in the campaign, loaded by the game script:
-- what lies about in the towns, the progress of the shipwright's casks, the harbour
-- master's word at Saltmarsh, the seashell hidden there, the captain who joins at its
-- tavern and the welcome of a new game. The game script
-- calls FindsStartGame when a new campaign starts, FindsForget when it ends or a
-- saved game is loaded, and FindsThink on every tick; a town's script calls
-- PlaceTownFinds as its scene is entered.

-- What lies about in the towns ----------------------------------------------------
-- By quality: everyday finds, the alchemist's ingredients and the rare finds (the
-- artifacts that take an effect). The game script's GetRandomLandCollectableScript
-- draws from these too. Every draw comes from the game's seeded stream
-- (GameManager.Random), so that a replayed game finds the same things.

TOWN_FINDS = {
  {"Money", "Banana", "MessageBottle", "RumPotion"},
  {"WaterLily", "Duckweed", "Dandelion", "Orchid", "Sulfur", "Azurite", "RedHerring", "SilverTrout"},
  {"Scimitar", "Strawhat", "Amulet", "Compass", "Dolly", "Powder", "Djbox", "Figurehead", "Pocketwatch", "Acdc"},
}

function TownFindScript(name)
  return "scripts\\Collectables\\" .. name .. ".lua"
end

-- A town's script hands over the spots where a first walk from its landing passes,
-- within the hero's sight: its first visit finds the town's own first finds there, one
-- to a spot, and every later visit one everyday find at one of them. Every visit also
-- finds one of the alchemist's ingredients at one of its ingredient spots (below). A rare find lies
-- at one of the town's rare spots now and then from the second visit on, and at the
-- latest once two visits have gone by without one; it is always one the captain does
-- not own yet, so that none turns up once he has them all. The answer is the count of
-- visits without a rare find, which the town keeps for the next visit.

local RARE_FIND_CHANCE = 0.5
local RARE_FIND_AT_THE_LATEST = 2

local function PlaceFind(name, at)
  GameContentManager.AddCollectable(TownFindScript(name), at)
end

local function UnownedRareFinds()
  local unowned = {}
  for _, name in ipairs(TOWN_FINDS[3]) do
    if GameManager.GetPlayerCollectableCountByName(name) < 1 then
      table.insert(unowned, name)
    end
  end
  return unowned
end

-- The alchemist's ingredients: every visit lays one at one of the town's ingredient
-- spots, so that the potions can be brewed: the one the game script's recipes want
-- next (NextIngredientToFind: the invisibility potion's duckweed on the first visit
-- and its orchid on the next brew it), or once each potion is held or can be brewed,
-- one drawn at random.

local function IngredientWanted()
  local wanted = NextIngredientToFind ~= nil and NextIngredientToFind() or ""
  if wanted ~= "" then
    return wanted
  end
  local pool = TOWN_FINDS[2]
  return pool[GameManager.Random(#pool)]
end

local function PlaceIngredient(spots)
  if spots == nil or #spots == 0 then
    return
  end
  PlaceFind(IngredientWanted(), spots[GameManager.Random(#spots)])
end

function PlaceTownFinds(visits, visitsWithoutRareFind, firstFinds, everydaySpots, rareSpots, ingredientSpots)
  PlaceIngredient(ingredientSpots)
  if visits <= 1 then
    for i, name in ipairs(firstFinds) do
      if everydaySpots[i] ~= nil then
        PlaceFind(name, everydaySpots[i])
      end
    end
    return 0
  end
  local everyday = TOWN_FINDS[1]
  PlaceFind(everyday[GameManager.Random(#everyday)], everydaySpots[GameManager.Random(#everydaySpots)])

  local unowned = UnownedRareFinds()
  if #unowned == 0 or #rareSpots == 0 then
    return visitsWithoutRareFind
  end
  if visitsWithoutRareFind + 1 < RARE_FIND_AT_THE_LATEST and GameManager.Random() >= RARE_FIND_CHANCE then
    return visitsWithoutRareFind + 1
  end
  PlaceFind(unowned[GameManager.Random(#unowned)], rareSpots[GameManager.Random(#rareSpots)])
  return 0
end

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
