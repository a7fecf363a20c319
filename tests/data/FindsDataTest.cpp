// The things a player finds in the bundled campaign, where a whole run through the
// program does not reach them: Saltmarsh and Fort Amber rebuild and restock a storehouse burnt
// on an earlier visit, the towns let the hero into their shops again, and the
// shipwright's casks the harbour master's errand sets afloat lie in open water
// within the compass's reach of Saltmarsh, clear of the ways the campaign's ships
// sail to the marked places. The corsair captain who joins at Saltmarsh's tavern
// fights at Fort Amber and levels up, with his sound and his message. The towns'
// rare finds glow where they lie, land in the inventory when the hero walks up, and
// take their effect, lasting from the pick-up or drawn from the inventory.
#include "Managers/AchievementManager.h"
#include "Managers/ArtifactManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/RadarManager.h"
#include "Missions/MissionManager.h"
#include "Managers/TownManager.h"
#include "components/CarryComponent.h"
#include "components/DestructableBuildingComponent.h"
#include "components/SpawnerBaseComponent.h"
#include "components/SpecialBuildingComponent.h"
#include "components/SpeechComponent.h"
#include "components/StorageComponentProto.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/ComponentMessages.h"
#include "core/RtsManager.h"
#include "entities/BuildingBaseEntity.h"
#include "entities/CollectableEntity.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/CollectableId.h"
#include "entities/HeroStats.h"
#include "entities/PlayerStats.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierStats.h"
#include "entities/TownEntity.h"
#include "entities/UnitEntityTemplate.h"
#include "Managers/LocalizationTable.h"
#include "gui/CeguiCompat.h"
#include "gui/FrameInGameMessages.h"
#include "gui/FrameSpeechBubble.h"
#include "gui/GUIManager.h"
#include "util/Navigation.h"

#include "support/LandBattleWorld.h"
#include "support/MissionCatalogues.h"
#include "support/ScopedRadarGui.h"

#include "engine/Vision.h"
#include "engine/core/VScriptManager.h"
#include "engine/os/VOs.h"
#include "engine/sound/VSoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string>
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

  // The bundled towns with storehouses, the two of each, and what each holds on the
  // first visit.
  struct StorehouseTown {
    const char* scene;
    int sceneType;
    const char* script;
    const char* name;
    const char* storehouses[2];
    int firstStock;
  };
  static std::vector<StorehouseTown> StorehouseTowns() {
    return {{"scenes\\town_harbour\\town_harbour.vscene", 3, "scripts\\towns\\saltmarsh.lua", "town_saltmarsh",
             {"Warehouse", "Storehouse"}, 2},
            {"scenes\\fort_amber\\fort_amber.vscene", 5, "scripts\\towns\\fort_amber.lua", "colony_fort_amber",
             {"StorehouseNorth", "StorehouseSouth"}, 3}};
  }

  // The town's scene, and its town entity with its script.
  static TownEntity* LoadTown(const StorehouseTown& t) {
    EXPECT_TRUE(Vision::LoadWorld(t.scene));
    const std::string params = std::string("m_sTownScript=\"") + t.script + "\"";
    auto* town = static_cast<TownEntity*>(
        Vision::Game.CreateEntity("TownEntity", VisVector_cl(0, 0, 0), nullptr, params.c_str()));
    EXPECT_NE(town, nullptr);
    EXPECT_NE(town ? Vision::GetScriptManager()->GetScriptInstance(town) : nullptr, nullptr);
    return town;
  }

  // Ashore, as the town manager enters the town: the town script's entry.
  static bool Enter(TownEntity* town, const StorehouseTown& t) {
    TownInfo& info = TownManager::GetInstance()->GetCurrentTownInfo();
    info.name = t.name;
    info.sceneType = t.sceneType;
    info.town = town;
    IVScriptInstance* script = town ? Vision::GetScriptManager()->GetScriptInstance(town) : nullptr;
    return script && script->ExecuteFunctionArg("InitTown", "*");
  }

  // The barrels a burnt building dropped.
  static int Barrels() {
    VisEntityCollection_cl barrels;
    Vision::Game.SearchEntity("Collectable_dropped_by_ship", barrels);
    return (int)barrels.GetNumEntries();
  }

  LandBattleWorld m_world;
};

// Saltmarsh and Fort Amber alike: each arrival stands burnt storehouses up again and
// stocks them to what the town's storehouses held on average when the player left.
TEST_F(FindsDataTest, ATownRebuildsAndRestocksAStorehouseBurntOnTheVisitBefore) {
  ASSERT_TRUE(m_world.StartScene(kDt, 3, StorehouseTowns()[0].scene));
  for (const StorehouseTown& c : StorehouseTowns()) {
    SCOPED_TRACE(c.name);
    TownEntity* town = LoadTown(c);
    ASSERT_NE(town, nullptr);
    const char* burnt = c.storehouses[0];
    const char* spared = c.storehouses[1];

    // The first visit stocks both storehouses.
    ASSERT_TRUE(Enter(town, c));
    EXPECT_EQ(Stored(burnt), c.firstStock);
    EXPECT_EQ(Stored(spared), c.firstStock);

    // One burns down: its barrels roll out and it holds none.
    Building(burnt)->SendMsg(201, 5000);
    ASSERT_FALSE(Building(burnt)->IsAlive());
    EXPECT_EQ(Barrels(), c.firstStock);

    // The player leaves and comes back: the town's buildings as he left them, then the
    // town script's entry, which rebuilds the burnt one and restocks it to what the
    // two held on average.
    TownManager* towns = TownManager::GetInstance();
    towns->ExitTown();
    int average = 0;
    ASSERT_TRUE(town->GetScriptValue("iCurrentItemsInBuilding", average));
    EXPECT_EQ(average, c.firstStock / 2);
    towns->LoadState(c.name);
    ASSERT_NE(Building(burnt), nullptr);
    ASSERT_FALSE(Building(burnt)->IsAlive());
    ASSERT_TRUE(Enter(town, c));
    EXPECT_TRUE(Building(burnt)->IsAlive());
    EXPECT_NE(Building(burnt)->GetVisibleBitmask(), 0u);
    EXPECT_EQ(Stored(burnt), c.firstStock / 2);
    EXPECT_EQ(Stored(spared), c.firstStock);
    towns->ExitTown();
  }
}

// Storehouses that all burnt leave an average of none: on the next visit they stand
// again with a barrel each, which rolls out when they burn again, and so on the visit
// after.
TEST_F(FindsDataTest, StorehousesAllBurntStandAgainAndPayOnEachLaterVisit) {
  ASSERT_TRUE(m_world.StartScene(kDt, 3, StorehouseTowns()[0].scene));
  for (const StorehouseTown& c : StorehouseTowns()) {
    SCOPED_TRACE(c.name);
    TownEntity* town = LoadTown(c);
    ASSERT_NE(town, nullptr);
    TownManager* towns = TownManager::GetInstance();
    for (int visit = 1; visit <= 3; ++visit) {
      SCOPED_TRACE(visit);
      ASSERT_TRUE(Enter(town, c));
      int held = 0;
      for (const char* key : c.storehouses) {
        ASSERT_NE(Building(key), nullptr) << key;
        EXPECT_TRUE(Building(key)->IsAlive()) << key;
        EXPECT_NE(Building(key)->GetVisibleBitmask(), 0u) << key;
        EXPECT_EQ(Stored(key), visit == 1 ? c.firstStock : 1) << key;
        held += Stored(key);
        Building(key)->SendMsg(201, 5000);
        ASSERT_FALSE(Building(key)->IsAlive()) << key;
      }
      EXPECT_EQ(Barrels(), held) << "what they held rolled out";
      // The barrels go with the scene; the player leaves with both burnt.
      VisEntityCollection_cl barrels;
      Vision::Game.SearchEntity("Collectable_dropped_by_ship", barrels);
      for (int i = 0; i < barrels.GetNumEntries(); ++i) barrels.GetEntry(i)->Remove();
      towns->ExitTown();
      int average = -1;
      ASSERT_TRUE(town->GetScriptValue("iCurrentItemsInBuilding", average));
      EXPECT_EQ(average, 0);
      Vision::Game.FreeRemovedEntities();
      towns->LoadState(c.name);
    }
  }
}

// Achievement 12 counts the money a fallen building drops: Saltmarsh stocks its
// storehouse with barrels of coins on the first visit, and a purse stored there is
// money as well.
TEST_F(FindsDataTest, AStorehouseBurntWithItsMoneyCountsItTowardsTheLootedMoney) {
  const int kLootedMoney = 12;
  const StorehouseTown saltmarsh = StorehouseTowns()[0];
  ASSERT_TRUE(m_world.StartScene(kDt, 3, saltmarsh.scene));
  TownEntity* town = LoadTown(saltmarsh);
  ASSERT_TRUE(Enter(town, saltmarsh));
  ASSERT_EQ(Stored("Warehouse"), 2);
  TownManager* towns = TownManager::GetInstance();

  StorageComponentProto* storage = Building("Warehouse")->Components<StorageComponentProto>();
  auto* purse = new CollectableEntityTemplate();
  purse->m_sCollectableScriptFile = "scripts\\Collectables\\Money.lua";
  purse->TakeFromScript();
  storage->AddCollectable(purse);
  for (unsigned i = 0; i < storage->GetCollectableCount(); ++i)
    EXPECT_STREQ(storage->GetCollectable(i)->m_sType.AsChar(), "Money") << i;

  AchievementManager* achievements = AchievementManager::GetInstance();
  float before = 0.0f;
  achievements->GetValue(kLootedMoney, before);
  Building("Warehouse")->SendMsg(201, 5000);
  ASSERT_FALSE(Building("Warehouse")->IsAlive());
  float after = 0.0f;
  ASSERT_TRUE(achievements->GetValue(kLootedMoney, after));
  EXPECT_FLOAT_EQ(after - before, 3.0f);
  // What rolled out is money as it was stored.
  VisEntityCollection_cl dropped;
  Vision::Game.SearchEntity("Collectable_dropped_by_ship", dropped);
  ASSERT_EQ((int)dropped.GetNumEntries(), 3);
  for (int i = 0; i < dropped.GetNumEntries(); ++i)
    EXPECT_STREQ(static_cast<CollectableEntity*>(dropped.GetEntry(i))->GetCollectableType(), "Money");
  towns->ExitTown();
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

// The finds the town scripts lay out as a scene is entered (Finds.lua), measured
// against the walks a first visit makes from the landing, where the hero starts.
class TownFindsDataTest : public FindsDataTest {
 protected:
  struct Town {
    const char* scene;
    const char* collisionMap;
    int sceneType;
    const char* script;
    const char* name;
    // Where a first visit walks from the landing: to these entities, and on from the
    // first stop (Fort Amber's gate) to the last ones.
    std::vector<const char*> goals;
    VisVector_cl via;
    std::vector<const char*> beyond;
    // What its first visit finds lying about.
    std::multiset<std::string> firstFinds;
  };

  struct Walk {
    VisVector_cl from, to;
  };

  static std::vector<Town> Towns() {
    return {{"scenes\\town_harbour\\town_harbour.vscene", "scenes\\town_harbour\\CollisionMap.dds", 3,
             "scripts\\towns\\saltmarsh.lua", "town_saltmarsh",
             {"Shipyard", "Alchemist", "Tavern", "TradingPost", "Mansion"}, VisVector_cl(0, 0, 0), {},
             {"Money", "MessageBottle"}},
            // The fort's gate is the gap in its west wall.
            {"scenes\\fort_amber\\fort_amber.vscene", "scenes\\fort_amber\\CollisionMap.dds", 5,
             "scripts\\towns\\fort_amber.lua", "colony_fort_amber", {"Shipyard", "Prison", "Sentries"},
             VisVector_cl(-24, 0, 0), {"StorehouseNorth", "StorehouseSouth"}, {"Money", "RumPotion"}}};
  }

  // Loads the town's scene with its town entity; the landing is where its mark sets
  // the hero down.
  void Arrive(const Town& town) {
    ASSERT_TRUE(Vision::LoadWorld(town.scene));
    GameManager::GetInstance()->GetNavigation()->LoadMap(town.collisionMap);
    VisBaseEntity_cl* mark = Vision::Game.SearchEntity("PlayerCharacter");
    ASSERT_NE(mark, nullptr);
    m_landing = mark->GetPosition();
    m_walks.clear();
    for (const char* goal : town.goals) m_walks.push_back({m_landing, Entity(goal)});
    if (!town.beyond.empty()) m_walks.push_back({m_landing, town.via});
    for (const char* goal : town.beyond) m_walks.push_back({town.via, Entity(goal)});
    const std::string params = std::string("m_sTownScript=\"") + town.script + "\"";
    m_town = static_cast<TownEntity*>(
        Vision::Game.CreateEntity("TownEntity", VisVector_cl(0, 0, 0), nullptr, params.c_str()));
    ASSERT_NE(m_town, nullptr);
  }

  // The player's hero set down there; his sight is his view range.
  SoldierEntity* SpawnHero(const VisVector_cl& at) {
    GameSessionManager* session = GameSessionManager::GetInstance();
    session->SpawnHero(session->GetPlayer(), at);
    SoldierEntity* hero = RtsManager::GlobalManager().GetPlayer()->GetPlayerCharacter()->GetSoldierAtIndex(0);
    m_sight = hero->GetStats()->m_CombatSkills.m_fViewRange;
    return hero;
  }

  static VisVector_cl Entity(const char* key) {
    VisBaseEntity_cl* e = Vision::Game.SearchEntity(key);
    EXPECT_NE(e, nullptr) << key;
    return e ? e->GetPosition() : VisVector_cl(0, 0, 0);
  }

  // One entry of the town's scene, as the town manager makes it: the finds of the
  // visit before went with the scene.
  bool Enter(const Town& town) {
    for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
      if (e && !e->IsMarkedRemoved() && e->IsOfType(CollectableEntity::GetClassTypeId())) e->Remove();
    Vision::Game.FreeRemovedEntities();
    TownManager* towns = TownManager::GetInstance();
    towns->GetCurrentTownInfo().name = town.name;
    towns->GetCurrentTownInfo().sceneType = town.sceneType;
    towns->GetCurrentTownInfo().town = m_town;
    IVScriptInstance* script = Vision::GetScriptManager()->GetScriptInstance(m_town);
    return script && script->ExecuteFunctionArg("InitTown", "*");
  }

  static std::vector<CollectableEntity*> Lying(const std::set<std::string>& keys) {
    std::vector<CollectableEntity*> found;
    for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
      if (e && !e->IsMarkedRemoved() && e->IsOfType(CollectableEntity::GetClassTypeId()) &&
          keys.count(e->GetEntityKey()))
        found.push_back(static_cast<CollectableEntity*>(e));
    return found;
  }

  float WalkDistance(const VisVector_cl& p) const {
    float nearest = 1e9f;
    for (const Walk& w : m_walks) nearest = std::min(nearest, SegmentDistance(p, w.from, w.to));
    return nearest;
  }
  bool InSightOfAWalk(const VisVector_cl& p) const { return WalkDistance(p) <= m_sight; }

  // Where a soldier sent at it can get to, lying on the ground.
  static void ExpectReachable(const CollectableEntity* find) {
    const VisVector_cl at = find->GetPosition();
    EXPECT_TRUE(GameManager::GetInstance()->GetNavigation()->IsWalkableAt(at));
    EXPECT_NEAR(at.z, Vision::World.GetHeightAtWorldPos(at.x, at.y), 0.25f);
  }

  VisVector_cl m_landing;
  std::vector<Walk> m_walks;
  float m_sight = 0.0f;
  TownEntity* m_town = nullptr;
};

const std::set<std::string> kEverydayFinds = {"Money", "MessageBottle", "Banana", "RumPotion"};
const std::set<std::string> kRareFinds = {"Scimitar", "Strawhat",   "Amulet",     "Compass",     "Dolly",
                                          "Powder",   "Djbox",      "Figurehead", "Pocketwatch", "Acdc"};

// Stepping ashore the first time, the hero sees a purse from the landing and a bottle
// (of rum, at Fort Amber) from his walks to the shops; both glow, lie off his ways, so
// that nobody picks one up in passing, and a man sent at one, or the hero, reaches it.
TEST_F(TownFindsDataTest, AFirstVisitFindsAPurseAndABottleWithinTheHerosSightOfHisWalksFromTheLanding) {
  ASSERT_TRUE(m_world.StartScene(kDt, 3, Towns()[0].scene));
  for (const Town& town : Towns()) {
    SCOPED_TRACE(town.name);
    ASSERT_NO_FATAL_FAILURE(Arrive(town));
    SpawnHero(m_landing);
    ASSERT_GT(m_sight, 0.0f);
    ASSERT_TRUE(Enter(town));
    std::multiset<std::string> keys;
    bool seenFromTheLanding = false;
    for (CollectableEntity* find : Lying(kEverydayFinds)) {
      SCOPED_TRACE(find->GetEntityKey());
      keys.insert(find->GetEntityKey());
      const VisVector_cl at = find->GetPosition();
      seenFromTheLanding |= std::hypot(at.x - m_landing.x, at.y - m_landing.y) <= m_sight;
      EXPECT_TRUE(InSightOfAWalk(at)) << at.x << ", " << at.y;
      EXPECT_GT(WalkDistance(at), find->GetPickDistanceLand()) << "not picked up in passing";
      EXPECT_TRUE(find->IsHighlightRunning());
      EXPECT_EQ(find->IsCarriable(), std::string(find->GetEntityKey()) != "RumPotion") << "rum the hero takes himself";
      ExpectReachable(find);
    }
    EXPECT_EQ(keys, town.firstFinds);
    EXPECT_TRUE(seenFromTheLanding);
    EXPECT_TRUE(Lying(kRareFinds).empty()) << "rare finds start with the second visit";
    // Its later visits hold one everyday find, beside a walk too.
    ASSERT_TRUE(Enter(town));
    const std::vector<CollectableEntity*> later = Lying(kEverydayFinds);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_TRUE(InSightOfAWalk(later[0]->GetPosition()));
    EXPECT_GT(WalkDistance(later[0]->GetPosition()), later[0]->GetPickDistanceLand());
  }
}

// A rare find the captain lacks lies beside his walks at the latest on the third visit;
// the harbour master's compass, which he owns, is never one of them.
TEST_F(TownFindsDataTest, OverAFewVisitsARareFindTheCaptainLacksTurnsUpBesideHisWalks) {
  ASSERT_TRUE(m_world.StartScene(kDt, 3, Towns()[0].scene));
  for (const Town& town : Towns()) {
    SCOPED_TRACE(town.name);
    ASSERT_NO_FATAL_FAILURE(Arrive(town));
    SpawnHero(m_landing);
    if (!GameSessionManager::GetInstance()->GetCollectableByName("Compass"))
      ArtifactManager::GetInstance()->GiveArtifact(COMPASS, -1, -1);
    ASSERT_NE(GameSessionManager::GetInstance()->GetCollectableByName("Compass"), nullptr);
    int rare = 0;
    for (int visit = 1; visit <= 3; ++visit) {
      ASSERT_TRUE(Enter(town));
      for (CollectableEntity* find : Lying(kRareFinds)) {
        SCOPED_TRACE(find->GetEntityKey());
        ++rare;
        EXPECT_STRNE(find->GetEntityKey(), "Compass");
        EXPECT_TRUE(InSightOfAWalk(find->GetPosition()));
        EXPECT_TRUE(find->IsHighlightRunning());
        ExpectReachable(find);
      }
    }
    EXPECT_GE(rare, 1);
  }
}

const std::set<std::string> kIngredients = {"WaterLily", "Duckweed", "Dandelion", "Orchid",
                                            "Sulfur",    "Azurite",  "RedHerring", "SilverTrout"};

// Each visit to Saltmarsh or Fort Amber lays one of the alchemist's ingredients beside
// the hero's walks, glowing, for him to take himself: the invisibility potion's duckweed
// (again while it is left lying), then its orchid, so that the alchemist brews it after
// the second visit that was looked round; with the potion held, the next recipe's come.
TEST_F(TownFindsDataTest, EachVisitLaysAnIngredientSoThatTheInvisibilityPotionCanBeBrewedAfterTwo) {
  ASSERT_TRUE(m_world.StartScene(kDt, 3, Towns()[0].scene));
  GameSessionManager* session = GameSessionManager::GetInstance();
  auto forget = [session] {
    for (const char* key : {"WaterLily", "Duckweed", "Dandelion", "Orchid", "Sulfur", "Azurite", "RedHerring",
                            "SilverTrout", "InvisibilityPotion"})
      while (session->RemoveCollectableByName(key)) {
      }
  };
  for (unsigned seed : {7u, 2024u}) {
    for (const Town& town : Towns()) {
      SCOPED_TRACE(testing::Message() << town.name << ", seed " << seed);
      forget();
      ASSERT_NO_FATAL_FAILURE(Arrive(town));
      SpawnHero(m_landing);
      VSeedRandom(seed);
      // One visit: the ingredient it lays, taken into the inventory or left lying.
      auto visit = [&](bool take) -> std::string {
        EXPECT_TRUE(Enter(town));
        const std::vector<CollectableEntity*> laid = Lying(kIngredients);
        EXPECT_EQ(laid.size(), 1u);
        if (laid.size() != 1u) return "";
        CollectableEntity* find = laid[0];
        const VisVector_cl at = find->GetPosition();
        SCOPED_TRACE(testing::Message() << find->GetEntityKey() << " at " << at.x << ", " << at.y);
        EXPECT_TRUE(InSightOfAWalk(at));
        EXPECT_GT(WalkDistance(at), find->GetPickDistanceLand()) << "not picked up in passing";
        EXPECT_TRUE(find->IsHighlightRunning());
        EXPECT_FALSE(find->IsCarriable()) << "the hero takes it himself";
        ExpectReachable(find);
        for (VisBaseEntity_cl* e : Vision::Game.GetEntities()) {
          if (e && e != find && !e->IsMarkedRemoved() && e->IsOfType(CollectableEntity::GetClassTypeId())) {
            EXPECT_GT(std::hypot(e->GetPosition().x - at.x, e->GetPosition().y - at.y), 3.0f)
                << "beside " << e->GetEntityKey();
          }
        }
        const std::string key = find->GetEntityKey();
        if (take) {
          auto* kept = new CollectableEntityTemplate();
          find->SaveToTemplate(*kept);
          session->AddCollectable(kept);
        }
        return key;
      };
      EXPECT_EQ(visit(false), "Duckweed");
      EXPECT_EQ(visit(true), "Duckweed") << "left lying, it comes again";
      EXPECT_EQ(visit(true), "Orchid");
      EXPECT_EQ(session->GetPlayerCollectableCountByName("Duckweed"), 1);
      EXPECT_EQ(session->GetPlayerCollectableCountByName("Orchid"), 1);
      // Brewed: the invisibility potion held, the ghost potion's water lily comes next.
      auto* potion = new CollectableEntityTemplate();
      potion->m_sCollectableScriptFile = "scripts\\Collectables\\InvisibilityPotion.lua";
      potion->TakeFromScript();
      session->AddCollectable(potion);
      EXPECT_EQ(visit(true), "WaterLily");
    }
  }
  forget();
}

// What the visits find, and what the game script draws for a town's random finds,
// come from the game's seeded stream: the same seed finds the same things again.
TEST_F(TownFindsDataTest, TheFindsOfTheVisitsRepeatWithTheGamesSeed) {
  const Town town = Towns()[0];
  ASSERT_TRUE(m_world.StartScene(kDt, 3, town.scene));
  IVScriptInstance* game = Vision::GetScriptManager()->GetGameScript();
  ASSERT_NE(game, nullptr);
  auto play = [&] {
    std::vector<std::string> found;
    Arrive(town);
    VSeedRandom(2024u);
    for (int visit = 1; visit <= 4; ++visit) {
      EXPECT_TRUE(Enter(town));
      std::set<std::string> all = kEverydayFinds;
      all.insert(kRareFinds.begin(), kRareFinds.end());
      for (CollectableEntity* find : Lying(all)) {
        const VisVector_cl at = find->GetPosition();
        found.push_back(std::string(find->GetEntityKey()) + " at " + std::to_string((int)at.x) + ", " +
                        std::to_string((int)at.y));
      }
    }
    for (int quality = 1; quality <= 3; ++quality) {
      VString file;
      EXPECT_TRUE(game->ExecuteFunctionArg("GetRandomLandCollectableScript", "ii>s", town.sceneType, quality, &file));
      found.push_back(file.AsChar());
    }
    return found;
  };
  const std::vector<std::string> first = play();
  EXPECT_GE(first.size(), 2u + 3u + 3u);
  EXPECT_EQ(play(), first);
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
  const VisVector_cl saltmarshExit(245, 0, 0);
  const float compassReach = 400.0f;
  const VisVector_cl start(0, 0, 0);
  // The places the campaign's ships sail to from the start: a cask beside their way
  // would be picked up in passing.
  const VisVector_cl marked[] = {{285, 0, 0},    {0, 200, 0},    {-300, -300, 0}, {200, -250, 0},
                                 {250, 300, 0},  {-400, 285, 0}, {-485, -400, 0}};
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

// Fort Amber's first visit leaves a bottle of rum by the landing: the hero takes it,
// and the land HUD's rum (or G) gives a swig to his men once one of them is hurt.
TEST_F(TownFindsDataTest, ABottleOfRumByFortAmbersLandingIsTakenAndDrunkOnceAManIsHurt) {
  const Town fort = Towns()[1];
  ASSERT_TRUE(m_world.StartScene(kDt, 3, fort.scene));
  ASSERT_NO_FATAL_FAILURE(Arrive(fort));
  ASSERT_TRUE(Enter(fort));
  const std::vector<CollectableEntity*> rum = Lying({"RumPotion"});
  ASSERT_EQ(rum.size(), 1u);
  EXPECT_TRUE(rum[0]->IsHighlightRunning());
  EXPECT_FALSE(rum[0]->IsCarriable()) << "the hero takes it himself";
  SoldierEntity* hero = SpawnHero(rum[0]->GetPosition() + VisVector_cl(3, 0, 0));
  GameSessionManager* session = GameSessionManager::GetInstance();
  for (int frame = 0; frame < 30 * 3 && !session->GetCollectableByName("RumPotion"); ++frame) m_world.Frame();
  const CollectableEntityTemplate* kept = session->GetCollectableByName("RumPotion");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->m_iCount, 1);
  EXPECT_EQ(kept->m_iItemType, 1) << "a consumable";
  EXPECT_EQ(ArtifactManager::GetInstance()->GetGrogCooldown(), 0.0f) << "not drunk as it was taken";

  EXPECT_FALSE(session->UseCollectableByName("RumPotion")) << "nobody is hurt";
  hero->ReduceHitPoints(20, nullptr);
  ASSERT_TRUE(session->UseCollectableByName("RumPotion"));
  EXPECT_EQ(session->GetCollectableByName("RumPotion"), nullptr);
  EXPECT_GT(ArtifactManager::GetInstance()->GetGrogCooldown(), 0.0f);
}

// Saltmarsh's scene hangs the corsairs' wind charm at one of its places and hides an
// eyepatch, as the game settles a town's collectables on entering it: the hero sees
// the eyepatch glow once he comes near and takes it, then the charm on his next visit;
// neither is there again.
TEST_F(TownFindsDataTest, SaltmarshHangsOneWindCharmAndHidesAnEyepatchEachFoundOnce) {
  const Town saltmarsh = Towns()[0];
  ASSERT_TRUE(m_world.StartScene(kDt, 3, saltmarsh.scene));
  GameSessionManager* session = GameSessionManager::GetInstance();
  auto enter = [&] {
    ASSERT_NO_FATAL_FAILURE(Arrive(saltmarsh));
    TownInfo& info = TownManager::GetInstance()->GetCurrentTownInfo();
    info.name = saltmarsh.name;
    info.sceneType = saltmarsh.sceneType;
    info.town = m_town;
    GameManager::GetInstance()->SetPlayTheGame(false);
    GameManager::GetInstance()->SetPlayTheGame(true);
  };
  // The one it takes, once it has come to his inventory.
  auto takeNear = [&](const char* key) {
    const std::vector<CollectableEntity*> lying = Lying({key});
    ASSERT_EQ(lying.size(), 1u) << key;
    CollectableEntity* find = lying[0];
    const VisVector_cl at = find->GetPosition();
    ExpectReachable(find);
    EXPECT_FALSE(find->IsCarriable());
    SpawnHero(at + VisVector_cl(4, 0, 0));
    m_world.Frame();
    EXPECT_NE(find->GetVisibleBitmask(), 0u) << key << " shows";
    EXPECT_TRUE(find->IsHighlightRunning()) << key << " glows";
    for (int frame = 0; frame < 30 * 3 && !session->GetCollectableByName(key); ++frame) m_world.Frame();
    const CollectableEntityTemplate* kept = session->GetCollectableByName(key);
    ASSERT_NE(kept, nullptr) << key;
    EXPECT_EQ(kept->m_iItemType, 4) << "among the collectables";
  };

  ASSERT_NO_FATAL_FAILURE(enter());
  const std::vector<CollectableEntity*> charms = Lying({"WindCharmCorsair"});
  ASSERT_EQ(charms.size(), 1u) << "one of its places";
  EXPECT_TRUE(charms[0]->IsHighlightRunning());
  const std::vector<CollectableEntity*> patches = Lying({"Eyepatch"});
  ASSERT_EQ(patches.size(), 1u);
  EXPECT_EQ(patches[0]->GetVisibleBitmask(), 0u) << "hidden";
  EXPECT_FALSE(patches[0]->IsHighlightRunning());
  ASSERT_NO_FATAL_FAILURE(takeNear("Eyepatch"));
  EXPECT_EQ(session->GetCollectableByName("Eyepatch")->m_sScreenName, "str_ITEM_EYEPATCH");
  EXPECT_EQ(session->GetCollectedEyepatches(m_town).size(), 1u);

  ASSERT_NO_FATAL_FAILURE(enter());
  EXPECT_TRUE(Lying({"Eyepatch"}).empty()) << "taken on the visit before";
  ASSERT_NO_FATAL_FAILURE(takeNear("WindCharmCorsair"));

  ASSERT_NO_FATAL_FAILURE(enter());
  EXPECT_TRUE(Lying({"Eyepatch", "WindCharmCorsair"}).empty());
}

// On Saltmarsh's quay a fisherman says his word once, over his head, to the hero
// walking up to the trading post, and not while the hero stands at the landing; up
// the harbour the windmill's sails turn at their 30 degrees a second.
TEST_F(TownFindsDataTest, SaltmarshsFishermanSpeaksOnceToTheHeroWalkingByAndTheWindmillsSailsTurn) {
  const Town saltmarsh = Towns()[0];
  ASSERT_TRUE(m_world.StartScene(kDt, 3, saltmarsh.scene));
  ScopedRadarGui gui;
  ASSERT_TRUE(gui.IsReady());
  ASSERT_NO_FATAL_FAILURE(Arrive(saltmarsh));
  VisBaseEntity_cl* fisherman = Vision::Game.SearchEntity("SaltmarshFisherman");
  VisBaseEntity_cl* sails = Vision::Game.SearchEntity("Windmill");
  ASSERT_TRUE(fisherman && sails);
  SpawnHero(m_landing);
  auto bubbles = [fisherman] {
    int n = 0;
    for (FrameSpeechBubble* bubble : GUIManager::GetInstance()->GetSpeechBubbles())
      n += bubble && bubble->GetEntity() == fisherman;
    return n;
  };
  const float roll = sails->GetOrientation().z;
  for (int frame = 0; frame < 30; ++frame) m_world.Frame();
  EXPECT_EQ(bubbles(), 0) << "out of his reach at the landing";
  EXPECT_NEAR(std::fmod(sails->GetOrientation().z - roll + 360.0f, 360.0f), 30.0f, 1.0f);

  UnitEntity* unit = RtsManager::GlobalManager().GetPlayer()->GetPlayerCharacter();
  const VisVector_cl tradingPost = Entity("TradingPost");
  unit->SetTarget(tradingPost, VIS_MSG_USER_UNIT_MOVE, 0, false);
  int spoken = 0;
  bool shown = false;
  for (int frame = 0; frame < 30 * 20; ++frame) {
    m_world.Frame();
    spoken += bubbles() > 0 && !shown;
    shown = bubbles() > 0;
  }
  EXPECT_EQ(spoken, 1);
  auto* speech = fisherman->Components<SpeechComponent>();
  ASSERT_NE(speech, nullptr);
  EXPECT_EQ(Vision::GetScriptManager()->GetScriptInstance(speech), nullptr) << "his speech is over, not looped";
}

// Sound objects of the bundled level-up effect now playing.
int LevelUpSoundsPlaying() {
  int n = 0;
  VSoundManager& sounds = VSoundManager::GlobalManager();
  for (int i = 0; i < sounds.GetInstanceCount(); ++i) {
    const VSoundObject* obj = sounds.GetInstance(i);
    n += obj && obj->GetResource() &&
         std::string(obj->GetResource()->GetFileName()).find("fx_level_up") != std::string::npos;
  }
  return n;
}

// Each of the towns' rare finds and the banana glows where it lies and is taken by
// the hero himself; it takes its effect from the pick-up on, or drawn from the
// inventory (those for the sea only there), with the strength its script gives.
TEST_F(FindsDataTest, TheTownsFindsGlowAreTakenByTheHeroAndTakeTheirEffect) {
  struct Find {
    const char* key;
    int id;
    bool lasting;  // from the pick-up on; else drawn from the inventory
    bool usedUp;
    bool atSea;  // drawn at sea only, kept unused ashore
    float effect;
  };
  const Find finds[] = {
      {"Scimitar", SCIMITAR, false, false, false, 0.5f},  {"Strawhat", STRAWHAT, false, false, false, 0.33f},
      {"Amulet", AMULET, true, false, false, 0.25f},      {"Compass", COMPASS, true, false, false, 400.0f},
      {"Dolly", DOLLY, false, false, false, 1.0f},        {"Banana", BANANA, false, true, false, 0.2f},
      {"Powder", POWDER, false, false, true, 0.5f},       {"Djbox", DJBOX, true, false, false, 0.1f},
      {"Figurehead", FIGUREHEAD, true, false, false, 0.2f}, {"Pocketwatch", POCKETWATCH, false, false, true, 0.33f},
      {"Acdc", ACDC, true, false, false, 0.5f}};
  ASSERT_TRUE(m_world.StartScene(kDt, 3, "scenes\\town_harbour\\town_harbour.vscene"));
  IVScriptInstance* game = Vision::GetScriptManager()->GetGameScript();
  ASSERT_NE(game, nullptr);
  // The rare finds a town's scene may hold are all here.
  std::set<std::string> rare;
  for (int draw = 0; draw < 200; ++draw) {
    VString file;
    ASSERT_TRUE(game->ExecuteFunctionArg("GetRandomLandCollectableScript", "ii>s", 3, 3, &file));
    rare.insert(file.AsChar());
  }
  EXPECT_EQ(rare.size(), 10u);
  for (const Find& f : finds) rare.erase(std::string("scripts\\Collectables\\") + f.key + ".lua");
  EXPECT_TRUE(rare.empty()) << *rare.begin();

  GameSessionManager* session = GameSessionManager::GetInstance();
  const VisVector_cl at(-20, 10, 0);
  session->SpawnHero(session->GetPlayer(), at);
  m_world.Frame();
  ArtifactManager* artifacts = ArtifactManager::GetInstance();
  for (const Find& f : finds) {
    SCOPED_TRACE(f.key);
    artifacts->ResetForNewGame();
    CollectableEntityTemplate templ;
    templ.m_sCollectableScriptFile = (std::string("scripts\\Collectables\\") + f.key + ".lua").c_str();
    templ.m_vPosition = at + VisVector_cl(3, 0, 0);
    auto* item = dynamic_cast<CollectableEntity*>(Vision::Game.CreateEntity(templ));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsHighlightRunning()) << "it glows where it lies";
    EXPECT_FALSE(item->IsCarriable()) << "the hero takes it himself";
    for (int frame = 0; frame < 30 * 5 && !session->GetCollectableByName(f.key); ++frame) m_world.Frame();
    ASSERT_NE(session->GetCollectableByName(f.key), nullptr) << "in the inventory";
    EXPECT_EQ(artifacts->IsActive(f.id), f.lasting);
    if (f.lasting) {
      EXPECT_EQ(artifacts->GetTimeRemaining(), 0.0f) << "no timer runs";
      EXPECT_FLOAT_EQ(artifacts->GetEffect(f.id), f.effect);
      continue;
    }
    // The inventory's Use or Activate; one for the sea is kept for it.
    if (f.atSea) {
      ASSERT_TRUE(session->UseCollectableByName(f.key));
      EXPECT_FALSE(artifacts->IsActive(f.id));
      EXPECT_FALSE(artifacts->IsArtifactInCooldown(f.id));
      GameManager::GetInstance()->SetLocation(0);
    }
    ASSERT_TRUE(session->UseCollectableByName(f.key));
    GameManager::GetInstance()->SetLocation(1);
    EXPECT_TRUE(artifacts->IsActive(f.id));
    EXPECT_FLOAT_EQ(artifacts->GetEffect(f.id), f.effect);
    EXPECT_GT(artifacts->GetTimeRemaining(), 0.0f);
    EXPECT_EQ(session->GetCollectableByName(f.key) == nullptr, f.usedUp);
    if (!f.usedUp) {
      EXPECT_TRUE(artifacts->IsArtifactInCooldown(f.id)) << "kept, and cooling down";
    }
  }
}

// An artifact for the sea (the white flag, dry powder, the pocket watch) is used there;
// ashore the inventory's Activate does not spend it (nor start its wait): a line says
// why. One for the men ashore (the rag doll, the scimitar, the straw hat, the
// seashell) is kept the same way at sea, on the world map and in a sea fight alike.
TEST_F(FindsDataTest, AnArtifactUsedWhereItHasNothingToDoIsKeptWithAWordWhy) {
  ASSERT_TRUE(m_world.StartScene(kDt, 3, "scenes\\town_harbour\\town_harbour.vscene"));
  ScopedRadarGui gui;
  ASSERT_TRUE(gui.IsReady());
  GameSessionManager* session = GameSessionManager::GetInstance();
  session->SpawnHero(session->GetPlayer(), VisVector_cl(-20, 10, 0));
  m_world.Frame();
  ArtifactManager* artifacts = ArtifactManager::GetInstance();
  struct Item {
    const char* key;
    int id;
    std::vector<int> wrong, right;  // the locations where it is kept, and used
  };
  const std::vector<int> sea{0, 2}, land{1};
  const Item items[] = {{"Flag", FLAG, land, sea},         {"Powder", POWDER, land, sea},
                        {"Pocketwatch", POCKETWATCH, land, sea}, {"Dolly", DOLLY, sea, land},
                        {"Scimitar", SCIMITAR, sea, land}, {"Strawhat", STRAWHAT, sea, land},
                        {"Seashell", SEASHELL, sea, land}};
  const auto messages = [] {
    return dynamic_cast<FrameInGameMessages*>(GUIManager::GetInstance()->FindWindowA(WT_INGAME_MESSAGES));
  };
  const auto told = [&](const std::string& key) {
    const CEGUI::String text = LocalizationTable::GetInstance()->GetText(key.c_str());
    if (!messages() || text == key.c_str()) return false;
    for (const InGameMessage& m : messages()->GetUpperQueue())
      if (m.text.find(text) != CEGUI::String::npos) return true;
    return false;
  };
  const auto forget = [&] {
    if (messages()) messages()->ClearMessageData();
  };
  for (const Item& item : items) {
    SCOPED_TRACE(item.key);
    std::string name = item.key;
    for (char& c : name) c = (char)std::toupper((unsigned char)c);
    const std::string why = "str_ITEM_" + name + "_WRONG_AREA";
    // Given ashore, where the hero takes it.
    GameManager::GetInstance()->SetLocation(1);
    artifacts->GiveArtifact(item.id, -1, -1);
    ASSERT_NE(session->GetCollectableByName(item.key), nullptr);
    for (int location : item.wrong) {
      SCOPED_TRACE(location);
      artifacts->ResetForNewGame();
      forget();
      GameManager::GetInstance()->SetLocation(location);
      ASSERT_TRUE(session->UseCollectableByName(item.key));
      EXPECT_FALSE(artifacts->IsActive(item.id));
      EXPECT_FALSE(artifacts->IsArtifactInCooldown(item.id)) << "ready where it helps";
      EXPECT_NE(session->GetCollectableByName(item.key), nullptr);
      EXPECT_TRUE(told(why));
    }
    for (int location : item.right) {
      SCOPED_TRACE(location);
      artifacts->ResetForNewGame();
      forget();
      GameManager::GetInstance()->SetLocation(location);
      ASSERT_TRUE(session->UseCollectableByName(item.key));
      EXPECT_TRUE(artifacts->IsActive(item.id));
      EXPECT_TRUE(artifacts->IsArtifactInCooldown(item.id));
      EXPECT_NE(session->GetCollectableByName(item.key), nullptr) << "kept";
      EXPECT_FALSE(told(why));
    }
  }
  GameManager::GetInstance()->SetLocation(1);
}

// Each kind of find the hero takes ashore says what it was, once, on the upper message
// line; what the harbour master hands over is not found and says nothing of the kind.
TEST_F(FindsDataTest, AFindTakenAshoreSaysWhatItWas) {
  ASSERT_TRUE(m_world.StartScene(kDt, 3, "scenes\\town_harbour\\town_harbour.vscene"));
  ScopedRadarGui gui;
  ASSERT_TRUE(gui.IsReady());
  GameSessionManager* session = GameSessionManager::GetInstance();
  const VisVector_cl at(-20, 10, 0);
  session->SpawnHero(session->GetPlayer(), at);
  m_world.Frame();
  const auto told = [](const std::string& name) {
    auto* messages = dynamic_cast<FrameInGameMessages*>(GUIManager::GetInstance()->FindWindowA(WT_INGAME_MESSAGES));
    int lines = 0;
    if (!messages) return lines;
    for (const InGameMessage& m : messages->GetUpperQueue())
      lines += CeguiCompat::ToUtf8(m.text).find("Found: " + name) != std::string::npos;
    return lines;
  };
  const struct {
    const char* key;
    const char* name;
  } finds[] = {{"Orchid", "Orchid"},     {"Duckweed", "Duckweed"},   {"Dolly", "Rag doll"},
               {"Powder", "Dry powder"}, {"Djbox", "Music box"}, {"RumPotion", "Bottle of rum"}};
  for (const auto& f : finds) {
    SCOPED_TRACE(f.key);
    CollectableEntityTemplate templ;
    templ.m_sCollectableScriptFile = (std::string("scripts\\Collectables\\") + f.key + ".lua").c_str();
    templ.m_vPosition = at + VisVector_cl(3, 0, 0);
    ASSERT_NE(Vision::Game.CreateEntity(templ), nullptr);
    EXPECT_EQ(told(f.name), 0) << "lying, it is not told";
    for (int frame = 0; frame < 30 * 5 && !session->GetCollectableByName(f.key); ++frame) m_world.Frame();
    ASSERT_NE(session->GetCollectableByName(f.key), nullptr);
    for (int more = 0; more < 10; ++more) m_world.Frame();
    EXPECT_EQ(told(f.name), 1);
  }
  ArtifactManager::GetInstance()->GiveArtifact(COMPASS, -1, -1);
  ASSERT_NE(session->GetCollectableByName("Compass"), nullptr);
  EXPECT_EQ(told("Compass"), 0) << "handed over, not found";
}

// A town's everyday finds are carried (a soldier takes them to the landing): there a
// purse pays and a bottle's joke is read, and neither is left behind.
TEST_F(FindsDataTest, TheTownsEverydayFindsCarriedToTheLandingPayOrAreRead) {
  ASSERT_TRUE(m_world.StartScene(kDt, 3, "scenes\\town_harbour\\town_harbour.vscene"));
  GameSessionManager* session = GameSessionManager::GetInstance();
  PlayerStats* player = session->GetPlayer();
  ASSERT_NE(player, nullptr);
  const VisVector_cl at(-20, 10, 0);
  session->SpawnHero(player, at);
  m_world.Frame();
  SoldierEntity* porter = RtsManager::GlobalManager().GetPlayer()->GetPlayerCharacter()->GetSoldierAtIndex(0);
  auto* carry = porter->Components<CarryComponent>();
  ASSERT_NE(carry, nullptr);
  for (const char* find : {"Money", "MessageBottle"}) {
    SCOPED_TRACE(find);
    CollectableEntityTemplate templ;
    templ.m_sCollectableScriptFile = (std::string("scripts\\Collectables\\") + find + ".lua").c_str();
    templ.m_vPosition = at + VisVector_cl(3, 0, 0);
    auto* item = dynamic_cast<CollectableEntity*>(Vision::Game.CreateEntity(templ));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsCarriable());
    const int money = player->GetMoney();
    carry->StartCarry(item);
    carry->MoveToCargo();
    EXPECT_TRUE(item->IsMarkedRemoved());
    EXPECT_EQ(player->GetMoney(), money + (std::string(find) == "Money" ? 25 : 0));
    m_world.Frame();
  }
}

// Drawn from the inventory, the scimitar makes the hero's blows bite half as deep again.
TEST_F(FindsDataTest, AScimitarDrawnFromTheInventoryMakesTheHerosBlowsBiteDeeper) {
  ASSERT_TRUE(m_world.StartScene(kDt, 3, "scenes\\fort_amber\\fort_amber.vscene"));
  GameSessionManager* session = GameSessionManager::GetInstance();
  UnitEntity* sentries = LandBattleWorld::FindUnit("Sentries");
  ASSERT_NE(sentries, nullptr);
  session->SpawnHero(session->GetPlayer(), sentries->GetPosition() + VisVector_cl(-8, 0, 0));
  m_world.Frame();
  SoldierEntity* hero = RtsManager::GlobalManager().GetPlayer()->GetPlayerCharacter()->GetSoldierAtIndex(0);
  SoldierEntity* sentry = sentries->GetSoldierAtIndex(0);
  auto blow = [&] {
    sentry->ResetHitpoints();
    const int before = sentry->GetStats()->m_Hitpoints.GetCurrent();
    sentry->ReduceHitPoints(10, hero);
    return before - sentry->GetStats()->m_Hitpoints.GetCurrent();
  };
  EXPECT_EQ(blow(), 10);
  ArtifactManager::GetInstance()->GiveArtifact(SCIMITAR, -1, -1);
  ASSERT_NE(session->GetCollectableByName("Scimitar"), nullptr);
  EXPECT_EQ(blow(), 10) << "kept, not drawn";
  ASSERT_TRUE(session->UseCollectableByName("Scimitar"));
  EXPECT_EQ(blow(), 15);
  // Its time over, the blows are as before.
  for (int frame = 0; frame < 30 * 31; ++frame) ArtifactManager::GetInstance()->Update(kDt);
  EXPECT_EQ(blow(), 10);
}

// The captain joins at the tavern's door through the campaign's own script, with the
// game script's hero record and soldier; at Fort Amber his unit cuts down the
// sentries at the guardhouse, and the kills lift him up the campaign's level table
// with the level-up sound and message.
TEST_F(FindsDataTest, TheCaptainWhoJoinsAtTheTavernLevelsUpFightingFortAmbersSentries) {
  // The sounds load with the game script, from a started sound manager.
  VSoundManager::GlobalManager().SetInitialized(true);
  struct SoundsOff {
    ~SoundsOff() { VSoundManager::GlobalManager().SetInitialized(false); }
  } soundsOff;
  ASSERT_TRUE(m_world.StartScene(kDt, 3, "scenes\\town_harbour\\town_harbour.vscene"));
  // A GUI, for the in-game messages frame the level-up message goes to.
  ScopedRadarGui gui;
  ASSERT_TRUE(gui.IsReady());
  GameSessionManager* session = GameSessionManager::GetInstance();
  ASSERT_GT(session->GetLevelTable().size(), 2u);

  // Ashore in Saltmarsh, the player's hero a few steps from the tavern's door.
  TownManager::GetInstance()->GetCurrentTownInfo().name = "town_saltmarsh";
  VisBaseEntity_cl* tavern = Vision::Game.SearchEntity("Tavern");
  ASSERT_NE(tavern, nullptr);
  session->SpawnHero(session->GetPlayer(), tavern->GetPosition() + VisVector_cl(0, 8, 0));
  IVScriptInstance* game = Vision::GetScriptManager()->GetGameScript();
  ASSERT_TRUE(game->ExecuteFunctionArg("FindsThink", "*"));
  ASSERT_EQ(session->GetHeroCount(), 1) << "the captain joined";
  HeroStats* captain = session->GetHero(0);
  EXPECT_EQ(captain->GetCharacterTemplate()->m_iUnitType, 4);
  EXPECT_EQ(captain->GetLevel(), 0);
  EXPECT_EQ(captain->GetExperience(), 0);

  // At Fort Amber his unit is set down before the guardhouse, as the scene's load
  // places the heroes, and sent at the sentries.
  TownManager::GetInstance()->GetCurrentTownInfo().name = "colony_fort_amber";
  ASSERT_TRUE(Vision::LoadWorld("scenes\\fort_amber\\fort_amber.vscene"));
  GameManager::GetInstance()->GetNavigation()->LoadMap("scenes\\fort_amber\\CollisionMap.dds");
  UnitEntity* sentries = LandBattleWorld::FindUnit("Sentries");
  ASSERT_NE(sentries, nullptr);
  // The sentries alone: the defenders' hut, which their blows wake, keeps its guards in.
  auto* hut = Vision::Game.SearchEntity("DefendersHut");
  ASSERT_NE(hut, nullptr);
  ASSERT_NE(hut->Components<SpawnerBaseComponent>(), nullptr);
  hut->Components<SpawnerBaseComponent>()->SetSoldierCount(0);
  session->SpawnHero(captain, sentries->GetPosition() + VisVector_cl(-6, 0, 0));
  // His unit, looked up afresh each frame: a fallen unit leaves the scene.
  auto captainsUnit = [captain]() -> UnitEntity* {
    for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
      if (e && !e->IsMarkedRemoved() && e->IsOfType(UnitEntity::GetClassTypeId()) &&
          static_cast<UnitEntity*>(e)->GetHeroStats() == captain && static_cast<UnitEntity*>(e)->GetNumSoldiers() > 0)
        return static_cast<UnitEntity*>(e);
    return nullptr;
  };
  ASSERT_NE(captainsUnit(), nullptr);
  ASSERT_EQ(captainsUnit()->GetNumSoldiers(), 1);
  const int perKill = captain->GetSoldierStats()->m_CombatSkills.m_iExperienceValue;
  m_world.Frame();
  EXPECT_EQ(LevelUpSoundsPlaying(), 0);

  int standing = 2, soundFrames = 0;
  for (int frame = 0; frame < 30 * 90 && standing > 0; ++frame) {
    UnitEntity* unit = captainsUnit();
    ASSERT_NE(unit, nullptr) << "the captain fell at frame " << frame;
    UnitEntity* posts = LandBattleWorld::FindUnit("Sentries");
    standing = posts ? posts->GetNumSoldiers() : 0;
    if (standing > 0 && unit->GetSoldierAtIndex(0)->GetStateType() == STATE_IDLE)
      unit->SetTarget(posts->GetSoldierAtIndex(0));
    m_world.Frame();
    Vision::Callbacks.OnFrameUpdateLate.TriggerCallbacks();
    soundFrames += LevelUpSoundsPlaying() > 0;
  }
  ASSERT_EQ(standing, 0) << "both sentries fall to the captain";
  EXPECT_EQ(perKill, 100);
  EXPECT_EQ(captain->GetExperience(), 2 * perKill);
  // Past the table's first two steps (0 and 100), short of the third (250).
  EXPECT_EQ(captain->GetLevel(), 2);
  EXPECT_GT(soundFrames, 0) << "the level-up sound was heard";
  auto* messages = dynamic_cast<FrameInGameMessages*>(GUIManager::GetInstance()->GetWindow(WT_INGAME_MESSAGES));
  ASSERT_NE(messages, nullptr);
  const std::string expected =
      std::string(FrameInGameMessages::kPrefix) + "Your Corsair captain has grown more experienced!";
  bool shown = false;
  for (const InGameMessage& m : messages->GetUpperQueue()) shown = shown || std::string(m.text.c_str()) == expected;
  EXPECT_TRUE(shown) << expected;
}

}  // namespace
