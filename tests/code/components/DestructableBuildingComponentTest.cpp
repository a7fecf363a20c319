// Building damage: hits and repairs against armour, the damage levels, the clamped
// hit points, the saved block, and a building's fall: effect, hiding, 160, loot and
// its achievement, what hangs on it, and its rebirth.
#include "components/DestructableBuildingComponent.h"

#include "components/HealthBarComponent.h"
#include "components/StorageComponentProto.h"
#include "entities/BuildingBaseEntity.h"
#include "entities/CollectableEntity.h"
#include "entities/CollectableEntityTemplate.h"
#include "Managers/AchievementManager.h"
#include "Managers/SoundManager.h"

#include "support/ArchiveRoundTrip.h"
#include "support/ScratchScriptFixture.h"
#include "support/SoundTestEnvironment.h"

#include "engine/Vision.h"
#include "engine/core/VisLightSource.h"
#include "engine/core/VisParticleGroupManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using archive_test::Bytes;

// Message 201 lowers hit points by the amount minus armour, but by at least 1; an amount of 0
// means 5. Message 202 raises them by the amount, or by 5 when it is 0, and ignores armour. For
// example, 12 against armour 2 takes 50 down by 10 to 40.
TEST(DestructableBuildingComponentTest, HitsLoseAtLeastOnePointAndRepairsMendUpToTheMaximum) {
  const struct {
    int id, amount, armour, before, after;
  } cases[] = {
      {201, 3, 5, 100, 99},   // armour above the hit: still 1
      {201, 0, 0, 100, 95},   // no amount: 5
      {201, 12, 2, 50, 40},   //
      {201, 80, 0, 50, 0},    // never below 0
      {202, 0, 0, 90, 95},    // no amount: 5
      {202, 30, 9, 90, 100},  // armour plays no part; never above the maximum
      {202, 10, 0, 0, 0},     // ruins are not repaired
      {150, 10, 0, 60, 60},   // other messages change nothing
      {201, 0x7fffffff, -5, 60, 0},    // huge blows and repairs do not wrap round
      {202, 0x7fffffff, 0, 60, 100},
  };
  // Armour is set before the hit points. Each before value is already within the default 0 to 100,
  // so SetHitPoints keeps it unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " with " << c.amount << " against " << c.armour);
    DestructableBuildingComponent building;
    building.SetArmorValue(c.armour);
    building.SetHitPoints(c.before);
    building.MessageFunction(c.id, c.amount, 0);
    EXPECT_EQ(building.GetHitPoints(), c.after);
  }
}

// The defaults are one damage level, armour 1, 100 hit points and drop items on. SetHitPoints
// clamps to the range from 0 to the maximum.
TEST(DestructableBuildingComponentTest, HitPointsStayWithinZeroAndTheMaximumAndSetTheDamageLevel) {
  DestructableBuildingComponent building;
  EXPECT_EQ(building.GetDamageLevelCount(), 1);
  EXPECT_EQ(building.GetArmorValue(), 1);
  EXPECT_EQ(building.GetHitPoints(), 100);
  EXPECT_EQ(building.GetDropItems(), 1);
  building.SetHitPoints(150);
  EXPECT_EQ(building.GetHitPoints(), 100);
  building.SetHitPoints(-1);
  EXPECT_EQ(building.GetHitPoints(), 0);
  // A level count below 1 is raised to 1.
  building.SetDamageLevelCount(0);
  EXPECT_EQ(building.GetDamageLevelCount(), 1);
  building.SetHitPoints(100);
  // Lowering the maximum under the current value pulls current down to 60. Raising the maximum to
  // 200 afterwards leaves current at 60.
  building.SetHitPointsMax(60);
  EXPECT_EQ(building.GetHitPoints(), 60) << "never above the maximum";
  building.SetHitPointsMax(200);
  EXPECT_EQ(building.GetHitPoints(), 60);

  // A level counts as soon as any of it is lost. With 4 levels, 60 of 100 is level 2 and 99 is
  // already level 1. With 3 levels, 1 of 100 is level 3. A maximum of 0 or below with 0 current
  // gives the full count, 4.
  const struct {
    int levels, current, maximum, level;
  } cases[] = {
      {4, 60, 100, 2}, {4, 100, 100, 0}, {4, 0, 100, 4}, {4, 99, 100, 1},
      {3, 1, 100, 3},  {4, 0, 0, 4},     {4, 0, -5, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " of " << c.maximum << " in " << c.levels);
    DestructableBuildingComponent levels;
    levels.SetDamageLevelCount(c.levels);
    // The maximum is set before current, so current is clamped against the case's maximum and not
    // the default 100.
    levels.SetHitPointsMax(c.maximum);
    levels.SetHitPoints(c.current);
    EXPECT_EQ(levels.GetCurrentDamageLevel(), c.level);
  }
}

TEST(DestructableBuildingComponentTest, TheBlockRoundTripsAndADamagedOneChangesNothing) {
  DestructableBuildingComponent saved;
  saved.SetDamageLevelCount(5);
  saved.SetHitPointsMax(300);
  saved.SetHitPoints(120);
  saved.SetArmorValue(7);
  saved.SetDropItems(0);
  const Bytes bytes = archive_test::SaveBytes([&](VArchive& ar) { saved.Serialize(ar); });

  DestructableBuildingComponent loaded;
  EXPECT_TRUE(archive_test::LoadBytes(bytes, [&](VArchive& ar) { loaded.Serialize(ar); }));
  EXPECT_EQ(loaded.GetDamageLevelCount(), 5);
  EXPECT_EQ(loaded.GetHitPointsMax(), 300);
  EXPECT_EQ(loaded.GetHitPoints(), 120);
  EXPECT_EQ(loaded.GetArmorValue(), 7);
  EXPECT_EQ(loaded.GetDropItems(), 0);

  // The last 7 bytes are the end marker. Cutting 4 bytes breaks only the marker; cutting 10 also
  // takes 3 bytes of the drop-items value. In both cases the loading component keeps its 42, its
  // default maximum of 100 and armour 1.
  for (size_t cut : {(size_t)4, (size_t)10}) {
    SCOPED_TRACE(cut);
    Bytes shortened(bytes.begin(), bytes.end() - (long)cut);
    DestructableBuildingComponent untouched;
    untouched.SetHitPoints(42);
    // The load result is not checked; only the unchanged values matter.
    archive_test::LoadBytes(shortened, [&](VArchive& ar) { untouched.Serialize(ar); });
    EXPECT_EQ(untouched.GetHitPoints(), 42);
    EXPECT_EQ(untouched.GetHitPointsMax(), 100);
    EXPECT_EQ(untouched.GetArmorValue(), 1);
  }
}

TEST(DestructableBuildingComponentTest, ASavedBlockKeepsALevelAtLeastAndHitPointsWithinZeroAndTheMaximum) {
  DestructableBuildingComponent saved;
  saved.SetDamageLevelCount(5);
  saved.SetHitPointsMax(300);
  saved.SetHitPoints(120);
  const Bytes bytes = archive_test::SaveBytes([&](VArchive& ar) { saved.Serialize(ar); });
  // The block ends with levels, current, maximum, armour, drop items, then "EOA".
  const size_t levelsAt = bytes.size() - 7 - 5 * 4;
  // memcpy reads the int from any byte offset without an aligned access.
  const auto intAt = [](const Bytes& b, size_t at) {
    int32_t v = 0;
    memcpy(&v, &b[at], 4);
    return v;
  };
  // These checks prove the offset before the bytes are overwritten; a wrong offset would forge
  // some other field.
  ASSERT_EQ(intAt(bytes, levelsAt), 5);
  ASSERT_EQ(intAt(bytes, levelsAt + 4), 120);
  const struct {
    int32_t levels, current;
    int wantLevels, wantCurrent;
  } cases[] = {{0, 120, 1, 120}, {-4, 500, 1, 300}, {3, -7, 3, 0}, {2, 0x7fffffff, 2, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.levels << " levels, " << c.current << " hit points");
    Bytes forged = bytes;
    memcpy(&forged[levelsAt], &c.levels, 4);
    memcpy(&forged[levelsAt + 4], &c.current, 4);
    DestructableBuildingComponent loaded;
    // The forged values still load successfully: they are corrected, not rejected.
    EXPECT_TRUE(archive_test::LoadBytes(forged, [&](VArchive& ar) { loaded.Serialize(ar); }));
    EXPECT_EQ(loaded.GetDamageLevelCount(), c.wantLevels);
    EXPECT_EQ(loaded.GetHitPoints(), c.wantCurrent);
    EXPECT_EQ(loaded.GetHitPointsMax(), 300);
  }
}

// Counts the messages its owner receives.
class MessageCounter : public IVObjectComponent {
 public:
  // The vector belongs to the fixture and must outlive the component. Several entities can share
  // it, so ids from all of them mix in one list.
  explicit MessageCounter(std::vector<int>* ids) : m_ids(ids) {}
  // Every message is recorded by id; its parameters are ignored.
  void MessageFunction(int id, INT_PTR, INT_PTR) override { m_ids->push_back(id); }

 private:
  std::vector<int>* m_ids;
};

int Count(const std::vector<int>& ids, int id) { return (int)std::count(ids.begin(), ids.end(), id); }

class BuildingFallTest : public ScratchScriptFixture {
 protected:
  BuildingFallTest() : ScratchScriptFixture("building_fall_") {}
  void SetUp() override {
    ScratchScriptFixture::SetUp();
    if (HasFatalFailure()) return;
    Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data");
  }
  // The sound and achievement singletons are cleaned, lights are removed and removed entities are
  // freed, so nothing carries into the next test.
  void ReleaseAfterEntities() override {
    SoundManager::CleanInstance();
    Vision::World.RemoveAllLightSources();
    AchievementManager::CleanInstance();
    Vision::Game.FreeRemovedEntities();
  }

  // A building at (50, 60, 0) that hears its own messages; with a destructible
  // component of 100 hit points.
  BuildingBaseEntity* MakeBuilding(bool dropItems = true) {
    auto* building = static_cast<BuildingBaseEntity*>(Vision::Game.CreateEntity("BuildingBaseEntity", VisVector_cl(50, 60, 0)));
    building->AddComponent(new MessageCounter(&heard));
    auto* destructable = new DestructableBuildingComponent();
    destructable->SetDropItems(dropItems ? 1 : 0);
    // When drop items is 1, adding the component also gives the building a storage with one barrel
    // collectable and a health bar, and sets its trace accuracies.
    EXPECT_TRUE(building->AddComponent(destructable));
    return building;
  }
  static DestructableBuildingComponent* Of(BuildingBaseEntity* b) { return b->Components<DestructableBuildingComponent>(); }
  // Dropped loot appears as entities under this name, so their count is the number dropped.
  static int DroppedCount() {
    VisEntityCollection_cl found;
    Vision::Game.SearchEntity("Collectable_dropped_by_ship", found);
    return found.GetNumEntries();
  }

  std::vector<int> heard;
};

TEST_F(BuildingFallTest, OnlyBuildingsTakeTheComponentWhichGivesThemLootABarAndAClickTrace) {
  VisBaseEntity_cl* plain = Vision::Game.CreateEntity("BaseEntity", VisVector_cl(0, 0, 0));
  DestructableBuildingComponent refused;
  VString reason;
  EXPECT_EQ(refused.CanAttachToObject(plain, reason), 0);
  EXPECT_STREQ(reason.AsChar(), "Component can only be added to instances of BuildingBaseEntity or derived classes.");

  BuildingBaseEntity* building = MakeBuilding();
  EXPECT_TRUE(building->IsAlive());
  StorageComponentProto* storage = building->Components<StorageComponentProto>();
  ASSERT_NE(storage, nullptr) << "made for the barrel";
  ASSERT_EQ(storage->GetCollectableCount(), 1u);
  EXPECT_STREQ(storage->GetCollectable(0)->m_sCollectableScriptFile.AsChar(), "/Scripts/Collectables/BarrelScript.lua");
  EXPECT_EQ(storage->GetCollectable(0)->m_vPosition, VisVector_cl(50, 60, 0));
  EXPECT_NE(building->Components<HealthBarComponent>(), nullptr);
  EXPECT_EQ(building->GetCollisionTraceAccuracy(), VIS_TRACEACC_OBOX);
  EXPECT_EQ(building->GetClickTraceAccuracy(), VIS_TRACEACC_POLYGONS);

  // A set collision trace stays; without drop items there is no barrel.
  auto* traced = static_cast<BuildingBaseEntity*>(Vision::Game.CreateEntity("BuildingBaseEntity", VisVector_cl(0, 0, 0)));
  // A collision accuracy set before the component is added is kept, unlike the oriented box given
  // to a building left at its default.
  traced->SetCollisionTraceAccuracy(VIS_TRACEACC_AABOX);
  auto* quiet = new DestructableBuildingComponent();
  quiet->SetDropItems(0);
  ASSERT_TRUE(traced->AddComponent(quiet));
  EXPECT_EQ(traced->GetCollisionTraceAccuracy(), VIS_TRACEACC_AABOX);
  EXPECT_EQ(traced->Components<StorageComponentProto>(), nullptr);
  // With drop items at 0, AddDropItem still creates no storage.
  quiet->AddDropItem();
  EXPECT_EQ(traced->Components<StorageComponentProto>(), nullptr);
}

TEST_F(BuildingFallTest, AFallingBuildingBurnsHidesAndDropsItsLootOnce) {
  BuildingBaseEntity* building = MakeBuilding();
  StorageComponentProto* storage = building->Components<StorageComponentProto>();
  // Clearing the barrel makes the drops below exactly the templates added: three of type Money and
  // one untyped.
  storage->ClearCollectables();
  for (int i = 0; i < 3; ++i) {
    auto* money = new CollectableEntityTemplate();
    money->m_sType = "Money";
    storage->AddCollectable(money);
  }
  storage->AddCollectable(new CollectableEntityTemplate());
  AchievementManager* achievements = AchievementManager::GetInstance();
  float before = 0.0f;
  // The value under 12 is read first, so its rise can be measured whatever earlier tests left
  // there.
  achievements->GetValue(12, before);
  const int effects = VisParticleGroupManager_cl::GlobalManager().GetEffectCount();
  // Kept as a loop, the effect sound shows whether it was played.
  SoundTestEnvironment audio;
  SoundManager* sound = SoundManager::GetInstance();
  sound->AddSFXSound(SOUND_SFX_BUILDING_DESTROY, "Sounds\\cannon_01.wav", false, true, 0.0f);

  // A hit of 60 against the default armour of 1 takes 100 to 41. The building is damaged but not
  // down, so nothing falls yet.
  Of(building)->MessageFunction(201, 60, 0);
  EXPECT_EQ(Count(heard, 160), 0);
  EXPECT_EQ(Of(building)->GetDestroyEffect(), nullptr);
  // -1 is clamped to 0, which triggers the fall.
  Of(building)->SetHitPoints(-1);
  EXPECT_FALSE(building->IsAlive());
  EXPECT_EQ(Count(heard, 160), 1);
  EXPECT_EQ(building->GetVisibleBitmask(), 0u);
  EXPECT_EQ(building->GetLightInfluenceBitMask(), 0u);
  VisParticleEffect_cl* fire = Of(building)->GetDestroyEffect();
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->GetPosition(), VisVector_cl(50, 60, 0));
  EXPECT_FALSE(fire->GetHandleWhenVisible());
  EXPECT_EQ(VisParticleGroupManager_cl::GlobalManager().GetEffectCount(), effects + 1);
  EXPECT_TRUE(sound->IsSFXPlaying(SOUND_SFX_BUILDING_DESTROY));
  sound->StopSFXSound(SOUND_SFX_BUILDING_DESTROY, false);
  EXPECT_EQ(DroppedCount(), 4);
  EXPECT_EQ(storage->GetCollectableCount(), 0u);
  float after = 0.0f;
  ASSERT_TRUE(achievements->GetValue(12, after));
  // Only the three Money templates add to the value under 12; the untyped one does not.
  EXPECT_FLOAT_EQ(after - before, 3.0f);

  // Already down: no second fall, and hits or repairs do not raise it.
  storage->AddCollectable(new CollectableEntityTemplate());
  Of(building)->SetHitPoints(0);
  Of(building)->MessageFunction(201, 10, 0);
  Of(building)->MessageFunction(202, 50, 0);
  EXPECT_EQ(Of(building)->GetHitPoints(), 0);
  EXPECT_EQ(Count(heard, 160), 1);
  EXPECT_EQ(Of(building)->GetDestroyEffect(), fire);
  EXPECT_EQ(VisParticleGroupManager_cl::GlobalManager().GetEffectCount(), effects + 1);
  EXPECT_FALSE(sound->IsSFXPlaying(SOUND_SFX_BUILDING_DESTROY));
  EXPECT_EQ(DroppedCount(), 4);

  // Reborn, it stands again; a new fall burns anew.
  building->Reborn();
  EXPECT_TRUE(building->IsAlive());
  EXPECT_EQ(Of(building)->GetDestroyEffect(), nullptr);
  EXPECT_TRUE(fire->IsFinished());
  Of(building)->SetHitPoints(0);
  EXPECT_EQ(Count(heard, 160), 2);
  EXPECT_NE(Of(building)->GetDestroyEffect(), nullptr);
  EXPECT_TRUE(sound->IsSFXPlaying(SOUND_SFX_BUILDING_DESTROY));
  sound->StopSFXSound(SOUND_SFX_BUILDING_DESTROY, false);
  EXPECT_EQ(DroppedCount(), 5);
}

// The holder is the building's parent, the flag its child and the pennant the flag's child. The
// fall reaches all of them, as well as a light and an effect attached to the building.
TEST_F(BuildingFallTest, WithoutDropItemsTheLootStaysAndWhatHangsOnTheBuildingGoesDownWithIt) {
  auto* holder = Vision::Game.CreateEntity("BaseEntity", VisVector_cl(0, 0, 0));
  holder->AddComponent(new MessageCounter(&heard));
  BuildingBaseEntity* building = MakeBuilding(false);
  building->AttachToParent(holder);
  auto* storage = new StorageComponentProto();
  ASSERT_TRUE(building->AddComponent(storage));
  storage->AddCollectable(new CollectableEntityTemplate());
  auto* flag = Vision::Game.CreateEntity("BaseEntity", VisVector_cl(0, 0, 0));
  flag->AddComponent(new MessageCounter(&heard));
  flag->AttachToParent(building);
  auto* pennant = Vision::Game.CreateEntity("BaseEntity", VisVector_cl(0, 0, 0));
  pennant->AddComponent(new MessageCounter(&heard));
  pennant->AttachToParent(flag);
  VisParticleEffect_cl* smoke =
      VisParticleGroupManager_cl::GlobalManager().LoadFromFile("Particles\\destroy_building.xml")->CreateParticleEffectInstance(
          VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0));
  smoke->AttachToParent(building);
  auto* lamp = new VisLightSource_cl();
  Vision::World.AddLightSource(lamp);
  lamp->AttachToParent(building);

  Of(building)->SetHitPoints(0);
  EXPECT_FALSE(lamp->IsEnabled());
  // With drop items off, the template stays in storage and nothing is dropped.
  EXPECT_EQ(storage->GetCollectableCount(), 1u);
  EXPECT_EQ(DroppedCount(), 0);
  EXPECT_TRUE(smoke->IsFinished());
  for (VisBaseEntity_cl* e : {holder, flag, pennant}) {
    EXPECT_EQ(e->GetVisibleBitmask(), 0u);
    EXPECT_EQ(e->GetLightInfluenceBitMask(), 0u);
    // The count of 0 covers the message counter each of them was given, so their components are
    // stripped too.
    EXPECT_EQ(e->GetComponentCount(), 0);
  }
  EXPECT_NE(building->Components<DestructableBuildingComponent>(), nullptr) << "the building keeps its own";
}

}  // namespace
