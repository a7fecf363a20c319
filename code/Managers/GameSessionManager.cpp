// The campaign state: the player, heroes, inventory, ships and potions.
#include "Managers/GameSessionManager.h"

#include "entities/CollectableEntity.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/TownEntity.h"
#include "entities/HeroUnitRecord.h"
#include "entities/PlayerStats.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierEntityTemplate.h"
#include "entities/SoldierStats.h"
#include "entities/UnitEntity.h"
#include "entities/UnitEntityTemplate.h"

#include "core/BaseEntity.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/RtsManager.h"
#include "gui/FrameFadeOut.h"
#include "gui/GUIManager.h"
#include "util/Amounts.h"

#include "engine/base/VArchive.h"
#include "engine/base/VisError.h"
#include "engine/core/VScriptManager.h"
#include "engine/core/VisGame.h"

#include <algorithm>
#include <iterator>

GameSessionManager::GameSessionManager() {
  // The level table is filled before the session starts. m_bConstructing marks that
  // StartNewGameSession is running from the constructor.
  LoadLevelTable();
  m_bConstructing = true;
  StartNewGameSession();
  m_bConstructing = false;
}

GameSessionManager::~GameSessionManager() { ClearSession(); }

void GameSessionManager::ClearRecords() {
  // The manager owns the player, hero, NPC and dead-soldier records and deletes each one here.
  delete m_pPlayer;
  m_pPlayer = nullptr;
  for (HeroStats* hero : m_heroes) delete hero;
  m_heroes.clear();
  for (SoldierStats* stats : m_npcCharacters) delete stats;
  m_npcCharacters.clear();
  for (SoldierStats* stats : m_deadSoldiers) delete stats;
  m_deadSoldiers.clear();
}

// ---- levels and soldier records ------------------------------------------------------

void GameSessionManager::LoadLevelTable() {
  m_levelTable.clear();
  VScriptResourceManager* manager = Vision::GetScriptManager();
  IVScriptInstance* script = manager ? manager->GetGameScript() : nullptr;
  if (script && !script->IsValid()) script = nullptr;
  int count = 0;
  if (script && script->HasFunction("GetLevelCount")) script->ExecuteFunctionArg("GetLevelCount", "*>i", &count);
  // The table has count + 1 entries, for levels 0 to count. A count of 3 gives 4 entries; without
  // the script there is one entry of 0.
  for (int level = 0; level <= count; ++level) {
    int exp = 0;
    if (script && script->HasFunction("GetLevelExp")) script->ExecuteFunctionArg("GetLevelExp", "i>i", level, &exp);
    m_levelTable.push_back(exp);
  }
}

int GameSessionManager::GetNextLevelExp(int level) const {
  // 64-bit arithmetic keeps level + 1 from overflowing. Level 2 returns entry 3; the last level
  // and any level below -1 return -1.
  const int64_t next = (int64_t)level + 1;
  return next >= 0 && next < (int64_t)m_levelTable.size() ? m_levelTable[(size_t)next] : -1;
}

namespace {

// The rum's inventory key, which its item script gives it.
const char kRumPotion[] = "RumPotion";

// A record without a template has id 0.
int64_t RecordId(const SoldierStats* stats) { return stats->GetTemplate() ? stats->GetTemplate()->m_iUniqueID : 0; }

// The record of the soldier in the list (by unique id), or a new default one filled
// from the soldier and appended.
void TieSoldierToRecord(std::vector<SoldierStats*>& records, SoldierEntity* soldier) {
  for (SoldierStats* stats : records) {
    // An existing record with the soldier's unique id is given back to the soldier and not
    // duplicated.
    if (RecordId(stats) == soldier->GetUniqueID()) {
      soldier->SetStats(stats);
      return;
    }
  }
  // The new record's template is filled from the soldier before the list takes ownership of the
  // record.
  SoldierStats* stats = new SoldierStats();
  soldier->SaveToTemplate(stats->GetTemplate());
  soldier->SetStats(stats);
  records.push_back(stats);
}

// Moves the soldier's record (by unique id) from the list to the dead records.
bool MoveRecord(std::vector<SoldierStats*>& records, SoldierEntity* soldier, std::vector<SoldierStats*>& dead) {
  for (auto it = records.begin(); it != records.end(); ++it) {
    if (RecordId(*it) != soldier->GetUniqueID()) continue;
    dead.push_back(*it);
    // The erase comes after the push, and the return follows at once, so the iterator is not used
    // after the erase.
    records.erase(it);
    return true;
  }
  return false;
}

HeroUnitRecord* FindUnitRecord(HeroStats* hero, UnitEntity* unit) {
  for (int i = 0; i < hero->GetUnitRecordCount(); ++i) {
    HeroUnitRecord* record = hero->GetUnitRecord(i);
    if (record->m_pTemplate && record->m_pTemplate->m_iUniqueID == unit->GetUniqueID()) return record;
  }
  return nullptr;
}

}  // namespace

void GameSessionManager::AddSoldierToUnit(HeroStats* hero, UnitEntity* unit, SoldierEntity* soldier) {
  if (!unit || !soldier) {
    Vision::Error.ReportAssert("pUnit && pSoldier", "", __FILE__, __LINE__);
    return;
  }
  // Hero units keep no soldier records. A hero without a record for this unit adds nothing.
  if (unit->IsHero()) return;
  if (hero) {
    HeroUnitRecord* record = FindUnitRecord(hero, unit);
    if (record) TieSoldierToRecord(record->m_soldiers, soldier);
    return;
  }
  // Soldiers of units with no hero are kept among the NPC records.
  TieSoldierToRecord(m_npcCharacters, soldier);
}

void GameSessionManager::RemoveSoldierFromUnit(UnitEntity* unit, SoldierEntity* soldier) {
  if (!unit || !soldier) return;
  HeroStats* hero = unit->GetHeroStats();
  if (!hero) {
    MoveRecord(m_npcCharacters, soldier, m_deadSoldiers);
    return;
  }
  // The player's own soldier dying ends the game before its record moves.
  if (hero == m_pPlayer && soldier->GetStats() && soldier->GetStats() == m_pPlayer->GetSoldierStats()) PlayerDied();
  HeroUnitRecord* record = FindUnitRecord(hero, unit);
  if (!record) return;
  MoveRecord(record->m_soldiers, soldier, m_deadSoldiers);
  // A unit record is deleted once its last soldier has moved to the dead records.
  if (record->m_soldiers.empty()) hero->DeleteUnitRecord(record);
}

void GameSessionManager::PlayerDied() {
  GUIManager* gui = GUIManager::GetInstance();
  // The mission load bar is closed first so that the fade and the game-over message show.
  if (gui->IsWindowVisible(WT_MISSION_LOAD_BAR)) gui->CloseWindow(WT_MISSION_LOAD_BAR, false);
  m_bPlayerAlive = false;
  gui->ShowFrame(WT_FADE_OUT);
  if (BaseWindow* frame = gui->FindWindowA(WT_FADE_OUT)) static_cast<FrameFadeOut*>(frame)->StartFadeOut();
  gui->ShowMessage("str_GAME_OVER", 5.0f, 2.0f);
  gui->ShowAdditionalMessage("", 5.0f, 2.0f);
  // The game manager is handed a delay of 3.0 for loading a save.
  GameManager::GetInstance()->PlayerDiedLoadSave(3.0f);
}

SoldierStats* GameSessionManager::GetSoldierStats(int unitType) const {
  // The caller gets a new record. It keeps its defaults when the game script or its
  // GetSoldierStats function is missing.
  SoldierStats* stats = new SoldierStats();
  VScriptResourceManager* manager = Vision::GetScriptManager();
  IVScriptInstance* script = manager ? manager->GetGameScript() : nullptr;
  if (!script || !script->IsValid() || !script->HasFunction("GetSoldierStats")) return stats;
  // Maximum hit points start at the default, so they stay the default if the script leaves them
  // unset.
  int maxHp = stats->m_Hitpoints.GetMaximum();
  CombatSkills& c = stats->m_CombatSkills;
  // "i>iiiiiiif" passes one int in and takes seven ints and one float back, in the order of the
  // pointers.
  script->ExecuteFunctionArg("GetSoldierStats", "i>iiiiiiif", unitType, &maxHp, &c.m_iMeleeMinDamage,
                             &c.m_iMeleeMaxDamage, &c.m_iRangedMinDamage, &c.m_iRangedMaxDamage, &c.m_iMeleeHitChance,
                             &c.m_iRangedHitChance, &stats->m_fSpeed);
  stats->m_Hitpoints.SetMaximum(maxHp);
  return stats;
}

void GameSessionManager::AddCollectable(CollectableEntityTemplate* collectable) {
  if (!collectable) return;
  // One entry per kind: another of a kind the player owns raises its count.
  if (CollectableEntityTemplate* owned =
          collectable->m_sKey.IsEmpty() ? nullptr : GetCollectableByName(collectable->m_sKey.AsChar())) {
    owned->m_iCount = Amounts::Add(owned->m_iCount, 1);
    // A duplicate is disposed after its owned entry's count goes up, so the caller must not use it
    // after this call.
    collectable->DisposeObject();
    return;
  }
  m_collectables.push_back(collectable);
}

CollectableEntityTemplate* GameSessionManager::GetCollectableByName(const char* name) const {
  if (!name) return nullptr;
  for (CollectableEntityTemplate* collectable : m_collectables)
    if (collectable->m_sKey == name) return collectable;
  return nullptr;
}

bool GameSessionManager::UseCollectableByName(const char* name) {
  CollectableEntityTemplate* entry = GetCollectableByName(name);
  if (!entry) return false;
  // Rum is drunk only while the heroes' men in the scene miss hit points.
  if (entry->m_sKey == kRumPotion && !(GameManager::HasInstance() && GameManager::GetInstance()->RumPotionUsable()))
    return false;
  // The item is used through an entity made from its stored form.
  int used = 0;
  // A temporary entity is made from the stored form; only a CollectableEntity is used, and it is
  // disposed afterwards.
  if (VisBaseEntity_cl* entity = Vision::Game.CreateEntity(*entry)) {
    if (entity->IsOfType(CollectableEntity::GetClassTypeId())) used = static_cast<CollectableEntity*>(entity)->Use();
    entity->DisposeObject();
  }
  // The entry stays when it is not removed on use or Use returned 0, and true is still returned.
  if (!entry->m_bRemoveWhenUsed || !used) return true;
  entry->m_iCount = Amounts::Add(entry->m_iCount, -1);
  if (entry->m_iCount < 1) {
    // At a count below 1 the entry leaves the list before it is disposed.
    m_collectables.erase(std::find(m_collectables.begin(), m_collectables.end(), entry));
    entry->DisposeObject();
  }
  return true;
}

namespace {
// Eyepatches are kept by the town's name key, which outlives the town entity and
// is the same in every scene; those found outside any town share the empty key.
VString EyepatchKey(TownEntity* town) { return town ? town->GetTownNameKey() : VString(); }
}  // namespace

void GameSessionManager::AddEyepatchTown(TownEntity* town, const VisVector_cl& position) {
  // Entries are appended without a duplicate check, one per call.
  m_eyepatches.push_back({EyepatchKey(town), position});
}

std::vector<VisVector_cl> GameSessionManager::GetCollectedEyepatches(TownEntity* town) const {
  const VString key = EyepatchKey(town);
  std::vector<VisVector_cl> positions;
  for (const Eyepatch& patch : m_eyepatches)
    if (patch.townNameKey == key) positions.push_back(patch.position);
  return positions;
}

bool GameSessionManager::IsMarkedPlace(const VString& place) {
  static const char* const kMarkedPlaces[] = {"MarkedSpot_SeaBattle", "MarkedSpot_Kraken", "MarkedSpot_Queen",
                                              "MarkedSpot_Whalers"};
  return std::any_of(std::begin(kMarkedPlaces), std::end(kMarkedPlaces),
                     [&](const char* name) { return place == name; });
}

void GameSessionManager::SetPlaceBeaten(const VString& place) {
  if (!IsMarkedPlace(place)) {
    // A place not on the marked list is only warned about and never stored.
    Vision::Error.Warning("GameSessionManager: \"%s\" is no marked place; it is not kept as won", place.AsChar());
    return;
  }
  // Each place is stored at most once.
  if (!IsPlaceBeaten(place)) m_beatenPlaces.push_back(place);
}

bool GameSessionManager::IsPlaceBeaten(const VString& place) const {
  return std::find(m_beatenPlaces.begin(), m_beatenPlaces.end(), place) != m_beatenPlaces.end();
}

void GameSessionManager::RemoveBeatenPlaceMarkers(const VArchive& readFrom) {
  // Entities made while reading this archive are spared.
  const std::vector<VTypedObject*>& made = readFrom.GetLoadedObjects();
  for (VisBaseEntity_cl* entity : Vision::Game.GetEntities()) {
    // Only a plain scene mark (a buoy): never a game entity or a camera.
    if (!entity || entity->IsMarkedRemoved() || entity->GetTypeId() != VisBaseEntity_cl::GetClassTypeId()) continue;
    if (!IsPlaceBeaten(entity->GetEntityKey())) continue;
    if (std::find(made.begin(), made.end(), static_cast<VTypedObject*>(entity)) != made.end()) continue;
    entity->Remove();
  }
}

// The rank of a unit is its unit type, which picks the voice of its acknowledgements.
// With several selected the lowest value speaks for them.
int GameSessionManager::GetHighestUnitRank() const {
  const Player* player = RtsManager::GlobalManager().GetPlayer();
  if (!player || player->GetNumSelected() == 0) return 0;
  // Lower values win: with unit types 3, 1 and 2 selected, the rank is 1.
  int rank = player->GetSelectionAt(0)->GetUnitType();
  for (int i = 1; i < player->GetNumSelected(); ++i)
    if (const UnitEntity* unit = player->GetSelectionAt((unsigned)i)) rank = std::min(rank, unit->GetUnitType());
  return rank;
}
