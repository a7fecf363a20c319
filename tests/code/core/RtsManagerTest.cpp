// The land-battle manager: the land camera's set-up, the enemy soldiers the player
// sees, the escape area, the battle music, leaving the battle and the range queries.
#include "core/RtsManager.h"

#include "Managers/FogOfWarManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/MusicManager.h"
#include "Managers/SoundManager.h"
#include "Managers/SpeechManager.h"
#include "Managers/TownManager.h"
#include "components/CameraInputComponent.h"
#include "components/CameraModeComponent.h"
#include "components/CarryComponent.h"
#include "components/UnitContainerComponent.h"
#include "components/LandBattleCameraComponent.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "entities/CameraEntity.h"
#include "entities/CollectableEntity.h"
#include "entities/Nation.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierStats.h"
#include "entities/UnitEntity.h"
#include "support/SoundTestEnvironment.h"
#include "util/ComponentSetup.h"

#include "engine/Vision.h"
#include "engine/core/TriggerBoxEntity.h"
#include "engine/render/IVRendererNode.h"
#include "engine/sound/VSoundObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Nation ids used throughout: SetUp makes kPlayer and kEnemy enemies of each other, gives
// kBystander no enemies, and registers 0 as a neutral nation.
const int kPlayer = 1, kEnemy = 2, kBystander = 3;

// Every test shares the global RtsManager and the game's singletons, so SetUp builds a fresh world
// of four nations and TearDown resets every piece of global state a test may have touched.
class RtsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A land-camera script of our own in front of the bundled data (which has the
    // battle music).
    m_dir = std::filesystem::temp_directory_path() / ("rts_" + std::to_string(::getpid()));
    // The directory name carries the process id, so test processes running side by side do not
    // share files.
    std::filesystem::create_directories(m_dir / "scripts");
    // An empty OnCreate gives the land camera's script component a script that loads and does
    // nothing.
    std::ofstream(m_dir / "scripts" / "LandBattleCameraScript.lua") << "function OnCreate(self) end\n";
    // Dropping the directories an earlier test added leaves exactly two, in this order.
    Vision::File.RemoveAllDataDirectories();
    ASSERT_TRUE(Vision::File.AddDataDirectory(m_dir.c_str()));
    ASSERT_TRUE(Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data"));
    // Clearing the cache stops files looked up under the old directories from being reused.
    Vision::File.ClearCache();
    // With a fixed step of 0.1 s, every timer update and every SoundTestEnvironment::Frame(0.1f)
    // advances time by the same amount.
    Vision::Timer.SetFixedTimeStep(0.1f);
    Vision::Timer.Update();

    // OneTimeInit runs before any nation or unit exists; TearDown undoes it with OneTimeDeInit.
    rts.OneTimeInit();
    gm = GameManager::GetInstance();
    AddNation(0, "Neutral");
    // AddEnemy works in one direction, so each side of the feud is added on its own.
    AddNation(kPlayer, "Player")->AddEnemy(kEnemy);
    AddNation(kEnemy, "Enemy")->AddEnemy(kPlayer);
    AddNation(kBystander, "Bystander");
    gm->SetLocation(1);
  }
  // The order matters: the camera and listener are let go before the entities they point at are
  // removed, and entities go before the manager's de-init and the singleton clean-up.
  void TearDown() override {
    // The manager outlives the test, so a view range left on would change the next test's visible
    // characters.
    rts.SetViewRangeEnabled(false);
    Vision::Camera.Detach();
    VSoundManager::GlobalManager().SetListenerCamera(nullptr);
    // The leaving test registers the manager for the per-frame step. Deregistering here covers a
    // test that fails before it leaves.
    Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(&rts);
    Vision::Game.RemoveAllEntities();
    rts.OneTimeDeInit();
    // The renderer node created in the leaving test is deleted here.
    Vision::Renderer.DeleteRendererNodes();
    // Each CleanInstance deletes one singleton, so the next test's GetInstance builds a new one.
    for (void (*clean)() : {&GameManager::CleanInstance, &GameSessionManager::CleanInstance,
                            &MusicManager::CleanInstance, &SoundManager::CleanInstance,
                            &SpeechManager::CleanInstance, &TownManager::CleanInstance,
                            &FogOfWarManager::CleanInstance})
      clean();
    // Resetting the script manager drops script instances, such as the land camera's.
    Vision::GetScriptManager()->Reset();
    Vision::Timer.SetFixedTimeStep(0.0f);
    std::filesystem::remove_all(m_dir);
  }

  // The nation is created with new and handed to the game manager. The pointer is returned so a
  // caller can chain AddEnemy.
  Nation* AddNation(int id, const char* name) {
    auto* nation = new Nation(id, name);
    gm->AddNation(nation);
    return nation;
  }
  // A unit of the nation whose soldiers stand at the positions.
  UnitEntity* MakeUnit(int nation, const std::vector<VisVector_cl>& positions) {
    // The unit reads its nation and size from this property string; for example, nation 2 with two
    // positions gives m_iNation="2",m_iNumSoldiers="2".
    const std::string params = "m_iNation=\"" + std::to_string(nation) + "\",m_iNumSoldiers=\"" +
                               std::to_string(positions.size()) + "\"";
    // The unit entity stands at its first soldier's position, or at the origin when no positions
    // are given.
    auto* unit = static_cast<UnitEntity*>(
        Vision::Game.CreateEntity("UnitEntity", positions.empty() ? VisVector_cl(0, 0, 0) : positions[0], nullptr,
                                  params.c_str()));
    EXPECT_EQ(unit->GetNumSoldiers(), (int)positions.size());
    // The loop stops at the smaller of the two sizes, so a unit that made fewer soldiers than
    // asked is never indexed past its end.
    for (size_t i = 0; i < positions.size() && i < unit->GetSoldiers().size(); ++i)
      unit->GetSoldiers()[i]->SetPosition(positions[i]);
    return unit;
  }
  // SetStats takes a raw pointer, so each soldier's own record is kept in m_records. That member
  // is destroyed after TearDown has removed the soldiers.
  void GiveViewRange(UnitEntity* unit, float range) {
    for (SoldierEntity* soldier : unit->GetSoldiers()) {
      m_records.push_back(std::make_unique<SoldierStats>());
      m_records.back()->m_CombatSkills.m_fViewRange = range;
      soldier->SetStats(m_records.back().get());
    }
  }
  // A soldier can fill several slots, one per player soldier that sees it, so this counts every
  // occurrence among the first GetVisibleCharacterCount slots.
  int TimesListed(const SoldierEntity* soldier) const {
    int n = 0;
    for (int i = 0; i < rts.GetVisibleCharacterCount(); ++i)
      if (rts.GetVisibleCharacters().Get((unsigned)i) == soldier) ++n;
    return n;
  }
  // SearchEntity returns how many entities carry the key "CameraEntity", which is how the tests
  // check that only one camera exists.
  static int CameraEntities() {
    VisEntityCollection_cl found;
    return Vision::Game.SearchEntity("CameraEntity", found);
  }
  static MusicManager* Music() { return MusicManager::GetInstance(); }

  // Declared first, the sound environment is constructed before the other members and destroyed
  // after them.
  SoundTestEnvironment sound;
  std::filesystem::path m_dir;
  // This is a reference to the process-wide manager, not a copy, hence the reset in TearDown.
  RtsManager& rts = RtsManager::GlobalManager();
  GameManager* gm = nullptr;
  std::vector<std::unique_ptr<SoldierStats>> m_records;
};

// Entering ---------------------------------------------------------------------------

TEST_F(RtsManagerTest, EnteringTwiceSetsUpOneLandCameraWithItsComponentsListenerAndView) {
  // The marker's position and yaw become the camera's start, and the manager removes the marker
  // once it has been used.
  VisBaseEntity_cl* marker = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(10, 20, 30));
  marker->SetEntityKey("CameraStartPosition");
  marker->SetOrientation(45, 0, 0);

  rts.SetLandBattle(true);
  // The second call must not create a second camera.
  rts.SetLandBattle(true);
  ASSERT_TRUE(rts.IsInLandBattle());
  ASSERT_EQ(CameraEntities(), 1);

  VisBaseEntity_cl* camera = Vision::Game.SearchEntity("CameraEntity");
  ASSERT_TRUE(camera->IsOfType(CameraEntity_cl::GetClassTypeId()));
  // The three components are checked by index, so their order is part of what is expected.
  ASSERT_EQ(camera->GetComponentCount(), 3);
  EXPECT_TRUE(camera->GetComponent(0)->IsOfType(CameraModeComponent::GetClassTypeId()));
  EXPECT_TRUE(camera->GetComponent(1)->IsOfType(LandBattleCameraComponent::GetClassTypeId()));
  EXPECT_TRUE(camera->GetComponent(2)->IsOfType(CameraInputComponent::GetClassTypeId()));
  EXPECT_NE(Vision::GetScriptManager()->GetScriptInstance(camera->GetComponent(1)), nullptr)
      << "the land camera carries its script";

  EXPECT_FLOAT_EQ(camera->GetPosition().x, 10.0f);
  EXPECT_FLOAT_EQ(camera->GetPosition().y, 20.0f);
  EXPECT_FLOAT_EQ(camera->GetOrientation().x, 45.0f);
  EXPECT_TRUE(marker->IsMarkedRemoved());

  EXPECT_EQ(Vision::Camera.GetAttachedEntity(), camera);
  EXPECT_EQ(VSoundManager::GlobalManager().GetListenerCamera(), &Vision::Camera);
  float fovX = 0.0f, fovY = 0.0f;
  VisRenderContext_cl::GetCurrentContext()->GetFOV(fovX, fovY);
  // Entering also sets the current render context's vertical field of view to the manager's
  // land-camera value.
  EXPECT_FLOAT_EQ(fovY, RtsManager::kLandCameraFovY);
}

TEST_F(RtsManagerTest, TheCameraStartsAtTheFirstMarkerFoundOrAtTheOrigin) {
  struct Case {
    bool startPosition, startupPosition;
    float expectedX;
  };
  // With no marker the camera starts at x 0. With only StartupCameraPosition it starts at x 7.
  // With both, CameraStartPosition wins and it starts at x 3.
  for (const Case& c : {Case{false, false, 0.0f}, Case{false, true, 7.0f}, Case{true, true, 3.0f}}) {
    SCOPED_TRACE(std::to_string(c.startPosition) + "/" + std::to_string(c.startupPosition));
    if (c.startupPosition)
      Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(7, 0, 30))->SetEntityKey("StartupCameraPosition");
    if (c.startPosition)
      Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(3, 0, 30))->SetEntityKey("CameraStartPosition");
    rts.SetLandBattle(true);
    VisBaseEntity_cl* camera = Vision::Game.SearchEntity("CameraEntity");
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->GetPosition().x, c.expectedX);
    // Leaving, detaching and removing everything gives the next case no camera and no leftover
    // markers.
    rts.ExitLandBattle();
    Vision::Camera.Detach();
    Vision::Game.RemoveAllEntities();
  }
}

// Visible characters -------------------------------------------------------------------

TEST_F(RtsManagerTest, WithTheViewRangeOffEveryOtherSoldierIsShownAndListedOnce) {
  MakeUnit(kPlayer, {VisVector_cl(0, 0, 0)});
  UnitEntity* enemies = MakeUnit(kEnemy, {VisVector_cl(500, 0, 0), VisVector_cl(510, 0, 0)});
  UnitEntity* bystanders = MakeUnit(kBystander, {VisVector_cl(-500, 0, 0)});
  // The enemy masks are cleared to 0 to show that the update sets them back to all bits,
  // 0xffffffff, when the view range is off.
  for (SoldierEntity* s : enemies->GetSoldiers()) s->SetVisibleBitmask(0);

  rts.UpdateVisibleCharacters();
  // The count is 3: two enemies and one bystander. The player's own soldier is never listed.
  EXPECT_EQ(rts.GetVisibleCharacterCount(), 3);
  for (const UnitEntity* unit : {enemies, bystanders})
    for (const SoldierEntity* s : unit->GetSoldiers()) {
      EXPECT_EQ(TimesListed(s), 1);
      EXPECT_EQ(s->GetVisibleBitmask(), 0xffffffffu);
    }
  EXPECT_GE(rts.GetVisibleCharacters().GetSize(), RtsManager::kVisibleCharacterSlots);
  // Slot 3, just past the three entries, holds null.
  EXPECT_EQ(rts.GetVisibleCharacters().Get(3), nullptr) << "the rest of the slots are empty";
}

TEST_F(RtsManagerTest, WithTheViewRangeOnASoldierIsListedOncePerPlayerSoldierThatSeesIt) {
  // Four within 10 of the near enemy: three with records, one without; a fifth at
  // exactly 10 (not closer than the range).
  UnitEntity* own = MakeUnit(kPlayer, {VisVector_cl(5, 0, 0), VisVector_cl(0, 5, 0), VisVector_cl(0, 0, 5),
                                       VisVector_cl(1, 0, 0), VisVector_cl(0, -10, 0)});
  // Trace for the near enemy at the origin: the player soldiers stand at distances 5, 5, 5, 1 and
  // 10. Soldier 3 has no stats and sees nothing. Soldier 4 stands at exactly 10 and is not closer
  // than the range. That leaves three sightings.
  GiveViewRange(own, 10.0f);
  own->GetSoldiers()[3]->SetStats(nullptr);
  UnitEntity* enemies = MakeUnit(kEnemy, {VisVector_cl(0, 0, 0), VisVector_cl(100, 0, 0)});
  SoldierEntity* near = enemies->GetSoldiers()[0];
  SoldierEntity* far = enemies->GetSoldiers()[1];

  rts.SetViewRangeEnabled(true);
  rts.UpdateVisibleCharacters();
  EXPECT_EQ(TimesListed(near), 3);
  EXPECT_EQ(near->GetVisibleBitmask(), 0xffffffffu);
  EXPECT_EQ(TimesListed(far), 0);
  EXPECT_EQ(far->GetVisibleBitmask(), 0u) << "hidden";
  EXPECT_EQ(rts.GetVisibleCharacterCount(), 3);

  // The list starts afresh each frame.
  own->GetSoldiers()[0]->SetPosition(VisVector_cl(50, 0, 0));
  rts.UpdateVisibleCharacters();
  EXPECT_EQ(TimesListed(near), 2);
  EXPECT_EQ(rts.GetVisibleCharacterCount(), 2);
}

// Escape area --------------------------------------------------------------------------

TEST_F(RtsManagerTest, AnEscapeAreaWithoutAContainerCountsThePlayerInsideAndIsForgottenWhenDestroyed) {
  // The player's unit stands far from anything, yet with no EscapeArea entity the player counts as
  // inside.
  MakeUnit(kPlayer, {VisVector_cl(900, 0, 0)});
  rts.SetLandBattle(true);
  rts.Initialize();
  EXPECT_EQ(rts.GetEscapeArea(), nullptr);
  rts.Update();
  EXPECT_TRUE(rts.IsPlayerIsInsideEscapeArea()) << "no area at all";
  EXPECT_EQ(rts.GetUnitsInsideEscapeArea(), 0);

  // A trigger box with the key EscapeArea is picked up on the next Initialize.
  auto* area = static_cast<TriggerBoxEntity_cl*>(Vision::Game.CreateEntity("TriggerBoxEntity_cl", VisVector_cl(0, 0, 0)));
  area->SetEntityKey("EscapeArea");
  rts.Initialize();
  ASSERT_EQ(rts.GetEscapeArea(), area);
  rts.Update();
  EXPECT_TRUE(rts.IsPlayerIsInsideEscapeArea());
  EXPECT_EQ(rts.GetUnitsInsideEscapeArea(), 0);

  area->Remove();
  // The area is only forgotten once the removed entity has actually been freed.
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(rts.GetEscapeArea(), nullptr);
}

TEST_F(RtsManagerTest, TheEscapeAreasContainerCountsThePlayersUnitsInsideAndTheirLootIsDelivered) {
  auto* area = static_cast<TriggerBoxEntity_cl*>(Vision::Game.CreateEntity("TriggerBoxEntity_cl", VisVector_cl(0, 0, 0)));
  area->SetEntityKey("EscapeArea");
  // The box size is 10. The player's soldiers at 50 and 51 start outside it; the enemy at (2,2,0)
  // starts inside.
  area->SetBox(VisVector_cl(10, 10, 10));
  auto* container = new UnitContainerComponent();
  ASSERT_TRUE(area->AddComponent(container));
  UnitEntity* own = MakeUnit(kPlayer, {VisVector_cl(50, 0, 0), VisVector_cl(51, 0, 0)});
  UnitEntity* enemy = MakeUnit(kEnemy, {VisVector_cl(2, 2, 0)});
  rts.SetLandBattle(true);
  rts.Initialize();
  ASSERT_EQ(rts.GetEscapeArea(), area);
  SoldierEntity* porter = own->GetSoldierAtIndex(0);
  // The first soldier carries the loot, so it can be delivered when that soldier reaches the area.
  auto* carry = ComponentSetup::AddNew<CarryComponent>(porter);
  auto* loot = static_cast<CollectableEntity*>(Vision::Game.CreateEntity("CollectableEntity", VisVector_cl(50, 1, 0)));
  carry->StartCarry(loot);

  // The think functions run before Update so the container has counted the units that Update then
  // reads.
  Vision::Game.RunThinkFunctions();
  rts.Update();
  EXPECT_FALSE(rts.IsPlayerIsInsideEscapeArea()) << "only the enemy stands inside";
  EXPECT_EQ(rts.GetUnitsInsideEscapeArea(), 0);
  EXPECT_EQ(container->GetUnitCount(enemy), 1);
  EXPECT_FALSE(loot->IsMarkedRemoved());

  // Only this soldier enters, and its unit is counted once. This single unit is what makes the
  // player inside and delivers the carried loot.
  porter->SetPosition(VisVector_cl(3, 0, 0));
  Vision::Game.RunThinkFunctions();
  rts.Update();
  EXPECT_EQ(container->GetUnitCount(own), 1);
  EXPECT_EQ(rts.GetUnitsInsideEscapeArea(), 1);
  EXPECT_TRUE(rts.IsPlayerIsInsideEscapeArea()) << "one unit expected: the player's character";
  EXPECT_FALSE(carry->IsCarrying());
  EXPECT_TRUE(loot->IsMarkedRemoved()) << "delivered: used and gone";
}

// Battle music and leaving ---------------------------------------------------------------

TEST_F(RtsManagerTest, ASeenEnemyStartsTheBattleMusicAndLosingItFadesItOut) {
  // A battle track must be registered before the music manager can switch to battle music.
  Music()->AddBattleMusic("music\\battle.ogg", 0.8f);
  UnitEntity* own = MakeUnit(kPlayer, {VisVector_cl(0, 0, 0)});
  GiveViewRange(own, 10.0f);
  // The bystander at distance 1 is seen but is not an enemy, so no music starts.
  MakeUnit(kBystander, {VisVector_cl(1, 0, 0)});
  UnitEntity* enemies = MakeUnit(kEnemy, {VisVector_cl(50, 0, 0)});
  rts.SetViewRangeEnabled(true);

  rts.Update();
  EXPECT_EQ(Music()->GetMusicType(), MusicManager::MUSIC_NONE) << "a seen soldier of a nation at peace";

  // At distance 5, inside the view range of 10, the enemy is seen and battle music starts.
  enemies->GetSoldiers()[0]->SetPosition(VisVector_cl(5, 0, 0));
  rts.Update();
  ASSERT_EQ(Music()->GetMusicType(), MusicManager::MUSIC_BATTLE);
  // The smart pointer keeps the playing track alive, so its fade can still be checked after the
  // channel moves on.
  VSmartPtr<VSoundObject> track = Music()->GetChannel(Music()->GetCurrentChannelIndex()).m_spInstance;
  ASSERT_NE(track.GetPtr(), nullptr);

  // Losing sight of the enemy ends the battle with a 5-second fade of the same track.
  enemies->GetSoldiers()[0]->SetPosition(VisVector_cl(50, 0, 0));
  rts.Update();
  EXPECT_EQ(Music()->GetMusicType(), MusicManager::MUSIC_BATTLE_ENDING);
  EXPECT_TRUE(track->IsFadingOut());
  EXPECT_FLOAT_EQ(track->GetFadeDuration(), 5.0f);
}

TEST_F(RtsManagerTest, LeavingDuringBattleMusicFadesItEmptiesThePlayersListsAndStopsThePerFrameStep) {
  Music()->AddBattleMusic("music\\battle.ogg", 0.8f);
  UnitEntity* own = MakeUnit(kPlayer, {VisVector_cl(0, 0, 0)});
  MakeUnit(kEnemy, {VisVector_cl(5, 0, 0)});
  rts.SetLandBattle(true);
  // With the manager registered, SoundTestEnvironment::Frame drives its per-frame step, which is
  // what starts the music here.
  Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(&rts);
  // A renderer node is set up for the frame and is deleted in TearDown.
  Vision::Renderer.SetRendererNode(0, new IVRendererNode());
  // Fog is switched on so the test can show that leaving switches it off.
  FogOfWarManager::GetInstance()->SetEnabled(true);
  SoundTestEnvironment::Frame(0.1f);
  ASSERT_EQ(Music()->GetMusicType(), MusicManager::MUSIC_BATTLE) << "the per-frame step runs";
  Player* player = rts.GetPlayer();
  // Selecting the unit gives the exit a selection to clear.
  player->SetSelected(own);
  ASSERT_EQ(player->GetPlayerUnitCount(), 1);
  ASSERT_EQ(player->GetEnemyUnitCount(), 1);

  rts.ExitLandBattle();
  EXPECT_FALSE(rts.IsInLandBattle());
  EXPECT_EQ(Music()->GetMusicType(), MusicManager::MUSIC_BATTLE_ENDING);
  EXPECT_EQ(player->GetNumSelected(), 0);
  EXPECT_EQ(player->GetPlayerUnitCount(), 0);
  EXPECT_EQ(player->GetEnemyUnitCount(), 0);
  EXPECT_FALSE(Vision::Callbacks.OnUpdateSceneBegin.IsRegistered(&rts));
  EXPECT_FALSE(FogOfWarManager::GetInstance()->IsEnabled()) << "leaving the town switched the fog off";
}

// Queries ------------------------------------------------------------------------------

TEST_F(RtsManagerTest, TheClosestEnemyInRangeIsTheNearestSoldierOfAnotherNationStrictlyInside) {
  // The player soldier at distance 1 from the origin is excluded as the asking nation's own. Among
  // the others, enemy[1] at distance 2 is nearest, enemy[0] is at 3 and the bystander is at 4.
  MakeUnit(kPlayer, {VisVector_cl(1, 0, 0)});
  UnitEntity* enemies = MakeUnit(kEnemy, {VisVector_cl(0, 3, 0), VisVector_cl(0, 0, 2)});
  UnitEntity* bystanders = MakeUnit(kBystander, {VisVector_cl(0, 0, -4)});
  const VisVector_cl origin(0, 0, 0);

  EXPECT_EQ(rts.GetClosestEnemyInRange(origin, 10.0f, kPlayer), enemies->GetSoldiers()[1]);
  // With a range of 2, the soldier at exactly 2 is outside.
  EXPECT_EQ(rts.GetClosestEnemyInRange(origin, 2.0f, kPlayer), nullptr) << "at exactly the range";
  EXPECT_EQ(rts.GetClosestEnemyInRange(origin, 10.0f, kEnemy)->GetNation(), kPlayer);
  EXPECT_EQ(rts.GetClosestEnemyInRange(VisVector_cl(0, 0, -5), 10.0f, kPlayer), bystanders->GetSoldiers()[0])
      << "any other nation";
  // For nation 0 the query finds nothing, though soldiers of every other nation are within range.
  EXPECT_EQ(rts.GetClosestEnemyInRange(origin, 10.0f, 0), nullptr);
}

TEST_F(RtsManagerTest, EnemySoldiersInRangeFillTheFreeSlotsWithTheNationsEnemiesOnly) {
  MakeUnit(kPlayer, {VisVector_cl(1, 0, 0)});
  UnitEntity* enemies = MakeUnit(kEnemy, {VisVector_cl(0, 3, 0), VisVector_cl(0, 0, 2), VisVector_cl(0, 5, 0)});
  MakeUnit(kBystander, {VisVector_cl(0, 0, -4)});
  DynArray_cl<SoldierEntity*> out;
  SoldierEntity* kept = enemies->GetSoldiers()[2];
  // Slot 1 is filled before the query, to show that the query writes only into empty slots.
  out[1] = kept;

  // Within 5 of the origin, the player's enemies are found in soldier order: enemy[0] goes to slot
  // 0, slot 1 is skipped, and enemy[1] goes to slot 2. The player's own soldier and the bystander
  // are not enemies and are not added.
  rts.GetEnemySoldiersInRange(kPlayer, VisVector_cl(0, 0, 0), 5.0f, out);
  // The valid size stays 3, so no fourth entry is added.
  EXPECT_EQ(out.GetValidSize(), 3u);
  EXPECT_EQ(out.Get(0), enemies->GetSoldiers()[0]);
  EXPECT_EQ(out.Get(1), kept) << "a filled slot stays";
  EXPECT_EQ(out.Get(2), enemies->GetSoldiers()[1]);

  DynArray_cl<SoldierEntity*> none;
  // The bystander nation has no enemies, and nation 9 was never added to the game manager.
  rts.GetEnemySoldiersInRange(kBystander, VisVector_cl(0, 0, 0), 50.0f, none);
  rts.GetEnemySoldiersInRange(9, VisVector_cl(0, 0, 0), 50.0f, none);
  EXPECT_EQ(none.GetValidSize(), 0u) << "a nation at peace, a nation without a record";

  // A fallen enemy is no enemy in range any more, and one leaving the world is no
  // soldier of the game for either query.
  GiveViewRange(enemies, 1.0f);
  SoldierEntity* fallen = enemies->GetSoldiers()[1];
  SoldierEntity* leaving = enemies->GetSoldiers()[0];
  fallen->KillSoldier();
  ASSERT_FALSE(fallen->IsAlive());
  // Remove only marks the soldier; it is not freed before the two queries below, and both queries
  // already skip it.
  leaving->Remove();
  DynArray_cl<SoldierEntity*> left;
  rts.GetEnemySoldiersInRange(kPlayer, VisVector_cl(0, 0, 0), 5.0f, left);
  EXPECT_EQ(left.GetValidSize(), 0u);
  EXPECT_EQ(rts.GetClosestEnemyInRange(VisVector_cl(0, 3, 0), 1.0f, kPlayer), nullptr);
}

}  // namespace
