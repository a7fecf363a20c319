// The trading post frame.
#include "gui/FrameTradingPost.h"

#include "gui/FrameTavern.h"

#include <CEGUI/CEGUI.h>

// The type and the layout file are set in the body; HookComponents later looks for the frame's
// widgets in that layout.
FrameTradingPost::FrameTradingPost() {
  m_eType = WT_TRADING_POST;
  SetLayoutFile("TradingPost.layout");
}

// The frame can be deleted while it is open, by CloseWindow or the manager's teardown, so its
// pause request is withdrawn here.
FrameTradingPost::~FrameTradingPost() { RequestPause(false); }

bool FrameTradingPost::HookComponents() {
  return BuildingFrames::HookCloseOnly(this, "TradingPost/Window", CEGUI::FrameWindow::EventCloseClicked);
}

void FrameTradingPost::OnBeforeGUIUpdate() { BuildingFrames::UpdateWhileVisible(this); }
