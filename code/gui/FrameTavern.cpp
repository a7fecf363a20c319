// The tavern frame.
#include "gui/FrameTavern.h"

#include "gui/FrameCloser.h"

#include <CEGUI/CEGUI.h>

namespace BuildingFrames {

// Requests the pause, sets a 0.4 slide-in and returns whether the close widget's event could be
// bound to a closer for the frame.
bool HookCloseOnly(BaseWindow* frame, const char* closeWidget, const CEGUI::String& closeEvent) {
  frame->RequestPause(true);
  frame->SetSlideIn(0.4f);
  return frame->Bind(frame->GetComponent(closeWidget), closeEvent, FrameCloser::Subscriber(frame));
}

// The base update runs only while the root window exists and is visible.
void UpdateWhileVisible(BaseWindow* frame) {
  CEGUI::Window* root = frame->GetRootWindow();
  if (root && root->isVisible()) frame->BaseWindow::OnBeforeGUIUpdate();
}

}  // namespace BuildingFrames

FrameTavern::FrameTavern() {
  m_eType = WT_TAVERN;
  SetLayoutFile("Tavern.layout");
}

// Withdraws the pause requested when hooking.
FrameTavern::~FrameTavern() { RequestPause(false); }

bool FrameTavern::HookComponents() {
  return BuildingFrames::HookCloseOnly(this, "Tavern/Window/Close", CEGUI::PushButton::EventClicked);
}

void FrameTavern::OnBeforeGUIUpdate() { BuildingFrames::UpdateWhileVisible(this); }
