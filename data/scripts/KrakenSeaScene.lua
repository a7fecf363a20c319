-- The kraken's sea of the campaign: four tentacles rise beside the player's ship on
-- the first think (two on each side, within reach of its broadsides and of their
-- strike), and the white whale swims off north to where it idles again. The game
-- script sends the player back to the world map once every tentacle is dead or the
-- ship has left the kraken far behind. In the campaign a sea scene's own script runs
-- only as the scene loads (the sea scenes' common script follows it), so its think
-- is handed to the game script's tick through the shared global SceneThink.

-- Offsets from the kraken's body, 60 ahead of the ship.
local TENTACLE_OFFSETS = {Vector(-68, 6, 0), Vector(-52, 6, 0), Vector(-68, -6, 0), Vector(-52, -6, 0)}
-- Where the whale swims to from its place at (-150, 120).
local WHALE_GOAL = Vector(-150, 260, 0)

-- The shared global the game script watches.
_G.KrakenTentacles = {}

local started = false
local whalePath = nil
local whaleSwimming = false

local function RaiseTentacles()
  local kraken = Game.GetEntity("Kraken")
  if kraken == nil then return end
  for _, offset in ipairs(TENTACLE_OFFSETS) do
    local tentacle = kraken:CreateTentacle(offset)
    if tentacle ~= nil then table.insert(_G.KrakenTentacles, tentacle) end
  end
  print("KrakenSea: " .. #_G.KrakenTentacles .. " tentacles rise")
end

-- The whale follows a path laid by its path component; arrived, it drops the
-- component and idles.
local function SendTheWhale()
  local whale = Game.GetEntity("WhiteWhale")
  if whale == nil then return end
  whalePath = whale:AddComponentOfType("UnitPathComponent")
  if whalePath == nil then return end
  whalePath:MakePathTo(WHALE_GOAL)
  whaleSwimming = whalePath:IsFollowingPath()
  if whaleSwimming then print("KrakenSea: the white whale swims") end
end

local function WatchTheWhale()
  if not whaleSwimming then return end
  local ok, following = pcall(function() return whalePath:IsFollowingPath() end)
  if ok and following then return end
  whaleSwimming = false
  print("KrakenSea: the white whale has arrived")
end

_G.SceneThink = function()
  if not started then
    started = true
    RaiseTentacles()
    SendTheWhale()
  end
  WatchTheWhale()
end
