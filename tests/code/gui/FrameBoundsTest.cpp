// Every frame fits the screens the game is played on, 1280x720 and 1920x1080: once
// it has opened and settled, each visible window of it lies wholly inside the
// screen and inside the window that clips it, so that no title, button or picture
// is cut off.
#include "support/GuiTestEnvironment.h"
#include "support/LogCapture.h"

#include "gui/BaseWindow.h"
#include "gui/CeguiCompat.h"
#include "gui/FrameToolBar.h"

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>

namespace {

struct ScreenSize {
  int width, height;
};

struct Kind {
  WINDOW_TYPES type;
  const char* name;
};

// Named in test lists by the frame and the screen, not by their bytes (which hold
// pointers).
void PrintTo(const Kind& kind, std::ostream* os) { *os << kind.name; }
void PrintTo(const ScreenSize& size, std::ostream* os) { *os << size.width << "x" << size.height; }

// The frames the table builds, and the barracks screens, whose frames need their
// building in the scene: their layout is checked on its own. Frames that follow an
// entity on the screen (name tags, health bars, bubbles, radar marks) are placed by
// the game each frame and are not among them.
const Kind kKinds[] = {
    {WT_PIRATE_MANSION, "PirateMansion"},
    {WT_TRADING_POST, "TradingPost"},
    {WT_BASIC_UNIT_BUILDING, "Barracks"},
    {WT_TAVERN, "Tavern"},
    {WT_SHIPYARD, "ShipYard"},
    {WT_ALCHEMIST, "Alchemist"},
    {WT_MAIN_MENU, "MainMenu"},
    {WT_INGAME_MENU, "IngameMenu"},
    {WT_END_GAME, "EndGame"},
    {WT_BATTLE_HUD, "SeaHud"},
    {WT_LAND_BATTLE_HUD, "LandHud"},
    {WT_PLAYER_INFO, "PlayerInfo"},
    {WT_SAVE_LOAD, "SaveLoad"},
    {WT_INGAME_MESSAGES, "Messages"},
    {WT_YES_NO_POPUP, "YesNoPopUp"},
    {WT_WELCOME, "Welcome"},
    {WT_MAP, "Map"},
    {WT_CHARACTER_SCREEN, "CharacterScreen"},
    {WT_SPEECH_FRAME, "SpeechFrame"},
    {WT_CAPTAINS_LOG, "CaptainsLog"},
    {WT_INVENTORY, "Inventory"},
    {WT_CONSTRUCT, "Construct"},
    {WT_TUTORIAL, "Tutorial"},
    {WT_CHARACTER_SELECTION, "CharacterSelection"},
    {WT_OPTIONS, "Options"},
    {WT_MENU_LOAD, "MenuLoad"},
    {WT_POTION_HUD, "PotionHud"},
    {WT_TOOLBAR, "ToolBar"},
    {WT_JOKE_IN_BOTTLE, "JokeInBottle"},
    {WT_MISSION_LOAD_BAR, "MissionLoadBar"},
    {WT_FADE_OUT, "FadeOut"},
    {WT_SPECIAL_WEAPON, "SpecialWeapon"},
    {WT_PAUSE, "Pause"},
    {WT_LOW_HP_OVERLAY, "LowHpOverlay"},
};

const ScreenSize kSizes[] = {{1280, 720}, {1920, 1080}};

bool Inside(const CEGUI::Rectf& inner, const CEGUI::Rectf& outer, float slack = 0.5f) {
  return inner.left() >= outer.left() - slack && inner.top() >= outer.top() - slack &&
         inner.right() <= outer.right() + slack && inner.bottom() <= outer.bottom() + slack;
}

// A text's shadow is its copy set a pixel or two aside, and may overhang its
// button by that much.
constexpr float kShadowOffset = 3.0f;

std::string Describe(const CEGUI::Rectf& r) {
  char text[96];
  std::snprintf(text, sizeof text, "(%d, %d) - (%d, %d)", (int)r.left(), (int)r.top(), (int)r.right(), (int)r.bottom());
  return text;
}

class FrameBoundsTest : public ::testing::TestWithParam<std::tuple<Kind, ScreenSize>> {
 protected:
  void SetUp() override {
    const ScreenSize size = std::get<1>(GetParam());
    env.Start(0.1f, size.width, size.height);
    gui = env.StartGui();
    ASSERT_TRUE(gui->IsInitialized());
    gui->InitLayouts();
  }
  void TearDown() override {
    if (layout) CeguiCompat::DestroyWindow(layout);
    env.Stop();
  }

  // Opens the kind as the game does: the head-up frames and the title as the
  // current frame, the tool bar by its own call, everything else on top of a HUD.
  CEGUI::Window* Open(WINDOW_TYPES type) {
    switch (type) {
      case WT_BATTLE_HUD:
      case WT_LAND_BATTLE_HUD:
      case WT_MAIN_MENU:
      case WT_SPEECH_FRAME:
        gui->ShowFrame(type);
        return gui->FindWindowA(type) ? gui->FindWindowA(type)->GetRootWindow() : nullptr;
      case WT_TOOLBAR:
        gui->ShowToolbar();
        return gui->GetToolbar() ? gui->GetToolbar()->GetRootWindow() : nullptr;
      case WT_BASIC_UNIT_BUILDING:
        layout = gui->GetLayout(type, nullptr);
        if (layout) gui->AddToTheBaseFrame(layout);
        return layout;
      default:
        gui->ShowFrame(WT_BATTLE_HUD);
        gui->ShowWindow(type, nullptr);
        return gui->FindWindowA(type) ? gui->FindWindowA(type)->GetRootWindow() : nullptr;
    }
  }

  // Each visible window under `window` (itself included) inside the screen and,
  // when its parent clips it, inside its parent's area.
  void ExpectInside(CEGUI::Window* window, const CEGUI::Rectf& screen) {
    if (!window->isVisible()) return;
    const CEGUI::Rectf area = window->getUnclippedOuterRect().get();
    if (area.getWidth() > 0 && area.getHeight() > 0) {
      const std::string name = window->getNamePath().c_str();
      EXPECT_TRUE(Inside(area, screen)) << name << " at " << Describe(area);
      CEGUI::Window* parent = window->getParent();
      if (parent && parent != gui->GetBaseFrame() && window->isClippedByParent()) {
        const CEGUI::Rectf room = window->isNonClient() ? parent->getUnclippedOuterRect().get()
                                                        : parent->getUnclippedInnerRect().get();
        EXPECT_TRUE(Inside(area, room, kShadowOffset)) << name << " at " << Describe(area) << " is cut off by its parent at "
                                        << Describe(room);
      }
    }
    for (size_t i = 0; i < window->getChildCount(); ++i) ExpectInside(window->getChildAtIdx(i), screen);
  }

  GuiTestEnvironment env;
  GUIManager* gui = nullptr;
  CEGUI::Window* layout = nullptr;
  LogCapture log;
};

TEST_P(FrameBoundsTest, EveryVisibleWindowLiesInsideTheScreen) {
  const auto [kind, size] = GetParam();
  CEGUI::Window* root = Open(kind.type);
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(root->isVisible());
  // Slides and opening animations have ended.
  for (int i = 0; i < 60; ++i) env.Frame();
  env.RenderGui();
  ExpectInside(root, CEGUI::Rectf(0, 0, (float)size.width, (float)size.height));
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameBoundsTest, ::testing::Combine(::testing::ValuesIn(kKinds), ::testing::ValuesIn(kSizes)),
                         [](const ::testing::TestParamInfo<std::tuple<Kind, ScreenSize>>& info) {
                           const ScreenSize size = std::get<1>(info.param);
                           return std::string(std::get<0>(info.param).name) + "_" + std::to_string(size.width) + "x" +
                                  std::to_string(size.height);
                         });

}  // namespace
