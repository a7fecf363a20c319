// The developer console's commands, typed as lines into an action manager of their
// own: at sea over the test sloops, and on land over two units.
#include "actions/Actions.h"

#include "support/ArchiveRoundTrip.h"
#include "support/LandBattleWorld.h"
#include "support/LogCapture.h"
#include "support/MissionCatalogues.h"
#include "support/ShipTestWorld.h"

#include "Managers/FogOfWarManager.h"
#include "Managers/GameSessionManager.h"
#include "Missions/BaseMissionProto.h"
#include "Missions/MissionManager.h"
#include "components/DestructableBuildingComponent.h"
#include "components/PostProcess_FogOfWar.h"
#include "components/InfantryMovementComponent.h"
#include "components/ShipBattleComponent.h"
#include "components/ShipMovementComponent.h"
#include "core/ComponentMessages.h"
#include "core/Player.h"
#include "core/RtsManager.h"
#include "entities/CollectableEntity.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/PlayerStats.h"
#include "entities/ShipStats.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierStats.h"
#include "entities/TownEntity.h"
#include "entities/UnitEntity.h"

#include "engine/Vision.h"
#include "engine/render/IVRendererNode.h"

#include <gtest/gtest.h>

#include <climits>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The console's manager with the game's commands, as the plug-in start registers them.
class Console {
 public:
  // The address of the function-local static char is the module handle. Every Console passes the
  // same handle, and its actions are registered before the module goes to the manager.
  Console() {
    static char module;
    RegisterConsoleActions(&module);
    m_manager.RegisterModule(&module);
  }
  // The output of one typed line.
  Lines Run(const std::string& line, bool* handled = nullptr) {
    m_manager.ClearOutput();
    const bool ok = m_manager.Execute(line.c_str());
    if (handled) *handled = ok;
    return m_manager.GetOutput();
  }
  int Count() const { return m_manager.GetActionCount(); }

 private:
  VActionManager m_manager;
};

// These helpers fetch a ship's battle and movement components for the checks.
ShipBattleComponent* Battle(ShipEntity* ship) { return ship->Components<ShipBattleComponent>(); }
ShipMovementComponent* Movement(ShipEntity* ship) { return ship->Components<ShipMovementComponent>(); }

// These two usage lines follow the money line whenever Money gets no valid amount.
const Lines kMoneyUsage = {"Usage : Money Add [amount] -- add money", "Usage : Money Dec [amount] -- take money away"};

class ConsoleAtSea : public ShipTestWorld {
 protected:
  // Location 2 is set and GameScript.lua is installed as the game script before any command runs.
  // AddMoney then adds the difference to reach exactly 1000. With 250 it adds 750; above 1000 it
  // adds a negative amount.
  void SetUp() override {
    ShipTestWorld::SetUp();
    GameManager::GetInstance()->SetLocation(2);
    VScriptResourceManager* scripts = Vision::GetScriptManager();
    scripts->SetGameScript(scripts->CreateScriptInstanceFromFile("scripts\\GameScript.lua"));
    player = GameSessionManager::GetInstance()->GetPlayer();
    ASSERT_NE(player, nullptr);
    player->AddMoney(1000 - player->GetMoney());
  }
  // Renderer nodes, the fog manager and the settings dictionary are cleared before the base
  // teardown, so no test leaves them behind.
  void TearDown() override {
    Vision::Renderer.DeleteRendererNodes();
    FogOfWarManager::CleanInstance();
    Vision::Game.GetDictionary().DeleteAll();
    ShipTestWorld::TearDown();
  }

  Console console;
  PlayerStats* player = nullptr;
};

}  // namespace

// Exactly 18 actions must have been registered by RegisterConsoleActions.
TEST_F(ConsoleAtSea, EighteenCommandsAnswerTheirLinesWithTheirTextsAndUsage) {
  EXPECT_EQ(console.Count(), 18);
  // The cases run in order against shared state, and command words match in any case. Money goes
  // 1000, 1100, 1000. "lots" is no number, so usage is printed. 1000 + 2147483647 stops at
  // 2147483647 both times, and subtracting it gives 0. Reputation 0.25 minus 0.5 shows 0. Ids
  // longer than 32 bits are echoed whole. Ids that fail to parse, and ids 0 and -3, print nothing.
  const struct {
    const char* line;
    Lines output;
  } cases[] = {
      {"Money", {"Money now : 1000", kMoneyUsage[0], kMoneyUsage[1]}},
      {"money add 100", {"Money now : 1100"}},
      {"MONEY Dec 100", {"Money now : 1000"}},
      {"Money Add lots", {"Money now : 1000", kMoneyUsage[0], kMoneyUsage[1]}},
      // The largest amount twice stays at the largest money, not below zero.
      {"money add 2147483647", {"Money now : 2147483647"}},
      {"money add 2147483647", {"Money now : 2147483647"}},
      {"Money Dec 2147483647", {"Money now : 0"}},
      {"Money Add 1000", {"Money now : 1000"}},
      {"Reputation Add Pirate 0.25", {"Pirate reputation now : 0.250000"}},
      {"Reputation dec pirate 0.5", {"Pirate reputation now : 0.000000"}},
      {"Reputation Add Atlantis 1", {"Unknown nation"}},
      {"Upgrade list",
       {" 0 = Increases cannon damage", " 1 = Increases cannon range", " 2 = Increases ship speed",
        " 3 = Increases maneuverability", " 4 = Increases hull durability", " 5 = Increases cannon loading time"}},
      {"Upgrade 6", {"Incorrect id"}},
      {"Upgrade cannons", {"Incorrect id"}},
      {"Kill 987654321", {"Error: Unique ID [987654321] not found"}},
      {"Kill 9876543210123", {"Error: Unique ID [9876543210123] not found"}},
      {"Kill", {"Usage : Kill uniqueId -- Kill entity with unique ID", "        Kill all      -- Kill all entities"}},
      {"Heal", {"Usage : Heal uniqueId -- Heal entity with unique ID", "        Heal all      -- Heal all entities"}},
      {"Hitpoints 5", {"Usage : Hitpoints uniqueId hitpoints -- set the hit points of an entity"}},
      {"Hitpoints 0 50", {}},
      {"Hitpoints -3 50", {}},
      // An id that is not a whole 64-bit number goes without a word.
      {"Hitpoints abc 50", {}},
      {"Kill 12abc", {}},
      {"Heal 99999999999999999999", {}},
      {"Teleport list",
       {"Usage : Teleport list towns -- get list of towns", "Usage : Teleport town #n    -- teleport to town number",
        "Usage : Teleport town name  -- teleport to town name",
        "Usage : Teleport town scene -- load scene by name (world: the world map, name-sea: at sea)"}},
      {"Teleport list towns", {"List of towns:"}},
      {"Dump",
       {"Usage : Dump [command] ([modifier]) to dump various statistics", std::string(62, '='), "Dump commands: ",
        "ships == Dumps all ships, their nation and unique id", "shipentities == Dumps all ship entities"}},
      {"Experience", {"Usage : Experience Add [n] "}},
      {"Activeskill", {"Usage: Activeskill heroID", "HeroID list: ", "Player Hero: 0"}},
      {"Mission frobnicate", {"Unrecognized command, try \"Mission list\""}},
      {"ToggleDebug List", {"ToggleDebug List", "================", "Physx", "ViewRange", "Collectables"}},
      {"Speed", {"Usage : Speed Add -- increase speed", "Usage : Speed Normal -- Return speed to normal",
                 "Usage : Speed Dec -- decrease speed"}},
      {"GodMode maybe", {"Usage : GodMode [true|false] -- toggle or set god mode"}},
      {"Skill list", {"0 = sharp_blades", "1 = steady_aim", "2 = quick_hands", "3 = thick_skin", "4 = sea_legs"}},
      {"Skill add 5", {"No skill number 5: the list has 5 skills (Skill list)"}},
      {"Skill add -1", {"No skill number -1: the list has 5 skills (Skill list)"}},
      {"Skill add first", {"No skill number first: the list has 5 skills (Skill list)"}},
      {"Add 9999", {"Incorrect id"}},
      {"Add 0 1", {"Usage : Add list -- list the collectables", "Usage : Add [id] -- put a collectable into the inventory"}},
      // Answers of our own where the commands are given words they do not know.
      {"Reputation Add Pirate",
       {"Usage : Reputation Add [nation] [amount] -- raise the reputation with a nation",
        "Usage : Reputation Dec [nation] [amount] -- lower the reputation with a nation"}},
      {"Upgrade", {"Usage : Upgrade list -- list the upgrades", "Usage : Upgrade [id] -- give the player's ship an upgrade"}},
      {"Use", {"Usage : Use list -- list the inventory", "Usage : Use [id] -- use an item of the inventory"}},
      {"Set Adapter", {"Usage : Set -- list the settings", "Usage : Set [key] [value] -- store a setting"}},
      {"Skill", {"Usage : Skill list -- list the skills the player's hero may learn",
                 "Usage : Skill add [n] -- give the player's hero skill number n"}},
      {"Activeskill 9", {"Incorrect id"}},
      {"Activeskill one", {"Usage: Activeskill heroID", "HeroID list: ", "Player Hero: 0"}},
      {"Speed Faster", {"Usage : Speed Add -- increase speed", "Usage : Speed Normal -- Return speed to normal",
                        "Usage : Speed Dec -- decrease speed"}},
      {"ToggleDebug", {"ToggleDebug List", "================", "Physx", "ViewRange", "Collectables"}},
  };
  // Each line is printed with its failing comparison, so a mismatch names the command.
  for (const auto& c : cases) EXPECT_EQ(console.Run(c.line), c.output) << c.line;

  // "Mission add" without an id prints the six-line usage, and so does a bare "Mission".
  const Lines mission = console.Run("Mission add");
  ASSERT_EQ(mission.size(), 6u);
  EXPECT_EQ(mission.front(), "Usage : Mission list to list missions");
  EXPECT_EQ(mission.back(), "Usage : Mission open [id] to open the mission to mansion");
  EXPECT_EQ(console.Run("Mission"), mission);
  // The table ends at 1000, so money is back where SetUp put it.
  EXPECT_EQ(player->GetMoney(), 1000);
}

TEST_F(ConsoleAtSea, GodModeTogglesEachShipsOwnFlagAndABooleanSetsThemAll) {
  // The trailing true makes a the player's ship, as the Speed test checks through GetPlayerEntity.
  // b shares nation 1, and enemy is of nation 2.
  ShipEntity* a = MakeSloop("a", 1, VisVector_cl(0, 0, 0), 0.0f, true);
  ShipEntity* b = MakeSloop("b", 1, VisVector_cl(60, 0, 0));
  ShipEntity* enemy = MakeSloop("enemy", 2, VisVector_cl(0, 80, 0));
  ASSERT_TRUE(a && b && enemy);
  Battle(b)->SetGodMode(true);

  // A bare GodMode flips each ship's own flag instead of setting one value. a goes from 0 to 1 and
  // b from 1 to 0, and a second toggle swaps them back.
  EXPECT_EQ(console.Run("GodMode"), Lines{"GodMode toggled"});
  EXPECT_EQ(Battle(a)->GetGodMode(), 1);
  EXPECT_EQ(Battle(b)->GetGodMode(), 0);
  console.Run("godmode");
  EXPECT_EQ(Battle(a)->GetGodMode(), 0);
  EXPECT_EQ(Battle(b)->GetGodMode(), 1);

  // A boolean argument sets every own-nation ship alike, and "0" counts as false.
  EXPECT_EQ(console.Run("GodMode true"), Lines{"GodMode enabled"});
  EXPECT_EQ(Battle(a)->GetGodMode() + Battle(b)->GetGodMode(), 2);
  EXPECT_EQ(console.Run("GodMode 0"), Lines{"GodMode disabled"});
  EXPECT_EQ(Battle(a)->GetGodMode() + Battle(b)->GetGodMode(), 0);
  EXPECT_EQ(Battle(enemy)->GetGodMode(), 0) << "not a ship of the player's nation";
}

TEST_F(ConsoleAtSea, SpeedChangesThePlayerShipsFactorsAndNeedsThePlayerShip) {
  bool handled = true;
  // With no player ship the command prints nothing and Execute reports the line unhandled.
  EXPECT_TRUE(console.Run("Speed Add", &handled).empty());
  EXPECT_FALSE(handled) << "without the player's ship";

  ShipEntity* ship = MakeSloop("player", 1, VisVector_cl(0, 0, 0), 0.0f, true);
  ASSERT_EQ(GameManager::GetInstance()->GetPlayerEntity(), ship);
  // At sea each Add raises both factors by 0.5. 1.0 becomes 1.5, a second Add gives 2.0, and Dec
  // brings it back to 1.5.
  EXPECT_EQ(console.Run("Speed Add"), Lines{"Speed increased! Speed factor now : 1.500000"});
  EXPECT_FLOAT_EQ(Movement(ship)->GetTurnFactor(), 1.5f);
  console.Run("Speed Add");
  EXPECT_EQ(console.Run("speed dec"), Lines{"Speed decreased! Speed factor now : 1.500000"});
  // Normal resets both the speed and the turn factor to 1.
  EXPECT_EQ(console.Run("Speed Normal"), Lines{"Speed normalized, factor 1.0"});
  EXPECT_FLOAT_EQ(Movement(ship)->GetSpeedFactor(), 1.0f);
  EXPECT_FLOAT_EQ(Movement(ship)->GetTurnFactor(), 1.0f);
  // Dec stops at the factors' floor of 0, which a save keeps.
  console.Run("Speed Dec");
  console.Run("Speed Dec");
  // Starting from 1.0, the Decs go 0.5, 0.0, then 0.0 again.
  EXPECT_EQ(console.Run("Speed Dec"), Lines{"Speed decreased! Speed factor now : 0.000000"});
  EXPECT_FLOAT_EQ(Movement(ship)->GetTurnFactor(), 0.0f);
}

TEST_F(ConsoleAtSea, ShipsAreFoundByTheirWhole64BitIdsAndPrintedWithThem) {
  ShipEntity* own = MakeSloop("own", 1, VisVector_cl(0, 0, 0), 0.0f, true);
  ShipEntity* enemy = MakeSloop("enemy", 2, VisVector_cl(0, 80, 0));
  ASSERT_TRUE(own && enemy && enemy->GetStats());
  // Above 32 bits: its low half alone names another (or no) entity.
  const int64_t id = (int64_t(1) << 32) + 5;
  enemy->SetUniqueID(id);
  const std::string idText = std::to_string(id);
  Hitpoints& hull = enemy->GetStats()->GetHull();
  const int maximum = hull.GetMaximum();
  ASSERT_GT(maximum, 60);
  // The recorder counts the messages the enemy ship receives, such as the one for falling under
  // half hull.
  MessageRecorder* messages = Listen(enemy);

  // Hitpoints prints nothing on success. Setting 50 sends VIS_MSG_USER_SHIP_UNDER_50_HULL once.
  EXPECT_TRUE(console.Run("Hitpoints " + idText + " 50").empty());
  EXPECT_EQ(hull.GetCurrent(), 50);
  EXPECT_EQ(messages->Count(VIS_MSG_USER_SHIP_UNDER_50_HULL), 1);
  // Values are clamped to the hull's range: 999999 gives the maximum, -20 gives 0, and Heal
  // restores the maximum.
  console.Run("Hitpoints " + idText + " 999999");
  EXPECT_EQ(hull.GetCurrent(), maximum);
  console.Run("Hitpoints " + idText + " -20");
  EXPECT_EQ(hull.GetCurrent(), 0);
  console.Run("Heal " + idText);
  EXPECT_EQ(hull.GetCurrent(), maximum);

  const Lines dump = console.Run("Dump ships");
  ASSERT_FALSE(dump.empty());
  EXPECT_EQ(dump[0], "===================Dumping ships===================");
  bool listed = false, detailed = false;
  for (const std::string& line : dump) {
    // The listing line carries a trailing newline. The detail block is found as a substring that
    // holds the id and "current / maximum" hull, both equal after the Heal.
    listed = listed || line == "[0] Ship: enemy : UniqueID: " + idText + "\n";
    detailed = detailed || line.find("\nUniqueID: " + idText + "\nHull hitpoints: " + std::to_string(maximum) + " / " +
                                     std::to_string(maximum) + "\n") != std::string::npos;
  }
  EXPECT_TRUE(listed && detailed) << ::testing::PrintToString(dump);
  const Lines entities = console.Run("Dump shipentities");
  ASSERT_GE(entities.size(), 2u);
  // The entity dump ends with a rule of 62 '=' signs.
  EXPECT_EQ(entities.back(), std::string(62, '='));

  // Kill empties both hull and sails and starts the enemy sinking; the player's own ship is
  // untouched.
  console.Run("Kill " + idText);
  EXPECT_EQ(hull.GetCurrent(), 0);
  EXPECT_EQ(enemy->GetStats()->GetSails().GetCurrent(), 0);
  EXPECT_TRUE(Battle(enemy)->IsSinking());
  EXPECT_FALSE(Battle(own)->IsSinking());

  // Anything else with an id is named by its class.
  VisBaseEntity_cl* rock = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0));
  rock->SetUniqueID(id + 1);
  // An entity with the id that is not a ship, soldier or building gets two error lines, the second
  // naming its class.
  EXPECT_EQ(console.Run("Hitpoints " + std::to_string(id + 1) + " 5"),
            (Lines{"Error: No valid entity found with unique id " + std::to_string(id + 1),
                   "Error: Found class type is VisBaseEntity_cl"}));
}

TEST_F(ConsoleAtSea, KillAllSinksTheEnemiesAndHealAllRepairsTheFriends) {
  ShipEntity* own = MakeSloop("own", 1, VisVector_cl(0, 0, 0), 0.0f, true);
  ShipEntity* enemy = MakeSloop("enemy", 2, VisVector_cl(0, 80, 0));
  ShipEntity* neutral = MakeSloop("neutral", 0, VisVector_cl(90, 0, 0));
  ASSERT_TRUE(own && enemy && neutral);
  MessageRecorder* ownMessages = Listen(own);
  MessageRecorder* enemyMessages = Listen(enemy);

  // Only the nation-2 ship sinks. The player's nation 1 and the neutral nation 0 are spared.
  console.Run("Kill all");
  EXPECT_TRUE(Battle(enemy)->IsSinking());
  EXPECT_FALSE(Battle(own)->IsSinking());
  EXPECT_FALSE(Battle(neutral)->IsSinking());
  // A ship already going down is not sunk again.
  enemy->SetUniqueID(GameManager::GetInstance()->GetNextUniqueID());
  console.Run("Kill all");
  console.Run("Kill " + std::to_string(enemy->GetUniqueID()));
  EXPECT_EQ(enemyMessages->Count(VIS_MSG_USER_SHIP_SINK), 1);

  // Message id 29 is counted as the code sends it: once to the player's ship and never to the
  // enemy.
  console.Run("Heal all");
  EXPECT_EQ(ownMessages->Count(29), 1);
  EXPECT_EQ(enemyMessages->Count(29), 0);
}

TEST_F(ConsoleAtSea, UpgradeAddUseSkillAndExperienceChangeThePlayersRecords) {
  ShipEntity* ship = MakeSloop("own", 1, VisVector_cl(0, 0, 0), 0.0f, true);
  ShipStats* record = GameSessionManager::GetInstance()->GetPlayerControlledShip();
  ASSERT_TRUE(ship && record);
  const float speed = record->GetSpeedMultiplier();
  // Upgrade 2 prints nothing, adds one upgrade and raises the speed multiplier by 0.1.
  EXPECT_TRUE(console.Run("Upgrade 2").empty());
  EXPECT_EQ(record->GetPlayerUpgradeCount(), 1);
  EXPECT_FLOAT_EQ(record->GetSpeedMultiplier(), speed + 0.1f);
  console.Run("Upgrade 0");
  EXPECT_EQ(record->GetPlayerUpgradeCount(), 2) << "a second, different upgrade";
  // The scripts name none: each is held under its script's name, once.
  console.Run("Upgrade 2");
  EXPECT_EQ(record->GetPlayerUpgradeCount(), 2);
  EXPECT_FLOAT_EQ(record->GetSpeedMultiplier(), speed + 0.1f);

  GameSessionManager* session = GameSessionManager::GetInstance();
  // The collectable list is numbered from 0 in catalogue order.
  const Lines list = console.Run("Add list");
  ASSERT_GT(list.size(), 2u);
  EXPECT_EQ(list[0], " 0 = RumPotion");
  EXPECT_EQ(list[1], " 1 = Toolbox");
  const int items = session->GetPlayerCollectableCount();
  // "Add 1" appends the toolbox at the end, so its inventory index is the old count.
  console.Run("Add 1");
  ASSERT_EQ(session->GetPlayerCollectableCount(), items + 1);
  const CollectableEntityTemplate* toolbox = session->GetCollectable((unsigned)items);
  const Lines inventory = console.Run("Use list");
  ASSERT_EQ((int)inventory.size(), items + 1);
  // "Use list" shows one line per item, "index = key (count)".
  EXPECT_EQ(inventory.back(), std::to_string(items) + " = " + toolbox->m_sKey.AsChar() + " (1)");
  // One past the last index is rejected with "Incorrect id".
  EXPECT_EQ(console.Run("Use " + std::to_string(items + 1)), Lines{"Incorrect id"});
  EXPECT_TRUE(console.Run("Use " + std::to_string(items)).empty());
  EXPECT_EQ(session->GetPlayerCollectableCount(), items) << "the toolbox is used up";

  EXPECT_FALSE(player->HasSkill("steady_aim"));
  // Skill number 1 of "Skill list" is steady_aim, and adding it twice is refused with a message.
  EXPECT_EQ(console.Run("Skill add 1"), Lines{"Skill steady_aim added"});
  EXPECT_TRUE(player->HasSkill("steady_aim"));
  EXPECT_EQ(console.Run("Skill add 1"), Lines{"The hero has the skill steady_aim already"});

  const int xp = player->GetExperience();
  bool handled = false;
  console.Run("Experience add 40", &handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(player->GetExperience(), xp + 40);
  // "take" is no Experience verb, so the line goes unhandled.
  console.Run("Experience take 40", &handled);
  EXPECT_FALSE(handled);
  // Two additions of 2147483647 stop at INT_MAX rather than wrapping.
  console.Run("Experience add 2147483647");
  console.Run("Experience add 2147483647");
  EXPECT_EQ(player->GetExperience(), INT_MAX);
}

TEST_F(ConsoleAtSea, SetStoresSettingsAndMakesThePostProcessorsOnce) {
  VStrDictionary& settings = Vision::Game.GetDictionary();
  settings.DeleteAll();
  settings.Set("VSync", "1");
  settings.Set("Empty", "");
  // Settings are listed in the dictionary's order, and an empty value prints as NULL.
  EXPECT_EQ(console.Run("Set"), (Lines{"Settings:", "VSync = 1", "Empty = NULL"}));
  EXPECT_EQ(console.Run("Set Adapter 2"), Lines{"Setting key 'Adapter' to value 2"});
  EXPECT_STREQ(settings.Get("Adapter"), "2");

  // The fog's post-process goes on the main renderer node; "FOW" does nothing else:
  // it neither makes the fog's manager nor switches the fog off.
  Vision::Renderer.SetRendererNode(0, new IVRendererNode());
  EXPECT_EQ(console.Run("Set FOW 0"), Lines{"Setting key 'FOW' to value 0"});
  EXPECT_EQ(FogOfWarManager::GetPostProcessor(), nullptr);
  // Only "FOW 1" creates the processor, with power 16, visibility 1 and active.
  EXPECT_EQ(console.Run("Set FOW 1"), (Lines{"Setting key 'FOW' to value 1", "Created FOW postprocessor"}));
  PostProcess_FogOfWar* fow = FogOfWarManager::GetPostProcessor();
  ASSERT_NE(fow, nullptr);
  EXPECT_FLOAT_EQ(fow->GetPower(), 16.0f);
  EXPECT_FLOAT_EQ(fow->GetVisibility(), 1.0f);
  EXPECT_TRUE(fow->IsActive());
  // "FOW 0" afterwards only stores the setting, and the processor stays active.
  EXPECT_EQ(console.Run("Set FOW 0"), Lines{"Setting key 'FOW' to value 0"});
  EXPECT_TRUE(fow->IsActive());
  // A second "FOW 1" keeps the same processor and creates no FogOfWarManager instance.
  EXPECT_EQ(console.Run("Set FOW 1"), Lines{"Setting key 'FOW' to value 1"}) << "made once";
  EXPECT_EQ(FogOfWarManager::GetPostProcessor(), fow);
  EXPECT_FALSE(FogOfWarManager::HasInstance());
  Vision::Renderer.DeleteRendererNodes();

  // Marking the renderer as having no SSAO processor lets "Set SSAO 1" create one with the fixed
  // parameters checked below. The flag is set back to true at the end.
  Vision::Renderer.SetHasSSAOPostProcessor(false);
  EXPECT_EQ(console.Run("Set SSAO 1"), (Lines{"Setting key 'SSAO' to value 1", "Created SSAO postprocessor"}));
  const VPostProcessSSAO* ssao = Vision::Renderer.GetSSAOPostProcessor();
  ASSERT_NE(ssao, nullptr);
  EXPECT_TRUE(ssao->m_bEnabled);
  EXPECT_FLOAT_EQ(ssao->m_params[0].m_fPower, 1.0f);
  EXPECT_EQ(ssao->m_iSampleSetting, 1);
  EXPECT_EQ(ssao->m_iBlurPasses, 1);
  EXPECT_FALSE(ssao->m_bHalfResolutionBlur);
  EXPECT_EQ(ssao->m_iFilterTechnique, 3);
  Vision::Renderer.SetHasSSAOPostProcessor(true);
}

// The bundled campaign's catalogues: listed, shown once ongoing, opened, reloaded
// (failed and taken up afresh) and completed.
TEST_F(ConsoleAtSea, MissionListsShowsAndChangesTheCampaignsMissions) {
  // The bundled catalogues go into the global manager, which ClearLists(true) empties at the end
  // of this test.
  mission_catalogues::LoadBundled();
  MissionManager& missions = MissionManager::GlobalManager();
  // Missions are listed story, faction and side quest in id order. "Mission show" prints nothing
  // while none is ongoing.
  EXPECT_EQ(console.Run("Mission list"),
            (Lines{"Story mission [1], str_STORY_MISSION_SALTMARSH ", "Story mission [2], str_STORY_MISSION_FORT_AMBER ",
                   "Faction mission [10], title: str_FACTION_MISSION_TRIBUTE",
                   "Side Quest [20], title: str_SIDE_QUEST_BOTTLE", "Side Quest [21], title: str_SIDE_QUEST_BLUEPRINTS"}));
  EXPECT_TRUE(console.Run("Mission show").empty());

  EXPECT_EQ(console.Run("Mission add 1"), Lines{"Mission added"});
  ASSERT_TRUE(missions.IsMissionOngoing(1));
  EXPECT_EQ(console.Run("mission SHOW"), Lines{"Mission: [1], str_STORY_MISSION_SALTMARSH "});
  // Neither an id no catalogue holds nor one already played is reported as done.
  EXPECT_EQ(console.Run("Mission add 999"), Lines{"Error: Mission [999] not found"});
  EXPECT_EQ(console.Run("Mission open 999"), Lines{"Error: Mission [999] not found"});
  EXPECT_EQ(console.Run("Mission add 1"), Lines{"Mission [1] is already ongoing"});
  EXPECT_EQ(console.Run("Mission open 1"), Lines{"Mission [1] is already ongoing"});
  EXPECT_EQ(missions.GetOngoingMissions().size(), 1u);

  EXPECT_TRUE(missions.GetOpenFactionMissions().empty());
  // Opening faction mission 10 puts it on the open faction list, not the ongoing one.
  EXPECT_EQ(console.Run("Mission open 10"), Lines{"Mission opened"});
  ASSERT_EQ(missions.GetOpenFactionMissions().size(), 1u);
  EXPECT_EQ(missions.GetOpenFactionMissions()[0].id, 10);

  // Reload keeps mission 1 ongoing with its failed flag cleared.
  EXPECT_EQ(console.Run("Mission reload 1"), Lines{"Mission reloaded"});
  ASSERT_TRUE(missions.IsMissionOngoing(1));
  EXPECT_FALSE(missions.GetOngoingMissionById(1).mission->IsFailed()) << "taken up afresh";

  EXPECT_EQ(console.Run("Mission complete 1"), Lines{"Mission completed"});
  // Completion takes effect on UpdateMissions. Only then does mission 1 leave the ongoing list and
  // mission 2 start.
  missions.UpdateMissions();
  EXPECT_FALSE(missions.IsMissionOngoing(1));
  EXPECT_TRUE(missions.IsMissionOngoing(2)) << "the story goes on";
  // Only ongoing missions complete or reload.
  EXPECT_TRUE(console.Run("Mission complete 1").empty());
  EXPECT_TRUE(console.Run("Mission reload 20").empty());
  EXPECT_FALSE(missions.IsMissionOngoing(20));
  missions.ClearLists(true);
}

// Towns with a key, numbered in engine order; a number or any other word is where
// the teleport goes.
TEST_F(ConsoleAtSea, TeleportListsTheKeyedTownsAndGoesToOneByNumberOrName) {
  // Three TownEntity objects are keyed "Rumport", "" and "Driftwood".
  for (const char* key : {"Rumport", "", "Driftwood"}) {
    VisBaseEntity_cl* town = Vision::Game.CreateEntity("TownEntity", VisVector_cl(0, 0, 0));
    ASSERT_NE(town, nullptr);
    town->SetEntityKey(key);
  }
  // The town keyed "" is not listed, so Driftwood is numbered #1.
  EXPECT_EQ(console.Run("Teleport list towns"), (Lines{"List of towns:", " #0 Rumport", " #1 Driftwood"}));

  // The capture collects log lines from here on, so only the teleports below are seen.
  LogCapture log;
  // Number 2 is out of range, so nothing is printed and no teleport is logged.
  EXPECT_TRUE(console.Run("Teleport town 2").empty());
  EXPECT_FALSE(log.Contains("Teleport")) << "no town number 2";
  // A word that is not "#n" is passed to GameManager::Teleport as it is.
  console.Run("Teleport town nowhere");
  EXPECT_TRUE(log.Contains("GameManager::Teleport(nowhere): no scene")) << "the word itself";
  console.Run("Teleport town #1");
  EXPECT_TRUE(log.Contains("GameManager: to town Driftwood"));
}

TEST_F(ConsoleAtSea, ToggleDebugFlipsThePhysicsDrawingAndTheViewRange) {
  // The stack module is registered as the instance and unregistered before it goes out of scope.
  vPhysXModule physics;
  vPhysXModule::SetInstance(&physics);
  // Each toggle flips PhysX debug rendering, in any case of the words.
  console.Run("ToggleDebug Physx");
  EXPECT_TRUE(physics.GetDebugRendering());
  console.Run("toggledebug physx");
  EXPECT_FALSE(physics.GetDebugRendering());
  vPhysXModule::SetInstance(nullptr);

  RtsManager& rts = RtsManager::GlobalManager();
  const bool before = rts.IsViewRangeEnabled();
  console.Run("ToggleDebug ViewRange");
  EXPECT_NE(rts.IsViewRangeEnabled(), before);
  // The global view-range flag is put back so later tests see it unchanged.
  rts.SetViewRangeEnabled(before);
}

// A shown item vanishes and an undiscovered one shows; both stay in the world while
// frames run, come back as they were, and a save in between keeps the game's view.
TEST_F(ConsoleAtSea, ToggleDebugCollectablesHidesAndShowsWithoutDestroying) {
  // With no collectables the toggle only reports a count of 0.
  EXPECT_EQ(console.Run("ToggleDebug Collectables"), Lines{"Collectables in scene: 0"});
  CollectableEntity* items[2];
  for (CollectableEntity*& item : items)
    item = static_cast<CollectableEntity*>(Vision::Game.CreateEntity("CollectableEntity", VisVector_cl(0, 0, 0)));
  // items[0] is shown and items[1] is hidden, so one toggle inverts each item's visible bitmask.
  items[1]->SetHidden(1);

  EXPECT_EQ(console.Run("ToggleDebug Collectables"), Lines{"Collectables in scene: 2"});
  EXPECT_EQ(items[0]->GetVisibleBitmask(), 0u);
  EXPECT_EQ(items[1]->GetVisibleBitmask(), 0xFFFFFFFFu);
  // Ten frames pass, and neither item is marked removed.
  Frames(10);
  for (CollectableEntity* item : items) EXPECT_FALSE(item->IsMarkedRemoved());
  // The second toggle restores both bitmasks, and items[1] is still hidden.
  EXPECT_EQ(console.Run("ToggleDebug Collectables"), Lines{"Collectables in scene: 2"});
  EXPECT_EQ(items[0]->GetVisibleBitmask(), 0xFFFFFFFFu);
  EXPECT_EQ(items[1]->GetVisibleBitmask(), 0u);
  EXPECT_TRUE(items[1]->IsHidden());

  // A third toggle hides items[0] again before the round trip. The loaded copy comes back with all
  // bits visible while the original keeps 0.
  console.Run("ToggleDebug Collectables");
  auto* loaded = static_cast<CollectableEntity*>(Vision::Game.CreateEntity("CollectableEntity", VisVector_cl(0, 0, 0)));
  ASSERT_TRUE(archive_test::RoundTripSerialize(*items[0], *loaded));
  EXPECT_EQ(loaded->GetVisibleBitmask(), 0xFFFFFFFFu);
  EXPECT_EQ(items[0]->GetVisibleBitmask(), 0u);
  Frames(2);
  EXPECT_FALSE(loaded->IsMarkedRemoved());
  EXPECT_FALSE(items[0]->IsMarkedRemoved());
}

namespace {

class ConsoleOnLand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The world starts with a 1/60 s step, and location 1 is set.
    ASSERT_TRUE(world.Start(1.0f / 60.0f));
    GameManager* game = GameManager::GetInstance();
    game->SetLocation(1);
    // The character is unit 1 at x 0 and the enemy unit 2 at x 40, each with two soldiers.
    character = MakeUnit(1, 0.0f, "PlayerCharacter");
    enemy = MakeUnit(2, 40.0f, "Enemy");
    Player* player = RtsManager::GlobalManager().GetPlayer();
    // The character is taken off the player's units and added back as a player unit. One frame
    // runs before GetPlayerEntity is expected to return it.
    player->UnitRemoved(character);
    player->AddPlayerUnit(character);
    world.Frame();
    ASSERT_EQ(game->GetPlayerEntity(), character);
    ASSERT_GE(character->GetNumSoldiers(), 2);
    ASSERT_GE(enemy->GetNumSoldiers(), 2);
    // What a soldier's script gives it: a pace (and so its movement) and hit points.
    for (UnitEntity* unit : {character, enemy})
      for (SoldierEntity* s : unit->GetSoldiers()) {
        // The speed of 5 and a hit-point maximum of 80 are set on every soldier of both units.
        s->SetSpeed(5.0f);
        if (SoldierStats* stats = s->GetStats()) stats->m_Hitpoints.SetMaximum(80);
      }
  }
  void TearDown() override { world.Stop(); }

  static UnitEntity* MakeUnit(int nation, float x, const char* key) {
    // For nation 2 the string reads m_iNation="2",m_iNumSoldiers="2".
    const std::string params = "m_iNation=\"" + std::to_string(nation) + "\",m_iNumSoldiers=\"2\"";
    auto* unit = static_cast<UnitEntity*>(
        Vision::Game.CreateEntity("UnitEntity", VisVector_cl(x, 0, 0), nullptr, params.c_str()));
    unit->SetEntityKey(key);
    return unit;
  }

  LandBattleWorld world;
  Console console;
  UnitEntity* character = nullptr;
  UnitEntity* enemy = nullptr;
};

}  // namespace

TEST_F(ConsoleOnLand, GodModeGivenTwiceRestoresEverySoldiersFlag) {
  SoldierEntity* first = character->GetSoldierAtIndex(0);
  SoldierEntity* second = character->GetSoldierAtIndex(1);
  // Only the first soldier starts in god mode. Each GodMode flips every soldier's own flag, so two
  // runs restore both, and the enemy's soldier stays without it.
  first->SetGodMode(true);
  console.Run("GodMode");
  EXPECT_FALSE(first->GetGodMode());
  EXPECT_TRUE(second->GetGodMode());
  console.Run("GodMode");
  EXPECT_TRUE(first->GetGodMode());
  EXPECT_FALSE(second->GetGodMode());
  EXPECT_FALSE(enemy->GetSoldierAtIndex(0)->GetGodMode());
}

TEST_F(ConsoleOnLand, SpeedAddRaisesByATenthAndDecLowersByAHalf) {
  InfantryMovementComponent* movement = character->GetSoldierAtIndex(0)->Components<InfantryMovementComponent>();
  ASSERT_NE(movement, nullptr);
  // On land Add adds 0.1 and Dec takes 0.5. 1.0 becomes 1.1, then 0.6, then 0.1, and -0.4 stops at
  // 0.
  EXPECT_EQ(console.Run("Speed Add"), Lines{"Speed increased! Speed factor now : 1.100000"});
  EXPECT_FLOAT_EQ(movement->GetSpeedFactor(), 1.1f);
  EXPECT_EQ(console.Run("Speed Dec"), Lines{"Speed decreased! Speed factor now : 0.600000"});
  EXPECT_FLOAT_EQ(movement->GetSpeedFactor(), 0.6f);
  EXPECT_EQ(console.Run("Speed Dec"), Lines{"Speed decreased! Speed factor now : 0.100000"});
  EXPECT_EQ(console.Run("Speed Dec"), Lines{"Speed decreased! Speed factor now : 0.000000"}) << "the floor of 0";
  console.Run("Speed Normal");
  EXPECT_FLOAT_EQ(movement->GetSpeedFactor(), 1.0f);
}

TEST_F(ConsoleOnLand, KillAllKillsEverySoldierNotOfThePlayersNationAndHealsById) {
  SoldierEntity* own = character->GetSoldierAtIndex(0);
  SoldierStats* stats = own->GetStats();
  ASSERT_NE(stats, nullptr);
  const int maximum = stats->m_Hitpoints.GetMaximum();
  // Hitpoints 1 sets the soldier's current value, and Heal brings back the maximum read before.
  console.Run("Hitpoints " + std::to_string(own->GetUniqueID()) + " 1");
  EXPECT_EQ(stats->m_Hitpoints.GetCurrent(), 1);
  console.Run("Heal " + std::to_string(own->GetUniqueID()));
  EXPECT_EQ(stats->m_Hitpoints.GetCurrent(), maximum);

  // The enemy's soldier list is copied before the kill, so the check covers the soldiers that were
  // there.
  std::vector<SoldierEntity*> enemies = enemy->GetSoldiers();
  console.Run("Kill all");
  for (SoldierEntity* s : enemies) EXPECT_FALSE(s->IsAlive());
  for (SoldierEntity* s : character->GetSoldiers()) EXPECT_TRUE(s->IsAlive());
}

// "Heal all" on land mends the soldiers of the player's nation only; a building is
// reached by its id as a soldier or ship is; the player's hero takes his active skill.
TEST_F(ConsoleOnLand, HealAllBuildingsByIdAndThePlayerHerosActiveSkill) {
  for (UnitEntity* unit : {character, enemy})
    for (SoldierEntity* s : unit->GetSoldiers()) s->GetStats()->m_Hitpoints.SetCurrent(10);
  console.Run("Heal all");
  for (SoldierEntity* s : character->GetSoldiers()) EXPECT_EQ(s->GetStats()->m_Hitpoints.GetCurrent(), 80);
  for (SoldierEntity* s : enemy->GetSoldiers()) EXPECT_EQ(s->GetStats()->m_Hitpoints.GetCurrent(), 10);

  VisBaseEntity_cl* house = Vision::Game.CreateEntity("BuildingBaseEntity", VisVector_cl(0, 30, 0));
  auto* building = new DestructableBuildingComponent();
  ASSERT_TRUE(house->AddComponent(building));
  building->SetHitPointsMax(120);
  building->SetHitPoints(120);
  // The building's id comes from GetNextUniqueID, so it does not clash with the soldiers' ids.
  house->SetUniqueID(GameManager::GetInstance()->GetNextUniqueID());
  const std::string id = std::to_string(house->GetUniqueID());
  // Hitpoints clamps 500 to the maximum of 120 and takes 45 as given. Kill sets 0, and Heal
  // restores 120.
  console.Run("Hitpoints " + id + " 500");
  EXPECT_EQ(building->GetHitPoints(), 120);
  console.Run("Hitpoints " + id + " 45");
  EXPECT_EQ(building->GetHitPoints(), 45);
  console.Run("Kill " + id);
  EXPECT_EQ(building->GetHitPoints(), 0);
  console.Run("Heal " + id);
  EXPECT_EQ(building->GetHitPoints(), 120);

  SoldierEntity* own = character->GetSoldierAtIndex(0);
  console.Run("Kill " + std::to_string(own->GetUniqueID()));
  EXPECT_FALSE(own->IsAlive());
  // The dead stay dead: no healing gives a fallen man his hit points back.
  console.Run("Heal all");
  console.Run("Heal " + std::to_string(own->GetUniqueID()));
  EXPECT_EQ(own->GetStats()->m_Hitpoints.GetCurrent(), 0);

  // The second soldier is taken before the frame, because the dead first soldier leaves the unit
  // and the second moves to index 0.
  SoldierEntity* hero = character->GetSoldierAtIndex(1);
  PlayerStats* stats = GameSessionManager::GetInstance()->GetPlayer();
  character->SetHeroStats(stats);
  world.Frame();
  ASSERT_EQ(character->GetSoldierAtIndex(0), hero) << "the dead one has left the unit";
  // Hero id 0 is the player's hero. Activating gives the stats "active_skill" and starts both the
  // duration and the cooldown.
  EXPECT_EQ(console.Run("Activeskill 0"), Lines{"Player Hero active skill activated "});
  EXPECT_TRUE(stats->HasSkill("active_skill"));
  EXPECT_GT(hero->GetActiveSkillDurationLeft(), 0.0f);
  EXPECT_GT(hero->GetActiveSkillCooldownDelta(), 0.0f);
  // The hero stats are detached again before teardown.
  character->SetHeroStats(nullptr);
}
