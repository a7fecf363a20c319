// Ship effects: the smoke band of the hull, the wake following the speed, the mist,
// muzzle flashes, hull hits with sound and debris, collision splinters (one sound
// and one burst per collision, no sound from a sinking ship) and the release of the
// effects when the ship sinks.
#include "components/ShipFXComponent.h"

#include "code/components/SeaBattleFixture.h"
#include "components/ShipMovementComponent.h"
#include "components/ShipSailComponent.h"
#include "core/ComponentMessages.h"
#include "entities/DebrisEntity.h"
#include "entities/MsgPosOri.h"
#include "Factories/ShipFactory.h"
#include "Managers/SoundManager.h"

#include "engine/physics/vPhysXContactRecord.h"
#include "engine/physics/vPhysXModule.h"
#include "engine/physics/vPhysXRigidBody.h"
#include "engine/sound/VSoundManager.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// HullSounds counts sound instances by matching this file name as a substring, so the name
// registered in SetUp must keep the "fx_cannon_hit_hull_01" part for the counts to move.
const char* const kHullSound = "Sounds\\FX\\fx_cannon_hit_hull_01.wav";

// Each test builds its ships through the sea-battle fixture. Most checks read global managers
// (sounds, particle effects, entities) before and after an action and compare counts, because
// earlier tests or earlier loop passes may have left instances behind.
class ShipFXTest : public SeaBattleFixture {
 protected:
  void SetUp() override {
    SeaBattleFixture::SetUp();
    // The sound manager is marked initialized before the hull sound is registered. TearDown clears
    // the flag again, so it does not carry into tests that expect no sound.
    VSoundManager::GlobalManager().SetInitialized(true);
    SoundManager::GetInstance()->AddSFXSound(SOUND_SFX_HIT_HULL, kHullSound, false, false, 0.0f);
  }
  void TearDown() override {
    // The ship factory singleton is cleaned before the base fixture tears the world down, so no
    // factory state reaches the next test.
    ShipFactory::CleanInstance();
    VSoundManager::GlobalManager().SetInitialized(false);
    SeaBattleFixture::TearDown();
  }

  // Ownership of the new component passes to the ship through AddComponent. The check is EXPECT
  // rather than ASSERT, so the pointer is returned even when the ship refuses it.
  ShipFXComponent* AddFX(ShipEntity* ship) {
    auto* fx = new ShipFXComponent();
    EXPECT_TRUE(ship->AddComponent(fx));
    return fx;
  }
  // Each matching instance adds the bool result, 0 or 1, to the count. Instances without an object
  // or a resource are skipped, not counted.
  static int HullSounds() {
    int n = 0;
    VSoundManager& sounds = VSoundManager::GlobalManager();
    for (int i = 0; i < sounds.GetInstanceCount(); ++i) {
      const VSoundObject* obj = sounds.GetInstance(i);
      n += obj && obj->GetResource() &&
           std::string(obj->GetResource()->GetFileName()).find("fx_cannon_hit_hull_01") != std::string::npos;
    }
    return n;
  }
  // Running effects made from the file.
  static std::vector<VisParticleEffect_cl*> Effects(const char* file) {
    std::vector<VisParticleEffect_cl*> out;
    VisParticleGroupManager_cl& effects = VisParticleGroupManager_cl::GlobalManager();
    for (int i = 0; i < effects.GetEffectCount(); ++i) {
      VisParticleEffect_cl* effect = effects.GetEffect(i);
      const VisParticleEffectFile_cl* source = effect->GetSourceEffect();
      if (source && std::string(source->GetFilename()).find(file) != std::string::npos) out.push_back(effect);
    }
    return out;
  }
  // Wreckage is counted as the entities of class DebrisEntity, whichever ship or call threw them.
  static int Debris() { return (int)EntitiesOf("DebrisEntity").size(); }
  // Layer names are collected in layer order. The smoke checks expect exactly one running name, so
  // a second running band would fail them.
  static std::vector<std::string> RunningLayers(VisParticleEffect_cl* effect) {
    std::vector<std::string> names;
    for (int i = 0; i < effect->GetLayerCount(); ++i)
      if (effect->GetLayer(i)->IsRunning()) names.push_back(effect->GetLayer(i)->GetName());
    return names;
  }
  // The record's address travels as the message parameter, so the record must stay alive for the
  // duration of the call.
  static void Contact(ShipEntity* ship, const vPhysXContactRecord& contact) {
    ship->MessageFunction(VIS_MSG_PHYSICS_CONTACT, reinterpret_cast<INT_PTR>(&contact), VPHYSX_CONTACT_NOTIFY);
  }
  // Only the point and an upward normal are set. The participants keep their defaults, so no
  // debris body is involved unless a test fills participant[1] itself.
  static vPhysXContactRecord ContactAt(const VisVector_cl& point) {
    vPhysXContactRecord contact;
    contact.vPoint = point;
    contact.vNormal = VisVector_cl(0, 1, 0);
    return contact;
  }
};

// CanAttachToObject returns 1 for an entity and 0 for a bare typed object, and in the refused case
// it fills the reason text.
TEST_F(ShipFXTest, OnlyThreeDimensionalObjectsTakeIt) {
  ShipFXComponent fx;
  VString reason;
  VisBaseEntity_cl* entity = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0));
  EXPECT_EQ(fx.CanAttachToObject(entity, reason), 1);
  VisTypedEngineObject_cl plain;
  EXPECT_EQ(fx.CanAttachToObject(&plain, reason), 0);
  EXPECT_STREQ(reason.AsChar(), "Component can only be added to instances of VisObject3D_cl or derived classes.");
}

// The expected running layer names the band by its upper bound in tens. For example, hull 45 lies
// in 40–49 and runs "damage_50", and hull 79 runs "damage_80".
struct SmokeCase {
  int hull;                // of 100
  const char* runningLayer;  // null: no smoke
};

class ShipSmokeBandTest : public ShipFXTest, public ::testing::WithParamInterface<SmokeCase> {};

// The hull is changed first, and the UNDER_50 message then makes the component re-read it and pick
// the band.
TEST_P(ShipSmokeBandTest, TheHullsBandRunsItsOneLayer) {
  const SmokeCase& c = GetParam();
  ShipEntity* ship = MakeShip("Hulk", 2, VisVector_cl(0, 0, 0));
  ShipFXComponent* fx = AddFX(ship);
  ASSERT_NE(fx->GetDamageSmoke(), nullptr);
  EXPECT_EQ(fx->GetDamageSmoke()->GetParent(), ship);
  ship->GetStats()->GetHull().SetCurrent(c.hull);
  ship->SendMsg(VIS_MSG_USER_SHIP_UNDER_50_HULL);
  const std::vector<std::string> running = RunningLayers(fx->GetDamageSmoke());
  if (c.runningLayer)
    EXPECT_EQ(running, std::vector<std::string>{c.runningLayer});
  else
    EXPECT_TRUE(running.empty());
}

// The cases sit on the band edges. 90 is still clean while 89 smokes, 80 and 79 fall in different
// bands, 10 and 9 differ, and 0 shares the lowest band with 9.
INSTANTIATE_TEST_SUITE_P(Bands, ShipSmokeBandTest,
                         ::testing::Values(SmokeCase{100, nullptr}, SmokeCase{90, nullptr}, SmokeCase{89, "damage_90"},
                                           SmokeCase{85, "damage_90"}, SmokeCase{80, "damage_90"},
                                           SmokeCase{79, "damage_80"}, SmokeCase{45, "damage_50"},
                                           SmokeCase{10, "damage_20"}, SmokeCase{9, "damage_10"},
                                           SmokeCase{0, "damage_10"}));

// A band change reuses the same effect and only swaps the running layer: 35 runs "damage_40", then
// 15 runs "damage_20". Message 29 releases it, leaving the pointer null until the next UNDER_50
// message builds a different one.
TEST_F(ShipFXTest, TheSmokeChangesBandAndAResetMakesAFreshOne) {
  ShipEntity* ship = MakeShip("Hulk", 2, VisVector_cl(0, 0, 0));
  ShipFXComponent* fx = AddFX(ship);
  ship->GetStats()->GetHull().SetCurrent(35);
  ship->SendMsg(VIS_MSG_USER_SHIP_UNDER_50_HULL);
  VisParticleEffect_cl* smoke = fx->GetDamageSmoke();
  EXPECT_EQ(RunningLayers(smoke), std::vector<std::string>{"damage_40"});
  ship->GetStats()->GetHull().SetCurrent(15);
  ship->SendMsg(VIS_MSG_USER_SHIP_UNDER_50_HULL);
  EXPECT_EQ(fx->GetDamageSmoke(), smoke);
  EXPECT_EQ(RunningLayers(smoke), std::vector<std::string>{"damage_20"});

  // Repaired: the old smoke dies away, the next update makes a new one.
  ship->SendMsg(29);
  EXPECT_EQ(fx->GetDamageSmoke(), nullptr);
  EXPECT_TRUE(smoke->IsFinished());
  EXPECT_EQ(smoke->GetParent(), nullptr);
  ship->SendMsg(VIS_MSG_USER_SHIP_UNDER_50_HULL);
  ASSERT_NE(fx->GetDamageSmoke(), nullptr);
  EXPECT_NE(fx->GetDamageSmoke(), smoke);
}

// On each of 120 frames every wake layer's emission intensity must equal current speed over
// full-sail speed. For example, at a speed of 5 with a top of 20 the intensity is 0.25. The ratio
// may never drop while the ship accelerates under full sails.
TEST_F(ShipFXTest, TheWakeFollowsTheShipAndItsSpeed) {
  ShipEntity* ship = MakeShip("Runner", 2, VisVector_cl(0, 0, 0));
  ship->AddComponent(new ShipSailComponent());
  auto* movement = new ShipMovementComponent();
  ship->AddComponent(movement);
  ShipFXComponent* fx = AddFX(ship);
  VisParticleEffect_cl* wake = fx->GetSternWake();
  ASSERT_NE(wake, nullptr);
  ASSERT_GT(wake->GetLayerCount(), 0);
  EXPECT_EQ(wake->GetParent(), ship);

  ship->SendMsg(VIS_MSG_USER_SHIP_FULLSAILS);
  float last = -1.0f;
  for (int i = 0; i < 120; ++i) {
    Frame();
    const float expected = movement->GetCurrentSpeed() / movement->GetSpeedFullSails();
    for (int l = 0; l < wake->GetLayerCount(); ++l)
      EXPECT_NEAR(wake->GetLayer(l)->GetEmissionIntensity(), expected, 1e-5f) << i;
    EXPECT_GE(expected, last);
    last = expected;
  }
  EXPECT_GT(last, 0.0f);
  // The wake is parented to the ship and ends at its position after two seconds of sailing.
  EXPECT_TRUE(wake->GetPosition().IsEqual(ship->GetPosition(), 1e-3f));

  // Paused with the game.
  PauseManager::GetInstance()->SetGamePause(true);
  Frame();
  EXPECT_TRUE(wake->IsPaused());
  PauseManager::GetInstance()->SetGamePause(false);
  Frame();
  EXPECT_FALSE(wake->IsPaused());
}

// A hull without a maximum has no band to smoke in, and a ship that cannot move
// leaves no wake (no division by a zero maximum or top speed).
TEST_F(ShipFXTest, NoSmokeWithoutAHullMaximumAndNoWakeWithoutATopSpeed) {
  ShipEntity* ship = MakeShip("Moored", 2, VisVector_cl(0, 0, 0));
  // The maximum is set to 0 before the current value, so the hull reads 0 of 0 when the smoke
  // message arrives.
  ship->GetStats()->GetHull().SetMaximum(0);
  ship->GetStats()->GetHull().SetCurrent(0);
  ship->AddComponent(new ShipSailComponent());
  auto* movement = new ShipMovementComponent();
  ship->AddComponent(movement);
  ShipFXComponent* fx = AddFX(ship);
  ship->SendMsg(VIS_MSG_USER_SHIP_UNDER_50_HULL);
  EXPECT_EQ(fx->GetDamageSmoke(), nullptr);

  // The top speed is zeroed after the components are built. The wake must still exist, and every
  // layer reports 0 rather than the result of a division by zero.
  movement->SetSpeedFullSails(0.0f);
  ship->SendMsg(VIS_MSG_USER_SHIP_FULLSAILS);
  Frame();
  VisParticleEffect_cl* wake = fx->GetSternWake();
  ASSERT_NE(wake, nullptr);
  for (int l = 0; l < wake->GetLayerCount(); ++l) EXPECT_EQ(wake->GetLayer(l)->GetEmissionIntensity(), 0.0f);
}

TEST_F(ShipFXTest, MistComesWithTheFirstMessageAndKeepsRunning) {
  ShipEntity* ship = MakeShip("Ghost", 2, VisVector_cl(10, 20, 0));
  ShipFXComponent* fx = AddFX(ship);
  EXPECT_EQ(fx->GetMist(), nullptr);
  ship->SendMsg(36);
  VisParticleEffect_cl* mist = fx->GetMist();
  ASSERT_NE(mist, nullptr);
  EXPECT_TRUE(mist->GetPosition().IsEqual(VisVector_cl(17.5f, 20, 0), 1e-4f));
  EXPECT_EQ(mist->GetParent(), ship);
  ASSERT_EQ(RunningLayers(mist).size(), (size_t)mist->GetLayerCount());
  // Ticking one second moves layer 0's time forward. An unchanged time after the next message
  // shows the layer was not restarted.
  mist->Tick(1.0f);
  const double time = mist->GetLayer(0)->GetTime();
  // Every frame's message leaves the running layers as they are.
  ship->SendMsg(36);
  EXPECT_EQ(fx->GetMist(), mist);
  EXPECT_DOUBLE_EQ(mist->GetLayer(0)->GetTime(), time);
  // A layer stopped from outside is running again after the next message, so the message restarts
  // only layers that are not running.
  mist->GetLayer(0)->Stop();
  ship->SendMsg(36);
  EXPECT_TRUE(mist->GetLayer(0)->IsRunning());
}

TEST_F(ShipFXTest, AFiredCannonFlashesAtItsMuzzle) {
  ShipEntity* ship = MakeShip("Gunner", 2, VisVector_cl(0, 0, 0));
  AddFX(ship);
  const size_t before = Effects("cannon_fire_01").size();
  // As the checks below show, the flash takes its position from the first three floats and its
  // orientation x from the fifth.
  const float fired[8] = {3, 4, 5, 1, 90, 0, 0, 0};
  ship->MessageFunction(VIS_MSG_USER_CANNON_FIRED, reinterpret_cast<INT_PTR>(fired), 0);
  const std::vector<VisParticleEffect_cl*> flashes = Effects("cannon_fire_01");
  ASSERT_EQ(flashes.size(), before + 1);
  VisParticleEffect_cl* flash = flashes.back();
  EXPECT_TRUE(flash->GetPosition().IsEqual(VisVector_cl(3, 4, 5), 1e-5f));
  EXPECT_NEAR(flash->GetOrientation().x, 90.0f, 1e-3f);
  // The flash removes itself when it finishes, so nothing has to hold or release it.
  EXPECT_TRUE(flash->GetRemoveWhenFinished());
}

// Each pass makes a fresh ship and takes its counts just before the hit. The plain and critical
// hits must each add one hull sound and one spark effect at the hit position, and throw one to
// four pieces.
TEST_F(ShipFXTest, HullHitsSparkSoundAndThrowDebris) {
  for (const bool critical : {false, true}) {
    SCOPED_TRACE(critical ? "critical" : "plain");
    ShipEntity* ship = MakeShip(critical ? "Crit" : "Plain", 2, VisVector_cl(0, 0, 0));
    AddFX(ship);
    const char* sparks = critical ? "critical_hit" : "hit_hull";
    const size_t effects = Effects(sparks).size();
    const int sounds = HullSounds();
    const int debris = Debris();
    MsgPosOri hit;
    hit.position = VisVector_cl(2, 3, 4);
    hit.orientation = VisVector_cl(30, 10, 0);
    hit.direction = VisVector_cl(0, 1, 0);
    ship->MessageFunction(critical ? VIS_MSG_USER_SHIP_HIT_HULL_CRITICAL : VIS_MSG_USR_SHIP_HIT_HULL,
                          reinterpret_cast<INT_PTR>(&hit), 0);
    EXPECT_EQ(HullSounds(), sounds + 1);
    const std::vector<VisParticleEffect_cl*> made = Effects(sparks);
    ASSERT_EQ(made.size(), effects + 1);
    EXPECT_TRUE(made.back()->GetPosition().IsEqual(hit.position, 1e-5f));
    EXPECT_TRUE(made.back()->GetHandleWhenVisible());
    const int thrown = Debris() - debris;
    EXPECT_GE(thrown, 1);
    EXPECT_LE(thrown, 4);
    // This loop walks all debris, including the first pass's pieces, so every piece ever thrown
    // must carry the "Debris" key, half scale and a rigid body.
    for (VisBaseEntity_cl* bit : EntitiesOf("DebrisEntity")) {
      EXPECT_STREQ(bit->GetEntityKey(), "Debris");
      EXPECT_TRUE(bit->GetScaling().IsEqual(VisVector_cl(0.5f, 0.5f, 0.5f), 1e-6f));
      EXPECT_NE(bit->GetComponentOfType(vPhysXRigidBody::GetClassTypeId()), nullptr);
    }
  }
}

// Wreckage meets nothing: it flies through other wreckage and through the ground,
// down to the sea, where it loses its body.
TEST_F(ShipFXTest, ThrownDebrisPassesThroughOtherDebrisAndTheGroundIntoTheSea) {
  // The module lives on the stack and is installed as the global instance. It must be uninstalled
  // at the end, before it goes out of scope.
  vPhysXModule physics;
  vPhysXModule::SetInstance(&physics);
  physics.SetPhysicsTickCount(60, 8);
  Vision::World.SetFlatTerrain(2.0f);
  ShipFXComponent* fx = AddFX(MakeShip("Wreck", 2, VisVector_cl(0, 50, 0)));
  // Two bursts thrown at each other, each of pieces that start in one another.
  fx->ThrowDebris(VisVector_cl(-3, 0, 12), VisVector_cl(6, 0, 0), VisVector_cl(1, 1, 1));
  const std::vector<VisBaseEntity_cl*> fromLeft = EntitiesOf("DebrisEntity");
  fx->ThrowDebris(VisVector_cl(3, 0, 12), VisVector_cl(-6, 0, 0), VisVector_cl(1, 1, 1));
  std::vector<VisBaseEntity_cl*> fromRight;
  for (VisBaseEntity_cl* bit : EntitiesOf("DebrisEntity"))
    if (std::find(fromLeft.begin(), fromLeft.end(), bit) == fromLeft.end()) fromRight.push_back(bit);
  // Each step runs the physics, fetches its results, and only then runs the game frame, so
  // entities see the new body positions.
  const auto step = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      physics.OnRunPhysics(kStep);
      physics.FetchPhysicsResults();
      Frame();
    }
  };
  step(60);
  for (VisBaseEntity_cl* bit : fromLeft) EXPECT_NEAR(bit->GetPosition().x, 3.0f, 0.05f);
  for (VisBaseEntity_cl* bit : fromRight) EXPECT_NEAR(bit->GetPosition().x, -3.0f, 0.05f);
  // After three more seconds every piece must have fallen through the ground at height 2 to z ≤ 0
  // and have lost its rigid body.
  step(180);
  for (VisBaseEntity_cl* bit : EntitiesOf("DebrisEntity")) {
    EXPECT_LE(bit->GetPosition().z, 0.0f);
    EXPECT_EQ(bit->GetComponentOfType(vPhysXRigidBody::GetClassTypeId()), nullptr);
  }
  // Entities, terrain and the physics instance are cleared here because this test set them up
  // itself.
  Vision::Game.RemoveAllEntities();
  Vision::World.ClearTerrain();
  vPhysXModule::SetInstance(nullptr);
}

// Forty throws must produce every count from 1 to 4, and all the pieces together must use exactly
// two meshes. A zero size vector then throws nothing.
TEST_F(ShipFXTest, ThrownDebrisIsBarrelsAndPlanksOneToFourAtATime) {
  ShipEntity* ship = MakeShip("Wreck", 2, VisVector_cl(0, 0, 0));
  ShipFXComponent* fx = AddFX(ship);
  std::set<int> counts;
  std::set<std::string> models;
  for (int i = 0; i < 40; ++i) {
    const int before = Debris();
    fx->ThrowDebris(VisVector_cl(1, 1, 1), VisVector_cl(0, 0, 3), VisVector_cl(1, 1, 1));
    counts.insert(Debris() - before);
  }
  for (VisBaseEntity_cl* bit : EntitiesOf("DebrisEntity")) models.insert(bit->GetMeshFileName());
  EXPECT_EQ(counts, (std::set<int>{1, 2, 3, 4}));
  EXPECT_EQ(models.size(), 2u);
  // Wreckage of no size is not made.
  const int before = Debris();
  fx->ThrowDebris(VisVector_cl(1, 1, 1), VisVector_cl(0, 0, 3), VisVector_cl(0, 0, 0));
  EXPECT_EQ(Debris(), before);
}

// Two contacts arrive before any frame passes, as one collision. Together they make one sound and
// one burst, and they set a cooldown between 500 and 1500.
TEST_F(ShipFXTest, ContactsOfOneCollisionMakeOneSoundAndOneBurst) {
  ShipEntity* ship = MakeShip("Rammer", 2, VisVector_cl(0, 0, 0));
  ShipFXComponent* fx = AddFX(ship);
  const int sounds = HullSounds();
  const size_t splinters = Effects("collision").size();
  const int debris = Debris();
  Contact(ship, ContactAt(VisVector_cl(5, 0, 2)));
  Contact(ship, ContactAt(VisVector_cl(5, 1, 2)));
  EXPECT_EQ(HullSounds(), sounds + 1);
  EXPECT_EQ(Effects("collision").size(), splinters + 1);
  EXPECT_GE(Debris() - debris, 1);
  EXPECT_LE(Debris() - debris, 4);
  EXPECT_GE(fx->GetCollisionCooldown(), 500.0f);
  EXPECT_LE(fx->GetCollisionCooldown(), 1500.0f);

  // The next collision is heard once the cooldown ran out.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_GT(fx->GetCollisionCooldown(), 0.0f);
  int heard = HullSounds();
  Contact(ship, ContactAt(VisVector_cl(5, 0, 2)));
  EXPECT_EQ(HullSounds(), heard);
  for (int i = 0; i < 120 && fx->GetCollisionCooldown() > 0.0f; ++i) Frame();
  EXPECT_EQ(fx->GetCollisionCooldown(), 0.0f);
  heard = HullSounds();
  Contact(ship, ContactAt(VisVector_cl(5, 0, 2)));
  EXPECT_EQ(HullSounds(), heard + 1);
  EXPECT_EQ(Effects("collision").size(), splinters + 2);
}

// A sinking ship still makes the splinter burst and debris on contact, but plays no hull sound.
TEST_F(ShipFXTest, ASinkingShipsContactsSplinterWithoutASound) {
  ShipEntity* ship = MakeShip("Sinker", 2, VisVector_cl(0, 0, 0));
  AddFX(ship);
  BattleOf(ship)->StartSinking(1.0f, true);
  ASSERT_TRUE(BattleOf(ship)->IsSinking());
  const int sounds = HullSounds();
  const size_t splinters = Effects("collision").size();
  const int debris = Debris();
  Contact(ship, ContactAt(VisVector_cl(5, 0, 2)));
  EXPECT_EQ(HullSounds(), sounds);
  EXPECT_EQ(Effects("collision").size(), splinters + 1);
  EXPECT_GT(Debris(), debris);
}

// The second participant is a rigid body on a DebrisEntity. Such a contact makes no sound or
// debris and leaves the cooldown at 0, so wreckage cannot block a real collision.
TEST_F(ShipFXTest, ContactsWithDebrisAreIgnored) {
  ShipEntity* ship = MakeShip("Rammer", 2, VisVector_cl(0, 0, 0));
  ShipFXComponent* fx = AddFX(ship);
  VisBaseEntity_cl* wreck = Vision::Game.CreateEntity("DebrisEntity", VisVector_cl(5, 0, 2));
  auto* body = new vPhysXRigidBody();
  body->Initialize();
  ASSERT_TRUE(wreck->AddComponent(body));
  vPhysXContactRecord contact = ContactAt(VisVector_cl(5, 0, 2));
  contact.participant[1].pObject = body;
  const int sounds = HullSounds();
  const int debris = Debris();
  Contact(ship, contact);
  EXPECT_EQ(HullSounds(), sounds);
  EXPECT_EQ(Debris(), debris);
  EXPECT_EQ(fx->GetCollisionCooldown(), 0.0f);
}

// Smoke and mist are created first so all three effects exist. The smart pointers keep them alive
// after the component lets go, so IsFinished and GetParent can still be read.
TEST_F(ShipFXTest, SinkingReleasesSmokeMistAndWake) {
  ShipEntity* ship = MakeShip("Sinker", 2, VisVector_cl(0, 0, 0));
  ShipFXComponent* fx = AddFX(ship);
  ship->GetStats()->GetHull().SetCurrent(20);
  ship->SendMsg(VIS_MSG_USER_SHIP_UNDER_50_HULL);
  ship->SendMsg(36);
  std::vector<VisParticleEffect_cl*> effects = {fx->GetDamageSmoke(), fx->GetMist(), fx->GetSternWake()};
  std::vector<VSmartPtr<VisParticleEffect_cl>> held(effects.begin(), effects.end());
  for (VisParticleEffect_cl* effect : effects) ASSERT_NE(effect, nullptr);
  ship->SendMsg(VIS_MSG_USER_SHIP_SINK);
  EXPECT_EQ(fx->GetDamageSmoke(), nullptr);
  EXPECT_EQ(fx->GetMist(), nullptr);
  EXPECT_EQ(fx->GetSternWake(), nullptr);
  for (VisParticleEffect_cl* effect : effects) {
    EXPECT_TRUE(effect->IsFinished());
    EXPECT_EQ(effect->GetParent(), nullptr);
  }
  // The wake is not updated any more.
  Frame();
}

// The FX volume of 0.5 times the requested 0.8 gives the expected 0.4. The new instance is found
// at index `before`, the old count, with its 3D fade range of 10 to 400.
TEST_F(ShipFXTest, HullSoundsPlayAtTheEffectsVolume) {
  ShipEntity* ship = MakeShip("Sounder", 2, VisVector_cl(0, 0, 0));
  ShipFXComponent* fx = AddFX(ship);
  SoundManager::GetInstance()->SetFXVolume(0.5f);
  for (const bool critical : {false, true}) {
    const int before = VSoundManager::GlobalManager().GetInstanceCount();
    const bool played = critical ? fx->PlaySoundHitHullCritical(VisVector_cl(1, 2, 3), 0.8f)
                                 : fx->PlaySoundHitHull(VisVector_cl(1, 2, 3), 0.8f);
    ASSERT_TRUE(played);
    ASSERT_EQ(VSoundManager::GlobalManager().GetInstanceCount(), before + 1);
    VSoundObject* sound = VSoundManager::GlobalManager().GetInstance(before);
    EXPECT_NEAR(sound->GetVolume(), 0.4f, 1e-5f);
    EXPECT_FLOAT_EQ(sound->Get3DFadeNear(), 10.0f);
    EXPECT_FLOAT_EQ(sound->Get3DFadeFar(), 400.0f);
    EXPECT_TRUE(sound->IsPlaying());
  }
}

}  // namespace
