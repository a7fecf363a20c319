// A land fight of the campaign played through the real program, headless, from a new
// game: a right click sets the ship sailing to Fort Amber, the colonials' fort on
// Amber island; within its entering distance its land scene loads, with the colony's
// tutorial, which the player closes. A right click on a sentry at the guardhouse
// sends the hero at him: the hero cuts him down and gains experience. A right click
// on the lock-up sends him to break it, and the player's men held there run out and
// join the crew that rowed ashore with him. The crew that rowed him ashore, chosen
// alone by its button on the land HUD, fights too: sent at a sentry, it cuts the
// sentries down while the hero stands at the landing.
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
// The crew's button beside the hero's panel, bottom left.
constexpr Point kCrewButton{177, 600};
constexpr int kCrewFrame = 1800;
constexpr int kCrewAttackFrame = 1820;
// Both sentries fall to the crew by frame 3300.
constexpr int kCrewLastFrame = 3400;

// Sails from a new game to Fort Amber, closes the colony's tutorial, gives the
// orders and plays on to that frame: the log, checked for a clean run, and the line
// at which the fort's scene has loaded (-1 when it has not).
struct FortAmberRun {
  std::vector<std::string> log;
  int landed = -1;
};

FortAmberRun PlayAtFortAmber(const std::string& orders, int frames) {
  ScratchProgram program = MakeScratchProgram();
  const std::string input = NewGameClicks() + RightClick(kSailFrame, kTowardsFortAmber) +
                            Click(kTutorialCloseFrame, kTutorialClose) + orders;
  const ScratchProgram::Result r = Play(program, input, frames, {{"ENGINE_LOCAL_TIME", kLocalTime}});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  FortAmberRun run{program.ReadLog()};
  EXPECT_GE(Find(run.log, "ENGINE_FRAMES reached"), 0);
  EXPECT_EQ(Count(run.log, "Lua error"), 0);
  EXPECT_EQ(Warnings(run.log), std::vector<std::string>{});
  // Sailed into: the fort's own scene, loaded as land.
  const int ashore =
      Find(run.log, "GameManager: to town colony_fort_amber, scene scenes\\fort_amber\\fort_amber.vscene (type 5)");
  EXPECT_GE(ashore, 0);
  if (ashore >= 0) run.landed = Find(run.log, "GameSessionManager::LoadScene() Done.", ashore);
  return run;
}

TEST(CampaignLandFightEndToEnd, HeadlessAtFortAmberTheHeroKillsASentryForExperienceAndFreedMenJoinHim) {
  const FortAmberRun run =
      PlayAtFortAmber(RightClick(kAttackFrame, kSentry) + RightClick(kBreakFrame, kLockUp), kLastFrame);
  const std::vector<std::string>& log = run.log;
  const int landed = run.landed;
  ASSERT_GT(landed, 0);

  // A sentry falls to the hero, whose experience grows by the kill.
  const int gained = Find(log, "PlayerStats: 100 experience gained, 100 in all", landed);
  ASSERT_GT(gained, landed);
  EXPECT_EQ(Find(log, "SoldierEntity::KillSoldier() Dying.", landed), gained + 1) << "the kill that gave it";

  // The lock-up broken, the player's men held there join a unit of his.
  EXPECT_GT(Find(log, "PrisonComponent: prisoner 1 of 3 joins a unit of the player's", gained), gained);
  EXPECT_GT(Find(log, "PrisonComponent: prisoner 3 of 3 joins a unit of the player's", gained), gained);
}

TEST(CampaignLandFightEndToEnd, HeadlessAtFortAmberTheCrewAloneSentAtASentryCutsTheSentriesDown) {
  const FortAmberRun run =
      PlayAtFortAmber(Click(kCrewFrame, kCrewButton) + RightClick(kCrewAttackFrame, kSentry), kCrewLastFrame);
  const std::vector<std::string>& log = run.log;
  const int landed = run.landed;
  ASSERT_GT(landed, 0);

  // The crew alone is chosen, and its kills are the hero's experience: both sentries fall.
  const int chosen = Find(log, "LandBattleHud: unit button 1: unit of type 15 selected", landed);
  ASSERT_GT(chosen, landed);
  EXPECT_EQ(Count(log, "LandBattleHud: unit button", landed), 1) << "the hero was never chosen";
  ExpectInOrder(log, chosen,
                {"PlayerStats: 100 experience gained, 100 in all", "SoldierEntity::KillSoldier() Dying.",
                 "PlayerStats: 100 experience gained, 200 in all", "SoldierEntity::KillSoldier() Dying."});
}

}  // namespace
