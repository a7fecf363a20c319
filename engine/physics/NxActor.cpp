// Physics actors over Bullet rigid bodies.
#include "engine/physics/NxActor.h"

#include "engine/physics/vPhysXObject.h"
#include "engine/physics/bullet/vPhysXScene.h"

#include <algorithm>
#include <cmath>

namespace {
// Damping per second (keep e^-d per second) as Bullet's per-second loss fraction.
btScalar BulletDamping(float perSecond) { return btScalar(1.0f - std::exp(-std::max(0.0f, perSecond))); }
}  // namespace

// The actor starts with an empty implementation and no shapes; the scene fills in the body, mass
// and filter through its friend access.
NxActor::NxActor() : m_pImpl(std::make_unique<NxActorImpl>()) {}
NxActor::~NxActor() = default;

VisVector_cl NxActor::getGlobalPosition() const {
  const NxActorImpl& i = *m_pImpl;
  // While a kinematic move is pending, the pose reported is its target (moveTo) rather than the
  // body's current transform, so a read right after moveGlobalPose already sees the requested
  // pose.
  const btTransform& body = i.moving ? i.moveTo : i.body->getWorldTransform();
  // Without a mass offset the origins agree: no turning needed.
  if (i.massOffset.isZero()) return vPhysXScene::ToVis(body.getOrigin());
  // ActorFromBody turns the body's frame, which sits at the centre of mass, back into the actor's
  // frame through the mass offset.
  return vPhysXScene::ToVis(i.ActorFromBody(body).getOrigin());
}

VisMatrix3x3_cl NxActor::getGlobalOrientation() const {
  const NxActorImpl& i = *m_pImpl;
  return vPhysXScene::ToVis(i.ActorFromBody(i.moving ? i.moveTo : i.body->getWorldTransform()).getBasis());
}

void NxActor::getGlobalPose(VisVector_cl& position, VisMatrix3x3_cl& rotation) const {
  // Position and rotation come from one pose, so the two parts always agree.
  const btTransform pose = vPhysXScene::ActorPoseOf(*this);
  position = vPhysXScene::ToVis(pose.getOrigin());
  rotation = vPhysXScene::ToVis(pose.getBasis());
}

void NxActor::setGlobalPosition(const VisVector_cl& position) {
  // The orientation kept is the pending move target if one exists; setGlobalPose then drops that
  // move.
  setGlobalPose(position, getGlobalOrientation());
}

void NxActor::setGlobalOrientation(const VisMatrix3x3_cl& rotation) {
  setGlobalPose(getGlobalPosition(), rotation);
}

void NxActor::setGlobalPose(const VisVector_cl& position, const VisMatrix3x3_cl& rotation) {
  NxActorImpl& i = *m_pImpl;
  // The pose asked for is the actor's frame; BodyFromActor shifts it to the body's frame. A
  // teleport cancels any pending kinematic move, so the next step does not carry the body back to
  // moveTo.
  const btTransform x = i.BodyFromActor(btTransform(vPhysXScene::ToBt(rotation), vPhysXScene::ToBt(position)));
  i.moving = false;
  i.body->setWorldTransform(x);
  // Setting the interpolation transform too stops Bullet's interpolated pose from blending from
  // the old place to the new one.
  i.body->setInterpolationWorldTransform(x);
  // The broadphase box is refreshed at once only for a body in the world; otherwise queries before
  // the next step would use the old bounds.
  if (i.body->isInWorld()) i.scene->World().updateSingleAabb(i.body.get());
  // Only a dynamic body is woken; a kinematic one is driven by moves instead.
  if (isDynamic()) i.body->activate(true);
}

void NxActor::moveGlobalPosition(const VisVector_cl& position) { moveGlobalPose(position, getGlobalOrientation()); }

void NxActor::moveGlobalOrientation(const VisMatrix3x3_cl& rotation) {
  moveGlobalPose(getGlobalPosition(), rotation);
}

void NxActor::moveGlobalPose(const VisVector_cl& position, const VisMatrix3x3_cl& rotation) {
  NxActorImpl& i = *m_pImpl;
  // A dynamic actor cannot be swept, so a move becomes a teleport.
  if (isDynamic()) {
    setGlobalPose(position, rotation);
    return;
  }
  // moveFrom is taken only by the first move while moving is clear. A second move before that
  // keeps the first start and only replaces the target.
  if (!i.moving) i.moveFrom = i.body->getWorldTransform();
  i.moveTo = i.BodyFromActor(btTransform(vPhysXScene::ToBt(rotation), vPhysXScene::ToBt(position)));
  i.moving = true;
}

void NxActor::setLinearVelocity(const VisVector_cl& v) {
  // A kinematic body takes no velocity; the call is ignored.
  if (!isDynamic()) return;
  m_pImpl->body->setLinearVelocity(vPhysXScene::ToBt(v));
  m_pImpl->body->activate(true);
}

VisVector_cl NxActor::getLinearVelocity() const { return vPhysXScene::ToVis(m_pImpl->body->getLinearVelocity()); }

void NxActor::setAngularVelocity(const VisVector_cl& v) {
  if (!isDynamic()) return;
  m_pImpl->body->setAngularVelocity(vPhysXScene::ToBt(v));
  m_pImpl->body->activate(true);
}

VisVector_cl NxActor::getAngularVelocity() const { return vPhysXScene::ToVis(m_pImpl->body->getAngularVelocity()); }

void NxActor::addForce(const VisVector_cl& force, NxForceMode mode, bool wakeup) {
  if (!isDynamic()) return;
  btRigidBody& b = *m_pImpl->body;
  const btVector3 f = vPhysXScene::ToBt(force);
  switch (mode) {
    case NX_FORCE: b.applyCentralForce(f); break;
    case NX_IMPULSE: b.applyCentralImpulse(f); break;
    // Scaling by the stored mass makes the change of velocity equal to force: mass 2 and force
    // (0,3,0) give impulse (0,6,0), so Δv = 6/2 = 3.
    case NX_VELOCITY_CHANGE: b.applyCentralImpulse(f * m_pImpl->mass); break;
  }
  if (wakeup) b.activate(true);
}

void NxActor::addForceAtPos(const VisVector_cl& force, const VisVector_cl& position, NxForceMode mode, bool wakeup) {
  if (!isDynamic()) return;
  btRigidBody& b = *m_pImpl->body;
  const btVector3 f = vPhysXScene::ToBt(force);
  // Bullet takes the point relative to the centre of mass; an off-centre point also gives a
  // torque.
  const btVector3 rel = vPhysXScene::ToBt(position) - b.getCenterOfMassPosition();
  switch (mode) {
    case NX_FORCE: b.applyForce(f, rel); break;
    case NX_IMPULSE: b.applyImpulse(f, rel); break;
    case NX_VELOCITY_CHANGE: b.applyImpulse(f * m_pImpl->mass, rel); break;
  }
  if (wakeup) b.activate(true);
}

void NxActor::setLinearDamping(float damping) {
  // Negative damping is stored as 0. Bullet's setDamping sets both values together, so the other
  // one is passed again. Damping 1 per second gives 1 - e^-1 ≈ 0.632.
  m_pImpl->linearDamping = std::max(0.0f, damping);
  m_pImpl->body->setDamping(BulletDamping(m_pImpl->linearDamping), BulletDamping(m_pImpl->angularDamping));
}

float NxActor::getLinearDamping() const { return m_pImpl->linearDamping; }

void NxActor::setAngularDamping(float damping) {
  m_pImpl->angularDamping = std::max(0.0f, damping);
  m_pImpl->body->setDamping(BulletDamping(m_pImpl->linearDamping), BulletDamping(m_pImpl->angularDamping));
}

float NxActor::getAngularDamping() const { return m_pImpl->angularDamping; }

void NxActor::setMass(float mass) {
  // Non-positive, NaN (which fails mass > 0) and infinite masses are ignored. The scene applies
  // the new mass to the body.
  if (!(mass > 0.0f) || !std::isfinite(mass)) return;
  m_pImpl->mass = mass;
  m_pImpl->scene->ApplyActorMass(*this);
}

float NxActor::getMass() const { return m_pImpl->mass; }

bool NxActor::updateMassFromShapes(float density, float totalMass) {
  // A totalMass above 0 wins. Otherwise density times the summed shape volumes is used: density 2
  // over volumes totalling 0.5 gives 1. No shapes or density 0 give 0, which returns false and
  // keeps the old mass.
  float mass = totalMass;
  if (!(mass > 0.0f)) {
    float volume = 0.0f;
    for (auto& s : m_shapes) volume += vPhysXScene::ShapeVolume(*s);
    mass = density * volume;
  }
  if (!(mass > 0.0f) || !std::isfinite(mass)) return false;
  setMass(mass);
  return true;
}

void NxActor::raiseBodyFlag(NxBodyFlag flag) {
  // A flag that is already set costs no scene update.
  if (m_pImpl->flags & flag) return;
  m_pImpl->flags |= flag;
  m_pImpl->scene->ApplyActorFlags(*this);
}

void NxActor::clearBodyFlag(NxBodyFlag flag) {
  if (!(m_pImpl->flags & flag)) return;
  m_pImpl->flags &= ~(unsigned)flag;
  // Clearing kinematic drops a pending move, so the getters read the body again and no stale
  // target remains.
  if (flag == NX_BF_KINEMATIC) m_pImpl->moving = false;
  m_pImpl->scene->ApplyActorFlags(*this);
}

bool NxActor::readBodyFlag(NxBodyFlag flag) const { return (m_pImpl->flags & flag) != 0; }

void NxActor::setName(const char* name) { m_pImpl->name = name; }
const char* NxActor::getName() const { return m_pImpl->name.AsChar(); }

// Only ISLAND_SLEEPING counts; every other activation state reads as awake.
bool NxActor::isSleeping() const { return m_pImpl->body->getActivationState() == ISLAND_SLEEPING; }

void NxActor::wakeUp() {
  if (isDynamic()) m_pImpl->body->activate(true);
}

void NxActor::putToSleep() {
  if (!isDynamic()) return;
  btRigidBody& b = *m_pImpl->body;
  // Velocities and forces are cleared first, so the body stays still when woken.
  // forceActivationState sets sleep regardless of Bullet's deactivation timer.
  b.setLinearVelocity(btVector3(0, 0, 0));
  b.setAngularVelocity(btVector3(0, 0, 0));
  b.clearForces();
  b.forceActivationState(ISLAND_SLEEPING);
}

VisVector_cl NxActor::getCMassGlobalPosition() const {
  const NxActorImpl& i = *m_pImpl;
  // This is the body's origin, i.e. the centre of mass, without the ActorFromBody shift that
  // getGlobalPosition applies.
  return vPhysXScene::ToVis((i.moving ? i.moveTo : i.body->getWorldTransform()).getOrigin());
}

void NxActor::setSolverIterationCount(unsigned count) {
  // Counts are capped at 255; the scene recomputes the iterations of this actor's joints.
  m_pImpl->solverIterations = std::min(count, 255u);
  m_pImpl->scene->UpdateJointIterations(*this);
}

unsigned NxActor::getSolverIterationCount() const { return m_pImpl->solverIterations; }

void NxActor::setMaxAngularVelocity(float maxSpeed) {
  // NaN fails the >= test; 0 is accepted and means no bound.
  if (!(maxSpeed >= 0.0f) || !std::isfinite(maxSpeed)) return;
  m_pImpl->maxAngularVelocity = maxSpeed;
}

float NxActor::getMaxAngularVelocity() const { return m_pImpl->maxAngularVelocity; }

NxShape* NxActor::createShape(const NxShapeDesc& desc) {
  // m_shapes owns each shape, and m_shapeList keeps the same pointers in the same order so
  // getShapes can hand out a plain array. The scene then rebuilds the body's collision shape.
  m_shapes.emplace_back(new NxShape(this, desc));
  m_shapeList.push_back(m_shapes.back().get());
  m_pImpl->scene->RebuildActorShape(*this);
  return m_shapeList.back();
}

void NxActor::setCollisionGroup(int group) {
  // Groups outside 0..31 are ignored without notice.
  if (group < 0 || group > 31) return;
  // The component keeps the setting of its actor.
  if (vPhysXObject* o = m_pImpl->info.object)
    o->SetCollisionGroup(group);
  else
    m_pImpl->scene->SetActorFilter(*this, group, m_pImpl->info.mask);
}

int NxActor::getCollisionGroup() const { return m_pImpl->info.group; }

void NxActor::setCollisionBitmask(unsigned mask) {
  if (vPhysXObject* o = m_pImpl->info.object)
    o->SetCollisionBitmask(mask);
  else
    m_pImpl->scene->SetActorFilter(*this, m_pImpl->info.group, mask);
}

unsigned NxActor::getCollisionBitmask() const { return m_pImpl->info.mask; }

vPhysXObject* NxActor::getPhysicsObject() const { return m_pImpl->info.object; }

// ---- shapes -------------------------------------------------------------------

int NxShape::getGroup() const { return m_pActor->getCollisionGroup(); }
// Shapes share their actor's filter, so setting the group of one shape sets it for every shape of
// the actor.
void NxShape::setGroup(int group) { m_pActor->setCollisionGroup(group); }

NxGroupsMask NxShape::getGroupsMask() const {
  NxGroupsMask m;
  // Only bits0 carries the actor's mask; the other words keep their defaults.
  m.bits0 = m_pActor->getCollisionBitmask();
  return m;
}

void NxShape::setGroupsMask(const NxGroupsMask& mask) { m_pActor->setCollisionBitmask(mask.bits0); }
