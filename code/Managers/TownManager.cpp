// The town manager: world towns, the current town, and the streams that keep the
// world map and the town scenes while the player is away.
#include "Managers/TownManager.h"

#include "components/DestructableBuildingComponent.h"
#include "components/ShipMovementComponent.h"
#include "components/SpawnerBaseComponent.h"
#include "components/StorageComponentProto.h"
#include "core/ComponentMessages.h"
#include "core/GameManager.h"
#include "entities/BuildingBaseEntity.h"
#include "entities/CameraEntity.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/Nation.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/TownEntity.h"
#include "Factories/ShipFactory.h"
#include "gui/FrameInGameMessages.h"
#include "gui/GUIManager.h"
#include "Managers/AchievementManager.h"
#include "Managers/FogOfWarManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/SaveGameFile.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SerializableStream.h"
#include "Managers/TutorialManager.h"
#include "util/ArchiveLimits.h"
#include "util/ValueRanges.h"
#include "util/MathTools.h"
#include "util/Navigation.h"

#include "engine/Vision.h"
#include "engine/base/VArchive.h"
#include "engine/base/VisError.h"
#include "engine/core/IVisPhysicsObject.h"
#include "engine/core/VScriptManager.h"
#include "engine/core/VisZone.h"
#include "engine/os/VOs.h"
#include "engine/sound/VSoundManager.h"

#include <CEGUI/String.h>

#include <algorithm>
#include <cfloat>
#include <set>

namespace {

// Path of the zone resource that Initialize loads once and keeps referenced until DeInitialize or
// the destructor releases it.
const char kTownsZoneFile[] = "scenes\\world01\\World.vscene_data\\Towns.vzone";
// Name given to the single world stream, which SaveWorldState and LoadWorldState both create
// lazily and keep until Reset.
const char kWorldStreamName[] = "<WorldStream>";
const char kTownArchive[] = "<TownArchive>";
const char kWorldArchive[] = "<WorldArchive>";
// Key of the marker entity in a land scene whose position and orientation LoadTown records as the
// place to moor the player's ship.
const char kHarbourEntity[] = "PlayerShip";
// Entity key given to the moored ship that SetPlayerShip creates.
const char kMooredShipKey[] = "PlayerShipEntity";
// Town key that gets its own stronghold banner in LoadTown instead of the town's name key.
const char kBrinemarkCave[] = "sl_brinemark_cave";
// Collectable slot count that ResetCurrentTown puts back when no town is current.
const int kNoTownCollectables = 2;
// Scene types above this value make LoadTown grant kColonyAchievement and show the five colony
// tutorial pages.
const int kColonySceneType = 4;
const int kColonyAchievement = 19;
// Random picks GetRandomTown makes for a given nation before returning null, so a nation owning no
// towns ends the search after 100 draws.
const int kRandomTownDraws = 100;
// Starting squared distance for GetNearestStronghold, so only strongholds nearer than 1e8 units
// (the square root of 1e16) can be returned.
const float kStrongholdSearchStart = 1e16f;
// Added to the ship's current distance from the town when it is moored, so it always ends up at
// least this much farther out than it was.
const float kMooringDistance = 10.0f;
// Banner display time and fade time passed to every ShowMessage call in LoadTown.
const float kBannerTime = 5.0f;
const float kBannerFade = 2.0f;
// Record strings are class names, keys, file names and parameter strings.
const int kMaxRecordText = save_file::kMaxWorldRecordText;
// A record holds at least three empty strings, two vectors, an int and two more strings.
const int kMinRecordBytes = 4 * 5 + 16 * 2 + 4;
// A stream block holds at least its tags, version, name and size.
const int kMinStreamBlockBytes = 24;
// Save-game block of the manager.
const char kManagerVersion = 3;
// Tags of the objects in the world stream, as in the save-game file.
using save_file::kTagCamera;
using save_file::kTagEntity;

// Null-safe test, so callers can pass entities straight from the engine list or a key search.
bool IsTown(const VisBaseEntity_cl* e) { return e && e->IsOfType(TownEntity::GetClassTypeId()); }

// Items a town's buildings are said to hold on average, at most.
const int kMaxAverageItems = 5;
// A town script's counts come back from a save as they were written there: a
// storehouse holds a handful of barrels and a town a handful of random finds, so a
// larger count is cut here rather than filling the memory going ashore.
const int kMaxItemsInBuilding = 20;
// Upper bound for the collectable slots SpawnRandomCollectables runs; the stored count is clamped
// into 0..20.
const int kMaxTownCollectables = 20;
// A building in a town stream is at least an object reference.
const int kMinBuildingBytes = 4;

// The buildings standing in the scene now, in scene order.
std::vector<BuildingBaseEntity*> SceneBuildings() {
  // A fresh copy on each call: ReadBuildings takes it before reading a stream, so it holds only
  // the scene's own buildings and none that the stream makes.
  std::vector<BuildingBaseEntity*> buildings;
  for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
    if (e && !e->IsMarkedRemoved() && e->IsOfType(BuildingBaseEntity::GetClassTypeId()))
      buildings.push_back(static_cast<BuildingBaseEntity*>(e));
  return buildings;
}


// Appends by writing at the current valid size, the first index past the used entries; it never
// clears what the caller already put there.
template <class T>
void AppendTo(DynArray_cl<T*>* out, T* item) {
  (*out)[out->GetValidSize()] = item;
}

}  // namespace

// The destroyed-entity callback keeps the cached town and ship pointers from outliving their
// entities; the destructor deregisters it.
TownManager::TownManager() { GameManager::Callbacks.OnEntityDestroyed.RegisterCallback(this); }

TownManager::~TownManager() {
  // Deregisters before the zone is released, so no destroyed-entity event reaches a half-destroyed
  // manager.
  GameManager::Callbacks.OnEntityDestroyed.DeregisterCallback(this);
  if (m_pTownsZone) m_pTownsZone->Release();
  m_pTownsZone = nullptr;
}

// Acts only on OnEntityDestroyed events, dropping the entity from both town lists and clearing the
// current town and moored ship pointers that refer to it.
void TownManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data || data->m_pSender != &GameManager::Callbacks.OnEntityDestroyed) return;
  VisBaseEntity_cl* gone = static_cast<BaseEntityDataObject*>(data)->m_pEntity;
  if (!gone) return;
  auto drop = [gone](std::vector<TownEntity*>& towns) {
    towns.erase(std::remove_if(towns.begin(), towns.end(),
                               [gone](TownEntity* t) { return static_cast<VisBaseEntity_cl*>(t) == gone; }),
                towns.end());
  };
  drop(m_worldTowns);
  drop(m_localTowns);
  if (static_cast<VisBaseEntity_cl*>(m_currentTown.town) == gone) m_currentTown.town = nullptr;
  if (static_cast<VisBaseEntity_cl*>(m_pPlayerShip) == gone) m_pPlayerShip = nullptr;
}

// ---- world map set-up and tear-down ---------------------------------------------

void TownManager::Initialize() {
  // The zone is created and referenced only once, so repeated Initialize calls reuse it and just
  // reload it if needed.
  if (!m_pTownsZone) {
    m_pTownsZone = new VisZoneResource_cl(kTownsZoneFile, VisVector_cl(FLT_MAX, FLT_MAX, FLT_MAX),
                                          VisVector_cl(-FLT_MAX, -FLT_MAX, -FLT_MAX));
    m_pTownsZone->AddRef();
  }
  // A failed load only warns; the loop below still runs over whatever town entities the scene
  // already holds.
  if (!m_pTownsZone->IsLoaded() && !m_pTownsZone->EnsureLoaded())
    Vision::Error.Warning("TownManager: the towns zone %s was not loaded", kTownsZoneFile);
  GameManager* game = GameManager::HasInstance() ? GameManager::GetInstance() : nullptr;
  // Every live town present on the world map is flagged as world level; the find check keeps a
  // second Initialize from adding duplicates.
  for (VisBaseEntity_cl* e : Vision::Game.GetEntities()) {
    if (!IsTown(e) || e->IsMarkedRemoved()) continue;
    TownEntity* town = static_cast<TownEntity*>(e);
    town->SetWorldLevelTown(1);
    if (std::find(m_worldTowns.begin(), m_worldTowns.end(), town) == m_worldTowns.end()) m_worldTowns.push_back(town);
    // World towns are found by distance, never by a trace line or a click.
    town->SetCollisionTraceAccuracy(VIS_TRACEACC_NOCOLLISION);
    town->SetClickTraceAccuracy(VIS_TRACEACC_NOCOLLISION);
    town->SetTraceAccuracy(VIS_TRACEACC_NOCOLLISION);
    town->SetCanTrace(false);
    // Also removed from the game's trace list, so no pick query can return a world town.
    if (game) game->RemoveTraceEntity(town);
  }
}

// Clears both town lists and the current town before the zone is unloaded and its reference
// dropped.
void TownManager::DeInitialize() {
  m_localTowns.clear();
  m_worldTowns.clear();
  ResetCurrentTown();
  if (m_pTownsZone) {
    if (m_pTownsZone->IsLoaded()) m_pTownsZone->EnsureUnloaded();
    m_pTownsZone->Release();
    m_pTownsZone = nullptr;
  }
}

// Drops the moored ship pointer without removing the ship, the world stream, local towns and every
// town stream; world towns and the current town are left as they are.
void TownManager::Reset() {
  m_pPlayerShip = nullptr;
  m_spWorldStream = nullptr;
  m_localTowns.clear();
  m_townStreams.clear();
}

void TownManager::ResetCurrentTown() {
  m_currentTown.name.Reset();
  m_currentTown.sceneType = 0;
  // With no town current, collectable spawning falls back to kNoTownCollectables slots.
  m_currentTown.maxCollectables = kNoTownCollectables;
  m_currentTown.town = nullptr;
  m_currentTown.mansionVisited = false;
}

void TownManager::SetCurrentTown(TownEntity* town) { m_currentTown.town = town; }

// ---- entering and leaving towns ----------------------------------------------------

TownEntity* TownManager::FindTown(const VString& key) {
  // An empty key is never searched; an entity that exists but is not a town also yields null.
  VisBaseEntity_cl* e = key.IsEmpty() ? nullptr : Vision::Game.SearchEntity(key.AsChar());
  return IsTown(e) ? static_cast<TownEntity*>(e) : nullptr;
}

// Works in two modes. With no scene file given, the town found by key supplies the scene file,
// key, scene type and, if asked, iMaxCollectables. With a scene file given, the caller's values
// are used. It returns false only when no scene file comes from either.
bool TownManager::SelectTown(const char* sceneFile, int sceneType, const VString& townKey, VString& sceneFileOut,
                             bool takeCollectables, int maxCollectables) {
  sceneFileOut = sceneFile ? sceneFile : "";
  TownEntity* town = FindTown(townKey);
  if (sceneFileOut.IsEmpty()) {
    if (!town) return false;
    sceneFileOut = town->GetSceneFile();
    if (sceneFileOut.IsEmpty()) return false;
    m_currentTown.name = town->GetEntityKey();
    m_currentTown.sceneType = town->GetSceneType();
    if (takeCollectables) {
      // The count starts at 0, and that is what is stored unless the script value fills it.
      int count = 0;
      town->GetScriptValue("iMaxCollectables", count);
      m_currentTown.maxCollectables = count;
    }
  } else {
    m_currentTown.name = townKey;
    m_currentTown.sceneType = sceneType;
    if (takeCollectables) m_currentTown.maxCollectables = maxCollectables;
  }
  // Runs in both modes, so the current town is whatever FindTown returned, possibly null, even
  // when the caller named the scene.
  SetCurrentTown(town);
  return true;
}

void TownManager::LoadTown(const char* sceneFile, int sceneType, const VString& townKey, int maxCollectables) {
  VString scene;
  // Nothing is started when no scene file could be chosen.
  if (!SelectTown(sceneFile, sceneType, townKey, scene, true, maxCollectables)) return;

  // Every search below runs after the land scene is started, over the entities present at that
  // point.
  GameManager::GetInstance()->StartLandBattle(scene.AsChar());

  TownEntity* town = m_currentTown.town;
  bool fog = false;
  // Fog of war stays off when there is no town or the script does not set it.
  if (town) town->GetScriptValue("bFogOfWar", fog);
  FogOfWarManager::GetInstance()->SetEnabled(fog);

  if (VisBaseEntity_cl* harbour = Vision::Game.SearchEntity(kHarbourEntity)) {
    // The marker is hidden and its transform stored with w forced to 1, so that SetPlayerShip can
    // place the moored ship there.
    harbour->SetVisibleBitmask(0);
    m_vHarbourPosition = harbour->GetPosition();
    m_vHarbourPosition.w = 1.0f;
    m_vHarbourOrientation = harbour->GetOrientation();
    m_vHarbourOrientation.w = 1.0f;
    SetPlayerShip(GameSessionManager::GetInstance()->GetPlayerControlledShip());
  }

  const std::vector<VisBaseEntity_cl*>& entities = Vision::Game.GetEntities();
  // Local towns are town entities of the land scene that are not flagged world level; the find
  // check prevents duplicates.
  for (auto it = entities.rbegin(); it != entities.rend(); ++it) {
    if (!IsTown(*it) || (*it)->IsMarkedRemoved()) continue;
    TownEntity* local = static_cast<TownEntity*>(*it);
    if (local->IsWorldLevelTown() == 0 && std::find(m_localTowns.begin(), m_localTowns.end(), local) == m_localTowns.end())
      m_localTowns.push_back(local);
  }

  GUIManager* gui = GUIManager::GetInstance();
  // With no town the banner is set to an empty string, which clears the line without naming
  // anything.
  if (!town)
    gui->ShowMessage(CEGUI::String(), kBannerTime, kBannerFade);
  else if (m_currentTown.name == kBrinemarkCave)
    gui->ShowMessage("str_STRONGHOLD_BRINEMARK_CAVE", kBannerTime, kBannerFade);
  else
    gui->ShowMessage(town->GetTownNameKey().AsChar(), kBannerTime, kBannerFade);
  // What the centre line still says at sea (the bosun's word to save before going
  // ashore) is over once ashore: the banner's empty line takes it at once.
  if (auto* messages = dynamic_cast<FrameInGameMessages*>(gui->FindWindowA(WT_INGAME_MESSAGES)))
    messages->ClearCenterLine();
  gui->ShowAdditionalMessage(CEGUI::String(), kBannerTime, kBannerFade);

  // For example, scene type 5 qualifies and scene type 4 does not.
  if (m_currentTown.sceneType > kColonySceneType) {
    AchievementManager::GetInstance()->SetAchievement(kColonyAchievement);
    TutorialManager* tutorials = TutorialManager::GetInstance();
    for (const char* page : {"str_TUTORIAL_COLONY_PART1", "str_TUTORIAL_COLONY_PART2", "str_TUTORIAL_COLONY_PART3",
                             "str_TUTORIAL_COLONY_PART4", "str_TUTORIAL_COLONY_PART5"})
      tutorials->ShowTutorial(page);
  }
}

void TownManager::LoadSeaScene(const char* sceneFile, int sceneType, const VString& townKey) {
  VString scene;
  // Selects the town without touching the collectable count, and ignores whether a scene was
  // found.
  SelectTown(sceneFile, sceneType, townKey, scene, false, 0);
}

// The order matters here: the storage average is written to the town script and the buildings are
// saved under the current town's name before ResetCurrentTown clears that name.
void TownManager::ExitTown() {
  m_localTowns.clear();
  Vision::Game.FreeRemovedEntities();

  // What the town's storage buildings hold on average (capped); -1 when it has none.
  // Ruins count as buildings holding nothing.
  int storages = 0, stored = 0;
  for (BuildingBaseEntity* building : SceneBuildings()) {
    if (!building->Components<DestructableBuildingComponent>()) continue;
    StorageComponentProto* storage = building->Components<StorageComponentProto>();
    if (!storage) continue;
    ++storages;
    if (building->IsAlive()) stored += (int)storage->GetCollectableCount();
  }
  // For example, three storages, two of them alive holding 4 and 7, give 11 / 3 = 3 with integer
  // division. Thirty items across three storages would give 10, which is capped to 5.
  const int storedAverage = storages > 0 ? std::min(stored / storages, kMaxAverageItems) : -1;
  if (m_currentTown.town) m_currentTown.town->SetScriptValue("iCurrentItemsInBuilding", storedAverage);

  // The moored ship is removed from the scene; SetPlayerShip builds a new one on the next landing.
  if (m_pPlayerShip) m_pPlayerShip->Remove();
  m_pPlayerShip = nullptr;

  SaveState(m_currentTown.name);
  ResetCurrentTown();
  FogOfWarManager::GetInstance()->SetEnabled(false);
}

void TownManager::SetPlayerShip(ShipStats* stats) {
  if (!stats) return;
  // A zero harbour position means no marker was recorded, so no ship is placed.
  if (m_vHarbourPosition.x == 0.0f && m_vHarbourPosition.y == 0.0f && m_vHarbourPosition.z == 0.0f) return;
  // Any earlier moored ship is removed first, so at most one exists through this pointer.
  if (m_pPlayerShip) m_pPlayerShip->Remove();
  m_pPlayerShip = ShipFactory::GetInstance()->CreateShip(kMooredShipKey, stats->GetScript().AsChar(), m_vHarbourPosition,
                                                         m_vHarbourOrientation, 0, stats->GetUniqueID(), false);
  if (!m_pPlayerShip) return;
  m_pPlayerShip->ChangeColorScheme(stats->GetColorScheme());
  // The ship is flagged not to be saved.
  m_pPlayerShip->SetSave(false);
}

// ---- the world stream ----------------------------------------------------------------

void TownManager::MoorPlayerShipForTown(ShipEntity* ship) {
  // Places the player's ship outside the town it is entering, facing away from the town, stopped
  // and with its sails off. WriteWorld calls this so the saved world map has the ship waiting
  // there.
  GameManager* game = GameManager::GetInstance();
  // The town it goes ashore in; a teleport's town need not have been the nearest.
  TownEntity* town = game->GetTownBeingEntered();
  if (!town) town = game->GetNearestTown();
  if (town) {
    VisVector_cl from = town->GetPosition();
    VisVector_cl to = ship->GetPosition();
    // Both points are flattened to z = 0, so the direction and the distance are measured in the
    // horizontal plane.
    from.z = to.z = 0.0f;
    VisMatrix3x3_cl rotation;
    VisMath_cl::MatrixLookAt(rotation, from, to, VisVector_cl(0, 0, 1));
    // Outside the town's entering distance, so that the world map it comes back to
    // does not take it in again.
    const float away = std::max(from.GetDistance2D(to) + kMooringDistance, game->GetTownLeavingDistance(town));
    // The ship is placed along column 0 of the look-at rotation, the same rotation it is given as
    // its heading.
    VisVector_cl moored = from + rotation.GetColumn(0) * away;
    moored.z = 0.0f;
    moored.w = 1.0f;
    ship->SetRotationMatrix(rotation);
    ship->SetPosition(moored);
    if (IVisPhysicsObject_cl* body = ship->GetPhysicsObject()) {
      body->SetRotationMatrix(rotation);
      body->SetPosition(moored);
    }
  }
  ShipMovementComponent* movement = ship->Components<ShipMovementComponent>();
  if (movement) {
    movement->SetTurnSpeed(0.0f);
    movement->SetSpeedWithCurrentSails(0.0f);
    // The yaw becomes both the current heading and the wrapped target heading, so the ship has no
    // turn left to make.
    float yaw = ship->GetOrientation().x;
    movement->MessageFunction(VIS_MSG_USER_SHIP_SETCURRENTHEADING, (INT_PTR)&yaw, 0);
    movement->SetTargetHeading(MathTools::WrapAngle(yaw));
  }
  // The sails-off message is sent even when no town was found.
  Vision::Game.SendMsg(ship, VIS_MSG_USER_SHIP_NOSAILS);
  // Moored at a town the ship lies still with its sails furled until it is ordered
  // off: drifting under bare masts it would turn too slowly to come back.
  if (movement && town) {
    movement->SetSpeedWithCurrentSails(0.0f);
    movement->SetCurrentSpeed(0.0f);
  }
  // Records the current town's name as the ship's location.
  ship->GetStats()->SetLocation(m_currentTown.name.AsChar());
}

// Ships are not written as objects: their stats keep position, orientation and components, and the
// player's own ship is moored first. Cameras and saved entities with serialize type 0 are written
// whole; other saved BaseEntities become records. Anything else is skipped.
void TownManager::WriteWorld(VArchive& ar) {
  const Nation* own = GameManager::GetInstance()->GetPlayerNation();
  std::vector<BaseEntity*> records;
  std::vector<VisBaseEntity_cl*> objects;  // whole entities and cameras, in scene order
  for (VisBaseEntity_cl* e : Vision::Game.GetEntities()) {
    if (!e || e->IsMarkedRemoved()) continue;
    if (e->IsOfType(ShipEntity::GetClassTypeId()) && static_cast<ShipEntity*>(e)->GetStats()) {
      // Ships live on in their records and are made again from them.
      ShipEntity* ship = static_cast<ShipEntity*>(e);
      if (own && ship->GetNation() == own->GetNationId() && ship->GetStats()->IsPlayerShip()) MoorPlayerShipForTown(ship);
      ship->GetStats()->SetSavedPosition(ship->GetPosition());
      ship->GetStats()->SetSavedOrientation(ship->GetOrientation());
      ShipFactory::GetInstance()->SaveShipComponents(ship);
      continue;
    }
    if (e->IsOfType(CameraEntity_cl::GetClassTypeId())) {
      objects.push_back(e);
      continue;
    }
    if (!e->IsOfType(BaseEntity::GetClassTypeId())) continue;
    BaseEntity* entity = static_cast<BaseEntity*>(e);
    if (!entity->GetSave()) continue;
    if (entity->GetSerializeType() != 0)
      records.push_back(entity);
    else
      objects.push_back(entity);
  }

  // Layout: "ARCH", archive version, engine time, the records and objects, then "EOA" as the end
  // tag.
  ar << "ARCH" << Vision::GetArchiveVersion() << Vision::Timer.GetTime();
  save_file::WriteEntityRecords(ar, records, objects, save_file::ModelPathRule::kWorldState);
  ar << "EOA";
}

void TownManager::SaveWorldState() {
  // The stream is created on first use and kept until Reset.
  if (!m_spWorldStream) m_spWorldStream = new SerializableStream(kWorldStreamName);
  IVFileOutStream* out = m_spWorldStream->Create(kTownArchive);
  if (!out) return;
  {
    VArchive ar(kTownArchive, out);
    WriteWorld(ar);
    // A failed archive marks the stream incomplete instead of discarding what was written.
    if (!ar.IsOK()) m_spWorldStream->MarkIncomplete();
    ar.Close();
  }
  out->Close();
}

// With apply false this is a trial parse. Records are read but not created, and objects the
// archive makes are removed again. It returns true only when the end tag follows the last object.
bool TownManager::ReadWorld(VArchive& ar, bool apply) {
  if (!SaveGameManagerProto::CheckArchiveStartTag(ar)) return false;
  int version = 0, recordCount = 0, objectCount = 0;
  float time = 0.0f;
  ar >> version;
  ar.SetLoadingVersion(version);
  if (!ar.IsOK() || !Vision::IsValidArchive(version)) return false;
  ar >> time;
  // Each count is checked against the bytes left, at 56 bytes per record and 8 per object, before
  // any loop uses it.
  if (!ArchiveLimits::ReadCount(ar, recordCount, kMinRecordBytes) || !ArchiveLimits::ReadCount(ar, objectCount, 8))
    return false;

  if (apply) {
    // The world is cleared only in the applying pass, which LoadWorldState runs only after a trial
    // read succeeded.
    SaveGameManagerProto::GetInstance()->ClearWorld();
    // The saved clock goes through ValueRanges::Saved before it is set.
    Vision::Timer.SetTime(ValueRanges::Saved(time, ValueRanges::kClock, "Town world state", "engine time"));
  }
  for (int i = 0; i < recordCount && ar.IsOK(); ++i) {
    VString className, key, model, params;
    VisVector_cl position, orientation;
    int accuracy = 0;
    // A string that fails its length check stops the record loop; the records created so far stay.
    if (!ArchiveLimits::ReadString(ar, className, kMaxRecordText) || !ArchiveLimits::ReadString(ar, key, kMaxRecordText))
      break;
    ar >> position >> orientation >> accuracy;
    if (!ArchiveLimits::ReadString(ar, model, kMaxRecordText) || !ArchiveLimits::ReadString(ar, params, kMaxRecordText))
      break;
    if (!apply) continue;
    // An empty model name is passed as null rather than as an empty path.
    VisBaseEntity_cl* e = Vision::Game.CreateEntity(className.AsChar(), position, model.IsEmpty() ? nullptr : model.AsChar(),
                                                    params.AsChar());
    if (!e) continue;
    e->SetTraceAccuracy((VisTraceAccuracy_e)accuracy);
    e->SetOrientation(orientation);
    e->SetEntityKey(key.AsChar());
  }

  std::vector<VisBaseEntity_cl*> read;
  for (int i = 0; i < objectCount && ar.IsOK(); ++i) {
    int tag = 0;
    ar >> tag;
    // An unknown tag is skipped without reading an object.
    if (tag != kTagEntity && tag != kTagCamera) continue;
    VTypedObject* obj =
        ar.ReadObject(tag == kTagCamera ? CameraEntity_cl::GetClassTypeId() : VisBaseEntity_cl::GetClassTypeId());
    if (!obj) continue;
    VisBaseEntity_cl* e = static_cast<VisBaseEntity_cl*>(obj);
    read.push_back(e);
    // A read camera becomes the view, and the sound listener follows it.
    if (apply && tag == kTagCamera) {
      Vision::Camera.AttachToEntity(e, VisVector_cl(0, 0, 0));
      VSoundManager::GlobalManager().SetListenerCamera(&Vision::Camera);
    }
  }
  const bool whole = ar.IsOK() && SaveGameManagerProto::CheckArchiveEndTag(ar) && ar.IsOK();

  // Every entity the archive made, nested ones included.
  std::set<VisBaseEntity_cl*> made(read.begin(), read.end());
  for (VTypedObject* obj : ar.GetLoadedObjects())
    if (obj && obj->IsOfType(VisBaseEntity_cl::GetClassTypeId())) made.insert(static_cast<VisBaseEntity_cl*>(obj));
  // In the trial pass everything the archive made is removed, nested entities included, so it
  // leaves no trace.
  if (!apply) {
    for (VisBaseEntity_cl* e : made) e->Remove();
    return whole;
  }
  // Deserialization callbacks run only after every object is read, so references between the read
  // entities are in place.
  for (VisBaseEntity_cl* e : made)
    if (!e->IsMarkedRemoved() && e->WantsDeserializationCallback(ar.GetSerializationContext()))
      e->OnDeserializationCallback(nullptr);
  return whole;
}

void TownManager::LoadWorldState() {
  if (!m_spWorldStream) m_spWorldStream = new SerializableStream(kWorldStreamName);
  // A trial read first: a damaged stream must not leave the world half cleared, so
  // the world is only emptied once the whole stream has been read back.
  bool whole = false;
  if (IVFileInStream* in = m_spWorldStream->Open(kWorldArchive)) {
    {
      VArchive ar(kWorldArchive, in);
      whole = ReadWorld(ar, false);
      ar.Close();
    }
    in->Close();
  } else {
    // With no saved world the scene stays as it was built.
    return;
  }
  if (!whole) {
    Vision::Error.Warning("TownManager::LoadWorldState(): the world stream is damaged; the world map stays as its scene built it");
    return;
  }
  if (IVFileInStream* in = m_spWorldStream->Open(kWorldArchive)) {
    {
      VArchive ar(kWorldArchive, in);
      if (!ReadWorld(ar, true)) Vision::Error.Warning("TownManager::LoadWorldState(): the world stream failed on its second read");
      ar.Close();
    }
    in->Close();
  }
}

// ---- town streams ---------------------------------------------------------------------

SerializableStream* TownManager::FindTownStream(const VString& name) const {
  // A linear search by name that returns the first stream matching it.
  for (const VSmartPtr<SerializableStream>& stream : m_townStreams)
    if (name == stream->GetName()) return stream.GetPtr();
  return nullptr;
}

SerializableStream* TownManager::GetOrCreateTownStream(const VString& name) {
  if (SerializableStream* stream = FindTownStream(name)) return stream;
  // The new stream is owned by the smart pointer stored in m_townStreams.
  m_townStreams.emplace_back(new SerializableStream(name.AsChar()));
  return m_townStreams.back().GetPtr();
}

void TownManager::SaveState(const VString& sceneName) {
  // No scene name means there is no stream to write.
  if (sceneName.IsEmpty()) return;
  IVFileOutStream* out = GetOrCreateTownStream(sceneName)->Create(kWorldArchive);
  if (!out) return;
  {
    VArchive ar(kWorldArchive, out);
    const std::vector<BuildingBaseEntity*> buildings = SceneBuildings();
    // Layout: "ARCH", archive version, building count, each building object, then "EOA".
    ar << "ARCH" << Vision::GetArchiveVersion() << (int)buildings.size();
    for (BuildingBaseEntity* building : buildings) {
      // The units it sent out stay behind with the scene.
      if (auto* spawner = building->Components<SpawnerBaseComponent>()) spawner->ClearSpawnedUnits();
      ar.WriteObject(building);
    }
    ar << "EOA";
    // The second lookup finds the stream created above rather than making a new one.
    if (!ar.IsOK()) GetOrCreateTownStream(sceneName)->MarkIncomplete();
    ar.Close();
  }
  out->Close();
}

void TownManager::LoadState(const VString& sceneName) {
  if (sceneName.IsEmpty()) return;
  // A scene with no saved stream keeps the buildings its file made.
  SerializableStream* stream = FindTownStream(sceneName);
  IVFileInStream* in = stream ? stream->Open(kTownArchive) : nullptr;
  if (!in) return;
  {
    VArchive ar(kTownArchive, in);
    if (SaveGameManagerProto::CheckArchiveStartTag(ar)) {
      int version = 0, count = 0;
      ar >> version;
      ar.SetLoadingVersion(version);
      // The count is checked at 4 bytes per building against the bytes left in the stream.
      if (!ar.IsOK() || !Vision::IsValidArchive(version) || !ArchiveLimits::ReadCount(ar, count, kMinBuildingBytes)) {
        Vision::Error.Warning("TownManager::LoadState(%s): damaged town stream; the scene stays as its file built it",
                              sceneName.AsChar());
      } else {
        ReadBuildings(ar, count, sceneName);
      }
    }
    ar.Close();
  }
  in->Close();
}

// The saved buildings take the place of the scene's own only once the whole stream has
// been read; a damaged one leaves the scene's buildings and takes back what it made.
void TownManager::ReadBuildings(VArchive& ar, int count, const VString& sceneName) {
  // Taken before any object is read, so only the scene's original buildings are candidates for
  // removal.
  const std::vector<BuildingBaseEntity*> standing = SceneBuildings();
  int read = 0;
  for (int i = 0; i < count && ar.IsOK(); ++i)
    if (ar.ReadObject(BuildingBaseEntity::GetClassTypeId())) ++read;
  // The stream counts as whole only if every object was read and the end tag follows them.
  const bool whole = ar.IsOK() && read == count && SaveGameManagerProto::CheckArchiveEndTag(ar) && ar.IsOK();

  std::set<VisBaseEntity_cl*> made;
  for (VTypedObject* obj : ar.GetLoadedObjects())
    if (obj && obj->IsOfType(VisBaseEntity_cl::GetClassTypeId())) made.insert(static_cast<VisBaseEntity_cl*>(obj));
  if (!whole) {
    Vision::Error.Warning("TownManager::LoadState(%s): the town stream is damaged; the scene stays as its file built it",
                          sceneName.AsChar());
    for (VisBaseEntity_cl* e : made)
      if (!e->IsMarkedRemoved()) e->Remove();
    Vision::Game.FreeRemovedEntities();
    return;
  }
  // The scene's own buildings are removed only when the stream made no building to take their
  // place.
  for (BuildingBaseEntity* building : standing)
    if (!made.count(building) && !building->IsMarkedRemoved()) building->Remove();
  // Removed buildings are freed before the callbacks, so the callbacks see only the new buildings.
  Vision::Game.FreeRemovedEntities();
  for (VisBaseEntity_cl* e : made)
    if (!e->IsMarkedRemoved() && e->WantsDeserializationCallback(ar.GetSerializationContext()))
      e->OnDeserializationCallback(nullptr);
}

// ---- save-game block ------------------------------------------------------------------

bool TownManager::SerializeX(VArchive& ar) {
  // Save layout: block header with version 3, stream count, each stream, town count, then each
  // town object.
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kManagerVersion);
    ar << (unsigned int)m_townStreams.size();
    for (const VSmartPtr<SerializableStream>& stream : m_townStreams) stream->SerializeX(ar);
    ar << (int)m_worldTowns.size();
    for (TownEntity* town : m_worldTowns) ar.WriteObject(town);
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }

  // Everything is read into locals and assigned only after block.End succeeds, so a failed read
  // leaves the manager unchanged. Block version 2 adds the streams and version 3 the towns.
  SavedBlockReader block(ar, "TownManager", kManagerVersion);
  if (!block.IsOpen()) return false;
  std::vector<VSmartPtr<SerializableStream>> streams;
  std::vector<TownEntity*> towns;
  if (block.Has(2)) {
    unsigned int count = 0;
    ar >> count;
    // For example, 1000 streams need at least 24000 bytes remaining, or the count is rejected
    // before any stream is allocated.
    if (!ar.IsOK() || (int64_t)count * kMinStreamBlockBytes > ar.GetRemaining()) return block.Fail("stream count");
    for (unsigned int i = 0; i < count; ++i) {
      VSmartPtr<SerializableStream> stream = new SerializableStream("");
      if (!stream->SerializeX(ar)) return block.Fail();
      streams.push_back(stream);
    }
  }
  if (block.Has(3)) {
    int count = 0;
    if (!ArchiveLimits::ReadCount(ar, count, 4)) return block.Fail("town count");
    for (int i = 0; i < count; ++i) {
      TownEntity* town = nullptr;
      ar >> town;
      if (!ar.IsOK()) return block.Fail();
      // Null towns are skipped, so the list can come out shorter than the saved count.
      if (town) towns.push_back(town);
    }
  }
  if (!block.End()) return false;
  if (block.Has(2)) m_townStreams = std::move(streams);
  if (block.Has(3)) {
    m_worldTowns = std::move(towns);
    // The read towns stand in for the zone's: like them they outlast the world map
    // while the player is in a town.
    if (m_pTownsZone)
      for (TownEntity* town : m_worldTowns) m_pTownsZone->AdoptEntity(town);
  }
  return true;
}

// Both operators just call SerializeX, which takes its direction from ar.IsSaving; its result is
// discarded.
VArchive& operator<<(VArchive& ar, TownManager& manager) {
  manager.SerializeX(ar);
  return ar;
}

VArchive& operator>>(VArchive& ar, TownManager& manager) {
  manager.SerializeX(ar);
  return ar;
}

// ---- town queries ---------------------------------------------------------------------

TownEntity* TownManager::GetRandomTown(int nation) {
  const int count = (int)m_worldTowns.size();
  if (count == 0) return nullptr;
  // A nation of -1 takes any world town with one draw.
  if (nation == -1) return m_worldTowns[(size_t)MathTools::RandomInt(count)];
  // Draws with replacement. A nation owning 1 of 10 towns misses all 100 draws with a chance of
  // 0.9^100, about 2.7e-5.
  for (int draw = 0; draw < kRandomTownDraws; ++draw) {
    TownEntity* town = m_worldTowns[(size_t)MathTools::RandomInt(count)];
    if (town->GetNation() == nation) return town;
  }
  return nullptr;
}

// Appends matching towns without clearing out; a nation of -1 matches every world town.
void TownManager::CollectTowns(DynArray_cl<TownEntity*>* out, int nation) const {
  if (!out) return;
  for (TownEntity* town : m_worldTowns)
    if (nation == -1 || town->GetNation() == nation) AppendTo(out, town);
}

void TownManager::GetTownsWithinRange(const VisVector_cl& pos, float range, DynArray_cl<TownEntity*>* out) const {
  if (!out) return;
  for (TownEntity* town : m_worldTowns)
    if (MathTools::DistanceBetweenVectorsSquared(pos, town->GetPosition()) <= range * range) AppendTo(out, town);
}

TownEntity* TownManager::GetNearestTown(const VisVector_cl& pos, float range) const {
  // Location 1 searches the land scene's local towns by distance to their bounding box; any other
  // location searches the world towns by distance to their centre.
  const bool onLand = GameManager::HasInstance() && GameManager::GetInstance()->GetLocation() == 1;
  float best = range * range;
  TownEntity* nearest = nullptr;
  for (TownEntity* town : onLand ? m_localTowns : m_worldTowns) {
    if (!onLand && town->IsMarkedRemoved()) continue;
    const float d = onLand ? MathTools::DistanceToEntityBoundingBoxSquared(pos, town)
                           : MathTools::DistanceBetweenVectorsSquared(pos, town->GetPosition());
    // A strict comparison, so a town exactly at the range limit is not returned, unlike in
    // GetTownsWithinRange.
    if (d < best) {
      best = d;
      nearest = town;
    }
  }
  return nearest;
}

StrongholdEntity* TownManager::GetNearestStronghold(const VisVector_cl& pos, bool accessibleOnly) const {
  float best = kStrongholdSearchStart;
  StrongholdEntity* nearest = nullptr;
  for (TownEntity* town : m_worldTowns) {
    if (!town->IsOfType(StrongholdEntity::GetClassTypeId()) || town->IsMarkedRemoved()) continue;
    // With accessibleOnly set, strongholds that are not accessible are skipped even when they are
    // nearer.
    if (accessibleOnly && !town->IsAccessible()) continue;
    const float d = MathTools::DistanceBetweenVectorsSquared(pos, town->GetPosition());
    if (d < best) {
      best = d;
      nearest = static_cast<StrongholdEntity*>(town);
    }
  }
  return nearest;
}

void TownManager::HideTownEntites() {
  // A visible bitmask of zero hides a town in every view; ShowTownEntites restores all bits.
  for (TownEntity* town : m_worldTowns) town->SetVisibleBitmask(0);
}

void TownManager::ShowTownEntites() {
  for (TownEntity* town : m_worldTowns) town->SetVisibleBitmask(0xffffffff);
}

// ---- buildings and collectables --------------------------------------------------------

void TownManager::RespawnBuildings() {
  // Only destructible buildings that are dead are reborn.
  for (BuildingBaseEntity* building : SceneBuildings())
    if (building->Components<DestructableBuildingComponent>() && !building->IsAlive()) building->Reborn();
}

// Restocks live storehouses up to the town script's current item count, capped by its maximum and
// by kMaxItemsInBuilding. The time since the last visit is only printed.
void TownManager::InitBuildings(float timeSinceLastVisit) {
  TownEntity* town = m_currentTown.town;
  float interval = 1e8f;
  int maxItems = 0, currentItems = 0;
  if (town) {
    town->GetScriptValue("fMoneyBarrelBornInterval", interval);
    town->GetScriptValue("iMaxItemsInBuilding", maxItems);
    town->GetScriptValue("iCurrentItemsInBuilding", currentItems);
  }
  // NaN fails the interval test as well. If the script sets none of these values, the default
  // maximum of 0 ends the call here.
  if (maxItems < 1 || !(interval > 0.0f)) return;
  maxItems = std::min(maxItems, kMaxItemsInBuilding);
  currentItems = std::min(currentItems, maxItems);
  // The line tells what the storehouses gained, counted as it is stored.
  int restocked = 0;
  if (currentItems >= 1) {
    for (BuildingBaseEntity* building : SceneBuildings()) {
      DestructableBuildingComponent* destructable = building->Components<DestructableBuildingComponent>();
      StorageComponentProto* storage = building->Components<StorageComponentProto>();
      if (!destructable || !storage || !building->IsAlive()) continue;
      const int held = (int)storage->GetCollectableCount();
      if (held >= maxItems) continue;
      // For example, a maximum of 30 is cut to 20 and a current count of 7 is kept. A storehouse
      // holding 3 then gets 4 AddDropItem calls, while one holding 7 or more gets none.
      for (int i = held; i < currentItems; ++i) destructable->AddDropItem();
      // Counts the actual growth of the storage, which can differ from the number of calls made.
      restocked += std::max((int)storage->GetCollectableCount() - held, 0);
    }
  }
  Vision::Error.SystemMessage("TownManager::InitBuildings() fTimeSinceLastVisit %.f Interval %.f Max %d => Amount %d",
                              timeSinceLastVisit, interval, maxItems, restocked);
}

void TownManager::SpawnRandomCollectables() {
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  IVScriptInstance* script = scripts ? scripts->GetGameScript() : nullptr;
  if (!script || !script->HasFunction("GetRandomLandCollectableScript")) return;
  Navigation* navigation = GameManager::GetInstance()->GetNavigation();
  // For example, a stored count of 50 runs 20 slots and a negative one runs none.
  const int slots = std::clamp(m_currentTown.maxCollectables, 0, kMaxTownCollectables);
  for (int slot = 0; slot < slots; ++slot) {
    const float r = (float)VRandomInt() / 32767.0f;
    int quality = 1;
    // For r in 0..1, below 0.1 gives quality 3, below 0.2 gives quality 2, above 0.7 leaves the
    // slot empty, and anything else gives quality 1.
    if (r < 0.1f)
      quality = 3;
    else if (r < 0.2f)
      quality = 2;
    else if (r > 0.7f)
      continue;
    VString file;
    // The game script maps the scene type and quality to a collectable script file; a failed call
    // or an empty name skips the slot.
    if (!script->ExecuteFunctionArg("GetRandomLandCollectableScript", "ii>s", m_currentTown.sceneType, quality, &file) ||
        file.IsEmpty())
      continue;
    CollectableEntityTemplate* templ = new CollectableEntityTemplate();
    templ->m_sCollectableScriptFile = file;
    // With no navigation the collectable is placed at the origin.
    templ->m_vPosition = navigation ? navigation->GetAccessibleRandomPosition(false) : VisVector_cl(0, 0, 0);
    templ->m_vOrientation = VisVector_cl((float)VRandomInt() / 32767.0f * 360.0f, 0, 0);
    Vision::Game.CreateEntity(*templ);
    // The template is used only to create the entity and is deleted right after.
    delete templ;
  }
}
