// The save-game manager: documents folder, entity parameters and loading a slot in
// place of what runs.
#include "Managers/SaveGameManager.h"

#include "Managers/GameSessionManager.h"
#include "Managers/SaveGameFile.h"
#include "Managers/TownManager.h"
#include "core/GameManager.h"
#include "entities/TownEntity.h"
#include "Missions/MissionManager.h"
#include "gui/GUIManager.h"

#include "engine/base/VArchive.h"
#include "engine/base/VisError.h"
#include "engine/os/VOs.h"

#include "engine/base/VarTable.h"
#include "engine/core/VisBaseEntity.h"

#include <cstring>
#include <vector>


VCallback SaveGameManagerProto::OnBeforeSave;
VCallback SaveGameManagerProto::OnAfterLoad;

int SaveGameManagerProto::GetMyDocumentFolder(char* out) { return VGetMyDocumentFolder(out); }


VString SaveGameManagerProto::GetEntityParameters(VisBaseEntity_cl* entity) {
  if (!entity) return VString();
  VARTABLE* vars = entity->GetTypeId()->GetVarTable();
  return vars ? vars->GetParameterString(entity) : VString();
}

bool SaveGameManagerProto::CheckEntityParameters(const VString& className, const VString& params, const char* from) {
  VType* type = VType::FindType(className.AsChar());
  VARTABLE* vars = type ? type->GetVarTable() : nullptr;
  return !vars || vars->CheckFileNames(params.AsChar(), from);
}

namespace {

void StartFreshCampaign() {
  GUIManager::GetInstance()->ShowFrame(WT_BATTLE_HUD);
  MissionManager::GlobalManager().StartCampaign();
}

// The campaign's start put up the loading screen, which holds the game pause until
// it has faded: with the game read, it goes, whoever asked for the load (the title,
// the in-game menu, the fallen captain's reload), as it goes after a scene's load.
void PlayOn() { GUIManager::GetInstance()->HideLoadingScreen(5.0f, 1.0f); }

// The key of the town the player stands in, "" elsewhere.
VString CurrentTownKey() {
  if (!GameManager::HasInstance() || !TownManager::HasInstance()) return VString();
  const TownInfo& info = TownManager::GetInstance()->GetCurrentTownInfo();
  return GameManager::GetInstance()->IsPlayerOnLand() && info.town ? info.name : VString();
}

// A save holds no scene and reads onto the world map: a running game restored after a
// failed load goes back into the town it was in, without arriving there again.
void ReturnToTown(const VString& key) {
  if (key.IsEmpty()) return;
  VisBaseEntity_cl* entity = Vision::Game.SearchEntity(key.AsChar());
  if (!entity || !entity->IsOfType(TownEntity::GetClassTypeId())) {
    Vision::Error.Warning("LoadSlotIntoNewCampaign: town %s is not on the world map", key.AsChar());
    return;
  }
  GameManager::GetInstance()->EnterTown(static_cast<TownEntity*>(entity), false);
}

}  // namespace

int SaveGameManagerProto::LoadSlotIntoNewCampaign(int slot, bool keepRunningGame) {
  GUIManager* gui = GUIManager::GetInstance();
  MissionManager& missions = MissionManager::GlobalManager();
  std::vector<uint8_t> bytes;
  char path[V_DOCUMENT_FOLDER_SIZE];
  bool readable = slot >= 1 && slot <= kSlotCount && GetSaveGameFile(path, slot);
  if (readable) {
    strcat(path, ".gam");
    readable = save_file::ReadWholeFile(path, bytes) && CheckSaveGameBytes(bytes);
  }
  const bool running = GameSessionManager::HasInstance();
  const bool keep = running && keepRunningGame;
  if (!readable) {
    // Nothing has changed: what runs goes on, or ends when it is not to go on.
    Vision::Error.Warning("LoadSlotIntoNewCampaign(%d): the save game cannot be loaded", slot);
    if (running && !keep) missions.EndCampaign(true, false);
    gui->ShowMessage("str_LOAD_GAME_FAILED", kFailureNoticeSeconds, kFailureNoticeFade);
    return 0;
  }

  // The running campaign is kept in memory, in the form of a save game, until the
  // slot has been read whole.
  const std::vector<uint8_t> kept = keep ? WriteSaveGameBytes() : std::vector<uint8_t>();
  const VString town = keep ? CurrentTownKey() : VString();
  if (running) missions.EndCampaign(false, false);
  StartFreshCampaign();
  Vision::Error.SystemMessage("LoadSlotIntoNewCampaign(%d): \"%s\"", slot, path);
  if (ReadSaveGameBytes(bytes)) {
    PlayOn();
    return 1;
  }

  Vision::Error.Warning("LoadSlotIntoNewCampaign(%d): the save game failed while being read; %s", slot,
                        keep ? "the running game is restored" : "back to the main menu");
  bool restored = false;
  if (keep && !kept.empty()) {
    missions.EndCampaign(false, false);
    StartFreshCampaign();
    restored = ReadSaveGameBytes(kept) == 1;
    if (restored) ReturnToTown(town);
    else Vision::Error.Warning("LoadSlotIntoNewCampaign(%d): the running game could not be restored", slot);
  }
  if (!restored) missions.EndCampaign(true, false);
  gui->ShowMessage("str_LOAD_GAME_FAILED", kFailureNoticeSeconds, kFailureNoticeFade);
  return 0;
}
