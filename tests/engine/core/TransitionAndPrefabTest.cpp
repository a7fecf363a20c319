// Transition tables played by their component, and prefabs placed under a parent.
#include "engine/Vision.h"
#include "engine/core/VPrefab.h"
#include "engine/core/VTransitionStateMachine.h"
#include "support/LogCapture.h"
#include "support/ScratchDataFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The model has one bone and two sequences, Idle of 1.0 and Die of 0.5, which the transition
// states below name.
const char* const kModel = R"(<model>
  <bone name="root" position="0/0/0"/>
  <sequence name="Idle" length="1.0"/>
  <sequence name="Die" length="0.5"/>
</model>)";

TEST(TransitionTableTest, StatesPlayTheirSequencesLoopedOrOnce) {
  ScratchDataFolder data;
  data.Write("models/beast.model", kModel);
  // The Die state gives no sequence, and Beast_Missing names a sequence the model lacks.
  data.Write("models/beast.vTransition", R"(<transitions>
    <state name="Beast_Idle" sequence="Idle"/>
    <state name="Beast_Cut" sequence="Die" loop="0" speed="2"/>
    <state name="Die"/>
    <state name="Beast_Missing" sequence="Nowhere"/>
  </transitions>)");
  // The name differs from the written file in case, separator and extension case, yet it loads.
  // The second spelling returns the same pointer.
  VTransitionTable_cl* table = VTransitionTable_cl::LoadFromFile("Models\\Beast.vtransition");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table, VTransitionTable_cl::LoadFromFile("models/beast.vTransition")) << "read once, shared";
  ASSERT_EQ(table->GetStateCount(), 4);
  EXPECT_STREQ(table->GetState(2).sequence.AsChar(), "Die") << "the sequence defaults to the state's name";

  VisBaseEntity_cl* beast = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0), "models\\beast.model");
  auto* machine = new VTransitionStateMachine();
  machine->Init(table);
  ASSERT_TRUE(beast->AddComponent(machine));
  EXPECT_EQ(machine->GetActiveStateName(), nullptr);

  struct Case {
    const char* state;
    const char* sequence;  // null: no animation runs
    bool loop;
    float speed;
  };
  // Without loop or speed attributes a state loops at speed 1; Beast_Cut sets loop="0" and speed
  // 2.
  const Case cases[] = {
      {"Beast_Idle", "Idle", true, 1.0f},
      {"Beast_Cut", "Die", false, 2.0f},
      {"Die", "Die", true, 1.0f},
      {"Beast_Missing", nullptr, true, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    ASSERT_TRUE(machine->SetState(c.state));
    EXPECT_STREQ(machine->GetActiveStateName(), c.state);
    VisSkeletalAnimControl_cl* control = machine->GetActiveControl();
    // A state whose sequence the model lacks is still entered but starts no control.
    if (!c.sequence) {
      EXPECT_EQ(control, nullptr);
      continue;
    }
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(beast->GetAnimConfig()->GetSkeletalAnimControl(), control);
    EXPECT_STREQ(control->GetSequence()->GetName(), c.sequence);
    EXPECT_EQ(control->IsLooped(), c.loop);
    EXPECT_FLOAT_EQ(control->GetSpeed(), c.speed);
  }

  // An unknown state is refused and the active one stays.
  const int changes = machine->GetStateChangeCount();
  EXPECT_FALSE(machine->SetState("Beast_Fly"));
  EXPECT_FALSE(machine->SetState(nullptr));
  EXPECT_STREQ(machine->GetActiveStateName(), "Beast_Missing");
  EXPECT_EQ(machine->GetStateChangeCount(), changes);

  // Another animation started on the model replaces the state's control.
  ASSERT_TRUE(machine->SetState("Beast_Idle"));
  // Starting an animation directly puts a new control on the entity, so the machine no longer
  // reports one of its own.
  VisAnimConfig_cl::StartSkeletalAnimation(beast, "Die");
  EXPECT_EQ(machine->GetActiveControl(), nullptr);

  // Only entities take the component.
  VisObject3D_cl notAnEntity;
  VString reason;
  VTransitionStateMachine other;
  // CanAttachToObject returns 0 and fills reason for anything that is not an entity.
  EXPECT_EQ(other.CanAttachToObject(&notAnEntity, reason), 0);
  EXPECT_STREQ(reason.AsChar(), "Component can only be added to instances of VisBaseEntity_cl or derived classes.");

  Vision::Game.RemoveAllEntities();
  VTransitionTable_cl::PurgeUnused();
}

TEST(TransitionTableTest, BadTablesAreRefusedWithALogLine) {
  ScratchDataFolder data;
  const struct {
    const char* text;
    const char* log;
  } cases[] = {
      {"<transitions><state sequence=\"Idle\"/></transitions>", "a state without a name"},
      {"<transitions><state name=\"A\" loop=\"yes\"/></transitions>", "loop \"yes\""},
      {"<transitions><state name=\"A\" speed=\"0\"/></transitions>", "speed \"0\""},
      {"<animation/>", "root element"},
      {"<transitions>", "line"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case gets its own file name, since tables are shared by name.
    const std::string file = "bad" + std::to_string(n++) + ".vTransition";
    data.Write(file, c.text);
    LogCapture log;
    EXPECT_EQ(VTransitionTable_cl::LoadFromFile(file.c_str()), nullptr);
    EXPECT_TRUE(log.Contains(c.log));
  }
  LogCapture log;
  EXPECT_EQ(VTransitionTable_cl::LoadFromFile("absent.vTransition"), nullptr);
  EXPECT_TRUE(log.Contains("Transition table absent.vTransition not found"));
  VTransitionStateMachine machine;
  // A machine never given a table refuses every state.
  EXPECT_FALSE(machine.SetState("A")) << "no table";
}

TEST(PrefabTest, AnInstanceSitsUnderItsParentAndGoesAsAWhole) {
  ScratchDataFolder data;
  data.Write("particles/stars.xml", R"(<particles><layer name="s" rate="10"/></particles>)");
  // The unknown element is dropped at load with a log line, leaving 4 items. The missing particle
  // file and the unknown class only fail at Instantiate, which leaves one effect and one entity.
  data.Write("Prefabs/Stars.vprefab", R"(<prefab>
    <particles file="Particles\stars.xml" position="0/0/1"/>
    <particles file="Particles\missing.xml"/>
    <entity key="Halo" position="1/0/0" orientation="90/0/0"/>
    <entity class="NoSuchClass"/>
    <unknown/>
  </prefab>)");
  LogCapture log;
  VPrefab_cl* prefab = VPrefab_cl::LoadFromFile("prefabs\\stars.vprefab");
  ASSERT_NE(prefab, nullptr);
  EXPECT_EQ(prefab->GetItemCount(), 4);
  EXPECT_TRUE(log.Contains("unknown element <unknown>"));

  VisBaseEntity_cl* head = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(10, 0, 0));
  // Turned a quarter about z: the instance's local x points along world y.
  VSmartPtr<VPrefabInstance_cl> instance = prefab->Instantiate(head, VisVector_cl(10, 0, 2), VisVector_cl(90, 0, 0));
  ASSERT_EQ(instance->GetParticleEffectCount(), 1);
  ASSERT_EQ(instance->GetEntityCount(), 1);
  EXPECT_TRUE(log.Contains("Particles\\missing.xml"));
  EXPECT_TRUE(log.Contains("NoSuchClass"));
  VisParticleEffect_cl* stars = instance->GetParticleEffect(0);
  VisBaseEntity_cl* halo = instance->GetEntity(0);
  EXPECT_TRUE(stars->GetPosition().IsEqual(VisVector_cl(10, 0, 3), 1e-4f));
  EXPECT_TRUE(halo->GetPosition().IsEqual(VisVector_cl(10, 1, 2), 1e-4f));
  EXPECT_TRUE(halo->GetRotationMatrix().GetColumn(0).IsEqual(VisVector_cl(-1, 0, 0), 1e-4f)) << "turned twice";
  EXPECT_STREQ(halo->GetEntityKey(), "Halo");
  EXPECT_EQ(stars->GetParent(), head);
  EXPECT_EQ(halo->GetParent(), head);

  // They follow the parent.
  head->SetPosition(VisVector_cl(20, 0, 0));
  EXPECT_TRUE(stars->GetPosition().IsEqual(VisVector_cl(20, 0, 3), 1e-4f));

  // Remove finishes the effect and leaves it to be removed when finished. It also marks the entity
  // removed and empties the instance's entity slot.
  instance->Remove();
  EXPECT_TRUE(instance->IsRemoved());
  EXPECT_TRUE(stars->IsFinished());
  EXPECT_TRUE(stars->GetRemoveWhenFinished());
  EXPECT_TRUE(halo->IsMarkedRemoved());
  EXPECT_EQ(instance->GetEntity(0), nullptr);
  instance->Remove();  // twice is harmless
  Vision::Game.RemoveAllEntities();
  // Dropping the last instance reference lets PurgeUnused free at least this prefab.
  instance = nullptr;
  EXPECT_GE(VPrefab_cl::PurgeUnused(), 1);
}

TEST(PrefabTest, EntitiesTheWorldDestroysAreForgotten) {
  ScratchDataFolder data;
  data.Write("one.vprefab", R"(<prefab><entity/></prefab>)");
  VPrefab_cl* prefab = VPrefab_cl::LoadFromFile("one.vprefab");
  ASSERT_NE(prefab, nullptr);
  VSmartPtr<VPrefabInstance_cl> instance = prefab->Instantiate(nullptr, VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0));
  ASSERT_EQ(instance->GetEntityCount(), 1);
  // When the world removes the entity itself, the instance's slot reads null, and a later Remove
  // still runs.
  Vision::Game.RemoveAllEntities();
  EXPECT_EQ(instance->GetEntity(0), nullptr);
  instance->Remove();

  LogCapture log;
  // A particles element without a file, or a position with a non-numeric part, makes the whole
  // prefab fail to load.
  data.Write("bad.vprefab", R"(<prefab><particles position="0/0/1"/></prefab>)");
  EXPECT_EQ(VPrefab_cl::LoadFromFile("bad.vprefab"), nullptr);
  EXPECT_TRUE(log.Contains("<particles> without a file"));
  data.Write("bad2.vprefab", R"(<prefab><entity position="0/x/1"/></prefab>)");
  EXPECT_EQ(VPrefab_cl::LoadFromFile("bad2.vprefab"), nullptr);
  EXPECT_EQ(VPrefab_cl::LoadFromFile("absent.vprefab"), nullptr);
  VPrefab_cl::PurgeUnused();
}

}  // namespace
