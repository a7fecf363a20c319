-- The defenders' hut of Fort Amber: wakes up when it hears fighting nearby and
-- sends colonial guards (nation 5, at war with the player) towards the noise.
function OnCreate(self)
  self:ClearUnits()
  -- character id, soldiers, most soldiers, formation width, nation, spawner name
  self:AddUnit(24, 0, 4, 2, 5, "str_UNIT_COLONIAL_BASIC")
  self:SetSpawnWaitTime(3.0)
  self:SetSpawnWaitTimeRandom(1.0)
end
