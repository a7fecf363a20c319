-- The whalers' water off Siren rock: a colonial whaler (the colonials are at war
-- with the player) 110 ahead of the start point, facing it, with a whale roped to
-- its side, and the siren singing beside the start. The game script watches the
-- whaler through the shared global SeaBattleEnemy, as it watches the sea battle's
-- enemy, and sends the player back to the world map once it is sunk or left far
-- behind. The script tells the log what the player meets there: the siren's notes
-- striking his hull, the whale held at the whaler's side, and the whale diving
-- away once the whaler sinks. Its think is the game script's, through the shared
-- global SceneThink (the whale's rope is tied once the scene's entities stand).

local NATION_COLONIALS = 5
-- Battered by the whale it hauls: a single hit sends it down.
local WHALER_HULL_HITPOINTS = 10
-- The whale is held this close beside the whaler.
local BESIDE = 30.0

local whaler = GameManager.CreateShip("Whaler", "scripts\\Ships\\TestSloop.lua", Vector(-40, 20, 0), 180,
                                      NATION_COLONIALS)
if whaler ~= nil then
  whaler:SetHullHitpoints(WHALER_HULL_HITPOINTS)
  -- The whaler belongs to this water: its record is dropped when the scene is left.
  GameContentManager.AddNPCShip(whaler)
  whaler:SetCanRemove(0)
end
_G.SeaBattleEnemy = whaler

local roped = false
local toldBeside = false
local toldDived = false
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

local function WatchTheWhale()
  local whale = Game.GetEntity("RopedWhale")
  if whale == nil then
    if roped and not toldDived then
      toldDived = true
      print("Whalers: the whale is free and has dived away")
    end
    return
  end
  if not roped then
    roped = true
    if whaler ~= nil then whale:Attach(whaler) end
    return
  end
  if toldBeside or whaler == nil or Call(whaler, "IsSinking") ~= false then return end
  local at = Call(whaler, "GetPosition")
  if at ~= nil and GameManager.IsInRange(whale:GetPosition(), at, BESIDE) then
    toldBeside = true
    print("Whalers: the whale swims roped at the whaler's side")
  end
end

_G.SceneThink = function()
  WatchTheHull()
  WatchTheWhale()
end
