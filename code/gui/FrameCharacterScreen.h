// The character screen: the player's hero with name, reputation, damage, speed and
// toughness as rows of power balls, the active and learned skills, portrait or
// character text, level badges and the progress to the next level. With pending
// level-ups a sub-menu offers the skills still to learn; Assign teaches the one
// picked and uses up a level-up.
#pragma once

#include "gui/BaseWindow.h"

#include "engine/base/VString.h"

#include <utility>
#include <vector>

class FrameCharacterScreen : public BaseWindow {
 public:
  static constexpr int kBalls = 20;
  // Only the first fifteen balls of a row show a value.
  static constexpr int kShownBalls = 15;
  static constexpr int kSkillSlots = 6;
  static constexpr int kBadges = 15;
  static constexpr int kSubMenuSlots = 6;

  explicit FrameCharacterScreen(WINDOW_TYPES type = WT_CHARACTER_SCREEN);
  // Withdraws the pause request.
  ~FrameCharacterScreen() override;

  // Requests the pause, slides in, finds and binds the widgets (false when a
  // binding fails), then UpdateScreen.
  bool HookComponents() override;
  // Only while the screen is shown.
  void OnBeforeGUIUpdate() override;

  // Fills everything from the player's record.
  void UpdateScreen();
  // The active skill in slot 0 and the learned skills in slots 1 to 5; the active
  // skill's description when it is there.
  void RefreshSkills();
  // Shows the sub-menu with the skills still to learn, from the offset on.
  void LevelUp();

  int GetSubMenuOffset() const { return m_iSubMenuOffset; }

  bool SkillSelected(const CEGUI::EventArgs& args);
  bool HelpClicked(const CEGUI::EventArgs& args);
  bool ScrollClicked(const CEGUI::EventArgs& args);
  bool AvailableSkillClicked(const CEGUI::EventArgs& args);
  bool AssignClicked(const CEGUI::EventArgs& args);
  bool AssignCloseClicked(const CEGUI::EventArgs& args);

 private:
  // A row of balls for a value of whole and half points.
  void ShowBalls(std::vector<CEGUI::Window*>& balls, float value);
  void ShowActiveSkillDescription();
  void ShowDescription(const VString& titleKey, const VString& descriptionKey);

  CEGUI::Window* m_pName = nullptr;
  CEGUI::Window* m_pReputationBar = nullptr;
  std::vector<CEGUI::Window*> m_damageBalls;
  std::vector<CEGUI::Window*> m_speedBalls;
  std::vector<CEGUI::Window*> m_toughnessBalls;
  std::vector<CEGUI::Window*> m_skillSlots;
  CEGUI::Window* m_pDescriptionTitle = nullptr;
  CEGUI::Window* m_pDescriptionText = nullptr;
  CEGUI::Window* m_pCharacterImage = nullptr;
  CEGUI::Window* m_pHelpButton = nullptr;
  CEGUI::Window* m_pCharacterText = nullptr;
  std::vector<CEGUI::Window*> m_badges;
  CEGUI::Window* m_pNextBadgeBar = nullptr;
  CEGUI::Window* m_pSubMenu = nullptr;
  CEGUI::Window* m_pButtonUp = nullptr;
  CEGUI::Window* m_pButtonDown = nullptr;
  // Slot window and its icon.
  std::vector<std::pair<CEGUI::Window*, CEGUI::Window*>> m_subMenuSlots;
  int m_iSubMenuOffset = 0;
  CEGUI::Window* m_pAssignWindow = nullptr;
  CEGUI::Window* m_pAssignIcon = nullptr;
  CEGUI::Window* m_pAssignTitle = nullptr;
  CEGUI::Window* m_pAssignDescription = nullptr;
  CEGUI::Window* m_pAssignButton = nullptr;
  CEGUI::Window* m_pAssignClose = nullptr;
};
