// Ship AI: decisions by mode, the attack run, broadsides, collision avoidance, sails,
// lifetime, the script and the saved block.
#include "components/AIShipComponent.h"

#include "components/CannonObserverComponent.h"
#include "components/NoiseListenerComponent.h"
#include "components/ShipPathComponent.h"
#include "core/ComponentMessages.h"
#include "core/GameManager.h"
#include "entities/Nation.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/TownEntity.h"
#include "Managers/BattleManager.h"
#include "Managers/PauseManager.h"
#include "Managers/SaveGameManager.h"
#include "util/ArchiveLimits.h"
#include "util/ValueRanges.h"
#include "util/MathTools.h"
#include "util/RaycastCanSee.h"
#include "util/RaycastClosest.h"

#include "engine/Vision.h"
#include "engine/base/VArchive.h"
#include "engine/base/VarTable.h"
#include "engine/core/IVisPhysicsObject.h"
#include "engine/core/VScriptManager.h"
#include "engine/physics/vPhysXModule.h"

#include <algorithm>
#include <iterator>

namespace {
// Version written into each saved block. The reader takes fields by version: 2 brings the core
// state and the script name, 3 the coward flag, 4 the life time and the removal flag, and 5 the
// attack nation.
const char kBlockVersion = 5;
const char kBlockName[] = "AIShipComponent";
// Mode orders without a stored name.
const int kMsgModeIdle = 26;
const int kMsgModeSailing = 27;
const int kMsgModeGotoTown = 28;
// Handled before the switch in MessageFunction, because its first parameter points to a
// NoiseListenerComponent::HeardNoise record instead of carrying a plain value.
const int kMsgNoiseHeard = 300;
// Script file names are bounded like the editor's text fields.
const int kMaxScriptName = 1024;

// The player's nation.
const int kPlayerNation = 1;

// A fight is over when nothing hostile is nearer than this.
const float kFightRange = 150.0f;
// Attack run: start within, give up beyond, turn away within, and come back beyond.
const float kRunStart = 60.0f;
// The gap between kRunStart and kRunGiveUp keeps the run from flickering. A ship 65 away stays in
// whichever approach state it already has.
const float kRunGiveUp = 70.0f;
// Likewise, 8 enters the turn-away state and 12 leaves it, so a ship at 10 keeps its current
// state.
const float kTooClose = 8.0f;
const float kCloseEnough = 12.0f;
// The run aims this far ahead of the target's bow.
const float kLeadAhead = 8.0f;
// Broadside sector: reach and spread in degrees.
const float kBroadsideRange = 70.0f;
// FireCheck passes both values to BattleManager::GetShipsInsideTwoSectors for each broadside.
const float kBroadsideAngle = 12.0f;
// An escort keeps this far short of the ship it follows.
const float kEscortGap = 15.0f;
// Town approach: the berth lies this far off the town's right side.
const float kTownBerth = 25.0f;

// Sails by target distance: an escort stops below, sails full from; others full from.
const float kEscortStop = 23.0f;
// Worked example for an escort (hold fire): at distance 20 it lowers its sails (0), at 26 it sets
// battle sails (1), and at 30 or more it sets full sails (2).
const float kEscortFull = 30.0f;
// For any other target, at 24 the ship sets battle sails and at 25 full sails.
const float kChaseFull = 25.0f;

// Avoidance: one probe's turn lasts this long; each step turns this many degrees.
const float kAvoidTime = 0.1f;
// States 1 and 2 turn by the full kAvoidTurn. States 3 and 4 turn by a part of it that grows as
// the free water shrinks.
const float kAvoidTurn = 10.0f;
// While avoiding on a path, its next node moves ahead and aside of the ship.
const float kNodeAhead = 38.0f;
// The aside offset is scaled by a factor between 0.5 and 1 in AvoidCollision. With a free-water
// ratio of 0.3 the node lands 38 ahead and 12.6 aside.
const float kNodeAside = 18.0f;
// Probe points (times the speed factor) ahead and aside of the ship; hits on a ship
// count where it will be.
const float kProbeAhead = 28.0f;
// At a speed factor of 1.0 the far probes sit 28 ahead and 10 to each side. At 1.5 they sit 42
// ahead and 15 aside.
const float kProbeAheadAside = 10.0f;
const float kProbeBeam = 2.0f;
const float kProbeBeamAside = 15.0f;
const float kProbeRaise = 1.0f;
// A ship that is hit is counted at the point kShipLead ahead along its own forward axis, not at
// the point where the ray struck it.
const float kShipLead = 50.0f;
// The physics speed that makes the probe reach 1.0 times its length (capped at 1.5).
const float kProbeSpeedUnit = 60.0f;

// Column 0 of the rotation matrix is used as the bow direction. FireCheck treats +Side as the left
// broadside.
VisVector_cl Forward(const VisObject3D_cl* object) { return object->GetRotationMatrix().GetColumn(0); }
VisVector_cl Side(const VisObject3D_cl* object) { return object->GetRotationMatrix().GetColumn(1); }

// Distance in the plane, so differences in height never change the ranges used here.
float PlaneDistance(const VisVector_cl& a, const VisVector_cl& b) { return a.GetDistance2D(b); }

// Reports false when no PauseManager instance exists.
bool IsPaused() {
  return PauseManager::HasInstance() && PauseManager::GetInstance()->IsAnyPaused();
}

// 1.0 (ready) without an observer.
float GroupState(const ShipEntity* ship, CannonGroup group) {
  // A ship without an observer counts as loaded, so both broadsides may fire whenever a target is
  // in their sector.
  const CannonObserverComponent* observer = ship->Components<CannonObserverComponent>();
  return observer ? observer->GetCannonGroupState(group) : 1.0f;
}

ShipEntity* AsShip(VisTypedEngineObject_cl* object) {
  // Returns null for a null object or for any object that is not a ShipEntity.
  return object && object->IsOfType(ShipEntity::GetClassTypeId()) ? static_cast<ShipEntity*>(object) : nullptr;
}

// True if the list holds any non-null ship other than self whose nation matches. A negative nation
// matches every nation.
bool HasListed(const DynArray_cl<ShipEntity*>& ships, const ShipEntity* self, int nation) {
  for (unsigned i = 0, used = ships.GetValidSize(); i < used; ++i) {
    const ShipEntity* ship = ships.Get(i);
    if (ship && ship != self && (nation < 0 || ship->GetNation() == nation)) return true;
  }
  return false;
}
}  // namespace

V_IMPLEMENT_DYNCREATE_VARS(AIShipComponent, BaseComponent, &AIShipComponent::BuildVarList)

void AIShipComponent::BuildVarList(VARTABLE& t) {
  // Both fields show in the editor. With m_bTryPreventCollision false, AvoidCollision returns the
  // heading untouched and never probes.
  V_DEFINE_VAR(t, AIShipComponent, m_bTryPreventCollision, VULPTYPE_BOOL, "Disable the ships collision detection",
               "TRUE", nullptr);
  VAR_TEXT(t, AIShipComponent, m_sScriptFile, VULPTYPE_SCRIPT_FILE, "Script for this AI ship", "");
}

// Half of the AI captains are cowards.
AIShipComponent::AIShipComponent() : m_bCoward(MathTools::RandomFloat() < 0.5f) {
  // Registered already in the constructor, so a destroyed target ship is dropped even before an
  // owner is set. The destructor removes this registration.
  ShipEntity::OnShipDestroyed.RegisterCallback(this);
}

AIShipComponent::~AIShipComponent() {
  // All three callbacks are removed here, because any of them may still be registered when the
  // component goes.
  Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
  ShipEntity::OnShipDestroyed.DeregisterCallback(this);
  GameManager::Callbacks.OnEntityDestroyed.DeregisterCallback(this);
}

void AIShipComponent::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data) return;
  if (data->m_pSender == &Vision::Callbacks.OnUpdateSceneBegin) {
    Update();
    return;
  }
  const VisBaseEntity_cl* gone = static_cast<BaseEntityDataObject*>(data)->m_pEntity;
  if (data->m_pSender == &ShipEntity::OnShipDestroyed) {
    // The pointer is only compared, never dereferenced, so a target that is already gone is
    // cleared without being touched.
    if (m_pTargetShip && static_cast<VisBaseEntity_cl*>(m_pTargetShip) == gone) m_pTargetShip = nullptr;
  } else if (data->m_pSender == &GameManager::Callbacks.OnEntityDestroyed) {
    // Clearing through SetTargetTown also deregisters the entity-destroyed callback, which is only
    // wanted while a town is held.
    if (m_pTargetTown && static_cast<VisBaseEntity_cl*>(m_pTargetTown) == gone) SetTargetTown(nullptr);
  }
}

int AIShipComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) {
  if (!BaseComponent::CanAttachToObject(object, reason)) return 0;
  // Attaching needs both the base component's consent and ShipEntity's check of the owner.
  return ShipEntity::AcceptsComponentOwner(object, reason);
}

void AIShipComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  BaseComponent::SetOwner(owner);
  if (owner) {
    // Per-frame updates start only once there is an owner. LoadScript also needs the owner, so the
    // script is made here.
    Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this);
    LoadScript();
  } else {
    Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
  }
}

// Null when the owner is missing or is not a ship. Update checks for this before doing anything
// else.
ShipEntity* AIShipComponent::GetShip() const { return AsShip(m_pOwner); }

ShipPathComponent* AIShipComponent::GetPath() const {
  return m_pOwner ? m_pOwner->Components<ShipPathComponent>() : nullptr;
}

void AIShipComponent::SetLifeTime(float seconds) {
  // The value goes through ValueRanges::Given against the seconds-left range before it is stored.
  m_fLifeTime = ValueRanges::Given(seconds, ValueRanges::kSecondsLeft, kBlockName, "life time");
}

void AIShipComponent::SetAIMode(int mode) {
  m_iMode = mode;
  // Only the idle order clears the attack nation to -1, which means "any hostile". The direct mode
  // messages below keep whatever nation was set before.
  if (mode == AIMODE_IDLE) m_iAttackTargetNation = -1;
}

void AIShipComponent::MessageFunction(int id, INT_PTR p1, INT_PTR) {
  if (id == kMsgNoiseHeard) {
    OnNoiseHeard(p1);
    return;
  }
  switch (id) {
    case VIS_MSG_USER_SHIP_MODE_ATTACK: m_iMode = AIMODE_ATTACK; break;
    case VIS_MSG_USER_SHIP_MODE_HOLD_FIRE: m_iMode = AIMODE_HOLD_FIRE; break;
    case VIS_MSG_USER_SHIP_MODE_FLEE: m_iMode = AIMODE_FLEE; break;
    case VIS_MSG_USER_SHIP_SINK: m_bActive = false; break;
    case VIS_MSG_USER_SHIP_DIES:
      // The first parameter carries the dying ship. Only the held target is cleared by this
      // message.
      if (p1 && reinterpret_cast<ShipEntity*>(p1) == m_pTargetShip) m_pTargetShip = nullptr;
      break;
    case kMsgModeIdle: SetAIMode(AIMODE_IDLE); break;
    case kMsgModeSailing: m_iMode = AIMODE_SAILING; break;
    case kMsgModeGotoTown: m_iMode = AIMODE_GOTO_TOWN; break;
    default: break;
  }
}

// The fight of a ship of the own nation that made itself heard becomes this one's.
void AIShipComponent::OnNoiseHeard(INT_PTR p1) {
  // Noises are ignored unless a battle is running.
  if (!p1 || !BattleManager::GetInstance()->IsBattleActive()) return;
  const auto* noise = reinterpret_cast<const NoiseListenerComponent::HeardNoise*>(p1);
  ShipEntity* source = AsShip(noise->source);
  ShipEntity* ship = GetShip();
  // Only a ship of the same nation makes this one join in. The negated test also rejects a volume
  // that is NaN.
  if (!source || !ship || source->GetNation() != ship->GetNation() || !(noise->volume > 0.0f)) return;
  const AIShipComponent* other = source->Components<AIShipComponent>();
  // A ship already attacking the player keeps that target. Otherwise it takes over the calling
  // ship's attack nation; when the caller has no AI component, the nation stays as it was.
  if (other && !(m_iMode == AIMODE_ATTACK && m_iAttackTargetNation == kPlayerNation))
    m_iAttackTargetNation = other->GetAttackTargetNation();
  m_iMode = AIMODE_ATTACK;
}

// ---- per frame ---------------------------------------------------------------------

void AIShipComponent::Update() {
  // The target is dropped first, before any mode logic can follow a ship that is marked removed.
  if (m_pTargetShip && m_pTargetShip->IsMarkedRemoved()) m_pTargetShip = nullptr;
  ShipEntity* ship = GetShip();
  if (!ship || !m_bActive) return;
  // While paused no timer advances. Only a target whose hull is down to zero is let go.
  if (IsPaused()) {
    const ShipStats* targetStats = m_pTargetShip ? m_pTargetShip->GetStats() : nullptr;
    if (targetStats && targetStats->GetHull().GetCurrent() <= 0) m_pTargetShip = nullptr;
    return;
  }
  if (ship->IsMarkedRemoved() || !ship->GetStats()) return;
  const float dt = Vision::Timer.GetTimeDifference();

  // m_fSinceDecision adds up the real time since the last decision. Decide gets that sum, so its
  // timers run by elapsed time rather than by the interval.
  m_fSinceDecision += dt;
  m_fDecisionTimer -= dt;
  if (m_fDecisionTimer <= 0.0f) {
    m_fDecisionTimer = DECISION_INTERVAL;
    const float elapsed = m_fSinceDecision;
    m_fSinceDecision = 0.0f;
    const float heading = Decide(elapsed);
    // The message is sent only when the heading changes, and it carries the address of m_fHeading,
    // not a copy of the value.
    if (heading != m_fHeading) {
      m_fHeading = heading;
      ship->SendMsg(VIS_MSG_USER_SHIP_SETTARGETHEADING, reinterpret_cast<INT_PTR>(&m_fHeading), 0);
    }
  }
  // The decision may have sent the ship into town.
  if (ship->IsMarkedRemoved()) return;

  // 0 means no sails, 1 battle sails and 2 full sails, in the order of kSailMessages.
  const int sails = CalcSailMode();
  if (sails != m_iSailMode) {
    m_iSailMode = sails;
    static const int kSailMessages[] = {VIS_MSG_USER_SHIP_NOSAILS, VIS_MSG_USER_SHIP_BATTLESAILS,
                                        VIS_MSG_USER_SHIP_FULLSAILS};
    if (sails >= 0 && sails <= 2) ship->SendMsg(kSailMessages[sails], 0, 0);
  }

  // Only ships flagged as removable count down to removal.
  if (m_iCanRemove) UpdateLifetime(dt);
}

// A removable ship lives while the main camera sees it, and LIFETIME seconds after.
void AIShipComponent::UpdateLifetime(float dt) {
  ShipEntity* ship = GetShip();
  // Each frame in which the ship was seen resets the countdown, so it only runs out while the ship
  // is unseen.
  if (ship->WasVisibleInAnyLastFrame()) m_fLifeTime = LIFETIME;
  m_fLifeTime -= dt;
  if (m_fLifeTime >= 0.0f) return;
  if (!ship->IsMarkedRemoved()) ship->Remove();
  // After the removal, the ship-dies message goes out with the ship as its first parameter. This
  // clears it as a target for any AI that holds it.
  Vision::Game.SendMsg(ship, VIS_MSG_USER_SHIP_DIES, reinterpret_cast<INT_PTR>(ship), 0);
}

float AIShipComponent::Decide(float elapsed) {
  ShipEntity* ship = GetShip();
  BattleManager* battle = BattleManager::GetInstance();
  const VisVector_cl& position = ship->GetPosition();
  const int nation = ship->GetNation();
  float heading = m_fHeading;

  switch (m_iMode) {
    case AIMODE_ATTACK: {
      // The target is picked (or kept) first, so the approach and the broadsides both work on the
      // same ship this decision.
      m_pTargetShip = SelectTargetShip(m_iAttackTargetNation, elapsed);
      heading = ApproachTarget(heading);
      FireCheck(m_iAttackTargetNation);
      bool over = false;
      // A negative attack nation ends the fight once no hostile is within kFightRange. A set
      // nation ends it once no ship of that nation is that close.
      if (m_iAttackTargetNation < 0) {
        over = !battle->AnyHostileEnemiesInRange(position, kFightRange, nation);
      } else {
        over = !battle->HasClosestShipNearerThan(position, m_iAttackTargetNation, kFightRange);
      }
      if (over) {
        SetAIMode(AIMODE_IDLE);
        // The path component is updated when the fight ends, so the ship returns to its path.
        if (ShipPathComponent* path = GetPath()) path->UpdateOwner();
        break;
      }
      const Hitpoints& hull = ship->GetStats()->GetHull();
      // Worked example: with a maximum hull of 200, a coward flees once the hull is at 20 or less.
      // A maximum of zero never triggers fleeing.
      if (m_bCoward && hull.GetMaximum() > 0 && hull.GetCurrent() <= hull.GetMaximum() / 10) m_iMode = AIMODE_FLEE;
      break;
    }
    case AIMODE_HOLD_FIRE: {
      const Nation* own = GameManager::GetInstance()->GetPlayerNation();
      m_pTargetShip = own ? own->GetPlayerShip() : nullptr;
      // With no player ship to escort, the escort flees instead.
      if (!m_pTargetShip) {
        m_iMode = AIMODE_FLEE;
        break;
      }
      const VisVector_cl& target = m_pTargetShip->GetPosition();
      const float d = PlaneDistance(target, position);
      // The steering point lies kEscortGap short of the player ship along the line from this ship.
      // For example, at d = 40 it lies 25 from this ship. The d > 0 test keeps the division safe.
      if (d > 0.0f) {
        VisVector_cl toward = target - position;
        toward.z = 0.0f;
        heading = CalculateHeadingTo(target - toward * (kEscortGap / d));
      } else {
        heading = CalculateHeadingTo(target);
      }
      break;
    }
    case AIMODE_FLEE: {
      m_pTargetShip = nullptr;
      // Standing on the enemies' centre there is no way away from it: the course holds.
      const VisVector_cl centre = battle->CalculateEnemyCenter(nation);
      // Adding 180 turns the heading from the enemy centre straight away from it.
      if (centre.x != position.x || centre.y != position.y) heading = CalculateHeadingTo(centre) + 180.0f;
      // While fleeing, either broadside still fires at any hostile that crosses its sector.
      FireCheck(-1);
      break;
    }
    case AIMODE_GOTO_TOWN:
      if (ShipPathComponent* path = GetPath()) {
        // The path is done when it is not being followed or its last node is reached. With no town
        // the ship only acts on this if the path loops, by reversing it; with a town the ship goes
        // idle and enters the town.
        if (!path->IsFollowingPath() || path->IsNodeReached(path->GetLastNode())) {
          if (!m_pTargetTown) {
            if (path->IsLooping()) path->ReversePath();
          } else {
            SetAIMode(AIMODE_IDLE);
            EnterTown();
          }
        }
        heading = CalculateHeadingTo(path->GetNextPosition());
      }
      break;
    case AIMODE_SAILING:
      if (ShipPathComponent* path = GetPath()) {
        // A path component with no path set still steers to its next position. A path that is
        // finished or no longer followed ends sailing.
        if (!path->GetPath() || (path->IsFollowingPath() && !path->IsNodeReached(path->GetLastNode())))
          heading = CalculateHeadingTo(path->GetNextPosition());
        else
          SetAIMode(AIMODE_IDLE);
      }
      break;
    case AIMODE_IDLE:
    default:
      m_pTargetShip = nullptr;
      break;
  }
  // Entering a town may have removed the ship, and then no avoidance probe is cast.
  if (ship->IsMarkedRemoved()) return heading;
  return AvoidCollision(heading, elapsed);
}

ShipEntity* AIShipComponent::SelectTargetShip(int nation) {
  // Uses the frame's time difference as the elapsed time.
  return SelectTargetShip(nation, Vision::Timer.GetTimeDifference());
}

ShipEntity* AIShipComponent::SelectTargetShip(int nation, float elapsed) {
  m_fTargetTimer -= elapsed;
  // Between re-picks the held target is kept, unless it has been marked removed.
  if (m_fTargetTimer > 0.0f) return m_pTargetShip && !m_pTargetShip->IsMarkedRemoved() ? m_pTargetShip : nullptr;
  // The next re-pick waits 0.5 seconds plus a random amount.
  m_fTargetTimer = 0.5f + MathTools::RandomFloat();
  ShipEntity* ship = GetShip();
  if (!ship) return nullptr;
  BattleManager* battle = BattleManager::GetInstance();
  // With a set nation the closest ship of that nation is chosen, whether or not it is hostile.
  if (nation > -1) return battle->GetClosestShip(ship->GetPosition(), nation);
  return battle->GetClosestHostileShip(ship->GetPosition(), ship->GetNation());
}

// Far: straight at the target. On the run: alongside the target's bow, the side
// offset picking the broadside; once a side has fired and is reloading the run may
// change sides. Too close: away until there is room.
float AIShipComponent::ApproachTarget(float heading) {
  if (!m_pTargetShip) return heading;
  ShipEntity* ship = GetShip();
  const VisVector_cl& target = m_pTargetShip->GetPosition();
  const float d = PlaneDistance(target, ship->GetPosition());
  // Every state starts from the heading straight at the target. The run state replaces it, and the
  // turn-away state reverses it.
  heading = CalculateHeadingTo(target);
  switch (m_iApproachState) {
    case 0:
      if (d < kRunStart) m_iApproachState = 1;
      break;
    case 1:
      if (d > kRunGiveUp)
        m_iApproachState = 0;
      else if (d < kTooClose)
        m_iApproachState = 2;
      // Once a broadside has fired and either side is reloading, a random draw above 50 moves the
      // run to the target's other side, and the fired flag is cleared.
      if (m_bFired && (GroupState(ship, CANNON_GROUP_LEFT) < 1.0f || GroupState(ship, CANNON_GROUP_RIGHT) < 1.0f)) {
        if (MathTools::RandomInt(0, 100) > 50) m_fSideOffset = -m_fSideOffset;
        m_bFired = false;
      }
      // The ship aims kLeadAhead ahead of the target's bow, turned by m_fSideOffset, which sets
      // which broadside faces the target.
      heading = CalculateHeadingTo(target + Forward(m_pTargetShip) * kLeadAhead) + m_fSideOffset;
      break;
    case 2:
      if (d > kCloseEnough) m_iApproachState = 1;
      // The ship heads straight away from the target until it is more than kCloseEnough off.
      heading += 180.0f;
      break;
    default:
      break;
  }
  return heading;
}

// Each broadside fires at a wanted ship in its sector unless a ship of the own side
// is there too, and only when it is loaded.
void AIShipComponent::FireCheck(int nation) {
  ShipEntity* ship = GetShip();
  BattleManager* battle = BattleManager::GetInstance();
  const VisVector_cl& position = ship->GetPosition();
  const int own = ship->GetNation();
  struct Broadside {
    float sign;
    int message;
    CannonGroup group;
  };
  static const Broadside kSides[] = {{1.0f, VIS_MSG_USER_CANNON_IGNITE_LEFT, CANNON_GROUP_LEFT},
                                     {-1.0f, VIS_MSG_USER_CANNON_IGNITE_RIGHT, CANNON_GROUP_RIGHT}};
  // Both broadsides' sectors come from one walk over the ships: igniting one side
  // moves no ship, so the other side's answer is the same before and after.
  const VisVector_cl left = Side(ship) * kSides[0].sign, right = Side(ship) * kSides[1].sign;
  // Index 0 is the left broadside and index 1 the right, matching kSides.
  bool wantedBy[2] = {false, false}, friendlyBy[2] = {false, false};
  // With no set nation, the enemy and friendly sectors are judged relative to this ship's own
  // nation.
  if (nation < 0) {
    DynArray_cl<ShipEntity*> enemies[2], friends[2];
    battle->GetShipsInsideTwoSectors(position, left, right, kBroadsideRange, kBroadsideAngle, &enemies[0],
                                     &enemies[1], own, BattleManager::SECTOR_ENEMY);
    battle->GetShipsInsideTwoSectors(position, left, right, kBroadsideRange, kBroadsideAngle, &friends[0],
                                     &friends[1], own, BattleManager::SECTOR_FRIENDLY);
    for (int i = 0; i < 2; ++i) {
      wantedBy[i] = HasListed(enemies[i], ship, -1);
      friendlyBy[i] = HasListed(friends[i], ship, -1);
    }
  } else {
    // With a set nation, one query returns every ship in the sectors. The wanted and friendly
    // flags are then split out by nation.
    DynArray_cl<ShipEntity*> all[2];
    battle->GetShipsInsideTwoSectors(position, left, right, kBroadsideRange, kBroadsideAngle, &all[0], &all[1], 0,
                                     BattleManager::SECTOR_FRIENDLY | BattleManager::SECTOR_ENEMY);
    for (int i = 0; i < 2; ++i) {
      wantedBy[i] = HasListed(all[i], ship, nation);
      friendlyBy[i] = HasListed(all[i], ship, own);
    }
  }
  for (int i = 0; i < 2; ++i) {
    const Broadside& side = kSides[i];
    const bool wanted = wantedBy[i], friendly = friendlyBy[i];
    // A broadside fires only at a wanted ship, with no ship of the own nation in its sector, and
    // when its group state is at least 1.0.
    if (wanted && !friendly && GroupState(ship, side.group) >= 1.0f) {
      ship->SendMsg(side.message, 1, 0);
      // ApproachTarget reads this flag to decide whether to change sides.
      m_bFired = true;
    }
  }
}

int AIShipComponent::CalcSailMode() const {
  // Path modes always use full sails, and none of the later overrides apply to them.
  if (m_iMode == AIMODE_GOTO_TOWN || m_iMode == AIMODE_SAILING) return 2;
  int sails = m_iMode == AIMODE_FLEE ? 2 : 0;
  const ShipEntity* ship = GetShip();
  if (m_pTargetShip && ship) {
    const float d = PlaneDistance(m_pTargetShip->GetPosition(), ship->GetPosition());
    if (m_iMode == AIMODE_HOLD_FIRE)
      sails = d < kEscortStop ? 0 : (d >= kEscortFull ? 2 : 1);
    else
      sails = d >= kChaseFull ? 2 : 1;
    // Worked example: attacking at d = 30 gives full sails, but during avoidance the ship drops to
    // battle sails.
    if (sails == 2 && m_iAvoidanceState != 0) sails = 1;
  } else if (m_iMode == AIMODE_FLEE && sails == 2 && m_iAvoidanceState != 0) {
    sails = 1;
  }
  // State 5 (blocked equally on both sides) forces battle sails, even when an earlier step chose
  // none.
  if (m_iAvoidanceState == 5) sails = 1;
  // Idle always means no sails, and this check comes last so it overrides every earlier choice.
  if (m_iMode == AIMODE_IDLE) sails = 0;
  return sails;
}

float AIShipComponent::CalculateHeadingTo(const VisVector_cl& point) const {
  const ShipEntity* ship = GetShip();
  if (!ship) return m_fHeading;
  const VisVector_cl& from = ship->GetPosition();
  // When the point lies straight above or below the ship, there is no direction in the plane, so
  // the current heading is kept.
  if (from.x == point.x && from.y == point.y) return m_fHeading;
  VisMatrix3x3_cl look;
  VisMath_cl::MatrixLookAt(look, from, point, VisVector_cl(0, 0, 1));
  // The x Euler angle of a look-at matrix is used as the heading. The offsets added elsewhere
  // (180, kAvoidTurn) treat it as degrees.
  return VisMath_cl::MatrixToEuler(look).x;
}

// ---- collision avoidance -----------------------------------------------------------

// While the last probe's turn lasts, the ship turns away from the side that is
// blocked (less the more open the water ahead); then the water ahead is probed.
float AIShipComponent::AvoidCollision(float heading, float elapsed) {
  if (!m_bTryPreventCollision) return heading;
  ShipEntity* ship = GetShip();
  if (m_fAvoidanceTimer > 0.0f) {
    m_fAvoidanceTimer -= elapsed;
    // k lies between 0.5 and 1 and q between 0.1 and 1. For a free-water ratio of 0.3 both are
    // 0.7, so states 3 and 4 turn by 7 degrees.
    const float k = std::max(1.0f - m_fFreeWaterRatio, 0.5f);
    const float q = 1.0f - std::min(m_fFreeWaterRatio, 0.9f);
    const VisVector_cl& position = ship->GetPosition();
    const float ahead = CalculateHeadingTo(position + Forward(ship));
    float aside = 0.0f;
    switch (m_iAvoidanceState) {
      // States 1 and 2 also move the path node aside. Land states 3 and 4 only turn. State 5 keeps
      // the heading from Decide.
      case 1: heading = ahead + kAvoidTurn; aside = 1.0f; break;
      case 2: heading = ahead - kAvoidTurn; aside = -1.0f; break;
      case 3: heading = ahead + q * kAvoidTurn; break;
      case 4: heading = ahead - q * kAvoidTurn; break;
      default: break;
    }
    ShipPathComponent* path = GetPath();
    if (aside != 0.0f && path && path->IsFollowingPath())
      path->SetCurrentNodePosition(position + Forward(ship) * kNodeAhead + Side(ship) * (aside * kNodeAside * k));
  }
  // Probing happens on every decision, even while an earlier turn is still running. Any non-zero
  // result restarts the turn at kAvoidTime.
  m_iAvoidanceState = ProbeObstacles();
  if (m_iAvoidanceState != 0) m_fAvoidanceTimer = kAvoidTime;
  return heading;
}

int AIShipComponent::ProbeObstacles() {
  ShipEntity* ship = GetShip();
  float speed = 1.0f;
  // Worked example: a velocity of 75 gives a factor of 1.25, while 30 is raised to 1.0 and 120 is
  // capped at 1.5.
  if (const IVisPhysicsObject_cl* physics = ship->GetPhysicsObject())
    speed = std::clamp(physics->GetVelocity().GetLength() / kProbeSpeedUnit, 1.0f, 1.5f);
  const VisVector_cl& position = ship->GetPosition();
  const VisVector_cl origin = position + VisVector_cl(0, 0, kProbeRaise);
  const VisVector_cl forward = Forward(ship);
  const VisVector_cl side = Side(ship);
  // These two points, one unit to each side, decide which side a hit lies nearer.
  const VisVector_cl plusPoint = position + side;
  const VisVector_cl minusPoint = position - side;
  struct Probe {
    VisVector_cl point;
    bool plus;
  };
  // Two probes reach far ahead and two reach abeam. The second of each pair lies on the plus side.
  const Probe probes[] = {
      {origin + forward * (kProbeAhead * speed) - side * (kProbeAheadAside * speed), false},
      {origin + forward * (kProbeAhead * speed) + side * (kProbeAheadAside * speed), true},
      {origin + forward * (kProbeBeam * speed) - side * (kProbeBeamAside * speed), false},
      {origin + forward * (kProbeBeam * speed) + side * (kProbeBeamAside * speed), true},
  };
  m_iPlusSideCount = 0;
  m_iMinusSideCount = 0;
  // The free-water ratio starts at fully open. Each ray hit can only lower it.
  m_fFreeWaterRatio = 1.0f;

  // A hit counts for the side it lies nearer; a ship counts where it is heading.
  vPhysXModule* physics = vPhysXModule::GetInstance();
  // Every ray starts at the raised origin, skips this ship, and stops at entities, static geometry
  // and terrain.
  auto aim = [&](RaycastClosest& ray, const VisVector_cl& to) {
    ray.vRayStart = origin;
    ray.vRayEnd = to;
    ray.vRayStart.w = ray.vRayEnd.w = 1.0f;
    ray.pIgnoreEntity = ship;
    ray.iBlockMask = RaycastCanSee::BLOCK_ENTITIES | RaycastCanSee::BLOCK_STATIC_GEOMETRY | RaycastCanSee::BLOCK_TERRAIN;
  };
  auto count = [&](const RaycastClosest& ray) {
    if (!ray.bHit) return;
    // Worked example: a hit at 0.4 of a ray's length lowers the ratio to 0.4.
    m_fFreeWaterRatio = std::min(m_fFreeWaterRatio, ray.closestHit.fHitFraction);
    VisVector_cl at = ray.vHitPoint;
    if (const ShipEntity* other = AsShip(ray.pHitEntity)) at = other->GetPosition() + Forward(other) * kShipLead;
    if (at.GetDistanceSqr(plusPoint) < at.GetDistanceSqr(minusPoint))
      ++m_iPlusSideCount;
    else
      ++m_iMinusSideCount;
  };
  if (physics) {
    // Cast together: the four share one walk of the broadphase.
    RaycastClosest rays[std::size(probes)];
    VisPhysicsRaycastBase_cl* queries[std::size(probes)];
    for (size_t i = 0; i < std::size(probes); ++i) {
      aim(rays[i], probes[i].point);
      queries[i] = &rays[i];
    }
    physics->PerformRaycasts(queries, (int)std::size(probes));
    for (const RaycastClosest& ray : rays) count(ray);
  }

  // The ray count is noted here so that any later rise can be put down to terrain.
  const int byRays = m_iPlusSideCount + m_iMinusSideCount;
  BattleManager* battle = BattleManager::GetInstance();
  for (const Probe& probe : probes) {
    // A probe point whose terrain height is above zero counts as land on its side. A NaN height is
    // skipped.
    if (!(battle->GetTerrainHeight(probe.point, true) > 0.0f)) continue;
    if (probe.plus)
      ++m_iPlusSideCount;
    else
      ++m_iMinusSideCount;
  }
  // The land flag is set when any terrain probe counted. It turns results 1 and 2 into the smaller
  // turns 3 and 4.
  const bool land = m_iPlusSideCount + m_iMinusSideCount > byRays;
  // A tie is settled by what lies straight ahead.
  if (m_iPlusSideCount == m_iMinusSideCount && physics) {
    RaycastClosest ray;
    aim(ray, origin + forward * (kProbeAhead * speed));
    physics->PerformRaycast(&ray);
    count(ray);
  }

  // More hits on the plus side give result 2 (or 4 with land), which AvoidCollision answers by
  // turning toward minus.
  if (m_iPlusSideCount > m_iMinusSideCount) return land ? 4 : 2;
  if (m_iMinusSideCount > m_iPlusSideCount) return land ? 3 : 1;
  // An equal, non-zero count gives result 5. No hits at all gives 0.
  return m_iPlusSideCount != 0 ? 5 : 0;
}

// ---- towns, targets and attack decisions --------------------------------------------

void AIShipComponent::SetTargetTown(TownEntity* town) {
  m_pTargetTown = town;
  // Every entity that goes is looked at only while a town is held.
  if (town)
    GameManager::Callbacks.OnEntityDestroyed.RegisterCallback(this);
  else
    GameManager::Callbacks.OnEntityDestroyed.DeregisterCallback(this);
  ShipPathComponent* path = GetPath();
  // The path goes to a berth kTownBerth from the town along the town's -Side axis, and is made
  // with notify set.
  if (town && path) path->MakePathTo(town->GetPosition() - Side(town) * kTownBerth, true);
}

void AIShipComponent::EnterTown() {
  ShipEntity* ship = GetShip();
  if (!m_pTargetTown || !ship) return;
  // A ship of the player's nation records the town as its location and is removed. Any other ship
  // turns back along its path.
  if (ship->GetNation() == kPlayerNation) {
    if (ShipStats* stats = ship->GetStats()) stats->SetLocation(m_pTargetTown->GetEntityKey());
    if (!ship->IsMarkedRemoved()) ship->Remove();
    return;
  }
  if (ShipPathComponent* path = GetPath()) path->ReversePath();
}

void AIShipComponent::SetTargetEntity(VisBaseEntity_cl* entity, bool notify) {
  // Only a ship becomes the attack target, but any entity gets a path made to it.
  if (ShipEntity* ship = AsShip(entity)) m_pTargetShip = ship;
  ShipPathComponent* path = GetPath();
  if (entity && path) path->MakePathTo(entity->GetPosition(), notify);
}

void AIShipComponent::MakeAttackDecision(float range, int chance) {
  if (m_iMode == AIMODE_ATTACK) return;
  ShipEntity* ship = GetShip();
  if (!ship) return;
  BattleManager* battle = BattleManager::GetInstance();
  const int nation = ship->GetNation();
  // m_bDecided is reset once no enemy is in range. So the roll below happens once each time
  // enemies come within range.
  if (!battle->AnyEnemiesInRange(ship->GetPosition(), range, nation)) {
    m_bDecided = false;
    return;
  }
  if (m_bDecided) return;
  // Worked example: with a chance of 30, a RandomInt draw below 30 starts the fight. A failed roll
  // still sets m_bDecided.
  if (MathTools::RandomInt(0, 100) < chance) {
    if (ShipEntity* enemy = battle->GetClosestHostileShip(ship->GetPosition(), nation)) {
      if (AIShipComponent* other = enemy->Components<AIShipComponent>()) {
        // The chosen enemy, if it has an AI, is set to attack this ship's nation in return.
        other->SetAttackTargetNation(nation);
        other->SetAIMode(AIMODE_ATTACK);
      }
      m_iAttackTargetNation = enemy->GetNation();
      m_iMode = AIMODE_ATTACK;
    }
  }
  m_bDecided = true;
}

// ---- script ----------------------------------------------------------------------

void AIShipComponent::SetScript(const char* file) {
  // A null name is stored as empty, which LoadScript skips.
  m_sScriptFile = file ? file : "";
  LoadScript();
}

void AIShipComponent::LoadScript() {
  if (m_sScriptFile.IsEmpty() || !m_pOwner) return;
  // In the editor the script runs only while the game is being played there.
  if (Vision::Editor.IsInEditor() && !Vision::Editor.IsPlayingTheGame()) return;
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  if (!scripts) return;
  // Any script instance already on the owner is removed before the new one is made. If making it
  // fails, the owner is left with none.
  scripts->RemoveScriptInstance(m_pOwner);
  if (IVScriptInstance* script = scripts->CreateScriptInstanceFromFile(m_sScriptFile.AsChar(), m_pOwner))
    scripts->SetScriptInstance(m_pOwner, script);
}

void AIShipComponent::RemoveScript() {
  m_sScriptFile.Reset();
  // The name is cleared first, so a later LoadScript does nothing.
  if (m_pOwner && Vision::GetScriptManager()) Vision::GetScriptManager()->RemoveScriptInstance(m_pOwner);
}

// ---- saved block -------------------------------------------------------------------

void AIShipComponent::Serialize(VArchive& ar) {
  BaseComponent::Serialize(ar);
  SerializeX(ar);
}

bool AIShipComponent::SerializeX(VArchive& ar) {
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kBlockVersion);
    // The read in the loading branch must follow this order field by field.
    ar << m_iSailMode << m_fHeading << m_fDecisionTimer << m_fTargetTimer << m_fAvoidanceTimer;
    ar << m_iApproachState << m_iMode << m_iAvoidanceState << m_bActive << m_bOnManualPath;
    ArchiveLimits::WriteString(ar, m_sScriptFile, kMaxScriptName, kBlockName, "script");
    ar << m_bCoward << m_fLifeTime << m_iCanRemove << m_iAttackTargetNation;
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }
  SavedBlockReader block(ar, kBlockName, kBlockVersion);
  if (!block.IsOpen()) return false;
  // The locals start from the current values, so fields that an older block lacks keep them.
  // Nothing is stored until the block ends well.
  decltype(m_iSailMode) sailMode = m_iSailMode;
  decltype(m_fHeading) heading = m_fHeading;
  decltype(m_fDecisionTimer) decisionTimer = m_fDecisionTimer;
  decltype(m_fTargetTimer) targetTimer = m_fTargetTimer;
  decltype(m_fAvoidanceTimer) avoidanceTimer = m_fAvoidanceTimer;
  decltype(m_iApproachState) approach = m_iApproachState;
  decltype(m_iMode) mode = m_iMode;
  decltype(m_iAvoidanceState) avoidance = m_iAvoidanceState;
  decltype(m_bActive) active = m_bActive;
  decltype(m_bOnManualPath) manualPath = m_bOnManualPath;
  decltype(m_bCoward) coward = m_bCoward;
  decltype(m_fLifeTime) lifeTime = m_fLifeTime;
  decltype(m_iCanRemove) canRemove = m_iCanRemove;
  decltype(m_iAttackTargetNation) attackNation = m_iAttackTargetNation;
  VString script;
  if (block.Has(2)) {
    ar >> sailMode >> heading >> decisionTimer >> targetTimer >> avoidanceTimer;
    ar >> approach >> mode >> avoidance >> active >> manualPath;
    // A script name that is too long or that is not a data file name fails the whole block.
    if (!ArchiveLimits::ReadString(ar, script, kMaxScriptName) ||
        !VFileHelper::IsDataFileName(script.AsChar(), "AIShipComponent"))
      return block.Fail();
  }
  if (block.Has(3)) ar >> coward;
  if (block.Has(4)) ar >> lifeTime >> canRemove;
  if (block.Has(5)) ar >> attackNation;
  // If the block fails to end, every member keeps its value from before the load.
  if (!block.End()) return false;
  m_bCoward = coward;
  // The saved life time is checked against the seconds-left range through ValueRanges::Saved.
  m_fLifeTime = ValueRanges::Saved(lifeTime, ValueRanges::kSecondsLeft, kBlockName, "life time");
  m_iCanRemove = canRemove;
  m_iAttackTargetNation = attackNation;
  // Fields from version 2 are applied only when present. The script is then loaded again from the
  // restored name.
  if (block.Has(2)) {
    m_iSailMode = sailMode;
    m_fHeading = heading;
    using ValueRanges::Saved;
    m_fDecisionTimer = Saved(decisionTimer, ValueRanges::kSecondsLeft, kBlockName, "decision timer");
    m_fTargetTimer = Saved(targetTimer, ValueRanges::kSecondsLeft, kBlockName, "target timer");
    m_fAvoidanceTimer = Saved(avoidanceTimer, ValueRanges::kSecondsLeft, kBlockName, "avoidance timer");
    m_iApproachState = approach;
    m_iMode = mode;
    m_iAvoidanceState = avoidance;
    m_bActive = active;
    m_bOnManualPath = manualPath;
    m_sScriptFile = script;
    LoadScript();
  }
  return true;
}
