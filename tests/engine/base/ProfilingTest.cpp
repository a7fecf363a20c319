/*
 * Tests the global VProfiling registry: one id per element name whatever the group, start and stop
 * counters, resetting, and chart paging that wraps around. The registry is shared process state,
 * so the names carry a ProfTest prefix and chart counts are checked relative to their starting
 * values.
 */
#include "engine/base/VProfiling.h"

#include <gtest/gtest.h>

// Registering a known name under another group returns the same id and adds no chart. Only
// "ProfTest group" is new, so the chart count rises by one. An empty name gives -1.
TEST(VProfiling, SameNameGivesSameIdAndCountersResetTogether) {
  const int charts = VProfiling::GetChartCount();
  const int a = VProfiling::RegisterElement("ProfTest get path", "ProfTest group");
  const int child = VProfiling::RegisterElement("ProfTest neighbours", "ProfTest group", a);
  EXPECT_NE(a, child);
  EXPECT_EQ(VProfiling::RegisterElement("ProfTest get path", "another group"), a);
  EXPECT_EQ(VProfiling::RegisterElement("", "ProfTest group"), -1);
  EXPECT_EQ(VProfiling::GetChartCount(), charts + 1);

  VProfiling::StartElement(a);
  VProfiling::StopElement(a);
  VProfiling::StartElement(a);
  VProfiling::StartElement(12345);  // unknown ids are ignored
  EXPECT_EQ(VProfiling::GetStartCount(a), 2);
  EXPECT_EQ(VProfiling::GetStopCount(a), 1);
  EXPECT_EQ(VProfiling::GetStartCount(12345), -1);
  // CountElement adds n to both the start and stop counts, and a negative n is ignored.
  // ResetMaxValues zeroes the counts.
  VProfiling::CountElement(child, 3);
  VProfiling::CountElement(child, -1);  // nothing
  EXPECT_EQ(VProfiling::GetStartCount(child), 3);
  EXPECT_EQ(VProfiling::GetStopCount(child), 3);
  VProfiling::ResetMaxValues();
  EXPECT_EQ(VProfiling::GetStartCount(a), 0);
}

TEST(VProfiling, ChartsPageRoundBothWays) {
  VProfiling::RegisterElement("ProfTest chart a", "ProfTest chart group a");
  VProfiling::RegisterElement("ProfTest chart b", "ProfTest chart group b");
  const int n = VProfiling::GetChartCount();
  ASSERT_GE(n, 2);
  const int start = VProfiling::GetCurrentChart();
  // Stepping back from start wraps to (start + n - 1) mod n. Then n NextChart calls go all the way
  // round and return to that chart.
  VProfiling::PreviousChart();
  EXPECT_EQ(VProfiling::GetCurrentChart(), (start + n - 1) % n);
  for (int i = 0; i < n; ++i) VProfiling::NextChart();
  EXPECT_EQ(VProfiling::GetCurrentChart(), (start + n - 1) % n);
}
