// The bundled kraken scene played to its end with the physics running: the scripted
// frigate fires its broadsides at the tentacles rising beside it, which strike back,
// until every tentacle is dead or the frigate has sunk. And the campaign's kraken
// sea: the player's sloop, still at its start, reaches every tentacle with one
// broadside a side, the tentacles strike it, and the white whale swims across.
#include "Factories/ShipFactory.h"
#include "core/ComponentMessages.h"
#include "entities/KrakenEntity.h"
#include "entities/KrakenTentacleEntity.h"
#include "entities/ShipStats.h"
#include "support/LogCapture.h"
#include "support/ShipTestWorld.h"

#include "engine/Vision.h"
#include "engine/core/VisParticleGroupManager.h"
#include "engine/physics/vPhysXModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const float kStep = 1.0f / 60.0f;
// Ten simulated minutes at most.
const int kMaxFrames = 36000;

class KrakenSceneDataTest : public ShipTestWorld {
 protected:
  void TearDown() override {
    Vision::World.UnloadWorld();
    Vision::Game.RemoveAllEntities();
    VisParticleGroupManager_cl::GlobalManager().RemoveAllEffects();
    module.reset();
    vPhysXModule::SetInstance(nullptr);
    ShipTestWorld::TearDown();
  }

  // An engine frame as the program runs it, without drawing.
  void Frame() {
    Vision::Timer.Update();
    Vision::Callbacks.OnUpdateSceneBegin.TriggerCallbacks();
    Vision::Game.RunThinkFunctions();
    Vision::Callbacks.OnScriptThink.TriggerCallbacks();
    Vision::GetScriptManager()->Think();
    module->OnRunPhysics(kStep);
    module->FetchPhysicsResults();
    Vision::Callbacks.OnPhysicsSimulationFinished.TriggerCallbacks();
    Vision::Callbacks.OnUpdateSceneFinished.TriggerCallbacks();
    Vision::Callbacks.OnFrameUpdateLate.TriggerCallbacks();
    Vision::Game.FreeRemovedEntities();
  }

  std::unique_ptr<vPhysXModule> module;
};

TEST_F(KrakenSceneDataTest, TheShipAndTheTentaclesFightUntilOneSideIsDone) {
  LogCapture log;
  naval_scenario::StartFixedStep(20241211u, kStep);
  module = std::make_unique<vPhysXModule>();
  vPhysXModule::SetInstance(module.get());
  ASSERT_TRUE(Vision::LoadWorld("scenes\\kraken\\Kraken.vscene"));
  auto* kraken = static_cast<KrakenEntity*>(Vision::Game.SearchEntity("Kraken"));
  ASSERT_NE(kraken, nullptr);
  Frame();  // the script raises the tentacles
  ASSERT_EQ(kraken->GetTentacles().size(), 4u) << [&] {
    std::string all;
    for (const std::string& line : log.Lines()) all += line + "\n";
    return all;
  }();
  ASSERT_NE(GameManager::GetInstance()->GetPlayerEntity(), nullptr);
  const int hull = static_cast<ShipEntity*>(GameManager::GetInstance()->GetPlayerEntity())->GetStats()->GetHull().GetCurrent();

  int frames = 0;
  int wounded = 0;  // tentacles that took a ball
  for (; frames < kMaxFrames && !log.Contains("KrakenScene:"); ++frames) {
    for (KrakenTentacleEntity* t : kraken->GetTentacles())
      if (t->GetHitPoints() < KrakenTentacleEntity::kStartHitPoints) ++wounded;
    Frame();
  }
  ASSERT_TRUE(log.Contains("KrakenScene:")) << "no end after " << frames << " frames";
  EXPECT_GT(wounded, 0) << "the broadsides reach the tentacles";
  if (log.Contains("KrakenScene: every tentacle is dead")) {
    EXPECT_TRUE(kraken->GetTentacles().empty());
  } else {
    EXPECT_TRUE(log.Contains("KrakenScene: the ship has sunk"));
  }
  VisBaseEntity_cl* player = Vision::Game.SearchEntity("PlayerShip");
  if (player && !player->IsMarkedRemoved()) {
    EXPECT_LT(static_cast<ShipEntity*>(player)->GetStats()->GetHull().GetCurrent(), hull) << "the tentacles struck";
  }
}

TEST_F(KrakenSceneDataTest, InTheCampaignsKrakenSeaOneBroadsideASideReachesEveryTentacleAndTheyStrikeTheSloop) {
  naval_scenario::StartFixedStep(20241211u, kStep);
  module = std::make_unique<vPhysXModule>();
  vPhysXModule::SetInstance(module.get());
  ASSERT_TRUE(Vision::LoadWorld("scenes\\krakensea\\KrakenSea.vscene"));
  GameManager::GetInstance()->SetLocation(2);
  auto* kraken = static_cast<KrakenEntity*>(Vision::Game.SearchEntity("Kraken"));
  VisBaseEntity_cl* start = Vision::Game.SearchEntity("StartPoint");
  VisBaseEntity_cl* whale = Vision::Game.SearchEntity("WhiteWhale");
  ASSERT_TRUE(kraken && start && whale);
  // The player's sloop as the campaign puts it there: at the start point, turned
  // by 90, drifting on as a ship does without sails.
  ShipEntity* ship = ShipFactory::GetInstance()->CreateShip(
      "PlayerShip", kSloopScript, start->GetPosition(), VisVector_cl(start->GetOrientation().x + 90.0f, 0, 0), 1, 0,
      true);
  ASSERT_NE(ship, nullptr);
  ship->SendMsg(VIS_MSG_USER_SHIP_NOSAILS, 0, 0);
  const int hull = ship->GetStats()->GetHull().GetCurrent();
  const VisVector_cl whaleFrom = whale->GetPosition();
  // The game script's tick runs the scene's think.
  const auto frame = [&] {
    Frame();
    EXPECT_EQ(Run("SceneThink()"), "");
  };
  frame();
  ASSERT_EQ(kraken->GetTentacles().size(), 4u);
  const std::vector<KrakenTentacleEntity*> tentacles = kraken->GetTentacles();
  for (int i = 0; i < 60; ++i) frame();  // risen out of the water

  // One broadside a side: every tentacle takes a ball.
  ship->SendMsg(VIS_MSG_USER_CANNON_IGNITE_LEFT, 1);
  ship->SendMsg(VIS_MSG_USER_CANNON_IGNITE_RIGHT, 1);
  for (int i = 0; i < 120; ++i) frame();
  for (KrakenTentacleEntity* tentacle : tentacles)
    EXPECT_LT(tentacle->GetHitPoints(), KrakenTentacleEntity::kStartHitPoints)
        << "a tentacle at " << tentacle->GetPosition().x << ", " << tentacle->GetPosition().y << " was missed";
  // The arms hold the ship where it came in.
  EXPECT_LT((ship->GetPosition() - start->GetPosition()).GetLength(), 1.0f);

  // Within half a minute the tentacles strike the sloop lying still among them.
  for (int i = 0; i < 1800 && ship->GetStats()->GetHull().GetCurrent() == hull; ++i) frame();
  EXPECT_LT(ship->GetStats()->GetHull().GetCurrent(), hull);
  // Meanwhile the whale swims on along its line across the view.
  EXPECT_LT(whale->GetPosition().x, whaleFrom.x - 30.0f);
  EXPECT_NEAR(whale->GetPosition().y, whaleFrom.y, 1.0f);
}

}  // namespace
