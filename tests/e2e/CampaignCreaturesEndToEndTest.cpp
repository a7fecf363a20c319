// End-to-end from a new game to what lives at sea: the real program, headless, from
// its title screen into a new campaign. The world map fills with floating treasure
// and message bottles, the radar points the way to the first mission at once, and
// ships of the content script sail in. Right clicks sail the ship into the marked
// spots of the kraken's sea, where tentacles rise and the white whale swims off
// along the path a script laid for it, and of Queen Doruzuza's isle, where her
// monkey army lands and hurts the hero.
#include "e2e/NewGame.h"
#include "support/ScratchProgram.h"

#include <gtest/gtest.h>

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

TEST(CampaignCreaturesEndToEnd, HeadlessTheQueensIsleLandsTheHeroAndHerArmyHurtsHim) {
  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r =
      Play(program, NewGameClicks() + RightClick(kSailFrame, kTowardsTheQueen), kSailFrame + 3300);
  const std::vector<std::string> log = program.ReadLog();
  ExpectCleanRun(r, log);

  const int into = Find(log, "GameManager::Teleport(queenisle): scene scenes\\queenisle\\queenisle.vscene");
  ASSERT_GE(into, 0);
  const int landed = Find(log, "GameSessionManager::LoadScene() Location Land", into);
  ASSERT_GT(landed, into);
  EXPECT_GE(Find(log, "Lua: QueenIsle: the queen's army has hurt the hero", landed), 0);
}

}  // namespace
