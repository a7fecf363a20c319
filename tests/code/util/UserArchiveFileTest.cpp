// UserArchiveFile: versioned reads, and whole-file replacement that leaves the old
// file in place when the disk fills up half-way.
#include "util/UserArchiveFile.h"

#include "engine/base/VArchive.h"
#include "engine/base/VString.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

ino_t Inode(const std::string& name) {
  struct stat st {};
  return lstat(name.c_str(), &st) == 0 ? st.st_ino : 0;
}

class UserArchiveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("brinemark_userfile_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    path = (folder / "data.bin").string();
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string Contents() const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  int FileCount() const { return (int)std::distance(fs::directory_iterator(folder), fs::directory_iterator()); }

  fs::path folder;
  std::string path;
};

TEST_F(UserArchiveFileTest, WritesVersionAndBodyAndReadsThemBack) {
  ASSERT_TRUE(UserArchiveFile::Write(path.c_str(), [](VArchive& ar) { ar << 7 << "seven"; }));
  EXPECT_EQ(Contents(), std::string("\x01\0\0\0\x07\0\0\0\x05\0\0\0seven", 17));
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  int number = 0, loadingVersion = 0;
  VString text;
  ASSERT_TRUE(UserArchiveFile::Read(path.c_str(), [&](VArchive& ar) {
    loadingVersion = ar.GetLoadingVersion();
    ar >> number >> text;
  }));
  EXPECT_EQ(loadingVersion, 1);
  EXPECT_EQ(number, 7);
  EXPECT_STREQ(text.AsChar(), "seven");

  // A body that reads past the end, a wrong version and a missing file all fail.
  EXPECT_FALSE(UserArchiveFile::Read(path.c_str(), [&](VArchive& ar) { ar >> number >> text >> number; }));
  std::ofstream(path, std::ios::binary) << std::string("\x02\0\0\0", 4);
  bool bodyRan = false;
  EXPECT_FALSE(UserArchiveFile::Read(path.c_str(), [&](VArchive&) { bodyRan = true; }));
  EXPECT_FALSE(bodyRan);
  EXPECT_FALSE(UserArchiveFile::Read((folder / "none.bin").c_str(), [&](VArchive&) { bodyRan = true; }));
  EXPECT_FALSE(bodyRan);
}

TEST_F(UserArchiveFileTest, AFullDiskKeepsTheOldFileWhole) {
  ASSERT_TRUE(UserArchiveFile::Write(path.c_str(), [](VArchive& ar) { ar << "old"; }));
  const std::string old = Contents();

  // The file size limit stands for a full disk: writes beyond it fail (the signal
  // that would end the process is ignored).
  const std::string big(64 * 1024, 'x');
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = UserArchiveFile::Write(path.c_str(), [&](VArchive& ar) { ar << big.c_str(); });
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);

  EXPECT_FALSE(written);
  EXPECT_EQ(Contents(), old);
  EXPECT_EQ(FileCount(), 1);  // no temporary file left behind

  // Into a folder that does not exist: nothing is made.
  EXPECT_FALSE(UserArchiveFile::ReplaceFile((folder / "missing/data.bin").c_str(), "x", 1));
  EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST_F(UserArchiveFileTest, AFileNotReadWholeIsKeptAsideOnceAndNeverOverAnEarlierCopy) {
  std::ofstream(path, std::ios::binary) << std::string("\x01\0\0\0\x05\0\0\0ab", 10);
  const std::string damaged = Contents();
  PlayerFile file(1 << 20);
  LogCapture log;
  VString text;
  EXPECT_EQ(file.Read(path.c_str(), [&](VArchive& ar) { ar >> text; }), PlayerFile::NotWhole);
  EXPECT_TRUE(log.Contains(path + "\" is not read whole: it is damaged or cut short at byte"));
  EXPECT_TRUE(file.IsMarked());
  EXPECT_EQ(file.Read((folder / "none.bin").c_str(), [&](VArchive&) {}), PlayerFile::Missing);

  // ".bad" is taken already, ".bad.1" is a link planted to a file of the player's.
  std::ofstream(path + ".bad") << "earlier";
  std::ofstream(folder / "mine.txt") << "mine";
  fs::create_symlink(folder / "mine.txt", path + ".bad.1");
  ASSERT_TRUE(file.Write(path.c_str(), [](VArchive& ar) { ar << 1; }));
  EXPECT_FALSE(file.IsMarked());
  auto contents = [](const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(contents(path + ".bad"), "earlier");
  EXPECT_EQ(contents((folder / "mine.txt").string()), "mine");
  EXPECT_EQ(contents(path + ".bad.2"), damaged);
  EXPECT_TRUE(log.Contains("is kept as \"" + path + ".bad.2\""));
  // A later write keeps nothing more.
  ASSERT_TRUE(file.Write(path.c_str(), [](VArchive& ar) { ar << 2; }));
  EXPECT_FALSE(fs::exists(path + ".bad.3"));

  // Every name taken: the copy is not made, which the log says, and the write goes ahead.
  for (int i = 3; i <= 9; ++i) std::ofstream(path + ".bad." + std::to_string(i)) << i;
  file.MarkNotRead(path.c_str(), "a reason of the owner's");
  EXPECT_TRUE(log.Contains(path + "\" is not read whole: a reason of the owner's"));
  ASSERT_TRUE(file.Write(path.c_str(), [](VArchive& ar) { ar << 3; }));
  EXPECT_TRUE(log.Contains("are all taken"));
  EXPECT_EQ(contents(path + ".bad"), "earlier");
}

TEST_F(UserArchiveFileTest, AFileAboveItsBoundIsNotReadAndIsKeptAsideByRenameNeverThroughALink) {
  LogCapture log;
  // Sizes around the bound; the large one is sparse and beyond 32 bits.
  const struct {
    int64_t size;
    bool read;  // the body runs (a file of zeros then fails its version)
  } cases[] = {{1000, true}, {1001, false}, {(4ll << 30) + 100, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::ofstream(path, std::ios::binary).close();
    ASSERT_EQ(truncate(path.c_str(), c.size), 0);
    const ino_t before = Inode(path);
    PlayerFile file(1000);
    log.Clear();
    EXPECT_EQ(file.Read(path.c_str(), [](VArchive&) {}), PlayerFile::NotWhole);
    EXPECT_EQ(log.Contains("more than the 1000 this game reads"), !c.read);
    EXPECT_EQ(log.Contains("its version 0 is not valid"), c.read);
    ASSERT_TRUE(file.Write(path.c_str(), [](VArchive& ar) { ar << 1; }));
    // The very file is moved aside, not copied: nothing of it is read.
    ASSERT_EQ(Inode(path + ".bad"), before);
    EXPECT_EQ((int64_t)fs::file_size(path + ".bad"), c.size);
    EXPECT_EQ(fs::file_size(path), 8u);
    fs::remove(path + ".bad");
  }

  // A link at the path is moved aside as the link: its target is neither read nor copied.
  fs::remove(path);
  std::ofstream(folder / "mine.txt") << "mine, not an archive";
  fs::create_symlink(folder / "mine.txt", path);
  PlayerFile file(1000);
  EXPECT_EQ(file.Read(path.c_str(), [](VArchive&) {}), PlayerFile::NotWhole);
  ASSERT_TRUE(file.Write(path.c_str(), [](VArchive& ar) { ar << 1; }));
  EXPECT_TRUE(fs::is_symlink(path + ".bad"));
  EXPECT_EQ(fs::read_symlink(path + ".bad"), folder / "mine.txt");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
  std::ifstream mine(folder / "mine.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine), std::istreambuf_iterator<char>()), "mine, not an archive");
}

TEST_F(UserArchiveFileTest, ALinkAtThePathIsReplacedNotWrittenThrough) {
  std::ofstream(folder / "mine.txt") << "mine";
  fs::create_symlink(folder / "mine.txt", path);
  ASSERT_TRUE(UserArchiveFile::Write(path.c_str(), [](VArchive& ar) { ar << 7; }));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
  std::ifstream mine(folder / "mine.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine), std::istreambuf_iterator<char>()), "mine");
}

}  // namespace
