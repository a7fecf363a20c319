// The application frame: data folders, video modes, help lines, the engine
// start, frames with FPS and debug keys, scene-load states and the shutdown paths.
#include "core/VisMainApp.h"

#include "Factories/ShipFactory.h"
#include "Managers/GameSessionManager.h"
#include "Managers/JokeManager.h"
#include "Managers/MouseCursorManager.h"
#include "Managers/MusicManager.h"
#include "Managers/PauseManager.h"
#include "Managers/SoundManager.h"
#include "core/GameManager.h"
#include "gui/GUIManager.h"
#include "NativeTestWindow.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/XvfbDisplay.h"

#include "engine/Vision.h"
#include "engine/core/VPlatformInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {
// Makes a fresh folder under the system temp path. mkdtemp fills in the Xs of the writable
// "stem-XXXXXX" pattern in place, and the function returns the empty string when that fails.
std::string MakeTempDir(const char* stem) {
  std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

// Each fixture test gets its own documents folder through ENGINE_DOCUMENTS_DIR, plus the
// VisMainApp singleton, and a log capture for matching the lines the app writes.
class VisMainAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    documents = MakeTempDir("mainapp-docs");
    // The variable is set before GetInstance, so it is in place for anything the app reads from
    // it, and it stays set until the fixture is destroyed.
    docsEnv = std::make_unique<ScopedEnv>("ENGINE_DOCUMENTS_DIR", documents.c_str());
    app = VisMainApp::GetInstance();
  }
  void TearDown() override {
    // DeInitSample runs only for a started app, and before CleanInstance, so the engine shuts down
    // while the instance still exists; tests that already de-initialized skip it.
    if (app->IsInitialized()) app->DeInitSample();
    VisMainApp::CleanInstance();
    GameManager::CleanInstance();
    // The fixed step, injected keys, fake adapters and data folders are global engine state;
    // resetting them keeps one test's setup from reaching the next.
    Vision::Timer.SetFixedTimeStep(0.0f);
    Vision::Key.Reset();
    VVideo::UseDefaultAdapters();
    Vision::File.RemoveAllDataDirectories();
    fs::remove_all(documents);
  }
  // A windowed start without data folders.
  bool Init(int flags = 0x8010 | 0x800, int width = 640, int height = 480, int inputFlags = 0xD2) {
    // The default flags and input flags 0xD2 are the ones the first InitSampleFlagCases case
    // expects in the start line; the last argument 0 takes the thread count from the processor
    // count.
    return app->InitSample("Test", nullptr, flags, width, height, inputFlags, 0);
  }
  // One frame with a key held, released afterwards.
  bool RunWithKey(int key, int scanCode) {
    // The key is held through this one frame only and released after Run, so a toggle such as F2
    // acts once and later frames see it up; the tests pass -1 for whichever of key code and scan
    // code they do not use.
    Vision::Key.InjectKey(key, scanCode, true);
    const bool result = app->Run();
    Vision::Key.InjectKey(key, scanCode, false);
    return result;
  }

  std::string documents;
  std::unique_ptr<ScopedEnv> docsEnv;
  VisMainApp* app = nullptr;
  // Records the log lines written during the test; Matching and Contains search them.
  LogCapture log;
};

// Help lines -----------------------------------------------------------------

TEST_F(VisMainAppTest, DefaultHelpLinesNameGravityOnlyWithAPhysicsModule) {
  // With fallback true and no file name, the twelve built-in lines are loaded, from "F1 - Help" to
  // "ESC - Quit".
  EXPECT_TRUE(app->LoadHelpFile(nullptr, true));
  ASSERT_EQ(app->GetHelpLineCount(), 12);
  EXPECT_STREQ(app->GetHelpLine(0), "F1 - Help");
  EXPECT_STREQ(app->GetHelpLine(6), "F8 - Save screenshot");
  EXPECT_STREQ(app->GetHelpLine(11), "ESC - Quit");

  // A registered physics module adds a thirteenth line, with the gravity line at index 6; the
  // instance is unset again before the asserts so it does not outlive the local module.
  vPhysXModule physics;
  vPhysXModule::SetInstance(&physics);
  app->LoadHelpFile(nullptr, true);
  vPhysXModule::SetInstance(nullptr);
  ASSERT_EQ(app->GetHelpLineCount(), 13);
  EXPECT_STREQ(app->GetHelpLine(6), "F7 - Toggle gravity");

  // Without a file and without fallback the list is emptied.
  app->LoadHelpFile(nullptr, false);
  EXPECT_EQ(app->GetHelpLineCount(), 0);
}

TEST_F(VisMainAppTest, HelpFileIsReadFromTheFirstDataFolderHoldingIt) {
  // The folder is registered as a data folder and LoadHelpFile finds help.txt through it; each
  // text line becomes one help line, so two lines give a count of 2.
  const std::string data = MakeTempDir("mainapp-help");
  std::ofstream(data + "/help.txt") << "first line\nsecond line\n";
  Vision::File.AddDataDirectory(data.c_str());
  EXPECT_TRUE(app->LoadHelpFile("help.txt", false));
  ASSERT_EQ(app->GetHelpLineCount(), 2);
  EXPECT_STREQ(app->GetHelpLine(1), "second line");

  // A missing file returns false even though fallback true still fills in the 12 default lines.
  EXPECT_FALSE(app->LoadHelpFile("missing.txt", true));
  EXPECT_EQ(app->GetHelpLineCount(), 12);
  fs::remove_all(data);
}

TEST_F(VisMainAppTest, SetHelpTextGrowsTheListAndNullAddsAnEmptyLine) {
  // Starting from an empty list, setting index 2 pads indexes 0 and 1 with empty lines (count 3),
  // and AddHelpText(nullptr) appends one more empty line, giving 4.
  app->LoadHelpFile(nullptr, false);
  app->SetHelpText(2, "third");
  app->AddHelpText(nullptr);
  ASSERT_EQ(app->GetHelpLineCount(), 4);
  EXPECT_STREQ(app->GetHelpLine(0), "");
  EXPECT_STREQ(app->GetHelpLine(2), "third");
  EXPECT_STREQ(app->GetHelpLine(3), "");
  // Setting an index already in the list replaces that line and leaves the count at 4.
  app->SetHelpText(0, "first");
  EXPECT_EQ(app->GetHelpLineCount(), 4);
  EXPECT_STREQ(app->GetHelpLine(0), "first");
  // No line comes before the first.
  app->SetHelpText(-1, "before");
  EXPECT_EQ(app->GetHelpLineCount(), 4);
  EXPECT_STREQ(app->GetHelpLine(0), "first");
}

// Data folders -----------------------------------------------------------------

struct DataDirCase {
  const char* name;
  std::vector<std::string> files;    // relative to the program folder
  std::vector<std::string> folders;  // relative to the program folder
  const char* added;                 // logged candidate, or null when none exists
  // gtest uses this to name each case in its output, as the name followed by the logged path or
  // "none".
  friend void PrintTo(const DataDirCase& c, std::ostream* os) { *os << '"' << c.name << "\" -> " << (c.added ? c.added : "none"); }
};

class AddSampleDataDirCases : public VisMainAppTest, public ::testing::WithParamInterface<DataDirCase> {};

TEST_P(AddSampleDataDirCases, AddsTheFirstCandidateThatExists) {
  const DataDirCase& c = GetParam();
  // The program folder sits three levels below root, so "../../../data" seen from it is root/data,
  // the shared folder created next.
  const std::string root = MakeTempDir("mainapp-tree");
  const std::string program = root + "/bin/linux-x64/test";
  fs::create_directories(program);
  fs::create_directories(root + "/data");
  for (const std::string& f : c.files) {
    // Nested paths such as "../../../data/dir.v" need their parent folder first; the content
    // "package" only makes the file exist.
    fs::create_directories(fs::path(program + "/" + f).parent_path());
    std::ofstream(program + "/" + f) << "package";
  }
  for (const std::string& d : c.folders) fs::create_directories(program + "/" + d);
  // The logged candidates are relative paths, so the test switches into the program folder and
  // restores the previous one before any assert can return early.
  const fs::path previous = fs::current_path();
  fs::current_path(program);

  const bool added = app->AddSampleDataDir(c.name);
  fs::current_path(previous);
  fs::remove_all(root);

  // A found candidate yields exactly one "Adding data directory" line naming it; no candidate
  // means false and no such line.
  const std::vector<std::string> lines = log.Matching("Adding data directory");
  if (!c.added) {
    EXPECT_FALSE(added);
    EXPECT_TRUE(lines.empty());
    return;
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::string("Adding data directory \"") + c.added + "\"");
}

INSTANTIATE_TEST_SUITE_P(
    Candidates, AddSampleDataDirCases,
    ::testing::Values(
        DataDirCase{"pkg", {"pkg.v", "pkg.zip"}, {"pkg"}, ".\\pkg.v"},
        DataDirCase{"pkg", {"pkg.zip"}, {"pkg"}, ".\\pkg.zip"},
        DataDirCase{"dir", {"../../../data/dir.v"}, {"dir"}, ".\\dir"},
        DataDirCase{"other", {"../../../data/other.zip"}, {"../../../data/other"}, "..\\..\\..\\data\\other.zip"},
        DataDirCase{"deep", {}, {"../../../data/deep"}, "..\\..\\..\\data\\deep"},
        DataDirCase{"none", {}, {}, nullptr},
        DataDirCase{"", {}, {}, nullptr}));

// Video modes -----------------------------------------------------------------

struct ModeCase {
  int width, height, refresh;
  int expectedWidth, expectedHeight, expectedRefresh;
  friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.width << "x" << c.height << "@" << c.refresh; }
};

class ClosestVideoModeCases : public VisMainAppTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ClosestVideoModeCases, PicksTheSmallestDistanceAndTheFirstOnTies) {
  // One adapter with six modes: two share 1280x720 and differ only in refresh, and 800x600 and
  // 1000x600 lie equally far from 900x600.
  VVideo::SetFakeAdapters({{{1920, 1080, 60, 32}, {800, 600, 60, 32}, {1000, 600, 60, 32}, {1024, 768, 60, 32},
                            {1280, 720, 60, 32}, {1280, 720, 75, 32}}});
  const ModeCase& c = GetParam();
  VVideoMode mode;
  ASSERT_TRUE(app->GetClosestVideoMode(mode, c.width, c.height, c.refresh));
  EXPECT_EQ(mode.m_iXRes, c.expectedWidth);
  EXPECT_EQ(mode.m_iYRes, c.expectedHeight);
  EXPECT_EQ(mode.m_iRefreshRate, c.expectedRefresh);
}

// Worked: 1000x700 is off 1024x768 by 24 and 68, but off 1000x600 by 0 and 100, and gets 1024x768.
// 900x600 ties between 800 and 1000 wide and gets 800x600, listed first. At 1280x720 a refresh of
// 70 is nearer 75 than 60. 4000x3000 gets 1920x1080, the nearest.
INSTANTIATE_TEST_SUITE_P(Modes, ClosestVideoModeCases,
                         ::testing::Values(ModeCase{1024, 768, 60, 1024, 768, 60},
                                           ModeCase{1000, 700, 60, 1024, 768, 60},
                                           ModeCase{900, 600, 60, 800, 600, 60},  // tie: the first listed
                                           ModeCase{1280, 720, 70, 1280, 720, 75},
                                           ModeCase{4000, 3000, 60, 1920, 1080, 60}));

// With no adapter modes the call fails. It logs the size already in the mode record rather than
// the 800x600 asked for, leaves the record as it was and releases the mouse.
TEST_F(VisMainAppTest, NoVideoModeShowsTheSizeTheRecordHeld) {
  VVideo::SetFakeAdapters({});
  VVideoMode mode;
  mode.m_iXRes = 1234;
  mode.m_iYRes = 567;
  EXPECT_FALSE(app->GetClosestVideoMode(mode, 800, 600, 60));
  EXPECT_TRUE(log.Contains("Resolution (1234x567) not supported!"));
  EXPECT_EQ(mode.m_iXRes, 1234);
  EXPECT_TRUE(Vision::Mouse.IsReleased());
}

// Engine start -----------------------------------------------------------------

struct StartFlagsCase {
  int flags;
  const char* expected;  // part of the engine's start line
  // Prints the flags in hex, so the case names in the output match the values below.
  friend void PrintTo(const StartFlagsCase& c, std::ostream* os) { *os << "flags " << std::hex << c.flags; }
};

class InitSampleFlagCases : public VisMainAppTest, public ::testing::WithParamInterface<StartFlagsCase> {};

// Each case ORs in 0x800, as Init's default does, then requires exactly one "Engine start:" line
// that contains the expected part.
TEST_P(InitSampleFlagCases, FlagsReachTheEngineStart) {
  ASSERT_TRUE(Init(GetParam().flags | 0x800));
  const std::vector<std::string> start = log.Matching("Engine start:");
  ASSERT_EQ(start.size(), 1u);
  EXPECT_NE(start[0].find(GetParam().expected), std::string::npos) << start[0];
}

// Each flag value must produce the listed part of the start line: 0x4 alone gives multisample=1,
// 0x4 with 0x8 gives 2, and 0x400 with 0x8 gives 3; the first case also pins the remaining fields
// of a default start.
INSTANTIATE_TEST_SUITE_P(
    Flags, InitSampleFlagCases,
    ::testing::Values(StartFlagsCase{0x8010, "multisample=0 vsync=1 switches=0/0/1 input=0xD2 title=\"Brinemark\""},
                      StartFlagsCase{0x2000, "switches=1/1/0"}, StartFlagsCase{0x4, "multisample=1"},
                      StartFlagsCase{0x8 | 0x4, "multisample=2"}, StartFlagsCase{0x400 | 0x8, "multisample=3"}));

TEST_F(VisMainAppTest, InputFlagsAndTripleWideComeFromTheArguments) {
  // Here the 3900x1000 size makes IsTripleWide true, and the input flags 0x52 reach the start line
  // as given; the start also registers the app with the engine, creates the input map and enables
  // the console manager.
  ASSERT_TRUE(Init(0x8010 | 0x800, 3900, 1000, 0x52));
  EXPECT_TRUE(app->IsTripleWide());
  EXPECT_TRUE(log.Contains("input=0x52"));
  EXPECT_EQ(Vision::GetApplication(), app);
  EXPECT_NE(VisMainApp::GetInputMap(), nullptr);
  EXPECT_TRUE(Vision::Actions.IsConsoleManagerEnabled());
}

TEST_F(VisMainAppTest, EngineSetUpLeavesOneProcessorToTheMainThread) {
  // Benign warnings are switched on before the start, which shows that the engine set-up turns
  // them off.
  Vision::Error.SetReportBenignWarnings(true);
  // Asking for 4 threads leaves one to the main thread, so the thread manager gets 3 and the
  // stream processor 1; the file read cache is set to 0x100000.
  ASSERT_TRUE(app->InitSample("Test", nullptr, 0x8010 | 0x800, 640, 480, 0xD2, 4));
  EXPECT_EQ(Vision::File.GetReadCacheSize(), 0x100000);
  EXPECT_EQ(VStreamProcessor::GetThreadCount(), 1);
  EXPECT_EQ(Vision::GetThreadManager().GetThreadCount(), 3);
  EXPECT_FALSE(Vision::Error.IsReportingBenignWarnings());
  app->DeInitSample();

  // One thread asked for still leaves one worker; 0 takes the processor count.
  ASSERT_TRUE(app->InitSample("Test", nullptr, 0x8010 | 0x800, 640, 480, 0xD2, 1));
  EXPECT_EQ(Vision::GetThreadManager().GetThreadCount(), 1);
  app->DeInitSample();
  ASSERT_TRUE(Init());
  // With 0 the count is one fewer than the processor count but never below 1, so a one-processor
  // machine still gets one thread.
  EXPECT_EQ(Vision::GetThreadManager().GetThreadCount(), std::max(VGetProcessorCount() - 1, 1));
}

TEST_F(VisMainAppTest, FailedEngineStartShowsItsMessageAndReturnsFalse) {
  // ENGINE_FAIL_INIT makes the engine start fail; the app logs it, returns false and stays
  // uninitialized, so TearDown skips DeInitSample.
  ScopedEnv fail("ENGINE_FAIL_INIT", "1");
  EXPECT_FALSE(Init());
  EXPECT_TRUE(log.Contains("Failed to initialize the engine"));
  EXPECT_FALSE(app->IsInitialized());
}

// Frames -----------------------------------------------------------------

struct FPSCase {
  float step;
  int frames;
  float expectedFPS;
  friend void PrintTo(const FPSCase& c, std::ostream* os) { *os << c.frames << " frames of " << c.step << " s"; }
};

class FPSCases : public VisMainAppTest, public ::testing::WithParamInterface<FPSCase> {};

// The fixed step makes each frame's time exact, so the FPS reached after a given number of frames
// is known in advance.
TEST_P(FPSCases, FPSIsUpdatedOnceTheIntervalIsReached) {
  ASSERT_TRUE(Init());
  Vision::Timer.SetFixedTimeStep(GetParam().step);
  // Worked: with 0.1 s steps the first frame adds 0 and the second 0.1, which reaches the
  // interval, so 2 frames over 0.1 s give 20. With 0.05 s steps two frames reach only 0.05 and the
  // FPS stays 0, while a third reaches 0.1 and gives 3 / 0.1 = 30.
  for (int i = 0; i < GetParam().frames; ++i) ASSERT_TRUE(app->Run());
  EXPECT_FLOAT_EQ(app->GetFPS(), GetParam().expectedFPS);
}

// Each frame counts the time of the frame before it (the first one 0).
INSTANTIATE_TEST_SUITE_P(Intervals, FPSCases,
                         ::testing::Values(FPSCase{0.1f, 2, 20.0f},  // exactly the interval
                                           FPSCase{0.05f, 2, 0.0f}, FPSCase{0.05f, 3, 30.0f}));

TEST_F(VisMainAppTest, F2TogglesTheFPSLine) {
  ASSERT_TRUE(Init());
  Vision::Timer.SetFixedTimeStep(0.1f);
  // The frame that reads F2 counts 0 s and the next adds 0.1 s, so the line shows 2 / 0.1 = 20,
  // drawn at x 10 and 20 pixels above the bottom.
  ASSERT_TRUE(RunWithKey(VGLK_F2, -1));
  EXPECT_TRUE(app->IsShowingFPS());
  ASSERT_TRUE(app->Run());
  // The frame's message list holds the FPS line and nothing else.
  const std::vector<VisMessage_cl::Entry>& entries = Vision::Message.GetFrameEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].text, "FPS :   20");
  EXPECT_EQ(entries[0].x, 10.0f);
  EXPECT_EQ(entries[0].y, (float)(VVideo::GetCurrentHeight() - 20));
  // A second F2 press turns the line off again.
  ASSERT_TRUE(RunWithKey(VGLK_F2, -1));
  EXPECT_FALSE(app->IsShowingFPS());
}

// F8 also keeps what is shown while only the visuals are drawn (a blocking video):
// headless there is no picture to save, and the line says so.
TEST_F(VisMainAppTest, F8TakesAScreenshotAlsoWhileOnlyTheVisualsAreDrawn) {
  ASSERT_TRUE(Init());
  // Earlier messages are cleared, so the count below sees only what this F8 press produced.
  Vision::Message.ClearAll();
  Vision::Key.InjectKey(VGLK_F8, -1, true);
  app->RenderOnlyVisuals();
  Vision::Key.InjectKey(VGLK_F8, -1, false);
  const std::vector<std::string> shown = Vision::Message.GetMessages();
  // Exactly one of the two outcome messages must appear: saved or not saved, never both and never
  // twice.
  EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                          [](const std::string& m) {
                            return m == "Saved screenshot ..." || m == "Screenshot could not be saved! Write protection?";
                          }),
            1);
}

TEST_F(VisMainAppTest, Flag0x1000DropsDebugKeysAndHelpButKeepsThePauseKey) {
  // With 0x1000 added the help list is empty and F2 no longer toggles the FPS line, but scan code
  // 25 still turns the full pause on and off.
  ASSERT_TRUE(Init(0x8010 | 0x800 | 0x1000));
  EXPECT_EQ(app->GetHelpLineCount(), 0);
  ASSERT_TRUE(RunWithKey(VGLK_F2, -1));
  EXPECT_FALSE(app->IsShowingFPS());
  ASSERT_TRUE(RunWithKey(-1, 25));
  EXPECT_TRUE(PauseManager::GetInstance()->IsFullPaused());
  ASSERT_TRUE(RunWithKey(-1, 25));
  EXPECT_FALSE(PauseManager::GetInstance()->IsFullPaused());
}

TEST_F(VisMainAppTest, PauseKeyDoesNothingWhileTheConsoleIsOpen) {
  ASSERT_TRUE(Init());
  // While the console is open the scan code 25 press is not acted on; the pause manager may never
  // have been created, hence the HasInstance check.
  Vision::Actions.SetConsoleOpen(true);
  ASSERT_TRUE(RunWithKey(-1, 25));
  Vision::Actions.SetConsoleOpen(false);
  EXPECT_FALSE(PauseManager::HasInstance() && PauseManager::GetInstance()->IsFullPaused());
}

// A plain test outside the fixture: both flag helpers are static and need no app.
TEST(VisMainAppDebugRender, CycleDoublesUpTo0x80000AndWrapsToZero) {
  std::vector<unsigned> seen;
  unsigned flags = 0;
  // 23 steps: 0, then the twenty powers of two from 1 to 0x80000, then 0 again, then 1.
  for (int i = 0; i < 23; ++i) {
    seen.push_back(flags);
    flags = VisMainApp::NextDebugRenderFlags(flags);
  }
  std::vector<unsigned> expected = {0};
  for (unsigned f = 1; f <= 0x80000; f *= 2) expected.push_back(f);
  expected.push_back(0);
  expected.push_back(1);
  EXPECT_EQ(seen, expected);

  // Only some flags have names; 0x800 and 0 give the empty string.
  EXPECT_STREQ(VisMainApp::GetDebugRenderFlagName(0x1), "Display vision version");
  EXPECT_STREQ(VisMainApp::GetDebugRenderFlagName(0x10), "Display visibility objects");
  EXPECT_STREQ(VisMainApp::GetDebugRenderFlagName(0x4000), "Scripting statistics");
  EXPECT_STREQ(VisMainApp::GetDebugRenderFlagName(0x20000), "Display streaming zones");
  EXPECT_STREQ(VisMainApp::GetDebugRenderFlagName(0x800), "");
  EXPECT_STREQ(VisMainApp::GetDebugRenderFlagName(0), "");
}

// The frame events of the game's bus wrap the engine's frame.
class FrameOrderRecorder : public IVisCallbackHandler_cl {
 public:
  // Tells events apart by sender: any other sender, here only the engine's OnUpdateSceneBegin,
  // counts as "engine". The two frame events carry a BaseEntityDataObject, whose entity is
  // recorded too.
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    if (data->m_pSender == &GameManager::Callbacks.OnPreFrame) {
      order.push_back("pre");
      entities.push_back(static_cast<BaseEntityDataObject*>(data)->m_pEntity);
    } else if (data->m_pSender == &GameManager::Callbacks.OnPostFrame) {
      order.push_back("post");
      entities.push_back(static_cast<BaseEntityDataObject*>(data)->m_pEntity);
    } else {
      order.push_back("engine");
    }
  }
  std::vector<std::string> order;
  std::vector<VisBaseEntity_cl*> entities;
};

TEST_F(VisMainAppTest, RunRaisesPreFrameBeforeAndPostFrameAfterTheEngineFrame) {
  ASSERT_TRUE(Init());
  FrameOrderRecorder recorder;
  // Registered after Init, so only Run's frames are recorded; deregistered before the asserts
  // because the callback lists outlive this local recorder.
  GameManager::Callbacks.OnPreFrame.RegisterCallback(&recorder);
  GameManager::Callbacks.OnPostFrame.RegisterCallback(&recorder);
  Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(&recorder);
  app->Run();
  app->Run();
  GameManager::Callbacks.OnPreFrame.DeregisterCallback(&recorder);
  GameManager::Callbacks.OnPostFrame.DeregisterCallback(&recorder);
  Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(&recorder);
  // Two frames give pre, engine, post twice over, and the app raises both frame events with no
  // entity.
  EXPECT_EQ(recorder.order, (std::vector<std::string>{"pre", "engine", "post", "pre", "engine", "post"}));
  for (VisBaseEntity_cl* e : recorder.entities) EXPECT_EQ(e, nullptr);
}

// Scene loading -----------------------------------------------------------------

TEST_F(VisMainAppTest, WithoutASceneTheStateMovesFromIdleToRunning) {
  ASSERT_TRUE(Init());
  // After Init the state is 0; the first frame with no scene moves it to 3, the second to 4, where
  // it stays.
  EXPECT_EQ(app->GetSceneLoadState(), 0);
  EXPECT_TRUE(app->Run());
  EXPECT_EQ(app->GetSceneLoadState(), 3);
  EXPECT_TRUE(app->Run());
  EXPECT_EQ(app->GetSceneLoadState(), 4);
  EXPECT_TRUE(app->Run());
  EXPECT_EQ(app->GetSceneLoadState(), 4);
}

TEST_F(VisMainAppTest, LoadSceneAddsTheExtensionAndRestartsTheStates) {
  ASSERT_TRUE(Init());
  const std::string data = MakeTempDir("mainapp-scene");
  std::ofstream(data + "/harbour.vscene") << "<scene/>\n";
  Vision::File.AddDataDirectory(data.c_str());
  // Two frames bring the state to 4 first, so the drop back to 3 shows that the load restarted it.
  app->Run();
  app->Run();
  ASSERT_EQ(app->GetSceneLoadState(), 4);

  // The load waits for the loader, which finishes at once here: "just finished".
  app->LoadScene("harbour");
  // "harbour" gains the .vscene extension and loads; the state drops to 3, and the next frame
  // moves it to 4.
  EXPECT_EQ(app->GetSceneLoadState(), 3);
  app->Run();
  EXPECT_EQ(app->GetSceneLoadState(), 4);
  // A name that already carries the extension, in upper case, also loads and restarts the states.
  app->LoadScene("HARBOUR.VSCENE");
  EXPECT_EQ(app->GetSceneLoadState(), 3);
  app->Run();

  // No name loads nothing.
  app->LoadScene(nullptr);
  app->LoadScene("");
  // Null and empty names leave the state at 4.
  EXPECT_EQ(app->GetSceneLoadState(), 4);
  // A refused scene is fatal.
  EXPECT_THROW(app->LoadScene("missing"), std::runtime_error);
  fs::remove_all(data);
}

TEST_F(VisMainAppTest, UnloadSceneLeavesTheEmptyWorld) {
  ASSERT_TRUE(Init());
  const std::string data = MakeTempDir("mainapp-unload");
  // The scene holds one entity keyed "Buoy", whose presence shows that the load placed it in the
  // world.
  std::ofstream(data + "/harbour.vscene") << "<scene>\n  <entity class=\"VisBaseEntity_cl\" key=\"Buoy\"/>\n</scene>\n";
  Vision::File.AddDataDirectory(data.c_str());
  app->LoadScene("harbour");
  ASSERT_NE(Vision::Game.SearchEntity("Buoy"), nullptr);
  ASSERT_STRNE(Vision::World.GetSceneFile(), "");

  // UnloadScene removes the scene's entities and clears the world's scene file name.
  app->UnloadScene();
  EXPECT_EQ(Vision::Game.SearchEntity("Buoy"), nullptr);
  EXPECT_STREQ(Vision::World.GetSceneFile(), "");
  fs::remove_all(data);
}

// Nothing in the game turns the application's own loading screen on: the values are
// kept as given, and the image goes with the engine.
TEST_F(VisMainAppTest, LoadingScreenValuesAreKeptAndTheImageIsReleasedAtDeInit) {
  // Before Init the screen is off, with no image and a fade time of 1.0.
  EXPECT_FALSE(app->IsLoadingScreenOn());
  EXPECT_STREQ(app->GetLoadingScreenImage(), "");
  EXPECT_EQ(app->GetLoadingScreenFadeTime(), 1.0f);
  ASSERT_TRUE(Init());
  // The three values are stored as given; DeInitSample then clears only the image name checked
  // below.
  app->SetupLoadingScreen(true, "loading.dds", 2.5f);
  EXPECT_TRUE(app->IsLoadingScreenOn());
  EXPECT_STREQ(app->GetLoadingScreenImage(), "loading.dds");
  EXPECT_EQ(app->GetLoadingScreenFadeTime(), 2.5f);
  app->DeInitSample();
  EXPECT_STREQ(app->GetLoadingScreenImage(), "");
}

// Shutdown paths -----------------------------------------------------------------

TEST_F(VisMainAppTest, QuitDeletesTheCampaignSingletonsAndEndsTheLoop) {
  ASSERT_TRUE(Init());
  // Each GetInstance brings its singleton into being, so all five exist before Quit.
  GameManager::GetInstance();
  ShipFactory::GetInstance();
  JokeManager::GetInstance();
  PauseManager::GetInstance();
  SoundManager::GetInstance();
  app->Quit();
  // After Quit the next frame returns false, which ends the loop.
  EXPECT_FALSE(app->Run());
  EXPECT_FALSE(GameManager::HasInstance());
  EXPECT_FALSE(ShipFactory::HasInstance());
  EXPECT_FALSE(JokeManager::HasInstance());
  EXPECT_FALSE(PauseManager::HasInstance());
  // Not a campaign singleton: the de-init deletes it.
  EXPECT_TRUE(SoundManager::HasInstance());
  // Deleted here, so the instance does not carry over into the next test.
  SoundManager::CleanInstance();
}

TEST_F(VisMainAppTest, DeInitSampleEndsTheEngineAndDeletesItsSingletons) {
  ASSERT_TRUE(Init());
  // Seven singletons are created so that DeInitSample's deletion of each one can be checked.
  ShipFactory::GetInstance();
  GameSessionManager::GetInstance();
  SoundManager::GetInstance();
  MusicManager::GetInstance();
  PauseManager::GetInstance();
  MouseCursorManager::GetInstance();
  GUIManager::GetInstance();
  app->DeInitSample();
  // After de-init both flags are false, frames return false, and the input map and the engine's
  // application pointer are gone.
  EXPECT_FALSE(app->IsInitialized());
  EXPECT_FALSE(app->IsEngineInitialized());
  EXPECT_FALSE(app->Run());
  EXPECT_EQ(VisMainApp::GetInputMap(), nullptr);
  EXPECT_EQ(Vision::GetApplication(), nullptr);
  EXPECT_FALSE(ShipFactory::HasInstance());
  EXPECT_FALSE(GameSessionManager::HasInstance());
  EXPECT_FALSE(SoundManager::HasInstance());
  EXPECT_FALSE(MusicManager::HasInstance());
  EXPECT_FALSE(PauseManager::HasInstance());
  EXPECT_FALSE(MouseCursorManager::HasInstance());
  // The game manager's end takes the GUI with it.
  EXPECT_FALSE(GUIManager::HasInstance());
}

TEST_F(VisMainAppTest, MouseCameraIsCreatedOnceAtTheOrigin) {
  ASSERT_TRUE(Init());
  // The first call creates a VisMouseCamera_cl; further calls return the same entity while it
  // stays in the world.
  VisBaseEntity_cl* camera = app->EnableMouseCamera();
  ASSERT_NE(camera, nullptr);
  EXPECT_STREQ(camera->GetClassTypeName(), "VisMouseCamera_cl");
  EXPECT_EQ(app->EnableMouseCamera(), camera);
  EXPECT_EQ(app->GetMouseCamera(), camera);
  // The world unloads: the next call makes a new camera rather than hand out the old.
  Vision::Game.RemoveAllEntities();
  // Once the entity is gone the app's pointer reads null.
  EXPECT_EQ(app->GetMouseCamera(), nullptr);
  VisBaseEntity_cl* again = app->EnableMouseCamera();
  ASSERT_NE(again, nullptr);
  EXPECT_STREQ(again->GetClassTypeName(), "VisMouseCamera_cl");
}
// Browser start ---------------------------------------------------------------

std::vector<unsigned> g_browserMessages;

// Records each message number and passes the call on to VisionWndProc, so the engine still handles
// it; the first browser test clears the list.
long BrowserWndProc(void* hwnd, unsigned message, UINT_PTR wParam, INT_PTR lParam) {
  g_browserMessages.push_back(message);
  return VisionWndProc(hwnd, message, wParam, lParam);
}

// Headless, the window without a handle is the engine's own: its size is the client
// area's, and a handle of the platform's has no window to name.
TEST_F(VisMainAppTest, ABrowserStartRunsInTheEnginesOwnWindowAtItsSize) {
  g_browserMessages.clear();
  // 0x1234 names no real window, so the start fails, logs the failure and leaves the app
  // uninitialized.
  EXPECT_FALSE(app->InitSampleForBrowser(reinterpret_cast<void*>(0x1234), &BrowserWndProc, VVIDEO_MULTISAMPLE_OFF));
  EXPECT_TRUE(log.Contains("Failed to initialize the engine"));
  EXPECT_FALSE(app->IsInitialized());

  // The client size is 800x600 at the start and 1280x720 after it, so a current size of 800x600
  // shows the size was taken at start; data folders are removed first so the loop below checks
  // that the browser start adds none.
  VSetClientSize(800, 600);
  Vision::File.RemoveAllDataDirectories();
  ASSERT_TRUE(app->InitSampleForBrowser(nullptr, &BrowserWndProc, VVIDEO_MULTISAMPLE_4TIMES));
  VSetClientSize(1280, 720);
  EXPECT_TRUE(app->IsInitialized());
  EXPECT_EQ(VVideo::GetCurrentWidth(), 800);
  EXPECT_EQ(VVideo::GetCurrentHeight(), 600);
  EXPECT_FALSE(VVideo::IsFullScreen());
  EXPECT_EQ(VVideo::GetCurrentConfig().m_iMultiSample, VVIDEO_MULTISAMPLE_4TIMES);
  EXPECT_EQ(app->GetWindowStyle(), 0x14000000u);
  // Every slot up to the maximum must be empty.
  for (int i = 0; i < Vision::File.GetMaxDataDirectoryCount(); ++i)
    EXPECT_EQ(Vision::File.GetDataDirectory(i), nullptr) << "no data folders";

  // The window's messages go to the procedure given, and frames run with the input map.
  VPlatformInput::Focus(false);
  EXPECT_NE(std::find(g_browserMessages.begin(), g_browserMessages.end(), (unsigned)WM_KILLFOCUS),
            g_browserMessages.end());
  EXPECT_NE(VisMainApp::GetInputMap(), nullptr);
  EXPECT_TRUE(app->Run());
}

// With a window, the engine draws in the window given by its handle, at that window's
// size; the window is the host's and outlives the engine.
TEST_F(VisMainAppTest, ABrowserStartDrawsInTheGivenWindowAtItsSize) {
  // Without Xvfb there is no display to open the host window on, so the test is skipped.
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: no window can be tested";
  XvfbDisplay display(800, 600);
  ASSERT_TRUE(display.IsRunning()) << display.Error();
  // DISPLAY points both the engine and the host window at the virtual display, and ENGINE_VIDEO
  // selects the gl back end.
  ScopedEnv displayEnv("DISPLAY", display.Name().c_str());
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  ScopedEnv video("ENGINE_VIDEO", "gl");
  // The host window is 400x300 on an 800x600 display, so a current size of 400x300 comes from the
  // window, not the screen.
  NativeTestWindow host(display.Name(), 400, 300);
  ASSERT_TRUE(host.IsOpen());

  ASSERT_TRUE(app->InitSampleForBrowser(host.Handle(), &BrowserWndProc, VVIDEO_MULTISAMPLE_OFF));
  EXPECT_EQ(VVideo::GetCurrentWidth(), 400);
  EXPECT_EQ(VVideo::GetCurrentHeight(), 300);
  EXPECT_FALSE(VVideo::IsHeadless());
  const unsigned presented = app->GetPresentCount();
  EXPECT_TRUE(app->Run());
  // The present count has to rise over one frame, which shows that the engine drew into the host
  // window.
  EXPECT_GT(app->GetPresentCount(), presented);

  app->DeInitSample();
  // De-init leaves the host window in place.
  EXPECT_TRUE(host.Exists());
}
}  // namespace
