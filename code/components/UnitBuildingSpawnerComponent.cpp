// Recruiting into a hero's units.
#include "components/UnitBuildingSpawnerComponent.h"

#include "Managers/AchievementManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/SoundManager.h"
#include "components/InfantryPathComponent.h"
#include "entities/HeroStats.h"
#include "entities/PlayerStats.h"
#include "entities/SoldierEntity.h"
#include "entities/UnitEntity.h"
#include "util/ComponentSetup.h"
#include "util/MathTools.h"

#include "engine/Vision.h"

// Registers the type for dynamic creation, with SpawnerBaseComponent as its base.
V_IMPLEMENT_DYNCREATE_VARS(UnitBuildingSpawnerComponent, SpawnerBaseComponent,
                           &UnitBuildingSpawnerComponent::BuildVarList)

void UnitBuildingSpawnerComponent::BuildVarList(VARTABLE& t) {
  // The default limit is 6 units of this kind.
  VAR_INT(t, UnitBuildingSpawnerComponent, m_iMaxUnitAmount, "Maximum number of units of this kind (-1 = infinite)",
          "6");
}

// A hero remembered from filling an existing unit comes first; otherwise it is the session's
// player, or null when there is no session.
HeroStats* UnitBuildingSpawnerComponent::GetCurrentHero() const {
  if (m_pCurrentHero) return m_pCurrentHero;
  return GameSessionManager::HasInstance() ? GameSessionManager::GetInstance()->GetPlayer() : nullptr;
}

// The request flag is raised before every base update, so the base logic always finds a spawn
// requested.
void UnitBuildingSpawnerComponent::Update() {
  m_bSpawnRequested = 1;
  SpawnerBaseComponent::Update();
}

void UnitBuildingSpawnerComponent::Spawn() {
  // Cleared first, so every early return leaves no last-spawned soldier.
  m_pLastSpawned = nullptr;
  UnitEntityTemplate* templ = ChooseTemplate();
  if (!templ || !m_pOwner) return;
  HeroStats* hero = GetCurrentHero();

  // The soldier joins the remembered unit while it still exists and has room, and that unit's hero
  // becomes the current one.
  UnitEntity* unit = FindUnit(m_iUnitToSpawnTo);
  if (unit && HasRoom(unit)) {
    if (unit->GetHeroStats()) m_pCurrentHero = hero = unit->GetHeroStats();
  } else {
    // The hero's own unit and three more are all he leads: a further unit would be
    // refused, so recruiting ends.
    if (hero && hero->GetUnitRecordCount() >= HeroStats::MAX_UNITS) {
      // Both counters are zeroed so that no further recruiting is asked for.
      m_iSoldierCount = 0;
      m_bSpawnRequested = 0;
      return;
    }
    // The new unit stands at the owner's position, and its id is kept so that the next soldiers
    // fill it.
    unit = CreateUnit(*templ, static_cast<VisBaseEntity_cl*>(m_pOwner)->GetPosition());
    if (!unit) return;
    m_iUnitToSpawnTo = unit->GetUniqueID();
    // The unit goes to the hero only when a session exists; the ready sound plays either way.
    if (GameSessionManager::HasInstance()) GameSessionManager::GetInstance()->AddUnitToHero(hero, unit);
    SoundManager::GetInstance()->PlaySound((UnitType)unit->GetUnitType(), SOUND_UNIT_READY, 1.0f, unit->GetPosition(),
                                           400.0f, 0.0f);
  }

  // AddSoldier may give null; placement is then skipped, but the achievement check below still
  // runs.
  SoldierEntity* soldier = unit->AddSoldier(nullptr);
  if (soldier) {
    const auto* owner = static_cast<const VisBaseEntity_cl*>(m_pOwner);
    VisVector_cl offset = m_vSpawnOffset;
    // The spawn point is jittered around the offset: with an offset x of 2, x falls between 1.5
    // and 2.5, and y varies by up to 1.5 either way.
    offset.x += Uniform(-0.5f, 0.5f);
    offset.y += Uniform(-1.5f, 1.5f);
    PlaceSoldier(soldier, OwnerPoint(offset));
    VisVector_cl walkLocal = m_vWalkTargetOffset;
    // Each axis of the walk target is stretched by a factor between 1 and 2, so an x of 4 becomes
    // between 4 and 8.
    walkLocal.x *= 1.0f + Uniform(0.0f, 1.0f);
    walkLocal.y *= 1.0f + Uniform(0.0f, 1.0f);
    walkLocal.z *= 1.0f + Uniform(0.0f, 1.0f);
    VisVector_cl destination = OwnerPoint(walkLocal + owner->GetRotationMatrix() * offset);
    // A trigger position replaces the walk target, spread by one normal deviate on each of x and
    // y.
    if (HasTriggerPosition()) {
      destination = m_vTriggerPosition;
      destination.x += MathTools::GaussianRandom();
      destination.y += MathTools::GaussianRandom();
    }
    // The soldier's existing path component is used, or one is added, and then it walks to the
    // destination.
    if (auto* path = ComponentSetup::TakeOrAdd<InfantryPathComponent>(soldier)) path->MakePathTo(destination, true);
    m_pLastSpawned = soldier;
    const VisVector_cl& at = soldier->GetPosition();
    const char* key = owner->GetObjectKey();
    Vision::Error.SystemMessage("Recruiting: %s raises a soldier of %s at (%.1f, %.1f), bound for (%.1f, %.1f), model %s",
                                key ? key : "", templ->m_sUnitName.AsChar(), at.x, at.y, destination.x, destination.y,
                                soldier->GetMeshFilename());
  }

  // The achievement is granted only when the session holds a unit of every recruited type; the
  // loop returns at the first type missing.
  if (!GameSessionManager::HasInstance()) return;
  const GameSessionManager* session = GameSessionManager::GetInstance();
  for (int type = FIRST_RECRUITED_TYPE; type <= LAST_RECRUITED_TYPE; ++type)
    if (!session->HasUnit(type)) return;
  AchievementManager* achievements = AchievementManager::GetInstance();
  // Set only once, while it is still locked.
  if (!achievements->IsUnlocked(ACHIEVEMENT_ALL_UNITS)) achievements->SetAchievement(ACHIEVEMENT_ALL_UNITS);
}
