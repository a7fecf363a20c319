// The towns' rare finds that serve the ship, taken aboard through their bundled
// scripts and played out on the test sloops: the powder loaded from the inventory
// makes the player's shots strike harder while it lasts, the pocket watch wound
// there slows every other ship, and from their pick-up on the music box gives hull
// back for each ship sunk and the figurehead shortens the player's reloads. The
// powder and the watch are kept unused ashore.
#include "components/CannonComponent.h"
#include "components/ShipBattleComponent.h"
#include "components/ShipMovementComponent.h"
#include "core/ComponentMessages.h"
#include "entities/CannonEntity.h"
#include "entities/CollectableEntity.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/CollectableId.h"
#include "entities/MsgPosOri.h"
#include "entities/ProjectileEntity.h"
#include "entities/ShipStats.h"
#include "support/ShipTestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const int kLand = 1;
const int kSea = 2;

class ShipArtifactsDataTest : public ShipTestWorld {
 protected:
  void SetUp() override {
    ShipTestWorld::SetUp();
    if (HasFatalFailure()) return;
    player = MakeSloop("Player", 1, VisVector_cl(0, 0, 0), 0.0f, true);
    enemy = MakeSloop("Enemy", 2, VisVector_cl(0, 60, 0));
    ASSERT_TRUE(player && enemy);
    ASSERT_EQ(GameManager::GetInstance()->GetPlayerEntity(), player);
  }

  // The item as the captain takes it aboard: made from its script beside the ship and
  // collected by it, as a find walked up to or given is.
  void Take(const char* key) {
    CollectableEntityTemplate templ;
    templ.m_sCollectableScriptFile = (std::string("scripts\\Collectables\\") + key + ".lua").c_str();
    templ.m_vPosition = player->GetPosition();
    auto* item = dynamic_cast<CollectableEntity*>(Vision::Game.CreateEntity(templ));
    ASSERT_NE(item, nullptr);
    item->Collect(player);
    ASSERT_TRUE(item->DoCollect());
    ASSERT_NE(GameSessionManager::GetInstance()->GetCollectableByName(key), nullptr) << key;
  }
  // The inventory's Activate, ashore and then at sea: ashore the item is kept unused,
  // at sea it runs and then cools down, and is kept.
  static void UseAshoreThenAtSea(const char* key, int id) {
    ArtifactManager* artifacts = ArtifactManager::GetInstance();
    GameSessionManager* session = GameSessionManager::GetInstance();
    EXPECT_FALSE(artifacts->IsActive(id)) << "kept until used";
    GameManager::GetInstance()->SetLocation(kLand);
    ASSERT_TRUE(session->UseCollectableByName(key));
    EXPECT_FALSE(artifacts->IsActive(id)) << "not ashore";
    EXPECT_FALSE(artifacts->IsArtifactInCooldown(id));
    GameManager::GetInstance()->SetLocation(kSea);
    ASSERT_TRUE(session->UseCollectableByName(key));
    EXPECT_TRUE(artifacts->IsActive(id));
    EXPECT_TRUE(artifacts->IsArtifactInCooldown(id));
    EXPECT_NE(session->GetCollectableByName(key), nullptr) << "kept";
  }

  // A hit of the given damage by a projectile the shooter fired, never critical.
  void Hit(ShipEntity* target, VisBaseEntity_cl* shooter, float damage) {
    auto* projectile = static_cast<ProjectileEntity*>(Vision::Game.CreateEntity("ProjectileEntity", VisVector_cl()));
    projectile->SetShooter(shooter);
    MsgPosOri record;
    record.entity = projectile;
    target->Components<ShipBattleComponent>()->TakeHit(damage, 2, damage, 0.0f, 1.0f, true,
                                                       reinterpret_cast<INT_PTR>(&record), 0);
    projectile->Remove();
  }
  static int Hull(ShipEntity* ship) { return ship->GetStats()->GetHull().GetCurrent(); }
  static int Sails(ShipEntity* ship) { return ship->GetStats()->GetSails().GetCurrent(); }
  static void Repair(ShipEntity* ship) {
    ship->GetStats()->GetHull().SetCurrent(ship->GetStats()->GetHull().GetMaximum());
    ship->GetStats()->GetSails().SetCurrent(ship->GetStats()->GetSails().GetMaximum());
  }

  static std::vector<CannonComponent*> Cannons(ShipEntity* ship) {
    std::vector<CannonComponent*> found;
    for (int i = 0; i < ship->GetNumChildren(); ++i) {
      auto* child = dynamic_cast<CannonEntity*>(ship->GetChild(i));
      if (CannonComponent* cannon = child ? child->Components<CannonComponent>() : nullptr) found.push_back(cannon);
    }
    return found;
  }
  // The reload a broadside cannon of the ship starts on a fixed draw.
  static float Reload(ShipEntity* ship) {
    for (CannonComponent* cannon : Cannons(ship)) {
      if (cannon->GetCannonGroup() == CANNON_GROUP_SPECIAL) continue;
      VSeedRandom(99u);
      cannon->Reload(CANNON_GROUP_ALL);
      const float delay = cannon->GetReloadDelay();
      cannon->SetReloadDelay(0.0f);
      cannon->SetReloadDelayMax(0.0f);
      return delay;
    }
    ADD_FAILURE() << "no broadside cannon";
    return 0.0f;
  }

  ShipEntity* player = nullptr;
  ShipEntity* enemy = nullptr;
};

// Dry powder: half as hard again, the player's shots only, for 30 s; ashore it is
// kept unused.
TEST_F(ShipArtifactsDataTest, PowderLoadedAtSeaMakesThePlayersShotsStrikeHarderWhileItLasts) {
  ArtifactManager* artifacts = ArtifactManager::GetInstance();
  for (ShipEntity* ship : {player, enemy}) ship->Components<ShipBattleComponent>()->SetArmor(0);
  Hit(enemy, player, 10.0f);
  EXPECT_EQ(Hull(enemy), 120 - 10);
  EXPECT_EQ(Sails(enemy), 60 - 10);
  Repair(enemy);

  ASSERT_NO_FATAL_FAILURE(Take("Powder"));
  ASSERT_NO_FATAL_FAILURE(UseAshoreThenAtSea("Powder", POWDER));

  Hit(enemy, player, 10.0f);
  EXPECT_EQ(Hull(enemy), 120 - 15);
  EXPECT_EQ(Sails(enemy), 60 - 15);
  // The enemy's shots are as before.
  Hit(player, enemy, 10.0f);
  EXPECT_EQ(Hull(player), 120 - 10);
  EXPECT_EQ(Sails(player), 60 - 10);

  // Its half minute over, the player's shots are as before.
  Repair(enemy);
  Frames(31 * 60);
  EXPECT_FALSE(artifacts->IsActive(POWDER));
  Hit(enemy, player, 10.0f);
  EXPECT_EQ(Hull(enemy), 120 - 10);
}

// The music box: from its pick-up on, a ship sunk gives the player's ship a tenth of
// its hull back.
TEST_F(ShipArtifactsDataTest, MusicBoxKeptAboardGivesATenthOfTheHullBackForEachShipSunk) {
  player->GetStats()->GetHull().SetCurrent(50);
  ShipEntity* second = MakeSloop("Second", 2, VisVector_cl(60, 60, 0));
  ASSERT_NE(second, nullptr);
  Hit(second, player, 500.0f);
  ASSERT_TRUE(second->Components<ShipBattleComponent>()->IsSinking());
  EXPECT_EQ(Hull(player), 50) << "nothing without it";

  ASSERT_NO_FATAL_FAILURE(Take("Djbox"));
  EXPECT_TRUE(ArtifactManager::GetInstance()->IsActive(DJBOX));
  EXPECT_EQ(ArtifactManager::GetInstance()->GetTimeRemaining(), 0.0f) << "no timer runs";
  Hit(enemy, player, 500.0f);
  ASSERT_TRUE(enemy->Components<ShipBattleComponent>()->IsSinking());
  EXPECT_EQ(Hull(player), 50 + 12);
}

// The figurehead: from its pick-up on, the player's cannons reload a fifth sooner;
// the enemy's do not.
TEST_F(ShipArtifactsDataTest, FigureheadKeptAboardShortensThePlayersReloadsByAFifth) {
  Frame();  // the cannons take their ships' reload factors
  const float plain = Reload(player), enemyPlain = Reload(enemy);
  ASSERT_GT(plain, 0.0f);

  ASSERT_NO_FATAL_FAILURE(Take("Figurehead"));
  EXPECT_TRUE(ArtifactManager::GetInstance()->IsActive(FIGUREHEAD));
  EXPECT_FLOAT_EQ(Reload(player), 0.8f * plain);
  EXPECT_FLOAT_EQ(Reload(enemy), enemyPlain);
}

// The pocket watch: wound at sea, every other ship sails a third slower for 20 s,
// the player's as fast as before; ashore it is kept unused.
TEST_F(ShipArtifactsDataTest, PocketWatchWoundAtSeaSlowsEveryOtherShipWhileItLasts) {
  ArtifactManager* artifacts = ArtifactManager::GetInstance();
  ShipMovementComponent* mine = player->Components<ShipMovementComponent>();
  ShipMovementComponent* theirs = enemy->Components<ShipMovementComponent>();
  ASSERT_TRUE(mine && theirs);
  player->SendMsg(VIS_MSG_USER_SHIP_FULLSAILS);
  enemy->SendMsg(VIS_MSG_USER_SHIP_FULLSAILS);
  Frames(10 * 60);  // both up to their full-sail speed
  const float myPace = mine->GetLastForwardSpeed(), theirPace = theirs->GetLastForwardSpeed();
  ASSERT_GT(theirPace, 0.0f);

  ASSERT_NO_FATAL_FAILURE(Take("Pocketwatch"));
  ASSERT_NO_FATAL_FAILURE(UseAshoreThenAtSea("Pocketwatch", POCKETWATCH));
  Frame();
  EXPECT_NEAR(theirs->GetLastForwardSpeed(), theirPace * (1.0f - 0.33f), 1e-3f);
  EXPECT_FLOAT_EQ(mine->GetLastForwardSpeed(), myPace);

  Frames(21 * 60);
  EXPECT_FALSE(artifacts->IsActive(POCKETWATCH));
  EXPECT_FLOAT_EQ(theirs->GetLastForwardSpeed(), theirPace);
}

}  // namespace
