// The window (ENGINE_VIDEO=gl) on a private Xvfb display: engine start and stop,
// frames cleared and presented, screenshots of the last frame, SDL events through
// the window procedure and the devices, and the window's colour cursor.
#include "engine/Vision.h"
#include "engine/render/VDeviceReset.h"
#include "engine/render/VGLDevice.h"
#include "engine/render/VHardwareCursor.h"
#include "engine/render/VImageFile.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/XvfbDisplay.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Holds the messages seen by RecordingWndProc. It is global because the window procedure is a
// plain function pointer, and SetUp clears it for each test.
std::vector<unsigned> g_messages;

// Records each message, then hands it on to VisionWndProc so the engine still handles it as usual.
long RecordingWndProc(void* hwnd, unsigned message, UINT_PTR wParam, INT_PTR lParam) {
  g_messages.push_back(message);
  return VisionWndProc(hwnd, message, wParam, lParam);
}

// Assumes 4 bytes per pixel in rows of image.width. For example, (10, 10) in a 320-wide image
// starts at (10 * 320 + 10) * 4 = 12840.
const unsigned char* PixelAt(const VImage& image, int x, int y) {
  return &image.rgba[((size_t)y * image.width + x) * 4];
}

class GLDeviceTest : public ::testing::Test {
 protected:
  // The display is started once for the whole suite and only when Xvfb exists. Otherwise s_display
  // stays null and every SetUp skips.
  static void SetUpTestSuite() {
    if (XvfbDisplay::IsInstalled()) s_display = std::make_unique<XvfbDisplay>(800, 600);
  }
  static void TearDownTestSuite() { s_display.reset(); }

  // The 320x240 size and the recording window procedure must be set on app before Start calls
  // InitEngine, which reads them.
  void SetUp() override {
    if (!s_display) GTEST_SKIP() << "Xvfb is not installed: no window can be tested";
    ASSERT_TRUE(s_display->IsRunning()) << s_display->Error();
    g_messages.clear();
    Vision::Key.Reset();
    app.m_videoConfig.m_iXRes = 320;
    app.m_videoConfig.m_iYRes = 240;
    app.m_windowConfig.SetWindowProc(&RecordingWndProc);
    Vision::SetApplication(&app);
  }
  // Order matters here: the pointer is warped back while the window is still open, then the engine
  // is stopped, the cursor reset and the screenshot files removed.
  void TearDown() override {
    // The display outlives the test: a pointer left inside the next test's window
    // would reach it as the window's first mouse event.
    if (m_pointerKept && VGLDevice::GetInstance().IsOpen()) SDL_WarpMouseGlobal(m_pointer.first, m_pointer.second);
    app.DeInitEngine();
    Vision::HardwareCursor.Reset();
    for (const std::string& f : written) fs::remove(f);
  }
  // The environment overrides last only for InitEngine. Unsetting WAYLAND_DISPLAY leaves the Xvfb
  // X display as the only target. The pointer position is recorded so TearDown can restore it.
  bool Start() {
    ScopedEnv display("DISPLAY", s_display->Name().c_str());
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnv video("ENGINE_VIDEO", "gl");
    if (!app.InitEngine()) return false;
    SDL_GetGlobalMouseState(&m_pointer.first, &m_pointer.second);
    m_pointerKept = true;
    return true;
  }
  // One frame whose top-left quarter is red and the rest cleared.
  void DrawFrame() {
    app.BeginRendering();
    glEnable(GL_SCISSOR_TEST);
    // Rows 120..239 counted from the bottom are the top 120 rows, and columns 0..159 are the left
    // half, so this is the top-left quarter of 320x240.
    glScissor(0, 120, 160, 120);  // GL counts rows from the bottom
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    app.EndRendering();
    // UpdateScreen presents the frame; one DrawFrame raises the present count by one.
    app.UpdateScreen();
  }

  static std::unique_ptr<XvfbDisplay> s_display;
  VisionApp_cl app;
  std::vector<std::string> written;
  std::pair<int, int> m_pointer;
  bool m_pointerKept = false;
};
std::unique_ptr<XvfbDisplay> GLDeviceTest::s_display;

}  // namespace

TEST_F(GLDeviceTest, TheEngineStartOpensTheWindowAndItsStopClosesIt) {
  LogCapture log;
  ASSERT_TRUE(Start());
  EXPECT_FALSE(VVideo::IsHeadless());
  EXPECT_NE(VVideo::GetWindowHandle(), nullptr);
  EXPECT_TRUE(log.Contains("Window opened: 320x240, OpenGL"));
  int w = 0, h = 0;
  SDL_GetWindowSize((SDL_Window*)VVideo::GetWindowHandle(), &w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  // Stopping the engine returns the video layer to headless with no window handle.
  app.DeInitEngine();
  EXPECT_TRUE(VVideo::IsHeadless());
  EXPECT_EQ(VVideo::GetWindowHandle(), nullptr);
}

TEST_F(GLDeviceTest, ScreenshotsHoldTheLastPresentedFrameUnderNewNames) {
  ASSERT_TRUE(Start());
  DrawFrame();
  EXPECT_EQ(VGLDevice::GetInstance().GetPresentCount(), 1u);

  std::string first, second;
  // Each call writes a new file and returns its path through the pointer. The paths go into
  // written so TearDown deletes them.
  ASSERT_TRUE(Vision::Renderer.SaveScreenShot(&first));
  written.push_back(first);
  ASSERT_TRUE(Vision::Renderer.SaveScreenShot(&second));
  written.push_back(second);
  EXPECT_NE(first, second);
  EXPECT_EQ(fs::path(first).parent_path(), fs::path(VGetModuleFileName()).parent_path());
  // An rfind starting at position 0 that returns 0 means the file name begins with Screenshot_.
  EXPECT_EQ(fs::path(first).filename().string().rfind("Screenshot_", 0), 0u);

  VImage shot;
  ASSERT_TRUE(VImageFile::Read(first.c_str(), shot));
  ASSERT_EQ(shot.width, 320);
  ASSERT_EQ(shot.height, 240);
  // (10, 10) lies in the red top-left quarter, and the three points below lie in the other three
  // quarters.
  const unsigned char* red = PixelAt(shot, 10, 10);
  EXPECT_EQ(red[0], 255);
  EXPECT_EQ(red[1], 0);
  EXPECT_EQ(red[2], 0);
  for (const auto& [x, y] : {std::pair{300, 10}, std::pair{10, 230}, std::pair{300, 230}}) {
    const unsigned char* black = PixelAt(shot, x, y);
    EXPECT_EQ(black[0] + black[1] + black[2], 0) << x << "," << y;
  }

  // The next frame starts cleared.
  app.BeginRendering();
  VImage during;
  // Reading between BeginRendering and EndRendering sees the frame in progress, so a red of 0
  // shows that BeginRendering cleared it.
  ASSERT_TRUE(VGLDevice::GetInstance().ReadFrame(during));
  EXPECT_EQ(PixelAt(during, 10, 10)[0], 0);
  app.EndRendering();
}

TEST_F(GLDeviceTest, WindowEventsReachTheWindowProcedureTheDevicesAndTheQuitRequest) {
  ASSERT_TRUE(Start());
  SDL_Event e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_F8;
  SDL_PushEvent(&e);
  e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_A;
  e.key.repeat = 1;  // a held key repeats: not a new press
  SDL_PushEvent(&e);
  e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 40;
  e.motion.y = 30;
  SDL_PushEvent(&e);
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.x = 41;
  e.button.y = 31;
  SDL_PushEvent(&e);
  e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = -1;
  SDL_PushEvent(&e);
  // All five pushed events are taken by this single Run.
  ASSERT_TRUE(app.Run());

  EXPECT_TRUE(Vision::Key.IsHeld(VGLK_F8));
  EXPECT_TRUE(Vision::Key.IsHeld_SC(0x42));
  // The repeated A press is not counted as a press, so A is not held.
  EXPECT_FALSE(Vision::Key.IsHeld('A'));
  EXPECT_TRUE(Vision::Mouse.IsRightButtonPressed());
  // The button event at x 41 came after the motion to 40, and the later position is the one kept.
  EXPECT_EQ(Vision::Mouse.GetX(), 41.0f);
  EXPECT_EQ(Vision::Mouse.GetWheelValue() - Vision::Mouse.GetPreviousWheelValue(), -1);
  int moves = 0;
  for (unsigned m : g_messages) moves += m == WM_MOUSEMOVE;
  EXPECT_GE(moves, 2);

  e = {};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  // The Run that takes the quit event still returns true; only the next Run reports the quit by
  // returning false.
  EXPECT_TRUE(app.Run());
  EXPECT_FALSE(app.Run());
}

TEST_F(GLDeviceTest, TheHardwareCursorBecomesTheWindowsColourCursor) {
  ASSERT_TRUE(Start());
  const std::string file = std::string(BRINEMARK_SOURCE_DIR) + "/data/gui/textures/cursors/default.tga";
  VSmartPtr<VTextureObject> image = new VTextureObject(file.c_str());
  Vision::HardwareCursor.SetCursorProperties(0, 0, image);
  Vision::HardwareCursor.ShowCursor(true);
  EXPECT_TRUE(Vision::HardwareCursor.HasWindowCursor());
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  Vision::HardwareCursor.ShowCursor(false);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

  // The game names its textures as data files.
  ASSERT_TRUE(Vision::File.AddDataDirectory((std::string(BRINEMARK_SOURCE_DIR) + "/data").c_str()));
  VSmartPtr<VTextureObject> dataFile = new VTextureObject("GUI\\Textures\\Cursors\\Default.tga");
  Vision::HardwareCursor.SetCursorProperties(0, 0, dataFile);
  // The folders are removed after SetCursorProperties, and the window cursor remains.
  Vision::File.RemoveAllDataDirectories();
  EXPECT_TRUE(Vision::HardwareCursor.HasWindowCursor());

  LogCapture log;
  VSmartPtr<VTextureObject> missing = new VTextureObject("/nonexistent/cursor.tga");
  Vision::HardwareCursor.SetCursorProperties(0, 0, missing);
  // An unreadable image leaves no window cursor and logs the path it tried.
  EXPECT_FALSE(Vision::HardwareCursor.HasWindowCursor());
  EXPECT_TRUE(log.Contains("Cursor image \"/nonexistent/cursor.tga\" could not be read"));
}

TEST_F(GLDeviceTest, AScriptedAnswerStillAnswersMessageBoxesOverTheWindow) {
  ASSERT_TRUE(Start());
  // The answer is set after Start, so the open window does not stop the scripted reply from being
  // used and logged.
  ScopedEnv answer("ENGINE_MESSAGEBOX", "no");
  LogCapture log;
  EXPECT_EQ(VMessageBox("Do you want to run in windowed mode?", "Brinemark", VMB_YESNO | VMB_ICONQUESTION), VIDNO);
  EXPECT_TRUE(log.Contains("Message box \"Brinemark\": Do you want to run in windowed mode? -> no"));
}

TEST_F(GLDeviceTest, WithAWindowTheAdaptersAreTheDisplaysAndHeadlessTheFixedList) {
  {
    // While this scope lasts the adapters come from the 800x600 Xvfb display. After it ends,
    // adapter 0 gives the fixed headless list: 1920 wide with 8 modes.
    ScopedEnv display("DISPLAY", s_display->Name().c_str());
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnv video("ENGINE_VIDEO", "gl");
    VVideo::UseDefaultAdapters();
    ASSERT_EQ(VVideo::GetAdapterCount(), 1);
    VVideoMode desktop;
    ASSERT_TRUE(VVideo::GetAdapterMode(0, desktop));
    EXPECT_EQ(desktop.m_iXRes, 800);
    EXPECT_EQ(desktop.m_iYRes, 600);
    ASSERT_GE(VVideo::GetAdapterModeCount(0), 1);
    bool listsDesktop = false;
    for (int i = 0; i < VVideo::GetAdapterModeCount(0); ++i) {
      VVideoMode m;
      ASSERT_TRUE(VVideo::GetAdapterModeAt(0, i, m));
      // Every listed mode is 32-bit and no wider than the desktop.
      EXPECT_EQ(m.m_iBitsPerPixel, 32);
      EXPECT_LE(m.m_iXRes, 800);
      listsDesktop |= m.m_iXRes == 800 && m.m_iYRes == 600;
    }
    EXPECT_TRUE(listsDesktop);
    EXPECT_STREQ(VVideo::GetAdapterMonitorName(0), VVideo::GetDesktopMonitorName());
  }
  VVideoMode headless;
  ASSERT_TRUE(VVideo::GetAdapterMode(0, headless));
  EXPECT_EQ(headless.m_iXRes, 1920);
  EXPECT_EQ(VVideo::GetAdapterModeCount(0), 8);
}

TEST_F(GLDeviceTest, CursorMovesAndClipsDriveTheRealPointer) {
  ASSERT_TRUE(Start());
  SDL_Window* window = (SDL_Window*)VVideo::GetWindowHandle();
  SDL_RaiseWindow(window);
  SDL_SetWindowInputFocus(window);
  app.Run();  // takes the focus events
  // Returns the pointer position relative to the window's top-left corner.
  auto pointer = [&] {
    int x = 0, y = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&x, &y);
    SDL_GetWindowPosition(window, &wx, &wy);
    return std::pair{x - wx, y - wy};
  };

  VSetCursorPos(200, 150);
  EXPECT_EQ(pointer(), (std::pair{200, 150}));

  // A clip moves the pointer inside and confines it to the window and the rectangle.
  const VRect clip{10, 20, 110, 120};
  VClipCursor(&clip);
  // The clip runs from 10 to 110 across and from 20 to 120 down, with the right and bottom edges
  // exclusive. The pointer at (200, 150) is therefore pulled to (109, 119), and SDL gets a 100x100
  // rectangle.
  EXPECT_EQ(pointer(), (std::pair{109, 119}));
  const SDL_Rect* rect = SDL_GetWindowMouseRect(window);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->x, 10);
  EXPECT_EQ(rect->y, 20);
  EXPECT_EQ(rect->w, 100);
  EXPECT_EQ(rect->h, 100);
  EXPECT_TRUE(SDL_GetWindowGrab(window));
  VSetCursorPos(40, 30);
  EXPECT_EQ(pointer(), (std::pair{40, 30}));
  VSetCursorPos(300, 230);
  // A move outside the clip is clamped to the same last inside pixel.
  EXPECT_EQ(pointer(), (std::pair{109, 119}));
  // Events report where the pointer went without moving it again.
  VTrackCursorPos(50, 60);
  EXPECT_EQ(pointer(), (std::pair{109, 119}));
  VPoint recorded;
  VGetCursorPos(recorded);
  EXPECT_EQ(recorded.x, 50);
  EXPECT_EQ(recorded.y, 60);

  // A null clip drops both the rectangle and the grab, so the later move to (300, 230) is not
  // clamped.
  VClipCursor(nullptr);
  EXPECT_EQ(SDL_GetWindowMouseRect(window), nullptr);
  EXPECT_FALSE(SDL_GetWindowGrab(window));
  VSetCursorPos(300, 230);
  EXPECT_EQ(pointer(), (std::pair{300, 230}));
}

TEST(GLDeviceWithoutDisplay, AWindowThatCannotOpenFailsTheEngineStart) {
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  ScopedEnv video("ENGINE_VIDEO", "gl");
  // With no display and SDL held to x11, the window cannot open.
  ScopedEnv sdl("SDL_VIDEODRIVER", "x11");
  LogCapture log;
  VisionApp_cl app;
  EXPECT_FALSE(app.InitEngine());
  EXPECT_TRUE(log.Contains("Window not opened:"));
  EXPECT_TRUE(log.Contains("Engine start failed: ENGINE_VIDEO=gl and no window"));
  EXPECT_TRUE(VVideo::IsHeadless());
  EXPECT_FALSE(VVideo::IsInitialized());
  std::string file = "x";
  EXPECT_FALSE(Vision::Renderer.SaveScreenShot(&file));
  // A failed screenshot also empties the returned name, which here started as "x".
  EXPECT_TRUE(file.empty());
}

TEST_F(GLDeviceTest, AResetRebuildsTheContextBetweenLostAndRestored) {
  ASSERT_TRUE(Start());
  struct Handler : IVisCallbackHandler_cl {
    void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
      const bool lost = data->m_pSender == &Vision::Callbacks.OnVideoDeviceLost;
      // The old context is current while the device is lost: its textures still answer.
      (lost ? textureAtLost : textureAtRestore) = glIsTexture(texture) == GL_TRUE;
      (lost ? contextAtLost : contextAtRestore) = SDL_GL_GetCurrentContext();
    }
    GLuint texture = 0;
    // The start values are the opposite of the expected ones, so the checks only pass if the
    // callback actually ran for each event.
    bool textureAtLost = false, textureAtRestore = true;
    void* contextAtLost = nullptr;
    void* contextAtRestore = nullptr;
  } handler;
  glGenTextures(1, &handler.texture);
  // Binding makes the generated name a texture object; by GL rules glIsTexture is false for a name
  // that has never been bound.
  glBindTexture(GL_TEXTURE_2D, handler.texture);
  glBindTexture(GL_TEXTURE_2D, 0);
  Vision::Callbacks.OnVideoDeviceLost.RegisterCallback(&handler);
  Vision::Callbacks.OnVideoDeviceRestored.RegisterCallback(&handler);
  const bool reset = Vision::ResetVideoDevice();
  // The handler lives on the stack, so it is deregistered before any check runs.
  Vision::Callbacks.OnVideoDeviceLost.DeregisterCallback(&handler);
  Vision::Callbacks.OnVideoDeviceRestored.DeregisterCallback(&handler);

  EXPECT_TRUE(reset);
  EXPECT_TRUE(handler.textureAtLost);
  EXPECT_FALSE(handler.textureAtRestore);
  EXPECT_NE(handler.contextAtLost, nullptr);
  EXPECT_NE(handler.contextAtRestore, handler.contextAtLost);

  // The new context draws and presents as the old one did.
  DrawFrame();
  VImage frame;
  ASSERT_TRUE(VGLDevice::GetInstance().ReadFrame(frame));
  EXPECT_EQ(PixelAt(frame, 10, 10)[0], 255);
  EXPECT_EQ(PixelAt(frame, 300, 230)[0], 0);
}

namespace {

// The save previews read the back buffer as it lies: rows from the bottom, B, G, R.
TEST_F(GLDeviceTest, TheScreenIsReadIntoABufferFromTheBottomRowInBlueGreenRed) {
  ASSERT_TRUE(Start());
  DrawFrame();
  // The 0x55 fill shows which bytes the read left untouched.
  std::vector<unsigned char> buffer(320 * 240 * 3, 0x55);
  ASSERT_TRUE(Vision::Game.WriteScreenToBuffer(0, 0, 320, 240, buffer.data()));
  // Rows start at the bottom, so the top row sits at 239 * 320 * 3 = 229440. Its bytes are B, G,
  // R, which reads red as 0, 0, 255.
  const unsigned char* topLeft = &buffer[(size_t)239 * 320 * 3];
  EXPECT_EQ(topLeft[0], 0);
  EXPECT_EQ(topLeft[1], 0);
  EXPECT_EQ(topLeft[2], 255);
  // buffer[2] is the red byte of the bottom-left pixel.
  EXPECT_NE(buffer[2], 255);  // the bottom row is cleared
  // Outside the frame nothing is read.
  EXPECT_FALSE(Vision::Game.WriteScreenToBuffer(0, 0, 321, 240, buffer.data()));
}

}  // namespace
