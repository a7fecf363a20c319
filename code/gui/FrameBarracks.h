// The recruiting screen of the stronghold's three unit buildings (basic, advanced
// and special; one class for all three). It shows the one unit type the building
// trains and the selected hero's three unit slots; the player hires a new unit of
// that type into a free slot, fills up a unit of that type that lost soldiers, or
// disbands a unit. Soldiers are raised by the building's spawner. The game is
// paused while the screen is open.
#pragma once

#include "gui/BaseWindow.h"

#include <cstdint>
#include <vector>

class HeroStats;
class HeroUnitRecord;
class PlayerStats;
class UnitBuildingSpawnerComponent;
class UnitEntity;
class UnitEntityTemplate;
class VisBaseEntity_cl;

namespace CEGUI {
class Window;
}

class FrameBarracks : public BaseWindow {
 public:
  static constexpr int SLOT_COUNT = 3;
  static constexpr int POWER_POINTS = 5;

  // One of the hero's unit places. The slot window's user data is the hero's unit
  // record shown in it (null for a free slot); its id is the slot's index.
  struct BarracksSlot {
    CEGUI::Window* window = nullptr;
    CEGUI::Window* icon = nullptr;
    CEGUI::Window* unitLabel = nullptr;
    CEGUI::Window* text = nullptr;
    CEGUI::Window* select = nullptr;
  };

  // type: WT_BASIC_UNIT_BUILDING, WT_ADVANCED_UNIT_BUILDING or WT_SPECIAL_UNIT_BUILDING.
  explicit FrameBarracks(WINDOW_TYPES type);
  // Withdraws the pause request.
  ~FrameBarracks() override;

  // Requests the pause, finds every widget, binds the clicks and shows the
  // building's unit. Without the building, its spawner or a widget it fails and
  // asks to be removed, withdrawing the pause.
  bool HookComponents() override;
  // Follows the hero selected in the world while the spawner is idle.
  void OnBeforeGUIUpdate() override;

  // The building's unit, its statistics and price; false without the building or
  // its spawner.
  bool ShowUnitInfo();
  // The statistics rows: damage and speed in points, toughness in hit points
  // (a point for each full hundred); at most five balls a row.
  void ShowPowerPoints(int damage, int speed, int hitPoints);
  // The hero's units in the slots.
  void UpdateSlots(HeroStats* hero);
  // The hire button, its texts and price for the chosen slot.
  void UpdateHireButton();

  // Click handlers; each reports the click handled only when it acted.
  bool OnHire(const CEGUI::EventArgs& args);
  bool OnSlotClicked(const CEGUI::EventArgs& args);
  bool OnSelectClicked(const CEGUI::EventArgs& args);
  bool OnDisband(const CEGUI::EventArgs& args);
  bool OnClose(const CEGUI::EventArgs& args);

  VisBaseEntity_cl* GetBuilding() const { return m_pBuilding; }
  UnitBuildingSpawnerComponent* GetSpawner() const { return m_pSpawner; }
  const UnitEntityTemplate* GetOfferedUnit() const { return m_pOfferedUnit; }
  UnitEntity* GetSelectedHeroUnit() const;
  int GetSoldiersToHire() const { return m_iSoldiersToHire; }
  // Full soldier count x price per soldier.
  int GetFullUnitPrice() const;
  int GetPricePerSoldier() const;
  const BarracksSlot& GetSlot(int i) const { return m_slots[(size_t)i]; }
  HeroUnitRecord* GetSlotRecord(int i) const;
  CEGUI::Window* GetHireButton() const { return m_pHireButton; }
  CEGUI::Window* GetDisbandPanel() const { return m_pDisbandPanel; }
  CEGUI::Window* GetDisbandButton() const { return m_pDisbandButton; }
  CEGUI::Window* GetCostLabel() const { return m_pCostLabel; }
  CEGUI::Window* GetPowerPoint(int row, int i) const;

  // The building entity's key for a frame kind ("" for other kinds).
  static const char* BuildingKey(WINDOW_TYPES type);

 private:
  bool HookWidgets();
  // The soldier count of a full unit of the building's type.
  int FullCount() const;
  // The record shows a unit of the building's own type.
  bool IsOfferedType(const HeroUnitRecord* record) const;
  // Soldiers present in the unit of the record (in the scene, else as recorded).
  int SoldiersIn(const HeroUnitRecord* record) const;
  // The first slot whose select button is selected; -1 when none.
  int ChosenSlot() const;
  // With fewer than two units led, the first free slot is chosen.
  void ChooseFirstFreeSlot();
  void SetHireColours(bool enabled);
  void SetHireLabels(const char* key);
  void SetCost(int price);
  // The hero's unit of the slot leaves him: its soldiers go home and its record
  // is freed; the slot forgets it.
  bool DisbandSlot(int slot);
  int SlotOf(const CEGUI::EventArgs& args) const;

  CEGUI::Window* m_pHeader = nullptr;
  CEGUI::Window* m_pUnitLabel = nullptr;
  CEGUI::Window* m_pDescriptionLabel = nullptr;
  CEGUI::Window* m_pCostLabel = nullptr;
  CEGUI::Window* m_pHireLabel = nullptr;
  CEGUI::Window* m_pUnitImage = nullptr;
  CEGUI::Window* m_pDisbandPanel = nullptr;
  CEGUI::Window* m_pDisbandButton = nullptr;
  CEGUI::Window* m_pHireButton = nullptr;
  std::vector<CEGUI::Window*> m_powerPoints[3];
  CEGUI::Window* m_pUnitSizeLabel = nullptr;
  CEGUI::Window* m_pUnitPriceLabel = nullptr;
  std::vector<BarracksSlot> m_slots;
  VisBaseEntity_cl* m_pBuilding = nullptr;
  UnitBuildingSpawnerComponent* m_pSpawner = nullptr;
  UnitEntityTemplate* m_pOfferedUnit = nullptr;
  // Kept by unique id: the unit may leave the scene while the screen is open.
  int64_t m_iSelectedHeroUnit = 0;
  PlayerStats* m_pPlayerStats = nullptr;
  int m_iSoldiersToHire = 0;
};
