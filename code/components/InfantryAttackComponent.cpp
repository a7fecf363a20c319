// Melee blows of a soldier.
#include "components/InfantryAttackComponent.h"

#include "components/CarryComponent.h"
#include "components/DestructableBuildingComponent.h"
#include "core/ComponentMessages.h"
#include "core/StateMachine.h"
#include "entities/FSM/DieState.h"
#include "entities/HeroStats.h"
#include "entities/Skill.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierStats.h"
#include "entities/UnitEntity.h"
#include "util/Amounts.h"
#include "util/MathTools.h"

#include "engine/Vision.h"
#include "engine/base/VisTimer.h"

#include <cmath>

V_IMPLEMENT_DYNCREATE(InfantryAttackComponent, AttackComponent)

namespace {
const char* const kActiveSkill = "active_skill";
}

// Each frame the owner is stopped when it has no target and fights when ShouldFindNewTarget keeps
// the current target. Otherwise the target is dropped, the component is marked ready for a new
// one, and a remaining target unit is passed on through FindNewTarget. CheckInRange later adopts
// that unit's nearest soldier.
void InfantryAttackComponent::Update() {
  SoldierEntity* owner = OwnerSoldier();
  if (!owner) return;
  if (!m_pTarget) {
    owner->SendMsg(VIS_MSG_USER_UNIT_STOP);
    return;
  }
  if (!ShouldFindNewTarget()) {
    Fight();
    return;
  }
  m_pTarget = nullptr;
  SetReadyForTarget(true);
  if (m_pTargetUnit) FindNewTarget(owner, m_pTargetUnit);
}

// A target is used up when it is absent, when it is a building that no longer stands, or when it
// is a soldier whose current state is a DieState. A soldier without a state machine, or any other
// kind of entity, stays the target.
bool InfantryAttackComponent::ShouldFindNewTarget() const {
  if (!m_pTarget) return true;
  if (IsBuilding(m_pTarget)) return !IsStandingBuilding(m_pTarget);
  if (m_pTarget->IsOfType(SoldierEntity::GetClassTypeId())) {
    StateMachine<SoldierEntity>* machine = static_cast<SoldierEntity*>(m_pTarget)->GetStateMachine();
    return machine && dynamic_cast<DieState*>(machine->GetCurrentState()) != nullptr;
  }
  return false;
}

// The unit parameter is ignored and m_pTargetUnit decides. With a target unit, the soldier gets a
// new-target message carrying that unit as an entity pointer; without one, it gets a stop message.
void InfantryAttackComponent::FindNewTarget(SoldierEntity* soldier, UnitEntity* /*unit*/) {
  if (!soldier) return;
  if (m_pTargetUnit)
    soldier->SendMsg(VIS_MSG_USER_UNIT_NEW_TARGET, (INT_PTR)(VisBaseEntity_cl*)m_pTargetUnit);
  else
    soldier->SendMsg(VIS_MSG_USER_UNIT_STOP);
}

// Returns whether the target is strictly closer than m_fRange. With no current target it adopts
// the target unit's soldier nearest to the owner, so a call can change m_pTarget even when it then
// returns false. Buildings are measured to their bounding box, so a large building can be in range
// while its centre is far away.
bool InfantryAttackComponent::CheckInRange() {
  SoldierEntity* owner = OwnerSoldier();
  if (!owner) return false;
  const VisVector_cl& from = owner->GetPosition();
  float distance;
  if (!m_pTarget) {
    if (!m_pTargetUnit) return false;
    SoldierEntity* nearest = m_pTargetUnit->GetNearestSoldierTo(from);
    if (!nearest) return false;
    m_pTarget = nearest;
    distance = MathTools::DistanceBetweenVectors(from, nearest->GetPosition());
  } else if (IsBuilding(m_pTarget)) {
    distance = MathTools::DistanceToEntityBoundingBox(from, m_pTarget);
  } else {
    distance = MathTools::DistanceBetweenVectors(from, m_pTarget->GetPosition());
  }
  // The negated test also rejects a NaN distance, and a distance exactly equal to the range counts
  // as out of range.
  if (!(distance < m_fRange)) return false;
  // Only an in-range check notifies both sides: the target learns who attacks it, and the owner
  // learns its target is in range.
  m_pTarget->SendMsg(VIS_MSG_USER_UNIT_ATTACKED, (INT_PTR)owner);
  owner->SendMsg(VIS_MSG_USER_UNIT_TARGET_IN_RANGE);
  return true;
}

void InfantryAttackComponent::Fight() {
  SoldierEntity* owner = OwnerSoldier();
  if (!owner || owner->GetStateType() != STATE_ATTACK) return;
  m_fAttackTimer -= Vision::Timer.GetTimeDifference();
  // A timer at exactly 0 still waits one more frame.
  if (m_fAttackTimer >= 0.0f) return;

  if (const SoldierStats* stats = owner->GetStats()) {
    const CombatSkills& c = stats->m_CombatSkills;
    m_fAttackTimer = MathTools::RandomFloat() * (c.m_fAttackIntervalMax - c.m_fAttackIntervalMin) + c.m_fAttackIntervalMin;
  } else {
    // A soldier without statistics waits a fixed 10 seconds between blows.
    m_fAttackTimer = 10.0f;
  }
  UnitEntity* unit = owner->GetParentUnit();
  if (unit && unit->IsHero() && unit->GetHeroStats() && unit->GetHeroStats()->HasSkill(kActiveSkill)) {
    // A value of 0 or less would stop the blows for good (or turn the timer negative).
    const float speedUp = unit->GetHeroStats()->GetSkillByName(kActiveSkill).GetValue(Skill::ACTIVE_SKILL_VALUE);
    if (speedUp > 0.0f) m_fAttackTimer /= speedUp;
  }

  // The timer is already reset here, so a soldier found beyond range on the ground plane is only
  // told to move closer. The next try then waits a full interval.
  if (m_pTarget->IsOfType(SoldierEntity::GetClassTypeId())) {
    auto* defender = static_cast<SoldierEntity*>(m_pTarget);
    if (MathTools::DistanceBetweenVectorsIgnoreZ(owner->GetPosition(), defender->GetPosition()) >= m_fRange) {
      owner->SendMsg(VIS_MSG_USER_UNIT_MOVE_CLOSER, (INT_PTR)&defender->GetPosition());
      return;
    }
    defender->SendMsg(VIS_MSG_USER_UNIT_ATTACKED, (INT_PTR)owner);
    CalculateAttackResult(owner, defender);
    return;
  }
  // An entity that is neither a soldier nor a building gets nothing, yet the timer has still been
  // reset.
  if (!IsBuilding(m_pTarget)) return;
  auto* hits = static_cast<DestructableBuildingComponent*>(
      m_pTarget->GetComponentOfType(DestructableBuildingComponent::GetClassTypeId()));
  if (!hits) return;
  // The building's own handling of 201 takes its armour off once more.
  const int64_t blow = (int64_t)MathTools::RandomInt(owner->GetMinAttackDamage(true),
                                                     Amounts::Add(owner->GetMaxAttackDamage(true), 1)) +
                       SkillSumTruncated(owner, Skill::MELEE_DAMAGE_BONUS) - hits->GetArmorValue();
  // The sum is built in 64 bits, passed back to int by Amounts::Add, and kept at least 1. Example:
  // a roll of 5 between min 4 and max 6, a bonus of 2 and armour 3 give 4.
  int damage = Amounts::Add(0, blow);
  if (damage < 1) damage = 1;
  m_pTarget->SendMsg(201, damage);
  // Hit points are read right after message 201 is sent, and a building found below 1 stops the
  // owner.
  if (hits->GetHitPoints() < 1) owner->SendMsg(VIS_MSG_USER_UNIT_STOP);
}

// The hit roll of 0 to 99 must be below the hit chance scaled by 1 plus the summed
// HIT_CHANCE_BONUS, rounded. Example: chance 60 and bonus 0.25 give 75, so rolls 0 to 74 hit. A
// miss sends nothing.
void InfantryAttackComponent::CalculateAttackResult(SoldierEntity* attacker, SoldierEntity* defender) {
  if (!attacker || !defender) return;
  const float hitFactor = 1.0f + SkillSum(attacker, Skill::HIT_CHANCE_BONUS);
  const int roll = MathTools::RandomInt(100);
  // A soldier without statistics has no hit chance of his own.
  const int hitChance = attacker->GetStats() ? attacker->GetStats()->m_CombatSkills.m_iMeleeHitChance : 0;
  if (roll >= MathTools::SaturatedInt(hitChance * hitFactor + 0.5f)) return;

  int lo = attacker->GetMinAttackDamage(true), hi = attacker->GetMaxAttackDamage(true);
  const int bonus = SkillSumTruncated(attacker, Skill::MELEE_DAMAGE_BONUS);
  lo = Amounts::Add(lo, bonus);
  hi = Amounts::Add(hi, bonus);
  // The summed damage factor scales both bounds once; none, or 0 or less, leaves them.
  float factor = SkillSum(attacker, Skill::DAMAGE_FACTOR);
  if (factor <= 0.0f) factor = 1.0f;
  lo = MathTools::SaturatedInt(std::round(lo * factor));
  hi = MathTools::SaturatedInt(std::round(hi * factor));
  // Example: bounds 5 to 9 with bonus 1 become 6 to 10, and factor 1.5 makes them 9 to 15. A roll
  // of 12 while carrying becomes 6, and armour 4 then leaves 2.
  int damage = MathTools::RandomInt(lo, Amounts::Add(hi, 1));
  // Integer division, so an odd damage of 7 becomes 3.
  if (const CarryComponent* carry = attacker->Components<CarryComponent>(); carry && carry->IsCarrying()) damage /= 2;
  const int armour = defender->GetStats() ? defender->GetStats()->m_Hitpoints.GetArmor() : 0;
  // Worked in double and saturated into int. The defence value subtracted is the attacker's own
  // summed DEFENCE_VALUE, truncated; any result below 1 is raised to 1.
  damage = MathTools::SaturatedInt((double)damage - armour - std::trunc(SkillSum(attacker, Skill::DEFENCE_VALUE)));
  defender->ReduceHitPoints(damage < 1 ? 1 : damage, attacker);
}
