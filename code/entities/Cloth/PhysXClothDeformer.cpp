// The cloth entity's vertex deformer.
#include "entities/Cloth/PhysXClothDeformer.h"

#include "entities/Cloth/ClothMesh.h"
#include "util/MathTools.h"

#include "engine/core/VisBaseEntity.h"
#include "engine/core/VisVertexAnimResult.h"

#include <algorithm>
#include <cstring>

PhysXClothDeformer_cl::PhysXClothDeformer_cl(ClothMesh* mesh, VisBaseEntity_cl* owner)
    : m_spMesh(mesh), m_pOwner(owner) {}

PhysXClothDeformer_cl::~PhysXClothDeformer_cl() = default;

ClothMesh* PhysXClothDeformer_cl::GetClothMesh() const { return m_spMesh; }

bool PhysXClothDeformer_cl::UpdateDeformer(VisAnimConfig_cl* config, VisVertexAnimResult_cl* result) {
  // False only when there is no mesh, owner or result to work with.
  if (!m_spMesh || !m_pOwner || !result) return false;
  const NxMeshData& data = m_spMesh->GetMeshData();
  const unsigned received = data.numVerticesPtr ? *data.numVerticesPtr : 0;
  // True with nothing written: the result keeps the vertices it had until the cloth has sent some.
  if (received == 0 || !data.verticesPosBegin || !data.verticesNormalBegin) return true;
  // Never more vertices than the result has room for.
  const unsigned count = std::min(received, (unsigned)result->GetVertexCount());
  const VisMatrix3x3_cl inverse = MathTools::InverseRotation(m_pOwner->GetRotationMatrix());
  const VisVector_cl& origin = m_pOwner->GetPosition();
  const VisVector_cl& s = m_pOwner->GetScaling();
  const auto* positions = static_cast<const uint8_t*>(data.verticesPosBegin);
  const auto* normals = static_cast<const uint8_t*>(data.verticesNormalBegin);
  float* to = result->GetDestinationPositions();
  float* toNormals = result->GetDestinationNormals();
  for (unsigned v = 0; v < count; ++v) {
    float p[3], n[3];
    // Read at the cloth's byte strides, which ClothMesh sets to 12, one packed triple per vertex.
    std::memcpy(p, positions + (size_t)v * data.verticesPosByteStride, sizeof(p));
    std::memcpy(n, normals + (size_t)v * data.verticesNormalByteStride, sizeof(n));
    const VisVector_cl local = inverse * (VisVector_cl(p[0], p[1], p[2]) - origin);
    // An entity at (10, 0, 0) with no rotation and scaling 2 turns a cloth vertex at (14, 2, 0)
    // into (2, 1, 0); an axis scaled by 0 gives 0.
    to[v * 3 + 0] = s.x != 0.0f ? local.x / s.x : 0.0f;
    to[v * 3 + 1] = s.y != 0.0f ? local.y / s.y : 0.0f;
    to[v * 3 + 2] = s.z != 0.0f ? local.z / s.z : 0.0f;
    // Normals are only turned back, not moved or scaled.
    const VisVector_cl normal = inverse * VisVector_cl(n[0], n[1], n[2]);
    toNormals[v * 3 + 0] = normal.x;
    toNormals[v * 3 + 1] = normal.y;
    toNormals[v * 3 + 2] = normal.z;
  }
  return true;
}
