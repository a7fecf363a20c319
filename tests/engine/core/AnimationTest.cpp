// Skeletal animation: sequences started by name, play positions, events delivered
// to the entities that play them, poses, animation files and bone proxies.
#include "engine/Vision.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDataFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A four-bone model. The hand sits at x 2 in model space, 1 past the arm, and tilted has a
// 90-degree rest rotation. Walk has events at 0, 0.5 and its end 1.0, and Die's only event is at
// its end. Swing turns the arm from 0 to 90 over one second; its second key names the bone in
// capitals, and the pose test's end position depends on that key reaching arm. Blink is a vertex
// sequence.
const char* const kModel = R"(<model>
  <bone name="root" position="0/0/0"/>
  <bone name="arm" parent="root" position="1/0/0"/>
  <bone name="hand" parent="arm" position="2/0/0"/>
  <bone name="tilted" parent="root" position="0/0/1" rotation="90/0/0"/>
  <sequence name="Walk" length="1.0">
    <event time="0" name="step_a"/>
    <event time="0.5" name="step_b"/>
    <event time="1.0" name="cycle_end"/>
  </sequence>
  <sequence name="Die" length="0.5"><event time="0.5" name="end"/></sequence>
  <sequence name="Swing" length="1.0">
    <key bone="arm" time="0" rotation="0/0/0"/>
    <key bone="ARM" time="1" rotation="90/0/0"/>
  </sequence>
  <sequence name="Blink" type="vertex" length="1"/>
</model>)";

// The caller takes the mesh into a VSmartPtr. A refused load fails the test but still returns the
// mesh.
VDynamicMesh* MakeMesh(const char* xml = kModel) {
  VDynamicMesh* mesh = new VDynamicMesh("test.model");
  EXPECT_TRUE(mesh->LoadFromXml(xml));
  return mesh;
}

// Records the animation events it receives.
class Listener : public VisBaseEntity_cl {
 public:
  // Keeps only animation events, checks that the second parameter is 0, and maps the id back to
  // its name through the registry. Every message still reaches the base entity.
  void MessageFunction(int id, INT_PTR p1, INT_PTR p2) override {
    if (id == VIS_MSG_ANIMATION_EVENT) {
      EXPECT_EQ(p2, 0);
      const char* name = Vision::Animations.GetEventString((int)p1);
      events.push_back(name ? name : "?");
      ids.push_back(p1);
    }
    VisBaseEntity_cl::MessageFunction(id, p1, p2);
  }
  std::vector<std::string> events;
  std::vector<INT_PTR> ids;
};

// Advances all animations n times by dt. Every position below is a multiple of these steps, e.g. 3
// frames of 0.25 give 0.75 s.
void Frames(int n, float dt) {
  for (int i = 0; i < n; ++i) Vision::Animations.Update(dt);
}

using Names = std::vector<std::string>;

TEST(AnimationStartTest, SequencesStartByNameAndReportWhatCannotStart) {
  VSmartPtr<VDynamicMesh> mesh = MakeMesh();
  Listener e;
  // An entity without a mesh has nothing to play.
  EXPECT_EQ(VisAnimConfig_cl::StartSkeletalAnimation(&e, "Walk"), nullptr) << "no model";

  e.SetMesh(mesh);
  // "walk" finds Walk. A start with no flags loops at speed 1.
  VisSkeletalAnimControl_cl* walk = VisAnimConfig_cl::StartSkeletalAnimation(&e, "walk");
  ASSERT_NE(walk, nullptr) << "names are found without regard to case";
  EXPECT_STREQ(walk->GetSequence()->GetName(), "Walk");
  EXPECT_EQ(e.GetAnimConfig()->GetSkeletalAnimControl(), walk);
  EXPECT_TRUE(walk->IsLooped());
  EXPECT_FLOAT_EQ(walk->GetSpeed(), 1.0f);

  // The caller falls back to another name; a refused start leaves the animation as it was.
  VisAnimConfig_cl* before = e.GetAnimConfig();
  // An unknown name, a vertex sequence, an empty name and null are all refused, and none of them
  // touches the entity's configuration.
  for (const char* missing : {"Run", "Blink", "", static_cast<const char*>(nullptr)})
    EXPECT_EQ(VisAnimConfig_cl::StartSkeletalAnimation(&e, missing), nullptr) << (missing ? missing : "null");
  EXPECT_EQ(e.GetAnimConfig(), before);
  // A successful start installs a new configuration rather than editing the old one.
  EXPECT_NE(VisAnimConfig_cl::StartSkeletalAnimation(&e, "Die", VANIMCTRL_PLAY_ONCE), nullptr);
  EXPECT_NE(e.GetAnimConfig(), before);

  // A mesh with sequences but no bones has no skeleton, so neither a start nor a skeletal
  // configuration is made.
  VSmartPtr<VDynamicMesh> boneless = MakeMesh("<model><sequence name=\"Walk\" length=\"1\"/></model>");
  Listener plain;
  plain.SetMesh(boneless);
  EXPECT_EQ(VisAnimConfig_cl::StartSkeletalAnimation(&plain, "Walk"), nullptr) << "no skeleton";
  EXPECT_EQ(VisAnimConfig_cl::CreateSkeletalConfig(boneless), nullptr);
}

TEST(AnimationStartTest, LoopedAndOncePlayedSequencesAdvanceAtTheirSpeed) {
  VSmartPtr<VDynamicMesh> mesh = MakeMesh();
  // Walk has length 1, and each frame is 0.25 s, so the position is frames*0.25*speed. A loop
  // wraps it (3*0.25*2 = 1.5 gives 0.5). Play-once clamps it at 1 and stops, while 3*0.25*0.5 =
  // 0.375 is still short of the end.
  struct Case {
    unsigned flags;
    float speed;
    int frames;
    float position;
    bool stopped;
  } cases[] = {
      {VANIMCTRL_LOOP, 1.0f, 3, 0.75f, false},
      {VANIMCTRL_LOOP, 2.0f, 3, 0.5f, false},        // wrapped once
      {VANIMCTRL_PLAY_ONCE, 1.0f, 5, 1.0f, true},    // stops at its end
      {VANIMCTRL_PLAY_ONCE, 0.5f, 3, 0.375f, false},
      {VANIMCTRL_LOOP, -1.0f, 3, 0.0f, false},       // a negative speed counts as 0
  };
  // A fresh entity per case, so each starts at position 0.
  for (const Case& c : cases) {
    Listener e;
    e.SetMesh(mesh);
    VisSkeletalAnimControl_cl* ctrl = VisAnimConfig_cl::StartSkeletalAnimation(&e, "Walk", c.flags, c.speed);
    ASSERT_NE(ctrl, nullptr);
    Frames(c.frames, 0.25f);
    EXPECT_FLOAT_EQ(ctrl->GetCurrentSequencePosition(), c.position) << c.flags << " " << c.speed;
    EXPECT_EQ(ctrl->IsStopped(), c.stopped) << c.flags << " " << c.speed;
  }
}

TEST(AnimationStartTest, StopPlayAndPausedConfigurationsHoldThePosition) {
  VSmartPtr<VDynamicMesh> mesh = MakeMesh();
  Listener e;
  e.SetMesh(mesh);
  VisSkeletalAnimControl_cl* ctrl = VisAnimConfig_cl::StartSkeletalAnimation(&e, "Walk");
  Frames(1, 0.25f);
  // Stop holds 0.25 through two frames, and Play(false) resumes from there without rewinding.
  ctrl->Stop();
  Frames(2, 0.25f);
  EXPECT_FLOAT_EQ(ctrl->GetCurrentSequencePosition(), 0.25f);
  ctrl->Play(false);
  Frames(1, 0.25f);
  EXPECT_FLOAT_EQ(ctrl->GetCurrentSequencePosition(), 0.5f);

  // Pausing the entity's configuration freezes the control it feeds.
  e.GetAnimConfig()->SetPause(true);
  Frames(2, 0.25f);
  EXPECT_FLOAT_EQ(ctrl->GetCurrentSequencePosition(), 0.5f);
  // A control also feeding an unpaused configuration keeps running.
  VSmartPtr<VisAnimConfig_cl> other = VisAnimConfig_cl::CreateSkeletalConfig(mesh);
  other->GetFinalResult()->SetSkeletalAnimInput(ctrl);
  Frames(1, 0.25f);
  EXPECT_FLOAT_EQ(ctrl->GetCurrentSequencePosition(), 0.75f);

  // Play(true) rewinds to the start.
  ctrl->Play(true);
  EXPECT_FLOAT_EQ(ctrl->GetCurrentSequencePosition(), 0.0f);
}

TEST(AnimationStartTest, RandomStartPointComesFromTheEngineRandomSource) {
  VSmartPtr<VDynamicMesh> mesh = MakeMesh();
  Listener e;
  e.SetMesh(mesh);
  // Seed, take the draw the start will make, then reseed so the control gets the same draw. The
  // start point is that draw scaled from 0..32767 onto Die's length 0.5.
  VSeedRandom(4711);
  const float expected = (float)VRandomInt() / 32767.0f * 0.5f;
  VSeedRandom(4711);
  VisSkeletalAnimControl_cl* ctrl =
      VisAnimConfig_cl::StartSkeletalAnimation(&e, "Die", VANIMCTRL_LOOP | VANIMCTRL_RANDOM_START);
  ASSERT_NE(ctrl, nullptr);
  EXPECT_FLOAT_EQ(ctrl->GetCurrentSequencePosition(), expected);
  // A zero draw would let the position check pass without showing any randomness.
  EXPECT_GT(expected, 0.0f);

  // 7 is past Die's length 0.5 and is clamped.
  ctrl->SetCurrentSequencePosition(7.0f);
  EXPECT_FLOAT_EQ(ctrl->GetCurrentSequencePosition(), 0.5f) << "clamped to the length";
}

TEST(AnimationEventTest, EventIdsAreIndicesWithBit31AndRegisteredOnce) {
  const int before = Vision::Animations.GetEventCount();
  const std::string name = "anim_test_event_" + std::to_string(before);  // new in this run
  const int id = Vision::Animations.RegisterEvent(name.c_str());
  // Every id has bit 31 set, so as an int it is negative, and its low 31 bits give the registry
  // index. Registering the same name again returns the same id and does not grow the count.
  EXPECT_EQ(id & 0x80000000, (int)0x80000000);
  EXPECT_EQ(id & 0x7fffffff, before) << "the index in the run's list";
  EXPECT_EQ(Vision::Animations.RegisterEvent(name.c_str()), id);
  EXPECT_EQ(Vision::Animations.GetEventCount(), before + 1);
  EXPECT_EQ(Vision::Animations.GetEventID(name.c_str()), id);
  EXPECT_STREQ(Vision::Animations.GetEventString(id), name.c_str());

  // Empty and null names register nothing and yield 0, the same as the id of a name never
  // registered.
  EXPECT_EQ(Vision::Animations.RegisterEvent(""), 0);
  EXPECT_EQ(Vision::Animations.RegisterEvent(nullptr), 0);
  EXPECT_EQ(Vision::Animations.GetEventID("anim_test_never_registered"), 0);
  // Lookups need the full id: the bare index, or an id past the list, gives null.
  EXPECT_EQ(Vision::Animations.GetEventString(id & 0x7fffffff), nullptr) << "bit 31 missing";
  EXPECT_EQ(Vision::Animations.GetEventString(id + 1000), nullptr);
}

TEST(AnimationEventTest, LoopedEventsComeOncePerPassWithTheIdAsFirstParameter) {
  VSmartPtr<VDynamicMesh> mesh = MakeMesh();
  Listener e;
  e.SetMesh(mesh);
  // The entity listens to its own control, so it hears every event Walk reaches.
  VisAnimConfig_cl::StartSkeletalAnimation(&e, "Walk")->AddEventListener(&e);
  Frames(16, 0.125f);  // two passes; the third begins on the last frame
  // 16*0.125 = 2.0 s. Each pass gives step_a at 0, step_b at 0.5 and cycle_end at 1.0, and the
  // wrap at 2.0 brings the third step_a.
  EXPECT_EQ(e.events, (Names{"step_a", "step_b", "cycle_end", "step_a", "step_b", "cycle_end", "step_a"}));
  ASSERT_FALSE(e.ids.empty());
  EXPECT_EQ(e.ids[0], (INT_PTR)Vision::Animations.GetEventID("step_a")) << "the int id, widened with its sign";
  EXPECT_LT(e.ids[0], 0);

  // One long frame runs through every pass it covers.
  e.events.clear();
  // Running from 2.0 to 4.5 gives step_b 2.5, cycle_end and step_a at 3.0, step_b 3.5, cycle_end
  // and step_a at 4.0, and step_b 4.5. step_a at 2.0 already came.
  Frames(1, 2.5f);
  EXPECT_EQ(e.events, (Names{"step_b", "cycle_end", "step_a", "step_b", "cycle_end", "step_a", "step_b"}));
}

TEST(AnimationEventTest, OncePlayedSequenceSendsItsEndOnceAndStops) {
  VSmartPtr<VDynamicMesh> mesh = MakeMesh();
  Listener e;
  e.SetMesh(mesh);
  VisSkeletalAnimControl_cl* die = VisAnimConfig_cl::StartSkeletalAnimation(&e, "Die", VANIMCTRL_PLAY_ONCE);
  die->AddEventListener(&e);
  // The second add finds the listener already there, so one entry remains.
  die->AddEventListener(&e);
  EXPECT_EQ(die->GetEventListenerCount(), 1);
  // After 0.375 s, the end event at 0.5 is not yet due.
  Frames(3, 0.125f);
  EXPECT_TRUE(e.events.empty());
  // Five more frames pass the end. The event comes once, and the position stays at the length 0.5.
  Frames(5, 0.125f);
  EXPECT_EQ(e.events, (Names{"end"}));
  EXPECT_TRUE(die->IsStopped());
  EXPECT_FLOAT_EQ(die->GetCurrentSequencePosition(), 0.5f);
}

TEST(AnimationEventTest, EventsReachOnlyListenersThatPlayTheControl) {
  VSmartPtr<VDynamicMesh> mesh = MakeMesh();
  Listener a, b, deaf;
  for (Listener* e : {&a, &b, &deaf}) e->SetMesh(mesh);
  VisSkeletalAnimControl_cl* ca = VisAnimConfig_cl::StartSkeletalAnimation(&a, "Walk");
  VisSkeletalAnimControl_cl* cb = VisAnimConfig_cl::StartSkeletalAnimation(&b, "Walk");
  VisAnimConfig_cl::StartSkeletalAnimation(&deaf, "Walk");
  ca->AddEventListener(&a);
  cb->AddEventListener(&b);
  cb->AddEventListener(&a);  // a does not play b's control: it hears nothing of it
  // b's control starts half-way. Two frames of 0.125 take a from 0 to 0.25, past step_a only, and
  // b from 0.5 to 0.75, past step_b only.
  cb->SetCurrentSequencePosition(0.5f);
  Frames(2, 0.125f);
  EXPECT_EQ(a.events, (Names{"step_a"}));
  EXPECT_EQ(b.events, (Names{"step_b"}));
  EXPECT_TRUE(deaf.events.empty()) << "not a listener";
}

TEST(AnimationEventTest, SharedConfigurationDeliversToEachEntityThatPlaysIt) {
  VSmartPtr<VDynamicMesh> mesh = MakeMesh();
  Listener first, second;
  first.SetMesh(mesh);
  second.SetMesh(mesh);
  VSmartPtr<VisAnimConfig_cl> shared = VisAnimConfig_cl::CreateSkeletalConfig(mesh);
  // A control made by hand becomes the only input of one configuration that both entities then
  // play.
  VSmartPtr<VisSkeletalAnimControl_cl> ctrl =
      VisSkeletalAnimControl_cl::Create(mesh->GetSkeleton(), mesh->GetSequenceSetCollection()->GetSequence("Walk"),
                                        VANIMCTRL_LOOP, 1.0f, true);
  ASSERT_TRUE(shared->GetFinalResult()->SetSkeletalAnimInput(ctrl));
  for (Listener* e : {&first, &second}) {
    e->SetAnimConfig(shared);
    ctrl->AddEventListener(e);
  }
  // Both entities play the shared configuration, so each hears step_a.
  Frames(1, 0.125f);
  EXPECT_EQ(first.events, (Names{"step_a"}));
  EXPECT_EQ(second.events, (Names{"step_a"}));

  // The first one moves on: the shared animation's events stay with the second.
  VisAnimConfig_cl::StartSkeletalAnimation(&first, "Die", VANIMCTRL_PLAY_ONCE);
  Frames(3, 0.125f);
  EXPECT_EQ(first.events, (Names{"step_a"}));
  EXPECT_EQ(second.events, (Names{"step_a", "step_b"}));

  // A destroyed listener is forgotten, never called.
  {
    Listener third;
    third.SetAnimConfig(shared);
    ctrl->AddEventListener(&third);
    EXPECT_EQ(ctrl->GetEventListenerCount(), 3);
  }
  // Leaving the block destroyed third, and the control's count is back to 2.
  EXPECT_EQ(ctrl->GetEventListenerCount(), 2);
  // Four frames take ctrl from 0.5 to 1.0, giving cycle_end and then the wrapped step_a.
  Frames(4, 0.125f);
  EXPECT_EQ(second.events, (Names{"step_a", "step_b", "cycle_end", "step_a"}));
}

TEST(AnimationEventTest, HandlerMayReplaceTheAnimationWhileEventsGoOut) {
  VSmartPtr<VDynamicMesh> mesh = MakeMesh();
  class Switcher : public Listener {
   public:
    void MessageFunction(int id, INT_PTR p1, INT_PTR p2) override {
      Listener::MessageFunction(id, p1, p2);
      // Dropping the playing control from inside its own event.
      if (id == VIS_MSG_ANIMATION_EVENT) VisAnimConfig_cl::StartSkeletalAnimation(this, "Die", VANIMCTRL_PLAY_ONCE);
    }
  } e;
  e.SetMesh(mesh);
  VisAnimConfig_cl::StartSkeletalAnimation(&e, "Walk")->AddEventListener(&e);
  // Counted before the switch, so the old control's removal can be checked against it.
  const int live = Vision::Animations.GetLiveControlCount();
  Frames(1, 1.0f);  // step_a, step_b and cycle_end are due; the first one switches
  // The other two due events are not delivered once the handler has replaced the control.
  EXPECT_EQ(e.events, (Names{"step_a"}));
  // A frame of length 0 advances nothing. The live count must then equal the starting one: one
  // control gone, one added.
  Frames(1, 0.0f);
  EXPECT_EQ(Vision::Animations.GetLiveControlCount(), live) << "the old control is gone, the new one lives";
}

TEST(AnimationPoseTest, BonesFollowTheAnimationAndCustomOverrides) {
  VSmartPtr<VDynamicMesh> mesh = MakeMesh();
  Listener e;
  e.SetMesh(mesh);
  e.SetPosition(VisVector_cl(10, 0, 0));
  const int hand = mesh->GetBoneIndexByName("hand");
  VisVector_cl p;
  VisQuaternion_cl q;
  ASSERT_TRUE(e.GetBoneCurrentWorldSpaceTransformation(hand, p, q));
  // The entity is at x 10 and the hand rests at x 2 in the model, so 12.
  EXPECT_TRUE(p.IsEqual(VisVector_cl(12, 0, 0), 1e-5f)) << "rest pose";

  VisSkeletalAnimControl_cl* swing = VisAnimConfig_cl::StartSkeletalAnimation(&e, "Swing", VANIMCTRL_PLAY_ONCE);
  Frames(1, 0.5f);  // the arm has turned 45 degrees about z, carrying the hand
  ASSERT_TRUE(e.GetBoneCurrentWorldSpaceTransformation(hand, p, q));
  // The hand is 1 from the arm at x 11. A 45-degree turn puts it at 11+h, h with h = sqrt(0.5),
  // and 90 degrees puts it at 11, 1.
  const float h = std::sqrt(0.5f);
  EXPECT_TRUE(p.IsEqual(VisVector_cl(11 + h, h, 0), 1e-4f)) << p.x << " " << p.y;
  Frames(1, 0.5f);
  ASSERT_TRUE(e.GetBoneCurrentWorldSpaceTransformation(hand, p, q));
  EXPECT_TRUE(p.IsEqual(VisVector_cl(11, 1, 0), 1e-4f)) << p.x << " " << p.y;
  EXPECT_TRUE(q.ToMatrix().GetColumn(0).IsEqual(VisVector_cl(0, 1, 0), 1e-4f)) << "the hand turned with the arm";
  EXPECT_TRUE(swing->IsStopped());

  // Custom bone poses (a ragdoll) replace the animation's; the bones below follow.
  VisAnimFinalSkeletalResult_cl* result = e.GetAnimConfig()->GetFinalResult();
  // Identity rotation, and a translation that replaces arm's offset from root. The arm sits at
  // 10,0,5, and the hand, still 1 along x, at 11,0,5.
  EXPECT_TRUE(result->SetCustomBoneRotation(mesh->GetBoneIndexByName("arm"), VisQuaternion_cl()));
  EXPECT_TRUE(result->SetCustomBoneTranslation(mesh->GetBoneIndexByName("arm"), VisVector_cl(0, 0, 5)));
  // Index 99 is past the four bones.
  EXPECT_FALSE(result->SetCustomBoneRotation(99, VisQuaternion_cl()));
  ASSERT_TRUE(e.GetBoneCurrentWorldSpaceTransformation(hand, p, q));
  EXPECT_TRUE(p.IsEqual(VisVector_cl(11, 0, 5), 1e-4f)) << p.x << " " << p.y << " " << p.z;
  // Clearing returns to the stopped Swing's end pose.
  result->ClearCustomBoneTransformations();
  ASSERT_TRUE(e.GetBoneCurrentWorldSpaceTransformation(hand, p, q));
  EXPECT_TRUE(p.IsEqual(VisVector_cl(11, 1, 0), 1e-4f));

  // The rest rotation of a bone is part of its world rotation.
  const int tilted = mesh->GetBoneIndexByName("tilted");
  // tilted's rest rotation turns x to y. The entity's 90-degree orientation adds to it, taking x
  // on to -x.
  EXPECT_TRUE(mesh->GetSkeleton()->GetBoneRestRotation(tilted).ToMatrix().GetColumn(0).IsEqual(VisVector_cl(0, 1, 0),
                                                                                              1e-5f));
  e.SetOrientation(90, 0, 0);
  ASSERT_TRUE(e.GetBoneCurrentWorldSpaceTransformation(tilted, p, q));
  EXPECT_TRUE(q.ToMatrix().GetColumn(0).IsEqual(VisVector_cl(-1, 0, 0), 1e-4f));
}

TEST(AnimationPoseTest, TrackTimesOutsideTheKeysHoldTheEndKeys) {
  VisSkeletalAnimSequence_cl sequence("Nod", 2.0f);
  VisMatrix3x3_cl turned;
  turned.SetEulerAngles(90, 0, 0);
  // Keys at 0.5 and 1.5 in a 2 s sequence. The first key is the identity, so x stays x before it.
  sequence.AddKey("head", 0.5f, VisQuaternion_cl());
  sequence.AddKey("head", 1.5f, VisQuaternion_cl::FromMatrix(turned));
  const VisVector_cl x(1, 0, 0);
  // Before the first key, and for a time that is not a number, the first key holds.
  for (float time : {-1.0f, 0.5f, std::nanf("")})
    EXPECT_TRUE(sequence.EvalTrack(0, time).ToMatrix().GetColumn(0).IsEqual(x, 1e-5f)) << time;
  // 9 is past the last key and the length. The last key holds, turning x to y.
  EXPECT_TRUE(sequence.EvalTrack(0, 9.0f).ToMatrix().GetColumn(0).IsEqual(VisVector_cl(0, 1, 0), 1e-5f));
}

TEST(AnimationPoseTest, ControlOfAnotherSkeletonIsRefused) {
  VSmartPtr<VDynamicMesh> a = MakeMesh();
  VSmartPtr<VDynamicMesh> b = MakeMesh();
  VSmartPtr<VisAnimConfig_cl> config = VisAnimConfig_cl::CreateSkeletalConfig(a);
  VSmartPtr<VisSkeletalAnimControl_cl> foreign = VisSkeletalAnimControl_cl::Create(
      b->GetSkeleton(), b->GetSequenceSetCollection()->GetSequence("Walk"), VANIMCTRL_LOOP, 1.0f, true);
  LogCapture log;
  // a's configuration refuses a control on b's skeleton, logs it, and is left with no control.
  EXPECT_FALSE(config->GetFinalResult()->SetSkeletalAnimInput(foreign));
  EXPECT_EQ(config->GetSkeletalAnimControl(), nullptr);
  EXPECT_TRUE(log.Contains("another skeleton"));
  // Without a skeleton or a sequence, no control is made.
  EXPECT_EQ(VisSkeletalAnimControl_cl::Create(nullptr, nullptr, 0, 1.0f, true), nullptr);
}

TEST(AnimationFileTest, AnimationFilesAreSharedAndReplaceTheModelsSequences) {
  ScratchDataFolder data;
  data.Write("anims/extra.anim", R"(<animation>
      <sequence name="Walk" length="2"><event time="1" name="anim_file_event"/></sequence>
      <sequence name="Wave" length="0.5"/>
    </animation>)");
  // One sequence lacks a length, and the next file's root is not <animation>.
  data.Write("anims/bad.anim", "<animation><sequence name=\"NoLength\"/></animation>");
  data.Write("anims/wrong.anim", "<scene/>");

  VisAnimSequenceSet_cl* set = Vision::Animations.LoadAnimSequenceSet("anims\\extra.anim");
  ASSERT_NE(set, nullptr);
  // Slash or backslash, a leading separator and letter case all name one file, so the same set
  // returns.
  EXPECT_EQ(Vision::Animations.LoadAnimSequenceSet("\\ANIMS/Extra.anim"), set) << "one per name";
  EXPECT_EQ(set->GetSequenceCount(), 2);
  // The name matches without regard to case, but the kind must match too: Wave is skeletal.
  EXPECT_NE(set->GetSequence("wave", VIS_MODELANIM_SKELETAL), nullptr);
  EXPECT_EQ(set->GetSequence("wave", VIS_MODELANIM_VERTEX), nullptr);
  {
    LogCapture log;
    for (const char* refused : {"anims/bad.anim", "anims/wrong.anim", "anims/missing.anim"})
      EXPECT_EQ(Vision::Animations.LoadAnimSequenceSet(refused), nullptr) << refused;
    // Each refusal is logged with the offending sequence or file name.
    EXPECT_TRUE(log.Contains("NoLength"));
    EXPECT_TRUE(log.Contains("missing.anim"));
  }

  // The model's own set first; a game replaces the sets of a model with its file.
  VSmartPtr<VDynamicMesh> mesh = MakeMesh();
  VisAnimSequenceSetCollection_cl* sets = mesh->GetSequenceSetCollection();
  ASSERT_EQ(sets->GetSequenceSetCount(), 1);
  // The model's own set comes from its XML, so Walk has length 1.
  EXPECT_FLOAT_EQ(sets->GetSequence("Walk", VIS_MODELANIM_SKELETAL)->GetLength(), 1.0f);
  EXPECT_TRUE(sets->Add(set));
  EXPECT_FALSE(sets->Add(set)) << "added once";
  EXPECT_FLOAT_EQ(sets->GetSequence("Walk")->GetLength(), 1.0f) << "earlier sets win";
  // Only the file's set remains. Swing, which lived only in the model's set, can no longer start.
  sets->Clear();
  sets->Add(set);
  Listener e;
  e.SetMesh(mesh);
  EXPECT_EQ(VisAnimConfig_cl::StartSkeletalAnimation(&e, "Swing"), nullptr);
  VisSkeletalAnimControl_cl* wave = VisAnimConfig_cl::StartSkeletalAnimation(&e, "Wave");
  ASSERT_NE(wave, nullptr);
  EXPECT_FLOAT_EQ(wave->GetSequenceLength(), 0.5f);

  sets->Clear();
  e.SetAnimConfig(nullptr);
  // With the mesh's sets cleared and the configuration dropped, the file's set is unused and gets
  // purged.
  EXPECT_EQ(Vision::Animations.PurgeUnusedSequenceSets(), 1);
}

TEST(AnimationFileTest, ModelWithAMalformedSequenceLoadsWithoutSequences) {
  LogCapture log;
  VSmartPtr<VDynamicMesh> mesh = new VDynamicMesh("broken.model");
  // The bad key's time is not a number. The bones still load, but the model keeps no sequence set,
  // not even the valid Ok.
  ASSERT_TRUE(mesh->LoadFromXml(R"(<model><bone name="b"/>
      <sequence name="Ok" length="1"/>
      <sequence name="Bad" length="1"><key bone="b" time="x" rotation="0/0/0"/></sequence></model>)"));
  EXPECT_EQ(mesh->GetBoneCount(), 1);
  EXPECT_EQ(mesh->GetSequenceSetCollection()->GetSequenceSetCount(), 0);
  EXPECT_TRUE(log.Contains("<key> needs"));
}

TEST(BoneProxyTest, ProxyCarriesAttachedObjectsWithTheBoneUntilTheEntityGoes) {
  VSmartPtr<VDynamicMesh> mesh = MakeMesh();
  // Allocated with new because Remove and FreeRemovedEntities below free it.
  auto* e = new Listener();
  e->SetMesh(mesh);
  VisAnimConfig_cl::StartSkeletalAnimation(e, "Swing", VANIMCTRL_PLAY_ONCE);
  VSmartPtr<VSkeletalBoneProxyObject> proxy = new VSkeletalBoneProxyObject();
  EXPECT_FALSE(proxy->AttachToEntityBone(e, "no such bone"));
  ASSERT_TRUE(proxy->AttachToEntityBone(e, "hand"));
  EXPECT_TRUE(proxy->GetPosition().IsEqual(VisVector_cl(2, 0, 0), 1e-5f)) << "placed at once";

  VisVector_cl ori(0, 0, 0);
  VSmartPtr<VisParticleEffectFile_cl> file = new VisParticleEffectFile_cl("trail");
  ASSERT_TRUE(file->LoadFromXml("<particles><layer name=\"t\"/></particles>"));
  // The trail sits at the proxy's origin. After one second Swing has ended with the hand at 1,1,0
  // (the entity is at the origin), and the trail has followed it.
  VSmartPtr<VisParticleEffect_cl> trail = file->CreateParticleEffectInstance(VisVector_cl(0, 0, 0), ori);
  trail->AttachToParent(proxy);
  trail->SetLocalPosition(VisVector_cl(0, 0, 0));
  Frames(1, 1.0f);
  EXPECT_TRUE(trail->GetPosition().IsEqual(VisVector_cl(1, 1, 0), 1e-4f))
      << trail->GetPosition().x << " " << trail->GetPosition().y;

  // Freeing the entity detaches the proxy, which then reports no entity.
  e->Remove();
  Vision::Game.FreeRemovedEntities();
  EXPECT_FALSE(proxy->IsAttachedToBone());
  EXPECT_EQ(proxy->GetEntity(), nullptr);
  // Later frames leave the proxy, and so the trail, where the bone last was.
  Frames(1, 0.1f);
  EXPECT_TRUE(trail->GetPosition().IsEqual(VisVector_cl(1, 1, 0), 1e-4f)) << "stays where the bone was";
  trail->SetFinished();
  VisParticleGroupManager_cl::GlobalManager().RemoveAllEffects();
}

TEST(BoneProxyTest, ProxyNobodyUsesIsDroppedByTheEngine) {
  VSmartPtr<VDynamicMesh> mesh = MakeMesh();
  Listener e;
  e.SetMesh(mesh);
  const int before = Vision::Animations.GetBoneProxyCount();
  // Held by no smart pointer. The counts below show the engine keeping it while a child is
  // attached and dropping it afterwards.
  VSkeletalBoneProxyObject* proxy = new VSkeletalBoneProxyObject();
  ASSERT_TRUE(proxy->AttachToEntityBone(&e, "arm"));
  VisObject3D_cl child;
  child.AttachToParent(proxy);
  Frames(1, 0.1f);
  EXPECT_EQ(Vision::Animations.GetBoneProxyCount(), before + 1) << "something is attached to it";
  // Once the child is gone, the next frame drops the proxy from the count.
  child.DetachFromParent();
  Frames(1, 0.1f);
  EXPECT_EQ(Vision::Animations.GetBoneProxyCount(), before);
}

TEST(AnimationFrameTest, EngineFrameAdvancesAnimationsAndParticles) {
  // The engine's step is fixed at 0.125 s, so 4 runs make 0.5 s.
  ScopedEnv step("ENGINE_TIMESTEP", "0.125");
  VisionApp_cl app;
  ASSERT_TRUE(app.InitEngine());
  VSmartPtr<VDynamicMesh> mesh = MakeMesh();
  auto* e = new Listener();  // the world unload frees it
  e->SetMesh(mesh);
  VisAnimConfig_cl::StartSkeletalAnimation(e, "Walk")->AddEventListener(e);
  VSmartPtr<VisParticleEffectFile_cl> file = new VisParticleEffectFile_cl("fx");
  ASSERT_TRUE(file->LoadFromXml("<particles><layer name=\"a\" rate=\"8\" lifetime=\"10\"/></particles>"));
  VSmartPtr<VisParticleEffect_cl> fx = file->CreateParticleEffectInstance(VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(app.Run());
  // 0.5 s of Walk reaches step_a at 0 and step_b at 0.5, not yet cycle_end at 1.0.
  EXPECT_EQ(e->events, (Names{"step_a", "step_b"}));
  EXPECT_DOUBLE_EQ(fx->GetAge(), 0.5);
  // At rate 8 per second, 0.5 s emits 4 particles, and none has expired with lifetime 10.
  EXPECT_EQ(fx->GetNumOfParticles(), 4);
  app.DeInitEngine();
  EXPECT_TRUE(fx->IsRemoved()) << "the world unload takes effects out";
}

// A deformer that lifts every vertex of the model by the frames it has seen.
class LiftDeformer : public IVisVertexDeformer_cl {
 public:
  bool IsDeformerReady() override { return ready; }
  // Writes x and z of every vertex, three floats per vertex, raising z by the number of calls so
  // far. y is never written, and the call always reports success.
  bool UpdateDeformer(VisAnimConfig_cl* config, VisVertexAnimResult_cl* result) override {
    ++frames;
    const std::vector<VDynamicMesh::Vertex>& vertices = config->GetMesh()->GetVertices();
    for (size_t v = 0; v < vertices.size(); ++v) {
      result->GetDestinationPositions()[v * 3 + 0] = vertices[v].position.x;
      result->GetDestinationPositions()[v * 3 + 2] = vertices[v].position.z + (float)frames;
    }
    return true;
  }
  // Read by IsDeformerReady; clearing it keeps the engine from calling UpdateDeformer.
  bool ready = true;
  // Counts UpdateDeformer calls; it is also the lift added to z.
  int frames = 0;
};

// The engine runs a configuration's deformers once a frame into a result of the
// model's vertex count; a deformer that is not ready is left out.
TEST(AnimationFrameTest, EngineFrameRunsVertexDeformersInOrder) {
  VisionApp_cl app;
  ASSERT_TRUE(app.InitEngine());
  // Three vertices and one triangle, and no bones.
  VSmartPtr<VDynamicMesh> mesh = MakeMesh(R"(<model><vertex position="0/0/0"/><vertex position="1/0/0"/>
    <vertex position="0/1/0"/><surface name="s"><triangle indices="0/1/2"/></surface></model>)");
  VSmartPtr<VisAnimConfig_cl> config = new VisAnimConfig_cl(mesh, VANIMCFG_FLAG_CLOTH);
  // The configuration is built from the mesh alone, and the mesh has no bones, so there is no
  // skeleton.
  EXPECT_EQ(config->GetSkeleton(), nullptr);
  EXPECT_EQ(config->GetFlags(), (unsigned)VANIMCFG_FLAG_CLOTH);
  VSmartPtr<LiftDeformer> first = new LiftDeformer(), second = new LiftDeformer();
  VSmartPtr<VisVertexDeformerStack_cl> stack = new VisVertexDeformerStack_cl();
  // The stack keeps the order added, so both deformers write the same result, first then second.
  stack->AddDeformer(first);
  stack->AddDeformer(second);
  config->SetVertexDeformerStack(stack);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(app.Run());
  VisVertexAnimResult_cl* result = config->GetVertexAnimResult();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->GetVertexCount(), 3);
  EXPECT_EQ(result->GetUpdateCount(), 3u);
  // Index 3 is vertex 1's x, copied as 1.
  EXPECT_FLOAT_EQ(result->GetDestinationPositions()[3], 1.0f);
  // Index 5 is vertex 1's z: 0 raised by the 3 frames the second deformer has seen.
  EXPECT_FLOAT_EQ(result->GetDestinationPositions()[5], 3.0f) << "the second deformer writes last";
  // With neither deformer ready, a frame calls neither, and the update count stays at 3.
  first->ready = second->ready = false;
  ASSERT_TRUE(app.Run());
  EXPECT_EQ(result->GetUpdateCount(), 3u);
  EXPECT_EQ(first->frames, 3);
  app.DeInitEngine();
}

}  // namespace
