// The "BasePathComponent" script class: scripts lay a path for any object with a
// path component, or hand it one of the scene's paths to follow.
#include "components/BasePathComponent.h"
#include "core/ScriptArgs.h"
#include "core/ScriptBindings.h"

#include "engine/core/VisPath.h"

using namespace ScriptArgs;

namespace {

// Error texts raised when argument 1 is not a path component or argument 2 is not a scene path.
const char* const kExpectComponent = "Expected native object of type BasePathComponent*";
const char* const kExpectPath = "Expected native object of type VisPath_cl*";

BasePathComponent* CheckComponent(lua_State* L) {
  // Every script method takes the component as argument 1; a value of the wrong type raises the
  // error with kExpectComponent.
  return CheckNativeObject<BasePathComponent>(L, 1, &BasePathComponent_info, kExpectComponent);
}

int MakePathTo(lua_State* L) {
  BasePathComponent* component = CheckComponent(L);
  const VisVector_cl target = CheckVector(L, 2);
  // Argument 3 is optional and defaults to true, so scripts that leave it out still get
  // notification.
  const bool notify = OptBool(L, 3, true);
  component->MakePathTo(target, notify);
  // Returning 0 tells Lua that no values are passed back.
  return 0;
}

int FollowPath(lua_State* L) {
  BasePathComponent* component = CheckComponent(L);
  VisPath_cl* path = CheckNativeObject<VisPath_cl>(L, 2, &VisPath_cl_info, kExpectPath);
  component->FollowPath(path);
  return 0;
}

int ClearPath(lua_State* L) {
  CheckComponent(L)->ClearPath();
  return 0;
}

// The getters return the count the push helper gives as their number of Lua results.
int GetEndPosition(lua_State* L) { return PushVector(L, CheckComponent(L)->GetEndPosition()); }

int GetNextPosition(lua_State* L) { return PushVector(L, CheckComponent(L)->GetNextPosition()); }

int IsFollowingPath(lua_State* L) { return PushBool(L, CheckComponent(L)->IsFollowingPath()); }

// The table ends with a null pair, as luaL_Reg arrays require.
const luaL_Reg BasePathComponent_methods[] = {
    {"MakePathTo", MakePathTo},
    {"FollowPath", FollowPath},
    {"ClearPath", ClearPath},
    {"GetEndPosition", GetEndPosition},
    {"GetNextPosition", GetNextPosition},
    {"IsFollowingPath", IsFollowingPath},
    {nullptr, nullptr},
};

}  // namespace

// Registers the script class under "BasePathComponent" with BaseComponent_info named as its parent
// entry.
NativeClassInfo BasePathComponent_info = {"BasePathComponent", &BaseComponent_info, BasePathComponent_methods};
