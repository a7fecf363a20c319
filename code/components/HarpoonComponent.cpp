// The harpoon: launch with barrel and rope, sticking in a ship, the pause hold, and
// floating, sinking and going in the water.
#include "components/HarpoonComponent.h"

#include "components/ShipMovementComponent.h"
#include "core/GameManager.h"
#include "entities/ClothEntity.h"
#include "entities/ProjectileEntity.h"
#include "entities/ProjectileOwner.h"
#include "entities/ShipEntity.h"
#include "Managers/PauseManager.h"
#include "Managers/SoundManager.h"
#include "util/MathTools.h"

#include "engine/Vision.h"
#include "engine/base/VisTimer.h"
#include "engine/core/VisCallbacks.h"
#include "engine/core/VisParticleGroupManager.h"
#include "engine/physics/NxActor.h"
#include "engine/physics/vPhysXContactRecord.h"
#include "engine/physics/vPhysXRigidBody.h"

namespace {

// Launch measures from a start point 2 ahead of the shooter along the direction. The arrow sits a
// further 6.4 ahead, and the rope spawns halfway, 3.2 ahead.
const float kMuzzleAhead = 2.0f;
const float kArrowAhead = 6.4f;
const float kArrowScaling = 0.5f;
const float kArrowMass = 200.0f;
// The arrow's starting z velocity is this fixed value; the direction's z is not used.
const float kArrowDrop = -0.5f;
const float kBarrelScaling = 1.25f;
const float kBarrelMass = 50.0f;
// Example: a shoot power of 40 sends the barrel off at 10 along the direction.
const float kBarrelSpeedShare = 0.25f;
// In the water the arrow is heavy and floats (no fall along z), the barrel light.
const float kFloatingMass = 500.0f;
const float kFloatingBarrelMass = 20.0f;
// Linear and angular damping for the arrow in the water; the barrel gets linear damping only.
const float kWaterDamping = 1.0f;
const float kWetRopeStiffness = 0.2f;
// Sinking: the deeper, the faster.
const float kSinkSpeed = 0.75f;
const float kSinkPerDepth = 1.25f;

const char* const kArrowModel = "models\\props\\projectiles\\arrow\\arrow.Model";
const char* const kBarrelModel = "Models\\props\\debris\\debris_barrel_01.Model";
const char* const kRopeModel = "Models\\testmodels\\Rope.model";
const char* const kRopeConfig = "cloths/rope.xml";

// Null entities give a null body.
vPhysXRigidBody* BodyOf(VisBaseEntity_cl* entity) { return entity ? entity->Components<vPhysXRigidBody>() : nullptr; }

ShipEntity* ShipOf(const vPhysXObject* object) {
  VisBaseEntity_cl* owner = object ? object->GetOwnerEntity() : nullptr;
  // Either side of a contact counts as a ship when its owner entity is a ShipEntity.
  return owner && owner->IsOfType(ShipEntity::GetClassTypeId()) ? static_cast<ShipEntity*>(owner) : nullptr;
}

// A world position as an offset in the ship's axes: taken in world axes, a harpoon
// would swing round to another place on a ship turned or heeled when it strikes.
VisVector_cl OffsetOnShip(const ShipEntity* ship, const VisVector_cl& at) {
  const VisVector_cl offset = MathTools::InverseRotation(ship->GetRotationMatrix()) * (at - ship->GetPosition());
  return VisVector_cl(offset.x, offset.y, offset.z, 1.0f);
}

ShipEntity* ParentShip(const VisBaseEntity_cl* entity) {
  VisObject3D_cl* parent = entity ? entity->GetParent() : nullptr;
  return parent && parent->IsOfType(ShipEntity::GetClassTypeId()) ? static_cast<ShipEntity*>(parent) : nullptr;
}

// Speed and turn factors are set together. 1.0 restores them, and HandleShipCollision applies
// SLOWED_FACTOR. A null ship or a ship without a movement component is skipped.
void SetShipFactors(ShipEntity* ship, float factor) {
  if (ShipMovementComponent* movement = ship ? ship->Components<ShipMovementComponent>() : nullptr) {
    movement->SetSpeedFactor(factor);
    movement->SetTurnFactor(factor);
  }
}

// A body with the launch settings: convex (the model box), dynamic, the mass given.
vPhysXRigidBody* AddBody(VisBaseEntity_cl* entity, float mass) {
  auto* body = new vPhysXRigidBody();
  body->Initialize();
  body->SetMass(mass);
  body->SetShapeType(VPHYSX_SHAPETYPE_CONVEX);
  body->SetPhysicsMode(VPHYSX_MODE_DYNAMIC);
  // If the entity refuses the body, it is disposed of and null returned, so callers leave velocity
  // and masks unset.
  if (!entity->AddComponent(body)) {
    body->DisposeObject();
    return nullptr;
  }
  return body;
}

// The rope's own values before its configuration is read.
ClothEntity::Parameters RopeParameters() {
  ClothEntity::Parameters p;
  p.thickness = 0.4f;
  p.selfCollisionThickness = 0.5f;
  p.friction = 1.0f;
  p.density = 0.5f;
  p.bendingStiffness = 1.0f;
  p.stretchingStiffness = 0.1f;
  p.dampingCoefficient = 0.45f;
  p.attachmentResponseCoefficient = 1.0f;
  p.solverIterations = 3;
  p.gravity = p.bending = p.bendingOrtho = p.damping = p.comDamping = true;
  p.hardware = false;  // no physics hardware here
  p.visualisation = false;
  return p;
}

}  // namespace

V_IMPLEMENT_DYNCREATE(HarpoonComponent, IVObjectComponent)

HarpoonComponent::HarpoonComponent() : IVObjectComponent(0, 0) {}

// Deregisters from all three announcements, in case the owner was never cleared through
// SetOwner(nullptr).
HarpoonComponent::~HarpoonComponent() {
  Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
  Vision::Callbacks.OnObjectDestroyed.DeregisterCallback(this);
  GameManager::Callbacks.OnEntityDestroyed.DeregisterCallback(this);
}

int HarpoonComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) {
  if (!IVObjectComponent::CanAttachToObject(object, reason)) return 0;
  return ProjectileOwner::Accepts(object, reason) ? 1 : 0;
}

ProjectileEntity* HarpoonComponent::GetProjectile() const { return ProjectileOwner::Of(GetOwner()); }

// Order on detach: frame updates stop first, the ship is freed and the rope and barrel removed,
// the destruction listens end, and the base owner is cleared last. LetGoOfShip still finds the
// harpoon through GetProjectile.
void HarpoonComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  if (!owner) {
    Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
    LetGoOfShip();
    // Nothing else holds the barrel and the rope: they go with the harpoon.
    ReleaseRopeAndBarrel();
    Vision::Callbacks.OnObjectDestroyed.DeregisterCallback(this);
    GameManager::Callbacks.OnEntityDestroyed.DeregisterCallback(this);
    IVObjectComponent::SetOwner(nullptr);
    return;
  }
  IVObjectComponent::SetOwner(owner);
  Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this);
  Vision::Callbacks.OnObjectDestroyed.RegisterCallback(this);
  // The game's own announcement also comes when the world is torn down at exit.
  GameManager::Callbacks.OnEntityDestroyed.RegisterCallback(this);
  // Attaching to a projectile launches it at once.
  if (ProjectileEntity* harpoon = GetProjectile()) Launch(harpoon);
}

void HarpoonComponent::Launch(ProjectileEntity* harpoon) {
  const VisVector_cl d = harpoon->GetDirection();
  const VisVector_cl start = harpoon->GetPosition() + d * kMuzzleAhead;
  SoundManager::GetInstance()->PlaySFXSound(SOUND_SFX_SHOOT_HARPOON, 1.0f, start, 50.0f, 400.0f, false);

  // Mesh and body are given only to a harpoon without a mesh. One that already has a mesh keeps
  // its body and its motion.
  if (!harpoon->HasMesh()) {
    harpoon->SetMesh(kArrowModel);
    harpoon->SetScaling(kArrowScaling);
    harpoon->SetEntityKey("Harpoon");
    harpoon->SetPosition(start + d * kArrowAhead);
    if (vPhysXRigidBody* body = AddBody(harpoon, kArrowMass)) {
      body->SetCollisionBitmask(0xffffffffu);
      body->SetContactReport(2);
      // Horizontal speed is the direction times the shoot power; vertical speed is the fixed
      // kArrowDrop.
      body->SetVelocity(VisVector_cl(d.x * m_fShootPower, d.y * m_fShootPower, kArrowDrop));
    }
  }

  // A launch again (a loaded harpoon) replaces the barrel and the rope.
  ReleaseRopeAndBarrel();
  m_pBarrel = Vision::Game.CreateEntity("VisBaseEntity_cl", start, kBarrelModel);
  if (m_pBarrel) {
    m_pBarrel->SetScaling(kBarrelScaling);
    m_pBarrel->SetEntityKey("AttachedDebris");
    m_pBarrel->SetRotationMatrix(harpoon->GetRotationMatrix());
    if (vPhysXRigidBody* body = AddBody(m_pBarrel, kBarrelMass)) {
      // The barrel collides with nothing and reports no contacts; only the rope links it to the
      // harpoon.
      body->SetCollisionBitmask(0);
      body->SetContactReport(0);
      body->SetVelocity(d * (m_fShootPower * kBarrelSpeedShare));
    }
  }

  // The rope is tied to the harpoon first, then to the barrel. An entity that turns out not to be
  // a ClothEntity is removed, and m_pRope stays null.
  VisBaseEntity_cl* rope = Vision::Game.CreateEntity("ClothEntity", start + d * (kArrowAhead * 0.5f), kRopeModel);
  if (rope && rope->IsOfType(ClothEntity::GetClassTypeId())) {
    m_pRope = static_cast<ClothEntity*>(rope);
    m_pRope->SetRotationMatrix(harpoon->GetRotationMatrix());
    m_pRope->SetParameters(RopeParameters());
    m_pRope->SetConfigFile(kRopeConfig);
    m_pRope->CommonInit();
    m_pRope->AttachToEntity(harpoon);
    m_pRope->AttachToEntity(m_pBarrel);
  } else if (rope) {
    rope->Remove();
  }
}

void HarpoonComponent::MessageFunction(int id, INT_PTR p1, INT_PTR p2) {
  if (id != VIS_MSG_PHYSICS_CONTACT || p2 != VPHYSX_CONTACT_NOTIFY || !p1) return;
  ProjectileEntity* harpoon = GetProjectile();
  // A harpoon sticks in one ship: contacts still queued from that frame change nothing.
  if (!harpoon || m_pStuckShip) return;
  // For physics contact notifications, p1 carries a pointer to the contact record.
  const auto& contact = *reinterpret_cast<const vPhysXContactRecord*>(p1);
  if (!contact.participant[0].pObject || !contact.participant[1].pObject) return;
  ShipEntity* ship = ShipOf(contact.participant[0].pObject);
  if (!ship) ship = ShipOf(contact.participant[1].pObject);
  // Its own ship is no target: the harpoon flies on.
  if (!ship || ship == harpoon->GetShooter()) return;
  HandleShipCollision(ship);
}

void HarpoonComponent::HandleShipCollision(ShipEntity* ship) {
  ProjectileEntity* harpoon = GetProjectile();
  vPhysXRigidBody* body = BodyOf(harpoon);
  if (!ship || !body) return;
  // Collisions off, motion zeroed and kinematic mode, so physics no longer moves it. The offset is
  // set before attaching, so it rides at the struck spot on the ship.
  body->SetCollisionBitmask(0);
  body->SetVelocity(VisVector_cl(0, 0, 0));
  body->SetAngularVelocity(VisVector_cl(0, 0, 0));
  body->SetPhysicsMode(VPHYSX_MODE_KINEMATIC);
  harpoon->SetParentOffset(OffsetOnShip(ship, harpoon->GetPosition()));
  harpoon->AttachToParent(ship);
  // A previously held ship gets its full factors back before the new one is slowed.
  if (m_pStuckShip && m_pStuckShip != ship) SetShipFactors(m_pStuckShip, 1.0f);
  m_pStuckShip = ship;
  SetShipFactors(ship, SLOWED_FACTOR);
}

void HarpoonComponent::LetGoOfShip() {
  // The actual parent is preferred, with the remembered ship as fallback. Either way its factors
  // return to 1 and the memory is cleared.
  ShipEntity* ship = ParentShip(GetProjectile());
  if (!ship) ship = m_pStuckShip;
  SetShipFactors(ship, 1.0f);
  m_pStuckShip = nullptr;
}

void HarpoonComponent::ReleaseRopeAndBarrel() {
  // Only entities not already marked are removed; both pointers are cleared either way.
  if (m_pRope && !m_pRope->IsMarkedRemoved()) m_pRope->Remove();
  if (m_pBarrel && !m_pBarrel->IsMarkedRemoved()) m_pBarrel->Remove();
  m_pRope = nullptr;
  m_pBarrel = nullptr;
}

void HarpoonComponent::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data) return;
  if (data->m_pSender == &Vision::Callbacks.OnUpdateSceneBegin) {
    Update();
  } else if (data->m_pSender == &Vision::Callbacks.OnObjectDestroyed) {
    const VTypedObject* gone = static_cast<VisObjectDataObject_cl*>(data)->m_pObject;
    if (gone == m_pRope) m_pRope = nullptr;
    if (gone == m_pBarrel) m_pBarrel = nullptr;
    if (gone == m_pStuckShip) m_pStuckShip = nullptr;
  } else if (data->m_pSender == &GameManager::Callbacks.OnEntityDestroyed) {
    if (static_cast<BaseEntityDataObject*>(data)->m_pEntity == m_pStuckShip) m_pStuckShip = nullptr;
  }
}

void HarpoonComponent::HoldForPause(bool paused) {
  vPhysXRigidBody* arrow = BodyOf(GetProjectile());
  vPhysXRigidBody* barrel = BodyOf(m_pBarrel);
  if (paused) {
    // Velocities are saved on the first paused frame only, and zeroed again on every paused frame.
    // The first unpaused frame restores them once. A missing body is saved as zero.
    if (!m_bVelocitiesHeld) {
      m_bVelocitiesHeld = true;
      m_vHeldVelocity = arrow ? arrow->GetVelocity() : VisVector_cl(0, 0, 0);
      m_vHeldAngularVelocity = arrow ? arrow->GetAngularVelocity() : VisVector_cl(0, 0, 0);
      m_vHeldBarrelVelocity = barrel ? barrel->GetVelocity() : VisVector_cl(0, 0, 0);
      m_vHeldBarrelAngularVelocity = barrel ? barrel->GetAngularVelocity() : VisVector_cl(0, 0, 0);
    }
    for (vPhysXRigidBody* body : {arrow, barrel}) {
      if (!body) continue;
      body->SetVelocity(VisVector_cl(0, 0, 0));
      body->SetAngularVelocity(VisVector_cl(0, 0, 0));
    }
    return;
  }
  if (!m_bVelocitiesHeld) return;
  m_bVelocitiesHeld = false;
  if (arrow) {
    arrow->SetVelocity(m_vHeldVelocity);
    arrow->SetAngularVelocity(m_vHeldAngularVelocity);
  }
  if (barrel) {
    barrel->SetVelocity(m_vHeldBarrelVelocity);
    barrel->SetAngularVelocity(m_vHeldBarrelAngularVelocity);
  }
}

void HarpoonComponent::EnterWater(ProjectileEntity* harpoon) {
  // The arrow stops and is damped, made heavy and frozen in z, so it floats at the surface. The
  // rope goes slack and the barrel gets lighter.
  m_bInWater = true;
  vPhysXRigidBody* body = BodyOf(harpoon);
  if (NxActor* actor = body ? body->GetActor() : nullptr) {
    actor->setLinearVelocity(VisVector_cl(0, 0, 0));
    actor->setLinearDamping(kWaterDamping);
    actor->setAngularVelocity(VisVector_cl(0, 0, 0));
    actor->setAngularDamping(kWaterDamping);
    actor->setMass(kFloatingMass);
    actor->raiseBodyFlag(NX_BF_FROZEN_POS_Z);
  }
  if (m_pRope) m_pRope->SetStretchingStiffness(kWetRopeStiffness);
  vPhysXRigidBody* barrelBody = BodyOf(m_pBarrel);
  if (NxActor* actor = barrelBody ? barrelBody->GetActor() : nullptr) {
    actor->setMass(kFloatingBarrelMass);
    actor->setLinearDamping(kWaterDamping);
  }
  const VisVector_cl at = body ? body->GetPosition() : harpoon->GetPosition();
  if (VisParticleEffectFile_cl* effect =
          VisParticleGroupManager_cl::GlobalManager().LoadFromFile("Particles\\cannon_hit_ground_01.xml"))
    effect->CreateParticleEffectInstance(at, VisVector_cl(0, 0, 0));
  // In open water the life is cut by OPEN_WATER_LIFE_SHARE; on a ship it is kept. Either way the
  // timer restarts.
  if (!ParentShip(harpoon)) m_fLifeTime *= OPEN_WATER_LIFE_SHARE;
  m_fTimeLeft = m_fLifeTime;
}

void HarpoonComponent::Update() {
  ProjectileEntity* harpoon = GetProjectile();
  if (!harpoon || harpoon->IsMarkedRemoved()) return;
  const bool paused = PauseManager::GetInstance()->IsGamePaused();
  HoldForPause(paused);
  // Without a barrel nothing further happens here: no entering the water and no sinking.
  if (paused || !m_pBarrel) return;

  if (!m_bInWater) {
    // The water surface is z = 0; above it the harpoon flies on.
    if (harpoon->GetPosition().z > 0.0f) return;
    EnterWater(harpoon);
  }
  const float dt = Vision::Timer.GetTimeDifference();
  m_fTimeLeft -= dt;
  // The harpoon floats until the timer runs out, then sinks a little further each frame.
  if (m_fTimeLeft >= 0.0f) return;
  vPhysXRigidBody* body = BodyOf(harpoon);
  VisVector_cl p = body ? body->GetPosition() : harpoon->GetPosition();
  const float sink = (kSinkSpeed - kSinkPerDepth * p.z) * dt;
  p.z -= sink;
  // On a ship the harpoon follows its offset: lower it too, or the next move of the
  // ship would lift the harpoon back and it would never go.
  if (ShipEntity* ship = ParentShip(harpoon)) harpoon->SetParentOffset(OffsetOnShip(ship, p));
  if (body)
    body->SetPosition(p);
  else
    harpoon->SetPosition(p);
  // Once it is below GONE_DEPTH, the rope, the barrel and the harpoon are all removed.
  if (p.z < GONE_DEPTH) {
    ReleaseRopeAndBarrel();
    harpoon->RemoveAll();
  }
}
