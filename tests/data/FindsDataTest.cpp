// The things a player finds in the bundled campaign, where a whole run through the
// program does not reach them: Saltmarsh rebuilds and restocks a storehouse burnt
// on an earlier visit and lets the hero into its shops again.
#include "Managers/RadarManager.h"
#include "Managers/TownManager.h"
#include "components/DestructableBuildingComponent.h"
#include "components/SpecialBuildingComponent.h"
#include "components/StorageComponentProto.h"
#include "core/GameManager.h"
#include "entities/BuildingBaseEntity.h"
#include "entities/CollectableEntity.h"
#include "entities/TownEntity.h"

#include "support/LandBattleWorld.h"

#include "engine/Vision.h"
#include "engine/core/VScriptManager.h"

#include <gtest/gtest.h>


namespace {

const float kDt = 1.0f / 30.0f;

class FindsDataTest : public ::testing::Test {
 protected:
  void TearDown() override {
    TownManager::CleanInstance();
    RadarManager::CleanInstance();
    m_world.Stop();
  }

  static BuildingBaseEntity* Building(const char* key) {
    VisBaseEntity_cl* e = Vision::Game.SearchEntity(key);
    return e && e->IsOfType(BuildingBaseEntity::GetClassTypeId()) ? static_cast<BuildingBaseEntity*>(e) : nullptr;
  }

  static int Stored(const char* key) {
    BuildingBaseEntity* building = Building(key);
    StorageComponentProto* storage = building ? building->Components<StorageComponentProto>() : nullptr;
    return storage ? (int)storage->GetCollectableCount() : -1;
  }

  LandBattleWorld m_world;
};

TEST_F(FindsDataTest, SaltmarshRebuildsAndRestocksAStorehouseBurntOnTheVisitBefore) {
  ASSERT_TRUE(m_world.StartScene(kDt, 3, "scenes\\town_harbour\\town_harbour.vscene"));
  // Ashore in Saltmarsh, as the town manager enters it.
  auto* town = static_cast<TownEntity*>(Vision::Game.CreateEntity(
      "TownEntity", VisVector_cl(0, 0, 0), nullptr, "m_sTownScript=\"scripts\\towns\\saltmarsh.lua\""));
  ASSERT_NE(town, nullptr);
  IVScriptInstance* script = Vision::GetScriptManager()->GetScriptInstance(town);
  ASSERT_NE(script, nullptr);
  TownManager* towns = TownManager::GetInstance();
  auto enter = [&] {
    towns->GetCurrentTownInfo().name = "town_saltmarsh";
    towns->GetCurrentTownInfo().town = town;
    return script->ExecuteFunctionArg("InitTown", "*");
  };

  // The first visit stocks both storehouses.
  ASSERT_TRUE(enter());
  EXPECT_EQ(Stored("Warehouse"), 2);
  EXPECT_EQ(Stored("Storehouse"), 2);

  // The warehouse burns down: its barrels roll out and it holds none.
  Building("Warehouse")->SendMsg(201, 5000);
  ASSERT_FALSE(Building("Warehouse")->IsAlive());
  VisEntityCollection_cl barrels;
  Vision::Game.SearchEntity("Collectable_dropped_by_ship", barrels);
  EXPECT_EQ(barrels.GetNumEntries(), 2);

  // The player leaves and comes back: the town's buildings as he left them, then the
  // town script's entry, which rebuilds the warehouse and restocks it to the one
  // barrel its two storehouses held on average.
  towns->ExitTown();
  int average = 0;
  ASSERT_TRUE(town->GetScriptValue("iCurrentItemsInBuilding", average));
  EXPECT_EQ(average, 1);
  towns->LoadState("town_saltmarsh");
  ASSERT_NE(Building("Warehouse"), nullptr);
  ASSERT_FALSE(Building("Warehouse")->IsAlive());
  ASSERT_TRUE(enter());
  EXPECT_TRUE(Building("Warehouse")->IsAlive());
  EXPECT_NE(Building("Warehouse")->GetVisibleBitmask(), 0u);
  EXPECT_EQ(Stored("Warehouse"), 1);
  EXPECT_EQ(Stored("Storehouse"), 2);
}

// Back from the town's stream on the next visit, the buildings a hero goes into are
// still picked by their polygons, so that a click on one sends him in again.
TEST_F(FindsDataTest, SaltmarshsShopsCanBeEnteredAgainOnTheNextVisit) {
  ASSERT_TRUE(m_world.StartScene(kDt, 3, "scenes\\town_harbour\\town_harbour.vscene"));
  TownManager* towns = TownManager::GetInstance();
  towns->SaveState("town_saltmarsh");
  towns->LoadState("town_saltmarsh");
  int shops = 0;
  for (VisBaseEntity_cl* e : Vision::Game.GetEntities()) {
    if (!e || e->IsMarkedRemoved() || !e->Components<SpecialBuildingComponent>()) continue;
    ++shops;
    EXPECT_EQ(e->GetTraceAccuracy(), VIS_TRACEACC_POLYGONS) << e->GetObjectKey();
  }
  EXPECT_EQ(shops, 5);
}

}  // namespace
