// The "SpawnerBaseComponent" script class: spawner scripts fill the templates, tune
// the rate and start or stop spawning.
#include "Managers/GameSessionManager.h"
#include "components/SpawnerBaseComponent.h"
#include "core/ScriptArgs.h"
#include "core/ScriptBindings.h"
#include "entities/UnitEntityTemplate.h"

#include "engine/Vision.h"

using namespace ScriptArgs;

namespace {

// Error text raised when stack slot 1 is not a spawner component.
const char* const kExpectSpawner = "Expected native object of type SpawnerBaseComponent*";

// Checks stack slot 1 against the SpawnerBaseComponent class info, and every binding below calls
// this first.
SpawnerBaseComponent* CheckSpawner(lua_State* L) {
  return CheckNativeObject<SpawnerBaseComponent>(L, 1, &SpawnerBaseComponent_info, kExpectSpawner);
}

// AddUnit(character id, soldiers, maximum soldiers, width, nation [, spawner name
// [, price per soldier]]); the price is what a recruiting building asks.
int AddUnit(lua_State* L) {
  SpawnerBaseComponent* spawner = CheckSpawner(L);
  const int id = CheckInt(L, 2);
  const int soldiers = CheckInt(L, 3);
  const int maxSoldiers = CheckInt(L, 4);
  const int width = CheckInt(L, 5);
  const int nation = CheckInt(L, 6);
  const char* name = OptString(L, 7, nullptr);
  // The price is optional: when it is absent or nil it becomes 0, and otherwise it must be an
  // integer.
  const int pricePerSoldier = lua_isnoneornil(L, 8) ? 0 : CheckInt(L, 8);
  // InitCharacter first fills the template from the character id, then the script's soldier
  // counts, width, nation and price overwrite those fields. The spawner takes ownership of the
  // template.
  auto* templ = new UnitEntityTemplate("UnitEntity");
  GameSessionManager::GetInstance()->InitCharacter(templ, (unsigned)id, false);
  templ->m_iNumSoldiers = soldiers;
  templ->m_iMaxNumSoldiers = maxSoldiers;
  templ->m_iUnitWidth = width;
  templ->m_iNation = nation;
  templ->m_iPricePerSoldier = pricePerSoldier;
  // A name given here renames the whole spawner, not just this template, so the last AddUnit call
  // that passes a name wins.
  if (name) spawner->SetSpawnerName(name);
  spawner->AddUnit(templ);
  return 0;
}

int ClearUnits(lua_State* L) {
  CheckSpawner(L)->ClearUnits();
  return 0;
}

int SetSpawnWaitTime(lua_State* L) {
  SpawnerBaseComponent* spawner = CheckSpawner(L);
  spawner->SetSpawnWaitTime(CheckFloat(L, 2, kExpectFloat));
  return 0;
}

int SetSpawnWaitTimeRandom(lua_State* L) {
  SpawnerBaseComponent* spawner = CheckSpawner(L);
  spawner->SetSpawnWaitTimeRandom(CheckFloat(L, 2, kExpectFloat));
  return 0;
}

// TriggerSpawning([entity]): towards the entity's position, or without a position.
int TriggerSpawning(lua_State* L) {
  SpawnerBaseComponent* spawner = CheckSpawner(L);
  if (lua_isnoneornil(L, 2)) {
    spawner->TriggerSpawning();
    return 0;
  }
  // Only placed objects (VisObject3D_cl) carry a position. Any other engine object triggers with
  // no position, the same as passing no argument.
  VisTypedEngineObject_cl* object = CheckEngineObject(L, 2);
  if (auto* placed = dynamic_cast<VisObject3D_cl*>(object))
    spawner->TriggerSpawning(placed->GetPosition());
  else
    spawner->TriggerSpawning();
  return 0;
}

int SetSpawnerEnable(lua_State* L) {
  SpawnerBaseComponent* spawner = CheckSpawner(L);
  // The script's boolean is turned into the 1 or 0 that SetEnabled takes.
  spawner->SetEnabled(CheckBool(L, 2) ? 1 : 0);
  return 0;
}

// The null pair ends the table. It is registered below under the class name, with
// BaseComponent_info as its parent class info.
const luaL_Reg SpawnerBaseComponent_methods[] = {
    {"AddUnit", AddUnit},
    {"ClearUnits", ClearUnits},
    {"SetSpawnWaitTime", SetSpawnWaitTime},
    {"SetSpawnWaitTimeRandom", SetSpawnWaitTimeRandom},
    {"TriggerSpawning", TriggerSpawning},
    {"SetSpawnerEnable", SetSpawnerEnable},
    {nullptr, nullptr},
};

}  // namespace

NativeClassInfo SpawnerBaseComponent_info = {"SpawnerBaseComponent", &BaseComponent_info,
                                             SpawnerBaseComponent_methods};
