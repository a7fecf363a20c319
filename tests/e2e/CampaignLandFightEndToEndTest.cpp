// A land fight of the campaign played through the real program, headless, from a new
// game: a right click sets the ship sailing to Fort Amber, the colonials' fort on
// Amber island; within its entering distance its land scene loads, with the colony's
// tutorial, which the player closes. A right click on a sentry at the guardhouse
// sends the hero at him; a right click on the lock-up sends him to break it, and the
// player's men held there run out and join the crew that rowed ashore with him; the
// guards the sentries' blows bring out of the hut go for him, and a kill gains him
// experience. The crew that rowed him ashore, chosen
// alone by its button on the land HUD, fights too: sent at a sentry, it cuts the
// sentries down while the hero stands at the landing. The garrison's fall is told in
// one line. On the way there the bosun tells the new captain to save before going
// ashore.
// In a window, with the crew sent at the marksmen by the gate, the hero, chosen with
// a click and walked into the fort, burns the northern storehouse on one right click;
// its barrels lie in sight, a right click on one sends the crew for them, and carried
// to the landing they pay; then the sentries' blows wake the defenders' hut.
// Struck at once by the hero and the crew and then left to itself, the fight at the
// guardhouse goes on to its end, headless and in a window; in the window the player
// then seeks out the rest of the garrison, and its fall is told.
#include "e2e/NewGame.h"
#include "e2e/ScenePlay.h"
#include "engine/render/VImageFile.h"
#include "support/ScratchProgram.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace new_game;

// The local time held still, so that the run's random draws repeat.
const char* const kLocalTime = "2026-03-14 09:26:53.589";

// The world camera looks along -y: right of the ship and down the screen is towards
// Fort Amber at (-400, 285): the ship runs along Amber island's north shore to it and
// enters it at about frame 1640.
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
constexpr int kBreakFrame = 2850;
// The lock-up falls by about frame 3770; the hut's guards, out by then, fight the hero
// wherever he goes, and his first kill comes by about frame 5720.
constexpr int kLastFrame = 6500;
// The crew's button beside the hero's panel, bottom left.
constexpr Point kCrewButton{177, 600};
constexpr int kCrewFrame = 1800;
constexpr int kCrewAttackFrame = 1820;
// Both sentries fall to the crew by frame 3300 in the release build, by 4400 in the sanitizers' (its
// arithmetic rounds otherwise, and the fight takes another course).
constexpr int kCrewLastFrame = 5000;

// The bosun's word on the first voyage.
const char kSaveAdvice[] =
    "InGameMessages: \"Bosun: Save the game before we go ashore, Cap'n. Fall on land, and the tale goes on only from "
    "your last save.\" shows";

// Sails from a new game to Fort Amber, closes the colony's tutorial, gives the
// orders and plays on to that frame: the log, checked for a clean run and for the
// bosun's word on this first voyage, once as the fort comes near, to save before
// going ashore (a new game has no save to go on from), and the line at which the
// fort's scene has loaded (-1 when it has not).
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
  const int advised = Find(run.log, kSaveAdvice);
  EXPECT_GE(advised, 0);
  EXPECT_LT(advised, ashore) << "before going ashore";
  EXPECT_EQ(Count(run.log, kSaveAdvice), 1);
  return run;
}

TEST(CampaignLandFightEndToEnd, HeadlessAtFortAmberFreedMenJoinTheHeroAndAKillGainsHimExperience) {
  const FortAmberRun run =
      PlayAtFortAmber(RightClick(kAttackFrame, kSentry) + RightClick(kBreakFrame, kLockUp), kLastFrame);
  const std::vector<std::string>& log = run.log;
  const int landed = run.landed;
  ASSERT_GT(landed, 0);

  // A colonial falls to the hero, whose experience grows by the kill.
  const int gained = Find(log, "PlayerStats: 100 experience gained, 100 in all", landed);
  ASSERT_GT(gained, landed);
  EXPECT_EQ(Find(log, "SoldierEntity::KillSoldier() Dying.", landed), gained + 1) << "the kill that gave it";

  // The lock-up broken, the player's men held there join a unit of his.
  EXPECT_GT(Find(log, "PrisonComponent: prisoner 1 of 3 joins a unit of the player's", landed), landed);
  EXPECT_GT(Find(log, "PrisonComponent: prisoner 3 of 3 joins a unit of the player's", landed), landed);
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

// Ashore, once the console's "Kill all" has felled the garrison, one line tells the
// fight won, once (after the town's name, which holds the upper line some 5 s).
constexpr int kKillAllFrame = 1790;
const char kFortWon[] =
    "InGameMessages: \"Fort Amber's garrison is beaten! Its storehouses are ours to plunder.\" shows";

TEST(CampaignLandFightEndToEnd, HeadlessAtFortAmberTheGarrisonsFallIsToldInOneLine) {
  std::string orders;
  const int typed = Console(orders, kKillAllFrame, {"Kill all"});
  const FortAmberRun run = PlayAtFortAmber(orders, typed + 400);
  const std::vector<std::string>& log = run.log;
  ASSERT_GT(run.landed, 0);
  const int killed = Find(log, "> Kill all", run.landed);
  ASSERT_GT(killed, run.landed);
  EXPECT_EQ(Count(log, kFortWon, 0, killed), 0) << "not while the garrison stands";
  EXPECT_GT(Find(log, kFortWon, killed), killed);
  EXPECT_EQ(Count(log, kFortWon), 1);
}

// In the window: the crew's button and the gate's marksmen, then the hero on the
// quay (a click on him chooses him alone). W pans the camera over the fort; the hero
// walks in to the middle of it, and from there a right click on the northern
// storehouse (up on the left) sends him at it; it burns by about frame 4300 and its
// three barrels roll out around it (he takes the one at his feet himself).
constexpr Point kMarksman{615, 72};
constexpr int kCrewAtTheGateFrame = 1775;
constexpr Point kHeroOnTheQuay{640, 460};
constexpr int kHeroFrame = 1800;
constexpr int kPanInFrom = 1810, kPanInTo = 1850;
constexpr Point kInsideTheFort{640, 330};
constexpr int kWalkInFrame = 1860;
constexpr Point kStorehouse{320, 220};
constexpr int kStorehouseFrame = 2800;
constexpr int kStandingShotFrame = 2790, kBurntShotFrame = 4410;
// The crew's button and a right click on a barrel: two sailors take the two left
// lying. The hero's portrait, S pans back over the quay, and a right click on the
// landing sends him there with his barrel; the crew follows once it carries.
constexpr Point kBarrel{343, 178};
constexpr int kBarrelFrame = 4430;
constexpr Point kHeroPortrait{80, 620};
constexpr int kHeroHomeFrame = 4450;
constexpr int kPanOutFrom = 4460, kPanOutTo = 4500;
constexpr Point kLanding{640, 650};
constexpr int kLandingFrame = 4510, kCrewHomeFrame = 5300;
// Back on the quay, the hero is sent at a sentry: he reaches him by about frame 7450,
// and the hut hears the blows the sentry strikes back.
constexpr int kSentryFrame = 7010;
constexpr int kWindowLastFrame = 8200;

TEST(CampaignLandFightEndToEnd, InAWindowAStorehouseBurnsOnOneClickItsBarrelsAreSeenCarriedAndPaidAndTheHutWakes) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  XvfbDisplay display(1280, 720);
  ASSERT_TRUE(display.IsRunning()) << display.Error();

  ScratchProgram program = MakeScratchProgram();
  std::string input = NewGameClicks() + RightClick(kSailFrame, kTowardsFortAmber) +
                      Click(kTutorialCloseFrame, kTutorialClose);
  input += Click(kCrewAtTheGateFrame, kCrewButton) + RightClick(kCrewAtTheGateFrame + 10, kMarksman) +
           Click(kHeroFrame, kHeroOnTheQuay);
  input += std::to_string(kPanInFrom) + " key W down\n" + std::to_string(kPanInTo) + " key W up\n";
  input += RightClick(kWalkInFrame, kInsideTheFort) + Press("F8", kStandingShotFrame) +
           RightClick(kStorehouseFrame, kStorehouse) + Press("F8", kBurntShotFrame);
  input += Click(kBarrelFrame - 10, kCrewButton) + RightClick(kBarrelFrame, kBarrel) +
           Click(kHeroHomeFrame, kHeroPortrait);
  input += std::to_string(kPanOutFrom) + " key S down\n" + std::to_string(kPanOutTo) + " key S up\n";
  input += RightClick(kLandingFrame, kLanding) + Click(kCrewHomeFrame - 10, kCrewButton) +
           RightClick(kCrewHomeFrame, kLanding);
  input += Click(kSentryFrame - 10, kHeroPortrait) + RightClick(kSentryFrame, kSentry);
  std::map<std::string, std::string> env = WindowEnv(display.Name());
  env["ENGINE_LOCAL_TIME"] = kLocalTime;
  const ScratchProgram::Result r = Play(program, input, kWindowLastFrame, env);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  ASSERT_GE(Find(log, "Window opened: 1280x720"), 0) << r.err;
  EXPECT_EQ(Warnings(log), std::vector<std::string>{});
  EXPECT_EQ(Count(log, "Lua error"), 0);

  // Ashore, the crew chosen alone, then the hero; the barrels carried in pay 50 each;
  // the hut, roused by the sentries' blows, sends its guards towards the fight.
  const int landed = ExpectInOrder(log, -1, {"GameManager: to town colony_fort_amber", "GameSessionManager::LoadScene() Done."});
  ASSERT_GE(landed, 0);
  const int paid = ExpectInOrder(log, landed,
                                 {"LandBattleHud: unit button 1: unit of type 15 selected",
                                  "CarryComponent: loot delivered at the landing, money 0 -> 50",
                                  "CarryComponent: loot delivered at the landing, money 50 -> 100",
                                  "CarryComponent: loot delivered at the landing, money 100 -> 150"});
  ASSERT_GE(paid, 0);
  EXPECT_EQ(Find(log, "SpawnerBaseComponent: DefendersHut sends a soldier"), Find(log, "SpawnerBaseComponent", paid))
      << "the hut slept until the sentries were struck";
  EXPECT_GT(Find(log, "SpawnerBaseComponent: DefendersHut sends a soldier", paid), paid);

  // Where the storehouse stood, up on the left: its orange walls before, grey barrels
  // of its coins (lit, not ruin-dark) after.
  const char* names[] = {"standing", "burnt"};
  const std::vector<VImage> shots = ReadShots(program, {std::begin(names), std::end(names)});
  if (HasFailure()) return;
  constexpr float kColonial[3] = {0.95f, 0.55f, 0.10f};
  constexpr float kBarrelGrey[3] = {0.55f, 0.55f, 0.55f};
  const scene_play::Region yard{200, 120, 520, 320};
  auto greyBarrels = [&](const VImage& shot) {
    int count = 0;
    scene_play::ForEachPixelOf(shot, kBarrelGrey, yard, 0.03f, 60, [&](int x, int y) {
      const unsigned char* p = &shot.rgba[((size_t)y * shot.width + x) * 4];
      count += std::max({p[0], p[1], p[2]}) < 200;  // not the glow's white points
    });
    return count;
  };
  EXPECT_GT(scene_play::FindColour(shots[0], kColonial, yard, 0.06f).count, 5000) << names[0];
  EXPECT_EQ(greyBarrels(shots[0]), 0) << names[0];
  EXPECT_LT(scene_play::FindColour(shots[1], kColonial, yard, 0.06f).count, 100) << names[1];
  EXPECT_GT(greyBarrels(shots[1]), 300) << names[1];
}

// The fight at the guardhouse, given one order and left to itself: the hero strikes a
// sentry and the crew, chosen by its button, strikes him too; the sentries' blows
// wake the hut, whose four guards come out to the fight and take it up there. No
// further order is given: each man who is struck fights back, each who stands idle
// beside a foe goes for him, and the fight goes on until the colonials at the
// guardhouse have all fallen (about frame 7450). The garrison's marksmen inside the
// gate and its patrol stay out of it.
constexpr int kCrewToo = 1815, kCrewAtTheSentry = 1825;
constexpr int kFightLastFrame = 8200;

std::string FightAtTheGuardhouse() {
  return RightClick(kAttackFrame, kSentry) + Click(kCrewToo, kCrewButton) + RightClick(kCrewAtTheSentry, kSentry);
}

// The log of a run of the fight: the crew chosen, the hut's four guards sent out, and
// the six colonials of the fight fallen to the player's side (each kill is the hero's
// experience), the last after the last guard came out, and nobody else.
void ExpectTheFightGoesOnToItsEnd(const std::vector<std::string>& log, int landed) {
  EXPECT_GT(Find(log, "LandBattleHud: unit button 1: unit of type 15 selected", landed), landed) << "the crew chosen";
  EXPECT_EQ(Count(log, "SpawnerBaseComponent: DefendersHut sends a soldier", landed), 4);
  const int last = ExpectInOrder(log, landed,
                                 {"PlayerStats: 100 experience gained, 100 in all",
                                  "PlayerStats: 100 experience gained, 200 in all",
                                  "PlayerStats: 100 experience gained, 300 in all",
                                  "PlayerStats: 100 experience gained, 400 in all",
                                  "PlayerStats: 100 experience gained, 500 in all",
                                  "PlayerStats: 100 experience gained, 600 in all"});
  // The last of them fell after the hut's last guard came out.
  int lastSent = landed;
  for (int i = 0; i < 4 && lastSent >= 0; ++i) lastSent = Find(log, "DefendersHut sends a soldier", lastSent + 1);
  EXPECT_GT(last, lastSent);
  EXPECT_EQ(Count(log, "PlayerStats: 100 experience gained"), 6) << "no other kill";
}

// The player then seeks out the rest of the garrison, who stayed out of the fight:
// once it is over, the hero (his portrait) and the crew (its button) are sent at the
// marksmen inside the gate, who fall by about frame 9300; then to the fort's corner on
// the right, round which the patrol walks, and as it passes them at frame 12990 at the
// patrol. With its last man fallen (about frame 14700) the garrison's fall is told.
constexpr int kMarksmenFrame = 7600;
constexpr Point kToTheCorner{1124, 290};
constexpr int kToTheCornerFrame = 10400;
constexpr Point kPatrolMet{910, 445};
constexpr int kPatrolMeetFrame = 12990;
constexpr int kGarrisonLastFrame = 15500;

std::string SeekOutTheGarrison() {
  return Click(kMarksmenFrame, kHeroPortrait) + RightClick(kMarksmenFrame + 10, kMarksman) +
         Click(kMarksmenFrame + 25, kCrewButton) + RightClick(kMarksmenFrame + 40, kMarksman) +
         Click(kToTheCornerFrame - 20, kHeroPortrait) + RightClick(kToTheCornerFrame - 10, kToTheCorner) +
         Click(kToTheCornerFrame, kCrewButton) +
         RightClick(kToTheCornerFrame + 10, Point{kToTheCorner.x + 3, kToTheCorner.y + 3}) +
         Click(kPatrolMeetFrame - 20, kHeroPortrait) + RightClick(kPatrolMeetFrame, kPatrolMet) +
         Click(kPatrolMeetFrame + 15, kCrewButton) +
         RightClick(kPatrolMeetFrame + 25, Point{kPatrolMet.x - 8, kPatrolMet.y + 2});
}

TEST(CampaignLandFightEndToEnd, HeadlessAtFortAmberTheFightAtTheGuardhouseGoesOnUnbiddenAndTheGarrisonsFallIsTold) {
  const FortAmberRun run = PlayAtFortAmber(FightAtTheGuardhouse() + SeekOutTheGarrison(), kGarrisonLastFrame);
  const std::vector<std::string>& log = run.log;
  ASSERT_GT(run.landed, 0);
  // Up to the crew's button pressed again to seek the garrison out, nobody was
  // ordered again.
  const int chosen = Find(log, "LandBattleHud: unit button", run.landed);
  ASSERT_GT(chosen, run.landed);
  const int sought = Find(log, "LandBattleHud: unit button", chosen + 1);
  ASSERT_GT(sought, chosen);
  const std::vector<std::string> fight(log.begin(), log.begin() + sought);
  ExpectTheFightGoesOnToItsEnd(fight, run.landed);
  EXPECT_GT(Find(log, kFortWon, sought), sought) << "the garrison's fall is told";
  EXPECT_EQ(Count(log, kFortWon), 1);
}

// The fight in a window: screenshots while it goes on and once it is over.
TEST(CampaignLandFightEndToEnd, InAWindowAtFortAmberTheGuardhouseFightGoesOnUnbiddenToItsEnd) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  XvfbDisplay display(1280, 720);
  ASSERT_TRUE(display.IsRunning()) << display.Error();

  ScratchProgram program = MakeScratchProgram();
  const std::string input = NewGameClicks() + RightClick(kSailFrame, kTowardsFortAmber) +
                            Click(kTutorialCloseFrame, kTutorialClose) + FightAtTheGuardhouse() +
                            Press("F8", 4500) + Press("F8", kFightLastFrame - 10);
  std::map<std::string, std::string> env = WindowEnv(display.Name());
  env["ENGINE_LOCAL_TIME"] = kLocalTime;
  const ScratchProgram::Result r = Play(program, input, kFightLastFrame, env);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  ASSERT_GE(Find(log, "Window opened: 1280x720"), 0) << r.err;
  EXPECT_EQ(Warnings(log), std::vector<std::string>{});
  EXPECT_EQ(Count(log, "Lua error"), 0);
  const int landed =
      ExpectInOrder(log, -1, {"GameManager: to town colony_fort_amber", "GameSessionManager::LoadScene() Done."});
  ASSERT_GE(landed, 0);
  ExpectTheFightGoesOnToItsEnd(log, landed);
  EXPECT_EQ(Count(log, "Screenshot saved:"), 2);
}

}  // namespace
