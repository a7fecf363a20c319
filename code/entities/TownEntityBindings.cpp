// The "TownEntity" script class: whether a town can be entered, its script, and
// its buildings' respawn and refill.
#include "core/ScriptArgs.h"
#include "core/ScriptBindings.h"
#include "entities/TownEntity.h"
#include "Managers/TownManager.h"

using namespace ScriptArgs;

namespace {

const char* const kExpectTown = "Expected native object of type TownEntity*";
const char* const kExpectText = "Expected const char*";

// Each binding first checks argument 1 as a TownEntity, even RespawnBuildings and InitBuildings.
// Those two act on the TownManager singleton, not on the town.
TownEntity* CheckTown(lua_State* L) { return CheckNativeObject<TownEntity>(L, 1, &TownEntity_info, kExpectTown); }

int IsAccessible(lua_State* L) {
  TownEntity* town = CheckTown(L);
  lua_pushboolean(L, town->IsAccessible());
  return 1;
}

int SetAccessible(lua_State* L) {
  TownEntity* town = CheckTown(L);
  const bool accessible = CheckBool(L, 2);
  // The player's own stronghold is never closed to him.
  if (!accessible && town->IsOfType(StrongholdEntity::GetClassTypeId())) return 0;
  town->SetAccessible(accessible);
  return 0;
}

int ChangeScript(lua_State* L) {
  TownEntity* town = CheckTown(L);
  const char* script = CheckString(L, 2, kExpectText);
  // A name that fails the data-file check is ignored without an error, and the town keeps its
  // script.
  if (IsDataFile(script, "TownEntity:ChangeScript")) town->SetScript(script);
  return 0;
}

int RespawnBuildings(lua_State* L) {
  CheckTown(L);
  TownManager::GetInstance()->RespawnBuildings();
  return 0;
}

int InitBuildings(lua_State* L) {
  CheckTown(L);
  // Argument 2, read as a float, is passed unchanged to TownManager::InitBuildings.
  TownManager::GetInstance()->InitBuildings(CheckFloat(L, 2));
  return 0;
}

// The nullptr pair ends the method table.
const luaL_Reg TownEntity_methods[] = {
    {"IsAccessible", IsAccessible},
    {"SetAccessible", SetAccessible},
    {"ChangeScript", ChangeScript},
    {"RespawnBuildings", RespawnBuildings},
    {"InitBuildings", InitBuildings},
    {nullptr, nullptr},
};

}  // namespace

NativeClassInfo TownEntity_info = {"TownEntity", &BaseEntity_info, TownEntity_methods};
