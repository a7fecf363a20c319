-- Fort Amber's lock-up: two of the player's sailors and a corsair are held there.
-- When the building is broken they run out; the player's men join one of the
-- player's units that has room, the corsair goes his own way.
function OnCreate(self)
  self:ClearUnits()
  self:AddUnit(15, 0, 6, 2, 1)
  self:AddUnit(10, 0, 4, 2, 3)
  self:AddUnit(15, 0, 6, 2, 1)
  -- They run out one close behind the other.
  self:SetSpawnWaitTime(1.0)
  self:SetSpawnWaitTimeRandom(0.3)
end

function OnDestroyed(self)
  self:TriggerSpawning()
end
