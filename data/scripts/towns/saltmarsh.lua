-- Saltmarsh, a corsair harbour town on the world map. The game reads the town
-- from these values: its land scene, its kind (the scene type is its nation's
-- index; above 4 would be a colony), its name, whether it can be entered and was
-- found, and what its scene and its storage buildings hold.

sSceneFile = "scenes\\town_harbour\\town_harbour.vscene"
iSceneType = 3
sNameKey = "str_TOWN_SALTMARSH"
bIsAccessible = true
bFound = false
iMaxCollectables = 3
bFogOfWar = true
-- The fog of war dims what the men do not see to less than half its brightness, so
-- that the town's houses, ways and finds can still be read there (falloff power of
-- the edge of their sight, share of the light the fog takes).
local FOG_OF_WAR_POWER = 4.0
local FOG_OF_WAR_VISIBILITY = 0.55
fMoneyBarrelBornInterval = 120.0
iMaxItemsInBuilding = 4
-- What each storehouse holds on the first visit; leaving, the town keeps here how
-- many its storehouses hold on average (a burnt one holds none).
iCurrentItemsInBuilding = 2
-- What a storehouse is restocked to at the least on the next visit.
local LEAST_RESTOCK = 1
-- Compared with the squared distance of the player's ship: within 30 units.
fEnteringDistance = 900.0
local ACHIEVEMENT_TOWNS_FOUND = 16

-- Soldiers of the town that stand in its scene now (lowered as they fall).
iCurrentSoldiers = 0
-- How often the player went ashore here, and how many of those visits in a row held
-- no rare find (PlaceTownFinds of Finds.lua).
iVisits = 0
iVisitsWithoutRareFind = 0

-- What lies about (Finds.lua): on the first visit a purse on the quay, within the
-- hero's sight as he steps ashore, and a bottle beside his way up to the trading post;
-- later one everyday find at one of these places or on the way to the alchemist's; a
-- rare find now and then up the harbour, by the well or on the quay north of the
-- landing; on every visit one of the alchemist's ingredients between his house and the
-- tavern, south-west of the tavern, or between the trading post and the warehouse.
-- The everyday finds and the ingredients lie off the walks, so that nobody picks one
-- up in passing.
local FIRST_FINDS = {"Money", "MessageBottle"}
local EVERYDAY_FIND_SPOTS = {Vector(-44, -12, 0), Vector(-20, 12, 0.375), Vector(-20, -24, 0.375)}
local RARE_FIND_SPOTS = {Vector(-20, 6, 0.375), Vector(-6, -8, 0.8), Vector(-44, 14, 0)}
local INGREDIENT_SPOTS = {Vector(-14, -30, 0.5625), Vector(-12, -36, 0.625), Vector(-16, 20, 0.5)}

-- The way back to the ship: marked on the screen border while it is out of sight.
local WAY_BACK_MARKER = "gui\\textures\\radar\\LandRadarMarker.png"

-- Each time the town's scene is entered.
function InitTown(self)
  iVisits = iVisits + 1
  GameManager.SetFOWParameters(FOG_OF_WAR_POWER, FOG_OF_WAR_VISIBILITY)
  iCurrentSoldiers = 0
  print("Saltmarsh: ashore, visit " .. iVisits)
  -- Storehouses burnt on an earlier visit stand again, and each is restocked to
  -- what they held on average when the player left, and to one barrel at least:
  -- storehouses that all burnt held none. The script keeps no clock: a whole
  -- interval counts as gone by between two visits.
  iCurrentItemsInBuilding = math.max(iCurrentItemsInBuilding, LEAST_RESTOCK)
  self:RespawnBuildings()
  self:InitBuildings(fMoneyBarrelBornInterval)
  if PlaceTownFinds ~= nil then
    iVisitsWithoutRareFind = PlaceTownFinds(iVisits, iVisitsWithoutRareFind, FIRST_FINDS, EVERYDAY_FIND_SPOTS,
                                            RARE_FIND_SPOTS, INGREDIENT_SPOTS)
  end
  local wayBack = Game.GetEntity("EscapeArea")
  if wayBack ~= nil then
    GameManager.AddToRadar(wayBack, WAY_BACK_MARKER)
  end
end

-- The first time the player's ship comes near; it counts towards the towns
-- found (progress value 16, nine towns).
function OnFound(self)
  bFound = true
  AchievementManager.IncValue(ACHIEVEMENT_TOWNS_FOUND, 1, true)
  print("Saltmarsh: found")
  -- The banner is for the sea: short, so that it is gone before the ship comes
  -- within the entering distance (no notice is cleared as a scene changes).
  if GameManager.GetPlayerLocation() == 0 then
    GameManager.ShowMessageArgLocalize("str_TOWN_DISCOVERED", sNameKey, 1.0, 4.0)
  end
end
