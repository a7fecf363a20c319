// The faction mansion frame.
#include "gui/FramePirateMansion.h"

#include "Managers/LocalizationTable.h"
#include "Managers/SoundManager.h"
#include "Managers/TownManager.h"
#include "Managers/TutorialManager.h"
#include "Missions/MissionManager.h"
#include "core/GameManager.h"
#include "entities/Nation.h"
#include "gui/CeguiCompat.h"
#include "gui/HudWidgets.h"
#include "gui/FrameCloser.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using CeguiCompat::Try;

namespace {

using HudWidgets::SetEnabled;
using HudWidgets::SetVisible;
void SetText(CEGUI::Window* window, const CEGUI::String& text) { HudWidgets::SetGuiText(window, text); }

// The accept caption exists as two windows, Text and Text1. ShowMission writes the same string to
// both, so they never show different captions.
const char kAcceptText[] = "PirateMansion/Window/Default/AcceptButton/Text";
const char kAcceptText1[] = "PirateMansion/Window/Default/AcceptButton/Text1";

// What the mansion of each pirate faction shows.
struct FactionPage {
  // Compared with the current town's sceneType, which HookComponents stores in m_iFaction, to pick
  // this page.
  int faction;
  const char* header;
  const char* subHeader;
  const char* leader;
  const char* fullReputationImage;
  const char* fullReputationText;
};

// Only these three faction numbers have a page. For any other number, FillFactionPage falls back
// to generic texts and this array's first leader image, and it leaves the full-reputation page as
// the layout made it.
const FactionPage kFactionPages[] = {
    {2, "str_MANSION_MANSION", "str_MANSION_REPUTATION", "set:BuildingCharacters_01 image:LeaderPirate",
     "set:FactionImages image:Pirate", "str_MANSION_REPUTATION"},
    {3, "str_CORSAIR_MANSION", "str_MANSION_REPUTATION_CORSAIR", "set:BuildingCharacters_01 image:LeaderCorsair",
     "set:FactionImages image:Corsair", "str_MANSION_REPUTATION_CORSAIR"},
    {4, "str_BUCCANEER_MANSION", "str_MANSION_REPUTATION_BUCCANEER", "set:BuildingCharacters_01 image:LeaderBuccaneer",
     "set:FactionImages image:Buccaneer", "str_MANSION_REPUTATION_BUCCANEER"},
};

CEGUI::String Text(const char* key) { return LocalizationTable::GetInstance()->GetText(key); }

// The width is clamped to 0..1, so reputation 0.8 plus a reward of 0.3 gives a full bar of 1.0,
// not 1.1. It is written only when it differs, because ShowMission calls this on every GUI update.
void SetWidth(CEGUI::Window* bar, float relative) {
  const CEGUI::UDim width(std::clamp(relative, 0.0f, 1.0f), 0.0f);
  if (bar && bar->getWidth() != width) Try("reputation bar", [&] { bar->setWidth(width); });
}

// The first two children of the accept button carry its text and its shadow.
void ColourAcceptTexts(const CEGUI::EventArgs& args, const char* text, const char* shadow) {
  // The cast relies on these being EventEnabled and EventDisabled handlers, whose args carry the
  // window. A button with fewer than two children just has fewer texts coloured.
  const CEGUI::Window* button = static_cast<const CEGUI::WindowEventArgs&>(args).window;
  if (!button) return;
  const size_t children = button->getChildCount();
  if (children > 0) CeguiCompat::SetProperty(button->getChildAtIdx(0), "TextColours", text);
  if (children > 1) CeguiCompat::SetProperty(button->getChildAtIdx(1), "TextColours", shadow);
}

}  // namespace

FramePirateMansion::FramePirateMansion() : BaseWindow(WT_PIRATE_MANSION, "PirateMansion.layout") {}

// Pairs with RequestPause(true) in HookComponents, so the pause lasts exactly as long as the
// frame.
FramePirateMansion::~FramePirateMansion() { RequestPause(false); }

bool FramePirateMansion::HookComponents() {
  RequestPause(true);
  SetSlideIn(0.4f);
  // The list is cleared so a second hook does not append to it. A missing button is still pushed
  // as null, which keeps entry k lined up with widget "Mission<k>" and with its CustomID.
  m_buttons.clear();
  for (int i = 0; i < kMissionButtons; ++i) {
    CEGUI::Window* button = GetComponent("PirateMansion/SubMenu/Mission" + std::to_string(i));
    m_buttons.push_back(button);
    if (!button) continue;
    // CustomID holds the button's index into the mission list, not a mission id. MissionActivated
    // parses it back and looks it up in the list as it stands at click time.
    Try("mission id", [&] { button->setUserString("CustomID", std::to_string(i).c_str()); });
    Bind(button, CEGUI::Window::EventActivated,
         CEGUI::Event::Subscriber(&FramePirateMansion::MissionActivated, this));
  }

  // A failed bind of the close or accept button aborts the hook, whereas missing mission buttons
  // were skipped above.
  if (!Bind("PirateMansion/Window/Close", CEGUI::PushButton::EventClicked, FrameCloser::Subscriber(this)))
    return false;
  m_pAcceptButton = GetComponent("PirateMansion/Window/Default/AcceptButton");
  if (!Bind(m_pAcceptButton, CEGUI::PushButton::EventClicked,
            CEGUI::Event::Subscriber(&FramePirateMansion::AcceptClicked, this)) ||
      !Bind(m_pAcceptButton, CEGUI::Window::EventDisabled,
            CEGUI::Event::Subscriber(&FramePirateMansion::AcceptDisabled, this)) ||
      !Bind(m_pAcceptButton, CEGUI::Window::EventEnabled,
            CEGUI::Event::Subscriber(&FramePirateMansion::AcceptEnabled, this)))
    return false;
  // The accept button starts disabled. UpdateMissionButtons and ShowMission below decide whether
  // it becomes usable.
  Try("accept button", [&] { m_pAcceptButton->setEnabled(false); });
  m_pBar = GetComponent("PirateMansion/Window/Default/Reputation/BG/Bar/BarImage");
  m_pBarAddition = GetComponent("PirateMansion/Window/Default/Reputation/BG/Bar/BarImageAddition");
  m_pHeader = GetComponent("PirateMansion/Window/Default/Header");
  m_pLeader = GetComponent("PirateMansion/Window/Default/FactionCharacter");
  m_pSubHeaderText = GetComponent("PirateMansion/Window/Default/SubHeader2/Text");
  m_pMissionPane = GetComponent("PirateMansion/Window/Default");
  m_pFullReputation = GetComponent("PirateMansion/Window/FullReputation");
  m_pFullReputationImage = GetComponent("PirateMansion/Window/FullReputation/Image");
  m_pFullReputationText = GetComponent("PirateMansion/Window/FullReputation/SubHeader/Text");

  TownManager* towns = TownManager::GetInstance();
  // The town's sceneType serves as the faction number. It selects the page in FillFactionPage and
  // the nation in Reputation.
  m_iFaction = towns->GetCurrentTownInfo().sceneType;
  FillFactionPage();

  // Reputation at or above 1.0 swaps the mission pane for the full-reputation page. For example,
  // 0.99 still shows the missions.
  const bool full = Reputation() >= 1.0f;
  SetVisible(m_pMissionPane, !full);
  SetVisible(m_pFullReputation, full);
  CEGUI::Window* front = full ? m_pFullReputation : m_pMissionPane;
  if (front) Try("mansion page", [&] { front->moveToFront(); });

  // The first mission is preselected by id, so a fresh frame always has a choice whenever any
  // mission exists.
  const std::vector<MissionData> missions = Missions();
  if (!missions.empty()) {
    SetText(GetComponent("PirateMansion/Window/Default/SubHeader"), Text(missions.front().name.AsChar()));
    SetText(GetComponent("PirateMansion/Window/Default/Description"), Text(missions.front().description.AsChar()));
    m_iSelectedMission = missions.front().id;
  }
  // This enables accept whenever missions exist. ShowMission must run after it, so that an already
  // ongoing first mission disables the button again.
  UpdateMissionButtons();
  // The button reads and allows what the first mission allows at once, not a frame later.
  if (!missions.empty()) ShowMission(missions.front());

  SoundManager::GetInstance()->PlaySFXSound(SOUND_SFX_ACTIVATE_MANSION, 1.0f, VisVector_cl(0.0f, 0.0f, 0.0f), 10.0f,
                                            400.0f, false);
  TutorialManager* tutorials = TutorialManager::GetInstance();
  tutorials->ShowTutorial("str_TUTORIAL_MANSION_PART1");
  tutorials->ShowTutorial("str_TUTORIAL_MANSION_PART2");
  towns->GetCurrentTownInfo().mansionVisited = true;
  return BaseWindow::HookComponents();
}

void FramePirateMansion::FillFactionPage() {
  const FactionPage* page = nullptr;
  // The last match wins. With distinct faction numbers, the match is unique.
  for (const FactionPage& candidate : kFactionPages)
    if (candidate.faction == m_iFaction) page = &candidate;
  SetText(m_pHeader, Text(page ? page->header : "str_EMPTY"));
  SetText(m_pSubHeaderText, Text(page ? page->subHeader : "str_MANSION_MANSION"));
  // Without a page, the leader image still gets the first faction's leader, so the slot is not
  // left empty.
  CeguiCompat::SetProperty(m_pLeader, "Image", page ? page->leader : kFactionPages[0].leader);
  // Without a page, the full-reputation image and text keep what the layout set.
  if (!page) return;
  CeguiCompat::SetProperty(m_pFullReputationImage, "Image", page->fullReputationImage);
  SetText(m_pFullReputationText, Text(page->fullReputationText));
}

std::vector<MissionData> FramePirateMansion::Missions() const {
  // Fetched anew on every call. Button indexes therefore refer to whatever the manager returns at
  // that moment.
  return MissionManager::GlobalManager().GetOpenAndOngoingFactionMissions(m_iFaction);
}

float FramePirateMansion::Reputation() const {
  // A negative faction never reaches GetNation, so the unsigned cast only sees values of zero or
  // more.
  const Nation* nation = m_iFaction >= 0 ? GameManager::GetInstance()->GetNation((unsigned)m_iFaction) : nullptr;
  return nation ? nation->GetReputation() : 0.0f;
}

void FramePirateMansion::UpdateMissionButtons() {
  MissionManager& manager = MissionManager::GlobalManager();
  const std::vector<MissionData> missions = Missions();
  // All buttons are hidden first, so buttons for missions that are no longer returned, for
  // instance after an accept, disappear.
  for (CEGUI::Window* button : m_buttons) SetVisible(button, false);
  // Missions beyond the number of buttons (kMissionButtons) are not listed.
  const size_t shown = std::min(missions.size(), m_buttons.size());
  for (size_t k = 0; k < shown; ++k) {
    CEGUI::Window* button = m_buttons[k];
    if (!button) continue;
    const MissionData& mission = missions[k];
    SetVisible(button, true);
    // Missions found by FactionMissionByIdExists get the faction icon. All others get the story
    // icon.
    CeguiCompat::SetProperty(GetComponent("PirateMansion/SubMenu/Mission" + std::to_string(k) + "/Icon"), "Image",
                             manager.FactionMissionByIdExists(mission.id) ? "set:ShipIcons_01 image:MissionFaction"
                                                                          : "set:ShipIcons_01 image:MissionStory");
    SetText(button, Text(mission.name.AsChar()));
  }
  // Enabled whenever the list is non-empty, whatever is selected. ShowMission then narrows this
  // for the chosen mission.
  SetEnabled(m_pAcceptButton, !missions.empty());
}

bool FramePirateMansion::MissionActivated(const CEGUI::EventArgs& args) {
  const CEGUI::Window* button = static_cast<const CEGUI::WindowEventArgs&>(args).window;
  // Returning false leaves the event unhandled for a window without an index.
  if (!button || !button->isUserStringDefined("CustomID")) return false;
  // atoi yields 0 for unparsable text, which selects the first mission.
  const int index = std::atoi(CeguiCompat::ToUtf8(button->getUserString("CustomID")).c_str());
  const std::vector<MissionData> missions = Missions();
  // The index is checked against the list fetched now. For example, button 5 with only four
  // missions is refused.
  if (index < 0 || index >= (int)missions.size()) return false;
  ShowMission(missions[(size_t)index]);
  // The id is kept rather than the index, so the choice survives changes to the list's order.
  m_iSelectedMission = missions[(size_t)index].id;
  return true;
}

void FramePirateMansion::ShowMission(const MissionData& mission) {
  SetText(GetComponent("PirateMansion/Window/Default/SubHeader"), Text(mission.name.AsChar()));
  SetText(GetComponent("PirateMansion/Window/Default/Description"), Text(mission.description.AsChar()));
  // An ongoing mission reads as accepted and cannot be accepted again.
  const bool ongoing = MissionManager::GlobalManager().IsMissionOngoing(mission.id);
  const CEGUI::String caption = Text(ongoing ? "str_MANSION_ACCEPTED" : "str_MANSION_ACCEPT");
  SetText(GetComponent(kAcceptText), caption);
  SetText(GetComponent(kAcceptText1), caption);
  SetEnabled(m_pAcceptButton, !ongoing);
  SetText(GetComponent("PirateMansion/Window/Default/FactionCharacter/Text"), Text("str_MANSION_PIRATE_LEADER_TALK1"));
  // Both bars are needed. The addition bar shows reputation plus this mission's reward; for
  // example, 0.4 and 0.15 give widths 0.4 and 0.55.
  if (m_pBar && m_pBarAddition) {
    const float reputation = Reputation();
    SetWidth(m_pBar, reputation);
    SetWidth(m_pBarAddition, reputation + mission.reputationReward);
  }
}

bool FramePirateMansion::AcceptClicked(const CEGUI::EventArgs&) {
  MissionManager& manager = MissionManager::GlobalManager();
  // A mission id below zero means no mission was found for the selection.
  const MissionData mission = manager.GetFactionMissionById(m_iSelectedMission);
  // Nothing chosen (no missions) or taken already: nothing to accept.
  if (mission.id < 0 || manager.IsMissionOngoing(mission.id)) return true;
  // After adding, the buttons and the page are refreshed. ShowMission now sees the mission as
  // ongoing and disables accept.
  manager.AddOngoingFactionMission(mission);
  UpdateMissionButtons();
  ShowMission(mission);
  SoundManager::GetInstance()->PlaySFXSound(SOUND_SFX_MISSION_ACCEPTED, 1.0f, VisVector_cl(0.0f, 0.0f, 0.0f), 10.0f,
                                            400.0f, false);
  return true;
}

void FramePirateMansion::OnBeforeGUIUpdate() {
  // Runs every GUI update, so caption, button and bars follow mission changes made elsewhere.
  const MissionData mission = MissionManager::GlobalManager().GetFactionMissionById(m_iSelectedMission);
  if (mission.id < 0)
    SetEnabled(m_pAcceptButton, false);
  else
    ShowMission(mission);
  BaseWindow::OnBeforeGUIUpdate();
}

bool FramePirateMansion::AcceptDisabled(const CEGUI::EventArgs& args) {
  // Each handler colours both text layers, the text and its shadow, with CEGUI colour-rect
  // property strings.
  ColourAcceptTexts(args, "tl:FF000000 tr:FF000000 bl:FF000000 br:FF000000",
                    "tl:FFCCCCCC tr:FFCCCCCC bl:FFCCCCCC br:FFCCCCCC");
  return true;
}

bool FramePirateMansion::AcceptEnabled(const CEGUI::EventArgs& args) {
  ColourAcceptTexts(args, "tl:FF280600 tr:FF280600 bl:FF280600 br:FF280600",
                    "tl:FFF9BC66 tr:FFF9BC66 bl:FFF9BC66 br:FFF9BC66");
  return true;
}
