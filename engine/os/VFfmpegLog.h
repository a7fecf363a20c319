// FFmpeg's own warnings and errors ("Invalid sample rate: 0", "Could not find codec
// parameters ...") in the engine log, where they would otherwise reach standard
// error only. libav speaks on whatever thread decodes (ours, or its own worker
// threads); the log is the main thread's: other threads' lines wait in a short
// queue until the main thread comes by (Flush), its own are written at once. A line is cut at
// kMaxLineBytes and a run logs at most kMaxLines of them, so a clip that fails on
// every frame cannot flood the log.
#pragma once

#include "engine/base/VBase.h"

class VBASE_IMPEXP VFfmpegLog {
 public:
  static constexpr int kMaxLineBytes = 256;
  static constexpr int kMaxLines = 200;
  static constexpr int kMaxWaiting = 32;

  // Routes libav's messages here; the first call, which makes its thread the main
  // thread, does it, later calls do nothing.
  static void Install();
  // Writes the lines that wait; nothing on any other thread than the main one.
  static void Flush();
};
