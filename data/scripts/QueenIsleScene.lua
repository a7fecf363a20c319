-- Queen Doruzuza's isle of the campaign: the monkey cannon and the queen's army do
-- the fighting (their own entities); the script only tells the log when the army's
-- first punch has hurt the hero, so that a player's run can be followed there. Its
-- think is the game script's, through the shared global SceneThink.

local heroHitPoints = nil
local punched = false

-- The hero: the player's entity, or the first soldier when that is his unit.
local function Hero()
  local entity = GameManager.GetPlayerEntity()
  if entity == nil then return nil end
  local ok, soldier = pcall(function() return entity:GetSoldier(0) end)
  if ok and soldier ~= nil then return soldier end
  return entity
end

_G.SceneThink = function()
  if punched then return end
  local hero = Hero()
  if hero == nil then return end
  local ok, hitPoints = pcall(function() return hero:GetHitPoints() end)
  if not ok then return end
  if heroHitPoints ~= nil and hitPoints < heroHitPoints then
    punched = true
    print("QueenIsle: the queen's army has hurt the hero")
  end
  heroHitPoints = hitPoints
end
