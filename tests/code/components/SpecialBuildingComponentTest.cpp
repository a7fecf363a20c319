// Enterable buildings: who counts for the entering range and where it ends, the
// highlight, entering (mansion rule, construction plots, message 158), the name
// tag and the save block.
#include "code/components/BuildingFixture.h"

#include "support/ArchiveRoundTrip.h"

#include "components/BuildableBuildingComponent.h"
#include "components/SpecialBuildingComponent.h"
#include "gui/CeguiCompat.h"
#include "gui/FrameBuildingInfo.h"
#include "gui/FrameConstruct.h"
#include "util/ComponentSetup.h"

#include "engine/base/VArchive.h"
#include "engine/core/VisRenderContext.h"
#include "engine/core/VisVisibilityCollector.h"

namespace {

using archive_test::ByteWriter;
using archive_test::Bytes;

// The tavern model is 10 x 8: its box ends 5 units from its centre along x.
constexpr float kHalfLength = 5.0f;

// MakeEnterable builds a fresh tavern-model building for each call, stores it in building, and
// returns its component; out optionally receives the same building.
class SpecialBuildingTest : public BuildingFixture {
 protected:
  SpecialBuildingComponent* MakeEnterable(WINDOW_TYPES type, BuildingBaseEntity** out = nullptr) {
    building = MakeBuilding("scripts\\buildings\\tavern.lua", "models\\buildings\\tavern.model");
    auto* special = new SpecialBuildingComponent();
    special->SetWindowType(type);
    EXPECT_TRUE(building->AddComponent(special));
    if (out) *out = building;
    return special;
  }
  BuildingBaseEntity* building = nullptr;
};

TEST_F(SpecialBuildingTest, OnlyBuildingsTakeIt) {
  SpecialBuildingComponent special;
  VString reason;
  // A unit entity is refused with the building-only text, while a building with no script and no
  // model is accepted.
  EXPECT_EQ(special.CanAttachToObject(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(0, 0, 0)), reason), 0);
  EXPECT_STREQ(reason.AsChar(), "Component can only be added to instances of BuildingBaseEntity or derived classes.");
  EXPECT_EQ(special.CanAttachToObject(MakeBuilding("", nullptr), reason), 1);
}

TEST_F(SpecialBuildingTest, WhoCountsForTheEnteringRange) {
  struct Case {
    WINDOW_TYPES type;
    UnitKind unit;
    float gap;  // distance of the unit to the building's box
    bool inRange;
  };
  // Unit buildings take heroes and characters but not a plain unit, and the tavern takes a
  // character but not a hero. The range is strictly less than the entering distance of 2.0: a gap
  // of 1.5 is in, while 2.0 and 2.5 are out.
  const Case cases[] = {
      {WT_BASIC_UNIT_BUILDING, HERO, 1.5f, true},      {WT_ADVANCED_UNIT_BUILDING, HERO, 1.5f, true},
      {WT_SPECIAL_UNIT_BUILDING, CHARACTER, 1.5f, true}, {WT_BASIC_UNIT_BUILDING, PLAIN, 1.5f, false},
      {WT_TAVERN, HERO, 1.5f, false},                  {WT_TAVERN, CHARACTER, 1.5f, true},
      {WT_TAVERN, CHARACTER, 2.0f, false},  // exactly at the entering distance: out
      {WT_BASIC_UNIT_BUILDING, HERO, 2.5f, false},
  };
  for (const Case& c : cases) {
    SpecialBuildingComponent* special = MakeEnterable(c.type);
    // The unit is placed kHalfLength+gap from the centre, so gap is its distance from the box
    // face.
    UnitEntity* unit = MakeUnit(c.unit, kHalfLength + c.gap);
    Frames(1);
    EXPECT_EQ(special->IsInRange(), c.inRange) << c.type << " " << c.unit << " " << c.gap;
    // The highlight follows the range, and when it is on it uses the component's own colour.
    EXPECT_EQ(Highlighted(building), c.inRange);
    if (c.inRange) {
      EXPECT_EQ(VEntityHighlightManager::GetInstance()->GetHighlightColour(building),
                SpecialBuildingComponent::kHighlightColour);
      // EnterBuilding succeeds only for a unit that counts as in range.
      EXPECT_TRUE(special->EnterBuilding());
    } else {
      EXPECT_FALSE(special->EnterBuilding());
    }
    // Walking away takes the highlight off.
    unit->SetPosition(VisVector_cl(50, 0, 0));
    Frames(1);
    EXPECT_FALSE(Highlighted(building));
    // The building and the unit are both removed so that the next case starts with neither.
    building->Remove();
    RemoveUnit(unit);
  }
}

TEST_F(SpecialBuildingTest, TheMansionOpensOnlyForANationWithMissions) {
  SpecialBuildingComponent* special = MakeEnterable(WT_PIRATE_MANSION);
  MakeUnit(CHARACTER, kHalfLength + 1.0f);
  Frames(1);
  ASSERT_TRUE(special->IsInRange());
  // Scene type 3 selects nation 3, the nation whose mansion flag is closed below.
  TownManager::GetInstance()->GetCurrentTownInfo().sceneType = 3;
  MissionManager::GlobalManager().InitializeMissions();
  MissionManager::GlobalManager().LoadFactionMissions();
  ASSERT_FALSE(MissionManager::GlobalManager().GetFactionMissions().empty());
  EXPECT_FALSE(special->EnterBuilding()) << "the corsairs' only mission is not open yet";
  // Opening mission 10 is what lets the mansion open.
  MissionManager::GlobalManager().OpenFactionMissionById(10);
  EXPECT_TRUE(special->EnterBuilding());
  GameManager::GetInstance()->GetNation(3)->SetMansionAccessible(false);
  EXPECT_FALSE(special->EnterBuilding()) << "a closed mansion";
  // A scene type with no nation in the table, 40 or -1, refuses entry.
  for (int sceneType : {40, -1}) {
    TownManager::GetInstance()->GetCurrentTownInfo().sceneType = sceneType;
    EXPECT_FALSE(special->EnterBuilding()) << "a town of no nation in the table: " << sceneType;
  }
}

TEST_F(SpecialBuildingTest, AConstructionPlotOpensItsDialogOnlyWhileNothingIsBuilt) {
  SpecialBuildingComponent* special = MakeEnterable(WT_SHIPYARD);
  auto* buildable = new BuildableBuildingComponent();
  // A 60 s build time keeps the construction running through the rest of the test.
  buildable->SetBuildTime(60.0f);
  ASSERT_TRUE(building->AddComponent(buildable));
  UnitEntity* character = MakeUnit(CHARACTER, kHalfLength + 1.0f);
  Frames(1);
  ASSERT_TRUE(buildable->CanConstruct());

  // Message 158 is how a unit arriving at the building enters it.
  building->SendMsg(158);
  auto* dialog = dynamic_cast<FrameConstruct*>(gui->FindWindowA(WT_CONSTRUCT));
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->GetRootWindow()->isVisible());
  gui->CloseWindow(WT_CONSTRUCT, true);

  building->SendMsg(203);
  // The test asserts that the building is under construction after message 203.
  ASSERT_TRUE(buildable->IsContructing());
  Frames(1);
  // While building is under way, entering still succeeds but opens neither the construct nor the
  // shipyard window.
  EXPECT_TRUE(special->EnterBuilding()) << "entered, but nothing opens";
  EXPECT_EQ(gui->FindWindowA(WT_CONSTRUCT), nullptr);
  EXPECT_EQ(gui->FindWindowA(WT_SHIPYARD), nullptr);
  (void)character;
}

TEST_F(SpecialBuildingTest, LeavingTheBuildingClosesItsScreen) {
  // The building screens come later; any frame kind shows the rule.
  SpecialBuildingComponent* special = MakeEnterable(WT_CONSTRUCT);
  // ExitBuilding with nothing open must change nothing.
  special->ExitBuilding();  // nothing open: nothing happens
  gui->ShowFrame(WT_CONSTRUCT);
  BaseWindow* screen = gui->FindWindowA(WT_CONSTRUCT);
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(gui->GetCurrentFrame(), screen);
  // Closing only asks the frame to be removed and clears the current frame. The frame itself goes
  // on the next scene frame.
  special->ExitBuilding();
  EXPECT_EQ(gui->GetCurrentFrame(), nullptr);
  EXPECT_TRUE(screen->isRequestingRemove());
  SceneFrame();
  EXPECT_EQ(gui->FindWindowA(WT_CONSTRUCT), nullptr);

  // Another kind's screen stays.
  gui->ShowFrame(WT_FADE_OUT);
  // ExitBuilding closes only a frame of its own window type; the fade-out frame stays up.
  special->ExitBuilding();
  ASSERT_NE(gui->GetCurrentFrame(), nullptr);
  EXPECT_FALSE(gui->GetCurrentFrame()->isRequestingRemove());
}

// ---- the name tag ----------------------------------------------------------------------

class NameTagTest : public SpecialBuildingTest {
 protected:
  void SetUp() override {
    SpecialBuildingTest::SetUp();
    context = VisRenderContext_cl::GetMainRenderContext();
    // The camera stands at (-60,0,3) with no rotation, and the tavern at the origin is in view.
    context->SetCameraPosition(VisVector_cl(-60, 0, 3));
    context->SetCameraRotation(VisMatrix3x3_cl());
  }
  void TearDown() override {
    // Keys and the seen list are reset so that an injected key or a seen entity does not carry
    // over into later tests.
    Vision::Key.Reset();
    context->GetVisibilityCollector()->Clear();
    SpecialBuildingTest::TearDown();
  }
  // Puts the entity on the collector's visible list as if the camera had seen it.
  void Seen(VisBaseEntity_cl* entity) { context->GetVisibilityCollector()->m_entities.push_back(entity); }
  VisRenderContext_cl* context = nullptr;
};

TEST_F(NameTagTest, ShowsTheNameAtTheBoxTopWhileTheKeyIsHeldAndTheBuildingIsSeen) {
  SpecialBuildingComponent* special = MakeEnterable(WT_TAVERN);
  FrameBuildingInfo* tag = special->GetNameTag();
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->GetRootWindow()->getParent(), gui->GetBaseFrame());
  Seen(building);

  Frames(1);
  EXPECT_FALSE(tag->IsVisible()) << "the key is not held";
  EXPECT_TRUE(special->IsNameTagHidden());

  Vision::Key.InjectKey(SpecialBuildingComponent::kNameTagKey, -1, true);
  Frames(1);
  ASSERT_TRUE(tag->IsVisible());
  EXPECT_EQ(CeguiCompat::ToUtf8(tag->GetNameWindow()->getText()), "[font='Woodstamp-23']Tavern");
  float x = 0.0f, y = 0.0f;
  ASSERT_TRUE(context->Project2D(VisVector_cl(0, 0, 6), x, y)) << "the top of the tavern's box";
  const CEGUI::UVector2 at = tag->GetRootWindow()->getPosition();
  // The tag is placed 92 and 62 pixels up and left of the projected top of the box at (0,0,6).
  EXPECT_FLOAT_EQ(at.d_x.d_offset, x - 92.0f);
  EXPECT_FLOAT_EQ(at.d_y.d_offset, y - 62.0f);

  // Unseen, or hidden by its masks, or off screen: the tag goes.
  context->GetVisibilityCollector()->Clear();
  Frames(1);
  EXPECT_FALSE(tag->IsVisible()) << "not seen by the camera";
  Seen(building);
  building->SetVisibleBitmask(0);
  Frames(1);
  EXPECT_FALSE(tag->IsVisible()) << "hidden building";
  building->SetVisibleBitmask(0xffffffffu);
  Frames(1);
  EXPECT_TRUE(tag->IsVisible());
  // From (60,0,3) the tavern is behind the camera.
  context->SetCameraPosition(VisVector_cl(60, 0, 3));
  Frames(1);
  EXPECT_FALSE(tag->IsVisible()) << "behind the camera";
  context->SetCameraPosition(VisVector_cl(-60, 0, 3));
  Frames(1);
  ASSERT_TRUE(tag->IsVisible());
  // A 70 degree turn keeps the tavern in front but off the screen.
  context->SetCameraRotation(VisMath_cl::EulerToMatrix(70.0f, 0.0f, 0.0f));
  Frames(1);
  EXPECT_FALSE(tag->IsVisible()) << "in front, but beside the screen";
  context->SetCameraRotation(VisMatrix3x3_cl());
  context->SetCameraPosition(VisVector_cl(-60, 0, 3));
  Frames(1);
  EXPECT_TRUE(tag->IsVisible());

  Vision::Key.InjectKey(SpecialBuildingComponent::kNameTagKey, -1, false);
  Frames(1);
  EXPECT_FALSE(tag->IsVisible()) << "the key was let go";

  // The component leaving takes the tag off the root sheet.
  CEGUI::Window* root = tag->GetRootWindow();
  // Removing the component takes the tag off the root sheet. The test then disposes of the
  // component itself, since the building no longer holds it.
  building->RemoveComponent(special);
  EXPECT_EQ(special->GetNameTag(), nullptr);
  EXPECT_FALSE(gui->GetBaseFrame()->isChild(root));
  special->DisposeObject();
}

TEST_F(NameTagTest, WithoutTheRootSheetTheTagIsNotAdded) {
  // With the GUI manager gone before the component is added, the tag cannot be made and a failure
  // is logged.
  gui->DeInitLayouts();
  GUIManager::CleanInstance();
  log.Clear();
  SpecialBuildingComponent* special = MakeEnterable(WT_TAVERN);
  EXPECT_EQ(special->GetNameTag(), nullptr);
  EXPECT_TRUE(log.Contains("Failed to ADD Name tag"));
  Vision::Key.InjectKey(SpecialBuildingComponent::kNameTagKey, -1, true);
  Seen(building);
  Frames(2);
  // With no tag, even a held key and a seen building leave the hidden flag false.
  EXPECT_FALSE(special->IsNameTagHidden());
}

// The program ends in a town: the GUI goes before the world, and with it the tag's
// window, so the building's end has nothing to take off and warns of nothing.
TEST_F(NameTagTest, AGuiShutDownFirstLeavesTheBuildingsEndQuiet) {
  SpecialBuildingComponent* special = MakeEnterable(WT_TAVERN);
  ASSERT_NE(special->GetNameTag(), nullptr);
  // The GUI is shut down after the tag exists, so removing the component afterwards must not log a
  // failed removal.
  gui->DeInitLayouts();
  GUIManager::CleanInstance();
  log.Clear();
  building->RemoveComponent(special);
  EXPECT_EQ(special->GetNameTag(), nullptr);
  EXPECT_FALSE(log.Contains("Failed to REMOVE"));
  special->DisposeObject();
}

// ---- the save block -------------------------------------------------------------------

TEST_F(SpecialBuildingTest, TheBlockCarriesTheWindowTypeAndTheDistance) {
  SpecialBuildingComponent* special = MakeEnterable(WT_SHIPYARD);
  // The entering distance of 3.5 is set so the round trip shows it is carried and not just left at
  // the 2.0 default.
  special->SetEnteringDistance(3.5f);
  SpecialBuildingComponent fresh;
  ASSERT_TRUE(archive_test::RoundTripSerialize(*special, fresh));
  EXPECT_EQ(fresh.GetWindowType(), WT_SHIPYARD);
  EXPECT_FLOAT_EQ(fresh.GetEnteringDistance(), 3.5f);

  // Version 1 keeps the editor's values; a damaged block changes nothing.
  struct Case {
    Bytes block;
    bool ok;
  };
  const Case cases[] = {
      {ByteWriter().Str("ARCH").U8(1).Str("EOA").Get(), true},
      {ByteWriter().Str("ARCH").U8(2).I32(7).F32(9.0f).Str("EOB").Get(), false},
      {ByteWriter().Str("ARCH").U8(3).Get(), false},
  };
  for (const Case& c : cases) {
    SpecialBuildingComponent reader;
    reader.SetWindowType(WT_TAVERN);
    archive_test::ReadArchive ar(c.block);
    EXPECT_EQ(reader.SerializeX(*ar), c.ok);
    EXPECT_EQ(reader.GetWindowType(), WT_TAVERN);
    EXPECT_FLOAT_EQ(reader.GetEnteringDistance(), 2.0f);
  }
}

}  // namespace
