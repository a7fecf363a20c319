-- A basic soldier: the soldier model, the built-in states, hit points, armour, speed and combat values.
-- OnCreate runs when the script is attached to its soldier.
-- He fights as a battle's soldier of his kind does, through the attack component his
-- unit's type gives him: shells for the rocketeers, stink bombers and cannoneers,
-- musket shots for the marksmen, the blade for everyone else. Sent to loot, he
-- carries it on his back to the landing, where it is paid.

-- Unit types that fight at range: the shell a RangedAttackComponent lobs, or a
-- RifleAttackComponent's shot; and the weapon each carries.
local SHELLS = {
  [7] = {"PROJECTILE_STINKBOMB", 7},   -- stink bombers
  [8] = {"PROJECTILE_ROCKET", 6},      -- rocketeers
  [9] = {"PROJECTILE_BALL", 5},        -- crazy cannoneers
}
local MARKSMEN = {[11] = true, [17] = true, [23] = true}

local function AddAttack(self)
  local unitType = self:GetUnitType()
  local shell = SHELLS[unitType]
  if shell ~= nil then
    self:AddWeapon(shell[2])
    local attack = self:AddComponentOfType("RangedAttackComponent")
    if attack ~= nil then
      attack:SetProperty("m_fRange", 14.0)
      attack:SetProperty("m_eProjectileType", GameManager.GetProjectileTypes()[shell[1]])
      attack:SetProperty("m_fSpeed", 18.0)
      attack:SetProperty("m_fMaxHeight", 6.0)
    end
  elseif MARKSMEN[unitType] then
    self:AddWeapon(4)
    local attack = self:AddComponentOfType("RifleAttackComponent")
    if attack ~= nil then attack:SetProperty("m_fRange", 10.0) end
  else
    self:AddWeapon(1)
    local attack = self:AddComponentOfType("InfantryAttackComponent")
    if attack ~= nil then attack:SetProperty("m_fRange", 1.6) end
  end
end

function OnCreate(self)
  self:SetMeshFile("models\\characters\\soldier.model", true)
  -- A stun's stars circle this bone.
  self:SetProperty("m_sHeadBoneName", "Bip01 Head")
  self:CreateStateMachine()
  self:SetHitPointsMax(120)
  self:ResetHitpoints()
  self:SetArmor(4, 40)
  self:SetSpeed(3.5)
  -- Melee and ranged damage, then the pause between two attacks in seconds.
  self:SetMinCombatValues(4, 3, 1.5)
  self:SetMaxCombatValues(9, 7, 3.0)
  self:SetMeleeSkill(65)
  self:SetRangedSkill(40)
  self:SetExperienceValue(15)
  self:SetViewRange(12.0)
  AddAttack(self)
  self:SelectWeapon(0)
  self:AddComponentOfType("CarryComponent")
end
