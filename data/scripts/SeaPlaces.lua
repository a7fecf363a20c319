-- The sea's places as a player meets them, for the game script's tick: the world
-- map's marked places shown on the screen border, the content script's ships seen
-- coming into view, the prize of a won sea battle or of a beaten kraken, and the
-- bosun's word when a fight is left unwon. A won place stays won: the campaign
-- keeps it (and a saved game with it), and its buoy is gone from the world map.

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

-- Each place's texts by its buoy's key (a scene of a marked place names its buoy in
-- the shared global SeaPlace): the line of a win, and the bosun's when the ship and
-- its foe have drawn apart unbeaten.
local PLACE_TEXTS = {
  MarkedSpot_SeaBattle = {won = "str_SEA_BATTLE_WON", apart = "str_SEA_BATTLE_APART"},
  MarkedSpot_Whalers = {won = "str_WHALERS_WON", apart = "str_WHALERS_APART"},
  MarkedSpot_Kraken = {won = "str_KRAKEN_BEATEN", apart = "str_KRAKEN_APART"},
}
local BOSUN = "str_WRECK_BOSUN"
local BOSUN_PORTRAIT = "SpeechPortraits_01/Bosun"
local APART_LINE_SECONDS = 5.0

local function PlaceTexts()
  return PLACE_TEXTS[_G.SeaPlace or ""] or PLACE_TEXTS.MarkedSpot_SeaBattle
end

function SeaPlaceBeaten(place)
  return GameSessionManager.IsPlaceBeaten(place)
end

local function WonHere()
  if _G.SeaPlace ~= nil then
    GameSessionManager.SetPlaceBeaten(_G.SeaPlace)
  end
end

-- Whether the scene's arrival lines have been cut short by how its fight ended.
local arrivalTalkEnded = false

-- One line at a time: the fight's end has the last word. The bosun's arrival line
-- on the screen goes, and the rest of them are not said.
local function EndArrivalTalk()
  arrivalTalkEnded = true
  if SpeechManager ~= nil then
    SpeechManager.SkipSpeak()
  end
end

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
    if buoy ~= nil and SeaPlaceBeaten(place[1]) then
      buoy:Remove()
    elseif buoy ~= nil then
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
  EndArrivalTalk()
  GameManager.AddMoney(SEA_BATTLE_PRIZE_MONEY)
  GameManager.ShowMessageArg(PlaceTexts().won, tostring(SEA_BATTLE_PRIZE_MONEY))
  WonHere()
  print("Sea battle: won, prize " .. SEA_BATTLE_PRIZE_MONEY)
end

-- The kraken's last tentacle has gone under.
function SeaPlacesKrakenBeaten()
  EndArrivalTalk()
  GameManager.AddMoney(KRAKEN_BOUNTY_MONEY)
  GameManager.ShowMessageArg("str_KRAKEN_BEATEN", tostring(KRAKEN_BOUNTY_MONEY))
  WonHere()
  print("KrakenSea: beaten, bounty " .. KRAKEN_BOUNTY_MONEY)
end

-- Queen Doruzuza has fallen on her isle: the isle is won, as a sea fight is (her
-- fall is paid as a kill, so there is no prize here).
function SeaPlacesQueenFallen()
  WonHere()
  print("Queen's isle: won")
end

-- A sea scene's arrival lines ({speaker, text key, insert key, portrait, seconds,
-- left side}), said one after the other: each once the one before has left the
-- screen, and every one fading where it stands, as a last line does, rather than
-- sliding down over the HUD's panel. Gives the function the scene's think calls;
-- the log names the scene and the line.
function SeaPlacesArrivalTalk(lines, scene)
  local line, window = 0, nil
  arrivalTalkEnded = false
  return function()
    if arrivalTalkEnded or line > #lines or SpeechManager == nil then return end
    if window ~= nil and SpeechManager.IsSpeechWindowVisible(window) then return end
    line = line + 1
    local l = lines[line]
    if l == nil then return end
    window = SpeechManager.Talk(l[1], l[2], l[3], l[4], l[5], l[6], true)
    if window ~= nil then print(scene .. ": the bosun's line " .. line .. " is on the screen") end
  end
end

-- The ship and its foe have drawn apart: the bosun says so. Gives the window of
-- his line, which the way back waits for (nil without a screen to show it on).
function SeaPlacesDrawnApart()
  print("Sea places: drawn apart at " .. tostring(_G.SeaPlace) .. ", no prize")
  if SpeechManager == nil then
    return nil
  end
  EndArrivalTalk()
  return SpeechManager.Talk(BOSUN, PlaceTexts().apart, "", BOSUN_PORTRAIT, APART_LINE_SECONDS, true, true)
end
