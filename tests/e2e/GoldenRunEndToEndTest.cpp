// One campaign path replayed headless, with the local time held still, checked for
// repeatability: a new game sails into the sea battle at the marked spot and sinks
// the enemy; the console's Teleport takes the player into the land battle scene,
// which he leaves by the HUD's Leave; the console gives money and sends him to
// Saltmarsh, where he buys a sloop at the ship yard and leaves by the
// HUD's Leave; on the world map the in-game menu saves into slot 3 and its Exit to
// Windows ends the run. A second run loads slot 3 from the title screen and sails
// on. The program is the launcher with checkpoints (tests/golden): at fixed frames,
// after every save and after the load it writes the campaign as the save writer
// would and counts the entities by class. Two replays give the same checkpoints bit
// for bit, and the loaded run's first checkpoint is the saving run's last, the
// player's save; a difference is named by the first saved block whose bytes differ.
#include "e2e/NewGame.h"
#include "support/ScratchProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace new_game;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const char* const kLocalTime = "2026-03-14 09:26:53.589";

// ---- the path (frames measured with GOLDEN_TRACE; each leg comes from an end-to-end
// test) ----

// The sea battle (CampaignSeaBattleEndToEndTest): from the start straight down the
// screen into the spot, full sails, a broadside above the ship at the enemy up the
// screen; the enemy sinks at frame 1328 and,
// going down level (a random draw: bow first is quicker), is watched for 411 frames;
// then it sends the ship back (frame 1740), the automatic save follows at 1801 as
// the loading screen goes. Every later frame counts from there.
constexpr Point kTowardsTheSpot{640, 640};
constexpr int kSailFrame = 705;
constexpr int kFullSailsFrame = kSailFrame + 415;
constexpr Point kBesideTheShip{640, 290};
constexpr int kBroadsideFrame = kSailFrame + 585;
constexpr int kSeaBattleFrame = kSailFrame + 430;
constexpr int kWatchTheSinking = 425;
constexpr int kAfterTheSeaBattleFrame = 1390 + kWatchTheSinking;
// The console's Teleport runs 50 frames after the typing starts and the land battle
// scene of LandBattleEndToEndTest loads in that frame; the HUD's Leave (the scene
// has no escape area to walk to) brings the world map back two frames after the
// click, its automatic save some 60 frames later.
constexpr int kToTheLandBattleFrame = 1440 + kWatchTheSinking;
constexpr int kLandBattleFrame = 1500 + kWatchTheSinking;
constexpr Point kLeave{1200, 35};
constexpr int kLeaveLandFrame = 1792 + kWatchTheSinking;
constexpr int kWorldAgainFrame = 1870 + kWatchTheSinking;
// Then the console's money and Teleport to Saltmarsh (its Enter 128 frames after the
// typing starts), once the world map's automatic save is made, and the ship yard as
// CampaignScreensEndToEndTest reaches it, its frames counted from the town's arrival.
constexpr int kToSaltmarshFrame = kWorldAgainFrame + 190;
constexpr int kArrivalFrame = 2182 + kWatchTheSinking;
constexpr Point kWestOfTheYard{933, 500};
constexpr Point kYardWall{909, 290};
constexpr Point kTutorialsOff{790, 334};
constexpr Point kTutorialClose{1184, 334};
constexpr Point kForSale{1167, 217};
// The sloop takes no blueprints: Buy buys it at once.
constexpr Point kBuy{794, 623};
constexpr int kYardClosedFrame = kArrivalFrame + 865;
// The HUD's Leave first walks the hero to the quay's escape area, a second click
// takes the ship out to the world map, whose automatic save follows; then the
// in-game menu's Save into slot 3 and its Exit to Windows (SaveLoadEndToEndTest).
constexpr int kLeaveTownFrame = kYardClosedFrame + 20;
constexpr int kOutOfTheTownFrame = kLeaveTownFrame + 400;
constexpr int kWorldAfterTheTownFrame = kOutOfTheTownFrame + 100;
constexpr Point kMenuSave{640, 302};
constexpr Point kMenuExitToWindows{640, 523};
constexpr Point kSlot3{400, 207};
constexpr Point kSaveOrLoad{966, 605};
constexpr int kSaveFrame = kOutOfTheTownFrame + 250;
constexpr int kSavingRunFrames = kSaveFrame + 460;
// The second run: the title screen's Load, the first row (slot 3), Load; the game
// shows by 360 and the ship sails east.
constexpr Point kMainMenuLoad{230, 382};
constexpr Point kEastOfTheShip{100, 360};
constexpr int kLoadedRunFrames = 900;

std::string SavingRunInput() {
  std::string input = NewGameClicks() + Click(kSailFrame, kTowardsTheSpot, "right") +
                      Press("W", kFullSailsFrame) + Press("W", kFullSailsFrame + 5) +
                      Click(kBroadsideFrame, kBesideTheShip);
  Console(input, kToTheLandBattleFrame, {"Teleport town landbattle"});
  input += Click(kLeaveLandFrame, kLeave);
  Console(input, kToSaltmarshFrame, {"Money Add 5000", "Teleport town town_saltmarsh"});
  const int t = kArrivalFrame;
  input += std::to_string(t + 117) + " key D down\n" + std::to_string(t + 132) + " key D up\n";
  input += RightClick(t + 215, kWestOfTheYard) + RightClick(t + 635, kYardWall);
  input += Click(t + 805, kTutorialsOff) + Click(t + 815, kTutorialClose) + Click(t + 830, kForSale) +
           Click(t + 850, kBuy) + Press("Enter", t + 865);
  input += Click(kLeaveTownFrame, kLeave) + Click(kOutOfTheTownFrame, kLeave);
  const int s = kSaveFrame;
  input += Press("Escape", s) + Click(s + 60, kMenuSave) + Click(s + 100, kSlot3) + Click(s + 140, kSaveOrLoad);
  input += Press("Escape", s + 200) + Click(s + 260, kMenuExitToWindows);
  return input;
}

std::string LoadedRunInput() {
  return "1 press Escape\n" + Click(150, kMainMenuLoad) + Click(250, kSaveOrLoad) + RightClick(420, kEastOfTheShip);
}

std::string Checkpoints(const std::vector<std::pair<int, const char*>>& frames) {
  std::string list;
  for (const auto& [frame, name] : frames) list += std::to_string(frame) + "=" + name + ";";
  return list;
}

// ---- checkpoints ---------------------------------------------------------------

struct Checkpoint {
  std::string name;
  int frame = 0;
  int location = -1;
  std::string entities;  // "Class=count ..." by class name
  Bytes campaign;        // the save writer's bytes (empty without a campaign)
};

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<Checkpoint> ReadCheckpoints(const fs::path& folder) {
  std::vector<Checkpoint> out;
  std::ifstream list(folder / "checkpoints.txt");
  std::string line;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    Checkpoint c;
    std::string number;
    fields >> number >> c.name >> c.frame >> c.location;
    std::getline(fields, c.entities);
    c.campaign = ReadBytes(folder / (number + ".gam"));
    out.push_back(c);
  }
  return out;
}

uint64_t Hash(const Bytes& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// The saved blocks of a campaign, as their tags nest them ("ARCH" and a version
// byte open one, "EOA" closes it), named by their place: the nations first, the
// managers' nine blocks last (the last two after the highest DLC level).
struct Block {
  size_t start = 0, end = 0;
  std::string name;
};

std::vector<Block> TopBlocks(const Bytes& b, int nations) {
  static const uint8_t kStart[] = {4, 0, 0, 0, 'A', 'R', 'C', 'H'};
  static const uint8_t kEnd[] = {3, 0, 0, 0, 'E', 'O', 'A'};
  std::vector<Block> blocks;
  int depth = 0;
  for (size_t i = 0; i < b.size();) {
    if (i + 9 <= b.size() && std::memcmp(&b[i], kStart, 8) == 0) {
      if (depth++ == 1) blocks.push_back({i, 0, ""});
      i += 9;
    } else if (i + 7 <= b.size() && std::memcmp(&b[i], kEnd, 7) == 0) {
      if (--depth == 1 && !blocks.empty()) blocks.back().end = i + 7;
      i += 7;
    } else {
      ++i;
    }
  }
  static const char* const kManagers[] = {"towns",        "missions", "game session", "battle",
                                          "land radar",   "content",  "tutorials",    "artifacts",
                                          "achievements"};
  const size_t managers = std::size(kManagers);
  for (size_t i = 0; i < blocks.size(); ++i) {
    if ((int)i < nations)
      blocks[i].name = "nation " + std::to_string(i);
    else if (i + managers >= blocks.size())
      blocks[i].name = kManagers[i + managers - blocks.size()];
    else
      blocks[i].name = "entity object " + std::to_string(i - nations);
  }
  return blocks;
}

// The count of nations, after the header: the start tag, the archive and save
// versions, three texts, the hero, two texts, the two clocks.
int NationCount(const Bytes& b) {
  size_t at = 8 + 4 + 1;
  auto skipText = [&] {
    int32_t n = 0;
    if (at + 4 <= b.size()) std::memcpy(&n, &b[at], 4);
    at += 4 + (size_t)std::max(n, 0);
  };
  for (int i = 0; i < 3; ++i) skipText();
  at += 4;
  for (int i = 0; i < 2; ++i) skipText();
  at += 8;
  int32_t nations = 0;
  if (at + 4 <= b.size()) std::memcpy(&nations, &b[at], 4);
  return nations;
}

// Where two campaigns first differ: the saved block holding the first differing
// byte, or the fields between blocks; empty when they are the same.
std::string FirstDifference(const Bytes& a, const Bytes& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  if (at == a.size() && at == b.size()) return "";
  std::string where = "the header";
  for (const Block& block : TopBlocks(a, NationCount(a))) {
    if (at >= block.start && at < block.end) return block.name + " (byte " + std::to_string(at) + ")";
    if (at >= block.end) where = "the fields after " + block.name;
  }
  return where + " (byte " + std::to_string(at) + ")";
}

class GoldenRunEndToEnd : public ::testing::Test {
 protected:
  struct Replay {
    std::vector<Checkpoint> saving, loaded;
    std::vector<std::string> savingLog, loadedLog;
    int savingStatus = -1, loadedStatus = -1;
  };

  // Both runs of the path in a scratch tree of their own, the launcher replaced by
  // the one with checkpoints.
  static Replay Play() {
    Replay replay;
    ScratchProgram program = MakeScratchProgram();
    std::error_code ec;
    fs::copy_file(GOLDEN_RUNNER, program.ProgramPath(), fs::copy_options::overwrite_existing, ec);
    if (ec) return replay;
    auto run = [&](const char* name, const std::string& input, int frames, const std::string& checkpoints) {
      const fs::path folder = fs::path(program.Root()) / name;
      fs::create_directories(folder);
      const std::string file = program.Root() + "/" + name + ".txt";
      std::ofstream(file) << input;
      const ScratchProgram::Result r =
          program.Run({}, {{"ENGINE_INPUT", file},
                           {"ENGINE_FRAMES", std::to_string(frames)},
                           {"ENGINE_TIMESTEP", kTimeStep},
                           {"ENGINE_AUDIO", "null"},
                           {"ENGINE_LOCAL_TIME", kLocalTime},
                           {"GOLDEN_OUT", folder.string()},
                           {"GOLDEN_FRAMES", checkpoints}});
      return std::make_pair(r.exitStatus, ReadCheckpoints(folder));
    };
    std::tie(replay.savingStatus, replay.saving) =
        run("saving", SavingRunInput(), kSavingRunFrames,
            Checkpoints({{kWorldMapFrame + 5, "world-map"},
                         {kSeaBattleFrame, "sea-battle"},
                         {kAfterTheSeaBattleFrame, "after-the-sea-battle"},
                         {kLandBattleFrame, "land-battle"},
                         {kWorldAgainFrame, "world-map-again"},
                         {kArrivalFrame + 110, "Saltmarsh"},
                         {kYardClosedFrame + 5, "ship-bought"},
                         {kWorldAfterTheTownFrame, "world-map-after-the-town"}}));
    replay.savingLog = program.ReadLog();
    std::tie(replay.loadedStatus, replay.loaded) =
        run("loaded", LoadedRunInput(), kLoadedRunFrames, Checkpoints({{kLoadedRunFrames - 5, "sailed-on"}}));
    replay.loadedLog = program.ReadLog();
    return replay;
  }
};

void ExpectSameCheckpoints(const std::vector<Checkpoint>& first, const std::vector<Checkpoint>& second,
                           const char* run) {
  ASSERT_EQ(first.size(), second.size()) << run;
  for (size_t i = 0; i < first.size(); ++i) {
    const Checkpoint& a = first[i];
    const Checkpoint& b = second[i];
    SCOPED_TRACE(std::string(run) + " checkpoint " + std::to_string(i) + " " + a.name + " at frame " +
                 std::to_string(a.frame));
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.frame, b.frame);
    EXPECT_EQ(a.location, b.location);
    EXPECT_EQ(a.entities, b.entities);
    EXPECT_EQ(Hash(a.campaign), Hash(b.campaign)) << "first difference: " << FirstDifference(a.campaign, b.campaign);
  }
}

TEST_F(GoldenRunEndToEnd, TwoReplaysOfTheCampaignGiveTheSameStateAndTheLoadedSlotIsTheSavedCampaign) {
  std::future<Replay> other = std::async(std::launch::async, [] { return Play(); });
  const Replay one = Play();
  const Replay two = other.get();
  ASSERT_EQ(one.savingStatus, 0);
  ASSERT_EQ(one.loadedStatus, 0);
  ASSERT_EQ(two.savingStatus, 0);
  ASSERT_EQ(two.loadedStatus, 0);

  // The path was played: each checkpoint where it belongs, the enemy sunk, the sloop
  // bought, the raiders' fight won, the save made, the program quit from the menu.
  const std::vector<std::string>& log = one.savingLog;
  EXPECT_LT(Find(log, "Lua error"), 0);
  EXPECT_GE(Find(log, "SaveGame(3): "), 0);
  EXPECT_LT(Find(log, "ENGINE_FRAMES reached"), 0) << "Exit to Windows ends the saving run";
  std::string path;
  for (const Checkpoint& c : one.saving) path += c.name + "@" + std::to_string(c.location) + " ";
  EXPECT_EQ(path,
            "world-map@0 sea-battle@2 save@0 after-the-sea-battle@0 land-battle@1 save@0 world-map-again@0 "
            "Saltmarsh@1 ship-bought@1 save@0 world-map-after-the-town@0 save@0 ");
  // The sea battle's prize (150) and the console's 5000, and the first story
  // mission's reward ashore (250), less the sloop.
  EXPECT_GE(Find(log, "ShipYard: bought a Sloop for 300, money now 5100"), 0);
  EXPECT_GE(Find(one.loadedLog, "LoadSlotIntoNewCampaign(3): "), 0);
  EXPECT_GE(Find(one.loadedLog, "ENGINE_FRAMES reached"), 0);

  // Bit for bit the same, run against run.
  ExpectSameCheckpoints(one.saving, two.saving, "saving run");
  ExpectSameCheckpoints(one.loaded, two.loaded, "loaded run");

  // The load brings back the campaign as it was saved: the loaded run's first
  // checkpoint is the saving run's last, the player's save.
  ASSERT_FALSE(one.saving.empty());
  ASSERT_FALSE(one.loaded.empty());
  const Checkpoint& saved = one.saving.back();
  const Checkpoint& loaded = one.loaded.front();
  EXPECT_EQ(saved.name, "save");
  EXPECT_EQ(loaded.name, "load");
  EXPECT_FALSE(saved.campaign.empty());
  EXPECT_EQ(Hash(saved.campaign), Hash(loaded.campaign))
      << "first difference: " << FirstDifference(saved.campaign, loaded.campaign);
  // The same entities, but for the wild animals: they are not saved, the load makes
  // them anew.
  auto tame = [](const std::string& entities) {
    std::istringstream in(entities);
    std::string out, item;
    while (in >> item)
      if (item.rfind("AnimalEntity=", 0) != 0) out += item + " ";
    return out;
  };
  EXPECT_EQ(tame(saved.entities), tame(loaded.entities));
}

}  // namespace
