// Vertex-animation results: the destination buffers the deformers write.
#include "engine/core/VisVertexAnimResult.h"

void VisVertexAnimResult_cl::SetVertexCount(int count) {
  const size_t old = m_positions.size() / 3;
  const size_t n = count > 0 ? (size_t)count : 0;
  m_positions.resize(n * 3, 0.0f);
  m_normals.resize(n * 3, 0.0f);
  for (size_t i = old; i < n; ++i) m_normals[i * 3 + 2] = 1.0f;
}
