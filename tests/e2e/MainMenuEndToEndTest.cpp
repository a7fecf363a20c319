// End-to-end through the title screen: the real program, its intro skipped by a
// replayed Escape, then the loading screen and the main menu. Headless, Exit ends
// the program and the way into a new game starts the campaign; in a window on a
// private Xvfb display, screenshots show the menu over its running video, the
// hero's cutscene alone on the screen and the world map the new campaign opens with,
// and a run on the real clock that ends on the weapon choice leaves CEGUI's log clean.
#include "e2e/NewGame.h"
#include "e2e/ScenePlay.h"
#include "engine/render/VImageFile.h"
#include "support/ScratchProgram.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace new_game;

using scene_play::FindColour;
using scene_play::Region;

// The scenes' sea, as the clips paint it near the horizon and deeper down.
constexpr float kSea[3] = {40 / 255.0f, 95 / 255.0f, 140 / 255.0f};
constexpr float kDeepSea[3] = {20 / 255.0f, 55 / 255.0f, 95 / 255.0f};

int CountSea(const VImage& image, Region r) {
  return FindColour(image, kSea, r, 0.08f).count + FindColour(image, kDeepSea, r, 0.08f).count;
}

// Pixels nearly black or nearly white: the cells of a test card's marker strip.
int CountBlackOrWhite(const VImage& image, Region r) {
  int n = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      const unsigned char* p = &image.rgba[((size_t)y * image.width + x) * 4];
      n += (p[0] < 40 && p[1] < 40 && p[2] < 40) || (p[0] > 215 && p[1] > 215 && p[2] > 215);
    }
  return n;
}

// Pixels of nearly the given colour at its own brightness (the HUD's flat panel,
// where the hue alone would also take in the clip's shaded sea).
int CountNear(const VImage& image, const int rgb[3], Region r, int tolerance = 6) {
  int n = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      const unsigned char* p = &image.rgba[((size_t)y * image.width + x) * 4];
      n += std::abs(p[0] - rgb[0]) <= tolerance && std::abs(p[1] - rgb[1]) <= tolerance &&
           std::abs(p[2] - rgb[2]) <= tolerance;
    }
  return n;
}

// Pixels that differ between two pictures of a region.
int CountChanged(const VImage& a, const VImage& b, Region r) {
  int n = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      const unsigned char* p = &a.rgba[((size_t)y * a.width + x) * 4];
      const unsigned char* q = &b.rgba[((size_t)y * b.width + x) * 4];
      n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
    }
  return n;
}

TEST(MainMenuEndToEnd, HeadlessExitEndsTheProgramWithStatusZero) {
  ScratchProgram program = MakeScratchProgram();
  const std::string input = program.Root() + "/input.txt";
  std::ofstream(input) << "1 press Escape\n" << Click(150, kExit);
  const ScratchProgram::Result r =
      program.Run({}, {{"ENGINE_INPUT", input}, {"ENGINE_FRAMES", "3000"}, {"ENGINE_TIMESTEP", kTimeStep}});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  // It ended by itself, long before the frame limit.
  EXPECT_LT(Find(log, "ENGINE_FRAMES reached"), 0);
  EXPECT_LT(Find(log, "MissionManager::StartCampaign()"), 0);
}

TEST(MainMenuEndToEnd, HeadlessTheNewGameClicksStartTheCampaign) {
  ScratchProgram program = MakeScratchProgram();
  const std::string input = program.Root() + "/input.txt";
  std::ofstream(input) << NewGameClicks();
  const ScratchProgram::Result r =
      program.Run({}, {{"ENGINE_INPUT", input}, {"ENGINE_FRAMES", "700"}, {"ENGINE_TIMESTEP", kTimeStep}});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  EXPECT_GE(Find(log, "MissionManager::StartCampaign()"), 0);
}

// Also the one windowed campaign run of the sanitizer suite, with the exit-time leak
// scan on: a leak ends the program with a report and a non-zero status.
TEST(MainMenuEndToEnd, TheMenuRunsItsVideoAndTheNewGameOpensTheWorldMapInAWindow) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  XvfbDisplay display(1280, 720);
  ASSERT_TRUE(display.IsRunning()) << display.Error();

  ScratchProgram program = MakeScratchProgram();
  program.CheckLeaksInAWindow();
  const std::string input = program.Root() + "/input.txt";
  // Two screenshots of the menu 0.3 s apart; one as the cutscene starts (the
  // cutscene plays inside the frame after Accept's transitions: the next frame's
  // input reaches it); one of the world map after it.
  std::ofstream(input) << NewGameClicks() << "120 press F8\n135 press F8\n" << kCutsceneFrame << " press F8\n"
                       << kWorldMapFrame << " press F8\n";
  const ScratchProgram::Result r = program.Run(
      {}, {{"DISPLAY", display.Name()}, {"ENGINE_VIDEO", "gl"}, {"ENGINE_INPUT", input}, {"ENGINE_FRAMES", "700"},
           {"ENGINE_TIMESTEP", kTimeStep}, {"WAYLAND_DISPLAY", ""}, {"ENGINE_MESSAGEBOX", "ok"}});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  ASSERT_GE(Find(log, "Window opened: 1280x720"), 0) << r.err;
  EXPECT_GE(Find(log, "MissionManager::StartCampaign() DONE"), 0);

  VImage first, second, cutscene, world;
  ASSERT_TRUE(VImageFile::Read((program.ProgramDir() + "/Screenshot_0001.png").c_str(), first));
  ASSERT_TRUE(VImageFile::Read((program.ProgramDir() + "/Screenshot_0002.png").c_str(), second));
  ASSERT_TRUE(VImageFile::Read((program.ProgramDir() + "/Screenshot_0003.png").c_str(), cutscene));
  ASSERT_TRUE(VImageFile::Read((program.ProgramDir() + "/Screenshot_0004.png").c_str(), world));

  // The menu video fills the background with its scene: the sea below the menu's
  // buttons on the right, moving between the two shots.
  const Region background{700, 420, 1280, 640};
  for (const VImage* shot : {&first, &second})
    EXPECT_GT(CountSea(*shot, background), 580 * 220 / 2);
  EXPECT_GT(CountChanged(first, second, background), 1000);
  // The menu's widgets lie over it: the Start button is neither black nor white.
  for (const VImage* shot : {&first, &second}) {
    const unsigned char* p = &shot->rgba[((size_t)kStart.y * shot->width + kStart.x - 120) * 4];
    const int light = (p[0] + p[1] + p[2]) / 3;
    EXPECT_TRUE(light > 24 && light < 232) << light;
  }
  // Along the bottom edge the scene's sea runs on under the version line: no strip
  // of black and white cells.
  const Region bottom{0, 664, 1280, 720};
  EXPECT_LT(CountBlackOrWhite(first, Region{0, 664, 760, 720}), 200);
  EXPECT_GT(CountSea(first, bottom), 1280 * 56 / 2);

  // The chosen hero's cutscene (Jack's ship under its golden sail) fills the screen:
  // neither the campaign's loading screen nor the sea HUD shown before it lies over it.
  constexpr float kJacksSail[3] = {230 / 255.0f, 190 / 255.0f, 40 / 255.0f};
  constexpr int kHudPanel[3] = {26, 40, 58};
  EXPECT_GT(FindColour(cutscene, kJacksSail, Region{}, 0.08f).count, 5000);
  EXPECT_GT(CountSea(cutscene, Region{0, 540, 1280, 720}), 1280 * 180 / 2);
  const Region hudPanel{10, 397, 300, 710};
  EXPECT_LT(CountNear(cutscene, kHudPanel, hudPanel), 100) << "the sea HUD's panel";
  // Then the world map: the player's ship on the sea.
  EXPECT_GT(scene_play::FindColour(world, kPlayerColour).count, 0);
  EXPECT_GT(CountNear(world, kHudPanel, hudPanel), 290 * 313 / 2) << "the sea HUD's panel";
}

// The weapon choice open as the frame limit ends a run in a window on the real clock
// (the player's way): the GUI's shutdown destroys each window once, and CEGUI's log
// names no window destroyed twice. Its frames start at least 5 ms apart (the
// launcher's frame limiter), so each click comes at least as late in the game's time
// as on a fixed step of 0.005 s, where every wait was seen to work also cut by a
// third. Also in the sanitizer suite, with the exit-time leak scan.
TEST(MainMenuEndToEnd, TheWeaponChoiceOpenAtTheFrameLimitGoesOnceInAWindowOnTheRealClock) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  XvfbDisplay display(1280, 720);
  ASSERT_TRUE(display.IsRunning()) << display.Error();

  ScratchProgram program = MakeScratchProgram();
  program.CheckLeaksInAWindow();
  const std::string input = program.Root() + "/input.txt";
  std::ofstream(input) << "1 press Escape\n" << Click(600, kStart) << Click(1000, kJack) << Click(1200, kForward);
  std::map<std::string, std::string> env = WindowEnv(display.Name());
  env.insert({{"ENGINE_INPUT", input}, {"ENGINE_FRAMES", "1550"}, {"ENGINE_TIMESTEP", ""}, {"ENGINE_AUDIO", "null"}});
  const ScratchProgram::Result r = program.Run({}, env);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  ASSERT_GE(Find(log, "Window opened: 1280x720"), 0) << r.err;
  const int opened = Find(log, "GUIManager: frame 42 opened");
  ASSERT_GE(opened, 0) << "the weapon choice never opened";
  EXPECT_LT(Find(log, "GUIManager: frame 42 closed", opened), 0);
  EXPECT_GT(Find(log, "ENGINE_FRAMES reached", opened), opened);

  const std::string ceguiLog = program.ProgramDir() + "/CEGUI.log";
  ASSERT_TRUE(std::filesystem::exists(ceguiLog));
  const std::string cegui = ScratchProgram::ReadFile(ceguiLog);
  EXPECT_EQ(cegui.find("Attempt to delete Window that does not exist"), std::string::npos) << cegui;
}

}  // namespace
