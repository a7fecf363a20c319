-- A seagull of the world map and the sea scenes. The animal entity steers it
-- towards a town or the player's ship by itself; its script gives it its body
-- and its wing beat. It keeps to the target it first picks and drops its poop
-- on it each time it passes over (every 2 s while within 40 units): a gull that
-- picked anew whenever it came near would turn away before it ever let go.

function OnCreate(self)
  self:SetMesh("models\\fauna\\seagull.model")
  self:LoadAnimation("models\\fauna\\seagull.anim")
  self:SetProperty("m_bPooping", true)
  self:SetProperty("m_bFindNewTargets", false)
end
