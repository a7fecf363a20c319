// The developer console's keys, line and history.
#include "engine/core/VisConsole.h"

#include "engine/base/VAction.h"

namespace Vision {
VisConsole_cl Console;
}  // namespace Vision

namespace {
constexpr int kLeftShift = 0x2A, kRightShift = 0x36;
constexpr int kEscape = 0x01, kBackspace = 0x0E, kEnter = 0x1C, kKeypadEnter = 0x9C;
constexpr int kUp = 0xC8, kDown = 0xD0;
// Lines kept for Up and Down.
constexpr size_t kHistoryLength = 32;

struct KeyChars {
  int scanCode;
  char plain, shifted;
};
// The printable keys of a US keyboard by set-1 scan code.
const KeyChars kChars[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'}, {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'}, {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'}, {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'}, {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'}, {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'}, {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'}, {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'}, {0x2F, 'v', 'V'},
    {0x30, 'b', 'B'}, {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'}, {0x34, '.', '>'},
    {0x35, '/', '?'}, {0x39, ' ', ' '}, {0x37, '*', '*'}, {0x4A, '-', '-'}, {0x4E, '+', '+'},
    {0x47, '7', '7'}, {0x48, '8', '8'}, {0x49, '9', '9'}, {0x4B, '4', '4'}, {0x4C, '5', '5'},
    {0x4D, '6', '6'}, {0x4F, '1', '1'}, {0x50, '2', '2'}, {0x51, '3', '3'}, {0x52, '0', '0'},
    {0x53, '.', '.'}, {0xB5, '/', '/'},
};
}  // namespace

// Walks kChars in order and returns the first match. A code missing from the table, such as Enter
// (0x1C), gives 0, which TakeKeyDown reads as a key that types nothing.
char VisConsole_cl::CharacterFromScanCode(int scanCode, bool shift) {
  for (const KeyChars& k : kChars)
    if (k.scanCode == scanCode) return shift ? k.shifted : k.plain;
  return 0;
}

bool VisConsole_cl::IsOpen() const { return Vision::Actions.IsConsoleOpen(); }

// Any open or close ends a history walk, so the next Up starts again from the newest line.
void VisConsole_cl::SetOpen(bool open) {
  Vision::Actions.SetConsoleOpen(open);
  m_historyPos = -1;
}

bool VisConsole_cl::HandleKey(int engineKey, int scanCode, bool down) {
  // Shift is followed whether or not the console is open, so a line typed right
  // after opening gets its capitals.
  if (scanCode == kLeftShift) m_leftShift = down;
  if (scanCode == kRightShift) m_rightShift = down;
  // Codes outside 0..255 have no entry in m_takenDown. Their presses are still handled, but their
  // releases are never taken.
  const bool inRange = scanCode >= 0 && scanCode < 256;
  // A release is taken only when its press was recorded as taken. Clearing the record means a
  // second release of the same key goes to the game.
  if (!down) {
    if (!inRange || !m_takenDown[scanCode]) return false;
    m_takenDown[scanCode] = false;
    return true;
  }
  const bool taken = TakeKeyDown(engineKey, scanCode);
  // The record is written even when the press was not taken, so it replaces any earlier taken
  // state for that key.
  if (inRange) m_takenDown[scanCode] = taken;
  return taken;
}

bool VisConsole_cl::TakeKeyDown(int, int scanCode) {
  // The toggle key is checked before the open state so it works both ways. Its release is then
  // taken through m_takenDown.
  if (scanCode == TOGGLE_SCAN_CODE) {
    SetOpen(!IsOpen());
    return true;
  }
  if (!IsOpen()) return false;

  switch (scanCode) {
    case kEscape:
      SetOpen(false);
      break;
    case kEnter:
    case kKeypadEnter:
      Submit();
      break;
    case kBackspace:
      Backspace();
      break;
    case kUp:
      HistoryBack();
      break;
    case kDown:
      HistoryForward();
      break;
    default:
      // Either Shift key gives the shifted character.
      if (char c = CharacterFromScanCode(scanCode, m_leftShift || m_rightShift)) {
        TypeCharacter(c);
        break;
      }
      // Keys that type nothing (function keys, modifiers) go on to the game, whose
      // own keys ask whether the console is open.
      return false;
  }
  return true;
}

void VisConsole_cl::TypeCharacter(char c) {
  // Only printable ASCII is accepted. kChars gives nothing else, but this method is also public.
  if (c < 32 || c > 126) return;
  m_input += c;
}

void VisConsole_cl::Backspace() {
  if (!m_input.empty()) m_input.pop_back();
}

bool VisConsole_cl::Submit() {
  m_historyPos = -1;
  // A line that is empty or holds only spaces is dropped, with no history or output, and Submit
  // returns false. For example, "   " is cleared and nothing runs.
  if (m_input.find_first_not_of(' ') == std::string::npos) {
    m_input.clear();
    return false;
  }
  // The line is copied because m_input is cleared before the line is run.
  const std::string line = m_input;
  m_input.clear();
  // Repeating the newest line adds no duplicate. With more than kHistoryLength lines (the 33rd),
  // the oldest is erased.
  if (m_history.empty() || m_history.back() != line) m_history.push_back(line);
  if (m_history.size() > kHistoryLength) m_history.erase(m_history.begin());
  Vision::Actions.AddOutput(PROMPT + line);
  return Vision::Actions.Execute(line.c_str());
}

void VisConsole_cl::HistoryBack() {
  if (m_history.empty()) return;
  // The first Up jumps to the newest line. Later Ups stop at index 0 and keep showing the oldest
  // line.
  if (m_historyPos < 0)
    m_historyPos = (int)m_history.size() - 1;
  else if (m_historyPos > 0)
    --m_historyPos;
  m_input = m_history[m_historyPos];
}

void VisConsole_cl::HistoryForward() {
  if (m_historyPos < 0) return;
  // Moving down past the newest line ends the walk and empties the input. With 3 lines at position
  // 2, the position becomes 3, so it resets to -1.
  if (++m_historyPos >= (int)m_history.size()) {
    m_historyPos = -1;
    m_input.clear();
    return;
  }
  m_input = m_history[m_historyPos];
}

std::vector<std::string> VisConsole_cl::GetShownLines() const {
  std::vector<std::string> lines;
  if (!IsOpen()) return lines;
  const std::vector<std::string>& output = Vision::Actions.GetOutput();
  // Only the last SHOWN_OUTPUT_LINES texts are split. Each text may give several lines, so the
  // result is trimmed again below.
  const size_t first = output.size() > SHOWN_OUTPUT_LINES ? output.size() - SHOWN_OUTPUT_LINES : 0;
  for (size_t i = first; i < output.size(); ++i) {
    // A printed text may hold several lines.
    size_t start = 0;
    const std::string& text = output[i];
    for (;;) {
      const size_t end = text.find('\n', start);
      if (end == std::string::npos) {
        // A text ending in a line break leaves no empty line after it.
        if (start < text.size() || start == 0) lines.push_back(text.substr(start));
        break;
      }
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
  }
  // Keeps the newest split lines. With 20 lines, the first 6 are erased, leaving 14.
  if ((int)lines.size() > SHOWN_OUTPUT_LINES) lines.erase(lines.begin(), lines.end() - SHOWN_OUTPUT_LINES);
  lines.push_back(PROMPT + m_input);
  return lines;
}

void VisConsole_cl::Reset() {
  m_input.clear();
  m_history.clear();
  m_historyPos = -1;
  m_leftShift = m_rightShift = false;
  // Pending taken presses are forgotten, so their later releases go to the game.
  for (bool& taken : m_takenDown) taken = false;
  SetOpen(false);
}
