// What a player finds in a new campaign, played through the real program. The new
// game's first world map greets him with the welcome frame, whose Continue closes
// it; the console gives him the gold a frigate costs. In Saltmarsh (sailed into as
// CampaignTownEndToEndTest does) the hero walks up the harbour, where a seashell
// hidden in the grass shows and glows once he has seen it and is picked up; at the
// tavern's door a corsair captain joins him (the heroes' tutorial opens, shut with
// tutorials switched off) and gets his own panel on the land HUD, whose button
// selects him; the inventory activates the seashell, whose timed effect opens the
// potion HUD. The HUD's Leave walks everyone to the quay and takes the ship out;
// the harbour master's errand shows its load bar at sea, the compass he lent points
// to a blueprint beyond the screen's top border, and the ship sails out to both
// casks of drawings and back into Saltmarsh, where the hero walks into the ship
// yard (as CampaignScreensEndToEndTest does), unlocks the frigate for the two
// blueprints and buys it. Headless, the log holds each step; in a window on a
// private Xvfb display, the screenshots show the welcome, the seashell hidden and
// then glowing, and the captain's panel.
#include "e2e/NewGame.h"
#include "e2e/ScenePlay.h"
#include "engine/render/VImageFile.h"
#include "support/ScratchProgram.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace new_game;
using scene_play::FindColour;
using scene_play::Region;

// Saltmarsh as CampaignTownEndToEndTest sails into it; its scene takes input by
// frame 1399, the camera over the quay looking east up the harbour.
constexpr Point kEastOfTheShip{100, 360};
constexpr int kSailFrame = 730;
// Up the screen and to the right: the hero walks east up the harbour; within his
// view range (from about frame 1500) the seashell at (-16, -12) shows, and he
// stops on it (about frame 1640) and picks it up.
constexpr Point kTowardsTheSeashell{885, 114};
constexpr int kWalkFrame = 1400;
constexpr int kHiddenShotFrame = 1398, kGlowShotFrame = 1560;
// Then towards the tavern's door: within 10 of its walls (about frame 1755) the
// captain joins.
constexpr Point kTavernDoor{976, 79};
constexpr int kTavernFrame = 1700;
constexpr int kJoinedShotFrame = 1775;
// The tutorial window's "Show tutorials" box and Close button.
constexpr Point kTutorialsOff{790, 334};
constexpr Point kTutorialClose{1184, 334};
constexpr int kTutorialsOffFrame = 1790, kTutorialCloseFrame = 1800;
// I opens the inventory on its artifacts: the harbour master's flag, then the
// seashell; Activate blows it, and I closes the inventory again.
constexpr Point kSeashellSlot{433, 167};
constexpr Point kActivate{1000, 610};
constexpr int kInventoryFrame = 1820, kSeashellFrame = 1835, kActivateFrame = 1845, kInventoryClosedFrame = 1855;
// The captain's panel sits above the player's on the land HUD.
constexpr Point kCaptainButton{45, 515};
constexpr int kCaptainFrame = 1870;
// Leave walks the heroes to the quay (there by about frame 2330); again, it takes
// the ship out to the world map.
constexpr Point kLeave{1200, 35};
constexpr int kLeaveFrame = 1880, kLeaveAgainFrame = 2340;
// At sea from about frame 2360, the ship lying still west of the harbour with its
// sails furled. The compass marks the blueprint at (345, -200) on the top border;
// a right click towards it sets the sails (W twice finds them full), a right click
// on its mark once it shows (the first cask is hauled aboard at about frame 3100), a
// turn west clear of the island, through the second cask (290, -250) and north,
// away from the kraken's spot, and a last right click down towards Saltmarsh,
// entered at about 3688.
constexpr Point kTowardsTheCompassMark{440, 40};
constexpr int kSetOutFrame = 2520;
constexpr int kSailsFrames[2] = {2530, 2535};
constexpr Point kOnTheFirstCask{368, 115};
constexpr int kFirstCaskFrame = 2800;
constexpr Point kTurnWest{930, 301};
constexpr int kTurnWestFrame = 3040;
constexpr Point kNorthThroughTheSecondCask{720, 535};
constexpr int kNorthFrame = 3170;
constexpr Point kBackToSaltmarsh{618, 610};
constexpr int kBackFrame = 3550;
// The ship yard as CampaignScreensEndToEndTest goes in, counted from the second
// arrival: D pans the camera right, the hero walks west of the yard, then to its
// wall; the yard opens at about frame 4563 (no tutorial: they are switched off).
constexpr int kPanFrom = 3833, kPanTo = 3848;
constexpr Point kWestOfTheYard{933, 500};
constexpr int kWestOfTheYardFrame = 3933;
constexpr Point kYardWall{909, 290};
constexpr int kYardWallFrame = 4453;
// "For sale", the frigate's row, Unlock, then Buy (apart from Unlock, so that the
// two clicks make no double click).
constexpr Point kForSale{1167, 217};
constexpr Point kFrigateRow{166, 303};
constexpr Point kUnlock{754, 623};
constexpr Point kBuy{794, 623};
constexpr int kForSaleFrame = 4638, kFrigateFrame = 4653, kUnlockFrame = 4668, kBuyFrame = 4683;
constexpr int kLastFrame = 4703;

// The first visit to Saltmarsh, from the title screen.
std::string FirstVisit() {
  return RightClick(kSailFrame, kEastOfTheShip) + RightClick(kWalkFrame, kTowardsTheSeashell) +
         RightClick(kTavernFrame, kTavernDoor) + Click(kTutorialsOffFrame, kTutorialsOff) +
         Click(kTutorialCloseFrame, kTutorialClose);
}

std::string Input() {
  std::string input = NewGameClicks();
  Console(input, 690, {"Money Add 1000"});
  input += FirstVisit() + Press("I", kInventoryFrame) + Click(kSeashellFrame, kSeashellSlot) +
           Click(kActivateFrame, kActivate) + Press("I", kInventoryClosedFrame) + Click(kCaptainFrame, kCaptainButton) +
           Click(kLeaveFrame, kLeave) + Click(kLeaveAgainFrame, kLeave);
  input += RightClick(kSetOutFrame, kTowardsTheCompassMark);
  for (int frame : kSailsFrames) input += Press("W", frame);
  input += RightClick(kFirstCaskFrame, kOnTheFirstCask) + RightClick(kTurnWestFrame, kTurnWest) +
           RightClick(kNorthFrame, kNorthThroughTheSecondCask) + RightClick(kBackFrame, kBackToSaltmarsh);
  input += std::to_string(kPanFrom) + " key D down\n" + std::to_string(kPanTo) + " key D up\n" +
           RightClick(kWestOfTheYardFrame, kWestOfTheYard) + RightClick(kYardWallFrame, kYardWall);
  input += Click(kForSaleFrame, kForSale) + Click(kFrigateFrame, kFrigateRow) + Click(kUnlockFrame, kUnlock) +
           Click(kBuyFrame, kBuy);
  return input;
}

TEST(CampaignFindsEndToEnd, HeadlessTheWelcomeASeashellACaptainAndTheBlueprintsThatBuyTheFrigate) {
  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r = Play(program, Input(), kLastFrame);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  EXPECT_GE(Find(log, "ENGINE_FRAMES reached"), 0);
  EXPECT_EQ(Warnings(log), std::vector<std::string>{});
  EXPECT_LT(Find(log, "Lua error"), 0);

  // The welcome, once the new game's opening conversation (its speech frame, 26) is
  // over, until Continue.
  const int started = Find(log, "MissionManager::StartCampaign() DONE");
  ASSERT_GE(started, 0);
  const int welcomed =
      ExpectInOrder(log, started, {"GUIManager: frame 26 closed", "GUIManager: frame 21 opened", "GUIManager: frame 21 closed"});
  ASSERT_GE(welcomed, 0);
  EXPECT_EQ(Count(log, "GUIManager: frame 21 opened"), 1);

  // Ashore: the captain joins (the heroes' tutorial), the seashell is activated from
  // the inventory (its timed effect opens the potion HUD) and the captain's own
  // panel selects him; the Leave takes the ship out.
  const int ashore = ExpectInOrder(log, welcomed, {"GameManager: to town town_saltmarsh", "GameSessionManager::LoadScene() Done."});
  ASSERT_GE(ashore, 0);
  const int town = ExpectInOrder(
      log, ashore,
      {"GUIManager: frame 30 opened", "GUIManager: frame 28 opened", "GUIManager: frame 36 opened",
       "GUIManager: frame 28 closed", "LandBattleHud: unit button 10: unit of type 4 selected",
       "GameSessionManager::LoadScene() Location World"});
  ASSERT_GE(town, 0);

  // At sea the harbour master's errand shows its load bar and the compass marks the
  // first blueprint on the screen's border; the bar goes as the ship enters
  // Saltmarsh again, where the yard sells the frigate its two blueprints unlocked.
  const int compass =
      ExpectInOrder(log, town, {"GUIManager: frame 39 opened", "RadarManager: kind 2 indicator on the screen border"});
  ASSERT_GE(compass, 0);
  const int yard = ExpectInOrder(log, compass,
                                 {"GameManager: to town town_saltmarsh", "GUIManager: frame 39 closed",
                                  "GUIManager: frame 7 opened", "ShipYard: bought a Frigate for 800, money now 450, 2 ships"});
  EXPECT_GE(yard, 0);
  EXPECT_EQ(Count(log, "GUIManager: frame 39 opened"), 1);
}

// ---- Ashore: the first click on an opening inventory ---------------------------

// After the heroes' tutorial, I opens the inventory, and the click on the seashell
// comes 0.3 s later, while the inventory still slides in: it takes the seashell, and
// nothing of it reaches the land below, where a click on the ground would clear the
// selection. Activate blows the shell (the white flag, first on the page, is not
// raised ashore). The inventory closed, a right click on the alchemist's house sends
// the hero in, whose screen opens (frame 8): he is still selected.
constexpr Point kAlchemistsHouse{1140, 300};
constexpr int kToTheAlchemistFrame = 1870;
constexpr int kAlchemistFrames = 2300;
// Once the inventory has slid in: its large picture of the item shown.
constexpr int kItemShotFrame = 1840;
constexpr Region kItemPicture{712, 198, 900, 386};

std::string FirstClickInput() {
  return NewGameClicks() + FirstVisit() + Press("I", kInventoryFrame) + Click(kSeashellFrame, kSeashellSlot) +
         Click(kActivateFrame, kActivate) + Press("I", kInventoryClosedFrame) +
         RightClick(kToTheAlchemistFrame, kAlchemistsHouse);
}

void ExpectTheHeroStillSelected(const std::vector<std::string>& log) {
  EXPECT_LT(Find(log, "Lua error"), 0);
  const int ashore = Find(log, "Lua: Saltmarsh: ashore, visit 1");
  ASSERT_GE(ashore, 0);
  EXPECT_GE(ExpectInOrder(log, ashore,
                          {"GUIManager: frame 30 opened", "GUIManager: frame 30 closed", "GUIManager: frame 28 opened",
                           "GUIManager: frame 36 opened", "GUIManager: frame 28 closed", "GUIManager: frame 8 opened"}),
            0);
  EXPECT_LT(Find(log, "LandBattleHud: unit button"), 0) << "no portrait was clicked";
}

TEST(CampaignFindsEndToEnd, HeadlessAshoreTheFirstClickOnTheOpeningInventoryCountsAndTheHeroStaysSelected) {
  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r = Play(program, FirstClickInput(), kAlchemistFrames);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  EXPECT_EQ(Warnings(log), std::vector<std::string>{});
  ExpectTheHeroStillSelected(log);
}

TEST(CampaignFindsEndToEnd, InAWindowAshoreTheFirstClickOnTheOpeningInventoryTakesTheSeashell) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  XvfbDisplay display(1280, 720);
  ASSERT_TRUE(display.IsRunning()) << display.Error();
  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r =
      Play(program, FirstClickInput() + Press("F8", kItemShotFrame), kAlchemistFrames, WindowEnv(display.Name()));
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  ASSERT_GE(Find(log, "Window opened: 1280x720"), 0) << r.err;
  ExpectTheHeroStillSelected(log);
  const std::vector<VImage> shots = ReadShots(program, {"the inventory"});
  if (HasFailure()) return;
  // The shell's pink fills the large picture, not the flag's white.
  constexpr float kShell[3] = {240 / 255.0f, 190 / 255.0f, 170 / 255.0f};
  constexpr float kWhite[3] = {1.0f, 1.0f, 1.0f};
  EXPECT_GT(FindColour(shots[0], kShell, kItemPicture, 0.03f).count, 2000);
  EXPECT_LT(FindColour(shots[0], kWhite, kItemPicture, 0.03f, 200).count, 200);
}

TEST(CampaignFindsEndToEnd, InAWindowTheWelcomeTheSeashellGlowingOnceSeenAndTheCaptainsPanelAreShown) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  XvfbDisplay display(1280, 720);
  ASSERT_TRUE(display.IsRunning()) << display.Error();

  constexpr int kWelcomeShotFrame = 660, kWelcomedShotFrame = 700;
  ScratchProgram program = MakeScratchProgram();
  std::string input = NewGameClicks() + FirstVisit();
  for (int frame : {kWelcomeShotFrame, kWelcomedShotFrame, kHiddenShotFrame, kGlowShotFrame, kJoinedShotFrame})
    input += Press("F8", frame);
  const ScratchProgram::Result r = Play(program, input, kJoinedShotFrame + 5, WindowEnv(display.Name()));
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  ASSERT_GE(Find(program.ReadLog(), "Window opened: 1280x720"), 0) << r.err;
  EXPECT_EQ(Warnings(program.ReadLog()), std::vector<std::string>{});

  const char* names[] = {"welcome", "welcomed", "hidden", "glowing", "joined"};
  const std::vector<VImage> shots = ReadShots(program, {std::begin(names), std::end(names)});
  if (HasFailure()) return;
  // The welcome's dark panel in the middle of the screen with its brown Continue
  // button; gone once Continue is clicked.
  constexpr float kPanel[3] = {26 / 255.0f, 40 / 255.0f, 58 / 255.0f};
  constexpr float kContinue[3] = {120 / 255.0f, 70 / 255.0f, 30 / 255.0f};
  const Region welcome{320, 144, 960, 576};
  const Region button{544, 490, 736, 542};
  EXPECT_GT(FindColour(shots[0], kPanel, welcome, 0.02f, 20).count, 200000) << names[0];
  EXPECT_GT(FindColour(shots[0], kContinue, button, 0.05f).count, 5000) << names[0];
  EXPECT_EQ(FindColour(shots[1], kPanel, welcome, 0.02f, 20).count, 0) << names[1];
  EXPECT_EQ(FindColour(shots[1], kContinue, button, 0.05f).count, 0) << names[1];

  // Where the seashell lies, up the harbour: nothing while the hero is too far to
  // see it, its white glow once he has.
  constexpr float kWhite[3] = {1.0f, 1.0f, 1.0f};
  const Region seashell{820, 95, 910, 150};
  EXPECT_EQ(FindColour(shots[2], kWhite, seashell, 0.02f, 200).count, 0) << names[2];
  EXPECT_GT(FindColour(shots[3], kWhite, seashell, 0.02f, 200).count, 30) << names[3];

  // The captain's portrait over the player's panel on the land HUD.
  constexpr float kCaptainFace[3] = {230 / 255.0f, 190 / 255.0f, 150 / 255.0f};
  const Region captainPanel{10, 480, 80, 560};
  EXPECT_EQ(FindColour(shots[2], kCaptainFace, captainPanel).count, 0) << names[2];
  EXPECT_GT(FindColour(shots[4], kCaptainFace, captainPanel).count, 500) << names[4];
}

}  // namespace
