// Binding the shared close handler (FrameInventory::CloseFrame) to a frame that is
// known when the handler is bound: the player information and the building screens.
#pragma once

#include <CEGUI/SubscriberSlot.h>

class BaseWindow;

namespace FrameCloser {

// FrameInventory::CloseFrame for that frame.
bool CloseClicked(BaseWindow* frame);
// A subscriber that calls CloseClicked for that frame, for BaseWindow::Bind.
CEGUI::SubscriberSlot Subscriber(BaseWindow* frame);

}  // namespace FrameCloser
