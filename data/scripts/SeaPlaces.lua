-- The sea's places as a player meets them, for the game script's tick: the world
-- map's marked places shown on the screen border, the content script's ships seen
-- coming into view, and the prize of a won sea battle or of a beaten kraken.

-- The buoy at each marked place in the world map's scene, and the picture of the
-- screen-border marker that points the way to it while it is out of sight (the
-- land radar's markers, which show on the world map too): each place its own gold
-- sign, which the welcome screen names.
local MARKED_PLACES = {
  {"MarkedSpot_SeaBattle", "gui\\textures\\radar\\MarkedPlaceSeaBattle.png"},
  {"MarkedSpot_Kraken", "gui\\textures\\radar\\MarkedPlaceKraken.png"},
  {"MarkedSpot_Queen", "gui\\textures\\radar\\MarkedPlaceQueen.png"},
  {"MarkedSpot_Whalers", "gui\\textures\\radar\\MarkedPlaceWhalers.png"},
}

-- What a won fight pays, told in a line as it is won.
SEA_BATTLE_PRIZE_MONEY = 150
KRAKEN_BOUNTY_MONEY = 300

-- Whether this world map's buoys are on the screen border yet: a world map loaded
-- anew has new buoys.
local markedPlacesShown = false

-- The campaign starts, is loaded or ends.
function SeaPlacesForget()
  markedPlacesShown = false
  _G.ContentShips = {}
end

local function ShowMarkedPlaces()
  local shown = 0
  for _, place in ipairs(MARKED_PLACES) do
    local buoy = Game.GetEntity(place[1])
    if buoy ~= nil then
      GameManager.AddToRadar(buoy, place[2])
      shown = shown + 1
    end
  end
  markedPlacesShown = true
  print("Sea places: " .. shown .. " marked places on the screen border")
end

-- The content ships the camera has not seen yet: the first frame one is in view,
-- the log says so.
local function WatchContentShips()
  local ships = _G.ContentShips
  if ships == nil then
    return
  end
  for i = #ships, 1, -1 do
    local ship = ships[i]
    local ok, seen = pcall(function() return ship:WasVisibleLastFrame() end)
    if not ok then
      table.remove(ships, i)
    elseif seen then
      print("Content: ship " .. ship:GetKey() .. " comes into view")
      table.remove(ships, i)
    end
  end
end

-- Every tick of the game script, with the player's location.
function SeaPlacesTick(location)
  if location ~= 0 then
    markedPlacesShown = false
    return
  end
  if not markedPlacesShown then
    ShowMarkedPlaces()
  end
  WatchContentShips()
end

-- The sea battle's enemy begins to sink: the prize is paid and told.
function SeaPlacesBattleWon()
  GameManager.AddMoney(SEA_BATTLE_PRIZE_MONEY)
  GameManager.ShowMessageArg("str_SEA_BATTLE_WON", tostring(SEA_BATTLE_PRIZE_MONEY))
  print("Sea battle: won, prize " .. SEA_BATTLE_PRIZE_MONEY)
end

-- The kraken's last tentacle has gone under.
function SeaPlacesKrakenBeaten()
  GameManager.AddMoney(KRAKEN_BOUNTY_MONEY)
  GameManager.ShowMessageArg("str_KRAKEN_BEATEN", tostring(KRAKEN_BOUNTY_MONEY))
  print("KrakenSea: beaten, bounty " .. KRAKEN_BOUNTY_MONEY)
end
