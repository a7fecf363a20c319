// The bundled queen's scene played headless: the monkey cannon's balls become the
// queen's army, which rushes at the player's unit, punches its first soldier and
// walks back to the cannon, until every army has reached it or the unit is gone. On
// the campaign's isle the queen fights the hero who sets upon her, and her fall
// sends the player back to the world map.
#include "components/MonkeyCannonComponent.h"
#include "entities/AreaEffectProjectileEntity.h"
#include "entities/FSM/DoruzuzaStates.h"
#include "entities/QueenDoruzuzaArmyEntity.h"
#include "entities/SoldierStats.h"
#include "components/InfantryAttackComponent.h"

#include "support/LandBattleWorld.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

const float kDt = 1.0f / 30.0f;
// The cannon stops after this many monkeys, so that the fight comes to an end.
const int kMonkeys = 4;
// Three simulated minutes at most.
const int kMaxFrames = 5400;

template <class T>
std::vector<T*> Live() {
  std::vector<T*> out;
  for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
    if (e && !e->IsMarkedRemoved() && e->IsOfType(T::GetClassTypeId())) out.push_back(static_cast<T*>(e));
  return out;
}

float PlanarDistance(const VisVector_cl& a, const VisVector_cl& b) { return a.GetDistance2D(b); }

class QueenSceneDataTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_world.StartScene(kDt, 11u, "scenes\\queen\\Queen.vscene")); }
  void TearDown() override { m_world.Stop(); }

  LandBattleWorld m_world;
};

TEST_F(QueenSceneDataTest, TheMonkeysRushPunchAndWalkBackToTheCannon) {
  m_world.Frame();  // the soldiers' scripts run
  UnitEntity* unit = LandBattleWorld::FindUnit("PlayerCharacter");
  ASSERT_NE(unit, nullptr);
  ASSERT_EQ(GameManager::GetInstance()->GetPlayerEntity(), unit);
  auto* queen = dynamic_cast<SoldierEntity*>(Vision::Game.SearchEntity("script_doruzuza"));
  ASSERT_NE(queen, nullptr);
  const int punchMin = queen->GetMinAttackDamage(true);
  ASSERT_GT(punchMin, 0);
  VisBaseEntity_cl* cannonEntity = Vision::Game.SearchEntity("MonkeyCannon");
  ASSERT_NE(cannonEntity, nullptr);
  MonkeyCannonComponent* cannon = cannonEntity->Components<MonkeyCannonComponent>();
  ASSERT_NE(cannon, nullptr);
  ASSERT_TRUE(cannon->IsCannonActive());
  const VisVector_cl cannonAt = cannonEntity->GetPosition();
  auto unitAlive = [&] { return LandBattleWorld::FindUnit("PlayerCharacter") != nullptr; };

  std::set<AreaEffectProjectileEntity*> balls;
  std::map<QueenDoruzuzaArmyEntity*, VisVector_cl> armies;  // live ones, where they stand
  std::map<QueenDoruzuzaArmyEntity*, State<QueenDoruzuzaArmyEntity>*> states;
  int landed = 0, made = 0, gone = 0, goneAtCannon = 0, rushes = 0, punches = 0, hurtingPunches = 0;
  int frames = 0;
  for (; frames < kMaxFrames; ++frames) {
    if (!unitAlive() || (made >= kMonkeys && armies.empty() && balls.empty())) break;
    SoldierEntity* first = unit->GetSoldierAtIndex(0);
    const int before = first ? first->GetStats()->m_Hitpoints.GetCurrent() : 0;
    m_world.Frame();

    std::set<AreaEffectProjectileEntity*> flying;
    for (AreaEffectProjectileEntity* ball : Live<AreaEffectProjectileEntity>())
      if (ball->GetProjectileType() == PROJECTILE_MONKEYCANNONBALL) flying.insert(ball);
    for (AreaEffectProjectileEntity* ball : balls) landed += flying.count(ball) == 0;
    balls = flying;

    std::map<QueenDoruzuzaArmyEntity*, VisVector_cl> now;
    for (QueenDoruzuzaArmyEntity* army : Live<QueenDoruzuzaArmyEntity>()) {
      now[army] = army->GetPosition();
      State<QueenDoruzuzaArmyEntity>* state = army->GetStateMachine()->GetCurrentState();
      if (!armies.count(army)) {
        ++made;
        EXPECT_STREQ(army->GetEntityKey(), "QueenArmy");
        states[army] = state;
      }
      State<QueenDoruzuzaArmyEntity>* was = states[army];
      rushes += state == DoruzuzaRushState::GetInstance() && was != state;
      if (was == DoruzuzaPunchState::GetInstance() && state != was) {
        ++punches;
        // The blow lands on the first soldier of the moment (a landing ball may hurt
        // him in the same frame).
        if (first && unitAlive() && before - first->GetStats()->m_Hitpoints.GetCurrent() >= punchMin) ++hurtingPunches;
      }
      states[army] = state;
    }
    for (const auto& [army, at] : armies) {
      if (now.count(army)) continue;
      ++gone;
      goneAtCannon += PlanarDistance(at, cannonAt) <= QueenDoruzuzaArmyEntity::kCannonReach + 1.0f;
      states.erase(army);
    }
    armies = now;
    if (made >= kMonkeys && cannon->IsCannonActive()) cannon->SetCannonActive(false);
  }

  ASSERT_LT(frames, kMaxFrames) << "no end: " << armies.size() << " armies still out";
  EXPECT_GE(made, kMonkeys);
  EXPECT_EQ(made, landed) << "every monkey that lands joins the army";
  EXPECT_GT(rushes, 0);
  EXPECT_GT(punches, 0);
  EXPECT_EQ(hurtingPunches, punches) << "each punch hurts the unit's first soldier";
  if (unitAlive()) {
    EXPECT_EQ(gone, made);
    EXPECT_EQ(goneAtCannon, gone) << "an army leaves the scene only at the monkey cannon";
  }
}

class QueenIsleDataTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_world.StartScene(kDt, 3u, "scenes\\queenisle\\QueenIsle.vscene")); }
  void TearDown() override { m_world.Stop(); }

  // A frame with the script tick, in which the game script runs the scene's think.
  void Frame() {
    m_world.Frame();
    Vision::Callbacks.OnScriptThink.TriggerCallbacks();
  }

  LandBattleWorld m_world;
  LogCapture m_log;
};

TEST_F(QueenIsleDataTest, TheQueenFightsTheHeroAndHerFallSendsThePlayerBackToTheWorldMap) {
  // The hero lands at his mark in the player's own unit, as the campaign puts him there.
  VisBaseEntity_cl* mark = Vision::Game.SearchEntity("PlayerCharacter");
  ASSERT_NE(mark, nullptr);
  const VisVector_cl landing = mark->GetPosition();
  mark->Remove();
  Vision::Game.FreeRemovedEntities();
  const std::string params =
      "m_iNation=\"1\",m_iNumSoldiers=\"1\",m_sUnitScript=\"scripts\\LandUnits\\PlayerUnitScript.lua\","
      "m_sSoldierScriptFile=\"scripts\\LandUnits\\HeroSoldier.lua\"";
  auto* unit = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", landing, nullptr, params.c_str()));
  Frame();
  ASSERT_EQ(GameManager::GetInstance()->GetPlayerEntity(), unit);
  SoldierEntity* hero = unit->GetSoldierAtIndex(0);
  ASSERT_NE(hero, nullptr);
  auto* queen = dynamic_cast<SoldierEntity*>(Vision::Game.SearchEntity("script_doruzuza"));
  ASSERT_NE(queen, nullptr);
  ASSERT_NE(queen->Components<InfantryAttackComponent>(), nullptr);

  // Her cannon is quiet here, so that every blow the hero takes is hers.
  Vision::Game.SearchEntity("MonkeyCannon")->Components<MonkeyCannonComponent>()->SetCannonActive(false);

  // Set upon, she strikes back, until she falls; then the scene's think sends the
  // player back to the world map.
  const int heroFull = hero->GetStats()->m_Hitpoints.GetCurrent();
  unit->SetTarget(queen);
  int frames = 0;
  for (; frames < 30 * 120 && queen->IsAlive(); ++frames) Frame();
  ASSERT_FALSE(queen->IsAlive()) << "the hero beats her within two minutes";
  EXPECT_LT(hero->GetStats()->m_Hitpoints.GetCurrent(), heroFull) << "her blows landed";
  EXPECT_TRUE(hero->IsAlive());
  EXPECT_FALSE(m_log.Contains("GameManager::Teleport")) << "not while she stood";
  Frame();
  EXPECT_TRUE(m_log.Contains("GameManager::Teleport(world): scene scenes\\world01\\World.vscene at location 0"));
}

}  // namespace
