// The campaign's bundled data: every scene of the campaign loads with the marks the
// game looks for and its navigation picture, every campaign script runs, and the
// game script answers the campaign's questions with files and texts that exist.
#include "Factories/ShipFactory.h"
#include "components/AIShipComponent.h"
#include "components/DLC1SpecialCannonComponent.h"
#include "components/LandCannonComponent.h"
#include "components/MonkeyCannonComponent.h"
#include "components/DestructableBuildingComponent.h"
#include "components/BuildableBuildingComponent.h"
#include "components/SpecialBuildingComponent.h"
#include "entities/AreaEffectProjectileEntity.h"
#include "entities/BuildingBaseEntity.h"
#include "gui/CeguiCompat.h"
#include "Managers/LocalizationTable.h"
#include "components/ShipBattleComponent.h"
#include "core/ComponentMessages.h"
#include "components/StorageComponentProto.h"
#include "Managers/AchievementManager.h"
#include "Managers/BattleManager.h"
#include "Managers/GameContentManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/LandRadarManager.h"
#include "Managers/RadarManager.h"
#include "Managers/MusicManager.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SeaScenePath.h"
#include "Managers/TownManager.h"
#include "Missions/MissionManager.h"
#include "Managers/SpeechManager.h"
#include "core/GameManager.h"
#include "core/RtsManager.h"
#include "core/ScriptBindings.h"
#include "entities/BuildingBaseEntity.h"
#include "entities/ClothEntity.h"
#include "entities/CollectableEntity.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/KrakenEntity.h"
#include "entities/KrakenTentacleEntity.h"
#include "entities/Nation.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierStats.h"
#include "entities/TownEntity.h"
#include "entities/UnitEntity.h"
#include "entities/WhaleEntity.h"
#include "components/SirenComponent.h"
#include "components/VolumetricFogEffect.h"
#include "Managers/VolumetricFogManager.h"
#include "util/MathTools.h"
#include "util/Navigation.h"

#include "engine/Vision.h"
#include "engine/core/TriggerBoxEntity.h"
#include "engine/render/IVRendererNode.h"
#include "engine/render/VisRenderer.h"

#include "support/ArchiveRoundTrip.h"
#include "support/LogCapture.h"
#include "support/MissionCatalogues.h"
#include "support/StringKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <map>
#include <memory>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

const float kDt = 1.0f / 30.0f;

class CampaignDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Vision::File.RemoveAllDataDirectories();
    // The program's own data folders: the data tree, and its models for the ship
    // configurations.
    ASSERT_TRUE(Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data"));
    ASSERT_TRUE(Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data/models"));
    m_physics = std::make_unique<vPhysXModule>();
    vPhysXModule::SetInstance(m_physics.get());
    Vision::Timer.SetFixedTimeStep(kDt);
    srand(7);
    RegisterLuaBindings();
    RtsManager::GlobalManager().OneTimeInit();
    GameManager::GetInstance()->OneTimeInit();
    game = Vision::GetScriptManager()->GetGameScript();
    ASSERT_NE(game, nullptr);
  }
  // Scripts run without an owner belong to the test.
  std::vector<IVScriptInstance*> ownerless;

  void TearDown() override {
    for (IVScriptInstance* script : ownerless) script->Release();
    ownerless.clear();
    // The game script's tick marks the world map's places on the land radar.
    LandRadarManager::CleanInstance();
    Vision::LoadWorld(nullptr);
    Vision::Game.RemoveAllEntities();
    ShipFactory::CleanInstance();
    BattleManager::CleanInstance();
    GameContentManager::CleanInstance();
    GameManager::GetInstance()->OneTimeDeInit();
    GameManager::CleanInstance();
    RtsManager::GlobalManager().OneTimeDeInit();
    GameSessionManager::CleanInstance();
    SaveGameManagerProto::CleanInstance();
    m_physics.reset();
    vPhysXModule::SetInstance(nullptr);
    Vision::Timer.SetFixedTimeStep(0.0f);
    Vision::GetScriptManager()->Reset();
    Vision::File.RemoveAllDataDirectories();
  }

  static bool FileExists(const VString& file) { return !file.IsEmpty() && Vision::File.Exists(file.AsChar()); }

  // A script of the bundled data run once, attached to the owner; null when it
  // does not load or its first run fails.
  IVScriptInstance* Attach(const char* file, VisTypedEngineObject_cl* owner) {
    VScriptResourceManager* scripts = Vision::GetScriptManager();
    IVScriptInstance* script = scripts->CreateScriptInstanceFromFile(file, owner);
    if (script && owner) scripts->SetScriptInstance(owner, script);
    if (script && !owner) ownerless.push_back(script);
    return script;
  }

  std::unique_ptr<vPhysXModule> m_physics;
  IVScriptInstance* game = nullptr;
};

struct SceneCase {
  const char* file;
  std::vector<const char*> marks;   // entities the game looks for
  std::vector<const char*> absent;  // entities the scene must not have
  bool land;                        // a land scene: escape area, camera bounds and start
};

TEST_F(CampaignDataTest, EveryCampaignSceneLoadsWithItsMarksAndNavigationPicture) {
  const SceneCase cases[] = {
      {"scenes\\world01\\World.vscene", {"Island_Saltmarsh", "Island_Amber", "Island_SkullRock"}, {}, false},
      {"scenes\\town_harbour\\town_harbour.vscene", {"EscapeArea", "PlayerCharacter", "PlayerShip"}, {}, true},
      {"scenes\\stronghold_pirate\\stronghold_pirate.vscene",
       {"EscapeArea", "PlayerShip", "TowerCannon", "GateCannon", "MonkeyCannon", "script_doruzuza"},
       {"PlayerCharacter"},
       true},
      {"scenes\\seabattle01\\seabattle01.vscene", {"StartPoint", "EnemyShip"}, {"PlayerShip"}, false},
      {"DLC\\01\\scenes\\level_01\\level_01.vscene", {"EscapeArea", "PlayerCharacter"}, {}, true},
  };
  Navigation* nav = GameManager::GetInstance()->GetNavigation();
  for (const SceneCase& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(Vision::LoadWorld(c.file));
    for (const char* key : c.marks) EXPECT_NE(Vision::Game.SearchEntity(key), nullptr) << key;
    for (const char* key : c.absent) EXPECT_EQ(Vision::Game.SearchEntity(key), nullptr) << key;

    if (c.land) {
      VisBaseEntity_cl* escape = Vision::Game.SearchEntity("EscapeArea");
      ASSERT_NE(escape, nullptr);
      ASSERT_TRUE(escape->IsOfType(TriggerBoxEntity_cl::GetClassTypeId()));
      // The hero stands inside it when the scene has no other start.
      EXPECT_TRUE(static_cast<TriggerBoxEntity_cl*>(escape)->IsInside(escape->GetPosition()));
      VisPath_cl* bounds = Vision::Game.SearchPath("CameraBounds");
      ASSERT_NE(bounds, nullptr);
      EXPECT_TRUE(bounds->IsClosed());
      EXPECT_NE(Vision::Game.SearchEntity("CameraStartPosition"), nullptr);
    }
    // The moored ship's mark is off the origin: the harbour is then known.
    if (VisBaseEntity_cl* ship = Vision::Game.SearchEntity("PlayerShip")) {
      EXPECT_GT(ship->GetPosition().GetLength(), 1.0f);
    }

    std::string folder = c.file;
    folder.erase(folder.find_last_of('\\') + 1);
    nav->LoadMap((folder + "CollisionMap.dds").c_str());
    EXPECT_TRUE(nav->HasMap());
  }
}

// The towns zone's entities, made as a scene makes them (a zone's entities are
// written as a scene's): the towns of the world map with their scripts, facing
// inland from a shore with open water behind them.
TEST_F(CampaignDataTest, TheTownsZoneHoldsTheWorldMapsTownsAtTheirShores) {
  std::ifstream in(BRINEMARK_SOURCE_DIR "/data/scenes/world01/World.vscene_data/Towns.vzone");
  std::stringstream text;
  text << in.rdbuf();
  std::string zone = text.str();
  ASSERT_NE(zone.find("<zone>"), std::string::npos);
  zone.replace(zone.find("<zone>"), 6, "<scene>");
  zone.replace(zone.find("</zone>"), 7, "</scene>");
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "campaign_towns_zone";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "TownsAsScene.vscene") << zone;
  ASSERT_TRUE(Vision::File.AddDataDirectory(dir.c_str()));
  Vision::File.ClearCache();

  ASSERT_TRUE(Vision::LoadWorld("scenes\\world01\\World.vscene"));
  Navigation* nav = GameManager::GetInstance()->GetNavigation();
  nav->LoadMap("scenes\\world01\\CollisionMap.dds");
  ASSERT_TRUE(Vision::LoadWorld("TownsAsScene.vscene"));
  std::filesystem::remove_all(dir);

  struct TownCase {
    const char* key;
    bool stronghold;
    int sceneType;
  };
  const TownCase towns[] = {{"town_saltmarsh", false, 3},   {"colony_fort_amber", false, 5},
                            {"stronghold_pirate", true, 2}, {"town_blackwater", false, 2},
                            {"town_driftwood", false, 4}};
  struct Shore {
    const char* key;
    VisVector_cl at, forward;
  };
  std::vector<Shore> shores;
  for (const TownCase& c : towns) {
    SCOPED_TRACE(c.key);
    VisBaseEntity_cl* entity = Vision::Game.SearchEntity(c.key);
    ASSERT_NE(entity, nullptr);
    ASSERT_TRUE(entity->IsOfType(TownEntity::GetClassTypeId()));
    EXPECT_EQ(entity->IsOfType(StrongholdEntity::GetClassTypeId()), c.stronghold);
    auto* town = static_cast<TownEntity*>(entity);
    EXPECT_EQ(town->GetNation(), c.sceneType);  // the scene type is the town's nation index

    IVScriptInstance* script = Attach(town->GetScript().AsChar(), town);
    ASSERT_NE(script, nullptr) << town->GetScript().AsChar();
    int sceneType = 0;
    EXPECT_TRUE(script->GetGlobal("iSceneType", sceneType));
    EXPECT_EQ(sceneType, c.sceneType);

    // Open water 25 behind the town, where a teleport leaves the ship.
    const float yaw = town->GetOrientation().x * 3.14159265f / 180.0f;
    const VisVector_cl forward(std::cos(yaw), std::sin(yaw), 0);
    EXPECT_TRUE(nav->IsWalkableAt(town->GetPosition() - forward * 25.0f));
    shores.push_back({c.key, town->GetPosition(), forward});
  }

  // Each stands on its beach within 10 of the shore, land ahead and water behind: a
  // ship the shore stops in front of it lies well within its entering distance.
  ASSERT_TRUE(Vision::LoadWorld("scenes\\world01\\World.vscene"));
  const auto height = [](const VisVector_cl& p) { return Vision::World.GetHeightAtWorldPos(p.x, p.y); };
  for (const Shore& shore : shores) {
    SCOPED_TRACE(shore.key);
    EXPECT_GT(height(shore.at), 0.0f);
    EXPECT_GT(height(shore.at + shore.forward * 25.0f), 0.0f);
    EXPECT_LT(height(shore.at - shore.forward * 10.0f), 0.0f);
    EXPECT_LT(height(shore.at - shore.forward * 25.0f), 0.0f);
  }
}

// The world map fills the span of the map's chart (-3000 to 3000 each way) with an
// archipelago, while the sea near the start stays as the campaign's measured voyages
// need it: no island within 900 of the start but the three inner ones, and open water
// on the straight ways from the start to the marked spots, the wreck and the towns'
// moorings.
TEST_F(CampaignDataTest, TheWorldFillsTheChartWithIslandsAndKeepsTheWaysFromTheStartOpen) {
  ASSERT_TRUE(Vision::LoadWorld("scenes\\world01\\World.vscene"));
  Navigation* nav = GameManager::GetInstance()->GetNavigation();
  nav->LoadMap("scenes\\world01\\CollisionMap.dds");
  ASSERT_TRUE(nav->HasMap());

  const VisVector_cl inner[] = {{400, 0, 0}, {-400, 400, 0}, {-600, -400, 0}};
  std::set<int> columns, rows;
  for (float y = -2990.0f; y < 3000.0f; y += 20.0f) {
    for (float x = -2990.0f; x < 3000.0f; x += 20.0f) {
      const VisVector_cl at(x, y, 0);
      if (nav->IsWalkableAt(at)) continue;
      if (at.GetLength() > 900.0f) {
        columns.insert((int)std::floor((x + 3000.0f) / 1000.0f));
        rows.insert((int)std::floor((y + 3000.0f) / 1000.0f));
        continue;
      }
      const bool island = std::any_of(std::begin(inner), std::end(inner),
                                      [&](const VisVector_cl& c) { return (at - c).GetLength() < 110.0f; });
      EXPECT_TRUE(island) << "land near the start at " << x << ", " << y;
    }
  }
  // Islands in every row and every column of the chart's 1000-unit squares.
  EXPECT_EQ(columns.size(), 6u);
  EXPECT_EQ(rows.size(), 6u);
  // The chart's corners are sea within the world, not outside it.
  for (const VisVector_cl corner : {VisVector_cl(-2900, -2900, 0), VisVector_cl(2900, 2900, 0)})
    EXPECT_TRUE(nav->IsWalkableAt(corner)) << corner.x;

  const VisVector_cl ways[] = {{0, 200, 0},  {200, -250, 0},  {250, 300, 0},   {820, 430, 0},  {-300, -300, 0},
                               {260, 0, 0},  {-400, 260, 0},  {-460, -400, 0}, {-600, -260, 0}};
  for (const VisVector_cl& to : ways) {
    float blocked = -1.0f;
    for (float t = 0.0f; t <= 1.0f && blocked < 0.0f; t += 0.005f)
      if (!nav->IsWalkableAt(to * t)) blocked = t;
    EXPECT_LT(blocked, 0.0f) << "the way to " << to.x << ", " << to.y << " is blocked at " << blocked;
  }
}

TEST_F(CampaignDataTest, TheSeaBattleAndTheWhalersStartTheShipsTurnedToTheirEnemyAboveTheHud) {
  for (const auto& [scene, key] : {std::pair{"scenes\\seabattle01\\seabattle01.vscene", "EnemyShip"},
                                   std::pair{"scenes\\whalers\\whalers.vscene", "Whaler"}}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(Vision::LoadWorld(scene));
    VisBaseEntity_cl* start = Vision::Game.SearchEntity("StartPoint");
    auto* enemy = static_cast<ShipEntity*>(Vision::Game.SearchEntity(key));
    ASSERT_TRUE(start && enemy);
    // Turned by 90 the ships head along -x, at the enemy ahead on their left (-y).
    // The sea camera looks along -y: the enemy stands up the screen and to the
    // right, clear of the HUD's panels in the lower corners.
    EXPECT_FLOAT_EQ(start->GetOrientation().x, 90.0f);
    EXPECT_LT(enemy->GetPosition().x, start->GetPosition().x - 100.0f);
    EXPECT_LT(enemy->GetPosition().y, start->GetPosition().y - 10.0f);
    EXPECT_TRUE(GameManager::GetInstance()->GetNation(1)->IsEnemy(enemy->GetNation()));
  }
}

TEST_F(CampaignDataTest, TheStrongholdsCannonsStandReadyAndTheMonkeyCannonWaits) {
  ASSERT_TRUE(Vision::LoadWorld("scenes\\stronghold_pirate\\stronghold_pirate.vscene"));
  VisBaseEntity_cl* tower = Vision::Game.SearchEntity("TowerCannon");
  VisBaseEntity_cl* gate = Vision::Game.SearchEntity("GateCannon");
  VisBaseEntity_cl* monkeys = Vision::Game.SearchEntity("MonkeyCannon");
  ASSERT_TRUE(tower && gate && monkeys);
  EXPECT_NE(tower->Components<LandCannonComponent>(), nullptr);
  auto* gateCannon = gate->Components<DLC1SpecialCannonComponent>();
  ASSERT_NE(gateCannon, nullptr);
  EXPECT_FALSE(gateCannon->IsActive());
  auto* monkeyCannon = monkeys->Components<MonkeyCannonComponent>();
  ASSERT_NE(monkeyCannon, nullptr);
  EXPECT_FALSE(monkeyCannon->IsCannonActive()) << "the queen's fight starts it";
  EXPECT_NE(Vision::Game.SearchPath("MonkeyPath1"), nullptr);
  EXPECT_TRUE(Vision::Game.SearchEntity("script_doruzuza")->IsOfType(SoldierEntity::GetClassTypeId()));
}

// The tower cannon in the player's own stronghold: the stronghold's nation is the
// pirates', so the hero walking up from the landing is a stranger it fires at; its
// ball falls on the way up but hurts only the pirates' enemies, such as a corsair
// standing there out of the cannon's sight.
TEST_F(CampaignDataTest, TheTowerCannonFiresAtTheHeroOnTheWayUpAndHurtsOnlyThePiratesEnemies) {
  ASSERT_TRUE(Vision::LoadWorld("scenes\\stronghold_pirate\\stronghold_pirate.vscene"));
  GameManager::GetInstance()->SetLocation(1);
  TownManager::GetInstance()->GetCurrentTownInfo().sceneType = 2;  // as the stronghold's script enters it
  VisBaseEntity_cl* tower = Vision::Game.SearchEntity("Tower");
  VisBaseEntity_cl* cannonEntity = Vision::Game.SearchEntity("TowerCannon");
  VisBaseEntity_cl* landing = Vision::Game.SearchEntity("EscapeArea");
  ASSERT_TRUE(tower && cannonEntity && landing);
  LandCannonComponent* cannon = cannonEntity->Components<LandCannonComponent>();
  ASSERT_NE(cannon, nullptr);
  auto frame = [this] {
    Vision::Timer.Update();
    Vision::Callbacks.OnUpdateSceneBegin.TriggerCallbacks();
    Vision::Game.RunThinkFunctions();
    m_physics->OnRunPhysics(kDt);
    m_physics->FetchPhysicsResults();
    Vision::Callbacks.OnUpdateSceneFinished.TriggerCallbacks();
    Vision::Game.FreeRemovedEntities();
  };
  auto soldierOf = [](int nation, const char* unitScript, const VisVector_cl& at) {
    std::string params = "m_iNation=\"" + std::to_string(nation) +
                         "\",m_iNumSoldiers=\"1\",m_sSoldierScriptFile=\"scripts\\LandUnits\\HeroSoldier.lua\"";
    if (unitScript) params += std::string(",m_sUnitScript=\"") + unitScript + "\"";
    return static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", at, nullptr, params.c_str()));
  };
  auto balls = [&] {
    std::vector<AreaEffectProjectileEntity*> out;
    for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
      if (e && !e->IsMarkedRemoved() && e->IsOfType(AreaEffectProjectileEntity::GetClassTypeId()))
        out.push_back(static_cast<AreaEffectProjectileEntity*>(e));
    return out;
  };

  // The hero comes ashore in the landing area, in the player's unit; a corsair
  // stands just south of where the ball falls, beyond the cannon's range.
  VisVector_cl ashore = landing->GetPosition();
  UnitEntity* unit = soldierOf(1, "scripts\\LandUnits\\PlayerUnitScript.lua", ashore);
  UnitEntity* corsairs = soldierOf(3, nullptr, VisVector_cl(-26.0f, -1.5f, 0.0f));
  frame();
  ASSERT_EQ(GameManager::GetInstance()->GetPlayerEntity(), unit);
  SoldierEntity* hero = unit->GetSoldierAtIndex(0);
  SoldierEntity* corsair = corsairs->GetSoldierAtIndex(0);
  ASSERT_TRUE(hero && corsair);
  ASSERT_EQ(hero->GetNation(), 1);
  const int heroFull = hero->GetStats()->m_Hitpoints.GetCurrent();
  const int corsairFull = corsair->GetStats()->m_Hitpoints.GetCurrent();

  // At the landing he is out of the cannon's reach.
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_EQ(cannon->GetReloadDelay(), 0.0f);
  EXPECT_TRUE(balls().empty());

  // Up the way into the yard: within its reach the cannon fires and reloads.
  unit->SetTarget(VisVector_cl(-26.0f, 4.0f, 0.0f), VIS_MSG_USER_UNIT_MOVE, 0, false);
  AreaEffectProjectileEntity* ball = nullptr;
  for (int i = 0; i < 30 * 20 && !ball; ++i) {
    frame();
    const std::vector<AreaEffectProjectileEntity*> flying = balls();
    if (!flying.empty()) ball = flying.front();
  }
  ASSERT_NE(ball, nullptr) << "the cannon never fired; the hero stands at " << hero->GetPosition().x << "/"
                           << hero->GetPosition().y;
  EXPECT_GT(cannon->GetReloadDelay(), 0.0f);
  EXPECT_EQ(ball->GetShooter(), tower);
  EXPECT_EQ(static_cast<BaseEntity*>(tower)->GetNation(), 2);
  EXPECT_EQ(ball->GetDamage(), cannon->m_fAreaDamage);
  EXPECT_NEAR(ball->GetTarget().x, -26.0f, 0.01f);
  EXPECT_NEAR(ball->GetTarget().y, 1.0f, 0.01f);

  // The ball lands beside both: the corsair is hurt, the hero is not.
  for (int i = 0; i < 30 * 5 && !balls().empty(); ++i) frame();
  ASSERT_TRUE(balls().empty()) << "the ball never landed";
  EXPECT_LT(hero->GetPosition().GetDistance(VisVector_cl(-26.0f, 1.0f, hero->GetPosition().z)),
            AreaEffectProjectileEntity::AREA_RADIUS);
  EXPECT_EQ(hero->GetStats()->m_Hitpoints.GetCurrent(), heroFull);
  EXPECT_LE(corsair->GetStats()->m_Hitpoints.GetCurrent(), corsairFull - cannon->m_fAreaDamage);
  TownManager::CleanInstance();
}

TEST_F(CampaignDataTest, TheSeaBattlesEnemyIsDroppedFromTheCampaignWithItsScene) {
  ASSERT_TRUE(Vision::LoadWorld("scenes\\seabattle01\\seabattle01.vscene"));
  auto* enemy = static_cast<ShipEntity*>(Vision::Game.SearchEntity("EnemyShip"));
  ASSERT_TRUE(enemy && enemy->GetStats());
  ShipStats* record = enemy->GetStats();
  const std::vector<ShipStats*>& kept = GameSessionManager::GetInstance()->GetNPCShips();
  EXPECT_EQ(std::count(kept.begin(), kept.end(), record), 1);
  // Out of sight it stays in the battle.
  ASSERT_NE(enemy->Components<AIShipComponent>(), nullptr);
  EXPECT_EQ(enemy->Components<AIShipComponent>()->CanRemove(), 0);

  // Leaving the scene drops it: it does not come back on the world map, sunk or not.
  GameContentManager::GetInstance()->DeInitialize();
  EXPECT_EQ(std::count(kept.begin(), kept.end(), record), 0);
  EXPECT_EQ(enemy->GetStats(), nullptr);
}

// Lua's own math.random is the C library's stream, which no game seed sets: every
// bundled script draws from the game's seeded stream (GameManager.Random) instead,
// so that a replayed game takes the same course.
TEST(CampaignScriptsData, NoBundledScriptDrawsFromLuasOwnRandomStream) {
  std::vector<std::string> drawing;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(BRINEMARK_SOURCE_DIR "/data")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".lua") continue;
    std::ifstream file(entry.path());
    std::string line;
    for (int number = 1; std::getline(file, line); ++number)
      if (line.find("math.random") != std::string::npos)
        drawing.push_back(entry.path().string() + ":" + std::to_string(number));
  }
  EXPECT_EQ(drawing, std::vector<std::string>{});
}

TEST_F(CampaignDataTest, EveryCampaignScriptRunsForItsOwner) {
  // Towns: the values the game reads, the town's entry and its discovery.
  const char* towns[] = {"scripts\\towns\\saltmarsh.lua", "scripts\\towns\\fort_amber.lua",
                         "scripts/towns/stronghold_pirate.lua", "scripts/towns/blackwater.lua",
                         "scripts/towns/driftwood.lua"};
  const std::set<std::string> keys = StringKeys();
  for (const char* file : towns) {
    SCOPED_TRACE(file);
    auto* town = static_cast<TownEntity*>(Vision::Game.CreateEntity("TownEntity", VisVector_cl(0, 0, 0)));
    IVScriptInstance* script = Attach(file, town);
    ASSERT_NE(script, nullptr);
    VString scene, name;
    int sceneType = 0, maxCollectables = -1, maxItems = -1, currentItems = 0;
    bool accessible = false, found = true, fog = false;
    float interval = 0.0f, entering = 0.0f;
    EXPECT_TRUE(script->GetGlobal("sSceneFile", scene) && FileExists(scene));
    EXPECT_TRUE(script->GetGlobal("iSceneType", sceneType) && sceneType >= 2 && sceneType <= 5);
    EXPECT_TRUE(script->GetGlobal("sNameKey", name) && keys.count(name.AsChar()));
    EXPECT_TRUE(script->GetGlobal("bIsAccessible", accessible) && accessible);
    EXPECT_TRUE(script->GetGlobal("bFound", found) && !found);
    EXPECT_TRUE(script->GetGlobal("iMaxCollectables", maxCollectables) && maxCollectables >= 0);
    EXPECT_TRUE(script->GetGlobal("bFogOfWar", fog));
    EXPECT_TRUE(script->GetGlobal("fMoneyBarrelBornInterval", interval) && interval > 0.0f);
    EXPECT_TRUE(script->GetGlobal("iMaxItemsInBuilding", maxItems) && maxItems >= 0);
    EXPECT_TRUE(script->GetGlobal("iCurrentItemsInBuilding", currentItems));
    EXPECT_TRUE(script->GetGlobal("fEnteringDistance", entering) && entering > 0.0f);
    EXPECT_TRUE(script->ExecuteFunctionArg("InitTown", "*"));
    EXPECT_TRUE(script->ExecuteFunctionArg("OnFound", "*"));
    EXPECT_TRUE(script->GetGlobal("bFound", found) && found);
  }

  // Missions: started and ended; every catalogue row names texts and a mission
  // script that exist, and the row after the last is the empty one.
  for (const char* file : {"scripts\\Missions\\MissionsScript.lua", "scripts\\Missions\\DlcMissions.lua"}) {
    IVScriptInstance* script = Attach(file, nullptr);
    ASSERT_NE(script, nullptr) << file;
    EXPECT_TRUE(script->ExecuteFunctionArg("Init", "")) << file;
    EXPECT_TRUE(script->ExecuteFunctionArg("DeInit", "")) << file;
  }
  IVScriptInstance* missions = Attach("scripts\\Missions\\MissionsScript.lua", nullptr);
  ASSERT_NE(missions, nullptr);
  struct Catalogue {
    const char* count;
    const char* row;
    int rows;
  };
  const Catalogue catalogues[] = {{"GetStoryMissionCount", "GetStoryMission", 2},
                                  {"GetFactionMissionCount", "GetFactionMission", 1},
                                  {"GetSideQuestCount", "GetSideQuest", 2},
                                  {"GetDlcMissionCount", "GetDlcMission", 1}};
  std::set<int> ids;
  for (const Catalogue& c : catalogues) {
    SCOPED_TRACE(c.row);
    int n = -1;
    EXPECT_TRUE(missions->ExecuteFunctionArg(c.count, "*>i", &n));
    EXPECT_EQ(n, c.rows);
    for (int i = 1; i <= n + 1; ++i) {
      int id = 0, nation = 0, open = 0;
      VString title, description, file;
      float reward = 1.0f;
      EXPECT_TRUE(missions->ExecuteFunctionArg(c.row, "i>iiisssf", i, &id, &nation, &open, &title, &description,
                                               &file, &reward));
      if (i > n) {
        EXPECT_EQ(id, -1);  // the empty row, which is not stored
        continue;
      }
      EXPECT_GT(id, 0);
      EXPECT_TRUE(ids.insert(id).second) << id;  // unique across the catalogues
      EXPECT_TRUE(keys.count(title.AsChar())) << title.AsChar();
      EXPECT_TRUE(keys.count(description.AsChar())) << description.AsChar();
      EXPECT_TRUE(FileExists(file)) << file.AsChar();
    }
  }
  for (const char* file : {"scripts\\Missions\\StoryLineMissions.lua", "scripts\\Missions\\FactionMissions.lua",
                           "scripts\\Missions\\SideQuests.lua"}) {
    IVScriptInstance* script = Attach(file, nullptr);
    ASSERT_NE(script, nullptr) << file;
    EXPECT_TRUE(script->ExecuteFunctionArg("Init", "")) << file;
  }

  // The sea scenes' script, as the battle manager drives it.
  IVScriptInstance* battle = Attach("scripts\\Battle1.lua", nullptr);
  ASSERT_NE(battle, nullptr);
  for (const char* function : {"Init", "PostInit", "DeInit"})
    EXPECT_TRUE(battle->ExecuteFunctionArg(function, "")) << function;

  // Hero units take their hero's unit type; the name of the script names the class.
  const std::pair<const char*, int> heroes[] = {{"scripts\\LandUnits\\Heroes\\HeroPirate.lua", 6},
                                                {"scripts\\LandUnits\\Heroes\\HeroCorsair.lua", 4},
                                                {"scripts\\LandUnits\\Heroes\\HeroBuccaneer.lua", 5}};
  for (const auto& [file, type] : heroes) {
    auto* unit = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(0, 0, 0)));
    IVScriptInstance* script = Attach(file, unit);
    ASSERT_NE(script, nullptr) << file;
    EXPECT_TRUE(script->ExecuteFunctionArg("OnCreate", "*")) << file;
    EXPECT_EQ(unit->GetUnitType(), type) << file;
  }
  for (const char* file : {"scripts\\LandUnits\\HeroSoldier.lua", "scripts\\fauna\\seagull_01.lua",
                           "scripts\\fauna\\default_bird.lua"})
    EXPECT_NE(Attach(file, nullptr), nullptr) << file;
  // The player's unit is marked as the player's character, the unit that uses the
  // scripted cannons and that the gate cannon's shot is credited to.
  {
    auto* unit = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(0, 0, 0)));
    IVScriptInstance* script = Attach("scripts\\LandUnits\\PlayerUnitScript.lua", unit);
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(script->ExecuteFunctionArg("OnCreate", "*"));
    EXPECT_TRUE(unit->HasObjectKey("PlayerCharacter"));
  }
  EXPECT_TRUE(Vision::File.Exists("models\\fauna\\seagull.model"));
  EXPECT_TRUE(Vision::File.Exists("models\\fauna\\seagull.anim"));

  // Every collectable the game script knows: its script runs and names the item;
  // what the inventory shows of it are texts and pictures that exist.
  auto imageset = [](const char* name) {
    std::ifstream file(std::string(BRINEMARK_SOURCE_DIR "/data/gui/imagesets/") + name + ".imageset");
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  };
  const std::string buttons = imageset("Buttons_01"), items = imageset("Items_01");
  int count = 0;
  ASSERT_TRUE(game->ExecuteFunctionArg("GetAllCollectableCount", ">i", &count));
  EXPECT_EQ(count, 37);
  for (int i = 1; i <= count; ++i) {
    VString script, name;
    ASSERT_TRUE(game->ExecuteFunctionArg("GetAllCollectableScript", "i>s", i, &script));
    ASSERT_TRUE(FileExists(script)) << i;
    ASSERT_TRUE(game->ExecuteFunctionArg("GetAllCollectableName", "i>s", i, &name));
    auto* item = static_cast<CollectableEntity*>(Vision::Game.CreateEntity("CollectableEntity", VisVector_cl()));
    IVScriptInstance* instance = Attach(script.AsChar(), item);
    ASSERT_NE(instance, nullptr) << script.AsChar();
    EXPECT_TRUE(instance->ExecuteFunctionArg("OnCreate", "*"));
    EXPECT_STREQ(item->GetObjectKey(), name.AsChar());
    const std::set<int> unused = {4, 12, 17, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
    EXPECT_EQ(instance->HasFunction("UseCollectable"), unused.count(i) == 0)
        << "the potions, the rum, the toolbox, the artifacts with an effect, the banana and the finds "
           "carried to the landing (the purse, the bottle) are used: " << i;
    for (const VString* text : {&item->m_sScreenName, &item->m_sDescription})
      EXPECT_TRUE(text->IsEmpty() || keys.count(text->AsChar())) << i << ": " << text->AsChar();
    const std::string image = item->m_sImage.AsChar(), large = item->m_sLargeImage.AsChar();
    EXPECT_TRUE(image.empty() || buttons.find("name=\"" + image + "\"") != std::string::npos) << i << ": " << image;
    const std::string largePrefix = "set:Items_01 image:";
    EXPECT_TRUE(large.empty() || (large.rfind(largePrefix, 0) == 0 &&
                                  items.find("name=\"" + large.substr(largePrefix.size()) + "\"") != std::string::npos))
        << i << ": " << large;
    // An artifact the inventory activates has its cool-down; one used as it is
    // picked up lasts.
    if (item->m_iItemType == 2 && instance->HasFunction("UseCollectable") && !item->m_bUseWhenCollected) {
      EXPECT_GT(item->m_fCooldownTimer, 0.0f) << i;
    }
  }
}

// Ashore in the first town, the town script marks the way back on the land radar.
TEST_F(CampaignDataTest, AshoreInSaltmarshTheWayBackIsMarkedOnTheLandRadar) {
  ASSERT_TRUE(Vision::LoadWorld("scenes\\town_harbour\\town_harbour.vscene"));
  VisBaseEntity_cl* wayBack = Vision::Game.SearchEntity("EscapeArea");
  ASSERT_NE(wayBack, nullptr);
  auto* town = static_cast<TownEntity*>(Vision::Game.CreateEntity("TownEntity", VisVector_cl(0, 0, 0)));
  IVScriptInstance* script = Attach("scripts\\towns\\saltmarsh.lua", town);
  ASSERT_NE(script, nullptr);
  ASSERT_TRUE(script->ExecuteFunctionArg("InitTown", "*"));
  ASSERT_TRUE(script->ExecuteFunctionArg("InitTown", "*"));  // a second visit marks it once
  LandRadarManager* radar = LandRadarManager::GetInstance();
  EXPECT_EQ(radar->GetNumMarkers(), 1);
  const LandRadarMarker* marker = radar->FindMarker(wayBack);
  ASSERT_NE(marker, nullptr);
  ASSERT_TRUE(marker->mask && marker->mask->GetTextureObject());
  EXPECT_TRUE(Vision::File.Exists(marker->mask->GetTextureObject()->GetFilename()));
  LandRadarManager::CleanInstance();
}

TEST_F(CampaignDataTest, GoingAshoreInSaltmarshCompletesTheFirstStoryMissionAndTheScriptStartsTheNext) {
  mission_catalogues::LoadBundled();
  MissionManager& missions = MissionManager::GlobalManager();
  ASSERT_FALSE(missions.GetStoryMissions().empty());
  ASSERT_TRUE(missions.GetStoryMissions()[0].open);
  missions.AddOngoingStoryMission(missions.GetStoryMissions()[0]);
  const int first = missions.GetStoryMissions()[0].id;
  const int next = missions.GetStoryMissions()[1].id;
  EXPECT_TRUE(missions.GetOpenFactionMissions().empty());

  // At sea nothing happens; ashore in the town the mission is done.
  missions.EnterScene();
  missions.Update();
  ASSERT_TRUE(missions.IsMissionOngoing(first));
  TownManager::GetInstance()->GetCurrentTownInfo().name = "town_saltmarsh";
  missions.EnterScene();
  missions.Update();
  EXPECT_TRUE(missions.IsMissionCompleted(first));
  EXPECT_FALSE(missions.IsMissionOngoing(first));
  // The next story mission, and the harbour master's errand with his compass.
  ASSERT_EQ(missions.GetOngoingMissions().size(), 2u);
  EXPECT_TRUE(missions.IsMissionOngoing(next));
  EXPECT_TRUE(missions.IsMissionOngoing(21));
  EXPECT_EQ(missions.GetOpenFactionMissions().size(), 1u);

  missions.ClearLists(true);
  missions.DeregisterCallbacks();
  TownManager::CleanInstance();
}

TEST_F(CampaignDataTest, TheGameScriptAnswersTheCampaignsQuestions) {
  const std::set<std::string> keys = StringKeys();

  // The starting item is the sextant.
  VString script;
  ASSERT_TRUE(game->ExecuteFunctionArg("GetCollectableScript", "i>s", 12, &script));
  EXPECT_STREQ(script.AsChar(), "scripts\\Collectables\\Sextant.lua");

  // The chosen special weapon of each offer is the projectile the offer names.
  const int projectiles[] = {4, 5, 8};  // mine, mortar, human cannon ball
  for (int offer = 1; offer <= 3; ++offer) {
    int index = -1;
    EXPECT_TRUE(game->ExecuteFunctionArg("GetSWMagicIndex", "i>i", offer, &index));
    EXPECT_EQ(index, projectiles[offer - 1]) << offer;
    // Its three texts are in the strings.
    VString image, topic, description, bottom, weapon;
    ASSERT_TRUE(game->ExecuteFunctionArg("GetSW", "i>sssss", offer, &image, &topic, &description, &bottom, &weapon));
    for (const VString* key : {&topic, &description, &bottom}) EXPECT_TRUE(keys.count(key->AsChar())) << key->AsChar();
  }
  EXPECT_TRUE(keys.count("str_SHIP_CAPTURED"));

  // Towns offer ships that can be made.
  int offered = 0;
  for (int shipClass = 2; shipClass <= 4; ++shipClass) {
    int n = 0;
    ASSERT_TRUE(game->ExecuteFunctionArg("GetShipsForSaleAmount", "i>i", shipClass, &n));
    for (int j = 1; j <= n; ++j, ++offered) {
      VString town, ship;
      ASSERT_TRUE(game->ExecuteFunctionArg("GetShipForSaleAt", "ii>ss", shipClass, j, &town, &ship));
      EXPECT_FALSE(town.IsEmpty());
      EXPECT_TRUE(FileExists(ship)) << ship.AsChar();
    }
  }
  EXPECT_GT(offered, 0);

  // The ship yards' catalogues name texts and pictures that exist; Saltmarsh's
  // corsairs (faction 3) sell the stink bomb (projectile 10) for gold alone.
  auto hasImage = [](const std::string& image) {
    const size_t set = image.find("set:"), name = image.find(" image:");
    if (set != 0 || name == std::string::npos) return false;
    std::ifstream file(std::string(BRINEMARK_SOURCE_DIR "/data/gui/imagesets/") + image.substr(4, name - 4) +
                       ".imageset");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return text.find("name=\"" + image.substr(name + 7) + "\"") != std::string::npos;
  };
  bool stinkBomb = false;
  for (int faction = 2; faction <= 4; ++faction) {
    for (const char* list : {"Weapon", "Upgrade"}) {
      const std::string amount = std::string("Get") + list + "AmountForFaction";
      const std::string row = std::string("Get") + list + "ForFactionAt";
      int n = 0;
      ASSERT_TRUE(game->ExecuteFunctionArg(amount.c_str(), "i>i", faction, &n));
      for (int i = 1; i <= n; ++i) {
        VString name, description, image;
        int id = 0, unlock = 0, price = 0;
        ASSERT_TRUE(game->ExecuteFunctionArg(row.c_str(), "ii>sssiii", faction, i, &name, &description, &image, &id,
                                             &unlock, &price));
        SCOPED_TRACE(testing::Message() << list << " " << faction << "/" << i);
        EXPECT_TRUE(keys.count(name.AsChar()) && keys.count(description.AsChar()));
        EXPECT_TRUE(hasImage(image.AsChar())) << image.AsChar();
        EXPECT_GT(price, 0);
        stinkBomb |= faction == 3 && std::string(list) == "Weapon" && id == 10 && unlock == 0;
      }
    }
  }
  EXPECT_TRUE(stinkBomb);

  // Potions: a captioned potion id brewed from ingredients (ids 24 to 31).
  int potions = 0;
  ASSERT_TRUE(game->ExecuteFunctionArg("GetNumberOfPotions", ">i", &potions));
  EXPECT_EQ(potions, 5);
  for (int i = 1; i <= potions; ++i) {
    int id = 0, ingredients = 0;
    VString caption, large, button;
    game->ExecuteFunctionArg("GetCollectableForPotion", "i>i", i, &id);
    game->ExecuteFunctionArg("GetCaptionKeyForPotion", "i>s", i, &caption);
    game->ExecuteFunctionArg("GetLargeImageForPotion", "i>s", i, &large);
    game->ExecuteFunctionArg("GetButtonImageForPotion", "i>s", i, &button);
    game->ExecuteFunctionArg("GetNumIngredientsForCollectable", "i>i", i, &ingredients);
    EXPECT_TRUE(id >= 32 && id <= 36) << i;
    EXPECT_TRUE(keys.count(caption.AsChar())) << caption.AsChar();
    EXPECT_FALSE(large.IsEmpty() || button.IsEmpty());
    EXPECT_GE(ingredients, 2);
    for (int j = 1; j <= ingredients; ++j) {
      int ingredient = 0;
      game->ExecuteFunctionArg("GetIngredientForCollectableAt", "ii>i", i, j, &ingredient);
      EXPECT_TRUE(ingredient >= 24 && ingredient <= 31) << i << "/" << j;
    }
  }

  // Random finds of every quality exist.
  for (int quality = 1; quality <= 3; ++quality) {
    VString found;
    ASSERT_TRUE(game->ExecuteFunctionArg("GetRandomLandCollectableScript", "ii>s", 3, quality, &found));
    EXPECT_TRUE(FileExists(found)) << quality;
  }

  // The game area's corners 1, 3, 5, 7 enclose the towns and the ship's start:
  // each lies on the inner side of every edge.
  VisVector_cl corners[4];
  for (int i = 0; i < 4; ++i) {
    float x = 0, y = 0;
    ASSERT_TRUE(game->ExecuteFunctionArg("GetGameAreaPosition", "i>ff", 2 * i + 1, &x, &y));
    corners[i] = VisVector_cl(x, y, 0);
  }
  for (const VisVector_cl& q : {VisVector_cl(0, 0, 0), VisVector_cl(285, 0, 0), VisVector_cl(-400, 285, 0),
                                VisVector_cl(-485, -400, 0)}) {
    for (int e = 0; e < 4; ++e) {
      const VisVector_cl& a = corners[e];
      const VisVector_cl& b = corners[(e + 1) % 4];
      EXPECT_GT((q.y - b.y) * (a.x - b.x) - (q.x - b.x) * (a.y - b.y), 0.0f) << q.x << ", " << q.y << " edge " << e;
    }
  }

  // Unit templates: a name key with its name and description texts; every unit
  // type the campaign names is covered.
  const int unitTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 23, 24, 25, 28, 29,
                           30, 31, 0};
  // A type's image has its small face ("Mini") among the units' faces, which the
  // radar's unit indicators and the player ship panel's crew rows show.
  std::ifstream facesFile(BRINEMARK_SOURCE_DIR "/data/gui/imagesets/UnitFaces_01.imageset");
  const std::string faces((std::istreambuf_iterator<char>(facesFile)), std::istreambuf_iterator<char>());
  ASSERT_NE(faces.find("name=\"EmptySmallMini\""), std::string::npos);
  for (int type : unitTypes) {
    VString s[6];
    ASSERT_TRUE(game->ExecuteFunctionArg("InitUnitEntityTemplate", "i>ssssss", type, &s[0], &s[1], &s[2], &s[3],
                                         &s[4], &s[5]));
    if (!s[3].IsEmpty()) {
      EXPECT_NE(faces.find(std::string("name=\"") + s[3].AsChar() + "Mini\""), std::string::npos) << s[3].AsChar();
    }
    const std::string name = std::string("str_") + s[0].AsChar();
    EXPECT_TRUE(keys.count(name)) << type << ": " << name;
    EXPECT_TRUE(keys.count(name + "_DESCRIPTION")) << type << ": " << name;
    if (!s[1].IsEmpty()) {
      EXPECT_TRUE(FileExists(s[1])) << s[1].AsChar();
    }
    EXPECT_TRUE(FileExists(s[2])) << s[2].AsChar();
  }
  // The characters the player plays, the campaign's three and the downloadable
  // levels' two, are captains: the player's unit and the captain's body (a plain
  // soldier's script gives no model, and the level would start with an unseen hero).
  for (int type : {1, 2, 3, 28, 30}) {
    VString s[6];
    ASSERT_TRUE(game->ExecuteFunctionArg("InitUnitEntityTemplate", "i>ssssss", type, &s[0], &s[1], &s[2], &s[3],
                                         &s[4], &s[5]));
    EXPECT_STREQ(s[1].AsChar(), "scripts\\LandUnits\\PlayerUnitScript.lua") << type;
    EXPECT_STREQ(s[2].AsChar(), "scripts\\LandUnits\\HeroSoldier.lua") << type;
  }

  // Skills: each captain has one active skill, kept from automatic learning, and
  // skills to learn; "GetSkill" finds them by name.
  for (int group = 1; group <= 3; ++group) {
    int n = 0;
    ASSERT_TRUE(game->ExecuteFunctionArg("GetSkillCount", "i>i", group, &n));
    int active = 0, learnable = 0;
    for (int i = 1; i <= n; ++i) {
      VString s[5], again[5];
      int flags[2] = {0, 0}, againFlags[2] = {0, 0};
      float f[13] = {}, againF[13] = {};
      ASSERT_TRUE(game->ExecuteFunctionArg("GetSkillAt", "ii>sssssiifffffffffffff", i, group, &s[0], &s[1], &s[2],
                                           &s[3], &s[4], &flags[0], &flags[1], &f[0], &f[1], &f[2], &f[3], &f[4],
                                           &f[5], &f[6], &f[7], &f[8], &f[9], &f[10], &f[11], &f[12]));
      EXPECT_TRUE(keys.count(s[1].AsChar()) && keys.count(std::string(s[1].AsChar()) + "_DESCRIPTION"))
          << s[1].AsChar();
      if (s[0] == "active_skill") {
        ++active;
        EXPECT_EQ(flags[1], 1);
      } else if (!flags[1]) {
        ++learnable;
      }
      ASSERT_TRUE(game->ExecuteFunctionArg("GetSkill", "si>sssssiifffffffffffff", s[0].AsChar(), group, &again[0],
                                           &again[1], &again[2], &again[3], &again[4], &againFlags[0],
                                           &againFlags[1], &againF[0], &againF[1], &againF[2], &againF[3],
                                           &againF[4], &againF[5], &againF[6], &againF[7], &againF[8], &againF[9],
                                           &againF[10], &againF[11], &againF[12]));
      EXPECT_EQ(again[1], s[1]);
      for (int k = 0; k < 13; ++k) EXPECT_FLOAT_EQ(againF[k], f[k]);
    }
    EXPECT_EQ(active, 1) << group;
    EXPECT_GT(learnable, 2) << group;
  }

  // The texts the campaign shows by key.
  for (const char* key :
       {"str_TOWN_NONE", "str_STRONGHOLD_BRINEMARK_CAVE", "str_GAME_OVER", "str_LEVEL_UP", "str_HERO_LEVELUP",
        "str_TUTORIAL_COLONY_PART1", "str_TUTORIAL_COLONY_PART2", "str_TUTORIAL_COLONY_PART3",
        "str_TUTORIAL_COLONY_PART4", "str_TUTORIAL_COLONY_PART5", "str_TUTORIAL_HERO_PART1",
        "str_TUTORIAL_HERO_PART2", "str_TOWN_DISCOVERED"})
    EXPECT_TRUE(keys.count(key)) << key;
  for (const char* screen : {"loadscreen_pirate", "loadscreen_corsair", "loadscreen_buccaneer", "loadscreen_brinemark"})
    EXPECT_TRUE(Vision::File.Exists((std::string("gui\\textures\\") + screen + ".dds").c_str())) << screen;
}

TEST_F(CampaignDataTest, StartGameGivesThePlayerASteerableShipOfHisOwnAndMusicAndEndGameForgetsTheBattle) {
  // As a campaign starts: the world map loaded, the location the world map, the
  // music playlist emptied by the title screen.
  ASSERT_TRUE(Vision::LoadWorld("scenes\\world01\\World.vscene"));
  GameManager::GetInstance()->SetLocation(0);
  MusicManager::GetInstance()->ClearMusic();
  ASSERT_TRUE(game->ExecuteFunctionArg("StartGame", ""));
  EXPECT_EQ(MusicManager::GetInstance()->GetPlaylist().size(), 2u);
  auto* ship = static_cast<ShipEntity*>(Vision::Game.SearchEntity("PlayerShip"));
  ASSERT_NE(ship, nullptr);
  EXPECT_EQ(ship->GetNation(), 1);
  EXPECT_EQ(GameManager::GetInstance()->GetPlayerEntity(), ship);
  ShipStats* record = GameSessionManager::GetInstance()->GetPlayerControlledShip();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(ship->GetStats(), record);

  // A battle's enemy kept in the shared globals is forgotten with the campaign.
  ASSERT_TRUE(Vision::LoadWorld("scenes\\seabattle01\\seabattle01.vscene"));
  lua_State* L = Vision::GetScriptManager()->GetMasterState();
  lua_getglobal(L, "SeaBattleEnemy");
  EXPECT_FALSE(lua_isnil(L, -1));
  lua_pop(L, 1);
  ASSERT_TRUE(game->ExecuteFunctionArg("EndGame", ""));
  lua_getglobal(L, "SeaBattleEnemy");
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
  MusicManager::GetInstance()->ClearMusic();
  EXPECT_TRUE(game->ExecuteFunctionArg("StartDlc", ""));
  EXPECT_EQ(MusicManager::GetInstance()->GetPlaylist().size(), 2u);
}

// The script tick's decisions, with the two game functions it asks replaced: the
// player's entity is the test's ship, and teleport targets are written down.
class CampaignScriptTickTest : public CampaignDataTest {
 protected:
  void SetUp() override {
    CampaignDataTest::SetUp();
    if (HasFatalFailure()) return;
    L = Vision::GetScriptManager()->GetMasterState();
    ASSERT_EQ(RunLua("Targets = {} "
                     "GameManager.GetPlayerEntity = function() return TestPlayerShip end "
                     "GameManager.SetTeleportTarget = function(t) Targets[#Targets + 1] = t end"),
              "");
  }
  std::string RunLua(const char* code) {
    std::string error;
    if (luaL_loadstring(L, code) != 0 || lua_pcall(L, 0, 0, 0) != 0) error = lua_tostring(L, -1);
    lua_settop(L, 0);
    return error;
  }
  // What a Lua expression gives, as text.
  std::string Eval(const std::string& expression) {
    EXPECT_EQ(RunLua(("Evaluated = tostring(" + expression + ")").c_str()), "");
    lua_getglobal(L, "Evaluated");
    std::string value = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return value;
  }
  // The targets set since the last call, joined by blanks.
  std::string Think() {
    EXPECT_TRUE(game->ExecuteFunctionArg("OnThink", ""));
    EXPECT_EQ(RunLua("Seen = table.concat(Targets, ' ') Targets = {}"), "");
    lua_getglobal(L, "Seen");
    std::string seen = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return seen;
  }
  ShipEntity* PlayerShip(const VisVector_cl& at) {
    ShipEntity* ship = ShipFactory::GetInstance()->CreateShip("PlayerShip", "scripts\\Ships\\TestSloop.lua", at,
                                                              VisVector_cl(0, 0, 0), 1, 0, true);
    LUA_PushObjectProxy(L, ship);
    lua_setglobal(L, "TestPlayerShip");
    return ship;
  }
  // The kraken's sea with its tentacles risen round the test's ship; the count of
  // tentacles (0 without the kraken).
  size_t RaiseTheKraken() {
    EXPECT_TRUE(Vision::LoadWorld("scenes\\krakensea\\KrakenSea.vscene"));
    GameManager::GetInstance()->SetLocation(2);
    PlayerShip(VisVector_cl(0, 0, 0));
    EXPECT_EQ(Think(), "");  // the tentacles rise
    auto* kraken = static_cast<KrakenEntity*>(Vision::Game.SearchEntity("Kraken"));
    return kraken ? kraken->GetTentacles().size() : 0;
  }
  // Every tentacle cut.
  void CutEveryTentacle() {
    auto* kraken = static_cast<KrakenEntity*>(Vision::Game.SearchEntity("Kraken"));
    ASSERT_NE(kraken, nullptr);
    const std::vector<KrakenTentacleEntity*> tentacles = kraken->GetTentacles();
    for (KrakenTentacleEntity* tentacle : tentacles) tentacle->Remove();
    Vision::Game.FreeRemovedEntities();
  }
  ShipEntity* LoadSeaBattle() {
    EXPECT_TRUE(Vision::LoadWorld("scenes\\seabattle01\\seabattle01.vscene"));
    GameManager::GetInstance()->SetLocation(2);
    return static_cast<ShipEntity*>(Vision::Game.SearchEntity("EnemyShip"));
  }

  lua_State* L = nullptr;
};

TEST_F(CampaignScriptTickTest, TheMarkedSpotStartsTheSeaBattleOnceAndAWonBattleNeverAgain) {
  ASSERT_TRUE(Vision::LoadWorld("scenes\\world01\\World.vscene"));
  GameManager::GetInstance()->SetLocation(0);
  ShipEntity* ship = PlayerShip(VisVector_cl(0, 0, 0));
  EXPECT_EQ(Think(), "");
  // Sailing in from below: the battle is called up, and the ship is set back just
  // outside the spot's edge on the line it came in on, where it will come back to.
  ship->SetPosition(VisVector_cl(0, 250, 0));
  EXPECT_EQ(Think(), "seabattle01-sea");
  EXPECT_NEAR(ship->GetPosition().x, 0.0f, 1e-3f);
  EXPECT_NEAR(ship->GetPosition().y, 265.0f, 1e-3f);
  EXPECT_EQ(Think(), "");  // once
  // Back from the scene, sailing on the way it went, the ship calls up nothing
  // until it has left the spot behind (10 beyond its edge).
  ship->SetPosition(VisVector_cl(0, 240, 0));
  EXPECT_EQ(Think(), "");
  ship->SetPosition(VisVector_cl(0, 268, 0));
  EXPECT_EQ(Think(), "");
  ship->SetPosition(VisVector_cl(0, 271, 0));
  EXPECT_EQ(Think(), "");
  ship->SetPosition(VisVector_cl(0, 250, 0));
  EXPECT_EQ(Think(), "seabattle01-sea");

  // The battle, won at once: the sinking enemy is watched until its deck has gone
  // 3 under.
  ShipEntity* enemy = LoadSeaBattle();
  ASSERT_NE(enemy, nullptr);
  PlayerShip(VisVector_cl(150, 0, 0));
  enemy->Components<ShipBattleComponent>()->StartSinking(1.0f, true);
  const VisVector_cl afloat = enemy->GetPosition();
  EXPECT_EQ(Think(), "");
  EXPECT_TRUE(GameSessionManager::GetInstance()->IsPlaceBeaten("MarkedSpot_SeaBattle"));
  enemy->SetPosition(afloat - VisVector_cl(0, 0, 2.9f));
  EXPECT_EQ(Think(), "") << "still going down";
  enemy->SetPosition(afloat - VisVector_cl(0, 0, 3.0f));
  EXPECT_EQ(Think(), "world");
  EXPECT_EQ(Think(), "");  // the battle is over: once

  // Back on the world map the won place's buoy is gone, and sailing into it starts
  // nothing; the other places still stand.
  ASSERT_TRUE(Vision::LoadWorld("scenes\\world01\\World.vscene"));
  GameManager::GetInstance()->SetLocation(0);
  ship = PlayerShip(VisVector_cl(0, 265, 0));
  EXPECT_EQ(Think(), "");
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(Vision::Game.SearchEntity("MarkedSpot_SeaBattle"), nullptr);
  EXPECT_NE(Vision::Game.SearchEntity("MarkedSpot_Kraken"), nullptr);
  ship->SetPosition(VisVector_cl(0, 200, 0));
  EXPECT_EQ(Think(), "");
  ship->SetPosition(VisVector_cl(200, -250, 0));
  EXPECT_EQ(Think(), "krakensea-sea");
}

// A won place is kept with the campaign's save block: loaded into a fresh campaign
// it is still won. A loaded ship lying inside a spot (a save from before the ship
// was set back) starts nothing until it sails out and in again.
TEST_F(CampaignScriptTickTest, AWonPlaceStaysWonThroughASavedGameAndALoadedShipInASpotStartsNothing) {
  ASSERT_GT(RaiseTheKraken(), 0u);
  CutEveryTentacle();
  EXPECT_EQ(Think(), "world");
  GameSessionManager* session = GameSessionManager::GetInstance();
  const archive_test::Bytes saved = archive_test::SaveBytes([&](VArchive& ar) { session->SerializeX(ar); });

  // Read into a fresh campaign on the world map: the won place's buoy goes with
  // the read, before any tick.
  GameSessionManager::CleanInstance();
  ASSERT_TRUE(Vision::LoadWorld("scenes\\world01\\World.vscene"));
  GameManager::GetInstance()->SetLocation(0);
  session = GameSessionManager::GetInstance();
  ASSERT_FALSE(session->IsPlaceBeaten("MarkedSpot_Kraken"));
  bool read = false;
  ASSERT_TRUE(archive_test::LoadBytes(saved, [&](VArchive& ar) { read = session->SerializeX(ar); }));
  ASSERT_TRUE(read);
  EXPECT_TRUE(session->IsPlaceBeaten("MarkedSpot_Kraken"));
  EXPECT_FALSE(session->IsPlaceBeaten("MarkedSpot_SeaBattle"));
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(Vision::Game.SearchEntity("MarkedSpot_Kraken"), nullptr);
  EXPECT_NE(Vision::Game.SearchEntity("MarkedSpot_SeaBattle"), nullptr);

  ASSERT_TRUE(game->ExecuteFunctionArg("SetPlayerAfterLoadGame", ""));
  ShipEntity* ship = PlayerShip(VisVector_cl(200, -250, 0));
  EXPECT_EQ(Think(), "");
  ship->SetPosition(VisVector_cl(200, -200, 0));
  EXPECT_EQ(Think(), "") << "won: it never rises again";

  ASSERT_TRUE(game->ExecuteFunctionArg("SetPlayerAfterLoadGame", ""));
  ship->SetPosition(VisVector_cl(0, 200, 0));
  EXPECT_EQ(Think(), "") << "loaded inside the sea battle's spot";
  ship->SetPosition(VisVector_cl(0, 100, 0));
  EXPECT_EQ(Think(), "");
  ship->SetPosition(VisVector_cl(0, 150, 0));
  EXPECT_EQ(Think(), "seabattle01-sea");
}

// The queen's isle is a land scene reached from its marked place: her fall wins the
// place as a sea fight's win does. Back on the world map her buoy and its crown sign
// are gone (three places left on the screen border), sailing into her spot calls up
// nothing, and so it stays through a saved game.
TEST_F(CampaignScriptTickTest, TheQueensFallWinsHerIsleForGoodAndSailingBackStartsNothing) {
  RadarManager::GetInstance();  // it tells the land radar of entities gone with their scene
  LandRadarManager* radar = LandRadarManager::GetInstance();
  ASSERT_TRUE(Vision::LoadWorld("scenes\\world01\\World.vscene"));
  GameManager::GetInstance()->SetLocation(0);
  ShipEntity* ship = PlayerShip(VisVector_cl(0, 0, 0));
  EXPECT_EQ(Think(), "");
  ship->SetPosition(VisVector_cl(250, 250, 0));
  EXPECT_EQ(Think(), "queenisle");

  // Ashore: the hero stands at his landing; the queen stands until she is felled.
  ASSERT_TRUE(Vision::LoadWorld("scenes\\queenisle\\QueenIsle.vscene"));
  GameManager::GetInstance()->SetLocation(1);
  Vision::Game.RunThinkFunctions();
  auto* queen = dynamic_cast<SoldierEntity*>(Vision::Game.SearchEntity("script_doruzuza"));
  ASSERT_NE(queen, nullptr);
  ASSERT_EQ(RunLua("GameManager.GetPlayerSoldierEntity = function() return Game.GetEntity('PlayerCharacter') end"), "");
  LogCapture log;
  EXPECT_EQ(Think(), "");
  EXPECT_EQ(Think(), "") << "not while she stands";
  EXPECT_FALSE(GameSessionManager::GetInstance()->IsPlaceBeaten("MarkedSpot_Queen"));
  queen->KillSoldier();
  EXPECT_EQ(Think(), "world");
  EXPECT_TRUE(GameSessionManager::GetInstance()->IsPlaceBeaten("MarkedSpot_Queen"));
  EXPECT_EQ(log.Matching("Lua: Queen's isle: won").size(), 1u);

  // Back on the world map, set back outside her spot.
  ASSERT_TRUE(Vision::LoadWorld("scenes\\world01\\World.vscene"));
  GameManager::GetInstance()->SetLocation(0);
  ship = PlayerShip(VisVector_cl(250, 235, 0));
  EXPECT_EQ(Think(), "");
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(Vision::Game.SearchEntity("MarkedSpot_Queen"), nullptr);
  EXPECT_EQ(radar->GetNumMarkers(), 3);
  EXPECT_TRUE(log.Contains("Lua: Sea places: 3 marked places on the screen border"));
  for (int i = 0; i < radar->GetNumMarkers(); ++i)
    EXPECT_STRNE(radar->GetMarker(i)->entity->GetObjectKey(), "MarkedSpot_Queen");
  ship->SetPosition(VisVector_cl(250, 300, 0));
  EXPECT_EQ(Think(), "") << "won: her isle is not called up again";

  // Through a saved game.
  GameSessionManager* session = GameSessionManager::GetInstance();
  const archive_test::Bytes saved = archive_test::SaveBytes([&](VArchive& ar) { session->SerializeX(ar); });
  GameSessionManager::CleanInstance();
  LandRadarManager::CleanInstance();
  radar = LandRadarManager::GetInstance();
  ASSERT_TRUE(Vision::LoadWorld("scenes\\world01\\World.vscene"));
  GameManager::GetInstance()->SetLocation(0);
  session = GameSessionManager::GetInstance();
  bool read = false;
  ASSERT_TRUE(archive_test::LoadBytes(saved, [&](VArchive& ar) { read = session->SerializeX(ar); }));
  ASSERT_TRUE(read);
  EXPECT_TRUE(session->IsPlaceBeaten("MarkedSpot_Queen"));
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(Vision::Game.SearchEntity("MarkedSpot_Queen"), nullptr);
  ASSERT_TRUE(game->ExecuteFunctionArg("SetPlayerAfterLoadGame", ""));
  ship = PlayerShip(VisVector_cl(0, 0, 0));
  EXPECT_EQ(Think(), "");
  EXPECT_EQ(radar->GetNumMarkers(), 3);
  ship->SetPosition(VisVector_cl(250, 300, 0));
  EXPECT_EQ(Think(), "");
  EXPECT_EQ(log.Matching("Lua: Queen's isle: won").size(), 1u);
  LandRadarManager::CleanInstance();
  RadarManager::CleanInstance();
}

// The whalers' spot beside Siren rock leads to their water: the whale is roped to
// the whaler on the first tick, the siren sings out of the whaler's reach, and the
// whaler sunk sends the player back as the sea battle's enemy does.
TEST_F(CampaignScriptTickTest, TheWhalersSpotLeadsToTheSirenAndAWhaleRopedToTheWhaler) {
  ASSERT_TRUE(Vision::LoadWorld("scenes\\world01\\World.vscene"));
  GameManager::GetInstance()->SetLocation(0);
  ShipEntity* ship = PlayerShip(VisVector_cl(0, 0, 0));
  EXPECT_EQ(Think(), "");
  ship->SetPosition(VisVector_cl(800, 420, 0));
  EXPECT_EQ(Think(), "whalers-sea");

  ASSERT_TRUE(Vision::LoadWorld("scenes\\whalers\\whalers.vscene"));
  GameManager::GetInstance()->SetLocation(2);
  PlayerShip(VisVector_cl(150, 0, 0));
  auto* whaler = static_cast<ShipEntity*>(Vision::Game.SearchEntity("Whaler"));
  auto* whale = dynamic_cast<WhaleEntity*>(Vision::Game.SearchEntity("RopedWhale"));
  VisBaseEntity_cl* siren = Vision::Game.SearchEntity("Siren");
  ASSERT_TRUE(whaler && whale && siren);
  ASSERT_NE(siren->Components<SirenComponent>(), nullptr);
  EXPECT_TRUE(siren->Components<SirenComponent>()->m_bShooting);
  // Her notes fly 100 at least: they reach the player's ship at the start.
  EXPECT_LT(siren->GetPosition().GetDistance(VisVector_cl(150, 0, 0)), 100.0f);
  // They fall short of the whaler, 150 at most.
  EXPECT_GT(siren->GetPosition().GetDistance(whaler->GetPosition()), 150.0f);

  EXPECT_EQ(Think(), "");
  EXPECT_EQ(whale->GetShip(), whaler);
  EXPECT_EQ(Think(), "");
  EXPECT_EQ(whale->GetShip(), whaler) << "roped once";

  whaler->Components<ShipBattleComponent>()->StartSinking(1.0f, true);
  EXPECT_EQ(Think(), "");
  whaler->SetPosition(whaler->GetPosition() - VisVector_cl(0, 0, 3.0f));
  EXPECT_EQ(Think(), "world");
}

// Banks of mist lie about the siren's rock in the whalers' water: the scene puts the
// volumetric fog on the main renderer node, which draws both of them every frame.
TEST_F(CampaignScriptTickTest, TheWhalersWaterHoldsBanksOfMistThatTheVolumetricFogDraws) {
  auto* node = new IVRendererNode();
  Vision::Renderer.SetRendererNode(0, node);
  struct NodeGone {
    ~NodeGone() {
      Vision::Renderer.DeleteRendererNodes();
      Vision::Renderer.GetShaderDraws().Clear();
      VolumetricFogManager::CleanInstance();
    }
  } nodeGone;
  ASSERT_TRUE(Vision::LoadWorld("scenes\\world01\\World.vscene"));
  GameManager::GetInstance()->SetLocation(0);
  ShipEntity* ship = PlayerShip(VisVector_cl(0, 0, 0));
  EXPECT_EQ(Think(), "");
  ship->SetPosition(VisVector_cl(800, 420, 0));
  EXPECT_EQ(Think(), "whalers-sea");

  ASSERT_TRUE(Vision::LoadWorld("scenes\\whalers\\whalers.vscene"));
  GameManager::GetInstance()->SetLocation(2);
  auto* effect = node->Components<VolumetricFogEffect>();
  ASSERT_NE(effect, nullptr);
  EXPECT_TRUE(effect->IsInitialized());
  VisBaseEntity_cl* siren = Vision::Game.SearchEntity("Siren");
  ASSERT_NE(siren, nullptr);
  ASSERT_EQ(VolumetricFogManager::GetInstance()->GetFogEntities().GetNumEntries(), 2);
  for (VisBaseEntity_cl* fog : VolumetricFogManager::GetInstance()->GetFogEntities())
    EXPECT_LT(fog->GetPosition().GetDistance(siren->GetPosition()), 40.0f) << fog->GetEntityKey();

  Vision::Renderer.GetShaderDraws().Clear();
  node->RenderContexts();
  std::multiset<std::string> drawn;
  for (const VisShaderDraw_t& d : Vision::Renderer.GetShaderDraws().GetDraws())
    if (d.kind == VIS_SHADER_ENTITY && d.context == effect->GetTargetContext() && d.entity)
      drawn.insert(d.entity->GetEntityKey());
  EXPECT_EQ(drawn, (std::multiset<std::string>{"SirenMistNorth", "SirenMistSouth"}));
}

// The whalers' water as the engine runs a frame: the battle manager's set-up of the
// loaded scene (the sea scenes' common script), then the entities' thinks, then
// the game script's tick. The whale is roped before it first swims, so the rope
// holds it and the whaler, and both ends lie beside them.
TEST_F(CampaignScriptTickTest, InTheEnginesFrameOrderTheRopeHoldsBothTheWhaleAndTheWhaler) {
  LogCapture log;
  ASSERT_TRUE(Vision::LoadWorld("scenes\\whalers\\whalers.vscene"));
  GameManager::GetInstance()->SetLocation(2);
  BattleManager::GetInstance()->SetSceneScript(0);
  PlayerShip(VisVector_cl(150, 0, 0));
  auto* whaler = static_cast<ShipEntity*>(Vision::Game.SearchEntity("Whaler"));
  auto* whale = dynamic_cast<WhaleEntity*>(Vision::Game.SearchEntity("RopedWhale"));
  ASSERT_TRUE(whaler && whale);
  Vision::Game.RunThinkFunctions();
  Think();
  Vision::Game.RunThinkFunctions();
  ASSERT_EQ(whale->GetShip(), whaler);
  ClothEntity* rope = whale->GetRope();
  ASSERT_NE(rope, nullptr);
  EXPECT_EQ(rope->GetAnchors(), (std::vector<VisBaseEntity_cl*>{whale, whaler}));
  const std::vector<VisVector_cl> ends = rope->GetEndPoints();
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_LT(ends[0].GetDistance(whale->GetPosition()), 10.0f);
  EXPECT_LT(ends[1].GetDistance(whaler->GetPosition()), 10.0f);
  EXPECT_FALSE(log.Contains("the rope is not tied"));
  EXPECT_TRUE(log.Contains("Battle1: scene set up at location 2"));
}

// A foe left 600 and more behind ends the fight unwon: the bosun says so, the way
// back waits until his line has left the screen, and the place is not won.
TEST_F(CampaignScriptTickTest, AFightLeftBehindEndsOnceTheBosunsWordOnItHasLeftTheScreen) {
  ASSERT_EQ(RunLua("Talked = {} LineVisible = true "
                   "SpeechManager.Talk = function(who, key, insert, portrait) "
                   "  Talked[#Talked + 1] = who .. ' ' .. key .. ' ' .. portrait return 7 end "
                   "SpeechManager.IsSpeechWindowVisible = function(id) return id == 7 and LineVisible end"),
            "");
  const auto talked = [&] {
    const std::string all = Eval("table.concat(Talked, ', ')");
    EXPECT_EQ(RunLua("Talked = {} LineVisible = true"), "");
    return all;
  };
  struct Case {
    const char* scene;
    const char* place;
    const char* line;
    VisVector_cl start, apart;
  };
  const Case cases[] = {
      {"scenes\\seabattle01\\seabattle01.vscene", "MarkedSpot_SeaBattle", "str_SEA_BATTLE_APART",
       VisVector_cl(150, 0, 0), VisVector_cl(660, 0, 0)},
      {"scenes\\whalers\\whalers.vscene", "MarkedSpot_Whalers", "str_WHALERS_APART", VisVector_cl(150, 0, 0),
       VisVector_cl(660, 0, 0)},
      {"scenes\\krakensea\\KrakenSea.vscene", "MarkedSpot_Kraken", "str_KRAKEN_APART", VisVector_cl(0, 0, 0),
       VisVector_cl(560, 0, 0)},
  };
  const std::set<std::string> keys = StringKeys();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    EXPECT_TRUE(keys.count(c.line)) << c.line;
    ASSERT_TRUE(Vision::LoadWorld(c.scene));
    GameManager::GetInstance()->SetLocation(2);
    ShipEntity* ship = PlayerShip(c.start);
    EXPECT_EQ(Think(), "");
    talked();  // the place's own arrival lines
    const int money = std::stoi(Eval("GameManager.GetMoney()"));
    ship->SetPosition(c.apart - VisVector_cl(70, 0, 0));
    EXPECT_EQ(Think(), "");
    EXPECT_EQ(talked(), "");
    ship->SetPosition(c.apart);
    EXPECT_EQ(Think(), "");
    EXPECT_EQ(talked(), std::string("str_WRECK_BOSUN ") + c.line + " SpeechPortraits_01/Bosun");
    EXPECT_EQ(Think(), "") << "the line is on the screen";
    EXPECT_EQ(RunLua("LineVisible = false"), "");
    EXPECT_EQ(Think(), "world");
    EXPECT_EQ(Think(), "");  // once
    EXPECT_EQ(talked().find("APART"), std::string::npos) << "said once";
    EXPECT_EQ(std::stoi(Eval("GameManager.GetMoney()")), money);
    EXPECT_FALSE(GameSessionManager::GetInstance()->IsPlaceBeaten(c.place));
  }

  // Gone from the scene before the tick saw it sink: back at once, without a word.
  ShipEntity* enemy = LoadSeaBattle();
  ASSERT_NE(enemy, nullptr);
  PlayerShip(VisVector_cl(150, 0, 0));
  enemy->Remove();
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(Think(), "world");
  EXPECT_EQ(talked(), "");
}

TEST_F(CampaignScriptTickTest, TheMarkedPlacesBuoysPointTheWayFromTheScreenBorderOfEveryWorldMapLoaded) {
  RadarManager::GetInstance();  // it tells the land radar of entities gone with their scene
  LandRadarManager* radar = LandRadarManager::GetInstance();
  ASSERT_TRUE(Vision::LoadWorld("scenes\\world01\\World.vscene"));
  GameManager::GetInstance()->SetLocation(0);
  ShipEntity* ship = PlayerShip(VisVector_cl(0, 0, 0));
  EXPECT_EQ(Think(), "");
  ASSERT_EQ(radar->GetNumMarkers(), 4);
  // Each marker is a buoy standing where the tick sends the ship into a place's
  // scene, a different one each.
  std::set<std::string> places;
  for (int i = 0; i < radar->GetNumMarkers(); ++i) {
    const LandRadarMarker* marker = radar->GetMarker(i);
    EXPECT_TRUE(Vision::File.Exists(marker->mask->GetTextureObject()->GetFilename()));
    ship->SetPosition(marker->entity->GetPosition());
    const std::string target = Think();
    EXPECT_NE(target, "") << marker->entity->GetObjectKey();
    places.insert(target);
    ship->SetPosition(VisVector_cl(0, 0, 0));
    EXPECT_EQ(Think(), "");
  }
  EXPECT_EQ(places, (std::set<std::string>{"seabattle01-sea", "krakensea-sea", "queenisle", "whalers-sea"}));
  EXPECT_EQ(radar->GetNumMarkers(), 4) << "each once";
  // Side by side on one border, each tells its place by a picture of its own.
  std::set<std::string> pictures;
  for (int i = 0; i < radar->GetNumMarkers(); ++i)
    pictures.insert(radar->GetMarker(i)->mask->GetTextureObject()->GetFilename());
  EXPECT_EQ(pictures.size(), 4u);

  // Into a sea battle, which has no buoys, and back to a world map loaded anew.
  LoadSeaBattle();
  EXPECT_EQ(radar->GetNumMarkers(), 0);
  PlayerShip(VisVector_cl(150, 0, 0));
  Think();
  EXPECT_EQ(radar->GetNumMarkers(), 0);
  ASSERT_TRUE(Vision::LoadWorld("scenes\\world01\\World.vscene"));
  GameManager::GetInstance()->SetLocation(0);
  PlayerShip(VisVector_cl(0, 0, 0));
  Think();
  ASSERT_EQ(radar->GetNumMarkers(), 4);
  for (int i = 0; i < radar->GetNumMarkers(); ++i)
    EXPECT_EQ(radar->GetMarker(i)->entity, Vision::Game.SearchEntity(radar->GetMarker(i)->entity->GetObjectKey()));
  LandRadarManager::CleanInstance();
  RadarManager::CleanInstance();
}

// Every scene the campaign reaches, found as the game finds it (the world map, the
// scenes of its towns and of its marked places), has a navigation grid of its own:
// one left over from the scene before would hold the hero back where it is blocked,
// or let him walk where nothing is. On land the hero's landing place is open ground.
TEST_F(CampaignScriptTickTest, EverySceneTheCampaignReachesLoadsItsOwnNavigationGridWithOpenGroundAtTheLanding) {
  RadarManager::GetInstance();
  LandRadarManager* radar = LandRadarManager::GetInstance();
  ASSERT_TRUE(Vision::LoadWorld("scenes\\world01\\World.vscene"));
  GameManager::GetInstance()->SetLocation(0);
  std::map<std::string, int> scenes{{"scenes\\world01\\World.vscene", 0}};
  TownManager::GetInstance()->Initialize();
  ASSERT_FALSE(TownManager::GetInstance()->GetWorldTowns().empty());
  for (TownEntity* town : TownManager::GetInstance()->GetWorldTowns())
    scenes[town->GetSceneFile().AsChar()] = 1;
  ShipEntity* ship = PlayerShip(VisVector_cl(0, 0, 0));
  Think();
  ASSERT_GT(radar->GetNumMarkers(), 0);
  for (int i = 0; i < radar->GetNumMarkers(); ++i) {
    ship->SetPosition(radar->GetMarker(i)->entity->GetPosition());
    int location = -1;
    const std::string file = TeleportSceneFile(Think().c_str(), location);
    scenes[file] = location;
    ship->SetPosition(VisVector_cl(0, 0, 0));
    Think();
  }
  LandRadarManager::CleanInstance();
  RadarManager::CleanInstance();
  TownManager::CleanInstance();
  EXPECT_GE(scenes.count("scenes\\queenisle\\queenisle.vscene"), 1u);
  EXPECT_GE(scenes.count("scenes\\krakensea\\krakensea.vscene"), 1u);

  Navigation* nav = GameManager::GetInstance()->GetNavigation();
  for (const auto& [file, location] : scenes) {
    SCOPED_TRACE(file);
    // Another scene's grid first: the scene's load must put its own in its place.
    nav->LoadMap("scenes\\landtest\\CollisionMap.dds");
    ASSERT_TRUE(Vision::LoadWorld(file.c_str()));
    GameManager::GetInstance()->SetLocation(location);
    LogCapture log;
    nav->LoadSceneMap(file.c_str());
    EXPECT_TRUE(log.Contains("NavigationMap::Load() DONE"));
    EXPECT_FALSE(log.Contains("Warning")) << ::testing::PrintToString(log.Lines());
    ASSERT_TRUE(nav->HasMap());
    const std::string folder = file.substr(0, file.find_last_of('\\') + 1);
    EXPECT_STREQ(nav->GetMap()->GetTexture()->GetFilename(), (folder + "CollisionMap.dds").c_str());
    if (location != 1) continue;
    VisBaseEntity_cl* landing = Vision::Game.SearchEntity("PlayerCharacter");
    if (!landing) landing = Vision::Game.SearchEntity("EscapeArea");
    ASSERT_NE(landing, nullptr);
    EXPECT_TRUE(nav->IsWalkableAt(landing->GetPosition()));
  }
}

TEST_F(CampaignScriptTickTest, AWonSeaBattleAndABeatenKrakenPayTheirPrizeAndSaySoOnce) {
  const std::set<std::string> keys = StringKeys();
  ASSERT_EQ(RunLua("Said = {} "
                   "GameManager.ShowMessageArg = function(key, value) Said[#Said + 1] = key .. ' ' .. value end"),
            "");
  const auto said = [&] {
    const std::string all = Eval("table.concat(Said, ', ')");
    EXPECT_EQ(RunLua("Said = {}"), "");
    return all;
  };
  const auto money = [&] { return std::stoi(Eval("GameManager.GetMoney()")); };

  // The enemy begins to sink: paid and told at once, before the watch; once.
  ShipEntity* enemy = LoadSeaBattle();
  ASSERT_NE(enemy, nullptr);
  PlayerShip(VisVector_cl(150, 0, 0));
  const int before = money();
  enemy->Components<ShipBattleComponent>()->StartSinking(1.0f, true);
  EXPECT_EQ(Think(), "");
  EXPECT_EQ(said(), "str_SEA_BATTLE_WON " + Eval("SEA_BATTLE_PRIZE_MONEY"));
  EXPECT_EQ(money(), before + std::stoi(Eval("SEA_BATTLE_PRIZE_MONEY")));
  EXPECT_EQ(Think(), "");
  EXPECT_EQ(said(), "");

  // Left behind, the enemy pays nothing.
  enemy = LoadSeaBattle();
  ASSERT_NE(enemy, nullptr);
  PlayerShip(VisVector_cl(800, 0, 0));
  EXPECT_EQ(Think(), "");
  EXPECT_EQ(Think(), "world");
  EXPECT_EQ(said(), "");

  // The whaler sunk: the win names it.
  ASSERT_TRUE(Vision::LoadWorld("scenes\\whalers\\whalers.vscene"));
  GameManager::GetInstance()->SetLocation(2);
  PlayerShip(VisVector_cl(150, 0, 0));
  auto* whaler = static_cast<ShipEntity*>(Vision::Game.SearchEntity("Whaler"));
  ASSERT_NE(whaler, nullptr);
  const int beforeWhaler = money();
  whaler->Components<ShipBattleComponent>()->StartSinking(1.0f, true);
  EXPECT_EQ(Think(), "");
  EXPECT_EQ(said(), "str_WHALERS_WON " + Eval("SEA_BATTLE_PRIZE_MONEY"));
  EXPECT_EQ(money(), beforeWhaler + std::stoi(Eval("SEA_BATTLE_PRIZE_MONEY")));
  EXPECT_TRUE(GameSessionManager::GetInstance()->IsPlaceBeaten("MarkedSpot_Whalers"));
  EXPECT_NE(StringText("str_WHALERS_WON").find("whaler"), std::string::npos);
  whaler->SetPosition(whaler->GetPosition() - VisVector_cl(0, 0, 3.0f));
  EXPECT_EQ(Think(), "world");

  // The kraken's last tentacle gone: its bounty, and back to the world map.
  ASSERT_EQ(RaiseTheKraken(), 4u);
  const int beforeKraken = money();
  CutEveryTentacle();
  EXPECT_EQ(Think(), "world");
  EXPECT_EQ(said(), "str_KRAKEN_BEATEN " + Eval("KRAKEN_BOUNTY_MONEY"));
  EXPECT_EQ(money(), beforeKraken + std::stoi(Eval("KRAKEN_BOUNTY_MONEY")));
  EXPECT_TRUE(GameSessionManager::GetInstance()->IsPlaceBeaten("MarkedSpot_Kraken"));
  for (const char* key : {"str_SEA_BATTLE_WON", "str_KRAKEN_BEATEN", "str_WHALERS_WON"})
    EXPECT_TRUE(keys.count(key)) << key;
}

// One line at a time: a fight's end has the last word. As the whaler sinks or the
// kraken's last tentacle goes, the bosun's arrival line on the screen goes at once,
// and his arrival lines still to come are not said; so too as the foe is left
// behind, before his word on that.
TEST_F(CampaignScriptTickTest, AFightsEndCutsTheBosunsArrivalLinesShort) {
  ASSERT_EQ(RunLua("Talked = {} LineVisible = true Skipped = 0 "
                   "SpeechManager.Talk = function(who, key) Talked[#Talked + 1] = key return 7 end "
                   "SpeechManager.IsSpeechWindowVisible = function(id) return LineVisible end "
                   "SpeechManager.SkipSpeak = function() Skipped = Skipped + 1 end"),
            "");
  const auto talked = [&] {
    const std::string all = Eval("table.concat(Talked, ', ')");
    EXPECT_EQ(RunLua("Talked = {}"), "");
    return all;
  };
  struct Case {
    const char* what;
    const char* firstLine;
    const char* lastWord;  // said as the fight ends; "" when the end is a won line
    std::function<void()> end;
  };
  ShipEntity* ship = nullptr;
  const Case cases[] = {
      {"the kraken beaten", "str_KRAKEN_TALK_1", "", [&] { CutEveryTentacle(); }},
      {"the whaler sunk", "str_WHALERS_TALK_1", "",
       [&] {
         auto* whaler = static_cast<ShipEntity*>(Vision::Game.SearchEntity("Whaler"));
         ASSERT_NE(whaler, nullptr);
         whaler->Components<ShipBattleComponent>()->StartSinking(1.0f, true);
       }},
      {"the whaler left behind", "str_WHALERS_TALK_1", "str_WHALERS_APART",
       [&] { ship->SetPosition(VisVector_cl(660, 0, 0)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(RunLua("Talked = {} LineVisible = true Skipped = 0"), "");
    if (std::string(c.firstLine).find("KRAKEN") != std::string::npos) {
      ASSERT_EQ(RaiseTheKraken(), 4u);
      ship = static_cast<ShipEntity*>(Vision::Game.SearchEntity("PlayerShip"));
    } else {
      ASSERT_TRUE(Vision::LoadWorld("scenes\\whalers\\whalers.vscene"));
      GameManager::GetInstance()->SetLocation(2);
      ship = PlayerShip(VisVector_cl(150, 0, 0));
      Think();
    }
    EXPECT_EQ(talked(), c.firstLine);
    EXPECT_EQ(Eval("Skipped"), "0");
    c.end();
    Think();
    EXPECT_EQ(Eval("Skipped"), "1") << "the line on the screen goes";
    EXPECT_EQ(talked(), c.lastWord);
    ASSERT_EQ(RunLua("LineVisible = false"), "");
    for (int i = 0; i < 3; ++i) Think();
    EXPECT_EQ(talked(), "") << "no arrival line follows";
  }
}

// The first landfall at Saltmarsh: the harbour master says what he gives, in his
// own lines one after the other with his portrait, and his errand's casks lie where
// the texts say: north of the island, up from the town on the screen and the chart
// (the sea camera looks along -y).
TEST_F(CampaignScriptTickTest, AshoreInSaltmarshTheHarbourMasterSaysWhatHeGivesAndWhereTheCasksLie) {
  ASSERT_EQ(RunLua("Talked = {} LineVisible = true "
                   "SpeechManager.Talk = function(who, key, insert, portrait) "
                   "  Talked[#Talked + 1] = who .. ' ' .. key .. ' ' .. insert .. ' ' .. portrait return 9 end "
                   "SpeechManager.IsSpeechWindowVisible = function(id) return LineVisible end"),
            "");
  mission_catalogues::LoadBundled();
  MissionManager& missions = MissionManager::GlobalManager();
  missions.AddOngoingStoryMission(missions.GetStoryMissions()[0]);
  GameManager::GetInstance()->SetLocation(1);
  TownManager::GetInstance()->GetCurrentTownInfo().name = "town_saltmarsh";
  missions.EnterScene();
  missions.Update();
  ASSERT_TRUE(missions.IsMissionCompleted(missions.GetStoryMissions()[0].id));
  const std::string reward = Eval("250");
  Think();
  EXPECT_EQ(Eval("table.concat(Talked, ', ')"),
            "str_HARBOUR_MASTER str_HARBOUR_MASTER_TALK_1 " + reward + " SpeechPortraits_01/HarbourMaster");
  Think();
  EXPECT_EQ(Eval("#Talked"), "1") << "the next line waits for the first to leave the screen";
  ASSERT_EQ(RunLua("LineVisible = false"), "");
  Think();
  Think();
  EXPECT_EQ(Eval("Talked[2]"), "str_HARBOUR_MASTER str_HARBOUR_MASTER_TALK_2  SpeechPortraits_01/HarbourMaster");
  EXPECT_EQ(Eval("#Talked"), "2") << "once";

  // His lines name the pay, the flag and the compass; they and the errand send the
  // captain north, where the casks lie.
  const std::string pay = StringText("str_HARBOUR_MASTER_TALK_1"), errand = StringText("str_HARBOUR_MASTER_TALK_2");
  EXPECT_NE(pay.find("%s gold"), std::string::npos);
  EXPECT_NE(pay.find("white flag"), std::string::npos);
  EXPECT_NE(errand.find("compass"), std::string::npos);
  for (const std::string& text : {errand, StringText("str_SIDE_QUEST_BLUEPRINTS_DESCRIPTION")}) {
    EXPECT_NE(text.find("north of the island"), std::string::npos) << text;
    EXPECT_EQ(text.find("south"), std::string::npos) << text;
  }
  EXPECT_FALSE(StringText("str_HARBOUR_MASTER").empty());
  std::ifstream portraits(BRINEMARK_SOURCE_DIR "/data/gui/imagesets/SpeechPortraits_01.imageset");
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(portraits), {}).find("\"HarbourMaster\""), std::string::npos);
  ASSERT_TRUE(Vision::LoadWorld("scenes\\world01\\World.vscene"));
  GameManager::GetInstance()->SetLocation(0);
  VisBaseEntity_cl* island = Vision::Game.SearchEntity("Island_Saltmarsh");
  ASSERT_NE(island, nullptr);
  ASSERT_EQ(RunLua("Casks = {} GameContentManager.AddCollectable = function(script, at) "
                   "Casks[#Casks + 1] = at.y return nil end"),
            "");
  IVScriptInstance* quest = Attach("scripts\\Missions\\SideQuestBlueprints.lua", nullptr);
  ASSERT_NE(quest, nullptr);
  ASSERT_TRUE(quest->ExecuteFunctionArg("OnEnterScene", ""));
  ASSERT_EQ(Eval("#Casks"), "2");
  for (const char* cask : {"Casks[1]", "Casks[2]"})
    EXPECT_LT(std::stof(Eval(cask)), island->GetPosition().y - 100.0f) << "up the screen, beyond the island's shore";
  missions.ClearLists(true);
  missions.DeregisterCallbacks();
  TownManager::CleanInstance();
}

TEST_F(CampaignScriptTickTest, TheNewGamesOpeningConversationEndsAtTheNextTickAndALoadedGameStopsWaitingForIt) {
  ASSERT_TRUE(Vision::LoadWorld("scenes\\world01\\World.vscene"));
  GameManager::GetInstance()->SetLocation(0);
  SpeechManager* speech = SpeechManager::GetInstance();
  const auto talk = [speech] {
    speech->StartConversation(nullptr, VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0), false);
  };
  // The campaign's start ticks twice; the conversation begins after the cutscene.
  ASSERT_TRUE(game->ExecuteFunctionArg("StartGame", ""));
  Think();
  Think();
  talk();
  ASSERT_TRUE(speech->IsInConversation());
  Think();
  EXPECT_FALSE(speech->IsInConversation());
  // Only the opening one: a later conversation goes on.
  talk();
  Think();
  EXPECT_TRUE(speech->IsInConversation());
  speech->EndConversation();

  // A loaded game opens without one; a conversation a while later is left alone.
  ASSERT_TRUE(game->ExecuteFunctionArg("StartGame", ""));
  for (int i = 0; i < 60; ++i) Think();
  talk();
  Think();
  EXPECT_TRUE(speech->IsInConversation());
  SpeechManager::CleanInstance();
}

TEST_F(CampaignScriptTickTest, TheWreckTalkStartsOnceACampaignAndEndsAtOnceWithoutLinesOnScreen) {
  ASSERT_TRUE(Vision::LoadWorld("scenes\\world01\\World.vscene"));
  GameManager::GetInstance()->SetLocation(0);
  ASSERT_TRUE(game->ExecuteFunctionArg("StartGame", ""));
  MusicManager* music = MusicManager::GetInstance();
  music->PlayMenuMusic();
  ShipEntity* ship = PlayerShip(VisVector_cl(-300, -200, 0));  // 100 away
  Think();
  EXPECT_EQ(music->GetMusicType(), MusicManager::MUSIC_MENU);
  // Alongside: the conversation runs its course in the tick (no GUI shows its
  // lines) and gives the music back.
  ship->SetPosition(VisVector_cl(-280, -290, 0));
  Think();
  EXPECT_FALSE(SpeechManager::GetInstance()->IsInConversation());
  EXPECT_EQ(music->GetMusicType(), MusicManager::MUSIC_PLAYLIST);
  music->PlayMenuMusic();
  Think();
  EXPECT_EQ(music->GetMusicType(), MusicManager::MUSIC_MENU);
  // A new campaign hears it again.
  ASSERT_TRUE(game->ExecuteFunctionArg("StartGame", ""));
  Think();
  EXPECT_EQ(music->GetMusicType(), MusicManager::MUSIC_PLAYLIST);
  SpeechManager::CleanInstance();
}

// A new game's first voyage: the bosun tells the captain to save as the first town
// comes into view (the town next to the ship on the screen), once; not while someone
// talks, not to a captain who saved within the last minute, not once he has been
// ashore (a town he has just left is in view).
TEST_F(CampaignScriptTickTest, TheBosunsWordToSaveComesOnceAsTheFirstTownComesIntoView) {
  ASSERT_TRUE(Vision::LoadWorld("scenes\\world01\\World.vscene"));
  GameManager::GetInstance()->SetLocation(0);
  ASSERT_EQ(RunLua("Said = 0 InView = false SinceSave = -1 "
                   "GameManager.ShowAdditionalMessage = function(key) "
                   "  if key == 'str_BOSUN_SAVE_BEFORE_LANDING' then Said = Said + 1 end end "
                   "GameManager.GetSecondsSinceSave = function() return SinceSave end "
                   "GameManager.GetNearestTown = function(at, range) "
                   "  return {WasVisibleLastFrame = function() return InView end} end"),
            "");
  SpeechManager* speech = SpeechManager::GetInstance();
  const auto newGame = [&] {
    ASSERT_EQ(RunLua("Said = 0 InView = false SinceSave = -1"), "");
    ASSERT_TRUE(game->ExecuteFunctionArg("StartGame", ""));
    PlayerShip(VisVector_cl(0, 0, 0));
    // Past the ticks that wait for the opening conversation.
    for (int i = 0; i < 31; ++i) Think();
  };
  const auto said = [&] { return std::stoi(Eval("Said")); };

  newGame();
  for (int i = 0; i < 3; ++i) Think();
  EXPECT_EQ(said(), 0) << "no town in view";
  speech->StartConversation(nullptr, VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0), false);
  ASSERT_EQ(RunLua("InView = true"), "");
  Think();
  EXPECT_EQ(said(), 0) << "not while someone talks";
  speech->EndConversation();
  Think();
  EXPECT_EQ(said(), 1);
  for (int i = 0; i < 3; ++i) Think();
  EXPECT_EQ(said(), 1) << "once";

  // Saved 30 s ago: nothing, then or later; saved 90 s ago: the word.
  newGame();
  ASSERT_EQ(RunLua("InView = true SinceSave = 30"), "");
  Think();
  ASSERT_EQ(RunLua("SinceSave = -1"), "");
  Think();
  EXPECT_EQ(said(), 0);
  newGame();
  ASSERT_EQ(RunLua("InView = true SinceSave = 90"), "");
  Think();
  EXPECT_EQ(said(), 1);

  // Ashore before any town came into view (the console's teleport): back at sea
  // with the town in view, nothing.
  newGame();
  GameManager::GetInstance()->SetLocation(1);
  Think();
  GameManager::GetInstance()->SetLocation(0);
  ASSERT_EQ(RunLua("InView = true"), "");
  Think();
  EXPECT_EQ(said(), 0);
  SpeechManager::CleanInstance();
}

TEST_F(CampaignDataTest, TheStrongholdsBuildingsStandWithTheirRolesAndTexts) {
  ASSERT_TRUE(Vision::LoadWorld("scenes\\stronghold_pirate\\stronghold_pirate.vscene"));
  struct Case {
    const char* key;
    WINDOW_TYPES type;
    const char* name;
  };
  for (const Case c : {Case{"Tavern", WT_TAVERN, "Tavern"}, Case{"BasicUnitBuilding", WT_BASIC_UNIT_BUILDING, "Barracks"},
                       Case{"AdvancedUnitBuilding", WT_ADVANCED_UNIT_BUILDING, "Training Grounds"},
                       Case{"SpecialUnitBuilding", WT_SPECIAL_UNIT_BUILDING, "War Lodge"},
                       Case{"ShipyardPlot", WT_SHIPYARD, "Shipyard"}}) {
    SCOPED_TRACE(c.key);
    auto* building = static_cast<BuildingBaseEntity*>(Vision::Game.SearchEntity(c.key));
    ASSERT_NE(building, nullptr);
    ASSERT_TRUE(building->IsOfType(BuildingBaseEntity::GetClassTypeId()));
    auto* special = building->Components<SpecialBuildingComponent>();
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(special->GetWindowType(), c.type);
    VString name, provides;
    int price = 0;
    ASSERT_TRUE(building->GetScriptValue("sName", name));
    EXPECT_EQ(CeguiCompat::ToUtf8(LocalizationTable::GetInstance()->GetText(name.AsChar())), c.name);
    ASSERT_TRUE(building->GetScriptValue("sProvides", provides));
    EXPECT_NE(CeguiCompat::ToUtf8(LocalizationTable::GetInstance()->GetText(provides.AsChar())), provides.AsChar());
    EXPECT_TRUE(building->GetScriptValue("iPrice", price));
    EXPECT_GT(price, 0);
  }
  // The plot: stage models "_2", "_4" and "_5" beside its construction site.
  auto* plot = Vision::Game.SearchEntity("ShipyardPlot")->Components<BuildableBuildingComponent>();
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(plot->GetStageCount(), 3);
  EXPECT_STREQ(plot->GetFinalModelFile().AsChar(), "models\\buildings\\shipyard.model");
  for (const char* key : {"str_CONSTRUCT_BUILDING_DESC", "str_TUTORIAL_UNIT_BUILDING_PART1", "str_TRADING_POST",
                          "str_BASIC_UNIT_BUILDING", "str_ADVANCED_UNIT_BUILDING", "str_SPECIAL_UNIT_BUILDING",
                          "str_TAVERN", "str_SHIPYARD"})
    EXPECT_NE(CeguiCompat::ToUtf8(LocalizationTable::GetInstance()->GetText(key)), key);
  // A building without a script of its own takes the empty one.
  auto* plain = static_cast<BuildingBaseEntity*>(Vision::Game.CreateEntity("BuildingBaseEntity", VisVector_cl(0, 0, 0)));
  EXPECT_STREQ(plain->GetBuildingScript().AsChar(), "scripts/buildings/empty_building.lua");
  EXPECT_NE(Vision::GetScriptManager()->GetScriptInstance(plain), nullptr);
  for (const char* file : {"Particles\\building_construction.xml", "Sounds\\FX\\fx_harpoon_hit.wav"})
    EXPECT_TRUE(Vision::File.Exists(file)) << file;
}

// The stronghold's storehouses burn down into barrels of coins; the gate the gate
// cannon breaks is a building of thick timber without loot.
TEST_F(CampaignDataTest, TheStrongholdsStorehousesHoldBarrelsAndItsGateFallsToAHeavyHit) {
  ASSERT_TRUE(Vision::LoadWorld("scenes\\stronghold_pirate\\stronghold_pirate.vscene"));
  auto building = [](const char* key) {
    VisBaseEntity_cl* e = Vision::Game.SearchEntity(key);
    return e && e->IsOfType(BuildingBaseEntity::GetClassTypeId()) ? static_cast<BuildingBaseEntity*>(e) : nullptr;
  };
  for (const char* key : {"Storehouse", "Warehouse"}) {
    SCOPED_TRACE(key);
    BuildingBaseEntity* house = building(key);
    ASSERT_NE(house, nullptr);
    EXPECT_TRUE(house->IsAlive());
    StorageComponentProto* storage = house->Components<StorageComponentProto>();
    ASSERT_NE(storage, nullptr);
    ASSERT_EQ(storage->GetCollectableCount(), 1u);
    EXPECT_TRUE(FileExists(storage->GetCollectable(0)->m_sCollectableScriptFile));
  }
  BuildingBaseEntity* gate = building("GateDestroyable");
  ASSERT_NE(gate, nullptr);
  DestructableBuildingComponent* timber = gate->Components<DestructableBuildingComponent>();
  ASSERT_NE(timber, nullptr);
  EXPECT_EQ(gate->Components<StorageComponentProto>(), nullptr);
  EXPECT_EQ(timber->GetArmorValue(), 10);
  gate->SendMsg(201, 5000);
  EXPECT_FALSE(gate->IsAlive());
  EXPECT_EQ(gate->GetVisibleBitmask(), 0u);

  BuildingBaseEntity* store = building("Storehouse");
  store->Components<DestructableBuildingComponent>()->SetHitPoints(0);
  VisEntityCollection_cl dropped;
  Vision::Game.SearchEntity("Collectable_dropped_by_ship", dropped);
  ASSERT_EQ(dropped.GetNumEntries(), 1);
  ASSERT_TRUE(dropped[0]->IsOfType(CollectableEntity::GetClassTypeId()));
  EXPECT_NE(Vision::GetScriptManager()->GetScriptInstance(dropped[0]), nullptr) << "the barrel's script runs";

  // Kept in its town stream, the stronghold comes back as it was left: every building
  // of the scene, the fallen ones fallen.
  auto buildings = [] {
    int n = 0;
    for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
      n += e && !e->IsMarkedRemoved() && e->IsOfType(BuildingBaseEntity::GetClassTypeId());
    return n;
  };
  const int standing = buildings();
  building("Warehouse")->SendMsg(201, 30);
  const int warehouse = building("Warehouse")->Components<DestructableBuildingComponent>()->GetHitPoints();
  TownManager* towns = TownManager::GetInstance();
  towns->SaveState("stronghold_pirate");
  ASSERT_TRUE(Vision::LoadWorld("scenes\\stronghold_pirate\\stronghold_pirate.vscene"));
  LogCapture log;
  towns->LoadState("stronghold_pirate");
  EXPECT_FALSE(log.Contains("TownManager::LoadState"));
  EXPECT_EQ(buildings(), standing);
  ASSERT_NE(building("GateDestroyable"), nullptr);
  EXPECT_FALSE(building("GateDestroyable")->IsAlive());
  EXPECT_FALSE(building("Storehouse")->IsAlive());
  EXPECT_EQ(building("Warehouse")->Components<DestructableBuildingComponent>()->GetHitPoints(), warehouse);
  EXPECT_EQ(building("Warehouse")->Components<StorageComponentProto>()->GetCollectableCount(), 1u);
  TownManager::CleanInstance();
  AchievementManager::CleanInstance();
}

}  // namespace
