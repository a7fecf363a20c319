// Inside of the physics module: the Bullet world with its bodies, the world's static
// geometry and terrain, ticks, contacts and ray casts. Only the physics module's own
// sources include this header (it brings in Bullet).
#pragma once

#include "engine/physics/NxActor.h"
#include "engine/physics/NxJoint.h"
#include "engine/physics/vPhysXContactRecord.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_set>
#include <vector>

class NxCloth;
struct NxClothDesc;
struct NxClothImpl;
class vPhysXModule;
class vPhysXObject;
class vPhysXScene;
class VisPhysicsRaycastBase_cl;
class VisStaticGeometryInstance_cl;

// What a Bullet collision object stands for (its user pointer).
struct vPhysXCollisionInfo {
  enum Kind { ACTOR, CONTROLLER, STATIC_GEOMETRY, TERRAIN };
  Kind kind = ACTOR;
  vPhysXObject* object = nullptr;
  NxActor* actor = nullptr;
  VisStaticGeometryInstance_cl* geometry = nullptr;
  int group = 0;
  unsigned mask = 0xffffffff;
  uint64_t serial = 0;  // the object's, 0 for static geometry and terrain
};

struct NxActorImpl {
  vPhysXScene* scene = nullptr;
  vPhysXCollisionInfo info;
  std::unique_ptr<btCompoundShape> compound;  // empty when the body takes its one shape directly
  std::vector<std::unique_ptr<btCollisionShape>> childShapes;
  std::unique_ptr<btRigidBody> body;
  unsigned flags = 0;
  float mass = 1.0f;
  float linearDamping = 0.0f, angularDamping = 0.05f;
  VString name;
  // Kinematic move: from the pose at the frame's start to the target over its ticks
  // (body transforms).
  bool moving = false;
  btTransform moveFrom, moveTo;
  // The body's frame sits at the centre of mass: the actor's frame moved by this offset
  // (in the actor's axes). Zero unless centreMassOnShapes.
  bool centreMassOnShapes = false;
  btVector3 massOffset{0, 0, 0};
  // An actor of one shape centred on its body frame takes that shape directly, not as
  // a compound's only child (a compound costs a tree walk and a child algorithm per
  // contact): the body's axes are then the shape's, turned by this from the actor's.
  btMatrix3x3 bodyRotation = btMatrix3x3::getIdentity();
  unsigned solverIterations = 0;
  float maxAngularVelocity = 0.0f;
  std::vector<NxD6Joint*> joints;
  std::vector<const NxActor*> ignored;  // actors it never collides with, each listing it too
  int clothParticles = 0;  // cloth particles attached to it: only then do cloths look

  btTransform BodyFromActor(const btTransform& actorPose) const {
    return btTransform(actorPose.getBasis() * bodyRotation, actorPose.getOrigin() + actorPose.getBasis() * massOffset);
  }
  btTransform ActorFromBody(const btTransform& bodyPose) const {
    const btMatrix3x3 basis = bodyPose.getBasis() * bodyRotation.transpose();
    return btTransform(basis, bodyPose.getOrigin() - basis * massOffset);
  }
};

struct NxD6JointImpl {
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
};

class vPhysXScene {
 public:
  explicit vPhysXScene(vPhysXModule& module);
  ~vPhysXScene();

  btDiscreteDynamicsWorld& World() { return *m_world; }
  void SetGravity(const VisVector_cl& g);
  // The module's skin width into the solver.
  void ApplySolverSettings();
  btVector3 Gravity() const { return m_world->getGravity(); }

  // Objects, oldest first; liveness by pointer and serial.
  void AddObject(vPhysXObject* obj);
  void RemoveObject(vPhysXObject* obj);
  const std::vector<vPhysXObject*>& Objects() const { return m_objects; }
  bool IsLive(const vPhysXObject* obj, uint64_t serial) const;

  // Actors: a rigid body with one shape; owned by the caller (vPhysXRigidBody).
  NxActor* CreateActor(vPhysXObject* owner, const NxShapeDesc& shape, const btTransform& pose, float mass,
                       bool kinematic);
  void DestroyActor(NxActor* actor);
  // Rebuilds the actor's compound shape from its shapes (mass and inertia again).
  void RebuildActorShape(NxActor& actor);
  void ApplyActorFlags(NxActor& actor);
  void ApplyActorMass(NxActor& actor);
  void SetActorFilter(NxActor& actor, int group, unsigned mask);
  // A dynamic actor whose body frame sits at its shape's centre of mass, its mass
  // from the shape's volume times the density.
  NxActor* CreateFreeActor(vPhysXObject* owner, const NxShapeDesc& shape, const btTransform& pose, float density);

  // Joints (NxJoint.h): null for an invalid description. Releasing an actor releases
  // its joints first.
  NxD6Joint* CreateD6Joint(const NxD6JointDesc& desc);
  void ReleaseJoint(NxD6Joint* joint);
  int GetJointCount() const { return (int)m_joints.size(); }
  void UpdateJointIterations(NxActor& actor);
  // Actor-pair flags (NxContactPairFlag); forgotten with either actor.
  void SetActorPairFlags(NxActor* a, NxActor* b, unsigned flags);
  unsigned GetActorPairFlags(NxActor* a, NxActor* b) const;
  bool IgnoresPair(const NxActor* a, const NxActor* b) const;

  // Any collision object: added with its info as user pointer; a filter change
  // removes and adds it again so that its pairs are made anew.
  void AddCollisionObject(btCollisionObject* obj, vPhysXCollisionInfo* info);
  void RemoveCollisionObject(btCollisionObject* obj);
  void RefreshFilter(btCollisionObject* obj);
  void RefreshAllFilters();

  // Cloth (NxCloth.h): the scene holds a reference to each until it is released.
  // Null for an invalid description.
  NxCloth* CreateCloth(const NxClothDesc& desc);
  void ReleaseCloth(NxCloth* cloth);
  const std::vector<NxCloth*>& Cloths() const { return m_cloths; }
  // The actors whose bounds overlap the box and that the cloth meets (NxCloth.h).
  void FindClothColliders(const NxClothImpl& cloth, const btVector3& lo, const btVector3& hi,
                          std::vector<btCollisionObject*>& out);
  // Counts the collision shapes of actors that went (rebuilt or destroyed), so that a
  // cloth's cached distance fields know when a shape they describe may be gone.
  uint64_t ShapeRevision() const { return m_shapeRevision; }
  static btRigidBody* RigidBodyOf(const NxActor& actor) { return actor.m_pImpl->body.get(); }
  static int& ClothParticlesOf(const NxActor& actor) { return actor.m_pImpl->clothParticles; }
  static bool HasJoints(const NxActor& actor) { return !actor.m_pImpl->joints.empty(); }
  // Asks for the memory ActorPoseOf reads (the actor's state must be at hand).
  static void PrefetchActorPose(const NxActor& actor) {
    const NxActorImpl& impl = *actor.m_pImpl;
    if (impl.moving || !impl.body) return;
    const char* pose = reinterpret_cast<const char*>(&impl.body->getWorldTransform());
    __builtin_prefetch(pose);
    __builtin_prefetch(pose + 63);
  }
  // The actor's pose as getGlobalPose gives it (the same floats), as a transform.
  static btTransform ActorPoseOf(const NxActor& actor) {
    const NxActorImpl& impl = *actor.m_pImpl;
    return impl.ActorFromBody(impl.moving ? impl.moveTo : impl.body->getWorldTransform());
  }

  // Frame: ticks, then poses and contacts.
  void Simulate(int ticks, float tickTime);
  void WriteBackPoses();
  void DeliverContacts();
  bool Raycast(VisPhysicsRaycastBase_cl& query);
  // Several rays in one walk of the broadphase, each with the hits, order and result
  // Raycast gives it alone (results may be null).
  void Raycasts(VisPhysicsRaycastBase_cl* const* queries, int count, bool* results);

  // Terrain and static geometry of Vision::World, rebuilt when it changed.
  void SyncWorldCollision();

  static btVector3 ToBt(const VisVector_cl& v) { return btVector3(v.x, v.y, v.z); }
  static VisVector_cl ToVis(const btVector3& v) { return VisVector_cl((float)v.x(), (float)v.y(), (float)v.z()); }
  static btMatrix3x3 ToBt(const VisMatrix3x3_cl& m);
  // Volume of a shape (a convex one by its points' box).
  static float ShapeVolume(const NxShape& shape);
  static VisMatrix3x3_cl ToVis(const btMatrix3x3& m);

 private:
  struct PendingContact {
    vPhysXObject* object[2] = {nullptr, nullptr};
    uint64_t serial[2] = {0, 0};
    VisStaticGeometryInstance_cl* geometry[2] = {nullptr, nullptr};
    int terrain[2] = {0, 0};
    const void* key[2] = {nullptr, nullptr};
    btVector3 point, normal;
  };
  class FilterCallback;
  void MakeWorld();
  void CollectContacts();
  void ClearWorldCollision();
  std::unique_ptr<btCollisionShape> MakeShape(const NxShapeDesc& desc);

  vPhysXModule& m_module;
  // The callbacks outlive the world that calls them.
  std::unique_ptr<btDefaultCollisionConfiguration> m_config;
  std::unique_ptr<btGhostPairCallback> m_ghostCallback;
  std::unique_ptr<FilterCallback> m_filter;
  std::unique_ptr<btCollisionDispatcher> m_dispatcher;
  std::unique_ptr<btHashedOverlappingPairCache> m_pairCache;  // the broadphase's, gone after it
  std::unique_ptr<btDbvtBroadphase> m_broadphase;
  const uint64_t* m_treeRevision = nullptr;  // the broadphase's count of changes to its trees
  std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
  std::unique_ptr<btDiscreteDynamicsWorld> m_world;

  std::vector<vPhysXObject*> m_objects;
  std::unordered_set<const vPhysXObject*> m_live;
  uint64_t m_removals = 0;  // objects taken out so far
  std::vector<NxActor*> m_actors;
  std::vector<NxD6Joint*> m_joints;

  // World collision.
  bool m_worldSynced = false;
  unsigned m_worldRevision = 0;
  struct StaticBody {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<vPhysXCollisionInfo> info;
  };
  std::vector<StaticBody> m_static;
  std::vector<float> m_heights;

  std::vector<PendingContact> m_contacts;
  std::vector<uint32_t> m_contactOrder;  // CollectContacts' room
  std::vector<char> m_contactDropped;
  // The broadphase trees laid out flat in the order the ray walk visits them, made
  // again once a few walks have read the same changed trees (the trees' own nodes lie
  // scattered in memory).
  struct RayNode {
    btVector3 bounds[2];
    int skip;  // the first node after this one's subtree
    int depth;
  };
  struct RayLeaf {
    btCollisionObject* object;  // null for inner nodes
    const vPhysXCollisionInfo* info;
    unsigned groupBit;  // 1 << the object's group, 0 without collision info
  };
  static constexpr int kWalksBeforeFlattening = 8;
  void FlattenTrees();
  std::vector<RayNode> m_rayNodes;
  std::vector<RayLeaf> m_rayLeaves;  // per node
  std::vector<unsigned> m_rayMasks;  // the rays an open node let through, by depth
  uint64_t m_rayTreeRevision = ~uint64_t(0);  // of the flat copy
  uint64_t m_raySeenRevision = ~uint64_t(0);  // of the trees the last walks read
  int m_rayWalks = 0;                         // walks of those trees so far
  std::vector<std::pair<const btDbvtNode*, unsigned>> m_rayStack;
  std::vector<std::pair<const btDbvtNode*, int>> m_flattenStack;
  std::vector<size_t> m_flattenOpen;

  // Cloth: stepped after the rigid bodies in each tick, written out with the poses.
  void StepCloths(float tickTime);
  void WriteClothResults();
  void DetachClothsFrom(const NxActor* actor);
  std::vector<NxCloth*> m_cloths;
  uint64_t m_shapeRevision = 0;
  btAlignedObjectArray<const btDbvtNode*> m_clothStack;
};
