// The campaign's start and end and the downloadable levels: fixed sequences that
// create, reset and delete the campaign's managers in a set order.
#include "Missions/MissionManager.h"

#include "Managers/ArtifactManager.h"
#include "Managers/BattleManager.h"
#include "Managers/GameContentManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/PauseManager.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SeaScenePath.h"
#include "Managers/SettingsManager.h"
#include "Managers/SpeechManager.h"
#include "Managers/TownManager.h"
#include "Managers/TutorialManager.h"
#include "Managers/WildLifeManager.h"
#include "core/GameManager.h"
#include "core/RtsManager.h"
#include "core/VisMainApp.h"
#include "entities/CollectableEntity.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/PlayerStats.h"
#include "entities/ShipStats.h"
#include "gui/FrameLoadingScreen.h"
#include "gui/FrameMainMenu.h"
#include "gui/GUIManager.h"

#include "engine/Vision.h"
#include "engine/base/VisError.h"
#include "engine/physics/vPhysXModule.h"

#include <cstdio>

namespace {

// Script of the bird that the campaign start creates through the wildlife manager, after the world
// has loaded.
const char* const kSeagullScript = "scripts\\fauna\\seagull_01.lua";
// Catalogue script of the downloadable levels. StartDlc loads it afresh on each level start, runs
// its "Init" and holds it only in a local smart pointer.
const char* const kDlcMissionsScript = "scripts\\Missions\\DlcMissions.lua";
// The collectable every campaign starts with in the inventory.
const int kStartingCollectable = 12;

// Every sequence here runs the game script; without the script manager or the
// game script it reports the assertion and does nothing.
IVScriptInstance* RequireGameScript() {
  // Each failing lookup reports its assertion and yields null. Every caller returns at once on
  // null, so no step of its sequence runs.
  VScriptResourceManager* pScriptMan = Vision::GetScriptManager();
  VASSERT_MSG(pScriptMan, "ScriptManager not found!");
  if (!pScriptMan) return nullptr;
  IVScriptInstance* pScript = pScriptMan->GetGameScript();
  VASSERT_MSG(pScript, "Game script not loaded!");
  return pScript;
}

// A function the script does not define is left out and the sequence goes on.
void CallIfDefined(IVScriptInstance* script, const char* function) {
  // A null script, an invalid instance or a missing function skips the call. The empty signature
  // passes no arguments and reads no results.
  if (script && script->IsValid() && script->HasFunction(function)) script->ExecuteFunctionArg(function, "");
}

// Runs the current scene script's "PostInit" when there is a scene script. StartCampaign and
// StartDlc call it only after their world or scene has loaded.
void CallScenePostInit() {
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  CallIfDefined(scripts ? scripts->GetSceneScript() : nullptr, "PostInit");
}

// Null when the window does not exist or is not a FrameMainMenu. Both callers test the result
// before using it.
FrameMainMenu* MainMenu(GUIManager* gui) { return dynamic_cast<FrameMainMenu*>(gui->GetWindow(WT_MAIN_MENU)); }

void CloseWhenOpen(GUIManager* gui, WINDOW_TYPES type) {
  // Closes the window only when the lookup finds it open, so closing a window that is not shown is
  // never attempted.
  if (gui->FindWindowA(type)) gui->CloseWindow(type, false);
}

// The campaign's managers go and the world is left: shared by the campaign's end
// and the change to the next downloadable level, which wrap it in their own steps.
void ResetCampaignState() {
  // The session manager goes first. The game manager's ships, location and unique-id counter are
  // reset before the content manager and the RTS manager are cleaned.
  GameSessionManager::CleanInstance();
  BattleManager::GetInstance()->ResetBattle();
  GameManager* game = GameManager::GetInstance();
  game->ClearNationShips();
  // The new location also forgets the mouse handler's remembered entities.
  game->SetLocation(-1);
  game->ResetUniqueID();
  GameContentManager::CleanInstance();
  RtsManager::GlobalManager().CleanUp();
  TutorialManager::GetInstance()->Reset();
}

void ResetGravity() {
  // Gravity is set to 9.8 along negative z, but only when the PhysX module exists.
  if (vPhysXModule* physics = vPhysXModule::GetInstance()) physics->SetGlobalGravity(VisVector_cl(0.0f, 0.0f, -9.8f));
}

}  // namespace

void MissionManager::StartCampaign() {
  Vision::Error.SystemMessage("MissionManager::StartCampaign()");
  IVScriptInstance* gameScript = RequireGameScript();
  // Without the game script nothing is set up, not even the game mode.
  if (!gameScript) return;

  GameManager* game = GameManager::GetInstance();
  // The mode and the loading screen come first. Everything after this runs behind the loading
  // screen.
  game->SetGameMode(GAME_MODE_CAMPAIGN);
  GUIManager* gui = GUIManager::GetInstance();
  gui->SetRandomLoadingScreen();
  gui->ShowLoadingScreen();
  // The GUI's two values cleared here have no counterpart in this GUI manager.

  TownManager::GetInstance()->Initialize();
  // Towns, artifacts, the remembered last save and the missions script are set up before
  // InitNations and InitWorld run.
  ArtifactManager::GetInstance()->ResetForNewGame();
  SaveGameManagerProto::GetInstance()->ForgetLastSave();
  InitializeMissions();

  game->InitNations();
  Vision::Error.SystemMessage("MissionManager::StartCampaign() Before InitWorld");
  BattleManager::GetInstance()->InitWorld(0, kWorldScenePath);
  Vision::Error.SystemMessage("MissionManager::StartCampaign() After InitWorld");
  // The new location also forgets the mouse handler's remembered entities.
  game->SetLocation(0);

  SettingsManager::GetInstance()->ApplySettings();

  // The result is unused. The call makes the session manager exist again before the bird, the
  // scripts and AddStartingItems reach it.
  GameSessionManager::GetInstance();
  WildLifeManager::GetInstance()->CreateBird(kSeagullScript);

  CallScenePostInit();
  Vision::Error.SystemMessage("MissionManager::StartCampaign() Executing GameScript");
  // "StartGame" runs after the scene's "PostInit" and before the catalogues are read.
  CallIfDefined(gameScript, "StartGame");

  Vision::Error.SystemMessage("MissionManager::StartCampaign() Loading missionscripts");
  // The mission objects are deleted before the lists are emptied. Emptying the lists first would
  // drop the pointers that UnloadMissionScripts needs. Passing true also empties the DLC list.
  ResetReputationSummary();
  UnloadMissionScripts();
  ClearLists(true);
  LoadStoryMissions();
  LoadFactionMissions();
  LoadSideQuests();

  // Only the first open story row becomes ongoing. With no open story row, the campaign starts
  // without a mission.
  for (const MissionData& row : m_story) {
    if (!row.open) continue;
    AddOngoingStoryMission(row);
    break;
  }
  Vision::Error.SystemMessage("MissionManager::StartCampaign() Missions loaded");

  AddStartingItems();

  PauseManager* pause = PauseManager::GetInstance();
  // Pauses are lifted only when the GUI wants neither kind. The pause window then closes if it is
  // open.
  if (pause->IsAnyPaused() && !gui->WantsGamePause() && !gui->WantsFullPause()) {
    pause->SetFullPause(false);
    pause->SetGamePause(false);
    CloseWhenOpen(gui, WT_PAUSE);
  }

  Vision::Error.SystemMessage("MissionManager::StartCampaign() Init camera");
  BattleManager::GetInstance()->InitCamera();
  Vision::Error.SystemMessage("MissionManager::StartCampaign() Begin render");
  // Two frames draw the new world behind the loading screen.
  if (VisMainApp::HasInstance()) {
    VisMainApp::GetInstance()->RenderFrame();
    VisMainApp::GetInstance()->RenderFrame();
  }
  Vision::Error.SystemMessage("MissionManager::StartCampaign() DONE");
}

void MissionManager::AddStartingItems() {
  IVScriptInstance* gameScript = RequireGameScript();
  if (!gameScript || !gameScript->IsValid()) return;

  const int chosenWeapon = GUIManager::GetInstance()->GetSelectedSpecialWeapon();
  // A selection of 0 adds no weapon. Otherwise the script maps the GUI's choice to an index, which
  // is unlocked for the player and equipped on the player's ship; this happens only when both
  // exist.
  if (chosenWeapon != 0 && gameScript->HasFunction("GetSWMagicIndex")) {
    int index = 0;
    gameScript->ExecuteFunctionArg("GetSWMagicIndex", "i>i", chosenWeapon, &index);
    GameSessionManager* session = GameSessionManager::GetInstance();
    PlayerStats* player = session->GetPlayer();
    ShipStats* ship = session->GetPlayerControlledShip();
    if (player && ship) {
      player->UnlockWeapon(index);
      ship->AddSpecialWeapon(index);
      ship->SetCurrentSpecialWeapon(index);
    }
  }

  // The script names the script of the starting collectable. An empty name adds nothing.
  if (gameScript->HasFunction("GetCollectableScript")) {
    VString script;
    gameScript->ExecuteFunctionArg("GetCollectableScript", "i>s", kStartingCollectable, &script);
    if (!script.IsEmpty()) {
      // A temporary entity built from the template runs the collectable's script and writes its
      // values back through SaveToTemplate. The entity is disposed at once, and only the template
      // reaches the session inventory.
      CollectableEntityTemplate* templ = new CollectableEntityTemplate();
      templ->m_sCollectableScriptFile = script;
      VisBaseEntity_cl* entity = Vision::Game.CreateEntity(*templ);
      if (entity && entity->IsOfType(CollectableEntity::GetClassTypeId()))
        static_cast<CollectableEntity*>(entity)->SaveToTemplate(*templ);
      if (entity) entity->DisposeObject();
      GameSessionManager::GetInstance()->AddCollectable(templ);
    }
  }
}

void MissionManager::EndCampaign(bool showMainMenu, bool rollCredits) {
  Vision::Error.SystemMessage("MissionManager::EndCampaign(%d, %d)", showMainMenu ? 1 : 0, rollCredits ? 1 : 0);
  IVScriptInstance* gameScript = RequireGameScript();
  if (!gameScript) return;

  GUIManager* gui = GUIManager::GetInstance();
  // The start picture is shown as the loading screen only when the main menu follows.
  if (showMainMenu) {
    gui->SetLoadingScreen(FrameLoadingScreen::kStartPicture);
    gui->ShowLoadingScreen();
  }
  CloseWhenOpen(gui, WT_BATTLE_HUD);
  CloseWhenOpen(gui, WT_LAND_BATTLE_HUD);

  // "EndGame" runs while the campaign's managers still exist. ResetCampaignState removes them
  // afterwards.
  CallIfDefined(gameScript, "EndGame");

  ResetCampaignState();
  // The world is unloaded before the towns are deinitialized.
  Vision::LoadWorld(nullptr);
  TownManager::GetInstance()->DeInitialize();

  // The main menu is shown unless the game is exiting to Windows. The credits and quit transitions
  // act on that menu window, each after a timer reset.
  if (!gui->IsExitingToWindows() && showMainMenu) gui->ShowFrame(WT_MAIN_MENU);
  if (rollCredits) {
    if (FrameMainMenu* menu = MainMenu(gui)) {
      menu->ResetTimer();
      menu->StartTransition(MMS_CREDITS_ROLL);
    }
  }
  if (gui->IsExitingToWindows()) {
    if (FrameMainMenu* menu = MainMenu(gui)) {
      menu->ResetTimer();
      menu->StartTransition(MMS_QUIT);
      menu->ResetTimer();
    }
  }

  // The speech manager is destroyed and created again, so the next session gets a new instance.
  ResetGravity();
  SpeechManager::CleanInstance();
  SpeechManager::GetInstance();

  // Objects are deleted before the lists are emptied. Passing false keeps the DLC catalogue,
  // unlike a campaign start.
  UnloadMissionScripts();
  ClearLists(false);
  // The missions script gets its "DeInit" here but stays loaded. Only StartNextDlcMission lets it
  // go.
  CallIfDefined(m_pMissionsScript, "DeInit");

  gui->HideLoadingScreen(5.0f, 1.0f);
}

void MissionManager::StartDlc(int level) {
  Vision::Error.SystemMessage("MissionManager::StartDlc() %d", level);
  IVScriptInstance* gameScript = RequireGameScript();
  if (!gameScript) return;

  m_iCurrentDlcLevel = level;
  GameManager* game = GameManager::GetInstance();
  game->SetGameMode(GAME_MODE_DLC);
  GUIManager* gui = GUIManager::GetInstance();
  gui->SetRandomLoadingScreen();
  gui->ShowLoadingScreen();

  // A live missions script is reused. StartNextDlcMission forgets it first, so a level change
  // loads and initialises a new one.
  LoadMissionsScript();
  // The level catalogue script is kept until the level has started.
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  // A failed load only warns, and the level start carries on.
  VSmartPtr<IVScriptInstance> dlcScript = scripts->CreateScriptInstanceFromFile(kDlcMissionsScript);
  if (dlcScript)
    CallIfDefined(dlcScript, "Init");
  else
    Vision::Error.Warning("MissionManager: the catalogue script \"%s\" could not be loaded", kDlcMissionsScript);

  game->InitNations();
  Vision::Error.SystemMessage("MissionManager::StartDlc() Before LoadScene");
  GameSessionManager* session = GameSessionManager::GetInstance();
  // The current scene is exited before the level's scene is loaded.
  session->ExitScene();
  char scene[64];
  // Level 3 gives "DLC\\01\\scenes\\level_03\\level_03.vscene". snprintf truncates to the 64-byte
  // buffer instead of writing past it.
  std::snprintf(scene, sizeof(scene), "DLC\\01\\scenes\\level_%02d\\level_%02d.vscene", level, level);
  session->LoadScene(scene, 1, 0, VString(""), 0, true);
  Vision::Error.SystemMessage("MissionManager::StartDlc() After LoadScene");

  TownManager::GetInstance()->Initialize();
  CallScenePostInit();
  Vision::Error.SystemMessage("MissionManager::StartDlc() Executing GameScript");
  CallIfDefined(gameScript, "StartDlc");

  Vision::Error.SystemMessage("MissionManager::StartDlc() Loading missionscripts");
  ResetReputationSummary();
  UnloadMissionScripts();
  ClearLists(true);
  LoadDlcMissions();

  // Level n starts catalogue row n-1, so level 1 takes m_dlc[0]. A level outside 1 to the row
  // count starts no mission.
  if (level - 1 >= 0 && level - 1 < (int)m_dlc.size()) AddOngoingStoryMission(m_dlc[level - 1]);
  Vision::Error.SystemMessage("MissionManager::StartDlc() DONE");
}

void MissionManager::StartNextDlcMission(int level) {
  IVScriptInstance* gameScript = RequireGameScript();
  if (!gameScript) return;

  // Repeats EndCampaign's teardown without its GUI steps and world unload. Here the speech manager
  // is cleaned before "EndGame" runs.
  SpeechManager::CleanInstance();
  CallIfDefined(gameScript, "EndGame");
  ResetCampaignState();
  TownManager::GetInstance()->DeInitialize();
  ResetGravity();
  SpeechManager::GetInstance();
  CallIfDefined(m_pMissionsScript, "DeInit");
  // Dropping the missions script after its "DeInit" makes StartDlc's LoadMissionsScript load and
  // initialise a new one.
  ForgetMissionsScript();
  StartDlc(level);
}
