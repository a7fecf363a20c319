// The developer console: the Grave key (` left of 1) opens and closes it; while
// open it takes the typing keys, builds a line from the typed characters and runs
// it through Vision::Actions on Enter. What it shows (the last output lines of the
// action manager and the line being typed) is readable headless; with a window
// the render pass draws it over the top of the screen (VisConsoleRenderer).
#pragma once

#include "engine/base/VBase.h"

#include <string>
#include <vector>

class VBASE_IMPEXP VisConsole_cl {
 public:
  // Set-1 scan code of the key that opens and closes the console (Grave).
  static constexpr int TOGGLE_SCAN_CODE = 0x29;
  // Output lines the panel shows above the input line.
  static constexpr int SHOWN_OUTPUT_LINES = 14;
  // The input line's prompt, also written before a line that is run.
  static constexpr const char* PROMPT = "> ";

  // A key from the platform (window or replay). True when the console took it, so
  // the devices and the game never see it: the toggle key, and while open the keys
  // it uses (characters, Enter, Backspace, Escape, Up, Down). A release is taken
  // exactly when its press was: a key pressed before the console opened is still
  // let go in the game, and the release of the Enter that ran a line never reaches
  // the game's own Enter.
  bool HandleKey(int engineKey, int scanCode, bool down);

  // The open state is the action manager's, which the game reads.
  bool IsOpen() const;
  void SetOpen(bool open);

  // Editing, as the keys do it. A character outside printable ASCII is ignored.
  void TypeCharacter(char c);
  void Backspace();
  // Runs the line (an empty one does nothing): "> line" is written to the output
  // and the log, then the line runs. Returns what Execute returned.
  bool Submit();
  // Up and Down walk the lines run so far (newest first).
  void HistoryBack();
  void HistoryForward();

  const std::string& GetInputLine() const { return m_input; }
  const std::vector<std::string>& GetHistory() const { return m_history; }
  // What the panel shows, top to bottom: up to SHOWN_OUTPUT_LINES last output lines,
  // then the prompt with the input line. Empty while closed.
  std::vector<std::string> GetShownLines() const;

  // The character a key gives on a US keyboard by set-1 scan code, shifted or not;
  // 0 for keys that type nothing.
  static char CharacterFromScanCode(int scanCode, bool shift);

  // Forgets the line, the history and the shift state, and closes.
  void Reset();

 private:
  // The press half of HandleKey.
  bool TakeKeyDown(int engineKey, int scanCode);

  std::string m_input;
  std::vector<std::string> m_history;
  int m_historyPos = -1;  // -1: not walking the history
  bool m_leftShift = false, m_rightShift = false;
  // Keys by scan code whose press the console took and whose release is to come.
  bool m_takenDown[256] = {};
};

namespace Vision {
VBASE_IMPEXP extern VisConsole_cl Console;
}  // namespace Vision
