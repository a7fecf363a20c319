// The campaign's records: a new session, heroes and their units, ratings,
// inventory, potions and the save block.
#include "Managers/GameSessionManager.h"

#include "Managers/BattleManager.h"
#include "Managers/GameContentManager.h"
#include "Managers/LocalizationTable.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SettingsManager.h"
#include "Managers/TownManager.h"
#include "Missions/MissionManager.h"
#include "components/InfantryMovementComponent.h"
#include "components/UnitContainerComponent.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/RtsManager.h"
#include "entities/CollectableEntity.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/HeroUnitRecord.h"
#include "entities/Nation.h"
#include "entities/PlayerStats.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/Skill.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierEntityTemplate.h"
#include "entities/SoldierStats.h"
#include "entities/StatsIncrease.h"
#include "entities/UnitEntity.h"
#include "entities/UnitEntityTemplate.h"
#include "gui/GUIManager.h"
#include "util/Amounts.h"
#include "util/ArchiveLimits.h"
#include "util/MathTools.h"

#include "engine/Vision.h"
#include "engine/base/VArchive.h"
#include "engine/base/VisError.h"
#include "engine/base/VisFile.h"
#include "engine/core/VScriptManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The newest form of the save block.
const char kBlockVersion = 6;
// The won places a save may name (each a marked place), and the length of a name.
const int kMaxBeatenPlaces = 64;
// The longest won-place name ArchiveLimits accepts, both when the save block writes the list and
// when it reads it back.
const int kMaxPlaceName = 256;
// The longest scene name and eyepatch town key a save keeps.
const int kMaxSceneName = 4096;
const int kMaxTownNameKey = 4096;
// Heroes besides the player.
const int kMaxHeroes = 3;
// The character the downloadable levels play with, and the one of their second level.
const int kDlcCharacter = 28;
const int kSecondDlcCharacter = 30;
// The ship classes the towns offer.
const int kShipClassesForSale[] = {2, 3, 4};

// Gives the game script only when the script manager exists and the script reports itself valid,
// so every caller needs just one null check (HasScriptFunction makes it too).
IVScriptInstance* GameScript() {
  VScriptResourceManager* manager = Vision::GetScriptManager();
  IVScriptInstance* script = manager ? manager->GetGameScript() : nullptr;
  return script && script->IsValid() ? script : nullptr;
}

// A null script counts as lacking every function, which lets each Init method and lookup below
// give up with a single test.
bool HasScriptFunction(IVScriptInstance* script, const char* name) { return script && script->HasFunction(name); }

// Collectable templates are released through DisposeObject rather than delete, the same way the
// inventory drops single entries; the list is emptied so no disposed pointer stays in it.
void DeleteCollectables(std::vector<CollectableEntityTemplate*>& list) {
  for (CollectableEntityTemplate* collectable : list) collectable->DisposeObject();
  list.clear();
}

// Deletes each element with plain delete and then empties the container; it serves both the
// vectors and the set of ships for sale.
template <class T>
void DeleteAll(T& list) {
  for (auto* item : list) delete item;
  list.clear();
}

// The entity of that unique id when it is of the class; null otherwise.
template <class T>
T* FindByUniqueID(int64_t id) {
  // Unique id 0 marks an object not yet given an id, so it is never looked up.
  if (id == 0) return nullptr;
  VisBaseEntity_cl* entity = GameManager::GetInstance()->FindEntityByUniqueID(id);
  // The class check keeps an entity of another kind that carries the same id from being cast to T.
  return entity && entity->IsOfType(T::GetClassTypeId()) ? static_cast<T*>(entity) : nullptr;
}

// A null template reads as id 0, which every lookup in this file treats as no match.
int64_t TemplateId(const UnitEntityTemplate* t) { return t ? t->m_iUniqueID : 0; }

void Heal(SoldierStats* stats) {
  if (!stats) return;
  // A negative maximum is left alone, so a record without tracked hit points is not given any.
  const int maximum = stats->m_Hitpoints.GetMaximum();
  if (maximum >= 0) stats->m_Hitpoints.SetCurrent(maximum);
}

// A null record counts as dead; only current hit points above 0 count as alive, so the spawn code
// skips records at 0 or below.
bool Alive(const SoldierStats* stats) { return stats && stats->m_Hitpoints.GetCurrent() > 0; }

}  // namespace

// ---- session ---------------------------------------------------------------------------------

void GameSessionManager::StartNewGameSession() {
  // Clearing first frees any earlier campaign's records and ends its town and land-battle state
  // before the new player record is made.
  ClearSession();

  SettingsManager::GetInstance()->ApplySettings();

  // The new player record belongs to the manager until the next ClearRecords.
  m_pPlayer = new PlayerStats();
  // The downloadable levels bring their own character.
  int character = GUIManager::GetInstance()->GetSelectedPlayerCharacter();
  // In DLC mode the menu's pick is overridden: mission 2 plays kSecondDlcCharacter, any other
  // mission kDlcCharacter.
  if (GameManager::GetInstance()->GetGameMode() == GAME_MODE_DLC)
    character = MissionManager::GlobalManager().GetCurrentDlcMission() == 2 ? kSecondDlcCharacter : kDlcCharacter;
  // newId is false, so the character template keeps whatever unique id it has (0 for a fresh
  // record); only its script data and unit type are filled.
  InitCharacter(m_pPlayer->GetCharacterTemplate(), (unsigned)character, false);

  // These three read the game script; each returns quietly when its script function is missing,
  // leaving its list empty.
  InitShipsForSale();
  InitPotions();
  InitGameArea();
  // Set only after every step has run, so IsSessionRunning is false during the start itself and
  // again after ClearSession.
  m_bSessionRunning = true;
}

void GameSessionManager::ClearSession() {
  ClearRecords();
  DeleteCollectables(m_collectables);
  ClearShips();
  // The offers were allocated by InitShipsForSale and belong to the manager, so they are deleted
  // here with the rest.
  DeleteAll(m_shipsForSale);
  // The shipyard's choice was one of the records just freed.
  m_pSelectedShipAtShipYard = nullptr;
  DeleteAll(m_potions);
  m_eyepatches.clear();
  m_beatenPlaces.clear();
  m_gameArea.clear();
  m_bPlayerAlive = true;
  m_bSessionRunning = false;

  // The manager's first use may come in the middle of a scene (a soldier tying its
  // record); there is no earlier campaign then whose town or battle could be ended.
  if (m_bConstructing) return;
  // Without a town manager there is no kept town state to forget.
  if (TownManager::HasInstance()) {
    TownManager* towns = TownManager::GetInstance();
    // Reset drops the town manager's kept state; the current-town info then gets the defaults a
    // new campaign starts with: no name, scene type 0 and room for 2 collectables.
    towns->Reset();
    towns->SetCurrentTown(nullptr);
    TownInfo& info = towns->GetCurrentTownInfo();
    info.name = "";
    info.sceneType = 0;
    info.maxCollectables = 2;
    info.mansionVisited = false;
  }
  // A land battle in progress is ended and the player's selection cleared, so the old campaign's
  // selection does not carry into the next one.
  RtsManager& rts = RtsManager::GlobalManager();
  if (rts.IsInLandBattle()) {
    rts.SetLandBattle(false);
    if (Player* player = rts.GetPlayer()) player->ClearSelection();
  }
}

void GameSessionManager::InitShipsForSale() {
  IVScriptInstance* script = GameScript();
  // Without the count function no offers are made and m_shipsForSale stays empty.
  if (!HasScriptFunction(script, "GetShipsForSaleAmount")) return;
  // The offers' ships live only for their scripts: the game's random sequence goes on
  // as if they had never been built.
  const unsigned randomSeed = VGetRandomSeed();
  // Classes 2, 3 and 4 are each asked for a count; the offers of a class are then asked for by
  // index from 1 to that count.
  for (int shipClass : kShipClassesForSale) {
    int count = 0;
    // count stays 0 when the call yields nothing, which skips the inner loop.
    script->ExecuteFunctionArg("GetShipsForSaleAmount", "i>i", shipClass, &count);
    for (int j = 1; j <= count; ++j) {
      // Checked per offer: without this function every offer is skipped, though the count loop
      // still runs to its end.
      if (!script->HasFunction("GetShipForSaleAt")) continue;
      VString town, shipScript;
      script->ExecuteFunctionArg("GetShipForSaleAt", "ii>ss", shipClass, j, &town, &shipScript);
      // An offer missing either its town or its ship script is dropped before any entity is made.
      if (town.IsEmpty() || shipScript.IsEmpty()) continue;

      // The ship's script fills its record through a ship that exists only for that,
      // built far below the world: its bodies live until the frame ends and must
      // push nothing meanwhile.
      VisBaseEntity_cl* entity = Vision::Game.CreateEntity("ShipEntity", VisVector_cl(0, 0, -100000.0f));
      // A failed create skips the offer; no record has been allocated yet.
      if (!entity) continue;
      // An entity of another class is removed at once, so it does not stay in the scene.
      if (!entity->IsOfType(ShipEntity::GetClassTypeId())) {
        entity->Remove();
        continue;
      }
      ShipEntity* ship = static_cast<ShipEntity*>(entity);
      ShipStats* stats = new ShipStats();
      // One fresh unique id is shared by the record and the temporary ship, so the ship's script
      // and any later lookup by id agree on the record.
      const int64_t id = GameManager::GetInstance()->GetNextUniqueID();
      stats->SetUniqueID(id);
      ship->SetUniqueID(id);
      // Each offer gets nation 1, the offering town as its location and the fixed ship name shown;
      // the script set here is what the shipyard will build.
      stats->SetShipNation(1);
      stats->SetLocation(town.AsChar());
      stats->SetShipName("Nebukadnessar");
      stats->SetScript(shipScript.AsChar());
      // An empty script after SetScript is reported as an assertion, but the offer is still built
      // and kept.
      if (stats->GetScript().IsEmpty()) Vision::Error.ReportAssert("pStats->m_sScript", "", __FILE__, __LINE__);
      // The record is attached before the script runs, so OnCreate writes into this very record.
      ship->SetStats(stats);
      VScriptResourceManager* scripts = Vision::GetScriptManager();
      // When no script instance can be made from the file, the record keeps only the values set
      // above.
      if (IVScriptInstance* instance = scripts->CreateScriptInstanceFromFile(shipScript.AsChar(), ship)) {
        scripts->SetScriptInstance(ship, instance);
        // The engine starts a script that joins an entity with its "OnCreate"; that is
        // where a ship script fills the record (type, ratings, prices).
        if (instance->HasFunction("OnCreate")) instance->ExecuteFunctionArg("OnCreate", "*");
      }
      // The record is kept from here on; the set owns it until ClearSession.
      m_shipsForSale.insert(stats);
      // Detached before the ship is removed, so the removed ship no longer refers to the record
      // the set now owns.
      ship->SetStats(nullptr);
      // The parts its configuration hung on it (sails, cannons, collision) go with it.
      for (int c = ship->GetNumChildren() - 1; c >= 0; --c) {
        VisObject3D_cl* part = ship->GetChild(c);
        if (part && part->IsOfType(VisBaseEntity_cl::GetClassTypeId())) static_cast<VisBaseEntity_cl*>(part)->Remove();
      }
      ship->Remove();
    }
  }
  // Restoring the seed taken before the loop undoes every random draw the temporary ships and
  // their scripts made.
  VSeedRandom(randomSeed);
}

void GameSessionManager::InitPotions() {
  IVScriptInstance* script = GameScript();
  // Without the count function the potion list stays empty.
  if (!HasScriptFunction(script, "GetNumberOfPotions")) return;
  int count = 0;
  script->ExecuteFunctionArg("GetNumberOfPotions", ">i", &count);
  // Potions are numbered from 1 to count in the script's calls.
  for (int i = 1; i <= count; ++i) {
    Potion* potion = new Potion();
    // Each field is asked for only when its function exists; a missing one leaves the default,
    // collectable id 0 or an empty string.
    if (script->HasFunction("GetCollectableForPotion"))
      script->ExecuteFunctionArg("GetCollectableForPotion", "i>i", i, &potion->collectableId);
    if (script->HasFunction("GetCaptionKeyForPotion"))
      script->ExecuteFunctionArg("GetCaptionKeyForPotion", "i>s", i, &potion->captionKey);
    if (script->HasFunction("GetLargeImageForPotion"))
      script->ExecuteFunctionArg("GetLargeImageForPotion", "i>s", i, &potion->largeImage);
    if (script->HasFunction("GetButtonImageForPotion"))
      script->ExecuteFunctionArg("GetButtonImageForPotion", "i>s", i, &potion->buttonImage);
    // The ingredient calls take the potion's index i, not its collectable id.
    int ingredients = 0;
    if (script->HasFunction("GetNumIngredientsForCollectable"))
      script->ExecuteFunctionArg("GetNumIngredientsForCollectable", "i>i", i, &ingredients);
    // Ingredients are numbered from 1; without the function the inner loop ends at once, leaving
    // the recipe with no ingredients however many were counted.
    for (int j = 1; j <= ingredients && script->HasFunction("GetIngredientForCollectableAt"); ++j) {
      int ingredient = 0;
      script->ExecuteFunctionArg("GetIngredientForCollectableAt", "ii>i", i, j, &ingredient);
      potion->ingredients.push_back(ingredient);
    }
    // The list owns the recipe; ClearSession deletes it.
    m_potions.push_back(potion);
  }
}

// Linear search; the first recipe with that collectable id is returned, null when none has it.
Potion* GameSessionManager::GetPotionId(int collectableId) const {
  for (Potion* potion : m_potions)
    if (potion->collectableId == collectableId) return potion;
  return nullptr;
}

// ---- heroes ------------------------------------------------------------------------------------

HeroStats* GameSessionManager::AddHero(const char* name, VisVector_cl pos) {
  // The cap counts only heroes besides the player; the save reader enforces the same kMaxHeroes.
  if (m_heroes.size() >= (size_t)kMaxHeroes) return nullptr;
  HeroStats* hero = new HeroStats();
  UnitEntityTemplate* t = hero->GetCharacterTemplate();
  // Heroes join nation 1 and cost nothing per soldier; name becomes the unit script, a null name
  // an empty one.
  t->m_iNation = 1;
  t->m_iPricePerSoldier = 0;
  t->m_sUnitScript = name ? name : "";
  m_heroes.push_back(hero);
  // The hero is recorded even when it cannot be placed; PlaceNewHero does nothing without the
  // player's character in the scene.
  PlaceNewHero(hero, pos);
  return hero;
}

HeroStats* GameSessionManager::AddHeroById(unsigned id, VisVector_cl pos) {
  if (m_heroes.size() >= (size_t)kMaxHeroes) return nullptr;
  HeroStats* hero = new HeroStats();
  UnitEntityTemplate* t = hero->GetCharacterTemplate();
  t->m_iNation = 1;
  t->m_iPricePerSoldier = 0;
  // Unlike AddHero the template is filled from the script by character id; newId false leaves its
  // unique id as it was.
  InitCharacter(t, id, false);
  m_heroes.push_back(hero);
  PlaceNewHero(hero, pos);
  return hero;
}

void GameSessionManager::PlaceNewHero(HeroStats* hero, VisVector_cl pos) {
  // The player's character is found through the unique id of the player's character template; a
  // player record without one (id 0) finds nothing.
  UnitEntity* character = m_pPlayer ? FindByUniqueID<UnitEntity>(TemplateId(m_pPlayer->GetCharacterTemplate())) : nullptr;
  if (!character) return;
  // A zero vector means no position was given: the hero then appears beside the player's
  // character.
  if (pos.x == 0.0f && pos.y == 0.0f && pos.z == 0.0f) pos = character->GetPosition();
  // Each horizontal coordinate moves by 1 plus a random part: with VRandomInt returning 16383 the
  // offset is 16383 / 32767 * 0.5 + 1, about 1.25.
  pos.x += (float)VRandomInt() / 32767.0f * 0.5f + 1.0f;
  pos.y += (float)VRandomInt() / 32767.0f * 0.5f + 1.0f;
  // The height comes from the terrain at the shifted spot, raised by 0.5.
  pos.z = BattleManager::GetInstance()->GetTerrainHeight(pos, true) + 0.5f;
  SpawnHero(hero, pos);
}

HeroStats* GameSessionManager::GetHeroByTemplateId(int64_t id) const {
  // Templates not yet given an id share 0; it names no hero.
  if (id == 0) return nullptr;
  // A hero matches by its own character template id or by the template id of any of its unit
  // records.
  auto matches = [id](HeroStats* hero) {
    if (!hero) return false;
    if (TemplateId(hero->GetCharacterTemplate()) == id) return true;
    for (int i = 0; i < hero->GetUnitRecordCount(); ++i)
      if (TemplateId(hero->GetUnitRecord(i)->m_pTemplate) == id) return true;
    return false;
  };
  // The player is tried before the heroes, so an id both hold resolves to the player.
  if (matches(m_pPlayer)) return m_pPlayer;
  for (HeroStats* hero : m_heroes)
    if (matches(hero)) return hero;
  return nullptr;
}

UnitEntityTemplate* GameSessionManager::InitCharacter(UnitEntityTemplate* t, unsigned id, bool newId) {
  // A null template is returned as it is, with nothing filled.
  if (!t) return t;
  IVScriptInstance* script = GameScript();
  // Without the script function only the unit type and, when asked for, the unique id are set.
  if (HasScriptFunction(script, "InitUnitEntityTemplate")) {
    VString s[6];
    script->ExecuteFunctionArg("InitUnitEntityTemplate", "i>ssssss", (int)id, &s[0], &s[1], &s[2], &s[3], &s[4],
                               &s[5]);
    // The first is the name key; the others are the unit's scripts and pictures.
    LocalizationTable* texts = LocalizationTable::GetInstance();
    // The name key gets the prefix "str_": a first value of X looks up str_X for the name and
    // str_X_DESCRIPTION for the second name.
    const std::string key = std::string("str_") + s[0].AsChar();
    t->m_sUnitName = texts->GetText(key.c_str()).c_str();
    t->m_sSecondName = texts->GetText((key + "_DESCRIPTION").c_str()).c_str();
    t->m_sUnitScript = s[1];
    t->m_sSoldierScriptFile = s[2];
    t->m_sUnitImage = s[3];
    t->m_sSkillImage = s[4];
    t->m_sImageSet = s[5];
  }
  // The unit type is the id in every case, even when the script could not be asked.
  t->m_iUnitType = (int)id;
  // A new id is drawn only when asked for and the template has none, so an existing id is never
  // replaced.
  if (newId && t->m_iUniqueID == 0) t->m_iUniqueID = GameManager::GetInstance()->GetNextUniqueID();
  return t;
}

void GameSessionManager::AddUnitToHero(HeroStats* hero, UnitEntity* unit) {
  // Nothing happens for null arguments or for a hero that already holds MAX_UNITS records.
  if (!hero || !unit || hero->GetUnitRecordCount() >= HeroStats::MAX_UNITS) return;
  HeroUnitRecord* record = new HeroUnitRecord();
  // The unit's current state is copied into the new record's template.
  unit->SaveToTemplate(record->m_pTemplate);
  record->m_sTownName = TownManager::GetInstance()->GetCurrentTownInfo().name;
  // When the hero refuses the record it is deleted here and the unit stays as it was.
  if (!hero->AddUnitRecord(record)) {
    delete record;
    return;
  }
  unit->SetIsHero(false);
  unit->SetHeroStats(hero);
  // The new record is the last one, so its index is the count minus 1; the unit keeps that index
  // for its record.
  unit->SetHeroIndex(hero->GetUnitRecordCount() - 1);
}

void GameSessionManager::RemoveUnitFromHero(UnitEntity* unit) {
  HeroStats* hero = unit ? unit->GetHeroStats() : nullptr;
  if (!hero) return;
  for (int i = 0; i < hero->GetUnitRecordCount(); ++i) {
    HeroUnitRecord* record = hero->GetUnitRecord(i);
    // Records are matched by template unique id against the unit's id; only the first match is
    // deleted.
    if (TemplateId(record->m_pTemplate) != unit->GetUniqueID()) continue;
    hero->DeleteUnitRecord(record);
    return;
  }
}

bool GameSessionManager::HasUnit(int unitType) const {
  // The player's own check runs first, then every hero's unit records are searched for the type.
  if (m_pPlayer && m_pPlayer->HasUnit((UnitType)unitType)) return true;
  for (HeroStats* hero : m_heroes)
    for (int i = 0; i < hero->GetUnitRecordCount(); ++i) {
      const UnitEntityTemplate* t = hero->GetUnitRecord(i)->m_pTemplate;
      if (t && t->m_iUnitType == unitType) return true;
    }
  return false;
}

VString GameSessionManager::GetUnitTypeName(int unitType) {
  struct Name {
    int type;
    const char* key;
  };
  static const Name names[] = {
      {1, "str_MAIN_CHARACTER_PIRATE"},
      {2, "str_MAIN_CHARACTER_CORSAIR"},
      {3, "str_MAIN_CHARACTER_BUCCANEER"},
      {4, "str_HERO_CHARACTER_CORSAIR"},
      {5, "str_HERO_CHARACTER_BUCCANEER"},
      {6, "str_HERO_CHARACTER_PIRATE"},
      {7, "str_UNIT_STINK_BOMBER"},
      {8, "str_UNIT_ROCKETEER"},
      {9, "str_UNIT_CRAZY_CANNONEER"},
      {10, "str_UNIT_CORSAIR_BASIC"},
      {11, "str_UNIT_BUCCANEER_ADVANCED"},
      {12, "str_UNIT_ADVANCED_PIRATE"},
      {13, "str_UNIT_ADVANCED_CORSAIR"},
      {14, "str_UNIT_BUCCANEER_BASIC"},
      {15, "str_UNIT_PIRATE_BASIC"},
      {16, "str_UNIT_BRINEMARK_BASIC"},
      {17, "str_UNIT_BRINEMARK_RANGED"},
      {18, "str_UNIT_BRINEMARK_SPECIAL"},
      {19, "str_UNIT_BRINEMARK_COMMAND"},
      {23, "str_UNIT_COLONIAL_RANGED"},
      {24, "str_UNIT_COLONIAL_BASIC"},
      {25, "str_UNIT_COLONIAL_COMMAND"},
      {29, "str_STORYLINEMISSION_PIRATE_04_NPC2"},
      {30, "str_CHARACTER_QUICKDRAW"},
      {31, "str_STORYLINEMISSION_CORSAIR_04_NPC1"},
  };
  // Types absent from the table, such as 20 to 22, fall through to an empty string.
  for (const Name& name : names)
    if (name.type == unitType) return VString(name.key);
  return VString();
}

// ---- ratings -------------------------------------------------------------------------------------

namespace {

// Melee and ranged minimum damage of the unit type's soldiers.
int BaseDamage(const GameSessionManager& session, const UnitEntityTemplate* t) {
  // Each helper builds a fresh record through GetSoldierStats, reads one value and frees it
  // through the unique_ptr.
  std::unique_ptr<SoldierStats> stats(session.GetSoldierStats(t->m_iUnitType));
  return stats->m_CombatSkills.m_iMeleeMinDamage + stats->m_CombatSkills.m_iRangedMinDamage;
}

float SoldierSpeed(const GameSessionManager& session, const UnitEntityTemplate* t) {
  std::unique_ptr<SoldierStats> stats(session.GetSoldierStats(t->m_iUnitType));
  return stats->m_fSpeed;
}

int MaximumHitpoints(const GameSessionManager& session, const UnitEntityTemplate* t) {
  std::unique_ptr<SoldierStats> stats(session.GetSoldierStats(t->m_iUnitType));
  return stats->m_Hitpoints.GetMaximum();
}

// A null player gives no increase, which the callers treat as nothing to add.
const StatsIncrease* LevelUpIncrease(const PlayerStats* player) {
  return player ? player->GetPlayerLevelUpStats() : nullptr;
}

}  // namespace

int GameSessionManager::GetUnitDamage(UnitEntityTemplate* t) const {
  if (!t) return 0;
  int damage = BaseDamage(*this, t);
  // Only a template that belongs to the player or a hero picks up skill bonuses; skill values 1
  // and 2 are rounded, saturated and summed through Amounts::Add.
  if (HeroStats* hero = GetHeroByTemplateId(t->m_iUniqueID))
    for (const Skill& skill : hero->GetSkills())
      damage = Amounts::Add(damage, (int64_t)MathTools::SaturatedInt(std::round(skill.GetValue(1))) +
                                        MathTools::SaturatedInt(std::round(skill.GetValue(2))));
  // The rating is a fifth of the damage, capped at 15: damage 42 rates 8, damage 100 rates 15.
  return std::min(damage / 5, 15);
}

float GameSessionManager::GetPlayerCharacterDamage(UnitEntityTemplate* t) const {
  if (!t) return 0.0f;
  float damage = (float)BaseDamage(*this, t);
  if (HeroStats* hero = GetHeroByTemplateId(t->m_iUniqueID))
    for (const Skill& skill : hero->GetSkills()) damage += skill.GetValue(1) + skill.GetValue(2);
  // The increase comes from a save: its sum may pass the end of the int range.
  if (const StatsIncrease* increase = LevelUpIncrease(m_pPlayer))
    damage += (float)((int64_t)increase->m_iMeleeMinDamage + increase->m_iRangedMinDamage);
  // The same scale in float: 42 becomes 8.4, capped at 15; unlike the unit rating this one also
  // adds the player's level-up increases.
  return std::min(damage * 0.2f, 15.0f);
}

int GameSessionManager::GetUnitSpeed(UnitEntityTemplate* t) const {
  if (!t) return 0;
  const float speed = SoldierSpeed(*this, t);
  // Speeds up to 3 rate 1; above it each quarter unit adds one: speed 4.6 gives 1 + floor(1.6 * 4)
  // = 7.
  return speed > 3.0f ? Amounts::Add(1, MathTools::SaturatedInt(std::floor((speed - 3.0f) * 4.0f))) : 1;
}

float GameSessionManager::GetPlayerCharacterSpeed(UnitEntityTemplate* t) const {
  if (!t) return 0.0f;
  const float above = SoldierSpeed(*this, t) - 3.0f;
  // The float rating also returns 1 at or below 3, before any level-up speed is counted.
  if (above <= 0.0f) return 1.0f;
  const StatsIncrease* increase = LevelUpIncrease(m_pPlayer);
  // Speed 4.6 with a level-up speed of 0.5 gives (1.6 + 0.5) * 4 + 1 = 9.4.
  return (above + (increase ? increase->m_fSpeed : 0.0f)) * 4.0f + 1.0f;
}

int GameSessionManager::GetUnitToughness(UnitEntityTemplate* t) const {
  // Whole hundreds of maximum hit points: 250 rates 2.
  return t ? MaximumHitpoints(*this, t) / 100 : 0;
}

float GameSessionManager::GetPlayerCharacterToughness(UnitEntityTemplate* t) const {
  if (!t) return 0.0f;
  // A unit type the script has no statistics for keeps untracked hit points: no
  // toughness to show, whatever the level-ups added.
  const int hitpoints = MaximumHitpoints(*this, t);
  if (hitpoints < 0) return 0.0f;
  const StatsIncrease* increase = LevelUpIncrease(m_pPlayer);
  // Widened to int64 before the increase is added; 250 hit points plus 30 gives 2.8.
  return (float)((int64_t)hitpoints + (increase ? increase->m_iHitPoints : 0)) * 0.01f;
}

void GameSessionManager::GetAvailableSkills(std::vector<VString>& out, HeroStats* hero) const {
  if (!hero) return;
  // Only names are appended, and out is not cleared first, so a caller gathering for several
  // heroes keeps earlier results.
  for (const Skill& skill : hero->GetLearnableSkills(GameScript())) out.push_back(skill.m_sName);
}

// ---- inventory -------------------------------------------------------------------------------------

CollectableEntityTemplate* GameSessionManager::GetCollectable(unsigned i) const {
  // Any index at or beyond the count gives null.
  return i < m_collectables.size() ? m_collectables[i] : nullptr;
}

int GameSessionManager::GetPlayerCollectableCountByName(const char* name) const {
  const CollectableEntityTemplate* entry = GetCollectableByName(name);
  // 0 stands both for an item not owned and for a name no entry has.
  return entry ? entry->m_iCount : 0;
}

int GameSessionManager::GetPlayerConsumableCount() const {
  // Entries whose item type is 1 are counted as consumables.
  const int kConsumable = 1;
  return (int)std::count_if(m_collectables.begin(), m_collectables.end(),
                            [](const CollectableEntityTemplate* c) { return c->m_iItemType == kConsumable; });
}

bool GameSessionManager::DecreaseCollectableCountByName(const char* name, int n) {
  CollectableEntityTemplate* entry = GetCollectableByName(name);
  if (!entry) return false;
  // n is negated as int64 and added through Amounts::Add, so a large n cannot wrap the count;
  // decreasing 3 by 5 leaves -2.
  entry->m_iCount = Amounts::Add(entry->m_iCount, -(int64_t)n);
  // An entry left at 0 or less leaves the inventory and is disposed of; the call still returns
  // true.
  if (entry->m_iCount < 1) {
    m_collectables.erase(std::find(m_collectables.begin(), m_collectables.end(), entry));
    entry->DisposeObject();
  }
  return true;
}

void GameSessionManager::RemoveCollectable(unsigned i) {
  // Callers pass an index below the count; anything else is ignored.
  if (i >= m_collectables.size()) return;
  CollectableEntityTemplate* entry = m_collectables[i];
  m_collectables.erase(m_collectables.begin() + i);
  // Erased from the list before disposal, so the list never holds a disposed pointer.
  entry->DisposeObject();
}

bool GameSessionManager::RemoveCollectableByName(const char* name) {
  CollectableEntityTemplate* entry = GetCollectableByName(name);
  if (!entry) return false;
  // The entry's index is found by pointer and handed to RemoveCollectable, so erasing and
  // disposing go through one path.
  RemoveCollectable((unsigned)(std::find(m_collectables.begin(), m_collectables.end(), entry) - m_collectables.begin()));
  return true;
}

CollectableEntityTemplate* GameSessionManager::GetCollectableById(int id) const {
  IVScriptInstance* script = GameScript();
  // Without the catalogue count function no template can be made.
  if (!HasScriptFunction(script, "GetAllCollectableCount")) return nullptr;
  int count = 0;
  script->ExecuteFunctionArg("GetAllCollectableCount", ">i", &count);
  // Ids above the catalogue count are refused before the script is asked for a path.
  if (id > count) return nullptr;
  VString path;
  if (script->HasFunction("GetAllCollectableScript"))
    script->ExecuteFunctionArg("GetAllCollectableScript", "i>s", id, &path);
  // An empty path, whether the function is missing or the entry is, is reported and nothing is
  // allocated.
  if (path.IsEmpty()) {
    Vision::Error.ReportAssert("pszScript", "Collectable not found", __FILE__, __LINE__);
    return nullptr;
  }
  // The item's script fills in what it is; the stored form is taken from the item.
  CollectableEntityTemplate* templ = new CollectableEntityTemplate();
  templ->m_sCollectableScriptFile = path;
  // A temporary entity made from the template runs the item's script; its stored form is copied
  // back and the entity disposed, leaving only the template.
  if (VisBaseEntity_cl* entity = Vision::Game.CreateEntity(*templ)) {
    if (entity->IsOfType(CollectableEntity::GetClassTypeId())) static_cast<CollectableEntity*>(entity)->SaveToTemplate(*templ);
    entity->DisposeObject();
  }
  // Returned even when no entity of the right class could be made; it then holds only its script
  // path.
  return templ;
}

// ---- ships -------------------------------------------------------------------------------------------

void GameSessionManager::SwapPlayerNPCShip(ShipEntity* ship) {
  // Nothing happens for a null ship or one without a record.
  ShipStats* stats = ship ? ship->GetStats() : nullptr;
  if (!stats) return;
  // The record leaves its current list without being deleted, before it joins the other list.
  RemoveShip(ship, false);
  Nation* player = GameManager::GetInstance()->GetPlayerNation();
  // A ship of the player's nation goes to the NPC ships; any other becomes a player ship and
  // leaves the content manager's NPC list.
  if (player && ship->GetNation() == player->GetNationId()) {
    m_npcShips.push_back(stats);
    return;
  }
  if (m_pPlayer) m_pPlayer->AddPlayerShip(stats);
  if (GameContentManager::HasInstance()) GameContentManager::GetInstance()->RemoveNPCShip(ship);
}

// ---- placing heroes --------------------------------------------------------------------------------

void GameSessionManager::SpawnHero(HeroStats* hero, const VisVector_cl& pos) {
  if (!hero) return;
  // A hero not known yet is added first, so the index search below always finds it.
  if (hero != m_pPlayer && std::find(m_heroes.begin(), m_heroes.end(), hero) == m_heroes.end())
    m_heroes.push_back(hero);
  const bool isPlayer = hero == m_pPlayer;
  // The player's unit gets index -1; a hero's unit gets the hero's place in m_heroes.
  const int heroIndex = isPlayer ? -1 : (int)(std::find(m_heroes.begin(), m_heroes.end(), hero) - m_heroes.begin());
  GameManager* game = GameManager::GetInstance();

  UnitEntityTemplate* character = hero->GetCharacterTemplate();
  // The position is stored in the template first, so an entity made from it appears there.
  character->m_vPosition = pos;
  SoldierStats* own = hero->GetSoldierStats();
  // A dead character is not placed; the hero's unit records below still are.
  if (Alive(own)) {
    // An entity already carrying the template's id is reused instead of making a second one.
    UnitEntity* unit = FindByUniqueID<UnitEntity>(character->m_iUniqueID);
    if (!unit) {
      VisBaseEntity_cl* entity = Vision::Game.CreateEntity(*character);
      // An entity of another class is removed and the character is not placed.
      if (entity && entity->IsOfType(UnitEntity::GetClassTypeId()))
        unit = static_cast<UnitEntity*>(entity);
      else if (entity)
        entity->Remove();
    }
    if (unit) {
      unit->SetCastShadows(true);
      unit->SetIsHero(true);
      unit->SetHeroStats(hero);
      unit->SetHeroIndex(heroIndex);
      SoldierEntityTemplate* soldierTemplate = own->GetTemplate();
      SoldierEntity* soldier = FindByUniqueID<SoldierEntity>(soldierTemplate ? soldierTemplate->m_iUniqueID : 0);
      if (!soldier) {
        // A soldier template without an id gets a fresh one and the player's nation before the
        // soldier is added, so the soldier can be found by that id the next time.
        if (soldierTemplate && soldierTemplate->m_iUniqueID == 0) {
          soldierTemplate->m_iUniqueID = game->GetNextUniqueID();
          if (Nation* nation = game->GetPlayerNation()) soldierTemplate->m_iNation = nation->GetNationId();
        }
        soldier = unit->AddSoldier(own);
        if (soldier && isPlayer) {
          // The record takes the level-ups once; the new soldier walks faster each time it is made.
          m_pPlayer->ApplyLevelUpIncrease();
          // The base speed is the component's speed factor times the record's speed plus the
          // level-up speed: factor 1, speed 3 and increase 0.5 give 3.5.
          if (InfantryMovementComponent* movement = soldier->GetMovementComponent())
            movement->SetBaseSpeed(movement->GetSpeedFactor() * own->m_fSpeed +
                                   m_pPlayer->GetPlayerLevelUpStats()->m_fSpeed);
        }
        // The entity takes the template's id, so the FindByUniqueID above finds it on the next
        // spawn.
        if (soldier && soldierTemplate) soldier->SetUniqueID(soldierTemplate->m_iUniqueID);
      }
      // Found or made, the soldier is moved onto its unit.
      if (soldier) soldier->SetPosition(unit->GetPosition());
      // The player's own figure: what hides him (the invisibility potion) and what he
      // alone does (his attack ends it) need to know him.
      if (soldier && isPlayer) soldier->MarkAsPlayerHero(true);
      if (isPlayer)
        if (Player* player = RtsManager::GlobalManager().GetPlayer()) player->DoSelection(unit, true, false);
    }
  }

  // Every record is stamped with the current town's name, even one without a template.
  const VString town = TownManager::GetInstance()->GetCurrentTownInfo().name;
  const int n = hero->GetUnitRecordCount();
  for (int i = 0; i < n; ++i) {
    HeroUnitRecord* record = hero->GetUnitRecord(i);
    // Unit records are spaced evenly on a circle of radius 4 around pos: with 4 records the angles
    // are 0, 90, 180 and 270 degrees.
    const float angle = (float)i / (float)n * 2.0f * 3.14159265f;
    VisVector_cl place = pos;
    place.x += 4.0f * std::cos(angle);
    place.y += 4.0f * std::sin(angle);
    place.z = BattleManager::GetInstance()->GetTerrainHeight(place, true) + 0.5f;
    record->m_sTownName = town;
    if (!record->m_pTemplate) continue;
    record->m_pTemplate->m_vPosition = place;
    UnitEntity* unit = FindByUniqueID<UnitEntity>(record->m_pTemplate->m_iUniqueID);
    if (!unit) {
      VisBaseEntity_cl* entity = Vision::Game.CreateEntity(*record->m_pTemplate);
      if (entity && entity->IsOfType(UnitEntity::GetClassTypeId())) {
        unit = static_cast<UnitEntity*>(entity);
      } else {
        if (entity) entity->Remove();
        // A record whose entity cannot be made as a unit is skipped; the others still spawn.
        continue;
      }
    }
    unit->SetCastShadows(true);
    unit->SetIsHero(false);
    unit->SetHeroStats(hero);
    unit->SetHeroIndex(i);
    VisVector_cl soldierPlace = unit->GetPosition();
    // Soldiers start at the unit's position and each next one is shifted by a Gaussian step, so
    // they gather around the unit.
    for (SoldierStats* stats : record->m_soldiers) {
      if (!Alive(stats)) continue;
      SoldierEntity* soldier = FindByUniqueID<SoldierEntity>(stats->GetTemplate() ? stats->GetTemplate()->m_iUniqueID : 0);
      if (!soldier) soldier = unit->AddSoldier(stats);
      if (!soldier) continue;
      soldier->SetPosition(soldierPlace);
      VisVector_cl turn = soldier->GetOrientation();
      // Only the orientation's x component is jittered, by a Gaussian value times 5.
      turn.x += MathTools::GaussianRandom() * 5.0f;
      soldier->SetOrientation(turn);
      soldierPlace.x += MathTools::GaussianRandom();
      soldierPlace.y += MathTools::GaussianRandom();
    }
  }
}

void GameSessionManager::HealAll() {
  // Heals the hero's own record and every soldier of each of its unit records.
  auto healHero = [](HeroStats* hero) {
    if (!hero) return;
    Heal(hero->GetSoldierStats());
    for (int i = 0; i < hero->GetUnitRecordCount(); ++i)
      for (SoldierStats* stats : hero->GetUnitRecord(i)->m_soldiers) Heal(stats);
  };
  healHero(m_pPlayer);
  for (HeroStats* hero : m_heroes) healHero(hero);
}

void GameSessionManager::StoreEscapedUnits() {
  // Inside the editor it runs only while playing in game.
  if (Vision::Editor.IsInEditor() && Vision::Editor.GetMode() != VisEditorManager_cl::EDITORMODE_PLAYING_IN_GAME) return;
  // The units standing in the escape area are known only to its unit container.
  VisBaseEntity_cl* area = Vision::Game.SearchEntity("EscapeArea");
  UnitContainerComponent* container = area ? area->Components<UnitContainerComponent>() : nullptr;
  if (!container) return;
  // The container's units are copied into a local vector before the loop.
  const std::vector<UnitEntity*> inside = container->GetUnitsInside();
  for (UnitEntity* unit : inside) {
    HeroStats* hero = unit->GetHeroStats();
    // A hero's own character and units following no hero are skipped; only follower units have
    // records to update.
    if (unit->IsHero() || !hero) continue;
    for (int i = 0; i < hero->GetUnitRecordCount(); ++i) {
      HeroUnitRecord* record = hero->GetUnitRecord(i);
      // Records are matched by template unique id against the unit's id.
      if (!record->m_pTemplate || TemplateId(record->m_pTemplate) != unit->GetUniqueID()) continue;
      // Off with the hero: the unit is no longer left behind in a town.
      record->m_sTownName.Reset();
      // The record keeps the unit's present position for its next spawn.
      record->m_pTemplate->m_vPosition = unit->GetPosition();
    }
  }
}

// ---- save block -----------------------------------------------------------------------------------------

bool GameSessionManager::SerializeX(VArchive& ar) {
  if (ar.IsSaving()) {
    // The block opens with the newest version, which tells the reader which parts follow.
    SaveGameManagerProto::BeginBlock(ar, kBlockVersion);
    // Without a player a default record is written, so the block always holds one player record.
    if (m_pPlayer) {
      m_pPlayer->SerializeX(ar);
    } else {
      PlayerStats fresh;
      fresh.SerializeX(ar);
    }
    // Each list is written as an int count followed by its items, in the order the reader takes
    // them.
    ar << (int)m_heroes.size();
    for (HeroStats* hero : m_heroes) hero->SerializeX(ar);
    ar << (int)m_collectables.size();
    for (CollectableEntityTemplate* collectable : m_collectables) collectable->SerializeX(ar);
    ar << (int)m_npcShips.size();
    for (ShipStats* ship : m_npcShips) ship->SerializeX(ar);
    ar << (int)m_npcCharacters.size();
    for (SoldierStats* stats : m_npcCharacters) stats->SerializeX(ar);
    // Strings go through ArchiveLimits with the same limits the reader checks.
    ArchiveLimits::WriteString(ar, m_sLastLoadedScene, kMaxSceneName, "GameSessionManager", "last scene's name");
    ar << (int)m_eyepatches.size();
    for (const Eyepatch& patch : m_eyepatches) {
      ArchiveLimits::WriteString(ar, patch.townNameKey, kMaxTownNameKey, "GameSessionManager", "eyepatch's town");
      ar << patch.position;
    }
    ar << (int)m_beatenPlaces.size();
    for (const VString& place : m_beatenPlaces)
      ArchiveLimits::WriteString(ar, place, kMaxPlaceName, "GameSessionManager", "won place");
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }

  // Everything is read aside; the running campaign is replaced only by a whole block.
  SavedBlockReader block(ar, "GameSessionManager", kBlockVersion);
  // A block that cannot be opened returns false with the running campaign untouched.
  if (!block.IsOpen()) return false;
  // Everything read is held by smart pointers, so any early Fail frees it all.
  auto player = std::make_unique<PlayerStats>();
  std::vector<std::unique_ptr<HeroStats>> heroes;
  // Collectables must be released through DisposeObject, so their unique_ptr carries a deleter
  // that calls it.
  std::vector<std::unique_ptr<CollectableEntityTemplate, void (*)(CollectableEntityTemplate*)>> collectables;
  std::vector<std::unique_ptr<ShipStats>> ships;
  std::vector<std::unique_ptr<SoldierStats>> characters;
  VString scene;
  std::vector<Eyepatch> eyepatches;
  const int kMinBlock = 16;  // two tags and a version at the least
  int count = 0;
  // Each part is guarded by the block's version: records from 2, the scene name from 3, eyepatches
  // from 5 and won places from 6.
  if (block.Has(2)) {
    if (!player->SerializeX(ar)) return block.Fail();
    // The hero count may not pass kMaxHeroes, the cap AddHero keeps.
    if (!ArchiveLimits::ReadCount(ar, count, kMinBlock, kMaxHeroes)) return block.Fail();
    for (int i = 0; i < count; ++i)
      if (!heroes.emplace_back(new HeroStats())->SerializeX(ar)) return block.Fail();
    if (!ArchiveLimits::ReadCount(ar, count, kMinBlock)) return block.Fail();
    for (int i = 0; i < count; ++i) {
      collectables.emplace_back(new CollectableEntityTemplate(), [](CollectableEntityTemplate* c) { c->DisposeObject(); });
      if (!collectables.back()->SerializeX(ar)) return block.Fail();
      // An entry stands for one item at least: one of none (or fewer) is no item.
      if (collectables.back()->m_iCount < 1) {
        Vision::Error.Warning("GameSessionManager: the saved item \"%s\" has the count %d; it is left out",
                              collectables.back()->m_sKey.AsChar(), collectables.back()->m_iCount);
        // The dropped entry's deleter disposes of it.
        collectables.pop_back();
      }
    }
    if (!ArchiveLimits::ReadCount(ar, count, kMinBlock)) return block.Fail();
    for (int i = 0; i < count; ++i)
      if (!ships.emplace_back(new ShipStats())->SerializeX(ar)) return block.Fail();
    if (!ArchiveLimits::ReadCount(ar, count, kMinBlock)) return block.Fail();
    for (int i = 0; i < count; ++i)
      if (!characters.emplace_back(new SoldierStats())->SerializeX(ar)) return block.Fail();
  }
  // The name of the last scene loaded, which scripts may ask for: a file name like the rest.
  if (block.Has(3) && (!ArchiveLimits::ReadString(ar, scene, kMaxSceneName) ||
                       !VFileHelper::IsDataFileName(scene.AsChar(), "GameSessionManager")))
    return block.Fail();
  // Only version 4 carries this list; it is read and thrown away so the later parts line up.
  if (block.GetVersion() == 4) {
    // This version kept a list of names that nothing reads any more.
    if (!ArchiveLimits::ReadCount(ar, count, 4)) return block.Fail();
    VString dropped;
    for (int i = 0; i < count; ++i)
      if (!ArchiveLimits::ReadString(ar, dropped, kMaxSceneName)) return block.Fail();
  }
  if (block.Has(5)) {
    if (!ArchiveLimits::ReadCount(ar, count, 8)) return block.Fail();
    for (int i = 0; i < count; ++i) {
      Eyepatch patch;
      if (!ArchiveLimits::ReadString(ar, patch.townNameKey, kMaxTownNameKey)) return block.Fail();
      // The position is read as it stands; only the town key is length-checked.
      ar >> patch.position;
      eyepatches.push_back(patch);
    }
  }
  std::vector<VString> beatenPlaces;
  if (block.Has(6)) {
    if (!ArchiveLimits::ReadCount(ar, count, 4, kMaxBeatenPlaces)) return block.Fail();
    for (int i = 0; i < count; ++i) {
      // emplace_back gives the string the name is read into.
      if (!ArchiveLimits::ReadString(ar, beatenPlaces.emplace_back(), kMaxPlaceName)) return block.Fail();
      // Only a marked place's buoy may go from the world as the block is read: any
      // other name would take away a scene entity, or one this archive has just made.
      if (!IsMarkedPlace(beatenPlaces.back())) return block.Fail("names a won place that is no marked place");
    }
  }
  // End must succeed too; until here the running campaign has not been touched.
  if (!block.End()) return false;

  // The block checks out: the records read take the place of the running ones.
  ClearRecords();
  DeleteCollectables(m_collectables);
  ClearShips();
  // The shipyard's choice stays only while it is still one of the offers, which reading keeps.
  if (m_pSelectedShipAtShipYard && !m_shipsForSale.count(m_pSelectedShipAtShipYard)) m_pSelectedShipAtShipYard = nullptr;
  // Ownership moves from the smart pointers into the manager's lists.
  m_pPlayer = player.release();
  for (auto& hero : heroes) m_heroes.push_back(hero.release());
  for (auto& collectable : collectables) m_collectables.push_back(collectable.release());
  for (auto& ship : ships) m_npcShips.push_back(ship.release());
  for (auto& stats : characters) m_npcCharacters.push_back(stats.release());
  m_sLastLoadedScene = scene;
  m_eyepatches = std::move(eyepatches);
  m_beatenPlaces = std::move(beatenPlaces);
  // Runs after the won places are set, since it reads them; the archive is passed so objects it
  // has made are spared.
  RemoveBeatenPlaceMarkers(ar);
  m_bPlayerAlive = true;
  // Ships are created only from a block that carried records: the player's ships first, then the
  // NPC ships in saved order.
  if (block.Has(2)) {
    SpawnShips(m_pPlayer->GetPlayerShips());
    SpawnShips(m_npcShips);
  }
  return true;
}
