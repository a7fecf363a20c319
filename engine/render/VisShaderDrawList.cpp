// The frame's record of shader draws.
#include "engine/render/VisShaderDrawList.h"

const VisSamplerBinding_t* VisShaderDraw_t::FindSampler(int sampler) const {
  // Returns the first binding for that sampler index, or null; the pointer lives as long as the
  // draw's sampler list.
  for (const VisSamplerBinding_t& s : samplers)
    if (s.sampler == sampler) return &s;
  return nullptr;
}

int VisShaderDrawList_cl::Count(int kind) const {
  int n = 0;
  for (const VisShaderDraw_t& d : m_draws)
    if (d.kind == kind) ++n;
  return n;
}

std::vector<const VisShaderDraw_t*> VisShaderDrawList_cl::Find(int kind, const VisRenderContext_cl* context) const {
  std::vector<const VisShaderDraw_t*> out;
  // The pointers point into the list and stay valid until its next Add or Clear.
  for (const VisShaderDraw_t& d : m_draws)
    if (d.kind == kind && d.context == context) out.push_back(&d);
  return out;
}
