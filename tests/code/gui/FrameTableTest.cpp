// The frame table: every built frame kind opens, shows, hides and closes through
// GUIManager by its kind; the other kinds give no frame; frames go only after the
// GUI update; Enter and Escape close the building and character screens; toggling,
// closing all, the frame stack, and a missing layout reported once.
#include "code/gui/GuiFrameTesting.h"

#include "gui/CeguiCompat.h"
#include "Managers/LocalizationTable.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct BuiltKind {
  WINDOW_TYPES type;
  const char* root;
  const char* name = nullptr;  // the test's name, when the root's is taken
};

// Named in test lists by the frame, not by its bytes (which hold pointers).
void PrintTo(const BuiltKind& kind, std::ostream* os) { *os << (kind.name ? kind.name : kind.root); }

const BuiltKind kBuiltKinds[] = {
    {WT_INGAME_MESSAGES, "InGameMessages"}, {WT_YES_NO_POPUP, "YesNoPopUp"}, {WT_WELCOME, "Welcome"},
    {WT_FADE_OUT, "FadeOut"},               {WT_PAUSE, "PauseFrame"},        {WT_LOW_HP_OVERLAY, "LowHPOverlay"},
    {WT_OPTIONS, "Options"},
    {WT_BATTLE_HUD, "BattleHud"},           {WT_LAND_BATTLE_HUD, "LandBattleHud"},
    {WT_CHARACTER_SELECTION, "CharacterSelection"}, {WT_SPECIAL_WEAPON, "SpecialWeaponSelection"},
    {WT_INGAME_MENU, "IngameMenu"},         {WT_END_GAME, "EndGame"},        {WT_JOKE_IN_BOTTLE, "JokeInBottle"},
    {WT_MAIN_MENU, "MainMenu"},             {WT_MAP, "MAP"},
    {WT_TUTORIAL, "Tutorial"},
    {WT_CAPTAINS_LOG, "CaptainsLog"},
    {WT_MENU_LOAD, "MenuLoad"},             {WT_SAVE_LOAD, "MenuLoad", "SaveLoad"},
    {WT_MISSION_LOAD_BAR, "MissionLoadBar"},
    {WT_POTION_HUD, "PotionHud"},
    {WT_CONSTRUCT, "Construct"},
    {WT_PLAYER_INFO, "PlayerInformation"},
    {WT_SPEECH_FRAME, "SpeechFrame"},
    {WT_SHIPYARD, "ShipYard"},
    {WT_CHARACTER_SCREEN, "CharacterScreen"},
    {WT_INVENTORY, "Inventory"},
    {WT_ALCHEMIST, "MadAlchemist"},         {WT_PIRATE_MANSION, "PirateMansion"},
    {WT_TAVERN, "Tavern"},                  {WT_TRADING_POST, "TradingPost"},
};

// Kinds whose frames are numbered copies of their layout (the table still makes
// one by kind), and the player ship panel, which the table makes without its
// layout; their own tests open and close them.
const WINDOW_TYPES kNumberedKinds[] = {WT_BUILDING_INFO, WT_ENEMY_SHIP_INFO, WT_TOWN_INFO, WT_PLAYER_SHIP_INFO};
// The barracks screens, which need their building in the scene; their own tests
// open them in the stronghold.
const WINDOW_TYPES kSceneKinds[] = {WT_BASIC_UNIT_BUILDING, WT_ADVANCED_UNIT_BUILDING, WT_SPECIAL_UNIT_BUILDING};

class FrameKindTest : public GuiFrameTest, public ::testing::WithParamInterface<BuiltKind> {};

TEST_P(FrameKindTest, OpensShowsHidesAndClosesByItsKind) {
  const BuiltKind kind = GetParam();
  BaseWindow* frame = gui->GetWindow(kind.type);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(gui->GetWindow(kind.type), frame);
  EXPECT_EQ(gui->FindWindowA(kind.type), frame);
  EXPECT_EQ(frame->GetWindowType(), kind.type);
  // The layout loaded: a frame without its widgets fails here.
  ASSERT_NE(frame->GetRootWindow(), nullptr);
  EXPECT_EQ(std::string(frame->GetRootWindow()->getName().c_str()), kind.root);

  gui->ShowFrame(kind.type);
  EXPECT_EQ(gui->GetCurrentFrame(), frame);
  EXPECT_EQ(frame->GetRootWindow()->getParent(), gui->GetBaseFrame());
  EXPECT_TRUE(gui->IsWindowVisible(kind.type));

  // Hidden at once, deleted only after the GUI update; showing it again in
  // between takes the request back.
  gui->CloseWindow(kind.type, false);
  EXPECT_FALSE(gui->IsWindowVisible(kind.type));
  EXPECT_EQ(gui->GetCurrentFrame(), nullptr);
  EXPECT_EQ(gui->FindWindowA(kind.type), frame);
  gui->ShowFrame(kind.type);
  EXPECT_TRUE(gui->IsWindowVisible(kind.type));
  env.Frame();
  ASSERT_EQ(gui->FindWindowA(kind.type), frame);

  gui->CloseWindow(kind.type, false);
  BaseEntityDataObject pre(&GameManager::Callbacks.OnPreFrame, nullptr);
  GameManager::Callbacks.OnPreFrame.TriggerCallbacks(&pre);
  EXPECT_EQ(gui->FindWindowA(kind.type), frame);
  BaseEntityDataObject post(&GameManager::Callbacks.OnPostFrame, nullptr);
  GameManager::Callbacks.OnPostFrame.TriggerCallbacks(&post);
  EXPECT_EQ(gui->FindWindowA(kind.type), nullptr);

  // On top of a current frame, and gone at once when destroyed; the log tells
  // when a frame of the kind is made and when it goes.
  const std::string opened = "GUIManager: frame " + std::to_string(kind.type) + " opened";
  const std::string closed = "GUIManager: frame " + std::to_string(kind.type) + " closed";
  const size_t openedBefore = log.Matching(opened).size(), closedBefore = log.Matching(closed).size();
  gui->ShowFrame(kind.type == WT_FADE_OUT ? WT_PAUSE : WT_FADE_OUT);
  gui->ShowWindow(kind.type, nullptr);
  frame = gui->FindWindowA(kind.type);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(log.Matching(opened).size(), openedBefore + 1);
  EXPECT_TRUE(frame->GetRootWindow()->isAlwaysOnTop());
  EXPECT_EQ(frame->GetRootWindow()->getParent(), gui->GetBaseFrame());
  gui->CloseWindow(kind.type, true);
  EXPECT_EQ(gui->FindWindowA(kind.type), nullptr);
  EXPECT_EQ(log.Matching(closed).size(), closedBefore + 1);
  env.Frame();
  env.RenderGui();
  ExpectNoCeguiFailure();
}

INSTANTIATE_TEST_SUITE_P(BuiltKinds, FrameKindTest, ::testing::ValuesIn(kBuiltKinds),
                         [](const ::testing::TestParamInfo<BuiltKind>& info) {
                           return std::string(info.param.name ? info.param.name : info.param.root);
                         });

using FrameTableTest = GuiFrameTest;

TEST_F(FrameTableTest, KindsWithoutABuiltFrameGiveNone) {
  std::set<int> built;
  for (const BuiltKind& kind : kBuiltKinds) built.insert(kind.type);
  for (WINDOW_TYPES type : kNumberedKinds) built.insert(type);
  for (WINDOW_TYPES type : kSceneKinds) built.insert(type);
  for (int type = WT_NONE; type <= WT_LOW_HP_OVERLAY; ++type) {
    if (built.count(type)) continue;
    EXPECT_EQ(gui->GetWindow((WINDOW_TYPES)type), nullptr) << type;
    EXPECT_EQ(gui->FindWindowA((WINDOW_TYPES)type), nullptr) << type;
    EXPECT_FALSE(gui->IsWindowVisible((WINDOW_TYPES)type)) << type;
  }
  // Showing on top needs a current frame.
  gui->ShowWindow(WT_WELCOME, nullptr);
  EXPECT_EQ(gui->FindWindowA(WT_WELCOME), nullptr);
}

TEST_F(FrameTableTest, ShowFrameOfTheCurrentKindChangesNothing) {
  gui->ShowFrame(WT_FADE_OUT);
  BaseWindow* fade = gui->GetCurrentFrame();
  ASSERT_NE(fade, nullptr);
  // Even a pending removal of the current frame stays pending.
  fade->RequestRemove();
  gui->ShowFrame(WT_FADE_OUT);
  EXPECT_TRUE(fade->isRequestingRemove());
  EXPECT_FALSE(gui->IsWindowVisible(WT_FADE_OUT));

  // Another kind takes the root sheet's place of the old one.
  gui->ShowFrame(WT_WELCOME);
  EXPECT_EQ(fade->GetRootWindow()->getParent(), nullptr);
  EXPECT_EQ(gui->GetCurrentFrame(), gui->FindWindowA(WT_WELCOME));
}

// The welcome screen, which opens over the first world map, is where the player first
// sees the marks at the screen's edge: it tells what they mean, in the game's text.
TEST_F(FrameTableTest, TheWelcomeScreenTellsWhatTheMarksAtTheScreensEdgeMean) {
  gui->ShowFrame(WT_WELCOME);
  const CEGUI::Window* markers = gui->FindWindowA(WT_WELCOME)->GetComponent("Welcome/WelcomeScreen/Markers");
  ASSERT_NE(markers, nullptr);
  EXPECT_TRUE(markers->isEffectiveVisible());
  const std::string text = CeguiCompat::ToUtf8(markers->getText());
  EXPECT_EQ(text, CeguiCompat::ToUtf8(LocalizationTable::GetInstance()->GetText("str_WELCOME_MARKERS")));
  for (const char* sign : {"swords", "tentacle", "crown", "whale", "crosshair"})
    EXPECT_NE(text.find(sign), std::string::npos) << sign;
}

TEST_F(FrameTableTest, EnterAndEscapeLeaveFramesOutsideTheClosablesList) {
  gui->ShowFrame(WT_FADE_OUT);
  gui->ShowWindow(WT_WELCOME, nullptr);
  gui->ShowWindow(WT_YES_NO_POPUP, nullptr);
  Key(VGLK_ESC, 0x01);
  Key(VGLK_ENTER, 0x1C);
  env.Frame();
  for (WINDOW_TYPES type : {WT_FADE_OUT, WT_WELCOME, WT_YES_NO_POPUP}) EXPECT_TRUE(gui->IsWindowVisible(type)) << type;
  EXPECT_NE(gui->GetCurrentFrame(), nullptr);
}

// The building and character screens (the barracks have their own test, in the
// stronghold) each hold the game pause while open, and Enter and Escape each close
// them and give the pause back. Escape on such a screen only closes it: the in-game
// menu does not come up in its place; a second Escape, with the screen gone, opens it.
class KeyClosedScreenTest : public GuiFrameTest, public ::testing::WithParamInterface<BuiltKind> {};

TEST_P(KeyClosedScreenTest, EnterAndEscapeEachCloseItAndEndItsPause) {
  const WINDOW_TYPES type = GetParam().type;
  for (const auto& [key, scanCode] : {std::pair<int, int>{VGLK_ENTER, 0x1C}, std::pair<int, int>{VGLK_ESC, 0x01}}) {
    SCOPED_TRACE(key == VGLK_ENTER ? "Enter" : "Escape");
    gui->ShowFrame(WT_FADE_OUT);
    gui->ShowWindow(type, nullptr);
    ASSERT_TRUE(gui->IsWindowVisible(type));
    // The map and the joke hold the pause only when opened through their own ways.
    EXPECT_EQ(gui->WantsGamePause(), type != WT_MAP && type != WT_JOKE_IN_BOTTLE);
    Key(key, scanCode);
    env.Frame();
    EXPECT_EQ(gui->FindWindowA(type), nullptr);
    EXPECT_EQ(gui->FindWindowA(WT_INGAME_MENU), nullptr);
    EXPECT_FALSE(gui->WantsGamePause());
  }
  gui->ShowFrame(WT_FADE_OUT);
  Key(VGLK_ESC, 0x01);
  EXPECT_TRUE(gui->IsWindowVisible(WT_INGAME_MENU));
  gui->CloseWindow(WT_INGAME_MENU, true);
  gui->CloseWindow(WT_PAUSE, true);
  ExpectNoCeguiFailure();
}

INSTANTIATE_TEST_SUITE_P(BuildingAndCharacterScreens, KeyClosedScreenTest,
                         ::testing::Values(BuiltKind{WT_PIRATE_MANSION, "PirateMansion"},
                                           BuiltKind{WT_SHIPYARD, "ShipYard"}, BuiltKind{WT_ALCHEMIST, "MadAlchemist"},
                                           BuiltKind{WT_CHARACTER_SCREEN, "CharacterScreen"},
                                           BuiltKind{WT_INVENTORY, "Inventory"}, BuiltKind{WT_CONSTRUCT, "Construct"},
                                           BuiltKind{WT_CAPTAINS_LOG, "CaptainsLog"}, BuiltKind{WT_MAP, "MAP"},
                                           BuiltKind{WT_JOKE_IN_BOTTLE, "JokeInBottle"}),
                         [](const ::testing::TestParamInfo<BuiltKind>& info) { return std::string(info.param.root); });

TEST_F(FrameTableTest, ToggleWindowOpensOnTopAndClosesAgain) {
  gui->ShowFrame(WT_FADE_OUT);
  Vision::Actions.SetConsoleOpen(true);
  gui->ToggleWindow(WT_WELCOME);
  Vision::Actions.SetConsoleOpen(false);
  EXPECT_EQ(gui->FindWindowA(WT_WELCOME), nullptr);

  gui->ToggleWindow(WT_WELCOME);
  EXPECT_TRUE(gui->IsWindowVisible(WT_WELCOME));
  gui->ToggleWindow(WT_WELCOME);
  EXPECT_FALSE(gui->IsWindowVisible(WT_WELCOME));
  EXPECT_TRUE(gui->IsWindowVisible(WT_FADE_OUT));
}

TEST_F(FrameTableTest, CloseAllWindowsAsksEveryVisibleFrameToGo) {
  gui->ShowFrame(WT_FADE_OUT);
  gui->ShowWindow(WT_WELCOME, nullptr);
  gui->CloseAllWindows();
  EXPECT_EQ(gui->GetCurrentFrame(), nullptr);
  EXPECT_TRUE(gui->FindWindowA(WT_WELCOME)->isRequestingRemove());
  EXPECT_TRUE(gui->FindWindowA(WT_FADE_OUT)->isRequestingRemove());
  env.Frame();
  EXPECT_EQ(gui->FindWindowA(WT_WELCOME), nullptr);
  EXPECT_EQ(gui->FindWindowA(WT_FADE_OUT), nullptr);
}

TEST_F(FrameTableTest, PopFrameShowsThePushedKindAgain) {
  EXPECT_FALSE(gui->PushFrame());
  EXPECT_FALSE(gui->PopFrame());
  gui->ShowFrame(WT_FADE_OUT);
  EXPECT_TRUE(gui->PushFrame());
  gui->ShowFrame(WT_WELCOME);
  EXPECT_TRUE(gui->PopFrame());
  EXPECT_EQ(gui->GetCurrentFrame(), gui->FindWindowA(WT_FADE_OUT));
  EXPECT_FALSE(gui->PopFrame());
}

TEST_F(FrameTableTest, WelcomeClosesOnContinueAndOnItsText) {
  for (const char* target : {"Welcome/WelcomeScreen/Continue", "Welcome/WelcomeScreen/Continue/text"}) {
    gui->ShowFrame(WT_FADE_OUT);
    gui->ShowWindow(WT_WELCOME, nullptr);
    BaseWindow* welcome = gui->FindWindowA(WT_WELCOME);
    ASSERT_NE(welcome, nullptr);
    env.RenderGui();
    Click(welcome->GetComponent(target));
    EXPECT_TRUE(welcome->isRequestingRemove()) << target;
    EXPECT_FALSE(gui->IsWindowVisible(WT_WELCOME)) << target;
    env.Frame();
    EXPECT_EQ(gui->FindWindowA(WT_WELCOME), nullptr) << target;
  }
}

TEST_F(FrameTableTest, CursorKindsApplyOverTheGameWorldButNotOverAButton) {
  gui->ShowFrame(WT_FADE_OUT);
  gui->ShowWindow(WT_YES_NO_POPUP, nullptr);
  BaseWindow* popup = gui->FindWindowA(WT_YES_NO_POPUP);
  ASSERT_NE(popup, nullptr);
  CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
  auto defaultImage = [&] { return std::string(context.getMouseCursor().getDefaultImage()->getName().c_str()); };

  // Resting on a button, the button's cursor stays.
  CEGUI::Window* button = popup->GetComponent("YesNoPopUp/Window/BtnYes");
  const CEGUI::Rectf area = button->getUnclippedOuterRect().get();
  context.injectMousePosition(area.left() + 2, area.top() + 2);
  ASSERT_EQ(context.getWindowContainingMouse(), button);
  EXPECT_TRUE(gui->ChangeMouseCursor(CURSOR_CROSSHAIR));
  EXPECT_EQ(defaultImage(), "Cursors/MouseCursorDefault");

  // Over the game world (the pass-through frame below) the kind applies at once.
  gui->CloseWindow(WT_YES_NO_POPUP, true);
  context.injectMousePosition(area.left() + 3, area.top() + 3);
  EXPECT_TRUE(gui->ChangeMouseCursor(CURSOR_CROSSHAIR));
  EXPECT_EQ(defaultImage(), "Cursors/MouseCursorCrosshair");
}

// The bundled gui folder, but without two of the table's layouts (Barracks.layout
// serves three kinds): the data folder in front of the bundled one.
class GuiWithoutLayouts {
 public:
  explicit GuiWithoutLayouts(std::set<std::string> missing) {
    namespace fs = std::filesystem;
    const fs::path bundled = BRINEMARK_SOURCE_DIR "/data/gui";
    fs::create_directories(m_dir / "gui" / "layouts");
    for (const auto& entry : fs::directory_iterator(bundled))
      if (entry.path().filename() != "layouts") fs::create_directory_symlink(entry.path(), m_dir / "gui" / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(bundled / "layouts"))
      if (!missing.count(entry.path().filename().string()))
        fs::create_symlink(entry.path(), m_dir / "gui" / "layouts" / entry.path().filename());
    Vision::File.RemoveAllDataDirectories();
    Vision::File.AddDataDirectory(m_dir.c_str());
    Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data");
  }
  ~GuiWithoutLayouts() { std::filesystem::remove_all(m_dir); }

 private:
  std::filesystem::path m_dir =
      std::filesystem::temp_directory_path() / ("brinemark_layouts_" + std::to_string(getpid()));
};

TEST(FrameTableLayoutTest, EachMissingLayoutIsOneWarningNamingItAndItsFramesHaveNoWindow) {
  GuiTestEnvironment env;
  env.Start();
  {
    // The bundled data has every layout of the table: nothing is reported.
    CapturingLogger logger;
    LogCapture log;
    GUIManager* gui = env.StartGui();
    ASSERT_TRUE(gui->InitLayouts());
    EXPECT_TRUE(logger.errors.empty()) << logger.errors.front();
    EXPECT_FALSE(log.Contains("is missing")) << log.Matching("is missing").front();
    // Frames made later take copies of the preloaded layouts.
    CEGUI::Window* copy = gui->GetLayout(WT_YES_NO_POPUP, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy->getName().c_str()), "YesNoPopUp");
    CeguiCompat::DestroyWindow(copy);
    GUIManager::CleanInstance();
  }
  {
    GuiWithoutLayouts data({"MainMenu.layout", "Barracks.layout"});
    CapturingLogger logger;
    LogCapture log;
    GUIManager* gui = env.StartGui();
    ASSERT_TRUE(gui->InitLayouts());
    // Once each in the game's log and in CEGUI's.
    const std::vector<std::string> missing = log.Matching("is missing");
    ASSERT_EQ(missing.size(), 2u) << ::testing::PrintToString(missing);
    EXPECT_TRUE(log.Contains("The layout Barracks.layout is missing ("));
    EXPECT_TRUE(log.Contains("The layout MainMenu.layout is missing ("));
    EXPECT_NE(missing[0].find("/gui/layouts/"), std::string::npos) << missing[0];
    ASSERT_EQ(logger.errors.size(), 2u);
    EXPECT_NE(logger.errors[0].find("Barracks.layout is missing"), std::string::npos) << logger.errors[0];

    // Their frames exist without a window and show nothing; no further word of them.
    for (WINDOW_TYPES type : {WT_MAIN_MENU, WT_BASIC_UNIT_BUILDING, WT_SPECIAL_UNIT_BUILDING}) {
      BaseWindow* frame = gui->GetWindow(type);
      ASSERT_NE(frame, nullptr) << type;
      EXPECT_EQ(frame->GetRootWindow(), nullptr) << type;
      EXPECT_EQ(gui->GetLayout(type, nullptr), nullptr) << type;
    }
    gui->ShowFrame(WT_MAIN_MENU);
    EXPECT_EQ(gui->GetCurrentFrame(), nullptr);
    EXPECT_EQ(log.Matching("is missing").size(), 2u);
    EXPECT_EQ(logger.errors.size(), 2u);
    // The other layouts load as ever.
    EXPECT_NE(gui->GetWindow(WT_YES_NO_POPUP)->GetRootWindow(), nullptr);
    GUIManager::CleanInstance();
  }
  env.Stop();
}

}  // namespace
