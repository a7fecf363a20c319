// The one rule that moves a number into its range, for loads and setters alike.
#include "util/ValueRanges.h"

#include "entities/CollectableId.h"

#include "engine/base/VisError.h"

#include <cmath>

namespace ValueRanges {

namespace {

// Saved and Given both end here and differ only in the word the warning uses. A value inside the
// closed range comes back unchanged with no warning. A NaN fails both comparisons, so it falls
// through to the next test.
float Take(float value, const Range& range, const char* owner, const char* field, const char* how) {
  if (value >= range.lo && value <= range.hi) return value;
  if (std::isnan(value)) {
    Vision::Error.Warning("%s: the %s %s is no number; it is taken as %g", owner, how, field, range.noNumber);
    return range.noNumber;
  }
  // Infinities count as out of range. With kSeconds, 5000 or +inf becomes 3600, and -2 becomes 0.
  const float taken = value < range.lo ? range.lo : range.hi;
  Vision::Error.Warning("%s: the %s %s %g is taken as %g", owner, how, field, value, taken);
  return taken;
}

}  // namespace

// Ids not listed here get the plain share range kEffect.
const Range& ItemEffect(int id) {
  switch (id) {
    case COMPASS:
    case SEASHELL:
      return kDistanceEffect;
    case FIGUREHEAD:
      return kReloadEffect;
    default:
      return kEffect;
  }
}

float Saved(float value, const Range& range, const char* block, const char* field) {
  return Take(value, range, block, field, "saved");
}

float Given(float value, const Range& range, const char* owner, const char* field) {
  return Take(value, range, owner, field, "given");
}

}  // namespace ValueRanges
