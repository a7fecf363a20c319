// The fog-of-war post-process.
#include "components/PostProcess_FogOfWar.h"

#include "Managers/ArtifactManager.h"
#include "Managers/FogOfWarManager.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierStats.h"

#include "engine/base/VArchive.h"
#include "engine/base/VisError.h"
#include "engine/render/VScratchTexturePool.h"
#include "engine/render/VisRenderer.h"

#include <algorithm>
#include <numeric>

// The variable table's defaults (2.0 and 0.85) differ from the 16 and 0.5 that the default
// constructor sets.
V_IMPLEMENT_DYNCREATE_VARS(PostProcess_FogOfWar, VPostProcessingBaseComponent, &PostProcess_FogOfWar_BuildVarList)

void PostProcess_FogOfWar_BuildVarList(VARTABLE& t) {
  V_DEFINE_VAR(t, PostProcess_FogOfWar, Power, VULPTYPE_FLOAT, "Falloff power", "2.0", nullptr);
  // Slider hints only shape the editor control; nothing in the code clamps Power or Visibility
  // before they reach the shader.
  t.Find("Power")->editorHint = "Slider(0.5,16)";
  V_DEFINE_VAR(t, PostProcess_FogOfWar, Visibility, VULPTYPE_FLOAT, "Effect visibility (0.0-1.0)", "0.85", nullptr);
  t.Find("Visibility")->editorHint = "Slider(0,1)";
}

namespace {
constexpr const char* kShaderLibrary = "\\shaders\\FogOfWar.ShaderLib";
constexpr const char* kTechnique = "FogOfWar";
constexpr int kMaskTextureFormat = 2;
// This radius is used for tracked entities that are not soldiers; soldiers use their view range
// instead.
constexpr float kDefaultRevealRadius = 10.0f;
// Artifact id checked in GatherRevealEntries; while that artifact is active, soldier radii are
// multiplied by 1 plus its effect.
constexpr int kViewRangeArtifact = 10;
// Sampler-state groups of the engine: 2 point-clamped screen sources, 0 the default.
constexpr int kScreenSamplerGroup = 2;
constexpr int kDefaultSamplerGroup = 0;

// A null pass or a stage without a constant table is skipped quietly, so a technique missing a
// pass just leaves that constant unset.
void SetConstant(VCompiledShaderPass* pass, VShaderStage_e stage, const char* name, const float value[4]) {
  if (VShaderConstantTable* table = pass ? pass->GetConstantTable(stage) : nullptr)
    table->SetSingleParameterF(name, value);
}
}  // namespace

PostProcess_FogOfWar::PostProcess_FogOfWar() : PostProcess_FogOfWar(nullptr, 16.0f, 0.5f) {}

PostProcess_FogOfWar::PostProcess_FogOfWar(IVRendererNode* node, float power, float visibility)
    : Power(power), Visibility(visibility) {
  m_fPriority = kContextPriority;
  // Every slot starts as (0,0,0,1), matching the w of 1 written for live entries, so slots past
  // the count still hold defined values.
  for (float* e : m_revealEntries) {
    e[0] = e[1] = e[2] = 0.0f;
    e[3] = 1.0f;
  }
}

PostProcess_FogOfWar::~PostProcess_FogOfWar() { DeInitializePostProcessor(); }

void PostProcess_FogOfWar::SetParameters(float power, float visibility) {
  Power = power;
  Visibility = visibility;
}

void PostProcess_FogOfWar::SetMaskDivider(int divider) {
  // A divider below 1 would make the mask larger than the screen, or divide by 0.
  m_iMaskDivider = std::max(1, divider);
  // Rebuilding is how the new size reaches the mask texture; without an owner node,
  // InitializePostProcessor returns early and the divider applies at the next initialisation.
  DeInitializePostProcessor();
  InitializePostProcessor();
}

void PostProcess_FogOfWar::SetActive(bool active) {
  IVRendererNode* node = GetOwnerNode();
  // The context is switched only when both it and the node exist; switching off never releases the
  // mask or the technique.
  if (m_spTargetContext && node) node->SetRenderContextEnabled(m_spTargetContext, active);
  VPostProcessingBaseComponent::SetActive(active);
  if (active && node && !m_bIsInitialized) InitializePostProcessor();
}

void PostProcess_FogOfWar::CreateContext() {
  IVRendererNode* node = GetOwnerNode();
  CreateTargetContext();
  m_spTargetContext->SetRenderFlags(0);
  // It draws over what the reference context saw; it collects nothing itself.
  m_spTargetContext->SetVisibilityCollector(nullptr);
  node->SetRenderContextEnabled(m_spTargetContext, true);

  // Source slots: the post-process colour target and two G-buffer targets; the mask pass binds all
  // three, the scene pass only slot 2.
  m_spSourceTextures[0] = node->GetPostProcessColorTarget();
  m_spSourceTextures[1] = node->GetGBuffer(2);
  m_spSourceTextures[2] = node->GetGBuffer(0);
  m_iNumSourceTextures = 3;
}

void PostProcess_FogOfWar::InitializePostProcessor() {
  // Without a node this returns, so a component made without one initialises later through
  // SetActive or Serialize.
  if (m_bIsInitialized || !GetOwnerNode()) return;
  // A component loaded inactive made its context already.
  if (!m_spTargetContext) CreateContext();
  m_spTargetContext->GetSize(m_iScreenWidth, m_iScreenHeight);
  Vision::Shaders.LoadShaderLibrary(kShaderLibrary);
  // An inactive component loads the library but makes no technique or mask; SetActive(false)
  // disables its target context on the node, and m_bIsInitialized stays false so that
  // SetActive(true) finishes the work later.
  if (!IsActive()) {
    SetActive(false);
    return;
  }
  m_spTechnique = Vision::Shaders.CreateTechnique(kTechnique);
  // Without the technique the fog is not drawn; the rest of the frame goes on.
  if (!m_spTechnique) Vision::Error.Warning("Fog of war: no technique %s in %s; the fog is not drawn", kTechnique, kShaderLibrary);

  // Example: a 1920x1080 screen with the default divider 4 gives a 480x270 mask; the max keeps at
  // least one texel when the screen is smaller than the divider.
  const int maskWidth = std::max(1, m_iScreenWidth / m_iMaskDivider);
  const int maskHeight = std::max(1, m_iScreenHeight / m_iMaskDivider);
  VisRenderContext_cl* reference = GetOwnerNode()->GetReferenceContext();
  m_spMaskContext = new VisRenderContext_cl();
  m_spMaskContext->SetFOV(90.0f, 90.0f);
  float nearClip = 0, farClip = 0;
  m_spTargetContext->GetClipPlanes(nearClip, farClip);
  m_spMaskContext->SetClipPlanes(nearClip, farClip);
  // The mask context shares the reference camera and copies the target's clip planes; the mask
  // pass replaces its projection with identity while drawing.
  m_spMaskContext->ShareCameraWith(reference);
  m_spMaskTexture = Vision::ScratchTexturePool.GetScratchTexture(maskWidth, maskHeight, kMaskTextureFormat);
  m_spMaskContext->SetRenderTarget(0, m_spMaskTexture);
  m_bIsInitialized = true;
}

void PostProcess_FogOfWar::DeInitializePostProcessor() {
  // After this, m_bIsInitialized is false and Execute returns at once until
  // InitializePostProcessor runs again.
  m_spTechnique = nullptr;
  m_spMaskContext = nullptr;
  m_spMaskTexture = nullptr;
  ReleaseTargetContext();
  for (VSmartPtr<VTextureObject>& t : m_spSourceTextures) t = nullptr;
  m_iNumSourceTextures = 0;
  m_bIsInitialized = false;
}

int PostProcess_FogOfWar::GatherRevealEntries(int room) {
  const VisEntityCollection_cl& tracked = FogOfWarManager::GetInstance()->GetTrackedEntities();
  const bool boosted = ArtifactManager::HasInstance() && ArtifactManager::GetInstance()->IsActive(kViewRangeArtifact);
  // Example: an artifact effect of 0.5 turns a view range of 20 into a radius of 30; without the
  // manager or the artifact the factor is 1.
  const float boost = boosted ? 1.0f + ArtifactManager::GetInstance()->GetEffect(kViewRangeArtifact) : 1.0f;
  std::vector<VisBaseEntity_cl*> entities;
  for (VisBaseEntity_cl* e : tracked)
    if (e) entities.push_back(e);
  // More than the shader takes: those nearest the camera reveal.
  if ((int)entities.size() > room) {
    const VisVector_cl camera = GetOwnerNode()->GetReferenceContext()->GetCameraPosition();
    // The comparison uses squared distances, which need no square root, and stable_sort keeps the
    // collection's order for equal distances.
    std::stable_sort(entities.begin(), entities.end(), [&camera](VisBaseEntity_cl* a, VisBaseEntity_cl* b) {
      const VisVector_cl da = a->GetPosition() - camera, db = b->GetPosition() - camera;
      return da.Dot(da) < db.Dot(db);
    });
    // A room of 0 drops every entity; Execute then draws only the full fog.
    entities.resize((size_t)room);
  }
  int n = 0;
  for (VisBaseEntity_cl* e : entities) {
    // Non-soldiers keep the default radius and get no boost; a soldier without stats gets the
    // default radius times the boost.
    float radius = kDefaultRevealRadius;
    if (e->IsOfType(SoldierEntity::GetClassTypeId())) {
      const SoldierStats* stats = static_cast<SoldierEntity*>(e)->GetStats();
      if (stats) radius = stats->m_CombatSkills.m_fViewRange;
      radius *= boost;
    }
    float* entry = m_revealEntries[n++];
    entry[0] = e->GetPosition().x;
    entry[1] = e->GetPosition().y;
    entry[2] = radius;
    entry[3] = 1.0f;
  }
  return n;
}

void PostProcess_FogOfWar::Execute() {
  // With no technique, every frame is left as the scene drew it, matching the warning given at
  // initialisation.
  if (!m_bIsInitialized || !m_spTechnique || !m_spMaskContext) return;
  VCompiledShaderPass* maskPass = m_spTechnique->GetShader(0);
  VCompiledShaderPass* scenePass = m_spTechnique->GetShader(1);

  // The shader's array may hold fewer entries than the post-process.
  int room = kMaxRevealEntries;
  const VShaderConstantTable* maskPixels = maskPass ? maskPass->GetConstantTable(VSS_PixelShader) : nullptr;
  // Example: if the shader declares vEffectPos with 32 registers, at most 32 of the 64 slots are
  // filled; a shader without that constant keeps the full 64.
  if (maskPixels && maskPixels->HasConstant("vEffectPos")) room = std::min(room, maskPixels->GetRegisterCount("vEffectPos"));
  const int n = GatherRevealEntries(room);
  m_iRevealCount = n;

  const int maskWidth = m_spMaskTexture->GetTextureWidth(), maskHeight = m_spMaskTexture->GetTextureHeight();
  const float maskInv[4] = {1.0f / (float)maskWidth, 1.0f / (float)maskHeight, 0.0f, 0.0f};
  SetConstant(maskPass, VSS_VertexShader, "InvTexSize", maskInv);
  // The mask pass gets the mask's texel size and the scene pass the screen's; the max guards
  // against a zero size read from the target context.
  const float screenInv[4] = {1.0f / (float)std::max(1, m_iScreenWidth), 1.0f / (float)std::max(1, m_iScreenHeight), 0.0f, 0.0f};
  SetConstant(scenePass, VSS_VertexShader, "InvTexSize", screenInv);
  if (VShaderConstantTable* pixels = maskPass ? maskPass->GetConstantTable(VSS_PixelShader) : nullptr) {
    // Only the n live entries are uploaded, and fParameters carries n as a float in its third
    // component next to power and visibility.
    if (n > 0) pixels->SetRegisters("vEffectPos", m_revealEntries[0], n);
    const float parameters[4] = {Power, Visibility, (float)n, 0.0f};
    pixels->SetSingleParameterF("fParameters", parameters);
  }

  // Mask pass: white is fog everywhere; the reveal is drawn only when something reveals.
  m_spMaskContext->Activate();
  // The clear is white with alpha 0 and depth 1, so with no revealer the mask pass draws nothing
  // and the whole mask stays fog.
  VisRenderLoopHelper_cl::ClearCurrentContext(VColorRef(255, 255, 255, 0), 1.0f, 0);
  if (n > 0) {
    const VisMatrix4x4_cl identity;
    // The identity projection makes the screen quad cover the mask target; resetting it to null
    // afterwards gives the context back its own projection.
    VisRenderContext_cl::GetCurrentContext()->SetCustomProjectionMatrix(&identity);
    for (int i = 0; i < 3; ++i) VisRenderLoopHelper_cl::BindSampler(i, m_spSourceTextures[i], kScreenSamplerGroup);
    VisRenderLoopHelper_cl::RenderScreenQuad(m_spTechnique, 0);
    VisRenderContext_cl::GetCurrentContext()->SetCustomProjectionMatrix(nullptr);
  }

  // Scene pass.
  m_spTargetContext->Activate();
  VisRenderLoopHelper_cl::BindSampler(2, m_spSourceTextures[2], kScreenSamplerGroup);
  // The scene pass reads the mask through sampler 3 with the default sampler group, unlike the
  // point-clamped screen sources.
  VisRenderLoopHelper_cl::BindSampler(3, m_spMaskTexture, kDefaultSamplerGroup);
  VisRenderLoopHelper_cl::RenderScreenQuad(m_spTechnique, 1);
}

void PostProcess_FogOfWar::Serialize(VArchive& ar) {
  IVRendererNode* node = GetOwnerNode();
  if (ar.IsLoading()) {
    char version = 0;
    ar >> version;  // 1; not tested
    ar >> m_bActive >> Power >> Visibility;
    SerializeNode(ar, node);
    // A loaded component that is not yet on its node adds itself before initialising; with no node
    // read, InitializePostProcessor simply returns.
    if (node && !m_pOwner) node->AddComponent(this);
    InitializePostProcessor();
  } else {
    // Saving writes the same fields in the order the loading branch reads them, so the two
    // branches must change together.
    ar << (char)1;
    ar << m_bActive << Power << Visibility;
    SerializeNode(ar, node);
  }
}
