// The stronghold's screens in the stronghold scene itself: the three unit
// buildings' barracks screen (opening, hiring into a free slot, replenishing,
// disbanding, the money rule, units of other kinds, where the recruits come out,
// the unit's description within its label) and the construction dialog of
// the free plot (Yes builds and charges, No changes nothing, a short purse is
// refused by the handler too).
#include "code/gui/GuiFrameTesting.h"

#include "Managers/AchievementManager.h"
#include "Managers/ArtifactManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/LocalizationTable.h"
#include "Managers/SaveGameManager.h"
#include "Managers/TownManager.h"
#include "Managers/TutorialManager.h"
#include "components/BuildableBuildingComponent.h"
#include "components/InfantryPathComponent.h"
#include "components/SpecialBuildingComponent.h"
#include "components/UnitBuildingSpawnerComponent.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/RtsManager.h"
#include "core/ScriptBindings.h"
#include "entities/BuildingBaseEntity.h"
#include "entities/HeroUnitRecord.h"
#include "entities/PlayerStats.h"
#include "entities/SoldierEntity.h"
#include "entities/UnitEntity.h"
#include "entities/UnitEntityTemplate.h"
#include "gui/CeguiCompat.h"
#include "gui/FrameBarracks.h"
#include "gui/FrameConstruct.h"
#include "support/ScratchSaveFolder.h"
#include "util/MathTools.h"

#include "engine/Vision.h"
#include "engine/core/VisParticleGroupManager.h"
#include "engine/sound/VSoundManager.h"
#include "engine/sound/VSoundObject.h"
#include "engine/sound/VSoundResource.h"

#include <CEGUI/LeftAlignedRenderedString.h>
#include <CEGUI/RenderedStringWordWrapper.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Loads the pirate stronghold scene with the player's hero spawned and selected. Its helpers open
// a unit building's screen, read widget texts and properties, and hurry a spawner until its
// recruits are out.
class StrongholdScreensTest : public GuiFrameTest {
 protected:
  // The game systems are brought up before the stronghold scene is loaded: a scratch save folder,
  // a physics module set as the instance, the sound manager flagged as initialised, the Lua
  // bindings, the RTS and game managers, and location 1.
  void SetUp() override {
    GuiFrameTest::SetUp();
    documents = std::make_unique<ScratchSaveFolder>();
    physics = std::make_unique<vPhysXModule>();
    vPhysXModule::SetInstance(physics.get());
    VSoundManager::GlobalManager().SetInitialized(true);
    RegisterLuaBindings();
    RtsManager::GlobalManager().OneTimeInit();
    GameManager::GetInstance()->OneTimeInit();
    GameManager::GetInstance()->SetLocation(1);
    ASSERT_TRUE(Vision::LoadWorld("scenes\\stronghold_pirate\\stronghold_pirate.vscene"));
    // A screen opens over the current frame.
    gui->ShowFrame(WT_FADE_OUT);
    player = Session()->GetPlayer();
    ASSERT_NE(player, nullptr);
    // The hero is spawned at (-20,-10,0) and found again by the unique ID of the player's
    // character template.
    Session()->SpawnHero(player, VisVector_cl(-20, -10, 0));
    VisBaseEntity_cl* found =
        GameManager::GetInstance()->FindEntityByUniqueID(player->GetCharacterTemplate()->m_iUniqueID);
    ASSERT_NE(found, nullptr);
    character = static_cast<UnitEntity*>(found);
    ASSERT_TRUE(character->IsHero());
    // The player's own character, selected, as the scene's start makes him.
    Player* side = RtsManager::GlobalManager().GetPlayer();
    character->SetEntityKey("PlayerCharacter");
    side->UnitRemoved(character);
    side->AddPlayerUnit(character);
    side->DoSelection(character, true, false);
    ASSERT_EQ(side->GetPlayerCharacter(), character);
    // Every test starts with 1000 money unless it sets another amount.
    SetMoney(1000);
  }
  void TearDown() override {
    // Windows are closed and a scene frame runs, so their removal is done before the world is
    // unloaded. The managers are then taken down and the listed singletons cleaned.
    gui->CloseAllWindows();
    SceneFrame();
    Vision::LoadWorld(nullptr);
    Vision::Game.RemoveAllEntities();
    Vision::Game.FreeRemovedEntities();
    VisParticleGroupManager_cl::GlobalManager().RemoveAllEffects();
    GameManager::GetInstance()->OneTimeDeInit();
    GameManager::CleanInstance();
    RtsManager::GlobalManager().OneTimeDeInit();
    for (void (*clean)() : {&GameSessionManager::CleanInstance, &ArtifactManager::CleanInstance,
                            &AchievementManager::CleanInstance, &TutorialManager::CleanInstance,
                            &TownManager::CleanInstance, &SaveGameManagerProto::CleanInstance})
      clean();
    // The physics module is destroyed before the instance pointer is cleared. The sound manager is
    // marked uninitialised only after the GUI fixture's teardown, and the scratch save folder goes
    // last.
    physics.reset();
    vPhysXModule::SetInstance(nullptr);
    Vision::GetScriptManager()->Reset();
    GuiFrameTest::TearDown();
    VSoundManager::GlobalManager().SetInitialized(false);
    documents.reset();
  }

  static GameSessionManager* Session() { return GameSessionManager::GetInstance(); }
  // Adds the difference between the wanted and the current amount. From 1000, SetMoney(119) adds
  // -881.
  void SetMoney(int money) { player->AddMoney(money - player->GetMoney()); }

  // The screen of a unit building, opened and updated once with the character selected.
  FrameBarracks* Open(WINDOW_TYPES type) {
    // Get returns null when the frame cannot be made. Otherwise it is shown, and one scene frame
    // lets it fill its widgets for the selected hero.
    auto* frame = Get<FrameBarracks>(type);
    if (!frame) return nullptr;
    gui->ShowWindow(frame, nullptr);
    SceneFrame();
    return frame;
  }
  static std::string Text(const CEGUI::Window* window) {
    return window ? CeguiCompat::ToUtf8(window->getText()) : std::string("(none)");
  }
  // The second overload passes its arguments on to the localisation table, so formatted texts are
  // compared with the same formatting the screen uses.
  static std::string Localised(const char* key) { return CeguiCompat::ToUtf8(LocalizationTable::GetInstance()->GetText(key)); }
  template <class... A>
  static std::string Localised(const char* key, const A&... args) {
    return CeguiCompat::ToUtf8(LocalizationTable::GetInstance()->GetText(key, args...));
  }
  static std::string Property(CEGUI::Window* window, const char* name) {
    std::string value;
    CeguiCompat::GetProperty(window, name, value);
    return value;
  }
  static std::string Tooltip(CEGUI::Window* window) { return CeguiCompat::ToUtf8(window->getTooltipText()); }
  // A sound of that file started since the count of sound instances was before.
  static bool PlayedSince(int before, const char* file) {
    VSoundManager& sounds = VSoundManager::GlobalManager();
    // Only instances from index before onward are checked, so sounds started before the count was
    // taken are not counted. A match is any instance whose resource file name contains the given
    // name.
    for (int i = before; i < sounds.GetInstanceCount(); ++i)
      if (std::string(sounds.GetInstance(i)->GetResource()->GetFileName()).find(file) != std::string::npos) return true;
    return false;
  }
  // Frames with the scene's think functions until the spawner has raised all it was asked for.
  void SpawnAll(UnitBuildingSpawnerComponent* spawner) {
    // A wait of 0.05 with no random part lets the spawner raise its soldiers within a few frames.
    // The loop stops after 200 frames even if spawning goes on, and a last scene frame lets the
    // screen show the result.
    spawner->SetSpawnWaitTime(0.05f);
    spawner->SetSpawnWaitTimeRandom(0.0f);
    for (int i = 0; i < 200 && spawner->IsSpawning(); ++i) {
      SceneFrame();
      Vision::Game.RunThinkFunctions();
      Vision::Game.FreeRemovedEntities();
    }
    SceneFrame();
  }
  // Rocketeers hired at the war lodge, then the barracks screen, where they are a
  // unit of another kind in slot 0.
  FrameBarracks* OpenBarracksOverRocketeers(UnitEntity** rocketeers) {
    // A click on hire at the war lodge takes a full rocketeer unit into the default first slot.
    FrameBarracks* lodge = Open(WT_SPECIAL_UNIT_BUILDING);
    if (!lodge) return nullptr;
    Click(lodge->GetHireButton());
    SpawnAll(lodge->GetSpawner());
    *rocketeers = player->GetUnitRecordCount() == 1 ? UnitOf(Record(0)) : nullptr;
    gui->CloseWindow(WT_SPECIAL_UNIT_BUILDING, false);
    SceneFrame();
    // The barracks screen is only opened once the rocketeers were found.
    return *rocketeers ? Open(WT_BASIC_UNIT_BUILDING) : nullptr;
  }
  HeroUnitRecord* Record(int i) const { return player->GetUnitRecord(i); }
  // Finds the living unit by its record template's unique ID, and gives null for a null record.
  static UnitEntity* UnitOf(const HeroUnitRecord* record) {
    return record ? SpawnerBaseComponent::FindUnit(record->m_pTemplate->m_iUniqueID) : nullptr;
  }

  std::unique_ptr<ScratchSaveFolder> documents;
  std::unique_ptr<vPhysXModule> physics;
  PlayerStats* player = nullptr;
  UnitEntity* character = nullptr;
};

TEST_F(StrongholdScreensTest, EachUnitBuildingOpensItsScreenWithItsUnitSoundAndPrice) {
  struct Case {
    WINDOW_TYPES type;
    const char* building;
    const char* sound;
    const char* unitName;
    const char* image;
    int full, perSoldier;
  };
  // For each unit building, full is the full unit's size and perSoldier its price per soldier. A
  // full unit costs full × perSoldier: 120 at the barracks, 200 at the advanced building and 300
  // at the war lodge.
  const Case cases[] = {
      {WT_BASIC_UNIT_BUILDING, "str_BASIC_UNIT_BUILDING", "fx_barracks_basic.wav", "str_UNIT_CORSAIR_BASIC",
       "CorsairBasic", 6, 20},
      {WT_ADVANCED_UNIT_BUILDING, "str_ADVANCED_UNIT_BUILDING", "fx_barracks_advanced.wav", "str_UNIT_ADVANCED_PIRATE",
       "PirateAdvanced", 5, 40},
      {WT_SPECIAL_UNIT_BUILDING, "str_SPECIAL_UNIT_BUILDING", "fx_barracks_special.wav", "str_UNIT_ROCKETEER",
       "Rocketeer", 4, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.building);
    // The hero walks up to the building and enters it.
    VisBaseEntity_cl* building = Vision::Game.SearchEntity(FrameBarracks::BuildingKey(c.type));
    ASSERT_NE(building, nullptr);
    auto* door = building->Components<SpecialBuildingComponent>();
    ASSERT_NE(door, nullptr);
    // The hero is placed 5.5 along y from the building. The scene-begin callbacks then let the
    // door component find that he is in range.
    character->SetPosition(building->GetPosition() + VisVector_cl(0, 5.5f, 0));
    Vision::Callbacks.OnUpdateSceneBegin.TriggerCallbacks();
    ASSERT_TRUE(door->IsInRange());
    // The sound count is taken before entering, so PlayedSince only sees the building's own sound.
    const int sounds = VSoundManager::GlobalManager().GetInstanceCount();
    ASSERT_TRUE(door->EnterBuilding());
    auto* frame = dynamic_cast<FrameBarracks*>(gui->FindWindowA(c.type));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(gui->IsWindowVisible(c.type));
    EXPECT_TRUE(PlayedSince(sounds, c.sound));
    EXPECT_TRUE(frame->IsRequestingPause());
    EXPECT_TRUE(gui->WantsGamePause());
    SceneFrame();

    EXPECT_EQ(Text(frame->GetComponent("Barracks/Window/Header")), Localised(c.building));
    EXPECT_EQ(Text(frame->GetComponent("Barracks/Window/LabelUnit")), Localised(c.unitName));
    EXPECT_EQ(Text(frame->GetComponent("Barracks/Window/LabelDescription")),
              Localised((std::string(c.unitName) + "_DESCRIPTION").c_str()));
    EXPECT_EQ(Text(frame->GetComponent("Barracks/Window/UnitStats/UnitSize/LabelSize")),
              std::to_string(c.full) + "/" + std::to_string(c.full));
    // The price label is the full price followed by the price per soldier in parentheses, for
    // example "120(20)" at the barracks.
    EXPECT_EQ(Text(frame->GetComponent("Barracks/Window/UnitStats/Price/LabelPrice")),
              std::to_string(c.full * c.perSoldier) + "(" + std::to_string(c.perSoldier) + ")");
    EXPECT_EQ(Property(frame->GetComponent("Barracks/Window/UnitImage/Image"), "Image"),
              std::string("UnitImages_01/") + c.image);
    for (int i = 0; i < FrameBarracks::SLOT_COUNT; ++i)
      EXPECT_EQ(Text(frame->GetSlot(i).text), Localised("str_BARRACKS_AVAILABLE_SLOT"));
    // No units yet: the first slot is chosen and a full unit can be hired.
    EXPECT_TRUE(dynamic_cast<CEGUI::ToggleButton*>(frame->GetSlot(0).select)->isSelected());
    EXPECT_FALSE(frame->GetHireButton()->isDisabled());
    EXPECT_EQ(Text(frame->GetCostLabel()), Localised("str_BARRACKS_UNIT_COST", c.full * c.perSoldier));
    EXPECT_EQ(frame->GetSoldiersToHire(), c.full);

    // Enter closes it, and the pause goes with it.
    Key(VGLK_ENTER, 0x1C);
    SceneFrame();
    EXPECT_EQ(gui->FindWindowA(c.type), nullptr);
    EXPECT_FALSE(gui->WantsGamePause());
  }
  // Escape too.
  ASSERT_NE(Open(WT_SPECIAL_UNIT_BUILDING), nullptr);
  Key(VGLK_ESC, 0x01);
  SceneFrame();
  EXPECT_EQ(gui->FindWindowA(WT_SPECIAL_UNIT_BUILDING), nullptr);
  ExpectNoCeguiFailure();
}

TEST_F(StrongholdScreensTest, HiringFillsAFreeSlotAndAUnitThreeShortCostsThreeSoldiers) {
  FrameBarracks* frame = Open(WT_BASIC_UNIT_BUILDING);
  ASSERT_NE(frame, nullptr);
  UnitBuildingSpawnerComponent* spawner = frame->GetSpawner();
  // The barracks charges 20 per soldier, so a full unit of six costs 120.
  ASSERT_EQ(frame->GetPricePerSoldier(), 20);

  // A full unit into the free slot: six soldiers at 20.
  Click(frame->GetHireButton());
  EXPECT_EQ(player->GetMoney(), 1000 - 6 * 20);
  EXPECT_EQ(spawner->GetSoldierCount(), 6);
  EXPECT_TRUE(log.Contains("Barracks: hired 6 soldiers for 120, money now 880"));
  SceneFrame();
  EXPECT_FALSE(frame->GetHireButton()->isVisible()) << "no hiring while the spawner works";
  // The first recruits are out: their unit shows in the slot as it fills, no longer
  // as a free one.
  spawner->SetSpawnWaitTime(0.05f);
  spawner->SetSpawnWaitTimeRandom(0.0f);
  // The loop runs until the first recruit has made the hero's one record, while the spawner is
  // still working.
  for (int i = 0; i < 200 && player->GetUnitRecordCount() == 0; ++i) {
    SceneFrame();
    Vision::Game.RunThinkFunctions();
  }
  ASSERT_EQ(player->GetUnitRecordCount(), 1);
  ASSERT_TRUE(spawner->IsSpawning());
  // Calling OnBeforeGUIUpdate directly refreshes the slot in the middle of spawning. The slot then
  // shows the unit's current soldier count against six.
  frame->OnBeforeGUIUpdate();
  ASSERT_NE(UnitOf(Record(0)), nullptr);
  EXPECT_EQ(Text(frame->GetSlot(0).text), Localised("str_BARRACKS_UNIT_COUNT", UnitOf(Record(0))->GetNumSoldiers(), 6));
  EXPECT_EQ(Property(frame->GetSlot(0).icon, "Image"), "UnitFaces_01/CorsairBasicSmallNormal");
  EXPECT_TRUE(frame->GetSlot(0).unitLabel->isVisible());
  EXPECT_FALSE(frame->GetHireButton()->isVisible());
  SpawnAll(spawner);
  ASSERT_EQ(player->GetUnitRecordCount(), 1);
  UnitEntity* unit = UnitOf(Record(0));
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->GetNumSoldiers(), 6);
  EXPECT_TRUE(frame->GetHireButton()->isVisible()) << "back once the spawner is done";
  EXPECT_EQ(unit->GetHeroStats(), player);
  EXPECT_EQ(Text(frame->GetSlot(0).text), Localised("str_BARRACKS_UNIT_COUNT", 6, 6));
  EXPECT_EQ(Property(frame->GetSlot(0).icon, "Image"), "UnitFaces_01/CorsairBasicSmallNormal");
  // A slot holding the hero's own unit has its radio button disabled.
  EXPECT_TRUE(frame->GetSlot(0).select->isDisabled());

  // The full unit's slot: nothing to hire, but it may be disbanded.
  Click(frame->GetSlot(0).window);
  SceneFrame();
  EXPECT_TRUE(frame->GetHireButton()->isDisabled());
  EXPECT_EQ(Tooltip(frame->GetHireButton()), Localised("str_BARRACKS_SLOT_FULL_TOOLTIP"));
  EXPECT_EQ(frame->GetSoldiersToHire(), 0);
  EXPECT_TRUE(frame->GetDisbandPanel()->isVisible());
  EXPECT_FALSE(frame->OnHire(CEGUI::WindowEventArgs(frame->GetHireButton())));

  // Three fall: replenishing costs three soldiers and fills the same unit.
  for (int i = 0; i < 3; ++i) unit->RemoveSoldier(0);
  ASSERT_EQ(unit->GetNumSoldiers(), 3);
  SceneFrame();
  ASSERT_FALSE(frame->GetHireButton()->isDisabled());
  EXPECT_EQ(Text(frame->GetComponent("Barracks/Window/ButtonHire/Label")), Localised("str_BARRACKS_REPLENISH"));
  EXPECT_EQ(Tooltip(frame->GetHireButton()), Localised("str_BARRACKS_REPLENISH_TOOLTIP"));
  EXPECT_EQ(Text(frame->GetCostLabel()), Localised("str_BARRACKS_UNIT_COST", 60));
  const int sounds = VSoundManager::GlobalManager().GetInstanceCount();
  Click(frame->GetHireButton());
  // 880 - 60 = 820. The spawner adds the soldiers to the same unit until it is back at six.
  EXPECT_EQ(player->GetMoney(), 880 - 3 * 20);
  EXPECT_TRUE(PlayedSince(sounds, "unit_ready.wav")) << "the unit reports ready";
  SpawnAll(spawner);
  EXPECT_EQ(unit->GetNumSoldiers(), 6);
  EXPECT_EQ(player->GetUnitRecordCount(), 1) << "no second unit";
  ExpectNoCeguiFailure();
}

TEST_F(StrongholdScreensTest, TooLittleMoneyDisablesHiringAndTheHandlerRefusesToo) {
  // 119 is one short of the 120 a basic unit costs.
  SetMoney(6 * 20 - 1);
  FrameBarracks* frame = Open(WT_BASIC_UNIT_BUILDING);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->GetHireButton()->isDisabled());
  EXPECT_EQ(Tooltip(frame->GetHireButton()), Localised("str_BARRACKS_NO_MONEY_TOOLTIP"));
  EXPECT_EQ(Property(frame->GetComponent("Barracks/Window/ButtonHire/Label"), "TextColours"),
            "tl:FF000000 tr:FF000000 bl:FF000000 br:FF000000");

  // The purse shrinks after the button was enabled: the handler asks again.
  SetMoney(1000);
  SceneFrame();
  ASSERT_FALSE(frame->GetHireButton()->isDisabled());
  SetMoney(100);
  EXPECT_FALSE(frame->OnHire(CEGUI::WindowEventArgs(frame->GetHireButton())));
  EXPECT_EQ(player->GetMoney(), 100);
  EXPECT_EQ(frame->GetSpawner()->GetSoldierCount(), 0);
  // Exactly the price is enough.
  SetMoney(120);
  SceneFrame();
  EXPECT_TRUE(frame->OnHire(CEGUI::WindowEventArgs(frame->GetHireButton())));
  EXPECT_EQ(player->GetMoney(), 0);
}

TEST_F(StrongholdScreensTest, DisbandingTakesTheUnitFromTheHero) {
  FrameBarracks* frame = Open(WT_BASIC_UNIT_BUILDING);
  ASSERT_NE(frame, nullptr);
  Click(frame->GetHireButton());
  SpawnAll(frame->GetSpawner());
  ASSERT_EQ(player->GetUnitRecordCount(), 1);
  UnitEntity* unit = UnitOf(Record(0));
  ASSERT_NE(unit, nullptr);
  // The first soldier is kept so his state can be checked after the unit is disbanded.
  SoldierEntity* soldier = unit->GetSoldierAtIndex(0);

  Click(frame->GetSlot(0).window);
  SceneFrame();
  ASSERT_TRUE(frame->GetDisbandPanel()->isVisible());
  // Disbanding removes the hero's record and empties the unit. The soldier ends up in a unit of
  // nation 0 and has no stats left.
  Click(frame->GetDisbandButton());
  EXPECT_EQ(player->GetUnitRecordCount(), 0);
  EXPECT_EQ(frame->GetSlotRecord(0), nullptr);
  EXPECT_EQ(unit->GetNumSoldiers(), 0);
  ASSERT_NE(soldier->GetParentUnit(), nullptr);
  EXPECT_EQ(soldier->GetParentUnit()->GetNation(), 0) << "the soldiers went home";
  EXPECT_EQ(soldier->GetStats(), nullptr) << "they keep nothing of the freed record";
  EXPECT_EQ(Text(frame->GetSlot(0).text), Localised("str_BARRACKS_AVAILABLE_SLOT"));
  // Nothing left to disband.
  EXPECT_FALSE(frame->OnDisband(CEGUI::WindowEventArgs(frame->GetDisbandButton())));
  // Think functions and freeing removed entities clear the empty unit. The next frame shows the
  // slot as free, and hiring is enabled again.
  Vision::Game.RunThinkFunctions();
  Vision::Game.FreeRemovedEntities();
  SceneFrame();
  EXPECT_FALSE(frame->GetHireButton()->isDisabled()) << "the slot is free again";
  ExpectNoCeguiFailure();
}

TEST_F(StrongholdScreensTest, AUnitOfAnotherKindIsShownWithACancelMarkThatDisbandsIt) {
  UnitEntity* rocketeers = nullptr;
  FrameBarracks* frame = OpenBarracksOverRocketeers(&rocketeers);
  ASSERT_NE(frame, nullptr);
  const FrameBarracks::BarracksSlot& slot = frame->GetSlot(0);
  // Rocketeers in the barracks slot are shown with the "can't recruit" text. Their radio stays
  // enabled but shows the cancel image.
  EXPECT_EQ(Text(slot.text), Localised("str_BARRACKS_CANT_RECRUIT"));
  EXPECT_FALSE(slot.select->isDisabled());
  EXPECT_EQ(Property(slot.select, "NormalImage"), "Buttons_01/ButtonCancelNormal");
  // The hero leads one unit: the next free slot is the one chosen.
  EXPECT_TRUE(dynamic_cast<CEGUI::ToggleButton*>(frame->GetSlot(1).select)->isSelected());

  // A click on the cancel mark disbands the rocketeers: no record is left and no soldier.
  Click(slot.select);
  EXPECT_EQ(player->GetUnitRecordCount(), 0);
  EXPECT_EQ(rocketeers->GetNumSoldiers(), 0);
  // The slot forgot the freed record at once: it is free, and a click on it hands
  // the spawner nothing.
  EXPECT_EQ(frame->GetSlotRecord(0), nullptr);
  EXPECT_EQ(Text(slot.text), Localised("str_BARRACKS_AVAILABLE_SLOT"));
  EXPECT_EQ(Property(slot.select, "NormalImage"), "Buttons_01/RadioInactive");
  Click(slot.window);
  // A click on the freed slot leaves the spawner's target unit ID at 0.
  EXPECT_EQ(frame->GetSpawner()->GetUnitToSpawnToID(), 0);
  EXPECT_FALSE(frame->OnSelectClicked(CEGUI::WindowEventArgs(slot.select))) << "nothing more to disband";
  ExpectNoCeguiFailure();
}

// The slot of a unit of another kind that falls while the screen is open is free
// again: the radio and its tick, not the cancel mark.
TEST_F(StrongholdScreensTest, ASlotWhoseUnitOfAnotherKindFallsShowsTheRadioAgain) {
  UnitEntity* rocketeers = nullptr;
  FrameBarracks* frame = OpenBarracksOverRocketeers(&rocketeers);
  ASSERT_NE(frame, nullptr);
  const FrameBarracks::BarracksSlot& slot = frame->GetSlot(0);
  ASSERT_EQ(Property(slot.select, "NormalImage"), "Buttons_01/ButtonCancelNormal");
  // The soldiers fall as in a fight: marked, then taken out by the unit's update.
  std::vector<SoldierEntity*> fallen;
  // Every soldier is taken first, then each is marked. The unit's ThinkFunction removes them, and
  // once the last one goes the hero has no record left.
  for (int i = 0; i < rocketeers->GetNumSoldiers(); ++i) fallen.push_back(rocketeers->GetSoldierAtIndex(i));
  for (SoldierEntity* soldier : fallen) rocketeers->MarkRemoved(soldier);
  rocketeers->ThinkFunction();
  ASSERT_EQ(player->GetUnitRecordCount(), 0);
  SceneFrame();
  EXPECT_EQ(frame->GetSlotRecord(0), nullptr);
  EXPECT_EQ(Text(slot.text), Localised("str_BARRACKS_AVAILABLE_SLOT"));
  // The freed slot's radio is disabled and shows the inactive radio, its hover image and the tick
  // as its selected image.
  EXPECT_TRUE(slot.select->isDisabled());
  EXPECT_EQ(Property(slot.select, "HoverImage"), "Buttons_01/RadioInactiveHover");
  EXPECT_EQ(Property(slot.select, "NormalImage"), "Buttons_01/RadioInactive");
  EXPECT_EQ(Property(slot.select, "SelectedImage"), "Buttons_01/OkMark");
  ExpectNoCeguiFailure();
}

// The hero the screen works for leaves the scene while it is open: his units are
// no longer the screen's to disband.
TEST_F(StrongholdScreensTest, AfterTheSelectedHeroHasGoneNothingIsDisbanded) {
  UnitEntity* rocketeers = nullptr;
  FrameBarracks* frame = OpenBarracksOverRocketeers(&rocketeers);
  ASSERT_NE(frame, nullptr);
  // The screen's selected hero is the player's character until he is removed and freed. After that
  // it gives null, and a click on the cancel mark changes neither the record nor the soldiers.
  ASSERT_EQ(frame->GetSelectedHeroUnit(), character);
  const int soldiers = rocketeers->GetNumSoldiers();
  character->Remove();
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(frame->GetSelectedHeroUnit(), nullptr);
  EXPECT_FALSE(frame->OnSelectClicked(CEGUI::WindowEventArgs(frame->GetSlot(0).select)));
  EXPECT_EQ(player->GetUnitRecordCount(), 1);
  EXPECT_EQ(rocketeers->GetNumSoldiers(), soldiers);
}

TEST_F(StrongholdScreensTest, AtBothScreenSizesEveryWidgetIsOnTheScreenAndTheTextsAreFilled) {
  const char* const named[] = {
      "Barracks/Window/Close", "Barracks/Window/Header", "Barracks/Window/LabelUnit",
      "Barracks/Window/LabelDescription", "Barracks/Window/LabelCost", "Barracks/Window/ButtonHire",
      "Barracks/Window/ButtonHire/Label", "Barracks/Window/UnitStats/UnitSize/LabelSize",
      "Barracks/Window/UnitStats/Price/LabelPrice", "Barracks/Window/UnitImage/Image", "Barracks/Window/Disband",
      "Barracks/Window/Disband/Button", "Barracks/Window/UnitStats/Damage/PowerPoints/5",
      "Barracks/Window/UnitStats/Speed/PowerPoints/5", "Barracks/Window/UnitStats/Toughness/PowerPoints/5",
      "Barracks/SubMenu/Slot0", "Barracks/SubMenu/Slot2/Icon", "Barracks/SubMenu/Slot2/LabelUnit",
      "Barracks/SubMenu/Slot2/Select"};
  const char* const texts[] = {"Barracks/Window/Header", "Barracks/Window/LabelUnit",
                               "Barracks/Window/LabelDescription", "Barracks/Window/LabelCost",
                               "Barracks/Window/ButtonHire/Label", "Barracks/Window/UnitStats/UnitSize/LabelSize",
                               "Barracks/Window/UnitStats/Price/LabelPrice", "Barracks/SubMenu/Slot1"};
  for (const CEGUI::Sizef& size : {CEGUI::Sizef(1280, 720), CEGUI::Sizef(1920, 1080)}) {
    SCOPED_TRACE(size.d_width);
    // The display size changes before the screen opens, so the layout is built at that size.
    CEGUI::System::getSingleton().notifyDisplaySizeChanged(size);
    FrameBarracks* frame = Open(WT_BASIC_UNIT_BUILDING);
    ASSERT_NE(frame, nullptr);
    for (const char* name : named) {
      CEGUI::Window* widget = frame->GetComponent(name);
      ASSERT_NE(widget, nullptr) << name;
      // The unclipped outer rectangle of each widget must lie within 0 to the width and 0 to the
      // height of the display.
      const CEGUI::Rectf area = widget->getUnclippedOuterRect().get();
      EXPECT_TRUE(area.left() >= 0 && area.top() >= 0 && area.right() <= size.d_width &&
                  area.bottom() <= size.d_height)
          << name;
    }
    // Each listed text widget must have been filled.
    for (const char* name : texts) EXPECT_FALSE(frame->GetComponent(name)->getText().empty()) << name;
    gui->CloseWindow(WT_BASIC_UNIT_BUILDING, false);
    SceneFrame();
  }
  // The display goes back to 1280×720 so later tests start at the usual size.
  CEGUI::System::getSingleton().notifyDisplaySizeChanged(CEGUI::Sizef(1280, 720));
}

// Each unit's description, as its label formats it, lies within the label at both
// screen sizes: a long one wraps instead of running out of both ends.
TEST_F(StrongholdScreensTest, EachUnitsDescriptionFitsItsLabel) {
  for (const CEGUI::Sizef& size : {CEGUI::Sizef(1280, 720), CEGUI::Sizef(1920, 1080)}) {
    CEGUI::System::getSingleton().notifyDisplaySizeChanged(size);
    for (const WINDOW_TYPES type : {WT_BASIC_UNIT_BUILDING, WT_ADVANCED_UNIT_BUILDING, WT_SPECIAL_UNIT_BUILDING}) {
      SCOPED_TRACE(std::to_string((int)size.d_width) + " " + FrameBarracks::BuildingKey(type));
      FrameBarracks* frame = Open(type);
      ASSERT_NE(frame, nullptr);
      CEGUI::Window* label = frame->GetComponent("Barracks/Window/LabelDescription");
      ASSERT_NE(label, nullptr);
      ASSERT_FALSE(label->getText().empty());
      const CEGUI::Sizef box = label->getPixelSize();
      std::unique_ptr<CEGUI::FormattedRenderedString> text;
      // rfind with position 0 tests for a prefix. A formatting that starts with "WordWrap" gets
      // the word-wrapping formatter; any other formatting is measured as one left-aligned string.
      if (Property(label, "HorzTextFormatting").rfind("WordWrap", 0) == 0)
        text = std::make_unique<CEGUI::RenderedStringWordWrapper<CEGUI::LeftAlignedRenderedString>>(
            label->getRenderedString());
      else
        text = std::make_unique<CEGUI::LeftAlignedRenderedString>(label->getRenderedString());
      // The string is formatted to the label's pixel size. Its horizontal and vertical extents
      // must then fit inside that box.
      text->format(label, box);
      EXPECT_LE(text->getHorizontalExtent(label), box.d_width);
      EXPECT_LE(text->getVerticalExtent(label), box.d_height);
      gui->CloseWindow(type, false);
      SceneFrame();
    }
  }
  CEGUI::System::getSingleton().notifyDisplaySizeChanged(CEGUI::Sizef(1280, 720));
}

// Hired soldiers come out beside their building and walk a little way from it: the
// spot where each appears and the end of his walk lie outside every house (inside
// one he could not be seen), and he is drawn with the soldier model.
TEST_F(StrongholdScreensTest, RecruitsStepOutOntoOpenGroundBesideTheirBuilding) {
  // 5000 money pays for all three units hired below.
  SetMoney(5000);
  std::vector<VisBaseEntity_cl*> houses;
  for (VisBaseEntity_cl* entity : Vision::Game.GetEntities()) {
    VisBoundingBox_cl box;
    // Houses are building entities with a valid bounding box. The scene must hold at least five of
    // them.
    if (entity && entity->IsOfType(BuildingBaseEntity::GetClassTypeId()) && (entity->GetBoundingBox(box), box.IsValid()))
      houses.push_back(entity);
  }
  ASSERT_GE(houses.size(), 5u);
  // A point must lie within 16 units of its building on the ground plane (a squared distance under
  // 256), and more than 0.5 from every house's box, its own building included.
  auto expectOutside = [&](const VisVector_cl& p, const VisBaseEntity_cl* building, const char* what) {
    EXPECT_LT(MathTools::DistanceBetweenVectorsIgnoreZSquared(p, building->GetPosition()), 16.0f * 16.0f) << what;
    for (const VisBaseEntity_cl* house : houses)
      EXPECT_GT(MathTools::DistanceToEntityBoundingBox(p, house), 0.5f) << what << " in " << house->GetObjectKey();
  };
  for (const WINDOW_TYPES type : {WT_BASIC_UNIT_BUILDING, WT_ADVANCED_UNIT_BUILDING, WT_SPECIAL_UNIT_BUILDING}) {
    SCOPED_TRACE(FrameBarracks::BuildingKey(type));
    FrameBarracks* frame = Open(type);
    ASSERT_NE(frame, nullptr);
    UnitBuildingSpawnerComponent* spawner = frame->GetSpawner();
    // A new unit into the hero's next free slot.
    Click(frame->GetSlot(player->GetUnitRecordCount()).window);
    SceneFrame();
    Click(frame->GetHireButton());
    ASSERT_GT(spawner->GetSoldierCount(), 0);
    // Each soldier as he comes out, before he walks off.
    spawner->SetSpawnWaitTime(0.05f);
    spawner->SetSpawnWaitTimeRandom(0.0f);
    const int hired = spawner->GetSoldierCount();
    std::vector<SoldierEntity*> seen;
    VisBaseEntity_cl* building = Vision::Game.SearchEntity(FrameBarracks::BuildingKey(type));
    for (int i = 0; i < 200 && spawner->IsSpawning(); ++i) {
      SceneFrame();
      // Only the newest spawned soldier is seen each frame. Soldiers already seen, or none at all,
      // are skipped.
      SoldierEntity* soldier = spawner->GetLastSpawnedSoldier();
      if (!soldier || std::find(seen.begin(), seen.end(), soldier) != seen.end()) continue;
      seen.push_back(soldier);
      EXPECT_STREQ(soldier->GetMeshFilename(), "models\\characters\\soldier.model");
      expectOutside(soldier->GetPosition(), building, "where he comes out");
      InfantryPathComponent* path = soldier->GetPathComponent();
      ASSERT_TRUE(path && path->GetLastNode());
      expectOutside(path->GetEndPosition(), building, "where he walks");
    }
    // Every hired soldier must have been seen once. If two came out in the same frame, one would
    // be missed and this count would fail.
    EXPECT_EQ((int)seen.size(), hired);
    gui->CloseWindow(type, false);
    SceneFrame();
  }
}

TEST_F(StrongholdScreensTest, PowerBallsStopAtFiveAndToughnessCountsWholeHundreds) {
  FrameBarracks* frame = Open(WT_ADVANCED_UNIT_BUILDING);
  ASSERT_NE(frame, nullptr);
  // A damage of 7 is capped at five blue balls, a speed of 0 shows none, and a toughness of 250
  // counts two whole hundreds, so two blue.
  frame->ShowPowerPoints(7, 0, 250);
  const std::string blue = "GUI_Window_01/PowerBallBlue", none = "GUI_Window_01/PowerBallNone";
  for (int i = 0; i < FrameBarracks::POWER_POINTS; ++i) {
    EXPECT_EQ(Property(frame->GetPowerPoint(0, i), "Image"), blue) << i;
    EXPECT_EQ(Property(frame->GetPowerPoint(1, i), "Image"), none) << i;
    EXPECT_EQ(Property(frame->GetPowerPoint(2, i), "Image"), i < 2 ? blue : none) << i;
  }
}

TEST_F(StrongholdScreensTest, TheFreePlotIsBuiltOnYesAndNoChangesNothing) {
  auto* plot = static_cast<BuildingBaseEntity*>(Vision::Game.SearchEntity("ShipyardPlot"));
  ASSERT_NE(plot, nullptr);
  auto* site = plot->Components<BuildableBuildingComponent>();
  auto* door = plot->Components<SpecialBuildingComponent>();
  ASSERT_TRUE(site && door);
  int price = 0;
  // The plot's price comes from its script value "iPrice" and must be above zero.
  ASSERT_TRUE(plot->GetScriptValue("iPrice", price));
  ASSERT_GT(price, 0);
  // The hero stands 6 along -y from the plot. After the scene-begin callbacks he must be able to
  // construct.
  character->SetPosition(plot->GetPosition() + VisVector_cl(0, -6, 0));
  Vision::Callbacks.OnUpdateSceneBegin.TriggerCallbacks();
  ASSERT_TRUE(site->CanConstruct());
  // Each call enters the plot and returns the construction dialog it opened, or null.
  auto enter = [&] {
    EXPECT_TRUE(door->EnterBuilding());
    return dynamic_cast<FrameConstruct*>(gui->FindWindowA(WT_CONSTRUCT));
  };

  // Too little: Yes is disabled, and its handler refuses as well.
  SetMoney(price - 1);
  FrameConstruct* dialog = enter();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->GetYesButton()->isDisabled());
  EXPECT_FALSE(dialog->ButtonYesClicked(CEGUI::WindowEventArgs(dialog->GetYesButton())));
  EXPECT_EQ(player->GetMoney(), price - 1);
  EXPECT_FALSE(site->IsContructing());
  EXPECT_FALSE(dialog->isRequestingRemove());
  // No: nothing changes.
  SetMoney(price);
  Click(dialog->GetComponent("Construct/Window/ButtonNo"));
  SceneFrame();
  EXPECT_EQ(player->GetMoney(), price);
  EXPECT_FALSE(site->IsContructing());
  EXPECT_EQ(gui->FindWindowA(WT_CONSTRUCT), nullptr);

  // Yes with exactly the price: paid, and the construction starts.
  dialog = enter();
  ASSERT_NE(dialog, nullptr);
  ASSERT_FALSE(dialog->GetYesButton()->isDisabled());
  Click(dialog->GetYesButton());
  // Yes at exactly the price leaves 0 and starts the construction. After one frame the dialog is
  // gone and holds no pause.
  EXPECT_EQ(player->GetMoney(), 0);
  EXPECT_TRUE(site->IsContructing());
  SceneFrame();
  EXPECT_EQ(gui->FindWindowA(WT_CONSTRUCT), nullptr);
  EXPECT_FALSE(gui->WantsGamePause());
  ExpectNoCeguiFailure();
}

// Outside the stronghold there is no building to recruit in: the screen fails and
// goes, holding no pause.
using BarracksWithoutBuildingTest = GuiFrameTest;

TEST_F(BarracksWithoutBuildingTest, TheScreenFailsAndLeavesTheGameRunning) {
  gui->ShowFrame(WT_FADE_OUT);
  // Getting the frame already fails it: no spawner, no pause, and a request to be removed. The
  // next frame removes it.
  auto* frame = Get<FrameBarracks>(WT_ADVANCED_UNIT_BUILDING);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetSpawner(), nullptr);
  EXPECT_FALSE(frame->IsRequestingPause());
  EXPECT_TRUE(frame->isRequestingRemove());
  EXPECT_FALSE(gui->WantsGamePause());
  SceneFrame();
  EXPECT_EQ(gui->FindWindowA(WT_ADVANCED_UNIT_BUILDING), nullptr);
  // The session and tutorial managers are cleaned here, as the stronghold fixture's TearDown does
  // for its tests.
  GameSessionManager::CleanInstance();
  TutorialManager::CleanInstance();
}

// A unit building whose spawner offers no unit: the screen opens, shows no unit,
// no statistics and no price, and has nothing to hire.
TEST_F(BarracksWithoutBuildingTest, ABuildingThatOffersNoUnitShowsNoneAndHiresNothing) {
  gui->ShowFrame(WT_FADE_OUT);
  // A plain entity keyed "BasicUnitBuilding", carrying a spawner with nothing set, is what the
  // barracks screen finds for its type.
  VisBaseEntity_cl* building = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0));
  building->SetEntityKey("BasicUnitBuilding");
  auto* spawner = new UnitBuildingSpawnerComponent();
  building->AddComponent(spawner);
  auto* frame = Get<FrameBarracks>(WT_BASIC_UNIT_BUILDING);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetSpawner(), spawner);
  EXPECT_EQ(frame->GetOfferedUnit(), nullptr);
  EXPECT_FALSE(frame->isRequestingRemove());
  gui->ShowWindow(frame, nullptr);
  SceneFrame();
  // With no offered unit, the unit label is empty, the size reads "0/0", the power balls are empty
  // and the price is 0. Hiring is disabled, and OnHire refuses as well.
  EXPECT_EQ(frame->GetComponent("Barracks/Window/LabelUnit")->getText(), "");
  EXPECT_EQ(frame->GetComponent("Barracks/Window/UnitStats/UnitSize/LabelSize")->getText(), "0/0");
  std::string ball;
  CeguiCompat::GetProperty(frame->GetPowerPoint(0, 0), "Image", ball);
  EXPECT_EQ(ball, "GUI_Window_01/PowerBallNone");
  EXPECT_EQ(frame->GetFullUnitPrice(), 0);
  EXPECT_TRUE(frame->GetHireButton()->isDisabled());
  EXPECT_FALSE(frame->OnHire(CEGUI::WindowEventArgs(frame->GetHireButton())));
  gui->CloseWindow(WT_BASIC_UNIT_BUILDING, true);
  building->Remove();
  Vision::Game.FreeRemovedEntities();
  GameSessionManager::CleanInstance();
  TutorialManager::CleanInstance();
}

}  // namespace

namespace {

// The stronghold saved with its ship-yard plot under construction and once built,
// and read again as a return visit reads it: the plot's model is its own model file,
// never the construction's merged mesh, and nothing is missing.
TEST_F(StrongholdScreensTest, TheShipYardPlotKeepsItsOwnModelThroughTheStrongholdsSave) {
  const char* const kScene = "stronghold_pirate";
  auto plotOf = [] { return static_cast<BuildingBaseEntity*>(Vision::Game.SearchEntity("ShipyardPlot")); };
  BuildingBaseEntity* plot = plotOf();
  ASSERT_NE(plot, nullptr);
  // The plot's model file is noted before construction changes its mesh.
  const std::string model = plot->GetMeshFileName();
  auto* site = plot->Components<BuildableBuildingComponent>();
  ASSERT_NE(site, nullptr);
  // An update interval of 0.1 lets the construction pass a stage within a few frames. The loop
  // allows up to 40 frames to reach stage 1, at which point the mesh is the merged model.
  site->SetUpdateInterval(0.1f);
  character->SetPosition(plot->GetPosition() + VisVector_cl(0, -6, 0));
  Vision::Callbacks.OnUpdateSceneBegin.TriggerCallbacks();
  site->BeginConstruction();
  ASSERT_TRUE(site->IsContructing());
  for (int i = 0; i < 40 && site->GetCurrentStage() < 1; ++i) SceneFrame();
  ASSERT_GE(site->GetCurrentStage(), 1);
  ASSERT_STREQ(plot->GetMeshFileName(), BuildableBuildingComponent::kMergedModelName);

  // Under construction, and again on a second visit.
  TownManager* towns = TownManager::GetInstance();
  // Two save-and-load cycles in a row. The log is cleared before each load, so the "not found"
  // check only covers that load and the frames after it.
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    towns->SaveState(kScene);
    log.Clear();
    towns->LoadState(kScene);
    plot = plotOf();
    ASSERT_NE(plot, nullptr);
    site = plot->Components<BuildableBuildingComponent>();
    ASSERT_NE(site, nullptr);
    EXPECT_TRUE(site->IsContructing());
    // After loading, the final model file must still be the plot's own model file.
    EXPECT_EQ(std::string(site->GetFinalModelFile().AsChar()), model);
    EXPECT_FALSE(log.Contains("not found")) << ::testing::PrintToString(log.Lines());
    site->SetUpdateInterval(0.1f);
    for (int i = 0; i < 5; ++i) SceneFrame();
    // The construction goes on from its stage models.
    EXPECT_STREQ(plot->GetMeshFileName(), BuildableBuildingComponent::kMergedModelName);
  }

  // Built.
  for (int i = 0; i < 200 && plotOf()->Components<BuildableBuildingComponent>(); ++i) {
    SceneFrame();
    Vision::Game.FreeRemovedEntities();
  }
  plot = plotOf();
  ASSERT_EQ(plot->Components<BuildableBuildingComponent>(), nullptr);
  // The finished plot shows its own model again. It must keep that model through one more save and
  // load.
  EXPECT_EQ(std::string(plot->GetMeshFileName()), model);
  towns->SaveState(kScene);
  log.Clear();
  towns->LoadState(kScene);
  plot = plotOf();
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(std::string(plot->GetMeshFileName()), model);
  EXPECT_FALSE(log.Contains("not found")) << ::testing::PrintToString(log.Lines());
}

}  // namespace
