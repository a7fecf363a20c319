-- The whalers' water off Siren rock: a colonial whaler (the colonials are at war
-- with the player) 110 ahead of the start point and 20 to its left, facing it (up
-- and to the right of the player's ship on the screen, clear of the HUD), with a
-- whale roped to its side, and the siren singing from her rock astern of the ship.
-- The game script watches the whaler through the shared global SeaBattleEnemy, as
-- it watches the sea battle's enemy, and sends the player back to the world map
-- once it is sunk or left far behind. On arrival the bosun says where the ship is
-- and what to do, in talk lines one after the other. The script tells the log what
-- the player meets there: the siren's notes striking his hull, the whale held at
-- the whaler's side, and the whale diving away once the whaler sinks. Its think is
-- the game script's, through the shared global SceneThink. The whale is roped as
-- soon as the scene's entities stand (the sea scenes' common script calls the
-- shared global SceneSetUp), before it first swims: a whale that has swum free once
-- has let go of its body, and no rope holds it.

local NATION_COLONIALS = 5
-- Battered by the whale it hauls: a single hit sends it down.
local WHALER_HULL_HITPOINTS = 10
-- The whale is held this close beside the whaler.
local BESIDE = 30.0

local whaler = GameManager.CreateShip("Whaler", "scripts\\Ships\\TestSloop.lua", Vector(40, -20, 0), 0,
                                      NATION_COLONIALS)
if whaler ~= nil then
  whaler:SetHullHitpoints(WHALER_HULL_HITPOINTS)
  -- The whaler belongs to this water: its record is dropped when the scene is left.
  GameContentManager.AddNPCShip(whaler)
  whaler:SetCanRemove(0)
end
_G.SeaBattleEnemy = whaler
-- The world map's place of this water, by its buoy's key.
_G.SeaPlace = "MarkedSpot_Whalers"

-- The bosun's lines: {speaker, text key, insert key, portrait, seconds, left side}.
local ARRIVAL_LINES = {
  {"str_WRECK_BOSUN", "str_WHALERS_TALK_1", "", "SpeechPortraits_01/Bosun", 5.0, true},
  {"str_WRECK_BOSUN", "str_WHALERS_TALK_2", "", "SpeechPortraits_01/Bosun", 5.0, true},
  {"str_WRECK_BOSUN", "str_WHALERS_TALK_3", "", "SpeechPortraits_01/Bosun", 5.0, true},
}

local roped = false
local toldBeside = false
local toldLetGo = false
local hullHitPoints = nil
local toldStruck = false

local function Call(object, method)
  local ok, value = pcall(function() return object[method](object) end)
  if ok then return value end
  return nil
end

local function WatchTheHull()
  if toldStruck then return end
  local ship = GameManager.GetPlayerEntity()
  if ship == nil then return end
  local hull = Call(ship, "GetHullHitpoints")
  if hull == nil then return end
  if hullHitPoints ~= nil and hull < hullHitPoints then
    toldStruck = true
    print("Whalers: the siren's note strikes the hull")
  end
  hullHitPoints = hull
end

-- The bosun's lines, one after the other (the sea places' talk of the game script).
local TalkArrival = function() end
if SeaPlacesArrivalTalk ~= nil then TalkArrival = SeaPlacesArrivalTalk(ARRIVAL_LINES, "Whalers") end

local function RopeTheWhale()
  if roped then return end
  local whale = Game.GetEntity("RopedWhale")
  if whale == nil then return end
  roped = true
  if whaler ~= nil then whale:Attach(whaler) end
end

local function WatchTheWhale()
  local whale = Game.GetEntity("RopedWhale")
  if whale == nil then return end
  if not roped then
    RopeTheWhale()
    return
  end
  if whaler == nil then return end
  -- The whale lets go of a whaler that sinks (or is gone) and dives away at once,
  -- while the player still watches the whaler go down.
  if Call(whaler, "IsSinking") ~= false then
    if not toldLetGo then
      toldLetGo = true
      print("Whalers: the whale lets go of the sinking whaler and dives away")
    end
    return
  end
  if toldBeside then return end
  local at = Call(whaler, "GetPosition")
  if at ~= nil and GameManager.IsInRange(whale:GetPosition(), at, BESIDE) then
    toldBeside = true
    print("Whalers: the whale swims roped at the whaler's side")
  end
end

_G.SceneSetUp = RopeTheWhale

_G.SceneThink = function()
  TalkArrival()
  WatchTheHull()
  WatchTheWhale()
end
