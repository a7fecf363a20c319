// The soldier's path: orders plan it, each frame walks it, and its next waypoint
// steers the soldier's movement component.
#include "components/InfantryPathComponent.h"

#include "components/DLC1SpecialCannonComponent.h"
#include "components/InfantryMovementComponent.h"
#include "components/SpecialBuildingComponent.h"
#include "components/UnitPathComponent.h"
#include "core/ComponentMessages.h"
#include "core/GameManager.h"
#include "entities/FSM/IdleState.h"
#include "entities/FSM/State_Idle.h"
#include "entities/FSM/State_Walk.h"
#include "entities/FSM/WalkState.h"
#include "entities/SoldierEntity.h"
#include "entities/UnitEntity.h"
#include "Managers/PauseManager.h"
#include "util/MathTools.h"
#include "util/Navigation.h"

namespace {

// Counts as not paused when no PauseManager exists.
bool IsPaused() { return PauseManager::HasInstance() && PauseManager::GetInstance()->IsAnyPaused(); }

bool EnterSpecialBuilding(VisBaseEntity_cl* building) {
  // False when the building has no SpecialBuildingComponent or refuses entry.
  auto* special = building->Components<SpecialBuildingComponent>();
  return special && special->EnterBuilding();
}

void FireSpecialCannon(VisBaseEntity_cl* target) {
  if (auto* cannon = target->Components<DLC1SpecialCannonComponent>()) cannon->SetActive(true);
}

}  // namespace

V_IMPLEMENT_DYNCREATE(InfantryPathComponent, BasePathComponent)

InfantryPathComponent::InfantryPathComponent() : BasePathComponent(5.0f, 1.5f, false) {}

// After the base class plans its waypoints, p itself is appended as a last waypoint. This happens
// only when the path is not empty, its end lies more than 1 mm from p on the plane, and the
// navigation map calls p walkable.
void InfantryPathComponent::AddWaypoint(const VisVector_cl& p, bool useNavigation) {
  BasePathComponent::AddWaypoint(p, useNavigation);
  // A soldier stops within his reach of the path's end, and a blow reaches only a
  // little farther: a path a cell short of a building would leave him out of range.
  VisPath_cl* path = GetPath();
  if (!path || path->GetPathNodeCount() == 0) return;
  if (MathTools::DistanceBetweenVectorsIgnoreZSquared(GetEndPosition(), p) < 1e-6f) return;
  GameManager* game = GameManager::HasInstance() ? GameManager::GetInstance() : nullptr;
  Navigation* navigation = game ? game->GetNavigation() : nullptr;
  if (navigation && navigation->HasMap() && navigation->IsWalkableAt(p)) AppendWaypoint(p);
}

InfantryPathComponent::InfantryPathComponent(float stepLength, float reachDistance, bool looping)
    : BasePathComponent(stepLength, reachDistance, looping) {}

// Deregistering here means the destruction callback cannot reach a destroyed component.
InfantryPathComponent::~InfantryPathComponent() { GameManager::Callbacks.OnEntityDestroyed.DeregisterCallback(this); }

void InfantryPathComponent::SetInteractionTarget(VisBaseEntity_cl* target) {
  // Registration follows the target: a non-null target registers for entity destruction, and null
  // deregisters.
  m_pInteractionTarget = target;
  if (target)
    GameManager::Callbacks.OnEntityDestroyed.RegisterCallback(this);
  else
    GameManager::Callbacks.OnEntityDestroyed.DeregisterCallback(this);
}

// Only the destruction of the interaction target clears it; other destroyed entities are ignored,
// and other callbacks go to the base class.
void InfantryPathComponent::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &GameManager::Callbacks.OnEntityDestroyed) {
    if (static_cast<BaseEntityDataObject*>(data)->m_pEntity == m_pInteractionTarget) SetInteractionTarget(nullptr);
    return;
  }
  BasePathComponent::OnHandleCallback(data);
}

void InfantryPathComponent::MessageFunction(int id, INT_PTR p1, INT_PTR p2) {
  // Only these five order ids plan a path; every other message is ignored.
  if (id != VIS_MSG_USER_UNIT_MOVE && id != VIS_MSG_USER_UNIT_ATTACK_ORDER && id != VIS_MSG_USER_UNIT_COLLECT && id != VIS_MSG_USER_UNIT_WALK_TO && id != VIS_MSG_USER_UNIT_WALK_TO_USE) return;
  SoldierEntity* soldier = GetSoldier();
  if (id == VIS_MSG_USER_UNIT_MOVE && soldier) {
    UnitEntity* unit = soldier->GetParentUnit();
    // A unit with a path of its own steers its soldiers along copies of it.
    if (unit && unit->GetComponentOfType(UnitPathComponent::GetClassTypeId())) return;
  }
  // p1 points to the goal and a null p1 means the origin. p2 is read as an entity for every order
  // except a plain move.
  const VisVector_cl* target = reinterpret_cast<const VisVector_cl*>(p1);
  VisVector_cl goal = target ? *target : VisVector_cl(0.0f, 0.0f, 0.0f);
  auto* entity = id != VIS_MSG_USER_UNIT_MOVE ? reinterpret_cast<VisBaseEntity_cl*>(p2) : nullptr;
  VisObject3D_cl* owner = GetOwner3D();
  if (entity && owner && entity->IsOfType("BuildingBaseEntity")) {
    // Up to the building's walls, not into its middle.
    const VisVector_cl from = owner->GetPosition();
    VisVector_cl towards = entity->GetPosition() - from;
    towards.z = 0.0f;
    towards.Normalize();
    // The goal keeps the owner's height. Example: owner at (0,0), building centre at (10,0) and
    // box distance 7 give a goal of (7,0).
    goal = from + towards * MathTools::DistanceToEntityBoundingBox(from, entity);
  }
  // Other orders leave an earlier interaction target in place.
  if (id == VIS_MSG_USER_UNIT_WALK_TO_USE) SetInteractionTarget(entity);
  MakePathTo(goal, true);
  // A path of two nodes or fewer checks arrival at once, so a nearby target is used without
  // waiting for the walk to end.
  if (m_spPath && m_spPath->GetPathNodeCount() <= 2) CheckArrival();
}

SoldierEntity* InfantryPathComponent::GetSoldier() const {
  VisTypedEngineObject_cl* owner = GetOwner();
  return owner && owner->IsOfType(SoldierEntity::GetClassTypeId()) ? static_cast<SoldierEntity*>(owner) : nullptr;
}

void InfantryPathComponent::UpdateOwner() {
  SoldierEntity* soldier = GetSoldier();
  if (!soldier) return;
  const int nodes = m_spPath ? m_spPath->GetPathNodeCount() : 0;
  // With no path, or fewer than two nodes while walking, the path is cleared, arrival is reported
  // and the interaction target is checked. A short path also stops the movement component.
  if (!m_spPath || (nodes < 2 && soldier->GetStateType() == STATE_WALK)) {
    ClearPath();
    soldier->SendMsg(VIS_MSG_USER_UNIT_DESTINATION_REACHED, 0, 0);
    CheckArrival();
  }
  InfantryMovementComponent* movement = soldier->GetMovementComponent();
  if (!m_spPath || m_spPath->GetPathNodeCount() < 2) {
    if (movement) movement->SetMoving(false);
    return;
  }
  const VisVector_cl next = GetNextPosition();
  // The next waypoint becomes the movement target each frame, and that target is then steered and
  // nudged by the movement component.
  if (movement) movement->SetTarget(next);
  if (IsPaused()) return;
  StateMachine<SoldierEntity>* machine = soldier->GetStateMachine();
  if (!machine || !machine->GetCurrentState()) return;
  State<SoldierEntity>* current = machine->GetCurrentState();
  // Both idle state families are checked, and each switches to its own walk state only where that
  // transition exists, facing the next waypoint.
  if (current == IdleState::GetInstance() && current->HasTransition(WalkState::GetInstance())) {
    machine->ChangeState(WalkState::GetInstance());
    soldier->TurnFaceTo(next);
  } else if (current == State_Idle::GetInstance() && current->HasTransition(State_Walk::GetInstance())) {
    machine->ChangeState(State_Walk::GetInstance());
    soldier->TurnFaceTo(next);
  }
}

bool InfantryPathComponent::IsFollowingPath() {
  SoldierEntity* soldier = GetSoldier();
  // Also requires the walk state, so outside it the movement component makes its own arrival test.
  return BasePathComponent::IsFollowingPath() && soldier && soldier->GetStateType() == STATE_WALK;
}

void InfantryPathComponent::OwnerStops() {
  // With more than two nodes the soldier keeps following, ticking the path and steering once more;
  // otherwise the path is dropped and the interaction target checked.
  if (m_spPath && m_spPath->GetPathNodeCount() > 2) {
    UpdateTick();
    UpdateOwner();
    return;
  }
  ClearPath();
  CheckArrival();
}

void InfantryPathComponent::CheckArrival() {
  SoldierEntity* soldier = GetSoldier();
  if (!m_pInteractionTarget || !soldier) return;
  VisBaseEntity_cl* target = m_pInteractionTarget;
  // A non-building target is used only when the location is 1 and it is a BaseEntity. Its special
  // cannon, if any, is activated and the target is cleared; any other non-building target stays.
  if (!target->IsOfType("BuildingBaseEntity")) {
    const bool landBattle = GameManager::HasInstance() && GameManager::GetInstance()->GetLocation() == 1;
    if (!landBattle || !target->IsOfType(BaseEntity::GetClassTypeId())) return;
    FireSpecialCannon(target);
    SetInteractionTarget(nullptr);
    return;
  }
  // A building is kept as the target until the soldier is let in.
  UnitEntity* unit = soldier->GetParentUnit();
  // Only a hero, the player's or a hero unit's soldier, tries to enter, and the target is cleared
  // only once entry succeeds.
  const bool hero = soldier->IsPlayerHero() || (unit && unit->IsHero());
  if (hero && EnterSpecialBuilding(target)) SetInteractionTarget(nullptr);
}
