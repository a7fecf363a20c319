// For as long as it lives, the engine of this test process opens its OpenGL window
// on a private Xvfb display of 1280x720. A test skips without Xvfb and checks that
// the display runs:
//   if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "...";
//   XvfbWindow window;
//   ASSERT_TRUE(window.display.IsRunning()) << window.display.Error();
#pragma once

#include "support/ScopedEnv.h"
#include "support/XvfbDisplay.h"

class XvfbWindow {
 public:
  XvfbDisplay display{1280, 720};

 private:
  ScopedEnv m_display{"DISPLAY", display.Name().c_str()};
  ScopedEnv m_wayland{"WAYLAND_DISPLAY", nullptr};
  ScopedEnv m_video{"ENGINE_VIDEO", "gl"};
};
