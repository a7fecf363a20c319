// The white whale: idle, then straight to its path's last node at 10 units a second
// with its swim animation (started once in its life), and idle again there.
#include "components/UnitPathComponent.h"
#include "entities/WhiteWhaleEntity.h"
#include "support/SeaPhysicsTestWorld.h"

#include "engine/core/VisAnimConfig.h"
#include "engine/core/VisAnimSequence.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test starts on the sea physics world with one white whale at the origin; there is no path
// component until a test adds one.
class WhiteWhaleEntityTest : public SeaPhysicsTestWorld {
 protected:
  void SetUp() override {
    SeaPhysicsTestWorld::SetUp();
    whale = static_cast<WhiteWhaleEntity*>(
        Vision::Game.CreateEntity("WhiteWhaleEntity", VisVector_cl(0, 0, 0), "models\\fauna\\Whale.model"));
    ASSERT_NE(whale, nullptr);
  }
  // Names the sequence of the whale's current skeletal control, or gives an empty string when
  // there is none; it also checks that any control it finds is looped.
  std::string Playing() const {
    VisSkeletalAnimControl_cl* control = whale->GetAnimationControl();
    EXPECT_TRUE(!control || control->IsLooped());
    return control ? control->GetSequence()->GetName() : "";
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  // Adds a new path component to the whale and builds a path to end; the pointer is returned so a
  // test can rebuild or dispose of that path.
  UnitPathComponent* PathTo(const VisVector_cl& end) {
    auto* path = new UnitPathComponent();
    EXPECT_TRUE(whale->AddComponent(path));
    path->MakePathTo(end, false);
    return path;
  }

  WhiteWhaleEntity* whale = nullptr;
};

TEST_F(WhiteWhaleEntityTest, ItSwimsToThePathsEndAndIdlesThere) {
  Step();
  EXPECT_EQ(Playing(), "Whale_Idle");
  // After the first step the idle animation is playing and the config carries the refresh flag.
  EXPECT_TRUE(whale->GetAnimConfig()->GetFlags() & VANIMCFG_FLAG_REFRESH);
  Step();
  EXPECT_TRUE(whale->GetPosition().IsEqual(VisVector_cl(0, 0, 0), 1e-5f)) << "no path, no swim";

  PathTo(VisVector_cl(300, 0, 0));
  Step();
  EXPECT_EQ(Playing(), "Whale_Swim");
  EXPECT_FALSE(whale->IsSwimPending());
  // With the step after PathTo, 60 steps have run; reaching x = 10 at 10 units a second means
  // those 60 steps make one second in this world.
  Steps(59);
  EXPECT_NEAR(whale->GetPosition().x, 10.0f, 1e-3f) << "10 units a second";
  EXPECT_NEAR(whale->GetPosition().y, 0.0f, 1e-4f);

  // Steps until the path component is gone, for at most 2000 frames; the end is 300 and the path
  // is dropped within 50 of it, so x is 250 give or take one frame's travel.
  const int frames = StepUntil([&] { return !whale->Components<UnitPathComponent>(); }, 2000);
  EXPECT_NEAR(whale->GetPosition().x, 250.0f, 10.0f * kStep + 1e-3f) << "dropped within 50 of the end";
  EXPECT_GT(frames, 0);
  Step();
  EXPECT_EQ(Playing(), "Whale_Idle");

  // A second path: it swims again but its swim animation never starts again.
  PathTo(VisVector_cl(250, 200, 0));
  // The second end lies straight along y from about (250, 0), so one second of swimming moves y by
  // about 10; x is only near 250, hence the 0.1 tolerance.
  Steps(60);
  EXPECT_NEAR(whale->GetPosition().y, 10.0f, 0.1f);
  EXPECT_EQ(Playing(), "Whale_Idle");
}

TEST_F(WhiteWhaleEntityTest, AShortPathOrANearEndMovesNothingOrDropsThePathAtOnce) {
  Step();
  // The path is cleared and given a single waypoint, so the whale has a path of exactly one node.
  UnitPathComponent* single = PathTo(VisVector_cl(0, 0, 0));
  single->ClearPath();
  single->AddWaypoint(VisVector_cl(100, 0, 0), false);
  ASSERT_EQ(single->GetPath()->GetPathNodeCount(), 1);
  Steps(30);
  EXPECT_TRUE(whale->GetPosition().IsEqual(VisVector_cl(0, 0, 0), 1e-5f)) << "a path of one node";
  EXPECT_NE(whale->Components<UnitPathComponent>(), nullptr);
  // Disposing of the one-node path leaves the next PathTo's component as the only one Components
  // finds.
  single->DisposeObject();

  // An end 40 away is already within 50, so the first step drops the path.
  PathTo(VisVector_cl(40, 0, 0));
  Step();
  EXPECT_EQ(whale->Components<UnitPathComponent>(), nullptr) << "within 50 of the end";
  EXPECT_TRUE(whale->IsIdlePending());
  EXPECT_TRUE(whale->IsSwimPending()) << "it never swam";
}

}  // namespace
