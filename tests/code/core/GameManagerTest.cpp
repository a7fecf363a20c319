// The game manager: nations, weapons and unique ids, the engine callbacks, the hot
// keys, the per-frame update and the scene collectables of a land scene.
#include "core/GameManager.h"

#include "Managers/AchievementManager.h"
#include "Managers/BattleManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/PauseManager.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SoundManager.h"
#include "Managers/SpeechManager.h"
#include "Managers/TownManager.h"
#include "Managers/TutorialManager.h"
#include "Managers/WildLifeManager.h"
#include "components/HealthBarComponent.h"
#include "components/NameTagComponent.h"
#include "core/MouseInputHandler.h"
#include "core/Player.h"
#include "core/RtsManager.h"
#include "entities/AnimalEntity.h"
#include "entities/CollectableEntity.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/HeroUnitRecord.h"
#include "entities/Nation.h"
#include "entities/PlayerStats.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierStats.h"
#include "entities/UnitEntity.h"
#include "entities/UnitEntityTemplate.h"
#include "support/GuiTestEnvironment.h"
#include "support/LogCapture.h"
#include "support/MessageRecorder.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDataFolder.h"

#include "engine/Vision.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// Fixed timer step. With the maximum time difference set to zero, each Frame moves world time,
// achievement timers and countdowns forward by exactly this amount, so expectations are written as
// multiples of it.
const float kStep = 0.1f;

// Each test gets a fresh GameManager singleton on top of an initialised RtsManager. TearDown
// releases every singleton manager the tests touch, so values such as achievements or the
// fast-tutorial flag never carry over into the next test.
class GameManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A zero maximum time difference together with a fixed step makes Timer.Update advance by
    // kStep no matter how long the test really took.
    Vision::Timer.SetMaxTimeDifference(0.0f);
    Vision::Timer.SetFixedTimeStep(kStep);
    Vision::Timer.Update();
    // With no game script, script-defined hooks such as "InitWeapons" are not found; the weapons
    // test depends on this.
    Vision::GetScriptManager()->SetGameScript(nullptr);
    // The RtsManager is set up before the GameManager is fetched, and the trace test expects the
    // mouse handler to share the RtsManager's player.
    RtsManager::GlobalManager().OneTimeInit();
    gm = GameManager::GetInstance();
  }
  void TearDown() override {
    // Teardown runs in the reverse order of SetUp: the GameManager goes first, then the
    // RtsManager.
    GameManager::CleanInstance();
    RtsManager::GlobalManager().OneTimeDeInit();
    // Several of these managers are created on first use by the code under test. Cleaning each of
    // them means the next test creates them again from scratch.
    for (void (*clean)() : {&AchievementManager::CleanInstance, &PauseManager::CleanInstance,
                            &SaveGameManagerProto::CleanInstance, &TutorialManager::CleanInstance,
                            &GameSessionManager::CleanInstance, &TownManager::CleanInstance,
                            &BattleManager::CleanInstance, &SpeechManager::CleanInstance,
                            &WildLifeManager::CleanInstance, &SoundManager::CleanInstance})
      clean();
    // Unloading the world frees the entities the tests create through Vision::Game, including
    // units and collectables.
    Vision::World.UnloadWorld();
    // Puts the engine globals back to their defaults: the timer, the injected keys, and the
    // renderer flag that the low-hull test turns on.
    Vision::Timer.SetFixedTimeStep(0.0f);
    Vision::Timer.SetMaxTimeDifference(0.0f);
    Vision::Key.Reset();
    Vision::Renderer.SetRendererRunning(false);
  }

  // The nation is allocated here and handed to the manager. The tests never delete it themselves.
  Nation* AddNation(int id, const char* name, float reputation = 0.0f) {
    Nation* nation = new Nation(id, name);
    nation->SetReputation(reputation);
    gm->AddNation(nation);
    return nation;
  }
  // A ship of the nation in slot 1 sailed by the player, at sea.
  ShipEntity* MakePlayerShip(int hullMax, int hullCurrent) {
    // Slot 0 has to exist before slot 1, because nations fill slots in order and slot 1 is read
    // back as the player's nation.
    AddNation(0, "Neutral");
    AddNation(1, "Player");
    // The ship points at the fixture's playerStats, so its hull outlives every ship made here. Its
    // maximum and current values drive the low-hull tests.
    playerStats.SetPlayerShip(true);
    playerStats.GetHull().SetMaximum(hullMax);
    playerStats.GetHull().SetCurrent(hullCurrent);
    ShipEntity* ship = new ShipEntity();
    ship->SetStats(&playerStats);
    gm->GetNation(1u)->AddShip(ship);
    // Location 2 is a sea location in these tests; location 1 is used for land.
    gm->SetLocation(2);
    return ship;
  }
  // Keys are processed before Update, just as in a game frame, so a key injected before Frame
  // takes effect in the same frame.
  void Frame() {
    Vision::Timer.Update();
    gm->ProcessKeys();
    gm->Update();
  }
  // Starts at -1 so that an achievement that was never recorded (GetValue writes nothing) can be
  // told apart from one that was reset to 0.
  float AchievementValue(int id) {
    float value = -1.0f;
    AchievementManager::GetInstance()->GetValue(id, value);
    return value;
  }

  GameManager* gm = nullptr;
  ShipStats playerStats;
};

// Nations --------------------------------------------------------------------------

TEST_F(GameManagerTest, NationsFillSlotsInOrderAndSlotOneIsThePlayers) {
  // A single nation in slot 0 does not make a player nation; GetPlayerNation stays null until slot
  // 1 is filled.
  Nation* neutral = AddNation(0, "Neutral");
  EXPECT_EQ(gm->GetNationCount(), 1u);
  EXPECT_EQ(gm->GetPlayerNation(), nullptr);
  Nation* player = AddNation(1, "Player");
  AddNation(2, "Pirate");
  EXPECT_EQ(gm->GetNationCount(), 3u);
  EXPECT_EQ(gm->GetPlayerNation(), player);
  EXPECT_EQ(gm->GetNation(0u), neutral);
  // Lookup by name ignores case: "pIRATE" finds the "Pirate" nation in slot 2. An unknown name
  // gives null.
  EXPECT_EQ(gm->GetNation(VString("pIRATE")), gm->GetNation(2u));
  EXPECT_EQ(gm->GetNation(VString("Nobody")), nullptr);
  EXPECT_EQ(gm->GetNationString(1), "Player");
  // Ids outside the table (7, -1) fall back to the name of slot 0. Once the nations are reset
  // there is no slot 0 either, and the result is an empty string.
  EXPECT_EQ(gm->GetNationString(7), "Neutral");
  EXPECT_EQ(gm->GetNationString(-1), "Neutral");

  gm->ResetNations();
  EXPECT_EQ(gm->GetNationCount(), 0u);
  EXPECT_EQ(gm->GetNationString(3), "");
}

TEST_F(GameManagerTest, ReputationOutsideTheTableIsZeroAndNeverGrowsIt) {
  AddNation(0, "Neutral", 0.5f);
  AddNation(1, "Player", 0.25f);
  EXPECT_FLOAT_EQ(gm->GetReputation(1), 0.25f);
  // Id 5 lies past the two nations, so its reputation reads as 0.
  EXPECT_FLOAT_EQ(gm->GetReputation(5), 0.0f);
  // A script's -1 arrives as the largest index: reading it must not reserve the table.
  EXPECT_FLOAT_EQ(gm->GetReputation(0xFFFFFFFFu), 0.0f);
  EXPECT_EQ(gm->GetNation(0xFFFFFFFFu), nullptr);
  // The count is still 2 after both out-of-range reads, which shows that reading never grows the
  // table.
  EXPECT_EQ(gm->GetNationCount(), 2u);
}

// Slots 2, 3 and 4 must all be filled before the total counts. With only two of them it is 0. With
// all three it is 0.6, the same as (0.3 + 0.6 + 0.9) / 3.
TEST_F(GameManagerTest, FactionReputationNeedsAllThreeFactions) {
  AddNation(2, "Pirate", 0.3f);
  AddNation(3, "Corsair", 0.6f);
  EXPECT_FLOAT_EQ(gm->GetTotalFactionReputation(), 0.0f);
  AddNation(4, "buccaneer", 0.9f);
  EXPECT_NEAR(gm->GetTotalFactionReputation(), 0.6f, 1e-6f);
}

// Weapons with duplicate ids are both stored (the count is 2), but lookup by id returns the one
// added first.
TEST_F(GameManagerTest, WeaponsAreFoundByIdFirstRecordWinning) {
  Weapon cutlass;
  cutlass.m_iId = 1;
  cutlass.m_sName = "Cutlass";
  Weapon second = cutlass;
  second.m_sName = "Second cutlass";
  gm->AddWeapon(cutlass);
  gm->AddWeapon(second);
  EXPECT_EQ(gm->GetWeaponCount(), 2);
  EXPECT_EQ(gm->GetWeapon(1).m_sName, "Cutlass");
  const Weapon& unknown = gm->GetWeapon(99);
  // An unknown id returns a reference to the shared default weapon, not a copy; the address
  // comparison proves it. That default has id 0 and an empty name.
  EXPECT_EQ(&unknown, &Weapon::GetDefault());
  EXPECT_EQ(unknown.m_iId, 0);
  EXPECT_TRUE(unknown.m_sName.IsEmpty());
  // Without a game script defining "InitWeapons" the table stays.
  gm->InitWeapons();
  EXPECT_EQ(gm->GetWeaponCount(), 2);
}

// The counter hands out ids starting at 1. AddUniqueID(n) moves it to n + 1 only when n is not
// below the id it would hand out next. Trace: after 1 and 2 the next id is 3; adding 1 changes
// nothing; adding 4 (equal to the next id) makes the next id 5.
TEST_F(GameManagerTest, UniqueIdsStayAboveEveryIdSeen) {
  EXPECT_EQ(gm->GetNextUniqueID(), 1);
  EXPECT_EQ(gm->GetNextUniqueID(), 2);
  gm->AddUniqueID(1);  // smaller: unchanged
  EXPECT_EQ(gm->GetNextUniqueID(), 3);
  gm->AddUniqueID(4);  // equal to the counter: one more
  EXPECT_EQ(gm->GetNextUniqueID(), 5);
  gm->AddUniqueID(int64_t(1) << 40);
  // A large id moves the counter straight past it: 2^40 gives 2^40 + 1.
  EXPECT_EQ(gm->GetNextUniqueID(), (int64_t(1) << 40) + 1);
  // A damaged file's id the counter cannot count past leaves it as it is.
  for (int64_t huge : {INT64_MAX, INT64_MAX - 1}) gm->AddUniqueID(huge);
  // Both huge ids are ignored, so the counter simply goes on from 2^40 + 2.
  EXPECT_EQ(gm->GetNextUniqueID(), (int64_t(1) << 40) + 2);
  gm->ResetUniqueID();
  EXPECT_EQ(gm->GetNextUniqueID(), 1);

  // Lookup works with a full 64-bit id or with a (low, high) pair: 9u and 7u combine to 7 << 32 |
  // 9. An id held by no entity gives null.
  VisBaseEntity_cl* entity = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0));
  entity->SetUniqueID(int64_t(7) << 32 | 9);
  EXPECT_EQ(gm->FindEntityByUniqueID(int64_t(7) << 32 | 9), entity);
  EXPECT_EQ(gm->FindEntityByUniqueID(9u, 7u), entity);
  EXPECT_EQ(gm->FindEntityByUniqueID(12345), nullptr);
}

// Start, callbacks and the trace collection ------------------------------------------

TEST_F(GameManagerTest, TraceCollectionGrowsPastItsFirstCapacity) {
  // 300 entries is more than the trace collection first holds. The test checks that growing it
  // keeps every entry and their order (entry 299 is the last one added) and that removing an entry
  // works afterwards.
  gm->OneTimeInit();
  ASSERT_NE(gm->GetMouseInputHandler(), nullptr);
  EXPECT_EQ(gm->GetMouseInputHandler()->GetPlayer(), RtsManager::GlobalManager().GetPlayer());
  std::vector<VisBaseEntity_cl*> entities;
  for (int i = 0; i < 300; ++i) {
    entities.push_back(Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0)));
    gm->AddTraceEntity(entities.back());
  }
  const VisEntityCollection_cl& traced = gm->GetMouseInputHandler()->GetTraceEntities();
  EXPECT_EQ(traced.GetNumEntries(), 300);
  EXPECT_GE(traced.GetCapacity(), 300);
  EXPECT_EQ(traced.GetEntry(299), entities[299]);
  gm->RemoveTraceEntity(entities[0]);
  EXPECT_FALSE(traced.Contains(entities[0]));
}

// OneTimeInit creates the tutorial manager and the navigation and registers the manager on seven
// engine callbacks. The second half checks that key 46 was set up as a single-hit key.
TEST_F(GameManagerTest, OneTimeInitRegistersCallbacksAndMakesSingleHitKeys) {
  gm->OneTimeInit();
  EXPECT_TRUE(TutorialManager::HasInstance());
  EXPECT_NE(gm->GetNavigation(), nullptr);
  for (VCallback* callback : {&Vision::Callbacks.OnEditorModeChanged, &Vision::Callbacks.OnWorldDeInit,
                              &Vision::Callbacks.OnAfterSceneLoaded, &Vision::Callbacks.OnEngineDeInit,
                              &Vision::Callbacks.OnUpdateSceneBegin, &Vision::Callbacks.OnScriptThink,
                              &Vision::Callbacks.OnTerrainSectorCreated})
    EXPECT_TRUE(callback->IsRegistered(gm));

  // C (46) is single-hit: held over two frames it counts once.
  Vision::Key.InjectKey(-1, 46, true);
  // Two checks in a row with the key held: the first sees the press and the second does not.
  EXPECT_TRUE(Vision::Key.IsPressed_SC(46));
  EXPECT_FALSE(Vision::Key.IsPressed_SC(46));

  // OneTimeDeInit undoes all of this: it unregisters the callbacks, drops the mouse handler and
  // the navigation, and releases the tutorial manager.
  gm->OneTimeDeInit();
  EXPECT_FALSE(Vision::Callbacks.OnUpdateSceneBegin.IsRegistered(gm));
  EXPECT_EQ(gm->GetMouseInputHandler(), nullptr);
  EXPECT_EQ(gm->GetNavigation(), nullptr);
  EXPECT_FALSE(TutorialManager::HasInstance());
}

// After a scene loads the game is playing, a speech manager exists and the timer's maximum step is
// capped at 0.0666. The editor mode in "play" keeps the game playing; the mode in "animate" stops
// it and drops the speech manager.
TEST_F(GameManagerTest, EngineCallbacksSwitchPlayingTheGame) {
  gm->OneTimeInit();
  Vision::Callbacks.OnAfterSceneLoaded.TriggerCallbacks(
      std::make_unique<IVisCallbackDataObject_cl>(&Vision::Callbacks.OnAfterSceneLoaded).get());
  EXPECT_TRUE(gm->IsPlayingTheGame());
  EXPECT_TRUE(SpeechManager::HasInstance());
  EXPECT_FLOAT_EQ(Vision::Timer.GetMaxTimeDifference(), 0.0666f);

  VisEditorModeChangedDataObject_cl play(&Vision::Callbacks.OnEditorModeChanged, 3);
  Vision::Callbacks.OnEditorModeChanged.TriggerCallbacks(&play);
  EXPECT_TRUE(gm->IsPlayingTheGame());
  VisEditorModeChangedDataObject_cl animate(&Vision::Callbacks.OnEditorModeChanged, 1);
  Vision::Callbacks.OnEditorModeChanged.TriggerCallbacks(&animate);
  EXPECT_FALSE(gm->IsPlayingTheGame());
  EXPECT_FALSE(SpeechManager::HasInstance());

  gm->SetPlayTheGame(true);
  // Called directly through OnHandleCallback rather than triggered. Engine deinit alone turns
  // playing off.
  IVisCallbackDataObject_cl deInit(&Vision::Callbacks.OnEngineDeInit);
  gm->OnHandleCallback(&deInit);
  EXPECT_FALSE(gm->IsPlayingTheGame());
}

// Per-frame update --------------------------------------------------------------------

TEST_F(GameManagerTest, WhileNotPlayingUpdateChangesNothingButKeysStillWork) {
  // While not playing, Update leaves world time at 0. Keys are handled separately, so F1 still
  // turns on the fast tutorial.
  gm->SetLocation(2);
  Vision::Key.InjectKey(-1, 59, true);  // F1
  Frame();
  EXPECT_FLOAT_EQ(gm->GetWorldTime(), 0.0f);
  EXPECT_TRUE(TutorialManager::GetInstance()->IsFastTutorial());

  // Once playing, a single frame moves world time forward by exactly one step.
  gm->SetPlayTheGame(true);
  Frame();
  EXPECT_FLOAT_EQ(gm->GetWorldTime(), kStep);
}

TEST_F(GameManagerTest, HotKeysWaitWhileTheConsoleIsOpen) {
  // While the console is open the hot keys are skipped. The flag is cleared before the assertion
  // so that later tests see a closed console.
  Vision::Actions.SetConsoleOpen(true);
  Vision::Key.InjectKey(-1, 59, true);
  Frame();
  Vision::Actions.SetConsoleOpen(false);
  EXPECT_FALSE(TutorialManager::GetInstance()->IsFastTutorial());
}

// On land (location 1) with teleporting disabled, the target is kept and no teleport is attempted.
// Back at sea (location 0) the teleport runs: the target is cleared, CanTeleport becomes true, and
// the missing scene is reported with its path scenes\name\name.vscene.
TEST_F(GameManagerTest, TeleportWaitsUntilThePlayerIsBackAtSea) {
  LogCapture log;
  gm->SetPlayTheGame(true);
  gm->SetLocation(1);
  gm->SetCanTeleport(false);
  gm->SetTeleportTarget("sl_harbour");
  Frame();
  EXPECT_EQ(gm->GetCurrentTeleportTarget(), "sl_harbour");
  EXPECT_FALSE(log.Contains("Teleport(sl_harbour)"));

  // Back at sea the teleport runs; without the scene file it only says so.
  gm->SetLocation(0);
  Frame();
  EXPECT_TRUE(gm->CanTeleport());
  EXPECT_TRUE(gm->GetCurrentTeleportTarget().IsEmpty());
  EXPECT_TRUE(log.Contains("Teleport(sl_harbour): no scene scenes\\sl_harbour\\sl_harbour.vscene"));
}

// The request is used up in the first frame, and slot 20 is saved exactly once. The second frame
// shows the save does not happen again.
TEST_F(GameManagerTest, AutoSaveIsTakenOnceAndWritesSlotTwenty) {
  LogCapture log;
  gm->SetPlayTheGame(true);
  SaveGameManagerProto::GetInstance()->RequestAutoSave(true);
  Frame();
  EXPECT_FALSE(SaveGameManagerProto::GetInstance()->IsAutoSaveRequested());
  EXPECT_EQ(log.Matching("SaveGame(20)").size(), 1u);
  Frame();
  EXPECT_EQ(log.Matching("SaveGame(20)").size(), 1u);
}

// Runs without the fixture so it can use a real GUI. While the loading screen shows, the auto-save
// request stays pending and nothing is saved; once the screen is gone, the next Update takes the
// save.
TEST(GameManagerAutoSaveTest, WaitsWhileTheLoadingScreenShows) {
  GuiTestEnvironment env;
  env.Start();
  LogCapture log;
  GUIManager* gui = env.StartGui();
  ASSERT_TRUE(gui->IsInitialized());
  gui->ShowLoadingScreen();
  ASSERT_TRUE(gui->IsLoadingScreenVisible());
  GameManager* gm = GameManager::GetInstance();
  gm->SetPlayTheGame(true);
  SaveGameManagerProto::GetInstance()->RequestAutoSave(true);
  env.Frame();
  gm->Update();
  EXPECT_TRUE(SaveGameManagerProto::GetInstance()->IsAutoSaveRequested());
  EXPECT_FALSE(log.Contains("SaveGame(20)"));

  gui->HideLoadingScreen(5, 1);
  // Hiding takes several GUI frames; the loop stops as soon as the screen is gone, or after 20
  // frames.
  for (int i = 0; i < 20 && gui->IsLoadingScreenVisible(); ++i) env.Frame();
  ASSERT_FALSE(gui->IsLoadingScreenVisible());
  gm->Update();
  EXPECT_FALSE(SaveGameManagerProto::GetInstance()->IsAutoSaveRequested());
  EXPECT_TRUE(log.Contains("SaveGame(20)"));

  // With no fixture TearDown here, the test releases its own singletons before stopping the
  // environment.
  GameManager::CleanInstance();
  SaveGameManagerProto::CleanInstance();
  env.Stop();
}

// The hull is low at 40 of 100 at sea, but achievement 26 only counts at or below a fifth. At 20
// (exactly a fifth) it counts one kStep per frame. At 51 the flag clears and the achievement is
// reset to 0, not left unset.
TEST_F(GameManagerTest, LowHullAtSeaShowsAHealthBarAndCountsLowHullTime) {
  ShipEntity* ship = MakePlayerShip(100, 40);
  gm->SetPlayTheGame(true);
  EXPECT_EQ(gm->GetPlayerEntity(), ship);
  Frame();
  EXPECT_TRUE(gm->HasLowHitPoints());
  EXPECT_EQ(AchievementValue(26), -1.0f);  // 40 of 100: low, but above a fifth

  // The next frame (renderer running) gives the low ship a health bar.
  Vision::Renderer.SetRendererRunning(true);
  playerStats.GetHull().SetCurrent(20);
  Frame();
  HealthBarComponent* bar = ship->Components<HealthBarComponent>();
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->GetHoldTimer(), 3.0f);
  EXPECT_FLOAT_EQ(AchievementValue(26), kStep);
  Frame();
  EXPECT_FLOAT_EQ(AchievementValue(26), 2 * kStep);

  playerStats.GetHull().SetCurrent(51);
  Frame();
  EXPECT_FALSE(gm->HasLowHitPoints());
  EXPECT_FLOAT_EQ(AchievementValue(26), 0.0f);
}

// The rum potion: the soldiers of the units of the player and the heroes, found in the
// scene by their records' ids, counted together; other units do not count.
TEST_F(GameManagerTest, RumPotionIsUsableWhileTheHeroesUnitsTogetherMissHitPoints) {
  // Without a campaign the potion is never usable. The ids tie units to owners: the player
  // character's template is 701 and the hero's record template is 702, so units 701 and 702 count
  // and unit 703 belongs to neither.
  EXPECT_FALSE(gm->RumPotionUsable()) << "no campaign";
  GameSessionManager* session = GameSessionManager::GetInstance();
  HeroStats* hero = session->AddHero("scripts\\Hero.lua", VisVector_cl(0, 0, 0));
  ASSERT_NE(hero, nullptr);
  auto* record = new HeroUnitRecord();
  ASSERT_TRUE(hero->AddUnitRecord(record));
  record->m_pTemplate->m_iUniqueID = 702;
  session->GetPlayer()->GetCharacterTemplate()->m_iUniqueID = 701;

  // One soldier in each of three units: the player's own, the hero's and a stranger's.
  SoldierStats stats[3];
  const int64_t unitIds[3] = {701, 702, 703};
  for (int i = 0; i < 3; ++i) {
    auto* unit = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(0, 0, 0)));
    unit->SetUniqueID(unitIds[i]);
    auto* soldier = new SoldierEntity();
    soldier->SetStats(&stats[i]);
    unit->AddSoldier(soldier);
  }
  const struct {
    int hp[3][2];  // current, maximum
    bool usable;
  } cases[] = {
      {{{100, 100}, {80, 80}, {1, 100}}, false},   // a stranger's hurt soldier does not count
      {{{99, 100}, {80, 80}, {100, 100}}, true},   // the player's own unit
      {{{100, 100}, {79, 80}, {100, 100}}, true},  // a unit the hero leads
      {{{50, 100}, {60, -1}, {100, 100}}, false},  // summed: 110 of 99
  };
  for (const auto& c : cases) {
    for (int i = 0; i < 3; ++i) {
      stats[i].m_Hitpoints.SetMaximum(c.hp[i][1]);
      stats[i].m_Hitpoints.SetCurrent(c.hp[i][0]);
    }
    EXPECT_EQ(gm->RumPotionUsable(), c.usable) << c.hp[0][0] << " " << c.hp[1][0] << " " << c.hp[2][0];
  }
  // The soldiers point into the local stats array, so those pointers are cleared before the array
  // goes out of scope. The entities themselves are freed later, in TearDown.
  for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
    if (e->IsOfType(SoldierEntity::GetClassTypeId())) static_cast<SoldierEntity*>(e)->SetStats(nullptr);
}

// On land the player's ship does not count. The player entity is the unit keyed "PlayerCharacter"
// of nation 1, known only between its OnUnitCreated and OnUnitRemoved callbacks.
TEST_F(GameManagerTest, PlayerEntityOnLandIsThePlayerCharacter) {
  MakePlayerShip(100, 100);
  gm->SetLocation(1);
  EXPECT_EQ(gm->GetPlayerEntity(), nullptr);
  UnitEntity* unit = new UnitEntity();
  unit->SetEntityKey("PlayerCharacter");
  unit->SetNation(1);
  BaseEntityDataObject created(&GameManager::Callbacks.OnUnitCreated, unit);
  GameManager::Callbacks.OnUnitCreated.TriggerCallbacks(&created);
  EXPECT_EQ(gm->GetPlayerEntity(), unit);
  BaseEntityDataObject removed(&GameManager::Callbacks.OnUnitRemoved, unit);
  GameManager::Callbacks.OnUnitRemoved.TriggerCallbacks(&removed);
  EXPECT_EQ(gm->GetPlayerEntity(), nullptr);
}

// A hull of 30 of 100 makes the flag low at sea. Going ashore clears it at once, and without a
// player unit no frame sets it again.
TEST_F(GameManagerTest, LowHitPointsOnLandFollowTheHeroAndLeavingTheSeaClearsTheShipsFlag) {
  MakePlayerShip(100, 30);
  gm->SetPlayTheGame(true);
  Frame();
  ASSERT_TRUE(gm->HasLowHitPoints());
  // Ashore without a player unit nothing sets the flag again.
  gm->SetLocation(1);
  EXPECT_FALSE(gm->HasLowHitPoints());
  Frame();
  EXPECT_FALSE(gm->HasLowHitPoints());

  UnitEntity* unit = new UnitEntity();
  unit->SetEntityKey("PlayerCharacter");
  unit->SetNation(1);
  BaseEntityDataObject created(&GameManager::Callbacks.OnUnitCreated, unit);
  GameManager::Callbacks.OnUnitCreated.TriggerCallbacks(&created);
  ASSERT_EQ(gm->GetPlayerEntity(), unit);
  SoldierStats heroStats;
  heroStats.m_Hitpoints.SetMaximum(100);
  auto* hero = new SoldierEntity();
  hero->SetStats(&heroStats);
  unit->AddSoldier(hero);
  // Low exactly when not above half the maximum; untracked hit points leave the flag.
  const struct {
    int maximum, current;
    bool low;
  } cases[] = {{100, 51, false}, {100, 50, true}, {100, 0, true}, {-1, 1, true}, {100, 100, false}, {-1, 1, false}};
  for (const auto& c : cases) {
    heroStats.m_Hitpoints.SetMaximum(c.maximum);
    heroStats.m_Hitpoints.SetCurrent(c.current);
    Frame();
    EXPECT_EQ(gm->HasLowHitPoints(), c.low) << c.current << " of " << c.maximum;
  }
  // Moving between land and sea scenes keeps what the land set until the ship reports.
  heroStats.m_Hitpoints.SetMaximum(100);
  heroStats.m_Hitpoints.SetCurrent(10);
  Frame();
  gm->SetLocation(0);
  EXPECT_TRUE(gm->HasLowHitPoints());
  playerStats.GetHull().SetCurrent(100);
  Frame();
  EXPECT_FALSE(gm->HasLowHitPoints());
  // The soldier's stats pointer is dropped before the local heroStats goes out of scope.
  hero->SetStats(nullptr);
}

// One second at the given rates adds 10 + 4 + 2 = 16 particles over both effects. A lifetime of 5
// means none die within the test.
TEST_F(GameManagerTest, ParticlesAreCountedAndPausedOverEveryEffectAndLayer) {
  VSmartPtr<VisParticleEffectFile_cl> smoke = new VisParticleEffectFile_cl("smoke.xml");
  ASSERT_TRUE(smoke->LoadFromXml("<particles><layer rate=\"10\" lifetime=\"5\"/>"
                                 "<layer rate=\"4\" lifetime=\"5\"/></particles>"));
  VSmartPtr<VisParticleEffectFile_cl> spark = new VisParticleEffectFile_cl("spark.xml");
  ASSERT_TRUE(spark->LoadFromXml("<particles><layer rate=\"2\" lifetime=\"5\"/></particles>"));
  VSmartPtr<VisParticleEffect_cl> a = smoke->CreateParticleEffectInstance(VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0));
  VSmartPtr<VisParticleEffect_cl> b = spark->CreateParticleEffectInstance(VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0));
  VisParticleGroupManager_cl& particles = VisParticleGroupManager_cl::GlobalManager();
  EXPECT_EQ(gm->GetOverallParticleCount(), 0);
  particles.Tick(1.0f);
  EXPECT_EQ(gm->GetOverallParticleCount(), 16);

  // Pausing reaches every effect and every layer of each, so the tick while paused still leaves
  // 16. After unpausing, the next second adds 16 more, for 32.
  gm->PauseParticles(true);
  for (VisParticleEffect_cl* effect : {a.GetPtr(), b.GetPtr()}) {
    EXPECT_TRUE(effect->IsPaused());
    for (int i = 0; i < effect->GetLayerCount(); ++i) EXPECT_TRUE(effect->GetLayer(i)->IsPaused());
  }
  particles.Tick(1.0f);
  EXPECT_EQ(gm->GetOverallParticleCount(), 16);
  gm->PauseParticles(false);
  EXPECT_FALSE(b->GetLayer(0)->IsPaused());
  particles.Tick(1.0f);
  EXPECT_EQ(gm->GetOverallParticleCount(), 32);
  // Removes the effects from the global particle manager so they do not outlive this test.
  particles.RemoveAllEffects();
}

// A unit freed without announcing its removal leaves the player's lists.
TEST_F(GameManagerTest, PlayerForgetsFreedUnits) {
  // Deleting the units without announcing their removal must still clear both the closest-enemy
  // answer and the player character.
  Player* player = RtsManager::GlobalManager().GetPlayer();
  ASSERT_NE(player, nullptr);
  UnitEntity* hero = new UnitEntity();
  hero->SetEntityKey("PlayerCharacter");
  hero->SetNation(player->GetPlayerNation());
  UnitEntity* enemy = new UnitEntity();
  enemy->SetNation(player->GetPlayerNation() + 1);
  for (UnitEntity* unit : {hero, enemy}) {
    BaseEntityDataObject created(&GameManager::Callbacks.OnUnitCreated, unit);
    GameManager::Callbacks.OnUnitCreated.TriggerCallbacks(&created);
  }
  ASSERT_EQ(player->GetClosestEnemyUnit(hero), enemy);
  ASSERT_EQ(player->GetPlayerCharacter(), hero);
  delete enemy;
  EXPECT_EQ(player->GetClosestEnemyUnit(hero), nullptr);
  delete hero;
  EXPECT_EQ(player->GetPlayerCharacter(), nullptr);
}

TEST_F(GameManagerTest, SeagullCryFollowsTheGullNearThePlayerAndPausesWithoutOne) {
  // The data folder provides the sound file, and the sound manager is marked as initialised so the
  // sound can be created. Both are undone at the end of the test.
  ASSERT_TRUE(Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data"));
  VSoundManager::GlobalManager().SetInitialized(true);
  SoundManager::GetInstance()->AddSFXSound(SOUND_SFX_SEAGULLS, "sounds\\click.wav", false, true, 0.0f);
  MakePlayerShip(100, 100);
  gm->SetPlayTheGame(true);
  auto* gull = new AnimalEntity();
  gull->SetEntityKey("Seagull");
  gull->SetPosition(VisVector_cl(101, 0, 0));  // beyond 100 in x and y
  WildLifeManager::GetInstance()->AddBird(gull);
  Frame();
  EXPECT_EQ(gm->GetSeagullSound(), nullptr);

  // Only x and y count: sqrt(60² + 80²) = 100, which is in range, while 101 on its own is not. The
  // cry is created, plays and is kept.
  gull->SetPosition(VisVector_cl(60, 80, 40));  // 100 in x and y, whatever the height
  Frame();
  VSoundObject* cry = gm->GetSeagullSound();
  ASSERT_NE(cry, nullptr);
  EXPECT_TRUE(cry->IsPlaying());
  EXPECT_NE(cry->GetStateFlags() & VSOUND_KEPT, 0);
  gull->SetPosition(VisVector_cl(10, 10, 40));
  Frame();
  // Each frame moves the cry to the gull's current position.
  EXPECT_EQ(cry->GetPosition().x, 10.0f);

  gull->Remove();
  Vision::Game.FreeRemovedEntities();
  // With no gull left the cry is paused, not freed. A new gull (at the origin, in range) resumes
  // the same sound object.
  Frame();
  EXPECT_TRUE(cry->IsPaused());
  auto* another = new AnimalEntity();
  another->SetEntityKey("Seagull");
  WildLifeManager::GetInstance()->AddBird(another);
  Frame();
  EXPECT_EQ(gm->GetSeagullSound(), cry);
  EXPECT_FALSE(cry->IsPaused());
  SoundManager::CleanInstance();
  GameManager::CleanInstance();
  VSoundManager::GlobalManager().SetInitialized(false);
  Vision::File.RemoveAllDataDirectories();
}

// The near ship is about 111.8 away, the far one 200. After two frames with the key held, only the
// player and the near ship carry a tag, and the near ship still has one component, so no second
// tag was added.
TEST_F(GameManagerTest, NameTagKeyTagsShipsWithinRangeOnce) {
  ShipEntity* player = MakePlayerShip(100, 100);
  ShipEntity* near = new ShipEntity();
  ShipEntity* far = new ShipEntity();
  near->SetPosition(VisVector_cl(100, 50, 0));
  far->SetPosition(VisVector_cl(200, 0, 0));
  Nation* pirates = AddNation(2, "Pirate");
  pirates->AddShip(near);
  pirates->AddShip(far);
  gm->SetPlayTheGame(true);

  Vision::Key.InjectKey(VGLK_NAMETAG, -1, true);
  Frame();
  Frame();
  EXPECT_NE(player->Components<NameTagComponent>(), nullptr);
  EXPECT_NE(near->Components<NameTagComponent>(), nullptr);
  EXPECT_EQ(far->Components<NameTagComponent>(), nullptr);
  EXPECT_EQ(near->GetComponentCount(), 1);
}

// Achievement 13 counts one kStep per frame only while the game is not paused.
TEST_F(GameManagerTest, MissionFreeTimeCountsOnlyWhileNotPausedAndTwentyShipsUnlock) {
  MakePlayerShip(100, 100);
  gm->SetPlayTheGame(true);
  Frame();
  EXPECT_FLOAT_EQ(AchievementValue(13), kStep);
  PauseManager::GetInstance()->SetGamePause(true);
  Frame();
  EXPECT_FLOAT_EQ(AchievementValue(13), kStep);
  PauseManager::GetInstance()->SetGamePause(false);

  EXPECT_FALSE(AchievementManager::GetInstance()->IsUnlocked(39));
  // The player's own ship plus 19 more makes 20 ships, and achievement 39 unlocks on the next
  // frame.
  for (int i = 0; i < 19; ++i) gm->GetPlayerNation()->AddShip(new ShipEntity());
  Frame();
  EXPECT_TRUE(AchievementManager::GetInstance()->IsUnlocked(39));
}

// A countdown of 0.15 at 0.1 per frame runs out within two frames. Checking after three frames
// shows it held at 0, with the campaign end logged only once.
TEST_F(GameManagerTest, CampaignEndCountdownEndsTheCampaignOnce) {
  LogCapture log;
  gm->SetPlayTheGame(true);
  gm->EndCampaign(0.15f);
  Frame();
  EXPECT_FALSE(log.Contains("EndCampaign"));
  Frame();
  Frame();
  EXPECT_FLOAT_EQ(gm->GetCampaignEndCountdown(), 0.0f);
  EXPECT_EQ(log.Matching("MissionManager::EndCampaign(1, 0)").size(), 1u);
}

// Pointing the documents folder at an empty scratch folder means no saved games are found.
TEST(GameManagerPlayerDiedTest, CountdownMovesTheCameraThenWithoutASaveEndsAtTheTitleAndClosesTheFade) {
  // No saved games: the tale ends, and the player is back at the title.
  ScratchDataFolder documents;
  ScopedEnv docs("ENGINE_DOCUMENTS_DIR", documents.Path().c_str());
  GuiTestEnvironment env;
  // The environment runs at 0.1 seconds per frame, so the 0.15 countdown lasts two frames.
  env.Start(0.1f);
  GUIManager* gui = env.StartGui();
  gui->ShowFrame(WT_PAUSE);
  gui->ShowWindow(WT_FADE_OUT, nullptr);
  ASSERT_NE(gui->FindWindowA(WT_FADE_OUT), nullptr);
  LogCapture log;
  GameManager* gm = GameManager::GetInstance();
  gm->SetPlayTheGame(true);
  Vision::Camera.SetPosition(VisVector_cl(0, 0, 10));
  gm->PlayerDiedLoadSave(0.15f);
  env.Frame();
  gm->Update();
  // Forward along the viewing direction (the first axis) at 5 units per second.
  EXPECT_NEAR(Vision::Camera.GetPosition().x, 0.5f, 1e-5f);
  EXPECT_FALSE(log.Contains("Campaign("));
  env.Frame();
  gm->Update();
  // The second frame ends the countdown. Only EndCampaign is called; no campaign is started and no
  // slot is loaded.
  EXPECT_FLOAT_EQ(gm->GetPlayerDiedCountdown(), 0.0f);
  // Ended with the main menu; no fresh campaign, nothing to load.
  EXPECT_EQ(log.Matching("MissionManager::"), std::vector<std::string>{"MissionManager::EndCampaign(1, 0)"});
  EXPECT_FALSE(log.Contains("LoadSlotIntoNewCampaign("));
  // The fade frame goes after the GUI update, so the screen is not left black.
  env.Frame();
  // The fade window is gone one GUI frame later, and a further Update does not end the campaign
  // again.
  EXPECT_EQ(gui->FindWindowA(WT_FADE_OUT), nullptr);
  gm->Update();
  EXPECT_EQ(log.Matching("MissionManager::").size(), 1u);

  GameManager::CleanInstance();
  SaveGameManagerProto::CleanInstance();
  Vision::Camera.SetPosition(VisVector_cl(0, 0, 0));
  env.Stop();
}

// With no "CameraEntity" in the scene, key 33 does nothing and the follow state stays off.
TEST_F(GameManagerTest, FollowCameraKeyNeedsTheLandCameraEntity) {
  gm->SetLocation(1);
  Vision::Key.InjectKey(-1, 33, true);
  Frame();
  EXPECT_FALSE(gm->GetFollowCameraState());
  Vision::Key.InjectKey(-1, 33, false);

  VisBaseEntity_cl* camera = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0));
  camera->SetEntityKey("CameraEntity");
  auto* recorder = new MessageRecorder();
  camera->AddComponent(recorder);
  // Each press is released and polled before the next one, so both presses register. The camera
  // entity receives 127 and then 128, and the follow state ends where it started.
  for (int press = 0; press < 2; ++press) {
    Vision::Key.InjectKey(-1, 33, true);
    Frame();
    Vision::Key.InjectKey(-1, 33, false);
    Vision::Key.Poll();
  }
  EXPECT_EQ(recorder->ids, (std::vector<int>{127, 128}));
  EXPECT_FALSE(gm->GetFollowCameraState());
}

// Scene collectables ----------------------------------------------------------------

class SceneCollectablesTest : public GameManagerTest {
 protected:
  // The glow is a bundled effect.
  void SetUp() override {
    // The base SetUp runs first so that the engine state is reset before the data folder is added.
    GameManagerTest::SetUp();
    ASSERT_TRUE(Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data"));
  }
  void TearDown() override {
    // The base TearDown unloads the world before the data folders are removed.
    GameManagerTest::TearDown();
    Vision::File.RemoveAllDataDirectories();
  }
  // Collectables are placed before play starts, because entering play is when the scene's
  // collectables are sorted out.
  CollectableEntity* Place(const char* key, const VisVector_cl& position) {
    CollectableEntity* item = new CollectableEntity();
    item->SetEntityKey(key);
    item->SetPosition(position);
    item->m_sHighlightEffect = "Particles\\loot_glow.xml";
    return item;
  }
  // Keeps only the items not marked for removal.
  std::vector<CollectableEntity*> Alive(const std::vector<CollectableEntity*>& items) {
    std::vector<CollectableEntity*> alive;
    for (CollectableEntity* item : items)
      if (!item->IsMarkedRemoved()) alive.push_back(item);
    return alive;
  }
};

// Each seed places three charms 50 apart and starts play on land. Exactly one charm stays, with
// its glow running. Stopping play and unloading the world resets the scene for the next seed.
TEST_F(SceneCollectablesTest, OneRandomWindCharmStaysWhenNotOwned) {
  std::set<float> winners;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    VSeedRandom(seed);
    std::vector<CollectableEntity*> charms;
    for (int i = 0; i < 3; ++i) charms.push_back(Place("WindCharm", VisVector_cl((float)i * 50, 0, 0)));
    gm->SetLocation(1);
    gm->SetPlayTheGame(true);
    std::vector<CollectableEntity*> alive = Alive(charms);
    ASSERT_EQ(alive.size(), 1u);
    EXPECT_TRUE(alive[0]->IsHighlightRunning());
    winners.insert(alive[0]->GetPosition().x);
    gm->SetPlayTheGame(false);
    Vision::World.UnloadWorld();
  }
  // The draw is random: over a dozen seeds more than one charm wins.
  EXPECT_GE(winners.size(), 2u);
}

// Once the session owns a charm of that key, starting play on land removes every charm in the
// scene.
TEST_F(SceneCollectablesTest, WindCharmsGoWhenThePlayerOwnsOne) {
  auto* owned = new CollectableEntityTemplate();
  owned->m_sKey = "WindCharm";
  GameSessionManager::GetInstance()->AddCollectable(owned);
  std::vector<CollectableEntity*> charms = {Place("WindCharm", VisVector_cl(0, 0, 0)),
                                            Place("WindCharm", VisVector_cl(9, 0, 0))};
  gm->SetLocation(1);
  gm->SetPlayTheGame(true);
  EXPECT_TRUE(Alive(charms).empty());
}

// The town is at (100, 100). The taken eyepatch is 6 and 7 away in x and y, 36 + 49 = 85, so it is
// removed. The waiting one is 6 and 8 away, 36 + 64 = 100, so it stays and glows.
TEST_F(SceneCollectablesTest, CollectedEyepatchesGoAndTheOthersGlow) {
  GameSessionManager::GetInstance()->AddEyepatchTown(nullptr, VisVector_cl(100, 100, 0));
  // Only x and y count: squared distance 85 goes, exactly 100 stays.
  CollectableEntity* taken = Place("Eyepatch", VisVector_cl(106, 107, 30));
  CollectableEntity* waiting = Place("Eyepatch", VisVector_cl(106, 108, 0));
  // An entity of that name that is no collectable (a save may name any class) is left alone.
  VisBaseEntity_cl* other = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0));
  other->SetEntityKey("Eyepatch");
  gm->SetLocation(1);
  gm->SetPlayTheGame(true);
  EXPECT_TRUE(taken->IsMarkedRemoved());
  EXPECT_FALSE(waiting->IsMarkedRemoved());
  EXPECT_TRUE(waiting->IsHighlightRunning());
  EXPECT_FALSE(other->IsMarkedRemoved());
}

// At sea (location 2) starting play leaves both charms in place.
TEST_F(SceneCollectablesTest, NothingHappensAtSea) {
  std::vector<CollectableEntity*> charms = {Place("WindCharm", VisVector_cl(0, 0, 0)),
                                            Place("WindCharm", VisVector_cl(9, 0, 0))};
  gm->SetLocation(2);
  gm->SetPlayTheGame(true);
  EXPECT_EQ(Alive(charms).size(), 2u);
}

}  // namespace
