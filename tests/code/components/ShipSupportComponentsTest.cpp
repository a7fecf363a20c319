// The smaller components the ship factory gives a ship: the noise listener (what
// the ship hears, delivered late in the frame) and the ship's path follower.
#include "components/AIShipComponent.h"
#include "components/NoiseListenerComponent.h"
#include "components/ShipPathComponent.h"

#include "Managers/NoiseManagerProto.h"
#include "entities/ShipEntity.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CountingPath.h"
#include "support/ShipTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

TEST_F(ShipTestWorld, AListenerHearsOthersNoisesLateInTheFrameAndForgetsThemNextFrame) {
  auto* ship = static_cast<BaseEntity*>(Vision::Game.CreateEntity("ShipEntity", VisVector_cl(0, 0, 0)));
  auto* other = static_cast<BaseEntity*>(Vision::Game.CreateEntity("ShipEntity", VisVector_cl(5, 0, 0)));
  auto* listener = new NoiseListenerComponent();
  ASSERT_TRUE(ship->AddComponent(listener));
  MessageRecorder* log = Listen(ship);
  // The script adds up every volume it hears into a global named heard.
  Write("scripts/Ears.lua", "heard = 0\nfunction OnNoise(self, source, volume, kind) heard = heard + volume end\n");
  IVScriptInstance* script = Vision::GetScriptManager()->CreateScriptInstanceFromFile("scripts/Ears.lua", ship);
  Vision::GetScriptManager()->SetScriptInstance(ship, script);

  Vision::Callbacks.OnUpdateSceneBegin.TriggerCallbacks();
  NoiseManagerProto* noises = NoiseManagerProto::GetInstance();
  // The other ship is 5 units away; with a range of 10 and linear falloff this noise has volume
  // 0.5.
  noises->MakeNoise(other, 3, 1.0f, 10.0f, NOISE_FALLOFF_LINEAR);
  noises->MakeNoise(ship, 3, 1.0f, 10.0f, NOISE_FALLOFF_LINEAR);    // its own: not heard
  noises->MakeNoise(other, 3, 1.0f, 4.0f, NOISE_FALLOFF_LINEAR);    // too far: volume 0
  // The ship's own noise is left out, but the zero-volume noise is still kept, which makes two
  // entries.
  ASSERT_EQ(listener->GetHeardNoises().size(), 2u);
  // Nothing reaches the ship until the late frame update.
  EXPECT_TRUE(log->ids.empty());
  Vision::Callbacks.OnFrameUpdateLate.TriggerCallbacks();
  // Exactly one message is delivered to the ship.
  EXPECT_EQ(log->ids, std::vector<int>{300});
  float heard = 0.0f;
  EXPECT_TRUE(script->GetGlobal("heard", heard));
  // 0.5 plus 0 from the out-of-range noise gives 0.5.
  EXPECT_FLOAT_EQ(heard, 0.5f);
  Vision::Callbacks.OnUpdateSceneBegin.TriggerCallbacks();
  // The start of the next scene update empties the list.
  EXPECT_TRUE(listener->GetHeardNoises().empty());
}

TEST_F(ShipTestWorld, APathIsFollowedOnceRoundFromItsPointNearestTheShip) {
  VisBaseEntity_cl* ship = Vision::Game.CreateEntity("ShipEntity", VisVector_cl(100, 98, 0));
  auto* follower = new ShipPathComponent();
  ASSERT_TRUE(ship->AddComponent(follower));
  // The true flag closes the path, so the square runs back from the last corner to the first.
  VSmartPtr<VisPath_cl> square = new VisPath_cl(4, true);
  for (const VisVector_cl& corner : {VisVector_cl(0, 0, 0), VisVector_cl(100, 0, 0), VisVector_cl(100, 100, 0),
                                     VisVector_cl(0, 100, 0)})
    square->AddPathNode(VisPathNode_cl(corner, VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0)));
  // A step of 0.05 gives 1 / 0.05 = 20 waypoints, one lap.
  ASSERT_TRUE(follower->FollowPath(square, 0.05f));
  const std::vector<VisVector_cl>& waypoints = follower->GetAddedPositions();
  ASSERT_EQ(waypoints.size(), 20u);
  // The ship at (100, 98) is nearest the corner at (100, 100), which on four equal sides is at t =
  // 0.5.
  EXPECT_TRUE(waypoints[0].IsEqual(VisVector_cl(100, 100, 0), 1e-3f));  // the corner at t = 0.5
  // Nineteen steps from 0.5 wrap round to t = 0.45, which is 0.2 / 0.25 = 0.8 of the way along the
  // side from (100, 0) to (100, 100), giving (100, 80).
  EXPECT_TRUE(waypoints[19].IsEqual(VisVector_cl(100, 80, 0), 1e-3f));

  ShipPathComponent copy;
  auto io = [](ShipPathComponent& c, VArchive& ar) { c.SerializeX(ar); };
  ASSERT_TRUE(archive_test::RoundTrip(*follower, copy, io, io));
  EXPECT_EQ(copy.GetAddedPositions().size(), 20u);
  EXPECT_FLOAT_EQ(copy.GetStepLength(), follower->GetStepLength());
}

// Whatever the archive made stays the archive's until the loader's clean-up.
TEST_F(ShipTestWorld, AFailedPathBlockLeavesThePathItReadToTheArchive) {
  VisBaseEntity_cl* ship = Vision::Game.CreateEntity("ShipEntity", VisVector_cl(0, 0, 0));
  auto* follower = new ShipPathComponent();
  ASSERT_TRUE(ship->AddComponent(follower));
  VSmartPtr<VisPath_cl> line = new VisPath_cl(2);
  line->AddPathNode(VisPathNode_cl(VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0)));
  line->AddPathNode(VisPathNode_cl(VisVector_cl(5, 0, 0), VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0)));
  ASSERT_TRUE(follower->FollowPath(line, 0.5f));
  archive_test::Bytes bytes = archive_test::SaveBytes([&](VArchive& ar) { follower->SerializeX(ar); });
  // The same block with a counting path and a damaged end tag.
  const std::string plain = std::string("\x0a\0\0\0VisPath_cl", 14);
  const std::string counting = std::string("\x0c\0\0\0CountingPath", 16);
  auto at = std::search(bytes.begin(), bytes.end(), plain.begin(), plain.end());
  ASSERT_NE(at, bytes.end());
  at = bytes.erase(at, at + (long)plain.size());
  bytes.insert(at, counting.begin(), counting.end());
  // The last byte is the A of EOA; changing it to X makes the end-tag check fail.
  ASSERT_EQ(bytes.back(), 'A');
  bytes.back() = 'X';

  CountingPath::destroyed = 0;
  ShipPathComponent fresh;
  // This is the path the component holds before the failed load.
  VisPath_cl* kept = fresh.GetPath();
  {
    archive_test::ReadArchive ar(bytes);
    EXPECT_FALSE(fresh.SerializeX(*ar));
    EXPECT_FALSE(ar->IsOK());
    // The path must not be freed while the archive's loaded-objects list still points to it.
    ASSERT_EQ(CountingPath::destroyed, 0) << "freed while the archive still lists it";
    ASSERT_EQ(ar->GetLoadedObjects().size(), 1u);
    auto* made = static_cast<CountingPath*>(ar->GetLoadedObjects()[0]);
    // Nothing holds a reference to it, so the test frees it itself, acting as the loader's
    // clean-up.
    EXPECT_EQ(made->GetRefCount(), 0);
    delete made;
  }
  EXPECT_EQ(CountingPath::destroyed, 1);
  // The failed block leaves the component on its earlier path.
  EXPECT_EQ(fresh.GetPath(), kept);
}

// A ship that stops drops a path of fewer than three nodes, its AI left idle; a
// longer path is followed on and the idle AI sets sail again.
TEST_F(ShipTestWorld, AStoppingShipDropsAPathOfFewerThanThreeNodes) {
  const struct {
    int nodes;
    bool kept;
    int mode;
  } cases[] = {{0, false, AIShipComponent::AIMODE_IDLE},
               {2, false, AIShipComponent::AIMODE_IDLE},
               {3, true, AIShipComponent::AIMODE_SAILING}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nodes);
    ShipEntity* ship = MakeSloop("Sloop", 2, VisVector_cl(0, 0, 0));
    ASSERT_NE(ship, nullptr);
    ShipPathComponent* path = ship->Components<ShipPathComponent>();
    // A path component is added only if the sloop was made without one.
    if (!path) {
      path = new ShipPathComponent();
      ASSERT_TRUE(ship->AddComponent(path));
    }
    AIShipComponent* ai = ship->Components<AIShipComponent>();
    ASSERT_NE(ai, nullptr);
    // Starting idle shows whether stopping sets the ship sailing again.
    ai->SetAIMode(AIShipComponent::AIMODE_IDLE);
    path->ClearPath();
    // Nodes a step apart, far beyond the ship's reach.
    for (int i = 0; i < c.nodes; ++i) path->AddWaypoint(VisVector_cl(100.0f + 10.0f * (float)i, 0, 0), false);
    ASSERT_EQ(path->GetPath()->GetPathNodeCount(), c.nodes);

    path->OwnerStops();
    // Paths of 0 and 2 nodes are dropped; the 3-node path is kept and the AI turns to sailing.
    EXPECT_EQ(path->GetPath()->GetPathNodeCount(), c.kept ? c.nodes : 0);
    EXPECT_EQ(ai->GetAIMode(), c.mode);
    // The ship is removed so that each case starts with a fresh sloop.
    ship->Remove();
  }
}

}  // namespace
