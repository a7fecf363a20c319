// The particle system: shared effect files and the running effects of the scene.
#include "engine/core/VisParticleGroupManager.h"

#include "engine/base/VisError.h"
#include "engine/base/VisFile.h"

#include <algorithm>

VisParticleGroupManager_cl& VisParticleGroupManager_cl::GlobalManager() {
  static VisParticleGroupManager_cl manager;
  return manager;
}

VisParticleGroupManager_cl::~VisParticleGroupManager_cl() {
  RemoveAllEffects();
  for (auto& entry : m_files) entry.second->Release();
  m_files.clear();
}

VisParticleEffectFile_cl* VisParticleGroupManager_cl::LoadFromFile(const char* file, bool forceUnique) {
  if (!file || !*file) return nullptr;
  const std::string key = VFileHelper::GetCacheKey(file);
  if (!forceUnique) {
    auto it = m_files.find(key);
    if (it != m_files.end()) return it->second;
  }
  std::string text;
  if (!Vision::File.ReadTextFile(file, text)) {
    Vision::Error.Warning("Particle effect file %s not found", file);
    return nullptr;
  }
  VisParticleEffectFile_cl* fx = new VisParticleEffectFile_cl(file);
  if (!fx->LoadFromXml(text.c_str())) {
    delete fx;
    return nullptr;
  }
  // A unique file belongs to whoever keeps a reference to it.
  if (forceUnique) return fx;
  fx->AddRef();
  m_files[key] = fx;
  return fx;
}

int VisParticleGroupManager_cl::PurgeUnusedFiles() {
  int purged = 0;
  for (auto it = m_files.begin(); it != m_files.end();) {
    if (it->second->GetRefCount() == 1) {
      it->second->Release();
      it = m_files.erase(it);
      ++purged;
    } else {
      ++it;
    }
  }
  return purged;
}

void VisParticleGroupManager_cl::AddEffect(VisParticleEffect_cl* effect) {
  if (!effect || std::find(m_effects.begin(), m_effects.end(), effect) != m_effects.end()) return;
  effect->AddRef();
  effect->m_bRemoved = false;
  m_effects.push_back(effect);
}

void VisParticleGroupManager_cl::TakeOut(VisParticleEffect_cl* effect) {
  auto it = std::find(m_effects.begin(), m_effects.end(), effect);
  if (it == m_effects.end()) return;
  m_effects.erase(it);
  effect->m_bRemoved = true;
  effect->DetachFromParent();
  effect->Release();  // may delete it
}

void VisParticleGroupManager_cl::Tick(float dt) {
  // A tick reaches no code outside the particle system, so the list cannot change
  // during the walk. A battle keeps thousands of effects, each with its layers and
  // their particle lists elsewhere in memory: the walk asks for an effect some
  // places ahead, for its layers nearer, and for their lists nearer still, so that
  // each is on its way when its turn comes.
  constexpr size_t kEffectAhead = 12, kLayersAhead = 6, kListsAhead = 3;
  const size_t count = m_effects.size();
  for (size_t i = 0; i < count && i < kEffectAhead; ++i) m_effects[i]->PrefetchFields();
  for (size_t i = 0; i < count && i < kLayersAhead; ++i) m_effects[i]->PrefetchLayers();
  for (size_t i = 0; i < count && i < kListsAhead; ++i) m_effects[i]->PrefetchParticleLists();
  // Whether an effect is dead depends on it alone, so it is asked right after its
  // tick, while its layers are at hand; the dead go after every effect has ticked,
  // all in one pass over the list.
  std::vector<VisParticleEffect_cl*>& dead = m_dead;
  for (size_t i = 0; i < count; ++i) {
    if (i + kEffectAhead < count) m_effects[i + kEffectAhead]->PrefetchFields();
    if (i + kLayersAhead < count) m_effects[i + kLayersAhead]->PrefetchLayers();
    if (i + kListsAhead < count) m_effects[i + kListsAhead]->PrefetchParticleLists();
    VisParticleEffect_cl* e = m_effects[i];
    e->Tick(dt);
    // Dead and either asked to go or held by nobody but the engine.
    if (e->IsDead() && (e->GetRemoveWhenFinished() || e->GetRefCount() <= 1)) {
      e->m_bRemoved = true;
      dead.push_back(e);
    }
  }
  if (dead.empty()) return;
  m_effects.erase(std::remove_if(m_effects.begin(), m_effects.end(),
                                 [](const VisParticleEffect_cl* e) { return e->m_bRemoved; }),
                  m_effects.end());
  // Released from a list of its own: an effect's end may reach code that ticks again.
  std::vector<VisParticleEffect_cl*> going;
  going.swap(dead);
  for (VisParticleEffect_cl* e : going) {
    e->DetachFromParent();
    e->Release();  // may delete it
  }
  going.clear();
  if (going.capacity() > m_dead.capacity()) m_dead.swap(going);
}

void VisParticleGroupManager_cl::RemoveAllEffects() {
  while (!m_effects.empty()) TakeOut(m_effects.back());
}
