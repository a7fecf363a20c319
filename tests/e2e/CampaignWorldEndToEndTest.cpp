// The campaign's places reached by sailing from a new game, as a player finds them
// on the map: Skull rock's stronghold up and right of the start, and the whalers'
// water far left beside Siren rock, where a whale swims roped at a colonial
// whaler's side. Headless, the log shows what the player meets there: the bosun's
// word on the place, the whale roped before it first swims, so that no warning says
// the rope holds the whaler alone, and, the whaler sunk, the whale letting go and
// the win's line. In a window the win's line fits the screen, alone.
#include "e2e/NewGame.h"
#include "e2e/ScenePlay.h"
#include "engine/render/VImageFile.h"
#include "support/ScratchProgram.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace new_game;

// ---- Skull rock's stronghold ---------------------------------------------------

// A right click up and right of the ship heads it for Skull rock (-600, -400), past
// the old wreck, whose talk runs as it sails on; it runs aground on the rock's
// shallows some 35 off the stronghold (-520, -400), within its reach, and the
// stronghold's land scene loads at about frame 1880.
constexpr Point kTowardsSkullRock{1000, 150};
constexpr int kSailFrame = 700;
constexpr int kStrongholdFrames = 1960;

TEST(CampaignWorldEndToEnd, HeadlessTheShipSailsFromTheStartIntoTheStronghold) {
  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r =
      Play(program, NewGameClicks() + RightClick(kSailFrame, kTowardsSkullRock), kStrongholdFrames);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  EXPECT_EQ(Warnings(log), std::vector<std::string>{});
  EXPECT_LT(Find(log, "Lua error"), 0);
  const int started = Find(log, "MissionManager::StartCampaign() DONE");
  ASSERT_GE(started, 0);
  EXPECT_LT(Find(log, "> Teleport"), 0) << "no console";
  const int ashore = ExpectInOrder(
      log, started,
      {"Lua: Wreck: the talk begins", "Lua: Wreck: the talk ends",
       "GameManager: to town stronghold_pirate, scene scenes\\stronghold_pirate\\stronghold_pirate.vscene (type 2)",
       "GameSessionManager::LoadScene() Location Land",
       "Scene \"scenes\\stronghold_pirate\\stronghold_pirate.vscene\" loaded", "GameSessionManager::LoadScene() Done."});
  ASSERT_GE(ashore, 0);
  EXPECT_EQ(Count(log, "GameManager: to town"), 1) << "no other town on the way";
  EXPECT_GE(Find(log, "ENGINE_FRAMES reached", ashore), 0);
}

// ---- The whalers' water -------------------------------------------------------

// A right click left of and a little below the ship heads it past Saltmarsh's
// island (clear of its shallows) into the whalers' spot (60 around (820, 430)),
// which it reaches at about frame 2270; the water's scene is loaded in that frame.
// The console then sinks the whaler (as a broadside would), while the bosun's first
// line is still on the screen; the player watches the whaler go down (some 150
// frames) and is sent back to the world map.
constexpr Point kTowardsSirenRock{280, 472};
constexpr int kSinkFrame = 2400;
constexpr int kWhalersFrames = 2700;
// The win's line has faded in, the bosun's faded out.
constexpr int kWinShotFrame = 2450;

std::string WhalersInput() {
  std::string input = NewGameClicks() + RightClick(kSailFrame, kTowardsSirenRock);
  Console(input, kSinkFrame, {"Kill all"});
  return input;
}

// From the line `from` on: the whaler sunk, the whale lets go, the win is paid and
// its line shows; the bosun says no more of his arrival lines; back to the world map.
void ExpectTheWhalerSunk(const std::vector<std::string>& log, int from) {
  ASSERT_GE(from, 0);
  const int sunk = Find(log, "> Kill all", from);
  ASSERT_GT(sunk, from);
  const int back = Find(log, "GameManager::Teleport(world)", sunk);
  ASSERT_GT(back, sunk);
  for (const char* line : {"Lua: Whalers: the whale lets go of the sinking whaler and dives away",
                           "Lua: Sea battle: won, prize 150",
                           "InGameMessages: \"Victory! The whaler goes down, her whale dives away free, and her strongbox "
                           "is ours: 150 gold.\" shows"}) {
    const int at = Find(log, line, sunk);
    EXPECT_GT(at, sunk) << line;
    EXPECT_LT(at, back) << line;
  }
  EXPECT_EQ(Count(log, "Lua: Whalers: the bosun's line", sunk), 0);
}

// The bosun's line on the left, his coat in its portrait; then the win's gold line,
// alone: wrapped onto two lines or more, well inside both edges of the screen.
void ExpectTheWinLineAlone(const VImage& before, const VImage& win, int width) {
  constexpr float kBosun[3] = {110 / 255.0f, 70 / 255.0f, 40 / 255.0f};
  constexpr float kGold[3] = {250 / 255.0f, 195 / 255.0f, 17 / 255.0f};
  // A speech line's window: 547 x 181 pixels, its top 191 above the screen's middle,
  // at the left edge.
  const scene_play::Region speech{width / 100, before.height / 2 - 191, width / 100 + 547, before.height / 2 - 10};
  EXPECT_GT(scene_play::FindColour(before, kBosun, speech, 0.05f).count, 1000) << "the bosun's line";
  EXPECT_EQ(scene_play::FindColour(win, kBosun, speech, 0.05f).count, 0) << "his line has gone";
  const scene_play::Region top{0, 0, width, before.height / 3};
  const scene_play::Region line = scene_play::FindBox(win, kGold, top, 0.08f);
  ASSERT_LT(line.x0, line.x1) << "the win's line";
  EXPECT_GE(line.x0, width / 40);
  EXPECT_LE(line.x1, width - width / 40);
  EXPECT_GT(line.y1 - line.y0, 40) << "more than one line of text";
}

TEST(CampaignWorldEndToEnd, HeadlessTheShipSailsIntoTheWhalersWaterWhereAWhaleSwimsRopedToTheWhaler) {
  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r = Play(program, WhalersInput(), kWhalersFrames);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  EXPECT_EQ(Warnings(log), std::vector<std::string>{});
  EXPECT_LT(Find(log, "Lua error"), 0);
  const int started = Find(log, "MissionManager::StartCampaign() DONE");
  ASSERT_GE(started, 0);
  const int there = ExpectInOrder(
      log, started,
      {"GameManager::Teleport(whalers-sea): scene scenes\\whalers\\whalers.vscene at location 2",
       "Scene \"scenes\\whalers\\whalers.vscene\" loaded", "Lua: Battle1: scene set up at location 2",
       "GameSessionManager::LoadScene() Done.", "Lua: Whalers: the bosun's line 1 is on the screen",
       "Lua: Whalers: the whale swims roped at the whaler's side"});
  ASSERT_GE(there, 0);
  EXPECT_EQ(Count(log, "GameManager: to town"), 0) << "Saltmarsh is passed, not entered";
  ExpectTheWhalerSunk(log, there);
}

// In a window: the bosun's first line and the whaler with its whale in view; the
// whaler sunk, his line goes and the win's line stands alone, wrapped to fit the
// screen with room to spare at both edges.
TEST(CampaignWorldEndToEnd, InAWindowTheWhalersWinLineFitsTheScreenAndStandsAlone) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  XvfbDisplay display(1280, 720);
  ASSERT_TRUE(display.IsRunning()) << display.Error();
  ScratchProgram program = MakeScratchProgram();
  const std::string input = WhalersInput() + Press("F8", kSinkFrame - 5) + Press("F8", kWinShotFrame);
  const ScratchProgram::Result r = Play(program, input, kWhalersFrames, WindowEnv(display.Name()));
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  ASSERT_GE(Find(log, "Window opened: 1280x720"), 0) << r.err;
  ExpectTheWhalerSunk(log, Find(log, "Lua: Whalers: the bosun's line 1 is on the screen"));
  const std::vector<VImage> shots = ReadShots(program, {"the bosun's line", "the win"});
  if (HasFailure()) return;
  ExpectTheWinLineAlone(shots[0], shots[1], 1280);
}

// The smallest screen, 640 x 480: the whalers' water played directly (ENGINE_SCENE);
// the console sinks the whaler while the bosun's first line is up.
TEST(CampaignWorldEndToEnd, InAWindowOf640x480TheWhalersWinLineFitsTheScreenAndStandsAlone) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  XvfbDisplay display(640, 480);
  ASSERT_TRUE(display.IsRunning()) << display.Error();
  constexpr int kLineShotFrame = 140, kSinkInSceneFrame = 150;
  std::string input = Press("F8", kLineShotFrame);
  const int sunk = Console(input, kSinkInSceneFrame, {"Kill all"});
  input += Press("F8", sunk + 40);
  std::map<std::string, std::string> env = WindowEnv(display.Name());
  env["ENGINE_SCENE"] = "2:scenes\\whalers\\whalers.vscene";
  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r = Play(program, input, sunk + 300, env, {"-ResolutionX", "640", "-ResolutionY", "480"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  ASSERT_GE(Find(log, "Window opened: 640x480"), 0) << r.err;
  ExpectTheWhalerSunk(log, Find(log, "Lua: Whalers: the bosun's line 1 is on the screen"));
  const std::vector<VImage> shots = ReadShots(program, {"the bosun's line", "the win"});
  if (HasFailure()) return;
  ExpectTheWinLineAlone(shots[0], shots[1], 640);
}

}  // namespace
