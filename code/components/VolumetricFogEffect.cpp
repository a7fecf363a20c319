// The volumetric fog post-process.
#include "components/VolumetricFogEffect.h"

#include "Managers/VolumetricFogManager.h"
#include "entities/FogEntity.h"

#include "engine/base/VArchive.h"
#include "engine/render/VShaderLibrary.h"
#include "engine/render/VisRenderer.h"

#include <vector>

// Registers the effect for dynamic creation, with VPostProcessingBaseComponent as its base.
V_IMPLEMENT_DYNCREATE(VolumetricFogEffect, VPostProcessingBaseComponent)

namespace {
// The type factory shows the effect under this name.
struct DisplayName {
  // The static object's constructor runs during static initialisation, so the name is set once,
  // before any effect is made.
  DisplayName() { VolumetricFogEffect::GetClassTypeId()->SetDisplayName("Volumetric Fog"); }
} g_displayName;
}  // namespace

// The default constructor delegates to the node constructor with a null node.
VolumetricFogEffect::VolumetricFogEffect() : VolumetricFogEffect(nullptr) {}

VolumetricFogEffect::VolumetricFogEffect(IVRendererNode* node) {
  // kContextPriority (1.0e7) decides where the effect's context falls in the render order.
  m_fPriority = kContextPriority;
  // It draws into the node's final colour and depth-stencil targets.
  m_iBufferUsageFlags = 2;
}

VolumetricFogEffect::~VolumetricFogEffect() { DeInitializePostProcessor(); }

void VolumetricFogEffect::SetOwner(VisTypedEngineObject_cl* owner) { VPostProcessingBaseComponent::SetOwner(owner); }

void VolumetricFogEffect::InitializePostProcessor() {
  // Nothing happens before the component has a renderer node, or once it is initialised.
  if (m_bIsInitialized || !GetOwnerNode()) return;
  // The context is made only once and is kept across later calls.
  if (!m_spTargetContext) CreateTargetContext();
  // An inactive effect stays uninitialised, so a later call tries again.
  if (!IsActive()) {
    SetActive(false);
    return;
  }
  m_bIsInitialized = true;
}

void VolumetricFogEffect::RemoveContext() { ReleaseTargetContext(); }

void VolumetricFogEffect::DeInitializePostProcessor() {
  RemoveContext();
  m_bIsInitialized = false;
}

void VolumetricFogEffect::Execute() {
  if (!VolumetricFogManager::HasInstance()) return;
  // One buffer of kMaxSurfaceShaders entries serves every fog volume; each fog's list overwrites
  // the one before it.
  m_drawCalls.resize(kMaxSurfaceShaders);
  VisRenderLoopHelper_cl::BeginEntityRendering();
  // Null fogs and fogs without an active shader set are skipped.
  for (VisBaseEntity_cl* fog : VolumetricFogManager::GetInstance()->GetFogEntities()) {
    VisShaderSet_cl* shaders = fog ? fog->GetActiveShaderSet() : nullptr;
    if (!shaders) continue;
    const int count = shaders->GetShaderAssignmentList(m_drawCalls.data(), kMaxSurfaceShaders);
    if (count > 0) VisRenderLoopHelper_cl::RenderEntityWithSurfaceShaderList(fog, count, m_drawCalls.data());
  }
  VisRenderLoopHelper_cl::EndEntityRendering();
}

void VolumetricFogEffect::Serialize(VArchive& ar) {
  VPostProcessingBaseComponent::Serialize(ar);
  // Initialisation follows the base data, because the owning node is read from there.
  if (ar.IsLoading()) InitializePostProcessor();
}
