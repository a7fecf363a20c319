// The scratch program's guard tells a hung run from a slow one by its progress: a
// stand-in program (a shell script in the launcher's place) that keeps writing runs
// on well past the idle limit, one that stands still is stopped and says why.
#include "support/ScratchProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace {

struct GuardCase {
  const char* name;
  const char* script;
  int exitStatus;
  const char* reason;  // in err when the guard stopped the run
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class ScratchProgramGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(ScratchProgramGuard, StopsOnlyARunThatStandsStill) {
  const GuardCase& c = GetParam();
  ScratchProgram program = MakeScratchProgram();
  {
    std::ofstream script(program.ProgramPath(), std::ios::trunc);
    script << "#!/bin/sh\n" << c.script;
  }
  std::filesystem::permissions(program.ProgramPath(), std::filesystem::perms::owner_all);
  program.SetGuard(std::chrono::seconds(2), std::chrono::seconds(60));
  const ScratchProgram::Result r = program.Run({});
  EXPECT_EQ(r.exitStatus, c.exitStatus) << r.err;
  if (*c.reason)
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  else
    EXPECT_EQ(r.err.find("scratch program stopped"), std::string::npos) << r.err;
}

// Three times the idle limit, a log line every 0.1 s; then a run that writes nothing
// for ten times the limit.
INSTANTIATE_TEST_SUITE_P(
    Runs, ScratchProgramGuard,
    ::testing::Values(GuardCase{"Writing", "for i in $(seq 60); do echo frame $i >> log.txt; sleep 0.1; done\n", 0, ""},
                      GuardCase{"StandingStill", "echo start >> log.txt; exec sleep 20\n", -1, "no progress for 2 s"}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

}  // namespace
