-- A sentry of a colonial fort, on the scripted states (1 idle, 2 walk, 4 attack). He
-- stands his post until someone strikes him or a comrade: then he strikes back, blow
-- by blow as his attack animation reaches them, and every blow is a noise that the
-- defenders' hut nearby hears.

-- Reach of a blow.
REACH = 2.0

target = nil

function OnCreate(self)
  self:SetMeshFile("models\\characters\\soldier.model", true)
  -- A stun's stars circle this bone.
  self:SetProperty("m_sHeadBoneName", "Bip01 Head")
  self:CreateStateMachine(2)
  self:SetHitPointsMax(40)
  self:ResetHitpoints()
  self:SetArmor(1, 10)
  self:SetSpeed(3.2)
  self:SetMinCombatValues(2, 1, 1.0)
  self:SetMaxCombatValues(5, 1, 1.5)
  self:SetMeleeSkill(40)
  self:SetRangedSkill(10)
  self:SetExperienceValue(10)
  self:SetViewRange(12.0)
  self:AddWeapon(1)
  self:SelectWeapon(0)
end

local function Alive(entity)
  local ok, alive = pcall(function() return entity:IsAlive() end)
  return ok and alive
end

local function InReach(self, entity)
  local a = self:GetPosition()
  local b = entity:GetPosition()
  local dx, dy = a.x - b.x, a.y - b.y
  return dx * dx + dy * dy <= REACH * REACH
end

-- Goes for the foe: strikes when in reach, else walks up to him.
local function Engage(self, foe)
  if foe == nil or not Alive(foe) then return end
  target = foe
  if InReach(self, foe) then
    self:ChangeState(4)
  else
    self:MakePathTo(foe:GetPosition(), true)
    self:ChangeState(2)
  end
end

-- The unit's attack order, as for the player's soldiers.
function AttackEntity(self, entity, forced)
  Engage(self, entity)
end

-- A move order gives the foe up.
function ClearTarget(self)
  target = nil
end

-- The attack animation reached its blow.
function OnAttackBegin(self, second)
  if target ~= nil and Alive(target) and InReach(self, target) then
    self:Attack(target, 0)
  elseif target ~= nil and Alive(target) then
    Engage(self, target)
  else
    target = nil
    self:ChangeState(1)
  end
end

function OnAttackHit(self, victim, damage)
  victim:ReduceHitPoints(damage, self)
end

-- Struck: the comrades hear of it, and he fights: on at his foe when that one is at
-- hand (one he came up to at a comrade's cry stands there, not yet struck), else at
-- whoever struck him.
function OnTakeHit(self, attacker)
  if attacker == nil then return end
  self:AlertUnit(attacker)
  if target ~= nil and Alive(target) and InReach(self, target) then
    Engage(self, target)
  else
    Engage(self, attacker)
  end
end

function OnFriendUnderAttack(self, attacker)
  if target == nil or not Alive(target) then Engage(self, attacker) end
end
