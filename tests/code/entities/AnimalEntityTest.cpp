// Birds: their targets (towns at sea and on the world map, else the player), their
// steering, pooping near the target, and the "AnimalEntity" script class.
#include "Managers/TownManager.h"
#include "Managers/WildLifeManager.h"
#include "entities/AnimalEntity.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/TownEntity.h"
#include "support/NavalScenario.h"
#include "support/ScriptBindingFixture.h"

#include "engine/core/VisAnimConfig.h"
#include "engine/core/VisAnimSequence.h"
#include "engine/core/VisParticleGroupManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Each test runs with fixed 0.25 s frames, two warring nations at sea, and the source tree's data
// folder for models and scripts; TearDown removes entities and effects before deleting the
// managers.
class AnimalEntityTest : public ScriptBindingFixture {
 protected:
  // Worked: 8 frames of kStep make the 2 s between poops.
  static constexpr float kStep = 0.25f;

  void SetUp() override {
    ScriptBindingFixture::SetUp();
    Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data");
    // Fixed frames of kStep let the tests count frames as time.
    naval_scenario::StartFixedStep(20241211u, kStep);
    naval_scenario::AddWarringNations("None", "Enemy");  // at sea
  }
  void TearDown() override {
    Vision::Game.RemoveAllEntities();
    VisParticleGroupManager_cl::GlobalManager().RemoveAllEffects();
    TownManager::CleanInstance();
    WildLifeManager::CleanInstance();
    naval_scenario::CleanBattleManagers();
    naval_scenario::EndFixedStep();
    ScriptBindingFixture::TearDown();
  }

  // Far out of the bundled world map, whose towns the town manager brings in too.
  static VisVector_cl Far(const VisVector_cl& at) { return at + VisVector_cl(8000, 8000, 0); }

  // Creates the bird with the seagull model at Far(at); every helper offsets by Far, so test
  // positions are relative to the same far point.
  AnimalEntity* Bird(const VisVector_cl& at) {
    return static_cast<AnimalEntity*>(
        Vision::Game.CreateEntity("AnimalEntity", Far(at), "models\\fauna\\seagull.model"));
  }
  TownEntity* WorldTown(const VisVector_cl& at) {
    auto* town = static_cast<TownEntity*>(Vision::Game.CreateEntity("TownEntity", Far(at)));
    // Initialize runs after the town exists, so the town manager's pass includes it.
    TownManager::GetInstance()->Initialize();
    return town;
  }
  ShipEntity* PlayerShip(const VisVector_cl& at) {
    auto* ship = static_cast<ShipEntity*>(Vision::Game.CreateEntity("ShipEntity", Far(at)));
    // Marks the shared m_stats as the player's and adds the ship to nation 1, after which
    // GameManager reports it as the player entity.
    m_stats.SetPlayerShip(true);
    ship->SetStats(&m_stats);
    GameManager::GetInstance()->GetNation(1)->AddShip(ship);
    return ship;
  }
  // Counts live effects made from AnimalEntity::kPoopEffect, and each must remove itself when
  // finished and run whether it is visible or not.
  static int Poops() {
    int n = 0;
    VisParticleGroupManager_cl& particles = VisParticleGroupManager_cl::GlobalManager();
    for (int i = 0; i < particles.GetEffectCount(); ++i) {
      VisParticleEffect_cl* e = particles.GetEffect(i);
      if (std::string(e->GetSourceEffect()->GetFilename()) != AnimalEntity::kPoopEffect) continue;
      EXPECT_TRUE(e->GetRemoveWhenFinished());
      EXPECT_FALSE(e->GetHandleWhenVisible());
      ++n;
    }
    return n;
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) naval_scenario::Frame();
  }

  // One stats object per test, shared by every ship PlayerShip makes.
  ShipStats m_stats;
};

TEST_F(AnimalEntityTest, NearItsTownABirdPoopsEveryTwoSeconds) {
  // The town lies 39 to the side of the bird, which flies 30 up; with speed and turn speed at 0
  // the bird stays put.
  TownEntity* town = WorldTown(VisVector_cl(39, 0, 0));
  AnimalEntity* bird = Bird(VisVector_cl(0, 0, 30));
  ASSERT_NE(bird->GetPoopEffect(), nullptr);
  for (const char* var : {"m_fSpeed", "m_fTurnSpeed"}) bird->SetVariable(var, "0");
  bird->SetVariable("m_bPooping", "TRUE");
  bird->SetVariable("m_bFindNewTargets", "FALSE");
  // The first frame sets the town as target. Frames 2 to 7 bring the time to 1.75 s without a
  // poop, the 8th frame at 2.0 s drops the first, and 8 more frames (2 s) drop the second.
  Frames(1);
  EXPECT_EQ(bird->GetTarget(), town);
  Frames(6);  // 1.75 s
  EXPECT_EQ(Poops(), 0);
  Frames(1);  // 2.0 s
  EXPECT_EQ(Poops(), 1);
  EXPECT_FLOAT_EQ(bird->GetPoopTimer(), 2.0f);
  Frames(8);
  EXPECT_EQ(Poops(), 2);

  // Pooping off: none.
  bird->SetVariable("m_bPooping", "FALSE");
  // 16 frames, 4 s, with pooping off add none.
  Frames(16);
  EXPECT_EQ(Poops(), 2);
}

// With m_bFindNewTargets a bird at its town picks anew each frame: the town again
// would be its current target, so it takes the player, and then the town again.
TEST_F(AnimalEntityTest, CloseToItsTargetABirdSwitchesBetweenTownAndPlayer) {
  TownEntity* town = WorldTown(VisVector_cl(39, 0, 0));
  ShipEntity* player = PlayerShip(VisVector_cl(0, 39, 0));
  ASSERT_EQ(GameManager::GetInstance()->GetPlayerEntity(), player);
  AnimalEntity* bird = Bird(VisVector_cl(0, 0, 30));
  for (const char* var : {"m_fSpeed", "m_fTurnSpeed"}) bird->SetVariable(var, "0");
  // FindNewTarget only returns a pick; the frames set the target.
  EXPECT_EQ(bird->FindNewTarget(), town);
  Frames(1);
  EXPECT_EQ(bird->GetTarget(), player);
  Frames(1);
  EXPECT_EQ(bird->GetTarget(), town);

  // On land there are no towns to fly to: only the player (here none on land).
  GameManager::GetInstance()->SetLocation(1);
  bird->SetTarget(nullptr);
  EXPECT_EQ(bird->FindNewTarget(), nullptr);
  GameManager::GetInstance()->SetLocation(0);
  EXPECT_EQ(bird->FindNewTarget(), town) << "the world map has towns again";
  // An inactive pick gives no target; far towns are not candidates.
  town->SetInactive(true);
  bird->SetTarget(nullptr);
  // With the town inactive and the player ship gone from its nation, nothing is left to pick.
  GameManager::GetInstance()->GetNation(1)->RemoveShip(player);
  EXPECT_EQ(bird->FindNewTarget(), nullptr);
  town->SetInactive(false);
  // At 501 the town is outside the reach searched, so nothing is found.
  town->SetPosition(Far(VisVector_cl(501, 0, 0)));
  EXPECT_EQ(bird->FindNewTarget(), nullptr);
}

TEST_F(AnimalEntityTest, ABirdTurnsTowardsItsTargetAndFliesOnAndAnInactiveOneStays) {
  TownEntity* town = WorldTown(VisVector_cl(0, 300, 0));
  AnimalEntity* bird = Bird(VisVector_cl(0, 0, 30));
  // 40 frames are 10 s; the bird must close more than 50 of the 300, while its height stays at 30.
  bird->SetVariable("m_fTurnSpeed", "90");
  bird->SetTarget(town);
  const float before = (town->GetPosition() - bird->GetPosition()).GetLength();
  Frames(40);
  EXPECT_LT((town->GetPosition() - bird->GetPosition()).GetLength(), before - 50.0f);
  EXPECT_FLOAT_EQ(bird->GetPosition().z, 30.0f) << "level flight";

  const VisVector_cl at = bird->GetPosition();
  // Over 4 frames an inactive bird does not move.
  bird->SetInactive(true);
  Frames(4);
  EXPECT_TRUE(bird->GetPosition().IsEqual(at, 1e-5f));
}

// A target the world frees (a ship sunk, a town's scene left) is forgotten: the bird
// picks a new one at its next think.
TEST_F(AnimalEntityTest, ATargetThatLeavesTheWorldIsForgotten) {
  TownEntity* town = WorldTown(VisVector_cl(0, 300, 0));
  AnimalEntity* bird = Bird(VisVector_cl(0, 0, 30));
  VisBaseEntity_cl* buoy = Vision::Game.CreateEntity("VisBaseEntity_cl", Far(VisVector_cl(0, -300, 0)));
  bird->SetTarget(buoy);
  buoy->Remove();
  // Freeing the entity, not a frame, clears the target: it is null before the next frame runs.
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(bird->GetTarget(), nullptr);
  Frames(1);
  EXPECT_EQ(bird->GetTarget(), town);
}

TEST_F(AnimalEntityTest, TheRangeTestIgnoresHeight) {
  WildLifeManager* wildlife = WildLifeManager::GetInstance();
  VisBaseEntity_cl* place = Vision::Game.CreateEntity("VisBaseEntity_cl", Far(VisVector_cl(0, 0, 0)));
  // Worked: far is 101 off in the plane; high is 100 off in the plane but 900 up. With range 100
  // and height ignored, only high qualifies, so a distance of exactly 100 counts as in range.
  AnimalEntity* far = Bird(VisVector_cl(101, 0, 0));
  AnimalEntity* high = Bird(VisVector_cl(0, 100, 900));
  for (AnimalEntity* b : {far, high}) {
    b->SetEntityKey("Seagull");
    wildlife->AddBird(b);
  }
  EXPECT_EQ(wildlife->GetAnimalFromRange(place, 100.0f, "Seagull"), high);
  // The entity key has to match as well.
  EXPECT_EQ(wildlife->GetAnimalFromRange(place, 100.0f, "Pelican"), nullptr);
}

// The bundled seagull poops: it keeps to the target it has, and within 40 of it drops
// its poop every 2 s.
TEST_F(AnimalEntityTest, TheBundledSeagullKeepsToItsTargetAndPoopsOnIt) {
  // The town at 20 is nearer than the ship at 30, yet the gull keeps the ship it was given; 7
  // frames (1.75 s) drop nothing and the 8th drops one.
  ShipEntity* ship = PlayerShip(VisVector_cl(30, 0, 0));
  TownEntity* town = WorldTown(VisVector_cl(0, 20, 0));
  AnimalEntity* gull =
      WildLifeManager::GetInstance()->CreateBird("scripts\\fauna\\seagull_01.lua", Far(VisVector_cl(0, 0, 30)));
  ASSERT_NE(gull, nullptr);
  for (const char* var : {"m_fSpeed", "m_fTurnSpeed"}) gull->SetVariable(var, "0");
  gull->SetTarget(ship);
  Frames(7);  // 1.75 s
  EXPECT_EQ(Poops(), 0);
  Frames(1);
  EXPECT_EQ(Poops(), 1);
  EXPECT_EQ(gull->GetTarget(), ship) << "not the town beside it";
  EXPECT_NE(town, nullptr);
}

// The animal's script class lies under the engine entity's, not BaseEntity's: the
// bundled bird scripts give their birds a model through the engine's own method.
TEST_F(AnimalEntityTest, BirdsHaveTheEngineEntityMethodsAndTheirScriptsAModel) {
  WildLifeManager* wildlife = WildLifeManager::GetInstance();
  for (const char* script : {"scripts\\fauna\\seagull_01.lua", "scripts\\fauna\\default_bird.lua"}) {
    AnimalEntity* bird = wildlife->CreateBird(script, Far(VisVector_cl(0, 0, 30)));
    ASSERT_NE(bird, nullptr) << script;
    // Both scripts set the seagull model; Lua sees the engine entity's SetMesh and the bird's
    // Poopeth, while SetMeshFile and GetNation are nil.
    EXPECT_STREQ(bird->GetMeshFileName(), "models\\fauna\\seagull.model") << script;
    EXPECT_TRUE(bird->HasMesh()) << script;
    SetGlobalObject("bird", bird);
    EXPECT_TRUE(Bool("bird.SetMeshFile == nil and bird.GetNation == nil")) << script;
    EXPECT_TRUE(Bool("type(bird.SetMesh) == 'function' and type(bird.Poopeth) == 'function'")) << script;
  }
  EXPECT_FALSE(log.Contains("Lua error"));
}

TEST_F(AnimalEntityTest, TheScriptClassDrivesTheBirdAndReportsWrongArguments) {
  AnimalEntity* bird = Bird(VisVector_cl(0, 0, 30));
  TownEntity* town = WorldTown(VisVector_cl(0, 300, 0));
  SetGlobalObject("bird", bird);
  SetGlobalObject("town", town);
  // The frame gives the moves a 0.25 s frame time, and the bird is then put back at its start.
  Frames(1);  // a frame time for the moves
  bird->SetPosition(Far(VisVector_cl(0, 0, 30)));
  EXPECT_EQ(Run("bird:LoadAnimation(\"models\\\\fauna\\\\seagull.anim\")"), "");
  VisSkeletalAnimControl_cl* fly = bird->GetAnimConfig() ? bird->GetAnimConfig()->GetSkeletalAnimControl() : nullptr;
  ASSERT_NE(fly, nullptr);
  EXPECT_STREQ(fly->GetSequence()->GetName(), "Fly");
  EXPECT_TRUE(fly->IsLooped());
  // The Fly sequence loops at a speed between 1 and 2.
  EXPECT_GE(fly->GetSpeed(), 1.0f);
  EXPECT_LE(fly->GetSpeed(), 2.0f);

  EXPECT_EQ(Run("bird:SetTarget(town)"), "");
  EXPECT_EQ(bird->GetTarget(), town);
  // Worked: MoveUp(4) over a 0.25 s frame lifts the bird by 1, from 30 to 31; MoveDown(8) lowers
  // it by 2, to 29.
  EXPECT_EQ(Run("bird:MoveUp(4)"), "");
  EXPECT_FLOAT_EQ(bird->GetPosition().z, 31.0f);
  EXPECT_EQ(Run("bird:MoveDown(8)"), "");
  EXPECT_FLOAT_EQ(bird->GetPosition().z, 29.0f);
  // The point lies straight above the bird at height 100, so moving toward it only climbs.
  EXPECT_EQ(Run("bird:MoveTowardTarget(Vector(8000, 8000, 100))"), "");
  EXPECT_GT(bird->GetPosition().z, 29.0f) << "climbs towards a higher point";
  EXPECT_EQ(Run("bird:Poopeth(1)"), "");
  EXPECT_EQ(Poops(), 1);

  const struct {
    const char* code;
    const char* message;
  } errors[] = {
      {"bird:LoadAnimation(5)", "Expected const char*"},
      {"bird:SetTarget(5)", "Expected VisTypedEngineObject_cl*"},
      {"bird:MoveTowardTarget(5)", "Expected VisVector_cl"},
      {"bird:MoveUp()", "Expected float"},
      {"bird:MoveDown('up')", "Expected float"},
      {"bird:Poopeth()", "Expected float"},
      {"bird.MoveUp(town, 4)", "Expected native object of type AnimalEntity*"},
      {"bird.Poopeth(nil, 1)", "Expected native object of type AnimalEntity*"},
  };
  const VisVector_cl at = bird->GetPosition();
  // Each wrong call returns the binding's error text naming the expected type; the bird neither
  // moves nor poops, so the count stays 1.
  for (const auto& e : errors) {
    const std::string error = Run(e.code);
    EXPECT_NE(error.find(e.message), std::string::npos) << e.code << ": " << error;
  }
  EXPECT_TRUE(bird->GetPosition().IsEqual(at, 1e-5f)) << "a failed call does nothing";
  EXPECT_EQ(Poops(), 1);
}

}  // namespace
