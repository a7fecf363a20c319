// The head-up displays of a campaign played through the real program. On the
// world map: the sea HUD with the new game's money and tools, the M key's map with
// the player's dot, and the talk at the old wreck (-300, -300), drawn beside the
// ship, with its banners, speech windows and the bubble over the ship, the signs
// of the marked places still in view, during which the steering and camera keys
// are refused (the camera's also for a second after it). In Saltmarsh: the land HUD's hero panel, whose button selects the hero,
// whose radar indicator goes to the screen border once the camera has left him.
// Headless, the log holds the values and steps; in a window on a private Xvfb
// display, the screenshots show them.
#include "e2e/NewGame.h"
#include "e2e/ScenePlay.h"
#include "engine/render/VImageFile.h"
#include "support/ScratchProgram.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace new_game;
using scene_play::Blob;
using scene_play::FindBox;
using scene_play::FindColour;
using scene_play::Region;

// The HUD frames' and speech windows' opaque dark blue, the hero's and the hull's bars,
// the broadsides' loading, the map's sea chart and dots, the bosun's coat.
constexpr float kHudPanel[3] = {26 / 255.0f, 40 / 255.0f, 58 / 255.0f};
constexpr float kHeroBar[3] = {210 / 255.0f, 150 / 255.0f, 40 / 255.0f};
constexpr float kHullBar[3] = {60 / 255.0f, 170 / 255.0f, 60 / 255.0f};
constexpr float kLoadBar[3] = {240 / 255.0f, 190 / 255.0f, 70 / 255.0f};
constexpr float kSeaChart[3] = {150 / 255.0f, 185 / 255.0f, 205 / 255.0f};
constexpr float kWhite[3] = {1.0f, 1.0f, 1.0f};
constexpr float kTargetDot[3] = {230 / 255.0f, 40 / 255.0f, 30 / 255.0f};
constexpr float kBosun[3] = {110 / 255.0f, 70 / 255.0f, 40 / 255.0f};

// The sea HUD once the world map shows; a right click up and to the right of the
// ship heads it for the wreck; M opens the map (which holds the game) and closes it.
constexpr int kHudFrame = 690;
constexpr Point kTowardsTheWreck{840, 219};
constexpr int kSailFrame = 700;
constexpr int kMapOpenFrame = 720;
constexpr int kMapShotFrame = 740;
constexpr int kMapCloseFrame = 750;
// Within 60 of the wreck the talk begins (about frame 1473): three lines, the
// bosun's, the hero's and the bosun's again, until about frame 1845.
constexpr int kTurnHeldFrom = 1500, kTurnHeldTo = 1520;
constexpr int kTalkShotFrame = 1530;
// W held across the talk's end: refused during it and for a second after it.
constexpr int kSailHeldFrom = 1820, kSailHeldTo = 1880;
constexpr int kBubbleShotFrame = 1860;
// Well over a second after the end: the camera keys work again.
constexpr int kSailAgainFrom = 1910, kSailAgainTo = 1915;
constexpr int kLastFrame = 1920;

// What a new game starts with, as the sea HUD shows it.
const char kHudValues[] = "BattleHud: money 0, rum 0, toolbox 0";
// The world's origin on the map; the ship has hardly moved yet.
constexpr int kOriginOnMapX = 492, kOriginOnMapY = 239;

const char kShipRefused[] = "PlayerInput: ship keys refused during a conversation";
const char kCameraRefused[] = "CameraInput: movement keys refused during a conversation";
const char kCameraRefusedAfter[] = "CameraInput: movement keys refused after a conversation";

std::string Hold(const char* key, int from, int to) {
  return std::to_string(from) + " key " + key + " down\n" + std::to_string(to) + " key " + key + " up\n";
}

std::string WorldMapInput(bool shots) {
  std::string input = NewGameClicks() + RightClick(kSailFrame, kTowardsTheWreck) + Press("M", kMapOpenFrame) +
                      Press("M", kMapCloseFrame) + Hold("A", kTurnHeldFrom, kTurnHeldTo) +
                      Hold("W", kSailHeldFrom, kSailHeldTo) + Hold("W", kSailAgainFrom, kSailAgainTo);
  if (shots)
    for (int frame : {kHudFrame, kMapShotFrame, kTalkShotFrame, kBubbleShotFrame}) input += Press("F8", frame);
  return input;
}

// The steps of the world map's part in the log, in order.
void ExpectWorldMapLog(const std::vector<std::string>& log) {
  EXPECT_LT(Find(log, "Lua error"), 0);
  const int started = Find(log, "MissionManager::StartCampaign() DONE");
  ASSERT_GE(started, 0);
  // The HUD's first values are the new game's, and they do not change on the way.
  const int hud = Find(log, "BattleHud: ", started);
  ASSERT_GE(hud, 0);
  EXPECT_NE(log[hud].find(kHudValues), std::string::npos) << log[hud];
  EXPECT_EQ(Count(log, "BattleHud: "), 1);
  const int map = Find(log, "FrameMap: opened", hud);
  ASSERT_GE(map, 0);
  int dotX = 0, dotY = 0;
  ASSERT_EQ(std::sscanf(log[map].c_str() + log[map].find("FrameMap:"), "FrameMap: opened, player dot at (%d, %d)", &dotX,
                        &dotY),
            2)
      << log[map];
  EXPECT_NEAR(dotX, kOriginOnMapX, 2) << log[map];
  EXPECT_NEAR(dotY, kOriginOnMapY, 2) << log[map];

  const int begins = Find(log, "Lua: Wreck: the talk begins", map);
  ASSERT_GE(begins, 0);
  const int ends = Find(log, "Lua: Wreck: the talk ends", begins);
  ASSERT_GE(ends, 0);
  EXPECT_EQ(Count(log, "Lua: Wreck: line ", begins, ends), 3) << "every line is shown";
  // No key is refused before the talk; in it the held turn and sail keys are, for the
  // ship and the camera, once per hold.
  EXPECT_EQ(Count(log, "refused during", 0, begins), 0);
  EXPECT_EQ(Count(log, kShipRefused, begins, ends), 2);
  EXPECT_EQ(Count(log, kCameraRefused, begins, ends), 2);
  // After it the ship takes its keys at once, the camera only after a second.
  EXPECT_EQ(Count(log, kShipRefused, ends), 0);
  EXPECT_EQ(Count(log, kCameraRefusedAfter, 0, ends), 0);
  EXPECT_EQ(Count(log, kCameraRefusedAfter, ends), 1) << "the second press, past the second, is taken";
  EXPECT_GE(Find(log, "ENGINE_FRAMES reached", ends), 0);
}

TEST(CampaignHudEndToEnd, HeadlessTheSeaHudTheMapAndTheWreckTalkHoldTheKeys) {
  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r = Play(program, WorldMapInput(false), kLastFrame);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  ExpectWorldMapLog(program.ReadLog());
}

// Dark pixels (all channels below 16) in a region: the conversation's banners.
int CountBlack(const VImage& image, Region r) {
  int n = 0;
  for (int y = std::max(r.y0, 0); y < std::min(r.y1, image.height); ++y)
    for (int x = std::max(r.x0, 0); x < std::min(r.x1, image.width); ++x) {
      const unsigned char* p = &image.rgba[((size_t)y * image.width + x) * 4];
      n += p[0] < 16 && p[1] < 16 && p[2] < 16;
    }
  return n;
}

TEST(CampaignHudEndToEnd, InAWindowTheHudTheMapTheBannersAndTheBubbleShow) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  XvfbDisplay display(1280, 720);
  ASSERT_TRUE(display.IsRunning()) << display.Error();

  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r =
      Play(program, WorldMapInput(true), kLastFrame,
           {{"DISPLAY", display.Name()}, {"ENGINE_VIDEO", "gl"}, {"WAYLAND_DISPLAY", ""}, {"ENGINE_MESSAGEBOX", "ok"}});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  ASSERT_GE(Find(log, "Window opened: 1280x720"), 0) << r.err;
  // The window shows what the headless run reads: the same values and steps.
  ExpectWorldMapLog(log);

  const char* names[] = {"the sea HUD", "the map", "the talk", "the bubble"};
  const std::vector<VImage> shots = ReadShots(program, {std::begin(names), std::end(names)});
  if (HasFailure()) return;

  // The sea HUD at the bottom left: its panel, the hero's and the hull's bars, the
  // two broadsides' loading bars; the ship in the middle.
  const Region hud{10, 397, 300, 710};
  const Region hudBars{90, 510, 155, 600};
  const Region broadsides{240, 505, 295, 605};
  EXPECT_GT(FindColour(shots[0], kHudPanel, hud, 0.03f).count, 30000) << names[0];
  EXPECT_GT(FindColour(shots[0], kHeroBar, hudBars, 0.05f).count, 500) << names[0];
  EXPECT_GT(FindColour(shots[0], kHullBar, hudBars, 0.05f).count, 500) << names[0];
  EXPECT_GT(FindColour(shots[0], kLoadBar, broadsides, 0.05f).count, 1500) << names[0];
  EXPECT_GT(FindColour(shots[0], kPlayerColour, Region{540, 260, 740, 460}).count, 500) << names[0];

  // The map: the sea chart, and the player's white dot where the world's origin lies on it.
  EXPECT_GT(FindColour(shots[1], kSeaChart, Region{}, 0.03f).count, 100000) << names[1];
  const Blob dot = FindColour(shots[1], kWhite, Region{700, 310, 810, 420}, 0.02f, 240);
  EXPECT_GT(dot.count, 40) << names[1];
  EXPECT_LT(dot.count, 400) << names[1];
  // The first voyage's target, Saltmarsh (285, 0), as the red dot left of the
  // player's; the legend's white and red dots beside its two labels at the bottom left.
  const Blob target = FindColour(shots[1], kTargetDot, Region{690, 330, 750, 400}, 0.03f);
  EXPECT_GT(target.count, 40) << names[1];
  EXPECT_LT(target.x, dot.x - 20.0f) << names[1];
  EXPECT_GT(FindColour(shots[1], kWhite, Region{125, 640, 165, 672}, 0.02f, 240).count, 40) << names[1];
  EXPECT_GT(FindColour(shots[1], kTargetDot, Region{125, 672, 165, 704}, 0.03f).count, 40) << names[1];

  // The talk: the banners over the top and bottom of the screen, the bosun's speech
  // window on the left with his portrait, and no HUD.
  EXPECT_GT(CountBlack(shots[2], Region{0, 0, 1280, 90}), 1280 * 85) << names[2];
  EXPECT_GT(CountBlack(shots[2], Region{0, 630, 1280, 720}), 1280 * 85) << names[2];
  EXPECT_GT(FindColour(shots[2], kHudPanel, Region{10, 165, 565, 355}, 0.03f).count, 40000) << names[2];
  EXPECT_GT(FindColour(shots[2], kBosun, Region{20, 175, 135, 345}, 0.05f).count, 1500) << names[2];
  EXPECT_EQ(FindColour(shots[2], kHullBar, hudBars, 0.05f).count, 0) << names[2];
  // The marked places' four signs stay in view, on the border between the banners
  // and clear of the bosun's line: some 370 gold pixels a sign, more than three
  // signs' worth.
  constexpr float kSignGold[3] = {240 / 255.0f, 200 / 255.0f, 60 / 255.0f};
  EXPECT_GT(FindColour(shots[2], kSignGold, Region{0, 90, 1280, 630}, 0.04f).count, 1100) << names[2] << ": the signs";
  // The wreck they talk about lies grey on the water off the ship's bow, to the right.
  const float kWreckGrey[3] = {0.55f, 0.55f, 0.55f};
  EXPECT_GT(FindColour(shots[2], kWreckGrey, Region{700, 270, 900, 420}, 0.03f, 60).count, 1500) << names[2];

  // After it: no banners, the HUD back, and the bubble just above the ship.
  EXPECT_LT(CountBlack(shots[3], Region{0, 0, 1280, 90}), 1000) << names[3];
  EXPECT_GT(FindColour(shots[3], kHullBar, hudBars, 0.05f).count, 500) << names[3];
  const Blob ship = FindColour(shots[3], kPlayerColour, Region{440, 160, 840, 560});
  ASSERT_GT(ship.count, 500) << names[3];
  const Blob bubble = FindColour(shots[3], kHudPanel, Region{440, 100, 840, (int)ship.y}, 0.03f);
  EXPECT_GT(bubble.count, 2000) << names[3];
  EXPECT_NEAR(bubble.x, ship.x, 60.0f) << names[3];
  EXPECT_LT(bubble.y, ship.y - 50.0f) << names[3];
}

// The screens the player opens over the sea HUD on the world map: C's character
// screen, M's map, and Escape's in-game menu with the Save screen over it. Each is
// opaque and lies inside the screen: nothing of the HUD or of the menu beneath
// shows through it.
constexpr Point kSaveButton{640, 302};
constexpr int kCharacterOpenFrame = 700, kCharacterShotFrame = 725, kCharacterCloseFrame = 735;
constexpr int kMapAloneOpenFrame = 750, kMapAloneShotFrame = 775, kMapAloneCloseFrame = 785;
constexpr int kMenuFrame = 800, kSaveFrame = 830, kSaveShotFrame = 860;

TEST(CampaignHudEndToEnd, InAWindowTheScreensOverTheSeaHudHideWhatLiesBeneathThem) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  XvfbDisplay display(1280, 720);
  ASSERT_TRUE(display.IsRunning()) << display.Error();

  const std::string input = NewGameClicks() + Press("C", kCharacterOpenFrame) + Press("F8", kCharacterShotFrame) +
                            Press("C", kCharacterCloseFrame) + Press("M", kMapAloneOpenFrame) +
                            Press("F8", kMapAloneShotFrame) + Press("M", kMapAloneCloseFrame) +
                            Press("Escape", kMenuFrame) + Click(kSaveFrame, kSaveButton) + Press("F8", kSaveShotFrame);
  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r = Play(program, input, kSaveShotFrame + 5, WindowEnv(display.Name()));
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  ASSERT_GE(Find(log, "Window opened: 1280x720"), 0) << r.err;
  for (int kind : {24, 22, 10, 15}) EXPECT_GE(Find(log, "GUIManager: frame " + std::to_string(kind) + " opened"), 0) << kind;

  const char* names[] = {"the character screen", "the map", "the save screen"};
  const std::vector<VImage> shots = ReadShots(program, {std::begin(names), std::end(names)});
  if (HasFailure()) return;
  constexpr float kFrameGold[3] = {245 / 255.0f, 200 / 255.0f, 40 / 255.0f};
  constexpr float kMenuButton[3] = {120 / 255.0f, 70 / 255.0f, 30 / 255.0f};
  const Region screen{0, 0, 1280, 720};
  // The HUD's panel at the bottom left reaches under the character screen and the
  // map; within their gold frames none of its bars show.
  for (int i : {0, 1}) {
    const Region frame = FindBox(shots[i], kFrameGold, screen, 0.03f);
    ASSERT_LT(frame.x0, frame.x1) << names[i];
    EXPECT_GT(frame.x0, 0) << names[i];
    EXPECT_GT(frame.y0, 0) << names[i];
    EXPECT_LT(frame.x1, 1280) << names[i];
    EXPECT_LT(frame.y1, 720) << names[i];
    EXPECT_LT(frame.x0, 150) << names[i] << ": the frame reaches over the HUD's bars";
    const Region inside{frame.x0 + 2, frame.y0 + 2, frame.x1 - 2, frame.y1 - 2};
    EXPECT_EQ(FindColour(shots[i], kHeroBar, inside, 0.05f).count, 0) << names[i];
    EXPECT_EQ(FindColour(shots[i], kHullBar, inside, 0.05f).count, 0) << names[i];
  }
  // The map's chart wholly inside its frame, and the close button too.
  const Region mapFrame = FindBox(shots[1], kFrameGold, screen, 0.03f);
  const Region chart = FindBox(shots[1], kSeaChart, screen, 0.03f);
  EXPECT_GE(chart.x0, mapFrame.x0) << names[1];
  EXPECT_GE(chart.y0, mapFrame.y0) << names[1];
  EXPECT_LE(chart.x1, mapFrame.x1) << names[1];
  EXPECT_LE(chart.y1, mapFrame.y1) << names[1];
  EXPECT_GT(chart.y1 - chart.y0, 680) << names[1] << ": the whole chart";
  EXPECT_GT(FindColour(shots[1], kMenuButton, mapFrame, 0.05f).count, 1000) << names[1] << ": the close button";
  // The save screen covers the in-game menu: where the menu's buttons stand, the
  // save screen's panel is all that shows.
  const Region underTheMenu{620, 380, 815, 560};
  const int area = (underTheMenu.x1 - underTheMenu.x0) * (underTheMenu.y1 - underTheMenu.y0);
  EXPECT_GT(FindColour(shots[2], kHudPanel, underTheMenu, 0.02f).count, area * 9 / 10) << names[2];
}

// The town: the right click to the left of the ship sails it east into Saltmarsh,
// whose land scene takes input by frame 1399 (see CampaignTownEndToEndTest). The
// hero stands in the middle; his portrait on the land HUD's panel is the button of
// his unit. A right click sends him a few steps north (left on the screen, short
// of the fisherman's reach) and the pointer goes back to rest on his button; D held
// moves the land camera to the right, to the town's south side, until he is off
// screen, to the left.
constexpr Point kEastOfTheShip{100, 360};
constexpr int kSailEastFrame = 700;
constexpr int kInTownFrame = 1399;
constexpr Point kHeroButton{80, 620};
constexpr int kSelectFrame = 1405;
constexpr int kSelectedFrame = 1412;
constexpr Point kNorthOfTheHero{465, 503};
constexpr int kWalkFrame = 1420;
constexpr int kCameraFrom = 1520, kCameraTo = 1550;
constexpr int kCameraMovedFrame = 1560;
constexpr int kTownLastFrame = 1565;

// The land HUD: the portrait's blue ground, the selection's light frame round it;
// the radar indicator's small face of the hero.
constexpr float kPortraitGround[3] = {30 / 255.0f, 62 / 255.0f, 93 / 255.0f};
constexpr float kSelectionFrame[3] = {250 / 255.0f, 240 / 255.0f, 200 / 255.0f};
constexpr float kFaceSkin[3] = {230 / 255.0f, 190 / 255.0f, 150 / 255.0f};

std::string TownInput(bool shots) {
  std::string input =
      NewGameClicks() + RightClick(kSailEastFrame, kEastOfTheShip) + Click(kSelectFrame, kHeroButton) +
      RightClick(kWalkFrame, kNorthOfTheHero) + std::to_string(kWalkFrame + 5) + " move " +
      std::to_string(kHeroButton.x) + " " + std::to_string(kHeroButton.y) + "\n" + Hold("D", kCameraFrom, kCameraTo);
  if (shots)
    for (int frame : {kInTownFrame, kSelectedFrame, kCameraMovedFrame}) input += Press("F8", frame);
  return input;
}

// The click selects the hero's unit; the camera's move puts its indicator on the
// left border, once, and only then.
void ExpectTownLog(const std::vector<std::string>& log) {
  EXPECT_LT(Find(log, "Lua error"), 0);
  const int ashore = Find(log, "Lua: Saltmarsh: ashore, visit 1");
  ASSERT_GE(ashore, 0);
  const int selected = Find(log, "LandBattleHud: unit button 0: unit of type 3 selected", ashore);
  ASSERT_GE(selected, 0);
  EXPECT_EQ(Count(log, "RadarManager: kind 3", 0, selected), 0);
  const int border = Find(log, "RadarManager: kind 3 indicator on the screen border at (", selected);
  ASSERT_GE(border, 0);
  int x = 0, y = 0;
  ASSERT_EQ(std::sscanf(log[border].c_str() + log[border].find("RadarManager:"),
                        "RadarManager: kind 3 indicator on the screen border at (%d, %d)", &x, &y),
            2)
      << log[border];
  EXPECT_EQ(x, 31) << "the left border, inset by 31 pixels";
  EXPECT_GT(y, 31);
  EXPECT_LT(y, 720 - 31);
  EXPECT_EQ(Count(log, "RadarManager: kind 3"), 1);
}

TEST(CampaignHudEndToEnd, HeadlessInTownTheHeroButtonSelectsHimAndHisIndicatorGoesToTheBorder) {
  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r = Play(program, TownInput(false), kTownLastFrame);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  ExpectTownLog(program.ReadLog());
}

TEST(CampaignHudEndToEnd, InAWindowTheLandHudSelectsTheHeroAndHisIndicatorShowsOnTheBorder) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  XvfbDisplay display(1280, 720);
  ASSERT_TRUE(display.IsRunning()) << display.Error();

  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r =
      Play(program, TownInput(true), kTownLastFrame,
           {{"DISPLAY", display.Name()}, {"ENGINE_VIDEO", "gl"}, {"WAYLAND_DISPLAY", ""}, {"ENGINE_MESSAGEBOX", "ok"}});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  ASSERT_GE(Find(log, "Window opened: 1280x720"), 0) << r.err;
  ExpectTownLog(log);

  const char* names[] = {"in the town", "the hero selected", "the camera moved"};
  const std::vector<VImage> shots = ReadShots(program, {std::begin(names), std::end(names)});
  if (HasFailure()) return;
  // The hero's panel at the bottom left, his portrait framed once he is selected.
  const Region button{28, 568, 132, 672};
  const Region middle{540, 260, 740, 460};
  EXPECT_GT(FindColour(shots[0], kPortraitGround, button, 0.04f).count, 1500) << names[0];
  EXPECT_LT(FindColour(shots[0], kSelectionFrame, button, 0.02f, 240).count, 50) << names[0];
  EXPECT_GT(FindColour(shots[0], kPlayerColour, middle).count, 10) << names[0] << ": the hero";
  EXPECT_GT(FindColour(shots[1], kSelectionFrame, button, 0.02f, 240).count, 300) << names[1];
  // The camera has left him: not in the middle, and his small face on the left border.
  const Region leftBorder{0, 330, 80, 560};
  EXPECT_EQ(FindColour(shots[0], kFaceSkin, leftBorder, 0.03f).count, 0) << names[0];
  EXPECT_EQ(FindColour(shots[2], kPlayerColour, middle).count, 0) << names[2];
  EXPECT_GT(FindColour(shots[2], kFaceSkin, leftBorder, 0.03f).count, 100) << names[2];
  EXPECT_GT(FindColour(shots[2], kSelectionFrame, button, 0.02f, 240).count, 300) << names[2] << ": still selected";
}

}  // namespace
