// The things a player finds in the bundled campaign, where a whole run through the
// program does not reach them: Saltmarsh and Fort Amber rebuild and restock a storehouse burnt
// on an earlier visit, the towns let the hero into their shops again, and the
// shipwright's casks the harbour master's errand sets afloat lie in open water
// within the compass's reach of Saltmarsh, clear of the ways the campaign's ships
// sail to the marked places. The corsair captain who joins at Saltmarsh's tavern
// fights at Fort Amber and levels up, with his sound and his message. The towns'
// rare finds glow where they lie, land in the inventory when the hero walks up, and
// take their effect, lasting from the pick-up or drawn from the inventory.
#include "Managers/ArtifactManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/RadarManager.h"
#include "Missions/MissionManager.h"
#include "Managers/TownManager.h"
#include "components/CarryComponent.h"
#include "components/DestructableBuildingComponent.h"
#include "components/SpecialBuildingComponent.h"
#include "components/StorageComponentProto.h"
#include "core/GameManager.h"
#include "core/Player.h"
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
#include "gui/FrameInGameMessages.h"
#include "gui/GUIManager.h"
#include "util/Navigation.h"

#include "support/LandBattleWorld.h"
#include "support/MissionCatalogues.h"
#include "support/ScopedRadarGui.h"

#include "engine/Vision.h"
#include "engine/core/VScriptManager.h"
#include "engine/sound/VSoundManager.h"

#include <gtest/gtest.h>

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

  LandBattleWorld m_world;
};

// Saltmarsh and Fort Amber alike: each arrival stands burnt storehouses up again and
// stocks them to what the town's storehouses held on average when the player left.
TEST_F(FindsDataTest, ATownRebuildsAndRestocksAStorehouseBurntOnTheVisitBefore) {
  struct Case {
    const char* scene;
    int sceneType;
    const char* script;
    const char* name;
    const char* burnt;
    const char* spared;
    int firstStock;
  };
  const Case cases[] = {
      {"scenes\\town_harbour\\town_harbour.vscene", 3, "scripts\\towns\\saltmarsh.lua", "town_saltmarsh", "Warehouse",
       "Storehouse", 2},
      {"scenes\\fort_amber\\fort_amber.vscene", 5, "scripts\\towns\\fort_amber.lua", "colony_fort_amber",
       "StorehouseNorth", "StorehouseSouth", 3},
  };
  ASSERT_TRUE(m_world.StartScene(kDt, 3, cases[0].scene));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Vision::LoadWorld(c.scene));
    // Ashore, as the town manager enters the town.
    const std::string params = std::string("m_sTownScript=\"") + c.script + "\"";
    auto* town = static_cast<TownEntity*>(
        Vision::Game.CreateEntity("TownEntity", VisVector_cl(0, 0, 0), nullptr, params.c_str()));
    ASSERT_NE(town, nullptr);
    IVScriptInstance* script = Vision::GetScriptManager()->GetScriptInstance(town);
    ASSERT_NE(script, nullptr);
    TownManager* towns = TownManager::GetInstance();
    auto enter = [&] {
      towns->GetCurrentTownInfo().name = c.name;
      towns->GetCurrentTownInfo().sceneType = c.sceneType;
      towns->GetCurrentTownInfo().town = town;
      return script->ExecuteFunctionArg("InitTown", "*");
    };

    // The first visit stocks both storehouses.
    ASSERT_TRUE(enter());
    EXPECT_EQ(Stored(c.burnt), c.firstStock);
    EXPECT_EQ(Stored(c.spared), c.firstStock);

    // One burns down: its barrels roll out and it holds none.
    Building(c.burnt)->SendMsg(201, 5000);
    ASSERT_FALSE(Building(c.burnt)->IsAlive());
    VisEntityCollection_cl barrels;
    Vision::Game.SearchEntity("Collectable_dropped_by_ship", barrels);
    EXPECT_EQ((int)barrels.GetNumEntries(), c.firstStock);

    // The player leaves and comes back: the town's buildings as he left them, then the
    // town script's entry, which rebuilds the burnt one and restocks it to what the
    // two held on average.
    towns->ExitTown();
    int average = 0;
    ASSERT_TRUE(town->GetScriptValue("iCurrentItemsInBuilding", average));
    EXPECT_EQ(average, c.firstStock / 2);
    towns->LoadState(c.name);
    ASSERT_NE(Building(c.burnt), nullptr);
    ASSERT_FALSE(Building(c.burnt)->IsAlive());
    ASSERT_TRUE(enter());
    EXPECT_TRUE(Building(c.burnt)->IsAlive());
    EXPECT_NE(Building(c.burnt)->GetVisibleBitmask(), 0u);
    EXPECT_EQ(Stored(c.burnt), c.firstStock / 2);
    EXPECT_EQ(Stored(c.spared), c.firstStock);
    towns->ExitTown();
  }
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

// The captain joins at the tavern's door through the campaign's own script, with the
// game script's hero record and soldier; at Fort Amber his unit cuts down the
// sentries at the guardhouse, and the kills lift him up the campaign's level table
// with the level-up sound and message.
TEST_F(FindsDataTest, TheTownsFindsGlowAreTakenByTheHeroAndTakeTheirEffect) {
  struct Find {
    const char* key;
    int id;
    bool lasting;  // from the pick-up on; else drawn from the inventory
    bool usedUp;
  };
  const Find finds[] = {{"Scimitar", SCIMITAR, false, false}, {"Strawhat", STRAWHAT, false, false},
                        {"Amulet", AMULET, true, false},      {"Compass", COMPASS, true, false},
                        {"Dolly", DOLLY, false, false},       {"Banana", BANANA, false, true}};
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
  EXPECT_EQ(rare.size(), 5u);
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
      continue;
    }
    // The inventory's Use or Activate.
    ASSERT_TRUE(session->UseCollectableByName(f.key));
    EXPECT_TRUE(artifacts->IsActive(f.id));
    EXPECT_GT(artifacts->GetTimeRemaining(), 0.0f);
    EXPECT_EQ(session->GetCollectableByName(f.key) == nullptr, f.usedUp);
    if (!f.usedUp) {
      EXPECT_TRUE(artifacts->IsArtifactInCooldown(f.id)) << "kept, and cooling down";
    }
  }
}

// The harbour master's white flag is raised at sea. Ashore the inventory's Activate
// does not spend it (nor start its three minutes' wait): a line says why.
TEST_F(FindsDataTest, TheWhiteFlagIsRaisedAtSeaAndAshoreIsKeptWithAWordWhy) {
  ASSERT_TRUE(m_world.StartScene(kDt, 3, "scenes\\town_harbour\\town_harbour.vscene"));
  ScopedRadarGui gui;
  ASSERT_TRUE(gui.IsReady());
  GameSessionManager* session = GameSessionManager::GetInstance();
  session->SpawnHero(session->GetPlayer(), VisVector_cl(-20, 10, 0));
  m_world.Frame();
  ArtifactManager* artifacts = ArtifactManager::GetInstance();
  artifacts->GiveArtifact(FLAG, -1, -1);
  ASSERT_NE(session->GetCollectableByName("Flag"), nullptr);
  const auto told = [] {
    auto* messages = dynamic_cast<FrameInGameMessages*>(GUIManager::GetInstance()->FindWindowA(WT_INGAME_MESSAGES));
    const CEGUI::String text = LocalizationTable::GetInstance()->GetText("str_ITEM_FLAG_WRONG_AREA");
    if (!messages || text == "str_ITEM_FLAG_WRONG_AREA") return false;
    for (const InGameMessage& m : messages->GetUpperQueue())
      if (m.text.find(text) != CEGUI::String::npos) return true;
    return false;
  };

  ASSERT_TRUE(session->UseCollectableByName("Flag"));
  EXPECT_FALSE(artifacts->IsActive(FLAG));
  EXPECT_FALSE(artifacts->IsArtifactInCooldown(FLAG)) << "ready for the sea";
  EXPECT_NE(session->GetCollectableByName("Flag"), nullptr);
  EXPECT_TRUE(told());

  for (int location : {0, 2}) {
    SCOPED_TRACE(location);
    artifacts->ResetForNewGame();
    GameManager::GetInstance()->SetLocation(location);
    ASSERT_TRUE(session->UseCollectableByName("Flag"));
    EXPECT_TRUE(artifacts->IsActive(FLAG));
    EXPECT_TRUE(artifacts->IsArtifactInCooldown(FLAG));
    EXPECT_NE(session->GetCollectableByName("Flag"), nullptr) << "kept";
  }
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
