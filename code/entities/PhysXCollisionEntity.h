// A physics box placed to shape cloth: a cloth entity links to it and pins its
// cloth to its shapes, and a ship's configuration carries them to give the ship's
// actor collision shapes. It can be linked as a "Physics constraint", keeps its
// body in step with a parent it is attached to (a ship, for sails), and puts its
// shapes in collision group 0. Its body is kinematic unless its settings say
// otherwise.
#pragma once

#include "engine/physics/vPhysXEntity.h"

class PhysXCollisionEntity : public vPhysXEntity {
  V_DECLARE_DYNCREATE(PhysXCollisionEntity)
 public:
  PhysXCollisionEntity();
  ~PhysXCollisionEntity() override;

  // 11003 offers one link of type 1, "Physics constraint" ("physics_constraint");
  // 11004 always answers yes. Then the engine's own handling.
  void MessageFunction(int id, INT_PTR p1, INT_PTR p2) override;
  // The physics entity's own, then the set-up.
  void InitFunction() override;
  void OnDeserializationCallback(void* context) override;
  // With a body: a turned parent turns the body and moves it to its place under the
  // parent; a moved one moves it there (by the difference, only when there is one).
  // Then the engine's own following.
  void ModSysNotifyFunctionParentAltered(int flags) override;

  const VisVector_cl& GetOffsetFromParent() const { return m_vOffsetFromParent; }

 private:
  // The offset from the parent, the settings into the body, its shapes in group 0.
  void SetUp();

  VisVector_cl m_vOffsetFromParent{0, 0, 0, 1.0f};
  // The local rotation rebuilt from its own angles, kept for the local rotation it
  // came from: the parent turns every frame, the local rotation hardly ever.
  VisMatrix3x3_cl m_mLocalFrom;
  VisMatrix3x3_cl m_mLocalRebuilt;
  bool m_bLocalRebuilt = false;
};
