-- The war lodge (the special unit building): raises rocketeers for the player's
-- heroes once soldiers are hired.
function OnCreate(self)
  self:ClearUnits()
  self:AddUnit(8, 0, 4, 2, 1, "str_SPECIAL_UNIT_BUILDING", 75)
  self:SetSpawnWaitTime(3.0)
  self:SetSpawnWaitTimeRandom(0.5)
  self:SetSpawnerEnable(true)
end
