// The message, window and geometry functions of the "GameManager" script table:
// range tests on the ground plane, random directions and path points from the
// game's seeded source, patrol paths, ground placement, the screen border, and
// localised messages and windows through the GUI.
#include "support/ScriptBindingFixture.h"

#include "code/gui/GuiFrameTesting.h"

#include "Managers/ArtifactManager.h"
#include "Managers/BattleManager.h"
#include "Managers/LocalizationTable.h"
#include "Managers/TutorialManager.h"
#include "core/BaseEntity.h"
#include "entities/SoldierEntity.h"
#include "gui/FrameInGameMessages.h"
#include "util/MathTools.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace {

// A potion id whose activation hides the player hero from IsEntityInRange.
const int kInvisibilityPotion = 33;

// Provides a crate model with a known box and a fixed random seed so that draws repeat. Teardown
// resets the terrain, the video, the camera, two managers and the scene paths that tests add.
class GeometryBindingsTest : public ScriptBindingFixture {
 protected:
  void SetUp() override {
    ScriptBindingFixture::SetUp();
    box = new VDynamicMesh("crate.model");
    // The box spans x -1 to 1, y -2 to 2 and z -2 to 3. It is 2 long in x and 4 in y, and its
    // bottom lies 2 below the entity's origin.
    ASSERT_TRUE(box->LoadFromXml("<model><bbox min=\"-1/-2/-2\" max=\"1/2/3\"/></model>"));
    VSeedRandom(1234);
  }
  // The camera goes back to the origin with no rotation, because the screen test moves it.
  void TearDown() override {
    ScriptBindingFixture::TearDown();
    // Dropping the smart pointer releases the fixture's reference to the crate model.
    box = nullptr;
    Vision::World.ClearTerrain();
    VVideo::DeInitialize();
    VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext();
    main->SetCameraPosition(VisVector_cl(0, 0, 0));
    main->SetCameraRotation(VisMatrix3x3_cl());
  }
  // Paths added with AddPath stay among the scene paths until they are removed here. An active
  // potion lives in the artifact manager, which is reset as well.
  void ReleaseAfterEntities() override {
    ScriptBindingFixture::ReleaseAfterEntities();
    ArtifactManager::CleanInstance();
    BattleManager::CleanInstance();
    Vision::Game.RemoveAllScenePaths();
  }

  // How many values the expression gives.
  int Count(const std::string& call) { return (int)Number("select('#', " + call + ")"); }

  // A vector result as (x, y, z).
  VisVector_cl Vector(const std::string& expr) {
    // Copies the three components into globals and reads each one back with Number.
    VisVector_cl v(-999, -999, -999);
    Run("local v = " + expr + "\nResultX, ResultY, ResultZ = v.x, v.y, v.z");
    v.x = (float)Number("ResultX");
    v.y = (float)Number("ResultY");
    v.z = (float)Number("ResultZ");
    return v;
  }

  // Builds a path from the given nodes with zero tangents and registers it among the scene paths
  // under the key. It is returned so that a test can hand it to the script.
  VisPath_cl* AddPath(const char* key, std::vector<VisVector_cl> nodes) {
    VisPath_cl* path = new VisPath_cl();
    path->SetObjectKey(key);
    for (const VisVector_cl& p : nodes) path->AddPathNode(VisPathNode_cl(p, VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0)));
    Vision::Game.AddScenePath(path);
    return path;
  }

  VSmartPtr<VDynamicMesh> box;
};

// IsInRange measures distance in x and y only, and a point exactly on the border is out. (3, 4)
// lies 5 away, so range 5 fails and 5.01 passes whatever the heights. Range 0 fails even for the
// same point.
TEST_F(GeometryBindingsTest, IsInRangeMeasuresOnTheGroundPlaneOnly) {
  struct Case {
    const char* a;
    const char* b;
    const char* range;
    bool inRange;
  };
  const Case cases[] = {
      {"Vector(0, 0, 0)", "Vector(1, 0, 100)", "2", true},  // height ignored
      {"Vector(0, 0, 0)", "Vector(3, 4, 0)", "5", false},   // on the border: out
      {"Vector(0, 0, 0)", "Vector(3, 4, -7)", "5.01", true},
      {"Vector(2, 2, 0)", "Vector(2, 2, 9)", "0", false},
  };
  for (const Case& c : cases) {
    const std::string call = std::string("GameManager.IsInRange(") + c.a + ", " + c.b + ", " + c.range + ")";
    EXPECT_EQ(Bool(call), c.inRange) << call;
  }
}

// The distance is measured to the nearest point of the entity's box laid flat on the ground and
// turned with the entity. An entity without a model is measured to its position. A distance equal
// to the range counts as out.
TEST_F(GeometryBindingsTest, IsEntityInRangeMeasuresToTheEntitysGroundRectangle) {
  auto* crate = new BaseEntity();
  crate->SetMesh(box);
  crate->SetPosition(VisVector_cl(10, 0, 0));  // ground rectangle x 9..11, y -2..2
  auto* bare = new BaseEntity();                // no model: a point
  bare->SetPosition(VisVector_cl(-20, 0, 0));
  SetGlobalObject("crate", crate);
  SetGlobalObject("bare", bare);

  struct Case {
    const char* call;
    bool inRange;
  };
  const Case cases[] = {
      {"GameManager.IsEntityInRange(Vector(10, 1, 50), crate, 0)", false},  // inside, range 0
      {"GameManager.IsEntityInRange(Vector(10, 1, 50), crate, 0.5)", true},
      {"GameManager.IsEntityInRange(Vector(14, 0, 0), crate, 3)", false},  // 3 from the edge
      {"GameManager.IsEntityInRange(Vector(14, 0, 0), crate, 3.01, true)", true},
      {"GameManager.IsEntityInRange(Vector(14, 6, -30), crate, 5)", false},  // corner, 5 away
      {"GameManager.IsEntityInRange(Vector(14, 6, -30), crate, 5.01)", true},
      {"GameManager.IsEntityInRange(Vector(-17, 4, 0), bare, 5)", false},
      {"GameManager.IsEntityInRange(Vector(-17, 4, 0), bare, 5.5)", true},
  };
  // (10, 1) lies inside the rectangle, at distance 0. (14, 0) is 3 from the edge at x 11. (14, 6)
  // is 3 and 4 from the corner (11, 2), so 5 away. (-17, 4) is 3 and 4 from the bare entity at
  // (-20, 0), also 5 away.
  for (const Case& c : cases) EXPECT_EQ(Bool(c.call), c.inRange) << c.call;

  // The box turns with the entity: a quarter turn makes it 4 long in x.
  crate->SetOrientation(90, 0, 0);
  // Turned, the box covers x 8 to 12, so x 12.5 is 0.5 away and falls within range 0.6.
  EXPECT_TRUE(Bool("GameManager.IsEntityInRange(Vector(12.5, 0, 0), crate, 0.6)"));
}

// A soldier marked as the player hero still counts until the potion is active. Then
// IsEntityInRange returns no value for the hero, while another soldier at the same place is still
// found in range.
TEST_F(GeometryBindingsTest, AnInvisiblePlayerHeroGivesNoResult) {
  auto* hero = new SoldierEntity();
  hero->SetPosition(VisVector_cl(0, 0, 0));
  auto* other = new SoldierEntity();
  other->SetPosition(VisVector_cl(0, 0, 0));
  SetGlobalObject("hero", hero);
  SetGlobalObject("other", other);

  EXPECT_TRUE(Bool("GameManager.IsEntityInRange(Vector(1, 0, 0), hero, 2)"));
  hero->MarkAsPlayerHero(true);
  EXPECT_TRUE(Bool("GameManager.IsEntityInRange(Vector(1, 0, 0), hero, 2)")) << "no potion yet";
  ArtifactManager::GetInstance()->ActivatePotion(kInvisibilityPotion, 30.0f, 1.0f);
  EXPECT_EQ(Count("GameManager.IsEntityInRange(Vector(1, 0, 0), hero, 2)"), 0);
  EXPECT_TRUE(Bool("GameManager.IsEntityInRange(Vector(1, 0, 0), other, 2)")) << "only the hero hides";
}

// Twenty directions drawn after seed 77 each have length 1 and height 0. Seeding 77 again yields
// exactly the same twenty, so they come from the seeded source.
TEST_F(GeometryBindingsTest, RandomDirectionsAreFlatUnitVectorsFromTheSeededSource) {
  std::vector<VisVector_cl> first;
  VSeedRandom(77);
  for (int i = 0; i < 20; ++i) {
    const VisVector_cl v = Vector("GameManager.GetRandomVectorNormalized()");
    EXPECT_NEAR(v.GetLength(), 1.0f, 1e-5f);
    EXPECT_EQ(v.z, 0.0f);
    first.push_back(v);
  }
  VSeedRandom(77);
  for (const VisVector_cl& v : first) EXPECT_EQ(Vector("GameManager.GetRandomVectorNormalized()"), v);
}

// The scripts' own draws, called as Lua's math.random is: a seed of the game repeats
// them, and a count below 1 is refused.
TEST_F(GeometryBindingsTest, ScriptDrawsComeFromTheSeededSourceInLuasRanges) {
  // Makes 50 draws of Random() and then 50 of Random(3), always in the same order, so two runs
  // after the same seed must match element by element.
  auto draws = [this] {
    std::vector<double> out;
    for (int i = 0; i < 50; ++i) out.push_back(Number("GameManager.Random()"));
    for (int i = 0; i < 50; ++i) out.push_back(Number("GameManager.Random(3)"));
    return out;
  };
  VSeedRandom(77);
  const std::vector<double> first = draws();
  std::set<double> counts;
  for (int i = 0; i < 50; ++i) {
    EXPECT_GE(first[i], 0.0);
    EXPECT_LT(first[i], 1.0);
    counts.insert(first[50 + i]);
  }
  // In 50 draws, all of 1, 2 and 3 appear and nothing else does, so Random(3) gives whole numbers
  // from 1 to 3.
  EXPECT_EQ(counts, (std::set<double>{1, 2, 3}));
  EXPECT_EQ(Number("GameManager.Random(1)"), 1.0);
  VSeedRandom(77);
  EXPECT_EQ(draws(), first);
  EXPECT_THAT(Run("GameManager.Random(0)"), HasSubstr(ArgError(2, "Random", "Expected a count of 1 or more")));
  EXPECT_THAT(Run("GameManager.Random('x')"), HasSubstr(ArgError(2, "Random", "Expected int")));
}

// Paths keyed CameraBounds, landing_zone or MonkeyPath2, a one-node path and a path without a key
// are never picked. When no other path exists, the result is nil.
TEST_F(GeometryBindingsTest, PatrolPathsSkipTheReservedShortAndNamelessOnes) {
  AddPath("CameraBounds", {{0, 0, 0}, {10, 0, 0}});
  AddPath("landing_zone", {{0, 0, 0}, {10, 0, 0}});
  EXPECT_TRUE(Bool("GameManager.GetRandomPatrolPath() == nil"));

  AddPath("MonkeyPath2", {{0, 0, 0}, {10, 0, 0}});
  AddPath("Short", {{0, 0, 0}});
  AddPath("", {{0, 0, 0}, {10, 0, 0}});
  EXPECT_TRUE(Bool("GameManager.GetRandomPatrolPath() == nil"));

  // Keys compare exactly: another spelling is a patrol path.
  SetGlobalObject("lower", AddPath("camerabounds", {{0, 0, 0}, {10, 0, 0}}));
  // With only one eligible path, every pick returns it.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Bool("GameManager.GetRandomPatrolPath() == lower"));

  SetGlobalObject("patrol", AddPath("Patrol", {{0, 0, 0}, {5, 5, 0}, {9, 0, 0}}));
  int lowerCount = 0, patrolCount = 0;
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(Run("Picked = GameManager.GetRandomPatrolPath()"), "");
    lowerCount += Bool("Picked == lower");
    patrolCount += Bool("Picked == patrol");
  }
  // Each of the 40 picks is one of the two eligible paths, and each path is chosen at least once.
  EXPECT_EQ(lowerCount + patrolCount, 40);
  EXPECT_GT(lowerCount, 0);
  EXPECT_GT(patrolCount, 0);
}

TEST_F(GeometryBindingsTest, RandomPositionsSpreadAlongThePathAndStandOnTheGround) {
  // The road runs along x from 0 to 100, at y 0 and height 5.
  SetGlobalObject("road", AddPath("Road", {{0, 0, 5}, {100, 0, 5}}));
  Vision::World.SetFlatTerrain(7.0f);

  // At sea (0 and 2) the point lies on the water; elsewhere on the terrain.
  struct Case {
    int location;
    bool terrain;
    float z;
  };
  // At locations 0 and 2 the point lies at height 0 even with terrain at 7. At location 1 it
  // stands on the terrain at 7, or at 0 when there is no terrain.
  const Case cases[] = {{0, true, 0.0f}, {2, true, 0.0f}, {1, true, 7.0f}, {1, false, 0.0f}};
  for (const Case& c : cases) {
    GameManager::GetInstance()->SetLocation(c.location);
    if (c.terrain)
      Vision::World.SetFlatTerrain(7.0f);
    else
      Vision::World.ClearTerrain();
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 50; ++i) {
      const VisVector_cl p = Vector("GameManager.GetRandomPositionFromPath(road)");
      // The path's own height of 5 never shows in the result.
      EXPECT_EQ(p.y, 0.0f);
      EXPECT_EQ(p.z, c.z) << c.location;
      lowest = std::min(lowest, p.x);
      highest = std::max(highest, p.x);
    }
    // Drawn over the whole path, not bunched at its end.
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LE(highest, 100.0f);
    EXPECT_LT(lowest, 25.0f);
    EXPECT_GT(highest, 75.0f);
  }

  // A height field answers with its absolute height (its offset counted once).
  ASSERT_TRUE(Vision::World.SetHeightFieldTerrain(VisVector_cl(-50, -50, 20), 200, 100, 2, 2, {0, 8, 0, 8}));
  const VisVector_cl p = Vector("GameManager.GetRandomPositionFromPath(road)");
  EXPECT_NEAR(p.z, Vision::World.GetHeightAtWorldPos(p.x, p.y), 1e-4f);
  EXPECT_GT(p.z, 20.0f);
}

// MoveObjectToGroundlevel sets the entity's z so that the bottom of its scaled model box rests on
// the terrain. Without terrain, or without a model, the entity stays where it is.
TEST_F(GeometryBindingsTest, MoveObjectToGroundlevelPutsTheModelsBottomOnTheTerrain) {
  auto* crate = new BaseEntity();
  crate->SetMesh(box);  // bottom at -2
  crate->SetScaling(VisVector_cl(1, 1, 1.5f));
  auto* bare = new BaseEntity();
  SetGlobalObject("crate", crate);
  SetGlobalObject("bare", bare);

  struct Case {
    float terrain;  // NAN: none
    VisVector_cl start;
    float crateZ;
  };
  // The box bottom of -2, scaled by 1.5 in z, lies 3 below the origin. So terrain at 10 gives 13,
  // and terrain at -4 gives -1.
  const Case cases[] = {
      {10.0f, {3, 4, 50}, 13.0f},
      {-4.0f, {3, 4, -50}, -1.0f},
      {NAN, {3, 4, 50}, 50.0f},  // without terrain nothing moves
  };
  for (const Case& c : cases) {
    if (std::isnan(c.terrain))
      Vision::World.ClearTerrain();
    else
      Vision::World.SetFlatTerrain(c.terrain);
    crate->SetPosition(c.start);
    bare->SetPosition(c.start);
    ASSERT_EQ(Run("GameManager.MoveObjectToGroundlevel(crate)\nGameManager.MoveObjectToGroundlevel(bare)"), "");
    EXPECT_EQ(crate->GetPosition(), VisVector_cl(3, 4, c.crateZ)) << c.terrain;
    EXPECT_EQ(bare->GetPosition(), c.start) << "no model: stays";
  }

  // The terrain height, forced or not, is the absolute height; 0 without terrain.
  BattleManager* battle = BattleManager::GetInstance();
  Vision::World.ClearTerrain();
  EXPECT_EQ(battle->GetTerrainHeight(VisVector_cl(3, 4, 9), true), 0.0f);
  ASSERT_TRUE(Vision::World.SetHeightFieldTerrain(VisVector_cl(0, 0, 20), 100, 100, 2, 2, {5, 5, 5, 5}));
  EXPECT_EQ(battle->GetTerrainHeight(VisVector_cl(3, 4, 9), true), 25.0f);
  EXPECT_EQ(battle->GetTerrainHeight(VisVector_cl(3, 4, 9), false), 25.0f);
  crate->SetPosition(VisVector_cl(3, 4, 0));
  ASSERT_EQ(Run("GameManager.MoveObjectToGroundlevel(crate)"), "");
  // 25 plus the 3 that the scaled box reaches below the origin gives 28.
  EXPECT_EQ(crate->GetPosition().z, 28.0f);

  // A model without a box stands on its origin.
  VSmartPtr<VDynamicMesh> boxless = new VDynamicMesh("boxless.model");
  ASSERT_TRUE(boxless->LoadFromXml("<model/>"));
  ASSERT_FALSE(boxless->GetBoundingBox().IsValid());
  auto* post = new BaseEntity();
  post->SetMesh(boxless);
  post->SetPosition(VisVector_cl(3, 4, 0));
  SetGlobalObject("post", post);
  ASSERT_EQ(Run("GameManager.MoveObjectToGroundlevel(post)"), "");
  EXPECT_EQ(post->GetPosition(), VisVector_cl(3, 4, 25));
}

// ClampToScreen returns nothing before video is initialized. With an 800 by 600 screen and the
// camera 100 above the water, it gives a point on the water, pulled to the screen border when the
// direction falls outside the view.
TEST_F(GeometryBindingsTest, ClampToScreenFindsTheWaterUnderTheScreenBorder) {
  VVideoConfig config;
  config.m_iXRes = 800;
  config.m_iYRes = 600;
  // Without a screen there is nothing to clamp to.
  EXPECT_EQ(Count("GameManager.ClampToScreen(Vector(1, 0, 0))"), 0);
  ASSERT_TRUE(VVideo::Initialize(config));
  // 100 above the water, looking along +x, level.
  VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext();
  main->SetCameraPosition(VisVector_cl(0, 0, 100));
  main->SetCameraRotation(VisMatrix3x3_cl());

  // A point on screen comes back as itself.
  VisVector_cl p = Vector("GameManager.ClampToScreen(Vector(1, 0, 0))");
  EXPECT_NEAR(p.x, 2000.0f, 0.5f);
  EXPECT_NEAR(p.y, 0.0f, 0.01f);
  EXPECT_NEAR(p.z, 0.0f, 0.01f);

  // Far off to the left: the water under the left border.
  p = Vector("GameManager.ClampToScreen(Vector(0.1, 1, 0))");
  EXPECT_NEAR(p.z, 0.0f, 0.01f);
  float x = -1, y = -1;
  // Projected back, the result lands on the left border at x 0, in the lower half of the 600-pixel
  // screen. It lies on the positive-y side, the side the direction pointed to.
  ASSERT_TRUE(main->Project2D(p, x, y));
  EXPECT_NEAR(x, 0.0f, 0.01f);
  EXPECT_GT(y, 300.0f);
  EXPECT_GT(p.y, 0.0f);

  // Rays that never reach the water ahead give no result, and no infinite point.
  const char* none[] = {
      "GameManager.ClampToScreen(Vector(1, 0, 0.05))",  // the horizon: parallel to the water
      "GameManager.ClampToScreen(Vector(1, 0, 0.1))",   // above it
      "GameManager.ClampToScreen(Vector(-1, 0, 0))",    // behind the camera
  };
  // None of these three directions returns a value.
  for (const char* call : none) EXPECT_EQ(Count(call), 0) << call;
}

// Checks the argument errors of the geometry, message and video functions. It then checks that
// message and window calls with missing or extra arguments raise nothing and create no GUI manager
// when none exists.
TEST_F(GeometryBindingsTest, BadArgumentsRaiseTheirErrorsAndOptionalOnesAreQuiet) {
  auto* crate = new BaseEntity();
  SetGlobalObject("crate", crate);
  SetGlobalObject("road", AddPath("Road", {{0, 0, 0}, {1, 0, 0}}));
  auto* plain = new VisBaseEntity_cl();
  SetGlobalObject("plain", plain);

  struct Case {
    std::string call;
    std::string error;
  };
  const Case cases[] = {
      {"GameManager.IsInRange()", ArgError(2, "IsInRange", "Expected VisVector_cl")},
      {"GameManager.IsInRange(Vector(0, 0, 0), 5, 1)", ArgError(3, "IsInRange", "Expected VisVector_cl")},
      {"GameManager.IsInRange(Vector(0, 0, 0), Vector(0, 0, 0))", ArgError(4, "IsInRange", "Expected float")},
      {"GameManager.IsEntityInRange(Vector(0, 0, 0), road, 1)",
       ArgError(1, "IsEntityInRange", "Expected native object of type VisBaseEntity_cl*")},
      {"GameManager.IsEntityInRange(Vector(0, 0, 0), crate)", ArgError(4, "IsEntityInRange", "Expected float")},
      {"GameManager.ClampToScreen('ahead')", ArgError(2, "ClampToScreen", "Expected VisVector_cl")},
      {"GameManager.GetRandomPositionFromPath(crate)",
       ArgError(1, "GetRandomPositionFromPath", "Expected native object of type VisPath_cl*")},
      {"GameManager.MoveObjectToGroundlevel(plain)",
       ArgError(1, "MoveObjectToGroundlevel", "Expected native object of type BaseEntity*")},
      {"GameManager.ShowMessageArg('str_X')", ArgError(3, "ShowMessageArg", "Expected const char*")},
      {"GameManager.ShowMessageArgLocalize(nil, 'str_Y')",
       ArgError(2, "ShowMessageArgLocalize", "Expected const char*")},
      {"GameManager.ShowAdditionalMessageArgsLocalize('str_X', '3')",
       ArgError(3, "ShowAdditionalMessageArgsLocalize", "Expected int")},
      {"GameManager.PlayVideo()", ArgError(2, "PlayVideo", "Expected const char*")},
  };
  for (const Case& c : cases) EXPECT_THAT(Run(c.call), HasSubstr(c.error)) << c.call;

  // Without the GUI the messages and windows do nothing, and make no GUI.
  EXPECT_EQ(Run("GameManager.ShowMessage()\n"
                "GameManager.ShowMessageArg('str_X', 'a', 1, 2, 'p')\n"
                "GameManager.ShowMessageArgLocalize('str_X', 'str_Y')\n"
                "GameManager.ShowAdditionalMessage('str_X')\n"
                "GameManager.ShowAdditionalMessageArgsLocalize('str_X', 2)\n"
                "GameManager.ShowWindow(21)"),
            "");
  EXPECT_FALSE(Bool("GameManager.IsMansionWindowVisible()"));
  EXPECT_FALSE(GUIManager::HasInstance());
}

// With the GUI running: the texts the message frame receives and the windows.
class GeometryBindingsGuiTest : public GuiFrameTest {
 protected:
  // Registers the bindings on the master script state and loads three localised texts, two of them
  // with a format slot, for the message tests below.
  void SetUp() override {
    GuiFrameTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterLuaBindings();
    L = Vision::GetScriptManager()->GetMasterState();
    std::istringstream texts(
        "str_T_FOUND = Found %s\n"
        "str_T_ITEM = Cutlass\n"
        "str_T_LEFT = %d left\n");
    LocalizationTable::GetInstance()->ReadStrings(texts);
  }
  void TearDown() override {
    // The script state is reset before the tutorial manager and the GUI are torn down, and the
    // texts are dropped after them.
    Vision::GetScriptManager()->Reset();
    TutorialManager::CleanInstance();
    GuiFrameTest::TearDown();
    LocalizationTable::CleanInstance();
  }

  // Runs a chunk on the master state. It returns the error text from loading or from running, or
  // an empty string when both succeed, and it clears the stack either way.
  std::string Run(const std::string& code) {
    std::string error;
    // When loading fails, the short-circuit skips lua_pcall and the load's message is the one read
    // from the stack.
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) error = lua_tostring(L, -1);
    lua_settop(L, 0);
    return error;
  }

  lua_State* L = nullptr;
};

// Each message goes to the upper queue, or to the centre queue for the Additional functions, and
// its text is prefixed by kPrefix. Without times given, the display time is 5 and the fade speed
// 3, and a missing key is shown as the key itself.
TEST_F(GeometryBindingsGuiTest, MessagesReachTheirLinesWithTextsAndTimes) {
  struct Case {
    const char* call;
    bool upper;
    std::string text;
    float displayTime, fadeSpeed;
  };
  // ShowMessageArg puts its fifth argument before the formatted "Found rope".
  // ShowMessageArgLocalize looks up its argument to form "Found Cutlass" and takes a prefix and a
  // suffix as its fifth and sixth arguments. The 3.9 fills %d as 3, and the nil times fall back to
  // 5 and 3.
  const Case cases[] = {
      {"GameManager.ShowMessage('str_T_ITEM')", true, "Cutlass", 5.0f, 3.0f},
      {"GameManager.ShowMessage('str_T_MISSING', 2, 1)", true, "str_T_MISSING", 2.0f, 1.0f},
      {"GameManager.ShowMessageArg('str_T_FOUND', 'rope', 4, 0.5, '> ')", true, "> Found rope", 4.0f, 0.5f},
      {"GameManager.ShowMessageArgLocalize('str_T_FOUND', 'str_T_ITEM')", true, "Found Cutlass", 5.0f, 3.0f},
      {"GameManager.ShowMessageArgLocalize('str_T_FOUND', 'str_T_ITEM', 5, 3, 'Ahoy: ', '')", true,
       "Ahoy: Found Cutlass", 5.0f, 3.0f},
      {"GameManager.ShowMessageArgLocalize('str_T_FOUND', 'str_T_ITEM', 5, 3, '', '!')", true, "Found Cutlass!",
       5.0f, 3.0f},
      {"GameManager.ShowAdditionalMessage('str_T_ITEM', 1)", false, "Cutlass", 1.0f, 3.0f},
      {"GameManager.ShowAdditionalMessageArgsLocalize('str_T_LEFT', 3.9, nil, nil, 'Ships: ')", false,
       "Ships: 3 left", 5.0f, 3.0f},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Run(c.call), "") << c.call;
    auto* frame = dynamic_cast<FrameInGameMessages*>(gui->GetWindow(WT_INGAME_MESSAGES));
    ASSERT_NE(frame, nullptr);
    const InGameMessage& last = c.upper ? frame->GetUpperQueue().back() : frame->GetCenterQueue().back();
    EXPECT_EQ(std::string(last.text.c_str()), FrameInGameMessages::kPrefix + c.text) << c.call;
    EXPECT_EQ(last.displayTime, c.displayTime) << c.call;
    EXPECT_EQ(last.fadeSpeed, c.fadeSpeed) << c.call;
  }
  ExpectNoCeguiFailure();
}

// ShowWindow with no kind, or with kind -1, creates no welcome frame, while kind 21 makes it
// visible. IsMansionWindowVisible returns a real false, not nil.
TEST_F(GeometryBindingsGuiTest, ShowWindowWithoutAKindOpensNothing) {
  gui->ShowFrame(WT_PAUSE);
  ASSERT_EQ(Run("GameManager.ShowWindow()\nGameManager.ShowWindow(-1)"), "");
  EXPECT_EQ(gui->FindWindowA(WT_WELCOME), nullptr);
  ASSERT_EQ(Run("GameManager.ShowWindow(21)"), "");
  EXPECT_TRUE(gui->IsWindowVisible(WT_WELCOME));
  ASSERT_EQ(Run("Visible = GameManager.IsMansionWindowVisible()"), "");
  lua_getglobal(L, "Visible");
  // lua_isboolean tells false apart from nil, which lua_toboolean alone cannot do.
  EXPECT_TRUE(lua_isboolean(L, -1));
  EXPECT_FALSE(lua_toboolean(L, -1));
  lua_settop(L, 0);
}

// A missing video raises no script error and writes exactly one warning line that names the file
// and the reason.
TEST_F(GeometryBindingsGuiTest, PlayVideoOfAMissingFileOnlyLogs) {
  log.Clear();
  ASSERT_EQ(Run("GameManager.PlayVideo('cutscenes/none_such.wmv')"), "");
  EXPECT_EQ(log.Matching("Warning: ").size(), 1u);
  EXPECT_TRUE(log.Contains("Video file not found or invalid ! (cutscenes/none_such.wmv: no such file)"));
}

}  // namespace
