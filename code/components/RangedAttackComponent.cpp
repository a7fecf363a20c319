// Shells and rifle shots of a soldier.
#include "components/RangedAttackComponent.h"

#include "entities/AreaEffectProjectileEntity.h"

#include "core/ComponentMessages.h"
#include "entities/Skill.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierStats.h"
#include "entities/UnitEntity.h"
#include "util/Amounts.h"
#include "util/MathTools.h"

#include "engine/Vision.h"
#include "engine/base/VarTable.h"
#include "engine/base/VisTimer.h"
#include "engine/core/VisParticleEffectFile.h"
#include "engine/core/VisParticleGroupManager.h"
#include "engine/sound/VSoundManager.h"

// Only the shell component gets an editor variable table (projectile type, speed, maximum height);
// the rifle component below is registered without one.
V_IMPLEMENT_DYNCREATE_VARS(RangedAttackComponent, AttackComponent, &RangedAttackComponent::BuildVarList)
V_IMPLEMENT_DYNCREATE(RifleAttackComponent, AttackComponent)

namespace {

// Every projectile type in its numeric order, so an editor's choice is the number stored.
const char* const kProjectileTypes =
    "PROJECTILE_NONE,PROJECTILE_BALL,PROJECTILE_CHAIN,PROJECTILE_HARPOON,PROJECTILE_MINE,PROJECTILE_MORTAR,"
    "PROJECTILE_MIRV,PROJECTILE_ROCKET,PROJECTILE_HUMANCANNONBALL,PROJECTILE_SLOWINGBARREL,PROJECTILE_BUBBLEMINE,"
    "PROJECTILE_MONKEYCANNONBALL,PROJECTILE_NOTE,PROJECTILE_STINKBOMB";

// Alive after a shot: a standing building, or a target unit with soldiers left.
bool TargetAlive(bool standingBuilding, bool building, const UnitEntity* unit) {
  // For a building only the standing flag counts, even when a unit is also set; otherwise the
  // target needs a unit with at least one soldier left, so a plain entity target with no unit
  // counts as gone.
  if (building) return standingBuilding;
  return unit && !unit->GetSoldiers().empty();
}

}  // namespace

// ---- RangedAttackComponent ---------------------------------------------------------------

void RangedAttackComponent::BuildVarList(VARTABLE& t) {
  // The stored value is the position in kProjectileTypes, cast to ProjectileType in Launch and
  // GetProjectileType.
  VAR_ENUM(t, RangedAttackComponent, m_eProjectileType, "Projectile type", "PROJECTILE_BALL", kProjectileTypes);
  // Both values default to 0 and go unchanged onto every shell in Launch.
  VAR_FLOAT(t, RangedAttackComponent, m_fSpeed, "Projectile flying speed", "0.0");
  VAR_FLOAT(t, RangedAttackComponent, m_fMaxHeight, "Projectile max height", "0.0");
}

// The effect and sound are loaded once per component and held by smart pointers until the
// destructor releases them.
RangedAttackComponent::RangedAttackComponent() {
  m_spLaunchEffect = VisParticleGroupManager_cl::GlobalManager().LoadFromFile("Particles\\mortar_fire.xml");
  m_spShotSound = VSoundManager::GlobalManager().LoadSoundResource("Sounds\\FX\\wpn_rifle_shot_CR_02.wav", 256);
}

RangedAttackComponent::~RangedAttackComponent() {
  m_spLaunchEffect = nullptr;
  m_spShotSound = nullptr;
}

// In ground-attack mode the unit and target logic is bypassed entirely; the point in
// m_vGroundTarget is shelled instead.
void RangedAttackComponent::Update() {
  if (m_bGroundAttack) {
    UpdateGroundAttack();
    return;
  }
  SoldierEntity* owner = OwnerSoldier();
  if (!owner || !m_pTarget) return;
  // Nothing below runs, not even the turn, until ShotIsDue lets a shot through.
  if (!ShotIsDue(owner)) return;
  if (const SoldierStats* stats = owner->GetStats()) {
    const CombatSkills& c = stats->m_CombatSkills;
    // Here the interval bonus is a fraction: a draw of 3 s between 2 and 4 with a bonus sum of
    // -0.25 gives 3 × 0.75 = 2.25 s to the next shell.
    m_fAttackTimer = MathTools::RandomFloat(c.m_fAttackIntervalMin, c.m_fAttackIntervalMax) *
                     (1.0f + SkillSum(owner, Skill::ATTACK_INTERVAL_BONUS));
  } else {
    // A soldier without stats fires every 10 seconds.
    m_fAttackTimer = 10.0f;
  }
  owner->TurnFaceTo(m_pTarget->GetPosition());
  Launch(owner, m_pTarget->GetPosition());
  SetReadyForTarget(true);
  // Aliveness is checked right after the launch, before the shell lands; a living target is
  // re-sent, the unit preferred over the entity so the owner stays on the unit when one soldier
  // falls.
  if (TargetAlive(IsStandingBuilding(m_pTarget), IsBuilding(m_pTarget), m_pTargetUnit))
    owner->SendMsg(VIS_MSG_USER_UNIT_NEW_TARGET,
                   m_pTargetUnit ? (INT_PTR)(VisBaseEntity_cl*)m_pTargetUnit : (INT_PTR)m_pTarget);
  else
    owner->SendMsg(VIS_MSG_USER_UNIT_STOP);
}

void RangedAttackComponent::UpdateGroundAttack() {
  SoldierEntity* owner = OwnerSoldier();
  if (!owner) return;
  // Outside the attack state the timer keeps counting down below zero, so the first shell goes out
  // on the first frame the soldier is attacking.
  if (owner->GetStateType() != STATE_ATTACK || m_fAttackTimer > 0.0f) {
    m_fAttackTimer -= Vision::Timer.GetTimeDifference();
    return;
  }
  const SoldierStats* stats = owner->GetStats();
  // Unlike Update, the ground attack draws its interval with no skill bonus.
  m_fAttackTimer = stats ? MathTools::RandomFloat(stats->m_CombatSkills.m_fAttackIntervalMin,
                                                  stats->m_CombatSkills.m_fAttackIntervalMax)
                         : 10.0f;
  owner->TurnFaceTo(m_vGroundTarget);
  Launch(owner, m_vGroundTarget);
}

void RangedAttackComponent::Launch(SoldierEntity* owner, const VisVector_cl& target) {
  if (m_spLaunchEffect) m_spLaunchEffect->CreateParticleEffectInstance(MuzzlePoint(owner), owner->GetOrientation());
  // The damages and the bonus come from saves and scripts: the sums stop at the int ends.
  const int lo = owner->GetMinAttackDamage(false), hi = owner->GetMaxAttackDamage(false);
  // Amounts::Add keeps both sums at the int ends, so a maximum of INT_MAX still passes INT_MAX as
  // the upper end. The damage is stored before the shell is made and stays recorded even when
  // creation fails.
  m_iLastShotDamage = Amounts::Add(MathTools::RandomInt(lo, Amounts::Add(hi, 1)),
                                   SkillSumTruncated(owner, Skill::RANGED_DAMAGE_BONUS));
  VisVector_cl from = owner->GetPosition();
  // The shell starts one unit above the soldier's position.
  from.z += 1.0f;
  VisBaseEntity_cl* made =
      Vision::Game.CreateEntity("AreaEffectProjectileEntity", from, "models\\props\\cannon_ball\\cannon_ball.MODEL");
  if (!made || !made->IsOfType(AreaEffectProjectileEntity::GetClassTypeId())) return;
  auto* shell = static_cast<AreaEffectProjectileEntity*>(made);
  shell->SetDamage(m_iLastShotDamage);
  shell->SetProjectileType((ProjectileType)m_eProjectileType);
  shell->SetSpeed(m_fSpeed);
  shell->SetMaxHeight(m_fMaxHeight);
  shell->SetCastShadows(true);
  shell->SetTrail("\\particles\\rocket_fire_01.xml");
  // The shooter lets whatever the shell hits trace it back to this soldier.
  shell->SetShooter(owner);
  shell->SetTarget(target);
}

// ---- RifleAttackComponent ----------------------------------------------------------------

RifleAttackComponent::RifleAttackComponent() {
  m_spMuzzleEffect = VisParticleGroupManager_cl::GlobalManager().LoadFromFile("Particles\\muzzle_rifle.xml");
}

RifleAttackComponent::~RifleAttackComponent() {
  m_spMuzzleEffect = nullptr;
  m_spShotSound = nullptr;
}

void RifleAttackComponent::Update() {
  SoldierEntity* owner = OwnerSoldier();
  if (!owner || !m_pTarget) return;
  if (!ShotIsDue(owner)) return;
  if (const SoldierStats* stats = owner->GetStats()) {
    const CombatSkills& c = stats->m_CombatSkills;
    // The rifle reads the interval bonus as a percentage.
    m_fAttackTimer = MathTools::RandomFloat(c.m_fAttackIntervalMin, c.m_fAttackIntervalMax) *
                     (100.0f + SkillSum(owner, Skill::ATTACK_INTERVAL_BONUS)) * 0.01f;
  } else {
    m_fAttackTimer = 10.0f;
  }
  owner->TurnFaceTo(m_pTarget->GetPosition());
  Shoot(owner);
  SetReadyForTarget(true);
  if (TargetAlive(IsStandingBuilding(m_pTarget), IsBuilding(m_pTarget), m_pTargetUnit))
    owner->SendMsg(VIS_MSG_USER_UNIT_NEW_TARGET,
                   m_pTargetUnit ? (INT_PTR)(VisBaseEntity_cl*)m_pTargetUnit : (INT_PTR)m_pTarget);
  else
    owner->SendMsg(VIS_MSG_USER_UNIT_STOP);
}

void RifleAttackComponent::Shoot(SoldierEntity* owner) {
  if (m_spMuzzleEffect)
    m_spMuzzleEffect->CreateParticleEffectInstance(MuzzlePoint(owner), owner->GetOrientation(), 0.2f);
  // The roll and the bonus are added with saturation, as in Launch.
  const int damage = Amounts::Add(MathTools::RandomInt(owner->GetMinAttackDamage(false), owner->GetMaxAttackDamage(false)),
                                 SkillSumTruncated(owner, Skill::RANGED_DAMAGE_BONUS));
  // A soldier without stats hits half the time; the bonus scales the chance, e.g. 60 with 0.1
  // gives 66.5 before SaturatedInt.
  const int rangedHitChance = owner->GetStats() ? owner->GetStats()->m_CombatSkills.m_iRangedHitChance : 50;
  const int hitChance = MathTools::SaturatedInt(rangedHitChance * (1.0f + SkillSum(owner, Skill::HIT_CHANCE_BONUS)) + 0.5f);
  // A missed shot ends here with only the muzzle flash shown.
  if (MathTools::RandomInt(100) >= hitChance) return;
  // Soldiers lose hit points with the shooter credited, buildings get message 201 with the damage,
  // and any other target takes nothing.
  if (m_pTarget->IsOfType(SoldierEntity::GetClassTypeId()))
    static_cast<SoldierEntity*>(m_pTarget)->ReduceHitPoints(damage, owner);
  else if (IsBuilding(m_pTarget))
    m_pTarget->SendMsg(201, damage);
}
