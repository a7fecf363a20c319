// The "BaseEntity" script class: nation, save flag, trace accuracies, unique id,
// mesh file and visibility of the game's entities.
#include "core/BaseEntity.h"
#include "core/ScriptArgs.h"
#include "core/ScriptBindings.h"

#include "engine/Vision.h"

using namespace ScriptArgs;

namespace {

// Argument 1 must be a BaseEntity; when it is not, CheckNativeObject is given this message.
BaseEntity* CheckEntity(lua_State* L) {
  return CheckNativeObject<BaseEntity>(L, 1, &BaseEntity_info, "Expected native object of type BaseEntity*");
}

int GetNation(lua_State* L) {
  BaseEntity* entity = CheckEntity(L);
  // The nation is pushed as an integer.
  return PushInt(L, entity->GetNation());
}

int SetCollisionTraceAccuracy(lua_State* L) {
  BaseEntity* entity = CheckEntity(L);
  int position = CheckInt(L, 2);
  // The list position (4 is polygons; outside 0 to 7 no collision) is mapped before
  // it becomes an accuracy, which holds no other numbers.
  entity->SetCollisionTraceAccuracy(BaseEntity::TraceAccuracyFromListPosition(position));
  return 0;
}

int SetClickTraceAccuracy(lua_State* L) {
  BaseEntity* entity = CheckEntity(L);
  int position = CheckInt(L, 2);
  // Uses the same list-position mapping as the collision accuracy.
  entity->SetClickTraceAccuracy(BaseEntity::TraceAccuracyFromListPosition(position));
  return 0;
}

int GetUniqueID(lua_State* L) {
  BaseEntity* entity = CheckEntity(L);
  // The id is pushed as a lua_Number rather than through the integer helper.
  lua_pushnumber(L, (lua_Number)entity->GetUniqueID());
  return 1;
}

int SetSave(lua_State* L) {
  BaseEntity* entity = CheckEntity(L);
  bool save = CheckBool(L, 2);
  // The script's boolean is stored as 1 or 0.
  entity->SetSave(save ? 1 : 0);
  return 0;
}

int GetSave(lua_State* L) {
  BaseEntity* entity = CheckEntity(L);
  // Any nonzero save flag reads as true.
  return PushBool(L, entity->GetSave() != 0);
}

int SetMeshFile(lua_State* L) {
  BaseEntity* entity = CheckEntity(L);
  const char* file = CheckString(L, 2, "Expected const char*");
  // The optional third argument (default false) is passed straight on to SetMeshFilename.
  bool keep = OptBool(L, 3, false);
  // A file that fails IsDataFile changes nothing, and no result is returned.
  if (IsDataFile(file, "BaseEntity:SetMeshFile")) entity->SetMeshFilename(file, keep);
  return 0;
}

int WasVisibleLastFrame(lua_State* L) {
  BaseEntity* entity = CheckEntity(L);
  // Without a main render context the answer is false, and the entity is never asked.
  return PushBool(L, VisRenderContext_cl::GetMainRenderContext() && entity->WasVisibleInAnyLastFrame());
}

// The methods scripts can call on a BaseEntity, ended by the null entry.
const luaL_Reg BaseEntity_methods[] = {
    {"GetNation", GetNation},
    {"SetCollisionTraceAccuracy", SetCollisionTraceAccuracy},
    {"SetClickTraceAccuracy", SetClickTraceAccuracy},
    {"GetUniqueID", GetUniqueID},
    {"SetSave", SetSave},
    {"GetSave", GetSave},
    {"SetMeshFile", SetMeshFile},
    {"WasVisibleLastFrame", WasVisibleLastFrame},
    {nullptr, nullptr},
};

}  // namespace

// Names VisBaseEntity_info as the base class info alongside the method table.
NativeClassInfo BaseEntity_info = {"BaseEntity", &VisBaseEntity_info, BaseEntity_methods};
