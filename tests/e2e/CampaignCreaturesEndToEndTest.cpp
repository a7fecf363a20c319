// End-to-end from a new game to what lives at sea: the real program from its title
// screen into a new campaign. The world map fills with floating treasure and message
// bottles, the radar points the way to the first mission at once, and ships of the
// content script sail into view. Right clicks sail the ship into the marked spots of
// the kraken's sea, where the bosun's lines are on the screen, tentacles stand in
// view and strike the ship and the white whale swims past, and of Queen Doruzuza's
// isle, where a right click on the queen sends the hero to cut her down. In a window,
// the marked places point the way from the screen border, the
// kraken's sea shows the creature, its arms, the bosun's line and the whale swimming
// across; on the queen's isle the hero lands saying where he is, what to do and how
// to leave, the queen stands in view, the camera panned to the bounds of the isle
// still looks at its ground, and a monkey's blow or shot lowers the hero's hit points
// on the land HUD.
#include "e2e/NewGame.h"
#include "e2e/ScenePlay.h"
#include "support/ScratchProgram.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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
// In the kraken's sea: the bosun's three lines take some 15 s, the first strike
// comes within some 10 s of the arms' rising.
constexpr int kKrakenSeaFrames = kSailFrame + 1500;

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
  // border as soon as the new game begins (in the frames its start draws), as it
  // does after a load.
  const int starting = Find(log, "MissionManager::StartCampaign()");
  EXPECT_GE(Find(log, "RadarManager: kind 0 indicator on the screen border", starting), 0);
  // The content script's first ship sails into the sea camera's view, not only
  // into the world.
  const int sailsIn = Find(log, "Lua: Content: ship ContentShip1 sails in", campaign);
  EXPECT_GE(sailsIn, 0);
  EXPECT_GT(Find(log, "Lua: Content: ship ContentShip1 comes into view", sailsIn), sailsIn);
}

TEST(CampaignCreaturesEndToEnd, HeadlessInTheKrakensSeaTheBosunTalksTheArmsRiseInViewAndStrikeAndTheWhaleSwims) {
  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r =
      Play(program, NewGameClicks() + RightClick(kSailFrame, kTowardsTheKraken), kKrakenSeaFrames);
  const std::vector<std::string> log = program.ReadLog();
  ExpectCleanRun(r, log);

  const int into = Find(log, "GameManager::Teleport(krakensea-sea): scene scenes\\krakensea\\krakensea.vscene");
  ASSERT_GE(into, 0);
  const int spawned = Find(log, "GameSessionManager::LoadScene() Spawn Ship", into);
  ASSERT_GT(spawned, into);
  // The bosun's three lines, each on the screen after the one before.
  int at = spawned;
  for (const char* line : {"Lua: KrakenSea: the bosun's line 1 is on the screen",
                           "Lua: KrakenSea: the bosun's line 2 is on the screen",
                           "Lua: KrakenSea: the bosun's line 3 is on the screen"}) {
    at = Find(log, line, at);
    ASSERT_GE(at, 0) << line;
  }
  // Every arm stands in the camera's view, the arms strike the hull, and the whale
  // swims on along its path.
  EXPECT_GE(Find(log, "Lua: KrakenSea: a tentacle stands above the water in view (4 of 4)", spawned), 0);
  EXPECT_GE(Find(log, "Lua: KrakenSea: the kraken strikes the ship, hull", spawned), 0);
  EXPECT_GE(Find(log, "Lua: KrakenSea: the white whale swims past", spawned), 0);
}

// The kraken's sea in a window: the frames after the click at which the loading
// screen has gone (the first line and the arms risen) and, some 6 s later, the
// second line shows and the whale has swum across the top of the view.
constexpr int kKrakenArrivedShot = kSailFrame + 700;
constexpr int kKrakenLaterShot = kSailFrame + 1000;
// The kraken's grey (no nation), the gold of the marked places' crosses, and the
// speech window on the left of the screen.
constexpr float kGrey[3] = {0.55f, 0.55f, 0.55f};
constexpr float kCrossGold[3] = {240 / 255.0f, 200 / 255.0f, 60 / 255.0f};
constexpr scene_play::Region kSpeechWindow{13, 169, 560, 350};
constexpr float kSpeechPanel[3] = {26 / 255.0f, 40 / 255.0f, 58 / 255.0f};

TEST(CampaignCreaturesEndToEnd, InAWindowTheMarkedPlacesPointTheWayAndTheKrakensSeaShowsItsCreatures) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  XvfbDisplay display(scene_play::kWidth, scene_play::kHeight);
  ASSERT_TRUE(display.IsRunning()) << display.Error();
  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r =
      Play(program,
           NewGameClicks() + RightClick(kSailFrame, kTowardsTheKraken) + Press("F8", kWorldMapFrame) +
               Press("F8", kKrakenArrivedShot) + Press("F8", kKrakenLaterShot),
           kKrakenLaterShot + 10, WindowEnv(display.Name()));
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<VImage> shots = ReadShots(program, {"world map", "arrived", "later"});
  ASSERT_EQ(shots.size(), 3u);

  // On the world map the marked places out of sight (the sea battle's and the
  // queen's, south of the start) show their gold crosses on the screen's bottom
  // border, none in the middle of the screen.
  const scene_play::Blob crosses = scene_play::FindColour(shots[0], kCrossGold, {300, 600, 1280, 720});
  EXPECT_GT(crosses.count, 200);
  EXPECT_EQ(scene_play::FindColour(shots[0], kCrossGold, {300, 100, 1200, 560}).count, 0);

  // Arrived: the bosun's line on the left, the kraken's body astern (to the right)
  // and its arms alongside the ship in the middle, above the water.
  EXPECT_GT(scene_play::FindColour(shots[1], kSpeechPanel, kSpeechWindow, 0.08f, 20).count, 20000);
  EXPECT_GT(scene_play::FindColour(shots[1], kGrey, {820, 250, 1100, 420}, 0.04f, 80).count, 2000)
      << "the kraken's body";
  // (The ship alone shows some 20 grey pixels there, of its mast.)
  EXPECT_GT(scene_play::FindColour(shots[1], kGrey, {600, 330, 700, 385}, 0.04f, 60).count, 200)
      << "its arms";
  // The whale across the top of the view, swimming to the right.
  const scene_play::Blob whaleThen = scene_play::FindColour(shots[1], kGrey, {0, 100, 1280, 165}, 0.04f, 60);
  const scene_play::Blob whaleNow = scene_play::FindColour(shots[2], kGrey, {0, 100, 1280, 165}, 0.04f, 60);
  ASSERT_GT(whaleThen.count, 300);
  ASSERT_GT(whaleNow.count, 300);
  EXPECT_GT(whaleNow.x, whaleThen.x + 100.0f);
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

// On the queen's isle the camera's start shows the queen up the isle from the hero's
// landing: one right click on her sends him across the isle to cut her down (some
// 60 s with her army at him), and her fall sends the player back to the world map,
// whose view is up (its fade gone) by frame 4400.
constexpr Point kTheQueen{578, 205};
constexpr int kAttackTheQueenFrame = 1530;
constexpr int kBackOnTheWorldMapFrame = 4500;
constexpr int kQueenFallenFrames = 5000;

TEST(CampaignCreaturesEndToEnd, HeadlessOnTheQueensIsleTheHeroObeysARightClickAndFellsTheQueen) {
  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r =
      Play(program,
           NewGameClicks() + RightClick(kSailFrame, kTowardsTheQueen) + RightClick(kAttackTheQueenFrame, kTheQueen),
           kQueenFallenFrames, {{"ENGINE_LOCAL_TIME", kLocalTime}});
  const std::vector<std::string> log = program.ReadLog();
  ExpectCleanRun(r, log);
  EXPECT_EQ(Warnings(log), std::vector<std::string>{});

  const int into = Find(log, "GameManager::Teleport(queenisle): scene scenes\\queenisle\\queenisle.vscene");
  ASSERT_GE(into, 0);
  // The isle's own grid, not the world map's.
  const int grid = Find(log, "NavigationMap::Load() Loading map scenes\\queenisle\\CollisionMap.dds", into);
  ASSERT_GT(grid, into);
  const int landed = Find(log, "GameSessionManager::LoadScene() Done.", grid);
  ASSERT_GT(landed, grid);
  // The hero walked up to her and cut her down; the isle's script sends the player
  // back only once she has fallen.
  const int felled = Find(log, "PlayerStats: 100 experience gained", landed);
  ASSERT_GT(felled, landed);
  EXPECT_EQ(Find(log, "SoldierEntity::KillSoldier() Dying.", landed), felled + 1);
  const int back = Find(log, "GameManager::Teleport(world): scene scenes\\world01\\World.vscene", felled);
  ASSERT_GT(back, felled);

  // Her fall won the isle as a won sea fight wins its place: back on the world map
  // her buoy (and with it her crown on the screen border) is gone, three places
  // left of the four a new game shows, and the automatic save keeps her place won.
  const int won = Find(log, "Lua: Queen's isle: won", felled);
  EXPECT_GT(won, felled);
  EXPECT_LT(won, back);
  EXPECT_LT(Find(log, "Lua: Sea places: 4 marked places on the screen border"), into);
  EXPECT_GT(Find(log, "Lua: Sea places: 3 marked places on the screen border", back), back);
  const std::string autosave = ScratchProgram::ReadFile(program.DocumentsDir() + "/Fenwold/Brinemark/SaveGames/save20.gam");
  EXPECT_NE(autosave.find(std::string("\x10\0\0\0MarkedSpot_Queen", 20)), std::string::npos);
}

// The same in a window: back on the world map after her fall, the ship lies just
// outside her spot, where her buoy stood in view up the screen; it is gone, and the
// log counts three marked places left.
TEST(CampaignCreaturesEndToEnd, InAWindowTheQueensFallTakesHerBuoyFromTheWorldMap) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  XvfbDisplay display(1280, 720);
  ASSERT_TRUE(display.IsRunning()) << display.Error();
  ScratchProgram program = MakeScratchProgram();
  std::map<std::string, std::string> env = WindowEnv(display.Name());
  env["ENGINE_LOCAL_TIME"] = kLocalTime;
  const std::string input = NewGameClicks() + RightClick(kSailFrame, kTowardsTheQueen) +
                            RightClick(kAttackTheQueenFrame, kTheQueen) + Press("F8", kBackOnTheWorldMapFrame);
  const ScratchProgram::Result r = Play(program, input, kBackOnTheWorldMapFrame + 5, env);
  const std::vector<std::string> log = program.ReadLog();
  ExpectCleanRun(r, log);
  const int into = Find(log, "GameManager::Teleport(queenisle)");
  ASSERT_GE(into, 0);
  const int back = Find(log, "GameManager::Teleport(world): scene scenes\\world01\\World.vscene", into);
  ASSERT_GT(back, into);
  const int won = Find(log, "Lua: Queen's isle: won", into);
  EXPECT_GT(won, into);
  EXPECT_LT(won, back);
  EXPECT_GT(Find(log, "Lua: Sea places: 3 marked places on the screen border", back), back);

  const std::vector<VImage> shots = ReadShots(program, {"back on the world map"});
  ASSERT_EQ(shots.size(), 1u);
  // Up and left of the ship, clear of the screen's border and the HUD: open sea.
  EXPECT_EQ(scene_play::FindColour(shots[0], kGrey, {320, 80, 620, 260}, 0.04f, 60).count, 0) << "her buoy";
  // The sea battle's buoy still stands at the top right.
  EXPECT_GT(scene_play::FindColour(shots[0], kGrey, {1150, 0, 1280, 80}, 0.04f, 60).count, 50);
}

// Her fall brings the hero's "Level up!" and his word in a bubble at once, the bubble
// over the notice's place: the notice stands just below the bubble, in the same
// place on every frame the two show together (shots three frames apart, on odd and
// even frames alike), until the world map comes.
constexpr int kFallShotsFrom = 3650, kFallShotsTo = 3950, kFallShotEvery = 3;
// The notices' gold.
constexpr float kNoticeColour[3] = {0.98f, 0.76f, 0.07f};

// The smallest region holding every pixel near the colour; empty when there is none.
scene_play::Region BoxNear(const VImage& image, const unsigned char colour[3], scene_play::Region r, int tolerance) {
  scene_play::Region box{r.x1, r.y1, r.x0, r.y0};
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      const unsigned char* p = &image.rgba[((size_t)y * image.width + x) * 4];
      bool near = true;
      for (int c = 0; c < 3; ++c) near &= std::abs(p[c] - colour[c]) <= tolerance;
      if (!near) continue;
      box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1), std::max(box.y1, y + 1)};
    }
  return box;
}

TEST(CampaignCreaturesEndToEnd, InAWindowLevelUpStandsStillBelowTheBubbleOfTheQueensFall) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  XvfbDisplay display(1280, 720);
  ASSERT_TRUE(display.IsRunning()) << display.Error();
  ScratchProgram program = MakeScratchProgram();
  std::map<std::string, std::string> env = WindowEnv(display.Name());
  env["ENGINE_LOCAL_TIME"] = kLocalTime;
  std::string input =
      NewGameClicks() + RightClick(kSailFrame, kTowardsTheQueen) + RightClick(kAttackTheQueenFrame, kTheQueen);
  int shotCount = 0;
  for (int frame = kFallShotsFrom; frame <= kFallShotsTo; frame += kFallShotEvery, ++shotCount)
    input += Press("F8", frame);
  const ScratchProgram::Result r = Play(program, input, kFallShotsTo + 5, env);
  const std::vector<std::string> log = program.ReadLog();
  ExpectCleanRun(r, log);
  ASSERT_GE(Find(log, "InGameMessages: \"Level up!\" shows"), 0);

  int together = 0;
  scene_play::Region first;
  for (int i = 1; i <= shotCount; ++i) {
    char name[64];
    std::snprintf(name, sizeof(name), "/Screenshot_%04d.png", i);
    VImage shot;
    ASSERT_TRUE(VImageFile::Read((program.ProgramDir() + name).c_str(), shot)) << name;
    // Over the hero and the queen's place, clear of the HUD.
    const scene_play::Region around{300, 0, 980, 400};
    const scene_play::Region bubble = BoxNear(shot, kBubble, around, 6);
    const scene_play::Region notice = scene_play::FindBox(shot, kNoticeColour, around, 0.04f, 120);
    if (bubble.x0 >= bubble.x1 || notice.x0 >= notice.x1) continue;
    SCOPED_TRACE(name);
    if (together++ == 0) first = notice;
    EXPECT_GE(notice.y0, bubble.y1) << "below the bubble";
    EXPECT_LT(notice.y0, bubble.y1 + 30) << "just below";
    EXPECT_EQ(notice.y0, first.y0);
    EXPECT_EQ(notice.y1, first.y1);
    EXPECT_EQ(notice.x0, first.x0);
  }
  EXPECT_GE(together, 20) << "shots with the bubble and the notice";
}

}  // namespace

