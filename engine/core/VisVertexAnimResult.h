// The vertex-animation result of an animation configuration: the model's vertices
// as its vertex deformers left them this frame (destination positions and normals,
// three floats each, in the model's space). Our models carry no vertex animation of
// their own, so only a configuration with deformers (or given one by its user) has it.
#pragma once

#include "engine/base/VRefCounter.h"

#include <cstdint>
#include <vector>

class VBASE_IMPEXP VisVertexAnimResult_cl : public VRefCounter {
 public:
  explicit VisVertexAnimResult_cl(int vertexCount = 0) { SetVertexCount(vertexCount); }

  int GetVertexCount() const { return (int)m_positions.size() / 3; }
  // Resizes both buffers (new vertices at the origin, normals up).
  void SetVertexCount(int count);
  float* GetDestinationPositions() { return m_positions.data(); }
  const float* GetDestinationPositions() const { return m_positions.data(); }
  float* GetDestinationNormals() { return m_normals.data(); }
  const float* GetDestinationNormals() const { return m_normals.data(); }

  // Frames in which the deformers wrote the buffers (the engine counts them).
  uint64_t GetUpdateCount() const { return m_iUpdates; }
  void CountUpdate() { ++m_iUpdates; }

 private:
  std::vector<float> m_positions;
  std::vector<float> m_normals;
  uint64_t m_iUpdates = 0;
};
