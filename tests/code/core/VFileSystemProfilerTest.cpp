// The file-system profiler: records of opened files and their dump to the log.
#include "core/VFileSystemProfiler.h"

#include "support/LogCapture.h"

#include "engine/Vision.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// The clock source returns this value in seconds, and the dump shows milliseconds: 0.010 appears
// as 10.000000.
double g_clock = 0.0;

class VFileSystemProfilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "profiler-XXXXXX").string();
    // mkdtemp writes the unique name into the buffer in place, so the pattern string becomes the
    // folder's path.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    Write("a.txt", "hello");
    Write("b.dat", "0123456789");
    Write("README", "read me please");
    Vision::File.RemoveAllDataDirectories();
    ASSERT_TRUE(Vision::File.AddDataDirectory(dir.c_str()));
    // Records print the data directory in the form the file manager reports it, so the expected
    // lines are built from this value.
    dataDir = Vision::File.GetDataDirectory(0);
    original = Vision::File.GetManager();
    // Tick counts in milliseconds from the first reading.
    g_clock = 0.0;
    Vision::Timer.SetClockSource([] { return g_clock; });
    // This first reading happens while g_clock is 0, so later times are measured from zero.
    Vision::Timer.GetTickCount();
  }
  void TearDown() override {
    // Uninstalling here also restores the file manager when a test fails early, and it writes the
    // dump to the captured log.
    VFileSystemProfiler::Uninstall();
    Vision::Timer.SetClockSource(nullptr);
    Vision::File.RemoveAllDataDirectories();
    fs::remove_all(dir);
  }
  void Write(const char* name, const char* text) { std::ofstream(dir + "/" + name) << text; }
  // The dumped record lines (after the banner and the header).
  std::vector<std::string> Records() const {
    std::vector<std::string> out;
    const std::vector<std::string>& lines = log.Lines();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind("StackDepth;", 0) == 0) out.assign(lines.begin() + i + 1, lines.end());
    return out;
  }

  std::string dir;
  std::string dataDir;
  IVFileStreamManager* original = nullptr;
  LogCapture log;
};

TEST_F(VFileSystemProfilerTest, InstallWrapsTheManagerOnceAndUninstallGivesItBack) {
  VFileSystemProfiler::Install();
  VFileSystemProfiler* profiler = VFileSystemProfiler::GetInstalled();
  ASSERT_NE(profiler, nullptr);
  // A second Install keeps the same profiler and does not wrap it again.
  VFileSystemProfiler::Install();
  EXPECT_EQ(VFileSystemProfiler::GetInstalled(), profiler);
  EXPECT_EQ(Vision::File.GetManager(), profiler);
  EXPECT_STREQ(Vision::File.GetManager()->GetName(), "VFileSystemProfiler");
  // File lookups still reach the data folder through the wrapping profiler.
  EXPECT_TRUE(Vision::File.Exists("a.txt"));

  VFileSystemProfiler::Uninstall();
  EXPECT_EQ(VFileSystemProfiler::GetInstalled(), nullptr);
  EXPECT_EQ(Vision::File.GetManager(), original);
  ASSERT_GE(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0], "=========================== VFileSystemProfiler Results ===============================");
  EXPECT_EQ(log.Lines()[1],
            "StackDepth;Filename;Extension;Data Directory;LoadedSuccess;Time when Opened; Time when Closed; Life Time; "
            "Num Read Calls; Total Read Bytes;HasBeenClosed");
}

TEST_F(VFileSystemProfilerTest, NestedOpensAreIndentedByStackDepth) {
  VFileSystemProfiler::Install();
  g_clock = 0.010;
  IVFileInStream* a = Vision::File.Open("a.txt");
  g_clock = 0.020;
  IVFileInStream* b = Vision::File.Open("b.dat");
  g_clock = 0.030;
  IVFileInStream* readme = Vision::File.Open("README");
  ASSERT_TRUE(a && b && readme);
  char buffer[64];
  EXPECT_EQ(readme->Read(buffer, 4), 4u);
  // The second read asks for 64 bytes and gets the 10 left of the 14-byte file. README's record
  // therefore shows 2 calls and 14 bytes.
  EXPECT_EQ(readme->Read(buffer, sizeof(buffer)), 10u);
  g_clock = 0.050;
  readme->Close();
  a->Close();
  // b stays open past the dump: its record keeps zero times and counts.
  b->AddRef();
  // b is neither closed nor released, so one stream is still counted open after the dump.
  VFileSystemProfiler::Uninstall();
  EXPECT_EQ(VFileSystemProfiler::GetOpenStreamCount(), 1);

  const std::vector<std::string> records = Records();
  ASSERT_EQ(records.size(), 3u);
  // Each open made while others are open goes one level deeper, and each level past the first adds
  // six spaces before the name. a's life time is 50 - 10 = 40.
  EXPECT_EQ(records[0], "1;a.txt;txt;" + dataDir + ";1;10.000000;50.000000;40.000000;0;0;1");
  EXPECT_EQ(records[1], "2;      b.dat;dat;" + dataDir + ";1;20.000000;0.000000;0.000000;0;0;0");
  EXPECT_EQ(records[2], "3;            README;<none>;" + dataDir + ";1;30.000000;50.000000;20.000000;2;14;1");

  // The stream outlives the profiler's installation and closes cleanly.
  b->Close();
  // Closing b after Uninstall still updates the open count, so the stream works without the
  // profiler installed.
  EXPECT_EQ(VFileSystemProfiler::GetOpenStreamCount(), 0);
  b->Release();
}

TEST_F(VFileSystemProfilerTest, FailedOpenIsListedUnloadedWithDepthZero) {
  VFileSystemProfiler::Install();
  g_clock = 0.007;
  // A failed open is still recorded, at depth 0 and with loaded 0.
  EXPECT_EQ(Vision::File.Open("missing.txt"), nullptr);
  // A second Close of a stream counts once.
  IVFileInStream* a = Vision::File.Open("a.txt");
  ASSERT_NE(a, nullptr);
  a->AddRef();
  a->Close();
  // A second Close of the same stream adds no second close time and leaves the open count at 0.
  a->Close();
  a->Release();
  EXPECT_EQ(VFileSystemProfiler::GetOpenStreamCount(), 0);
  // A stream let go without Close is open no longer, though its record stays unfinished.
  IVFileInStream* dropped = Vision::File.Open("b.dat");
  ASSERT_NE(dropped, nullptr);
  // Releasing without Close lowers the open count, but b.dat's record keeps a close time of 0 and
  // a closed flag of 0.
  dropped->Release();
  EXPECT_EQ(VFileSystemProfiler::GetOpenStreamCount(), 0);
  VFileSystemProfiler::Uninstall();

  const std::vector<std::string> records = Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], "0;missing.txt;txt;" + dataDir + ";0;7.000000;0.000000;0.000000;0;0;0");
  EXPECT_EQ(records[1], "1;a.txt;txt;" + dataDir + ";1;7.000000;7.000000;0.000000;0;0;1");
  // a.txt was closed before b.dat opened, so b.dat is back at depth 1.
  EXPECT_EQ(records[2], "1;b.dat;dat;" + dataDir + ";1;7.000000;0.000000;0.000000;0;0;0");
}

// A record made elsewhere joins the list as a copy of its own, after those made so far.
TEST_F(VFileSystemProfilerTest, AnAddedEntryIsACopyListedAfterTheRecordedOnes) {
  VFileSystemProfiler::Install();
  VFileSystemProfiler* profiler = VFileSystemProfiler::GetInstalled();
  ASSERT_NE(profiler, nullptr);
  g_clock = 0.005;
  EXPECT_EQ(Vision::File.Open("missing.txt"), nullptr);

  VFileSystemProfiler::ProfilingEntry entry;
  entry.stackDepth = 2;
  entry.fileName = "maps\\deep.map";
  entry.dataDirectory = "pack";
  entry.loaded = true;
  entry.timeOpened = 1.5f;
  entry.timeClosed = 4.0f;
  entry.lifeTime = 2.5f;
  entry.readCalls = 3;
  entry.readBytes = 300;
  entry.hasBeenClosed = true;
  // The entry is copied. Renaming it afterwards leaves the stored record as maps\deep.map, and the
  // returned pointer is the second stored entry.
  const VFileSystemProfiler::ProfilingEntry* added = profiler->AddProfilingEntry(entry);
  entry.fileName = "changed.txt";
  ASSERT_EQ(profiler->GetEntryCount(), 2);
  EXPECT_EQ(added, &profiler->GetEntry(1));
  VFileSystemProfiler::Uninstall();

  const std::vector<std::string> records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], "0;missing.txt;txt;" + dataDir + ";0;5.000000;0.000000;0.000000;0;0;0");
  // The extension comes from the text after the last dot, "map", and the data directory "pack" is
  // printed as given. The times are printed as stored: 1.5 appears as 1.500000.
  EXPECT_EQ(records[1], "2;      maps\\deep.map;map;pack;1;1.500000;4.000000;2.500000;3;300;1");
}
}  // namespace
