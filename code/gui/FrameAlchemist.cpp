// The alchemist frame.
#include "gui/FrameAlchemist.h"

#include "Managers/AchievementManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/LocalizationTable.h"
#include "Managers/SoundManager.h"
#include "Managers/TutorialManager.h"
#include "core/GameManager.h"
#include "entities/CollectableEntity.h"
#include "entities/CollectableEntityTemplate.h"
#include "gui/CeguiCompat.h"
#include "gui/HudWidgets.h"
#include "gui/FrameCloser.h"
#include "util/Amounts.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

using CeguiCompat::Try;

namespace {

using HudWidgets::SetVisible;
// Forwards to HudWidgets::SetGuiText so the many text writes below stay on one line each.
void SetText(CEGUI::Window* window, const CEGUI::String& text) { HudWidgets::SetGuiText(window, text); }

// These six values are four-corner colours for the "TextColours" property. The brew button's text
// and its shadow label take an Enabled or Disabled pair together. The potion row labels take
// SelectedRow for the chosen row and OtherRow for every other row.
const char kDisabledText[] = "tl:FF000000 tr:FF000000 bl:FF000000 br:FF000000";
const char kDisabledShadow[] = "tl:FFCCCCCC tr:FFCCCCCC bl:FFCCCCCC br:FFCCCCCC";
const char kEnabledText[] = "tl:FF3C1615 tr:FF3C1615 bl:FF3C1615 br:FF3C1615";
const char kEnabledShadow[] = "tl:FFF9BC66 tr:FFF9BC66 bl:FFF9BC66 br:FFF9BC66";
const char kSelectedRow[] = "tl:FF99D7F7 tr:FF99D7F7 bl:FF99D7F7 br:FF99D7F7";
const char kOtherRow[] = "tl:FFF69D1B tr:FFF69D1B bl:FFF69D1B br:FFF69D1B";

// Templates handed out by the session are released through DisposeObject rather than delete. The
// unique_ptr calls this when a TemplatePtr is dropped or reset, and a null pointer is skipped.
struct TemplateDisposer {
  void operator()(CollectableEntityTemplate* t) const {
    if (t) t->DisposeObject();
  }
};
using TemplatePtr = std::unique_ptr<CollectableEntityTemplate, TemplateDisposer>;

// The screen shows the running campaign; it never starts one.
GameSessionManager* Session() { return GameSessionManager::HasInstance() ? GameSessionManager::GetInstance() : nullptr; }

// Null when no campaign runs; otherwise whatever GetPotionAt gives for the index is passed on
// unchanged.
const Potion* PotionAt(int index) { return Session() ? Session()->GetPotionAt(index) : nullptr; }

// The stored form of a collectable id; null for an id no collectable has.
TemplatePtr Item(int collectableId) {
  // Ids of zero and below are refused before the session is asked. The returned template is owned
  // by the TemplatePtr, which disposes of it when the caller's variable goes out of scope.
  if (collectableId <= 0 || !Session()) return nullptr;
  return TemplatePtr(Session()->GetCollectableById(collectableId));
}

CEGUI::String Text(const VString& key) { return LocalizationTable::GetInstance()->GetText(key.AsChar()); }

}  // namespace

// The frame's kind and layout are fixed here; Init loads the layout and then calls HookComponents.
FrameAlchemist::FrameAlchemist() : BaseWindow(WT_ALCHEMIST, "MadAlchemist.layout") {}

// Pairs with RequestPause(true) in HookComponents, so a frame deleted by GUIManager does not leave
// its pause wish behind.
FrameAlchemist::~FrameAlchemist() { RequestPause(false); }

// The base result is ignored, so the frame counts as opened even when Init failed part way.
bool FrameAlchemist::Init() {
  BaseWindow::Init();
  return true;
}

bool FrameAlchemist::HookComponents() {
  // The pause is asked first, so it is in place even when the close button is missing and hooking
  // stops early.
  RequestPause(true);
  // This is the only lookup whose failure ends hooking. The lookups below may leave null pointers,
  // which later code either checks or passes on.
  if (!Bind("MadAlchemist/Window/Close", CEGUI::PushButton::EventClicked, FrameCloser::Subscriber(this)))
    return false;
  m_pHeader = GetComponent("MadAlchemist/Window/Potion/Header");
  m_pSubHeader = GetComponent("MadAlchemist/Window/Potion/SubHeader");
  m_pDescription = GetComponent("MadAlchemist/Window/Potion/Description");
  m_pPicture = GetComponent("MadAlchemist/Window/Potion/Image/Potion");
  m_pAlchemistText = GetComponent("MadAlchemist/Window/Alchemist/Text");
  m_pBrewButton = GetComponent("MadAlchemist/Window/BtnMakePotion");

  // Cleared before refilling, so a second HookComponents does not append another set of slots or
  // rows. Index k in m_ingredients is widget IngredientK.
  m_ingredients.clear();
  for (int d = 0; d < kIngredientSlots; ++d) {
    const std::string name = "MadAlchemist/Window/Ingredients/Ingredient" + std::to_string(d);
    // Each pair holds the slot picture and its "Available" mark; either one may be null.
    m_ingredients.emplace_back(GetComponent(name), GetComponent(name + "/Available"));
  }
  m_rows.clear();
  for (int i = 0; i < kPotionRows; ++i) {
    CEGUI::Window* row = GetComponent("MadAlchemist/SubMenu/Potion" + std::to_string(i));
    m_rows.push_back(row);
    if (!row) continue;
    // The row's window ID carries its index, so PotionRowClicked can recover it. For example, a
    // click on Potion3 reads ID 3 and calls SelectPotion(3).
    Try("potion row id", [&] { row->setID((CEGUI::uint)i); });
    Bind(row, CEGUI::Window::EventMouseClick, CEGUI::Event::Subscriber(&FrameAlchemist::PotionRowClicked, this));
  }
  // Both arrows are bound to a handler that does nothing, and then hidden. The list therefore
  // shows only the first kPotionRows potions.
  for (const char* arrow : {"MadAlchemist/SubMenu/ButtonUp", "MadAlchemist/SubMenu/ButtonDown"}) {
    CEGUI::Window* button = GetComponent(arrow);
    Bind(button, CEGUI::Window::EventMouseClick, CEGUI::Event::Subscriber(&FrameAlchemist::ArrowClicked, this));
    SetVisible(button, false);
  }
  Bind(m_pBrewButton, CEGUI::Window::EventMouseClick,
       CEGUI::Event::Subscriber(&FrameAlchemist::MakePotionClicked, this));

  SoundManager::GetInstance()->PlaySFXSound(SOUND_SFX_ACTIVATE_TAVERN, 1.0f, VisVector_cl(0.0f, 0.0f, 0.0f), 10.0f,
                                            400.0f, false);
  // Order matters: rows are filled, the pane is emptied, and only then is the first potion
  // selected. When no potion exists, the pane stays empty and m_iSelected stays -1.
  FillPotionList();
  ClearPane();
  if (Session() && Session()->GetNumPotions() > 0) SelectPotion(0);
  TutorialManager::GetInstance()->ShowTutorial("str_TUTORIAL_MAD_ALCHEMIST_PART1");
  // The base hook runs last, after every widget of this frame is set up.
  return BaseWindow::HookComponents();
}

void FrameAlchemist::FillPotionList() {
  // Every row is hidden first, so rows beyond the campaign's potion count stay hidden.
  for (CEGUI::Window* row : m_rows) SetVisible(row, false);
  // The count is capped at kPotionRows. With 9 potions, rows 0 to 5 show potions 0 to 5. With 2
  // potions, rows 2 to 5 stay hidden.
  const int shown = Session() ? std::min(Session()->GetNumPotions(), kPotionRows) : 0;
  for (int i = 0; i < shown; ++i) {
    const Potion* potion = PotionAt(i);
    CEGUI::Window* row = m_rows[(size_t)i];
    if (!potion || !row) continue;
    TemplatePtr item = Item(potion->collectableId);
    // An unknown collectable leaves its row hidden. Row i still stands for potion i, so the IDs
    // set in HookComponents stay aligned.
    if (!item) continue;
    SetVisible(row, true);
    const std::string name = "MadAlchemist/SubMenu/Potion" + std::to_string(i);
    CeguiCompat::SetProperty(GetComponent(name + "/Icon"), "Image", potion->buttonImage.AsChar());
    if (CEGUI::Window* label = GetComponent(name + "/Label")) {
      SetText(label, Text(item->m_sScreenName));
      // The label lets clicks through to the row window, whose ID says which potion was clicked.
      CeguiCompat::SetProperty(label, "MousePassThroughEnabled", "True");
    }
  }
}

void FrameAlchemist::ClearPane() {
  // Each text is emptied separately, so a missing one does not stop the others.
  for (CEGUI::Window* text : {m_pHeader, m_pSubHeader, m_pDescription, m_pAlchemistText})
    SetText(text, CEGUI::String());
  SetVisible(m_pPicture, false);
  SetBrewEnabled(false);
  // Only the slot pictures are hidden here; SelectPotion hides or shows the marks and names of
  // shown slots itself.
  for (const auto& slot : m_ingredients) SetVisible(slot.first, false);
}

void FrameAlchemist::SetBrewEnabled(bool enabled) {
  if (!m_pBrewButton) return;
  Try("brew button", [&] { m_pBrewButton->setEnabled(enabled); });
  // The button's Text and Text1 labels are recoloured as a pair, so the text and its shadow always
  // match the enabled state.
  CeguiCompat::SetProperty(GetComponent("MadAlchemist/Window/BtnMakePotion/Text"), "TextColours",
                           enabled ? kEnabledText : kDisabledText);
  CeguiCompat::SetProperty(GetComponent("MadAlchemist/Window/BtnMakePotion/Text1"), "TextColours",
                           enabled ? kEnabledShadow : kDisabledShadow);
}

void FrameAlchemist::ColourRowLabels() {
  // Every row label is recoloured, including hidden rows. With m_iSelected at -1, all rows get the
  // other-row colour.
  for (int i = 0; i < kPotionRows; ++i)
    CeguiCompat::SetProperty(GetComponent("MadAlchemist/SubMenu/Potion" + std::to_string(i) + "/Label"),
                             "TextColours", i == m_iSelected ? kSelectedRow : kOtherRow);
}

bool FrameAlchemist::HoldsIngredients(const Potion& potion) {
  std::map<std::string, int> needed;
  // Counts each ingredient by its key. For ingredients [5, 5, 7], where ids 5 and 7 have keys A
  // and B, needed becomes {A:2, B:1}. Any unknown id refuses the potion outright.
  for (int id : potion.ingredients) {
    TemplatePtr ingredient = Item(id);
    if (!ingredient) return false;
    ++needed[ingredient->m_sKey.AsChar()];
  }
  // Each key's held count must reach its needed count; one short is enough to refuse.
  for (const auto& [name, count] : needed)
    if (Session()->GetPlayerCollectableCountByName(name.c_str()) < count) return false;
  return true;
}

void FrameAlchemist::SelectPotion(int index) {
  // The index is stored before it is checked, so an invalid index is remembered and colours no
  // row.
  m_iSelected = index;
  const Potion* potion = PotionAt(index);
  TemplatePtr item = potion ? Item(potion->collectableId) : nullptr;
  GameSessionManager* session = Session();
  // Without an item or a session, the pane is cleared rather than left showing the previous
  // potion.
  if (!item || !session) {
    ClearPane();
    ColourRowLabels();
    return;
  }
  SetText(m_pHeader, Text(item->m_sScreenName));
  SetText(m_pDescription, Text(item->m_sDescription));
  const int held = session->GetPlayerCollectableCountByName(item->m_sKey.AsChar());
  // The number of this potion already held comes before the localised phrase; for example, 3 held
  // gives "3 " followed by that text.
  SetText(m_pSubHeader, CeguiCompat::ToGui(std::to_string(held) + " ") + Text("str_ALCHEMIST_SIMILAR_POTIONS"));
  SetText(m_pAlchemistText, Text(potion->captionKey));
  SetVisible(m_pPicture, true);
  CeguiCompat::SetProperty(m_pPicture, "Image", potion->largeImage.AsChar());

  // Brewing is shut and all slots hidden before redrawing. Otherwise a previous potion with more
  // ingredients would leave its extra slots showing.
  SetBrewEnabled(false);
  for (const auto& slot : m_ingredients) SetVisible(slot.first, false);
  // Only four ingredients have a slot; brewing still needs every one of them.
  const size_t shown = std::min(potion->ingredients.size(), m_ingredients.size());
  for (size_t k = 0; k < shown; ++k) {
    TemplatePtr ingredient = Item(potion->ingredients[k]);
    CEGUI::Window* slot = m_ingredients[k].first;
    CEGUI::Window* mark = m_ingredients[k].second;
    if (!ingredient || !slot) continue;
    // The mark only tells whether at least one is held. A potion needing two of an item when one
    // is held shows the item as held while brewing stays shut.
    const bool has = session->GetPlayerCollectableCountByName(ingredient->m_sKey.AsChar()) > 0;
    SetVisible(slot, true);
    std::string image = std::string("set:Buttons_01 image:") + ingredient->m_sImage.AsChar();
    // The "Disabled" suffix picks the greyed variant of the same image when none is held.
    if (!has) image += "Disabled";
    CeguiCompat::SetProperty(slot, "Image", image);
    const CEGUI::String tooltip = Text(ingredient->m_sScreenName);
    Try("ingredient tooltip", [&] { slot->setTooltipText(tooltip); });
    // Named below its picture too: a small picture alone does not say what to look for.
    SetText(GetComponent("MadAlchemist/Window/Ingredients/Ingredient" + std::to_string(k) + "/Name"), tooltip);
    SetVisible(mark, true);
    CeguiCompat::SetProperty(mark, "Image", has ? "set:Buttons_01 image:AvailableMark"
                                                : "set:Buttons_01 image:AvailableNotMark");
  }
  // The button's state comes from the full count check, not from the marks drawn above.
  SetBrewEnabled(HoldsIngredients(*potion));
  ColourRowLabels();
}

bool FrameAlchemist::PotionRowClicked(const CEGUI::EventArgs& args) {
  const auto& event = static_cast<const CEGUI::WindowEventArgs&>(args);
  // The ID is the row index set in HookComponents.
  if (event.window) SelectPotion((int)event.window->getID());
  return true;
}

bool FrameAlchemist::MakePotionClicked(const CEGUI::EventArgs&) {
  const Potion* potion = PotionAt(m_iSelected);
  TemplatePtr item = potion ? Item(potion->collectableId) : nullptr;
  GameSessionManager* session = Session();
  // The button's state is not trusted: a brew without every ingredient is refused.
  if (!item || !session || !HoldsIngredients(*potion)) return true;

  bool taken = false;
  VisBaseEntity_cl* player = GameManager::GetInstance()->GetPlayerEntity();
  if (player) item->m_vPosition = player->GetPosition();
  // The potion is made as a real entity at the player's position. It is collected through the
  // entity's own Collect and DoCollect, and is disposed either way.
  if (VisBaseEntity_cl* entity = Vision::Game.CreateEntity(*item)) {
    if (entity->IsOfType(CollectableEntity::GetClassTypeId())) {
      auto* brewed = static_cast<CollectableEntity*>(entity);
      brewed->Collect(player);
      // It only counts as taken when Collect found a collector and DoCollect then succeeded.
      if (brewed->GetCollector()) taken = brewed->DoCollect();
    }
    entity->DisposeObject();
  }
  // The template is released here, before any ingredient is spent.
  item.reset();
  // When the player did not take the potion, nothing is spent and the brew is not counted.
  if (!taken) return true;

  // One is spent for each listed entry, so an ingredient listed twice loses two.
  for (int id : potion->ingredients) {
    TemplatePtr ingredient = Item(id);
    if (!ingredient) continue;
    const char* name = ingredient->m_sKey.AsChar();
    CollectableEntityTemplate* owned = session->GetCollectableByName(name);
    if (!owned) continue;
    owned->m_iCount = Amounts::Add(owned->m_iCount, -1);
    // A held count that falls below 1 removes the collectable from the session by name.
    if (owned->m_iCount < 1) session->RemoveCollectableByName(name);
  }
  AchievementManager* achievements = AchievementManager::GetInstance();
  // The brew counter goes up by one before the achievements are checked against it.
  achievements->IncValue(kPotionsBrewedAchievement, 1.0f, true);
  achievements->CheckAchievements();
  // Selecting the same potion again redraws the held counts, the marks and the brew button after
  // spending.
  SelectPotion(m_iSelected);
  return true;
}
