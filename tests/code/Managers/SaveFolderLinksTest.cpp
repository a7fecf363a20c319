// Writes into the save folder never go through a link planted there: a stale
// temporary file (a link too) is removed and the new one made fresh, and a link at
// the slot's own name is replaced by the file, not written through.
#include "SaveGameCampaignFixture.h"
#include "Managers/SaveGameFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class SaveFolderLinksTest : public SaveGameCampaignTest {
 protected:
  // A file outside the save folder that a planted link points at.
  fs::path Outside(const char* name) const { return m_docsPath / name; }
  std::string Text(const fs::path& path) const {
    const Bytes bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
  }
  void Plant(const fs::path& link, const fs::path& target) {
    fs::create_directories(link.parent_path());
    fs::create_symlink(target, link);
  }
};

TEST_F(SaveFolderLinksTest, SavesAndPreviewsReplaceLinksAndNeverWriteThroughThem) {
  StartCampaign();
  WriteFile(Outside("precious.txt"), {'k', 'e', 'e', 'p'});
  struct Case {
    int slot;
    const char* link;  // the planted name, beside the slot's file
    const char* target;
  };
  const Case cases[] = {
      {3, ".gam.tmp", "precious.txt"},  // the save's temporary name, to a file
      {4, ".gam.tmp", "made.txt"},      // to nothing: a plain open would make it
      {5, ".gam", "precious.txt"},      // the slot itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slot) + c.link);
    Plant(SlotFile(c.slot, c.link), Outside(c.target));
    ASSERT_EQ(saves->SaveGame(c.slot), 1);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(SlotFile(c.slot))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(SlotFile(c.slot, ".gam.tmp"))));
  }
  // The previews' writer.
  for (const char* link : {".jpg.tmp", ".jpg"}) {
    SCOPED_TRACE(link);
    Plant(SlotFile(6, link), Outside("precious.txt"));
    save_file::AtomicFile preview(SlotFile(6, ".jpg").string());
    ASSERT_TRUE(preview.Open()) << preview.GetError();
    ASSERT_TRUE(preview.Write("jpeg", 4));
    ASSERT_TRUE(preview.Commit());
    EXPECT_EQ(Text(SlotFile(6, ".jpg")), "jpeg");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(SlotFile(6, ".jpg"))));
    fs::remove(SlotFile(6, ".jpg"));
  }
  EXPECT_EQ(Text(Outside("precious.txt")), "keep");
  EXPECT_FALSE(fs::exists(Outside("made.txt")));
}

}  // namespace
