// Two runs of the sea battle of the two AI fleets, with the same replayed input and
// the local time held still (ENGINE_LOCAL_TIME), take the same course, headless and
// in a window on a private Xvfb display: the scene script's log of every hull change
// and sinking by tick is the same line for line, though the runs start seconds apart.
#include "e2e/ScenePlay.h"

#include <chrono>
#include <map>
#include <thread>

namespace {

using namespace scene_play;

const char kScene[] = "2:scenes\\seabattletest\\SeaBattleTest.vscene";
const char kLocalTime[] = "2026-06-01 12:00:00.000";
// Long enough for the fleets to meet, fire and sink a ship (50 s of battle).
constexpr int kFrames = 700;
const char kStep[] = "0.1";
// The player pans and zooms the camera and moves the mouse over the battle.
const char kInput[] =
    "70 move 900 300\n"
    "80 key D down\n120 key D up\n"
    "130 wheel -2\n"
    "150 move 300 500\n"
    "200 key S down\n230 key S up\n";

// The course of the battle as the scene script logs it.
std::vector<std::string> Course(const std::vector<std::string>& log) {
  std::vector<std::string> lines;
  for (const std::string& line : log)
    if (line.find("SeaBattleTest: ") != std::string::npos) lines.push_back(line);
  return lines;
}

std::vector<std::string> PlayBattle(const std::map<std::string, std::string>& extra) {
  ScratchProgram program = MakeScratchProgram();
  const std::string input = program.Root() + "/input.txt";
  std::ofstream(input) << kInput;
  std::map<std::string, std::string> env = {{"ENGINE_SCENE", kScene},
                                            {"ENGINE_FRAMES", std::to_string(kFrames)},
                                            {"ENGINE_TIMESTEP", kStep},
                                            {"ENGINE_LOCAL_TIME", kLocalTime},
                                            {"ENGINE_INPUT", input},
                                            {"ENGINE_AUDIO", "null"}};
  for (const auto& [name, value] : extra) env[name] = value;
  const ScratchProgram::Result r = program.Run({}, env);
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  EXPECT_EQ(FindLine(log, "Lua error"), -1);
  return Course(log);
}

// Runs the battle twice, the second start at least a second after the first (the
// clock the Gaussian source would have read otherwise), and compares the courses.
void ExpectTheSameCourseTwice(const std::map<std::string, std::string>& env) {
  const std::vector<std::string> first = PlayBattle(env);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  const std::vector<std::string> second = PlayBattle(env);
  // The battle got under way: hulls were hit and a ship went down.
  int sinkings = 0;
  for (const std::string& line : first) sinkings += line.find(" sinks") != std::string::npos;
  EXPECT_GE(sinkings, 1);
  ASSERT_FALSE(first.empty());
  for (size_t i = 0; i < std::min(first.size(), second.size()); ++i)
    ASSERT_EQ(first[i], second[i]) << "the runs part at line " << i;
  EXPECT_EQ(first.size(), second.size());
}

TEST(RepeatableRunEndToEnd, TheFleetBattleTakesTheSameCourseTwiceHeadless) { ExpectTheSameCourseTwice({}); }

TEST_F(SceneEndToEnd, TheFleetBattleTakesTheSameCourseTwiceInAWindow) {
  ExpectTheSameCourseTwice({{"DISPLAY", display->Name()}, {"ENGINE_VIDEO", "gl"}, {"WAYLAND_DISPLAY", ""}});
}

}  // namespace
