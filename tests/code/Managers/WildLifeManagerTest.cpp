// The wildlife manager keeps the scene's birds and lets them go with the scene.
#include "Managers/WildLifeManager.h"

#include "entities/AnimalEntity.h"
#include "support/LogCapture.h"
#include "support/ScratchDataFolder.h"

#include "engine/Vision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

AnimalEntity* AddGull(WildLifeManager* wildlife) {
  auto* gull = new AnimalEntity();
  gull->SetEntityKey("Seagull");
  wildlife->AddBird(gull);
  return gull;
}

TEST(WildLifeManagerTest, TheBirdsGoWhenTheSceneUnloads) {
  WildLifeManager* wildlife = WildLifeManager::GetInstance();
  VisBaseEntity_cl* ship = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0));
  AnimalEntity* gulls[2];
  for (AnimalEntity*& gull : gulls) gull = AddGull(wildlife);
  ASSERT_EQ(wildlife->GetAnimalFromRange(ship, 100.0f, "Seagull"), gulls[0]);

  // Listeners hear of the unload while the scene's entities still exist.
  Vision::Callbacks.OnWorldDeInit.TriggerCallbacks();
  for (AnimalEntity* gull : gulls) EXPECT_TRUE(gull->IsMarkedRemoved());
  EXPECT_EQ(wildlife->GetBirds().GetValidSize(), 0u);
  EXPECT_EQ(wildlife->GetAnimalFromRange(ship, 100.0f, "Seagull"), nullptr);

  // The next scene's birds are kept again, and go with it.
  AnimalEntity* next = AddGull(wildlife);
  EXPECT_EQ(wildlife->GetBirds().Get(0), next);
  Vision::World.UnloadWorld();
  EXPECT_EQ(wildlife->GetBirds().GetValidSize(), 0u);
  WildLifeManager::CleanInstance();
}

// A bird the world frees before the scene unloads leaves its slot: the search by
// range and the unload pass it by.
TEST(WildLifeManagerTest, ABirdFreedBeforeTheUnloadLeavesItsSlot) {
  WildLifeManager* wildlife = WildLifeManager::GetInstance();
  VisBaseEntity_cl* ship = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0));
  AnimalEntity* gulls[2];
  for (AnimalEntity*& gull : gulls) gull = AddGull(wildlife);
  gulls[0]->Remove();
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(wildlife->GetBirds().Get(0), nullptr);
  EXPECT_EQ(wildlife->GetAnimalFromRange(ship, 100.0f, "Seagull"), gulls[1]);
  Vision::Callbacks.OnWorldDeInit.TriggerCallbacks();
  EXPECT_TRUE(gulls[1]->IsMarkedRemoved());
  Vision::Game.RemoveAllEntities();
  WildLifeManager::CleanInstance();
}

TEST(WildLifeManagerTest, BirdsAreMadeFromTheirScriptOrTheDefaultBird) {
  ScratchDataFolder data;
  // The bird's script starts as the engine starts a script that joins an entity.
  data.Write("scripts/fauna/seagull_01.lua", "kind = 'gull'\nfunction OnCreate(self) kind = kind .. ', started' end");
  data.Write("scripts/fauna/default_bird.lua", "kind = 'default'");
  WildLifeManager* wildlife = WildLifeManager::GetInstance();
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  auto Kind = [&](AnimalEntity* bird) {
    VString kind;
    IVScriptInstance* script = bird ? scripts->GetScriptInstance(bird) : nullptr;
    if (script) script->GetGlobal("kind", kind);
    return std::string(kind.AsChar() ? kind.AsChar() : "");
  };

  // Over the world map: x and y within 2000 of the origin, 28 to 32 high.
  for (int i = 0; i < 20; ++i) {
    AnimalEntity* gull = wildlife->CreateBird("scripts\\fauna\\seagull_01.lua");
    ASSERT_NE(gull, nullptr);
    const VisVector_cl& at = gull->GetPosition();
    EXPECT_LE(std::abs(at.x), 2000.0f);
    EXPECT_LE(std::abs(at.y), 2000.0f);
    EXPECT_GE(at.z, 28.0f);
    EXPECT_LE(at.z, 32.0f);
    EXPECT_EQ(Kind(gull), "gull, started");
  }
  AnimalEntity* stray = wildlife->CreateBird("scripts\\fauna\\missing.lua", VisVector_cl(5, 6, 7));
  ASSERT_NE(stray, nullptr);
  EXPECT_TRUE(stray->GetPosition().IsEqual(VisVector_cl(5, 6, 7), 1e-4f));
  EXPECT_EQ(Kind(stray), "default");
  // A script that does not compile, or fails as it runs, is no bird's script either.
  data.Write("scripts/fauna/broken.lua", "kind = 'broken' (");
  data.Write("scripts/fauna/failing.lua", "kind = 'failing'\nerror('no wings')");
  for (const char* script : {"scripts\\fauna\\broken.lua", "scripts\\fauna\\failing.lua"})
    EXPECT_EQ(Kind(wildlife->CreateBird(script, VisVector_cl(0, 0, 30))), "default") << script;
  EXPECT_EQ(wildlife->GetBirds().GetValidSize(), 23u);
  EXPECT_EQ(wildlife->CreateBird(nullptr), nullptr);

  WildLifeManager::CleanInstance();
  Vision::Game.RemoveAllEntities();
  scripts->Reset();
}

// Neither its own script nor the default bird's attaches: the bird is made without
// one, and the log says so.
TEST(WildLifeManagerTest, ABirdWithoutAnyScriptIsMadeAndTold) {
  ScratchDataFolder data;  // no bird script at all
  LogCapture log;
  AnimalEntity* bird =
      WildLifeManager::GetInstance()->CreateBird("scripts\\fauna\\missing.lua", VisVector_cl(1, 2, 30));
  ASSERT_NE(bird, nullptr);
  EXPECT_EQ(Vision::GetScriptManager()->GetScriptInstance(bird), nullptr);
  EXPECT_EQ(log.Matching("could be attached to a bird").size(), 1u);
  EXPECT_TRUE(log.Contains("WildLifeManager: neither \"scripts\\fauna\\missing.lua\" nor "
                           "\"scripts\\fauna\\default_bird.lua\" could be attached to a bird"));
  WildLifeManager::CleanInstance();
  Vision::Game.RemoveAllEntities();
}

TEST(WildLifeManagerTest, BeforeALoadEveryBirdForgetsItsTarget) {
  WildLifeManager* wildlife = WildLifeManager::GetInstance();
  VisBaseEntity_cl* town = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0));
  AnimalEntity* gulls[2];
  for (AnimalEntity*& gull : gulls) {
    gull = new AnimalEntity();
    gull->SetTarget(town);
    wildlife->AddBird(gull);
  }
  wildlife->ResetAnimals();
  for (AnimalEntity* gull : gulls) EXPECT_EQ(gull->GetTarget(), nullptr);

  // A target that leaves the world is forgotten as well.
  gulls[0]->SetTarget(town);
  town->Remove();
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(gulls[0]->GetTarget(), nullptr);
  Vision::Game.RemoveAllEntities();
  WildLifeManager::CleanInstance();
}

}  // namespace
