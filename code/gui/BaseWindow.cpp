// The base of every GUI frame.
#include "gui/BaseWindow.h"

#include "Managers/SoundManager.h"
#include "engine/base/VisTimer.h"
#include "gui/CeguiCompat.h"
#include "gui/GUIManager.h"

#include <CEGUI/CEGUI.h>

using CeguiCompat::Try;

namespace {

// Every CEGUI call below is guarded by this: the manager must exist and be initialised.
bool GuiReady() { return GUIManager::HasInstance() && GUIManager::GetInstance()->IsInitialized(); }

// Pixels per second of slide-in left.
const float kSlideSpeed = 5000.0f;
// The slide-in never jumps by more than a 30th of a second.
const float kMaxSlideStep = 1.0f / 30.0f;

}  // namespace

BaseWindow::BaseWindow() = default;

BaseWindow::BaseWindow(WINDOW_TYPES type, const CEGUI::String& layout) : m_sLayout(layout), m_eType(type) {}

// Animation instances are destroyed only while the GUI is ready, but the list is cleared in every
// case and the manager is told the frame is gone.
BaseWindow::~BaseWindow() {
  if (GuiReady()) {
    for (CEGUI::AnimationInstance* instance : m_animations) {
      Try("destroy animation", [&] {
        // The target is cleared before the instance is destroyed.
        instance->setTargetWindow(nullptr);
        CEGUI::AnimationManager::getSingleton().destroyAnimationInstance(instance);
      });
    }
  }
  m_animations.clear();
  if (GUIManager::HasInstance()) GUIManager::GetInstance()->OnFrameDeleted(this);
}

// A null file name gives an empty layout, which makes Init fail.
void BaseWindow::SetLayoutFile(const char* file) { m_sLayout = CeguiCompat::ToGui(file ? file : ""); }

bool BaseWindow::Init() {
  // Init fails without a ready GUI, a window type or a layout name.
  if (!GuiReady() || m_eType == WT_NONE || m_sLayout.empty()) return false;
  GUIManager* gui = GUIManager::GetInstance();
  // A layout already held for this type is reused; only when there is none is the file loaded.
  m_pRootWindow = gui->GetLayout(m_eType, nullptr);
  if (!m_pRootWindow) m_pRootWindow = gui->LoadLayout(m_eType, m_sLayout.c_str());
  if (!m_pRootWindow) return false;
  return HookComponents();
}

bool BaseWindow::HookComponents() {
  // Only the root window gets the key handler, and only when close-on-key is set.
  if (m_pRootWindow && m_bCloseOnKey)
    return Bind(m_pRootWindow, CEGUI::Window::EventKeyUp, CEGUI::Event::Subscriber(&BaseWindow::KeyUp, this));
  return true;
}

bool BaseWindow::MessageFunction(int, INT_PTR, INT_PTR) { return false; }

bool BaseWindow::KeyUp(const CEGUI::EventArgs& args) {
  const auto& key = static_cast<const CEGUI::KeyEventArgs&>(args);
  // Return or Space closes the window by its type; the event counts as handled either way.
  if (m_bCloseOnKey && (key.scancode == CEGUI::Key::Return || key.scancode == CEGUI::Key::Space) &&
      m_eType != WT_NONE)
    GUIManager::GetInstance()->CloseWindow(m_eType, false);
  return true;
}

bool BaseWindow::Bind(const CEGUI::String& widgetName, const CEGUI::String& eventName, CEGUI::SubscriberSlot slot) {
  return Bind(GetComponent(widgetName), eventName, slot);
}

bool BaseWindow::Bind(CEGUI::Window* window, const CEGUI::String& eventName, CEGUI::SubscriberSlot slot) {
  // A slot that is not subscribed still owns its functor.
  if (!window || !Try("bind", [&] { window->subscribeEvent(eventName, slot); })) {
    slot.cleanup();
    return false;
  }
  // A successful bind also adds the click sound for click and activation events.
  HookSound(window, eventName);
  return true;
}

void BaseWindow::HookSound(CEGUI::Window* window, const CEGUI::String& eventName) {
  if (!window) return;
  // Only these three events get a sound, each by a second subscription on the same window.
  if (eventName != CEGUI::PushButton::EventClicked && eventName != CEGUI::Window::EventMouseClick &&
      eventName != CEGUI::Window::EventActivated)
    return;
  Try("click sound", [&] {
    window->subscribeEvent(eventName, CEGUI::Event::Subscriber(&BaseWindow::ClickSound, this));
  });
}

bool BaseWindow::ClickSound(const CEGUI::EventArgs&) {
  SoundManager::GetInstance()->PlaySFXSound(SOUND_SFX_INTERFACE_CLICK, 1.0f, VisVector_cl(0.0f, 0.0f, 0.0f), 10.0f,
                                            400.0f, false);
  return true;
}

CEGUI::Window* BaseWindow::GetComponent(const CEGUI::String& widgetName) {
  if (!GuiReady()) return nullptr;
  // Searches the root window's tree by the name converted to UTF-8.
  return CeguiCompat::FindWidget(m_pRootWindow, CeguiCompat::ToUtf8(widgetName));
}

// Returns the animation's length in seconds, or 0 when the GUI is not ready, the target is null,
// the animation is unknown or a call throws; each started instance is kept for the destructor.
float BaseWindow::StartAnimation(const CEGUI::String& animationName, CEGUI::Window* target) {
  if (!GuiReady() || !target) return 0.0f;
  float duration = 0.0f;
  Try("start animation", [&] {
    CEGUI::AnimationManager& manager = CEGUI::AnimationManager::getSingleton();
    if (!manager.isAnimationPresent(animationName)) return;
    CEGUI::AnimationInstance* instance = manager.instantiateAnimation(animationName);
    if (!instance) return;
    m_animations.push_back(instance);
    instance->setTargetWindow(target);
    instance->start(true);
    duration = instance->getDefinition()->getDuration();
  });
  return duration;
}

void BaseWindow::RequestRemove() {
  if (m_pRootWindow) {
    Try("hide frame", [&] {
      m_pRootWindow->hide();
      m_pRootWindow->moveToBack();
    });
  }
  // Marking for removal also drops any pause request and has the manager recompute the game pause.
  m_bRemoveRequested = true;
  if (m_bPauseRequested) {
    m_bPauseRequested = false;
    GUIManager::GetInstance()->UpdateGamePauseStatus();
  }
}

// Shows the frame again but does not restore a pause request dropped by RequestRemove.
void BaseWindow::CancelRemoveRequest() {
  if (m_pRootWindow) {
    Try("show frame", [&] {
      m_pRootWindow->show();
      m_pRootWindow->moveToFront();
    });
  }
  m_bRemoveRequested = false;
}

void BaseWindow::RequestPause(bool pause) {
  // Repeating the current value does nothing, so the manager recomputes only on a change.
  if (pause == m_bPauseRequested) return;
  m_bPauseRequested = pause;
  GUIManager::GetInstance()->UpdateGamePauseStatus();
}

void BaseWindow::RequestFullPause(bool pause) {
  if (pause == m_bFullPauseRequested) return;
  m_bFullPauseRequested = pause;
  GUIManager::GetInstance()->UpdateFullPauseStatus();
}

void BaseWindow::SetSlideOffset() {
  // The offset shrinks with the timer: 0.1 s left puts the window 500 pixels right of its rest
  // position.
  const CEGUI::UDim x(m_storedX.d_scale, m_storedX.d_offset + m_fSlideTimer * kSlideSpeed);
  if (m_pRootWindow->getXPosition() != x) m_pRootWindow->setXPosition(x);
}

void BaseWindow::SetSlideIn(float seconds) {
  // The rest position is taken from where the root window stands now; the timer is set even when
  // there is no root window.
  m_fSlideTimer = seconds;
  if (!m_pRootWindow) return;
  Try("slide in", [&] {
    m_storedX = m_pRootWindow->getXPosition();
    SetSlideOffset();
  });
}

void BaseWindow::FinishSlideIn() {
  // Jumps straight to the rest position and ends the slide.
  if (m_fSlideTimer <= 0.0f) return;
  m_fSlideTimer = 0.0f;
  if (!m_pRootWindow) return;
  Try("slide in", [&] {
    if (m_pRootWindow->getXPosition() != m_storedX) m_pRootWindow->setXPosition(m_storedX);
  });
}

void BaseWindow::OnBeforeGUIUpdate() {
  if (m_fSlideTimer <= 0.0f) return;
  float step = Vision::Timer.GetTimeDifference();
  // A frame of 0.1 s counts as 1/30 s, so one frame moves the window at most about 167 pixels.
  if (step > kMaxSlideStep) step = kMaxSlideStep;
  m_fSlideTimer -= step;
  if (!m_pRootWindow) return;
  Try("slide in", [&] {
    // The last step lands exactly on the stored rest position rather than past it.
    if (m_fSlideTimer > 0.0f) {
      SetSlideOffset();
    } else if (m_pRootWindow->getXPosition() != m_storedX) {
      m_pRootWindow->setXPosition(m_storedX);
    }
  });
}

bool BaseWindow::LoadNumberedCopy(int& counter, int* number) {
  if (!GUIManager::HasInstance() || !GUIManager::GetInstance()->IsInitialized()) return false;
  GUIManager* gui = GUIManager::GetInstance();
  // The counter rises on each call, failed ones included, and the new value is also handed to the
  // caller.
  const int n = ++counter;
  if (number) *number = n;
  const std::string prefix = std::to_string(n);
  m_pRootWindow = gui->GetLayout(m_eType, prefix.c_str());
  if (!m_pRootWindow && gui->LoadLayout(m_eType, CeguiCompat::ToUtf8(m_sLayout).c_str())) {
    // LoadLayout hands out an unnumbered copy first; the frame keeps a numbered one.
    m_pRootWindow = gui->GetLayout(m_eType, prefix.c_str());
  }
  // True only when a copy with this number was found or loaded.
  return m_pRootWindow != nullptr;
}
