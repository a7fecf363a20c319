// The built-in family's idle state.
#include "entities/FSM/IdleState.h"

#include "components/AttackComponent.h"
#include "core/ComponentMessages.h"
#include "entities/FSM/AttackState.h"
#include "entities/FSM/DieState.h"
#include "entities/FSM/DizzyState.h"
#include "entities/FSM/StrafeState.h"
#include "entities/FSM/WalkState.h"
#include "entities/FSM/WalkToAttackState.h"
#include "entities/FSM/WalkToCollectState.h"
#include "entities/SoldierEntity.h"
#include "util/MathTools.h"

// One instance shared by every soldier that uses it.
IdleState IdleState::s_instance;

// The states that Allows in the global state accepts from idle.
IdleState::IdleState() {
  AddTransition(WalkState::GetInstance());
  AddTransition(WalkToAttackState::GetInstance());
  AddTransition(WalkToCollectState::GetInstance());
  AddTransition(AttackState::GetInstance());
  AddTransition(DieState::GetInstance());
  AddTransition(StrafeState::GetInstance());
  AddTransition(DizzyState::GetInstance());
}

void IdleState::Enter(SoldierEntity* soldier) {
  // A soldier without a mesh is left as it was, not even marked idle.
  if (!soldier->HasMesh()) return;
  soldier->StartAnimation("Idle", true, 1.0f, true);
  soldier->SetStateType(STATE_IDLE);
  soldier->StopOwner();
}

// Nobody stands idle beside an enemy who stands beside him.
void IdleState::Execute(SoldierEntity* soldier, float) { soldier->FightEnemyAtHand(); }
void IdleState::Exit(SoldierEntity*) {}

void IdleState::MessageFunction(SoldierEntity* soldier, int id, INT_PTR p1, INT_PTR) {
  // Only a new target is handled; every other message is ignored here.
  if (id != VIS_MSG_USER_UNIT_NEW_TARGET) return;
  AttackComponent* attack = soldier->GetAttackComponent();
  VisBaseEntity_cl* target = reinterpret_cast<VisBaseEntity_cl*>(p1);
  if (!attack || !target) return;
  // Planar distance: with range 5, a target 3 and 4 away is at 5, not beyond, so the soldier stays
  // in idle with the target set.
  if (MathTools::DistanceBetweenVectorsIgnoreZ(soldier->GetPosition(), target->GetPosition()) > attack->GetRange())
    soldier->GetStateMachine()->ChangeState(WalkToAttackState::GetInstance());
  // The target is set in both cases, after any change to walk-to-attack.
  attack->SetAttackTarget(target);
}
