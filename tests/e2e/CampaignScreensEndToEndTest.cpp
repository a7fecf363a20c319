// The town and stronghold screens played through the real program. The new game's
// clicks open the world map, where the developer console gives the player 5000 gold.
// In Saltmarsh (sailed into as CampaignTownEndToEndTest does) the camera pans right,
// the hero walks round the alchemist's house to the ship yard's west wall and goes
// in; the tutorial is switched off and shut, "For sale" lists the town's offers,
// Buy takes the first, a sloop of 300 that needs no blueprints, then the weapons
// tab's Buy the sea mines; Enter closes the yard, C and I open and close
// the character screen and the inventory; headless the hero then walks on into the
// alchemist's house next door, across town into the trading post and on into the
// corsairs' mansion, and each screen opens and is closed (Enter; the trading post
// only by its close button). In the stronghold (reached by the
// console's Teleport) the hero walks into the war lodge and hires its rocketeers,
// who step out onto the open ground before it, then walks onto the shipyard's plot
// and answers Yes, and the shipyard grows a stage each update interval; the plot asks
// its question whatever the hero did before, and asks again when clicked again.
// Headless, the log holds each screen's opening and closing, the pause it holds
// meanwhile and what was paid; in a window on a private Xvfb display, screenshots
// show the ship yard's tabs, buttons and gold and the notices of what was bought.
#include "e2e/NewGame.h"
#include "e2e/ScenePlay.h"
#include "engine/render/VImageFile.h"
#include "support/ScratchProgram.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

namespace {

using namespace new_game;
using scene_play::FindBox;
using scene_play::FindColour;
using scene_play::Region;

// The tutorial window's "Show tutorials" box and Close button.
constexpr Point kTutorialsOff{790, 334};
constexpr Point kTutorialClose{1184, 334};

// ---- Saltmarsh -----------------------------------------------------------------

// The right click that sails the ship east into Saltmarsh (see CampaignTownEndToEndTest).
constexpr Point kEastOfTheShip{100, 360};
constexpr int kSailFrame = 730;
// In town by frame 1399; D held pans the camera right over the alchemist's house
// and the ship yard. The hero walks first to a spot west of the yard, for the
// alchemist's house stands between him and it, then to its wall.
constexpr int kPanFrom = 1402, kPanTo = 1417;
constexpr Point kWestOfTheYard{933, 500};
constexpr int kWalkFrame = 1500;
constexpr Point kYardWall{909, 290};
constexpr int kEnterFrame = 1920;
// The yard opens at about frame 2030 and has slid in by 2090.
constexpr int kTutorialsOffFrame = 2090, kTutorialCloseFrame = 2100;
constexpr int kYardShotFrame = 2105;
constexpr Point kForSale{1167, 217};
constexpr int kForSaleFrame = 2115;
constexpr int kForSaleShotFrame = 2134;
// The sloop takes no blueprints: the button buys it at once.
constexpr Point kBuy{794, 623};
constexpr int kBuyFrame = 2140;
// The sloop's notice has faded in by the shot.
constexpr int kBoughtShotFrame = 2152;
// The weapons tab, and its Buy for the first of the town's weapons, the sea mines
// (400). Their notice follows the sloop's on the same line, once that has gone
// (5 s and its fades).
constexpr Point kWeaponsTab{717, 189};
constexpr int kWeaponsTabFrame = 2160;
constexpr Point kBuyWeapon{814, 609};
constexpr int kBuyWeaponFrame = 2170;
constexpr int kWeaponBoughtShotFrame = 2440;
constexpr int kCloseYardFrame = 2450;
// C's screen has slid in by the shot.
constexpr int kCharacterFrames[2] = {2460, 2485};
constexpr int kCharacterShotFrame = 2482;
constexpr int kInventoryFrames[2] = {2495, 2510};
constexpr int kTownLastFrame = 2520;
// The shops, headless: the alchemist's house left of the yard; A held pans the
// camera left over the trading post and the mansion, to the town's north side; the
// trading post's window closes by its close button only.
constexpr Point kAlchemist{670, 330};
constexpr int kToTheAlchemistFrame = 2530, kCloseAlchemistFrame = 2760;
constexpr int kPanLeftFrom = 2770, kPanLeftTo = 2800;
constexpr Point kTradingPost{661, 370};
constexpr int kToTheTradingPostFrame = 2810;
constexpr Point kTradingPostClose{986, 153};
constexpr int kCloseTradingPostFrame = 3650;
constexpr Point kMansion{249, 300};
constexpr int kToTheMansionFrame = 3660, kCloseMansionFrame = 4000;
constexpr int kShopsLastFrame = 4010;

std::string TownInput(bool shots, bool shops = false) {
  std::string input = NewGameClicks();
  Console(input, 690, {"Money Add 5000"});
  input += RightClick(kSailFrame, kEastOfTheShip);
  input += std::to_string(kPanFrom) + " key D down\n" + std::to_string(kPanTo) + " key D up\n";
  input += RightClick(kWalkFrame, kWestOfTheYard) + RightClick(kEnterFrame, kYardWall);
  input += Click(kTutorialsOffFrame, kTutorialsOff) + Click(kTutorialCloseFrame, kTutorialClose) +
           Click(kForSaleFrame, kForSale) + Click(kBuyFrame, kBuy) + Click(kWeaponsTabFrame, kWeaponsTab) + Click(kBuyWeaponFrame, kBuyWeapon) + Press("Enter", kCloseYardFrame);
  for (int frame : kCharacterFrames) input += Press("C", frame);
  for (int frame : kInventoryFrames) input += Press("I", frame);
  if (shots)
    for (int frame : {kYardShotFrame, kForSaleShotFrame, kBoughtShotFrame, kWeaponBoughtShotFrame, kCharacterShotFrame})
      input += Press("F8", frame);
  if (shops)
    input += RightClick(kToTheAlchemistFrame, kAlchemist) + Press("Enter", kCloseAlchemistFrame) +
             std::to_string(kPanLeftFrom) + " key A down\n" + std::to_string(kPanLeftTo) + " key A up\n" +
             RightClick(kToTheTradingPostFrame, kTradingPost) + Click(kCloseTradingPostFrame, kTradingPostClose) +
             RightClick(kToTheMansionFrame, kMansion) + Press("Enter", kCloseMansionFrame);
  return input;
}

// The frame of that kind opens and closes once from the line `from` on; the game
// pause goes on as it opens, stays on up to the line `holding` (what was done on the
// screen) and goes off as it closes. Returns the closing line.
int ExpectScreen(const std::vector<std::string>& log, int from, int kind, int holding = -1) {
  const std::string opened = "GUIManager: frame " + std::to_string(kind) + " opened";
  const std::string closed = "GUIManager: frame " + std::to_string(kind) + " closed";
  const int open = Find(log, opened, from);
  EXPECT_GE(open, 0) << opened;
  if (open < 0) return -1;
  const int close = Find(log, closed, open);
  EXPECT_GE(close, 0) << closed;
  if (close < 0) return -1;
  EXPECT_EQ(Count(log, opened), 1) << opened;
  const int on = Find(log, "PauseManager: game pause on", from);
  EXPECT_GE(on, 0) << kind;
  EXPECT_LE(on, open) << kind;
  EXPECT_EQ(Count(log, "PauseManager: game pause off", on, std::max(open, holding)), 0) << kind;
  // Withdrawn as the frame is deleted, just before the manager reports it gone.
  const int off = Find(log, "PauseManager: game pause off", std::max(open, holding));
  EXPECT_EQ(off, close - 1) << kind;
  return close;
}

void ExpectTownLog(const std::vector<std::string>& log, bool shops = false) {
  EXPECT_LT(Find(log, "Lua error"), 0);
  EXPECT_GE(Find(log, "Money now : 5000"), 0);
  const int ashore = Find(log, "Lua: Saltmarsh: ashore, visit 1");
  ASSERT_GE(ashore, 0);
  // The yard: the new game's sloop and the first offer, a sloop of 300; 5250 after
  // the first mission's reward.
  const int yard = Find(log, "GUIManager: frame 7 opened", ashore);
  ASSERT_GE(yard, 0);
  const int bought = Find(log, "ShipYard: bought a Sloop for 300, money now 4950, 2 ships", yard);
  EXPECT_GE(bought, 0);
  EXPECT_EQ(Count(log, "ShipYard: bought a "), 1);
  const int yardClosed = ExpectScreen(log, ashore, 7, bought);
  EXPECT_GT(yardClosed, bought);
  // C and I, each pressed twice: open, then closed again.
  const int character = ExpectScreen(log, yardClosed, 24);
  const int inventory = ExpectScreen(log, character, 28);
  EXPECT_GE(inventory, 0);
  EXPECT_GE(Find(log, "ENGINE_FRAMES reached", character), 0);
  if (!shops) return;
  // The alchemist (8), the trading post (2) and the mansion (1), one after the other.
  int from = inventory;
  for (int kind : {8, 2, 1}) {
    from = ExpectScreen(log, from, kind);
    if (from < 0) return;
  }
}

TEST(CampaignScreensEndToEnd, HeadlessInSaltmarshTheHeroBuysAShipCAndIToggleAndEachShopOpens) {
  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r = Play(program, TownInput(false, true), kShopsLastFrame);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  ExpectTownLog(program.ReadLog(), true);
}

// The character screen in a shot of a screen of that size: its gold frame lies
// wholly inside the screen, and inside it the Close button, the portrait and the
// hero's name and skill texts drawn in white.
void ExpectCharacterScreenInside(const VImage& shot, int width, int height) {
  SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
  ASSERT_EQ(shot.width, width);
  ASSERT_EQ(shot.height, height);
  constexpr float kFrameGold[3] = {245 / 255.0f, 200 / 255.0f, 40 / 255.0f};
  constexpr float kCloseButton[3] = {120 / 255.0f, 70 / 255.0f, 30 / 255.0f};
  constexpr float kPortraitCoat[3] = {60 / 255.0f, 60 / 255.0f, 140 / 255.0f};
  constexpr float kWhite[3] = {1.0f, 1.0f, 1.0f};
  const Region screen{0, 0, width, height};
  const Region frame = FindBox(shot, kFrameGold, screen, 0.03f);
  ASSERT_LT(frame.x0, frame.x1) << "the frame is drawn";
  EXPECT_GT(frame.x0, 0);
  EXPECT_GT(frame.y0, 0);
  EXPECT_LT(frame.x1, width);
  EXPECT_LT(frame.y1, height);
  // A frame, not a speck: more than a third of the screen across.
  EXPECT_GT((frame.x1 - frame.x0) * 3, width);
  const Region bottomRight{(frame.x0 + frame.x1) / 2, frame.y1 - (frame.y1 - frame.y0) / 6, frame.x1, frame.y1};
  EXPECT_GT(FindColour(shot, kCloseButton, bottomRight, 0.05f).count, width * 2) << "the Close button";
  EXPECT_GT(FindColour(shot, kPortraitCoat, frame, 0.05f).count, width) << "the portrait";
  const Region left{frame.x0, frame.y0, (frame.x0 + frame.x1) / 2, frame.y1};
  EXPECT_GT(FindColour(shot, kWhite, left, 0.02f, 240).count, width) << "the name and the skill's texts";
}

TEST(CampaignScreensEndToEnd, InAWindowTheShipYardShowsItsTabsAndTheBuyButton) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  XvfbDisplay display(1280, 720);
  ASSERT_TRUE(display.IsRunning()) << display.Error();

  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r =
      Play(program, TownInput(true), kTownLastFrame, WindowEnv(display.Name()));
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  ASSERT_GE(Find(log, "Window opened: 1280x720"), 0) << r.err;
  ExpectTownLog(log);

  const char* names[] = {"the yard", "the ships for sale", "bought", "the weapon bought", "the character screen"};
  const std::vector<VImage> shots = ReadShots(program, {std::begin(names), std::end(names)});
  if (HasFailure()) return;
  // The yard's dark panel over the middle of the screen; the selected list tab
  // yellow, the other blue; the trade button grey (Sell of the ship he sails) or
  // brown (Buy). The panel is opaque: the town behind it, lit or under the fog of
  // war, does not change its colour.
  constexpr float kPanel[3] = {26 / 255.0f, 40 / 255.0f, 58 / 255.0f};
  constexpr float kSelectedTab[3] = {240 / 255.0f, 190 / 255.0f, 70 / 255.0f};
  constexpr float kTab[3] = {60 / 255.0f, 80 / 255.0f, 110 / 255.0f};
  constexpr float kBuyButton[3] = {120 / 255.0f, 70 / 255.0f, 30 / 255.0f};
  const Region panel{340, 380, 1250, 690};
  const Region yourShips{965, 203, 1095, 230};
  const Region forSale{1102, 203, 1232, 230};
  const Region trade{680, 600, 908, 648};
  // Own ships: the one he sails, which is not for sale.
  EXPECT_GT(FindColour(shots[0], kPanel, panel, 0.02f).count, 100000) << names[0];
  EXPECT_GT(FindColour(shots[0], kSelectedTab, yourShips, 0.05f).count, 2000) << names[0];
  EXPECT_GT(FindColour(shots[0], kTab, forSale, 0.05f).count, 2000) << names[0];
  EXPECT_LT(FindColour(shots[0], kBuyButton, trade, 0.05f).count, 100) << names[0];
  // Round the yard's panels its backdrop hides the land HUD: neither the Leave
  // button at the top right nor the hero's panel at the bottom left peeks out.
  constexpr float kBackdrop[3] = {12 / 255.0f, 18 / 255.0f, 26 / 255.0f};
  for (const Region& around : {Region{1130, 10, 1270, 26}, Region{10, 666, 175, 710}}) {
    const int area = (around.x1 - around.x0) * (around.y1 - around.y0);
    EXPECT_GT(FindColour(shots[0], kBackdrop, around, 0.03f, 20).count, area * 95 / 100) << names[0];
  }
  // The backdrop hides the HUD's money as well: the yard shows the gold in white on
  // its own panel, above the blueprint count.
  constexpr float kWhite[3] = {1.0f, 1.0f, 1.0f};
  const Region gold{1030, 608, 1170, 640};
  EXPECT_GT(FindColour(shots[0], kWhite, gold, 0.05f, 200).count, 40) << names[0] << ": the gold";
  // For sale: the other tab, and a Buy button the purse allows.
  EXPECT_GT(FindColour(shots[1], kSelectedTab, forSale, 0.05f).count, 2000) << names[1];
  EXPECT_GT(FindColour(shots[1], kTab, yourShips, 0.05f).count, 2000) << names[1];
  EXPECT_GT(FindColour(shots[1], kBuyButton, trade, 0.05f).count, 8000) << names[1];
  // Bought: back to own ships.
  EXPECT_GT(FindColour(shots[2], kSelectedTab, yourShips, 0.05f).count, 2000) << names[2];
  EXPECT_LT(FindColour(shots[2], kBuyButton, trade, 0.05f).count, 100) << names[2];
  // The notices of the sloop and then of the mines (the line is empty between the
  // two) show in gold on the line the yard leaves open above its panels.
  constexpr float kNoticeGold[3] = {250 / 255.0f, 195 / 255.0f, 17 / 255.0f};
  const Region noticeLine{0, 86, 1280, 144};
  for (int i : {2, 3}) EXPECT_GT(FindColour(shots[i], kNoticeGold, noticeLine, 0.08f).count, 300) << names[i];
  ExpectCharacterScreenInside(shots[4], 1280, 720);
}

TEST(CampaignScreensEndToEnd, InAWindowOf1920x1080TheCharacterScreenLiesInsideTheScreen) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  XvfbDisplay display(1920, 1080);
  ASSERT_TRUE(display.IsRunning()) << display.Error();
  // The new game's clicks where the larger screen shows the menus; C on the world
  // map; the shot once the screen has slid in.
  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r =
      Play(program, NewGameClicks(1.5f) + Press("C", 700) + Press("F8", 725), 730, WindowEnv(display.Name()),
           {"-ResolutionX", "1920", "-ResolutionY", "1080"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  ASSERT_GE(Find(log, "Window opened: 1920x1080"), 0) << r.err;
  EXPECT_GE(Find(log, "GUIManager: frame 24 opened", Find(log, "MissionManager::StartCampaign() DONE")), 0);
  const std::vector<VImage> shots = ReadShots(program, {"the character screen"});
  if (HasFailure()) return;
  ExpectCharacterScreenInside(shots[0], 1920, 1080);
}

// The console's keys stay the console's: with the character screen open on the
// world map, a line run with Enter (and the console closed again) leaves the screen
// open to the end of the run.
TEST(CampaignScreensEndToEnd, HeadlessTheConsolesEnterLeavesAnOpenScreenOpen) {
  std::string input = NewGameClicks() + Press("C", 700);
  const int closed = Console(input, 720, {"Money Add 1"});
  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r = Play(program, input, closed + 20);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  const int opened = Find(log, "GUIManager: frame 24 opened", Find(log, "MissionManager::StartCampaign() DONE"));
  ASSERT_GE(opened, 0);
  const int ran = Find(log, "> Money Add 1", opened);
  ASSERT_GT(ran, opened);
  EXPECT_GE(Find(log, "Money now : ", ran), 0);
  const int end = Find(log, "ENGINE_FRAMES reached", ran);
  ASSERT_GT(end, ran);
  EXPECT_EQ(Count(log, "GUIManager: frame 24 closed", opened, end), 0);
  EXPECT_EQ(Count(log, "PauseManager: game pause off", opened, end), 0);
}

// ---- The stronghold ------------------------------------------------------------

// The console's Teleport loads the stronghold at about frame 790; the hero stands in
// the landing area below the screen, the tutorial window over the war lodge.
constexpr int kTutorialsOffInStronghold = 860, kTutorialCloseInStronghold = 870;
constexpr Point kWarLodge{800, 250};
constexpr int kToTheLodgeFrame = 880;
// The lodge's screen is open by frame 1400: Hire for the free slot, Enter closes.
constexpr Point kHire{655, 540};
constexpr int kHireFrame = 1420;
constexpr int kCloseLodgeFrame = 1430;
// The shipyard's plot, on the left; its question is asked by frame 1750.
constexpr Point kPlot{150, 300};
constexpr int kToThePlotFrame = 1445;
constexpr Point kYes{524, 443};
constexpr Point kNo{756, 443};
constexpr int kYesFrame = 1760;
// The plot's build time is three update intervals of 3 s (150 frames): a fourth
// interval and a little more see it built.
constexpr int kStrongholdLastFrame = kYesFrame + 4 * 150 + 30;

std::string ToTheStronghold() {
  std::string input = NewGameClicks();
  Console(input, 690, {"Money Add 5000", "Teleport town stronghold_pirate"});
  return input + Click(kTutorialsOffInStronghold, kTutorialsOff) + Click(kTutorialCloseInStronghold, kTutorialClose);
}

// A recruit's line: where he came out and where he walks, both on the open ground
// west of the war lodge (its walls run from x -11 to 3 and y -12 to -4; the
// barracks stand south of it from y -20, the training grounds north from y 4), and
// the model he is drawn with.
void ExpectRecruitOnOpenGround(const std::string& line) {
  SCOPED_TRACE(line);
  const size_t at = line.find(" at (");
  ASSERT_NE(at, std::string::npos);
  float x = 0, y = 0, toX = 0, toY = 0;
  ASSERT_EQ(std::sscanf(line.c_str() + at, " at (%f, %f), bound for (%f, %f)", &x, &y, &toX, &toY), 4);
  for (const float px : {x, toX}) EXPECT_TRUE(px > -22.0f && px < -11.0f) << px;
  for (const float py : {y, toY}) EXPECT_TRUE(py > -14.0f && py < -2.0f) << py;
  EXPECT_NE(line.find("model models\\characters\\soldier.model"), std::string::npos);
}

TEST(CampaignScreensEndToEnd, HeadlessInTheStrongholdTheHeroHiresAtTheWarLodgeAndBuildsOnThePlot) {
  const std::string input = ToTheStronghold() + RightClick(kToTheLodgeFrame, kWarLodge) + Click(kHireFrame, kHire) +
                            Press("Enter", kCloseLodgeFrame) + RightClick(kToThePlotFrame, kPlot) +
                            Click(kYesFrame, kYes);
  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r = Play(program, input, kStrongholdLastFrame);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  EXPECT_LT(Find(log, "Lua error"), 0);
  const int arrived = Find(log, "GameSessionManager::LoadScene() Done.", Find(log, "> Teleport town stronghold_pirate"));
  ASSERT_GE(arrived, 0);

  // The war lodge (the special unit building, kind 5): a unit of four rocketeers at
  // 75 each for the free slot.
  const int hired = Find(log, "Barracks: hired 4 soldiers for 300, money now 4700", arrived);
  EXPECT_GE(hired, 0);
  const int lodgeClosed = ExpectScreen(log, arrived, 5, hired);
  EXPECT_LT(hired, lodgeClosed);
  EXPECT_EQ(Count(log, "Barracks: hired"), 1);
  // Its four rocketeers come out one by one once the screen is closed.
  const std::string recruit = "Recruiting: SpecialUnitBuilding raises a soldier of Rocketeers";
  EXPECT_EQ(Count(log, recruit, lodgeClosed), 4);
  for (int i = Find(log, recruit, hired); i >= 0; i = Find(log, recruit, i + 1)) ExpectRecruitOnOpenGround(log[(size_t)i]);
  // The plot's question (kind 29): Yes pays the shipyard's 500.
  const int built = Find(log, "Construct: yes for 500, money now 4200", lodgeClosed);
  EXPECT_GE(built, 0);
  const int plotClosed = ExpectScreen(log, lodgeClosed, 29, built);
  EXPECT_LT(built, plotClosed);
  EXPECT_EQ(Count(log, "GUIManager: frame 10 opened"), 0) << "Enter closes a screen without the in-game menu";
  // A stage each update interval, and the shipyard itself once the build time is up.
  int stage = built;
  for (const char* next : {"Construction: ShipyardPlot at stage 1 of 3", "Construction: ShipyardPlot at stage 2 of 3",
                           "Construction: ShipyardPlot built"}) {
    stage = Find(log, next, stage);
    ASSERT_GE(stage, 0) << next;
  }
  EXPECT_EQ(Count(log, "Construction: ShipyardPlot at stage 0", built), 0);
}

// Whatever the hero did before, walking up to the plot asks its question; No, and a
// second right click on the plot asks again.
TEST(CampaignScreensEndToEnd, HeadlessThePlotAsksAfterEveryWayThereAndAgainWhenClickedAgain) {
  struct Way {
    const char* name;
    std::string input;
    int asked;  // the question is up by this frame
  };
  const std::string hire = RightClick(kToTheLodgeFrame, kWarLodge) + Click(kHireFrame, kHire) +
                           Press("Enter", kCloseLodgeFrame);
  const Way ways[] = {
      {"into the lodge again after hiring",
       hire + RightClick(kToThePlotFrame, kWarLodge) + Press("Enter", 1520) + RightClick(1535, kPlot), 1860},
      {"over open ground first", RightClick(kToTheLodgeFrame, {600, 500}) + RightClick(1100, kPlot), 1400},
      {"from the lodge without hiring",
       RightClick(kToTheLodgeFrame, kWarLodge) + Press("Enter", kCloseLodgeFrame) + RightClick(kToThePlotFrame, kPlot),
       kYesFrame},
  };
  std::vector<std::future<std::vector<std::string>>> runs;
  for (const Way& way : ways) {
    const std::string input = ToTheStronghold() + way.input + Click(way.asked, kNo) + RightClick(way.asked + 15, kPlot);
    runs.push_back(std::async(std::launch::async, [input, end = way.asked + 80] {
      ScratchProgram program = MakeScratchProgram();
      const ScratchProgram::Result r = Play(program, input, end);
      EXPECT_EQ(r.exitStatus, 0) << r.err;
      return program.ReadLog();
    }));
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(ways[i].name);
    const std::vector<std::string> log = runs[i].get();
    const int arrived = Find(log, "GameSessionManager::LoadScene() Done.", Find(log, "> Teleport town stronghold_pirate"));
    ASSERT_GE(arrived, 0);
    const int first = Find(log, "GUIManager: frame 29 opened", arrived);
    ASSERT_GE(first, 0) << "the question";
    const int no = Find(log, "GUIManager: frame 29 closed", first);
    ASSERT_GT(no, first);
    EXPECT_GE(Find(log, "GUIManager: frame 29 opened", no), 0) << "the question again";
    EXPECT_EQ(Count(log, "Construct: yes"), 0);
  }
}

}  // namespace
