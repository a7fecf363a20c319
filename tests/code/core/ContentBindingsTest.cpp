// The "GameContentManager", "AchievementManager" and "JokeManager" script tables:
// argument errors, the stored settings, achievement progress, jokes and the
// message in a bottle.
#include "support/GuiTestEnvironment.h"
#include "support/ScopedEnv.h"
#include "support/ScriptBindingFixture.h"

#include "Managers/AchievementManager.h"
#include "Managers/GameContentManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/JokeManager.h"
#include "Managers/LocalizationTable.h"
#include "entities/CollectableEntityTemplate.h"
#include "gui/FrameJokeInBottle.h"
#include "gui/FrameMissionLoadBar.h"
#include "util/MathTools.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class ContentBindingsTest : public ScriptBindingFixture {
 protected:
  // The base fixture is set up first. The folder is then wiped in case an earlier run with the
  // same process id left files behind. ENGINE_DOCUMENTS_DIR points at it for as long as docsEnv
  // lives.
  void SetUp() override {
    ScriptBindingFixture::SetUp();
    // The process id in the folder name keeps runs started at the same time in separate folders.
    documents = fs::temp_directory_path() / ("brinemark_content_" + std::to_string(getpid()));
    fs::remove_all(documents);
    docsEnv = std::make_unique<ScopedEnv>("ENGINE_DOCUMENTS_DIR", documents.c_str());
  }
  // Teardown runs in this order: the terrain and the fixed-random switch are reset, each manager
  // the tests use is destroyed, and the base fixture releases its part. Only then is the
  // environment variable restored and the folder deleted. Destroying the managers lets the next
  // test start from the defaults that the first test reads.
  void ReleaseAfterEntities() override {
    Vision::World.ClearTerrain();
    // The bottle test turns on fixed random draws so that it gets the first unread joke. If this
    // stayed on, every later draw would be predictable.
    MathTools::SetUseFixedRandom(false);
    JokeManager::CleanInstance();
    AchievementManager::CleanInstance();
    GameContentManager::CleanInstance();
    GameSessionManager::CleanInstance();
    LocalizationTable::CleanInstance();
    ScriptBindingFixture::ReleaseAfterEntities();
    docsEnv.reset();
    fs::remove_all(documents);
  }
  // Replaces the joke list with the given text, one joke per line, then rebuilds the joke manager.
  // Initialize runs after ReadJokes so that the manager starts from the new lines. An empty text
  // leaves the manager with no joke at all.
  static void SetJokes(const char* lines) {
    std::istringstream in(lines);
    LocalizationTable::GetInstance()->ReadJokes(in);
    JokeManager::GetInstance()->Initialize();
  }

  fs::path documents;
  // Held by pointer so that it can be reset before the folder is deleted in ReleaseAfterEntities.
  std::unique_ptr<ScopedEnv> docsEnv;
};

// Reads the ship defaults, changes all four settings from a script, then gives each function a
// wrong argument and checks the error text. The settings must still hold the script's values
// afterwards.
TEST_F(ContentBindingsTest, ShipSettingsAreStoredAndWrongArgumentsRaiseTheirText) {
  GameContentManager* content = GameContentManager::GetInstance();
  // Defaults before any script call: updates off, at most 10 ships, 1 ship per spawn, and 60
  // between updates.
  EXPECT_EQ(content->GetShipUpdateEnabled(), 0);
  EXPECT_EQ(content->GetMaxShipCount(), 10);
  EXPECT_EQ(content->GetShipSpawnCount(), 1);
  EXPECT_FLOAT_EQ(content->GetShipUpdateInterval(), 60.0f);

  EXPECT_EQ(Run("GameContentManager.SetShipUpdateEnabled(1)\n"
                "GameContentManager.SetShipUpdateInterval(12.5)\n"
                "GameContentManager.SetMaxShipCount(4)\n"
                "GameContentManager.SetShipSpawnCount(3)"),
            "");
  EXPECT_EQ(content->GetShipUpdateEnabled(), 1);
  EXPECT_FLOAT_EQ(content->GetShipUpdateInterval(), 12.5f);
  EXPECT_EQ(content->GetMaxShipCount(), 4);
  EXPECT_EQ(content->GetShipSpawnCount(), 3);

  // Describes one wrong call and the error it should raise. In these cases the first script
  // argument is reported as number 2, while the ship-object check in AddNPCShip reports number 1.
  struct Case {
    const char* call;
    const char* function;
    int argument;
    const char* message;
  } cases[] = {
      // The flag is a number: the script's own booleans are refused.
      {"SetShipUpdateEnabled(true)", "SetShipUpdateEnabled", 2, "Expected BOOL"},
      {"SetShipUpdateInterval('x')", "SetShipUpdateInterval", 2, "Expected float"},
      {"SetMaxShipCount()", "SetMaxShipCount", 2, "Expected int"},
      {"SetShipSpawnCount(nil)", "SetShipSpawnCount", 2, "Expected int"},
      {"AddNPCShip(5)", "AddNPCShip", 1, "Expected native object of type ShipEntity*"},
      {"AddCollectable(3, Vector(0, 0, 0))", "AddCollectable", 2, "Expected const char *"},
      {"AddCollectable('scripts\\\\Coin.lua')", "AddCollectable", 3, "Expected VisVector_cl"},
      {"AdjustPositionToAccessibleArea()", "AdjustPositionToAccessibleArea", 2, "Expected VisVector_cl"},
      {"GetCollectableAmount(1)", "GetCollectableAmount", 2, "Expected const char*"},
  };
  // The error is matched as a substring, because the text Run returns carries more than ArgError
  // builds. The streamed call names the failing case.
  for (const Case& c : cases) {
    EXPECT_THAT(Run(std::string("GameContentManager.") + c.call),
                ::testing::HasSubstr(ArgError(c.argument, c.function, c.message)))
        << c.call;
  }
  // A rejected call does not reset a setting that was stored earlier.
  EXPECT_EQ(content->GetShipUpdateEnabled(), 1);
  EXPECT_EQ(content->GetMaxShipCount(), 4);
}

// IncValue adds to an achievement's value and SetValue replaces it. With missing or wrong
// arguments both fall back to id -1 and amount 0 and raise no error. Unlocking an achievement
// marks a change only the first time.
TEST_F(ContentBindingsTest, AchievementFunctionsTakeDefaultsAndCountOnce) {
  AchievementManager* achievements = AchievementManager::GetInstance();
  // Two increments of 2 on id 5 give 4.
  EXPECT_EQ(Run("AchievementManager.IncValue(5, 2)\nAchievementManager.IncValue(5, 2)"), "");
  float value = 0.0f;
  // GetValue returns false when it holds no value for the id, so this assertion also shows that
  // the increment created one.
  ASSERT_TRUE(achievements->GetValue(5, value));
  EXPECT_FLOAT_EQ(value, 4.0f);
  // SetValue turns the 4 into 1, replacing it rather than adding.
  EXPECT_EQ(Run("AchievementManager.SetValue(5, 1)"), "");
  achievements->GetValue(5, value);
  EXPECT_FLOAT_EQ(value, 1.0f);

  // Nothing is checked: no arguments, or wrong ones, act on id -1 and amount 0.
  EXPECT_EQ(Run("AchievementManager.IncValue()\nAchievementManager.SetValue('a', 'b', 3)"), "");
  ASSERT_TRUE(achievements->GetValue(-1, value));
  EXPECT_FLOAT_EQ(value, 0.0f);

  // The first unlock sets the changed flag and CheckAchievements clears it. A second unlock of the
  // same id leaves the flag clear.
  EXPECT_EQ(Run("AchievementManager.SetAchievement(7)"), "");
  EXPECT_TRUE(achievements->IsUnlocked(7));
  EXPECT_TRUE(achievements->HasChanged());
  EXPECT_EQ(Run("AchievementManager.CheckAchievements()"), "");
  EXPECT_FALSE(achievements->HasChanged());
  EXPECT_EQ(Run("AchievementManager.SetAchievement(7)"), "");
  EXPECT_TRUE(achievements->IsUnlocked(7));
  EXPECT_FALSE(achievements->HasChanged());
}

// With no joke, GetRandomJoke returns no value at all, not nil. With two jokes, two draws give
// both of them, each once, and afterwards no joke is left unseen.
TEST_F(ContentBindingsTest, JokesComeAsTextAndNothingWithoutOne) {
  SetJokes("");
  EXPECT_EQ(Number("select('#', JokeManager.GetRandomJoke())"), 0);
  SetJokes("First\nSecond\n");
  const std::string a = String("JokeManager.GetRandomJoke()");
  const std::string b = String("JokeManager.GetRandomJoke()");
  // A joke that has been given no longer counts as unseen, so with two jokes the second draw must
  // give the other one.
  EXPECT_NE(a, b);
  EXPECT_TRUE((a == "First" || a == "Second") && (b == "First" || b == "Second")) << a << " " << b;
  EXPECT_EQ(JokeManager::GetInstance()->GetUnseenCount(), 0);
}

// Both script names return the count of 3 stored in the session's template, and a key with no
// template gives 0.
TEST_F(ContentBindingsTest, CollectableAmountIsThePlayerCountUnderBothNames) {
  auto* rum = new CollectableEntityTemplate();
  rum->m_sKey = "RumPotion";
  rum->m_iCount = 3;
  GameSessionManager::GetInstance()->AddCollectable(rum);
  EXPECT_EQ(Number("GameContentManager.GetCollectableAmount('RumPotion')"), 3);
  EXPECT_EQ(Number("GameManager.GetPlayerCollectableCountByName('RumPotion')"), 3);
  EXPECT_EQ(Number("GameContentManager.GetCollectableAmount('Toolbox')"), 0);
}

// Without navigation, GetAccessibleRandomPosition gives the origin and
// AdjustPositionToAccessibleArea returns its point unchanged.
TEST_F(ContentBindingsTest, PositionsWithoutTheLandPathFinderAreTheOrigin) {
  ASSERT_EQ(GameManager::GetInstance()->GetNavigation(), nullptr);
  EXPECT_TRUE(Bool("(function() local p = GameContentManager.GetAccessibleRandomPosition(true)\n"
                   "return p.x == 0 and p.y == 0 and p.z == 0 end)()"));
  EXPECT_TRUE(Bool("(function() local p = GameContentManager.AdjustPositionToAccessibleArea(Vector(5, 6, -3))\n"
                   "return p.x == 5 and p.y == 6 and p.z == -3 end)()"));
}

// With the path finder a point at sea comes back; one outside every world, or of NaN,
// is no place near the water (the origin, as for dry land), told before any cell of
// it is looked up.
TEST_F(ContentBindingsTest, PointsOutsideEveryWorldAreNoAccessiblePlace) {
  // OneTimeInit sets up the navigation, which is absent until it runs.
  GameManager::GetInstance()->OneTimeInit();
  ASSERT_NE(GameManager::GetInstance()->GetNavigation(), nullptr);
  // With flat terrain at -5, the point at height -3 lies over water and comes back unchanged.
  Vision::World.SetFlatTerrain(-5.0f);
  EXPECT_TRUE(Bool("(function() local p = GameContentManager.AdjustPositionToAccessibleArea(Vector(5, 6, -3))\n"
                   "return p.x == 5 and p.y == 6 and p.z == -3 end)()"));
  // The far points are x of 1e30, y of -1e30, a height of 2e6, and 0 / 0, which Lua evaluates to
  // NaN. Each one must give the origin.
  for (const char* far : {"Vector(1e30, 0, 0)", "Vector(0, -1e30, 0)", "Vector(0, 0, 2e6)", "Vector(0 / 0, 0, 0)"})
    EXPECT_TRUE(Bool(std::string("(function() local p = GameContentManager.AdjustPositionToAccessibleArea(") + far +
                     ")\nreturn p.x == 0 and p.y == 0 and p.z == 0 end)()"))
        << far;
}

// The first bottle opens the joke frame with the first unread joke, leaves 2 of the 3 jokes unseen
// and unlocks achievement 43.
TEST_F(ContentBindingsTest, ABottleShowsAnUnreadJokeUntilBottleJokesAreSwitchedOff) {
  GuiTestEnvironment env;
  env.Start();
  GUIManager* gui = env.StartGui();
  gui->ShowFrame(WT_WELCOME);
  ASSERT_NE(gui->GetCurrentFrame(), nullptr);
  RegisterLuaBindings();
  SetJokes("Only joke\nSecond joke\nThird joke\n");
  MathTools::SetUseFixedRandom(true);  // the first unread joke

  EXPECT_TRUE(Bool("(function() local p = GameContentManager.AddMessageInABottle()\n"
                   "return p.x == 0 and p.y == 0 and p.z == 0 end)()"));
  auto* frame = dynamic_cast<FrameJokeInBottle*>(gui->FindWindowA(WT_JOKE_IN_BOTTLE));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetJokeText(), "Only joke");
  EXPECT_EQ(JokeManager::GetInstance()->GetUnseenCount(), 2);
  EXPECT_TRUE(AchievementManager::GetInstance()->IsUnlocked(43));

  // The player unticked the box and closed the frame: no bottle shows a joke any
  // more, and none is used up unread.
  JokeManager::GetInstance()->DisableBottleJokes();
  gui->CloseWindow(WT_JOKE_IN_BOTTLE, true);
  // With bottle jokes off, the call raises no error, opens no frame and uses up no joke.
  EXPECT_EQ(Run("GameContentManager.AddMessageInABottle()"), "");
  EXPECT_EQ(gui->FindWindowA(WT_JOKE_IN_BOTTLE), nullptr);
  EXPECT_EQ(JokeManager::GetInstance()->GetUnseenCount(), 2);

  JokeManager::CleanInstance();
  env.Stop();
}

// Without a running session, ShowLoadBar shows nothing. Once the session manager exists, a
// fraction of 1.7 is clamped to a full bar of 1.0, and a call without arguments hides the bar.
TEST_F(ContentBindingsTest, TheLoadBarShowsItsProgressAtMostFullAndClosesWithoutOne) {
  GuiTestEnvironment env;
  env.Start();
  GUIManager* gui = env.StartGui();
  gui->ShowFrame(WT_WELCOME);
  RegisterLuaBindings();
  // Without a running campaign nothing shows.
  ASSERT_EQ(Run("GameContentManager.ShowLoadBar(0.5, 'str_MAP_TITLE')"), "");
  EXPECT_FALSE(gui->IsWindowVisible(WT_MISSION_LOAD_BAR));

  // Called only to create the session manager. The next test shows that a session counts as
  // running as soon as the manager exists.
  GameSessionManager::GetInstance();
  ASSERT_EQ(Run("GameContentManager.ShowLoadBar(1.7, 'str_MAP_TITLE')"), "");
  ASSERT_TRUE(gui->IsWindowVisible(WT_MISSION_LOAD_BAR));
  auto* bar = dynamic_cast<FrameMissionLoadBar*>(gui->FindWindowA(WT_MISSION_LOAD_BAR));
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->GetFraction(), 1.0f);
  ASSERT_EQ(Run("GameContentManager.ShowLoadBar()"), "");
  EXPECT_FALSE(gui->IsWindowVisible(WT_MISSION_LOAD_BAR));
  env.Stop();
}

// The bar asks whether a session runs, not whether its manager exists: while a new
// session starts (its records cleared, its game area read from the script) none runs.
TEST_F(ContentBindingsTest, TheLoadBarWaitsUntilTheSessionHasStarted) {
  // The game script's GetGameAreaPosition calls ShowLoadBar while StartNewGameSession is still
  // running, and that call must leave the bar hidden. The same call made after the start shows it.
  GuiTestEnvironment env;
  env.Start();
  GUIManager* gui = env.StartGui();
  gui->ShowFrame(WT_WELCOME);
  RegisterLuaBindings();
  GameSessionManager* session = GameSessionManager::GetInstance();
  EXPECT_TRUE(session->IsSessionRunning());
  Write("scripts/Game.lua", R"lua(
    function GetGameAreaPosition(i)
      GameContentManager.ShowLoadBar(0.5, "str_MAP_TITLE")
      return 0, 0
    end
  )lua");
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  // Installed as the game script so that StartNewGameSession reads the game area through its
  // GetGameAreaPosition.
  scripts->SetGameScript(scripts->CreateScriptInstanceFromFile("scripts/Game.lua"));
  session->StartNewGameSession();
  EXPECT_FALSE(gui->IsWindowVisible(WT_MISSION_LOAD_BAR));
  EXPECT_TRUE(session->IsSessionRunning());
  ASSERT_EQ(Run("GameContentManager.ShowLoadBar(0.5, 'str_MAP_TITLE')"), "");
  EXPECT_TRUE(gui->IsWindowVisible(WT_MISSION_LOAD_BAR));
  // The game script is detached before the GUI environment stops.
  scripts->SetGameScript(nullptr);
  env.Stop();
}

}  // namespace
