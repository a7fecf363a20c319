// Ship effects: hits, damage smoke, wake, mist, muzzle flashes, collisions, debris.
#include "components/ShipFXComponent.h"

#include "components/ShipBattleComponent.h"
#include "components/ShipMovementComponent.h"
#include "core/ComponentMessages.h"
#include "entities/DebrisEntity.h"
#include "entities/MsgPosOri.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "Factories/ShipFactory.h"
#include "Managers/PauseManager.h"
#include "Managers/SoundManager.h"
#include "util/MathTools.h"

#include "engine/base/VisTimer.h"
#include "engine/core/VisCallbacks.h"
#include "engine/os/VOs.h"
#include "engine/physics/vPhysXContactRecord.h"
#include "engine/sound/VSoundResource.h"

#include <algorithm>
#include <string>

namespace {

const int kMsgResetDamages = 29;
const int kMsgMist = 36;

// ThrowDebris picks this barrel model when VRandomInt() % 3 is zero and the plank otherwise, so
// planks come about twice as often as barrels.
const char* const kBarrelModel = "Models\\props\\debris\\debris_barrel_01.Model";
const char* const kPlankModel = "Models\\props\\debris\\debris_plank_01.Model";
// Every piece of debris thrown here gets this entity key.
const char* const kDebrisKey = "Debris";
// Both hull hits and contacts throw their debris at half size on each axis.
const VisVector_cl kHitDebrisScale(0.5f, 0.5f, 0.5f);
// Contact splinters fly off along the contact normal at this speed.
const float kContactDebrisSpeed = 4.0f;
// Hit splinters fly back out of the hull, and up.
const float kHitDebrisSpeed = 4.0f;
// Added to the z of the normalized back direction. Example: a hit direction of (0, -2, 0) gives
// back (0, 2, 0), length 2, scaled to (0, 4, 0), plus lift gives (0, 4, 5).
const float kHitDebrisLift = 5.0f;

// Divides VRandomInt() by V_RAND_MAX; callers use the result as a fraction to jitter the hit sound
// factor and the collision cooldown.
float RandomUnit() { return (float)VRandomInt() / (float)V_RAND_MAX; }

// Started after the game asked for it: a layer that is still running keeps its time.
void StopAllLayers(VisParticleEffect_cl* effect) {
  // Used right after the mist and smoke effects are created, so that no layer runs until the code
  // starts it on purpose.
  for (int i = 0; i < effect->GetLayerCount(); ++i) effect->GetLayer(i)->Stop();
}

// Returns null both for a null object and for one that is not a ShipEntity, so callers need only
// one test.
ShipEntity* AsShip(VisTypedEngineObject_cl* object) {
  return object && object->IsOfType(ShipEntity::GetClassTypeId()) ? static_cast<ShipEntity*>(object) : nullptr;
}

// A participant without a physics object, or whose object has no owner entity, does not count as
// debris.
bool IsDebris(const vPhysXContactRecord::Participant& party) {
  VisBaseEntity_cl* owner = party.pObject ? party.pObject->GetOwnerEntity() : nullptr;
  return owner && owner->IsOfType(DebrisEntity::GetClassTypeId());
}

}  // namespace

V_IMPLEMENT_DYNCREATE(ShipFXComponent, IVObjectComponent)

ShipFXComponent::ShipFXComponent() = default;

// Deregisters only if SetOwner registered, then releases the three effects this component keeps
// across frames.
ShipFXComponent::~ShipFXComponent() {
  if (m_bListening) Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
  Release(m_spDamageSmoke);
  Release(m_spMist);
  Release(m_spSternWake);
}

// Returns 1 to allow attaching and 0 to refuse, filling the reason text on refusal.
int ShipFXComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) {
  if (!IVObjectComponent::CanAttachToObject(object, reason)) return 0;
  if (object->IsOfType(VisObject3D_cl::GetClassTypeId())) return 1;
  reason = "Component can only be added to instances of VisObject3D_cl or derived classes.";
  return 0;
}

// m_pOwner may be any typed engine object; this returns null when it is not a 3D object, and every
// caller checks for that.
VisObject3D_cl* ShipFXComponent::GetOwner3D() const {
  return m_pOwner && m_pOwner->IsOfType(VisObject3D_cl::GetClassTypeId()) ? static_cast<VisObject3D_cl*>(m_pOwner)
                                                                           : nullptr;
}

void ShipFXComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  IVObjectComponent::SetOwner(owner);
  // A null owner tears everything down, so the component stops getting scene callbacks and holds
  // no effects.
  if (!owner) {
    if (m_bListening) Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
    m_bListening = false;
    Release(m_spDamageSmoke);
    Release(m_spMist);
    Release(m_spSternWake);
    return;
  }
  // m_bListening keeps SetOwner from registering twice when the owner changes.
  if (!m_bListening) Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this);
  m_bListening = true;
  m_pEffects = ShipFactory::GetInstance();
  m_pEffects->Preload();
  VisObject3D_cl* ship = GetOwner3D();
  // The stern wake is created only once, at a zero offset, and follows the ship as its child.
  if (ship && !m_spSternWake) {
    m_spSternWake = CreateEffect(ShipFactory::PRELOAD_STERN_WAKE, VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0));
    if (m_spSternWake) m_spSternWake->AttachToParent(ship);
  }
  // Shows the smoke band that matches the ship's current hull straight away.
  UpdateDamage();
}

VisParticleEffect_cl* ShipFXComponent::CreateEffect(int slot, const VisVector_cl& position,
                                                    const VisVector_cl& orientation) {
  // Returns null when there is no factory or the slot has nothing preloaded, and every caller
  // checks for null.
  auto* file = static_cast<VisParticleEffectFile_cl*>(m_pEffects ? m_pEffects->GetPreloaded(slot) : nullptr);
  return file ? file->CreateParticleEffectInstance(position, orientation) : nullptr;
}

// Does nothing on null. Otherwise detaches the effect, marks it finished and flags it to be
// removed once finished, then drops this component's reference.
void ShipFXComponent::Release(VSmartPtr<VisParticleEffect_cl>& effect) {
  if (!effect) return;
  effect->DetachFromParent();
  effect->SetFinished();
  effect->SetRemoveWhenFinished(true);
  effect = nullptr;
}

// ---- per frame ---------------------------------------------------------------------------

void ShipFXComponent::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Only the scene-begin callback is handled, once per frame.
  if (!data || data->m_pSender != &Vision::Callbacks.OnUpdateSceneBegin) return;
  // The cooldown counts down in milliseconds: the frame time in seconds times 1000, clamped at
  // zero. Example: 100 left and a 0.016 s frame leaves 84.
  m_fCollisionCooldown = std::max(m_fCollisionCooldown - Vision::Timer.GetTimeDifference() * 1000.0f, 0.0f);
  UpdateWake();
}

void ShipFXComponent::UpdateWake() {
  VisObject3D_cl* ship = GetOwner3D();
  // After sinking or teardown the wake pointer is null, so this does nothing.
  if (!ship || !m_spSternWake) return;
  if (ship->IsOfType(VisBaseEntity_cl::GetClassTypeId()) && static_cast<VisBaseEntity_cl*>(ship)->IsMarkedRemoved())
    return;
  // Without a PauseManager the wake is never paused.
  m_spSternWake->SetPause(PauseManager::HasInstance() && PauseManager::GetInstance()->IsGamePaused());
  m_spSternWake->SetPosition(ship->GetPosition());
  // A ship that cannot move leaves no wake; one without movement leaves a full one.
  float intensity = 1.0f;
  if (ShipMovementComponent* movement = ship->Components<ShipMovementComponent>()) {
    const float top = movement->GetSpeedFullSails();
    // Example: current speed 6 with full-sail speed 12 gives 0.5. The ratio is not clamped, so
    // going faster than full sails gives more than 1.
    intensity = top > 0.0f ? movement->GetCurrentSpeed() / top : 0.0f;
  }
  // The same intensity goes to each layer of the wake.
  for (int i = 0; i < m_spSternWake->GetLayerCount(); ++i) m_spSternWake->GetLayer(i)->SetEmissionIntensity(intensity);
}

// ---- messages ------------------------------------------------------------------------------

void ShipFXComponent::MessageFunction(int id, INT_PTR p1, INT_PTR p2) {
  switch (id) {
    case VIS_MSG_USR_SHIP_HIT_HULL:
      OnHullHit(p1, false);
      break;
    case VIS_MSG_USER_SHIP_HIT_HULL_CRITICAL:
      OnHullHit(p1, true);
      break;
    // Sinking drops smoke, mist and wake together; from then on UpdateWake returns early because
    // the wake is null.
    case VIS_MSG_USER_SHIP_SINK:
      Release(m_spDamageSmoke);
      Release(m_spMist);
      Release(m_spSternWake);
      break;
    case VIS_MSG_USER_SHIP_UNDER_50_HULL:
      UpdateDamage();
      break;
    case kMsgResetDamages:
      ResetDamages();
      break;
    case kMsgMist:
      OnMist();
      break;
    case VIS_MSG_USER_CANNON_FIRED:
      OnCannonFired(p1);
      break;
    case VIS_MSG_PHYSICS_CONTACT:
      // Only contacts reported as notify events make effects.
      if (p2 == VPHYSX_CONTACT_NOTIFY) OnContact(p1);
      break;
    default:
      break;
  }
}

// The critical flag only changes which particle effect is spawned; the sound is the same for both
// kinds of hit.
void ShipFXComponent::OnHullHit(INT_PTR hitRecord, bool critical) {
  // Without the record there is no place to show the hit at.
  const MsgPosOri* hit = reinterpret_cast<const MsgPosOri*>(hitRecord);
  if (!hit) return;
  // The second argument is a random factor from 0.7 to 1.0.
  SoundManager::GetInstance()->PlaySFXSound(SOUND_SFX_HIT_HULL, 0.7f + 0.3f * RandomUnit(), hit->position, 50.0f,
                                            400.0f, false);
  VisVector_cl orientation = hit->orientation;
  // Adds 180 to the y component of the orientation before spawning the sparks.
  orientation.y += 180.0f;
  const int slot = critical ? ShipFactory::PRELOAD_CRITICAL_HIT : ShipFactory::PRELOAD_HIT_HULL;
  if (VisParticleEffect_cl* sparks = CreateEffect(slot, hit->position, orientation)) {
    // Hit effects are not kept; each is removed once finished.
    sparks->SetHandleWhenVisible(true);
    sparks->SetRemoveWhenFinished(true);
  }
  // The splinters fly back out the way the ball came in, and up.
  VisVector_cl back = hit->direction * -1.0f;
  const float length = back.GetLength();
  // A zero-length direction would divide by zero, so the debris then gets no sideways speed, only
  // the lift.
  back = length > 0.0f ? back * (kHitDebrisSpeed / length) : VisVector_cl(0, 0, 0);
  ThrowDebris(hit->position, back + VisVector_cl(0.0f, 0.0f, kHitDebrisLift), kHitDebrisScale);
}

void ShipFXComponent::OnContact(INT_PTR contactRecord) {
  const auto* contact = reinterpret_cast<const vPhysXContactRecord*>(contactRecord);
  // Contacts with debris are ignored, so thrown debris cannot set off more debris.
  if (!contact || IsDebris(contact->participant[0]) || IsDebris(contact->participant[1])) return;
  // One sound and one burst for the contacts of a collision.
  if (m_fCollisionCooldown > 0.0f) return;
  ShipEntity* ship = AsShip(m_pOwner);
  const ShipBattleComponent* battle = ship ? ship->Components<ShipBattleComponent>() : nullptr;
  const bool sinking = battle && battle->IsSinking();
  const bool active = ship && !ship->IsMarkedRemoved() && !ship->IsInactive();
  // The sound plays only for a ship that is not sinking, removed or inactive; the burst and the
  // debris below come either way.
  if (!sinking && active)
    SoundManager::GetInstance()->PlaySFXSound(SOUND_SFX_HIT_HULL, MathTools::RandomFloat(0.7f, 1.0f), contact->vPoint,
                                              50.0f, 200.0f, false);
  if (VisParticleEffect_cl* splinters =
          CreateEffect(ShipFactory::PRELOAD_COLLISION, contact->vPoint, VisVector_cl(0, 0, 0)))
    splinters->SetRemoveWhenFinished(true);
  // Restarting the cooldown at MIN plus a random part of RANGE keeps the rest of this collision's
  // contacts quiet.
  m_fCollisionCooldown = COLLISION_COOLDOWN_MIN + COLLISION_COOLDOWN_RANGE * RandomUnit();
  // The debris speed scales with the length of the contact normal, so a normal of length 1 gives
  // speed 4.
  ThrowDebris(contact->vPoint, contact->vNormal * kContactDebrisSpeed, kHitDebrisScale);
}

void ShipFXComponent::OnMist() {
  VisObject3D_cl* ship = GetOwner3D();
  if (!ship) return;
  // The mist is created once, offset by MIST_OFFSET_X along x from the ship, attached to it and
  // stopped, then started by the loop below.
  if (!m_spMist) {
    m_spMist = CreateEffect(ShipFactory::PRELOAD_MIST, ship->GetPosition() + VisVector_cl(MIST_OFFSET_X, 0.0f, 0.0f),
                            VisVector_cl(0, 0, 0));
    if (!m_spMist) return;
    m_spMist->AttachToParent(ship);
    StopAllLayers(m_spMist);
  }
  for (int i = 0; i < m_spMist->GetLayerCount(); ++i) {
    VisParticleLayer_cl* layer = m_spMist->GetLayer(i);
    // Layers that are still running are left alone; only stopped ones are restarted, so a repeated
    // mist message only restarts stopped layers.
    if (!layer->IsRunning()) layer->Start();
  }
}

void ShipFXComponent::OnCannonFired(INT_PTR firedRecord) {
  // The cannon's position, then its orientation, each as four floats.
  const float* fired = reinterpret_cast<const float*>(firedRecord);
  if (!fired) return;
  const VisVector_cl position(fired[0], fired[1], fired[2]);
  // Indices 3 and 7, the fourth float of each group, are skipped.
  const VisVector_cl orientation(fired[4], fired[5], fired[6]);
  if (VisParticleEffect_cl* flash = CreateEffect(ShipFactory::PRELOAD_CANNON_FIRE, position, orientation))
    flash->SetRemoveWhenFinished(true);
}

// ---- damage smoke ----------------------------------------------------------------------

const char* ShipFXComponent::DamageLayerName(int percent) {
  static const char* const kNames[] = {"damage_10", "damage_20", "damage_30", "damage_40", "damage_50",
                                       "damage_60", "damage_70", "damage_80", "damage_90"};
  // Returns null at 90 percent hull or more, so all smoke layers stop.
  if (percent >= 90) return nullptr;
  // Negative values are treated as 0. Example: 47 percent gives index 4, "damage_50".
  return kNames[std::max(percent, 0) / 10];
}

void ShipFXComponent::UpdateDamage() {
  ShipEntity* ship = AsShip(m_pOwner);
  ShipStats* stats = ship ? ship->GetStats() : nullptr;
  // A maximum of zero or less would make the percentage a division by zero, so nothing is updated.
  if (!stats || stats->GetHull().GetMaximum() <= 0) return;
  // Example: hull 30 of 120 gives 25, which selects "damage_30".
  const int percent =
      MathTools::SaturatedInt((float)stats->GetHull().GetCurrent() / (float)stats->GetHull().GetMaximum() * 100.0f);
  // Created once, attached to the ship and fully stopped, so only the band chosen below ever runs.
  if (!m_spDamageSmoke) {
    m_spDamageSmoke = CreateEffect(ShipFactory::PRELOAD_DAMAGE_SMOKE, VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0));
    if (!m_spDamageSmoke) return;
    m_spDamageSmoke->AttachToParent(ship);
    StopAllLayers(m_spDamageSmoke);
  }
  const char* band = DamageLayerName(percent);
  for (int i = 0; i < m_spDamageSmoke->GetLayerCount(); ++i) {
    VisParticleLayer_cl* layer = m_spDamageSmoke->GetLayer(i);
    // Layers are matched by name, so the layer whose name equals the band runs and all others
    // stop.
    const bool wanted = band && std::string(layer->GetName()) == band;
    if (!wanted)
      layer->Stop();
    else if (!layer->IsRunning())
      layer->Start();
  }
}

// The next UpdateDamage creates a fresh smoke effect from scratch.
void ShipFXComponent::ResetDamages() { Release(m_spDamageSmoke); }

// ---- sounds and debris ---------------------------------------------------------------------

bool ShipFXComponent::PlayHitSound(int slot, const VisVector_cl& position, float volume) {
  // Returns false when the factory, the preloaded resource or the sound instance is missing.
  auto* resource = static_cast<VSoundResource*>(m_pEffects ? m_pEffects->GetPreloaded(slot) : nullptr);
  VSoundObject* sound = resource ? resource->CreateInstance(position) : nullptr;
  if (!sound) return false;
  sound->Set3DFadeDistance(10.0f, 400.0f);
  sound->SetConeAngles(-1.0f, -1.0f);
  // The final volume is the global effects volume times the caller's factor.
  sound->SetVolume(SoundManager::GetInstance()->GetFXVolume() * volume);
  sound->Play();
  return true;
}

bool ShipFXComponent::PlaySoundHitHull(const VisVector_cl& position, float volume) {
  return PlayHitSound(ShipFactory::PRELOAD_SOUND_HIT_HULL, position, volume);
}

bool ShipFXComponent::PlaySoundHitHullCritical(const VisVector_cl& position, float volume) {
  return PlayHitSound(ShipFactory::PRELOAD_SOUND_HIT_HULL_CRITICAL, position, volume);
}

void ShipFXComponent::ThrowDebris(const VisVector_cl& position, const VisVector_cl& velocity,
                                  const VisVector_cl& scale) {
  // Wreckage of no size would be neither seen nor simulated.
  if (!(scale.x > 0.0f && scale.y > 0.0f && scale.z > 0.0f)) return;
  // VRandomInt() & 3 is 0 to 3, so each call throws 1 to 4 pieces.
  const int count = (VRandomInt() & 3) + 1;
  for (int i = 0; i < count; ++i) {
    const char* model = VRandomInt() % 3 == 0 ? kBarrelModel : kPlankModel;
    VisBaseEntity_cl* created = Vision::Game.CreateEntity("DebrisEntity", position, model);
    // An entity of the wrong type is removed at once so no stray entity stays in the scene.
    if (!created || !created->IsOfType(DebrisEntity::GetClassTypeId())) {
      if (created) created->Remove();
      continue;
    }
    auto* debris = static_cast<DebrisEntity*>(created);
    debris->SetEntityKey(kDebrisKey);
    debris->SetScaling(scale);
    // The body takes the model's box at the wreckage's scale.
    debris->Init();
    // Throw comes after Init, once the body exists at the new scale.
    debris->Throw(position, velocity);
  }
}
