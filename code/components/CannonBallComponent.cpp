// Cannon-ball flight: drag and gravity per axis along the projectile's direction,
// a little homing toward the target, a swept trace per frame, and what each kind of
// struck thing receives; below the water line the ball splashes.
#include "components/CannonBallComponent.h"
#include "entities/KrakenTentacleEntity.h"
#include "entities/ProjectileOwner.h"

#include "core/ComponentMessages.h"
#include "core/GameManager.h"
#include "entities/BlastRecord.h"
#include "entities/ClothEntity.h"
#include "entities/MsgPosOri.h"
#include "entities/ProjectileEntity.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/SoldierEntity.h"
#include "entities/UnitEntity.h"
#include "Managers/PauseManager.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SoundManager.h"
#include "util/Amounts.h"
#include "util/MathTools.h"

#include "engine/Vision.h"
#include "engine/core/VisCollisionToolkit.h"
#include "engine/core/VisParticleGroupManager.h"

#include <algorithm>

namespace {

// Version of the save block written by Serialize; loading takes its fields only when the block
// holds version 2.
const char kCannonBallVersion = 2;
// Fire clamps the shooter-to-target distance into this range and multiplies the speed by distance
// times kAimSpeedFactor: a 100-unit shot clamps to 55 and scales the speed by 1.1, a 10-unit shot
// clamps to 30 and scales it by 0.6.
const float kMinAimDistance = 30.0f;
const float kMaxAimDistance = 55.0f;
const float kAimSpeedFactor = 0.02f;
// Damage sent to a building when the shooter is no soldier; a soldier's damage is drawn from its
// attack range instead.
const int kDefaultDamage = 10;
// What one ball takes from a kraken tentacle, whoever fired it.
const int kTentacleHitDamage = 10;
// Set only around the trace in Update, with kTraceSettingsRestored written right after it, so
// later traces run with the restored settings.
const unsigned kTraceSettings = 0x480;
const unsigned kTraceSettingsRestored = 0x80;
// Message to a building a ball strikes.
const int kMsgBuildingHit = 201;
// Location value GetLocation returns for a land battle, which shortens the reach of the impact
// sound.
const int kLocationLand = 1;

// Loads the effect file and starts one instance; a file that does not load spawns nothing.
void SpawnEffect(const char* file, const VisVector_cl& position, const VisVector_cl& orientation) {
  if (VisParticleEffectFile_cl* effect = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(file))
    effect->CreateParticleEffectInstance(position, orientation);
}

bool InLandBattle() { return GameManager::HasInstance() && GameManager::GetInstance()->GetLocation() == kLocationLand; }

}  // namespace

V_IMPLEMENT_DYNCREATE(CannonBallComponent, IVObjectComponent)

CannonBallComponent::CannonBallComponent() : IVObjectComponent(0, 0) {}

// Deregistering here covers a component destroyed while still registered for the per-frame update.
CannonBallComponent::~CannonBallComponent() { Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this); }

int CannonBallComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) {
  if (!IVObjectComponent::CanAttachToObject(object, reason)) return 0;
  // Whether the owner can carry a projectile is left to ProjectileOwner, which GetProjectile also
  // uses to resolve the owner.
  return ProjectileOwner::Accepts(object, reason) ? 1 : 0;
}

// Registration follows ownership, so Update runs each frame only while the ball has an owner.
void CannonBallComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  IVObjectComponent::SetOwner(owner);
  if (owner)
    Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this);
  else
    Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
}

void CannonBallComponent::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vision::Callbacks.OnUpdateSceneBegin) Update();
}

ProjectileEntity* CannonBallComponent::GetProjectile() const {
  return ProjectileOwner::Of(GetOwner());
}

// Clears a shooter or target marked removed, so flight and hit handling never steer toward or
// credit a removed entity.
void CannonBallComponent::ForgetRemovedEntities(ProjectileEntity* projectile) {
  if (projectile->GetShooter() && projectile->GetShooter()->IsMarkedRemoved()) projectile->SetShooter(nullptr);
  if (projectile->GetTarget() && projectile->GetTarget()->IsMarkedRemoved()) projectile->SetTarget(nullptr);
}

// The speed is rescaled in place by the aim distance only when both shooter and target exist, then
// cut by a random share of the spread: with speed 20, spread 0.25 and a draw of 0.5, s is 20 −
// 0.25·0.5·20 = 17.5.
void CannonBallComponent::Fire() {
  ProjectileEntity* projectile = GetProjectile();
  if (!projectile) return;
  ForgetRemovedEntities(projectile);
  VisBaseEntity_cl* shooter = projectile->GetShooter();
  VisBaseEntity_cl* target = projectile->GetTarget();
  if (shooter && target) {
    const float d = std::clamp(shooter->GetPosition().GetDistance(target->GetPosition()), kMinAimDistance, kMaxAimDistance);
    m_fSpeed = d * kAimSpeedFactor * m_fSpeed;
  }
  const float s = m_fSpeed - m_fSpeedSpread * MathTools::RandomFloat() * m_fSpeed;
  // The same scalar goes into each axis; Update multiplies each axis by the matching direction
  // component, so the vector holds speeds along the direction rather than a world velocity.
  m_vVelocity = VisVector_cl(s, s, s);
}

void CannonBallComponent::Update() {
  ProjectileEntity* projectile = GetProjectile();
  if (!projectile || projectile->IsMarkedRemoved()) return;
  // A ball whose shooter is gone is removed before it moves.
  if (!projectile->GetShooter()) {
    projectile->RemoveAll();
    return;
  }
  ForgetRemovedEntities(projectile);
  // Paused or zero-length frames leave the ball where it is.
  if (PauseManager::GetInstance()->IsAnyPaused()) return;
  const float dt = Vision::Timer.GetTimeDifference();
  if (dt == 0.0f) return;

  const VisVector_cl P = projectile->GetPosition();
  const VisVector_cl D = projectile->GetDirection();
  // The z speed is later multiplied by D.z, so flipping gravity's sign with D.z makes the gravity
  // term pull the resulting z motion downward for any nonzero D.z.
  const float g = D.z > 0.0f ? m_fGravity : -m_fGravity;
  // k scales every axis change; a shooting ship's ball flight factor replaces it unless that
  // factor is 0.
  float k = 1.0f;
  VisBaseEntity_cl* shooter = projectile->GetShooter();
  if (shooter && shooter->IsOfType(ShipEntity::GetClassTypeId())) {
    const ShipStats* stats = static_cast<ShipEntity*>(shooter)->GetStats();
    if (stats && stats->GetBallFlightFactor() != 0.0f) k = stats->GetBallFlightFactor();
  }

  m_vVelocity.x -= m_fDrag * dt * k;
  m_vVelocity.y -= m_fDrag * dt * k;
  m_vVelocity.z -= (m_fDrag + g) * dt * k;
  // Once the forward speed runs out the ball stops moving horizontally and only its z motion
  // remains.
  if (m_vVelocity.x < 0.0f) m_vVelocity.x = m_vVelocity.y = 0.0f;

  VisVector_cl N(P.x + m_vVelocity.x * D.x * dt, P.y + m_vVelocity.y * D.y * dt, P.z + m_vVelocity.z * D.z * dt);
  if (VisBaseEntity_cl* target = projectile->GetTarget()) {
    // Homing moves the new point one step of HOMING_SPEED·dt toward a point one unit above the
    // target, only while the ball is farther than that step; a zero offset is skipped since
    // SetLength has no direction to keep.
    const float step = HOMING_SPEED * dt;
    if (N.GetDistanceSqr(target->GetPosition()) > step * step) {
      VisVector_cl toward = target->GetPosition() + VisVector_cl(0.0f, 0.0f, 1.0f) - N;
      if (!toward.IsZero()) {
        toward.SetLength(step);
        N += toward;
      }
    }
  }
  projectile->SetPosition(N);

  VisTraceLineInfo_t hit;
  VisCollisionToolkit_cl& toolkit = Vision::CollisionToolkit;
  toolkit.SetTraceLineSettings(kTraceSettings);
  // The trace spans this frame's move scaled by TRACE_REACH and skips the projectile and its
  // shooter, so a ball cannot strike whoever fired it.
  toolkit.TraceLine(P, P + (N - P) * TRACE_REACH, VIS_TRACE_ALL, VIS_TRACE_ALL, projectile, shooter, &hit);
  toolkit.SetTraceLineSettings(kTraceSettingsRestored);

  // A true result skips the water check for this frame.
  if (hit.detected && HandleHit(projectile, hit)) return;
  // Below WATER_LEVEL the ball plays the water sound, splashes at SPLASH_HEIGHT over the point it
  // reached, and is removed.
  if (N.z < WATER_LEVEL) {
    SoundManager::GetInstance()->PlaySFXSound(SOUND_SFX_HIT_CANNON_WATER, MathTools::RandomFloat(0.6f, 1.0f),
                                              projectile->GetPosition(), 50.0f, 400.0f, false);
    SpawnEffect("Particles\\cannon_splash_01.xml", VisVector_cl(N.x, N.y, SPLASH_HEIGHT), VisVector_cl(0, 0, 0));
    projectile->RemoveAll();
  }
}

// Returns true only for sails and buildings. World and terrain hits remove the ball with a ground
// effect; entity hits dispatch on the struck class in the order cloth, ship, soldier, building,
// kraken tentacle, and any other entity just removes the ball.
bool CannonBallComponent::HandleHit(ProjectileEntity* projectile, const VisTraceLineInfo_t& hit) {
  if (hit.IsWorldHit() || hit.IsTerrainHit()) {
    SoundManager::GetInstance()->PlaySFXSound(SOUND_SFX_HIT_CANNON_GROUND, MathTools::RandomFloat(0.3f, 1.0f),
                                              hit.touchPoint, 80.0f, 200.0f, false);
    SpawnEffect("Particles\\cannon_hit_ground_01.xml", hit.touchPoint, VisVector_cl(0, 0, 0));
    projectile->RemoveAll();
    return false;
  }
  if (!hit.IsEntityHit() || !hit.colliderEntity) return false;

  // The record lives on this stack frame and extra points at the caller's trace result, so
  // receivers can use both only during the message call.
  MsgPosOri record;
  record.position = hit.touchPoint;
  record.orientation = projectile->GetOrientation();
  record.direction = projectile->GetDirection();
  record.velocity = m_vVelocity;
  record.entity = projectile;
  record.extra = reinterpret_cast<INT_PTR>(&hit);

  VisBaseEntity_cl* shooter = projectile->GetShooter();
  SoldierEntity* shootingSoldier =
      shooter && shooter->IsOfType(SoldierEntity::GetClassTypeId()) ? static_cast<SoldierEntity*>(shooter) : nullptr;
  // This damage reaches only the building message; ships get the hit record and soldiers a blast
  // record.
  int damage = kDefaultDamage;
  // The upper bound handed to RandomInt is the soldier's maximum raised by one through
  // Amounts::Add.
  if (shootingSoldier)
    damage = MathTools::RandomInt(shootingSoldier->GetMinAttackDamage(false),
                                  Amounts::Add(shootingSoldier->GetMaxAttackDamage(false), 1));
  // On land the impact sound carries from 20 to 150 instead of 100 to 400.
  const bool land = InLandBattle();
  SoundManager::GetInstance()->PlaySFXSound(SOUND_SFX_HIT_CANNON_GROUND, MathTools::RandomFloat(0.6f, 1.0f),
                                            hit.touchPoint, land ? 20.0f : 100.0f, land ? 150.0f : 400.0f, false);

  VisBaseEntity_cl* struck = hit.colliderEntity;
  const INT_PTR recordAddress = reinterpret_cast<INT_PTR>(&record);
  // Sails do not stop the ball: it keeps flying and true is returned. The ship hears of sail hits
  // only until a cloth with a DamageTextureComponent has taken one; after that further sail hits
  // send nothing.
  if (struck->IsOfType(ClothEntity::GetClassTypeId())) {
    if (m_bSailsHit) return true;
    if (VisObject3D_cl* ship = struck->GetParent()) ship->MessageFunction(VIS_MSG_USR_SHIP_HIT_SAILS, recordAddress, 0);
    if (struck->GetComponentOfType("DamageTextureComponent")) m_bSailsHit = 1;
    return true;
  }
  if (struck->IsOfType(ShipEntity::GetClassTypeId())) {
    struck->MessageFunction(VIS_MSG_USR_SHIP_HIT_HULL, recordAddress, 0);
    projectile->RemoveAll();
    return false;
  }
  if (struck->IsOfType(SoldierEntity::GetClassTypeId())) {
    SoldierEntity* victim = static_cast<SoldierEntity*>(struck);
    UnitEntity* ours = shootingSoldier ? shootingSoldier->GetParentUnit() : nullptr;
    UnitEntity* theirs = victim->GetParentUnit();
    // Only a soldier-fired ball can blast a soldier, and only one of another unit and nation; a
    // ball fired by a ship never blasts, since ours is then null.
    if (ours && theirs && ours != theirs && ours->GetNation() != theirs->GetNation()) {
      // Soldiers read the parameter of 22 as a blast record, not as the hit record
      // ships get: handing them that one would make them follow a garbage pointer.
      const VisVector_cl& d = record.direction;
      BlastRecord blast;
      blast.impactPoint = hit.touchPoint;
      // The push is the ball's own motion.
      blast.push = VisVector_cl(m_vVelocity.x * d.x, m_vVelocity.y * d.y, m_vVelocity.z * d.z);
      blast.projectile = projectile;
      victim->MessageFunction(VIS_MSG_USER_BLAST, reinterpret_cast<INT_PTR>(&blast), 0);
    }
    projectile->RemoveAll();
    return false;
  }
  // Buildings are matched by class name, receive the damage as the message parameter, and the ball
  // is removed before true is returned.
  if (struck->IsOfType("BuildingBaseEntity")) {
    SpawnEffect("Particles\\cannon_hit_ground_01.xml", hit.touchPoint, VisVector_cl(0, 0, 0));
    struck->MessageFunction(kMsgBuildingHit, damage, 0);
    projectile->RemoveAll();
    return true;
  }
  // Every ball takes the same fixed damage from a tentacle, and the bleed effect is aimed opposite
  // the ball's orientation.
  if (struck->IsOfType(KrakenTentacleEntity::GetClassTypeId())) {
    static_cast<KrakenTentacleEntity*>(struck)->TakeHit(kTentacleHitDamage);
    const VisVector_cl o = projectile->GetOrientation();
    if (VisParticleEffectFile_cl* file = VisParticleGroupManager_cl::GlobalManager().LoadFromFile("Particles\\kraken_bleed.xml"))
      if (VisParticleEffect_cl* bleed = file->CreateParticleEffectInstance(hit.touchPoint, VisVector_cl(-o.x, -o.y, -o.z)))
        bleed->SetHandleWhenVisible(false);
  }
  projectile->RemoveAll();
  return false;
}

// Saving writes the block and then the base data; loading reads them in the same order.
void CannonBallComponent::Serialize(VArchive& ar) {
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kCannonBallVersion);
    ar << m_vVelocity << m_fGravity << m_fDrag << m_fSpeed << m_fSpeedSpread;
    SaveGameManagerProto::EndBlock(ar);
    IVObjectComponent::Serialize(ar);
    return;
  }
  SavedBlockReader block(ar, "CannonBallComponent", kCannonBallVersion);
  if (!block.IsOpen()) return;
  // Values go into locals and reach the members only after the block closes well, so a damaged
  // block leaves the component unchanged.
  VisVector_cl velocity;
  float gravity = 0, drag = 0, speed = 0, spread = 0;
  if (block.Has(2)) ar >> velocity >> gravity >> drag >> speed >> spread;
  // The component's base data follows the block and is read only after a whole block.
  if (!block.End()) return;
  if (block.Has(2)) {
    m_vVelocity = velocity;
    m_fGravity = gravity;
    m_fDrag = drag;
    m_fSpeed = speed;
    m_fSpeedSpread = spread;
  }
  IVObjectComponent::Serialize(ar);
}
