// The "KrakenEntity" script class: scripts raise the kraken's tentacles.
#include "core/ScriptArgs.h"
#include "core/ScriptBindings.h"
#include "entities/KrakenEntity.h"
#include "entities/KrakenTentacleEntity.h"

using namespace ScriptArgs;

extern NativeClassInfo KrakenEntity_info;

namespace {

const char* const kExpectKraken = "Expected native object of type KrakenEntity*";

int CreateTentacle(lua_State* L) {
  KrakenEntity* kraken = CheckNativeObject<KrakenEntity>(L, 1, &KrakenEntity_info, kExpectKraken);
  const VisVector_cl offset = CheckVector(L, 2);
  return PushObject(L, kraken->CreateTentacle(offset));
}

const luaL_Reg KrakenEntity_methods[] = {
    {"CreateTentacle", CreateTentacle},
    {nullptr, nullptr},
};

}  // namespace

// The kraken is an engine entity, not one of the game's base entities: its scripts
// get the engine entity's methods.
NativeClassInfo KrakenEntity_info = {"KrakenEntity", &VisBaseEntity_info, KrakenEntity_methods};
