// Start and stop of the game plug-in over the partial managers.
#include "core/Tidework.h"

#include "Factories/ShipFactory.h"
#include "Managers/AchievementManager.h"
#include "Managers/FogOfWarManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/JokeManager.h"
#include "Managers/LocalizationTable.h"
#include "Managers/MusicManager.h"
#include "Managers/NoiseManagerProto.h"
#include "Managers/RadarManager.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SettingsManager.h"
#include "Managers/SoundManager.h"
#include "Managers/TownManager.h"
#include "Managers/VolumetricFogManager.h"
#include "Managers/WildLifeManager.h"
#include "Missions/MissionManager.h"
#include "core/GameManager.h"
#include "core/RtsManager.h"
#include "core/VModelScheduler.h"
#include "entities/Nation.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"

#include "engine/Vision.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Each test gets its own documents directory through ENGINE_DOCUMENTS_DIR, starts with the plugin
// stopped, and records how many engine de-init handlers exist without the plugin.
class TideworkPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "plugin-docs-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer itself, so the string holds the created path
    // afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    documents = pattern;
    // The environment variable stays set for as long as the fixture holds docsEnv.
    docsEnv = std::make_unique<ScopedEnv>("ENGINE_DOCUMENTS_DIR", documents.c_str());
    plugin = GetEnginePlugin_Tidework();
    // As at a program's start: no manager an earlier test left, whose engine handler
    // the stop would take along (the stop runs twice safely).
    plugin->OnPluginStop();
    // The baseline is taken after the first stop, so ExpectAllStopped compares against a count
    // with no plugin handlers in it.
    engineDeInitHandlers = Vision::Callbacks.OnEngineDeInit.GetCallbackCount();
  }
  void TearDown() override {
    // Stopping in TearDown also covers a test that failed before its own stop.
    plugin->OnPluginStop();
    fs::remove_all(documents);
  }

  // Every singleton the stop deletes, each with its existence test.
  static std::vector<std::pair<const char*, bool (*)()>> StopDeletes() {
    // Stopping deletes every singleton in this list. JokeManager is not in it and stays alive
    // after a stop.
    return {{"AchievementManager", AchievementManager::HasInstance},
            {"SaveGameManagerProto", SaveGameManagerProto::HasInstance},
            {"WildLifeManager", WildLifeManager::HasInstance},
            {"GameManager", GameManager::HasInstance},
            {"SoundManager", SoundManager::HasInstance},
            {"MusicManager", MusicManager::HasInstance},
            {"ShipFactory", ShipFactory::HasInstance},
            {"TownManager", TownManager::HasInstance},
            {"NoiseManagerProto", NoiseManagerProto::HasInstance},
            {"VolumetricFogManager", VolumetricFogManager::HasInstance},
            {"GameSessionManager", GameSessionManager::HasInstance},
            {"RadarManager", RadarManager::HasInstance},
            {"FogOfWarManager", FogOfWarManager::HasInstance},
            {"LocalizationTable", LocalizationTable::HasInstance},
            {"SettingsManager", SettingsManager::HasInstance}};
  }
  // Besides the singletons, a finished stop has unregistered the module and every callback the
  // start added.
  void ExpectAllStopped() {
    for (const auto& [name, exists] : StopDeletes()) EXPECT_FALSE(exists()) << name;
    EXPECT_FALSE(Vision::IsModuleRegistered(&Tidework_cl::GetModule()));
    EXPECT_FALSE(Vision::Callbacks.OnFrameUpdatePreRender.IsRegistered(&VModelScheduler::GlobalManager()));
    EXPECT_FALSE(Vision::Callbacks.OnUpdateSceneBegin.IsRegistered(&MissionManager::GlobalManager()));
    EXPECT_FALSE(Vision::Callbacks.OnWorldDeInit.IsRegistered(&MissionManager::GlobalManager()));
    EXPECT_FALSE(GameManager::Callbacks.OnEntityDestroyed.IsRegistered(&RtsManager::GlobalManager()));
    // A count back at the baseline shows the stop removed each OnEngineDeInit handler the start
    // added, such as WildLifeManager's.
    EXPECT_EQ(Vision::Callbacks.OnEngineDeInit.GetCallbackCount(), engineDeInitHandlers);
  }

  std::string documents;
  std::unique_ptr<ScopedEnv> docsEnv;
  IVisPlugin_cl* plugin = nullptr;
  // This initial value is replaced in SetUp once the plugin has been stopped.
  int engineDeInitHandlers = Vision::Callbacks.OnEngineDeInit.GetCallbackCount();
};

TEST_F(TideworkPluginTest, StartUsesAnExistingGameManagerAndCreatesTheEarlyManagers) {
  GameManager* existing = GameManager::GetInstance();
  // A location set before the start must survive it, which shows the start reuses the existing
  // instance.
  existing->SetLocation(2);
  // The console is switched on first so the test can show that the start switches it off.
  Vision::Actions.SetConsoleManagerEnabled(true);

  plugin->OnPluginStart();
  EXPECT_STREQ(plugin->GetPluginName(), "Tidework");
  EXPECT_EQ(GameManager::GetInstance(), existing);
  EXPECT_EQ(existing->GetLocation(), 2);
  EXPECT_FALSE(Vision::Actions.IsConsoleManagerEnabled());
  EXPECT_TRUE(Vision::IsModuleRegistered(&Tidework_cl::GetModule()));
  EXPECT_EQ(Tidework_cl::GetModule().m_iVersion, 0x01000100u);
  EXPECT_STREQ(Tidework_cl::GetModule().m_szVendor, "Fenwold");
  EXPECT_TRUE(Vision::Callbacks.OnUpdateSceneBegin.IsRegistered(&MissionManager::GlobalManager()));
  EXPECT_TRUE(Vision::Callbacks.OnWorldDeInit.IsRegistered(&MissionManager::GlobalManager()));
  EXPECT_TRUE(GameManager::Callbacks.OnEntityDestroyed.IsRegistered(&RtsManager::GlobalManager()));
  EXPECT_TRUE(RadarManager::HasInstance());
  EXPECT_TRUE(JokeManager::HasInstance());
  EXPECT_TRUE(AchievementManager::HasInstance());
  ASSERT_TRUE(WildLifeManager::HasInstance());
  EXPECT_TRUE(Vision::Callbacks.OnEngineDeInit.IsRegistered(WildLifeManager::GetInstance()));

  // JokeManager survives the stop and is cleaned by hand at the end of the test.
  plugin->OnPluginStop();
  ExpectAllStopped();
  // JokeManager belongs to the application's quit and de-init paths.
  EXPECT_TRUE(JokeManager::HasInstance());
  JokeManager::CleanInstance();
}

TEST_F(TideworkPluginTest, StopSkipsWhatTheDeInitDeletedAndCanRunTwice) {
  plugin->OnPluginStart();
  // The unary plus turns each captureless lambda into a plain function pointer, so the initializer
  // list has a single element type.
  for (auto* create : {+[] { ShipFactory::GetInstance(); }, +[] { GameSessionManager::GetInstance(); },
                       +[] { FogOfWarManager::GetInstance(); }, +[] { SoundManager::GetInstance(); },
                       +[] { MusicManager::GetInstance(); }, +[] { TownManager::GetInstance(); },
                       +[] { SaveGameManagerProto::GetInstance(); }, +[] { LocalizationTable::GetInstance(); }})
    create();
  // What the application's de-init has already deleted.
  ShipFactory::CleanInstance();
  // Of the created singletons, five are deleted beforehand. The stop must cope with their absence
  // and still delete TownManager, SaveGameManagerProto and LocalizationTable.
  GameSessionManager::CleanInstance();
  FogOfWarManager::CleanInstance();
  SoundManager::CleanInstance();
  MusicManager::CleanInstance();

  plugin->OnPluginStop();
  ExpectAllStopped();
  // The second stop finds nothing left to delete and must leave the same state.
  plugin->OnPluginStop();
  ExpectAllStopped();
  JokeManager::CleanInstance();
}

TEST_F(TideworkPluginTest, TheEnginesPluginManagerLoadsStartsAndStopsIt) {
  // The game lives in the program folder; the test program does not.
  Vision::Plugins.SetPluginDirectory(BRINEMARK_PROGRAM_DIR);
  // Loading the plugin through the engine also starts it, which is why the module and the game
  // manager exist straight afterwards.
  ASSERT_TRUE(Vision::Plugins.LoadEnginePlugin("Tidework")) << Vision::Plugins.GetLastError();
  EXPECT_TRUE(Vision::IsModuleRegistered(&Tidework_cl::GetModule()));
  EXPECT_TRUE(GameManager::HasInstance());
  // Unloading all plugins runs the stop, checked below.
  Vision::Plugins.UnloadAllEnginePlugins();
  // The plugin directory is reset so later tests do not look in the program folder.
  Vision::Plugins.SetPluginDirectory(nullptr);
  ExpectAllStopped();
  JokeManager::CleanInstance();
}
}  // namespace

// The game script's first run, inside the start ---------------------------------------

namespace {
// Each call of Probe from the game script adds one line here. SetUp clears the list for each test.
std::vector<std::string> g_probes;

// What the start has done so far, as the game script sees it.
std::string StartSnapshot() {
  GameManager* game = GameManager::GetInstance();
  std::string s;
  auto add = [&s](bool on, const char* name) {
    if (on) s += s.empty() ? name : std::string(" ") + name;
  };
  add(Vision::IsModuleRegistered(&Tidework_cl::GetModule()), "module");
  add(Vision::Callbacks.OnFrameUpdatePreRender.IsRegistered(&VModelScheduler::GlobalManager()), "scheduler");
  add(RtsManager::GlobalManager().GetPlayer() != nullptr, "player");
  add(Vision::Callbacks.OnUpdateSceneBegin.IsRegistered(game), "game");
  add(game->GetMouseInputHandler() != nullptr, "mouse");
  add(game->GetNavigation() != nullptr, "navigation");
  add(Vision::Callbacks.OnUpdateSceneBegin.IsRegistered(&MissionManager::GlobalManager()), "missions");
  add(RadarManager::HasInstance(), "radar");
  add(WildLifeManager::HasInstance(), "wildlife");
  add(JokeManager::HasInstance(), "jokes");
  add(AchievementManager::HasInstance(), "achievements");
  return s;
}

// Exposed to Lua under the name Probe. luaL_checkstring raises a Lua error when argument 1 is not
// a string, and the function returns no values to the script.
int Probe(lua_State* L) {
  g_probes.push_back(std::string(luaL_checkstring(L, 1)) + ": " + StartSnapshot());
  return 0;
}

// InitNations and InitWeapons each call Probe before doing any work, so the snapshots show the
// start's state at that moment. OnThink counts script ticks in the global ticks.
const char* const kTestGameScript = R"(
function InitNations()
  Probe("InitNations")
  GameManager.AddNation(0, "Neutral", 0)
  GameManager.AddNation(1, "Player", 1)
  GameManager.AddNation(2, "Pirate", 2)
end
function InitWeapons()
  Probe("InitWeapons")
  GameManager.AddWeapon(7, "Hook", true, false, "", 1.5, "", 0, "", 0, 0)
end
ticks = 0
function OnThink() ticks = ticks + 1 end
)";

// Runs the start from scratch: the managers the base SetUp's stop leaves, or could leave, are
// cleaned, no game script is set, and Probe is registered on the master state before the start
// needs it.
class GameScriptStartTest : public TideworkPluginTest {
 protected:
  void SetUp() override {
    TideworkPluginTest::SetUp();
    for (void (*clean)() : {&RadarManager::CleanInstance, &WildLifeManager::CleanInstance,
                            &JokeManager::CleanInstance, &AchievementManager::CleanInstance, &GameManager::CleanInstance})
      clean();
    Vision::GetScriptManager()->SetGameScript(nullptr);
    // Probe must exist on the master state before OnPluginStart loads the game script, since the
    // script calls it during the start.
    lua_register(Vision::GetScriptManager()->GetMasterState(), "Probe", &Probe);
    g_probes.clear();
    std::string pattern = (fs::temp_directory_path() / "gamescript-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dataDir = pattern;
  }
  void TearDown() override {
    // The base TearDown stops the plugin first; only then are the script and data settings undone.
    TideworkPluginTest::TearDown();
    JokeManager::CleanInstance();
    Vision::GetScriptManager()->SetGameScript(nullptr);
    // Scripts are un-suspended because the OnThink test leaves them suspended.
    Vision::GetScriptManager()->SetSuspended(false);
    Vision::File.RemoveAllDataDirectories();
    fs::remove_all(dataDir);
  }
  void UseTestScript() {
    fs::create_directories(fs::path(dataDir) / "Scripts");
    // The script is written to Scripts/gamescript.lua under a data directory of its own, which is
    // then added to the engine's data directories.
    std::ofstream(fs::path(dataDir) / "Scripts" / "gamescript.lua") << kTestGameScript;
    ASSERT_TRUE(Vision::File.AddDataDirectory(dataDir.c_str()));
  }
  void Think() {
    // One trigger of OnScriptThink stands for one script tick.
    IVisCallbackDataObject_cl tick(&Vision::Callbacks.OnScriptThink);
    Vision::Callbacks.OnScriptThink.TriggerCallbacks(&tick);
  }
  int Ticks() {
    // The value stays -1 if the global cannot be read.
    int ticks = -1;
    Vision::GetScriptManager()->GetGameScript()->GetGlobal("ticks", ticks);
    return ticks;
  }

  std::string dataDir;
};

TEST_F(GameScriptStartTest, TheGameScriptRunsInsideTheStartInItsPlace) {
  UseTestScript();
  plugin->OnPluginStart();
  // Steps 1 to 6 and the first steps of the game's own start are done; the
  // managers of steps 8 to 12 do not exist yet.
  const std::string before = "module scheduler player game mouse";
  EXPECT_EQ(g_probes, (std::vector<std::string>{"InitNations: " + before, "InitWeapons: " + before}));
  // Once the start returns, everything in the snapshot is present.
  EXPECT_EQ(StartSnapshot(), before + " navigation missions radar wildlife jokes achievements");

  GameManager* game = GameManager::GetInstance();
  EXPECT_EQ(game->GetNationCount(), 3u);
  EXPECT_EQ(game->GetPlayerNation()->GetName(), "Player");
  EXPECT_EQ(game->GetWeapon(7).m_sName, "Hook");
  EXPECT_FLOAT_EQ(game->GetWeapon(7).m_fCoolDown, 1.5f);
}

TEST_F(GameScriptStartTest, OnThinkRunsOnEveryScriptTickUnlessScriptsAreSuspended) {
  UseTestScript();
  plugin->OnPluginStart();
  Think();
  Think();
  // Two ticks ran OnThink twice.
  EXPECT_EQ(Ticks(), 2);
  Vision::GetScriptManager()->SetSuspended(true);
  Think();
  // While scripts are suspended, a tick does not run OnThink, so the count stays at 2.
  EXPECT_EQ(Ticks(), 2);
}

TEST_F(GameScriptStartTest, TheBundledGameScriptDefinesASmallWorld) {
  // Only the bundled data directory is added, so the start runs the game's own script.
  ASSERT_TRUE(Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data"));
  LogCapture log;
  plugin->OnPluginStart();
  EXPECT_FALSE(log.Contains("Lua error")) << log.Matching("Lua")[0];
  GameManager* game = GameManager::GetInstance();
  ASSERT_GE(game->GetNationCount(), 4u);
  const Nation* player = game->GetPlayerNation();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->GetNationId(), 1);
  // Every nation but the neutral folk has an enemy, and none is its own.
  for (unsigned i = 1; i < game->GetNationCount(); ++i) {
    const Nation* nation = game->GetNation(i);
    ASSERT_NE(nation, nullptr);
    EXPECT_FALSE(nation->GetEnemies().empty()) << nation->GetName().AsChar();
    EXPECT_FALSE(nation->IsEnemy(nation)) << nation->GetName().AsChar();
  }
  // Each of the three factions must be found by name.
  for (const char* faction : {"Pirate", "Corsair", "Buccaneer"}) EXPECT_NE(game->GetNation(VString(faction)), nullptr);
  EXPECT_GE(game->GetWeaponCount(), 2);
  // The bundled script must define both StartGame and OnThink.
  EXPECT_TRUE(Vision::GetScriptManager()->GetGameScript()->HasFunction("StartGame"));
  EXPECT_TRUE(Vision::GetScriptManager()->GetGameScript()->HasFunction("OnThink"));
}
}  // namespace
