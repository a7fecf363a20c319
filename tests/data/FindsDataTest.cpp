// The things a player finds in the bundled campaign, where a whole run through the
// program does not reach them: Saltmarsh rebuilds and restocks a storehouse burnt
// on an earlier visit, the towns let the hero into their shops again, and the
// shipwright's casks the harbour master's errand sets afloat lie in open water
// within the compass's reach of Saltmarsh, clear of the ways the campaign's ships
// sail to the marked places.
#include "Managers/RadarManager.h"
#include "Missions/MissionManager.h"
#include "Managers/TownManager.h"
#include "components/DestructableBuildingComponent.h"
#include "components/SpecialBuildingComponent.h"
#include "components/StorageComponentProto.h"
#include "core/GameManager.h"
#include "entities/BuildingBaseEntity.h"
#include "entities/CollectableEntity.h"
#include "entities/TownEntity.h"

#include "support/LandBattleWorld.h"
#include "support/MissionCatalogues.h"

#include "engine/Vision.h"
#include "engine/core/VScriptManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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
TEST_F(FindsDataTest, ATownsShopsCanBeEnteredAgainOnTheNextVisit) {
  struct Case {
    const char* scene;
    const char* town;
    int shops;
  };
  const Case cases[] = {{"scenes\\town_harbour\\town_harbour.vscene", "town_saltmarsh", 5},
                        {"scenes\\stronghold_pirate\\stronghold_pirate.vscene", "stronghold_pirate", 5}};
  ASSERT_TRUE(m_world.StartScene(kDt, 3, cases[0].scene));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    ASSERT_TRUE(Vision::LoadWorld(c.scene));
    TownManager* towns = TownManager::GetInstance();
    towns->SaveState(c.town);
    towns->LoadState(c.town);
    int shops = 0;
    for (VisBaseEntity_cl* e : Vision::Game.GetEntities()) {
      if (!e || e->IsMarkedRemoved() || !e->Components<SpecialBuildingComponent>()) continue;
      ++shops;
      EXPECT_EQ(e->GetTraceAccuracy(), VIS_TRACEACC_POLYGONS) << e->GetObjectKey();
    }
    EXPECT_EQ(shops, c.shops);
  }
}

// The squared distance from p to the segment from a to b, in the sea plane.
float SegmentDistance(const VisVector_cl& p, const VisVector_cl& a, const VisVector_cl& b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  float t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
  t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

TEST_F(FindsDataTest, TheHarbourMastersErrandSetsTheCasksAfloatOnceInOpenWaterWithinTheCompasssReach) {
  ASSERT_TRUE(m_world.StartScene(kDt, 3, "scenes\\world01\\World.vscene"));
  GameManager::GetInstance()->SetLocation(0);
  mission_catalogues::LoadBundled();
  MissionManager& missions = MissionManager::GlobalManager();
  auto casks = [] {
    std::vector<CollectableEntity*> found;
    for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
      if (e && !e->IsMarkedRemoved() && e->IsOfType(CollectableEntity::GetClassTypeId()) &&
          static_cast<CollectableEntity*>(e)->GetCollectableTypeVString() == "Blueprint")
        found.push_back(static_cast<CollectableEntity*>(e));
    return found;
  };

  // Ashore in Saltmarsh the first story mission is done and the errand follows; the
  // casks float from the next entry of the world map on, once.
  missions.AddOngoingStoryMission(missions.GetStoryMissions()[0]);
  TownManager::GetInstance()->GetCurrentTownInfo().name = "town_saltmarsh";
  missions.EnterScene();
  missions.Update();
  ASSERT_TRUE(missions.IsMissionOngoing(21));
  EXPECT_TRUE(casks().empty());
  TownManager::GetInstance()->GetCurrentTownInfo().name = "";
  missions.EnterScene();
  missions.EnterScene();
  const std::vector<CollectableEntity*> afloat = casks();
  // Two: the frigate for sale at Saltmarsh is unlocked for two.
  ASSERT_EQ(afloat.size(), 2u);

  // Where the player's ship comes out of Saltmarsh, and the compass's reach.
  const VisVector_cl saltmarshExit(295, 0, 0);
  const float compassReach = 400.0f;
  const VisVector_cl start(0, 0, 0);
  // The places the campaign's ships sail to from the start: a cask beside their way
  // would be picked up in passing.
  const VisVector_cl marked[] = {{320, 0, 0},    {0, 200, 0},    {-300, -300, 0}, {200, -250, 0},
                                 {250, 300, 0},  {-400, 320, 0}, {-520, -400, 0}};
  for (CollectableEntity* cask : afloat) {
    const VisVector_cl at = cask->GetPosition();
    SCOPED_TRACE(testing::Message() << at.x << ", " << at.y);
    EXPECT_TRUE(cask->GetSave()) << "saved with the world, so that one fished out stays gone";
    EXPECT_TRUE(cask->IsHighlightRunning());
    EXPECT_LT(std::hypot(at.x - saltmarshExit.x, at.y - saltmarshExit.y), compassReach);
    // Deep water, well below the keels.
    EXPECT_LT(Vision::World.GetHeightAtWorldPos(at.x, at.y), -5.0f);
    for (const VisVector_cl& place : marked) EXPECT_GT(SegmentDistance(at, start, place), 30.0f);
  }
  missions.ClearLists(true);
  missions.UnloadMissionScripts();
  missions.DeregisterCallbacks();
}

}  // namespace
