// The animation system: event names, shared animation files and the frame update.
#include "engine/core/VisAnimManager.h"

#include "engine/base/VisError.h"
#include "engine/base/VisFile.h"
#include "engine/core/VDynamicMesh.h"
#include "engine/core/VSkeletalBoneProxy.h"
#include "engine/core/VisAnimConfig.h"
#include "engine/core/VisBaseEntity.h"
#include "engine/core/VisGame.h"

#include <algorithm>

namespace Vision {
// The global instance; its constructor makes it the live manager.
VisAnimManager_cl Animations;
}  // namespace Vision

namespace {

// The manager while it exists: objects outliving it at program exit find null.
VisAnimManager_cl* g_live = nullptr;

template <class T>
void Erase(std::vector<T*>& list, T* item) {
  // Removes every occurrence, so a pointer that was listed twice is fully gone.
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

VisAnimManager_cl::VisAnimManager_cl() { g_live = this; }

VisAnimManager_cl::~VisAnimManager_cl() {
  // Cleared before the sets are released, so any notify hook called from then on finds no manager.
  if (g_live == this) g_live = nullptr;
  // Gives back the map's own reference on each set; sets still held elsewhere survive.
  for (auto& entry : m_sets) entry.second->Release();
  m_sets.clear();
}

// ---- event names ------------------------------------------------------------

int VisAnimManager_cl::RegisterEvent(const char* name) {
  if (!name || !*name) return 0;
  // A known name's id is non-zero because it carries bit 31, so a duplicate registration returns
  // the existing id.
  if (const int id = GetEventID(name)) return id;
  const int index = (int)m_eventNames.size();
  m_eventNames.push_back(name);
  m_eventIndex[name] = index;
  // The third name registered gets index 2 and id 0x80000002, which is negative as an int.
  return index | EventIdBit;
}

int VisAnimManager_cl::GetEventID(const char* name) const {
  if (!name) return 0;
  auto it = m_eventIndex.find(name);
  return it == m_eventIndex.end() ? 0 : (it->second | EventIdBit);
}

const char* VisAnimManager_cl::GetEventString(int id) const {
  // A value without bit 31 is not an id, so a plain 2 gives null.
  if ((id & EventIdBit) == 0) return nullptr;
  const int index = id & ~EventIdBit;
  // Masking off bit 31 leaves a non-negative index, so only the upper bound needs checking.
  return index < (int)m_eventNames.size() ? m_eventNames[index].c_str() : nullptr;
}

// ---- animation files --------------------------------------------------------

VisAnimSequenceSet_cl* VisAnimManager_cl::LoadAnimSequenceSet(const char* file) {
  if (!file || !*file) return nullptr;
  const std::string key = VFileHelper::GetCacheKey(file);
  auto it = m_sets.find(key);
  // A cached hit is returned without adding a reference.
  if (it != m_sets.end()) return it->second;
  std::string text;
  if (!Vision::File.ReadTextFile(file, text)) {
    Vision::Error.Warning("Animation file %s not found", file);
    return nullptr;
  }
  VisAnimSequenceSet_cl* set = new VisAnimSequenceSet_cl(file);
  set->AddRef();
  // A failed parse is released and not cached, so the next call tries the file again.
  if (!set->LoadFromXml(text.c_str())) {
    set->Release();
    return nullptr;
  }
  m_sets[key] = set;
  return set;
}

int VisAnimManager_cl::PurgeUnusedSequenceSets() {
  int purged = 0;
  for (auto it = m_sets.begin(); it != m_sets.end();) {
    // A count of 1 means only the map still references the set.
    if (it->second->GetRefCount() == 1) {
      it->second->Release();
      it = m_sets.erase(it);
      ++purged;
    } else {
      ++it;
    }
  }
  return purged;
}

// ---- frame update -----------------------------------------------------------

void VisAnimManager_cl::UpdateVertexDeformers() {
  // Smart pointers keep each configuration alive through the loop even if a deformer drops its
  // last other reference; the loop walks this copy, not m_configs, which destructors edit.
  std::vector<VSmartPtr<VisAnimConfig_cl>> configs;
  for (VisAnimConfig_cl* cfg : m_configs)
    if (cfg->GetVertexDeformerStack()) configs.emplace_back(cfg);
  for (VisAnimConfig_cl* cfg : configs) {
    VSmartPtr<VisVertexDeformerStack_cl> stack = cfg->GetVertexDeformerStack();
    // Read again, since an earlier deformer may have removed this stack.
    if (!stack) continue;
    const VDynamicMesh* mesh = cfg->GetMesh();
    // A configuration without a model gets a result of 0 vertices.
    const int vertices = mesh ? mesh->GetVertexCount() : 0;
    VSmartPtr<VisVertexAnimResult_cl> result = cfg->GetVertexAnimResult();
    if (!result) {
      result = new VisVertexAnimResult_cl(vertices);
      cfg->SetVertexAnimResult(result);
    } else if (result->GetVertexCount() != vertices) {
      result->SetVertexCount(vertices);
    }
    // The update is counted only when the stack reports that it ran.
    if (stack->Update(cfg, result)) result->CountUpdate();
  }
  // Polygon traces meet the moved vertices.
  if (!configs.empty()) Vision::Game.GetTraceCandidates().MarkDeformedStale();
}

void VisAnimManager_cl::Update(float dt) {
  // A control advances when an unpaused configuration uses it, or when none uses it.
  // Sorted lists, not hash sets: a battle has a thousand controls and builds them each frame.
  std::vector<VisAnimControl_cl*> running, pausedOnly;
  for (VisAnimConfig_cl* cfg : m_configs)
    if (VisAnimControl_cl* c = cfg->GetSkeletalAnimControl()) (cfg->IsPaused() ? pausedOnly : running).push_back(c);
  std::sort(pausedOnly.begin(), pausedOnly.end());
  // running is only looked up, and so only sorted, when something is paused.
  if (!pausedOnly.empty()) std::sort(running.begin(), running.end());
  const auto listed = [](const std::vector<VisAnimControl_cl*>& list, VisAnimControl_cl* c) {
    return std::binary_search(list.begin(), list.end(), c);
  };

  // Held for the frame: handlers may drop animations while events go out. A control
  // nobody else holds goes when this list does.
  std::vector<VSmartPtr<VisAnimControl_cl>> controls(m_controls.begin(), m_controls.end());
  std::vector<int> events;
  for (VisAnimControl_cl* control : controls) {
    if (control->IsStopped()) continue;
    // Skipped only when some paused configuration uses the control and no unpaused one does; a
    // control shared by a paused A and an unpaused B advances, and so does one that no
    // configuration uses.
    if (!pausedOnly.empty() && listed(pausedOnly, control) && !listed(running, control)) continue;
    events.clear();
    // events is cleared per control, so only this control's ids are delivered.
    control->Advance(dt, events);
    if (events.empty()) continue;
    std::vector<VisBaseEntity_cl*> listeners;
    // Listeners are copied so that handlers adding or removing listeners do not disturb the loop;
    // those removed meanwhile are filtered out below.
    for (int i = 0; i < control->GetEventListenerCount(); ++i) listeners.push_back(control->GetEventListener(i));
    for (int id : events) {
      for (VisBaseEntity_cl* entity : listeners) {
        // Destroyed or no longer listening since the delivery began.
        if (!control->IsEventListener(entity) || entity->IsMarkedRemoved()) continue;
        VisAnimConfig_cl* cfg = entity->GetAnimConfig();
        // Only entities whose current configuration is fed by this control hear the event; one
        // that has switched animation hears nothing.
        if (!cfg || cfg->GetSkeletalAnimControl() != control) continue;
        entity->SendMsg(VIS_MSG_ANIMATION_EVENT, (INT_PTR)id, 0);
      }
    }
  }
  // Clearing here releases controls nobody else holds before the proxies are stepped.
  controls.clear();

  std::vector<VSmartPtr<VSkeletalBoneProxyObject>> proxies(m_proxies.begin(), m_proxies.end());
  for (VSkeletalBoneProxyObject* p : proxies) {
    if (!p->IsAttachedToBone()) continue;
    // Nothing attached and nobody but the engine (and this list) holds it: done.
    if (p->GetNumChildren() == 0 && p->GetRefCount() <= 2) {
      p->DetachFromBone();
      continue;
    }
    p->UpdateFromBone();
  }
}

// ---- live objects -----------------------------------------------------------

void VisAnimManager_cl::NotifyControlCreated(VisAnimControl_cl* c) {
  // Static so that constructors and destructors can call it; once the manager is destroyed, g_live
  // is null and nothing is recorded.
  if (g_live) g_live->m_controls.push_back(c);
}

void VisAnimManager_cl::NotifyControlDestroyed(VisAnimControl_cl* c) {
  if (g_live) Erase(g_live->m_controls, c);
}

void VisAnimManager_cl::NotifyConfigCreated(VisAnimConfig_cl* c) {
  if (g_live) g_live->m_configs.push_back(c);
}

void VisAnimManager_cl::NotifyConfigDestroyed(VisAnimConfig_cl* c) {
  if (g_live) Erase(g_live->m_configs, c);
}

void VisAnimManager_cl::NotifyBoneProxyAttached(VSkeletalBoneProxyObject* p) {
  // A proxy attached again is listed only once.
  if (g_live && std::find(g_live->m_proxies.begin(), g_live->m_proxies.end(), p) == g_live->m_proxies.end())
    g_live->m_proxies.push_back(p);
}

void VisAnimManager_cl::NotifyBoneProxyDestroyed(VSkeletalBoneProxyObject* p) {
  if (g_live) Erase(g_live->m_proxies, p);
}

void VisAnimManager_cl::NotifyEntityDestroyed(VisBaseEntity_cl* entity) {
  if (!g_live || !entity) return;
  // The entity stops listening to every live control.
  for (VisAnimControl_cl* c : g_live->m_controls) c->RemoveEventListener(entity);
  // The loop walks a copy, so changes to m_proxies during DetachFromBone cannot invalidate it.
  const std::vector<VSkeletalBoneProxyObject*> proxies(g_live->m_proxies);
  for (VSkeletalBoneProxyObject* p : proxies)
    if (p->GetEntity() == entity) p->DetachFromBone();
}
