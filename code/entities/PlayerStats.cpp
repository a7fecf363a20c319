// The player's record: money, ships, unlocks, and the player's own levels.
#include "entities/PlayerStats.h"

#include "components/InfantryMovementComponent.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/Nation.h"
#include "entities/ShipStats.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierEntityTemplate.h"
#include "entities/SoldierStats.h"
#include "entities/UnitEntityTemplate.h"

#include "Managers/AchievementManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/SaveGameManager.h"
#include "core/GameManager.h"
#include "gui/FrameToolBar.h"
#include "gui/GUIManager.h"
#include "util/ArchiveLimits.h"

#include "engine/base/VArchive.h"
#include "engine/core/VScriptManager.h"

#include <algorithm>
#include <memory>

// Registers PlayerStats as a run-time type derived from HeroStats, so IsOfType checks and archives
// recognise it.
V_IMPLEMENT_DYNAMIC(PlayerStats, HeroStats)

namespace {

// AchievementManager ids: 44 is set once upgrades 0 to 5 are all unlocked, and 29 once more than
// five weapons are.
const int kAchievementAllUpgrades = 44;
const int kAchievementSixWeapons = 29;

// A linear search. The unlock lists and the ship list are plain vectors with no ordering, so every
// lookup walks the whole list.
template <class T>
bool Contains(const std::vector<T>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// m_pLevelUpStats is owned by this record and is deleted in the destructor. When no player nation
// exists yet, the character template falls back to nation id 1.
PlayerStats::PlayerStats() : m_pLevelUpStats(new StatsIncrease()) {
  m_pCharacterTemplate->m_sUnitScript = "scripts\\LandUnits\\PlayerUnitScript.lua";
  Nation* nation = GameManager::GetInstance()->GetPlayerNation();
  m_pCharacterTemplate->m_iNation = nation ? nation->GetNationId() : 1;
}

PlayerStats::~PlayerStats() {
  // Every ship still in m_ships is deleted here. RemovePlayerShip is the only way to take a record
  // out without it being freed.
  for (ShipStats* ship : m_ships) delete ship;
  delete m_pLevelUpStats;
}

// ---- ships and unlocks -------------------------------------------------------------------

void PlayerStats::AddPlayerShip(ShipStats* ship) {
  // Null pointers and pointers already held are ignored. From here on the record owns the ship and
  // deletes it in its destructor.
  if (ship && !Contains(m_ships, ship)) m_ships.push_back(ship);
}

bool PlayerStats::RemovePlayerShip(ShipStats* ship) {
  // Only the first match is erased. There is at most one, because AddPlayerShip rejects duplicates
  // and BuyShip and SerializeX add only freshly made records.
  auto it = std::find(m_ships.begin(), m_ships.end(), ship);
  if (it == m_ships.end()) return false;
  m_ships.erase(it);
  return true;
}

bool PlayerStats::SellShip(ShipStats* ship) {
  if (!ship) return false;
  // The money is added before ownership is checked. With 100 money and a sell value of 40, the
  // money is 140 even when the ship turns out not to be the player's and false is returned.
  m_iMoney = Amounts::Add(m_iMoney, ship->GetSellValue());
  // The player owns the record: once sold nobody else would free it.
  if (!RemovePlayerShip(ship)) return false;
  delete ship;
  return true;
}

bool PlayerStats::BuyShip(ShipStats* offer) {
  if (!offer) return false;
  // The price is negated in 64 bits so that negating a large price cannot overflow. Amounts::Add
  // then keeps the sum inside the int range. No CanAfford check is made here, so the money may go
  // below zero.
  m_iMoney = Amounts::Add(m_iMoney, -(int64_t)offer->GetPrice());
  ShipStats* ship = new ShipStats();
  ship->CopyFrom(*offer);
  // The offer is copied and stays the caller's. Each copy gets a fresh unique id, so two ships
  // bought from the same offer are distinct.
  ship->SetUniqueID(GameManager::GetInstance()->GetNextUniqueID());
  m_ships.push_back(ship);
  return true;
}

void PlayerStats::UnlockUpgrade(int upgrade) {
  if (IsUpgradeUnlocked(upgrade)) return;
  m_unlockedUpgrades.push_back(upgrade);
  // The achievement test only runs when an upgrade is actually added, and it needs every id from 0
  // to 5. Ids above 5 never count towards it.
  for (int i = 0; i <= 5; ++i)
    if (!IsUpgradeUnlocked(i)) return;
  AchievementManager* achievements = AchievementManager::GetInstance();
  if (!achievements->IsUnlocked(kAchievementAllUpgrades)) achievements->SetAchievement(kAchievementAllUpgrades);
}

bool PlayerStats::IsUpgradeUnlocked(int upgrade) const { return Contains(m_unlockedUpgrades, upgrade); }

void PlayerStats::UnlockWeapon(int weapon) {
  if (IsWeaponUnlocked(weapon)) return;
  m_unlockedWeapons.push_back(weapon);
  AchievementManager* achievements = AchievementManager::GetInstance();
  // A size above five means the sixth distinct weapon, because duplicates return early above.
  if (m_unlockedWeapons.size() > 5 && !achievements->IsUnlocked(kAchievementSixWeapons))
    achievements->SetAchievement(kAchievementSixWeapons);
}

bool PlayerStats::IsWeaponUnlocked(int weapon) const { return Contains(m_unlockedWeapons, weapon); }

// A ship's type is its script: every ship class has its own.
void PlayerStats::UnlockShip(ShipStats* ship) {
  // The ship is stored by its script name, so any later record with the same script counts as
  // unlocked. A null ship is ignored.
  if (ship && !IsShipUnlocked(ship)) m_unlockedShips.push_back(ship->GetScript());
}

bool PlayerStats::IsShipUnlocked(ShipStats* ship) const { return ship && Contains(m_unlockedShips, ship->GetScript()); }

bool PlayerStats::CanUnlock(int n) const {
  CollectableEntityTemplate* blueprints = GameSessionManager::GetInstance()->GetCollectableByName("Blueprint");
  // Without a "Blueprint" collectable the count is taken as 0. So n of 0 or less always passes,
  // and any positive n fails.
  return (blueprints ? blueprints->m_iCount : 0) >= n;
}

// ---- levels ----------------------------------------------------------------------------------

void PlayerStats::AddExperience(int xp) {
  m_HeroSkills.m_iExperience = Amounts::Add(m_HeroSkills.m_iExperience, xp);
  Vision::Error.SystemMessage("PlayerStats: %d experience gained, %d in all", xp, m_HeroSkills.m_iExperience);
  const std::vector<int>& table = GameSessionManager::GetInstance()->GetLevelTable();
  m_HeroSkills.m_iLevel = Amounts::Level(m_HeroSkills.m_iLevel, table.size());
  // Several levels can be gained in one call, and the loop stops at the last table entry. For
  // example, with the table {0, 100, 250, 450}, level 0 and 260 experience, the entries 100 and
  // 250 are reached and the level ends at 2.
  while (m_HeroSkills.m_iLevel < (int)table.size() - 1) {
    int next = table[m_HeroSkills.m_iLevel + 1];
    if (m_HeroSkills.m_iExperience < next) break;
    ++m_HeroSkills.m_iLevel;
    GUIManager* gui = GUIManager::GetInstance();
    gui->ShowMessage("str_LEVEL_UP", 5.0f, 2.0f);
    gui->ShowAdditionalMessage("", 5.0f, 2.0f);
    // The order matters: this level's increase is first added to the accumulated one, and only
    // then is the part the soldier lacks pushed into the soldier's record.
    AddLevelIncrease();
    ApplyLevelUpIncrease();
    // Levels 3, 6, 9 and so on each add one pending level-up. SetLevelUp takes them off again one
    // at a time.
    if (m_HeroSkills.m_iLevel % 3 == 0) {
      m_iPendingLevelUps = Amounts::Add(m_iPendingLevelUps, 1);
      // The tool bar marks its player button while a skill waits to be chosen.
      if (FrameToolBar* toolbar = gui->GetToolbar()) toolbar->LevelUp();
    }
  }
}

void PlayerStats::AddLevelIncrease() {
  VScriptResourceManager* manager = Vision::GetScriptManager();
  IVScriptInstance* script = manager ? manager->GetGameScript() : nullptr;
  // Without a script manager, a valid game script or that function, the level adds no increase at
  // all.
  if (!script || !script->IsValid() || !script->HasFunction("GetSoldierLevelUpStatsIncrease")) return;
  StatsIncrease level;
  // The format names one int argument (the selected character) before '>', and after it eleven
  // ints and a float. These match the eleven int fields and the speed passed to it.
  script->ExecuteFunctionArg("GetSoldierLevelUpStatsIncrease", "i>iiiiiiiiiiif",
                             GUIManager::GetInstance()->GetSelectedPlayerCharacter(), &level.m_iMeleeMinDamage,
                             &level.m_iMeleeMaxDamage, &level.m_iSecondMeleeMinDamage, &level.m_iSecondMeleeMaxDamage,
                             &level.m_iRangedMinDamage, &level.m_iRangedMaxDamage, &level.m_iSecondRangedMinDamage,
                             &level.m_iSecondRangedMaxDamage, &level.m_iMeleeHitChance, &level.m_iRangedHitChance,
                             &level.m_iHitPoints, &level.m_fSpeed);
  m_pLevelUpStats->Add(level);
  // The player's soldier in the scene walks at its record's speed plus the increase.
  SoldierEntityTemplate* templ = m_pSoldierStats->GetTemplate();
  // The soldier is found through the unique id of its template. When it is missing, or is not a
  // SoldierEntity, only the record's speed increase changes.
  VisBaseEntity_cl* entity = templ ? GameManager::GetInstance()->FindEntityByUniqueID(templ->m_iUniqueID) : nullptr;
  if (!entity || !entity->IsOfType(SoldierEntity::GetClassTypeId())) return;
  if (InfantryMovementComponent* movement = static_cast<SoldierEntity*>(entity)->GetMovementComponent())
    movement->SetBaseSpeed(movement->GetSpeedFactor() * m_pSoldierStats->m_fSpeed + m_pLevelUpStats->m_fSpeed);
}

void PlayerStats::ApplyLevelUpIncrease() {
  // Only the difference is applied. If 30 hit points have accumulated and 20 are already applied,
  // 10 are added to both the maximum and the current value, and a second call right after adds 0.
  StatsIncrease missing = m_pLevelUpStats->Minus(m_AppliedIncrease);
  m_pSoldierStats->m_CombatSkills.IncreaseStats(&missing);
  Hitpoints& hp = m_pSoldierStats->m_Hitpoints;
  hp.SetMaximum(Amounts::Add(hp.GetMaximum(), missing.m_iHitPoints));
  hp.SetCurrent(Amounts::Add(hp.GetCurrent(), missing.m_iHitPoints));
  m_AppliedIncrease = *m_pLevelUpStats;
}

// ---- saved block --------------------------------------------------------------------------------

bool PlayerStats::SerializeX(VArchive& ar) {
  if (ar.IsSaving()) {
    HeroStats::SerializeX(ar);
    SaveGameManagerProto::BeginBlock(ar, BLOCK_VERSION);
    // Money is written as unsigned and cast back to int on reading, so a negative amount comes
    // back unchanged. The order of these writes must match the read order below.
    ar << (unsigned int)m_iMoney << m_iSelectedHeroScriptId << (int)m_ships.size();
    for (ShipStats* ship : m_ships) ship->SerializeX(ar);
    ar << m_iPendingLevelUps << (int)m_unlockedUpgrades.size();
    for (int upgrade : m_unlockedUpgrades) ar << upgrade;
    ar << (int)m_unlockedShips.size();
    for (const VString& name : m_unlockedShips) ar << name;
    ar << (int)m_unlockedWeapons.size();
    for (int weapon : m_unlockedWeapons) ar << weapon;
    m_pLevelUpStats->SerializeX(ar);
    m_AppliedIncrease.SerializeX(ar);
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }
  // The hero's block comes first; when it fails, the player's own is not read.
  if (!HeroStats::SerializeX(ar)) return false;
  SavedBlockReader block(ar, "PlayerStats", BLOCK_VERSION);
  if (!block.IsOpen()) return false;
  // The locals start from the current values, so a field group that an older block lacks keeps
  // what the record already holds. No member changes until block.End() succeeds, and the
  // unique_ptrs free any partly read ships on failure.
  unsigned int money = (unsigned int)m_iMoney;
  int heroScriptId = m_iSelectedHeroScriptId, pendingLevelUps = m_iPendingLevelUps;
  std::vector<std::unique_ptr<ShipStats>> ships;
  std::vector<int> upgrades = m_unlockedUpgrades, weapons = m_unlockedWeapons;
  std::vector<VString> shipNames = m_unlockedShips;
  StatsIncrease levelUp = *m_pLevelUpStats, applied = m_AppliedIncrease;
  int count = 0;
  if (block.Has(2)) {
    ar >> money >> heroScriptId;
    // The ship count is checked by ArchiveLimits::ReadCount before anything is allocated. A
    // rejected count fails the whole block.
    if (!ArchiveLimits::ReadCount(ar, count, 4)) return block.Fail();
    for (int i = 0; i < count; ++i)
      if (!ships.emplace_back(new ShipStats())->SerializeX(ar)) return block.Fail();
  }
  if (block.Has(3)) ar >> pendingLevelUps;
  if (block.Has(4)) {
    if (!ArchiveLimits::ReadCount(ar, count, 4)) return block.Fail();
    // The list is sized to the count and then filled in place, so the read values replace the
    // current list rather than extending it.
    upgrades.assign((size_t)count, 0);
    for (int& upgrade : upgrades) ar >> upgrade;
  }
  if (block.Has(5)) {
    if (!ArchiveLimits::ReadCount(ar, count, 4)) return block.Fail();
    shipNames.assign((size_t)count, VString());
    for (VString& name : shipNames) ar >> name;
  }
  if (block.Has(6)) {
    if (!ArchiveLimits::ReadCount(ar, count, 4)) return block.Fail();
    weapons.assign((size_t)count, 0);
    for (int& weapon : weapons) ar >> weapon;
  }
  if (block.Has(7) && !levelUp.SerializeX(ar)) return block.Fail();
  // Older saves stored the record with the increase already in it.
  if (block.Has(8)) {
    if (!applied.SerializeX(ar)) return block.Fail();
  } else {
    // Without group 8, the whole loaded increase counts as already in the soldier's record.
    // ApplyLevelUpIncrease then adds nothing twice.
    applied = levelUp;
  }
  if (!block.End()) return false;
  m_iMoney = (int)money;
  m_iSelectedHeroScriptId = heroScriptId;
  // The loaded ships are appended to any ships already held, not put in their place. release()
  // hands ownership to m_ships.
  for (auto& ship : ships) m_ships.push_back(ship.release());
  m_iPendingLevelUps = pendingLevelUps;
  m_unlockedUpgrades = std::move(upgrades);
  m_unlockedShips = std::move(shipNames);
  m_unlockedWeapons = std::move(weapons);
  *m_pLevelUpStats = levelUp;
  m_AppliedIncrease = applied;
  return true;
}
