/*
 * Checks VArchive's binary format and how it handles damaged or refused data. Primitives are
 * little-endian; strings are a 32-bit count followed by their bytes. A read past the end, or a
 * value the reader refuses, fails the archive for good and logs one warning. Object references go
 * into a table so identity and cycles survive a round trip. Each test builds its expected or
 * hostile bytes with ByteWriter, runs the archive through the archive_test helpers, and counts
 * warnings with LogCapture. Objects a read creates are listed by GetLoadedObjects, and the tests
 * free them with DeleteLoaded.
 */
#include "engine/base/VArchive.h"

#include "engine/base/VisMath.h"
#include "support/ArchiveRoundTrip.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <functional>

using archive_test::Bytes;
using archive_test::ByteWriter;

namespace {

// A saved object with a name, a number and a reference to another object.
class ArchiveTestNode : public VTypedObject {
  // Registered as creatable, so a read can build it from the class name that a first reference
  // writes.
  V_DECLARE_DYNCREATE(ArchiveTestNode)
 public:
  VString m_name;
  int m_value = 0;
  VTypedObject* m_link = nullptr;
  // The read branch must take the fields in the same order the save branch writes them. The link
  // goes through the archive's object table, so a node can point back at itself or at an earlier
  // node.
  void Serialize(VArchive& ar) override {
    if (ar.IsSaving()) {
      ar << m_name << m_value;
      ar.WriteObject(m_link);
    } else {
      ar >> m_name >> m_value;
      m_link = ar.ReadObject();
    }
  }
};
V_IMPLEMENT_DYNCREATE(ArchiveTestNode, VTypedObject)

class ArchiveTestLeaf : public ArchiveTestNode {
  // Adds no data and uses the Node's Serialize; it exists so a test can check that the exact type
  // comes back.
  V_DECLARE_DYNCREATE(ArchiveTestLeaf)
};
V_IMPLEMENT_DYNCREATE(ArchiveTestLeaf, ArchiveTestNode)

class ArchiveTestOther : public VTypedObject {
  V_DECLARE_DYNCREATE(ArchiveTestOther)
};
V_IMPLEMENT_DYNCREATE(ArchiveTestOther, VTypedObject)

// Registered but not creatable: must never come out of a file.
class ArchiveTestAbstract : public VTypedObject {
  // Has runtime type information but cannot be created by name, so a file naming it must fail.
  V_DECLARE_DYNAMIC(ArchiveTestAbstract)
};
V_IMPLEMENT_DYNAMIC(ArchiveTestAbstract, VTypedObject)

// Deletes what a read created.
void DeleteLoaded(VArchive& ar) {
  // Every object a read created is freed through this list.
  for (VTypedObject* o : ar.GetLoadedObjects()) delete o;
}

}  // namespace

TEST(VArchive, PrimitivesHaveTheirLittleEndianForms) {
  // Each case writes through a lambda and compares the bytes. For example, the int -2 is
  // 0xfffffffe, written low byte first as fe ff ff ff. The float 1.0f has the bits 0x3f800000 and
  // is written as 00 00 80 3f. A null text writes the count -1, while an empty VString writes 0.
  struct Case { const char* what; std::function<void(VArchive&)> write; Bytes bytes; };
  const Case cases[] = {
      {"char", [](VArchive& ar) { ar << (char)-2; }, {0xfe}},
      {"bool", [](VArchive& ar) { ar << true << false; }, {1, 0}},
      {"int", [](VArchive& ar) { ar << (int)-2; }, {0xfe, 0xff, 0xff, 0xff}},
      {"uint", [](VArchive& ar) { ar << 0x01020304u; }, {4, 3, 2, 1}},
      {"int64", [](VArchive& ar) { ar << (int64_t)0x0102030405060708; }, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"float", [](VArchive& ar) { ar << 1.0f; }, {0, 0, 0x80, 0x3f}},
      {"double", [](VArchive& ar) { ar << 2.0; }, {0, 0, 0, 0, 0, 0, 0, 0x40}},
      {"string", [](VArchive& ar) { ar << "ab"; }, ByteWriter().I32(2).Raw("ab")},
      {"VString", [](VArchive& ar) { ar << VString("xyz"); }, ByteWriter().I32(3).Raw("xyz")},
      {"empty VString", [](VArchive& ar) { ar << VString(); }, ByteWriter().I32(0)},
      {"null text", [](VArchive& ar) { ar << (const char*)nullptr; }, ByteWriter().I32(-1)},
      {"vector", [](VArchive& ar) { ar << VisVector_cl(1, 2, 3, 4); },
       ByteWriter().F32(1).F32(2).F32(3).F32(4)},
  };
  for (const Case& c : cases) EXPECT_EQ(archive_test::SaveBytes(c.write), c.bytes) << c.what;
}

TEST(VArchive, PrimitivesReadBackAndConsumeTheStream) {
  // Values sit at the edges of their types: 4000000000 is above the int maximum, and
  // -9007199254740993 is -(2^53+1), which only an int64 holds exactly.
  Bytes b = archive_test::SaveBytes([](VArchive& ar) {
    ar << (char)-16 << true << -123456 << 4000000000u << (int64_t)-9007199254740993 << (uint64_t)~0ull << 0.1f
       << 1e300 << "Cannon" << VisVector_cl(1.5f, -2, 3, 0.25f);
  });
  char c = 0;
  bool flag = false;
  int i = 0;
  unsigned u = 0;
  int64_t l = 0;
  uint64_t ul = 0;
  float f = 0;
  double d = 0;
  VString s;
  VisVector_cl v;
  ASSERT_TRUE(archive_test::LoadBytes(b, [&](VArchive& ar) { ar >> c >> flag >> i >> u >> l >> ul >> f >> d >> s >> v; }));
  // The version byte compares as signed.
  EXPECT_LT(c, 0);
  EXPECT_EQ(c, -16);
  EXPECT_TRUE(flag);
  EXPECT_EQ(i, -123456);
  EXPECT_EQ(u, 4000000000u);
  EXPECT_EQ(l, -9007199254740993);
  EXPECT_EQ(ul, ~0ull);
  EXPECT_EQ(f, 0.1f);
  EXPECT_EQ(d, 1e300);
  EXPECT_EQ(s, "Cannon");
  // w carries data too (damage marks store four values).
  EXPECT_EQ(v.x, 1.5f);
  EXPECT_EQ(v.y, -2.0f);
  EXPECT_EQ(v.z, 3.0f);
  EXPECT_EQ(v.w, 0.25f);
}

TEST(VArchive, NegativeStringCountReadsAsEmptyAndStaysOk) {
  // Both negative counts read as empty without taking any further bytes: otherwise "after" would
  // not follow straight on.
  Bytes b = ByteWriter().I32(-1).I32(-77).Str("after");
  VString a("old"), c("old"), after;
  ASSERT_TRUE(archive_test::LoadBytes(b, [&](VArchive& ar) { ar >> a >> c >> after; }));
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_TRUE(c.IsEmpty());
  EXPECT_EQ(after, "after");
}

// Six bytes: the first int takes four, and the second finds only two. From then on every read
// gives zero, empty, false or null.
TEST(VArchive, ReadsPastTheEndGiveZerosAndFailForGood) {
  Bytes b = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
  archive_test::ReadArchive ar(b);
  int first = 0, second = 7;
  float f = 3;
  VString s("old");
  bool flag = true;
  *ar >> first >> second;
  EXPECT_EQ(first, 0x04030201);
  EXPECT_EQ(second, 0);  // two bytes left: no half-filled value
  EXPECT_FALSE(ar->IsOK());
  *ar >> f >> s >> flag;
  EXPECT_EQ(f, 0.0f);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_FALSE(flag);
  EXPECT_EQ(ar->ReadObject(), nullptr);
}

// A float that is no number, or a vector beyond the world, is damage wherever it is
// read: the archive fails with one warning and the value reads as 0. The world's
// edge itself, a large w and a double of any kind read as they stand.
TEST(VArchive, NonFiniteFloatsAndVectorsOutsideTheWorldFailTheArchive) {
  const float kNan = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    Bytes bytes;
    bool vector;  // read as a vector, else as a float
    bool ok;
  };
  const Case cases[] = {
      {"NaN float", ByteWriter().F32(kNan), false, false},
      {"infinite float", ByteWriter().F32(kInf), false, false},
      {"minus infinite float", ByteWriter().F32(-kInf), false, false},
      {"largest float", ByteWriter().F32(std::numeric_limits<float>::max()), false, true},
      {"NaN in y", ByteWriter().F32(1).F32(kNan).F32(3).F32(1), true, false},
      {"infinite w", ByteWriter().F32(1).F32(2).F32(3).F32(kInf), true, false},
      {"x past the world", ByteWriter().F32(1.0e6f * 1.001f).F32(2).F32(3).F32(1), true, false},
      {"z far below the world", ByteWriter().F32(1).F32(2).F32(-1.0e30f).F32(1), true, false},
      {"at the world's edge", ByteWriter().F32(1.0e6f).F32(-1.0e6f).F32(1.0e6f).F32(1), true, true},
      {"large w", ByteWriter().F32(1).F32(2).F32(3).F32(1.0e30f), true, true},
  };
  // Each case is read on its own, followed by an int 77 and a NaN float, so the archive always
  // holds more damage after the case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = c.bytes;
    ByteWriter tail;
    tail.I32(77).F32(kNan);
    // The NaN tail fails any archive the case left OK, so every archive ends failed.
    b.insert(b.end(), tail.Get().begin(), tail.Get().end());
    LogCapture log;
    archive_test::ReadArchive ar(b);
    float f = 5.0f;
    VisVector_cl v(5, 5, 5, 5);
    if (c.vector)
      *ar >> v;
    else
      *ar >> f;
    EXPECT_EQ(ar->IsOK(), c.ok);
    if (!c.ok) {
      // A refused vector is zeroed (sum 0) and leaves f at 5. A refused float gives 0 and leaves v
      // at 5+5+5+5 = 20.
      EXPECT_EQ(f, c.vector ? 5.0f : 0.0f);
      EXPECT_EQ(v.x + v.y + v.z + v.w, c.vector ? 0.0f : 20.0f);
    }
    // One warning for the archive, however much more of it is damaged.
    int after = 0;
    *ar >> after >> f;
    EXPECT_FALSE(ar->IsOK());
    // Exactly one warning, whether the failure came from the case or only from the tail's NaN.
    EXPECT_EQ(log.Matching("Archive '").size(), 1u);
  }
  // Doubles skip the finite check entirely.
  Bytes b = archive_test::SaveBytes([](VArchive& ar) {
    ar << std::numeric_limits<double>::quiet_NaN() << -std::numeric_limits<double>::infinity();
  });
  double nan = 0, inf = 0;
  ASSERT_TRUE(archive_test::LoadBytes(b, [&](VArchive& ar) { ar >> nan >> inf; })) << "script numbers";
  EXPECT_TRUE(std::isnan(nan));
  EXPECT_EQ(inf, -std::numeric_limits<double>::infinity());
}

// The writer keeps the reader's rule: what would fail the read fails the write, with
// one warning, and what passes reads back.
TEST(VArchive, WritingWhatTheReaderRefusesFailsTheArchive) {
  const float kNan = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::function<void(VArchive&)> write;
    bool ok;
    const char* logged;
  };
  const Case cases[] = {
      {"NaN float", [=](VArchive& ar) { ar << kNan; }, false, "a number written is not finite"},
      {"minus infinite float", [=](VArchive& ar) { ar << -kInf; }, false, "a number written is not finite"},
      {"largest float", [](VArchive& ar) { ar << std::numeric_limits<float>::max(); }, true, nullptr},
      {"NaN in x", [=](VArchive& ar) { ar << VisVector_cl(kNan, 2, 3); }, false, "a number written is not finite"},
      {"infinite w", [=](VArchive& ar) { ar << VisVector_cl(1, 2, 3, kInf); }, false, "a number written is not finite"},
      {"y past the world", [](VArchive& ar) { ar << VisVector_cl(1, 1.0e6f * 1.001f, 3); }, false,
       "a vector written lies outside the world (1, 1.001e+06, 3)"},
      {"at the world's edge", [](VArchive& ar) { ar << VisVector_cl(-1.0e6f, 1.0e6f, 1.0e6f, 1.0e30f); }, true, nullptr},
      {"double NaN", [](VArchive& ar) { ar << std::numeric_limits<double>::quiet_NaN(); }, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    bool ok = false, okAfterMore = true;
    // After the case, a NaN and a vector at 2e6 are written; both are refused, so okAfterMore is
    // always false. Only one warning appears: from the case when it fails, otherwise from the NaN.
    const Bytes b = archive_test::SaveBytes([&](VArchive& ar) {
      c.write(ar);
      ok = ar.IsOK();
      // Further refused values add no warning.
      ar << kNan << VisVector_cl(2.0e6f, 0, 0);
      okAfterMore = ar.IsOK();
    });
    EXPECT_EQ(ok, c.ok);
    EXPECT_FALSE(okAfterMore);
    EXPECT_EQ(log.Matching("Archive '").size(), 1u);
    if (c.logged) {
      EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    } else {
      // What passed reads back whole: a float, a double or a vector by its size.
      const Bytes passed = archive_test::SaveBytes([&](VArchive& ar) { c.write(ar); });
      EXPECT_TRUE(archive_test::LoadBytes(passed, [&](VArchive& ar) {
        float f = 0;
        double d = 0;
        VisVector_cl v;
        if (passed.size() == 4) ar >> f;
        if (passed.size() == 8) ar >> d;
        if (passed.size() == 16) ar >> v;
      }));
    }
  }
}

// With three bytes, a read of 2 gets 2. A later read of 4 gets only 1, zero-fills the other three
// and fails the archive.
TEST(VArchive, RawReadReturnsTheBytesReadAndZeroFillsTheRest) {
  Bytes b = {9, 8, 7};
  archive_test::ReadArchive ar(b);
  uint8_t buf[4] = {0xaa, 0xaa, 0xaa, 0xaa};
  EXPECT_EQ(ar->Read(buf, 2, "s"), 2u);
  EXPECT_TRUE(ar->IsOK());
  EXPECT_EQ(ar->GetRemaining(), 1);
  memset(buf, 0xaa, sizeof(buf));
  EXPECT_EQ(ar->Read(buf, 4, "i"), 1u);
  EXPECT_EQ(buf[0], 7);
  EXPECT_EQ(buf[1], 0);
  EXPECT_EQ(buf[3], 0);
  EXPECT_FALSE(ar->IsOK());
}

TEST(VArchive, StringCountBeyondTheRemainingBytesFailsWithoutAllocating) {
  // Both counts exceed the four bytes left. The VString read and ReadStringBinary each fail and
  // leave an empty string.
  for (int32_t count : {5, 0x7fffffff}) {
    Bytes b = ByteWriter().I32(count).Raw("abcd");
    archive_test::ReadArchive ar(b);
    VString s("old");
    *ar >> s;
    EXPECT_FALSE(ar->IsOK()) << count;
    EXPECT_TRUE(s.IsEmpty()) << count;

    archive_test::ReadArchive ar2(b);
    char buf[8] = "xxxxxxx";
    EXPECT_EQ(ar2->ReadStringBinary(buf, sizeof(buf)), -1) << count;
    EXPECT_STREQ(buf, "");
    EXPECT_FALSE(ar2->IsOK());
  }
}

// "Frigate" has 7 characters but the buffer holds 4: the call returns the full count 7, keeps
// "Fri" plus the terminator, and skips the other four bytes, so "next" still reads in line.
TEST(VArchive, ReadStringBinaryTruncatesToTheBufferAndSkipsTheRest) {
  Bytes b = ByteWriter().Str("Frigate").I32(-1).Str("next");
  archive_test::ReadArchive ar(b);
  char buf[4];
  EXPECT_EQ(ar->ReadStringBinary(buf, sizeof(buf)), 7);
  EXPECT_STREQ(buf, "Fri");
  EXPECT_EQ(ar->ReadStringBinary(buf, sizeof(buf)), -1);
  EXPECT_STREQ(buf, "");
  VString next;
  *ar >> next;
  EXPECT_EQ(next, "next");
  EXPECT_TRUE(ar->IsOK());
}

// Valid versions run from 1 to the current one; 0, negatives and anything newer are refused.
TEST(VArchive, ArchiveVersionValidity) {
  const int current = Vision::GetArchiveVersion();
  EXPECT_GE(current, 1);
  for (int v = 1; v <= current; ++v) EXPECT_TRUE(Vision::IsValidArchive(v)) << v;
  for (int v : {0, -1, current + 1, 0x7fffffff}) EXPECT_FALSE(Vision::IsValidArchive(v)) << v;
}

// A null writes -1. A first reference writes -2, the class name, then Serialize's data: "n", 5 and
// the null link -1. The repeat writes only its table index 0.
TEST(VArchive, ObjectReferencesHaveTheirForms) {
  ArchiveTestNode node;
  node.m_name = "n";
  node.m_value = 5;
  Bytes b = archive_test::SaveBytes([&](VArchive& ar) {
    ar.WriteObject(nullptr);
    ar << &node;
    ar << &node;
  });
  Bytes expected = ByteWriter()
                       .I32(-1)
                       .I32(-2).Str("ArchiveTestNode").Str("n").I32(5).I32(-1)
                       .I32(0);
  EXPECT_EQ(b, expected);
}

// b is a Leaf, so the class name written for it must bring back that exact type.
TEST(VArchive, ObjectReferencesKeepIdentityThroughCycles) {
  // a -> b -> a, a second reference to b, and a node that links to itself.
  ArchiveTestNode a, self;
  ArchiveTestLeaf b;
  a.m_name = "a";
  b.m_name = "b";
  a.m_link = &b;
  b.m_link = &a;
  self.m_link = &self;
  auto save = [&](VArchive& ar) { ar << &a << &b << &self; };
  Bytes bytes = archive_test::SaveBytes(save);

  archive_test::ReadArchive ar(bytes);
  ArchiveTestNode *ra = nullptr, *rb = nullptr, *rself = nullptr;
  *ar >> ra >> rb >> rself;
  ASSERT_TRUE(ar->IsOK());
  EXPECT_EQ(ar->GetRemaining(), 0);
  ASSERT_TRUE(ra && rb && rself);
  EXPECT_EQ(ra->m_name, "a");
  EXPECT_EQ(ra->m_link, rb);
  EXPECT_EQ(rb->m_link, ra);
  EXPECT_TRUE(rb->IsExactType(V_RUNTIME_CLASS(ArchiveTestLeaf)));
  EXPECT_EQ(rself->m_link, rself);
  EXPECT_EQ(ar->GetLoadedObjects().size(), 3u);

  // Written again, the copies give the same bytes.
  EXPECT_EQ(archive_test::SaveBytes([&](VArchive& w) { w << ra << rb << rself; }), bytes);
  DeleteLoaded(*ar);
}

// A first reference of the wrong type cannot be read, since its data length is unknown, so no
// later byte can be placed.
TEST(VArchive, ObjectOfAnotherTypeThanExpectedReadsAsNullWithAWarning) {
  ArchiveTestOther other;
  Bytes bytes = archive_test::SaveBytes([&](VArchive& ar) { ar << &other; });
  LogCapture log;
  archive_test::ReadArchive ar(bytes);
  ArchiveTestNode* node = reinterpret_cast<ArchiveTestNode*>(1);
  *ar >> node;
  EXPECT_EQ(node, nullptr);
  EXPECT_TRUE(log.Contains("ArchiveTestOther"));
  EXPECT_TRUE(ar->GetLoadedObjects().empty());
  // Its data could not be skipped: nothing after it can be trusted.
  EXPECT_FALSE(ar->IsOK());
}

// The first reference reads as Other. The second is only an index to it, with no data behind, so
// it gives null with a warning and the stream stays aligned for the 42.
TEST(VArchive, LaterReferenceOfAnotherTypeReadsAsNullAndTheArchiveGoesOn) {
  ArchiveTestOther other;
  Bytes bytes = archive_test::SaveBytes([&](VArchive& ar) { ar << &other << &other << 42; });
  LogCapture log;
  archive_test::ReadArchive ar(bytes);
  ArchiveTestOther* first = nullptr;
  ArchiveTestNode* second = nullptr;
  int tail = 0;
  *ar >> first >> second >> tail;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_TRUE(log.Contains("expected"));
  EXPECT_EQ(tail, 42);
  EXPECT_TRUE(ar->IsOK());
  DeleteLoaded(*ar);
}

// Each broken header gives null, fails the archive and creates nothing.
TEST(VArchive, OnlyRegisteredCreatableClassesComeOutOfAFile) {
  struct Case { const char* what; Bytes bytes; };
  const Case cases[] = {
      {"unknown class", ByteWriter().I32(-2).Str("NoSuchClass")},
      {"class that cannot be created", ByteWriter().I32(-2).Str("ArchiveTestAbstract")},
      {"null class name", ByteWriter().I32(-2).I32(-1)},
      {"index never seen", ByteWriter().I32(0)},
      {"unknown tag", ByteWriter().I32(-5)},
      {"class name beyond the file", ByteWriter().I32(-2).I32(1000)},
  };
  for (const Case& c : cases) {
    LogCapture log;
    archive_test::ReadArchive ar(c.bytes);
    EXPECT_EQ(ar->ReadObject(), nullptr) << c.what;
    EXPECT_FALSE(ar->IsOK()) << c.what;
    EXPECT_TRUE(ar->GetLoadedObjects().empty()) << c.what;
  }
}

// The class name written in lower case still finds ArchiveTestNode.
TEST(VArchive, ClassNamesInAFileMatchWithoutRegardToCase) {
  Bytes bytes = ByteWriter().I32(-2).Str("archivetestnode").Str("x").I32(1).I32(-1);
  VTypedObject* obj = nullptr;
  ASSERT_TRUE(archive_test::LoadBytes(bytes, [&](VArchive& ar) {
    obj = ar.ReadObject(V_RUNTIME_CLASS(ArchiveTestNode));
  }));
  ASSERT_NE(obj, nullptr);
  EXPECT_TRUE(obj->IsExactType(V_RUNTIME_CLASS(ArchiveTestNode)));
  delete obj;
}

// Each level is a new node whose link is the next one. Once MaxObjectDepth objects exist, the read
// stops and fails; the final -1 would end the chain only if there were no limit.
TEST(VArchive, DeeplyNestedObjectsInAHostileFileStopAtTheLimit) {
  ByteWriter w;
  for (int i = 0; i < VArchive::MaxObjectDepth + 10; ++i) w.I32(-2).Str("ArchiveTestNode").Str("").I32(i);
  w.I32(-1);
  archive_test::ReadArchive ar(w.Get());
  ar->ReadObject();
  EXPECT_FALSE(ar->IsOK());
  EXPECT_EQ((int)ar->GetLoadedObjects().size(), VArchive::MaxObjectDepth);
  DeleteLoaded(*ar);
}

// A null stream fails at the first write. After Close, a write fails, and the memory holds only
// the first int's 4 bytes.
TEST(VArchive, WritingToAClosedOrMissingStreamFails) {
  VArchive none("<None>", (IVFileOutStream*)nullptr);
  none << 1;
  EXPECT_FALSE(none.IsOK());

  VSmartPtr<VMemoryStream> mem = new VMemoryStream("<Closed>");
  VMemoryOutStream* out = new VMemoryOutStream(mem);
  VArchive ar("<Closed>", out);
  ar << 1;
  ar.Close();
  out->Close();
  EXPECT_TRUE(ar.IsOK());
  ar << 2;
  EXPECT_FALSE(ar.IsOK());
  EXPECT_EQ(mem->GetSize(), 4);
}
