// Scene changes of the campaign: loading the world map, a town or land scene or a
// sea scene, and leaving the scene the player is in.
#include "Managers/GameSessionManager.h"

#include "Factories/ShipFactory.h"
#include "Managers/BattleManager.h"
#include "Managers/GameContentManager.h"
#include "Managers/MusicManager.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SeaScenePath.h"
#include "Managers/SettingsManager.h"
#include "Managers/SpeechManager.h"
#include "Managers/TownManager.h"
#include "Missions/MissionManager.h"
#include "components/ShipMovementComponent.h"
#include "core/ComponentMessages.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/RtsManager.h"
#include "entities/HeroStats.h"
#include "entities/Nation.h"
#include "entities/PlayerStats.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/TownEntity.h"
#include "gui/GUIManager.h"

#include "engine/Vision.h"
#include "engine/core/VScriptManager.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Folder prefix that ShowLoadingScreenFor joins to a stronghold picture name to form the full
// loading screen path.
const char kLoadScreenFolder[] = "..\\..\\..\\data\\gui\\textures\\";
// Root folder for sea scenes; SeaScenePath builds a path of the form folder\name\name.vscene under
// it.
const char kSceneFolder[] = "..\\..\\..\\data\\scenes\\";
// Location given to the player nation's ships that are neither the player's ship nor placed
// anywhere. Once set, SpawnShipRecords skips those ships on the world map.
const char kStrongholdShipLocation[] = "stronghold_pirate";
// Heroes stand on a circle of this radius around the player's start.
const float kHeroCircleRadius = 4.0f;
// Added to the ground height by StandingHeight so spawned heroes stand above the terrain.
const float kHeightAboveGround = 0.5f;
// Gap along x between the player's ships at a sea start point; the first three ships get offsets
// of 0, 10 and 20.
const float kShipRowSpacing = 10.0f;
// Added to the start point's orientation x, which becomes the yaw of each ship spawned at sea.
const float kShipYawTurn = 90.0f;
const float kTwoPi = 6.28318530718f;

// Every step of a scene load goes to the system log under the one LoadScene prefix.
void Log(const char* step) { Vision::Error.SystemMessage("GameSessionManager::LoadScene() %s", step); }

// Case-sensitive substring test, used for both scene names and paths.
bool Contains(const VString& text, const char* part) {
  return std::string(text.AsChar()).find(part) != std::string::npos;
}

// The fixed picture of a stronghold's scene type (2 to 5), null for others.
const char* StrongholdPicture(int sceneType) {
  switch (sceneType) {
    case 2: return "loadscreen_pirate.dds";
    case 3: return "loadscreen_corsair.dds";
    case 4: return "loadscreen_buccaneer.dds";
    case 5: return "loadscreen_brinemark.dds";
    default: return nullptr;
  }
}

// The fixed picture is shown only on land (location 1), for scene type 2 to 5, and only when the
// name has "stronghold" plus one of buccaneer, corsair or pirate. For example, location 1, type 3
// and the name "corsair_stronghold" give kLoadScreenFolder plus "loadscreen_corsair.dds". Every
// other case gets a random screen.
void ShowLoadingScreenFor(int location, int sceneType, const VString& name) {
  GUIManager* gui = GUIManager::GetInstance();
  const char* picture = StrongholdPicture(sceneType);
  const bool stronghold = Contains(name, "stronghold") &&
                          (Contains(name, "buccaneer") || Contains(name, "corsair") || Contains(name, "pirate"));
  if (location == 1 && picture && stronghold)
    gui->SetLoadingScreen((std::string(kLoadScreenFolder) + picture).c_str());
  else
    gui->SetRandomLoadingScreen();
  gui->ShowLoadingScreen();
}

// Ground under the position plus the standing height; the ground is 0 without terrain.
float StandingHeight(const VisVector_cl& pos) {
  const float ground = Vision::World.HasTerrain() ? Vision::World.GetHeightAtWorldPos(pos.x, pos.y) : 0.0f;
  return ground + kHeightAboveGround;
}

// Returns -1 when there is no player nation, so IsPlayerNationShip is false for every record.
int PlayerNationId() {
  Nation* player = GameManager::GetInstance()->GetPlayerNation();
  return player ? player->GetNationId() : -1;
}

// record must be non-null; the caller filters nulls first.
bool IsPlayerNationShip(const ShipStats* record, int playerNation) {
  return playerNation >= 0 && record->GetNation() == playerNation;
}

// Works with any container that has empty, begin and end, and whose elements convert to ShipStats
// pointers.
template <class Records>
void SpawnShipRecords(const Records& records) {
  if (records.empty()) return;
  ShipFactory* factory = ShipFactory::GetInstance();
  const int playerNation = PlayerNationId();
  // A copy: a record without a unique id makes the campaign add another record for
  // its new ship, to the very list walked here.
  const std::vector<ShipStats*> snapshot(records.begin(), records.end());
  for (ShipStats* record : snapshot) {
    if (!record) continue;
    // The player's other ships wait in their town.
    if (IsPlayerNationShip(record, playerNation) && !record->IsPlayerShip() && !record->GetLocation().IsEmpty())
      continue;
    // Every record that passes is spawned with its location cleared. That includes the player's
    // own ship, ships of other nations, and the player nation's ships that have no location.
    record->SetLocation("");
    factory->CreateShip(record);
  }
}

}  // namespace

// A name that already holds ".vscene" is returned unchanged. Otherwise "Bay" becomes kSceneFolder
// + "Bay\Bay.vscene", and a null scene is treated as an empty name.
VString SeaScenePath(const char* scene) {
  const VString name = scene ? scene : "";
  if (Contains(name, ".vscene")) return name;
  const std::string folder = name.AsChar();
  return VString((std::string(kSceneFolder) + folder + "\\" + folder + ".vscene").c_str());
}

// location picks the branch: 1 is land or town, 0 is the world map and 2 is sea. Any other value
// runs only the common tail of settings, content, missions and hiding the loading screen.
void GameSessionManager::LoadScene(const char* scene, int location, int sceneType, VString name, int townArg,
                                   bool flag) {
  GameManager* game = GameManager::GetInstance();
  TownManager* towns = TownManager::GetInstance();
  BattleManager* battle = BattleManager::GetInstance();
  const VString sceneName = scene ? scene : "";
  // The skip flag is read and then reset at once, so one request suppresses town arrival for this
  // load only.
  const bool townArrival = !m_bSkipTownArrival;
  m_bSkipTownArrival = false;
  // Raises m_iSceneLoads for the whole call. The destructor lowers it again on every exit path,
  // including exceptions.
  struct LoadingScope {
    int& depth;
    explicit LoadingScope(int& d) : depth(d) { ++depth; }
    ~LoadingScope() { --depth; }
  } loading(m_iSceneLoads);

  MusicManager::GetInstance()->EndBattleMusic();
  Log("Begin");
  game->SetTeleportTarget("");
  ShowLoadingScreenFor(location, sceneType, name);

  // This runs before any branch, so on the world map SpawnShipRecords already sees these unplaced
  // ships as parked at kStrongholdShipLocation and leaves them unspawned.
  const int playerNation = PlayerNationId();
  if (m_pPlayer) {
    for (ShipStats* record : m_pPlayer->GetPlayerShips())
      if (IsPlayerNationShip(record, playerNation) && !record->IsPlayerShip() && record->GetLocation().IsEmpty())
        record->SetLocation(kStrongholdShipLocation);
  }
  // Stored before the scene is actually loaded, so it names the requested scene even if a later
  // step fails.
  m_sLastLoadedScene = sceneName;

  if (location == 1) {
    Log("Location Land");
    game->SetLocation(1);
    towns->HideTownEntites();
    towns->LoadTown(sceneName.AsChar(), sceneType, name, townArg);

    VisBaseEntity_cl* mark = Vision::Game.SearchEntity("PlayerCharacter");
    VisBaseEntity_cl* escape = Vision::Game.SearchEntity("EscapeArea");
    VisVector_cl start(0.0f, 0.0f, 0.0f, 1.0f);
    // The start point has a fallback order: the origin by default, then the EscapeArea position if
    // found, then the PlayerCharacter mark, which wins when present.
    if (!escape) {
      // Without a way out the scene still loads; the hero starts at the mark or the origin.
      Vision::Error.Warning("Escape area not found!");
      Vision::Error.Warning("Could not find escape area entity from town scene.");
      Vision::Error.Warning("Please add one and name it EscapeArea :)");
    } else {
      start = escape->GetPosition();
    }
    if (mark) {
      start = mark->GetPosition();
      // The mark is removed only after its position has been read.
      mark->Remove();
    }
    // Height is taken from the terrain under the chosen start, so the height of the mark entity
    // itself is discarded.
    start.z = StandingHeight(start);
    start.w = 1.0f;

    if (m_pPlayer) SpawnHero(m_pPlayer, start);
    const int heroes = (int)m_heroes.size();
    VisVector_cl pos = start;
    for (int i = 0; i < heroes; ++i) {
      // The index is a fraction of a full turn. With no heroes the loop never runs, so the
      // division by zero is never reached.
      const float angle = (float)i / (float)heroes * kTwoPi;
      pos.x += kHeroCircleRadius * std::cos(angle);
      pos.y += kHeroCircleRadius * std::sin(angle);
      pos.z = StandingHeight(pos);
      SpawnHero(m_heroes[i], pos);
    }

    Log("Init Town");
    // A skipped arrival leaves town null, so neither InitTown nor OnFound runs.
    TownEntity* town = townArrival ? towns->GetCurrentTownInfo().town : nullptr;
    if (town) {
      IVScriptInstance* script = Vision::GetScriptManager() ? Vision::GetScriptManager()->GetScriptInstance(town)
                                                            : nullptr;
      if (script && script->IsValid()) {
        if (script->HasFunction("InitTown")) script->ExecuteFunctionArg("InitTown", "*");
        // OnFound is called only while the town reports that it has not yet been found.
        if (!town->IsFound() && script->HasFunction("OnFound")) script->ExecuteFunctionArg("OnFound", "*");
      }
    }
    Log("Spawn Random Collectables");
    towns->SpawnRandomCollectables();
    Log("Show Hud");
    GUIManager::GetInstance()->ShowFrame(WT_LAND_BATTLE_HUD);
  } else if (location == 0) {
    Log("Location World");
    // Healing happens on every entry to the world map, before the world is built.
    HealAll();
    game->SetLocation(0);
    towns->ShowTownEntites();
    Log("Show Hud");
    GUIManager::GetInstance()->ShowFrame(WT_BATTLE_HUD);
    Log("Init World");
    battle->InitWorld(0, sceneName.AsChar());
    Log("Load State");
    // The saved world state is loaded after InitWorld and before PostInit. Ships are spawned only
    // after PostInit.
    towns->LoadWorldState();
    Log("Post Init");
    battle->PostInit();
    Log("Spawn Ships");
    if (m_pPlayer) SpawnShipRecords(m_pPlayer->GetPlayerShips());
    SpawnShips(m_npcShips);
    // The autosave request is made after both the player's and the NPC ships exist, and it passes
    // the caller's flag through.
    SaveGameManagerProto::GetInstance()->RequestAutoSave(flag);
    Log("Init Camera");
    battle->InitCamera();
  } else if (location == 2) {
    Log("Location Sea");
    const VString path = SeaScenePath(sceneName.AsChar());
    towns->LoadSeaScene(path.AsChar(), sceneType, name);
    towns->HideTownEntites();
    game->SetLocation(2);
    RtsManager& rts = RtsManager::GlobalManager();
    // Entering the sea ends any active land battle and clears the RTS player's selection.
    if (rts.IsInLandBattle()) {
      rts.SetLandBattle(false);
      if (rts.GetPlayer()) rts.GetPlayer()->ClearSelection();
    }
    Log("Show Hud");
    GUIManager::GetInstance()->ShowFrame(WT_BATTLE_HUD);
    Log("Init World");
    battle->InitWorld(0, path.AsChar());
    Log("Post Init");
    battle->PostInit();
    Log("Spawn Ship");
    VisBaseEntity_cl* startPoint = Vision::Game.SearchEntity("StartPoint");
    // Without a StartPoint entity, no player ships are spawned at sea.
    if (startPoint && m_pPlayer) {
      ShipFactory* factory = ShipFactory::GetInstance();
      int placed = 0;
      // A copy, as in SpawnShips: creating a ship may add a record to the list.
      const std::vector<ShipStats*> records = m_pPlayer->GetPlayerShips();
      for (ShipStats* record : records) {
        // Only records of the player's nation that are flagged as the player ship are placed, one
        // per row slot.
        if (!IsPlayerNationShip(record, playerNation) || !record->IsPlayerShip()) continue;
        // The saved transform is swapped out so that CreateShip places the ship at the start row.
        // It is restored afterwards, so the record keeps its earlier saved values.
        const VisVector_cl savedPosition = record->GetSavedPosition();
        const VisVector_cl savedOrientation = record->GetSavedOrientation();
        VisVector_cl position = startPoint->GetPosition();
        position.x += kShipRowSpacing * (float)placed++;
        position.w = 1.0f;
        VisVector_cl orientation = startPoint->GetOrientation();
        orientation.x += kShipYawTurn;
        record->SetSavedPosition(position);
        record->SetSavedOrientation(orientation);
        record->SetLocation("");
        if (ShipEntity* ship = factory->CreateShip(record)) {
          if (auto* movement = ship->Components<ShipMovementComponent>()) {
            float yaw = orientation.x;
            // Both the current heading and the target heading get the same yaw.
            movement->MessageFunction(VIS_MSG_USER_SHIP_SETCURRENTHEADING, (INT_PTR)&yaw, 0);
            // SetTargetHeading wraps into [-180, 180).
            movement->SetTargetHeading(yaw);
          }
        }
        record->SetSavedPosition(savedPosition);
        record->SetSavedOrientation(savedOrientation);
      }
    }
    Log("Init Camera");
    battle->InitCamera();
  }

  Log("Apply Settings");
  SettingsManager::GetInstance()->ApplySettings();
  Log("Initialize Content Manager");
  GameContentManager::GetInstance()->Initialize();
  Log("Enter Scene");
  MissionManager::GlobalManager().EnterScene();
  Log("Render Frame");
  Vision::Key.Reset();
  GUIManager::GetInstance()->HideLoadingScreen(5.0f, 1.0f);
  Log("Done.");
}

// Shared teardown runs first: speech, battle, music, missions, content and nation ships. Then the
// location set by the last LoadScene selects the HUD to close and any extra work. Only the world
// map saves its state, and only land stores escaped units before leaving the land battle.
void GameSessionManager::ExitScene() {
  GameManager* game = GameManager::GetInstance();
  Vision::Error.SystemMessage("GameSessionManager::ExitScene() Begin, location %d", game->GetLocation());
  GUIManager* gui = GUIManager::GetInstance();
  gui->HideLowHPOverlay();
  SpeechManager::GetInstance()->EndConversation();
  BattleManager* battle = BattleManager::GetInstance();
  battle->EndBattle();
  MusicManager::GetInstance()->EndBattleMusic();
  MissionManager::GlobalManager().ExitScene();
  GameContentManager::GetInstance()->DeInitialize();
  game->ClearNationShips();
  battle->ResetBattle();
  switch (game->GetLocation()) {
    case 0:
      gui->CloseWindow(WT_BATTLE_HUD, false);
      TownManager::GetInstance()->SaveWorldState();
      break;
    case 1:
      gui->CloseWindow(WT_LAND_BATTLE_HUD, false);
      StoreEscapedUnits();
      RtsManager::GlobalManager().ExitLandBattle();
      break;
    case 2: gui->CloseWindow(WT_BATTLE_HUD, false); break;
    default: break;
  }
  Vision::Error.SystemMessage("GameSessionManager::ExitScene() Done.");
}

// NPC ships go through the same filter as the player's list, so player-nation ships in it that are
// not the player ship and have a location are skipped as well.
void GameSessionManager::SpawnShips(const std::vector<ShipStats*>& ships) { SpawnShipRecords(ships); }
