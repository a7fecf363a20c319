// The vertex deformers of an animation configuration, run in the order they were
// added (VisAnimManager_cl::UpdateVertexDeformers). Holds a reference to each.
#pragma once

#include "engine/core/IVisVertexDeformer.h"

#include <vector>

class VBASE_IMPEXP VisVertexDeformerStack_cl : public VRefCounter {
 public:
  void AddDeformer(IVisVertexDeformer_cl* deformer) {
    if (deformer) m_deformers.emplace_back(deformer);
  }
  int GetDeformerCount() const { return (int)m_deformers.size(); }
  IVisVertexDeformer_cl* GetDeformer(int i) const { return m_deformers[i]; }
  // Runs every ready deformer; true when one of them wrote the result.
  bool Update(VisAnimConfig_cl* config, VisVertexAnimResult_cl* result);

 private:
  std::vector<VSmartPtr<IVisVertexDeformer_cl>> m_deformers;
};
