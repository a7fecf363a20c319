// A plain X window for the engine to draw in.
#include "NativeTestWindow.h"

#include <X11/Xlib.h>

namespace {
// A window that is gone answers with an error, which is the answer sought here.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }
}  // namespace

NativeTestWindow::NativeTestWindow(const std::string& display, int width, int height) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return;
  m_pDisplay = x;
  m_window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, (unsigned)width, (unsigned)height, 0, 0, 0);
  XMapWindow(x, m_window);
  XSync(x, False);
}

NativeTestWindow::~NativeTestWindow() {
  Display* x = static_cast<Display*>(m_pDisplay);
  if (!x) return;
  if (m_window && Exists()) XDestroyWindow(x, m_window);
  XCloseDisplay(x);
}

bool NativeTestWindow::Exists() const {
  Display* x = static_cast<Display*>(m_pDisplay);
  if (!x || !m_window) return false;
  auto old = XSetErrorHandler(&IgnoreErrors);
  XWindowAttributes attributes;
  const bool known = XGetWindowAttributes(x, m_window, &attributes) != 0;
  XSync(x, False);
  XSetErrorHandler(old);
  return known;
}
