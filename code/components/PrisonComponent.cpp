// Prisoners set free in a circle round the prison.
#include "components/PrisonComponent.h"

#include "Managers/GameSessionManager.h"
#include "Managers/SaveGameManager.h"
#include "components/InfantryPathComponent.h"
#include "entities/HeroStats.h"
#include "entities/HeroUnitRecord.h"
#include "entities/PlayerStats.h"
#include "entities/SoldierEntity.h"
#include "entities/UnitEntity.h"
#include "entities/UnitEntityTemplate.h"
#include "util/ComponentSetup.h"
#include "util/MathTools.h"

#include "engine/Vision.h"
#include "engine/base/VArchive.h"
#include "engine/core/VScriptManager.h"

#include <algorithm>
#include <cmath>

namespace {
// Version written into this component's save block; on loading, the hit points are read only when
// block.Has(2) holds.
const char kPrisonVersion = 2;
// One class name is used both to find an existing component on the owner and to create a new one
// through the type system.
const char* const kDestructibleClass = "DestructableBuildingComponent";
}  // namespace

V_IMPLEMENT_DYNCREATE_VARS(PrisonComponent, SpawnerBaseComponent, &PrisonComponent::BuildVarList)

void PrisonComponent::BuildVarList(VARTABLE& t) {
  VAR_INT(t, PrisonComponent, m_iInitialHitPoints, "Buildin hitpoints", "200");
}

int PrisonComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) {
  if (!SpawnerBaseComponent::CanAttachToObject(object, reason)) return 0;
  if (object->IsOfType("BuildingBaseEntity")) return 1;
  reason = "Component can only be added to instances of BuildingBaseEntity or derived classes.";
  return 0;
}

void PrisonComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  SpawnerBaseComponent::SetOwner(owner);
  // The existing-component check in SetupBuilding keeps repeated SetOwner calls from adding a
  // second destructible component.
  if (owner) SetupBuilding();
}

void PrisonComponent::SetupBuilding() {
  if (!m_pOwner || !IsGameRunning()) return;
  // Found by class name: the building side supplies it.
  if (m_pOwner->GetComponentOfType(kDestructibleClass)) return;
  VTypedObject* made = VType::CreateObject(kDestructibleClass);
  // The created object is used only if it is a BaseComponent; anything else is deleted at once.
  auto* component = dynamic_cast<BaseComponent*>(made);
  if (!component) {
    delete made;
    return;
  }
  component->Initialize();
  // Both maximum and current hit points take m_iInitialHitPoints before the component is added, so
  // the building starts at full health.
  component->SetPropertyBool("m_bDropItems", false);
  component->SetPropertyNumber("m_iMaxHitPoints", m_iInitialHitPoints);
  component->SetPropertyNumber("m_iCurrentHitPoints", m_iInitialHitPoints);
  // If the owner refuses the component, it is disposed rather than left unowned.
  if (!m_pOwner->AddComponent(component)) component->DisposeObject();
}

void PrisonComponent::MessageFunction(int id, INT_PTR p1, INT_PTR p2) {
  // Every other message goes to the spawner base; the destruction message is handled only here and
  // not passed on.
  if (id != MSG_BUILDING_DESTROYED) {
    SpawnerBaseComponent::MessageFunction(id, p1, p2);
    return;
  }
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  IVScriptInstance* script = scripts ? scripts->GetScriptInstance(this) : nullptr;
  // OnDestroyed is optional: with no script manager, no instance, an invalid instance or no such
  // function, destruction does nothing here.
  if (script && script->IsValid() && script->HasFunction("OnDestroyed")) script->ExecuteFunctionArg("OnDestroyed", "*");
}

void PrisonComponent::Update() {
  // The spawner's update runs only while m_iSoldierCount is nonzero.
  if (m_iSoldierCount != 0) SpawnerBaseComponent::Update();
}

UnitEntity* PrisonComponent::FindPlayerUnitWithRoom() const {
  if (!GameSessionManager::HasInstance()) return nullptr;
  const GameSessionManager* session = GameSessionManager::GetInstance();
  std::vector<int64_t> ids;
  auto gather = [&ids](const HeroStats* hero) {
    // A null hero adds nothing, and templates whose unique ID is 0 are skipped.
    for (int i = 0; hero && i < hero->GetUnitRecordCount(); ++i) {
      const UnitEntityTemplate* t = hero->GetUnitRecord(i)->m_pTemplate;
      if (t && t->m_iUniqueID != 0) ids.push_back(t->m_iUniqueID);
    }
  };
  gather(session->GetPlayer());
  for (int i = 0; i < session->GetHeroCount(); ++i) gather(session->GetHero(i));
  // Shuffled with the game's own draws, so a seeded run repeats itself.
  for (int i = (int)ids.size() - 1; i > 0; --i) std::swap(ids[(size_t)i], ids[(size_t)MathTools::RandomInt(i + 1)]);
  for (int64_t id : ids) {
    // Duplicate ids are not removed; a unit listed twice is simply checked twice.
    UnitEntity* unit = FindUnit(id);
    // Room is judged on the unit itself: the record may be older.
    if (unit && unit->GetNumSoldiers() < unit->GetMaxNumSoldiers()) return unit;
  }
  return nullptr;
}

void PrisonComponent::Spawn() {
  // Cleared first, so a call that places no soldier leaves no stale pointer.
  m_pLastSpawned = nullptr;
  const int n = (int)m_templates.size();
  if (!m_pOwner || m_iNextPrisoner >= n) {
    m_bSpawnRequested = 0;
    return;
  }
  const int i = m_iNextPrisoner;
  UnitEntityTemplate* templ = m_templates[(size_t)i];
  const auto* owner = static_cast<const VisBaseEntity_cl*>(m_pOwner);

  // Prisoner i of n sits at angle 2πi/n on a unit circle around m_vSpawnOffset; for example, 4
  // prisoners add (1,0), (0,1), (-1,0) and (0,-1).
  const float a = 2.0f * 3.14159265358979f * (float)i / (float)n;
  VisVector_cl offset = m_vSpawnOffset;
  offset.x += std::cos(a);
  offset.y += std::sin(a);
  const VisVector_cl spawnAt = OwnerPoint(offset);
  // The walk target is the rotated offset plus m_vWalkTargetOffset, scaled by 1 plus Uniform(0,
  // 1), so prisoners head outward to different distances.
  const VisVector_cl walkLocal = (m_vWalkTargetOffset + owner->GetRotationMatrix() * offset) * (1.0f + Uniform(0.0f, 1.0f));
  const VisVector_cl walkTarget = OwnerPoint(walkLocal);

  UnitEntity* unit = nullptr;
  // Prisoners of the player's nation join an existing player unit that has room and walk to a
  // point near it; any other nation gets a new unit at the walk target.
  if (templ->m_iNation == GetPlayerNationNumber()) {
    unit = FindPlayerUnitWithRoom();
    if (unit) {
      m_vTriggerPosition = unit->GetPosition();
      // Gaussian jitter with a scale of 1.5 on x and y keeps joining prisoners from piling onto
      // the unit's exact position.
      m_vTriggerPosition.x += 1.5f * MathTools::GaussianRandom();
      m_vTriggerPosition.y += 1.5f * MathTools::GaussianRandom();
    }
  } else {
    unit = CreateUnit(*templ, walkTarget);
  }

  // With no unit (no player unit with room, or CreateUnit returning null), no soldier is placed,
  // but the prisoner still counts as handled below.
  if (SoldierEntity* soldier = unit ? unit->AddSoldier(nullptr) : nullptr) {
    PlaceSoldier(soldier, spawnAt);
    if (templ->m_iNation == GetPlayerNationNumber())
      Vision::Error.SystemMessage("PrisonComponent: prisoner %d of %d joins a unit of the player's", i + 1, n);
    // A trigger position, when one is set, overrides the walk target as the destination.
    const VisVector_cl destination = HasTriggerPosition() ? m_vTriggerPosition : walkTarget;
    if (auto* path = ComponentSetup::TakeOrAdd<InfantryPathComponent>(soldier)) path->MakePathTo(destination, true);
    m_pLastSpawned = soldier;
  }
  // The index advances even when no soldier was placed, so one failed prisoner does not stall the
  // rest; spawning stays requested until the last one.
  ++m_iNextPrisoner;
  m_bSpawnRequested = m_iNextPrisoner < n ? 1 : 0;
}

void PrisonComponent::Serialize(VArchive& ar) {
  SpawnerBaseComponent::Serialize(ar);
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kPrisonVersion);
    ar << m_iInitialHitPoints;
    SaveGameManagerProto::EndBlock(ar);
    return;
  }
  if (!ar.IsOK()) return;
  SavedBlockReader block(ar, "PrisonComponent", kPrisonVersion);
  if (!block.IsOpen()) return;
  // The value is read into a local and committed only after block.End succeeds, so a damaged block
  // leaves m_iInitialHitPoints unchanged.
  int hitPoints = m_iInitialHitPoints;
  if (block.Has(2)) ar >> hitPoints;
  if (!block.End()) return;
  m_iInitialHitPoints = hitPoints;
}
