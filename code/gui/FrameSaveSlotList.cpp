// The slot list shared by the load and save screens.
#include "gui/FrameSaveSlotList.h"

#include "Managers/LocalizationTable.h"
#include "Managers/SaveGameManager.h"
#include "engine/base/VisFile.h"
#include "gui/CeguiCompat.h"
#include "gui/GUIManager.h"

#include <CEGUI/CEGUI.h>

using CeguiCompat::ToGui;
using CeguiCompat::Try;

// Shown for a slot without a save, and when a preview file fails to load as an image.
const char* const FrameSaveSlotList::kEmptyPreview = "set:GUI_Window_01 image:LoadEmptyWindow";
// Names the image inside the imageset that LoadPreview rebuilds for each selection. Its set name
// must stay equal to kPreviewImageset.
const char* const FrameSaveSlotList::kPreviewImage = "set:PreviewScreenShot image:full_image";
const char* const FrameSaveSlotList::kSelectionBrush = "MenuElements_01/ListboxSelection";

namespace {

// Destroyed and recreated under this name on every preview load. It must match the set in
// kPreviewImage.
const char* const kPreviewImageset = "PreviewScreenShot";
const char* const kGrey = "tl:FF6B6B6B tr:FF6B6B6B bl:FF6B6B6B br:FF6B6B6B";
const char* const kGold = "tl:FFF9BC66 tr:FFF9BC66 bl:FFF9BC66 br:FFF9BC66";

CEGUI::String Text(const char* key) { return LocalizationTable::GetInstance()->GetText(key); }
// The numbered form puts the slot number into the localized text.
CEGUI::String Text(const char* key, int number) { return LocalizationTable::GetInstance()->GetText(key, number); }

}  // namespace

FrameSaveSlotList::FrameSaveSlotList(WINDOW_TYPES type, const char* layout, const Markup& markup)
    : BaseWindow(type, layout), m_markup(markup) {}

// Any hero number other than 1, 2 or 3 gives an empty image name, which clears the portrait.
const char* FrameSaveSlotList::HeroPortrait(int hero) {
  switch (hero) {
    case 1:
      return "set:UnitFaces_01 image:Player1Normal";
    case 2:
      // The second hero's face is the third picture of the set.
      return "set:UnitFaces_01 image:Player3Normal";
    case 3:
      return "set:UnitFaces_01 image:Player2Normal";
    default:
      return "";
  }
}

// A backslash before each '[' keeps CEGUI's markup parser from reading save-supplied text as tags.
// For example, "a[b" becomes "a\[b".
CEGUI::String FrameSaveSlotList::EscapeMarkup(const CEGUI::String& text) {
  CEGUI::String escaped;
  for (CEGUI::String::const_iterator it = text.begin(); it != text.end(); ++it) {
    if (*it == '[') escaped += '\\';
    escaped += *it;
  }
  return escaped;
}

bool FrameSaveSlotList::HookComponents() {
  // The base is hooked first. If it fails, no widgets are looked up.
  if (!BaseWindow::HookComponents()) return false;
  m_pBackButton = GetComponent("MenuLoad/Window/BtnBack");
  m_pLoadButton = GetComponent("MenuLoad/Window/BtnLoad");
  m_pSlotList = dynamic_cast<CEGUI::Listbox*>(GetComponent("MenuLoad/Window/SavesList"));
  m_pPreview = GetComponent("MenuLoad/Window/SaveImage");
  m_pCharacter = GetComponent("MenuLoad/Window/Character");
  m_pSaveInfo = GetComponent("MenuLoad/Window/SaveInfo");
  m_pCurrentMission = GetComponent("MenuLoad/Window/CurrentMission");
  m_pLoadButtonLabel = GetComponent("MenuLoad/Window/BtnLoad/text");

  using CEGUI::Event;
  // A missing button is tolerated. Only a failed bind aborts the hook.
  if (m_pBackButton &&
      !Bind(m_pBackButton, CEGUI::Window::EventMouseClick, Event::Subscriber(&FrameSaveSlotList::BackClicked, this)))
    return false;
  if (m_pLoadButton &&
      !Bind(m_pLoadButton, CEGUI::Window::EventMouseClick, Event::Subscriber(&FrameSaveSlotList::LoadClicked, this)))
    return false;
  if (m_pSlotList && !Bind(m_pSlotList, CEGUI::Listbox::EventSelectionChanged,
                           Event::Subscriber(&FrameSaveSlotList::SelectionChanged, this)))
    return false;
  // Filled on every hook, so the mode and the slot states are read afresh each time the screen
  // opens.
  FillList();
  return true;
}

void FrameSaveSlotList::SetText(CEGUI::Window* window, const CEGUI::String& text) {
  if (window) Try("slot list text", [&] { window->setText(text); });
}

void FrameSaveSlotList::SetButtonState(bool enabled) {
  if (m_pLoadButton) Try("load button", [&] { m_pLoadButton->setEnabled(enabled); });
  CeguiCompat::SetProperty(m_pLoadButtonLabel, "TextColours", enabled ? kGold : kGrey);
}

SaveSlotInfo& FrameSaveSlotList::SlotOf(const CEGUI::ListboxItem* item) {
  // The user data is the manager's SaveSlotInfo pointer set in FillList. Only items from FillList
  // may be passed here.
  return *static_cast<SaveSlotInfo*>(item->getUserData());
}

bool FrameSaveSlotList::HoldsSave(const CEGUI::ListboxItem* item) {
  return SaveGameManagerProto::GetInstance()->SlotExists(SlotOf(item));
}

CEGUI::ListboxItem* FrameSaveSlotList::SelectedItem() const {
  CEGUI::ListboxItem* item = nullptr;
  // Null when nothing is selected or the list is missing.
  if (m_pSlotList) Try("selected slot", [&] { item = m_pSlotList->getFirstSelectedItem(); });
  return item;
}

void FrameSaveSlotList::FillList() {
  // Runs first so that IsSaveMode reflects the mode subclasses set here before slots are filtered.
  BeforeFill();
  SetButtonState(false);
  CeguiCompat::SetProperty(m_pCharacter, "Image", "");
  if (m_pSlotList) {
    Try("empty slot list", [&] { m_pSlotList->resetList(); });
    SaveGameManagerProto* saves = SaveGameManagerProto::GetInstance();
    CEGUI::ListboxItem* first = nullptr;
    // Item ids are one-based slot numbers, while slot info is zero-based. For example, item 3 uses
    // GetSlotInfo(2).
    for (int slot = 1; slot <= SaveGameManagerProto::kSlotCount; ++slot) {
      SaveSlotInfo& info = saves->GetSlotInfo(slot - 1);
      // The slot info is refreshed before the existence test, so saves written since the last fill
      // count.
      saves->RefreshSlotInfo(info);
      // Load mode lists only occupied slots. Save mode lists free ones too.
      if (!saves->SlotExists(info) && !IsSaveMode()) continue;
      // Texted below, once the selection is known.
      auto* item = new CEGUI::ListboxTextItem("", (CEGUI::uint)slot, &info);
      // If the list did not take the item, it is still owned here and is deleted.
      if (!Try("add slot", [&] { m_pSlotList->addItem(item); })) {
        delete item;
        continue;
      }
      if (!first) first = item;
    }
    if (first) {
      RetextItems(first);
      // Selected quietly: the handler runs once, here.
      Try("select first slot", [&] {
        m_pSlotList->setMutedState(true);
        m_pSlotList->setItemSelectState(first, true);
        m_pSlotList->setMutedState(false);
      });
      // Because selection was muted, the handler is called directly, exactly once.
      SelectionChanged(CEGUI::WindowEventArgs(m_pSlotList));
    }
  }
  AfterFill();
}

void FrameSaveSlotList::RetextItems(const CEGUI::ListboxItem* selected) {
  if (!m_pSlotList) return;
  const Markup& m = m_markup;
  Try("slot texts", [&] {
    for (size_t i = 0; i < m_pSlotList->getItemCount(); ++i) {
      CEGUI::ListboxItem* item = m_pSlotList->getListboxItemFromIndex(i);
      // With a null selection, every item gets the unselected markup.
      const bool isSelected = item == selected;
      const int slot = (int)item->getID();
      const CEGUI::String head = ToGui(isSelected ? m.headSelected : m.head);
      // Free slots get text only in save mode. In load mode they are never listed.
      if (HoldsSave(item)) {
        item->setText(head + Text("str_OCCUPIED_SAVE_SLOT_SLOT", slot) + ToGui(isSelected ? m.tailSelected : m.tail) +
                      EscapeMarkup(ToGui(SlotOf(item).m_sDateText.AsChar())));
      } else if (IsSaveMode()) {
        item->setText(head + Text("str_FREE_SAVE_SLOT", slot) + ToGui(m.freeTail));
      }
    }
    // Tells the listbox that item texts changed, so it updates its layout.
    m_pSlotList->handleUpdatedItemData();
  });
}

bool FrameSaveSlotList::SelectionChanged(const CEGUI::EventArgs&) {
  CEGUI::ListboxItem* item = SelectedItem();
  // With no selection, the details are cleared and every item is retexted as unselected.
  if (!item) {
    ShowEmptyState();
    RetextItems(nullptr);
    return true;
  }
  RetextItems(item);
  Try("selection brush", [&] { item->setSelectionBrushImage(kSelectionBrush); });
  const SaveSlotInfo& info = SlotOf(item);
  // For a free slot, ShowEmptyState leaves the button enabled in save mode.
  if (!HoldsSave(item)) {
    ShowEmptyState();
    return true;
  }

  // A failed preview leaves the previous picture or the empty image, depending on where
  // LoadPreview stopped.
  LoadPreview(m_pPreview, info);
  SetButtonState(true);
  const Markup& m = m_markup;
  const int slot = (int)item->getID();
  SetText(m_pSaveInfo, ToGui(m.infoHead) + Text("str_OCCUPIED_SAVE_SLOT_SLOT", slot) + ToGui(m.secondLine) +
                           EscapeMarkup(ToGui(info.m_sDateText.AsChar())));
  CEGUI::String mission = ToGui(m.missionHead) + Text("str_SAVED_MISSION") + ToGui(m.secondLine);
  // The mission name is a localisation key; a name the table lacks is shown as it stands.
  if (!info.m_sMissionName.IsEmpty()) mission += EscapeMarkup(Text(info.m_sMissionName.AsChar()));
  SetText(m_pCurrentMission, mission);
  Try("show slot texts", [&] {
    if (m_pSaveInfo) m_pSaveInfo->show();
    if (m_pCurrentMission) m_pCurrentMission->show();
  });
  CeguiCompat::SetProperty(m_pCharacter, "Image", HeroPortrait(info.m_iHero));
  // Set only for occupied slots. Selecting a free slot keeps the previous value.
  m_iSelectedSlot = slot;
  return true;
}

void FrameSaveSlotList::ShowEmptyState() {
  CeguiCompat::SetProperty(m_pPreview, "Image", kEmptyPreview);
  // A free slot can be saved into: in save mode the button stays usable.
  SetButtonState(IsSaveMode());
  CeguiCompat::SetProperty(m_pCharacter, "Image", "");
  Try("hide slot texts", [&] {
    if (m_pSaveInfo) m_pSaveInfo->hide();
    if (m_pCurrentMission) m_pCurrentMission->hide();
  });
}

bool FrameSaveSlotList::LoadPreview(CEGUI::Window* preview, const SaveSlotInfo& info) {
  // A missing path or file returns false without touching the window, so the preview shown before
  // stays.
  if (!preview || info.m_sThumbnailPath.IsEmpty() || !VFileHelper::ExistsFile(info.m_sThumbnailPath.AsChar()))
    return false;
  // A picture the game would not have written is never decoded (its header may ask
  // for gigabytes): it counts as no preview, so the one shown before stays.
  if (!SaveGameManagerProto::IsPreviewAcceptable(info.m_sThumbnailPath.AsChar())) {
    Vision::Error.Warning("Preview \"%s\" is not a picture of the game's preview size: not shown",
                          info.m_sThumbnailPath.AsChar());
    return false;
  }
  // The window lets go of the picture before the picture goes.
  CeguiCompat::SetProperty(preview, "Image", "");
  // The old imageset is destroyed so the name can be created again from the new file.
  if (CeguiCompat::IsImagesetDefined(kPreviewImageset)) CeguiCompat::DestroyImageset(kPreviewImageset);
  if (!CeguiCompat::CreateImagesetFromFile(kPreviewImageset, info.m_sThumbnailPath.AsChar(), "absolute")) {
    // A picture that does not decode shows as no picture.
    CeguiCompat::SetProperty(preview, "Image", kEmptyPreview);
    return false;
  }
  // Reached only when the imageset was created from this slot's file.
  CeguiCompat::SetProperty(preview, "Image", kPreviewImage);
  return true;
}
