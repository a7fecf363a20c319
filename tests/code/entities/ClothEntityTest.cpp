// Cloth entities: the configuration and its fallbacks, the cloth pinned to its linked
// collision entities, the deformer and visibility box, the constraint coefficient,
// pushes, links, parenting and scaling, ropes on bodies, the wind, the saved block,
// and the test sloop's sails and flag following their ship.
#include "entities/ClothEntity.h"

#include "Factories/ShipFactory.h"
#include "entities/Cloth/ClothMesh.h"
#include "entities/MsgPosOri.h"
#include "entities/PhysXCollisionEntity.h"
#include "util/MathTools.h"
#include "support/ArchiveRoundTrip.h"
#include "support/LogCapture.h"
#include "support/ScratchDataFolder.h"
#include "support/SeaPhysicsTestWorld.h"

#include "engine/Vision.h"
#include "engine/physics/NxActor.h"
#include "engine/physics/NxCloth.h"
#include "engine/physics/vPhysXRigidBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A flat 3 x 3 cloth, 2 units apart, upright in the y-z plane (normal along x).
const char* const kPanel = R"(<model><bbox min="0/-2/-2" max="0/2/2"/>
  <vertex position="0/-2/2"/><vertex position="0/0/2"/><vertex position="0/2/2"/>
  <vertex position="0/-2/0"/><vertex position="0/0/0"/><vertex position="0/2/0"/>
  <vertex position="0/-2/-2"/><vertex position="0/0/-2"/><vertex position="0/2/-2"/>
  <surface name="panel">
    <triangle indices="0/1/3"/><triangle indices="1/4/3"/><triangle indices="1/2/4"/><triangle indices="2/5/4"/>
    <triangle indices="3/4/6"/><triangle indices="4/7/6"/><triangle indices="4/5/7"/><triangle indices="5/8/7"/>
  </surface>
</model>)";

class ClothEntityTest : public SeaPhysicsTestWorld {
 protected:
  void SetUp() override {
    SeaPhysicsTestWorld::SetUp();
    cloth = static_cast<ClothEntity*>(Vision::Game.CreateEntity("ClothEntity", VisVector_cl(0, 0, 5)));
    ASSERT_NE(cloth, nullptr);
  }
  // A cloth of the panel model at the place, made with the configuration given.
  ClothEntity* Panel(const VisVector_cl& at, const char* config = "cloths\\panel.xml") {
    auto* made = static_cast<ClothEntity*>(Vision::Game.CreateEntity("ClothEntity", at));
    VSmartPtr<VDynamicMesh> model = new VDynamicMesh("models\\panel.model");
    EXPECT_TRUE(model->LoadFromXml(kPanel));
    made->SetMesh(model);
    made->SetConfigFile(config);
    return made;
  }
  // A panel with its configuration (written into the scratch folder) and a yard
  // 2 above its middle holding its top row, made cloth.
  ClothEntity* PinnedPanel(ScratchDataFolder& data, const char* properties, const VisVector_cl& at,
                           PhysXCollisionEntity*& yard) {
    data.Write("cloths/panel.xml", std::string("<Cloth><ClothProperties ") + properties + "/></Cloth>");
    ClothEntity* panel = Panel(at);
    yard = Pin(at + VisVector_cl(0, 0, 2), VisVector_cl(1, 5, 0.5f));
    Link(panel, yard);
    panel->CommonInit();
    return panel;
  }
  static PhysXCollisionEntity* Pin(const VisVector_cl& at, const VisVector_cl& box) {
    auto* pin = static_cast<PhysXCollisionEntity*>(Vision::Game.CreateEntity("PhysXCollisionEntity", at));
    pin->SetBoxSize(box);
    pin->ApplySettingsToBody();
    return pin;
  }
  void Steps(int frames) {
    for (int i = 0; i < frames; ++i) Step();
  }
  static void Link(ClothEntity* c, VisTypedEngineObject_cl* other) {
    c->MessageFunction(VIS_MSG_EDITOR_ONLINK, (INT_PTR)other, 0);
  }
  // Inside the box grown by the margin.
  static bool Holds(const VisBoundingBox_cl& box, const VisVector_cl& p, float margin) {
    VisBoundingBox_cl grown = box;
    grown.m_vMin -= VisVector_cl(margin, margin, margin);
    grown.m_vMax += VisVector_cl(margin, margin, margin);
    return grown.IsInside(p);
  }
  static VisVector_cl Received(ClothEntity* c, int vertex) {
    const float* p = c->GetAnimConfig()->GetVertexAnimResult()->GetDestinationPositions() + vertex * 3;
    return VisVector_cl(p[0], p[1], p[2]);
  }
  ClothEntity* cloth = nullptr;
};

// The configuration fills what it names; a file without properties keeps the
// defaults, and one that does not load (or no file at all) falls back on the
// entity's values.
TEST_F(ClothEntityTest, TheConfigurationFileFillsTheClothOrTheFallbackValuesStandIn) {
  ScratchDataFolder data;
  data.Write("cloths/full.xml",
             "<Cloth><ClothProperties RelativeGridSpacing=\"0.4\" SolverIterations=\"7\" Density=\"2\" "
             "StretchingStiffness=\"0.9\" UseConstaintCoefficient=\"true\" ConstraintDistance=\"1.5\" "
             "LocalSpaceWind=\"1\" Friction=\"oops\" flags=\"NX_CLF_BENDING|NX_CLF_HARDWARE, NX_CLF_NONE\"/></Cloth>");
  data.Write("cloths/bare.xml", "<Cloth/>");
  data.Write("cloths/broken.xml", "<Cloth><ClothProperties");
  ClothEntity::Parameters fallback;
  fallback.relativeGridSpacing = 0.1f;
  fallback.solverIterations = 2;
  fallback.stretchingStiffness = 0.3f;
  fallback.bending = true;
  fallback.hardware = true;
  const struct {
    const char* file;
    bool warned;
    float spacing;
    unsigned iterations;
    float density;
    unsigned flags;
    float stretching;
  } cases[] = {
      {"cloths/full.xml", false, 0.4f, 7u, 2.0f, NX_CLF_BENDING, 0.9f},
      {"cloths/bare.xml", false, 0.25f, 5u, 1.0f, NX_CLF_GRAVITY, 0.3f},
      {"cloths/broken.xml", true, 0.1f, 2u, 1.0f, NX_CLF_GRAVITY | NX_CLF_BENDING, 0.3f},
      {"cloths/missing.xml", true, 0.1f, 2u, 1.0f, NX_CLF_GRAVITY | NX_CLF_BENDING, 0.3f},
      {"", true, 0.1f, 2u, 1.0f, NX_CLF_GRAVITY | NX_CLF_BENDING, 0.3f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto* made = static_cast<ClothEntity*>(Vision::Game.CreateEntity("ClothEntity", VisVector_cl(0, 0, 0)));
    made->SetParameters(fallback);
    made->SetConfigFile(c.file);
    LogCapture log;
    made->CommonInit();
    EXPECT_EQ(log.Contains(std::string("Cannot load cloth config: [") + c.file + "]"), c.warned);
    const NxClothDesc& d = made->GetDescription();
    EXPECT_FLOAT_EQ(d.relativeGridSpacing, c.spacing);
    EXPECT_EQ(d.solverIterations, c.iterations);
    EXPECT_FLOAT_EQ(d.density, c.density);
    EXPECT_FLOAT_EQ(d.friction, 0.5f) << "a value that does not parse leaves the one before";
    EXPECT_FLOAT_EQ(d.thickness, 0.01f);
    EXPECT_EQ(d.flags, c.flags) << "never the hardware flag";
    EXPECT_FLOAT_EQ(made->GetParameters().stretchingStiffness, c.stretching);
    EXPECT_FLOAT_EQ(d.stretchingStiffness, NxClothDesc().stretchingStiffness) << "the entity keeps its own values";
    EXPECT_EQ(made->UsesConstraintCoefficient(), c.file == std::string("cloths/full.xml"));
    EXPECT_FALSE(made->GetPreThinkFunctionStatus()) << "no cloth here: nothing to constrain";
  }
}

// The cloth runs with the description alone: what the configuration puts there, or
// the fallback values when it does not load. The stiffness, damping and response
// values are the entity's own and leave the cloth at the description's defaults.
TEST_F(ClothEntityTest, TheClothRunsWithTheDescriptionAndTheEntityKeepsItsOwnValues) {
  ScratchDataFolder data;
  data.Write("cloths/panel.xml",
             "<Cloth><ClothProperties Thickness=\"0.08\" Friction=\"0.3\" SolverIterations=\"4\" "
             "BendingStiffness=\"0.4\" StretchingStiffness=\"0.7\" DampingCoefficient=\"0.6\" "
             "AttachmentResponseCoeff=\"0.9\" CollisionResponseCoeff=\"0.35\" SelfCollisionThickness=\"0.15\" "
             "flags=\"NX_CLF_GRAVITY|NX_CLF_BENDING|NX_CLF_DAMPING|NX_CLF_DISABLE_COLLISION\"/></Cloth>");
  data.Write("cloths/bare.xml", "<Cloth/>");
  ClothEntity::Parameters fallback;
  fallback.thickness = 0.06f;
  fallback.friction = 0.2f;
  fallback.solverIterations = 6;
  fallback.bendingStiffness = 0.45f;
  fallback.stretchingStiffness = 0.75f;
  fallback.dampingCoefficient = 0.65f;
  fallback.attachmentResponseCoefficient = 0.85f;
  fallback.collisionResponseCoefficient = 0.3f;
  fallback.selfCollisionThickness = 0.12f;
  fallback.bending = true;
  fallback.damping = true;
  const NxClothDesc defaults{};
  const struct {
    const char* file;
    float thickness, friction;
    unsigned iterations;
    bool meets;
    // What the entity keeps: bending, stretching, damping, attachment, collision, self.
    float kept[6];
  } cases[] = {
      {"cloths\\panel.xml", 0.08f, 0.3f, 4u, false, {0.4f, 0.7f, 0.6f, 0.9f, 0.35f, 0.15f}},
      {"cloths\\missing.xml", 0.06f, 0.2f, 6u, true, {0.45f, 0.75f, 0.65f, 0.85f, 0.3f, 0.12f}},
      {"cloths\\bare.xml", defaults.thickness, defaults.friction, defaults.solverIterations, true,
       {0.45f, 0.75f, 0.65f, 0.85f, 0.3f, 0.12f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ClothEntity* panel = Panel(VisVector_cl(0, 0, 10), c.file);
    panel->SetParameters(fallback);
    panel->CommonInit();
    NxCloth* made = panel->GetCloth();
    ASSERT_NE(made, nullptr);
    Step();
    const NxClothSoftBodyState state = made->getSoftBodyState();
    EXPECT_FLOAT_EQ(state.margin, c.thickness);
    EXPECT_FLOAT_EQ(state.friction, c.friction);
    EXPECT_EQ(state.solverIterations, c.iterations);
    EXPECT_EQ(state.meetsRigidBodies, c.meets);
    EXPECT_FLOAT_EQ(made->getBendingStiffness(), defaults.bendingStiffness);
    EXPECT_FLOAT_EQ(state.stretchingStiffness, defaults.stretchingStiffness);
    EXPECT_FLOAT_EQ(made->getDampingCoefficient(), defaults.dampingCoefficient);
    EXPECT_FLOAT_EQ(state.attachmentResponse, defaults.attachmentResponseCoefficient);
    EXPECT_FLOAT_EQ(state.collisionResponse, defaults.collisionResponseCoefficient);
    EXPECT_FLOAT_EQ(made->getSelfCollisionThickness(), defaults.selfCollisionThickness);

    const ClothEntity::Parameters& kept = panel->GetParameters();
    const float values[6] = {kept.bendingStiffness, kept.stretchingStiffness, kept.dampingCoefficient,
                             kept.attachmentResponseCoefficient, kept.collisionResponseCoefficient,
                             kept.selfCollisionThickness};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(values[i], c.kept[i]) << "value " << i;
  }
}

TEST_F(ClothEntityTest, LinksAreOfferedAcceptedFromCollisionEntitiesOnlyAndDroppedByTheirFirstEntry) {
  VisLinkSlots slots;
  cloth->MessageFunction(VIS_MSG_EDITOR_GETLINKS, (INT_PTR)&slots, 0);
  ASSERT_EQ(slots.size(), 1u);
  EXPECT_STREQ(slots[0].name.AsChar(), "Cloth");
  EXPECT_STREQ(slots[0].key.AsChar(), "cloth");
  PhysXCollisionEntity* pin = Pin(VisVector_cl(0, 0, 6), VisVector_cl(1, 1, 1));
  PhysXCollisionEntity* other = Pin(VisVector_cl(0, 0, 4), VisVector_cl(1, 1, 1));
  VisBaseEntity_cl* plain = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0));
  for (const auto& c : {std::make_pair((VisBaseEntity_cl*)pin, true), std::make_pair((VisBaseEntity_cl*)plain, false),
                        std::make_pair((VisBaseEntity_cl*)cloth, false)}) {
    bool yes = !c.second;
    cloth->MessageFunction(VIS_MSG_EDITOR_CANLINK, (INT_PTR)c.first, (INT_PTR)&yes);
    EXPECT_EQ(yes, c.second) << c.first->GetClassTypeName();
  }
  Link(cloth, pin);
  Link(cloth, other);
  Link(cloth, pin);
  cloth->MessageFunction(VIS_MSG_EDITOR_ONUNLINK, (INT_PTR)pin, 0);
  EXPECT_EQ(cloth->GetLinks(), (std::vector<VisTypedEngineObject_cl*>{other, pin}));

  // The collision entity is a physics constraint that any cloth may link.
  pin->MessageFunction(VIS_MSG_EDITOR_GETLINKS, (INT_PTR)&slots, 0);
  ASSERT_EQ(slots.size(), 1u);
  EXPECT_EQ(slots[0].type, 1);
  EXPECT_STREQ(slots[0].name.AsChar(), "Physics constraint");
  EXPECT_STREQ(slots[0].key.AsChar(), "physics_constraint");
  bool yes = false;
  pin->MessageFunction(VIS_MSG_EDITOR_CANLINK, (INT_PTR)plain, (INT_PTR)&yes);
  EXPECT_TRUE(yes);
  // A linked entity that goes leaves the links.
  other->Remove();
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(cloth->GetLinks(), (std::vector<VisTypedEngineObject_cl*>{pin}));
  // Emptied and linked again, it still forgets a link that goes.
  cloth->MessageFunction(VIS_MSG_EDITOR_ONUNLINK, (INT_PTR)pin, 0);
  EXPECT_TRUE(cloth->GetLinks().empty());
  PhysXCollisionEntity* later = Pin(VisVector_cl(0, 0, 2), VisVector_cl(1, 1, 1));
  Link(cloth, later);
  Link(cloth, pin);
  later->Remove();
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(cloth->GetLinks(), (std::vector<VisTypedEngineObject_cl*>{pin}));
}

// Pinned by its top row to a collision entity, the cloth hangs in place; the
// deformer hands its vertices to the model and the visibility box is the cloth's.
TEST_F(ClothEntityTest, ACommonInitClothHangsFromItsPinsAndItsModelFollowsIt) {
  ScratchDataFolder data;
  PhysXCollisionEntity* yard = nullptr;
  ClothEntity* panel = PinnedPanel(data, "flags=\"NX_CLF_GRAVITY|NX_CLF_DAMPING\" DampingCoefficient=\"1\"",
                                   VisVector_cl(10, 0, 5), yard);
  NxCloth* c = panel->GetCloth();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->userData, panel);
  EXPECT_TRUE(panel->GetLinks().empty()) << "the links are used up";
  EXPECT_EQ(yard->GetRigidBody()->GetCollisionBitmask(), 0u);
  EXPECT_EQ(yard->GetRigidBody()->GetCollisionGroup(), 0);
  EXPECT_EQ(c->getAttachedParticleCount(), 3u);
  EXPECT_FALSE(panel->GetPreThinkFunctionStatus());
  ASSERT_NE(panel->GetAnimConfig(), nullptr);
  EXPECT_EQ(panel->GetAnimConfig()->GetFlags(), (unsigned)VANIMCFG_FLAG_CLOTH);
  EXPECT_EQ(panel->GetAnimConfig()->GetVertexDeformerStack()->GetDeformerCount(), 1);

  // A push sideways at its middle bends it; pinned, the top row stays.
  MsgPosOri hit;
  hit.position = VisVector_cl(10, 0, 5);
  hit.velocity = VisVector_cl(10, 0, 0);
  panel->MessageFunction(12, (INT_PTR)&hit, 0);
  EXPECT_TRUE(panel->GetLastPush().velocityChange == VisVector_cl(500, 0, 0));
  EXPECT_FLOAT_EQ(panel->GetLastPush().radius, 5.0f);
  Step();
  EXPECT_GT(c->getPosition(4).x, 10.5f) << "a velocity change of 500 at the middle";
  Steps(239);
  for (int v = 0; v < 3; ++v) EXPECT_TRUE(Received(panel, v).IsEqual(VisVector_cl(0, -2.0f + 2 * v, 2), 1e-4f)) << v;
  EXPECT_LT(Received(panel, 7).z, 1.0f) << "the bottom row hangs below the pinned one";
  EXPECT_EQ(panel->GetAnimConfig()->GetVertexAnimResult()->GetUpdateCount(), 240u);
  Step(false);  // a frame that thinks without a step: the box of the last results
  VisBoundingBox_cl seen;
  panel->GetCurrentVisBoundingBox(seen);
  VisBoundingBox_cl bounds;
  c->getWorldBounds(bounds);
  EXPECT_TRUE(Holds(seen, bounds.m_vMin, 1e-3f) && Holds(seen, bounds.m_vMax, 1e-3f));
  EXPECT_NEAR(seen.m_vMin.z, bounds.m_vMin.z, 1e-2f);
}

// With the constraint coefficient every vertex keeps within the distance of where it
// started, carried with the entity; the cloth is pinned to copies of the linked
// shapes, and the linked entity leaves.
TEST_F(ClothEntityTest, WithTheConstraintCoefficientTheClothStaysNearItsStartAsTheEntityMoves) {
  ScratchDataFolder data;
  PhysXCollisionEntity* yard = nullptr;
  ClothEntity* panel = PinnedPanel(
      data, "UseConstaintCoefficient=\"true\" ConstraintDistance=\"0.5\" flags=\"NX_CLF_GRAVITY\"", VisVector_cl(0, 0, 5), yard);
  NxCloth* c = panel->GetCloth();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(panel->GetPreThinkFunctionStatus());
  EXPECT_TRUE(yard->IsMarkedRemoved());
  EXPECT_EQ(c->getAttachedParticleCount(), 3u);
  ASSERT_EQ(panel->GetLocalConstraintPositions().size(), 27u);
  EXPECT_TRUE(VisVector_cl(panel->GetLocalConstraintPositions()[6], panel->GetLocalConstraintPositions()[7],
                           panel->GetLocalConstraintPositions()[8])
                  .IsEqual(VisVector_cl(0, 2, 2), 1e-5f));
  for (int frame = 0; frame < 120; ++frame) {
    panel->SetPosition(panel->GetPosition() + VisVector_cl(0.05f, 0, 0));
    Step();
  }
  const VisVector_cl moved(6, 0, 5);
  EXPECT_TRUE(panel->GetPosition().IsEqual(moved, 1e-3f));
  for (unsigned v = 0; v < 9; ++v) {
    const VisVector_cl start(panel->GetLocalConstraintPositions()[v * 3], panel->GetLocalConstraintPositions()[v * 3 + 1],
                             panel->GetLocalConstraintPositions()[v * 3 + 2]);
    EXPECT_LE(c->getPosition(v).GetDistance(moved + start), 0.5f + 0.06f) << v;
  }
}

TEST_F(ClothEntityTest, LinkedPinsAreParentedKeepingTheirPoseAndScaledWithTheCloth) {
  PhysXCollisionEntity* pin = Pin(VisVector_cl(0, 0, 6), VisVector_cl(1, 2, 0.5f));
  EXPECT_TRUE(pin->GetOffsetFromParent() == VisVector_cl(0, 0, 0));
  EXPECT_FLOAT_EQ(pin->GetOffsetFromParent().w, 1.0f) << "no parent: (0, 0, 0, 1)";
  Link(cloth, pin);
  // Sitting 1.0 above the cloth, scaled by 2 it sits 2.0 above, its box twice as big.
  cloth->SetScaling(VisVector_cl(2, 2, 2));
  EXPECT_TRUE(cloth->GetScaling() == VisVector_cl(2, 2, 2));
  EXPECT_TRUE(pin->GetScaling() == VisVector_cl(2, 2, 2));
  EXPECT_TRUE(pin->GetPosition().IsEqual(VisVector_cl(0, 0, 7), 1e-5f));
  EXPECT_TRUE(pin->GetRigidBody()->GetPosition().IsEqual(VisVector_cl(0, 0, 7), 1e-5f)) << "its body follows";
  EXPECT_TRUE(pin->GetRigidBody()->GetBoxSize().IsEqual(VisVector_cl(2, 4, 1), 1e-5f));

  // Its world pose becomes its pose under the parent.
  VisBaseEntity_cl* ship = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(100, 50, 0));
  ship->SetOrientation(90, 0, 0);
  cloth->AttachToParent(ship);
  EXPECT_EQ(pin->GetParent(), ship);
  EXPECT_EQ(cloth->GetParent(), ship);
  EXPECT_TRUE(pin->GetLocalPosition().IsEqual(VisVector_cl(0, 0, 7), 1e-4f));
  EXPECT_TRUE(pin->GetPosition().IsEqual(VisVector_cl(100, 50, 7), 1e-4f));
  EXPECT_TRUE(pin->GetRigidBody()->GetPosition().IsEqual(VisVector_cl(100, 50, 7), 1e-4f));
  pin->InitFunction();
  EXPECT_TRUE(pin->GetOffsetFromParent().IsEqual(VisVector_cl(0, 0, 7), 1e-4f));
  EXPECT_EQ(pin->GetRigidBody()->GetPhysicsMode(), VPHYSX_MODE_KINEMATIC);

  // A parent that moves without turning moves the body by exactly its move; one that
  // stays sends no motion; one that turns turns it.
  ship->SetPosition(VisVector_cl(103, 50, 0));
  EXPECT_TRUE(pin->GetRigidBody()->GetPendingMotionDelta().IsEqual(VisVector_cl(3, 0, 0), 1e-5f));
  Step();
  EXPECT_TRUE(pin->GetRigidBody()->GetPosition().IsEqual(VisVector_cl(103, 50, 7), 1e-3f));
  EXPECT_TRUE(pin->GetPosition().IsEqual(VisVector_cl(103, 50, 7), 1e-3f));
  pin->ModSysNotifyFunctionParentAltered(1);
  EXPECT_TRUE(pin->GetRigidBody()->GetPendingMotionDelta().IsZero(1e-4f));
  VisMatrix3x3_cl turned;
  turned.SetEulerAngles(180.0f, 0, 0);
  ship->SetRotationMatrix(turned);
  EXPECT_TRUE(pin->GetRigidBody()->GetRotationMatrix().GetColumn(0).IsEqual(VisVector_cl(-1, 0, 0), 1e-4f));
  EXPECT_TRUE(pin->GetLocalPosition().IsEqual(VisVector_cl(0, 0, 7), 1e-3f)) << "its place under the ship is kept";
}

// A turning parent turns a pin's body where the body is (the move to its new place
// pending) and poses the pin itself under the parent; a pin with a child of its own,
// and that child, end the same.
TEST_F(ClothEntityTest, ATurningParentTurnsThePinsBodyInPlaceAndPosesThePinUnderIt) {
  for (const bool withChild : {false, true}) {
    SCOPED_TRACE(withChild ? "with a child" : "alone");
    VisBaseEntity_cl* ship = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(10, 20, 0));
    PhysXCollisionEntity* pin = Pin(VisVector_cl(12, 20, 5), VisVector_cl(1, 2, 0.5f));
    vPhysXRigidBody* body = pin->GetRigidBody();
    ASSERT_NE(body, nullptr);
    body->SetLocalOffset(VisVector_cl(0, 0, 1));
    ASSERT_NE(body->GetActor(), nullptr);
    pin->AttachToParent(ship);
    VisBaseEntity_cl* child = nullptr;
    if (withChild) {
      child = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(12, 20, 6));
      child->AttachToParent(pin);
    }
    const VisVector_cl before = body->GetPosition();
    ASSERT_TRUE(before.IsEqual(VisVector_cl(12, 20, 5), 1e-5f));

    VisMatrix3x3_cl turned;
    turned.SetEulerAngles(90.0f, 10.0f, 0.0f);
    ship->SetRotationMatrix(turned);
    const VisMatrix3x3_cl& r = ship->GetRotationMatrix();
    const VisVector_cl place = ship->GetPosition() + r * VisVector_cl(2, 0, 5);
    for (int c = 0; c < 3; ++c)
      EXPECT_TRUE(body->GetRotationMatrix().GetColumn(c).IsEqual(r.GetColumn(c), 1e-4f)) << c;
    EXPECT_TRUE(body->GetPosition().IsEqual(before, 1e-4f)) << "turned about its own place";
    EXPECT_TRUE(body->GetActor()->getGlobalPosition().IsEqual(before + r * VisVector_cl(0, 0, 1), 1e-4f));
    EXPECT_TRUE(body->GetPendingMotionDelta().IsEqual(place - before, 1e-4f));
    EXPECT_TRUE(pin->GetPosition().IsEqual(place, 1e-4f));
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(pin->GetRotationMatrix().GetColumn(c).IsEqual(r.GetColumn(c), 1e-4f)) << c;
    EXPECT_TRUE(pin->GetLocalPosition().IsEqual(VisVector_cl(2, 0, 5), 1e-4f));
    if (child) {
      EXPECT_TRUE(child->GetPosition().IsEqual(ship->GetPosition() + r * VisVector_cl(2, 0, 6), 1e-4f));
    }

    // The pending move is made with the next step; the pin stays under the parent.
    Step();
    EXPECT_TRUE(body->GetPosition().IsEqual(place, 1e-3f));
    EXPECT_TRUE(pin->GetPosition().IsEqual(place, 1e-3f));

    // Moved and turned within one frame, the parent tells of both: the body is
    // sent to its new place once, not by the move and then again by the turn.
    ship->SetPosition(ship->GetPosition() + VisVector_cl(3, -1, 0));
    turned.SetEulerAngles(150.0f, 0.0f, 0.0f);
    ship->SetRotationMatrix(turned);
    const VisVector_cl again = ship->GetPosition() + ship->GetRotationMatrix() * VisVector_cl(2, 0, 5);
    EXPECT_TRUE(body->GetPendingMotionDelta().IsEqual(again - body->GetPosition(), 1e-3f));
    Step();
    EXPECT_TRUE(body->GetPosition().IsEqual(again, 1e-3f));
  }
}

TEST_F(ClothEntityTest, ARopeOnTwoBodiesHangsBetweenThemAndOnlyBuiltClothOnBodiesHangs) {
  VisBaseEntity_cl* bare = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(-1, 0, 10));
  VisBaseEntity_cl* left = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(-0.6f, 0, 10));
  VisBaseEntity_cl* right = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0.6f, 0, 10));
  for (VisBaseEntity_cl* e : {left, right}) {
    auto* body = new vPhysXRigidBody();
    body->SetBoxSize(VisVector_cl(0.3f, 0.3f, 0.3f));
    body->SetLocalOffset(VisVector_cl(0, 0, 0));
    body->SetPhysicsMode(VPHYSX_MODE_KINEMATIC);
    ASSERT_TRUE(e->AddComponent(body));
  }
  auto* rope = static_cast<ClothEntity*>(Vision::Game.CreateEntity("ClothEntity", VisVector_cl(0, 0, 10),
                                                                   "Models\\testmodels\\Rope.model"));
  rope->SetConfigFile("cloths/rope.xml");
  EXPECT_FALSE(rope->AttachToEntity(left)) << "no cloth yet";
  rope->CommonInit();
  ASSERT_NE(rope->GetCloth(), nullptr);
  EXPECT_FALSE(rope->AttachToEntity(nullptr));
  EXPECT_FALSE(rope->AttachToEntity(bare)) << "no rigid body";
  EXPECT_TRUE(rope->AttachToEntity(left));
  EXPECT_TRUE(rope->AttachToEntity(right));
  EXPECT_EQ(rope->GetAnchors(), (std::vector<VisBaseEntity_cl*>{left, right}));
  Steps(120);
  const std::vector<VisVector_cl> ends = rope->GetEndPoints();
  ASSERT_EQ(ends.size(), 2u);
  // Each holds the rope's last two links (the vertices within its thickness).
  EXPECT_TRUE(ends[0].IsEqual(VisVector_cl(-0.4f, 0, 10), 1e-3f));
  EXPECT_TRUE(ends[1].IsEqual(VisVector_cl(0.4f, 0, 10), 1e-3f));
  // Between them it sags.
  NxCloth* c = rope->GetCloth();
  EXPECT_LT(c->getPosition(2).z, 10.0f - 0.01f);
  EXPECT_GT(c->getPosition(2).x, -0.5f);
  EXPECT_LT(c->getPosition(2).x, 0.5f);
  right->Remove();
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(rope->GetAnchors(), (std::vector<VisBaseEntity_cl*>{left}));
}

// The wind blows every cloth of the scene; a cloth that wants it in its own frame
// gets it turned with it. Without cloths nothing is drawn from the random source.
TEST_F(ClothEntityTest, TheWindBlowsAFreeClothAndTurnsWithAClothThatWantsItsOwnWind) {
  MathTools::SetGaussianRandomState(1234u);
  GameManager::GetInstance()->UpdateWindForCloths();
  EXPECT_EQ(MathTools::GetGaussianRandomState(), 1234u);

  ScratchDataFolder data;
  data.Write("cloths/panel.xml", "<Cloth><ClothProperties flags=\"\"/></Cloth>");
  data.Write("cloths/own.xml", "<Cloth><ClothProperties flags=\"\" LocalSpaceWind=\"true\"/></Cloth>");
  ClothEntity* free = Panel(VisVector_cl(0, 0, 20));
  free->CommonInit();
  ClothEntity* own = Panel(VisVector_cl(0, 40, 20), "cloths\\own.xml");
  own->SetOrientation(90, 0, 0);
  own->CommonInit();
  ASSERT_NE(free->GetCloth(), nullptr);
  GameManager::GetInstance()->UpdateWindForCloths();
  const VisVector_cl wind = free->GetCloth()->getWindAcceleration();
  // About 60 along x (a = 90 degrees, strength 2, 30 a gust), across the panel.
  EXPECT_GT(wind.x, 20.0f);
  EXPECT_LT(std::fabs(wind.y), 0.5f * wind.x);
  EXPECT_FLOAT_EQ(wind.z, 0.0f);
  const VisVector_cl turned = own->GetCloth()->getWindAcceleration();
  EXPECT_FALSE(turned == wind);
  EXPECT_FLOAT_EQ(turned.z, 0.0f);
  const float before = free->GetCloth()->getPosition(4).x;
  for (int i = 0; i < 30; ++i) {
    GameManager::GetInstance()->UpdateWindForCloths();
    Step();
  }
  EXPECT_GT(free->GetCloth()->getPosition(4).x, before + 5.0f);
}

TEST_F(ClothEntityTest, SavedBlockKeepsTheConfigurationAndOldBlocksTheirFallbackValues) {
  cloth->SetConfigFile("cloths\\sail.xml");
  cloth->SetScaling(VisVector_cl(2, 2, 2));
  auto* fresh = static_cast<ClothEntity*>(Vision::Game.CreateEntity("ClothEntity", VisVector_cl(0, 0, 0)));
  ASSERT_TRUE(archive_test::RoundTrip(
      *cloth, *fresh, [](ClothEntity& c, VArchive& ar) { c.Serialize(ar); },
      [](ClothEntity& c, VArchive& ar) { c.Serialize(ar); }));
  EXPECT_STREQ(fresh->GetConfigFile(), "cloths\\sail.xml");
  EXPECT_EQ(fresh->GetScaling(), VisVector_cl(2, 2, 2));

  // Versions 2 and 3: no links, the nine fallback floats, solver iterations, grid
  // spacing, the ten switches, and (3) the local-space wind.
  for (char version : {(char)2, (char)3}) {
    SCOPED_TRACE((int)version);
    archive_test::Bytes old = archive_test::SaveBytes([&](VArchive& ar) {
      cloth->VisBaseEntity_cl::Serialize(ar);
      ar << "ARCH" << version << 0u;
      for (int i = 0; i < 9; ++i) ar << 0.1f * (float)(i + 1);
      ar << 7 << 0.05f;
      for (int i = 0; i < 10; ++i) ar << (i % 2 == 0 ? 0 : 1);
      if (version == 3) ar << 1;
      ar << "EOA";
    });
    auto* older = static_cast<ClothEntity*>(Vision::Game.CreateEntity("ClothEntity", VisVector_cl(0, 0, 0)));
    ASSERT_TRUE(archive_test::LoadBytes(old, [&](VArchive& ar) { older->Serialize(ar); }));
    const ClothEntity::Parameters& p = older->GetParameters();
    EXPECT_FLOAT_EQ(p.thickness, 0.1f);
    EXPECT_FLOAT_EQ(p.selfCollisionThickness, 0.2f);
    EXPECT_FLOAT_EQ(p.collisionResponseCoefficient, 0.9f);
    EXPECT_EQ(p.solverIterations, 7);
    EXPECT_FLOAT_EQ(p.relativeGridSpacing, 0.05f);
    EXPECT_FALSE(p.gravity);
    EXPECT_TRUE(p.bending);
    EXPECT_TRUE(p.visualisation);
    EXPECT_FALSE(p.hardware) << "no physics hardware, whatever the block says";
    EXPECT_EQ(older->GetLocalSpaceWind(), version == 3);
    EXPECT_STREQ(older->GetConfigFile(), "");
    // Without a configuration the cloth is made from them.
    older->CommonInit();
    EXPECT_EQ(older->GetDescription().solverIterations, 7u);
    // The switches add their flags to the description's gravity.
    EXPECT_EQ(older->GetDescription().flags,
              (unsigned)(NX_CLF_GRAVITY | NX_CLF_BENDING | NX_CLF_DAMPING | NX_CLF_DISABLE_COLLISION |
                         NX_CLF_SELFCOLLISION | NX_CLF_VISUALIZATION));
  }
}

// The test sloop's sail hangs between its yard and its boom and its flag flies from
// the mast; both follow the ship as it sails and turns.
TEST_F(ClothEntityTest, TheTestShipsSailsAndTheSloopsFlagAreClothThatFollowsTheShip) {
  ShipEntity* ship = StillSloop("Sloop", 2, VisVector_cl(0, 0, 0));
  ASSERT_EQ(ship->GetSails().GetValidSize(), 1u);
  ASSERT_EQ(ship->GetFlags().GetValidSize(), 1u);
  ClothEntity* sail = ship->GetSails()[0];
  ClothEntity* flag = ship->GetFlags()[0];
  for (ClothEntity* c : {sail, flag}) {
    ASSERT_NE(c->GetCloth(), nullptr) << c->GetEntityKey();
    EXPECT_STREQ(c->GetConfigFile(), "cloths\\sail.xml");
    EXPECT_TRUE(c->GetLocalSpaceWind());
  }
  // The sail (not the flag) takes the ship's collision group and name.
  EXPECT_EQ(sail->GetCloth()->getGroup(), (int)ShipEntity::COLLISION_GROUP_AI);
  EXPECT_STREQ(sail->GetCloth()->getName(), "Sloop");
  EXPECT_TRUE(sail->GetCloth()->getFlags() & NX_CLF_COLLISION_TWOWAY);
  EXPECT_EQ(flag->GetCloth()->getGroup(), 0);
  ship->SetPlayerControllable(true);
  EXPECT_EQ(sail->GetCloth()->getGroup(), (int)ShipEntity::COLLISION_GROUP_PLAYER);
  // The sail's top and bottom rows are pinned, the flag's mast edge.
  EXPECT_EQ(sail->GetCloth()->getAttachedParticleCount(), 8u);
  EXPECT_EQ(flag->GetCloth()->getAttachedParticleCount(), 3u);

  // Under way and turning, the pinned vertices stay where the ship carries them and
  // the model takes the cloth's vertices every frame.
  Step();
  ASSERT_NE(sail->GetAnimConfig()->GetVertexAnimResult(), nullptr);
  const uint64_t updates = sail->GetAnimConfig()->GetVertexAnimResult()->GetUpdateCount();
  float billow = 0.0f;  // how far the sail's middle was blown from its place
  for (int frame = 0; frame < 120; ++frame) {
    GameManager::GetInstance()->UpdateWindForCloths();
    VisMatrix3x3_cl heading;
    heading.SetEulerAngles(0.5f * (float)frame, 0, 0);
    Body(ship)->SetPose(VisVector_cl(0.2f * (float)frame, 0, 0), heading);
    Step();
    const VisVector_cl still = ship->GetPosition() + ship->GetRotationMatrix() * VisVector_cl(0, -5.0f / 3.0f, 11);
    billow = std::max(billow, sail->GetCloth()->getPosition(9).GetDistance(still));
  }
  EXPECT_EQ(sail->GetAnimConfig()->GetVertexAnimResult()->GetUpdateCount(), updates + 120);
  const VisMatrix3x3_cl& r = ship->GetRotationMatrix();
  const VisVector_cl& at = ship->GetPosition();
  // Pinned corners: a frame behind the ship at most.
  EXPECT_LT(sail->GetCloth()->getPosition(0).GetDistance(at + r * VisVector_cl(0, -5, 18)), 0.5f);
  EXPECT_LT(sail->GetCloth()->getPosition(19).GetDistance(at + r * VisVector_cl(0, 5, 4)), 0.5f);
  EXPECT_LT(flag->GetCloth()->getPosition(0).GetDistance(at + r * VisVector_cl(0, 0, 21)), 0.5f);
  // The model's vertices are the cloth's, in the sail's own frame.
  EXPECT_TRUE(Received(sail, 0).IsEqual(VisVector_cl(0, -5, 16), 0.5f));
  // The middle of the sail bellies in the wind, within its length of the yard.
  // The middle of the sail is blown about by the wind, within its reach of the pins.
  EXPECT_GT(billow, 0.5f);
  EXPECT_LT(billow, 7.0f);
  const VisVector_cl middle = sail->GetCloth()->getPosition(9);
  VisBoundingBox_cl seen;
  sail->GetCurrentVisBoundingBox(seen);
  EXPECT_TRUE(Holds(seen, middle, 0.5f));
  EXPECT_TRUE(Holds(seen, sail->GetCloth()->getPosition(0), 0.5f));
  // Shots meet the sheet where it has blown: across the middle of its triangle 5/9/8,
  // at that point's texture coordinates.
  const VisVector_cl blown = (Received(sail, 5) + Received(sail, 9) + Received(sail, 8)) * (1.0f / 3.0f);
  ASSERT_GT(std::fabs(blown.x), 0.01f) << "off the sheet's place at rest";
  const VisVector_cl aim = sail->GetPosition() + sail->GetRotationMatrix() * blown;
  const VisVector_cl across = sail->GetRotationMatrix().GetColumn(0) * 10.0f;
  VisTraceLineInfo_t hit;
  ASSERT_TRUE(Vision::CollisionToolkit.TraceLine(aim + across, aim - across, 0xffffffff, VIS_TRACE_ENTITIES, ship,
                                                 nullptr, &hit));
  EXPECT_EQ(hit.colliderEntity, sail);
  EXPECT_LT(hit.touchPoint.GetDistance(aim), 1e-3f);
  EXPECT_NEAR(hit.texCoordU, 2.0f / 9.0f, 1e-4f);
  EXPECT_NEAR(hit.texCoordV, 5.0f / 12.0f, 1e-4f);

  // The sail's lower rows stand inside its own hull's box, which it does not meet; a
  // cloth without the ship's group would.
  unsigned touched = 0;
  for (int frame = 0; frame < 10; ++frame) {
    Step();
    touched = std::max(touched, sail->GetCloth()->getSoftBodyState().rigidContacts);
  }
  EXPECT_EQ(touched, 0u);
  sail->GetCloth()->setGroup(0);
  for (int frame = 0; frame < 10; ++frame) {
    Step();
    touched = std::max(touched, sail->GetCloth()->getSoftBodyState().rigidContacts);
  }
  EXPECT_GT(touched, 0u);
  ship->SetPlayerControllable(true);

  // A second sloop's sail is made from the same cooked mesh.
  ShipEntity* second = StillSloop("Second", 2, VisVector_cl(0, 60, 0));
  EXPECT_EQ(second->GetSails()[0]->GetClothMesh()->GetSource(), ClothMesh::SOURCE_SHAPE_CACHE);
  EXPECT_EQ(second->GetSails()[0]->GetClothMesh()->GetCookedMesh(), sail->GetClothMesh()->GetCookedMesh());

  // The frigate's sail is cloth too, held at its yard and its boom; it has no flag.
  ShipEntity* frigate = ShipFactory::GetInstance()->CreateShip("Frigate", "scripts\\Ships\\TestFrigate.lua",
                                                               VisVector_cl(0, -60, 0), VisVector_cl(0, 0, 0), 2, 0, false);
  ASSERT_NE(frigate, nullptr);
  ASSERT_EQ(frigate->GetSails().GetValidSize(), 1u);
  NxCloth* frigateSail = frigate->GetSails()[0]->GetCloth();
  ASSERT_NE(frigateSail, nullptr);
  EXPECT_EQ(frigateSail->getAttachedParticleCount(), 8u);
  EXPECT_EQ(frigateSail->getGroup(), (int)ShipEntity::COLLISION_GROUP_AI);
  EXPECT_EQ(frigate->GetFlags().GetValidSize(), 0u);
}

}  // namespace
