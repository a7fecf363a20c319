// Prefab files and their instances.
#include "engine/core/VPrefab.h"

#include "engine/base/VisError.h"
#include "engine/base/VisFile.h"
#include "engine/core/VTextValues.h"
#include "engine/core/VXmlRoot.h"
#include "engine/core/VisCallbacks.h"
#include "engine/core/VisGame.h"
#include "engine/core/VisParticleEffect.h"
#include "engine/core/VisParticleEffectFile.h"
#include "engine/core/VisParticleGroupManager.h"

#include <tinyxml.h>

#include <cstring>
#include <string>
#include <unordered_map>

namespace {
// One reference each; the prefabs live until purged or the program ends. The map is
// never destroyed, so what it holds at exit is still held, not lost.
std::unordered_map<std::string, VPrefab_cl*>& SharedPrefabs() {
  // Allocated on first use and never deleted, so the map outlives static destruction and its
  // prefabs stay valid until the program ends.
  static auto* prefabs = new std::unordered_map<std::string, VPrefab_cl*>();
  return *prefabs;
}
}  // namespace

// The registration lets OnHandleCallback null out entities that are destroyed while this instance
// still lists them.
VPrefabInstance_cl::VPrefabInstance_cl() { Vision::Callbacks.OnObjectDestroyed.RegisterCallback(this); }

// Deregistering keeps the callback from reaching an instance that no longer exists.
VPrefabInstance_cl::~VPrefabInstance_cl() { Vision::Callbacks.OnObjectDestroyed.DeregisterCallback(this); }

void VPrefabInstance_cl::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // OnObjectDestroyed is the only callback this class registers, so its data is cast to the object
  // data type without a check.
  auto* gone = static_cast<VisObjectDataObject_cl*>(data)->m_pObject;
  // The slot is set to null rather than erased, so indices passed to GetEntity keep pointing at
  // the same item.
  for (VisBaseEntity_cl*& e : m_entities)
    if (e && static_cast<VTypedObject*>(e) == gone) e = nullptr;
}

void VPrefabInstance_cl::Remove() {
  // A second Remove does nothing.
  if (m_bRemoved) return;
  m_bRemoved = true;
  for (VSmartPtr<VisParticleEffect_cl>& effect : m_effects) {
    if (!effect) continue;
    // Effects are finished, not destroyed: they stay in m_effects and leave the scene once their
    // particles are gone.
    effect->SetFinished();
    effect->SetRemoveWhenFinished(true);
  }
  for (VisBaseEntity_cl*& e : m_entities) {
    // Entities already marked for removal are not removed twice; every slot is nulled either way,
    // so GetEntity reads null afterwards.
    if (e && !e->IsMarkedRemoved()) e->Remove();
    e = nullptr;
  }
}

bool VPrefab_cl::LoadFromXml(const char* text) {
  // Cleared first and replaced only at the end, so any failure below leaves the item list empty.
  m_items.clear();
  TiXmlDocument doc;
  std::string error;
  const TiXmlElement* root = VParseXmlRoot(doc, text, "prefab", error);
  // Prefabs made without a file name are called "(text)" in warnings.
  const char* file = m_sFile.IsEmpty() ? "(text)" : m_sFile.AsChar();
  if (!root) {
    Vision::Error.Warning("Prefab %s: %s", file, error.c_str());
    return false;
  }
  std::vector<Item> items;
  for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    Item item;
    if (std::strcmp(e->Value(), "particles") == 0) {
      const char* effect = e->Attribute("file");
      // A particle item needs a non-empty file; its absence fails the whole prefab, not just this
      // item.
      if (!effect || !*effect) {
        Vision::Error.Warning("Prefab %s: <particles> without a file", file);
        return false;
      }
      item.file = effect;
    } else if (std::strcmp(e->Value(), "entity") == 0) {
      item.isEntity = true;
      const char* cls = e->Attribute("class");
      // A missing or empty class falls back to VisBaseEntity_cl; model and key stay empty when
      // absent.
      item.className = (cls && *cls) ? cls : "VisBaseEntity_cl";
      if (const char* model = e->Attribute("model")) item.file = model;
      if (const char* key = e->Attribute("key")) item.key = key;
    } else {
      Vision::Error.Warning("Prefab %s: unknown element <%s> skipped", file, e->Value());
      // Unknown elements are skipped with a warning and do not fail the load.
      continue;
    }
    const char* position = e->Attribute("position");
    const char* orientation = e->Attribute("orientation");
    // Absent position or orientation keeps the zero defaults; one that is present but does not
    // parse fails the whole prefab.
    if ((position && !VParseVector3(position, item.position)) ||
        (orientation && !VParseVector3(orientation, item.orientation))) {
      Vision::Error.Warning("Prefab %s: <%s> has a position or orientation that does not parse", file, e->Value());
      return false;
    }
    items.push_back(item);
  }
  m_items = std::move(items);
  return true;
}

VPrefab_cl* VPrefab_cl::LoadFromFile(const char* file) {
  if (!file || !*file) return nullptr;
  // Looked up by cache key, so different spellings that map to the same key share one prefab.
  const std::string key = VFileHelper::GetCacheKey(file);
  auto& prefabs = SharedPrefabs();
  auto it = prefabs.find(key);
  // A cached prefab is returned without a further reference; the map's reference keeps it alive.
  if (it != prefabs.end()) return it->second;
  std::string text;
  if (!Vision::File.ReadTextFile(file, text)) {
    Vision::Error.Warning("Prefab %s not found", file);
    return nullptr;
  }
  VPrefab_cl* prefab = new VPrefab_cl(file);
  // This reference becomes the map's own; on a parse failure it is released instead.
  prefab->AddRef();
  if (!prefab->LoadFromXml(text.c_str())) {
    prefab->Release();
    return nullptr;
  }
  // Only prefabs that parsed are cached, so a missing or bad file is read again on every call.
  prefabs[key] = prefab;
  return prefab;
}

int VPrefab_cl::PurgeUnused() {
  int purged = 0;
  auto& prefabs = SharedPrefabs();
  for (auto it = prefabs.begin(); it != prefabs.end();) {
    // A count of 1 means only the map's reference is left.
    if (it->second->GetRefCount() == 1) {
      it->second->Release();
      // erase returns the next iterator, so the loop continues without touching the erased entry.
      it = prefabs.erase(it);
      ++purged;
    } else {
      ++it;
    }
  }
  return purged;
}

VPrefabInstance_cl* VPrefab_cl::Instantiate(VisObject3D_cl* parent, const VisVector_cl& position,
                                            const VisVector_cl& orientation) {
  auto* instance = new VPrefabInstance_cl();
  // Each item is placed inside the instance's own frame: the item's offset is turned by this
  // rotation before it is added to position.
  const VisMatrix3x3_cl base = VisMath_cl::EulerToMatrix(orientation.x, orientation.y, orientation.z);
  for (const Item& item : m_items) {
    // With no orientation, position (10, 0, 0) and item offset (1, 0, 0) give (11, 0, 0).
    const VisVector_cl at = position + base * item.position;
    // The item's own rotation is applied inside the instance's rotation, so turning the instance
    // turns every item with it.
    const VisMatrix3x3_cl turn = base * VisMath_cl::EulerToMatrix(item.orientation.x, item.orientation.y,
                                                                   item.orientation.z);
    // Effects are created from Euler angles and entities from the matrix, so both forms are kept.
    const VisVector_cl euler = VisMath_cl::MatrixToEuler(turn);
    if (!item.isEntity) {
      VisParticleEffectFile_cl* effectFile = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(item.file.AsChar());
      VisParticleEffect_cl* effect = effectFile ? effectFile->CreateParticleEffectInstance(at, euler) : nullptr;
      if (!effect) {
        Vision::Error.Warning("Prefab %s: effect %s not made", GetFilename(), item.file.AsChar());
        // A failed item is skipped; the remaining items are still placed.
        continue;
      }
      if (parent) effect->AttachToParent(parent);
      instance->m_effects.emplace_back(effect);
      continue;
    }
    VisBaseEntity_cl* entity = Vision::Game.CreateEntity(item.className.AsChar(), at,
                                                         item.file.IsEmpty() ? nullptr : item.file.AsChar());
    if (!entity) {
      Vision::Error.Warning("Prefab %s: entity of class %s not made", GetFilename(), item.className.AsChar());
      continue;
    }
    entity->SetRotationMatrix(turn);
    if (!item.key.IsEmpty()) entity->SetEntityKey(item.key.AsChar());
    if (parent) entity->AttachToParent(parent);
    // A raw pointer: the OnObjectDestroyed handler nulls it if the engine destroys the entity
    // first.
    instance->m_entities.push_back(entity);
  }
  // Always a new instance, even when no item could be made.
  return instance;
}
