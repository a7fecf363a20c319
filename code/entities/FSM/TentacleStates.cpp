// The kraken tentacle's states.
#include "entities/FSM/TentacleStates.h"

#include "Managers/SoundManager.h"
#include "core/GameManager.h"
#include "entities/KrakenEntity.h"
#include "entities/KrakenTentacleEntity.h"
#include "util/MathTools.h"

#include "engine/core/VisParticleEffect.h"
#include "engine/core/VisParticleEffectFile.h"
#include "engine/core/VisParticleGroupManager.h"

#include <cmath>

namespace {

// Planar distance at or below which a hidden tentacle rises; an idle tentacle dives only when the
// player is beyond it.
const float kNoticeRange = 160.0f;
// An idle tentacle attacks only when the player is strictly closer than this, so between 80 and
// 160 it just stays idle.
const float kAttackRange = 80.0f;
// Units per second that the splash drifts behind the tentacle during the strike phase.
const float kSplashSpeed = 80.0f;
// Sent to the player entity, with the tentacle's parent as the first parameter, when a strike
// lands.
const int kMsgKrakenHit = 32;

VisBaseEntity_cl* Player() { return GameManager::GetInstance()->GetPlayerEntity(); }

// Measures in x and y only, so height doesn't count: (0,0,5) to (3,4,-10) gives 5.
float PlanarDistance(const VisBaseEntity_cl* a, const VisBaseEntity_cl* b) {
  const float dx = a->GetPosition().x - b->GetPosition().x, dy = a->GetPosition().y - b->GetPosition().y;
  return std::sqrt(dx * dx + dy * dy);
}

// False when either entity has no valid current box, so an entity without a box is never struck.
bool BoxesOverlap(const VisBaseEntity_cl* a, const VisBaseEntity_cl* b) {
  VisBoundingBox_cl boxA, boxB;
  a->GetCurrentVisBoundingBox(boxA);
  b->GetCurrentVisBoundingBox(boxB);
  return boxA.IsValid() && boxB.IsValid() && boxA.Intersects(boxB);
}

// Every state but the die and hide states may change to every other.
template <class S>
void AddAllBut(S* self, bool withIdle, bool withRise, bool withDive, bool withAttack) {
  // Die, hide and take hit are always added; the four flags choose rise, idle, dive and attack, so
  // each caller leaves out what it adds by hand or must not reach.
  if (withRise) self->AddTransition(TentacleRiseState::GetInstance());
  if (withIdle) self->AddTransition(TentacleIdleState::GetInstance());
  self->AddTransition(TentacleDieState::GetInstance());
  self->AddTransition(TentacleHideState::GetInstance());
  if (withDive) self->AddTransition(TentacleDiveState::GetInstance());
  self->AddTransition(TentacleTakeHitState::GetInstance());
  if (withAttack) self->AddTransition(TentacleAttackState::GetInstance());
}

// Every Enter goes through here, so the time in state always restarts at zero; a null name keeps
// the current animation.
void Begin(KrakenTentacleEntity* tentacle, const char* animationState) {
  tentacle->SetTimeInState(0.0f);
  if (animationState) tentacle->PlayTransitionState(animationState);
}

// Adds the frame time and returns the new total, which each Execute compares with its thresholds.
float Tick(KrakenTentacleEntity* tentacle, float dt) {
  tentacle->SetTimeInState(tentacle->GetTimeInState() + dt);
  return tentacle->GetTimeInState();
}

}  // namespace

TentacleHideState TentacleHideState::s_instance;
TentacleRiseState TentacleRiseState::s_instance;
TentacleIdleState TentacleIdleState::s_instance;
TentacleAttackState TentacleAttackState::s_instance;
TentacleDiveState TentacleDiveState::s_instance;
TentacleTakeHitState TentacleTakeHitState::s_instance;
TentacleDieState TentacleDieState::s_instance;

// ---- hide -------------------------------------------------------------------------------

TentacleHideState::TentacleHideState() { AddTransition(TentacleRiseState::GetInstance()); }

void TentacleHideState::Enter(KrakenTentacleEntity* tentacle) {
  Begin(tentacle, nullptr);
  // A zero mask keeps the tentacle unseen while it waits.
  tentacle->SetVisibleBitmask(0);
}

void TentacleHideState::Execute(KrakenTentacleEntity* tentacle, float dt) {
  Tick(tentacle, dt);
  VisBaseEntity_cl* player = Player();
  // With no player the tentacle stays hidden.
  if (player && PlanarDistance(tentacle, player) <= kNoticeRange)
    tentacle->GetStateMachine()->ChangeState(TentacleRiseState::GetInstance());
}

void TentacleHideState::Exit(KrakenTentacleEntity*) {}

// ---- rise -------------------------------------------------------------------------------

TentacleRiseState::TentacleRiseState() {
  // Idle is added here and withIdle is false below, so it is listed once.
  AddTransition(TentacleIdleState::GetInstance());
  AddAllBut(this, false, false, true, true);
}

void TentacleRiseState::Enter(KrakenTentacleEntity* tentacle) { Begin(tentacle, "Tentacle_Raise2"); }

void TentacleRiseState::Execute(KrakenTentacleEntity* tentacle, float dt) {
  const float t = Tick(tentacle, dt);
  // Visible from 0.5 s into the rise; the mask is set again on every later frame until the change
  // at 2.5 s.
  if (t >= 0.5f) tentacle->SetVisibleBitmask(0xffffffffu);
  if (t >= 2.5f) tentacle->GetStateMachine()->ChangeState(TentacleIdleState::GetInstance());
}

void TentacleRiseState::Exit(KrakenTentacleEntity*) {}

// ---- idle -------------------------------------------------------------------------------

TentacleIdleState::TentacleIdleState() {
  AddAllBut(this, false, true, true, true);
  AddTransition(this);
}

void TentacleIdleState::Enter(KrakenTentacleEntity* tentacle) {
  Begin(tentacle, "Tentacle_Idle");
  // The wait is drawn anew on each entry; with a random value of 0.5 the tentacle may attack after
  // 5 s.
  tentacle->SetIdleWait(2.0f + 6.0f * MathTools::RandomFloat());
}

void TentacleIdleState::Execute(KrakenTentacleEntity* tentacle, float dt) {
  const float t = Tick(tentacle, dt);
  VisBaseEntity_cl* player = Player();
  // Without a player nothing is checked, not even the hit points.
  if (!player) return;
  StateMachine<KrakenTentacleEntity>* machine = tentacle->GetStateMachine();
  // Death is checked first, so a tentacle at 0 hit points never dives or attacks in the same
  // frame.
  if (tentacle->GetHitPoints() <= 0) {
    machine->ChangeState(TentacleDieState::GetInstance());
    return;
  }
  const float distance = PlanarDistance(tentacle, player);
  // Example: with the player at 200 and 6.1 s spent idle, the tentacle dives; at 100 it stays idle
  // however long it waits.
  if (distance > kNoticeRange && t >= 6.0f) {
    machine->ChangeState(TentacleDiveState::GetInstance());
    return;
  }
  if (distance < kAttackRange && t >= tentacle->GetIdleWait()) machine->ChangeState(TentacleAttackState::GetInstance());
}

void TentacleIdleState::Exit(KrakenTentacleEntity*) {}

// ---- attack -----------------------------------------------------------------------------

TentacleAttackState::TentacleAttackState() { AddAllBut(this, true, true, true, false); }

void TentacleAttackState::Enter(KrakenTentacleEntity* tentacle) {
  Begin(tentacle, "Tentacle_Threat");
  tentacle->SetAttackPhase(0);
  // With a random value of 0.25 the threat lasts 1.5 s before the strike.
  tentacle->SetAttackDelay(1.0f + 2.0f * MathTools::RandomFloat());
  tentacle->SetStrikeLanded(false);
}

void TentacleAttackState::Execute(KrakenTentacleEntity* tentacle, float dt) {
  const float t = Tick(tentacle, dt);
  VisBaseEntity_cl* player = Player();
  if (!player) return;
  const float delay = tentacle->GetAttackDelay();
  // Phases run in order: 0 threatens until the delay, 1 plays the strike for 2.5 s, 2 moves the
  // splash and tests for a hit until delay+5.5, and any other value returns to idle. With a delay
  // of 2 s the strike starts at 2, the splash at 4.5, the splash ends at 5.5, phase 3 begins at
  // 7.5 and idle follows on the next frame.
  switch (tentacle->GetAttackPhase()) {
    case 0:
      if (t > delay) {
        tentacle->PlayTransitionState("Tentacle_Hit");
        tentacle->SetStrikeLanded(false);
        tentacle->SetAttackPhase(1);
      }
      break;
    case 1:
      if (t > delay + 2.5f) {
        // A tentacle has at most one splash: if one is still present it is kept and no sound
        // plays.
        if (!tentacle->GetSplash()) {
          SoundManager::GetInstance()->PlaySFXSound(SOUND_SFX_HIT_KRAKEN, 1.0f, tentacle->GetPosition(), 40.0f, 400.0f,
                                                    false);
          if (VisParticleEffectFile_cl* file =
                  VisParticleGroupManager_cl::GlobalManager().LoadFromFile("Particles\\kraken_splash.xml"))
            tentacle->SetSplash(file->CreateParticleEffectInstance(tentacle->GetPosition(), VisVector_cl(0, 0, 0)));
        }
        tentacle->SetAttackPhase(2);
      }
      break;
    case 2: {
      // The splash runs out from the tentacle over the sea.
      if (VisParticleEffect_cl* splash = tentacle->GetSplash())
        splash->SetPosition(tentacle->GetPosition() - tentacle->GetDirection() * (kSplashSpeed * (t - delay - 2.5f + 0.2f)));
      // Called on every frame past delay+3.5 for as long as the phase lasts.
      if (t > delay + 3.5f) tentacle->FinishSplash();
      // The flag limits the hit to one per attack, even though the boxes may overlap for many
      // frames.
      if (!tentacle->HasStrikeLanded() && BoxesOverlap(tentacle, player)) {
        VisObject3D_cl* kraken = tentacle->GetParent();
        player->MessageFunction(kMsgKrakenHit, reinterpret_cast<INT_PTR>(kraken), 0);
        tentacle->SetStrikeLanded(true);
      }
      if (t > delay + 5.5f) tentacle->SetAttackPhase(3);
      break;
    }
    default:
      tentacle->GetStateMachine()->ChangeState(TentacleIdleState::GetInstance());
      break;
  }
}

// Leaving early, for example to die, still ends the splash and clears the flag.
void TentacleAttackState::Exit(KrakenTentacleEntity* tentacle) {
  tentacle->FinishSplash();
  tentacle->SetStrikeLanded(false);
}

// ---- dive -------------------------------------------------------------------------------

TentacleDiveState::TentacleDiveState() { AddAllBut(this, true, true, false, true); }

void TentacleDiveState::Enter(KrakenTentacleEntity* tentacle) { Begin(tentacle, "Tentacle_Dive2"); }

void TentacleDiveState::Execute(KrakenTentacleEntity* tentacle, float dt) {
  const float t = Tick(tentacle, dt);
  StateMachine<KrakenTentacleEntity>* machine = tentacle->GetStateMachine();
  // The wait before hiding depends on how the dive began: 0 s after an attack, so it hides on the
  // next frame; 7.7 s after a rise; 4.7 s otherwise, such as from idle.
  const State<KrakenTentacleEntity>* previous = machine->GetPreviousState();
  float wait = 4.7f;
  if (previous == TentacleAttackState::GetInstance()) wait = 0.0f;
  else if (previous == TentacleRiseState::GetInstance()) wait = 7.7f;
  if (t >= wait) machine->ChangeState(TentacleHideState::GetInstance());
}

void TentacleDiveState::Exit(KrakenTentacleEntity*) {}

// ---- take hit ---------------------------------------------------------------------------

TentacleTakeHitState::TentacleTakeHitState() { AddAllBut(this, true, true, true, true); }

void TentacleTakeHitState::Enter(KrakenTentacleEntity* tentacle) { Begin(tentacle, nullptr); }
void TentacleTakeHitState::Execute(KrakenTentacleEntity* tentacle, float dt) { Tick(tentacle, dt); }
void TentacleTakeHitState::Exit(KrakenTentacleEntity*) {}

// ---- die --------------------------------------------------------------------------------

TentacleDieState::TentacleDieState() = default;

// Die lists no transitions, so the tentacle stays in it.
void TentacleDieState::Enter(KrakenTentacleEntity* tentacle) { Begin(tentacle, "Tentacle_Cut"); }

void TentacleDieState::Execute(KrakenTentacleEntity* tentacle, float dt) {
  // Once the tentacle is removed, time stops counting and nothing more happens.
  if (tentacle->IsRemoved()) return;
  // After 7.5 s of the cut animation the tentacle is hidden and marked removed, just once.
  if (Tick(tentacle, dt) >= 7.5f) {
    tentacle->SetVisibleBitmask(0);
    tentacle->SetRemoved(true);
  }
}

void TentacleDieState::Exit(KrakenTentacleEntity*) {}
