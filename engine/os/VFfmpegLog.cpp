// libav's log callback: warnings and errors into Vision::Error, by way of a queue
// for every thread but the main one.
#include "engine/os/VFfmpegLog.h"

#include "engine/base/VisError.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::thread::id g_main;  // set once by Install
std::mutex g_mutex;
std::vector<std::string> g_waiting;  // under g_mutex
int g_dropped = 0;                   // under g_mutex: lines a full queue turned away
int g_written = 0;                   // main thread

void Write(const std::string& line) {
  if (g_written > VFfmpegLog::kMaxLines) return;
  if (g_written++ == VFfmpegLog::kMaxLines) {
    Vision::Error.Warning("FFmpeg: further messages are left out of the log");
    return;
  }
  Vision::Error.Warning("%s", line.c_str());
}

void Callback(void* context, int level, const char* format, va_list args) {
  if (level > AV_LOG_WARNING || !format) return;
  char text[VFfmpegLog::kMaxLineBytes + 1];
  vsnprintf(text, sizeof(text), format, args);
  std::string message = text;
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  // One message, one line of the log.
  for (char& c : message)
    if (c == '\n' || c == '\r') c = ' ';
  if (message.empty()) return;
  // The part of FFmpeg that speaks: "aac", "mov,mp4,m4a,3gp,3g2,mj2", ...
  const AVClass* kind = context ? *static_cast<const AVClass* const*>(context) : nullptr;
  const char* name = kind && kind->item_name ? kind->item_name(context) : nullptr;
  std::string line = std::string("FFmpeg") + (name && *name ? std::string(" (") + name + ")" : std::string()) + ": " + message;
  if (line.size() > (size_t)VFfmpegLog::kMaxLineBytes) line.resize(VFfmpegLog::kMaxLineBytes);
  if (std::this_thread::get_id() != g_main) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if ((int)g_waiting.size() < VFfmpegLog::kMaxWaiting)
      g_waiting.push_back(std::move(line));
    else
      ++g_dropped;
    return;
  }
  VFfmpegLog::Flush();
  Write(line);
}

}  // namespace

void VFfmpegLog::Install() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    g_main = std::this_thread::get_id();
    av_log_set_callback(Callback);
  });
}

void VFfmpegLog::Flush() {
  if (std::this_thread::get_id() != g_main) return;
  std::vector<std::string> lines;
  int dropped = 0;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    lines.swap(g_waiting);
    std::swap(dropped, g_dropped);
  }
  for (const std::string& line : lines) Write(line);
  if (dropped > 0) Write("FFmpeg: " + std::to_string(dropped) + " more messages of another thread left out");
}
