// The shared close handler bound to a known frame.
#include "gui/FrameCloser.h"

#include "gui/FrameInventory.h"

#include <CEGUI/EventArgs.h>

namespace FrameCloser {

bool CloseClicked(BaseWindow* frame) { return FrameInventory::CloseFrame(frame); }

CEGUI::SubscriberSlot Subscriber(BaseWindow* frame) {
  return CEGUI::SubscriberSlot([frame](const CEGUI::EventArgs&) { return CloseClicked(frame); });
}

}  // namespace FrameCloser
