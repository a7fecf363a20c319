// Writing a save game: the file's fields and records, the managers' blocks, and the
// safe replacement of the slot's file (temporary file, checked writes, fsync, rename).
#include "Managers/SaveGameManager.h"

#include "Managers/AchievementManager.h"
#include "Managers/ArtifactManager.h"
#include "Managers/BattleManager.h"
#include "Managers/GameContentManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/LandRadarManager.h"
#include "Managers/SaveGameFile.h"
#include "Managers/TownManager.h"
#include "Managers/TutorialManager.h"
#include "Missions/MissionManager.h"
#include "core/BaseEntity.h"
#include "core/GameManager.h"
#include "core/VisMainApp.h"
#include "entities/CameraEntity.h"
#include "entities/Nation.h"
#include "entities/ShipEntity.h"
#include "gui/GUIManager.h"
#include "util/ArchiveLimits.h"

#include "engine/Vision.h"
#include "engine/base/VArchive.h"
#include "engine/base/VisError.h"
#include "engine/base/VisTimer.h"

#include <cstring>
#include <vector>

namespace {

// What the program calls itself in every file it writes.
const char* const kProgramVersion = "1,0,2,7542";
const char* const kBuildDate = "2011/08/06 02:17:32";

}  // namespace

// SaveGame triggers this only after the slot's file is committed.
VCallback SaveGameManagerProto::OnAfterSave;
VCallback SaveGameManagerProto::OnBeforeLoad;

namespace save_file {

namespace {
// The model path as a record stores it (see ModelPathRule); none without a model.
const char* RecordModelPath(const char* file, ModelPathRule rule) {
  // No mesh file name gives a null model path.
  if (!file || !file[0]) return nullptr;
  if (file[0] != '\\' && file[0] != '/') return file;
  // With kSaveGame, "\\models\\a.model" has 'm' second, so it loses its leading backslash and
  // becomes "models\\a.model"; a doubled leading backslash is kept. The other rule keeps a path
  // only when its first two characters are both backslashes, so "/\\x" is kept under kSaveGame but
  // trimmed otherwise.
  const bool kept = rule == ModelPathRule::kSaveGame ? file[1] == '\\' : file[0] == '\\' && file[1] == '\\';
  return kept ? file : file + 1;
}
}  // namespace

// Writes both counts, then each record's class name, key, position, orientation, trace accuracy,
// model path and variables. After that come a tag and the whole object for each object. The world
// rule uses kMaxWorldRecordText for class names too; the block name only labels WriteString's
// messages.
void WriteEntityRecords(VArchive& ar, const std::vector<BaseEntity*>& records,
                        const std::vector<VisBaseEntity_cl*>& objects, ModelPathRule rule) {
  SaveGameManagerProto* saves = SaveGameManagerProto::GetInstance();
  const bool world = rule == ModelPathRule::kWorldState;
  const int maxClass = world ? kMaxWorldRecordText : kMaxClassName;
  const int maxText = world ? kMaxWorldRecordText : kMaxRecordText;
  const char* const block = world ? "Town world state" : "Save game";
  ar << (int)records.size() << (int)objects.size();
  for (BaseEntity* e : records) {
    ArchiveLimits::WriteString(ar, e->GetClassTypeName(), maxClass, block, "record's class name");
    ArchiveLimits::WriteString(ar, VString(e->GetEntityKey()), maxText, block, "record's key");
    ar << e->GetPosition() << e->GetOrientation() << (int)e->GetTraceAccuracy();
    ArchiveLimits::WriteString(ar, RecordModelPath(e->GetMeshFileName(), rule), maxText, block, "record's model");
    ArchiveLimits::WriteString(ar, saves->GetEntityParameters(e), maxText, block, "record's variables");
  }
  for (VisBaseEntity_cl* e : objects) {
    // The tag precedes each object so a reader can tell a camera from another entity before
    // reading it.
    ar << (e->IsOfType(CameraEntity_cl::GetClassTypeId()) ? kTagCamera : kTagEntity);
    ar.WriteObject(e);
  }
}

// Writes, in the order a reader must follow: "ARCH", the archive version and the save version as
// one char. Then come three header texts (date, tracked mission name or empty, save info) and the
// hero. These are followed by both version strings, timer and world time, the nations and the
// entities. The managers' blocks, the highest DLC level passed and "EOA" close the file.
void WriteGame(VArchive& ar) {
  SaveGameManagerProto* saves = SaveGameManagerProto::GetInstance();
  GameManager* game = GameManager::GetInstance();
  MissionManager& missions = MissionManager::GlobalManager();
  const MissionData* tracked = missions.GetTrackedMissionData();
  // Zero when there is no GUI manager.
  const int hero = GUIManager::HasInstance() ? GUIManager::GetInstance()->GetSelectedPlayerCharacter() : 0;

  ar << "ARCH" << Vision::GetArchiveVersion() << (char)SaveGameManagerProto::kSaveVersion;
  for (const VString& text : {saves->GetDateString(), tracked ? tracked->name : VString(), saves->GetSaveInfoString()})
    ArchiveLimits::WriteString(ar, text, kMaxHeaderText, "Save game", "header text");
  ar << hero;
  ar << kProgramVersion << kBuildDate;
  ar << Vision::Timer.GetTime() << game->GetWorldTime();

  // Every nation slot writes a block; an empty slot writes a placeholder nation, so the count
  // written matches the blocks that follow.
  const unsigned nations = game->GetNationCount();
  ar << nations;
  for (unsigned i = 0; i < nations; ++i) {
    Nation* nation = game->GetNation(i);
    if (nation) {
      nation->SerializeX(ar);
    } else {
      Nation(0, "None").SerializeX(ar);
    }
  }

  // Entities as records (made again from their class and variables) or as whole
  // objects; ships live on in their records of the session, cameras as objects.
  std::vector<BaseEntity*> records;
  std::vector<VisBaseEntity_cl*> objects;
  for (VisBaseEntity_cl* e : Vision::Game.GetEntities()) {
    if (!e || e->IsMarkedRemoved()) continue;
    // Saved BaseEntities with serialize type 1 become records; other saved ones become objects,
    // except ships. Cameras that are not BaseEntities become objects, and any other entity is not
    // written.
    if (e->IsOfType(BaseEntity::GetClassTypeId())) {
      BaseEntity* entity = static_cast<BaseEntity*>(e);
      if (!entity->GetSave()) continue;
      if (entity->GetSerializeType() == 1)
        records.push_back(entity);
      else if (!e->IsOfType(ShipEntity::GetClassTypeId()))
        objects.push_back(e);
    } else if (e->IsOfType(CameraEntity_cl::GetClassTypeId())) {
      objects.push_back(e);
    }
  }
  WriteEntityRecords(ar, records, objects);

  // The manager blocks follow in a fixed order that reading must match.
  TownManager::GetInstance()->SerializeX(ar);
  missions.SerializeX(ar);
  GameSessionManager::GetInstance()->SerializeX(ar);
  BattleManager::GetInstance()->SerializeX(ar);
  LandRadarManager::GetInstance()->SerializeX(ar);
  GameContentManager::GetInstance()->SerializeX(ar);
  TutorialManager::GetInstance()->SerializeX(ar);
  ar << saves->GetHighestDlcLevelPassed();
  ArtifactManager::GetInstance()->SerializeX(ar);
  AchievementManager::GetInstance()->SerializeX(ar);
  ar << "EOA";
}

}  // namespace save_file

// Fetches physics results so positions are current, fires OnBeforeSave, then writes the whole game
// into memory. Returns an empty vector when the archive reports a failure.
std::vector<uint8_t> SaveGameManagerProto::WriteSaveGameBytes() {
  if (VisMainApp::HasInstance()) VisMainApp::GetInstance()->FetchPhysicsResults();
  OnBeforeSave.TriggerCallbacks();
  VSmartPtr<VMemoryStream> memory = new VMemoryStream("<savegame>");
  VMemoryOutStream* out = new VMemoryOutStream(memory);
  bool ok = false;
  {
    // The archive lives in its own scope, so it is closed before its output stream is.
    VArchive ar("<savegame>", out, Vision::File.GetManager(), 4096);
    save_file::WriteGame(ar);
    ok = ar.IsOK();
    ar.Close();
  }
  out->Close();
  // An empty result is SaveGame's sign of failure, and the slot's file is then left untouched.
  if (!ok) return {};
  return memory->GetBuffer();
}

// Returns 1 on success and 0 otherwise; slots run from 1 to kSlotCount. Only after the commit does
// it record the save time, write the preview and fire OnAfterSave.
int SaveGameManagerProto::SaveGame(int slot) {
  if (slot < 1 || slot > kSlotCount) return 0;
  if (VisMainApp::HasInstance()) VisMainApp::GetInstance()->FetchPhysicsResults();
  char path[V_DOCUMENT_FOLDER_SIZE];
  if (!GetSaveGameFile(path, slot)) {
    Vision::Error.Warning("SaveGame(%d): no folder for the save games", slot);
    return 0;
  }
  // The preview uses the same base path with ".jpg".
  strcat(path, ".gam");
  // The file is made before anything is announced: a slot that cannot be written
  // triggers no callback.
  save_file::AtomicFile file(path);
  if (!file.Open()) {
    Vision::Error.Warning("SaveGame(%d): \"%s\" cannot be written: %s", slot, path, file.GetError());
    return 0;
  }
  const std::vector<uint8_t> bytes = WriteSaveGameBytes();
  if (bytes.empty()) {
    Vision::Error.Warning("SaveGame(%d): the game could not be written", slot);
    return 0;
  }
  if (!file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
    Vision::Error.Warning("SaveGame(%d): \"%s\" cannot be written: %s; the slot keeps its old file", slot, path,
                          file.GetError());
    return 0;
  }
  Vision::Error.SystemMessage("SaveGame(%d): %u bytes written to \"%s\"", slot, (unsigned)bytes.size(), path);
  // Recorded only after a committed write, so the time counts from the last file actually saved.
  m_dLastSaveTime = Vision::Timer.GetTimeD();
  SaveThumbnail(m_slots[slot - 1]);
  OnAfterSave.TriggerCallbacks();
  return 1;
}

float SaveGameManagerProto::GetSecondsSinceLastSave() const {
  const double now = Vision::Timer.GetTimeD();
  if (m_dLastSaveTime < 0.0 || now < m_dLastSaveTime) return -1.0f;
  return (float)(now - m_dLastSaveTime);
}

void SaveGameManagerProto::AutoSave() {
  // Cleared before the attempt, so a failed autosave is not retried through this flag. Autosaves
  // always use the last slot, kSlotCount.
  m_bAutoSaveRequested = false;
  // Nobody else is there to tell the player.
  if (!SaveGame(kSlotCount) && GUIManager::HasInstance())
    GUIManager::GetInstance()->ShowMessage("str_SAVE_GAME_FAILED", kFailureNoticeSeconds, kFailureNoticeFade);
}
