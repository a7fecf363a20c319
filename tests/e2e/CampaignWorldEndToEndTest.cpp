// The campaign's places reached by sailing from a new game, as a player finds them
// on the map, with no console: Skull rock's stronghold up and right of the start,
// and the whalers' water far left beside Siren rock, where a whale swims roped at a
// colonial whaler's side. Headless, the log shows what the player meets there: the
// bosun's word on the place, and the whale roped before it first swims, so that no
// warning says the rope holds the whaler alone.
#include "e2e/NewGame.h"
#include "support/ScratchProgram.h"

#include <gtest/gtest.h>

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
constexpr Point kTowardsSirenRock{280, 472};
constexpr int kWhalersFrames = 2400;

TEST(CampaignWorldEndToEnd, HeadlessTheShipSailsIntoTheWhalersWaterWhereAWhaleSwimsRopedToTheWhaler) {
  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r =
      Play(program, NewGameClicks() + RightClick(kSailFrame, kTowardsSirenRock), kWhalersFrames);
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
  EXPECT_GE(Find(log, "ENGINE_FRAMES reached", there), 0);
}

}  // namespace
