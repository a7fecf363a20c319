// The inventory: the items the player carries in four tabs (artifacts,
// consumables, ingredients, collectables), eight a page, with the selected item's
// texts and picture; consumables are used and timed artifacts activated from here.
// It also owns the close handler that the building screens share.
#pragma once

#include "gui/BaseWindow.h"

#include <CEGUI/String.h>

#include <utility>
#include <vector>

class FrameInventory : public BaseWindow {
 public:
  static constexpr int kSlots = 8;

  FrameInventory();
  // Withdraws the pause request.
  ~FrameInventory() override;

  // The base's Init; the frame counts as made whatever it answers.
  bool Init() override;
  // Requests the pause, slides in, finds and binds the widgets (false when a
  // binding fails), then InitFrame.
  bool HookComponents() override;

  // The shared close handler: closes the open frame whose layout holds the event's
  // window. Always true, so the click is taken.
  static bool CloseClicked(const CEGUI::EventArgs& args);
  // Closes that frame: it stops being the current frame and the open frame of its
  // kind goes after the GUI update. Nothing before the GUI has started.
  static bool CloseFrame(BaseWindow* frame);

  // The artifacts tab on its first page, first slot selected.
  void InitFrame();
  // The list of the current tab on the current page (any other tab starts over).
  void UpdateCurrentCategory();
  // Shows the item kept under that name; an unknown name shows the empty state.
  void UpdateSelectedItem(const CEGUI::String& type);
  void SelectFirstItem();

  int GetPage() const { return m_iPage; }
  int GetPageCount() const { return m_iPageCount; }
  int GetTab() const { return m_iTab; }

  bool ShowItemAtCategoryClicked(const CEGUI::EventArgs& args);
  bool ButtonActivateClicked(const CEGUI::EventArgs& args);
  bool ButtonScrollClicked(const CEGUI::EventArgs& args);
  bool ItemClicked(const CEGUI::EventArgs& args);

 private:
  // The items of one category (the template's item type) in inventory order,
  // listed on the current page.
  void ListCategory(int category);
  void UpdateScrollButtons();
  // The item texts, the use button and the notice for "no item".
  void ShowEmptyItem();
  void HideUseButton();
  void SetUseTexts(const CEGUI::String& text);

  CEGUI::Window* m_pName = nullptr;
  CEGUI::Window* m_pCategory = nullptr;
  CEGUI::Window* m_pImage = nullptr;
  CEGUI::Window* m_pDescription = nullptr;
  CEGUI::Window* m_pUseButton = nullptr;
  CEGUI::Window* m_pUseText = nullptr;
  CEGUI::Window* m_pUseTextShadow = nullptr;
  CEGUI::Window* m_pAmount = nullptr;
  CEGUI::Window* m_pEmpty = nullptr;
  // Slot radio button and its count label.
  std::vector<std::pair<CEGUI::Window*, CEGUI::Window*>> m_slots;
  CEGUI::Window* m_pScrollLeft = nullptr;
  CEGUI::Window* m_pScrollRight = nullptr;
  CEGUI::Window* m_pPageLabel = nullptr;
  CEGUI::Window* m_pTabs[4] = {};
  int m_iPage = 0;
  int m_iPageCount = 0;
  int m_iTab = 0;
};
