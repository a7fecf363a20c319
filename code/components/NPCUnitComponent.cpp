// A unit the player never selects, patrolling a scene path.
#include "components/NPCUnitComponent.h"

#include "components/FrameAndUnitListener.h"

#include "core/ComponentMessages.h"
#include "core/GameManager.h"
#include "entities/FSM/AttackState.h"
#include "entities/FSM/IdleState.h"
#include "entities/FSM/WalkToAttackState.h"
#include "entities/SoldierEntity.h"
#include "entities/UnitEntity.h"
#include "Managers/SaveGameManager.h"

#include "engine/base/VArchive.h"
#include "engine/base/VarTable.h"
#include "engine/base/VisError.h"
#include "engine/base/VisTimer.h"
#include "engine/core/VisCallbacks.h"
#include "engine/core/VisCollisionToolkit.h"

#include <cstring>
#include <vector>

namespace {
const char kBlockVersion = 2;
// Yellow, 0xRRGGBBAA.
const uint32_t kSpeechColour = 0xFFFF00FF;
// Seconds between two looks for enemies: a unit sent at one walks a while first.
const float kReactInterval = 1.0f;
// Eyes over the feet, as the unit AI sees.
const float kEyeHeight = 1.5f;

// A null soldier, machine or state gives false. Only the attack and walk-to-attack states count as
// fighting.
bool Fighting(SoldierEntity* soldier) {
  StateMachine<SoldierEntity>* machine = soldier ? soldier->GetStateMachine() : nullptr;
  const State<SoldierEntity>* state = machine ? machine->GetCurrentState() : nullptr;
  return state == AttackState::GetInstance() || state == WalkToAttackState::GetInstance();
}

// The player's hero under the invisibility potion is not seen, as the unit AI's sight
// test has it.
bool InSight(SoldierEntity* from, SoldierEntity* to) {
  if (to->IsHiddenByPotion()) return false;
  const VisVector_cl eye(0.0f, 0.0f, kEyeHeight);
  // Both ends are raised by the eye height and the two soldiers are ignored by the trace. A free
  // line, where TraceLine gives false, means the target is seen.
  return !Vision::CollisionToolkit.TraceLine(from->GetPosition() + eye, to->GetPosition() + eye, 0xffffffff,
                                             VIS_TRACE_ALL, from, to, nullptr);
}
}  // namespace

V_IMPLEMENT_DYNCREATE_VARS(NPCUnitComponent, BaseComponent, &NPCUnitComponent::BuildVarList)

void NPCUnitComponent::BuildVarList(VARTABLE& t) {
  // Both values are exposed with defaults of 2.0 and 3.0.
  VAR_FLOAT(t, NPCUnitComponent, m_fReactRange, "Range to react from", "2.0");
  VAR_FLOAT(t, NPCUnitComponent, m_fSpeechTime, "How long text shown in seconds if 0.0 npc wont speak at all", "3.0");
}

// Listening is turned off here, so no callback reaches the deleted component.
NPCUnitComponent::~NPCUnitComponent() { FrameAndUnitListener::Listen(this, m_bListening, false); }

int NPCUnitComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) {
  if (!BaseComponent::CanAttachToObject(object, reason)) return 0;
  return FrameAndUnitListener::Accepts(object, UnitEntity::GetClassTypeId(), reason);
}

void NPCUnitComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  BaseComponent::SetOwner(owner);
  // Listening is turned on with an owner and off without one. m_bListening tracks which state it
  // is in.
  FrameAndUnitListener::Listen(this, m_bListening, owner != nullptr);
}

void NPCUnitComponent::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vision::Callbacks.OnUpdateSceneBegin) Update();
}

void NPCUnitComponent::Update() {
  // Without a UnitEntity owner, nothing runs.
  if (!m_pOwner || !m_pOwner->IsOfType(UnitEntity::GetClassTypeId())) return;
  auto* unit = static_cast<UnitEntity*>(m_pOwner);
  // Reacting to enemies comes first. While it returns true, the path is not followed.
  if (ReactToEnemies(unit) || !m_spFollowPath) return;
  const int nodes = m_spFollowPath->GetPathNodeCount();
  if (nodes <= 0) return;
  // A path that lost nodes since the last move starts over.
  if (m_iCurrentNode < 0 || m_iCurrentNode >= nodes) m_iCurrentNode = 0;
  VisPathNode_cl* node = m_spFollowPath->GetPathNode(m_iCurrentNode);
  if (!node) return;

  int idle = 0;
  for (SoldierEntity* soldier : unit->GetSoldiers()) {
    StateMachine<SoldierEntity>* machine = soldier ? soldier->GetStateMachine() : nullptr;
    if (machine && machine->GetCurrentState() == IdleState::GetInstance()) ++idle;
  }
  // More than half must be idle. With 5 soldiers, 5 / 2 = 2, so 3 idle are needed; with 1 soldier,
  // 1 is needed.
  if (idle <= unit->GetNumSoldiers() / 2) return;

  const VisVector_cl target = node->GetPosition();
  // The loop runs over a copy, so message handlers that change the unit's list do not disturb it.
  const std::vector<SoldierEntity*> soldiers = unit->GetSoldiers();
  for (SoldierEntity* soldier : soldiers)
    if (soldier) soldier->SendMsg(VIS_MSG_USER_UNIT_DESTINATION_REACHED, 0, 0);
  unit->SetTarget(target, VIS_MSG_USER_UNIT_MOVE, 0, false);
  // The node index wraps. With 3 nodes, current node 2 becomes 0.
  m_iCurrentNode = m_iCurrentNode + 1 < nodes ? m_iCurrentNode + 1 : 0;
}

bool NPCUnitComponent::ReactToEnemies(UnitEntity* unit) {
  // A range of zero, a negative range or NaN turns reacting off.
  if (!(m_fReactRange > 0.0f)) return false;
  const std::vector<SoldierEntity*>& soldiers = unit->GetSoldiers();
  for (SoldierEntity* soldier : soldiers)
    if (Fighting(soldier)) return true;
  m_fReactTimer -= Vision::Timer.GetTimeDifference();
  // The timer starts at 0, so the first look happens at once and later looks come every
  // kReactInterval.
  if (m_fReactTimer > 0.0f) return false;
  m_fReactTimer = kReactInterval;

  // The nearest live enemy soldier within reach that one of the unit's soldiers sees.
  SoldierEntity* foe = nullptr;
  // Squared distances are compared. With range 2, only pairs closer than 4 qualify, and a later
  // pair must be strictly closer to replace the current foe.
  float best = m_fReactRange * m_fReactRange;
  for (unsigned i = 0; i < SoldierEntity::ElementManagerGetSize(); ++i) {
    SoldierEntity* other = SoldierEntity::ElementManagerGet(i);
    // Dead soldiers and soldiers of this unit are never candidates.
    if (!other || !other->IsAlive() || other->GetParentUnit() == unit) continue;
    for (SoldierEntity* soldier : soldiers) {
      // Each living soldier of the unit that counts the other as an enemy is tried. The sight
      // trace runs only for pairs that are nearer than the current best.
      if (!soldier || !soldier->IsAlive() || !soldier->IsEnemyOf(other)) continue;
      const float d = soldier->GetPosition().GetDistanceSqr(other->GetPosition());
      if (d < best && InSight(soldier, other)) {
        best = d;
        foe = other;
      }
    }
  }
  if (!foe) return false;
  unit->SetTarget(foe);
  return true;
}

void NPCUnitComponent::UpdateTalking() {
  // Text is drawn only for an owner with a position.
  if (!m_pOwner || !m_pOwner->IsOfType(VisObject3D_cl::GetClassTypeId())) return;
  const VisVector_cl p = static_cast<VisObject3D_cl*>(m_pOwner)->GetPosition();
  // The text goes through "%s", so percent signs in it print as they are.
  Vision::Message.Print3D(p.x, p.y, p.z + SPEECH_HEIGHT, kSpeechColour, "%s", m_szSpeechText);
  // The timer only runs down here. Nothing in this method stops the text when it reaches zero.
  m_fSpeechTimer -= Vision::Timer.GetTimeDifference();
}

void NPCUnitComponent::SetSpeechText(const char* text) {
  // A null text becomes empty. At most 255 characters are copied, and the last byte is always set
  // to the terminator, because strncpy leaves it out for long input.
  std::strncpy(m_szSpeechText, text ? text : "", SPEECH_TEXT_SIZE - 1);
  m_szSpeechText[SPEECH_TEXT_SIZE - 1] = '\0';
}

void NPCUnitComponent::Serialize(VArchive& ar) {
  // Only the react range is saved. The speech values, the path and the current node are not.
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kBlockVersion);
    ar << m_fReactRange;
    SaveGameManagerProto::EndBlock(ar);
    return;
  }
  SavedBlockReader block(ar, "NPCUnitComponent", kBlockVersion);
  if (!block.IsOpen()) return;
  float range = m_fReactRange;
  // The range is read only if the block has version 2 data. Otherwise the current value is kept.
  if (block.Has(2)) ar >> range;
  if (!block.End()) return;
  // The read value is applied only after the block closes properly, so a failed block leaves
  // m_fReactRange unchanged.
  m_fReactRange = range;
}
