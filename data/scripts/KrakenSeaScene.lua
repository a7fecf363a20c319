-- The kraken's sea of the campaign. On the first think four tentacles rise close
-- alongside the player's ship, one in the line of fire of each of its cannons, and
-- hold it fast where it came in (a ship drifts on even without sails, and would
-- leave them astern): its broadsides (Q to port, E to starboard) reach them and they
-- reach the ship. Once every arm is cut the ship is let go. The bosun says where the
-- ship is, what to do and how to get away, in talk lines one after the other (no
-- conversation: the ship keeps its keys), and the white whale swims across the sea
-- camera's view. The game script sends the player back to the world map once every
-- tentacle is dead or the ship has left the kraken far behind. In the campaign a sea
-- scene's own script runs only as the scene loads (the sea scenes' common script
-- follows it), so its think is handed to the game script's tick through the shared
-- global SceneThink.
--
-- What the player meets is logged as it happens: the bosun's lines on the screen,
-- tentacles standing in view, the kraken's strikes on the hull, tentacles gone
-- under, the whale swimming on.

-- Where the tentacles rise in the ship's own frame (ahead, to port): 5 to either
-- side of the keel, abeam of the sloop's cannons (at 4 and 1 ahead of amidships on
-- the port side, 1 and 4 astern on the starboard side).
local TENTACLE_PLACES = {{4, 5}, {1, 5}, {-1, -5}, {-4, -5}}
-- The ship's speed while the arms hold it, and once they let go.
local HELD_SPEED_FACTOR = 0.0
local FREE_SPEED_FACTOR = 1.0
-- The whale lies ahead of the ship on its starboard side (up and to the left on
-- the screen) and swims across to the right, out of sight; it stops 50 short of its
-- goal.
local WHALE_GOAL = Vector(-280, -90, 0)
-- How far the whale has swum before the log tells of it.
local WHALE_SEEN_SWIMMING = 30.0

-- The bosun's lines: {speaker, text key, insert key, portrait, seconds, left side}.
local ARRIVAL_LINES = {
  {"str_WRECK_BOSUN", "str_KRAKEN_TALK_1", "", "SpeechPortraits_01/Bosun", 4.0, true},
  {"str_WRECK_BOSUN", "str_KRAKEN_TALK_2", "", "SpeechPortraits_01/Bosun", 5.0, true},
  {"str_WRECK_BOSUN", "str_KRAKEN_TALK_3", "", "SpeechPortraits_01/Bosun", 5.0, true},
}

-- The shared globals the game script watches: the arms, and the world map's place
-- of this sea by its buoy's key.
_G.KrakenTentacles = {}
_G.SeaPlace = "MarkedSpot_Kraken"

local started = false
local heldShip = nil
local seenTentacles = {}
local tentaclesSeen = 0
local tentaclesLeft = 0
local hull = nil
local whale = nil
local whaleStart = nil
local whaleSwimming = false

-- The tentacles rise at their places beside the ship as it lies now.
local function RaiseTentacles(ship)
  local kraken = Game.GetEntity("Kraken")
  if kraken == nil then return end
  local at, body = ship:GetPosition(), kraken:GetPosition()
  local yaw = math.rad(ship:GetOrientation().x)
  local ahead, port = Vector(math.cos(yaw), math.sin(yaw), 0), Vector(-math.sin(yaw), math.cos(yaw), 0)
  for _, place in ipairs(TENTACLE_PLACES) do
    local offset = Vector(at.x + ahead.x * place[1] + port.x * place[2] - body.x,
                          at.y + ahead.y * place[1] + port.y * place[2] - body.y, 0)
    local tentacle = kraken:CreateTentacle(offset)
    if tentacle ~= nil then table.insert(_G.KrakenTentacles, tentacle) end
  end
  tentaclesLeft = #_G.KrakenTentacles
end

-- The arms take hold of the ship as they rise, and let go once they are all gone.
local function Seize()
  local ship = GameManager.GetPlayerEntity()
  if ship == nil then return end
  ship:SetSpeedFactor(HELD_SPEED_FACTOR)
  heldShip = ship
  RaiseTentacles(ship)
end

local function LetGo()
  if heldShip == nil then return end
  pcall(function() heldShip:SetSpeedFactor(FREE_SPEED_FACTOR) end)
  heldShip = nil
  print("KrakenSea: the kraken lets go of the ship")
end

-- The whale follows a path laid by its path component; arrived, it drops the
-- component and idles.
local function SendTheWhale()
  whale = Game.GetEntity("WhiteWhale")
  if whale == nil then return end
  whaleStart = whale:GetPosition()
  local path = whale:AddComponentOfType("UnitPathComponent")
  if path ~= nil then path:MakePathTo(WHALE_GOAL) end
end

-- The bosun's lines, one after the other (the sea places' talk of the game script).
local TalkArrival = function() end
if SeaPlacesArrivalTalk ~= nil then TalkArrival = SeaPlacesArrivalTalk(ARRIVAL_LINES, "KrakenSea") end

local function WatchTentacles()
  local alive = 0
  for i, tentacle in ipairs(_G.KrakenTentacles) do
    local ok, inView = pcall(function() return tentacle:WasVisibleLastFrame() end)
    if ok then
      alive = alive + 1
      if inView and not seenTentacles[i] then
        seenTentacles[i] = true
        tentaclesSeen = tentaclesSeen + 1
        print("KrakenSea: a tentacle stands above the water in view (" .. tentaclesSeen .. " of " ..
              #_G.KrakenTentacles .. ")")
      end
    end
  end
  if alive < tentaclesLeft then
    print("KrakenSea: a tentacle has gone under, " .. alive .. " left")
    if alive == 0 then LetGo() end
  end
  tentaclesLeft = alive
end

local function WatchTheHull()
  local ship = GameManager.GetPlayerEntity()
  if ship == nil then return end
  local ok, now = pcall(function() return ship:GetHullHitpoints() end)
  if not ok then return end
  if hull ~= nil and now < hull then print("KrakenSea: the kraken strikes the ship, hull " .. now) end
  hull = now
end

local function WatchTheWhale()
  if whale == nil or whaleSwimming then return end
  local ok, at = pcall(function() return whale:GetPosition() end)
  if not ok then return end
  local dx, dy = at.x - whaleStart.x, at.y - whaleStart.y
  if dx * dx + dy * dy >= WHALE_SEEN_SWIMMING * WHALE_SEEN_SWIMMING then
    whaleSwimming = true
    print(string.format("KrakenSea: the white whale swims past, now at (%.0f, %.0f)", at.x, at.y))
  end
end

_G.SceneThink = function()
  if not started then
    started = true
    Seize()
    SendTheWhale()
  end
  TalkArrival()
  WatchTentacles()
  WatchTheHull()
  WatchTheWhale()
end
