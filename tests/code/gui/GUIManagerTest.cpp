// GUIManager: CEGUI start and teardown, the launcher's start-up calls, input
// guarding and the render hook.
#include "support/GuiTestEnvironment.h"

#include "engine/render/VisScreenMask.h"
#include "gui/FrameLoadingScreen.h"
#include "gui/FrameRadar.h"
#include "gui/FrameSpeechBubble.h"
#include "gui/FrameSpeechWindow.h"
#include "gui/FrameToolBar.h"
#include "Managers/PauseManager.h"

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Each test starts the environment and ends by stopping it. Every line the engine writes to its
// error log is copied into the log vector, so a test can search it with LogHas or compare it
// whole.
class GUIManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.Start();
    // The listener captures this, so lines keep arriving in the fixture's vector until teardown. A
    // test that wants only its own output clears the vector first.
    Vision::Error.SetLogListener([this](const std::string& line) { log.push_back(line); });
  }
  void TearDown() override { env.Stop(); }

  // Returns true as soon as any captured line contains the text as a substring, and false on an
  // empty log.
  bool LogHas(const std::string& text) const {
    for (const auto& line : log)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  GuiTestEnvironment env;
  std::vector<std::string> log;
};

TEST_F(GUIManagerTest, InitStartsCeguiWithTheRootSheetOnce) {
  GUIManager* gui = GUIManager::GetInstance();
  // A null device is refused before CEGUI is created, so the System singleton is still null just
  // below.
  EXPECT_FALSE(gui->Init(nullptr));
  EXPECT_FALSE(gui->IsInitialized());
  EXPECT_EQ(CEGUI::System::getSingletonPtr(), nullptr);

  ASSERT_TRUE(gui->Init(VVideo::GetD3DDevice()));
  ASSERT_NE(CEGUI::System::getSingletonPtr(), nullptr);
  CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
  ASSERT_NE(gui->GetBaseFrame(), nullptr);
  EXPECT_EQ(context.getRootWindow(), gui->GetBaseFrame());
  EXPECT_EQ(std::string(gui->GetBaseFrame()->getName().c_str()), "TheRoot");
  EXPECT_TRUE(gui->GetBaseFrame()->isMousePassThroughEnabled());
  // The context's surface is expected to be 1280 by 720; the cursor check further down depends on
  // this width.
  EXPECT_EQ(context.getSurfaceSize(), CEGUI::Sizef(1280, 720));
  // The gui folder of the data, the scheme, the font, the tooltip and the animations.
  EXPECT_NE(gui->GetGuiFolder().find("data/gui"), std::string::npos) << gui->GetGuiFolder();
  EXPECT_TRUE(CEGUI::SchemeManager::getSingleton().isDefined("CorallineLook"));
  EXPECT_TRUE(CEGUI::FontManager::getSingleton().isDefined("Verdana-12"));
  EXPECT_TRUE(CEGUI::AnimationManager::getSingleton().isAnimationPresent("FadeIn"));
  ASSERT_NE(context.getDefaultTooltipObject(), nullptr);
  // In CEGUI a tooltip display time of 0 means the tooltip never times out by itself.
  EXPECT_EQ(context.getDefaultTooltipObject()->getDisplayTime(), 0.0f);
  // The hardware cursor is used, so CEGUI does not draw its own.
  EXPECT_FALSE(context.getMouseCursor().isVisible());
  // The engine mouse starts at the horizontal centre of the surface: 1280 / 2 = 640.
  EXPECT_EQ(Vision::Mouse.GetX(), 640.0f);
  EXPECT_FALSE(LogHas("CEGUI:")) << "unexpected CEGUI failure in the log";

  // A second Init changes nothing.
  CEGUI::Window* root = gui->GetBaseFrame();
  // A repeated Init reports success and keeps the first root window, rather than building a second
  // CEGUI.
  EXPECT_TRUE(gui->Init(VVideo::GetD3DDevice()));
  EXPECT_EQ(gui->GetBaseFrame(), root);

  // Cleaning the manager takes down both CEGUI singletons, the System and the Logger, so a later
  // test can start CEGUI afresh.
  GUIManager::CleanInstance();
  EXPECT_EQ(CEGUI::System::getSingletonPtr(), nullptr);
  EXPECT_EQ(CEGUI::Logger::getSingletonPtr(), nullptr);
}

TEST_F(GUIManagerTest, OperationsBeforeInitDoNothing) {
  GUIManager* gui = GUIManager::GetInstance();
  // The && passes whether ShowLoadingScreen refuses or the screen merely fails to become visible.
  EXPECT_FALSE(gui->ShowLoadingScreen() && gui->IsLoadingScreenVisible());
  gui->SetLoadingScreen("..\\..\\..\\data\\gui\\textures\\loadscreen_start.dds");
  EXPECT_EQ(gui->GetLoadingScreen(), nullptr);
  EXPECT_FALSE(gui->HideLoadingScreen(5, 1));
  EXPECT_FALSE(gui->InitLayouts());
  EXPECT_EQ(gui->GetWindow(WT_MAIN_MENU), nullptr);
  EXPECT_FALSE(gui->IsWindowVisible(WT_MAIN_MENU));
  gui->ShowFrame(WT_MAIN_MENU);
  // Even after a frame and a GUI render, the ShowFrame call made before Init leaves no current
  // frame.
  env.Frame();
  env.RenderGui();
  EXPECT_EQ(gui->GetCurrentFrame(), nullptr);
}

// The calls run in the launcher's order: Init, intro videos, loading screen set and shown, one
// frame, layouts, another frame, main menu, then the loading screen's hide.
TEST_F(GUIManagerTest, LauncherStartUpSequence) {
  GUIManager* gui = GUIManager::GetInstance();
  gui->Init(VVideo::GetD3DDevice());
  gui->PlayIntroVideos();
  gui->SetLoadingScreen("..\\..\\..\\data\\gui\\textures\\loadscreen_start.dds");
  EXPECT_TRUE(gui->ShowLoadingScreen());
  env.Frame();
  EXPECT_TRUE(gui->InitLayouts());
  env.Frame();
  gui->ShowFrame(WT_MAIN_MENU);
  // The hide is not immediate. Straight after it, the loading screen is still visible and the game
  // still paused; both clear only after twenty more frames.
  EXPECT_TRUE(gui->HideLoadingScreen(5, 1));

  // The intro played to its end and left nothing behind; music and effects run again.
  EXPECT_FALSE(LogHas("Video file not found or invalid !"));
  EXPECT_FALSE(LogHas("Couldn't initialize DirectShow."));
  // No screen masks remain visible, so nothing drawn by the intro stays over the menu.
  EXPECT_TRUE(VisScreenMask_cl::GetVisibleMasks().empty());
  EXPECT_FALSE(MusicManager::GetInstance()->IsPaused());
  EXPECT_FALSE(SoundManager::GetInstance()->IsPaused());

  // The main menu became the current frame.
  ASSERT_NE(gui->GetCurrentFrame(), nullptr);
  EXPECT_EQ(gui->GetCurrentFrame(), gui->FindWindowA(WT_MAIN_MENU));
  ASSERT_NE(gui->GetLoadingScreen(), nullptr);
  EXPECT_TRUE(gui->IsLoadingScreenVisible());
  EXPECT_TRUE(PauseManager::GetInstance()->IsGamePaused());
  for (int i = 0; i < 20; ++i) env.Frame();
  EXPECT_FALSE(gui->IsLoadingScreenVisible());
  EXPECT_FALSE(PauseManager::GetInstance()->IsGamePaused());
  EXPECT_FALSE(LogHas("CEGUI:"));
}

TEST_F(GUIManagerTest, InputReachesCeguiOnlyWhileTheLoadingScreenIsHidden) {
  GUIManager* gui = env.StartGui();
  // The target's area runs from relative 0 to 1 on both axes, so it covers the whole root and the
  // cursor at (0,0) lands on it.
  CEGUI::Window* target = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "Target");
  target->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
  gui->GetBaseFrame()->addChild(target);
  int clicks = 0, keys = 0;
  // Quick presses arrive as double and triple clicks instead of button-down events.
  for (const CEGUI::String& event : {CEGUI::Window::EventMouseButtonDown, CEGUI::Window::EventMouseDoubleClick,
                                     CEGUI::Window::EventMouseTripleClick})
    target->subscribeEvent(event, [&](const CEGUI::EventArgs&) { return ++clicks > 0; });
  target->subscribeEvent(CEGUI::Window::EventKeyDown, [&](const CEGUI::EventArgs&) { return ++keys > 0; });

  auto press = [] {
    VInputCallbackDataObject down(&VInputCallbacks::OnMouseButtonDown, 0, 0, 0);
    VInputCallbacks::OnMouseButtonDown.TriggerCallbacks(&down);
    VInputCallbackDataObject up(&VInputCallbacks::OnMouseButtonUp, 0, 0, 0);
    VInputCallbacks::OnMouseButtonUp.TriggerCallbacks(&up);
    VInputCallbackDataObject key(&VInputCallbacks::OnKeyDown, 'a', 0x1E, 0);
    VInputCallbacks::OnKeyDown.TriggerCallbacks(&key);
  };

  // While the loading screen is shown, neither the mouse nor the key reaches the target and the
  // over-GUI flag stays false, even with the target active.
  gui->ShowLoadingScreen();
  target->activate();
  press();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(keys, 0);
  EXPECT_FALSE(gui->IsMouseOverGUI());

  gui->HideLoadingScreen(5, 1);
  // Twenty frames let the hide complete; the ASSERT confirms it before input is checked again.
  for (int i = 0; i < 20; ++i) env.Frame();
  ASSERT_FALSE(gui->IsLoadingScreenVisible());
  target->activate();
  VInputCallbackDataObject down(&VInputCallbacks::OnMouseButtonDown, 0, 0, 0);
  VInputCallbacks::OnMouseButtonDown.TriggerCallbacks(&down);
  // One button-down alone counts one click and sets the over-GUI flag before any release.
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(gui->IsMouseOverGUI());
  press();
  // The press adds one click, whichever of the three subscribed mouse events CEGUI fires for it,
  // and the key arrives once.
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(keys, 1);
  // Releasing the button clears the flag.
  EXPECT_FALSE(gui->IsMouseOverGUI());
}

TEST_F(GUIManagerTest, RenderHookHandsTheCursorTextureToTheHardwareCursor) {
  GUIManager* gui = env.StartGui();
  VTextureObject* defaultTexture = gui->GetCursorTexture("Cursors/MouseCursorDefault");
  ASSERT_NE(defaultTexture, nullptr);
  EXPECT_NE(std::string(defaultTexture->GetFilename()).find("default.tga"), std::string::npos);

  env.RenderGui();
  // The render hook passes the texture of CEGUI's current cursor image to the hardware cursor, and
  // the overlay is left again by the end of the render.
  EXPECT_EQ(Vision::HardwareCursor.GetImage(), defaultTexture);
  EXPECT_FALSE(VisRenderLoopHelper_cl::IsInOverlay());

  // Over the game world the cursor kind applies at once.
  EXPECT_TRUE(gui->ChangeMouseCursor(CURSOR_CROSSHAIR));
  env.RenderGui();
  EXPECT_EQ(Vision::HardwareCursor.GetImage(), gui->GetCursorTexture("Cursors/MouseCursorCrosshair"));
  // A cursor value of 9 is refused with false, and the crosshair texture stays.
  EXPECT_FALSE(gui->ChangeMouseCursor((CURSOR_TYPES)9));

  // With the software cursor CEGUI draws it and the hardware image stays.
  gui->SetUseSoftwareCursor(true);
  gui->ChangeMouseCursor(CURSOR_FINGER);
  env.RenderGui();
  // After the switch to the software cursor, asking for the finger leaves the hardware image at
  // the crosshair from before.
  EXPECT_EQ(Vision::HardwareCursor.GetImage(), gui->GetCursorTexture("Cursors/MouseCursorCrosshair"));
}

// With the GUI switched off the render hook still hands CEGUI the cursor; only the
// drawing stops, and starts again once it is switched on.
TEST_F(GUIManagerTest, WithTheGuiSwitchedOffInputArrivesButNothingIsDrawn) {
  GUIManager* gui = env.StartGui();
  CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
  // The cursor moves to a different x on each pass (100 off, 300 on). A position left over from
  // the first pass would then fail the second check.
  for (bool enabled : {false, true}) {
    SCOPED_TRACE(enabled ? "on" : "off");
    gui->EnableGUI(enabled);
    EXPECT_EQ(gui->IsGUIEnabled(), enabled);
    const float x = enabled ? 300.0f : 100.0f;
    VSetCursorPos((int)x, 200);
    // Marking the context dirty before rendering makes isDirty afterwards show whether it was
    // drawn: drawing clears the flag, and skipping it leaves the flag set.
    context.markAsDirty();
    env.RenderGui();
    EXPECT_FLOAT_EQ(context.getMouseCursor().getPosition().d_x, x);
    EXPECT_FLOAT_EQ(context.getMouseCursor().getPosition().d_y, 200.0f);
    EXPECT_EQ(context.isDirty(), !enabled) << "drawn only while the GUI is on";
  }
}

TEST_F(GUIManagerTest, PlainStateAccessors) {
  GUIManager* gui = GUIManager::GetInstance();
  // A fresh manager reports player character 1 without any Init.
  EXPECT_EQ(gui->GetSelectedPlayerCharacter(), 1);
  gui->SetExclamationForButton(4, true);
  gui->SetExclamationForButton(5, true);
  EXPECT_TRUE(gui->GetExclamationForButton(4));
  // Setting button 5 leaves its getter false, and index -1 reads as false rather than failing.
  EXPECT_FALSE(gui->GetExclamationForButton(5));
  EXPECT_FALSE(gui->GetExclamationForButton(-1));
  gui->ClearExclamations();
  EXPECT_FALSE(gui->GetExclamationForButton(4));

  gui->SetDelayAfterConversation();
  EXPECT_TRUE(gui->WaitAfterConversation());
  // Eleven timer updates, each followed by an update of the delay, are enough for the wait after a
  // conversation to end.
  for (int i = 0; i < 11; ++i) {
    Vision::Timer.Update();
    gui->UpdateDelayAfterConversation();
  }
  EXPECT_FALSE(gui->WaitAfterConversation());
}

// One line per window from the given one up to the root sheet, with its depth and
// whether it is active.
TEST_F(GUIManagerTest, WindowLineageIsLoggedFromTheWindowUpToTheRoot) {
  GUIManager* gui = GUIManager::GetInstance();
  ASSERT_TRUE(gui->Init(VVideo::GetD3DDevice()));
  CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
  CEGUI::Window* outer = windows.createWindow("DefaultWindow", "Outer");
  CEGUI::Window* inner = windows.createWindow("DefaultWindow", "Inner");
  CEGUI::Window* other = windows.createWindow("DefaultWindow", "Other");
  gui->GetBaseFrame()->addChild(outer);
  outer->addChild(inner);
  outer->addChild(other);
  other->activate();

  // Clearing here drops the Init output, so the comparison sees only the dump lines.
  log.clear();
  gui->DumpWindowLineageInfo(inner);
  // A null window writes no lines: the expected log holds exactly the three lines for Inner.
  gui->DumpWindowLineageInfo(nullptr);
  // Depth counts from the given window (0) up to the root (2). Inner is inactive because its
  // sibling Other was activated, while Outer and TheRoot are active as ancestors of Other.
  EXPECT_EQ(log, (std::vector<std::string>{"0: w is Inner active 0", "1: w is Outer active 1", "2: w is TheRoot active 1"}));
}

TEST_F(GUIManagerTest, ToolBarIsMadeOnceKeptWhenHiddenAndSharesThePause) {
  GUIManager* gui = GUIManager::GetInstance();
  gui->ShowToolbar();  // before Init: nothing
  EXPECT_EQ(gui->GetToolbar(), nullptr);
  ASSERT_TRUE(gui->Init(VVideo::GetD3DDevice()));
  ASSERT_TRUE(gui->InitLayouts());
  // Hiding before any show creates no tool bar either.
  gui->HideToolbar();
  EXPECT_EQ(gui->GetToolbar(), nullptr);

  gui->ShowToolbar();
  FrameToolBar* toolbar = gui->GetToolbar();
  ASSERT_NE(toolbar, nullptr);
  CEGUI::Window* root = toolbar->GetRootWindow();
  ASSERT_NE(root, nullptr);
  // The tool bar's root hangs directly under the base frame and lets the mouse through, so clicks
  // outside its widgets reach the game.
  EXPECT_EQ(root->getParent(), gui->GetBaseFrame());
  EXPECT_TRUE(root->isVisible());
  EXPECT_TRUE(root->isMousePassThroughEnabled());
  // Not a frame of the open-frame table.
  EXPECT_EQ(gui->FindWindowA(WT_TOOLBAR), nullptr);

  gui->HideToolbar();
  EXPECT_FALSE(root->isVisible());
  gui->ShowToolbar();
  // A hidden tool bar is kept, and the next show reuses the same object instead of building a new
  // one.
  EXPECT_EQ(gui->GetToolbar(), toolbar);
  EXPECT_TRUE(root->isVisible());

  toolbar->RequestPause(true);
  EXPECT_TRUE(gui->WantsGamePause());
  // The tool bar's request reaches the PauseManager at once, not only the manager's
  // WantsGamePause.
  EXPECT_TRUE(PauseManager::GetInstance()->IsGamePaused());
  toolbar->RequestPause(false);
  EXPECT_FALSE(gui->WantsGamePause());
}

// Each kind of frame the manager keeps (the loading screen, the tool bar, a frame of
// the open-frame table, a speech bubble, a radar indicator, a speech window) counts
// for the game pause and for the full pause alike, alone.
TEST_F(GUIManagerTest, EveryKindOfFrameCountsForTheGameAndTheFullPause) {
  GUIManager* gui = GUIManager::GetInstance();
  ASSERT_TRUE(gui->Init(VVideo::GetD3DDevice()));
  ASSERT_TRUE(gui->InitLayouts());
  ASSERT_TRUE(gui->ShowLoadingScreen());
  // The loading screen is shown and hidden first, so GetLoadingScreen returns an object for the
  // table.
  ASSERT_TRUE(gui->HideLoadingScreen(100.0f, 0.0f));
  gui->ShowToolbar();
  gui->ShowFrame(WT_FADE_OUT);
  const struct {
    const char* kind;
    BaseWindow* frame;
  } cases[] = {{"loading screen", gui->GetLoadingScreen()},        {"tool bar", gui->GetToolbar()},
               {"open frame", gui->GetWindow(WT_PAUSE)},            {"speech bubble", gui->ShowSpeechBubble(1.0f)},
               {"radar indicator", gui->ShowRadarIndicator(0)},     {"speech window", gui->ShowSpeechWindow(1.0f)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_NE(c.frame, nullptr);
    // Every request is cleared first, so each case below starts from no pause at all.
    c.frame->RequestPause(false);
    c.frame->RequestFullPause(false);
  }
  ASSERT_FALSE(gui->WantsGamePause());
  ASSERT_FALSE(gui->WantsFullPause());
  // One frame at a time: a full-pause request alone must not raise the game pause, nor a
  // game-pause request the full pause, and withdrawing either clears it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    c.frame->RequestFullPause(true);
    EXPECT_TRUE(gui->WantsFullPause());
    EXPECT_FALSE(gui->WantsGamePause());
    c.frame->RequestFullPause(false);
    EXPECT_FALSE(gui->WantsFullPause());
    c.frame->RequestPause(true);
    EXPECT_TRUE(gui->WantsGamePause());
    EXPECT_FALSE(gui->WantsFullPause());
    c.frame->RequestPause(false);
    EXPECT_FALSE(gui->WantsGamePause());
  }
}

}  // namespace
