// Area-effect shells: the arc and its impact tests, the homing rocket, the blast on
// soldiers (killed ones flung, scripts told instead), the stink cloud, the monkey
// ball's rules, buildings and the gate, and the soldiers' and ranged attacks' shells.
#include "code/entities/AreaEffectFixture.h"

#include "components/DestructableBuildingComponent.h"
#include "components/RagdollComponent.h"
#include "components/RangedAttackComponent.h"
#include "entities/BuildingBaseEntity.h"
#include "entities/FSM/DizzyState.h"
#include "support/LogCapture.h"
#include "support/MessageRecorder.h"
#include "util/ComponentSetup.h"

#include "engine/core/VisParticleEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using AreaEffectProjectileTest = AreaEffectFixture;

// ---- flight ----------------------------------------------------------------------------------

TEST_F(AreaEffectProjectileTest, TheArcPeaksAtTheMiddleAndTheShellLandsShortOfAnOvershot) {
  // 20 units at 10 per second in steps of 0.25 s: the midpoint after 1 s, at the
  // peak of 2 x 20 x 0.05 above the line from the launch height 2 down to the
  // ground at 1 under the target.
  Vision::World.SetFlatTerrain(1.0f);
  AreaEffectProjectileEntity* shell = Shell(VisVector_cl(0, 0, 2), VisVector_cl(20, 0, 2), PROJECTILE_BALL, nullptr,
                                            50, 10.0f, 2.0f);
  // Four 0.25 s frames cover 10 of the 20 units; halfway, the line from 2 down to 1 is at 1.5, and
  // the peak adds 2, so z is 3.5.
  Think(shell, 4);
  EXPECT_NEAR(shell->GetPosition().x, 10.0f, 1e-4f);
  EXPECT_NEAR(shell->GetPosition().z, 2.0f + 2.0f - 0.5f, 1e-4f);
  // The terrain is cleared so the later shells in this test fly over none.
  Vision::World.ClearTerrain();

  // Steps of 2.5 toward the target at 20: the step from 17.5 would pass it.
  AreaEffectProjectileEntity* fast = Shell(VisVector_cl(0, 0, 0), VisVector_cl(18.5f, 0, 0), PROJECTILE_BALL, nullptr,
                                           50, 10.0f);
  // At 2.5 per frame the shell stands at 17.5 after seven frames; the eighth step would reach 20,
  // past the target at 18.5, so it impacts at 17.5.
  Think(fast, 20);
  EXPECT_TRUE(fast->IsMarkedRemoved());
  EXPECT_NEAR(fast->GetPosition().x, 17.5f, 1e-4f) << "it impacts where it is, not on the target";

  const VisVector_cl spot(3, 4, 0);
  // With no distance to cover, one Think is enough for the impact, and the shell stays exactly on
  // the spot.
  AreaEffectProjectileEntity* dud = Shell(spot, spot);
  Think(dud);
  EXPECT_TRUE(dud->IsMarkedRemoved()) << "a target at the launch point: impact on the first frame";
  EXPECT_EQ(dud->GetPosition(), spot);
}

// The cutoff is strict: an enemy at exactly 15 is ignored, one at 14 becomes the new target.
TEST_F(AreaEffectProjectileTest, ARocketHomesOnlyOnAnEnemyCloserThan15) {
  const struct {
    float enemyDistance;
    bool retargeted;
  } cases[] = {{15.0f, false}, {14.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.enemyDistance);
    // After 3 frames (0.75 s) the rocket stands at x = 1.5 and homes.
    const VisVector_cl enemyAt(1.5f, c.enemyDistance, 0.0f);
    UnitEntity* enemies = EnemyUnit(2, {enemyAt});
    AreaEffectProjectileEntity* rocket = Shell(VisVector_cl(0, 0, 0), VisVector_cl(100, 0, 0), PROJECTILE_ROCKET,
                                               nullptr, 10, 2.0f, 0.0f);
    Think(rocket, 2);
    EXPECT_FALSE(rocket->IsHoming()) << "not before 0.5 s";
    // The third frame, at 0.75 s, turns homing on, and the target is already checked right after
    // it.
    Think(rocket);
    EXPECT_TRUE(rocket->IsHoming());
    // Retargeting shows as the target moving from (100, 0, 0) to the enemy's position.
    EXPECT_EQ(rocket->GetTarget() == enemyAt, c.retargeted);
    // The rocket is removed and both the unit and its soldier are sent far off, so the next case's
    // rocket cannot home on this case's enemy.
    rocket->Remove();
    enemies->SetPosition(VisVector_cl(1000, 1000, 0));
    enemies->GetSoldiers()[0]->SetPosition(VisVector_cl(1000, 1000, 0));
  }
}

// ---- blast -----------------------------------------------------------------------------------

TEST_F(AreaEffectProjectileTest, TheBlastHurtsEnemiesWithin5AndFlingsTheKilled) {
  // The gunner stands 30 away, out of its own blast; the friendly soldier shares its nation 1 and
  // is spared at only 1 unit.
  SoldierEntity* gunner = Soldier(1, VisVector_cl(-30, 0, 0));
  SoldierEntity* friendly = Soldier(1, VisVector_cl(1, 0, 0));
  // The doomed soldier starts at 40, below the 50 the blast takes, as the tough soldier's drop
  // from 100 to 50 shows.
  SoldierEntity* doomed = Soldier(2, VisVector_cl(2, 0, 0), 40);
  SoldierEntity* tough = Soldier(2, VisVector_cl(0, 4, 0));
  // At 5.5 this soldier is beyond the radius of 5; the tough one at distance 4 is inside.
  SoldierEntity* outside = Soldier(2, VisVector_cl(5.5f, 0, 0));
  AreaEffectProjectileEntity* shell = Shell(VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0), PROJECTILE_BALL, gunner);
  Think(shell);
  // Without the impact the damage checks below would mean nothing, so the test stops here if it
  // did not happen.
  ASSERT_TRUE(shell->IsMarkedRemoved());

  EXPECT_EQ(HitPoints(friendly), 100);
  EXPECT_EQ(HitPoints(outside), 100);
  EXPECT_EQ(HitPoints(tough), 50);
  EXPECT_FALSE(doomed->IsAlive());
  EXPECT_NE(doomed->Components<RagdollComponent>(), nullptr) << "the killed are flung";
  EXPECT_EQ(tough->Components<RagdollComponent>(), nullptr) << "survivors are not";
}

// A shooter whose script has "OnAttackHit" is told of each hit and decides; a shooter
// destroyed in flight leaves the shell harmless.
TEST_F(AreaEffectProjectileTest, HitsGoToTheShootersScriptAndNeedAShooter) {
  SoldierEntity* gunner = Soldier(1, VisVector_cl(-30, 0, 0));
  // The script adds up the damage it is told of instead of applying it, so the total shows the hit
  // arrived and the target's full hit points show the script, not the engine, decided.
  GiveScript(gunner, "hits = 0\nfunction OnAttackHit(shooter, victim, damage)\n"
                     "  if shooter ~= nil and victim ~= nil then hits = hits + damage end\nend\n");
  SoldierEntity* target = Soldier(2, VisVector_cl(1, 0, 0));
  Think(Shell(VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0), PROJECTILE_BALL, gunner, 30));
  int hits = 0;
  gunner->GetScriptValue("hits", hits);
  // 30 is the shell's damage for the one victim in range; the gunner at -30 is outside.
  EXPECT_EQ(hits, 30);
  EXPECT_EQ(HitPoints(target), 100);

  SoldierEntity* other = Soldier(1, VisVector_cl(-30, 5, 0));
  // The shell starts 5 up so it is still in flight when its shooter goes.
  AreaEffectProjectileEntity* orphan =
      Shell(VisVector_cl(0, 0, 5), VisVector_cl(1, 0, 0), PROJECTILE_BALL, other, 30, 10.0f);
  other->Remove();
  // The shooter is only freed here, after which the shell reports no shooter.
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(orphan->GetShooter(), nullptr);
  // The shell still lands and is removed, but with no shooter it hurts nothing.
  Think(orphan, 10);
  EXPECT_TRUE(orphan->IsMarkedRemoved());
  EXPECT_EQ(HitPoints(target), 100);
}

TEST_F(AreaEffectProjectileTest, AStinkBombOfTenSetsTheAchievementAndItsCloudDizzies) {
  SoldierEntity* thrower = Soldier(1, VisVector_cl(-30, 0, 0));
  const struct {
    int crowd;
    bool achievement;
  } cases[] = {{9, false}, {10, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.crowd);
    // Each case starts from fresh achievement state so an earlier unlock cannot mask the
    // nine-soldier case.
    AchievementManager::CleanInstance();
    std::vector<VisVector_cl> points;
    // Spaced 0.3 apart, even ten soldiers reach only 2.7 from the impact, all within the blast.
    for (int i = 0; i < c.crowd; ++i) points.push_back(VisVector_cl(0.3f * i, 0, 0));
    UnitEntity* crowd = EnemyUnit(2, points);
    AreaEffectProjectileEntity* bomb =
        Shell(VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0), PROJECTILE_STINKBOMB, thrower, 1);
    Think(bomb);
    EXPECT_EQ(AchievementManager::GetInstance()->IsUnlocked(5), c.achievement);
    // The crowd is moved away and the bomb removed so the next case counts only its own soldiers.
    crowd->SetPosition(VisVector_cl(1000, 1000, 0));
    for (SoldierEntity* s : crowd->GetSoldiers()) s->SetPosition(VisVector_cl(1000, 1000, 0));
    bomb->Remove();
  }

  // The cloud: 2 s of lingering; enemies under it (in x and y) dizzy for 2 s.
  UnitEntity* near = EnemyUnit(2, {VisVector_cl(3, 0, 10), VisVector_cl(0, 5.0f, 0)});
  UnitEntity* neutral = EnemyUnit(0, {VisVector_cl(1, 0, 0)});
  AreaEffectProjectileEntity* bomb =
      Shell(VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0), PROJECTILE_STINKBOMB, thrower, 1);
  // After its impact the stink bomb stays as an invisible, lingering cloud with its impact effect
  // instead of being removed.
  Think(bomb);
  EXPECT_TRUE(bomb->IsLingering());
  EXPECT_FALSE(bomb->IsMarkedRemoved());
  EXPECT_EQ(bomb->GetVisibleBitmask(), 0u);
  ASSERT_NE(bomb->GetImpactEffect(), nullptr);
  // A second frame lets the cloud act on the soldiers under it.
  Think(bomb);
  SoldierEntity* under = near->GetSoldiers()[0];
  EXPECT_TRUE(under->GetStateMachine()->IsInState(DizzyState::GetInstance()));
  EXPECT_NEAR(under->GetStateMachine()->GetRemainingTime(), 2.0f, 1e-4f);
  EXPECT_FALSE(near->GetSoldiers()[1]->GetStateMachine()->IsInState(DizzyState::GetInstance())) << "5.0 is outside";
  EXPECT_FALSE(neutral->GetSoldiers()[0]->GetStateMachine()->IsInState(DizzyState::GetInstance()));
  // Counting 0.25 s frames from the one after the impact, 1 + 6 frames make 1.75 s, short of the 2
  // s; the next frame reaches 2 s.
  Think(bomb, 6);
  EXPECT_FALSE(bomb->IsMarkedRemoved());
  Think(bomb);
  EXPECT_TRUE(bomb->IsMarkedRemoved()) << "gone once 2 s have passed";
}

// The monkey ball hurts only the player's first soldier, only in the queen's scene and
// only within 5.0; an empty player unit is passed over.
TEST_F(AreaEffectProjectileTest, TheMonkeyBallHurtsOnlyThePlayersFirstSoldierNearTheQueen) {
  auto* hero = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(0, 0, 0)));
  hero->SetNation(1);
  hero->SetEntityKey("PlayerCharacter");
  ThePlayer()->AddPlayerUnit(hero);
  // The game manager must see the hero as the player entity before any shot.
  ASSERT_EQ(GameManager::GetInstance()->GetPlayerEntity(), hero);
  // Each shot lands on itself with damage 7 and no shooter; its own log capture and the removal of
  // the army it spawns keep the shots apart.
  auto fire = [](float distance) {
    const VisVector_cl at(distance, 0, 0);
    LogCapture log;
    AreaEffectProjectileEntity* monkey = Shell(at, at, PROJECTILE_MONKEYCANNONBALL, nullptr, 7);
    Think(monkey);
    EXPECT_TRUE(monkey->IsMarkedRemoved());
    EXPECT_TRUE(log.Matching("QueenDoruzuzaArmyEntity").empty()) << "the monkey joins the queen's army";
    // Every shot, whether it hurts or not, leaves a QueenArmy entity of the queen's army type.
    VisBaseEntity_cl* army = Vision::Game.SearchEntity("QueenArmy");
    EXPECT_TRUE(army && army->IsOfType("QueenDoruzuzaArmyEntity"));
    if (army) army->Remove();
  };
  // The queen stands at 50, beyond every shot; her key decides whether the scene counts as hers.
  SoldierEntity* queen = Soldier(2, VisVector_cl(50, 0, 0));
  queen->SetEntityKey("script_doruzuza");
  fire(1.0f);  // an empty unit has no first soldier: nothing happens

  SoldierEntity* first = Soldier(1, VisVector_cl(0, 0, 0));
  SoldierEntity* second = Soldier(1, VisVector_cl(0.5f, 0, 0));
  // Only the first soldier, at the origin, can be hurt; the second at 0.5 stays at 100 even though
  // it is inside.
  hero->AddSoldier(first);
  hero->AddSoldier(second);
  const struct {
    bool queen;
    float distance;
    bool hurt;
  } cases[] = {{false, 1.0f, false}, {true, 5.0f, true}, {true, 5.5f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.queen << " " << c.distance);
    queen->SetEntityKey(c.queen ? "script_doruzuza" : "someone_else");
    const int before = HitPoints(first);
    fire(c.distance);
    EXPECT_EQ(before - HitPoints(first), c.hurt ? 7 : 0);
    EXPECT_EQ(HitPoints(second), 100);
    EXPECT_EQ(HitPoints(queen), 100);
  }
}

TEST_F(AreaEffectProjectileTest, BuildingsUnderTheImpactTakeAHit) {
  auto* building =
      static_cast<BuildingBaseEntity*>(Vision::Game.CreateEntity("BuildingBaseEntity", VisVector_cl(0, 0, 0)));
  building->SetMesh(m_mesh);
  // The recorder keeps each message id the building receives together with its first parameter.
  auto* hits = new MessageRecorder();
  ASSERT_TRUE(building->AddComponent(hits));
  SoldierEntity* gunner = Soldier(1, VisVector_cl(-30, 0, 0));
  // Equal minimum and maximum ranged damage fix the gunner's hit value at 6.
  gunner->GetStats()->m_CombatSkills.m_iRangedMinDamage = 6;
  gunner->GetStats()->m_CombatSkills.m_iRangedMaxDamage = 6;
  // The tower is a plain entity of nation 1, not a soldier; its shells report 10.
  BaseEntity* tower = static_cast<BaseEntity*>(Vision::Game.CreateEntity("BaseEntity", VisVector_cl(-30, 5, 0)));
  tower->SetNation(1);
  // The box reaches 0.4 either side: its edge is inside, beyond it is not.
  const struct {
    float x;
    BaseEntity* shooter;
    int hit;  // 0: none
  } cases[] = {{0.4f, tower, 10}, {0.5f, tower, 0}, {-0.4f, gunner, 6}, {0.0f, nullptr, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    // Cleared per case so the count and the search see only this shot's messages.
    hits->ids.clear();
    hits->firstParameters.clear();
    const VisVector_cl at(c.x, 0, 0);
    Think(Shell(at, at, PROJECTILE_BALL, c.shooter));
    if (c.hit) {
      ASSERT_EQ(hits->Count(201), 1);
      // The index of message 201 in ids selects its entry in firstParameters, which the recorder
      // indexes alike.
      const auto where = std::find(hits->ids.begin(), hits->ids.end(), 201) - hits->ids.begin();
      EXPECT_EQ(hits->firstParameters[(size_t)where], (INT_PTR)c.hit);
    } else {
      EXPECT_EQ(hits->Count(201), 0);
    }
  }
  building->Remove();
  Vision::Game.FreeRemovedEntities();
}

// Walls that count the hits they take.
class CountingWalls : public DestructableBuildingComponent {
 public:
  // Counts message 201, then passes every message on so the walls otherwise behave as usual.
  void MessageFunction(int id, INT_PTR p1, INT_PTR p2) override {
    if (id == 201) ++hits;
    DestructableBuildingComponent::MessageFunction(id, p1, p2);
  }
  int hits = 0;
};

// The heavy ball breaks the gate by setting its hit points to none, not by a hit.
TEST_F(AreaEffectProjectileTest, TheGateBreaksUnderTheHeavyBallInGameMode1) {
  const struct {
    GameMode mode;
    int damage;
    bool breaks;
  } cases[] = {{GAME_MODE_CAMPAIGN, 5000, false}, {GAME_MODE_DLC, 4999, false}, {GAME_MODE_DLC, 5000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.damage);
    // The gate stands far from the impact: only the heavy ball reaches it.
    auto* gate =
        static_cast<BuildingBaseEntity*>(Vision::Game.CreateEntity("BuildingBaseEntity", VisVector_cl(100, 0, 0)));
    gate->SetEntityKey("GateDestroyable");
    auto* walls = new CountingWalls();
    walls->SetDropItems(0);
    ASSERT_TRUE(gate->AddComponent(walls));
    // A million hit points leave no ordinary hit able to reach 0, so a zero below can only come
    // from the gate break.
    walls->SetHitPointsMax(1000000);
    walls->SetHitPoints(1000000);
    BaseEntity* shooter = static_cast<BaseEntity*>(Vision::Game.CreateEntity("BaseEntity", VisVector_cl(0, 0, 0)));
    shooter->SetNation(1);
    GameManager::GetInstance()->SetGameMode(c.mode);
    Think(Shell(VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0), PROJECTILE_BALL, shooter, c.damage));
    EXPECT_EQ(gate->IsAlive(), !c.breaks) << "no hit points survive the gate-breaking hit";
    EXPECT_EQ(walls->GetHitPoints(), c.breaks ? 0 : 1000000);
    // Even when the gate breaks, no message 201 reaches the walls.
    EXPECT_EQ(walls->hits, 0);
    EXPECT_EQ(gate->GetVisibleBitmask() == 0, c.breaks);
    // Gate and shooter are removed and freed each time so the next case finds only its own gate.
    gate->Remove();
    shooter->Remove();
    Vision::Game.FreeRemovedEntities();
  }
}

// ---- who fires them ----------------------------------------------------------------------------

TEST_F(AreaEffectProjectileTest, AnAreaEffectWeaponFiresAnArmedShellHitOrMiss) {
  SoldierEntity* gunner = Soldier(1, VisVector_cl(0, 0, 0));
  SoldierEntity* enemy = Soldier(2, VisVector_cl(0, 12, 0));
  // A weapon marked as area effect fires a shell whose type, trail and model come from these
  // fields.
  Weapon mortar;
  mortar.m_bAreaEffect = true;
  mortar.m_iProjectileType = PROJECTILE_STINKBOMB;
  mortar.m_sTrailEffect = "particles\\cannon_trail.xml";
  mortar.m_sProjectileModel = "models\\props\\cannon_ball\\cannon_ball.MODEL";
  gunner->AddWeapon(mortar);
  gunner->SelectWeapon(0);
  // Firing from one unit above the gunner must spawn exactly one area-effect shell, found by
  // scanning every entity for the class.
  gunner->FireProjectile(VisVector_cl(0, 0, 1), enemy);
  std::vector<AreaEffectProjectileEntity*> shells;
  for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
    if (e && e->IsOfType(AreaEffectProjectileEntity::GetClassTypeId())) shells.push_back(static_cast<AreaEffectProjectileEntity*>(e));
  ASSERT_EQ(shells.size(), 1u);
  AreaEffectProjectileEntity* shell = shells[0];
  EXPECT_EQ(shell->GetProjectileType(), PROJECTILE_STINKBOMB);
  EXPECT_FLOAT_EQ(shell->GetSpeed(), 18.31f);
  EXPECT_FLOAT_EQ(shell->GetMaxHeight(), 9.0f);
  EXPECT_TRUE(shell->GetCastShadows());
  EXPECT_NE(shell->GetTrail(), nullptr);
  EXPECT_EQ(shell->GetShooter(), gunner);
  // The shell aims at where the enemy stood when it was fired.
  EXPECT_EQ(shell->GetTarget(), enemy->GetPosition());
  EXPECT_EQ(HitPoints(enemy), 100) << "the damage waits for the impact";
}

TEST_F(AreaEffectProjectileTest, TheRangedAttackLaunchesItsShellAtTheTarget) {
  SoldierEntity* gunner = Soldier(1, VisVector_cl(0, 0, 0));
  UnitEntity* enemies = EnemyUnit(2, {VisVector_cl(8, 0, 0)});
  SoldierEntity* enemy = enemies->GetSoldiers()[0];
  // The component is added fresh and configured through its named variables, given as text.
  auto* ranged = ComponentSetup::AddNew<RangedAttackComponent>(gunner);
  ASSERT_NE(ranged, nullptr);
  ASSERT_TRUE(ranged->SetVariable("m_eProjectileType", "PROJECTILE_ROCKET"));
  ASSERT_TRUE(ranged->SetVariable("m_fSpeed", "12"));
  ASSERT_TRUE(ranged->SetVariable("m_fMaxHeight", "3"));
  // Both the target unit and its soldier are set, and the gunner is put in the attack state before
  // the single update that fires.
  ranged->SetAttackTargetUnit(enemies);
  ranged->SetAttackTarget(enemy);
  gunner->SetStateType(STATE_ATTACK);
  ranged->Update();
  AreaEffectProjectileEntity* shell = nullptr;
  for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
    if (e && e->IsOfType(AreaEffectProjectileEntity::GetClassTypeId())) shell = static_cast<AreaEffectProjectileEntity*>(e);
  ASSERT_NE(shell, nullptr);
  // The shell starts one unit above the gunner at the origin.
  EXPECT_EQ(shell->GetPosition(), VisVector_cl(0, 0, 1));
  EXPECT_EQ(shell->GetProjectileType(), PROJECTILE_ROCKET);
  EXPECT_FLOAT_EQ(shell->GetSpeed(), 12.0f);
  EXPECT_FLOAT_EQ(shell->GetMaxHeight(), 3.0f);
  EXPECT_NE(shell->GetTrail(), nullptr) << "\\particles\\rocket_fire_01.xml";
  EXPECT_EQ(shell->GetShooter(), gunner);
  EXPECT_EQ(shell->GetTarget(), enemy->GetPosition());
}

}  // namespace
