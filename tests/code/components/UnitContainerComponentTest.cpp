// The unit container of a trigger area, and the escape-area link through which
// soldiers report walking in and out of it.
#include "code/entities/SoldierFixture.h"

#include "components/UnitContainerComponent.h"
#include "core/CallbackManager.h"
#include "core/GameManager.h"
#include "entities/HeroUnitRecord.h"
#include "entities/PlayerStats.h"
#include "entities/UnitEntity.h"
#include "entities/UnitEntityTemplate.h"

#include "engine/core/TriggerBoxEntity.h"
#include "engine/core/VisTriggerSourceComponent.h"
#include "engine/core/VisTriggerTargetComponent.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each AddSoldier(nullptr) call is expected to give the unit one more soldier, since the tests
// read them back with GetSoldierAtIndex.
class UnitContainerTest : public SoldierFixture {
 protected:
  void TearDown() override {
    // The observed list is copied into a temporary vector first because RemoveObservedEntity
    // changes the list being walked; looping over the original would skip entries or run past its
    // end.
    for (VisBaseEntity_cl* e : std::vector<VisBaseEntity_cl*>(TriggerBoxEntity_cl::GetObservedEntities()))
      TriggerBoxEntity_cl::RemoveObservedEntity(e);
    SoldierFixture::TearDown();
  }
  UnitEntity* MakeUnit(int soldiers, const VisVector_cl& at) {
    auto* unit = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", at));
    for (int i = 0; i < soldiers; ++i) unit->AddSoldier(nullptr);
    return unit;
  }
  // Advances one engine frame in a fixed order: timer, scene-begin callbacks, think functions, and
  // then freeing of entities marked removed. A Remove() made before Frame() therefore takes effect
  // inside it, which the escape-area test relies on.
  static void Frame() {
    Vision::Timer.Update();
    Vision::Callbacks.OnUpdateSceneBegin.TriggerCallbacks();
    Vision::Game.RunThinkFunctions();
    Vision::Game.FreeRemovedEntities();
  }
  // Raises OnUnitRemoved without freeing the unit, so the container sees the removal while the
  // unit and all its soldiers still exist.
  static void UnitRemoved(UnitEntity* unit) {
    BaseEntityDataObject data(&GameManager::Callbacks.OnUnitRemoved, unit);
    GameManager::Callbacks.OnUnitRemoved.TriggerCallbacks(&data);
  }
};

TEST_F(UnitContainerTest, CountsSoldiersPerUnitAndForgetsARemovedUnitWithAllItsSoldiers) {
  VisBaseEntity_cl* area = Vision::Game.CreateEntity("TriggerBoxEntity_cl", VisVector_cl(0, 0, 0));
  auto* container = new UnitContainerComponent();
  ASSERT_TRUE(area->AddComponent(container));
  UnitEntity* a = MakeUnit(3, VisVector_cl(50, 0, 0));
  UnitEntity* b = MakeUnit(1, VisVector_cl(60, 0, 0));
  SoldierEntity* a0 = a->GetSoldierAtIndex(0);
  SoldierEntity* a1 = a->GetSoldierAtIndex(1);
  SoldierEntity* a2 = a->GetSoldierAtIndex(2);
  SoldierEntity* b0 = b->GetSoldierAtIndex(0);

  EXPECT_TRUE(container->AddSoldier(a0));
  // A duplicate add returns false and is not counted again, so a's count is 2 (a0, a1), not 3.
  EXPECT_FALSE(container->AddSoldier(a0)) << "twice";
  EXPECT_TRUE(container->AddSoldier(a1));
  EXPECT_TRUE(container->AddSoldier(b0));
  EXPECT_EQ(container->GetUnitCount(a), 2);
  EXPECT_EQ(container->GetUnitsInside().size(), 2u);

  // All of b's soldiers left: b stays listed with 0 but is not inside.
  EXPECT_TRUE(container->RemoveSoldier(b0));
  EXPECT_FALSE(container->RemoveSoldier(b0));
  // A count of 0 means the unit is still listed with nobody inside. -1, as later checks show,
  // means the container has no entry for it.
  EXPECT_EQ(container->GetUnitCount(b), 0);
  EXPECT_EQ(container->GetUnitsInside(), std::vector<UnitEntity*>{a});

  // A removed unit takes every one of its soldiers out, not only the first.
  EXPECT_TRUE(container->AddSoldier(a2));
  // At this point a0, a1 and a2 are all inside. The callback must drop the unit's entry and every
  // soldier of it, leaving nothing listed once b is already at 0.
  UnitRemoved(a);
  EXPECT_EQ(container->GetUnitCount(a), -1);
  EXPECT_FALSE(container->IsSoldierInside(a0));
  EXPECT_FALSE(container->IsSoldierInside(a1));
  EXPECT_FALSE(container->IsSoldierInside(a2));
  EXPECT_TRUE(container->GetUnitsInside().empty());

  // A soldier whose unit has no entry leaves without changing a count.
  SoldierEntity* loner = MakeSoldier(VisVector_cl(0, 0, 0));
  // b's entry was dropped with a's removal; adding b0 again makes it 1. The loner's unit has no
  // entry, so he is held as a soldier but adds no unit.
  EXPECT_TRUE(container->AddSoldier(b0));
  EXPECT_TRUE(container->AddSoldier(loner));
  EXPECT_EQ(container->GetUnitsInside(), std::vector<UnitEntity*>{b});
  EXPECT_TRUE(container->RemoveSoldier(loner));
  EXPECT_EQ(container->GetUnitCount(b), 1);
  // A null unit has no entry, so it reads -1 rather than 0.
  EXPECT_EQ(container->GetUnitCount(nullptr), -1);

  // Without an owner it forgets everything.
  area->RemoveComponent(container);
  // Detaching the component from its owner empties it. The test then owns the component and
  // deletes it itself.
  EXPECT_EQ(container->GetSoldierCount(), 0);
  delete container;
}

// A soldier counts for the unit he came in with, also when he leaves under another;
// a soldier or unit freed meanwhile is forgotten.
TEST_F(UnitContainerTest, ASoldierCountsForTheUnitHeCameInWithAndTheFreedAreForgotten) {
  VisBaseEntity_cl* area = Vision::Game.CreateEntity("TriggerBoxEntity_cl", VisVector_cl(0, 0, 0));
  auto* container = new UnitContainerComponent();
  ASSERT_TRUE(area->AddComponent(container));
  UnitEntity* a = MakeUnit(2, VisVector_cl(50, 0, 0));
  UnitEntity* b = MakeUnit(1, VisVector_cl(60, 0, 0));
  SoldierEntity* a0 = a->GetSoldierAtIndex(0);
  SoldierEntity* a1 = a->GetSoldierAtIndex(1);
  ASSERT_TRUE(container->AddSoldier(a0));
  ASSERT_TRUE(container->AddSoldier(a1));
  ASSERT_TRUE(container->AddSoldier(b->GetSoldierAtIndex(0)));

  // a0 now belongs to b, yet his removal decrements a (2 to 1) and leaves b at 1, because the
  // container remembers the unit each soldier entered with.
  b->AddSoldier(a0);
  EXPECT_TRUE(container->RemoveSoldier(a0));
  EXPECT_EQ(container->GetUnitCount(a), 1);
  EXPECT_EQ(container->GetUnitCount(b), 1);

  // No removal callback is raised here: freeing the soldier alone must take him out of the
  // container.
  a1->Remove();
  Vision::Game.FreeRemovedEntities();
  EXPECT_FALSE(container->IsSoldierInside(a1));
  b->Remove();
  Vision::Game.FreeRemovedEntities();
  // Freeing b drops its entry to -1, and a stays listed with its one remaining soldier.
  EXPECT_EQ(container->GetUnitCount(b), -1);
  EXPECT_EQ(container->GetUnitsInside(), std::vector<UnitEntity*>{a});
}

TEST_F(UnitContainerTest, SoldiersWalkingThroughTheEscapeAreaAreCountedPerUnit) {
  auto* area = static_cast<TriggerBoxEntity_cl*>(Vision::Game.CreateEntity("TriggerBoxEntity_cl", VisVector_cl(0, 0, 0)));
  area->SetEntityKey("EscapeArea");
  // The test positions are chosen against this size: (1,1,0), (-1,2,0) and (4,4,0) count as
  // inside, while (30,0,0) and (20,0,0) count as outside.
  area->SetBox(VisVector_cl(5, 5, 5));
  auto* container = new UnitContainerComponent();
  ASSERT_TRUE(area->AddComponent(container));
  UnitEntity* a = MakeUnit(2, VisVector_cl(30, 0, 0));
  UnitEntity* b = MakeUnit(2, VisVector_cl(40, 0, 0));
  for (UnitEntity* unit : {a, b})
    for (SoldierEntity* soldier : unit->GetSoldiers()) {
      // Soldiers created after the container joins an area keyed EscapeArea are already observed
      // by triggers and carry an OnObjectEnter component.
      EXPECT_TRUE(soldier->IsObservedByTriggers());
      EXPECT_NE(soldier->GetComponentByName("OnObjectEnter"), nullptr);
      soldier->SetPosition(VisVector_cl(30, 0, 0));
    }
  auto* enter = dynamic_cast<VisTriggerSourceComponent_cl*>(area->GetComponentByName("OnObjectEnter"));
  ASSERT_NE(enter, nullptr);
  // The area has a single enter source whose targets are all four soldiers' components, not one
  // source per soldier.
  EXPECT_EQ(enter->GetTargets().size(), 4u) << "one source for all soldiers";

  // With every soldier still at (30,0,0), a frame registers no entry.
  Frame();
  EXPECT_TRUE(container->GetUnitsInside().empty());
  a->GetSoldierAtIndex(0)->SetPosition(VisVector_cl(1, 1, 0));
  a->GetSoldierAtIndex(1)->SetPosition(VisVector_cl(-1, 2, 0));
  b->GetSoldierAtIndex(0)->SetPosition(VisVector_cl(4, 4, 0));
  Frame();
  EXPECT_EQ(container->GetUnitCount(a), 2);
  EXPECT_EQ(container->GetUnitCount(b), 1);
  EXPECT_EQ(container->GetUnitsInside().size(), 2u);

  b->GetSoldierAtIndex(0)->SetPosition(VisVector_cl(20, 0, 0));
  Frame();
  // b's only entered soldier walked out, so b stays listed at 0.
  EXPECT_EQ(container->GetUnitCount(b), 0);

  // A soldier leaving the world leaves the area and its links.
  SoldierEntity* gone = a->GetSoldierAtIndex(1);
  // Delete and Remove mark the soldier, and the frame frees him. a's count drops from 2 to 1, and
  // the enter source loses one target (4 to 3).
  gone->Delete();
  gone->Remove();
  Frame();
  EXPECT_EQ(container->GetUnitCount(a), 1);
  EXPECT_EQ(enter->GetTargets().size(), 3u);
}

TEST_F(UnitContainerTest, HeroesUnitsInTheEscapeAreaLeaveTheTownWithTheirHero) {
  VisBaseEntity_cl* area = Vision::Game.CreateEntity("TriggerBoxEntity_cl", VisVector_cl(0, 0, 0));
  area->SetEntityKey("EscapeArea");
  auto* container = new UnitContainerComponent();
  ASSERT_TRUE(area->AddComponent(container));
  GameSessionManager* session = GameSessionManager::GetInstance();
  PlayerStats* player = session->GetPlayer();
  ASSERT_NE(player, nullptr);
  UnitEntity* escaped = MakeUnit(1, VisVector_cl(3, 4, 0));
  UnitEntity* behind = MakeUnit(1, VisVector_cl(90, 0, 0));
  for (UnitEntity* unit : {escaped, behind}) session->AddUnitToHero(player, unit);
  ASSERT_EQ(player->GetUnitRecordCount(), 2);
  for (int i = 0; i < 2; ++i) player->GetUnitRecord(i)->m_sTownName = "town_saltmarsh";
  UnitEntity* own = MakeUnit(1, VisVector_cl(1, 1, 0));
  own->SetIsHero(true);
  own->SetHeroStats(player);
  // Both this unit's soldier and the hero unit's own soldier are placed inside. The unit behind
  // never enters.
  container->AddSoldier(escaped->GetSoldierAtIndex(0));
  container->AddSoldier(own->GetSoldierAtIndex(0));

  // Records follow the AddUnitToHero order, checked by unique ID, so record 0 belongs to the unit
  // inside the area.
  ASSERT_EQ(player->GetUnitRecord(0)->m_pTemplate->m_iUniqueID, escaped->GetUniqueID());
  session->StoreEscapedUnits();
  HeroUnitRecord* first = player->GetUnitRecord(0);
  EXPECT_TRUE(first->m_sTownName.IsEmpty());
  EXPECT_TRUE(first->m_pTemplate->m_vPosition.IsEqual(escaped->GetPosition(), 1e-5f));
  // The unit outside the area keeps its town name and is not stored as escaped.
  EXPECT_EQ(player->GetUnitRecord(1)->m_sTownName, "town_saltmarsh") << "still waiting in the town";
}

}  // namespace
