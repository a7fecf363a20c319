// The two pause states of the game.
#include "Managers/PauseManager.h"

#include "Managers/SpeechManager.h"
#include "gui/BaseWindow.h"
#include "gui/GUIManager.h"

#include "engine/Vision.h"

PauseManager::~PauseManager() = default;

// An unpause is refused while the GUI still wants the full pause, and a request for the state
// already held changes nothing; the pause window opens only when the GUI is initialised and its
// current frame has a root window.
void PauseManager::SetFullPause(bool pause) {
  GUIManager* gui = GUIManager::HasInstance() ? GUIManager::GetInstance() : nullptr;
  if (!pause && gui && gui->WantsFullPause()) return;
  if (pause == m_bFullPaused) return;
  m_bFullPaused = pause;
  if (!gui) return;
  if (m_bFullPaused) {
    BaseWindow* current = gui->GetCurrentFrame();
    if (gui->IsInitialized() && current && current->GetRootWindow()) {
      if (BaseWindow* frame = gui->GetWindow(WT_PAUSE)) gui->ShowWindow(frame, nullptr);
    }
  } else {
    gui->CloseWindow(WT_PAUSE, false);
  }
}

void PauseManager::SetGamePause(bool pause) {
  // Unpausing waits until neither the GUI nor the speech manager wants the game paused.
  if (!pause && GUIManager::HasInstance() && GUIManager::GetInstance()->WantsGamePause()) return;
  if (!pause && SpeechManager::HasInstance() && SpeechManager::GetInstance()->WantsPause()) return;
  // Logged only on a change of state, though the flag is written every call.
  if (pause != m_bGamePaused) Vision::Error.SystemMessage("PauseManager: game pause %s", pause ? "on" : "off");
  m_bGamePaused = pause;
}
