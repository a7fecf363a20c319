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
#include <tinyxml.h>

#include <filesystem>
#include <fstream>
#include <map>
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

// The key a script passes: a "str_" text as written, or a name the script gives one
// ("local LINE = "str_..."); empty when it cannot be told.
std::string LineKey(const std::string& script, std::string argument) {
  argument = std::regex_replace(argument, std::regex(R"(^\s+|\s+$)"), "");
  std::smatch m;
  if (std::regex_match(argument, m, std::regex(R"re("(str_\w+)")re"))) return m[1].str();
  if (!std::regex_match(argument, std::regex(R"(\w+)"))) return "";
  if (std::regex_search(script, m, std::regex("\\b" + argument + R"re(\s*=\s*"(str_\w+)")re"))) return m[1].str();
  return "";
}

// The figures of the scenes that speak (a SpeechComponent naming its script): every
// line their script passes to Say or Talk, written out or through a name the script
// gives it, has its entry in the voices (a hero's Talk line one per hero).
TEST_F(VoicesAndMusicData, EverySpeakingFiguresLineHasItsEntry) {
  std::set<std::string> scripts;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(BRINEMARK_SOURCE_DIR) / "data" / "scenes")) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".vscene" && extension != ".vzone") continue;
    TiXmlDocument scene;
    ASSERT_TRUE(scene.LoadFile(entry.path().string().c_str())) << entry.path();
    std::vector<const TiXmlElement*> open = {scene.RootElement()};
    while (!open.empty()) {
      const TiXmlElement* e = open.back();
      open.pop_back();
      if (!e) continue;
      for (const TiXmlElement* child = e->FirstChildElement(); child; child = child->NextSiblingElement())
        open.push_back(child);
      if (e->ValueStr() != "component" || !e->Attribute("class") || std::string(e->Attribute("class")) != "SpeechComponent")
        continue;
      for (const TiXmlElement* var = e->FirstChildElement("var"); var; var = var->NextSiblingElement("var"))
        if (var->Attribute("name") && std::string(var->Attribute("name")) == "m_szScriptFile" && var->Attribute("value"))
          scripts.insert(std::regex_replace(std::string(var->Attribute("value")), std::regex(R"(\\)"), "/"));
    }
  }
  EXPECT_GE(scripts.size(), 2u) << "the village elder and Saltmarsh's fisherman";

  const LocalizationTable::NarrowMap& voices =
      LocalizationTable::GetInstance()->GetDefines(LocalizationTable::DEFINES_VOICES);
  const std::regex call(R"(SpeechManager\.(Say|Talk)\(([^)]*)\))");
  const std::map<std::string, std::string> heroSuffix = {{"str_MAIN_CHARACTER_PIRATE", "_WALKER"},
                                                         {"str_MAIN_CHARACTER_CORSAIR", "_JOLIE"},
                                                         {"str_MAIN_CHARACTER_BUCCANEER", "_LONGSHOT"}};
  int lines = 0;
  for (const std::string& file : scripts) {
    SCOPED_TRACE(file);
    const std::string text = ScratchProgram::ReadFile((fs::path(BRINEMARK_SOURCE_DIR) / "data" / file).string());
    ASSERT_FALSE(text.empty());
    for (std::sregex_iterator m(text.begin(), text.end(), call), end; m != end; ++m, ++lines) {
      std::vector<std::string> arguments;
      std::stringstream list((*m)[2].str());
      for (std::string argument; std::getline(list, argument, ',');) arguments.push_back(argument);
      ASSERT_GE(arguments.size(), 2u) << (*m)[0];
      const std::string key = LineKey(text, arguments[1]);
      ASSERT_FALSE(key.empty()) << (*m)[0] << ": which line it speaks cannot be told";
      std::string voice = key + "_VO";
      if ((*m)[1] == "Talk") {
        const auto hero = heroSuffix.find(LineKey(text, arguments[0]));
        if (hero != heroSuffix.end()) voice += hero->second;
      }
      EXPECT_EQ(voices.count(voice), 1u) << voice << " is missing from the voices of _lang_defines.txt";
    }
  }
  EXPECT_GE(lines, 1) << "the fisherman's line";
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
