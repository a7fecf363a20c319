// End-to-end runs of the real launcher, headless, in a scratch program tree with a
// scratch documents folder: the start-up log, the command line, the start
// parameters, the fatal paths and the update check against a local server.
#include "support/LocalHttpServer.h"
#include "support/ScratchProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {
// Environment that every run in this file starts from. The frame limit makes the loop end by
// itself, which the log records as "ENGINE_FRAMES reached", and the fixed timestep keeps runs
// repeatable.
const std::map<std::string, std::string> kHeadless = {{"ENGINE_FRAMES", "5"}, {"ENGINE_TIMESTEP", "0.02"}};

// Takes env by value, so the caller's map, such as kHeadless, is left untouched. Keys in more
// override equal keys: With(kHeadless, {{"ENGINE_FAIL_INIT", "1"}}) yields three entries, and
// passing {"ENGINE_FRAMES", "9"} would replace the 5.
std::map<std::string, std::string> With(std::map<std::string, std::string> env,
                                        const std::map<std::string, std::string>& more) {
  for (const auto& [k, v] : more) env[k] = v;
  return env;
}

// Index of the first line at or after start that contains the text, or -1.
int Find(const std::vector<std::string>& lines, const std::string& text, int start = 0) {
  // Clamping start to 0 lets a caller pass the -1 of a failed Find and search from the top.
  for (int i = std::max(start, 0); i < (int)lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return i;
  return -1;
}

// Collects, in log order, the lines of the half-open range [from, to) that contain text. A
// negative to means the end of the log. For example, Matching(log, "Command line option", 0,
// banner) sees only lines before the banner.
std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& text, int from = 0,
                                  int to = -1) {
  std::vector<std::string> out;
  for (int i = from; i < (to < 0 ? (int)lines.size() : to); ++i)
    if (lines[i].find(text) != std::string::npos) out.push_back(lines[i]);
  return out;
}

// MD5 in lower-case hex through the system's md5sum.
std::string Md5OfFile(const std::string& path) {
  // md5sum prints the 32 hex digits first, then the file name; reading only 32 bytes keeps the
  // digest alone.
  std::string command = "md5sum '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  // An empty string on failure; callers check for length 32 (see the form test).
  if (!pipe) return std::string();
  char digest[33] = {};
  // n can fall short of 32 if md5sum prints nothing, and the result is then shorter than a digest.
  const size_t n = fread(digest, 1, 32, pipe);
  pclose(pipe);
  return std::string(digest, n);
}

// Hashes a string by writing it to a file under the scratch root and reusing Md5OfFile. Binary
// mode keeps the bytes as given. The temporary stream is closed at the end of its statement,
// before the file is read. Each call overwrites md5-input.
std::string Md5OfText(const ScratchProgram& program, const std::string& text) {
  const std::string path = program.Root() + "/md5-input";
  std::ofstream(path, std::ios::binary) << text;
  return Md5OfFile(path);
}

// Each test gets a fresh scratch program tree, so logs and update.bin never carry over between
// tests.
class LauncherTest : public ::testing::Test {
 protected:
  ScratchProgram program = MakeScratchProgram();
};

TEST_F(LauncherTest, HeadlessRunLogsTheStartUpInOrderAndExitsCleanly) {
  const ScratchProgram::Result r = program.Run({"-VSync", "0"}, kHeadless);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  // The banner line is framed by a rule of 74 dashes, directly above and below it.
  const std::string rule(74, '-');

  const int option = Find(log, "Command line option: VSync=0");
  const int banner = Find(log, "Brinemark 1,0,2,7542 2011/08/06 02:17:32");
  ASSERT_GE(option, 0);
  // The first command-line pass is logged before the banner.
  ASSERT_GT(banner, option);
  EXPECT_EQ(log[banner - 1], rule);
  EXPECT_EQ(log[banner + 1], rule);

  // The data folders that exist in the tree, in the order they are tried.
  const char* const names[] = {"data\\models", "data\\textures", "data\\meshes", "data\\sounds", "data\\misc",
                               "base",         "data",           "data\\music",  "data\\scenes", "savegames"};
  // Only folders present in the scratch tree are expected, kept in the order of names. Backslashes
  // become slashes just for the disk check. The expected log text keeps the backslashes and the
  // ".\..\..\..\" prefix.
  std::vector<std::string> expected;
  for (const char* name : names) {
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    if (fs::is_directory(program.Root() + "/" + relative))
      expected.push_back(std::string("Adding data directory \".\\..\\..\\..\\") + name + "\"");
  }
  // Without this guard, an empty expectation would match a log with no folder lines at all.
  ASSERT_FALSE(expected.empty());
  const int firstFolder = Find(log, "Adding data directory");
  EXPECT_GT(firstFolder, banner);
  // Matching over the whole log checks the exact order and that no extra folder lines appear.
  EXPECT_EQ(Matching(log, "Adding data directory"), expected);
  const int output = Find(log, "Output directory is \"" + program.ProgramDir() + "\"");
  // If the folder lines are contiguous, the last one sits at firstFolder + size - 1. With
  // firstFolder 10 and 3 folders, it sits at 12, so the output line must come after 12.
  EXPECT_GT(output, firstFolder + (int)expected.size() - 1);

  // The game plug-in started after the engine, and the loop ended on the frame limit.
  const int engine = Find(log, "Engine start:");
  // The chain output < engine < plug-in checks the order of the start steps, not just that they
  // are present.
  EXPECT_GT(engine, output);
  EXPECT_GT(Find(log, "Engine plug-in Tidework loaded"), engine);
  EXPECT_GE(Find(log, "ENGINE_FRAMES reached"), 0);
  // A normal start warns of nothing: the physics parameters are all taken.
  EXPECT_EQ(Matching(log, "Warning"), std::vector<std::string>{});
  // The first start writes update.bin with the start values.
  EXPECT_EQ(ScratchProgram::ReadFile(program.DocumentsDir() + "/Fenwold/Brinemark/update.bin"),
            "q7vd0wm2xj5ht8nb3kc6fa1ly9ers4go\nq7vd0wm2xj5ht8nb3kc6fa1ly9ers4go\n");
}

// Arguments are logged twice: once before the banner and again after the engine start. The two
// passes split the same words differently.
TEST_F(LauncherTest, CommandLineIsAppliedBeforeAndAfterTheEngineStart) {
  const ScratchProgram::Result r = program.Run({"-Windowed", "-resolutionx=1024", "-Adapter", "-1"}, kHeadless);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  const int banner = Find(log, "Brinemark 1,0,2,7542");
  const int engine = Find(log, "Engine start:");
  // The engine start must follow the banner so that the two log ranges compared below do not
  // overlap.
  ASSERT_GT(engine, banner);
  // On the first pass, "-Windowed" stands alone because the next word starts with '-', and
  // "-resolutionx=1024" is split at '='.
  EXPECT_EQ(Matching(log, "Command line option", 0, banner),
            (std::vector<std::string>{"Command line option: Windowed", "Command line option: resolutionx=1024",
                                      "Command line option: Adapter=-1", "Command line option: 1"}));
  // On the second pass "Windowed" is a key and takes the following word.
  EXPECT_EQ(Matching(log, "Command line option", engine),
            (std::vector<std::string>{"Command line option: Windowed=-resolutionx",
                                      "Command line option: resolutionx=1024", "Command line option: Adapter=-1",
                                      "Command line option: 1"}));
}

// One start case: the arguments, the exact InitSample line expected, and a substring the single
// engine start line must contain.
struct StartCase {
  std::vector<std::string> args;
  const char* initSample;   // what InitSample was given
  const char* engineInput;  // the input flags the engine started with
  // Names the case in gtest output by its arguments rather than by raw bytes.
  friend void PrintTo(const StartCase& c, std::ostream* os) {
    if (c.args.empty()) *os << "no arguments";
    for (const std::string& a : c.args) *os << a << ' ';
  }
};

class LauncherStartParameters : public LauncherTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(LauncherStartParameters, ReachInitSampleAndTheEngine) {
  const ScratchProgram::Result r = program.Run(GetParam().args, kHeadless);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  const std::vector<std::string> init = Matching(log, "InitSample:");
  // Exactly one InitSample and one engine start per run: the options must not cause a second
  // start.
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(init[0], GetParam().initSample);
  const std::vector<std::string> engine = Matching(log, "Engine start:");
  ASSERT_EQ(engine.size(), 1u);
  EXPECT_NE(engine[0].find(GetParam().engineInput), std::string::npos) << engine[0];
}

// Against the default (1280x720, flags=0x8011, input=0xD2), -Windowed gives flags=0x8010. Both
// "-Key value" and "-Key=value" set the resolution. A zero or missing value keeps the default.
// Either mouse option gives input=0x52.
INSTANTIATE_TEST_SUITE_P(
    Options, LauncherStartParameters,
    ::testing::Values(StartCase{{}, "InitSample: 1280x720 flags=0x8011 input=0xD2", "input=0xD2"},
                      StartCase{{"-Windowed"}, "InitSample: 1280x720 flags=0x8010 input=0xD2", "input=0xD2"},
                      StartCase{{"-ResolutionX", "1024", "-ResolutionY=600"}, "InitSample: 1024x600 flags=0x8011 input=0xD2",
                                "input=0xD2"},
                      StartCase{{"-ResolutionX=0", "-ResolutionY"}, "InitSample: 1280x720 flags=0x8011 input=0xD2",
                                "input=0xD2"},
                      StartCase{{"-MouseUseDInput", "0"}, "InitSample: 1280x720 flags=0x8011 input=0x52", "input=0x52"},
                      StartCase{{"-no_dinput_mouse", "-no_capture_mouse"}, "InitSample: 1280x720 flags=0x8011 input=0x52",
                                "input=0x52"}));

// A library file to delete from the scratch tree, and the exact last log line expected once it is
// gone.
struct MissingCase {
  const char* file;
  const char* fatal;
  friend void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.file; }
};

class LauncherMissingLibrary : public LauncherTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(LauncherMissingLibrary, EndsWithTheFatalText) {
  // RemoveFile must succeed, or the run below would test nothing.
  ASSERT_TRUE(program.RemoveFile(GetParam().file));
  const ScratchProgram::Result r = program.Run({}, kHeadless);
  EXPECT_NE(r.exitStatus, 0);
  EXPECT_NE(r.exitStatus, -1);
  // The trailing newline requires the fatal text to end a line on stderr, not merely to begin one.
  EXPECT_NE(r.err.find(std::string(GetParam().fatal) + "\n"), std::string::npos) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  ASSERT_FALSE(log.empty());
  // The fatal text is the last line logged: nothing runs after it.
  EXPECT_EQ(log.back(), GetParam().fatal);
}

INSTANTIATE_TEST_SUITE_P(Libraries, LauncherMissingLibrary,
                         ::testing::Values(MissingCase{"libvPhysX.so", "Could not load vPhysX.rEradov(D)"},
                                           MissingCase{"libSoundEnginePlugin.so", "Could not load SoundEnginePlugin.rEradov(D)"},
                                           MissingCase{"libVisionEnginePlugin.so", "Could not load VisionEnginePlugin.rEradov(D)"},
                                           MissingCase{"libTidework.so", "Could not load Tidework.rEradov(D)"}));

// Required data: a tree whose data folder is the bundled one but for one file, which
// is missing or replaced. The folders on the way to it are made; all else is linked.
struct DataCase {
  const char* file;         // under data/
  const char* replacement;  // null: the file is missing
  const char* fatal;        // the start of the fatal text
  friend void PrintTo(const DataCase& c, std::ostream* os) { *os << c.file << (c.replacement ? " broken" : " missing"); }
};

// Not based on LauncherTest: the program here needs a data tree of its own, so the fixture builds
// one under /tmp and passes it to ScratchProgram itself.
class LauncherRequiredData : public ::testing::TestWithParam<DataCase> {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place and returns null on failure.
    char folder[] = "/tmp/brinemark-data-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    m_source = folder;
    Mirror(fs::path(BRINEMARK_SOURCE_DIR) / "data", m_source / "data", fs::path(GetParam().file));
    // The replacement is written where Mirror left a gap; Mirror has already made the folders on
    // the way as real directories.
    if (GetParam().replacement) std::ofstream(m_source / "data" / GetParam().file) << GetParam().replacement;
  }
  void TearDown() override { fs::remove_all(m_source); }

  // Recursively links every entry of from into to except the first component of left. If more of
  // left remains, that component becomes a real folder and the recursion continues inside it. For
  // "scripts/Finds.lua", everything but scripts is linked; scripts is made, and inside it
  // everything but Finds.lua is linked. For "gui", rest is "." at the top, so no gui folder exists
  // at all.
  static void Mirror(const fs::path& from, const fs::path& to, const fs::path& left) {
    fs::create_directories(to);
    const fs::path first = *left.begin();
    // Equal paths give ".": "Finds.lua" relative to "Finds.lua" is ".", which marks the file
    // itself as the one left out.
    const fs::path rest = left.lexically_relative(first);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
      if (entry.path().filename() != first)
        fs::create_symlink(entry.path(), to / entry.path().filename());
      else if (rest != ".")
        Mirror(entry.path(), to / first, rest);
    }
  }

  // Scratch root holding the mirrored data; TearDown removes it, links and all.
  fs::path m_source;
};

TEST_P(LauncherRequiredData, EndsTheProgramWithAClearFatalText) {
  ScratchProgram program(BRINEMARK_PROGRAM_DIR, m_source.string());
  const ScratchProgram::Result r = program.Run({}, kHeadless);
  // Exactly 1 here, whereas a missing library only has to end with some non-zero status.
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.err.find(GetParam().fatal), std::string::npos) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  ASSERT_FALSE(log.empty());
  // rfind(text, 0) == 0 is a starts-with test. The fatal line may go on past the expected start,
  // as the GUI scheme case does after "from ".
  EXPECT_EQ(log.back().rfind(GetParam().fatal, 0), 0u) << log.back();
  // Nothing ran on without it.
  EXPECT_LT(Find(log, "ENGINE_FRAMES reached"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LauncherRequiredData,
    ::testing::Values(
        DataCase{"scripts/GameScript.lua", nullptr,
                 "The game script scripts\\GameScript.lua is missing from the data folders"},
        DataCase{"scripts/GameScript.lua", "function InitNations(\n",
                 "The game script scripts\\GameScript.lua does not run (its error is in the log)"},
        // Scripts the game script loads: their functions would be called every frame.
        DataCase{"scripts/SeaPlaces.lua", nullptr,
                 "The script \\Scripts\\SeaPlaces.lua, which the game script loads, is missing from the data folders"},
        DataCase{"scripts/Finds.lua", nullptr,
                 "The script \\Scripts\\Finds.lua, which the game script loads, is missing from the data folders"},
        DataCase{"gui/schemes/CorallineLook.scheme", nullptr, "The GUI scheme CorallineLook.scheme does not load from "},
        DataCase{"gui", nullptr, "The GUI scheme CorallineLook.scheme is missing: no data folder has a gui folder"}));

TEST_F(LauncherTest, FailedEngineStartEndsWithMinusOneAndNoFurtherStep) {
  const ScratchProgram::Result r = program.Run({"-VSync", "0"}, With(kHeadless, {{"ENGINE_FAIL_INIT", "1"}}));
  // Per the test's name, the program ends with -1; as an 8-bit POSIX exit status that reads 255.
  EXPECT_EQ(r.exitStatus, 255);
  const std::vector<std::string> log = program.ReadLog();
  const int box = Find(log, "Failed to initialize the engine");
  ASSERT_GE(box, 0);
  // Neither the second command-line pass nor anything after it ran.
  EXPECT_EQ(Matching(log, "Command line option").size(), 1u);
  EXPECT_LT(Find(log, "Engine plug-in Tidework loaded"), 0);
  EXPECT_LT(Find(log, "ENGINE_FRAMES reached"), 0);
}

// Update check -----------------------------------------------------------------

// Nothing writes into the FIFO: a start that opened it for reading would wait for
// ever, and the run guard would kill it.
TEST_F(LauncherTest, AFifoAtUpdateBinNeitherBlocksTheStartNorIsRead) {
  const std::string folder = program.DocumentsDir() + "/Fenwold/Brinemark";
  fs::create_directories(folder);
  // mkfifo returns 0 on success. The FIFO stands where the launcher looks for update.bin.
  ASSERT_EQ(mkfifo((folder + "/update.bin").c_str(), 0644), 0);
  const ScratchProgram::Result r = program.Run({}, kHeadless);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  // The refusal is the only line that names update.bin.
  EXPECT_EQ(Matching(log, "update.bin").size(), 1u);
  EXPECT_GE(Find(log, "update.bin\" is a link or not a regular file; the default key is used"), 0);
  EXPECT_GE(Find(log, "ENGINE_FRAMES reached"), 0);
  // The check writes its file as ever, in place of the FIFO.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder + "/update.bin")));
  EXPECT_EQ(ScratchProgram::ReadFile(folder + "/update.bin"),
            "q7vd0wm2xj5ht8nb3kc6fa1ly9ers4go\nq7vd0wm2xj5ht8nb3kc6fa1ly9ers4go\n");
}

// A file far larger than the two lines the game keeps there (4 GB, sparse) is not
// read: one line says so, the default key is used, and the check writes its own file.
TEST_F(LauncherTest, AHugeUpdateBinIsNotReadButReplaced) {
  const std::string folder = program.DocumentsDir() + "/Fenwold/Brinemark";
  fs::create_directories(folder);
  std::ofstream(folder + "/update.bin") << "MineKey1\nMineStore2\n";
  // 4 << 30 is 4294967296 bytes, the size the expected log line reports. The resize extends the
  // file past the two lines written above it.
  fs::resize_file(folder + "/update.bin", uintmax_t(4) << 30);
  const ScratchProgram::Result r = program.Run({}, kHeadless);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  EXPECT_EQ(Matching(log, "update.bin").size(), 1u);
  EXPECT_GE(Find(log, "update.bin\" is 4294967296 bytes, more than the 4096 it may hold; the default key is used"), 0);
  EXPECT_GE(Find(log, "ENGINE_FRAMES reached"), 0);
  EXPECT_EQ(ScratchProgram::ReadFile(folder + "/update.bin"),
            "q7vd0wm2xj5ht8nb3kc6fa1ly9ers4go\nq7vd0wm2xj5ht8nb3kc6fa1ly9ers4go\n");
}

// Each test has its own local server. Env points the update check at it and sets the answer given
// to the offer prompt, "no" by default.
class LauncherUpdateTest : public LauncherTest {
 protected:
  std::map<std::string, std::string> Env(const char* answer = "no") {
    return With(kHeadless, {{"BRINEMARK_UPDATE_URL", server.Url("/")}, {"ENGINE_MESSAGEBOX", answer}});
  }
  // Sets the body the server sends from now on. Tests that run twice call it again between runs.
  void Reply(const std::string& text) { server.SetResponse(LocalHttpServer::Text(text)); }
  std::string UpdateBin() const {
    return ScratchProgram::ReadFile(program.DocumentsDir() + "/Fenwold/Brinemark/update.bin");
  }
  LocalHttpServer server;
};

TEST_F(LauncherUpdateTest, PostsOneFormWithTheProgramDigestAndItsChecksum) {
  Reply("Reply_CheckForUpdates;reply=0;}");
  const ScratchProgram::Result r = program.Run({}, Env());
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<LocalHttpServer::Request> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const LocalHttpServer::Request& post = requests[0];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.path, "/server_access.php");
  EXPECT_EQ(post.Header("Content-Type"), "application/x-www-form-urlencoded");

  // The binary field is the MD5 of the program file. The size check catches a failed md5sum before
  // the body comparison does.
  const std::string binary = Md5OfFile(program.ProgramPath());
  ASSERT_EQ(binary.size(), 32u);
  // Field order and values are compared exactly, as one string.
  const std::string query = "cmd=CheckForUpdates&version=1,0,2,7542&language=en&key=q7vd0wm2xj5ht8nb3kc6fa1ly9ers4go"
                            "&storeid=q7vd0wm2xj5ht8nb3kc6fa1ly9ers4go&binary=" + binary + "&dlc=nodlc&prod=49330";
  // The checksum is the MD5 of the query with a fixed suffix appended, hashed through the same
  // file helper.
  EXPECT_EQ(post.body, query + "&checksum=" + Md5OfText(program, query + "71+k+58"));
  // Content-Length must match the body's byte count.
  EXPECT_EQ(post.Header("Content-Length"), std::to_string(post.body.size()));
  // No offer: the game starts.
  EXPECT_GE(Find(program.ReadLog(), "Brinemark 1,0,2,7542"), 0);
}

TEST_F(LauncherUpdateTest, UpdateBinIsReadBackAndTakesAValidUpdateKey) {
  fs::create_directories(program.DocumentsDir() + "/Fenwold/Brinemark");
  // CRLF lines. The posted form below shows the values without "\r", and the rewrite uses plain
  // "\n".
  std::ofstream(program.DocumentsDir() + "/Fenwold/Brinemark/update.bin") << "storedkey1\r\nstoredstore2\r\n";
  Reply("Reply_CheckForUpdates;reply=0;updatekey=NewKey42;}");
  ASSERT_EQ(program.Run({}, Env()).exitStatus, 0);
  ASSERT_EQ(server.RequestCount(), 1u);
  EXPECT_NE(server.Requests()[0].body.find("&key=storedkey1&storeid=storedstore2&"), std::string::npos);
  // A valid updatekey replaces the first line only; the store id line is kept.
  EXPECT_EQ(UpdateBin(), "NewKey42\nstoredstore2\n");

  // A key that is not plain letters and digits is refused.
  Reply("Reply_CheckForUpdates;reply=0;updatekey=bad&key=x;}");
  ASSERT_EQ(program.Run({}, Env()).exitStatus, 0);
  EXPECT_EQ(UpdateBin(), "NewKey42\nstoredstore2\n");
}

TEST_F(LauncherUpdateTest, AcceptedOfferOpensTheAddressAndStartsNothing) {
  // "storeurl=" contains "url=", so the update address has to be taken from the field named url
  // itself.
  Reply("Reply_CheckForUpdates;reply=1;storeurl=http://store.invalid/;url=http://update.invalid/get;desc=Version 2;}");
  const ScratchProgram::Result r = program.Run({}, Env("yes"));
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<std::string> log = program.ReadLog();
  EXPECT_GE(Find(log, "New update available!"), 0);
  EXPECT_GE(Find(log, "Version 2"), 0);
  // The update address, not the store address found inside "storeurl=".
  EXPECT_GE(Find(log, "Shell open: http://update.invalid/get"), 0);
  // After an accepted offer the game does not start: no banner, no plug-in, no engine.
  EXPECT_LT(Find(log, "Brinemark 1,0,2,7542"), 0);
  EXPECT_LT(Find(log, "Engine plug-in"), 0);
  EXPECT_LT(Find(log, "Engine start:"), 0);
}

// Two runs on one scratch program: first declined, then accepted but with an address that is not a
// web address.
TEST_F(LauncherUpdateTest, DeclinedOrUnsafeOffersLetTheGameStart) {
  Reply("Reply_CheckForUpdates;reply=1;url=http://update.invalid/get;desc=Version 2;}");
  ASSERT_EQ(program.Run({}, Env("no")).exitStatus, 0);
  std::vector<std::string> log = program.ReadLog();
  EXPECT_LT(Find(log, "Shell open:"), 0);
  EXPECT_GE(Find(log, "Brinemark 1,0,2,7542"), 0);

  // Only a web address goes to the shell.
  Reply("Reply_CheckForUpdates;reply=1;url=file:///etc/passwd;desc=Version 2;}");
  ASSERT_EQ(program.Run({}, Env("yes")).exitStatus, 0);
  log = program.ReadLog();
  EXPECT_LT(Find(log, "Shell open:"), 0);
  // The refused address is logged, and the start goes on as if there were no offer.
  EXPECT_GE(Find(log, "Update address refused: file:///etc/passwd"), 0);
  EXPECT_GE(Find(log, "Engine plug-in Tidework loaded"), 0);
}
}  // namespace
