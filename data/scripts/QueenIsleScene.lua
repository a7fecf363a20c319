-- Queen Doruzuza's isle of the campaign: the monkey cannon and the queen's army do
-- the fighting (their own entities). On landing the hero says where he is, what to
-- do and how to leave; once the queen has fallen the isle is won and he says so, and
-- when that line has left the screen the player is sent back to the world map. Its
-- think is the game script's, through the shared global SceneThink.

-- Seconds each line stays over the hero.
local ARRIVAL_SECONDS = 8.0
local QUEEN_FALLS_SECONDS = 4.0

-- The marked place on the world map that leads here: won with her fall.
_G.SeaPlace = "MarkedSpot_Queen"

local greeted = false
local fallen = false
local fallsLine = nil

local function QueenAlive()
  local queen = Game.GetEntity("script_doruzuza")
  if queen == nil then return false end
  local ok, alive = pcall(function() return queen:IsAlive() end)
  return ok and alive
end

local function LineShown(line)
  if line == nil or line < 0 then return false end
  local ok, visible = pcall(SpeechManager.IsBubbleVisible, line)
  return ok and visible
end

_G.SceneThink = function()
  local hero = GameManager.GetPlayerSoldierEntity()
  if hero == nil then return end
  if not greeted then
    greeted = true
    SpeechManager.Say(hero, "str_QUEEN_ISLE_ARRIVAL", ARRIVAL_SECONDS)
  end
  if not fallen then
    if QueenAlive() then return end
    fallen = true
    SeaPlacesQueenFallen()
    fallsLine = SpeechManager.Say(hero, "str_QUEEN_ISLE_QUEEN_FALLS", QUEEN_FALLS_SECONDS)
  end
  if LineShown(fallsLine) then return end
  fallsLine = nil
  _G.SceneThink = nil
  GameManager.SetTeleportTarget("world")
end
