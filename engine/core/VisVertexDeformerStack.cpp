// Running a configuration's vertex deformers in order.
#include "engine/core/VisVertexDeformerStack.h"

bool VisVertexDeformerStack_cl::Update(VisAnimConfig_cl* config, VisVertexAnimResult_cl* result) {
  bool wrote = false;
  // Held for the pass: a deformer may drop the stack's last other reference.
  const std::vector<VSmartPtr<IVisVertexDeformer_cl>> deformers = m_deformers;
  for (const VSmartPtr<IVisVertexDeformer_cl>& d : deformers)
    if (d->IsDeformerReady() && d->UpdateDeformer(config, result)) wrote = true;
  return wrote;
}
