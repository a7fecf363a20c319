-- Fort Amber, a colony of the colonial powers (scene type 5: a colony, not a
-- nation's own town). Its first visit shows the colony tutorial. The colonials
-- keep their storehouses well stocked and refill them quickly. Its scene is the
-- fort itself, held against the player: sentries, a defenders' hut, a lock-up with
-- the player's men in it and a patrol.

sSceneFile = "scenes\\fort_amber\\fort_amber.vscene"
iSceneType = 5
sNameKey = "str_TOWN_FORT_AMBER"
bIsAccessible = true
bFound = false
iMaxCollectables = 2
-- The fort is held in plain sight: no fog of war.
bFogOfWar = false
fMoneyBarrelBornInterval = 60.0
iMaxItemsInBuilding = 5
-- What each storehouse holds on the first visit; leaving, the town keeps here how
-- many its storehouses hold on average (a burnt one holds none).
iCurrentItemsInBuilding = 3
-- What a storehouse is restocked to at the least on the next visit.
local LEAST_RESTOCK = 1
-- Compared with the squared distance of the player's ship: within 30 units.
fEnteringDistance = 900.0
local ACHIEVEMENT_TOWNS_FOUND = 16

-- Soldiers of the garrison that stand in the scene now (lowered as they fall).
iCurrentSoldiers = 0
-- How often the player went ashore here, and how many of those visits in a row held
-- no rare find (PlaceTownFinds of Finds.lua).
iVisits = 0
iVisitsWithoutRareFind = 0

-- What lies about (Finds.lua): on the first visit a purse on the quay, within the
-- hero's sight as he steps ashore, and a bottle of rum beside his way to the ship yard;
-- later one everyday find at one of these places or north of the landing; a rare find
-- now and then inside the gate, on the way to the storehouses, or beside the lock-up;
-- on every visit one of the alchemist's ingredients north or south of the landing or
-- between the ship yard and the fort's wall. The everyday finds and the ingredients
-- lie off the walks, so that nobody picks one up in passing.
local FIRST_FINDS = {"Money", "RumPotion"}
local EVERYDAY_FIND_SPOTS = {Vector(-52, -12, 0), Vector(-34, -26, 0), Vector(-40, 18, 0)}
local RARE_FIND_SPOTS = {Vector(-12, -6, 0), Vector(4, 10, 0), Vector(-36, -10, 0)}
local INGREDIENT_SPOTS = {Vector(-48, 10, 0), Vector(-56, -24, 0), Vector(-30, -32, 0)}

-- The way back to the ship: marked on the screen border while it is out of sight.
local WAY_BACK_MARKER = "gui\\textures\\radar\\LandRadarMarker.png"
-- A captain without men of his own rows ashore with a boat's crew: pirate
-- scallywags (unit type 15), three of a unit of six, so that the men the lock-up
-- frees have a unit to join.
local CREW_UNIT_TYPE = 15
local CREW_SOLDIERS = 3
local CREW_MOST_SOLDIERS = 6
local PLAYER_NATION = 1

-- The land fight is won once no soldier of the colonials stands in the fort any more:
-- one line says so, once a visit. The game script's tick runs this through the
-- shared global SceneThink while the player is ashore here.
local TOWN_KEY = "colony_fort_amber"
local GARRISON_NATION = 5
local garrisonSeen = false
local fightTold = false

local function WatchTheFight()
  if GameManager.GetTownName() ~= TOWN_KEY or fightTold then
    _G.SceneThink = nil
    return
  end
  local hero = GameManager.GetPlayerSoldierEntity()
  if hero == nil then return end
  if hero:GetClosestSoldierFromNation(GARRISON_NATION) ~= nil then
    garrisonSeen = true
    return
  end
  if not garrisonSeen then return end
  fightTold = true
  print("Fort Amber: the garrison is beaten")
  GameManager.ShowMessage("str_FORT_AMBER_WON", 5.0, 2.0)
end

-- Each time the town's scene is entered.
function InitTown(self)
  iVisits = iVisits + 1
  print("Fort Amber: ashore, visit " .. iVisits)
  iCurrentSoldiers = 0
  garrisonSeen, fightTold = false, false
  _G.SceneThink = WatchTheFight
  -- Storehouses burnt on an earlier visit stand again, restocked as Saltmarsh's are
  -- (one barrel at least, also when both burnt).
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
    if GameManager.GetUnitCount(0) <= 1 then
      local landing = wayBack:GetPosition()
      GameManager.SpawnUnitWithSoldiers(CREW_UNIT_TYPE, CREW_SOLDIERS, CREW_MOST_SOLDIERS, PLAYER_NATION,
                                        Vector(landing.x + 6, landing.y + 6, landing.z))
    end
  end
end

-- The first time the player's ship comes near; it counts towards the towns
-- found (progress value 16, nine towns).
function OnFound(self)
  bFound = true
  AchievementManager.IncValue(ACHIEVEMENT_TOWNS_FOUND, 1, true)
  -- The banner is for the sea: short, so that it is gone before the ship comes
  -- within the entering distance (no notice is cleared as a scene changes).
  if GameManager.GetPlayerLocation() == 0 then
    GameManager.ShowMessageArgLocalize("str_TOWN_DISCOVERED", sNameKey, 1.0, 4.0)
  end
end
