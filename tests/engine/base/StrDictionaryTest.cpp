/*
 * Tests VStrDictionary, an insertion-ordered key to value store whose lookups ignore case. It
 * covers typed reads with defaults, Dump output, and the archive form: an int32 count followed by
 * key and value strings. Reading an archive merges into the existing entries through the same
 * replace-by-key rule. The helpers build raw archive bytes so the tests can check exact layouts
 * and damaged inputs.
 */
#include "engine/base/VStrDictionary.h"

#include "support/ArchiveRoundTrip.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using archive_test::ByteWriter;

// A Set whose key matches without case replaces the value but keeps the first spelling and
// position. A null value is stored as "".
TEST(VStrDictionary, SetReplacesAKeyOfAnyCaseAndKeepsOrder) {
  VStrDictionary d;
  d.Set("ResolutionX", "1280");
  d.Set("VSync", "1");
  d.Set("resolutionx", "1920");
  ASSERT_EQ(d.GetCount(), 2);
  EXPECT_STREQ(d.GetEntry(0)->m_key, "ResolutionX");
  EXPECT_STREQ(d.GetEntry(0)->m_value, "1920");
  EXPECT_STREQ(d.GetEntry(1)->m_key, "VSync");
  EXPECT_STREQ(d.Get("RESOLUTIONX"), "1920");
  EXPECT_EQ(d.Get("Adapter"), nullptr);
  EXPECT_TRUE(d.Exists("vsync"));
  d.Set("Windowed", nullptr);
  EXPECT_STREQ(d.Get("Windowed"), "");
}

// "TRUE" reads as true, and "0" reads as false and as 0. Absent keys, empty values and non-numeric
// text all keep the default.
TEST(VStrDictionary, TypedReadsKeepTheDefaultForAbsentEmptyOrForeignValues) {
  VStrDictionary d;
  d.Set("Int", "1280");
  d.Set("Float", "0.75");
  d.Set("Bool", "TRUE");
  d.Set("Zero", "0");
  d.Set("Empty", "");
  d.Set("Text", "loud");
  EXPECT_EQ(d.GetInt("int", 5), 1280);
  EXPECT_FLOAT_EQ(d.GetFloat("Float", 1.0f), 0.75f);
  EXPECT_TRUE(d.GetBool("bool", false));
  EXPECT_FALSE(d.GetBool("Zero", true));
  EXPECT_EQ(d.GetInt("Zero", 7), 0);
  for (const char* key : {"Absent", "Empty", "Text"}) {
    EXPECT_EQ(d.GetInt(key, 7), 7) << key;
    EXPECT_FLOAT_EQ(d.GetFloat(key, 0.5f), 0.5f) << key;
    EXPECT_TRUE(d.GetBool(key, true)) << key;
  }
}

TEST(VStrDictionary, DumpPrintsEveryEntryInOrderWithNullForEmpty) {
  VStrDictionary d;
  d.Set("SSAO", "1");
  d.Set("Windowed", "");
  LogCapture log;
  // Entries print in insertion order, and an empty value prints as NULL.
  d.Dump();
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"SSAO = 1", "Windowed = NULL"}));
}

TEST(VStrDictionary, DeleteAllEmptiesAndTheDictionaryStaysUsable) {
  VStrDictionary d;
  d.Set("a", "1");
  d.Set("b", "2");
  d.DeleteAll();
  EXPECT_EQ(d.GetCount(), 0);
  EXPECT_EQ(d.Get("a"), nullptr);
  d.Set("c", "3");
  EXPECT_EQ(d.GetCount(), 1);
}

TEST(VStrDictionary, ArchiveFormIsCountThenKeyValueStrings) {
  VStrDictionary d, fresh;
  d.Set("VSync", "1");
  d.Set("Windowed", "");
  archive_test::Bytes written;
  ASSERT_TRUE(archive_test::RoundTripSerialize(d, fresh, &written));
  EXPECT_EQ(written, ByteWriter().I32(2).Str("VSync").Str("1").Str("Windowed").Str("").Get());
  ASSERT_EQ(fresh.GetCount(), 2);
  EXPECT_STREQ(fresh.Get("Windowed"), "");
}

// The stored key "resolutionx" replaces the value under the existing spelling ResolutionX, and
// Adapter is left alone.
TEST(VStrDictionary, ReadingSetsStoredKeysAndKeepsTheOthers) {
  VStrDictionary d;
  d.Set("ResolutionX", "1280");
  d.Set("Adapter", "0");
  archive_test::Bytes file = ByteWriter().I32(1).Str("resolutionx").Str("1920");
  ASSERT_TRUE(archive_test::LoadBytes(file, [&](VArchive& ar) { ar >> d; }));
  ASSERT_EQ(d.GetCount(), 2);
  EXPECT_STREQ(d.Get("ResolutionX"), "1920");
  EXPECT_STREQ(d.Get("Adapter"), "0");
}

TEST(VStrDictionary, DamagedArchivesFailAndKeepOnlyTheEntriesReadWhole) {
  struct Case { const char* what; archive_test::Bytes bytes; std::vector<std::string> added; };
  // Only pairs whose key and value are both fully read are added. A huge count reads the one whole
  // pair and then fails, and a cut-off second pair is dropped. A negative count or an overlong
  // string length adds nothing.
  const Case cases[] = {
      {"count beyond the file", ByteWriter().I32(0x7fffffff).Str("a").Str("b"), {"a"}},
      {"file cut inside the second entry", ByteWriter().I32(2).Str("a").Str("b").Str("c"), {"a"}},
      {"file cut after the count", ByteWriter().I32(2), {}},
      {"negative count", ByteWriter().I32(-3).Str("a").Str("b"), {}},
      {"string count beyond the file", ByteWriter().I32(1).I32(1000000).Raw("abcd"), {}},
  };
  for (const Case& c : cases) {
    VStrDictionary d;
    d.Set("Keep", "1");
    archive_test::ReadArchive ar(c.bytes);
    *ar >> d;
    EXPECT_FALSE(ar->IsOK()) << c.what;
    ASSERT_EQ(d.GetCount(), 1 + (int)c.added.size()) << c.what;
    for (size_t i = 0; i < c.added.size(); ++i) EXPECT_STREQ(d.GetEntry(1 + (int)i)->m_key, c.added[i].c_str()) << c.what;
  }
}

// The file holds 60001 pairs, but the last one matches Key_0 without case. The result is 60000
// entries, with Key_0 keeping its spelling and position and taking the value "last".
TEST(VStrDictionary, SixtyThousandKeysLoadAndEachIsFoundInAnyCase) {
  const int kKeys = 60000;
  ByteWriter file;
  file.I32(kKeys + 1);
  for (int i = 0; i < kKeys; ++i) file.Str(("Key_" + std::to_string(i)).c_str()).Str(std::to_string(i).c_str());
  // A later key differing only in case replaces the first one's value.
  file.Str("KEY_0").Str("last");
  VStrDictionary d;
  ASSERT_TRUE(archive_test::LoadBytes(file.Get(), [&](VArchive& ar) { ar >> d; }));
  ASSERT_EQ(d.GetCount(), kKeys);
  EXPECT_STREQ(d.GetEntry(0)->m_key, "Key_0");
  EXPECT_STREQ(d.Get("key_0"), "last");
  EXPECT_STREQ(d.Get("KEY_59999"), "59999");
  EXPECT_EQ(d.GetInt("key_31337", -1), 31337);
  d.DeleteAll();
  EXPECT_EQ(d.Get("Key_1"), nullptr);
}
