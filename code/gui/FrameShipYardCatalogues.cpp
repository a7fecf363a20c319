// The ship yard's catalogues (upgrades with the toolbox in front, special weapons)
// and the town's colour scheme: the panes, paging, unlocking and buying.
#include "gui/FrameShipYard.h"

#include "Managers/AchievementManager.h"
#include "Managers/SoundManager.h"
#include "core/GameManager.h"
#include "entities/CollectableEntity.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/UpgradeEntity.h"
#include "entities/UpgradeEntityTemplate.h"
#include "gui/FrameShipYardTools.h"
#include "gui/GUIManager.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cstdio>

using namespace shipyard;

namespace {

// Script file given to the temporary collectable entity that BuyToolbox creates to carry out the
// purchase.
const char kToolboxScript[] = "/Scripts/Collectables/ToolboxScript.lua";
// Name under which the session counts the player's toolboxes; BuyToolbox reads this count before
// and after a purchase.
const char kToolboxKey[] = "Toolbox";
// The player holds at most this many toolboxes: buying one more is refused.
const int kMaxToolboxes = 5;
// Achievement numbers: the colour-scheme one is set on the first scheme bought, the special-weapon
// one on every weapon bought.
const int kAchievementColorScheme = 14;
const int kAchievementSpecialWeapon = 15;
// Pane widget paths; the upgrade pane's visibility also decides in BuyCurrentItem which catalogue
// a purchase draws from.
const char kUpgradePane[] = "ShipYard/Window/ShipUpgradesContent";
const char kWeaponPane[] = "ShipYard/Window/ShipWeaponsContent";
const char kSchemePane[] = "ShipYard/Window/PimpTheShipContent";

// Valid only for 0 <= index < size, so an empty catalogue rejects even index 0.
bool InRange(const std::vector<ShipYardItem>& items, int index) { return index >= 0 && index < (int)items.size(); }

// The upper line tells what was bought, as it does for a ship.
void ShowBought(const VString& nameKey) {
  // The item's name is a localisation key; the message shows its translated text.
  const std::wstring name = LocalizationTable::GetInstance()->GetWideText(nameKey.AsChar());
  GUIManager::GetInstance()->ShowMessage(Text("str_BOUGHT_SOMETHING", name), 5.0f, 2.0f);
}

void PlayBuySound() {
  SoundManager::GetInstance()->PlaySFXSound(SOUND_SFX_BUY, 1.0f, VisVector_cl(0.0f, 0.0f, 0.0f), 10.0f, 400.0f, false);
}

// Zero without a session; PlayerRecord is then null too, so BuyToolbox refuses before the limit
// matters.
int ToolboxCount() {
  return GameSessionManager::HasInstance() ? GameSessionManager::GetInstance()->GetPlayerCollectableCountByName(kToolboxKey)
                                           : 0;
}

// A catalogue of the town's faction from the game script: "<amount>"(faction) rows,
// each "<row>"(faction, i) = name, description, image, id, unlock cost, price.
void ReadCatalogue(const char* amountFunction, const char* rowFunction, int kind, int faction,
                   std::vector<ShipYardItem>& out) {
  // Both script functions must exist, else the catalogue is left as it was. Rows are numbered from
  // 1 to the returned count; a row whose call fails or whose name, description or image is empty
  // is skipped without stopping the loop.
  IVScriptInstance* script = GameScriptWith(amountFunction);
  if (!script || !script->HasFunction(rowFunction)) return;
  int count = 0;
  // If this call fails the count stays 0 and no row is read.
  script->ExecuteFunctionArg(amountFunction, "i>i", faction, &count);
  PlayerStats* player = PlayerRecord();
  for (int i = 1; i <= count; ++i) {
    VString name, description, image;
    int id = 0, unlockCost = 0, price = 0;
    if (!script->ExecuteFunctionArg(rowFunction, "ii>sssiii", faction, i, &name, &description, &image, &id, &unlockCost,
                                    &price))
      continue;
    if (name.IsEmpty() || description.IsEmpty() || image.IsEmpty()) continue;
    ShipYardItem item;
    item.kind = kind;
    item.id = id;
    item.price = price;
    item.unlockCost = unlockCost;
    item.image = image;
    item.name = name;
    item.description = description;
    const bool unlocked = kind == ShipYardItem::SPECIAL_WEAPON ? player && player->IsWeaponUnlocked(id)
                                                               : player && player->IsUpgradeUnlocked(id);
    // Locking needs a positive unlock cost, a player record and no earlier unlock: cost 3 and not
    // yet unlocked gives locked, cost 0 is never locked, and without a player record every item is
    // open.
    item.locked = unlockCost >= 1 && player && !unlocked;
    out.push_back(item);
  }
}

}  // namespace

// The toolbox is always item 0 of the upgrades, so that catalogue is never empty; its price comes
// from GetCollectablePrice(1) and keeps its starting value when the script lacks that function.
// Both indices return to 0 because the rebuilt catalogues may be shorter than before.
void FrameShipYard::BuildCatalogues() {
  m_upgrades.clear();
  m_weapons.clear();
  ShipYardItem toolbox;
  toolbox.kind = ShipYardItem::TOOLBOX;
  toolbox.id = 1;
  if (IVScriptInstance* script = GameScriptWith("GetCollectablePrice"))
    script->ExecuteFunctionArg("GetCollectablePrice", "i>i", 1, &toolbox.price);
  toolbox.image = "set:Items_01 image:Item18";
  toolbox.name = "str_ITEM_TOOLBOX";
  toolbox.description = "str_ITEM_TOOLBOX_DESCRIPTION";
  m_upgrades.push_back(toolbox);

  const int faction = TownFaction();
  ReadCatalogue("GetWeaponAmountForFaction", "GetWeaponForFactionAt", ShipYardItem::SPECIAL_WEAPON, faction, m_weapons);
  ReadCatalogue("GetUpgradeAmountForFaction", "GetUpgradeForFactionAt", ShipYardItem::UPGRADE, faction, m_upgrades);
  m_iUpgradeIndex = 0;
  m_iWeaponIndex = 0;
}

// Only offers located in the current town are listed; the list stays empty without a session or
// while the player controls no ship.
void FrameShipYard::BuildShipsForSale() {
  m_shipsForSale.clear();
  if (!GameSessionManager::HasInstance()) return;
  GameSessionManager* session = GameSessionManager::GetInstance();
  if (!session->GetPlayerControlledShip()) return;
  const VString town = TownManager::HasInstance() ? TownManager::GetInstance()->GetCurrentTownInfo().name : VString();
  for (ShipStats* offer : session->GetShipsForSale())
    if (offer && offer->GetLocation() == town) m_shipsForSale.push_back(offer);
  // The session's set is ordered by address, which changes from run to run: the
  // offers are listed in the order they were made, by their unique ids.
  std::stable_sort(m_shipsForSale.begin(), m_shipsForSale.end(),
                   [](const ShipStats* a, const ShipStats* b) { return a->GetUniqueID() < b->GetUniqueID(); });
}

// Weapons are matched by id, upgrades by comparing the item's image with each fitted upgrade's
// image, which BuyUpgrade copies from the item. Without a selected ship nothing counts as owned.
bool FrameShipYard::OwnsItem(const ShipYardItem& item) const {
  if (!m_pSelectedShip) return false;
  if (item.kind == ShipYardItem::SPECIAL_WEAPON) return m_pSelectedShip->HasSpecialWeapon(item.id);
  for (int i = 0; i < m_pSelectedShip->GetPlayerUpgradeCount(); ++i) {
    const UpgradeEntityTemplate* upgrade = m_pSelectedShip->GetUpgrade((unsigned)i);
    if (upgrade && upgrade->m_sImage == item.image) return true;
  }
  return false;
}

// A missing widget counts as hidden.
bool FrameShipYard::IsPaneShown(const char* pane) {
  CEGUI::Window* window = GetComponent(pane);
  return window && window->isVisible();
}

// ---- the catalogue panes ------------------------------------------------------------------

void FrameShipYard::UpdateCataloguePane(const char* pane, const std::vector<ShipYardItem>& items, int index) {
  // Both catalogue panes use the same child names, so one routine serves both by prefixing the
  // pane path.
  const std::string base = std::string(pane) + "/";
  CEGUI::Window* image = GetComponent(base + "UpgradeImage");
  CEGUI::Window* text = GetComponent(base + "UpgradeText");
  CEGUI::Window* name = GetComponent(base + "txtName");
  CEGUI::Window* icon = GetComponent(base + "UpgradeIcon");
  CEGUI::Window* unlockText = GetComponent(base + "UnlockText");
  CEGUI::Window* unlock = GetComponent(base + "BtnUnlock");
  CEGUI::Window* blueprints = GetComponent(base + "Blueprints");
  CEGUI::Window* buy = GetComponent(base + "btnBuy");
  CEGUI::Window* buyText = GetComponent(base + "BuyText");
  CEGUI::Window* left = GetComponent(base + "BtnLeft");
  CEGUI::Window* right = GetComponent(base + "BtnRight");

  // A faction may offer nothing here: the pane then shows no item and nothing to
  // page or buy.
  const bool any = InRange(items, index);
  // With no valid item the arrows are disabled too, and the unlock and buy controls are hidden
  // before returning.
  for (CEGUI::Window* window : {image, text, name, icon}) SetVisible(window, any);
  SetEnabled(left, any);
  SetEnabled(right, any);
  if (!any) {
    for (CEGUI::Window* window : {unlockText, unlock, blueprints, buyText}) SetVisible(window, false);
    SetEnabled(buy, false);
    return;
  }
  const ShipYardItem& item = items[(size_t)index];
  CeguiCompat::SetProperty(image, "Image", item.image.AsChar());
  SetText(text, Text(item.description.AsChar()));
  SetText(name, Text(item.name.AsChar()));
  // The icon depends on the kind: a weapon's is built from its id, e.g. id 3 gives
  // "set:ShipIcons_01 image:Weapon3Normal"; the toolbox is recognised by its name key; any other
  // upgrade uses its name key as the image name. Only upgrade items change the clerk's text.
  if (item.kind == ShipYardItem::SPECIAL_WEAPON) {
    char weapon[64];
    std::snprintf(weapon, sizeof(weapon), "set:ShipIcons_01 image:Weapon%dNormal", item.id);
    CeguiCompat::SetProperty(icon, "Image", weapon);
  } else if (item.name == "str_ITEM_TOOLBOX") {
    CeguiCompat::SetProperty(icon, "Image", "set:Buttons_01 image:ToolboxLargeButton");
    SetClerkText("str_MRQ_TEXT_TOOLBOX");
  } else {
    CeguiCompat::SetProperty(icon, "Image", std::string("set:ShipIcons_01 image:") + item.name.AsChar());
    SetClerkText("str_MRQ_TEXT_GENERIC");
  }

  PlayerStats* player = PlayerRecord();
  // An open item shows the buy controls; buying is enabled when the player can pay and the
  // selected ship lacks the item, and the label says so when it is owned.
  if (!item.locked) {
    SetVisible(unlockText, false);
    SetVisible(unlock, false);
    SetVisible(blueprints, false);
    SetVisible(buy, true);
    SetVisible(buyText, true);
    // Price and ownership only: a full toolbox store is refused when bought.
    const bool owned = OwnsItem(item);
    SetEnabled(buy, player && item.price <= player->GetMoney() && !owned);
    SetText(buyText, owned ? Text("str_UPGRADE_OWNED") : Text("str_BUY_FOR", item.price));
    return;
  }
  // A locked item shows its unlock cost instead; the unlock button is enabled only when the
  // blueprints cover it, e.g. cost 3 with 2 blueprints leaves it disabled.
  SetVisible(unlockText, true);
  SetText(unlockText, Text("str_UNLOCK_FOR", item.unlockCost));
  SetVisible(unlock, true);
  SetEnabled(unlock, item.unlockCost <= BlueprintCount());
  SetVisible(blueprints, true);
  SetVisible(buy, false);
  SetVisible(buyText, false);
}

void FrameShipYard::UpdateUpgradePane() { UpdateCataloguePane(kUpgradePane, m_upgrades, m_iUpgradeIndex); }

void FrameShipYard::UpdateWeaponPane() { UpdateCataloguePane(kWeaponPane, m_weapons, m_iWeaponIndex); }

namespace {
// One step through n items, wrapping at both ends.
int Step(int index, int step, int n) {
  // With four items: index 0 stepped by -1 gives -1 % 4 = -1, lifted to 3; index 3 stepped by 1
  // gives 0. An empty catalogue always yields 0.
  if (n <= 0) return 0;
  index = (index + step) % n;
  return index < 0 ? index + n : index;
}
}  // namespace

// The pane is repainted so the new item shows at once.
void FrameShipYard::StepUpgrade(int step) {
  m_iUpgradeIndex = Step(m_iUpgradeIndex, step, (int)m_upgrades.size());
  UpdateUpgradePane();
}

void FrameShipYard::StepWeapon(int step) {
  m_iWeaponIndex = Step(m_iWeaponIndex, step, (int)m_weapons.size());
  UpdateWeaponPane();
}

// ---- unlocking ----------------------------------------------------------------------------

bool FrameShipYard::Unlock(std::vector<ShipYardItem>& items, int index) {
  // A selected ship is required even though the unlock is stored on the player record.
  if (!m_pSelectedShip || !InRange(items, index)) return false;
  ShipYardItem& item = items[(size_t)index];
  // The button is only a hint: the blueprints are counted again here.
  if (!item.locked || item.unlockCost > BlueprintCount()) return false;
  // The local flag is cleared and the blueprints taken before the player record is told; without a
  // player record only this catalogue's copy shows the item as open.
  item.locked = false;
  TakeBlueprints(item.unlockCost);
  if (PlayerStats* player = PlayerRecord()) {
    if (item.kind == ShipYardItem::SPECIAL_WEAPON)
      player->UnlockWeapon(item.id);
    else
      player->UnlockUpgrade(item.id);
  }
  return true;
}

// The pane is repainted whether or not the unlock went through, so the buttons follow the current
// blueprint count.
bool FrameShipYard::UnlockCurrentUpgrade() {
  const bool done = Unlock(m_upgrades, m_iUpgradeIndex);
  UpdateUpgradePane();
  return done;
}

bool FrameShipYard::UnlockCurrentWeapon() {
  const bool done = Unlock(m_weapons, m_iWeaponIndex);
  UpdateWeaponPane();
  return done;
}

// ---- buying -------------------------------------------------------------------------------

bool FrameShipYard::BuyCurrentItem() {
  // The upgrade catalogue is used when its pane is visible and the weapon catalogue otherwise; a
  // locked item or an out-of-range index is refused before any purchase routine runs.
  if (!m_pSelectedShip) return false;
  const bool upgrades = IsPaneShown(kUpgradePane);
  const std::vector<ShipYardItem>& items = upgrades ? m_upgrades : m_weapons;
  const int index = upgrades ? m_iUpgradeIndex : m_iWeaponIndex;
  if (!InRange(items, index)) return false;
  const ShipYardItem item = items[(size_t)index];
  if (item.locked) return false;
  bool bought = false;
  switch (item.kind) {
    case ShipYardItem::TOOLBOX: bought = BuyToolbox(item); break;
    case ShipYardItem::UPGRADE: bought = BuyUpgrade(item); break;
    case ShipYardItem::SPECIAL_WEAPON: bought = BuyWeapon(item); break;
  }
  // The message and the sound follow only a successful purchase.
  if (!bought) return false;
  ShowBought(item.name);
  PlayBuySound();
  return true;
}

// Refused when the price can't be paid or five toolboxes are held. The purchase runs through a
// temporary collectable entity's Buy, judged by whether the toolbox count rose; an entity of
// another type buys nothing, so the result is false.
bool FrameShipYard::BuyToolbox(const ShipYardItem& item) {
  PlayerStats* player = PlayerRecord();
  if (!player || !player->CanAfford(item.price) || ToolboxCount() >= kMaxToolboxes) return false;
  const int before = ToolboxCount();
  VisBaseEntity_cl* entity = Vision::Game.CreateEntity("CollectableEntity", VisVector_cl(0.0f, 0.0f, 0.0f));
  if (!entity) return false;
  if (entity->IsOfType(CollectableEntity::GetClassTypeId())) {
    auto* toolbox = static_cast<CollectableEntity*>(entity);
    toolbox->SetCollectableScriptFile(kToolboxScript);
    toolbox->InitCollectableItem();
    toolbox->Buy();
  }
  // The temporary entity is removed unless it is already marked removed.
  if (!entity->IsMarkedRemoved()) entity->Remove();
  UpdateUpgradePane();
  return ToolboxCount() > before;
}

// Refused when unaffordable or when the ship already has an upgrade with this image.
bool FrameShipYard::BuyUpgrade(const ShipYardItem& item) {
  PlayerStats* player = PlayerRecord();
  if (!player || !player->CanAfford(item.price) || OwnsItem(item)) return false;
  VString script;
  // The script path comes from GetUpgradeScript(id); it stays empty when that function is missing,
  // and the next check then refuses.
  if (IVScriptInstance* game = GameScriptWith("GetUpgradeScript")) game->ExecuteFunctionArg("GetUpgradeScript", "i>s", item.id, &script);
  // Without its script an upgrade would be fitted for nothing: refused.
  if (script.IsEmpty() || !Vision::File.Exists(script.AsChar())) {
    Vision::Error.Warning("FrameShipYard: upgrade %d not found (script '%s'); not bought", item.id, script.AsChar());
    return false;
  }
  // A new template is filled from the item; a temporary entity created from it writes its state
  // back into the template through SaveToTemplate and is then removed.
  auto* upgrade = new UpgradeEntityTemplate();
  upgrade->m_sUpgradeScriptFile = script;
  upgrade->m_sName = item.name;
  upgrade->m_sDescription = item.description;
  upgrade->m_sImage = item.image;
  if (VisBaseEntity_cl* entity = Vision::Game.CreateEntity(*upgrade)) {
    if (entity->IsOfType(UpgradeEntity::GetClassTypeId())) static_cast<UpgradeEntity*>(entity)->SaveToTemplate(upgrade);
    if (!entity->IsMarkedRemoved()) entity->Remove();
  }
  // Success is checked by looking the upgrade up by name and comparing pointers; when the ship did
  // not keep this exact template it is deleted here, otherwise it is left with the ship.
  m_pSelectedShip->AddUpgrade(upgrade);
  const bool added = m_pSelectedShip->GetUpgradeByName(upgrade->m_sName.AsChar()) == upgrade;
  if (!added) delete upgrade;
  UpdateUpgradePane();
  return added;
}

bool FrameShipYard::BuyWeapon(const ShipYardItem& item) {
  PlayerStats* player = PlayerRecord();
  // Only affordability is checked first; AddSpecialWeapon decides whether the ship already carries
  // the weapon.
  if (!player || !player->CanAfford(item.price)) return false;
  // A weapon the ship carries already is neither charged nor awarded.
  if (!m_pSelectedShip->AddSpecialWeapon(item.id)) return false;
  // The new weapon becomes the current one, then the price is taken and the achievement set on
  // every purchase.
  m_pSelectedShip->SetCurrentSpecialWeapon(item.id);
  player->DecMoney(item.price);
  AchievementManager::GetInstance()->SetAchievement(kAchievementSpecialWeapon);
  UpdateWeaponPane();
  return true;
}

// ---- the colour scheme --------------------------------------------------------------------

void FrameShipYard::UpdateSchemePane() {
  // Every text and image of scheme m_iScheme comes from a game-script function; a missing function
  // leaves that field empty, and the price keeps its previous value.
  const int s = m_iScheme;
  VString name, description, sails, decoration, hull, picture;
  auto text = [&](const char* function, VString& out) {
    if (IVScriptInstance* script = GameScriptWith(function)) script->ExecuteFunctionArg(function, "i>s", s, &out);
  };
  text("GetSchemeName", name);
  text("GetSchemeDesc", description);
  if (IVScriptInstance* script = GameScriptWith("GetSchemePrice"))
    script->ExecuteFunctionArg("GetSchemePrice", "i>i", s, &m_iSchemePrice);
  text("GetSchemeSailsImage", sails);
  text("GetSchemeDecorationImage", decoration);
  text("GetSchemeHullImage", hull);
  text("GetSchemeImage", picture);

  const std::string base = std::string(kSchemePane) + "/";
  SetVisible(m_pSchemeBackground, false);
  CEGUI::Window* buyText = GetComponent(base + "BuyText");
  SetText(buyText, Text("str_BUY_FOR", m_iSchemePrice));
  // The scheme's name and a fixed caption are written on two lines in two fonts.
  SetText(GetComponent(base + "txtName"), CEGUI::String("[font='SketchHeavyRegular-12']") + Text(name.AsChar()) +
                                              CEGUI::String("\n[font='Verdana-12']") + Text("str_SHIPYARD_COLOR_SCHEME"));
  // The scheme's description serves as the clerk's text key.
  SetClerkText(description.AsChar());
  CeguiCompat::SetProperty(GetComponent(base + "Colors/SailsImage"), "Image", sails.AsChar());
  CeguiCompat::SetProperty(GetComponent(base + "Colors/DecorationsImage"), "Image", decoration.AsChar());
  CeguiCompat::SetProperty(GetComponent(base + "Colors/HullImage"), "Image", hull.AsChar());
  CeguiCompat::SetProperty(GetComponent(base + "SchemeImage"), "Image", picture.AsChar());

  PlayerStats* player = PlayerRecord();
  // When the selected ship already wears this scheme, buying is disabled and the price label
  // replaced by the in-use text; otherwise buying needs a player, a selected ship and enough
  // money.
  const bool inUse = m_pSelectedShip && m_pSelectedShip->GetColorScheme() == s;
  SetEnabled(GetComponent(base + "btnBuy"), player && m_pSelectedShip && m_iSchemePrice <= player->GetMoney() && !inUse);
  if (inUse) SetText(buyText, Text("str_SHIPYARD_COLOR_SCHEME_IN_USE"));
}

bool FrameShipYard::BuyColorScheme() {
  PlayerStats* player = PlayerRecord();
  if (!m_pSelectedShip || !player) return false;
  // Counted again here, whatever the button showed; a ship is not painted in the
  // colours it wears.
  if (!player->CanAfford(m_iSchemePrice) || m_pSelectedShip->GetColorScheme() == m_iScheme) return false;
  // Money is taken before the ship is repainted; the achievement is set only the first time.
  player->DecMoney(m_iSchemePrice);
  m_pSelectedShip->ChangeColorScheme(m_iScheme);
  AchievementManager* achievements = AchievementManager::GetInstance();
  if (!achievements->IsUnlocked(kAchievementColorScheme)) achievements->SetAchievement(kAchievementColorScheme);
  // Repainting the pane disables its buy button now that the ship wears this scheme.
  UpdateSchemePane();
  VString name;
  // The scheme name is fetched again for the message; it stays empty when the function is missing.
  if (IVScriptInstance* script = GameScriptWith("GetSchemeName"))
    script->ExecuteFunctionArg("GetSchemeName", "i>s", m_iScheme, &name);
  ShowBought(name);
  // The ship entity moored in town is repainted too, but only when it carries the selected ship's
  // stats and the game manager's location is 1; otherwise only the stats change.
  ShipEntity* moored = TownManager::HasInstance() ? TownManager::GetInstance()->GetPlayerShip() : nullptr;
  if (moored && moored->GetStats() == m_pSelectedShip && GameManager::GetInstance()->GetLocation() == 1)
    moored->ChangeColorScheme(m_iScheme);
  return true;
}

// ---- handlers -----------------------------------------------------------------------------

bool FrameShipYard::OnBuyItemClicked(const CEGUI::EventArgs&) { return BuyCurrentItem(); }

// The paging handlers always report the event as handled; the buy and unlock handlers pass on
// their result.
bool FrameShipYard::OnUpgradeLeft(const CEGUI::EventArgs&) {
  StepUpgrade(-1);
  return true;
}

bool FrameShipYard::OnUpgradeRight(const CEGUI::EventArgs&) {
  StepUpgrade(1);
  return true;
}

bool FrameShipYard::OnWeaponLeft(const CEGUI::EventArgs&) {
  StepWeapon(-1);
  return true;
}

bool FrameShipYard::OnWeaponRight(const CEGUI::EventArgs&) {
  StepWeapon(1);
  return true;
}

bool FrameShipYard::OnUnlockUpgradeClicked(const CEGUI::EventArgs&) { return UnlockCurrentUpgrade(); }

bool FrameShipYard::OnUnlockWeaponClicked(const CEGUI::EventArgs&) { return UnlockCurrentWeapon(); }

bool FrameShipYard::OnBuySchemeClicked(const CEGUI::EventArgs&) { return BuyColorScheme(); }
