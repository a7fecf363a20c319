// A vertex deformer: something that moves the vertices of an entity's model every
// frame (cloth, say), writing them into the animation configuration's vertex
// result. Deformers sit in a VisVertexDeformerStack_cl on the configuration; the
// engine runs the stack once a frame after the physics results are in.
#pragma once

#include "engine/base/VRefCounter.h"

class VisAnimConfig_cl;
class VisVertexAnimResult_cl;

class VBASE_IMPEXP IVisVertexDeformer_cl : public VRefCounter {
 public:
  // A deformer that is not ready is skipped this frame.
  virtual bool IsDeformerReady() { return true; }
  // Writes the frame's vertices into the result (sized to the model's vertex count);
  // false when it could not.
  virtual bool UpdateDeformer(VisAnimConfig_cl* config, VisVertexAnimResult_cl* result) = 0;
};
