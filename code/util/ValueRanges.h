// The ranges the game holds its numbers in, each named once. A save is read within
// them and every setter a script or the game reaches applies them, so that what a
// script sets is what a save keeps and what the load gives back: a finite value far
// beyond its range would send a ship across the world in a frame or keep a timer
// from ever running out.
#pragma once

#include <cfloat>

namespace ValueRanges {

struct Range {
  float lo;
  float hi;
  // What a value that is no number becomes: a factor its neutral 1, anything else
  // the low end (no effect, no time).
  float noNumber;
};

// A factor on a ship's speed, turn, damage or ball flight: 1.0, changed by tenths
// through upgrades, with room to spare.
inline constexpr Range kFactor{0.0f, 4.0f, 1.0f};
// A reload factor stays above 0: a reload of no time never reports the cannons ready.
inline constexpr Range kReloadFactor{0.1f, 4.0f, 1.0f};
// A ship's movement multiplier: a script's factor times the record's.
inline constexpr Range kMultiplier{0.0f, kFactor.hi * kFactor.hi, 1.0f};
// Speeds in units a second (ships sail at 5 to 20, men walk at 3 to 4) and turn rates
// in degrees a second (ships turn at 5 to 50).
inline constexpr Range kSpeed{0.0f, 100.0f, 0.0f};
inline constexpr Range kTurnRate{0.0f, 360.0f, 0.0f};
inline constexpr Range kTurnSpeed{-kTurnRate.hi, kTurnRate.hi, 0.0f};
// An item's effect: a share added to or taken off a speed, a damage or a time.
inline constexpr Range kEffect{0.0f, 1.0f, 0.0f};
// The compass's and the seashell's effects are distances.
inline constexpr Range kDistanceEffect{0.0f, 1000.0f, 0.0f};
// The figurehead's is taken off the reload, which must keep some time.
inline constexpr Range kReloadEffect{0.0f, 0.9f, 0.0f};
// A length of time (a duration, cool-down, wait or interval): at most an hour. A
// float counted down by frame times loses them once it is far larger.
inline constexpr Range kSeconds{0.0f, 3600.0f, 0.0f};
// The seconds left of a countdown, at most an hour; at 0 or below it has run out,
// and some go on below 0 unread.
inline constexpr Range kSecondsLeft{-FLT_MAX, kSeconds.hi, 0.0f};
// The seconds a timer has run towards its length: from 0 up (one past its length
// runs out on the next frame).
inline constexpr Range kSecondsRun{0.0f, FLT_MAX, 0.0f};
// A timer that one owner counts down and another up: within an hour of 0 either way.
inline constexpr Range kTimer{-kSeconds.hi, kSeconds.hi, 0.0f};
// A game clock: at most a hundred hours, where a frame still moves it on.
inline constexpr Range kClock{0.0f, 360000.0f, 0.0f};

// The range of an artifact's or a potion's effect, by its item id (CollectableId).
const Range& ItemEffect(int id);

// A number read from a save, taken within the range: one warning names the block and
// the field when it had to be moved ("<block>: the saved <field> <value> is taken as
// <taken>"; a value that is no number "... is no number; it is taken as <taken>").
float Saved(float value, const Range& range, const char* block, const char* field);
// A number a script or the game sets, taken within the range with one warning when it
// had to be moved ("<owner>: the given <field> <value> is taken as <taken>").
float Given(float value, const Range& range, const char* owner, const char* field);

}  // namespace ValueRanges
