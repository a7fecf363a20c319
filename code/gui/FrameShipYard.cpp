// The ship yard: the frame, the ship list, the information tab and the ship trade.
#include "gui/FrameShipYard.h"
#include "util/MathTools.h"

#include "Managers/GameSessionManager.h"
#include "Managers/LocalizationTable.h"
#include "Managers/SoundManager.h"
#include "Managers/TownManager.h"
#include "Managers/TutorialManager.h"
#include "core/GameManager.h"
#include "entities/Nation.h"
#include "entities/PlayerStats.h"
#include "entities/ShipStats.h"
#include "entities/UpgradeEntityTemplate.h"
#include "gui/CeguiCompat.h"
#include "gui/FrameCloser.h"
#include "gui/FrameShipYardTools.h"
#include "gui/GUIManager.h"

#include "engine/Vision.h"

#include <CEGUI/CEGUI.h>

#include <cctype>
#include <cmath>
#include <cstdio>

using CeguiCompat::Try;
using namespace shipyard;

namespace {

// Tab buttons and panes share an index: entry i of kTabNames opens pane i of kPaneNames.
// HookComponents gives each tab window the ID i, so the activation handler can pass that ID
// straight to ShowTab.
const char* const kTabNames[4] = {"ShipYard/Window/Banner/BtnShipInfo", "ShipYard/Window/Banner/BtnShipUpgrades",
                                  "ShipYard/Window/Banner/BtnShipWeapons", "ShipYard/Window/Banner/BtnShipPimp"};
const char* const kPaneNames[4] = {"ShipYard/Window/ShipInfoContent", "ShipYard/Window/ShipUpgradesContent",
                                   "ShipYard/Window/ShipWeaponsContent", "ShipYard/Window/PimpTheShipContent"};
// Each button named here that the layout has gets the hover font handlers and the enabled/disabled
// text colour handler; names the layout lacks are skipped when binding.
const char* const kTradeButtons[] = {"ShipYard/Window/ShipInfoContent/btnBuy",
                                     "ShipYard/Window/ShipInfoContent/btnRepair",
                                     "ShipYard/Window/ShipUpgradesContent/btnBuy",
                                     "ShipYard/Window/ShipWeaponsContent/btnBuy",
                                     "ShipYard/Window/ShipUpgradesContent/BtnUnlock",
                                     "ShipYard/Window/ShipWeaponsContent/BtnUnlock",
                                     "ShipYard/Window/PimpTheShipContent/btnBuy"};
// Prefix of the information pane's widgets, to which UpdateInfoPane appends child names, e.g.
// "ShipName" gives "ShipYard/Window/ShipInfoContent/ShipName".
const char kInfo[] = "ShipYard/Window/ShipInfoContent/";

// Markup for one rating ball; RatingMarks joins five of these, full, half or empty, into one
// string.
const char kBallFull[] = "[image='set:GUI_Window_01 image:PowerBallBlue']";
const char kBallHalf[] = "[image='set:GUI_Window_01 image:PowerBallHalf']";
const char kBallNone[] = "[image='set:GUI_Window_01 image:PowerBallNone']";

// Seconds the purchase message stays up, and its fade time, both passed to
// GUIManager::ShowMessage.
const float kMessageTime = 5.0f;
const float kMessageFade = 2.0f;

// Recovers the row or tab index that HookComponents stored as the window ID; an event with no
// window gives -1, which SelectRow and OnRowSelectClicked reject by their range checks.
int WindowId(const CEGUI::EventArgs& args) {
  const CEGUI::Window* window = static_cast<const CEGUI::WindowEventArgs&>(args).window;
  return window ? (int)window->getID() : -1;
}

void SetTooltip(CEGUI::Window* window, const CEGUI::String& text) {
  CeguiCompat::SetProperty(window, "Tooltip", CeguiCompat::ToUtf8(text));
}

// The button's own text and that of every child that carries one.
void SetButtonText(CEGUI::Window* button, const CEGUI::String& text) {
  // A null button is ignored, and only the button's children are written; a child whose text
  // already matches is not set again.
  if (!button) return;
  Try("ship yard button text", [&] {
    for (size_t i = 0; i < button->getChildCount(); ++i) {
      CEGUI::Window* child = button->getChildAtIdx(i);
      if (child->isPropertyPresent("Text") && child->getText() != text) child->setText(text);
    }
  });
}

// The disabled state reuses the pushed image, so a disabled button looks held down; passing one
// name for all three, as the for-sale view does, gives no hover change.
void SetImages(CEGUI::Window* button, const std::string& normal, const std::string& hover,
               const std::string& pushed) {
  CeguiCompat::SetProperty(button, "NormalImage", normal);
  CeguiCompat::SetProperty(button, "HoverImage", hover);
  CeguiCompat::SetProperty(button, "DisabledImage", pushed);
  CeguiCompat::SetProperty(button, "PushedImage", pushed);
}

// Only radio buttons are affected; any other window, or null, fails the dynamic_cast and is passed
// over. setSelected is called only when the state differs, and within one radio group selecting
// one button clears the others.
void Select(CEGUI::Window* window, bool selected) {
  if (auto* radio = dynamic_cast<CEGUI::RadioButton*>(window)) {
    if (radio->isSelected() != selected) Try("ship yard selection", [&] { radio->setSelected(selected); });
  }
}

// Fills a single %s format; a null value prints as an empty string, and output past 255 characters
// is cut off by snprintf. E.g. ("str_%s", "brig") gives "str_brig".
std::string Format(const char* format, const char* value) {
  char text[256];
  std::snprintf(text, sizeof(text), format, value ? value : "");
  return text;
}

// Every ship type is locked until unlocked, one that takes no blueprints as well.
// A ship that takes no blueprints is for sale as it stands.
bool IsShipLocked(const PlayerStats* player, ShipStats* ship) {
  // An unlock price of zero or less means the ship is never locked, whatever the player's record
  // says; otherwise it stays locked until PlayerStats reports it unlocked.
  return ship->GetUnlockPrice() >= 1 && !player->IsShipUnlocked(ship);
}

}  // namespace

// When the script has GetShipRepairPrize, it gives m_iRepairPrice its starting value, which
// UpdateRepairButton later replaces for damaged ships. The session's yard selection is cleared so
// no ship from an earlier visit stays selected.
FrameShipYard::FrameShipYard() : BaseWindow(WT_SHIPYARD, "ShipYard.layout") {
  if (IVScriptInstance* script = GameScriptWith("GetShipRepairPrize"))
    script->ExecuteFunctionArg("GetShipRepairPrize", ">i", &m_iRepairPrice);
  if (GameSessionManager::HasInstance()) GameSessionManager::GetInstance()->SetSelectedShipAtShipYard(nullptr);
}

// Lifts the pause taken in HookComponents and clears the session's yard selection, so the session
// no longer points at this yard's choice once it closes.
FrameShipYard::~FrameShipYard() {
  RequestPause(false);
  if (GameSessionManager::HasInstance()) GameSessionManager::GetInstance()->SetSelectedShipAtShipYard(nullptr);
  m_upgrades.clear();
  m_weapons.clear();
  m_shipsForSale.clear();
}

// The game stays paused while the yard is open; the destructor lifts the pause.
bool FrameShipYard::HookComponents() {
  RequestPause(true);
  SetSlideIn(0.4f);
  using CEGUI::Event;
  // Used for required widgets: if one is missing or its bind fails, HookComponents returns false
  // and the frame is not hooked.
  auto bind = [&](const char* name, const CEGUI::String& event, CEGUI::SubscriberSlot slot) {
    return Bind(name, event, slot);
  };
  if (!bind("ShipYard/Window/Close", CEGUI::PushButton::EventClicked, FrameCloser::Subscriber(this))) return false;

  // Widgets the yard can do without are bound only where the layout has them.
  auto bindIfPresent = [&](CEGUI::Window* window, const CEGUI::String& event, CEGUI::SubscriberSlot slot) {
    // cleanup releases the subscriber built for a widget the layout lacks, and returning true lets
    // hooking go on.
    if (!window) {
      slot.cleanup();
      return true;
    }
    return Bind(window, event, slot);
  };
  m_pButtonUp = GetComponent("ShipYard/SubMenu/ButtonUp");
  m_pButtonDown = GetComponent("ShipYard/SubMenu/ButtonDown");
  if (!bindIfPresent(m_pButtonUp, CEGUI::PushButton::EventClicked, Event::Subscriber(&FrameShipYard::OnScrollUp, this)) ||
      !bindIfPresent(m_pButtonDown, CEGUI::PushButton::EventClicked,
                     Event::Subscriber(&FrameShipYard::OnScrollDown, this)))
    return false;
  // Each row and its Select child get the row number 0 to kRowCount-1 as their ID, so either
  // handler can work out the row from the event. Row radios share group 4 and tab radios group 0,
  // which keeps one row and one tab selected at a time.
  for (int i = 0; i < kRowCount; ++i) {
    char name[64];
    std::snprintf(name, sizeof(name), "ShipYard/SubMenu/Ship%d", i);
    m_rows[i] = GetComponent(name);
    m_rowIcons[i] = GetComponent(std::string(name) + "/Icon");
    m_rowSelects[i] = GetComponent(std::string(name) + "/Select");
    Try("ship row ids", [&] {
      if (m_rows[i]) m_rows[i]->setID((CEGUI::uint)i);
      if (m_rowSelects[i]) m_rowSelects[i]->setID((CEGUI::uint)i);
      if (auto* radio = dynamic_cast<CEGUI::RadioButton*>(m_rowSelects[i])) radio->setGroupID(4);
    });
    if (!bindIfPresent(m_rows[i], CEGUI::Window::EventActivated, Event::Subscriber(&FrameShipYard::OnRowActivated, this)))
      return false;
    // Unlike the row itself, each row's Select child is required.
    if (!bind(std::string(name + std::string("/Select")).c_str(), CEGUI::Window::EventMouseClick,
              Event::Subscriber(&FrameShipYard::OnRowSelectClicked, this)))
      return false;
  }
  for (int i = 0; i < 4; ++i) {
    m_panes[i] = GetComponent(kPaneNames[i]);
    m_tabs[i] = GetComponent(kTabNames[i]);
    Try("ship yard tab ids", [&] {
      if (m_tabs[i]) m_tabs[i]->setID((CEGUI::uint)i);
      if (auto* radio = dynamic_cast<CEGUI::RadioButton*>(m_tabs[i])) radio->setGroupID(0);
    });
    if (!bindIfPresent(m_tabs[i], CEGUI::Window::EventActivated, Event::Subscriber(&FrameShipYard::OnTabActivated, this)))
      return false;
  }
  m_pConditionBG = GetComponent("ShipYard/Window/ShipInfoContent/ConditionBG");
  m_pConditionBar = GetComponent("ShipYard/Window/ShipInfoContent/ConditionBG/Bar");
  m_pShipIcon = GetComponent("ShipYard/Window/ShipInfoContent/ShipIcon");
  m_pRepairButton = GetComponent("ShipYard/Window/ShipInfoContent/btnRepair");
  m_pBuyButton = GetComponent("ShipYard/Window/ShipInfoContent/btnBuy");
  m_pClerkText = GetComponent("ShipYard/Window/MrQ/Text");
  m_pYourShips = GetComponent("ShipYard/Window/BtnYourShips");
  m_pShipsForSale = GetComponent("ShipYard/Window/BtnShipsForSale");
  m_pBlueprintCount = GetComponent("ShipYard/Window/BlueprintCount");
  m_pMoney = GetComponent("ShipYard/Window/Money");
  m_pSchemeBackground = GetComponent("ShipYard/Window/PimpTheShipContent/DottedBackground");
  if (!bindIfPresent(m_pShipIcon, CEGUI::PushButton::EventClicked,
                     Event::Subscriber(&FrameShipYard::OnShipIconClicked, this)) ||
      !bindIfPresent(m_pBuyButton, CEGUI::PushButton::EventClicked,
                     Event::Subscriber(&FrameShipYard::OnBuyShipClicked, this)) ||
      !bindIfPresent(m_pRepairButton, CEGUI::PushButton::EventClicked,
                     Event::Subscriber(&FrameShipYard::OnRepairClicked, this)))
    return false;
  if (!bind("ShipYard/Window/ShipUpgradesContent/btnBuy", CEGUI::PushButton::EventClicked,
            Event::Subscriber(&FrameShipYard::OnBuyItemClicked, this)) ||
      !bind("ShipYard/Window/ShipWeaponsContent/btnBuy", CEGUI::PushButton::EventClicked,
            Event::Subscriber(&FrameShipYard::OnBuyItemClicked, this)) ||
      !bind("ShipYard/Window/ShipUpgradesContent/BtnLeft", CEGUI::PushButton::EventClicked,
            Event::Subscriber(&FrameShipYard::OnUpgradeLeft, this)) ||
      !bind("ShipYard/Window/ShipUpgradesContent/BtnRight", CEGUI::PushButton::EventClicked,
            Event::Subscriber(&FrameShipYard::OnUpgradeRight, this)) ||
      !bind("ShipYard/Window/ShipWeaponsContent/BtnLeft", CEGUI::PushButton::EventClicked,
            Event::Subscriber(&FrameShipYard::OnWeaponLeft, this)) ||
      !bind("ShipYard/Window/ShipWeaponsContent/BtnRight", CEGUI::PushButton::EventClicked,
            Event::Subscriber(&FrameShipYard::OnWeaponRight, this)) ||
      !bind("ShipYard/Window/ShipUpgradesContent/BtnUnlock", CEGUI::PushButton::EventClicked,
            Event::Subscriber(&FrameShipYard::OnUnlockUpgradeClicked, this)) ||
      !bind("ShipYard/Window/ShipWeaponsContent/BtnUnlock", CEGUI::PushButton::EventClicked,
            Event::Subscriber(&FrameShipYard::OnUnlockWeaponClicked, this)) ||
      !bind("ShipYard/Window/PimpTheShipContent/btnBuy", CEGUI::PushButton::EventClicked,
            Event::Subscriber(&FrameShipYard::OnBuySchemeClicked, this)) ||
      !bind("ShipYard/Window/BtnYourShips", CEGUI::Window::EventActivated,
            Event::Subscriber(&FrameShipYard::OnYourShipsActivated, this)) ||
      !bind("ShipYard/Window/BtnShipsForSale", CEGUI::Window::EventActivated,
            Event::Subscriber(&FrameShipYard::OnShipsForSaleActivated, this)))
    return false;
  // A trade button absent from the layout is skipped, but a failed bind on one that exists fails
  // the hook.
  for (const char* name : kTradeButtons) {
    CEGUI::Window* button = GetComponent(name);
    if (!button) continue;
    if (!Bind(button, CEGUI::Window::EventMouseEntersArea, Event::Subscriber(&FrameShipYard::OnTradeButtonEnters, this)) ||
        !Bind(button, CEGUI::Window::EventMouseLeavesArea, Event::Subscriber(&FrameShipYard::OnTradeButtonLeaves, this)) ||
        !Bind(button, CEGUI::Window::EventEnabled, Event::Subscriber(&FrameShipYard::OnTradeButtonStateChanged, this)) ||
        !Bind(button, CEGUI::Window::EventDisabled, Event::Subscriber(&FrameShipYard::OnTradeButtonStateChanged, this)))
      return false;
  }

  // The selection is cleared and the catalogues and the sale list are built before ResetView draws
  // the opening view: own ships, with the information tab open.
  SetSelectedShip(nullptr);
  BuildCatalogues();
  BuildShipsForSale();
  ResetView();

  SoundManager::GetInstance()->PlaySFXSound(SOUND_SFX_ACTIVATE_SHIPYARD, 1.0f, VisVector_cl(0.0f, 0.0f, 0.0f), 10.0f,
                                            400.0f, false);
  // All five tutorial pages are requested, in order, each time the yard opens.
  TutorialManager* tutorials = TutorialManager::GetInstance();
  for (const char* page : {"str_TUTORIAL_SHIPYARD_PART1", "str_TUTORIAL_SHIPYARD_PART2", "str_TUTORIAL_SHIPYARD_PART3",
                           "str_TUTORIAL_SHIPYARD_PART4", "str_TUTORIAL_SHIPYARD_PART5"})
    tutorials->ShowTutorial(page);
  return BaseWindow::HookComponents();
}

// Runs each frame while the root window is visible. The condition bar width is the hull fraction:
// hull 30 of 100 gives UDim(0.3, 0), 30% of its background, and a maximum of 0 gives an empty bar.
// The width is set only when it changes.
void FrameShipYard::OnBeforeGUIUpdate() {
  if (!m_pRootWindow || !m_pRootWindow->isVisible()) return;
  if (m_pConditionBar && m_pSelectedShip) {
    const Hitpoints& hull = m_pSelectedShip->GetHull();
    const float width = hull.GetMaximum() > 0 ? (float)hull.GetCurrent() / (float)hull.GetMaximum() : 0.0f;
    const CEGUI::UDim wanted(width, 0.0f);
    if (m_pConditionBar->getWidth() != wanted) Try("condition bar", [&] { m_pConditionBar->setWidth(wanted); });
  }
  // The blueprint count and money labels are rewritten only while they are visible.
  if (m_pBlueprintCount && m_pBlueprintCount->isVisible())
    SetText(m_pBlueprintCount, Text("str_BLUEPRINTS_TOTAL", BlueprintCount()));
  // The yard covers the HUD and its money: it shows the money itself.
  if (m_pMoney && m_pMoney->isVisible())
    if (PlayerStats* player = PlayerRecord()) SetText(m_pMoney, Text("str_GOLD_TOTAL", player->GetMoney()));
  BaseWindow::OnBeforeGUIUpdate();
}

// ---- the ship list ------------------------------------------------------------------------

std::vector<ShipStats*> FrameShipYard::OwnShipList() const {
  // While an active ship is set it is entry 0, which ResetView and UpdateInfoPane rely on when
  // they treat index 0 as the active ship. The rest are the player's ships of GameManager nation 1
  // (id 1 when fewer than two nations exist), leaving out null entries, the active ship a second
  // time, and any ship flagged as the player ship.
  std::vector<ShipStats*> list;
  if (m_pActiveShip) list.push_back(m_pActiveShip);
  PlayerStats* player = PlayerRecord();
  if (!player) return list;
  GameManager* game = GameManager::GetInstance();
  Nation* own = game->GetNationCount() >= 2 ? game->GetNation(1) : nullptr;
  const int nation = own ? own->GetNationId() : 1;
  for (ShipStats* ship : player->GetPlayerShips())
    if (ship && ship != m_pActiveShip && ship->GetNation() == nation && !ship->IsPlayerShip()) list.push_back(ship);
  return list;
}

// The session keeps its own copy of the selection, so every change goes through here to keep the
// two in step.
void FrameShipYard::SetSelectedShip(ShipStats* ship) {
  m_pSelectedShip = ship;
  if (GameSessionManager::HasInstance()) GameSessionManager::GetInstance()->SetSelectedShipAtShipYard(ship);
}

void FrameShipYard::HidePanes() {
  for (CEGUI::Window* pane : m_panes) SetVisible(pane, false);
}

void FrameShipYard::SetClerkText(const char* key) { SetText(m_pClerkText, Text(key)); }

// Rebuilds the own-ships view from scratch: the session's player-controlled ship becomes both the
// selected and the active ship, at index 0 of OwnShipList, with the list scrolled to the top and
// the information tab open.
void FrameShipYard::ResetView() {
  m_bForSale = false;
  SetSelectedShip(GameSessionManager::HasInstance() ? GameSessionManager::GetInstance()->GetPlayerControlledShip()
                                                    : nullptr);
  m_pActiveShip = m_pSelectedShip;
  m_iOffset = 0;
  m_iSelectedIndex = 0;
  m_iTab = TAB_INFO;
  HidePanes();
  Select(m_pYourShips, true);
  Select(m_pShipsForSale, false);
  Select(m_tabs[TAB_INFO], true);
  Select(m_rows[0], true);
  SetVisible(m_panes[TAB_INFO], true);
  SetClerkText("str_MRQ_TEXT_GENERIC");
  UpdateArrows();
  UpdateInfoPane();
  UpdateShipList();
  UpdateTabButtons();

  // The town faction picks the clerk's portrait and m_iScheme: faction 2 keeps the default
  // portrait with scheme 3, faction 3 gives scheme 2, faction 4 gives scheme 1, and any other
  // value keeps the default portrait with scheme 0.
  const char* portrait = "set:BuildingCharacters_01 image:MrQPirate";
  switch (TownFaction()) {
    case 2: m_iScheme = 3; break;
    case 3: portrait = "set:BuildingCharacters_01 image:MrQCorsair"; m_iScheme = 2; break;
    case 4: portrait = "set:BuildingCharacters_01 image:MrQBuccaneer"; m_iScheme = 1; break;
    default: m_iScheme = 0; break;
  }
  CeguiCompat::SetProperty(GetComponent("ShipYard/Window/MrQ"), "Image", portrait);
}

// The own-ships view keeps no state of its own, so showing it is the same full reset.
void FrameShipYard::ShowOwnShips() { ResetView(); }

// Selects the first ship for sale, or none when the list is empty, in which case UpdateInfoPane
// returns early and the pane keeps what it showed. Unlike ResetView, this leaves the active ship
// and the clerk text as they are.
void FrameShipYard::ShowShipsForSale() {
  m_bForSale = true;
  SetSelectedShip(m_shipsForSale.empty() ? nullptr : m_shipsForSale.front());
  m_iOffset = 0;
  m_iSelectedIndex = 0;
  m_iTab = TAB_INFO;
  HidePanes();
  Select(m_pShipsForSale, true);
  Select(m_pYourShips, false);
  Select(m_tabs[TAB_INFO], true);
  Select(m_rows[0], true);
  SetVisible(m_panes[TAB_INFO], true);
  UpdateArrows();
  UpdateShipList();
  UpdateInfoPane();
  UpdateTabButtons();
}

// Ships for sale have only the information tab; the other three tabs are disabled while m_bForSale
// is set.
void FrameShipYard::UpdateTabButtons() {
  for (int i = 0; i < 4; ++i) SetEnabled(m_tabs[i], !m_bForSale || i == TAB_INFO);
}

// Up is enabled once the list has scrolled. Down is enabled only in own mode, and only while one
// more step stays within the ship count minus the row count, the same test ScrollDown uses.
void FrameShipYard::UpdateArrows() {
  SetEnabled(m_pButtonUp, m_iOffset > 0);
  PlayerStats* player = PlayerRecord();
  const int ships = player ? (int)player->GetPlayerShips().size() : 0;
  SetEnabled(m_pButtonDown, !m_bForSale && m_iOffset + 1 <= ships - kRowCount);
}

bool FrameShipYard::ScrollUp() {
  if (m_iOffset <= 0) return false;
  --m_iOffset;
  UpdateShipList();
  UpdateArrows();
  return true;
}

// Scrolling stops once the last kRowCount ships are showing: with 3 more ships than rows, the
// offset goes 0, 1, 2, 3 and a fourth step is refused. The for-sale list never scrolls.
bool FrameShipYard::ScrollDown() {
  PlayerStats* player = PlayerRecord();
  const int ships = player ? (int)player->GetPlayerShips().size() : 0;
  if (m_bForSale || m_iOffset + 1 > ships - kRowCount) return false;
  ++m_iOffset;
  UpdateShipList();
  UpdateArrows();
  return true;
}

// Row r shows entry m_iOffset + r, and rows past the end of the list are hidden. For a ship icon
// named "brig", the row gets the image "set:ShipIcons_01 image:brig_small" and the text key
// "str_brig". m_iSelectedIndex indexes the full list, so the highlight stays on the same ship as
// the list scrolls.
void FrameShipYard::UpdateShipList() {
  const std::vector<ShipStats*> list = m_bForSale ? m_shipsForSale : OwnShipList();
  for (int r = 0; r < kRowCount; ++r) {
    const int entry = m_iOffset + r;
    ShipStats* ship = entry >= 0 && entry < (int)list.size() ? list[(size_t)entry] : nullptr;
    SetVisible(m_rows[r], ship != nullptr);
    if (!ship) continue;
    const char* type = ship->GetShipIcon().AsChar();
    CeguiCompat::SetProperty(m_rowIcons[r], "Image", Format("set:ShipIcons_01 image:%s_small", type));
    SetText(m_rows[r], Text(Format("str_%s", type).c_str()));
    if (m_bForSale)
      SetTooltip(m_rows[r], Text("str_TOOLTIP_SHIPYARD_BUYABLE_SHIP"));
    else
      SetTooltip(m_rows[r], Text(ship == m_pActiveShip ? "str_TOOLTIP_SHIPYARD_ACTIVE_SHIP"
                                                       : "str_TOOLTIP_SHIPYARD_OWNED_SHIP"));
    Select(m_rows[r], entry == m_iSelectedIndex);
  }
  // Only row 0's Select child is toggled here; it shows in own mode while row 0 holds a ship.
  SetVisible(m_rowSelects[0], !m_bForSale && m_rows[0] && m_rows[0]->isVisible());
}

// row is a visible row number, so with offset 2, row 1 picks list entry 3. Once the selection
// moves, ShowTab redraws whichever tab is open for the new ship.
void FrameShipYard::SelectRow(int row) {
  if (row < 0 || row >= kRowCount) return;
  const int index = m_iOffset + row;
  const std::vector<ShipStats*> list = m_bForSale ? m_shipsForSale : OwnShipList();
  // A row without a ship keeps the selection.
  if (index >= (int)list.size()) return;
  m_iSelectedIndex = index;
  SetSelectedShip(list[(size_t)index]);
  UpdateShipList();
  ShowTab(m_iTab);
}

// Refused in sale mode, with nothing selected, or when the selection is already active. The old
// and new ships trade places: the old one takes the new one's location, and the new one takes the
// old one's saved position and orientation, so the player's ship appears where the old one lay.
bool FrameShipYard::MakeSelectedShipActive() {
  if (m_bForSale || !m_pSelectedShip || m_pSelectedShip == m_pActiveShip) return false;
  ShipStats* old = m_pActiveShip;
  if (old) {
    old->SetPlayerShip(false);
    old->SetLocation(m_pSelectedShip->GetLocation().AsChar());
    m_pSelectedShip->SetSavedPosition(old->GetSavedPosition());
    m_pSelectedShip->SetSavedOrientation(old->GetSavedOrientation());
  }
  // The old ship's flag is cleared before the new one's is set. TownManager is told of the new
  // ship, and ResetView then rebuilds the view from the session's player-controlled ship.
  m_pSelectedShip->SetPlayerShip(true);
  TownManager::GetInstance()->SetPlayerShip(m_pSelectedShip);
  ResetView();
  return true;
}

// Values outside TAB_INFO..TAB_SCHEME are ignored, and the current tab stays.
void FrameShipYard::ShowTab(int tab) {
  if (tab < TAB_INFO || tab > TAB_SCHEME) return;
  m_iTab = tab;
  HidePanes();
  SetVisible(m_panes[tab], true);
  switch (tab) {
    case TAB_INFO: UpdateInfoPane(); break;
    case TAB_UPGRADES: UpdateUpgradePane(); break;
    case TAB_WEAPONS:
      UpdateWeaponPane();
      TutorialManager::GetInstance()->ShowTutorial("str_TUTORIAL_SPECIAL_WEAPONS_PART1");
      break;
    case TAB_SCHEME:
      UpdateSchemePane();
      SetVisible(m_panes[TAB_SCHEME], true);
      break;
  }
}

// ---- the information tab ------------------------------------------------------------------

std::string FrameShipYard::RatingMarks(float rating) {
  // Ratings are clamped to 0..5, and the negated test also turns NaN into 0, so the result always
  // has five balls. E.g. 3.7 gives three full, one half (0.7 ≥ 0.5) and one empty; 3.4 gives three
  // full and two empty.
  if (!(rating > 0.0f)) rating = 0.0f;
  if (rating > 5.0f) rating = 5.0f;
  const int full = (int)std::floor(rating);
  std::string marks;
  for (int i = 0; i < full; ++i) marks += kBallFull;
  int count = full;
  if (rating - (float)full >= 0.5f) {
    marks += kBallHalf;
    ++count;
  }
  for (; count < 5; ++count) marks += kBallNone;
  return marks;
}

// Nothing is drawn without a player record and a selected ship. Three cases follow: a locked ship
// for sale (unlock with blueprints), an unlocked ship for sale (buy with money), and an owned ship
// (sell it, or click the icon to make it active).
void FrameShipYard::UpdateInfoPane() {
  PlayerStats* player = PlayerRecord();
  ShipStats* ship = m_pSelectedShip;
  if (!player || !ship) return;
  const std::string info = kInfo;
  const char* type = ship->GetShipIcon().AsChar();
  SetClerkText("str_MRQ_TEXT_GENERIC");
  SetText(GetComponent(info + "ShipName"), Text(Format("str_%s", type).c_str()));
  CeguiCompat::SetProperty(GetComponent(info + "DottedBackground/ShipImage"), "Image",
                           Format("set:ShipImages_01 image:%s", type));
  CEGUI::Window* label = GetComponent(info + "LblActiveShip");
  CEGUI::Window* blueprints = GetComponent(info + "Blueprints");
  CEGUI::Window* conditionLabel = GetComponent(info + "ConditionLbl");
  CEGUI::Window* upgradesLabel = GetComponent(info + "UpgradesLbl");

  if (m_bForSale) {
    for (CEGUI::Window* row : m_rows) SetTooltip(row, Text("str_TOOLTIP_SHIPYARD_BUYABLE_SHIP"));
    const std::string normal = Format("set:ShipIcons_01 image:%sNormal", type);
    SetImages(m_pShipIcon, normal, normal, normal);
    // Unlock is enabled only when the blueprint count covers the unlock price; the condition and
    // upgrade labels are hidden because the ship is not owned.
    if (IsShipLocked(player, ship)) {
      SetButtonText(m_pBuyButton, Text("str_UNLOCK"));
      SetTooltip(m_pBuyButton, Text("str_TOOLTIP_SHIPYARD_UNLOCK_SHIP"));
      SetEnabled(m_pBuyButton, ship->GetUnlockPrice() <= BlueprintCount());
      SetVisible(blueprints, true);
      SetVisible(conditionLabel, false);
      SetVisible(upgradesLabel, false);
      SetText(label, Text("str_UNLOCK_FOR", ship->GetUnlockPrice()));
    } else {
      SetButtonText(m_pBuyButton, Text("str_BUY"));
      SetTooltip(m_pBuyButton, Text("str_TOOLTIP_SHIPYARD_BUY_SHIP"));
      // Buying is enabled when the player's money is at least the price.
      SetEnabled(m_pBuyButton, ship->GetPrice() <= player->GetMoney());
      SetText(label, Text("str_BUY_SHIP_FOR", ship->GetPrice()));
      SetVisible(blueprints, false);
    }
  } else {
    for (int r = 0; r < kRowCount; ++r)
      SetTooltip(m_rows[r], Text(r == 0 ? "str_TOOLTIP_SHIPYARD_ACTIVE_SHIP" : "str_TOOLTIP_SHIPYARD_OWNED_SHIP"));
    SetImages(m_pShipIcon, Format("set:ShipIcons_01 image:%sNormal", type),
              Format("set:ShipIcons_01 image:%sHover", type), Format("set:ShipIcons_01 image:%sSelected", type));
    SetButtonText(m_pBuyButton, Text("str_SELL"));
    SetTooltip(m_pBuyButton, Text("str_SELL"));
    // The active ship cannot be sold; at index 0 the label names it the active ship instead of
    // giving a sell value.
    SetEnabled(m_pBuyButton, ship != m_pActiveShip);
    SetTooltip(m_pShipIcon, Text("str_SET_AS_ACTIVE"));
    SetText(label, m_iSelectedIndex == 0 ? Text("str_ACTIVE_SHIP") : Text("str_SELL_SHIP_FOR", ship->GetSellValue()));
    SetVisible(blueprints, false);
    SetVisible(conditionLabel, true);
    SetVisible(upgradesLabel, true);
    UpdateRepairButton();
  }

  // Each rating becomes a five-ball markup string from RatingMarks.
  SetText(GetComponent(info + "PowerPoints"), Markup(RatingMarks(ship->GetDamageRating())));
  SetText(GetComponent(info + "SpeedPoints"), Markup(RatingMarks(ship->GetSpeedRating())));
  SetText(GetComponent(info + "DexterityPoints"), Markup(RatingMarks(ship->GetManeuveringRating())));
  SetText(GetComponent(info + "ToughnessPoints"), Markup(RatingMarks(ship->GetToughnessRating())));

  // One image for each installed upgrade that has one, then one icon for each special weapon;
  // weapon 2, for example, gives "[image='set:ShipIcons_01 image:Weapon2Icon']".
  std::string upgrades;
  for (int i = 0; i < ship->GetPlayerUpgradeCount(); ++i)
    if (UpgradeEntityTemplate* upgrade = ship->GetUpgrade((unsigned)i))
      if (!upgrade->m_sImage.IsEmpty()) upgrades += std::string("[image='") + upgrade->m_sImage.AsChar() + "']";
  for (int weapon : ship->GetSpecialWeapons()) {
    char image[80];
    std::snprintf(image, sizeof(image), "[image='set:ShipIcons_01 image:Weapon%iIcon']", weapon);
    upgrades += image;
  }
  SetText(GetComponent(info + "Upgrades"), Markup(upgrades));
}

// Without a player, a ship or the button, nothing changes.
void FrameShipYard::UpdateRepairButton() {
  PlayerStats* player = PlayerRecord();
  ShipStats* ship = m_pSelectedShip;
  if (!player || !ship || !m_pRepairButton) return;
  const int max = ship->GetHull().GetMaximum();
  const int current = ship->GetHull().GetCurrent();
  // The price belongs to the ship looked at, so it is worked out before it is
  // compared with the purse: a price left from another ship would lock or open
  // the button wrongly.
  if (max > 0 && current < max && !m_upgrades.empty())
    m_iRepairPrice = MathTools::SaturatedInt((float)m_upgrades.front().price * (1.0f - (float)current / (float)max));
  // A full hull or too little money disables the button and shows the repaired tooltip; the same
  // tooltip appears when the hull is damaged and only the money is short.
  if (player->GetMoney() < m_iRepairPrice || current >= max) {
    SetEnabled(m_pRepairButton, false);
    SetTooltip(m_pRepairButton, Text("str_TOOLTIP_SHIPYARD_SHIP_REPAIRED"));
    return;
  }
  SetEnabled(m_pRepairButton, true);
  SetTooltip(m_pRepairButton, Text("str_TOOLTIP_SHIPYARD_REPAIR_SHIP", m_iRepairPrice));
}

// ---- the ship trade -----------------------------------------------------------------------

bool FrameShipYard::BuyShip() {
  // One button serves three actions: it sells in own mode, unlocks a locked ship for sale, and
  // buys otherwise. False is returned whenever nothing changes.
  PlayerStats* player = PlayerRecord();
  ShipStats* ship = m_pSelectedShip;
  if (!player || !ship) return false;
  if (!m_bForSale) {
    // The ship the player sails is not for sale: its record is what the town's
    // moored ship and the yard's own list stand on.
    if (ship == m_pActiveShip || ship->IsPlayerShip()) return false;
    // After a sale the selection is cleared and the view rebuilt, which selects the active ship
    // again.
    if (!player->SellShip(ship)) return false;
    SetSelectedShip(nullptr);
    ResetView();
    return true;
  }
  // Unlocking spends blueprints, not money, and leaves the player in the sale view, with the pane
  // redrawn to offer the purchase.
  if (IsShipLocked(player, ship)) {
    const int cost = ship->GetUnlockPrice();
    if (cost > BlueprintCount()) return false;
    if (cost > 0) TakeBlueprints(cost);
    player->UnlockShip(ship);
    UpdateInfoPane();
    return true;
  }
  // Affordability is checked here, and the player's BuyShip may still refuse; either refusal stops
  // before any message or sound.
  if (!player->CanAfford(ship->GetPrice())) return false;
  if (!player->BuyShip(ship)) return false;
  Vision::Error.SystemMessage("ShipYard: bought a %s for %d, money now %d, %d ships", ship->GetShipIcon().AsChar(),
                              ship->GetPrice(), player->GetMoney(), (int)player->GetPlayerShips().size());
  UpdateInfoPane();
  std::string key = "str_";
  // The message key is "str_" plus the icon name in upper case, e.g. "brig" gives "str_BRIG"; null
  // icon text leaves just "str_".
  for (const char* c = ship->GetShipIcon().AsChar(); c && *c; ++c) key += (char)std::toupper((unsigned char)*c);
  GUIManager::GetInstance()->ShowMessage(key.c_str(), kMessageTime, kMessageFade);
  SoundManager::GetInstance()->PlaySFXSound(SOUND_SFX_BUY, 1.0f, VisVector_cl(0.0f, 0.0f, 0.0f), 10.0f, 400.0f, false);
  // After a purchase the view returns to the own-ships list.
  Select(m_pYourShips, true);
  Select(m_pShipsForSale, false);
  ResetView();
  return true;
}

// Hull and sails are both restored to their maximum for m_iRepairPrice, the price last worked out
// by UpdateRepairButton or the script's starting value. True is returned whether or not a repair
// took place, so the click counts as handled.
bool FrameShipYard::RepairShip() {
  PlayerStats* player = PlayerRecord();
  ShipStats* ship = m_pSelectedShip;
  if (!player || !ship) return false;
  Hitpoints& hull = ship->GetHull();
  if (player->GetMoney() >= m_iRepairPrice && hull.GetCurrent() < hull.GetMaximum()) {
    if (hull.GetMaximum() >= 0) hull.SetCurrent(hull.GetMaximum());
    Hitpoints& sails = ship->GetSails();
    if (sails.GetMaximum() >= 0) sails.SetCurrent(sails.GetMaximum());
    player->DecMoney(m_iRepairPrice);
    SoundManager::GetInstance()->PlaySFXSound(SOUND_SFX_REPAIR_SHIP, 1.0f, VisVector_cl(0.0f, 0.0f, 0.0f), 10.0f,
                                              400.0f, false);
    UpdateInfoPane();
  }
  return true;
}

// ---- handlers -----------------------------------------------------------------------------

bool FrameShipYard::OnBuyShipClicked(const CEGUI::EventArgs&) { return BuyShip(); }

bool FrameShipYard::OnRepairClicked(const CEGUI::EventArgs&) { return RepairShip(); }

// Returns true even when the list cannot scroll, so the click counts as handled.
bool FrameShipYard::OnScrollUp(const CEGUI::EventArgs&) {
  ScrollUp();
  return true;
}

bool FrameShipYard::OnScrollDown(const CEGUI::EventArgs&) {
  ScrollDown();
  return true;
}

// The window ID set in HookComponents gives the row.
bool FrameShipYard::OnRowActivated(const CEGUI::EventArgs& args) {
  SelectRow(WindowId(args));
  return true;
}

// In own mode, clicking a row's Select child selects that ship and makes it active in one step;
// row 0 and out-of-range IDs do nothing. The index check confirms that SelectRow accepted the row
// before the ship is promoted.
bool FrameShipYard::OnRowSelectClicked(const CEGUI::EventArgs& args) {
  const int row = WindowId(args);
  if (m_bForSale || row <= 0 || row >= kRowCount) return true;
  SelectRow(row);
  if (m_iSelectedIndex == m_iOffset + row) MakeSelectedShipActive();
  return true;
}

// Promotes the selected ship; MakeSelectedShipActive itself refuses in sale mode.
bool FrameShipYard::OnShipIconClicked(const CEGUI::EventArgs&) {
  MakeSelectedShipActive();
  return true;
}

// The window ID is the tab index.
bool FrameShipYard::OnTabActivated(const CEGUI::EventArgs& args) {
  ShowTab(WindowId(args));
  return true;
}

bool FrameShipYard::OnYourShipsActivated(const CEGUI::EventArgs&) {
  ShowOwnShips();
  return true;
}

bool FrameShipYard::OnShipsForSaleActivated(const CEGUI::EventArgs&) {
  ShowShipsForSale();
  return true;
}

// On hover each child's Font becomes Woodstamp-18, and OnTradeButtonLeaves restores Woodstamp-20.
bool FrameShipYard::OnTradeButtonEnters(const CEGUI::EventArgs& args) {
  CEGUI::Window* button = static_cast<const CEGUI::WindowEventArgs&>(args).window;
  if (!button) return true;
  for (size_t i = 0; i < button->getChildCount(); ++i)
    CeguiCompat::SetProperty(button->getChildAtIdx(i), "Font", "Woodstamp-18");
  return true;
}

bool FrameShipYard::OnTradeButtonLeaves(const CEGUI::EventArgs& args) {
  CEGUI::Window* button = static_cast<const CEGUI::WindowEventArgs&>(args).window;
  if (!button) return true;
  for (size_t i = 0; i < button->getChildCount(); ++i)
    CeguiCompat::SetProperty(button->getChildAtIdx(i), "Font", "Woodstamp-20");
  return true;
}

// The text colour follows the enabled state, applied only to the first child and only when that
// child has a TextColours property.
bool FrameShipYard::OnTradeButtonStateChanged(const CEGUI::EventArgs& args) {
  CEGUI::Window* button = static_cast<const CEGUI::WindowEventArgs&>(args).window;
  if (!button || button->getChildCount() == 0) return true;
  CEGUI::Window* first = button->getChildAtIdx(0);
  if (first->isPropertyPresent("TextColours"))
    CeguiCompat::SetProperty(first, "TextColours", button->isDisabled() ? kColoursDisabled : kColoursEnabled);
  return true;
}
