-- The pirates' stronghold on land. The tower cannon and the defenders do the
-- fighting (their own components); the script only tells the log how much each
-- hurt to the hero takes away, so that a player's run can be followed there. Its
-- think is the game script's, through the shared global SceneThink.

local heroHitPoints = nil

-- The hero: the player's entity, or the first soldier when that is his unit.
local function Hero()
  local entity = GameManager.GetPlayerEntity()
  if entity == nil then return nil end
  local ok, soldier = pcall(function() return entity:GetSoldier(0) end)
  if ok and soldier ~= nil then return soldier end
  return entity
end

_G.SceneThink = function()
  local hero = Hero()
  if hero == nil then return end
  local ok, hitPoints = pcall(function() return hero:GetHitPoints() end)
  if not ok then return end
  if heroHitPoints ~= nil and hitPoints < heroHitPoints then
    print("Stronghold: the hero is hurt by " .. (heroHitPoints - hitPoints))
  end
  heroHitPoints = hitPoints
end
