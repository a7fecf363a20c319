// The land battle scene played in a window on a private Xvfb display with replayed
// input: a drag, its white box whole on the ground, selects the player's "Raiders",
// a right click on one of the "Colonials" sets them on that unit, and with that one
// order they close in and cut down every soldier of it, one after the other. The log has each death; the
// screenshots show the dead, fallen in their nation's colour, where the raiders
// fought them. With the camera moved away from the fight, the recruits' blows on the
// raiders bring the raiders' under-attack indicator to the screen border (headless
// in the log, in a window in the screenshots), and it goes once they are seen again.
#include "e2e/ScenePlay.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace scene_play;

const char kScene[] = "1:scenes\\landbattle\\LandBattle.vscene";
constexpr float kRaiderColour[3] = {0.92f, 0.22f, 0.62f};
constexpr float kColonialColour[3] = {0.95f, 0.55f, 0.10f};
const char kDeath[] = "SoldierEntity::KillSoldier() Dying.";

// The camera looks along +x from behind the raiders (low on the right); the
// colonials stand in a file further off, up on the left.
constexpr int kColonialX = 562, kColonialY = 150;

class LandBattleEndToEnd : public SceneEndToEnd {};

// The drag's white box on the ground, whole: its top and bottom edges across the
// screen each a row of white, its sides a white pixel or two in every row between.
void ExpectDragBox(const VImage& shot, Region r) {
  int acrossRows = 0, sideRows = 0;
  for (int y = r.y0; y < r.y1; ++y) {
    int white = 0;
    for (int x = r.x0; x < r.x1; ++x) {
      const unsigned char* p = &shot.rgba[((size_t)y * shot.width + x) * 4];
      white += p[0] > 230 && p[1] > 230 && p[2] > 230;
    }
    acrossRows += white > 100;
    sideRows += white >= 2;
  }
  EXPECT_GE(acrossRows, 2) << "the drag box's edges across the screen";
  EXPECT_GT(sideRows, 120) << "the drag box's sides";
}

TEST_F(LandBattleEndToEnd, ADragAndARightClickOnTheEnemySendTheRaidersToCutDownAllOfIt) {
  ScratchProgram program = MakeScratchProgram();
  // A shot as the scene shows; the drag round the raiders, with a shot of its box;
  // the right click on a colonial; a shot once the last of them has fallen (well
  // within 20 s of the order).
  const std::vector<VImage> shots =
      Play(program, kScene,
           "70 press F8\n"
           "74 move 650 340\n78 button left down\n80 move 700 400\n82 move 760 460\n84 move 800 500\n"
           "86 press F8\n88 button left up\n"
           "92 move " + std::to_string(kColonialX) + " " + std::to_string(kColonialY) +
               "\n96 button right down\n98 button right up\n"
               "1250 press F8\n",
           1255, 3);
  if (HasFailure()) return;
  const std::vector<std::string> log = program.ReadLog();
  EXPECT_LT(FindLine(log, "Lua error"), 0);
  ExpectDragBox(shots[1], Region{630, 320, 820, 520});
  // Each of the three colonials, raw recruits, dies once; the raiders lose nobody.
  int deaths = 0;
  for (const std::string& line : log) deaths += line.find(kDeath) != std::string::npos;
  EXPECT_EQ(deaths, 3);

  const Blob raidersBefore = FindColour(shots[0], kRaiderColour);
  const Blob colonialsBefore = FindColour(shots[0], kColonialColour);
  ASSERT_GT(raidersBefore.count, 200) << "the raiders are drawn";
  ASSERT_GT(colonialsBefore.count, 80) << "the colonials are drawn";
  EXPECT_NEAR(colonialsBefore.x, kColonialX, 30.0f);
  EXPECT_NEAR(colonialsBefore.y, kColonialY, 50.0f);

  // After: the raiders stand where the colonials were, and the dead lie among them,
  // still drawn in their nation's colour.
  const Blob raidersAfter = FindColour(shots[2], kRaiderColour);
  const Blob colonialsAfter = FindColour(shots[2], kColonialColour);
  ASSERT_GT(raidersAfter.count, 200);
  EXPECT_LT(std::hypot(raidersAfter.x - colonialsBefore.x, raidersAfter.y - colonialsBefore.y), 150.0f);
  EXPECT_GT(colonialsAfter.count, 40) << "the dead are drawn";
  // The blows and the falls fling the bodies a few steps, how far varies: most of
  // what is drawn of them lies around the fight.
  const Region aroundTheFight{kColonialX - 300, kColonialY - 150, kColonialX + 300, kColonialY + 150};
  EXPECT_GT(FindColour(shots[2], kColonialColour, aroundTheFight).count * 2, colonialsAfter.count)
      << "the dead lie where they fought";
}

// The same orders (the pointer rests in the middle first: headless it starts in a
// corner, where it would scroll the camera); then A held moves the camera left until
// the raiders leave the screen on the right, before they reach the colonials, and D
// held brings the fight back on screen at the left.
std::string UnderAttackInput(bool shots) {
  std::string input =
      "1 move 640 360\n"
      "74 move 650 340\n78 button left down\n80 move 700 400\n82 move 760 460\n84 move 800 500\n"
      "88 button left up\n"
      "92 move " + std::to_string(kColonialX) + " " + std::to_string(kColonialY) +
      "\n96 button right down\n98 button right up\n"
      "150 key A down\n230 key A up\n420 key D down\n455 key D up\n";
  // Marching off screen; struck off screen; the fight back in sight.
  if (shots) input += "300 press F8\n400 press F8\n520 press F8\n";
  return input;
}
constexpr int kUnderAttackFrames = 525;

// The selected raiders' indicator (kind 3) goes to the right border as the camera
// leaves them; the first blow on them out of sight turns it into the under-attack
// indicator (kind 4), on the same border; it is not pinned again once the camera is
// back.
void ExpectUnderAttackLog(const std::vector<std::string>& log) {
  EXPECT_LT(FindLine(log, "Lua error"), 0);
  const int selected = FindLine(log, "RadarManager: kind 3 indicator on the screen border at (1249, ");
  ASSERT_GE(selected, 0);
  int under = -1;
  for (int i = selected; i < (int)log.size() && under < 0; ++i)
    if (log[i].find("RadarManager: kind 4 indicator on the screen border at (") != std::string::npos) under = i;
  ASSERT_GE(under, 0) << "the raiders' under-attack indicator";
  int x = 0, y = 0;
  ASSERT_EQ(std::sscanf(log[under].c_str() + log[under].find("RadarManager:"),
                        "RadarManager: kind 4 indicator on the screen border at (%d, %d)", &x, &y),
            2)
      << log[under];
  EXPECT_EQ(x, 1280 - 31) << "the right border, inset by 31 pixels";
  EXPECT_GT(y, 31);
  EXPECT_LT(y, 720 - 31);
  int pinned = 0;
  for (const std::string& line : log) pinned += line.find("RadarManager: kind ") != std::string::npos;
  EXPECT_EQ(pinned, 2) << "each indicator reaches the border once";
}

TEST(LandBattleUnderAttack, HeadlessABlowOnTheRaidersOutOfSightPinsTheirAlertToTheBorder) {
  ScratchProgram program = MakeScratchProgram();
  const std::string file = program.Root() + "/input.txt";
  std::ofstream(file) << UnderAttackInput(false);
  const ScratchProgram::Result r =
      program.Run({}, {{"ENGINE_SCENE", kScene}, {"ENGINE_INPUT", file}, {"ENGINE_AUDIO", "null"},
                       {"ENGINE_FRAMES", std::to_string(kUnderAttackFrames)}, {"ENGINE_TIMESTEP", kTimeStep}});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  ExpectUnderAttackLog(program.ReadLog());
}

// The indicator's red glow round the unit's picture.
constexpr float kAlertGlow[3] = {181 / 255.0f, 68 / 255.0f, 41 / 255.0f};

TEST_F(LandBattleEndToEnd, InAWindowTheRaidersStruckOutOfSightGlowOnTheBorderUntilSeenAgain) {
  ScratchProgram program = MakeScratchProgram();
  const std::vector<VImage> shots = Play(program, kScene, UnderAttackInput(true), kUnderAttackFrames, 3);
  if (HasFailure()) return;
  ExpectUnderAttackLog(program.ReadLog());
  const Region rightBorder{1200, 31, 1280, 720 - 31};
  // Marching off screen: the selected unit's picture on the right border, no glow.
  EXPECT_EQ(FindColour(shots[0], kRaiderColour).count, 0) << "the raiders are off screen";
  EXPECT_LT(FindColour(shots[0], kAlertGlow, Region{}, 0.05f).count, 20);
  // Struck off screen: the glow round it.
  EXPECT_EQ(FindColour(shots[1], kRaiderColour).count, 0) << "the raiders are off screen";
  const Blob glow = FindColour(shots[1], kAlertGlow, rightBorder, 0.05f);
  EXPECT_GT(glow.count, 200) << "the under-attack glow on the right border";
  EXPECT_GT(glow.x, 1200.0f);
  // The fight seen again: the alert is gone from the border (an enemy's red health bar
  // in the fight may share its colour).
  EXPECT_GT(FindColour(shots[2], kRaiderColour, Region{0, 0, 400, 720}).count, 50) << "the fight is on screen";
  EXPECT_LT(FindColour(shots[2], kAlertGlow, rightBorder, 0.05f).count, 20) << "no alert left";
}

}  // namespace
