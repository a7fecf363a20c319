// The physics plug-in's physics entity: an entity whose rigid body (vPhysXRigidBody)
// it makes from its own settings when it initialises or has been loaded. The
// settings are engine variables: mass, box size (full extents) and local offset of
// the box (both scaled with the entity), shape type, physics mode, collision
// bitmask, contact report and the actor's name. Changing them (or the scaling)
// later goes to the body through ApplySettingsToBody.
#pragma once

#include "engine/base/VString.h"
#include "engine/core/VisBaseEntity.h"

class vPhysXRigidBody;

class VBASE_IMPEXP vPhysXEntity : public VisBaseEntity_cl {
  V_DECLARE_DYNCREATE(vPhysXEntity)
 public:
  vPhysXEntity();
  ~vPhysXEntity() override;

  // The body from the settings.
  void InitFunction() override;
  // A loaded entity's body (made while its data was read, before its pose was) is
  // given the settings and the entity's pose.
  void OnDeserializationCallback(void* context) override;

  vPhysXRigidBody* GetRigidBody() const;
  // Makes the body when the entity has none and copies every setting into it; a
  // value the body already has is not set again (which would rebuild its actor).
  vPhysXRigidBody* ApplySettingsToBody();

  void SetMass(float mass) { m_fMass = mass; }
  float GetMass() const { return m_fMass; }
  void SetBoxSize(const VisVector_cl& size) { m_vBoxSize = size; }
  const VisVector_cl& GetBoxSize() const { return m_vBoxSize; }
  void SetLocalOffset(const VisVector_cl& offset) { m_vLocalOffset = offset; }
  const VisVector_cl& GetLocalOffset() const { return m_vLocalOffset; }
  void SetShapeType(int type) { m_iShapeType = type; }
  int GetShapeType() const { return m_iShapeType; }
  void SetPhysicsMode(int mode) { m_iPhysicsMode = mode; }
  int GetPhysicsMode() const { return m_iPhysicsMode; }
  void SetCollisionBitmask(unsigned mask) { m_iCollisionBitmask = (int)mask; }
  unsigned GetCollisionBitmask() const { return (unsigned)m_iCollisionBitmask; }
  void SetContactReport(int report) { m_iContactReport = report; }
  int GetContactReport() const { return m_iContactReport; }
  void SetActorName(const char* name) { m_sActorName = name; }
  const char* GetActorName() const { return m_sActorName.AsChar(); }

  // Entity data, then version byte 1 and the settings in the order above.
  void Serialize(VArchive& ar) override;

 protected:
  static void BuildVarList(VARTABLE& t);

  float m_fMass = 1.0f;
  VisVector_cl m_vBoxSize{1.0f, 1.0f, 1.0f};
  VisVector_cl m_vLocalOffset{0.0f, 0.0f, 0.0f};
  int m_iShapeType = 0;
  int m_iPhysicsMode = 0;
  int m_iCollisionBitmask = -1;
  int m_iContactReport = 2;
  VString m_sActorName;
};
