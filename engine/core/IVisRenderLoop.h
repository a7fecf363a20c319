// A render context's render loop: what the context draws when the renderer node
// runs it once per frame (the context is active during the call).
#pragma once

#include "engine/base/VRefCounter.h"

class VBASE_IMPEXP IVisRenderLoop_cl : public VRefCounter {
 public:
  virtual void OnDoRenderLoop(void* userData) = 0;
};
