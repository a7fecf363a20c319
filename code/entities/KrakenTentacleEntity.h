// One tentacle of the kraken: hides under water, rises near the player's ship,
// idles, threatens and strikes it, dives away, and dies under cannon fire. Its
// states play the named states of the tentacle's transition table.
#pragma once

#include "core/BaseEntity.h"
#include "core/StateMachine.h"
#include "entities/TransitionTableAnimated.h"

#include "engine/base/VRefCounter.h"

class KrakenEntity;
class VisParticleEffect_cl;

class KrakenTentacleEntity : public BaseEntity, public TransitionTableAnimated<KrakenTentacleEntity> {
  V_DECLARE_DYNCREATE(KrakenTentacleEntity)
 public:
  static constexpr int kStartHitPoints = 100;
  static constexpr float kHitSoundCooldown = 0.3f;

  KrakenTentacleEntity();
  ~KrakenTentacleEntity() override;

  // A machine starting hidden, polygon-accurate traces, a turn speed of its own.
  void InitFunction() override;
  // Paused with the game; otherwise the states run and it turns towards the player.
  void ThinkFunction() override;
  // A loaded one traces by polygons again.
  void OnDeserializationCallback(void* context) override;

  // Cannon fire: ignored while hidden; at below 1 hit point the tentacle dies.
  void TakeHit(int damage);
  // Turns towards the side of its facing line on which the target lies.
  void FaceTarget(VisBaseEntity_cl* target);
  void TurnLeft();
  void TurnRight();

  // The kraken it belongs to (its parent), or null.
  KrakenEntity* GetKraken() const;
  StateMachine<KrakenTentacleEntity>* GetStateMachine() const { return m_pStateMachine; }

  // State data.
  float GetTimeInState() const { return m_fTimeInState; }
  void SetTimeInState(float t) { m_fTimeInState = t; }
  int GetAttackPhase() const { return m_iAttackPhase; }
  void SetAttackPhase(int phase) { m_iAttackPhase = phase; }
  int GetHitPoints() const { return m_iHitPoints; }
  void SetHitPoints(int hp) { m_iHitPoints = hp; }
  bool IsRemoved() const { return m_bRemoved; }
  void SetRemoved(bool removed) { m_bRemoved = removed; }
  float GetIdleWait() const { return m_fIdleWait; }
  void SetIdleWait(float t) { m_fIdleWait = t; }
  float GetAttackDelay() const { return m_fAttackDelay; }
  void SetAttackDelay(float t) { m_fAttackDelay = t; }
  float GetHitSoundCooldown() const { return m_fHitSoundCooldown; }
  float GetTurnSpeed() const { return m_fTurnSpeed; }
  void SetTurnSpeed(float degreesPerSecond) { m_fTurnSpeed = degreesPerSecond; }
  bool HasStrikeLanded() const { return m_bStrikeLanded; }
  void SetStrikeLanded(bool landed) { m_bStrikeLanded = landed; }
  // The splash of a strike, while it runs.
  VisParticleEffect_cl* GetSplash() const { return m_spSplash; }
  void SetSplash(VisParticleEffect_cl* splash);
  // Ends and lets go of a running splash.
  void FinishSplash();

 private:
  VSmartPtr<VisParticleEffect_cl> m_spSplash;
  StateMachine<KrakenTentacleEntity>* m_pStateMachine = nullptr;
  float m_fTimeInState = 0.0f;
  int m_iAttackPhase = 0;
  int m_iHitPoints = kStartHitPoints;
  bool m_bRemoved = false;
  bool m_bStrikeLanded = false;
  float m_fIdleWait = 0.0f;
  float m_fAttackDelay = 0.0f;
  float m_fHitSoundCooldown = -1.0f;
  float m_fTurnSpeed = 18.0f;
};
