// Cloth meshes: the model's vertices and triangles, the cooked mesh (shape cache,
// cooked file or cooking), the receive buffers and the cloth in the scene.
#include "entities/Cloth/ClothMesh.h"

#include "entities/Cloth/MemoryReadBuffer.h"
#include "entities/Cloth/MemoryWriteBuffer.h"

#include "engine/base/VisError.h"
#include "engine/base/VisFile.h"
#include "engine/core/VDynamicMesh.h"
#include "engine/core/VisBaseEntity.h"
#include "engine/core/VisMeshBuffer.h"
#include "engine/physics/NxClothMesh.h"
#include "engine/physics/NxCooking.h"
#include "engine/physics/VPhysXShapeProxy.h"
#include "engine/physics/vPhysXModule.h"

#include <cstdio>
#include <cstring>

namespace {

// Vertices closer than this are welded when the mesh is cooked.
const float kWeldingDistance = 0.1f;
// The test patch is 12 x 12 points 0.5 apart: 5.5 units a side, 11 x 11 squares of two triangles
// each, 242 in all.
const unsigned kPatchSide = 12;
const float kPatchSpacing = 0.5f;

// The model's name as the engine stores it, without one leading separator (kept
// before a second backslash: a network path).
const char* StoredModelName(const char* model) {
  if (!model) return "";
  // "/ships/sail.model" gives "ships/sail.model"; a name starting with two backslashes is kept
  // whole.
  if ((model[0] == '\\' || model[0] == '/') && model[1] != '\\') return model + 1;
  return model;
}

std::string ScaledName(const char* prefix, const VisVector_cl& s) {
  char buffer[512];
  // Scaling (1, 2, 0.5) with the prefix "cooked" gives "cookedCloth_1.00_2.00_0.50"; scalings that
  // round to the same two decimals share a name, and so a cooked mesh.
  std::snprintf(buffer, sizeof(buffer), "%sCloth_%.2f_%.2f_%.2f", prefix, (double)s.x, (double)s.y, (double)s.z);
  return buffer;
}

std::string CookedName(const VisVector_cl& scaling) { return ScaledName("cooked", scaling); }

// The cooking library, asked for once and kept for the program's lifetime.
NxCookingInterface* Cooking() {
  // A function-local static: the library is looked up on the first call only, and a null answer is
  // kept as well.
  static NxCookingInterface* library = NxGetCookingLib(NX_PHYSICS_SDK_VERSION);
  return library;
}

// The whole file, or nothing when it does not open.
bool ReadWholeFile(const char* name, std::vector<uint8_t>& out) {
  IVFileInStream* in = Vision::File.Open(name);
  if (!in) return false;
  const int64_t size = in->GetSize();
  // A negative or zero size reads nothing, but the open file still counts as found.
  out.resize(size > 0 ? (size_t)size : 0);
  const size_t read = out.empty() ? 0 : in->Read(out.data(), out.size());
  in->Close();
  // The vector keeps only the bytes actually read, so a short read gives a shorter block, which
  // the bounded reader then refuses when the data runs out.
  out.resize(read);
  return true;
}

}  // namespace

ClothMesh::ClothMesh() = default;

ClothMesh::~ClothMesh() {
  if (m_pCloth) {
    // The back pointer is cleared first; the cloth is released only while the physics module
    // exists and the cloth is still alive.
    m_pCloth->userData = nullptr;
    if (vPhysXModule* module = vPhysXModule::GetInstance(); module && m_pCloth->isAlive())
      module->ReleaseCloth(m_pCloth);
  }
}

std::string ClothMesh::GetCookedFileName(const char* model, const VisVector_cl& scaling) {
  return vPhysXModule::GetCachePath(StoredModelName(model), CookedName(scaling).c_str());
}

std::string ClothMesh::GetShapeKey(const char* model, const VisVector_cl& scaling) {
  return ScaledName(StoredModelName(model), scaling);
}

bool ClothMesh::ConvertEntityToCloth(NxClothDesc& desc, VisBaseEntity_cl* entity, const char* meshFile,
                                     VisMeshBuffer_cl* meshBuffer, bool fromBuffer, bool faceNormals) {
  if (!entity) return false;
  // A model that is named but not loaded is loaded from its file name first.
  if (!entity->GetMesh() && *entity->GetMeshFileName()) entity->SetMesh(entity->GetMeshFileName());
  const VDynamicMesh* model = entity->GetMesh();
  if (!model || model->GetIndexCount() == 0) return false;
  m_pEntity = entity;
  m_iMaxVertices = m_iVertexCount = (unsigned)model->GetVertexCount();
  m_iIndexCount = (unsigned)model->GetIndexCount();
  // The index receive buffer gets room for three times the model's index count, the vertex buffer
  // for exactly its vertex count.
  m_iMaxIndices = 3 * m_iIndexCount;
  m_b16BitIndices = !model->Has32BitIndices();

  const std::vector<VDynamicMesh::Vertex>& own = model->GetVertices();
  // A copy, so neither the model's vertices nor the mesh buffer are changed by the normal pass
  // below.
  std::vector<VDynamicMesh::Vertex> vertices = own;
  if (fromBuffer && meshBuffer) {
    const std::vector<VDynamicMesh::Vertex>& given = meshBuffer->GetVertices();
    // Only as many vertices as both the model and the buffer have are replaced; the rest stay the
    // model's.
    for (size_t v = 0; v < vertices.size() && v < given.size(); ++v) vertices[v] = given[v];
  }
  m_indices = model->GetIndices();
  if (fromBuffer && faceNormals) {
    // A vertex shared by several triangles ends with the sum of the last triangle that touches it,
    // as the triangles are visited in order.
    for (size_t t = 0; t + 2 < m_indices.size(); t += 3) {
      VisVector_cl sum = vertices[m_indices[t]].normal + vertices[m_indices[t + 1]].normal +
                         vertices[m_indices[t + 2]].normal;
      sum.Normalize();
      for (int k = 0; k < 3; ++k) vertices[m_indices[t + k]].normal = sum;
    }
  }
  m_positions.clear();
  m_normals.clear();
  for (const VDynamicMesh::Vertex& v : vertices) {
    // Positions and normals are flattened to x, y, z triples, unscaled; FindCookedMesh scales the
    // positions.
    m_positions.insert(m_positions.end(), {v.position.x, v.position.y, v.position.z});
    m_normals.insert(m_normals.end(), {v.normal.x, v.normal.y, v.normal.z});
  }
  return MakeCloth(desc);
}

// The cooked mesh of this model at the entity's scaling: from the shape cache, from
// the cooked file (read whole and checked; a damaged one is cooked again), or cooked
// now and written to that file.
bool ClothMesh::FindCookedMesh() {
  vPhysXModule* module = vPhysXModule::GetInstance();
  if (!module || !gPhysicsSDK) return false;
  const char* model = m_pEntity->GetMeshFileName();
  const VisVector_cl& scaling = m_pEntity->GetScaling();
  const std::string key = GetShapeKey(model, scaling);
  // The shape cache is tried first, by the key of model name and scaling, so entities with the
  // same model and scaling share one cooked mesh.
  m_spCooked = module->FindShape(key.c_str());
  if (m_spCooked && m_spCooked->GetClothMesh()) {
    m_eSource = SOURCE_SHAPE_CACHE;
    return true;
  }

  const std::string file = GetCookedFileName(model, scaling);
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(file.c_str(), bytes)) {
    MemoryReadBuffer in(bytes.data(), bytes.size());
    // The read buffer's bounds make a truncated file fail here rather than read past the block.
    if (NxClothMesh* mesh = gPhysicsSDK->createClothMesh(in)) {
      m_spCooked = new VPhysXShapeProxy(key.c_str(), VPHYSX_SHAPEKIND_CLOTHMESH, mesh);
      module->AddShape(m_spCooked);
      m_eSource = SOURCE_FILE;
      return true;
    }
    // A damaged file falls through to cooking, and the fresh result is written in its place.
    Vision::Error.Warning("Cloth: the cooked mesh %s is damaged; it is cooked again", file.c_str());
  }

  // Cooking works on scaled positions: (1, 2, 3) at scaling (2, 1, 1) becomes (2, 2, 3).
  std::vector<float> points(m_positions.size());
  for (size_t i = 0; i < points.size(); i += 3) {
    points[i] = m_positions[i] * scaling.x;
    points[i + 1] = m_positions[i + 1] * scaling.y;
    points[i + 2] = m_positions[i + 2] * scaling.z;
  }
  std::vector<uint16_t> small;
  // With 16-bit indices the triangle list is narrowed into its own array, as the cooker is told
  // 6-byte triangles.
  if (m_b16BitIndices) small.assign(m_indices.begin(), m_indices.end());
  NxClothMeshDesc cook;
  cook.numVertices = m_iVertexCount;
  cook.numTriangles = m_iIndexCount / 3;
  // Three floats per point, and three indices per triangle of 2 or 4 bytes each.
  cook.pointStrideBytes = 12;
  cook.triangleStrideBytes = m_b16BitIndices ? 6 : 12;
  cook.points = points.data();
  cook.triangles = m_b16BitIndices ? (const void*)small.data() : (const void*)m_indices.data();
  cook.flags = NX_CLOTH_MESH_WELD_VERTICES | (m_b16BitIndices ? (unsigned)NX_CLOTH_MESH_16_BIT_INDICES : 0u);
  cook.weldingDistance = kWeldingDistance;
  NxCookingInterface* cooking = Cooking();
  // Cooking is opened and closed around each cook; without a library nothing is cooked and no
  // cloth is made.
  if (!cooking || !cooking->NxInitCooking()) return false;
  MemoryWriteBuffer cooked;
  const bool made = cooking->NxCookClothMesh(cook, cooked);
  cooking->NxCloseCooking();
  if (!made) {
    Vision::Error.Warning("Cloth: the model %s cannot be cooked", model);
    return false;
  }
  // The cooked bytes go to the cache under the same model name and cooked name that
  // GetCookedFileName passes to the cache path, so a later run finds them in the file step.
  module->CacheBuffer(StoredModelName(model), CookedName(scaling).c_str(), cooked.GetData(), cooked.GetCurrentSize());
  MemoryReadBuffer in(cooked.GetData(), cooked.GetCurrentSize());
  // The mesh is made from the bytes just cooked, still in memory.
  NxClothMesh* mesh = gPhysicsSDK->createClothMesh(in);
  if (!mesh) return false;
  m_spCooked = new VPhysXShapeProxy(key.c_str(), VPHYSX_SHAPEKIND_CLOTHMESH, mesh);
  module->AddShape(m_spCooked);
  m_eSource = SOURCE_COOKED;
  return true;
}

bool ClothMesh::MakeCloth(NxClothDesc& desc) {
  if (!FindCookedMesh()) return false;
  // Receive buffers for the model's vertices and triangles.
  m_receivedPositions.assign((size_t)m_iMaxVertices * 3, 0.0f);
  m_receivedNormals.assign((size_t)m_iMaxVertices * 3, 0.0f);
  m_receivedIndices16.clear();
  m_receivedIndices32.clear();
  if (m_b16BitIndices)
    m_receivedIndices16.assign(m_iMaxIndices, 0);
  else
    m_receivedIndices32.assign(m_iMaxIndices, 0);
  m_meshData = NxMeshData();
  m_meshData.verticesPosBegin = m_receivedPositions.data();
  m_meshData.verticesNormalBegin = m_receivedNormals.data();
  m_meshData.verticesPosByteStride = m_meshData.verticesNormalByteStride = 12;
  m_meshData.maxVertices = m_iMaxVertices;
  // The cloth writes its current counts and dirty flags straight into this object's fields, so
  // this object has to outlive the cloth, which the destructor keeps by releasing the cloth first.
  m_meshData.numVerticesPtr = &m_iVertexCount;
  m_meshData.indicesBegin =
      m_b16BitIndices ? (void*)m_receivedIndices16.data() : (void*)m_receivedIndices32.data();
  m_meshData.indicesByteStride = m_b16BitIndices ? 2 : 4;
  m_meshData.maxIndices = m_iMaxIndices;
  m_meshData.numIndicesPtr = &m_iIndexCount;
  m_meshData.numParentIndicesPtr = &m_iParentIndexCount;
  m_meshData.dirtyBufferFlagsPtr = &m_iDirtyFlags;
  m_meshData.flags = m_b16BitIndices ? (unsigned)NX_MDF_16_BIT_INDICES : 0u;
  // The description gets its own copy of the mesh data, with the same buffer pointers.
  desc.meshData = m_meshData;

  desc.clothMesh = m_spCooked->GetClothMesh();
  // The cloth starts at the entity's position and rotation; its scaling is already in the cooked
  // mesh.
  desc.globalPosition = m_pEntity->GetPosition();
  desc.globalOrientation = m_pEntity->GetRotationMatrix();
  desc.compartment = nullptr;
  VASSERT_MSG(desc.isValid(), "PhysX cloth description is not valid!");
  // Checked again for builds where the assert does nothing: an invalid description makes no cloth.
  if (!desc.isValid()) return false;
  m_pCloth = vPhysXModule::GetInstance()->CreateCloth(desc);
  return m_pCloth != nullptr;
}

void ClothMesh::CreatePatch(NxClothMeshDesc& desc) {
  // Built on the first call only and kept for the program, so the pointers handed out stay valid.
  struct Patch {
    std::vector<float> points;
    std::vector<uint16_t> triangles;
    Patch() {
      for (unsigned r = 0; r < kPatchSide; ++r)
        for (unsigned c = 0; c < kPatchSide; ++c) points.insert(points.end(), {c * kPatchSpacing, 0.0f, r * kPatchSpacing});
      for (unsigned r = 0; r + 1 < kPatchSide; ++r)
        for (unsigned c = 0; c + 1 < kPatchSide; ++c) {
          // i is the square's top-left point, below the point one row down.
          const uint16_t i = (uint16_t)(kPatchSide * r + c), below = (uint16_t)(i + kPatchSide);
          // The diagonal alternates like a chequerboard: square (0, 0) gives (0, 12, 13) and (0,
          // 13, 1), square (0, 1) gives (1, 13, 2) and (2, 13, 14).
          if ((r + c) % 2 == 0)
            triangles.insert(triangles.end(), {i, below, (uint16_t)(below + 1), i, (uint16_t)(below + 1), (uint16_t)(i + 1)});
          else
            triangles.insert(triangles.end(), {i, below, (uint16_t)(i + 1), (uint16_t)(i + 1), below, (uint16_t)(below + 1)});
        }
    }
  };
  static const Patch patch;
  desc = NxClothMeshDesc();
  desc.numVertices = (unsigned)patch.points.size() / 3;
  desc.numTriangles = (unsigned)patch.triangles.size() / 3;
  desc.pointStrideBytes = 12;
  desc.triangleStrideBytes = 6;
  desc.points = patch.points.data();
  desc.triangles = patch.triangles.data();
  desc.flags = NX_CLOTH_MESH_16_BIT_INDICES;
}
