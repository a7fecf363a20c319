// Test entry: fatal engine errors fail the test instead of ending the program.
// Every test program runs in the program folder, as ctest starts it, so that a
// direct run from elsewhere finds the data and leaves its logs there too.
#include "engine/Vision.h"
#include "engine/base/VSanitizer.h"
#include "engine/base/VisError.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

// Each test starts with the run's documents folder empty: a player file one test
// wrote (achievements, settings, saves) must not reach the next test of the process.
class FreshDocuments : public ::testing::EmptyTestEventListener {
 public:
  explicit FreshDocuments(std::filesystem::path dir) : m_dir(std::move(dir)) {}
  void OnTestStart(const ::testing::TestInfo&) override {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir, ec)) std::filesystem::remove_all(entry, ec);
    Vision::File.ClearCache();
  }

 private:
  std::filesystem::path m_dir;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::error_code ec;
  std::filesystem::current_path(BRINEMARK_PROGRAM_DIR, ec);
  Vision::Error.SetFatalHandler([](const std::string& text) { throw std::runtime_error("fatal: " + text); });
  // What the game writes to the player's documents (a new campaign stores the
  // settings) goes to a folder of this run, unless the caller chose one.
  std::filesystem::path documents;
  if (!getenv("ENGINE_DOCUMENTS_DIR")) {
    documents = std::filesystem::temp_directory_path(ec) / ("brinemark_test_documents_" + std::to_string(getpid()));
    std::filesystem::create_directories(documents, ec);
    setenv("ENGINE_DOCUMENTS_DIR", documents.c_str(), 1);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshDocuments(documents));
  }
  int result = RUN_ALL_TESTS();
  if (!documents.empty()) std::filesystem::remove_all(documents, ec);
  // ctest runs most programs in shards of many tests: a shard in which a test was
  // skipped and none failed ends with the code the shard's entry takes for a skip,
  // so that it is not counted as passed. The brief output does not name the skipped
  // tests: they are listed here.
  const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
  const char* skipCode = getenv("BRINEMARK_SKIP_EXIT_CODE");
  if (skipCode && result == 0 && run.skipped_test_count() > 0) {
    for (int s = 0; s < run.total_test_suite_count(); ++s) {
      const ::testing::TestSuite& suite = *run.GetTestSuite(s);
      for (int t = 0; t < suite.total_test_count(); ++t)
        if (suite.GetTestInfo(t)->result()->Skipped())
          std::printf("[  SKIPPED ] %s.%s\n", suite.name(), suite.GetTestInfo(t)->name());
    }
    result = atoi(skipCode);
  }
#if V_ADDRESS_SANITIZER
  // After a window the GL driver's threads are still running, and the sanitizer's
  // exit-time leak scan now and then crashes stopping them. Such a process ends
  // without the scan; ctest runs each test alone, so only window tests skip it.
  if (XvfbDisplay::WasStarted()) {
    std::fflush(nullptr);
    _exit(result);
  }
#endif
  return result;
}
