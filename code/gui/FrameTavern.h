// The tavern of a town or the stronghold, and the frame body it shares with the
// trading post: everything shown comes from the layout; the frame pauses the game,
// slides in and closes only through its close widget.
#pragma once

#include "gui/BaseWindow.h"

namespace BuildingFrames {

// Pause, slide-in and the close widget's event; false when the layout lacks the widget.
bool HookCloseOnly(BaseWindow* frame, const char* closeWidget, const CEGUI::String& closeEvent);
// The slide-in runs only while the frame is shown.
void UpdateWhileVisible(BaseWindow* frame);

}  // namespace BuildingFrames

class FrameTavern : public BaseWindow {
 public:
  FrameTavern();
  // Withdraws the pause request.
  ~FrameTavern() override;

  bool HookComponents() override;
  void OnBeforeGUIUpdate() override;
};
