-- The training grounds (the advanced unit building): raises pirate scoundrels for
-- the player's heroes once soldiers are hired.
function OnCreate(self)
  self:ClearUnits()
  self:AddUnit(12, 0, 5, 2, 1, "str_ADVANCED_UNIT_BUILDING", 40)
  self:SetSpawnWaitTime(2.0)
  self:SetSpawnWaitTimeRandom(0.5)
  self:SetSpawnerEnable(true)
end
