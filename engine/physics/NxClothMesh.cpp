// Cloth meshes: cooking (welding), and their cooked stream.
#include "engine/physics/NxClothMesh.h"

#include "engine/physics/NxStream.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

namespace {
const uint8_t kMagic[4] = {'C', 'L', 'T', 'H'};

// Reads corner 0 to 2 of a triangle from the caller's buffer. With 16-bit indices, triangle 3 at
// stride 6, corner 2 starts at byte 3*6 + 2*2 = 22. memcpy allows indices that are not aligned.
uint32_t IndexAt(const NxClothMeshDesc& d, unsigned triangle, int corner) {
  const uint8_t* at = static_cast<const uint8_t*>(d.triangles) + (size_t)triangle * d.triangleStrideBytes;
  if (d.flags & NX_CLOTH_MESH_16_BIT_INDICES) {
    uint16_t v;
    std::memcpy(&v, at + corner * 2, 2);
    return v;
  }
  uint32_t v;
  std::memcpy(&v, at + corner * 4, 4);
  return v;
}

// Three floats at vertex times the stride, so interleaved vertex data with a stride above 12 works
// too.
VisVector_cl PointAt(const NxClothMeshDesc& d, unsigned vertex) {
  float p[3];
  std::memcpy(p, static_cast<const uint8_t*>(d.points) + (size_t)vertex * d.pointStrideBytes, sizeof(p));
  return VisVector_cl(p[0], p[1], p[2]);
}
}  // namespace

bool NxClothMeshDesc::isValid() const {
  // Counts are checked first, so the loops below over points and indices stay within the limits
  // Read also enforces.
  if (numVertices == 0 || numVertices > NxClothMesh::MaxVertices || numTriangles > NxClothMesh::MaxTriangles) return false;
  if (!points || pointStrideBytes < 12) return false;
  if (numTriangles > 0 && !triangles) return false;
  const bool small = (flags & NX_CLOTH_MESH_16_BIT_INDICES) != 0;
  // Three 16-bit indices need 6 bytes a triangle, three 32-bit ones 12.
  if (numTriangles > 0 && triangleStrideBytes < (small ? 6u : 12u)) return false;
  if (!std::isfinite(weldingDistance) || weldingDistance < 0.0f) return false;
  // Every point must be finite, because cooking keeps points as welded positions and Read refuses
  // non-finite ones.
  for (unsigned v = 0; v < numVertices; ++v) {
    const VisVector_cl p = PointAt(*this, v);
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  }
  // Indices are checked against the source vertex count, since cooked triangles keep source
  // numbering.
  for (unsigned t = 0; t < numTriangles; ++t)
    for (int c = 0; c < 3; ++c)
      if (IndexAt(*this, t, c) >= numVertices) return false;
  return true;
}

bool NxClothMesh::Cook(const NxClothMeshDesc& desc, NxClothMesh& out) {
  if (!desc.isValid()) return false;
  // out may be reused, so every vector is reset before filling.
  out.m_weldedOf.assign(desc.numVertices, 0);
  out.m_positions.clear();
  out.m_triangles.clear();
  const bool weld = (desc.flags & NX_CLOTH_MESH_WELD_VERTICES) != 0;
  const double d = desc.weldingDistance;
  // A cell as wide as the welding distance puts any vertex within reach in the same or a
  // neighbouring cell. With distance 0 the cell is 1 to avoid dividing by zero, and only identical
  // points weld.
  const double cell = d > 0.0 ? d : 1.0;
  // Welded vertices by grid cell; a vertex takes the lowest welded one within reach.
  std::map<std::tuple<int64_t, int64_t, int64_t>, std::vector<uint32_t>> grid;
  auto cellOf = [cell](double v) { return (int64_t)std::floor(v / cell); };
  for (unsigned v = 0; v < desc.numVertices; ++v) {
    const VisVector_cl p = PointAt(desc, v);
    const int64_t cx = cellOf(p.x), cy = cellOf(p.y), cz = cellOf(p.z);
    uint32_t found = UINT32_MAX;
    // Distance is measured to welded positions, not to other source vertices, so chains do not
    // merge. With d = 0.1, points (0,0,0), (0.05,0,0) and (0.12,0,0) give welded 0, 0 and 1.
    if (weld) {
      for (int64_t x = cx - 1; x <= cx + 1; ++x)
        for (int64_t y = cy - 1; y <= cy + 1; ++y)
          for (int64_t z = cz - 1; z <= cz + 1; ++z) {
            auto it = grid.find({x, y, z});
            if (it == grid.end()) continue;
            for (uint32_t w : it->second)
              if (w < found && (double)out.m_positions[w].GetDistanceSqr(p) <= d * d) found = w;
          }
    }
    // Without the weld flag each source vertex gets its own welded vertex, and the grid stays
    // empty.
    if (found == UINT32_MAX) {
      found = (uint32_t)out.m_positions.size();
      out.m_positions.push_back(VisVector_cl(p.x, p.y, p.z));
      if (weld) grid[{cx, cy, cz}].push_back(found);
    }
    out.m_weldedOf[v] = found;
  }
  // Triangles are copied unchanged over source indices; welding never rewrites them.
  for (unsigned t = 0; t < desc.numTriangles; ++t)
    for (int c = 0; c < 3; ++c) out.m_triangles.push_back(IndexAt(desc, t, c));
  return true;
}

void NxClothMesh::Write(NxStream& s) const {
  // The order here is the order Read expects.
  s.storeBuffer(kMagic, 4);
  s.storeDword(Version);
  s.storeDword(GetSourceVertexCount());
  s.storeDword(GetWeldedVertexCount());
  s.storeDword(GetTriangleCount());
  for (uint32_t w : m_weldedOf) s.storeDword(w);
  for (const VisVector_cl& p : m_positions) s.storeFloat(p.x).storeFloat(p.y).storeFloat(p.z);
  for (uint32_t i : m_triangles) s.storeDword(i);
}

NxClothMesh* NxClothMesh::Read(const NxStream& s) {
  uint8_t magic[4] = {0, 0, 0, 0};
  s.readBuffer(magic, 4);
  const uint32_t version = s.readDword();
  const uint32_t sources = s.readDword(), welded = s.readDword(), triangles = s.readDword();
  // The header is checked only after all of it is read, since one isGood test covers every read.
  if (!s.isGood() || std::memcmp(magic, kMagic, 4) != 0 || version != Version) return nullptr;
  // There can be no more welded vertices than source vertices, since each one came from a source
  // vertex.
  if (sources == 0 || sources > MaxVertices || welded == 0 || welded > sources || triangles > MaxTriangles)
    return nullptr;
  // The unique_ptr frees the partial mesh on each early return below.
  std::unique_ptr<NxClothMesh> mesh(new NxClothMesh());
  // Grown as the data arrives, so that a count the data does not back costs nothing.
  for (uint32_t v = 0; v < sources; ++v) {
    const uint32_t w = s.readDword();
    if (!s.isGood() || w >= welded) return nullptr;
    mesh->m_weldedOf.push_back(w);
  }
  for (uint32_t v = 0; v < welded; ++v) {
    const float x = s.readFloat(), y = s.readFloat(), z = s.readFloat();
    if (!s.isGood() || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return nullptr;
    mesh->m_positions.push_back(VisVector_cl(x, y, z));
  }
  // triangles is at most 2^22, so triangles * 3 cannot overflow.
  for (uint32_t i = 0; i < triangles * 3; ++i) {
    const uint32_t v = s.readDword();
    if (!s.isGood() || v >= sources) return nullptr;
    mesh->m_triangles.push_back(v);
  }
  // release hands the finished mesh to the caller.
  return mesh.release();
}
