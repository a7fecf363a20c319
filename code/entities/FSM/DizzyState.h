// A stunned soldier: stars over the head, limp for a while, then back to its
// follow-up state.
#pragma once

#include "core/State.h"

#include "engine/base/VCallback.h"
#include "engine/base/VRefCounter.h"

#include <map>

class BoneAttachedEntity;
class SoldierEntity;
class VPrefabInstance_cl;

class DizzyState : public State<SoldierEntity>, public IVisCallbackHandler_cl {
 public:
  static constexpr const char* kPrefab = "Prefabs\\Dizzy.vprefab";
  static constexpr const char* kRecoveryEffect = "Particles\\Recovery.xml";

  static DizzyState* GetInstance() { return &s_instance; }

  void Enter(SoldierEntity* soldier) override;
  void Execute(SoldierEntity* soldier, float dt) override;
  void Exit(SoldierEntity* soldier) override;
  void MessageFunction(SoldierEntity* soldier, int id, INT_PTR p1, INT_PTR p2) override;

  // The stars placed on that soldier's head (null when none), and the entity on the
  // head bone that carries them.
  VPrefabInstance_cl* GetPrefabInstance(const SoldierEntity* soldier) const;
  BoneAttachedEntity* GetPrefabCarrier(const SoldierEntity* soldier) const;

  // A soldier or carrier that leaves the world takes its stars along.
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

 protected:
  // Fills the list of allowed next states.
  DizzyState();
  ~DizzyState() override;

 private:
  struct PrefabRecord {
    VSmartPtr<VPrefabInstance_cl> instance;
    BoneAttachedEntity* carrier = nullptr;
  };
  void RemovePrefab(const SoldierEntity* soldier);

  std::map<const SoldierEntity*, PrefabRecord> m_prefabs;
  bool m_bListening = false;
  static DizzyState s_instance;
};
