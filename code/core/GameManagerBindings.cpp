// The "GameManager" script table: the game script defines nations and weapons
// through it, and scripts query reputation, load further scripts and read the
// enumeration tables. Its functions are grouped as the table is: ships; player,
// heroes and land units; world, nations, scenes and scripts; messages, windows
// and geometry; enumerations.
#include "Managers/SaveGameManager.h"
#include "core/GameManager.h"
#include "core/ScriptArgs.h"
#include "core/ScriptBindings.h"
#include "core/Weapon.h"
#include "entities/Nation.h"

#include "engine/Vision.h"

#include <string>

using namespace ScriptArgs;

namespace {

// The message the string checks raise for a wrong argument, used for names, ship scripts and the
// weapon's file names.
const char* const kExpectText = "Expected const char *";
// Goes with the file-name argument of LoadScript and PreCacheFile.
const char* const kExpectFile = "Expected const char*";

// Nation slot i (the script's number); null outside the table or for an empty slot.
Nation* NationAt(int slot) { return slot < 0 ? nullptr : GameManager::GetInstance()->GetNation((unsigned)slot); }

// Ships ----------------------------------------------------------------------------

int AddShipScriptToNation(lua_State* L) {
  // Both arguments are checked before anything else, so a wrong type raises a script error even
  // when the slot holds no nation.
  int slot = CheckInt(L, 1);
  const char* script = CheckString(L, 2, kExpectText);
  // A name that fails the data-file check ends the call quietly, with nothing added. The label
  // given to the check is this script function's own name.
  if (!IsDataFile(script, "GameManager.AddShipScriptToNation")) return 0;
  // An empty or unknown slot is skipped with no error, so the script cannot tell that the ship
  // script went nowhere.
  if (Nation* nation = NationAt(slot)) nation->AddShipScript(VString(script));
  return 0;
}

// Nations and weapons -------------------------------------------------------------------

int AddNation(lua_State* L) {
  // The id is stored on the nation, but GameManager::AddNation picks its place in the table: the
  // first empty slot, or a new one at the end. Id and slot can therefore differ, and the other
  // nation functions here take the slot.
  int id = CheckInt(L, 1);
  const char* name = CheckString(L, 2, kExpectText);
  int type = CheckInt(L, 3);
  // From here on the nation table owns the new nation; nothing in this function deletes it.
  Nation* nation = new Nation(id, name);
  nation->SetType(type);
  GameManager::GetInstance()->AddNation(nation);
  return 0;
}

// Makes enemy, a nation id, an enemy of the nation in slot; a slot holding no nation is ignored.
int AddEnemyToNation(lua_State* L) {
  int slot = CheckInt(L, 1);
  int enemy = CheckInt(L, 2);
  // Two guards keep a nation from becoming its own enemy: the slot number equal to the id, and the
  // nation's own id equal to it. Example: a nation with id 3 sits in slot 2; AddEnemyToNation(2,
  // 3) passes the first test and is stopped by the second.
  if (slot == enemy) return 0;
  Nation* nation = NationAt(slot);
  if (nation && nation->GetNationId() != enemy) nation->AddEnemy(enemy);
  return 0;
}

int GetReputation(lua_State* L) {
  // Without an argument slot 0 is read. A negative number becomes a huge unsigned slot (-1 becomes
  // 4294967295), which lies beyond the table, so the script gets 0.
  int slot = OptInt(L, 1, 0);
  return PushFloat(L, GameManager::GetInstance()->GetReputation((unsigned)slot));
}

int GetTotalFactionReputation(lua_State* L) {
  return PushFloat(L, GameManager::GetInstance()->GetTotalFactionReputation());
}

int SetMansionAccessible(lua_State* L) {
  int slot = CheckInt(L, 1);
  bool accessible = CheckBool(L, 2);
  // As with ship scripts, an unknown or empty slot changes nothing and reports nothing.
  if (Nation* nation = NationAt(slot)) nation->SetMansionAccessible(accessible);
  return 0;
}

int GetMansionAccessible(lua_State* L) {
  int slot = CheckInt(L, 1);
  Nation* nation = NationAt(slot);
  // False both for a nation whose mansion is not accessible and for an empty or unknown slot.
  return PushBool(L, nation && nation->GetMansionAccessible());
}

// Eleven required arguments; the last two fill their fields in swapped order.
int AddWeapon(lua_State* L) {
  int id = CheckInt(L, 1);
  const char* name = CheckString(L, 2, kExpectText);
  bool firstFlag = CheckBool(L, 3);
  bool secondFlag = CheckBool(L, 4);
  const char* firstText = CheckString(L, 5, kExpectText);
  float value = CheckFloat(L, 6);
  const char* secondText = CheckString(L, 7, kExpectText);
  int firstNumber = CheckInt(L, 8);
  const char* thirdText = CheckString(L, 9, kExpectText);
  int thirdNumber = CheckInt(L, 10);
  int secondNumber = CheckInt(L, 11);
  // The effects and the projectile's model are loaded as the weapon is first used.
  for (const char* file : {firstText, secondText, thirdText})
    if (!IsDataFile(file, "GameManager.AddWeapon")) return 0;

  // Reached only once all three file names passed the check; one bad name drops the whole weapon.
  // Arguments map to fields as follows: 3 melee, 4 area effect, 5 muzzle effect, 6 cool-down, 7
  // trail effect, 8 projectile type, 9 projectile model, 10 first sound, 11 second sound.
  Weapon weapon;
  weapon.m_iId = id;
  weapon.m_sName = name;
  weapon.m_fCoolDown = value;
  // A new weapon starts with no cool-down left over.
  weapon.m_fCoolDownLeft = 0.0f;
  weapon.m_bMelee = firstFlag;
  weapon.m_bAreaEffect = secondFlag;
  weapon.m_sMuzzleEffect = firstText;
  weapon.m_sTrailEffect = secondText;
  weapon.m_iProjectileType = firstNumber;
  weapon.m_sProjectileModel = thirdText;
  weapon.m_iSecondSound = secondNumber;
  weapon.m_iFirstSound = thirdNumber;
  // The weapon is appended as a copy, with no test for its id. A second AddWeapon with an id
  // already present adds a record that GetWeapon never returns, since GetWeapon returns the first
  // match.
  GameManager::GetInstance()->AddWeapon(weapon);
  return 0;
}

// Places --------------------------------------------------------------------------------

int GetPlayerLocation(lua_State* L) { return PushInt(L, GameManager::GetInstance()->GetLocation()); }

// Scenes, campaign and scripts ------------------------------------------------------------

int SetCanTeleport(lua_State* L) {
  // Once teleporting is allowed, a target set earlier is taken up by the next per-frame update.
  bool allowed = CheckBool(L, 1);
  GameManager::GetInstance()->SetCanTeleport(allowed);
  return 0;
}

int RequestAutoSave(lua_State*) {
  // This is only a request to the save manager; whether and when the save happens is decided
  // there.
  SaveGameManagerProto::GetInstance()->RequestAutoSave(true);
  return 0;
}

// Lets a script keep quiet about saving to a captain who has just saved.
int GetSecondsSinceSave(lua_State* L) {
  return PushFloat(L, SaveGameManagerProto::GetInstance()->GetSecondsSinceLastSave());
}

// Reads the file whole and runs it on the calling state; what the chunk returns is dropped.
void LoadScriptFile(lua_State* L, const char* file) {
  // Holds the whole file. The chunk is loaded with this string's length, so the text is not cut
  // short at a zero byte.
  std::string text;
  // A script may pass on a name it restored from a save.
  if (!VFileHelper::IsDataFileName(file, "GameManager.LoadScript")) return;
  // A missing or unreadable file gives a warning and a report entry naming it, and nothing runs.
  if (!Vision::File.ReadTextFile(file, text)) {
    Vision::Error.Warning("Script file %s not found", file);
    Vision::Error.AddReportGroupEntry(0, file);
    return;
  }
  // Records the stack height before loading. It is restored at the end, so the chunk, its results
  // and any error message never stay on the caller's stack.
  int top = lua_gettop(L);
  // LuaErrorCheck is true on success, so the chunk runs only if it loaded. LUA_MULTRET keeps every
  // result, and the restore below drops them all.
  if (VScriptResourceManager::LuaErrorCheck(L, VScriptResourceManager::LoadChunk(L, text.data(), text.size(), file))) {
    VScriptResourceManager::LuaErrorCheck(L, lua_pcall(L, 0, LUA_MULTRET, 0));
  }
  lua_settop(L, top);
}

int LoadScript(lua_State* L) {
  // A non-string argument raises a script error. Otherwise the script gets no result, so a failed
  // load shows only in the log.
  const char* file = CheckString(L, 1, kExpectFile);
  LoadScriptFile(L, file);
  return 0;
}

int PreCacheFile(lua_State* L) {
  const char* file = CheckString(L, 1, kExpectFile);
  // A name that fails the data-file check is skipped, and nothing is precached for it.
  if (IsDataFile(file, "GameManager.PreCacheFile")) Vision::File.PrecacheFile(file);
  return 0;
}

}  // namespace

// Scripts call these functions through the GameManager table under the names on the left. Names
// with the GameManager_ prefix come from other binding files, such as the geometry bindings; the
// rest are defined above. The closing null pair ends the list, as luaL_register needs.
const luaL_Reg GameManager_methods[] = {
    // Ships.
    {"CreateShip", GameManager_CreateShip},
    {"CreateRandomShip", GameManager_CreateRandomShip},
    {"CreateRandomShipFromTown", GameManager_CreateRandomShipFromTown},
    {"AddShipScriptToNation", AddShipScriptToNation},
    {"AddShipScriptToTown", GameManager_AddShipScriptToTown},
    {"AddShip", GameManager_AddShip},
    {"ShipsWithinRange", GameManager_ShipsWithinRange},
    {"GetShipLocation", GameManager_GetShipLocation},
    {"UpgradeShipSpeed", GameManager_UpgradeShipSpeed},
    {"UpgradeShipManeuverability", GameManager_UpgradeShipManeuverability},
    {"UpgradeShipCannonDamage", GameManager_UpgradeShipCannonDamage},
    {"UpgradeShipCannonRange", GameManager_UpgradeShipCannonRange},
    {"UpgradeShipCannonLoadingTime", GameManager_UpgradeShipCannonLoadingTime},
    {"UpgradeShipDurability", GameManager_UpgradeShipDurability},
    // Player, heroes and land units.
    {"GetPlayerEntity", GameManager_GetPlayerEntity},
    {"GetPlayerSoldierEntity", GameManager_GetPlayerSoldierEntity},
    {"GetMoney", GameManager_GetMoney},
    {"AddMoney", GameManager_AddMoney},
    {"DecMoney", GameManager_DecMoney},
    {"AddExperienceToPlayer", GameManager_AddExperienceToPlayer},
    {"GetPlayerImage", GameManager_GetPlayerImage},
    {"GetPlayerName", GameManager_GetPlayerName},
    {"GetPlayerImageSet", GameManager_GetPlayerImageSet},
    {"AddHero", GameManager_AddHero},
    {"AddHeroById", GameManager_AddHeroById},
    {"GetHeroCount", GameManager_GetHeroCount},
    {"GetUnitCount", GameManager_GetUnitCount},
    {"GetUnit", GameManager_GetUnit},
    {"GetPlayerUnitCount", GameManager_GetPlayerUnitCount},
    {"GetPlayerUnits", GameManager_GetPlayerUnits},
    {"CreateUnit", GameManager_CreateUnit},
    {"CreateSoldier", GameManager_CreateSoldier},
    {"SpawnUnitWithSoldiers", GameManager_SpawnUnitWithSoldiers},
    {"GetClosestPlayerSoldierFromPosition", GameManager_GetClosestPlayerSoldierFromPosition},
    {"GetClosestEnemySoldierFromPosition", GameManager_GetClosestEnemySoldierFromPosition},
    // Nations and weapons.
    {"AddNation", AddNation},
    {"AddEnemyToNation", AddEnemyToNation},
    {"GetReputation", GetReputation},
    {"GetTotalFactionReputation", GetTotalFactionReputation},
    {"SetMansionAccessible", SetMansionAccessible},
    {"GetMansionAccessible", GetMansionAccessible},
    {"AddWeapon", AddWeapon},
    // Towns, places and collectables.
    {"GetPlayerLocation", GetPlayerLocation},
    {"GetTownName", GameManager_GetTownName},
    {"GetCurrentTownNation", GameManager_GetCurrentTownNation},
    {"GetRandomTown", GameManager_GetRandomTown},
    {"GetNearestTown", GameManager_GetNearestTown},
    {"MansionVisited", GameManager_MansionVisited},
    {"CollectEyepatch", GameManager_CollectEyepatch},
    {"GetPlayerCollectableCountByName", GameManager_GetPlayerCollectableCountByName},
    {"GetRandomCollectable", GameManager_GetRandomCollectable},
    {"DlcMissionPassed", GameManager_DlcMissionPassed},
    // Scenes, teleport, campaign and saving.
    {"SetTeleportTarget", GameManager_SetTeleportTarget},
    {"InstantTeleport", GameManager_InstantTeleport},
    {"SetCanTeleport", SetCanTeleport},
    {"ExitLand", GameManager_ExitLand},
    {"EndCampaign", GameManager_EndCampaign},
    {"RequestAutoSave", RequestAutoSave},
    {"GetSecondsSinceSave", GetSecondsSinceSave},
    {"LoadScript", LoadScript},
    {"PreCacheFile", PreCacheFile},
    // World objects and displays.
    {"CreateBird", GameManager_CreateBird},
    {"CreateAnimal", GameManager_CreateAnimal},
    {"SetFOW", GameManager_SetFOW},
    {"SetFOWParameters", GameManager_SetFOWParameters},
    {"SetViewRangeEnabled", GameManager_SetViewRangeEnabled},
    {"AddToRadar", GameManager_AddToRadar},
    {"RemoveFromRadar", GameManager_RemoveFromRadar},
    // Messages, windows and geometry.
    {"ShowMessage", GameManager_ShowMessage},
    {"ShowMessageArg", GameManager_ShowMessageArg},
    {"ShowMessageArgLocalize", GameManager_ShowMessageArgLocalize},
    {"ShowAdditionalMessage", GameManager_ShowAdditionalMessage},
    {"ShowAdditionalMessageArgsLocalize", GameManager_ShowAdditionalMessageArgsLocalize},
    {"ShowWindow", GameManager_ShowWindow},
    {"IsMansionWindowVisible", GameManager_IsMansionWindowVisible},
    {"ShowTutorial", GameManager_ShowTutorial},
    {"PlayVideo", GameManager_PlayVideo},
    {"IsInRange", GameManager_IsInRange},
    {"IsEntityInRange", GameManager_IsEntityInRange},
    {"Random", GameManager_Random},
    {"GetRandomVectorNormalized", GameManager_GetRandomVectorNormalized},
    {"ClampToScreen", GameManager_ClampToScreen},
    {"GetRandomPatrolPath", GameManager_GetRandomPatrolPath},
    {"GetRandomPositionFromPath", GameManager_GetRandomPositionFromPath},
    {"MoveObjectToGroundlevel", GameManager_MoveObjectToGroundlevel},
    // Enumerations.
    {"GetUnitTypes", GameManager_GetUnitTypes},
    {"GetCollectableIds", GameManager_GetCollectableIds},
    {"GetCollectableTypes", GameManager_GetCollectableTypes},
    {"GetProjectileTypes", GameManager_GetProjectileTypes},
    {nullptr, nullptr},
};

void RegisterGameManagerWrapper(lua_State* L) {
  // luaL_register creates the global GameManager table or reuses an existing one, fills it from
  // the list and leaves it on the stack; the pop returns the stack to its previous height.
  luaL_register(L, "GameManager", GameManager_methods);
  lua_pop(L, 1);
}
