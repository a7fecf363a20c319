// Cannon mount points: the muzzle offset, the special-cannon switch, the debug
// cross, and the relay of every message up to the ship.
#include "entities/CannonEntity.h"

#include "components/CannonComponent.h"
#include "entities/ShipEntity.h"
#include "Managers/SaveGameManager.h"

#include "engine/base/VArchive.h"
#include "engine/base/VarTable.h"
#include "engine/base/VisError.h"
#include "engine/os/VOs.h"

#include <cstring>

namespace {
// Written as the saved block's version; the reader below takes the offset and the two switches
// only from a block that carries version 2's fields.
const char kCannonEntityVersion = 2;
const float kDebugCrossHalf = 1.0f;
const uint32_t kDebugLineColour = 0xffd000ff;  // amber
}  // namespace

V_IMPLEMENT_DYNCREATE_VARS(CannonEntity, VisBaseEntity_cl, &CannonEntity::BuildVarList)

void CannonEntity::BuildVarList(VARTABLE& t) {
  // The muzzle offset is in the mount's own space: DebugDraw turns it by the rotation before
  // adding the position.
  VAR_VECTOR(t, CannonEntity, m_vOffset, "Cannonball offset", "0/0/0");
  V_DEFINE_VAR(t, CannonEntity, m_bSpecialCannon, VULPTYPE_BOOL, "Treat as special cannon for special weapons", "FALSE",
               nullptr);
  V_DEFINE_VAR(t, CannonEntity, m_bDebugDraw, VULPTYPE_BOOL, "debug drawing", "FALSE", nullptr);
}

CannonEntity::CannonEntity() {
  SetUseEulerAngles(false);
  // A mount has no think or pre-think function, and a ship carries many: both
  // passes skip it.
  SetThinkFunctionStatus(false);
  SetPreThinkFunctionStatus(false);
}

CannonEntity::~CannonEntity() { LeaveShipsSpecialCannon(); }

void CannonEntity::DeInitFunction() {
  LeaveShipsSpecialCannon();
  VisBaseEntity_cl::DeInitFunction();
}

void CannonEntity::LeaveShipsSpecialCannon() {
  VisObject3D_cl* parent = GetParent();
  if (!parent || !parent->IsOfType(ShipEntity::GetClassTypeId())) return;
  ShipEntity* ship = static_cast<ShipEntity*>(parent);
  if (CannonComponent* special = ship->GetSpecialCannon(); special && special->GetOwner() == this)
    ship->SetSpecialCannon(nullptr);
}

void CannonEntity::MessageFunction(int id, INT_PTR p1, INT_PTR p2) {
  if (id == VIS_MSG_EDITOR_PROPERTYCHANGED) {
    const char* name = reinterpret_cast<const char*>(p1);
    const char* value = reinterpret_cast<const char*>(p2);
    // Only m_bDebugDraw is taken from an editor property change, and only the exact text "TRUE"
    // turns it on; the return keeps this message from the parent and from the base entity.
    if (name && _stricmp(name, "m_bDebugDraw") == 0) m_bDebugDraw = value && std::strcmp(value, "TRUE") == 0 ? 1 : 0;
    return;
  }
  // Physics contacts are dropped here: neither relayed to the ship nor handled by the base entity.
  if (id == VIS_MSG_PHYSICS_CONTACT) return;
  VisObject3D_cl* parent = GetParent();
  // The parent gets every other message with this mount as p2; one whose p2 is the parent itself
  // is not sent back, so parent and mount do not bounce it between them.
  if (parent && reinterpret_cast<INT_PTR>(parent) != p2)
    parent->MessageFunction(id, p1, reinterpret_cast<INT_PTR>(this));
  VisBaseEntity_cl::MessageFunction(id, p1, p2);
}

void CannonEntity::EditorThinkFunction() {
  // The cross is drawn only while every visibility bit is set.
  if (m_bDebugDraw && GetVisibleBitmask() == 0xffffffffu) DebugDraw();
}

void CannonEntity::DebugDraw() {
  // The muzzle is position plus rotated offset: a mount at (10, 0, 0) with no rotation and offset
  // (0, 0, 2) draws its cross at (10, 0, 2).
  const VisVector_cl muzzle = GetPosition() + GetRotationMatrix() * m_vOffset;
  // One line per axis, each 2 units long, centred on the muzzle.
  for (int axis = 0; axis < 3; ++axis) {
    VisVector_cl a = muzzle, b = muzzle;
    a[axis] -= kDebugCrossHalf;
    b[axis] += kDebugCrossHalf;
    Vision::Message.DrawSingleLine(a.x, a.y, a.z, b.x, b.y, b.z, kDebugLineColour, 1.0f);
  }
}

void CannonEntity::Serialize(VArchive& ar) {
  if (ar.IsSaving()) {
    // Archives carry both think switches on, as the bundled ship configurations
    // do; the mount itself keeps them off.
    SetThinkFunctionStatus(true);
    SetPreThinkFunctionStatus(true);
    VisBaseEntity_cl::Serialize(ar);
    SetThinkFunctionStatus(false);
    SetPreThinkFunctionStatus(false);
  } else {
    VisBaseEntity_cl::Serialize(ar);
    SetThinkFunctionStatus(false);
    SetPreThinkFunctionStatus(false);
  }
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kCannonEntityVersion);
    ar << m_vOffset << m_bDebugDraw << m_bSpecialCannon;
    SaveGameManagerProto::EndBlock(ar);
    // Saving also switches the debug cross off.
    m_bDebugDraw = 0;
    return;
  }
  SavedBlockReader block(ar, "CannonEntity", kCannonEntityVersion);
  if (!block.IsOpen()) return;
  VisVector_cl offset;
  int debugDraw = 0, special = 0;
  if (block.Has(2)) ar >> offset >> debugDraw >> special;
  // Nothing is assigned unless the block reads to its end and carries version 2's fields;
  // otherwise the current offset and switches stay.
  if (!block.End() || !block.Has(2)) return;
  m_vOffset = offset;
  m_bDebugDraw = debugDraw;
  m_bSpecialCannon = special;
}
