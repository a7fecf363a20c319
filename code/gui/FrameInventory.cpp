// The inventory frame and the shared close handler.
#include "gui/FrameInventory.h"
#include "util/MathTools.h"

#include "Managers/ArtifactManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/LocalizationTable.h"
#include "entities/CollectableEntityTemplate.h"
#include "gui/CeguiCompat.h"
#include "gui/HudWidgets.h"
#include "gui/GUIManager.h"

#include "engine/Vision.h"
#include "engine/core/VScriptManager.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using CeguiCompat::Try;

namespace {

using HudWidgets::IsSelected;
using HudWidgets::SetEnabled;
using HudWidgets::SetSelected;
using HudWidgets::SetTooltip;
using HudWidgets::SetVisible;
// Every text set in this file goes through HudWidgets::SetGuiText.
void SetText(CEGUI::Window* window, const CEGUI::String& text) { HudWidgets::SetGuiText(window, text); }

// The tool bar's exclamation mark of the treasure button.
const int kInventoryExclamation = 1;
const int kTabCount = 4;

// Item categories (the template's item type).
const int kConsumable = 1;
const int kArtifact = 2;
const int kCollectable = 4;
// The category of each tab, and its caption by category (index = category).
const int kTabCategory[kTabCount] = {kArtifact, kConsumable, 3, kCollectable};
// Indexed by category, not by tab; entry 0 is empty, so an item of category 0 gets no caption.
const char* const kCategoryKeys[] = {"", "str_INVENTORY_CONSUMABLE", "str_INVENTORY_ARTIFACT",
                                     "str_INVENTORY_INGREDIENT", "str_INVENTORY_COLLECTABLES"};

// The user string under which each slot, and the use button, carry the key of the item they show.
const char kItemType[] = "ItemType";
const char kEmptySlotImage[] = "set:Buttons_01 image:ItemEmpty";
const char kEmptyLargeImage[] = "set:Items_01 image:ItemEmpty";
const char kUseText[] = "Inventory/Window/ButtonUse/Text2/Text";
// The shadow window is the parent of the text window, and both are given the same text.
const char kUseTextShadow[] = "Inventory/Window/ButtonUse/Text2";

CEGUI::String Text(const char* key) { return LocalizationTable::GetInstance()->GetText(key); }

template <class... A>
CEGUI::String Format(const char* key, const A&... args) {
  return LocalizationTable::GetInstance()->GetText(key, args...);
}

// The pattern is filled with one integer into 96 characters; a longer result is cut off by
// snprintf.
std::string Name(const char* pattern, int i) {
  char name[96];
  std::snprintf(name, sizeof(name), pattern, i);
  return name;
}

void SetUserString(CEGUI::Window* window, const CEGUI::String& value) {
  if (window) Try("inventory item type", [&] { window->setUserString(kItemType, value); });
}

// An empty string means no item, and UpdateSelectedItem then shows the empty look.
CEGUI::String UserString(const CEGUI::Window* window) {
  return window && window->isUserStringDefined(kItemType) ? window->getUserString(kItemType) : CEGUI::String();
}

// The hover, normal and disabled states all get the same image; only the selected state differs.
void SetSlotImages(CEGUI::Window* slot, const std::string& image, const std::string& selected) {
  for (const char* property : {"HoverImage", "NormalImage", "DisabledImage"})
    CeguiCompat::SetProperty(slot, property, image);
  CeguiCompat::SetProperty(slot, "SelectedImage", selected);
}

// The cast relies on every event bound in this file passing WindowEventArgs; the mouse events pass
// MouseEventArgs, which derive from it.
CEGUI::Window* EventWindow(const CEGUI::EventArgs& args) {
  return static_cast<const CEGUI::WindowEventArgs&>(args).window;
}

GameSessionManager* Session() { return GameSessionManager::HasInstance() ? GameSessionManager::GetInstance() : nullptr; }

// The collectable id of an item from its screen name key, as the game script knows
// it; 0 when the script cannot tell.
int CollectableIdOf(const VString& screenName) {
  VScriptResourceManager* manager = Vision::GetScriptManager();
  IVScriptInstance* script = manager ? manager->GetGameScript() : nullptr;
  if (!script || !script->IsValid() || !script->HasFunction("GetCollectableIdByScreenName")) return 0;
  // The id starts at 0, so a call that writes nothing still reads as "cannot tell".
  int id = 0;
  script->ExecuteFunctionArg("GetCollectableIdByScreenName", "s>i", screenName.AsChar(), &id);
  return id;
}

}  // namespace

FrameInventory::FrameInventory() : BaseWindow(WT_INVENTORY, "Inventory.layout") {}

// Releases the pause that HookComponents asks for, but only while the GUI manager still exists.
FrameInventory::~FrameInventory() {
  if (GUIManager::HasInstance()) RequestPause(false);
}

// BaseWindow::Init's result is not checked, so this always reports success.
bool FrameInventory::Init() {
  BaseWindow::Init();
  return true;
}

// ---- the shared close handler ------------------------------------------------------------------

bool FrameInventory::CloseFrame(BaseWindow* frame) {
  // Always returns true, so the click counts as handled even when nothing closes.
  if (!frame || !GUIManager::HasInstance()) return true;
  GUIManager* gui = GUIManager::GetInstance();
  if (!gui->IsInitialized()) return true;
  const WINDOW_TYPES type = frame->GetWindowType();
  BaseWindow* current = gui->GetCurrentFrame();
  // The current frame is cleared only when it is of the same type as the one closing, and this
  // happens before the window is asked to go.
  if (current && current->GetWindowType() == type) gui->SetCurrentFrame(nullptr);
  if (BaseWindow* open = gui->FindWindowA(type)) open->RequestRemove();
  return true;
}

// This handler is bound without an object, so any frame can use it. It finds the owner of the
// clicked window by checking the open frames of each type from WT_NONE + 1 to WT_LOW_HP_OVERLAY,
// in order, and takes the first whose root is the clicked window or one of its ancestors.
bool FrameInventory::CloseClicked(const CEGUI::EventArgs& args) {
  const CEGUI::Window* window = EventWindow(args);
  if (!window || !GUIManager::HasInstance()) return true;
  GUIManager* gui = GUIManager::GetInstance();
  for (int type = WT_NONE + 1; type <= WT_LOW_HP_OVERLAY; ++type) {
    BaseWindow* frame = gui->FindWindowA((WINDOW_TYPES)type);
    CEGUI::Window* root = frame ? frame->GetRootWindow() : nullptr;
    if (root && (window == root || window->isAncestor(root))) return CloseFrame(frame);
  }
  return true;
}

// ---- set-up --------------------------------------------------------------------------------------

bool FrameInventory::HookComponents() {
  // The pause asked for here is released by the destructor.
  RequestPause(true);
  SetSlideIn(0.4f);
  // A widget the layout lacks is left out; one that will not take its handler
  // fails the frame.
  auto bind = [this](CEGUI::Window* window, const CEGUI::String& event, CEGUI::SubscriberSlot slot) {
    if (window) return Bind(window, event, slot);
    // A slot that no window takes is released here rather than left to an event, since no event
    // owns it.
    slot.cleanup();
    return true;
  };
  // These IDs are what the handlers read back: a slot's index, 0 or 1 for the scroll direction,
  // and a tab's index into kTabCategory.
  auto withId = [](CEGUI::Window* window, int id) {
    if (window) Try("inventory id", [&] { window->setID((CEGUI::uint)id); });
    return window;
  };

  if (!bind(GetComponent("Inventory/Window/Close"), CEGUI::PushButton::EventClicked,
            CEGUI::Event::Subscriber(&FrameInventory::CloseClicked)))
    return false;
  m_pName = GetComponent("Inventory/Window/SubHeader");
  m_pCategory = GetComponent("Inventory/Window/SubHeaderType");
  m_pImage = GetComponent("Inventory/Window/Artifact/Image");
  m_pDescription = GetComponent("Inventory/Window/Description");
  m_pUseButton = GetComponent("Inventory/Window/ButtonUse");
  m_pUseText = GetComponent(kUseText);
  m_pUseTextShadow = GetComponent(kUseTextShadow);
  m_pAmount = GetComponent("Inventory/Window/LabelAmount");
  m_pEmpty = GetComponent("Inventory/Window/Empty");
  if (!bind(m_pUseButton, CEGUI::PushButton::EventClicked,
            CEGUI::Event::Subscriber(&FrameInventory::ButtonActivateClicked, this)))
    return false;

  // Emptied first so that hooking again does not add a second set of slots. Each slot is added
  // even if its widgets are missing, so index i always stands for Item i.
  m_slots.clear();
  for (int i = 0; i < kSlots; ++i) {
    CEGUI::Window* slot = withId(GetComponent(Name("Inventory/Window/Items/Item%d", i)), i);
    CEGUI::Window* count = GetComponent(Name("Inventory/Window/Items/Item%d/LabelCount", i));
    m_slots.emplace_back(slot, count);
    // Both pressing and releasing the mouse run ItemClicked, so a slot is selected on press and
    // again on release.
    if (!bind(slot, CEGUI::Window::EventMouseButtonDown, CEGUI::Event::Subscriber(&FrameInventory::ItemClicked, this)) ||
        !bind(slot, CEGUI::Window::EventMouseButtonUp, CEGUI::Event::Subscriber(&FrameInventory::ItemClicked, this)))
      return false;
  }

  m_pScrollLeft = withId(GetComponent("Inventory/Window/ButtonScrollLeft"), 0);
  m_pScrollRight = withId(GetComponent("Inventory/Window/ButtonScrollRight"), 1);
  m_pPageLabel = GetComponent("Inventory/Window/LabelPage");
  for (CEGUI::Window* button : {m_pScrollLeft, m_pScrollRight})
    if (!bind(button, CEGUI::PushButton::EventClicked,
              CEGUI::Event::Subscriber(&FrameInventory::ButtonScrollClicked, this)))
      return false;

  for (int i = 0; i < kTabCount; ++i) {
    m_pTabs[i] = withId(GetComponent(Name("Inventory/SubMenu/Collectable%d", i)), i);
    if (!bind(m_pTabs[i], CEGUI::Window::EventMouseClick,
              CEGUI::Event::Subscriber(&FrameInventory::ShowItemAtCategoryClicked, this)))
      return false;
  }
  // The frame's own widgets are bound before the base class hooks its parts; InitFrame then fills
  // the frame.
  if (!BaseWindow::HookComponents()) return false;
  InitFrame();
  return true;
}

// Resets the frame to the first tab and the first page, and clears the tool bar's exclamation mark
// for the inventory.
void FrameInventory::InitFrame() {
  if (GUIManager::HasInstance()) GUIManager::GetInstance()->SetExclamationForButton(kInventoryExclamation, false);
  ShowEmptyItem();
  SetText(m_pPageLabel, Format("str_INVENTORY_PAGE_NUMBER", 1, 1));
  for (auto& [slot, count] : m_slots) {
    SetSlotImages(slot, kEmptySlotImage, kEmptySlotImage);
    SetVisible(count, false);
  }
  // m_iPage must be 0 before ListCategory runs, because ListCategory uses it to pick which items
  // go into the slots.
  m_iPage = m_iPageCount = m_iTab = 0;
  ListCategory(kTabCategory[0]);
  UpdateScrollButtons();
  // Slot 0 is marked as selected, matching the details ListCategory has just shown for slot 0's
  // item.
  SelectFirstItem();
}

// ---- the lists --------------------------------------------------------------------------------------

void FrameInventory::ListCategory(int category) {
  // Items keep the session's order and are filtered by exact category.
  std::vector<CollectableEntityTemplate*> items;
  if (GameSessionManager* session = Session()) {
    for (int i = 0, n = session->GetPlayerCollectableCount(); i < n; ++i) {
      CollectableEntityTemplate* item = session->GetCollectable((unsigned)i);
      if (item && item->m_iItemType == category) items.push_back(item);
    }
  }
  const int n = (int)items.size();
  // This rounds up: 2 * kSlots + 1 items make 3 pages, and no items make 0 pages.
  m_iPageCount = (n + kSlots - 1) / kSlots;
  // An empty tab still shows its one (empty) page, as the frame opens with.
  SetText(m_pPageLabel, Format("str_INVENTORY_PAGE_NUMBER", m_iPage + 1, std::max(m_iPageCount, 1)));

  for (int i = 0; i < (int)m_slots.size(); ++i) {
    auto [slot, count] = m_slots[i];
    // A slot missing either its button or its count label is skipped, so it keeps whatever it
    // showed before.
    if (!slot || !count) continue;
    // Example: on page 1, slot 0 shows item kSlots of the list.
    const int index = i + m_iPage * kSlots;
    if (index < 0 || index >= n) {
      SetSlotImages(slot, kEmptySlotImage, kEmptySlotImage);
      // The key is cleared as well as the image, so clicking an empty slot shows the empty look.
      SetUserString(slot, "");
      SetTooltip(slot, "");
      SetVisible(count, false);
      continue;
    }
    const CollectableEntityTemplate* item = items[index];
    SetTooltip(slot, Text(item->m_sScreenName.AsChar()));
    SetUserString(slot, CeguiCompat::ToGui(item->m_sKey.AsChar()));
    const std::string image = item->m_sImage.IsEmpty() ? std::string(kEmptySlotImage)
                                                       : std::string("set:Buttons_01 image:") + item->m_sImage.AsChar();
    SetSlotImages(slot, image, "set:Buttons_01 image:ItemSelection");
    // Eyepatches count towards the fifty hidden in the towns.
    const bool eyepatch = category == kCollectable && item->m_sScreenName == "str_ITEM_EYEPATCH";
    char text[32];
    // Counts longer than the 32 characters are cut off by snprintf.
    std::snprintf(text, sizeof(text), eyepatch ? "%d/50" : "x%d", item->m_iCount);
    SetText(count, text);
    SetVisible(count, true);
  }
  // The details show slot 0's item, or the empty look when slot 0 holds nothing.
  UpdateSelectedItem(m_slots.empty() ? CEGUI::String() : UserString(m_slots[0].first));
}

void FrameInventory::UpdateCurrentCategory() {
  // m_iTab comes from a widget's ID; a value outside the tabs falls back to InitFrame, which
  // resets to the first tab.
  if (m_iTab >= 0 && m_iTab < kTabCount)
    ListCategory(kTabCategory[m_iTab]);
  else
    InitFrame();
  // This runs after listing, because ListCategory is what updates m_iPageCount.
  UpdateScrollButtons();
}

void FrameInventory::UpdateScrollButtons() {
  if (!m_pScrollLeft || !m_pScrollRight) return;
  // With one page or none, both buttons are disabled. With 3 pages: on page 0 only the right
  // button works, and on page 2 only the left one.
  const bool pages = m_iPageCount >= 2;
  SetEnabled(m_pScrollLeft, pages && m_iPage != 0);
  SetEnabled(m_pScrollRight, pages && m_iPage != m_iPageCount - 1);
}

void FrameInventory::SelectFirstItem() {
  for (int i = 0; i < (int)m_slots.size(); ++i) SetSelected(m_slots[i].first, i == 0);
}

// ---- the selected item ---------------------------------------------------------------------------

void FrameInventory::SetUseTexts(const CEGUI::String& text) {
  SetText(m_pUseText, text);
  SetText(m_pUseTextShadow, text);
}

void FrameInventory::HideUseButton() {
  SetVisible(m_pUseButton, false);
  SetEnabled(m_pUseButton, false);
  SetUseTexts(Text("str_INVENTORY_USE"));
  // Clearing the button's key makes a later activation find no item and use nothing.
  SetUserString(m_pUseButton, "");
}

void FrameInventory::ShowEmptyItem() {
  for (CEGUI::Window* window : {m_pName, m_pCategory, m_pDescription, m_pAmount}) {
    SetText(window, "");
    SetVisible(window, false);
  }
  SetVisible(m_pEmpty, true);
  HideUseButton();
}

// type is the item key taken from a slot's user string. An empty key, no session, or a key the
// session does not know gives the empty look.
void FrameInventory::UpdateSelectedItem(const CEGUI::String& type) {
  GameSessionManager* session = Session();
  const std::string name = CeguiCompat::ToUtf8(type);
  CollectableEntityTemplate* item = session && !name.empty() ? session->GetCollectableByName(name.c_str()) : nullptr;
  if (!item) {
    ShowEmptyItem();
    CeguiCompat::SetProperty(m_pImage, "Image", kEmptyLargeImage);
    return;
  }
  SetVisible(m_pEmpty, false);
  const int category = item->m_iItemType;
  // A category outside 0 to kCollectable gets no caption; category 0 also gets none, through its
  // empty entry.
  const char* categoryKey = category >= 0 && category <= kCollectable ? kCategoryKeys[category] : "";
  SetText(m_pName, Text(item->m_sScreenName.AsChar()));
  SetText(m_pCategory, *categoryKey ? Text(categoryKey) : CEGUI::String());
  SetText(m_pDescription, Text(item->m_sDescription.AsChar()));
  SetText(m_pAmount, Format("str_INVENTORY_AMOUNT_ITEMS", item->m_iCount));
  for (CEGUI::Window* window : {m_pName, m_pCategory, m_pDescription, m_pAmount}) SetVisible(window, true);
  SetVisible(m_pImage, true);
  CeguiCompat::SetProperty(m_pImage, "Image",
                           item->m_sLargeImage.IsEmpty() ? std::string(kEmptyLargeImage) : item->m_sLargeImage.AsChar());

  // Consumables are used; artifacts with a cool-down are activated.
  if (category != kConsumable && !(category == kArtifact && item->m_fCooldownTimer > 0.0f)) {
    HideUseButton();
    return;
  }
  SetVisible(m_pUseButton, true);
  SetEnabled(m_pUseButton, true);
  if (category == kConsumable) {
    SetUseTexts(Text("str_INVENTORY_USE"));
  } else {
    const int id = CollectableIdOf(item->m_sScreenName);
    ArtifactManager* artifacts = ArtifactManager::GetInstance();
    // An id of 0, when the script cannot tell, skips the cool-down check and offers activation.
    if (id > 0 && artifacts->IsArtifactInCooldown(id)) {
      const float t = artifacts->GetArtifactCooldownTime(id);
      // The time is split into minutes and seconds: t = 125.5 gives 2 minutes and floor(125.5 -
      // 120) = 5 seconds.
      const int minutes = MathTools::SaturatedInt(std::floor(t * 0.016666668f));
      const int seconds = MathTools::SaturatedInt(std::floor(t - (float)minutes * 60.0f));
      SetEnabled(m_pUseButton, false);
      SetUseTexts(Format("str_INVENTORY_COOLDOWN", minutes, seconds));
      CeguiCompat::SetProperty(m_pUseText, "TextColours", "tl:FF000000 tr:FF000000 bl:FF000000 br:FF000000");
      CeguiCompat::SetProperty(m_pUseTextShadow, "TextColours", "tl:FFBCBCBC tr:FFBCBCBC bl:FFBCBCBC br:FFBCBCBC");
    } else {
      SetUseTexts(Text("str_INVENTORY_ACTIVATE"));
      CeguiCompat::SetProperty(m_pUseText, "TextColours", "tl:FF3C1917 tr:FF3C1917 bl:FF3C1917 br:FF3C1917");
      CeguiCompat::SetProperty(m_pUseTextShadow, "TextColours", "tl:FFF9BC66 tr:FFF9BC66 bl:FFF9BC66 br:FFF9BC66");
    }
  }
  // The button keeps the item's key for ButtonActivateClicked.
  SetUserString(m_pUseButton, CeguiCompat::ToGui(item->m_sKey.AsChar()));
}

// ---- handlers ------------------------------------------------------------------------------------------

bool FrameInventory::ShowItemAtCategoryClicked(const CEGUI::EventArgs& args) {
  const CEGUI::Window* window = EventWindow(args);
  if (!window) return false;
  // A tab change always starts at the first page.
  m_iTab = (int)window->getID();
  m_iPage = 0;
  UpdateCurrentCategory();
  SelectFirstItem();
  return true;
}

bool FrameInventory::ButtonScrollClicked(const CEGUI::EventArgs& args) {
  const CEGUI::Window* window = EventWindow(args);
  if (!window) return false;
  // The page stays within 0 to m_iPageCount - 1; a window with any other ID only makes the list
  // refresh.
  if (window->getID() == 0) {
    if (m_iPage >= 1) --m_iPage;
  } else if (window->getID() == 1) {
    if (m_iPage + 1 < m_iPageCount) ++m_iPage;
  }
  UpdateCurrentCategory();
  SelectFirstItem();
  return true;
}

bool FrameInventory::ItemClicked(const CEGUI::EventArgs& args) {
  CEGUI::Window* window = EventWindow(args);
  if (!window) return false;
  // Every slot is deselected first, so only the clicked one stays selected.
  for (auto& slot : m_slots) SetSelected(slot.first, false);
  SetSelected(window, true);
  UpdateSelectedItem(UserString(window));
  return true;
}

bool FrameInventory::ButtonActivateClicked(const CEGUI::EventArgs& args) {
  if (!EventWindow(args)) return false;
  GameSessionManager* session = Session();
  const std::string type = CeguiCompat::ToUtf8(UserString(m_pUseButton));
  // used is false when there is no session, the button has no key, or the session refuses. The
  // list is refreshed either way.
  const bool used = session && !type.empty() && session->UseCollectableByName(type.c_str());
  UpdateCurrentCategory();
  // Example: on the third and last page, using its only item leaves 2 pages, so 3 > 2 and the list
  // goes back to page 2 (index 1) and is listed again.
  if (m_iPage + 1 > m_iPageCount) {
    // The last item of the last page went: back to the page before.
    m_iPage = m_iPageCount > 0 ? m_iPageCount - 1 : 0;
    UpdateCurrentCategory();
  }
  // The details then show the item of whichever slot is still marked as selected, so counts
  // changed by the use show up.
  for (auto& slot : m_slots)
    if (IsSelected(slot.first)) UpdateSelectedItem(UserString(slot.first));
  return used;
}
