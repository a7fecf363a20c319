// A renderer node: the engine's main one (node 0) renders the scene from its
// reference context (the main render context) into its final colour and
// depth-stencil targets, with G-buffer targets and a post-process source texture
// beside them, all the size of the video mode. Post-processing components sit on
// it; the extra render contexts they make are kept in its context container, each
// switched on or off, and once a frame the node runs the enabled ones that have a
// render loop, lowest priority first. Headless the targets hold no pixels.
#pragma once

#include "engine/core/VisRenderContext.h"
#include "engine/core/VisTypedEngineObject.h"
#include "engine/render/VTextureObject.h"

#include <vector>

// The contexts of a node, each with its on/off switch, in the order added.
class VBASE_IMPEXP VRenderContextContainer {
 public:
  // A context already listed stays where it is; new ones start switched on.
  void AddContext(VisRenderContext_cl* context);
  bool RemoveContext(VisRenderContext_cl* context);
  bool Contains(const VisRenderContext_cl* context) const;
  int GetLength() const { return (int)m_entries.size(); }
  VisRenderContext_cl* GetAt(int i) const { return m_entries[i].context.GetPtr(); }
  // False for a context not listed (nothing changes then).
  bool SetEnabled(const VisRenderContext_cl* context, bool enabled);
  bool IsEnabled(const VisRenderContext_cl* context) const;

 private:
  struct Entry {
    VSmartPtr<VisRenderContext_cl> context;
    bool enabled = true;
  };
  std::vector<Entry> m_entries;
};

class VBASE_IMPEXP IVRendererNode : public VisTypedEngineObject_cl {
  V_DECLARE_DYNAMIC(IVRendererNode)
 public:
  static constexpr int kGBufferCount = 4;

  IVRendererNode();
  // Removes and disposes its post-processes first.
  ~IVRendererNode() override;

  VisRenderContext_cl* GetReferenceContext() const { return VisRenderContext_cl::GetMainRenderContext(); }
  VTextureObject* GetFinalColorTarget() const { return m_spFinalColour.GetPtr(); }
  VTextureObject* GetDepthStencilTarget() const { return m_spDepthStencil.GetPtr(); }
  // G-buffer target i (0 diffuse, 1 normal, 2 depth, 3 specular); null beyond.
  VTextureObject* GetGBuffer(int i) const { return i >= 0 && i < kGBufferCount ? m_spGBuffer[i].GetPtr() : nullptr; }
  // The scene's colour as post-processes read it.
  VTextureObject* GetPostProcessColorTarget() const { return m_spPostProcessSource.GetPtr(); }

  VRenderContextContainer& GetContextContainer() { return m_contexts; }
  // Switches a context of the container on or off.
  void SetRenderContextEnabled(VisRenderContext_cl* context, bool enabled) { m_contexts.SetEnabled(context, enabled); }
  bool IsRenderContextEnabled(const VisRenderContext_cl* context) const { return m_contexts.IsEnabled(context); }

  // Follows the video size (called each frame before the contexts run).
  void UpdateTargetSizes();
  // Runs the enabled contexts that have a render loop, lowest priority first, each
  // active during its loop; the reference context is active again afterwards.
  void RenderContexts();

  // The node's index in Vision::Renderer, -1 when it is none of its nodes.
  int GetIndex() const;

 private:
  VSmartPtr<VTextureObject> m_spFinalColour, m_spDepthStencil, m_spPostProcessSource;
  VSmartPtr<VTextureObject> m_spGBuffer[kGBufferCount];
  VRenderContextContainer m_contexts;
};
