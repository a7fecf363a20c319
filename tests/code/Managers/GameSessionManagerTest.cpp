// The player's inventory: items found by key and used through their scripts, one
// entry per kind; the eyepatches collected per town.
#include "Managers/GameSessionManager.h"

#include "entities/CollectableEntityTemplate.h"
#include "entities/TownEntity.h"
#include "support/ScratchDataFolder.h"

#include "engine/Vision.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(GameSessionManagerTest, UsingAnItemUsesItsScriptAndCountsItDown) {
  std::string dir = (fs::temp_directory_path() / "inventory-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the string's own buffer, so afterwards dir names the folder it
  // created; a null result means the folder could not be made.
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  // The two scripts differ only in what UseCollectable returns: the potion's 1 counts the item
  // down, the keepsake's 0 leaves it as it was.
  std::ofstream(fs::path(dir) / "potion.lua") << "function UseCollectable(self) return 1 end\n";
  std::ofstream(fs::path(dir) / "keepsake.lua") << "function UseCollectable(self) return 0 end\n";
  ASSERT_TRUE(Vision::File.AddDataDirectory(dir.c_str()));

  GameSessionManager* session = GameSessionManager::GetInstance();
  auto* potion = new CollectableEntityTemplate();
  potion->m_sKey = "GhostPotion";
  potion->m_sCollectableScriptFile = "potion.lua";
  potion->m_iCount = 2;
  session->AddCollectable(potion);
  auto* keepsake = new CollectableEntityTemplate();
  keepsake->m_sKey = "Toolbox";
  keepsake->m_sCollectableScriptFile = "keepsake.lua";
  session->AddCollectable(keepsake);

  // No item was ever added under this key, so the use reports false.
  EXPECT_FALSE(session->UseCollectableByName("Compass"));
  EXPECT_TRUE(session->UseCollectableByName("GhostPotion"));
  EXPECT_EQ(potion->m_iCount, 1);
  EXPECT_TRUE(session->UseCollectableByName("GhostPotion"));
  // The second use took the potion's count from 1 to 0, and the entry went with it, so the lookup
  // finds nothing and the next use fails.
  EXPECT_EQ(session->GetCollectableByName("GhostPotion"), nullptr);
  EXPECT_FALSE(session->UseCollectableByName("GhostPotion"));
  // An item whose use reports nothing used stays.
  EXPECT_TRUE(session->UseCollectableByName("Toolbox"));
  // The Toolbox keeps its own record and the count of 1 it got without one being set.
  EXPECT_EQ(session->GetCollectableByName("Toolbox"), keepsake);
  EXPECT_EQ(keepsake->m_iCount, 1);

  Vision::Game.FreeRemovedEntities();
  GameSessionManager::CleanInstance();
  // The scratch folder leaves the search path before it is deleted from disk.
  Vision::File.RemoveAllDataDirectories();
  fs::remove_all(dir);
}

// Adding a record whose key is already owned adds one to the owned record's count and does not add
// a second entry.
TEST(GameSessionManagerTest, AnotherItemOfAKindOwnedRaisesItsCount) {
  GameSessionManager* session = GameSessionManager::GetInstance();
  auto* rum = new CollectableEntityTemplate();
  rum->m_sKey = "RumPotion";
  rum->m_iCount = 2;
  session->AddCollectable(rum);
  for (int i = 0; i < 2; ++i) {
    auto* more = new CollectableEntityTemplate();
    more->m_sKey = "RumPotion";
    more->m_iCount = 5;  // one found is one more, whatever the new record says
    session->AddCollectable(more);
  }
  auto* toolbox = new CollectableEntityTemplate();
  toolbox->m_sKey = "Toolbox";
  session->AddCollectable(toolbox);
  // A null record adds nothing: the kinds counted stay RumPotion and Toolbox.
  session->AddCollectable(nullptr);
  EXPECT_EQ(session->GetPlayerCollectableCount(), 2);
  EXPECT_EQ(session->GetCollectableByName("RumPotion"), rum);
  // 2 set on the first record, plus one for each of the two later ones, makes 4, whatever their
  // own counts of 5.
  EXPECT_EQ(rum->m_iCount, 4);
  EXPECT_EQ(toolbox->m_iCount, 1);
  GameSessionManager::CleanInstance();
}

// Counts come back from a save as they were written: a pick-up, a use and the
// campaign's removal keep them inside the int range.
TEST(GameSessionManagerTest, SavedItemCountsAtTheIntLimitsStayInRange) {
  ScratchDataFolder data;
  data.Write("scripts/potion.lua", "function UseCollectable(self) return 1 end\n");
  GameSessionManager* session = GameSessionManager::GetInstance();
  enum Step { PickUp, Use, Remove };
  const struct {
    int count;
    Step step;
    int n;         // what Remove takes
    int expected;  // 0: the item is gone
  } cases[] = {
      {INT_MIN, Use, 0, 0},       {INT_MIN, Remove, INT_MAX, 0}, {5, Remove, INT_MIN, INT_MAX},
      {INT_MAX, PickUp, 0, INT_MAX}, {INT_MAX, Use, 0, INT_MAX - 1}, {-1, Remove, -1, 0},
  };
  // Worked cases: 5 less INT_MIN would run past INT_MAX, and the count tops out at INT_MAX; a
  // pick-up at INT_MAX stays there; -1 less -1 reaches 0, and at 0 or below the item is gone.
  for (const auto& c : cases) {
    // The step prints as its enum number: 0 for PickUp, 1 for Use, 2 for Remove.
    SCOPED_TRACE(testing::Message() << "count " << c.count << ", step " << c.step << ", n " << c.n);
    auto* item = new CollectableEntityTemplate();
    item->m_sKey = "Potion";
    item->m_sCollectableScriptFile = "scripts/potion.lua";
    item->m_iCount = c.count;
    session->AddCollectable(item);
    if (c.step == PickUp) {
      auto* another = new CollectableEntityTemplate();
      another->m_sKey = "Potion";
      session->AddCollectable(another);
    } else if (c.step == Use) {
      EXPECT_TRUE(session->UseCollectableByName("Potion"));
    } else {
      // The removal reports true in each case here, even with a negative n.
      EXPECT_TRUE(session->DecreaseCollectableCountByName("Potion", c.n));
    }
    // A count of 0 here means no Potion entry is left.
    EXPECT_EQ(session->GetPlayerCollectableCountByName("Potion"), c.expected);
    // The entry is dropped so that the next case starts from a fresh record, since adding onto a
    // kept one would only raise its count by one.
    session->RemoveCollectableByName("Potion");
  }
  Vision::Game.FreeRemovedEntities();
  GameSessionManager::CleanInstance();
}

TEST(GameSessionManagerTest, EyepatchesAreKeptByTheTownsNameKeyNotItsEntity) {
  ScratchDataFolder data;
  data.Write("scripts/harbour.lua", "sNameKey = \"str_TOWN_HARBOUR\"\n");
  data.Write("scripts/nameless.lua", "iSceneType = 2\n");
  // Makes a town at the origin and, when a script is given, attaches an instance of that script to
  // it.
  auto town = [](const char* script) {
    auto* t = static_cast<TownEntity*>(Vision::Game.CreateEntity("TownEntity", VisVector_cl(0, 0, 0)));
    VScriptResourceManager* scripts = Vision::GetScriptManager();
    if (script) scripts->SetScriptInstance(t, scripts->CreateScriptInstanceFromFile(script, t));
    return t;
  };
  GameSessionManager* session = GameSessionManager::GetInstance();
  TownEntity* harbour = town("scripts/harbour.lua");
  TownEntity* nameless = town("scripts/nameless.lua");
  // Harbour gets x 1 and 4, the nameless town x 2 and the null town x 3.
  session->AddEyepatchTown(harbour, VisVector_cl(1, 0, 0));
  session->AddEyepatchTown(nameless, VisVector_cl(2, 0, 0));
  session->AddEyepatchTown(nullptr, VisVector_cl(3, 0, 0));
  session->AddEyepatchTown(harbour, VisVector_cl(4, 0, 0));
  EXPECT_EQ(harbour->GetTownNameKey(), "str_TOWN_HARBOUR");
  // The nameless script sets no sNameKey, so the town falls back to str_TOWN_NONE.
  EXPECT_EQ(nameless->GetTownNameKey(), "str_TOWN_NONE");

  // The same town in a later scene is a new entity, perhaps at the old one's address.
  Vision::Game.RemoveAllEntities();
  TownEntity* again = town("scripts/harbour.lua");
  // A key set directly counts the same as one read from a script.
  TownEntity* keyed = town(nullptr);
  keyed->SetTownNameKey("str_TOWN_HARBOUR");
  for (TownEntity* t : {again, keyed}) {
    const std::vector<VisVector_cl> found = session->GetCollectedEyepatches(t);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].x, 1.0f);
    EXPECT_EQ(found[1].x, 4.0f);
  }
  ASSERT_EQ(session->GetCollectedEyepatches(town(nullptr)).size(), 1u) << "towns without a name share the fallback";
  // The null town keeps a list of its own, apart from the fallback key's list that holds the
  // nameless town's x 2.
  ASSERT_EQ(session->GetCollectedEyepatches(nullptr).size(), 1u);
  EXPECT_EQ(session->GetCollectedEyepatches(nullptr)[0].x, 3.0f);

  Vision::Game.RemoveAllEntities();
  GameSessionManager::CleanInstance();
}

}  // namespace
