-- Queen Doruzuza herself: she stands by her monkey cannon and lends her army her
-- melee damage, which her army's punches draw from (12 to 19 a punch). The army and
-- the cannon find her by her key.

function OnCreate(self)
  self:SetKey("script_doruzuza")
  self:SetMeshFile("models\\characters\\soldier.model", true)
  -- A stun's stars circle this bone.
  self:SetProperty("m_sHeadBoneName", "Bip01 Head")
  self:CreateStateMachine()
  self:SetHitPointsMax(300)
  self:ResetHitpoints()
  self:SetMinCombatValues(12, 0, 1.0)
  self:SetMaxCombatValues(20, 0, 1.0)
  self:AddWeapon(1)
  self:SelectWeapon(0)
end
