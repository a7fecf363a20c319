// The ship yard of a town or the stronghold: the player's own ships and the ships
// for sale here, with buying, unlocking, selling, repairing and choosing the ship
// to sail; and, for the ship looked at, the catalogues of upgrades (the toolbox in
// front) and special weapons and the town's colour scheme. The game is paused
// while it is open.
#pragma once

#include "gui/BaseWindow.h"
#include "gui/ShipYardItem.h"

#include <string>
#include <vector>

class ShipStats;

class FrameShipYard : public BaseWindow {
 public:
  static const int kRowCount = 6;
  enum Tab { TAB_INFO = 0, TAB_UPGRADES = 1, TAB_WEAPONS = 2, TAB_SCHEME = 3 };

  FrameShipYard();
  // Withdraws the pause request and forgets the yard's selection in the session.
  ~FrameShipYard() override;

  bool HookComponents() override;
  // The condition bar and the blueprint counter while the yard is shown.
  void OnBeforeGUIUpdate() override;

  // ---- the ship list and the information tab ----
  // Own ships (the active one first) or the ships for sale here.
  void ShowOwnShips();
  void ShowShipsForSale();
  bool IsForSaleMode() const { return m_bForSale; }
  // Row 0..5 of the list; a row without a ship changes nothing.
  void SelectRow(int row);
  bool ScrollUp();
  bool ScrollDown();
  // Own-ship mode only: the selected ship becomes the one the player sails.
  bool MakeSelectedShipActive();
  void ShowTab(int tab);
  int GetTab() const { return m_iTab; }
  // Sells an own ship, unlocks a locked offer for blueprints or buys an offer;
  // false when refused.
  bool BuyShip();
  bool RepairShip();

  // ---- the catalogues and the colour scheme ----
  // The item of the shown catalogue pane (upgrades when that pane is shown, else
  // weapons) bought for the selected ship; false when refused.
  bool BuyCurrentItem();
  bool UnlockCurrentUpgrade();
  bool UnlockCurrentWeapon();
  void StepUpgrade(int step);
  void StepWeapon(int step);
  bool BuyColorScheme();

  ShipStats* GetSelectedShip() const { return m_pSelectedShip; }
  ShipStats* GetActiveShip() const { return m_pActiveShip; }
  const std::vector<ShipStats*>& GetShipsForSaleHere() const { return m_shipsForSale; }
  const std::vector<ShipYardItem>& GetUpgradeCatalogue() const { return m_upgrades; }
  const std::vector<ShipYardItem>& GetWeaponCatalogue() const { return m_weapons; }
  int GetUpgradeIndex() const { return m_iUpgradeIndex; }
  int GetWeaponIndex() const { return m_iWeaponIndex; }
  int GetRepairPrice() const { return m_iRepairPrice; }
  int GetOfferedScheme() const { return m_iScheme; }
  int GetSchemePrice() const { return m_iSchemePrice; }
  int GetScrollOffset() const { return m_iOffset; }
  int GetSelectedIndex() const { return m_iSelectedIndex; }

  // The power-ball marks of a rating (0 to 5) as markup.
  static std::string RatingMarks(float rating);

  // Event handlers of the layout.
  bool OnBuyShipClicked(const CEGUI::EventArgs& args);
  bool OnRepairClicked(const CEGUI::EventArgs& args);
  bool OnScrollUp(const CEGUI::EventArgs& args);
  bool OnScrollDown(const CEGUI::EventArgs& args);
  bool OnRowActivated(const CEGUI::EventArgs& args);
  bool OnRowSelectClicked(const CEGUI::EventArgs& args);
  bool OnShipIconClicked(const CEGUI::EventArgs& args);
  bool OnTabActivated(const CEGUI::EventArgs& args);
  bool OnYourShipsActivated(const CEGUI::EventArgs& args);
  bool OnShipsForSaleActivated(const CEGUI::EventArgs& args);
  bool OnBuyItemClicked(const CEGUI::EventArgs& args);
  bool OnUpgradeLeft(const CEGUI::EventArgs& args);
  bool OnUpgradeRight(const CEGUI::EventArgs& args);
  bool OnWeaponLeft(const CEGUI::EventArgs& args);
  bool OnWeaponRight(const CEGUI::EventArgs& args);
  bool OnUnlockUpgradeClicked(const CEGUI::EventArgs& args);
  bool OnUnlockWeaponClicked(const CEGUI::EventArgs& args);
  bool OnBuySchemeClicked(const CEGUI::EventArgs& args);
  bool OnTradeButtonEnters(const CEGUI::EventArgs& args);
  bool OnTradeButtonLeaves(const CEGUI::EventArgs& args);
  bool OnTradeButtonStateChanged(const CEGUI::EventArgs& args);

 private:
  // The own-ship list: the active ship, then the player's other ships of his nation.
  std::vector<ShipStats*> OwnShipList() const;
  void SetSelectedShip(ShipStats* ship);
  void ResetView();
  void HidePanes();
  void UpdateArrows();
  void UpdateShipList();
  void UpdateTabButtons();
  void UpdateInfoPane();
  void UpdateRepairButton();
  void SetClerkText(const char* key);

  void BuildCatalogues();
  void BuildShipsForSale();
  void UpdateUpgradePane();
  void UpdateWeaponPane();
  void UpdateSchemePane();
  // The common part of the two catalogue panes.
  void UpdateCataloguePane(const char* pane, const std::vector<ShipYardItem>& items, int index);
  bool OwnsItem(const ShipYardItem& item) const;
  bool Unlock(std::vector<ShipYardItem>& items, int index);
  bool BuyToolbox(const ShipYardItem& item);
  bool BuyUpgrade(const ShipYardItem& item);
  bool BuyWeapon(const ShipYardItem& item);
  bool IsPaneShown(const char* pane);

  CEGUI::Window* m_tabs[4] = {};
  CEGUI::Window* m_rows[kRowCount] = {};
  CEGUI::Window* m_rowIcons[kRowCount] = {};
  CEGUI::Window* m_rowSelects[kRowCount] = {};
  CEGUI::Window* m_pButtonUp = nullptr;
  CEGUI::Window* m_pButtonDown = nullptr;
  CEGUI::Window* m_panes[4] = {};
  CEGUI::Window* m_pConditionBG = nullptr;
  CEGUI::Window* m_pConditionBar = nullptr;
  CEGUI::Window* m_pShipIcon = nullptr;
  CEGUI::Window* m_pRepairButton = nullptr;
  CEGUI::Window* m_pBuyButton = nullptr;
  CEGUI::Window* m_pClerkText = nullptr;
  CEGUI::Window* m_pYourShips = nullptr;
  CEGUI::Window* m_pShipsForSale = nullptr;
  CEGUI::Window* m_pBlueprintCount = nullptr;
  CEGUI::Window* m_pMoney = nullptr;
  CEGUI::Window* m_pSchemeBackground = nullptr;

  ShipStats* m_pActiveShip = nullptr;
  ShipStats* m_pSelectedShip = nullptr;
  std::vector<ShipYardItem> m_upgrades;
  std::vector<ShipYardItem> m_weapons;
  std::vector<ShipStats*> m_shipsForSale;
  int m_iRepairPrice = 0;
  int m_iUpgradeIndex = 0;
  int m_iWeaponIndex = 0;
  int m_iOffset = 0;
  int m_iSelectedIndex = 0;
  int m_iScheme = 0;
  int m_iSchemePrice = 50;
  int m_iTab = TAB_INFO;
  bool m_bForSale = false;
};
