// Reading and replaying ENGINE_INPUT files.
#include "engine/core/VInputReplay.h"

#include "engine/base/VisError.h"
#include "engine/core/VPlatformInput.h"
#include "engine/os/VKeyCodeTable.h"
#include "engine/os/VOs.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Reads base 10 and requires the whole string to be consumed. errno reports overflow, and low and
// high are inclusive: "12x" and "99999999999999999999" fail.
bool ParseInt(const std::string& text, long long low, long long high, long long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < low || v > high) return false;
  out = v;
  return true;
}

// Compares without regard to case.
bool Is(const std::string& a, const char* b) { return _stricmp(a.c_str(), b) == 0; }

int ButtonOf(const std::string& name) {
  if (Is(name, "left")) return 0;
  if (Is(name, "right")) return 1;
  if (Is(name, "middle")) return 2;
  return -1;
}

// "down" -> 1, "up" -> 0, else -1.
int DirectionOf(const std::string& word) { return Is(word, "down") ? 1 : (Is(word, "up") ? 0 : -1); }

// The offset of the first byte no text file holds (a control character other than
// white space), or npos.
size_t FirstBinaryByte(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = (unsigned char)text[i];
    // Tab, LF, CR, VT and FF are allowed, and bytes from 0x80 up pass, so UTF-8 text is accepted.
    // Other control bytes and DEL (0x7f) are refused.
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') || c == 0x7f) return i;
  }
  return std::string::npos;
}

}  // namespace

bool VInputReplay::LoadFile(const char* path) {
  // Opened in binary so the bytes are checked as stored; CR of CRLF lines is stripped in Parse.
  std::ifstream in(path ? path : "", std::ios::binary);
  if (!path || !in) {
    Vision::Error.Warning("ENGINE_INPUT: cannot read \"%s\": no input is replayed", path ? path : "");
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // Another kind of file would be refused line by line, each line echoed in the log.
  const size_t binary = FirstBinaryByte(text.str());
  if (binary != std::string::npos) {
    Vision::Error.Warning("ENGINE_INPUT: \"%s\" is not a text file (byte %zu): no input is replayed", path, binary);
    return false;
  }
  // Refused lines do not fail the load; only an unreadable or non-text file does.
  const int refused = Parse(text.str(), path);
  Vision::Error.SystemMessage("ENGINE_INPUT: %d events from \"%s\" (%d lines refused)", (int)GetPendingCount(), path,
                              refused);
  return true;
}

int VInputReplay::Parse(const std::string& text, const char* source) {
  std::vector<Event> added;
  int refused = 0;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // Strips the CR of CRLF files.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // The whole line is skipped when its first word starts with '#'; that word is never empty
    // after the split.
    if (w.empty() || w[0][0] == '#') continue;

    const char* error = nullptr;
    long long frame = 0;
    Event e;
    e.line = number;
    // Frames run from 1 to 0x7fffffff.
    if (!ParseInt(w[0], 1, 0x7fffffff, frame)) {
      error = "frame is not a positive number";
    } else if (w.size() < 2) {
      error = "event missing";
    } else {
      e.frame = (unsigned)frame;
      const std::string& what = w[1];
      const size_t n = w.size();
      // "key <key> down|up" takes four words; "press <key>" takes three and becomes a down at the
      // frame and an up one frame later.
      if (Is(what, "key") || Is(what, "press")) {
        const bool press = Is(what, "press");
        const VKeyCode* key = n >= 3 ? VKeyCodeTable::FromName(w[2].c_str()) : nullptr;
        const int direction = press ? 1 : (n >= 4 ? DirectionOf(w[3]) : -1);
        // The name is checked first, so an unknown key is reported before a wrong word count.
        if (n < 3 || !key) {
          error = "unknown key";
        } else if (n != (press ? 3u : 4u) || direction < 0) {
          error = press ? "expected: press <key>" : "expected: key <key> down|up";
        } else {
          e.kind = KEY;
          e.a = key->engineKey;
          e.b = key->scanCode;
          e.down = direction == 1;
          added.push_back(e);
          if (press) {
            e.frame += 1;
            e.down = false;
            added.push_back(e);
          }
        }
      } else if (Is(what, "move")) {
        long long x = 0, y = 0;
        // Both coordinates must lie in 0..32767.
        if (n != 4 || !ParseInt(w[2], 0, 32767, x) || !ParseInt(w[3], 0, 32767, y)) {
          error = "expected: move <x> <y> (0..32767)";
        } else {
          e.kind = MOVE;
          e.a = (int)x;
          e.b = (int)y;
          added.push_back(e);
        }
      } else if (Is(what, "button") || Is(what, "click")) {
        const bool click = Is(what, "click");
        const int button = n >= 3 ? ButtonOf(w[2]) : -1;
        const int direction = click ? 1 : (n >= 4 ? DirectionOf(w[3]) : -1);
        if (button < 0 || n != (click ? 3u : 4u) || direction < 0) {
          error = click ? "expected: click left|right|middle" : "expected: button left|right|middle down|up";
        } else {
          e.kind = BUTTON;
          e.a = button;
          e.down = direction == 1;
          added.push_back(e);
          if (click) {
            e.frame += 1;
            e.down = false;
            added.push_back(e);
          }
        }
      } else if (Is(what, "wheel")) {
        long long notches = 0;
        // Notches range from -1000 to 1000, excluding 0.
        if (n != 3 || !ParseInt(w[2], -1000, 1000, notches) || notches == 0) {
          error = "expected: wheel <notches> (not 0)";
        } else {
          e.kind = WHEEL;
          e.a = (int)notches;
          added.push_back(e);
        }
      } else if (Is(what, "focus")) {
        if (n != 3 || (!Is(w[2], "in") && !Is(w[2], "out"))) {
          error = "expected: focus in|out";
        } else {
          e.kind = FOCUS;
          // down carries the focus state: true for "in".
          e.down = Is(w[2], "in");
          added.push_back(e);
        }
      } else {
        error = "unknown event";
      }
    }
    if (error) {
      ++refused;
      Vision::Error.Warning("ENGINE_INPUT %s:%d: %s: %s", source ? source : "", number, error, line.c_str());
    }
  }
  // The stable sort keeps file order within a frame, so a press's up stays after its down. Only
  // events not yet delivered are sorted. A newly added event whose frame has passed goes out at
  // the next DeliverFrame, which takes every frame up to the current one.
  m_events.insert(m_events.end(), added.begin(), added.end());
  std::stable_sort(m_events.begin() + (std::ptrdiff_t)m_next, m_events.end(),
                   [](const Event& a, const Event& b) { return a.frame < b.frame; });
  return refused;
}

void VInputReplay::DeliverFrame(unsigned frame) {
  // An event may start a nested frame (a key that renders); it must not be delivered twice.
  while (m_next < m_events.size() && m_events[m_next].frame <= frame) {
    // m_next advances before dispatch, so a nested DeliverFrame starts at the following event.
    const Event e = m_events[m_next++];
    switch (e.kind) {
      case KEY:
        VPlatformInput::Key(e.a, e.b, e.down);
        break;
      case MOVE:
        VPlatformInput::MouseMove(e.a, e.b);
        break;
      case BUTTON:
        VPlatformInput::MouseButton(e.a, e.down);
        break;
      case WHEEL:
        VPlatformInput::MouseWheel(e.a);
        break;
      case FOCUS:
        VPlatformInput::Focus(e.down);
        break;
    }
  }
}

void VInputReplay::Clear() {
  // Resetting m_next lets a later Parse sort and deliver from the start.
  m_events.clear();
  m_next = 0;
}
