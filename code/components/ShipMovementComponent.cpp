// Ship movement: heading, speed, waves, the rigid body and the game-area border.
#include "components/ShipMovementComponent.h"

#include "components/AIShipComponent.h"
#include "core/ComponentMessages.h"
#include "core/GameManager.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "Managers/ArtifactManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/LocalizationTable.h"
#include "Managers/PauseManager.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SoundManager.h"
#include "Managers/SpeechManager.h"
#include "util/MathTools.h"
#include "util/ValueRanges.h"

#include "engine/base/VArchive.h"
#include "engine/base/VarTable.h"
#include "engine/base/VisTimer.h"
#include "engine/core/VisCallbacks.h"
#include "engine/core/VisWorld.h"
#include "engine/physics/NxActor.h"
#include "engine/physics/vPhysXRigidBody.h"

#include <algorithm>
#include <cmath>

namespace {

const char kBlockVersion = 3;
const char kBlockName[] = "ShipMovementComponent";
const float kTwoPi = 6.2831853f;
const float kDegreesToRadians = kTwoPi / 360.0f;
// How fast the current speed may approach the sail speed, per second.
const float kAcceleration = 5.0f;
// Sound flags of the sailing sound: looped, and kept by the game.
const int kSailingSoundFlags = 0x11;
// Record nation whose ships are wrapped in mist (message 36 each frame).
const int kMistNation = 5;
const int kMistMessage = 36;
// Items whose effects change ship speed.
const int kWindInABottle = 34;
const int kBanana = 8;
const int kPocketwatch = 19;

bool IsPaused() { return PauseManager::GetInstance()->IsAnyPaused(); }

float FrameTime() { return Vision::Timer.GetTimeDifference(); }

// How far ahead of its position a ship without a model reaches.
const float kBowReachWithoutModel = 10.0f;

// How far ahead of its position the ship's bow lies: the front of its model's box.
float BowReach(const ShipEntity* ship) {
  VisBoundingBox_cl box;
  ship->GetBoundingBox(box);
  return box.IsValid() && box.m_vMax.x > 0.0f ? box.m_vMax.x * ship->GetScaling().x : kBowReachWithoutModel;
}

// A ship heading this nearly straight at the shore stops rather than slides.
const float kLeastSlide = 0.2f;

float Ground(const VisVector_cl& p) { return Vision::World.GetHeightAtWorldPos(p.x, p.y); }

// True when moving the bow by the step would carry it up onto land: ground above the
// water that rises ahead. A ship found aground may still move off, down to the sea.
bool RunsAground(const VisVector_cl& bow, const VisVector_cl& step) {
  const float ahead = Ground(bow + step);
  return ahead > 0.0f && ahead > Ground(bow);
}

enum class Shore { kFree, kAlong, kAground };

// Whether a move of that length along the ship's heading keeps its bow off the land;
// where it would not, the way along the shore (the heading less its uphill part),
// unless that runs aground too.
Shore KeepOffLand(const ShipEntity* ship, float step, VisVector_cl& along) {
  if (!Vision::World.HasTerrain() || !(step > 0.0f)) return Shore::kFree;
  const VisVector_cl dir = ship->GetDirection();
  VisVector_cl flat(dir.x, dir.y, 0.0f);
  if (!(flat.Normalize() > 0.0f)) return Shore::kFree;
  const VisVector_cl bow = ship->GetPosition() + flat * BowReach(ship);
  if (!RunsAground(bow, flat * step)) return Shore::kFree;
  const VisVector_cl next = bow + flat * step;
  const VisVector_cl dx(1, 0, 0), dy(0, 1, 0);
  VisVector_cl uphill(Ground(next + dx) - Ground(next - dx), Ground(next + dy) - Ground(next - dy), 0.0f);
  if (!(uphill.Normalize() > 0.0f)) return Shore::kAground;
  along = flat - uphill * flat.Dot(uphill);
  along.z = 0.0f;
  if (along.GetLength() < kLeastSlide || RunsAground(bow, along * step)) return Shore::kAground;
  return Shore::kAlong;
}

// The ship's AI, or null.
AIShipComponent* AIOf(ShipEntity* ship) { return ship ? ship->Components<AIShipComponent>() : nullptr; }

// The effect of an item while it is active, else nothing.
bool ActiveEffect(int id, float& effect) {
  if (!ArtifactManager::HasInstance() || !ArtifactManager::GetInstance()->IsActive(id)) return false;
  effect = ArtifactManager::GetInstance()->GetEffect(id);
  return true;
}

}  // namespace

V_IMPLEMENT_DYNCREATE_VARS(ShipMovementComponent, BaseComponent, &ShipMovementComponent::BuildVarList)

void ShipMovementComponent::BuildVarList(VARTABLE& t) {
  VAR_FLOAT(t, ShipMovementComponent, m_fSpeedWithCurrentSails, "Current sails Speed factor of the ship entity", "0.0f");
  VAR_FLOAT(t, ShipMovementComponent, m_fTurnSpeedWithCurrentSails, "Current sails Turn factor of the ship entity",
            "0.0f");
  VAR_FLOAT(t, ShipMovementComponent, m_fSpeedFullSails, "Full Sails Speed of the ship entity", "4.0f");
  VAR_FLOAT(t, ShipMovementComponent, m_fSpeedNoSails, "No Sails Speed of the ship entity", "1.0f");
  VAR_FLOAT(t, ShipMovementComponent, m_fSpeedBattleSails, "Battle Sails Speed of the ship entity", "2.0f");
  VAR_FLOAT(t, ShipMovementComponent, m_fSpeedFullSailsTurning, "turning speed in full sails", "30.0f");
  VAR_FLOAT(t, ShipMovementComponent, m_fSpeedBattleSailsTurning, "turning speed in battle sails", "40.0f");
  VAR_FLOAT(t, ShipMovementComponent, m_fSpeedNoSailsTurning, "turning speed while no sails", "5.0f");
}

ShipMovementComponent::ShipMovementComponent()
    : m_fRollPhase(kTwoPi * MathTools::RandomFloat()), m_fPitchPhase(kTwoPi * MathTools::RandomFloat()) {}

ShipMovementComponent::~ShipMovementComponent() {
  Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
  Vision::Callbacks.OnPhysicsSimulationFinished.DeregisterCallback(this);
}

int ShipMovementComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) {
  if (!BaseComponent::CanAttachToObject(object, reason)) return 0;
  return ShipEntity::AcceptsComponentOwner(object, reason);
}

ShipEntity* ShipMovementComponent::GetShip() const {
  return m_pOwner && m_pOwner->IsOfType(ShipEntity::GetClassTypeId()) ? static_cast<ShipEntity*>(m_pOwner) : nullptr;
}

vPhysXRigidBody* ShipMovementComponent::GetRigidBody() const {
  return m_pOwner ? m_pOwner->Components<vPhysXRigidBody>() : nullptr;
}

float ShipMovementComponent::WrapHeading(float angle) { return MathTools::WrapAngle(angle); }

void ShipMovementComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  BaseComponent::SetOwner(owner);
  if (!owner) {
    Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
    Vision::Callbacks.OnPhysicsSimulationFinished.DeregisterCallback(this);
    return;
  }
  Vision::Callbacks.OnPhysicsSimulationFinished.RegisterCallback(this);
  Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this);
  vPhysXRigidBody* body = GetRigidBody();
  if (body && body->GetActor()) {
    m_fHeading = body->GetRotation().x;
    m_fTargetHeading = WrapHeading(m_fHeading);
    // The ship floats on the water plane.
    body->GetActor()->raiseBodyFlag(NX_BF_FROZEN_POS_Z);
  } else if (ShipEntity* ship = GetShip()) {
    // A ship without a simulated body keeps the heading it was placed with.
    m_fHeading = ship->GetOrientation().x;
    m_fTargetHeading = WrapHeading(m_fHeading);
  }
}

void ShipMovementComponent::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vision::Callbacks.OnUpdateSceneBegin) Update();
  if (data && data->m_pSender == &Vision::Callbacks.OnPhysicsSimulationFinished) KeepStillAtTheShore();
}

// ---- messages ----------------------------------------------------------------------

void ShipMovementComponent::TurnLeft() {
  if (m_bOverBorder) return;
  Release();
  m_bSteerForPoint = false;
  m_fTargetHeading = WrapHeading(m_fHeading + 5.0f);
}

void ShipMovementComponent::TurnRight() {
  if (m_bOverBorder) return;
  Release();
  m_bSteerForPoint = false;
  m_fTargetHeading = WrapHeading(m_fHeading - 5.0f);
}

void ShipMovementComponent::SetTargetHeading(float heading) {
  Release();
  m_bSteerForPoint = false;
  m_fTargetHeading = WrapHeading(heading);
}

void ShipMovementComponent::SetTargetHeading(const VisVector_cl& point) {
  SetTargetHeading(CalculateHeadingTo(point));
}

void ShipMovementComponent::SteerFor(const VisVector_cl& point) {
  SetTargetHeading(point);
  m_bSteerForPoint = true;
  m_vSteerPoint = point;
}

void ShipMovementComponent::MessageFunction(int id, INT_PTR p1, INT_PTR) {
  // New sails or a new heading are orders too.
  if (id == VIS_MSG_USER_SHIP_NOSAILS || id == VIS_MSG_USER_SHIP_BATTLESAILS || id == VIS_MSG_USER_SHIP_FULLSAILS ||
      id == VIS_MSG_USER_SHIP_SETCURRENTHEADING)
    Release();
  switch (id) {
    case VIS_MSG_USER_SHIP_NOSAILS:
      m_fSpeedWithCurrentSails = m_fSpeedNoSails;
      m_fTurnSpeedWithCurrentSails = m_fSpeedNoSailsTurning;
      break;
    case VIS_MSG_USER_SHIP_BATTLESAILS:
      m_fSpeedWithCurrentSails = m_fSpeedBattleSails;
      m_fTurnSpeedWithCurrentSails = m_fSpeedBattleSailsTurning;
      break;
    case VIS_MSG_USER_SHIP_FULLSAILS:
      m_fSpeedWithCurrentSails = m_fSpeedFullSails;
      m_fTurnSpeedWithCurrentSails = m_fSpeedFullSailsTurning;
      break;
    case VIS_MSG_USER_SHIP_TURNLEFT: TurnLeft(); break;
    case VIS_MSG_USER_SHIP_TURNRIGHT: TurnRight(); break;
    case VIS_MSG_USER_SHIP_SETCURRENTHEADING:
      if (p1) m_fHeading = *reinterpret_cast<const float*>(p1);
      break;
    case VIS_MSG_USER_SHIP_SETTARGETHEADING:
      if (p1) SetTargetHeading(*reinterpret_cast<const float*>(p1));
      break;
    case VIS_MSG_USER_SHIP_SINK:
      m_bSinking = true;
      m_fSpeedWithCurrentSails = 0.0f;
      if (vPhysXRigidBody* body = GetRigidBody())
        if (body->GetActor()) body->GetActor()->clearBodyFlag(NX_BF_FROZEN_POS_Z);
      break;
    default: break;
  }
}

// ---- per frame ------------------------------------------------------------------------

void ShipMovementComponent::Update() {
  ShipEntity* ship = GetShip();
  if (!ship || ship->IsMarkedRemoved()) return;
  if (ship->GetDisableMovementOneFrame()) return;
  const float dt = FrameTime();
  if (!m_bSinking) MovementStep(ship, dt);
  if (m_fPhysicsHoldTime > 0.0f) m_fPhysicsHoldTime = std::max(0.0f, m_fPhysicsHoldTime - dt);
}

float ShipMovementComponent::CalcRoll() {
  const bool land = GameManager::GetInstance()->GetLocation() == 1;
  m_fRollPhase += FrameTime() * (land ? 1.5f : 2.0f);
  while (m_fRollPhase > kTwoPi) m_fRollPhase -= kTwoPi;
  return std::sin(m_fRollPhase) * (land ? 1.5f : 3.0f);
}

float ShipMovementComponent::CalcPitch() {
  const bool land = GameManager::GetInstance()->GetLocation() == 1;
  m_fPitchPhase += FrameTime() * (land ? 0.75f : 1.0f);
  while (m_fPitchPhase > kTwoPi) m_fPitchPhase -= kTwoPi;
  return std::sin(m_fPitchPhase) * (land ? 1.5f : 3.0f);
}

void ShipMovementComponent::MovementStep(ShipEntity* ship, float dt) {
  const bool paused = IsPaused();

  // Heading. A heading taken once would miss a point the ship must first turn round
  // for; steering for it, the ship aims at it again every frame.
  if (m_bSteerForPoint && !m_bOverBorder) m_fTargetHeading = WrapHeading(HeadingForPoint(ship));
  const float turn = paused ? 0.0f : CalcTurnSpeed();
  if (std::fabs(turn) > 0.001f) m_fHeading = WrapHeading(m_fHeading + turn);

  // Waves, which keep rolling while the game is paused.
  m_fRoll = CalcRoll();
  m_fPitch = CalcPitch();
  const VisVector_cl orientation(m_fHeading, m_fPitch, m_fRoll);
  vPhysXRigidBody* body = GetRigidBody();
  if (body)
    body->SetRotation(orientation);
  else
    ship->SetOrientation(orientation);

  ShipStats* stats = ship->GetStats();
  if (stats && stats->GetNation() == kMistNation) ship->SendMsg(kMistMessage, 0, 0);

  // Multipliers, frozen while a boost runs.
  if (m_fBoostTime > 0.0f) {
    m_fBoostTime -= dt;
  } else if (stats) {
    m_fSpeedMultiplier = m_fSpeedFactor * stats->GetSpeedMultiplier();
    m_fTurnMultiplier = m_fTurnFactor * stats->GetTurnMultiplier();
    if (!(m_fTurnMultiplier >= -1000000.0f && m_fTurnMultiplier <= 1000000.0f)) m_fTurnMultiplier = 0.0f;
  }

  float speed = CalcForwardSpeed();
  VisVector_cl dir = ship->GetDirection();
  if (speed > 0.0f && !paused && GameManager::GetInstance()->GetLocation() != 1 &&
      !WayOffTheLand(ship, speed * 1.5f * dt, dir)) {
    speed = 0.0f;
    m_fCurrentSpeed = 0.0f;
  }
  UpdateSailingSound(ship, speed);
  const float w = speed * 1.5f;
  m_fLastForwardSpeed = w;

  // A stink cloud that lifts or holds the ship sets its height and velocity in this
  // frame; once out of the cloud the ship floats on the water again.
  const bool stunk = ship->GetStinkFlag();
  ship->SetStinkFlag(false);

  NxActor* actor = body ? body->GetActor() : nullptr;
  if (!actor) {
    // Moved directly (also a body nothing simulates): the speed is per second, as
    // the body's velocity is.
    if (!paused) ship->IncPosition(VisVector_cl(dir.x * w * dt, dir.y * w * dt, dir.z * w * dt));
  } else if (m_fPhysicsHoldTime <= 0.0f && !stunk) {
    actor->raiseBodyFlag(NX_BF_FROZEN_POS_Z);
    VisVector_cl position = body->GetPosition();
    if (position.z != 0.0f) {
      position.z = 0.0f;
      body->SetPosition(position);
    }
    actor->setLinearVelocity(paused ? VisVector_cl(0, 0, 0) : VisVector_cl(dir.x * w, dir.y * w, 0.0f));
    actor->setAngularVelocity(VisVector_cl(0, 0, 0));
  }

  KeepInsideGameArea(ship);
}

// At sea a ship keeps off the land: where its bow meets the shore it slides along it,
// or stops when it heads straight in or cannot slide on. Stopped, it lies still, for
// the way on from rest would be a fraction of a unit that the shore may let through
// one frame and stop the next. It still turns, so that it can put about: a turn of its
// heading, or any order, lets it try again.
bool ShipMovementComponent::WayOffTheLand(ShipEntity* ship, float step, VisVector_cl& dir) {
  if (m_bHeldByShore && m_fHeading != m_fHeldHeading) m_bHeldByShore = false;
  if (m_bHeldByShore) return false;
  VisVector_cl along;
  const Shore shore = KeepOffLand(ship, step, along);
  if (shore == Shore::kAground || !MakesHeadway(ship->GetPosition(), shore == Shore::kAlong)) {
    m_bHeldByShore = true;
    m_fHeldHeading = m_fHeading;
    m_vHeldPosition = ship->GetPosition();
    m_fHeadwayWanted = 0.0f;
    return false;
  }
  if (shore == Shore::kAlong) dir = along;
  m_fHeadwayWanted += step * VisVector_cl(dir.x, dir.y, 0.0f).GetLength();
  return true;
}

// The land under the hull of a body stopped at the shore pushes it a little every
// step, toward deeper water; the ship stays where it stopped. A greater move is not
// the land's: what placed it elsewhere (or an explosion's push) lets it go.
void ShipMovementComponent::KeepStillAtTheShore() {
  if (!m_bHeldByShore) return;
  ShipEntity* ship = GetShip();
  vPhysXRigidBody* body = GetRigidBody();
  NxActor* actor = body ? body->GetActor() : nullptr;
  if (!ship || !actor || m_bSinking) return;
  const VisVector_cl at = ship->GetPosition();
  if (at == m_vHeldPosition) return;
  if (m_fPhysicsHoldTime > 0.0f || at.GetDistance2D(m_vHeldPosition) > kLandsPush) {
    Release();
    return;
  }
  body->SetPosition(m_vHeldPosition);
  actor->setLinearVelocity(VisVector_cl(0, 0, 0));
}

// A body that runs along a shore may be held back by the land under its hull where
// its bow finds the way free (as at a corner): told to move on frame after frame, it
// is thrown back each time. Over each stretch of headway wanted, a ship that met the
// shore on the way and came less than a quarter of it forward cannot slide on.
bool ShipMovementComponent::MakesHeadway(const VisVector_cl& at, bool shore) {
  if (m_fHeadwayWanted >= kHeadwayStretch) {
    const float made = VisVector_cl(at.x - m_vHeadwayFrom.x, at.y - m_vHeadwayFrom.y, 0.0f).GetLength();
    if (m_bHeadwayShore && made < 0.25f * m_fHeadwayWanted) return false;
    m_fHeadwayWanted = 0.0f;
  }
  if (m_fHeadwayWanted == 0.0f) {
    m_vHeadwayFrom = at;
    m_bHeadwayShore = false;
  }
  m_bHeadwayShore |= shore;
  return true;
}

float ShipMovementComponent::HeadingForPoint(const ShipEntity* ship) {
  const VisVector_cl& at = ship->GetPosition();
  const VisVector_cl to(m_vSteerPoint.x - at.x, m_vSteerPoint.y - at.y, 0.0f);
  if (to.GetLength() < 1.0f) return m_fHeading;
  // A point inside the circle the ship turns on at its speed cannot be reached by
  // turning: it would only be circled. Straight on until it lies outside.
  const float rate = std::fabs(m_fTurnSpeedWithCurrentSails * m_fTurnMultiplier) * kDegreesToRadians;
  if (rate > 0.0f && m_fLastForwardSpeed > 0.0f) {
    const float radius = m_fLastForwardSpeed / rate;
    const float yaw = m_fHeading * kDegreesToRadians;
    const VisVector_cl left(-std::sin(yaw), std::cos(yaw), 0.0f);
    const VisVector_cl centre = left * (left.Dot(to) >= 0.0f ? radius : -radius);
    if ((to - centre).GetLength() < radius) return m_fHeading;
  }
  return CalculateHeadingTo(m_vSteerPoint);
}

void ShipMovementComponent::UpdateSailingSound(ShipEntity* ship, float speed) {
  if (speed > 0.0f) {
    if (!m_spSailingSound) {
      m_spSailingSound = SoundManager::GetInstance()->PlaySFXSound(SOUND_SFX_MOVE_SHIP, 1.0f, ship->GetPosition(), 30.0f,
                                                                   80.0f, false);
      if (m_spSailingSound) m_spSailingSound->AddStateFlags(kSailingSoundFlags);
    } else {
      m_spSailingSound->SetPosition(ship->GetPosition());
      if (!m_spSailingSound->IsPlaying()) m_spSailingSound->Play();
    }
  } else if (m_spSailingSound) {
    m_spSailingSound->Stop();
  }
}

void ShipMovementComponent::KeepInsideGameArea(ShipEntity* ship) {
  GameManager* game = GameManager::GetInstance();
  if (game->GetLocation() != 0 || game->GetPlayerEntity() != ship) return;
  float side = 0.0f;
  if (GameSessionManager::GetInstance()->IsPlayerShipInsideGameArea(&side)) {
    m_bOverBorder = false;
    return;
  }
  if (!m_bOverBorder) {
    m_bOverBorder = true;
    SpeechManager::GetInstance()->Say(ship, LocalizationTable::GetInstance()->GetText("str_OVER_MAP_BORDER"), 3.0f);
    return;
  }
  m_fSpeedWithCurrentSails = m_fSpeedFullSails;
  m_fTurnSpeedWithCurrentSails = m_fSpeedFullSailsTurning;
  m_fTargetHeading = m_fHeading + 5.0f * side;
}

// ---- speed and turning ---------------------------------------------------------------------

float ShipMovementComponent::CalcForwardSpeed() {
  ShipEntity* ship = GetShip();
  ShipStats* stats = ship ? ship->GetStats() : nullptr;
  if (!stats) return 0.0f;
  const float dt = FrameTime();

  float target = m_fSpeedWithCurrentSails;
  AIShipComponent* ai = AIOf(ship);
  if (ai && ai->IsAvoidingCollision()) {
    const float fraction = ai->GetFreeWaterRatio();
    target *= std::clamp(fraction * fraction, 0.05f, 0.9f);
  }
  // An untracked or empty maximum does not slow the ship.
  const Hitpoints& hull = stats->GetHull();
  const float hullFactor =
      hull.GetMaximum() > 0 ? std::clamp((float)hull.GetCurrent() / (float)hull.GetMaximum(), 0.5f, 1.0f) : 1.0f;
  target *= hullFactor;

  const float step = kAcceleration * dt;
  if (m_fCurrentSpeed < target)
    m_fCurrentSpeed = std::min(m_fCurrentSpeed + step, target);
  else if (m_fCurrentSpeed > target)
    m_fCurrentSpeed = std::max(m_fCurrentSpeed - step, target);

  float effect = 0.0f;
  if (ship == GameManager::GetInstance()->GetPlayerEntity()) {
    const float bonus = ActiveEffect(kWindInABottle, effect) ? effect : 0.0f;
    float playerFactor = 1.0f;
    if (ActiveEffect(kBanana, effect)) playerFactor += effect;
    return playerFactor * (m_fSpeedMultiplier * m_fCurrentSpeed) + bonus;
  }
  float result = m_fSpeedMultiplier * m_fCurrentSpeed;
  if (ActiveEffect(kPocketwatch, effect)) result *= 1.0f - effect;
  return result;
}

float ShipMovementComponent::CalcTurnSpeed() {
  ShipEntity* ship = GetShip();
  if (!ship) return 0.0f;
  const float dt = FrameTime();
  AIShipComponent* ai = AIOf(ship);

  const float rate = m_fTurnSpeedWithCurrentSails;
  float step = rate * dt;
  const float slowZone = ai ? 0.3f * rate : 5.0f;
  const float maxChange = 2.0f * dt;

  const float heading = WrapHeading(m_fHeading);
  const float target = WrapHeading(m_fTargetHeading);
  float d = std::fabs(heading - target);
  if (d > 180.0f) d = 360.0f - d;

  if (ai) {
    if (!ai->IsAvoidingCollision()) {
      if (d > 90.0f) step *= 2.0f;
    } else {
      step *= std::max((1.0f - std::max(ai->GetFreeWaterRatio(), 0.2f)) * 8.0f, 2.0f);
    }
  }

  step = std::min(step, d);
  // Turn the shorter way round.
  if (MathTools::AngleDiff(heading + step, target) > d) step = -step;
  if (d < slowZone && slowZone > 0.0f) step *= std::min(d / slowZone, 1.0f);

  // Turn acceleration: the step may differ from the last one by at most maxChange.
  const float prev = m_fTurnSpeed * dt;
  if (step > prev)
    step = prev + std::min(step - prev, maxChange);
  else if (step < prev)
    step = prev - std::min(prev - step, maxChange);

  // Without AI a ship that would swing back past its target stops turning instead.
  if (!ai && ((prev > 0.0f && step < 0.0f) || (prev < 0.0f && step > 0.0f)) && m_fTargetHeading == m_fLastTargetHeading)
    m_fTargetHeading = m_fHeading;

  m_fTurnSpeed = dt != 0.0f ? step / dt : 0.0f;
  m_fLastTargetHeading = m_fTargetHeading;
  return m_fTurnMultiplier * step;
}

float ShipMovementComponent::CalculateHeadingTo(const VisVector_cl& target) {
  ShipEntity* ship = GetShip();
  if (!ship) return 0.0f;
  VisMatrix3x3_cl look;
  VisMath_cl::MatrixLookAt(look, ship->GetPosition(), target, VisVector_cl(0, 0, 1));
  return VisMath_cl::MatrixToEuler(look).x;
}

// ---- saved block ---------------------------------------------------------------------------

void ShipMovementComponent::Serialize(VArchive& ar) {
  BaseComponent::Serialize(ar);
  SerializeX(ar);
}

bool ShipMovementComponent::SerializeX(VArchive& ar) {
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kBlockVersion);
    ar << m_fLastForwardSpeed << m_fTurnSpeed << m_fCurrentSpeed << m_fHeading << m_fTargetHeading;
    ar << m_fSpeedMultiplier << m_fTurnMultiplier << m_fBoostTime;
    ar << m_fSpeedFullSails << m_fSpeedBattleSails << m_fSpeedNoSails;
    ar << m_fSpeedFullSailsTurning << m_fSpeedBattleSailsTurning << m_fSpeedNoSailsTurning;
    ar << m_fSpeedWithCurrentSails << m_fTurnSpeedWithCurrentSails << m_fRollPhase << m_fPitchPhase;
    ar << m_bSinking;
    ar << m_fSpeedFactor << m_fTurnFactor;
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }
  SavedBlockReader block(ar, kBlockName, kBlockVersion);
  if (!block.IsOpen()) return false;
  // The floats of version 2, in the order written.
  float* const speeds[] = {&m_fLastForwardSpeed,      &m_fTurnSpeed,               &m_fCurrentSpeed,
                           &m_fHeading,               &m_fTargetHeading,           &m_fSpeedMultiplier,
                           &m_fTurnMultiplier,        &m_fBoostTime,               &m_fSpeedFullSails,
                           &m_fSpeedBattleSails,      &m_fSpeedNoSails,            &m_fSpeedFullSailsTurning,
                           &m_fSpeedBattleSailsTurning, &m_fSpeedNoSailsTurning,   &m_fSpeedWithCurrentSails,
                           &m_fTurnSpeedWithCurrentSails, &m_fRollPhase,           &m_fPitchPhase};
  constexpr int kSpeeds = (int)(sizeof(speeds) / sizeof(speeds[0]));
  float read[kSpeeds] = {};
  decltype(m_bSinking) sinking = m_bSinking;
  float speedFactor = m_fSpeedFactor, turnFactor = m_fTurnFactor;
  if (block.Has(2)) {
    for (float& value : read) ar >> value;
    ar >> sinking;
  }
  if (block.Has(3)) ar >> speedFactor >> turnFactor;
  if (!block.End()) return false;
  if (block.Has(2)) {
    for (int i = 0; i < kSpeeds; ++i) *speeds[i] = read[i];
    m_bSinking = sinking;
    TakeSavedValuesWithinRange();
  }
  m_fSpeedFactor = ValueRanges::Saved(speedFactor, ValueRanges::kFactor, kBlockName, "speed factor");
  m_fTurnFactor = ValueRanges::Saved(turnFactor, ValueRanges::kFactor, kBlockName, "turn factor");
  return true;
}

// The ranges of the game and its scripts: a speed or turn rate beyond them moves the
// ship across the world in a frame, a boost time beyond them freezes the multipliers
// for good, and a wave phase no subtraction of 2 pi lowers would keep the rocking in
// its loop for ever.
void ShipMovementComponent::TakeSavedValuesWithinRange() {
  using ValueRanges::Saved;
  m_fSpeedMultiplier = Saved(m_fSpeedMultiplier, ValueRanges::kMultiplier, kBlockName, "speed multiplier");
  m_fTurnMultiplier = Saved(m_fTurnMultiplier, ValueRanges::kMultiplier, kBlockName, "turn multiplier");
  for (float* speed : {&m_fSpeedFullSails, &m_fSpeedBattleSails, &m_fSpeedNoSails, &m_fSpeedWithCurrentSails,
                       &m_fCurrentSpeed})
    *speed = Saved(*speed, ValueRanges::kSpeed, kBlockName, "speed");
  for (float* rate : {&m_fSpeedFullSailsTurning, &m_fSpeedBattleSailsTurning, &m_fSpeedNoSailsTurning,
                      &m_fTurnSpeedWithCurrentSails})
    *rate = Saved(*rate, ValueRanges::kTurnRate, kBlockName, "turn rate");
  m_fTurnSpeed = Saved(m_fTurnSpeed, ValueRanges::kTurnSpeed, kBlockName, "turn speed");
  m_fBoostTime = Saved(m_fBoostTime, ValueRanges::kSecondsLeft, kBlockName, "boost time");
  for (float* phase : {&m_fRollPhase, &m_fPitchPhase})
    if (!(*phase >= 0.0f && *phase <= kTwoPi)) MathTools::Wrap(*phase, 0.0f, kTwoPi);
}

// ---- setters ---------------------------------------------------------------------------

namespace {
float Given(float value, const ValueRanges::Range& range, const char* field) {
  return ValueRanges::Given(value, range, kBlockName, field);
}
}  // namespace

void ShipMovementComponent::SetTurnSpeed(float speed) { m_fTurnSpeed = Given(speed, ValueRanges::kTurnSpeed, "turn speed"); }
void ShipMovementComponent::SetCurrentSpeed(float speed) {
  m_fCurrentSpeed = Given(speed, ValueRanges::kSpeed, "speed");
}
void ShipMovementComponent::SetSpeedFullSails(float v) { m_fSpeedFullSails = Given(v, ValueRanges::kSpeed, "speed"); }
void ShipMovementComponent::SetSpeedBattleSails(float v) {
  m_fSpeedBattleSails = Given(v, ValueRanges::kSpeed, "speed");
}
void ShipMovementComponent::SetSpeedBattleSailsTurning(float v) {
  m_fSpeedBattleSailsTurning = Given(v, ValueRanges::kTurnRate, "turn rate");
}
void ShipMovementComponent::SetSpeedNoSailsTurning(float v) {
  m_fSpeedNoSailsTurning = Given(v, ValueRanges::kTurnRate, "turn rate");
}
void ShipMovementComponent::SetSpeedWithCurrentSails(float v) {
  m_fSpeedWithCurrentSails = Given(v, ValueRanges::kSpeed, "speed");
}
void ShipMovementComponent::SetTurnSpeedWithCurrentSails(float v) {
  m_fTurnSpeedWithCurrentSails = Given(v, ValueRanges::kTurnRate, "turn rate");
}
void ShipMovementComponent::SetSpeedFactor(float f) { m_fSpeedFactor = Given(f, ValueRanges::kFactor, "speed factor"); }
void ShipMovementComponent::SetTurnFactor(float f) { m_fTurnFactor = Given(f, ValueRanges::kFactor, "turn factor"); }
void ShipMovementComponent::SetBoostTime(float seconds) {
  m_fBoostTime = Given(seconds, ValueRanges::kSecondsLeft, "boost time");
}
void ShipMovementComponent::SetPhysicsHoldTime(float seconds) {
  m_fPhysicsHoldTime = Given(seconds, ValueRanges::kSecondsLeft, "physics hold time");
}
