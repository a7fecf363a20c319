// A computer ship's lines: attacking, sinking and taunting the player.
#include "components/ShipSpeechComponent.h"

#include "components/AIShipComponent.h"
#include "core/ComponentMessages.h"
#include "core/GameManager.h"
#include "entities/ShipEntity.h"
#include "gui/FrameSpeechBubble.h"
#include "gui/GUIManager.h"
#include "Managers/LocalizationTable.h"
#include "Managers/PauseManager.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SpeechManager.h"
#include "util/MathTools.h"
#include "util/ValueRanges.h"

#include "engine/base/VArchive.h"
#include "engine/base/VarTable.h"
#include "engine/base/VisError.h"
#include "engine/base/VisTimer.h"
#include "engine/core/VisCallbacks.h"
#include "engine/os/VOs.h"

#include <CEGUI/Window.h>

#include <cstdio>

namespace {

// Written at the head of the saved block; SerializeX reads the two tuning values only when the
// block reports version 2.
const char kBlockVersion = 2;
// The AI tells its ship that it turned to attack.
const int kMsgAIEngaged = 37;
// Nations whose ships taunt.
const int kFirstTauntingNation = 1;
const int kLastTauntingNation = 19;

// Indexed by Line, so the order must stay LINE_ATTACKS, LINE_DESTROYED, LINE_IN_BATTLE.
const char* const kLineFormats[] = {"str_SHIP_SPEECH_ATTACKS_%i_%i", "str_SHIP_SPEECH_DESTROYED_%i_%i",
                                    "str_SHIP_SPEECH_IN_BATTLE_%i_%i"};

}  // namespace

V_IMPLEMENT_DYNCREATE_VARS(ShipSpeechComponent, BaseComponent, &ShipSpeechComponent::BuildVarList)

void ShipSpeechComponent::BuildVarList(VARTABLE& t) {
  VAR_FLOAT(t, ShipSpeechComponent, m_fNPCReactRange, "NPC Range to react from", "30.0");
  VAR_FLOAT(t, ShipSpeechComponent, m_fSpeechDelay, "How long is the delay before the npc blurts another speech",
            "10.0");
}

ShipSpeechComponent::~ShipSpeechComponent() {
  // m_bListening records whether SetOwner registered, so a component that never had an owner
  // deregisters nothing.
  if (m_bListening) Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
}

int ShipSpeechComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) {
  if (!BaseComponent::CanAttachToObject(object, reason)) return 0;
  if (object->IsOfType(ShipEntity::GetClassTypeId())) return 1;
  reason = "Component can only be added to instances of ShipEntity or derived classes.";
  return 0;
}

void ShipSpeechComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  BaseComponent::SetOwner(owner);
  // The flag stops a second SetOwner with an owner from registering twice, and stops a release
  // from deregistering what was never registered.
  if (owner && !m_bListening)
    Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this);
  else if (!owner && m_bListening)
    Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
  m_bListening = owner != nullptr;
}

void ShipSpeechComponent::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vision::Callbacks.OnUpdateSceneBegin) Update();
}

ShipEntity* ShipSpeechComponent::GetShip() const {
  return m_pOwner && m_pOwner->IsOfType(ShipEntity::GetClassTypeId()) ? static_cast<ShipEntity*>(m_pOwner) : nullptr;
}

void ShipSpeechComponent::MessageFunction(int id, INT_PTR, INT_PTR) {
  if (id == kMsgAIEngaged) {
    ShowLine(LINE_ATTACKS);
  } else if (id == VIS_MSG_USER_SHIP_SINK) {
    ShowLine(LINE_DESTROYED);
    m_bDestroyed = true;
  }
}

std::string ShipSpeechComponent::GetLineKey(Line line) const {
  const ShipEntity* ship = GetShip();
  // A missing ship or a nation of 0 or below gives -1; for example, nation 3 and LINE_DESTROYED
  // give "str_SHIP_SPEECH_DESTROYED_3_0".
  const int nation = ship && ship->GetNation() > 0 ? ship->GetNation() : -1;
  char key[64];
  std::snprintf(key, sizeof(key), kLineFormats[line], nation, 0);
  return key;
}

bool ShipSpeechComponent::ShowLine(Line line) {
  ShipEntity* ship = GetShip();
  if (!ship) return false;
  const CEGUI::String text = LocalizationTable::GetInstance()->GetText(GetLineKey(line).c_str());
  SpeechManager* speech = SpeechManager::GetInstance();
  // One bubble at a time: while the speech manager reports a bubble, this line is dropped, not
  // queued.
  if (speech->HasBubble()) return false;
  GUIManager* gui = GUIManager::HasInstance() ? GUIManager::GetInstance() : nullptr;
  FrameSpeechBubble* bubble = gui ? gui->ShowSpeechBubble(LINE_SECONDS) : nullptr;
  // Without a bubble nothing is shown, and nothing keeps the next line back.
  if (!bubble) return false;
  CEGUI::Window* window = bubble->GetTextWindow();
  if (window) window->setText(text);
  bubble->SetEntity(ship);
  speech->SetSpeechBubbleBusy();
  // The line as the bubble holds it, for the log reader.
  Vision::Error.SystemMessage("ShipSpeechComponent: %s says \"%s\"", ship->GetObjectKey(),
                              window ? window->getText().c_str() : "");
  return true;
}

void ShipSpeechComponent::Update() {
  ShipEntity* ship = GetShip();
  if (!ship || ship->IsMarkedRemoved()) return;
  if (PauseManager::HasInstance() && PauseManager::GetInstance()->IsGamePaused()) return;
  VisBaseEntity_cl* player = GameManager::HasInstance() ? GameManager::GetInstance()->GetPlayerEntity() : nullptr;
  if (!player) return;

  // Not yet rolled: the roll waits until the player is within m_fNPCReactRange on the ground
  // plane, with height ignored.
  if (!m_bSpoke) {
    if (MathTools::DistanceBetweenVectorsIgnoreZ(player->GetPosition(), ship->GetPosition()) > m_fNPCReactRange)
      return;
    const AIShipComponent* ai = ship->Components<AIShipComponent>();
    const int nation = ship->GetNation();
    // A taunt needs the ship not sunk, a draw above TAUNT_CHANCE, an AI in attack mode and a
    // nation from 1 to 19; a draw spread evenly over 0 to 1 passes about four times in ten.
    if (!m_bDestroyed && (float)VRandomInt() / (float)V_RAND_MAX > TAUNT_CHANCE && ai &&
        ai->GetAIMode() == AIShipComponent::AIMODE_ATTACK && nation >= kFirstTauntingNation &&
        nation <= kLastTauntingNation) {
      const CEGUI::String taunt = LocalizationTable::GetInstance()->GetText(GetLineKey(LINE_IN_BATTLE).c_str());
      SpeechManager::GetInstance()->Say(ship, taunt, LINE_SECONDS);
    }
    // The roll is made: the next waits a whole delay.
    m_bSpoke = true;
    m_fDelayTimer = m_fSpeechDelay;
    return;
  }
  // Counts down by frame time; for example, a delay of 10 and frames of 0.5 s allow a fresh roll
  // after 20 frames, if the player is still in range.
  m_fDelayTimer -= Vision::Timer.GetTimeDifference();
  if (m_fDelayTimer > 0.0f) return;
  // Clearing m_bSpoke lets the next frame roll again; the timer is reset here and set again after
  // that roll.
  m_bSpoke = false;
  m_fDelayTimer = m_fSpeechDelay;
}

void ShipSpeechComponent::Serialize(VArchive& ar) {
  BaseComponent::Serialize(ar);
  // The SerializeX result is not checked here, so a rejected block only leaves the fields as they
  // were.
  SerializeX(ar);
}

bool ShipSpeechComponent::SerializeX(VArchive& ar) {
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kBlockVersion);
    ar << m_fNPCReactRange << m_fSpeechDelay;
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }
  SavedBlockReader block(ar, "ShipSpeechComponent", kBlockVersion);
  if (!block.IsOpen()) return false;
  // Read into locals, so a block that does not end properly changes nothing.
  float range = m_fNPCReactRange, delay = m_fSpeechDelay;
  if (block.Has(2)) ar >> range >> delay;
  if (!block.End()) return false;
  m_fNPCReactRange = range;
  // The range is taken as read; only the delay goes through ValueRanges::Saved as seconds.
  m_fSpeechDelay = ValueRanges::Saved(delay, ValueRanges::kSeconds, "ShipSpeechComponent", "speech delay");
  // The countdown starts again from the full restored delay.
  if (block.Has(2)) m_fDelayTimer = m_fSpeechDelay;
  return true;
}
