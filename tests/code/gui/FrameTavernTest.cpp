// The tavern and the trading post: paused while open, sliding in, deaf to Enter
// and Escape, closed only by their close widget (a layout without it fails), and
// both screens of the town shops inside the screen with their texts at 1280 x 720
// and 1920 x 1080.
#include "code/gui/GuiFrameTesting.h"

#include "Managers/AchievementManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/TownManager.h"
#include "Managers/TutorialManager.h"
#include "gui/CeguiCompat.h"
#include "gui/FrameTavern.h"
#include "gui/FrameTradingPost.h"
#include "support/ScratchSaveFolder.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

// Pairs a frame kind with the path of the one widget the test uses to close it; for the trading
// post that path names the frame window itself, not a button.
struct CloseOnly {
  WINDOW_TYPES type;
  const char* closeWidget;
};

// Named in test lists by the close widget, not by its bytes (which hold a pointer).
void PrintTo(const CloseOnly& kind, std::ostream* os) { *os << kind.closeWidget; }

// Each instance of this fixture gets its own GuiFrameTest setup, so one kind's pause and pending
// removals never reach the other kind's run.
class CloseOnlyFrameTest : public GuiFrameTest, public ::testing::WithParamInterface<CloseOnly> {};

TEST_P(CloseOnlyFrameTest, PausesUntilItsCloseWidgetClosesIt) {
  const CloseOnly kind = GetParam();
  // The fade-out is made the current frame first, because ShowWindow only opens a frame on top
  // when a current frame exists.
  gui->ShowFrame(WT_FADE_OUT);
  BaseWindow* frame = gui->GetWindow(kind.type);
  ASSERT_NE(frame, nullptr);
  gui->ShowWindow(frame, nullptr);
  EXPECT_TRUE(frame->IsRequestingPause());
  EXPECT_TRUE(gui->WantsGamePause());
  // It slides in from the right over 0.4 s (steps of at most 1/30 s).
  CEGUI::Window* root = frame->GetRootWindow();
  // The root starts pushed right by 0.4 × 5000 = 2000; one frame must reduce that offset, and
  // fifteen more make sixteen steps of at most 1/30 s, about 0.53 s, which is past the 0.4 s
  // slide, so the offset ends at exactly zero.
  EXPECT_FLOAT_EQ(root->getXPosition().d_offset, 0.4f * 5000.0f);
  env.Frame();
  EXPECT_LT(root->getXPosition().d_offset, 0.4f * 5000.0f);
  for (int i = 0; i < 15; ++i) env.Frame();
  EXPECT_FLOAT_EQ(root->getXPosition().d_offset, 0.0f);

  // Neither Enter nor Escape closes it (Escape brings up the in-game menu over it).
  Key(VGLK_ENTER, 0x1C);
  Key(VGLK_ESC, 0x01);
  env.Frame();
  ASSERT_EQ(gui->FindWindowA(kind.type), frame);
  EXPECT_TRUE(gui->IsWindowVisible(kind.type));
  // Escape brought up the in-game menu and the pause frame; closing both and recomputing the pause
  // status shows the pause is still held by this frame alone.
  gui->CloseWindow(WT_INGAME_MENU, true);
  gui->CloseWindow(WT_PAUSE, true);
  gui->UpdateGamePauseStatus();
  EXPECT_TRUE(gui->WantsGamePause());

  CEGUI::Window* close = frame->GetComponent(kind.closeWidget);
  ASSERT_NE(close, nullptr);
  // The trading post's close widget is a FrameWindow, so its title-bar close button is clicked;
  // the tavern's close widget is clicked directly.
  if (auto* window = dynamic_cast<CEGUI::FrameWindow*>(close))
    Click(window->getCloseButton());
  else
    Click(close);
  // The click gives the pause back at once, while the frame itself stays until the next env.Frame
  // deletes it.
  EXPECT_FALSE(gui->WantsGamePause());
  env.Frame();
  EXPECT_EQ(gui->FindWindowA(kind.type), nullptr);
  ExpectNoCeguiFailure();
}

// Destroying the close widget of a loaded frame and hooking again shows that HookComponents
// returns false when that widget is absent.
TEST_P(CloseOnlyFrameTest, ALayoutWithoutTheCloseWidgetFails) {
  const CloseOnly kind = GetParam();
  BaseWindow* frame = gui->GetWindow(kind.type);
  ASSERT_NE(frame, nullptr);
  CEGUI::Window* close = frame->GetComponent(kind.closeWidget);
  ASSERT_NE(close, nullptr);
  CeguiCompat::DestroyWindow(close);
  // The lookup must really miss here, so the false result below can only come from the missing
  // widget.
  ASSERT_EQ(frame->GetComponent(kind.closeWidget), nullptr);
  EXPECT_FALSE(frame->HookComponents());
}

INSTANTIATE_TEST_SUITE_P(TavernAndTradingPost, CloseOnlyFrameTest,
                         ::testing::Values(CloseOnly{WT_TAVERN, "Tavern/Window/Close"},
                                           CloseOnly{WT_TRADING_POST, "TradingPost/Window"}),
                         [](const ::testing::TestParamInfo<CloseOnly>& info) {
                           // Test names come from the kind rather than from the widget path,
                           // because gtest parameter names may not hold slashes.
                           return std::string(info.param.type == WT_TAVERN ? "Tavern" : "TradingPost");
                         });

// The named widgets of the shops' screens, and which of them carry a text when open.
struct NamedWidget {
  // The full widget path looked up with GetComponent.
  const char* name;
  // When true, the widget's text must not be empty while its screen is open.
  bool text;
};
struct ShopScreen {
  WINDOW_TYPES type;
  std::vector<NamedWidget> widgets;
};

// Each display size gets its own GuiTestEnvironment, started and stopped within the pass, so every
// layout is loaded and placed afresh for that size.
TEST(ShopScreensLayout, NamedWidgetsLieInsideTheScreenAtBothSizes) {
  const ShopScreen screens[] = {
      {WT_TAVERN,
       {{"Tavern/Window", false},
        {"Tavern/Window/Close", true},
        {"Tavern/Window/Text", true},
        {"Tavern/Window/Keeper", false},
        {"Tavern/Window/RumoursHeader", true},
        {"Tavern/Window/Rumours", true},
        {"Tavern/Window/Mug", false},
        {"Tavern/Window/SlateHeader", true},
        {"Tavern/Window/Slate", true}}},
      {WT_TRADING_POST,
       {{"TradingPost/Window", true},
        {"TradingPost/Window/Text", true},
        {"TradingPost/Window/Trader", false},
        {"TradingPost/Window/GoodsHeader", true},
        {"TradingPost/Window/Goods", true},
        {"TradingPost/Window/Wares", false},
        {"TradingPost/Window/Notice", true}}},
      {WT_PIRATE_MANSION,
       {{"PirateMansion/Window/Close", true},
        {"PirateMansion/Window/Default/AcceptButton", false},
        {"PirateMansion/Window/Default/AcceptButton/Text", true},
        {"PirateMansion/Window/Default/AcceptButton/Text1", true},
        {"PirateMansion/Window/Default/Reputation/BG/Bar/BarImage", false},
        {"PirateMansion/Window/Default/Reputation/BG/Bar/BarImageAddition", false},
        {"PirateMansion/Window/Default/Header", true},
        {"PirateMansion/Window/Default/FactionCharacter", false},
        {"PirateMansion/Window/Default/FactionCharacter/Text", false},
        {"PirateMansion/Window/Default/SubHeader2/Text", true},
        {"PirateMansion/Window/Default/SubHeader", false},
        {"PirateMansion/Window/Default/Description", false},
        {"PirateMansion/Window/FullReputation/Image", false},
        {"PirateMansion/Window/FullReputation/SubHeader/Text", true},
        {"PirateMansion/SubMenu/Mission0", false},
        {"PirateMansion/SubMenu/Mission5/Icon", false}}},
      {WT_ALCHEMIST,
       {{"MadAlchemist/Window/Close", true},
        {"MadAlchemist/Window/Potion/Header", false},
        {"MadAlchemist/Window/Potion/SubHeader", false},
        {"MadAlchemist/Window/Potion/Description", false},
        {"MadAlchemist/Window/Potion/Image/Potion", false},
        {"MadAlchemist/Window/Alchemist/Text", false},
        {"MadAlchemist/Window/BtnMakePotion", false},
        {"MadAlchemist/Window/BtnMakePotion/Text", true},
        {"MadAlchemist/Window/BtnMakePotion/Text1", true},
        {"MadAlchemist/Window/Ingredients/Ingredient3/Available", false},
        {"MadAlchemist/SubMenu/Potion5/Icon", false},
        {"MadAlchemist/SubMenu/Potion5/Label", false},
        {"MadAlchemist/SubMenu/ButtonUp", true},
        {"MadAlchemist/SubMenu/ButtonDown", true}}},
  };
  ScratchSaveFolder documents;
  for (const CEGUI::Sizef& size : {CEGUI::Sizef(1280, 720), CEGUI::Sizef(1920, 1080)}) {
    GuiTestEnvironment env;
    env.Start();
    GUIManager* gui = env.StartGui();
    gui->InitLayouts();
    // The size is changed after the layouts load, and the screens opened below are then placed
    // against it.
    CEGUI::System::getSingleton().notifyDisplaySizeChanged(size);
    // The corsairs' mansion: its texts are theirs.
    TownManager::GetInstance()->GetCurrentTownInfo().sceneType = 3;
    // A current frame is needed before ShowWindow can open each shop screen on top of it.
    gui->ShowFrame(WT_FADE_OUT);
    for (const ShopScreen& screen : screens) {
      BaseWindow* frame = gui->GetWindow(screen.type);
      ASSERT_NE(frame, nullptr);
      gui->ShowWindow(frame, nullptr);
      for (const NamedWidget& widget : screen.widgets) {
        SCOPED_TRACE(std::string(widget.name) + " at " + std::to_string((int)size.d_width));
        CEGUI::Window* window = frame->GetComponent(widget.name);
        ASSERT_NE(window, nullptr);
        // Where it rests once slid in.
        const CEGUI::Rectf area = window->getUnclippedOuterRect().get();
        // The root may still be sliding in from the right, so its current x offset is subtracted
        // from the horizontal edges; a left edge at 2100 with a slide of 2000 rests at 100. The
        // vertical edges need no such correction.
        const float slide = frame->GetRootWindow()->getXPosition().d_offset;
        EXPECT_GE(area.left() - slide, 0.0f);
        EXPECT_LE(area.right() - slide, size.d_width);
        EXPECT_GE(area.top(), 0.0f);
        EXPECT_LE(area.bottom(), size.d_height);
        if (widget.text) {
          EXPECT_FALSE(window->getText().empty());
        }
      }
      // Closed with true so the frame is destroyed at once and is no longer open when the next
      // screen is shown.
      gui->CloseWindow(screen.type, true);
    }
    // These manager singletons are cleaned before env.Stop, so the second size starts without the
    // first pass's state, such as the scene type set above.
    for (void (*clean)() : {&GameSessionManager::CleanInstance, &AchievementManager::CleanInstance,
                            &TutorialManager::CleanInstance, &TownManager::CleanInstance})
      clean();
    env.Stop();
  }
}

}  // namespace
