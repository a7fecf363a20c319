// Renderer nodes and their context containers.
#include "engine/render/IVRendererNode.h"

#include "engine/core/IVisRenderLoop.h"
#include "engine/core/VisionApp.h"
#include "engine/render/VisRenderer.h"

#include <algorithm>

V_IMPLEMENT_DYNAMIC(IVRendererNode, VisTypedEngineObject_cl)

void VRenderContextContainer::AddContext(VisRenderContext_cl* context) {
  // A null context or one already listed is ignored, so a repeat add keeps the entry's old
  // position and its on/off switch.
  if (!context || Contains(context)) return;
  Entry entry;
  entry.context = context;
  m_entries.push_back(entry);
}

// Only the first matching entry is erased, and erasing it drops the container's smart pointer to
// the context; the result is false when nothing matched.
bool VRenderContextContainer::RemoveContext(VisRenderContext_cl* context) {
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
    if (it->context.GetPtr() == context) {
      m_entries.erase(it);
      return true;
    }
  return false;
}

// This is a linear search that compares raw pointers, so the cost grows with the number of
// entries.
bool VRenderContextContainer::Contains(const VisRenderContext_cl* context) const {
  for (const Entry& e : m_entries)
    if (e.context.GetPtr() == context) return true;
  return false;
}

bool VRenderContextContainer::SetEnabled(const VisRenderContext_cl* context, bool enabled) {
  for (Entry& e : m_entries)
    if (e.context.GetPtr() == context) {
      e.enabled = enabled;
      return true;
    }
  return false;
}

// A context that is not listed reads as switched off, so RenderContexts never runs it.
bool VRenderContextContainer::IsEnabled(const VisRenderContext_cl* context) const {
  for (const Entry& e : m_entries)
    if (e.context.GetPtr() == context) return e.enabled;
  return false;
}

namespace {
// Texture formats of the node's targets (the engine's numbers).
constexpr int kColourFormat = 2;
constexpr int kDepthFormat = 10;
}  // namespace

IVRendererNode::IVRendererNode() {
  m_spFinalColour = new VTextureObject("<FinalColorTarget>");
  m_spDepthStencil = new VTextureObject("<DepthStencilTarget>");
  m_spPostProcessSource = new VTextureObject("<PostProcessSource>");
  for (int i = 0; i < kGBufferCount; ++i) m_spGBuffer[i] = new VTextureObject("<GBuffer>");
  UpdateTargetSizes();
}

IVRendererNode::~IVRendererNode() { RemoveAllComponents(); }

void IVRendererNode::UpdateTargetSizes() {
  // Each side is clamped to at least 1, so a zero-sized video mode still gives 1x1 targets.
  const int w = std::max(1, VVideo::GetCurrentWidth()), h = std::max(1, VVideo::GetCurrentHeight());
  // Only the final colour target is checked, because all the targets are always resized together
  // and so share its size.
  if (m_spFinalColour->GetTextureWidth() == w && m_spFinalColour->GetTextureHeight() == h) return;
  m_spFinalColour->SetRenderTargetSize(w, h, kColourFormat);
  m_spDepthStencil->SetRenderTargetSize(w, h, kDepthFormat);
  m_spPostProcessSource->SetRenderTargetSize(w, h, kColourFormat);
  for (VSmartPtr<VTextureObject>& g : m_spGBuffer) g->SetRenderTargetSize(w, h, kColourFormat);
}

void IVRendererNode::RenderContexts() {
  UpdateTargetSizes();
  // The list holds smart pointers, so a context that a loop removes from the container stays alive
  // until this frame's pass ends.
  std::vector<VSmartPtr<VisRenderContext_cl>> run;
  for (int i = 0; i < m_contexts.GetLength(); ++i) {
    VisRenderContext_cl* c = m_contexts.GetAt(i);
    if (m_contexts.IsEnabled(c) && c->GetRenderLoop()) run.push_back(c);
  }
  // The sort is stable, so contexts with equal priority keep the container's order: priorities 0,
  // 5, 0 run as the first, the third, then the second.
  std::stable_sort(run.begin(), run.end(), [](const VSmartPtr<VisRenderContext_cl>& a, const VSmartPtr<VisRenderContext_cl>& b) {
    return a->GetPriority() < b->GetPriority();
  });
  for (const VSmartPtr<VisRenderContext_cl>& c : run) {
    // A loop may switch later contexts off or remove them.
    if (!m_contexts.IsEnabled(c.GetPtr())) continue;
    VSmartPtr<IVisRenderLoop_cl> loop = c->GetRenderLoop();
    c->Activate();
    loop->OnDoRenderLoop(c->GetUserData());
  }
  // This runs even when no context ran, so the reference context is always the active one
  // afterwards.
  GetReferenceContext()->Activate();
}

int IVRendererNode::GetIndex() const {
  for (int i = 0; i < VisRenderer_cl::kMaxRendererNodes; ++i)
    if (Vision::Renderer.GetRendererNode(i) == this) return i;
  // The result is -1 when no slot of Vision::Renderer holds this node.
  return -1;
}
