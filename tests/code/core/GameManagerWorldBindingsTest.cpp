// The town, scene and world-object functions of the "GameManager" script table,
// the town-ship functions, and the "GameSessionManager" table.
#include "support/ScriptBindingFixture.h"

#include "Managers/FogOfWarManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/MusicManager.h"
#include "Managers/SoundManager.h"
#include "Managers/SpeechManager.h"
#include "Managers/TownManager.h"
#include "components/PostProcess_FogOfWar.h"
#include "Managers/WildLifeManager.h"
#include "core/RtsManager.h"
#include "entities/AnimalEntity.h"
#include "entities/CollectableEntity.h"
#include "entities/TownEntity.h"

#include <gmock/gmock.h>

#include <string>

using ::testing::HasSubstr;

namespace {

// Drives the GameManager script functions for towns, collectables, the teleport target and pause,
// campaign end, fog of war, view range, animals and town ships, plus the GameSessionManager table,
// and checks the managers they reach. Tests set manager state directly, run scripts with Run and
// read the results back through Number, String, Bool and Count. TearDown clears the current town
// pointer before the fixture tears down and switches view range off afterwards.
// ReleaseAfterEntities then cleans the speech, music, sound, session, town, wildlife and fog
// singletons so the next test starts fresh.
class GameManagerWorldBindingsTest : public ScriptBindingFixture {
 protected:
  void TearDown() override {
    // The current town info can point at a scene entity; clearing it first keeps the town manager
    // from pointing at that entity during the fixture's teardown.
    if (TownManager::HasInstance()) TownManager::GetInstance()->GetCurrentTownInfo().town = nullptr;
    ScriptBindingFixture::TearDown();
    // View range lives on the global RTS manager, which is not among the cleaned singletons, so it
    // is reset by hand.
    RtsManager::GlobalManager().SetViewRangeEnabled(false);
  }
  void ReleaseAfterEntities() override {
    ScriptBindingFixture::ReleaseAfterEntities();
    SpeechManager::CleanInstance();
    MusicManager::CleanInstance();
    SoundManager::CleanInstance();
    GameSessionManager::CleanInstance();
    TownManager::CleanInstance();
    WildLifeManager::CleanInstance();
    FogOfWarManager::CleanInstance();
  }

  GameManager* Gm() { return GameManager::GetInstance(); }
  // The town info that the town functions read and mark.
  TownInfo& Current() { return TownManager::GetInstance()->GetCurrentTownInfo(); }
  // Counts the values returned; 0 means nothing was pushed, not a nil.
  int Count(const std::string& call) { return (int)Number("select('#', " + call + ")"); }

  // Makes a collectable at the origin with the given entity key and screen name, for the
  // GetRandomCollectable search.
  CollectableEntity* Drop(const char* key, const char* screenName) {
    auto* item = static_cast<CollectableEntity*>(Vision::Game.CreateEntity("CollectableEntity", VisVector_cl(0, 0, 0)));
    item->SetEntityKey(key);
    item->m_sScreenName = screenName;
    return item;
  }
};

// With no town info set, the name is empty and the nation is 0; GetCurrentTownNation reads the
// town info's sceneType.
TEST_F(GameManagerWorldBindingsTest, TheCurrentTownIsReadAndMarkedThroughTheTownManager) {
  EXPECT_EQ(String("GameManager.GetTownName()"), "");
  EXPECT_EQ(Number("GameManager.GetCurrentTownNation()"), 0);
  Current().name = "PortRoyal";
  Current().sceneType = 3;
  EXPECT_EQ(String("GameManager.GetTownName()"), "PortRoyal");
  EXPECT_EQ(Number("GameManager.GetCurrentTownNation()"), 3);

  ASSERT_EQ(Run("GameManager.MansionVisited()"), "");
  EXPECT_TRUE(Current().mansionVisited);
}

TEST_F(GameManagerWorldBindingsTest, AnEyepatchIsKeptOnlyInsideATown) {
  auto* town = static_cast<TownEntity*>(Vision::Game.CreateEntity("TownEntity", VisVector_cl(0, 0, 0)));
  ASSERT_NE(town, nullptr);
  GameSessionManager* session = GameSessionManager::GetInstance();

  // With no current town, CollectEyepatch keeps nothing and raises no error.
  ASSERT_EQ(Run("GameManager.CollectEyepatch(Vector(1, 2, 3))"), "");
  EXPECT_TRUE(session->GetCollectedEyepatches(town).empty());

  Current().town = town;
  ASSERT_EQ(Run("GameManager.CollectEyepatch(Vector(4, 5, 6))"), "");
  // Eyepatches are kept per town entity, together with their positions.
  const std::vector<VisVector_cl> kept = session->GetCollectedEyepatches(town);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].x, 4.0f);
  EXPECT_EQ(kept[0].z, 6.0f);
}

// GetRandomTown and GetNearestTown return nil when no town exists, with or without their optional
// second argument.
TEST_F(GameManagerWorldBindingsTest, TownLookupsGiveNilWithoutTowns) {
  EXPECT_TRUE(Bool("GameManager.GetRandomTown() == nil"));
  EXPECT_TRUE(Bool("GameManager.GetRandomTown(2) == nil"));
  EXPECT_TRUE(Bool("GameManager.GetNearestTown(Vector(0, 0, 0)) == nil"));
  EXPECT_TRUE(Bool("GameManager.GetNearestTown(Vector(0, 0, 0), 5) == nil"));
}

TEST_F(GameManagerWorldBindingsTest, TheRandomCollectableIsTheFirstDroppedOneHoldingTheText) {
  // With nothing dropped, even the empty text finds no collectable.
  EXPECT_TRUE(Bool("GameManager.GetRandomCollectable('') == nil"));
  // This one holds 'Rum barrel' too but is never returned: only collectables with the ship-dropped
  // key are searched.
  Drop("Collectable_on_shore", "Rum barrel");
  CollectableEntity* gold = Drop("Collectable_dropped_by_ship", "Gold chest");
  CollectableEntity* rum = Drop("Collectable_dropped_by_ship", "Rum barrel");
  SetGlobalObject("gold", gold);
  SetGlobalObject("rum", rum);

  // Every text holds the empty text.
  EXPECT_TRUE(Bool("GameManager.GetRandomCollectable('') == gold"));
  // 'um b' is inside 'Rum barrel' only, so rum is the first match.
  EXPECT_TRUE(Bool("GameManager.GetRandomCollectable('um b') == rum"));
  EXPECT_TRUE(Bool("GameManager.GetRandomCollectable('rum') == nil"));  // case counts
}

TEST_F(GameManagerWorldBindingsTest, TheTeleportTargetReleasesThePauseUnlessAConversationHoldsIt) {
  PauseManager* pause = PauseManager::GetInstance();
  pause->SetGamePause(true);
  // The doubled backslashes in the C++ literal become single escapes in Lua, so the stored target
  // has single backslashes.
  ASSERT_EQ(Run("GameManager.SetTeleportTarget('scenes\\\\Cove\\\\Cove.vscene')"), "");
  EXPECT_EQ(Gm()->GetCurrentTeleportTarget(), "scenes\\Cove\\Cove.vscene");
  EXPECT_FALSE(pause->IsGamePaused());

  // Starting this conversation pauses the game; while it runs, the pause survives
  // SetTeleportTarget.
  SpeechManager::GetInstance()->StartConversation(nullptr, VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0), true);
  ASSERT_TRUE(pause->IsGamePaused());
  ASSERT_EQ(Run("GameManager.SetTeleportTarget('world')"), "");
  EXPECT_EQ(Gm()->GetCurrentTeleportTarget(), "world");
  EXPECT_TRUE(pause->IsGamePaused());

  // Called without an argument, SetTeleportTarget clears the target to the empty string.
  ASSERT_EQ(Run("GameManager.SetTeleportTarget()"), "");
  EXPECT_EQ(Gm()->GetCurrentTeleportTarget(), "");
}

TEST_F(GameManagerWorldBindingsTest, ExitLandAwayFromLandDoesNothing) {
  GameSessionManager* session = GameSessionManager::GetInstance();
  // The scene name is set so that any scene change made by ExitLand would show.
  session->SetLastLoadedSceneName("scenes\\Cove\\Cove.vscene");
  // Location 1 is land; -1, 0 and 2 each leave the location and the last scene name untouched.
  for (int location : {-1, 0, 2}) {
    Gm()->SetLocation(location);
    ASSERT_EQ(Run("GameManager.ExitLand()"), "");
    EXPECT_EQ(Gm()->GetLocation(), location);
    EXPECT_EQ(session->GetLastLoadedSceneName(), "scenes\\Cove\\Cove.vscene");
  }
}

TEST_F(GameManagerWorldBindingsTest, CampaignEndFogAndViewRangeAreSetAsGiven) {
  // EndCampaign stores the countdown as given; without an argument it is -1.
  ASSERT_EQ(Run("GameManager.EndCampaign(4.5)"), "");
  EXPECT_EQ(Gm()->GetCampaignEndCountdown(), 4.5f);
  ASSERT_EQ(Run("GameManager.EndCampaign()"), "");
  EXPECT_EQ(Gm()->GetCampaignEndCountdown(), -1.0f);

  // The fog's post-process goes on the main renderer node, which takes the parameters too.
  Vision::Renderer.SetRendererNode(0, new IVRendererNode());
  FogOfWarManager* fog = FogOfWarManager::GetInstance();
  ASSERT_EQ(Run("GameManager.SetFOW(true)\nGameManager.SetFOWParameters(2.5, 0.25)"), "");
  EXPECT_TRUE(fog->IsEnabled());
  EXPECT_EQ(fog->GetFalloffPower(), 2.5f);
  EXPECT_EQ(fog->GetVisibility(), 0.25f);
  // The post-processor is reached statically on FogOfWarManager and receives the visibility as
  // well.
  ASSERT_NE(FogOfWarManager::GetPostProcessor(), nullptr);
  EXPECT_EQ(FogOfWarManager::GetPostProcessor()->GetVisibility(), 0.25f);
  // A bad second value sets neither.
  EXPECT_THAT(Run("GameManager.SetFOWParameters(8, 'clear')"), HasSubstr(ArgError(3, "SetFOWParameters", "Expected float")));
  // The falloff keeps 2.5 even though the failed call's first value was 8.
  EXPECT_EQ(fog->GetFalloffPower(), 2.5f);
  // Removes the renderer node that was set up for the fog post-process.
  Vision::Renderer.DeleteRendererNodes();

  // TearDown switches this back off.
  ASSERT_EQ(Run("GameManager.SetViewRangeEnabled(true)"), "");
  EXPECT_TRUE(RtsManager::GlobalManager().IsViewRangeEnabled());
}

// Whether the wildlife manager makes an animal of a script is its own affair; the
// function hands back the one it made, under the key given, and nothing otherwise.
TEST_F(GameManagerWorldBindingsTest, AnAnimalComesBackUnderItsKeyOrNotAtAll) {
  // An empty Gull script exists, so CreateAnimal has a file to load.
  Write("scripts/Gull.lua", "");
  // The first call counts the returned values and the second keeps the result; both use the same
  // key and script.
  ASSERT_EQ(Run("results = select('#', GameManager.CreateAnimal('Gull', 'scripts/Gull.lua', Vector(3, 4, 30)))\n"
                "gull = GameManager.CreateAnimal('Gull', 'scripts/Gull.lua', Vector(3, 4, 30))"),
            "");
  // The animal is looked up by the key given as the first argument.
  VisBaseEntity_cl* made = Vision::Game.SearchEntity("Gull");
  if (made) {
    EXPECT_TRUE(made->IsOfType(AnimalEntity::GetClassTypeId()));
    EXPECT_EQ(Number("results"), 1);
    EXPECT_TRUE(Bool("gull ~= nil"));
  } else {
    EXPECT_EQ(Number("results"), 0);
  }
  // CreateBird raises no error, with or without a script.
  EXPECT_EQ(Run("GameManager.CreateBird()\nGameManager.CreateBird('scripts/Gull.lua')"), "");
}

TEST_F(GameManagerWorldBindingsTest, TownShipScriptsGoOnlyToTowns) {
  // rock is a plain engine entity, not a town.
  auto* town = static_cast<TownEntity*>(Vision::Game.CreateEntity("TownEntity", VisVector_cl(0, 0, 0)));
  VisBaseEntity_cl* rock = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0));
  SetGlobalObject("town", town);
  SetGlobalObject("rock", rock);

  // An empty list draws nothing.
  EXPECT_EQ(Count("GameManager.CreateRandomShipFromTown(town, 'R', Vector(0, 0, 0), 0, 2)"), 0);
  // The same script added twice is stored twice, and the call on rock adds nothing and raises no
  // error.
  ASSERT_EQ(Run("GameManager.AddShipScriptToTown(town, 'Ships/Sloop.lua')\n"
                "GameManager.AddShipScriptToTown(town, 'Ships/Sloop.lua')\n"
                "GameManager.AddShipScriptToTown(rock, 'Ships/Brig.lua')"),
            "");
  ASSERT_EQ(town->GetShipScriptCount(), 2);
  EXPECT_EQ(town->GetShipScript(1), "Ships/Sloop.lua");
  // Even after the AddShipScriptToTown call on it, rock yields no ship.
  EXPECT_EQ(Count("GameManager.CreateRandomShipFromTown(rock, 'R', Vector(0, 0, 0), 0, 2)"), 0);
}

TEST_F(GameManagerWorldBindingsTest, TheSessionTableNamesTheLastLoadedScene) {
  EXPECT_EQ(String("GameSessionManager.GetLastLoadedSceneName()"), "");
  GameSessionManager::GetInstance()->SetLastLoadedSceneName("scenes\\world01\\World.vscene");
  EXPECT_EQ(String("GameSessionManager.GetLastLoadedSceneName()"), "scenes\\world01\\World.vscene");

  // A fresh Lua state registered with only this table leaves its stack empty and reads the same
  // session singleton.
  lua_State* other = luaL_newstate();
  RegisterGameSessionManagerWrapper(other);
  EXPECT_EQ(lua_gettop(other), 0);
  ASSERT_EQ(luaL_dostring(other, "return GameSessionManager.GetLastLoadedSceneName()"), 0);
  EXPECT_STREQ(lua_tostring(other, -1), "scenes\\world01\\World.vscene");
  lua_close(other);
}

// Each case drops or mistypes one argument; after each one, no ship script, fog setting or
// view-range flag may have changed.
TEST_F(GameManagerWorldBindingsTest, BadArgumentsRaiseTheirErrorsAndChangeNothing) {
  auto* town = static_cast<TownEntity*>(Vision::Game.CreateEntity("TownEntity", VisVector_cl(0, 0, 0)));
  SetGlobalObject("town", town);
  struct Case {
    std::string call;
    std::string error;
  };
  const Case cases[] = {
      {"GameManager.CreateRandomShipFromTown()",
       ArgError(2, "CreateRandomShipFromTown", "Expected VisTypedEngineObject_cl*")},
      {"GameManager.CreateRandomShipFromTown(town, 'R', Vector(0, 0, 0), 0)",
       ArgError(6, "CreateRandomShipFromTown", "Expected int")},
      {"GameManager.CreateRandomShipFromTown(town, 'R', Vector(0, 0, 0))",
       ArgError(5, "CreateRandomShipFromTown", "Expected float")},
      {"GameManager.AddShipScriptToTown(5, 'Ships/Sloop.lua')",
       ArgError(2, "AddShipScriptToTown", "Expected VisTypedEngineObject_cl*")},
      {"GameManager.AddShipScriptToTown(town)", ArgError(3, "AddShipScriptToTown", "Expected const char *")},
      {"GameManager.UpgradeShipSpeed()", ArgError(2, "UpgradeShipSpeed", "Expected float")},
      {"GameManager.UpgradeShipManeuverability('1')", ArgError(2, "UpgradeShipManeuverability", "Expected float")},
      {"GameManager.UpgradeShipCannonDamage()", ArgError(2, "UpgradeShipCannonDamage", "Expected float")},
      {"GameManager.UpgradeShipCannonRange()", ArgError(2, "UpgradeShipCannonRange", "Expected float")},
      {"GameManager.UpgradeShipCannonLoadingTime()", ArgError(2, "UpgradeShipCannonLoadingTime", "Expected float")},
      {"GameManager.UpgradeShipDurability(50)", ArgError(3, "UpgradeShipDurability", "Expected int")},
      {"GameManager.GetNearestTown(5)", ArgError(2, "GetNearestTown", "Expected VisVector_cl")},
      {"GameManager.CollectEyepatch()", ArgError(2, "CollectEyepatch", "Expected VisVector_cl")},
      {"GameManager.GetRandomCollectable()", ArgError(2, "GetRandomCollectable", "Expected const char*")},
      {"GameManager.DlcMissionPassed('1')", ArgError(2, "DlcMissionPassed", "Expected int")},
      {"GameManager.CreateAnimal('Gull')", ArgError(3, "CreateAnimal", "Expected const char*")},
      {"GameManager.CreateAnimal('Gull', 'gull.lua')", ArgError(4, "CreateAnimal", "Expected VisVector_cl")},
      {"GameManager.SetFOW(1)", ArgError(2, "SetFOW", "Expected bool")},
      {"GameManager.SetFOWParameters()", ArgError(2, "SetFOWParameters", "Expected float")},
      {"GameManager.SetViewRangeEnabled()", ArgError(2, "SetViewRangeEnabled", "Expected bool")},
  };
  FogOfWarManager* fog = FogOfWarManager::GetInstance();
  const float falloff = fog->GetFalloffPower();
  const float visibility = fog->GetVisibility();
  for (const Case& c : cases) {
    EXPECT_THAT(Run(c.call), HasSubstr(c.error)) << c.call;
    EXPECT_EQ(town->GetShipScriptCount(), 0) << c.call;
    EXPECT_FALSE(fog->IsEnabled()) << c.call;
    EXPECT_EQ(fog->GetFalloffPower(), falloff) << c.call;
    EXPECT_EQ(fog->GetVisibility(), visibility) << c.call;
    EXPECT_FALSE(RtsManager::GlobalManager().IsViewRangeEnabled()) << c.call;
  }

  // The optional arguments keep their defaults instead.
  ASSERT_EQ(Run("GameManager.EndCampaign('soon')"), "");
  // 'soon' is not taken as a float, and the countdown stays at -1, as if no argument had been
  // given.
  EXPECT_EQ(Gm()->GetCampaignEndCountdown(), -1.0f);
}

}  // namespace
