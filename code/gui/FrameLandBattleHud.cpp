// The land head-up frame.
#include "gui/FrameLandBattleHud.h"

#include "Managers/AchievementManager.h"
#include "Managers/ArtifactManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/LocalizationTable.h"
#include "Managers/SeaScenePath.h"
#include "Managers/SoundManager.h"
#include "Managers/TownManager.h"
#include "Managers/TutorialManager.h"
#include "core/ComponentMessages.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/RtsManager.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/HeroStats.h"
#include "entities/HeroUnitRecord.h"
#include "entities/PlayerStats.h"
#include "entities/ShipStats.h"
#include "entities/Skill.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierStats.h"
#include "entities/UnitEntity.h"
#include "entities/UnitEntityTemplate.h"
#include "gui/CeguiCompat.h"
#include "gui/GUIManager.h"
#include "gui/HudWidgets.h"

#include "engine/Vision.h"
#include "engine/base/VisTimer.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using CeguiCompat::Try;
using namespace HudWidgets;

namespace {

// Seconds of elapsed time after which the exit glow's phase starts again at zero; UpdateExitGlow
// adds each frame's time to it.
const float kGlowPeriod = 6.283f;
// Multiplies the phase inside the sine: the glow's alpha is max(sin(3 × phase), 0). At a phase of
// 0.5 s, sin(1.5) ≈ 0.997 gives almost full alpha; from about 1.05 s to 2.09 s the sine is
// negative, so the glow sits at zero.
const float kGlowPulseSpeed = 3.0f;
// Alpha per second of the rum glow's blink.
const float kRumGlowRate = 2.0f;
// Width in pixels of a panel's background for one, two and three led units.
const float kBackgroundWidths[UnitFrame::kUnitButtons] = {165.0f, 240.0f, 320.0f};
// A full hit-point bar on the player's panel fills 80 % of its parent.
const float kBarScale = 0.8f;
// Compared with the current town's sceneType in OnAfterGUIUpdate to decide whether the stronghold
// tutorials are shown.
const int kStrongholdSceneType = 2;
// Key handed to HeroStats::GetSkillInfo when the skill button's tooltip is built.
const char* const kActiveSkill = "active_skill";
// Collectable names looked up in the session, both for the counts shown and for using a rum.
const char* const kRumPotion = "RumPotion";
const char* const kToolbox = "Toolbox";
// The line of Leave while the men walk back to the landing: long enough to read.
const float kLeaveNoticeSeconds = 4.0f;
// Passed to ShowMessage together with kLeaveNoticeSeconds for the walking-back notice.
const float kLeaveNoticeFade = 2.0f;

// Turns a plain scale into a height with no pixel offset, so 0.4 gives 40 % of the parent's
// height.
void SetHeight(CEGUI::Window* window, float scale) { HudWidgets::SetHeight(window, CEGUI::UDim(scale, 0.0f)); }

// Null windows are skipped, so callers can pass widgets the layout did not provide.
void SetImage(CEGUI::Window* window, const char* property, const std::string& value) {
  if (window) CeguiCompat::SetProperty(window, property, value);
}

// Gives 0 when there is no session or no collectable of that name, so callers compare counts
// without their own null checks.
int CollectableCount(GameSessionManager* session, const char* name) {
  const CollectableEntityTemplate* item = session ? session->GetCollectableByName(name) : nullptr;
  return item ? item->m_iCount : 0;
}

// Finds the live entity behind a template's unique ID. A missing template, an ID of 0, no
// GameManager, or an entity that is not a UnitEntity all give null.
UnitEntity* FindUnit(const UnitEntityTemplate* t) {
  if (!t || !t->m_iUniqueID || !GameManager::HasInstance()) return nullptr;
  VisBaseEntity_cl* entity = GameManager::GetInstance()->FindEntityByUniqueID(t->m_iUniqueID);
  return entity && entity->IsOfType(UnitEntity::GetClassTypeId()) ? static_cast<UnitEntity*>(entity) : nullptr;
}

// A unique ID of 0 is treated as never selected.
bool IsSelected(Player* player, const UnitEntityTemplate* t) {
  return player && t && t->m_iUniqueID && player->IsSelected(t->m_iUniqueID);
}

// The characters whose rum makes a woman's sound: by key, by the English name, or by
// the name the player's language gives the key (the template keeps the text).
bool IsFemaleCharacter(const VString& name) {
  static const char* const kCorsair = "str_MAIN_CHARACTER_CORSAIR";
  if (name == kCorsair || name == "Jolie Roger") return true;
  // Converted to UTF-8 so it can be compared with the VString's characters.
  const std::string text = CeguiCompat::ToUtf8(LocalizationTable::GetInstance()->GetText(kCorsair));
  // A localized text identical to the key is rejected, because the raw key was already tested
  // above.
  return text != kCorsair && text == name.AsChar();
}

}  // namespace

// Hands BaseWindow the window type and the layout file to load.
FrameLandBattleHud::FrameLandBattleHud() : BaseWindow(WT_LAND_BATTLE_HUD, "LandBattleHud.layout") {}

FrameLandBattleHud::~FrameLandBattleHud() { m_panels.clear(); }

// Any failed Bind returns false at once and leaves the remaining widgets unbound. A widget that is
// missing simply stays null, and the per-frame code skips it. Ends by showing the toolbar and
// running the base's HookComponents.
bool FrameLandBattleHud::HookComponents() {
  if (CEGUI::Window* root = GetComponent("LandBattleHud")) {
    // Activating the root lets it receive the key events bound just below.
    Try("activate land hud", [&] { root->activate(); });
    if (!Bind(root, CEGUI::Window::EventKeyUp, CEGUI::Event::Subscriber(&FrameLandBattleHud::KeyUp, this)) ||
        !Bind(root, CEGUI::Window::EventKeyDown, CEGUI::Event::Subscriber(&FrameLandBattleHud::KeyDown, this)))
      return false;
  }
  // Reset here so that a Control press recorded earlier does not carry into this hookup.
  m_bLeftControlHeld = false;
  // Keeps the tool buttons drawn above the other windows of the hero panel.
  if (CEGUI::Window* tools = GetComponent("LandBattleHud/Window/UnitFrame0/Hero/Tools"))
    Try("tools on top", [&] { tools->setAlwaysOnTop(true); });

  // The rum button is bound only when the layout has it; its count label and cooldown overlay are
  // looked up separately.
  m_pRumButton = GetComponent("LandBattleHud/Window/UnitFrame0/Hero/Tools/RumButton");
  if (m_pRumButton && !Bind(m_pRumButton, CEGUI::PushButton::EventClicked,
                            CEGUI::Event::Subscriber(&FrameLandBattleHud::OnRumClicked, this)))
    return false;
  m_pRumCountText = GetComponent("LandBattleHud/Window/UnitFrame0/Hero/Tools/RumButton/Amount/Text");
  m_pToolboxButton = GetComponent("LandBattleHud/Window/UnitFrame0/Hero/Tools/ToolboxButton");
  if (m_pToolboxButton) {
    // Toolboxes mend ships: never usable ashore.
    SetEnabled(m_pToolboxButton, false);
    if (!Bind(m_pToolboxButton, CEGUI::PushButton::EventClicked,
              CEGUI::Event::Subscriber(&FrameLandBattleHud::OnToolboxClicked, this)))
      return false;
  }
  m_pToolboxCountText = GetComponent("LandBattleHud/Window/UnitFrame0/Hero/Tools/ToolboxButton/Amount/Text");
  m_pMoneyText = GetComponent("LandBattleHud/Information/Money/Text");
  // Heights of these overlays are set each frame to the share of cooldown still left.
  m_pRumCoolDown = GetComponent("LandBattleHud/Window/UnitFrame0/Hero/Tools/RumButton/CoolDown");
  m_pToolboxCoolDown = GetComponent("LandBattleHud/Window/UnitFrame0/Hero/Tools/ToolboxButton/CoolDown");
  // Nothing in this frame shows the toolbox overlay again.
  SetVisible(m_pToolboxCoolDown, false);
  // Besides the click, the exit button's hover events set m_bExitHovered, which hides the glow in
  // UpdateExitGlow.
  m_pExitButton = GetComponent("LandBattleHud/Exit/Button");
  if (m_pExitButton) {
    if (!Bind(m_pExitButton, CEGUI::PushButton::EventClicked,
              CEGUI::Event::Subscriber(&FrameLandBattleHud::OnExitClicked, this)) ||
        !Bind(m_pExitButton, CEGUI::Window::EventMouseEntersArea,
              CEGUI::Event::Subscriber(&FrameLandBattleHud::OnExitMouseEnters, this)) ||
        !Bind(m_pExitButton, CEGUI::Window::EventMouseLeavesArea,
              CEGUI::Event::Subscriber(&FrameLandBattleHud::OnExitMouseLeaves, this)))
      return false;
  }
  m_pExitGlow = GetComponent("LandBattleHud/Exit/Button/Glow");
  // Stays hidden until UpdateExitGlow finds that leaving is possible.
  SetVisible(m_pExitGlow, false);
  m_pRumGlow = GetComponent("LandBattleHud/Window/UnitFrame0/Hero/Tools/RumButton/Glow");

  // Each assert is followed by a null check, so a missing script manager or game script only skips
  // the cooldown query.
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  VASSERT_MSG(scripts, "ScriptManager not found!");
  IVScriptInstance* game = scripts ? scripts->GetGameScript() : nullptr;
  VASSERT_MSG(game, "Game script not loaded!");
  if (game && game->HasFunction("GetCollectableCooldown")) {
    // A length of 0 or less would divide the overlay by nothing: the default stays,
    // as on the sea HUD.
    float length = 0.0f;
    // The script is called with the argument 1. For example, an answer of 30 makes the rum
    // overlay's height the seconds left divided by 30.
    if (game->ExecuteFunctionArg("GetCollectableCooldown", "i>f", 1, &length) && length > 0.0f)
      m_fRumCoolDownLength = length;
  }

  // Cleared first so that hooking again does not append a second set of panels.
  m_panels.clear();
  m_panels.reserve(kPanels);
  // Panel d reads the windows under UnitFrame<d>. Panel 0 is the player's own; panel n shows
  // session hero n−1 (see PanelHero).
  for (int d = 0; d < kPanels; ++d) {
    char base[64];
    std::snprintf(base, sizeof(base), "LandBattleHud/Window/UnitFrame%d", d);
    const std::string b = base;
    UnitFrame panel;
    panel.m_pPanelRoot = GetComponent(b);
    panel.m_pUnitsPanel = GetComponent(b + "/Units");
    panel.m_pHeroButton = GetComponent(b + "/Hero/Button");
    for (int i = 0; i < UnitFrame::kUnitButtons; ++i) {
      const std::string unit = b + "/Units/Unit" + std::to_string(i);
      panel.m_pUnitButtons[i] = GetComponent(unit);
      // Unit buttons are kept above siblings such as the panel background, which is moved to the
      // back further down.
      if (panel.m_pUnitButtons[i]) Try("unit on top", [&] { panel.m_pUnitButtons[i]->setAlwaysOnTop(true); });
      panel.m_pUnitCounts[i] = GetComponent(unit + "/Amount/Text");
    }
    panel.m_pHitpointBar0 = GetComponent(b + "/Hero/Hitpoints/Bar0");
    // Moved behind its siblings so the hit-point bar never covers the hero's button.
    if (panel.m_pHitpointBar0) Try("bar to back", [&] { panel.m_pHitpointBar0->moveToBack(); });
    // Panel 0's skill button sits among the tools; on the other panels it sits directly under
    // Hero.
    const std::string skill = d == 0 ? b + "/Hero/Tools/SkillButton" : b + "/Hero/SkillButton";
    // Only panel 0 looks up a second bar, and its presence is what makes UpdateBars draw vertical
    // bars for the player and the ship hull.
    if (d == 0) {
      panel.m_pHitpointBar1 = GetComponent(b + "/Hero/Hitpoints/Bar1");
      if (panel.m_pHitpointBar1) Try("bar to back", [&] { panel.m_pHitpointBar1->moveToBack(); });
    }
    panel.m_pSkillButton = GetComponent(skill);
    panel.m_pSkillCoolDown = GetComponent(skill + "/CoolDown");
    panel.m_pSkillGlow = GetComponent(skill + "/Glow");

    // Slot 0 is the hero and slots 1 to 3 are the unit buttons; this order gives the slot numbers
    // stored in the button IDs.
    CEGUI::Window* buttons[UnitFrame::kButtons] = {panel.m_pHeroButton, panel.m_pUnitButtons[0],
                                                    panel.m_pUnitButtons[1], panel.m_pUnitButtons[2]};
    for (int slot = 0; slot < UnitFrame::kButtons; ++slot) {
      CEGUI::Window* button = buttons[slot];
      if (!button) continue;
      // The ID is 10 × panel + slot; for example, panel 2's second unit button (slot 2) gets 22.
      // ButtonUnit splits it back with /10 and %10, which only works while slots stay below 10.
      Try("unit button id", [&] { button->setID((CEGUI::uint)(10 * d + slot)); });
      if (!Bind(button, CEGUI::Window::EventMouseDoubleClick,
                CEGUI::Event::Subscriber(&FrameLandBattleHud::OnUnitButtonDoubleClicked, this)) ||
          !Bind(button, CEGUI::Window::EventMouseClick,
                CEGUI::Event::Subscriber(&FrameLandBattleHud::OnUnitButtonClicked, this)))
        return false;
    }
    if (panel.m_pSkillButton) {
      // The skill button's ID is just the panel index, which OnSkillClicked reads back.
      Try("skill button id", [&] { panel.m_pSkillButton->setID((CEGUI::uint)d); });
      if (!Bind(panel.m_pSkillButton, CEGUI::PushButton::EventClicked,
                CEGUI::Event::Subscriber(&FrameLandBattleHud::OnSkillClicked, this)))
        return false;
    }
    panel.m_pBackground = GetComponent(b + "/Background");
    if (panel.m_pBackground) Try("background to back", [&] { panel.m_pBackground->moveToBack(); });
    // A timer of 0 or less means no fold-out is running; UpdateSlide counts it down only while it
    // is positive.
    panel.m_fSlideTimer = -1.0f;
    SetVisible(panel.m_pSkillGlow, false);
    // The panel is copied into m_panels; later code always works on those stored elements.
    m_panels.push_back(panel);
  }

  GUIManager::GetInstance()->ShowToolbar();
  return BaseWindow::HookComponents();
}

// Only left Control is taken. Every other key returns false, so it is left unhandled for others.
bool FrameLandBattleHud::KeyDown(const CEGUI::EventArgs& args) {
  if (static_cast<const CEGUI::KeyEventArgs&>(args).scancode != kLeftControl) return false;
  m_bLeftControlHeld = true;
  return true;
}

bool FrameLandBattleHud::KeyUp(const CEGUI::EventArgs& args) {
  if (static_cast<const CEGUI::KeyEventArgs&>(args).scancode != kLeftControl) return false;
  m_bLeftControlHeld = false;
  return true;
}

// Nothing happens while the HUD is hidden or being removed. A pending exit is acted on before the
// widgets are refreshed, and the base update runs last.
void FrameLandBattleHud::OnBeforeGUIUpdate() {
  if (!m_pRootWindow || !m_pRootWindow->isVisible() || isRequestingRemove()) return;
  if (m_bExitRequested && GameManager::HasInstance()) {
    m_bExitRequested = false;
    GameManager* game = GameManager::GetInstance();
    const VString target = game->GetCurrentTeleportTarget();
    // Leaves for the current teleport target, or for the world scene when no target is set.
    game->SetTeleportTarget(target.IsEmpty() ? kWorldScenePath : target.AsChar());
  }
  UpdateExitGlow();
  UpdateHeroPanels();
  UpdateToolsAndSkills();
  BaseWindow::OnBeforeGUIUpdate();
}

void FrameLandBattleHud::OnAfterGUIUpdate() {
  // Runs at most once per frame instance, because the flag is set after both tutorials and nothing
  // here clears it.
  if (m_bStrongholdTutorialShown || !TownManager::HasInstance()) return;
  if (TownManager::GetInstance()->GetCurrentTownInfo().sceneType != kStrongholdSceneType) return;
  TutorialManager* tutorials = TutorialManager::GetInstance();
  tutorials->ShowTutorial("str_TUTORIAL_STRONGHOLD_PART1");
  tutorials->ShowTutorial("str_TUTORIAL_STRONGHOLD_PART2");
  m_bStrongholdTutorialShown = true;
}

void FrameLandBattleHud::UpdateExitGlow() {
  if (!m_pExitGlow) return;
  // The glow needs both permission to teleport and the player standing in the escape area.
  // Hovering over the button also hides it.
  const bool canLeave = GameManager::HasInstance() && GameManager::GetInstance()->CanTeleport() &&
                        RtsManager::GlobalManager().IsPlayerIsInsideEscapeArea();
  if (!canLeave || m_bExitHovered) {
    SetVisible(m_pExitGlow, false);
    return;
  }
  // The phase grows with frame time. At 60 fps each frame adds about 0.0167 s, so the phase wraps
  // after roughly 377 frames.
  m_fExitGlowPhase += Vision::Timer.GetTimeDifference();
  if (m_fExitGlowPhase > kGlowPeriod) m_fExitGlowPhase = 0.0f;
  SetVisible(m_pExitGlow, true);
  SetAlpha(m_pExitGlow, std::max(std::sin(kGlowPulseSpeed * m_fExitGlowPhase), 0.0f));
}

// Hero panels -----------------------------------------------------------------------

HeroStats* FrameLandBattleHud::PanelHero(int panel) {
  // With no session there is no hero for any panel. Panel 0 maps to the player; for example, panel
  // 2 maps to hero 1.
  if (!GameSessionManager::HasInstance()) return nullptr;
  GameSessionManager* session = GameSessionManager::GetInstance();
  return panel == 0 ? session->GetPlayer() : session->GetHero(panel - 1);
}

void FrameLandBattleHud::UpdateHeroPanels() {
  if (m_panels.empty()) return;
  UpdatePanel(m_panels[0], PanelHero(0));
  // Panel 0 is never hidden here. Every other panel is hidden when no hero exists for its index,
  // and the loop is bounded by both kPanels and the panels actually built.
  for (int k = 0; k < kPanels - 1 && k + 1 < (int)m_panels.size(); ++k) {
    UnitFrame& panel = m_panels[(size_t)(k + 1)];
    HeroStats* hero = PanelHero(k + 1);
    SetVisible(panel.m_pPanelRoot, hero != nullptr);
    if (hero) UpdatePanel(panel, hero);
  }
}

void FrameLandBattleHud::UpdatePanel(UnitFrame& panel, HeroStats* hero) {
  // A hidden panel is left untouched. Unit buttons and counts are refreshed only while the units
  // strip is visible, that is, slid in.
  if (!hero || !panel.m_pPanelRoot || !panel.m_pPanelRoot->isVisible()) return;
  UpdateSlide(panel, hero);
  UpdateButton(panel, 0, hero->GetCharacterTemplate());
  UpdateBars(panel, hero);
  if (!panel.m_pUnitsPanel || !panel.m_pUnitsPanel->isVisible()) return;
  // At most three records are shown; each count label shows the number of soldiers in that record.
  for (int i = 0; i < hero->GetUnitRecordCount() && i < UnitFrame::kUnitButtons; ++i) {
    const HeroUnitRecord* record = hero->GetUnitRecord(i);
    UpdateButton(panel, i + 1, record->m_pTemplate);
    SetNumber(panel.m_pUnitCounts[i], (int)record->m_soldiers.size());
  }
}

float FrameLandBattleHud::StartSlideAnimation(const char* name, CEGUI::Window* target) {
  // A new slide on a window ends the one before it there, run out or not (a slide
  // that has run out still counts as running): the two never fight over the window,
  // and selecting adds no instances for the game's whole length.
  Try("let go of the window's last slide", [&] {
    CEGUI::AnimationManager& manager = CEGUI::AnimationManager::getSingleton();
    for (auto it = m_animations.begin(); it != m_animations.end();) {
      // A null target matches nothing, so no instance is destroyed. The comparison goes through
      // PropertySet because getTarget returns that type.
      if (!target || (*it)->getTarget() != static_cast<CEGUI::PropertySet*>(target)) {
        ++it;
        continue;
      }
      (*it)->setTargetWindow(nullptr);
      manager.destroyAnimationInstance(*it);
      it = m_animations.erase(it);
    }
  });
  // Returns what StartAnimation gives back; UpdateSlide uses the value as the fold-out duration.
  return StartAnimation(name, target);
}

// Mirrors the player's selection onto the hero and unit buttons, shows only as many unit buttons
// as there are records, and slides the strip in or out as the selection changes.
void FrameLandBattleHud::UpdateSlide(UnitFrame& panel, HeroStats* hero) {
  Player* player = RtsManager::GlobalManager().GetPlayer();
  const bool heroSelected = IsSelected(player, hero->GetCharacterTemplate());
  SetSelected(panel.m_pHeroButton, heroSelected);
  bool anySelected = heroSelected;
  const int units = hero->GetUnitRecordCount();
  for (int i = 0; i < UnitFrame::kUnitButtons; ++i) {
    const HeroUnitRecord* record = i < units ? hero->GetUnitRecord(i) : nullptr;
    const bool selected = record && IsSelected(player, record->m_pTemplate);
    SetSelected(panel.m_pUnitButtons[i], selected);
    anySelected = anySelected || selected;
    SetVisible(panel.m_pUnitButtons[i], i < units);
  }
  // With two units the background takes index 1, so it becomes 240 px wide. More than three
  // records clamp to 320 px, and no units leaves the width unchanged.
  if (units > 0)
    SetWidth(panel.m_pBackground, CEGUI::UDim(0.0f, kBackgroundWidths[std::min(units, UnitFrame::kUnitButtons) - 1]));

  if (panel.m_fSlideTimer > 0.0f) {
    panel.m_fSlideTimer -= Vision::Timer.GetTimeDifference();
    // Selected again while folding away: the slide-in waits for the fold to end.
    if (anySelected || panel.m_fSlideTimer <= 0.0f) {
      SetVisible(panel.m_pUnitsPanel, false);
      SetVisible(panel.m_pBackground, false);
    }
    return;
  }
  const bool shown = panel.m_pUnitsPanel && panel.m_pUnitsPanel->isVisible();
  if (anySelected && !shown) {
    // Each of the three buttons gets its own slide-in animation, staggered by name.
    static const char* const kIn[UnitFrame::kUnitButtons] = {"RudderIn_1st", "RudderIn_2nd", "RudderIn_3rd"};
    for (int i = 0; i < UnitFrame::kUnitButtons; ++i) StartSlideAnimation(kIn[i], panel.m_pUnitButtons[i]);
    SetVisible(panel.m_pUnitsPanel, true);
    StartSlideAnimation("RudderIn_1st", panel.m_pBackground);
    SetVisible(panel.m_pBackground, true);
  } else if (!anySelected && shown) {
    // Applied in reverse: button i gets "RudderOut" for position i+1. The duration kept is that of
    // the last call, which is button 0's.
    static const char* const kOut[UnitFrame::kUnitButtons] = {"RudderOut_3rd", "RudderOut_2nd", "RudderOut_1st"};
    float duration = 0.0f;
    for (int i = 0; i < UnitFrame::kUnitButtons; ++i)
      duration = StartSlideAnimation(kOut[i], panel.m_pUnitButtons[UnitFrame::kUnitButtons - 1 - i]);
    StartSlideAnimation("RudderOut_1st", panel.m_pBackground);
    // The strip stays visible until this timer runs out, so the fold-out can be seen.
    panel.m_fSlideTimer = duration;
    // Without the animation nothing folds: away at once.
    if (duration <= 0.0f) {
      SetVisible(panel.m_pUnitsPanel, false);
      SetVisible(panel.m_pBackground, false);
    }
  } else if (!anySelected) {
    // Nothing is selected and the strip is already hidden, so the background is kept hidden too.
    SetVisible(panel.m_pBackground, false);
  }
}

CEGUI::Window* FrameLandBattleHud::GetButton(UnitFrame& panel, int index) {
  // Index 0 is the hero button and indexes 1 to 3 are the unit buttons; any other index logs a
  // warning and gives null.
  if (index == 0) return panel.m_pHeroButton;
  if (index >= 1 && index <= UnitFrame::kUnitButtons) return panel.m_pUnitButtons[index - 1];
  Vision::Error.Warning("Error : FrameLandBattleHud::GetButton() : Index out of bounds");
  return nullptr;
}

void FrameLandBattleHud::UpdateButton(UnitFrame& panel, int index, const UnitEntityTemplate* unit) {
  if (index < 0 || index >= UnitFrame::kButtons) {
    // Called only for the warning it logs.
    GetButton(panel, index);
    return;
  }
  CEGUI::Window* button = GetButton(panel, index);
  // A null template leaves the button exactly as it was.
  if (!unit) return;
  UnitFrame::ButtonRecord& record = panel.m_buttons[index];
  // The ButtonRecord caches what was last applied, so the four image properties are rewritten only
  // when the template's images change. Each one takes the form "set:<set> image:<name>" plus a
  // state suffix.
  if (unit->m_sImageSet != record.imageSet || unit->m_sUnitImage != record.imageName) {
    record.imageSet = unit->m_sImageSet;
    record.imageName = unit->m_sUnitImage;
    const std::string set = unit->m_sImageSet.AsChar();
    const std::string name = unit->m_sUnitImage.AsChar();
    SetImage(button, "HoverImage", "set:" + set + " image:" + name + "Hover");
    SetImage(button, "NormalImage", "set:" + set + " image:" + name + "Normal");
    SetImage(button, "DisabledImage", "set:" + set + " image:" + name + "Disabled");
    SetImage(button, "SelectedImage", "set:" + set + " image:" + name + "Selected");
  }
  // Only the hero slot sets the skill images. The skill image string is used as given: bare for
  // the normal and pushed states, with a suffix for the others.
  if (index == 0 && unit->m_sSkillImage != record.skillImage) {
    record.skillImage = unit->m_sSkillImage;
    const std::string skill = unit->m_sSkillImage.AsChar();
    SetImage(panel.m_pSkillButton, "HoverImage", skill + "Hover");
    SetImage(panel.m_pSkillButton, "NormalImage", skill);
    SetImage(panel.m_pSkillButton, "DisabledImage", skill + "Disabled");
    SetImage(panel.m_pSkillButton, "PushedImage", skill);
    SetImage(panel.m_pSkillCoolDown, "Image", skill + "Disabled");
  }
  // The tooltip is refreshed only when the name key changes; an empty key sets an empty tooltip.
  if (unit->m_sUnitName != record.tooltipKey) {
    record.tooltipKey = unit->m_sUnitName;
    SetTooltip(button, unit->m_sUnitName.IsEmpty() ? CEGUI::String()
                                                   : LocalizationTable::GetInstance()->GetText(unit->m_sUnitName.AsChar()));
  }
  // The skill tooltip is built once per panel, because nothing here clears the flag.
  if (!panel.m_bSkillTooltipDone) {
    panel.m_bSkillTooltipDone = true;
    // The panel's index comes from its position in m_panels, which holds because every caller
    // passes an element of m_panels.
    const int d = (int)(&panel - m_panels.data());
    HeroStats* hero = PanelHero(d);
    if (hero && panel.m_pSkillButton) {
      Skill skill;
      hero->GetSkillInfo(skill, kActiveSkill);
      LocalizationTable* texts = LocalizationTable::GetInstance();
      // The tooltip reads "<second text>: <third text>", each localized.
      SetTooltip(panel.m_pSkillButton, texts->GetText(skill.m_sSecondText.AsChar()) + ": " +
                                           texts->GetText(skill.m_sThirdText.AsChar()));
    }
  }
}

void FrameLandBattleHud::UpdateBars(UnitFrame& panel, HeroStats* hero) {
  const SoldierStats* stats = hero->GetSoldierStats();
  const int current = stats ? stats->m_Hitpoints.GetCurrent() : 0;
  const int maximum = stats ? stats->m_Hitpoints.GetMaximum() : 0;
  // Only panel 0 has Bar1. There, Bar1's height shows the ship's hull and Bar0's height shows the
  // player's hit points, each BarShare × 0.8. Other panels set Bar0's width instead.
  if (panel.m_pHitpointBar1) {
    const ShipStats* ship =
        GameSessionManager::HasInstance() ? GameSessionManager::GetInstance()->GetPlayerControlledShip() : nullptr;
    // For example, a share of 0.5 becomes a height of 0.4 of the parent.
    if (ship) SetHeight(panel.m_pHitpointBar1, BarShare(ship->GetHull().GetCurrent(), ship->GetHull().GetMaximum()) * kBarScale);
    if (stats) SetHeight(panel.m_pHitpointBar0, BarShare(current, maximum) * kBarScale);
  } else if (stats) {
    SetWidth(panel.m_pHitpointBar0, CEGUI::UDim(BarShare(current, maximum), 0.0f));
  }
}

// Tools and skills ------------------------------------------------------------------

void FrameLandBattleHud::UpdateToolsAndSkills() {
  // Read once so the rum blink and every skill blink advance by the same frame time.
  const float dt = Vision::Timer.GetTimeDifference();
  GameSessionManager* session = GameSessionManager::HasInstance() ? GameSessionManager::GetInstance() : nullptr;
  const int rum = CollectableCount(session, kRumPotion);
  SetNumber(m_pRumCountText, rum);
  SetNumber(m_pToolboxCountText, CollectableCount(session, kToolbox));
  const PlayerStats* player = session ? session->GetPlayer() : nullptr;
  SetNumber(m_pMoneyText, player ? player->GetMoney() : 0);
  // The rum button can be used only while at least one rum is held.
  SetEnabled(m_pRumButton, rum > 0);

  // The rum glow appears only while HasLowHitPoints is true, and it is brought to the front once,
  // at the moment it becomes visible.
  const bool lowHitPoints = GameManager::HasInstance() && GameManager::GetInstance()->HasLowHitPoints();
  if (m_pRumGlow) {
    if (!lowHitPoints) {
      SetVisible(m_pRumGlow, false);
    } else {
      if (!m_pRumGlow->isVisible()) {
        SetVisible(m_pRumGlow, true);
        Try("rum glow to front", [&] { m_pRumGlow->moveToFront(); });
      }
      // Each frame's step is 2 × dt; at 60 fps that is about 0.033.
      Blink(m_pRumGlow, m_bRumGlowFadingIn, kRumGlowRate * dt);
    }
  }

  // The remaining grog cooldown, never below 0; it is 0 without an ArtifactManager.
  m_fRumCoolDownLeft = std::max(ArtifactManager::HasInstance() ? ArtifactManager::GetInstance()->GetGrogCooldown() : 0.0f,
                                0.0f);
  if (m_pRumCoolDown) {
    if (m_fRumCoolDownLeft > 0.0f) {
      // With a length of 30 and 12 seconds left, the overlay's height is 0.4. A remaining time
      // longer than the length is capped at full height.
      SetHeight(m_pRumCoolDown, std::min(m_fRumCoolDownLeft / m_fRumCoolDownLength, 1.0f));
      SetVisible(m_pRumCoolDown, true);
    } else if (m_pRumCoolDown->isVisible()) {
      // On expiry the overlay is set back to full height and hidden once; later frames skip this
      // branch because it is already hidden.
      m_fRumCoolDownLeft = 0.0f;
      SetHeight(m_pRumCoolDown, 1.0f);
      SetVisible(m_pRumCoolDown, false);
    }
  }

  // Each panel's skill is updated with its own index, which PanelSoldier maps to the player or to
  // a hero.
  for (int i = 0; i < (int)m_panels.size(); ++i) UpdateSkill(m_panels[(size_t)i], i, dt);
}

SoldierEntity* FrameLandBattleHud::PanelSoldier(int panel, bool throughPlayerEntity) {
  UnitEntity* unit = nullptr;
  // Only panel 0, when asked, goes through the game's player entity; every other case finds the
  // unit from the hero's template. In both cases the result is the unit's first soldier.
  if (panel == 0 && throughPlayerEntity) {
    VisBaseEntity_cl* entity = GameManager::HasInstance() ? GameManager::GetInstance()->GetPlayerEntity() : nullptr;
    if (entity && entity->IsOfType(UnitEntity::GetClassTypeId())) unit = static_cast<UnitEntity*>(entity);
  } else if (HeroStats* hero = PanelHero(panel)) {
    unit = FindUnit(hero->GetCharacterTemplate());
  }
  return unit ? unit->GetSoldierAtIndex(0) : nullptr;
}

void FrameLandBattleHud::UpdateSkill(UnitFrame& panel, int index, float dt) {
  const SoldierEntity* soldier = PanelSoldier(index, false);
  // With no soldier, or no cooldown left, both the overlay and the glow are hidden, which is also
  // what lets OnSkillClicked accept the next click.
  if (!soldier || soldier->GetActiveSkillCooldownDelta() <= 0.0f) {
    SetVisible(panel.m_pSkillCoolDown, false);
    SetVisible(panel.m_pSkillGlow, false);
    return;
  }
  // The span is the cooldown minus the active time recorded at the click. For example, 20 − 5 =
  // 15, so 7.5 s of cooldown left gives a height of 0.5. Before any click both are 0, so the
  // overlay is drawn full.
  const float span = panel.m_fSkillCoolDownLength - panel.m_fSkillActiveDuration;
  const float ratio = span > 0.0f ? std::min(soldier->GetActiveSkillCooldownDelta() / span, 1.0f) : 1.0f;
  const float activeLeft = soldier->GetActiveSkillDurationLeft();
  if (activeLeft <= 0.0f) {
    SetVisible(panel.m_pSkillGlow, false);
    SetHeight(panel.m_pSkillCoolDown, ratio);
    SetVisible(panel.m_pSkillCoolDown, true);
    return;
  }
  SetVisible(panel.m_pSkillGlow, true);
  const float duration = soldier->GetActiveSkillDuration();
  // The blink quickens towards the end of the skill.
  const float spent = duration > 0.0f ? (duration - activeLeft) / duration : 0.0f;
  Blink(panel.m_pSkillGlow, panel.m_bGlowFadingIn, dt * (1.0f + 3.0f * spent));
}

// Clicks ----------------------------------------------------------------------------

UnitEntity* FrameLandBattleHud::ButtonUnit(int windowId) {
  // Reverses the IDs set in HookComponents. For example, ID 12 gives panel 1, slot 2, which is
  // hero 0's second unit record.
  const int d = windowId / 10;
  const int slot = windowId % 10;
  if (d < 0 || d >= kPanels || slot < 0 || slot >= UnitFrame::kButtons) return nullptr;
  HeroStats* hero = PanelHero(d);
  if (!hero) return nullptr;
  if (slot == 0) return FindUnit(hero->GetCharacterTemplate());
  const HeroUnitRecord* record = hero->GetUnitRecord(slot - 1);
  // A missing record, or a template with no live unit, gives null.
  return record ? FindUnit(record->m_pTemplate) : nullptr;
}

bool FrameLandBattleHud::OnUnitButtonClicked(const CEGUI::EventArgs& args) {
  const auto& window = static_cast<const CEGUI::WindowEventArgs&>(args);
  // A missing window, or an ID that resolves to no unit, makes the click unhandled.
  UnitEntity* unit = window.window ? ButtonUnit((int)window.window->getID()) : nullptr;
  RtsManager& rts = RtsManager::GlobalManager();
  Player* player = rts.GetPlayer();
  if (!unit || !player) return false;
  // The Control state is read from RtsManager at the moment of the click, overwriting what the key
  // events recorded.
  m_bLeftControlHeld = rts.IsLeftControlDown();
  // Without Control the click replaces the selection; with Control the unit's soldiers are added.
  // Soldiers already selected are skipped.
  if (!m_bLeftControlHeld) player->ClearSelection();
  for (SoldierEntity* soldier : unit->GetSoldiers()) {
    if (!soldier || player->IsSelected(soldier)) continue;
    player->DoSelection(soldier, !m_bLeftControlHeld, !m_bLeftControlHeld);
  }
  rts.SetCurrentSellectionToFollowedUnit();
  Vision::Error.SystemMessage("LandBattleHud: unit button %u: unit of type %d %s", (unsigned)window.window->getID(),
                              (int)unit->GetUnitType(), player->IsSelected(unit) ? "selected" : "not selected");
  return true;
}

bool FrameLandBattleHud::OnUnitButtonDoubleClicked(const CEGUI::EventArgs& args) {
  const auto& window = static_cast<const CEGUI::WindowEventArgs&>(args);
  UnitEntity* unit = window.window ? ButtonUnit((int)window.window->getID()) : nullptr;
  // The camera is searched for only when a unit was found; without one nothing changes and the
  // click is unhandled.
  VisBaseEntity_cl* camera = unit ? Vision::Game.SearchEntity("CameraEntity") : nullptr;
  if (!camera) return false;
  RtsManager::GlobalManager().SetFollowedUnit(unit);
  Vision::Game.SendMsg(camera, VIS_MSG_USER_CAMERA_FOLLOW_START, 0, 0);
  GameManager::GetInstance()->SetFollowCameraState(true);
  return true;
}

bool FrameLandBattleHud::OnSkillClicked(const CEGUI::EventArgs& args) {
  const auto& window = static_cast<const CEGUI::WindowEventArgs&>(args);
  if (!window.window) return false;
  const int index = (int)window.window->getID();
  // The ID is the panel index; anything outside the built panels is rejected.
  if (index < 0 || index >= (int)m_panels.size()) return false;
  UnitFrame& panel = m_panels[(size_t)index];
  // Clicks are refused while the overlay or the glow is visible, that is, until UpdateSkill hides
  // both.
  if ((panel.m_pSkillCoolDown && panel.m_pSkillCoolDown->isVisible()) ||
      (panel.m_pSkillGlow && panel.m_pSkillGlow->isVisible()))
    return false;
  const int heroes = GameSessionManager::HasInstance() ? GameSessionManager::GetInstance()->GetHeroCount() : 0;
  // Panel n shows hero n−1, so with 2 heroes panels 0 to 2 are accepted.
  if (index > heroes) return false;
  // The player's panel resolves its soldier through the player entity; hero panels go through
  // their templates.
  SoldierEntity* soldier = PanelSoldier(index, true);
  if (soldier) {
    soldier->ActivateHeroActiveSkill();
    // Kept so that UpdateSkill can work out the overlay's span.
    panel.m_fSkillCoolDownLength = soldier->GetActiveSkillCooldown();
    panel.m_fSkillActiveDuration = soldier->GetActiveSkillDuration();
  }
  // The overlay is set to full height even when no soldier was found; UpdateSkill hides it on the
  // next frame if there is no cooldown.
  SetHeight(panel.m_pSkillCoolDown, 1.0f);
  return true;
}

bool FrameLandBattleHud::OnRumClicked(const CEGUI::EventArgs&) {
  GameSessionManager* session = GameSessionManager::HasInstance() ? GameSessionManager::GetInstance() : nullptr;
  // A count of 1 or more implies a session, so the calls below can use it directly.
  if (CollectableCount(session, kRumPotion) < 1) return false;
  // Not drunk while nobody misses hit points: no sound, no wait.
  if (!session->UseCollectableByName(kRumPotion)) return false;
  // Achievements are checked again after each drink.
  AchievementManager::GetInstance()->CheckAchievements();
  const PlayerStats* player = session->GetPlayer();
  const UnitEntityTemplate* character = player ? player->GetCharacterTemplate() : nullptr;
  const bool woman = character && IsFemaleCharacter(character->m_sUnitName);
  // The sound is chosen by the player's character template, using IsFemaleCharacter.
  SoundManager::GetInstance()->PlaySFXSound(woman ? SOUND_SFX_USE_GROG_WOMAN : SOUND_SFX_USE_GROG, 1.0f,
                                            VisVector_cl(0.0f, 0.0f, 0.0f), 10.0f, 400.0f, false);
  // The overlay shows full at once; from the next update its height follows ArtifactManager's
  // cooldown.
  SetHeight(m_pRumCoolDown, 1.0f);
  SetVisible(m_pRumCoolDown, true);
  return true;
}

bool FrameLandBattleHud::OnToolboxClicked(const CEGUI::EventArgs&) {
  // Always returns false after the notice, so the click counts as unhandled.
  GUIManager::GetInstance()->ShowMessage("str_ITEM_TOOLBOX_WRONG_AREA", 0.75f, 2.0f);
  return false;
}

bool FrameLandBattleHud::OnExitClicked(const CEGUI::EventArgs&) {
  // Nothing happens without permission to teleport.
  if (!GameManager::HasInstance() || !GameManager::GetInstance()->CanTeleport()) return false;
  RtsManager& rts = RtsManager::GlobalManager();
  // Inside the escape area the click starts leaving. Otherwise the player's units are sent to the
  // EscapeArea entity. With no such entity nothing happens, though the click still counts as
  // handled.
  if (rts.IsPlayerIsInsideEscapeArea()) {
    // Acted on at the next update, outside CEGUI's event handling.
    m_bExitRequested = true;
  } else if (VisBaseEntity_cl* escape = Vision::Game.SearchEntity("EscapeArea")) {
    // Every unit of the player, not only the selected ones: the button leads them all out.
    Player* player = rts.GetPlayer();
    if (player) player->GiveTargetPosition(escape->GetPosition(), false);
    // Leaving waits for them: without a word the click looks lost.
    if (player && GUIManager::HasInstance())
      GUIManager::GetInstance()->ShowMessage("str_LEAVE_WALKING_BACK", kLeaveNoticeSeconds, kLeaveNoticeFade);
  }
  return true;
}

bool FrameLandBattleHud::OnExitMouseEnters(const CEGUI::EventArgs&) {
  // While the pointer is over the button, UpdateExitGlow hides the glow.
  m_bExitHovered = true;
  return true;
}

bool FrameLandBattleHud::OnExitMouseLeaves(const CEGUI::EventArgs&) {
  // Leaving the button lets the glow pulse again if leaving is possible.
  m_bExitHovered = false;
  return true;
}
