// The base of post-processing components on a renderer node: the owning node, an
// active flag, a render-context priority, source textures taken from the node, the
// target context the effect draws in, and whether it is initialised. Its render
// loop (PostProcessRenderLoop_cl) calls Execute once per frame while the target
// context is switched on. Saved form (Serialize): the active flag (bool), then the
// owning node as its index in Vision::Renderer (int, -1 for none): renderer nodes
// belong to the engine and are found again, never created, by loading.
#pragma once

#include "engine/core/IVObjectComponent.h"
#include "engine/core/IVisRenderLoop.h"
#include "engine/core/VisRenderContext.h"
#include "engine/render/IVRendererNode.h"
#include "engine/render/VTextureObject.h"

class VBASE_IMPEXP VPostProcessingBaseComponent : public IVObjectComponent {
  V_DECLARE_DYNAMIC(VPostProcessingBaseComponent)
 public:
  static constexpr int kMaxSourceTextures = 16;

  VPostProcessingBaseComponent();
  ~VPostProcessingBaseComponent() override;

  // Renderer nodes only.
  int CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) override;
  // Leaving the node de-initialises the effect.
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  IVRendererNode* GetOwnerNode() const { return static_cast<IVRendererNode*>(m_pOwner); }

  // Draws the effect (called by the target context's render loop).
  virtual void Execute() {}
  virtual bool IsActive() const { return m_bActive; }
  virtual void SetActive(bool active) { m_bActive = active; }
  virtual void InitializePostProcessor() {}
  virtual void DeInitializePostProcessor() {}
  bool IsInitialized() const { return m_bIsInitialized; }

  float GetPriority() const { return m_fPriority; }
  int GetNumSourceTextures() const { return m_iNumSourceTextures; }
  VTextureObject* GetSourceTexture(int i) const {
    return i >= 0 && i < m_iNumSourceTextures ? m_spSourceTextures[i].GetPtr() : nullptr;
  }
  // Which of the node's targets the effect draws into: 0 none set, 2 the final
  // colour and depth-stencil targets.
  int GetBufferUsageFlags() const { return m_iBufferUsageFlags; }
  VisRenderContext_cl* GetTargetContext() const { return m_spTargetContext.GetPtr(); }

  // The active flag and the owning node (see the header comment); loading adds the
  // component to the node when there is one.
  void Serialize(VArchive& ar) override;

 protected:
  // Writes or reads the owning node's index; on loading, the node (null for none).
  static void SerializeNode(VArchive& ar, IVRendererNode*& node);
  // Makes the target context: drawing into the owning node's final colour and
  // depth-stencil targets with its reference context's camera, field of view and
  // clip planes, this component as user data, the component's priority, listed in
  // the node's container with a render loop that calls Execute. Needs an owner.
  void CreateTargetContext();
  // Takes the target context out of the node's container and releases it.
  void ReleaseTargetContext();

  bool m_bActive = true;
  bool m_bIsInitialized = false;
  float m_fPriority = 0.0f;
  VSmartPtr<VTextureObject> m_spSourceTextures[kMaxSourceTextures];
  int m_iNumSourceTextures = 0;
  int m_iBufferUsageFlags = 0;
  VSmartPtr<VisRenderContext_cl> m_spTargetContext;
};

// The render loop of a post-process's target context: Execute, once per frame.
class VBASE_IMPEXP PostProcessRenderLoop_cl : public IVisRenderLoop_cl {
 public:
  explicit PostProcessRenderLoop_cl(VPostProcessingBaseComponent* postProcess) : m_pPostProcess(postProcess) {}
  void OnDoRenderLoop(void* userData) override;

 private:
  VPostProcessingBaseComponent* m_pPostProcess;
};
