// Path following: waypoints filled one step apart, the walk along reached nodes,
// scene paths followed from the nearest node (round closed ones), the scene paths
// never taken as nearest, the reversed path, the owner's attachment rule, and the
// script class through which scripts lay and follow paths.
#include "components/BasePathComponent.h"
#include "components/UnitPathComponent.h"
#include "support/ScriptBindingFixture.h"

#include "engine/Vision.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace {

// Counts the times it is told the next target changed.
class ProbePathComponent : public BasePathComponent {
 public:
  // The step is the spacing used to fill gaps between waypoints and the reach is how close the
  // owner must come for a node to count as reached; the tests below use 5 and 1.5.
  ProbePathComponent(float step, float reach) : BasePathComponent(step, reach, false) {}
  // Counting the calls lets each test check how many times the component reported a change of
  // target.
  void UpdateOwner() override { ++ownerUpdates; }
  int ownerUpdates = 0;
};

// Each test gets a fresh entity at the origin with a probe attached. TearDown removes every scene
// path because FindNearestPath and FollowPath by key search all of them, so paths left over from
// one test would change the next test's results.
class PathComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_owner = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0));
    m_path = new ProbePathComponent(5.0f, 1.5f);
    ASSERT_TRUE(m_owner->AddComponent(m_path));
  }
  void TearDown() override {
    Vision::Game.RemoveAllScenePaths();
    Vision::Game.RemoveAllEntities();
  }

  // The path object is replaced when nodes are reached, so this reads whatever path the component
  // holds now rather than a pointer cached earlier.
  std::vector<VisVector_cl> Nodes() const {
    std::vector<VisVector_cl> out;
    VisPath_cl* path = m_path->GetPath();
    for (int i = 0; i < path->GetPathNodeCount(); ++i) out.push_back(path->GetPathNode(i)->GetPosition());
    return out;
  }
  // A scene path through the points, under the key.
  static VisPath_cl* AddScenePath(const char* key, const std::vector<VisVector_cl>& points, bool closed = false) {
    // The count only sizes the path; nodes are added one by one with zero control vertices.
    VisPath_cl* path = new VisPath_cl((int)points.size(), closed);
    path->SetObjectKey(key);
    for (const VisVector_cl& p : points) path->AddPathNode(VisPathNode_cl(p, VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0)));
    Vision::Game.AddScenePath(path);
    return path;
  }

  VisBaseEntity_cl* m_owner = nullptr;
  ProbePathComponent* m_path = nullptr;
};

// Interpolated and owner positions such as 5.2 are floats, hence the 1e-4 tolerance; on a mismatch
// the index and x, y are printed.
void ExpectNodesAt(const std::vector<VisVector_cl>& nodes, const std::vector<VisVector_cl>& expected) {
  ASSERT_EQ(nodes.size(), expected.size());
  for (size_t i = 0; i < nodes.size(); ++i)
    EXPECT_TRUE(nodes[i].IsEqual(expected[i], 1e-4f)) << i << ": " << nodes[i].x << ", " << nodes[i].y;
}

// Going from 0 to 12 with a step of 5 inserts 5 and 10 and then appends 12, because 12 - 10 = 2 is
// less than a step. The next waypoint is exactly 5 away, so no filler node is added and the count
// goes from 4 to 5.
TEST_F(PathComponentTest, GapsAreFilledOneStepApartUpToTheWaypoint) {
  m_path->AddWaypoint(VisVector_cl(0, 0, 0), false);
  m_path->AddWaypoint(VisVector_cl(12, 0, 0), false);
  ExpectNodesAt(Nodes(), {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {12, 0, 0}});
  // Exactly one step away: appended as it is.
  m_path->AddWaypoint(VisVector_cl(12, 5, 0), false);
  EXPECT_EQ(m_path->GetPath()->GetPathNodeCount(), 5);
  EXPECT_EQ(m_path->GetEndPosition(), VisVector_cl(12, 5, 0));
  // Every node is linear with both control vertices at (-8, 0, 0).
  const VisPathNode_cl* node = m_path->GetPath()->GetPathNode(1);
  EXPECT_EQ(node->GetType(), VIS_PATHNODE_LINEAR);
  EXPECT_EQ(node->GetControlVertexIn(), VisVector_cl(-8, 0, 0));
  EXPECT_EQ(node->GetControlVertexOut(), VisVector_cl(-8, 0, 0));
  EXPECT_EQ(m_path->GetAddedPositions().size(), 5u);
}

// Going from 0 to 1000 in steps of 5 would need 199 fillers. Filling stops once node 119 sits at 5
// * 119 = 595, and the waypoint is still appended as node 120.
TEST_F(PathComponentTest, InterpolationStopsAt120NodesButTheWaypointStillGoesOn) {
  m_path->AddWaypoint(VisVector_cl(0, 0, 0), false);
  m_path->AddWaypoint(VisVector_cl(1000, 0, 0), false);
  const std::vector<VisVector_cl> nodes = Nodes();
  ASSERT_EQ(nodes.size(), 121u);
  EXPECT_EQ(nodes[119], VisVector_cl(595, 0, 0));
  EXPECT_EQ(nodes[120], VisVector_cl(1000, 0, 0));
}

// Fifteen waypoints sit one step apart at 0, 5, ..., 70, so nothing is filled in. The point 70 is
// nearest to node 14, but the search is limited to nodes 1 to 9, so it returns 9. A cleared path
// returns -1.
TEST_F(PathComponentTest, NearestNodeIsSoughtAmongNodesOneToNineOnly) {
  for (int i = 0; i < 15; ++i) m_path->AddWaypoint(VisVector_cl(5.0f * i, 0, 0), false);
  EXPECT_EQ(m_path->GetNearestNodeIndex(VisVector_cl(70, 0, 0)), 9);
  EXPECT_EQ(m_path->GetNearestNodeIndex(VisVector_cl(0, 0, 0)), 1);  // node 0 is the owner's
  ProbePathComponent empty(5.0f, 1.5f);
  empty.ClearPath();
  EXPECT_EQ(empty.GetNearestNodeIndex(VisVector_cl(0, 0, 0)), -1);
}

// The path is 0, 5, 10, 12. The owner at 5.2 is 0.2 from node 1, which is within the reach of 1.5.
// One tick therefore drops nodes 0 and 1, puts the owner's position first, reports once and swaps
// in a new path object, leaving the old path referenced only by `before`.
TEST_F(PathComponentTest, ReachedNodesAreDroppedAndTheReplacedPathReleased) {
  m_path->AddWaypoint(VisVector_cl(0, 0, 0), false);
  m_path->AddWaypoint(VisVector_cl(12, 0, 0), false);
  VSmartPtr<VisPath_cl> before = m_path->GetPath();
  m_owner->SetPosition(VisVector_cl(5.2f, 0, 0));
  m_path->UpdateTick();
  // Node 1 (at 5) was within reach: the path now starts at the owner and goes on to 10 and 12.
  ExpectNodesAt(Nodes(), {{5.2f, 0, 0}, {10, 0, 0}, {12, 0, 0}});
  EXPECT_EQ(m_path->ownerUpdates, 1);
  EXPECT_NE(m_path->GetPath(), before.GetPtr());
  EXPECT_EQ(before->GetRefCount(), 1);  // only this test still holds the old path
  EXPECT_EQ(m_path->GetNextPosition(), VisVector_cl(10, 0, 0));

  // A path down to the owner's own node goes at the next tick.
  m_owner->SetPosition(VisVector_cl(11.5f, 0, 0));
  // At 11.5 the owner is 1.5 from node 10 and 0.5 from node 12. The nearer node 12 is taken,
  // leaving only the owner's node, and the second tick clears that too.
  m_path->UpdateTick();
  m_path->UpdateTick();
  EXPECT_EQ(m_path->GetPath()->GetPathNodeCount(), 0);
  EXPECT_EQ(m_path->ownerUpdates, 3);  // 12 reached (the nearer), then the path gone
  EXPECT_FALSE(m_path->IsFollowingPath());
  EXPECT_EQ(m_path->GetEndPosition(), VisVector_cl(0, 0, 0));
}

// At (8, 7) the owner is 3 from node 3, outside the reach, so that node is kept. Because the path
// is closed, the walk wraps from node 5 back to node 2. Following a scene path sets the reach to 2
// in place of the 1.5 given at construction.
TEST_F(PathComponentTest, ClosedScenePathIsFollowedRoundFromTheNearestNode) {
  const std::vector<VisVector_cl> ring = {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}, {8, 4, 0}, {4, 4, 0}, {0, 4, 0}};
  VisPath_cl* scene = AddScenePath("patrol", ring, true);
  m_owner->SetPosition(VisVector_cl(8, 7, 0));  // nearest to node 3, not within reach
  ASSERT_TRUE(m_path->FollowPath(scene));
  ExpectNodesAt(Nodes(), {{8, 7, 0}, ring[3], ring[4], ring[5], ring[0], ring[1], ring[2]});
  EXPECT_FLOAT_EQ(m_path->GetReachDistance(), 2.0f);

  // An open path does not wrap.
  VisPath_cl* open = AddScenePath("line", ring, false);
  // The open copy starts at the same nearest node but stops at its last node instead of wrapping.
  ASSERT_TRUE(m_path->FollowPath(open));
  ExpectNodesAt(Nodes(), {{8, 7, 0}, ring[3], ring[4], ring[5]});

  // By key, and the refusals.
  EXPECT_TRUE(m_path->FollowPath("patrol"));
  // A key that no scene path has, and a path with a single node, both make FollowPath return
  // false.
  EXPECT_FALSE(m_path->FollowPath("missing"));
  EXPECT_FALSE(m_path->FollowPath(AddScenePath("single", {{0, 0, 0}})));
}

// Paths under the keys CameraBounds, landing_zone and MonkeyPath, and a path with no key, are
// skipped, so with only those present there is no nearest path. From the origin, "near" starts 20
// away and wins; from (70, 50), "far" ends 10 away. FollowNearestPath searches from the owner at
// the origin and so ends at (30, 0, 0).
TEST_F(PathComponentTest, ExcludedScenePathsAreNeverTheNearest) {
  AddScenePath("CameraBounds", {{0, 0, 0}, {1, 0, 0}});
  AddScenePath("landing_zone", {{0, 1, 0}, {1, 1, 0}});
  AddScenePath("MonkeyPath", {{0, 2, 0}, {1, 2, 0}});
  AddScenePath("", {{0, 3, 0}, {1, 3, 0}});
  EXPECT_EQ(m_path->FindNearestPath(VisVector_cl(0, 0, 0)), nullptr);
  VisPath_cl* far = AddScenePath("far", {{50, 50, 0}, {60, 50, 0}});
  VisPath_cl* near = AddScenePath("near", {{20, 0, 0}, {30, 0, 0}});
  EXPECT_EQ(m_path->FindNearestPath(VisVector_cl(0, 0, 0)), near);
  EXPECT_EQ(m_path->FindNearestPath(VisVector_cl(70, 50, 0)), far);
  EXPECT_TRUE(m_path->FollowNearestPath());
  EXPECT_EQ(m_path->GetEndPosition(), VisVector_cl(30, 0, 0));
}

TEST_F(PathComponentTest, ReversedPathUsesEveryPositionAddedSoFar) {
  // Each MakePathTo records the owner's position and then the target, giving four added positions
  // that ReversePath lays back in reverse order.
  m_path->MakePathTo(VisVector_cl(3, 0, 0), true);
  m_path->MakePathTo(VisVector_cl(0, 3, 0), true);
  // Owner, (3, 0), owner, (0, 3): the positions of both calls, last first.
  m_path->ReversePath();
  ExpectNodesAt(Nodes(), {{0, 3, 0}, {0, 0, 0}, {3, 0, 0}, {0, 0, 0}});
  ExpectNodesAt(m_path->GetAddedPositions(), {{0, 3, 0}, {0, 0, 0}, {3, 0, 0}, {0, 0, 0}});
}

TEST_F(PathComponentTest, CopiedPathIsShiftedByTheOffset) {
  VisPath_cl* scene = AddScenePath("route", {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}});
  m_owner->SetPosition(VisVector_cl(-1, 3, 0));
  // Every copied node is shifted by (0, 3, 0), except that node 0 becomes the owner's position
  // (-1, 3, 0). Copied nodes are not recorded as added positions.
  m_path->CopyPath(scene, VisVector_cl(0, 3, 0), false);
  ExpectNodesAt(Nodes(), {{-1, 3, 0}, {4, 3, 0}, {8, 3, 0}});
  EXPECT_EQ(m_path->GetAddedPositions().size(), 0u);
}

TEST_F(PathComponentTest, CurrentNodeMovesAndTheOwnerMustBeA3DObject) {
  m_path->AddWaypoint(VisVector_cl(0, 0, 0), false);
  m_path->AddWaypoint(VisVector_cl(4, 0, 0), false);
  // Moving the current node changes the next target at once, and the test expects the path's
  // cached length to read -1 afterwards.
  m_path->SetCurrentNodePosition(VisVector_cl(2, 2, 0));
  EXPECT_EQ(m_path->GetNextPosition(), VisVector_cl(2, 2, 0));
  EXPECT_FLOAT_EQ(m_path->GetPath()->GetCachedLength(), -1.0f);

  VString reason;
  // A UnitPathComponent refuses a bare typed object with the reason text, accepts an entity, is
  // not updated every frame and starts with a reach of 2.
  UnitPathComponent unitPath;
  VisTypedEngineObject_cl plain;
  EXPECT_EQ(unitPath.CanAttachToObject(&plain, reason), 0);
  EXPECT_STREQ(reason.AsChar(), "Component can only be added to instances of VisObject3D_cl or derived classes.");
  EXPECT_EQ(unitPath.CanAttachToObject(m_owner, reason), 1);
  EXPECT_FALSE(unitPath.IsPerFrame());
  EXPECT_FLOAT_EQ(unitPath.GetReachDistance(), 2.0f);
}

// If the base SetUp failed fatally, stop before touching the engine. The component is passed to
// scripts through IVObjectComponent*, so the bindings see it through that base.
class PathScriptTest : public ScriptBindingFixture {
 protected:
  void SetUp() override {
    ScriptBindingFixture::SetUp();
    if (HasFatalFailure()) return;
    owner = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0));
    path = new ProbePathComponent(5.0f, 1.5f);
    ASSERT_TRUE(owner->AddComponent(path));
    SetGlobalObject("path", static_cast<IVObjectComponent*>(path));
    SetGlobalObject("owner", owner);
  }
  void TearDown() override {
    Vision::Game.RemoveAllScenePaths();
    ScriptBindingFixture::TearDown();
  }
  // The expression is stored in the global `result` and read back. The -999 sentinel stays in
  // place if the value is not a vector, and both EXPECTs name the expression that failed.
  VisVector_cl Vector(const std::string& expr) {
    VisVector_cl v(-999, -999, -999);
    EXPECT_EQ(Run("result = " + expr), "") << expr;
    lua_getglobal(L, "result");
    EXPECT_TRUE(LUA_GetValue(L, -1, v)) << expr;
    lua_pop(L, 1);
    return v;
  }

  VisBaseEntity_cl* owner = nullptr;
  ProbePathComponent* path = nullptr;
};

// Each script MakePathTo reports once while laying the path and, by default, once more. Passing
// false skips the extra report, so the count goes from 2 to only 3. With a step of 5, the next
// node toward 12 is 5.
TEST_F(PathScriptTest, ScriptsLayClearAndFollowPaths) {
  // The owner is told of the new path once more unless the script says not to.
  EXPECT_EQ(Run("path:MakePathTo(Vector(12, 0, 0))"), "");
  EXPECT_EQ(path->ownerUpdates, 2);
  EXPECT_EQ(Run("path:MakePathTo(Vector(12, 0, 0), false)"), "");
  EXPECT_EQ(path->ownerUpdates, 3);
  EXPECT_TRUE(Bool("path:IsFollowingPath()"));
  EXPECT_EQ(Vector("path:GetNextPosition()"), VisVector_cl(5, 0, 0));
  EXPECT_EQ(Vector("path:GetEndPosition()"), VisVector_cl(12, 0, 0));

  // Without nodes the end is the zero vector and the next position the owner's.
  EXPECT_EQ(Run("path:ClearPath()"), "");
  EXPECT_FALSE(Bool("path:IsFollowingPath()"));
  owner->SetPosition(VisVector_cl(1, 2, 0));
  EXPECT_EQ(Vector("path:GetEndPosition()"), VisVector_cl(0, 0, 0));
  EXPECT_EQ(Vector("path:GetNextPosition()"), VisVector_cl(1, 2, 0));

  // This scene path has no key and is handed to the script directly. Following it from a script
  // also sets the reach to 2.
  auto* scene = new VisPath_cl(2, false);
  scene->AddPathNode(VisPathNode_cl(VisVector_cl(1, 4, 0), VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0)));
  scene->AddPathNode(VisPathNode_cl(VisVector_cl(1, 8, 0), VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0)));
  Vision::Game.AddScenePath(scene);
  SetGlobalObject("scene", scene);
  EXPECT_EQ(Run("path:FollowPath(scene)"), "");
  EXPECT_TRUE(Bool("path:IsFollowingPath()"));
  EXPECT_EQ(Vector("path:GetEndPosition()"), VisVector_cl(1, 8, 0));
  EXPECT_FLOAT_EQ(path->GetReachDistance(), 2.0f);
}

// Calling with a dot passes the wrong first argument or nil as self; the other cases give a
// missing vector or an entity where a path is expected. Each error must arrive before any path is
// laid, so the owner is never told of a change.
TEST_F(PathScriptTest, WrongArgumentsAreReported) {
  struct Case {
    const char* code;
    const char* error;
  };
  const Case cases[] = {
      {"path.MakePathTo(owner, Vector(1, 0, 0))", "Expected native object of type BasePathComponent*"},
      {"path.IsFollowingPath(nil)", "Expected native object of type BasePathComponent*"},
      {"path:MakePathTo()", "Expected VisVector_cl"},
      {"path:FollowPath(owner)", "Expected native object of type VisPath_cl*"},
  };
  for (const Case& c : cases) EXPECT_THAT(Run(c.code), HasSubstr(c.error)) << c.code;
  EXPECT_EQ(path->ownerUpdates, 0);
}

}  // namespace
