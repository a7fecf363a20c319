// A bird of the world map and sea scenes, flying towards a town or the player's
// ship and dropping a poop when close to it; its script drives it.
#pragma once

#include "core/BaseEntity.h"

#include "engine/base/VRefCounter.h"

class VisParticleEffectFile_cl;

class AnimalEntity : public BaseEntity {
  V_DECLARE_DYNCREATE(AnimalEntity)
 public:
  static constexpr const char* kPoopEffect = "Particles\\poop.xml";
  // Within this (in the x-y plane) the bird is close to its target.
  static constexpr float kCloseDistance = 40.0f;

  // Forgets a target that leaves the world.
  AnimalEntity();
  ~AnimalEntity() override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // The poop effect.
  void InitFunction() override;
  void CommonInit();
  // Nothing while inactive. Picks a target when it has none; close to it, picks anew
  // (with m_bFindNewTargets) and poops every cool-down (with m_bPooping); then flies on.
  void ThinkFunction() override;

  // What the bird flies towards; null for none (it picks one anew).
  void SetTarget(VisBaseEntity_cl* target) { m_pTarget = target; }
  VisBaseEntity_cl* GetTarget() const { return m_pTarget; }
  // On the world map or at sea a town within the maximum target distance, picked at
  // random; otherwise, or when the pick is the current target, the player's entity
  // when there is one. An inactive pick gives no target. Sets and returns it.
  VisBaseEntity_cl* FindNewTarget();

  // Yaw by the turn speed times the frame time.
  void TurnLeft();
  void TurnRight();
  // Along the forward axis (the negative first axis of its rotation), by speed times
  // the frame time; up and down along its up axis.
  void Advance(float speed);
  void AdvanceUp(float speed);
  void AdvanceDown(float speed);
  // Turns towards the target (or the position) and flies forward; towards a higher
  // position it also climbs.
  void MoveTowardsTarget();
  void MoveTowardsTarget(const VisVector_cl& position);
  // Restarts the poop timer and drops a poop where the bird is.
  void Poop();
  // The animation file's first sequence, looped at a random speed from 1 to 2 and
  // from a random point of its first second; the model's earlier sequences go.
  void LoadAnimation(const VString& file);

  float GetPoopTimer() const { return m_fPoopTimer; }
  VisParticleEffectFile_cl* GetPoopEffect() const { return m_spPoopEffect; }

 protected:
  static void BuildVarList(VARTABLE& t);

 private:
  // Turns towards the point in the x-y plane.
  void SteerTowards(const VisVector_cl& point);

  float m_fTurnSpeed = 10.0f;
  float m_fSpeed = 10.0f;
  float m_fMaxTargetDistance = 500.0f;
  VisBaseEntity_cl* m_pTarget = nullptr;
  BOOL m_bPooping = FALSE;
  float m_fPoopCooldown = 2.0f;
  float m_fPoopTimer = 2.0f;
  BOOL m_bFindNewTargets = TRUE;
  VSmartPtr<VisParticleEffectFile_cl> m_spPoopEffect;
};
