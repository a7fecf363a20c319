-- The soldier script of a disbanded unit, for a soldier the unit makes itself: a
-- townsman in a soldier's clothes, with the built-in states, a few hit points and
-- no weapon.

function OnCreate(self)
  self:SetMeshFile("models\\characters\\soldier.model", true)
  -- A stun's stars circle this bone.
  self:SetProperty("m_sHeadBoneName", "Bip01 Head")
  self:CreateStateMachine()
  self:SetHitPointsMax(60)
  self:ResetHitpoints()
  self:SetArmor(0, 10)
  self:SetSpeed(3.0)
  self:SetViewRange(8.0)
end

-- Struck, he does not strike back.
function OnTakeHit(self, attacker)
end
