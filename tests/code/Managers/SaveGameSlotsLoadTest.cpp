// The slots in a running campaign: the automatic save, the reload after a lost
// campaign, and files of the older save versions that the game still reads.
#include "SaveGameCampaignFixture.h"
#include "support/SaveFileBytes.h"

#include "Managers/PauseManager.h"
#include "entities/PlayerStats.h"
#include "gui/CeguiCompat.h"

#include "engine/core/VScriptManager.h"
#include "engine/render/VImageMap.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using archive_test::ByteWriter;
using archive_test::SaveBytes;

TEST_F(SaveGameCampaignTest, TheAutomaticSaveWaitsForTheLoadingScreenThenWritesSlotTwenty) {
  StartCampaign();
  gui->ShowLoadingScreen();
  ASSERT_TRUE(gui->IsLoadingScreenVisible());
  saves->RequestAutoSave(true);
  SettleFrames(3);
  EXPECT_FALSE(std::filesystem::exists(SlotFile(20)));
  EXPECT_TRUE(saves->IsAutoSaveRequested());

  gui->HideLoadingScreen(5.0f, 0.0f);
  for (int i = 0; i < 200 && gui->IsLoadingScreenVisible(); ++i) SceneFrame();
  ASSERT_FALSE(gui->IsLoadingScreenVisible());
  SceneFrame();
  EXPECT_TRUE(std::filesystem::exists(SlotFile(20)));
  EXPECT_FALSE(saves->IsAutoSaveRequested());
  EXPECT_EQ(saves->GetNewestSlot(), 20);

  // AutoSave saves at once and clears the request.
  std::filesystem::remove(SlotFile(20));
  saves->RequestAutoSave(true);
  saves->AutoSave();
  EXPECT_TRUE(std::filesystem::exists(SlotFile(20)));
  EXPECT_FALSE(saves->IsAutoSaveRequested());
  // An automatic save that cannot be written says so (the request is spent).
  EXPECT_FALSE(NoticeShown("str_SAVE_GAME_FAILED"));
  std::filesystem::create_directories(SlotFile(20, ".gam.tmp"));
  saves->RequestAutoSave(true);
  SceneFrame();
  EXPECT_FALSE(saves->IsAutoSaveRequested());
  EXPECT_TRUE(NoticeShown("str_SAVE_GAME_FAILED"));
}

// How long ago the running campaign was last saved, as the game script asks it
// before telling a new captain to save: counted from the last save that was
// written, by the engine's clock; none in a campaign started anew.
TEST_F(SaveGameCampaignTest, TheTimeSinceTheLastSaveCountsFromTheLastSaveWrittenInThisCampaign) {
  StartCampaign();
  lua_State* L = Vision::GetScriptManager()->GetMasterState();
  const auto sinceSave = [L] {
    if (luaL_dostring(L, "return GameManager.GetSecondsSinceSave()") != 0) return -99.0;
    const double seconds = lua_tonumber(L, -1);
    lua_settop(L, 0);
    return seconds;
  };
  EXPECT_EQ(sinceSave(), -1.0);
  ASSERT_EQ(saves->SaveGame(3), 1);
  EXPECT_NEAR(sinceSave(), 0.0, 1e-4);
  SettleFrames(50);
  EXPECT_NEAR(sinceSave(), 1.0, 1e-3);
  // A save that is not written leaves the count as it was.
  std::filesystem::create_directories(SlotFile(4, ".gam.tmp"));
  ASSERT_EQ(saves->SaveGame(4), 0);
  EXPECT_NEAR(sinceSave(), 1.0, 1e-3);
  ASSERT_EQ(saves->SaveGame(20), 1);
  EXPECT_NEAR(sinceSave(), 0.0, 1e-4) << "an automatic save counts";

  MissionManager::GlobalManager().EndCampaign(false, false);
  StartCampaign();
  EXPECT_EQ(sinceSave(), -1.0);
}

// The captain has fallen: the tale goes on from the newest save; without one that
// loads it ends at the title.
TEST_F(SaveGameCampaignTest, ALostCampaignComesBackFromTheNewestSaveOrEndsAtTheTitle) {
  StartCampaign();
  PlayerStats* player = GameSessionManager::GetInstance()->GetPlayer();
  const int start = player->GetMoney();
  player->AddMoney(100);
  ASSERT_EQ(saves->SaveGame(7), 1);
  VLocalTime later;
  later.year = 2011, later.month = 5, later.day = 9, later.hour = 15;
  VSetFixedLocalTime(&later);
  player->AddMoney(100);
  ASSERT_EQ(saves->SaveGame(2), 1);
  GameSessionManager::GetInstance()->GetPlayer()->AddMoney(5000);

  // The line of the fall goes with the lost game; the restored one says it is the
  // last save.
  gui->ShowMessage("str_GAME_OVER", 5.0f, 2.0f);
  gui->ShowAdditionalMessage("", 5.0f, 2.0f);
  GameManager::GetInstance()->PlayerDiedLoadSave(0.01f);
  SceneFrame();
  EXPECT_TRUE(log.Contains("LoadSlotIntoNewCampaign(2)"));
  EXPECT_FALSE(NoticeShown("str_GAME_OVER"));
  EXPECT_TRUE(NoticeShown("str_LAST_SAVE_LOADED"));
  const auto* messages = dynamic_cast<FrameInGameMessages*>(gui->FindWindowA(WT_INGAME_MESSAGES));
  ASSERT_NE(messages, nullptr);
  EXPECT_EQ(messages->GetUpperQueue().size(), 1u);
  EXPECT_TRUE(messages->GetCenterQueue().empty());
  EXPECT_EQ(GameSessionManager::GetInstance()->GetPlayer()->GetMoney(), start + 200);
  EXPECT_FALSE(gui->IsWindowVisible(WT_MAIN_MENU));
  EXPECT_TRUE(gui->IsWindowVisible(WT_BATTLE_HUD));
  // The loaded game shows: the loading screen of the load goes.
  for (int i = 0; i < 200 && gui->IsLoadingScreenVisible(); ++i) SceneFrame();
  EXPECT_FALSE(gui->IsLoadingScreenVisible());
  EXPECT_EQ(gui->FindWindowA(WT_FADE_OUT), nullptr);

  struct Case {
    const char* what;
    std::function<void()> spoil;
  } cases[] = {
      // Damaged: the check of the whole file refuses it before anything changes.
      {"the newest save is damaged", [&] { std::filesystem::resize_file(SlotFile(2), 100); }},
      // No save at all: nothing to load.
      {"no save", [&] {
         std::filesystem::remove(SlotFile(2));
         std::filesystem::remove(SlotFile(7));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (gui->IsWindowVisible(WT_MAIN_MENU)) {
      // A new game from the title.
      gui->CloseWindow(WT_MAIN_MENU, false);
      StartCampaign();
    }
    c.spoil();
    Vision::File.ClearCache();
    log.Clear();
    GameManager::GetInstance()->PlayerDiedLoadSave(0.01f);
    SceneFrame();
    SceneFrame();
    // The tale has ended: the title, with no campaign started afresh under it.
    EXPECT_EQ(log.Matching("MissionManager::EndCampaign(1, 0)").size(), 1u);
    EXPECT_FALSE(log.Contains("MissionManager::StartCampaign()"));
    EXPECT_TRUE(gui->IsWindowVisible(WT_MAIN_MENU));
    EXPECT_FALSE(gui->IsWindowVisible(WT_BATTLE_HUD));
    EXPECT_EQ(gui->FindWindowA(WT_FADE_OUT), nullptr);
  }
}

// A good slot loaded from the in-game menu by the player's clicks, at sea and ashore:
// the game read, the loading screen of the campaign started for it fades and both
// pauses end, as after a load from the title; Escape opens the menu again.
TEST_F(SaveGameCampaignTest, AGoodSaveLoadedFromTheInGameMenuPlaysOnAtSeaAndAshore) {
  StartCampaign();
  PauseManager* pause = PauseManager::GetInstance();
  auto settle = [&] {
    for (int i = 0; i < 200 && (gui->IsLoadingScreenVisible() || pause->IsAnyPaused()); ++i) SceneFrame();
  };
  gui->HideLoadingScreen(5.0f, 1.0f);
  settle();
  PlayerStats* player = GameSessionManager::GetInstance()->GetPlayer();
  player->AddMoney(100);
  const int saved = player->GetMoney();
  ASSERT_EQ(saves->SaveGame(1), 1);
  auto widget = [&](WINDOW_TYPES type, const char* name) {
    BaseWindow* frame = gui->FindWindowA(type);
    return frame ? frame->GetComponent(name) : nullptr;
  };

  for (const bool ashore : {false, true}) {
    SCOPED_TRACE(ashore ? "ashore" : "at sea");
    GameManager* game = GameManager::GetInstance();
    if (ashore) {
      game->Teleport("town_saltmarsh");
      settle();
      ASSERT_TRUE(game->IsPlayerOnLand());
    }
    GameSessionManager::GetInstance()->GetPlayer()->AddMoney(50);
    ASSERT_FALSE(gui->IsLoadingScreenVisible());
    ASSERT_FALSE(pause->IsAnyPaused());
    log.Clear();

    Key(VGLK_ESC, 0x01);
    ASSERT_TRUE(gui->IsWindowVisible(WT_INGAME_MENU));
    EXPECT_TRUE(pause->IsFullPaused());
    Click(widget(WT_INGAME_MENU, "IngameMenu/ButtonLoad"));
    ASSERT_TRUE(gui->IsWindowVisible(WT_SAVE_LOAD));
    Click(widget(WT_SAVE_LOAD, "MenuLoad/Window/BtnLoad"));
    ASSERT_TRUE(log.Contains("LoadSlotIntoNewCampaign(1): "));
    EXPECT_EQ(GameSessionManager::GetInstance()->GetPlayer()->GetMoney(), saved);
    EXPECT_FALSE(game->IsPlayerOnLand());

    settle();
    EXPECT_FALSE(gui->IsLoadingScreenVisible());
    EXPECT_FALSE(pause->IsFullPaused());
    EXPECT_FALSE(pause->IsGamePaused());
    EXPECT_TRUE(log.Contains("PauseManager: game pause off"));
    EXPECT_EQ(gui->FindWindowA(WT_INGAME_MENU), nullptr);
    EXPECT_EQ(gui->FindWindowA(WT_SAVE_LOAD), nullptr);
    ASSERT_NE(gui->GetCurrentFrame(), nullptr);
    EXPECT_EQ(gui->GetCurrentFrame()->GetWindowType(), WT_BATTLE_HUD);
    // The menu opens and closes again, and its pause ends with it.
    Key(VGLK_ESC, 0x01);
    EXPECT_TRUE(gui->IsWindowVisible(WT_INGAME_MENU));
    Key(VGLK_ESC, 0x01);
    settle();
    EXPECT_FALSE(pause->IsAnyPaused());
  }
}

// A slot whose file is cut short, chosen in the in-game menu by the player's clicks:
// it is refused before anything ends, the running game plays on, and a notice says so.
TEST_F(SaveGameCampaignTest, ADamagedSlotChosenInTheInGameMenuLeavesTheRunningGame) {
  StartCampaign();
  PauseManager* pause = PauseManager::GetInstance();
  gui->HideLoadingScreen(5.0f, 1.0f);
  for (int i = 0; i < 200 && (gui->IsLoadingScreenVisible() || pause->IsAnyPaused()); ++i) SceneFrame();
  ASSERT_EQ(saves->SaveGame(1), 1);
  const Bytes good = ReadFile(SlotFile(1));
  WriteFile(SlotFile(1), Bytes(good.begin(), good.begin() + (std::ptrdiff_t)good.size() / 2));
  GameSessionManager::GetInstance()->GetPlayer()->AddMoney(50);
  const int money = GameSessionManager::GetInstance()->GetPlayer()->GetMoney();
  auto widget = [&](WINDOW_TYPES type, const char* name) {
    BaseWindow* frame = gui->FindWindowA(type);
    return frame ? frame->GetComponent(name) : nullptr;
  };

  Key(VGLK_ESC, 0x01);
  Click(widget(WT_INGAME_MENU, "IngameMenu/ButtonLoad"));
  ASSERT_TRUE(gui->IsWindowVisible(WT_SAVE_LOAD));
  Click(widget(WT_SAVE_LOAD, "MenuLoad/Window/BtnLoad"));
  EXPECT_TRUE(log.Contains("LoadSlotIntoNewCampaign(1): the save game cannot be loaded"));
  EXPECT_TRUE(NoticeShown("str_LOAD_GAME_FAILED"));
  EXPECT_EQ(GameSessionManager::GetInstance()->GetPlayer()->GetMoney(), money);
  SceneFrame();
  EXPECT_EQ(gui->FindWindowA(WT_SAVE_LOAD), nullptr);
  EXPECT_EQ(gui->FindWindowA(WT_INGAME_MENU), nullptr);
  ASSERT_NE(gui->GetCurrentFrame(), nullptr);
  EXPECT_EQ(gui->GetCurrentFrame()->GetWindowType(), WT_BATTLE_HUD);
  EXPECT_FALSE(pause->IsAnyPaused());
}

// A file of an older save version: the header the version carries, no nations and
// entities, then the blocks of the running managers that the version holds.
struct OldFile {
  int version;
  int badBlock = 0;  // a block written newer than its reader: 23 land radar, 25 tutorials
};

SaveGameCampaignTest::Bytes OldSaveFile(const OldFile& f) {
  save_test::Header h;
  h.saveVersion = f.version;
  ByteWriter w;
  w.Raw(std::string(reinterpret_cast<const char*>(save_test::SaveFile(h).data()), save_test::SaveFile(h).size()));
  w.I32(0).I32(0);
  if (f.version < 5) w.F32(99.0f);
  auto block = [&](int field, const SaveGameCampaignTest::Bytes& bytes) {
    SaveGameCampaignTest::Bytes b = bytes;
    if (field == f.badBlock) b[8] = 99;
    w.Raw(std::string(b.begin(), b.end()));
  };
  block(19, SaveBytes([](VArchive& ar) { TownManager::GetInstance()->SerializeX(ar); }));
  block(20, SaveBytes([](VArchive& ar) { MissionManager::GlobalManager().SerializeX(ar); }));
  block(21, SaveBytes([](VArchive& ar) { GameSessionManager::GetInstance()->SerializeX(ar); }));
  block(22, SaveBytes([](VArchive& ar) { BattleManager::GetInstance()->SerializeX(ar); }));
  if (f.version >= 3) block(23, SaveBytes([](VArchive& ar) { LandRadarManager::GetInstance()->SerializeX(ar); }));
  if (f.version >= 4) block(24, SaveBytes([](VArchive& ar) { GameContentManager::GetInstance()->SerializeX(ar); }));
  if (f.version >= 6) block(25, SaveBytes([](VArchive& ar) { TutorialManager::GetInstance()->SerializeX(ar); }));
  w.Str("EOA");
  return w;
}

TEST_F(SaveGameCampaignTest, OlderSaveVersionsReadTheBlocksTheyHold) {
  StartCampaign();
  struct Case {
    OldFile file;
    int loads;
  } cases[] = {
      // Version 6: no stamp, hero, downloadable level, artifacts or achievements; the
      // tutorials' block is read (a newer one fails the file).
      {{6}, 1},
      {{6, 25}, 0},
      // Version 3: no content or tutorial block, the land radar's block is read, and
      // the float after the object records is dropped.
      {{3}, 1},
      {{3, 23}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.file.version << " bad block " << c.file.badBlock);
    WriteFile(SlotFile(6), OldSaveFile(c.file));
    gui->SetSelectedPlayerCharacter(2);
    saves->SetHighestDlcLevelPassed(5);
    EXPECT_EQ(saves->LoadSlotIntoNewCampaign(6), c.loads);
    if (!c.loads) continue;
    EXPECT_EQ(gui->GetSelectedPlayerCharacter(), 2);
    EXPECT_EQ(saves->GetHighestDlcLevelPassed(), 5);
    EXPECT_FLOAT_EQ(GameManager::GetInstance()->GetWorldTime(), 3.0f);
    EXPECT_FLOAT_EQ(Vision::Timer.GetTime(), 12.5f);
  }
}

}  // namespace

namespace {

// Headless the screen cannot be read: a save keeps the slot's old preview. A preview
// as a save writes it is the picture the load screens show.
TEST_F(SaveGameCampaignTest, PreviewsKeepTheirOldPictureHeadlessAndLoadAsTheLoadScreensImage) {
  StartCampaign();
  VImageMap picture(320, 200, std::vector<uint8_t>(320 * 200 * 3, 90));
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(picture.EncodeJpeg(70, jpeg));
  WriteFile(SlotFile(7, ".jpg"), jpeg);
  ASSERT_EQ(saves->SaveGame(7), 1);
  EXPECT_EQ(ReadFile(SlotFile(7, ".jpg")), jpeg);
  EXPECT_EQ(saves->SaveGame(8), 1);
  EXPECT_FALSE(std::filesystem::exists(SlotFile(8, ".jpg")));

  saves->RefreshAllSlots();
  const std::string path = saves->GetSlotInfo(6).m_sThumbnailPath.AsChar();
  ASSERT_FALSE(path.empty());
  ASSERT_TRUE(CeguiCompat::CreateImagesetFromFile("PreviewScreenShot", path, "absolute"));
  const CEGUI::Image& image = CEGUI::ImageManager::getSingleton().get("PreviewScreenShot/full_image");
  EXPECT_FLOAT_EQ(image.getRenderedSize().d_width, 320.0f);
  EXPECT_FLOAT_EQ(image.getRenderedSize().d_height, 200.0f);
  CeguiCompat::DestroyImageset("PreviewScreenShot");
  ExpectNoCeguiFailure();
}

}  // namespace
