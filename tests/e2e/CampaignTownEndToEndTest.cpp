// A campaign played through the real program into a town and out again: the new
// game's clicks open the world map; a right click to the left of the ship (the
// world camera looks along -y, so screen left is +x) sets it sailing east along
// y = 0 to Saltmarsh at (285, 0, 0), away from the marked sea-battle spot north of
// the start; within 50 units the town is found and within 30 (its entering
// distance 900, squared) its land scene loads; a right click walks the hero to the
// quay and the land HUD's Leave button brings the player back to the world map.
// Headless, the log shows the steps in order; in a window on a private Xvfb
// display, screenshots show the map with the discovery banner, the town without it,
// and the map again. Back at sea a right click on the town's houses takes the ship
// ashore again, at Saltmarsh and at Fort Amber, and a ship steered at an island
// stops at its shore.
#include "e2e/NewGame.h"
#include "e2e/ScenePlay.h"
#include "engine/render/VImageFile.h"
#include "support/ScratchProgram.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace new_game;

// The right click that sets the ship sailing: on the ship's row, far to its left.
constexpr Point kEastOfTheShip{100, 360};
constexpr int kSailFrame = 700;
// The ship enters the town at about frame 1228; the town's loading screen holds a
// second and fades, so by frame 1295 the town takes input.
constexpr int kNearTheTownFrame = 1210;
constexpr int kLoadingTownFrame = 1245;
constexpr int kInTownFrame = 1399;
// A right click low on the screen sends the hero from the "PlayerCharacter" mark
// (-36, 0) down to the quay at the west, where the escape area (-50, 0) lies; he
// is there well before the shot at kWalkedFrame.
constexpr Point kQuay{640, 620};
constexpr int kWalkFrame = 1400;
constexpr int kWalkedFrame = 1560;
// The land HUD's exit button ("Leave"), top right.
constexpr Point kLeave{1200, 35};
constexpr int kLeaveFrame = 1580;
// The world map's loading screen is gone by then.
constexpr int kBackAtSeaFrame = 1660;
constexpr int kLastFrame = 1670;

// Saltmarsh's houses on the world map, in the corsairs' (nation 3) colour.
constexpr float kCorsairColour[3] = {0.90f, 0.80f, 0.20f};
// The banner's text and the Leave button's face.
constexpr float kBannerColour[3] = {1.0f, 0.78f, 0.07f};
constexpr float kLeaveColour[3] = {0.36f, 0.23f, 0.13f};

// Pixels of land (sand and grass: red and green well above blue), not sea.
int CountLand(const VImage& image) {
  int n = 0;
  for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
    n += image.rgba[i] > image.rgba[i + 2] + 20 && image.rgba[i + 1] > image.rgba[i + 2] + 20;
  return n;
}

std::string CampaignInput() {
  return NewGameClicks() + RightClick(kSailFrame, kEastOfTheShip) + RightClick(kWalkFrame, kQuay) +
         Click(kLeaveFrame, kLeave);
}

TEST(CampaignTownEndToEnd, HeadlessTheShipSailsIntoSaltmarshAndTheLeaveButtonBringsItBack) {
  ScratchProgram program = MakeScratchProgram();
  const std::string input = program.Root() + "/input.txt";
  std::ofstream(input) << CampaignInput();
  const ScratchProgram::Result r =
      program.Run({}, {{"ENGINE_INPUT", input}, {"ENGINE_FRAMES", std::to_string(kLastFrame)},
                       {"ENGINE_TIMESTEP", kTimeStep}, {"ENGINE_AUDIO", "null"}});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  EXPECT_GE(Find(log, "ENGINE_FRAMES reached"), 0);
  EXPECT_EQ(Warnings(log), std::vector<std::string>{});

  // The campaign starts on the world map.
  const int started = ExpectInOrder(log, -1,
                                    {"MissionManager::StartCampaign()", "MissionManager::StartCampaign() Before InitWorld",
                                     "BattleManager::InitWorld() Load Scene scenes\\world01\\World.vscene",
                                     "MissionManager::StartCampaign() After InitWorld",
                                     "MissionManager::StartCampaign() Executing GameScript",
                                     "MissionManager::StartCampaign() Loading missionscripts",
                                     "MissionManager::StartCampaign() Missions loaded",
                                     "MissionManager::StartCampaign() Init camera",
                                     "MissionManager::StartCampaign() Begin render", "MissionManager::StartCampaign() DONE"});
  ASSERT_GE(started, 0);

  // Near the town it is found, once; close by, the world map is left for its scene.
  // Leaving ends the new game's conversation, and with it the conversation's
  // track, which is not heard again.
  const int found = ExpectInOrder(log, started, {"Lua: Saltmarsh: found"});
  EXPECT_EQ(Count(log, "Lua: Saltmarsh: found"), 1) << "OnFound runs once for a new town";
  const int inTown =
      ExpectInOrder(log, found,
                    {"GameManager: to town town_saltmarsh, scene scenes\\town_harbour\\town_harbour.vscene (type 3)",
                     "GameSessionManager::ExitScene() Begin, location 0", "GameSessionManager::ExitScene() Done.",
                     "GameSessionManager::LoadScene() Begin", "GameSessionManager::LoadScene() Location Land",
                     "Scene \"scenes\\town_harbour\\town_harbour.vscene\" loaded",
                     "GameSessionManager::LoadScene() Init Town", "Lua: Saltmarsh: ashore, visit 1",
                     "GameSessionManager::LoadScene() Spawn Random Collectables",
                     "GameSessionManager::LoadScene() Show Hud", "GameSessionManager::LoadScene() Apply Settings",
                     "GameSessionManager::LoadScene() Initialize Content Manager",
                     "GameSessionManager::LoadScene() Enter Scene", "GameSessionManager::LoadScene() Render Frame",
                     "GameSessionManager::LoadScene() Done."});
  ASSERT_GE(inTown, 0);
  // Ashore, the first story mission is done and the missions script starts the next.
  EXPECT_GE(ExpectInOrder(log, found,
                          {"GameSessionManager::LoadScene() Enter Scene", "Lua: Mission: ashore in Saltmarsh",
                           "Lua: Missions: the story goes on to Fort Amber"}),
            0);
  EXPECT_LT(Find(log, "Music\\conversation.ogg", inTown), 0);
  EXPECT_LT(Find(log, "Escape area not found!"), 0);
  EXPECT_GT(Find(log, "GameSessionManager::LoadScene() Location World", found), inTown)
      << "the town is loaded as land, not as the world";

  // Leave: the way back is the world map's own scene, loaded as location 0, and the
  // automatic save is asked for and made once the loading screen is gone.
  const int back = ExpectInOrder(
      log, inTown,
      {"GameManager::Teleport(scenes\\world01\\World.vscene): scene scenes\\world01\\World.vscene at location 0",
       "GameSessionManager::ExitScene() Begin, location 1", "GameSessionManager::ExitScene() Done.",
       "GameSessionManager::LoadScene() Begin", "GameSessionManager::LoadScene() Location World",
       "GameSessionManager::LoadScene() Show Hud", "GameSessionManager::LoadScene() Init World",
       "BattleManager::InitWorld() Load Scene scenes\\world01\\World.vscene", "Lua: Battle1: scene set up at location 0",
       "GameSessionManager::LoadScene() Load State", "GameSessionManager::LoadScene() Post Init",
       "GameSessionManager::LoadScene() Spawn Ships", "GameSessionManager::LoadScene() Init Camera",
       "GameSessionManager::LoadScene() Apply Settings", "GameSessionManager::LoadScene() Initialize Content Manager",
       "GameSessionManager::LoadScene() Enter Scene", "GameSessionManager::LoadScene() Render Frame",
       "GameSessionManager::LoadScene() Done.", "SaveGame(20)"});
  ASSERT_GE(back, 0);
  // The next voyage is tracked the moment the story moves on: ashore nothing points
  // to Fort Amber (a town stands on the world map only); back at sea the radar does.
  const char* const pointed = "RadarManager: kind 0 indicator on the screen border";
  const int leaving = Find(log, "GameManager::Teleport(scenes\\world01\\World.vscene)", inTown);
  const int atSea = Find(log, "GameSessionManager::LoadScene() Location World", leaving);
  EXPECT_EQ(Count(log, pointed, inTown, atSea), 0);
  EXPECT_GT(Find(log, pointed, atSea), atSea);
  // Visiting again does not find the town anew.
  EXPECT_EQ(Count(log, "Lua: Saltmarsh: found"), 1);
  EXPECT_EQ(Count(log, "GameManager: to town"), 1) << "the ship is not sent into the town again on its return";
}

TEST(CampaignTownEndToEnd, InAWindowTheMapTheTownAndTheMapAgainAreShown) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  XvfbDisplay display(1280, 720);
  ASSERT_TRUE(display.IsRunning()) << display.Error();

  ScratchProgram program = MakeScratchProgram();
  const std::string input = program.Root() + "/input.txt";
  std::ofstream(input) << CampaignInput() << kWorldMapFrame << " press F8\n"
                       << kNearTheTownFrame << " press F8\n"
                       << kLoadingTownFrame << " press F8\n"
                       << kInTownFrame << " press F8\n"
                       << kWalkedFrame << " press F8\n"
                       << kBackAtSeaFrame << " press F8\n";
  const ScratchProgram::Result r = program.Run(
      {}, {{"DISPLAY", display.Name()}, {"ENGINE_VIDEO", "gl"}, {"ENGINE_AUDIO", "null"}, {"ENGINE_INPUT", input},
           {"ENGINE_FRAMES", std::to_string(kLastFrame)}, {"ENGINE_TIMESTEP", kTimeStep}, {"WAYLAND_DISPLAY", ""},
           {"ENGINE_MESSAGEBOX", "ok"}});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  ASSERT_GE(Find(program.ReadLog(), "Window opened: 1280x720"), 0) << r.err;
  EXPECT_EQ(Warnings(program.ReadLog()), std::vector<std::string>{});

  const char* names[] = {"start", "near the town", "loading the town", "in the town", "at the quay", "back at sea"};
  const std::vector<VImage> shots = ReadShots(program, {std::begin(names), std::end(names)});
  if (HasFailure()) return;
  using scene_play::FindColour;
  using scene_play::Region;
  const Region middle{540, 260, 740, 460};
  const Region banner{300, 90, 980, 140};
  const Region leave{1130, 10, 1270, 60};

  // The world map: the player's ship in the middle of the screen; then, near
  // Saltmarsh, its island and its houses beside it.
  EXPECT_GT(FindColour(shots[0], kPlayerColour, middle).count, 500) << names[0];
  EXPECT_GT(FindColour(shots[1], kPlayerColour, middle).count, 500) << names[1];
  EXPECT_GT(FindColour(shots[1], kCorsairColour, Region{0, 0, 640, 720}).count, 2000) << names[1];
  EXPECT_GT(CountLand(shots[1]), 100000) << names[1] << ": the island";
  // At sea the discovery banner runs wide across the notice line ("Land ho!
  // Saltmarsh is on our charts now."); ashore only the town's short name stands in
  // its middle: the banner is gone before the player goes ashore.
  const Region bannerSides[2] = {{300, 90, 540, 140}, {740, 90, 980, 140}};
  for (const Region& side : bannerSides)
    EXPECT_GT(FindColour(shots[1], kBannerColour, side, 0.08f).count, 100) << names[1] << ": the discovery banner";
  // The town's loading screen covers the world.
  EXPECT_EQ(FindColour(shots[2], kPlayerColour).count, 0) << names[2];
  EXPECT_EQ(FindColour(shots[2], kCorsairColour).count, 0) << names[2];
  // In the town, the loading screen gone: the hero in the middle, the land HUD's
  // Leave button and a banner; no sea ship in view.
  const scene_play::Blob hero = FindColour(shots[3], kPlayerColour, middle);
  EXPECT_GT(hero.count, 10) << names[3];
  EXPECT_LT(hero.count, 500) << names[3] << ": a soldier, not a ship";
  // Away from the escape area the button does not glow: its face shows, smaller.
  EXPECT_GT(FindColour(shots[3], kLeaveColour, leave, 0.08f).count, 50) << names[3];
  EXPECT_GT(FindColour(shots[3], kBannerColour, banner, 0.08f).count, 100) << names[3];
  for (const Region& side : bannerSides)
    EXPECT_LT(FindColour(shots[3], kBannerColour, side, 0.08f).count, 10) << names[3] << ": the discovery banner";
  // The right click walked him down the screen, to the quay.
  const scene_play::Blob walked = FindColour(shots[4], kPlayerColour, Region{440, 260, 840, 720});
  EXPECT_GT(walked.count, 10) << names[4];
  EXPECT_GT(walked.y - hero.y, 120.0f) << names[4];
  // Back on the world map: the ship again, the town shown again, no Leave button.
  EXPECT_GT(FindColour(shots[5], kPlayerColour, middle).count, 500) << names[5];
  EXPECT_GT(FindColour(shots[5], kCorsairColour, Region{0, 0, 640, 720}).count, 2000) << names[5];
  EXPECT_GT(CountLand(shots[5]), 100000) << names[5] << ": the island";
  EXPECT_EQ(FindColour(shots[5], kLeaveColour, leave, 0.08f).count, 0) << names[5];
}

// Runs the campaign's input in a window on a private display, with the screenshots
// the input asks for; the log, checked for a clean run.
std::vector<std::string> PlayInAWindow(ScratchProgram& program, const std::string& input, int frames) {
  XvfbDisplay display(1280, 720);
  EXPECT_TRUE(display.IsRunning()) << display.Error();
  if (!display.IsRunning()) return {};
  const ScratchProgram::Result r = Play(program, input, frames, WindowEnv(display.Name()));
  return WindowRunLog(program, r);
}

// ---- the shore ---------------------------------------------------------------------

// Land pixels (see CountLand) in a region.
int CountLand(const VImage& image, scene_play::Region r) {
  int n = 0;
  for (int y = std::max(r.y0, 0); y < std::min(r.y1, image.height); ++y)
    for (int x = std::max(r.x0, 0); x < std::min(r.x1, image.width); ++x) {
      const unsigned char* p = &image.rgba[((size_t)y * image.width + x) * 4];
      n += p[0] > p[2] + 20 && p[1] > p[2] + 20;
    }
  return n;
}

// A right click left of the ship and a little below its row heads it east and a
// little south, at Saltmarsh island's west shore south of the town: it reaches the
// shore at about frame 1240 and stays at it, its bow (screen left) at the land, open
// water behind it, seconds later as well. The town comes into view there (about frame
// 1395), and the bosun's word across the ship's row has gone by the shots.
constexpr Point kAtTheIsland{100, 432};
constexpr int kAtTheShoreShotFrames[2] = {1900, 2000};

TEST(CampaignTownEndToEnd, InAWindowTheShipSteeredAtAnIslandStopsAtItsShore) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  ScratchProgram program = MakeScratchProgram();
  std::string input = NewGameClicks() + RightClick(kSailFrame, kAtTheIsland);
  for (int frame : kAtTheShoreShotFrames) input += Press("F8", frame);
  const std::vector<std::string> log = PlayInAWindow(program, input, kAtTheShoreShotFrames[1] + 5);
  EXPECT_LT(Find(log, "GameManager: to town"), 0);

  const std::vector<VImage> shots = ReadShots(program, {"at the shore", "still at the shore"});
  if (HasFailure()) return;
  for (size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE(i);
    const scene_play::Region ship = scene_play::FindBox(shots[i], kPlayerColour, {440, 200, 840, 520});
    ASSERT_LT(ship.x0, ship.x1) << "the ship in the middle of the screen";
    const int row = (ship.y0 + ship.y1) / 2;
    const scene_play::Region beforeTheBow{ship.x0 - 40, row - 5, ship.x0 - 2, row + 5};
    const scene_play::Region behindTheStern{ship.x1 + 5, row - 5, ship.x1 + 60, row + 5};
    EXPECT_GT(CountLand(shots[i], beforeTheBow), 300) << "the land at the bow";
    EXPECT_EQ(CountLand(shots[i], behindTheStern), 0) << "open water behind the ship";
  }
}

// ---- going ashore again ------------------------------------------------------------

// The town's first visit, the world map again, and the second visit, each once.
void ExpectAshoreTwice(const std::vector<std::string>& log, const std::string& town, const std::string& key) {
  const int first = Find(log, "Lua: " + town + ": ashore, visit 1");
  ASSERT_GE(first, 0);
  const int back = Find(log, "GameSessionManager::LoadScene() Location World", first);
  ASSERT_GT(back, first);
  EXPECT_GT(Find(log, "Lua: " + town + ": ashore, visit 2", back), back);
  EXPECT_EQ(Count(log, "GameManager: to town " + key), 2);
}

// The square of pixels around a point.
scene_play::Region Around(Point p, int half) { return {p.x - half, p.y - half, p.x + half, p.y + half}; }

// Left at sea by Leave, the ship lies moored 40 west of Saltmarsh, facing away and
// still; the town's houses show left of it. A right click on them raises the sails,
// and the ship comes round and goes ashore again (at about frame 2290): Saltmarsh's
// second visit.
constexpr Point kSaltmarshsHouses{415, 320};
constexpr int kMooredShotFrame = 1670;
constexpr int kBackToTheHousesFrame = 1700;
constexpr int kSecondVisitFrames = 2400;

TEST(CampaignTownEndToEnd, InAWindowAClickOnSaltmarshsHousesTakesTheShipAshoreAgain) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  ScratchProgram program = MakeScratchProgram();
  const std::string input = CampaignInput() + Press("F8", kMooredShotFrame) +
                            RightClick(kBackToTheHousesFrame, kSaltmarshsHouses);
  ExpectAshoreTwice(PlayInAWindow(program, input, kSecondVisitFrames), "Saltmarsh", "town_saltmarsh");

  // The click fell on the houses as the player saw them.
  const std::vector<VImage> shots = ReadShots(program, {"moored off the town"});
  if (HasFailure()) return;
  EXPECT_GT(scene_play::FindColour(shots[0], kCorsairColour, Around(kSaltmarshsHouses, 15)).count, 100);
}

// Continue on the save the world map wrote as the ship came back from Saltmarsh:
// the ship lies where Leave moored it, still and without sails, and a right click
// on the town's houses sets its sails and takes it ashore again.
constexpr Point kContinue{230, 244};
constexpr int kContinueFrame = 150;
constexpr int kAfterContinueClickFrame = 500;
constexpr int kAfterContinueFrames = 1300;

TEST(CampaignTownEndToEnd, HeadlessAfterContinueOnTheSaveLeftByLeaveAClickOnTheHousesTakesTheShipAshoreAgain) {
  ScratchProgram program = MakeScratchProgram();
  const std::string first = program.Root() + "/first.txt";
  std::ofstream(first) << CampaignInput();
  ScratchProgram::Result r = program.Run({}, {{"ENGINE_INPUT", first}, {"ENGINE_FRAMES", std::to_string(kLastFrame)},
                                              {"ENGINE_TIMESTEP", kTimeStep}, {"ENGINE_AUDIO", "null"}});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  ASSERT_GE(Find(program.ReadLog(), "Lua: Saltmarsh: ashore, visit 1"), 0);

  const std::string second = program.Root() + "/second.txt";
  std::ofstream(second) << "1 press Escape\n"
                        << Click(kContinueFrame, kContinue) << RightClick(kAfterContinueClickFrame, kSaltmarshsHouses);
  r = program.Run({}, {{"ENGINE_INPUT", second}, {"ENGINE_FRAMES", std::to_string(kAfterContinueFrames)},
                       {"ENGINE_TIMESTEP", kTimeStep}, {"ENGINE_AUDIO", "null"}});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  const int loaded = Find(log, "LoadSlotIntoNewCampaign");
  ASSERT_GE(loaded, 0);
  EXPECT_GT(Find(log, "Lua: Saltmarsh: ashore, visit 2", loaded), loaded);
}

// Fort Amber, the second voyage: a right click down and right of the ship heads it
// for the fort on Amber island's north shore; it runs along the shore to the fort
// and goes ashore. The colony's tutorial is closed, and Leave, twice (the first walks
// the men to the landing), takes the ship out again: moored north of the fort,
// facing away, the fort's houses below and right of it. The map, opened and closed
// again, shows the island under the fort's icon. A right click on the houses takes
// the ship ashore again.
constexpr Point kTowardsFortAmber{1060, 570};
constexpr int kToFortAmberFrame = 715;
constexpr Point kTutorialClose{1184, 333};
constexpr int kTutorialCloseFrame = 1760;
constexpr int kLeaveFortFrames[2] = {1800, 2300};
constexpr int kOffTheFortShotFrame = 2420;
constexpr int kMapOpenFrame = 2425, kMapShotFrame = 2445, kMapCloseFrame = 2450;
constexpr Point kFortAmbersHouses{860, 440};
constexpr int kBackToTheFortFrame = 2460;
constexpr int kFortAgainFrames = 3000;
// The colonials' colour (nation 5).
constexpr float kColonialColour[3] = {0.95f, 0.55f, 0.10f};
// The chart's hills (its green), and where Amber island's middle (-400, 400) lies on
// the map of a 1280x720 screen.
constexpr float kChartHill[3] = {130.0f / 255.0f, 165.0f / 255.0f, 95.0f / 255.0f};
constexpr Point kAmberIslandOnTheMap{797, 405};

TEST(CampaignTownEndToEnd, InAWindowAClickOnFortAmbersHousesTakesTheShipAshoreAgainAndTheMapShowsItsIsland) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  ScratchProgram program = MakeScratchProgram();
  std::string input = NewGameClicks() + RightClick(kToFortAmberFrame, kTowardsFortAmber) +
                      Click(kTutorialCloseFrame, kTutorialClose);
  for (int frame : kLeaveFortFrames) input += Click(frame, kLeave);
  input += Press("F8", kOffTheFortShotFrame) + Press("M", kMapOpenFrame) + Press("F8", kMapShotFrame) +
           Press("M", kMapCloseFrame) + RightClick(kBackToTheFortFrame, kFortAmbersHouses);
  ExpectAshoreTwice(PlayInAWindow(program, input, kFortAgainFrames), "Fort Amber", "colony_fort_amber");

  const std::vector<VImage> shots = ReadShots(program, {"moored off the fort", "the map"});
  if (HasFailure()) return;
  EXPECT_GT(scene_play::FindColour(shots[0], kColonialColour, Around(kFortAmbersHouses, 15)).count, 100);
  EXPECT_GT(scene_play::FindColour(shots[1], kChartHill, Around(kAmberIslandOnTheMap, 16), 0.02f).count, 40)
      << "Amber island's hills";
}

}  // namespace
