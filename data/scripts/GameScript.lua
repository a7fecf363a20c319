-- The game script: the world's nations and weapons, the start of a campaign and
-- the game's script tick. The engine runs it once when the game starts.

-- Sounds and music ---------------------------------------------------------------
-- The unit and effect sounds and the music tracks, defined through "SoundManager".

GameManager.LoadScript("\\Scripts\\SoundScript.lua")
GameManager.LoadScript("\\Scripts\\SFXSoundInitScript.lua")
-- The ship yards' catalogues, prices and colour schemes.
GameManager.LoadScript("\\Scripts\\ShipYardScript.lua")
-- The sea's places as a player meets them: the marked places on the screen border,
-- content ships in view, the prizes of won fights (called from the tick below).
GameManager.LoadScript("\\Scripts\\SeaPlaces.lua")

-- Nations ------------------------------------------------------------------------
-- Slot 1 is always the player's nation. Types: 0 neutral folk, 1 the player,
-- 2 the three pirate factions, 3 the colonial powers (their towns have no fog of war).

NATION_NEUTRAL = 0
NATION_PLAYER = 1
NATION_PIRATE = 2
NATION_CORSAIR = 3
NATION_BUCCANEER = 4
NATION_COLONIALS = 5

function InitNations()
  GameManager.AddNation(NATION_NEUTRAL, "Neutral", 0)
  GameManager.AddNation(NATION_PLAYER, "Player", 1)
  GameManager.AddNation(NATION_PIRATE, "Pirate", 2)
  GameManager.AddNation(NATION_CORSAIR, "Corsair", 2)
  GameManager.AddNation(NATION_BUCCANEER, "Buccaneer", 2)
  GameManager.AddNation(NATION_COLONIALS, "Colonials", 3)

  -- The factions quarrel among themselves; the colonials fight everyone at sea.
  GameManager.AddEnemyToNation(NATION_PIRATE, NATION_CORSAIR)
  GameManager.AddEnemyToNation(NATION_CORSAIR, NATION_BUCCANEER)
  GameManager.AddEnemyToNation(NATION_BUCCANEER, NATION_PIRATE)
  for _, nation in ipairs({NATION_PLAYER, NATION_PIRATE, NATION_CORSAIR, NATION_BUCCANEER}) do
    GameManager.AddEnemyToNation(NATION_COLONIALS, nation)
    GameManager.AddEnemyToNation(nation, NATION_COLONIALS)
  end

  -- The colonial governors keep their mansions shut to pirates.
  GameManager.SetMansionAccessible(NATION_COLONIALS, false)

  -- The ships the content script sends in under the pirate flags.
  for _, nation in ipairs({NATION_PIRATE, NATION_CORSAIR, NATION_BUCCANEER}) do
    GameManager.AddShipScriptToNation(nation, "scripts\\Ships\\TestSloop.lua")
    GameManager.AddShipScriptToNation(nation, "scripts\\Ships\\TestFrigate.lua")
  end
end

-- Weapons ------------------------------------------------------------------------
-- AddWeapon(id, name, melee, area effect, muzzle effect, cool-down in seconds,
--           trail effect, projectile type, projectile model, sound at the start,
--           sound at the strike or shot). Sounds are effect numbers of the sound manager.

SOUND_SFX_SHOOT_RIFLE = 6
SOUND_SFX_HIT_CLUB = 10
SOUND_SFX_SHOOT_PISTOL = 23
SOUND_SFX_HIT_SWORD = 29
SOUND_SFX_SHOOT_ROCKET = 5
SOUND_SFX_SHOOT_STINKBOMB = 46
SOUND_SFX_SHOOT_MORTAR = 48

function InitWeapons()
  local projectiles = GameManager.GetProjectileTypes()
  GameManager.AddWeapon(1, "Cutlass", true, false, "", 1.2, "", projectiles.PROJECTILE_NONE, "",
                        0, SOUND_SFX_HIT_SWORD)
  GameManager.AddWeapon(2, "Club", true, false, "", 1.6, "", projectiles.PROJECTILE_NONE, "",
                        0, SOUND_SFX_HIT_CLUB)
  GameManager.AddWeapon(3, "Pistol", false, false, "Particles\\muzzle_pistol.xml", 3.0, "",
                        projectiles.PROJECTILE_NONE, "", 0, SOUND_SFX_SHOOT_PISTOL)
  GameManager.AddWeapon(4, "Musket", false, false, "Particles\\muzzle_rifle.xml", 4.5,
                        "Particles\\trail_rifle.xml", projectiles.PROJECTILE_NONE, "", 0,
                        SOUND_SFX_SHOOT_RIFLE)
  -- Area-effect weapons: a shell that flies its arc and hurts all around its impact.
  GameManager.AddWeapon(5, "Mortar", false, true, "Particles\\mortar_fire.xml", 5.0,
                        "particles\\cannon_trail.xml", projectiles.PROJECTILE_BALL,
                        "models\\props\\cannon_ball\\cannon_ball.MODEL", 0, SOUND_SFX_SHOOT_MORTAR)
  GameManager.AddWeapon(6, "Rocket", false, true, "\\particles\\rocket_fire_01.xml", 6.0,
                        "\\particles\\rocket_fire_01.xml", projectiles.PROJECTILE_ROCKET,
                        "models\\props\\cannon_ball\\cannon_ball.MODEL", 0, SOUND_SFX_SHOOT_ROCKET)
  GameManager.AddWeapon(7, "StinkBomb", false, true, "", 5.0, "particles\\cannon_trail.xml",
                        projectiles.PROJECTILE_STINKBOMB, "models\\props\\cannon_ball\\cannon_ball.MODEL",
                        0, SOUND_SFX_SHOOT_STINKBOMB)
end

-- Campaign -----------------------------------------------------------------------
-- The campaign's start and end, the downloadable levels, and the script tick that
-- sends the player's ship into the sea battle of the world map's marked spot and
-- back once its enemy is sunk or left behind.

PLAYER_SHIP_SCRIPT = "scripts\\Ships\\TestSloop.lua"
PLAYER_SHIP_START = Vector(0, 0, 0)

-- The marked spot: open water between the islands. Sailing into it starts the
-- sea battle of scenes\seabattle01 (teleport target "<scene>-sea").
SEA_BATTLE_SPOT = Vector(0, 200, 0)
SEA_BATTLE_SPOT_RADIUS = 60.0
SEA_BATTLE_TARGET = "seabattle01-sea"
-- An enemy farther than this from the player's ship is left behind.
SEA_BATTLE_ESCAPE_DISTANCE = 600.0
-- A sunk enemy is watched going down before the player is sent back: until it has
-- sunk this far below where it began to sink (its deck is under; some 5 s after a
-- cannon ball's hit) or is gone from the scene.
SEA_BATTLE_WATCH_DEPTH = 3.0
-- The enemy's height as it began to sink.
local sinkingFrom = nil

-- Two more marked spots lead to the sea's monsters: the kraken's sea, where the
-- white whale swims too, and Queen Doruzuza's isle with her monkey army (a land
-- scene, left again by the land HUD's exit).
KRAKEN_SPOT = Vector(200, -250, 0)
KRAKEN_TARGET = "krakensea-sea"
QUEEN_SPOT = Vector(250, 300, 0)
QUEEN_TARGET = "queenisle"
MARKED_SPOT_RADIUS = 60.0
-- The whalers' water beside Siren rock, west of Saltmarsh: the siren's song and a
-- whale roped to a colonial whaler (scenes\whalers; its whaler is watched as the
-- sea battle's enemy is).
WHALERS_SPOT = Vector(820, 430, 0)
WHALERS_TARGET = "whalers-sea"
-- The kraken's body in its sea: a ship this far from it has left it behind.
local KRAKEN_POSITION = Vector(-60, 0, 0)

-- Each spot is named by the key of its buoy; a place won (SeaPlaces.lua) starts
-- nothing any more.
local MARKED_SPOTS = {
  {place = "MarkedSpot_SeaBattle", position = SEA_BATTLE_SPOT, radius = SEA_BATTLE_SPOT_RADIUS,
   target = SEA_BATTLE_TARGET},
  {place = "MarkedSpot_Kraken", position = KRAKEN_SPOT, radius = MARKED_SPOT_RADIUS, target = KRAKEN_TARGET},
  {place = "MarkedSpot_Queen", position = QUEEN_SPOT, radius = MARKED_SPOT_RADIUS, target = QUEEN_TARGET},
  {place = "MarkedSpot_Whalers", position = WHALERS_SPOT, radius = MARKED_SPOT_RADIUS, target = WHALERS_TARGET},
}
-- A ship sailing into a spot is set back this far outside its edge as its scene is
-- called up: it comes back there, and the world map saved on its return never holds
-- it inside a place it has left.
MARKED_SPOT_SET_BACK = 5.0

-- The spot the player's ship lies in, if any: a scene starts only when the ship
-- sails in. A loaded game's ship may lie in one (a save from before the set-back):
-- the first tick after a load takes the spot as one it is already in.
local insideSpot = nil
local spotAfterLoad = false
-- The bosun's word on a fight left unwon, which the way back waits for.
local apartLine = nil
local drawingApart = false

-- A new game opens with a conversation, begun after the hero's cutscene; the
-- script tick ends it, and with it the game proper begins (saving is off while a
-- conversation runs). The campaign's start runs a few ticks before that; a
-- campaign that opens without one (a loaded game) stops waiting after these.
local OPENING_CONVERSATION_TICKS = 30
local openingConversationTicks = 0

local function EndOpeningConversation()
  if openingConversationTicks <= 0 or SpeechManager == nil then
    return
  end
  if SpeechManager.IsInConversation() then
    SpeechManager.EndConversation()
    openingConversationTicks = 0
  else
    openingConversationTicks = openingConversationTicks - 1
  end
end

-- The old wreck on the world map: a ship that sails up to it hears the bosun and
-- the hero talk about it, once a campaign. Each line waits for the one before to
-- leave the screen; then the conversation ends and the hero calls out over the
-- ship. Without a screen to show the lines on, the conversation ends at once.
WRECK_SPOT = Vector(-300, -300, 0)
WRECK_SPOT_RADIUS = 60.0
local wreckTalkDone = false
local wreckLine = 0
local wreckWindow = nil

-- {speaker key (nil: the hero), text key, insert key, portrait (nil: the hero's),
--  seconds when unvoiced, left side}
local WRECK_LINES = {
  {"str_WRECK_BOSUN", "str_WRECK_TALK_1", "", "SpeechPortraits_01/Bosun", 4.0, true},
  {nil, "str_WRECK_TALK_2", "str_WRECK_TALK_2_INSERT", nil, 4.0, false},
  {"str_WRECK_BOSUN", "str_WRECK_TALK_3", "", "SpeechPortraits_01/Bosun", 2.5, true},
}

-- The heroes' name keys by their pictures: the player's name comes as its shown
-- text, which is no key (and gives no voice).
local HERO_NAME_KEYS = {
  Walker = "str_MAIN_CHARACTER_PIRATE",
  Jolie = "str_MAIN_CHARACTER_CORSAIR",
  Jack = "str_MAIN_CHARACTER_BUCCANEER",
}

local function TalkWreckLine(i)
  local line = WRECK_LINES[i]
  local speaker = line[1] or HERO_NAME_KEYS[GameManager.GetPlayerImage() or ""] or "str_MAIN_CHARACTER_PIRATE"
  local portrait = line[4] or ((GameManager.GetPlayerImageSet() or "CharacterImages_01") .. "/" ..
                               (GameManager.GetPlayerImage() or "Walker"))
  return SpeechManager.Talk(speaker, line[2], line[3], portrait, line[5], line[6], i == #WRECK_LINES)
end

local function ForgetWreckTalk()
  wreckTalkDone = false
  wreckLine = 0
  wreckWindow = nil
end

-- Called on every world-map tick with the player's ship.
local function UpdateWreckTalk(ship)
  if SpeechManager == nil then
    return
  end
  if wreckLine == 0 then
    if wreckTalkDone or SpeechManager.IsInConversation() or
        not GameManager.IsInRange(ship:GetPosition(), WRECK_SPOT, WRECK_SPOT_RADIUS) then
      return
    end
    wreckTalkDone = true
    print("Wreck: the talk begins")
    SpeechManager.StartConversation(ship, Vector(0, 0, 0), Vector(0, 0, 0), false)
  elseif wreckWindow ~= nil and SpeechManager.IsSpeechWindowVisible(wreckWindow) then
    return
  end
  wreckLine = wreckLine + 1
  if wreckLine <= #WRECK_LINES then
    wreckWindow = TalkWreckLine(wreckLine)
    if wreckWindow ~= nil then
      print("Wreck: line " .. wreckLine)
      return
    end
  end
  SpeechManager.EndConversation()
  print("Wreck: the talk ends")
  wreckLine = 0
  wreckWindow = nil
  SpeechManager.Say(ship, "str_WRECK_BUBBLE", 3.0)
end

-- A new captain's first voyage: as the first town comes into view, the bosun tells
-- him to save before going ashore. A captain who falls on land goes on from his newest
-- save, and a new game has none: without one, the tale ends at the title. He says it
-- once, not to a captain who saved within the last minute, not while someone is
-- talking, and not once the captain has been ashore (a town left behind is in view as
-- the ship puts out).
SAVE_ADVICE_SIGHT = 600.0  -- farther than any town on the screen
SAVE_ADVICE_RECENT_SAVE = 60.0
local saveAdviceDue = false

local function AdviseSavingBeforeLanding(ship)
  if not saveAdviceDue or (SpeechManager ~= nil and SpeechManager.IsInConversation()) then
    return
  end
  local town = GameManager.GetNearestTown(ship:GetPosition(), SAVE_ADVICE_SIGHT)
  if town == nil or not town:WasVisibleLastFrame() then
    return
  end
  saveAdviceDue = false
  local sinceSave = GameManager.GetSecondsSinceSave()
  if sinceSave >= 0 and sinceSave < SAVE_ADVICE_RECENT_SAVE then
    print("Bosun: the captain has just saved")
    return
  end
  print("Bosun: save before going ashore")
  GameManager.ShowAdditionalMessage("str_BOSUN_SAVE_BEFORE_LANDING", 8.0, 2.0)
end

-- Resets what the script tick remembers of the battle; the sea-battle scene
-- script puts its enemy into the shared global SeaBattleEnemy.
local function ForgetSeaBattle()
  insideSpot = nil
  spotAfterLoad = false
  apartLine = nil
  drawingApart = false
  sinkingFrom = nil
  _G.SeaBattleEnemy = nil
  _G.KrakenTentacles = nil
  _G.SeaPlace = nil
  _G.SceneThink = nil
  SeaPlacesForget()
end

-- The world map's life: the content script's ships sail in at these intervals, and
-- sea treasure and message bottles float at sea, at least this far apart (each
-- comes back elsewhere once picked up; the content manager saves them with the game).
local NPC_SHIP_INTERVAL = 30.0
-- Up to this many ships at each interval (a random count from none).
local NPC_SHIPS_AT_ONCE = 2
local SEA_TREASURES = 6
local MESSAGE_BOTTLES = 3
local COLLECTABLE_SPACING = 250.0

local function FillTheSea()
  GameContentManager.SetShipUpdateEnabled(1)
  GameContentManager.SetShipUpdateInterval(NPC_SHIP_INTERVAL)
  GameContentManager.SetShipSpawnCount(NPC_SHIPS_AT_ONCE)
  local treasures, bottles = 0, 0
  for _ = 1, SEA_TREASURES do
    if GameContentManager.AddRandomCollectable(COLLECTABLE_SPACING) ~= nil then treasures = treasures + 1 end
  end
  for _ = 1, MESSAGE_BOTTLES do
    if GameContentManager.AddRandomBottleToSea(COLLECTABLE_SPACING) ~= nil then bottles = bottles + 1 end
  end
  print("Content: " .. treasures .. " sea treasures and " .. bottles .. " message bottles afloat")
end

-- A new campaign, once the world map is loaded: the player's ship and the sea's life.
function StartGame()
  ForgetSeaBattle()
  ForgetWreckTalk()
  openingConversationTicks = OPENING_CONVERSATION_TICKS
  saveAdviceDue = true
  FillMusicPlaylist()
  local ship = GameManager.CreateShip("PlayerShip", PLAYER_SHIP_SCRIPT, PLAYER_SHIP_START, 0, NATION_PLAYER, true)
  if ship ~= nil then
    GameManager.AddShip(ship)
  end
  FillTheSea()
  FindsStartGame()
end

-- The campaign or level is torn down.
function EndGame()
  ForgetSeaBattle()
  ForgetWreckTalk()
  openingConversationTicks = 0
  saveAdviceDue = false
  FindsForget()
end

-- A saved game has been read into the campaign: it goes on where it was saved,
-- without the opening conversation of a new game.
function SetPlayerAfterLoadGame()
  ForgetSeaBattle()
  spotAfterLoad = true
  ForgetWreckTalk()
  openingConversationTicks = 0
  saveAdviceDue = false
  FindsForget()
  print("Game loaded: money " .. GameManager.GetMoney())
end

-- A downloadable level has started (its land scene is loaded); the player
-- starts ashore, so there is no ship to make.
function StartDlc()
  ForgetSeaBattle()
  FillMusicPlaylist()
end

-- Whether the battle's enemy has gone under (or is already gone from the scene) or
-- has been left behind by the player's ship; the second answer is true when it was
-- left behind.
local function SeaBattleEnemyDone(enemy, ship)
  local alive, sinking = pcall(enemy.IsSinking, enemy)
  if not alive then
    return true, false
  end
  if sinking then
    local known, position = pcall(enemy.GetPosition, enemy)
    if not known then
      return true
    end
    if sinkingFrom == nil then
      sinkingFrom = position.z
      print("Sea battle: the enemy sinks")
      SeaPlacesBattleWon()
    end
    if sinkingFrom - position.z < SEA_BATTLE_WATCH_DEPTH then
      return false
    end
    print("Sea battle: the enemy has gone under")
    return true, false
  end
  local apart = ship ~= nil and not GameManager.IsInRange(ship:GetPosition(), enemy:GetPosition(),
                                                          SEA_BATTLE_ESCAPE_DISTANCE)
  return apart, apart
end

-- Whether every tentacle of the kraken is dead, or the player's ship has left the
-- kraken behind.
local function KrakenDone(tentacles, ship)
  local alive = 0
  for _, tentacle in ipairs(tentacles) do
    if pcall(function() return tentacle:GetKey() end) then alive = alive + 1 end
  end
  if alive == 0 then
    SeaPlacesKrakenBeaten()
    return true, false
  end
  local apart = ship ~= nil and not GameManager.IsInRange(ship:GetPosition(), KRAKEN_POSITION,
                                                          SEA_BATTLE_ESCAPE_DISTANCE)
  return apart, apart
end

-- The ship set back just outside the spot, along the line from its middle.
local function SetBackFromSpot(ship, spot)
  local at = ship:GetPosition()
  local dx, dy = at.x - spot.position.x, at.y - spot.position.y
  local length = math.sqrt(dx * dx + dy * dy)
  if length < 0.001 then
    dx, dy, length = 0, -1, 1
  end
  local out = (spot.radius + MARKED_SPOT_SET_BACK) / length
  ship:SetPosition(Vector(spot.position.x + dx * out, spot.position.y + dy * out, at.z))
end

-- The world map's spots: sailing into one calls up its scene. The spot the ship
-- lies in (or was set back from, or lay in as a game was loaded) reaches twice the
-- set-back farther, so that a ship back from its scene and sailing on the way it
-- went calls up nothing until it has left the spot behind.
local function UpdateMarkedSpots(ship)
  local inside = nil
  for _, spot in ipairs(MARKED_SPOTS) do
    local reach = spot.radius
    if spot == insideSpot or spotAfterLoad then
      reach = reach + 2 * MARKED_SPOT_SET_BACK
    end
    if GameManager.IsInRange(ship:GetPosition(), spot.position, reach) and not SeaPlaceBeaten(spot.place) then
      inside = spot
    end
  end
  if spotAfterLoad then
    spotAfterLoad = false
    insideSpot = inside
  end
  if inside ~= nil and inside ~= insideSpot then
    SetBackFromSpot(ship, inside)
    GameManager.SetTeleportTarget(inside.target)
  end
  insideSpot = inside
end

-- A fight is over: won, the way back is at once; drawn apart, once the bosun's word
-- on it has left the screen.
local function EndTheFight(apart)
  if apart then
    drawingApart = true
    apartLine = SeaPlacesDrawnApart()
  else
    GameManager.SetTeleportTarget("world")
  end
end

local function WaitForTheWordOnTheFight()
  if apartLine ~= nil and SpeechManager ~= nil and SpeechManager.IsSpeechWindowVisible(apartLine) then
    return
  end
  drawingApart = false
  apartLine = nil
  GameManager.SetTeleportTarget("world")
end

-- Wildlife ---------------------------------------------------------------------------
-- A seagull keeps the player's ship company on the world map: made over the ship
-- whenever the world map has none (the birds go with every scene), it follows the
-- ship and drops its poop on it as it passes over.
local SHIP_GULL = "Seagull_Ship"
local SHIP_GULL_SCRIPT = "scripts\\fauna\\seagull_01.lua"
local SHIP_GULL_OFFSET = Vector(60, 40, 30)

local function KeepAGullOverTheShip(ship)
  if Game.GetEntity(SHIP_GULL) ~= nil then
    return
  end
  local at = ship:GetPosition()
  local gull = GameManager.CreateAnimal(SHIP_GULL, SHIP_GULL_SCRIPT, at + SHIP_GULL_OFFSET)
  if gull ~= nil then
    gull:SetTarget(ship)
  end
end

function OnThink()
  EndOpeningConversation()
  FindsThink()
  local location = GameManager.GetPlayerLocation()
  SeaPlacesTick(location)
  -- The think a campaign scene's script hands over (see KrakenSeaScene.lua); the
  -- world map has none.
  if location == 0 then
    _G.SceneThink = nil
  elseif _G.SceneThink ~= nil then
    -- A fault of the scene's think stops it, not the campaign's tick.
    local ok, message = pcall(_G.SceneThink)
    if not ok then
      print("Scene think failed: " .. tostring(message))
      _G.SceneThink = nil
    end
  end
  if location == 0 then
    local ship = GameManager.GetPlayerEntity()
    if ship == nil then
      return
    end
    UpdateWreckTalk(ship)
    AdviseSavingBeforeLanding(ship)
    KeepAGullOverTheShip(ship)
    UpdateMarkedSpots(ship)
  elseif location == 1 then
    -- Ashore: the first voyage is over.
    saveAdviceDue = false
  elseif location == 2 then
    if drawingApart then
      WaitForTheWordOnTheFight()
      return
    end
    local ship = GameManager.GetPlayerEntity()
    local enemy = _G.SeaBattleEnemy
    local done, apart = false, false
    if enemy ~= nil then
      done, apart = SeaBattleEnemyDone(enemy, ship)
      if done then
        _G.SeaBattleEnemy = nil
        sinkingFrom = nil
        EndTheFight(apart)
      end
    end
    local tentacles = _G.KrakenTentacles
    if tentacles ~= nil and #tentacles > 0 then
      done, apart = KrakenDone(tentacles, ship)
      if done then
        _G.KrakenTentacles = nil
        EndTheFight(apart)
      end
    end
  end
end

-- The sea game area: the ships stay inside the polygon of corners 1, 3, 5 and 7
-- (clockwise); the even points lie halfway along its edges. It is the world map's
-- whole chart, less a margin at its edge.
local GAME_AREA = {
  {-2950, -2950}, {-2950, 0}, {-2950, 2950}, {0, 2950}, {2950, 2950}, {2950, 0}, {2950, -2950}, {0, -2950},
}

function GetGameAreaPosition(i)
  local p = GAME_AREA[i] or {0, 0}
  return p[1], p[2]
end

-- Soldiers ---------------------------------------------------------------------------
-- GetSoldierStats(unit type) -> maximum hit points, melee minimum and maximum damage,
-- ranged minimum and maximum damage, melee and ranged hit chance (percent), speed.

-- The three heroes' figures are those the hero choice shows (damage, speed and
-- toughness balls: Walker 4/4/4, Jolie 3/5/4, Jack 4/3/3), as the character screen
-- reckons them: (melee + ranged minimum damage) / 5, (speed - 3) * 4 + 1, hit
-- points / 100, each below the next half ball.
local SOLDIER_STATS = {
  [1] = {400, 12, 18, 8, 13, 75, 60, 3.8},  -- the player's hero: Walker
  [2] = {400, 8, 13, 8, 13, 70, 65, 4.0},   -- Jolie
  [3] = {340, 9, 14, 11, 17, 65, 75, 3.6},  -- Jack
  [4] = {300, 6, 11, 6, 10, 70, 60, 3.8},   -- heroes who join the player
  [5] = {300, 5, 10, 7, 12, 65, 70, 3.8},
  [6] = {320, 7, 12, 5, 9, 72, 55, 3.8},
  [15] = {120, 4, 9, 3, 7, 65, 40, 3.5},    -- pirate scallywags
  [16] = {110, 3, 8, 3, 6, 60, 45, 3.3},    -- brinemark soldiers
  [17] = {90, 2, 5, 5, 10, 40, 70, 3.3},    -- brinemark marksmen
  [28] = {380, 7, 12, 7, 12, 70, 65, 4.0},  -- the downloadable levels' captains
  [30] = {360, 6, 10, 9, 15, 65, 80, 4.2},
}
local DEFAULT_SOLDIER_STATS = {100, 2, 7, 2, 7, 50, 50, 3.0}

function GetSoldierStats(unitType)
  local s = SOLDIER_STATS[unitType] or DEFAULT_SOLDIER_STATS
  return s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8]
end

-- Levels: the experience a hero needs to reach each level (index = level).
local LEVEL_EXP = {0, 100, 250, 450, 700, 1000, 1400, 1900, 2500, 3200, 4000}

function GetLevelCount(self)
  return #LEVEL_EXP - 1
end

function GetLevelExp(level)
  return LEVEL_EXP[level + 1] or 0
end

-- What each level-up adds to the player's soldier: melee min/max, second melee
-- min/max, ranged min/max, second ranged min/max, melee and ranged hit chance, hit
-- points, speed.
function GetSoldierLevelUpStatsIncrease(character)
  return 1, 1, 0, 0, 1, 1, 0, 0, 2, 2, 25, 0.1
end

-- Special weapons of a new game ------------------------------------------------------
-- GetSW(offer 1..3) -> picture, topic key, description key, bottom key and the
-- weapon it gives (a projectile type name).

local SPECIAL_WEAPON_OFFERS = {
  {"set:SpecialWeapons_01 image:Mine", "str_SW_MINE_TOPIC", "str_SW_MINE_DESCRIPTION", "str_SW_MINE_BOTTOM",
   "PROJECTILE_MINE"},
  {"set:SpecialWeapons_01 image:Mortar", "str_SW_MORTAR_TOPIC", "str_SW_MORTAR_DESCRIPTION", "str_SW_MORTAR_BOTTOM",
   "PROJECTILE_MORTAR"},
  {"set:SpecialWeapons_01 image:HumanCannonBall", "str_SW_HUMANCANNONBALL_TOPIC", "str_SW_HUMANCANNONBALL_DESCRIPTION",
   "str_SW_HUMANCANNONBALL_BOTTOM", "PROJECTILE_HUMANCANNONBALL"},
}

function GetSW(offer)
  local o = SPECIAL_WEAPON_OFFERS[offer] or {"", "", "", "", ""}
  return o[1], o[2], o[3], o[4], o[5]
end

-- GetSWMagicIndex(offer 1..3) -> the special weapon (projectile type number) that
-- the chosen offer unlocks and mounts on the player's first ship.
function GetSWMagicIndex(offer)
  local o = SPECIAL_WEAPON_OFFERS[offer]
  if o == nil then
    return 0
  end
  return GameManager.GetProjectileTypes()[o[5]] or 0
end

-- Characters and units -----------------------------------------------------------------
-- InitUnitEntityTemplate(unit type) -> six strings for the unit's template: the name
-- key (the display name is the text of "str_" .. key, its description that of
-- "str_" .. key .. "_DESCRIPTION"), the unit script, the soldier script, the type
-- image, the skill image and the image set.

local HERO_SOLDIER = "scripts\\LandUnits\\HeroSoldier.lua"
local PLAIN_SOLDIER = "scripts\\LandUnits\\SoldierScript.lua"
local PLAYER_UNIT = "scripts\\LandUnits\\PlayerUnitScript.lua"

local UNIT_TEMPLATES = {
  [1] = {"MAIN_CHARACTER_PIRATE", PLAYER_UNIT, HERO_SOLDIER, "Walker", "set:Buttons_01 image:Skill2Normal", "CharacterImages_01"},
  [2] = {"MAIN_CHARACTER_CORSAIR", PLAYER_UNIT, HERO_SOLDIER, "Jolie", "set:Buttons_01 image:Skill1Normal", "CharacterImages_01"},
  [3] = {"MAIN_CHARACTER_BUCCANEER", PLAYER_UNIT, HERO_SOLDIER, "Jack", "set:Buttons_01 image:Skill0Normal", "CharacterImages_01"},
  [4] = {"HERO_CHARACTER_CORSAIR", "scripts\\LandUnits\\Heroes\\HeroCorsair.lua", HERO_SOLDIER, "HeroCorsair", "",
         "UnitFaces_01"},
  [5] = {"HERO_CHARACTER_BUCCANEER", "scripts\\LandUnits\\Heroes\\HeroBuccaneer.lua", HERO_SOLDIER, "HeroBuccaneer",
         "", "UnitFaces_01"},
  [6] = {"HERO_CHARACTER_PIRATE", "scripts\\LandUnits\\Heroes\\HeroPirate.lua", HERO_SOLDIER, "HeroPirate", "",
         "UnitFaces_01"},
  -- The units the stronghold's unit buildings recruit (basic, advanced, special).
  [10] = {"UNIT_CORSAIR_BASIC", "", PLAIN_SOLDIER, "CorsairBasic", "", "UnitFaces_01"},
  [12] = {"UNIT_ADVANCED_PIRATE", "", PLAIN_SOLDIER, "PirateAdvanced", "", "UnitFaces_01"},
  [8] = {"UNIT_ROCKETEER", "", PLAIN_SOLDIER, "Rocketeer", "", "UnitFaces_01"},
  [15] = {"UNIT_PIRATE_BASIC", "", PLAIN_SOLDIER, "PirateBasic", "", "UnitFaces_01"},
  [16] = {"UNIT_BRINEMARK_BASIC", "", PLAIN_SOLDIER, "BrinemarkBasic", "", "UnitFaces_01"},
  [17] = {"UNIT_BRINEMARK_RANGED", "", PLAIN_SOLDIER, "BrinemarkRanged", "", "UnitFaces_01"},
  [24] = {"UNIT_COLONIAL_BASIC", "", PLAIN_SOLDIER, "ColonialBasic", "", "UnitFaces_01"},
  -- The captains of the downloadable levels: the first level's and the second's.
  [28] = {"DLC_CHARACTER", PLAYER_UNIT, HERO_SOLDIER, "Castaway", "", "UnitFaces_01"},
  [30] = {"CHARACTER_QUICKDRAW", PLAYER_UNIT, HERO_SOLDIER, "Quickdraw", "", "UnitFaces_01"},
}

-- The name keys of the other unit types (without "str_").
local UNIT_NAME_KEYS = {
  [7] = "UNIT_STINK_BOMBER", [8] = "UNIT_ROCKETEER", [9] = "UNIT_CRAZY_CANNONEER", [10] = "UNIT_CORSAIR_BASIC",
  [11] = "UNIT_BUCCANEER_ADVANCED", [12] = "UNIT_ADVANCED_PIRATE", [13] = "UNIT_ADVANCED_CORSAIR",
  [14] = "UNIT_BUCCANEER_BASIC", [18] = "UNIT_BRINEMARK_SPECIAL", [19] = "UNIT_BRINEMARK_COMMAND",
  [23] = "UNIT_COLONIAL_RANGED", [25] = "UNIT_COLONIAL_COMMAND", [29] = "STORYLINEMISSION_PIRATE_04_NPC2",
  [30] = "CHARACTER_QUICKDRAW", [31] = "STORYLINEMISSION_CORSAIR_04_NPC1",
}

function InitUnitEntityTemplate(unitType)
  local t = UNIT_TEMPLATES[unitType]
  if t == nil then
    -- Plain soldiers under the type's name, or as unknown folk.
    return UNIT_NAME_KEYS[unitType] or "UNIT_UNKNOWN", "", PLAIN_SOLDIER, "", "", "UnitFaces_01"
  end
  return t[1], t[2], t[3], t[4], t[5], t[6]
end

-- Ships for sale ---------------------------------------------------------------------------
-- GetShipsForSaleAmount(ship class 2..4) -> how many; GetShipForSaleAt(class, 1..n)
-- -> the town that offers it and its ship script.

local SHIPS_FOR_SALE = {
  [2] = {{"town_saltmarsh", "scripts\\Ships\\TestSloop.lua"}, {"town_saltmarsh", "scripts\\Ships\\TestFrigate.lua"}},
  [3] = {{"colony_fort_amber", "scripts\\Ships\\TestSloop.lua"}},
  [4] = {},
}

function GetShipsForSaleAmount(shipClass)
  local ships = SHIPS_FOR_SALE[shipClass]
  return ships and #ships or 0
end

function GetShipForSaleAt(shipClass, i)
  local ship = (SHIPS_FOR_SALE[shipClass] or {})[i]
  if ship == nil then
    return "", ""
  end
  return ship[1], ship[2]
end

-- Collectables ------------------------------------------------------------------------------
-- Every collectable has its script under scripts\Collectables\, by its id (the
-- collectable ids of GameManager.GetCollectableIds, 1 to 37).

local COLLECTABLE_SCRIPTS = {
  "RumPotion", "Toolbox", "Money", "Blueprint", "Scimitar", "Seashell", "Strawhat", "Banana", "Flag", "Acdc",
  "Powder", "Sextant", "Djbox", "Figurehead", "Amulet", "Compass", "InsultingSword", "Dolly", "Pocketwatch",
  "Eyepatch", "WindCharmPirate", "WindCharmBuccaneer", "WindCharmCorsair", "WaterLily", "Duckweed", "Dandelion",
  "Orchid", "Sulfur", "Azurite", "RedHerring", "SilverTrout", "GhostPotion", "InvisibilityPotion", "WindInABottle",
  "GetAFix", "MistShip", "MessageBottle",
}

local function CollectableScript(id)
  local name = COLLECTABLE_SCRIPTS[id]
  return name and ("scripts\\Collectables\\" .. name .. ".lua") or ""
end

function GetAllCollectableCount()
  return #COLLECTABLE_SCRIPTS
end

function GetAllCollectableScript(id)
  return CollectableScript(id)
end

function GetAllCollectableName(id)
  return COLLECTABLE_SCRIPTS[id] or ""
end

-- The screen name key of a collectable: "str_ITEM_" and its key in capitals, words
-- split by "_" ("RumPotion" is "str_ITEM_RUM_POTION", "Eyepatch" "str_ITEM_EYEPATCH").
local function ScreenNameKey(name)
  local words = string.gsub(name, "(%l)(%u)", "%1_%2")
  return "str_ITEM_" .. string.upper(words)
end

-- GetCollectableIdByScreenName(key) -> the collectable id of that screen name key; 0 for none.
function GetCollectableIdByScreenName(screenName)
  for id, name in ipairs(COLLECTABLE_SCRIPTS) do
    if ScreenNameKey(name) == screenName then
      return id
    end
  end
  return 0
end

-- GetCollectableCooldown(collectable 1 rum, 2 toolbox) -> the seconds one waits
-- before the next (as their scripts reset it); the HUD draws its dial over them.
function GetCollectableCooldown(id)
  if id == 1 or id == 2 then
    return 60.0
  end
  return 0.0
end

-- The item a new campaign starts with (asked for id 12, the sextant).
function GetCollectableScript(id)
  return CollectableScript(id)
end

-- GetRandomSeaCollectableScript(nation of the nearest town, rarity 1..3) -> the script
-- of a treasure floating at sea: the rarest (3) pays more. The nation does not
-- change the choice.
function GetRandomSeaCollectableScript(nation, rarity)
  if rarity == 3 then
    return "scripts\\Collectables\\SeaTreasureRich.lua"
  end
  return "scripts\\Collectables\\SeaTreasure.lua"
end

-- GetRandomLandCollectableScript(town scene type, quality 1..3) -> the script of a
-- collectable lying about in a town: everyday finds, alchemists' ingredients, or
-- a rare artifact (the pools of Finds.lua). The scene type does not change the choice.
function GetRandomLandCollectableScript(sceneType, quality)
  local pool = TOWN_FINDS[quality]
  if pool == nil then
    return ""
  end
  return TownFindScript(pool[GameManager.Random(#pool)])
end

-- Potions -----------------------------------------------------------------------------------
-- The alchemist's recipes, by potion 1..n: the potion's collectable id, caption
-- key, large and button images, and the collectable ids of its ingredients.

local POTIONS = {
  {32, "str_POTION_GHOST_CAPTION", "set:Potions_01 image:GhostLarge", "set:Potions_01 image:Ghost", {24, 28}},
  {33, "str_POTION_INVISIBILITY_CAPTION", "set:Potions_01 image:InvisibilityLarge", "set:Potions_01 image:Invisibility",
   {25, 27}},
  {34, "str_POTION_WIND_IN_A_BOTTLE_CAPTION", "set:Potions_01 image:WindLarge", "set:Potions_01 image:Wind", {26, 29}},
  {35, "str_POTION_GET_A_FIX_CAPTION", "set:Potions_01 image:FixLarge", "set:Potions_01 image:Fix", {30, 28, 27}},
  {36, "str_POTION_MIST_SHIP_CAPTION", "set:Potions_01 image:MistLarge", "set:Potions_01 image:Mist", {31, 24}},
}

local function Potion(i)
  return POTIONS[i] or {0, "", "", "", {}}
end

function GetNumberOfPotions()
  return #POTIONS
end

function GetCollectableForPotion(i)
  return Potion(i)[1]
end

function GetCaptionKeyForPotion(i)
  return Potion(i)[2]
end

function GetLargeImageForPotion(i)
  return Potion(i)[3]
end

function GetButtonImageForPotion(i)
  return Potion(i)[4]
end

function GetNumIngredientsForCollectable(i)
  return #Potion(i)[5]
end

function GetIngredientForCollectableAt(i, j)
  return Potion(i)[5][j] or 0
end

-- The ingredient a captain should find next, by its inventory name: the first he lacks
-- of the first recipe whose potion he neither holds nor has every ingredient of, the
-- invisibility potion's looked at first; "" when each potion is held or can be brewed.
-- The towns lay it out (Finds.lua), so it is shared as the scenes' SceneThink is.
local FIRST_POTION = 33

local function Held(id)
  return GameManager.GetPlayerCollectableCountByName(GetAllCollectableName(id))
end

function _G.NextIngredientToFind()
  local order = {}
  for _, potion in ipairs(POTIONS) do
    table.insert(order, potion[1] == FIRST_POTION and 1 or #order + 1, potion)
  end
  for _, potion in ipairs(order) do
    if Held(potion[1]) < 1 then
      for _, id in ipairs(potion[5]) do
        if Held(id) < 1 then
          return GetAllCollectableName(id)
        end
      end
    end
  end
  return ""
end

-- Skills --------------------------------------------------------------------------------------
-- A skill: name, caption key, description key, image, a fifth text, hero skill (1:
-- the hero's own, 0: his units'), excluded from automatic learning (1), then
-- thirteen numbers: melee and ranged damage bonus, attack interval bonus, range
-- bonus, hit chance bonus, damage factor, defence, the active skill's strength,
-- (unused), the active skill's duration and cool-down, and two further values.
-- Each captain (skill group 1 pirate, 2 corsair, 3 buccaneer) has an active skill
-- of his own and shares the others.

local ACTIVE_SKILLS = {
  [1] = {"str_SKILL_DRUNKEN_FRENZY", "Skill2", 0.5},
  [2] = {"str_SKILL_BLADE_TORNADO", "Skill1", 0.4},
  [3] = {"str_SKILL_RABBIT_FINGER", "Skill0", 0.3},
}

local SHARED_SKILLS = {
  {"sharp_blades", "str_SKILL_SHARP_BLADES", 0, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "SkillSharpBlades"},
  {"steady_aim", "str_SKILL_STEADY_AIM", 0, {0, 2, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0}, "SkillSteadyAim"},
  {"quick_hands", "str_SKILL_QUICK_HANDS", 0, {0, 0, 0.3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "SkillQuickHands"},
  {"thick_skin", "str_SKILL_THICK_SKIN", 1, {0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0}, "SkillThickSkin"},
  {"sea_legs", "str_SKILL_SEA_LEGS", 1, {0, 0, 0, 2, 0, 0.1, 0, 0, 0, 0, 0, 0, 0}, "SkillSeaLegs"},
}

local function SkillList(group)
  local active = ACTIVE_SKILLS[group] or ACTIVE_SKILLS[1]
  local list = {{"active_skill", active[1], 1, {0, 0, 0, 0, 0, 0, 0, active[3], 0, 10, 60, 0, 0}, active[2], 1}}
  for _, s in ipairs(SHARED_SKILLS) do
    list[#list + 1] = {s[1], s[2], s[3], s[4], s[5], 0}
  end
  return list
end

local function SkillValues(s)
  if s == nil then
    return "None", "None", "None", "SkillEmpty", "", 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
  end
  local f = s[4]
  return s[1], s[2], s[2] .. "_DESCRIPTION", s[5], "", s[3], s[6],
         f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12], f[13]
end

function GetSkillCount(group)
  return #SkillList(group)
end

function GetSkillAt(i, group)
  return SkillValues(SkillList(group)[i])
end

function GetSkill(name, group)
  for _, s in ipairs(SkillList(group)) do
    if s[1] == name then
      return SkillValues(s)
    end
  end
  return SkillValues(nil)
end

-- Special weapons the ship yard sells ---------------------------------------------------
-- GetAllSWCount() -> how many; GetAllSW(1..n) -> picture, display name, description
-- key, small icon and the projectile type name; GetAllSWMagicIndex(1..n) -> its
-- projectile type number. The sea HUD names the selected weapon by them.

local ALL_SPECIAL_WEAPONS = {
  {"Harpoon", "str_SW_HARPOON_DESCRIPTION", "PROJECTILE_HARPOON"},
  {"Sea Mines", "str_SW_MINE_DESCRIPTION", "PROJECTILE_MINE"},
  {"Mortar", "str_SW_MORTAR_DESCRIPTION", "PROJECTILE_MORTAR"},
  {"Cluster Shot", "str_SW_MIRV_DESCRIPTION", "PROJECTILE_MIRV"},
  {"Rockets", "str_SW_ROCKET_DESCRIPTION", "PROJECTILE_ROCKET"},
  {"Human Cannon Ball", "str_SW_HUMANCANNONBALL_DESCRIPTION", "PROJECTILE_HUMANCANNONBALL"},
  {"Slowing Barrel", "str_SW_SLOWINGBARREL_DESCRIPTION", "PROJECTILE_SLOWINGBARREL"},
  {"Stink Bomb", "str_SW_STINKBOMB_DESCRIPTION", "PROJECTILE_BUBBLEMINE"},
}

local function SpecialWeaponNumber(w)
  return w and GameManager.GetProjectileTypes()[w[3]] or 0
end

function GetAllSWCount()
  return #ALL_SPECIAL_WEAPONS
end

function GetAllSW(i)
  local w = ALL_SPECIAL_WEAPONS[i]
  if w == nil then
    return "", "", "", "", ""
  end
  local n = SpecialWeaponNumber(w)
  return "set:ShipIcons_01 image:Weapon" .. n .. "Normal", w[1], w[2], "set:ShipIcons_01 image:Weapon" .. n .. "Icon",
         w[3]
end

function GetAllSWMagicIndex(i)
  return SpecialWeaponNumber(ALL_SPECIAL_WEAPONS[i])
end

-- The same for a look-up that learns nothing (the HUD's and the character screen's texts).
function GetSkillInfo(name, group)
  return GetSkill(name, group)
end

-- Things to find -------------------------------------------------------------------
-- The progress of the harbour master's errand, the seashell hidden in Saltmarsh,
-- the captain who joins at its tavern and a new game's welcome
-- (BlueprintQuestProgress, FindsStartGame, FindsForget, FindsThink).

GameManager.LoadScript("\\Scripts\\Finds.lua")
