// GameManager's travel: teleports by name, the nearest town and its entry, the
// town's highlight across a scene unload, the lights' phases on a scene load, the
// ship upgrades.
#include "core/GameManager.h"

#include "Factories/ShipFactory.h"
#include "Managers/AchievementManager.h"
#include "Managers/BattleManager.h"
#include "Managers/FogOfWarManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/PauseManager.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SoundManager.h"
#include "Managers/SpeechManager.h"
#include "Managers/TownManager.h"
#include "Managers/TutorialManager.h"
#include "Managers/WildLifeManager.h"
#include "components/ShipMovementComponent.h"
#include "components/ShipSailComponent.h"
#include "core/ComponentMessages.h"
#include "core/RtsManager.h"
#include "core/ScriptBindings.h"
#include "core/VEntityHighlightManager.h"
#include "entities/Nation.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/TownEntity.h"
#include "support/LogCapture.h"
#include "support/ScratchDataFolder.h"

#include "engine/Vision.h"
#include "engine/core/VisLightSource.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

const char kTownScript[] = R"(
bIsAccessible = true
bFound = false
fEnteringDistance = 100
iSceneType = 2
iMaxCollectables = 3
sSceneFile = "scenes\\cove\\cove.vscene"
iFoundCalls = 0
function OnFound(town)
  iFoundCalls = iFoundCalls + 1
  bFound = true
end
)";

class GameManagerTravelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data = std::make_unique<ScratchDataFolder>();
    data->Write("scenes/cove/cove.vscene", "<scene/>\n");
    data->Write("scenes/world01/World.vscene", "<scene/>\n");
    data->Write("scripts/towns/test_town.lua", kTownScript);
    Vision::Timer.SetMaxTimeDifference(0.0f);
    Vision::Timer.SetFixedTimeStep(0.1f);
    Vision::Timer.Update();
    Vision::GetScriptManager()->SetGameScript(nullptr);
    RtsManager::GlobalManager().OneTimeInit();
    gm = GameManager::GetInstance();
  }
  void TearDown() override {
    Vision::Game.RemoveAllEntities();
    GameManager::CleanInstance();
    RtsManager::GlobalManager().OneTimeDeInit();
    for (void (*clean)() : {&PauseManager::CleanInstance, &SaveGameManagerProto::CleanInstance,
                            &TutorialManager::CleanInstance, &GameSessionManager::CleanInstance,
                            &TownManager::CleanInstance, &BattleManager::CleanInstance,
                            &SpeechManager::CleanInstance, &FogOfWarManager::CleanInstance,
                            &AchievementManager::CleanInstance, &WildLifeManager::CleanInstance,
                            &SoundManager::CleanInstance, &ShipFactory::CleanInstance})
      clean();
    Vision::World.UnloadWorld();
    Vision::Timer.SetFixedTimeStep(0.0f);
    data.reset();
  }

  // The player's ship at the world map, at the origin.
  ShipEntity* MakePlayerShip() {
    gm->AddNation(new Nation(0, "Neutral"));
    gm->AddNation(new Nation(1, "Player"));
    playerStats.SetPlayerShip(true);
    ShipEntity* ship = static_cast<ShipEntity*>(Vision::Game.CreateEntity("ShipEntity", VisVector_cl(0, 0, 0)));
    ship->SetStats(&playerStats);
    gm->GetNation(1u)->AddShip(ship);
    gm->SetLocation(0);
    return ship;
  }
  TownEntity* MakeTown(const char* key, const VisVector_cl& at, const char* className = "TownEntity") {
    TownEntity* town = static_cast<TownEntity*>(Vision::Game.CreateEntity(className, at));
    town->SetEntityKey(key);
    town->SetScript("scripts/towns/test_town.lua");
    return town;
  }
  static int FoundCalls(TownEntity* town) {
    int calls = -1;
    town->GetScriptValue("iFoundCalls", calls);
    return calls;
  }

  std::unique_ptr<ScratchDataFolder> data;
  GameManager* gm = nullptr;
  ShipStats playerStats;
};

// Teleport ------------------------------------------------------------------------

struct TeleportCase {
  const char* name;
  const char* scene;
  int location;
};

TEST_F(GameManagerTravelTest, TeleportNamesPickTheSceneFileAndItsLocation) {
  // The world map is a sea scene: location 0, also when reached as "-sea".
  const TeleportCase cases[] = {
      {"cove-sea", "scenes\\cove\\cove.vscene", 2},
      {"cove", "scenes\\cove\\cove.vscene", 1},
      {"world", "scenes\\world01\\World.vscene", 0},
      {"world01-sea", "scenes\\world01\\World.vscene", 0},
  };
  for (const TeleportCase& c : cases) {
    LogCapture log;
    gm->Teleport(c.name);
    const std::string expected =
        "Teleport(" + std::string(c.name) + "): scene " + c.scene + " at location " + std::to_string(c.location);
    EXPECT_EQ(log.Matching(expected).size(), 1u) << c.name;
  }
}

TEST_F(GameManagerTravelTest, AnUnknownNameChangesNothingAndTheUpdateDropsIt) {
  ShipEntity* ship = MakePlayerShip();
  gm->SetPlayTheGame(true);
  LogCapture log;
  gm->SetTeleportTarget("nowhere-sea");
  Vision::Timer.Update();
  gm->Update();
  EXPECT_TRUE(gm->GetCurrentTeleportTarget().IsEmpty());
  EXPECT_EQ(log.Matching("no scene scenes\\nowhere\\nowhere.vscene").size(), 1u);
  EXPECT_FALSE(log.Contains("at location"));
  EXPECT_EQ(gm->GetLocation(), 0);
  EXPECT_TRUE(gm->IsPlayingTheGame());
  EXPECT_FLOAT_EQ(ship->GetPosition().x, 0.0f);
}

// Only a town is a place to sail to: any other entity of that name leaves the name to
// be taken as a scene's.
TEST_F(GameManagerTravelTest, AnEntityOfTheNameThatIsNoTownLeavesItAScenesName) {
  Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(100, 0, 0))->SetEntityKey("cove");
  LogCapture log;
  gm->Teleport("cove");
  EXPECT_EQ(log.Matching("Teleport(cove): scene scenes\\cove\\cove.vscene at location 1").size(), 1u);
  EXPECT_FALSE(log.Contains("to town"));
  EXPECT_EQ(gm->GetLocation(), 1);
}

// A land battle without a scene leaves the running world as it is.
TEST_F(GameManagerTravelTest, ALandBattleWithoutASceneChangesNothing) {
  VisBaseEntity_cl* buoy = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0));
  buoy->SetEntityKey("Buoy");
  gm->StartLandBattle("");
  gm->StartLandBattle(nullptr);
  EXPECT_EQ(Vision::Game.SearchEntity("Buoy"), buoy);
  EXPECT_FALSE(RtsManager::GlobalManager().IsInLandBattle());
}

// Where an entity stood as it was destroyed.
struct LastPosition : IVisCallbackHandler_cl {
  explicit LastPosition(VisBaseEntity_cl* e) : entity(e) { GameManager::Callbacks.OnEntityDestroyed.RegisterCallback(this); }
  ~LastPosition() override { GameManager::Callbacks.OnEntityDestroyed.DeregisterCallback(this); }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    if (static_cast<BaseEntityDataObject*>(data)->m_pEntity == entity) position = entity->GetPosition();
  }
  VisBaseEntity_cl* entity;
  VisVector_cl position{0, 0, 0};
};

TEST_F(GameManagerTravelTest, TeleportToATownPutsTheShip25BehindItAndLoadsItsScene) {
  ShipEntity* ship = MakePlayerShip();
  LastPosition last(ship);
  MakeTown("Cove", VisVector_cl(100, 50, 0));
  LogCapture log;
  gm->Teleport("Cove");
  // The ship left with the world map, from the point it was moved to.
  EXPECT_FLOAT_EQ(last.position.x, 75.0f);
  EXPECT_FLOAT_EQ(last.position.y, 50.0f);
  EXPECT_TRUE(RtsManager::GlobalManager().IsFogOfWar());
  EXPECT_EQ(log.Matching("to town Cove, scene scenes\\cove\\cove.vscene (type 2)").size(), 1u);
}

// The campaign's towns take a ship in within 30 units (the stronghold within 40):
// 25 behind would be inside, and the world map the player comes back to would take
// him into the town again. The ship is left as one sailed in and left: 5 beyond the
// distance and 10 more as it is moored, facing away from the town and stopped with
// its sails furled. A new game's ship heads for the town under full sails: made
// again as it was left, it lies still through the world map's frames.
TEST_F(GameManagerTravelTest, TeleportToATownLeavesTheShipBeyondTheTownsEnteringDistance) {
  const struct {
    float entering;
    float away;
  } cases[] = {{900.0f, 45.0f}, {1600.0f, 55.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entering);
    ShipEntity* ship = MakePlayerShip();
    ship->SetNation(1);
    ship->AddComponent(new ShipSailComponent());
    auto* movement = new ShipMovementComponent();
    ship->AddComponent(movement);
    ship->SendMsg(VIS_MSG_USER_SHIP_FULLSAILS);
    movement->SetCurrentSpeed(20.0f);
    TownEntity* town = MakeTown("Cove", VisVector_cl(100, 50, 0));
    ASSERT_TRUE(town->SetScriptValue("fEnteringDistance", c.entering));
    gm->Teleport("Cove");
    // The ship's record keeps it as the world map was left.
    const VisVector_cl left = playerStats.GetSavedPosition();
    const float yaw = playerStats.GetSavedOrientation().x;
    EXPECT_FLOAT_EQ(left.x, 100.0f - c.away);
    EXPECT_FLOAT_EQ(left.y, 50.0f);
    EXPECT_NEAR(std::cos(yaw * 3.14159265f / 180.0f), -1.0f, 1e-4f) << "facing away from the town";

    // Back on the world map the ship is made again from its record; the town stands
    // where it stood and lets the ship be.
    Vision::Game.RemoveAllEntities();
    GameSessionManager::CleanInstance();
    TownManager::CleanInstance();
    gm->ResetNations();
    ShipEntity* back = MakePlayerShip();
    back->SetNation(1);
    back->SetPosition(left);
    back->SetOrientation(yaw, 0.0f, 0.0f);
    back->AddComponent(new ShipSailComponent());
    ASSERT_TRUE(ShipFactory::GetInstance()->LoadShipComponents(back));
    auto* moored = back->Components<ShipMovementComponent>();
    ASSERT_NE(moored, nullptr);
    EXPECT_FLOAT_EQ(moored->GetCurrentSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(moored->GetSpeedWithCurrentSails(), 0.0f);
    TownEntity* again = MakeTown("Cove", VisVector_cl(100, 50, 0));
    ASSERT_TRUE(again->SetScriptValue("fEnteringDistance", c.entering));
    TownManager::GetInstance()->Initialize();
    gm->SetPlayTheGame(true);
    LogCapture log;
    for (int frame = 0; frame < 50; ++frame) {
      Vision::Timer.Update();
      Vision::Callbacks.OnUpdateSceneBegin.TriggerCallbacks();
      gm->Update();
    }
    EXPECT_EQ(gm->GetNearestTown(), c.away < 50.0f ? again : nullptr) << "found within 50";
    EXPECT_FALSE(log.Contains("to town"));
    EXPECT_EQ(gm->GetLocation(), 0);
    EXPECT_NEAR(back->GetPosition().GetDistance2D(again->GetPosition()), c.away, 0.01f);
    gm->OnNearestTown(nullptr, VisVector_cl(0, 0, 0));
    Vision::Game.RemoveAllEntities();
    gm->ResetNations();
  }
}

// Towns whose set-up asks for a change of scene at once, and goes on with its own steps.
const char kHastyTownScript[] = R"(
bIsAccessible = true
sSceneFile = "scenes\\cove\\cove.vscene"
function InitTown(town)
  GameManager.InstantTeleport("reef-sea")
  print("the town's set-up goes on")
end
)";
const char kHomesickTownScript[] = R"(
bIsAccessible = true
sSceneFile = "scenes\\cove\\cove.vscene"
function InitTown(town)
  GameManager.ExitLand()
  print("the town's set-up goes on")
end
)";

// A change of scene asked while a scene loads would run inside that load, and the
// rest of it over the new scene: it waits for the next frame, as a target set by a
// script does, also when the load itself came from a teleport of the frame.
TEST_F(GameManagerTravelTest, ASceneChangeAskedByATownsSetUpRunsAfterTheLoadHasEnded) {
  data->Write("scenes/reef/reef.vscene", "<scene><entity key=\"StartPoint\" position=\"0/0/0\"/></scene>\n");
  data->Write("scripts/towns/hasty_town.lua", kHastyTownScript);
  data->Write("scripts/towns/homesick_town.lua", kHomesickTownScript);
  // The towns in the towns zone, which outlives the scenes they lead to.
  data->Write("scenes/world01/World.vscene_data/Towns.vzone",
              "<zone><entity class=\"TownEntity\" key=\"Cove\" id=\"9001\" position=\"1000/0/0\">"
              "<var name=\"m_sTownScript\" value=\"scripts/towns/hasty_town.lua\"/></entity>"
              "<entity class=\"TownEntity\" key=\"Bay\" id=\"9002\" position=\"-1000/0/0\">"
              "<var name=\"m_sTownScript\" value=\"scripts/towns/homesick_town.lua\"/></entity></zone>\n");
  RegisterLuaBindings();
  MakePlayerShip();
  TownManager::GetInstance()->Initialize();
  ASSERT_NE(Vision::Game.SearchEntity("Cove"), nullptr);
  gm->SetPlayTheGame(true);

  const struct {
    const char* town;
    const char* target;  // what the set-up asked for
    const char* scene;
    int location;
    const char* step;  // the new scene's first own step
  } cases[] = {
      {"Cove", "reef-sea", "scenes\\reef\\reef.vscene", 2, "LoadScene() Location Sea"},
      {"Bay", "world", "scenes\\world01\\World.vscene", 0, "LoadScene() Location World"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.town);
    LogCapture log;
    gm->SetTeleportTarget(c.town);
    Vision::Timer.Update();
    gm->Update();
    const auto at = [&log](const std::string& text) {
      const std::vector<std::string>& lines = log.Lines();
      for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) return (int)i;
      return -1;
    };
    const int initTown = at("LoadScene() Init Town");
    const int waits = at("GameManager::Teleport(" + std::string(c.target) + "): waits for the scene's load to end");
    const int townDone = at("LoadScene() Done.");
    ASSERT_GE(initTown, 0);
    EXPECT_GT(waits, initTown);
    EXPECT_GT(at("the town's set-up goes on"), waits);
    EXPECT_GT(at("LoadScene() Spawn Random Collectables"), waits);
    EXPECT_GT(townDone, waits);
    // Nothing of the next scene inside the town's load: the town stands, the target waits.
    EXPECT_LT(at(c.step), 0);
    EXPECT_EQ(log.Matching("GameSessionManager::LoadScene() Begin").size(), 1u);
    EXPECT_EQ(gm->GetLocation(), 1);
    EXPECT_STREQ(gm->GetCurrentTeleportTarget().AsChar(), c.target);

    // The next frame takes the player on, after the town's load.
    Vision::Timer.Update();
    gm->Update();
    EXPECT_GT(at("GameManager::Teleport(" + std::string(c.target) + "): scene " + c.scene + " at location " +
                 std::to_string(c.location)),
              townDone);
    EXPECT_GT(at(c.step), townDone);
    EXPECT_EQ(gm->GetLocation(), c.location);
    EXPECT_TRUE(gm->GetCurrentTeleportTarget().IsEmpty());
  }
}

// Nearest town and town entry --------------------------------------------------------

TEST_F(GameManagerTravelTest, ANewNearestTownIsHighlightedAndFoundOnceAndEnteredWithinItsDistance) {
  MakePlayerShip();
  TownEntity* town = MakeTown("Cove", VisVector_cl(100, 0, 0));
  gm->SetPlayTheGame(true);
  BattleManager::GetInstance();
  VEntityHighlightManager* highlights = VEntityHighlightManager::GetInstance();
  LogCapture log;

  // "fEnteringDistance" 100 is compared with the squared distance: 11 and 10 units
  // away stay outside, 9.9 enters.
  gm->OnNearestTown(town, VisVector_cl(100, 11, 0));
  EXPECT_EQ(gm->GetNearestTown(), town);
  EXPECT_TRUE(highlights->IsHighlighted(town));
  EXPECT_EQ(FoundCalls(town), 1);
  gm->OnNearestTown(town, VisVector_cl(100, 10, 0));
  EXPECT_EQ(FoundCalls(town), 1);
  EXPECT_TRUE(BattleManager::HasInstance());
  EXPECT_FALSE(log.Contains("to town"));

  gm->OnNearestTown(town, VisVector_cl(100, 9.9f, 0));
  EXPECT_EQ(log.Matching("to town Cove, scene scenes\\cove\\cove.vscene (type 2)").size(), 1u);
  // The game stopped for the change of scene and runs again.
  EXPECT_TRUE(gm->IsPlayingTheGame());
  EXPECT_TRUE(RtsManager::GlobalManager().IsFogOfWar());

  // Leaving it takes the highlight away.
  gm->OnNearestTown(nullptr, VisVector_cl(0, 0, 0));
  EXPECT_EQ(gm->GetNearestTown(), nullptr);
  EXPECT_FALSE(highlights->IsHighlighted(town));
}

TEST_F(GameManagerTravelTest, AClosedOrHiddenTownIsNotEntered) {
  TownEntity* closed = MakeTown("Closed", VisVector_cl(0, 0, 0));
  closed->SetAccessible(false);
  TownEntity* hidden = MakeTown("Hidden", VisVector_cl(0, 0, 0));
  hidden->SetVisibleBitmask(0);
  gm->SetPlayTheGame(true);
  LogCapture log;
  gm->OnNearestTown(closed, VisVector_cl(0, 0, 0));
  EXPECT_FALSE(VEntityHighlightManager::GetInstance()->IsHighlighted(closed));
  gm->OnNearestTown(hidden, VisVector_cl(0, 0, 0));
  EXPECT_TRUE(VEntityHighlightManager::GetInstance()->IsHighlighted(hidden));
  EXPECT_FALSE(VEntityHighlightManager::GetInstance()->IsHighlighted(closed));
  EXPECT_FALSE(log.Contains("to town"));
}

// The town's scene is a value of its script that a save may have restored: a scene
// outside the data folders, or one naming a file there, or one that does not read,
// is one log line, and the player stays where he is.
TEST_F(GameManagerTravelTest, ATownWhoseSceneIsRefusedIsNotEnteredAndTheGameGoesOn) {
  const std::filesystem::path foreign = data->Path().string() + "_foreign";
  std::filesystem::create_directories(foreign);
  const std::string lua = (foreign / "evil.lua").string();
  std::ofstream(lua) << "print('evil ran')\n";
  std::ofstream(foreign / "harbour.vscene") << "<scene script=\"" << lua << "\"><entity key=\"EscapeArea\"/></scene>";
  data->Write("scenes/cove/foreign_script.vscene", "<scene script=\"" + lua + "\"/>\n");
  const struct {
    std::string scene;
    std::string logged;
  } cases[] = {
      {(foreign / "harbour.vscene").string(), "TownEntity: refused"},
      {"..\\..\\..\\..\\evil.vscene", "TownEntity: refused \"..\\..\\..\\..\\evil.vscene\""},
      {"scenes\\cove\\foreign_script.vscene", "TownEntity: refused \"" + lua + "\""},
      {"scenes\\cove\\missing.vscene", "the file was not found"},
  };
  ShipEntity* ship = MakePlayerShip();
  gm->SetPlayTheGame(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    TownEntity* town = MakeTown("Cove", VisVector_cl(100, 0, 0));
    town->SetSceneFile(c.scene.c_str());
    LogCapture log;
    gm->Teleport("Cove");
    EXPECT_FLOAT_EQ(ship->GetPosition().x, 0.0f) << "the ship stays where it was";
    // Within its distance, frame after frame, it is tried once: a line for the
    // teleport and one for the approach.
    for (int frame = 0; frame < 3; ++frame) gm->OnNearestTown(town, VisVector_cl(100, 1, 0));
    EXPECT_EQ(log.Matching(c.logged).size(), 2u) << ::testing::PrintToString(log.Lines());
    EXPECT_FALSE(log.Contains("to town"));
    EXPECT_FALSE(log.Contains("evil ran"));
    EXPECT_EQ(gm->GetLocation(), 0);
    EXPECT_TRUE(gm->IsPlayingTheGame());
    EXPECT_EQ(Vision::Game.SearchEntity("EscapeArea"), nullptr);
    gm->OnNearestTown(nullptr, VisVector_cl(0, 0, 0));
    town->Remove();
    Vision::Game.FreeRemovedEntities();
  }
  std::filesystem::remove_all(foreign);
}

TEST_F(GameManagerTravelTest, AStrongholdHasFogOfWarOnlyUnderANationOfTypeThree) {
  Nation* neutral = new Nation(0, "Neutral");
  gm->AddNation(neutral);
  TownEntity* stronghold = MakeTown("Keep", VisVector_cl(0, 0, 0), "StrongholdEntity");
  stronghold->SetNation(0);
  RtsManager::GlobalManager().SetFogOfWar(true);
  gm->OnNearestTown(stronghold, VisVector_cl(0, 0, 0));
  EXPECT_FALSE(RtsManager::GlobalManager().IsFogOfWar());
}

TEST_F(GameManagerTravelTest, UnloadingTheSceneDropsTheNearestTownAndItsHighlight) {
  TownEntity* town = MakeTown("Cove", VisVector_cl(100, 0, 0));
  gm->SetLocation(0);
  gm->OnNearestTown(town, VisVector_cl(0, 0, 0));
  ASSERT_TRUE(VEntityHighlightManager::GetInstance()->IsHighlighted(town));
  IVisCallbackDataObject_cl unloading(&Vision::Callbacks.OnWorldDeInit);
  gm->OnHandleCallback(&unloading);
  EXPECT_EQ(gm->GetNearestTown(), nullptr);
  EXPECT_FALSE(VEntityHighlightManager::GetInstance()->IsHighlighted(town));
}

TEST_F(GameManagerTravelTest, ANearestTownFreedWithoutASceneUnloadIsForgotten) {
  TownEntity* town = MakeTown("Cove", VisVector_cl(100, 0, 0));
  gm->SetPlayTheGame(true);
  gm->OnNearestTown(town, VisVector_cl(0, 0, 0));
  ASSERT_EQ(gm->GetNearestTown(), town);
  town->Remove();
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(gm->GetNearestTown(), nullptr);
}

// Scene load -----------------------------------------------------------------------

TEST_F(GameManagerTravelTest, ASceneLoadGivesAnimatedLightsAPhase) {
  auto* animated = new VisLightSource_cl();
  animated->SetColorAnimation({VisVector_cl(1, 0, 0), VisVector_cl(0, 0, 1)}, 2.0f);
  animated->SetColorAnimationPhase(-1.0f);
  auto* plain = new VisLightSource_cl();
  Vision::World.AddLightSource(animated);
  Vision::World.AddLightSource(plain);
  IVisCallbackDataObject_cl loaded(&Vision::Callbacks.OnAfterSceneLoaded);
  gm->OnHandleCallback(&loaded);
  EXPECT_GE(animated->GetColorAnimationPhase(), 0.0f);
  EXPECT_LE(animated->GetColorAnimationPhase(), 1.0f);
  EXPECT_EQ(animated->GetVisibilityZone(), -1);
  EXPECT_EQ(plain->GetColorAnimationPhase(), 0.0f);
  EXPECT_EQ(plain->GetVisibilityZone(), 0);
  Vision::World.RemoveAllLightSources();
}

// Ship upgrades --------------------------------------------------------------------

TEST_F(GameManagerTravelTest, UpgradesChangeTheShipyardsSelectedShip) {
  ShipStats ship;
  ship.GetHull().SetMaximum(200);
  ship.GetHull().SetCurrent(120);
  ship.GetSails().SetMaximum(80);
  ship.GetSails().SetCurrent(10);
  GameSessionManager::GetInstance()->SetSelectedShipAtShipYard(&ship);
  gm->UpgradeShipSpeed(0.25f);
  gm->UpgradeShipManeuverability(0.5f);
  gm->UpgradeShipCannonDamage(0.75f);
  gm->UpgradeShipCannonRange(0.125f);
  gm->UpgradeShipCannonLoadingTime(0.25f);
  gm->UpgradeShipDurability(50, 0);
  EXPECT_FLOAT_EQ(ship.GetSpeedMultiplier(), 1.25f);
  EXPECT_FLOAT_EQ(ship.GetTurnMultiplier(), 1.5f);
  EXPECT_FLOAT_EQ(ship.GetDamageFactor(), 1.75f);
  // Range and loading time go down.
  EXPECT_FLOAT_EQ(ship.GetBallFlightFactor(), 0.875f);
  EXPECT_FLOAT_EQ(ship.GetReloadFactor(), 0.75f);
  EXPECT_EQ(ship.GetHull().GetMaximum(), 250);
  EXPECT_EQ(ship.GetHull().GetCurrent(), 250);
  EXPECT_EQ(ship.GetSails().GetCurrent(), 80);

  // A maximum that falls below zero leaves the current points alone.
  gm->UpgradeShipDurability(-300, 0);
  EXPECT_EQ(ship.GetHull().GetMaximum(), -50);
  EXPECT_EQ(ship.GetHull().GetCurrent(), 250);
  // The largest gains and losses stop at the ends of the int range.
  for (int i = 0; i < 2; ++i) gm->UpgradeShipDurability(INT_MAX, INT_MIN);
  EXPECT_EQ(ship.GetHull().GetMaximum(), INT_MAX);
  EXPECT_EQ(ship.GetHull().GetCurrent(), INT_MAX);
  EXPECT_EQ(ship.GetSails().GetMaximum(), INT_MIN);
  EXPECT_EQ(ship.GetSails().GetCurrent(), 80);
  GameSessionManager::GetInstance()->SetSelectedShipAtShipYard(nullptr);

  // Without a selected or a player ship nothing is upgraded.
  gm->UpgradeShipDurability(50, 50);
  gm->UpgradeShipSpeed(1.0f);
  EXPECT_EQ(GameSessionManager::GetInstance()->GetPlayerControlledShip(), nullptr);
}

TEST_F(GameManagerTravelTest, TheUpdateEntersTheNearestWorldTownWithinItsDistance) {
  ShipEntity* ship = MakePlayerShip();
  TownEntity* town = MakeTown("Cove", VisVector_cl(40, 0, 0));
  TownManager::GetInstance()->Initialize();
  gm->SetPlayTheGame(true);
  LogCapture log;
  // At sea scenes other than the world map towns are looked for within 30 only.
  gm->SetLocation(2);
  Vision::Timer.Update();
  gm->Update();
  EXPECT_EQ(gm->GetNearestTown(), nullptr);
  gm->SetLocation(0);
  gm->Update();
  EXPECT_EQ(gm->GetNearestTown(), town);
  EXPECT_EQ(FoundCalls(town), 1);
  EXPECT_FALSE(log.Contains("to town"));
  ship->SetPosition(VisVector_cl(35, 0, 0));
  gm->Update();
  EXPECT_EQ(log.Matching("to town Cove").size(), 1u);
}

TEST_F(GameManagerTravelTest, NearAnyTownIsAskedAgainOnlyEveryHalfSecond) {
  ShipEntity* ship = MakePlayerShip();
  MakeTown("Cove", VisVector_cl(40, 0, 0))->SetAccessible(false);
  TownManager::GetInstance()->Initialize();
  gm->SetPlayTheGame(true);
  Vision::Timer.SetFixedTimeStep(0.3f);
  Vision::Timer.Update();
  gm->Update();
  // The first half second keeps the answer the game started with.
  EXPECT_FALSE(gm->IsPlayerNearAnyTown());
  gm->Update();
  EXPECT_TRUE(gm->IsPlayerNearAnyTown());
  ship->SetPosition(VisVector_cl(500, 0, 0));
  gm->Update();
  EXPECT_TRUE(gm->IsPlayerNearAnyTown());
  gm->Update();
  EXPECT_FALSE(gm->IsPlayerNearAnyTown());
}

TEST_F(GameManagerTravelTest, NoTownIsNearWithoutAPlayerShip) {
  Vision::Timer.SetFixedTimeStep(0.6f);
  Vision::Timer.Update();
  gm->SetPlayTheGame(true);
  gm->Update();
  EXPECT_FALSE(gm->IsPlayerNearAnyTown());
}

}  // namespace
