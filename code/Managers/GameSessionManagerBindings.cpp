// The "GameSessionManager" script table: scripts ask which scene was loaded last,
// and mark and ask which of the sea's marked places are beaten.
#include "Managers/GameSessionManager.h"
#include "core/ScriptArgs.h"
#include "core/ScriptBindings.h"

namespace {

int GetLastLoadedSceneName(lua_State* L) {
  const VString name = GameSessionManager::GetInstance()->GetLastLoadedSceneName();
  return ScriptArgs::PushString(L, name.AsChar());
}

int SetPlaceBeaten(lua_State* L) {
  GameSessionManager::GetInstance()->SetPlaceBeaten(ScriptArgs::CheckString(L, 1, "Expected string"));
  return 0;
}

int IsPlaceBeaten(lua_State* L) {
  const char* place = ScriptArgs::CheckString(L, 1, "Expected string");
  return ScriptArgs::PushBool(L, GameSessionManager::GetInstance()->IsPlaceBeaten(place));
}

}  // namespace

const luaL_Reg GameSessionManager_methods[] = {
    {"GetLastLoadedSceneName", GetLastLoadedSceneName},
    {"SetPlaceBeaten", SetPlaceBeaten},
    {"IsPlaceBeaten", IsPlaceBeaten},
    {nullptr, nullptr},
};

void RegisterGameSessionManagerWrapper(lua_State* L) {
  luaL_register(L, "GameSessionManager", GameSessionManager_methods);
  lua_pop(L, 1);
}
