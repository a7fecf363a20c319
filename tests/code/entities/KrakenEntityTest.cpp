// The kraken and its tentacles: the body's idle loop and growl, tentacles made by
// script, their rise, strike, dive and death, cannon fire, and the strike's damage
// to the player's ship (message 32).
#include "components/CannonBallComponent.h"
#include "components/ShipBattleComponent.h"
#include "entities/FSM/TentacleStates.h"
#include "entities/KrakenEntity.h"
#include "entities/KrakenTentacleEntity.h"
#include "entities/ProjectileEntity.h"
#include "entities/ShipStats.h"
#include "support/MessageRecorder.h"
#include "support/SeaPhysicsTestWorld.h"

#include <algorithm>
#include "support/SoundTestEnvironment.h"

#include "Managers/AchievementManager.h"
#include "Managers/SoundManager.h"

#include "engine/core/VTransitionStateMachine.h"
#include "engine/core/VisAnimConfig.h"
#include "engine/core/VisAnimSequence.h"
#include "engine/core/VisParticleEffect.h"
#include "engine/core/VisParticleEffectFile.h"
#include "engine/core/VisParticleGroupManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Id of the message a tentacle's strike sends to the player's ship; the tests count it with a
// recorder and also send it by hand.
const int kMsgKrakenHit = 32;

// Each test gets a still player sloop at the origin and a kraken at (100, 0, 0), so a tentacle
// offset by (-100, 4, 0) from the kraken lands four units from the ship.
class KrakenEntityTest : public SeaPhysicsTestWorld {
 protected:
  void SetUp() override {
    SeaPhysicsTestWorld::SetUp();
    // The final true makes this sloop the player entity, as the next assertion checks; the
    // strike's damage and message 32 go to that ship.
    player = StillSloop("Player", 1, VisVector_cl(0, 0, 0), 0.0f, true);
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(GameManager::GetInstance()->GetPlayerEntity(), player);
    // CreateEntity returns the engine base type; the cast holds because the class is named
    // "KrakenEntity".
    kraken = static_cast<KrakenEntity*>(
        Vision::Game.CreateEntity("KrakenEntity", VisVector_cl(100, 0, 0), "Models\\Nature\\Fauna\\Kraken.model"));
    ASSERT_NE(kraken, nullptr);
  }

  // Names the animation state active in the tentacle's transition machine, or an empty string when
  // there is no machine or no active state, so EXPECT_STREQ never meets null.
  static const char* Playing(KrakenTentacleEntity* tentacle) {
    VTransitionStateMachine* machine = tentacle->GetTransitionStateMachine();
    return machine && machine->GetActiveStateName() ? machine->GetActiveStateName() : "";
  }
  // The gameplay state machine, apart from the animation one; its states are singletons, so tests
  // compare them by pointer.
  static State<KrakenTentacleEntity>* Current(KrakenTentacleEntity* tentacle) {
    return tentacle->GetStateMachine()->GetCurrentState();
  }
  // Counts the live particle effects whose source file name equals the given name exactly; effects
  // with no source are skipped, and each match adds the bool as 0 or 1.
  static int EffectsOf(const char* file) {
    int n = 0;
    VisParticleGroupManager_cl& particles = VisParticleGroupManager_cl::GlobalManager();
    for (int i = 0; i < particles.GetEffectCount(); ++i) {
      VisParticleEffect_cl* e = particles.GetEffect(i);
      n += e->GetSourceEffect() && std::string(e->GetSourceEffect()->GetFilename()) == file;
    }
    return n;
  }

  ShipEntity* player = nullptr;
  KrakenEntity* kraken = nullptr;
};

TEST_F(KrakenEntityTest, TheScriptMakesScaledTentaclesWithTheirTransitionTable) {
  SetGlobalObject("kraken", kraken);
  // Run returns the script error, so an empty string means success; the position is taken from the
  // kraken, (100, 0, 0) + (-100, 4, 0) = (0, 4, 0), as the position check below shows.
  EXPECT_EQ(Run("tentacle = kraken:CreateTentacle(Vector(-100, 4, 0))"), "");
  ASSERT_EQ(kraken->GetTentacles().size(), 1u);
  KrakenTentacleEntity* tentacle = kraken->GetTentacles()[0];
  EXPECT_TRUE(tentacle->GetPosition().IsEqual(VisVector_cl(0, 4, 0), 1e-4f));
  // Only x and z are checked.
  EXPECT_FLOAT_EQ(tentacle->GetScaling().x, 0.45f);
  EXPECT_FLOAT_EQ(tentacle->GetScaling().z, 0.45f);
  EXPECT_STREQ(tentacle->GetMeshFileName(), "Models\\Nature\\Fauna\\Tentacle.model");
  EXPECT_EQ(tentacle->GetKraken(), kraken);
  EXPECT_EQ(tentacle->GetTraceAccuracy(), VIS_TRACEACC_POLYGONS);
  ASSERT_NE(tentacle->GetTransitionStateMachine(), nullptr);
  const VTransitionTable_cl* table = tentacle->GetTransitionStateMachine()->GetTransitionTable();
  ASSERT_NE(table, nullptr);
  // Every one of these six animation states must exist in the tentacle's table.
  for (const char* state : {"Tentacle_Raise2", "Tentacle_Idle", "Tentacle_Threat", "Tentacle_Hit", "Tentacle_Dive2",
                            "Tentacle_Cut"})
    EXPECT_NE(table->FindState(state), nullptr) << state;
  // A new tentacle starts hidden and invisible.
  EXPECT_EQ(Current(tentacle), TentacleHideState::GetInstance());
  EXPECT_EQ(tentacle->GetVisibleBitmask(), 0u);
  // The script global was set by the call above.
  EXPECT_TRUE(Number("tentacle ~= nil and 1 or 0") == 1.0);

  // The first two calls pass a bad position; the last two use a dot call, so the first argument,
  // not the kraken, is taken as self.
  const struct {
    const char* code;
    const char* message;
  } errors[] = {
      {"kraken:CreateTentacle(5)", "Expected VisVector_cl"},
      {"kraken:CreateTentacle()", "Expected VisVector_cl"},
      {"kraken.CreateTentacle(7, Vector(0, 0, 0))", "Expected native object of type KrakenEntity*"},
      {"kraken.CreateTentacle(nil, Vector(0, 0, 0))", "Expected native object of type KrakenEntity*"},
  };
  for (const auto& e : errors) {
    const std::string error = Run(e.code);
    EXPECT_NE(error.find(e.message), std::string::npos) << e.code << ": " << error;
  }
  // The failing calls added no tentacle to the one made earlier.
  EXPECT_EQ(kraken->GetTentacles().size(), 1u) << "a failed call makes nothing";
}

// The kraken's script class lies under BaseEntity's, but the kraken is no BaseEntity:
// those methods are offered and refuse it, the engine entity's still serve it.
TEST_F(KrakenEntityTest, BaseEntityMethodsRefuseTheKraken) {
  // The key lets the GetKey call at the end show that engine entity methods still work on the
  // kraken.
  kraken->SetEntityKey("Kraken");
  SetGlobalObject("kraken", kraken);
  for (const char* method : {"GetNation", "SetMeshFile", "GetSave"}) {
    EXPECT_TRUE(Bool(std::string("type(kraken.") + method + ") == 'function'")) << method;
    // Passing the kraken as self must fail the BaseEntity check on argument 1.
    const std::string error = Run(std::string("kraken.") + method + "(kraken, 'x')");
    EXPECT_NE(error.find("bad argument #1 to '" + std::string(method) +
                         "' (Expected native object of type BaseEntity*)"),
              std::string::npos)
        << method << ": " << error;
  }
  EXPECT_EQ(String("kraken:GetKey()"), "Kraken");
}

TEST_F(KrakenEntityTest, TheBodyIdlesAndGrowlsWhileAlive) {
  SoundTestEnvironment audio;
  SoundManager* sound = SoundManager::GetInstance();
  sound->AddSFXSound(SOUND_SFX_KRAKEN_IDLE, "sounds\\kraken_idle.wav", false, true, 0.0f);
  // The first update starts the looped idle animation and the idle growl.
  Step();
  VisSkeletalAnimControl_cl* idle = kraken->GetIdleControl();
  ASSERT_NE(idle, nullptr);
  EXPECT_STREQ(idle->GetSequence()->GetName(), "Idle");
  EXPECT_TRUE(idle->IsLooped());
  EXPECT_TRUE(kraken->GetAnimConfig()->GetFlags() & VANIMCFG_FLAG_REFRESH);
  EXPECT_TRUE(sound->IsSFXPlaying(SOUND_SFX_KRAKEN_IDLE));
  Step();
  // A second update must not start a new control.
  EXPECT_EQ(kraken->GetIdleControl(), idle) << "started once";

  kraken->SetAlive(false);
  // StepUntil returns the frames taken, up to 180; the growl is still playing on the frame the
  // kraken dies, so the count is positive.
  EXPECT_GT(StepUntil([&] { return !sound->IsSFXPlaying(SOUND_SFX_KRAKEN_IDLE); }, 180), 0);
  EXPECT_FALSE(sound->IsSFXPlaying(SOUND_SFX_KRAKEN_IDLE)) << "faded out";
  // Coming back to life restarts the growl within one update.
  kraken->SetAlive(true);
  Step();
  EXPECT_TRUE(sound->IsSFXPlaying(SOUND_SFX_KRAKEN_IDLE));
  // The looped growl is stopped by hand before the audio environment goes out of scope.
  sound->StopSFXSound(SOUND_SFX_KRAKEN_IDLE, false);
}

// A tentacle beside the player's ship: hidden and deaf to cannon fire until it rises,
// one strike per attack, dead at 0 hit points on its next update, gone 7.5 s later.
TEST_F(KrakenEntityTest, ATentacleRisesStrikesOnceAndDiesUnderFire) {
  MessageRecorder* heard = new MessageRecorder();
  player->AddComponent(heard);
  // At (300, 0, 0), 300 from the ship, this tentacle stays hidden while the near one rises.
  KrakenTentacleEntity* far = kraken->CreateTentacle(VisVector_cl(200, 0, 0));  // 300 from the ship
  KrakenTentacleEntity* tentacle = kraken->CreateTentacle(VisVector_cl(-100, 4, 0));
  ASSERT_NE(tentacle, nullptr);
  // A hidden tentacle ignores hits, so its hit points stay at the start value.
  tentacle->TakeHit(50);
  EXPECT_EQ(tentacle->GetHitPoints(), KrakenTentacleEntity::kStartHitPoints) << "hidden";

  // One update is enough for the near tentacle to begin rising.
  Step();
  ASSERT_EQ(Current(tentacle), TentacleRiseState::GetInstance());
  EXPECT_STREQ(Playing(tentacle), "Tentacle_Raise2");
  EXPECT_EQ(Current(far), TentacleHideState::GetInstance());
  EXPECT_EQ(tentacle->GetVisibleBitmask(), 0u) << "still under water";
  // The rising tentacle shows itself after 0.5 s in the state.
  StepUntil([&] { return tentacle->GetVisibleBitmask() != 0; }, 60);
  EXPECT_NEAR(tentacle->GetTimeInState(), 0.5f, 1e-3f);
  StepUntil([&] { return Current(tentacle) != TentacleRiseState::GetInstance(); }, 240);
  ASSERT_EQ(Current(tentacle), TentacleIdleState::GetInstance());
  EXPECT_STREQ(Playing(tentacle), "Tentacle_Idle");

  // Snapshot for the strike: the expected loss is max(1, 4 - armour), e.g. 3 at armour 1 and 1 at
  // armour 5 or more.
  const int hull = player->GetStats()->GetHull().GetCurrent();
  const int armour = player->Components<ShipBattleComponent>()->GetArmor();
  StepUntil([&] { return Current(tentacle) == TentacleAttackState::GetInstance(); }, 600);
  ASSERT_EQ(Current(tentacle), TentacleAttackState::GetInstance());
  EXPECT_STREQ(Playing(tentacle), "Tentacle_Threat");
  StepUntil([&] { return Current(tentacle) != TentacleAttackState::GetInstance(); }, 600);
  EXPECT_EQ(Current(tentacle), TentacleIdleState::GetInstance());
  EXPECT_EQ(heard->Count(kMsgKrakenHit), 1) << "one strike per attack";
  EXPECT_EQ(player->GetStats()->GetHull().GetCurrent(), hull - std::max(1, 4 - armour));
  // The strike leaves exactly one splash effect.
  EXPECT_EQ(EffectsOf("Particles\\kraken_splash.xml"), 1);

  const int before = tentacle->GetHitPoints();
  tentacle->TakeHit(10);
  EXPECT_EQ(tentacle->GetHitPoints(), before - 10);
  // Zero hit points alone changes no state; death comes on the next update.
  tentacle->SetHitPoints(0);
  EXPECT_EQ(Current(tentacle), TentacleIdleState::GetInstance());
  Step();
  ASSERT_EQ(Current(tentacle), TentacleDieState::GetInstance());
  EXPECT_STREQ(Playing(tentacle), "Tentacle_Cut");
  // The frame count of the death until removal must be 7.5 s within two frames.
  const int frames = StepUntil([&] { return tentacle->IsRemoved(); }, 600);
  EXPECT_NEAR(frames * kStep, 7.5f, 2 * kStep);
  EXPECT_EQ(tentacle->GetVisibleBitmask(), 0u);
  // One more update lets the kraken drop the removed tentacle, leaving only the far one.
  Step();
  EXPECT_FALSE(Alive(tentacle)) << "the kraken took it away";
  ASSERT_EQ(kraken->GetTentacles().size(), 1u);
  EXPECT_EQ(kraken->GetTentacles()[0], far);
}

// Each tentacle keeps its own strike: two striking the ship together both land, and
// each only once.
TEST_F(KrakenEntityTest, TwoTentaclesStrikingTogetherEachLandOnce) {
  MessageRecorder* heard = new MessageRecorder();
  player->AddComponent(heard);
  // Both tentacles stand at the same spot, so they rise and go idle on the same frames.
  KrakenTentacleEntity* one = kraken->CreateTentacle(VisVector_cl(-100, 4, 0));
  KrakenTentacleEntity* two = kraken->CreateTentacle(VisVector_cl(-100, 4, 0));
  StepUntil([&] { return Current(one) == TentacleIdleState::GetInstance(); }, 600);
  ASSERT_EQ(Current(two), TentacleIdleState::GetInstance());
  for (KrakenTentacleEntity* tentacle : {one, two}) {
    // Each is forced into attack and given the same delay, so their strikes fall together.
    tentacle->GetStateMachine()->ChangeState(TentacleAttackState::GetInstance());
    ASSERT_EQ(Current(tentacle), TentacleAttackState::GetInstance());
    tentacle->SetAttackDelay(1.0f);
  }
  StepUntil([&] { return Current(one) != TentacleAttackState::GetInstance(); }, 600);
  EXPECT_EQ(Current(two), TentacleIdleState::GetInstance());
  // Two messages, one per tentacle, none repeated.
  EXPECT_EQ(heard->Count(kMsgKrakenHit), 2);
}

// A tentacle the world frees before its death has run its course (a script, the
// scene's end) leaves the kraken's list at once, and the splash of its strike ends
// with it; the kraken thinks on with the rest.
TEST_F(KrakenEntityTest, ATentacleFreedElsewhereLeavesTheKrakensList) {
  KrakenTentacleEntity* gone = kraken->CreateTentacle(VisVector_cl(-100, 4, 0));
  KrakenTentacleEntity* kept = kraken->CreateTentacle(VisVector_cl(200, 0, 0));
  VisParticleEffectFile_cl* file = VisParticleGroupManager_cl::GlobalManager().LoadFromFile("Particles\\kraken_splash.xml");
  ASSERT_NE(file, nullptr);
  // The splash is attached to the tentacle to be freed, to show that freeing it ends the splash.
  VSmartPtr<VisParticleEffect_cl> splash = file->CreateParticleEffectInstance(gone->GetPosition(), VisVector_cl(0, 0, 0));
  ASSERT_NE(splash.GetPtr(), nullptr);
  gone->SetSplash(splash);
  gone->Remove();
  // The entity is freed here at once, before the kraken's next update, yet the list is already
  // down to one.
  Vision::Game.FreeRemovedEntities();
  EXPECT_TRUE(splash->IsFinished()) << "its splash ends with it";
  ASSERT_EQ(kraken->GetTentacles().size(), 1u);
  EXPECT_EQ(kraken->GetTentacles()[0], kept);
  // The kraken's next update runs with only the kept tentacle.
  Step();
  EXPECT_TRUE(Alive(kept));
  EXPECT_EQ(kraken->GetTentacles().size(), 1u);
}

// Far from the ship an idle tentacle dives after 6 s; a dive ends under water at
// once after an attack, after 7.7 s after a rise, and after 4.7 s otherwise.
TEST_F(KrakenEntityTest, ADiveLastsAsLongAsTheStateBeforeItAsks) {
  typedef State<KrakenTentacleEntity> S;
  // Each case forces a path of states from hidden and gives how long the dive that follows must
  // last.
  const struct {
    const char* before;
    std::vector<S*> way;  // forced from the hidden state
    float seconds;
  } cases[] = {
      {"idle", {TentacleRiseState::GetInstance(), TentacleIdleState::GetInstance()}, 4.7f},
      {"rise", {TentacleRiseState::GetInstance(), TentacleDiveState::GetInstance()}, 7.7f},
      {"attack",
       {TentacleRiseState::GetInstance(), TentacleAttackState::GetInstance(), TentacleDiveState::GetInstance()},
       0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    // At (400, 0, 0) the tentacle is too far to attack, so an idle one dives on its own; each case
    // makes a new tentacle.
    KrakenTentacleEntity* tentacle = kraken->CreateTentacle(VisVector_cl(300, 0, 0));  // 400 from the ship
    for (S* state : c.way) tentacle->GetStateMachine()->ChangeState(state);
    // Only the idle case arrives idle and must first wait the 6 s before its dive.
    if (Current(tentacle) == TentacleIdleState::GetInstance()) {
      const int idle = StepUntil([&] { return Current(tentacle) != TentacleIdleState::GetInstance(); }, 600);
      EXPECT_NEAR(idle * kStep, 6.0f, 1.5f * kStep);
    }
    ASSERT_EQ(Current(tentacle), TentacleDiveState::GetInstance());
    EXPECT_STREQ(Playing(tentacle), "Tentacle_Dive2");
    const int frames = StepUntil([&] { return Current(tentacle) != TentacleDiveState::GetInstance(); }, 600);
    EXPECT_EQ(Current(tentacle), TentacleHideState::GetInstance());
    // The dive's length in frames must match the case within one and a half frames.
    EXPECT_NEAR(frames * kStep, c.seconds, 1.5f * kStep);
  }
}

// A cannon ball that strikes a risen tentacle takes 10 of its hit points and bleeds.
TEST_F(KrakenEntityTest, ACannonBallStrikingATentacleTakesTenAndBleeds) {
  KrakenTentacleEntity* tentacle = kraken->CreateTentacle(VisVector_cl(-100, 30, 0));
  StepUntil([&] { return Current(tentacle) == TentacleIdleState::GetInstance(); }, 400);
  ASSERT_EQ(Current(tentacle), TentacleIdleState::GetInstance());
  // A second sloop, not the player, fires the ball.
  ShipEntity* gunner = StillSloop("Gunner", 1, VisVector_cl(0, -20, 0));
  auto* projectile = static_cast<ProjectileEntity*>(Vision::Game.CreateEntity("ProjectileEntity", VisVector_cl(0, 20, 4)));
  projectile->SetOrientation(90.0f, 0.0f, 0.0f);
  // The gunner is set as the projectile's shooter.
  projectile->SetShooter(gunner);
  auto* ball = new CannonBallComponent();
  ASSERT_TRUE(projectile->AddComponent(ball));
  ball->Fire();
  // The ball is gone within 120 frames once it has struck.
  StepUntil([&] { return !Alive(projectile); }, 120);
  EXPECT_FALSE(Alive(projectile));
  // The hit takes exactly 10 from a full tentacle.
  EXPECT_EQ(tentacle->GetHitPoints(), KrakenTentacleEntity::kStartHitPoints - 10);
  EXPECT_EQ(EffectsOf("Particles\\kraken_bleed.xml"), 1);
}

// Message 32: the kraken's damage under the ship's hit rules (armour, at least 1).
TEST_F(KrakenEntityTest, AStrikeHurtsTheShipByTheKrakensHitDamage) {
  ShipBattleComponent* battle = player->Components<ShipBattleComponent>();
  // Armour 1 holds for every case below.
  battle->SetArmor(1);
  // A plain engine entity, to show that a sender other than the kraken does no damage.
  VisBaseEntity_cl* rock = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0));
  // Loss at armour 1: 4 gives 3, 0.4 gives at least 1, 9.9 gives 8 (8.9 cut down), and a null or
  // non-kraken sender gives 0.
  const struct {
    const char* damage;
    VisObject3D_cl* sender;
    int loss;
  } cases[] = {
      {"4", kraken, 3},
      {"0.4", kraken, 1},
      {"9.9", kraken, 8},
      {"4", nullptr, 0},
      {"4", rock, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    kraken->SetVariable("m_fTentacleHitDamage", c.damage);
    const int hull = player->GetStats()->GetHull().GetCurrent();
    // The sender's pointer is the message's first parameter.
    player->MessageFunction(kMsgKrakenHit, reinterpret_cast<INT_PTR>(c.sender), 0);
    EXPECT_EQ(hull - player->GetStats()->GetHull().GetCurrent(), c.loss);
  }

  // A lethal strike sinks the ship with no shooter behind it and no achievement.
  player->GetStats()->GetHull().SetCurrent(2);
  kraken->SetVariable("m_fTentacleHitDamage", "4");
  // With the hull at 2, a loss of 3 sinks the ship.
  player->MessageFunction(kMsgKrakenHit, reinterpret_cast<INT_PTR>(kraken), 0);
  EXPECT_TRUE(battle->IsSinking());
  EXPECT_EQ(battle->GetLatestShooter(), nullptr);
  AchievementManager* achievements = AchievementManager::GetInstance();
  float value = 0.0f;
  // None of these achievements got a value from the kraken's kill.
  for (int id : {1, 22, 24}) EXPECT_FALSE(achievements->GetValue(id, value)) << id;
  EXPECT_FALSE(achievements->IsUnlocked(25));
  // Resets the singleton so later tests start without these achievements.
  AchievementManager::CleanInstance();
}

}  // namespace
