// The MIRV shell's flight and its burst into clusters.
#include "components/MirvComponent.h"
#include "entities/ProjectileOwner.h"

#include "components/MirvClusterComponent.h"
#include "entities/ClothEntity.h"
#include "entities/ProjectileEntity.h"
#include "entities/ShipEntity.h"
#include "Managers/PauseManager.h"
#include "util/MathTools.h"

#include "engine/Vision.h"
#include "engine/core/VisCollisionToolkit.h"
#include "engine/core/VisParticleGroupManager.h"

#include <cmath>

namespace {

// Water height at which the splash effect is placed when the shell drops below zero.
const float kSplashHeight = 0.2f;
const unsigned kTraceSettings = 0x480;
const unsigned kTraceSettingsRestored = 0x80;
const float kTwoPi = 6.2831853f;

// Loads the effect file and starts one instance at the position with zero orientation; if the file
// does not load, nothing is shown.
void SpawnEffect(const char* file, const VisVector_cl& position) {
  if (VisParticleEffectFile_cl* effect = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(file))
    effect->CreateParticleEffectInstance(position, VisVector_cl(0, 0, 0));
}

// The world, a sail or a hull ends the flight; any other entity is flown through.
bool BurstsOn(const VisTraceLineInfo_t& hit) {
  if (!hit.detected) return false;
  if (!hit.IsEntityHit()) return true;
  const VisBaseEntity_cl* struck = hit.colliderEntity;
  return struck && (struck->IsOfType(ClothEntity::GetClassTypeId()) || struck->IsOfType(ShipEntity::GetClassTypeId()));
}

}  // namespace

V_IMPLEMENT_DYNCREATE(MirvComponent, IVObjectComponent)

MirvComponent::MirvComponent() : IVObjectComponent(0, 0) {}

// Deregistering here stops the scene-begin callback from reaching a component that no longer
// exists.
MirvComponent::~MirvComponent() { Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this); }

int MirvComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) {
  if (!IVObjectComponent::CanAttachToObject(object, reason)) return 0;
  // Gives 1 only when the shared projectile-owner test accepts the object; otherwise 0, with the
  // reason it filled in.
  return ProjectileOwner::Accepts(object, reason) ? 1 : 0;
}

ProjectileEntity* MirvComponent::GetProjectile() const {
  return ProjectileOwner::Of(GetOwner());
}

void MirvComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  IVObjectComponent::SetOwner(owner);
  VisBaseEntity_cl* shell = ProjectileOwner::SetUpShell(this, owner, 1.0f, "Mirv");
  if (!shell) return;
  m_vLaunchDirection = shell->GetDirection();
  // With m_fSpeed 60, m_fSpread 0.5 and a draw of 0.4, the speed is 60 - 0.5 × 0.4 × 60 = 48. All
  // three axes start with this speed.
  const float speed = m_fSpeed - m_fSpread * MathTools::RandomFloat() * m_fSpeed;
  m_vVelocity = VisVector_cl(speed, speed, speed);
  // The shell flies until this timer runs out, then bursts wherever it is.
  m_fBurstTimer = BURST_TIME;
}

void MirvComponent::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vision::Callbacks.OnUpdateSceneBegin) Update();
}

void MirvComponent::Update() {
  ProjectileEntity* shell = GetProjectile();
  // A missing or removed shell, or a paused game, leaves every value as it is, so the burst timer
  // does not run down during a pause.
  if (!shell || shell->IsMarkedRemoved() || PauseManager::GetInstance()->IsGamePaused()) return;
  const float dt = Vision::Timer.GetTimeDifference();
  m_fBurstTimer -= dt;
  if (m_fBurstTimer > 0.0f) {
    // Drag slows every axis, and gravity slows only the vertical one. Once the horizontal speed
    // would go negative, both horizontal speeds stay at zero instead of flying backwards.
    m_vVelocity.x -= m_fDrag * dt;
    m_vVelocity.y -= m_fDrag * dt;
    m_vVelocity.z -= (m_fGravity + m_fDrag) * dt;
    if (m_vVelocity.x < 0.0f) m_vVelocity.x = m_vVelocity.y = 0.0f;

    const VisVector_cl from = shell->GetPosition();
    const VisVector_cl& d = m_vLaunchDirection;
    // Each axis moves by its launch-direction component times that axis's speed times dt, so the
    // vertical speed acts only through d.z.
    const VisVector_cl to(from.x + d.x * m_vVelocity.x * dt, from.y + d.y * m_vVelocity.y * dt,
                          from.z + d.z * m_vVelocity.z * dt);
    VisMatrix3x3_cl facing;
    VisMath_cl::MatrixLookAt(facing, from, to, VisVector_cl(0, 0, 1));
    shell->SetRotationMatrix(facing);
    shell->SetPosition(to);
    // A removed shooter is cleared before it is used as an ignored object in the trace, and before
    // Burst hands it on to the clusters.
    if (shell->GetShooter() && shell->GetShooter()->IsMarkedRemoved()) shell->SetShooter(nullptr);

    VisTraceLineInfo_t hit;
    VisCollisionToolkit_cl& toolkit = Vision::CollisionToolkit;
    // The global toolkit's settings are changed for this one trace, then set to
    // kTraceSettingsRestored so other traces do not run with them.
    toolkit.SetTraceLineSettings(kTraceSettings);
    toolkit.TraceLine(from, to, VIS_TRACE_ALL, VIS_TRACE_ALL, shell, shell->GetShooter(), &hit);
    toolkit.SetTraceLineSettings(kTraceSettingsRestored);
    if (!BurstsOn(hit)) {
      // Nothing was struck on the step, but the shell is under the water line, so it splashes and
      // is removed without bursting.
      if (to.z < 0.0f) {
        SpawnEffect("Particles\\cannon_splash_01.xml", VisVector_cl(to.x, to.y, kSplashHeight));
        shell->RemoveAll();
      }
      return;
    }
  }
  // Reached when the timer has run out, or when the step struck the world, a sail or a hull.
  Burst(shell);
}

void MirvComponent::Burst(ProjectileEntity* shell) {
  const VisVector_cl at = shell->GetPosition();
  SpawnEffect("Particles\\mirv_air_explosion.xml", at);
  for (int i = 0; i < CLUSTER_COUNT; ++i) {
    // Clusters are spread evenly on a ring. With four clusters, i = 1 gives a quarter turn: sin =
    // 1 and cos = 0, so that cluster sits CLUSTER_RADIUS along +x at the shell's height.
    const float angle = (float)i * (1.0f / CLUSTER_COUNT) * kTwoPi;
    const VisVector_cl position(at.x + std::sin(angle) * CLUSTER_RADIUS, at.y + std::cos(angle) * CLUSTER_RADIUS, at.z);
    VisBaseEntity_cl* created = Vision::Game.CreateEntity("ProjectileEntity", position);
    // A failed or wrongly typed creation is skipped, so fewer than CLUSTER_COUNT clusters may
    // appear.
    if (!created || !created->IsOfType(ProjectileEntity::GetClassTypeId())) continue;
    auto* cluster = static_cast<ProjectileEntity*>(created);
    // A random horizontal direction with each component in [-1, 1]. It is not normalized.
    cluster->SetDirection(VisVector_cl(MathTools::RandomFloat(-1.0f, 1.0f), MathTools::RandomFloat(-1.0f, 1.0f), 0.0f));
    // The clusters hit for the ship that fired the shell.
    cluster->SetShooter(shell->GetShooter());
    auto* component = new MirvClusterComponent();
    component->Initialize();
    // If the component cannot be attached, it is disposed and the cluster is removed, so no
    // cluster flies without its behaviour.
    if (!cluster->AddComponent(component)) {
      component->DisposeObject();
      cluster->Remove();
    }
  }
  // The shell is removed after all clusters are made, since it supplies their position and
  // shooter.
  shell->RemoveAll();
}
