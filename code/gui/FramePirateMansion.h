// A faction's mansion: the leader, the player's reputation with the faction as a
// bar (with what the chosen mission would add), and up to six of the faction's
// missions to read and accept. At full reputation a page of thanks shows instead.
// Opening it marks the town's mansion as visited; the game is paused while it is open.
#pragma once

#include "gui/BaseWindow.h"

#include <vector>

struct MissionData;

class FramePirateMansion : public BaseWindow {
 public:
  static constexpr int kMissionButtons = 6;

  FramePirateMansion();
  // Withdraws the pause request.
  ~FramePirateMansion() override;

  bool HookComponents() override;
  // Keeps the chosen mission on show (the accept button shut when it is gone).
  void OnBeforeGUIUpdate() override;
  void UpdateMissionButtons();

  // The town's faction whose mansion this is.
  int GetFaction() const { return m_iFaction; }
  int GetSelectedMission() const { return m_iSelectedMission; }
  CEGUI::Window* GetAcceptButton() const { return m_pAcceptButton; }
  // Accepts the chosen mission; refused when there is none.
  bool AcceptClicked(const CEGUI::EventArgs& args);

 private:
  bool MissionActivated(const CEGUI::EventArgs& args);
  bool AcceptDisabled(const CEGUI::EventArgs& args);
  bool AcceptEnabled(const CEGUI::EventArgs& args);
  void FillFactionPage();
  void ShowMission(const MissionData& mission);
  std::vector<MissionData> Missions() const;
  // A faction the world does not know counts as no reputation at all.
  float Reputation() const;

  CEGUI::Window* m_pAcceptButton = nullptr;
  CEGUI::Window* m_pBar = nullptr;
  CEGUI::Window* m_pBarAddition = nullptr;
  CEGUI::Window* m_pHeader = nullptr;
  CEGUI::Window* m_pLeader = nullptr;
  CEGUI::Window* m_pSubHeaderText = nullptr;
  CEGUI::Window* m_pMissionPane = nullptr;
  CEGUI::Window* m_pFullReputation = nullptr;
  CEGUI::Window* m_pFullReputationImage = nullptr;
  CEGUI::Window* m_pFullReputationText = nullptr;
  std::vector<CEGUI::Window*> m_buttons;
  int m_iSelectedMission = 0;
  int m_iFaction = 0;
};
