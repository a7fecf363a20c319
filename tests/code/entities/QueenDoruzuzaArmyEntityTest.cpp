// Queen Doruzuza's army: it sits, walks a random monkey path, rushes at the player
// and punches his unit's first soldier with the queen's melee damage, and is gone at
// the monkey cannon.
#include "SoldierFixture.h"
#include "support/SoundTestEnvironment.h"

#include "Managers/SoundManager.h"
#include "components/InfantryPathComponent.h"
#include "core/RtsManager.h"
#include "entities/FSM/DoruzuzaStates.h"
#include "entities/QueenDoruzuzaArmyEntity.h"
#include "entities/UnitEntity.h"

#include "engine/core/VTransitionStateMachine.h"
#include "engine/sound/VSoundObject.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// States are singletons, so the tests compare the current state by pointer with each state's
// GetInstance.
typedef State<QueenDoruzuzaArmyEntity> S;

// SetUp registers scene paths MonkeyPath1 to MonkeyPath3, each with nodes at x 30, 40 and 50 and y
// 10·i, then initializes the RtsManager and announces the player unit through OnUnitCreated so
// that GameManager reports it as the player entity.
class QueenDoruzuzaArmyEntityTest : public SoldierFixture {
 protected:
  void SetUp() override {
    SoldierFixture::SetUp();
    Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data");
    for (int i = 1; i <= 3; ++i) {
      auto* path = new VisPath_cl();
      path->SetObjectKey(("MonkeyPath" + std::to_string(i)).c_str());
      for (float x : {30.0f, 40.0f, 50.0f}) path->AddPathNode(VisPathNode_cl(VisVector_cl(x, 10.0f * i, 0), VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0)));
      Vision::Game.AddScenePath(path);
    }
    // OneTimeInit comes before the player unit is made, since that unit takes its nation from the
    // manager.
    RtsManager::GlobalManager().OneTimeInit();
    GameManager::GetInstance()->SetLocation(1);
    playerUnit = new UnitEntity();
    playerUnit->SetEntityKey("PlayerCharacter");
    playerUnit->SetNation(RtsManager::GlobalManager().GetPlayerNation());
    playerUnit->SetPosition(VisVector_cl(100, 0, 0));
    BaseEntityDataObject created(&GameManager::Callbacks.OnUnitCreated, playerUnit);
    GameManager::Callbacks.OnUnitCreated.TriggerCallbacks(&created);
    ASSERT_EQ(GameManager::GetInstance()->GetPlayerEntity(), playerUnit);
  }
  // Teardown runs in reverse: manager, then scene paths, then the soldier fixture.
  void TearDown() override {
    RtsManager::GlobalManager().OneTimeDeInit();
    Vision::Game.RemoveAllScenePaths();
    SoldierFixture::TearDown();
  }

  // Without the InfantryPathComponent the army has no path to walk and, as the first test shows,
  // keeps sitting.
  QueenDoruzuzaArmyEntity* Army(const VisVector_cl& at, bool withPath = true) {
    auto* army = static_cast<QueenDoruzuzaArmyEntity*>(
        Vision::Game.CreateEntity("QueenDoruzuzaArmyEntity", at, "models\\Nature\\Fauna\\Monkey.model"));
    if (army && withPath) {
      EXPECT_TRUE(army->AddComponent(new InfantryPathComponent()));
    }
    return army;
  }
  // The queen is found by the key "script_doruzuza"; with damage 7 to 8 and the upper end
  // excluded, every punch takes exactly 7.
  SoldierEntity* Queen(int minDamage, int maxDamage) {
    SoldierEntity* queen = MakeSoldier(VisVector_cl(-50, 0, 0), false);
    queen->SetEntityKey("script_doruzuza");
    queen->GetStats()->m_CombatSkills.m_iMeleeMinDamage = minDamage;
    queen->GetStats()->m_CombatSkills.m_iMeleeMaxDamage = maxDamage;
    return queen;
  }
  // A frame of the army's think (its states with it) and of removals.
  static void Frames(QueenDoruzuzaArmyEntity* army, int n) {
    for (int i = 0; i < n && !army->IsMarkedRemoved(); ++i) {
      Vision::Timer.Update();
      army->ThinkFunction();
    }
  }
  static S* Current(const QueenDoruzuzaArmyEntity* army) { return army->GetStateMachine()->GetCurrentState(); }
  // A missing machine or active state yields "" so comparisons never read a null name.
  static std::string Playing(const QueenDoruzuzaArmyEntity* army) {
    VTransitionStateMachine* machine = army->GetTransitionStateMachine();
    return machine && machine->GetActiveStateName() ? machine->GetActiveStateName() : "";
  }

  UnitEntity* playerUnit = nullptr;
};

// The sit time lies in 2 to 5 s, and 40 frames (10 s) pass its maximum, yet the army neither
// changes state nor moves.
TEST_F(QueenDoruzuzaArmyEntityTest, WithoutAPathComponentItKeepsSitting) {
  QueenDoruzuzaArmyEntity* army = Army(VisVector_cl(0, 0, 0), false);
  ASSERT_EQ(Current(army), DoruzuzaSitState::GetInstance());
  EXPECT_EQ(Playing(army), "Monkey_Sit");
  EXPECT_GE(army->GetSitTime(), 2.0f);
  EXPECT_LE(army->GetSitTime(), 5.0f);
  EXPECT_EQ(army->GetTraceAccuracy(), VIS_TRACEACC_POLYGONS);
  Frames(army, 40);  // 10 s
  EXPECT_EQ(Current(army), DoruzuzaSitState::GetInstance());
  EXPECT_TRUE(army->GetPosition().IsEqual(VisVector_cl(0, 0, 0), 1e-5f));
}

// sit / kStep frames reach the sit time: one fewer still sits, two more pass it; the walk ends on
// a node at x 50.
TEST_F(QueenDoruzuzaArmyEntityTest, AfterSittingItWalksARandomMonkeyPath) {
  QueenDoruzuzaArmyEntity* army = Army(VisVector_cl(20, 0, 0));
  const float sit = army->GetSitTime();
  const int frames = (int)(sit / kStep);
  Frames(army, frames - 1);
  EXPECT_EQ(Current(army), DoruzuzaSitState::GetInstance()) << "sits " << sit << " s";
  Frames(army, 2);
  ASSERT_EQ(Current(army), DoruzuzaWalkState::GetInstance());
  EXPECT_EQ(Playing(army), "Monkey_Walk");
  EXPECT_TRUE(army->IsMoving());
  EXPECT_FLOAT_EQ(army->GetMovingSpeed(), 5.0f);
  InfantryPathComponent* path = army->Components<InfantryPathComponent>();
  ASSERT_TRUE(path->GetPath() && path->GetPath()->GetPathNodeCount() > 1);
  const VisVector_cl end = path->GetEndPosition();
  EXPECT_FLOAT_EQ(end.x, 50.0f);
  Frames(army, 1);  // turned to its path
  const VisVector_cl before = army->GetPosition();
  Frames(army, 2);
  // At 5 units a second, two 0.25 s frames cover 2.5 units.
  EXPECT_NEAR((army->GetPosition() - before).GetLength(), 2.5f, 1e-3f) << "5 units a second";
  EXPECT_LT((army->GetPosition() - end).GetLength(), (before - end).GetLength()) << "along its path";
}

// With the hero 11 units away and a zero sit time, the first frame starts the rush at speed 12;
// moving him 11 ahead each frame keeps him out of reach, so after 12 frames (3 s) the rush gives
// up and sits; the 40-frame cap ends the loop if it never does.
TEST_F(QueenDoruzuzaArmyEntityTest, TheRushEndsInASitWhenTheHeroKeepsHisDistance) {
  QueenDoruzuzaArmyEntity* army = Army(VisVector_cl(0, 0, 0));
  playerUnit->SetPosition(VisVector_cl(11, 0, 0));
  army->SetSitTime(0.0f);
  Frames(army, 1);
  ASSERT_EQ(Current(army), DoruzuzaRushState::GetInstance());
  EXPECT_EQ(Playing(army), "Monkey_Rush");
  EXPECT_FLOAT_EQ(army->GetMovingSpeed(), 12.0f);
  int frames = 0;
  while (Current(army) == DoruzuzaRushState::GetInstance() && frames < 40) {
    playerUnit->SetPosition(army->GetPosition() + VisVector_cl(11, 0, 0));
    Frames(army, 1);
    ++frames;
  }
  EXPECT_EQ(frames, 12) << "3 s";
  EXPECT_EQ(Current(army), DoruzuzaSitState::GetInstance());
  EXPECT_FALSE(army->IsMoving());
}

// The queen's melee range, upper end excluded; a punch each rush; an empty unit is
// spared; without the queen the punch hurts nobody; in each case it walks off.
TEST_F(QueenDoruzuzaArmyEntityTest, APunchHurtsThePlayersFirstSoldierAndTheArmyWalksOff) {
  struct Case {
    bool queen;
    bool soldier;
    int loss;
  };
  // Each case gives whether the queen exists, whether the soldier is in the player's unit, and the
  // hitpoint loss from 100.
  for (const Case c : {Case{true, true, 7}, Case{false, true, 0}, Case{true, false, 0}}) {
    SCOPED_TRACE(c.queen ? (c.soldier ? "queen, soldier" : "queen, empty unit") : "no queen");
    SoldierEntity* queen = c.queen ? Queen(7, 8) : nullptr;
    SoldierEntity* first = MakeSoldier(VisVector_cl(5, 0, 0));
    if (c.soldier) {
      playerUnit->AddSoldier(first);
      first->SetParentUnit(playerUnit);
    }
    QueenDoruzuzaArmyEntity* army = Army(VisVector_cl(0, 0, 0));
    playerUnit->SetPosition(VisVector_cl(6, 0, 0));
    army->SetSitTime(0.0f);
    Frames(army, 1);
    ASSERT_EQ(Current(army), DoruzuzaRushState::GetInstance());
    int frames = 0;
    // The hero 6 units off is reached within 12 frames and the rush turns into a punch.
    while (Current(army) == DoruzuzaRushState::GetInstance() && frames < 12) {
      Frames(army, 1);
      ++frames;
    }
    ASSERT_EQ(Current(army), DoruzuzaPunchState::GetInstance());
    EXPECT_EQ(Playing(army), "Monkey_Punch");
    EXPECT_FALSE(army->IsMoving());
    // Three frames are 0.75 s: no damage yet; the fourth reaches 1 s, deals the loss and switches
    // to walking.
    Frames(army, 3);
    EXPECT_EQ(first->GetStats()->m_Hitpoints.GetCurrent(), 100) << "not before 1 s";
    Frames(army, 1);
    EXPECT_EQ(first->GetStats()->m_Hitpoints.GetCurrent(), 100 - c.loss);
    EXPECT_EQ(Current(army), DoruzuzaWalkState::GetInstance());

    // Everything is released in each pass so the next case starts with no soldier or queen left
    // over.
    if (c.soldier) playerUnit->RemoveSoldier(first);
    army->Remove();
    first->Remove();
    if (queen) queen->Remove();
    Vision::Game.FreeRemovedEntities();
  }
}

// Rushing, the army faces the hero as it faces any point: its walking side, the
// negative x axis, towards him. A punch lands once, also when the army has no path
// to walk off along and so stays in the punch.
TEST_F(QueenDoruzuzaArmyEntityTest, TheRushFacesTheHeroAndAPunchWithoutAPathLandsOnce) {
  // Hero at (0, 6, 0): turning to face him points the local x column at (0, -1, 0), so the
  // negative x side faces him; mode 1 and mode 2 give that same facing.
  Queen(7, 8);
  SoldierEntity* first = MakeSoldier(VisVector_cl(5, 0, 0));
  playerUnit->AddSoldier(first);
  QueenDoruzuzaArmyEntity* army = Army(VisVector_cl(0, 0, 0), false);
  playerUnit->SetPosition(VisVector_cl(0, 6, 0));
  army->TurnFaceToFixedDirection(1, VisVector_cl(0, 0, 0));
  EXPECT_TRUE(army->GetRotationMatrix().GetColumn(0).IsEqual(VisVector_cl(0, -1, 0), 1e-5f));
  const VisVector_cl facingHero = army->GetRotationMatrix().GetColumn(0);
  army->TurnFaceToFixedDirection(2, playerUnit->GetPosition());
  EXPECT_TRUE(army->GetRotationMatrix().GetColumn(0).IsEqual(facingHero, 1e-5f));
  // An aim on its own spot has no direction: the army keeps its facing.
  army->TurnFaceToFixedDirection(2, army->GetPosition());
  EXPECT_TRUE(army->GetRotationMatrix().GetColumn(0).IsEqual(facingHero, 1e-5f));

  // Switching through rush straight into punch skips the approach, so the punch begins as it would
  // after a rush.
  army->GetStateMachine()->ChangeState(DoruzuzaRushState::GetInstance());
  army->GetStateMachine()->ChangeState(DoruzuzaPunchState::GetInstance());
  ASSERT_EQ(Current(army), DoruzuzaPunchState::GetInstance());
  Frames(army, 12);  // 3 s
  EXPECT_EQ(Current(army), DoruzuzaPunchState::GetInstance());
  // Twelve frames (3 s) in the punch leave 100 - 7 = 93: one hit only.
  EXPECT_EQ(first->GetStats()->m_Hitpoints.GetCurrent(), 93);
  playerUnit->RemoveSoldier(first);
}

// Each rush is heard: the cry starts where the army is and goes with it, is let go
// once played through (an ended sound rewinds), so that the rush cries again, and it
// falls silent when the army leaves the world mid-rush.
TEST_F(QueenDoruzuzaArmyEntityTest, EachRushIsHeardAndItsCryEndsWithTheArmy) {
  // A click sound is registered as the monkey cry so the rush has a short sound to play.
  SoundTestEnvironment audio;
  SoundManager::GetInstance()->AddSFXSound(SOUND_SFX_MONKEY, "sounds\\click.wav", false, false, 0.0f);
  QueenDoruzuzaArmyEntity* army = Army(VisVector_cl(0, 0, 0));
  playerUnit->SetPosition(VisVector_cl(11, 0, 0));
  army->SetSitTime(0.0f);
  Frames(army, 1);
  ASSERT_EQ(Current(army), DoruzuzaRushState::GetInstance());
  // Holding the cry in a VSmartPtr keeps it reachable after the army lets it go, so IsPlaying can
  // still be checked.
  VSmartPtr<VSoundObject> first = army->GetRushSound();
  ASSERT_NE(first.GetPtr(), nullptr);
  EXPECT_TRUE(first->IsPlaying());
  EXPECT_EQ(first->GetParent(), army);

  SoundTestEnvironment::Frame(kStep);  // the 0.125 s cry has ended
  EXPECT_FALSE(first->IsPlaying());
  // One army frame after the cry ended, the rush drops its sound; the frame after, still rushing,
  // it starts a new sound object.
  Frames(army, 1);
  EXPECT_EQ(army->GetRushSound(), nullptr) << "let go once played through";
  Frames(army, 1);
  ASSERT_EQ(Current(army), DoruzuzaRushState::GetInstance());
  VSmartPtr<VSoundObject> again = army->GetRushSound();
  ASSERT_NE(again.GetPtr(), nullptr);
  EXPECT_NE(again.GetPtr(), first.GetPtr());
  EXPECT_TRUE(again->IsPlaying());

  army->Remove();
  Vision::Game.FreeRemovedEntities();
  EXPECT_FALSE(again->IsPlaying()) << "silent with the army";
}

TEST_F(QueenDoruzuzaArmyEntityTest, AnArmyNearTheMonkeyCannonIsGone) {
  VisBaseEntity_cl* cannon = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 40));
  cannon->SetEntityKey("MonkeyCannon");
  QueenDoruzuzaArmyEntity* near = Army(VisVector_cl(14.9f, 0, 0), false);
  QueenDoruzuzaArmyEntity* far = Army(VisVector_cl(15.1f, 0, 0), false);
  Frames(near, 1);
  Frames(far, 1);
  EXPECT_TRUE(near->IsMarkedRemoved()) << "height does not count";
  EXPECT_FALSE(far->IsMarkedRemoved());
}

}  // namespace
