-- The content script: the world map's NPC ships. GameContentManager asks for a ship
-- with "SpawnNPCShip" at its intervals once ship updates are switched on.

-- Ships sail in under a random pirate flag where the player meets them: from out of
-- sight below the screen (the sea camera looks up the screen, along -y, so the
-- view reaches least far that way), on a line that passes the player's ship at
-- PASSING_DISTANCE, they cross its waters up the screen to as far beyond, where
-- they lie idle; once out of sight they are gone. Without a player's ship (or open
-- water there) they sail from a random place of the world map to another.
local SPAWN_NATIONS = {NATION_PIRATE or 2, NATION_CORSAIR or 3, NATION_BUCCANEER or 4}
local SHIP_LIFETIME = 300.0
-- Along the line from the passing point; with the passing distance this starts a
-- ship below the bottom of the sea camera's view (some 70 below the player's ship).
local CROSSING_HALF_LENGTH = 350.0
local PASSING_DISTANCE = 90.0
-- The line's heading: up the screen, within 60 degrees of straight up.
local CROSSING_SPREAD = math.rad(60)
-- Inside the game area (its corners at 950), clear of its edge.
local AREA_LIMIT = 900.0
local CROSSING_TRIES = 8
local spawned = 0

-- The ships made so far, which the game script's tick watches coming into view.
_G.ContentShips = _G.ContentShips or {}

local function Clamp(v)
  return math.max(-AREA_LIMIT, math.min(AREA_LIMIT, v))
end

-- Open water at (x, y), or nil: the navigation map moves a point into open water
-- and gives the origin for dry land.
local function OpenWater(x, y)
  local p = GameContentManager.AdjustPositionToAccessibleArea(Vector(Clamp(x), Clamp(y), 0))
  if p == nil or (p.x == 0 and p.y == 0) then
    return nil
  end
  return p
end

-- A start and an end on a line passing the player's ship, or nil.
local function CrossingPastThePlayer()
  local player = GameManager.GetPlayerEntity()
  if player == nil then
    return nil
  end
  local here = player:GetPosition()
  for _ = 1, CROSSING_TRIES do
    local angle = -math.pi / 2 + (2 * GameManager.Random() - 1) * CROSSING_SPREAD
    local dx, dy = math.cos(angle), math.sin(angle)
    -- The passing point, to one side of the ship or the other.
    local side = (GameManager.Random(2) == 1) and PASSING_DISTANCE or -PASSING_DISTANCE
    local px, py = here.x - dy * side, here.y + dx * side
    local from = OpenWater(px - dx * CROSSING_HALF_LENGTH, py - dy * CROSSING_HALF_LENGTH)
    local to = OpenWater(px + dx * CROSSING_HALF_LENGTH, py + dy * CROSSING_HALF_LENGTH)
    if from ~= nil and to ~= nil then
      return from, to
    end
  end
  return nil
end

function SpawnNPCShip()
  local from, to = CrossingPastThePlayer()
  if from == nil then
    from = GameContentManager.GetAccessibleRandomPosition(false)
    to = GameContentManager.GetAccessibleRandomPosition(false)
  end
  local nation = SPAWN_NATIONS[GameManager.Random(#SPAWN_NATIONS)]
  spawned = spawned + 1
  local heading = math.deg(math.atan2(to.y - from.y, to.x - from.x)) % 360
  local ship = GameManager.CreateRandomShip("ContentShip" .. spawned, from, heading, nation)
  if ship == nil then
    return
  end
  GameContentManager.AddNPCShip(ship)
  local ai = ship:GetComponentOfType("AIShipComponent")
  local path = ship:GetComponentOfType("ShipPathComponent") or ship:AddComponentOfType("ShipPathComponent")
  if ai ~= nil and path ~= nil then
    path:MakePathTo(to)
    ai:SailingMode()
    ai:SetLifeTime(SHIP_LIFETIME)
  end
  table.insert(_G.ContentShips, ship)
  print("Content: ship " .. ship:GetKey() .. " sails in")
end
