// The attack components' base: soldiers only, the ready-for-target rule, ground
// attacks outliving StopAttacking, and a removed target unit telling the soldier.
#include "components/AttackComponent.h"

#include "core/ComponentMessages.h"
#include "core/GameManager.h"
#include "entities/SoldierEntity.h"
#include "entities/UnitEntity.h"

#include "engine/Vision.h"

#include <gtest/gtest.h>

namespace {

// The fixture's TearDown runs after every test, so entities made through Vision::Game and the
// GameManager singleton's state never carry over into the next test.
class AttackComponentTest : public ::testing::Test {
 protected:
  // Removes every engine entity and then resets the GameManager singleton. Tests that create
  // entities with Vision::Game.CreateEntity rely on this to get rid of them.
  void TearDown() override {
    Vision::Game.RemoveAllEntities();
    GameManager::CleanInstance();
  }
};

// Counts the stop messages a soldier hears.
class ListeningSoldier : public SoldierEntity {
 public:
  // Counts only VIS_MSG_USER_UNIT_STOP but still passes every message on to SoldierEntity, so the
  // soldier's own handling of the stop is kept.
  void MessageFunction(int id, INT_PTR p1, INT_PTR p2) override {
    if (id == VIS_MSG_USER_UNIT_STOP) ++stops;
    SoldierEntity::MessageFunction(id, p1, p2);
  }
  int stops = 0;
};

// CanAttachToObject returns 0 for a plain VisBaseEntity_cl and writes the refusal text into
// reason. AddComponent on a SoldierEntity succeeds.
TEST_F(AttackComponentTest, OnlySoldiersTakeOne) {
  VisBaseEntity_cl rock;
  AttackComponent* attack = new AttackComponent();
  VString reason;
  EXPECT_EQ(attack->CanAttachToObject(&rock, reason), 0);
  EXPECT_EQ(reason, "Component can only be added to instances of SoldierEntity or derived classes.");
  SoldierEntity soldier;
  EXPECT_TRUE(soldier.AddComponent(attack));
  EXPECT_EQ(attack->GetRange(), 1.0f) << "the property's default";
}

// Walks the ready rule: a null target leaves the component ready, and a real target makes it not
// ready. While not ready, a new target is ignored. StopAttacking makes it ready again without
// touching the ground attack.
TEST_F(AttackComponentTest, TargetsFollowTheReadyRule) {
  AttackComponent attack;
  SoldierEntity first, second;
  attack.SetAttackTarget(nullptr);
  EXPECT_TRUE(attack.IsReadyForTarget());
  // A ground target set first is ended by the entity target that follows.
  attack.SetGroundAttackTarget(VisVector_cl(4, 4, 0));
  attack.SetAttackTarget(&first);
  EXPECT_EQ(attack.GetAttackTarget(), &first);
  EXPECT_FALSE(attack.IsReadyForTarget());
  EXPECT_FALSE(attack.IsGroundAttack()) << "a target ends the ground attack";
  attack.SetAttackTarget(&second);
  EXPECT_EQ(attack.GetAttackTarget(), &first) << "not ready: unchanged";

  // A ground target is set while the entity target is still held. StopAttacking then clears only
  // the entity target, and the ground position (1, 2, 0) survives.
  attack.SetGroundAttackTarget(VisVector_cl(1, 2, 0));
  attack.StopAttacking();
  EXPECT_EQ(attack.GetAttackTarget(), nullptr);
  EXPECT_TRUE(attack.IsReadyForTarget());
  EXPECT_TRUE(attack.IsGroundAttack()) << "the ground attack stays in force";
  EXPECT_TRUE(attack.GetGroundAttackTarget() == VisVector_cl(1, 2, 0));
}

// The soldier holds both a target unit (enemies) and a target entity. Only an OnUnitRemoved
// callback carrying that very unit clears them and sends one stop message.
TEST_F(AttackComponentTest, ARemovedTargetUnitIsDroppedTheSoldierStopsAndTakesTheNextTarget) {
  auto* soldier = new ListeningSoldier();
  AttackComponent* attack = new AttackComponent();
  ASSERT_TRUE(soldier->AddComponent(attack));
  auto* enemies = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(0, 0, 0)));
  auto* others = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(0, 0, 0)));
  attack->SetAttackTargetUnit(enemies);
  attack->SetAttackTarget(soldier);

  // The data object pairs the callback with the removed unit. Firing it for 'others' checks that
  // unrelated units leave the target unit and the stop count alone.
  BaseEntityDataObject otherGone(&GameManager::Callbacks.OnUnitRemoved, others);
  GameManager::Callbacks.OnUnitRemoved.TriggerCallbacks(&otherGone);
  EXPECT_EQ(attack->GetAttackTargetUnit(), enemies);
  EXPECT_EQ(soldier->stops, 0);

  BaseEntityDataObject gone(&GameManager::Callbacks.OnUnitRemoved, enemies);
  GameManager::Callbacks.OnUnitRemoved.TriggerCallbacks(&gone);
  EXPECT_EQ(attack->GetAttackTargetUnit(), nullptr);
  EXPECT_EQ(attack->GetAttackTarget(), nullptr);
  EXPECT_EQ(soldier->stops, 1);
  // Without a foe it takes the next one it is given.
  EXPECT_TRUE(attack->IsReadyForTarget());
  // Once ready again, any entity is taken as the target, here the UnitEntity itself.
  attack->SetAttackTarget(enemies);
  EXPECT_EQ(attack->GetAttackTarget(), enemies);
}

// A target or target unit freed meanwhile is forgotten, not read again.
TEST_F(AttackComponentTest, AFreedTargetAndTargetUnitAreForgotten) {
  // Made through Vision::Game rather than on the stack, so Remove and FreeRemovedEntities really
  // free the entities. TearDown disposes of the rest.
  auto* soldier = static_cast<SoldierEntity*>(Vision::Game.CreateEntity("SoldierEntity", VisVector_cl(0, 0, 0)));
  AttackComponent* attack = new AttackComponent();
  ASSERT_TRUE(soldier->AddComponent(attack));
  VisBaseEntity_cl* foe = Vision::Game.CreateEntity("SoldierEntity", VisVector_cl(3, 0, 0));
  auto* foes = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(3, 0, 0)));
  attack->SetAttackTargetUnit(foes);
  attack->SetAttackTarget(foe);
  // Remove only marks the entities; FreeRemovedEntities frees them. After that both getters must
  // report null rather than the freed pointers.
  foe->Remove();
  foes->Remove();
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(attack->GetAttackTarget(), nullptr);
  EXPECT_EQ(attack->GetAttackTargetUnit(), nullptr);
}

}  // namespace
