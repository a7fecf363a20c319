// The game's script tables and wrapper classes, registered in their fixed order.
#include "core/ScriptBindings.h"

// The creatures' classes, kept out of the shared header that every binding includes.
extern NativeClassInfo KrakenEntity_info;
extern NativeClassInfo AnimalEntity_info;

namespace {

// A global table name and its function array, which luaL_register reads up to the empty entry that
// ends it.
struct ScriptTable {
  const char* name;
  const luaL_Reg* methods;
};

// Global tables, in registration order.
const ScriptTable kTables[] = {
    {"SoundManager", SoundManager_methods},
    {"GameManager", GameManager_methods},
    {"SpeechManager", SpeechManager_methods},
    {"MissionManager", MissionManager_methods},
    {"GameSessionManager", GameSessionManager_methods},
    {"GameContentManager", GameContentManager_methods},
    {"PauseManager", PauseManager_methods},
    {"ArtifactManager", ArtifactManager_methods},
    {"JokeManager", JokeManager_methods},
    {"AchievementManager", AchievementManager_methods},
};

// A class name paired with the record that LUA_CreateWrapperClass is given.
struct WrapperClass {
  const char* name;
  NativeClassInfo* info;
};

// Wrapper classes, in registration order.
const WrapperClass kClasses[] = {
    {"ShipEntity", &ShipEntity_info},
    {"UnitEntity", &UnitEntity_info},
    {"CollectableEntity", &CollectableEntity_info},
    {"LandBattleCameraComponent", &LandBattleCameraComponent_info},
    {"BaseComponent", &BaseComponent_info},
    {"SpawnerBaseComponent", &SpawnerBaseComponent_info},
    {"BaseMissionProto", &BaseMissionProto_info},
    {"SoldierEntity", &SoldierEntity_info},
    {"StorageComponentProto", &StorageComponentProto_info},
    {"BaseEntity", &BaseEntity_info},
    {"AnimalEntity", &AnimalEntity_info},
    {"BasePathComponent", &BasePathComponent_info},
    {"ShipPathComponent", &ShipPathComponent_info},
    {"AIShipComponent", &AIShipComponent_info},
    {"TownEntity", &TownEntity_info},
    {"HeroStats", &HeroStats_info},
    {"ShipBattleComponent", &ShipBattleComponent_info},
    {"BuildingBaseEntity", &BuildingBaseEntity_info},
    {"KrakenEntity", &KrakenEntity_info},
    {"WhaleEntity", &WhaleEntity_info},
};

}  // namespace

void RegisterLuaBindings() {
  lua_State* L = Vision::GetScriptManager()->GetMasterState();
  // Without a master state, nothing is registered.
  if (!L) return;
  for (const ScriptTable& table : kTables) {
    // luaL_register leaves the table on the stack; the pop keeps the stack where it was after each
    // table.
    luaL_register(L, table.name, table.methods);
    lua_pop(L, 1);
  }
  // Wrapper classes are created in array order, after all global tables.
  for (const WrapperClass& cls : kClasses) LUA_CreateWrapperClass(L, cls.info);
}
