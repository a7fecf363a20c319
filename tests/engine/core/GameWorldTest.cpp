// The world of Vision::Game: creation by class name and from templates, search by
// key, think passes, broadcasts, entity collections and the saved engine data.
#include "engine/core/IVObjectComponent.h"
#include "engine/core/VisGame.h"
#include "engine/core/VisMouseCamera.h"
#include "engine/core/VisRenderContext.h"
#include "engine/render/VisWorldRenderer.h"
#include "engine/base/VisError.h"
#include "support/ArchiveRoundTrip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises world-level operations of Vision::Game through a scripted entity class: creation by
// class name or from a template, key search, think passes, broadcasts, RemoveAllEntities,
// VisEntityCollection_cl growth and filtering, and archive round trips of entity and engine-object
// data. GwUnit writes its init, pre-think, think and message calls into the shared g_log, tagged
// with its entity key, so tests compare whole call sequences; its onThink hook lets a test run
// code inside a think pass. GwComponent counts live instances in g_componentsAlive to show
// components are deleted, and GwTemplate logs when a template is applied. Each test starts with an
// empty log and ends by emptying the world and dropping any error-log listener.
std::vector<std::string> g_log;

class GwUnit : public VisBaseEntity_cl {
  V_DECLARE_DYNCREATE(GwUnit)
 public:
  // Logging the health at init shows whether the parameter string was applied before InitFunction.
  void InitFunction() override { g_log.push_back("init health=" + std::to_string(m_iHealth)); }
  void PreThinkFunction() override { g_log.push_back(std::string(GetEntityKey()) + ":pre"); }
  void ThinkFunction() override {
    g_log.push_back(std::string(GetEntityKey()) + ":think");
    if (onThink) onThink(this);
  }
  // Logs the message id, then forwards to the base handler.
  void MessageFunction(int id, INT_PTR p1, INT_PTR p2) override {
    g_log.push_back(std::string(GetEntityKey()) + ":msg" + std::to_string(id));
    VisBaseEntity_cl::MessageFunction(id, p1, p2);
  }
  int m_iHealth = 0;
  // Optional hook run at the end of ThinkFunction; tests use it to create and remove entities in
  // the middle of a think pass.
  void (*onThink)(GwUnit*) = nullptr;
  // Entity the onThink hook may act on; GwUnit itself never reads it.
  VisBaseEntity_cl* other = nullptr;
};
// Registers m_iHealth in GwUnit's variable table, which the parameter strings given to
// CreateEntity and templates set by the member name.
void GwUnit_BuildVarList(VARTABLE& t) { VAR_INT(t, GwUnit, m_iHealth, "Health", "0"); }
V_IMPLEMENT_DYNCREATE_VARS(GwUnit, VisBaseEntity_cl, GwUnit_BuildVarList)

int g_componentsAlive = 0;
class GwComponent : public IVObjectComponent {
  V_DECLARE_DYNCREATE(GwComponent)
 public:
  GwComponent() { ++g_componentsAlive; }
  ~GwComponent() override { --g_componentsAlive; }
};
V_IMPLEMENT_DYNCREATE(GwComponent, IVObjectComponent)

class GwTemplate : public VisEntityTemplate_cl {
 public:
  // The expected logs show this runs after the parameters are set and before InitFunction.
  void ApplyToEntity(VisBaseEntity_cl* e) override {
    g_log.push_back("apply key=" + std::string(e->GetEntityKey()));
  }
};

GwUnit* MakeUnit(const char* key) {
  // A new unit joins Vision::Game as it is constructed, which is how tests find it later without
  // adding it anywhere.
  auto* u = new GwUnit();
  u->SetEntityKey(key);
  return u;
}

class GameWorldTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log.clear(); }
  void TearDown() override {
    Vision::Game.RemoveAllEntities();
    // A test's log listener captures a local vector, so it is dropped here once that vector is
    // gone.
    Vision::Error.SetLogListener(nullptr);
  }
};

TEST_F(GameWorldTest, CreateEntitySetsPoseAndVariablesBeforeInit) {
  VisBaseEntity_cl* e =
      Vision::Game.CreateEntity("gwunit", VisVector_cl(1, 2, 3), "models\\no_such_model.model", "m_iHealth=\"25\"");
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->IsOfType(GwUnit::GetClassTypeId()));
  EXPECT_EQ(e->GetPosition(), VisVector_cl(1, 2, 3));
  EXPECT_FALSE(e->HasMesh()) << "a missing model leaves no mesh";
  // The parameter string goes through SetVariable, which announces the change.
  EXPECT_EQ(g_log, (std::vector<std::string>{":msg11001", "init health=25"}));
  EXPECT_EQ(Vision::Game.GetEntity(e->GetNumber()), e);

  // A built-in camera class is created the same way, with no model or parameters.
  VisBaseEntity_cl* camera = Vision::Game.CreateEntity("VisMouseCamera_cl", VisVector_cl(0, 0, 0));
  ASSERT_NE(camera, nullptr);
  EXPECT_TRUE(camera->IsExactType(VisMouseCamera_cl::GetClassTypeId()));
}

TEST_F(GameWorldTest, CreateEntityRefusesWhatIsNoEntity) {
  std::vector<std::string> lines;
  Vision::Error.SetLogListener([&](const std::string& line) { lines.push_back(line); });
  const int before = Vision::Game.GetEntityCount();
  EXPECT_EQ(Vision::Game.CreateEntity("NoSuchClass", VisVector_cl()), nullptr);
  EXPECT_EQ(Vision::Game.CreateEntity(nullptr, VisVector_cl()), nullptr);
  // A class that is known but not an entity is refused; the component class is created and then
  // deleted, which g_componentsAlive checks.
  EXPECT_EQ(Vision::Game.CreateEntity("VisObject3D_cl", VisVector_cl()), nullptr) << "not creatable";
  EXPECT_EQ(Vision::Game.CreateEntity("GwComponent", VisVector_cl()), nullptr);
  EXPECT_EQ(g_componentsAlive, 0) << "the refused object is deleted";
  EXPECT_EQ(Vision::Game.GetEntityCount(), before);
  // Each of the four refusals is expected to write exactly one error line.
  EXPECT_EQ(lines.size(), 4u);
}

TEST_F(GameWorldTest, CreateEntityFromATemplate) {
  GwTemplate templ;
  templ.m_sClassName = "GwUnit";
  templ.m_vPosition = VisVector_cl(5, 0, 0);
  templ.m_vOrientation = VisVector_cl(90, 0, 0);
  templ.m_vScaling = VisVector_cl(2, 2, 2);
  templ.m_sKey = "Gate";
  templ.m_sEntityParams = "m_iHealth=\"7\"";
  VisBaseEntity_cl* e = Vision::Game.CreateEntity(templ);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetPosition(), VisVector_cl(5, 0, 0));
  EXPECT_TRUE(e->GetOrientation().IsEqual(VisVector_cl(90, 0, 0), 1e-4f));
  EXPECT_EQ(e->GetScaling(), VisVector_cl(2, 2, 2));
  // Unlike creation by name, the change notice already carries the template's key; then
  // ApplyToEntity runs, and InitFunction sees health 7.
  EXPECT_EQ(g_log, (std::vector<std::string>{"Gate:msg11001", "apply key=Gate", "init health=7"}));

  // An unknown class in the template is refused like an unknown name.
  templ.m_sClassName = "NoSuchClass";
  EXPECT_EQ(Vision::Game.CreateEntity(templ), nullptr);
}

TEST_F(GameWorldTest, SearchByKeyIsCaseSensitiveAndSkipsRemovedEntities) {
  GwUnit* a = MakeUnit("Tower");
  MakeUnit("tower");
  GwUnit* c = MakeUnit("Tower");
  // Keys match case-sensitively, so "tower" is skipped; the single search returns the lowest slot,
  // and the collection search returns both matches in slot order, growing the collection past its
  // capacity of 1.
  EXPECT_EQ(Vision::Game.SearchEntity("Tower"), a);
  VisEntityCollection_cl found(1, 1);
  EXPECT_EQ(Vision::Game.SearchEntity("Tower", found), 2);
  ASSERT_EQ(found.GetNumEntries(), 2);
  EXPECT_EQ(found[0], a);
  EXPECT_EQ(found[1], c);

  a->Remove();
  // Removed but not yet freed entities are already skipped.
  EXPECT_EQ(Vision::Game.SearchEntity("Tower"), c);
  EXPECT_EQ(Vision::Game.SearchEntity("Nowhere"), nullptr);
}

TEST_F(GameWorldTest, ThinkPassRunsPreThinksThenThinksOfLiveEntities) {
  GwUnit* a = MakeUnit("a");
  GwUnit* b = MakeUnit("b");
  GwUnit* c = MakeUnit("c");
  GwUnit* d = MakeUnit("d");
  // b skips think, c skips pre-think and d, removed, skips both; every pre-think runs before any
  // think.
  b->SetThinkFunctionStatus(false);
  c->SetPreThinkFunctionStatus(false);
  d->Remove();
  Vision::Game.RunThinkFunctions();
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:pre", "b:pre", "a:think", "c:think"}));
  (void)a;
}

TEST_F(GameWorldTest, ThinkPassIsSafeWhenEntitiesComeAndGo) {
  GwUnit* spawner = MakeUnit("spawner");
  GwUnit* victim = MakeUnit("victim");
  spawner->other = victim;
  spawner->onThink = [](GwUnit* self) {
    if (self->other) self->other->Remove();
    self->other = nullptr;
    if (Vision::Game.SearchEntity("child") == nullptr) MakeUnit("child");
  };
  Vision::Game.RunThinkFunctions();
  // spawner removes victim after victim's pre-think and creates child; neither thinks in this
  // pass, so a removal takes effect at once and a new entity waits for the next pass.
  EXPECT_EQ(g_log, (std::vector<std::string>{"spawner:pre", "victim:pre", "spawner:think"}));

  // The slot freed at the frame end is taken by a new entity in the next frame; it
  // must not think before that frame's pass.
  Vision::Game.FreeRemovedEntities();
  g_log.clear();
  // The late unit takes the slot victim left, ahead of child's slot, yet runs neither pre-think
  // nor think in this pass.
  spawner->onThink = [](GwUnit*) { MakeUnit("late"); };
  Vision::Game.RunThinkFunctions();
  EXPECT_EQ(g_log, (std::vector<std::string>{"spawner:pre", "child:pre", "spawner:think", "child:think"}));
}

// The think pass and the frame end keep to the entities' switches, motion and
// removal as they change, also for an entity read from a saved block.
TEST_F(GameWorldTest, ThinkPassFollowsSwitchesMotionRemovalAndLoadedSwitches) {
  GwUnit* a = MakeUnit("a");
  GwUnit* b = MakeUnit("b");
  a->IncMotionDelta(VisVector_cl(1, 0, 0));
  a->IncMotionDelta(VisVector_cl(0, 2, 0));
  b->SetThinkFunctionStatus(false);
  b->SetPreThinkFunctionStatus(false);
  Vision::Game.RunThinkFunctions();
  // The two deltas sum to (1,2,0) and are applied during the pass.
  EXPECT_EQ(a->GetPosition(), VisVector_cl(1, 2, 0));
  EXPECT_TRUE(a->GetMotionDelta().IsZero());
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:pre", "a:think"}));

  g_log.clear();
  b->SetThinkFunctionStatus(true);
  Vision::Game.RunThinkFunctions();
  // The delta was used up, so a second pass does not move a again.
  EXPECT_EQ(a->GetPosition(), VisVector_cl(1, 2, 0));
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:pre", "a:think", "b:think"}));

  // A unit read with its think switch off does not think.
  b->SetThinkFunctionStatus(false);
  b->SetPreThinkFunctionStatus(true);
  GwUnit* loaded = new GwUnit();
  // The copy read from b's block has think off and pre-think on, joins the world, and pre-thinks
  // right after b.
  ASSERT_TRUE(archive_test::RoundTripSerialize(*b, *loaded));
  g_log.clear();
  Vision::Game.RunThinkFunctions();
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:pre", "b:pre", "b:pre", "a:think"}));

  const size_t before = Vision::Game.GetEntities().size();
  Vision::Game.FreeRemovedEntities();  // nothing marked: nothing goes
  EXPECT_EQ(Vision::Game.GetEntities().size(), before);
  a->Remove();
  Vision::Game.FreeRemovedEntities();
  // The freed entity no longer appears in the entity list.
  for (VisBaseEntity_cl* e : Vision::Game.GetEntities()) EXPECT_NE(e, a);
}

TEST_F(GameWorldTest, BroadcastReachesLiveEntitiesInSlotOrder) {
  MakeUnit("a");
  // b is removed before the broadcast and is skipped.
  MakeUnit("b")->Remove();
  MakeUnit("c");
  Vision::Game.SendMsgToAll(500);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:msg500", "c:msg500"}));
}

TEST_F(GameWorldTest, RemoveAllEntitiesEmptiesTheWorld) {
  MakeUnit("a")->AddComponent(new GwComponent());
  MakeUnit("b")->SetUniqueID(9);
  Vision::Game.RemoveAllEntities();
  // Besides freeing entities, RemoveAllEntities deletes their components and clears the unique-id
  // index.
  EXPECT_EQ(Vision::Game.GetEntityCount(), 0);
  EXPECT_EQ(g_componentsAlive, 0);
  EXPECT_EQ(Vision::Game.FindEntityByUniqueID(9), nullptr);
}

// ---- collections ------------------------------------------------------------

TEST_F(GameWorldTest, CollectionGrowsByAQuarterOrTheStep) {
  struct Case {
    int capacity, step, appended, expected;
  } cases[] = {
      {4, 2, 5, 6},     // 4 full: max(4/4, 2) = 2
      {40, 2, 41, 50},  // 40 full: max(40/4, 2) = 10
      {0, 3, 1, 3},     // empty: the step
      {2, 0, 3, 3},     // a zero step still grows
  };
  GwUnit* u = MakeUnit("u");
  for (const Case& c : cases) {
    VisEntityCollection_cl coll(c.capacity, c.step);
    for (int i = 0; i < c.appended; ++i) coll.Append(u);
    // Growth adds the larger of a quarter of the capacity and the step, at least one slot, so the
    // zero-step case grows 2 to 3.
    EXPECT_EQ(coll.GetCapacity(), c.expected) << c.capacity << "/" << c.step;
    EXPECT_EQ(coll.GetNumEntries(), c.appended);
  }
}

TEST_F(GameWorldTest, CollectionKeepsOrderThroughRemovalAndFiltering) {
  GwUnit* a = MakeUnit("a");
  GwUnit* b = MakeUnit("b");
  GwUnit* c = MakeUnit("c");
  VisEntityCollection_cl coll;
  coll.Append(a);
  coll.Append(b);
  // AppendUnique refuses an entry already present and appends c at index 2.
  EXPECT_FALSE(coll.AppendUnique(a));
  EXPECT_TRUE(coll.AppendUnique(c));
  EXPECT_EQ(coll.GetIndexOf(c), 2);
  // All three ahead of the main camera, b with its visible mask cleared.
  VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext();
  main->SetCameraPosition(VisVector_cl(0, 0, 0));
  main->SetCameraRotation(VisMatrix3x3_cl());
  for (GwUnit* u : {a, b, c}) u->SetPosition(VisVector_cl(50, 0, 0));
  b->SetVisibleBitmask(0);
  // Building a frame for the main context decides visibility, which FilterNonVisibleEntities then
  // reads; b with its zero mask is dropped and a and c keep their order.
  VisWorldRenderer_cl::GetInstance().BuildFrame(main);
  coll.FilterNonVisibleEntities();
  ASSERT_EQ(coll.GetNumEntries(), 2);
  EXPECT_EQ(coll[0], a);
  EXPECT_EQ(coll[1], c);
  EXPECT_TRUE(coll.Remove(a));
  // Removing an absent entry returns false, and RemoveAt past the end is ignored, leaving c first.
  EXPECT_FALSE(coll.Remove(a));
  coll.RemoveAt(5);  // out of range: ignored
  EXPECT_EQ(coll[0], c);
}

// ---- saved data -------------------------------------------------------------

GwUnit* MakeSavedUnit() {
  // Sets the fields the round-trip tests compare, including an id above 32 bits, a model that does
  // not exist and one named component.
  GwUnit* u = MakeUnit("Harbour");
  u->SetPosition(1, 2, 3);
  u->SetOrientation(30, 10, 5);
  u->SetScaling(VisVector_cl(1, 2, 3));
  u->SetUniqueID((int64_t(3) << 40) + 5);
  u->SetMesh("models\\missing_ship.model");
  u->SetObjectFlags(1);
  u->SetVisibleBitmask(0x0f);
  u->SetLightInfluenceBitMask(0xf0);
  u->SetCastShadows(true);
  u->SetTraceAccuracy(VIS_TRACEACC_POLYGONS);
  u->SetThinkFunctionStatus(false);
  auto* comp = new GwComponent();
  comp->SetComponentName("hold");
  u->AddComponent(comp);
  return u;
}

TEST_F(GameWorldTest, EntitySavedDataRoundTrips) {
  GwUnit* original = MakeSavedUnit();
  GwUnit* fresh = new GwUnit();
  ASSERT_TRUE(archive_test::RoundTripSerialize(*original, *fresh));
  EXPECT_STREQ(fresh->GetEntityKey(), "Harbour");
  // Position must come back exactly, and orientation is compared with original's angles as read,
  // not with the ones set.
  EXPECT_TRUE(fresh->GetPosition().IsEqual(VisVector_cl(1, 2, 3), 0));
  EXPECT_TRUE(fresh->GetOrientation().IsEqual(original->GetOrientation(), 0));
  EXPECT_EQ(fresh->GetScaling(), VisVector_cl(1, 2, 3));
  EXPECT_EQ(fresh->GetUniqueID(), original->GetUniqueID());
  // The model file name is kept even though the model could not be loaded.
  EXPECT_STREQ(fresh->GetMeshFileName(), "models\\missing_ship.model");
  EXPECT_EQ(fresh->GetVisibleBitmask(), 0x0fu);
  EXPECT_EQ(fresh->GetLightInfluenceBitMask(), 0xf0u);
  EXPECT_EQ(fresh->GetTraceAccuracy(), VIS_TRACEACC_POLYGONS);
  EXPECT_FALSE(fresh->GetThinkFunctionStatus());
  ASSERT_EQ(fresh->GetComponentCount(), 1);
  EXPECT_STREQ(fresh->GetComponent(0)->GetComponentName(), "hold");
  // The loaded component is owned by the entity it was read into.
  EXPECT_EQ(fresh->GetComponent(0)->GetOwner(), fresh);
}

TEST_F(GameWorldTest, EntityReadAsObjectJoinsTheWorldWithItsId) {
  GwUnit* original = MakeSavedUnit();
  const int64_t id = original->GetUniqueID();
  archive_test::Bytes bytes = archive_test::SaveBytes([&](VArchive& ar) { ar.WriteObject(original); });
  // The original is freed first so its id is no longer indexed before loading.
  original->Remove();
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(Vision::Game.FindEntityByUniqueID(id), nullptr);

  VisBaseEntity_cl* loaded = nullptr;
  ASSERT_TRUE(archive_test::LoadBytes(bytes, [&](VArchive& ar) { ar >> loaded; }));
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->IsExactType(GwUnit::GetClassTypeId()));
  // Reading through the archive's object path creates the entity, adds it to the world and indexes
  // both its id and its key.
  EXPECT_EQ(Vision::Game.FindEntityByUniqueID(id), loaded);
  EXPECT_EQ(Vision::Game.SearchEntity("Harbour"), loaded);
}

TEST_F(GameWorldTest, EngineObjectBlockLayoutAndDamagedBlocks) {
  // Version byte, key, component count.
  archive_test::Bytes good = archive_test::ByteWriter().U8(1).Str("Beacon").I32(0);
  VisTypedEngineObject_cl obj;
  ASSERT_TRUE(archive_test::LoadBytes(good, [&](VArchive& ar) { obj.Serialize(ar); }));
  EXPECT_STREQ(obj.GetObjectKey(), "Beacon");
  // Saving the loaded object writes the same bytes again.
  EXPECT_EQ(archive_test::SaveBytes([&](VArchive& ar) { obj.Serialize(ar); }), good);

  struct Case {
    const char* what;
    archive_test::Bytes bytes;
  } damaged[] = {
      {"newer version", archive_test::ByteWriter().U8(2).Str("x").I32(0)},
      {"version 0", archive_test::ByteWriter().U8(0)},
      {"negative count", archive_test::ByteWriter().U8(1).Str("x").I32(-1)},
      {"count beyond the data", archive_test::ByteWriter().U8(1).Str("x").I32(1000000).I32(-1)},
  };
  for (const Case& c : damaged) {
    VisTypedEngineObject_cl target;
    archive_test::ReadArchive ar(c.bytes);
    target.Serialize(*ar);
    // Each damaged block must leave the archive failed and the object without components,
    // including a count far larger than the data behind it.
    EXPECT_FALSE(ar->IsOK()) << c.what;
    EXPECT_EQ(target.GetComponentCount(), 0) << c.what;
  }
}

}  // namespace
