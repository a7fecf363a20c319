// A stunned soldier's stars on its head and its ragdoll, and the transition table a
// soldier takes along with its animation file.
#include "SoldierFixture.h"

#include "components/RagdollComponent.h"
#include "entities/BoneAttachedEntity.h"
#include "entities/FSM/DizzyState.h"
#include "entities/FSM/IdleState.h"
#include "support/LogCapture.h"

#include "engine/core/VPrefab.h"
#include "engine/core/VTransitionStateMachine.h"
#include "engine/physics/vPhysXCharacterController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Each test gets a stars prefab whose one particle effect sits 0.25 above its origin, plus the
// stars and recovery particle files, all written into the fixture's data folder.
class SoldierDizzyTest : public SoldierFixture {
 protected:
  void SetUp() override {
    // The fixture's own setup runs first, before the folders and files below are written into
    // m_dir.
    SoldierFixture::SetUp();
    // Another test may have read the bundled prefab, whose effect is not here.
    VPrefab_cl::PurgeUnused();
    std::filesystem::create_directories(m_dir / "Prefabs");
    std::filesystem::create_directories(m_dir / "Particles");
    // The 0.25 offset is what the first test measures: a carrier at z 1.6 puts the stars at 1.6 +
    // 0.25 = 1.85.
    Write("Prefabs/Dizzy.vprefab", "<prefab><particles file=\"Particles\\stars.xml\" position=\"0/0/0.25\"/></prefab>");
    Write("Particles/stars.xml", "<particles><layer name=\"stars\" rate=\"6\"/></particles>");
    // The first test looks for effects from this file by its backslash name: none may run while
    // dizzy, and exactly one must run after recovery.
    Write("Particles/Recovery.xml", "<particles><layer name=\"puff\" rate=\"30\" duration=\"0.2\"/></particles>");
  }

  // Another test's data folder has no such files.
  void TearDown() override {
    SoldierFixture::TearDown();
    VPrefab_cl::PurgeUnused();
    // Transition tables read by LoadAnimation in the last test are purged the same way as prefabs,
    // after the fixture's own teardown.
    VTransitionTable_cl::PurgeUnused();
  }

  // Returns null when the soldier has no transition state machine component, so a missing machine
  // and a machine without a table both compare equal to nullptr.
  static VTransitionTable_cl* TableOf(const SoldierEntity* soldier) {
    VTransitionStateMachine* machine = soldier->Components<VTransitionStateMachine>();
    return machine ? machine->GetTransitionTable() : nullptr;
  }

  // The running effects made from that file.
  static std::vector<VisParticleEffect_cl*> Effects(const char* file) {
    // Walks every effect of the global particle manager and keeps those whose source file name
    // equals file exactly, so the backslash spelling must match; effects without a source are
    // skipped, and finished effects are still kept.
    std::vector<VisParticleEffect_cl*> out;
    VisParticleGroupManager_cl& particles = VisParticleGroupManager_cl::GlobalManager();
    for (int i = 0; i < particles.GetEffectCount(); ++i) {
      VisParticleEffect_cl* e = particles.GetEffect(i);
      if (e->GetSourceEffect() && std::string(e->GetSourceEffect()->GetFilename()) == file) out.push_back(e);
    }
    return out;
  }
};

// The soldier stands at (4, 2, 0) and the test expects the head bone 1.6 above it, so the carrier
// sits at (4, 2, 1.6) and the prefab's offset lifts the stars to (4, 2, 1.85).
TEST_F(SoldierDizzyTest, StarsOnTheHeadAndLimpUntilItRecovers) {
  SoldierEntity* soldier = MakeSoldier(VisVector_cl(4, 2, 0));
  soldier->SetVariable("m_sHeadBoneName", "Bip01 Head");
  soldier->InitCharacterController();
  soldier->CreateStateMachine(STATE_IDLE);
  DizzyState* dizzy = DizzyState::GetInstance();
  soldier->GetStateMachine()->ChangeState(dizzy, 1.0f);
  ASSERT_EQ(Current(soldier), dizzy);

  BoneAttachedEntity* carrier = dizzy->GetPrefabCarrier(soldier);
  VPrefabInstance_cl* stars = dizzy->GetPrefabInstance(soldier);
  ASSERT_NE(carrier, nullptr);
  ASSERT_NE(stars, nullptr);
  EXPECT_TRUE(carrier->IsAttached());
  EXPECT_EQ(carrier->GetTarget(), soldier);
  EXPECT_TRUE(carrier->GetPosition().IsEqual(VisVector_cl(4, 2, 1.6f), 1e-4f)) << "on the head bone";
  ASSERT_EQ(stars->GetParticleEffectCount(), 1);
  VisParticleEffect_cl* effect = stars->GetParticleEffect(0);
  EXPECT_EQ(effect->GetParent(), carrier);
  EXPECT_TRUE(effect->GetPosition().IsEqual(VisVector_cl(4, 2, 1.85f), 1e-4f));
  // While dizzy the test expects a ragdoll and no character controller, although
  // InitCharacterController made one before the state change.
  EXPECT_NE(soldier->Components<RagdollComponent>(), nullptr) << "limp";
  EXPECT_EQ(soldier->Components<vPhysXCharacterController>(), nullptr);
  EXPECT_TRUE(Effects("Particles\\Recovery.xml").empty());

  // The time runs out: stars gone, a puff where it stands, on its feet again.
  for (int i = 0; i < 5; ++i) Step(soldier, 0.25f);
  // Five steps of 0.25 make 1.25 seconds, past the 1.0 passed to ChangeState, so the dizzy time is
  // over by now.
  ASSERT_EQ(Current(soldier), IdleState::GetInstance());
  // The effect and carrier pointers are read after recovery: the test expects the effect only
  // finished and the carrier only marked removed, not freed.
  EXPECT_TRUE(effect->IsFinished());
  EXPECT_TRUE(carrier->IsMarkedRemoved());
  EXPECT_EQ(dizzy->GetPrefabInstance(soldier), nullptr);
  const std::vector<VisParticleEffect_cl*> puffs = Effects("Particles\\Recovery.xml");
  ASSERT_EQ(puffs.size(), 1u);
  EXPECT_TRUE(puffs[0]->GetPosition().IsEqual(soldier->GetPosition(), 1e-4f));
  EXPECT_EQ(soldier->Components<RagdollComponent>(), nullptr);
  EXPECT_NE(soldier->Components<vPhysXCharacterController>(), nullptr);
}

// Without m_sHeadBoneName the dizzy state asserts exactly once with that text, yet still becomes
// the current state and makes neither stars nor ragdoll.
TEST_F(SoldierDizzyTest, WithoutAHeadBoneNameNeitherStarsNorRagdoll) {
  std::vector<std::string> asserts;
  // The handler collects assert texts so they can be counted; it is reset to null right after the
  // state change, before the checks.
  Vision::Error.SetAssertHandler([&](const std::string& text) { asserts.push_back(text); });
  SoldierEntity* soldier = MakeSoldier();
  soldier->InitCharacterController();
  soldier->CreateStateMachine(STATE_IDLE);
  const int entities = Vision::Game.GetEntityCount();
  soldier->GetStateMachine()->ChangeState(DizzyState::GetInstance(), 1.0f);
  Vision::Error.SetAssertHandler(nullptr);
  ASSERT_EQ(asserts.size(), 1u);
  EXPECT_NE(asserts[0].find("Head bone name not defined!"), std::string::npos);
  EXPECT_EQ(Current(soldier), DizzyState::GetInstance());
  EXPECT_EQ(soldier->GetStateType(), STATE_DIZZY);
  EXPECT_EQ(DizzyState::GetInstance()->GetPrefabInstance(soldier), nullptr);
  EXPECT_EQ(Vision::Game.GetEntityCount(), entities) << "no carrier left behind";
  EXPECT_EQ(soldier->Components<RagdollComponent>(), nullptr);
  EXPECT_NE(soldier->Components<vPhysXCharacterController>(), nullptr);
}

TEST_F(SoldierDizzyTest, ASoldierThatLeavesWhileDizzyTakesItsStarsAlong) {
  SoldierEntity* soldier = MakeSoldier();
  soldier->SetVariable("m_sHeadBoneName", "Bip01 Head");
  soldier->CreateStateMachine(STATE_IDLE);
  // This count includes the soldier but not yet the carrier the dizzy state adds.
  const int withoutStars = Vision::Game.GetEntityCount();
  soldier->GetStateMachine()->ChangeState(DizzyState::GetInstance(), 5.0f);
  ASSERT_NE(DizzyState::GetInstance()->GetPrefabCarrier(soldier), nullptr);
  soldier->Remove();
  // Remove only marks the soldier; freeing takes out the soldier and, as the test expects, its
  // carrier too, so the total ends one below withoutStars.
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(DizzyState::GetInstance()->GetPrefabInstance(soldier), nullptr);
  // Soldier and carrier both freed: the carrier's pointer is not touched again.
  EXPECT_EQ(Vision::Game.GetEntityCount(), withoutStars - 1);
}

// The table's name is the animation file's with every "anim" replaced, folders too.
TEST_F(SoldierDizzyTest, TheAnimationFileNamesTheTransitionTable) {
  const char* const kTable = "<transitions><state name=\"Stand\" sequence=\"Idle\"/></transitions>";
  // Replacing every "anim" in "animals\crew\deckhand.anim" gives
  // "vTransitionals\crew\deckhand.vTransition", so the table is looked for under that second
  // folder.
  std::filesystem::create_directories(m_dir / "animals" / "crew");
  std::filesystem::create_directories(m_dir / "vTransitionals" / "crew");
  Write("animals/crew/deckhand.anim", "<animation><sequence name=\"Wave\" length=\"0.5\"/></animation>");
  Write("animals/crew/deckhand.vTransition", kTable);  // only the extension replaced: not taken
  Write("plain.anim", "<animation><sequence name=\"Wave\" length=\"0.5\"/></animation>");

  SoldierEntity* soldier = MakeSoldier();
  soldier->LoadAnimation("animals\\crew\\deckhand.anim");
  // Only the file with just its extension replaced exists so far, which is not the name looked
  // for, so no table is taken.
  EXPECT_EQ(TableOf(soldier), nullptr);

  Write("vTransitionals/crew/deckhand.vTransition", kTable);
  // The same load after the right file is written finds the table.
  soldier->LoadAnimation("animals\\crew\\deckhand.anim");
  ASSERT_NE(TableOf(soldier), nullptr);
  EXPECT_STREQ(TableOf(soldier)->GetFilename(), "vTransitionals\\crew\\deckhand.vTransition");
  EXPECT_NE(TableOf(soldier)->FindState("Stand"), nullptr);

  // A later load whose table file is missing leaves the soldier with no table, not with the
  // earlier one.
  soldier->LoadAnimation("plain.anim");
  EXPECT_EQ(TableOf(soldier), nullptr) << "no plain.vTransition";
  // The false second argument gives a soldier without a model; even with the table file present it
  // gets none.
  SoldierEntity* bare = MakeSoldier(VisVector_cl(0, 0, 0), false);
  bare->LoadAnimation("animals\\crew\\deckhand.anim");
  EXPECT_EQ(TableOf(bare), nullptr) << "no model";
}

}  // namespace
