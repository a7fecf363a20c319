// A mesh buffer made by code: vertices (position and normal, in model space) that
// stand in for a model's own, as when a cloth is made from a deformed copy.
#pragma once

#include "engine/core/VDynamicMesh.h"

#include <vector>

class VBASE_IMPEXP VisMeshBuffer_cl : public VRefCounter {
 public:
  void SetVertices(std::vector<VDynamicMesh::Vertex> vertices) { m_vertices = std::move(vertices); }
  int GetVertexCount() const { return (int)m_vertices.size(); }
  const std::vector<VDynamicMesh::Vertex>& GetVertices() const { return m_vertices; }

 private:
  std::vector<VDynamicMesh::Vertex> m_vertices;
};
