// The land radar's saved list goes through the saved game unchanged.
#include "support/ArchiveRoundTrip.h"

#include "Managers/LandRadarManager.h"

#include <gtest/gtest.h>

namespace {

using archive_test::ByteWriter;
using archive_test::LoadBytes;
using archive_test::SaveBytes;

class LandRadarManagerBlock : public ::testing::Test {
 protected:
  void TearDown() override { LandRadarManager::CleanInstance(); }
  LandRadarManager& Radar() { return *LandRadarManager::GetInstance(); }
};

TEST_F(LandRadarManagerBlock, TheSavedListReadsBackAsWritten) {
  Radar().GetSavedList() = {7, -3, 2000000000};
  const auto bytes = SaveBytes([&](VArchive& ar) { Radar().SerializeX(ar); });
  Radar().GetSavedList() = {1};
  ASSERT_TRUE(LoadBytes(bytes, [&](VArchive& ar) { EXPECT_TRUE(Radar().SerializeX(ar)); }));
  EXPECT_EQ(Radar().GetSavedList(), (std::vector<int32_t>{7, -3, 2000000000}));
  EXPECT_EQ(SaveBytes([&](VArchive& ar) { Radar().SerializeX(ar); }), bytes);
}

TEST_F(LandRadarManagerBlock, AnOldOrDamagedBlockKeepsTheList) {
  struct Case {
    const char* what;
    ByteWriter block;
    bool ok;
  };
  Case cases[] = {
      {"version 0 carries no list", ByteWriter().Str("ARCH").U8(0).Str("EOA"), true},
      {"a length beyond the bytes left", ByteWriter().Str("ARCH").U8(1).I32(1000000).I32(5).Str("EOA"), false},
      {"a negative length", ByteWriter().Str("ARCH").U8(1).I32(-1).Str("EOA"), false},
      {"a newer version", ByteWriter().Str("ARCH").U8(2).I32(0).Str("EOA"), false},
      {"a wrong end tag", ByteWriter().Str("ARCH").U8(1).I32(1).I32(9).Str("EOX"), false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Radar().GetSavedList() = {4, 5};
    archive_test::ReadArchive ar(c.block.Get());
    EXPECT_EQ(Radar().SerializeX(*ar), c.ok);
    EXPECT_EQ(ar->IsOK(), c.ok);
    EXPECT_EQ(Radar().GetSavedList(), (std::vector<int32_t>{4, 5}));
  }
}

}  // namespace

// The land radar's masks on the screen border.
#include "support/GuiTestEnvironment.h"

#include "Managers/BattleManager.h"
#include "core/GameManager.h"
#include "core/RtsManager.h"
#include "entities/Nation.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/UnitEntity.h"

#include "engine/Vision.h"
#include "engine/core/VisRenderContext.h"
#include "engine/render/VisDrawList.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kMarker = "gui\\textures\\radar\\LandRadarMarker.png";

class LandRadarManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.Start();
    VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
    context->SetCameraPosition(VisVector_cl(0, 0, 0));
    context->SetCameraRotation(VisMatrix3x3_cl());
    context->SetFOV(90.0f, 0.0f);
    RtsManager::GlobalManager().OneTimeInit();
    GameManager::GetInstance()->SetLocation(1);
    NewHero();
  }
  // The radar places nothing without a player entity.
  static void NewHero() {
    auto* hero = new UnitEntity();
    hero->SetEntityKey("PlayerCharacter");
    hero->SetNation(RtsManager::GlobalManager().GetPlayerNation());
    BaseEntityDataObject created(&GameManager::Callbacks.OnUnitCreated, hero);
    GameManager::Callbacks.OnUnitCreated.TriggerCallbacks(&created);
  }
  void TearDown() override {
    LandRadarManager::CleanInstance();
    Vision::Game.RemoveAllEntities();
    Vision::Game.FreeRemovedEntities();
    RtsManager::GlobalManager().OneTimeDeInit();
    GameManager::CleanInstance();
    env.Stop();
  }
  GuiTestEnvironment env;
  LandRadarManager* radar = LandRadarManager::GetInstance();
};

TEST_F(LandRadarManagerTest, AMaskShowsOnTheBorderOnlyWhileItsEntityIsOffScreen) {
  VisBaseEntity_cl* entity = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(100, 0, 0));
  radar->Add(entity, kMarker);
  ASSERT_EQ(radar->GetNumMarkers(), 1);
  VisScreenMask_cl* mask = radar->GetMarker(0)->mask;
  EXPECT_EQ(mask->GetOrder(), LandRadarManager::MASK_ORDER);
  EXPECT_EQ(mask->GetTransparency(), VIS_TRANSP_ALPHA);
  radar->Update();
  EXPECT_FALSE(mask->IsVisible());

  struct Case {
    const char* what;
    VisVector_cl at;
    float x, y;  // the mask's top-left corner on the border
  } cases[] = {
      {"right", VisVector_cl(100, -1000, 0), 1280.0f - 51.0f, 360.0f},
      {"left", VisVector_cl(100, 1000, 0), -13.0f, 360.0f},
      {"above", VisVector_cl(100, 0, 1000), 640.0f, -18.0f},
      {"behind, to the left", VisVector_cl(-100, 50, 0), -13.0f, 360.0f},
      // Below the eye, as the sea behind a camera looking down on it.
      {"behind, below", VisVector_cl(-100, 0, -50), 640.0f, 720.0f - 51.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    entity->SetPosition(c.at);
    radar->Update();
    float x = 0, y = 0;
    mask->GetPos(x, y);
    EXPECT_TRUE(mask->IsVisible());
    EXPECT_NEAR(x, c.x, 0.5f);
    EXPECT_NEAR(y, c.y, 0.5f);
  }

  // Well inside the screen but past the camera's far plane, so not drawn: pointed to
  // from the border the way it lies from the centre, or from the top when it lies
  // on the centre itself.
  VisRenderContext_cl::GetMainRenderContext()->SetClipPlanes(5.0f, 200.0f);
  const struct {
    VisVector_cl at;
    float x, y;
  } far[] = {{VisVector_cl(300, 0, 60), 640.0f, -18.0f}, {VisVector_cl(300, 0, 0), 640.0f, -18.0f}};
  for (const auto& c : far) {
    entity->SetPosition(c.at);
    radar->Update();
    float x = 0, y = 0;
    mask->GetPos(x, y);
    EXPECT_TRUE(mask->IsVisible()) << c.at.z;
    EXPECT_NEAR(x, c.x, 0.5f);
    EXPECT_NEAR(y, c.y, 0.5f);
  }
  entity->SetPosition(VisVector_cl(150, 0, 30));
  radar->Update();
  EXPECT_FALSE(mask->IsVisible()) << "inside the far plane";

  radar->Remove(entity);
  EXPECT_EQ(radar->GetNumMarkers(), 0);
  radar->Remove(entity);  // none left: nothing
}

TEST_F(LandRadarManagerTest, OneMarkerPerEntityWithItsFirstTextureAndNoneForMissingArguments) {
  VisBaseEntity_cl* entity = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(100, 0, 0));
  radar->Add(nullptr, kMarker);
  radar->Add(entity, nullptr);
  radar->Add(entity, "");
  EXPECT_EQ(radar->GetNumMarkers(), 0);
  radar->Add(entity, kMarker);
  radar->Add(entity, "gui\\textures\\radar\\Other.png");
  ASSERT_EQ(radar->GetNumMarkers(), 1);
  EXPECT_STREQ(radar->GetMarker(0)->mask->GetTextureObject()->GetFilename(), kMarker);
}

TEST_F(LandRadarManagerTest, TownsNeverShowOnLand) {
  VisBaseEntity_cl* town = Vision::Game.CreateEntity("TownEntity", VisVector_cl(100, -1000, 0));
  VisBaseEntity_cl* other = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(100, -1000, 0));
  ASSERT_NE(town, nullptr);
  radar->Add(town, kMarker);
  radar->Add(other, kMarker);
  radar->Update();
  EXPECT_FALSE(radar->FindMarker(town)->mask->IsVisible());
  EXPECT_TRUE(radar->FindMarker(other)->mask->IsVisible());
}

// The world map's marked places as the player meets them: the sea camera behind his
// ship, the sea HUD and the tool bar up, at the smallest screen and at the default
// one. Wherever a place lies from the ship, its buoy is drawn on the screen, clear
// of the HUD's panels, or its sign points the way from the border; also just beyond
// the screen's top edge, some 230 to 300 up the screen, short of the line the signs
// are placed on (which reaches past the top and left edges).
TEST(LandRadarSeaPlacesTest, AMarkedPlaceIsDrawnOnTheScreenOrPointedToFromTheBorderAtEveryDistance) {
  const char* const places[][2] = {
      {"MarkedSpot_SeaBattle", "gui\\textures\\radar\\MarkedPlaceSeaBattle.png"},
      {"MarkedSpot_Kraken", "gui\\textures\\radar\\MarkedPlaceKraken.png"},
      {"MarkedSpot_Queen", "gui\\textures\\radar\\MarkedPlaceQueen.png"},
      {"MarkedSpot_Whalers", "gui\\textures\\radar\\MarkedPlaceWhalers.png"},
  };
  for (const auto& [width, height] : {std::pair{640, 480}, std::pair{1280, 720}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    GuiTestEnvironment env;
    env.Start(0.1f, width, height);
    GUIManager* gui = env.StartGui();
    RadarManager::GetInstance();
    GameManager* game = GameManager::GetInstance();
    game->AddNation(new Nation(0, "None"));
    game->AddNation(new Nation(1, "Player"));
    game->SetLocation(0);
    ASSERT_TRUE(Vision::LoadWorld("scenes\\world01\\World.vscene"));
    auto* ship = static_cast<ShipEntity*>(Vision::Game.CreateEntity("ShipEntity", VisVector_cl(0, 0, 0)));
    auto record = std::make_unique<ShipStats>();
    record->SetPlayerShip(true);
    ship->SetNation(1);
    ship->SetStats(record.get());
    game->GetNation(1)->AddShip(ship);
    ASSERT_EQ(game->GetPlayerEntity(), ship);
    gui->ShowFrame(WT_BATTLE_HUD);
    gui->ShowToolbar();
    BattleManager::GetInstance()->InitCamera();
    LandRadarManager* radar = LandRadarManager::GetInstance();
    std::vector<VisBaseEntity_cl*> buoys;
    for (const auto& place : places) {
      buoys.push_back(Vision::Game.SearchEntity(place[0]));
      ASSERT_NE(buoys.back(), nullptr) << place[0];
      radar->Add(buoys.back(), place[1]);
    }
    ASSERT_EQ(radar->GetNumMarkers(), 4);

    // The ship this far across (+x is left on the screen) and down (+y) from the
    // kraken's buoy: up to 450 up the screen, finely round the top edge.
    const VisVector_cl kraken = buoys[1]->GetPosition();
    int pointed = 0, drawn = 0;
    for (float across : {-300.0f, 0.0f, 300.0f}) {
      for (float up = -100.0f; up <= 450.0f; up += 10.0f) {
        ship->SetPosition(kraken + VisVector_cl(across, up, 0));
        // The camera eases after the ship: settled within a few frames.
        for (int i = 0; i < 16; ++i) ASSERT_TRUE(env.RunEngineFrame());
        std::vector<ScreenRect> panels;
        gui->CollectHudPanels(panels);
        for (size_t b = 0; b < buoys.size(); ++b) {
          const LandRadarMarker* marker = radar->FindMarker(buoys[b]);
          float x = 0, y = 0;
          RadarManager::ProjectToScreen(buoys[b]->GetPosition(), x, y);
          const auto& items = Vision::Renderer.GetDrawList().GetItems();
          const bool inList = std::any_of(items.begin(), items.end(),
                                          [&](const VisDrawItem_t& item) { return item.object == buoys[b]; });
          const bool underPanel = std::any_of(panels.begin(), panels.end(), [&](const ScreenRect& r) {
            return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
          });
          const bool onScreen = inList && x >= 0 && y >= 0 && x <= width && y <= height && !underPanel;
          const bool signShown = marker->mask->IsVisible();
          std::ostringstream where;
          where << places[b][0] << " with the ship " << across << " across and " << up
                << " below the kraken's buoy: projected at (" << x << ", " << y << ")";
          EXPECT_TRUE(onScreen || signShown) << where.str();
          if (signShown) {
            // The sign itself lies on the screen.
            float mx = 0, my = 0, mw = 0, mh = 0;
            marker->mask->GetPos(mx, my);
            marker->mask->GetTargetSize(mw, mh);
            EXPECT_TRUE(mx + mw > 0 && my + mh > 0 && mx < width && my < height) << where.str();
          }
          pointed += signShown;
          drawn += onScreen && !signShown;
        }
      }
    }
    // Both ways of showing a place were met.
    EXPECT_GT(pointed, 0);
    EXPECT_GT(drawn, 0);

    LandRadarManager::CleanInstance();
    Vision::LoadWorld(nullptr);
    Vision::Game.RemoveAllEntities();
    Vision::Game.FreeRemovedEntities();
    BattleManager::CleanInstance();
    GameManager::CleanInstance();
    env.Stop();
  }
}

// No sea radar is there to pass the news on: the land radar hears of each end
// itself, of an engine entity and of a game entity alike, and an unloaded world
// takes its entities' markers along before the next update could read them.
TEST_F(LandRadarManagerTest, AMarkerGoesWithItsEntityAndWithTheWorldThatHeldIt) {
  ASSERT_FALSE(RadarManager::HasInstance());
  const VisVector_cl offScreen(100, -1000, 0);
  VisBaseEntity_cl* kept = Vision::Game.CreateEntity("VisBaseEntity_cl", offScreen);
  VisBaseEntity_cl* plain = Vision::Game.CreateEntity("VisBaseEntity_cl", offScreen);
  VisBaseEntity_cl* game = Vision::Game.CreateEntity("BaseEntity", offScreen);
  ASSERT_NE(game, nullptr);
  for (VisBaseEntity_cl* e : {kept, plain, game}) radar->Add(e, kMarker);
  ASSERT_EQ(radar->GetNumMarkers(), 3);

  plain->Remove();
  game->Remove();
  Vision::Game.FreeRemovedEntities();
  ASSERT_EQ(radar->GetNumMarkers(), 1);
  EXPECT_EQ(radar->GetMarker(0)->entity, kept);
  radar->Update();
  EXPECT_TRUE(radar->GetMarker(0)->mask->IsVisible());

  Vision::World.UnloadWorld();
  EXPECT_EQ(radar->GetNumMarkers(), 0);
  NewHero();
  radar->Update();
}

}  // namespace
