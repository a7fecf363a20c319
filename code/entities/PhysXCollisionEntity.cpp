// Physics collision entities: their links, set-up and parent following.
#include "entities/PhysXCollisionEntity.h"

#include "engine/physics/NxActor.h"
#include "engine/physics/vPhysXRigidBody.h"

V_IMPLEMENT_DYNCREATE(PhysXCollisionEntity, vPhysXEntity)

namespace {
// Element by element; a matrix holding a NaN never matches, so it is rebuilt.
bool SameMatrix(const VisMatrix3x3_cl& a, const VisMatrix3x3_cl& b) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (!(a.m[r][c] == b.m[r][c])) return false;
  return true;
}
}  // namespace

PhysXCollisionEntity::PhysXCollisionEntity() { m_iPhysicsMode = VPHYSX_MODE_KINEMATIC; }

PhysXCollisionEntity::~PhysXCollisionEntity() = default;

void PhysXCollisionEntity::MessageFunction(int id, INT_PTR p1, INT_PTR p2) {
  if (id == VIS_MSG_EDITOR_GETLINKS) {
    if (auto* slots = reinterpret_cast<VisLinkSlots*>(p1))
      slots->assign(1, VisLinkSlot{"Physics constraint", "physics_constraint", 1});
  } else if (id == VIS_MSG_EDITOR_CANLINK) {
    if (auto* answer = reinterpret_cast<bool*>(p2)) *answer = true;
  }
  vPhysXEntity::MessageFunction(id, p1, p2);
}

void PhysXCollisionEntity::InitFunction() {
  vPhysXEntity::InitFunction();
  SetUp();
}

void PhysXCollisionEntity::OnDeserializationCallback(void* context) {
  vPhysXEntity::OnDeserializationCallback(context);
  SetUp();
}

void PhysXCollisionEntity::SetUp() {
  if (VisObject3D_cl* parent = GetParent()) {
    m_vOffsetFromParent = GetPosition() - parent->GetPosition();
    m_vOffsetFromParent.w = 1.0f;
  }
  vPhysXRigidBody* body = ApplySettingsToBody();
  // Only the cloth, not the rest of the world, meets these shapes.
  if (body) body->SetCollisionGroup(0);
}

void PhysXCollisionEntity::ModSysNotifyFunctionParentAltered(int flags) {
  VisObject3D_cl* parent = GetParent();
  vPhysXRigidBody* physics = GetRigidBody();
  if (physics && parent) {
    // The pose under the parent, which the body's own pose must not overwrite.
    const VisVector_cl localPosition = m_vLocalPosition;
    const VisMatrix3x3_cl localRotation = m_mLocalRotation;
    const VisVector_cl target = parent->GetPosition() + parent->GetRotationMatrix() * localPosition;
    // A parent tells of its position and then of its rotation: a move asked for and
    // not yet made counts as made.
    const VisVector_cl bodyPosition = physics->GetPosition();
    const VisVector_cl delta = target - (bodyPosition + physics->GetPendingMotionDelta());
    if (flags & (2 | 8)) {
      if (!m_bLocalRebuilt || !SameMatrix(m_mLocalFrom, localRotation)) {
        const VisVector_cl euler = localRotation.GetEulerAngles();
        m_mLocalRebuilt.SetEulerAngles(euler.x, euler.y, euler.z);
        m_mLocalFrom = localRotation;
        m_bLocalRebuilt = true;
      }
      physics->IncMotionDelta(delta);
      const VisMatrix3x3_cl rotation = parent->GetRotationMatrix() * m_mLocalRebuilt;
      // The engine's following below sets this entity's own pose from the parent, so
      // a box body turns its actor alone (as the body's pose setter places it) and the
      // entity is not posed twice. With children of its own, which may look at the
      // pose in between, or another shape, the body poses the entity as well.
      if (GetNumChildren() != 0 || physics->GetShapeType() != VPHYSX_SHAPETYPE_BOX ||
          !physics->PlaceActor(bodyPosition, rotation))
        physics->SetRotationMatrix(rotation);
    } else if ((flags & (1 | 4)) && !delta.IsZero()) {
      physics->IncMotionDelta(delta);
    }
    m_vLocalPosition = localPosition;
    m_mLocalRotation = localRotation;
  }
  vPhysXEntity::ModSysNotifyFunctionParentAltered(flags);
}
