// End-to-end from a new game to what lives at sea: the real program, headless, from
// its title screen into a new campaign. The world map fills with floating treasure
// and message bottles, the radar points the way to the first mission at once, and
// ships of the content script sail in. Right clicks sail the ship into the marked
// spots of the kraken's sea, where tentacles rise and the white whale swims off
// along the path a script laid for it, and of Queen Doruzuza's isle: in a window the
// hero lands saying where he is, what to do and how to leave, the queen stands in
// view, the camera panned to the bounds of the isle still looks at its ground, and a
// monkey's blow or shot lowers the hero's hit points on the land HUD.
#include "e2e/NewGame.h"
#include "e2e/ScenePlay.h"
#include "support/ScratchProgram.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace new_game;

// The world camera looks down along -y from the south: a point left of the ship on
// the screen lies towards +x, one below it towards +y. From its start at (0, 0) the
// ship reaches the kraken's spot (200, -250) and the queen's (250, 300) some 500
// frames after the click.
constexpr int kSailFrame = kWorldMapFrame + 15;
constexpr Point kTowardsTheKraken{340, 60};
constexpr Point kTowardsTheQueen{400, 620};

void ExpectCleanRun(const ScratchProgram::Result& r, const std::vector<std::string>& log) {
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_GE(Find(log, "ENGINE_FRAMES reached"), 0) << "the run ends at its frame limit";
  EXPECT_EQ(Count(log, "Lua error"), 0);
  EXPECT_EQ(Count(log, "Scene think failed"), 0);
}

TEST(CampaignCreaturesEndToEnd, HeadlessTheNewWorldHasTreasureABearingAndShipsSailingIn) {
  ScratchProgram program = MakeScratchProgram();
  // Two of the content manager's 30 s intervals on the world map.
  const ScratchProgram::Result r = Play(program, NewGameClicks(), kWorldMapFrame + 3100);
  const std::vector<std::string> log = program.ReadLog();
  ExpectCleanRun(r, log);

  const int campaign = Find(log, "MissionManager::StartCampaign() DONE");
  ASSERT_GE(campaign, 0);
  EXPECT_GE(Find(log, "Lua: Content: 6 sea treasures and 3 message bottles afloat"), 0);
  // The first mission's target (the town, off the screen) shows on the radar's
  // border as soon as the new game begins, as it does after a load.
  EXPECT_GE(Find(log, "RadarManager: kind 0 indicator on the screen border", campaign), 0);
  EXPECT_GE(Find(log, "Lua: Content: ship ContentShip1 sails in", campaign), 0);
}

TEST(CampaignCreaturesEndToEnd, HeadlessTheKrakensSeaRaisesTentaclesAndTheWhaleSwimsAlongItsPath) {
  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r =
      Play(program, NewGameClicks() + RightClick(kSailFrame, kTowardsTheKraken), kSailFrame + 1100);
  const std::vector<std::string> log = program.ReadLog();
  ExpectCleanRun(r, log);

  const int into = Find(log, "GameManager::Teleport(krakensea-sea): scene scenes\\krakensea\\krakensea.vscene");
  ASSERT_GE(into, 0);
  int at = Find(log, "GameSessionManager::LoadScene() Spawn Ship", into);
  ASSERT_GT(at, into);
  for (const char* step : {"Lua: KrakenSea: 4 tentacles rise", "Lua: KrakenSea: the white whale swims",
                           "Lua: KrakenSea: the white whale has arrived"}) {
    at = Find(log, step, at);
    ASSERT_GE(at, 0) << step;
  }
}

// The isle's land scene is up, its loading screen gone; then the camera is held
// forward (east, to the cannon's side of the isle) and back (west, past the landing);
// the first monkey's blow or shot lands by frame 2500.
constexpr int kAshoreFrame = 1520;
constexpr int kPanEastFrom = 1530, kPanEastTo = 1770, kEastShotFrame = 1775;
constexpr int kPanWestFrom = 1780, kPanWestTo = 2220, kWestShotFrame = 2225;
constexpr int kHurtShotFrame = 2550;
const char* const kLocalTime = "2026-03-14 09:26:53.589";
// The queen in the colonials' colour (nation 5); the hero's speech bubble; the
// hero's hit points, the left one of the land HUD's two bars (the ship's hull on its
// right).
constexpr float kColonialColour[3] = {0.95f, 0.55f, 0.10f};
const unsigned char kBubble[3] = {27, 38, 57};

int CountNear(const VImage& image, const unsigned char colour[3], scene_play::Region r, int tolerance) {
  int n = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      const unsigned char* p = &image.rgba[((size_t)y * image.width + x) * 4];
      bool near = true;
      for (int c = 0; c < 3; ++c) near &= std::abs(p[c] - colour[c]) <= tolerance;
      n += near;
    }
  return n;
}

// Pixels with no light at all: where the view runs off the ground.
int CountBlack(const VImage& image, scene_play::Region r) {
  const unsigned char black[3] = {0, 0, 0};
  return CountNear(image, black, r, 20);
}

// The rows of the hero's hit point bar that are lit green.
int HitPointRows(const VImage& image) {
  int rows = 0;
  for (int y = 580; y < 680; ++y) {
    const unsigned char* p = &image.rgba[((size_t)y * image.width + 12) * 4];
    rows += p[1] > p[0] + 60 && p[1] > p[2] + 60;
  }
  return rows;
}

TEST(CampaignCreaturesEndToEnd, InAWindowTheQueensIsleShowsHerTheWayOutAndItsGroundAndHerArmyHurtsTheHero) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  XvfbDisplay display(1280, 720);
  ASSERT_TRUE(display.IsRunning()) << display.Error();
  ScratchProgram program = MakeScratchProgram();
  std::map<std::string, std::string> env = WindowEnv(display.Name());
  env["ENGINE_LOCAL_TIME"] = kLocalTime;
  const std::string input = NewGameClicks() + RightClick(kSailFrame, kTowardsTheQueen) + Press("F8", kAshoreFrame) +
                            std::to_string(kPanEastFrom) + " key W down\n" + std::to_string(kPanEastTo) +
                            " key W up\n" + Press("F8", kEastShotFrame) + std::to_string(kPanWestFrom) +
                            " key S down\n" + std::to_string(kPanWestTo) + " key S up\n" +
                            Press("F8", kWestShotFrame) + Press("F8", kHurtShotFrame);
  const ScratchProgram::Result r = Play(program, input, kHurtShotFrame + 5, env);
  const std::vector<std::string> log = program.ReadLog();
  ExpectCleanRun(r, log);
  const int into = Find(log, "GameManager::Teleport(queenisle): scene scenes\\queenisle\\queenisle.vscene");
  ASSERT_GE(into, 0);
  ASSERT_GT(Find(log, "GameSessionManager::LoadScene() Location Land", into), into);

  const char* names[] = {"ashore", "panned east", "panned west", "hurt"};
  const std::vector<VImage> shots = ReadShots(program, {std::begin(names), std::end(names)});
  if (HasFailure()) return;
  using scene_play::FindColour;
  using scene_play::Region;
  const Region upperView{0, 60, 1280, 360}, lowerView{200, 360, 1280, 660}, view{0, 60, 1280, 560};

  // Ashore: the queen up the isle, the hero below, his line over him, his bar full.
  EXPECT_GT(FindColour(shots[0], kColonialColour, upperView).count, 100) << names[0] << ": the queen";
  EXPECT_GT(FindColour(shots[0], kPlayerColour, lowerView).count, 100) << names[0] << ": the hero";
  EXPECT_GT(CountNear(shots[0], kBubble, Region{400, 300, 880, 560}, 6), 20000) << names[0] << ": his line";
  const int full = HitPointRows(shots[0]);
  EXPECT_GT(full, 60) << names[0];
  // Panned to either bound the view stays on the isle's ground.
  EXPECT_EQ(CountBlack(shots[1], view), 0) << names[1];
  EXPECT_EQ(CountBlack(shots[2], view), 0) << names[2];
  // A monkey has hurt him.
  EXPECT_LT(HitPointRows(shots[3]), full) << names[3];
}

}  // namespace
