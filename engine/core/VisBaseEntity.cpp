// The engine entity: joining and leaving the world, unique ids, the model, boxes and
// the saved engine data.
#include "engine/core/VisBaseEntity.h"

#include "engine/base/VArchive.h"
#include "engine/base/VisError.h"
#include "engine/base/VisFile.h"
#include "engine/core/IVisPhysicsObject.h"
#include "engine/core/VDynamicMesh.h"
#include "engine/core/VScriptManager.h"
#include "engine/core/VisAnimConfig.h"
#include "engine/core/TriggerBoxEntity.h"
#include "engine/core/VisAnimManager.h"
#include "engine/core/VisGame.h"
#include "engine/render/VShaderLibrary.h"
#include "engine/core/VisZone.h"

V_IMPLEMENT_DYNCREATE(VisBaseEntity_cl, VisObject3D_cl)

namespace {
// 2: the script instance follows the entity's data.
const char kEntityVersion = 2;

// The values are listed one by one because the enum is not contiguous (polygons is 7). A range
// check would let 4 to 6 through.
bool IsKnownTraceAccuracy(int v) {
  return v == VIS_TRACEACC_NOCOLLISION || v == VIS_TRACEACC_AABOX || v == VIS_TRACEACC_OBOX ||
         v == VIS_TRACEACC_SPHERE || v == VIS_TRACEACC_POLYGONS;
}
}  // namespace

// The base constructor runs before any derived constructor body, so the entity is already in the
// world table while the derived part is still being built.
VisBaseEntity_cl::VisBaseEntity_cl() {
  Vision::Game.AddEntity(this);
}

VisBaseEntity_cl::~VisBaseEntity_cl() {
  // Deleted directly rather than through the world: leave the table all the same.
  if (m_iNumber >= 0) Vision::Game.Unlist(this);
  // Only an entity that holds a trace-candidate entry is taken out of that list.
  if (m_iTraceCandidate >= 0) Vision::Game.GetTraceCandidates().Remove(this);
  // Its zone must not hand out a dead entity.
  if (m_pParentZone) m_pParentZone->OnEntityDestroyed(this);
  // No animation may keep delivering to a dead entity.
  VisAnimManager_cl::NotifyEntityDestroyed(this);
  // Nor may a trigger box keep watching it.
  TriggerBoxEntity_cl::NotifyEntityDestroyed(this);
  // These calls drop the references the entity holds on its configuration and its model.
  SetAnimConfig(nullptr);
  SetMesh((VDynamicMesh*)nullptr);
}

void VisBaseEntity_cl::SetAnimConfig(VisAnimConfig_cl* cfg) {
  // Setting the same pointer again returns early, which avoids a pointless release and re-add and
  // a spurious trace refresh.
  if (cfg == m_pAnimConfig) return;
  if (cfg) cfg->AddRef();
  VisAnimConfig_cl* old = m_pAnimConfig;
  m_pAnimConfig = cfg;
  if (old) old->Release();
  // A polygon trace meets the vertices the configuration's deformers wrote.
  if (m_eTraceAccuracy == VIS_TRACEACC_POLYGONS) TraceShapeChanged();
}

const float* VisBaseEntity_cl::GetDeformedVertexPositions() const {
  const VisVertexAnimResult_cl* result = m_pAnimConfig ? m_pAnimConfig->GetVertexAnimResult() : nullptr;
  // The deformed positions are used only once the vertex result has been written at least once and
  // its vertex count matches the model's. For example, 120 deformed vertices for a 118-vertex
  // model give null, and callers fall back to the model's own vertices.
  if (!result || result->GetUpdateCount() == 0 || !m_pMesh || m_pMesh->GetVertexCount() == 0 ||
      result->GetVertexCount() != m_pMesh->GetVertexCount())
    return nullptr;
  return result->GetDestinationPositions();
}

void VisBaseEntity_cl::SetUniqueID(int64_t id) {
  if (id == m_iUniqueID) return;
  // Only an entity that is listed and not removed is in the id index. It is unindexed under the
  // old id and re-indexed under the new one, so the index never holds a stale key.
  const bool indexed = m_iNumber >= 0 && !m_bRemoved;
  if (indexed) Vision::Game.UnindexId(this);
  m_iUniqueID = id;
  if (indexed) Vision::Game.IndexId(this);
}

bool VisBaseEntity_cl::SetMesh(const char* file) {
  // An empty or null name clears the model, and that counts as success.
  if (!file || !*file) {
    SetMesh((VDynamicMesh*)nullptr);
    return true;
  }
  VDynamicMesh* mesh = Vision::Game.LoadDynamicMesh(file, true, true);
  SetMesh(mesh);
  // SetMesh(nullptr) emptied the name. Putting the requested name back lets GetMeshFileName and
  // Serialize keep the missing file's name.
  if (!mesh) m_sMeshFile = file;
  return mesh != nullptr;
}

void VisBaseEntity_cl::SetMesh(VDynamicMesh* mesh) {
  // AddRef comes before releasing the old model, so passing the model already held cannot drop its
  // count to zero in between.
  if (mesh) mesh->AddRef();
  VDynamicMesh* old = m_pMesh;
  m_pMesh = mesh;
  m_sMeshFile = mesh ? mesh->GetFilename() : "";
  // The trace list is told about the new shape before the old model is released.
  TraceShapeChanged();
  if (old) old->Release();
}

void VisBaseEntity_cl::SetTraceAccuracy(VisTraceAccuracy_e acc) {
  m_eTraceAccuracy = acc;
  // Vision::Game decides from the new accuracy whether the entity joins, stays in or leaves the
  // trace-candidate list.
  Vision::Game.UpdateTraceCandidate(this);
}

void VisBaseEntity_cl::MarkTraceCandidateStale() { Vision::Game.GetTraceCandidates().MarkStale(this); }

const char* VisBaseEntity_cl::GetMeshFileName() const {
  return m_sMeshFile.AsChar();
}

bool VisBaseEntity_cl::GetBoneCurrentWorldSpaceTransformation(int boneIndex, VisVector_cl& position,
                                                              VisQuaternion_cl& rotation) const {
  if (!m_pMesh || boneIndex < 0 || boneIndex >= m_pMesh->GetBoneCount()) return false;
  // The rest pose is the default, and the animated pose overwrites it below.
  VisVector_cl local = m_pMesh->GetBone(boneIndex).restPosition;
  VisQuaternion_cl localRotation = m_pMesh->GetBone(boneIndex).restRotation;
  // The configuration's pose counts only while it animates this model's skeleton.
  if (m_pAnimConfig && m_pAnimConfig->GetSkeleton() == m_pMesh->GetSkeleton())
    m_pAnimConfig->GetFinalResult()->GetBoneModelSpaceTransformation(boneIndex, local, localRotation);
  // Scaling is applied per axis in model space, before the turn. For example, bone (1,0,0) with
  // scaling (2,1,1), no turn and entity position (5,0,0) gives world position (7,0,0).
  const VisVector_cl scaled(local.x * m_vScaling.x, local.y * m_vScaling.y, local.z * m_vScaling.z);
  position = m_vPosition + m_mRotation * scaled;
  rotation = VisQuaternion_cl::FromMatrix(m_mRotation) * localRotation;
  // Normalizing keeps the product of the two rotations a unit quaternion despite rounding.
  rotation.Normalize();
  return true;
}

void VisBaseEntity_cl::GetBoundingBox(VisBoundingBox_cl& out) const {
  if (m_pMesh)
    out = m_pMesh->GetBoundingBox();
  else
    out.SetInvalid();
}

void VisBaseEntity_cl::GetLocalVisBoundingBox(VisBoundingBox_cl& out) const {
  // A valid custom box takes precedence; an invalid one falls back to the model's box.
  out = m_customVisBox;
  if (!out.IsValid()) GetBoundingBox(out);
  if (out.IsValid()) out = out.GetScaled(m_vScaling);
}

void VisBaseEntity_cl::GetCurrentVisBoundingBox(VisBoundingBox_cl& out) const {
  VisBoundingBox_cl local;
  GetLocalVisBoundingBox(local);
  out.SetInvalid();
  if (!local.IsValid()) return;
  // The three low bits of i pick min or max on x, y and z. For example, i = 5 gives max x, min y,
  // max z. The world box grows around all eight turned and moved corners.
  for (int i = 0; i < 8; ++i)
    out.ExpandToInclude(m_vPosition + m_mRotation * VisVector_cl((i & 1) ? local.m_vMax.x : local.m_vMin.x,
                                                                 (i & 2) ? local.m_vMax.y : local.m_vMin.y,
                                                                 (i & 4) ? local.m_vMax.z : local.m_vMin.z));
}

void VisBaseEntity_cl::SetCustomVisibilityBox(const VisBoundingBox_cl& box) { m_customVisBox = box; }

void VisBaseEntity_cl::DeletePhysicsObject() {
  // The member is cleared before DisposeObject runs, so anything that looks at the entity
  // meanwhile sees no physics object.
  IVisPhysicsObject_cl* physics = m_pPhysics;
  m_pPhysics = nullptr;
  if (physics) physics->DisposeObject();
}

void VisBaseEntity_cl::Remove() {
  if (m_bRemoved) return;
  // The entity is unindexed before it is flagged. Once m_bRemoved is set, SetUniqueID no longer
  // re-indexes it.
  if (m_iNumber >= 0) Vision::Game.UnindexId(this);
  m_bRemoved = true;
  if (m_iNumber >= 0) {
    // The early return above guarantees that a listed entity adds to the removed count only once.
    Vision::Game.SyncSlot(this);
    ++Vision::Game.m_removedInTable;
  }
}

void VisBaseEntity_cl::SetThinkFunctionStatus(bool on) {
  m_bThink = on;
  Vision::Game.SyncSlot(this);
}

void VisBaseEntity_cl::SetPreThinkFunctionStatus(bool on) {
  m_bPreThink = on;
  Vision::Game.SyncSlot(this);
}

void VisBaseEntity_cl::OnMotionDeltaAdded() { Vision::Game.SyncSlot(this); }

void VisBaseEntity_cl::SetExpectedCount(int n) {
  // A count of zero or less reserves nothing.
  if (n > 0) Vision::Game.m_entities.reserve((size_t)n);
}

void VisBaseEntity_cl::Serialize(VArchive& ar) {
  VisObject3D_cl::Serialize(ar);
  if (ar.IsSaving()) {
    // The fields are written in exactly the order the reading branch below reads them back.
    ar << kEntityVersion;
    ar << m_iUniqueID << m_sMeshFile << m_vScaling;
    ar << m_iObjectFlags << m_iVisibleMask << m_iLightMask;
    ar << m_bCastShadows << (int)m_eTraceAccuracy;
    ar << m_bThink << m_bPreThink << m_bInactive << m_bNoMesh;
    VScriptResourceManager* scripts = Vision::GetScriptManager();
    scripts->WriteScriptInstance(ar, scripts->GetScriptInstance(this));
    return;
  }
  char version = 0;
  ar >> version;
  // Version 1 archives carry no script instance. Anything newer than kEntityVersion cannot be
  // read.
  if (version < 1 || version > kEntityVersion) {
    Vision::Error.Warning("%s: unsupported entity version %d", GetClassTypeName(), (int)version);
    ar.MarkFailed();
    return;
  }
  int64_t id = 0;
  VString meshFile;
  VisVector_cl scaling;
  int trace = 0;
  // The id, mesh name, scaling and trace accuracy go into locals first. They are applied through
  // the setters only after the checks, so the id index and trace list are updated.
  ar >> id >> meshFile >> scaling;
  ar >> m_iObjectFlags >> m_iVisibleMask >> m_iLightMask;
  ar >> m_bCastShadows >> trace;
  ar >> m_bThink >> m_bPreThink >> m_bInactive >> m_bNoMesh;
  // The think switches were just overwritten directly, so the entity's slot in the game is
  // resynchronized.
  Vision::Game.SyncSlot(this);
  if (!ar.IsOK()) return;
  // An archived entity may come from a save: its mesh is then a name from the player's file.
  if (!VFileHelper::IsDataFileName(meshFile.AsChar(), GetClassTypeName())) {
    ar.MarkFailed();
    return;
  }
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  if (version >= 2) {
    // A script that does not load or a damaged state fails the archive: the rest
    // cannot be read.
    IVScriptInstance* script = scripts->ReadScriptInstance(ar, this);
    // The script is attached only while the archive is still readable.
    if (!ar.IsOK()) return;
    scripts->SetScriptInstance(this, script);
  }
  SetUniqueID(id);
  // The setter is used rather than the field so that the trace list is told the shape changed.
  SetScaling(VisVector_cl(scaling.x, scaling.y, scaling.z));
  if (IsKnownTraceAccuracy(trace)) {
    SetTraceAccuracy((VisTraceAccuracy_e)trace);
  } else {
    Vision::Error.Warning("%s: unknown trace accuracy %d in archive", GetClassTypeName(), trace);
    // An unknown value falls back to no collision and is logged.
    SetTraceAccuracy(VIS_TRACEACC_NOCOLLISION);
  }
  // The model is reloaded only when the name differs. A missing file keeps the name and leaves the
  // entity without a model.
  if (meshFile != m_sMeshFile) SetMesh(meshFile.AsChar());
  // The components, a physics object among them, came back before the pose: the
  // body takes the pose read, or its next step would put the entity where the body
  // was made.
  if (m_pPhysics) {
    const VisMatrix3x3_cl rotation = GetRotationMatrix();
    const VisVector_cl position = GetPosition();
    m_pPhysics->SetRotationMatrix(rotation);
    m_pPhysics->SetPosition(position);
  }
}

VisShaderSet_cl* VisBaseEntity_cl::GetActiveShaderSet() const {
  // The entity's own set wins over the model's default set.
  if (m_spShaderSet) return m_spShaderSet.GetPtr();
  return m_pMesh ? m_pMesh->GetDefaultShaderSet() : nullptr;
}

void VisBaseEntity_cl::SetShaderSet(VisShaderSet_cl* set) { m_spShaderSet = set; }
