// Stunned: stars over the head and limp as a ragdoll until the time runs out, then
// back on its feet.
#include "entities/FSM/DizzyState.h"

#include "components/RagdollComponent.h"
#include "entities/BoneAttachedEntity.h"
#include "entities/FSM/DieState.h"
#include "entities/FSM/IdleState.h"
#include "entities/FSM/State_Idle.h"
#include "entities/SoldierEntity.h"
#include "util/ComponentSetup.h"

#include "engine/core/VPrefab.h"
#include "engine/core/VisCallbacks.h"
#include "engine/core/VisParticleEffectFile.h"
#include "engine/core/VisParticleGroupManager.h"
#include "engine/physics/vPhysXCharacterController.h"

// One instance serves every soldier; each soldier's stars live in m_prefabs, keyed by the
// soldier's address.
DizzyState DizzyState::s_instance;

DizzyState::DizzyState() {
  AddTransition(IdleState::GetInstance());
  AddTransition(DieState::GetInstance());
  AddTransition(State_Idle::GetInstance());
}

DizzyState::~DizzyState() {
  // Deregisters only when Enter has registered it.
  if (m_bListening) Vision::Callbacks.OnObjectDestroyed.DeregisterCallback(this);
}

void DizzyState::Enter(SoldierEntity* soldier) {
  if (!soldier->HasMesh()) return;
  soldier->SetStateType(STATE_DIZZY);
  soldier->StopOwner();
  // Stars left from an earlier entry are removed first, so re-entering replaces the record instead
  // of orphaning its carrier.
  RemovePrefab(soldier);
  if (!m_bListening) {
    // Registered once, on first use, since the single instance serves all soldiers.
    Vision::Callbacks.OnObjectDestroyed.RegisterCallback(this);
    m_bListening = true;
  }

  if (VPrefab_cl* prefab = VPrefab_cl::LoadFromFile(kPrefab)) {
    if (soldier->GetHeadBoneName().IsEmpty()) {
      VASSERT_MSG(false, "Head bone name not defined!");
      // Returning here skips the ragdoll too: the soldier is stopped and marked dizzy but keeps
      // its character controller.
      return;
    }
    auto* carrier = static_cast<BoneAttachedEntity*>(Vision::Game.CreateEntity("BoneAttachedEntity", VisVector_cl(0, 0, 0)));
    if (carrier) {
      carrier->SetUpdateOrientation(false);
      if (!carrier->Attach(soldier, soldier->GetHeadBoneName().AsChar(), VisQuaternion_cl(0, 0, 0, 1),
                           VisVector_cl(0, 0, 0))) {
        // When the head bone cannot take the carrier, it hangs on the soldier itself with its
        // local transform reset.
        carrier->AttachToParent(soldier);
        carrier->ResetLocalTransformation();
      }
      // operator[] creates the record on first use.
      PrefabRecord& record = m_prefabs[soldier];
      record.carrier = carrier;
      record.instance = prefab->Instantiate(carrier, carrier->GetPosition(), carrier->GetOrientation());
    }
  }

  // A soldier that already has a ragdoll keeps it; otherwise the controller goes before the
  // ragdoll is added.
  if (soldier->Components<RagdollComponent>()) return;
  soldier->DeInitCharacterController();
  ComponentSetup::AddNew<RagdollComponent>(soldier);
}

void DizzyState::Execute(SoldierEntity*, float) {}

void DizzyState::Exit(SoldierEntity* soldier) {
  RemovePrefab(soldier);
  if (VisParticleEffectFile_cl* file = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(kRecoveryEffect))
    file->CreateParticleEffectInstance(soldier->GetPosition(), VisVector_cl(0, 0, 0));
  if (RagdollComponent* ragdoll = soldier->Components<RagdollComponent>()) ragdoll->DisposeObject();
  // The controller comes back after the ragdoll is disposed, the reverse of Enter's order.
  soldier->InitCharacterController();
}

void DizzyState::MessageFunction(SoldierEntity*, int, INT_PTR, INT_PTR) {}

VPrefabInstance_cl* DizzyState::GetPrefabInstance(const SoldierEntity* soldier) const {
  auto it = m_prefabs.find(soldier);
  return it == m_prefabs.end() ? nullptr : it->second.instance.GetPtr();
}

BoneAttachedEntity* DizzyState::GetPrefabCarrier(const SoldierEntity* soldier) const {
  auto it = m_prefabs.find(soldier);
  return it == m_prefabs.end() ? nullptr : it->second.carrier;
}

void DizzyState::RemovePrefab(const SoldierEntity* soldier) {
  auto it = m_prefabs.find(soldier);
  if (it == m_prefabs.end()) return;
  if (it->second.instance) it->second.instance->Remove();
  // A carrier already marked removed is not removed again; the record is erased either way.
  if (it->second.carrier && !it->second.carrier->IsMarkedRemoved()) it->second.carrier->Remove();
  m_prefabs.erase(it);
}

void DizzyState::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  VTypedObject* gone = static_cast<VisObjectDataObject_cl*>(data)->m_pObject;
  for (auto it = m_prefabs.begin(); it != m_prefabs.end();) {
    if (static_cast<const VTypedObject*>(it->first) == gone) {
      // A soldier that leaves while dizzy never exits the state.
      const SoldierEntity* soldier = it->first;
      // The iterator moves on before RemovePrefab erases this entry, since erasing would
      // invalidate it.
      ++it;
      RemovePrefab(soldier);
      continue;
    }
    // A destroyed carrier is only forgotten, so a later RemovePrefab does not call Remove on it;
    // its stars stay in the record.
    if (it->second.carrier && static_cast<VTypedObject*>(it->second.carrier) == gone) it->second.carrier = nullptr;
    ++it;
  }
}
