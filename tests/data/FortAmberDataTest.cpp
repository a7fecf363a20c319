// The bundled Fort Amber played headless: its patrol walks its path round and round,
// a sentry struck at the guardhouse strikes back and his blows wake the defenders'
// hut, whose guards come out towards the fight and take it up there by themselves, on
// until one side has fallen, and the lock-up broken by blows lets
// its prisoners out. The fort's and the queen's isle's cameras start inside their
// bounds, over ground that reaches well beyond them.
// A swordsman sent at a storehouse from anywhere in the fort comes within his blow's
// range of its wall and strikes. A storehouse burnt drops its barrels, which lie in
// sight and which the mouse picks through its ruin; the hero, sent at one, carries it
// to the landing at his carrying speed, where its worth is paid.
// The marksmen inside the gate fire their rifles at the player's men who come to
// the gate, within their reach and sight, but not at the hero while his invisibility
// potion runs; the hero they shoot goes in at them.
#include "components/AttackComponent.h"
#include "components/CarryComponent.h"
#include "components/DestructableBuildingComponent.h"
#include "components/InfantryAttackComponent.h"
#include "components/InfantryPathComponent.h"
#include "components/NPCUnitComponent.h"
#include "components/PrisonComponent.h"
#include "components/RangedAttackComponent.h"
#include "components/SpawnerBaseComponent.h"
#include "core/ComponentMessages.h"
#include "core/MouseInputHandler.h"
#include "core/Player.h"
#include "entities/BuildingBaseEntity.h"
#include "entities/CollectableEntity.h"
#include "entities/CollectableId.h"
#include "entities/PlayerStats.h"
#include "entities/FSM/AttackState.h"
#include "entities/FSM/State_Attack.h"
#include "entities/FSM/State_Idle.h"
#include "entities/FSM/State_Walk.h"
#include "entities/SoldierStats.h"
#include "entities/UnitEntityTemplate.h"

#include "util/MathTools.h"
#include "util/Navigation.h"
#include "support/LandBattleWorld.h"

#include "engine/core/VisCollisionToolkit.h"
#include "engine/core/VisRenderContext.h"
#include "engine/render/VisWorldRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

const float kDt = 1.0f / 30.0f;

class FortAmberDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_world.StartScene(kDt, 5u, "scenes\\fort_amber\\fort_amber.vscene"));
    // The scene's navigation map, as a land battle loads it.
    GameManager::GetInstance()->GetNavigation()->LoadMap("scenes\\fort_amber\\CollisionMap.dds");
    ASSERT_TRUE(GameManager::GetInstance()->GetNavigation()->HasMap());
    Frame();  // the soldiers' scripts run and their models come in
  }
  void TearDown() override { m_world.Stop(); }

  // A frame, and the frame's late callback, in which noises heard reach the hearers.
  void Frame() {
    m_world.Frame();
    Vision::Callbacks.OnFrameUpdateLate.TriggerCallbacks();
  }

  // A swordsman of the player's at that place, as the campaign's hero fights.
  SoldierEntity* PlayerSwordsman(const VisVector_cl& at) {
    auto* unit = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", at));
    unit->SetNation(1);
    unit->SetSoldierScriptFile("scripts\\LandUnits\\HeroSoldier.lua");
    SoldierEntity* soldier = unit->AddSoldier(nullptr);
    soldier->SetPosition(at);
    return soldier;
  }

  // The hero landed (inside the gate unless told where) and the land battle running,
  // with its landing where loot carried in is delivered: the player's orders (null
  // when any is missing).
  Player* LandTheHero(const VisVector_cl& at = VisVector_cl(4, 10, 0)) {
    GameSessionManager* session = GameSessionManager::GetInstance();
    if (!session->GetPlayer()) return nullptr;
    session->SpawnHero(session->GetPlayer(), at);
    RtsManager& rts = RtsManager::GlobalManager();
    rts.Initialize();
    rts.SetLandBattle(true);
    Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(&rts);
    Frame();
    return rts.GetPlayer();
  }

  LandBattleWorld m_world;
};

TEST_F(FortAmberDataTest, ThePatrolWalksItsPathRoundAndRound) {
  UnitEntity* patrol = LandBattleWorld::FindUnit("Patrol");
  ASSERT_NE(patrol, nullptr);
  EXPECT_EQ(patrol->GetNation(), 5);
  auto* npc = static_cast<NPCUnitComponent*>(patrol->GetComponentOfType(NPCUnitComponent::GetClassTypeId()));
  ASSERT_NE(npc, nullptr);
  VisPath_cl* path = Vision::Game.SearchPath("FortPatrol");
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(npc->GetFollowPath(), path);
  const int nodes = path->GetPathNodeCount();

  // The unit is sent to each node in turn, and to the next only once it stood at
  // the one before: a whole round and on to the first node again.
  std::vector<int> sent;
  int target = npc->GetCurrentNode() == 0 ? nodes - 1 : npc->GetCurrentNode() - 1;
  float nearest = 1e9f;
  for (int frame = 0; frame < 30 * 180 && (int)sent.size() <= nodes; ++frame) {
    const int before = npc->GetCurrentNode();
    Frame();
    nearest = std::min(nearest, patrol->GetPosition().GetDistance2D(path->GetPathNode(target)->GetPosition()));
    if (npc->GetCurrentNode() == before) continue;
    EXPECT_LT(nearest, 4.0f) << "node " << target << " reached before the next move";
    target = before;
    sent.push_back(before);
    nearest = 1e9f;
  }
  ASSERT_EQ((int)sent.size(), nodes + 1);
  for (int i = 0; i <= nodes; ++i) EXPECT_EQ(sent[(size_t)i], (sent[0] + i) % nodes);
}

TEST_F(FortAmberDataTest, ASentryStruckStrikesBackAndHisBlowsWakeTheDefendersHut) {
  UnitEntity* sentries = LandBattleWorld::FindUnit("Sentries");
  ASSERT_NE(sentries, nullptr);
  ASSERT_EQ(sentries->GetNumSoldiers(), 2);
  VisBaseEntity_cl* hut = Vision::Game.SearchEntity("DefendersHut");
  ASSERT_NE(hut, nullptr);
  auto* spawner = hut->Components<SpawnerBaseComponent>();
  ASSERT_NE(spawner, nullptr);
  EXPECT_FALSE(spawner->IsEnabled()) << "asleep until it hears fighting";

  // Standing beside the sentries wakes nobody; the fight does.
  SoldierEntity* sentry = sentries->GetSoldierAtIndex(0);
  VisVector_cl beside = sentry->GetPosition();
  beside.x -= 1.2f;
  SoldierEntity* raider = PlayerSwordsman(beside);
  for (int frame = 0; frame < 30; ++frame) Frame();
  EXPECT_FALSE(spawner->IsEnabled());
  const int sentryFull = sentry->GetStats()->m_Hitpoints.GetCurrent();
  const int raiderFull = raider->GetStats()->m_Hitpoints.GetCurrent();
  raider->GetParentUnit()->SetTarget(sentry);

  bool struckBack = false;
  for (int frame = 0; frame < 30 * 20 && !spawner->IsEnabled(); ++frame) {
    Frame();
    struckBack = struckBack || sentry->GetStateMachine()->GetCurrentState() == State_Attack::GetInstance();
  }
  EXPECT_LT(sentry->GetStats()->m_Hitpoints.GetCurrent(), sentryFull) << "the raider's blows land";
  EXPECT_TRUE(struckBack) << "the sentry fights back";
  EXPECT_LT(raider->GetStats()->m_Hitpoints.GetCurrent(), raiderFull) << "and his blows land";
  ASSERT_TRUE(spawner->IsEnabled()) << "the hut heard the fighting";
  EXPECT_LT(spawner->GetTriggerPosition().GetDistance2D(sentry->GetPosition()), 3.0f)
      << "the noise came from the fight";

  // Colonial guards come out and make for the fight.
  for (int frame = 0; frame < 30 * 8; ++frame) Frame();
  ASSERT_EQ(spawner->GetSpawnedUnitCount(), 1);
  UnitEntity* guards = SpawnerBaseComponent::FindUnit(spawner->GetSpawnedUnit(0)->m_iUniqueID);
  ASSERT_NE(guards, nullptr);
  EXPECT_EQ(guards->GetNation(), 5);
  ASSERT_GE(guards->GetNumSoldiers(), 1);
  SoldierEntity* guard = guards->GetSoldierAtIndex(0);
  EXPECT_NE(guard->GetComponentOfType(InfantryAttackComponent::GetClassTypeId()), nullptr) << "armed";
  EXPECT_LT(guard->GetPosition().GetDistance2D(spawner->GetTriggerPosition()), 4.0f);
}

// One order only: a raider strikes a sentry at the guardhouse; the hut's guards come
// out to the fight and, once there, go for him by themselves; he fights each who
// strikes him, and the fight goes on until one side has fallen.
TEST_F(FortAmberDataTest, AtTheGuardhouseTheHutsGuardsFightUnbiddenUntilOneSideHasFallen) {
  ASSERT_NE(LandBattleWorld::FindUnit("Sentries"), nullptr);
  SoldierEntity* sentry = LandBattleWorld::FindUnit("Sentries")->GetSoldierAtIndex(0);
  auto* spawner = Vision::Game.SearchEntity("DefendersHut")->Components<SpawnerBaseComponent>();
  ASSERT_NE(spawner, nullptr);
  const int sent = spawner->GetSoldierCount();
  ASSERT_GT(sent, 0);
  VisVector_cl beside = sentry->GetPosition();
  beside.x -= 1.2f;
  SoldierEntity* raider = PlayerSwordsman(beside);
  Frame();
  raider->GetParentUnit()->SetTarget(sentry);

  // The colonials of the fight still standing: the sentries and the hut's guards
  // (units are looked up anew, as an emptied one leaves).
  int64_t guardsId = 0;
  auto standing = [&](std::vector<SoldierEntity*>* guards) {
    int n = 0;
    if (UnitEntity* unit = LandBattleWorld::FindUnit("Sentries")) n += unit->GetNumSoldiers();
    if (UnitEntity* unit = guardsId ? SpawnerBaseComponent::FindUnit(guardsId) : nullptr) {
      n += unit->GetNumSoldiers();
      if (guards) *guards = unit->GetSoldiers();
    }
    return n;
  };
  std::set<SoldierEntity*> came, wentForHim;
  bool raiderStands = true;
  int frame = 0;
  for (; frame < 30 * 300; ++frame) {
    Frame();
    raiderStands = raider->IsAlive();
    if (!guardsId && spawner->GetSpawnedUnitCount() > 0) guardsId = spawner->GetSpawnedUnit(0)->m_iUniqueID;
    if (spawner->GetSoldierCount() == 0) {
      // The sentries' blows have brought every guard out: from now on he hits hard,
      // so that the end comes soon.
      CombatSkills& blows = raider->GetStats()->m_CombatSkills;
      blows.m_iMeleeHitChance = 100;
      blows.m_iMeleeMinDamage = 40;
      blows.m_iMeleeMaxDamage = 50;
    }
    std::vector<SoldierEntity*> guards;
    const int colonials = standing(&guards);
    for (SoldierEntity* guard : guards) {
      came.insert(guard);
      const AttackComponent* attack = guard->GetAttackComponent();
      if (attack && guard->GetStateType() == STATE_ATTACK && attack->GetAttackTarget() == raider)
        wentForHim.insert(guard);
    }
    if (!raiderStands || (spawner->GetSoldierCount() == 0 && colonials == 0)) break;
  }
  EXPECT_EQ(spawner->GetSoldierCount(), 0) << "the hut sent all its guards";
  EXPECT_EQ((int)came.size(), sent);
  EXPECT_EQ(wentForHim, came) << "every guard that came went for him";
  EXPECT_TRUE(!raiderStands || standing(nullptr) == 0) << "one side has fallen, after " << frame << " frames";
}

// The sentry a comrade's cry brought up stands by the foe he came for; struck himself,
// he fights as the first did.
TEST_F(FortAmberDataTest, TheSentryCalledUpByHisComradeStrikesBackWhenStruck) {
  UnitEntity* sentries = LandBattleWorld::FindUnit("Sentries");
  ASSERT_NE(sentries, nullptr);
  ASSERT_EQ(sentries->GetNumSoldiers(), 2);
  SoldierEntity* first = sentries->GetSoldierAtIndex(0);
  SoldierEntity* second = sentries->GetSoldierAtIndex(1);
  auto* spawner = Vision::Game.SearchEntity("DefendersHut")->Components<SpawnerBaseComponent>();
  ASSERT_NE(spawner, nullptr);

  // A raider strikes the first; the second comes up to him.
  VisVector_cl west = first->GetPosition();
  west.x -= 1.2f;
  SoldierEntity* raider = PlayerSwordsman(west);
  Frame();
  raider->GetParentUnit()->SetTarget(first);
  for (int frame = 0; frame < 30 * 10 && second->GetStateMachine()->GetCurrentState() == State_Idle::GetInstance();
       ++frame)
    Frame();
  ASSERT_EQ(second->GetStateMachine()->GetCurrentState(), State_Walk::GetInstance()) << "called up";
  for (int frame = 0; frame < 30 * 2; ++frame) Frame();

  // Another strikes the second: he fights, no longer standing idle under the blows.
  VisVector_cl east = second->GetPosition();
  east.x += 1.2f;
  SoldierEntity* other = PlayerSwordsman(east);
  Frame();
  const int full = second->GetStats()->m_Hitpoints.GetCurrent();
  other->GetParentUnit()->SetTarget(second);
  bool struckBack = false;
  for (int frame = 0; frame < 30 * 10 && !struckBack; ++frame) {
    Frame();
    struckBack = second->GetStateMachine()->GetCurrentState() == State_Attack::GetInstance();
  }
  EXPECT_LT(second->GetStats()->m_Hitpoints.GetCurrent(), full) << "struck";
  EXPECT_TRUE(struckBack);
}

TEST_F(FortAmberDataTest, TheLockUpBrokenByBlowsLetsItsPrisonersOut) {
  auto* prison = dynamic_cast<BuildingBaseEntity*>(Vision::Game.SearchEntity("Prison"));
  ASSERT_NE(prison, nullptr);
  auto* cells = prison->Components<PrisonComponent>();
  ASSERT_NE(cells, nullptr);
  ASSERT_EQ(cells->GetTemplateCount(), 3);
  std::set<int> nations;
  for (unsigned i = 0; i < 3; ++i) nations.insert(cells->GetTemplate(i)->m_iNation);
  EXPECT_EQ(nations, (std::set<int>{1, 3})) << "the player's men and a corsair";
  auto* walls = prison->Components<DestructableBuildingComponent>();
  ASSERT_NE(walls, nullptr);

  // A swordsman sent at it from the guardhouse walks up to its wall over the scene's
  // navigation map and breaks it; the corsair runs out and goes his own way.
  VisVector_cl guardhouse = prison->GetPosition();
  guardhouse.y += 20.0f;
  SoldierEntity* raider = PlayerSwordsman(guardhouse);
  Frame();
  raider->GetParentUnit()->SetTarget(prison);
  int frame = 0;
  for (; frame < 30 * 60 && walls->GetHitPoints() > 0; ++frame) Frame();
  ASSERT_LE(walls->GetHitPoints(), 0) << "broken within a minute";
  for (int i = 0; i < 30 * 4; ++i) Frame();
  ASSERT_EQ(cells->GetSpawnedUnitCount(), 1) << "only the corsair makes a unit of his own";
  UnitEntity* corsair = SpawnerBaseComponent::FindUnit(cells->GetSpawnedUnit(0)->m_iUniqueID);
  ASSERT_NE(corsair, nullptr);
  EXPECT_EQ(corsair->GetNation(), 3);
  EXPECT_EQ(corsair->GetNumSoldiers(), 1);
}

TEST_F(FortAmberDataTest, TheMarksmenAtTheGateFireAtThePlayersMenWhoComeInSight) {
  UnitEntity* marksmen = LandBattleWorld::FindUnit("Marksmen");
  ASSERT_NE(marksmen, nullptr);
  EXPECT_EQ(marksmen->GetNation(), 5);
  ASSERT_EQ(marksmen->GetNumSoldiers(), 2);
  for (SoldierEntity* marksman : marksmen->GetSoldiers())
    EXPECT_TRUE(marksman->GetAttackComponent() &&
                marksman->GetAttackComponent()->IsOfType(RifleAttackComponent::GetClassTypeId()));
  SoldierEntity* marksman = marksmen->GetSoldierAtIndex(0);
  const VisVector_cl post = marksman->GetPosition();

  // A man of the player's at the landing is out of their reach: they stand.
  VisBaseEntity_cl* landing = Vision::Game.SearchEntity("EscapeArea");
  ASSERT_NE(landing, nullptr);
  SoldierEntity* raider = PlayerSwordsman(landing->GetPosition());
  const int full = raider->GetStats()->m_Hitpoints.GetCurrent();
  for (int frame = 0; frame < 30 * 4; ++frame) Frame();
  EXPECT_EQ(marksman->GetStateType(), STATE_IDLE);
  EXPECT_LT(marksman->GetPosition().GetDistance2D(post), 0.5f);

  // Sent before the gate, in their sight: they come into rifle range and fire; the
  // first shot that hits wounds him from afar (struck, he goes at them).
  VisVector_cl gate = post;
  gate.x -= 10.0f;
  gate.y += 2.0f;
  raider->GetParentUnit()->SetTarget(gate, VIS_MSG_USER_UNIT_MOVE, 0, false);
  bool fired = false;
  float nearest = 1e9f;
  for (int frame = 0; frame < 30 * 30 && raider->GetStats()->m_Hitpoints.GetCurrent() > full - 20; ++frame) {
    Frame();
    for (SoldierEntity* s : marksmen->GetSoldiers()) {
      fired = fired || (s->GetStateMachine()->GetCurrentState() == AttackState::GetInstance() &&
                        s->GetAttackComponent()->GetAttackTarget() == raider);
      if (raider->GetStats()->m_Hitpoints.GetCurrent() == full)
        nearest = std::min(nearest, s->GetPosition().GetDistance2D(raider->GetPosition()));
    }
  }
  EXPECT_TRUE(fired) << "a marksman took aim at him";
  EXPECT_LE(raider->GetStats()->m_Hitpoints.GetCurrent(), full - 20) << "the shots hit";
  EXPECT_GT(nearest, 3.0f) << "fired from afar, not with the blade";
}

// The hero who drank the invisibility potion stands before the gate, where the
// marksmen would go for anyone of his: while it runs they neither seek nor shoot him;
// once it has run out they fire at him.
TEST_F(FortAmberDataTest, TheMarksmenLeaveTheHeroUnderTheInvisibilityPotionAloneAndFireOnceItEnds) {
  UnitEntity* marksmen = LandBattleWorld::FindUnit("Marksmen");
  ASSERT_NE(marksmen, nullptr);
  const VisVector_cl post = marksmen->GetSoldierAtIndex(0)->GetPosition();
  VisVector_cl gate = post;
  gate.x -= 10.0f;
  gate.y += 2.0f;
  ArtifactManager* artifacts = ArtifactManager::GetInstance();
  artifacts->ActivatePotion(INVISIBILITY_POTION, 15.0f, 1.0f);
  Player* orders = LandTheHero(gate);
  ASSERT_NE(orders, nullptr);
  SoldierEntity* hero = orders->GetPlayerCharacter()->GetSoldierAtIndex(0);
  ASSERT_TRUE(hero->IsPlayerHero());
  const int full = hero->GetStats()->m_Hitpoints.GetCurrent();
  auto goingForHim = [&] {
    for (SoldierEntity* s : marksmen->GetSoldiers()) {
      const AttackComponent* attack = s->GetAttackComponent();
      if (attack && (attack->GetAttackTarget() == hero || attack->GetAttackTargetUnit() == hero->GetParentUnit()))
        return true;
    }
    return false;
  };

  bool sought = false;
  for (int frame = 0; frame < 30 * 20 && artifacts->IsActive(INVISIBILITY_POTION); ++frame) {
    Frame();
    // Not on the frame it ran out in: they see him at once then.
    sought = sought || (artifacts->IsActive(INVISIBILITY_POTION) && goingForHim());
  }
  ASSERT_FALSE(artifacts->IsActive(INVISIBILITY_POTION)) << "it runs out";
  EXPECT_FALSE(sought) << "unseen while it ran";
  EXPECT_EQ(hero->GetStats()->m_Hitpoints.GetCurrent(), full);
  EXPECT_LT(marksmen->GetSoldierAtIndex(0)->GetPosition().GetDistance2D(post), 0.5f) << "they kept their post";

  for (int frame = 0; frame < 30 * 15 && hero->GetStats()->m_Hitpoints.GetCurrent() == full; ++frame) {
    Frame();
    sought = sought || goingForHim();
  }
  EXPECT_TRUE(sought) << "seen once it ran out";
  EXPECT_LT(hero->GetStats()->m_Hitpoints.GetCurrent(), full) << "and shot";
  RtsManager::GlobalManager().SetLandBattle(false);
  Vision::Camera.Detach();
}

// The hero stands idle before the gate, where the marksmen see him: shot, he does
// not stand there under their fire but goes in through the gate at them and strikes.
TEST_F(FortAmberDataTest, TheHeroShotByTheMarksmenGoesInAtThemAndStrikes) {
  UnitEntity* marksmen = LandBattleWorld::FindUnit("Marksmen");
  ASSERT_NE(marksmen, nullptr);
  VisVector_cl gate = marksmen->GetSoldierAtIndex(0)->GetPosition();
  gate.x -= 10.0f;
  gate.y += 2.0f;
  Player* orders = LandTheHero(gate);
  ASSERT_NE(orders, nullptr);
  SoldierEntity* hero = orders->GetPlayerCharacter()->GetSoldierAtIndex(0);
  const int full = hero->GetStats()->m_Hitpoints.GetCurrent();
  std::vector<int> theirs;
  for (SoldierEntity* s : marksmen->GetSoldiers()) theirs.push_back(s->GetStats()->m_Hitpoints.GetCurrent());
  auto struck = [&] {
    for (size_t i = 0; i < theirs.size(); ++i)
      if (marksmen->GetSoldierAtIndex((int)i)->GetStats()->m_Hitpoints.GetCurrent() < theirs[i]) return true;
    return false;
  };

  for (int frame = 0; frame < 30 * 20 && hero->GetStats()->m_Hitpoints.GetCurrent() == full; ++frame) Frame();
  ASSERT_LT(hero->GetStats()->m_Hitpoints.GetCurrent(), full) << "shot";
  for (int frame = 0; frame < 30 * 20 && !struck(); ++frame) Frame();
  EXPECT_TRUE(struck()) << "he came up to them and struck";
  RtsManager::GlobalManager().SetLandBattle(false);
  Vision::Camera.Detach();
}

// A walk ends within its reach of its goal, the spot before a wall, and a blow reaches
// little farther: from these places inside the fort the walk ends beside the northern
// storehouse but out of range, where the swordsman must not stand for good.
struct FortSpot {
  const char* name;
  float x, y;
};
void PrintTo(const FortSpot& spot, std::ostream* out) { *out << spot.name; }

class FortAmberStorehouseTest : public FortAmberDataTest, public ::testing::WithParamInterface<FortSpot> {};

TEST_P(FortAmberStorehouseTest, ASwordsmanSentAtAStorehouseWalksIntoRangeOfItsWallAndStrikes) {
  auto* storehouse = dynamic_cast<BuildingBaseEntity*>(Vision::Game.SearchEntity("StorehouseNorth"));
  ASSERT_NE(storehouse, nullptr);
  auto* walls = storehouse->Components<DestructableBuildingComponent>();
  ASSERT_NE(walls, nullptr);
  // He has walked there from afar, as a player's man comes anywhere: his walks
  // follow a path.
  const VisVector_cl spot(GetParam().x, GetParam().y, 0.0f);
  SoldierEntity* raider = PlayerSwordsman(spot - VisVector_cl(12.0f, 0.0f, 0.0f));
  Frame();
  raider->GetParentUnit()->SetTarget(spot, VIS_MSG_USER_UNIT_MOVE, 0, false);
  for (int frame = 0; frame < 30 * 10 && raider->GetStateType() != STATE_IDLE; ++frame) Frame();
  ASSERT_EQ(raider->GetStateType(), STATE_IDLE);
  ASSERT_NE(raider->GetPathComponent(), nullptr);
  const int full = walls->GetHitPoints();

  raider->GetParentUnit()->SetTarget(storehouse);
  for (int frame = 0; frame < 30 * 25 && walls->GetHitPoints() == full; ++frame) Frame();
  EXPECT_LT(walls->GetHitPoints(), full) << "a blow within 25 s";
  EXPECT_LT(MathTools::DistanceToEntityBoundingBox(raider->GetPosition(), storehouse),
            raider->GetAttackComponent()->GetRange());
}

INSTANTIATE_TEST_SUITE_P(InsideTheFort, FortAmberStorehouseTest,
                         ::testing::Values(FortSpot{"SouthOfIt", 13.2f, 0.9f},
                                           FortSpot{"ByTheNorthWall", 0.0f, 25.0f},
                                           FortSpot{"ByTheEastWall", 30.0f, 5.0f},
                                           FortSpot{"InTheNorthCorner", 10.0f, 28.0f}),
                         [](const ::testing::TestParamInfo<FortSpot>& info) { return std::string(info.param.name); });

TEST_F(FortAmberDataTest, ABarrelOfABurntStorehouseIsCarriedToTheLandingAtCarryingSpeedAndPaid) {
  // The player's captain, as a new game lands him, inside the fort.
  PlayerStats* player = GameSessionManager::GetInstance()->GetPlayer();
  Player* orders = LandTheHero();
  ASSERT_NE(orders, nullptr);
  RtsManager& rts = RtsManager::GlobalManager();
  UnitEntity* hero = orders->GetPlayerCharacter();
  ASSERT_NE(hero, nullptr);
  SoldierEntity* porter = hero->GetSoldierAtIndex(0);
  auto* carry = porter->Components<CarryComponent>();
  ASSERT_NE(carry, nullptr) << "the hero's script gives him the carrying";

  // The northern storehouse burns down and its barrel rolls out.
  auto* storehouse = dynamic_cast<BuildingBaseEntity*>(Vision::Game.SearchEntity("StorehouseNorth"));
  ASSERT_NE(storehouse, nullptr);
  storehouse->SendMsg(201, 5000);
  ASSERT_FALSE(storehouse->IsAlive());
  auto* barrel = dynamic_cast<CollectableEntity*>(Vision::Game.SearchEntity("Collectable_dropped_by_ship"));
  ASSERT_NE(barrel, nullptr);
  EXPECT_GT(barrel->GetPosition().GetDistance2D(porter->GetPosition()), 10.0f) << "out of his reach";

  // A soldier's steady pace over a walk: the middle of his steps a frame.
  auto walk = [&](int frames, const std::function<bool()>& done) {
    std::vector<float> paces;
    for (int frame = 0; frame < frames && !done(); ++frame) {
      const VisVector_cl before = porter->GetPosition();
      Frame();
      paces.push_back(porter->GetPosition().GetDistance2D(before) / kDt);
    }
    std::sort(paces.begin(), paces.end());
    return paces.empty() ? 0.0f : paces[paces.size() / 2];
  };

  // Sent at the barrel as a right click sends him: he walks up and takes it on his back.
  orders->GiveTargetEntity(barrel, false);
  const float free = walk(30 * 30, [&] { return carry->IsCarrying(); });
  ASSERT_TRUE(carry->IsCarrying());
  EXPECT_EQ(carry->GetCarryItem(), barrel);
  EXPECT_EQ(barrel->GetCarrier(), porter);

  // Sent to the landing, he walks it there at his carrying speed; there it is
  // delivered, used and paid, and leaves the scene.
  const int money = player->GetMoney();
  VisBaseEntity_cl* landing = Vision::Game.SearchEntity("EscapeArea");
  ASSERT_NE(landing, nullptr);
  orders->GiveTargetPosition(landing->GetPosition(), false);
  const float laden = walk(30 * 60, [&] { return !carry->IsCarrying(); });
  ASSERT_FALSE(carry->IsCarrying()) << "delivered at the landing";
  EXPECT_LT(porter->GetPosition().GetDistance2D(landing->GetPosition()), 12.0f);
  EXPECT_NEAR(laden / free, 0.7f, 0.05f) << free << " free, " << laden << " laden";
  EXPECT_EQ(player->GetMoney(), money + 50);
  Frame();
  EXPECT_EQ(Vision::Game.SearchEntity("Collectable_dropped_by_ship"), nullptr);
  rts.SetLandBattle(false);
  Vision::Camera.Detach();
}

// What a burnt storehouse drops is a barrel to be seen, a shape of its own that the
// world pass draws, and the mouse's pick ray finds it where the storehouse stood: the
// ruin takes no click until the town raises it again. A right click along that ray
// sends the selected hero to take the barrel on his back.
TEST_F(FortAmberDataTest, ABurntStorehousesBarrelIsSeenAndARightClickOnItThroughTheRuinSendsTheHero) {
  Player* orders = LandTheHero();
  ASSERT_NE(orders, nullptr);
  RtsManager& rts = RtsManager::GlobalManager();
  UnitEntity* hero = orders->GetPlayerCharacter();
  ASSERT_NE(hero, nullptr);
  auto* carry = hero->GetSoldierAtIndex(0)->Components<CarryComponent>();
  ASSERT_NE(carry, nullptr);
  MouseInputHandler* mouse = GameManager::GetInstance()->GetMouseInputHandler();
  ASSERT_NE(mouse, nullptr);

  auto* storehouse = dynamic_cast<BuildingBaseEntity*>(Vision::Game.SearchEntity("StorehouseNorth"));
  ASSERT_NE(storehouse, nullptr);
  EXPECT_TRUE(mouse->GetTraceEntities().Contains(storehouse));
  storehouse->SendMsg(201, 5000);
  ASSERT_FALSE(storehouse->IsAlive());
  EXPECT_FALSE(mouse->GetTraceEntities().Contains(storehouse)) << "the ruin takes no click";
  auto* barrel = dynamic_cast<CollectableEntity*>(Vision::Game.SearchEntity("Collectable_dropped_by_ship"));
  ASSERT_NE(barrel, nullptr);
  ASSERT_NE(barrel->GetMesh(), nullptr);
  EXPECT_GT(barrel->GetMesh()->GetIndexCount(), 0) << "a barrel's shape, not a bare box";
  EXPECT_NEAR(barrel->GetPosition().z + barrel->GetMesh()->GetBoundingBox().m_vMin.z, 0.0f, 0.01f)
      << "it rests on the ground";

  // Seen as the land camera sees it, from high up in the west, the world pass draws
  // its triangles.
  VVideoConfig cfg;
  cfg.m_iXRes = 1280;
  cfg.m_iYRes = 720;
  VVideo::Initialize(cfg);
  VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
  VisMatrix3x3_cl down;
  down.SetEulerAngles(0.0f, 55.0f, 0.0f);
  context->SetCameraPosition(barrel->GetPosition() + VisVector_cl(-35.0f, 0.0f, 50.0f));
  context->SetCameraRotation(down);
  VisWorldRenderer_cl::GetInstance().BuildFrame(context);
  EXPECT_NE(Vision::Renderer.GetDrawList().Find(barrel, VIS_DRAW_MESH), nullptr);
  context->SetCameraPosition(VisVector_cl(0, 0, 0));
  context->SetCameraRotation(VisMatrix3x3_cl());
  Vision::Renderer.GetDrawList().Clear();
  VVideo::DeInitialize();

  // A pick ray from high over the ruin's far side down to the barrel crosses where the
  // storehouse stood, and finds the barrel.
  VisVector_cl across = storehouse->GetPosition() - hero->GetPosition();
  across.z = 0.0f;
  across.Normalize();
  const VisVector_cl start = barrel->GetPosition() + across * 8.0f + VisVector_cl(0.0f, 0.0f, 6.0f);
  const VisVector_cl end = barrel->GetPosition() + (barrel->GetPosition() - start) * 0.5f;
  VisTraceLineInfo_t ruin;
  ASSERT_EQ(Vision::CollisionToolkit.TraceLineEntity(start, end, storehouse, &ruin, 1), 1) << "through the ruin";
  VisTraceLineInfo_t picked, ground;
  Vision::CollisionToolkit.TraceLineEntities(start, end, mouse->GetTraceEntities(), &picked);
  ASSERT_TRUE(picked.detected);
  EXPECT_EQ(picked.colliderEntity, barrel);

  // The right click with the hero chosen: he walks up and takes it on his back.
  orders->SetSelected(hero);
  orders->GiveTarget(picked, ground, false);
  for (int frame = 0; frame < 30 * 30 && !carry->IsCarrying(); ++frame) Frame();
  EXPECT_EQ(carry->GetCarryItem(), barrel);

  // Raised again on the town's next visit, it takes clicks again.
  storehouse->Reborn();
  EXPECT_TRUE(mouse->GetTraceEntities().Contains(storehouse));
  rts.SetLandBattle(false);
  Vision::Camera.Detach();
}

// The land camera holds its own place (some 35 units behind what it looks at) inside
// the bounds path only from a start inside it; the ground then runs on beyond what
// it sees from the bounds, so that panning never shows the void.
TEST(LandCameraBoundsDataTest, TheCameraStartsInsideItsBoundsOverGroundReachingWellBeyondThem) {
  LandBattleWorld world;
  ASSERT_TRUE(world.Start(kDt));
  for (const char* scene : {"scenes\\fort_amber\\fort_amber.vscene", "scenes\\queenisle\\QueenIsle.vscene"}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(Vision::LoadWorld(scene));
    VisBaseEntity_cl* start = Vision::Game.SearchEntity("CameraStartPosition");
    VisPath_cl* bounds = Vision::Game.SearchPath("CameraBounds");
    ASSERT_TRUE(start && bounds);
    const VisVector_cl p = start->GetPosition();
    // Inside the polygon: a ray along +x crosses its edges an odd number of times.
    const int n = bounds->GetPathNodeCount();
    ASSERT_GE(n, 3);
    bool inside = false;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 0, j = n - 1; i < n; j = i++) {
      const VisVector_cl a = bounds->GetPathNode(i)->GetPosition(), b = bounds->GetPathNode(j)->GetPosition();
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
      minX = std::min(minX, a.x), maxX = std::max(maxX, a.x), minY = std::min(minY, a.y), maxY = std::max(maxY, a.y);
    }
    EXPECT_TRUE(inside) << "the camera starts at " << p.x << ", " << p.y;
    ASSERT_TRUE(Vision::World.HasTerrain());
    const VisVector_cl& o = Vision::World.GetTerrainOrigin();
    const float margin = 50.0f;
    EXPECT_LE(o.x, minX - margin);
    EXPECT_LE(o.y, minY - margin);
    EXPECT_GE(o.x + Vision::World.GetTerrainSizeX(), maxX + margin);
    EXPECT_GE(o.y + Vision::World.GetTerrainSizeY(), maxY + margin);
  }
  world.Stop();
}

}  // namespace
