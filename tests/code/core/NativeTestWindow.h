// A window of the X server made outside the engine, as a host program would make
// the window it hands to the engine; kept apart so that the X headers reach no test.
#pragma once

#include <string>

class NativeTestWindow {
 public:
  // Opens the display (":N") and maps a window of the size on it; IsOpen tells.
  NativeTestWindow(const std::string& display, int width, int height);
  ~NativeTestWindow();
  NativeTestWindow(const NativeTestWindow&) = delete;
  NativeTestWindow& operator=(const NativeTestWindow&) = delete;

  bool IsOpen() const { return m_window != 0; }
  // The window id as the engine takes a window handle.
  void* Handle() const { return reinterpret_cast<void*>(m_window); }
  // Whether the server still knows the window.
  bool Exists() const;

 private:
  void* m_pDisplay = nullptr;
  unsigned long m_window = 0;
};
