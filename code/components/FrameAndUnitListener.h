// What the unit components (AI and NPC control, speech) share: one owner class they
// accept, and the frame and removed-unit announcements they follow while owned.
#pragma once

#include "core/GameManager.h"

#include "engine/base/VCallback.h"
#include "engine/base/VString.h"
#include "engine/base/VType.h"
#include "engine/core/VisCallbacks.h"

namespace FrameAndUnitListener {

// The class test of CanAttachToObject, with the refusal's text.
inline int Accepts(VisTypedEngineObject_cl* object, VType* type, VString& reason) {
  if (object && object->IsOfType(type)) return 1;
  reason = VString("Component can only be added to instances of ") + type->GetClassName() + " or derived classes.";
  return 0;
}

// Registers the handler on both announcements, or leaves them; listening holds
// whether it is registered, so a second call with the same state does nothing.
inline void Listen(IVisCallbackHandler_cl* handler, bool& listening, bool on) {
  if (on == listening) return;
  listening = on;
  if (on) {
    Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(handler);
    GameManager::Callbacks.OnUnitRemoved.RegisterCallback(handler);
  } else {
    Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(handler);
    GameManager::Callbacks.OnUnitRemoved.DeregisterCallback(handler);
  }
}

}  // namespace FrameAndUnitListener
