// ArchiveLimits: the bounded reads every saved block uses for its texts.
#include "util/ArchiveLimits.h"

#include "support/ArchiveRoundTrip.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using archive_test::ByteWriter;
using archive_test::ReadArchive;

// Each saved text has a cap of its own: a text longer than its field's cap is no
// text the game writes there, and fails the archive even when the file holds it.
TEST(ArchiveLimits, ATextLongerThanItsFieldsCapFailsTheArchiveAndReadsAsEmpty) {
  const int kCap = 8;
  const struct {
    const char* what;
    ByteWriter bytes;
    bool ok;
    const char* text;
  } cases[] = {
      {"at the cap", ByteWriter().Str(std::string(kCap, 'a')).I32(77), true, "aaaaaaaa"},
      {"one over the cap", ByteWriter().Str(std::string(kCap + 1, 'a')).I32(77), false, ""},
      {"far over the cap", ByteWriter().Str(std::string(5000, 'a')).I32(77), false, ""},
      {"empty", ByteWriter().Str("").I32(77), true, ""},
      // A negative count is the null string.
      {"negative count", ByteWriter().I32(-3).I32(77), true, ""},
      {"longer than the bytes left", ByteWriter().I32(5).Raw("ab"), false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReadArchive ar(c.bytes);
    VString text = "old";
    EXPECT_EQ(ArchiveLimits::ReadString(*ar, text, kCap), c.ok);
    EXPECT_EQ(ar->IsOK(), c.ok);
    EXPECT_EQ(text, c.text);
    if (c.ok) {
      // The field after the text is read from its own place.
      int next = 0;
      *ar >> next;
      EXPECT_EQ(next, 77);
    }
  }
}

}  // namespace
