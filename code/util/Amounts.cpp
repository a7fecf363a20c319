// Saturating sums and the soldier count limit.
#include "util/Amounts.h"

#include "entities/UnitEntity.h"

#include <algorithm>
#include <climits>

namespace Amounts {

int Add(int value, int64_t delta) {
  // delta is at most 2^63 - 1 in size; value is within 2^31: keep the sum in range.
  if (delta > (int64_t)INT_MAX - INT_MIN) return INT_MAX;
  if (delta < (int64_t)INT_MIN - INT_MAX) return INT_MIN;
  return (int)std::clamp<int64_t>((int64_t)value + delta, INT_MIN, INT_MAX);
}

int Level(int level, size_t levels) {
  if (levels == 0) return level;
  return (int)std::clamp<int64_t>(level, 0, (int64_t)std::min<size_t>(levels, INT_MAX) - 1);
}

int SoldierCount(int64_t requested) {
  return (int)std::clamp<int64_t>(requested, 0, UnitEntity::MAX_SOLDIERS_TO_CREATE);
}

}  // namespace Amounts
