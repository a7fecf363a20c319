// The in-game save and load screen opened from the in-game menu (its two modes,
// the slot details it shows, what Save, Load and Back do), the older slot screen,
// and the mission load bar.
#include "code/gui/GuiFrameTesting.h"
#include "support/ScratchSaveFolder.h"

#include "Managers/LocalizationTable.h"
#include "Managers/SaveGameManager.h"
#include "gui/CeguiCompat.h"
#include "gui/FrameInGameMessages.h"
#include "gui/FrameMenuLoad.h"
#include "gui/FrameMissionLoadBar.h"
#include "gui/FrameSaveGame.h"
#include "gui/FrameSaveLoad.h"
#include "engine/render/VImageMap.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// The whole TextColours string the Save button's text is expected to hold while the button can be
// pressed; the comparison is on the full property string, so all four corner colours must match.
const char* const kGold = "tl:FFF9BC66 tr:FFF9BC66 bl:FFF9BC66 br:FFF9BC66";
// The image name the preview shows when there is no usable picture: on a free slot in save mode,
// and when a preview of the right size fails to decode.
const char* const kEmptyPreview = "GUI_Window_01/LoadEmptyWindow";
// The image name the preview takes once a slot's picture has been decoded. It is the same for
// every slot, so a check on it only shows that some decoded picture is on screen, not whose it is.
const char* const kPreview = "PreviewScreenShot/full_image";

// Turns CEGUI strings into std::string so that gtest can compare and print them.
std::string Utf8(const CEGUI::String& text) { return CeguiCompat::ToUtf8(text); }
// Expectations use the localisation table's own text for a key, so they follow whatever table is
// loaded rather than fixed words.
std::string Text(const char* key) { return Utf8(LocalizationTable::GetInstance()->GetText(key)); }
// The number goes into the looked-up text, for example the slot number for "str_FREE_SAVE_SLOT".
std::string Text(const char* key, int number) { return Utf8(LocalizationTable::GetInstance()->GetText(key, number)); }

// Reads a CEGUI property as a string through CeguiCompat. The value starts empty, and whatever
// GetProperty leaves in it is returned.
std::string Property(CEGUI::Window* window, const char* name) {
  std::string value;
  CeguiCompat::GetProperty(window, name, value);
  return value;
}

// Each test gets its own scratch save folder and location 0, with the fade-out frame as the
// current frame under the menus.
class SaveLoadScreensTest : public GuiFrameTest {
 protected:
  void SetUp() override {
    GuiFrameTest::SetUp();
    // Slots that tests write go into this folder; TearDown resets it only after the save manager
    // has been cleaned.
    saves = std::make_unique<ScratchSaveFolder>();
    // Location 0 is the one whose head-up frame is WT_BATTLE_HUD, which tests expect after the
    // screens close.
    GameManager::GetInstance()->SetLocation(0);
    // The game's screen under the menus.
    gui->ShowFrame(WT_FADE_OUT);
  }
  void TearDown() override {
    // Set back so that a test that changed the location leaves none of it behind for the next one.
    GameManager::GetInstance()->SetLocation(0);
    GuiFrameTest::TearDown();
    // The save manager singleton is cleared while the scratch folder still exists, and the folder
    // goes last.
    SaveGameManagerProto::CleanInstance();
    saves.reset();
  }

  // The in-game menu, then its Save or Load button.
  FrameSaveLoad* Open(bool save) {
    // Opens the in-game menu first, because the save/load screen is reached by clicking one of its
    // buttons.
    gui->ShowWindow(WT_INGAME_MENU, nullptr);
    BaseWindow* menu = gui->FindWindowA(WT_INGAME_MENU);
    // EXPECT rather than ASSERT, because ASSERT cannot return a pointer; callers ASSERT_NE on the
    // result instead.
    EXPECT_NE(menu, nullptr);
    // Returns early so that Click is never handed a component looked up on a missing menu.
    if (!menu) return nullptr;
    Click(menu->GetComponent(save ? "IngameMenu/ButtonSave" : "IngameMenu/ButtonLoad"));
    auto* screen = dynamic_cast<FrameSaveLoad*>(gui->FindWindowA(WT_SAVE_LOAD));
    EXPECT_NE(screen, nullptr);
    EXPECT_TRUE(gui->IsWindowVisible(WT_SAVE_LOAD));
    return screen;
  }
  // Looks a component up by its full name on the open save/load window. A missing screen or widget
  // records a failure naming it and returns null, and the caller dereferences that at once.
  CEGUI::Window* Widget(const char* name) {
    BaseWindow* screen = gui->FindWindowA(WT_SAVE_LOAD);
    CEGUI::Window* window = screen ? screen->GetComponent(name) : nullptr;
    EXPECT_NE(window, nullptr) << name;
    return window;
  }
  // List items carry their slot number as the item ID; this gives those IDs in list order.
  static std::vector<unsigned> Ids(CEGUI::Listbox* list) {
    std::vector<unsigned> ids;
    for (size_t i = 0; i < list->getItemCount(); ++i) ids.push_back(list->getListboxItemFromIndex(i)->getID());
    return ids;
  }
  // A linear search by ID. When no item matches, it records a failure but lets the test go on,
  // returning null.
  static CEGUI::ListboxItem* Item(CEGUI::Listbox* list, unsigned slot) {
    for (size_t i = 0; i < list->getItemCount(); ++i)
      if (list->getListboxItemFromIndex(i)->getID() == slot) return list->getListboxItemFromIndex(i);
    ADD_FAILURE() << "no item for slot " << slot;
    return nullptr;
  }
  // As the player's click does: the one selected item.
  static void Select(CEGUI::Listbox* list, unsigned slot) {
    // Only sets the selection state. Tests read the detail widgets straight after, so this relies
    // on the list's selection handling to refill them; with no matching item, nothing changes.
    if (CEGUI::ListboxItem* item = Item(list, slot)) list->setItemSelectState(item, true);
  }
  // A picture for the slot's preview, as the game writes it.
  void WritePreview(int slot) {
    // 320 x 200 RGB filled with one grey value: 320 * 200 * 3 = 192000 bytes. That size is
    // accepted, and 321 x 200 is refused in a later test.
    std::vector<uint8_t> rgb(320 * 200 * 3, 0x80), jpeg;
    // An ASSERT inside this void helper ends only the helper; the calling test goes on after a
    // failed encode.
    ASSERT_TRUE(VImageMap(320, 200, rgb).EncodeJpeg(70, jpeg));
    WriteBytes(saves->SlotFile(slot, ".jpg"), jpeg);
  }
  // Writes the bytes as they are, replacing any file. The temporary stream is closed at the end of
  // the statement, so the file is complete before the screen reads it.
  static void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
  }

  std::unique_ptr<ScratchSaveFolder> saves;
};

TEST_F(SaveLoadScreensTest, SaveModeListsEverySlotFreeOnesTooAndAFreeSlotCanBeChosen) {
  // One occupied slot, whose hero 2 is expected to show the Player3Normal portrait once it is
  // selected.
  save_test::Header saved;
  saved.hero = 2;
  saves->WriteSlot(2, saved);
  FrameSaveLoad* screen = Open(true);
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->IsSaveMode());
  EXPECT_EQ(Utf8(Widget("MenuLoad/Window/LoadGame")->getText()), Text("str_SAVE_GAME"));
  EXPECT_EQ(Utf8(Widget("MenuLoad/Window/BtnLoad/text")->getText()), Text("str_SAVE"));
  EXPECT_EQ(Utf8(Widget("MenuLoad/Window/BtnLoad/text2")->getText()), Text("str_SAVE"));

  CEGUI::Listbox* list = screen->GetSlotList();
  std::vector<unsigned> all;
  // Save mode lists every slot from 1 to 20, free ones included, in order.
  for (unsigned slot = 1; slot <= 20; ++slot) all.push_back(slot);
  EXPECT_EQ(Ids(list), all);
  // Slot 1 is free and chosen first: the selected head, its free text, the free tail.
  EXPECT_TRUE(Item(list, 1)->isSelected());
  // A selected free slot: the selected colour, the free-slot text with its number, the larger font
  // tag and two spaces, and no date.
  EXPECT_EQ(Utf8(Item(list, 1)->getText()), "[colour='FFA56613'][font='SketchHeavyRegular-15']" +
                                                Text("str_FREE_SAVE_SLOT", 1) + "[font='SketchHeavyRegular-19']  ");
  // An unselected occupied slot: another colour, the occupied text with its number, then the date
  // in its own colour and font.
  EXPECT_EQ(Utf8(Item(list, 2)->getText()), "[colour='FFFDD08F'][font='SketchHeavyRegular-15']" +
                                                Text("str_OCCUPIED_SAVE_SLOT_SLOT", 2) +
                                                "[font='SketchHeavyRegular-19']  [colour='FF87D5EC'][font='Kronika-10']" +
                                                saved.date);
  // A free slot can be saved into.
  EXPECT_FALSE(Widget("MenuLoad/Window/BtnLoad")->isDisabled());
  // The button text carries the enabled colours as well as the button being enabled.
  EXPECT_EQ(Property(Widget("MenuLoad/Window/BtnLoad/text"), "TextColours"), kGold);
  // A free slot has no picture, so the empty preview shows and the save details stay hidden.
  EXPECT_EQ(Property(Widget("MenuLoad/Window/SaveImage"), "Image"), kEmptyPreview);
  EXPECT_FALSE(Widget("MenuLoad/Window/SaveInfo")->isVisible());

  Select(list, 2);
  EXPECT_TRUE(Widget("MenuLoad/Window/SaveInfo")->isVisible());
  // Selecting the occupied slot fills the details and the portrait for hero 2.
  EXPECT_EQ(Property(Widget("MenuLoad/Window/Character"), "Image"), "UnitFaces_01/Player3Normal");
  // The selection re-texts the list: slot 2 selected, slot 1 back to normal.
  EXPECT_EQ(Utf8(Item(list, 1)->getText()).rfind("[colour='FFFDD08F']", 0), 0u);
  EXPECT_EQ(Utf8(Item(list, 2)->getText()).rfind("[colour='FFA56613']", 0), 0u);

  // Going from an occupied slot to a free one hides the details again and clears the portrait to
  // an empty image name, while Save stays available.
  Select(list, 5);
  EXPECT_FALSE(Widget("MenuLoad/Window/BtnLoad")->isDisabled());
  EXPECT_FALSE(Widget("MenuLoad/Window/SaveInfo")->isVisible());
  EXPECT_EQ(Property(Widget("MenuLoad/Window/Character"), "Image"), "");
  // Drawing the screen makes any bad markup in the item texts show up for ExpectNoCeguiFailure.
  env.RenderGui();
  ExpectNoCeguiFailure();
}

TEST_F(SaveLoadScreensTest, AFailedSaveKeepsTheScreenAndSaysSoWhileSlot20IsNeverWritten) {
  // The save folder cannot be made: any save fails.
  std::filesystem::create_directories(saves->SlotFolder().parent_path());
  std::ofstream(saves->SlotFolder()) << "in the way";
  FrameSaveLoad* screen = Open(true);
  ASSERT_NE(screen, nullptr);

  // Slot 5 is an ordinary slot, so Save tries to write and fails.
  Select(screen->GetSlotList(), 5);
  Click(Widget("MenuLoad/Window/BtnLoad"));
  ASSERT_TRUE(gui->IsWindowVisible(WT_YES_NO_POPUP));
  BaseWindow* popup = gui->FindWindowA(WT_YES_NO_POPUP);
  EXPECT_EQ(Utf8(popup->GetComponent("YesNoPopUp/Window/Message")->getText()), Text("str_SAVE_GAME_FAILED"));
  // The failure notice offers only Yes; the screen and the menu under it both stay open.
  EXPECT_FALSE(popup->GetComponent("YesNoPopUp/Window/BtnNo")->isVisible());
  EXPECT_TRUE(gui->IsWindowVisible(WT_SAVE_LOAD));
  EXPECT_TRUE(gui->IsWindowVisible(WT_INGAME_MENU));
  Click(popup->GetComponent("YesNoPopUp/Window/BtnYes"));
  // A frame runs after Yes before the checks that the popup is gone and that the same screen
  // object is still the one open.
  env.Frame();
  EXPECT_EQ(gui->FindWindowA(WT_YES_NO_POPUP), nullptr);
  EXPECT_EQ(gui->FindWindowA(WT_SAVE_LOAD), screen);

  // Slot 20 is the automatic save's: Save writes nothing (no failure to tell of)
  // and closes the screen and the menu.
  Select(screen->GetSlotList(), 20);
  Click(Widget("MenuLoad/Window/BtnLoad"));
  EXPECT_FALSE(gui->IsWindowVisible(WT_YES_NO_POPUP));
  EXPECT_FALSE(gui->IsWindowVisible(WT_SAVE_LOAD));
  EXPECT_FALSE(gui->IsWindowVisible(WT_INGAME_MENU));
  // After a frame both windows are destroyed, and the current frame is the head-up frame for
  // location 0.
  env.Frame();
  EXPECT_EQ(gui->FindWindowA(WT_SAVE_LOAD), nullptr);
  EXPECT_EQ(gui->FindWindowA(WT_INGAME_MENU), nullptr);
  EXPECT_EQ(gui->GetCurrentFrame(), gui->FindWindowA(WT_BATTLE_HUD));
  ExpectNoCeguiFailure();
}

TEST_F(SaveLoadScreensTest, LoadModeListsTheSavesWithTheirHeroMissionDateAndPreview) {
  // One saved slot and what the load screen should show for it: hero 1 gives Player1Normal, 2
  // gives Player3Normal, 3 gives Player2Normal, and 0 gives no portrait.
  struct Slot {
    int slot;
    int hero;
    const char* mission;
    bool preview;
    const char* portrait;
  };
  // Ascending slot order matches list order. Slot 2 comes first and has the only preview, so every
  // later slot still shows that picture.
  const Slot slots[] = {
      {2, 2, "str_MAP_TITLE", true, "UnitFaces_01/Player3Normal"},
      {4, 3, "str_NO_SUCH_MISSION", false, "UnitFaces_01/Player2Normal"},
      {7, 1, "", false, "UnitFaces_01/Player1Normal"},
      {9, 0, "str_MAP_TITLE", false, ""},
  };
  for (const Slot& s : slots) {
    save_test::Header header;
    header.hero = s.hero;
    header.mission = s.mission;
    // For example, slot 4 gets the date "1.2.2011 - 10:04"; the info text below rebuilds the same
    // string from the slot number.
    header.date = "1.2.2011 - 10:0" + std::to_string(s.slot);
    saves->WriteSlot(s.slot, header);
    if (s.preview) WritePreview(s.slot);
  }
  FrameSaveLoad* screen = Open(false);
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(screen->IsSaveMode());
  EXPECT_EQ(Utf8(Widget("MenuLoad/Window/LoadGame")->getText()), Text("str_LOAD_GAME"));
  EXPECT_EQ(Utf8(Widget("MenuLoad/Window/BtnLoad/text")->getText()), Text("str_LOAD"));
  CEGUI::Listbox* list = screen->GetSlotList();
  // Load mode lists only the occupied slots.
  EXPECT_EQ(Ids(list), (std::vector<unsigned>{2, 4, 7, 9}));

  // In list order, as the player goes down it: a slot without a picture keeps the
  // one shown before.
  for (const Slot& s : slots) {
    SCOPED_TRACE(s.slot);
    Select(list, (unsigned)s.slot);
    EXPECT_EQ(screen->GetSelectedSlot(), s.slot);
    EXPECT_EQ(Property(Widget("MenuLoad/Window/SaveImage"), "Image"), kPreview);
    EXPECT_EQ(Property(Widget("MenuLoad/Window/Character"), "Image"), s.portrait);
    EXPECT_FALSE(Widget("MenuLoad/Window/BtnLoad")->isDisabled());
    const std::string info = Utf8(Widget("MenuLoad/Window/SaveInfo")->getText());
    // The info text is the slot header on one line and the date on the next, each with its own
    // colour and font.
    EXPECT_EQ(info, "[colour='FFFDD08F'][font='SketchHeavyRegular-15']" + Text("str_OCCUPIED_SAVE_SLOT_SLOT", s.slot) +
                        "\n[colour='FF87D5EC'][font='Kronika-10']1.2.2011 - 10:0" + std::to_string(s.slot));
    const std::string mission = Utf8(Widget("MenuLoad/Window/CurrentMission")->getText());
    // An unknown mission key is still passed through Text, so the expected line is whatever the
    // table gives for it; an empty mission leaves nothing after the last tag.
    EXPECT_EQ(mission, "[colour='FFFDD08F'][font='SketchHeavyRegular-13']" + Text("str_SAVED_MISSION") +
                           "\n[colour='FF87D5EC'][font='Kronika-10']" + (*s.mission ? Text(s.mission) : ""));
  }
  env.RenderGui();
  ExpectNoCeguiFailure();
}

TEST_F(SaveLoadScreensTest, APreviewLargerThanTheGameWritesIsNeverDecodedAndTheOneBeforeStays) {
  // A 30000 x 30000 picture in a few bytes of header, one of 321 x 200, and a
  // picture of another kind under the preview's name.
  const std::vector<uint8_t> huge = {0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0x75, 0x30, 0x75, 0x30, 3,
                                     1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1, 0xFF, 0xD9};
  std::vector<uint8_t> wide;
  ASSERT_TRUE(VImageMap(321, 200, std::vector<uint8_t>(321 * 200 * 3, 0x40)).EncodeJpeg(70, wide));
  // A picture of another kind from the game's data. If the file cannot be opened, the vector is
  // empty, which is still no preview-sized picture.
  std::ifstream png(BRINEMARK_SOURCE_DIR "/data/gui/imagesets/UnitFaces_01.png", std::ios::binary);
  const std::vector<uint8_t> other((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
  save_test::Header header;
  // All four slots are occupied with a default header; only slot 2 gets a proper preview, so a
  // kept picture can be seen on the others.
  for (int slot : {2, 3, 4, 5}) saves->WriteSlot(slot, header);
  WritePreview(2);
  WriteBytes(saves->SlotFile(3, ".jpg"), huge);
  WriteBytes(saves->SlotFile(4, ".jpg"), wide);
  WriteBytes(saves->SlotFile(5, ".jpg"), other);

  FrameSaveLoad* screen = Open(false);
  ASSERT_NE(screen, nullptr);
  CEGUI::Listbox* list = screen->GetSlotList();
  Select(list, 2);
  EXPECT_EQ(Property(Widget("MenuLoad/Window/SaveImage"), "Image"), kPreview);
  for (unsigned slot : {3u, 4u, 5u}) {
    SCOPED_TRACE(slot);
    // The log is cleared for each slot, so the Contains check sees only the message from this
    // selection.
    log.Clear();
    Select(list, slot);
    EXPECT_EQ(screen->GetSelectedSlot(), (int)slot);
    EXPECT_EQ(Property(Widget("MenuLoad/Window/SaveImage"), "Image"), kPreview);
    // The log message names the slot's file, save<slot>.jpg, and says it is not of the preview
    // size.
    EXPECT_TRUE(log.Contains("save" + std::to_string(slot) + ".jpg\" is not a picture of the game's preview size"));
  }
  ExpectNoCeguiFailure();
}

// A preview of the game's size whose picture does not decode: the empty picture,
// not a name of an image that was never made.
TEST_F(SaveLoadScreensTest, APreviewThatDoesNotDecodeShowsTheEmptyPicture) {
  const std::vector<uint8_t> hollow = {0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0, 200, 0x01, 0x40, 3,
                                       1,    0x22, 0,    2,    0x11, 1, 3, 0x11, 1, 0xFF, 0xD9};
  save_test::Header header;
  for (int slot : {2, 3}) saves->WriteSlot(slot, header);
  WritePreview(2);
  // Slot 2 gets a good preview first, so that going to slot 3 shows whether the old picture stays
  // or the empty one replaces it.
  WriteBytes(saves->SlotFile(3, ".jpg"), hollow);
  FrameSaveLoad* screen = Open(false);
  ASSERT_NE(screen, nullptr);
  Select(screen->GetSlotList(), 2);
  EXPECT_EQ(Property(Widget("MenuLoad/Window/SaveImage"), "Image"), kPreview);
  Select(screen->GetSlotList(), 3);
  EXPECT_EQ(screen->GetSelectedSlot(), 3);
  // Unlike a wrong-sized file, this one does not keep the previous picture: the empty preview
  // shows.
  EXPECT_EQ(Property(Widget("MenuLoad/Window/SaveImage"), "Image"), kEmptyPreview);
}

TEST_F(SaveLoadScreensTest, ASlotThatDoesNotLoadClosesTheScreensSoThatItsNoticeShowsOverTheGame) {
  saves->WriteSlot(6, save_test::Header{});
  FrameSaveLoad* screen = Open(false);
  ASSERT_NE(screen, nullptr);
  // Load mode selects the first listed save on opening, here the only one.
  ASSERT_EQ(screen->GetSelectedSlot(), 6);
  // The slot file holds a header only: it cannot load.
  Click(Widget("MenuLoad/Window/BtnLoad"));
  // A frame runs so that the screens closed by the failed load are actually gone before the
  // checks.
  env.Frame();
  EXPECT_EQ(gui->FindWindowA(WT_SAVE_LOAD), nullptr);
  EXPECT_EQ(gui->FindWindowA(WT_INGAME_MENU), nullptr);
  ASSERT_NE(gui->GetCurrentFrame(), nullptr);
  EXPECT_EQ(gui->GetCurrentFrame()->GetWindowType(), WT_BATTLE_HUD);
  // The notice is on its line, and no pop-up (always on top) lies over it.
  auto* notices = dynamic_cast<FrameInGameMessages*>(gui->FindWindowA(WT_INGAME_MESSAGES));
  ASSERT_NE(notices, nullptr);
  ASSERT_FALSE(notices->GetUpperQueue().empty());
  // find rather than equality, because the queued notice text may hold more than the looked-up
  // failure text.
  EXPECT_NE(Utf8(notices->GetUpperQueue().front().text).find(Text("str_LOAD_GAME_FAILED")), std::string::npos);
  CEGUI::Window* line = notices->GetComponent("InGameMessages/Window/Message1");
  ASSERT_NE(line, nullptr);
  const CEGUI::Rectf area = line->getUnclippedOuterRect().get();
  CEGUI::Window* root = gui->GetBaseFrame();
  // Every visible always-on-top child of the base frame, other than the notices' own root, is
  // tested against the notice line's rectangle.
  for (size_t i = 0; i < root->getChildCount(); ++i) {
    CEGUI::Window* child = root->getChildAtIdx(i);
    if (child == notices->GetRootWindow() || !child->isVisible() || !child->isAlwaysOnTop()) continue;
    const CEGUI::Rectf over = child->getUnclippedOuterRect().get();
    // Strict comparisons, so rectangles that only touch at an edge do not count as covering.
    const bool covers = over.left() < area.right() && area.left() < over.right() && over.top() < area.bottom() &&
                        area.top() < over.bottom();
    EXPECT_FALSE(covers) << Utf8(child->getName()) << " covers the notice";
  }
}

TEST_F(SaveLoadScreensTest, BackShowsTheHeadUpFrameOfThePlayersLocation) {
  // Location to head-up frame: 1 gives the land battle HUD, and both 0 and 2 give the sea battle
  // HUD.
  const std::pair<int, WINDOW_TYPES> cases[] = {{0, WT_BATTLE_HUD}, {1, WT_LAND_BATTLE_HUD}, {2, WT_BATTLE_HUD}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    GameManager::GetInstance()->SetLocation(c.first);
    // The fade-out frame is shown again each round, so Back always starts from the same screen
    // under it.
    gui->ShowFrame(WT_FADE_OUT);
    gui->ShowWindow(WT_SAVE_LOAD, nullptr);
    Click(Widget("MenuLoad/Window/BtnBack"));
    EXPECT_FALSE(gui->IsWindowVisible(WT_SAVE_LOAD));
    ASSERT_NE(gui->GetCurrentFrame(), nullptr);
    EXPECT_EQ(gui->GetCurrentFrame()->GetWindowType(), c.second);
    // The screen is hidden at once by Back and destroyed after the frame.
    env.Frame();
    EXPECT_EQ(gui->FindWindowA(WT_SAVE_LOAD), nullptr);
  }
  // A load that failed past its point of return brought the title screen back:
  // Back leaves the title where it is.
  gui->ShowFrame(WT_MAIN_MENU);
  gui->ShowWindow(WT_SAVE_LOAD, nullptr);
  Click(Widget("MenuLoad/Window/BtnBack"));
  EXPECT_FALSE(gui->IsWindowVisible(WT_SAVE_LOAD));
  ASSERT_NE(gui->GetCurrentFrame(), nullptr);
  EXPECT_EQ(gui->GetCurrentFrame()->GetWindowType(), WT_MAIN_MENU);
}

// The title's load list acts through the open title screen: without one its buttons
// are not handled, and a click makes no title screen.
TEST_F(SaveLoadScreensTest, TheTitlesLoadListWithoutTheTitleScreenMakesNone) {
  saves->WriteSlot(2, save_test::Header{});
  // The title's load list is opened on its own, with no title screen open.
  gui->ShowWindow(WT_MENU_LOAD, nullptr);
  auto* list = dynamic_cast<FrameMenuLoad*>(gui->FindWindowA(WT_MENU_LOAD));
  ASSERT_NE(list, nullptr);
  // Slot 2 is preselected because it is the only save.
  ASSERT_EQ(list->GetSelectedSlot(), 2);
  for (const char* button : {"MenuLoad/Window/BtnLoad", "MenuLoad/Window/BtnBack"}) {
    Click(list->GetComponent(button));
    // Neither button may create a title screen, and the list itself stays open.
    EXPECT_EQ(gui->FindWindowA(WT_MAIN_MENU), nullptr) << button;
  }
  EXPECT_TRUE(gui->IsWindowVisible(WT_MENU_LOAD));
  ExpectNoCeguiFailure();
}

TEST_F(SaveLoadScreensTest, TextsFromASaveFileAreShownNotReadAsMarkup) {
  save_test::Header hostile;
  // Both texts carry CEGUI markup that names a missing font or image.
  hostile.date = "[font='NoSuchFont']5.9.2011";
  hostile.mission = "[image='set:None image:Nothing']Lost";
  saves->WriteSlot(1, hostile);
  FrameSaveLoad* screen = Open(false);
  ASSERT_NE(screen, nullptr);
  const std::string item = Utf8(screen->GetSlotList()->getListboxItemFromIndex(0)->getText());
  // The item holds the date with its opening bracket escaped by a backslash, so CEGUI shows the
  // bracket instead of reading a font tag.
  EXPECT_NE(item.find("\\[font='NoSuchFont']5.9.2011"), std::string::npos) << item;
  // Drawn without a failure: the brackets are text.
  env.RenderGui();
  env.Frame();
  env.RenderGui();
  ExpectNoCeguiFailure();
}

TEST_F(SaveLoadScreensTest, TheOlderSlotScreenListsAllSlotsPlainly) {
  saves->WriteSlot(3, save_test::Header{});
  WritePreview(3);
  // Built and initialised directly rather than through the GUI, and owned here; it is destroyed by
  // reset before the last frame.
  auto frame = std::make_unique<FrameSaveGame>();
  ASSERT_TRUE(frame->Init());
  EXPECT_EQ(frame->GetWindowType(), WT_SAVE_LOAD);
  gui->ShowWindow(frame.get(), nullptr);
  CEGUI::Listbox* list = frame->GetSlotList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(Ids(list).size(), 20u);
  // An occupied slot shows only its date, and a free slot shows its number in plain text.
  EXPECT_EQ(Utf8(Item(list, 3)->getText()), save_test::Header{}.date);
  EXPECT_EQ(Utf8(Item(list, 1)->getText()), "[Free slot: 1]");
  // Parsing is off, so the free slot's brackets are shown as they are rather than read as markup.
  EXPECT_FALSE(static_cast<CEGUI::ListboxTextItem*>(Item(list, 1))->isTextParsingEnabled());

  CEGUI::Window* description = frame->GetComponent("SaveGame/Window/SaveDescription");
  CEGUI::Window* preview = frame->GetComponent("SaveGame/Window/SaveImage");
  Select(list, 3);
  // An occupied slot with a preview fills the description and the picture; a free slot clears both
  // to empty.
  EXPECT_EQ(Utf8(description->getText()), "Saved Game");
  EXPECT_EQ(Property(preview, "Image"), kPreview);
  Select(list, 1);
  EXPECT_EQ(Utf8(description->getText()), "");
  EXPECT_EQ(Property(preview, "Image"), "");

  // A slot that does not load (a header only): the game goes on, the screen stays.
  Select(list, 3);
  Click(frame->GetComponent("SaveGame/Window/LoadButton"));
  EXPECT_TRUE(frame->GetRootWindow()->isVisible());

  // A save that cannot be written (a folder stands where the file goes): the screen
  // stays and says so.
  std::filesystem::create_directories(saves->SlotFile(5));
  Select(list, 5);
  Click(frame->GetComponent("SaveGame/Window/SaveButton"));
  EXPECT_TRUE(frame->GetRootWindow()->isVisible());
  ASSERT_TRUE(gui->IsWindowVisible(WT_YES_NO_POPUP));
  // Yes dismisses the failure popup, and a frame lets it close before the next step.
  Click(gui->FindWindowA(WT_YES_NO_POPUP)->GetComponent("YesNoPopUp/Window/BtnYes"));
  env.Frame();

  // Save on the automatic slot writes nothing and closes.
  Select(list, 20);
  Click(frame->GetComponent("SaveGame/Window/SaveButton"));
  EXPECT_FALSE(frame->GetRootWindow()->isVisible());
  EXPECT_FALSE(gui->IsWindowVisible(WT_YES_NO_POPUP));
  env.RenderGui();
  // The frame is destroyed while the GUI is still running, then a frame runs to show that the GUI
  // carries on without it.
  frame.reset();
  env.Frame();
  ExpectNoCeguiFailure();
}

TEST_F(SaveLoadScreensTest, TheMissionLoadBarShowsItsFractionAsAWidthOf300Pixels) {
  // Without a screen under it, nothing shows.
  gui->CloseWindow(WT_FADE_OUT, true);
  gui->ShowMissionLoadBar(0.5f, "str_MAP_TITLE", true);
  EXPECT_EQ(gui->FindWindowA(WT_MISSION_LOAD_BAR), nullptr);
  gui->ShowFrame(WT_FADE_OUT);

  // Each fraction times 300 pixels: 0 gives 0, 0.5 gives 150 and 1 gives 300.
  const std::pair<float, float> cases[] = {{0.0f, 0.0f}, {0.5f, 150.0f}, {1.0f, 300.0f}};
  for (const auto& c : cases) {
    gui->ShowMissionLoadBar(c.first, "str_MAP_TITLE", true);
    ASSERT_TRUE(gui->IsWindowVisible(WT_MISSION_LOAD_BAR));
    env.Frame();
    auto* bar = dynamic_cast<FrameMissionLoadBar*>(gui->FindWindowA(WT_MISSION_LOAD_BAR));
    ASSERT_NE(bar, nullptr);
    CEGUI::Window* fill = bar->GetComponent("MissionLoadBar/Window/Bar");
    // The width is absolute: the UDim has no relative part, only the pixel offset.
    EXPECT_EQ(fill->getWidth(), CEGUI::UDim(0.0f, c.second)) << c.first;
    EXPECT_FLOAT_EQ(fill->getPixelSize().d_width, c.second);
    EXPECT_EQ(Utf8(bar->GetComponent("MissionLoadBar/Window/Label")->getText()), Text("str_MAP_TITLE"));
  }

  // Closed and asked for again before the frame ends: it stays.
  gui->ShowMissionLoadBar(0.0f, "", false);
  EXPECT_FALSE(gui->IsWindowVisible(WT_MISSION_LOAD_BAR));
  gui->ShowMissionLoadBar(0.25f, "str_MAP_TITLE", true);
  env.Frame();
  EXPECT_TRUE(gui->IsWindowVisible(WT_MISSION_LOAD_BAR));

  // CloseAllWindows takes the bar as well, and it is gone after the frame.
  gui->CloseAllWindows();
  env.Frame();
  EXPECT_EQ(gui->FindWindowA(WT_MISSION_LOAD_BAR), nullptr);
  ExpectNoCeguiFailure();
}

}  // namespace
