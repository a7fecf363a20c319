// Cannon-ball flight and impacts: launch speed, drag and gravity, the water, the
// ground, hull and sail hits, a lost shooter, and the saved block.
#include "SeaBattleFixture.h"

#include "components/CannonBallComponent.h"
#include "core/ComponentMessages.h"
#include "entities/ClothEntity.h"
#include "entities/MsgPosOri.h"
#include "entities/ProjectileEntity.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierStats.h"
#include "entities/UnitEntity.h"
#include "support/ArchiveRoundTrip.h"

#include <string>

namespace {

// Ball tests create projectiles on the sea-battle fixture; TearDown unloads the world so terrain
// set by one test is gone for the next.
class CannonBallComponentTest : public SeaBattleFixture {
 protected:
  void TearDown() override {
    Vision::World.UnloadWorld();
    SeaBattleFixture::TearDown();
  }
  // A ball at the position flying along yaw with the pitch, fired by the shooter at
  // the target (both may be null), launched.
  CannonBallComponent* Launch(const VisVector_cl& at, float yaw, float pitch, VisBaseEntity_cl* shooter,
                              VisBaseEntity_cl* target = nullptr) {
    // Launch keeps the projectile in a member, so a later Launch replaces it. Fire is called only
    // after the component is attached to the projectile.
    projectile = static_cast<ProjectileEntity*>(Vision::Game.CreateEntity("ProjectileEntity", at));
    projectile->SetOrientation(yaw, pitch, 0.0f);
    projectile->SetShooter(shooter);
    projectile->SetTarget(target);
    auto* ball = new CannonBallComponent();
    EXPECT_TRUE(projectile->AddComponent(ball));
    ball->Fire();
    return ball;
  }
  // EffectsOf counts effects whose source file name contains the given text; where receives the
  // position of the last one found.
  static int EffectsOf(const char* file, VisVector_cl* where = nullptr) {
    int n = 0;
    VisParticleGroupManager_cl& particles = VisParticleGroupManager_cl::GlobalManager();
    for (int i = 0; i < particles.GetEffectCount(); ++i) {
      VisParticleEffect_cl* effect = particles.GetEffect(i);
      if (std::string(effect->GetSourceEffect()->GetFilename()).find(file) == std::string::npos) continue;
      if (where) *where = effect->GetPosition();
      ++n;
    }
    return n;
  }
  ProjectileEntity* projectile = nullptr;
};

TEST_F(CannonBallComponentTest, LaunchSpeedFollowsTheTargetDistanceLessARandomSpread) {
  ShipEntity* shooter = MakeShip("Shooter", 1, VisVector_cl(0, 0, 0));
  const struct {
    float targetDistance;  // 0: no target
    float speed;
  } cases[] = {{0.0f, 40.0f}, {10.0f, 24.0f}, {40.0f, 32.0f}, {200.0f, 44.0f}};
  // Launch speed is 40 with no target. With a target it is 24 at 10, 32 at 40 and 44 at 200. The
  // speed actually used may be up to 10% below these.
  for (const auto& c : cases) {
    ShipEntity* target = c.targetDistance > 0.0f ? MakeShip("Target", 2, VisVector_cl(0, c.targetDistance, 0)) : nullptr;
    CannonBallComponent* ball = Launch(VisVector_cl(0, 4, 2), 90.0f, -15.0f, shooter, target);
    // The speed is stored in all three components of the velocity, which is why x, y and z are
    // equal.
    const VisVector_cl v = ball->GetVelocity();
    EXPECT_EQ(v.x, v.y);
    EXPECT_EQ(v.x, v.z);
    EXPECT_LE(v.x, c.speed + 1e-4f) << c.targetDistance;
    EXPECT_GE(v.x, 0.9f * c.speed - 1e-4f) << c.targetDistance;
    if (target) target->Remove();
    projectile->Remove();
    Vision::Game.FreeRemovedEntities();
  }
  // A target the engine is removing is forgotten before the launch.
  ShipEntity* leaving = MakeShip("Leaving", 2, VisVector_cl(0, 10, 0));
  // The target is removed before the launch, so the ball drops it and gets the no-target speed,
  // with 36 being 90% of 40.
  leaving->Remove();
  CannonBallComponent* ball = Launch(VisVector_cl(0, 4, 2), 90.0f, -15.0f, shooter, leaving);
  EXPECT_EQ(projectile->GetTarget(), nullptr);
  EXPECT_GE(ball->GetVelocity().x, 36.0f - 1e-4f);
}

TEST_F(CannonBallComponentTest, DragAndGravityActAlongTheDirectionAndAStalledBallFallsStraight) {
  ShipEntity* shooter = MakeShip("Shooter", 1, VisVector_cl(0, -100, 0));
  CannonBallComponent* ball = Launch(VisVector_cl(0, 0, 20), 0.0f, -15.0f, shooter);
  // The velocity is scalar per axis and the direction comes from the orientation; each step moves
  // by velocity x direction x dt.
  ball->SetVelocity(VisVector_cl(30, 30, 30));
  const VisVector_cl d = projectile->GetDirection();
  Frame();
  const float dt = kStep;
  // x slows by a drag of 4 per second; z also loses gravity of 45 per second, giving 4 + 45 = 49.
  EXPECT_NEAR(ball->GetVelocity().x, 30.0f - 4.0f * dt, 1e-4f);
  EXPECT_NEAR(ball->GetVelocity().z, 30.0f - (4.0f + 45.0f) * dt, 1e-4f);
  // The position after one frame uses the velocity already reduced in that frame.
  EXPECT_NEAR(projectile->GetPosition().x, ball->GetVelocity().x * d.x * dt, 1e-4f);
  EXPECT_NEAR(projectile->GetPosition().z, 20.0f + ball->GetVelocity().z * d.z * dt, 1e-4f);

  // The shooter's flight factor speeds the slowing up.
  shooter->GetStats()->SetBallFlightFactor(2.0f);
  // A flight factor of 2 doubles the drag to 8 per second.
  const VisVector_cl before = ball->GetVelocity();
  Frame();
  EXPECT_NEAR(ball->GetVelocity().x, before.x - 8.0f * dt, 1e-4f);

  // Once the x speed would drop below 0 both horizontal speeds stop.
  ball->SetVelocity(VisVector_cl(0.05f, 0.5f, 0.0f));
  // A near-stalled ball has x and y set to 0 without moving horizontally, while gravity still
  // pulls it down.
  const VisVector_cl at = projectile->GetPosition();
  Frame();
  EXPECT_EQ(ball->GetVelocity().x, 0.0f);
  EXPECT_EQ(ball->GetVelocity().y, 0.0f);
  EXPECT_EQ(projectile->GetPosition().x, at.x);
  EXPECT_EQ(projectile->GetPosition().y, at.y);
  EXPECT_LT(projectile->GetPosition().z, at.z);

  // Paused, the ball hangs where it is.
  PauseManager::GetInstance()->SetGamePause(true);
  // While the game is paused, a frame leaves the ball's position unchanged.
  const VisVector_cl paused = projectile->GetPosition();
  Frame();
  EXPECT_EQ(projectile->GetPosition(), paused);
}

// Started just above the water, the ball must reach the surface and be removed within 60 frames.
TEST_F(CannonBallComponentTest, ABallCrossingTheWaterSplashesAtItsSurfaceAndGoes) {
  ShipEntity* shooter = MakeShip("Shooter", 1, VisVector_cl(0, -100, 0));
  Launch(VisVector_cl(5, 7, 0.3f), 0.0f, 30.0f, shooter);
  VisParticleEffect_cl* trail = projectile->GetTrail();
  (void)trail;
  int frames = 0;
  while (Alive(projectile) && frames < 60) {
    Frame();
    ++frames;
  }
  EXPECT_LT(frames, 60);
  VisVector_cl splash;
  ASSERT_EQ(EffectsOf("cannon_splash_01", &splash), 1);
  // The splash is placed at the water surface, z 0.2, and further along x than the launch point.
  EXPECT_FLOAT_EQ(splash.z, 0.2f);
  EXPECT_GT(splash.x, 5.0f);
  EXPECT_EQ(EffectsOf("cannon_hit_ground_01"), 0);
}

TEST_F(CannonBallComponentTest, AGroundHitEndsTheFlightWithDirtInsteadOfASplash) {
  // Flat terrain at height 1 sits above the water, so the ball lands on ground first.
  Vision::World.SetFlatTerrain(1.0f);
  ShipEntity* shooter = MakeShip("Shooter", 1, VisVector_cl(0, -100, 0));
  Launch(VisVector_cl(0, 0, 3), 0.0f, 30.0f, shooter);
  Frames(60);
  EXPECT_FALSE(Alive(projectile));
  VisVector_cl dirt;
  ASSERT_EQ(EffectsOf("cannon_hit_ground_01", &dirt), 1);
  // A single dirt effect appears at the terrain's height and no splash is made.
  EXPECT_NEAR(dirt.z, 1.0f, 1e-3f);
  EXPECT_EQ(EffectsOf("cannon_splash_01"), 0);
}

TEST_F(CannonBallComponentTest, AHullHitSendsTheRecordToTheShipAndEndsTheBall) {
  ShipEntity* shooter = MakeShip("Shooter", 1, VisVector_cl(0, 0, 0));
  ShipEntity* enemy = MakeShip("Enemy", 2, VisVector_cl(0, 30, 0));
  MessageLog* log = Listen(enemy);
  // The record lives only during the message: copy what it says there.
  struct Seen : IVObjectComponent {
    void MessageFunction(int id, INT_PTR p1, INT_PTR) override {
      // The record pointer is valid only during the message, so Seen copies the whole MsgPosOri
      // here.
      if (id == VIS_MSG_USR_SHIP_HIT_HULL) record = *reinterpret_cast<const MsgPosOri*>(p1);
    }
    MsgPosOri record;
  };
  auto* seen = new Seen();
  enemy->AddComponent(seen);
  // A slight downward pitch toward a ship 30 units away sends the ball into the hull.
  CannonBallComponent* ball = Launch(VisVector_cl(0, 4, 2), 90.0f, -5.0f, shooter, enemy);
  ProjectileEntity* fired = projectile;
  int frames = 0;
  while (Alive(fired) && frames < 120) {
    Frame();
    ++frames;
  }
  (void)ball;
  ASSERT_EQ(log->Count(VIS_MSG_USR_SHIP_HIT_HULL), 1);
  EXPECT_EQ(seen->record.entity, fired);
  EXPECT_NE(seen->record.extra, 0);
  EXPECT_GT(seen->record.velocity.x, 0.0f);
  // The hit lies on the near side of the hull, between 27 and the ship's centre at 30.
  EXPECT_GE(seen->record.position.y, 27.0f - 1e-3f);  // on the hull's side
  EXPECT_LT(seen->record.position.y, 30.0f);
  EXPECT_FALSE(Alive(fired));
  // The default damage of a ball is below the ship's 100 hull points.
  EXPECT_LT(enemy->GetStats()->GetHull().GetCurrent(), 100);
}

TEST_F(CannonBallComponentTest, SailsWithoutDamageTextureAreHitEveryFrameTheBallPassesThem) {
  ShipEntity* shooter = MakeShip("Shooter", 1, VisVector_cl(0, 0, 0));
  ShipEntity* enemy = MakeShip("Enemy", 2, VisVector_cl(0, 30, 0));
  // The sail is a child of the enemy ship with an oriented-box trace, so the ball's trace can meet
  // it.
  auto* sail = static_cast<ClothEntity*>(Vision::Game.CreateEntity("ClothEntity", VisVector_cl(0, 30, 8)));
  sail->SetEntityKey("Sails");
  sail->SetMesh("models\\testsail.model");
  sail->SetTraceAccuracy(VIS_TRACEACC_OBOX);
  sail->AttachToParent(enemy);
  MessageLog* shipLog = Listen(enemy);
  // A slow ball passing high, through the sail (y 28 to 32, z 8 to 16) and over the hull.
  CannonBallComponent* ball = Launch(VisVector_cl(0, 20, 12), 90.0f, 0.0f, shooter);
  // At 60 per axis, the ball crosses the sail over several frames, and each frame inside counts as
  // a hit.
  ball->SetVelocity(VisVector_cl(60, 60, 0));
  int frames = 0;
  while (Alive(projectile) && projectile->GetPosition().y < 40.0f && frames < 120) {
    Frame();
    ++frames;
  }
  // The sails are hit more than once and the hull not at all, so the flight goes on past the ship.
  EXPECT_GE(shipLog->Count(VIS_MSG_USR_SHIP_HIT_SAILS), 2);
  EXPECT_EQ(shipLog->Count(VIS_MSG_USR_SHIP_HIT_HULL), 0);
  EXPECT_FALSE(ball->HasHitSails());
  EXPECT_TRUE(Alive(projectile));
  // The ship hands the hit on to its sail, which keeps the push for its cloth.
  EXPECT_TRUE(sail->WasPushed());
  // The push stored on the sail has a radius of 5.
  EXPECT_FLOAT_EQ(sail->GetLastPush().radius, 5.0f);
}

TEST_F(CannonBallComponentTest, ASoldiersShotHitsOnlySoldiersOfAnotherUnitAndNation) {
  auto makeUnit = [](int nation) {
    auto* unit = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(0, 0, 0)));
    unit->SetNation(nation);
    return unit;
  };
  // Each soldier joins its unit and points back to it; the unit's nation decides who is an enemy.
  auto makeSoldier = [&](UnitEntity* unit, const VisVector_cl& at) {
    auto* soldier = static_cast<SoldierEntity*>(Vision::Game.CreateEntity("SoldierEntity", at));
    soldier->SetMesh("models\\testsail.model");
    soldier->SetTraceAccuracy(VIS_TRACEACC_OBOX);
    unit->AddSoldier(soldier);  // a unit without soldiers leaves the world
    soldier->SetParentUnit(unit);
    return soldier;
  };
  UnitEntity* gunners = makeUnit(1);
  SoldierEntity* gunner = makeSoldier(gunners, VisVector_cl(0, -50, 0));
  const struct {
    int nation;
    bool sameUnit;
    bool hit;
  } cases[] = {{2, false, true}, {1, false, false}, {2, true, false}};
  // Cases: a soldier of another nation in another unit is hit; one of the same nation is not; one
  // in the gunner's own unit is not.
  for (const auto& c : cases) {
    // The same-unit case reuses the gunner's unit; the other cases make a new unit of the given
    // nation.
    UnitEntity* unit = c.sameUnit ? gunners : makeUnit(c.nation);
    SoldierEntity* victim = makeSoldier(unit, VisVector_cl(0, 10, 0));
    MessageLog* log = Listen(victim);
    Launch(VisVector_cl(0, 0, 4), 90.0f, 0.0f, gunner);
    int frames = 0;
    while (Alive(projectile) && frames < 60) {
      Frame();
      ++frames;
    }
    EXPECT_FALSE(Alive(projectile));
    // Message 22 reaches the victim once on a hit and never otherwise. No case ends in a splash.
    EXPECT_EQ(log->Count(22), c.hit ? 1 : 0) << "nation " << c.nation << (c.sameUnit ? ", same unit" : "");
    EXPECT_EQ(EffectsOf("cannon_splash_01"), 0);
    // Each victim is removed and freed before the next case, so only one target stands in the line
    // of fire.
    victim->Remove();
    Vision::Game.FreeRemovedEntities();
  }
}

// The soldier hears the hit as a blast: it takes the shooter's melee damage.
TEST_F(CannonBallComponentTest, ASoldierStruckByASoldiersBallTakesTheShootersDamage) {
  // Minimum and maximum melee damage are both 7, so the hit is deterministic: 100 - 7 = 93.
  SoldierStats gunnerStats, victimStats;
  gunnerStats.m_CombatSkills.m_iMeleeMinDamage = 7;
  gunnerStats.m_CombatSkills.m_iMeleeMaxDamage = 7;
  victimStats.m_Hitpoints.SetMaximum(100);
  victimStats.m_Hitpoints.SetCurrent(100);
  auto soldierOf = [](int nation, const VisVector_cl& at, SoldierStats* stats) {
    auto* unit = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(0, 0, 0)));
    unit->SetNation(nation);
    auto* soldier = static_cast<SoldierEntity*>(Vision::Game.CreateEntity("SoldierEntity", at));
    soldier->SetMesh("models\\testsail.model");
    soldier->SetTraceAccuracy(VIS_TRACEACC_OBOX);
    soldier->SetStats(stats);
    soldier->CreateStateMachine(STATE_IDLE);  // its global state hears the hit
    unit->AddSoldier(soldier);
    soldier->SetParentUnit(unit);
    return soldier;
  };
  SoldierEntity* gunner = soldierOf(1, VisVector_cl(0, -50, 0), &gunnerStats);
  SoldierEntity* victim = soldierOf(2, VisVector_cl(0, 10, 0), &victimStats);
  Launch(VisVector_cl(0, 0, 4), 90.0f, 0.0f, gunner);
  for (int frames = 0; Alive(projectile) && frames < 60; ++frames) Frame();
  EXPECT_FALSE(Alive(projectile));
  EXPECT_EQ(victimStats.m_Hitpoints.GetCurrent(), 93);
  // The stats are locals of the test, so the soldiers are cleared of them before the test ends.
  gunner->SetStats(nullptr);
  victim->SetStats(nullptr);
}

TEST_F(CannonBallComponentTest, ABallWithoutShooterGoesAndALeavingShooterIsForgottenFirst) {
  // A ball with no shooter is removed within one frame.
  Launch(VisVector_cl(0, 0, 10), 0.0f, -15.0f, nullptr);
  Frame();
  EXPECT_FALSE(Alive(projectile));

  ShipEntity* shooter = MakeShip("Shooter", 1, VisVector_cl(0, -100, 0));
  Launch(VisVector_cl(0, 0, 10), 0.0f, -15.0f, shooter);
  ProjectileEntity* second = projectile;
  Vision::Timer.Update();
  shooter->Remove();
  // Triggering the scene-begin callbacks clears a shooter that is being removed, while the ball
  // itself stays alive.
  Vision::Callbacks.OnUpdateSceneBegin.TriggerCallbacks();
  EXPECT_EQ(second->GetShooter(), nullptr);
  EXPECT_TRUE(Alive(second));
  Vision::Game.FreeRemovedEntities();
  // After the shooter is freed, the next frame removes the ball too.
  Frame();
  EXPECT_FALSE(Alive(second));
}

TEST_F(CannonBallComponentTest, SavedBlockComesBeforeTheComponentData) {
  CannonBallComponent original, fresh;
  // The w component of the velocity is saved and read back along with x, y and z.
  original.SetVelocity(VisVector_cl(1, 2, 3, 0.5f));
  archive_test::Bytes bytes;
  ASSERT_TRUE(archive_test::RoundTrip(
      original, fresh, [](CannonBallComponent& c, VArchive& ar) { c.Serialize(ar); },
      [](CannonBallComponent& c, VArchive& ar) { c.Serialize(ar); }, &bytes));
  EXPECT_EQ(fresh.GetVelocity(), VisVector_cl(1, 2, 3));
  EXPECT_FLOAT_EQ(fresh.GetVelocity().w, 0.5f);
  // The "ARCH" tag starts at byte 4 of the written data.
  EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 8), "ARCH");

  // A block without its end mark fails: nothing of it is taken and the component
  // data after it is not read.
  archive_test::Bytes broken = archive_test::SaveBytes([](VArchive& ar) {
    // This block ends with "END" where the component's end mark belongs, followed by an int 7
    // standing for the component's own data.
    ar << "ARCH" << (char)2 << VisVector_cl(5, 5, 5) << 45.0f << 4.0f << 40.0f << 0.1f << "END" << 7;
  });
  CannonBallComponent other;
  const VisVector_cl before = other.GetVelocity();
  archive_test::ReadArchive in(broken);
  other.Serialize(*in);
  // The read fails and the velocity keeps its value from before.
  EXPECT_FALSE(in->IsOK());
  EXPECT_EQ(other.GetVelocity(), before);
  // The 4 bytes of the int after the block remain unread.
  EXPECT_EQ(in->GetRemaining(), 4);
}

}  // namespace
