// With a window, the frame's recorded screen passes (VisShaderDrawList_cl) whose
// pass names one of the stand-in's GL programs are drawn over the world, in the
// order recorded: a pass draws into its context's render target 0 (an off-screen
// texture of its own on the device, or the window's frame for the node's final
// colour target), and a clear of an off-screen target clears it. The programs:
// "FogOfWarMask" (the reveal mask from the scene's depth, the pass's "vEffectPos"
// entries and "fParameters" power and count: white where fogged, black where
// revealed) and "FogOfWarBlend" (darkens the frame by the mask bound to sampler 3,
// times the visibility of the technique's "fParameters").
#pragma once

#include "engine/base/VBase.h"

class VisRenderContext_cl;

class VBASE_IMPEXP VisScreenPasses_cl {
 public:
  // Draws the recorded passes; 'scene' is the context the world was drawn from.
  // Nothing without a window.
  static void DrawRecorded(const VisRenderContext_cl* scene);
  // The device's objects are gone (context closed or rebuilt): forget their names.
  static void ForgetDeviceObjects();
};
