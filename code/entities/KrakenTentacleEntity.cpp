// A kraken tentacle: its machine, its turning towards the player, and cannon hits.
#include "entities/KrakenTentacleEntity.h"

#include "Managers/PauseManager.h"
#include "Managers/SoundManager.h"
#include "core/GameManager.h"
#include "entities/FSM/TentacleStates.h"
#include "entities/KrakenEntity.h"
#include "util/MathTools.h"

#include "engine/Vision.h"
#include "engine/base/VisTimer.h"
#include "engine/core/VisAnimConfig.h"
#include "engine/core/VisParticleEffect.h"

V_IMPLEMENT_DYNCREATE(KrakenTentacleEntity, BaseEntity)

KrakenTentacleEntity::KrakenTentacleEntity() = default;

KrakenTentacleEntity::~KrakenTentacleEntity() {
  // A running splash is ended before the machine it belongs to is deleted; the machine is owned by
  // the tentacle.
  FinishSplash();
  delete m_pStateMachine;
}

void KrakenTentacleEntity::InitFunction() {
  BaseEntity::InitFunction();
  // The machine is made only once, so a repeated InitFunction keeps the current state. Hide's
  // Enter is called directly because the state is set rather than changed to.
  if (!m_pStateMachine) {
    m_pStateMachine = new StateMachine<KrakenTentacleEntity>(this);
    m_pStateMachine->SetCurrentState(TentacleHideState::GetInstance());
    m_pStateMachine->SetPreviousState(TentacleHideState::GetInstance());
    m_pStateMachine->SetRemainingTime(0.0f);
    TentacleHideState::GetInstance()->Enter(this);
  }
  SetTraceAccuracy(VIS_TRACEACC_POLYGONS);
  // 15 plus 7 times a random factor, so tentacles raised together turn at differing speeds.
  m_fTurnSpeed = 15.0f + 7.0f * MathTools::RandomFloat();
}

void KrakenTentacleEntity::ThinkFunction() {
  VisAnimConfig_cl* config = GetAnimConfig();
  // During a pause only the animation is paused; the cooldown, the states and the turning all
  // wait.
  if (PauseManager::HasInstance() && PauseManager::GetInstance()->IsAnyPaused()) {
    if (config) config->SetPause(true);
    return;
  }
  if (config) config->SetPause(false);
  const float dt = Vision::Timer.GetTimeDifference();
  // The cooldown keeps falling below zero, and TakeHit plays its sound only once it is negative.
  if (m_fHitSoundCooldown > 0.0f) m_fHitSoundCooldown -= dt;
  if (m_pStateMachine) m_pStateMachine->Update(dt);
  if (VisBaseEntity_cl* player = GameManager::GetInstance()->GetPlayerEntity()) {
    FaceTarget(player);
    // The speed is rolled again on every frame unless the previous state was the attack, which
    // keeps the speed it has.
    if (!m_pStateMachine || m_pStateMachine->GetPreviousState() != TentacleAttackState::GetInstance())
      m_fTurnSpeed = 17.0f + 8.0f * MathTools::RandomFloat();
  }
}

// With 100 hit points, three hits of 40 leave 60, 20 and then -20. The third hit plays no sound
// and changes to the die state. Sounds are at least 0.3 seconds apart.
void KrakenTentacleEntity::TakeHit(int damage) {
  if (!m_pStateMachine || m_pStateMachine->IsInState(TentacleHideState::GetInstance())) return;
  m_iHitPoints -= damage;
  if (m_fHitSoundCooldown < 0.0f && m_iHitPoints > 0) {
    SoundManager::GetInstance()->PlaySFXSound(SOUND_SFX_KRAKEN_TAKEHIT, 0.3f + 0.7f * MathTools::RandomFloat(),
                                              GetPosition(), 30.0f, 300.0f, false);
    m_fHitSoundCooldown = kHitSoundCooldown;
  }
  if (m_iHitPoints < 1) m_pStateMachine->ChangeState(TentacleDieState::GetInstance());
}

void KrakenTentacleEntity::FaceTarget(VisBaseEntity_cl* target) {
  if (!target) return;
  // Which side of the line along the facing the target lies on.
  const VisVector_cl forward = GetDirection();
  const VisVector_cl to = target->GetPosition() - GetPosition();
  // This is the z of the 2D cross product: with forward (1,0) and the target at (0,1), side is 1,
  // so the tentacle turns left. A target dead ahead or behind gives 0 and no turn.
  const float side = forward.x * to.y - forward.y * to.x;
  if (side > 0.0f) TurnLeft();
  else if (side < 0.0f) TurnRight();
}

// The step scales with the frame time: at 18 per second and 0.02 seconds it is 0.36 on the first
// orientation component.
void KrakenTentacleEntity::TurnLeft() { IncOrientation(VisVector_cl(m_fTurnSpeed * Vision::Timer.GetTimeDifference(), 0, 0)); }

void KrakenTentacleEntity::TurnRight() {
  IncOrientation(VisVector_cl(-m_fTurnSpeed * Vision::Timer.GetTimeDifference(), 0, 0));
}

KrakenEntity* KrakenTentacleEntity::GetKraken() const {
  VisObject3D_cl* parent = GetParent();
  // A tentacle whose parent is not a kraken gets null, not a wrong cast.
  if (!parent || !parent->IsOfType(KrakenEntity::GetClassTypeId())) return nullptr;
  return static_cast<KrakenEntity*>(parent);
}

// The smart pointer holds a reference until FinishSplash or destruction.
void KrakenTentacleEntity::SetSplash(VisParticleEffect_cl* splash) { m_spSplash = splash; }

void KrakenTentacleEntity::FinishSplash() {
  if (!m_spSplash) return;
  m_spSplash->SetFinished();
  m_spSplash = nullptr;
}

void KrakenTentacleEntity::OnDeserializationCallback(void* context) {
  BaseEntity::OnDeserializationCallback(context);
  // A loaded tentacle gets the same polygon tracing that InitFunction gives.
  SetTraceAccuracy(VIS_TRACEACC_POLYGONS);
}
