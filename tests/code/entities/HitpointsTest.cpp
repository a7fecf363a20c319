// Hit points and armour: nothing changes while untracked, values stay in range,
// and the saved block round-trips.
#include "entities/Hitpoints.h"

#include "support/ArchiveRoundTrip.h"

#include <gtest/gtest.h>

#include <climits>

using namespace archive_test;

namespace {

// Setting a maximum and a current makes the points tracked; a default Hitpoints ignores every
// change.
Hitpoints Tracked(int maximum, int current) {
  Hitpoints hp;
  hp.SetMaximum(maximum);
  hp.SetCurrent(current);
  return hp;
}

TEST(HitpointsTest, ChangesStayWithinTheirLimits) {
  Hitpoints hull = Tracked(200, 120);
  hull.AddHitpoints(500);
  EXPECT_EQ(hull.GetCurrent(), 200);
  hull.AddHitpoints(-999);
  EXPECT_EQ(hull.GetCurrent(), 0);
  hull.SetHitpoints(300, 0);  // a maximum of 0 keeps the old one
  EXPECT_EQ(hull.GetMaximum(), 200);
  EXPECT_EQ(hull.GetCurrent(), 200);
  // Current comes first, then maximum: 90 fits within the new maximum of 100.
  hull.SetHitpoints(90, 100);
  EXPECT_EQ(hull.GetMaximum(), 100);
  EXPECT_EQ(hull.GetCurrent(), 90);

  hull.SetArmor(80, -1);  // maximum armour stays 50
  EXPECT_EQ(hull.GetArmor(), 50);
  // 50 - 70 = -20, floored at 0; ResetArmor then refills to the maximum of 50.
  hull.AddArmor(-70);
  EXPECT_EQ(hull.GetArmor(), 0);
  hull.ResetArmor();
  EXPECT_EQ(hull.GetArmor(), 50);
}

// Sums near the ends of the int range stop there instead of wrapping round.
TEST(HitpointsTest, HugeChangesStopAtTheLimits) {
  // First case: INT_MAX - 1 + INT_MAX would wrap negative, but is held at the maximum INT_MAX.
  struct Case {
    int maximum, current, add, expected;
  } cases[] = {{INT_MAX, INT_MAX - 1, INT_MAX, INT_MAX},
               {INT_MAX, INT_MAX, 1, INT_MAX},
               {INT_MAX, 5, INT_MIN, 0},
               {200, 0, INT_MIN, 0},
               {200, 200, INT_MAX, 200}};
  for (const Case& c : cases) {
    Hitpoints hp = Tracked(c.maximum, c.current);
    hp.AddHitpoints(c.add);
    EXPECT_EQ(hp.GetCurrent(), c.expected) << c.current << " + " << c.add;
  }
  // Armour too.
  Hitpoints armoured = Tracked(200, 200);
  armoured.SetArmor(INT_MAX, INT_MAX);
  armoured.AddArmor(INT_MAX);
  EXPECT_EQ(armoured.GetArmor(), INT_MAX);
  // Armour -5 plus INT_MIN would wrap; the result is floored at 0.
  armoured.SetArmor(-5, INT_MAX);
  armoured.AddArmor(INT_MIN);
  EXPECT_EQ(armoured.GetArmor(), 0);
}

TEST(HitpointsTest, UntrackedHitpointsNeverChange) {
  Hitpoints hp;
  EXPECT_FALSE(hp.IsTracked());
  hp.SetHitpoints(5, 10);
  hp.AddHitpoints(-100);
  hp.SetArmor(1, 2);
  hp.ResetHitpoints();
  // Untracked defaults: maximum -1, current 10000, armour 5 of 50.
  EXPECT_EQ(hp.GetMaximum(), -1);
  EXPECT_EQ(hp.GetCurrent(), 10000);
  EXPECT_EQ(hp.GetArmor(), 5);
  EXPECT_EQ(hp.GetMaxArmor(), 50);
}

TEST(HitpointsTest, BlockRoundTripsInItsFieldOrder) {
  Hitpoints original = Tracked(250, 120);
  original.SetArmor(7, 9);
  Hitpoints fresh;
  Bytes written;
  auto io = [](Hitpoints& hp, VArchive& ar) { hp.SerializeX(ar); };
  ASSERT_TRUE(RoundTrip(original, fresh, io, io, &written));
  // Version 2, then armour 7, current 120, maximum armour 9 and maximum 250, between the ARCH and
  // EOA markers.
  EXPECT_EQ(written, ByteWriter().Str("ARCH").U8(2).I32(7).I32(120).I32(9).I32(250).Str("EOA").Get());
  EXPECT_EQ(fresh.GetMaximum(), 250);

  // Versions below 2 carry no fields.
  Hitpoints old;
  // A version-1 block keeps the defaults, so current stays 10000.
  ASSERT_TRUE(LoadBytes(ByteWriter().Str("ARCH").U8(1).Str("EOA"), [&](VArchive& ar) { old.SerializeX(ar); }));
  EXPECT_EQ(old.GetCurrent(), 10000);
}

}  // namespace
