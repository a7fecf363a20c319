// Every particle effect that the game's code or its bundled data names is a file of
// the data tree that loads as an effect: a name added to either without its file
// fails here rather than as a missing effect in a running game.
#include "support/ScratchProgram.h"

#include "engine/Vision.h"
#include "engine/core/VisParticleGroupManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// "particles\x.xml" as code ("Particles\\x.xml"), scripts ("particles\\x.xml") and
// scenes or prefabs (Particles\x.xml) write it, with or without a leading separator.
const std::regex kParticleName(R"(particles[\\/]+([\w.-]+\.xml))", std::regex::icase);

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return (char)std::tolower(c); });
  return text;
}

// Each particle file named under the folder by a file of one of the extensions, with
// the first file naming it.
void CollectNames(const fs::path& folder, const std::set<std::string>& extensions,
                  std::map<std::string, std::string>& names) {
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || !extensions.count(Lower(entry.path().extension().string()))) continue;
    const std::string text = ScratchProgram::ReadFile(entry.path().string());
    for (std::sregex_iterator it(text.begin(), text.end(), kParticleName), end; it != end; ++it)
      names.emplace(Lower((*it)[1].str()), fs::relative(entry.path(), BRINEMARK_SOURCE_DIR).string());
  }
}

class ParticleFilesDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Vision::File.RemoveAllDataDirectories();
    ASSERT_TRUE(Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data"));
  }
  void TearDown() override { Vision::File.RemoveAllDataDirectories(); }
};

TEST_F(ParticleFilesDataTest, EveryParticleFileTheCodeAndTheDataNameExistsAndLoads) {
  std::map<std::string, std::string> fromCode, fromData;
  CollectNames(BRINEMARK_SOURCE_DIR "/code", {".cpp", ".h"}, fromCode);
  CollectNames(BRINEMARK_SOURCE_DIR "/data", {".lua", ".vscene", ".vprefab", ".xml", ".model"}, fromData);
  // The search itself finds what both sides are known to name.
  ASSERT_TRUE(fromCode.count("selection_02.xml") && fromCode.count("ghost_flame.xml"));
  ASSERT_TRUE(fromData.count("dizzy_stars.xml") && fromData.count("muzzle_pistol.xml"));

  std::map<std::string, std::string> named = fromCode;
  named.insert(fromData.begin(), fromData.end());
  for (const auto& [name, namedBy] : named) {
    const std::string file = "particles\\" + name;
    EXPECT_TRUE(Vision::File.Exists(file.c_str())) << file << ", named by " << namedBy;
    EXPECT_NE(VisParticleGroupManager_cl::GlobalManager().LoadFromFile(file.c_str()), nullptr)
        << file << " does not load as an effect, named by " << namedBy;
  }
}

}  // namespace
