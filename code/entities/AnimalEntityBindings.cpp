// The "AnimalEntity" script class: what a bird's script makes it do.
#include "core/ScriptArgs.h"
#include "core/ScriptBindings.h"
#include "entities/AnimalEntity.h"

using namespace ScriptArgs;

// Declared here so that Self can pass the record before it is defined at the end of the file.
extern NativeClassInfo AnimalEntity_info;

namespace {

const char* const kExpectAnimal = "Expected native object of type AnimalEntity*";

// Argument 1 must be the bird itself; it is checked against the AnimalEntity class record and
// fails with kExpectAnimal.
AnimalEntity* Self(lua_State* L) { return CheckNativeObject<AnimalEntity>(L, 1, &AnimalEntity_info, kExpectAnimal); }

int LoadAnimation(lua_State* L) {
  AnimalEntity* animal = Self(L);
  const char* file = CheckString(L, 2, "Expected const char*");
  // Only a path that passes IsDataFile is loaded; any other path does nothing, and the function
  // returns no values either way.
  if (IsDataFile(file, "AnimalEntity:LoadAnimation")) animal->LoadAnimation(file);
  return 0;
}

int SetTarget(lua_State* L) {
  AnimalEntity* animal = Self(L);
  VisTypedEngineObject_cl* target = CheckEngineObject(L, 2);
  // An object that is not an entity clears the target instead of raising an error; the bird then
  // picks its own on its next think.
  animal->SetTarget(target->IsOfType(VisBaseEntity_cl::GetClassTypeId()) ? static_cast<VisBaseEntity_cl*>(target)
                                                                          : nullptr);
  return 0;
}

int MoveTowardTarget(lua_State* L) {
  AnimalEntity* animal = Self(L);
  const VisVector_cl position = CheckVector(L, 2);
  animal->MoveTowardsTarget(position);
  return 0;
}

int MoveUp(lua_State* L) {
  AnimalEntity* animal = Self(L);
  animal->AdvanceUp(CheckFloat(L, 2));
  return 0;
}

int MoveDown(lua_State* L) {
  AnimalEntity* animal = Self(L);
  animal->AdvanceDown(CheckFloat(L, 2));
  return 0;
}

int Poopeth(lua_State* L) {
  AnimalEntity* animal = Self(L);
  CheckFloat(L, 2);  // not used, but required
  animal->Poop();
  return 0;
}

// These are the names that scripts call, ended by the null pair that the table requires.
const luaL_Reg AnimalEntity_methods[] = {
    {"LoadAnimation", LoadAnimation}, {"SetTarget", SetTarget}, {"MoveTowardTarget", MoveTowardTarget},
    {"MoveUp", MoveUp},               {"MoveDown", MoveDown},   {"Poopeth", Poopeth},
    {nullptr, nullptr},
};

}  // namespace

// Under the engine's entity record, although the animal is natively a BaseEntity:
// its scripts get the engine entity's methods only.
NativeClassInfo AnimalEntity_info = {"AnimalEntity", &VisBaseEntity_info, AnimalEntity_methods};
