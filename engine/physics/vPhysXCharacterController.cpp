// Character controllers over Bullet's kinematic character controller: a capsule ghost
// that sweeps through the world.
#include "engine/physics/vPhysXCharacterController.h"

#include "engine/base/VArchive.h"
#include "engine/base/VisError.h"
#include "engine/core/VisBaseEntity.h"
#include "engine/physics/vPhysXModule.h"
#include "engine/physics/bullet/vPhysXHeightField.h"
#include "engine/physics/bullet/vPhysXScene.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <LinearMath/btAabbUtil2.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <cmath>
#include <vector>

V_IMPLEMENT_DYNCREATE(vPhysXCharacterController, vPhysXObject)

namespace {
const char kControllerVersion = 1;

// Height of the ground under a box when the terrain object is level there (a flat
// plane, or a level patch of the height field).
bool LevelGround(const btCollisionObject& terrain, const btVector3& lo, const btVector3& hi, btScalar& height) {
  const btCollisionShape* shape = terrain.getCollisionShape();
  const btTransform& pose = terrain.getWorldTransform();
  if (!(pose.getBasis() == btMatrix3x3::getIdentity())) return false;
  if (shape->getShapeType() == STATIC_PLANE_PROXYTYPE) {
    const auto* plane = static_cast<const btStaticPlaneShape*>(shape);
    if (!(plane->getPlaneNormal() == btVector3(0, 0, 1))) return false;
    height = plane->getPlaneConstant() + pose.getOrigin().z();
    return true;
  }
  const auto* field = dynamic_cast<const vPhysXHeightField*>(shape);
  if (!field || !field->LevelUnder(lo - pose.getOrigin(), hi - pose.getOrigin(), height)) return false;
  height += pose.getOrigin().z();
  return true;
}

// Bullet's controller with the skin width as its added margin. Its step sees only the
// terrain triangles near it (vPhysXHeightField::TightScope). A controller that stands
// on the ground and did not move in its last step, and is not asked to walk, is
// settled: it skips its sweeps until it walks or is warped (a crowd that stands
// fighting costs no sweeps; one that others walk into does not give way). One that
// walks on level ground with nothing but other controllers within its step's reach
// (and bodies its sweeps pass clear of) goes where Bullet's sweeps up, along and down
// would take it, worked out across without them (soldiers crossing open ground,
// pressing through a crowd or walking among the fallen cost no sweeps either). Any
// other step is Bullet's, with its sweeps against spheres and capsules (the fallen's
// limbs, other soldiers) worked out on their core segments instead of by GJK.
class ControllerAction : public btKinematicCharacterController {
 public:
  ControllerAction(btPairCachingGhostObject* ghost, btConvexShape* shape, btScalar step, btScalar skin)
      : btKinematicCharacterController(ghost, shape, step, btVector3(0, 0, 1)) {
    m_addedMargin = skin;
  }
  void updateAction(btCollisionWorld* world, btScalar dt) override {
    const bool still = m_walkDirection.fuzzyZero();
    if (m_bSettled && still && onGround()) return;
    const btVector3 before = m_ghostObject->getWorldTransform().getOrigin();
    btVector3 end;
    if (WalkOnLevelGround(world, dt, end)) {
      Place(end);
      ForgetFarContacts();
    } else if (m_useGhostObjectSweepTest && m_useWalkDirection) {
      vPhysXHeightField::TightScope tight;
      preStep(world);
      Step(world, dt);
    } else {
      vPhysXHeightField::TightScope tight;
      btKinematicCharacterController::updateAction(world, dt);
    }
    const btVector3 moved = m_ghostObject->getWorldTransform().getOrigin() - before;
    m_bSettled = still && onGround() && moved.length2() < kSettledMove * kSettledMove;
  }
  void warp(const btVector3& origin) override {
    m_bSettled = false;
    btKinematicCharacterController::warp(origin);
  }

 private:
  // The closest hit of a sweep that counts for the controller: not itself, not a body
  // without contact response, and facing 'up' by at least the given cosine.
  struct SweepResult : btCollisionWorld::ClosestConvexResultCallback {
    SweepResult(const btCollisionObject* me, const btVector3& up, btScalar minSlopeDot)
        : ClosestConvexResultCallback(btVector3(0, 0, 0), btVector3(0, 0, 0)), me(me), up(up), minSlopeDot(minSlopeDot) {
      const btBroadphaseProxy* proxy = me->getBroadphaseHandle();
      m_collisionFilterGroup = proxy->m_collisionFilterGroup;
      m_collisionFilterMask = proxy->m_collisionFilterMask;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& hit, bool normalInWorldSpace) override {
      const btCollisionObject* other = hit.m_hitCollisionObject;
      if (other == me || !other->hasContactResponse()) return 1;
      const btVector3 normal =
          normalInWorldSpace ? hit.m_hitNormalLocal : other->getWorldTransform().getBasis() * hit.m_hitNormalLocal;
      if (up.dot(normal) < minSlopeDot) return 1;
      return ClosestConvexResultCallback::addSingleResult(hit, normalInWorldSpace);
    }
    const btCollisionObject* me;
    const btVector3 up;
    const btScalar minSlopeDot;
  };

  // Bullet's player step for a controller that walks by direction: the fall speed, up
  // by the step height, along the walk sliding on what it meets, down to the ground,
  // then out of what it sank into. Its sweeps go through Sweep.
  void Step(btCollisionWorld* world, btScalar dt) {
    if (m_AngVel.length2() > 0) m_AngVel *= btPow(btScalar(1) - m_angularDamping, dt);
    if (m_AngVel.length2() > 0) {
      btTransform pose = m_ghostObject->getWorldTransform();
      const btQuaternion turn(m_AngVel.normalized(), m_AngVel.length() * dt);
      pose.setRotation(turn * pose.getRotation());
      m_ghostObject->setWorldTransform(pose);
      preStep(world);
    }
    m_wasOnGround = onGround();
    if (m_walkDirection.length2() > 0) m_walkDirection *= btPow(btScalar(1) - m_linearDamping, dt);
    m_verticalVelocity *= btPow(btScalar(1) - m_linearDamping, dt);
    m_verticalVelocity -= m_gravity * dt;
    if (m_verticalVelocity > 0 && m_verticalVelocity > m_jumpSpeed) m_verticalVelocity = m_jumpSpeed;
    if (m_verticalVelocity < 0 && btFabs(m_verticalVelocity) > btFabs(m_fallSpeed))
      m_verticalVelocity = -btFabs(m_fallSpeed);
    m_verticalOffset = m_verticalVelocity * dt;
    btTransform pose = m_ghostObject->getWorldTransform();
    StepUp(world);
    StepAlong(world, m_walkDirection);
    StepDown(world, dt);
    pose.setOrigin(m_currentPosition);
    m_ghostObject->setWorldTransform(pose);
    RecoverFromPenetration(world);
  }
  // Up to five pushes out of penetration.
  void RecoverFromPenetration(btCollisionWorld* world) {
    m_touchingContact = false;
    for (int loops = 0; recoverFromPenetration(world);) {
      m_touchingContact = true;
      if (++loops > 4) break;
    }
  }
  bool Counts(const SweepResult& hit) {
    return hit.hasHit() && m_ghostObject->hasContactResponse() && needsCollision(m_ghostObject, hit.m_hitCollisionObject);
  }
  btTransform At(const btVector3& origin, const btQuaternion& rotation) const {
    btTransform t;
    t.setIdentity();
    t.setOrigin(origin);
    t.setRotation(rotation);
    return t;
  }
  void StepUp(btCollisionWorld* world) {
    const btScalar stepHeight = m_verticalVelocity < 0 ? m_stepHeight : btScalar(0);
    const btVector3 start = m_currentPosition;
    m_targetPosition = m_currentPosition + m_up * stepHeight + m_jumpAxis * (m_verticalOffset > 0 ? m_verticalOffset : 0);
    m_currentPosition = m_targetPosition;
    SweepResult hit(m_ghostObject, -m_up, m_maxSlopeCosine);
    Sweep(world, At(start, m_currentOrientation), At(m_targetPosition, m_targetOrientation), hit);
    if (!Counts(hit)) {
      m_currentStepOffset = stepHeight;
      m_currentPosition = m_targetPosition;
      return;
    }
    // Bullet moves up to the target whatever the share of the way the sweep went (it
    // interpolates from the target to itself).
    if (hit.m_hitNormalWorld.dot(m_up) > 0) {
      m_currentStepOffset = stepHeight * hit.m_closestHitFraction;
      if (m_interpolateUp) m_currentPosition.setInterpolate3(m_currentPosition, m_targetPosition, hit.m_closestHitFraction);
    }
    btTransform& pose = m_ghostObject->getWorldTransform();
    pose.setOrigin(m_currentPosition);
    m_ghostObject->setWorldTransform(pose);
    RecoverFromPenetration(world);
    m_targetPosition = m_ghostObject->getWorldTransform().getOrigin();
    m_currentPosition = m_targetPosition;
    if (m_verticalOffset > 0) {
      m_verticalOffset = 0;
      m_verticalVelocity = 0;
      m_currentStepOffset = m_stepHeight;
    }
  }
  void StepAlong(btCollisionWorld* world, const btVector3& walk) {
    m_targetPosition = m_currentPosition + walk;
    btScalar share = 1;
    for (int left = 10; share > btScalar(0.01) && left-- > 0;) {
      const btTransform start = At(m_currentPosition, m_currentOrientation);
      const btTransform end = At(m_targetPosition, m_targetOrientation);
      SweepResult hit(m_ghostObject, m_currentPosition - m_targetPosition, 0);
      const btScalar margin = m_convexShape->getMargin();
      m_convexShape->setMargin(margin + m_addedMargin);
      if (!(start == end)) Sweep(world, start, end, hit);
      m_convexShape->setMargin(margin);
      share -= hit.m_closestHitFraction;
      if (!Counts(hit)) {
        m_currentPosition = m_targetPosition;
        continue;
      }
      updateTargetPositionBasedOnCollision(hit.m_hitNormalWorld);
      btVector3 towards = m_targetPosition - m_currentPosition;
      if (towards.length2() <= SIMD_EPSILON) break;
      towards.normalize();
      // Turned back against the walk: stop, as Bullet does, rather than shake in a corner.
      if (towards.dot(m_normalizedDirection) <= 0) break;
    }
  }
  void StepDown(btCollisionWorld* world, btScalar dt) {
    const btVector3 target = m_targetPosition;
    const auto falling = [&] { return (m_verticalVelocity < 0 ? -m_verticalVelocity : btScalar(0)) * dt; };
    btScalar down = falling();
    if (m_verticalVelocity > 0) return;
    if (down > 0 && down > m_fallSpeed && (m_wasOnGround || !m_wasJumping)) down = m_fallSpeed;
    btVector3 drop = m_up * (m_currentStepOffset + down);
    m_targetPosition -= drop;
    // Both results carry over into the second round, as in Bullet.
    SweepResult hit(m_ghostObject, m_up, m_maxSlopeCosine), further(m_ghostObject, m_up, m_maxSlopeCosine);
    bool again = false;
    for (;;) {
      const btTransform start = At(m_currentPosition, m_currentOrientation);
      Sweep(world, start, At(m_targetPosition, m_targetOrientation), hit);
      // Twice the drop: a short fall lands at once, a long one goes on falling.
      if (!hit.hasHit() && m_ghostObject->hasContactResponse())
        Sweep(world, start, At(m_targetPosition - drop, m_targetOrientation), further);
      const btScalar stepHeight = m_verticalVelocity < 0 ? m_stepHeight : btScalar(0);
      const btScalar fall = falling();
      if (fall > 0 && fall < stepHeight && Counts(further) && !again && (m_wasOnGround || !m_wasJumping)) {
        m_targetPosition = target;
        drop = m_up * (m_currentStepOffset + stepHeight);
        m_targetPosition -= drop;
        again = true;
        continue;
      }
      break;
    }
    if (Counts(hit) || again) {
      m_currentPosition.setInterpolate3(m_currentPosition, m_targetPosition, hit.m_closestHitFraction);
      full_drop = false;
      m_verticalVelocity = 0;
      m_verticalOffset = 0;
      m_wasJumping = false;
    } else {
      full_drop = true;
      m_currentPosition = m_targetPosition;
    }
  }
  // Bullet's sweep through the ghost's neighbours: each whose box, grown by the
  // capsule's, the move passes through is cast against.
  void Sweep(btCollisionWorld* world, const btTransform& from, const btTransform& to, SweepResult& result) const {
    btVector3 linear, angular;
    btTransformUtil::calculateVelocity(from, to, 1, linear, angular);
    btTransform turned;
    turned.setIdentity();
    turned.setRotation(from.getRotation());
    btVector3 castLo, castHi;
    m_convexShape->calculateTemporalAabb(turned, linear, angular, 1, castLo, castHi);
    const btScalar allowed = world->getDispatchInfo().m_allowedCcdPenetration;
    const bool upright = from.getBasis() == btMatrix3x3::getIdentity() && to.getBasis() == btMatrix3x3::getIdentity() &&
                         m_convexShape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE &&
                         static_cast<const btCapsuleShape*>(m_convexShape)->getUpAxis() == 2;
    const btAlignedObjectArray<btCollisionObject*>& near = m_ghostObject->getOverlappingPairs();
    for (int i = 0; i < near.size(); ++i) {
      btCollisionObject* other = near[i];
      if (!result.needsCollision(other->getBroadphaseHandle())) continue;
      btVector3 lo, hi;
      other->getCollisionShape()->getAabb(other->getWorldTransform(), lo, hi);
      AabbExpand(lo, hi, castLo, castHi);
      btScalar lambda = 1;
      btVector3 side;
      if (!btRayAabb(from.getOrigin(), to.getOrigin(), lo, hi, lambda, side)) continue;
      if (upright && CastAgainstRound(from.getOrigin(), linear, *other, allowed, result)) continue;
      btCollisionWorld::objectQuerySingle(m_convexShape, from, to, other, other->getCollisionShape(),
                                          other->getWorldTransform(), result, allowed);
    }
  }

  // Bullet's cast of the upright capsule from 'from' along 'move' against a sphere or
  // a capsule, worked out on the two core segments instead of by GJK: its conservative
  // advancement, which gives up when the bodies do not close in, and else steps the
  // time on by the gap over the closing speed until the gap is within the tolerance of
  // the allowed penetration. False when the body is of another shape, or the cores
  // meet, which only GJK's penetration depth can settle.
  bool CastAgainstRound(const btVector3& from, const btVector3& move, const btCollisionObject& other, btScalar allowed,
                        SweepResult& result) const {
    const btCollisionShape* shape = other.getCollisionShape();
    const int type = shape->getShapeType();
    if (type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE) return false;
    Body body;
    if (!BodyOf(other, body)) return false;
    const auto* capsule = static_cast<const btCapsuleShape*>(m_convexShape);
    const btVector3 half(0, 0, capsule->getHalfHeight());
    const btScalar reach = capsule->getRadius() + body.radius;
    btVector3 onA, onB;
    const auto gap = [&](btScalar lambda, btVector3& normal, btScalar& dist) {
      const btVector3 centre = from + move * lambda;
      ClosestOnSegments(centre - half, centre + half, body.a, body.b, onA, onB);
      const btVector3 apart = onA - onB;
      const btScalar length = apart.length();
      if (!(length > kCoreContact)) return false;
      normal = apart / length;
      dist = length - reach + allowed;
      return true;
    };
    btVector3 normal;
    btScalar dist;
    if (!gap(0, normal, dist)) return false;
    btScalar lambda = 0, last = 0;
    if (-move.dot(normal) <= SIMD_EPSILON) return true;
    for (int steps = 0; dist > kCastTolerance;) {
      const btScalar closing = -move.dot(normal);
      if (closing <= SIMD_EPSILON) return true;
      lambda += dist / closing;
      if (lambda > 1 || lambda < 0 || lambda <= last) return true;
      last = lambda;
      if (!gap(lambda, normal, dist)) return false;
      if (++steps > kCastIterations) return true;
    }
    if (normal.length2() > btScalar(0.0001) && lambda < result.m_closestHitFraction) {
      btCollisionWorld::LocalConvexResult hit(&other, nullptr, normal, onB + normal * body.radius, lambda);
      result.addSingleResult(hit, true);
    }
    return true;
  }
  // The closest points of segments p0-p1 and q0-q1.
  static void ClosestOnSegments(const btVector3& p0, const btVector3& p1, const btVector3& q0, const btVector3& q1,
                                btVector3& onP, btVector3& onQ) {
    const btVector3 u = p1 - p0, v = q1 - q0, w = p0 - q0;
    const btScalar a = u.length2(), e = v.length2(), f = v.dot(w);
    btScalar s = 0, t = 0;
    if (a <= SIMD_EPSILON) {
      t = e > SIMD_EPSILON ? std::clamp<btScalar>(f / e, 0, 1) : 0;
    } else {
      const btScalar c = u.dot(w);
      if (e <= SIMD_EPSILON) {
        s = std::clamp<btScalar>(-c / a, 0, 1);
      } else {
        const btScalar b = u.dot(v), denom = a * e - b * b;
        s = denom > 0 ? std::clamp<btScalar>((b * f - c * e) / denom, 0, 1) : 0;
        t = (b * s + f) / e;
        if (t < 0) {
          t = 0;
          s = std::clamp<btScalar>(-c / a, 0, 1);
        } else if (t > 1) {
          t = 1;
          s = std::clamp<btScalar>((b - c) / a, 0, 1);
        }
      }
    }
    onP = p0 + u * s;
    onQ = q0 + v * t;
  }

  // Where this step ends when the ground within its reach is one level plane the
  // capsule stands on, the walk is level, and nothing but other controllers' upright
  // capsules standing on the same ground is near within the step's reach (Bullet's
  // sweeps, too, test only what is near): Bullet's step worked out across. Up,
  // nothing stops the capsule (the others' contacts face sideways, and a step up
  // takes only one that faces down). Along, each of Bullet's up to ten sweeps goes
  // towards the target the last one slid it to and stops where a capsule would sink
  // into another beyond the allowed penetration; the walk is done once the share of
  // it the sweeps used runs out. Down, the sweep goes towards where the walk was left
  // as it drops the step height and a tick's fall, and meets the ground where the
  // capsule stood, that share of the way along. Bullet's push out of a capsule sunk
  // in deeper than its recovery allows goes by the points its contacts gathered: such
  // a step is left to Bullet. Any other body near (a fallen soldier's limb, or a
  // controller not on this ground) is fine when it is a sphere, capsule or box that
  // stays, seen from above, farther than the reach from every stretch the sweeps go
  // along: none of Bullet's sweeps would meet it, and its contact with the capsule
  // would keep no point.
  bool WalkOnLevelGround(btCollisionWorld* world, btScalar dt, btVector3& end) const {
    if (!m_useGhostObjectSweepTest || !onGround() || m_wasJumping || !m_useWalkDirection ||
        m_walkDirection.z() != 0.0f)
      return false;
    if (!(m_linearDamping == 0.0f) || !m_AngVel.fuzzyZero() || !IsUprightCapsule(*m_ghostObject)) return false;
    const btScalar radius = static_cast<const btCapsuleShape*>(m_ghostObject->getCollisionShape())->getRadius();
    const btTransform& pose = m_ghostObject->getWorldTransform();
    const btVector3 start = pose.getOrigin();
    btVector3 lo, hi;
    m_convexShape->getAabb(pose, lo, hi);
    const btVector3 footMin = lo;
    // The step's reach: the capsule along the walk, the step height up and down, and
    // room for Bullet's margins.
    const btVector3 walk = m_walkDirection;
    const btVector3 reach(kReach, kReach, m_stepHeight + kReach);
    lo += btVector3(std::min<btScalar>(walk.x(), 0), std::min<btScalar>(walk.y(), 0), 0) - reach;
    hi += btVector3(std::max<btScalar>(walk.x(), 0), std::max<btScalar>(walk.y(), 0), 0) + reach;
    bool grounded = false;
    btScalar ground = 0;
    m_crowd.clear();
    m_far.clear();
    const btAlignedObjectArray<btCollisionObject*>& near = m_ghostObject->getOverlappingPairs();
    for (int i = 0; i < near.size(); ++i) {
      const btCollisionObject* other = near[i];
      // A body beyond the reach is passed over before its kind is read (the terrain's
      // box always reaches the capsule standing on it; one that does not is no ground
      // to walk on).
      const btBroadphaseProxy* proxy = other->getBroadphaseHandle();
      if (!proxy) return false;
      if (!TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax)) continue;
      const auto* info = static_cast<const vPhysXCollisionInfo*>(other->getUserPointer());
      if (info && info->kind == vPhysXCollisionInfo::TERRAIN) {
        if (grounded || !LevelGround(*other, lo, hi, ground)) return false;
        grounded = true;
        continue;
      }
      if (!info || info->kind != vPhysXCollisionInfo::CONTROLLER || !other->hasContactResponse() ||
          !IsUprightCapsule(*other)) {
        Body body;
        if (!info || !BodyOf(*other, body)) return false;
        m_far.push_back(body);
        continue;
      }
      const btVector3& at = other->getWorldTransform().getOrigin();
      const auto* capsule = static_cast<const btCapsuleShape*>(other->getCollisionShape());
      if (std::fabs(at.z() - capsule->getHalfHeight() - capsule->getRadius() - footMin.z()) > kRestGap) {
        // One off this ground (standing on a body, or falling) must stay clear of the
        // sweeps as other bodies do.
        Body body;
        BodyOf(*other, body);
        m_far.push_back(body);
        continue;
      }
      m_crowd.push_back({at, radius + capsule->getRadius()});
    }
    if (!grounded) return false;
    // Standing on it as Bullet leaves a capsule on the ground.
    const btScalar gap = footMin.z() - ground;
    if (gap < -kRestGap || gap > kRestGap) return false;

    const btScalar allowed = world->getDispatchInfo().m_allowedCcdPenetration;
    btVector3 current = start, target = start + walk;
    btScalar share = 1.0f;
    for (int i = 0; i < 10 && share > btScalar(0.01); ++i) {
      // Each sweep tests the whole way to its target, whatever it meets on it.
      if (!FarFrom(current, target, radius)) return false;
      const btVector3 move = target - current;
      btScalar first = 1.0f;
      btVector3 normal(0, 0, 0);
      bool hit = false;
      for (const Neighbour& n : m_crowd) {
        btScalar t;
        btVector3 away;
        if (CapsuleCast(current, move, n.at, n.reach - allowed, t, away) && t < first) {
          first = t;
          normal = away;
          hit = true;
        }
      }
      share -= first;
      if (!hit) {
        current = target;
        continue;
      }
      // Slid along what it met (Bullet's updateTargetPositionBasedOnCollision).
      const btScalar length = move.length();
      const btVector3 dir = move / length;
      const btVector3 reflect = (dir - 2.0f * dir.dot(normal) * normal).normalized();
      target = current + (reflect - normal * reflect.dot(normal)) * length;
      const btVector3 left = target - current;
      if (left.length2() <= SIMD_EPSILON || left.normalized().dot(m_normalizedDirection) <= 0.0f) break;
    }
    // The sweep down goes towards the target as it drops.
    if (!FarFrom(current, target, radius)) return false;
    const btScalar drop = m_stepHeight + m_gravity * dt * dt;
    if (drop > 0.0f) current += (target - current) * (m_stepHeight / drop);
    for (const Neighbour& n : m_crowd) {
      const btScalar apart = btVector3(current.x() - n.at.x(), current.y() - n.at.y(), 0).length();
      if (apart - n.reach < -m_maxPenetrationDepth) return false;
    }
    end = btVector3(current.x(), current.y(), start.z());
    return true;
  }
  // A body as a segment and a radius that hold its shape: a sphere's centre, a
  // capsule's axis, a box's longest middle line with the half diagonal across it.
  struct Body {
    const btCollisionObject* object = nullptr;
    btVector3 a{0, 0, 0}, b{0, 0, 0};
    btScalar radius = 0;
  };
  static bool BodyOf(const btCollisionObject& o, Body& body) {
    body.object = &o;
    const btCollisionShape* shape = o.getCollisionShape();
    const btTransform& pose = o.getWorldTransform();
    switch (shape->getShapeType()) {
      case SPHERE_SHAPE_PROXYTYPE:
        body.a = body.b = pose.getOrigin();
        body.radius = static_cast<const btSphereShape*>(shape)->getRadius();
        return true;
      case CAPSULE_SHAPE_PROXYTYPE: {
        const auto* capsule = static_cast<const btCapsuleShape*>(shape);
        const btVector3 half = pose.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();
        body.a = pose.getOrigin() - half;
        body.b = pose.getOrigin() + half;
        body.radius = capsule->getRadius();
        return true;
      }
      case BOX_SHAPE_PROXYTYPE: {
        const btVector3 extents = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        const int k = extents.maxAxis();
        const btVector3 half = pose.getBasis().getColumn(k) * extents[k];
        body.a = pose.getOrigin() - half;
        body.b = pose.getOrigin() + half;
        body.radius = std::sqrt(std::max<btScalar>(0, extents.length2() - extents[k] * extents[k]));
        return true;
      }
      default:
        return false;
    }
  }
  // Whether every body of m_far stays, seen from above, farther than the reach from
  // a capsule of this radius going from 'from' to 'to'.
  bool FarFrom(const btVector3& from, const btVector3& to, btScalar radius) const {
    for (const Body& body : m_far)
      if (SegmentGap2D(from, to, body.a, body.b) <= body.radius + radius + kReach) return false;
    return true;
  }
  // Distance between two segments in the horizontal plane.
  static btScalar SegmentGap2D(const btVector3& p0, const btVector3& p1, const btVector3& q0, const btVector3& q1) {
    const btScalar ux = p1.x() - p0.x(), uy = p1.y() - p0.y();
    const btScalar vx = q1.x() - q0.x(), vy = q1.y() - q0.y();
    const btScalar wx = q0.x() - p0.x(), wy = q0.y() - p0.y();
    // Crossing segments: each one's ends lie on either side of the other.
    const btScalar denom = ux * vy - uy * vx;
    if (denom != 0) {
      const btScalar s = (wx * vy - wy * vx) / denom, t = (wx * uy - wy * ux) / denom;
      if (s >= 0 && s <= 1 && t >= 0 && t <= 1) return 0;
    }
    return std::sqrt(std::min(std::min(PointSegment2D(p0, q0, q1), PointSegment2D(p1, q0, q1)),
                              std::min(PointSegment2D(q0, p0, p1), PointSegment2D(q1, p0, p1))));
  }
  // Squared distance from a point to a segment in the horizontal plane.
  static btScalar PointSegment2D(const btVector3& p, const btVector3& a, const btVector3& b) {
    const btScalar dx = b.x() - a.x(), dy = b.y() - a.y();
    const btScalar length2 = dx * dx + dy * dy;
    btScalar t = length2 > 0 ? ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / length2 : 0;
    t = std::clamp<btScalar>(t, 0, 1);
    const btScalar ex = p.x() - a.x() - t * dx, ey = p.y() - a.y() - t * dy;
    return ex * ex + ey * ey;
  }
  // The capsule's contacts with the far bodies keep no point, as Bullet's step, which
  // finds its contacts afresh, would leave them (the solver reads them).
  void ForgetFarContacts() {
    if (m_far.empty()) return;
    btHashedOverlappingPairCache* cache = m_ghostObject->getOverlappingPairCache();
    for (const Body& body : m_far) {
      btBroadphasePair* pair = cache->findPair(m_ghostObject->getBroadphaseHandle(),
                                               const_cast<btCollisionObject*>(body.object)->getBroadphaseHandle());
      if (!pair || !pair->m_algorithm) continue;
      m_manifolds.resize(0);
      pair->m_algorithm->getAllContactManifolds(m_manifolds);
      for (int i = 0; i < m_manifolds.size(); ++i) m_manifolds[i]->clearManifold();
    }
  }
  static bool IsUprightCapsule(const btCollisionObject& o) {
    const btCollisionShape* shape = o.getCollisionShape();
    return shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE &&
           static_cast<const btCapsuleShape*>(shape)->getUpAxis() == 2 &&
           o.getWorldTransform().getBasis() == btMatrix3x3::getIdentity();
  }
  // Bullet's sweep of one upright capsule past another standing one, across: its
  // conservative advancement, which gives up when the capsules do not close in, and
  // else steps the time on by the distance over the closing speed until they are
  // within the tolerance of the allowed penetration (giving up beyond the end of the
  // move). 'reach' is the two radii less the allowed penetration; the hit's time and
  // the direction from 'at' to the moving capsule then.
  static bool CapsuleCast(const btVector3& from, const btVector3& move, const btVector3& at, btScalar reach,
                          btScalar& t, btVector3& away) {
    const btVector3 p(from.x() - at.x(), from.y() - at.y(), 0), d(move.x(), move.y(), 0);
    btScalar lambda = 0.0f, last = 0.0f;
    btVector3 pos = p;
    for (int i = 0; i <= kCastIterations; ++i) {
      const btScalar apart = pos.length();
      if (apart <= SIMD_EPSILON) return false;
      const btVector3 n = pos / apart;
      const btScalar dist = apart - reach;
      const btScalar closing = -d.dot(n);
      if (closing <= SIMD_EPSILON) return false;
      if (dist <= kCastTolerance) {
        t = lambda;
        away = n;
        return true;
      }
      lambda += dist / closing;
      if (lambda > 1.0f || lambda < 0.0f || (i > 0 && lambda <= last)) return false;
      last = lambda;
      pos = p + d * lambda;
    }
    return false;
  }
  void Place(const btVector3& end) {
    btTransform pose = m_ghostObject->getWorldTransform();
    pose.setOrigin(end);
    m_ghostObject->setWorldTransform(pose);
    m_currentPosition = m_targetPosition = end;
    m_verticalVelocity = m_verticalOffset = 0;
    m_wasOnGround = true;
    m_touchingContact = false;
  }

  static constexpr btScalar kSettledMove = 1e-5f;
  static constexpr btScalar kReach = 0.1f;
  static constexpr btScalar kRestGap = 0.05f;
  // Bullet's sweeps stop this close to the allowed penetration, after at most so many
  // steps.
  static constexpr btScalar kCastTolerance = 0.001f;
  static constexpr int kCastIterations = 64;
  // Cores closer than this are left to GJK (no direction apart to trust).
  static constexpr btScalar kCoreContact = 1e-4f;
  bool m_bSettled = false;
  struct Neighbour {
    btVector3 at;
    btScalar reach;  // the two radii
  };
  mutable std::vector<Neighbour> m_crowd;
  mutable std::vector<Body> m_far;  // other bodies near, which the step must stay clear of
  btManifoldArray m_manifolds;
};

float Positive(float v, float fallback) { return std::isfinite(v) && v > 0.0f ? v : fallback; }
}  // namespace

struct vPhysXControllerImpl {
  vPhysXCollisionInfo info;
  std::unique_ptr<btCapsuleShapeZ> shape;
  std::unique_ptr<btPairCachingGhostObject> ghost;
  std::unique_ptr<ControllerAction> controller;
  float centreAboveFoot = 0.0f;  // capsule centre over the foot point
  // The gravity last handed to Bullet: handing it again re-sets the ghost's rotation
  // through a quaternion, which costs a sweep's worth of work for nothing.
  btVector3 gravity{0, 0, 0};
};

vPhysXCharacterController::vPhysXCharacterController() = default;

vPhysXCharacterController::~vPhysXCharacterController() { ReleaseFromModule(); }

void vPhysXCharacterController::CreatePhysics() {
  VisBaseEntity_cl* owner = GetOwnerEntity();
  if (!owner || !m_pModule || m_pImpl) return;
  vPhysXScene& scene = m_pModule->GetScene();
  const float radius = Positive(m_fCapsuleRadius, 0.3f);
  const float height = std::isfinite(m_fCapsuleHeight) && m_fCapsuleHeight >= 0.0f ? m_fCapsuleHeight : 0.9f;
  auto impl = std::make_unique<vPhysXControllerImpl>();
  impl->info.kind = vPhysXCollisionInfo::CONTROLLER;
  impl->info.object = this;
  impl->info.serial = m_iSerial;
  impl->info.group = m_iCollisionGroup;
  impl->info.mask = m_iCollisionBitmask;
  impl->centreAboveFoot = radius + height * 0.5f;
  impl->shape = std::make_unique<btCapsuleShapeZ>(radius, height);
  impl->ghost = std::make_unique<btPairCachingGhostObject>();
  impl->ghost->setCollisionShape(impl->shape.get());
  impl->ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
  const VisVector_cl centre = owner->GetPosition() + m_vOffset + VisVector_cl(0, 0, impl->centreAboveFoot);
  impl->ghost->setWorldTransform(btTransform(btQuaternion::getIdentity(), vPhysXScene::ToBt(centre)));
  impl->controller = std::make_unique<ControllerAction>(impl->ghost.get(), impl->shape.get(),
                                                        std::max(0.0f, m_fStepHeight), Positive(m_fSkinWidth, 0.02f));
  impl->controller->setMaxSlope(btRadians(std::isfinite(m_fSlopeLimit) ? m_fSlopeLimit : 50.0f));
  impl->gravity = scene.Gravity();
  impl->controller->setGravity(impl->gravity);
  impl->controller->setUseGhostSweepTest(m_bSweepNearbyOnly);
  scene.AddCollisionObject(impl->ghost.get(), &impl->info);
  scene.World().addAction(impl->controller.get());
  m_pImpl = std::move(impl);
}

void vPhysXCharacterController::DestroyPhysics() {
  if (!m_pImpl) return;
  m_vFoot = GetPosition();
  vPhysXScene& scene = m_pModule->GetScene();
  scene.World().removeAction(m_pImpl->controller.get());
  scene.RemoveCollisionObject(m_pImpl->ghost.get());
  m_pImpl.reset();
  m_vMotionDelta = m_vFrameWalk = VisVector_cl(0, 0, 0);
}

void vPhysXCharacterController::Rebuild() {
  if (!m_pModule || !GetOwnerEntity()) return;
  DestroyPhysics();
  CreatePhysics();
}

bool vPhysXCharacterController::IsOnGround() const { return m_pImpl && m_pImpl->controller->onGround(); }

void vPhysXCharacterController::SetPosition(const VisVector_cl& position) {
  const VisVector_cl foot(position.x, position.y, position.z);
  m_vFoot = foot;
  if (m_pImpl)
    m_pImpl->controller->warp(
        vPhysXScene::ToBt(foot + m_vOffset + VisVector_cl(0, 0, m_pImpl->centreAboveFoot)));
  if (VisBaseEntity_cl* owner = GetOwnerEntity()) owner->SetPosition(foot);
}

VisVector_cl vPhysXCharacterController::GetPosition() const {
  if (m_pImpl) {
    const btVector3& c = m_pImpl->ghost->getWorldTransform().getOrigin();
    return vPhysXScene::ToVis(c) - m_vOffset - VisVector_cl(0, 0, m_pImpl->centreAboveFoot);
  }
  if (VisBaseEntity_cl* owner = GetOwnerEntity()) return owner->GetPosition();
  return m_vFoot;
}

void vPhysXCharacterController::SetVelocity(const VisVector_cl& velocity) {
  m_vVelocity = VisVector_cl(velocity.x, velocity.y, 0.0f);
}

VisVector_cl vPhysXCharacterController::GetVelocity() const { return m_vVelocity; }

void vPhysXCharacterController::IncMotionDelta(const VisVector_cl& delta) {
  if (!m_pImpl) {
    vPhysXObject::IncMotionDelta(delta);
    return;
  }
  m_vMotionDelta += delta;
}

void vPhysXCharacterController::SetCollisionBitmask(unsigned mask) {
  vPhysXObject::SetCollisionBitmask(mask);
  if (!m_pImpl) return;
  m_pImpl->info.mask = m_iCollisionBitmask;
  m_pModule->GetScene().RefreshFilter(m_pImpl->ghost.get());
}

void vPhysXCharacterController::SetCollisionGroup(int group) {
  vPhysXObject::SetCollisionGroup(group);
  if (!m_pImpl) return;
  m_pImpl->info.group = m_iCollisionGroup;
  m_pModule->GetScene().RefreshFilter(m_pImpl->ghost.get());
}

void vPhysXCharacterController::BeginFrame(int ticks, float) {
  if (!m_pImpl || ticks == 0) return;
  const btVector3 gravity = m_pModule->GetScene().Gravity();
  if (gravity != m_pImpl->gravity) {
    m_pImpl->gravity = gravity;
    m_pImpl->controller->setGravity(gravity);
  }
  m_vFrameWalk = m_vMotionDelta;
  m_vMotionDelta = VisVector_cl(0, 0, 0);
}

void vPhysXCharacterController::BeforeTick(int, int ticks, float tickTime) {
  if (!m_pImpl) return;
  const VisVector_cl walk = m_vFrameWalk / (float)ticks + m_vVelocity * tickTime;
  m_pImpl->controller->setWalkDirection(vPhysXScene::ToBt(walk));
}

void vPhysXCharacterController::WriteBackPose() {
  if (!m_pImpl) return;
  m_pImpl->controller->setWalkDirection(btVector3(0, 0, 0));
  m_vFrameWalk = VisVector_cl(0, 0, 0);
  VisBaseEntity_cl* owner = GetOwnerEntity();
  const VisVector_cl foot = GetPosition();
  if (owner && owner->GetPosition() != foot) owner->SetPosition(foot);
}

void vPhysXCharacterController::Serialize(VArchive& ar) {
  vPhysXObject::Serialize(ar);
  if (ar.IsSaving()) {
    ar << kControllerVersion << m_fCapsuleHeight << m_fCapsuleRadius << m_fStepHeight << m_fSlopeLimit << m_fSkinWidth
       << m_vOffset << m_bDebugRendering << m_bSweepNearbyOnly;
    return;
  }
  if (!ar.IsOK()) return;
  char version = 0;
  ar >> version;
  if (version < 1 || version > kControllerVersion) {
    Vision::Error.Warning("vPhysXCharacterController: unsupported version %d", (int)version);
    ar.MarkFailed();
    return;
  }
  float h = 0, r = 0, step = 0, slope = 0, skin = 0;
  VisVector_cl offset;
  bool debug = false, nearby = true;
  ar >> h >> r >> step >> slope >> skin >> offset >> debug >> nearby;
  if (!ar.IsOK()) return;
  for (float v : {h, r, step, slope, skin, offset.x, offset.y, offset.z})
    if (!std::isfinite(v)) {
      Vision::Error.Warning("vPhysXCharacterController: stored settings are invalid");
      ar.MarkFailed();
      return;
    }
  m_fCapsuleHeight = h;
  m_fCapsuleRadius = r;
  m_fStepHeight = step;
  m_fSlopeLimit = slope;
  m_fSkinWidth = skin;
  m_vOffset = VisVector_cl(offset.x, offset.y, offset.z);
  m_bDebugRendering = debug;
  m_bSweepNearbyOnly = nearby;
  if (m_pImpl) Rebuild();
}
