-- The barracks (the basic unit building): raises corsair swingers for the player's
-- heroes once a number of soldiers is hired (the hire sets the soldier count).
-- AddUnit: unit type, soldiers, full unit, width, nation, building name, gold a soldier.
function OnCreate(self)
  self:ClearUnits()
  self:AddUnit(10, 0, 6, 2, 1, "str_BASIC_UNIT_BUILDING", 20)
  self:SetSpawnWaitTime(2.0)
  self:SetSpawnWaitTimeRandom(0.5)
  self:SetSpawnerEnable(true)
end
