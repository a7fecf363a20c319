// Queen Doruzuza's army's states.
#include "entities/FSM/DoruzuzaStates.h"

#include "components/InfantryPathComponent.h"
#include "core/GameManager.h"
#include "entities/QueenDoruzuzaArmyEntity.h"
#include "entities/SoldierEntity.h"
#include "entities/UnitEntity.h"
#include "util/MathTools.h"

#include "engine/Vision.h"

#include <cmath>

namespace {

// The rush range is compared on the ground plane and the punch reach in full 3D; the two times are
// seconds of time in state.
const float kRushRange = 12.0f;
const float kPunchReach = 2.0f;
const float kRushTime = 3.0f;
const float kPunchDelay = 1.0f;

VisBaseEntity_cl* Player() { return GameManager::GetInstance()->GetPlayerEntity(); }

// Ignores z: (3, 4, 10) against (0, 0, 0) gives 5.
float PlanarDistance(const VisVector_cl& a, const VisVector_cl& b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// The timer is reset before the animation starts, so Execute counts from this entry.
void Begin(QueenDoruzuzaArmyEntity* army, const char* animationState) {
  army->SetTimeInState(0.0f);
  army->PlayTransitionState(animationState);
}

// Adds the frame time and returns the new total, which the states compare with their limits.
float Tick(QueenDoruzuzaArmyEntity* army, float dt) {
  army->SetTimeInState(army->GetTimeInState() + dt);
  return army->GetTimeInState();
}

// The queen's own blow: her melee damage range, upper end exclusive.
void Punch(QueenDoruzuzaArmyEntity* army) {
  // The blow comes from the entity found as script_doruzuza, not from the army; without it, or
  // when it is not a soldier, nothing is hit.
  VisBaseEntity_cl* queen = Vision::Game.SearchEntity("script_doruzuza");
  if (!queen || !queen->IsOfType(SoldierEntity::GetClassTypeId())) return;
  auto* doruzuza = static_cast<SoldierEntity*>(queen);
  const int damage = MathTools::RandomInt(doruzuza->GetMinAttackDamage(true), doruzuza->GetMaxAttackDamage(true));
  VisBaseEntity_cl* player = Player();
  // The player must be a unit; any other player entity takes no damage.
  UnitEntity* unit = player && player->IsOfType(UnitEntity::GetClassTypeId()) ? static_cast<UnitEntity*>(player) : nullptr;
  // An emptied unit has no first soldier to hurt.
  SoldierEntity* first = unit ? unit->GetSoldierAtIndex(0) : nullptr;
  if (first) first->ReduceHitPoints(damage, nullptr);
  (void)army;
}

}  // namespace

// GetInstance returns the address of these statics, which is fixed before any of them is
// constructed, so the constructors can name one another.
DoruzuzaSitState DoruzuzaSitState::s_instance;
DoruzuzaWalkState DoruzuzaWalkState::s_instance;
DoruzuzaRushState DoruzuzaRushState::s_instance;
DoruzuzaPunchState DoruzuzaPunchState::s_instance;
DoruzuzaThrowState DoruzuzaThrowState::s_instance;

// ---- sit ---------------------------------------------------------------------------------

DoruzuzaSitState::DoruzuzaSitState() {
  // Sit lists itself among its next states.
  AddTransition(this);
  AddTransition(DoruzuzaWalkState::GetInstance());
  AddTransition(DoruzuzaRushState::GetInstance());
}

void DoruzuzaSitState::Enter(QueenDoruzuzaArmyEntity* army) {
  Begin(army, "Monkey_Sit");
  army->SetMoving(false);
  army->SetSitTime(2.0f + 3.0f * MathTools::RandomFloat());
}

void DoruzuzaSitState::Execute(QueenDoruzuzaArmyEntity* army, float dt) {
  const float t = Tick(army, dt);
  VisBaseEntity_cl* player = Player();
  // An army without a path component keeps sitting after its time runs out, its time still
  // counting.
  if (!player || t < army->GetSitTime() || !army->Components<InfantryPathComponent>()) return;
  // The rush is checked first: a player 6 and 8 away on the plane is 10 off, under 12, so the army
  // rushes instead of walking.
  if (PlanarDistance(army->GetPosition(), player->GetPosition()) < kRushRange) {
    army->GetStateMachine()->ChangeState(DoruzuzaRushState::GetInstance());
    return;
  }
  // The path is chosen before the walk state is entered.
  army->FollowRandomPath();
  army->GetStateMachine()->ChangeState(DoruzuzaWalkState::GetInstance());
}

// ---- walk --------------------------------------------------------------------------------

DoruzuzaWalkState::DoruzuzaWalkState() {
  AddTransition(DoruzuzaSitState::GetInstance());
  AddTransition(DoruzuzaRushState::GetInstance());
}

void DoruzuzaWalkState::Enter(QueenDoruzuzaArmyEntity* army) {
  Begin(army, "Monkey_Walk");
  army->SetMovingSpeed(5.0f);
  army->SetMoving(true);
  army->SetFaceAlongPath(true);
}

// Walk never changes state here; it only turns toward the path's next position while facing along
// the path.
void DoruzuzaWalkState::Execute(QueenDoruzuzaArmyEntity* army, float dt) {
  Tick(army, dt);
  if (!Player()) return;
  InfantryPathComponent* path = army->Components<InfantryPathComponent>();
  if (path && army->GetFaceAlongPath()) army->TurnFaceToFixedDirection(2, path->GetNextPosition());
}

// ---- rush --------------------------------------------------------------------------------

DoruzuzaRushState::DoruzuzaRushState() {
  AddTransition(DoruzuzaSitState::GetInstance());
  AddTransition(DoruzuzaPunchState::GetInstance());
}

void DoruzuzaRushState::Enter(QueenDoruzuzaArmyEntity* army) {
  Begin(army, "Monkey_Rush");
  army->SetMovingSpeed(12.0f);
  army->SetMoving(true);
  army->SetRushTimeLimit(kRushTime);
}

void DoruzuzaRushState::Execute(QueenDoruzuzaArmyEntity* army, float dt) {
  const float t = Tick(army, dt);
  VisBaseEntity_cl* player = Player();
  if (!player) return;
  army->TurnFaceToFixedDirection(1, VisVector_cl(0, 0, 0));
  // Reach wins over time: at t = 3.2 with the player 1.5 away the army punches, and with the
  // player 5 away it sits.
  if ((player->GetPosition() - army->GetPosition()).GetLength() <= kPunchReach)
    army->GetStateMachine()->ChangeState(DoruzuzaPunchState::GetInstance());
  else if (t >= army->GetRushTimeLimit())
    army->GetStateMachine()->ChangeState(DoruzuzaSitState::GetInstance());
}

// ---- punch -------------------------------------------------------------------------------

DoruzuzaPunchState::DoruzuzaPunchState() { AddTransition(DoruzuzaWalkState::GetInstance()); }

void DoruzuzaPunchState::Enter(QueenDoruzuzaArmyEntity* army) {
  Begin(army, "Monkey_Punch");
  army->SetMoving(false);
  army->SetPunchDelay(kPunchDelay);
  // Cleared on each entry, so each punch gets its own blow.
  army->SetPunched(false);
}

void DoruzuzaPunchState::Execute(QueenDoruzuzaArmyEntity* army, float dt) {
  const float t = Tick(army, dt);
  if (!Player() || t < army->GetPunchDelay()) return;
  // One blow per punch, also for an army that has no path to walk off along.
  if (!army->HasPunched()) {
    army->SetPunched(true);
    Punch(army);
  }
  // Without a path the army stays in punch; the flag keeps it from striking again.
  if (!army->Components<InfantryPathComponent>()) return;
  army->FollowRandomPath();
  army->GetStateMachine()->ChangeState(DoruzuzaWalkState::GetInstance());
}

// ---- throw -------------------------------------------------------------------------------

DoruzuzaThrowState::DoruzuzaThrowState() = default;

// Plays the animation state Doruzuza_Sit and afterwards only counts time.
void DoruzuzaThrowState::Enter(QueenDoruzuzaArmyEntity* army) { Begin(army, "Doruzuza_Sit"); }

void DoruzuzaThrowState::Execute(QueenDoruzuzaArmyEntity* army, float dt) { Tick(army, dt); }
