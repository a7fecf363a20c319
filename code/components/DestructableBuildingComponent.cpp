// Building damage and destruction.
#include "components/DestructableBuildingComponent.h"
#include "util/MathTools.h"

#include "components/HealthBarComponent.h"
#include "components/StorageComponentProto.h"
#include "core/BaseEntity.h"
#include "core/ComponentMessages.h"
#include "core/GameManager.h"
#include "entities/CollectableEntityTemplate.h"
#include "Managers/AchievementManager.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SoundManager.h"
#include "util/Amounts.h"
#include "util/ComponentSetup.h"

#include "engine/Vision.h"
#include "engine/base/VArchive.h"
#include "engine/base/VarTable.h"
#include "engine/core/VisBaseEntity.h"
#include "engine/core/VisLightSource.h"
#include "engine/core/VisParticleEffect.h"
#include "engine/core/VisParticleEffectFile.h"
#include "engine/core/VisParticleGroupManager.h"
#include "engine/core/VisWorld.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// Version written at the head of the saved block. Serialize reads the five values back only when
// block.Has(2) holds for the stored block.
const char kBlockVersion = 2;
// MessageFunction handles these two ids. p1 carries the amount, and a p1 of 0 means
// kDefaultAmount.
const int kMsgBuildingHit = 201;
const int kMsgBuildingRepair = 202;
// A hit or a repair without an amount.
const int kDefaultAmount = 5;
// Seconds the health bar stays up after each change made through IncCurrentHitPoints.
const float kHealthBarSeconds = 3.0f;
const char* const kDestroyEffect = "Particles\\destroy_building.xml";
const char* const kBarrelScript = "/Scripts/Collectables/BarrelScript.lua";
// Every money item a burning building drops counts towards this achievement.
const int kLootedMoneyAchievement = 12;

// Hidden from view and from the lights.
void HideObject(VisBaseEntity_cl* entity) {
  entity->SetVisibleBitmask(0);
  entity->SetLightInfluenceBitMask(0);
}

// An attached entity and everything attached below it: hidden and stripped.
void StripEntity(VisBaseEntity_cl* entity) {
  HideObject(entity);
  entity->RemoveAllComponents();
  // Recursion: each child that is an entity is stripped in turn, so a whole chain of attached
  // entities goes. Children that are not entities are left as they are here.
  for (int i = 0; i < entity->GetNumChildren(); ++i) {
    VisObject3D_cl* child = entity->GetChild(i);
    if (child->IsOfType(VisBaseEntity_cl::GetClassTypeId())) StripEntity(static_cast<VisBaseEntity_cl*>(child));
  }
}

}  // namespace

// Registers the class for dynamic creation, with the variable table built by BuildVarList. The
// last string of each entry is that field's default, given as text.
V_IMPLEMENT_DYNCREATE_VARS(DestructableBuildingComponent, BaseComponent, &DestructableBuildingComponent::BuildVarList)

void DestructableBuildingComponent::BuildVarList(VARTABLE& t) {
  // GetCurrentDamageLevel splits the hit points into this many equal bands.
  VAR_INT(t, DestructableBuildingComponent, m_iDamageLevelCount, "Number of damage levels", "4");
  VAR_INT(t, DestructableBuildingComponent, m_iArmorValue, "Armor value", "0");
  VAR_INT(t, DestructableBuildingComponent, m_iCurrentHitPoints, "Current hitpoints", "100");
  VAR_INT(t, DestructableBuildingComponent, m_iMaxHitPoints, "Maximum hitpoints", "100");
  VAR_BOOL(t, DestructableBuildingComponent, m_bDropItems, "Drop items when destroyed", "TRUE");
}

DestructableBuildingComponent::DestructableBuildingComponent() = default;

// Ends any destruction effect still held when the component goes away.
DestructableBuildingComponent::~DestructableBuildingComponent() { DeInitFunction(); }

int DestructableBuildingComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) {
  if (!BaseComponent::CanAttachToObject(object, reason)) return 0;
  // The class is tested by its name string. The base check runs first, so its reason stands when
  // it refuses.
  if (object && object->IsOfType("BuildingBaseEntity")) return 1;
  reason = "Component can only be added to instances of BuildingBaseEntity or derived classes.";
  return 0;
}

// Attaching (a non-null owner) runs InitFunction; detaching runs DeInitFunction.
void DestructableBuildingComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  BaseComponent::SetOwner(owner);
  if (owner)
    InitFunction();
  else
    DeInitFunction();
}

void DestructableBuildingComponent::InitFunction() {
  // In the editor, while the game is not being played, nothing is set up: no loot, no health bar
  // and no collision change.
  if (Vision::Editor.IsInEditor() && !Vision::Editor.IsPlayingTheGame()) return;
  if (!m_pOwner || !m_pOwner->IsOfType(BaseEntity::GetClassTypeId())) return;
  auto* owner = static_cast<BaseEntity*>(m_pOwner);
  // A building restored from a saved block has its loot in its storage's own block.
  if (m_bDropItems && !m_bRestored) AddDropItem();
  // m_bRestored lasts for one InitFunction only. Serialize sets it on load, and a later attach
  // adds loot again.
  m_bRestored = false;
  // Makes sure there is a health bar for IncCurrentHitPoints to show.
  ComponentSetup::TakeOrAdd<HealthBarComponent>(owner);
  // An owner with no collision at all gets box collision and polygon-accurate clicking, so hits
  // and picks can reach it. Any other accuracy already set is kept.
  if (owner->GetCollisionTraceAccuracy() == VIS_TRACEACC_NOCOLLISION) {
    owner->SetCollisionTraceAccuracy(VIS_TRACEACC_OBOX);
    owner->SetClickTraceAccuracy(VIS_TRACEACC_POLYGONS);
  }
}

void DestructableBuildingComponent::DeInitFunction() {
  // Only the effect held here is ended. It is marked finished and set to remove itself when done,
  // then released. The null pointer also lets the next Destroy start a fresh one.
  if (!m_spDestroyEffect) return;
  m_spDestroyEffect->SetFinished();
  m_spDestroyEffect->SetRemoveWhenFinished(true);
  m_spDestroyEffect = nullptr;
}

void DestructableBuildingComponent::MessageFunction(int id, INT_PTR p1, INT_PTR) {
  if (id == kMsgBuildingHit) {
    // Computed in 64 bits: the amount minus the armour. Example: p1 0 gives 5; with armour 8 that
    // is -3, which is clamped to 1, so every hit takes at least one point. The upper bound INT_MAX
    // keeps a very negative armour from overflowing int.
    const int64_t damage = (int64_t)(p1 ? (int)p1 : kDefaultAmount) - m_iArmorValue;
    IncCurrentHitPoints(-(int)std::clamp<int64_t>(damage, 1, INT_MAX));
  } else if (id == kMsgBuildingRepair) {
    // Ruins are not patched up; only a rebirth raises them.
    if (m_iCurrentHitPoints <= 0) return;
    // The repair is not capped here; SetHitPoints caps it at the maximum.
    IncCurrentHitPoints(p1 ? (int)p1 : kDefaultAmount);
  }
}

void DestructableBuildingComponent::SetHitPoints(int hitPoints) {
  const int before = m_iCurrentHitPoints;
  // A maximum of 0 or less counts as 0. Example: maximum 100; 130 becomes 100 and -5 becomes 0.
  const int top = m_iMaxHitPoints > 0 ? m_iMaxHitPoints : 0;
  m_iCurrentHitPoints = hitPoints < 0 ? 0 : (hitPoints > top ? top : hitPoints);
  if (m_iCurrentHitPoints > 0) {
    // Rebuilt: the old fire is out, a new fall burns anew.
    if (before <= 0) DeInitFunction();
    return;
  }
  // Destroy runs only on the step from above 0 down to 0, so further hits on a ruin do not destroy
  // it again.
  if (before > 0) Destroy();
}

void DestructableBuildingComponent::SetHitPointsMax(int hitPoints) {
  m_iMaxHitPoints = hitPoints;
  // Raising the maximum leaves the current value alone. Lowering it below the current value clamps
  // at once; a new maximum of 0 or less takes the building to 0 and destroys it.
  if (m_iCurrentHitPoints > hitPoints) SetHitPoints(hitPoints);
}

void DestructableBuildingComponent::IncCurrentHitPoints(int delta) {
  // The sum goes through Amounts::Add, then SetHitPoints clamps it. The bar is shown after every
  // call, even when clamping leaves the value unchanged.
  SetHitPoints(Amounts::Add(m_iCurrentHitPoints, delta));
  if (m_pOwner)
    if (HealthBarComponent* bar = m_pOwner->Components<HealthBarComponent>()) bar->Show(kHealthBarSeconds);
}

int DestructableBuildingComponent::GetCurrentDamageLevel() const {
  // Without a positive maximum, the building counts as being at the last level.
  if (m_iMaxHitPoints <= 0) return m_iDamageLevelCount;
  const float share = (float)m_iCurrentHitPoints / (float)m_iMaxHitPoints;
  // Level = count minus share times count. With 4 levels: full health gives 4 - 4 = 0 and no
  // health gives 4 - 0 = 4. At 60 of 100 the product is 2.4, which SaturatedInt turns into an int
  // that is then taken from 4.
  return Amounts::Add(m_iDamageLevelCount, -(int64_t)MathTools::SaturatedInt(share * (float)m_iDamageLevelCount));
}

void DestructableBuildingComponent::AddDropItem() {
  // The barrel is placed at the owner's position, so the owner must be a 3D object.
  if (!m_bDropItems || !m_pOwner || !m_pOwner->IsOfType(VisObject3D_cl::GetClassTypeId())) return;
  StorageComponentProto* storage = ComponentSetup::TakeOrAdd<StorageComponentProto>(m_pOwner);
  if (!storage) return;
  auto* barrel = new CollectableEntityTemplate();
  barrel->m_vPosition = static_cast<VisObject3D_cl*>(m_pOwner)->GetPosition();
  barrel->m_sCollectableScriptFile = kBarrelScript;
  // Its script types it "Money", which a fall of the building counts.
  barrel->TakeFromScript();
  // The template waits in the storage until Destroy empties it with DropAllCollectables.
  storage->AddCollectable(barrel);
}

void DestructableBuildingComponent::Destroy() {
  if (!m_pOwner || !m_pOwner->IsOfType(VisBaseEntity_cl::GetClassTypeId())) return;
  auto* owner = static_cast<VisBaseEntity_cl*>(m_pOwner);
  const VisVector_cl position = owner->GetPosition();
  // A held effect means this fall's effect is already running. The sound and particles start once
  // per fall, until a rebuild clears the effect in DeInitFunction.
  if (!m_spDestroyEffect) {
    SoundManager::GetInstance()->PlaySFXSound(SOUND_SFX_BUILDING_DESTROY, 1.0f, position, 10.0f, 150.0f, false);
    if (VisParticleEffectFile_cl* file = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(kDestroyEffect)) {
      m_spDestroyEffect = file->CreateParticleEffectInstance(position, VisVector_cl(0.0f, 0.0f, 0.0f));
      if (m_spDestroyEffect) m_spDestroyEffect->SetHandleWhenVisible(false);
    }
  }

  HideObject(owner);
  // Nor does the ruin take the mouse's pick ray: a click where it stood reaches what
  // lies there, such as the loot it drops.
  if (owner->IsOfType(BaseEntity::GetClassTypeId())) {
    static_cast<BaseEntity*>(owner)->SetCanTrace(0);
    if (GameManager::HasInstance()) GameManager::GetInstance()->RemoveTraceEntity(owner);
  }
  // Tells the owner that the building has died.
  owner->SendMsg(VIS_MSG_USER_UNIT_DIE);

  StorageComponentProto* storage = owner->Components<StorageComponentProto>();
  if (storage && m_bDropItems) {
    AchievementManager* achievements = AchievementManager::GetInstance();
    // Money entries are counted before the drop, while the storage still lists them. Each one adds
    // 1 to the achievement.
    for (unsigned int i = 0; i < storage->GetCollectableCount(); ++i) {
      const CollectableEntityTemplate* templ = storage->GetCollectable(i);
      if (templ && templ->m_sType == "Money") achievements->IncValue(kLootedMoneyAchievement, 1.0f, true);
    }
    storage->DropAllCollectables();
  }

  // What hangs on the building burns with it; the object it hangs on, too.
  for (int i = 0; i < owner->GetNumChildren(); ++i) {
    VisObject3D_cl* child = owner->GetChild(i);
    if (child->IsOfType(VisParticleEffect_cl::GetClassTypeId()))
      static_cast<VisParticleEffect_cl*>(child)->SetFinished();
    else if (child->IsOfType(VisLightSource_cl::GetClassTypeId()))
      static_cast<VisLightSource_cl*>(child)->SetEnabled(false);
    else if (child->IsOfType(VisBaseEntity_cl::GetClassTypeId()))
      StripEntity(static_cast<VisBaseEntity_cl*>(child));
  }
  // Only the direct parent is hidden and loses its components. Its other children are not walked,
  // unlike with StripEntity.
  if (VisObject3D_cl* parent = owner->GetParent(); parent && parent->IsOfType(VisBaseEntity_cl::GetClassTypeId())) {
    auto* holder = static_cast<VisBaseEntity_cl*>(parent);
    HideObject(holder);
    holder->RemoveAllComponents();
  }
}

void DestructableBuildingComponent::Serialize(VArchive& ar) {
  BaseComponent::Serialize(ar);
  // The block holds the five values in this order, and the load below reads them in the same
  // order.
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kBlockVersion);
    ar << m_iDamageLevelCount << m_iCurrentHitPoints << m_iMaxHitPoints << m_iArmorValue << m_bDropItems;
    SaveGameManagerProto::EndBlock(ar);
    return;
  }
  SavedBlockReader block(ar, "DestructableBuildingComponent", kBlockVersion);
  if (!block.IsOpen()) return;
  // Locals start from the current values. A block without version 2 leaves them as they are, and a
  // block that fails End applies nothing at all.
  int levels = m_iDamageLevelCount, current = m_iCurrentHitPoints, maximum = m_iMaxHitPoints;
  int armour = m_iArmorValue, drop = m_bDropItems;
  if (block.Has(2)) ar >> levels >> current >> maximum >> armour >> drop;
  if (!block.End()) return;
  // At least one damage level is kept.
  m_iDamageLevelCount = levels < 1 ? 1 : levels;
  m_iMaxHitPoints = maximum;
  // Hit points are clamped into 0..maximum (0 when the maximum is not positive). They are set
  // directly, so loading a building at 0 runs no Destroy.
  m_iCurrentHitPoints = std::clamp(current, 0, maximum > 0 ? maximum : 0);
  m_iArmorValue = armour;
  m_bDropItems = drop;
  // The loot comes from the storage's own saved block, so the next InitFunction skips AddDropItem.
  m_bRestored = true;
}
