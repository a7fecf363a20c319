// 3-D objects: position, Euler angles kept in step with the rotation matrix, and a
// parent/child hierarchy in which children keep their local pose.
#include "engine/core/VisTypedEngineObject.h"

#include "engine/base/VArchive.h"
#include "engine/base/VisError.h"

#include <algorithm>

V_IMPLEMENT_DYNAMIC(VisObject3D_cl, VisTypedEngineObject_cl)

namespace {
const char kObject3DVersion = 1;

// Inverse of a rotation; the transpose when the matrix cannot be inverted.
VisMatrix3x3_cl InverseOf(const VisMatrix3x3_cl& m) {
  // A pure rotation's inverse equals its transpose; the transpose is used whenever Invert reports
  // failure.
  VisMatrix3x3_cl inv = m;
  if (!inv.Invert()) inv = m.GetTransposed();
  return inv;
}
}  // namespace

VisObject3D_cl::VisObject3D_cl() = default;

VisObject3D_cl::~VisObject3D_cl() {
  // Children stay where they are in the world.
  for (VisObject3D_cl* child : m_children) {
    // The parent pointer is cleared before the local pose is recomputed, so UpdateLocalFromWorld
    // copies the child's world pose into its local one and the child keeps its place.
    child->m_pParent = nullptr;
    child->UpdateLocalFromWorld();
  }
  m_children.clear();
  UnlinkFromParent();
}

void VisObject3D_cl::SetPosition(const VisVector_cl& pos) {
  m_vPosition = VisVector_cl(pos.x, pos.y, pos.z);
  // The world position is stored and the local one derived from it, so a parented object stays
  // here until its parent moves; children then follow with PARENT_ALTERED_POSITION.
  OnWorldPoseChanged();
  UpdateLocalFromWorld();
  UpdateChildren(PARENT_ALTERED_POSITION);
}

VisVector_cl VisObject3D_cl::GetOrientation() const {
  // With Euler angles off nothing is cached: every call derives the angles from the matrix.
  if (!m_bUseEuler) return m_mRotation.GetEulerAngles();
  // After the matrix changed, for example in UpdateWorldFromLocal, the angles are rebuilt once and
  // cached.
  if (m_bEulerStale) {
    m_vEuler = m_mRotation.GetEulerAngles();
    m_bEulerStale = false;
  }
  return m_vEuler;
}

void VisObject3D_cl::SetOrientation(const VisVector_cl& yawPitchRoll) {
  m_vEuler = VisVector_cl(yawPitchRoll.x, yawPitchRoll.y, yawPitchRoll.z);
  m_bEulerStale = false;
  // The matrix is rebuilt from the given angles in either mode, and those angles are what
  // GetOrientation returns next.
  m_mRotation.SetEulerAngles(m_vEuler.x, m_vEuler.y, m_vEuler.z);
  OnWorldPoseChanged();
  UpdateLocalFromWorld();
  UpdateChildren(PARENT_ALTERED_ROTATION);
}

void VisObject3D_cl::SetRotationMatrix(const VisMatrix3x3_cl& m) {
  SetRotationOnly(m);
  OnWorldPoseChanged();
  UpdateLocalFromWorld();
  UpdateChildren(PARENT_ALTERED_ROTATION);
}

void VisObject3D_cl::SetRotationOnly(const VisMatrix3x3_cl& m) {
  // With Euler angles on, the angles lead and the matrix is rebuilt from them; with
  // them off the matrix is kept exactly as given and the angles are worked out when
  // asked for.
  if (m_bUseEuler) {
    m_vEuler = m.GetEulerAngles();
    m_bEulerStale = false;
    m_mRotation.SetEulerAngles(m_vEuler.x, m_vEuler.y, m_vEuler.z);
  } else {
    m_mRotation = m;
    m_bEulerStale = true;
  }
}

void VisObject3D_cl::SetPositionAndRotation(const VisVector_cl& pos, const VisMatrix3x3_cl& m) {
  m_vPosition = VisVector_cl(pos.x, pos.y, pos.z);
  SetRotationOnly(m);
  OnWorldPoseChanged();
  UpdateLocalFromWorld();
  UpdateChildren(PARENT_ALTERED_POSITION | PARENT_ALTERED_ROTATION);
}

void VisObject3D_cl::SetDirection(const VisVector_cl& dir) {
  // A zero vector has no direction, so the call leaves the object untouched.
  if (dir.IsZero()) return;
  VisMatrix3x3_cl m;
  VisMath_cl::MatrixLookAt(m, VisVector_cl(0, 0, 0), dir, VisVector_cl(0, 0, 1));
  SetRotationMatrix(m);
}

void VisObject3D_cl::SetLocalPosition(const VisVector_cl& p) {
  // Without a parent the local pose is the world pose, so the world setter does the work.
  if (!m_pParent) {
    SetPosition(p);
    return;
  }
  m_vLocalPosition = VisVector_cl(p.x, p.y, p.z);
  // Only the world position is recomputed; the rotation is unchanged, so children get just the
  // position flag.
  UpdateWorldFromLocal(false);
  UpdateChildren(PARENT_ALTERED_POSITION);
}

void VisObject3D_cl::SetLocalOrientation(const VisVector_cl& yawPitchRoll) {
  if (!m_pParent) {
    SetOrientation(yawPitchRoll);
    return;
  }
  m_mLocalRotation.SetEulerAngles(yawPitchRoll.x, yawPitchRoll.y, yawPitchRoll.z);
  UpdateWorldFromLocal(true);
  UpdateChildren(PARENT_ALTERED_POSITION | PARENT_ALTERED_ROTATION);
}

void VisObject3D_cl::ResetLocalTransformation() {
  if (!m_pParent) {
    // Two setter calls, so children are notified twice.
    SetPosition(VisVector_cl(0, 0, 0));
    SetOrientation(VisVector_cl(0, 0, 0));
    return;
  }
  m_vLocalPosition = VisVector_cl(0, 0, 0);
  m_mLocalRotation.SetIdentity();
  UpdateWorldFromLocal(true);
  UpdateChildren(PARENT_ALTERED_POSITION | PARENT_ALTERED_ROTATION);
}

bool VisObject3D_cl::IsAncestorOf(const VisObject3D_cl* obj) const {
  // Walks up from obj, so it is also true when obj is this object itself.
  for (const VisObject3D_cl* p = obj; p; p = p->m_pParent)
    if (p == this) return true;
  return false;
}

void VisObject3D_cl::UnlinkFromParent() {
  if (!m_pParent) return;
  auto& siblings = m_pParent->m_children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  m_pParent = nullptr;
}

void VisObject3D_cl::AttachToParent(VisObject3D_cl* parent) {
  if (parent == m_pParent) return;
  // If B is A's child, A.AttachToParent(B) walks B then A, finds A and is refused;
  // A.AttachToParent(A) is refused the same way.
  if (parent && IsAncestorOf(parent)) {
    // A loop in the hierarchy would make every update recurse forever.
    Vision::Error.Warning("AttachToParent: %s cannot become a child of itself or of its own child",
                          GetClassTypeName());
    return;
  }
  UnlinkFromParent();
  m_pParent = parent;
  if (parent) parent->m_children.push_back(this);
  // The local pose is derived from the unchanged world pose, so attaching, or detaching with a
  // null parent, never moves the object.
  UpdateLocalFromWorld();
}

void VisObject3D_cl::ModSysNotifyFunctionParentAltered(int flags) {
  if (!m_pParent) return;
  // Bits 2 and 8 of flags count as a rotation change, bits 1 and 4 as a position change; a call
  // with neither returns early.
  const bool rotation = (flags & (2 | 8)) != 0;
  if (!rotation && !(flags & (1 | 4))) return;
  UpdateWorldFromLocal(rotation);
  // A parent rotation also moves this object's position, so children always get
  // PARENT_ALTERED_POSITION, plus the rotation flag when it applies.
  UpdateChildren(PARENT_ALTERED_POSITION | (rotation ? PARENT_ALTERED_ROTATION : 0));
}

void VisObject3D_cl::NotifyChildren(int flags) {
  // A child may detach itself while following: walk a copy, kept on the stack when small.
  const size_t n = m_children.size();
  VisObject3D_cl* few[64];
  std::vector<VisObject3D_cl*> many;
  VisObject3D_cl** children = few;
  // For example, 3 children are copied into the stack array, while 65 use a heap copy.
  if (n <= 64) {
    std::copy(m_children.begin(), m_children.end(), few);
  } else {
    many = m_children;
    children = many.data();
  }
  // Each child lies elsewhere in memory: all are asked for before the first follows.
  for (size_t i = 0; i < n; ++i)
    for (size_t line = 0; line < sizeof(VisObject3D_cl); line += 64)
      __builtin_prefetch(reinterpret_cast<const char*>(children[i]) + line);
  // A child that detached while an earlier sibling was following is skipped, because its parent
  // pointer no longer points here.
  for (size_t i = 0; i < n; ++i)
    if (children[i]->m_pParent == this) children[i]->ModSysNotifyFunctionParentAltered(flags);
}

void VisObject3D_cl::UpdateLocalFromWorld() {
  if (!m_pParent) {
    m_vLocalPosition = m_vPosition;
    m_mLocalRotation = m_mRotation;
    return;
  }
  const VisMatrix3x3_cl inv = InverseOf(m_pParent->m_mRotation);
  // Example: a parent at (10,0,0) with identity rotation and this object at (12,0,0) give local
  // position (2,0,0).
  m_vLocalPosition = inv * (m_vPosition - m_pParent->m_vPosition);
  m_mLocalRotation = inv * m_mRotation;
}

void VisObject3D_cl::UpdateWorldFromLocal(bool rotation) {
  if (!m_pParent) return;
  // The reverse of UpdateLocalFromWorld: with the parent unrotated at (10,0,0) and local (2,0,0),
  // the world position becomes (12,0,0).
  m_vPosition = m_pParent->m_vPosition + m_pParent->m_mRotation * m_vLocalPosition;
  if (rotation) {
    m_mRotation = m_pParent->m_mRotation * m_mLocalRotation;
    // Only the matrix is composed; the angles are marked stale and recomputed from it when next
    // asked for, even in Euler mode.
    m_bEulerStale = true;
  }
  OnWorldPoseChanged();
}

void VisObject3D_cl::Serialize(VArchive& ar) {
  VisTypedEngineObject_cl::Serialize(ar);
  if (ar.IsSaving()) {
    ar << kObject3DVersion;
    // Stale angles are refreshed first, so the saved angles match the saved matrix.
    if (m_bEulerStale) {
      m_vEuler = m_mRotation.GetEulerAngles();
      m_bEulerStale = false;
    }
    ar << m_vPosition << m_vEuler << m_bUseEuler;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) ar << m_mRotation.m[r][c];
    return;
  }
  char version = 0;
  ar >> version;
  // Example: a saved version of 0 or 2 is refused and the archive is marked failed, leaving the
  // object as it was.
  if (version < 1 || version > kObject3DVersion) {
    Vision::Error.Warning("%s: unsupported 3-D object version %d", GetClassTypeName(), (int)version);
    ar.MarkFailed();
    return;
  }
  VisVector_cl pos, euler;
  bool useEuler = true;
  VisMatrix3x3_cl rot;
  ar >> pos >> euler >> useEuler;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) ar >> rot.m[r][c];
  // A failed read returns before any member changes, so the object keeps its previous pose.
  if (!ar.IsOK()) return;
  // Angles and matrix come back exactly as saved, whichever of them leads.
  m_bUseEuler = useEuler;
  m_vEuler = VisVector_cl(euler.x, euler.y, euler.z);
  m_bEulerStale = false;
  m_mRotation = rot;
  OnWorldPoseChanged();
  UpdateLocalFromWorld();
  UpdateChildren(PARENT_ALTERED_ROTATION);
  // The position is set last, through SetPosition, which derives the local pose from both restored
  // values and passes the position change on to children.
  SetPosition(pos);
}
