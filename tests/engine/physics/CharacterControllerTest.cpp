// Character controllers: walking by motion deltas, steps, walls, slopes and falling.
#include "PhysicsFixture.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

class ControllerTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    Vision::World.SetFlatTerrain(0.0f);
  }
  void AddBlock(float x0, float x1, float height) {
    Vision::World.AddStaticGeometryInstance(new VisStaticGeometryInstance_cl(
        VisVector_cl((x0 + x1) * 0.5f, 0, height * 0.5f), VisVector_cl(x1 - x0, 10, height), VisMatrix3x3_cl()));
  }
  // A soldier-sized controller at the origin, settled on the ground.
  vPhysXCharacterController* MakeWalker(VisBaseEntity_cl*& owner) {
    owner = MakeEntity(VisVector_cl(0, 0, 0));
    auto* cc = new vPhysXCharacterController();
    cc->m_fCapsuleHeight = 0.9f;
    cc->m_fCapsuleRadius = 0.3f;
    cc->m_fStepHeight = 0.15f;
    cc->m_fSlopeLimit = 50.0f;
    cc->m_fSkinWidth = 0.02f;
    cc->SetCollisionGroup(22);
    cc->SetCollisionBitmask(0xFFFFFFE9);
    EXPECT_TRUE(owner->AddComponent(cc));
    Step(10);
    return cc;
  }
  // Walks along +x at 2 units per second for the given frames (through the owner's
  // motion delta on odd frames, the controller's on even ones).
  void Walk(VisBaseEntity_cl* owner, vPhysXCharacterController* cc, int frames) {
    for (int i = 0; i < frames; ++i) {
      const VisVector_cl step(2.0f / 60.0f, 0, 0);
      if (i % 2)
        owner->IncMotionDelta(step);
      else
        cc->IncMotionDelta(step);
      Step();
    }
  }
};

// A body that came to rest against a standing soldier falls asleep: the controller,
// which never rests, does not hold it awake.
TEST_F(ControllerTest, ABodyRestingAgainstAControllerFallsAsleep) {
  VisBaseEntity_cl* owner = nullptr;
  MakeWalker(owner);
  VisBaseEntity_cl* crate = MakeEntity(VisVector_cl(0.5f, 0, 0.25f));
  vPhysXRigidBody* body = AddBox(crate, VisVector_cl(0.5f, 0.5f, 0.5f));
  Step(10);
  // Pushed out of the capsule, it still touches it.
  EXPECT_NEAR(crate->GetPosition().x, 0.57f, 0.05f);
  EXPECT_FALSE(body->GetActor()->isSleeping());
  Step(300);
  EXPECT_TRUE(body->GetActor()->isSleeping());
  EXPECT_NEAR(crate->GetPosition().x, 0.57f, 0.05f);
  EXPECT_NEAR(owner->GetPosition().x, 0.0f, 1e-3f);
}

}  // namespace

TEST_F(ControllerTest, WalksOnFlatGroundWithItsFootOnTheOwnersPosition) {
  VisBaseEntity_cl* owner = nullptr;
  vPhysXCharacterController* cc = MakeWalker(owner);
  EXPECT_NEAR(owner->GetPosition().z, 0.0f, 0.05f);
  EXPECT_TRUE(cc->IsOnGround());
  Walk(owner, cc, 60);
  EXPECT_NEAR(owner->GetPosition().x, 2.0f, 0.05f);
  EXPECT_NEAR(owner->GetPosition().y, 0.0f, 1e-3f);
  EXPECT_NEAR(owner->GetPosition().z, 0.0f, 0.05f);
  EXPECT_TRUE(owner->GetMotionDelta().IsZero());
}

TEST_F(ControllerTest, ClimbsALowStepAndIsStoppedByAWallOrAHighStep) {
  struct Case {
    const char* name;
    float height;
    bool climbs;
  };
  for (const Case& c : {Case{"low step", 0.1f, true}, Case{"high step", 0.4f, false}, Case{"wall", 3.0f, false}}) {
    TearDown();
    SetUp();
    AddBlock(1.0f, 6.0f, c.height);
    VisBaseEntity_cl* owner = nullptr;
    vPhysXCharacterController* cc = MakeWalker(owner);
    Walk(owner, cc, 120);  // would reach x = 4 on open ground
    if (c.climbs) {
      EXPECT_NEAR(owner->GetPosition().x, 4.0f, 0.1f) << c.name;
      EXPECT_NEAR(owner->GetPosition().z, c.height, 0.05f) << c.name;
    } else {
      EXPECT_LT(owner->GetPosition().x, 1.0f - 0.2f) << c.name;
      EXPECT_GT(owner->GetPosition().x, 1.0f - 0.4f) << c.name;
      EXPECT_NEAR(owner->GetPosition().z, 0.0f, 0.05f) << c.name;
    }
  }
}

TEST_F(ControllerTest, FallsToTheGroundAndFollowsItsPlaceWhenSet) {
  VisBaseEntity_cl* owner = MakeEntity(VisVector_cl(0, 0, 5));
  auto* cc = new vPhysXCharacterController();
  cc->m_vOffset = VisVector_cl(0, 0, 0.1f);
  ASSERT_TRUE(owner->AddComponent(cc));
  Step(30);
  EXPECT_FALSE(cc->IsOnGround());
  Step(150);
  EXPECT_TRUE(cc->IsOnGround());
  EXPECT_NEAR(owner->GetPosition().z, -0.1f, 0.05f);  // the capsule rests, the owner sits offset below

  cc->SetPosition(VisVector_cl(3, 4, 0));
  EXPECT_TRUE(owner->GetPosition().IsEqual(VisVector_cl(3, 4, 0), 1e-5f));
  Step();
  EXPECT_NEAR(owner->GetPosition().x, 3.0f, 1e-3f);
  EXPECT_NEAR(owner->GetPosition().y, 4.0f, 1e-3f);

  // Removing the component takes the capsule out of the world.
  owner->RemoveComponent(cc);
  EXPECT_EQ(owner->GetPhysicsObject(), nullptr);
  EXPECT_EQ(module->GetObjectCount(), 0);
  delete cc;
}

TEST_F(ControllerTest, WalksAHeightFieldAsItsSurfaceAllows) {
  // Level ground, then a ramp of the given slope from x = 0 to 10, then a plateau; the
  // walker starts at x = -5 and would reach x = 11 on open ground.
  struct Case {
    const char* name;
    float slope;  // degrees
    bool climbs;
  };
  for (const Case& c : {Case{"level", 0.0f, true}, Case{"gentle ramp", 25.0f, true}, Case{"steep ramp", 65.0f, false}}) {
    TearDown();
    SetUp();
    const float top = std::tan(c.slope * 3.14159265f / 180.0f) * 10.0f;
    ASSERT_TRUE(Vision::World.SetHeightFieldTerrain(VisVector_cl(-10, -10, 0), 30, 20, 4, 2,
                                                    {0, 0, top, top, 0, 0, top, top}));
    VisBaseEntity_cl* owner = nullptr;
    vPhysXCharacterController* cc = MakeWalker(owner);
    cc->SetPosition(VisVector_cl(-5, 0, 0));
    Step(10);
    EXPECT_NEAR(owner->GetPosition().z, 0.0f, 0.05f) << c.name;
    Walk(owner, cc, 480);
    const VisVector_cl at = owner->GetPosition();
    if (c.climbs) {
      EXPECT_GT(at.x, 10.0f) << c.name;
      EXPECT_NEAR(at.z, top, 0.05f) << c.name;
    } else {
      EXPECT_LT(at.x, 1.0f) << c.name;
      EXPECT_LT(at.z, 1.0f) << c.name;
    }
    EXPECT_TRUE(cc->IsOnGround()) << c.name;
  }
}

// On a level height field a walker goes exactly where its walk leads and keeps its
// height; one walking into another standing there is stopped by it, not let through.
TEST_F(ControllerTest, OnLevelGroundAWalkerKeepsItsHeightAndIsStoppedByAnother) {
  ASSERT_TRUE(Vision::World.SetHeightFieldTerrain(VisVector_cl(-20, -20, 1), 40, 40, 2, 2, {0, 0, 0, 0}));
  VisBaseEntity_cl* owner = nullptr;
  vPhysXCharacterController* cc = MakeWalker(owner);
  cc->SetPosition(VisVector_cl(-5, 0, 1));
  Step(10);
  const float z = owner->GetPosition().z;
  EXPECT_NEAR(z, 1.0f, 0.05f);
  Walk(owner, cc, 60);
  EXPECT_NEAR(owner->GetPosition().x, -3.0f, 1e-4f);
  EXPECT_NEAR(owner->GetPosition().y, 0.0f, 1e-5f);
  EXPECT_NEAR(owner->GetPosition().z, z, 1e-4f);

  VisBaseEntity_cl* other = nullptr;
  vPhysXCharacterController* blocker = MakeWalker(other);
  blocker->SetPosition(VisVector_cl(0, 0, 1));
  Step(10);
  Walk(owner, cc, 240);  // would reach x = 5 on open ground
  EXPECT_LT(owner->GetPosition().x, -0.5f);
  EXPECT_GT(owner->GetPosition().x, -0.8f);
  EXPECT_NEAR(other->GetPosition().x, 0.0f, 1e-3f);
  EXPECT_TRUE(cc->IsOnGround());
}

// Bullet's own controllers on a plane at height 0: the soldier's capsule, step and
// slope, every tick stepped as the engine steps its controllers.
class BulletCrowd {
 public:
  BulletCrowd() {
    m_broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&m_ghosts);
    m_world.setGravity(btVector3(0, 0, -9.8f));
    m_world.addRigidBody(&m_ground);
  }
  ~BulletCrowd() {
    for (auto& b : m_bodies) m_world.removeRigidBody(b.get());
    for (auto& c : m_crowd) {
      m_world.removeAction(c->controller.get());
      m_world.removeCollisionObject(&c->ghost);
    }
    m_world.removeRigidBody(&m_ground);
  }
  // A capsule with its foot at (x, y, z); its index.
  int Add(float x, float y, float z = 0) {
    auto c = std::make_unique<Member>();
    c->ghost.setCollisionShape(&m_capsule);
    c->ghost.setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
    c->ghost.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(x, y, z + 0.75f)));
    m_world.addCollisionObject(&c->ghost, -1, -1);
    c->controller = std::make_unique<btKinematicCharacterController>(&c->ghost, &m_capsule, 0.15f, btVector3(0, 0, 1));
    c->controller->setGravity(btVector3(0, 0, -9.8f));
    c->controller->setMaxSlope(btRadians(50.0f));
    m_world.addAction(c->controller.get());
    m_crowd.push_back(std::move(c));
    return (int)m_crowd.size() - 1;
  }
  // A body that never moves (a limb lying on the ground), the shape kept here.
  void AddBody(std::unique_ptr<btCollisionShape> shape, const btTransform& pose) {
    auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, shape.get()));
    body->setWorldTransform(pose);
    m_world.addRigidBody(body.get());
    m_shapes.push_back(std::move(shape));
    m_bodies.push_back(std::move(body));
  }
  void Walk(int member, const btVector3& step) { m_crowd[member]->controller->setWalkDirection(step); }
  void Tick() { m_world.stepSimulation(1.0f / 60.0f, 0, 1.0f / 60.0f); }
  // Where the capsule stands, across (its centre).
  btVector3 At(int member) const { return m_crowd[member]->ghost.getWorldTransform().getOrigin(); }
  // Walks the member and the engine's controller (stepped by engineTick) by the same
  // step for 40 ticks: each tick both end at the same place across.
  template <class EngineTick>
  void WalkBeside(int member, vPhysXCharacterController* walker, VisBaseEntity_cl* owner, const VisVector_cl& walk,
                  EngineTick engineTick) {
    for (int tick = 0; tick < 40; ++tick) {
      walker->IncMotionDelta(walk);
      engineTick();
      Walk(member, btVector3(walk.x, walk.y, 0));
      Tick();
      EXPECT_NEAR(owner->GetPosition().x, At(member).x(), 2e-3f) << "tick " << tick;
      EXPECT_NEAR(owner->GetPosition().y, At(member).y(), 2e-3f) << "tick " << tick;
    }
  }

 private:
  struct Member {
    btPairCachingGhostObject ghost;
    std::unique_ptr<btKinematicCharacterController> controller;
  };
  btDefaultCollisionConfiguration m_config;
  btCollisionDispatcher m_dispatcher{&m_config};
  btDbvtBroadphase m_broadphase;
  btSequentialImpulseConstraintSolver m_solver;
  btDiscreteDynamicsWorld m_world{&m_dispatcher, &m_broadphase, &m_solver, &m_config};
  btGhostPairCallback m_ghosts;
  btStaticPlaneShape m_plane{btVector3(0, 0, 1), 0};
  btRigidBody m_ground{btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &m_plane)};
  btCapsuleShapeZ m_capsule{0.3f, 0.9f};
  std::vector<std::unique_ptr<Member>> m_crowd;
  std::vector<std::unique_ptr<btCollisionShape>> m_shapes;
  std::vector<std::unique_ptr<btRigidBody>> m_bodies;
};

// A soldier pressing past others that stand in his way ends every tick where Bullet's
// own controller ends: held off by the one ahead, slid along those beside him.
TEST_F(ControllerTest, PressingThroughACrowdGoesWhereBulletsControllerGoes) {
  struct Case {
    const char* name;
    std::vector<VisVector_cl> standing;
    VisVector_cl walk;  // a tick
  };
  const Case cases[] = {
      {"one straight ahead", {VisVector_cl(0.7f, 0, 0)}, VisVector_cl(0.05f, 0, 0)},
      {"one sunk in a little, passed by", {VisVector_cl(-0.0757f, -0.5638f, 0)}, VisVector_cl(-0.0532f, -0.0042f, 0)},
      {"one sunk in to the allowed depth, walked along", {VisVector_cl(0, -0.5606f, 0)}, VisVector_cl(-0.058f, -0.0058f, 0)},
      {"two side by side, into the gap",
       {VisVector_cl(0.6f, 0.33f, 0), VisVector_cl(0.6f, -0.33f, 0)},
       VisVector_cl(0.045f, 0.01f, 0)},
      {"a line to slide along", {VisVector_cl(0.5f, 0.62f, 0), VisVector_cl(1.1f, 0.64f, 0), VisVector_cl(1.7f, 0.6f, 0)},
       VisVector_cl(0.05f, 0.012f, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    VisBaseEntity_cl* owner = nullptr;
    vPhysXCharacterController* walker = MakeWalker(owner);
    BulletCrowd bullet;
    const int own = bullet.Add(0, 0);
    for (const VisVector_cl& at : c.standing) {
      VisBaseEntity_cl* other = nullptr;
      MakeWalker(other)->SetPosition(at);
      bullet.Add(at.x, at.y);
    }
    Step(30);
    for (int i = 0; i < 30; ++i) bullet.Tick();
    const VisVector_cl settled = owner->GetPosition();
    ASSERT_NEAR(settled.x, bullet.At(own).x(), 1e-3f);
    ASSERT_NEAR(settled.y, bullet.At(own).y(), 1e-3f);
    bullet.WalkBeside(own, walker, owner, c.walk, [this] { Step(); });
    EXPECT_TRUE(walker->IsOnGround());
  }
}

// A soldier walking among fallen limbs ends every tick where Bullet's own controller
// ends: past those lying off his way, even where their boxes reach into his, and held
// up or turned by those in it; past another soldier off the ground, too.
TEST_F(ControllerTest, WalkingAmongLimbsGoesWhereBulletsControllerGoes) {
  struct Limb {
    NxShapeType type;  // a sphere or a capsule along its local y
    float radius, height;
    VisVector_cl at;
    float yaw;  // degrees about z
  };
  struct Case {
    const char* name;
    std::vector<Limb> limbs;
    std::vector<VisVector_cl> falling = {};  // other soldiers' feet, high in the air
  };
  const Case cases[] = {
      {"a soldier falling off the way, his box reaching into the walker's", {}, {VisVector_cl(2.55f, 0.55f, 12)}},
      {"a head and an arm off the way, their boxes reaching into his",
       {{NX_SHAPE_SPHERE, 0.15f, 0, VisVector_cl(2.45f, 0.45f, 0.15f), 0},
        {NX_SHAPE_CAPSULE_Y, 0.1f, 0.4f, VisVector_cl(2.6f, -0.55f, 0.1f), 45}}},
      {"a leg along the way, just beside it", {{NX_SHAPE_CAPSULE_Y, 0.1f, 0.6f, VisVector_cl(1, 0.5f, 0.1f), 90}}},
      {"an arm across the way", {{NX_SHAPE_CAPSULE_Y, 0.1f, 0.6f, VisVector_cl(1, 0, 0.1f), 0}}},
      {"a leg lying slantwise ahead", {{NX_SHAPE_CAPSULE_Y, 0.12f, 0.5f, VisVector_cl(1.2f, 0.35f, 0.12f), 30}}},
      {"a head a little off the way", {{NX_SHAPE_SPHERE, 0.15f, 0, VisVector_cl(1, 0.2f, 0.15f), 0}}},
      {"an arm raised across the way, under the knee",
       {{NX_SHAPE_CAPSULE_Y, 0.1f, 0.6f, VisVector_cl(1, 0.1f, 0.35f), 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    VisBaseEntity_cl* owner = nullptr;
    vPhysXCharacterController* walker = MakeWalker(owner);
    BulletCrowd bullet;
    const int own = bullet.Add(0, 0);
    for (const Limb& l : c.limbs) {
      NxShapeDesc shape;
      shape.type = l.type;
      shape.radius = l.radius;
      shape.height = l.height;
      VisMatrix3x3_cl turn;
      turn.SetRotationAxis(VisVector_cl(0, 0, 1), l.yaw);
      NxActor* actor = module->CreateDynamicActor(nullptr, shape, l.at, turn, 10.0f);
      ASSERT_NE(actor, nullptr);
      actor->raiseBodyFlag(NX_BF_KINEMATIC);
      VisVector_cl at;
      VisMatrix3x3_cl rotation;
      actor->getGlobalPose(at, rotation);
      const btMatrix3x3 basis(rotation(0, 0), rotation(0, 1), rotation(0, 2), rotation(1, 0), rotation(1, 1),
                              rotation(1, 2), rotation(2, 0), rotation(2, 1), rotation(2, 2));
      std::unique_ptr<btCollisionShape> same;
      if (l.type == NX_SHAPE_SPHERE)
        same = std::make_unique<btSphereShape>(l.radius);
      else
        same = std::make_unique<btCapsuleShape>(l.radius, l.height);
      bullet.AddBody(std::move(same), btTransform(basis, btVector3(at.x, at.y, at.z)));
    }
    for (const VisVector_cl& at : c.falling) {
      VisBaseEntity_cl* other = nullptr;
      MakeWalker(other)->SetPosition(at);
      bullet.Add(at.x, at.y, at.z);
    }
    Step(30);
    for (int i = 0; i < 30; ++i) bullet.Tick();
    bullet.WalkBeside(own, walker, owner, VisVector_cl(0.05f, 0, 0), [this] { Step(); });
  }
}

// A controller that has stood still for a while still walks when moved, and one set
// into the air falls to the ground again.
TEST_F(ControllerTest, AStandingControllerWalksAndFallsAgain) {
  VisBaseEntity_cl* owner = nullptr;
  vPhysXCharacterController* cc = MakeWalker(owner);
  Step(30);
  EXPECT_NEAR(owner->GetPosition().z, 0.0f, 0.05f);
  Walk(owner, cc, 30);
  EXPECT_NEAR(owner->GetPosition().x, 1.0f, 0.05f);

  Step(30);
  cc->SetPosition(VisVector_cl(1, 0, 3));
  Step(120);
  EXPECT_TRUE(cc->IsOnGround());
  EXPECT_NEAR(owner->GetPosition().z, 0.0f, 0.05f);
  EXPECT_NEAR(owner->GetPosition().x, 1.0f, 1e-3f);
}
