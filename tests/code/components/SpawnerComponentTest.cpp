// Spawners: the spawn clock and soldier counts, noise triggers, units with room, the
// guard post's trigger boxes, the prison's circle of prisoners, the recruiting
// building's limits and achievement, the script object and the saved blocks.
#include "code/entities/SoldierFixture.h"

#include "Managers/TownManager.h"
#include "components/InfantryMovementComponent.h"
#include "components/InfantryPathComponent.h"
#include "components/NoiseListenerComponent.h"
#include "components/PrisonComponent.h"
#include "components/SoldierSpawner.h"
#include "components/SpawnerBaseComponent.h"
#include "components/UnitBuildingSpawnerComponent.h"
#include "core/GameManager.h"
#include "entities/FSM/WalkState.h"
#include "entities/HeroStats.h"
#include "entities/HeroUnitRecord.h"
#include "entities/PlayerStats.h"
#include "entities/UnitEntity.h"
#include "entities/UnitEntityTemplate.h"

#include "support/ArchiveRoundTrip.h"
#include "support/LogCapture.h"

#include "engine/core/TriggerBoxEntity.h"
#include "engine/core/VisTriggerSourceComponent.h"
#include "engine/core/VisTriggerTargetComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace archive_test;

namespace {

// Hands its owner's messages on to a component that the owner does not hold.
class Relay : public IVObjectComponent {
 public:
  // The relay only holds the pointer and never deletes it, so the target must stay alive as long
  // as messages can reach the relay's owner.
  explicit Relay(IVObjectComponent* to) : m_to(to) {}
  // Every message is passed on unchanged, so a spawner hooked up with SetOwner alone still gets
  // the messages sent to its owner entity.
  void MessageFunction(int id, INT_PTR p1, INT_PTR p2) override { m_to->MessageFunction(id, p1, p2); }

 private:
  IVObjectComponent* m_to;
};

// Spawners here sit either on plain entities through AddComponent or, for building-only kinds, on
// plain owners through SetOwner; the second kind is kept in m_detached so that TearDown can free
// them.
class SpawnerTest : public SoldierFixture {
 protected:
  // The order matters: trigger-box observers go first, then the spawners that no entity holds,
  // then the town singleton, and only then the fixture's own world teardown.
  void TearDown() override {
    // The loop walks a copy of the list because each RemoveObservedEntity call changes the list it
    // came from.
    for (VisBaseEntity_cl* e : std::vector<VisBaseEntity_cl*>(TriggerBoxEntity_cl::GetObservedEntities()))
      TriggerBoxEntity_cl::RemoveObservedEntity(e);
    for (SpawnerBaseComponent* s : m_detached) {
      // No owner lists these spawners among its components, so the test frees them itself after
      // clearing the owner link.
      s->SetOwner(nullptr);
      delete s;
    }
    TownManager::CleanInstance();
    SoldierFixture::TearDown();
  }

  // The default maxSoldiers and unitType are 0. Nothing in this file deletes a template; each one
  // is handed to a spawner's AddUnit.
  static UnitEntityTemplate* Template(int nation, int maxSoldiers = 0, int unitType = 0) {
    auto* t = new UnitEntityTemplate("UnitEntity");
    t->m_iNation = nation;
    t->m_iMaxNumSoldiers = maxSoldiers;
    t->m_iUnitType = unitType;
    return t;
  }
  // A spawner on a plain entity at the position.
  template <class T = SpawnerBaseComponent>
  T* MakeSpawner(const VisVector_cl& at = VisVector_cl(0, 0, 0)) {
    // The spawner is still returned when AddComponent fails; only the expectation records the
    // failure.
    VisBaseEntity_cl* owner = Vision::Game.CreateEntity("VisBaseEntity_cl", at);
    auto* spawner = new T();
    EXPECT_TRUE(owner->AddComponent(spawner));
    return spawner;
  }
  // The building spawners refuse a plain owner; their behaviour needs only its pose.
  template <class T>
  T* OnPlainOwner(const VisVector_cl& at = VisVector_cl(0, 0, 0)) {
    // SetOwner skips CanAttachToObject, which would refuse this non-building owner, but the owner
    // then does not hold the spawner, so it is listed in m_detached.
    VisBaseEntity_cl* owner = Vision::Game.CreateEntity("VisBaseEntity_cl", at);
    auto* spawner = new T();
    spawner->SetOwner(owner);
    m_detached.push_back(spawner);
    return spawner;
  }
  // One game frame: the timer advances, the scene-begin callbacks and think functions run, and
  // removed entities are freed, which is what lets an emptied unit and its record disappear.
  static void Frame() {
    Vision::Timer.Update();
    Vision::Callbacks.OnUpdateSceneBegin.TriggerCallbacks();
    Vision::Game.RunThinkFunctions();
    Vision::Game.FreeRemovedEntities();
  }
  // Adds up the soldiers over the spawner's records. A record whose unit FindUnit no longer finds
  // counts as zero.
  static int Soldiers(const SpawnerBaseComponent* spawner) {
    int n = 0;
    for (int i = 0; i < spawner->GetSpawnedUnitCount(); ++i)
      if (UnitEntity* unit = SpawnerBaseComponent::FindUnit(spawner->GetSpawnedUnit(i)->m_iUniqueID))
        n += unit->GetNumSoldiers();
    return n;
  }
  // Gives the degrees of the xy direction from one point to another, folded into [0, 360). The
  // -0.01 margin keeps a rounding result just below 0 at about 0 instead of 360. Example: from
  // (100,100) to (99.5,100.866) gives atan2(0.866,-0.5), which is 120.
  static float Yaw(const VisVector_cl& from, const VisVector_cl& to) {
    float a = std::atan2(to.y - from.y, to.x - from.x) * 180.0f / 3.14159265f;
    return a < -0.01f ? a + 360.0f : a;
  }

  std::vector<SpawnerBaseComponent*> m_detached;
};

// A non-entity fails the entity check first, so even the prison answers with the VisBaseEntity_cl
// text and not the building text.
TEST_F(SpawnerTest, SpawnersGoOnEntitiesAndTheGuardPostAndPrisonOnBuildingsOnly) {
  VisBaseEntity_cl* entity = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0));
  HeroStats notAnEntity;
  const std::string entityOnly = "Component can only be added to instances of VisBaseEntity_cl or derived classes.";
  const std::string buildingOnly = "Component can only be added to instances of BuildingBaseEntity or derived classes.";
  SpawnerBaseComponent base;
  UnitBuildingSpawnerComponent barracks;
  SoldierSpawner guard;
  PrisonComponent prison;
  struct Case {
    SpawnerBaseComponent* spawner;
    VisTypedEngineObject_cl* owner;
    std::string refusal;  // empty: accepted
  };
  const Case cases[] = {
      {&base, entity, ""},           {&barracks, entity, ""},          {&base, &notAnEntity, entityOnly},
      {&guard, entity, buildingOnly}, {&prison, entity, buildingOnly}, {&prison, &notAnEntity, entityOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spawner->GetTypeId()->GetClassName());
    VString reason;
    // CanAttachToObject answers with an int, 1 or 0, so the result is compared as a number and not
    // as a bool.
    EXPECT_EQ(c.spawner->CanAttachToObject(c.owner, reason), c.refusal.empty() ? 1 : 0);
    if (!c.refusal.empty()) {
      EXPECT_EQ(std::string(reason.AsChar()), c.refusal);
    }
  }
}

TEST_F(SpawnerTest, SoldierCountsLimitTheSpawnsAndTheClockRunsHalfASecondThenThreeToFive) {
  // With a fixed 0.05 s step, 800 frames make 40 s of game time, and every time below is a whole
  // number of steps.
  Vision::Timer.SetFixedTimeStep(0.05f);
  struct Case {
    int count;
    int spawns;  // -1: more than the limited cases could make
  };
  // With count 4 there are exactly four spawns and the count ends at 0. With 0 there are none.
  // With -1, spawning starts at 0.5 s and the gaps are at most 5.05 s, which gives at least 8
  // spawns in 40 s, well past the check of more than 6.
  for (const Case& c : {Case{4, 4}, Case{0, 0}, Case{-1, -1}}) {
    SCOPED_TRACE(c.count);
    SpawnerBaseComponent* spawner = MakeSpawner(VisVector_cl(10, 10, 0));
    spawner->AddUnit(Template(2));
    spawner->SetSoldierCount(c.count);
    // Setting a count alone does not enable the spawner; only TriggerSpawning does.
    EXPECT_FALSE(spawner->IsEnabled());
    std::vector<float> times;
    float t = 0.0f;
    int before = 0;
    for (int frame = 0; frame < 800; ++frame) {  // 40 s
      // The spawner is triggered again on every frame. If that restarted the half-second wait, the
      // first gap would be about 0.5 s and the check of at least 3 s would fail.
      spawner->TriggerSpawning();
      Frame();
      // t is raised after the frame, so a spawn during frame k is recorded as (k+1)*0.05. The half
      // second therefore shows up as 0.5 or 0.55, hence 0.525 with a margin of 0.026.
      t += 0.05f;
      const int now = Soldiers(spawner);
      if (now != before) times.push_back(t);
      before = now;
    }
    if (c.spawns >= 0) {
      EXPECT_EQ((int)times.size(), c.spawns);
      EXPECT_EQ(spawner->GetSoldierCount(), 0);
    } else {
      EXPECT_GT((int)times.size(), 6);
      EXPECT_EQ(spawner->GetSoldierCount(), -1) << "infinite stays infinite";
    }
    if (times.empty()) continue;
    EXPECT_NEAR(times[0], 0.525f, 0.026f) << "the first comes half a second after the trigger";
    for (size_t i = 1; i < times.size(); ++i) {
      EXPECT_GE(times[i] - times[i - 1], 3.0f - 0.001f);
      // The extra 0.051 on the upper bound allows the spawn to land one fixed step late.
      EXPECT_LE(times[i] - times[i - 1], 5.0f + 0.051f);
    }
  }
}

// The listener is a unit of nation 2. A friendly soldier, an enemy soldier, a plain BaseEntity of
// nation 2 and a missing source together cover every branch of the nation and loudness checks.
TEST_F(SpawnerTest, OnlyANoiseOfAnotherNationLouderThanZeroTriggersIt) {
  auto* unit = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(0, 0, 0)));
  unit->SetNation(2);
  auto* spawner = new SpawnerBaseComponent();
  ASSERT_TRUE(unit->AddComponent(spawner));
  SoldierEntity* friendly = MakeSoldier(VisVector_cl(5, 0, 0));
  friendly->SetNation(2);
  SoldierEntity* enemy = MakeSoldier(VisVector_cl(8, 3, 0));
  enemy->SetNation(1);
  auto* stranger = static_cast<BaseEntity*>(Vision::Game.CreateEntity("BaseEntity", VisVector_cl(-4, 0, 0)));
  stranger->SetNation(2);  // same number, but not a soldier, unit or building

  struct Case {
    const char* what;
    BaseEntity* source;
    float loudness;
    bool triggers;
  };
  const Case cases[] = {
      {"own nation", friendly, 1.0f, false},
      {"loudness 0", enemy, 0.0f, false},
      {"another nation", enemy, 0.5f, true},
      {"another kind of entity", stranger, 0.5f, true},
      {"no source", nullptr, 0.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts disabled, so an enable from an earlier case cannot hide a case that should
    // not trigger.
    spawner->SetEnabled(0);
    NoiseListenerComponent::HeardNoise noise{c.source, c.loudness, 0};
    // The noise goes to the owning unit, which passes it on to its components. It is the spawner's
    // own message id that moves the spawner.
    unit->SendMsg(SpawnerBaseComponent::MSG_NOISE_HEARD, (INT_PTR)&noise, 0);
    EXPECT_EQ(spawner->IsEnabled(), c.triggers);
    if (c.triggers) {
      // A noise that triggers also moves the trigger position to where the source stands.
      EXPECT_TRUE(spawner->GetTriggerPosition().IsEqual(c.source->GetPosition(), 1e-5f));
    }
  }
}

TEST_F(SpawnerTest, SoldiersFillTheLastUnitWithRoomThenANewOneAndRecordsFollowTheUnits) {
  SpawnerBaseComponent* spawner = MakeSpawner(VisVector_cl(20, 0, 0));
  // With the owner at (20,0,0) and the offset (0,4,0), the soldiers are expected within half a
  // unit of (20,4).
  spawner->SetSpawnOffset(VisVector_cl(0, 4, 0));
  // With no templates, Spawn makes no unit and adds no record.
  spawner->Spawn();
  EXPECT_EQ(spawner->GetSpawnedUnitCount(), 0) << "nothing without templates";

  // Soldiers of the land test scene, who can walk.
  ASSERT_TRUE(Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data"));
  // The template allows 2 soldiers per unit, so three spawns give one unit of 2 and one of 1.
  UnitEntityTemplate* walkers = Template(2, 2);
  walkers->m_sSoldierScriptFile = "scripts\\LandUnits\\LandTestSoldier.lua";
  spawner->AddUnit(walkers);
  // The position given here becomes the walk target of every soldier spawned afterwards.
  spawner->TriggerSpawning(VisVector_cl(50, 50, 0));
  for (int i = 0; i < 3; ++i) {
    spawner->Spawn();
    SoldierEntity* soldier = spawner->GetLastSpawnedSoldier();
    ASSERT_NE(soldier, nullptr);
    EXPECT_NEAR(soldier->GetPosition().x, 20.0f, 0.5001f);
    EXPECT_NEAR(soldier->GetPosition().y, 4.0f, 0.5001f);
    // Sent walking (message 151) towards the trigger position.
    EXPECT_EQ(Current(soldier), WalkState::GetInstance());
    ASSERT_NE(soldier->GetMovementComponent(), nullptr);
    // The check is within 8 units of the trigger position, not that exact point.
    EXPECT_LT(MathTools::DistanceBetweenVectorsIgnoreZ(soldier->GetMovementComponent()->GetTarget(), VisVector_cl(50, 50, 0)), 8.0f);
  }
  ASSERT_EQ(spawner->GetSpawnedUnitCount(), 2) << "two soldiers fill the first unit";
  UnitEntity* first = SpawnerBaseComponent::FindUnit(spawner->GetSpawnedUnit(0)->m_iUniqueID);
  UnitEntity* second = SpawnerBaseComponent::FindUnit(spawner->GetSpawnedUnit(1)->m_iUniqueID);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->GetUniqueID(), second->GetUniqueID());
  EXPECT_EQ(first->GetNumSoldiers(), 2);
  EXPECT_EQ(second->GetNumSoldiers(), 1);
  EXPECT_EQ(first->GetNation(), 2);
  // Unit ids go into the spawned-unit records; the template keeps id 0.
  EXPECT_EQ(spawner->GetTemplate(0)->m_iUniqueID, 0) << "the template itself takes no id";

  // The emptied unit goes, and its record with it.
  first->ClearSoldiers(true);
  // Two frames run before the check, and the record count drops to 1 only once the emptied unit is
  // gone from the world.
  Frame();
  Frame();
  ASSERT_EQ(spawner->GetSpawnedUnitCount(), 1);
  EXPECT_EQ(spawner->GetSpawnedUnit(0)->m_iUniqueID, second->GetUniqueID());
}

// A spawn brings one soldier, whatever count the template names. A template whose
// class makes no unit spawns nothing and says so.
TEST_F(SpawnerTest, EachSpawnBringsOneSoldierAndATemplateOfNoUnitNone) {
  SpawnerBaseComponent* spawner = MakeSpawner(VisVector_cl(0, 0, 0));
  // m_iNumSoldiers 5 does not matter: each Spawn adds one soldier up to the maximum of 8, so two
  // spawns leave the unit with 2.
  UnitEntityTemplate* five = Template(2, 8);
  five->m_iNumSoldiers = 5;
  spawner->AddUnit(five);
  spawner->Spawn();
  ASSERT_EQ(spawner->GetSpawnedUnitCount(), 1);
  UnitEntity* first = SpawnerBaseComponent::FindUnit(spawner->GetSpawnedUnit(0)->m_iUniqueID);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetNumSoldiers(), 1);
  spawner->Spawn();
  EXPECT_EQ(first->GetNumSoldiers(), 2);

  SpawnerBaseComponent* odd = MakeSpawner(VisVector_cl(0, 0, 0));
  UnitEntityTemplate* notAUnit = Template(2);
  // BaseEntity makes no unit. The spawner then keeps no record, has no last soldier and logs a
  // warning naming the class.
  notAUnit->m_sClassName = "BaseEntity";
  odd->AddUnit(notAUnit);
  LogCapture log;
  odd->Spawn();
  EXPECT_EQ(odd->GetSpawnedUnitCount(), 0);
  EXPECT_EQ(odd->GetLastSpawnedSoldier(), nullptr);
  EXPECT_EQ(log.Matching("could not create a unit"),
            std::vector<std::string>{"Warning: SpawnerBaseComponent: could not create a unit of class BaseEntity"});
}

TEST_F(SpawnerTest, AGuardPostLinksItsBoxesAndSendsOutOneOrTwoWhenSomeoneEnters) {
  // The guard post refuses a plain owner, so it is set on one directly, and its messages come in
  // through the Relay below.
  auto* guard = OnPlainOwner<SoldierSpawner>(VisVector_cl(0, 0, 0));
  VisBaseEntity_cl* post = static_cast<VisBaseEntity_cl*>(guard->GetOwner());
  // The post's messages reach the spawner as a building's would.
  auto* relay = new Relay(guard);
  ASSERT_TRUE(post->AddComponent(relay));
  auto* box = static_cast<TriggerBoxEntity_cl*>(Vision::Game.CreateEntity("TriggerBoxEntity_cl", VisVector_cl(10, 0, 0)));
  box->SetBox(VisVector_cl(3, 3, 3));
  // The box is a child of the post and sits at (10,0,0) with size 3, so an entity at (10,1,0) lies
  // inside it.
  box->AttachToParent(post);
  guard->SetupTriggers();
  // A second call must not link the box again; the target lists below each have exactly one entry.
  guard->SetupTriggers();  // twice changes nothing

  auto* on = dynamic_cast<VisTriggerTargetComponent_cl*>(post->GetComponentByName("ToggleOn"));
  auto* off = dynamic_cast<VisTriggerTargetComponent_cl*>(post->GetComponentByName("ToggleOff"));
  auto* enter = dynamic_cast<VisTriggerSourceComponent_cl*>(box->GetComponentByName("OnObjectEnter"));
  auto* leave = dynamic_cast<VisTriggerSourceComponent_cl*>(box->GetComponentByName("OnObjectLeave"));
  ASSERT_TRUE(on && off && enter && leave);
  EXPECT_EQ(enter->GetTargets(), std::vector<VisTriggerTargetComponent_cl*>{on});
  EXPECT_EQ(leave->GetTargets(), std::vector<VisTriggerTargetComponent_cl*>{off});
  // SetupTriggers also registers the post with the trigger boxes.
  EXPECT_TRUE(TriggerBoxEntity_cl::IsObservedEntity(post));

  guard->AddUnit(Template(2));
  guard->SetEnabled(1);
  guard->SetSoldierCount(5);
  // Leaving switches nothing on.
  post->SendMsg(VIS_MSG_TRIGGER, (INT_PTR)leave, (INT_PTR)off);
  EXPECT_EQ(guard->GetPendingSoldiers(), 0);

  VisBaseEntity_cl* intruder = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(30, 0, 0));
  TriggerBoxEntity_cl::AddObservedEntity(intruder);
  // One frame with the intruder outside, at (30,0,0), comes first so that the move into the box on
  // the next frame counts as an enter.
  Frame();
  intruder->SetPosition(VisVector_cl(10, 1, 0));
  Frame();
  const int pending = guard->GetPendingSoldiers();
  // One entry into the box brings one or two soldiers, and these count against the soldier count
  // of 5.
  EXPECT_GE(pending, 1);
  EXPECT_LE(pending, 2);
  for (int i = 0; i < 60; ++i) Frame();  // 15 s
  EXPECT_EQ(guard->GetPendingSoldiers(), 0);
  EXPECT_EQ(Soldiers(guard), pending);
  // The pending soldiers are taken from the count as they spawn: 5 minus 1 or 2.
  EXPECT_EQ(guard->GetSoldierCount(), 5 - pending);
}

TEST_F(SpawnerTest, APrisonFreesItsPrisonersRoundItselfAndThePlayersJoinHisUnits) {
  // A fixed random sequence keeps the prisoners' placement the same on every run.
  MathTools::SetUseFixedRandom(true);
  auto* prison = OnPlainOwner<PrisonComponent>(VisVector_cl(100, 100, 0));
  for (int i = 0; i < 3; ++i) prison->AddUnit(Template(2));
  // Three templates give three prisoners. IsSpawnRequested stays true after the first two spawns
  // and is false after the third.
  prison->TriggerSpawning(VisVector_cl(130, 100, 0));
  std::vector<SoldierEntity*> freed;
  for (int i = 0; i < 3; ++i) {
    prison->Spawn();
    freed.push_back(prison->GetLastSpawnedSoldier());
    ASSERT_NE(freed.back(), nullptr);
    EXPECT_EQ(prison->IsSpawnRequested(), i < 2);
  }
  // Three prisoners are spaced 360/3 apart on a circle of radius 1: the second one, for instance,
  // stands at (100+cos120, 100+sin120) = (99.5, 100.866).
  const float expected[] = {0.0f, 120.0f, 240.0f};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const VisVector_cl& p = freed[(size_t)i]->GetPosition();
    EXPECT_NEAR(MathTools::DistanceBetweenVectorsIgnoreZ(p, VisVector_cl(100, 100, 0)), 1.0f, 1e-3f);
    EXPECT_NEAR(Yaw(VisVector_cl(100, 100, 0), p), expected[i], 0.05f);
    // Each walks on his own path to the trigger position.
    auto* path = freed[(size_t)i]->Components<InfantryPathComponent>();
    ASSERT_NE(path, nullptr);
    // Each freed prisoner gets his own path component ending at the trigger position (130,100,0).
    EXPECT_TRUE(path->GetEndPosition().IsEqual(VisVector_cl(130, 100, 0), 1e-3f));
  }
  prison->Spawn();
  EXPECT_EQ(prison->GetLastSpawnedSoldier(), nullptr) << "one prisoner per template";

  // The player's prisoners join a player unit with room, or nobody is freed.
  GameSessionManager* session = GameSessionManager::GetInstance();
  auto* own = OnPlainOwner<PrisonComponent>(VisVector_cl(0, 0, 0));
  own->AddUnit(Template(1));
  own->AddUnit(Template(1));
  own->TriggerSpawning();
  own->Spawn();
  // With no player unit that has room, no soldier is made and no record is kept.
  EXPECT_EQ(own->GetLastSpawnedSoldier(), nullptr) << "no player unit with room";
  EXPECT_EQ(own->GetSpawnedUnitCount(), 0);

  auto* unit = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(30, 0, 0)));
  unit->SetNation(1);
  unit->SetMaxNumSoldiers(3);
  ASSERT_TRUE(session->GetPlayer());
  // The unit, with room for 3, is added to the player's units, giving the next prisoner a place to
  // go.
  session->AddUnitToHero(session->GetPlayer(), unit);
  LogCapture log;
  own->Spawn();
  SoldierEntity* joined = own->GetLastSpawnedSoldier();
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(joined->GetParentUnit(), unit);
  // The log reads 2 of 2 because the earlier attempt, which found no room, already used up the
  // first template.
  EXPECT_EQ(log.Matching("PrisonComponent: "),
            std::vector<std::string>{"PrisonComponent: prisoner 2 of 2 joins a unit of the player's"});
  auto* path = joined->Components<InfantryPathComponent>();
  ASSERT_NE(path, nullptr);
  // The prisoner walks to the unit he joins, ending within 8 units of it, and not to the trigger
  // position.
  EXPECT_LT(MathTools::DistanceBetweenVectorsIgnoreZ(path->GetEndPosition(), unit->GetPosition()), 8.0f);

  // Room is judged on the unit in the world: one filled since its record was made
  // takes no prisoner.
  auto* filled = OnPlainOwner<PrisonComponent>(VisVector_cl(0, 0, 0));
  filled->AddUnit(Template(1));
  filled->TriggerSpawning();
  // The unit is filled to 3 in the world, while the hero's record made earlier still shows fewer
  // soldiers.
  for (int i = unit->GetNumSoldiers(); i < 3; ++i) ASSERT_NE(unit->AddSoldier(nullptr), nullptr);
  const HeroUnitRecord* record = session->GetPlayer()->GetUnitRecord(session->GetPlayer()->GetUnitRecordCount() - 1);
  ASSERT_LT(record->m_pTemplate->m_iNumSoldiers, 3) << "the record still shows room";
  // The spawner must judge room by the live unit, so this prisoner is refused and the unit stays
  // at 3.
  filled->Spawn();
  EXPECT_EQ(filled->GetLastSpawnedSoldier(), nullptr);
  EXPECT_EQ(unit->GetNumSoldiers(), 3);
}

TEST_F(SpawnerTest, TheRecruitingBuildingStopsAtAFullHeroAndRewardsAllUnitKinds) {
  GameSessionManager* session = GameSessionManager::GetInstance();
  PlayerStats* player = session->GetPlayer();
  ASSERT_NE(player, nullptr);
  auto* barracks = MakeSpawner<UnitBuildingSpawnerComponent>(VisVector_cl(0, 0, 0));
  // With no hero set, the building recruits for the player.
  EXPECT_EQ(barracks->GetCurrentHero(), player) << "the player's record by default";
  // The template is nation 1, holds 2 per unit and is unit type 7. Three soldiers fill one unit
  // and start a second, which makes two records.
  barracks->AddUnit(Template(1, 2, 7));
  barracks->SetSoldierCount(3);
  EXPECT_TRUE(barracks->IsSpawning());

  barracks->Spawn();
  barracks->Spawn();
  barracks->Spawn();
  EXPECT_EQ(player->GetUnitRecordCount(), 2) << "a full unit makes the next";
  EXPECT_EQ(barracks->GetSpawnedUnitCount(), 2);
  // GetUnitToSpawnToID names the unit that the next soldier joins, here the second one with 1
  // soldier.
  UnitEntity* last = SpawnerBaseComponent::FindUnit(barracks->GetUnitToSpawnToID());
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->GetHeroStats(), player);
  EXPECT_EQ(last->GetNumSoldiers(), 1);

  // His own unit and three more are all a hero leads.
  barracks->Spawn();
  barracks->Spawn();  // the third unit
  ASSERT_EQ(player->GetUnitRecordCount(), 3);
  barracks->SetSoldierCount(3);
  barracks->Spawn();  // joins the third
  // The third unit is full and the hero has all the units he may lead, so this spawn makes
  // nothing: the 2 soldiers still owed are dropped, the count goes to 0 and both the request and
  // spawning end.
  barracks->TriggerSpawning();
  barracks->Spawn();
  EXPECT_EQ(barracks->GetSoldierCount(), 0);
  EXPECT_FALSE(barracks->IsSpawnRequested());
  EXPECT_FALSE(barracks->IsSpawning());
  EXPECT_EQ(player->GetUnitRecordCount(), 3);
  EXPECT_EQ(barracks->GetSpawnedUnitCount(), 3);

}

TEST_F(SpawnerTest, HoldingEveryKindFromSevenToFifteenUnlocksAchievementTwentySeven) {
  GameSessionManager* session = GameSessionManager::GetInstance();
  PlayerStats* player = session->GetPlayer();
  ASSERT_NE(player, nullptr);
  // Kinds 7 to 12 with two heroes, 13 and 14 with the player: 15 is missing.
  int type = 7;
  // The two new heroes get kinds 7, 8, 9 and 10, 11, 12 in order through the shared counter.
  for (HeroStats* hero : {session->AddHero("Second", VisVector_cl(0, 0, 0)), session->AddHero("Third", VisVector_cl(0, 0, 0))}) {
    ASSERT_NE(hero, nullptr);
    for (int i = 0; i < 3; ++i) {
      auto* record = new HeroUnitRecord();
      record->m_pTemplate->m_iUnitType = type++;
      ASSERT_TRUE(hero->AddUnitRecord(record));
    }
  }
  for (int kind : {13, 14}) {
    auto* record = new HeroUnitRecord();
    record->m_pTemplate->m_iUnitType = kind;
    ASSERT_TRUE(player->AddUnitRecord(record));
  }
  AchievementManager* achievements = AchievementManager::GetInstance();
  auto* barracks = MakeSpawner<UnitBuildingSpawnerComponent>(VisVector_cl(0, 0, 0));
  barracks->AddUnit(Template(1, 4, 14));
  // This spawn gives the player a third record, of kind 14, so the kinds held run from 7 to 14 and
  // 15 is still missing.
  barracks->Spawn();
  EXPECT_FALSE(achievements->IsUnlocked(UnitBuildingSpawnerComponent::ACHIEVEMENT_ALL_UNITS));
  EXPECT_EQ(player->GetUnitRecordCount(), 3);

  // With a kind-14 unit given up, a kind-15 unit completes the set.
  player->DeleteUnitRecord(player->GetUnitRecord(2));
  barracks->ClearUnits();
  barracks->AddUnit(Template(1, 4, 15));
  // Clearing the target unit makes the next spawn start a new unit of kind 15 instead of joining
  // the removed kind-14 unit.
  barracks->SetUnitToSpawnTo(nullptr);
  barracks->SetSoldierCount(2);
  barracks->Spawn();
  EXPECT_TRUE(achievements->IsUnlocked(UnitBuildingSpawnerComponent::ACHIEVEMENT_ALL_UNITS));
}

// Saved blocks ------------------------------------------------------------------------------

TEST_F(SpawnerTest, TheSpawnerBlockRoundTripsAndReadsTheOlderBlockWithoutAName) {
  // The same lambda both saves and loads, since SerializeX reads or writes depending on the
  // archive's direction.
  auto io = [](SpawnerBaseComponent& s, VArchive& ar) { s.SerializeX(ar); };
  SpawnerBaseComponent original, fresh;
  original.SetSpawnOffset(VisVector_cl(1, 2, 3));
  original.SetWalkTargetOffset(VisVector_cl(-4, 5, 0));
  original.SetScriptFile("scripts/spawners/guard.lua");
  // -1 is the unlimited count, and it must come back as -1 and not be clamped.
  original.SetSoldierCount(-1);
  original.SetSpawnWaitTime(6.5f);
  original.SetSpawnWaitTimeRandom(0.25f);
  original.TriggerSpawning(VisVector_cl(7, 8, 9));
  original.SetSpawnerName("str_BARRACKS");
  original.AddUnit(Template(2, 6, 11));
  original.AddUnit(Template(3));
  ASSERT_TRUE(RoundTrip(original, fresh, io, io));
  EXPECT_EQ(fresh.GetTemplateCount(), 2);
  EXPECT_EQ(fresh.GetTemplate(0)->m_iUnitType, 11);
  EXPECT_EQ(fresh.GetSpawnerName(), "str_BARRACKS");
  EXPECT_TRUE(fresh.IsSpawnRequested());
  EXPECT_EQ(fresh.GetSoldierCount(), -1);

  // Version 2: everything but the name.
  const auto v2 = [](int templates) {
    ByteWriter w;
    w.Str("ARCH").U8(2);
    for (float f : {0.0f, 1.0f, 0.0f, 1.0f, 2.0f, 0.0f, 0.0f, 1.0f}) w.F32(f);
    w.Str("").I32(3).F32(0.5f).F32(4.0f).F32(1.0f).I32(1).I32(0);
    w.I32(templates).I32(0);
    for (float f : {10.0f, 20.0f, 0.0f, 1.0f}) w.F32(f);
    w.Str("EOA");
    return Bytes(w.Get());
  };
  SpawnerBaseComponent old;
  // The name is set before loading so that the check can show a block without a name leaves it
  // alone.
  old.SetSpawnerName("kept");
  ASSERT_TRUE(LoadBytes(v2(0), [&](VArchive& ar) { EXPECT_TRUE(old.SerializeX(ar)); }));
  EXPECT_EQ(old.GetSoldierCount(), 3);
  EXPECT_TRUE(old.IsEnabled());
  EXPECT_TRUE(old.GetTriggerPosition().IsEqual(VisVector_cl(10, 20, 0), 1e-6f));
  EXPECT_EQ(old.GetSpawnerName(), "kept");

  // A block that claims more templates than it holds fails and changes nothing.
  SpawnerBaseComponent damaged;
  damaged.SetSoldierCount(9);
  {
    // The block claims 1000 templates but holds none, so reading runs out of data.
    ReadArchive ar(v2(1000));
    EXPECT_FALSE(damaged.SerializeX(*ar));
    EXPECT_FALSE(ar->IsOK());
  }
  // The failed read leaves the earlier count of 9 and the empty template list untouched.
  EXPECT_EQ(damaged.GetSoldierCount(), 9);
  EXPECT_EQ(damaged.GetTemplateCount(), 0);

  // A block holds at most 1000 templates, however many whole ones follow.
  for (int n : {SpawnerBaseComponent::MAX_SAVED_RECORDS, SpawnerBaseComponent::MAX_SAVED_RECORDS + 1}) {
    SCOPED_TRACE(n);
    SpawnerBaseComponent many, read;
    for (int i = 0; i < n; ++i) many.AddUnit(Template(2));
    // Saving writes every template; only loading refuses more than MAX_SAVED_RECORDS, and then it
    // keeps none of them.
    const Bytes saved = SaveBytes([&](VArchive& ar) { many.SerializeX(ar); });
    const bool fits = n <= SpawnerBaseComponent::MAX_SAVED_RECORDS;
    EXPECT_EQ((bool)LoadBytes(saved, [&](VArchive& ar) { EXPECT_EQ(read.SerializeX(ar), fits); }), fits);
    EXPECT_EQ(read.GetTemplateCount(), fits ? n : 0);
  }
}

TEST_F(SpawnerTest, TheGuardPostAndPrisonBlocksFollowTheSpawnerBlock) {
  auto* guard = new SoldierSpawner();
  // Two stored positions together with a count of 2 make a small block that should survive the
  // round trip unchanged.
  guard->GetPositions() = {VisVector_cl(1, 2, 3), VisVector_cl(4, 5, 6)};
  guard->SetSoldierCount(2);
  auto* guardCopy = new SoldierSpawner();
  EXPECT_TRUE(RoundTripSerialize(*guard, *guardCopy));
  EXPECT_EQ(guardCopy->GetPositions().size(), 2u);
  EXPECT_EQ(guardCopy->GetSoldierCount(), 2);
  // At most 10000 stored positions: one more fails the block and keeps the list.
  guard->GetPositions().assign(10001, VisVector_cl(1, 1, 1));
  const Bytes tooMany = SaveBytes([&](VArchive& ar) { guard->Serialize(ar); });
  EXPECT_FALSE(LoadBytes(tooMany, [&](VArchive& ar) { guardCopy->Serialize(ar); }));
  EXPECT_EQ(guardCopy->GetPositions().size(), 2u);
  delete guard;
  delete guardCopy;

  auto* prison = new PrisonComponent();
  // The hit points are set by property name, the way the editor sets them.
  prison->SetPropertyNumber("m_iInitialHitPoints", 350);
  auto* prisonCopy = new PrisonComponent();
  EXPECT_TRUE(RoundTripSerialize(*prison, *prisonCopy));
  EXPECT_EQ(prisonCopy->GetInitialHitPoints(), 350);
  delete prison;
  delete prisonCopy;
}

// The script object ------------------------------------------------------------------------

TEST_F(SpawnerTest, SpawnerScriptsFillTemplatesAndStartSpawningWithTheirErrorTexts) {
  SpawnerBaseComponent* spawner = MakeSpawner(VisVector_cl(0, 0, 0));
  VisBaseEntity_cl* target = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(3, 4, 0));
  // Both objects are pushed as script proxies under global names, so the script lines below can
  // call them.
  LUA_PushObjectProxy(L, spawner);
  lua_setglobal(L, "spawner");
  LUA_PushObjectProxy(L, target);
  lua_setglobal(L, "target");

  // Run returns the script's error text, which is empty on success. The arguments fill the unit
  // type, number of soldiers, maximum, unit width and nation in that order, and the name goes to
  // the spawner. The class defaults to UnitEntity and the price to 0.
  ASSERT_EQ(Run("spawner:AddUnit(10, 5, 8, 2, 3, 'str_GUARDS')"), "");
  ASSERT_EQ(spawner->GetTemplateCount(), 1);
  const UnitEntityTemplate* t = spawner->GetTemplate(0);
  EXPECT_EQ(t->m_iUnitType, 10);
  EXPECT_EQ(t->m_iNumSoldiers, 5);
  EXPECT_EQ(t->m_iMaxNumSoldiers, 8);
  EXPECT_EQ(t->m_iUnitWidth, 2);
  EXPECT_EQ(t->m_iNation, 3);
  EXPECT_EQ(t->m_sClassName, "UnitEntity");
  EXPECT_EQ(spawner->GetSpawnerName(), "str_GUARDS");
  EXPECT_EQ(t->m_iPricePerSoldier, 0);
  // A recruiting building's script names the price of a soldier last.
  ASSERT_EQ(Run("spawner:AddUnit(8, 0, 4, 2, 1, 'str_SPECIAL_UNIT_BUILDING', 75)"), "");
  ASSERT_EQ(spawner->GetTemplateCount(), 2);
  EXPECT_EQ(spawner->GetTemplate(1)->m_iPricePerSoldier, 75);

  ASSERT_EQ(Run("spawner:SetSpawnWaitTime(2.5) spawner:SetSpawnWaitTimeRandom(0.5)"), "");
  EXPECT_FLOAT_EQ(spawner->GetSpawnWaitTime(), 2.5f);
  EXPECT_FLOAT_EQ(spawner->GetSpawnWaitTimeRandom(), 0.5f);
  ASSERT_EQ(Run("spawner:TriggerSpawning(target)"), "");
  EXPECT_TRUE(spawner->IsSpawnRequested());
  EXPECT_TRUE(spawner->GetTriggerPosition().IsEqual(VisVector_cl(3, 4, 0), 1e-6f));
  // TriggerSpawning with no target leaves the trigger position at (0,0,0).
  ASSERT_EQ(Run("spawner:TriggerSpawning() spawner:SetSpawnerEnable(false)"), "");
  EXPECT_TRUE(spawner->GetTriggerPosition().IsEqual(VisVector_cl(0, 0, 0), 1e-6f));
  EXPECT_FALSE(spawner->IsEnabled());
  ASSERT_EQ(Run("spawner:ClearUnits()"), "");
  EXPECT_EQ(spawner->GetTemplateCount(), 0);

  struct Case {
    const char* code;
    const char* error;
  };
  // A dot call passes its first argument as the object itself, so target or 5 fails the type
  // check. A wrong or missing number fails the float check.
  const Case errors[] = {
      {"spawner.ClearUnits(target)", "Expected native object of type SpawnerBaseComponent*"},
      {"spawner.TriggerSpawning(5)", "Expected native object of type SpawnerBaseComponent*"},
      {"spawner:SetSpawnWaitTime('soon')", "Expected float"},
      {"spawner:SetSpawnWaitTimeRandom()", "Expected float"},
  };
  for (const Case& c : errors) {
    SCOPED_TRACE(c.code);
    const std::string error = Run(c.code);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
