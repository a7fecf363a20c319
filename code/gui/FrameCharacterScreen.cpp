// The character screen.
#include "gui/FrameCharacterScreen.h"

#include "Managers/GameSessionManager.h"
#include "Managers/LocalizationTable.h"
#include "core/GameManager.h"
#include "entities/Nation.h"
#include "entities/PlayerStats.h"
#include "entities/Skill.h"
#include "entities/UnitEntityTemplate.h"
#include "gui/CeguiCompat.h"
#include "gui/HudWidgets.h"
#include "gui/FrameInventory.h"
#include "gui/GUIManager.h"

#include "engine/Vision.h"
#include "engine/core/VScriptManager.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cstdio>
#include <string>

using CeguiCompat::Try;

namespace {

using HudWidgets::IsSelected;
using HudWidgets::SetEnabled;
using HudWidgets::SetSelected;
using HudWidgets::SetVisible;
// Forwards to HudWidgets::SetGuiText, so every text change on this screen goes through one helper.
void SetText(CEGUI::Window* window, const CEGUI::String& text) { HudWidgets::SetGuiText(window, text); }

// The tool bar's exclamation mark of the player button.
const int kCharacterExclamation = 0;

const char kSkillEmpty[] = "set:Buttons_01 image:SkillEmpty";
const char kSkillBackground[] = "set:Buttons_01 image:SkillBackground";

// Formats one integer into a widget-name pattern, for example
// "CharacterScreen/Window/FrameLeft/Skills/Skill%d" with 3 gives ".../Skills/Skill3". snprintf
// cuts off anything past the 112-byte buffer.
std::string Name(const char* pattern, int i) {
  char name[112];
  std::snprintf(name, sizeof(name), pattern, i);
  return name;
}

// Builds an image name from an icon and a state suffix, for example icon "Cannon" with "Normal"
// gives "set:Buttons_01 image:CannonNormal".
std::string ButtonImage(const VString& icon, const char* state) {
  return std::string("set:Buttons_01 image:") + icon.AsChar() + state;
}

// An empty key gives an empty string without a lookup in the localization table.
CEGUI::String Text(const VString& key) {
  return key.IsEmpty() ? CEGUI::String() : LocalizationTable::GetInstance()->GetText(key.AsChar());
}

// The width is relative to the parent, with a zero pixel offset. A null window is skipped, and the
// width is written only when it differs from the current one.
void SetRelativeWidth(CEGUI::Window* window, float width) {
  if (!window) return;
  const CEGUI::UDim w(width, 0.0f);
  if (window->getWidth() != w) Try("character bar", [&] { window->setWidth(w); });
}

// The normal, hover, selected and disabled looks of a skill button.
void SetSkillImages(CEGUI::Window* slot, const std::string& normal, const std::string& hover) {
  CeguiCompat::SetProperty(slot, "NormalImage", normal);
  CeguiCompat::SetProperty(slot, "HoverImage", hover);
}

// The selected look is the skill background, and the disabled look is the empty slot.
void SetSkillFrameImages(CEGUI::Window* slot) {
  CeguiCompat::SetProperty(slot, "SelectedImage", kSkillBackground);
  CeguiCompat::SetProperty(slot, "DisabledImage", kSkillEmpty);
}

// The handlers bound in this file are window events, so the arguments are cast to WindowEventArgs
// to reach the window that fired.
CEGUI::Window* EventWindow(const CEGUI::EventArgs& args) {
  return static_cast<const CEGUI::WindowEventArgs&>(args).window;
}

// Null when no game session exists; every caller checks for it.
PlayerStats* Player() {
  return GameSessionManager::HasInstance() ? GameSessionManager::GetInstance()->GetPlayer() : nullptr;
}

// What the game script's "GetSkill" tells of a skill: its caption and description
// keys and its icon name. False when the script has no "GetSkill".
struct SkillTexts {
  VString title;
  VString description;
  VString icon;
};

// Asks the game script's GetSkill for a skill name and class. The call fills five strings, two
// ints and thirteen floats, of which only strings 1 to 3 are kept, as caption key, description key
// and icon. A missing script manager or an invalid game script raises an assert report and gives
// false.
bool ScriptSkill(const char* name, int heroClass, SkillTexts& out) {
  VScriptResourceManager* manager = Vision::GetScriptManager();
  if (!manager) {
    Vision::Error.ReportAssert("pScriptMan", "ScriptManager not found!", __FILE__, __LINE__);
    return false;
  }
  IVScriptInstance* script = manager->GetGameScript();
  if (!script || !script->IsValid()) {
    Vision::Error.ReportAssert("pScript", "Game script not loaded!", __FILE__, __LINE__);
    return false;
  }
  if (!script->HasFunction("GetSkill")) return false;
  VString s[5];
  int i[2] = {0, 0};
  float f[13] = {};
  script->ExecuteFunctionArg("GetSkill", "si>sssssiifffffffffffff", name, heroClass, &s[0], &s[1], &s[2], &s[3],
                             &s[4], &i[0], &i[1], &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8], &f[9],
                             &f[10], &f[11], &f[12]);
  out.title = s[1];
  out.description = s[2];
  out.icon = s[3];
  return true;
}

// Empty when there is no player or no session, so the sub-menu then shows only disabled slots.
std::vector<VString> AvailableSkills(PlayerStats* player) {
  std::vector<VString> names;
  if (player && GameSessionManager::HasInstance()) GameSessionManager::GetInstance()->GetAvailableSkills(names, player);
  return names;
}

}  // namespace

FrameCharacterScreen::FrameCharacterScreen(WINDOW_TYPES type) : BaseWindow(type, "CharacterScreen.layout") {}

// The pause request is withdrawn only while a GUI manager still exists.
FrameCharacterScreen::~FrameCharacterScreen() {
  if (GUIManager::HasInstance()) RequestPause(false);
}

bool FrameCharacterScreen::HookComponents() {
  // The pause is requested before any lookup, so it is already held even when a binding below
  // fails.
  RequestPause(true);
  SetSlideIn(0.4f);
  // A widget the layout lacks is left out; one that will not take its handler
  // fails the frame.
  auto bind = [this](CEGUI::Window* window, const CEGUI::String& event, CEGUI::SubscriberSlot slot) {
    // A missing widget still releases the unused subscriber and counts as success, so an
    // incomplete layout does not fail the frame.
    if (window) return Bind(window, event, slot);
    slot.cleanup();
    return true;
  };
  // The window ID carries the index the handlers read back: skill slots 0 to 5, Up 0, Down 1 and
  // sub-menu slots 0 to 5.
  auto withId = [](CEGUI::Window* window, int id) {
    if (window) Try("character id", [&] { window->setID((CEGUI::uint)id); });
    return window;
  };
  // Each row keeps all kBalls entries, PowerBall0 to PowerBall19, with a missing ball stored as
  // null, so the positions stay aligned with the indices.
  auto row = [this](std::vector<CEGUI::Window*>& balls, const char* stat) {
    balls.clear();
    for (int i = 0; i < kBalls; ++i)
      balls.push_back(GetComponent(Name((std::string("CharacterScreen/Window/FrameLeft/Stats/") + stat + "/PowerBall%d").c_str(), i)));
  };

  // The close button uses FrameInventory's static CloseClicked, not a handler of this frame.
  if (!bind(GetComponent("CharacterScreen/Window/BottomBar/ButtonClose"), CEGUI::PushButton::EventClicked,
            CEGUI::Event::Subscriber(&FrameInventory::CloseClicked)))
    return false;
  m_pName = GetComponent("CharacterScreen/Window/FrameLeft/Name/Text");
  m_pReputationBar = GetComponent("CharacterScreen/Window/FrameLeft/Reputation/PowerBar/Bar");
  row(m_damageBalls, "Damage");
  row(m_speedBalls, "Speed");
  row(m_toughnessBalls, "Toughness");
  m_skillSlots.clear();
  for (int i = 0; i < kSkillSlots; ++i) {
    CEGUI::Window* slot = withId(GetComponent(Name("CharacterScreen/Window/FrameLeft/Skills/Skill%d", i)), i);
    m_skillSlots.push_back(slot);
    if (!bind(slot, CEGUI::ToggleButton::EventSelectStateChanged,
              CEGUI::Event::Subscriber(&FrameCharacterScreen::SkillSelected, this)))
      return false;
  }
  m_pDescriptionTitle = GetComponent("CharacterScreen/Window/FrameLeft/Skills/Description/LabelTitle");
  m_pDescriptionText = GetComponent("CharacterScreen/Window/FrameLeft/Skills/Description/LabelText");
  m_pCharacterImage = GetComponent("CharacterScreen/Window/FrameRight/Character/Image");
  m_pHelpButton = GetComponent("CharacterScreen/Window/FrameRight/Character/ButtonHelp");
  m_pCharacterText = GetComponent("CharacterScreen/Window/FrameRight/Character/Text");
  if (!bind(m_pHelpButton, CEGUI::PushButton::EventClicked,
            CEGUI::Event::Subscriber(&FrameCharacterScreen::HelpClicked, this)))
    return false;
  m_badges.clear();
  for (int i = 0; i < kBadges; ++i) m_badges.push_back(GetComponent(Name("CharacterScreen/Window/FrameRight/Badges/Badge%d", i)));
  m_pNextBadgeBar = GetComponent("CharacterScreen/Window/FrameRight/NextBadge/PowerBar/Bar");

  m_pSubMenu = GetComponent("CharacterScreen/SubMenu");
  m_pButtonUp = withId(GetComponent("CharacterScreen/SubMenu/ButtonUp"), 0);
  m_pButtonDown = withId(GetComponent("CharacterScreen/SubMenu/ButtonDown"), 1);
  for (CEGUI::Window* button : {m_pButtonUp, m_pButtonDown})
    if (!bind(button, CEGUI::PushButton::EventClicked,
              CEGUI::Event::Subscriber(&FrameCharacterScreen::ScrollClicked, this)))
      return false;
  m_subMenuSlots.clear();
  for (int i = 0; i < kSubMenuSlots; ++i) {
    const std::string name = Name("CharacterScreen/SubMenu/Skill%d", i);
    CEGUI::Window* slot = withId(GetComponent(name), i);
    // Each sub-menu slot is stored with its "/Icon" child, so LevelUp can fill or hide both
    // together.
    m_subMenuSlots.emplace_back(slot, GetComponent(name + "/Icon"));
    if (!bind(slot, CEGUI::Window::EventMouseClick,
              CEGUI::Event::Subscriber(&FrameCharacterScreen::AvailableSkillClicked, this)))
      return false;
  }
  m_iSubMenuOffset = 0;

  m_pAssignWindow = GetComponent("CharacterScreen/WindowAssign");
  m_pAssignIcon = GetComponent("CharacterScreen/WindowAssign/IconSkill");
  m_pAssignTitle = GetComponent("CharacterScreen/WindowAssign/LabelTitle");
  m_pAssignDescription = GetComponent("CharacterScreen/WindowAssign/LabelDescription");
  m_pAssignButton = GetComponent("CharacterScreen/WindowAssign/ButtonAssign");
  m_pAssignClose = GetComponent("CharacterScreen/WindowAssign/ButtonClose");
  if (!bind(m_pAssignButton, CEGUI::PushButton::EventClicked,
            CEGUI::Event::Subscriber(&FrameCharacterScreen::AssignClicked, this)) ||
      !bind(m_pAssignClose, CEGUI::PushButton::EventClicked,
            CEGUI::Event::Subscriber(&FrameCharacterScreen::AssignCloseClicked, this)))
    return false;
  // UpdateScreen runs only after the base hook succeeds, once every field above has been looked
  // up.
  if (!BaseWindow::HookComponents()) return false;
  UpdateScreen();
  return true;
}

void FrameCharacterScreen::OnBeforeGUIUpdate() {
  // The base update is skipped while the root window is missing or hidden.
  if (m_pRootWindow && m_pRootWindow->isVisible()) BaseWindow::OnBeforeGUIUpdate();
}

// ---- the screen --------------------------------------------------------------------------------------

void FrameCharacterScreen::ShowBalls(std::vector<CEGUI::Window*>& balls, float value) {
  // Each ball uses up one point. For a value of 2.5, balls 0 and 1 see 2.5 and 1.5 and keep the
  // full ball, ball 2 sees 0.5 and turns half, and balls 3 to 14 see values below zero and turn
  // empty.
  float v = value;
  // Balls 15 to 19 of a row are never touched here and keep their layout state.
  for (int i = 0; i < kShownBalls && i < (int)balls.size(); ++i) {
    CEGUI::Window* ball = balls[i];
    SetVisible(ball, true);
    // A whole point keeps the layout's full ball.
    if (v < 1.0f)
      CeguiCompat::SetProperty(ball, "Image",
                               v >= 0.5f ? "set:GUI_Window_01 image:PowerBallHalf" : "set:GUI_Window_01 image:PowerBallNone");
    v -= 1.0f;
  }
}

void FrameCharacterScreen::UpdateScreen() {
  // Opening the screen clears the exclamation mark on the player's tool bar button.
  if (GUIManager::HasInstance()) GUIManager::GetInstance()->SetExclamationForButton(kCharacterExclamation, false);
  // Both pop-ups start hidden; the sub-menu comes back only through LevelUp below.
  SetVisible(m_pAssignWindow, false);
  SetVisible(m_pSubMenu, false);

  // The mean reputation with the three pirate nations.
  GameManager* game = GameManager::GetInstance();
  float reputation = 0.0f;
  for (const char* nation : {"Pirate", "Corsair", "Buccaneer"})
    if (Nation* n = game->GetNation(VString(nation))) reputation += n->GetReputation();
  // The sum is divided by three even when a nation is missing. For example, 0.3, 0.6 and 0.9 give
  // a bar width of 0.6.
  SetRelativeWidth(m_pReputationBar, reputation * 0.33333334f);

  PlayerStats* player = Player();
  GameSessionManager* session = GameSessionManager::HasInstance() ? GameSessionManager::GetInstance() : nullptr;
  // Without a player there is no template, so the name and character text are cleared.
  UnitEntityTemplate* t = player ? player->GetCharacterTemplate() : nullptr;
  SetText(m_pName, t ? Text(t->m_sUnitName) : CEGUI::String());

  // Without a session every value is 0, which turns all fifteen shown balls of each row empty.
  const float damage = session ? session->GetPlayerCharacterDamage(t) : 0.0f;
  const float speed = session ? session->GetPlayerCharacterSpeed(t) : 0.0f;
  const float toughness = session ? session->GetPlayerCharacterToughness(t) : 0.0f;
  ShowBalls(m_damageBalls, damage);
  ShowBalls(m_speedBalls, speed);
  ShowBalls(m_toughnessBalls, toughness);

  RefreshSkills();

  // Without a template or with an empty image name, the portrait keeps whatever image it had.
  if (t && !t->m_sUnitImage.IsEmpty())
    CeguiCompat::SetProperty(m_pCharacterImage, "Image", std::string("set:PlayerInfo_01 image:") + t->m_sUnitImage.AsChar());
  SetText(m_pCharacterText, t ? Text(t->m_sSecondName) : CEGUI::String());
  // The character text starts hidden; the help button swaps it with the portrait.
  SetVisible(m_pCharacterText, false);

  const int level = player ? player->GetLevel() : 0;
  if (player && session) {
    // Past the last level there is no next one: the bar stays full.
    const int next = session->GetNextLevelExp(level);
    // For example, 150 experience against 300 needed gives a width of 0.5. Experience above the
    // requirement is clamped to a full bar.
    const float progress = next > 0 ? (float)player->GetExperience() / (float)next : 1.0f;
    SetRelativeWidth(m_pNextBadgeBar, std::clamp(progress, 0.0f, 1.0f));
  }
  // With level 3, badges 0 to 2 are full and the rest are empty.
  for (int i = 0; i < (int)m_badges.size(); ++i) {
    SetVisible(m_badges[i], true);
    CeguiCompat::SetProperty(m_badges[i], "Image",
                             i < level ? "set:GUI_Window_01 image:BadgeFull" : "set:GUI_Window_01 image:BadgeEmpty");
  }
  // A pending level-up opens the skill sub-menu at once.
  if (player && player->IsLevelUp()) LevelUp();
  m_iSubMenuOffset = 0;
}

void FrameCharacterScreen::RefreshSkills() {
  PlayerStats* player = Player();
  // Class 1 is asked for when there is no player.
  const int heroClass = player ? player->GetSkillGroup() : 1;
  CEGUI::Window* active = m_skillSlots.empty() ? nullptr : m_skillSlots[0];
  SkillTexts texts;
  // Slot 0 is changed only when the script returns a non-empty icon; otherwise it keeps its layout
  // state.
  if (ScriptSkill("active_skill", heroClass, texts) && !texts.icon.IsEmpty() && active) {
    SetVisible(active, true);
    SetEnabled(active, true);
    SetSkillImages(active, ButtonImage(texts.icon, "Normal"), ButtonImage(texts.icon, "Disabled"));
    SetSkillFrameImages(active);
  }

  // Slot n shows learned skill n-1. With two learned skills, slots 1 and 2 are filled, and slots 3
  // to 5 get the empty image and are disabled.
  for (int n = 1; n < (int)m_skillSlots.size(); ++n) {
    CEGUI::Window* slot = m_skillSlots[n];
    if (!slot) continue;
    const bool learned = player && n - 1 < player->GetSkillCount();
    if (learned) {
      const Skill& skill = player->GetSkill(n - 1);
      // Skills kept from automatic learning keep their place as the layout has it.
      if (!skill.m_bExcludedFromLearning) {
        SetSkillImages(slot, ButtonImage(skill.m_sImage, "Normal"), ButtonImage(skill.m_sImage, "Disabled"));
        for (const char* child : {"LabelBadge", "LabelNumber"})
          SetVisible(GetComponent(Name((std::string("CharacterScreen/Window/FrameLeft/Skills/Skill%d/") + child).c_str(), n)),
                     false);
        SetEnabled(slot, true);
      }
    } else {
      SetSkillImages(slot, kSkillEmpty, kSkillEmpty);
      SetEnabled(slot, false);
    }
    // Every slot gets the same selected and disabled looks, learned or not.
    SetSkillFrameImages(slot);
  }

  // The active slot is selected and described only while enabled; otherwise the description is
  // cleared.
  if (active && !active->isDisabled()) {
    SetSelected(active, true);
    ShowActiveSkillDescription();
  } else {
    ShowDescription(VString(), VString());
  }
}

void FrameCharacterScreen::ShowDescription(const VString& titleKey, const VString& descriptionKey) {
  SetText(m_pDescriptionTitle, Text(titleKey));
  SetText(m_pDescriptionText, Text(descriptionKey));
}

void FrameCharacterScreen::ShowActiveSkillDescription() {
  PlayerStats* player = Player();
  SkillTexts texts;
  // Nothing changes when the script has no GetSkill or cannot be reached.
  if (ScriptSkill("active_skill", player ? player->GetSkillGroup() : 1, texts)) ShowDescription(texts.title, texts.description);
}

void FrameCharacterScreen::LevelUp() {
  PlayerStats* player = Player();
  // Without a player the sub-menu stays as it was.
  if (!player) return;
  SetVisible(m_pSubMenu, true);
  SetVisible(m_pButtonUp, true);
  SetVisible(m_pButtonDown, true);
  const std::vector<VString> names = AvailableSkills(player);
  for (int i = 0; i < (int)m_subMenuSlots.size(); ++i) {
    auto [slot, icon] = m_subMenuSlots[i];
    // Slot i shows available skill offset + i. With offset 2 and nine names, the six slots show
    // names 2 to 7.
    const int index = m_iSubMenuOffset + i;
    if (index >= 0 && index < (int)names.size()) {
      Skill skill;
      player->GetSkillInfo(skill, names[index].AsChar());
      SetText(slot, Text(skill.m_sSecondText));
      SetVisible(icon, true);
      CeguiCompat::SetProperty(icon, "Image", ButtonImage(skill.m_sImage, "Normal"));
      SetEnabled(slot, true);
    } else {
      SetText(slot, "");
      SetEnabled(slot, false);
      SetVisible(icon, false);
    }
  }
}

// ---- handlers ----------------------------------------------------------------------------------------

bool FrameCharacterScreen::SkillSelected(const CEGUI::EventArgs& args) {
  const CEGUI::Window* window = EventWindow(args);
  if (!window) return false;
  // Selecting one slot deselects the one before; only the new one is described.
  if (!IsSelected(window)) return true;
  // The ID is the slot index set in HookComponents.
  const int id = (int)window->getID();
  // Slot 0 is the active skill, described through the script.
  if (id < 1) {
    ShowActiveSkillDescription();
    return true;
  }
  PlayerStats* player = Player();
  // Slot n describes learned skill n-1. A slot past the learned count leaves the description as it
  // was.
  if (player && id - 1 < player->GetSkillCount()) {
    const Skill& skill = player->GetSkill(id - 1);
    ShowDescription(skill.m_sSecondText, skill.m_sThirdText);
  }
  return true;
}

bool FrameCharacterScreen::HelpClicked(const CEGUI::EventArgs& args) {
  if (!EventWindow(args)) return false;
  // Each widget flips on its own, so the text and the portrait trade places only while exactly one
  // of them is visible.
  if (m_pCharacterText) SetVisible(m_pCharacterText, !m_pCharacterText->isVisible());
  if (m_pCharacterImage) SetVisible(m_pCharacterImage, !m_pCharacterImage->isVisible());
  return true;
}

bool FrameCharacterScreen::ScrollClicked(const CEGUI::EventArgs& args) {
  const CEGUI::Window* window = EventWindow(args);
  if (!window) return false;
  // Up lowers the offset, but not below 0. Down raises it up to available minus kSubMenuSlots, for
  // example 3 with nine skills and six slots.
  if (window->getID() == 0) {
    m_iSubMenuOffset = std::max(0, m_iSubMenuOffset - 1);
  } else if (window->getID() == 1) {
    const int available = (int)AvailableSkills(Player()).size();
    m_iSubMenuOffset = std::min(m_iSubMenuOffset + 1, std::max(0, available - kSubMenuSlots));
  }
  // The slots are refilled from the new offset.
  LevelUp();
  return true;
}

bool FrameCharacterScreen::AvailableSkillClicked(const CEGUI::EventArgs& args) {
  const CEGUI::Window* window = EventWindow(args);
  if (!window) return false;
  PlayerStats* player = Player();
  const std::vector<VString> names = AvailableSkills(player);
  // The clicked slot's ID plus the scroll offset gives the index in the available list.
  const int index = m_iSubMenuOffset + (int)window->getID();
  // No player or an index outside the list leaves the assign window hidden and reports the event
  // unhandled.
  if (!player || index < 0 || index >= (int)names.size()) return false;
  Skill skill;
  player->GetSkillInfo(skill, names[index].AsChar());
  SetText(m_pAssignTitle, Text(skill.m_sSecondText));
  SetText(m_pAssignDescription, Text(skill.m_sThirdText));
  // The title, text and icon come from the skill's info at the moment of the click.
  CeguiCompat::SetProperty(m_pAssignIcon, "Image", ButtonImage(skill.m_sImage, "Normal"));
  SetVisible(m_pAssignWindow, true);
  return true;
}

bool FrameCharacterScreen::AssignClicked(const CEGUI::EventArgs&) {
  SetVisible(m_pAssignWindow, false);
  PlayerStats* player = Player();
  if (!player) return false;
  // The last selected slot wins; -1 means none.
  int selected = -1;
  for (int i = 0; i < (int)m_subMenuSlots.size(); ++i)
    if (IsSelected(m_subMenuSlots[i].first)) selected = i;
  // With no slot selected the assign window just closes, and nothing is learned.
  if (selected < 0) return true;
  const std::vector<VString> names = AvailableSkills(player);
  const int index = m_iSubMenuOffset + selected;
  // Only a pending level-up pays for a skill, and only one still on offer.
  if (player->IsLevelUp() && index < (int)names.size()) {
    player->AddSkill(names[index].AsChar());
    player->SetLevelUp();
  }
  if (player->IsLevelUp()) {
    // The names were read before AddSkill, so one fewer remains afterwards, hence the extra -1.
    // For example, nine names before leave eight, and the offset is capped at 2 for six slots.
    m_iSubMenuOffset = std::min(m_iSubMenuOffset, std::max(0, (int)names.size() - 1 - kSubMenuSlots));
    LevelUp();
  } else {
    SetVisible(m_pSubMenu, false);
  }
  // The learned-skill slots are refilled so that the new skill shows at once.
  RefreshSkills();
  return true;
}

bool FrameCharacterScreen::AssignCloseClicked(const CEGUI::EventArgs&) {
  SetVisible(m_pAssignWindow, false);
  return true;
}
