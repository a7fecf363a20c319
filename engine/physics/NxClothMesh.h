// A cooked cloth mesh: the welded triangle mesh a cloth is simulated on, and the
// description cooking makes one from. Cooking (NxCooking.h) writes it into a
// stream in our own format; the SDK (NxPhysicsSDK::createClothMesh) reads it back.
//
// Format (little-endian): "CLTH", uint32 version 1, uint32 source vertex count n,
// uint32 welded vertex count m, uint32 triangle count t; n uint32: the welded
// vertex of each source vertex; m x 3 floats: the welded positions; t x 3 uint32:
// the triangles over the source vertices. Welded vertices that no triangle uses
// are kept (they are simulated as free particles).
#pragma once

#include "engine/base/VRefCounter.h"
#include "engine/base/VisMath.h"

#include <cstdint>
#include <vector>

class NxStream;

enum NxClothMeshFlags {
  NX_CLOTH_MESH_16_BIT_INDICES = 2,
  NX_CLOTH_MESH_WELD_VERTICES = 512,
};

struct VBASE_IMPEXP NxClothMeshDesc {
  unsigned numVertices = 0;
  unsigned numTriangles = 0;
  unsigned pointStrideBytes = 0;     // at least 12: three floats a point
  unsigned triangleStrideBytes = 0;  // at least 6 (16-bit indices) or 12
  const void* points = nullptr;
  const void* triangles = nullptr;
  unsigned flags = 0;           // NxClothMeshFlags
  float weldingDistance = 0.0f;  // with NX_CLOTH_MESH_WELD_VERTICES
  // Points and triangles given with room for them, indices below numVertices.
  bool isValid() const;
};

class VBASE_IMPEXP NxClothMesh : public VRefCounter {
 public:
  static constexpr uint32_t Version = 1;
  // Limits of what a stream may hold (a larger count is refused before any read).
  static constexpr uint32_t MaxVertices = 1u << 22;
  static constexpr uint32_t MaxTriangles = 1u << 22;

  // Cooks the description: source vertices within the welding distance of an earlier
  // welded vertex become that vertex (with the weld flag). False for an invalid one.
  static bool Cook(const NxClothMeshDesc& desc, NxClothMesh& out);
  // Null when the stream's data is not a whole, consistent mesh of this format.
  static NxClothMesh* Read(const NxStream& stream);
  void Write(NxStream& stream) const;

  uint32_t GetSourceVertexCount() const { return (uint32_t)m_weldedOf.size(); }
  uint32_t GetWeldedVertexCount() const { return (uint32_t)m_positions.size(); }
  uint32_t GetTriangleCount() const { return (uint32_t)m_triangles.size() / 3; }
  uint32_t GetWeldedIndex(uint32_t sourceVertex) const { return m_weldedOf[sourceVertex]; }
  const VisVector_cl& GetWeldedPosition(uint32_t welded) const { return m_positions[welded]; }
  // Source vertex indices, three per triangle.
  const std::vector<uint32_t>& GetTriangles() const { return m_triangles; }

 private:
  std::vector<uint32_t> m_weldedOf;
  std::vector<VisVector_cl> m_positions;
  std::vector<uint32_t> m_triangles;
};
