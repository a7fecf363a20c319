// One cannon's cycle on a ship: orders, ragged fuses, shots, reloads and the state
// reports the ship hears; the special cannon's charge and volley; auto-fire.
#include "SeaBattleFixture.h"

#include "components/AIShipComponent.h"
#include "components/CannonBallComponent.h"
#include "components/CannonComponent.h"
#include "components/HumanCannonBallComponent.h"
#include "components/RagdollComponent.h"
#include "core/ComponentMessages.h"
#include "entities/CannonEntity.h"
#include "entities/ProjectileEntity.h"
#include "Managers/AchievementManager.h"
#include "support/ArchiveRoundTrip.h"
#include "support/LogCapture.h"
#include "util/ValueRanges.h"

#include "engine/physics/vPhysXRigidBody.h"
#include "engine/sound/VSoundManager.h"

#include <algorithm>
#include <string>

namespace {

// Stand-ins for special weapon classes that are not built yet: registered under the
// weapon's class name while the test holds them, they record what the cannon calls.
std::vector<std::string> g_weaponCalls;

// Each override appends one entry to g_weaponCalls, with the power cut to an int, so a test can
// read back the order of calls the cannon made. SetOwner records "attached" only for a non-null
// owner, so detaching adds no entry.
class WeaponComponentProbe : public IVObjectComponent, public ISpecialWeapon {
 public:
  void SetOwner(VisTypedEngineObject_cl* owner) override {
    // The base call comes first so the component's own owner bookkeeping still runs before the
    // call is recorded.
    IVObjectComponent::SetOwner(owner);
    if (owner) g_weaponCalls.push_back("attached");
  }
  void SetShootPower(float power) override { g_weaponCalls.push_back("power " + std::to_string((int)power)); }
  void Shoot(float power) override { g_weaponCalls.push_back("shoot " + std::to_string((int)power)); }
};

// The entity-based probe, for a weapon dropped as a projectile (the mine), records Init and Throw
// and keeps the spin handed to Throw.
class DroppedWeaponProbe : public ProjectileEntity, public ISpecialWeapon {
 public:
  void Init() override { g_weaponCalls.push_back("init"); }
  void Throw(const VisVector_cl&, const VisVector_cl& spin) override {
    g_weaponCalls.push_back("throw");
    lastSpin = spin;
  }
  // A class-wide inline static, so it holds the spin of the latest Throw of any instance,
  // including instances the engine created through the factory.
  static inline VisVector_cl lastSpin;
};

// Holds a VType built from the class name, the base type, the factory Make and the size of T, and
// lives as long as the test keeps this object. It clears the shared call record on construction,
// so each test reads only its own calls.
template <class T>
class ScopedWeaponClass {
 public:
  ScopedWeaponClass(const char* name, VType* base) : m_type(name, base, &Make, (int)sizeof(T)) { g_weaponCalls.clear(); }

 private:
  // The factory handed to the VType, through which the engine makes a T when it creates an object
  // of the registered class name.
  static VTypedObject* Make() { return new T(); }
  VType m_type;
};

class CannonComponentTest : public SeaBattleFixture {
 protected:
  // A cannon entity at the local position of the ship, turned by yaw, with a muzzle
  // 1 unit ahead, and its cannon component.
  CannonComponent* AddCannon(ShipEntity* ship, const VisVector_cl& local, float yaw, CannonGroup group,
                             bool special = false) {
    // The entity is created at the ship's world position, then attached. Its position and yaw are
    // set only after AttachToParent, so they are relative to the ship.
    auto* cannon = static_cast<CannonEntity*>(Vision::Game.CreateEntity("CannonEntity", ship->GetPosition()));
    cannon->AttachToParent(ship);
    cannon->SetLocalPosition(local);
    cannon->SetLocalOrientation(VisVector_cl(yaw, 0, 0));
    // A muzzle one unit along the cannon's own forward axis. At local (0,3,2) with yaw 90, it ends
    // up at (0,4,2) on a ship at the origin.
    cannon->SetOffset(VisVector_cl(1, 0, 0));
    cannon->SetSpecialCannon(special);
    // The group is set before the component is attached. EXPECT rather than ASSERT lets the test
    // go on, and the component is returned even if AddComponent refused it.
    auto* component = new CannonComponent();
    component->SetCannonGroup(group);
    EXPECT_TRUE(cannon->AddComponent(component));
    return component;
  }
  static CannonEntity* EntityOf(CannonComponent* c) { return static_cast<CannonEntity*>(c->GetOwner()); }
  // The cannon's state reports as the ship heard them (p2 names the cannon entity).
  static std::vector<int> StateReports(const MessageLog* log, CannonComponent* c) {
    // Keeps, in arrival order, every logged id from STATE_FIRING to FIRED inclusive whose p2
    // equals this cannon's entity pointer. It counts on the state ids lying in that contiguous
    // range.
    std::vector<int> ids;
    for (const MessageLog::Entry& e : log->entries)
      if (e.id >= VIS_MSG_USER_CANNON_STATE_FIRING && e.id <= VIS_MSG_USER_CANNON_FIRED &&
          e.p2 == reinterpret_cast<INT_PTR>(EntityOf(c)))
        ids.push_back(e.id);
    return ids;
  }
  // Tests compare this count before and after frames to tell how many shots were launched.
  static int CountProjectiles() { return (int)EntitiesOf("ProjectileEntity").size(); }
};

TEST_F(CannonComponentTest, ABroadsideFiresEachLoadedCannonOfThatSideAfterARaggedFuseAndReloads) {
  ShipEntity* ship = MakeShip("Player", 1, VisVector_cl(0, 0, 0), 0.0f, 100, true);
  CannonComponent* left1 = AddCannon(ship, VisVector_cl(-2, 3, 2), 90.0f, CANNON_GROUP_LEFT);
  CannonComponent* left2 = AddCannon(ship, VisVector_cl(2, 3, 2), 90.0f, CANNON_GROUP_LEFT);
  CannonComponent* right = AddCannon(ship, VisVector_cl(0, -3, 2), -90.0f, CANNON_GROUP_RIGHT);
  MessageLog* log = Listen(ship);

  // Only the two left cannons belong to the ordered group, and each should report FIRING at once.
  ship->SendMsg(VIS_MSG_USER_CANNON_IGNITE_LEFT, PROJECTILE_BALL, 0);
  for (CannonComponent* c : {left1, left2}) {
    EXPECT_EQ(StateReports(log, c), (std::vector<int>{VIS_MSG_USER_CANNON_STATE_FIRING}));
    // The fuse is drawn per cannon, in (0, 0.5] seconds.
    EXPECT_GT(c->GetFireDelay(), 0.0f);
    EXPECT_LE(c->GetFireDelay(), 0.5f);
    EXPECT_EQ(c->GetLoadedType(), PROJECTILE_BALL);
  }
  // Separate draws give the two cannons different fuses, so the side does not fire in a single
  // frame.
  EXPECT_NE(left1->GetFireDelay(), left2->GetFireDelay());
  // An order for the left side leaves the right cannon without any report.
  EXPECT_TRUE(StateReports(log, right).empty());

  // Within half a second both have fired: fired, then loading; nothing is ready yet.
  Frames(31);
  // 31 frames, past the longest fuse: both balls are in the world.
  EXPECT_EQ(CountProjectiles(), 2);
  for (CannonComponent* c : {left1, left2}) {
    EXPECT_EQ(StateReports(log, c), (std::vector<int>{VIS_MSG_USER_CANNON_STATE_FIRING, VIS_MSG_USER_CANNON_FIRED,
                                                      VIS_MSG_USER_CANNON_STATE_LOADING}));
    // The reload drawn on firing lies between 3 and 5 seconds.
    EXPECT_GE(c->GetReloadDelayMax(), 3.0f);
    EXPECT_LE(c->GetReloadDelayMax(), 5.0f);
  }

  // A second order during the reload fires nothing new.
  ship->SendMsg(VIS_MSG_USER_CANNON_IGNITE_LEFT, PROJECTILE_BALL, 0);
  // Still three reports: an order that arrives while loading is ignored, not queued.
  EXPECT_EQ(StateReports(log, left1).size(), 3u);
  // 310 frames, chosen to outlast the 5 second upper bound of the reload checked above.
  Frames(5 * 60 + 10);
  for (CannonComponent* c : {left1, left2}) {
    EXPECT_EQ(StateReports(log, c).back(), VIS_MSG_USER_CANNON_STATE_READY);
    EXPECT_EQ(StateReports(log, c).size(), 4u);
    // Once the cannon is READY, the reload timer and its maximum are both back to 0.
    EXPECT_EQ(c->GetReloadDelay(), 0.0f);
    EXPECT_EQ(c->GetReloadDelayMax(), 0.0f);
  }
  // Reloaded, the side fires again.
  ship->SendMsg(VIS_MSG_USER_CANNON_IGNITE_LEFT, PROJECTILE_BALL, 0);
  EXPECT_EQ(StateReports(log, left1).back(), VIS_MSG_USER_CANNON_STATE_FIRING);
}

// One ignition in 32768 draws a fuse of exactly 0: it has burnt down already. The
// cannon fires on its next update and takes orders again once reloaded, the
// special cannon with its weapon as well.
TEST_F(CannonComponentTest, AFuseDrawnAsZeroFiresAtOnceAndTheCannonTakesOrdersAgain) {
  // The engine's stream whose next draw is 0.
  const unsigned kSeedBeforeADrawOfZero = 2708534849u;
  // Registering the harpoon class gives the special cannon's harpoon order a weapon to make.
  ScopedWeaponClass<WeaponComponentProbe> harpoons("HarpoonComponent", IVObjectComponent::GetClassTypeId());
  ShipEntity* ship = MakeShip("Player", 1, VisVector_cl(0, 0, 0), 0.0f, 100, true);
  CannonComponent* broadside = AddCannon(ship, VisVector_cl(0, 3, 2), 90.0f, CANNON_GROUP_LEFT);
  CannonComponent* special = AddCannon(ship, VisVector_cl(8, 0, 2), 0.0f, CANNON_GROUP_SPECIAL, true);
  MessageLog* log = Listen(ship);
  // The broadside and the special cannon run the same trace, each with its own order message and
  // projectile.
  const struct {
    CannonComponent* cannon;
    int order;
    ProjectileType type;
  } cases[] = {{broadside, VIS_MSG_USER_CANNON_IGNITE_LEFT, PROJECTILE_BALL},
               {special, VIS_MSG_USER_CANNON_FIRE_SPECIAL, PROJECTILE_HARPOON}};
  for (const auto& c : cases) {
    // Failures are labelled with the projectile type of the case.
    SCOPED_TRACE(c.type);
    const int shots = CountProjectiles();
    // The seed is set right before the order, so the fuse is the first draw from the seeded
    // stream.
    VSeedRandom(kSeedBeforeADrawOfZero);
    ship->SendMsg(c.order, c.type, 0);
    // A ball and a harpoon each load a single shot, unlike the four of a rocket.
    ASSERT_EQ(c.cannon->GetShotsLeft(), 1);
    // ASSERT ends the case if the seeded draw did not give a zero fuse, since the rest depends on
    // it.
    ASSERT_EQ(c.cannon->GetFireDelay(), 0.0f) << "the fuse drawn as 0";
    // One update is enough to fire a zero fuse.
    Frame();
    EXPECT_EQ(CountProjectiles(), shots + 1);
    EXPECT_EQ(c.cannon->GetShotsLeft(), 0);
    EXPECT_EQ(StateReports(log, c.cannon).back(), VIS_MSG_USER_CANNON_STATE_LOADING);
    EXPECT_GT(c.cannon->GetReloadDelay(), 0.0f);

    // Reloaded, the next order ignites it.
    Frames(10 * 60 + 10);
    ASSERT_EQ(StateReports(log, c.cannon).back(), VIS_MSG_USER_CANNON_STATE_READY);
    ship->SendMsg(c.order, c.type, 0);
    EXPECT_EQ(StateReports(log, c.cannon).back(), VIS_MSG_USER_CANNON_STATE_FIRING);
    // 31 frames cover a fresh fuse of at most 0.5 seconds, as in the broadside test.
    Frames(31);
    EXPECT_EQ(StateReports(log, c.cannon).back(), VIS_MSG_USER_CANNON_STATE_LOADING) << "fired again";
  }
}

TEST_F(CannonComponentTest, TheShotFliesFromTheMuzzleRaisedAtTheClosestEnemyInTheCone) {
  ShipEntity* ship = MakeShip("Player", 1, VisVector_cl(0, 0, 0), 0.0f, 100, true);
  CannonComponent* cannon = AddCannon(ship, VisVector_cl(0, 3, 2), 90.0f, CANNON_GROUP_LEFT);
  // Enemy targets: Near is inside the cone, Far is further out and Behind is on the other side.
  // Friend shares nation 1 and Wreck is closer but sinking, so only Near should be picked.
  ShipEntity* near = MakeShip("Near", 2, VisVector_cl(5, 60, 0));
  MakeShip("Far", 2, VisVector_cl(0, 120, 0));
  MakeShip("Behind", 2, VisVector_cl(0, -30, 0));
  MakeShip("Friend", 1, VisVector_cl(0, 20, 0));
  ShipEntity* wreck = MakeShip("Wreck", 2, VisVector_cl(0, 40, 0));
  BattleOf(wreck)->StartSinking(1.0f, false);

  // Calling Ignite and then Fire directly skips the fuse, so the ball exists without running any
  // frames. CANNON_GROUP_ALL matches this cannon's left group.
  cannon->Ignite(CANNON_GROUP_ALL, PROJECTILE_BALL);
  cannon->Fire(CANNON_GROUP_ALL);
  std::vector<VisBaseEntity_cl*> shots = EntitiesOf("ProjectileEntity");
  ASSERT_EQ(shots.size(), 1u);
  auto* ball = static_cast<ProjectileEntity*>(shots[0]);
  // The ship at the origin, plus the local (0,3,2), plus the yawed muzzle offset (0,1,0), gives
  // (0,4,2).
  EXPECT_TRUE(ball->GetPosition().IsEqual(VisVector_cl(0, 4, 2), 1e-4f));
  EXPECT_EQ(ball->GetShooter(), ship);
  EXPECT_EQ(ball->GetTarget(), near);
  EXPECT_EQ(ball->GetNation(), 1);
  EXPECT_EQ(ball->GetSave(), 1);
  // The shot is aimed at a pitch of -15 degrees and must move upward (z > 0), so a negative pitch
  // raises the barrel here.
  EXPECT_NEAR(ball->GetOrientation().y, -15.0f, 1e-3f);
  EXPECT_GT(ball->GetDirection().z, 0.0f);
  EXPECT_STREQ(ball->GetMeshFilename(), "models\\props\\cannon_ball\\cannon_ball.MODEL");
  EXPECT_NE(ball->GetTrail(), nullptr);
  const CannonBallComponent* flight = ball->Components<CannonBallComponent>();
  ASSERT_NE(flight, nullptr);
  EXPECT_GT(flight->GetVelocity().x, 0.0f);  // launched

  // A muzzle below the water line is raised to 0.01.
  EntityOf(cannon)->SetLocalPosition(VisVector_cl(0, 3, -5));
  cannon->SetReloadDelay(0.0f);
  cannon->Ignite(CANNON_GROUP_ALL, PROJECTILE_BALL);
  cannon->Fire(CANNON_GROUP_ALL);
  shots = EntitiesOf("ProjectileEntity");
  ASSERT_EQ(shots.size(), 2u);
  // shots[1] is the second ball, which assumes EntitiesOf lists entities in creation order.
  EXPECT_FLOAT_EQ(shots[1]->GetPosition().z, 0.01f);
}

TEST_F(CannonComponentTest, ARocketVolleyFiresFourTimesAndReloadsOnceAtDoubleLength) {
  // The rocket class is registered for the special cannon's volley.
  ScopedWeaponClass<WeaponComponentProbe> rockets("RocketComponent", IVObjectComponent::GetClassTypeId());
  ShipEntity* ship = MakeShip("Player", 1, VisVector_cl(0, 0, 0), 0.0f, 100, true);
  CannonComponent* special = AddCannon(ship, VisVector_cl(8, 0, 2), 0.0f, CANNON_GROUP_SPECIAL, true);
  MessageLog* log = Listen(ship);

  // 55 ignites any cannon, the special one included.
  ship->SendMsg(VIS_MSG_USER_CANNON_IGNITE, PROJECTILE_ROCKET, 0);
  // A rocket order loads four shots at once.
  EXPECT_EQ(special->GetShotsLeft(), 4);
  std::vector<int> shotFrames;
  // The loop records the frame numbers on which the projectile count rose, one entry per shot.
  for (int frame = 1; frame <= 120; ++frame) {
    const int before = CountProjectiles();
    Frame();
    if (CountProjectiles() > before) shotFrames.push_back(frame);
  }
  ASSERT_EQ(shotFrames.size(), 4u);
  for (size_t i = 1; i < shotFrames.size(); ++i) {
    // The gap between shots is converted to seconds and must fall between 0.075 and 0.15. One step
    // of slack is allowed on each side, since shots can only land on frame boundaries.
    const float gap = (shotFrames[i] - shotFrames[i - 1]) * kStep;
    EXPECT_GE(gap, 0.075f - kStep);
    EXPECT_LE(gap, 0.15f + kStep);
  }
  // Every volley shot reports LOADING, 4 in all, while the reload range checked next covers the
  // single reload.
  EXPECT_EQ(log->Count(VIS_MSG_USER_CANNON_STATE_LOADING), 4);
  EXPECT_EQ(log->Count(VIS_MSG_USER_CANNON_FIRED), 0);  // special weapons show no muzzle flash
  // The range 6 to 10 seconds is twice the broadside's 3 to 5.
  EXPECT_GE(special->GetReloadDelayMax(), 6.0f);
  EXPECT_LE(special->GetReloadDelayMax(), 10.0f);

  // The same draw reloads a special cannon twice as long as a broadside cannon.
  CannonComponent* broadside = AddCannon(ship, VisVector_cl(0, 3, 2), 90.0f, CANNON_GROUP_LEFT);
  Frame();  // both take the ship's reload factor
  // Reseeding with the same value before each Reload gives both cannons the same draw, so the
  // ratio shows only the doubling.
  VSeedRandom(77u);
  broadside->Reload(CANNON_GROUP_ALL);
  VSeedRandom(77u);
  special->Reload(CANNON_GROUP_ALL);
  EXPECT_FLOAT_EQ(special->GetReloadDelay(), 2.0f * broadside->GetReloadDelay());
  // The figurehead shortens the reloads of the player's ship by its effect.
  const float plain = broadside->GetReloadDelay();
  // With an effect of 0.25 the reload is scaled by 1 - 0.25, which gives the 0.75 below.
  ArtifactManager::GetInstance()->ActivateArtifact(14, 0.0f, 0.25f, "", 0.0f);
  VSeedRandom(77u);
  broadside->Reload(CANNON_GROUP_ALL);
  EXPECT_FLOAT_EQ(broadside->GetReloadDelay(), 0.75f * plain);
  // The reload follows the ship's reload factor.
  ship->GetStats()->SetReloadFactor(2.0f);
  Frame();
  EXPECT_FLOAT_EQ(broadside->GetReloadFactor(), 2.0f);
}

// A reload of no time never ends: a record saved with a reload factor of 0 comes back
// with the smallest factor kept, and the broadside reports ready again.
TEST_F(CannonComponentTest, AReloadFactorOfZeroFromASaveStillLetsTheBroadsideReportReady) {
  ShipEntity* ship = MakeShip("Enemy", 2, VisVector_cl(0, 0, 0));
  CannonComponent* left = AddCannon(ship, VisVector_cl(0, 3, 2), 90.0f, CANNON_GROUP_LEFT);
  ShipStats* stats = ship->GetStats();
  // The factor as the file holds it: a setter takes no 0.
  const float marker = 0.625f;
  stats->SetReloadFactor(marker);
  archive_test::Bytes saved = archive_test::SaveBytes([&](VArchive& ar) { stats->SerializeX(ar); });
  const uint8_t* bits = reinterpret_cast<const uint8_t*>(&marker);
  // The first match of the marker's bytes is overwritten with zeros, which reads back as a factor
  // of 0.0f.
  auto at = std::search(saved.begin(), saved.end(), bits, bits + 4);
  ASSERT_NE(at, saved.end());
  std::fill(at, at + 4, 0);
  // The load must succeed and clamp the zero factor to the lower bound of kReloadFactor.
  ASSERT_TRUE(archive_test::LoadBytes(saved, [&](VArchive& ar) { EXPECT_TRUE(stats->SerializeX(ar)); }));
  EXPECT_FLOAT_EQ(stats->GetReloadFactor(), ValueRanges::kReloadFactor.lo);
  MessageLog* log = Listen(ship);
  ship->SendMsg(VIS_MSG_USER_CANNON_IGNITE_LEFT, PROJECTILE_BALL, 0);
  // 91 frames must cover the fuse and the whole reload under the clamped factor, so that the
  // report list ends with READY.
  Frames(31 + 60);
  EXPECT_EQ(StateReports(log, left),
            (std::vector<int>{VIS_MSG_USER_CANNON_STATE_FIRING, VIS_MSG_USER_CANNON_FIRED,
                              VIS_MSG_USER_CANNON_STATE_LOADING, VIS_MSG_USER_CANNON_STATE_READY}));
}

TEST_F(CannonComponentTest, TheSpecialCannonChargesOnlyWhenIdleAndUpToSixty) {
  ShipEntity* ship = MakeShip("Player", 1, VisVector_cl(0, 0, 0), 0.0f, 100, true);
  CannonComponent* special = AddCannon(ship, VisVector_cl(8, 0, 2), 0.0f, CANNON_GROUP_SPECIAL, true);
  CannonComponent* broadside = AddCannon(ship, VisVector_cl(0, 3, 2), 90.0f, CANNON_GROUP_LEFT);
  Frame();  // the frame time is the fixed step from now on
  // Each charge message adds the frame time times 25 to the base of 20. Thirty messages give 20 +
  // 30 * kStep * 25.
  for (int i = 0; i < 30; ++i) ship->SendMsg(VIS_MSG_USER_CANNON_CHARGE_SPECIAL, 0, 0);
  EXPECT_NEAR(special->GetSpecialPower(), 20.0f + 30 * kStep * 25.0f, 1e-3f);
  // A broadside cannon ignores the charge and stays at its base power of 20.
  EXPECT_FLOAT_EQ(broadside->GetSpecialPower(), 20.0f);
  // 300 more messages would pass 60, and the power is capped there.
  for (int i = 0; i < 300; ++i) ship->SendMsg(VIS_MSG_USER_CANNON_CHARGE_SPECIAL, 0, 0);
  EXPECT_FLOAT_EQ(special->GetSpecialPower(), 60.0f);

  // A dropped mine keeps the charge; a harpoon shot spends it.
  ScopedWeaponClass<WeaponComponentProbe> harpoons("HarpoonComponent", IVObjectComponent::GetClassTypeId());
  // The mine is registered on ProjectileEntity, since a dropped weapon is an entity rather than a
  // component.
  ScopedWeaponClass<DroppedWeaponProbe> mines("MineEntity", ProjectileEntity::GetClassTypeId());
  ship->SendMsg(VIS_MSG_USER_CANNON_FIRE_SPECIAL, PROJECTILE_MINE, 0);
  // Fire right after the order launches the mine without waiting for a fuse. The power stays at 60
  // and a reload starts.
  special->Fire(CANNON_GROUP_ALL);
  EXPECT_FLOAT_EQ(special->GetSpecialPower(), 60.0f);
  EXPECT_GT(special->GetReloadDelay(), 0.0f);
  // Charging while reloading does nothing.
  ship->SendMsg(VIS_MSG_USER_CANNON_CHARGE_SPECIAL, 0, 0);
  // Neither the charge message nor a Load of no projectile changes the power while a reload runs.
  special->Load(CANNON_GROUP_ALL, PROJECTILE_NONE);
  EXPECT_FLOAT_EQ(special->GetSpecialPower(), 60.0f);
  // Clearing the reload lets the harpoon order through. Firing the harpoon drops the power back to
  // the base of 20.
  special->SetReloadDelay(0.0f);
  ship->SendMsg(VIS_MSG_USER_CANNON_FIRE_SPECIAL, PROJECTILE_HARPOON, 0);
  special->Fire(CANNON_GROUP_ALL);
  EXPECT_FLOAT_EQ(special->GetSpecialPower(), 20.0f);
}

TEST_F(CannonComponentTest, ASpecialWeaponWithoutItsClassLaunchesNothingAndWarnsOncePerWeapon) {
  // Collects the log output that the warnings are read from.
  LogCapture log;
  ShipEntity* ship = MakeShip("Player", 1, VisVector_cl(0, 0, 0), 0.0f, 100, true);
  CannonComponent* special = AddCannon(ship, VisVector_cl(8, 0, 2), 0.0f, CANNON_GROUP_SPECIAL, true);
  // A baseline entity count, so the test can check that no shot left any entity behind.
  const int entitiesBefore = (int)Vision::Game.GetEntities().size();
  const struct {
    ProjectileType type;
    const char* className;  // null: no special weapon at all
  } cases[] = {
      {PROJECTILE_HARPOON, "HarpoonComponent"},   {PROJECTILE_MINE, "MineEntity"},
      {PROJECTILE_MORTAR, "MortarComponent"},     {PROJECTILE_MIRV, "MirvComponent"},
      {PROJECTILE_ROCKET, "RocketComponent"},     {PROJECTILE_SLOWINGBARREL, "HarpoonComponent"},
      {PROJECTILE_BUBBLEMINE, "FartBombEntity"},
      {PROJECTILE_BALL, nullptr},
  };
  for (const auto& c : cases) {
    // A type whose class is registered would really launch, so that type is left out.
    if (c.className && VType::FindType(c.className)) continue;  // built by now
    for (int shot = 0; shot < 2; ++shot) {
      // Each type fires twice with the reload cleared in between. This checks that the second
      // attempt adds no second warning.
      special->SetReloadDelay(0.0f);
      special->Ignite(CANNON_GROUP_ALL, c.type);
      special->Fire(CANNON_GROUP_ALL);
      // Frames run until no shots are left, for at most 60, so that a rocket volley can finish.
      for (int frame = 0; frame < 60 && special->GetShotsLeft() > 0; ++frame) Frame();  // a rocket volley
      EXPECT_GT(special->GetReloadDelay(), 0.0f) << c.type;
    }
    // Warnings are matched by the prefix "special weapon <type> " followed by a space.
    const std::vector<std::string> warnings = log.Matching("special weapon " + std::to_string(c.type) + " ");
    // PROJECTILE_BALL has no special weapon class, so no warning is expected for it.
    ASSERT_EQ(warnings.size(), c.className ? 1u : 0u) << c.type;
    if (c.className) {
      EXPECT_NE(warnings[0].find(c.className), std::string::npos) << warnings[0];
    }
  }
  EXPECT_EQ((int)Vision::Game.GetEntities().size(), entitiesBefore);
  // A failed launch also leaves achievement 20 locked; the human cannon ball test expects it
  // unlocked.
  EXPECT_FALSE(AchievementManager::GetInstance()->IsUnlocked(20));
}

TEST_F(CannonComponentTest, AHumanCannonBallGetsItsChargeBeforeItIsAttachedAndIsShotAfter) {
  ShipEntity* ship = MakeShip("Player", 1, VisVector_cl(0, 0, 0), 0.0f, 100, true);
  CannonComponent* special = AddCannon(ship, VisVector_cl(8, 0, 2), 0.0f, CANNON_GROUP_SPECIAL, true);
  Frame();
  // 300 charges take the power up to the cap of 60.
  for (int i = 0; i < 300; ++i) ship->SendMsg(VIS_MSG_USER_CANNON_CHARGE_SPECIAL, 0, 0);
  ship->SendMsg(VIS_MSG_USER_CANNON_FIRE_SPECIAL, PROJECTILE_HUMANCANNONBALL, 0);
  special->Fire(CANNON_GROUP_ALL);

  ASSERT_EQ(CountProjectiles(), 1);
  auto* ball = static_cast<ProjectileEntity*>(EntitiesOf("ProjectileEntity")[0]);
  auto* pirate = ball->Components<HumanCannonBallComponent>();
  ASSERT_NE(pirate, nullptr);
  // The full charge of 60 reaches the human cannon ball.
  EXPECT_FLOAT_EQ(pirate->GetPower(), 60.0f);
  EXPECT_NE(ball->Components<RagdollComponent>(), nullptr) << "shot: he flies as a ragdoll";
  EXPECT_EQ(ball->GetShooter(), ship);
  EXPECT_TRUE(AchievementManager::GetInstance()->IsUnlocked(20));
  // The shot spends the charge, and the cannon returns to its base of 20.
  EXPECT_FLOAT_EQ(special->GetSpecialPower(), 20.0f);
}

TEST_F(CannonComponentTest, AMineDropsBehindTheShipWithItsBodyAndARandomSpin) {
  ShipEntity* ship = MakeShip("Player", 1, VisVector_cl(0, 0, 0), 0.0f, 100, true);
  CannonComponent* special = AddCannon(ship, VisVector_cl(8, 0, 2), 0.0f, CANNON_GROUP_SPECIAL, true);
  special->Ignite(CANNON_GROUP_ALL, PROJECTILE_MINE);
  special->Fire(CANNON_GROUP_ALL);

  VisBaseEntity_cl* mine = Vision::Game.SearchEntity("Mine");
  ASSERT_NE(mine, nullptr);
  EXPECT_TRUE(mine->IsOfType("MineEntity"));
  // Behind a hull reaching 10 forward: 12 back and 3 under the water.
  EXPECT_TRUE(mine->GetPosition().IsEqual(VisVector_cl(-12, 0, -3), 1e-4f));
  EXPECT_EQ(static_cast<ProjectileEntity*>(mine)->GetShooter(), ship);
  // The mine is scaled by 1.2 on every axis.
  EXPECT_EQ(mine->GetScaling(), VisVector_cl(1.2f, 1.2f, 1.2f));
  auto* body = mine->Components<vPhysXRigidBody>();
  ASSERT_NE(body, nullptr);
  const VisVector_cl spin = body->GetAngularVelocity();
  EXPECT_FALSE(spin.IsZero());
  // The spin is not zero and each of its axes lies within ±1.5.
  for (float axis : {spin.x, spin.y, spin.z}) {
    EXPECT_GE(axis, -1.5f);
    EXPECT_LE(axis, 1.5f);
  }
}

// A cannon on no ship: a mine drops under the cannon itself, and auto-fire looks for
// the enemies of no nation, of which there are none.
TEST_F(CannonComponentTest, ACannonOnNoShipDropsUnderItselfAndAutoFiresAtNobody) {
  // A cannon at (5,6,1) with no parent. The mine is expected at (5,6,-2), 3 below it, as in the
  // ship case.
  auto* mount = static_cast<CannonEntity*>(Vision::Game.CreateEntity("CannonEntity", VisVector_cl(5, 6, 1)));
  mount->SetSpecialCannon(true);
  auto* special = new CannonComponent();
  special->SetCannonGroup(CANNON_GROUP_SPECIAL);
  ASSERT_TRUE(mount->AddComponent(special));
  special->Ignite(CANNON_GROUP_ALL, PROJECTILE_MINE);
  special->Fire(CANNON_GROUP_ALL);
  VisBaseEntity_cl* mine = Vision::Game.SearchEntity("Mine");
  ASSERT_NE(mine, nullptr);
  EXPECT_TRUE(mine->GetPosition().IsEqual(VisVector_cl(5, 6, -2), 1e-4f));
  // With no ship there is no shooter.
  EXPECT_EQ(static_cast<ProjectileEntity*>(mine)->GetShooter(), nullptr);

  // An unrotated cannon at (0,0,2) with auto-fire on. An enemy at (50,0,0) is placed right ahead
  // of it, yet no shot may follow, because the cannon has no nation to have enemies of.
  auto* battery = static_cast<CannonEntity*>(Vision::Game.CreateEntity("CannonEntity", VisVector_cl(0, 0, 2)));
  auto* broadside = new CannonComponent();
  broadside->SetCannonGroup(CANNON_GROUP_LEFT);
  broadside->SetAutoFire(true);
  ASSERT_TRUE(battery->AddComponent(broadside));
  MakeShip("Ahead", 2, VisVector_cl(50, 0, 0));
  const int before = CountProjectiles();
  Frames(120);
  EXPECT_EQ(CountProjectiles(), before);
}

TEST_F(CannonComponentTest, AChainShotIsSilentWhereABallIsHeard) {
  VSoundManager::GlobalManager().SetInitialized(true);
  SoundManager::GetInstance()->AddSFXSound(SOUND_SFX_SHOOT_CANNON, "sounds\\cannon_01.wav", false, false, 0.0f);
  ShipEntity* ship = MakeShip("Player", 1, VisVector_cl(0, 0, 0), 0.0f, 100, true);
  CannonComponent* cannon = AddCannon(ship, VisVector_cl(0, 3, 2), 90.0f, CANNON_GROUP_LEFT);
  auto cannonSounds = [] {
    int n = 0;
    VSoundManager& sounds = VSoundManager::GlobalManager();
    for (int i = 0; i < sounds.GetInstanceCount(); ++i) {
      const VSoundObject* obj = sounds.GetInstance(i);
      n += obj && obj->GetResource() && std::string(obj->GetResource()->GetFileName()).find("cannon_01") != std::string::npos;
    }
    return n;
  };
  const int before = cannonSounds();
  cannon->Ignite(CANNON_GROUP_ALL, PROJECTILE_CHAIN);
  cannon->Fire(CANNON_GROUP_ALL);
  EXPECT_EQ(cannonSounds(), before);
  EXPECT_EQ(CountProjectiles(), 1);
  cannon->SetReloadDelay(0.0f);
  cannon->Ignite(CANNON_GROUP_ALL, PROJECTILE_BALL);
  cannon->Fire(CANNON_GROUP_ALL);
  EXPECT_EQ(cannonSounds(), before + 1);
  VSoundManager::GlobalManager().SetInitialized(false);
}

TEST_F(CannonComponentTest, AutoFireShootsFlatUnloadedBallsAtEnemiesAheadUnlessTheAIHoldsFire) {
  ShipEntity* ship = MakeShip("Fort", 2, VisVector_cl(0, 0, 0));
  CannonComponent* cannon = AddCannon(ship, VisVector_cl(0, 3, 2), 90.0f, CANNON_GROUP_LEFT);
  cannon->SetAutoFire(true);
  MessageLog* log = Listen(ship);
  // Nobody in the cone within 100: nothing.
  MakeShip("Player", 1, VisVector_cl(0, 150, 0), 0.0f, 100, true);
  MakeShip("Aside", 1, VisVector_cl(60, 20, 0));
  Frames(120);
  EXPECT_EQ(CountProjectiles(), 0);

  // Close at (0,50) is inside the cone and the range. The loop waits up to 600 frames for the
  // first shot.
  ShipEntity* close = MakeShip("Close", 1, VisVector_cl(0, 50, 0));
  int frames = 0;
  while (CountProjectiles() == 0 && frames < 600) {
    Frame();
    ++frames;
  }
  std::vector<VisBaseEntity_cl*> shots = EntitiesOf("ProjectileEntity");
  ASSERT_EQ(shots.size(), 1u);
  // Auto-fire leaves no projectile loaded after the shot.
  EXPECT_EQ(cannon->GetLoadedType(), PROJECTILE_NONE);
  // The pitch is 2 degrees, nearly flat, where the aimed shot in the muzzle test rose 15.
  EXPECT_NEAR(shots[0]->GetOrientation().y, 2.0f, 1e-3f);
  EXPECT_EQ(static_cast<ProjectileEntity*>(shots[0])->GetTarget(), close);

  // An AI ship that holds fire never auto-fires; sinking ends auto-fire for good.
  auto* ai = new AIShipComponent();
  ship->AddComponent(ai);
  ai->SetAIMode(AIShipComponent::AIMODE_HOLD_FIRE);
  cannon->SetReloadDelay(0.0f);
  Frames(600);
  EXPECT_EQ(log->Count(VIS_MSG_USER_CANNON_FIRED), 1);
  // A sink message turns auto-fire off on the cannon.
  ship->SendMsg(VIS_MSG_USER_SHIP_SINK, 0, 0);
  EXPECT_FALSE(cannon->IsAutoFire());
}

TEST_F(CannonComponentTest, SavedBlockKeepsAutoFireAndTheSpecialCannonLeavesTheShipWithItsComponent) {
  ShipEntity* ship = MakeShip("Player", 1, VisVector_cl(0, 0, 0), 0.0f, 100, true);
  CannonComponent* special = AddCannon(ship, VisVector_cl(8, 0, 2), 0.0f, CANNON_GROUP_SPECIAL, true);
  // Registers the special cannon as the ship's special cannon, which is what the disposal checks
  // read.
  ship->SetSpecialCannon(special);

  // Two free-standing components. Only the auto-fire flag is checked across the Serialize round
  // trip.
  CannonComponent original, fresh;
  original.SetAutoFire(true);
  ASSERT_TRUE(archive_test::RoundTrip(
      original, fresh, [](CannonComponent& c, VArchive& ar) { c.Serialize(ar); },
      [](CannonComponent& c, VArchive& ar) { c.Serialize(ar); }));
  EXPECT_TRUE(fresh.IsAutoFire());

  VString reason;
  // Attaching to a ship rather than a CannonEntity returns 0 and fills in the reason text.
  EXPECT_EQ(fresh.CanAttachToObject(ship, reason), 0);
  EXPECT_STREQ(reason.AsChar(), "Component can only be added to instances of CannonEntity or derived classes.");

  // Leaving its mount, the special cannon leaves the ship without one; a broadside
  // cannon leaving changes nothing.
  CannonComponent* broadside = AddCannon(ship, VisVector_cl(0, 3, 2), 90.0f, CANNON_GROUP_LEFT);
  // Disposing the broadside cannon leaves the ship's special cannon as it was.
  broadside->DisposeObject();
  EXPECT_EQ(ship->GetSpecialCannon(), special);
  // Disposing the special cannon clears the ship's pointer to it.
  special->DisposeObject();
  EXPECT_EQ(ship->GetSpecialCannon(), nullptr);
}

}  // namespace
