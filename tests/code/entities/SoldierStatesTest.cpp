// The soldier states: their allowed transitions, the animations they start, orders
// arriving through the global state, follow-up states and time limits (standing still
// while the game is paused), the script-driven family and its animation events.
#include "SoldierFixture.h"

#include "components/AttackComponent.h"
#include "components/InfantryMovementComponent.h"
#include "components/InfantryPathComponent.h"
#include "components/RagdollComponent.h"
#include "core/ComponentMessages.h"
#include "entities/FSM/AttackState.h"
#include "entities/FSM/DieState.h"
#include "entities/FSM/DizzyState.h"
#include "entities/FSM/GlobalStateSoldier.h"
#include "entities/FSM/IdleState.h"
#include "entities/FSM/State_Attack.h"
#include "entities/FSM/State_Idle.h"
#include "entities/FSM/State_Walk.h"
#include "entities/FSM/StrafeState.h"
#include "entities/FSM/WalkState.h"
#include "entities/FSM/WalkToAttackState.h"
#include "entities/FSM/WalkToCollectState.h"
#include "entities/UnitEntity.h"

#include "engine/core/VisPath.h"
#include "engine/physics/vPhysXCharacterController.h"

#include <gtest/gtest.h>

namespace {

typedef State<SoldierEntity> S;

// Fixture for the soldier state tests. m_movement and m_attack point at the components of the
// soldier made by the latest MakeFighter call, so a test that makes two fighters only reaches the
// second one's components through them.
class SoldierStatesTest : public SoldierFixture {
 protected:
  // A soldier of the built-in family, able to walk and to fight within range.
  SoldierEntity* MakeFighter(float range = 5.0f) {
    // The components are added before CreateStateMachine, so the starting state finds movement and
    // attack already in place. STATE_IDLE picks the built-in family, as
    // CreateStateMachinePicksTheFamily shows. EXPECT_TRUE is used instead of ASSERT_TRUE because
    // gtest's fatal assertions only compile in functions that return void.
    SoldierEntity* soldier = MakeSoldier();
    m_movement = new InfantryMovementComponent();
    EXPECT_TRUE(soldier->AddComponent(m_movement));
    m_attack = new AttackComponent();
    m_attack->SetRange(range);
    EXPECT_TRUE(soldier->AddComponent(m_attack));
    soldier->CreateStateMachine(STATE_IDLE);
    return soldier;
  }
  InfantryMovementComponent* m_movement = nullptr;
  AttackComponent* m_attack = nullptr;
};

// Each GetInstance call is expected to return the same object every time, since every list below
// is compared by pointer. The lists are compared as whole vectors, so order and repeated entries
// both count.
TEST_F(SoldierStatesTest, TransitionListsInTheirOrder) {
  S* idle = IdleState::GetInstance();
  S* walk = WalkState::GetInstance();
  S* strafe = StrafeState::GetInstance();
  S* toAttack = WalkToAttackState::GetInstance();
  S* toCollect = WalkToCollectState::GetInstance();
  S* attack = AttackState::GetInstance();
  S* die = DieState::GetInstance();
  S* dizzy = DizzyState::GetInstance();
  S* sIdle = State_Idle::GetInstance();
  S* sWalk = State_Walk::GetInstance();
  S* sAttack = State_Attack::GetInstance();
  const std::vector<S*> walkList = {idle, attack, die, toAttack, toCollect, walk, strafe, dizzy};
  std::vector<S*> toAttackList = walkList;
  // toAttackList is the eight walk entries followed by seven more, 15 in all. Idle, walk, attack,
  // die, toAttack, toCollect and dizzy each appear twice, and the test pins this exact sequence
  // with its duplicates.
  for (S* s : {idle, walk, attack, die, toAttack, toCollect, dizzy}) toAttackList.push_back(s);
  struct Case {
    const char* name;
    S* state;
    std::vector<S*> allowed;
  };
  // DizzyState lists both families' idle states, IdleState and State_Idle, so a stun can end in
  // either family. DieState and the global state list nothing.
  const Case cases[] = {
      {"IdleState", idle, {walk, toAttack, toCollect, attack, die, strafe, dizzy}},
      {"WalkState", walk, walkList},
      {"StrafeState", strafe, {idle, attack, die, toAttack, toCollect, walk, dizzy}},
      {"WalkToAttackState", toAttack, toAttackList},
      {"WalkToCollectState", toCollect, toAttackList},
      {"AttackState", attack, {walk, toAttack, toCollect, idle, die, dizzy}},
      {"DizzyState", dizzy, {idle, die, sIdle}},
      {"State_Idle", sIdle, {sWalk, sAttack, die, dizzy}},
      {"State_Walk", sWalk, {sIdle, sAttack, die, dizzy}},
      {"State_Attack", sAttack, {sWalk, sIdle, die, dizzy}},
      {"DieState", die, {}},
      {"GlobalStateSoldier", GlobalStateSoldier::GetInstance(), {}},
  };
  // The name streamed after the check labels which state failed, because the cases share one loop.
  for (const Case& c : cases) EXPECT_EQ(c.state->GetTransitions(), c.allowed) << c.name;
}

// With STATE_IDLE the built-in family starts in IdleState. Current, previous and follow-up states
// all start as that same state, and GlobalStateSoldier is installed as the global state.
TEST_F(SoldierStatesTest, CreateStateMachinePicksTheFamily) {
  SoldierEntity* builtIn = MakeSoldier();
  builtIn->CreateStateMachine(STATE_IDLE);
  StateMachine<SoldierEntity>* machine = builtIn->GetStateMachine();
  ASSERT_NE(machine, nullptr);
  EXPECT_EQ(machine->GetCurrentState(), IdleState::GetInstance());
  EXPECT_EQ(machine->GetPreviousState(), IdleState::GetInstance());
  EXPECT_EQ(machine->GetFollowUpState(), IdleState::GetInstance());
  EXPECT_EQ(machine->GetGlobalState(), GlobalStateSoldier::GetInstance());
  EXPECT_EQ(builtIn->GetStateType(), STATE_IDLE);
  EXPECT_EQ(builtIn->GetCurrentStateName(), "DEPRECATED Idle");
  EXPECT_EQ(Playing(builtIn), "Idle");

  SoldierEntity* scripted = MakeSoldier();
  // STATE_WALK does not start a walk. It selects the script-driven family, which begins in
  // State_Idle and reports STATE_IDLE.
  scripted->CreateStateMachine(STATE_WALK);
  EXPECT_EQ(Current(scripted), State_Idle::GetInstance());
  EXPECT_EQ(scripted->GetStateMachine()->GetFollowUpState(), State_Idle::GetInstance());
  EXPECT_EQ(scripted->GetCurrentStateName(), "Idle");
  EXPECT_EQ(scripted->GetStateType(), STATE_IDLE);
  EXPECT_EQ(Playing(scripted), "Idle");

  // The names of the other states.
  scripted->GetStateMachine()->SetCurrentState(StrafeState::GetInstance());
  EXPECT_EQ(scripted->GetCurrentStateName(), "[unknown state]");
  scripted->GetStateMachine()->SetCurrentState(AttackState::GetInstance());
  EXPECT_EQ(scripted->GetCurrentStateName(), "Fight");
  // A soldier without a state machine still answers the name query, with its own text.
  EXPECT_EQ(MakeSoldier()->GetCurrentStateName(), "[no state machine]");
}

TEST_F(SoldierStatesTest, WithoutAStateMachineOrdersAreIgnored) {
  SoldierEntity* soldier = MakeSoldier();
  soldier->AddComponent(new InfantryMovementComponent());
  VisVector_cl target(10, 0, 0);
  // Each order carries the address of a position as its first parameter. Without a state machine,
  // all four messages are dropped.
  for (int id : {VIS_MSG_USER_UNIT_MOVE, VIS_MSG_USER_UNIT_ATTACK_ORDER, VIS_MSG_USER_UNIT_ATTACKED, VIS_MSG_USER_UNIT_DIE})
    soldier->SendMsg(id, (INT_PTR)&target, 0);
  EXPECT_EQ(soldier->GetStateType(), STATE_NONE);
  EXPECT_EQ(Playing(soldier), "");
  EXPECT_FALSE(soldier->GetMovementComponent()->IsMoving());
}

// Orders that come without their position change state where allowed but send
// nobody anywhere.
TEST_F(SoldierStatesTest, OrdersWithoutAPositionMoveNobody) {
  SoldierEntity* soldier = MakeFighter();
  // Both orders arrive with a null position. The soldier stays idle, and the ground attack flag
  // stays off.
  for (int id : {VIS_MSG_USER_UNIT_ATTACK_ORDER, VIS_MSG_USER_UNIT_GROUND_ATTACK}) soldier->SendMsg(id, 0, 0);
  EXPECT_EQ(Current(soldier), IdleState::GetInstance());
  EXPECT_FALSE(m_attack->IsGroundAttack());
  // A move order with no position still enters WalkState, yet the movement component has no target
  // to run to.
  soldier->SendMsg(VIS_MSG_USER_UNIT_MOVE, 0, 0);
  EXPECT_EQ(Current(soldier), WalkState::GetInstance());
  EXPECT_FALSE(m_movement->IsMoving());
  // ChangeState goes through the transition rules, which is why the ASSERT confirms each state was
  // actually reached before a position-less move closer is sent.
  for (S* state : {(S*)WalkToAttackState::GetInstance(), (S*)AttackState::GetInstance()}) {
    soldier->GetStateMachine()->ChangeState(state);
    ASSERT_EQ(Current(soldier), state);
    soldier->SendMsg(VIS_MSG_USER_UNIT_MOVE_CLOSER, 0, 0);
    EXPECT_EQ(Current(soldier), state);
    EXPECT_FALSE(m_movement->IsMoving());
  }
  // From AttackState a move order is allowed back into WalkState, still without movement.
  soldier->SendMsg(VIS_MSG_USER_UNIT_MOVE, 0, 0);
  EXPECT_EQ(Current(soldier), WalkState::GetInstance());
  EXPECT_FALSE(m_movement->IsMoving());
}

TEST_F(SoldierStatesTest, MoveOrdersWalkAndArrivalIdles) {
  SoldierEntity* soldier = MakeFighter();
  VisVector_cl target(0, 10, 0);
  soldier->SendMsg(VIS_MSG_USER_UNIT_MOVE, (INT_PTR)&target, 0);
  EXPECT_EQ(Current(soldier), WalkState::GetInstance());
  EXPECT_EQ(soldier->GetStateType(), STATE_WALK);
  EXPECT_EQ(Playing(soldier), "Run");
  EXPECT_TRUE(m_movement->GetTarget() == target);
  EXPECT_TRUE(m_movement->IsMoving());
  // The soldier's forward axis is the negated Y column of his rotation. It must point along +Y,
  // towards the target at (0, 10, 0).
  EXPECT_TRUE((-soldier->GetRotationMatrix().GetColumn(1)).IsEqual(VisVector_cl(0, 1, 0), 1e-4f)) << "faces it";

  // A second order re-enters the walk without restarting the run.
  VisSkeletalAnimControl_cl* run = soldier->GetAnimConfig()->GetSkeletalAnimControl();
  VisVector_cl other(5, 5, 0);
  soldier->SendMsg(VIS_MSG_USER_UNIT_MOVE, (INT_PTR)&other, 0);
  EXPECT_EQ(Current(soldier), WalkState::GetInstance());
  // The same control object being returned proves the run animation was not started again.
  EXPECT_EQ(soldier->GetAnimConfig()->GetSkeletalAnimControl(), run);
  EXPECT_TRUE(m_movement->GetTarget() == other);

  soldier->SendMsg(VIS_MSG_USER_UNIT_DESTINATION_REACHED, 0, 0);
  EXPECT_EQ(Current(soldier), IdleState::GetInstance());
  EXPECT_EQ(Playing(soldier), "Idle");

  // Walking is not allowed from the die and dizzy states.
  for (S* stuck : {(S*)DieState::GetInstance(), (S*)DizzyState::GetInstance()}) {
    // SetCurrentState is used because it places the soldier in die or dizzy without the entry
    // actions and transition checks that ChangeState would run.
    soldier->GetStateMachine()->SetCurrentState(stuck);
    soldier->SendMsg(VIS_MSG_USER_UNIT_MOVE, (INT_PTR)&target, 0);
    EXPECT_EQ(Current(soldier), stuck);
  }
}

// A soldier sent off before his model came in (a scene's first frame) has no run to
// play, but walks all the same: his walk's end brings him back to idle.
TEST_F(SoldierStatesTest, ASoldierWithoutHisModelYetWalksAndArrives) {
  SoldierEntity* soldier = MakeSoldier(VisVector_cl(0, 0, 0), false);
  m_movement = new InfantryMovementComponent();
  ASSERT_TRUE(soldier->AddComponent(m_movement));
  soldier->CreateStateMachine(STATE_IDLE);
  VisVector_cl target(0, 10, 0);
  soldier->SendMsg(VIS_MSG_USER_UNIT_MOVE, (INT_PTR)&target, 0);
  EXPECT_EQ(Current(soldier), WalkState::GetInstance());
  EXPECT_EQ(soldier->GetStateType(), STATE_WALK);
  // No model means no animation control, so Playing reports an empty name while the state is still
  // WalkState.
  EXPECT_EQ(Playing(soldier), "");
  soldier->SendMsg(VIS_MSG_USER_UNIT_DESTINATION_REACHED, 0, 0);
  EXPECT_EQ(Current(soldier), IdleState::GetInstance());
}

TEST_F(SoldierStatesTest, AttackOrdersFightWithinRangeAndWalkOutsideIt) {
  SoldierEntity* near = MakeFighter(5.0f);
  SoldierEntity* enemy = MakeSoldier(VisVector_cl(3, 0, 0));
  VisVector_cl at = enemy->GetPosition();
  // The third parameter carries the target entity. The enemy at (3, 0, 0) lies inside range 5, so
  // the fighter attacks on the spot.
  near->SendMsg(VIS_MSG_USER_UNIT_ATTACK_ORDER, (INT_PTR)&at, (INT_PTR)enemy);
  EXPECT_EQ(Current(near), AttackState::GetInstance());
  EXPECT_EQ(near->GetStateType(), STATE_ATTACK);
  EXPECT_EQ(Playing(near), "Attack");
  EXPECT_EQ(m_attack->GetAttackTarget(), enemy);

  // The same enemy lies outside range 2. From here on, m_attack refers to this second fighter's
  // component.
  SoldierEntity* far = MakeFighter(2.0f);
  far->SendMsg(VIS_MSG_USER_UNIT_ATTACK_ORDER, (INT_PTR)&at, (INT_PTR)enemy);
  EXPECT_EQ(Current(far), WalkToAttackState::GetInstance());
  EXPECT_EQ(Playing(far), "Run");
  // The in-range message is what turns the walk into a fight. No distance is checked in between.
  far->SendMsg(VIS_MSG_USER_UNIT_TARGET_IN_RANGE, 0, 0);
  EXPECT_EQ(Current(far), AttackState::GetInstance());
  // Stopping ends the fight and the attack component is ready again.
  far->SendMsg(VIS_MSG_USER_UNIT_STOP, 0, 0);
  EXPECT_EQ(Current(far), IdleState::GetInstance());
  EXPECT_TRUE(m_attack->IsReadyForTarget());
  EXPECT_EQ(m_attack->GetAttackTarget(), nullptr);
}

// The units' orders name the enemy unit: one standing within reach is fought through
// its soldier nearest to the fighter, not the unit itself, which no blow can strike.
TEST_F(SoldierStatesTest, AnOrderAgainstAUnitWithinReachFightsItsNearestSoldier) {
  SoldierEntity* soldier = MakeFighter(5.0f);
  auto* enemies = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(4, 0, 0)));
  // The nation is set to 2 because an order against a unit of nation 0 only becomes a walk, as
  // AnOrderAgainstAUnitOfNationZeroBecomesAWalk shows.
  enemies->SetNation(2);
  SoldierEntity* farther = MakeSoldier(VisVector_cl(4, 1, 0));
  SoldierEntity* nearer = MakeSoldier(VisVector_cl(3, 0, 0));
  enemies->AddSoldier(farther);
  enemies->AddSoldier(nearer);
  // The order points at the farther soldier at (4, 1, 0). The nearer one at (3, 0, 0) is still
  // picked, so the choice is made by distance to the fighter, not by the order's position.
  VisVector_cl at = farther->GetPosition();
  soldier->SendMsg(VIS_MSG_USER_UNIT_ATTACK_ORDER, (INT_PTR)&at, (INT_PTR)enemies);
  EXPECT_EQ(Current(soldier), AttackState::GetInstance());
  EXPECT_EQ(m_attack->GetAttackTarget(), nearer);
  EXPECT_EQ(m_attack->GetAttackTargetUnit(), enemies);
}

// A fighter whose target is out of reach walks after it: leaving the fight must not
// make him forget the target or the enemy unit (which picks his next soldier later).
TEST_F(SoldierStatesTest, OutOfRangeTheFighterWalksOnKeepingTargetAndUnit) {
  struct Case {
    const char* what;
    int message;
  };
  for (const Case c : {Case{"new target", VIS_MSG_USER_UNIT_NEW_TARGET}, Case{"move closer", VIS_MSG_USER_UNIT_MOVE_CLOSER}}) {
    SCOPED_TRACE(c.what);
    // Range 2 is used. The near soldier at (1, 0, 0) is within it, but the unit's only member
    // stands at (8, 0, 0), beyond it.
    SoldierEntity* soldier = MakeFighter(2.0f);
    auto* enemies = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(8, 0, 0)));
    enemies->SetNation(2);
    SoldierEntity* near = MakeSoldier(VisVector_cl(1, 0, 0));
    SoldierEntity* far = MakeSoldier(VisVector_cl(8, 0, 0));
    enemies->AddSoldier(far);
    VisVector_cl at = near->GetPosition();
    soldier->SendMsg(VIS_MSG_USER_UNIT_ATTACK_ORDER, (INT_PTR)&at, (INT_PTR)enemies);
    // The target is set by hand to the near soldier, who is not in the unit. This sets up a fight
    // that the order alone would not produce.
    m_attack->SetReadyForTarget(true);
    m_attack->SetAttackTarget(near);
    ASSERT_EQ(m_attack->GetAttackTarget(), near);
    ASSERT_EQ(Current(soldier), AttackState::GetInstance());
    ASSERT_EQ(m_attack->GetAttackTargetUnit(), enemies);

    if (c.message == VIS_MSG_USER_UNIT_NEW_TARGET) {
      m_attack->SetReadyForTarget(true);  // as after the last target fell
      // The unit is passed through a VisBaseEntity_cl pointer, so the INT_PTR holds the base-class
      // address. The soldier then picks the unit's only member at (8, 0, 0), out of range, and
      // walks.
      soldier->SendMsg(c.message, (INT_PTR)(VisBaseEntity_cl*)enemies, 0);
    } else {
      // Moving the near soldier to (6, 0, 0) puts him beyond range 2 before the move closer
      // message reports that position.
      near->SetPosition(VisVector_cl(6, 0, 0));
      soldier->SendMsg(c.message, (INT_PTR)&near->GetPosition(), 0);
    }
    EXPECT_EQ(Current(soldier), WalkToAttackState::GetInstance());
    // After a new target the member 'far' is chased. After a move closer the same near soldier is
    // still the target.
    EXPECT_EQ(m_attack->GetAttackTarget(), c.message == VIS_MSG_USER_UNIT_NEW_TARGET ? far : near);
    EXPECT_EQ(m_attack->GetAttackTargetUnit(), enemies);
  }
}

// Walking at a foe whose path has run out (the fight moved on, or it ended short of
// the range), told the foe moved he is given a new path to him; one with a path
// keeps it and only its end follows the foe.
TEST_F(SoldierStatesTest, AFoeMovedWhileTheWalkHasNoPathLeftGetsANewPathToHim) {
  // With a range of 1.6, the foe at (6, 2, 0) is out of reach, so the walk must go on.
  SoldierEntity* soldier = MakeFighter(1.6f);
  auto* path = new InfantryPathComponent();
  ASSERT_TRUE(soldier->AddComponent(path));
  soldier->GetStateMachine()->ChangeState(WalkToAttackState::GetInstance());
  ASSERT_EQ(Current(soldier), WalkToAttackState::GetInstance());
  // This is the precondition the test depends on: the walk starts with no path, or with an empty
  // one.
  ASSERT_TRUE(path->GetPath() == nullptr || path->GetPath()->GetPathNodeCount() == 0);

  VisVector_cl foe(6, 2, 0);
  // A move closer into an empty path builds a new path of at least two nodes that ends at the foe.
  soldier->SendMsg(VIS_MSG_USER_UNIT_MOVE_CLOSER, (INT_PTR)&foe, 0);
  ASSERT_NE(path->GetPath(), nullptr);
  EXPECT_GE(path->GetPath()->GetPathNodeCount(), 2);
  EXPECT_LT(path->GetEndPosition().GetDistance2D(foe), 1e-3f);

  // Moved again, beyond the range: the path's end follows him.
  const int nodes = path->GetPath()->GetPathNodeCount();
  foe = VisVector_cl(6, 6, 0);
  soldier->SendMsg(VIS_MSG_USER_UNIT_MOVE_CLOSER, (INT_PTR)&foe, 0);
  // An unchanged node count shows the path was kept and only its end was moved to (6, 6, 0).
  EXPECT_EQ(path->GetPath()->GetPathNodeCount(), nodes);
  EXPECT_LT(path->GetEndPosition().GetDistance2D(foe), 1e-3f);
  EXPECT_EQ(Current(soldier), WalkToAttackState::GetInstance());
}

TEST_F(SoldierStatesTest, AnOrderAgainstAUnitOfNationZeroBecomesAWalk) {
  // The 'civilians' unit never gets a nation set, which is the nation-zero case. The order becomes
  // a plain walk, and no target unit is stored.
  SoldierEntity* soldier = MakeFighter(2.0f);
  auto* civilians = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(20, 0, 0)));
  VisVector_cl at(20, 0, 0);
  soldier->SendMsg(VIS_MSG_USER_UNIT_ATTACK_ORDER, (INT_PTR)&at, (INT_PTR)civilians);
  EXPECT_EQ(Current(soldier), WalkState::GetInstance());
  EXPECT_EQ(m_attack->GetAttackTargetUnit(), nullptr);

  auto* pirates = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(20, 0, 0)));
  pirates->SetNation(2);
  // Against nation 2, at distance 20 with range 2, the soldier walks to attack and keeps the unit.
  soldier->SendMsg(VIS_MSG_USER_UNIT_ATTACK_ORDER, (INT_PTR)&at, (INT_PTR)pirates);
  EXPECT_EQ(Current(soldier), WalkToAttackState::GetInstance());
  EXPECT_EQ(m_attack->GetAttackTargetUnit(), pirates);
}

// A stun of 2.0 s: the follow-up state after the fifth frame of 0.5 s, the clock
// standing still while the game is paused, and no second stun on top.
TEST_F(SoldierStatesTest, DizzinessLastsItsTimeUnlessPaused) {
  struct Case {
    StateType family;
    S* followUp;
  };
  // Both families are tried. Only the follow-up state differs: IdleState for the built-in family,
  // State_Idle for the scripted one.
  for (const Case& c : {Case{STATE_IDLE, IdleState::GetInstance()}, Case{STATE_WALK, State_Idle::GetInstance()}}) {
    SoldierEntity* soldier = MakeSoldier();
    // The character controller is created first so the test can see the stun trade it for a
    // ragdoll and get it back afterwards.
    soldier->InitCharacterController();
    ASSERT_NE(soldier->Components<vPhysXCharacterController>(), nullptr);
    soldier->CreateStateMachine(c.family);
    StateMachine<SoldierEntity>* machine = soldier->GetStateMachine();
    // The second argument of ChangeState is the time limit in seconds.
    machine->ChangeState(DizzyState::GetInstance(), 2.0f);
    ASSERT_EQ(Current(soldier), DizzyState::GetInstance());
    EXPECT_EQ(soldier->GetStateType(), STATE_DIZZY);
    EXPECT_NE(soldier->Components<RagdollComponent>(), nullptr) << "limp";
    EXPECT_EQ(soldier->Components<vPhysXCharacterController>(), nullptr);

    Step(soldier, 0.5f);
    // After one 0.5 s step, 1.5 s remain. A second stun of 10 s leaves that untouched.
    machine->ChangeState(DizzyState::GetInstance(), 10.0f);
    EXPECT_FLOAT_EQ(machine->GetRemainingTime(), 1.5f) << "a second stun is refused";

    PauseManager::GetInstance()->SetGamePause(true);
    // Twenty paused steps, 10 s of frames, leave the remaining time unchanged.
    for (int i = 0; i < 20; ++i) Step(soldier, 0.5f);
    EXPECT_FLOAT_EQ(machine->GetRemainingTime(), 1.5f);
    PauseManager::GetInstance()->SetGamePause(false);

    // Three steps bring 1.5 s down to 0.0. The state only ends on the fourth step, once the time
    // has gone below zero.
    for (int i = 0; i < 3; ++i) Step(soldier, 0.5f);
    EXPECT_EQ(Current(soldier), DizzyState::GetInstance()) << "at 0.0 the time is not yet out";
    Step(soldier, 0.5f);
    EXPECT_EQ(Current(soldier), c.followUp);
    EXPECT_EQ(soldier->Components<RagdollComponent>(), nullptr);
    EXPECT_NE(soldier->Components<vPhysXCharacterController>(), nullptr) << "back on its feet";
    // Leaving a timed state resets the remaining time to the machine's no-limit value.
    EXPECT_EQ(machine->GetRemainingTime(), StateMachine<SoldierEntity>::NO_TIME_LIMIT);
  }
}

TEST_F(SoldierStatesTest, TheDieStateTakesEverythingAndHasNoWayOut) {
  auto* unit = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(0, 0, 0)));
  SoldierEntity* soldier = MakeFighter();
  unit->AddSoldier(soldier);
  // The soldier is linked both ways, as a unit member and with a parent set, so the test can check
  // that dying removes both links.
  soldier->SetParentUnit(unit);
  // Trace accuracy is set to something other than no-collision first, so the switch made by dying
  // can be observed.
  soldier->SetTraceAccuracy(VIS_TRACEACC_AABOX);
  soldier->SendMsg(VIS_MSG_USER_UNIT_DIE, 0, 0);
  EXPECT_EQ(Current(soldier), DieState::GetInstance());
  EXPECT_EQ(soldier->GetStateType(), STATE_DEAD);
  EXPECT_EQ(unit->GetNumSoldiers(), 0);
  EXPECT_EQ(soldier->GetParentUnit(), nullptr);
  // One component is left, the ragdoll. The movement and attack components added by MakeFighter
  // are gone.
  EXPECT_EQ(soldier->GetComponentCount(), 1);
  RagdollComponent* ragdoll = soldier->Components<RagdollComponent>();
  ASSERT_NE(ragdoll, nullptr);
  EXPECT_EQ(ragdoll->GetLifeTime(), 10.0f);
  EXPECT_EQ(Playing(soldier), "Die");
  VisSkeletalAnimControl_cl* die = soldier->GetAnimConfig()->GetSkeletalAnimControl();
  EXPECT_FALSE(die->IsLooped());
  // The die animation plays once, at a speed between 1 and 2.
  EXPECT_GE(die->GetSpeed(), 1.0f);
  EXPECT_LE(die->GetSpeed(), 2.0f);
  EXPECT_EQ(soldier->GetTraceAccuracy(), VIS_TRACEACC_NOCOLLISION);

  VisVector_cl target(5, 5, 0);
  // Move and attacked messages are ignored, and so is a ChangeState into dizzy, because DieState
  // lists no transitions.
  for (int id : {VIS_MSG_USER_UNIT_MOVE, VIS_MSG_USER_UNIT_ATTACKED}) soldier->SendMsg(id, (INT_PTR)&target, 0);
  soldier->GetStateMachine()->ChangeState(DizzyState::GetInstance(), 1.0f);
  EXPECT_EQ(Current(soldier), DieState::GetInstance());
}

// The script-driven family plays the attack of the selected weapon set and hands its
// animation events to the script, with a noise for every blow.
TEST_F(SoldierStatesTest, ScriptedAttacksTellTheScript) {
  struct Case {
    int weapons;
    int select;
    const char* animation;
  };
  // The cases are: no weapon, selection -1, Attack1; two weapons with the fixed random returning
  // its maximum, selection 1, Attack2; one weapon, selection 0, Attack1.
  const Case cases[] = {{0, -1, "Attack1"}, {2, 1, "Attack2"}, {1, 0, "Attack1"}};
  for (const Case& c : cases) {
    SoldierEntity* soldier = MakeSoldier();
    GiveScript(soldier,
               "begun, second, after = 0, -1, 0\n"
               "function OnAttackBegin(self, s) begun = begun + 1; second = s end\n"
               "function OnAfterAttack(self) after = after + 1 end\n");
    for (int i = 0; i < c.weapons; ++i) soldier->AddWeapon(Weapon());
    MathTools::SetUseFixedRandom(true);
    // The fixed random returns its maximum only in the two-weapon case, which is how the second
    // set gets selected.
    MathTools::SetTestRandReturnMax(c.select > 0);
    // STATE_WALK selects the script-driven family, where State_Attack belongs.
    soldier->CreateStateMachine(STATE_WALK);
    soldier->GetStateMachine()->ChangeState(State_Attack::GetInstance());
    ASSERT_EQ(Current(soldier), State_Attack::GetInstance());
    EXPECT_EQ(soldier->GetSelectedWeapon(), c.select);
    EXPECT_EQ(Playing(soldier), c.animation);
    EXPECT_EQ(soldier->GetStateType(), STATE_ATTACK);
    EXPECT_TRUE(soldier->GetAnimConfig()->GetFlags() & VANIMCFG_FLAG_REFRESH) << "message 166";

    int noises = 0;
    // Counter is a local callback handler that counts each generated noise through the pointer it
    // holds.
    struct Counter : public IVisCallbackHandler_cl {
      int* n;
      void OnHandleCallback(IVisCallbackDataObject_cl*) override { ++*n; }
    } counter;
    counter.n = &noises;
    NoiseManagerProto::OnNoiseGenerated.RegisterCallback(&counter);
    // One pass of the sequence: the blow, then its end.
    Vision::Animations.Update(soldier->GetAnimConfig()->GetSkeletalAnimControl()->GetSequenceLength());
    // The handler is deregistered before it goes out of scope at the end of the iteration.
    NoiseManagerProto::OnNoiseGenerated.DeregisterCallback(&counter);
    int begun = 0, second = 0, after = 0;
    soldier->GetScriptValue("begun", begun);
    soldier->GetScriptValue("second", second);
    soldier->GetScriptValue("after", after);
    EXPECT_EQ(begun, 1) << c.animation;
    // The script records the selection it receives: 1 for the second weapon set, 0 otherwise.
    EXPECT_EQ(second, c.select == 1 ? 1 : 0) << c.animation;
    EXPECT_EQ(after, 1) << c.animation;
    EXPECT_EQ(noises, 1) << c.animation;
    // This case's soldiers are removed before the next case makes its own.
    Vision::Game.RemoveAllEntities();
  }
}

TEST_F(SoldierStatesTest, ScriptedWalkEndsWithoutATimeLimit) {
  SoldierEntity* soldier = MakeSoldier();
  soldier->CreateStateMachine(STATE_WALK);
  StateMachine<SoldierEntity>* machine = soldier->GetStateMachine();
  // The walk is given a 3 s limit that should not outlive it.
  machine->ChangeState(State_Walk::GetInstance(), 3.0f);
  EXPECT_EQ(Playing(soldier), "Run");
  EXPECT_EQ(soldier->GetStateType(), STATE_WALK);
  soldier->SendMsg(VIS_MSG_USER_UNIT_DESTINATION_REACHED, 0, 0);
  EXPECT_EQ(Current(soldier), State_Idle::GetInstance());
  // After arrival the remaining time reads -9999, and ten frame steps leave it there, so the
  // walk's limit is not carried into idle.
  EXPECT_EQ(machine->GetRemainingTime(), -9999.0f);
  for (int i = 0; i < 10; ++i) Step(soldier);
  EXPECT_EQ(machine->GetRemainingTime(), -9999.0f);
}

}  // namespace
