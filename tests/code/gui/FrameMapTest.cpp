// The world map: opening and closing (with the game's pause), the M key, the map
// coordinates and the player's pulsing dot.
#include "code/gui/GuiFrameTesting.h"

#include "Managers/PauseManager.h"
#include "core/GameManager.h"
#include "entities/Nation.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/TownEntity.h"
#include "Managers/TownManager.h"
#include "support/ScratchDataFolder.h"
#include "gui/FrameMap.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

struct MapCase {
  float x, y;
  int px, py;
};

TEST(FrameMapCoordinatesTest, WorldPositionsLandOnTheMapPicture) {
  const MapCase cases[] = {{0, 0, 492, 239}, {3000, -3000, 145, -108}, {-3000, 3000, 839, 586}};
  for (const MapCase& c : cases) {
    int px = 0, py = 0;
    FrameMap::WorldToMap(VisVector_cl(c.x, c.y, 123), px, py);
    EXPECT_EQ(px, c.px) << c.x;
    EXPECT_EQ(py, c.py) << c.y;
  }
}

// A place beyond the world, or no number at all, still gets a pixel: that of the
// world's edge on its side (a place that is no number, the far edge), off the picture.
TEST(FrameMapCoordinatesTest, PlacesBeyondTheWorldOrNoNumberLieAtTheWorldsEdgeOffThePicture) {
  const float kNan = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
  int farX = 0, farY = 0, nearX = 0, nearY = 0;
  FrameMap::WorldToMap(VisVector_cl(1.0e6f, 1.0e6f, 0), farX, farY);
  FrameMap::WorldToMap(VisVector_cl(-1.0e6f, -1.0e6f, 0), nearX, nearY);
  EXPECT_LT(farX, 0);
  EXPECT_GT(farY, 100000);
  EXPECT_GT(nearX, 100000);
  EXPECT_LT(nearY, -100000);
  const struct {
    float x, y;
    int px, py;
  } cases[] = {{kNan, kNan, farX, farY}, {kInf, kInf, farX, farY}, {-kInf, -kInf, nearX, nearY},
               {1.0e30f, -3.4e38f, farX, nearY}, {-2.0e6f, 5.0e9f, nearX, farY}};
  for (const auto& c : cases) {
    int px = 0, py = 0;
    FrameMap::WorldToMap(VisVector_cl(c.x, c.y, kNan), px, py);
    EXPECT_EQ(px, c.px) << c.x;
    EXPECT_EQ(py, c.py) << c.y;
  }
}

// CEGUI's own error log, as CEGUI.log holds it: an image asked for by a name that
// no imageset defines is reported there and nowhere else (the window draws nothing).
class CeguiErrorLog : public CEGUI::Logger {
 public:
  void logEvent(const CEGUI::String& message, CEGUI::LoggingLevel level) override {
    // The backtrace that follows an exception's line comes as lines of its own.
    const std::string line = message.c_str();
    if (level <= CEGUI::Errors && line.rfind('#', 0) != 0 && line.rfind("==========", 0) != 0) lines.push_back(line);
  }
  void setLogFilename(const CEGUI::String&, bool) override {}
  std::vector<std::string> lines;
};

class FrameMapTest : public GuiFrameTest {
 protected:
  void SetUp() override {
    // In place before the GUI starts, which then keeps it as its logger.
    ceguiLog = std::make_unique<CeguiErrorLog>();
    GuiFrameTest::SetUp();
  }
  void TearDown() override {
    Vision::Game.RemoveAllEntities();
    GameManager::CleanInstance();
    PauseManager::CleanInstance();
    GuiFrameTest::TearDown();
    ceguiLog.reset();
  }
  void ExpectNoCeguiError() const {
    for (const std::string& line : ceguiLog->lines) ADD_FAILURE() << "CEGUI.log: " << line;
  }
  // A town of the scene with its own script, found or not.
  TownEntity* MakeTown(const char* key, const char* nameKey, const VisVector_cl& at, bool found) {
    if (!townScript) {
      // The towns keep their values in a script of their own.
      Vision::File.AddDataDirectory(data.Path().c_str());
      data.Write("scripts/towns/plain.lua", "bFound = false\nsNameKey = \"\"\n");
      townScript = true;
    }
    TownEntity* t = static_cast<TownEntity*>(Vision::Game.CreateEntity("TownEntity", at));
    t->SetEntityKey(key);
    t->SetScript("scripts/towns/plain.lua");
    t->SetTownNameKey(nameKey);
    t->SetFound(found);
    return t;
  }
  // The player's ship at the world map.
  void MakePlayerShip(const VisVector_cl& at) {
    GameManager* game = GameManager::GetInstance();
    game->AddNation(new Nation(0, "Neutral"));
    game->AddNation(new Nation(1, "Player"));
    stats.SetPlayerShip(true);
    ship = static_cast<ShipEntity*>(Vision::Game.CreateEntity("ShipEntity", at));
    ship->SetStats(&stats);
    game->GetNation(1u)->AddShip(ship);
    game->SetLocation(0);
  }
  FrameMap* Map() { return dynamic_cast<FrameMap*>(gui->FindWindowA(WT_MAP)); }

  ScratchDataFolder data;
  bool townScript = false;
  std::unique_ptr<CeguiErrorLog> ceguiLog;
  ShipStats stats;
  ShipEntity* ship = nullptr;
};

TEST_F(FrameMapTest, TheMKeyOpensTheMapOnTopAndPausesTheGameUntilItCloses) {
  GameManager* game = GameManager::GetInstance();
  gui->SetExclamationForButton(2, true);
  Vision::Key.InjectKey(-1, 50, true);
  game->ProcessKeys();
  Vision::Key.InjectKey(-1, 50, false);
  Vision::Key.Poll();
  FrameMap* map = Map();
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->IsOpen());
  EXPECT_TRUE(gui->IsWindowVisible(WT_MAP));
  EXPECT_EQ(map->GetRootWindow()->getParent(), gui->GetBaseFrame());
  EXPECT_TRUE(map->GetRootWindow()->isAlwaysOnTop());
  EXPECT_TRUE(map->IsRequestingPause());
  EXPECT_TRUE(PauseManager::GetInstance()->IsGamePaused());
  EXPECT_FALSE(gui->GetExclamationForButton(2));

  // M again closes it; the frame goes after the GUI update.
  Vision::Key.InjectKey(-1, 50, true);
  game->ProcessKeys();
  Vision::Key.InjectKey(-1, 50, false);
  EXPECT_FALSE(map->IsOpen());
  EXPECT_FALSE(gui->IsWindowVisible(WT_MAP));
  EXPECT_FALSE(PauseManager::GetInstance()->IsGamePaused());
  env.Frame();
  EXPECT_EQ(gui->FindWindowA(WT_MAP), nullptr);
  ExpectNoCeguiFailure();
}

TEST_F(FrameMapTest, OpenedAgainInTheFrameItClosedItStays) {
  auto* map = static_cast<FrameMap*>(gui->GetWindow(WT_MAP));
  ASSERT_NE(map, nullptr);
  map->ToggleMap();
  map->ToggleMap();
  EXPECT_TRUE(map->isRequestingRemove());
  map->ToggleMap();
  env.Frame();
  ASSERT_EQ(gui->FindWindowA(WT_MAP), map);
  EXPECT_TRUE(map->IsOpen());
  EXPECT_TRUE(gui->IsWindowVisible(WT_MAP));
  EXPECT_TRUE(PauseManager::GetInstance()->IsGamePaused());
}

TEST_F(FrameMapTest, ThePlayersDotPulsesAtItsPlaceAndTheCloseButtonClosesTheMap) {
  MakePlayerShip(VisVector_cl(0, 0, 0));
  static_cast<FrameMap*>(gui->GetWindow(WT_MAP))->ToggleMap();
  FrameMap* map = Map();
  ASSERT_NE(map, nullptr);
  CEGUI::Window* dot = map->GetComponent("MAP/Window/Map/PlayerDot_Proto");
  ASSERT_NE(dot, nullptr);
  EXPECT_TRUE(dot->isVisible());
  EXPECT_EQ(dot->getPosition().d_x.d_offset, 492.0f);
  EXPECT_EQ(dot->getPosition().d_y.d_offset, 239.0f);

  // Never below 0.2, and the pulse starts over after a full turn.
  float lowest = 1.0f, longest = 0.0f;
  for (int i = 0; i < 80; ++i) {
    env.Frame();
    lowest = std::min(lowest, dot->getAlpha());
    longest = std::max(longest, map->GetPulseTime());
  }
  EXPECT_GE(lowest, 0.2f - 1e-5f);
  EXPECT_LT(lowest, 0.3f);
  EXPECT_LE(longest, 6.283f + 0.1f + 1e-4f);

  Click(map->GetComponent("MAP/Window/CloseButton"));
  EXPECT_FALSE(map->IsOpen());
  EXPECT_FALSE(PauseManager::GetInstance()->IsGamePaused());
  env.Frame();
  EXPECT_EQ(gui->FindWindowA(WT_MAP), nullptr);
  ExpectNoCeguiFailure();
}

TEST_F(FrameMapTest, FoundTownsGetADotAndNamedOnesABigIcon) {
  TownEntity* named = MakeTown("Cove", "str_TOWN_SALTMARSH", VisVector_cl(0, 0, 0), false);
  TownEntity* slum = MakeTown("Slum", "str_TOWN_SL_HOLLOW", VisVector_cl(3000, -3000, 0), false);
  TownEntity* later = MakeTown("Far", "str_TOWN_DRIFTWOOD", VisVector_cl(100, 0, 0), false);
  TownEntity* nameless = MakeTown("Nameless", "", VisVector_cl(-3000, 3000, 0), false);
  named->SetFound(true);
  slum->SetFound(true);
  nameless->SetFound(true);
  ASSERT_EQ(nameless->GetTownNameKey(), "str_TOWN_NONE");
  TownManager::GetInstance()->Initialize();

  auto* map = static_cast<FrameMap*>(gui->GetWindow(WT_MAP));
  ASSERT_NE(map, nullptr);
  CEGUI::Window* big = map->GetComponent("MAP/Window/Map/TownDot0");
  CEGUI::Window* small = map->GetComponent("MAP/Window/Map/TownDot1");
  ASSERT_NE(big, nullptr);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(map->GetComponent("MAP/Window/Map/TownDot2"), nullptr);
  EXPECT_TRUE(big->isVisible());
  EXPECT_EQ(big->getPosition().d_x.d_offset, 492.0f - 38.0f);
  EXPECT_EQ(big->getPosition().d_y.d_offset, 239.0f - 30.0f);
  EXPECT_EQ(big->getPixelSize().d_width, 96.0f);
  EXPECT_EQ(big->getPixelSize().d_height, 80.0f);
  EXPECT_EQ(big->getProperty("Image"), "WorldMap/str_TOWN_SALTMARSH");
  // Small dots: a town of the str_TOWN_SL... names, and a town without a name.
  EXPECT_EQ(small->getPosition().d_x.d_offset, 145.0f);
  EXPECT_EQ(small->getPosition().d_y.d_offset, -108.0f);
  EXPECT_EQ(small->getPixelSize().d_width, 10.0f);
  CEGUI::Window* none = map->GetComponent("MAP/Window/Map/TownDot3");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->getPosition().d_x.d_offset, 839.0f);
  EXPECT_EQ(none->getPosition().d_y.d_offset, 586.0f);
  EXPECT_EQ(none->getPixelSize().d_width, 10.0f);
  EXPECT_EQ(none->getProperty("Image"), "WorldMap/TownDot") << "the plain dot";

  // A town found later gets its dot on the next redraw; existing dots are reused.
  later->SetFound(true);
  map->UpdateTownDots();
  EXPECT_NE(map->GetComponent("MAP/Window/Map/TownDot2"), nullptr);
  EXPECT_EQ(map->GetComponent("MAP/Window/Map/TownDot0"), big);
  EXPECT_EQ(map->GetCreatedDots().size(), 4u);

  // Opened and closed with its button: the dots are destroyed, and made again on
  // the next opening.
  map->ToggleMap();
  EXPECT_TRUE(map->GetComponent("MAP/Window/Map/TownDot2")->isVisible());
  Click(map->GetComponent("MAP/Window/CloseButton"));
  EXPECT_TRUE(map->GetCreatedDots().empty());
  EXPECT_EQ(map->GetComponent("MAP/Window/Map/TownDot0"), nullptr);
  env.Frame();
  map = static_cast<FrameMap*>(gui->GetWindow(WT_MAP));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetCreatedDots().size(), 4u);
  TownManager::CleanInstance();
  ExpectNoCeguiFailure();
  ExpectNoCeguiError();
}

// Every town the game brings, once found, shows its big icon: each name key has its
// picture in the map's imageset.
TEST_F(FrameMapTest, EveryBundledTownShowsItsIconOnceFound) {
  const std::regex nameKey("sNameKey\\s*=\\s*\"([^\"]*)\"");
  std::vector<std::string> keys;
  for (const auto& entry : std::filesystem::directory_iterator(BRINEMARK_SOURCE_DIR "/data/scripts/towns")) {
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch match;
    if (std::regex_search(text, match, nameKey)) keys.push_back(match[1]);
  }
  ASSERT_GE(keys.size(), 5u);
  std::sort(keys.begin(), keys.end());
  for (size_t i = 0; i < keys.size(); ++i)
    MakeTown(("Town" + std::to_string(i)).c_str(), keys[i].c_str(), VisVector_cl(100.0f * (float)i, 0, 0), true);
  TownManager::GetInstance()->Initialize();

  auto* map = static_cast<FrameMap*>(gui->GetWindow(WT_MAP));
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->GetCreatedDots().size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    CEGUI::Window* dot = map->GetComponent("MAP/Window/Map/TownDot" + std::to_string(i));
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->getProperty("Image"), "WorldMap/" + keys[i]);
    EXPECT_TRUE(CEGUI::ImageManager::getSingleton().isDefined("WorldMap/" + keys[i]));
  }
  TownManager::CleanInstance();
  ExpectNoCeguiError();
}

// Frames of an eighth of the pulse's turn (6.283 / 4 seconds).
class FrameMapPulseTest : public FrameMapTest {
 protected:
  FrameMapPulseTest() { timeStep = 6.283f / 4.0f / 8.0f; }
};

TEST_F(FrameMapPulseTest, ThePlayersDotPulsesOncePerQuarterOfTheWrap) {
  MakePlayerShip(VisVector_cl(100, 100, 0));
  auto* map = static_cast<FrameMap*>(gui->GetWindow(WT_MAP));
  ASSERT_NE(map, nullptr);
  map->ToggleMap();
  CEGUI::Window* dot = map->GetComponent("MAP/Window/Map/PlayerDot_Proto");
  ASSERT_NE(dot, nullptr);
  std::vector<float> alphas;
  for (int i = 0; i < 24; ++i) {
    env.Frame();
    alphas.push_back(dot->getAlpha());
  }
  for (int i = 0; i + 8 < 24; ++i) EXPECT_NEAR(alphas[i], alphas[i + 8], 1e-3f) << i;
  EXPECT_NEAR(*std::min_element(alphas.begin(), alphas.end()), 0.2f, 1e-3f);
  EXPECT_EQ(*std::max_element(alphas.begin(), alphas.end()), 1.0f);
  map->ToggleMap();
}

}  // namespace
