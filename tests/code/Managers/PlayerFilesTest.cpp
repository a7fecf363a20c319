// The player's own files (settings.bin, achievements.bin, jokes.bin) when they do
// not read whole: the log names the file and why, what was read before the damage
// stays, and the next write first keeps the file aside as "<name>.bad", never over
// an earlier one; a file far larger than the game writes is not read at all; a
// newer game's achievements file stays in place, unwritten.
#include "support/ArchiveRoundTrip.h"
#include "support/GuiTestEnvironment.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"

#include "Managers/AchievementManager.h"
#include "Managers/JokeManager.h"
#include "Managers/LocalizationTable.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SettingsManager.h"
#include "core/GameManager.h"
#include "core/VisMainApp.h"
#include "engine/Vision.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using archive_test::ByteWriter;
using archive_test::Bytes;

VStrDictionary& Dict() { return Vision::Game.GetDictionary(); }

// How each file is made, read by a fresh start, checked and written again.
struct PlayerFileCase {
  const char* name;
  Bytes whole;                      // two records; damage in the second keeps the first
  size_t cut;                       // bytes cut off the end: inside the second record
  std::function<void()> start;      // the next start of the game reads the file
  std::function<bool()> firstRead;  // the first record arrived
  std::function<bool()> secondRead;
  std::function<bool()> write;
  bool newerStays;  // a newer game's file is left in place, not written over
};

std::vector<PlayerFileCase> Cases() {
  ByteWriter settings;
  settings.I32(1).I32(2).Str("MusicVolume").Str("0.25").Str("MasterVolume").Str("0.5");
  ByteWriter achievements;
  achievements.I32(1).U8(1).I32(2);
  for (int id : {30, 31}) achievements.Str("ARCH").U8(1).I32(id).U8(1).Str("EOA");
  achievements.I32(0);
  ByteWriter jokes;
  jokes.I32(1).I32(2).I32(0).I32(1).I32(1).I32(1);
  auto shown = [](int joke) { return JokeManager::GetInstance()->GetSeenTable().IsShown(joke); };
  return {
      {"settings.bin", settings.Get(), 2,
       [] {
         SettingsManager::CleanInstance();
         Dict().DeleteAll();
         SettingsManager::GetInstance();
       },
       [] { return Dict().Get("MusicVolume") != nullptr; }, [] { return Dict().Get("MasterVolume") != nullptr; },
       [] { return SettingsManager::GetInstance()->SaveSettings(); }, false},
      {"achievements.bin", achievements.Get(), 4 + 2,
       [] {
         AchievementManager::CleanInstance();
         AchievementManager::GetInstance();
       },
       [] { return AchievementManager::GetInstance()->IsUnlocked(30); },
       [] { return AchievementManager::GetInstance()->IsUnlocked(31); },
       [] { return AchievementManager::GetInstance()->SaveAchievements(); }, true},
      {"jokes.bin", jokes.Get(), 4,
       [] {
         JokeManager::CleanInstance();
         JokeManager::GetInstance()->Initialize();
       },
       [shown] { return shown(0); }, [shown] { return shown(1); },
       [] { return JokeManager::GetInstance()->SaveSeenJokes(); }, false},
  };
}

class PlayerFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.Start();
    documents = fs::temp_directory_path() / ("brinemark_playerfiles_" + std::to_string(getpid()));
    fs::remove_all(documents);
    fs::create_directories(Folder());
    docsEnv = std::make_unique<ScopedEnv>("ENGINE_DOCUMENTS_DIR", documents.c_str());
    std::istringstream three("Joke 0\nJoke 1\nJoke 2\n");
    LocalizationTable::GetInstance()->ReadJokes(three);
  }
  void TearDown() override {
    SettingsManager::CleanInstance();
    AchievementManager::CleanInstance();
    JokeManager::CleanInstance();
    LocalizationTable::CleanInstance();
    SaveGameManagerProto::CleanInstance();
    VisMainApp::CleanInstance();
    GameManager::CleanInstance();
    Dict().DeleteAll();
    env.Stop();
    docsEnv.reset();
    fs::remove_all(documents);
  }
  fs::path Folder() const { return documents / "Fenwold" / "Brinemark"; }
  static Bytes Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Write(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
  }

  GuiTestEnvironment env;
  fs::path documents;
  std::unique_ptr<ScopedEnv> docsEnv;
};

TEST_F(PlayerFilesTest, ADamagedOrNewerFileIsLoggedKeepsWhatWasReadAndIsKeptAsideBeforeTheNextWrite) {
  for (const PlayerFileCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const fs::path file = Folder() / c.name;
    const fs::path bad = file.string() + ".bad";

    // Whole: both records, nothing logged, nothing kept aside.
    Write(file, c.whole);
    {
      LogCapture log;
      c.start();
      EXPECT_TRUE(c.firstRead() && c.secondRead());
      EXPECT_FALSE(log.Contains(c.name));
      ASSERT_TRUE(c.write());
      EXPECT_FALSE(fs::exists(bad));
    }

    // Cut inside the second record: the first one stays.
    const Bytes cut(c.whole.begin(), c.whole.end() - (std::ptrdiff_t)c.cut);
    Write(file, cut);
    {
      LogCapture log;
      c.start();
      EXPECT_TRUE(c.firstRead());
      EXPECT_FALSE(c.secondRead());
      EXPECT_TRUE(log.Contains(std::string(c.name) + "\" is not read whole: it is damaged or cut short"));
      EXPECT_FALSE(fs::exists(bad)) << "nothing is written before the next write";
      ASSERT_TRUE(c.write());
      EXPECT_EQ(Read(bad), cut);
      EXPECT_TRUE(log.Contains(std::string(c.name) + ".bad\""));
      EXPECT_NE(Read(file), cut);
      // Kept once: the following writes leave the copy alone.
      ASSERT_TRUE(c.write());
      EXPECT_FALSE(fs::exists(bad.string() + ".1"));
      // What was read before the damage is in the new file (a cut settings file
      // keeps the music volume).
      c.start();
      EXPECT_TRUE(c.firstRead());
    }

    // Written by a newer game: nothing is read as this version, and an earlier
    // copy is not overwritten.
    Bytes newer = c.whole;
    newer[0] = 2;
    Write(file, newer);
    {
      LogCapture log;
      c.start();
      EXPECT_FALSE(c.firstRead());
      EXPECT_TRUE(log.Contains("its version 2 is newer than this game's 1"));
      if (c.newerStays) {
        // The newer game finds its file as it left it; the log says once what is lost.
        EXPECT_FALSE(c.write());
        EXPECT_FALSE(c.write());
        EXPECT_EQ(Read(file), newer);
        EXPECT_FALSE(fs::exists(bad.string() + ".1"));
        EXPECT_EQ(log.Matching("not saved").size(), 1u);
        continue;
      }
      ASSERT_TRUE(c.write());
      EXPECT_EQ(Read(bad), cut);
      EXPECT_EQ(Read(bad.string() + ".1"), newer);
    }
    c.start();
    EXPECT_EQ(Read(file)[0], 1) << "written again in this game's version";
  }
}

TEST_F(PlayerFilesTest, AFileFarLargerThanTheGameWritesIsNotReadAndIsMovedAsideWhole) {
  for (const PlayerFileCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const fs::path file = Folder() / c.name;
    const fs::path bad = file.string() + ".bad";
    // The whole records, then sparse zeros to one byte past the bound.
    Write(file, c.whole);
    fs::resize_file(file, (1u << 20) + 1);
    LogCapture log;
    c.start();
    EXPECT_FALSE(c.firstRead()) << "nothing of it is read";
    EXPECT_TRUE(log.Contains(std::string(c.name) + "\" is not read whole: it is 1048577 bytes, more than the 1048576"));
    ASSERT_TRUE(c.write());
    EXPECT_TRUE(log.Contains(std::string(c.name) + ".bad\""));
    EXPECT_EQ(fs::file_size(bad), (1u << 20) + 1);
    EXPECT_LT(fs::file_size(file), 4096u);
    fs::remove(bad);
    fs::remove(file);
  }
}

}  // namespace
