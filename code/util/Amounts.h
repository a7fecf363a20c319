// Bounds for the counts and amounts that scripts, scenes and the console hand the
// game: how many soldiers to make, and sums of money, experience and hit points.
#pragma once

#include <cstdint>

namespace Amounts {

// value + delta summed in 64 bits and clamped into the int range: a huge gain or
// loss stops at the end of the range instead of wrapping round.
int Add(int value, int64_t delta);

// A number of soldiers to make at once, from 0 up to what a unit can hold
// (UnitEntity::MAX_SOLDIERS_TO_CREATE): a hostile count would otherwise make
// soldiers until the program hangs.
int SoldierCount(int64_t requested);

}  // namespace Amounts
