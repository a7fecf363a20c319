// Queen Doruzuza's army: its machine, its march and rush sound, and its end at the
// monkey cannon.
#include "entities/QueenDoruzuzaArmyEntity.h"

#include "Managers/SoundManager.h"
#include "Managers/TownManager.h"
#include "components/InfantryPathComponent.h"
#include "core/GameManager.h"
#include "entities/FSM/DoruzuzaStates.h"
#include "util/MathTools.h"

#include "engine/Vision.h"
#include "engine/base/VisTimer.h"
#include "engine/core/IVisPhysicsObject.h"
#include "engine/sound/VSoundObject.h"

#include <cmath>

namespace {
const char* const kPaths[] = {"MonkeyPath1", "MonkeyPath2", "MonkeyPath3"};
}  // namespace

V_IMPLEMENT_DYNCREATE(QueenDoruzuzaArmyEntity, BaseEntity)

QueenDoruzuzaArmyEntity::QueenDoruzuzaArmyEntity() = default;

// The rush sound is attached to this entity and flagged as kept, so it is stopped explicitly
// before the entity goes. The state machine is owned and deleted here.
QueenDoruzuzaArmyEntity::~QueenDoruzuzaArmyEntity() {
  if (m_spRushSound) m_spRushSound->Stop();
  delete m_pStateMachine;
}

void QueenDoruzuzaArmyEntity::InitFunction() {
  BaseEntity::InitFunction();
  LoadTransitionTable(kTransitions);
  // The machine is built only once. A second InitFunction keeps the current state, and the sit
  // state is entered by hand after being set as both current and previous.
  if (!m_pStateMachine) {
    m_pStateMachine = new StateMachine<QueenDoruzuzaArmyEntity>(this);
    m_pStateMachine->SetCurrentState(DoruzuzaSitState::GetInstance());
    m_pStateMachine->SetPreviousState(DoruzuzaSitState::GetInstance());
    DoruzuzaSitState::GetInstance()->Enter(this);
  }
  SetNation(TownManager::GetInstance()->GetCurrentTownInfo().sceneType);
  SetTraceAccuracy(VIS_TRACEACC_POLYGONS);
}

void QueenDoruzuzaArmyEntity::ThinkFunction() {
  const float dt = Vision::Timer.GetTimeDifference();
  m_fTotalTime += dt;
  if (m_pStateMachine) m_pStateMachine->Update(dt);

  // A new rush sound starts only while none is held. Releasing the sound below is what lets a
  // later rush play it again.
  if (m_pStateMachine && m_pStateMachine->IsInState(DoruzuzaRushState::GetInstance()) && !m_spRushSound) {
    m_spRushSound = SoundManager::GetInstance()->PlaySFXSound(SOUND_SFX_MONKEY, 1.0f, GetPosition(), 10.0f, 100.0f, false);
    if (m_spRushSound) {
      m_spRushSound->AddStateFlags(VSOUND_KEPT);
      m_spRushSound->AttachToParent(this);
    }
  }
  // Played to its end (the sound object rewinds as it ends): let go, so that the
  // next rush cries again.
  if (m_spRushSound &&
      (m_spRushSound->IsFinished() || m_spRushSound->GetPlayPosition() >= m_spRushSound->GetLength())) {
    m_spRushSound->Stop();
    m_spRushSound = nullptr;
  }

  if (m_bMoving) {
    // The army moves along its negative local x axis at m_fMovingSpeed units a second. With a
    // physics object this goes through its motion delta, otherwise the position is moved directly.
    const VisVector_cl step = GetRotationMatrix().GetColumn(0) * (-m_fMovingSpeed * dt);
    if (IVisPhysicsObject_cl* physics = GetPhysicsObject()) physics->IncMotionDelta(step);
    else IncPosition(step);
  }

  if (VisBaseEntity_cl* cannon = Vision::Game.SearchEntity("MonkeyCannon")) {
    const float dx = cannon->GetPosition().x - GetPosition().x, dy = cannon->GetPosition().y - GetPosition().y;
    // The distance is compared squared and in the plane only. For example, dx 9 and dy 12 give
    // 225, which equals 15 squared, so the army is removed.
    if (dx * dx + dy * dy <= kCannonReach * kCannonReach && !IsMarkedRemoved()) Remove();
  }
}

void QueenDoruzuzaArmyEntity::TurnFaceToFixedDirection(int mode, const VisVector_cl& point) {
  VisBaseEntity_cl* player = GameManager::GetInstance()->GetPlayerEntity();
  if (!player) return;
  VisVector_cl to;
  if (mode == 0) to = MathTools::RandomDirection(0.0f, 360.0f);
  else if (mode == 1) to = player->GetPosition() - GetPosition();
  else to = point - GetPosition();
  // A target straight above or on the entity gives no planar direction, and the orientation is
  // left as it is.
  if (to.x == 0.0f && to.y == 0.0f) return;
  // The negative x axis is the way the army walks.
  const float yaw = std::atan2(-to.y, -to.x) * 180.0f / 3.14159265f;
  SetOrientation(yaw, 0.0f, 0.0f);
}

bool QueenDoruzuzaArmyEntity::FollowRandomPath() {
  InfantryPathComponent* path = Components<InfantryPathComponent>();
  if (!path) return false;
  return path->FollowPath(kPaths[MathTools::RandomInt(3)]);
}

void QueenDoruzuzaArmyEntity::OnDeserializationCallback(void* context) {
  BaseEntity::OnDeserializationCallback(context);
  // The trace accuracy is not restored by loading, so it is set again here, as in InitFunction.
  SetTraceAccuracy(VIS_TRACEACC_POLYGONS);
}
