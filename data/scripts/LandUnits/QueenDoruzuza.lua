-- Queen Doruzuza herself: she stands by her monkey cannon and lends her army her
-- melee damage, which her army's punches draw from (12 to 19 a punch). The army and
-- the cannon find her by her key. Set upon, she fights back with her own fists
-- through her InfantryAttackComponent; once she falls her isle's scene ends.

function OnCreate(self)
  self:SetKey("script_doruzuza")
  self:SetMeshFile("models\\characters\\soldier.model", true)
  -- A stun's stars circle this bone.
  self:SetProperty("m_sHeadBoneName", "Bip01 Head")
  self:CreateStateMachine()
  self:SetHitPointsMax(120)
  self:ResetHitpoints()
  self:SetArmor(2, 20)
  self:SetMinCombatValues(12, 0, 1.5)
  self:SetMaxCombatValues(20, 0, 2.5)
  self:SetMeleeSkill(55)
  self:SetRangedSkill(0)
  self:SetExperienceValue(150)
  self:SetViewRange(14.0)
  self:AddWeapon(1)
  self:SelectWeapon(0)
  local attack = self:AddComponentOfType("InfantryAttackComponent")
  if attack ~= nil then attack:SetProperty("m_fRange", 1.6) end
end
