// The construction dialog.
#include "gui/FrameConstruct.h"

#include "entities/PlayerStats.h"
#include "gui/CeguiCompat.h"
#include "gui/GUIManager.h"
#include "Managers/GameSessionManager.h"

#include "engine/Vision.h"

#include <CEGUI/CEGUI.h>

namespace {

// Null when no game session exists.
PlayerStats* PlayerRecord() {
  return GameSessionManager::HasInstance() ? GameSessionManager::GetInstance()->GetPlayer() : nullptr;
}

}  // namespace

FrameConstruct::FrameConstruct() : BaseWindow(WT_CONSTRUCT, "Construct.layout") {}

FrameConstruct::~FrameConstruct() {
  // Each slot is released in the destructor as well, so a dialog removed without an answer frees
  // what it holds.
  RequestPause(false);
  m_yesFunction.cleanup();
  m_noFunction.cleanup();
}

bool FrameConstruct::HookComponents() {
  RequestPause(true);
  m_pDialog = GetComponent("Construct/Window");
  m_pLabel = GetComponent("Construct/Window/LabelConstruct");
  m_pYesButton = GetComponent("Construct/Window/ButtonYes");
  m_pNoButton = GetComponent("Construct/Window/ButtonNo");
  if (!Bind(m_pYesButton, CEGUI::Window::EventMouseClick, CEGUI::Event::Subscriber(&FrameConstruct::ButtonYesClicked, this)))
    return false;
  if (!Bind(m_pNoButton, CEGUI::Window::EventMouseClick, CEGUI::Event::Subscriber(&FrameConstruct::ButtonNoClicked, this)))
    return false;
  // A fresh dialog has no price until UpdateYesButton sets one.
  m_iPrice = 0;
  return true;
}

void FrameConstruct::OnBeforeGUIUpdate() {
  // The visibility check is all that this frame does on an update.
  if (!m_pRootWindow || !m_pRootWindow->isVisible()) return;
}

void FrameConstruct::SetYesButtonFunction(CEGUI::SubscriberSlot slot) {
  // The held function is released before it is replaced.
  m_yesFunction.cleanup();
  m_yesFunction = slot;
}

void FrameConstruct::SetNoButtonFunction(CEGUI::SubscriberSlot slot) {
  m_noFunction.cleanup();
  m_noFunction = slot;
}

void FrameConstruct::UpdateYesButton(int price) {
  m_iPrice = price;
  PlayerStats* player = PlayerRecord();
  // The button is left as it is when the player can pay. It is disabled when there is no player or
  // the price exceeds the money.
  if (!m_pYesButton || (player && price <= player->GetMoney())) return;
  CeguiCompat::Try("construct yes button", [&] {
    m_pYesButton->setEnabled(false);
    // The "Text" child is set to opaque black and "Text1" to light grey, for the greyed look.
    if (CEGUI::Window* text = GetComponent("Construct/Window/ButtonYes/Text"))
      text->setProperty("TextColours", "tl:FF000000 tr:FF000000 bl:FF000000 br:FF000000");
    if (CEGUI::Window* text = GetComponent("Construct/Window/ButtonYes/Text1"))
      text->setProperty("TextColours", "tl:FFCCCCCC tr:FFCCCCCC bl:FFCCCCCC br:FFCCCCCC");
  });
}

void FrameConstruct::SetDescription(const CEGUI::String& text) {
  // The label is written only when its text differs.
  if (m_pLabel && m_pLabel->getText() != text) CeguiCompat::Try("construct text", [&] { m_pLabel->setText(text); });
}

void FrameConstruct::OnPlotGone(const void* plot) {
  // A null plot, or one other than the dialog's own, is ignored.
  if (!plot || plot != m_pPlot) return;
  m_pPlot = nullptr;
  m_iPrice = 0;
  m_yesFunction.cleanup();
  m_noFunction.cleanup();
  Close();
}

void FrameConstruct::Close() {
  GUIManager* gui = GUIManager::HasInstance() ? GUIManager::GetInstance() : nullptr;
  if (!gui || !gui->IsInitialized()) return;
  // The GUI manager's current frame is cleared first when it is this dialog, then removal is
  // requested.
  if (gui->GetCurrentFrame() == this) gui->SetCurrentFrame(nullptr);
  RequestRemove();
}

void FrameConstruct::Answer(CEGUI::SubscriberSlot& function, const CEGUI::EventArgs& args) {
  // The dialog owns the running function, so that one set anew meanwhile frees
  // nothing in use; the dialog answers once.
  CEGUI::SubscriberSlot running = function;
  // Clearing the field before the call means a second click, or a re-entry during the call, finds
  // an empty slot.
  function = CEGUI::SubscriberSlot();
  if (running.connected()) running(args);
  running.cleanup();
}

bool FrameConstruct::ButtonYesClicked(const CEGUI::EventArgs& args) {
  // The button was set when the price came; the purse may have changed since, so
  // it is asked again, and a dialog the player cannot pay stays open untouched.
  PlayerStats* player = PlayerRecord();
  // A disabled Yes is refused even when the click reaches this handler.
  if (m_pYesButton && m_pYesButton->isDisabled()) return false;
  // A price of 0 skips the affordability check, and DecMoney then takes 0.
  if (m_iPrice > 0 && (!player || !player->CanAfford(m_iPrice))) return false;
  // The Yes function runs before the money is taken.
  Answer(m_yesFunction, args);
  if (player) player->DecMoney(m_iPrice);
  Vision::Error.SystemMessage("Construct: yes for %d, money now %d", m_iPrice, player ? player->GetMoney() : 0);
  m_iPrice = 0;
  Close();
  return true;
}

bool FrameConstruct::ButtonNoClicked(const CEGUI::EventArgs& args) {
  // No costs nothing. It runs the No function, if one is held, and closes.
  Answer(m_noFunction, args);
  Close();
  return true;
}
