// The monkey army of the boss Queen Doruzuza: a figure that sits, wanders along one
// of three prepared paths, rushes at the player's hero when he comes near and
// punches him, and vanishes once it reaches the monkey cannon.
#pragma once

#include "core/BaseEntity.h"
#include "core/StateMachine.h"
#include "entities/TransitionTableAnimated.h"

#include "engine/base/VRefCounter.h"

class VSoundObject;

class QueenDoruzuzaArmyEntity : public BaseEntity, public TransitionTableAnimated<QueenDoruzuzaArmyEntity> {
  V_DECLARE_DYNCREATE(QueenDoruzuzaArmyEntity)
 public:
  static constexpr const char* kTransitions = "models\\Nature\\Fauna\\Monkey.vTransition";
  // Within this (planar) of the entity "MonkeyCannon" the army is gone.
  static constexpr float kCannonReach = 15.0f;

  QueenDoruzuzaArmyEntity();
  ~QueenDoruzuzaArmyEntity() override;

  // Transition table, a machine sitting, the nation of the current town, polygon traces.
  void InitFunction() override;
  // States, the rush sound, the march, and the end at the monkey cannon.
  void ThinkFunction() override;
  // A loaded one traces by polygons again.
  void OnDeserializationCallback(void* context) override;

  // Only while a player entity exists: 0 a random direction, 1 towards the player,
  // 2 towards the point. The army walks along its negative x axis: that is what
  // turns to the target.
  void TurnFaceToFixedDirection(int mode, const VisVector_cl& point);
  // Follows one of "MonkeyPath1" to "MonkeyPath3", each as likely; false without an
  // InfantryPathComponent or such a path.
  bool FollowRandomPath();

  StateMachine<QueenDoruzuzaArmyEntity>* GetStateMachine() const { return m_pStateMachine; }
  float GetTotalTime() const { return m_fTotalTime; }
  float GetTimeInState() const { return m_fTimeInState; }
  void SetTimeInState(float t) { m_fTimeInState = t; }
  float GetSitTime() const { return m_fSitTime; }
  void SetSitTime(float t) { m_fSitTime = t; }
  float GetRushTimeLimit() const { return m_fRushTimeLimit; }
  void SetRushTimeLimit(float t) { m_fRushTimeLimit = t; }
  float GetPunchDelay() const { return m_fPunchDelay; }
  void SetPunchDelay(float t) { m_fPunchDelay = t; }
  bool HasPunched() const { return m_bPunched; }
  void SetPunched(bool punched) { m_bPunched = punched; }
  bool IsMoving() const { return m_bMoving; }
  void SetMoving(bool moving) { m_bMoving = moving; }
  float GetMovingSpeed() const { return m_fMovingSpeed; }
  void SetMovingSpeed(float speed) { m_fMovingSpeed = speed; }
  bool GetFaceAlongPath() const { return m_bFaceAlongPath; }
  void SetFaceAlongPath(bool on) { m_bFaceAlongPath = on; }
  VSoundObject* GetRushSound() const { return m_spRushSound; }

 private:
  StateMachine<QueenDoruzuzaArmyEntity>* m_pStateMachine = nullptr;
  float m_fTotalTime = 0.0f;
  float m_fTimeInState = 0.0f;
  float m_fSitTime = 0.0f;
  float m_fRushTimeLimit = 0.0f;
  float m_fPunchDelay = 0.0f;
  bool m_bPunched = false;
  bool m_bMoving = false;
  float m_fMovingSpeed = 0.0f;
  bool m_bFaceAlongPath = false;
  VSmartPtr<VSoundObject> m_spRushSound;
};
