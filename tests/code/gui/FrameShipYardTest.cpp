// The ship yard over the bundled game script in Saltmarsh (a corsair town): its
// widgets, pause, closing and tutorials; the ship list and the ship trade (buy,
// unlock, sell, repair, make active), each refused in its handler when the purse
// or the blueprints fall short; the catalogues (paging, unlocking, the toolbox,
// upgrades and special weapons) and the colour scheme.
#include "code/gui/GuiFrameTesting.h"

#include "Managers/AchievementManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/LocalizationTable.h"
#include "Managers/TownManager.h"
#include "Managers/TutorialManager.h"
#include "Factories/ShipFactory.h"
#include "Managers/FogOfWarManager.h"
#include "components/SpecialBuildingComponent.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/RtsManager.h"
#include "core/ScriptBindings.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/Nation.h"
#include "entities/PlayerStats.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/UnitEntity.h"
#include "entities/UpgradeEntityTemplate.h"
#include "gui/CeguiCompat.h"
#include "gui/FrameInGameMessages.h"
#include "gui/FrameShipYard.h"
#include "support/NavalScenario.h"
#include "support/StringKeys.h"

#include "engine/sound/VSoundManager.h"

#include <memory>
#include <set>
#include <string>

namespace {

// Achievement ids that the scheme and special-weapon tests pass to IsUnlocked. They check them
// after a purchase, and the weapon test also checks before one to see that nothing was awarded
// yet.
const int kAchievementColorScheme = 14;
const int kAchievementSpecialWeapon = 15;

// Every widget the yard names, as its layout must hold them.
std::vector<std::string> NamedWidgets() {
  // Fourteen fixed names come first. The loops below add 18 row names, 17 information names, 12
  // for each of the two catalogue panes and 8 for the scheme pane, 81 in all. An empty part names
  // the container itself.
  std::vector<std::string> names = {
      "ShipYard/Window/Close", "ShipYard/Window/Banner/BtnShipInfo", "ShipYard/Window/Banner/BtnShipUpgrades",
      "ShipYard/Window/Banner/BtnShipWeapons", "ShipYard/Window/Banner/BtnShipPimp", "ShipYard/SubMenu/ButtonUp",
      "ShipYard/SubMenu/ButtonDown", "ShipYard/Window/MrQ", "ShipYard/Window/MrQ/Text", "ShipYard/Window/BtnYourShips",
      "ShipYard/Window/BtnShipsForSale", "ShipYard/Window/BlueprintCount", "ShipYard/Window/Money",
      "ShipYard/Window/PimpTheShipContent/DottedBackground"};
  // Six rows, each with its icon and selection marker. The scroll test relies on six rows standing
  // for six ships at a time.
  for (int i = 0; i < 6; ++i)
    for (const char* part : {"", "/Icon", "/Select"}) names.push_back("ShipYard/SubMenu/Ship" + std::to_string(i) + part);
  for (const char* part : {"", "/ConditionBG", "/ConditionBG/Bar", "/ShipIcon", "/btnRepair", "/btnBuy", "/ShipName",
                           "/DottedBackground/ShipImage", "/LblActiveShip", "/Blueprints", "/ConditionLbl", "/UpgradesLbl",
                           "/PowerPoints", "/SpeedPoints", "/DexterityPoints", "/ToughnessPoints", "/Upgrades"})
    names.push_back(std::string("ShipYard/Window/ShipInfoContent") + part);
  // The upgrades and weapons panes share one set of part names, so the same twelve are checked
  // under each.
  for (const char* pane : {"ShipYard/Window/ShipUpgradesContent", "ShipYard/Window/ShipWeaponsContent"})
    for (const char* part : {"", "/UpgradeImage", "/UpgradeText", "/txtName", "/UpgradeIcon", "/UnlockText",
                             "/BtnUnlock", "/Blueprints", "/btnBuy", "/BuyText", "/BtnLeft", "/BtnRight"})
      names.push_back(std::string(pane) + part);
  for (const char* part : {"", "/BuyText", "/txtName", "/Colors/SailsImage", "/Colors/DecorationsImage",
                           "/Colors/HullImage", "/SchemeImage", "/btnBuy"})
    names.push_back(std::string("ShipYard/Window/PimpTheShipContent") + part);
  return names;
}

// Each test starts in a corsair town (faction 3) with five nations, the bundled game script set,
// one sailing sloop owned and 1000 gold. The sums the tests expect are all differences from that
// 1000.
class ShipYardTest : public GuiFrameTest {
 protected:
  void SetUp() override {
    GuiFrameTest::SetUp();
    // Pages seen by earlier tests are not seen here; the window of the yard's
    // tutorials stays shut (their own test opens it).
    TutorialManager::CleanInstance();
    TutorialManager::GetInstance()->Disable();
    VSoundManager::GlobalManager().SetInitialized(true);
    // The ship configurations the ships for sale are made from.
    Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data/models");
    // The bindings are registered before the script instance is made and set. A fatal failure in
    // SetUp ends the test before its body runs.
    RegisterLuaBindings();
    VScriptResourceManager* scripts = Vision::GetScriptManager();
    IVScriptInstance* script = scripts->CreateScriptInstanceFromFile("scripts\\GameScript.lua");
    ASSERT_NE(script, nullptr);
    scripts->SetGameScript(script);
    GameManager* game = GameManager::GetInstance();
    game->ResetNations();
    // Nations 0 to 4. OwnShip gives every owned ship nation 1, the one named as the player's.
    for (int i = 0; i < 5; ++i) game->AddNation(new Nation(i, i == 1 ? "Player" : "Other"));
    game->SetLocation(1);
    // Makes the current town the corsair one, where the tests expect the MrQCorsair clerk, scheme
    // 2 and the sloop and frigate offers.
    SetTown(3);

    session = GameSessionManager::GetInstance();
    player = session->GetPlayer();
    ASSERT_NE(player, nullptr);
    // The one ship the player sails. Selections, sales, repairs and upgrades are compared against
    // this pointer, so a test that deletes it must reassign it.
    active = OwnShip("Sloop", true);
    // Every test starts from 1000 gold, whatever the player held before.
    SetMoney(1000);
  }
  // The yard is closed first, while the entities and managers it reads still exist. The game
  // script is unset and sound switched off before the base teardown runs.
  void TearDown() override {
    gui->CloseWindow(WT_SHIPYARD, true);
    Vision::Game.RemoveAllEntities();
    Vision::Game.FreeRemovedEntities();
    TownManager::CleanInstance();
    TutorialManager::CleanInstance();
    naval_scenario::CleanBattleManagers();
    Vision::GetScriptManager()->SetGameScript(nullptr);
    VSoundManager::GlobalManager().SetInitialized(false);
    GuiFrameTest::TearDown();
  }

  // Sets only the name and the faction. The same name is what the active-ship test expects the old
  // ship's location to become.
  static void SetTown(int faction) {
    TownInfo& town = TownManager::GetInstance()->GetCurrentTownInfo();
    town.name = "town_saltmarsh";
    town.sceneType = faction;
  }

  // A ship with a whole hull (100 of 100) and full sails (60 of 60), worth 150 when sold, with a
  // 2.5 rating. Each gets a fresh unique id from the game manager, so two calls never share one.
  // Only a sailing ship is marked as the player ship.
  ShipStats* OwnShip(const char* type, bool sailing) {
    auto* ship = new ShipStats();
    ship->SetShipNation(1);
    ship->SetUniqueID(GameManager::GetInstance()->GetNextUniqueID());
    ship->SetPlayerShip(sailing);
    ship->SetShipIcon(type);
    ship->SetScript("scripts\\Ships\\TestSloop.lua");
    ship->GetHull().SetMaximum(100);
    ship->GetHull().SetCurrent(100);
    ship->GetSails().SetMaximum(60);
    ship->GetSails().SetCurrent(60);
    ship->SetSellValue(150);
    ship->SetDamageRating(2.5f);
    player->AddPlayerShip(ship);
    return ship;
  }

  // Adds the difference rather than setting the purse. For example, from 1000 a call with 299 adds
  // -701.
  void SetMoney(int money) { player->AddMoney(money - player->GetMoney()); }

  // Removes every record with that key first, so repeated calls replace rather than add up. A
  // count of zero or less leaves the key absent, which the tests read as "none".
  void SetCollectable(const char* key, int count) {
    while (session->GetCollectableByName(key)) session->RemoveCollectableByName(key);
    if (count <= 0) return;
    auto* item = new CollectableEntityTemplate();
    item->m_sKey = key;
    item->m_iCount = count;
    session->AddCollectable(item);
  }

  // Uses EXPECT instead of ASSERT because a gtest ASSERT cannot stand in a function returning a
  // value. Callers ASSERT on the null it returns instead.
  FrameShipYard* Open() {
    auto* yard = Get<FrameShipYard>(WT_SHIPYARD);
    EXPECT_NE(yard, nullptr);
    if (!yard) return nullptr;
    gui->ShowWindow(yard, nullptr);
    // Until it has slid in, clicks would miss it.
    for (int i = 0; i < 15; ++i) SceneFrame();
    return yard;
  }

  // A missing widget is reported with its name and yields null. The helpers below turn null into
  // "(none)" for text and false for Enabled and Visible, so a negative check on a missing widget
  // still fails through this EXPECT.
  CEGUI::Window* Widget(FrameShipYard* yard, const std::string& name) {
    CEGUI::Window* window = yard->GetComponent(CeguiCompat::ToGui(name));
    EXPECT_NE(window, nullptr) << name;
    return window;
  }
  std::string Text(FrameShipYard* yard, const std::string& name) {
    CEGUI::Window* window = Widget(yard, name);
    return window ? CeguiCompat::ToUtf8(window->getText()) : "(none)";
  }
  std::string Tooltip(FrameShipYard* yard, const std::string& name) {
    CEGUI::Window* window = Widget(yard, name);
    return window ? CeguiCompat::ToUtf8(window->getTooltipText()) : "(none)";
  }
  bool Enabled(FrameShipYard* yard, const std::string& name) {
    CEGUI::Window* window = Widget(yard, name);
    return window && !window->isDisabled();
  }
  bool Visible(FrameShipYard* yard, const std::string& name) {
    CEGUI::Window* window = Widget(yard, name);
    return window && window->isVisible();
  }
  // Formats the key's text with one number, as the label, count and tooltip strings are compared
  // with their values filled in.
  static std::string Localized(const char* key, int value) {
    return CeguiCompat::ToUtf8(LocalizationTable::GetInstance()->GetText(key, value));
  }
  static std::string Localized(const char* key) { return CeguiCompat::ToUtf8(LocalizationTable::GetInstance()->GetText(key)); }

  // The row of the ship for sale of that type; -1 when not offered.
  static int OfferRow(FrameShipYard* yard, const char* type) {
    // Compares each offer's icon name with the type. The row is the offer's place in the yard's
    // own list, which SelectRow takes while the for-sale list is shown.
    const std::vector<ShipStats*>& offers = yard->GetShipsForSaleHere();
    for (size_t i = 0; i < offers.size(); ++i)
      if (offers[i]->GetShipIcon() == type) return (int)i;
    return -1;
  }

  // Looks through every sound instance the global manager holds for a file name containing the
  // fragment. A true result can come from any sound played since the manager was initialised, not
  // only the last step.
  bool PlayedEffect(const char* file) const {
    VSoundManager& sounds = VSoundManager::GlobalManager();
    for (int i = 0; i < sounds.GetInstanceCount(); ++i)
      if (std::string(sounds.GetInstance(i)->GetResource()->GetFileName()).find(file) != std::string::npos) return true;
    return false;
  }

  // The newest notice on the upper message line (its look's markup in front); ""
  // for none.
  std::string LastNotice() {
    // FindWindowA returns the base window type, so the cast is needed to read the message queue. A
    // missing frame or an empty queue gives "".
    auto* messages = dynamic_cast<FrameInGameMessages*>(gui->FindWindowA(WT_INGAME_MESSAGES));
    EXPECT_NE(messages, nullptr);
    if (!messages || messages->GetUpperQueue().empty()) return "";
    return CeguiCompat::ToUtf8(messages->GetUpperQueue().back().text);
  }
  // Unlike LastNotice, a missing messages frame counts as zero without flagging a failure.
  int NoticeCount() {
    auto* messages = dynamic_cast<FrameInGameMessages*>(gui->FindWindowA(WT_INGAME_MESSAGES));
    return messages ? (int)messages->GetUpperQueue().size() : 0;
  }
  // Whether the newest notice tells of a purchase of the item with that name key.
  ::testing::AssertionResult ToldBought(const char* nameKey) {
    // Builds the expected text the way the yard would, with the item's wide name filled into the
    // purchase string.
    LocalizationTable* texts = LocalizationTable::GetInstance();
    const std::string told = CeguiCompat::ToUtf8(texts->GetText("str_BOUGHT_SOMETHING", texts->GetWideText(nameKey)));
    const std::string notice = LastNotice();
    // Only the end is compared because the notice carries its look's markup in front. For example,
    // markup plus "Bought X" matches a told text of "Bought X".
    if (notice.size() >= told.size() && notice.compare(notice.size() - told.size(), told.size(), told) == 0)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the notice \"" << notice << "\" does not end in \"" << told << "\"";
  }

  // Set in SetUp and read by every test body. player and active stay owned by the session and
  // player, not by the fixture.
  GameSessionManager* session = nullptr;
  PlayerStats* player = nullptr;
  ShipStats* active = nullptr;
};

// ---- the frame --------------------------------------------------------------------------------

TEST_F(ShipYardTest, OpensWithEveryNamedWidgetPausesAndClosesByButtonAndKeys) {
  // Asking for the window before Open is enough for the opening effect to have played, as the next
  // check expects.
  ASSERT_NE(gui->GetWindow(WT_SHIPYARD), nullptr);
  EXPECT_TRUE(PlayedEffect("curtains.wav")) << "the yard's opening effect";
  FrameShipYard* yard = Open();
  ASSERT_NE(yard, nullptr);
  const std::vector<std::string> names = NamedWidgets();
  // Looks each name up directly rather than through Widget, so one report names each missing
  // widget.
  for (const std::string& name : names) EXPECT_NE(yard->GetComponent(CeguiCompat::ToGui(name)), nullptr) << name;

  EXPECT_TRUE(yard->IsRequestingPause());
  EXPECT_TRUE(gui->WantsGamePause());
  // Opening selects the sailed ship at the yard. Closing must clear that selection again, as
  // checked after the close button below.
  EXPECT_EQ(session->GetSelectedShipAtShipYard(), active);
  // The clerk of a corsair town, and the texts filled from the strings.
  std::string portrait;
  ASSERT_TRUE(CeguiCompat::GetProperty(Widget(yard, "ShipYard/Window/MrQ"), "Image", portrait));
  EXPECT_EQ(portrait, "BuildingCharacters_01/MrQCorsair");
  // The corsair town offers scheme 2. The buccaneer test expects 1 for faction 4.
  EXPECT_EQ(yard->GetOfferedScheme(), 2);
  EXPECT_EQ(Text(yard, "ShipYard/Window/MrQ/Text"), Localized("str_MRQ_TEXT_GENERIC"));
  EXPECT_EQ(Text(yard, "ShipYard/Window/ShipInfoContent/ShipName"), "Sloop");
  // The blueprint total is read after one more frame; no blueprints are held, so it shows 0.
  SceneFrame();
  EXPECT_EQ(Text(yard, "ShipYard/Window/BlueprintCount"), Localized("str_BLUEPRINTS_TOTAL", 0));

  Click(Widget(yard, "ShipYard/Window/Close"));
  SceneFrame();
  EXPECT_EQ(gui->FindWindowA(WT_SHIPYARD), nullptr);
  EXPECT_FALSE(gui->WantsGamePause()) << "the pause went with the yard";
  EXPECT_EQ(session->GetSelectedShipAtShipYard(), nullptr);

  // Both Escape and Enter close the yard. Each key is sent with its own second argument, and the
  // window is reopened before each key.
  for (int key : {VGLK_ESC, VGLK_ENTER}) {
    ASSERT_NE(Open(), nullptr);
    Key(key, key == VGLK_ESC ? 1 : 28);
    SceneFrame();
    EXPECT_EQ(gui->FindWindowA(WT_SHIPYARD), nullptr) << key;
  }
  ExpectNoCeguiFailure();
}

TEST_F(ShipYardTest, TheShipyardTutorialsAreAskedForInOrderAndShownOnce) {
  // SetUp disabled its instance. A fresh one here is enabled, so the yard's pages are queued.
  TutorialManager::CleanInstance();
  TutorialManager* tutorials = TutorialManager::GetInstance();
  FrameShipYard* yard = Open();
  ASSERT_NE(yard, nullptr);
  // Parts 1 to 5 sit at queue indices 1 to 5 in that order. The weapons page is absent until its
  // tab is shown, and then takes index 6.
  for (int part = 1; part <= 5; ++part)
    EXPECT_EQ(tutorials->GetQueueIndex(("str_TUTORIAL_SHIPYARD_PART" + std::to_string(part)).c_str()), part);
  EXPECT_EQ(tutorials->GetQueueIndex("str_TUTORIAL_SPECIAL_WEAPONS_PART1"), -1);
  yard->ShowTab(FrameShipYard::TAB_WEAPONS);
  EXPECT_EQ(tutorials->GetQueueIndex("str_TUTORIAL_SPECIAL_WEAPONS_PART1"), 6) << "the weapons tab's own page";
  // Releasing the queue is what makes the pages count as seen. After reopening, part 1 is no
  // longer queued.
  tutorials->ReleaseQueue();
  gui->CloseWindow(WT_SHIPYARD, true);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(tutorials->GetQueueIndex("str_TUTORIAL_SHIPYARD_PART1"), -1) << "seen once, not shown again";
}

TEST_F(ShipYardTest, AtBothResolutionsTheNamedWidgetsLieOnScreenAndTheTextsAreFilled) {
  // Both sizes run the same checks. Edges may overrun by half a pixel to allow for rounding.
  for (const CEGUI::Sizef& size : {CEGUI::Sizef(1280.0f, 720.0f), CEGUI::Sizef(1920.0f, 1080.0f)}) {
    CEGUI::System::getSingleton().notifyDisplaySizeChanged(size);
    FrameShipYard* yard = Open();
    ASSERT_NE(yard, nullptr);
    for (const std::string& name : NamedWidgets()) {
      CEGUI::Window* window = Widget(yard, name);
      if (!window) continue;
      const CEGUI::Rectf area = window->getUnclippedOuterRect().get();
      EXPECT_TRUE(area.left() >= 0.0f && area.top() >= 0.0f && area.right() <= size.d_width + 0.5f &&
                  area.bottom() <= size.d_height + 0.5f)
          << name << " at " << size.d_width;
    }
    // These texts must be filled, and must not begin with "str_". An unresolved key would show as
    // its own name.
    for (const char* name : {"ShipYard/Window/ShipInfoContent/ShipName", "ShipYard/Window/ShipInfoContent/LblActiveShip",
                             "ShipYard/Window/MrQ/Text", "ShipYard/Window/ShipInfoContent/PowerPoints",
                             "ShipYard/Window/Banner/BtnShipInfo", "ShipYard/Window/BtnShipsForSale",
                             "ShipYard/Window/ShipInfoContent/btnRepair/Text", "ShipYard/Window/ShipInfoContent/btnBuy/Text",
                             "ShipYard/SubMenu/Ship0"}) {
      const std::string text = Text(yard, name);
      EXPECT_FALSE(text.empty()) << name;
      EXPECT_NE(text.rfind("str_", 0), 0u) << name << ": " << text;
    }
    gui->CloseWindow(WT_SHIPYARD, true);
  }
  // Restores the first size, so that later tests lay the yard out at 1280 by 720.
  CEGUI::System::getSingleton().notifyDisplaySizeChanged(CEGUI::Sizef(1280.0f, 720.0f));
  ExpectNoCeguiFailure();
}

// ---- ratings ----------------------------------------------------------------------------------

TEST(ShipYardRatingTest, MarksAreFullHalfAndEmptyBallsUpToFive) {
  struct Case {
    float rating;
    int full, half, none;
  };
  // Every case totals five marks. 2.5 gives 2 full, 1 half and 2 empty. 3.4 gives 3 full and 2
  // empty, as a remainder under a half earns no half mark. 4.6 gives 4 full and 1 half. 9 is
  // capped at five full, and -1 gives five empty.
  for (const Case& c : {Case{2.5f, 2, 1, 2}, Case{5.0f, 5, 0, 0}, Case{0.0f, 0, 0, 5}, Case{3.4f, 3, 0, 2},
                        Case{4.6f, 4, 1, 0}, Case{9.0f, 5, 0, 0}, Case{-1.0f, 0, 0, 5}}) {
    const std::string marks = FrameShipYard::RatingMarks(c.rating);
    auto count = [&](const std::string& image) {
      int n = 0;
      // Searching again from one past each hit counts every occurrence of the image name in the
      // marks string.
      for (size_t at = marks.find(image); at != std::string::npos; at = marks.find(image, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(count("PowerBallBlue"), c.full) << c.rating;
    EXPECT_EQ(count("PowerBallHalf"), c.half) << c.rating;
    EXPECT_EQ(count("PowerBallNone"), c.none) << c.rating;
  }
}

// ---- the ship trade ---------------------------------------------------------------------------

TEST_F(ShipYardTest, TheOffersTakeTheirValuesFromTheirShipScriptsAndLeaveNoPartsBehind) {
  std::set<std::string> types;
  // The offers are read from the session without opening the yard. Each must have taken a positive
  // price and hull maximum from its ship script.
  for (ShipStats* offer : session->GetShipsForSale()) {
    types.insert(offer->GetShipIcon().AsChar());
    EXPECT_GT(offer->GetPrice(), 0);
    EXPECT_GT(offer->GetHull().GetMaximum(), 0);
  }
  EXPECT_TRUE(types.count("Sloop") && types.count("Frigate"));
  // The ships that read the offers went with their sails and cannons.
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(Vision::Game.GetEntityCount(), 0);

  // The yard lists them in the order they were made (the game script's), whatever
  // the records' places in memory: the sloop, then the frigate; with their ids
  // swapped, the other way round.
  std::vector<ShipStats*> here;
  // Opens the yard, keeps its list of offers in here, closes it and returns the icon names in
  // listed order. here keeps the records after the close, so the id swap below can reach them.
  auto listed = [this, &here] {
    FrameShipYard* yard = Open();
    std::vector<std::string> icons;
    if (yard) here = yard->GetShipsForSaleHere();
    for (ShipStats* offer : here) icons.push_back(offer->GetShipIcon().AsChar());
    gui->CloseWindow(WT_SHIPYARD, true);
    return icons;
  };
  ASSERT_EQ(listed(), (std::vector<std::string>{"Sloop", "Frigate"}));
  ShipStats* sloop = here[0];
  ShipStats* frigate = here[1];
  // Swaps the two unique ids through a temporary. Only the ids change, yet the listed order must
  // flip.
  const int64_t first = sloop->GetUniqueID();
  sloop->SetUniqueID(frigate->GetUniqueID());
  frigate->SetUniqueID(first);
  EXPECT_EQ(listed(), (std::vector<std::string>{"Frigate", "Sloop"}));
}

TEST_F(ShipYardTest, BuyingAnOfferChargesItsPriceAddsANewShipAndSwitchesToOwnShips) {
  FrameShipYard* yard = Open();
  ASSERT_NE(yard, nullptr);
  // The fixed offers of this town. The rows below are found by type, not assumed.
  ASSERT_EQ(yard->GetShipsForSaleHere().size(), 2u) << "Saltmarsh sells a sloop and a frigate";
  yard->ShowShipsForSale();
  EXPECT_TRUE(yard->IsForSaleMode());
  // For an offer only the information tab is enabled.
  EXPECT_FALSE(Enabled(yard, "ShipYard/Window/Banner/BtnShipUpgrades")) << "only the information tab for offers";
  yard->SelectRow(OfferRow(yard, "Sloop"));
  ShipStats* offer = yard->GetSelectedShip();
  ASSERT_NE(offer, nullptr);
  // The gold sums below are worked from this price of 300.
  ASSERT_EQ(offer->GetPrice(), 300);
  // A ship type that takes no blueprints is for sale as it stands: nothing to unlock.
  ASSERT_EQ(offer->GetUnlockPrice(), 0);
  EXPECT_EQ(Text(yard, "ShipYard/Window/ShipInfoContent/btnBuy/Text"), Localized("str_BUY"));
  EXPECT_EQ(Tooltip(yard, "ShipYard/Window/ShipInfoContent/btnBuy"), Localized("str_TOOLTIP_SHIPYARD_BUY_SHIP"));
  // The label carries the price, and the Blueprints widget stays hidden for a ship with nothing to
  // unlock.
  EXPECT_EQ(Text(yard, "ShipYard/Window/ShipInfoContent/LblActiveShip"), Localized("str_BUY_SHIP_FOR", 300));
  EXPECT_FALSE(Visible(yard, "ShipYard/Window/ShipInfoContent/Blueprints"));

  // Too little money: the button is off and the handler refuses as well.
  SetMoney(299);
  // Re-selecting the row makes the pane check the purse again after the money changed.
  yard->SelectRow(OfferRow(yard, "Sloop"));
  EXPECT_FALSE(Enabled(yard, "ShipYard/Window/ShipInfoContent/btnBuy"));
  // The handler refuses on its own as well, so a click reaching it through a disabled button could
  // still not spend gold or add a ship.
  EXPECT_FALSE(yard->BuyShip());
  EXPECT_EQ(player->GetMoney(), 299);
  EXPECT_EQ(player->GetPlayerShips().size(), 1u);

  SetMoney(1000);
  yard->SelectRow(OfferRow(yard, "Sloop"));
  ASSERT_TRUE(Enabled(yard, "ShipYard/Window/ShipInfoContent/btnBuy"));
  Click(Widget(yard, "ShipYard/Window/ShipInfoContent/btnBuy"));
  // 1000 minus the sloop's 300.
  EXPECT_EQ(player->GetMoney(), 700);
  ASSERT_EQ(player->GetPlayerShips().size(), 2u);
  ShipStats* bought = player->GetPlayerShips().back();
  // The purchase adds a new record with its own unique id. The offer itself stays in the yard's
  // list.
  EXPECT_NE(bought, offer);
  EXPECT_EQ(bought->GetShipIcon(), "Sloop");
  EXPECT_NE(bought->GetUniqueID(), offer->GetUniqueID());
  // After the purchase the yard switches back to the player's ships and selects the sailed ship
  // again.
  EXPECT_FALSE(yard->IsForSaleMode()) << "the list shows own ships again";
  EXPECT_EQ(yard->GetSelectedShip(), active);
  EXPECT_TRUE(PlayedEffect("click.wav"));
  // The message names the ship's type.
  EXPECT_NE(LastNotice().find(Localized("str_SLOOP")), std::string::npos);
  // The new ship is the second of the own list.
  yard->SelectRow(1);
  EXPECT_EQ(yard->GetSelectedShip(), bought);
  ExpectNoCeguiFailure();
}

// The yard's backdrop hides the HUD and its money: the yard shows the gold itself,
// as it is spent.
TEST_F(ShipYardTest, TheYardShowsThePlayersGoldAsItIsSpent) {
  FrameShipYard* yard = Open();
  ASSERT_NE(yard, nullptr);
  EXPECT_TRUE(Visible(yard, "ShipYard/Window/Money"));
  EXPECT_EQ(Text(yard, "ShipYard/Window/Money"), Localized("str_GOLD_TOTAL", 1000));
  yard->ShowShipsForSale();
  yard->SelectRow(OfferRow(yard, "Sloop"));
  ASSERT_TRUE(yard->BuyShip());
  // The money text is checked after a frame: 1000 - 300 = 700.
  SceneFrame();
  EXPECT_EQ(Text(yard, "ShipYard/Window/Money"), Localized("str_GOLD_TOTAL", 700));
}

TEST_F(ShipYardTest, UnlockingAShipSpendsExactlyItsBlueprintsAndIsRefusedWhenShort) {
  // One blueprint against the frigate's two, so the unlock is refused below.
  SetCollectable("Blueprint", 1);
  FrameShipYard* yard = Open();
  ASSERT_NE(yard, nullptr);
  yard->ShowShipsForSale();
  yard->SelectRow(OfferRow(yard, "Frigate"));
  ShipStats* frigate = yard->GetSelectedShip();
  ASSERT_NE(frigate, nullptr);
  ASSERT_EQ(frigate->GetUnlockPrice(), 2);
  EXPECT_EQ(Text(yard, "ShipYard/Window/ShipInfoContent/LblActiveShip"), Localized("str_UNLOCK_FOR", 2));
  EXPECT_EQ(Text(yard, "ShipYard/Window/ShipInfoContent/btnBuy/Text"), Localized("str_UNLOCK"));
  EXPECT_TRUE(Visible(yard, "ShipYard/Window/ShipInfoContent/Blueprints"));
  EXPECT_FALSE(Enabled(yard, "ShipYard/Window/ShipInfoContent/btnBuy"));
  // The handler refuses even though it is called directly. Both the blueprint count and the locked
  // state stay as they were.
  EXPECT_FALSE(yard->BuyShip()) << "one blueprint short";
  EXPECT_FALSE(player->IsShipUnlocked(frigate));
  EXPECT_EQ(session->GetPlayerCollectableCountByName("Blueprint"), 1);

  // Two blueprints, exactly the price. The row is selected again so the button is re-evaluated.
  SetCollectable("Blueprint", 2);
  yard->SelectRow(OfferRow(yard, "Frigate"));
  ASSERT_TRUE(Enabled(yard, "ShipYard/Window/ShipInfoContent/btnBuy"));
  EXPECT_TRUE(yard->BuyShip());
  EXPECT_TRUE(player->IsShipUnlocked(frigate));
  // Spending the count down to zero removes the record entirely, so the lookup finds nothing.
  EXPECT_EQ(session->GetCollectableByName("Blueprint"), nullptr) << "the last blueprints leave the inventory";
  EXPECT_EQ(player->GetMoney(), 1000) << "unlocking costs no gold";
  // Once unlocked, the same button offers the ship for gold.
  EXPECT_EQ(Text(yard, "ShipYard/Window/ShipInfoContent/btnBuy/Text"), Localized("str_BUY"));
}

TEST_F(ShipYardTest, SellingAddsTheSellValueButNeverSellsTheShipThePlayerSails) {
  // A second ship that is not sailed, the only one that may be sold.
  ShipStats* spare = OwnShip("Frigate", false);
  FrameShipYard* yard = Open();
  ASSERT_NE(yard, nullptr);
  EXPECT_EQ(Text(yard, "ShipYard/Window/ShipInfoContent/LblActiveShip"), Localized("str_ACTIVE_SHIP"));
  // With the sailed ship selected, the buy button acts as a sell button and stays disabled. The
  // handler also returns false.
  EXPECT_FALSE(Enabled(yard, "ShipYard/Window/ShipInfoContent/btnBuy")) << "the sailed ship is not for sale";
  EXPECT_FALSE(yard->BuyShip());
  EXPECT_EQ(player->GetPlayerShips().size(), 2u);
  EXPECT_EQ(player->GetMoney(), 1000);

  // Row 1 is the spare, the second ship owned.
  yard->SelectRow(1);
  ASSERT_EQ(yard->GetSelectedShip(), spare);
  EXPECT_EQ(Text(yard, "ShipYard/Window/ShipInfoContent/LblActiveShip"), Localized("str_SELL_SHIP_FOR", 150));
  ASSERT_TRUE(Enabled(yard, "ShipYard/Window/ShipInfoContent/btnBuy"));
  EXPECT_TRUE(yard->BuyShip());
  // 1000 plus the spare's sell value of 150.
  EXPECT_EQ(player->GetMoney(), 1150);
  ASSERT_EQ(player->GetPlayerShips().size(), 1u);
  EXPECT_EQ(player->GetPlayerShips()[0], active);
  EXPECT_EQ(yard->GetSelectedShip(), active);
  // The list shrinks to the one sailed ship, so the second row is hidden.
  EXPECT_FALSE(Visible(yard, "ShipYard/SubMenu/Ship1")) << "the sold ship's row is gone";
}

TEST_F(ShipYardTest, RepairingTakesThePriceOfTheDamageAndFillsHullAndSails) {
  FrameShipYard* yard = Open();
  ASSERT_NE(yard, nullptr);
  // A whole hull leaves nothing to repair, and the tooltip says so.
  EXPECT_FALSE(Enabled(yard, "ShipYard/Window/ShipInfoContent/btnRepair")) << "a whole hull";
  EXPECT_EQ(Tooltip(yard, "ShipYard/Window/ShipInfoContent/btnRepair"), Localized("str_TOOLTIP_SHIPYARD_SHIP_REPAIRED"));
  gui->CloseWindow(WT_SHIPYARD, true);

  // Hull 40 of 100, sails 10 of 60. 29 gold is one less than the price worked out below.
  active->GetHull().SetCurrent(40);
  active->GetSails().SetCurrent(10);
  SetMoney(29);
  yard = Open();
  ASSERT_NE(yard, nullptr);
  // 60 % of the hull for a toolbox's 50 gold.
  EXPECT_EQ(yard->GetRepairPrice(), 30);
  EXPECT_FALSE(Enabled(yard, "ShipYard/Window/ShipInfoContent/btnRepair")) << "one gold short";
  // Called directly while short, the repair changes neither the hull nor the purse.
  yard->RepairShip();
  EXPECT_EQ(active->GetHull().GetCurrent(), 40);
  EXPECT_EQ(player->GetMoney(), 29);

  SetMoney(100);
  // Re-selecting row 0 re-evaluates the button with the new 100 gold.
  yard->SelectRow(0);
  ASSERT_TRUE(Enabled(yard, "ShipYard/Window/ShipInfoContent/btnRepair"));
  EXPECT_EQ(Tooltip(yard, "ShipYard/Window/ShipInfoContent/btnRepair"),
            Localized("str_TOOLTIP_SHIPYARD_REPAIR_SHIP", 30));
  SceneFrame();
  // The condition bar follows the hull: 40 / 100 = 0.4.
  EXPECT_FLOAT_EQ(Widget(yard, "ShipYard/Window/ShipInfoContent/ConditionBG/Bar")->getWidth().d_scale, 0.4f);
  Click(Widget(yard, "ShipYard/Window/ShipInfoContent/btnRepair"));
  // One repair fills both hull and sails, and takes 30: 100 - 30 = 70.
  EXPECT_EQ(active->GetHull().GetCurrent(), 100);
  EXPECT_EQ(active->GetSails().GetCurrent(), 60);
  EXPECT_EQ(player->GetMoney(), 70);
  EXPECT_TRUE(PlayedEffect("cannon_02.wav")) << "the repair's effect";
  EXPECT_FALSE(Enabled(yard, "ShipYard/Window/ShipInfoContent/btnRepair"));
  SceneFrame();
  EXPECT_FLOAT_EQ(Widget(yard, "ShipYard/Window/ShipInfoContent/ConditionBG/Bar")->getWidth().d_scale, 1.0f);

  // A hull without a maximum (0, or -1: not tracked) shows an empty bar.
  for (int maximum : {0, -1}) {
    // The maximum is changed in place on the sailed ship, and the bar is read after a frame each
    // time.
    active->GetHull().SetMaximum(maximum);
    SceneFrame();
    EXPECT_FLOAT_EQ(Widget(yard, "ShipYard/Window/ShipInfoContent/ConditionBG/Bar")->getWidth().d_scale, 0.0f)
        << maximum;
  }
}

TEST_F(ShipYardTest, MakingAShipActiveMovesTheFlagAndTheMooring) {
  ShipStats* spare = OwnShip("Frigate", false);
  // The old ship's saved position and blank location are what the switch must hand over and
  // replace.
  active->SetSavedPosition(VisVector_cl(10, 20, 0));
  active->SetLocation("");
  spare->SetLocation("town_saltmarsh");
  FrameShipYard* yard = Open();
  ASSERT_NE(yard, nullptr);
  // The selection starts on the sailed ship, and making it active again is refused.
  EXPECT_FALSE(yard->MakeSelectedShipActive()) << "the active ship already sails";
  yard->SelectRow(1);
  ASSERT_EQ(yard->GetSelectedShip(), spare);
  EXPECT_TRUE(yard->MakeSelectedShipActive());
  EXPECT_TRUE(spare->IsPlayerShip());
  EXPECT_FALSE(active->IsPlayerShip());
  // The old ship takes the town's name as its location, while the new one takes the old saved
  // position, x = 10.
  EXPECT_EQ(active->GetLocation(), "town_saltmarsh") << "the old ship stays in port";
  EXPECT_FLOAT_EQ(spare->GetSavedPosition().x, 10.0f);
  EXPECT_EQ(session->GetPlayerControlledShip(), spare);
  EXPECT_EQ(yard->GetActiveShip(), spare);
  EXPECT_EQ(yard->GetSelectedShip(), spare);
  // The sailed ship is listed first, so after the switch row 0 shows the frigate with the
  // active-ship tooltip.
  EXPECT_EQ(Tooltip(yard, "ShipYard/SubMenu/Ship0"), Localized("str_TOOLTIP_SHIPYARD_ACTIVE_SHIP"));
  EXPECT_EQ(Text(yard, "ShipYard/SubMenu/Ship0"), "Frigate");
}

TEST_F(ShipYardTest, TheListScrollsOnlyWhileMoreThanSixShipsAreOwned) {
  // Six more on top of the sailed sloop make seven, one more than the six rows.
  for (int i = 0; i < 6; ++i) OwnShip("Frigate", false);
  FrameShipYard* yard = Open();
  ASSERT_NE(yard, nullptr);
  EXPECT_FALSE(Enabled(yard, "ShipYard/SubMenu/ButtonUp"));
  ASSERT_TRUE(Enabled(yard, "ShipYard/SubMenu/ButtonDown")) << "seven ships";
  // Seven ships in six rows allow one step, so offset 1 is also the last.
  EXPECT_TRUE(yard->ScrollDown());
  EXPECT_EQ(yard->GetScrollOffset(), 1);
  EXPECT_FALSE(Enabled(yard, "ShipYard/SubMenu/ButtonDown"));
  EXPECT_FALSE(yard->ScrollDown());
  EXPECT_TRUE(Enabled(yard, "ShipYard/SubMenu/ButtonUp"));
  // Row 5 at offset 1 is list index 6, the seventh and last ship.
  yard->SelectRow(5);
  EXPECT_EQ(yard->GetSelectedIndex(), 6);
  EXPECT_EQ(yard->GetSelectedShip(), player->GetPlayerShips().back());
  EXPECT_TRUE(yard->ScrollUp());
  EXPECT_FALSE(yard->ScrollUp());

  // Six or fewer: nothing to scroll.
  gui->CloseWindow(WT_SHIPYARD, true);
  while (player->GetPlayerShips().size() > 6) player->SellShip(player->GetPlayerShips().back());
  yard = Open();
  ASSERT_NE(yard, nullptr);
  EXPECT_FALSE(Enabled(yard, "ShipYard/SubMenu/ButtonDown"));
  // Rows outside the list, or without a ship, keep the selection.
  gui->CloseWindow(WT_SHIPYARD, true);
  while (player->GetPlayerShips().size() > 2) player->SellShip(player->GetPlayerShips().back());
  yard = Open();
  ASSERT_NE(yard, nullptr);
  yard->SelectRow(1);
  // -1 and 1000 lie outside the rows, 2 and 5 are rows without a ship, and 6 is past the last row.
  // None of them moves the selection from index 1.
  for (int row : {-1, 2, 5, 6, 1000}) {
    yard->SelectRow(row);
    EXPECT_EQ(yard->GetSelectedIndex(), 1) << row;
  }
  EXPECT_EQ(yard->GetSelectedShip(), player->GetPlayerShips().back());
}

// ---- the catalogues ---------------------------------------------------------------------------

TEST_F(ShipYardTest, TheCataloguesComeFromTheScriptForTheTownsFactionAndPageRound) {
  FrameShipYard* yard = Open();
  ASSERT_NE(yard, nullptr);
  const std::vector<ShipYardItem>& upgrades = yard->GetUpgradeCatalogue();
  // The toolbox always leads the upgrade catalogue, priced at 50, the price the repair and toolbox
  // sums use.
  ASSERT_EQ(upgrades.size(), 4u) << "the toolbox and three upgrades";
  EXPECT_EQ(upgrades[0].kind, ShipYardItem::TOOLBOX);
  EXPECT_EQ(upgrades[0].price, 50);
  EXPECT_EQ(upgrades[0].name, "str_ITEM_TOOLBOX");
  const std::vector<ShipYardItem>& weapons = yard->GetWeaponCatalogue();
  ASSERT_EQ(weapons.size(), 4u) << "three weapons and the stink bomb";
  // Only items that take blueprints are locked.
  for (const std::vector<ShipYardItem>* list : {&upgrades, &weapons})
    for (const ShipYardItem& item : *list) EXPECT_EQ(item.locked, item.unlockCost >= 1) << item.name.AsChar();
  // Every name and description key must exist among the string keys. The toolbox is exempt from
  // the image checks. An upgrade also needs an icon named "ShipIcons_01/" plus its name key, as
  // the copper hull test reads.
  const std::set<std::string> keys = StringKeys();
  CEGUI::ImageManager& images = CEGUI::ImageManager::getSingleton();
  for (const std::vector<ShipYardItem>* list : {&upgrades, &weapons})
    for (const ShipYardItem& item : *list) {
      EXPECT_TRUE(keys.count(item.name.AsChar())) << item.name.AsChar();
      EXPECT_TRUE(keys.count(item.description.AsChar())) << item.description.AsChar();
      if (item.kind == ShipYardItem::TOOLBOX) continue;
      EXPECT_TRUE(images.isDefined(CeguiCompat::ConvertImageText(item.image.AsChar()))) << item.image.AsChar();
      if (item.kind == ShipYardItem::UPGRADE) {
        EXPECT_TRUE(images.isDefined(std::string("ShipIcons_01/") + item.name.AsChar())) << item.name.AsChar();
      }
    }
  // Further images the yard's panes and clerk portraits refer to.
  for (const char* image : {"ShipIcons_01/Sloop_small", "ShipIcons_01/FrigateHover", "ShipIcons_01/SloopSelected",
                            "ShipImages_01/Sloop", "ShipImages_01/Frigate", "ShipImages_01/Scheme2Ship",
                            "Buttons_01/ToolboxLargeButton", "BuildingCharacters_01/MrQPirate"})
    EXPECT_TRUE(images.isDefined(image)) << image;

  // The upgrades tab opens on index 0, the toolbox, so the clerk speaks of it.
  yard->ShowTab(FrameShipYard::TAB_UPGRADES);
  EXPECT_EQ(Text(yard, "ShipYard/Window/MrQ/Text"), Localized("str_MRQ_TEXT_TOOLBOX"));
  // Paging wraps round the four items: left of 0 is 3, and right of 3 is 0.
  yard->StepUpgrade(-1);
  EXPECT_EQ(yard->GetUpgradeIndex(), 3) << "left of the first is the last";
  yard->StepUpgrade(1);
  EXPECT_EQ(yard->GetUpgradeIndex(), 0) << "right of the last is the first";
  yard->ShowTab(FrameShipYard::TAB_WEAPONS);
  // The pane's arrow buttons page the weapons the same way as StepWeapon.
  Click(Widget(yard, "ShipYard/Window/ShipWeaponsContent/BtnLeft"));
  EXPECT_EQ(yard->GetWeaponIndex(), 3);
  Click(Widget(yard, "ShipYard/Window/ShipWeaponsContent/BtnRight"));
  EXPECT_EQ(yard->GetWeaponIndex(), 0);
  EXPECT_EQ(Text(yard, "ShipYard/Window/ShipWeaponsContent/txtName"), Localized("str_SW_MINE_TOPIC"));
  ExpectNoCeguiFailure();
}

TEST_F(ShipYardTest, AFactionWithoutWeaponsShowsAnEmptyPaneThatNothingCanBeBoughtFrom) {
  // The buccaneer town (faction 4), whose script gives no weapons.
  SetTown(4);
  FrameShipYard* yard = Open();
  ASSERT_NE(yard, nullptr);
  EXPECT_TRUE(yard->GetWeaponCatalogue().empty());
  yard->ShowTab(FrameShipYard::TAB_WEAPONS);
  EXPECT_FALSE(Visible(yard, "ShipYard/Window/ShipWeaponsContent/UpgradeImage"));
  EXPECT_FALSE(Visible(yard, "ShipYard/Window/ShipWeaponsContent/txtName"));
  EXPECT_FALSE(Enabled(yard, "ShipYard/Window/ShipWeaponsContent/btnBuy"));
  EXPECT_FALSE(Enabled(yard, "ShipYard/Window/ShipWeaponsContent/BtnLeft"));
  EXPECT_FALSE(Enabled(yard, "ShipYard/Window/ShipWeaponsContent/BtnRight"));
  // Stepping either way through an empty catalogue leaves the index at 0.
  yard->StepWeapon(1);
  yard->StepWeapon(-1);
  EXPECT_EQ(yard->GetWeaponIndex(), 0);
  // With nothing shown, neither buying nor unlocking acts, and the purse stays at 1000.
  EXPECT_FALSE(yard->BuyCurrentItem());
  EXPECT_FALSE(yard->UnlockCurrentWeapon());
  EXPECT_EQ(player->GetMoney(), 1000);
  std::string portrait;
  ASSERT_TRUE(CeguiCompat::GetProperty(Widget(yard, "ShipYard/Window/MrQ"), "Image", portrait));
  EXPECT_EQ(portrait, "BuildingCharacters_01/MrQBuccaneer");
  EXPECT_EQ(yard->GetOfferedScheme(), 1);
}

TEST_F(ShipYardTest, UnlockingACatalogueItemSpendsItsBlueprintsAndIsRefusedWhenShort) {
  // Two blueprints: one short of the mortar's three, and exactly the heavy shot's two.
  SetCollectable("Blueprint", 2);
  FrameShipYard* yard = Open();
  ASSERT_NE(yard, nullptr);
  yard->ShowTab(FrameShipYard::TAB_WEAPONS);
  yard->StepWeapon(1);  // the mortar: three blueprints
  ASSERT_TRUE(yard->GetWeaponCatalogue()[1].locked);
  EXPECT_TRUE(Visible(yard, "ShipYard/Window/ShipWeaponsContent/BtnUnlock"));
  EXPECT_FALSE(Visible(yard, "ShipYard/Window/ShipWeaponsContent/btnBuy"));
  EXPECT_EQ(Text(yard, "ShipYard/Window/ShipWeaponsContent/UnlockText"), Localized("str_UNLOCK_FOR", 3));
  // A locked item shows the unlock button in place of the buy button. Both handlers refuse here,
  // and no blueprint is spent.
  EXPECT_FALSE(Enabled(yard, "ShipYard/Window/ShipWeaponsContent/BtnUnlock"));
  EXPECT_FALSE(yard->UnlockCurrentWeapon());
  EXPECT_FALSE(yard->BuyCurrentItem()) << "a locked item is not for sale";
  EXPECT_EQ(session->GetPlayerCollectableCountByName("Blueprint"), 2);

  yard->ShowTab(FrameShipYard::TAB_UPGRADES);
  // The step starts from index 0, as the tab was not paged before, so it lands on index 2.
  yard->StepUpgrade(2);  // heavy shot: two blueprints
  ASSERT_TRUE(yard->GetUpgradeCatalogue()[2].locked);
  ASSERT_TRUE(Enabled(yard, "ShipYard/Window/ShipUpgradesContent/BtnUnlock"));
  // Clicking unlocks the item and spends both blueprints. The unlock is then checked through the
  // player by id 0.
  Click(Widget(yard, "ShipYard/Window/ShipUpgradesContent/BtnUnlock"));
  EXPECT_FALSE(yard->GetUpgradeCatalogue()[2].locked);
  EXPECT_TRUE(player->IsUpgradeUnlocked(0));
  EXPECT_EQ(session->GetCollectableByName("Blueprint"), nullptr) << "exactly enough: none left";
  EXPECT_TRUE(Visible(yard, "ShipYard/Window/ShipUpgradesContent/btnBuy"));
  // Unlocked, the heavy shot is offered for its gold price of 300.
  EXPECT_EQ(Text(yard, "ShipYard/Window/ShipUpgradesContent/BuyText"), Localized("str_BUY_FOR", 300));

  // The next opening remembers what the player unlocked.
  gui->CloseWindow(WT_SHIPYARD, true);
  // A fresh yard builds its catalogue again and still shows the item unlocked.
  yard = Open();
  ASSERT_NE(yard, nullptr);
  EXPECT_FALSE(yard->GetUpgradeCatalogue()[2].locked);
}

TEST_F(ShipYardTest, TheToolboxIsBoughtThroughItsScriptUpToFive) {
  // Four toolboxes, one below the limit of five.
  SetCollectable("Toolbox", 4);
  FrameShipYard* yard = Open();
  ASSERT_NE(yard, nullptr);
  yard->ShowTab(FrameShipYard::TAB_UPGRADES);
  ASSERT_TRUE(Enabled(yard, "ShipYard/Window/ShipUpgradesContent/btnBuy"));
  // The script adds one toolbox and takes 50: 1000 - 50 = 950.
  Click(Widget(yard, "ShipYard/Window/ShipUpgradesContent/btnBuy"));
  EXPECT_EQ(session->GetPlayerCollectableCountByName("Toolbox"), 5);
  EXPECT_EQ(player->GetMoney(), 950) << "the toolbox's script charges its price";
  EXPECT_TRUE(PlayedEffect("click.wav"));
  EXPECT_TRUE(ToldBought("str_ITEM_TOOLBOX"));
  // Kept so the refused purchase below can be shown to add no notice.
  const int notices = NoticeCount();
  // Price and ownership enable the button; the sixth toolbox is refused by the purchase.
  ASSERT_TRUE(Enabled(yard, "ShipYard/Window/ShipUpgradesContent/btnBuy"));
  // The button stays enabled at five, and only the purchase itself refuses the sixth.
  Click(Widget(yard, "ShipYard/Window/ShipUpgradesContent/btnBuy"));
  EXPECT_FALSE(yard->BuyCurrentItem());
  EXPECT_EQ(session->GetPlayerCollectableCountByName("Toolbox"), 5) << "five is the most";
  EXPECT_EQ(player->GetMoney(), 950);
  EXPECT_EQ(NoticeCount(), notices) << "nothing bought, nothing told";

  // No toolboxes and 49 gold, one under the price, so the button is disabled and the handler
  // refuses.
  SetCollectable("Toolbox", 0);
  SetMoney(49);
  yard->ShowTab(FrameShipYard::TAB_UPGRADES);
  EXPECT_FALSE(Enabled(yard, "ShipYard/Window/ShipUpgradesContent/btnBuy"));
  EXPECT_FALSE(yard->BuyCurrentItem()) << "one gold short";
  EXPECT_EQ(session->GetPlayerCollectableCountByName("Toolbox"), 0);
}

TEST_F(ShipYardTest, AnUpgradeIsChargedByItsScriptFittedOnceAndShownOwned) {
  FrameShipYard* yard = Open();
  ASSERT_NE(yard, nullptr);
  yard->ShowTab(FrameShipYard::TAB_UPGRADES);
  yard->StepUpgrade(1);  // the copper hull, 200 gold
  const ShipYardItem item = yard->GetUpgradeCatalogue()[1];
  ASSERT_EQ(item.price, 200);
  std::string icon;
  // The icon is the image named by the upgrade's name key.
  ASSERT_TRUE(CeguiCompat::GetProperty(Widget(yard, "ShipYard/Window/ShipUpgradesContent/UpgradeIcon"), "Image", icon));
  EXPECT_EQ(icon, "ShipIcons_01/str_UPGRADE_COPPER_HULL");
  // The speed before the purchase. The copper hull must add 0.1 to it.
  const float speed = active->GetSpeedMultiplier();

  SetMoney(199);
  // A step of 0 keeps the index and refreshes the pane for the new purse.
  yard->StepUpgrade(0);
  EXPECT_FALSE(Enabled(yard, "ShipYard/Window/ShipUpgradesContent/btnBuy"));
  EXPECT_FALSE(yard->BuyCurrentItem());
  EXPECT_EQ(active->GetPlayerUpgradeCount(), 0);

  SetMoney(1000);
  yard->StepUpgrade(0);
  ASSERT_TRUE(Enabled(yard, "ShipYard/Window/ShipUpgradesContent/btnBuy"));
  // 1000 - 200 = 800. The fitted upgrade carries the catalogue's image and its own script file.
  Click(Widget(yard, "ShipYard/Window/ShipUpgradesContent/btnBuy"));
  EXPECT_EQ(player->GetMoney(), 800);
  ASSERT_EQ(active->GetPlayerUpgradeCount(), 1);
  EXPECT_EQ(active->GetUpgrade(0)->m_sImage, item.image);
  EXPECT_EQ(active->GetUpgrade(0)->m_sUpgradeScriptFile, "scripts\\Upgrades\\CopperHull.lua");
  EXPECT_FLOAT_EQ(active->GetSpeedMultiplier(), speed + 0.1f);
  EXPECT_EQ(Text(yard, "ShipYard/Window/ShipUpgradesContent/BuyText"), Localized("str_UPGRADE_OWNED"));
  EXPECT_TRUE(ToldBought(item.name.AsChar()));
  EXPECT_FALSE(Enabled(yard, "ShipYard/Window/ShipUpgradesContent/btnBuy"));
  // Owned already, the upgrade is refused, so the purse stays at 800 and the count at 1.
  EXPECT_FALSE(yard->BuyCurrentItem()) << "fitted once";
  EXPECT_EQ(player->GetMoney(), 800);
  EXPECT_EQ(active->GetPlayerUpgradeCount(), 1);
  // The information pane lists it.
  yard->ShowTab(FrameShipYard::TAB_INFO);
  EXPECT_NE(Text(yard, "ShipYard/Window/ShipInfoContent/Upgrades").find("UpgradeCopperHull"), std::string::npos);
}

TEST_F(ShipYardTest, AnUpgradeWithoutItsScriptIsRefusedAndCostsNothing) {
  // The yard's catalogues with the upgrades' scripts gone.
  const char text[] =
      "GameManager.LoadScript('\\\\Scripts\\\\ShipYardScript.lua')\n"
      "function GetUpgradeScript(id) return 'scripts\\\\Upgrades\\\\Gone.lua' end\n";
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  // sizeof counts the terminating null, which the length excludes.
  IVScriptInstance* script = scripts->CreateScriptInstanceFromText("ShipYardWithoutUpgrades.lua", text, sizeof(text) - 1);
  ASSERT_NE(script, nullptr);
  scripts->SetGameScript(script);
  FrameShipYard* yard = Open();
  ASSERT_NE(yard, nullptr);
  yard->ShowTab(FrameShipYard::TAB_UPGRADES);
  yard->StepUpgrade(1);
  EXPECT_FALSE(yard->BuyCurrentItem());
  EXPECT_EQ(active->GetPlayerUpgradeCount(), 0);
  EXPECT_EQ(player->GetMoney(), 1000);
  // The missing script is reported in the log, and the purchase costs nothing.
  EXPECT_FALSE(log.Matching("upgrade 2 not found").empty());
}

TEST_F(ShipYardTest, ASpecialWeaponIsChargedAndAwardedOnlyWhenTheShipTakesIt) {
  AchievementManager* achievements = AchievementManager::GetInstance();
  FrameShipYard* yard = Open();
  ASSERT_NE(yard, nullptr);
  yard->ShowTab(FrameShipYard::TAB_WEAPONS);  // the mine, 400 gold
  SetMoney(399);
  // A step of 0 refreshes the weapons pane for 399 gold, one under the mine's 400.
  yard->StepWeapon(0);
  EXPECT_FALSE(Enabled(yard, "ShipYard/Window/ShipWeaponsContent/btnBuy"));
  EXPECT_FALSE(yard->BuyCurrentItem());
  EXPECT_FALSE(active->HasSpecialWeapon(4));
  EXPECT_FALSE(achievements->IsUnlocked(kAchievementSpecialWeapon));

  SetMoney(1000);
  yard->StepWeapon(0);
  Click(Widget(yard, "ShipYard/Window/ShipWeaponsContent/btnBuy"));
  // The bought weapon is carried and becomes the current one: 1000 - 400 = 600.
  EXPECT_TRUE(active->HasSpecialWeapon(4));
  EXPECT_EQ(active->GetCurrentSpecialWeapon(), 4);
  EXPECT_EQ(player->GetMoney(), 600);
  EXPECT_TRUE(achievements->IsUnlocked(kAchievementSpecialWeapon));
  EXPECT_EQ(Text(yard, "ShipYard/Window/ShipWeaponsContent/BuyText"), Localized("str_UPGRADE_OWNED"));
  EXPECT_TRUE(ToldBought(yard->GetWeaponCatalogue()[0].name.AsChar()));

  // Carried already: neither charged nor awarded again (the unlock is forgotten
  // in memory; the file holds it since the purchase).
  achievements->DeInitialize();
  EXPECT_FALSE(yard->BuyCurrentItem());
  EXPECT_EQ(player->GetMoney(), 600);
  EXPECT_FALSE(achievements->IsUnlocked(kAchievementSpecialWeapon));
  // Still one special weapon and 600 gold.
  EXPECT_EQ(active->GetSpecialWeapons().size(), 1u);
}

// Every purchase that goes through sounds, also the one that leaves too little
// for another; a refused one is silent. (The buy sound is the click's file: the
// purchase is made without a button, so any click is the purchase's.)
TEST_F(ShipYardTest, EveryCompletedPurchaseSoundsAndARefusedOneDoesNot) {
  FrameShipYard* yard = Open();
  ASSERT_NE(yard, nullptr);
  // Counts every sound instance whose file is the click's, so each completed purchase adds exactly
  // one.
  auto clicks = [] {
    VSoundManager& sounds = VSoundManager::GlobalManager();
    int n = 0;
    for (int i = 0; i < sounds.GetInstanceCount(); ++i)
      n += std::string(sounds.GetInstance(i)->GetResource()->GetFileName()).find("click.wav") != std::string::npos;
    return n;
  };
  yard->ShowTab(FrameShipYard::TAB_WEAPONS);  // the mine, 400 gold
  // 500 - 400 = 100 left, too little for another mine. The purchase still sounds.
  SetMoney(500);
  yard->StepWeapon(0);
  const int before = clicks();
  ASSERT_TRUE(yard->BuyCurrentItem());
  EXPECT_EQ(player->GetMoney(), 100);
  EXPECT_EQ(clicks(), before + 1);
  // The refusal adds no click.
  EXPECT_FALSE(yard->BuyCurrentItem()) << "carried already";
  EXPECT_EQ(clicks(), before + 1);
}

TEST_F(ShipYardTest, TheTownsColourSchemeIsBoughtOnceAndRefusedWhenShortOrInUse) {
  AchievementManager* achievements = AchievementManager::GetInstance();
  FrameShipYard* yard = Open();
  ASSERT_NE(yard, nullptr);
  yard->ShowTab(FrameShipYard::TAB_SCHEME);
  // The corsair scheme's price of 150, which the sums below use.
  EXPECT_EQ(yard->GetSchemePrice(), 150);
  EXPECT_NE(Text(yard, "ShipYard/Window/PimpTheShipContent/txtName").find("Corsair colours"), std::string::npos);
  std::string sails;
  ASSERT_TRUE(CeguiCompat::GetProperty(Widget(yard, "ShipYard/Window/PimpTheShipContent/Colors/SailsImage"), "Image", sails));
  // The sails image belongs to scheme 2, the one this town offers. The dotted background stays
  // hidden on this tab.
  EXPECT_EQ(sails, "ShipImages_01/Scheme2Sails");
  EXPECT_FALSE(Visible(yard, "ShipYard/Window/PimpTheShipContent/DottedBackground"));

  // 149 gold is one under the price. The tab is shown again so the button is re-evaluated.
  SetMoney(149);
  yard->ShowTab(FrameShipYard::TAB_SCHEME);
  EXPECT_FALSE(Enabled(yard, "ShipYard/Window/PimpTheShipContent/btnBuy"));
  EXPECT_FALSE(yard->BuyColorScheme());
  EXPECT_EQ(active->GetColorScheme(), 0);

  SetMoney(1000);
  yard->ShowTab(FrameShipYard::TAB_SCHEME);
  Click(Widget(yard, "ShipYard/Window/PimpTheShipContent/btnBuy"));
  // The ship now wears scheme 2: 1000 - 150 = 850.
  EXPECT_EQ(active->GetColorScheme(), 2);
  EXPECT_EQ(player->GetMoney(), 850);
  EXPECT_TRUE(achievements->IsUnlocked(kAchievementColorScheme));
  EXPECT_EQ(Text(yard, "ShipYard/Window/PimpTheShipContent/BuyText"), Localized("str_SHIPYARD_COLOR_SCHEME_IN_USE"));
  EXPECT_TRUE(ToldBought("str_SCHEME_CORSAIR"));
  EXPECT_FALSE(Enabled(yard, "ShipYard/Window/PimpTheShipContent/btnBuy"));
  // Wearing it already, the ship is refused a second purchase, and the purse stays at 850.
  EXPECT_FALSE(yard->BuyColorScheme()) << "the ship wears it already";
  EXPECT_EQ(player->GetMoney(), 850);
  ExpectNoCeguiFailure();
}

TEST_F(ShipYardTest, EveryUpgradeScriptChargesItsCataloguePrice) {
  // Factions 2 to 4, each town with its own upgrade catalogue.
  for (int faction = 2; faction <= 4; ++faction) {
    SetTown(faction);
    // i starts at 1 to skip the toolbox at index 0. The loop ends through the break once i reaches
    // the catalogue size.
    for (size_t i = 1;; ++i) {
      // Each upgrade on a bare ship of its own, unlocked.
      player->RemovePlayerShip(active);
      delete active;
      active = OwnShip("Sloop", true);
      SetMoney(1000);
      FrameShipYard* yard = Open();
      ASSERT_NE(yard, nullptr);
      // The yard left open here is closed after the loop.
      if (i >= yard->GetUpgradeCatalogue().size()) break;
      const ShipYardItem item = yard->GetUpgradeCatalogue()[i];
      // Unlocked by id, then the yard is reopened so its catalogue reads the unlock.
      player->UnlockUpgrade(item.id);
      gui->CloseWindow(WT_SHIPYARD, true);
      yard = Open();
      ASSERT_NE(yard, nullptr);
      yard->ShowTab(FrameShipYard::TAB_UPGRADES);
      // A freshly opened yard starts at index 0, so a step of i lands on item i.
      yard->StepUpgrade((int)i);
      EXPECT_TRUE(yard->BuyCurrentItem()) << item.name.AsChar();
      // The charge must equal the catalogue price, from the 1000 set above.
      EXPECT_EQ(player->GetMoney(), 1000 - item.price) << item.name.AsChar();
      EXPECT_EQ(active->GetPlayerUpgradeCount(), 1) << item.name.AsChar();
      gui->CloseWindow(WT_SHIPYARD, true);
    }
    gui->CloseWindow(WT_SHIPYARD, true);
  }
}

// ---- in the harbour town ------------------------------------------------------------------------

TEST_F(ShipYardTest, InTheHarbourTheHeroEntersTheYardAndTheSchemeRepaintsTheMooredShip) {
  // The harbour scene needs a physics module. The instance is reset to null at the end, before the
  // unique pointer frees it.
  auto physics = std::make_unique<vPhysXModule>();
  vPhysXModule::SetInstance(physics.get());
  RtsManager& rts = RtsManager::GlobalManager();
  rts.OneTimeInit();
  TownManager* towns = TownManager::GetInstance();
  towns->LoadTown("scenes\\town_harbour\\town_harbour.vscene", 3, "town_saltmarsh", 3);
  SetTown(3);
  // The ship lying at the quay must be built on the sailed ship's stats, the same record the yard
  // later selects.
  ShipEntity* moored = towns->GetPlayerShip();
  ASSERT_NE(moored, nullptr) << "the player's ship lies at the quay";
  ASSERT_EQ(moored->GetStats(), active);

  // The hero walks up to the yard and goes in.
  VisBaseEntity_cl* building = Vision::Game.SearchEntity("Shipyard");
  ASSERT_NE(building, nullptr);
  auto* special = building->Components<SpecialBuildingComponent>();
  ASSERT_NE(special, nullptr);
  // The hero stands 6 units off the building along -y, in nation 1 with one soldier, and is given
  // the player character's key below.
  auto* hero = static_cast<UnitEntity*>(Vision::Game.CreateEntity(
      "UnitEntity", building->GetPosition() + VisVector_cl(0, -6, 0), nullptr, "m_iNation=\"1\",m_iNumSoldiers=\"1\""));
  ASSERT_NE(hero, nullptr);
  hero->SetEntityKey("PlayerCharacter");
  rts.GetPlayer()->AddPlayerUnit(hero);
  // The timer and the scene-begin callbacks run once, so the RTS manager's update runs with the
  // hero present, before the building is messaged.
  Vision::Timer.Update();
  Vision::Callbacks.OnUpdateSceneBegin.TriggerCallbacks();
  // Sending this message to the building must open the yard and show its window, as the next
  // checks expect.
  building->SendMsg(158);
  auto* yard = dynamic_cast<FrameShipYard*>(gui->FindWindowA(WT_SHIPYARD));
  ASSERT_NE(yard, nullptr) << "entering the building opens the yard";
  EXPECT_TRUE(gui->IsWindowVisible(WT_SHIPYARD));
  ASSERT_EQ(yard->GetSelectedShip(), active);

  // The town's colours go on the moored ship at once.
  yard->ShowTab(FrameShipYard::TAB_SCHEME);
  ASSERT_TRUE(yard->BuyColorScheme());
  // The moored ship's custom texture set must hold, at index 1, a texture whose file name contains
  // "Variation3".
  VisSurfaceTextureSet_cl* set = moored->GetCustomTextureSet();
  VTextureObject* deck = set ? set->GetTexture(1) : nullptr;
  ASSERT_NE(deck, nullptr);
  EXPECT_NE(std::string(deck->GetFilename()).find("Variation3"), std::string::npos) << deck->GetFilename();

  // The harbour state is undone roughly in reverse order of setup: the hero, the land battle flag,
  // the callback, the entities, the town, the RTS manager, the world, then the factories and the
  // physics instance.
  gui->CloseWindow(WT_SHIPYARD, true);
  rts.GetPlayer()->UnitRemoved(hero);
  rts.SetLandBattle(false);
  Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(&rts);
  Vision::Game.RemoveAllEntities();
  Vision::Game.FreeRemovedEntities();
  TownManager::CleanInstance();
  rts.OneTimeDeInit();
  Vision::LoadWorld(nullptr);
  ShipFactory::CleanInstance();
  FogOfWarManager::CleanInstance();
  vPhysXModule::SetInstance(nullptr);
}

}  // namespace
