// A campaign of the bundled data started in process, with the GUI headless, a
// scratch documents folder and a fixed clock, for the save-game tests: start, end,
// save and load as the game does, and the bytes of the running game.
#pragma once

#include "code/gui/GuiFrameTesting.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CampaignShutdown.h"
#include "support/ScopedEnv.h"

#include "Managers/AchievementManager.h"
#include "Managers/ArtifactManager.h"
#include "Managers/BattleManager.h"
#include "Managers/GameContentManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/LandRadarManager.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SettingsManager.h"
#include "Managers/TownManager.h"
#include "Managers/TutorialManager.h"
#include "Managers/WildLifeManager.h"
#include "Missions/MissionManager.h"
#include "core/GameManager.h"
#include "core/RtsManager.h"
#include "core/ScriptBindings.h"
#include "core/VisMainApp.h"
#include "gui/FrameInGameMessages.h"
#include "Managers/LocalizationTable.h"

#include "engine/Vision.h"
#include "engine/os/VOs.h"
#include "engine/physics/vPhysXModule.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// Builds a campaign of the bundled data for each test, with its documents folder pointed at a
// scratch folder, and removes it again after. SetUp makes that folder and points
// ENGINE_DOCUMENTS_DIR at it, fixes the clock, seeds both random streams, installs the physics
// module and runs the one-time inits. TearDown undoes these steps roughly in reverse. Tests call
// StartCampaign first, then save and load through `saves` and compare file bytes with SlotFile,
// ReadFile and SameBytes.
class SaveGameCampaignTest : public GuiFrameTest {
 public:
  typedef std::vector<uint8_t> Bytes;

 protected:
  void SetUp() override {
    timeStep = 0.02f;
    GuiFrameTest::SetUp();
    // The process id and the test's name keep runs and tests out of each other's folders. The
    // remove_all clears what an earlier run with the same id and name left behind.
    m_docsPath = std::filesystem::temp_directory_path() /
                 ("brinemark_savegame_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_docsPath);
    std::filesystem::create_directories(m_docsPath);
    m_docs = std::make_unique<ScopedEnv>("ENGINE_DOCUMENTS_DIR", m_docsPath.c_str());
    Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data/models");
    VLocalTime t;
    // A fixed local time and fixed seeds give every run the same campaign and the same header
    // time, so saves can be compared byte for byte.
    t.year = 2011, t.month = 5, t.day = 9, t.hour = 14, t.minute = 7, t.second = 3, t.milliseconds = 45;
    VSetFixedLocalTime(&t);
    m_physics = std::make_unique<vPhysXModule>();
    vPhysXModule::SetInstance(m_physics.get());
    srand(7);
    // The engine's stream too: what earlier tests drew must not shape this campaign.
    VSeedRandom(7u);
    RegisterLuaBindings();
    RtsManager::GlobalManager().OneTimeInit();
    GameManager::GetInstance()->OneTimeInit();
    // A fatal failure here ends SetUp before `saves` is set, and gtest then skips the test body.
    ASSERT_NE(Vision::GetScriptManager()->GetGameScript(), nullptr);
    saves = SaveGameManagerProto::GetInstance();
  }

  void TearDown() override {
    // The campaign ends before its singletons and the save manager go. The environment variable is
    // restored before its folder is removed.
    EndCampaignAndStopGame();
    CleanCampaignSingletons();
    SaveGameManagerProto::CleanInstance();
    m_physics.reset();
    vPhysXModule::SetInstance(nullptr);
    Vision::GetScriptManager()->Reset();
    VSetFixedLocalTime(nullptr);
    GuiFrameTest::TearDown();
    m_docs.reset();
    std::filesystem::remove_all(m_docsPath);
  }

  // A new campaign as the main menu starts it.
  void StartCampaign() {
    gui->ShowFrame(WT_BATTLE_HUD);
    MissionManager::GlobalManager().StartCampaign();
    SettleFrames(3);
  }
  void SettleFrames(int n) {
    for (int i = 0; i < n; ++i) SceneFrame();
  }

  // For example, slot 3 with ".gam.tmp" gives <docs>/Fenwold/Brinemark/SaveGames/save3.gam.tmp.
  std::filesystem::path SlotFile(int slot, const char* ext = ".gam") const {
    return m_docsPath / "Fenwold" / "Brinemark" / "SaveGames" / ("save" + std::to_string(slot) + ext);
  }
  Bytes ReadFile(const std::filesystem::path& path) const {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void WriteFile(const std::filesystem::path& path, const Bytes& bytes) const {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    out.close();
    // The engine's cache is cleared so that a later load reads these bytes, not ones it cached
    // before.
    Vision::File.ClearCache();
  }

  // Whether the upper line of the in-game messages holds the text of the key.
  bool NoticeShown(const char* key) const {
    auto* frame = dynamic_cast<FrameInGameMessages*>(gui->FindWindowA(WT_INGAME_MESSAGES));
    if (!frame) return false;
    const std::string text = LocalizationTable::GetInstance()->GetText(key).c_str();
    // A missing text comes back as the key itself, so without this check any message holding the
    // key would count.
    if (text == key) return false;  // the key has no text
    for (const InGameMessage& m : frame->GetUpperQueue())
      if (std::string(m.text.c_str()).find(text) != std::string::npos) return true;
    return false;
  }

  // Equal bytes, or where and how they part.
  static ::testing::AssertionResult SameBytes(const Bytes& a, const Bytes& b) {
    if (a == b) return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    // The dump starts 24 bytes before the first differing byte. For example, a difference at 100
    // shows bytes 76 to 123 of each file, and one at 10 shows bytes 0 to 47.
    const size_t from = at > 24 ? at - 24 : 0;
    return ::testing::AssertionFailure() << "the bytes part at offset " << at << " (sizes " << a.size() << " and "
                                         << b.size() << "): " << archive_test::Hex(a, from, 48) << "| "
                                         << archive_test::Hex(b, from, 48);
  }

  // Set in SetUp from the manager's instance, and released by CleanInstance in TearDown.
  SaveGameManagerProto* saves = nullptr;
  std::filesystem::path m_docsPath;
  std::unique_ptr<ScopedEnv> m_docs;
  std::unique_ptr<vPhysXModule> m_physics;
};
