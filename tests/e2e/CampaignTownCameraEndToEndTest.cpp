// Saltmarsh's land camera played through the real program in a window: a new game
// sails into the town (as CampaignTownEndToEndTest does) and, once the harbour
// master has had his say, the player looks round the whole town. W carries the view
// up the harbour until the camera's bounds hold it, D to the south side, where the
// hidden eyepatch lies; S brings the tavern into view. Then the mouse does it at the
// screen's edges: in the top left corner it carries the view up and north to the
// windmill, at the bottom edge back down to the two places of the corsairs' wind
// charm. Each picture (F8) is read against the camera it was taken from (the log
// notes it): each place projects onto the screen, and no picture shows the black
// void beyond the town's ground.
#include "e2e/NewGame.h"
#include "engine/base/VisMath.h"
#include "engine/render/VImageFile.h"
#include "support/ScratchProgram.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace new_game;

constexpr Point kEastOfTheShip{100, 360};
constexpr int kSailFrame = 700;
// Ashore from about frame 1350; the harbour master's two lines (7 s each) have left
// the screen by 2100.
constexpr int kTourFrame = 2120;
constexpr int kScreenWidth = 1280, kScreenHeight = 720;

struct Shot {
  const char* name;
  std::vector<const char*> places;  // keys of the scene's entities that must be in view
};

// The replayed tour; each stop ends at rest with F8.
std::string Tour() {
  auto at = [](int frame, const std::string& event) { return std::to_string(frame) + " " + event + "\n"; };
  const int t = kTourFrame;
  std::string input = Press("F8", t);
  // Keys: W for 2 s (up the harbour to the bounds), D for 1.2 s (to the south side).
  input += at(t + 5, "key W down") + at(t + 105, "key W up") + at(t + 105, "key D down") + at(t + 165, "key D up");
  input += Press("F8", t + 190);
  // S for half a second: back down to the tavern.
  input += at(t + 200, "key S down") + at(t + 227, "key S up") + Press("F8", t + 260);
  // The screen's edges: the top left corner up and north, to the windmill...
  input += at(t + 270, "move 0 0") + at(t + 400, "move 640 360") + Press("F8", t + 420);
  // ...and the bottom edge back down to the wind charm's places.
  input += at(t + 430, "move 640 719") + at(t + 457, "move 640 360") + Press("F8", t + 490);
  return input;
}

// The positions the town's scene file gives its entities of that key, in order.
std::vector<VisVector_cl> ScenePositions(const std::string& key) {
  std::ifstream file(std::string(BRINEMARK_SOURCE_DIR) + "/data/scenes/town_harbour/town_harbour.vscene");
  std::stringstream text;
  text << file.rdbuf();
  const std::string scene = text.str();
  const std::regex entity("<entity[^>]*key=\"" + key + "\"[^>]*position=\"([-0-9.]+)/([-0-9.]+)/([-0-9.]+)\"");
  std::vector<VisVector_cl> out;
  for (std::sregex_iterator it(scene.begin(), scene.end(), entity), end; it != end; ++it)
    out.emplace_back(std::stof((*it)[1]), std::stof((*it)[2]), std::stof((*it)[3]));
  return out;
}

struct Camera {
  VisVector_cl position;
  VisMatrix3x3_cl rotation;
  float tanX = 0, tanY = 0;  // of the half fields of view
};

// The cameras of the log's screenshots, in order.
std::vector<Camera> ShotCameras(const std::vector<std::string>& log) {
  std::vector<Camera> cameras;
  for (const std::string& line : log) {
    const size_t at = line.find("(camera at ");
    if (line.rfind("Screenshot saved: ", 0) != 0 || at == std::string::npos) continue;
    float x, y, z, yaw, pitch, roll, across, down;
    if (std::sscanf(line.c_str() + at, "(camera at %f %f %f, yaw %f pitch %f roll %f, view %f x %f degrees)", &x, &y,
                    &z, &yaw, &pitch, &roll, &across, &down) != 8)
      continue;
    Camera c;
    c.position = VisVector_cl(x, y, z);
    c.rotation.SetEulerAngles(yaw, pitch, roll);
    c.tanX = std::tan(across * 0.5f * 3.14159265f / 180.0f);
    c.tanY = std::tan(down * 0.5f * 3.14159265f / 180.0f);
    cameras.push_back(c);
  }
  return cameras;
}

// Where on the screen the camera sees the point (the camera looks along its x axis,
// y to the left, z up); false when the point lies behind it.
bool Project(const Camera& c, const VisVector_cl& point, float& sx, float& sy) {
  const VisVector_cl local = c.rotation.GetTransposed() * (point - c.position);
  if (local.x <= 0.0f) return false;
  sx = kScreenWidth * 0.5f * (1.0f - local.y / local.x / c.tanX);
  sy = kScreenHeight * 0.5f * (1.0f - local.z / local.x / c.tanY);
  return true;
}

// Pixels of pure black: the void off the ground. The fog of war darkens the town but
// leaves its ground green.
int CountVoid(const VImage& image) {
  int n = 0;
  for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
    n += image.rgba[i] <= 3 && image.rgba[i + 1] <= 3 && image.rgba[i + 2] <= 3;
  return n;
}

TEST(CampaignTownCameraEndToEnd, InAWindowTheKeysAndTheScreenEdgesPanOverTheWholeTownAndNeverIntoTheVoid) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  XvfbDisplay display(kScreenWidth, kScreenHeight);
  ASSERT_TRUE(display.IsRunning()) << display.Error();

  ScratchProgram program = MakeScratchProgram();
  const std::string input = NewGameClicks() + RightClick(kSailFrame, kEastOfTheShip) + Tour();
  const ScratchProgram::Result r = Play(program, input, kTourFrame + 500, WindowEnv(display.Name()));
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  ASSERT_GE(Find(log, "Window opened: 1280x720"), 0) << r.err;
  ASSERT_GE(Find(log, "Scene \"scenes\\town_harbour\\town_harbour.vscene\" loaded"), 0) << "in Saltmarsh";
  EXPECT_EQ(Warnings(log), std::vector<std::string>{});

  const Shot shots[] = {
      {"the quay, where the camera starts", {}},
      {"keys up the harbour and south: the eyepatch", {"Eyepatch"}},
      {"keys back down: the tavern", {"Tavern"}},
      {"the top left corner: the windmill", {"Windmill", "WindmillTower"}},
      {"the bottom edge: the wind charm's places", {"WindCharmCorsair"}},
  };
  std::vector<const char*> names;
  for (const Shot& shot : shots) names.push_back(shot.name);
  const std::vector<VImage> pictures = ReadShots(program, names);
  const std::vector<Camera> cameras = ShotCameras(log);
  ASSERT_EQ(cameras.size(), std::size(shots)) << "each screenshot notes its camera";
  if (HasFailure()) return;

  for (size_t i = 0; i < std::size(shots); ++i) {
    SCOPED_TRACE(shots[i].name);
    // At most a glyph's worth of black in the HUD's lettering.
    EXPECT_LT(CountVoid(pictures[i]), 2000) << "the picture shows the void beyond the ground";
    for (const char* key : shots[i].places) {
      const std::vector<VisVector_cl> places = ScenePositions(key);
      ASSERT_FALSE(places.empty()) << key;
      for (const VisVector_cl& place : places) {
        float x = 0, y = 0;
        EXPECT_TRUE(Project(cameras[i], place, x, y)) << key << " behind the camera";
        const float margin = 20.0f;
        EXPECT_TRUE(x > margin && x < kScreenWidth - margin && y > margin && y < kScreenHeight - margin)
            << key << " at (" << place.x << ", " << place.y << ") projects to (" << x << ", " << y << ")";
      }
    }
  }
}

// The fog of war dims what the men do not see, yet leaves the town readable: from the
// camera's start over the quay, a picture with the hero at the landing, then one from
// the same camera once he has walked up the town towards the well. Pixel by pixel, the
// ground round the landing that his sight lit and the fog now covers keeps a good
// share of its brightness, and is still clearly darker than it was.
TEST(CampaignTownCameraEndToEnd, TheGroundTheMenNoLongerSeeIsDimmedButCanStillBeRead) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window cannot be tested";
  XvfbDisplay display(kScreenWidth, kScreenHeight);
  ASSERT_TRUE(display.IsRunning()) << display.Error();

  constexpr Point kTowardsTheWell{640, 100};
  const int t = kTourFrame, walked = kTourFrame + 700;
  ScratchProgram program = MakeScratchProgram();
  const std::string input = NewGameClicks() + RightClick(kSailFrame, kEastOfTheShip) + Press("F8", t) +
                            RightClick(t + 10, kTowardsTheWell) + Press("F8", walked);
  const ScratchProgram::Result r = Play(program, input, walked + 20, WindowEnv(display.Name()));
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  ASSERT_GE(Find(log, "Scene \"scenes\\town_harbour\\town_harbour.vscene\" loaded"), 0) << "in Saltmarsh";
  const std::vector<VImage> pictures = ReadShots(program, {"the hero at the landing", "the hero gone up the town"});
  const std::vector<Camera> cameras = ShotCameras(log);
  ASSERT_EQ(cameras.size(), 2u);
  if (HasFailure()) return;
  EXPECT_EQ(cameras[0].position, cameras[1].position) << "one camera";
  ASSERT_EQ(pictures[0].rgba.size(), pictures[1].rgba.size());

  // The pixels the men's sight lit in the first picture and the fog dims in the second.
  std::vector<double> shares;
  for (size_t i = 0; i + 3 < pictures[0].rgba.size(); i += 4) {
    const unsigned char* seen = &pictures[0].rgba[i];
    const unsigned char* unseen = &pictures[1].rgba[i];
    const int lit = std::max({seen[0], seen[1], seen[2]});
    const int dimmed = std::max({unseen[0], unseen[1], unseen[2]});
    if (lit >= 40 && dimmed < lit * 0.9) shares.push_back(dimmed / (double)lit);
  }
  ASSERT_GT(shares.size(), pictures[0].rgba.size() / 4 / 100) << "the ground round the landing";
  std::nth_element(shares.begin(), shares.begin() + shares.size() / 2, shares.end());
  const double share = shares[shares.size() / 2];
  EXPECT_GE(share, 0.35) << "what the men do not see can still be read";
  EXPECT_LE(share, 0.6) << "and is clearly darker than what they see";
}

}  // namespace
