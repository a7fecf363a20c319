/*
 * Exercises the engine's file layer against a scratch tree whose names differ in case from the
 * names the tests look up. The behaviours covered are name lookup across ordered data folders, the
 * check on names taken from player files, creating files in the output folder, cached folder
 * listings, reading text lines, stream seeking and reference counting, a wrapping stream manager,
 * and the path helpers. Each test makes its own VisFile_cl and configures it through AddBoth or
 * directly. TearDown restores the working folder, deletes the tree and clears VFileHelper's folder
 * cache, so no listing carries over to the next test.
 */
#include "engine/base/VisFile.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// A scratch tree with mixed-case names under /tmp, removed afterwards; the
// current folder is restored too.
class FileTest : public ::testing::Test {
 protected:
  // The current folder is recorded first so that TearDown can chdir back even after a test has
  // moved into the tree. mkdtemp replaces the XXXXXX in place, so tmpl then holds the created
  // path.
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    m_oldCwd = cwd;
    char tmpl[] = "/tmp/filetest-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    // The folder list below names each parent before its children, because mkdir creates only one
    // level at a time.
    m_root = tmpl;
    for (const char* d : {"Data", "Data/Scripts", "Data/Models", "Extra", "Extra/scripts", "Extra/Only", "Out"})
      mkdir(Path(d).c_str(), 0777);
    // The two soldierstats files differ only in case and sit in different data folders, so lookups
    // show which folder wins. pkg.zip is a plain file, used to check that non-folders are refused.
    Write("Data/Scripts/SoldierStats.lua", "first");
    Write("Data/Models/Ship.MODEL", "model");
    Write("Extra/scripts/soldierstats.LUA", "second");
    Write("Extra/Only/Here.txt", "only here");
    Write("pkg.zip", "not a folder");
  }
  // The test chdirs back before remove_all because a test may still be inside the tree. The
  // error_code overload keeps remove_all from throwing.
  void TearDown() override {
    ASSERT_EQ(chdir(m_oldCwd.c_str()), 0);
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
    VFileHelper::ClearFolderCache();
  }
  std::string Path(const std::string& rel) const { return m_root + "/" + rel; }
  void Write(const std::string& rel, const std::string& text) const {
    FILE* f = fopen(Path(rel).c_str(), "wb");
    ASSERT_NE(f, nullptr) << rel;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  }
  // Returns "<missing>" when ReadTextFile fails, so the case tables can compare one string for
  // both found text and absence.
  static std::string ReadAll(VisFile_cl& files, const char* name) {
    std::string text;
    if (!files.ReadTextFile(name, text)) return "<missing>";
    return text;
  }
  // Data and Extra as data folders, Out as the output folder.
  void AddBoth(VisFile_cl& files) const {
    // Data is added first, so it takes slot 0 and wins over Extra for names present in both.
    ASSERT_TRUE(files.AddDataDirectory(Path("Data").c_str()));
    ASSERT_TRUE(files.AddDataDirectory(Path("Extra").c_str()));
    ASSERT_TRUE(files.SetOutputDirectory(Path("Out").c_str()));
  }

  std::string m_root, m_oldCwd;
};
}  // namespace

// Every spelling of soldierstats resolves to "first", the copy in Data, showing that slot order
// decides between folders. Leading separators, backslashes and doubled slashes are all accepted.
// The empty name and a bare folder name read as missing.
TEST_F(FileTest, NamesAreFoundWithoutCaseWithEitherSeparatorInDataFolderOrder) {
  VisFile_cl files;
  AddBoth(files);
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"\\Scripts\\SoldierStats.lua", "first"},
      {"scripts\\soldierSTATS.LUA", "first"},
      {"/SCRIPTS//SoldierStats.lua", "first"},
      {"models\\ship.model", "model"},
      {"only/here.TXT", "only here"},
      {"\\Scripts\\Missing.lua", "<missing>"},
      {"", "<missing>"},
      {"Scripts", "<missing>"},  // a folder is no file
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAll(files, c.name), c.text) << c.name;

  // here.txt exists only in Extra, so the stream reports slot 1 as the folder where it was found.
  IVFileInStream* in = files.Open("ONLY\\here.txt");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(std::string(in->GetInitialSearchPath()), files.GetDataDirectory(1));
  in->Close();
  EXPECT_TRUE(files.Exists("\\models\\SHIP.model"));
  EXPECT_FALSE(files.Exists("models/boat.model"));
  EXPECT_TRUE(files.PrecacheFile("\\Scripts\\SoldierStats.lua"));
  EXPECT_FALSE(files.PrecacheFile("\\Scripts\\Nope.lua"));
  VFileTime stamp;
  // The time stamp goes through the manager, and the same case-free lookup applies.
  EXPECT_TRUE(files.GetManager()->GetTimeStamp("only/here.txt", stamp));
  EXPECT_GT(stamp.seconds, 0);
}

// With no data folders set, an absolute name is still matched part by part without regard to case.
// ResolvePath returns the spelling found on disk. A relative name has nothing to resolve against,
// so it is not found.
TEST_F(FileTest, AbsoluteNamesAreUsedAsTheyAre) {
  VisFile_cl files;  // no data folders at all
  EXPECT_EQ(ReadAll(files, Path("extra/ONLY/here.txt").c_str()), "only here");
  std::string resolved;
  ASSERT_TRUE(files.ResolvePath(Path("Data/scripts/soldierstats.lua").c_str(), resolved));
  EXPECT_EQ(resolved, Path("Data/Scripts/SoldierStats.lua"));
  EXPECT_FALSE(files.Exists("Scripts/SoldierStats.lua"));
}

// Names read from the player's files: only files under the data folders pass; a
// refusal is one log line naming where the name came from.
TEST_F(FileTest, NamesFromPlayerFilesStayUnderTheDataFolders) {
  // This is the absolute path of a file that really exists, used to show that existence does not
  // let a name pass.
  const std::string absolute = Path("Data/Scripts/SoldierStats.lua");
  const struct {
    std::string name;
    bool passes;
  } cases[] = {
      {"scripts\\Missions\\Story.lua", true},
      {"scripts/x.lua", true},
      {"\\Scripts\\X.lua", true},  // a leading separator marks a data-relative name
      {"/Scripts/Collectables/BarrelScript.lua", true},
      {"scripts/./x.lua", true},
      {"scripts/..x/x..lua", true},
      {"", true},
      {absolute, false},  // an existing file is refused by its absolute name too
      {"/tmp/evil.lua", false},
      {"\\tmp\\evil.lua", false},
      {"/TMP/evil.lua", false},
      {"C:\\evil.lua", false},
      {"c:/evil.lua", false},
      {"C:evil.lua", false},
      {"\\\\host\\share\\evil.lua", false},
      {"//host/share/evil.lua", false},
      {"..\\..\\evil.lua", false},
      {"scripts/../../evil.lua", false},
      {"scripts\\..", false},
      {"..", false},
  };
  // The log is cleared for each case so that the single expected line belongs to that name. Names
  // that pass must log nothing.
  LogCapture log;
  for (const auto& c : cases) {
    log.Clear();
    // "Probe" is the source that the refusal line must name.
    EXPECT_EQ(VFileHelper::IsDataFileName(c.name.c_str(), "Probe"), c.passes) << c.name;
    EXPECT_EQ(log.Lines().size(), c.passes ? 0u : 1u) << c.name;
    if (!c.passes) {
      EXPECT_TRUE(log.Contains("Probe: refused \"" + c.name + "\"")) << c.name;
    }
  }
  // A null name passes, just as the empty one does.
  EXPECT_TRUE(VFileHelper::IsDataFileName(nullptr, "Probe"));
}

TEST_F(FileTest, DataFolderSlotsPackagesAndRelativeFolders) {
  VisFile_cl files;
  // Non-folders, missing folders, the empty string and null are all refused.
  EXPECT_FALSE(files.AddDataDirectory(Path("pkg.zip").c_str())) << "packages are not supported";
  EXPECT_FALSE(files.AddDataDirectory(Path("data.v").c_str()));
  EXPECT_FALSE(files.AddDataDirectory(Path("NoSuchFolder").c_str()));
  EXPECT_FALSE(files.AddDataDirectory(""));
  EXPECT_FALSE(files.AddDataDirectory(nullptr));

  // Relative to the current folder when added, written either way.
  ASSERT_EQ(chdir(Path("Out").c_str()), 0);
  // From Out, this path climbs through EXTRA and back to data, matching each part without case,
  // and lands on Data. Adding "../Data/" again takes no second slot, so slot 1 stays null.
  ASSERT_TRUE(files.AddDataDirectory("..\\EXTRA\\..\\data"));
  ASSERT_TRUE(files.AddDataDirectory("../Data/"));  // the same folder again
  // Moving to / before checking shows that the stored path is absolute and does not depend on the
  // current folder.
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_STREQ(files.GetDataDirectory(0), Path("Data").c_str());
  EXPECT_EQ(files.GetDataDirectory(1), nullptr);
  EXPECT_EQ(files.GetDataDirectory(-1), nullptr);
  // Slots outside 0 to GetMaxDataDirectoryCount minus one give null.
  EXPECT_EQ(files.GetDataDirectory(files.GetMaxDataDirectoryCount()), nullptr);
  EXPECT_EQ(ReadAll(files, "scripts\\soldierstats.lua"), "first");

  files.RemoveAllDataDirectories();
  EXPECT_EQ(files.GetDataDirectory(0), nullptr);
  EXPECT_FALSE(files.Exists("scripts\\soldierstats.lua"));
  // No output folder was set before this call, and the failed call leaves it empty.
  EXPECT_FALSE(files.SetOutputDirectory(Path("Nowhere").c_str()));
  EXPECT_STREQ(files.GetOutputDirectory(), "");
}

TEST_F(FileTest, CreateWritesIntoTheOutputFolderAndIsFoundAtOnce) {
  VisFile_cl files;
  AddBoth(files);
  // Out is added as a data folder as well, so files created there can be read back through data
  // lookup.
  ASSERT_TRUE(files.AddDataDirectory(Path("Out").c_str()));
  // List the output folder first, so a stale listing would hide the new file.
  EXPECT_FALSE(files.Exists("SAVE.BIN"));
  // The leading separator is dropped and the given case kept, as the stat of Out/Save.bin
  // confirms.
  IVFileOutStream* out = files.Create("\\Save.bin");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->Write("abc", 3), 3u);
  out->Close();
  EXPECT_EQ(ReadAll(files, "save.BIN"), "abc");
  struct stat st;
  EXPECT_EQ(stat(Path("Out/Save.bin").c_str(), &st), 0);

  // An existing file in another case is overwritten, not doubled.
  out = files.Create("save.bin");
  ASSERT_NE(out, nullptr);
  out->Write("xy", 2);
  out->Close();
  EXPECT_EQ(ReadAll(files, "SAVE.bin"), "xy");
  // No lowercase save.bin appears, so Create reused the existing spelling Save.bin.
  EXPECT_NE(stat(Path("Out/save.bin").c_str(), &st), 0);

  // Create does not make missing folders, and an empty name gives null.
  EXPECT_EQ(files.Create("NoFolder\\x.bin"), nullptr);
  EXPECT_EQ(files.Create(""), nullptr);
  // Absolute names go where they say.
  out = files.Create(Path("extra/New.txt").c_str());
  ASSERT_NE(out, nullptr);
  out->Close();
  EXPECT_EQ(stat(Path("Extra/New.txt").c_str(), &st), 0);
}

// Finding a name in another case needs the folder listing, and that listing was cached before
// Later.txt was written. The exact spelling is checked on disk directly. ClearCache forces the
// listing to be read again.
TEST_F(FileTest, ListingsAreCachedUntilClearCache) {
  VisFile_cl files;
  AddBoth(files);
  EXPECT_FALSE(files.Exists("only\\LATER.txt"));
  Write("Extra/Only/Later.txt", "late");  // behind the engine's back
  EXPECT_TRUE(files.Exists("only\\Later.txt")) << "the exact name needs no listing";
  EXPECT_FALSE(files.Exists("only\\LATER.txt"));
  files.ClearCache();
  EXPECT_TRUE(files.Exists("only\\LATER.txt"));
}

// Lines end at \n and any \r is dropped, so CRLF, a bare LF and the final "last\r" all give clean
// lines. The 1500-character line splits into 1024 and 476 characters. An empty file gives true
// with no lines, and a missing file gives false.
TEST_F(FileTest, TextLinesDropLineEndsAndSplitLongLines) {
  const std::string longLine(1500, 'x');
  Write("Data/Lines.txt", "one\r\n\r\ntwo\n" + longLine + "\nlast\r");
  Write("Data/Empty.txt", "");
  VisFile_cl files;
  AddBoth(files);
  std::vector<std::string> lines;
  ASSERT_TRUE(files.ReadTextLines("lines.txt", lines));
  const std::vector<std::string> expected = {"one", "", "two", longLine.substr(0, 1024), longLine.substr(1024), "last"};
  EXPECT_EQ(lines, expected);
  ASSERT_TRUE(files.ReadTextLines("empty.txt", lines));
  EXPECT_TRUE(lines.empty());
  EXPECT_FALSE(files.ReadTextLines("none.txt", lines));
}

TEST_F(FileTest, StreamsSeekReadAndGiveUpTheirReferenceOnceOnClose) {
  Write("Data/Bytes.bin", "0123456789");
  VisFile_cl files;
  AddBoth(files);
  IVFileInStream* raw = files.Open("bytes.bin");
  ASSERT_NE(raw, nullptr);
  VSmartPtr<IVFileInStream> held(raw);  // as an archive holds its stream
  EXPECT_EQ(held->GetSize(), 10);
  char buf[8] = {};
  // With origin 2 the offset counts from the end, as the expected "789" shows. After that read the
  // stream is at its end.
  ASSERT_TRUE(held->SetPos(-3, 2));
  EXPECT_EQ(held->Read(buf, sizeof(buf)), 3u);
  EXPECT_EQ(std::string(buf, 3), "789");
  EXPECT_TRUE(held->IsEOF());
  ASSERT_TRUE(held->SetPos(2));
  EXPECT_EQ(held->GetPos(), 2);
  EXPECT_EQ(held->Read(buf, 2), 2u);
  EXPECT_EQ(std::string(buf, 2), "23");
  // Two references exist here: the one that Open returned and the one held by the smart pointer.
  EXPECT_EQ(held->GetRefCount(), 2);
  held->Close();
  // The second Close must not release again. If it did, held would lose its own reference to the
  // stream.
  held->Close();
  EXPECT_EQ(held->GetRefCount(), 1);
  EXPECT_EQ(held->Read(buf, 2), 0u);
}

namespace {
// A wrapper that counts opens and passes everything on, as a profiler does.
class CountingManager : public IVFileStreamManager {
 public:
  // The inner manager is held by smart pointer so that it stays alive while wrapped. Only Open and
  // SetDataDirectory are counted.
  explicit CountingManager(IVFileStreamManager* inner) : m_inner(inner) {}
  const char* GetName() override { return "Counting"; }
  IVFileInStream* Open(const char* name, int flags) override {
    ++opens;
    return m_inner->Open(name, flags);
  }
  IVFileOutStream* Create(const char* name, int flags) override { return m_inner->Create(name, flags); }
  bool Exists(const char* name, int flags) override { return m_inner->Exists(name, flags); }
  bool GetTimeStamp(const char* name, VFileTime& out) override { return m_inner->GetTimeStamp(name, out); }
  int GetNumDataDirectories() override { return m_inner->GetNumDataDirectories(); }
  bool SetDataDirectory(int i, const char* dir) override {
    ++dirSets;
    return m_inner->SetDataDirectory(i, dir);
  }
  const char* GetDataDirectory(int i) override { return m_inner->GetDataDirectory(i); }
  int opens = 0, dirSets = 0;

 private:
  VSmartPtr<IVFileStreamManager> m_inner;
};
}  // namespace

TEST_F(FileTest, OpensAndDataFoldersGoThroughTheCurrentManager) {
  VisFile_cl files;
  // The wrapper takes the manager that GetManager returns before any SetManager call, which is the
  // base manager.
  VSmartPtr<CountingManager> counting(new CountingManager(files.GetManager()));
  files.SetManager(counting);
  EXPECT_EQ(files.GetManager(), counting.GetPtr());
  ASSERT_TRUE(files.AddDataDirectory(Path("Data").c_str()));
  EXPECT_EQ(counting->dirSets, 1);
  EXPECT_EQ(ReadAll(files, "scripts/soldierstats.lua"), "first");
  std::vector<std::string> lines;
  files.ReadTextLines("scripts/soldierstats.lua", lines);
  // One open comes from ReadTextFile and one from ReadTextLines.
  EXPECT_EQ(counting->opens, 2);
  // Passing null falls back to the base manager. It keeps the data folder that was set through the
  // wrapper, and later reads bypass the counter.
  files.SetManager(nullptr);
  EXPECT_EQ(files.GetManager(), files.GetBaseManager());
  EXPECT_EQ(ReadAll(files, "scripts/soldierstats.lua"), "first") << "the data folders stay with the base";
  EXPECT_EQ(counting->opens, 2);
}

TEST_F(FileTest, MkDirRecursiveCreatesParentsAndReusesExistingOnesInAnyCase) {
  // Each part is matched without case, so the existing Extra and Only folders are reused and only
  // New and Deeper are created.
  ASSERT_TRUE(VFileHelper::MkDirRecursive(Path("extra\\ONLY\\New\\Deeper").c_str()));
  EXPECT_TRUE(VFileHelper::ExistsDir(Path("Extra/Only/New/Deeper").c_str()));
  struct stat st;
  EXPECT_NE(stat(Path("extra").c_str(), &st), 0) << "no second folder differing only in case";
  // An already existing folder counts as success. A path that runs through a plain file fails.
  EXPECT_TRUE(VFileHelper::MkDirRecursive(Path("Extra").c_str()));
  EXPECT_FALSE(VFileHelper::MkDirRecursive(Path("pkg.zip/sub").c_str()));
  // ExistsFile and ExistsDir match without case and tell files from folders.
  EXPECT_TRUE(VFileHelper::ExistsFile(Path("DATA/models/SHIP.model").c_str()));
  EXPECT_FALSE(VFileHelper::ExistsFile(Path("Data/Models").c_str()));
  EXPECT_FALSE(VFileHelper::ExistsDir(Path("Data/Models/Ship.MODEL").c_str()));

  ASSERT_TRUE(VFileHelper::SetCurrentDirectory(Path("data\\SCRIPTS").c_str()));
  char cwd[4096];
  ASSERT_TRUE(VFileHelper::GetCurrentDirectory(cwd, sizeof(cwd)));
  EXPECT_EQ(std::string(cwd), Path("Data/Scripts"));
  // A buffer of two characters cannot hold the path, so the call fails.
  EXPECT_FALSE(VFileHelper::GetCurrentDirectory(cwd, 2));
}

// GetExtension takes the text after the last dot of the final part only, so "a.b/file" has no
// extension and "name." has an empty one. GetDirectory keeps "/" for a file at the root.
TEST(VFileHelper, SplitsAndJoinsPaths) {
  const struct {
    const char* path;
    const char* extension;
    const char* directory;
  } cases[] = {
      {"Particles\\smoke.XML", "XML", "Particles"},
      {"a.b/file", "", "a.b"},
      {"archive.tar.gz", "gz", ""},
      {"/root.txt", "txt", "/"},
      {"dir\\sub/name.", "", "dir\\sub"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(VFileHelper::GetExtension(c.path), c.extension) << c.path;
    EXPECT_EQ(VFileHelper::GetDirectory(c.path), c.directory) << c.path;
  }
  // Backslashes become slashes and doubled separators collapse, but ".." parts are kept. A leading
  // backslash marks a data-relative name, not an absolute one.
  EXPECT_EQ(VFileHelper::NormalizePath("..\\..\\\\data//x"), "../../data/x");
  EXPECT_TRUE(VFileHelper::IsAbsolutePath("/tmp"));
  EXPECT_FALSE(VFileHelper::IsAbsolutePath("\\Scripts\\X.lua"));

  const struct {
    const char* dir;
    const char* file;
    const char* combined;
  } joins[] = {{"data", "x.lua", "data/x.lua"}, {"data/", "\\x.lua", "data/x.lua"},
               {"", "x.lua", "x.lua"},          {"data", "", "data"},
               {"/", "x", "/x"},                {nullptr, nullptr, ""}};
  // Exactly one slash joins the two parts, and a separator at the start of the file part is
  // dropped. Either part is returned alone when the other is empty, and two nulls give "".
  for (const auto& j : joins) EXPECT_EQ(VPathHelper::CombineDirAndFile(j.dir, j.file), j.combined);
}

TEST(VisionAppHelpers, ProgramFolderComesFromTheRunningExecutable) {
  char buf[4096];
  // readlink does not write a terminating zero, hence the room for one and the explicit length.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  ASSERT_GT(n, 0);
  const std::string exe(buf, (size_t)n);
  EXPECT_EQ(VisionAppHelpers::GetEXEPath(), exe);
  EXPECT_EQ(VisionAppHelpers::GetEXEDirectory(), exe.substr(0, exe.rfind('/')));

  char old[4096];
  ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
  ASSERT_EQ(chdir("/"), 0);
  ASSERT_TRUE(VisionAppHelpers::MakeEXEDirCurrent());
  char now[4096];
  ASSERT_NE(getcwd(now, sizeof(now)), nullptr);
  EXPECT_EQ(std::string(now), VisionAppHelpers::GetEXEDirectory());
  // The saved folder is restored for later tests.
  ASSERT_EQ(chdir(old), 0);
}
