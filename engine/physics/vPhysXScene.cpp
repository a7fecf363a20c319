// The Bullet world behind the physics module: bodies, world collision, ticks,
// contacts and ray casts.
#include "engine/physics/bullet/vPhysXScene.h"

#include "engine/physics/bullet/vPhysXHeightField.h"

#include "engine/core/VisBaseEntity.h"
#include "engine/core/VisStaticGeometryInstance.h"
#include "engine/core/VisWorld.h"
#include "engine/physics/VisPhysicsRaycastBase.h"
#include "engine/physics/vPhysXModule.h"
#include "engine/physics/vPhysXObject.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// A manifold point this close (or deeper) counts as touching.
constexpr btScalar kTouchDistance = 0.005f;
// Seconds a body must stay below the sleep energy before it sleeps.
constexpr btScalar kSleepDelay = 0.4f;
// A collision object's third user index: whether the broadphase keeps its entry wide
// (an actor's body without joints).
constexpr int kWideEntry = 1;
void MarkEntry(btCollisionObject& obj, const vPhysXCollisionInfo* info) {
  const bool wide = info && info->kind == vPhysXCollisionInfo::ACTOR && info->actor &&
                    !vPhysXScene::HasJoints(*info->actor);
  obj.setUserIndex3(wide ? kWideEntry : 0);
}
// The bit of an object's collision group that a ray's filter is tested against; none
// without collision info.
unsigned GroupBit(const vPhysXCollisionInfo* info) { return info ? 1u << (info->group & 31) : 0u; }
}  // namespace

// Broadphase filter: bitmasks sharing a bit and groups allowed to collide. Pairs of
// two static or kinematic objects never form. The filter runs for every overlap the
// broadphase finds in every tick, rejected ones again and again: it reads the copy of
// the filter settings each object carries beside its flags (see AddCollisionObject),
// not the settings themselves, which lie elsewhere in memory.
class vPhysXScene::FilterCallback : public btOverlapFilterCallback {
 public:
  explicit FilterCallback(vPhysXModule& module) : m_module(module) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    if (!o0 || !o1) return false;
    if (o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject()) return false;
    const int c0 = o0->getUserIndex2(), c1 = o1->getUserIndex2();
    if (c0 >= 0 && c1 >= 0) {
      if (((unsigned)o0->getUserIndex() & (unsigned)o1->getUserIndex()) == 0) return false;
      if (!m_module.GroupsCollide(c0 & kGroupBits, c1 & kGroupBits)) return false;
      if (!((c0 | c1) & kIgnoresSome)) return true;
    }
    auto* i0 = static_cast<const vPhysXCollisionInfo*>(o0->getUserPointer());
    auto* i1 = static_cast<const vPhysXCollisionInfo*>(o1->getUserPointer());
    if (!i0 || !i1) return true;
    if ((i0->mask & i1->mask) == 0) return false;
    if (!m_module.GetGroupCollisionFlag(i0->group, i1->group)) return false;
    return !(i0->actor && i1->actor && m_scene && m_scene->IgnoresPair(i0->actor, i1->actor));
  }
  const vPhysXScene* m_scene = nullptr;

  // The copy of an object's filter settings: its mask as user index, its group and
  // whether it ignores any actor as second user index (-1: no copy, ask the info).
  static constexpr int kGroupBits = 31;
  static constexpr int kIgnoresSome = 32;
  static void Copy(btCollisionObject& obj, const vPhysXCollisionInfo* info) {
    if (!info || info->group < 0 || info->group > 31) {
      obj.setUserIndex2(-1);
      return;
    }
    obj.setUserIndex((int)info->mask);
    const bool ignores = info->actor && !info->actor->m_pImpl->ignored.empty();
    obj.setUserIndex2(info->group | (ignores ? kIgnoresSome : 0));
  }

 private:
  vPhysXModule& m_module;
};

namespace {
bool IsDynamicBody(const btCollisionObject* o) { return btRigidBody::upcast(o) && !o->isStaticOrKinematicObject(); }

// The world's own contact pass skips pairs without a dynamic body (character
// controllers with each other, with static geometry, terrain or kinematic actors):
// no solver step or contact report reads them. The controllers work out their own
// contacts through the same dispatcher outside that pass.
class SceneDispatcher : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (m_bWorldPass && !IsDynamicBody(a) && !IsDynamicBody(b)) return false;
    return btCollisionDispatcher::needsCollision(a, b);
  }
  bool m_bWorldPass = false;
};

// Bullet's pair cache, but a pair it already holds is handed back at once. The
// broadphase reports every overlap of a moving entry each tick, and Bullet asks the
// filter about each again before it finds the pair, though the filter's answer
// cannot take out a pair the cache holds (a changed filter makes an object's pairs
// anew).
class ScenePairCache : public btHashedOverlappingPairCache {
 public:
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override {
    if (btBroadphasePair* pair = findPair(a, b)) return pair;
    return btHashedOverlappingPairCache::addOverlappingPair(a, b);
  }
};

// Counts every call that may change the trees, so that a copy of them knows when it
// is out of date.
//
// Objects whose collision bitmask is 0 (debris, sails' helpers, mines, bodies taken
// over by a ragdoll) pass no filter with anything, but rays and sweeps still meet
// them. In a sea battle they are most of the scene, and every tick Bullet pairs each
// moving entry against every other one; their entries live in a tree of their own,
// which rays and sweeps walk after Bullet's two and pairing never sees.
class SceneBroadphase : public btDbvtBroadphase {
 public:
  using btDbvtBroadphase::btDbvtBroadphase;
  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int group, int mask, btDispatcher* dispatcher) override {
    ++m_revision;
    if (!MeetsNothing(static_cast<const btCollisionObject*>(userPtr)))
      return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, group, mask, dispatcher);
    auto* proxy = new (btAlignedAlloc(sizeof(btDbvtProxy), 16)) btDbvtProxy(aabbMin, aabbMax, userPtr, group, mask);
    proxy->stage = kApart;
    proxy->m_uniqueId = ++m_gid;
    proxy->leaf = m_apart.insert(btDbvtVolume::FromMM(aabbMin, aabbMax), proxy);
    return proxy;
  }
  void destroyProxy(btBroadphaseProxy* absproxy, btDispatcher* dispatcher) override {
    ++m_revision;
    auto* proxy = static_cast<btDbvtProxy*>(absproxy);
    if (proxy->stage != kApart) {
      btDbvtBroadphase::destroyProxy(proxy, dispatcher);
      return;
    }
    m_apart.remove(proxy->leaf);
    btAlignedFree(proxy);
  }
  // A free body's entry is kept wider than Bullet's own margin: ships turning and
  // bobbing on the waves, balls and debris would otherwise leave their entries and be
  // taken out of the tree and put back nearly every tick. Bodies held by joints
  // (ragdoll limbs) keep Bullet's margin: their pairs, and so the order their
  // contacts are solved in, stay as they were.
  void setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override {
    // The world hands every object's bounds over in every tick, sleeping and fixed ones
    // too; an entry whose bounds did not change is left alone, so that after a few ticks
    // it moves to the tree of resting entries, and moving entries are paired against
    // one another without walking past every resting one.
    if (absproxy->m_aabbMin == aabbMin && absproxy->m_aabbMax == aabbMax) return;
    // Counted even when the new bounds stay inside the entry: the ray casts' flat copy pays
    // only when many casts fall between two changes, and game code moving bodies
    // between casts already tells them to read the trees themselves.
    ++m_revision;
    auto* proxy = static_cast<btDbvtProxy*>(absproxy);
    if (proxy->stage == kApart) {
      btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
      if (!proxy->leaf->volume.Contain(box)) {
        const btScalar margin = WideEntry(proxy) ? kWideMargin : kBulletMargin;
        box.Expand(btVector3(margin, margin, margin));
        // Wreckage flies fast: the entry reaches a few moves ahead along its way, so that
        // it leaves its box every few ticks rather than every other one.
        box.SignedExpand((aabbMin - proxy->m_aabbMin) * kApartLookAhead);
        m_apart.update(proxy->leaf, box);
      }
      proxy->m_aabbMin = aabbMin;
      proxy->m_aabbMax = aabbMax;
      return;
    }
    if (proxy->stage == STAGECOUNT || !m_deferedcollide || !WideEntry(proxy)) {
      btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
      return;
    }
    ++m_updates_call;
    btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    if (!proxy->leaf->volume.Contain(box)) {
      box.Expand(btVector3(kWideMargin, kWideMargin, kWideMargin));
      m_sets[0].update(proxy->leaf, box);
      ++m_updates_done;
      m_needcleanup = true;
    }
    // As Bullet's: the entry counts as moved this tick (it stays in the tree of moving
    // entries) and keeps its exact bounds.
    Unlink(proxy, m_stageRoots[proxy->stage]);
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    proxy->stage = m_stageCurrent;
    proxy->links[0] = nullptr;
    proxy->links[1] = m_stageRoots[m_stageCurrent];
    if (proxy->links[1]) proxy->links[1]->links[0] = proxy;
    m_stageRoots[m_stageCurrent] = proxy;
  }
  void calculateOverlappingPairs(btDispatcher* dispatcher) override {
    ++m_revision;
    // As Bullet keeps its tree of moving entries in shape.
    m_apart.optimizeIncremental(1 + (m_apart.m_leaves * m_dupdates) / 100);
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
  }
  void resetPool(btDispatcher* dispatcher) override {
    ++m_revision;
    btDbvtBroadphase::resetPool(dispatcher);
  }
  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
               const btVector3& aabbMin, const btVector3& aabbMax) override {
    btDbvtBroadphase::rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
    LeafTester<btBroadphaseRayCallback> tester(rayCallback);
    m_apart.rayTestInternal(m_apart.m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse, rayCallback.m_signs,
                            rayCallback.m_lambda_max, aabbMin, aabbMax, m_apartStack, tester);
  }
  void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override {
    btDbvtBroadphase::aabbTest(aabbMin, aabbMax, callback);
    LeafTester<btBroadphaseAabbCallback> tester(callback);
    m_apart.collideTV(m_apart.m_root, btDbvtVolume::FromMM(aabbMin, aabbMax), tester);
  }
  void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override {
    btDbvtBroadphase::getBroadphaseAabb(aabbMin, aabbMax);
    if (!m_apart.empty()) {
      const bool none = m_sets[0].empty() && m_sets[1].empty();
      const btDbvtVolume& box = m_apart.m_root->volume;
      if (none) aabbMin = box.Mins(), aabbMax = box.Maxs();
      else aabbMin.setMin(box.Mins()), aabbMax.setMax(box.Maxs());
    }
  }
  // The trees rays walk, in the order they walk them.
  std::array<const btDbvt*, 3> RayTrees() const { return {&m_sets[0], &m_sets[1], &m_apart}; }
  uint64_t m_revision = 0;

 private:
  static constexpr btScalar kWideMargin = 0.5f;
  static constexpr btScalar kBulletMargin = 0.05f;  // Bullet's own for a moving entry
  static constexpr btScalar kApartLookAhead = 4.0f;  // moves an apart entry reaches ahead
  static constexpr int kApart = STAGECOUNT + 1;
  // Hands each leaf's entry a walk of the apart tree meets to a ray or box query.
  template <class Callback>
  struct LeafTester : btDbvt::ICollide {
    explicit LeafTester(Callback& cb) : cb(cb) {}
    void Process(const btDbvtNode* leaf) override { cb.process(static_cast<btBroadphaseProxy*>(leaf->data)); }
    Callback& cb;
  };
  // What the filter makes of a mask of 0: no pair, whatever the other object.
  static bool MeetsNothing(const btCollisionObject* object) {
    const auto* info = object ? static_cast<const vPhysXCollisionInfo*>(object->getUserPointer()) : nullptr;
    return info && info->mask == 0;
  }
  btDbvt m_apart;
  btAlignedObjectArray<const btDbvtNode*> m_apartStack;
  static bool WideEntry(const btDbvtProxy* proxy) {
    return static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex3() == kWideEntry;
  }
  static void Unlink(btDbvtProxy* item, btDbvtProxy*& list) {
    if (item->links[0])
      item->links[0]->links[1] = item->links[1];
    else
      list = item->links[1];
    if (item->links[1]) item->links[1]->links[0] = item->links[0];
  }
};

int ConstraintIsland(const btTypedConstraint* c) {
  const int a = c->getRigidBodyA().getIslandTag();
  return a >= 0 ? a : c->getRigidBodyB().getIslandTag();
}

struct IslandOrder {
  bool operator()(const btTypedConstraint* a, const btTypedConstraint* b) const {
    return ConstraintIsland(a) < ConstraintIsland(b);
  }
};

// Bullet's in-place island solver: islands are gathered into batches of at least the
// solver info's minimum batch size and solved together.
class IslandSolver : public btSimulationIslandManager::IslandCallback {
 public:
  void Setup(btContactSolverInfo& info, btConstraintSolver* solver, btDispatcher* dispatcher, btIDebugDraw* draw,
             btTypedConstraint** sorted, int count) {
    m_info = &info, m_solver = solver, m_dispatcher = dispatcher, m_draw = draw;
    m_sorted = sorted, m_count = count;
    m_bodies.resize(0), m_manifolds.resize(0), m_constraints.resize(0);
    m_freeManifolds = 0;
  }
  void processIsland(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                     int islandId) override {
    if (islandId < 0) {
      m_solver->solveGroup(bodies, numBodies, manifolds, numManifolds, m_sorted, m_count, *m_info, m_draw, m_dispatcher);
      return;
    }
    btTypedConstraint** end = m_sorted + m_count;
    btTypedConstraint** first = std::lower_bound(
        m_sorted, end, islandId, [](const btTypedConstraint* c, int id) { return ConstraintIsland(c) < id; });
    btTypedConstraint** last = first;
    while (last != end && ConstraintIsland(*last) == islandId) ++last;
    const int joints = (int)(last - first);
    // An island with nothing to solve (bodies in flight near nothing) only takes its
    // forces, as the solver would give them; it still counts towards the batch, so that
    // the batches, and the iterations their joints ask for, stay as they were.
    const bool free = joints == 0 && Untouched(bodies, numBodies, manifolds, numManifolds);
    if (m_info->m_minimumSolverBatchSize <= 1) {
      if (free)
        TakeForces(bodies, numBodies);
      else
        m_solver->solveGroup(bodies, numBodies, manifolds, numManifolds, joints ? first : nullptr, joints, *m_info,
                             m_draw, m_dispatcher);
      return;
    }
    if (free) {
      TakeForces(bodies, numBodies);
      m_freeManifolds += numManifolds;
    } else {
      for (int i = 0; i < numBodies; ++i) m_bodies.push_back(bodies[i]);
      for (int i = 0; i < numManifolds; ++i) m_manifolds.push_back(manifolds[i]);
      for (btTypedConstraint** c = first; c != last; ++c) m_constraints.push_back(*c);
    }
    if (m_constraints.size() + m_manifolds.size() + m_freeManifolds > m_info->m_minimumSolverBatchSize) Flush();
  }
  void Flush() {
    m_freeManifolds = 0;
    if (m_bodies.size() == 0 && m_manifolds.size() == 0 && m_constraints.size() == 0) return;
    m_solver->solveGroup(m_bodies.size() ? &m_bodies[0] : nullptr, m_bodies.size(),
                         m_manifolds.size() ? &m_manifolds[0] : nullptr, m_manifolds.size(),
                         m_constraints.size() ? &m_constraints[0] : nullptr, m_constraints.size(), *m_info, m_draw,
                         m_dispatcher);
    m_bodies.resize(0), m_manifolds.resize(0), m_constraints.resize(0);
  }

 private:
  // No contact point in any of the island's manifolds, and bodies the solver's own
  // step for them is written out for below.
  static bool Untouched(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                        int numManifolds) {
    for (int i = 0; i < numManifolds; ++i)
      if (manifolds[i]->getNumContacts() > 0) return false;
    for (int i = 0; i < numBodies; ++i) {
      const btRigidBody* body = btRigidBody::upcast(bodies[i]);
      if (!body || body->getCompanionId() >= 0) return false;
      if (body->getFlags() & (BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD))
        return false;
    }
    return true;
  }
  // What btSequentialImpulseConstraintSolver gives a body without constraints: its
  // velocities (plus the solver's zero change) and the impulses of its forces and of
  // its spin over the step, in the solver's arithmetic and order.
  void TakeForces(btCollisionObject** bodies, int numBodies) const {
    const btScalar dt = m_info->m_timeStep;
    const btVector3 none(0, 0, 0);
    for (int i = 0; i < numBodies; ++i) {
      btRigidBody* body = btRigidBody::upcast(bodies[i]);
      if (!body->getInvMass()) continue;
      const btVector3 force = body->getTotalForce() * body->getInvMass() * dt;
      btVector3 torque = body->getTotalTorque() * body->getInvInertiaTensorWorld() * dt;
      // Without spin the spin's impulse is a zero (of either sign), which changes nothing
      // below: wreckage in flight does not spin.
      if ((body->getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY) && !body->getAngularVelocity().isZero())
        torque += body->computeGyroscopicImpulseImplicit_Body(dt);
      const btVector3 linear = body->getLinearVelocity() + none;
      const btVector3 angular = body->getAngularVelocity() + none;
      body->setLinearVelocity(linear + force);
      body->setAngularVelocity(angular + torque);
    }
  }

  btContactSolverInfo* m_info = nullptr;
  btConstraintSolver* m_solver = nullptr;
  btDispatcher* m_dispatcher = nullptr;
  btIDebugDraw* m_draw = nullptr;
  btTypedConstraint** m_sorted = nullptr;
  int m_count = 0;
  btAlignedObjectArray<btCollisionObject*> m_bodies;
  btAlignedObjectArray<btPersistentManifold*> m_manifolds;
  btAlignedObjectArray<btTypedConstraint*> m_constraints;
  int m_freeManifolds = 0;  // of islands left out of the batch being gathered
};

class SceneWorld : public btDiscreteDynamicsWorld {
 public:
  SceneWorld(SceneDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
             btCollisionConfiguration* config)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), m_pSceneDispatcher(dispatcher) {}
  void performDiscreteCollisionDetection() override {
    // Bodies on a level patch of the height field meet a small triangle in its plane,
    // not the patch's own (which may be hundreds of units wide, too wide for a precise
    // contact with a limb).
    vPhysXHeightField::TightScope tight;
    m_pSceneDispatcher->m_bWorldPass = true;
    btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
    m_pSceneDispatcher->m_bWorldPass = false;
  }

  // As Bullet's own. An object's bounds come from its poses, its shape and its
  // broadphase entry, three places in memory, and a battle has thousands of objects:
  // those of the objects a few places ahead are asked for while one is updated.
  void updateAabbs() override {
    const int n = m_collisionObjects.size();
    for (int i = 0; i < n; ++i) {
      if (i + 8 < n) {
        // The poses, the entry and shape pointers, the flags and activation state.
        const char* ahead = reinterpret_cast<const char*>(m_collisionObjects[i + 8]);
        for (int line = 0; line < 5; ++line) __builtin_prefetch(ahead + 64 * line);
      }
      if (i + 4 < n) {
        const btCollisionObject* ahead = m_collisionObjects[i + 4];
        __builtin_prefetch(ahead->getCollisionShape());
        __builtin_prefetch(reinterpret_cast<const char*>(ahead->getCollisionShape()) + 64);
        __builtin_prefetch(ahead->getBroadphaseHandle());
        __builtin_prefetch(reinterpret_cast<const char*>(ahead->getBroadphaseHandle()) + 64);
      }
      if (i + 2 < n)
        if (const auto* entry = static_cast<const btDbvtProxy*>(m_collisionObjects[i + 2]->getBroadphaseHandle()))
          __builtin_prefetch(entry->leaf);
      btCollisionObject* colObj = m_collisionObjects[i];
      if (m_forceUpdateAllAabbs || colObj->isActive()) updateSingleAabb(colObj);
    }
  }

  // As Bullet's own, but each island finds its joints in the island-sorted list by a
  // binary search: Bullet scans the whole list once per island, which with many
  // ragdolls and many small islands costs more than solving them.
  void solveConstraints(btContactSolverInfo& solverInfo) override {
    m_sortedConstraints.resize(m_constraints.size());
    for (int i = 0; i < m_constraints.size(); ++i) m_sortedConstraints[i] = m_constraints[i];
    m_sortedConstraints.quickSort(IslandOrder());
    m_islandSolver.Setup(solverInfo, m_constraintSolver, getDispatcher(), getDebugDrawer(),
                         m_sortedConstraints.size() ? &m_sortedConstraints[0] : nullptr, m_sortedConstraints.size());
    m_constraintSolver->prepareSolve(getNumCollisionObjects(), getDispatcher()->getNumManifolds());
    m_islandManager->buildAndProcessIslands(getDispatcher(), this, &m_islandSolver);
    m_islandSolver.Flush();
    m_constraintSolver->allSolved(solverInfo, m_debugDrawer);
  }

 protected:
  // Bullet predicts every body's motion a second time in each step only to find the
  // bodies with continuous collision that move far enough to need it: without such a
  // body there is nothing to find (and no predictive contact of an earlier step to
  // release).
  void createPredictiveContacts(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
      if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0) {
        btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
        return;
      }
    if (m_predictiveManifolds.size()) releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1.f);
  }

  // Bullet turns each body by its spin through a quaternion, which leaves a body that
  // does not spin a few last bits off its rotation every step: its owner and all the
  // owner's children would then be turned anew each frame for nothing.
  void integrateTransforms(btScalar timeStep) override {
    m_still.clear();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->isActive() && !body->isStaticOrKinematicObject() && body->getAngularVelocity().isZero())
        m_still.push_back({body, body->getWorldTransform().getBasis()});
    }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    for (const Still& s : m_still)
      if (!(s.body->getWorldTransform().getBasis() == s.basis))
        s.body->proceedToTransform(btTransform(s.basis, s.body->getWorldTransform().getOrigin()));
  }

  // A body rests when its kinetic energy per unit of mass, its spin's included, stays
  // below the sleep energy (half the square of its linear sleeping speed): Bullet's
  // own rule compares the spin in radians a second with a speed, which keeps a
  // limb rolling slowly on the ground awake however little energy it has.
  void updateActivationState(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      const int state = body->getActivationState();
      if (state != ISLAND_SLEEPING && state != DISABLE_DEACTIVATION) {
        if (AtRest(*body)) {
          body->setDeactivationTime(body->getDeactivationTime() + timeStep);
        } else {
          body->setDeactivationTime(0);
          body->setActivationState(0);
        }
      }
      if (body->wantsSleeping()) {
        if (body->isStaticOrKinematicObject()) {
          body->setActivationState(ISLAND_SLEEPING);
        } else {
          if (body->getActivationState() == ACTIVE_TAG) body->setActivationState(WANTS_DEACTIVATION);
          if (body->getActivationState() == ISLAND_SLEEPING) {
            body->setAngularVelocity(btVector3(0, 0, 0));
            body->setLinearVelocity(btVector3(0, 0, 0));
          }
        }
      } else if (body->getActivationState() != DISABLE_DEACTIVATION) {
        body->setActivationState(ACTIVE_TAG);
      }
    }
  }
  static bool AtRest(const btRigidBody& body) {
    const btScalar limit = body.getLinearSleepingThreshold();
    btScalar twice = body.getLinearVelocity().length2();
    if (body.getInvMass() > 0) {
      const btVector3 spin = body.getAngularVelocity() * body.getWorldTransform().getBasis();
      const btVector3& inverse = body.getInvInertiaDiagLocal();
      for (int k = 0; k < 3; ++k)
        if (inverse[k] > 0) twice += spin[k] * spin[k] / inverse[k] * body.getInvMass();
    }
    return twice < limit * limit;
  }

  // Controllers move by their own sweeps and never rest: joined to the bodies they
  // touch, they would keep those awake (a ragdoll next to a living soldier would be
  // solved for ever). For the island pass they count as objects without response.
  void calculateSimulationIslands() override {
    m_controllers.clear();
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
      btCollisionObject* o = m_collisionObjects[i];
      if ((o->getCollisionFlags() & btCollisionObject::CF_CHARACTER_OBJECT) && o->mergesSimulationIslands()) {
        o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        m_controllers.push_back(o);
      }
    }
    btDiscreteDynamicsWorld::calculateSimulationIslands();
    for (btCollisionObject* o : m_controllers)
      o->setCollisionFlags(o->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
  }

 private:
  SceneDispatcher* m_pSceneDispatcher;
  std::vector<btCollisionObject*> m_controllers;
  struct Still {
    btRigidBody* body;
    btMatrix3x3 basis;
  };
  std::vector<Still> m_still;  // integrateTransforms' room
  IslandSolver m_islandSolver;
};
}  // namespace

btMatrix3x3 vPhysXScene::ToBt(const VisMatrix3x3_cl& m) {
  return btMatrix3x3(m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2), m(2, 0), m(2, 1), m(2, 2));
}

VisMatrix3x3_cl vPhysXScene::ToVis(const btMatrix3x3& m) {
  VisMatrix3x3_cl out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out(r, c) = (float)m[r][c];
  return out;
}

vPhysXScene::vPhysXScene(vPhysXModule& module) : m_module(module) {
  // A body falls asleep once it has been slow for 20 ticks of 0.02 s, as the physics
  // SDK's bodies do (Bullet's own default waits 2 s).
  gDeactivationTime = kSleepDelay;
  m_config = std::make_unique<btDefaultCollisionConfiguration>();
  m_ghostCallback = std::make_unique<btGhostPairCallback>();
  m_filter = std::make_unique<FilterCallback>(module);
  m_filter->m_scene = this;
  MakeWorld();
}

void vPhysXScene::MakeWorld() {
  m_world.reset();
  m_solver.reset();
  m_broadphase.reset();
  m_pairCache.reset();
  m_dispatcher.reset();
  auto dispatcher = std::make_unique<SceneDispatcher>(m_config.get());
  SceneDispatcher* sceneDispatcher = dispatcher.get();
  m_dispatcher = std::move(dispatcher);
  m_pairCache = std::make_unique<ScenePairCache>();
  auto broadphase = std::make_unique<SceneBroadphase>(m_pairCache.get());
  m_treeRevision = &broadphase->m_revision;
  m_broadphase = std::move(broadphase);
  m_rayTreeRevision = m_raySeenRevision = ~uint64_t(0);
  // New pairs are found once per step for all moved bodies, not at every bounds update
  // (a ship turning on the waves updates its bounds several times a frame).
  m_broadphase->m_deferedcollide = true;
  m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  m_world = std::make_unique<SceneWorld>(sceneDispatcher, m_broadphase.get(), m_solver.get(), m_config.get());
  m_broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(m_ghostCallback.get());
  m_broadphase->getOverlappingPairCache()->setOverlapFilterCallback(m_filter.get());
  SetGravity(m_module.GetGlobalGravity());
  ApplySolverSettings();
}

void vPhysXScene::ApplySolverSettings() { m_world->getSolverInfo().m_linearSlop = m_module.GetSkinWidth(); }

vPhysXScene::~vPhysXScene() {
  for (NxCloth* c : std::vector<NxCloth*>(m_cloths)) ReleaseCloth(c);
  ClearWorldCollision();
  // The module took the objects' physics down first; free actors are not expected.
  for (NxActor* a : std::vector<NxActor*>(m_actors)) DestroyActor(a);
  for (NxD6Joint* j : std::vector<NxD6Joint*>(m_joints)) ReleaseJoint(j);
}

void vPhysXScene::SetGravity(const VisVector_cl& g) {
  m_world->setGravity(ToBt(g));
  // Bullet passes it on to awake bodies only; sleeping ones must not wake with the old one.
  for (NxActor* a : m_actors) {
    NxActorImpl& impl = *a->m_pImpl;
    if (!(impl.flags & (NX_BF_DISABLE_GRAVITY | NX_BF_KINEMATIC))) impl.body->setGravity(ToBt(g));
  }
}

// ---- objects -----------------------------------------------------------------

void vPhysXScene::AddObject(vPhysXObject* obj) {
  if (m_objects.empty() && m_actors.empty()) {
    // The first body of a scene starts a fresh world, so that a scene plays the same
    // however often one was loaded before.
    ClearWorldCollision();
    MakeWorld();
    m_worldSynced = false;
  }
  m_objects.push_back(obj);
  m_live.insert(obj);
}

void vPhysXScene::RemoveObject(vPhysXObject* obj) {
  ++m_removals;
  m_live.erase(obj);
  m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), obj), m_objects.end());
  // A contact not yet delivered must not name it any more.
  for (PendingContact& c : m_contacts)
    for (int i = 0; i < 2; ++i)
      if (c.object[i] == obj) c.object[i] = nullptr, c.serial[i] = 0;
}

bool vPhysXScene::IsLive(const vPhysXObject* obj, uint64_t serial) const {
  return obj && m_live.count(obj) && obj->GetSerial() == serial;
}

// ---- collision objects --------------------------------------------------------

void vPhysXScene::AddCollisionObject(btCollisionObject* obj, vPhysXCollisionInfo* info) {
  obj->setUserPointer(info);
  FilterCallback::Copy(*obj, info);
  MarkEntry(*obj, info);
  // All filter bits set: Bullet's own tests always pass and FilterCallback decides.
  if (btRigidBody* body = btRigidBody::upcast(obj))
    m_world->addRigidBody(body, -1, -1);
  else
    m_world->addCollisionObject(obj, -1, -1);
}

void vPhysXScene::RemoveCollisionObject(btCollisionObject* obj) {
  if (btRigidBody* body = btRigidBody::upcast(obj))
    m_world->removeRigidBody(body);
  else
    m_world->removeCollisionObject(obj);
}

void vPhysXScene::RefreshFilter(btCollisionObject* obj) {
  auto* info = static_cast<vPhysXCollisionInfo*>(obj->getUserPointer());
  RemoveCollisionObject(obj);
  AddCollisionObject(obj, info);
}

void vPhysXScene::RefreshAllFilters() {
  std::vector<btCollisionObject*> all;
  const btCollisionObjectArray& objs = m_world->getCollisionObjectArray();
  for (int i = 0; i < objs.size(); ++i)
    if (!objs[i]->isStaticObject()) all.push_back(objs[i]);
  for (btCollisionObject* o : all) RefreshFilter(o);
}

// ---- actors -------------------------------------------------------------------

float vPhysXScene::ShapeVolume(const NxShape& s) {
  switch (s.getType()) {
    case NX_SHAPE_SPHERE: return 4.18879f * std::pow(s.getRadius(), 3.0f);
    case NX_SHAPE_CAPSULE:
    case NX_SHAPE_CAPSULE_Y:
      return 3.14159f * s.getRadius() * s.getRadius() * s.getHeight() + 4.18879f * std::pow(s.getRadius(), 3.0f);
    case NX_SHAPE_BOX: {
      const VisVector_cl& d = s.getDimensions();
      return 8.0f * std::fabs(d.x * d.y * d.z);
    }
    case NX_SHAPE_CONVEX: {
      VisBoundingBox_cl box;
      for (const VisVector_cl& p : s.getPoints()) box.ExpandToInclude(p);
      return box.IsValid() ? box.GetSizeX() * box.GetSizeY() * box.GetSizeZ() : 0.0f;
    }
  }
  return 0.0f;
}

std::unique_ptr<btCollisionShape> vPhysXScene::MakeShape(const NxShapeDesc& d) {
  auto positive = [](float v) { return std::isfinite(v) && v > 0.0f ? v : 0.01f; };
  switch (d.type) {
    case NX_SHAPE_SPHERE:
      return std::make_unique<btSphereShape>(positive(d.radius));
    case NX_SHAPE_CAPSULE:
      return std::make_unique<btCapsuleShapeZ>(positive(d.radius), positive(d.height));
    case NX_SHAPE_CAPSULE_Y:
      return std::make_unique<btCapsuleShape>(positive(d.radius), positive(d.height));
    case NX_SHAPE_CONVEX:
      if (!d.points.empty()) {
        auto hull = std::make_unique<btConvexHullShape>();
        for (const VisVector_cl& p : d.points) hull->addPoint(ToBt(p), false);
        hull->recalcLocalAabb();
        return hull;
      }
      break;
    case NX_SHAPE_BOX:
      break;
  }
  const VisVector_cl& h = d.dimensions;
  return std::make_unique<btBoxShape>(btVector3(positive(std::fabs(h.x)), positive(std::fabs(h.y)),
                                                positive(std::fabs(h.z))));
}

NxActor* vPhysXScene::CreateActor(vPhysXObject* owner, const NxShapeDesc& shape, const btTransform& pose,
                                  float mass, bool kinematic) {
  auto* actor = new NxActor();
  NxActorImpl& impl = *actor->m_pImpl;
  impl.scene = this;
  impl.info.kind = vPhysXCollisionInfo::ACTOR;
  impl.info.object = owner;
  impl.info.actor = actor;
  if (owner) {
    impl.info.serial = owner->GetSerial();
    impl.info.group = owner->GetCollisionGroup();
    impl.info.mask = owner->GetCollisionBitmask();
  }
  impl.mass = mass > 0.0f && std::isfinite(mass) ? mass : 1.0f;
  impl.flags = kinematic ? NX_BF_KINEMATIC : 0;
  actor->m_shapes.emplace_back(new NxShape(actor, shape));
  actor->m_shapeList.push_back(actor->m_shapes.back().get());

  impl.compound = std::make_unique<btCompoundShape>();
  btRigidBody::btRigidBodyConstructionInfo ci(impl.mass, nullptr, impl.compound.get());
  impl.body = std::make_unique<btRigidBody>(ci);
  impl.body->setWorldTransform(pose);
  impl.body->setInterpolationWorldTransform(pose);
  impl.body->setDamping(0.0f, 1.0f - std::exp(-impl.angularDamping));
  // The sleep energy as the speed that holds it (E = v^2 / 2 per unit mass); the world
  // compares the body's whole kinetic energy, spin included, with it (Bullet's separate
  // threshold for the spin is not read).
  const btScalar sleepSpeed = std::sqrt(2.0f * m_module.GetSleepEnergy());
  impl.body->setSleepingThresholds(sleepSpeed, sleepSpeed);
  m_actors.push_back(actor);
  RebuildActorShape(*actor);  // shape, mass, flags, then into the world
  return actor;
}

void vPhysXScene::DestroyActor(NxActor* actor) {
  if (!actor) return;
  ++m_shapeRevision;
  NxActorImpl& impl = *actor->m_pImpl;
  if (impl.clothParticles > 0) DetachClothsFrom(actor);
  // A joint must not outlive either of its bodies.
  for (NxD6Joint* j : std::vector<NxD6Joint*>(impl.joints)) ReleaseJoint(j);
  for (const NxActor* other : impl.ignored) {
    std::erase(other->m_pImpl->ignored, actor);
    FilterCallback::Copy(*other->m_pImpl->body, &other->m_pImpl->info);
  }
  if (impl.body && impl.body->isInWorld()) RemoveCollisionObject(impl.body.get());
  m_actors.erase(std::remove(m_actors.begin(), m_actors.end(), actor), m_actors.end());
  for (PendingContact& c : m_contacts)
    for (int i = 0; i < 2; ++i)
      if (c.key[i] == actor) c.object[i] = nullptr, c.serial[i] = 0;
  delete actor;
}

void vPhysXScene::RebuildActorShape(NxActor& actor) {
  ++m_shapeRevision;
  NxActorImpl& impl = *actor.m_pImpl;
  btRigidBody& body = *impl.body;
  if (body.isInWorld()) RemoveCollisionObject(&body);
  // The body's frame moves to the shapes' centre (by volume) when the actor asks.
  const btTransform actorPose = impl.ActorFromBody(body.getWorldTransform());
  btVector3 offset(0, 0, 0);
  if (impl.centreMassOnShapes) {
    btScalar total = 0;
    for (auto& s : actor.m_shapes) {
      const btScalar v = ShapeVolume(*s) + btScalar(1e-9);
      offset += ToBt(s->getLocalPosition()) * v;
      total += v;
    }
    if (total > 0) offset /= total;
  }
  if (impl.centreMassOnShapes) impl.massOffset = offset;
  auto compound = std::make_unique<btCompoundShape>();
  std::vector<std::unique_ptr<btCollisionShape>> children;
  btCollisionShape* bodyShape = compound.get();
  impl.bodyRotation = btMatrix3x3::getIdentity();
  for (auto& s : actor.m_shapes) {
    NxShapeDesc d;
    s->saveToDesc(d);
    children.push_back(MakeShape(d));
    const btTransform local(ToBt(d.localRotation), ToBt(d.localPosition) - offset);
    if (actor.m_shapes.size() == 1 && local.getOrigin().fuzzyZero()) {
      impl.bodyRotation = local.getBasis();
      bodyShape = children.back().get();
    } else {
      compound->addChildShape(local, children.back().get());
    }
  }
  const btTransform bodyPose = impl.BodyFromActor(actorPose);
  body.setWorldTransform(bodyPose);
  body.setInterpolationWorldTransform(bodyPose);
  body.setCollisionShape(bodyShape);
  impl.compound = std::move(compound);
  impl.childShapes = std::move(children);
  ApplyActorFlags(actor);  // mass, gravity, freezing and the world
}

void vPhysXScene::SetActorFilter(NxActor& actor, int group, unsigned mask) {
  vPhysXCollisionInfo& info = actor.m_pImpl->info;
  if (info.group == group && info.mask == mask) return;
  info.group = group;
  info.mask = mask;
  RefreshFilter(actor.m_pImpl->body.get());
}

void vPhysXScene::ApplyActorMass(NxActor& actor) {
  NxActorImpl& impl = *actor.m_pImpl;
  if (impl.flags & NX_BF_KINEMATIC) {
    impl.body->setMassProps(0.0f, btVector3(0, 0, 0));
  } else {
    btVector3 inertia(0, 0, 0);
    impl.body->getCollisionShape()->calculateLocalInertia(impl.mass, inertia);
    impl.body->setMassProps(impl.mass, inertia);
  }
  impl.body->updateInertiaTensor();
}

void vPhysXScene::ApplyActorFlags(NxActor& actor) {
  NxActorImpl& impl = *actor.m_pImpl;
  btRigidBody& body = *impl.body;
  const bool inWorld = body.isInWorld();
  if (inWorld) RemoveCollisionObject(&body);
  const bool kinematic = (impl.flags & NX_BF_KINEMATIC) != 0;
  // Mass first: Bullet marks a body of mass 0 static, which a kinematic one must not be
  // (the world then leaves its move velocity uncomputed).
  ApplyActorMass(actor);
  int cf = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (kinematic) cf |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(cf);
  if (kinematic) {
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setActivationState(DISABLE_DEACTIVATION);
  } else {
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0);
  }
  if (impl.flags & NX_BF_DISABLE_GRAVITY)
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  else
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
  body.setLinearFactor((impl.flags & NX_BF_FROZEN_POS_Z) ? btVector3(1, 1, 0) : btVector3(1, 1, 1));
  AddCollisionObject(&body, &impl.info);
  // The world gives gravity to the bodies it takes; a body without keeps none.
  if (impl.flags & NX_BF_DISABLE_GRAVITY) body.setGravity(btVector3(0, 0, 0));
}

// ---- world collision ------------------------------------------------------------

void vPhysXScene::ClearWorldCollision() {
  for (StaticBody& s : m_static)
    if (s.body && s.body->isInWorld()) RemoveCollisionObject(s.body.get());
  m_static.clear();
  m_heights.clear();
  // Contacts naming the world's pieces are dropped with them.
  m_contacts.erase(std::remove_if(m_contacts.begin(), m_contacts.end(),
                                  [](const PendingContact& c) {
                                    return c.geometry[0] || c.geometry[1] || c.terrain[0] || c.terrain[1];
                                  }),
                   m_contacts.end());
}

void vPhysXScene::SyncWorldCollision() {
  const VisWorld_cl& world = Vision::World;
  if (m_worldSynced && m_worldRevision == world.GetCollisionRevision()) return;
  m_worldSynced = true;
  m_worldRevision = world.GetCollisionRevision();
  ClearWorldCollision();

  auto addStatic = [this](std::unique_ptr<btCollisionShape> shape, const btTransform& pose,
                          std::unique_ptr<vPhysXCollisionInfo> info) {
    StaticBody s;
    s.shape = std::move(shape);
    btRigidBody::btRigidBodyConstructionInfo ci(0.0f, nullptr, s.shape.get());
    s.body = std::make_unique<btRigidBody>(ci);
    s.body->setWorldTransform(pose);
    s.info = std::move(info);
    AddCollisionObject(s.body.get(), s.info.get());
    m_static.push_back(std::move(s));
  };

  if (world.HasTerrain()) {
    auto info = std::make_unique<vPhysXCollisionInfo>();
    info->kind = vPhysXCollisionInfo::TERRAIN;
    if (world.IsHeightFieldTerrain()) {
      m_heights = world.GetTerrainHeights();
      const int nx = world.GetTerrainSamplesX(), ny = world.GetTerrainSamplesY();
      const float minH = *std::min_element(m_heights.begin(), m_heights.end());
      const float maxH = *std::max_element(m_heights.begin(), m_heights.end());
      auto field = std::make_unique<vPhysXHeightField>(nx, ny, m_heights.data(), minH, maxH);
      field->setLocalScaling(btVector3(world.GetTerrainSizeX() / (nx - 1), world.GetTerrainSizeY() / (ny - 1), 1));
      // Bullet centres the field on its bounding box.
      const VisVector_cl& o = world.GetTerrainOrigin();
      btTransform pose(btQuaternion::getIdentity(),
                       btVector3(o.x + world.GetTerrainSizeX() * 0.5f, o.y + world.GetTerrainSizeY() * 0.5f,
                                 o.z + (minH + maxH) * 0.5f));
      addStatic(std::move(field), pose, std::move(info));
    } else {
      auto plane = std::make_unique<btStaticPlaneShape>(btVector3(0, 0, 1), world.GetFlatTerrainHeight());
      addStatic(std::move(plane), btTransform::getIdentity(), std::move(info));
    }
  }
  for (int i = 0; i < world.GetStaticGeometryInstanceCount(); ++i) {
    VisStaticGeometryInstance_cl* g = world.GetStaticGeometryInstance(i);
    auto info = std::make_unique<vPhysXCollisionInfo>();
    info->kind = vPhysXCollisionInfo::STATIC_GEOMETRY;
    info->geometry = g;
    const VisVector_cl half = g->GetSize() * 0.5f;
    auto box = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
    addStatic(std::move(box), btTransform(ToBt(g->GetRotationMatrix()), ToBt(g->GetCenter())), std::move(info));
  }
}

// ---- frame --------------------------------------------------------------------

void vPhysXScene::Simulate(int ticks, float tickTime) {
  SyncWorldCollision();
  const std::vector<vPhysXObject*> objects = m_objects;
  // Until something is taken out every object of the list is live.
  const uint64_t removals = m_removals;
  auto live = [this, removals](vPhysXObject* o) { return m_removals == removals || m_live.count(o) != 0; };
  // The owners' own motion goes to the bodies and controllers that take it.
  for (vPhysXObject* o : objects) {
    if (!live(o) || !o->TakesOwnerMotion()) continue;
    VisBaseEntity_cl* owner = o->GetOwnerEntity();
    if (!owner || owner->GetMotionDelta().IsZero()) continue;
    const VisVector_cl delta = owner->GetMotionDelta();
    owner->ResetMotionDelta();
    o->IncMotionDelta(delta);
  }
  for (vPhysXObject* o : objects)
    if (live(o)) o->BeginFrame(ticks, tickTime);
  for (int t = 0; t < ticks; ++t) {
    for (vPhysXObject* o : objects)
      if (live(o)) o->BeforeTick(t, ticks, tickTime);
    // Kinematic actors move along their way to this frame's target.
    const btScalar f = btScalar(t + 1) / btScalar(ticks);
    for (NxActor* a : m_actors) {
      NxActorImpl& impl = *a->m_pImpl;
      if (!impl.moving) continue;
      btTransform x;
      x.setOrigin(impl.moveFrom.getOrigin().lerp(impl.moveTo.getOrigin(), f));
      x.setRotation(impl.moveFrom.getRotation().slerp(impl.moveTo.getRotation(), f));
      impl.body->setWorldTransform(x);
      if (t + 1 == ticks) impl.moving = false;
    }
    for (NxActor* a : m_actors) {
      NxActorImpl& impl = *a->m_pImpl;
      if (!(impl.maxAngularVelocity > 0.0f)) continue;
      const btVector3 w = impl.body->getAngularVelocity();
      if (w.length2() > btScalar(impl.maxAngularVelocity) * impl.maxAngularVelocity)
        impl.body->setAngularVelocity(w.normalized() * impl.maxAngularVelocity);
    }
    m_world->stepSimulation(tickTime, 0, tickTime);
    CollectContacts();
    if (!m_cloths.empty()) StepCloths(tickTime);
  }
}

void vPhysXScene::WriteBackPoses() {
  // A write-back may take objects out (an owner's handler): from the first removal on,
  // each object's liveness is checked.
  const std::vector<vPhysXObject*> objects = m_objects;
  const uint64_t removals = m_removals;
  // A write-back goes from the component to its actor, the actor's state, the
  // simulated body and the owner, each somewhere else in memory: the walk asks for
  // those of the objects a few places ahead, a step further along that chain the
  // nearer they are, while the current one is written. Only while nothing has been
  // taken out: the objects ahead are then all alive.
  constexpr size_t kObjectAhead = 12, kActorAhead = 8, kStateAhead = 4, kBodyAhead = 2;
  const size_t n = objects.size();
  for (size_t i = 0; i < n; ++i) {
    if (m_removals == removals) {
      if (i + kObjectAhead < n) {
        __builtin_prefetch(objects[i + kObjectAhead]);
        __builtin_prefetch(reinterpret_cast<const char*>(objects[i + kObjectAhead]) + 64);
      }
      if (i + kActorAhead < n)
        if (const NxActor* a = objects[i + kActorAhead]->GetActor()) __builtin_prefetch(a);
      if (i + kStateAhead < n) {
        vPhysXObject* o = objects[i + kStateAhead];
        if (const NxActor* a = o->GetActor()) {
          const char* state = reinterpret_cast<const char*>(a->m_pImpl.get());
          __builtin_prefetch(state);
          __builtin_prefetch(state + 64);
        }
        __builtin_prefetch(o->GetOwner());
      }
      if (i + kBodyAhead < n) {
        vPhysXObject* o = objects[i + kBodyAhead];
        if (const NxActor* a = o->GetActor()) {
          const char* body = reinterpret_cast<const char*>(a->m_pImpl->body.get());
          __builtin_prefetch(body);
          __builtin_prefetch(body + 64);
        }
        if (const VisTypedEngineObject_cl* owner = o->GetOwner())
          __builtin_prefetch(reinterpret_cast<const char*>(owner) + 64);
      }
    }
    vPhysXObject* o = objects[i];
    if (m_removals == removals || m_live.count(o)) o->WriteBackPose();
  }
  if (!m_cloths.empty()) WriteClothResults();
}

void vPhysXScene::CollectContacts() {
  const size_t earlier = m_contacts.size();
  const int n = m_dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = m_dispatcher->getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0) continue;
    const btCollisionObject* a = m->getBody0();
    const btCollisionObject* b = m->getBody1();
    auto* ia = static_cast<const vPhysXCollisionInfo*>(a->getUserPointer());
    auto* ib = static_cast<const vPhysXCollisionInfo*>(b->getUserPointer());
    if (!ia || !ib) continue;
    // Controllers report nothing; someone must be an actor.
    if (ia->kind == vPhysXCollisionInfo::CONTROLLER || ib->kind == vPhysXCollisionInfo::CONTROLLER) continue;
    if (ia->kind != vPhysXCollisionInfo::ACTOR && ib->kind != vPhysXCollisionInfo::ACTOR) continue;
    int best = -1;
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btScalar d = m->getContactPoint(j).getDistance();
      if (d <= kTouchDistance && (best < 0 || d < m->getContactPoint(best).getDistance())) best = j;
    }
    if (best < 0) continue;
    const btManifoldPoint& pt = m->getContactPoint(best);
    // Actors first, the older one first.
    const bool swap = ia->kind != vPhysXCollisionInfo::ACTOR ||
                      (ib->kind == vPhysXCollisionInfo::ACTOR && ib->serial < ia->serial);
    const vPhysXCollisionInfo* info[2] = {swap ? ib : ia, swap ? ia : ib};
    PendingContact c;
    for (int k = 0; k < 2; ++k) {
      c.object[k] = info[k]->object;
      c.serial[k] = info[k]->serial;
      c.geometry[k] = info[k]->geometry;
      c.terrain[k] = info[k]->kind == vPhysXCollisionInfo::TERRAIN ? 1 : 0;
      c.key[k] = info[k]->actor ? static_cast<const void*>(info[k]->actor) : static_cast<const void*>(info[k]);
    }
    c.point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
    // Bullet's normal lies on B and points toward A.
    c.normal = swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
    m_contacts.push_back(c);
  }
  if (m_contacts.size() == earlier) return;
  // One contact per pair of participants until they are delivered: the first found
  // stays. The pairs are sorted (equal ones in the order found) rather than looked up
  // in a tree built anew each tick.
  const auto key = [this](uint32_t i) { return std::make_pair(m_contacts[i].key[0], m_contacts[i].key[1]); };
  m_contactOrder.resize(m_contacts.size());
  for (uint32_t i = 0; i < m_contactOrder.size(); ++i) m_contactOrder[i] = i;
  std::stable_sort(m_contactOrder.begin(), m_contactOrder.end(),
                   [&key](uint32_t a, uint32_t b) { return key(a) < key(b); });
  m_contactDropped.assign(m_contacts.size(), 0);
  bool any = false;
  for (size_t i = 1; i < m_contactOrder.size(); ++i)
    if (key(m_contactOrder[i]) == key(m_contactOrder[i - 1])) m_contactDropped[m_contactOrder[i]] = 1, any = true;
  if (!any) return;
  size_t kept = 0;
  for (size_t i = 0; i < m_contacts.size(); ++i)
    if (!m_contactDropped[i]) m_contacts[kept++] = m_contacts[i];
  m_contacts.resize(kept);
}

void vPhysXScene::DeliverContacts() {
  std::vector<PendingContact> contacts;
  contacts.swap(m_contacts);
  std::stable_sort(contacts.begin(), contacts.end(), [](const PendingContact& x, const PendingContact& y) {
    return x.serial[0] != y.serial[0] ? x.serial[0] < y.serial[0] : x.serial[1] < y.serial[1];
  });
  const unsigned revision = Vision::World.GetCollisionRevision();
  for (const PendingContact& c : contacts) {
    for (int side = 0; side < 2; ++side) {
      // A handler may have deleted a participant or emptied the world meanwhile.
      bool valid = revision == Vision::World.GetCollisionRevision() || (!c.geometry[0] && !c.geometry[1]);
      for (int k = 0; k < 2 && valid; ++k)
        if (c.key[k] && c.serial[k] && !IsLive(c.object[k], c.serial[k])) valid = false;
      for (int k = 0; k < 2 && valid; ++k)
        if (!c.object[k] && !c.geometry[k] && !c.terrain[k]) valid = false;
      if (!valid) break;
      vPhysXObject* obj = c.object[side];
      if (!obj || !obj->WantsContactReports()) continue;
      VisBaseEntity_cl* owner = obj->GetOwnerEntity();
      if (!owner || owner->IsMarkedRemoved()) continue;
      vPhysXContactRecord record;
      for (int k = 0; k < 2; ++k) {
        record.participant[k].pObject = c.object[k];
        record.participant[k].pStaticGeometry = c.geometry[k];
        record.participant[k].iTerrain = c.terrain[k];
      }
      record.vPoint = ToVis(c.point);
      record.vNormal = ToVis(c.normal);
      owner->MessageFunction(VIS_MSG_PHYSICS_CONTACT, (INT_PTR)&record, VPHYSX_CONTACT_NOTIFY);
    }
  }
}

// ---- ray casts ----------------------------------------------------------------

namespace {
// The kind and objects of a hit on the object with this info (no place yet).
VisPhysicsHit_t HitOn(const vPhysXCollisionInfo& info) {
  VisPhysicsHit_t hit;
  switch (info.kind) {
    case vPhysXCollisionInfo::ACTOR:
    case vPhysXCollisionInfo::CONTROLLER:
      hit.eHitType = info.kind == vPhysXCollisionInfo::ACTOR ? VIS_PHYSICSHIT_ENTITY : VIS_PHYSICSHIT_CONTROLLER;
      hit.pPhysicsObject = info.object;
      hit.pHitObject = info.object ? info.object->GetOwner() : nullptr;
      break;
    case vPhysXCollisionInfo::STATIC_GEOMETRY:
      hit.eHitType = VIS_PHYSICSHIT_STATICGEOMETRY;
      hit.pHitObject = info.geometry;
      break;
    case vPhysXCollisionInfo::TERRAIN:
      hit.eHitType = VIS_PHYSICSHIT_TERRAIN;
      break;
  }
  return hit;
}

// Every object the ray meets, each once at its nearest point; objects the query does not
// want are not tested.
struct AllObjectsRayCallback : btCollisionWorld::RayResultCallback {
  struct Hit {
    const btCollisionObject* object;
    btScalar fraction;
    btVector3 normal;
  };
  explicit AllObjectsRayCallback(const VisPhysicsRaycastBase_cl& query)
      : m_query(query), m_filter((unsigned)query.iCollisionFilter) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    auto* info = o ? static_cast<const vPhysXCollisionInfo*>(o->getUserPointer()) : nullptr;
    return NeedsCollision(info, GroupBit(info));
  }
  bool NeedsCollision(const vPhysXCollisionInfo* info, unsigned groupBit) const {
    return info && (m_filter & groupBit) != 0 && m_query.WantsHitOn(HitOn(*info));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const btCollisionObject* o = r.m_collisionObject;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    for (Hit& h : hits) {
      if (h.object != o) continue;
      if (r.m_hitFraction < h.fraction) h.fraction = r.m_hitFraction, h.normal = n;
      return m_closestHitFraction;
    }
    hits.push_back({o, r.m_hitFraction, n});
    m_collisionObject = o;
    return m_closestHitFraction;
  }
  const VisPhysicsRaycastBase_cl& m_query;
  unsigned m_filter;
  std::vector<Hit> hits;
};
}  // namespace

namespace {
// The ray's hits to the query, nearest first, until it wants no more.
bool ReportHits(VisPhysicsRaycastBase_cl& query, AllObjectsRayCallback& cb) {
  if (cb.hits.empty()) return false;
  const btVector3 from = vPhysXScene::ToBt(query.vRayStart), to = vPhysXScene::ToBt(query.vRayEnd);
  const btVector3 dir = to - from;
  const btScalar length = dir.length();
  std::stable_sort(cb.hits.begin(), cb.hits.end(), [](const auto& x, const auto& y) { return x.fraction < y.fraction; });
  for (const auto& h : cb.hits) {
    VisPhysicsHit_t hit = HitOn(*static_cast<const vPhysXCollisionInfo*>(h.object->getUserPointer()));
    hit.fHitFraction = (float)h.fraction;
    hit.fHitDistance = (float)(h.fraction * length);
    hit.vImpactPoint = vPhysXScene::ToVis(from + dir * h.fraction);
    btVector3 n = h.normal.fuzzyZero() ? -dir / length : h.normal.normalized();
    if (n.dot(dir) > 0) n = -n;
    hit.vImpactNormal = vPhysXScene::ToVis(n);
    if (!query.OnHit(hit)) break;
  }
  return true;
}
}  // namespace

bool vPhysXScene::Raycast(VisPhysicsRaycastBase_cl& query) {
  // The batched walk meets the same objects in the same order and tests them exactly.
  VisPhysicsRaycastBase_cl* queries[1] = {&query};
  bool hit = false;
  Raycasts(queries, 1, &hit);
  return hit;
}

namespace {
// Exact first entries of a ray (from + t (to - from), t in [0, 1)) into the simple
// shapes, in the shape's own space; false when it misses or starts inside (as Bullet's
// convex cast reports no hit then). Bullet's general convex cast stops up to a
// centimetre short of the surface and costs an iterative search per object.
bool RaySphere(const btVector3& from, const btVector3& d, const btVector3& centre, btScalar r, btScalar& t) {
  const btVector3 m = from - centre;
  const btScalar c = m.length2() - r * r;
  if (c <= 0) return false;
  const btScalar b = m.dot(d), a = d.length2();
  if (b >= 0) return false;
  const btScalar disc = b * b - a * c;
  if (disc < 0) return false;
  t = c / (-b + std::sqrt(disc));
  return true;
}

bool RayCapsule(const btVector3& from, const btVector3& to, int up, btScalar halfHeight, btScalar r, btScalar& t,
                btVector3& normal) {
  const btVector3 d = to - from;
  btVector3 axis(0, 0, 0);
  axis[up] = 1;
  // The segment point nearest the start: inside means no hit.
  const btScalar along = std::clamp(from[up], -halfHeight, halfHeight);
  if ((from - axis * along).length2() <= r * r) return false;
  btScalar best = 1;
  bool hit = false;
  // The side: the infinite cylinder, kept between the caps' centres.
  const btVector3 o2 = from - axis * from[up], d2 = d - axis * d[up];
  const btScalar a = d2.length2();
  if (a > SIMD_EPSILON) {
    const btScalar b = o2.dot(d2), c = o2.length2() - r * r;
    const btScalar disc = b * b - a * c;
    if (c > 0 && b < 0 && disc >= 0) {
      const btScalar s = c / (-b + std::sqrt(disc));
      const btScalar h = from[up] + s * d[up];
      if (s < best && h >= -halfHeight && h <= halfHeight) best = s, hit = true;
    }
  }
  for (btScalar sign : {btScalar(-1), btScalar(1)}) {
    btScalar s;
    if (RaySphere(from, d, axis * (sign * halfHeight), r, s) && s < best) best = s, hit = true;
  }
  if (!hit) return false;
  t = best;
  const btVector3 p = from + d * t;
  normal = p - axis * std::clamp(p[up], -halfHeight, halfHeight);
  return true;
}

bool RayBox(const btVector3& from, const btVector3& to, const btVector3& half, btScalar& t, btVector3& normal) {
  const btVector3 d = to - from;
  btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
  int enterAxis = -1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < SIMD_EPSILON) {
      if (from[i] < -half[i] || from[i] > half[i]) return false;
      continue;
    }
    btScalar t0 = (-half[i] - from[i]) / d[i], t1 = (half[i] - from[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) enter = t0, enterAxis = i;
    leave = std::min(leave, t1);
  }
  if (enterAxis < 0 || enter <= 0 || enter >= 1 || enter > leave) return false;
  t = enter;
  normal = btVector3(0, 0, 0);
  normal[enterAxis] = d[enterAxis] > 0 ? -1 : 1;
  return true;
}

// One object's test for a ray: spheres, capsules and boxes (also as a compound's
// children) exactly, any other shape by Bullet.
void RayTestShape(const btTransform& rayFrom, const btTransform& rayTo, const btCollisionObject* object,
                  const btCollisionShape* shape, const btTransform& pose, btCollisionWorld::RayResultCallback& cb) {
  const int type = shape->getShapeType();
  if (type == COMPOUND_SHAPE_PROXYTYPE) {
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
      RayTestShape(rayFrom, rayTo, object, compound->getChildShape(i), pose * compound->getChildTransform(i), cb);
    return;
  }
  if (type == TERRAIN_SHAPE_PROXYTYPE) {
    // Most rays over the terrain pass far above the ground under them (ships' probes at
    // sea): Bullet would still test every triangle along the way.
    const auto* info = static_cast<const vPhysXCollisionInfo*>(object->getUserPointer());
    const btTransform inv = pose.inverse();
    if (info && info->kind == vPhysXCollisionInfo::TERRAIN &&
        static_cast<const vPhysXHeightField*>(shape)->RayMisses(inv * rayFrom.getOrigin(), inv * rayTo.getOrigin()))
      return;
  }
  if (type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE && type != BOX_SHAPE_PROXYTYPE) {
    btCollisionWorld::rayTestSingle(rayFrom, rayTo, const_cast<btCollisionObject*>(object),
                                    const_cast<btCollisionShape*>(shape), pose, cb);
    return;
  }
  const btTransform inv = pose.inverse();
  const btVector3 from = inv * rayFrom.getOrigin(), to = inv * rayTo.getOrigin();
  btScalar t = 1;
  btVector3 normal;
  bool hit = false;
  if (type == SPHERE_SHAPE_PROXYTYPE) {
    hit = RaySphere(from, to - from, btVector3(0, 0, 0), static_cast<const btSphereShape*>(shape)->getRadius(), t);
    if (hit) normal = from + (to - from) * t;
  } else if (type == CAPSULE_SHAPE_PROXYTYPE) {
    const auto* capsule = static_cast<const btCapsuleShape*>(shape);
    hit = RayCapsule(from, to, capsule->getUpAxis(), capsule->getHalfHeight(), capsule->getRadius(), t, normal);
  } else {
    hit = RayBox(from, to, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), t, normal);
  }
  if (!hit || !(t < cb.m_closestHitFraction) || normal.length2() < btScalar(1e-12)) return;
  btCollisionWorld::LocalRayResult result(object, nullptr, (pose.getBasis() * normal).normalized(), t);
  cb.addSingleResult(result, true);
}

// A ray set up as btCollisionWorld::rayTest sets it up, for a walk of the broadphase
// shared with other rays.
struct BatchedRay {
  explicit BatchedRay(VisPhysicsRaycastBase_cl& query, const btVector3& from, const btVector3& to)
      : callback(query), from(from), to(to) {
    fromTrans.setIdentity();
    fromTrans.setOrigin(from);
    toTrans.setIdentity();
    toTrans.setOrigin(to);
    btVector3 dir = to - from;
    dir.normalize();
    for (int i = 0; i < 3; ++i) {
      inverse[i] = dir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
      signs[i] = inverse[i] < 0.0;
    }
    lambdaMax = dir.dot(to - from);
  }
  bool Passes(const btVector3 (&bounds)[2]) const {
    btScalar tmin = 1.f, lambdaMin = 0.f;
    return btRayAabb2(from, inverse, signs, bounds, tmin, lambdaMin, lambdaMax);
  }
  AllObjectsRayCallback callback;
  btVector3 from, to;
  btTransform fromTrans, toTrans;
  btVector3 inverse;
  unsigned signs[3];
  btScalar lambdaMax;
};

#if defined(__SSE2__)
// Four rays' box tests at once, one ray per lane: the same products and comparisons as
// btRayAabb2 (with no NaN about, its sign-picked bounds are the lesser and greater of
// the two products, and its early outs come to 'nearest exit not before furthest
// entry'), so each lane passes exactly the boxes the ray alone passes. A walk tests
// every box against all its rays; lanes of no ray never pass.
class RayLanes {
 public:
  RayLanes() {
    for (int i = 0; i < 3; ++i) m_from[i] = m_inverse[i] = _mm_setzero_ps();
    m_lambdaMax = _mm_set1_ps(-BT_LARGE_FLOAT);
  }
  void Set(int lane, const BatchedRay& ray) {
    for (int i = 0; i < 3; ++i) {
      Lane(m_from[i], lane) = ray.from[i];
      Lane(m_inverse[i], lane) = ray.inverse[i];
    }
    Lane(m_lambdaMax, lane) = ray.lambdaMax;
  }
  // The lanes whose ray passes the box, as bits.
  unsigned Passing(const btVector3 (&bounds)[2]) const {
    __m128 entry = _mm_set1_ps(-BT_LARGE_FLOAT), exit = _mm_set1_ps(BT_LARGE_FLOAT);
    for (int i = 0; i < 3; ++i) {
      const __m128 a = _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(bounds[0][i]), m_from[i]), m_inverse[i]);
      const __m128 b = _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(bounds[1][i]), m_from[i]), m_inverse[i]);
      entry = _mm_max_ps(entry, _mm_min_ps(a, b));
      exit = _mm_min_ps(exit, _mm_max_ps(a, b));
    }
    const __m128 ok = _mm_and_ps(_mm_and_ps(_mm_cmple_ps(entry, exit), _mm_cmplt_ps(entry, m_lambdaMax)),
                                 _mm_cmpgt_ps(exit, _mm_setzero_ps()));
    return (unsigned)_mm_movemask_ps(ok);
  }

 private:
  static float& Lane(__m128& v, int lane) { return reinterpret_cast<float*>(&v)[lane]; }
  __m128 m_from[3], m_inverse[3], m_lambdaMax;
};
#endif
}  // namespace

void vPhysXScene::FlattenTrees() {
  m_rayNodes.clear();
  m_rayLeaves.clear();
  std::vector<std::pair<const btDbvtNode*, int>>& stack = m_flattenStack;
  std::vector<size_t>& open = m_flattenOpen;  // nodes whose subtree is being laid out, by depth
  for (const btDbvt* set : static_cast<const SceneBroadphase&>(*m_broadphase).RayTrees()) {
    if (!set->m_root) continue;
    stack.clear();
    stack.emplace_back(set->m_root, 0);
    open.clear();
    while (!stack.empty()) {
      const auto [node, depth] = stack.back();
      stack.pop_back();
      // Every subtree open at this depth or deeper ends here.
      while (open.size() > (size_t)depth) {
        m_rayNodes[open.back()].skip = (int)m_rayNodes.size();
        open.pop_back();
      }
      m_rayNodes.push_back({{node->volume.Mins(), node->volume.Maxs()}, (int)m_rayNodes.size() + 1, depth});
      if ((size_t)depth >= m_rayMasks.size()) m_rayMasks.resize(depth + 1);
      if (node->isinternal()) {
        m_rayLeaves.push_back({nullptr, nullptr, 0});
        open.push_back(m_rayNodes.size() - 1);
        stack.emplace_back(node->childs[0], depth + 1);
        stack.emplace_back(node->childs[1], depth + 1);
        continue;
      }
      auto* object = static_cast<btCollisionObject*>(static_cast<btBroadphaseProxy*>(node->data)->m_clientObject);
      const auto* info = static_cast<const vPhysXCollisionInfo*>(object->getUserPointer());
      // An object's filter changes only as it is taken out and put back, which changes
      // the trees.
      m_rayLeaves.push_back({object, info, GroupBit(info)});
    }
    for (size_t i : open) m_rayNodes[i].skip = (int)m_rayNodes.size();
  }
  m_rayTreeRevision = *m_treeRevision;
}

void vPhysXScene::Raycasts(VisPhysicsRaycastBase_cl* const* queries, int count, bool* results) {
  SyncWorldCollision();
  // The flat copy pays for itself once a few walks read the same trees; while the
  // trees change between casts (bodies moved by game code) the walks read the trees.
  if (m_rayTreeRevision != *m_treeRevision) {
    if (m_raySeenRevision != *m_treeRevision) m_raySeenRevision = *m_treeRevision, m_rayWalks = 0;
    if (++m_rayWalks > kWalksBeforeFlattening) FlattenTrees();
  }
  const bool flat = m_rayTreeRevision == *m_treeRevision;
  constexpr int kChunk = 8;
  for (int first = 0; first < count; first += kChunk) {
    std::optional<BatchedRay> rays[kChunk];
    int slot[kChunk];
    int n = 0;
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (int q = first; q < std::min(count, first + kChunk); ++q) {
      if (results) results[q] = false;
      if (!queries[q]) continue;
      const btVector3 from = ToBt(queries[q]->vRayStart), to = ToBt(queries[q]->vRayEnd);
      const btScalar length = (to - from).length();
      if (!(length > 0.0f) || !std::isfinite(length)) continue;
      rays[n].emplace(*queries[q], from, to);
      slot[n++] = q;
      lo.setMin(from), lo.setMin(to), hi.setMax(from), hi.setMax(to);
    }
    if (n == 0) continue;
    // A box round every ray, a little wider than rounding could reach: a node outside
    // it cannot pass any ray's own test.
    const btVector3 a = lo.absolute(), b = hi.absolute();
    const btScalar reach = std::max({a.x(), a.y(), a.z(), b.x(), b.y(), b.z()});
    const btScalar widen = (btScalar)(0.01 + 1e-5 * reach);
    lo -= btVector3(widen, widen, widen);
    hi += btVector3(widen, widen, widen);

    const unsigned all = (1u << n) - 1u;
#if defined(__SSE2__)
    RayLanes lanes[kChunk / 4];
    for (int r = 0; r < n; ++r) lanes[r / 4].Set(r % 4, *rays[r]);
#endif
    auto passes = [&](const btVector3 (&bounds)[2], unsigned mask) {
      const btVector3 &mins = bounds[0], &maxs = bounds[1];
      if (mins.x() > hi.x() || mins.y() > hi.y() || mins.z() > hi.z() || maxs.x() < lo.x() || maxs.y() < lo.y() ||
          maxs.z() < lo.z())
        return 0u;
#if defined(__SSE2__)
      unsigned passed = lanes[0].Passing(bounds);
      if (n > 4) passed |= lanes[1].Passing(bounds) << 4;
      return passed & mask;
#else
      unsigned passed = 0;
      for (int r = 0; r < n; ++r)
        if ((mask & (1u << r)) && rays[r]->Passes(bounds)) passed |= 1u << r;
      return passed;
#endif
    };
    auto testLeaf = [&](btCollisionObject* object, const vPhysXCollisionInfo* info, unsigned groupBit,
                        unsigned passed) {
      for (int r = 0; r < n; ++r) {
        if (!(passed & (1u << r))) continue;
        AllObjectsRayCallback& cb = rays[r]->callback;
        if (cb.m_closestHitFraction == btScalar(0.f)) continue;
        if (!cb.NeedsCollision(info, groupBit)) continue;
        RayTestShape(rays[r]->fromTrans, rays[r]->toTrans, object, object->getCollisionShape(),
                     object->getWorldTransform(), cb);
      }
    };
    // Bullet's walk (depth first, second child first, the moving set before the fixed
    // one) once for all rays; each ray follows only the nodes its own test lets through,
    // so each meets the same leaves in the same order as alone. The flat copy holds the
    // nodes in that order.
    if (flat) {
      unsigned* masks = m_rayMasks.data();
      for (size_t i = 0; i < m_rayNodes.size();) {
        const RayNode& node = m_rayNodes[i];
        const unsigned passed = passes(node.bounds, node.depth == 0 ? all : masks[node.depth - 1]);
        if (!passed) {
          i = node.skip;
          continue;
        }
        const RayLeaf& leaf = m_rayLeaves[i];
        if (leaf.object)
          testLeaf(leaf.object, leaf.info, leaf.groupBit, passed);
        else
          masks[node.depth] = passed;
        ++i;
      }
    } else {
      std::vector<std::pair<const btDbvtNode*, unsigned>>& stack = m_rayStack;
      for (const btDbvt* set : static_cast<const SceneBroadphase&>(*m_broadphase).RayTrees()) {
        if (!set->m_root) continue;
        stack.clear();
        stack.emplace_back(set->m_root, all);
        while (!stack.empty()) {
          const auto [node, mask] = stack.back();
          stack.pop_back();
          const btVector3 bounds[2] = {node->volume.Mins(), node->volume.Maxs()};
          const unsigned passed = passes(bounds, mask);
          if (!passed) continue;
          if (node->isinternal()) {
            stack.emplace_back(node->childs[0], passed);
            stack.emplace_back(node->childs[1], passed);
            continue;
          }
          auto* object = static_cast<btCollisionObject*>(static_cast<btBroadphaseProxy*>(node->data)->m_clientObject);
          const auto* info = static_cast<const vPhysXCollisionInfo*>(object->getUserPointer());
          testLeaf(object, info, GroupBit(info), passed);
        }
      }
    }
    for (int r = 0; r < n; ++r) {
      const bool hit = ReportHits(*queries[slot[r]], rays[r]->callback);
      if (results) results[slot[r]] = hit;
    }
  }
}

// ---- free actors and joints ------------------------------------------------------

NxActor* vPhysXScene::CreateFreeActor(vPhysXObject* owner, const NxShapeDesc& shape, const btTransform& pose,
                                      float density) {
  NxActor* actor = CreateActor(owner, shape, pose, 1.0f, false);
  actor->m_pImpl->centreMassOnShapes = true;
  RebuildActorShape(*actor);
  actor->updateMassFromShapes(density, 0.0f);
  return actor;
}

namespace {
// A joint frame in a body's space: x the axis, z the normal made perpendicular to it,
// at the anchor (the body's frame sits at its centre of mass).
btTransform JointFrame(const NxActorImpl& impl, const VisVector_cl& anchor, const VisVector_cl& axis,
                       const VisVector_cl& normal) {
  const btVector3 x = vPhysXScene::ToBt(axis).normalized();
  btVector3 z = vPhysXScene::ToBt(normal);
  z = (z - x * z.dot(x)).normalized();
  const btVector3 y = z.cross(x);
  btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
  const btMatrix3x3 toBody = impl.bodyRotation.transpose();
  return btTransform(toBody * basis, toBody * (vPhysXScene::ToBt(anchor) - impl.massOffset));
}

// Bullet's limit pair for a motion: equal bounds lock, reversed ones free the axis.
void MotionLimit(NxD6JointMotion motion, btScalar lo, btScalar hi, btScalar& outLo, btScalar& outHi) {
  switch (motion) {
    case NX_D6JOINT_MOTION_LOCKED: outLo = outHi = 0; return;
    case NX_D6JOINT_MOTION_LIMITED: outLo = std::min(lo, hi), outHi = std::max(lo, hi); return;
    case NX_D6JOINT_MOTION_FREE: outLo = 1, outHi = -1; return;
  }
  outLo = outHi = 0;
}
}  // namespace

NxD6Joint* vPhysXScene::CreateD6Joint(const NxD6JointDesc& desc) {
  if (!desc.isValid()) return nullptr;
  NxActorImpl& a = *desc.actor[0]->m_pImpl;
  NxActorImpl& b = *desc.actor[1]->m_pImpl;
  if (a.scene != this || b.scene != this) return nullptr;
  auto* joint = new NxD6Joint();
  joint->m_desc = desc;
  joint->m_pImpl = new NxD6JointImpl();
  const btTransform frameA = JointFrame(a, desc.localAnchor[0], desc.localAxis[0], desc.localNormal[0]);
  const btTransform frameB = JointFrame(b, desc.localAnchor[1], desc.localAxis[1], desc.localNormal[1]);
  auto c = std::make_unique<btGeneric6DofSpring2Constraint>(*a.body, *b.body, frameA, frameB, RO_XYZ);
  const NxD6JointMotion linear[3] = {desc.xMotion, desc.yMotion, desc.zMotion};
  for (int i = 0; i < 3; ++i) {
    const bool free = linear[i] == NX_D6JOINT_MOTION_FREE;
    c->setLimit(i, free ? 1 : 0, free ? -1 : 0);
  }
  // Bullet's angular axes: x twist, y swing 2, z swing 1.
  struct Axis {
    NxD6JointMotion motion;
    float lo, hi;
    const NxJointLimitSoftDesc& limit;
  };
  const Axis axes[3] = {
      {desc.twistMotion, desc.twistLimit.low.value, desc.twistLimit.high.value, desc.twistLimit.low},
      {desc.swing2Motion, -desc.swing2Limit.value, desc.swing2Limit.value, desc.swing2Limit},
      {desc.swing1Motion, -desc.swing1Limit.value, desc.swing1Limit.value, desc.swing1Limit},
  };
  for (int i = 0; i < 3; ++i) {
    btScalar lo, hi;
    MotionLimit(axes[i].motion, axes[i].lo, axes[i].hi, lo, hi);
    c->setLimit(3 + i, lo, hi);
    c->setBounce(3 + i, std::clamp(axes[i].limit.restitution, 0.0f, 1.0f));
    if (axes[i].limit.spring > 0.0f) {
      c->enableSpring(3 + i, true);
      c->setStiffness(3 + i, axes[i].limit.spring);
      c->setDamping(3 + i, std::max(0.0f, axes[i].limit.damping));
    }
  }
  // Hard limits: errors are taken out within a few ticks, not a fifth of them per tick.
  for (int i = 0; i < 6; ++i) c->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, i);
  joint->m_pImpl->constraint = std::move(c);
  m_world->addConstraint(joint->m_pImpl->constraint.get(), false);
  m_joints.push_back(joint);
  a.joints.push_back(joint);
  b.joints.push_back(joint);
  MarkEntry(*a.body, &a.info);
  MarkEntry(*b.body, &b.info);
  UpdateJointIterations(*desc.actor[0]);
  return joint;
}

void vPhysXScene::ReleaseJoint(NxD6Joint* joint) {
  if (!joint || std::find(m_joints.begin(), m_joints.end(), joint) == m_joints.end()) return;
  m_world->removeConstraint(joint->m_pImpl->constraint.get());
  for (NxActor* actor : joint->m_desc.actor) {
    std::vector<NxD6Joint*>& list = actor->m_pImpl->joints;
    list.erase(std::remove(list.begin(), list.end(), joint), list.end());
    if (actor->m_pImpl->body) MarkEntry(*actor->m_pImpl->body, &actor->m_pImpl->info);
    // The bodies it held may now move on their own.
    if (actor->isDynamic()) actor->m_pImpl->body->activate(true);
  }
  m_joints.erase(std::remove(m_joints.begin(), m_joints.end(), joint), m_joints.end());
  delete joint;
}

void vPhysXScene::UpdateJointIterations(NxActor& actor) {
  for (NxD6Joint* j : actor.m_pImpl->joints) {
    const unsigned n = std::max(j->m_desc.actor[0]->m_pImpl->solverIterations,
                                j->m_desc.actor[1]->m_pImpl->solverIterations);
    j->m_pImpl->constraint->setOverrideNumSolverIterations(n > 0 ? (int)n : -1);
  }
}

void vPhysXScene::SetActorPairFlags(NxActor* a, NxActor* b, unsigned flags) {
  if (!a || !b || a == b) return;
  const bool had = IgnoresPair(a, b);
  const bool want = (flags & NX_IGNORE_PAIR) != 0;
  if (had == want) return;
  if (want) {
    a->m_pImpl->ignored.push_back(b);
    b->m_pImpl->ignored.push_back(a);
  } else {
    std::erase(a->m_pImpl->ignored, b);
    std::erase(b->m_pImpl->ignored, a);
  }
  FilterCallback::Copy(*b->m_pImpl->body, &b->m_pImpl->info);
  // Pairs already made by the broadphase are made again under the new rule.
  RefreshFilter(a->m_pImpl->body.get());
}

unsigned vPhysXScene::GetActorPairFlags(NxActor* a, NxActor* b) const {
  // A released actor (its pointer may be asked about still) ignores nothing.
  const auto live = [this](const NxActor* x) { return std::find(m_actors.begin(), m_actors.end(), x) != m_actors.end(); };
  return a && b && live(a) && live(b) && IgnoresPair(a, b) ? NX_IGNORE_PAIR : 0;
}

bool vPhysXScene::IgnoresPair(const NxActor* a, const NxActor* b) const {
  // Each list holds a few joined neighbours at most: the shorter one is searched.
  const std::vector<const NxActor*>& ia = a->m_pImpl->ignored;
  const std::vector<const NxActor*>& ib = b->m_pImpl->ignored;
  if (ia.size() <= ib.size()) return std::find(ia.begin(), ia.end(), b) != ia.end();
  return std::find(ib.begin(), ib.end(), a) != ib.end();
}
