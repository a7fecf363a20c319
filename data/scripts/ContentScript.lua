-- The content script: the world map's NPC ships. GameContentManager asks for a ship
-- with "SpawnNPCShip" at its intervals once ship updates are switched on.

-- Ships sail in from a random place of the world map, under a random pirate flag,
-- towards another random place, where they lie idle; after a while they are gone.
local SPAWN_NATIONS = {NATION_PIRATE or 2, NATION_CORSAIR or 3, NATION_BUCCANEER or 4}
local SHIP_LIFETIME = 300.0
local spawned = 0

function SpawnNPCShip()
  local position = GameContentManager.GetAccessibleRandomPosition(false)
  local nation = SPAWN_NATIONS[math.random(#SPAWN_NATIONS)]
  spawned = spawned + 1
  local ship = GameManager.CreateRandomShip("ContentShip" .. spawned, position, math.random(0, 359), nation)
  if ship == nil then
    return
  end
  GameContentManager.AddNPCShip(ship)
  local ai = ship:GetComponentOfType("AIShipComponent")
  local path = ship:GetComponentOfType("ShipPathComponent") or ship:AddComponentOfType("ShipPathComponent")
  if ai ~= nil and path ~= nil then
    path:MakePathTo(GameContentManager.GetAccessibleRandomPosition(false))
    ai:SailingMode()
    ai:SetLifeTime(SHIP_LIFETIME)
  end
  print("Content: ship " .. ship:GetKey() .. " sails in")
end
