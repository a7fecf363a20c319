// The soldiers' global state: orders, blasts and death.
#include "entities/FSM/GlobalStateSoldier.h"

#include "components/AttackComponent.h"
#include "components/BasePathComponent.h"
#include "components/InfantryMovementComponent.h"
#include "components/RagdollComponent.h"
#include "core/ComponentMessages.h"
#include "entities/BlastRecord.h"
#include "entities/FSM/AttackState.h"
#include "entities/FSM/DieState.h"
#include "entities/FSM/WalkState.h"
#include "entities/FSM/WalkToAttackState.h"
#include "entities/ProjectileEntity.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierStats.h"
#include "entities/UnitEntity.h"
#include "util/ComponentSetup.h"
#include "util/MathTools.h"

// One shared instance; Enter, Execute and Exit do nothing, so all its work happens in
// MessageFunction.
GlobalStateSoldier GlobalStateSoldier::s_instance;

GlobalStateSoldier::GlobalStateSoldier() = default;

void GlobalStateSoldier::Enter(SoldierEntity*) {}
void GlobalStateSoldier::Execute(SoldierEntity*, float) {}
void GlobalStateSoldier::Exit(SoldierEntity*) {}

namespace {

// False when the soldier has no machine or no current state; otherwise the current state's own
// transition list decides.
bool Allows(SoldierEntity* soldier, State<SoldierEntity>* next) {
  StateMachine<SoldierEntity>* machine = soldier->GetStateMachine();
  return machine && machine->GetCurrentState() && machine->GetCurrentState()->HasTransition(next);
}

void OnBlast(SoldierEntity* soldier, const BlastRecord* blast) {
  // A blast without stats, a record, or a projectile of ProjectileEntity type does no harm.
  if (!soldier->GetStats() || !blast || !blast->projectile ||
      !blast->projectile->IsOfType(ProjectileEntity::GetClassTypeId()))
    return;
  VisBaseEntity_cl* shooter = static_cast<ProjectileEntity*>(blast->projectile)->GetShooter();
  // A soldier shooter deals a random amount between its min and max attack damage; any other
  // shooter, or none, deals a flat 10.
  if (shooter && shooter->IsOfType(SoldierEntity::GetClassTypeId())) {
    SoldierEntity* attacker = static_cast<SoldierEntity*>(shooter);
    int damage = MathTools::RandomInt(attacker->GetMinAttackDamage(true), attacker->GetMaxAttackDamage(true));
    soldier->ReduceHitPoints(damage, attacker);
  } else {
    soldier->ReduceHitPoints(10, nullptr);
  }
  // The ragdoll follows only when the hit leaves exactly zero hit points; it gets a 10 s lifetime
  // and the blast's push at the impact point as a velocity change.
  if (soldier->GetStats()->m_Hitpoints.GetCurrent() != 0) return;
  RagdollComponent* ragdoll = ComponentSetup::TakeOrAdd<RagdollComponent>(soldier);
  if (!ragdoll) return;
  ragdoll->SetLifeTime(10.0f);
  ragdoll->AddForce(blast->impactPoint, blast->push, RagdollComponent::NX_VELOCITY_CHANGE);
}

}  // namespace

void GlobalStateSoldier::MessageFunction(SoldierEntity* soldier, int id, INT_PTR p1, INT_PTR p2) {
  StateMachine<SoldierEntity>* machine = soldier->GetStateMachine();
  switch (id) {
    case VIS_MSG_USER_BLAST:
      OnBlast(soldier, reinterpret_cast<const BlastRecord*>(p1));
      break;
    case VIS_MSG_USER_UNIT_MOVE: {
      // The move is dropped unless the current state may go to walk.
      if (!Allows(soldier, WalkState::GetInstance())) break;
      // The state changes before the target checks, so the soldier walks even when no new target
      // is set below.
      machine->ChangeState(WalkState::GetInstance());
      UnitEntity* unit = soldier->GetParentUnit();
      // When the parent unit has a path component, the soldier's own target and facing are left
      // alone.
      if (unit && unit->GetComponentOfType(BasePathComponent::GetClassTypeId(), false)) break;
      InfantryMovementComponent* movement = soldier->GetMovementComponent();
      if (!movement || !p1) break;
      const VisVector_cl& target = *reinterpret_cast<const VisVector_cl*>(p1);
      movement->SetTarget(target);
      soldier->TurnFaceTo(target);
      break;
    }
    case VIS_MSG_USER_UNIT_ATTACK_ORDER:
      if (Allows(soldier, WalkToAttackState::GetInstance())) NewAttackCommand(soldier, p1, p2);
      break;
    case VIS_MSG_USER_UNIT_ATTACKED:
      // Unlike the orders, being attacked switches to attack without asking the current state; a
      // null attacker leaves the old target in place.
      machine->ChangeState(AttackState::GetInstance());
      if (AttackComponent* attack = soldier->GetAttackComponent()) {
        if (p1) attack->SetAttackTarget(reinterpret_cast<VisBaseEntity_cl*>(p1));
      }
      break;
    case VIS_MSG_USER_UNIT_DIE:
      // Death is forced whatever the current state allows.
      machine->ChangeState(DieState::GetInstance());
      break;
    case VIS_MSG_USER_UNIT_GROUND_ATTACK:
      // The position is copied into the call, so the pointer need only live for this message.
      if (p1 && Allows(soldier, WalkToAttackState::GetInstance()))
        GroundAttackCommand(soldier, *reinterpret_cast<const VisVector_cl*>(p1));
      break;
    default:
      break;
  }
}

void GlobalStateSoldier::NewAttackCommand(SoldierEntity* soldier, INT_PTR position, INT_PTR target) {
  InfantryMovementComponent* movement = soldier->GetMovementComponent();
  if (!movement || !position) return;
  StateMachine<SoldierEntity>* machine = soldier->GetStateMachine();
  const VisVector_cl& where = *reinterpret_cast<const VisVector_cl*>(position);
  VisBaseEntity_cl* entity = reinterpret_cast<VisBaseEntity_cl*>(target);
  movement->SetTarget(where);
  soldier->TurnFaceTo(where);
  AttackComponent* attack = soldier->GetAttackComponent();
  if (attack) {
    // Planar distance against attack range: with range 10 and a target 6 and 8 away, the distance
    // is 10, not more, so the soldier attacks at once.
    if (MathTools::DistanceBetweenVectorsIgnoreZ(soldier->GetPosition(), where) > attack->GetRange()) {
      machine->ChangeState(WalkToAttackState::GetInstance());
    } else if (!machine->IsInState(AttackState::GetInstance())) {
      machine->ChangeState(AttackState::GetInstance());
      // A unit is no foe to strike: the order's unit (the units' orders name one)
      // gives its soldier nearest to this one, as a new target in the fight does.
      VisBaseEntity_cl* foe = entity;
      if (foe && foe->IsOfType(UnitEntity::GetClassTypeId()))
        foe = static_cast<UnitEntity*>(foe)->GetNearestSoldierTo(soldier->GetPosition());
      if (foe) attack->SetAttackTarget(foe);
    }
  }
  if (!entity) return;
  if (entity->IsOfType(UnitEntity::GetClassTypeId())) {
    UnitEntity* unit = static_cast<UnitEntity*>(entity);
    // A unit of nation 0 is walked to instead of attacked; this WalkState replaces whichever state
    // was set above.
    if (unit->GetNation() != 0) {
      if (attack) attack->SetAttackTargetUnit(unit);
    } else {
      machine->ChangeState(WalkState::GetInstance());
    }
  } else if (entity->IsOfType("BuildingBaseEntity")) {
    if (attack) attack->SetAttackTarget(entity);
  }
}

void GlobalStateSoldier::GroundAttackCommand(SoldierEntity* soldier, VisVector_cl position) {
  if (InfantryMovementComponent* movement = soldier->GetMovementComponent()) {
    movement->SetTarget(position);
    soldier->TurnFaceTo(position);
    soldier->GetStateMachine()->ChangeState(WalkToAttackState::GetInstance());
  }
  // The ground target is set even when there is no movement component to walk there.
  if (AttackComponent* attack = soldier->GetAttackComponent()) attack->SetGroundAttackTarget(position);
}
