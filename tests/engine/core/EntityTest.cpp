// 3-D object poses and hierarchy, and the life of entities in Vision::Game:
// slots, removal, unique ids and motion deltas.
#include "engine/core/IVObjectComponent.h"
#include "engine/core/VisCallbacks.h"
#include "engine/core/VisGame.h"
#include "support/ArchiveRoundTrip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises the pose and parent-child rules of VisObject3D_cl and the life of entities in
// Vision::Game: slot numbering, deferred removal and freeing, unique-id lookup, motion deltas and
// the world bounding box. EntTrackedEntity and EntTrackedComponent append to the shared g_events
// list from their deinit, destructor, owner-change and parent-notification hooks, so a test can
// check the exact order of teardown steps. DestroyedListener adds a line when OnObjectDestroyed
// fires, and only the teardown test registers it. The fixture clears g_events before each test,
// and afterwards deregisters the listener and empties the world so no entity of one test reaches
// the next.
constexpr float kEps = 1e-4f;

::testing::AssertionResult Near(const VisVector_cl& a, const VisVector_cl& b) {
  // Compares within kEps and, on failure, prints both vectors so a failed pose check shows the
  // actual numbers.
  if (a.IsEqual(b, kEps)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

// Tests compare this list as a whole, so every hook that writes to it changes the expected
// sequences.
std::vector<std::string> g_events;

// Records its parent notifications and its end.
class EntTrackedEntity : public VisBaseEntity_cl {
  V_DECLARE_DYNCREATE(EntTrackedEntity)
 public:
  explicit EntTrackedEntity(const char* name = "e") : m_name(name) {}
  // Logged so the tests can see that deletion comes after deinit and after the destroyed callback.
  ~EntTrackedEntity() override { g_events.push_back(m_name + ":deleted"); }
  void DeInitFunction() override { g_events.push_back(m_name + ":deinit"); }
  // Records each flags value, then forwards so the base handling runs for every notice; with
  // m_bLeaveWhenMoved set it detaches itself while the parent is still notifying its children.
  void ModSysNotifyFunctionParentAltered(int flags) override {
    m_flags.push_back(flags);
    VisBaseEntity_cl::ModSysNotifyFunctionParentAltered(flags);
    if (m_bLeaveWhenMoved) DetachFromParent();
  }
  std::string m_name;
  std::vector<int> m_flags;
  bool m_bLeaveWhenMoved = false;
};
V_IMPLEMENT_DYNCREATE(EntTrackedEntity, VisBaseEntity_cl)

class EntTrackedComponent : public IVObjectComponent {
  V_DECLARE_DYNCREATE(EntTrackedComponent)
 public:
  ~EntTrackedComponent() override { g_events.push_back("component:deleted"); }
  // Only a null owner is logged, which is how detachment from the entity shows up in the teardown
  // order; the call is then forwarded to the base.
  void SetOwner(VisTypedEngineObject_cl* owner) override {
    if (!owner) g_events.push_back("component:detached");
    IVObjectComponent::SetOwner(owner);
  }
};
V_IMPLEMENT_DYNCREATE(EntTrackedComponent, IVObjectComponent)

class DestroyedListener : public IVisCallbackHandler_cl {
 public:
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    // The casts rely on every object destroyed while this listener is registered being an
    // EntTrackedEntity, which holds in the one test that registers it.
    auto* obj = static_cast<VisObjectDataObject_cl*>(data);
    auto* e = static_cast<EntTrackedEntity*>(obj->m_pObject);
    g_events.push_back(e->m_name + ":destroyed-callback");
  }
};

class EntityTest : public ::testing::Test {
 protected:
  void SetUp() override { g_events.clear(); }
  void TearDown() override {
    // Deregistered before the world is emptied so the listener does not hear the entities freed by
    // RemoveAllEntities.
    Vision::Callbacks.OnObjectDestroyed.DeregisterCallback(&m_listener);
    Vision::Game.RemoveAllEntities();
    g_events.clear();
  }
  DestroyedListener m_listener;
};

// ---- pose -------------------------------------------------------------------

TEST_F(EntityTest, EulerAnglesAndMatrixStayInStep) {
  VisObject3D_cl obj;
  // A yaw of 90 maps the forward direction onto +y.
  obj.SetOrientation(90, 0, 0);
  EXPECT_TRUE(Near(obj.GetDirection(), VisVector_cl(0, 1, 0)));

  VisMatrix3x3_cl m;
  m.SetEulerAngles(30, 20, 10);
  // In Euler mode, setting a matrix recomputes the angles from it, so they read back as the ones
  // that built it.
  obj.SetRotationMatrix(m);
  EXPECT_TRUE(Near(obj.GetOrientation(), VisVector_cl(30, 20, 10)));

  // IncOrientation adds to the stored angles (30 + 15 = 45) and rebuilds the matrix, checked
  // column by column against one built from 45, 20, 10.
  obj.IncOrientation(VisVector_cl(15, 0, 0));
  EXPECT_TRUE(Near(obj.GetOrientation(), VisVector_cl(45, 20, 10)));
  m.SetEulerAngles(45, 20, 10);
  for (int c = 0; c < 3; ++c) EXPECT_TRUE(Near(obj.GetRotationMatrix().GetColumn(c), m.GetColumn(c)));
}

TEST_F(EntityTest, MatrixIsKeptAsSetOnlyWithoutEulerAngles) {
  VisMatrix3x3_cl scaled;
  scaled.SetColumn(0, VisVector_cl(2, 0, 0));  // not a pure rotation

  VisObject3D_cl euler;
  // In the default Euler mode the matrix goes through angles and is rebuilt, so the scale of 2 in
  // column 0 is lost and the column comes back as a unit vector.
  euler.SetRotationMatrix(scaled);
  EXPECT_TRUE(Near(euler.GetRotationMatrix().GetColumn(0), VisVector_cl(1, 0, 0)));

  VisObject3D_cl raw;
  // With Euler angles off the matrix is stored as given; a matrix that only scales x yields angles
  // of zero.
  raw.SetUseEulerAngles(false);
  raw.SetRotationMatrix(scaled);
  EXPECT_TRUE(Near(raw.GetRotationMatrix().GetColumn(0), VisVector_cl(2, 0, 0)));
  EXPECT_TRUE(Near(raw.GetOrientation(), VisVector_cl(0, 0, 0)));
  // Its angles are the matrix's whenever asked.
  VisMatrix3x3_cl turned;
  turned.SetEulerAngles(30, 20, 10);
  raw.SetRotationMatrix(turned);
  EXPECT_TRUE(Near(raw.GetOrientation(), VisVector_cl(30, 20, 10)));
}

// ---- hierarchy --------------------------------------------------------------

TEST_F(EntityTest, ChildKeepsWorldPoseOnAttachAndLocalPoseAfterwards) {
  VisObject3D_cl parent, child, grandchild;
  parent.SetPosition(10, 0, 0);
  parent.SetOrientation(90, 0, 0);
  child.SetPosition(10, 5, 0);
  child.SetOrientation(90, 0, 0);
  grandchild.SetPosition(10, 5, 1);

  child.AttachToParent(&parent);
  grandchild.AttachToParent(&child);
  // Attaching keeps the world pose: parent at (10,0,0) turned 90 and child at (10,5,0) give an
  // offset (0,5,0), which is (5,0,0) in the turned parent frame; the grandchild's parent has the
  // same turn, so its offset (0,0,1) is unchanged.
  EXPECT_TRUE(Near(child.GetPosition(), VisVector_cl(10, 5, 0)));
  EXPECT_TRUE(Near(child.GetLocalPosition(), VisVector_cl(5, 0, 0)));
  EXPECT_TRUE(Near(child.GetOrientation(), VisVector_cl(90, 0, 0)));
  EXPECT_TRUE(Near(grandchild.GetLocalPosition(), VisVector_cl(0, 0, 1)));

  parent.SetPosition(0, 0, 0);
  // From now on the local pose is kept, so moving the parent by -10 in x moves the child and
  // grandchild by the same amount.
  EXPECT_TRUE(Near(child.GetPosition(), VisVector_cl(0, 5, 0)));
  EXPECT_TRUE(Near(grandchild.GetPosition(), VisVector_cl(0, 5, 1)));

  parent.SetOrientation(180, 0, 0);
  // A parent yaw of 180 turns local (5,0,0) into (-5,0,0), and the child's world yaw becomes 180,
  // facing -x.
  EXPECT_TRUE(Near(child.GetPosition(), VisVector_cl(-5, 0, 0)));
  EXPECT_TRUE(Near(child.GetDirection(), VisVector_cl(-1, 0, 0)));
  EXPECT_TRUE(Near(grandchild.GetPosition(), VisVector_cl(-5, 0, 1)));

  child.SetLocalPosition(VisVector_cl(2, 0, 0));
  // Local (2,0,0) under the 180 parent lands at (-2,0,0); the grandchild keeps its (0,0,1) offset
  // from the child.
  EXPECT_TRUE(Near(child.GetPosition(), VisVector_cl(-2, 0, 0)));
  EXPECT_TRUE(Near(grandchild.GetPosition(), VisVector_cl(-2, 0, 1)));

  child.DetachFromParent();
  EXPECT_EQ(parent.GetNumChildren(), 0);
  parent.SetPosition(100, 0, 0);
  // Detaching freezes the world pose and makes the local pose equal to it, so later parent moves
  // have no effect.
  EXPECT_TRUE(Near(child.GetPosition(), VisVector_cl(-2, 0, 0)));
  EXPECT_TRUE(Near(child.GetLocalPosition(), VisVector_cl(-2, 0, 0)));
}

TEST_F(EntityTest, ChildrenHearWhatOfTheParentChanged) {
  auto* parent = new EntTrackedEntity("parent");
  auto* child = new EntTrackedEntity("child");
  auto* grandchild = new EntTrackedEntity("grandchild");
  child->AttachToParent(parent);
  grandchild->AttachToParent(child);

  parent->SetPosition(1, 2, 3);
  // A parent that only moves reports 1, and the notice reaches the grandchild as well.
  EXPECT_EQ(child->m_flags, std::vector<int>{1});
  EXPECT_EQ(grandchild->m_flags, std::vector<int>{1});
  parent->SetOrientation(45, 0, 0);
  // A parent that only turns reports 2 to its direct child; 3 reports moved and turned together.
  EXPECT_EQ(child->m_flags, (std::vector<int>{1, 2}));
  // A turning parent moves the grandchild as well as turning it.
  EXPECT_EQ(grandchild->m_flags, (std::vector<int>{1, 3}));
  // Moved and turned at once: told once of both, and the pose is both.
  VisMatrix3x3_cl turned;
  turned.SetEulerAngles(90, 0, 0);
  child->SetLocalPosition(VisVector_cl(1, 0, 0));
  // Cleared so only the notice from the combined call is checked.
  child->m_flags.clear();
  parent->SetPositionAndRotation(VisVector_cl(5, 0, 0), turned);
  EXPECT_EQ(child->m_flags, std::vector<int>{3});
  EXPECT_TRUE(Near(parent->GetOrientation(), VisVector_cl(90, 0, 0)));
  // The parent at (5,0,0) turned 90 carries the child's local (1,0,0) to (5,1,0).
  EXPECT_TRUE(Near(child->GetPosition(), VisVector_cl(5, 1, 0)));
}

TEST_F(EntityTest, ChildrenFollowWhileOneOfThemLeavesOnTheWay) {
  for (int count : {3, 20}) {
    auto* parent = new EntTrackedEntity("parent");
    std::vector<EntTrackedEntity*> children;
    for (int i = 0; i < count; ++i) {
      children.push_back(new EntTrackedEntity("child"));
      children.back()->AttachToParent(parent);
    }
    // Child 1 detaches during the first notice, while the parent is walking its children; each
    // other child must still get both notices and follow to (2,0,0), and child 1 hears only the
    // first.
    children[1]->m_bLeaveWhenMoved = true;
    parent->SetPosition(1, 0, 0);
    parent->SetPosition(2, 0, 0);
    EXPECT_EQ(parent->GetNumChildren(), count - 1) << count;
    EXPECT_EQ(children[1]->m_flags, std::vector<int>{1}) << count;
    for (int i = 0; i < count; ++i) {
      if (i == 1) continue;
      EXPECT_EQ(children[i]->m_flags, (std::vector<int>{1, 1})) << count << " child " << i;
      EXPECT_TRUE(Near(children[i]->GetPosition(), VisVector_cl(2, 0, 0))) << count << " child " << i;
    }
    // The world is emptied between the two counts so the children of the first round do not carry
    // over.
    Vision::Game.RemoveAllEntities();
  }
}

TEST_F(EntityTest, AChildsAnglesFollowItsTurnedParentWhenReadOrSaved) {
  VisObject3D_cl parent, child;
  child.SetOrientation(10, 0, 0);
  child.AttachToParent(&parent);
  parent.SetOrientation(30, 0, 0);
  // The local yaw of 10, kept from attaching under a parent at 0, adds to the parent's 30, giving
  // 40.
  EXPECT_TRUE(Near(child.GetOrientation(), VisVector_cl(40, 0, 0)));

  parent.SetOrientation(30, 20, 0);
  parent.SetPosition(5, 0, 0);
  // The angles taken from the child's world matrix must equal both the loaded copy's angles and
  // the child's own, so the saved block carries the world angles and not stale local ones.
  const VisVector_cl angles = child.GetRotationMatrix().GetEulerAngles();
  const archive_test::Bytes saved = archive_test::SaveBytes([&](VArchive& ar) { child.Serialize(ar); });
  VisObject3D_cl loaded;
  ASSERT_TRUE(archive_test::LoadBytes(saved, [&](VArchive& ar) { loaded.Serialize(ar); }));
  EXPECT_EQ(loaded.GetOrientation(), angles);
  EXPECT_EQ(child.GetOrientation(), angles);
}

TEST_F(EntityTest, AttachingToItselfOrADescendantIsRefused) {
  VisObject3D_cl a, b;
  b.AttachToParent(&a);
  // Both calls would close a loop, a under its own child or under itself, so both are refused and
  // the b-under-a link stays.
  a.AttachToParent(&b);
  a.AttachToParent(&a);
  EXPECT_EQ(a.GetParent(), nullptr);
  EXPECT_EQ(b.GetParent(), &a);
  a.SetPosition(1, 0, 0);  // would recurse forever with a loop
  EXPECT_TRUE(Near(b.GetPosition(), VisVector_cl(1, 0, 0)));
}

// ---- life in the world ------------------------------------------------------

TEST_F(EntityTest, EntitiesTakeTheLowestFreeSlot) {
  auto* a = new EntTrackedEntity("a");
  auto* b = new EntTrackedEntity("b");
  auto* c = new EntTrackedEntity("c");
  // Slots are checked relative to a's slot so the test does not depend on what else the world
  // holds.
  const int base = a->GetNumber();
  EXPECT_EQ(b->GetNumber(), base + 1);
  EXPECT_EQ(Vision::Game.GetEntity(c->GetNumber()), c);

  b->Remove();
  EXPECT_EQ(Vision::Game.GetEntity(b->GetNumber()), b) << "removed entities stay listed until freed";
  Vision::Game.FreeRemovedEntities();
  // Only freeing empties the slot, and the next entity reuses base + 1 rather than taking a slot
  // after c.
  EXPECT_EQ(Vision::Game.GetEntity(base + 1), nullptr);
  auto* d = new EntTrackedEntity("d");
  EXPECT_EQ(d->GetNumber(), base + 1);
}

TEST_F(EntityTest, FreeingARemovedEntityTearsItDownInOrder) {
  Vision::Callbacks.OnObjectDestroyed.RegisterCallback(&m_listener);
  auto* parent = new EntTrackedEntity("parent");
  auto* child = new EntTrackedEntity("child");
  // Placed before attaching so its world position can be checked once its parent is freed.
  child->SetPosition(3, 0, 0);
  child->AttachToParent(parent);
  parent->AddComponent(new EntTrackedComponent());

  parent->Remove();
  parent->Remove();  // harmless
  EXPECT_TRUE(parent->IsMarkedRemoved());
  EXPECT_TRUE(g_events.empty()) << "nothing happens before the frame end";

  Vision::Game.FreeRemovedEntities();
  // The entity is deinitialized, then its component is detached and deleted, then the destroyed
  // callback runs while the entity still exists, which lets DestroyedListener read m_name, and
  // only then is it deleted.
  EXPECT_EQ(g_events, (std::vector<std::string>{"parent:deinit", "component:detached", "component:deleted",
                                                "parent:destroyed-callback", "parent:deleted"}));
  // Freeing the parent detaches the child, which keeps its world position of (3,0,0).
  EXPECT_EQ(child->GetParent(), nullptr);
  EXPECT_TRUE(Near(child->GetPosition(), VisVector_cl(3, 0, 0)));

  g_events.clear();
  Vision::Game.FreeRemovedEntities();
  EXPECT_TRUE(g_events.empty()) << "an entity is freed once";
}

TEST_F(EntityTest, DeInitMayRemoveFurtherEntities) {
  struct Chain : EntTrackedEntity {
    using EntTrackedEntity::EntTrackedEntity;
    VisBaseEntity_cl* next = nullptr;
    // A removal made inside DeInitFunction marks the second entity during the free pass; the
    // expected log shows it is freed in the same FreeRemovedEntities call, after the first is
    // fully deleted.
    void DeInitFunction() override {
      EntTrackedEntity::DeInitFunction();
      if (next) next->Remove();
    }
  };
  auto* first = new Chain("first");
  auto* second = new Chain("second");
  first->next = second;
  first->Remove();
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(g_events, (std::vector<std::string>{"first:deinit", "first:deleted", "second:deinit", "second:deleted"}));
}

TEST_F(EntityTest, DeletingAnEntityDirectlyLeavesNoDanglingSlot) {
  auto* e = new EntTrackedEntity("direct");
  e->SetUniqueID(77);
  const int slot = e->GetNumber();
  // Deleting without Remove must still clear the slot and the unique-id index.
  delete e;
  // After the delete the slot may be past the end of the list or hold null; either counts as
  // empty.
  EXPECT_TRUE(slot >= Vision::Game.GetEntityCount() || Vision::Game.GetEntity(slot) == nullptr);
  EXPECT_EQ(Vision::Game.FindEntityByUniqueID(77), nullptr);
  // A think pass and a free pass afterwards must run without reaching the deleted entity.
  Vision::Game.RunThinkFunctions();
  Vision::Game.FreeRemovedEntities();
}

TEST_F(EntityTest, UniqueIdsAreIndexed) {
  auto* a = new EntTrackedEntity("a");
  auto* b = new EntTrackedEntity("b");
  // 5 in the high 32 bits and 7 in the low 32 bits.
  const int64_t big = (int64_t(5) << 32) | 7;
  a->SetUniqueID(big);
  b->SetUniqueID(12);
  EXPECT_EQ(Vision::Game.FindEntityByUniqueID(big), a);
  // The two-part lookup takes the low word first, then the high word.
  EXPECT_EQ(Vision::Game.FindEntityByUniqueID(7u, 5u), a);
  EXPECT_EQ(Vision::Game.FindEntityByUniqueID(12), b);
  EXPECT_EQ(Vision::Game.FindEntityByUniqueID(0), nullptr) << "0 means no id";

  // Changing the id drops the old index entry.
  a->SetUniqueID(13);
  EXPECT_EQ(Vision::Game.FindEntityByUniqueID(big), nullptr);
  EXPECT_EQ(Vision::Game.FindEntityByUniqueID(13), a);

  // Removal alone, without freeing, already hides the entity from the lookup.
  b->Remove();
  EXPECT_EQ(Vision::Game.FindEntityByUniqueID(12), nullptr) << "a removed entity is not found";
}

TEST_F(EntityTest, DuplicateIdsResolveToTheLowestSlotAndHandOver) {
  auto* first = new EntTrackedEntity("first");
  auto* second = new EntTrackedEntity("second");
  auto* third = new EntTrackedEntity("third");
  third->SetUniqueID(40);
  first->SetUniqueID(40);
  second->SetUniqueID(40);
  // With three entities on id 40, the lowest slot wins, whatever order the ids were set in (third,
  // first, second).
  EXPECT_EQ(Vision::Game.FindEntityByUniqueID(40), first);
  first->Remove();
  // Once first is removed, the next lowest slot, second, takes over.
  EXPECT_EQ(Vision::Game.FindEntityByUniqueID(40), second);
  Vision::Game.FreeRemovedEntities();
  // Moving second to 41 hands id 40 on to third.
  second->SetUniqueID(41);
  EXPECT_EQ(Vision::Game.FindEntityByUniqueID(40), third);
  third->Remove();
  EXPECT_EQ(Vision::Game.FindEntityByUniqueID(40), nullptr);
  EXPECT_EQ(Vision::Game.FindEntityByUniqueID(41), second);
}

TEST_F(EntityTest, MotionDeltaMovesTheEntityAtTheNextThink) {
  auto* e = new EntTrackedEntity("mover");
  auto* child = new EntTrackedEntity("rider");
  child->AttachToParent(e);
  e->IncMotionDelta(VisVector_cl(1, 0, 0));
  e->IncMotionDelta(VisVector_cl(0, 2, 0));
  // The two increments sum to (1,2,0) but are not applied yet.
  EXPECT_TRUE(Near(e->GetPosition(), VisVector_cl(0, 0, 0)));
  Vision::Game.RunThinkFunctions();
  // The think pass applies the summed delta once, carries the attached child along, and resets the
  // delta, so the second pass leaves the position unchanged.
  EXPECT_TRUE(Near(e->GetPosition(), VisVector_cl(1, 2, 0)));
  EXPECT_TRUE(Near(child->GetPosition(), VisVector_cl(1, 2, 0)));
  EXPECT_TRUE(e->GetMotionDelta().IsZero());
  Vision::Game.RunThinkFunctions();
  EXPECT_TRUE(Near(e->GetPosition(), VisVector_cl(1, 2, 0)));
}

TEST_F(EntityTest, WorldBoxFollowsPoseAndScalingAndTheCustomBox) {
  auto* e = new EntTrackedEntity("boxed");
  VisBoundingBox_cl box;
  e->GetCurrentVisBoundingBox(box);
  EXPECT_FALSE(box.IsValid()) << "no model, no box";

  e->SetCustomVisibilityBox(VisBoundingBox_cl(VisVector_cl(0, -1, 0), VisVector_cl(2, 1, 1)));
  e->SetScaling(VisVector_cl(2, 1, 1));
  e->SetOrientation(90, 0, 0);
  e->SetPosition(10, 0, 0);
  e->GetCurrentVisBoundingBox(box);
  // Box (0,-1,0)-(2,1,1) scaled by (2,1,1) becomes (0,-1,0)-(4,1,1); a yaw of 90 maps (x,y) to
  // (-y,x), giving x in [-1,1] and y in [0,4], and the offset (10,0,0) yields (9,0,0)-(11,4,1).
  EXPECT_TRUE(Near(box.m_vMin, VisVector_cl(9, 0, 0)));
  EXPECT_TRUE(Near(box.m_vMax, VisVector_cl(11, 4, 1)));
}

}  // namespace
