// The developer console as the keys reach it from the platform (window or replay).
#include "engine/core/VisConsole.h"

#include "engine/base/VAction.h"
#include "engine/base/VisInput.h"
#include "engine/core/VPlatformInput.h"
#include "engine/os/VKeyCodeTable.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// Prints its words back, one output line per call.
class Say : public VAction {
 public:
  Say() : VAction("Say") {}
  int Do(const VArgList& args) override {
    std::string words;
    for (int i = 0; i < args.GetArgCount(); ++i) {
      if (i > 0) words += ' ';
      words += args.GetArgument(i);
    }
    Print("%s", words.c_str());
    return 1;
  }
};

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Vision::Console.Reset();
    Vision::Actions.ClearOutput();
    Vision::Actions.RegisterAction(new Say());
    Vision::Key.Reset();
  }
  void TearDown() override {
    Vision::Console.Reset();
    Vision::Actions.ClearOutput();
    Vision::Key.Reset();
  }

  // A key pressed and released by its replay name.
  static void Press(const char* name) {
    const VKeyCode* key = VKeyCodeTable::FromName(name);
    ASSERT_NE(key, nullptr) << name;
    VPlatformInput::Key(key->engineKey, key->scanCode, true);
    VPlatformInput::Key(key->engineKey, key->scanCode, false);
  }
  static void Hold(const char* name, bool down) {
    const VKeyCode* key = VKeyCodeTable::FromName(name);
    VPlatformInput::Key(key->engineKey, key->scanCode, down);
  }
  // Typed as a person would on a US keyboard.
  static void Type(const std::string& text) {
    for (char c : text) {
      const bool shift = (c >= 'A' && c <= 'Z') || c == '"' || c == '!';
      if (shift) Hold("LeftShift", true);
      const std::string name = c == ' '   ? "Space"
                               : c == '"' ? "Apostrophe"
                               : c == '!' ? "1"
                               : c == '-' ? "Minus"
                                          : std::string(1, (char)toupper(c));
      Press(name.c_str());
      if (shift) Hold("LeftShift", false);
    }
  }
};

}  // namespace

TEST_F(ConsoleTest, TheGraveKeyOpensItAndTypedKeysBuildTheLineWithoutReachingTheGame) {
  LogCapture log;
  EXPECT_FALSE(Vision::Console.IsOpen());
  EXPECT_TRUE(Vision::Console.GetShownLines().empty());
  Press("Grave");
  EXPECT_TRUE(Vision::Console.IsOpen());
  EXPECT_TRUE(Vision::Actions.IsConsoleOpen()) << "the game reads the open state there";

  int keyDowns = 0;
  struct Counter : IVisCallbackHandler_cl {
    int* n;
    void OnHandleCallback(IVisCallbackDataObject_cl*) override { ++*n; }
  } counter;
  counter.n = &keyDowns;
  VInputCallbacks::OnKeyDown.RegisterCallback(&counter);
  Type("Say \"Hello World!\" 5-1");
  VInputCallbacks::OnKeyDown.DeregisterCallback(&counter);
  EXPECT_EQ(Vision::Console.GetInputLine(), "Say \"Hello World!\" 5-1");
  // Only the six Shift presses went on: characters never reach the game's keys.
  EXPECT_EQ(keyDowns, 6);
  EXPECT_FALSE(Vision::Key.IsHeld('S'));

  Press("Backspace");
  Press("Backspace");
  Type("9");
  EXPECT_EQ(Vision::Console.GetInputLine(), "Say \"Hello World!\" 59");
  Press("Enter");
  EXPECT_EQ(Vision::Console.GetInputLine(), "");
  EXPECT_EQ(Vision::Actions.GetOutput(), (std::vector<std::string>{"> Say \"Hello World!\" 59", "Hello World! 59"}));
  EXPECT_TRUE(log.Contains("> Say \"Hello World!\" 59"));
  EXPECT_TRUE(log.Contains("Hello World! 59"));

  // Keys that type nothing still reach the game while it is open.
  Hold("F8", true);
  EXPECT_TRUE(Vision::Key.IsHeld(VGLK_F8));
  Hold("F8", false);

  Press("Escape");
  EXPECT_FALSE(Vision::Console.IsOpen());
  Press("S");
  EXPECT_EQ(Vision::Console.GetInputLine(), "") << "closed, keys go to the game";
  Press("Grave");
  Press("Grave");
  EXPECT_FALSE(Vision::Console.IsOpen());
}

TEST_F(ConsoleTest, EnterRunsTheLineUpAndDownWalkTheLinesRunBefore) {
  Press("Grave");
  Type("say one");
  Press("Enter");
  Type("say two");
  Press("KeypadEnter");
  Type("nope");
  Press("Enter");
  EXPECT_EQ(Vision::Actions.GetOutput(),
            (std::vector<std::string>{"> say one", "one", "> say two", "two", "> nope", "Unknown command: nope"}));
  Press("Enter");  // an empty line runs nothing
  EXPECT_EQ(Vision::Actions.GetOutput().size(), 6u);
  EXPECT_EQ(Vision::Console.GetHistory(), (std::vector<std::string>{"say one", "say two", "nope"}));

  Press("Up");
  EXPECT_EQ(Vision::Console.GetInputLine(), "nope");
  Press("Up");
  Press("Up");
  Press("Up");
  EXPECT_EQ(Vision::Console.GetInputLine(), "say one") << "stops at the oldest";
  Press("Down");
  EXPECT_EQ(Vision::Console.GetInputLine(), "say two");
  Press("Down");
  Press("Down");
  EXPECT_EQ(Vision::Console.GetInputLine(), "") << "past the newest: a fresh line";
}

// The game sees a key's release exactly when it saw its press: the Enter that runs
// a line (or the Escape and Grave that close the console) never reaches the game's
// own Enter and Escape, which act on the release; a key held down before the
// console opened is still let go in the game.
TEST_F(ConsoleTest, AReleaseGoesWhereItsPressWent) {
  struct Recorder : IVisCallbackHandler_cl {
    std::vector<std::string> events;
    void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
      auto* input = static_cast<VInputCallbackDataObject*>(data);
      const bool down = data->m_pSender == &VInputCallbacks::OnKeyDown;
      events.push_back(std::string(down ? "down " : "up ") + std::to_string(input->m_iKey));
    }
  } game;
  VInputCallbacks::OnKeyDown.RegisterCallback(&game);
  VInputCallbacks::OnKeyUp.RegisterCallback(&game);

  Hold("D", true);
  Press("Grave");
  Type("say x");
  Press("Enter");
  Hold("Escape", true);
  EXPECT_FALSE(Vision::Console.IsOpen());
  Hold("D", false);
  Hold("Escape", false);
  EXPECT_EQ(game.events, (std::vector<std::string>{"down " + std::to_string('D'), "up " + std::to_string('D')}));
  EXPECT_FALSE(Vision::Key.IsHeld('D'));

  // Closed again, Enter and Escape reach the game both ways.
  game.events.clear();
  Press("Enter");
  Press("Escape");
  EXPECT_EQ(game.events, (std::vector<std::string>{"down " + std::to_string(VGLK_ENTER), "up " + std::to_string(VGLK_ENTER),
                                                   "down " + std::to_string(VGLK_ESC), "up " + std::to_string(VGLK_ESC)}));
  VInputCallbacks::OnKeyDown.DeregisterCallback(&game);
  VInputCallbacks::OnKeyUp.DeregisterCallback(&game);
}

TEST_F(ConsoleTest, ThePanelShowsTheLastOutputLinesAndThePrompt) {
  Vision::Console.SetOpen(true);
  for (int i = 0; i < 20; ++i) Vision::Actions.AddOutput("line " + std::to_string(i));
  Vision::Actions.AddOutput("two\nlines\n");
  Vision::Console.TypeCharacter('x');
  Vision::Console.TypeCharacter('\t');  // not printable: ignored
  const std::vector<std::string> shown = Vision::Console.GetShownLines();
  ASSERT_EQ((int)shown.size(), VisConsole_cl::SHOWN_OUTPUT_LINES + 1);
  EXPECT_EQ(shown[0], "line 8");
  EXPECT_EQ(shown[VisConsole_cl::SHOWN_OUTPUT_LINES - 2], "two");
  EXPECT_EQ(shown[VisConsole_cl::SHOWN_OUTPUT_LINES - 1], "lines");
  EXPECT_EQ(shown.back(), "> x");
}

TEST(ConsoleKeys, ScanCodesTypeTheirUsCharacters) {
  const struct {
    const char* key;
    char plain, shifted;
  } cases[] = {{"A", 'a', 'A'},  {"5", '5', '%'},   {"Minus", '-', '_'}, {"Space", ' ', ' '},
               {"Slash", '/', '?'}, {"Keypad7", '7', '7'}, {"F1", 0, 0},      {"Enter", 0, 0}};
  for (const auto& c : cases) {
    const VKeyCode* key = VKeyCodeTable::FromName(c.key);
    ASSERT_NE(key, nullptr) << c.key;
    EXPECT_EQ(VisConsole_cl::CharacterFromScanCode(key->scanCode, false), c.plain) << c.key;
    EXPECT_EQ(VisConsole_cl::CharacterFromScanCode(key->scanCode, true), c.shifted) << c.key;
  }
}
