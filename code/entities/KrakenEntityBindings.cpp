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

// Under BaseEntity's record, although the kraken is natively an engine entity: the
// BaseEntity methods its proxy offers refuse it as an argument error.
NativeClassInfo KrakenEntity_info = {"KrakenEntity", &BaseEntity_info, KrakenEntity_methods};
