// A running particle effect: its layers, switches and finishing.
#include "engine/core/VisParticleEffect.h"

#include <cstring>

V_IMPLEMENT_DYNAMIC(VisParticleEffect_cl, VisObject3D_cl)

VisParticleEffect_cl::VisParticleEffect_cl(VisParticleEffectFile_cl* file, const VisVector_cl& position,
                                           const VisVector_cl& orientation, float scale)
    : m_spFile(file), m_fScale(scale) {
  // A null file leaves the effect with no layers, which IsFinished treats as already finished.
  if (file) {
    m_layers.reserve((size_t)file->GetLayerCount());
    for (int i = 0; i < file->GetLayerCount(); ++i) m_layers.emplace_back(file->GetLayer(i));
  }
  SetOrientation(orientation);
  SetPosition(position);
}

VisParticleEffect_cl::~VisParticleEffect_cl() = default;

VisParticleLayer_cl* VisParticleEffect_cl::GetLayerByName(const char* name) const {
  if (!name) return nullptr;
  for (auto& layer : m_layers)
    if (std::strcmp(layer.GetName(), name) == 0) return &layer;
  return nullptr;
}

int VisParticleEffect_cl::GetNumOfParticles() const {
  int n = 0;
  for (const auto& layer : m_layers) n += layer.GetNumOfParticles();
  return n;
}

void VisParticleEffect_cl::SetFinished() {
  m_bFinished = true;
  for (auto& layer : m_layers) layer.Stop();
}

bool VisParticleEffect_cl::IsFinished() const {
  if (m_bFinished) return true;
  // Finished by itself once every layer has used up its emission time.
  if (m_layers.empty()) return true;
  for (const auto& layer : m_layers)
    if (!layer.IsExhausted()) return false;
  return true;
}

void VisParticleEffect_cl::Tick(float dt) {
  // While paused the tick is skipped entirely, so neither the age nor the layers advance.
  if (m_bPaused) return;
  if (m_bFinished)
    for (auto& layer : m_layers) layer.Stop();  // a layer started after the end stays off
  // The age only grows, but the layers receive dt as given, including zero or negative values.
  if (dt > 0.0f) m_age += dt;
  for (auto& layer : m_layers) layer.Tick(dt);
}

void VisParticleEffect_cl::PrefetchFields() const {
  // The reference-counter base is fetched too, since the manager reads the count after each tick.
  __builtin_prefetch(static_cast<const VRefCounter*>(this));
  const char* from = reinterpret_cast<const char*>(&m_spFile);
  // The span runs from m_spFile to m_bVisible in declaration order, fetched in 64-byte steps.
  const char* to = reinterpret_cast<const char*>(&m_bVisible);
  for (const char* p = from; p <= to; p += 64) __builtin_prefetch(p);
  // The last field is fetched on its own because the steps can stop short of it: with 100 bytes
  // between the two fields, p takes 0 and 64, and byte 100 comes from this call.
  __builtin_prefetch(to);
}

void VisParticleEffect_cl::PrefetchLayers() const {
  const char* from = reinterpret_cast<const char*>(m_layers.data());
  // The whole layer array is fetched; for example, three layers of 200 bytes give 10 fetches, at
  // offsets 0, 64, and so on up to 576.
  const size_t bytes = m_layers.size() * sizeof(VisParticleLayer_cl);
  for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(from + at);
}

void VisParticleEffect_cl::PrefetchParticleLists() const {
  for (const auto& layer : m_layers) layer.PrefetchList();
}
