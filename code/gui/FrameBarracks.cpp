// The barracks screen.
#include "gui/FrameBarracks.h"

#include "Managers/AchievementManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/LocalizationTable.h"
#include "Managers/SoundManager.h"
#include "Managers/TutorialManager.h"
#include "components/UnitBuildingSpawnerComponent.h"
#include "core/Player.h"
#include "core/RtsManager.h"
#include "entities/HeroStats.h"
#include "entities/HeroUnitRecord.h"
#include "entities/PlayerStats.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierStats.h"
#include "entities/UnitEntity.h"
#include "entities/UnitEntityTemplate.h"
#include "gui/CeguiCompat.h"
#include "gui/GUIManager.h"
#include "gui/HudWidgets.h"

#include "engine/Vision.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cstdio>
#include <string>

using CeguiCompat::Try;

namespace {

using HudWidgets::IsSelected;
// Forwards to HudWidgets::SetGuiText so the many text writes below stay short.
void SetText(CEGUI::Window* window, const CEGUI::String& text) { HudWidgets::SetGuiText(window, text); }

// These are four-corner colours for "TextColours". The plain pair colours the hire button's Label,
// and the pair ending in 1 colours Label1. Enabled and disabled always switch together.
const char kDisabledColours[] = "tl:FF000000 tr:FF000000 bl:FF000000 br:FF000000";
const char kDisabledColours1[] = "tl:FFCCCCCC tr:FFCCCCCC bl:FFCCCCCC br:FFCCCCCC";
const char kEnabledColours[] = "tl:FF3C1A16 tr:FF3C1A16 bl:FF3C1A16 br:FF3C1A16";
const char kEnabledColours1[] = "tl:FFF9BC66 tr:FFF9BC66 bl:FFF9BC66 br:FFF9BC66";
// Both names are looked up again on each use by SetHireColours and SetHireLabels.
const char kHireLabel[] = "Barracks/Window/ButtonHire/Label";
const char kHireLabel1[] = "Barracks/Window/ButtonHire/Label1";
// The face shown in a slot that holds no unit.
const char kEmptyFace[] = "set:UnitFaces_01 image:EmptySmallNormal";
// The order is damage, speed, toughness; it must match the points array in ShowPowerPoints and the
// row index of m_powerPoints.
const char* const kRows[] = {"Damage", "Speed", "Toughness"};

// The four image states of a slot's select button, written together by SetSelectImages.
struct SelectImages {
  const char* hover;
  const char* normal;
  const char* disabled;
  const char* selected;
};
// A unit of the building's type (and a free slot): a radio with a tick.
const SelectImages kRadioImages = {"set:Buttons_01 image:RadioInactiveHover", "set:Buttons_01 image:RadioInactive",
                                   "set:Buttons_01 image:RadioInactive", "set:Buttons_01 image:OkMark"};
// A unit of another type: a cancel mark that disbands it.
const SelectImages kCancelImages = {"set:Buttons_01 image:ButtonCancelHover", "set:Buttons_01 image:ButtonCancelNormal",
                                    "set:Buttons_01 image:RadioInactive", "set:Buttons_01 image:ButtonCancelNormal"};

CEGUI::String Text(const char* key) { return LocalizationTable::GetInstance()->GetText(key); }

// Passes the arguments to the localisation table to fill the text for the key.
template <class... A>
CEGUI::String Text(const char* key, const A&... args) {
  return LocalizationTable::GetInstance()->GetText(key, args...);
}

// Writes a property only when its value changes.
void SetProperty(CEGUI::Window* window, const char* name, const std::string& value) {
  // Reading the property first lets the frequent slot refresh skip writes of values that have not
  // changed.
  if (!window) return;
  std::string current;
  // The new value is compared in the converted form that the property reads back, not as written.
  // Otherwise an image string would never compare equal and would be rewritten every time.
  if (CeguiCompat::GetProperty(window, name, current) && current == CeguiCompat::ConvertImageText(value)) return;
  CeguiCompat::SetProperty(window, name, value);
}

void SetSelectImages(CEGUI::Window* select, const SelectImages& images) {
  SetProperty(select, "HoverImage", images.hover);
  SetProperty(select, "NormalImage", images.normal);
  SetProperty(select, "DisabledImage", images.disabled);
  SetProperty(select, "SelectedImage", images.selected);
}

PlayerStats* PlayerRecord() {
  // Null without a running campaign.
  return GameSessionManager::HasInstance() ? GameSessionManager::GetInstance()->GetPlayer() : nullptr;
}

// With no player, the money is 0, so any positive price is unaffordable.
int Money(const PlayerStats* player) { return player ? player->GetMoney() : 0; }

std::string Format(const char* format, int a, int b) {
  char text[64];
  // The output is cut to 63 characters. For example, ("%d/%d", 8, 8) gives "8/8".
  std::snprintf(text, sizeof(text), format, a, b);
  return text;
}

int64_t RecordId(const HeroUnitRecord* record) {
  // 0 when the record or its template is missing; this id is the key that FindUnit looks up.
  return record && record->m_pTemplate ? record->m_pTemplate->m_iUniqueID : 0;
}

}  // namespace

// The kind chooses which building is searched for and which sound plays.
FrameBarracks::FrameBarracks(WINDOW_TYPES type) : BaseWindow(type, "Barracks.layout") {}

// Pairs with the pause asked for in HookComponents.
FrameBarracks::~FrameBarracks() { RequestPause(false); }

// Turns the frame's kind into the entity key that ShowUnitInfo searches for; every other kind gets
// an empty key.
const char* FrameBarracks::BuildingKey(WINDOW_TYPES type) {
  switch (type) {
    case WT_BASIC_UNIT_BUILDING:
      return "BasicUnitBuilding";
    case WT_ADVANCED_UNIT_BUILDING:
      return "AdvancedUnitBuilding";
    case WT_SPECIAL_UNIT_BUILDING:
      return "SpecialUnitBuilding";
    default:
      return "";
  }
}

bool FrameBarracks::HookComponents() {
  // Asked only once, so a repeated hook does not send a second pause wish.
  if (!IsRequestingPause()) RequestPause(true);
  if (HookWidgets()) return true;
  // A screen without its building would only hold the game: it goes at once.
  RequestPause(false);
  // The remove request hides the frame at once; GUIManager deletes it after the GUI update.
  RequestRemove();
  return false;
}

bool FrameBarracks::HookWidgets() {
  struct Named {
    CEGUI::Window** out;
    const char* name;
  };
  CEGUI::Window* close = nullptr;
  // Every widget in this table must exist; the first missing one ends hooking with false.
  const Named named[] = {
      {&close, "Barracks/Window/Close"},
      {&m_pHeader, "Barracks/Window/Header"},
      {&m_pUnitLabel, "Barracks/Window/LabelUnit"},
      {&m_pDescriptionLabel, "Barracks/Window/LabelDescription"},
      {&m_pCostLabel, "Barracks/Window/LabelCost"},
      {&m_pHireLabel, kHireLabel},
      {&m_pHireButton, "Barracks/Window/ButtonHire"},
      {&m_pUnitSizeLabel, "Barracks/Window/UnitStats/UnitSize/LabelSize"},
      {&m_pUnitPriceLabel, "Barracks/Window/UnitStats/Price/LabelPrice"},
      {&m_pUnitImage, "Barracks/Window/UnitImage/Image"},
      {&m_pDisbandPanel, "Barracks/Window/Disband"},
      {&m_pDisbandButton, "Barracks/Window/Disband/Button"},
  };
  for (const Named& n : named)
    if (!(*n.out = GetComponent(n.name))) return false;
  // Any of the three bindings failing ends hooking too.
  if (!Bind(close, CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&FrameBarracks::OnClose, this)) ||
      !Bind(m_pHireButton, CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&FrameBarracks::OnHire, this)) ||
      !Bind(m_pDisbandButton, CEGUI::PushButton::EventClicked,
            CEGUI::Event::Subscriber(&FrameBarracks::OnDisband, this)))
    return false;

  for (int row = 0; row < 3; ++row) {
    m_powerPoints[row].clear();
    // Each stat row needs balls named 1 to POWER_POINTS; ball i is stored at position i-1.
    for (int i = 1; i <= POWER_POINTS; ++i) {
      char name[96];
      std::snprintf(name, sizeof(name), "Barracks/Window/UnitStats/%s/PowerPoints/%d", kRows[row], i);
      CEGUI::Window* ball = GetComponent(name);
      if (!ball) return false;
      m_powerPoints[row].push_back(ball);
    }
  }

  m_slots.clear();
  for (int i = 0; i < SLOT_COUNT; ++i) {
    char name[64];
    BarracksSlot slot;
    std::snprintf(name, sizeof(name), "Barracks/SubMenu/Slot%d", i);
    // The slot window doubles as the slot's text widget.
    slot.window = slot.text = GetComponent(name);
    std::snprintf(name, sizeof(name), "Barracks/SubMenu/Slot%d/Icon", i);
    slot.icon = GetComponent(name);
    std::snprintf(name, sizeof(name), "Barracks/SubMenu/Slot%d/LabelUnit", i);
    slot.unitLabel = GetComponent(name);
    std::snprintf(name, sizeof(name), "Barracks/SubMenu/Slot%d/Select", i);
    slot.select = GetComponent(name);
    if (!slot.window || !slot.icon || !slot.unitLabel || !slot.select) return false;
    if (!Bind(slot.window, CEGUI::Window::EventMouseClick, CEGUI::Event::Subscriber(&FrameBarracks::OnSlotClicked, this)) ||
        !Bind(slot.select, CEGUI::Window::EventMouseClick,
              CEGUI::Event::Subscriber(&FrameBarracks::OnSelectClicked, this)))
      return false;
    // The ID is the slot index. Null user data means the slot holds no record until UpdateSlots
    // writes one.
    Try("barracks slot", [&] {
      slot.window->setID((CEGUI::uint)i);
      slot.window->setUserData(nullptr);
      slot.unitLabel->setVisible(false);
      slot.select->setEnabled(true);
    });
    SetProperty(slot.icon, "Image", kEmptyFace);
    SetText(slot.text, Text("str_BARRACKS_AVAILABLE_SLOT"));
    m_slots.push_back(slot);
  }

  // No hero counts as chosen until OnBeforeGUIUpdate finds one in the player's selection.
  m_iSelectedHeroUnit = 0;
  return ShowUnitInfo();
}

// Only the id is kept, and the unit is looked up again on every call rather than held as a
// pointer.
UnitEntity* FrameBarracks::GetSelectedHeroUnit() const {
  return m_iSelectedHeroUnit ? SpawnerBaseComponent::FindUnit(m_iSelectedHeroUnit) : nullptr;
}

CEGUI::Window* FrameBarracks::GetPowerPoint(int row, int i) const {
  if (row < 0 || row >= 3 || i < 0 || i >= (int)m_powerPoints[row].size()) return nullptr;
  return m_powerPoints[row][(size_t)i];
}

// The user data is the HeroUnitRecord written by UpdateSlots. It is null for an empty slot, a bad
// index or a missing window.
HeroUnitRecord* FrameBarracks::GetSlotRecord(int i) const {
  if (i < 0 || i >= (int)m_slots.size() || !m_slots[(size_t)i].window) return nullptr;
  return static_cast<HeroUnitRecord*>(m_slots[(size_t)i].window->getUserData());
}

int FrameBarracks::FullCount() const { return m_pOfferedUnit ? m_pOfferedUnit->m_iMaxNumSoldiers : 0; }

int FrameBarracks::GetPricePerSoldier() const { return m_pOfferedUnit ? m_pOfferedUnit->m_iPricePerSoldier : 0; }

// For example, 8 soldiers at 25 each give 200; the result is 0 without an offered unit.
int FrameBarracks::GetFullUnitPrice() const { return FullCount() * GetPricePerSoldier(); }

bool FrameBarracks::IsOfferedType(const HeroUnitRecord* record) const {
  if (!m_pOfferedUnit || !record || !record->m_pTemplate) return false;
  const VString& image = record->m_pTemplate->m_sUnitImage;
  const VString& offered = m_pOfferedUnit->m_sUnitImage;
  // Units count as the same type when their image names match regardless of case; an empty offered
  // image never matches.
  return !offered.IsEmpty() && image.CompareNoCase(offered.AsChar()) == 0;
}

int FrameBarracks::SoldiersIn(const HeroUnitRecord* record) const {
  // A live unit's soldier count is preferred over the record's stored list; a null record gives 0.
  if (UnitEntity* unit = SpawnerBaseComponent::FindUnit(RecordId(record))) return unit->GetNumSoldiers();
  return record ? (int)record->m_soldiers.size() : 0;
}

bool FrameBarracks::ShowUnitInfo() {
  // The player record is read again, since a campaign may have changed it.
  m_pPlayerStats = PlayerRecord();
  m_pBuilding = Vision::Game.SearchEntity(BuildingKey(m_eType));
  // Without the building, false makes HookComponents drop the pause and remove the frame.
  if (!m_pBuilding) return false;
  // Any kind other than basic or advanced gets the special building's sound.
  SoundManager::GetInstance()->PlaySFXSound(m_eType == WT_BASIC_UNIT_BUILDING      ? SOUND_SFX_ACTIVATE_BARRACKS_BASIC
                                            : m_eType == WT_ADVANCED_UNIT_BUILDING ? SOUND_SFX_ACTIVATE_BARRACKS_ADVANCED
                                                                                   : SOUND_SFX_ACTIVATE_BARRACKS_SPECIAL,
                                            1.0f, VisVector_cl(0.0f, 0.0f, 0.0f), 10.0f, 400.0f, false);
  m_pSpawner = m_pBuilding->Components<UnitBuildingSpawnerComponent>();
  if (!m_pSpawner) return false;
  // Only the spawner's first template is offered by this screen.
  m_pOfferedUnit = m_pSpawner->GetTemplate(0);

  // All three stats stay 0 without an offered unit or a session, so no power ball is lit.
  int damage = 0, speed = 0, hitPoints = 0;
  if (m_pOfferedUnit && GameSessionManager::HasInstance()) {
    GameSessionManager* session = GameSessionManager::GetInstance();
    damage = session->GetUnitDamage(m_pOfferedUnit);
    speed = session->GetUnitSpeed(m_pOfferedUnit);
    SoldierStats* stats = session->GetSoldierStats(m_pOfferedUnit->m_iUnitType);
    hitPoints = stats->m_Hitpoints.GetMaximum();
    // The stats object is deleted here, right after its maximum hit points are read.
    delete stats;
  }
  ShowPowerPoints(damage, speed, hitPoints);

  const int full = FullCount();
  const int perSoldier = GetPricePerSoldier();
  SetText(m_pUnitLabel, m_pOfferedUnit ? Text(m_pOfferedUnit->m_sUnitName.AsChar()) : CEGUI::String());
  SetText(m_pHeader, Text(m_pSpawner->GetSpawnerName().AsChar()));
  SetText(m_pDescriptionLabel, m_pOfferedUnit ? Text(m_pOfferedUnit->m_sSecondName.AsChar()) : CEGUI::String());
  // The size label shows the full count twice and the price label shows total(per soldier); for 8
  // soldiers at 25 this is "8/8" and "200(25)".
  SetText(m_pUnitSizeLabel, CeguiCompat::ToGui(Format("%d/%d", full, full)));
  SetText(m_pUnitPriceLabel, CeguiCompat::ToGui(Format("%d(%d)", full * perSoldier, perSoldier)));
  SetCost(full * perSoldier);
  // The disband panel stays hidden until a slot holding the offered type is chosen.
  HudWidgets::SetVisible(m_pDisbandPanel, false);
  if (m_pOfferedUnit)
    SetProperty(m_pUnitImage, "Image", std::string("set:UnitImages_01 image:") + m_pOfferedUnit->m_sUnitImage.AsChar());

  ChooseFirstFreeSlot();

  TutorialManager* tutorials = TutorialManager::GetInstance();
  tutorials->ShowTutorial("str_TUTORIAL_UNIT_BUILDING_PART2");
  tutorials->ShowTutorial("str_TUTORIAL_UNIT_BUILDING_PART3");
  return true;
}

void FrameBarracks::ShowPowerPoints(int damage, int speed, int hitPoints) {
  // Hit points are scaled down by 100 before clamping; for example, 450 hit points light 4 balls.
  const int points[3] = {damage, speed, hitPoints / 100};
  for (int row = 0; row < 3; ++row) {
    // Each stat is clamped to 0..POWER_POINTS, and ball i is lit when i < n.
    const int n = std::clamp(points[row], 0, POWER_POINTS);
    for (int i = 0; i < (int)m_powerPoints[row].size(); ++i)
      SetProperty(m_powerPoints[row][(size_t)i], "Image",
                  i < n ? "set:GUI_Window_01 image:PowerBallBlue" : "set:GUI_Window_01 image:PowerBallNone");
  }
}

void FrameBarracks::ChooseFirstFreeSlot() {
  // The number of unit records led by the player picks the slot. With 0 records slot 0 is chosen,
  // with 1 record slot 1 is chosen, and with 2 or more the selection is left untouched.
  const int led = m_pPlayerStats ? m_pPlayerStats->GetUnitRecordCount() : 0;
  if (led >= 2) return;
  for (int i = 0; i < (int)m_slots.size(); ++i) HudWidgets::SetSelected(m_slots[(size_t)i].select, i == led);
}

void FrameBarracks::OnBeforeGUIUpdate() {
  // A new campaign while the screen is open brings a new player record.
  m_pPlayerStats = PlayerRecord();
  // Slots and the hire button only follow the game while the frame is visible and has a spawner.
  if (m_pRootWindow && m_pRootWindow->isVisible() && m_pSpawner) {
    UnitEntity* heroUnit = nullptr;
    if (Player* player = RtsManager::GlobalManager().GetPlayer()) {
      // The first selected unit that is a hero with stats wins.
      for (int i = 0; i < player->GetNumSelected() && !heroUnit; ++i) {
        UnitEntity* unit = player->GetSelectionAt((unsigned)i);
        if (unit && unit->IsHero() && unit->GetHeroStats()) heroUnit = unit;
      }
    }
    // A hero found while the spawner is idle becomes the target. Slots are updated before the hire
    // button because UpdateHireButton reads records from the slots' user data. The cost is reset
    // to 0 and UpdateHireButton may then set it again.
    if (heroUnit && !m_pSpawner->IsSpawning()) {
      m_iSelectedHeroUnit = heroUnit->GetUniqueID();
      m_pSpawner->SetCurrentHero(heroUnit->GetHeroStats());
      SetCost(0);
      UpdateSlots(heroUnit->GetHeroStats());
      UpdateHireButton();
    } else {
      // The recruits' unit shows in its slot as it fills; the spawner keeps its hero
      // and its target meanwhile.
      if (m_pSpawner->IsSpawning()) {
        HeroStats* hero = m_pSpawner->GetCurrentHero();
        UpdateSlots(hero ? hero : m_pPlayerStats);
      }
      // With no hero or while spawning, the hire button is shut and hidden until a later frame
      // shows it again.
      HudWidgets::SetEnabled(m_pHireButton, false);
      HudWidgets::SetVisible(m_pHireButton, false);
      SetHireColours(false);
    }
  }
  // The base runs last and keeps the slide-in going.
  BaseWindow::OnBeforeGUIUpdate();
}

void FrameBarracks::UpdateSlots(HeroStats* hero) {
  // Each slot's state is worked out first and written once, so a refresh every
  // frame changes no widget that stays the same.
  const int n = hero ? std::min(hero->GetUnitRecordCount(), (int)m_slots.size()) : 0;
  for (int i = 0; i < (int)m_slots.size(); ++i) {
    BarracksSlot& slot = m_slots[(size_t)i];
    HeroUnitRecord* record = i < n ? hero->GetUnitRecord(i) : nullptr;
    const UnitEntityTemplate* t = record ? record->m_pTemplate : nullptr;
    // The record pointer is rewritten on every refresh, so it always matches the hero currently
    // shown.
    slot.window->setUserData(record);
    // A slot without a template shows the empty face and a disabled radio.
    if (!t) {
      SetProperty(slot.icon, "Image", kEmptyFace);
      HudWidgets::SetVisible(slot.unitLabel, false);
      SetText(slot.text, Text("str_BARRACKS_AVAILABLE_SLOT"));
      HudWidgets::SetEnabled(slot.select, false);
      SetSelectImages(slot.select, kRadioImages);
      continue;
    }
    SetProperty(slot.icon, "Image",
                std::string("set:") + t->m_sImageSet.AsChar() + " image:" + t->m_sUnitImage.AsChar() + "SmallNormal");
    SetText(slot.unitLabel, Text(t->m_sUnitName.AsChar()));
    HudWidgets::SetVisible(slot.unitLabel, true);
    // A unit of the offered type shows its current and full soldier counts, and its select button
    // stays disabled.
    if (IsOfferedType(record)) {
      SetText(slot.text, Text("str_BARRACKS_UNIT_COUNT", SoldiersIn(record), FullCount()));
      HudWidgets::SetEnabled(slot.select, false);
      SetSelectImages(slot.select, kRadioImages);
    } else {
      // Trained elsewhere: the select button becomes a cancel mark that disbands it.
      SetText(slot.text, Text("str_BARRACKS_CANT_RECRUIT"));
      SetSelectImages(slot.select, kCancelImages);
      // The button is enabled and brought to the front only when it changes from disabled, not on
      // every frame.
      if (slot.select->isDisabled()) {
        HudWidgets::SetEnabled(slot.select, true);
        Try("barracks cancel mark", [&] { slot.select->moveToFront(); });
      }
    }
  }
}

// Gives the index of the first selected select button, or -1 when none is selected.
int FrameBarracks::ChosenSlot() const {
  for (int i = 0; i < (int)m_slots.size(); ++i)
    if (IsSelected(m_slots[(size_t)i].select)) return i;
  return -1;
}

void FrameBarracks::SetHireColours(bool enabled) {
  SetProperty(GetComponent(kHireLabel), "TextColours", enabled ? kEnabledColours : kDisabledColours);
  SetProperty(GetComponent(kHireLabel1), "TextColours", enabled ? kEnabledColours1 : kDisabledColours1);
}

void FrameBarracks::SetHireLabels(const char* key) {
  SetText(GetComponent(kHireLabel), Text(key));
  SetText(GetComponent(kHireLabel1), Text(key));
}

// The cost text is filled with the price through the localised format.
void FrameBarracks::SetCost(int price) { SetText(m_pCostLabel, Text("str_BARRACKS_UNIT_COST", price)); }

void FrameBarracks::UpdateHireButton() {
  const int chosen = ChosenSlot();
  HeroUnitRecord* record = GetSlotRecord(chosen);
  // The spawner's target follows the chosen slot, and a free slot gives it a null template. It is
  // left alone while spawning.
  if (m_pSpawner && !m_pSpawner->IsSpawning()) m_pSpawner->SetUnitToSpawnTo(record ? record->m_pTemplate : nullptr);
  // The button is always shown here; the branches below decide whether it is enabled.
  HudWidgets::SetVisible(m_pHireButton, true);
  const int money = Money(m_pPlayerStats);

  // With no slot chosen, nothing can be hired.
  if (chosen < 0) {
    HudWidgets::SetEnabled(m_pHireButton, false);
    SetHireColours(false);
    SetHireLabels("str_BARRACKS_HIRE");
    m_iSoldiersToHire = 0;
    return;
  }
  if (!record) {
    HudWidgets::SetVisible(m_pDisbandPanel, false);
    const int price = GetFullUnitPrice();
    // A free slot hires a full unit, which also needs a full count above 0. With 8 at 25 each and
    // 150 money, the button stays shut.
    const bool affordable = money >= price && FullCount() > 0;
    HudWidgets::SetEnabled(m_pHireButton, affordable);
    SetHireColours(affordable);
    HudWidgets::SetTooltip(m_pHireButton,
                           Text(affordable ? "str_BARRACKS_HIRE_TOOLTIP" : "str_BARRACKS_NO_MONEY_TOOLTIP"));
    SetHireLabels("str_BARRACKS_HIRE");
    m_iSoldiersToHire = FullCount();
    SetCost(price);
    return;
  }

  // An occupied slot starts out shut with the slot-full tooltip; only the replenish case below
  // opens it.
  HudWidgets::SetEnabled(m_pHireButton, false);
  SetHireColours(false);
  SetHireLabels("str_BARRACKS_HIRE");
  m_iSoldiersToHire = 0;
  HudWidgets::SetTooltip(m_pHireButton, Text("str_BARRACKS_SLOT_FULL_TOOLTIP"));
  // A unit of another type cannot be refilled here, and its disband panel stays hidden.
  if (!IsOfferedType(record)) {
    HudWidgets::SetEnabled(m_pDisbandPanel, false);
    HudWidgets::SetVisible(m_pDisbandPanel, false);
    return;
  }
  HudWidgets::SetEnabled(m_pDisbandPanel, true);
  HudWidgets::SetVisible(m_pDisbandPanel, true);
  HudWidgets::SetEnabled(m_pDisbandButton, true);
  HudWidgets::SetVisible(m_pDisbandButton, true);
  // Only a live unit below full strength is refilled. With a full count of 8 and 5 alive, 3
  // soldiers are hired for 3 × 25 = 75.
  UnitEntity* unit = SpawnerBaseComponent::FindUnit(RecordId(record));
  if (!unit || unit->GetNumSoldiers() >= FullCount()) return;
  m_iSoldiersToHire = FullCount() - unit->GetNumSoldiers();
  const int price = m_iSoldiersToHire * GetPricePerSoldier();
  const bool affordable = money >= price;
  HudWidgets::SetEnabled(m_pHireButton, affordable);
  SetHireColours(affordable);
  HudWidgets::SetTooltip(m_pHireButton,
                         Text(affordable ? "str_BARRACKS_REPLENISH_TOOLTIP" : "str_BARRACKS_NO_MONEY_TOOLTIP"));
  SetHireLabels("str_BARRACKS_REPLENISH");
  SetCost(price);
}

bool FrameBarracks::OnHire(const CEGUI::EventArgs&) {
  // Refused unless there is a spawner, the button is enabled and there are soldiers to hire.
  if (!m_pSpawner || !m_pHireButton || m_pHireButton->isDisabled() || m_iSoldiersToHire <= 0) return false;
  // The button only follows the money once a frame: the purse is asked again here.
  PlayerStats* player = PlayerRecord();
  const int price = m_iSoldiersToHire * GetPricePerSoldier();
  if (!player || player->GetMoney() < price) return false;
  // The money is taken before the spawner is given the count.
  player->DecMoney(price);
  m_pSpawner->SetSoldierCount(m_iSoldiersToHire);
  Vision::Error.SystemMessage("Barracks: hired %d soldiers for %d, money now %d", m_iSoldiersToHire, price,
                              player->GetMoney());
  // A new unit announces itself as the spawner makes it; a unit filled up does here.
  if (UnitEntity* unit = SpawnerBaseComponent::FindUnit(RecordId(GetSlotRecord(ChosenSlot()))))
    SoundManager::GetInstance()->PlaySound((UnitType)unit->GetUnitType(), SOUND_UNIT_READY, 1.0f, unit->GetPosition(),
                                           400.0f, 0.0f);
  // With fewer than two records, the next free slot is chosen again and achievements are checked.
  if (player->GetUnitRecordCount() < 2) {
    m_pPlayerStats = player;
    ChooseFirstFreeSlot();
    AchievementManager::GetInstance()->CheckAchievements();
  }
  // Spawning: the button waits until the last soldier is out.
  HudWidgets::SetEnabled(m_pHireButton, false);
  HudWidgets::SetVisible(m_pHireButton, false);
  SetHireColours(false);
  return true;
}

// Both a slot window and its select button lead back to the slot; any other window gives -1.
int FrameBarracks::SlotOf(const CEGUI::EventArgs& args) const {
  const CEGUI::Window* window = static_cast<const CEGUI::WindowEventArgs&>(args).window;
  for (int i = 0; window && i < (int)m_slots.size(); ++i)
    if (m_slots[(size_t)i].window == window || m_slots[(size_t)i].select == window) return i;
  return -1;
}

bool FrameBarracks::OnSlotClicked(const CEGUI::EventArgs& args) {
  const int slot = SlotOf(args);
  if (slot < 0) return false;
  // The select buttons act as radios: only the clicked slot stays selected.
  for (int i = 0; i < (int)m_slots.size(); ++i) HudWidgets::SetSelected(m_slots[(size_t)i].select, i == slot);
  if (m_pSpawner && !m_pSpawner->IsSpawning()) {
    HeroUnitRecord* record = GetSlotRecord(slot);
    m_pSpawner->SetUnitToSpawnTo(record ? record->m_pTemplate : nullptr);
    // The hire button is only refreshed while a hero is chosen.
    if (GetSelectedHeroUnit()) UpdateHireButton();
  }
  return true;
}

bool FrameBarracks::DisbandSlot(int slot) {
  HeroUnitRecord* record = GetSlotRecord(slot);
  UnitEntity* heroUnit = GetSelectedHeroUnit();
  HeroStats* hero = heroUnit ? heroUnit->GetHeroStats() : nullptr;
  // Nothing is disbanded without both a record in the slot and the chosen hero's stats.
  if (!record || !hero) return false;
  const int64_t id = RecordId(record);
  // The id is taken before the record is deleted, because later steps need it.
  UnitEntity* unit = SpawnerBaseComponent::FindUnit(id);
  // The soldiers go home without the records about to be freed.
  if (unit)
    for (int i = 0; i < unit->GetNumSoldiers(); ++i)
      if (SoldierEntity* soldier = unit->GetSoldierAtIndex(i))
        if (std::find(record->m_soldiers.begin(), record->m_soldiers.end(), soldier->GetStats()) !=
            record->m_soldiers.end())
          soldier->SetStats(nullptr);
  // The slot lets go of the record before it is freed, so no later click hands it on.
  m_slots[(size_t)slot].window->setUserData(nullptr);
  // Deleted only after the slot's user data is cleared.
  hero->DeleteUnitRecord(record);
  // Clears the spawner's target when it was this unit, matched by the id saved above.
  if (m_pSpawner && m_pSpawner->GetUnitToSpawnToID() == id) m_pSpawner->SetUnitToSpawnTo(nullptr);
  if (unit) unit->Disband();
  // The slots are redrawn from the hero's remaining records.
  UpdateSlots(hero);
  return true;
}

bool FrameBarracks::OnSelectClicked(const CEGUI::EventArgs& args) {
  const int slot = SlotOf(args);
  if (slot < 0 || !GetSelectedHeroUnit()) return false;
  CEGUI::Window* select = m_slots[(size_t)slot].select;
  // Only the cancel mark of a unit of another type is enabled.
  if (select->isDisabled() || IsOfferedType(GetSlotRecord(slot))) return false;
  if (!DisbandSlot(slot)) return false;
  // The button goes back to an unselected radio. Forgetting the hero makes the next frame read the
  // selection again.
  SetSelectImages(select, kRadioImages);
  HudWidgets::SetSelected(select, false);
  m_iSelectedHeroUnit = 0;
  return true;
}

bool FrameBarracks::OnDisband(const CEGUI::EventArgs&) {
  const int slot = ChosenSlot();
  // Needs a chosen slot, an enabled disband button and a visible panel; the panel only shows for a
  // unit of the offered type.
  if (slot < 0 || !m_pDisbandButton || m_pDisbandButton->isDisabled() || !m_pDisbandPanel->isVisible()) return false;
  if (!DisbandSlot(slot)) return false;
  HudWidgets::SetVisible(m_pDisbandPanel, false);
  // The hire button is refreshed only when a hero is still chosen.
  if (GetSelectedHeroUnit()) UpdateHireButton();
  return true;
}

bool FrameBarracks::OnClose(const CEGUI::EventArgs&) {
  // The hero is forgotten even when no GUI is running.
  m_iSelectedHeroUnit = 0;
  GUIManager* gui = GUIManager::HasInstance() ? GUIManager::GetInstance() : nullptr;
  if (!gui || !gui->IsInitialized()) return true;
  // The current frame is cleared before the window closes, so the GUI does not keep pointing at
  // this frame.
  if (gui->GetCurrentFrame() == this) gui->SetCurrentFrame(nullptr);
  gui->CloseWindow(m_eType, false);
  return true;
}
