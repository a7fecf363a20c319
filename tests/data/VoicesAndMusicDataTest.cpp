// The bundled spoken lines and music: every line the game asks a voice for (each
// tutorial page, each bubble and conversation line of the scripts) has its entry in
// the language's voices, a named file loads, and each music track the sound script
// sets lasts long enough to be heard as music rather than restarting every moment.
#include "support/ScratchProgram.h"
#include "Managers/LocalizationTable.h"
#include "Managers/TutorialManager.h"

#include "engine/Vision.h"
#include "engine/sound/VSoundManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class VoicesAndMusicData : public ::testing::Test {
 protected:
  void SetUp() override {
    Vision::File.RemoveAllDataDirectories();
    ASSERT_TRUE(Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data"));
    VSoundManager::GlobalManager().SetInitialized(true);
  }
  void TearDown() override {
    TutorialManager::CleanInstance();
    LocalizationTable::CleanInstance();
    VSoundManager::GlobalManager().SetInitialized(false);
    Vision::File.RemoveAllDataDirectories();
  }
};

TEST_F(VoicesAndMusicData, EveryLineTheGameAsksAVoiceForHasItsEntry) {
  std::set<std::string> asked;
  // Each tutorial page, by its text key.
  TutorialManager* tutorials = TutorialManager::GetInstance();
  for (Tutorial page = tutorials->GetFirstTutorial(); !page.id.IsEmpty(); page = tutorials->GetNextTutorial(page.id)) {
    asked.insert(std::string(page.voice.AsChar()) + "_VO");
    if (asked.size() > 1000) break;
  }
  EXPECT_GE(asked.size(), 20u);
  // The scripts' bubbles (Say with a text key) and, in a script that talks, the rows
  // of its conversation tables, shaped as Talk's arguments {speaker, text key,
  // insert key, portrait, seconds, left side} (no speaker: the hero, with his suffix).
  const std::regex say(R"re(SpeechManager\.Say\([^,]+,\s*"(str_\w+)")re");
  const std::regex row(
      R"re(\{\s*(nil|"str_\w+")\s*,\s*"(str_\w+)"\s*,\s*"[^"]*"\s*,\s*(?:nil|"[^"]*")\s*,\s*[0-9.]+\s*,\s*(?:true|false)\s*\})re");
  int lines = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(BRINEMARK_SOURCE_DIR) / "data" / "scripts")) {
    if (entry.path().extension() != ".lua") continue;
    const std::string text = ScratchProgram::ReadFile(entry.path().string());
    for (std::sregex_iterator m(text.begin(), text.end(), say), end; m != end; ++m, ++lines)
      asked.insert((*m)[1].str() + "_VO");
    if (text.find("SpeechManager.Talk(") == std::string::npos) continue;
    for (std::sregex_iterator m(text.begin(), text.end(), row), end; m != end; ++m, ++lines) {
      if ((*m)[1].str() != "nil") {
        asked.insert((*m)[2].str() + "_VO");
        continue;
      }
      for (const char* hero : {"_WALKER", "_JOLIE", "_LONGSHOT"}) asked.insert((*m)[2].str() + "_VO" + hero);
    }
  }
  EXPECT_GE(lines, 4) << "the wreck's bubble and talk";

  const LocalizationTable::NarrowMap& voices =
      LocalizationTable::GetInstance()->GetDefines(LocalizationTable::DEFINES_VOICES);
  for (const std::string& key : asked) {
    SCOPED_TRACE(key);
    const auto voice = voices.find(key);
    ASSERT_NE(voice, voices.end()) << "missing from the voices of _lang_defines.txt";
    // An empty entry: the line is not spoken.
    if (voice->second.empty()) continue;
    VSmartPtr<VSoundResource> sound = VSoundManager::GlobalManager().LoadSoundResource(voice->second.c_str(), 0);
    EXPECT_NE(sound, nullptr) << voice->second;
  }
}

TEST_F(VoicesAndMusicData, EveryMusicTrackLastsLongEnoughToLoop) {
  const std::string script = ScratchProgram::ReadFile((fs::path(BRINEMARK_SOURCE_DIR) / "data" / "scripts" / "SoundScript.lua").string());
  const std::regex track(R"re(SoundManager\.(?:Set\w+Music|Add\w*Music)\("([^"]+)")re");
  int tracks = 0;
  for (std::sregex_iterator m(script.begin(), script.end(), track), end; m != end; ++m, ++tracks) {
    std::string file = (*m)[1].str();
    // The Lua text doubles its backslashes.
    for (size_t at = file.find("\\\\"); at != std::string::npos; at = file.find("\\\\", at + 1)) file.erase(at, 1);
    SCOPED_TRACE(file);
    VSmartPtr<VSoundResource> sound = VSoundManager::GlobalManager().LoadSoundResource(file.c_str(), VSOUNDRES_STREAM);
    ASSERT_NE(sound, nullptr);
    EXPECT_GE(sound->GetLength(), 20.0f);
    EXPECT_LE(sound->GetLength(), 60.0f) << "kept small";
  }
  // Menu, credits, conversation, two playlist tracks and the battle track.
  EXPECT_EQ(tracks, 6);
}

}  // namespace
