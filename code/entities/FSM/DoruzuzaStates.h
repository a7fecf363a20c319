// The states of Queen Doruzuza's army. Small singletons that only make sense
// together, so they share one file. Each Enter resets the army's time in state and
// plays its animation state; Execute adds the frame time and, with a player entity,
// acts.
#pragma once

#include "core/State.h"

class QueenDoruzuzaArmyEntity;

#define DORUZUZA_STATE(Name)                                                   \
  class Name : public State<QueenDoruzuzaArmyEntity> {                         \
   public:                                                                     \
    static Name* GetInstance() { return &s_instance; }                         \
    void Enter(QueenDoruzuzaArmyEntity* army) override;                        \
    void Execute(QueenDoruzuzaArmyEntity* army, float dt) override;            \
    void Exit(QueenDoruzuzaArmyEntity* army) override {}                       \
                                                                               \
   private:                                                                    \
    Name();                                                                    \
    static Name s_instance;                                                    \
  };

// "Monkey_Sit" for 2 to 5 s; then, with a path component, a rush at a player nearer
// than 12, else a walk along a random path.
DORUZUZA_STATE(DoruzuzaSitState)
// "Monkey_Walk" at 5 a second, facing along the path; the path's end is the path's.
DORUZUZA_STATE(DoruzuzaWalkState)
// "Monkey_Rush" at 12 a second at the player: a punch within 2, a sit after 3 s.
DORUZUZA_STATE(DoruzuzaRushState)
// "Monkey_Punch": after 1 s the player's first soldier takes the queen's melee
// damage (once per punch, and none when his unit is empty); then a walk.
DORUZUZA_STATE(DoruzuzaPunchState)
// "Doruzuza_Sit": only counts time; nothing changes into it.
DORUZUZA_STATE(DoruzuzaThrowState)

#undef DORUZUZA_STATE
