// The alchemist: the game's potions and ingredients listed and marked, brewing with
// every ingredient held (the potion added, one of each spent, the brew counted),
// nothing spent when nobody takes the potion, and the edges of the potion list:
// none, more than six, more than four ingredients, none needed, an unknown one,
// indices outside it.
#include "code/gui/GuiFrameTesting.h"

#include "Managers/AchievementManager.h"
#include "Managers/ArtifactManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/LocalizationTable.h"
#include "Managers/TownManager.h"
#include "Managers/TutorialManager.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/RtsManager.h"
#include "core/ScriptBindings.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/Nation.h"
#include "entities/UnitEntity.h"
#include "gui/CeguiCompat.h"
#include "gui/FrameAlchemist.h"
#include "support/ScratchSaveFolder.h"

#include "engine/Vision.h"
#include "engine/sound/VSoundManager.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Collectable ids of the game script: ingredients 24 to 31, potions 32 to 36.
enum { WATER_LILY = 24, DUCKWEED, DANDELION, ORCHID, SULFUR, AZURITE, RED_HERRING, SILVER_TROUT, GHOST_POTION };

// Fixture for the alchemist tests. Each test builds a campaign from the game script, opens the
// frame through the GUI and reads its widgets by path. TearDown closes the frame before the
// managers are cleaned, so every test starts from empty singletons.
class FrameAlchemistTest : public GuiFrameTest {
 protected:
  void SetUp() override {
    GuiFrameTest::SetUp();
    documents = std::make_unique<ScratchSaveFolder>();
    RegisterLuaBindings();
    // The flag stays set for the whole test. TearDown clears it only after the GUI itself is torn
    // down.
    VSoundManager::GlobalManager().SetInitialized(true);
    // The alchemist's wave file is registered under the tavern's sound id. OpeningSounds finds its
    // instances by the file name fx_activate_alchemist, not by this id.
    SoundManager::GetInstance()->AddSFXSound(SOUND_SFX_ACTIVATE_TAVERN, "Sounds\\FX\\fx_activate_alchemist.wav",
                                             true, false, 0.0f);
    GameManager* game = GameManager::GetInstance();
    // Nations are reset, then ids 0 and 1 are added. PlayerCharacter later creates its unit with
    // m_iNation 1, the "Player" nation.
    game->ResetNations();
    game->AddNation(new Nation(0, "None"));
    game->AddNation(new Nation(1, "Player"));
    game->SetLocation(1);
    RtsManager::GlobalManager().OneTimeInit();
  }
  void TearDown() override {
    // The frame is closed first, while the managers it reads still exist. The singletons are
    // cleaned in the listed order, GameManager last.
    gui->CloseWindow(WT_ALCHEMIST, true);
    RtsManager::GlobalManager().OneTimeDeInit();
    Vision::Game.RemoveAllEntities();
    Vision::Game.FreeRemovedEntities();
    for (void (*clean)() : {&GameSessionManager::CleanInstance, &ArtifactManager::CleanInstance,
                            &AchievementManager::CleanInstance, &TutorialManager::CleanInstance,
                            &TownManager::CleanInstance, &GameManager::CleanInstance})
      clean();
    Vision::GetScriptManager()->SetGameScript(nullptr);
    GuiFrameTest::TearDown();
    VSoundManager::GlobalManager().SetInitialized(false);
    // The scratch save folder is released last, after every manager and the GUI are gone.
    documents.reset();
  }

  // A new campaign under the game's own script, whose potion recipes the extra
  // script text may replace.
  void StartCampaign(const std::string& extra = "") {
    std::ifstream file(BRINEMARK_SOURCE_DIR "/data/scripts/GameScript.lua");
    std::stringstream text;
    // Inside this chunk the name GameManager refers to the local table, whose LoadScript does
    // nothing. The extra text comes after the game script, so any global function it defines
    // replaces the script's own function of the same name, as Recipes relies on.
    text << "local GameManager = {LoadScript = function() end}\n" << file.rdbuf() << "\n" << extra;
    const std::string script = text.str();
    VScriptResourceManager* scripts = Vision::GetScriptManager();
    // The length is passed explicitly, so the text is not measured up to a terminating zero.
    scripts->SetGameScript(scripts->CreateScriptInstanceFromText("GameScript.lua", script.c_str(), script.size()));
    // A failed ASSERT here returns only from this helper. The calling test keeps running without a
    // game script.
    ASSERT_NE(scripts->GetGameScript(), nullptr);
    GameSessionManager::GetInstance()->StartNewGameSession();
  }

  // The player's character, standing in the scene (who takes a brewed potion).
  static UnitEntity* PlayerCharacter() {
    // The unit stands at (3, 4, 0) with nation 1 and one soldier. The first test checks that
    // GetPlayerEntity then returns it.
    auto* unit = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(3, 4, 0), nullptr,
                                                                    "m_iNation=\"1\",m_iNumSoldiers=\"1\""));
    unit->SetEntityKey("PlayerCharacter");
    RtsManager::GlobalManager().GetPlayer()->AddPlayerUnit(unit);
    return unit;
  }

  // count items of a collectable id in the player's inventory.
  static void Give(int id, int count) {
    // Adds one collectable per pass, looked up by id each time. Give(SULFUR, 2) therefore makes
    // two calls.
    for (int i = 0; i < count; ++i)
      GameSessionManager::GetInstance()->AddCollectable(GameSessionManager::GetInstance()->GetCollectableById(id));
  }
  // Counts by the collectable's key, such as "WaterLily", not by the shown name "Water lily".
  static int Held(const char* name) { return GameSessionManager::GetInstance()->GetPlayerCollectableCountByName(name); }

  // The fade-out frame is shown first, then the alchemist frame is fetched. The frame is shown
  // only if it exists; otherwise nullptr is returned and the tests assert on it.
  FrameAlchemist* Open() {
    gui->ShowFrame(WT_FADE_OUT);
    auto* frame = Get<FrameAlchemist>(WT_ALCHEMIST);
    if (frame) gui->ShowWindow(frame, nullptr);
    // The tutorial page it asks for would lie over the buttons.
    if (TutorialManager::HasInstance()) queuedTutorials = TutorialManager::GetInstance()->GetQueue();
    // The tutorial queue was copied just before this close, so tests can still check what opening
    // the frame asked for.
    gui->CloseWindow(WT_TUTORIAL, true);
    return frame;
  }
  std::string Text(const char* widget) {
    CEGUI::Window* window = gui->FindWindowA(WT_ALCHEMIST)->GetComponent(widget);
    return window ? CeguiCompat::ToUtf8(window->getText()) : "<none>";
  }
  // The value starts empty and holds whatever GetProperty writes for the named property.
  std::string Property(const std::string& widget, const char* name) {
    std::string value;
    CeguiCompat::GetProperty(gui->FindWindowA(WT_ALCHEMIST)->GetComponent(widget), name, value);
    return value;
  }
  // Reads only the widget's own flag, so a slot inside a hidden parent still counts as visible,
  // unlike with OnScreen.
  bool Visible(const std::string& widget) {
    CEGUI::Window* window = gui->FindWindowA(WT_ALCHEMIST)->GetComponent(widget);
    return window && window->isVisible();
  }
  // Shown with every window it lies in.
  bool OnScreen(const std::string& widget) {
    CEGUI::Window* window = gui->FindWindowA(WT_ALCHEMIST)->GetComponent(widget);
    return window && window->isEffectiveVisible();
  }
  // Both paths count from 0: Slot(0) ends in "Ingredient0" and Row(2) ends in "Potion2".
  static std::string Slot(int d) { return "MadAlchemist/Window/Ingredients/Ingredient" + std::to_string(d); }
  static std::string Row(int i) { return "MadAlchemist/SubMenu/Potion" + std::to_string(i); }
  // Counts rows by their own visible flag across all kPotionRows. With seven potions the edge test
  // expects 6, so the seventh potion gets no row.
  static int VisibleRows(FrameAlchemist* frame) {
    int rows = 0;
    for (int i = 0; i < FrameAlchemist::kPotionRows; ++i)
      rows += frame->GetComponent(Row(i))->isVisible() ? 1 : 0;
    return rows;
  }
  // The value starts at 0.0 and takes whatever GetValue writes for kPotionsBrewedAchievement.
  static float BrewCount() {
    float value = 0.0f;
    AchievementManager::GetInstance()->GetValue(FrameAlchemist::kPotionsBrewedAchievement, value);
    return value;
  }
  // Counts live sound instances whose resource file name contains fx_activate_alchemist. The first
  // test expects exactly 1 after a single Open.
  static int OpeningSounds() {
    int count = 0;
    VSoundManager& sounds = VSoundManager::GlobalManager();
    for (int i = 0; i < sounds.GetInstanceCount(); ++i)
      if (std::string(sounds.GetInstance(i)->GetResource()->GetFileName()).find("fx_activate_alchemist") !=
          std::string::npos)
        ++count;
    return count;
  }

  std::unique_ptr<ScratchSaveFolder> documents;
  // Filled by Open only while a TutorialManager instance exists; otherwise it keeps its earlier
  // contents.
  std::vector<VString> queuedTutorials;
};

// Two sulfur are given, so one remains after a brew. This shows that exactly one of each
// ingredient is spent, not all of them.
TEST_F(FrameAlchemistTest, BrewingWithEveryIngredientAddsThePotionAndSpendsOneOfEach) {
  StartCampaign();
  // The ghost potion needs a water lily and sulfur.
  Give(WATER_LILY, 1);
  Give(SULFUR, 2);
  FrameAlchemist* frame = Open();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsRequestingPause());
  EXPECT_EQ(OpeningSounds(), 1);
  EXPECT_EQ(queuedTutorials, std::vector<VString>{VString("str_TUTORIAL_MAD_ALCHEMIST_PART1")});
  // The game script's recipes give five rows. With all of them shown, both scroll buttons stay
  // hidden.
  EXPECT_EQ(VisibleRows(frame), 5);
  EXPECT_EQ(Text("MadAlchemist/SubMenu/Potion0/Label"), "Ghost potion");
  EXPECT_EQ(Property(Row(0) + "/Icon", "Image"), "Potions_01/Ghost");
  EXPECT_EQ(Text("MadAlchemist/SubMenu/Potion4/Label"), "Mist ship");
  EXPECT_FALSE(Visible("MadAlchemist/SubMenu/ButtonUp"));
  EXPECT_FALSE(Visible("MadAlchemist/SubMenu/ButtonDown"));

  // The first potion is chosen at once.
  EXPECT_EQ(frame->GetSelectedPotion(), 0);
  EXPECT_EQ(Text("MadAlchemist/Window/Potion/Header"), "Ghost potion");
  EXPECT_EQ(Text("MadAlchemist/Window/Potion/SubHeader"), "0 of these in your bags");
  EXPECT_EQ(Text("MadAlchemist/Window/Potion/Description"), "Calls a ghost ship to your side for a minute.");
  EXPECT_EQ(Property("MadAlchemist/Window/Potion/Image/Potion", "Image"), "Potions_01/GhostLarge");
  EXPECT_FALSE(Text("MadAlchemist/Window/Alchemist/Text").empty());
  // Slots follow the recipe's order: lily in slot 0, sulfur in slot 1.
  EXPECT_EQ(Property(Slot(0), "Image"), "Buttons_01/IngredientWaterLily");
  EXPECT_EQ(Property(Slot(1), "Image"), "Buttons_01/IngredientSulfur");
  EXPECT_EQ(Property(Slot(0) + "/Available", "Image"), "Buttons_01/AvailableMark");
  EXPECT_EQ(CeguiCompat::ToUtf8(frame->GetComponent(Slot(1))->getTooltipText()), "Sulfur");
  EXPECT_FALSE(Visible(Slot(2)));
  EXPECT_FALSE(Visible(Slot(3)));
  // ASSERT, because the clicks below are meaningful only on an enabled button.
  ASSERT_FALSE(frame->GetBrewButton()->isDisabled());
  EXPECT_EQ(Property("MadAlchemist/Window/BtnMakePotion/Text", "TextColours"),
            "tl:FF3C1615 tr:FF3C1615 bl:FF3C1615 br:FF3C1615");
  // Row 0, the selected one, and row 1 carry different label colours.
  EXPECT_EQ(Property(Row(0) + "/Label", "TextColours"), "tl:FF99D7F7 tr:FF99D7F7 bl:FF99D7F7 br:FF99D7F7");
  EXPECT_EQ(Property(Row(1) + "/Label", "TextColours"), "tl:FFF69D1B tr:FFF69D1B bl:FFF69D1B br:FFF69D1B");

  // Nobody in the scene takes the potion: nothing is spent or counted.
  Click(frame->GetBrewButton());
  EXPECT_EQ(Held("GhostPotion"), 0);
  EXPECT_EQ(Held("WaterLily"), 1);
  EXPECT_EQ(Held("Sulfur"), 2);
  EXPECT_EQ(BrewCount(), 0.0f);

  // The character exists only from here on, which is why the earlier click found nobody to take
  // the potion.
  UnitEntity* character = PlayerCharacter();
  ASSERT_EQ(GameManager::GetInstance()->GetPlayerEntity(), character);
  Click(frame->GetBrewButton());
  EXPECT_EQ(Held("GhostPotion"), 1);
  EXPECT_EQ(Held("Sulfur"), 1);
  // After the last lily is spent, the lookup by name returns null. The template itself is removed,
  // not left with a count of zero.
  EXPECT_EQ(GameSessionManager::GetInstance()->GetCollectableByName("WaterLily"), nullptr) << "the last one went";
  EXPECT_EQ(BrewCount(), 1.0f);
  const CollectableEntityTemplate* potion = GameSessionManager::GetInstance()->GetCollectableByName("GhostPotion");
  ASSERT_NE(potion, nullptr);
  EXPECT_EQ(potion->m_iItemType, 1) << "a consumable";
  EXPECT_EQ(potion->m_bUseWhenCollected, 0) << "kept, not drunk";

  // The pane is shown again: one potion held, the lily missing, brewing shut.
  EXPECT_EQ(Text("MadAlchemist/Window/Potion/SubHeader"), "1 of these in your bags");
  // With the lily gone, its slot switches to the Disabled variant of the image.
  EXPECT_EQ(Property(Slot(0), "Image"), "Buttons_01/IngredientWaterLilyDisabled");
  EXPECT_EQ(Property(Slot(0) + "/Available", "Image"), "Buttons_01/AvailableNotMark");
  EXPECT_EQ(Property(Slot(1) + "/Available", "Image"), "Buttons_01/AvailableMark");
  EXPECT_TRUE(frame->GetBrewButton()->isDisabled());
  EXPECT_EQ(Property("MadAlchemist/Window/BtnMakePotion/Text1", "TextColours"),
            "tl:FFCCCCCC tr:FFCCCCCC bl:FFCCCCCC br:FFCCCCCC");
  // The handler does not trust the button: without the lily it brews nothing.
  frame->MakePotionClicked(CEGUI::EventArgs());
  // All three values are unchanged, so the direct handler call with the lily missing added, spent
  // and counted nothing.
  EXPECT_EQ(Held("GhostPotion"), 1);
  EXPECT_EQ(Held("Sulfur"), 1);
  EXPECT_EQ(BrewCount(), 1.0f);

  // Another row chooses its potion.
  Click(frame->GetComponent(Row(2)));
  // A click on row 2 selects index 2, the third recipe in the script.
  EXPECT_EQ(frame->GetSelectedPotion(), 2);
  EXPECT_EQ(Text("MadAlchemist/Window/Potion/Header"), "Wind in a bottle");
  ExpectNoCeguiFailure();
}

TEST_F(FrameAlchemistTest, ClosesOnEscapeAndGivesThePauseBack) {
  StartCampaign();
  FrameAlchemist* frame = Open();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(gui->WantsGamePause());
  // Each close is checked only after env.Frame() has run, both here and after the close button
  // below.
  Key(VGLK_ESC, 0x01);
  env.Frame();
  EXPECT_EQ(gui->FindWindowA(WT_ALCHEMIST), nullptr);
  EXPECT_EQ(gui->FindWindowA(WT_INGAME_MENU), nullptr) << "Escape only closed the screen";
  EXPECT_FALSE(gui->WantsGamePause());

  // The close button does the same.
  frame = Open();
  ASSERT_NE(frame, nullptr);
  Click(frame->GetComponent("MadAlchemist/Window/Close"));
  env.Frame();
  EXPECT_EQ(gui->FindWindowA(WT_ALCHEMIST), nullptr);
  EXPECT_FALSE(gui->WantsGamePause());
}

// Each of the game's recipes names its ingredients below their pictures, held or not,
// each name clear of its neighbours and inside the alchemist's panel.
TEST_F(FrameAlchemistTest, EachRecipeNamesItsIngredientsBelowTheirPictures) {
  StartCampaign();
  // One orchid is held, so the recipes mix held and missing ingredients, and the names must show
  // in either case.
  Give(ORCHID, 1);
  // Expected names in slot order, one list per row, matching the five rows of the game script.
  const std::vector<std::vector<std::string>> recipes = {{"Water lily", "Sulfur"},
                                                         {"Duckweed", "Orchid"},
                                                         {"Dandelion", "Azurite"},
                                                         {"Red herring", "Sulfur", "Orchid"},
                                                         {"Silver trout", "Water lily"}};
  FrameAlchemist* frame = Open();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(VisibleRows(frame), (int)recipes.size());
  // The GUI is rendered before any rectangle is read, and again after each click, so the
  // rectangles reflect the current layout.
  env.RenderGui();
  const CEGUI::Rectf panel = frame->GetComponent("MadAlchemist/Window")->getUnclippedOuterRect().get();
  for (size_t i = 0; i < recipes.size(); ++i) {
    SCOPED_TRACE(i);
    Click(frame->GetComponent(Row((int)i)));
    ASSERT_EQ(frame->GetSelectedPotion(), (int)i);
    env.RenderGui();
    // right starts at the panel's left edge, so the first name only has to start inside the panel.
    // Each later name must start at or after the previous name's right edge.
    float right = panel.left();
    for (size_t k = 0; k < recipes[i].size(); ++k) {
      const std::string name = Slot((int)k) + "/Name";
      EXPECT_TRUE(OnScreen(name)) << name;
      EXPECT_EQ(Text(name.c_str()), recipes[i][k]);
      const CEGUI::Rectf area = frame->GetComponent(name)->getUnclippedOuterRect().get();
      EXPECT_GE(area.left(), right) << name << " overlaps the name before it";
      EXPECT_LE(area.right(), panel.right());
      EXPECT_LE(area.bottom(), frame->GetBrewButton()->getUnclippedOuterRect().get().top()) << "above the button";
      right = area.right();
    }
    // Slots beyond the recipe's count must not be on screen, whichever window hides them.
    for (size_t k = recipes[i].size(); k < FrameAlchemist::kIngredientSlots; ++k)
      EXPECT_FALSE(OnScreen(Slot((int)k) + "/Name"));
  }
  ExpectNoCeguiFailure();
}

// Recipes of a test: each potion is the ghost potion (32) brewed from the listed
// ingredient ids.
std::string Recipes(const std::string& table) {
  // The table becomes the Lua local recipes, indexed from 1. An entry without id falls back to
  // collectable 32. #recipes[i] counts only the array part, so { {id = 99} } gives a potion with
  // no ingredients, and { {24, 99} } gives one ghost potion made from 24 and 99.
  return "local recipes = " + table + R"lua(
function GetNumberOfPotions() return #recipes end
function GetCollectableForPotion(i) return recipes[i].id or 32 end
function GetCaptionKeyForPotion(i) return "str_POTION_GHOST_CAPTION" end
function GetLargeImageForPotion(i) return "set:Potions_01 image:GhostLarge" end
function GetButtonImageForPotion(i) return "set:Potions_01 image:Ghost" end
function GetNumIngredientsForCollectable(i) return #recipes[i] end
function GetIngredientForCollectableAt(i, j) return recipes[i][j] end
)lua";
}

TEST_F(FrameAlchemistTest, ThePotionListsEdges) {
  struct Case {
    const char* name;
    std::string recipes;
    int rows;           // potion rows shown
    int slots;          // ingredient slots shown for the first potion
    bool brewOpen;      // the first potion can be brewed at once
  };
  // The two five-ingredient cases both show 4 slots, yet only the one whose fifth ingredient is
  // held (29, not 28) opens brewing. An ingredient past the last slot still decides whether the
  // potion can be brewed.
  const Case cases[] = {
      {"no potions", "{}", 0, 0, false},
      {"no ingredients", "{ {} }", 1, 0, true},
      {"five ingredients, the fifth missing", "{ {24, 25, 26, 27, 28} }", 1, 4, false},
      {"five ingredients, all held", "{ {24, 25, 26, 27, 29} }", 1, 4, true},
      {"seven potions", "{ {24}, {24}, {24}, {24}, {24}, {24}, {24} }", 6, 1, true},
      {"an unknown potion", "{ {id = 99} }", 0, 0, false},
      // An ingredient no collectable is has no slot, and nobody can hold it.
      {"an unknown ingredient", "{ {24, 99} }", 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartCampaign(Recipes(c.recipes));
    // Every ingredient but sulfur (28) is held.
    for (int id : {WATER_LILY, DUCKWEED, DANDELION, ORCHID, AZURITE}) Give(id, 1);
    FrameAlchemist* frame = Open();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(VisibleRows(frame), c.rows);
    int slots = 0;
    for (int d = 0; d < FrameAlchemist::kIngredientSlots; ++d) slots += Visible(Slot(d)) ? 1 : 0;
    EXPECT_EQ(slots, c.slots);
    EXPECT_EQ(!frame->GetBrewButton()->isDisabled(), c.brewOpen);
    // With no rows, no potion is selected: the header is empty and the large image is hidden.
    if (c.rows == 0) {
      EXPECT_EQ(Text("MadAlchemist/Window/Potion/Header"), "");
      EXPECT_FALSE(Visible("MadAlchemist/Window/Potion/Image/Potion"));
    }

    // Choices outside the list empty the pane, shut brewing and brew nothing.
    for (int index : {-1, 7, 1000}) {
      // -1 lies below the list, 7 lies past the six rows, and 1000 lies far outside. Each index is
      // selected, checked, then brewed through the handler directly.
      frame->SelectPotion(index);
      EXPECT_TRUE(frame->GetBrewButton()->isDisabled()) << index;
      EXPECT_EQ(Text("MadAlchemist/Window/Potion/Header"), "") << index;
      frame->MakePotionClicked(CEGUI::EventArgs());
    }
    // Zero even in the "no ingredients" case, which opens brewing at first: the out-of-list
    // selections come before any brew.
    EXPECT_EQ(Held("GhostPotion"), 0);
    // The window is closed and the session cleaned before the next case, so the next StartCampaign
    // begins with no collectables.
    gui->CloseWindow(WT_ALCHEMIST, true);
    GameSessionManager::CleanInstance();
  }
  ExpectNoCeguiFailure();
}

}  // namespace
