// Small helpers the two halves of the ship yard share: texts, widget state, the
// player's purse and blueprints, the town's faction and the game script.
#pragma once

#include "Managers/GameSessionManager.h"
#include "Managers/LocalizationTable.h"
#include "Managers/TownManager.h"
#include "entities/PlayerStats.h"
#include "gui/CeguiCompat.h"
#include "gui/HudWidgets.h"

#include "engine/Vision.h"

#include <CEGUI/Window.h>

#include <string>

namespace shipyard {

inline const char* const kColoursEnabled = "tl:FFF9BC66 tr:FFF9BC66 bl:FFF9BC66 br:FFF9BC66";
inline const char* const kColoursDisabled = "tl:FF6B6B6B tr:FF6B6B6B bl:FF6B6B6B br:FF6B6B6B";

template <class... A>
CEGUI::String Text(const char* key, const A&... args) {
  return LocalizationTable::GetInstance()->GetText(key, args...);
}

// Markup whose images are written "set:X image:Y".
inline CEGUI::String Markup(const std::string& text) {
  return CeguiCompat::ToGui(CeguiCompat::ConvertImageText(text));
}

inline void SetText(CEGUI::Window* window, const CEGUI::String& text) { HudWidgets::SetGuiText(window, text); }
using HudWidgets::SetEnabled;
using HudWidgets::SetVisible;

inline PlayerStats* PlayerRecord() {
  return GameSessionManager::HasInstance() ? GameSessionManager::GetInstance()->GetPlayer() : nullptr;
}

inline int BlueprintCount() {
  return GameSessionManager::HasInstance() ? GameSessionManager::GetInstance()->GetPlayerCollectableCountByName("Blueprint")
                                           : 0;
}

// The count falls by n; the item leaves the inventory when none is left.
inline void TakeBlueprints(int n) {
  if (GameSessionManager::HasInstance()) GameSessionManager::GetInstance()->DecreaseCollectableCountByName("Blueprint", n);
}

// The current town's faction: its scene type is its nation's number.
inline int TownFaction() {
  return TownManager::HasInstance() ? TownManager::GetInstance()->GetCurrentTownInfo().sceneType : 0;
}

// The game script when it defines the function; null otherwise.
inline IVScriptInstance* GameScriptWith(const char* function) {
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  IVScriptInstance* script = scripts ? scripts->GetGameScript() : nullptr;
  return script && script->HasFunction(function) ? script : nullptr;
}

}  // namespace shipyard
