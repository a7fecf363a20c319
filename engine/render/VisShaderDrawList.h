// What was drawn with shader techniques in a frame, in order: context clears,
// screen passes (a technique's pass over a full-screen quad, with the samplers
// bound for it) and entities drawn with their surface-shader lists. Cleared when
// the world pass starts a frame; headless tests read it, and with a window the
// screen passes whose pass names a GL program are drawn from it.
#pragma once

#include "engine/base/VRefCounter.h"
#include "engine/base/VisMath.h"
#include "engine/render/VShaderLibrary.h"
#include "engine/render/VTextureObject.h"

#include <memory>
#include <string>
#include <vector>

class VisBaseEntity_cl;
class VisRenderContext_cl;

// A texture bound to a sampler for one draw, with the engine's sampler-state group.
struct VBASE_IMPEXP VisSamplerBinding_t {
  int sampler = 0;
  VSmartPtr<VTextureObject> texture;
  int stateGroup = 0;
};

enum VisShaderDrawKind_e {
  VIS_SHADER_CLEAR = 1,        // the context's targets cleared (colour, depth, stencil)
  VIS_SHADER_SCREEN_QUAD = 2,  // a pass drawn over a full-screen quad
  VIS_SHADER_ENTITY = 3,       // an entity drawn with a surface-shader list
};

struct VBASE_IMPEXP VisShaderDraw_t {
  int kind = 0;
  const VisRenderContext_cl* context = nullptr;  // the context active then
  // Screen passes.
  std::string technique;
  int pass = -1;
  // The technique's passes as they were at the draw, constants included, and the
  // one drawn among them.
  std::shared_ptr<const std::vector<VCompiledShaderPass>> passes;
  const VCompiledShaderPass* shader = nullptr;
  std::vector<VisSamplerBinding_t> samplers;
  int primitives = 0, vertices = 0;
  bool customProjection = false;  // the context had a custom projection
  // Clears.
  VColorRef clearColour;
  float clearDepth = 1.0f;
  int clearStencil = 0;
  // Entities: (surface, technique name) in list order.
  const VisBaseEntity_cl* entity = nullptr;
  std::vector<std::pair<int, std::string>> surfaceShaders;

  const VisSamplerBinding_t* FindSampler(int sampler) const;
};

class VBASE_IMPEXP VisShaderDrawList_cl {
 public:
  void Clear() { m_draws.clear(); }
  void Add(VisShaderDraw_t draw) { m_draws.push_back(std::move(draw)); }
  const std::vector<VisShaderDraw_t>& GetDraws() const { return m_draws; }
  int Count(int kind) const;
  // The draws of one kind recorded while that context was active.
  std::vector<const VisShaderDraw_t*> Find(int kind, const VisRenderContext_cl* context) const;

 private:
  std::vector<VisShaderDraw_t> m_draws;
};
