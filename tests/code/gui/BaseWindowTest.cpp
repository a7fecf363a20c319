// BaseWindow: layout copies, event binding, removal and pause requests, the
// slide-in and animations.
#include "support/GuiTestEnvironment.h"

#include "gui/BaseWindow.h"

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// A frame over the loading-screen layout (the one layout the data has so far).
class ProbeFrame : public BaseWindow {
 public:
  // A pause-type frame that counts every HookComponents call before passing it on to BaseWindow.
  ProbeFrame() : BaseWindow(WT_PAUSE, "LoadingScreen.layout") {}
  bool HookComponents() override {
    ++hooks;
    return BaseWindow::HookComponents();
  }
  // Init hooks once, so 1 means "hooked only by Init"; the key test uses this to re-hook just
  // once.
  int hooks = 0;
};

class BaseWindowTest : public ::testing::Test {
 protected:
  // 0.025 is the frame time the slide-in numbers below rely on.
  void SetUp() override {
    env.Start(0.025f);
    gui = env.StartGui();
  }
  void TearDown() override {
    // The root window is only there if Init succeeded; it is destroyed while the GUI still runs,
    // that is, before env.Stop.
    if (frame.GetRootWindow()) CEGUI::WindowManager::getSingleton().destroyWindow(frame.GetRootWindow());
    env.Stop();
  }
  GuiTestEnvironment env;
  GUIManager* gui = nullptr;
  ProbeFrame frame;
};

TEST_F(BaseWindowTest, InitNeedsAGuiATypeAndALayout) {
  // A default BaseWindow has no type; Init fails for a missing type, an empty layout name or a
  // layout that cannot be found, and a failed load leaves no root window.
  BaseWindow noType;
  EXPECT_FALSE(noType.Init());
  BaseWindow noLayout(WT_PAUSE, "");
  EXPECT_FALSE(noLayout.Init());
  BaseWindow missing(WT_PAUSE, "NoSuchLayout.layout");
  EXPECT_FALSE(missing.Init());
  EXPECT_EQ(missing.GetRootWindow(), nullptr);

  ASSERT_TRUE(frame.Init());
  // A successful Init calls HookComponents exactly once.
  EXPECT_EQ(frame.hooks, 1);
  ASSERT_NE(frame.GetRootWindow(), nullptr);
  EXPECT_EQ(std::string(frame.GetRootWindow()->getName().c_str()), "LoadingScreen");
  EXPECT_NE(frame.GetComponent("LoadingScreen/Background"), nullptr);
  EXPECT_EQ(frame.GetComponent("LoadingScreen/Nothing"), nullptr);
}

TEST_F(BaseWindowTest, BindSubscribesKnownWidgetsOnly) {
  ASSERT_TRUE(frame.Init());
  int clicks = 0;
  // The handler counts each click and always returns true.
  auto count = [&](const CEGUI::EventArgs&) { return ++clicks > 0; };
  // Bind refuses a widget name the layout lacks and a null window, and subscribes nothing.
  EXPECT_FALSE(frame.Bind(CEGUI::String("LoadingScreen/Nothing"), CEGUI::Window::EventMouseClick, count));
  EXPECT_FALSE(frame.Bind(static_cast<CEGUI::Window*>(nullptr), CEGUI::Window::EventMouseClick, count));
  ASSERT_TRUE(frame.Bind(CEGUI::String("LoadingScreen/Background"), CEGUI::Window::EventMouseClick, count));
  CEGUI::WindowEventArgs args(frame.GetComponent("LoadingScreen/Background"));
  frame.GetComponent("LoadingScreen/Background")->fireEvent(CEGUI::Window::EventMouseClick, args);
  EXPECT_EQ(clicks, 1);
}

TEST_F(BaseWindowTest, RemovalAndPauseRequests) {
  ASSERT_TRUE(frame.Init());
  // Parented under the base frame, the root window's visibility shows what a removal request does:
  // hidden when requested, shown again when cancelled.
  gui->GetBaseFrame()->addChild(frame.GetRootWindow());
  frame.RequestRemove();
  EXPECT_TRUE(frame.isRequestingRemove());
  EXPECT_FALSE(frame.GetRootWindow()->isVisible());
  frame.CancelRemoveRequest();
  EXPECT_FALSE(frame.isRequestingRemove());
  EXPECT_TRUE(frame.GetRootWindow()->isVisible());

  // Asking for a pause twice still leaves a single request that one removal clears.
  frame.RequestPause(true);
  frame.RequestPause(true);
  EXPECT_TRUE(frame.IsRequestingPause());
  // Removing the frame drops its pause request at once.
  frame.RequestRemove();
  EXPECT_FALSE(frame.IsRequestingPause());
  // A full pause can still be requested after the removal request.
  frame.RequestFullPause(true);
  EXPECT_TRUE(frame.IsRequestingFullPause());
}

TEST_F(BaseWindowTest, SlideInComesFromTheRight) {
  ASSERT_TRUE(frame.Init());
  const CEGUI::UDim start = frame.GetRootWindow()->getXPosition();
  // Sliding in over 0.2 s from 1000 to the right means 5000 a second, so one frame of 0.025 s
  // moves it 125, to 875.
  frame.SetSlideIn(0.2f);
  EXPECT_FLOAT_EQ(frame.GetRootWindow()->getXPosition().d_offset, start.d_offset + 1000.0f);
  env.Frame();
  frame.OnBeforeGUIUpdate();
  EXPECT_FLOAT_EQ(frame.GetRootWindow()->getXPosition().d_offset, start.d_offset + 875.0f);
  // Long frames move it by at most a 30th of a second.
  Vision::Timer.SetFixedTimeStep(0.5f);
  env.Frame();
  frame.OnBeforeGUIUpdate();
  // At 5000 a second, a 30th of a second is 5000/30 ≈ 166.7, not the 2500 that 0.5 s would give.
  EXPECT_NEAR(frame.GetRootWindow()->getXPosition().d_offset, start.d_offset + 875.0f - 5000.0f / 30.0f, 0.01f);
  // From about 708.3 left, five capped updates reach the start; the remaining ones leave it there
  // exactly, with no overshoot.
  for (int i = 0; i < 10; ++i) frame.OnBeforeGUIUpdate();
  EXPECT_EQ(frame.GetRootWindow()->getXPosition(), start);
}

// A frame that asks for it is closed by Return or Space released over it, and by no
// other key; without the switch neither key closes it. It closes through the manager,
// which holds the open frame of its type.
TEST_F(BaseWindowTest, ReturnOrSpaceReleasedCloseAFrameThatAsksForIt) {
  // The manager's open pause window is the one whose removal request the keys are checked against.
  BaseWindow* open = gui->GetWindow(WT_PAUSE);
  ASSERT_NE(open, nullptr);
  ASSERT_TRUE(frame.Init());
  const struct {
    bool closeOnKey;
    CEGUI::Key::Scan key;
    bool closes;
  } cases[] = {{false, CEGUI::Key::Return, false}, {false, CEGUI::Key::Space, false},
               {true, CEGUI::Key::Escape, false},  {true, CEGUI::Key::A, false},
               {true, CEGUI::Key::Return, true},   {true, CEGUI::Key::Space, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string((int)c.key) + (c.closeOnKey ? " with the switch" : " without"));
    // Init has already hooked once (hooks is 1), so the switch is set and the components re-hooked
    // only at the first case that wants it; the count then rises to 2 and the frame is not hooked
    // again.
    if (c.closeOnKey && frame.hooks == 1) {
      frame.SetCloseOnKey(true);
      ASSERT_TRUE(frame.HookComponents());
    }
    // Each case starts with no removal request, so a close from an earlier case cannot carry over.
    open->CancelRemoveRequest();
    CEGUI::KeyEventArgs args(frame.GetRootWindow());
    args.scancode = c.key;
    frame.GetRootWindow()->fireEvent(CEGUI::Window::EventKeyUp, args);
    if (!c.closeOnKey) {
      // Calling the key handler directly without the switch still reports the key handled and
      // closes nothing.
      EXPECT_TRUE(frame.KeyUp(args)) << "handled, and nothing more";
    }
    EXPECT_EQ(open->isRequestingRemove(), c.closes);
  }
}

TEST_F(BaseWindowTest, AnimationsStartByNameAndDieWithTheFrame) {
  ASSERT_TRUE(frame.Init());
  // An unknown animation name or a null target gives 0 and creates no instance; FadeIn on the root
  // window gives 0.5.
  EXPECT_FLOAT_EQ(frame.StartAnimation("NoSuchAnimation", frame.GetRootWindow()), 0.0f);
  EXPECT_FLOAT_EQ(frame.StartAnimation("FadeIn", nullptr), 0.0f);
  EXPECT_EQ(frame.GetAnimationCount(), 0);
  EXPECT_FLOAT_EQ(frame.StartAnimation("FadeIn", frame.GetRootWindow()), 0.5f);
  EXPECT_EQ(frame.GetAnimationCount(), 1);
  CEGUI::AnimationManager& animations = CEGUI::AnimationManager::getSingleton();
  const size_t running = animations.getNumAnimationInstances();
  {
    ProbeFrame other;
    ASSERT_TRUE(other.Init());
    other.StartAnimation("FadeOut", other.GetRootWindow());
    EXPECT_EQ(animations.getNumAnimationInstances(), running + 1);
    CEGUI::WindowManager::getSingleton().destroyWindow(other.GetRootWindow());
  }
  EXPECT_EQ(animations.getNumAnimationInstances(), running);
}

}  // namespace
