// The soldier's loot bundle.
#include "components/CarryComponent.h"

#include "Managers/GameSessionManager.h"
#include "Managers/SaveGameManager.h"
#include "core/ComponentMessages.h"
#include "core/GameManager.h"
#include "entities/CollectableEntity.h"
#include "entities/PlayerStats.h"
#include "util/MathTools.h"

#include "engine/Vision.h"
#include "engine/base/VArchive.h"
#include "engine/core/IVisPhysicsObject.h"
#include "engine/core/VisCallbacks.h"
#include "engine/core/VisParticleEffect.h"
#include "engine/core/VisParticleEffectFile.h"
#include "engine/core/VisParticleGroupManager.h"

namespace {
// Version written into the saved block; loading reads the target and the carried item only when
// the block has version 2 or later.
const char kCarryVersion = 2;
// Closer than this (in x-y) the soldier takes up his target.
const float kPickUpDistance = 4.0f;
const char* const kLootModel = "models\\Props\\loot_on_back\\loot_on_back.MODEL";
const char* const kGlowEffect = "Particles\\loot_glow.xml";

// The campaign player's money; 0 without a campaign.
int PlayerMoney() {
  // Without a session manager instance or a player, this returns 0, so MoveToCargo logs "0 -> 0"
  // outside a campaign.
  const PlayerStats* player = GameSessionManager::HasInstance() ? GameSessionManager::GetInstance()->GetPlayer() : nullptr;
  return player ? player->GetMoney() : 0;
}
}  // namespace

V_IMPLEMENT_DYNCREATE(CarryComponent, BaseComponent)

CarryComponent::CarryComponent() { GameManager::Callbacks.OnEntityDestroyed.RegisterCallback(this); }

// Both callback sources are left so neither calls a destroyed component; EndGlow lets a live glow
// finish and remove itself rather than stay attached to the item.
CarryComponent::~CarryComponent() {
  GameManager::Callbacks.OnEntityDestroyed.DeregisterCallback(this);
  Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
  EndGlow();
}

// The per-frame callback is registered only while there is an owner, so Update never runs without
// a soldier; StartCarry creates a glow only if the effect file loaded here.
void CarryComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  BaseComponent::SetOwner(owner);
  if (!owner) {
    Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
    return;
  }
  Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this);
  m_spGlowEffectFile = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(kGlowEffect);
}

VisParticleEffectFile_cl* CarryComponent::GetGlowEffectFile() const { return m_spGlowEffectFile; }

VisParticleEffect_cl* CarryComponent::GetGlowEffect() const { return m_spGlowEffect; }

// Does nothing without a glow, so repeated calls are harmless; otherwise the effect is detached
// from the item so it no longer follows it, then told to finish and remove itself.
void CarryComponent::EndGlow() {
  if (!m_spGlowEffect) return;
  m_spGlowEffect->SetRemoveWhenFinished(true);
  m_spGlowEffect->SetHandleWhenVisible(false);
  m_spGlowEffect->DetachFromParent();
  m_spGlowEffect->SetFinished();
  m_spGlowEffect = nullptr;
}

// Scene-begin callbacks drive Update each frame; entity-destroyed callbacks clear whichever of the
// target or carried item is going, so later frames stop reaching it.
void CarryComponent::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data) return;
  if (data->m_pSender == &Vision::Callbacks.OnUpdateSceneBegin) {
    Update();
    return;
  }
  if (data->m_pSender != &GameManager::Callbacks.OnEntityDestroyed) return;
  const VisBaseEntity_cl* gone = static_cast<BaseEntityDataObject*>(data)->m_pEntity;
  if (m_pCarryTarget && static_cast<VisBaseEntity_cl*>(m_pCarryTarget) == gone) m_pCarryTarget = nullptr;
  if (m_pCarriedItem && static_cast<VisBaseEntity_cl*>(m_pCarriedItem) == gone) m_pCarriedItem = nullptr;
}

void CarryComponent::MessageFunction(int id, INT_PTR, INT_PTR) {
  if (id == VIS_MSG_USER_UNIT_DELIVER) MoveToCargo();
}

// On load the two pointers go into locals first, and the members change only when block.End()
// succeeds.
void CarryComponent::Serialize(VArchive& ar) {
  BaseComponent::Serialize(ar);
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kCarryVersion);
    ar.WriteObject(m_pCarryTarget);
    ar.WriteObject(m_pCarriedItem);
    SaveGameManagerProto::EndBlock(ar);
    return;
  }
  SavedBlockReader block(ar, "CarryComponent", kCarryVersion);
  if (!block.IsOpen()) return;
  // Number of objects loaded before this block, so a failed block can tell the ones it created;
  // with 5 known and 7 after reading, indices 5 and 6 are checked.
  const size_t known = ar.GetLoadedObjects().size();
  CollectableEntity* target = m_pCarryTarget;
  CollectableEntity* item = m_pCarriedItem;
  if (block.Has(2)) ar >> target >> item;
  if (!block.End()) {
    // Items made for this block alone go again; those named before stay.
    const std::vector<VTypedObject*>& loaded = ar.GetLoadedObjects();
    for (size_t i = known; i < loaded.size(); ++i)
      if (auto* made = dynamic_cast<CollectableEntity*>(loaded[i]); made && !made->IsMarkedRemoved()) made->Remove();
    return;
  }
  m_pCarryTarget = target;
  m_pCarriedItem = item;
}

// The pick-up check runs first, so an item taken this frame is already placed on the back.
void CarryComponent::Update() {
  if (m_pCarryTarget) CheckAndCollectCarryTarget();
  auto* soldier = static_cast<VisBaseEntity_cl*>(m_pOwner);
  if (!m_pCarriedItem || !soldier) return;
  // On his back: behind him (his local y axis) and a little higher.
  VisVector_cl back = soldier->GetRotationMatrix().GetColumn(1);
  // Normalizes only a non-zero length, avoiding a division by zero.
  if (back.GetLength() > 0.0f) back.Normalize();
  IVisPhysicsObject_cl* physics = soldier->GetPhysicsObject();
  // Physics position is preferred when present; a soldier at (10, 20, 0) with back axis (0, 1, 0)
  // puts the item at (10, 20.35, 1).
  VisVector_cl place = (physics ? physics->GetPosition() : soldier->GetPosition()) + back * 0.35f;
  place.z += 1.0f;
  m_pCarriedItem->SetPosition(place);
  m_pCarriedItem->SetOrientation(soldier->GetOrientation());
}

// The target is kept only while it is still too far; if it already has a carrier, isn't carriable,
// or the soldier already carries something, it is cleared without a pick-up.
void CarryComponent::CheckAndCollectCarryTarget() {
  auto* soldier = static_cast<VisBaseEntity_cl*>(m_pOwner);
  if (!soldier || !m_pCarryTarget) return;
  if (!m_pCarryTarget->HasCarrier() && m_pCarryTarget->IsCarriable() && !m_pCarriedItem) {
    // Height is ignored: a target 3 units away across the ground but far above still counts as in
    // reach.
    if (MathTools::DistanceBetweenVectorsIgnoreZ(soldier->GetPosition(), m_pCarryTarget->GetPosition()) >=
        kPickUpDistance)
      return;
    StartCarry(m_pCarryTarget);
  }
  m_pCarryTarget = nullptr;
}

void CarryComponent::StartCarry(CollectableEntity* item) {
  if (!item) return;
  m_pCarriedItem = item;
  item->SetCarrier(static_cast<VisBaseEntity_cl*>(m_pOwner));
  item->SetOrientation(VisVector_cl(180.0f, 0.0f, 0.0f));
  item->SetMesh(kLootModel);
  item->StopHighlightEffect();
  // One glow per carry, created at the item and attached so it follows it on the soldier's back.
  if (!m_spGlowEffect && m_spGlowEffectFile) {
    m_spGlowEffect = m_spGlowEffectFile->CreateParticleEffectInstance(item->GetPosition(), VisVector_cl(0, 0, 0));
    if (m_spGlowEffect) m_spGlowEffect->AttachToParent(item);
  }
}

void CarryComponent::EndCarry() {
  // Acts only when this soldier is the item's recorded carrier.
  if (!m_pCarriedItem || m_pCarriedItem->GetCarrier() != static_cast<VisBaseEntity_cl*>(m_pOwner)) return;
  CollectableEntity* item = m_pCarriedItem;
  EndGlow();
  item->Use();
  item->SetCarrier(nullptr);
  item->SetScaling(1.0f);
  m_pCarriedItem = nullptr;
}

void CarryComponent::MoveToCargo() {
  if (!m_pCarriedItem) return;
  // Kept in a local because EndCarry clears m_pCarriedItem before the removal below.
  CollectableEntity* item = m_pCarriedItem;
  const int before = PlayerMoney();
  EndCarry();
  // What the loot paid, as the money shown on the HUD changes.
  Vision::Error.SystemMessage("CarryComponent: loot delivered at the landing, money %d -> %d", before, PlayerMoney());
  if (!item->IsMarkedRemoved()) item->Remove();
}

// Only the carrier recorded on the item may drop it.
void CarryComponent::DropItem() {
  auto* soldier = static_cast<VisBaseEntity_cl*>(m_pOwner);
  if (!m_pCarriedItem || !soldier || m_pCarriedItem->GetCarrier() != soldier) return;
  CollectableEntity* item = m_pCarriedItem;
  EndGlow();
  item->SetTraceAccuracy(VIS_TRACEACC_OBOX);
  VisVector_cl place = soldier->GetPosition();
  // Scatters the drop point with a Gaussian spread of 0.3 in x and y.
  place.x += 0.3f * MathTools::GaussianRandom();
  place.y += 0.3f * MathTools::GaussianRandom();
  // Makes the item carriable again so CheckAndCollectCarryTarget can hand it to another soldier.
  item->SetCarriableAgain();
  place.z = Vision::World.HasTerrain() ? Vision::World.GetHeightAtWorldPos(place.x, place.y) : 0.0f;
  VisBoundingBox_cl box;
  item->GetBoundingBox(box);
  // Raises the item by half its box height so it rests on the ground: terrain height 12 and a box
  // from -0.5 to 0.5 give z 12.5.
  if (box.IsValid()) place.z += 0.5f * (box.m_vMax.z - box.m_vMin.z);
  item->SetPosition(place);
  item->SetCarrier(nullptr);
  item->SetScaling(1.0f);
  m_pCarriedItem = nullptr;
}
