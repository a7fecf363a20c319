// Overlay rendering brackets; they nest, and an unmatched end is reported, not counted.
#include "engine/render/VisRenderer.h"

#include "engine/base/VisError.h"
#include "engine/core/VisGame.h"
#include "engine/core/VisRenderContext.h"
#include "engine/render/VShaderLibrary.h"
#include "engine/render/VisWorldRenderer.h"

#include <set>
#include <string>

namespace {
// Nesting depths; the End calls never take them below zero.
int g_overlayDepth = 0;
int g_entityRenderingDepth = 0;
// Holds at most one entry per sampler index; each RenderScreenQuad copies it and then empties it.
std::vector<VisSamplerBinding_t> g_boundSamplers;
}  // namespace

void VisRenderLoopHelper_cl::BeginOverlayRendering() { ++g_overlayDepth; }

void VisRenderLoopHelper_cl::EndOverlayRendering() {
  if (g_overlayDepth == 0) {
    Vision::Error.Warning("EndOverlayRendering without BeginOverlayRendering");
    return;
  }
  --g_overlayDepth;
}

bool VisRenderLoopHelper_cl::IsInOverlay() { return g_overlayDepth > 0; }

void VisRenderLoopHelper_cl::RenderEntityWithShaders(const VisEntityCollection_cl& entities,
                                                     VCompiledTechnique* technique) {
  if (!technique) return;
  // The colour of the first pass that has one; white otherwise.
  float colour[4] = {1, 1, 1, 1};
  // Stops at the first pass whose shader yields HighlightColor; if none does, the colour stays
  // white.
  for (int i = 0; i < technique->GetShaderCount(); ++i)
    if (technique->GetShader(i)->GetConstant("HighlightColor", colour)) break;
  // The list outlives a released technique: it keeps the name in a table of its own.
  static std::set<std::string> names;
  // The set keeps each name once, and its strings do not move as other names are added, so the
  // pointer stays valid after the technique goes.
  const char* name = names.insert(technique->GetName()).first->c_str();
  VisDrawList_cl& list = Vision::Renderer.GetDrawList();
  for (VisBaseEntity_cl* e : entities) {
    // Null and removed entities get no outline.
    if (!e || e->IsMarkedRemoved()) continue;
    VisDrawItem_t item;
    // Without a model the outline is an empty box at the entity's place.
    if (!VisWorldRenderer_cl::MakeEntityBoxItem(e, VIS_DRAW_OUTLINE, item)) {
      item.kind = VIS_DRAW_OUTLINE;
      item.object = e;
      item.position = e->GetPosition();
      item.rotation = e->GetRotationMatrix();
    }
    for (int c = 0; c < 4; ++c) item.colour[c] = colour[c];
    item.technique = name;
    list.Add(item);
  }
}

// Rebinding a sampler replaces its texture and state group in place, so only the last binding of
// each sampler counts.
void VisRenderLoopHelper_cl::BindSampler(int sampler, VTextureObject* texture, int stateGroup) {
  for (VisSamplerBinding_t& b : g_boundSamplers)
    if (b.sampler == sampler) {
      b.texture = texture;
      b.stateGroup = stateGroup;
      return;
    }
  VisSamplerBinding_t binding;
  binding.sampler = sampler;
  binding.texture = texture;
  binding.stateGroup = stateGroup;
  g_boundSamplers.push_back(binding);
}

void VisRenderLoopHelper_cl::ClearCurrentContext(VColorRef colour, float depth, int stencil) {
  VisShaderDraw_t draw;
  draw.kind = VIS_SHADER_CLEAR;
  // The clear is recorded against the context current now; it is not applied here.
  draw.context = VisRenderContext_cl::GetCurrentContext();
  draw.clearColour = colour;
  draw.clearDepth = depth;
  draw.clearStencil = stencil;
  Vision::Renderer.GetShaderDraws().Add(std::move(draw));
}

void VisRenderLoopHelper_cl::RenderScreenQuad(VCompiledTechnique* technique, int pass) {
  // A null technique or a missing pass records nothing, but the bound samplers are still dropped.
  const VCompiledShaderPass* shader = technique ? technique->GetShader(pass) : nullptr;
  if (shader) {
    VisShaderDraw_t draw;
    draw.kind = VIS_SHADER_SCREEN_QUAD;
    draw.context = VisRenderContext_cl::GetCurrentContext();
    draw.technique = technique->GetName();
    draw.pass = pass;
    // The draw owns a shared copy of the passes, so shader points into that copy and stays valid
    // if the technique changes or is released.
    draw.passes = std::make_shared<const std::vector<VCompiledShaderPass>>(technique->m_passes);
    draw.shader = &(*draw.passes)[(size_t)pass];
    draw.samplers = g_boundSamplers;
    draw.primitives = 2;
    draw.vertices = 6;
    draw.customProjection = draw.context && draw.context->HasCustomProjection();
    Vision::Renderer.GetShaderDraws().Add(std::move(draw));
  }
  g_boundSamplers.clear();
}

void VisRenderLoopHelper_cl::BeginEntityRendering() { ++g_entityRenderingDepth; }

void VisRenderLoopHelper_cl::EndEntityRendering() {
  if (g_entityRenderingDepth == 0) {
    Vision::Error.Warning("EndEntityRendering without BeginEntityRendering");
    return;
  }
  --g_entityRenderingDepth;
}

void VisRenderLoopHelper_cl::RenderEntityWithSurfaceShaderList(VisBaseEntity_cl* entity, int count,
                                                               const VisDrawCallInfo_t* list) {
  if (!entity || !list || count <= 0) return;
  // Outside an entity bracket it warns but still records the draw.
  if (g_entityRenderingDepth == 0) Vision::Error.Warning("RenderEntityWithSurfaceShaderList outside BeginEntityRendering");
  VisShaderDraw_t draw;
  draw.kind = VIS_SHADER_ENTITY;
  draw.context = VisRenderContext_cl::GetCurrentContext();
  draw.entity = entity;
  for (int i = 0; i < count; ++i)
    draw.surfaceShaders.emplace_back(list[i].surface, list[i].technique ? list[i].technique->GetName() : "");
  Vision::Renderer.GetShaderDraws().Add(std::move(draw));
}
