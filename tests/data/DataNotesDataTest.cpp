// The examples of data/README.md are read as the program reads them: a reader who
// copies one gets a file that works.
#include "engine/core/VInputReplay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadNotes() {
  std::ifstream in(BRINEMARK_SOURCE_DIR "/data/README.md");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first fenced block after the heading.
std::string BlockAfter(const std::string& notes, const std::string& heading) {
  const size_t at = notes.find(heading);
  if (at == std::string::npos) return {};
  const size_t open = notes.find("```\n", at);
  if (open == std::string::npos) return {};
  const size_t close = notes.find("```", open + 4);
  return close == std::string::npos ? std::string() : notes.substr(open + 4, close - open - 4);
}

TEST(DataNotes, TheReplayedInputExampleParsesWhole) {
  const std::string example = BlockAfter(ReadNotes(), "## Replayed input");
  ASSERT_FALSE(example.empty());
  VInputReplay replay;
  EXPECT_EQ(replay.Parse(example, "data/README.md"), 0);
  // A click and a press are each a down and an up.
  EXPECT_EQ(replay.GetEvents().size(), 13u);
}

}  // namespace
