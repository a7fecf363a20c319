// The inventory: pages of eight items per tab, the eyepatch count, using the last
// consumable, an artifact cooling down, and the shared close handler.
#include "code/gui/GuiFrameTesting.h"

#include "Managers/ArtifactManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/LocalizationTable.h"
#include "core/ScriptBindings.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/CollectableId.h"
#include "gui/CeguiCompat.h"
#include "gui/FrameCloser.h"
#include "gui/FrameInventory.h"

#include "engine/core/VScriptManager.h"

#include <string>
#include <utility>

namespace {

// These item types are passed to Give. Artifacts show on the first tab, consumables on the tab
// that SubMenu/Collectable1 opens, and collectables on the tab that SubMenu/Collectable3 opens.
const int kConsumable = 1;
const int kArtifact = 2;
const int kCollectable = 4;

class FrameInventoryTest : public GuiFrameTest {
 protected:
  // Lua bindings and the game script are loaded before the session, because using a toolbox or
  // seashell runs its script and the last test calls a function of the game script.
  void SetUp() override {
    GuiFrameTest::SetUp();
    RegisterLuaBindings();
    VScriptResourceManager* scripts = Vision::GetScriptManager();
    IVScriptInstance* script = scripts->CreateScriptInstanceFromFile("scripts\\GameScript.lua");
    ASSERT_NE(script, nullptr);
    scripts->SetGameScript(script);
    GameSessionManager::CleanInstance();  // an inventory of a test before would be in the way
    session = GameSessionManager::GetInstance();
  }
  // The inventory is closed first, then the session, the artifact cool-downs, the entities and the
  // game script are cleared, so each test starts without them.
  void TearDown() override {
    gui->CloseWindow(WT_INVENTORY, true);
    GameSessionManager::CleanInstance();
    ArtifactManager::CleanInstance();
    Vision::Game.RemoveAllEntities();
    Vision::Game.FreeRemovedEntities();
    Vision::GetScriptManager()->SetGameScript(nullptr);
    GuiFrameTest::TearDown();
  }

  // Builds a collectable template with the given key, type and count and adds it to the session.
  // Every item gets the Skill0Normal picture. The defaults give it no screen name, no script and
  // no cool-down.
  void Give(const std::string& key, int category, int count, const char* screenName = "",
            const char* script = "", float cooldown = 0.0f) {
    auto* item = new CollectableEntityTemplate();
    item->m_sKey = key.c_str();
    item->m_iItemType = category;
    item->m_iCount = count;
    item->m_sScreenName = screenName;
    item->m_sImage = "Skill0Normal";
    item->m_sCollectableScriptFile = script;
    item->m_fCooldownTimer = cooldown;
    session->AddCollectable(item);
  }

  // Returns null if the inventory window is missing or is not a FrameInventory, which the tests
  // catch with ASSERT_NE.
  FrameInventory* Open() {
    gui->ShowFrame(WT_INVENTORY);
    auto* inventory = dynamic_cast<FrameInventory*>(gui->FindWindowA(WT_INVENTORY));
    // Past the slide-in, so clicks land where the widgets are.
    for (int i = 0; i < 15; ++i) SceneFrame();
    return inventory;
  }
  // Component names are prefixed with "Inventory/". A missing widget fails the test here, but null
  // is still returned to the caller.
  CEGUI::Window* W(FrameInventory* frame, const std::string& name) {
    CEGUI::Window* w = frame->GetComponent("Inventory/" + name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // A missing widget reads as "(none)", so a text comparison fails instead of dereferencing null.
  std::string TextOf(FrameInventory* frame, const std::string& name) {
    CEGUI::Window* w = W(frame, name);
    return w ? CeguiCompat::ToUtf8(w->getText()) : "(none)";
  }
  static std::string Property(CEGUI::Window* w, const char* name) {
    std::string value;
    CeguiCompat::GetProperty(w, name, value);
    return value;
  }
  static std::string Localised(const char* key) {
    return CeguiCompat::ToUtf8(LocalizationTable::GetInstance()->GetText(key));
  }
  // Fills the two numbers into a localised text, such as the current and total page or the minutes
  // and seconds of a cool-down.
  static std::string Localised(const char* key, int a, int b) {
    return CeguiCompat::ToUtf8(LocalizationTable::GetInstance()->GetText(key, a, b));
  }
  // A slot's ItemType user string holds the key of the item it shows; a slot without that string
  // reads as empty.
  std::string Slot(FrameInventory* frame, int i) {
    CEGUI::Window* w = W(frame, "Window/Items/Item" + std::to_string(i));
    return w && w->isUserStringDefined("ItemType") ? CeguiCompat::ToUtf8(w->getUserString("ItemType")) : "";
  }

  GameSessionManager* session = nullptr;
};

// Nine artifacts at eight per page fill page one, and the ninth goes alone onto page two. The
// single consumable, rum, fits on one page, so both scroll buttons are disabled on its tab.
TEST_F(FrameInventoryTest, NineArtifactsFillTwoPagesAndOnePageDisablesBothButtons) {
  for (int i = 1; i <= 9; ++i) Give("Artifact" + std::to_string(i), kArtifact, 1);
  Give("Rum", kConsumable, 2);
  // The exclamation is set so the test can see that opening the inventory clears it.
  gui->SetExclamationForButton(1, true);
  FrameInventory* frame = Open();
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(gui->GetExclamationForButton(1));
  EXPECT_TRUE(gui->WantsGamePause());
  CEGUI::Window* left = W(frame, "Window/ButtonScrollLeft");
  CEGUI::Window* right = W(frame, "Window/ButtonScrollRight");

  EXPECT_EQ(frame->GetTab(), 0) << "artifacts first";
  // Nine items at eight per page, rounded up, give 2 pages.
  EXPECT_EQ(frame->GetPageCount(), 2);
  EXPECT_EQ(TextOf(frame, "Window/LabelPage"), Localised("str_INVENTORY_PAGE_NUMBER", 1, 2));
  // Index 7 is the last slot of page one, so it holds the eighth artifact.
  EXPECT_EQ(Slot(frame, 7), "Artifact8");
  EXPECT_TRUE(left->isDisabled());
  EXPECT_FALSE(right->isDisabled());
  EXPECT_EQ(TextOf(frame, "Window/SubHeader"), "") << "artifacts without a screen name";
  EXPECT_EQ(TextOf(frame, "Window/LabelAmount"),
            CeguiCompat::ToUtf8(LocalizationTable::GetInstance()->GetText("str_INVENTORY_AMOUNT_ITEMS", 1)));

  Click(right);
  EXPECT_EQ(frame->GetPage(), 1);
  EXPECT_EQ(TextOf(frame, "Window/LabelPage"), Localised("str_INVENTORY_PAGE_NUMBER", 2, 2));
  EXPECT_EQ(Slot(frame, 0), "Artifact9");
  EXPECT_EQ(Property(W(frame, "Window/Items/Item0"), "NormalImage"), "Buttons_01/Skill0Normal");
  // Every slot after the first on page two is empty: it has no item type, shows the empty picture
  // and hides its count label.
  for (int i = 1; i < FrameInventory::kSlots; ++i) {
    CEGUI::Window* slot = W(frame, "Window/Items/Item" + std::to_string(i));
    EXPECT_EQ(Slot(frame, i), "") << i;
    EXPECT_EQ(Property(slot, "NormalImage"), "Buttons_01/ItemEmpty") << i;
    EXPECT_FALSE(W(frame, "Window/Items/Item" + std::to_string(i) + "/LabelCount")->isVisible()) << i;
  }
  EXPECT_FALSE(left->isDisabled());
  EXPECT_TRUE(right->isDisabled());
  Click(right);
  EXPECT_EQ(frame->GetPage(), 1) << "no third page";

  // A slot's click shows its item.
  Click(left);
  // Back on page one, the fourth slot holds Artifact4. It was given without a script, so the use
  // button carries no item type for it.
  Click(W(frame, "Window/Items/Item3"));
  EXPECT_EQ(CeguiCompat::ToUtf8(W(frame, "Window/ButtonUse")->getUserString("ItemType")), "");
  EXPECT_EQ(TextOf(frame, "Window/SubHeaderType"),
            CeguiCompat::ToUtf8(LocalizationTable::GetInstance()->GetText("str_INVENTORY_ARTIFACT")));

  // This is the consumable tab. Rum alone makes one page, so both scroll buttons are disabled, and
  // its count of 2 reads "x2".
  Click(W(frame, "SubMenu/Collectable1"));
  EXPECT_EQ(frame->GetTab(), 1);
  EXPECT_EQ(frame->GetPageCount(), 1);
  EXPECT_TRUE(left->isDisabled());
  EXPECT_TRUE(right->isDisabled());
  EXPECT_EQ(TextOf(frame, "Window/Items/Item0/LabelCount"), "x2");
  ExpectNoCeguiFailure();
}

// Eyepatches show against a total of fifty, while the flag and the artifact show their counts as
// "xN". The sub-header takes the first item's screen name, and the use button is hidden on the
// collectable tab.
TEST_F(FrameInventoryTest, EyepatchesCountTowardsFiftyAndOtherCollectablesByTimes) {
  Give("Eyepatch", kCollectable, 7, "str_ITEM_EYEPATCH");
  Give("Flag", kCollectable, 3, "str_ITEM_FLAG");
  Give("Sextant", kArtifact, 4, "str_ITEM_SEXTANT");
  FrameInventory* frame = Open();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(TextOf(frame, "Window/Items/Item0/LabelCount"), "x4") << "an artifact counts by times";
  Click(W(frame, "SubMenu/Collectable3"));
  EXPECT_EQ(TextOf(frame, "Window/Items/Item0/LabelCount"), "7/50");
  // Items stand in the order they were given, so the flag comes second.
  EXPECT_EQ(TextOf(frame, "Window/Items/Item1/LabelCount"), "x3");
  EXPECT_EQ(TextOf(frame, "Window/SubHeader"),
            CeguiCompat::ToUtf8(LocalizationTable::GetInstance()->GetText("str_ITEM_EYEPATCH")));
  EXPECT_FALSE(W(frame, "Window/ButtonUse")->isVisible()) << "collectables are not used";
}

// A single toolbox with a script is used up. The tab, page and empty-page label stay as they were,
// and every widget that showed the item is cleared.
TEST_F(FrameInventoryTest, UsingTheLastConsumableLeavesTheTabEmpty) {
  Give("Toolbox", kConsumable, 1, "str_ITEM_TOOLBOX", "scripts\\Collectables\\Toolbox.lua");
  FrameInventory* frame = Open();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(W(frame, "Window/Empty")->isVisible()) << "no artifacts";
  // An empty tab has no pages to count, yet reads as its one empty page.
  EXPECT_EQ(frame->GetPageCount(), 0);
  EXPECT_EQ(TextOf(frame, "Window/LabelPage"), Localised("str_INVENTORY_PAGE_NUMBER", 1, 1));
  Click(W(frame, "SubMenu/Collectable1"));
  CEGUI::Window* use = W(frame, "Window/ButtonUse");
  EXPECT_FALSE(W(frame, "Window/Empty")->isVisible());
  ASSERT_TRUE(use->isVisible());
  EXPECT_FALSE(use->isDisabled());
  EXPECT_EQ(TextOf(frame, "Window/ButtonUse/Text2/Text"),
            CeguiCompat::ToUtf8(LocalizationTable::GetInstance()->GetText("str_INVENTORY_USE")));

  // The count was 1, so using the toolbox removes it from the session. The cool-down that
  // ArtifactManager reports shows that the script ran.
  Click(use);
  EXPECT_EQ(session->GetCollectableByName("Toolbox"), nullptr);
  EXPECT_GT(ArtifactManager::GetInstance()->GetToolCooldown(), 0.0f) << "the toolbox's script ran";
  EXPECT_EQ(frame->GetTab(), 1);
  EXPECT_EQ(frame->GetPage(), 0);
  EXPECT_EQ(frame->GetPageCount(), 0);
  EXPECT_EQ(TextOf(frame, "Window/LabelPage"), Localised("str_INVENTORY_PAGE_NUMBER", 1, 1));
  for (int i = 0; i < FrameInventory::kSlots; ++i) EXPECT_EQ(Slot(frame, i), "") << i;
  EXPECT_TRUE(W(frame, "Window/Empty")->isVisible());
  EXPECT_FALSE(use->isVisible());
  EXPECT_TRUE(use->isDisabled());
  EXPECT_FALSE(W(frame, "Window/SubHeader")->isVisible());
  // The large picture is reset to the empty item picture instead of keeping the toolbox's.
  EXPECT_EQ(Property(W(frame, "Window/Artifact/Image"), "Image"), "Items_01/ItemEmpty");
  ExpectNoCeguiFailure();
}

// The last activation argument, 75, reads as 1 minute 15 seconds on the disabled button, in black
// text on both text widgets. After the wait has passed, using the seashell starts the template's
// 60 s cool-down, shown as 1 minute 0 seconds.
TEST_F(FrameInventoryTest, AnArtifactCoolingDownShowsMinutesAndSecondsOnADisabledButton) {
  Give("Seashell", kArtifact, 1, "str_ITEM_SEASHELL", "scripts\\Collectables\\Seashell.lua", 60.0f);
  Give("Compass", kArtifact, 1, "str_ITEM_COMPASS");  // a lasting artifact: nothing to activate
  ArtifactManager* artifacts = ArtifactManager::GetInstance();
  artifacts->ActivateArtifact(SEASHELL, 5.0f, 15.0f, "", 75.0f);
  FrameInventory* frame = Open();
  ASSERT_NE(frame, nullptr);
  CEGUI::Window* use = W(frame, "Window/ButtonUse");
  ASSERT_TRUE(use->isVisible());
  EXPECT_TRUE(use->isDisabled());
  const std::string waiting = Localised("str_INVENTORY_COOLDOWN", 1, 15);
  EXPECT_EQ(TextOf(frame, "Window/ButtonUse/Text2/Text"), waiting);
  EXPECT_EQ(TextOf(frame, "Window/ButtonUse/Text2"), waiting);
  EXPECT_EQ(Property(W(frame, "Window/ButtonUse/Text2/Text"), "TextColours"),
            "tl:FF000000 tr:FF000000 bl:FF000000 br:FF000000");

  // The second slot holds the compass, which has no script, so the use button is hidden.
  Click(W(frame, "Window/Items/Item1"));
  EXPECT_FALSE(use->isVisible()) << "the compass has no cool-down";

  // Cooled down (the cool-downs stand while the inventory pauses the game), it is
  // activated from here and waits again, kept in the inventory.
  gui->CloseWindow(WT_INVENTORY, true);
  // 80 s is more than the 75 s wait; a short second update follows before the test checks that the
  // seashell is no longer cooling down.
  artifacts->Update(80.0f);
  artifacts->Update(0.1f);
  ASSERT_FALSE(artifacts->IsArtifactInCooldown(SEASHELL));
  frame = Open();
  ASSERT_NE(frame, nullptr);
  use = W(frame, "Window/ButtonUse");
  EXPECT_FALSE(use->isDisabled());
  EXPECT_EQ(TextOf(frame, "Window/ButtonUse/Text2/Text"),
            CeguiCompat::ToUtf8(LocalizationTable::GetInstance()->GetText("str_INVENTORY_ACTIVATE")));
  Click(use);
  EXPECT_TRUE(artifacts->IsArtifactInCooldown(SEASHELL));
  EXPECT_NE(session->GetCollectableByName("Seashell"), nullptr);
  EXPECT_TRUE(use->isDisabled());
  // The cool-down now comes from the template's m_fCooldownTimer: 60 s gives 1 and 0.
  EXPECT_EQ(TextOf(frame, "Window/ButtonUse/Text2/Text"), Localised("str_INVENTORY_COOLDOWN", 1, 0));

  // A cool-down far beyond any count of minutes (as a damaged save may hand on)
  // still reads as a wait, never as a negative one.
  gui->CloseWindow(WT_INVENTORY, true);
  // A new ArtifactManager drops the earlier cool-down, so only the 1e30 s activation counts.
  ArtifactManager::CleanInstance();
  artifacts = ArtifactManager::GetInstance();
  artifacts->ActivateArtifact(SEASHELL, 5.0f, 15.0f, "", 1e30f);
  frame = Open();
  ASSERT_NE(frame, nullptr);
  use = W(frame, "Window/ButtonUse");
  EXPECT_TRUE(use->isDisabled());
  const std::string longWait = TextOf(frame, "Window/ButtonUse/Text2/Text");
  EXPECT_FALSE(longWait.empty());
  // The exact text is not pinned; it only has to be non-empty and have no minus sign.
  EXPECT_EQ(longWait.find('-'), std::string::npos) << longWait;
  ExpectNoCeguiFailure();
}

// Items whose scripts name no pictures (the sextant has no button picture, no
// ingredient or potion a large one) show the empty item picture, not the picture
// that stood there before.
TEST_F(FrameInventoryTest, AnItemWithoutPicturesShowsTheEmptyItemPicture) {
  // The compass gets a large picture, and the sextant loses the slot picture that Give set. The
  // ASSERTs first show that the slot and large picture held real pictures, so the later checks
  // prove they were replaced.
  Give("Compass", kArtifact, 1, "str_ITEM_COMPASS");
  session->GetCollectableByName("Compass")->m_sLargeImage = "set:Items_01 image:Blueprint";
  Give("Sextant", kConsumable, 1);
  session->GetCollectableByName("Sextant")->m_sImage = "";
  FrameInventory* frame = Open();
  ASSERT_NE(frame, nullptr);
  CEGUI::Window* slot = W(frame, "Window/Items/Item0");
  CEGUI::Window* large = W(frame, "Window/Artifact/Image");
  ASSERT_EQ(Property(slot, "NormalImage"), "Buttons_01/Skill0Normal");
  // The "set:Items_01 image:Blueprint" form reads back as "Items_01/Blueprint".
  ASSERT_EQ(Property(large, "Image"), "Items_01/Blueprint");
  Click(W(frame, "SubMenu/Collectable1"));
  ASSERT_EQ(Slot(frame, 0), "Sextant");
  for (const char* image : {"NormalImage", "HoverImage", "DisabledImage"})
    EXPECT_EQ(Property(slot, image), "Buttons_01/ItemEmpty") << image;
  EXPECT_EQ(Property(large, "Image"), "Items_01/ItemEmpty");
  ExpectNoCeguiFailure();
}

// The first click after the inventory opens counts: made while the inventory still
// slides in, where the player knows the item will stand, it takes the item, and the
// game below does not get it (on land a click on nothing clears the selection).
TEST_F(FrameInventoryTest, AClickWhileTheInventorySlidesInTakesTheItemWhereItWillStand) {
  // The centre of the second slot is measured at rest, once the slide-in has finished. The
  // inventory is then reopened, and that same point is clicked while the slot is still elsewhere.
  Give("Flag", kArtifact, 1, "str_ITEM_FLAG");
  Give("Seashell", kArtifact, 1, "str_ITEM_SEASHELL");
  FrameInventory* frame = Open();
  ASSERT_NE(frame, nullptr);
  const CEGUI::Rectf area = W(frame, "Window/Items/Item1")->getUnclippedOuterRect().get();
  // The centre is the top-left corner plus half the width and half the height.
  const CEGUI::Vector2f aim = area.getPosition() + CEGUI::Vector2f(area.getWidth(), area.getHeight()) * 0.5f;
  gui->CloseWindow(WT_INVENTORY, true);

  // Opened again, 0.3 s on: in frames as long as these it has come a quarter of its way.
  gui->ShowFrame(WT_INVENTORY);
  frame = dynamic_cast<FrameInventory*>(gui->FindWindowA(WT_INVENTORY));
  ASSERT_NE(frame, nullptr);
  // Only three frames pass, so the slot has not yet reached the point measured at rest.
  for (int i = 0; i < 3; ++i) SceneFrame();
  ASSERT_FALSE(W(frame, "Window/Items/Item1")->getUnclippedOuterRect().get().isPointInRect(aim)) << "still sliding";
  EXPECT_EQ(TextOf(frame, "Window/SubHeader"), Localised("str_ITEM_FLAG")) << "the first item shows";

  // The cursor is moved for both the engine and CEGUI, so the press and the GUI's hit test use the
  // same point.
  VSetCursorPos((int)aim.d_x, (int)aim.d_y);
  CEGUI::System::getSingleton().getDefaultGUIContext().injectMousePosition(aim.d_x, aim.d_y);
  VInputCallbackDataObject down(&VInputCallbacks::OnMouseButtonDown, 0, 0, 0);
  VInputCallbacks::OnMouseButtonDown.TriggerCallbacks(&down);
  // The GUI claims the press, so the game beneath does not treat it as a click on nothing.
  EXPECT_TRUE(gui->IsMouseOverGUI()) << "the press is the inventory's, not the game's";
  VInputCallbackDataObject up(&VInputCallbacks::OnMouseButtonUp, 0, 0, 0);
  VInputCallbacks::OnMouseButtonUp.TriggerCallbacks(&up);
  EXPECT_EQ(TextOf(frame, "Window/SubHeader"), Localised("str_ITEM_SEASHELL"));
  EXPECT_TRUE(W(frame, "Window/Items/Item1")->getUnclippedOuterRect().get().isPointInRect(aim)) << "in its place";
  ExpectNoCeguiFailure();
}

// One close handler serves several frames. It closes the frame its window belongs to, or nothing
// when the window belongs to no open frame, and it returns true in each case.
TEST_F(FrameInventoryTest, TheSharedCloseHandlerClosesTheFrameItBelongsTo) {
  // The inventory's own close button.
  FrameInventory* frame = Open();
  ASSERT_NE(frame, nullptr);
  Click(W(frame, "Window/Close"));
  EXPECT_TRUE(frame->isRequestingRemove());
  EXPECT_FALSE(gui->WantsGamePause());
  SceneFrame();
  EXPECT_EQ(gui->FindWindowA(WT_INVENTORY), nullptr);

  // Bound to a known frame (the player information's close button), the same
  // handler closes that frame only.
  gui->ShowFrame(WT_FADE_OUT);
  gui->ShowWindow(WT_PLAYER_INFO, nullptr);
  gui->ShowWindow(WT_INVENTORY, nullptr);
  BaseWindow* info = gui->FindWindowA(WT_PLAYER_INFO);
  ASSERT_NE(info, nullptr);
  // With the player information passed in, only that frame asks for removal; the inventory and the
  // fade-out stay.
  EXPECT_TRUE(FrameCloser::CloseClicked(info));
  EXPECT_TRUE(info->isRequestingRemove());
  EXPECT_FALSE(gui->FindWindowA(WT_INVENTORY)->isRequestingRemove());
  EXPECT_FALSE(gui->FindWindowA(WT_FADE_OUT)->isRequestingRemove());

  // A window of no open frame closes nothing.
  CEGUI::Window* stray = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "Stray");
  CEGUI::WindowEventArgs args(stray);
  // The static handler returns true for the stray window but closes nothing.
  EXPECT_TRUE(FrameInventory::CloseClicked(args));
  EXPECT_FALSE(gui->FindWindowA(WT_INVENTORY)->isRequestingRemove());
  // The stray window belongs to no frame, so the test destroys it itself.
  CEGUI::WindowManager::getSingleton().destroyWindow(stray);

  // Escape closes the inventory too.
  Key(VGLK_ESC, 0x01);
  env.Frame();
  EXPECT_EQ(gui->FindWindowA(WT_INVENTORY), nullptr);
}

// Each screen-name key is passed to the game script as a string, and an int id is read back. An
// unknown key and an empty key both give ID_NONE.
TEST_F(FrameInventoryTest, TheGameScriptKnowsCollectablesByTheirScreenNames) {
  IVScriptInstance* game = Vision::GetScriptManager()->GetGameScript();
  const std::pair<const char*, int> cases[] = {
      {"str_ITEM_RUM_POTION", RUM_BOTTLE}, {"str_ITEM_SEASHELL", SEASHELL}, {"str_ITEM_EYEPATCH", EYEPATCH},
      {"str_ITEM_WIND_CHARM_PIRATE", WINDCHARM_PITRATE}, {"str_ITEM_MESSAGE_BOTTLE", MESSAGE_BOTTLE},
      {"str_ITEM_NOTHING", ID_NONE}, {"", ID_NONE}};
  for (const auto& [key, id] : cases) {
    // found starts at -1, so a call that writes nothing cannot match any id.
    int found = -1;
    ASSERT_TRUE(game->ExecuteFunctionArg("GetCollectableIdByScreenName", "s>i", key, &found)) << key;
    EXPECT_EQ(found, id) << key;
  }
}

}  // namespace
