// Bounds for the counts and amounts that scripts, scenes and the console hand the
// game: how many soldiers to make, and sums of money, experience and hit points.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Amounts {

// value + delta summed in 64 bits and clamped into the int range: a huge gain or
// loss stops at the end of the range instead of wrapping round.
int Add(int value, int64_t delta);

// A level inside a table of that many levels (0 .. levels - 1): a saved level
// indexes the table. As it is for an empty table, which nothing is looked up in.
int Level(int level, size_t levels);

// A number of soldiers to make at once, from 0 up to what a unit can hold
// (UnitEntity::MAX_SOLDIERS_TO_CREATE): a hostile count would otherwise make
// soldiers until the program hangs.
int SoldierCount(int64_t requested);

}  // namespace Amounts
