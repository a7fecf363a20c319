// The computer's control of a unit.
#include "components/AIUnitComponent.h"

#include "components/FrameAndUnitListener.h"

#include "core/GameManager.h"
#include "entities/UnitEntity.h"
#include "Managers/ArtifactManager.h"
#include "Managers/SaveGameManager.h"

#include "engine/base/VArchive.h"
#include "engine/base/VarTable.h"
#include "engine/core/VisBaseEntity.h"
#include "engine/core/VisCallbacks.h"
#include "engine/core/VisCollisionToolkit.h"

namespace {
// Version written into the saved block. On load the range and state are read only when
// block.Has(2) holds; otherwise the current values are kept.
const char kBlockVersion = 2;
}  // namespace

V_IMPLEMENT_DYNCREATE_VARS(AIUnitComponent, BaseComponent, &AIUnitComponent::BuildVarList)

void AIUnitComponent::BuildVarList(VARTABLE& t) {
  VAR_FLOAT(t, AIUnitComponent, m_fAttackRange, "Range to attack from", "10.0");
}

// Turns listening off on destruction, passing m_bListening so the listener helper sees the current
// registration and no frame or unit callback reaches a deleted component.
AIUnitComponent::~AIUnitComponent() { FrameAndUnitListener::Listen(this, m_bListening, false); }

int AIUnitComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) {
  if (!BaseComponent::CanAttachToObject(object, reason)) return 0;
  return FrameAndUnitListener::Accepts(object, UnitEntity::GetClassTypeId(), reason);
}

void AIUnitComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  BaseComponent::SetOwner(owner);
  // Listening follows ownership: attaching turns it on, and detaching (a null owner) turns it off.
  FrameAndUnitListener::Listen(this, m_bListening, owner != nullptr);
}

void AIUnitComponent::OnHandleCallback(IVisCallbackDataObject_cl*) {
  // The unit's script does the thinking; the frame and removed units need nothing here.
}

bool AIUnitComponent::CheckEnemyVisible(VisBaseEntity_cl* soldier, VisBaseEntity_cl* enemy) const {
  if (!soldier || !enemy) return false;
  // While the hiding artifact is active, the player's hero is unseen by every computer unit.
  // Without a GameManager instance this check is skipped entirely.
  if (GameManager::HasInstance() && enemy == GameManager::GetInstance()->GetPlayerEntity() &&
      ArtifactManager::GetInstance()->IsActive(ARTIFACT_UNSEEN))
    return false;
  // The trace reports a hit: the enemy is seen when nothing lies in between.
  const VisVector_cl eye(0.0f, 0.0f, EYE_HEIGHT);
  // Both ends are raised by EYE_HEIGHT, so a soldier at (0,0,0) looks from (0,0,1.5). The soldier
  // and the enemy are passed as ignored entities so their own bodies never block the line.
  return !Vision::CollisionToolkit.TraceLine(soldier->GetPosition() + eye, enemy->GetPosition() + eye, 0xffffffff,
                                            VIS_TRACE_ALL, soldier, enemy, nullptr);
}

void AIUnitComponent::Serialize(VArchive& ar) {
  BaseComponent::Serialize(ar);
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kBlockVersion);
    ar << m_fAttackRange << m_iState;
    SaveGameManagerProto::EndBlock(ar);
    return;
  }
  SavedBlockReader block(ar, "AIUnitComponent", kBlockVersion);
  if (!block.IsOpen()) return;
  // The saved values are read into copies and stored only after block.End() succeeds, so a broken
  // block leaves the current range and state untouched.
  float range = m_fAttackRange;
  int state = m_iState;
  if (block.Has(2)) ar >> range >> state;
  if (!block.End()) return;
  m_fAttackRange = range;
  m_iState = state;
}
