// Physics entities: their settings and the rigid body made from them.
#include "engine/physics/vPhysXEntity.h"

#include "engine/base/VArchive.h"
#include "engine/base/VarTable.h"
#include "engine/base/VisError.h"
#include "engine/physics/NxActor.h"
#include "engine/physics/vPhysXRigidBody.h"

#include <cmath>

V_IMPLEMENT_DYNCREATE_VARS(vPhysXEntity, VisBaseEntity_cl, &vPhysXEntity::BuildVarList)

namespace {
// Version byte written ahead of the settings on save; a load accepts only values from 1 up to this
// one.
const char kPhysXEntityVersion = 1;
}  // namespace

// Each default here matches the member initialiser in the header, so a new entity and one built
// from its variable table start with the same settings.
void vPhysXEntity::BuildVarList(VARTABLE& t) {
  VAR_FLOAT(t, vPhysXEntity, m_fMass, "Mass of the body", "1.0");
  VAR_VECTOR(t, vPhysXEntity, m_vBoxSize, "Size of the box (full extents)", "1/1/1");
  VAR_VECTOR(t, vPhysXEntity, m_vLocalOffset, "Offset of the box from the entity", "0/0/0");
  VAR_INT(t, vPhysXEntity, m_iShapeType, "Shape type (0 box, 3 convex, 4 cooked)", "0");
  VAR_INT(t, vPhysXEntity, m_iPhysicsMode, "Physics mode (0 dynamic, 2 kinematic)", "0");
  VAR_INT(t, vPhysXEntity, m_iCollisionBitmask, "Collision bitmask", "-1");
  VAR_INT(t, vPhysXEntity, m_iContactReport, "Contact report (0 none)", "2");
  VAR_STRING(t, vPhysXEntity, m_sActorName, "Name of the actor", "");
}

vPhysXEntity::vPhysXEntity() = default;

vPhysXEntity::~vPhysXEntity() = default;

vPhysXRigidBody* vPhysXEntity::GetRigidBody() const { return Components<vPhysXRigidBody>(); }

void vPhysXEntity::InitFunction() {
  VisBaseEntity_cl::InitFunction();
  ApplySettingsToBody();
}

void vPhysXEntity::OnDeserializationCallback(void* context) {
  VisBaseEntity_cl::OnDeserializationCallback(context);
  // The pose is set only when a body exists; if the body could not be added, the loaded entity
  // simply has no body.
  if (vPhysXRigidBody* body = ApplySettingsToBody()) body->SetPose(GetPosition(), GetRotationMatrix());
}

vPhysXRigidBody* vPhysXEntity::ApplySettingsToBody() {
  // The box is scaled with the entity.
  const VisVector_cl& s = GetScaling();
  // Extents use the absolute scale, so mirroring never gives a negative size, but the offset keeps
  // the sign: size 2/1/1, offset 1/0/0 and scaling -1/2/1 give box 2/2/1 and offset -1/0/0.
  const VisVector_cl box(m_vBoxSize.x * std::fabs(s.x), m_vBoxSize.y * std::fabs(s.y), m_vBoxSize.z * std::fabs(s.z));
  const VisVector_cl offset(m_vLocalOffset.x * s.x, m_vLocalOffset.y * s.y, m_vLocalOffset.z * s.z);
  vPhysXRigidBody* body = GetRigidBody();
  if (!body) {
    body = new vPhysXRigidBody();
    // The settings first, so that the actor is made once.
    body->SetMass(m_fMass);
    body->SetShapeType(m_iShapeType);
    body->SetBoxSize(box);
    body->SetLocalOffset(offset);
    body->SetPhysicsMode(m_iPhysicsMode);
    // A body the entity refuses is disposed here, and nullptr tells callers there is nothing to
    // pose.
    if (!AddComponent(body)) {
      body->DisposeObject();
      return nullptr;
    }
  }
  // For a body created just above, these compare equal and do nothing; the exact float compare
  // means any change, however small, rebuilds.
  if (body->GetMass() != m_fMass) body->SetMass(m_fMass);
  if (body->GetShapeType() != m_iShapeType) body->SetShapeType(m_iShapeType);
  if (body->GetBoxSize() != box) body->SetBoxSize(box);
  if (body->GetLocalOffset() != offset) body->SetLocalOffset(offset);
  if (body->GetPhysicsMode() != m_iPhysicsMode) body->SetPhysicsMode(m_iPhysicsMode);
  // The collision bitmask is not set at creation, so this is its first assignment for a new body;
  // the default -1 becomes all bits set.
  if (body->GetCollisionBitmask() != GetCollisionBitmask()) body->SetCollisionBitmask(GetCollisionBitmask());
  // Set on every call, without the equality check the other settings get.
  body->SetContactReport(m_iContactReport);
  // An empty name leaves the actor's current name untouched.
  if (NxActor* actor = body->GetActor(); actor && !m_sActorName.IsEmpty()) actor->setName(m_sActorName.AsChar());
  return body;
}

void vPhysXEntity::Serialize(VArchive& ar) {
  VisBaseEntity_cl::Serialize(ar);
  if (ar.IsSaving()) {
    ar << kPhysXEntityVersion << m_fMass << m_vBoxSize << m_vLocalOffset << m_iShapeType << m_iPhysicsMode
       << m_iCollisionBitmask << m_iContactReport << m_sActorName;
    return;
  }
  char version = 0;
  ar >> version;
  if (version < 1 || version > kPhysXEntityVersion) {
    Vision::Error.Warning("vPhysXEntity: unsupported version %d", (int)version);
    // The archive is marked failed and the settings keep their earlier values.
    ar.MarkFailed();
    return;
  }
  // Must read in exactly the order written on save.
  ar >> m_fMass >> m_vBoxSize >> m_vLocalOffset >> m_iShapeType >> m_iPhysicsMode >> m_iCollisionBitmask >>
      m_iContactReport >> m_sActorName;
}
