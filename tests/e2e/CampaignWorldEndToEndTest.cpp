// The campaign's places reached by sailing from a new game, as a player finds them
// on the map: Skull rock's stronghold up and right of the start, and the whalers'
// water far left beside Siren rock, where a whale swims roped at a colonial
// whaler's side. Headless, the log shows what the player meets there: the bosun's
// word on the place, the whale roped before it first swims, so that no warning says
// the rope holds the whaler alone, and, the whaler sunk, the whale letting go and
// the win's line. In a window the win's line fits the screen, alone. The first world
// map shows every marked place the welcome names: its buoy on the screen or its
// sign on the border, also while the kraken's buoy comes down from beyond the top.
#include "e2e/NewGame.h"
#include "e2e/ScenePlay.h"
#include "engine/render/VImageFile.h"
#include "support/ScratchProgram.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace new_game;

// ---- Skull rock's stronghold ---------------------------------------------------

// A right click up and right of the ship heads it for Skull rock (-600, -400), past
// the old wreck, whose talk runs as it sails on; it comes within 40 of the stronghold
// (-485, -400) on the rock's east shore, and the stronghold's land scene loads at
// about frame 1830, as the talk's last line runs.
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
      {"Lua: Wreck: the talk begins",
       "GameManager: to town stronghold_pirate, scene scenes\\stronghold_pirate\\stronghold_pirate.vscene (type 2)",
       "GameSessionManager::LoadScene() Location Land",
       "Scene \"scenes\\stronghold_pirate\\stronghold_pirate.vscene\" loaded", "GameSessionManager::LoadScene() Done."});
  ASSERT_GE(ashore, 0);
  EXPECT_EQ(Count(log, "GameManager: to town"), 1) << "no other town on the way";
  EXPECT_GE(Find(log, "ENGINE_FRAMES reached", ashore), 0);
}

// ---- The marked places on the first world map ------------------------------------

// The welcome names four places, and the first world map shows each of them: the sea
// battle's swords and the queen's crown on the bottom border, the whalers' whale's
// tail on the left one, and the kraken's tentacle on the top one, for its buoy lies
// just beyond the screen's top edge, some 250 up it. A right click up and to the
// left then sails the ship towards the kraken's buoy, which comes down into the
// screen (at about frame 930) and on towards the ship.
constexpr Point kTowardsTheKraken{430, 120};
constexpr int kKrakenSailFrame = 700;
constexpr int kKrakenShotFrom = 720, kKrakenShotStep = 45, kKrakenShots = 9;
constexpr int kKrakenFrames = kKrakenShotFrom + kKrakenShotStep * kKrakenShots;
const char* const kPlaces[] = {"MarkedSpot_SeaBattle", "MarkedSpot_Kraken", "MarkedSpot_Queen", "MarkedSpot_Whalers"};

std::string KrakenInput(bool shots) {
  std::string input = NewGameClicks() + RightClick(kKrakenSailFrame, kTowardsTheKraken);
  if (shots)
    for (int i = 0; i < kKrakenShots; ++i) input += Press("F8", kKrakenShotFrom + i * kKrakenShotStep);
  return input;
}

// The log: on the first world map each place's sign goes onto the border, the
// kraken's on the top one; later its buoy comes into sight.
void ExpectEveryPlacePointedTo(const std::vector<std::string>& log) {
  const int campaign = Find(log, "MissionManager::StartCampaign()");
  const int welcomed = Find(log, "GUIManager: frame 21 closed", campaign);
  ASSERT_GE(campaign, 0);
  ASSERT_GT(welcomed, campaign);
  for (const char* place : kPlaces) {
    SCOPED_TRACE(place);
    const std::string border = std::string("LandRadarManager: ") + place + " on the screen border at (";
    const int at = Find(log, border, campaign);
    ASSERT_GT(at, campaign);
    EXPECT_LT(at, welcomed);
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(log[at].c_str() + log[at].find(border) + border.size(), "%d, %d)", &x, &y), 2) << log[at];
    if (std::string(place) == "MarkedSpot_Kraken") {
      EXPECT_LT(y, 0) << "on the top border";
    }
  }
  EXPECT_GT(Find(log, "LandRadarManager: MarkedSpot_Kraken in sight", welcomed), welcomed);
}

TEST(CampaignWorldEndToEnd, HeadlessTheFirstWorldMapPointsToEveryPlaceTheWelcomeNames) {
  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r = Play(program, KrakenInput(false), kKrakenFrames);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  EXPECT_EQ(Warnings(log), std::vector<std::string>{});
  ExpectEveryPlacePointedTo(log);
}

// In a window: the first shot shows the four signs on the borders; in every shot the
// kraken's place shows, as its tentacle sign on the top border or as its grey buoy
// on the upper left of the screen, from some 250 up it to close to the ship.
TEST(CampaignWorldEndToEnd, InAWindowEveryPlaceTheWelcomeNamesIsDrawnOrPointedToAtEveryDistance) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  XvfbDisplay display(1280, 720);
  ASSERT_TRUE(display.IsRunning()) << display.Error();
  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r = Play(program, KrakenInput(true), kKrakenFrames, WindowEnv(display.Name()));
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  ASSERT_GE(Find(log, "Window opened: 1280x720"), 0) << r.err;
  ExpectEveryPlacePointedTo(log);
  std::vector<std::string> names;
  for (int i = 0; i < kKrakenShots; ++i) names.push_back("frame " + std::to_string(kKrakenShotFrom + i * kKrakenShotStep));
  std::vector<const char*> shotNames;
  for (const std::string& name : names) shotNames.push_back(name.c_str());
  const std::vector<VImage> shots = ReadShots(program, shotNames);
  if (HasFailure()) return;

  using scene_play::FindColour;
  using scene_play::Region;
  // A sign's gold on its dark disc; a buoy's grey, its faces shaded.
  constexpr float kSignGold[3] = {240 / 255.0f, 200 / 255.0f, 60 / 255.0f};
  constexpr float kBuoyGrey[3] = {0.5f, 0.5f, 0.5f};
  const auto signs = [&](const VImage& shot, Region band) { return FindColour(shot, kSignGold, band, 0.04f).count; };
  EXPECT_GT(signs(shots[0], Region{0, 0, 1280, 64}), 50) << "the kraken's tentacle";
  EXPECT_GT(signs(shots[0], Region{0, 64, 64, 656}), 50) << "the whale's tail";
  EXPECT_GT(signs(shots[0], Region{0, 656, 500, 720}), 50) << "the queen's crown";
  EXPECT_GT(signs(shots[0], Region{500, 656, 1280, 720}), 50) << "the sea battle's swords";
  int pointed = 0, drawn = 0;
  for (size_t i = 0; i < shots.size(); ++i) {
    const bool sign = signs(shots[i], Region{0, 0, 1280, 64}) > 50;
    // The buoy, up and to the left of the ship, clear of the HUD's panel.
    const bool buoy = FindColour(shots[i], kBuoyGrey, Region{150, 0, 560, 300}, 0.02f, 40).count > 30;
    EXPECT_TRUE(sign || buoy) << names[i];
    pointed += sign;
    drawn += buoy;
  }
  EXPECT_GT(pointed, 0);
  EXPECT_GT(drawn, 0);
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
constexpr int kWhalersFrames = 3300;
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
