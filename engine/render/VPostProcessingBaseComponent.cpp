// Post-processing components on renderer nodes.
#include "engine/render/VPostProcessingBaseComponent.h"

#include "engine/base/VArchive.h"
#include "engine/render/VisRenderer.h"

V_IMPLEMENT_DYNAMIC(VPostProcessingBaseComponent, IVObjectComponent)

VPostProcessingBaseComponent::VPostProcessingBaseComponent() = default;

VPostProcessingBaseComponent::~VPostProcessingBaseComponent() = default;

// Returns 1 to allow and 0 to refuse; the base class's check runs first and its reason is kept.
int VPostProcessingBaseComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) {
  if (!IVObjectComponent::CanAttachToObject(object, reason)) return 0;
  if (!object->IsOfType(IVRendererNode::GetClassTypeId())) {
    reason = "Component can only be added to instances of IVRendererNode or derived classes.";
    return 0;
  }
  return 1;
}

void VPostProcessingBaseComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  // Only a detach from a current owner de-initialises, and it does so before the base class takes
  // the new owner.
  if (!owner && m_pOwner) DeInitializePostProcessor();
  IVObjectComponent::SetOwner(owner);
}

void VPostProcessingBaseComponent::SerializeNode(VArchive& ar, IVRendererNode*& node) {
  if (ar.IsLoading()) {
    int index = -1;
    ar >> index;
    // Saving writes -1 for no node, and any negative index loads as null.
    node = index >= 0 ? Vision::Renderer.GetRendererNode(index) : nullptr;
  } else {
    ar << (node ? node->GetIndex() : -1);
  }
}

void VPostProcessingBaseComponent::Serialize(VArchive& ar) {
  IVRendererNode* node = GetOwnerNode();
  if (ar.IsLoading()) {
    ar >> m_bActive;
    SerializeNode(ar, node);
    // Loading reads the flag and the index in the order saving writes them; the component joins
    // the node only if it has no owner yet, so it is not added twice.
    if (node && !m_pOwner) node->AddComponent(this);
  } else {
    ar << m_bActive;
    SerializeNode(ar, node);
  }
}

void VPostProcessingBaseComponent::CreateTargetContext() {
  IVRendererNode* node = GetOwnerNode();
  VisRenderContext_cl* reference = node->GetReferenceContext();
  VSmartPtr<VisRenderContext_cl> context = new VisRenderContext_cl();
  // The new context shares the reference camera but copies its field of view and clip planes.
  context->ShareCameraWith(reference);
  float fovX = 0, fovY = 0, nearClip = 0, farClip = 0;
  reference->GetFOV(fovX, fovY);
  reference->GetClipPlanes(nearClip, farClip);
  context->SetFOV(fovX, fovY);
  context->SetClipPlanes(nearClip, farClip);
  context->SetRenderTarget(0, node->GetFinalColorTarget());
  context->SetDepthStencilTarget(node->GetDepthStencilTarget());
  context->SetUserData(this);
  context->SetPriority(m_fPriority);
  node->GetContextContainer().AddContext(context);
  // The loop keeps a raw pointer to this component, which ReleaseTargetContext detaches by
  // clearing the render loop.
  context->SetRenderLoop(new PostProcessRenderLoop_cl(this));
  m_spTargetContext = context;
}

void VPostProcessingBaseComponent::ReleaseTargetContext() {
  // Nothing to do when no context exists, so repeated calls do nothing.
  if (!m_spTargetContext) return;
  if (IVRendererNode* node = GetOwnerNode()) node->GetContextContainer().RemoveContext(m_spTargetContext);
  // The loop points back at this component.
  m_spTargetContext->SetRenderLoop(nullptr);
  m_spTargetContext = nullptr;
}

void PostProcessRenderLoop_cl::OnDoRenderLoop(void* userData) {
  // userData is ignored; the active flag is checked every frame, so SetActive(false) skips Execute
  // while the context stays listed.
  if (m_pPostProcess && m_pPostProcess->IsActive()) m_pPostProcess->Execute();
}
