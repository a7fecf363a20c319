// Birds: steering towards towns and the player's ship, and what they drop on them.
#include "entities/AnimalEntity.h"

#include "Managers/TownManager.h"
#include "core/GameManager.h"
#include "entities/TownEntity.h"
#include "util/MathTools.h"

#include "engine/Vision.h"
#include "engine/base/VisTimer.h"
#include "engine/core/VisAnimConfig.h"
#include "engine/core/VisParticleEffect.h"
#include "engine/core/VisParticleEffectFile.h"
#include "engine/core/VisParticleGroupManager.h"
#include "engine/core/VisSkeletalAnimControl.h"

// Registers the class for dynamic creation together with BuildVarList, so each field listed there
// can be set per instance from the variable table.
V_IMPLEMENT_DYNCREATE_VARS(AnimalEntity, BaseEntity, &AnimalEntity::BuildVarList)

void AnimalEntity::BuildVarList(VARTABLE& t) {
  // Each string default here matches the member initialiser in the header, so a changed default
  // belongs in both places.
  VAR_FLOAT(t, AnimalEntity, m_fTurnSpeed, "turning speed of animal", "10.0f");
  VAR_FLOAT(t, AnimalEntity, m_fSpeed, "moving speed of animal", "10.0f");
  VAR_FLOAT(t, AnimalEntity, m_fMaxTargetDistance, "max target distance", "500.0f");
  VAR_BOOL(t, AnimalEntity, m_bPooping, "If the animal lays a poop or not", "FALSE");
  VAR_FLOAT(t, AnimalEntity, m_fPoopCooldown, "Interval of pooping in seconds (when close to target)", "2.0f");
  VAR_BOOL(t, AnimalEntity, m_bFindNewTargets, "before pooping the bird finds a new target(player)", "TRUE");
}

// Registering here and deregistering in the destructor keeps the bird on the destruction callback
// list only while it exists; every entity destruction then reaches OnHandleCallback.
AnimalEntity::AnimalEntity() { GameManager::Callbacks.OnEntityDestroyed.RegisterCallback(this); }

AnimalEntity::~AnimalEntity() { GameManager::Callbacks.OnEntityDestroyed.DeregisterCallback(this); }

void AnimalEntity::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &GameManager::Callbacks.OnEntityDestroyed) {
    // The cast is valid only because the sender check passed. Clearing the raw pointer keeps
    // ThinkFunction from reading a destroyed target, and the next think picks a new one.
    if (static_cast<BaseEntityDataObject*>(data)->m_pEntity == m_pTarget) m_pTarget = nullptr;
    // Destruction events end here and do not reach the base handler.
    return;
  }
  BaseEntity::OnHandleCallback(data);
}

void AnimalEntity::InitFunction() {
  BaseEntity::InitFunction();
  CommonInit();
}

void AnimalEntity::CommonInit() {
  // The effect file is loaded only while the pointer is empty, so InitFunction and any later
  // CommonInit call share one load.
  if (!m_spPoopEffect) m_spPoopEffect = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(kPoopEffect);
}

void AnimalEntity::ThinkFunction() {
  if (IsInactive()) return;
  // A bird without a target tries once per think to get one; if the search also fails, the bird
  // does not move this frame.
  if (!m_pTarget) FindNewTarget();
  if (m_pTarget) {
    const VisVector_cl& at = GetPosition();
    const VisVector_cl& to = m_pTarget->GetPosition();
    const float dx = to.x - at.x, dy = to.y - at.y;
    // Squared distance in x-y only, so height is ignored: dx 24, dy 32 gives 576 + 1024 = 1600,
    // exactly 40 squared, which counts as close; dx 30, dy 30 gives 1800, which does not.
    if (dx * dx + dy * dy <= kCloseDistance * kCloseDistance) {
      // Because FindNewTarget falls back to the player when it draws the current target again, a
      // bird at a town can switch to the ship. An inactive pick leaves no target, and the move
      // below then does nothing.
      if (m_bFindNewTargets) FindNewTarget();
      if (m_bPooping) {
        // The timer counts down only while the bird is close. With the defaults, the first poop
        // comes after 2 seconds near a target and then one every 2 seconds.
        m_fPoopTimer -= Vision::Timer.GetTimeDifference();
        if (m_fPoopTimer <= 0.0f) Poop();
      }
    }
    // This overload steers in the x-y plane and flies level; it never climbs.
    MoveTowardsTarget();
  }
}

VisBaseEntity_cl* AnimalEntity::FindNewTarget() {
  VisBaseEntity_cl* pick = nullptr;
  GameManager* game = GameManager::GetInstance();
  const int location = game->GetLocation();
  // Towns are considered only at the location values 0 and 2; elsewhere the search goes straight
  // to the player.
  if (location == 0 || location == 2) {
    DynArray_cl<TownEntity*> towns;
    TownManager::GetInstance()->GetTownsWithinRange(GetPosition(), m_fMaxTargetDistance, &towns);
    std::vector<TownEntity*> candidates;
    // Null entries are dropped so that the random pick can land only on a real town.
    for (unsigned i = 0, n = towns.GetValidSize(); i < n; ++i)
      if (TownEntity* town = towns.Get(i)) candidates.push_back(town);
    if (!candidates.empty()) pick = candidates[MathTools::RandomInt((int)candidates.size())];
  }
  // Drawing the current target again also falls back to the player; with no player entity, the
  // pick stays as it is, possibly null or the old target.
  if (!pick || pick == m_pTarget) {
    if (VisBaseEntity_cl* player = game->GetPlayerEntity()) pick = player;
  }
  // An inactive pick clears the target instead of keeping the previous one.
  if (pick && pick->IsInactive()) pick = nullptr;
  m_pTarget = pick;
  return pick;
}

// The turn is rate times frame time: turn speed 10 over a 0.02 s frame adds 0.2 to the first
// orientation component; TurnRight subtracts the same amount.
void AnimalEntity::TurnLeft() { IncOrientation(VisVector_cl(m_fTurnSpeed * Vision::Timer.GetTimeDifference(), 0, 0)); }

void AnimalEntity::TurnRight() {
  IncOrientation(VisVector_cl(-m_fTurnSpeed * Vision::Timer.GetTimeDifference(), 0, 0));
}

void AnimalEntity::Advance(float speed) {
  // Forward is the negated first column, hence the negated speed: speed 10 over 0.02 s moves 0.2
  // along forward.
  IncPosition(GetRotationMatrix().GetColumn(0) * (-speed * Vision::Timer.GetTimeDifference()));
}

void AnimalEntity::AdvanceUp(float speed) {
  IncPosition(GetRotationMatrix().GetColumn(2) * (speed * Vision::Timer.GetTimeDifference()));
}

void AnimalEntity::AdvanceDown(float speed) {
  IncPosition(GetRotationMatrix().GetColumn(2) * (-speed * Vision::Timer.GetTimeDifference()));
}

void AnimalEntity::SteerTowards(const VisVector_cl& point) {
  // Which side of the line through the bird along its flight the point lies on.
  const VisVector_cl forward = GetRotationMatrix().GetColumn(0) * -1.0f;
  const VisVector_cl behind = GetPosition() - forward * 10.0f;
  const VisVector_cl ahead = GetPosition() + forward * 10.0f;
  // This is the 2D cross product of (ahead − behind) and (point − behind). For a bird at the
  // origin facing +x with the point at (0,5): (20,0) × (10,5) = 20·5 − 0·10 = 100 > 0, so it turns
  // left.
  const float side = (ahead.x - behind.x) * (point.y - behind.y) - (ahead.y - behind.y) * (point.x - behind.x);
  // There is no straight-ahead case: zero or negative turns right, so every call turns the bird
  // one way or the other.
  if (side > 0.0f) TurnLeft();
  else TurnRight();
}

void AnimalEntity::MoveTowardsTarget() {
  if (!m_pTarget) return;
  SteerTowards(m_pTarget->GetPosition());
  Advance(m_fSpeed);
}

void AnimalEntity::MoveTowardsTarget(const VisVector_cl& position) {
  SteerTowards(position);
  // Climbs only towards a higher position; nothing here descends.
  if (position.z > GetPosition().z) AdvanceUp(m_fSpeed);
  Advance(m_fSpeed);
}

void AnimalEntity::Poop() {
  // The cool-down restarts even when the effect is missing, so a missing file does not cause a
  // retry every frame.
  m_fPoopTimer = m_fPoopCooldown;
  if (!m_spPoopEffect) return;
  if (VisParticleEffect_cl* poop = m_spPoopEffect->CreateParticleEffectInstance(GetPosition(), VisVector_cl(0, 0, 0))) {
    // The instance removes itself when it finishes; the bird keeps no reference to it.
    poop->SetRemoveWhenFinished(true);
    poop->SetHandleWhenVisible(false);
  }
}

void AnimalEntity::LoadAnimation(const VString& file) {
  VisAnimSequenceSet_cl* set = Vision::Animations.LoadAnimSequenceSet(file.AsChar());
  VDynamicMesh* mesh = GetMesh();
  if (!set || !mesh) return;
  // Earlier sets are cleared so that sequence 0 of the new set is the one the model plays.
  mesh->GetSequenceSetCollection()->Clear();
  mesh->GetSequenceSetCollection()->Add(set);
  // An empty set stays attached, but no animation starts.
  if (set->GetSequenceCount() == 0) return;
  // The random speed and start point keep birds that load the same file from flapping in step.
  const float speed = 1.0f + MathTools::RandomFloat();
  const float start = MathTools::RandomFloat();
  VisSkeletalAnimControl_cl* control =
      VisAnimConfig_cl::StartSkeletalAnimation(this, set->GetSequence(0)->GetName(), VANIMCTRL_LOOP, speed);
  // If the animation cannot start, the set stays attached and nothing plays.
  if (control) control->SetCurrentSequencePosition(start);
}
