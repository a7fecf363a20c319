// Game manager: start and end of the game side, the engine callbacks, the hot
// keys, the per-frame update, nations, weapons and the scene collectables.
#include "core/GameManager.h"

#include "Managers/AchievementManager.h"
#include "Managers/BattleManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/PauseManager.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SpeechManager.h"
#include "Managers/TownManager.h"
#include "Managers/SoundManager.h"
#include "Managers/TutorialManager.h"
#include "Managers/WildLifeManager.h"
#include "Missions/MissionManager.h"
#include "components/HealthBarComponent.h"
#include "components/NameTagComponent.h"
#include "core/ComponentMessages.h"
#include "core/MouseInputHandler.h"
#include "core/Player.h"
#include "core/RtsManager.h"
#include "core/VEntityHighlightManager.h"
#include "core/VModelScheduler.h"
#include "core/VisMainApp.h"
#include "entities/AnimalEntity.h"
#include "entities/ClothEntity.h"
#include "entities/CollectableEntity.h"
#include "entities/HeroUnitRecord.h"
#include "entities/Nation.h"
#include "entities/PlayerStats.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierStats.h"
#include "entities/TownEntity.h"
#include "entities/UnitEntity.h"
#include "entities/UnitEntityTemplate.h"
#include "gui/FrameInGameMessages.h"
#include "gui/FrameMap.h"
#include "gui/GUIManager.h"
#include "util/ComponentSetup.h"
#include "util/MathTools.h"
#include "util/Navigation.h"

#include "engine/Vision.h"
#include "engine/core/VisLightSource.h"
#include "engine/physics/NxCloth.h"

#include <cmath>
#include <limits>
#include <utility>

// GameManager ties the game side to the engine: the constructor subscribes it to
// OnEntityDestroyed, OneTimeInit subscribes it to seven engine callbacks, and OnHandleCallback
// dispatches on the sender. Each scene-update-begin runs ProcessKeys and then Update, a finished
// scene load turns play on, and leaving editor play mode or engine shutdown turns it off;
// SetPlayTheGame runs its set-up or tear-down only when the flag actually changes. While playing,
// Update keeps the low-hit-point flag, achievement timers, countdowns, seagull sound and cloth
// wind current, and runs a queued teleport once m_bCanTeleport is set. Nations and weapons are
// filled by the game script calling back into AddNation and AddWeapon; the manager owns and
// deletes the nations, and the player's nation is the one at index 1.
CallbackManager GameManager::Callbacks;

namespace {
// Loaded by OneTimeInit only when the script manager has no game script yet.
const char* const kGameScript = "scripts\\GameScript.lua";

// ProcessKeys tests every code here with IsPressed_SC on each frame, so a key not in single-hit
// mode acts on every frame it is held.
enum HotKey {
  SC_MAP = 50,
  SC_CHARACTER = 46,
  SC_INVENTORY = 23,
  SC_CAPTAINS_LOG = 38,
  SC_TOOLBOX = 20,
  SC_RUM_POTION = 34,
  SC_FOLLOW_CAMERA = 33,
  SC_TUTORIALS = 59,
};
// Keys that count once per press: M, C, L, I, T, G and F. F1 stays a held key.
const int kSingleHitScanCodes[] = {SC_MAP,     SC_CHARACTER,  SC_CAPTAINS_LOG, SC_INVENTORY,
                                   SC_TOOLBOX, SC_RUM_POTION, SC_FOLLOW_CAMERA};
// Engine key code of the name-tag key.
const int kKeyNameTags = VGLK_NAMETAG;
// Input-map trigger of the left control key.
const int kTriggerLeftControl = 25;

// Achievement values and achievements the update drives.
const BrinemarkAchievements kAchLowHullSeconds = 26;
const BrinemarkAchievements kAchSecondsWithoutMission = 13;
const BrinemarkAchievements kAchTwentyShips = 39;

// Radius around the player entity in which ships get a name tag while the name-tag key is held.
const float kNameTagRange = 125.0f;
// Radius around the player entity searched for a seagull each frame at sea.
const float kSeagullRange = 100.0f;
// Seconds a newly added health bar stays visible.
const float kHealthBarSeconds = 3.0f;
// Cap on the frame time difference, set after every scene load, so dt never exceeds about one
// fifteenth of a second.
const float kMaxTimeStep = 0.0666f;
// Any other editor mode reported by OnEditorModeChanged stops play.
const int kEditorPlayMode = 3;

// The scene whose eyepatches are all placed by its own script.
const char* const kCaveScene = "sl_brinemark_cave";

// The scene file's name without folder and extension.
VString SceneName(const char* file) {
  // A null file gives an empty name; for example "scenes\\town.vscene" becomes "town".
  std::string name = file ? file : "";
  // The folder is cut first, so a dot inside a folder name cannot shorten the result.
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return VString(name);
}

// Null entries and entities already marked removed are skipped, so no entity is asked to be
// removed twice.
void RemoveEntities(const VisEntityCollection_cl& entities) {
  for (VisBaseEntity_cl* entity : entities)
    if (entity && !entity->IsMarkedRemoved()) entity->Remove();
}

// Calls a function of the entity's script, when it has one.
void CallEntityScript(VisBaseEntity_cl* entity, const char* function) {
  // Does nothing when there is no script manager, no instance for the entity or no function of
  // that name.
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  IVScriptInstance* script = scripts ? scripts->GetScriptInstance(entity) : nullptr;
  if (script && script->HasFunction(function)) script->ExecuteFunctionArg(function, "*");
}

// Readies a collectable that stays in the scene.
void ActivateCollectable(CollectableEntity* collectable) {
  // Order matters: the item is initialised before its script's OnCreate runs, and only then starts
  // highlighting.
  collectable->InitCollectableItem();
  CallEntityScript(collectable, "OnCreate");
  collectable->StartHighlightEffect();
}
}  // namespace

// Entities are followed for as long as the manager keeps pointers to them.
GameManager::GameManager() : m_nations(32, nullptr) { Callbacks.OnEntityDestroyed.RegisterCallback(this); }

// Deregisters before anything is freed; OneTimeDeInit then tolerates a repeat run because it nulls
// its pointers and RegisterEngineCallbacks returns early when nothing changes.
GameManager::~GameManager() {
  Callbacks.OnEntityDestroyed.DeregisterCallback(this);
  OneTimeDeInit();
  m_weapons.clear();
  m_spSeagullSound = nullptr;
  ResetNations();
}

// Start and end -----------------------------------------------------------------

void GameManager::OneTimeInit() {
  // Cleared so the first scene load's SetPlayTheGame(true) is not swallowed by its equality guard.
  m_bPlayTheGame = false;
  m_fCampaignEndCountdown = 0.0f;

  TutorialManager::GetInstance();
  RegisterEngineCallbacks(true);
  // Created once and kept across calls; OneTimeDeInit deletes it.
  if (!m_pMouseInputHandler) m_pMouseInputHandler = new MouseInputHandler(RtsManager::GlobalManager().GetPlayer());

  VScriptResourceManager* scripts = Vision::GetScriptManager();
  if (scripts && !scripts->GetGameScript()) {
    // Without it the program stops at its start (the launcher asks once the game is
    // loaded); a test world may run without one.
    if (IVScriptInstance* game = scripts->CreateScriptInstanceFromFile(kGameScript)) scripts->SetGameScript(game);
  }
  // Both calls run game-script functions, so they must follow the game-script set-up above.
  InitNations();
  InitWeapons();

  if (!m_pNavigation) m_pNavigation = new Navigation();
  // These keys toggle windows or use items, so each press must count once instead of on every
  // frame it is held.
  for (int scanCode : kSingleHitScanCodes) Vision::Key.SetSingleHitMode_SC(scanCode, true);
}

// Tears down in the reverse sense of OneTimeInit; pointers are nulled so a second run deletes
// nothing twice.
void GameManager::OneTimeDeInit() {
  delete m_pNavigation;
  m_pNavigation = nullptr;
  GUIManager::CleanInstance();
  TutorialManager::CleanInstance();
  BattleManager::CleanInstance();
  SpeechManager::CleanInstance();
  RegisterEngineCallbacks(false);
  delete m_pMouseInputHandler;
  m_pMouseInputHandler = nullptr;
  ResetNations();
}

void GameManager::RegisterEngineCallbacks(bool on) {
  // The stored flag keeps the manager from being registered twice or deregistered when it never
  // was.
  if (on == m_bCallbacksRegistered) return;
  m_bCallbacksRegistered = on;
  VCallback* callbacks[] = {&Vision::Callbacks.OnEditorModeChanged,  &Vision::Callbacks.OnWorldDeInit,
                            &Vision::Callbacks.OnAfterSceneLoaded,   &Vision::Callbacks.OnEngineDeInit,
                            &Vision::Callbacks.OnUpdateSceneBegin,   &Vision::Callbacks.OnScriptThink,
                            &Vision::Callbacks.OnTerrainSectorCreated};
  for (VCallback* callback : callbacks) {
    if (on)
      callback->RegisterCallback(this);
    else
      callback->DeregisterCallback(this);
  }
}

// Engine callbacks ---------------------------------------------------------------

void GameManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Null data carries no sender and is ignored.
  if (!data) return;
  VCallback* sender = data->m_pSender;

  // Keys are handled before the update in the same frame, once per scene update.
  if (sender == &Vision::Callbacks.OnUpdateSceneBegin) {
    ProcessKeys();
    Update();
  } else if (sender == &Vision::Callbacks.OnScriptThink) {
    VScriptResourceManager* scripts = Vision::GetScriptManager();
    IVScriptInstance* game = scripts ? scripts->GetGameScript() : nullptr;
    // The game script's OnThink runs only while scripts are not suspended and the function exists.
    if (game && !scripts->IsSuspended() && game->HasFunction("OnThink")) game->ExecuteFunctionArg("OnThink", "");
  } else if (sender == &Vision::Callbacks.OnEditorModeChanged) {
    if (static_cast<VisEditorModeChangedDataObject_cl*>(data)->m_eNewMode != kEditorPlayMode) SetPlayTheGame(false);
  } else if (sender == &Callbacks.OnEntityDestroyed) {
    // The towns zone can go without the world; the highlighter forgets the town itself.
    if (static_cast<BaseEntityDataObject*>(data)->m_pEntity == static_cast<VisBaseEntity_cl*>(m_pNearestTown))
      m_pNearestTown = nullptr;
  } else if (sender == &Vision::Callbacks.OnWorldDeInit) {
    // The engine world raises its unloading flag itself before it calls us.
    if (m_pNearestTown) {
      // The highlight is removed before the pointer is dropped, as nothing else would find the
      // town afterwards.
      if (VEntityHighlightManager::HasInstance()) VEntityHighlightManager::GetInstance()->RemoveHighlight(m_pNearestTown);
      m_pNearestTown = nullptr;
    }
  } else if (sender == &Vision::Callbacks.OnAfterSceneLoaded) {
    // Outside the editor a loaded scene always starts play; inside it only when the editor is
    // playing the game.
    if (!Vision::Editor.IsInEditor() || Vision::Editor.IsPlayingTheGame()) SetPlayTheGame(true);
    Vision::Timer.SetMaxTimeDifference(kMaxTimeStep);
    // Runs after every scene load, so the lights of each new scene get fresh phases.
    ShiftLightPhases();
  } else if (sender == &Vision::Callbacks.OnEngineDeInit) {
    // Play stops before the model proxies shut down.
    SetPlayTheGame(false);
    ShutdownModelProxies();
  }
  // Terrain sectors: the stand-in's flat terrain creates none.
}

// Play the game ------------------------------------------------------------------

void GameManager::SetPlayTheGame(bool play) {
  // Repeated calls with the same value do nothing, so set-up and tear-down run once per change.
  if (play == m_bPlayTheGame) return;
  m_bPlayTheGame = play;

  if (play) {
    // Only the editor may reach play with an uninitialised GUI.
    if (Vision::Editor.IsInEditor() && !GUIManager::GetInstance()->IsInitialized())
      GUIManager::GetInstance()->Init(VVideo::GetD3DDevice());
    InitCollectables();
    // Gravity points down the z axis at 9.8 units per second squared.
    if (vPhysXModule* physics = vPhysXModule::GetInstance()) physics->SetGlobalGravity(VisVector_cl(0.0f, 0.0f, -9.8f));
    SpeechManager::GetInstance();
    return;
  }

  // On stop the scene script's DeInit runs before the battle and speech managers are cleaned up.
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  if (IVScriptInstance* scene = scripts ? scripts->GetSceneScript() : nullptr)
    if (scene->HasFunction("DeInit")) scene->ExecuteFunctionArg("DeInit", "");
  BattleManager::CleanInstance();
  SpeechManager::CleanInstance();
  if (Vision::Editor.IsInEditor()) {
    GUIManager::CleanInstance();
    // ResetBattle acts on whatever instance GetInstance returns after the clean-up above.
    BattleManager::GetInstance()->ResetBattle();
  }
}

// Per-frame update ---------------------------------------------------------------

void GameManager::Update() {
  // Nothing is updated outside play, including the countdowns and a queued teleport.
  if (!m_bPlayTheGame) return;
  const float dt = Vision::Timer.GetTimeDifference();

  // Set once the player is at sea; Update never clears it.
  if (IsPlayerAtSea()) m_bCanTeleport = true;

  // The automatic save waits while the loading screen shows.
  if (SaveGameManagerProto::HasInstance() && SaveGameManagerProto::GetInstance()->IsAutoSaveRequested()) {
    const bool loading = GUIManager::HasInstance() && GUIManager::GetInstance()->IsLoadingScreenVisible();
    // While the loading screen shows, the request is looked at again on the next frame.
    if (!loading) SaveGameManagerProto::GetInstance()->AutoSave();
  }

  VisBaseEntity_cl* player = GetPlayerEntity();
  // The overlay is asked for on every frame the flag is set and the renderer runs.
  if (Vision::Renderer.IsRendererRunning() && m_bLowHitPoints) {
    if (GUIManager::HasInstance()) GUIManager::GetInstance()->ShowLowHPOverlay();
    // Only a bar made now is shown; one the player already has keeps its own time.
    if (m_iLocation != 1 && player && !player->Components<HealthBarComponent>()) {
      if (HealthBarComponent* bar = ComponentSetup::AddNew<HealthBarComponent>(player)) bar->Show(kHealthBarSeconds);
    }
  }

  VInputMap* input = VisMainApp::GetInputMap();
  // The left-control state is pushed to RtsManager on every frame; no input map counts as
  // released.
  RtsManager::GlobalManager().SetLeftControlDown(input && input->GetTrigger(kTriggerLeftControl) != 0.0f);

  if (IsPlayerAtSea()) {
    m_fWorldTime += dt;
    UpdateSeagulls(player);

    AchievementManager* achievements = AchievementManager::GetInstance();
    // Only a ShipEntity player gives hull values; any other entity leaves the flag untouched.
    ShipEntity* ship = player && player->IsOfType(ShipEntity::GetClassTypeId()) ? static_cast<ShipEntity*>(player) : nullptr;
    if (ship && ship->GetStats()) {
      const Hitpoints& hull = ship->GetStats()->GetHull();
      // With a maximum hull of 100: 60 clears the flag and resets the timer, 50 sets the flag
      // without counting, and 20 sets it and adds dt to the timer.
      if ((float)hull.GetCurrent() > 0.5f * (float)hull.GetMaximum()) {
        m_bLowHitPoints = false;
        achievements->SetValue(kAchLowHullSeconds, 0.0f, true);
      } else {
        m_bLowHitPoints = true;
        if ((float)hull.GetCurrent() <= 0.2f * (float)hull.GetMaximum()) achievements->IncValue(kAchLowHullSeconds, dt, true);
      }
    }

    // Checked every frame the key is held; TakeOrAdd lets a ship that already has a tag keep a
    // single component.
    if (player && Vision::Key.IsPressed(kKeyNameTags)) {
      DynArray_cl<ShipEntity*> ships;
      BattleManager::GetInstance()->GetShipsWithinRange(player->GetPosition(), kNameTagRange, &ships);
      const unsigned count = ships.GetValidSize();
      for (unsigned i = 0; i < count; ++i) {
        if (ShipEntity* near = ships.Get(i)) ComponentSetup::TakeOrAdd<NameTagComponent>(near);
      }
    }

    // Both mission-related timers stand still while anything is paused.
    if (!PauseManager::GetInstance()->IsAnyPaused()) {
      if (MissionManager::GlobalManager().GetOngoingMissions().empty()) {
        achievements->IncValue(kAchSecondsWithoutMission, dt, true);
      } else {
        achievements->SetValue(kAchSecondsWithoutMission, 0.0f, true);
        achievements->CheckAchievements();
      }
    }

    // Null slots are skipped, so twenty real ships are needed for the achievement.
    if (const Nation* own = GetPlayerNation()) {
      const DynArray_cl<ShipEntity*>& ships = own->GetShips();
      int count = 0;
      for (unsigned i = 0, used = ships.GetValidSize(); i < used; ++i)
        if (ships.Get(i)) ++count;
      if (count >= 20) achievements->SetAchievement(kAchTwentyShips);
    }
  } else if (player && player->IsOfType(UnitEntity::GetClassTypeId())) {
    // On land the hero's hit points count: those of the unit's first soldier.
    const SoldierEntity* hero = static_cast<UnitEntity*>(player)->GetSoldierAtIndex(0);
    const SoldierStats* stats = hero ? hero->GetStats() : nullptr;
    // An untracked hit-point value leaves the flag as it was; on land the flag is set at half or
    // below.
    if (stats && stats->m_Hitpoints.IsTracked())
      m_bLowHitPoints = (float)stats->m_Hitpoints.GetCurrent() <= 0.5f * (float)stats->m_Hitpoints.GetMaximum();
  }

  if (m_pMouseInputHandler) m_pMouseInputHandler->Update();
  UpdateNearestTown();
  UpdateWindForCloths();
  UpdateCountdowns(dt);

  if (!m_sTeleportTarget.IsEmpty() && m_bCanTeleport) {
    // Emptied first: the new scene's load may ask for the next teleport.
    const VString target = m_sTeleportTarget;
    m_sTeleportTarget.Reset();
    Teleport(target);
  }

  if (GUIManager::HasInstance()) GUIManager::GetInstance()->UpdateDelayAfterConversation();
}

// The near-town countdown only runs down here and may go negative.
void GameManager::UpdateCountdowns(float dt) {
  if (m_fNearTownCountdown > 0.0f) m_fNearTownCountdown -= dt;

  // A non-zero value means the countdown runs; clamping to zero makes EndCampaign run once, e.g.
  // 0.05 left with dt 0.0666 ends it this frame.
  if (m_fCampaignEndCountdown != 0.0f) {
    m_fCampaignEndCountdown -= dt;
    if (m_fCampaignEndCountdown < 0.0f) {
      m_fCampaignEndCountdown = 0.0f;
      MissionManager::GlobalManager().EndCampaign(true, false);
    }
  }

  if (m_fPlayerDiedCountdown != 0.0f) {
    m_fPlayerDiedCountdown -= dt;
    VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext();
    // While the countdown runs, the camera drifts forward along its view direction at 5 units per
    // second.
    Vision::Camera.SetPosition(Vision::Camera.GetPosition() + main->GetCameraDirection() * (5.0f * dt));
    if (m_fPlayerDiedCountdown < 0.0f) {
      m_fPlayerDiedCountdown = 0.0f;
      // The tale goes on from the newest save; without one that loads it ends, and
      // the player is back at the title, where he may start anew or load.
      SaveGameManagerProto* saves = SaveGameManagerProto::GetInstance();
      GUIManager* gui = GUIManager::GetInstance();
      // A slot number of at least 1 is loaded; anything lower ends the campaign.
      const int newest = saves->GetNewestSlot();
      if (newest >= 1) {
        if (saves->LoadSlotIntoNewCampaign(newest, false)) {
          // The fallen captain's line belongs to the game that was lost: the
          // restored one says where it comes from instead.
          if (auto* messages = static_cast<FrameInGameMessages*>(gui->FindWindowA(WT_INGAME_MESSAGES)))
            messages->ClearMessageData();
          gui->ShowMessage("str_LAST_SAVE_LOADED", 5.0f, 2.0f);
        }
      } else {
        gui->CloseAllWindows();
        MissionManager::GlobalManager().EndCampaign(true, false);
      }
      // The fade-out window closes in both branches, also when loading the slot fails.
      gui->CloseWindow(WT_FADE_OUT, false);
    }
  }
}

// The seagulls' cry follows the nearest gull while one flies near the player.
void GameManager::UpdateSeagulls(VisBaseEntity_cl* player) {
  // No player means no search, which pauses the sound like a missing gull.
  AnimalEntity* gull = player ? WildLifeManager::GetInstance()->GetAnimalFromRange(player, kSeagullRange, "Seagull") : nullptr;
  if (!gull) {
    // Paused rather than released, so the same sound can resume when a gull returns.
    if (m_spSeagullSound) m_spSeagullSound->SetPaused(true);
    return;
  }
  if (!m_spSeagullSound) {
    // Created only once; later frames resume or move this same instance.
    m_spSeagullSound = SoundManager::GetInstance()->PlaySFXSound(SOUND_SFX_SEAGULLS, 1.0f, gull->GetPosition(), 5.0f, 50.0f, false);
    if (m_spSeagullSound) m_spSeagullSound->AddStateFlags(VSOUND_KEPT);
  } else if (!m_spSeagullSound->IsPlaying() || m_spSeagullSound->IsPaused()) {
    m_spSeagullSound->SetPaused(false);
    m_spSeagullSound->Play(0.0f);
  } else {
    m_spSeagullSound->SetPosition(gull->GetPosition());
  }
}

// One gusty wind for all cloths of the physics scene; a cloth that wants its wind in
// its own frame gets a gust of its own, turned with it.
void GameManager::UpdateWindForCloths() {
  // Without cloths no random numbers are drawn.
  vPhysXModule* physics = vPhysXModule::GetInstance();
  if (!physics || physics->GetClothCount() == 0) return;
  // The direction stays near 90 degrees; with every Gaussian draw at 0 the angle is 90 degrees,
  // strength 2, x = 30 * 1 * 2 = 60 and y about 0.
  const float angle = VIS_DEG2RAD(90.0f + 2.0f * MathTools::GaussianRandom());
  const float strength = 2.0f + 0.1f * MathTools::GaussianRandom();
  const float x = (10.0f * MathTools::GaussianRandom() + 30.0f) * std::sin(angle) * strength;
  const float y = (10.0f * MathTools::GaussianRandom() + 30.0f) * std::cos(angle) * strength;
  const VisVector_cl global(x, y, 0.0f);
  // The count is read again each pass, and every cloth gets a wind this frame.
  for (int i = 0; i < physics->GetClothCount(); ++i) {
    NxCloth* cloth = physics->GetCloth(i);
    auto* entity = static_cast<ClothEntity*>(cloth->userData);
    if (!entity || !entity->GetLocalSpaceWind()) {
      cloth->setWindAcceleration(global);
      continue;
    }
    // The entity's wind phase shifts its time, so cloths do not flutter in step; the weights 0.1,
    // 0.3, 0.4 and 0.2 add to 1, keeping gust within -1 to 1.
    const float t = strength * ((float)entity->GetWindPhase() + Vision::Timer.GetTime()) * 50.0f;
    const float gust = 0.1f * std::sin(1.5f * t) + 0.3f * std::sin(0.32f * t) + 0.4f * std::cos(0.1f * t) +
                       0.2f * std::cos(t);
    // A far wider random direction than the global wind; with strength 2 the local wind is at most
    // 80 before the entity's rotation turns it into world space.
    const float b = VIS_DEG2RAD(90.0f + 75.0f * MathTools::GaussianRandom());
    const VisVector_cl local(std::sin(b) * strength * 40.0f * gust, std::cos(b) * strength * 40.0f * gust, 0.0f);
    cloth->setWindAcceleration(entity->GetRotationMatrix() * local);
  }
}

// Only lights with visibility data and an animated colour get a random phase between 0 and 1, so
// such lights do not pulse together.
void GameManager::ShiftLightPhases() {
  for (int i = 0, n = Vision::World.GetLightSourceCount(); i < n; ++i) {
    VisLightSource_cl* light = Vision::World.GetLightSource(i);
    if (!light || !light->HasVisibilityData() || !light->HasAnimatedColor()) continue;
    light->ResetVisibilityZoneAssignment();
    light->SetColorAnimationPhase(MathTools::RandomFloat(0.0f, 1.0f));
  }
}

// Hot keys -----------------------------------------------------------------------

bool GameManager::KeysAllowed() const {
  // The console, a speech bubble, the main menu or the in-game menu each block every hot key.
  if (Vision::Actions.IsConsoleOpen()) return false;
  if (SpeechManager::HasInstance() && SpeechManager::GetInstance()->HasBubble()) return false;
  if (GUIManager::HasInstance()) {
    GUIManager* gui = GUIManager::GetInstance();
    if (gui->IsWindowVisible(WT_MAIN_MENU) || gui->IsWindowVisible(WT_INGAME_MENU)) return false;
  }
  return true;
}

void GameManager::ProcessKeys() {
  if (!KeysAllowed()) return;
  VisKey_cl& keys = Vision::Key;

  if (keys.IsPressed_SC(SC_MAP)) {
    // The map key goes through FrameMap's own toggle, not ToggleWindow.
    if (BaseWindow* map = GUIManager::GetInstance()->GetWindow(WT_MAP)) static_cast<FrameMap*>(map)->ToggleMap();
  }
  if (keys.IsPressed_SC(SC_CHARACTER)) GUIManager::GetInstance()->ToggleWindow(WT_CHARACTER_SCREEN);
  if (keys.IsPressed_SC(SC_INVENTORY)) GUIManager::GetInstance()->ToggleWindow(WT_INVENTORY);
  if (keys.IsPressed_SC(SC_CAPTAINS_LOG)) GUIManager::GetInstance()->ToggleWindow(WT_CAPTAINS_LOG);
  if (keys.IsPressed_SC(SC_TOOLBOX)) GameSessionManager::GetInstance()->UseCollectableByName("Toolbox");
  if (keys.IsPressed_SC(SC_RUM_POTION)) GameSessionManager::GetInstance()->UseCollectableByName("RumPotion");

  // Works only at location 1; without a camera entity the follow flag stays as it is.
  if (keys.IsPressed_SC(SC_FOLLOW_CAMERA) && m_iLocation == 1) {
    if (VisBaseEntity_cl* camera = Vision::Game.SearchEntity("CameraEntity")) {
      if (!m_bFollowCamera) {
        RtsManager::GlobalManager().SetCurrentSellectionToFollowedUnit();
        Vision::Game.SendMsg(camera, VIS_MSG_USER_CAMERA_FOLLOW_START, 0, 0);
        m_bFollowCamera = true;
      } else {
        m_bFollowCamera = false;
        Vision::Game.SendMsg(camera, VIS_MSG_USER_CAMERA_FOLLOW_STOP, 0, 0);
      }
    }
  }

  // Not in single-hit mode, so this runs on every frame the key is held.
  if (keys.IsPressed_SC(SC_TUTORIALS)) {
    TutorialManager* tutorials = TutorialManager::GetInstance();
    tutorials->SetFastTutorial(true);
    tutorials->ShowAllSeenTutorials();
  }
}

// Player and location ------------------------------------------------------------

VisBaseEntity_cl* GameManager::GetPlayerEntity() {
  // At sea the player entity is the player nation's ship, otherwise the player's character; either
  // may be null.
  if (IsPlayerAtSea()) {
    const Nation* own = GetPlayerNation();
    return own ? own->GetPlayerShip() : nullptr;
  }
  Player* player = RtsManager::GlobalManager().GetPlayer();
  return player ? player->GetPlayerCharacter() : nullptr;
}

void GameManager::SetLocation(int location) {
  // Only the ship sets the flag at sea; on land a damaged ship's flag would stay
  // set whenever no player unit reports its hit points.
  if (IsPlayerAtSea() && location != 0 && location != 2) m_bLowHitPoints = false;
  m_iLocation = location;
  // A location change also resets the mouse handler's hover trace.
  if (m_pMouseInputHandler) m_pMouseInputHandler->ResetHoverEntityTrace();
}

// Particles ----------------------------------------------------------------------

int GameManager::GetOverallParticleCount() const {
  // Adds the particles of every layer of every effect the particle manager holds.
  const VisParticleGroupManager_cl& particles = VisParticleGroupManager_cl::GlobalManager();
  int count = 0;
  for (int i = 0, n = particles.GetEffectCount(); i < n; ++i) {
    const VisParticleEffect_cl* effect = particles.GetEffect(i);
    for (int layer = 0, layers = effect->GetLayerCount(); layer < layers; ++layer)
      count += effect->GetLayer(layer)->GetNumOfParticles();
  }
  return count;
}

// Pauses or resumes each effect and each of its layers.
void GameManager::PauseParticles(bool pause) {
  const VisParticleGroupManager_cl& particles = VisParticleGroupManager_cl::GlobalManager();
  for (int i = 0, n = particles.GetEffectCount(); i < n; ++i) {
    VisParticleEffect_cl* effect = particles.GetEffect(i);
    effect->SetPause(pause);
    for (int layer = 0, layers = effect->GetLayerCount(); layer < layers; ++layer)
      effect->GetLayer(layer)->SetPause(pause);
  }
}

// Unique identifiers -------------------------------------------------------------

// An id read from a file may be anything: one the counter could not count past
// (only damage makes one) leaves it where it is rather than overflow it.
void GameManager::AddUniqueID(int64_t id) {
  // With the counter at 10, id 15 moves it to 16, while id 5 leaves it at 10.
  if (id >= m_iNextUniqueID && id < std::numeric_limits<int64_t>::max() - 1) m_iNextUniqueID = id + 1;
}

VisBaseEntity_cl* GameManager::FindEntityByUniqueID(int64_t id) const { return Vision::Game.FindEntityByUniqueID(id); }

VisBaseEntity_cl* GameManager::FindEntityByUniqueID(uint32_t low, uint32_t high) const {
  return Vision::Game.FindEntityByUniqueID(low, high);
}

// Without a mouse handler the entity is silently not traced.
void GameManager::AddTraceEntity(VisBaseEntity_cl* entity) {
  if (m_pMouseInputHandler) m_pMouseInputHandler->AddTraceEntity(entity);
}

void GameManager::RemoveTraceEntity(VisBaseEntity_cl* entity) {
  if (m_pMouseInputHandler) m_pMouseInputHandler->RemoveTraceEntity(entity);
}

// Nations ------------------------------------------------------------------------

void GameManager::InitNations() {
  // Old nations are deleted before the script adds new ones through AddNation.
  ResetNations();
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  IVScriptInstance* game = scripts ? scripts->GetGameScript() : nullptr;
  if (game && game->HasFunction("InitNations")) game->ExecuteFunctionArg("InitNations", "");
}

void GameManager::AddNation(Nation* nation) {
  // Null is ignored; nothing stops the same nation being added twice.
  if (nation) m_nations.Insert(nation);
}

void GameManager::ResetNations() {
  // The manager owns the nations: every slot up to the array size is deleted, then the array is
  // emptied.
  for (unsigned i = 0, n = m_nations.GetSize(); i < n; ++i) delete m_nations.Get(i);
  m_nations.Reset();
}

void GameManager::ClearNationShips() {
  for (unsigned i = 0, n = m_nations.GetSize(); i < n; ++i)
    if (Nation* nation = m_nations.Get(i)) nation->ResetShips();
}

Nation* GameManager::GetNation(unsigned i) const { return m_nations.Get(i); }

Nation* GameManager::GetNation(const VString& name) const {
  for (unsigned i = 0, n = m_nations.GetSize(); i < n; ++i) {
    Nation* nation = m_nations.Get(i);
    // Case-insensitive; the first nation with the name wins.
    if (nation && nation->GetName().CompareNoCase(name) == 0) return nation;
  }
  return nullptr;
}

unsigned GameManager::GetNationCount() const { return m_nations.GetValidSize(); }

// Index 1 is taken as the player's nation, so at least two nations must exist.
Nation* GameManager::GetPlayerNation() const { return GetNationCount() >= 2 ? m_nations.Get(1) : nullptr; }

VString GameManager::GetNationString(int i) const {
  // Out-of-range indices fall back to nation 0; with no nation at all an empty string comes back.
  if (i < 0 || (unsigned)i >= GetNationCount()) i = 0;
  const Nation* nation = m_nations.Get((unsigned)i);
  return nation ? nation->GetName() : VString();
}

float GameManager::GetReputation(unsigned i) const {
  const Nation* nation = m_nations.Get(i);
  return nation ? nation->GetReputation() : 0.0f;
}

float GameManager::GetTotalFactionReputation() const {
  const Nation* pirate = GetNation(VString("Pirate"));
  const Nation* corsair = GetNation(VString("Corsair"));
  const Nation* buccaneer = GetNation(VString("Buccaneer"));
  // Any of the three nations missing gives 0; otherwise the average, e.g. 30, 60 and 90 give about
  // 60.
  if (!pirate || !corsair || !buccaneer) return 0.0f;
  return (pirate->GetReputation() + corsair->GetReputation() + buccaneer->GetReputation()) * 0.33333334f;
}

// Weapons ------------------------------------------------------------------------

void GameManager::InitWeapons() {
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  IVScriptInstance* game = scripts ? scripts->GetGameScript() : nullptr;
  // Without a game script or its InitWeapons function the current weapon list is kept.
  if (!game || !game->HasFunction("InitWeapons")) return;
  m_weapons.clear();
  game->ExecuteFunctionArg("InitWeapons", "");
}

void GameManager::AddWeapon(const Weapon& weapon) { m_weapons.push_back(weapon); }

SoldierEntity* GameManager::CreateSoldier(UnitEntity* unit) { return unit ? unit->AddSoldier(nullptr) : nullptr; }

// Linear search by id; an unknown id gives the default weapon.
const Weapon& GameManager::GetWeapon(int id) const {
  for (const Weapon& weapon : m_weapons)
    if (weapon.m_iId == id) return weapon;
  return Weapon::GetDefault();
}

// The rum potion -----------------------------------------------------------------

bool GameManager::RumPotionUsable() {
  // The potion is usable when the summed current hit points of all soldiers in the player's and
  // heroes' units are below their summed maximum.
  if (!GameSessionManager::HasInstance()) return false;
  GameSessionManager* session = GameSessionManager::GetInstance();
  std::vector<HeroStats*> heroes;
  if (PlayerStats* player = session->GetPlayer()) heroes.push_back(player);
  for (int i = 0; i < session->GetHeroCount(); ++i)
    if (HeroStats* hero = session->GetHero(i)) heroes.push_back(hero);

  int64_t current = 0, maximum = 0;
  auto addUnit = [&](const UnitEntityTemplate* unitTemplate) {
    // Templates with unique id 0, and ids that find no UnitEntity, add nothing.
    VisBaseEntity_cl* entity = unitTemplate && unitTemplate->m_iUniqueID != 0
                                   ? FindEntityByUniqueID(unitTemplate->m_iUniqueID)
                                   : nullptr;
    if (!entity || !entity->IsOfType(UnitEntity::GetClassTypeId())) return;
    auto* unit = static_cast<UnitEntity*>(entity);
    for (int i = 0; i < unit->GetNumSoldiers(); ++i) {
      SoldierEntity* soldier = unit->GetSoldierAtIndex(i);
      SoldierStats* stats = soldier ? soldier->GetStats() : nullptr;
      if (!stats) continue;
      current += stats->m_Hitpoints.GetCurrent();
      maximum += stats->m_Hitpoints.GetMaximum();
    }
  };
  // A hero's units: its own, then the ones it leads.
  for (HeroStats* hero : heroes) {
    addUnit(hero->GetCharacterTemplate());
    for (int i = 0; i < hero->GetUnitRecordCount(); ++i) addUnit(hero->GetUnitRecord(i)->m_pTemplate);
  }
  // Two soldiers at 40 of 50 and 50 of 50 give 90 below 100, so the potion is usable; no units at
  // all give 0 and 0, so it is not.
  return current < maximum;
}

// Scene collectables -------------------------------------------------------------

void GameManager::InitCollectables() {
  // Scene collectables are only set up at location 1.
  if (m_iLocation != 1) return;
  GameSessionManager* session = GameSessionManager::GetInstance();
  const TownInfo& town = TownManager::GetInstance()->GetCurrentTownInfo();

  // One wind charm per town, unless the player owns it already.
  const Nation* townNation = town.name.IsEmpty() ? nullptr : GetNation((unsigned)town.sceneType);
  VString charmName("WindCharm");
  if (townNation) charmName += townNation->GetName();
  VisEntityCollection_cl charms;
  Vision::Game.SearchEntity(charmName, charms);
  // An owned charm removes every copy of it from the scene.
  if (session->GetCollectableByName(charmName)) {
    RemoveEntities(charms);
  } else {
    std::vector<VisBaseEntity_cl*> order(charms.begin(), charms.end());
    // A Fisher-Yates shuffle picks one charm at random; with three charms, one stays and the other
    // two are removed.
    for (int i = (int)order.size() - 1; i > 0; --i) std::swap(order[(size_t)i], order[(size_t)(VRandomInt() % (i + 1))]);
    for (size_t i = 1; i < order.size(); ++i)
      if (!order[i]->IsMarkedRemoved()) order[i]->Remove();
    // The kept charm is only activated when it is a CollectableEntity.
    if (!order.empty() && order[0]->IsOfType(CollectableEntity::GetClassTypeId())) {
      CollectableEntity* charm = static_cast<CollectableEntity*>(order[0]);
      charm->SetNation(townNation ? townNation->GetNationId() : town.sceneType);
      ActivateCollectable(charm);
    }
  }

  // Eyepatches the player has not picked up yet in this town.
  if (SceneName(Vision::World.GetSceneFile()).CompareNoCase(kCaveScene) == 0) return;
  const std::vector<VisVector_cl> collected = session->GetCollectedEyepatches(town.town);
  VisEntityCollection_cl eyepatches;
  Vision::Game.SearchEntity("Eyepatch", eyepatches);
  for (VisBaseEntity_cl* patch : eyepatches) {
    if (patch->IsMarkedRemoved()) continue;
    bool taken = false;
    for (const VisVector_cl& at : collected) {
      const float dx = at.x - patch->GetPosition().x, dy = at.y - patch->GetPosition().y;
      // A patch counts as taken within 10 units horizontally, height ignored: at (6,7) from a
      // collected point (0,0) the square is 85 and it goes, at (6,8) it is 100 and it stays.
      if (dx * dx + dy * dy < 100.0f) taken = true;
    }
    if (taken)
      patch->Remove();
    else if (patch->IsOfType(CollectableEntity::GetClassTypeId()))
      ActivateCollectable(static_cast<CollectableEntity*>(patch));
  }
}

// ---- land units -------------------------------------------------------------------------

UnitEntity* GameManager::CreateUnit(UnitEntityTemplate& templ) {
  // An entity created from the template that is not a UnitEntity is removed and null is returned.
  VisBaseEntity_cl* entity = Vision::Game.CreateEntity(templ);
  if (!entity) return nullptr;
  if (!entity->IsOfType(UnitEntity::GetClassTypeId())) {
    entity->Remove();
    return nullptr;
  }
  entity->SetCastShadows(true);
  return static_cast<UnitEntity*>(entity);
}
