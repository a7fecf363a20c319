// The full-screen campaign screens at the two screen sizes players use most: every
// widget the frame looks up exists, lies inside the screen once the screen has slid
// in, and the texts the frame fills are not empty.
#include "code/gui/GuiFrameTesting.h"

#include "Managers/GameSessionManager.h"
#include "core/ScriptBindings.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/PlayerStats.h"
#include "gui/CeguiCompat.h"

#include "engine/core/VScriptManager.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

// Builds pattern + index + child for each index from 0 to count - 1. For example, ("Skill", 2,
// "/Icon") gives "Skill0/Icon" and "Skill1/Icon"; a count of 0 gives an empty list.
std::vector<std::string> Numbered(const std::string& pattern, int count, const std::string& child = "") {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(pattern + std::to_string(i) + child);
  return names;
}

// Concatenates the lists in order and keeps any duplicates.
std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// One test parameter: the window type to open, the name used in test names, and the widgets to
// check.
struct Screen {
  WINDOW_TYPES type;
  const char* name;
  // Every one of these must exist and lie within the screen at both sizes.
  std::vector<std::string> widgets;
  // Widgets whose text the frame fills on opening.
  std::vector<std::string> texts;
};

// Named by the screen in test lists, not by its bytes.
void PrintTo(const Screen& screen, std::ostream* os) { *os << screen.name; }

std::vector<Screen> Screens() {
  // Prefixes for the left and right panes of the character screen, used to build its full widget
  // names.
  const std::string left = "CharacterScreen/Window/FrameLeft/";
  const std::string right = "CharacterScreen/Window/FrameRight/";
  Screen character{
      WT_CHARACTER_SCREEN,
      "CharacterScreen",
      Join({{left + "Name/Text", left + "Reputation/PowerBar/Bar", left + "Skills/Description/LabelTitle",
             left + "Skills/Description/LabelText", right + "Character/Image", right + "Character/ButtonHelp",
             right + "Character/Text", right + "NextBadge/PowerBar/Bar", "CharacterScreen/Window/BottomBar/ButtonClose",
             "CharacterScreen/SubMenu", "CharacterScreen/SubMenu/ButtonUp", "CharacterScreen/SubMenu/ButtonDown",
             "CharacterScreen/WindowAssign", "CharacterScreen/WindowAssign/IconSkill",
             "CharacterScreen/WindowAssign/LabelTitle", "CharacterScreen/WindowAssign/LabelDescription",
             "CharacterScreen/WindowAssign/ButtonAssign", "CharacterScreen/WindowAssign/ButtonClose"},
            Numbered(left + "Stats/Damage/PowerBall", 20), Numbered(left + "Stats/Speed/PowerBall", 20),
            Numbered(left + "Stats/Toughness/PowerBall", 20), Numbered(left + "Skills/Skill", 6),
            Numbered(left + "Skills/Skill", 6, "/LabelBadge"), Numbered(left + "Skills/Skill", 6, "/LabelNumber"),
            Numbered(right + "Badges/Badge", 15), Numbered("CharacterScreen/SubMenu/Skill", 6),
            Numbered("CharacterScreen/SubMenu/Skill", 6, "/Icon")}),
      {left + "Name/Text", left + "Skills/Description/LabelTitle", left + "Skills/Description/LabelText",
       right + "Character/Text", "CharacterScreen/SubMenu/Skill0"}};
  Screen inventory{
      WT_INVENTORY,
      "Inventory",
      Join({{"Inventory/Window/Close", "Inventory/Window/SubHeader", "Inventory/Window/SubHeaderType",
             "Inventory/Window/Artifact/Image", "Inventory/Window/Description", "Inventory/Window/ButtonUse",
             "Inventory/Window/ButtonUse/Text2", "Inventory/Window/ButtonUse/Text2/Text", "Inventory/Window/LabelAmount",
             "Inventory/Window/Empty", "Inventory/Window/ButtonScrollLeft", "Inventory/Window/ButtonScrollRight",
             "Inventory/Window/LabelPage"},
            Numbered("Inventory/Window/Items/Item", 8), Numbered("Inventory/Window/Items/Item", 8, "/LabelCount"),
            Numbered("Inventory/SubMenu/Collectable", 4)}),
      {"Inventory/Window/SubHeader", "Inventory/Window/SubHeaderType", "Inventory/Window/Description",
       "Inventory/Window/LabelAmount", "Inventory/Window/LabelPage", "Inventory/Window/ButtonUse/Text2/Text",
       "Inventory/Window/Items/Item0/LabelCount"}};
  return {character, inventory};
}

class ScreenWidgetsTest : public GuiFrameTest, public ::testing::WithParamInterface<Screen> {
 protected:
  void SetUp() override {
    GuiFrameTest::SetUp();
    // Lua bindings and the game script are set up before any screen opens. The ASSERT stops the
    // test if the script did not load.
    RegisterLuaBindings();
    VScriptResourceManager* scripts = Vision::GetScriptManager();
    scripts->SetGameScript(scripts->CreateScriptInstanceFromFile("scripts\\GameScript.lua"));
    ASSERT_NE(scripts->GetGameScript(), nullptr);
    // Something in every list and a pending level-up, so every text has a value.
    GameSessionManager::CleanInstance();  // a campaign of a test before would be further on
    GameSessionManager* session = GameSessionManager::GetInstance();
    session->GetPlayer()->AddExperience(450);
    // One collectable with a screen-name key and a description key, so the inventory's item,
    // description and count texts all have a value.
    auto* item = new CollectableEntityTemplate();
    item->m_sKey = "Compass";
    item->m_sScreenName = "str_ITEM_COMPASS";
    item->m_sDescription = "str_ITEM_COMPASS_DESCRIPTION";
    item->m_iItemType = 2;
    session->AddCollectable(item);
  }
  void TearDown() override {
    // The screen is closed first, before the session and the game script are cleared.
    gui->CloseWindow(GetParam().type, true);
    GameSessionManager::CleanInstance();
    Vision::GetScriptManager()->SetGameScript(nullptr);
    GuiFrameTest::TearDown();
  }
};

TEST_P(ScreenWidgetsTest, EveryWidgetIsThereAndOnScreenAtBothSizes) {
  const Screen& screen = GetParam();
  // Both sizes are checked in one test, with CEGUI told of each new display size before the screen
  // opens.
  for (const CEGUI::Sizef& size : {CEGUI::Sizef(1280, 720), CEGUI::Sizef(1920, 1080)}) {
    CEGUI::System::getSingleton().notifyDisplaySizeChanged(size);
    // Closing first means the screen is opened afresh at each size rather than reused from the
    // size before.
    gui->CloseWindow(screen.type, true);
    gui->ShowFrame(screen.type);
    BaseWindow* frame = gui->FindWindowA(screen.type);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(gui->WantsGamePause());
    // Fifteen frames let the screen finish sliding in before the bounds are read.
    for (int i = 0; i < 15; ++i) SceneFrame();
    for (const std::string& name : screen.widgets) {
      CEGUI::Window* widget = frame->GetComponent(name);
      ASSERT_NE(widget, nullptr) << name;
      const CEGUI::Rectf area = widget->getUnclippedOuterRect().get();
      // The whole unclipped outer rectangle must lie within the display; an edge equal to the
      // width or height still counts as inside.
      EXPECT_TRUE(area.left() >= 0 && area.top() >= 0 && area.right() <= size.d_width && area.bottom() <= size.d_height)
          << name << " at " << size.d_width << "x" << size.d_height << ": " << area.left() << "," << area.top() << " - "
          << area.right() << "," << area.bottom();
    }
    for (const std::string& name : screen.texts) {
      CEGUI::Window* widget = frame->GetComponent(name);
      ASSERT_NE(widget, nullptr) << name;
      EXPECT_FALSE(widget->getText().empty()) << name;
    }
    // Closed without the immediate flag; after a frame the window is gone and the game no longer
    // asks to pause.
    gui->CloseWindow(screen.type, false);
    env.Frame();
    EXPECT_EQ(gui->FindWindowA(screen.type), nullptr);
    EXPECT_FALSE(gui->WantsGamePause());
  }
  ExpectNoCeguiFailure();
}

// Each instance is named after its Screen name, for example
// CampaignScreens/ScreenWidgetsTest.EveryWidgetIsThereAndOnScreenAtBothSizes/Inventory.
INSTANTIATE_TEST_SUITE_P(CampaignScreens, ScreenWidgetsTest, ::testing::ValuesIn(Screens()),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

}  // namespace
