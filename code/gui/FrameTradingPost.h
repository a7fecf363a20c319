// The trading post of a town or the stronghold: a frame window whose own close
// button is the only way out; the game is paused while it is open.
#pragma once

#include "gui/BaseWindow.h"

class FrameTradingPost : public BaseWindow {
 public:
  FrameTradingPost();
  // Withdraws the pause request.
  ~FrameTradingPost() override;

  bool HookComponents() override;
  void OnBeforeGUIUpdate() override;
};
