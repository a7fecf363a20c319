// The title screen: what it shows, its transitions and their timing (with the
// animations of Animations.ceanim), the ways into a game and out of the program,
// the link buttons and the video after a device reset.
#include "GuiFrameTesting.h"
#include "support/SaveFileBytes.h"
#include "support/ScopedEnv.h"

#include "Managers/MusicManager.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SpeechManager.h"
#include "core/VisMainApp.h"
#include "gui/CeguiCompat.h"
#include "gui/FrameLoadingScreen.h"
#include "gui/FrameMainMenu.h"
#include "gui/FrameMenuLoad.h"
#include "gui/VideoPlayer.h"
#include "engine/render/VDeviceReset.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <functional>
#include <string>
#include <vector>

namespace {

float Duration(const char* animation) {
  CEGUI::AnimationManager& manager = CEGUI::AnimationManager::getSingleton();
  return manager.isAnimationPresent(animation) ? manager.getAnimation(animation)->getDuration() : 0.0f;
}

std::string Property(CEGUI::Window* window, const char* name) {
  std::string value;
  CeguiCompat::GetProperty(window, name, value);
  return value;
}

class FrameMainMenuTest : public GuiFrameTest {
 protected:
  void SetUp() override {
    GuiFrameTest::SetUp();
    // Saves are looked for in a folder of this test's own.
    documents = std::filesystem::temp_directory_path() / ("brinemark_menu_" + std::to_string(getpid()));
    std::filesystem::remove_all(documents);
    std::filesystem::create_directories(documents);
    docsEnv = std::make_unique<ScopedEnv>("ENGINE_DOCUMENTS_DIR", documents.c_str());
    app = VisMainApp::GetInstance();
    // Exit asks the running application to quit.
    Vision::SetApplication(app);
    s_pass = nullptr;
    VisionApp_cl::SetEventPump([](VisionApp_cl&) {
      if (s_pass) s_pass();
    });
  }
  void TearDown() override {
    VisionApp_cl::SetEventPump(nullptr);
    s_pass = nullptr;
    Vision::SetApplication(nullptr);
    VisMainApp::CleanInstance();
    GuiFrameTest::TearDown();
    SaveGameManagerProto::CleanInstance();
    docsEnv.reset();
    std::filesystem::remove_all(documents);
  }

  FrameMainMenu* OpenMenu() {
    gui->ShowFrame(WT_MAIN_MENU);
    return Get<FrameMainMenu>(WT_MAIN_MENU);
  }
  // Records a non-fatal failure carrying the widget name when the layout lacks it, so a missing
  // widget is reported by name; the null pointer is still handed back to the caller.
  CEGUI::Window* Widget(FrameMainMenu* menu, const char* name) {
    CEGUI::Window* window = menu->GetComponent(name);
    EXPECT_NE(window, nullptr) << name;
    return window;
  }

  // Frames until the menu rests in a state that waits for input (or is gone);
  // the states passed on the way are recorded.
  void RunUntilWaiting(std::vector<int>* states = nullptr, int guard = 2000) {
    // The guard of 2000 frames bounds the wait; running out adds a failure instead of aborting, so
    // the test goes on and reports its later expectations too.
    for (int i = 0; i < guard; ++i) {
      // The menu is looked up again each frame because a transition such as starting a new game
      // closes it; the loop then returns with the states seen so far.
      auto* menu = static_cast<FrameMainMenu*>(gui->FindWindowA(WT_MAIN_MENU));
      if (!menu) return;
      const int state = menu->GetState();
      // A state is recorded only when it differs from the last one recorded, so {MMS_NEW_GAME,
      // MMS_CHARACTER_SELECTION_IN} means each state held for one or more frames.
      if (states && (states->empty() || states->back() != state)) states->push_back(state);
      const bool waiting = state == MMS_IDLE || state == MMS_CHARACTER_SELECTION_IN || state == MMS_LOAD_SCREEN_IN ||
                           state == MMS_CREDITS_ROLL || state == MMS_WEAPON_SELECTION_IN;
      // Both conditions are needed: a waiting state can be entered while its fade-in timer still
      // runs, and input is refused until that timer is exactly zero.
      if (waiting && menu->GetTransitionTimer() == 0.0f) return;
      SceneFrame();
    }
    ADD_FAILURE() << "the menu never came to rest";
  }
  // Returns the menu only after its opening transition has finished, so clicks made by the caller
  // are accepted.
  FrameMainMenu* OpenMenuAndWait() {
    FrameMainMenu* menu = OpenMenu();
    RunUntilWaiting();
    return menu;
  }

  // Writes save<slot>.gam, for example save5.gam for slot 5, into the SaveGames folder under the
  // test's own documents folder; the file holds only what save_test::SaveFile builds from the
  // header.
  void WriteSave(int slot, const save_test::Header& header) {
    const std::filesystem::path folder = documents / "Fenwold" / "Brinemark" / "SaveGames";
    std::filesystem::create_directories(folder);
    const archive_test::Bytes bytes = save_test::SaveFile(header);
    std::ofstream(folder / ("save" + std::to_string(slot) + ".gam"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    // Clears the engine's file cache so the next lookup of the saves folder sees the file just
    // written.
    Vision::File.ClearCache();
  }

  // Static so that the captureless lambda handed to SetEventPump can reach it; it is called once
  // per event-pump pass while set.
  static inline std::function<void()> s_pass;
  VisMainApp* app = nullptr;
  std::filesystem::path documents;
  std::unique_ptr<ScopedEnv> docsEnv;
};

// The loading screen is shown first so the test can see that opening the menu starts hiding it.
TEST_F(FrameMainMenuTest, OpensWithVersionVideoAndHiddenExtrasAndNoGameToContinue) {
  gui->ShowLoadingScreen();
  FrameMainMenu* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(gui->GetCurrentFrame(), menu);
  EXPECT_EQ(menu->GetState(), MMS_IDLE);
  // The menu video's start lets the loading screen fade.
  EXPECT_TRUE(gui->GetLoadingScreen()->IsHiding());

  CEGUI::Window* version = Widget(menu, "MainMenu/Version");
  EXPECT_EQ(CeguiCompat::ToUtf8(version->getText()), "Brinemark 1,0,2,7542 2011/08/06 02:17:32");
  EXPECT_TRUE(version->isVisible());
  for (const char* hidden : {"MainMenu/DLC/Level1", "MainMenu/DLC/Level2", "MainMenu/DLC/Level3",
                             "MainMenu/DLC/Level4", "MainMenu/CreditsBG"})
    EXPECT_FALSE(Widget(menu, hidden)->isVisible()) << hidden;
  // No save game: nothing to continue or load.
  EXPECT_TRUE(Widget(menu, "MainMenu/Menu/ButtonContinue")->isDisabled());
  EXPECT_TRUE(Widget(menu, "MainMenu/Menu/ButtonLoad")->isDisabled());
  EXPECT_FALSE(Widget(menu, "MainMenu/Menu/ButtonStart")->isDisabled());
  // Rise on click is off for these windows, so clicking them does not bring them to the front over
  // their siblings.
  for (const char* name : {"MainMenu/Menu/ButtonStart", "MainMenu/SocialPanel/Www", "MainMenu/CreditsBG"})
    EXPECT_FALSE(Widget(menu, name)->isRiseOnClickEnabled()) << name;

  // The background shows the menu video, which takes new frames as the menu runs.
  EXPECT_EQ(Property(Widget(menu, "MainMenu/BackGround"), "Image"), "VideoImage/full_image");
  ASSERT_NE(menu->GetVideoPlayer(), nullptr);
  // Five frames with at least three shown leaves room for frames passed before the video delivers
  // its first image.
  for (int i = 0; i < 5; ++i) SceneFrame();
  EXPECT_EQ(menu->GetVideoPlayer()->GetState(), VideoPlayer_cl::STATE_PLAYING);
  EXPECT_GE(menu->GetVideoPlayer()->GetShownFrameCount(), 3);
  ExpectNoCeguiFailure();
}

// While the transition timer runs, both clicks and StartTransition are refused; the state stays
// where it was.
TEST_F(FrameMainMenuTest, AClickDuringATransitionIsRefused) {
  FrameMainMenu* menu = OpenMenu();
  // The opening runs: Start does nothing yet.
  ASSERT_GT(menu->GetTransitionTimer(), 0.0f);
  Click(Widget(menu, "MainMenu/Menu/ButtonStart"));
  EXPECT_EQ(menu->GetState(), MMS_IDLE);

  RunUntilWaiting();
  Click(Widget(menu, "MainMenu/Menu/ButtonStart"));
  EXPECT_EQ(menu->GetState(), MMS_NEW_GAME);
  // Credits is refused during the new-game transition, and StartTransition reports the refusal by
  // returning false.
  Click(Widget(menu, "MainMenu/Menu/Credits"));
  EXPECT_EQ(menu->GetState(), MMS_NEW_GAME);
  EXPECT_FALSE(menu->StartTransition(MMS_QUIT));
  // ResetTimer lets the next one through at once.
  menu->ResetTimer();
  EXPECT_TRUE(menu->StartTransition(MMS_BUTTONS_IN));
}

TEST_F(FrameMainMenuTest, TheSelectionFadesInOnlyWhenTheLastLinkButtonHasFadedOut) {
  FrameMainMenu* menu = OpenMenuAndWait();
  // The www button is the last link button to fade out, so its fade-out length sets how long the
  // new-game step lasts.
  const float last = Duration("MainMenu_ButtonFadeOut_www");
  ASSERT_GT(last, 0.0f);
  Click(Widget(menu, "MainMenu/Menu/ButtonStart"));
  EXPECT_FLOAT_EQ(menu->GetTransitionTimer(), last);
  int frames = 0;
  while (menu->GetState() == MMS_NEW_GAME && frames < 1000) {
    SceneFrame();
    ++frames;
  }
  EXPECT_EQ(menu->GetState(), MMS_CHARACTER_SELECTION_IN);
  // Expected frames are the duration divided by the step, rounded up; with 0.5 s and 1/60 s that
  // is 30, and the 1e-4 keeps float error such as 30.000002 from rounding up to 31.
  EXPECT_EQ(frames, (int)std::ceil(last / timeStep - 1e-4f));
  // The selection lives inside the menu while it is shown.
  BaseWindow* selection = gui->FindWindowA(WT_CHARACTER_SELECTION);
  // Checked only when the selection frame and its root window exist.
  if (selection && selection->GetRootWindow()) {
    EXPECT_EQ(selection->GetRootWindow()->getParent(), menu->GetRootWindow());
  }
}

TEST_F(FrameMainMenuTest, ANewGameStartsTheCampaignTheHerosCutsceneAndAQuietConversation) {
  struct Case {
    int hero;
    const char* clip;  // the cutscene played
  };
  // Any value but 1 or 2 gives the third hero.
  for (const Case& c : {Case{1, "cutscenes/cutscene1_walker.wmv"}, Case{2, "cutscenes/cutscene1_jolie.wmv"},
                        Case{3, "cutscenes/cutscene1_jack.wmv"}, Case{7, "cutscenes/cutscene1_jack.wmv"}}) {
    SCOPED_TRACE(c.hero);
    // A new capture for each case, so the count of started videos and the StartCampaign line
    // belong to this case only.
    LogCapture campaign;
    // Ends any conversation left over from the previous case, so IsInConversation below reflects
    // this new game alone.
    SpeechManager::GetInstance()->EndConversation();
    FrameMainMenu* menu = OpenMenuAndWait();
    std::vector<int> states;
    Click(Widget(menu, "MainMenu/Menu/ButtonStart"));
    RunUntilWaiting(&states);
    // The selection opens on Walker; the hero is chosen after that.
    gui->SetSelectedPlayerCharacter(c.hero);
    // What the two selection screens do on Accept.
    menu->StartTransition(MMS_CHARACTER_SELECTION_ACCEPT);
    RunUntilWaiting(&states);
    menu->StartTransition(MMS_WEAPON_SELECTION_ACCEPT);

    bool shown = false;
    bool campaignFirst = false;
    // The hook stops updating once a visible screen mask shows a texture with pixels;
    // campaignFirst is last set on that pass, so it tells whether StartCampaign had been logged by
    // the time the video first appeared.
    s_pass = [&] {
      if (shown) return;
      for (VisScreenMask_cl* mask : VisScreenMask_cl::GetVisibleMasks()) {
        const VTextureObject* texture = mask->GetTextureObject();
        shown |= texture && !texture->GetPixels().empty();
      }
      campaignFirst = campaign.Contains("MissionManager::StartCampaign()");
    };
    RunUntilWaiting(&states);
    s_pass = nullptr;

    // The sequence ends in MMS_NONE because the menu closes itself, which also ends
    // RunUntilWaiting.
    EXPECT_EQ(states, (std::vector<int>{MMS_NEW_GAME, MMS_CHARACTER_SELECTION_IN, MMS_CHARACTER_SELECTION_ACCEPT,
                                        MMS_WEAPON_SELECTION_IN, MMS_WEAPON_SELECTION_ACCEPT, MMS_START_NEW_GAME,
                                        MMS_NONE}));
    EXPECT_TRUE(shown);
    // Exactly one video is started for the new game.
    EXPECT_EQ(campaign.Matching("VideoPlayer: playing ").size(), 1u);
    EXPECT_TRUE(campaign.Contains(std::string("VideoPlayer: playing ") + c.clip)) << c.clip;
    EXPECT_TRUE(campaignFirst);
    EXPECT_TRUE(SpeechManager::GetInstance()->IsInConversation());
    EXPECT_FALSE(SpeechManager::GetInstance()->WantsPause());
    EXPECT_FALSE(MusicManager::GetInstance()->IsPaused());
    EXPECT_EQ(gui->FindWindowA(WT_MAIN_MENU), nullptr);
  }
}

TEST_F(FrameMainMenuTest, BackStepsAndTheCreditsReturnToTheIdleMenu) {
  MusicManager* music = MusicManager::GetInstance();
  // Music files are set so the music type can be checked during the credits and the opening.
  music->SetMenuMusic("music\\menu.ogg", 1.0f);
  music->SetCreditsMusic("music\\credits.ogg", 1.0f);
  FrameMainMenu* menu = OpenMenuAndWait();
  struct Step {
    int start;
    std::vector<int> passed;  // states seen until the menu waits again
  };
  // Each step starts from the state the previous step left the menu waiting in, which is why the
  // order of the table matters.
  const Step steps[] = {
      {MMS_NEW_GAME, {MMS_NEW_GAME, MMS_CHARACTER_SELECTION_IN}},
      {MMS_CHARACTER_SELECTION_ACCEPT, {MMS_CHARACTER_SELECTION_ACCEPT, MMS_WEAPON_SELECTION_IN}},
      {MMS_WEAPON_SELECTION_BACK, {MMS_WEAPON_SELECTION_BACK, MMS_CHARACTER_SELECTION_IN}},
      {MMS_CHARACTER_SELECTION_BACK, {MMS_CHARACTER_SELECTION_BACK, MMS_BUTTONS_IN, MMS_IDLE}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.start);
    // ASSERT, because every later step depends on this transition being accepted.
    ASSERT_TRUE(menu->StartTransition(step.start));
    std::vector<int> states;
    RunUntilWaiting(&states);
    EXPECT_EQ(states, step.passed);
  }
  // Removed sub-frames go after the GUI update.
  SceneFrame();
  EXPECT_EQ(gui->FindWindowA(WT_CHARACTER_SELECTION), nullptr);
  EXPECT_EQ(gui->FindWindowA(WT_SPECIAL_WEAPON), nullptr);

  // The credits roll over the opened curtains to the credits music; a click on
  // them closes the curtains, then the whole opening runs again to the menu
  // music, the link buttons included.
  CEGUI::Window* credits = Widget(menu, "MainMenu/CreditsBG");
  ASSERT_TRUE(menu->StartTransition(MMS_CREDITS));
  // Seeded with the starting state, since the loop below records only changes seen after a frame.
  std::vector<int> states{menu->GetState()};
  float openingTimer = 0.0f;
  bool clicked = false;
  // The loop stops once the credits have been clicked and the menu is idle again, or after 1000
  // frames.
  for (int i = 0; i < 1000 && !(clicked && menu->GetState() == MMS_IDLE); ++i) {
    SceneFrame();
    const int state = menu->GetState();
    if (states.back() == state) continue;
    states.push_back(state);
    if (state == MMS_CREDITS_ROLL) {
      EXPECT_TRUE(credits->isVisible());
      EXPECT_EQ(music->GetMusicType(), MusicManager::MUSIC_CREDITS);
      // Waits for the roll's timer to reach zero, because a click during a running transition
      // would be refused.
      RunUntilWaiting();
      Click(credits);
      clicked = true;
      // The click changes the state outside SceneFrame, so the new state is recorded here; the
      // frames that follow record the later changes.
      states.push_back(menu->GetState());
    } else if (state == MMS_OPENING) {
      openingTimer = menu->GetTransitionTimer();
      EXPECT_EQ(music->GetMusicType(), MusicManager::MUSIC_MENU);
    }
  }
  EXPECT_EQ(states, (std::vector<int>{MMS_CREDITS, MMS_CREDITS_ROLL, MMS_CREDITS_END, MMS_OPENING, MMS_IDLE}));
  // The opening's timer starts at the length of the www fade-in, the last link button to appear.
  EXPECT_FLOAT_EQ(openingTimer, Duration("MainMenu_ButtonFadeIn_www"));
  EXPECT_FALSE(credits->isVisible());
}

TEST_F(FrameMainMenuTest, HoweverTheOptionsCloseTheButtonsFadeBackIn) {
  // The options screen is closed in three ways: a removal request, outright destruction, and
  // releasing Escape.
  const std::vector<std::pair<const char*, std::function<void()>>> closers = {
      {"removal request", [&] { gui->CloseWindow(WT_OPTIONS, false); }},
      {"destroyed", [&] { gui->CloseWindow(WT_OPTIONS, true); }},
      {"Escape released", [&] { Key(VGLK_ESC, CEGUI::Key::Escape); }},
  };
  FrameMainMenu* menu = OpenMenuAndWait();
  for (const auto& closer : closers) {
    SCOPED_TRACE(closer.first);
    Click(Widget(menu, "MainMenu/Menu/ButtonSettings"));
    ASSERT_EQ(menu->GetState(), MMS_OPTIONS);
    // Waits up to 200 frames for the options window to become visible while the menu stays in
    // MMS_OPTIONS.
    for (int i = 0; i < 200 && menu->GetState() == MMS_OPTIONS && !gui->IsWindowVisible(WT_OPTIONS); ++i) SceneFrame();
    ASSERT_TRUE(gui->IsWindowVisible(WT_OPTIONS)) << "the options screen's layout is lost";
    // A few more frames check that the menu does not leave MMS_OPTIONS on its own before the
    // screen is closed.
    for (int i = 0; i < 5; ++i) SceneFrame();
    EXPECT_EQ(menu->GetState(), MMS_OPTIONS);
    closer.second();
    std::vector<int> states;
    RunUntilWaiting(&states);
    EXPECT_EQ(states, (std::vector<int>{MMS_OPTIONS, MMS_BUTTONS_IN, MMS_IDLE}));
  }
}

TEST_F(FrameMainMenuTest, ContinueLetsGoOfTheVideoAtOnceThenStartsTheCampaignAndTheNewestSave) {
  FrameMainMenu* menu = OpenMenuAndWait();
  // Continue is disabled without a save: its transition is started directly.
  ASSERT_TRUE(menu->StartTransition(MMS_CONTINUE));
  SceneFrame();
  // One frame after Continue, the video player, its texture and the VideoImage imageset are all
  // gone, before the transition ends.
  EXPECT_EQ(menu->GetVideoPlayer(), nullptr);
  EXPECT_EQ(menu->GetVideoTexture(), nullptr);
  EXPECT_FALSE(CeguiCompat::IsImagesetDefined("VideoImage"));
  EXPECT_GT(menu->GetTransitionTimer(), 0.0f);
  // The campaign has not started while the transition timer still runs.
  EXPECT_FALSE(log.Contains("MissionManager::StartCampaign()"));

  // Without a save nothing is started: the menu opens again and the video comes back.
  std::vector<int> states;
  RunUntilWaiting(&states);
  // With no save the slot is -1, and the refusal is logged for that value.
  EXPECT_TRUE(log.Contains("LoadSlotIntoNewCampaign(-1): the save game cannot be loaded"));
  EXPECT_FALSE(log.Contains("MissionManager::StartCampaign()"));
  EXPECT_EQ(gui->FindWindowA(WT_MAIN_MENU), menu);
  EXPECT_EQ(gui->GetCurrentFrame(), menu);
  // When the load is refused, the same menu frame is shown again with a new video player, and no
  // new frame is made.
  EXPECT_TRUE(menu->GetRootWindow()->isVisible());
  EXPECT_NE(menu->GetVideoPlayer(), nullptr);
  EXPECT_EQ(states.back(), MMS_IDLE);
}

TEST_F(FrameMainMenuTest, ContinueAndLoadNeedASaveWithAnInfoStamp) {
  // Saves of version 6 and older carry no info stamp: they count as none.
  save_test::Header old;
  old.saveVersion = 6;
  WriteSave(2, old);
  FrameMainMenu* menu = OpenMenuAndWait();
  EXPECT_TRUE(Widget(menu, "MainMenu/Menu/ButtonContinue")->isDisabled());
  EXPECT_TRUE(Widget(menu, "MainMenu/Menu/ButtonLoad")->isDisabled());
  // Destroyed rather than hidden, so that the next opening reads the saves folder again.
  gui->CloseWindow(WT_MAIN_MENU, true);

  // A default header is enough to enable Continue and Load, which the old version-6 header was
  // not.
  WriteSave(5, save_test::Header{});
  menu = OpenMenuAndWait();
  EXPECT_FALSE(Widget(menu, "MainMenu/Menu/ButtonContinue")->isDisabled());
  EXPECT_FALSE(Widget(menu, "MainMenu/Menu/ButtonLoad")->isDisabled());
  Click(Widget(menu, "MainMenu/Menu/ButtonContinue"));
  EXPECT_EQ(menu->GetState(), MMS_CONTINUE);
  RunUntilWaiting();
  // The save holds only a header: it is refused before anything changes.
  EXPECT_TRUE(log.Contains("LoadSlotIntoNewCampaign(5): the save game cannot be loaded"));
  EXPECT_EQ(gui->FindWindowA(WT_MAIN_MENU), menu);
}

TEST_F(FrameMainMenuTest, LoadingWithoutTheLoadListStillRunsItsStates) {
  FrameMainMenu* menu = OpenMenuAndWait();
  std::vector<int> states;
  ASSERT_TRUE(menu->StartTransition(MMS_LOAD));
  RunUntilWaiting(&states);
  EXPECT_EQ(states, (std::vector<int>{MMS_LOAD, MMS_LOAD_SCREEN_IN}));
  ASSERT_TRUE(menu->StartTransition(MMS_LOAD_SCREEN_BACK));
  states.clear();
  RunUntilWaiting(&states);
  EXPECT_EQ(states, (std::vector<int>{MMS_LOAD_SCREEN_BACK, MMS_BUTTONS_IN, MMS_IDLE}));

  // Slot 4 has no file, so accepting it ends in a refused load.
  menu->SetLoadSlot(4);
  ASSERT_TRUE(menu->StartTransition(MMS_LOAD_SCREEN_ACCEPT));
  RunUntilWaiting();
  EXPECT_TRUE(log.Contains("LoadSlotIntoNewCampaign(4): the save game cannot be loaded"));
  EXPECT_FALSE(log.Contains("MissionManager::StartCampaign()"));
  EXPECT_EQ(gui->FindWindowA(WT_MAIN_MENU), menu);
}

// Declared here, defined below; it finds widgets only in a load list that is already open.
CEGUI::Window* ListWidget(const char* name);

// The menu and its pages find each other only while open: the load list's Back
// makes no menu, and a step that closes a page that is not open makes no page (the
// step still runs on).
TEST_F(FrameMainMenuTest, TheMenuAndItsPagesActOnlyOnFramesThatAreOpen) {
  // GetWindow makes the frame when it does not exist yet; FindWindowA below finds only frames that
  // are open.
  auto* list = dynamic_cast<FrameMenuLoad*>(gui->GetWindow(WT_MENU_LOAD));
  ASSERT_NE(list, nullptr);
  gui->ShowWindow(list, nullptr);
  // Back on a load list opened outside the menu must not make a main menu.
  Click(ListWidget("MenuLoad/Window/BtnBack"));
  EXPECT_EQ(gui->FindWindowA(WT_MAIN_MENU), nullptr);
  gui->CloseWindow(WT_MENU_LOAD, true);

  FrameMainMenu* menu = OpenMenuAndWait();
  // Each back step is started while none of the three pages is open; the transition still runs,
  // and no page is made.
  for (int state : {MMS_CHARACTER_SELECTION_BACK, MMS_LOAD_SCREEN_BACK, MMS_WEAPON_SELECTION_BACK}) {
    ASSERT_TRUE(menu->StartTransition(state));
    EXPECT_EQ(menu->GetState(), state);
    for (WINDOW_TYPES page : {WT_CHARACTER_SELECTION, WT_MENU_LOAD, WT_SPECIAL_WEAPON})
      EXPECT_EQ(gui->FindWindowA(page), nullptr) << "state " << state << ", page " << page;
    RunUntilWaiting();
  }
}

CEGUI::Rectf TextRect(CEGUI::Window* label);

TEST_F(FrameMainMenuTest, TheNoticeOfAFailedLoadShowsInFrontOfTheTitleScreen) {
  // A header alone is refused before anything starts; a missing slot too.
  WriteSave(2, save_test::Header{});
  // Slot 2 holds a header alone and slot 7 has no file; both lead to the failure notice.
  for (int slot : {2, 7}) {
    FrameMainMenu* menu = OpenMenuAndWait();
    menu->SetLoadSlot(slot);
    ASSERT_TRUE(menu->StartTransition(MMS_LOAD_SCREEN_ACCEPT));
    RunUntilWaiting();
    BaseWindow* messages = gui->FindWindowA(WT_INGAME_MESSAGES);
    ASSERT_NE(messages, nullptr) << slot;
    ASSERT_NE(messages->GetRootWindow(), nullptr);
    CEGUI::Window* upper = messages->GetComponent("InGameMessages/Window/Message1");
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(std::string(upper->getText().c_str()), "") << slot;
    // The messages window must be drawn in front of the menu's root window.
    EXPECT_TRUE(messages->GetRootWindow()->isInFront(*menu->GetRootWindow())) << "slot " << slot;
    // Its text lies clear of the logo, which is not printed over (the line's area,
    // room for a long text wrapped, reaches higher).
    const CEGUI::Rectf line = TextRect(upper);
    ASSERT_GT(line.getHeight(), 0.0f);
    const CEGUI::Rectf logo = Widget(menu, "MainMenu/BackGround/Logo")->getUnclippedOuterRect().get();
    // The text must lie wholly below or wholly above the logo; touching edges count as clear.
    EXPECT_TRUE(line.top() >= logo.bottom() || line.bottom() <= logo.top()) << "slot " << slot;
    gui->CloseWindow(WT_MAIN_MENU, true);
  }
}

// Where a label's text is drawn: its rendered extent placed in its area as the
// label's formatting places it.
CEGUI::Rectf TextRect(CEGUI::Window* label) {
  // Uses the label's full unclipped area; the text's size comes from its rendered string.
  const CEGUI::Rectf area = label->getUnclippedOuterRect().get();
  const CEGUI::RenderedString& text = label->getRenderedString();
  const float w = text.getHorizontalExtent(label), h = text.getVerticalExtent(label);
  const std::string horizontal = Property(label, "HorzTextFormatting");
  // Any formatting other than LeftAligned is taken as centred; for example, a 100-wide area at
  // left 0 with 40-wide text gives x = 30.
  const float x = horizontal == "LeftAligned" ? area.left() : area.left() + (area.getWidth() - w) / 2;
  // The text is always centred vertically within the area.
  const float y = area.top() + (area.getHeight() - h) / 2;
  return CEGUI::Rectf(x, y, x + w, y + h);
}

bool Overlap(const CEGUI::Rectf& a, const CEGUI::Rectf& b) {
  // Strict comparisons, so rectangles that share only an edge do not overlap.
  return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

// The title's logo stays over the sub-screens that open in the menu: their headings
// are printed clear of it.
TEST_F(FrameMainMenuTest, TheLogoStandsClearOfTheHeadingsOfTheHeroAndWeaponChoice) {
  FrameMainMenu* menu = OpenMenuAndWait();
  // The logo's area is the extent of its drawn text, not the whole widget.
  const CEGUI::Rectf logo = TextRect(Widget(menu, "MainMenu/BackGround/Logo"));
  ASSERT_GT(logo.getWidth(), 0.0f);
  Click(Widget(menu, "MainMenu/Menu/ButtonStart"));
  RunUntilWaiting();
  BaseWindow* heroes = gui->FindWindowA(WT_CHARACTER_SELECTION);
  ASSERT_NE(heroes, nullptr);
  CEGUI::Window* choose = heroes->GetComponent("CharacterSelection/Choose");
  ASSERT_NE(choose, nullptr);
  EXPECT_FALSE(Overlap(TextRect(choose), logo)) << "the hero choice's heading";
  // The same transition the hero choice's Accept starts, opening the weapon choice.
  menu->StartTransition(MMS_CHARACTER_SELECTION_ACCEPT);
  RunUntilWaiting();
  BaseWindow* weapons = gui->FindWindowA(WT_SPECIAL_WEAPON);
  ASSERT_NE(weapons, nullptr);
  CEGUI::Window* title = weapons->GetComponent("SpecialWeaponSelection/Title");
  ASSERT_NE(title, nullptr);
  // A heading with zero width would pass the overlap check trivially, so its width is asserted
  // first.
  ASSERT_GT(TextRect(title).getWidth(), 0.0f);
  EXPECT_FALSE(Overlap(TextRect(title), logo)) << "the weapon choice's heading";
}

TEST_F(FrameMainMenuTest, ExitClosesTheCurtainsThenQuits) {
  FrameMainMenu* menu = OpenMenuAndWait();
  Click(Widget(menu, "MainMenu/Menu/ButtonExit"));
  EXPECT_EQ(menu->GetState(), MMS_QUIT);
  // Exit's transition lasts as long as the curtain animation.
  EXPECT_FLOAT_EQ(menu->GetTransitionTimer(), Duration("MainMenu_CurtainDownUp"));
  SceneFrame();
  // The quit request waits for the curtains, so one frame is not enough.
  EXPECT_FALSE(Vision::GetApplication()->WantsToQuit());
  for (int i = 0; i < 200 && !Vision::GetApplication()->WantsToQuit(); ++i) SceneFrame();
  EXPECT_TRUE(Vision::GetApplication()->WantsToQuit());
  // After quitting, the menu is in MMS_NONE and has let go of its video player.
  EXPECT_EQ(menu->GetState(), MMS_NONE);
  EXPECT_EQ(menu->GetVideoPlayer(), nullptr);
}

TEST_F(FrameMainMenuTest, LinkButtonsOpenTheirAddressesAndMenuButtonsChangeFontUnderTheMouse) {
  FrameMainMenu* menu = OpenMenuAndWait();
  const std::pair<const char*, const char*> links[] = {
      {"MainMenu/SocialPanel/Twitter", FrameMainMenu::kTwitterAddress},
      {"MainMenu/SocialPanel/Facebook", FrameMainMenu::kFacebookAddress},
      {"MainMenu/SocialPanel/Www", FrameMainMenu::kWebSiteAddress},
  };
  for (const auto& link : links) {
    SCOPED_TRACE(link.first);
    EXPECT_EQ(std::string(link.second).rfind("https://", 0), 0u);
    LogCapture opened;
    Click(Widget(menu, link.first));
    // Each click logs exactly one shell open, carrying that button's address.
    EXPECT_EQ(opened.Matching("Shell open:"), std::vector<std::string>{std::string("Shell open: ") + link.second});
    EXPECT_EQ(menu->GetState(), MMS_IDLE);
  }

  CEGUI::Window* start = Widget(menu, "MainMenu/Menu/ButtonStart");
  CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
  const CEGUI::Rectf area = start->getUnclippedOuterRect().get();
  // Five pixels inside the button's top-left corner puts the mouse over it and gives the 24 font;
  // moving 200 pixels past its right edge gives back the 26 font.
  context.injectMousePosition(area.left() + 5.0f, area.top() + 5.0f);
  EXPECT_EQ(Property(start, "Font"), "SketchHeavyRegular-24-scaling");
  context.injectMousePosition(area.right() + 200.0f, area.top() + 5.0f);
  EXPECT_EQ(Property(start, "Font"), "SketchHeavyRegular-26-scaling");
}

TEST_F(FrameMainMenuTest, AfterADeviceResetTheBackgroundShowsTheVideoOnANewTexture) {
  FrameMainMenu* menu = OpenMenuAndWait();
  CEGUI::Texture* before = menu->GetVideoTexture();
  ASSERT_NE(before, nullptr);
  const CEGUI::String oldName = before->getName();

  // The reset runs within this call, so the texture can be checked right after it returns.
  ASSERT_TRUE(Vision::ResetVideoDevice());
  CEGUI::Texture* after = menu->GetVideoTexture();
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after->getName(), oldName);
  // The renderer no longer knows the old texture name, and the imageset now refers to the new one.
  EXPECT_FALSE(CEGUI::System::getSingleton().getRenderer()->isTextureDefined(oldName));
  EXPECT_TRUE(CEGUI::System::getSingleton().getRenderer()->isTextureDefined(after->getName()));
  EXPECT_TRUE(CeguiCompat::IsImagesetDefined("VideoImage"));
  EXPECT_EQ(Property(Widget(menu, "MainMenu/BackGround"), "Image"), "VideoImage/full_image");

  // The video goes on into the new engine texture.
  const int shown = menu->GetVideoPlayer()->GetShownFrameCount();
  for (int i = 0; i < 5; ++i) SceneFrame();
  EXPECT_EQ(menu->GetVideoPlayer()->GetState(), VideoPlayer_cl::STATE_PLAYING);
  EXPECT_GT(menu->GetVideoPlayer()->GetShownFrameCount(), shown);
  ExpectNoCeguiFailure();
}

TEST_F(FrameMainMenuTest, TheFrameClassListAgreesWithWhatGetWindowMakes) {
  // Every window type value from 0 up to WT_LOW_HP_OVERLAY is checked.
  for (int type = 0; type <= WT_LOW_HP_OVERLAY; ++type) {
    SCOPED_TRACE(type);
    // GetWindow makes a frame for a type when the type has a frame class; the class list must
    // agree with that.
    const bool made = gui->GetWindow((WINDOW_TYPES)type) != nullptr;
    EXPECT_EQ(GUIManager::HasFrameClass((WINDOW_TYPES)type), made);
  }
}

// The load list, opened inside the menu.
FrameMenuLoad* OpenLoadList() {
  // Finds the load list without making it, so the result is null when the list is not open.
  return dynamic_cast<FrameMenuLoad*>(GUIManager::GetInstance()->FindWindowA(WT_MENU_LOAD));
}
CEGUI::Window* ListWidget(const char* name) {
  FrameMenuLoad* list = OpenLoadList();
  CEGUI::Window* window = list ? list->GetComponent(name) : nullptr;
  // A missing widget or list is reported by name, and null is returned.
  EXPECT_NE(window, nullptr) << name;
  return window;
}

TEST_F(FrameMainMenuTest, WithoutSavesTheLoadListIsEmptyItsLoadDoesNothingAndBackReturns) {
  FrameMainMenu* menu = OpenMenuAndWait();
  // Load is disabled without a save: its transition is started directly.
  ASSERT_TRUE(menu->StartTransition(MMS_LOAD));
  RunUntilWaiting();
  FrameMenuLoad* list = OpenLoadList();
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->GetRootWindow(), nullptr);
  EXPECT_EQ(list->GetRootWindow()->getParent(), menu->GetRootWindow());
  // With no saves the list has no rows, and its Load button is disabled and drawn in grey.
  EXPECT_EQ(list->GetSlotList()->getItemCount(), 0u);
  EXPECT_TRUE(ListWidget("MenuLoad/Window/BtnLoad")->isDisabled());
  EXPECT_EQ(Property(ListWidget("MenuLoad/Window/BtnLoad/text"), "TextColours"),
            "tl:FF6B6B6B tr:FF6B6B6B bl:FF6B6B6B br:FF6B6B6B");
  EXPECT_EQ(Property(ListWidget("MenuLoad/Window/SaveImage"), "Image"), "GUI_Window_01/LoadEmptyWindow");
  EXPECT_FALSE(ListWidget("MenuLoad/Window/SaveInfo")->isVisible());

  // Clicking the disabled Load button leaves the menu in MMS_LOAD_SCREEN_IN with slot -1.
  Click(ListWidget("MenuLoad/Window/BtnLoad"));
  EXPECT_EQ(menu->GetState(), MMS_LOAD_SCREEN_IN);
  EXPECT_EQ(menu->GetLoadSlot(), -1);

  Click(ListWidget("MenuLoad/Window/BtnBack"));
  EXPECT_EQ(menu->GetState(), MMS_LOAD_SCREEN_BACK);
  std::vector<int> states;
  RunUntilWaiting(&states);
  EXPECT_EQ(states, (std::vector<int>{MMS_LOAD_SCREEN_BACK, MMS_BUTTONS_IN, MMS_IDLE}));
  EXPECT_EQ(gui->FindWindowA(WT_MENU_LOAD), nullptr);
  // The GUI is rendered after the list closes, so any CEGUI failure caused by the removed windows
  // shows up.
  env.RenderGui();
  ExpectNoCeguiFailure();
}

TEST_F(FrameMainMenuTest, LoadListsTheSavesAndHandsTheChosenSlotToTheMenu) {
  save_test::Header walker;
  walker.hero = 1;
  WriteSave(3, walker);
  WriteSave(8, save_test::Header{});
  FrameMainMenu* menu = OpenMenuAndWait();
  Click(Widget(menu, "MainMenu/Menu/ButtonLoad"));
  EXPECT_EQ(menu->GetState(), MMS_LOAD);
  RunUntilWaiting();
  FrameMenuLoad* list = OpenLoadList();
  ASSERT_NE(list, nullptr);
  CEGUI::Listbox* slots = list->GetSlotList();
  ASSERT_EQ(slots->getItemCount(), 2u);
  // Each row's ID is its slot number, and rows follow slot order: 3 before 8.
  EXPECT_EQ(slots->getListboxItemFromIndex(0)->getID(), 3u);
  EXPECT_EQ(slots->getListboxItemFromIndex(1)->getID(), 8u);
  // The first save is chosen at once.
  EXPECT_TRUE(slots->getListboxItemFromIndex(0)->isSelected());
  EXPECT_EQ(list->GetSelectedSlot(), 3);
  EXPECT_FALSE(ListWidget("MenuLoad/Window/BtnLoad")->isDisabled());
  // Slot 3 was written with hero 1 and shows the first face; the default header of slot 8 shows
  // the second.
  EXPECT_EQ(Property(ListWidget("MenuLoad/Window/Character"), "Image"), "UnitFaces_01/Player1Normal");

  // Selecting a row through the listbox updates the selected slot and the face, with no click
  // needed.
  slots->setItemSelectState(slots->getListboxItemFromIndex(1), true);
  EXPECT_EQ(list->GetSelectedSlot(), 8);
  EXPECT_EQ(Property(ListWidget("MenuLoad/Window/Character"), "Image"), "UnitFaces_01/Player2Normal");
  Click(ListWidget("MenuLoad/Window/BtnLoad"));
  EXPECT_EQ(menu->GetState(), MMS_LOAD_SCREEN_ACCEPT);
  // Load hands the selected slot to the menu and starts the accept transition.
  EXPECT_EQ(menu->GetLoadSlot(), 8);
  EXPECT_GT(menu->GetTransitionTimer(), 0.0f);
  env.RenderGui();
  ExpectNoCeguiFailure();
}

// A page of the menu (the hero choice, the weapon choice, the load list) lies in
// the menu's window while it is open. Open as the GUI shuts down, or as the menu
// closes, its window stays its own: the menu's going does not take it along, and
// CEGUI is never asked to destroy a window twice.
TEST_F(FrameMainMenuTest, APageOpenAsTheMenuOrTheGuiGoesIsDestroyedOnceByItsOwnFrame) {
  // Each page is paired with the menu transitions that open it and with its window type.
  const struct {
    const char* page;
    std::vector<int> steps;
    WINDOW_TYPES type;
  } pages[] = {
      {"hero choice", {MMS_NEW_GAME}, WT_CHARACTER_SELECTION},
      {"weapon choice", {MMS_NEW_GAME, MMS_CHARACTER_SELECTION_ACCEPT}, WT_SPECIAL_WEAPON},
      {"load list", {MMS_LOAD}, WT_MENU_LOAD},
  };
  // Each page is tested twice: once with the GUI torn down while the menu is open, and once with
  // the menu destroyed first.
  for (bool menuFirst : {false, true}) {
    for (const auto& p : pages) {
      SCOPED_TRACE(std::string(p.page) + (menuFirst ? ", the menu closed first" : ""));
      // A fresh GUI for every case; the logger is created after the old GUI is cleaned, so it
      // holds only this case's errors.
      GUIManager::CleanInstance();
      CapturingLogger logger;
      gui = env.StartGui();
      ASSERT_TRUE(gui->InitLayouts());
      FrameMainMenu* menu = OpenMenuAndWait();
      for (int step : p.steps) {
        ASSERT_TRUE(menu->StartTransition(step));
        RunUntilWaiting();
      }
      BaseWindow* page = gui->FindWindowA(p.type);
      ASSERT_NE(page, nullptr);
      CEGUI::Window* root = page->GetRootWindow();
      ASSERT_NE(root, nullptr);
      // The page's root window must be a child of the menu's root window before the menu goes.
      ASSERT_EQ(root->getParent(), menu->GetRootWindow());
      if (menuFirst) {
        gui->CloseWindow(WT_MAIN_MENU, true);
        // After the menu is destroyed, the page's root window is still alive and still held by the
        // page.
        EXPECT_TRUE(CEGUI::WindowManager::getSingleton().isAlive(root));
        EXPECT_EQ(page->GetRootWindow(), root);
      }
      // Cleaning the GUI destroys the page through its own frame; destroying a window twice would
      // be logged as an error.
      GUIManager::CleanInstance();
      // gtest evaluates the streamed message only when the expectation fails, so front() is read
      // only when errors is not empty.
      EXPECT_TRUE(logger.errors.empty()) << logger.errors.front();
    }
  }
  // Starts a GUI again so that the fixture's TearDown has one to tear down.
  gui = env.StartGui();
}

}  // namespace
