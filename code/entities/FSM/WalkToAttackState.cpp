// Walking towards an attack target.
#include "entities/FSM/WalkToAttackState.h"

#include "components/AttackComponent.h"
#include "components/DestructableBuildingComponent.h"
#include "components/InfantryMovementComponent.h"
#include "components/InfantryPathComponent.h"
#include "core/ComponentMessages.h"
#include "entities/FSM/AttackState.h"
#include "entities/FSM/IdleState.h"
#include "entities/SoldierEntity.h"
#include "util/MathTools.h"

#include "engine/core/VisPath.h"
#include "engine/core/VisPathNode.h"

#include <algorithm>

WalkToAttackState WalkToAttackState::s_instance;

namespace {

// A building that blows still damage.
bool IsStandingBuilding(VisBaseEntity_cl* entity) {
  if (!entity || !entity->IsOfType("BuildingBaseEntity")) return false;
  const auto* hits = static_cast<const DestructableBuildingComponent*>(
      entity->GetComponentOfType(DestructableBuildingComponent::GetClassTypeId()));
  return hits && hits->GetHitPoints() > 0;
}

// The point of the building's footprint (its scaled, turned model box in x and y)
// nearest to p, at p's height; p itself when it stands on the footprint or the
// building has no box.
VisVector_cl NearestFootprintPoint(const VisVector_cl& p, const VisBaseEntity_cl* building) {
  VisBoundingBox_cl box;
  building->GetBoundingBox(box);
  if (!box.IsValid()) return p;
  const VisVector_cl& s = building->GetScaling();
  VisBoundingBox_cl scaled;
  scaled.ExpandToInclude(VisVector_cl(box.m_vMin.x * s.x, box.m_vMin.y * s.y, 0.0f));
  scaled.ExpandToInclude(VisVector_cl(box.m_vMax.x * s.x, box.m_vMax.y * s.y, 0.0f));
  const VisMatrix3x3_cl& r = building->GetRotationMatrix();
  VisVector_cl local = r.GetTransposed() * (p - building->GetPosition());
  local.x = std::clamp(local.x, scaled.m_vMin.x, scaled.m_vMax.x);
  local.y = std::clamp(local.y, scaled.m_vMin.y, scaled.m_vMax.y);
  local.z = 0.0f;
  VisVector_cl nearest = building->GetPosition() + r * local;
  nearest.z = p.z;
  nearest.w = 1.0f;
  return nearest;
}

}  // namespace

// The walk's list first (the base constructor), then its own.
WalkToAttackState::WalkToAttackState() { AddGoalWalkTransitions(); }

void WalkToAttackState::Enter(SoldierEntity* soldier) {
  AttackComponent* attack = soldier->GetAttackComponent();
  if (attack && attack->CheckInRange()) return;
  WalkState::Enter(soldier);
}

void WalkToAttackState::Execute(SoldierEntity* soldier, float dt) {
  WalkState::Execute(soldier, dt);
  AttackComponent* attack = soldier->GetAttackComponent();
  if (!attack) return;
  if (!attack->GetAttackTarget() && !attack->GetAttackTargetUnit())
    soldier->GetStateMachine()->ChangeState(WalkState::GetInstance());
  attack->UpdateTarget();
  if (attack->CheckInRange() || !soldier->GetStateMachine()->IsInState(this)) return;
  WalkOnAtBuilding(soldier, attack->GetAttackTarget());
}

// A walk ends within its reach of its goal, the spot before the building's wall, and
// a blow reaches hardly farther: a soldier may stop beside the wall out of range and
// stand there for good. Once his walk has ended he steps on straight at the nearest
// wall, to a goal as far behind it as a walk stops short, so that he comes within
// range on the way.
void WalkToAttackState::WalkOnAtBuilding(SoldierEntity* soldier, VisBaseEntity_cl* building) {
  if (!IsStandingBuilding(building)) return;
  InfantryPathComponent* path = soldier->GetPathComponent();
  InfantryMovementComponent* movement = soldier->GetMovementComponent();
  if (!movement || (path && path->IsFollowingPath()) || (!path && movement->IsMoving())) return;
  const VisVector_cl from = soldier->GetPosition();
  const VisVector_cl wall = NearestFootprintPoint(from, building);
  VisVector_cl towards = wall - from;
  towards.z = 0.0f;
  const float gap = towards.GetLength();
  if (gap < 1e-3f) return;
  towards *= 1.0f / gap;
  const float reach = path ? path->GetReachDistance() : InfantryMovementComponent::DEFAULT_REACH;
  VisVector_cl goal = wall + towards * reach;
  goal.w = 1.0f;
  if (!path) {
    movement->SetTarget(goal);
    return;
  }
  // Straight on: the last steps need no way round anything.
  path->ClearPath();
  path->AddWaypoint(from, false);
  path->AddWaypoint(goal, false);
  path->UpdateOwner();
}

void WalkToAttackState::MessageFunction(SoldierEntity* soldier, int id, INT_PTR p1, INT_PTR) {
  StateMachine<SoldierEntity>* machine = soldier->GetStateMachine();
  AttackComponent* attack = soldier->GetAttackComponent();
  switch (id) {
    case VIS_MSG_USER_UNIT_MOVE_CLOSER: {
      if (!p1) return;
      const VisVector_cl& target = *reinterpret_cast<const VisVector_cl*>(p1);
      if (InfantryPathComponent* path = soldier->GetPathComponent()) {
        const float reach = attack ? attack->GetRange() : 2.0f;
        VisPath_cl* nodes = path->GetPath();
        if (!nodes || nodes->GetPathNodeCount() == 0) {
          // No walk left: a fight moved on to the next target, or the path ran out short
          // of the range (its end counts as reached before the target, and dodging drags
          // it aside). A new one is made to the target.
          path->MakePathTo(target, false);
        } else if (MathTools::DistanceBetweenVectorsIgnoreZ(target, path->GetEndPosition()) > reach) {
          nodes->GetPathNode(nodes->GetPathNodeCount() - 1)->SetPosition(target);
        }
      } else if (InfantryMovementComponent* movement = soldier->GetMovementComponent()) {
        movement->SetTarget(target);
      }
      return;
    }
    case VIS_MSG_USER_UNIT_TARGET_IN_RANGE:
      // Buildings that cannot be damaged are not fought: the soldier waits for another target.
      if (attack && attack->GetAttackTarget() && attack->GetAttackTarget()->IsOfType("BuildingBaseEntity") &&
          !attack->GetAttackTarget()->GetComponentOfType("DestructableBuildingComponent")) {
        attack->SetReadyForTarget(true);
        machine->ChangeState(IdleState::GetInstance());
      } else {
        machine->ChangeState(AttackState::GetInstance());
      }
      return;
    case VIS_MSG_USER_UNIT_STOP:
      machine->ChangeState(IdleState::GetInstance());
      return;
    default:
      return;
  }
}
