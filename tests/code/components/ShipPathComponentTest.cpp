// The ship path's saved block: a waypoint count that no block can hold fails the
// block and leaves the path as it was.
#include "components/ShipPathComponent.h"

#include "support/ArchiveRoundTrip.h"

#include <gtest/gtest.h>

namespace {

TEST(ShipPathComponentTest, AWaypointCountTheBlockCannotHoldFailsItAndKeepsThePath) {
  for (int count : {-1, 1000}) {
    SCOPED_TRACE(count);
    const archive_test::Bytes bad = archive_test::SaveBytes([count](VArchive& ar) {
      ar << "ARCH" << (char)2;
      ar.WriteObject(nullptr);
      ar << count << VisVector_cl(1, 2, 3);
      ar << 26.0f << 25.0f << true;
      ar << "EOA";
    });
    ShipPathComponent path;
    const archive_test::Bytes before = archive_test::SaveBytes([&](VArchive& ar) { path.SerializeX(ar); });
    EXPECT_FALSE(archive_test::LoadBytes(bad, [&](VArchive& ar) { EXPECT_FALSE(path.SerializeX(ar)); }));
    EXPECT_EQ(archive_test::SaveBytes([&](VArchive& ar) { path.SerializeX(ar); }), before);
  }
}

}  // namespace
