// The states of a kraken tentacle. Small singletons that only make sense together,
// so they share one file.
#pragma once

#include "core/State.h"

class KrakenTentacleEntity;

// Each state's Enter resets the tentacle's time in state; Execute adds the frame time
// first and then acts.
#define TENTACLE_STATE(Name)                                                   \
  class Name : public State<KrakenTentacleEntity> {                            \
   public:                                                                     \
    static Name* GetInstance() { return &s_instance; }                         \
    void Enter(KrakenTentacleEntity* tentacle) override;                       \
    void Execute(KrakenTentacleEntity* tentacle, float dt) override;           \
    void Exit(KrakenTentacleEntity* tentacle) override;                        \
                                                                               \
   private:                                                                    \
    Name();                                                                    \
    static Name s_instance;                                                    \
  };

// Under water and unseen until the player comes within 160.
TENTACLE_STATE(TentacleHideState)
// "Tentacle_Raise2": seen after 0.5 s, idle after 2.5 s.
TENTACLE_STATE(TentacleRiseState)
// "Tentacle_Idle": dives when the player stays beyond 160 for 6 s, attacks within 80
// once its idle wait is over, dies at 0 hit points.
TENTACLE_STATE(TentacleIdleState)
// "Tentacle_Threat", then "Tentacle_Hit": a splash that runs out over the sea and at
// most one strike (message 32) on the player's ship per attack. Whether it has landed
// is kept by each tentacle: with one flag for all, two tentacles attacking together
// would clear each other's and strike twice, or spare the ship.
TENTACLE_STATE(TentacleAttackState)
// "Tentacle_Dive2", then hidden again.
TENTACLE_STATE(TentacleDiveState)
// Does nothing.
TENTACLE_STATE(TentacleTakeHitState)
// "Tentacle_Cut": gone after 7.5 s, for the kraken to take away.
TENTACLE_STATE(TentacleDieState)

#undef TENTACLE_STATE
