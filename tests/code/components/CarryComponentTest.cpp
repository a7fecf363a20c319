// Carrying loot: the pick-up rule with its glow and bundle, walking to the item,
// delivery, and the drop on death onto the terrain where the next soldier takes it.
#include "code/entities/SoldierFixture.h"

#include "components/CarryComponent.h"
#include "core/ComponentMessages.h"
#include "entities/CollectableEntity.h"
#include "entities/FSM/DieState.h"
#include "entities/FSM/IdleState.h"
#include "entities/FSM/WalkToCollectState.h"
#include "util/ComponentSetup.h"

#include "engine/core/VisParticleEffect.h"
#include "engine/core/VisParticleEffectFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CarryComponentTest : public SoldierFixture {
 protected:
  void SetUp() override {
    SoldierFixture::SetUp();
    // A fatal failure in the soldier fixture's setup leaves nothing to build on, so the data
    // directory is not added.
    if (HasFatalFailure()) return;
    // The bundle model and the glow are the game's own data.
    ASSERT_TRUE(Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data"));
    // Cached file lookups are dropped so later loads also search the directory just added.
    Vision::File.ClearCache();
  }
  void TearDown() override {
    // The world is unloaded before the base teardown, so the items and soldiers made here go
    // first.
    Vision::World.UnloadWorld();
    SoldierFixture::TearDown();
  }

  // The item is made through the game's factory by class name. Its highlight effect file is set so
  // that StartHighlightEffect, and the highlight checked after a carrier dies, have an effect to
  // run.
  CollectableEntity* MakeItem(const VisVector_cl& position) {
    auto* item = static_cast<CollectableEntity*>(Vision::Game.CreateEntity("CollectableEntity", position));
    item->m_sHighlightEffect = "Particles\\goto.xml";
    return item;
  }
  // A soldier with a carry component.
  CarryComponent* MakeCarrier(const VisVector_cl& position, SoldierEntity** soldier = nullptr) {
    SoldierEntity* s = MakeSoldier(position);
    // The soldier starts idle. The walk and die tests later switch this state machine.
    s->CreateStateMachine(STATE_IDLE);
    // The soldier out-parameter is optional; callers that only need the component pass nothing.
    if (soldier) *soldier = s;
    return ComponentSetup::AddNew<CarryComponent>(s);
  }
};

// Each case uses a fresh carrier at the origin and puts the item along x, so its horizontal
// distance is exactly c.distance. The reach is strict: 3.9 is taken and 4.0 is not.
TEST_F(CarryComponentTest, ATargetCloserThanFourIsTakenUpWithItsGlowAndBundle) {
  struct Case {
    const char* what;
    float distance;
    bool otherCarrier, alreadyCarrying;
    bool taken, stillTargeted;
  };
  // At 3.9 the item is taken and stops being the target. At exactly 4.0 it stays the target and is
  // not taken. An item with another carrier, or a soldier who already carries one, ends with no
  // pick-up and no target.
  const Case cases[] = {
      {"3.9 away", 3.9f, false, false, true, false},
      {"exactly 4.0 away", 4.0f, false, false, false, true},
      {"someone else carries it", 1.0f, true, false, false, false},
      {"the soldier carries one already", 1.0f, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoldierEntity* soldier = nullptr;
    CarryComponent* carry = MakeCarrier(VisVector_cl(0, 0, 0), &soldier);
    ASSERT_NE(carry, nullptr);
    ASSERT_NE(carry->GetGlowEffectFile(), nullptr) << "the glow file is held from the start";
    CollectableEntity* item = MakeItem(VisVector_cl(c.distance, 0, 5));  // height does not count
    CollectableEntity* first = nullptr;
    // The other soldier only marks the item as carried; it needs no carry component for that.
    if (c.otherCarrier) item->SetCarrier(MakeSoldier(VisVector_cl(20, 0, 0)));
    if (c.alreadyCarrying) {
      first = MakeItem(VisVector_cl(0.5f, 0, 0));
      // StartCarry skips the target and range check, so the soldier already carries when the
      // second item is targeted.
      carry->StartCarry(first);
    }
    // The highlight runs before the pick-up so the test can see that taking the item stops it.
    item->StartHighlightEffect();
    carry->SetCarryTarget(item);
    // One Update both checks the range and takes the item; no state machine step is involved.
    carry->Update();

    EXPECT_EQ(carry->GetCarryItem() == item, c.taken);
    EXPECT_EQ(carry->GetCarryTarget() == item, c.stillTargeted);
    if (c.taken) {
      EXPECT_EQ(item->GetCarrier(), soldier);
      EXPECT_FALSE(item->IsHighlightRunning());
      ASSERT_NE(item->GetMesh(), nullptr);
      EXPECT_NE(std::string(item->GetMesh()->GetFilename()).find("loot_on_back"), std::string::npos);
      VisParticleEffect_cl* glow = carry->GetGlowEffect();
      ASSERT_NE(glow, nullptr);
      EXPECT_EQ(glow->GetParent(), item);
      EXPECT_NE(std::string(glow->GetSourceEffect()->GetFilename()).find("loot_glow"), std::string::npos);
      // Worn behind and above the soldier.
      carry->Update();
      // After the second Update the bundle sits 1.0 above the soldier and 0.35 from him
      // horizontally, within 1e-4.
      EXPECT_NEAR(item->GetPosition().z, soldier->GetPosition().z + 1.0f, 1e-4f);
      EXPECT_NEAR(MathTools::DistanceBetweenVectorsIgnoreZ(item->GetPosition(), soldier->GetPosition()), 0.35f, 1e-4f);
    }
    if (first) {
      // The already-carried item is kept and the new target is refused.
      EXPECT_EQ(carry->GetCarryItem(), first) << "never two at once";
    }
  }
}

// The item starts 10 away, out of reach, so a step keeps the walk. Moving the soldier to x 7
// leaves 3, under 4, so the next step takes the item and returns him to idle.
TEST_F(CarryComponentTest, WalkingToAnItemEndsInIdleOnceItIsTakenAndDeliveryUsesItUp) {
  SoldierEntity* soldier = nullptr;
  CarryComponent* carry = MakeCarrier(VisVector_cl(0, 0, 0), &soldier);
  CollectableEntity* item = MakeItem(VisVector_cl(10, 0, 0));
  carry->SetCarryTarget(item);
  soldier->GetStateMachine()->ChangeState(WalkToCollectState::GetInstance());
  ASSERT_EQ(Current(soldier), WalkToCollectState::GetInstance());
  Step(soldier);
  EXPECT_EQ(Current(soldier), WalkToCollectState::GetInstance()) << "still out of reach";
  EXPECT_EQ(carry->GetCarryTarget(), item);

  soldier->SetPosition(VisVector_cl(7, 0, 0));
  Step(soldier);
  EXPECT_EQ(carry->GetCarryItem(), item);
  EXPECT_EQ(Current(soldier), IdleState::GetInstance());

  // The smart pointer keeps the glow alive after delivery drops the component's hold, so its end
  // state can still be checked.
  VSmartPtr<VisParticleEffect_cl> glow = carry->GetGlowEffect();
  soldier->SendMsg(VIS_MSG_USER_UNIT_DELIVER);
  EXPECT_FALSE(carry->IsCarrying());
  EXPECT_TRUE(item->IsMarkedRemoved());
  EXPECT_EQ(item->GetCarrier(), nullptr);
  ASSERT_NE(glow, nullptr);
  EXPECT_TRUE(glow->IsFinished());
  EXPECT_EQ(glow->GetParent(), nullptr);
  EXPECT_EQ(carry->GetGlowEffect(), nullptr);
}

// An item the world frees, whether still to be taken or on the soldier's back, is
// forgotten: the soldier neither walks to it nor carries it any longer.
TEST_F(CarryComponentTest, AnItemThatLeavesTheWorldIsForgotten) {
  CarryComponent* carry = MakeCarrier(VisVector_cl(0, 0, 0));
  CollectableEntity* far = MakeItem(VisVector_cl(10, 0, 0));
  carry->SetCarryTarget(far);
  carry->Update();
  ASSERT_EQ(carry->GetCarryTarget(), far) << "out of reach: still the target";
  far->Remove();
  // Remove only marks the entity; freeing removed entities is what clears the component's target.
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(carry->GetCarryTarget(), nullptr);

  CollectableEntity* near = MakeItem(VisVector_cl(1, 0, 0));
  carry->SetCarryTarget(near);
  carry->Update();
  ASSERT_EQ(carry->GetCarryItem(), near);
  near->Remove();
  Vision::Game.FreeRemovedEntities();
  EXPECT_FALSE(carry->IsCarrying());
  // Update and DropItem still run after the carried item was freed, and the carry item stays null.
  carry->Update();
  carry->DropItem();
  EXPECT_EQ(carry->GetCarryItem(), nullptr);
}

// The terrain is flat at height 2. The soldier at (5, 5, 2) is 1 from the item at (5, 6, 2), so
// one Update takes it.
TEST_F(CarryComponentTest, LootFallsOnTheTerrainWhenItsCarrierDiesAndIsTakenAgain) {
  Vision::World.SetFlatTerrain(2.0f);
  SoldierEntity* soldier = nullptr;
  CarryComponent* carry = MakeCarrier(VisVector_cl(5, 5, 2), &soldier);
  CollectableEntity* item = MakeItem(VisVector_cl(5, 6, 2));
  carry->SetCarryTarget(item);
  carry->Update();
  ASSERT_EQ(carry->GetCarryItem(), item);
  VSmartPtr<VisParticleEffect_cl> glow = carry->GetGlowEffect();
  // The bundle is lifted to z 40 so the drop must place it from the terrain, not keep its last
  // height.
  item->SetPosition(VisVector_cl(5, 5, 40));  // wherever the bundle was

  // Entering the die state strips the carry component and drops the item with its highlight back
  // on.
  soldier->GetStateMachine()->ChangeState(DieState::GetInstance());
  EXPECT_EQ(soldier->Components<CarryComponent>(), nullptr) << "the carrier's component goes";
  EXPECT_EQ(item->GetCarrier(), nullptr);
  EXPECT_TRUE(item->IsCarriable());
  EXPECT_TRUE(item->IsHighlightRunning());
  ASSERT_NE(glow, nullptr);
  EXPECT_TRUE(glow->IsFinished());
  // Half the bundle's height (0.6) above the ground at 2, near the fallen soldier.
  EXPECT_NEAR(item->GetPosition().z, 2.3f, 1e-4f);
  EXPECT_LT(MathTools::DistanceBetweenVectorsIgnoreZ(item->GetPosition(), soldier->GetPosition()), 2.0f);

  // A new carrier close by takes the dropped item, which shows it is carriable again.
  CarryComponent* next = MakeCarrier(VisVector_cl(6, 6, 2));
  next->SetCarryTarget(item);
  next->Update();
  EXPECT_EQ(next->GetCarryItem(), item);
}

}  // namespace
