// The alchemist's building: the potions of the campaign down the left, the chosen
// potion with up to four ingredients (each named, and marked when the player holds
// it) on the right, and the brew button, open only while every ingredient is held.
// Brewing hands the potion to the player and spends one of each ingredient. The game
// is paused while the frame is open.
#pragma once

#include "gui/BaseWindow.h"

#include <utility>
#include <vector>

struct Potion;

class FrameAlchemist : public BaseWindow {
 public:
  static constexpr int kPotionRows = 6;
  static constexpr int kIngredientSlots = 4;
  // Progress value of the potions brewed.
  static constexpr int kPotionsBrewedAchievement = 38;

  FrameAlchemist();
  // Withdraws the pause request.
  ~FrameAlchemist() override;

  // The frame opens even when a widget is missing: true whenever the layout loaded.
  bool Init() override;
  // Pause, widgets and handlers, the opening sound, the potion list, the first
  // potion chosen and the alchemist's tutorial. False without the close button.
  bool HookComponents() override;

  // Shows the potion of that index of the campaign's list; an index outside it,
  // or a potion whose item is unknown, empties the pane and leaves brewing shut.
  void SelectPotion(int index);
  int GetSelectedPotion() const { return m_iSelected; }
  CEGUI::Window* GetBrewButton() const { return m_pBrewButton; }

  // Brews the chosen potion: refused unless every ingredient is held; the
  // ingredients are spent and the brew counted only when the player took the potion.
  bool MakePotionClicked(const CEGUI::EventArgs& args);

 private:
  bool PotionRowClicked(const CEGUI::EventArgs& args);
  bool ArrowClicked(const CEGUI::EventArgs&) { return true; }
  void FillPotionList();
  // Texts emptied, picture and ingredients hidden, brewing shut.
  void ClearPane();
  void SetBrewEnabled(bool enabled);
  void ColourRowLabels();
  // Held items cover every ingredient (an ingredient named twice needs two).
  static bool HoldsIngredients(const Potion& potion);

  std::vector<std::pair<CEGUI::Window*, CEGUI::Window*>> m_ingredients;  // slot, its mark
  std::vector<CEGUI::Window*> m_rows;
  CEGUI::Window* m_pHeader = nullptr;
  CEGUI::Window* m_pSubHeader = nullptr;
  CEGUI::Window* m_pDescription = nullptr;
  CEGUI::Window* m_pPicture = nullptr;
  CEGUI::Window* m_pAlchemistText = nullptr;
  CEGUI::Window* m_pBrewButton = nullptr;
  int m_iSelected = -1;
};
