// Wreckage: flight, splash and sinking.
#include "entities/DebrisEntity.h"

#include "Managers/PauseManager.h"
#include "entities/MineEntity.h"

#include "engine/base/VisTimer.h"
#include "engine/core/VisParticleGroupManager.h"
#include "engine/physics/vPhysXRigidBody.h"

V_IMPLEMENT_DYNCREATE(DebrisEntity, VisBaseEntity_cl)

namespace {

vPhysXRigidBody* BodyOf(VisTypedEngineObject_cl* entity) {
  return static_cast<vPhysXRigidBody*>(entity->GetComponentOfType(vPhysXRigidBody::GetClassTypeId()));
}

}  // namespace

void DebrisEntity::Init() {
  VisBaseEntity_cl::InitFunction();
  MineEntity::AddFloatingBody(this);
}

void DebrisEntity::Throw(const VisVector_cl&, const VisVector_cl& velocity) {
  if (vPhysXRigidBody* body = BodyOf(this)) body->SetVelocity(velocity);
}

void DebrisEntity::ThinkFunction() {
  // Without a pause manager the wreckage keeps moving; only an existing one that reports a pause
  // stops it.
  if (PauseManager::HasInstance() && PauseManager::GetInstance()->IsGamePaused()) return;
  const float z = GetPosition().z;
  // Above the water (z over 0) the physics body carries it, so nothing here runs.
  if (z > 0.0f) return;

  // The body goes once, so the splash comes once.
  if (vPhysXRigidBody* body = BodyOf(this)) {
    body->DisposeObject();
    if (VisParticleEffectFile_cl* splash = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(SPLASH_EFFECT))
      splash->CreateParticleEffectInstance(GetPosition(), VisVector_cl(0, 0, 0))->SetRemoveWhenFinished(true);
  }

  // The deeper it is, the faster it goes down.
  const float dt = Vision::Timer.GetTimeDifference();
  // z is at most 0 here, so the speed only grows, and faster at depth: at z = -5 and dt = 0.02 it
  // gains 0.01, going from 0.15 to 0.16.
  m_fSinkSpeed += z * dt * -0.1f;
  IncPosition(VisVector_cl(0.0f, 0.0f, -dt * m_fSinkSpeed));
  // The mark check keeps Remove from running twice while the entity waits to go; with the default
  // depth of 10 it goes once below z = -10.
  if (GetPosition().z < -m_fRemovalDepth && !IsMarkedRemoved()) Remove();
}
