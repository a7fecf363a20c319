// The in-game messages.
#include "gui/FrameInGameMessages.h"

#include "Managers/LocalizationTable.h"
#include "engine/base/VisError.h"
#include "engine/base/VisTimer.h"
#include "gui/CeguiCompat.h"
#include "gui/FrameSpeechBubble.h"
#include "gui/GUIManager.h"

#include <CEGUI/CoordConverter.h>
#include <CEGUI/Font.h>
#include <CEGUI/FontManager.h>
#include <CEGUI/Window.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using CeguiCompat::Try;

// Queue puts this in front of every message text, and Advance and PlaceClearOfBubbles strip it off
// again only when the text begins with exactly these characters, so the font it names must stay
// the same as kFont below or the measuring would use a different font from the one shown.
const char* const FrameInGameMessages::kPrefix = "[colour='FFfac311'][font='SketchHeavyRegular-19']";

namespace {
// The font the prefix sets, by which a line's text is measured.
const char* const kFont = "SketchHeavyRegular-19";
// Pixels between a speech bubble and a line's text kept clear of it.
const float kBubbleGap = 8.0f;
}  // namespace

FrameInGameMessages::FrameInGameMessages() : BaseWindow(WT_INGAME_MESSAGES, "InGameMessages.layout") {}

// The lines' layout areas are read here, before any frame has moved them, and PlaceClearOfBubbles
// later offsets from these homes; reading them after a move would make the moved place the new
// home.
bool FrameInGameMessages::HookComponents() {
  m_pUpperLine = GetComponent("InGameMessages/Window/Message1");
  m_pCenterLine = GetComponent("InGameMessages/Window/Message2");
  if (m_pUpperLine) m_upperHome = m_pUpperLine->getArea();
  if (m_pCenterLine) m_centerHome = m_pCenterLine->getArea();
  Try("messages pass-through", [&] {
    if (m_pUpperLine) m_pUpperLine->setMousePassThroughEnabled(true);
    if (m_pCenterLine) m_pCenterLine->setMousePassThroughEnabled(true);
    if (!m_pRootWindow) return;
    m_pRootWindow->setMousePassThroughEnabled(true);
    // Only the root's direct children are set to pass clicks through; deeper windows keep their
    // own setting unless they are one of the two lines.
    for (size_t i = 0; i < m_pRootWindow->getChildCount(); ++i)
      m_pRootWindow->getChildAtIdx(i)->setMousePassThroughEnabled(true);
  });
  // Clears whatever text the layout gave the lines, so nothing shows before the first queued
  // message.
  ClearMessageData();
  return true;
}

// The line states are left as they are, which does no harm, because Advance sets LINE_FADE_IN when
// it first shows the next message.
void FrameInGameMessages::ClearMessageData() {
  Try("clear messages", [&] {
    if (m_pUpperLine) m_pUpperLine->setText("");
    if (m_pCenterLine) m_pCenterLine->setText("");
  });
  m_upperQueue.clear();
  m_centerQueue.clear();
}

void FrameInGameMessages::ClearCenterLine() {
  Try("clear the centre line", [&] {
    if (m_pCenterLine) m_pCenterLine->setText("");
  });
  m_centerQueue.clear();
}

// Repeats are matched on the full prefixed text. Example: with [A fading out, B] queued, adding A
// resets A's times and sends it back to fade in from its current alpha; adding B only renews B's
// times; adding C appends it.
void FrameInGameMessages::Queue(std::deque<InGameMessage>& queue, int& state, const CEGUI::String& text,
                                float displayTime, float fadeSpeed) {
  InGameMessage message;
  message.text = CeguiCompat::ToGui(kPrefix) + text;
  message.displayTime = displayTime;
  message.fadeSpeed = fadeSpeed;
  // With a single queued message, front and back are the same, and this branch takes it.
  if (!queue.empty() && queue.front().text == message.text) {
    // The notice on display holds again; one that was fading out fades back in.
    queue.front().displayTime = displayTime;
    queue.front().fadeSpeed = fadeSpeed;
    // A message still on hold keeps holding with its new time; in any other state it fades in
    // again. For a front message not yet shown, Advance overwrites this state anyway.
    if (state != LINE_HOLD) state = LINE_FADE_IN;
  } else if (!queue.empty() && queue.back().text == message.text) {
    queue.back().displayTime = displayTime;
    queue.back().fadeSpeed = fadeSpeed;
  } else {
    queue.push_back(message);
  }
}

void FrameInGameMessages::AddUpperMessage(const CEGUI::String& text, float displayTime, float fadeSpeed) {
  Queue(m_upperQueue, m_iUpperState, text, displayTime, fadeSpeed);
}

void FrameInGameMessages::AddCenterMessage(const CEGUI::String& text, float displayTime, float fadeSpeed) {
  Queue(m_centerQueue, m_iCenterState, text, displayTime, fadeSpeed);
}

void FrameInGameMessages::AddUpperMessage(const VString& key, float displayTime, float fadeSpeed) {
  AddUpperMessage(LocalizationTable::GetInstance()->GetText(key.AsChar()), displayTime, fadeSpeed);
}

void FrameInGameMessages::AddCenterMessage(const VString& key, float displayTime, float fadeSpeed) {
  AddCenterMessage(LocalizationTable::GetInstance()->GetText(key.AsChar()), displayTime, fadeSpeed);
}

// Only the front message is worked on, and a message leaves the queue only at the end of its
// fade-out, so the next one waits for it.
void FrameInGameMessages::Advance(CEGUI::Window* line, std::deque<InGameMessage>& queue, int& state, float dt) {
  if (queue.empty() || !line) return;
  InGameMessage& message = queue.front();
  Try("message line", [&] {
    // On the first call for a message, its text is set at zero alpha, with alpha inheritance
    // turned off so the root's alpha has no effect. The switch below then runs in the same call,
    // so the fade-in begins at once.
    if (!message.shown) {
      // The log says what the player is told, without the markup in front.
      const std::string text = CeguiCompat::ToUtf8(message.text);
      const std::string prefix = kPrefix;
      Vision::Error.SystemMessage("InGameMessages: \"%s\" shows",
                                  (text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : text).c_str());
      line->setText(message.text);
      line->setAlpha(0.0f);
      line->setInheritsAlpha(false);
      message.shown = true;
      state = LINE_FADE_IN;
    }
    switch (state) {
      case LINE_FADE_IN: {
        // Fading in is three times faster than fading out. With fadeSpeed 2 and dt 0.05, alpha
        // rises 0.3 per frame and reaches full in about 0.17 s, while fading out takes 0.5 s.
        float alpha = line->getAlpha() + message.fadeSpeed * dt * 3.0f;
        if (alpha >= 1.0f) {
          alpha = 1.0f;
          state = LINE_HOLD;
        }
        line->setAlpha(alpha);
        break;
      }
      case LINE_HOLD:
        message.displayTime -= dt;
        // Renewing a repeat while it holds restarts this countdown from the new displayTime.
        if (message.displayTime <= 0.0f) state = LINE_FADE_OUT;
        break;
      case LINE_FADE_OUT: {
        float alpha = line->getAlpha() - message.fadeSpeed * dt;
        // The message is dropped only once alpha goes below zero, so an alpha of exactly 0 stays
        // for one more frame before the queue moves on.
        if (alpha < 0.0f) {
          alpha = 0.0f;
          state = LINE_IDLE;
          queue.pop_front();
          line->setText("");
        }
        line->setAlpha(alpha);
        break;
      }
      // LINE_IDLE does nothing, and the next message's first call sets the state again.
      default:
        break;
    }
  });
}

// The text of a line is centred in its window, wrapped to its width: its block is
// estimated from the message font's extent and line spacing. A bubble over it moves
// the line down just below the bubbles (up above them when there is no room below).
void FrameInGameMessages::KeepClearOfBubbles(CEGUI::Window* line, const CEGUI::URect& home,
                                             const std::deque<InGameMessage>& queue) {
  if (!line) return;
  Try("message line place", [&] {
    // Set only when it changes, so that an unmoved line is not laid out anew every frame.
    const CEGUI::URect place = PlaceClearOfBubbles(line, home, queue);
    if (line->getArea() != place) line->setArea(place);
  });
}

// Where the line stands: at home, or moved just clear of the open speech bubbles.
CEGUI::URect FrameInGameMessages::PlaceClearOfBubbles(CEGUI::Window* line, const CEGUI::URect& home,
                                                       const std::deque<InGameMessage>& queue) {
  // A line with nothing on display, or whose front message has not been shown yet, goes back to
  // its home.
  if (queue.empty() || !queue.front().shown || !GUIManager::HasInstance()) return home;
  std::vector<CEGUI::Rectf> bubbles;
  for (const FrameSpeechBubble* bubble : GUIManager::GetInstance()->GetSpeechBubbles()) {
    const CEGUI::Window* root = bubble->GetRootWindow();
    // Only bubbles attached to a parent and actually visible count, taken as their unclipped outer
    // rectangles in pixels.
    if (root && root->getParent() && root->isEffectiveVisible()) bubbles.push_back(root->getUnclippedOuterRect().get());
  }
  if (bubbles.empty()) return home;

  std::string text = CeguiCompat::ToUtf8(queue.front().text);
  const std::string prefix = kPrefix;
  if (text.compare(0, prefix.size(), prefix) == 0) text.erase(0, prefix.size());
  if (text.empty()) return home;
  CEGUI::FontManager& fonts = CEGUI::FontManager::getSingleton();
  // When the prefix's font is not loaded, the line's own font measures the text instead.
  const CEGUI::Font* font = fonts.isDefined(kFont) ? &fonts.get(kFont) : line->getFont();
  if (!font) return home;
  // Measured at the line's home, not where it stands: measured at its moved place it
  // would overlap nothing and go back under the bubble on the next frame.
  const CEGUI::Sizef parent = line->getParentPixelSize();
  const CEGUI::Rectf standing = line->getUnclippedOuterRect().get();
  // This offset is the home position minus the current position, both in the parent's pixels.
  // Example: home at y 100 and the line now at y 160 give an offset of -60, which moves the line's
  // screen rectangle back to where it would stand at home.
  const CEGUI::Vector2f offset = CEGUI::CoordConverter::asAbsolute(home, parent).getPosition() -
                                 CEGUI::CoordConverter::asAbsolute(line->getArea(), parent).getPosition();
  const CEGUI::Rectf area(standing.getPosition() + offset, standing.getSize());
  const float extent = font->getTextExtent(CeguiCompat::ToGui(text.c_str()));
  // Example: an extent of 900 in an area 400 wide gives a block 400 wide, over 3 lines, three line
  // spacings high.
  const float width = std::min(extent, area.getWidth());
  const float lines = std::ceil(extent / std::max(area.getWidth(), 1.0f));
  const float height = std::max(lines, 1.0f) * font->getLineSpacing();
  const float centreX = 0.5f * (area.left() + area.right()), centreY = 0.5f * (area.top() + area.bottom());
  const CEGUI::Rectf block(centreX - 0.5f * width, centreY - 0.5f * height, centreX + 0.5f * width,
                           centreY + 0.5f * height);
  // This tests the text block moved down by dy against each bubble and returns the first one it
  // overlaps. The comparisons are strict, so a block that only touches a bubble's edge counts as
  // clear.
  auto overlapping = [&](float dy) -> const CEGUI::Rectf* {
    for (const CEGUI::Rectf& b : bubbles)
      if (b.left() < block.right() && block.left() < b.right() && b.top() < block.bottom() + dy &&
          block.top() + dy < b.bottom())
        return &b;
    return nullptr;
  };
  const float screen = line->getParentPixelSize().d_height;
  // Each try moves the block 8 pixels past the bubble it hits: below the bubble's bottom, or above
  // its top. Example: a block from 200 to 240 under a bubble from 180 to 260 gets dy = 260 + 8 -
  // 200 = 68. With n bubbles, at most n + 1 tests are made. The result is NAN when the block still
  // overlaps after them, or when the clear spot leaves the range from 0 to the parent's height.
  auto clear = [&](bool down) {
    float dy = 0.0f;
    for (size_t i = 0; i <= bubbles.size(); ++i) {
      const CEGUI::Rectf* b = overlapping(dy);
      if (!b) return block.top() + dy >= 0.0f && block.bottom() + dy <= screen ? dy : NAN;
      dy = down ? b->bottom() + kBubbleGap - block.top() : b->top() - kBubbleGap - block.bottom();
    }
    return NAN;
  };
  // Moving down is tried first, and moving up only when that fails; if neither works, the line
  // stays at home.
  float dy = clear(true);
  if (std::isnan(dy)) dy = clear(false);
  if (std::isnan(dy) || dy == 0.0f) return home;
  CEGUI::URect place = home;
  // Only the pixel offsets of both y edges change, so the scale parts and the height stay as the
  // layout set them.
  place.d_min.d_y.d_offset += dy;
  place.d_max.d_y.d_offset += dy;
  return place;
}

// While the root is hidden, the lines do not advance, so display times do not run down.
void FrameInGameMessages::OnBeforeGUIUpdate() {
  if (!m_pRootWindow || !m_pRootWindow->isVisible()) return;
  const float dt = Vision::Timer.GetTimeDifference();
  Advance(m_pUpperLine, m_upperQueue, m_iUpperState, dt);
  Advance(m_pCenterLine, m_centerQueue, m_iCenterState, dt);
  // Placing runs after advancing, so a message first shown this frame is kept clear of bubbles in
  // the same frame.
  KeepClearOfBubbles(m_pUpperLine, m_upperHome, m_upperQueue);
  KeepClearOfBubbles(m_pCenterLine, m_centerHome, m_centerQueue);
}
