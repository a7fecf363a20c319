-- The kraken's sea: the player's frigate at the origin heading along +x, and four
-- tentacles of the kraken rising beside it, two on each side. The frigate fires both
-- broadsides every 240 frames; the fight goes on until every tentacle is dead or
-- the frigate has sunk, and its end is logged as "KrakenScene: every tentacle is
-- dead" or "KrakenScene: the ship has sunk".

local NATION_PLAYER = 1
local FRIGATE = "scripts\\Ships\\TestFrigate.lua"
-- In frames of the scene script's think (four seconds at 60 frames a second).
local VOLLEY_INTERVAL = 240

PlayerShip = GameManager.CreateShip("PlayerShip", FRIGATE, Vector(0, 0, 0), 0, NATION_PLAYER, true)

Tentacles = {}

-- The scene's entities come after its script: the tentacles rise on the first think.
local function RaiseTentacles()
  local kraken = Game.GetEntity("Kraken")
  if kraken == nil then return end
  -- Offsets from the kraken's body, 60 ahead of the ship: close alongside the hull
  -- (5 to either side of the keel), within reach of its broadsides and its strike.
  for _, offset in ipairs({Vector(-68, 6, 0), Vector(-52, 6, 0), Vector(-68, -6, 0), Vector(-52, -6, 0)}) do
    table.insert(Tentacles, kraken:CreateTentacle(offset))
  end
end

local volley = VOLLEY_INTERVAL
local over = false

local function Afloat(ship)
  local ok, sinking = pcall(function() return ship:IsSinking() end)
  return ok and not sinking
end

local function TentaclesLeft()
  local n = 0
  for _, tentacle in ipairs(Tentacles) do
    if pcall(function() return tentacle:GetKey() end) then n = n + 1 end
  end
  return n
end

local raised = false

function OnThink()
  if not raised then
    raised = true
    RaiseTentacles()
  end
  if over then return end
  if not Afloat(PlayerShip) then
    over = true
    print("KrakenScene: the ship has sunk")
    return
  end
  if #Tentacles > 0 and TentaclesLeft() == 0 then
    over = true
    print("KrakenScene: every tentacle is dead")
    return
  end
  volley = volley - 1
  if volley <= 0 then
    volley = VOLLEY_INTERVAL
    local battle = PlayerShip:GetComponentOfType("ShipBattleComponent")
    battle:FireCannons(0)
    battle:FireCannons(1)
  end
end
