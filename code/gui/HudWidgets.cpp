// Change-only widget writes of the head-up frames.
#include "gui/HudWidgets.h"

#include "gui/CeguiCompat.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cstdio>

using CeguiCompat::Try;

namespace HudWidgets {

// Converts to the GUI's string first, so the comparison with the current text is like for like.
void SetText(CEGUI::Window* window, const std::string& utf8) {
  if (!window) return;
  const CEGUI::String text = CeguiCompat::ToGui(utf8);
  if (window->getText() != text) Try("hud text", [&] { window->setText(text); });
}

void SetGuiText(CEGUI::Window* window, const CEGUI::String& text) {
  if (window && window->getText() != text) Try("hud text", [&] { window->setText(text); });
}

// Sixteen bytes hold any 32-bit int: the longest, "-2147483648", takes 12 with its terminator.
void SetNumber(CEGUI::Window* window, int value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%d", value);
  SetText(window, text);
}

void SetVisible(CEGUI::Window* window, bool visible) {
  if (window && window->isVisible() != visible) Try("hud visibility", [&] { window->setVisible(visible); });
}

void SetEnabled(CEGUI::Window* window, bool enabled) {
  // isDisabled equal to the wanted value means the state differs: wanting enabled while disabled
  // writes.
  if (window && window->isDisabled() == enabled) Try("hud enable", [&] { window->setEnabled(enabled); });
}

void SetHeight(CEGUI::Window* window, const CEGUI::UDim& height) {
  if (window && window->getHeight() != height) Try("hud height", [&] { window->setHeight(height); });
}

void SetWidth(CEGUI::Window* window, const CEGUI::UDim& width) {
  if (window && window->getWidth() != width) Try("hud width", [&] { window->setWidth(width); });
}

void SetAlpha(CEGUI::Window* window, float alpha) {
  if (window && window->getAlpha() != alpha) Try("hud alpha", [&] { window->setAlpha(alpha); });
}

void SetSelected(CEGUI::Window* window, bool selected) {
  // The cast is null for a null window or one that is no toggle button, so those calls do nothing.
  auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(window);
  if (toggle && toggle->isSelected() != selected) Try("hud selection", [&] { toggle->setSelected(selected); });
}

bool IsSelected(const CEGUI::Window* window) {
  const auto* toggle = dynamic_cast<const CEGUI::ToggleButton*>(window);
  return toggle && toggle->isSelected();
}

void SetTooltip(CEGUI::Window* window, const CEGUI::String& text) {
  if (window && window->getTooltipText() != text) Try("hud tooltip", [&] { window->setTooltipText(text); });
}

void Blink(CEGUI::Window* glow, bool& fadingIn, float step) {
  if (!glow) return;
  // The alpha is read back from the widget, so between calls the caller keeps only fadingIn.
  float alpha = glow->getAlpha() + (fadingIn ? step : -step);
  // Example: alpha 0.9, step 0.2, fading in gives 1.1, clamped to 1 and turned; the next call
  // gives 0.8.
  if (alpha >= 1.0f) {
    alpha = 1.0f;
    fadingIn = false;
  } else if (alpha <= 0.0f) {
    alpha = 0.0f;
    fadingIn = true;
  }
  SetAlpha(glow, alpha);
}

float BarShare(int current, int maximum) {
  // The divisor is at least 1: current 30 of 120 gives 0.25; maximum -1 divides by 1, so any
  // positive current fills the bar.
  return std::clamp((float)current / std::max((float)maximum, 1.0f), 0.0f, 1.0f);
}

}  // namespace HudWidgets
