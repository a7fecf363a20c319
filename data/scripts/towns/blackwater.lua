-- Blackwater, a pirate harbour town on the world map (scene type 2: the pirates' own town,
-- with their mansion). It shares the harbour scene with the other towns.

sSceneFile = "scenes\\town_harbour\\town_harbour.vscene"
iSceneType = 2
sNameKey = "str_TOWN_BLACKWATER"
bIsAccessible = true
bFound = false
iMaxCollectables = 2
bFogOfWar = true
-- The fog of war dims what the men do not see to less than half its brightness, so
-- that the town's houses, ways and finds can still be read there (falloff power of
-- the edge of their sight, share of the light the fog takes).
local FOG_OF_WAR_POWER = 4.0
local FOG_OF_WAR_VISIBILITY = 0.55
fMoneyBarrelBornInterval = 120.0
iMaxItemsInBuilding = 4
iCurrentItemsInBuilding = -1
-- Compared with the squared distance of the player's ship: within 30 units.
fEnteringDistance = 900.0
local ACHIEVEMENT_TOWNS_FOUND = 16

-- Soldiers of the town that stand in its scene now (lowered as they fall).
iCurrentSoldiers = 0
-- How often the player went ashore here.
iVisits = 0

-- Each time the town's scene is entered.
function InitTown(self)
  iVisits = iVisits + 1
  GameManager.SetFOWParameters(FOG_OF_WAR_POWER, FOG_OF_WAR_VISIBILITY)
  iCurrentSoldiers = 0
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
