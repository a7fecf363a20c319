// The volumetric fog post-process ("Volumetric Fog"): in a late render context of
// its own on the renderer node it draws every fog volume that VolumetricFogManager
// lists, each with its surface-shader list, over the finished scene.
#pragma once

#include "engine/render/VPostProcessingBaseComponent.h"
#include "engine/render/VShaderLibrary.h"

#include <vector>

class VolumetricFogEffect : public VPostProcessingBaseComponent {
  V_DECLARE_DYNCREATE(VolumetricFogEffect)
 public:
  static constexpr float kContextPriority = 1.0e7f;
  static constexpr int kMaxSurfaceShaders = 1024;

  VolumetricFogEffect();
  // The node the caller adds the component to.
  explicit VolumetricFogEffect(IVRendererNode* node);
  ~VolumetricFogEffect() override;

  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Execute() override;
  void InitializePostProcessor() override;
  void DeInitializePostProcessor() override;
  // Removes the target context from the node's container and releases it.
  void RemoveContext();
  // Saved form: the base component's (active flag, owning node); loading
  // initialises the effect.
  void Serialize(VArchive& ar) override;

 private:
  // Each fog's surface-shader list, gathered every frame into the same room.
  std::vector<VisDrawCallInfo_t> m_drawCalls;
};
