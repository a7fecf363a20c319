// Targets and range of the soldiers' attacks.
#include "components/AttackComponent.h"

#include "components/DestructableBuildingComponent.h"

#include "Managers/SaveGameManager.h"
#include "core/ComponentMessages.h"
#include "core/GameManager.h"
#include "entities/HeroStats.h"
#include "entities/Skill.h"
#include "entities/SoldierEntity.h"
#include "entities/UnitEntity.h"
#include "util/Amounts.h"
#include "util/MathTools.h"
#include "util/ValueRanges.h"

#include "engine/Vision.h"
#include "engine/base/VArchive.h"
#include "engine/base/VarTable.h"
#include "engine/base/VisTimer.h"
#include "engine/core/VisCollisionToolkit.h"

namespace {
// Version of the saved block. The targets, range, ready flag and both timers are read only when
// block.Has(2) holds.
constexpr int kAttackVersion = 2;
}

V_IMPLEMENT_DYNCREATE_VARS(AttackComponent, BaseComponent, &AttackComponent::BuildVarList)

void AttackComponent::BuildVarList(VARTABLE& t) {
  VAR_FLOAT(t, AttackComponent, m_fRange, "Range when to change to attack state", "1.0");
}

// Both callbacks stay registered for the component's whole life, so a target that is destroyed or
// a unit that is removed can be cleared before its pointer goes stale. The destructor undoes both
// registrations.
AttackComponent::AttackComponent() {
  GameManager::Callbacks.OnUnitRemoved.RegisterCallback(this);
  GameManager::Callbacks.OnEntityDestroyed.RegisterCallback(this);
}

AttackComponent::~AttackComponent() {
  GameManager::Callbacks.OnUnitRemoved.DeregisterCallback(this);
  GameManager::Callbacks.OnEntityDestroyed.DeregisterCallback(this);
}

int AttackComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) {
  if (!BaseComponent::CanAttachToObject(object, reason)) return 0;
  if (!object->IsOfType(SoldierEntity::GetClassTypeId())) {
    reason = "Component can only be added to instances of SoldierEntity or derived classes.";
    return 0;
  }
  return 1;
}

void AttackComponent::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // The data of both registered callbacks is read as BaseEntityDataObject, so each of them must
  // deliver that type.
  VisBaseEntity_cl* entity = static_cast<BaseEntityDataObject*>(data)->m_pEntity;
  // A destroyed entity only clears whichever target pointer refers to it. The soldier is neither
  // stopped nor made ready here.
  if (data->m_pSender == &GameManager::Callbacks.OnEntityDestroyed) {
    if (entity == m_pTarget) m_pTarget = nullptr;
    if (entity == (VisBaseEntity_cl*)m_pTargetUnit) m_pTargetUnit = nullptr;
    return;
  }
  // Only the removal of the unit being attacked matters; removals of other units are ignored.
  if (data->m_pSender != &GameManager::Callbacks.OnUnitRemoved || !entity || entity != (VisBaseEntity_cl*)m_pTargetUnit)
    return;
  m_pTargetUnit = nullptr;
  m_pTarget = nullptr;
  // Left with no foe, it takes the next one: a soldier walking at a unit that was
  // wiped out meanwhile would otherwise refuse every later target (a building he is
  // sent at, a foe that strikes him) until a fight of his own reset it.
  m_bReadyForTarget = true;
  // Stopping the owner keeps it from walking on toward the position of the unit that was removed.
  if (VisTypedEngineObject_cl* owner = GetOwner()) owner->SendMsg(VIS_MSG_USER_UNIT_STOP);
}

void AttackComponent::SetAttackTarget(VisBaseEntity_cl* target) {
  // A target is taken only while the soldier is ready; a null target is ignored and leaves it
  // ready. Taking one clears the ready flag until StopAttacking or a removed target unit resets
  // it, and it also cancels ground mode.
  if (!m_bReadyForTarget || !target) return;
  m_pTarget = target;
  m_bReadyForTarget = false;
  m_bGroundAttack = false;
}

void AttackComponent::SetAttackTargetUnit(UnitEntity* unit) {
  // Unlike SetAttackTarget, this ignores the ready flag. The soldier to shoot is picked from the
  // unit later, by UpdateTarget or CheckShotInRange.
  m_pTargetUnit = unit;
  m_bGroundAttack = false;
}

void AttackComponent::SetGroundAttackTarget(const VisVector_cl& point) {
  // Ground mode stays on until a new target or target unit is set; StopAttacking leaves it as it
  // is.
  m_bGroundAttack = true;
  m_vGroundTarget = point;
}

void AttackComponent::StopAttacking() {
  m_pTarget = nullptr;
  m_pTargetUnit = nullptr;
  m_bReadyForTarget = true;
}

void AttackComponent::UpdateTarget() {
  VisTypedEngineObject_cl* ownerObject = GetOwner();
  if (!ownerObject || !m_pTargetUnit) return;
  VisBaseEntity_cl* owner = static_cast<VisBaseEntity_cl*>(ownerObject);
  // The countdown is in seconds, so choosing a target and sending the move-or-attack message
  // happen at most about once a second while a target unit is set.
  m_fNewTargetTimer -= Vision::Timer.GetTimeDifference();
  if (m_fNewTargetTimer >= 0.0f) return;
  if (!m_pTarget) {
    // With no soldier chosen yet, the owner takes the unit's soldier nearest to itself. If the
    // unit has none, it tries again after a second.
    m_pTarget = m_pTargetUnit->GetNearestSoldierTo(owner->GetPosition());
    if (!m_pTarget) {
      m_fNewTargetTimer = 1.0f;
      return;
    }
  }
  // Squared distances ignoring height are compared to avoid a square root. With a range of 3 the
  // limit is 9; a target 4 m away gives 16 > 9, so the owner is sent the target's position to move
  // closer.
  if (MathTools::DistanceBetweenVectorsIgnoreZSquared(owner->GetPosition(), m_pTarget->GetPosition()) >
      m_fRange * m_fRange)
    owner->SendMsg(VIS_MSG_USER_UNIT_MOVE_CLOSER, (INT_PTR)&m_pTarget->GetPosition());
  else
    owner->SendMsg(VIS_MSG_USER_UNIT_NEW_TARGET, (INT_PTR)m_pTarget);
  m_fNewTargetTimer = 1.0f;
}

void AttackComponent::Serialize(VArchive& ar) {
  BaseComponent::Serialize(ar);
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kAttackVersion);
    // The target and the target unit are written as archive objects, followed by range, ready
    // flag, target timer and attack timer; loading reads them back in the same order.
    ar.WriteObject(m_pTarget);
    ar.WriteObject((VisBaseEntity_cl*)m_pTargetUnit);
    ar << m_fRange << m_bReadyForTarget << m_fNewTargetTimer << m_fAttackTimer;
    SaveGameManagerProto::EndBlock(ar);
    return;
  }
  SavedBlockReader block(ar, "AttackComponent", kAttackVersion);
  if (!block.IsOpen()) return;
  VisBaseEntity_cl* target = m_pTarget;
  UnitEntity* unit = m_pTargetUnit;
  float range = m_fRange, newTargetTimer = m_fNewTargetTimer, attackTimer = m_fAttackTimer;
  bool ready = m_bReadyForTarget;
  if (block.Has(2)) ar >> target >> unit >> range >> ready >> newTargetTimer >> attackTimer;
  if (!block.End()) return;
  m_pTarget = target;
  m_pTargetUnit = unit;
  m_fRange = range;
  m_bReadyForTarget = ready;
  // Both timers pass through ValueRanges::Saved with the seconds-left range before they are
  // stored.
  m_fNewTargetTimer = ValueRanges::Saved(newTargetTimer, ValueRanges::kSecondsLeft, "AttackComponent", "target timer");
  m_fAttackTimer = ValueRanges::Saved(attackTimer, ValueRanges::kSecondsLeft, "AttackComponent", "attack timer");
}

SoldierEntity* AttackComponent::OwnerSoldier() const {
  VisTypedEngineObject_cl* owner = GetOwner();
  // Returns null when the component has no owner or when its owner is not a SoldierEntity.
  return owner && owner->IsOfType(SoldierEntity::GetClassTypeId()) ? static_cast<SoldierEntity*>(owner) : nullptr;
}

float AttackComponent::SkillSum(const SoldierEntity* soldier, int value) {
  UnitEntity* unit = soldier ? soldier->GetParentUnit() : nullptr;
  HeroStats* hero = unit ? unit->GetHeroStats() : nullptr;
  float sum = 0.0f;
  // Without a soldier, a parent unit or hero stats, the sum is 0; otherwise the float values of
  // every hero skill that applies to the parent unit are added.
  if (!hero) return sum;
  for (const Skill& skill : hero->GetSkills())
    if (skill.AppliesToUnit(unit)) sum += skill.GetValue(value);
  return sum;
}

int AttackComponent::SkillSumTruncated(const SoldierEntity* soldier, int value) {
  UnitEntity* unit = soldier ? soldier->GetParentUnit() : nullptr;
  HeroStats* hero = unit ? unit->GetHeroStats() : nullptr;
  int sum = 0;
  if (!hero) return sum;
  for (const Skill& skill : hero->GetSkills())
    if (skill.AppliesToUnit(unit)) sum = Amounts::Add(sum, MathTools::SaturatedInt(skill.GetValue(value)));
  return sum;
}

VisVector_cl AttackComponent::MuzzlePoint(const SoldierEntity* soldier) {
  const VisVector_cl offset(-0.37f, -0.95f, 1.22f);
  const VisMatrix3x3_cl& r = soldier->GetRotationMatrix();
  VisVector_cl p = soldier->GetPosition();
  // The fixed local offset is rotated by the soldier's rotation matrix (matrix times vector, row
  // by row) and added to the position, so the point turns with the soldier.
  for (int row = 0; row < 3; ++row) p[row] += r(row, 0) * offset.x + r(row, 1) * offset.y + r(row, 2) * offset.z;
  return p;
}

bool AttackComponent::IsBuilding(const VisBaseEntity_cl* entity) {
  return entity && entity->IsOfType("BuildingBaseEntity");
}

bool AttackComponent::IsStandingBuilding(const VisBaseEntity_cl* entity) {
  if (!IsBuilding(entity)) return false;
  const auto* hits = static_cast<const DestructableBuildingComponent*>(
      const_cast<VisBaseEntity_cl*>(entity)->GetComponentOfType(DestructableBuildingComponent::GetClassTypeId()));
  // A building counts as standing only with a DestructableBuildingComponent whose hit points are
  // above 0. A building without that component is never standing.
  return hits && hits->GetHitPoints() > 0;
}

bool AttackComponent::FreeLine(const VisVector_cl& from, const VisVector_cl& to, const VisBaseEntity_cl* ignoreA,
                               const VisBaseEntity_cl* ignoreB) {
  // Both ends are lifted by 2 units. TraceLine reports a hit, so a free line is one with no hit,
  // and the two ignored entities keep shooter and target from blocking their own line.
  const VisVector_cl up(0.0f, 0.0f, 2.0f);
  return !Vision::CollisionToolkit.TraceLine(from + up, to + up, 0xffffffff, VIS_TRACE_ALL, ignoreA, ignoreB,
                                             nullptr);
}

bool AttackComponent::CheckShotInRange(bool withGround) {
  SoldierEntity* owner = OwnerSoldier();
  if (!owner) return false;
  // The range grows by the summed bonus as a fraction: m_fRange 10 with a skill bonus sum of 0.2
  // gives 12.
  const float range = m_fRange * (1.0f + SkillSum(owner, Skill::RANGE_BONUS));
  const VisVector_cl& from = owner->GetPosition();
  bool inRange = false;
  // The ground point is used only when the caller allows it and ground mode is on. Distance here
  // is full 3D, unlike UpdateTarget, which ignores height.
  if (withGround && m_bGroundAttack) {
    inRange = MathTools::DistanceBetweenVectors(from, m_vGroundTarget) < range &&
              FreeLine(from, m_vGroundTarget, owner, nullptr);
  } else {
    if (m_pTargetUnit) {
      // The target unit's nearest soldier is chosen again on each check, so m_pTarget follows
      // whichever of its soldiers is closest and within range.
      SoldierEntity* nearest = m_pTargetUnit->GetNearestSoldierTo(from);
      if (nearest && MathTools::DistanceBetweenVectors(from, nearest->GetPosition()) < range) {
        m_pTarget = nearest;
        inRange = true;
      }
    }
    // A building is measured to its bounding box, so a large building can be hit from near its
    // edge rather than only from near its centre.
    if (!inRange && IsBuilding(m_pTarget)) inRange = MathTools::DistanceToEntityBoundingBox(from, m_pTarget) < range;
    // m_pTarget is non-null here because one of the branches above either set it or checked it.
    // The line of sight is traced to its position.
    if (inRange) inRange = FreeLine(from, m_pTarget->GetPosition(), owner, m_pTarget);
  }
  if (inRange) owner->SendMsg(VIS_MSG_USER_UNIT_TARGET_IN_RANGE);
  return inRange;
}

bool AttackComponent::ShotIsDue(SoldierEntity* owner) {
  // m_pTarget must be set on entry. A soldier target without a target unit is dropped: the owner
  // is stopped and made ready for a new target.
  if (m_pTarget->IsOfType(SoldierEntity::GetClassTypeId()) && !m_pTargetUnit) {
    owner->SendMsg(VIS_MSG_USER_UNIT_STOP);
    m_pTarget = nullptr;
    SetReadyForTarget(true);
    return false;
  }
  // The attack timer counts down whenever no shot is due, whether out of attack state or cooling
  // down. For example, a timer of 0.3 after a 0.1 s frame becomes 0.2 and returns false.
  if (owner->GetStateType() != STATE_ATTACK || m_fAttackTimer > 0.0f) {
    m_fAttackTimer -= Vision::Timer.GetTimeDifference();
    return false;
  }
  return true;
}
