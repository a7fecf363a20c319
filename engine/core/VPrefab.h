// Prefabs: ".vprefab" files of ours (see data/README.md) naming particle effects and
// entities placed relative to one point; an instance places them under a parent and
// can be removed again as a whole.
#pragma once

#include "engine/base/VCallback.h"
#include "engine/base/VRefCounter.h"
#include "engine/base/VString.h"
#include "engine/base/VisMath.h"

#include <vector>

class VisBaseEntity_cl;
class VisObject3D_cl;
class VisParticleEffect_cl;

// The placed objects of one instance. Entities the engine destroys meanwhile are
// forgotten; Remove finishes the effects (they leave once their particles are gone)
// and removes the entities. The destructor does not remove anything.
class VBASE_IMPEXP VPrefabInstance_cl : public VRefCounter, public IVisCallbackHandler_cl {
 public:
  VPrefabInstance_cl();
  ~VPrefabInstance_cl() override;
  VPrefabInstance_cl(const VPrefabInstance_cl&) = delete;
  VPrefabInstance_cl& operator=(const VPrefabInstance_cl&) = delete;

  void Remove();
  bool IsRemoved() const { return m_bRemoved; }

  int GetParticleEffectCount() const { return (int)m_effects.size(); }
  VisParticleEffect_cl* GetParticleEffect(int i) const { return m_effects[i]; }
  // Entities still in the world (removed ones read null).
  int GetEntityCount() const { return (int)m_entities.size(); }
  VisBaseEntity_cl* GetEntity(int i) const { return m_entities[i]; }

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

 private:
  friend class VPrefab_cl;
  std::vector<VSmartPtr<VisParticleEffect_cl>> m_effects;
  std::vector<VisBaseEntity_cl*> m_entities;
  bool m_bRemoved = false;
};

class VBASE_IMPEXP VPrefab_cl : public VRefCounter {
 public:
  struct Item {
    bool isEntity = false;
    VString file;       // particle effect file, or the entity's model (may be empty)
    VString className;  // entities only
    VString key;        // entities only
    VisVector_cl position{0, 0, 0};
    VisVector_cl orientation{0, 0, 0};  // yaw/pitch/roll in degrees, relative to the instance
  };

  explicit VPrefab_cl(const char* file = nullptr) : m_sFile(file) {}

  // Reads a <prefab> root; false (logged) for another root or a malformed item (a
  // particle item without a file, a position or orientation that does not parse). The
  // item list is then empty.
  bool LoadFromXml(const char* text);
  // Each file is read once and shared. Null, with a warning, when missing or bad.
  static VPrefab_cl* LoadFromFile(const char* file);
  // Drops the shared prefabs nobody else holds; returns how many went.
  static int PurgeUnused();

  // Places every item at position + rotation x item offset, turned by the instance's
  // orientation and the item's own, and attaches it to parent (when given) keeping
  // that world pose. Items that cannot be made (a missing effect file, an unknown
  // class) are skipped with a log line. Never null.
  VPrefabInstance_cl* Instantiate(VisObject3D_cl* parent, const VisVector_cl& position,
                                  const VisVector_cl& orientation);

  const char* GetFilename() const { return m_sFile.AsChar(); }
  int GetItemCount() const { return (int)m_items.size(); }
  const Item& GetItem(int i) const { return m_items[i]; }

 private:
  VString m_sFile;
  std::vector<Item> m_items;
};
