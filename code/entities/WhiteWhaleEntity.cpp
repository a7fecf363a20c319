// The white whale: idle, swimming to its path's end, idle again.
#include "entities/WhiteWhaleEntity.h"

#include "components/UnitPathComponent.h"
#include "entities/KrakenEntity.h"

#include "engine/Vision.h"
#include "engine/base/VisTimer.h"
#include "engine/core/VisAnimConfig.h"
#include "engine/core/VisPath.h"
#include "engine/core/VisPathNode.h"
#include "engine/physics/vPhysXRigidBody.h"

V_IMPLEMENT_DYNCREATE(WhiteWhaleEntity, VisBaseEntity_cl)

WhiteWhaleEntity::WhiteWhaleEntity() = default;
WhiteWhaleEntity::~WhiteWhaleEntity() = default;

VisSkeletalAnimControl_cl* WhiteWhaleEntity::GetAnimationControl() const {
  // Another animation started on the whale since has replaced ours.
  VisAnimConfig_cl* config = GetAnimConfig();
  // Once another animation has replaced ours, null is returned even though m_pControl still holds
  // the old pointer.
  return config && config->GetSkeletalAnimControl() == m_pControl ? m_pControl : nullptr;
}

void WhiteWhaleEntity::ThinkFunction() {
  // The idle animation waits for a mesh; since m_bIdlePending starts true, the first think with a
  // mesh starts it.
  if (GetMesh() && m_bIdlePending) {
    m_bIdlePending = false;
    m_pControl = VisAnimConfig_cl::StartSkeletalAnimation(this, "Whale_Idle", VANIMCTRL_LOOP, 1.0f);
    KrakenEntity::RefreshAnimation(this);
  }

  UnitPathComponent* path = Components<UnitPathComponent>();
  VisPath_cl* nodes = path ? path->GetPath() : nullptr;
  // Without a path component, without following, or with a path of one node or none, the whale
  // stays where it is.
  if (!path || !path->IsFollowingPath() || !nodes || nodes->GetPathNodeCount() <= 1) return;
  const VisVector_cl end = path->GetLastNode()->GetPosition();
  VisVector_cl step = end - GetPosition();
  step.Normalize();
  // The step is the unit direction times dt times kSwimSpeed, e.g. dt 0.02 gives 0.2 world units.
  step *= Vision::Timer.GetTimeDifference() * kSwimSpeed;
  const VisVector_cl next = GetPosition() + step;
  if (vPhysXRigidBody* body = Components<vPhysXRigidBody>()) body->SetPosition(next);
  else IncPosition(step);
  // Arrival is judged on the position after the step; disposing the path component ends the swim
  // and the next think with a mesh starts the idle animation.
  if ((end - next).GetLength() <= kArrivalDistance) {
    path->DisposeObject();
    m_bIdlePending = true;
    return;
  }
  // The swim animation starts on the first step that does not arrive.
  if (m_bSwimPending) {
    m_bSwimPending = false;
    m_pControl = VisAnimConfig_cl::StartSkeletalAnimation(this, "Whale_Swim", VANIMCTRL_LOOP, 1.0f);
    KrakenEntity::RefreshAnimation(this);
  }
}
