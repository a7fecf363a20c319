// The sea radar: one marker per entity with its own indicator, the attack alert
// over a selected unit's marker, where indicators stand and point, the follow
// click, the loading screen, and markers of destroyed entities.
#include "support/GuiTestEnvironment.h"
#include "support/MessageRecorder.h"
#include "support/ScopedEnv.h"

#include "Managers/LandRadarManager.h"
#include "Managers/RadarManager.h"
#include "Managers/SettingsManager.h"
#include "Managers/SoundManager.h"
#include "core/ComponentMessages.h"
#include "core/GameManager.h"
#include "core/RtsManager.h"
#include "core/VisMainApp.h"
#include "entities/Nation.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/TownEntity.h"
#include "entities/UnitEntity.h"
#include "gui/FrameRadar.h"
#include "gui/FrameSpeechWindow.h"
#include "gui/FrameToolBar.h"

#include "engine/Vision.h"
#include "engine/core/VisRenderContext.h"
#include "engine/sound/VSoundManager.h"

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The camera at the origin looks along +x: +y is left, +z is up on a 1280x720 screen.
const VisVector_cl kAhead(100, 0, 0);
const VisVector_cl kAbove(100, 0, 1000);
const VisVector_cl kBelow(100, 0, -1000);
const VisVector_cl kRight(100, -1000, 0);

class RadarManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.Start(0.1f);
    VSoundManager::GlobalManager().SetInitialized(true);
    gui = env.StartGui();
    VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
    context->SetCameraPosition(VisVector_cl(0, 0, 0));
    context->SetCameraRotation(VisMatrix3x3_cl());
    context->SetFOV(90.0f, 0.0f);
    RtsManager::GlobalManager().OneTimeInit();
    GameManager::GetInstance()->SetLocation(1);
    // The radar only works while the player has an entity.
    hero = new UnitEntity();
    hero->SetEntityKey("PlayerCharacter");
    hero->SetNation(RtsManager::GlobalManager().GetPlayerNation());
    BaseEntityDataObject created(&GameManager::Callbacks.OnUnitCreated, hero);
    GameManager::Callbacks.OnUnitCreated.TriggerCallbacks(&created);
    ASSERT_EQ(GameManager::GetInstance()->GetPlayerEntity(), hero);
  }
  void TearDown() override {
    Vision::Game.RemoveAllEntities();
    Vision::Game.FreeRemovedEntities();
    LandRadarManager::CleanInstance();
    RtsManager::GlobalManager().OneTimeDeInit();
    GameManager::CleanInstance();
    VSoundManager::GlobalManager().SetInitialized(false);
    env.Stop();
  }
  static UnitEntity* MakeUnit(const VisVector_cl& at = kAhead) {
    auto* unit = static_cast<UnitEntity*>(
        Vision::Game.CreateEntity("UnitEntity", at, nullptr, "m_iNumSoldiers=\"1\""));
    unit->SetUnitType(PIRATE_HERO);
    return unit;
  }
  static int UnderAttackPlays() {
    int n = 0;
    VSoundManager& sounds = VSoundManager::GlobalManager();
    for (int i = 0; i < sounds.GetInstanceCount(); ++i) {
      VSoundObject* obj = sounds.GetInstance(i);
      n += obj && obj->GetResource() && std::string(obj->GetResource()->GetFileName()) == "sounds\\order_03.wav";
    }
    return n;
  }
  // The radar's update and the GUI's clean-up after it.
  void Update() {
    radar->Update();
    env.Frame();
  }
  static CEGUI::Vector2f TopLeft(const FrameRadar* indicator) {
    const CEGUI::UVector2 p = indicator->GetRootWindow()->getPosition();
    return CEGUI::Vector2f(p.d_x.d_offset, p.d_y.d_offset);
  }
  static ScreenRect Drawn(const FrameRadar* indicator) {
    const CEGUI::Vector2f at = TopLeft(indicator);
    return ScreenRect{at.d_x, at.d_y, at.d_x + FrameRadar::SIZE, at.d_y + FrameRadar::SIZE};
  }
  static ScreenRect Drawn(const VisScreenMask_cl* mask) {
    float x = 0, y = 0, w = 0, h = 0;
    mask->GetPos(x, y);
    mask->GetTargetSize(w, h);
    return ScreenRect{x, y, x + w, y + h};
  }
  static ScreenRect Drawn(const CEGUI::Window* widget) {
    const CEGUI::Rectf r = widget->getUnclippedOuterRect().get();
    return ScreenRect{r.left(), r.top(), r.right(), r.bottom()};
  }
  // Land radar signs for the places, placed by an update of both radars; each shown,
  // as drawn.
  std::vector<ScreenRect> PlaceLandSigns(const std::vector<UnitEntity*>& places) {
    LandRadarManager* land = LandRadarManager::GetInstance();
    for (UnitEntity* place : places) land->Add(place, "gui\\textures\\radar\\LandRadarMarker.png");
    radar->Update();
    land->Update();
    env.Frame();
    std::vector<ScreenRect> drawn;
    for (UnitEntity* place : places) {
      const LandRadarMarker* marker = land->FindMarker(place);
      if (!marker || !marker->mask->IsVisible()) {
        ADD_FAILURE() << "a sign not shown";
        continue;
      }
      drawn.push_back(Drawn(marker->mask.GetPtr()));
    }
    return drawn;
  }
  // At sea the player's entity is his ship: nation 1's ship whose record says so.
  void SailPlayerShip() {
    GameManager* game = GameManager::GetInstance();
    game->AddNation(new Nation(0, "None"));
    game->AddNation(new Nation(1, "Player"));
    auto* ship = static_cast<ShipEntity*>(Vision::Game.CreateEntity("ShipEntity", VisVector_cl(0, 0, 0)));
    shipRecord = std::make_unique<ShipStats>();
    shipRecord->SetPlayerShip(true);
    ship->SetNation(1);
    ship->SetStats(shipRecord.get());
    game->GetNation(1)->AddShip(ship);
  }

  GuiTestEnvironment env;
  GUIManager* gui = nullptr;
  RadarManager* radar = RadarManager::GetInstance();
  UnitEntity* hero = nullptr;
  std::unique_ptr<ShipStats> shipRecord;
};

TEST_F(RadarManagerTest, OneMarkerPerEntityAndTheAttackAlertReplacesTheSelectionMark) {
  SoundManager::GetInstance()->AddSound(PIRATE_HERO, SOUND_UNDER_ATTACK, "sounds\\order_03.wav", false);
  UnitEntity* unit = MakeUnit(kRight);
  radar->Add(unit, TRACK_SELECTED_UNIT);
  radar->Add(unit, TRACK_SELECTED_UNIT);
  ASSERT_EQ(radar->GetNumMarkers(), 1);
  ASSERT_EQ(gui->GetRadarIndicators().size(), 1u);
  const FrameRadar* selection = radar->GetMarker(0)->indicator;
  ASSERT_NE(selection, nullptr);
  EXPECT_EQ(radar->GetMarker(0)->kind, TRACK_SELECTED_UNIT);

  radar->Add(unit, TRACK_UNIT_UNDER_ATTACK);
  ASSERT_EQ(radar->GetNumMarkers(), 1);
  EXPECT_EQ(radar->GetMarker(0)->kind, TRACK_UNIT_UNDER_ATTACK);
  EXPECT_NE(radar->GetMarker(0)->indicator, selection);
  EXPECT_EQ(UnderAttackPlays(), 1);
  // The replaced indicator goes after the GUI update.
  env.Frame();
  EXPECT_EQ(gui->GetRadarIndicators().size(), 1u);

  // Back to a selection mark: the alert stays.
  radar->Add(unit, TRACK_SELECTED_UNIT);
  EXPECT_EQ(radar->GetMarker(0)->kind, TRACK_UNIT_UNDER_ATTACK);
  EXPECT_EQ(UnderAttackPlays(), 1);

  radar->Remove(unit);
  EXPECT_EQ(radar->GetNumMarkers(), 0);
  radar->Remove(unit);  // none left: nothing
  radar->Add(nullptr, TRACK_TARGET);
  env.Frame();
  EXPECT_EQ(radar->GetNumMarkers(), 0);
  EXPECT_TRUE(gui->GetRadarIndicators().empty());
}

TEST_F(RadarManagerTest, WithoutAGuiNothingIsMarked) {
  GUIManager::CleanInstance();
  radar->Add(MakeUnit(), TRACK_TARGET);
  radar->Add(VisVector_cl(1, 2, 3));
  EXPECT_EQ(radar->GetNumMarkers(), 0);
}

TEST_F(RadarManagerTest, AnArrowPointsFromTheCentreTowardsItsUnitOnTheBorder) {
  struct Case {
    const char* what;
    VisVector_cl at;
    float rotation, x, y;  // the indicator's centre
  } cases[] = {
      {"above", kAbove, 0.0f, 640.0f, 31.0f},
      {"below", kBelow, 180.0f, 640.0f, 720.0f - 31.0f},
      {"right", kRight, 90.0f, 1280.0f - 31.0f, 360.0f},
      // Behind the camera: out on the side it lies, below the screen right behind.
      {"behind, to the left", VisVector_cl(-100, 50, 0), 270.0f, 31.0f, 360.0f},
      {"right behind", VisVector_cl(-100, 0, 0), 180.0f, 640.0f, 720.0f - 31.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UnitEntity* unit = MakeUnit(c.at);
    radar->Add(unit, TRACK_SELECTED_UNIT);
    Update();
    const RadarMarker* marker = radar->FindMarker(unit);
    ASSERT_NE(marker, nullptr);
    EXPECT_NEAR(marker->arrowRotation, c.rotation, 0.01f);
    EXPECT_NEAR(TopLeft(marker->indicator).d_x, c.x - 32.0f, 0.5f);
    EXPECT_NEAR(TopLeft(marker->indicator).d_y, c.y - 32.0f, 0.5f);
    EXPECT_TRUE(marker->indicator->GetUnit()->isVisible());
    radar->Remove(unit);
  }
}

TEST_F(RadarManagerTest, TargetsOnScreenShowTheCloseMarkerAndTheAttackAlertEndsOnScreen) {
  UnitEntity* target = MakeUnit(kAhead);
  UnitEntity* attacked = MakeUnit(kAbove);
  radar->Add(target, TRACK_TARGET);
  radar->Add(attacked, TRACK_UNIT_UNDER_ATTACK);
  Update();
  const FrameRadar* onScreen = radar->FindMarker(target)->indicator;
  EXPECT_TRUE(onScreen->GetCloseMarker()->isVisible());
  EXPECT_FALSE(onScreen->GetCross()->isVisible());
  EXPECT_NEAR(TopLeft(onScreen).d_x, 640.0f - 32.0f, 0.5f);
  const FrameRadar* alert = radar->FindMarker(attacked)->indicator;
  EXPECT_TRUE(alert->GetUnitGlow()->isVisible());

  // Off screen the target's cross shows; on screen the alert is gone.
  target->SetPosition(kBelow);
  attacked->SetPosition(kAhead);
  Update();
  EXPECT_TRUE(onScreen->GetCross()->isVisible());
  EXPECT_FALSE(onScreen->GetCloseMarker()->isVisible());
  EXPECT_EQ(radar->FindMarker(attacked), nullptr);
  EXPECT_EQ(gui->GetRadarIndicators().size(), 1u);
}

TEST_F(RadarManagerTest, TheBorderFollowsAChangeOfResolution) {
  radar->Update();
  EXPECT_FLOAT_EQ(radar->GetBorder().corners[2].x, 1280.0f - 31.0f);
  // The player picks another size in the options; applying it changes the mode.
  const std::filesystem::path documents =
      std::filesystem::temp_directory_path() / ("radar_settings_" + std::to_string(getpid()));
  ScopedEnv docsEnv("ENGINE_DOCUMENTS_DIR", documents.c_str());
  VisMainApp::GetInstance()->m_videoConfig.m_bWaitVRetrace = true;
  Vision::Game.GetDictionary().Set("Quality_0", "1600x900x60");
  const bool changed = SettingsManager::GetInstance()->ApplyResolution(true);
  SettingsManager::CleanInstance();
  VisMainApp::CleanInstance();
  Vision::Game.GetDictionary().DeleteAll();
  std::filesystem::remove_all(documents);
  ASSERT_TRUE(changed);
  ASSERT_EQ(VVideo::GetCurrentWidth(), 1600);
  radar->Update();
  EXPECT_FLOAT_EQ(radar->GetBorder().corners[2].x, 1600.0f - 31.0f);
  EXPECT_FLOAT_EQ(radar->GetBorder().corners[2].y, 900.0f - 31.0f);
  EXPECT_FLOAT_EQ(radar->GetBorder().centreX, 800.0f);
}

// Towns stand on the world map; every other scene hides them (and holds no town of
// its own on the map's chart): a mission's town is pointed to on the world map only.
TEST_F(RadarManagerTest, ATownIsPointedToOnTheWorldMapOnly) {
  SailPlayerShip();
  TownEntity* town = static_cast<TownEntity*>(Vision::Game.CreateEntity("TownEntity", kRight));
  UnitEntity* unit = MakeUnit(kBelow);
  radar->Add(town, TRACK_TARGET);
  radar->Add(unit, TRACK_TARGET);
  const FrameRadar* townCross = radar->FindMarker(town)->indicator;
  const FrameRadar* unitCross = radar->FindMarker(unit)->indicator;
  struct Step {
    int location;
    bool townShown;
  } steps[] = {{0, true}, {2, false}, {1, false}, {0, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.location);
    GameManager::GetInstance()->SetLocation(step.location);
    Update();
    EXPECT_EQ(townCross->GetRootWindow()->isVisible(), step.townShown);
    EXPECT_EQ(radar->FindMarker(town)->onBorder, step.townShown);
    // Anything else is pointed to wherever it is.
    EXPECT_TRUE(unitCross->GetRootWindow()->isVisible());
    EXPECT_TRUE(unitCross->GetCross()->isVisible());
  }
  EXPECT_TRUE(townCross->GetCross()->isVisible());
}

// Markers on the screen border stay off the HUD's panels (the sea HUD's panel at the
// lower left, the tool bar's Menu button at the lower right) and off each other:
// the sea radar's indicators and the land radar's masks alike.
TEST_F(RadarManagerTest, BorderMarkersKeepClearOfTheHudsPanelsAndOfEachOther) {
  SailPlayerShip();
  GameManager::GetInstance()->SetLocation(0);
  gui->ShowFrame(WT_BATTLE_HUD);
  gui->ShowToolbar();
  env.Frame();
  std::vector<ScreenRect> panels;
  gui->CollectHudPanels(panels);
  const CEGUI::Window* seaPanel = gui->FindWindowA(WT_BATTLE_HUD)->GetRootWindow()->getChild("Window/BackGround");
  const CEGUI::Window* menu = gui->GetToolbar()->GetRootWindow()->getChild("Window/ButtonOptions");
  ASSERT_TRUE(seaPanel && menu);
  for (const ScreenRect& wanted : {Drawn(seaPanel), Drawn(menu)}) {
    bool found = false;
    for (const ScreenRect& panel : panels)
      found |= panel.left == wanted.left && panel.top == wanted.top && panel.right == wanted.right;
    EXPECT_TRUE(found) << wanted.left << ", " << wanted.top;
  }

  // Down and to the left, behind the sea HUD's panel; down and to the right,
  // behind the Menu button; three more straight below, on one spot of the border.
  const VisVector_cl lowerLeft(100, 300, -150), lowerRight(100, -700, -380);
  std::vector<UnitEntity*> targets = {MakeUnit(lowerLeft), MakeUnit(lowerRight)};
  for (int i = 0; i < 3; ++i) targets.push_back(MakeUnit(kBelow));
  for (UnitEntity* target : targets) radar->Add(target, TRACK_TARGET);
  const std::vector<ScreenRect> signs = PlaceLandSigns({MakeUnit(lowerLeft), MakeUnit(kBelow), MakeUnit(kBelow)});

  std::vector<ScreenRect> drawn;
  for (UnitEntity* target : targets) {
    ASSERT_TRUE(radar->FindMarker(target)->onBorder);
    drawn.push_back(Drawn(radar->FindMarker(target)->indicator));
  }
  drawn.insert(drawn.end(), signs.begin(), signs.end());
  for (size_t i = 0; i < drawn.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(drawn[i].Overlaps(Drawn(seaPanel)));
    EXPECT_FALSE(drawn[i].Overlaps(Drawn(menu)));
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(drawn[i].Overlaps(drawn[j])) << "with " << j;
    // Still on the screen's edge: within the border's reach of it.
    EXPECT_TRUE(drawn[i].top < 40.0f || drawn[i].bottom > 680.0f || drawn[i].left < 40.0f || drawn[i].right > 1240.0f);
  }
  // The indicator behind the panel moved up the left edge to the nearest clear place:
  // just above the panel.
  EXPECT_LT(drawn[0].left, 40.0f);
  EXPECT_LE(drawn[0].bottom, Drawn(seaPanel).top);
  EXPECT_GT(drawn[0].bottom, Drawn(seaPanel).top - 8.0f);
}

// A conversation's banners cover the top and the bottom of the screen and its line
// a stretch of the left edge: the signs of the places beyond them stand just clear
// of the banners, where they point, and off the line.
TEST_F(RadarManagerTest, BorderMarkersStandClearOfAConversationsBannersAndLine) {
  SailPlayerShip();
  GameManager::GetInstance()->SetLocation(0);
  gui->ShowFrame(WT_SPEECH_FRAME);
  FrameSpeechWindow* line = gui->ShowSpeechWindow(5.0f);
  ASSERT_NE(line, nullptr);
  // The banners slide in over a fifth of a second; the line fades in.
  for (int i = 0; i < 4; ++i) env.Frame();
  const CEGUI::Window* banners = gui->FindWindowA(WT_SPEECH_FRAME)->GetRootWindow();
  const ScreenRect up = Drawn(banners->getChild("BG/BannerUp"));
  const ScreenRect down = Drawn(banners->getChild("BG/BannerDown"));
  const ScreenRect box = Drawn(line->GetRootWindow());
  ASSERT_TRUE(line->GetRootWindow()->isVisible());
  ASSERT_GT(up.bottom, 90.0f) << "the top banner is in";
  ASSERT_LT(down.top, 630.0f) << "the bottom banner is in";

  const VisVector_cl left(100, 1000, 0);
  const std::vector<ScreenRect> drawn = PlaceLandSigns({MakeUnit(kAbove), MakeUnit(kBelow), MakeUnit(left)});
  ASSERT_EQ(drawn.size(), 3u);
  for (size_t i = 0; i < drawn.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(drawn[i].Overlaps(up));
    EXPECT_FALSE(drawn[i].Overlaps(down));
    EXPECT_FALSE(drawn[i].Overlaps(box));
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(drawn[i].Overlaps(drawn[j])) << "with " << j;
    EXPECT_TRUE(drawn[i].left >= -16.0f && drawn[i].top >= 0.0f && drawn[i].right <= 1296.0f && drawn[i].bottom <= 720.0f);
  }
  // Above and below the middle of the screen: just inside the banners, still in the
  // middle; the one on the left, off the line, still on the left edge.
  EXPECT_NEAR(drawn[0].top, up.bottom, 1.0f);
  EXPECT_NEAR(0.5f * (drawn[0].left + drawn[0].right), 640.0f, 40.0f);
  EXPECT_NEAR(drawn[1].bottom, down.top, 1.0f);
  EXPECT_NEAR(0.5f * (drawn[1].left + drawn[1].right), 640.0f, 40.0f);
  EXPECT_LT(drawn[2].left, 40.0f);
}

TEST_F(RadarManagerTest, AClickOnAUnitIndicatorMakesTheCameraFollowIt) {
  UnitEntity* unit = MakeUnit(kAbove);
  radar->Add(unit, TRACK_SELECTED_UNIT);
  radar->Add(VisVector_cl(1, 2, 3));
  FrameRadar* unitIndicator = radar->FindMarker(unit)->indicator;
  FrameRadar* positionIndicator = radar->GetMarker(1)->indicator;

  // No camera in the scene: nothing.
  radar->UnitClickedToBeFollowed(unitIndicator);
  EXPECT_EQ(RtsManager::GlobalManager().GetFollowedUnit(), nullptr);

  VisBaseEntity_cl* camera = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 50));
  camera->SetEntityKey("CameraEntity");
  auto* recorder = new MessageRecorder();
  camera->AddComponent(recorder);
  radar->UnitClickedToBeFollowed(positionIndicator);  // not a unit
  EXPECT_EQ(recorder->Count(VIS_MSG_USER_CAMERA_FOLLOW_START), 0);

  CEGUI::WindowEventArgs args(unitIndicator->GetUnitImage());
  unitIndicator->GetUnitImage()->fireEvent(CEGUI::PushButton::EventClicked, args);
  EXPECT_EQ(RtsManager::GlobalManager().GetFollowedUnit(), unit);
  EXPECT_EQ(recorder->Count(VIS_MSG_USER_CAMERA_FOLLOW_START), 1);
  EXPECT_TRUE(GameManager::GetInstance()->GetFollowCameraState());
}

TEST_F(RadarManagerTest, TheLoadingScreenHidesEveryIndicatorAndLandMarkerUntilItHasGone) {
  UnitEntity* unit = MakeUnit(kRight);
  radar->Add(unit, TRACK_SELECTED_UNIT);
  LandRadarManager::GetInstance()->Add(unit, "gui\\textures\\radar\\LandRadarMarker.png");
  Update();
  const FrameRadar* indicator = radar->GetMarker(0)->indicator;
  VisScreenMask_cl* mask = LandRadarManager::GetInstance()->GetMarker(0)->mask;
  ASSERT_TRUE(indicator->GetRootWindow()->isVisible());
  ASSERT_TRUE(mask->IsVisible());

  gui->ShowLoadingScreen();
  EXPECT_FALSE(indicator->GetRootWindow()->isVisible());
  EXPECT_FALSE(mask->IsVisible());
  gui->HideLoadingScreen(100.0f, 0.0f);
  for (int i = 0; i < 5 && gui->IsLoadingScreenVisible(); ++i) env.Frame();
  ASSERT_FALSE(gui->IsLoadingScreenVisible());
  EXPECT_TRUE(indicator->GetRootWindow()->isVisible());
  EXPECT_TRUE(mask->IsVisible());
}

TEST_F(RadarManagerTest, PositionsAreMarkedOnceAndAResetDropsEveryMarker) {
  UnitEntity* unit = MakeUnit();
  radar->Add(VisVector_cl(1, 2, 3));
  radar->Add(VisVector_cl(1, 2, 3));
  radar->Add(VisVector_cl(1, 2, 4));
  radar->Add(unit, TRACK_TARGET);
  ASSERT_EQ(radar->GetNumMarkers(), 3);
  EXPECT_EQ(radar->GetMarker(0)->entity, nullptr);
  EXPECT_EQ(radar->GetMarker(0)->kind, TRACK_TARGET);

  radar->Remove(VisVector_cl(1, 2, 3));
  radar->Remove(VisVector_cl(9, 9, 9));
  ASSERT_EQ(radar->GetNumMarkers(), 2);
  EXPECT_EQ(radar->GetMarker(0)->position.z, 4.0f);

  radar->ResetTracking();
  EXPECT_EQ(radar->GetNumMarkers(), 0);
  env.Frame();
  EXPECT_TRUE(gui->GetRadarIndicators().empty());
}

// A marked place and a marked entity standing on it are two targets: marking or
// unmarking the place never takes the entity's marker for the place's.
TEST_F(RadarManagerTest, APlaceWhereAMarkedUnitStandsIsMarkedAndUnmarkedOnItsOwn) {
  UnitEntity* unit = MakeUnit(kAhead);
  radar->Add(unit, TRACK_SELECTED_UNIT);
  radar->Add(kAhead);
  ASSERT_EQ(radar->GetNumMarkers(), 2);
  EXPECT_EQ(radar->GetMarker(1)->entity, nullptr);

  radar->Remove(kAhead);
  ASSERT_EQ(radar->GetNumMarkers(), 1);
  EXPECT_EQ(radar->GetMarker(0)->entity, unit);
  radar->Remove(kAhead);
  EXPECT_EQ(radar->GetNumMarkers(), 1);
}

TEST_F(RadarManagerTest, DestroyedEntitiesLeaveTheRadar) {
  UnitEntity* gone = MakeUnit();
  UnitEntity* kept = MakeUnit();
  radar->Add(gone, TRACK_SELECTED_UNIT);
  radar->Add(kept, TRACK_TARGET);
  LandRadarManager::GetInstance()->Add(gone, "gui\\textures\\radar\\LandRadarMarker.png");
  gone->Remove();
  Vision::Game.FreeRemovedEntities();
  ASSERT_EQ(radar->GetNumMarkers(), 1);
  EXPECT_EQ(radar->GetMarker(0)->entity, kept);
  EXPECT_EQ(radar->FindMarker(gone), nullptr);
  EXPECT_EQ(LandRadarManager::GetInstance()->GetNumMarkers(), 0);
  env.Frame();
  EXPECT_EQ(gui->GetRadarIndicators().size(), 1u);
}

TEST_F(RadarManagerTest, TheNearestBlueprintFollowsTheSmallestReportedDistance) {
  UnitEntity* a = MakeUnit();
  UnitEntity* b = MakeUnit();
  EXPECT_FLOAT_EQ(radar->GetNearestBlueprintDistance(), 100000.0f);
  EXPECT_FLOAT_EQ(radar->PollBlueprintDistance(nullptr, 5.0f), -1.0f);
  EXPECT_FLOAT_EQ(radar->PollBlueprintDistance(a, 300.0f), 300.0f);  // the first is tracked
  EXPECT_FLOAT_EQ(radar->PollBlueprintDistance(b, 400.0f), 300.0f);  // farther: a stays
  EXPECT_FLOAT_EQ(radar->PollBlueprintDistance(a, 500.0f), 500.0f);  // the tracked one moved away
  EXPECT_FLOAT_EQ(radar->PollBlueprintDistance(b, 400.0f), 400.0f);  // now b is nearer
  EXPECT_EQ(radar->GetNearestBlueprint(), b);

  // A blueprint destroyed without being collected no longer holds the place.
  b->Remove();
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(radar->GetNearestBlueprint(), nullptr);
  EXPECT_FLOAT_EQ(radar->GetNearestBlueprintDistance(), 100000.0f);
  EXPECT_FLOAT_EQ(radar->PollBlueprintDistance(a, 600.0f), 600.0f);
}

}  // namespace
