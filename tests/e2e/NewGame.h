// The replayed input that takes the real program from its intro to a new campaign:
// Escape skips the intro, then Start, the hero, the weapons' Forward, the second
// offer and Accept, clicked at their places on the 1280x720 screen.
#pragma once

#include "engine/render/VImageFile.h"
#include "support/ScratchProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace new_game {

// 0.02 s a frame. The loading screen stays a second and fades; the menu's opening
// follows; by frame 150 the menu takes clicks.
inline const char* const kTimeStep = "0.02";

struct Point {
  int x, y;
};
// The menu's layout.
constexpr Point kStart{230, 313};
constexpr Point kExit{230, 590};
// The hero and weapon choice (their layouts).
constexpr Point kJack{177, 563};
constexpr Point kForward{1100, 627};
constexpr Point kSecondOffer{646, 540};
constexpr Point kAccept{1026, 645};
// The frame whose input the cutscene reads first: the smallest ENGINE_FRAMES whose
// headless log holds the campaign start, plus the two frames the campaign start
// draws itself, plus one. Measure it again when the menu's or the selections'
// animations change length.
constexpr int kCutsceneFrame = 490;
// Well after the cutscene and the loading screen: the world map.
constexpr int kWorldMapFrame = 690;
// A new game's first world map opens the welcome frame as the opening
// conversation ends (about frame 560); its Continue button closes it.
constexpr Point kWelcomeContinue{640, 515};
constexpr int kWelcomeContinueFrame = 685;
// The player's ship as the world is drawn (nation 1).
constexpr float kPlayerColour[3] = {0.92f, 0.22f, 0.62f};

inline int Find(const std::vector<std::string>& lines, const std::string& text, int start = 0) {
  for (int i = std::max(start, 0); i < (int)lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return i;
  return -1;
}

// The lines holding the text among lines [from, to) (to -1: to the end).
inline int Count(const std::vector<std::string>& lines, const std::string& text, int from = 0, int to = -1) {
  if (to < 0) to = (int)lines.size();
  int n = 0;
  for (int i = std::max(from, 0); i < to; ++i) n += lines[i].find(text) != std::string::npos;
  return n;
}

// Each text found in order after the line `from`; the index of the last one, or -1
// (with a test failure naming the missing text).
inline int ExpectInOrder(const std::vector<std::string>& log, int from, const std::vector<std::string>& texts) {
  int at = from;
  for (const std::string& text : texts) {
    const int next = Find(log, text, at + 1);
    EXPECT_GE(next, 0) << "\"" << text << "\" after line " << at;
    if (next < 0) return -1;
    at = next;
  }
  return at;
}

// The warning lines of a log: a normal run (start, new game, load, a town and back,
// quit) has none.
inline std::vector<std::string> Warnings(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines)
    if (line.rfind("Warning", 0) == 0) out.push_back(line);
  return out;
}

// Runs the program on the replayed input for that many frames of kTimeStep, silent.
inline ScratchProgram::Result Play(ScratchProgram& program, const std::string& input, int frames,
                                   std::map<std::string, std::string> env = {},
                                   const std::vector<std::string>& args = {}) {
  const std::string file = program.Root() + "/input.txt";
  std::ofstream(file) << input;
  env.insert({{"ENGINE_INPUT", file}, {"ENGINE_FRAMES", std::to_string(frames)}, {"ENGINE_TIMESTEP", kTimeStep},
              {"ENGINE_AUDIO", "null"}});
  return program.Run(args, env);
}

// The log of a window run that ended cleanly after its frames: the window opened, no
// warning and no Lua error on the way.
inline std::vector<std::string> WindowRunLog(const ScratchProgram& program, const ScratchProgram::Result& r) {
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  EXPECT_GE(Find(log, "Window opened: 1280x720"), 0) << r.err;
  EXPECT_GE(Find(log, "ENGINE_FRAMES reached"), 0);
  EXPECT_EQ(Warnings(log), std::vector<std::string>{});
  EXPECT_LT(Find(log, "Lua error"), 0);
  return log;
}

// The environment of a run in a window on that X display, message boxes answered.
inline std::map<std::string, std::string> WindowEnv(const std::string& display) {
  return {{"DISPLAY", display}, {"ENGINE_VIDEO", "gl"}, {"WAYLAND_DISPLAY", ""}, {"ENGINE_MESSAGEBOX", "ok"}};
}

// The GUI takes the cursor's place when it draws: the pointer comes to rest a few
// frames before the click, as a player's does.
inline std::string Click(int frame, Point p, const char* button = "left") {
  return std::to_string(frame - 5) + " move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n" +
         std::to_string(frame) + " click " + button + "\n";
}

// A right click as the player gives it: the pointer at rest, the button down for
// two frames.
inline std::string RightClick(int frame, Point p) {
  return std::to_string(frame - 5) + " move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n" +
         std::to_string(frame) + " button right down\n" + std::to_string(frame + 2) + " button right up\n";
}

inline std::string Press(const char* key, int frame) { return std::to_string(frame) + " press " + key + "\n"; }

// The console opened at the frame, the lines typed two frames a key (Shift for
// capitals and "_") with Enter after each, and closed; returns the next free frame.
inline int Console(std::string& input, int frame, const std::vector<std::string>& lines) {
  input += Press("Grave", frame);
  frame += 2;
  for (const std::string& line : lines) {
    for (char c : line) {
      const bool shift = std::isupper((unsigned char)c) != 0 || c == '_';
      const std::string key = c == ' ' ? "Space" : c == '_' ? "Minus" : std::string(1, (char)std::toupper((unsigned char)c));
      if (shift) input += std::to_string(frame) + " key LeftShift down\n";
      input += Press(key.c_str(), frame);
      if (shift) input += std::to_string(frame + 1) + " key LeftShift up\n";
      frame += 2;
    }
    input += Press("Enter", frame);
    frame += 2;
  }
  input += Press("Grave", frame);
  return frame + 2;
}

// The screenshots the run saved (F8), in order; a failure names the missing one.
inline std::vector<VImage> ReadShots(const ScratchProgram& program, const std::vector<const char*>& names) {
  std::vector<VImage> shots(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    char name[48];
    std::snprintf(name, sizeof name, "/Screenshot_%04zu.png", i + 1);
    const std::string file = program.ProgramDir() + name;
    EXPECT_TRUE(VImageFile::Read(file.c_str(), shots[i])) << names[i];
  }
  return shots;
}

// Escape at frame 1, then Start, Jack, Forward, the second offer, Accept, and the
// welcome's Continue on the world map; on a larger screen (scale: its width / 1280)
// the menus stand where they stand on the small one, scaled.
inline std::string NewGameClicks(float scale = 1.0f) {
  auto at = [scale](Point p) { return Point{(int)(p.x * scale), (int)(p.y * scale)}; };
  return "1 press Escape\n" + Click(150, at(kStart)) + Click(260, at(kJack)) + Click(300, at(kForward)) +
         Click(400, at(kSecondOffer)) + Click(420, at(kAccept)) + Click(kWelcomeContinueFrame, at(kWelcomeContinue));
}

}  // namespace new_game
