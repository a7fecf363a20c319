// A new game's first voyage and an artifact at sea, played through the real program.
// The bosun tells the new captain to save before going ashore as Saltmarsh first
// comes into view (sailed into as CampaignTownEndToEndTest does), once, before the
// ship goes ashore; his line is over once it has; leaving the town again, he says
// nothing. A captain who saved a moment before hears nothing, and neither does one
// the console's teleport put ashore before any town came into view, whose Leave,
// away from the landing, walks the men back and says so. Dry powder loaded from the
// inventory at sea shows in the potion HUD's slot with its timer until it runs out.
#include "e2e/NewGame.h"
#include "e2e/ScenePlay.h"
#include "engine/render/VImageFile.h"
#include "support/ScratchProgram.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace new_game;
using scene_play::FindColour;
using scene_play::Region;

// The bosun's word, and what the script says when it keeps quiet after a save.
const char kSaveAdvice[] =
    "InGameMessages: \"Bosun: Save the game before we go ashore, Cap'n. Fall on land, and the tale goes on only from "
    "your last save.\" shows";
const char kAdviceSaid[] = "Lua: Bosun: save before going ashore";
const char kJustSaved[] = "Lua: Bosun: the captain has just saved";
const char kToSaltmarsh[] = "GameManager: to town town_saltmarsh";
const char kBackAtSea[] = "GameSessionManager::LoadScene() Location World";

// Saltmarsh as CampaignTownEndToEndTest sails into it: a right click far left of the
// ship heads it east along y = 0; the town's houses come into view at about frame
// kInViewFrame and the ship goes ashore at about frame 1228. A right click walks the
// hero to the quay and Leave takes the ship out again (at sea from about 1660).
constexpr Point kEastOfTheShip{100, 360};
constexpr int kSailFrame = 700;
constexpr int kInViewFrame = 1010;
constexpr Point kQuay{640, 620};
constexpr int kWalkFrame = 1400;
constexpr Point kLeave{1200, 35};
constexpr int kLeaveFrame = 1580;
constexpr int kVoyageLastFrame = 2100;

// Saltmarsh's houses on the world map, in the corsairs' (nation 3) colour; the notices'
// gold; the centre line of the notices.
constexpr float kCorsairColour[3] = {0.90f, 0.80f, 0.20f};
constexpr float kNoticeColour[3] = {1.0f, 0.78f, 0.07f};
constexpr Region kCentreLine{40, 320, 1240, 400};

std::string VoyageInput() {
  return NewGameClicks() + RightClick(kSailFrame, kEastOfTheShip) + RightClick(kWalkFrame, kQuay) +
         Click(kLeaveFrame, kLeave);
}

// Plays the input from a new game headless, with the local time held still; the log,
// checked for a clean run.
std::vector<std::string> PlayHeadless(const std::string& input, int frames) {
  ScratchProgram program = MakeScratchProgram();
  const ScratchProgram::Result r = Play(program, input, frames, {{"ENGINE_LOCAL_TIME", "2026-03-14 09:26:53.589"}});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  EXPECT_GE(Find(log, "ENGINE_FRAMES reached"), 0);
  EXPECT_EQ(Count(log, "Lua error"), 0);
  EXPECT_EQ(Warnings(log), std::vector<std::string>{});
  return log;
}

TEST(CampaignAtSeaEndToEnd, HeadlessTheBosunsWordComesOnceBeforeTheFirstLandingAndNotOnLeaving) {
  const std::vector<std::string> log = PlayHeadless(VoyageInput(), kVoyageLastFrame);
  const int advised = Find(log, kSaveAdvice);
  const int ashore = Find(log, kToSaltmarsh);
  ASSERT_GE(advised, 0);
  ASSERT_GT(ashore, advised) << "before going ashore";
  EXPECT_EQ(Count(log, kSaveAdvice), 1);
  // Ashore his line is over: the town's empty centre line shows as its scene does,
  // before the game goes on.
  const int loaded = Find(log, "GameSessionManager::LoadScene() Done.", ashore);
  const int emptied = Find(log, "InGameMessages: \"\" shows", loaded);
  ASSERT_GT(emptied, loaded);
  EXPECT_LT(emptied, Find(log, "PauseManager: game pause off", loaded));
  const int back = Find(log, kBackAtSea, ashore);
  ASSERT_GT(back, ashore);
  EXPECT_EQ(Count(log, kAdviceSaid, back), 0) << "not on leaving";
  EXPECT_EQ(Count(log, kJustSaved), 0);
}

// Escape, Save, slot 3 and the screen's Save, as SaveLoadEndToEndTest saves (the save
// goes back to the game); then the ship sails for Saltmarsh, which comes into view
// within the minute.
constexpr Point kMenuSave{640, 302};
constexpr Point kSlot3{400, 207};
constexpr Point kSaveButton{966, 605};
constexpr int kSaveFrom = 700;
constexpr int kSailAfterSaveFrame = 960;

TEST(CampaignAtSeaEndToEnd, HeadlessACaptainWhoHasJustSavedHearsNoWord) {
  const std::string input = NewGameClicks() + std::to_string(kSaveFrom) + " press Escape\n" +
                            Click(kSaveFrom + 60, kMenuSave) + Click(kSaveFrom + 100, kSlot3) +
                            Click(kSaveFrom + 140, kSaveButton) + RightClick(kSailAfterSaveFrame, kEastOfTheShip);
  const std::vector<std::string> log = PlayHeadless(input, kSailAfterSaveFrame + 600);
  const int saved = Find(log, "SaveGame(3): ");
  ASSERT_GE(saved, 0);
  const int quiet = Find(log, kJustSaved, saved);
  EXPECT_GT(quiet, saved);
  EXPECT_LT(quiet, Find(log, kToSaltmarsh)) << "as the town comes into view";
  EXPECT_EQ(Count(log, kAdviceSaid), 0);
  EXPECT_GE(Find(log, kToSaltmarsh), 0);
}

// The console's teleport puts the new captain ashore in Saltmarsh before any town
// came into view. Leave, with the hero away from the landing, walks him there and
// says so; again once he is there, it takes the ship out beside the town.
constexpr int kTeleportFrame = 700;
constexpr int kTeleportLeaveFrame = 1000, kTeleportLeaveAgainFrame = 1250;
const char kWalkingBack[] =
    "InGameMessages: \"All hands back to the landing! Press Leave again once everyone is there.\" shows";

TEST(CampaignAtSeaEndToEnd, HeadlessPutAshoreByTheConsoleTheCaptainHearsNoWordOnLeaving) {
  std::string input = NewGameClicks();
  Console(input, kTeleportFrame, {"Teleport town town_saltmarsh"});
  input += Click(kTeleportLeaveFrame, kLeave) + Click(kTeleportLeaveAgainFrame, kLeave);
  const std::vector<std::string> log = PlayHeadless(input, kTeleportLeaveAgainFrame + 500);
  const int ashore = Find(log, kToSaltmarsh);
  ASSERT_GE(ashore, 0);
  // The first Leave walks the men back and says so; the second takes the ship out.
  const int walking = Find(log, kWalkingBack, ashore);
  EXPECT_GT(walking, ashore);
  EXPECT_EQ(Count(log, kWalkingBack), 1);
  const int back = Find(log, kBackAtSea, ashore);
  ASSERT_GT(back, walking);
  EXPECT_EQ(Count(log, kAdviceSaid), 0);
  EXPECT_EQ(Count(log, kSaveAdvice), 0);
}

// Runs the input in a window on a private display; the log, checked for a clean run.
std::vector<std::string> PlayInAWindow(ScratchProgram& program, const std::string& input, int frames) {
  XvfbDisplay display(1280, 720);
  EXPECT_TRUE(display.IsRunning()) << display.Error();
  if (!display.IsRunning()) return {};
  std::map<std::string, std::string> env = WindowEnv(display.Name());
  env["ENGINE_LOCAL_TIME"] = "2026-03-14 09:26:53.589";
  const ScratchProgram::Result r = Play(program, input, frames, env);
  return WindowRunLog(program, r);
}

// Shots a few frames before and after Saltmarsh's houses come into view at the
// screen's left edge, and in the town once its loading screen has gone.
constexpr int kBeforeViewShotFrame = kInViewFrame - 15, kAfterViewShotFrame = kInViewFrame + 40;
constexpr int kInTownShotFrame = 1300;

TEST(CampaignAtSeaEndToEnd, InAWindowTheBosunsWordComesAsTheTownComesIntoViewAndEndsAshore) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  ScratchProgram program = MakeScratchProgram();
  const std::string input = VoyageInput() + Press("F8", kBeforeViewShotFrame) + Press("F8", kAfterViewShotFrame) +
                            Press("F8", kInTownShotFrame);
  const std::vector<std::string> log = PlayInAWindow(program, input, kInTownShotFrame + 10);
  const char* names[] = {"before the town is in view", "the town in view", "in the town"};
  const std::vector<VImage> shots = ReadShots(program, {std::begin(names), std::end(names)});
  if (HasFailure()) return;

  // The word comes between the two shots at sea: as the houses come into view.
  const int before = Find(log, "Screenshot saved");
  const int advised = Find(log, kAdviceSaid);
  const int after = Find(log, "Screenshot saved", before + 1);
  EXPECT_LT(before, advised);
  EXPECT_LT(advised, after);
  const Region leftEdge{0, 0, 48, 720};
  EXPECT_EQ(FindColour(shots[0], kCorsairColour, leftEdge).count, 0) << names[0];
  EXPECT_EQ(FindColour(shots[0], kNoticeColour, kCentreLine, 0.08f).count, 0) << names[0];
  EXPECT_GT(FindColour(shots[1], kCorsairColour, leftEdge).count, 500) << names[1];
  EXPECT_GT(FindColour(shots[1], kNoticeColour, kCentreLine, 0.08f).count, 500) << names[1] << ": the word";
  // Ashore, his line is over.
  EXPECT_GT(Find(log, kToSaltmarsh), advised);
  EXPECT_EQ(FindColour(shots[2], kNoticeColour, kCentreLine, 0.08f).count, 0) << names[2];
}

// ---- an artifact at sea in the potion HUD ----------------------------------------

// The console puts dry powder (the list's number 10) into the new game's inventory;
// I opens it on its artifacts (the powder the only one), Activate loads the powder,
// I closes it. The powder runs 30 s of play (the inventory holds the game).
constexpr int kAddPowderFrame = 700;
constexpr Point kPowderSlot{333, 167};
constexpr Point kActivate{1000, 610};
constexpr int kInventoryFrame = 780, kPowderFrame = 800, kActivateFrame = 815, kInventoryClosedFrame = 830;
constexpr int kRunningShotFrame = 1000, kRunningLaterShotFrame = 1900, kRunOutShotFrame = 2400;
// The HUD's first slot, top left under the money.
constexpr Region kFirstSlot{20, 120, 90, 190};
// The powder's picture: a brown barrel.
constexpr float kPowderBrown[3] = {150 / 255.0f, 100 / 255.0f, 55 / 255.0f};

// Pixels of the region that differ plainly between two shots.
int CountChanged(const VImage& a, const VImage& b, Region r) {
  int n = 0;
  for (int y = std::max(r.y0, 0); y < std::min({r.y1, a.height, b.height}); ++y)
    for (int x = std::max(r.x0, 0); x < std::min({r.x1, a.width, b.width}); ++x) {
      const unsigned char* p = &a.rgba[((size_t)y * a.width + x) * 4];
      const unsigned char* q = &b.rgba[((size_t)y * b.width + x) * 4];
      n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30;
    }
  return n;
}

TEST(CampaignAtSeaEndToEnd, InAWindowDryPowderLoadedAtSeaShowsInThePotionHudUntilItRunsOut) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  ScratchProgram program = MakeScratchProgram();
  std::string input = NewGameClicks();
  Console(input, kAddPowderFrame, {"Add 10"});
  input += Press("I", kInventoryFrame) + Click(kPowderFrame, kPowderSlot) + Click(kActivateFrame, kActivate) +
           Press("I", kInventoryClosedFrame) + Press("F8", kRunningShotFrame) + Press("F8", kRunningLaterShotFrame) +
           Press("F8", kRunOutShotFrame);
  const std::vector<std::string> log = PlayInAWindow(program, input, kRunOutShotFrame + 10);
  const char* names[] = {"the powder loaded", "the powder 18 s on", "the powder run out"};
  const std::vector<VImage> shots = ReadShots(program, {std::begin(names), std::end(names)});
  if (HasFailure()) return;

  EXPECT_GE(Find(log, "GUIManager: frame 36 opened"), 0);
  EXPECT_GT(FindColour(shots[0], kPowderBrown, kFirstSlot, 0.06f).count, 200) << names[0];
  EXPECT_GT(FindColour(shots[1], kPowderBrown, kFirstSlot, 0.06f).count, 200) << names[1];
  // Its timer has turned on over the picture.
  EXPECT_GT(CountChanged(shots[0], shots[1], kFirstSlot), 300) << "the timer";
  EXPECT_EQ(FindColour(shots[2], kPowderBrown, kFirstSlot, 0.06f).count, 0) << names[2];
}

}  // namespace
