// Billboard vertices from the owner's model box and the atlas rectangle.
#include "components/BillboardLODComponent.h"

#include "Managers/SaveGameManager.h"

#include "engine/base/VArchive.h"
#include "engine/base/VarTable.h"
#include "engine/core/VisBaseEntity.h"

#include <cstring>

namespace {
// Version of the saved block; the four texture coordinates are read only when block.Has(2) holds.
const char kBlockVersion = 2;
const char* const kTexCoordHelp = "Billboard texture coordinate ";
}  // namespace

V_IMPLEMENT_DYNCREATE_VARS(BillboardLODComponent, IVObjectComponent, &BillboardLODComponent::BuildVarList)

void BillboardLODComponent::BuildVarList(VARTABLE& t) {
  // All four editor fields share one help text. The defaults, 0 for u and 1 for v, span the whole
  // texture.
  VAR_FLOAT(t, BillboardLODComponent, m_vTexCoordinateX.u, kTexCoordHelp, "0.0");
  VAR_FLOAT(t, BillboardLODComponent, m_vTexCoordinateX.v, kTexCoordHelp, "1.0");
  VAR_FLOAT(t, BillboardLODComponent, m_vTexCoordinateY.u, kTexCoordHelp, "0.0");
  VAR_FLOAT(t, BillboardLODComponent, m_vTexCoordinateY.v, kTexCoordHelp, "1.0");
}

BillboardLODComponent::BillboardLODComponent() : IVObjectComponent(0, 0) {}

// The destructor frees the vertex array if it was built.
BillboardLODComponent::~BillboardLODComponent() { FreeVertices(); }

void BillboardLODComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  IVObjectComponent::SetOwner(owner);
  // Attaching enables the component and detaching disables it, so the vertices exist only while it
  // is owned.
  SetEnabled(owner != nullptr);
}

void BillboardLODComponent::SetEnabled(bool enabled) {
  // When the state does not change nothing happens, so repeated calls never rebuild or free the
  // vertices twice.
  if (enabled == m_bEnabled) return;
  m_bEnabled = enabled;
  if (enabled)
    BuildVertices();
  else
    FreeVertices();
}

void BillboardLODComponent::MessageFunction(int id, INT_PTR p1, INT_PTR p2) {
  if (id != VIS_MSG_EDITOR_PROPERTYCHANGED || !p1) return;
  // p1 is the changed property's name. Any name containing "m_vTexCoordinate" matches each of the
  // four coordinate fields and rebuilds the vertices.
  if (std::strstr(reinterpret_cast<const char*>(p1), "m_vTexCoordinate")) BuildVertices();
}

void BillboardLODComponent::BuildVertices() {
  VisTypedEngineObject_cl* owner = GetOwner();
  if (!owner || !owner->IsOfType(VisBaseEntity_cl::GetClassTypeId())) return;
  auto* entity = static_cast<VisBaseEntity_cl*>(owner);
  VisBoundingBox_cl box;
  entity->GetBoundingBox(box);
  // Without a mesh or a valid box, any vertices built earlier are kept.
  if (!entity->GetMesh() || !box.IsValid()) return;
  FreeVertices();
  m_box = box;
  m_pVertices = new VBillboardVertex_t[4];
  const VisVector_cl& scaling = entity->GetScaling();
  // Width comes from the X extent and height from the Z extent, each scaled. For example, a box
  // from -1 to 1 in X with a scaling of 2 gives a half width of 2.
  m_fHalfWidth = (box.m_vMax.x - box.m_vMin.x) * scaling.x * 0.5f;
  m_fHalfHeight = (box.m_vMax.z - box.m_vMin.z) * scaling.z * 0.5f;
  const VisVector_cl position = entity->GetPosition();
  const float w = m_fHalfWidth, h = m_fHalfHeight;
  const TexCoordPair& x = m_vTexCoordinateX;
  const TexCoordPair& y = m_vTexCoordinateY;
  // Each row holds corner x, corner y, u and v. Left corners take X.v and right corners X.u;
  // bottom corners take Y.v and top corners Y.u.
  const float corners[4][4] = {{-w, -h, x.v, y.v}, {w, -h, x.u, y.v}, {-w, h, x.v, y.u}, {w, h, x.u, y.u}};
  for (int i = 0; i < 4; ++i) {
    VBillboardVertex_t& v = m_pVertices[i];
    // All four vertices share the owner's position at build time, and the corner fields carry the
    // offsets. The colour is opaque white.
    v.x = position.x;
    v.y = position.y;
    v.z = position.z;
    v.colour = 0xFFFFFFFF;
    v.cornerX = corners[i][0];
    v.cornerY = corners[i][1];
    v.u = corners[i][2];
    v.v = corners[i][3];
  }
}

void BillboardLODComponent::FreeVertices() {
  delete[] m_pVertices;
  m_pVertices = nullptr;
}

void BillboardLODComponent::GetBillboardVertices(VBillboardVertex_t& out, int index) const {
  // With no vertices built, or an index outside 0 to 3, 'out' is left unchanged.
  if (m_pVertices && index >= 0 && index < 4) out = m_pVertices[index];
}

void BillboardLODComponent::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kBlockVersion);
    ar << m_vTexCoordinateX.u << m_vTexCoordinateX.v << m_vTexCoordinateY.u << m_vTexCoordinateY.v;
    SaveGameManagerProto::EndBlock(ar);
    return;
  }
  SavedBlockReader block(ar, "BillboardLODComponent", kBlockVersion);
  if (!block.IsOpen()) return;
  // The saved values are read into copies and stored only after block.End() succeeds.
  TexCoordPair x = m_vTexCoordinateX, y = m_vTexCoordinateY;
  if (block.Has(2)) ar >> x.u >> x.v >> y.u >> y.v;
  if (!block.End()) return;
  m_vTexCoordinateX = x;
  m_vTexCoordinateY = y;
}
