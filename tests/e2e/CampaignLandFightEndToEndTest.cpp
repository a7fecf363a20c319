// A land fight of the campaign played through the real program, headless, from a new
// game: a right click sets the ship sailing to Fort Amber, the colonials' fort on
// Amber island; within its entering distance its land scene loads, with the colony's
// tutorial, which the player closes. A right click on a sentry at the guardhouse
// sends the hero at him: the hero cuts him down and gains experience. A right click
// on the lock-up sends him to break it, and the player's men held there run out and
// join the crew that rowed ashore with him.
#include "e2e/NewGame.h"
#include "support/ScratchProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace new_game;

// The local time held still, so that the run's random draws repeat.
const char* const kLocalTime = "2026-03-14 09:26:53.589";

// The world camera looks along -y: right of the ship and down the screen is towards
// Fort Amber at (-400, 320). The ship enters it at about frame 1700.
constexpr int kSailFrame = kWorldMapFrame + 15;
constexpr Point kTowardsFortAmber{1060, 570};
// The fort's camera looks east over the quay: the colony's tutorial stands at the top
// right (its Close button), the sentries before the guardhouse up on the left and the
// lock-up up on the right.
constexpr Point kTutorialClose{1184, 333};
constexpr int kTutorialCloseFrame = 1760;
constexpr Point kSentry{497, 230};
constexpr int kAttackFrame = 1805;
constexpr Point kLockUp{915, 220};
constexpr int kBreakFrame = 2650;
// The first sentry falls by frame 2500, the lock-up by 3450.
constexpr int kLastFrame = 3550;

TEST(CampaignLandFightEndToEnd, HeadlessAtFortAmberTheHeroKillsASentryForExperienceAndFreedMenJoinHim) {
  ScratchProgram program = MakeScratchProgram();
  const std::string input = NewGameClicks() + RightClick(kSailFrame, kTowardsFortAmber) +
                            Click(kTutorialCloseFrame, kTutorialClose) + RightClick(kAttackFrame, kSentry) +
                            RightClick(kBreakFrame, kLockUp);
  const ScratchProgram::Result r = Play(program, input, kLastFrame, {{"ENGINE_LOCAL_TIME", kLocalTime}});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  EXPECT_GE(Find(log, "ENGINE_FRAMES reached"), 0);
  EXPECT_EQ(Count(log, "Lua error"), 0);
  EXPECT_EQ(Warnings(log), std::vector<std::string>{});

  // Sailed into: the fort's own scene, loaded as land.
  const int ashore =
      Find(log, "GameManager: to town colony_fort_amber, scene scenes\\fort_amber\\fort_amber.vscene (type 5)");
  ASSERT_GE(ashore, 0);
  const int landed = Find(log, "GameSessionManager::LoadScene() Done.", ashore);
  ASSERT_GT(landed, ashore);

  // A sentry falls to the hero, whose experience grows by the kill.
  const int gained = Find(log, "PlayerStats: 100 experience gained, 100 in all", landed);
  ASSERT_GT(gained, landed);
  EXPECT_EQ(Find(log, "SoldierEntity::KillSoldier() Dying.", landed), gained + 1) << "the kill that gave it";

  // The lock-up broken, the player's men held there join a unit of his.
  EXPECT_GT(Find(log, "PrisonComponent: prisoner 1 of 3 joins a unit of the player's", gained), gained);
  EXPECT_GT(Find(log, "PrisonComponent: prisoner 3 of 3 joins a unit of the player's", gained), gained);
}

}  // namespace
