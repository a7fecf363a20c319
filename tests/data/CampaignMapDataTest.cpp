// The world map as the bundled campaign draws it: the story voyages' targets drawn
// where their towns stand, and the legend's symbols beside its labels.
#include "code/gui/GuiFrameTesting.h"

#include "Managers/RadarManager.h"
#include "Missions/BaseMissionProto.h"
#include "Missions/MissionManager.h"
#include "core/GameManager.h"
#include "core/ScriptBindings.h"
#include "entities/TownEntity.h"
#include "gui/FrameMap.h"

#include <gtest/gtest.h>

namespace {

// Each test starts and ends with an emptied global mission manager, with no callbacks and cleared
// lists, so missions opened by one case do not leak into the next. Teardown then clears the radar,
// the entities and the game manager before the GUI's own teardown runs.
class CampaignMapTest : public GuiFrameTest {
 protected:
  void SetUp() override {
    GuiFrameTest::SetUp();
    // Dropping every data directory first leaves the source tree's bundled data as the only place
    // files are read from.
    Vision::File.RemoveAllDataDirectories();
    Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data");
    RegisterLuaBindings();
    Missions().DeregisterCallbacks();
    Missions().ClearLists(true);
  }
  void TearDown() override {
    Missions().DeregisterCallbacks();
    Missions().ClearLists(true);
    RadarManager::CleanInstance();
    Vision::Game.RemoveAllEntities();
    GameManager::CleanInstance();
    GuiFrameTest::TearDown();
  }
  static MissionManager& Missions() { return MissionManager::GlobalManager(); }

  // The ongoing story mission of that id, from the bundled catalogues, tracked.
  static BaseMissionProto* TrackedStory(int id) {
    Missions().InitializeMissions();
    Missions().LoadStoryMissions();
    Missions().OpenNextMission(id);
    // Rows with another id, or without a mission object, are skipped. If opening the mission did
    // not make it ongoing, the result is nullptr, which the test asserts against.
    for (const MissionData& row : Missions().GetOngoingMissions()) {
      if (row.id != id || !row.mission) continue;
      row.mission->SetTracking(true);
      return row.mission;
    }
    return nullptr;
  }
};

struct VoyageCase {
  int story;
  const char* town;
  VisVector_cl at;
};

TEST_F(CampaignMapTest, TheTrackedVoyagesTownIsDrawnOnTheMapBesideALegendThatShowsItsDot) {
  // Story 1 targets Saltmarsh and story 2 targets Fort Amber. Each town entity is created at the
  // given position, and the mission dot must land at WorldToMap of that same point.
  const VoyageCase voyages[] = {{1, "town_saltmarsh", {320, 0, 0}}, {2, "colony_fort_amber", {-400, 320, 0}}};
  for (const VoyageCase& v : voyages) {
    SCOPED_TRACE(v.town);
    auto* town = static_cast<TownEntity*>(Vision::Game.CreateEntity("TownEntity", v.at));
    town->SetEntityKey(v.town);
    ASSERT_NE(TrackedStory(v.story), nullptr);
    // Tracking is refreshed after SetTracking so that the tracked target is current before the map
    // is opened.
    Missions().UpdateMissionTracking();

    auto* map = static_cast<FrameMap*>(gui->GetWindow(WT_MAP));
    ASSERT_NE(map, nullptr);
    map->ToggleMap();
    CEGUI::Window* target = map->GetComponent("MAP/Window/Map/MissionDot0");
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->isVisible());
    int px = 0, py = 0;
    FrameMap::WorldToMap(v.at, px, py);
    // Exact float equality holds only if the dot's offset is the whole pixel that WorldToMap
    // computed.
    EXPECT_EQ(target->getPosition().d_x.d_offset, (float)px);
    EXPECT_EQ(target->getPosition().d_y.d_offset, (float)py);

    // The legend's symbols are the dots themselves.
    const std::pair<const char*, const char*> legend[] = {
        {"MAP/Window/Legend/SymbolDot", "MAP/Window/Map/PlayerDot_Proto"},
        {"MAP/Window/Legend/SymbolMission", "MAP/Window/Map/MissionDot_Proto"}};
    for (const auto& [symbol, dot] : legend) {
      CEGUI::Window* shown = map->GetComponent(symbol);
      ASSERT_NE(shown, nullptr) << symbol;
      EXPECT_TRUE(shown->isVisible()) << symbol;
      EXPECT_EQ(shown->getProperty("Image"), map->GetComponent(dot)->getProperty("Image")) << symbol;
    }
    // Each case closes the map, clears missions and radar tracking, and frees its town. The next
    // case then opens the map with only its own town tracked, and MissionDot0 cannot still show
    // the previous target.
    Click(map->GetComponent("MAP/Window/CloseButton"));
    env.Frame();
    Missions().ClearLists(true);
    RadarManager::GetInstance()->ResetTracking();
    town->Remove();
    Vision::Game.FreeRemovedEntities();
  }
  // CEGUI failures are checked once, after both voyages have opened and closed the map.
  ExpectNoCeguiFailure();
}

}  // namespace
