// Mission manager: catalogues, ongoing missions and their scene hooks.
#include "Missions/MissionManager.h"

#include "Managers/RadarManager.h"
#include "Managers/SaveGameManager.h"
#include "Missions/BaseMissionProto.h"
#include "core/GameManager.h"
#include "entities/Nation.h"
#include "gui/FrameToolBar.h"
#include "gui/GUIManager.h"
#include "util/Amounts.h"

#include "engine/base/VArchive.h"

#include "engine/Vision.h"
#include "engine/base/VisError.h"

#include <CEGUI/Window.h>
#include "engine/core/VisCallbacks.h"

#include <algorithm>
#include <set>

namespace {
// The one global instance that GlobalManager returns; it is built during static initialisation.
MissionManager g_MissionManager;

// "ARCH" and version, id, nation, three empty strings, two flags, a null
// reference, "EOA": no row takes fewer bytes.
const int64_t kSmallestRowBytes = 8 + 1 + 4 + 4 + 3 * 4 + 2 + 4 + 7;

const char* const kMissionsScript = "scripts\\Missions\\MissionsScript.lua";
// InitializeMissions runs these in this order, after the missions script has been loaded.
const char* const kCatalogueScripts[] = {"scripts\\Missions\\StoryLineMissions.lua",
                                         "scripts\\Missions\\FactionMissions.lua", "scripts\\Missions\\SideQuests.lua"};
}  // namespace

MissionManager& MissionManager::GlobalManager() { return g_MissionManager; }

// Update runs at the start of every scene update. DeregisterCallbacks also deletes the ongoing
// mission objects and drops the reference to the missions script.
void MissionManager::RegisterCallbacks() {
  Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this);
  Vision::Callbacks.OnWorldDeInit.RegisterCallback(this);
}

void MissionManager::DeregisterCallbacks() {
  Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
  Vision::Callbacks.OnWorldDeInit.DeregisterCallback(this);
  UnloadMissionScripts();
  ForgetMissionsScript();
}

void MissionManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data) return;
  if (data->m_pSender == &Vision::Callbacks.OnWorldDeInit) {
    // A scene change of the running campaign unloads the world too; the missions
    // belong to the campaign and go on in the next scene. Only a world left by the
    // campaign (no location) takes their objects with it.
    if (!GameManager::HasInstance() || GameManager::GetInstance()->GetLocation() < 0) UnloadMissionScripts();
    return;
  }
  if (data->m_pSender == &Vision::Callbacks.OnUpdateSceneBegin) Update();
}

// The DLC request is cleared before the mission starts. A new request made while
// StartNextDlcMission runs therefore stays set and is handled next frame instead of being wiped.
void MissionManager::Update() {
  if (!m_ongoing.empty()) UpdateMissions();
  if (m_iRequestedDlcLevel > 0) {
    const int level = m_iRequestedDlcLevel;
    m_iRequestedDlcLevel = 0;
    StartNextDlcMission(level);
  }
}

// ---------------------------------------------------------------------------
// Lookups

namespace {

// Linear search for the first row with the id. The pointer it returns points into the vector and
// is invalid once that vector grows or loses rows.
const MissionData* FindRow(const std::vector<MissionData>& list, int id) {
  for (const MissionData& row : list)
    if (row.id == id) return &row;
  return nullptr;
}

// A missing row yields a default-built MissionData, so callers of the Get...ById lookups can't
// tell a missing id from an empty row.
MissionData CopyOrEmpty(const MissionData* row) { return row ? *row : MissionData(); }

// A row without an object (after an unload) never counts as any kind.
bool IsKind(const MissionData& row, const VType* type) { return row.mission && row.mission->IsOfType(type); }

}  // namespace

bool MissionManager::IsMissionOngoing(int id) const { return FindRow(m_ongoing, id) != nullptr; }

MissionData MissionManager::GetStoryMissionById(int id) const { return CopyOrEmpty(FindRow(m_story, id)); }
MissionData MissionManager::GetFactionMissionById(int id) const { return CopyOrEmpty(FindRow(m_faction, id)); }
MissionData MissionManager::GetSideQuestById(int id) const { return CopyOrEmpty(FindRow(m_sideQuests, id)); }
MissionData MissionManager::GetOngoingMissionById(int id) const { return CopyOrEmpty(FindRow(m_ongoing, id)); }
bool MissionManager::StoryMissionByIdExists(int id) const { return FindRow(m_story, id) != nullptr; }
bool MissionManager::FactionMissionByIdExists(int id) const { return FindRow(m_faction, id) != nullptr; }
bool MissionManager::SideQuestByIdExists(int id) const { return FindRow(m_sideQuests, id) != nullptr; }

// A row counts as open only when flagged open, not completed and not already ongoing.
std::vector<MissionData> MissionManager::GetOpenStoryMissions() const {
  std::vector<MissionData> out;
  for (const MissionData& row : m_story)
    if (row.open && !row.completed && !IsMissionOngoing(row.id)) out.push_back(row);
  return out;
}

std::vector<MissionData> MissionManager::GetOpenFactionMissions() const {
  std::vector<MissionData> out;
  for (const MissionData& row : m_faction)
    if (row.open && !row.completed && !IsMissionOngoing(row.id)) out.push_back(row);
  return out;
}

std::vector<MissionData> MissionManager::GetOpenFactionMissions(int nation) const {
  std::vector<MissionData> out;
  for (const MissionData& row : GetOpenFactionMissions())
    if (row.nation == nation) out.push_back(row);
  return out;
}

std::vector<MissionData> MissionManager::GetOpenSideQuests() const {
  std::vector<MissionData> out;
  for (const MissionData& row : m_sideQuests)
    if (row.open && !row.completed && !IsMissionOngoing(row.id)) out.push_back(row);
  return out;
}

// Unlike GetOpenFactionMissions, an ongoing row is included even when its open flag is off.
std::vector<MissionData> MissionManager::GetOpenAndOngoingFactionMissions(int nation) const {
  std::vector<MissionData> out;
  for (const MissionData& row : m_faction)
    if (row.nation == nation && !row.completed && (row.open || IsMissionOngoing(row.id))) out.push_back(row);
  return out;
}

// Returns the first ongoing story mission in list order, or an empty row.
MissionData MissionManager::GetOngoingStoryMission() const {
  for (const MissionData& row : m_ongoing)
    if (IsKind(row, StoryLineMissionProto::GetClassTypeId())) return row;
  return MissionData();
}

std::vector<MissionData> MissionManager::GetOngoingFactionMissions() const {
  std::vector<MissionData> out;
  for (const MissionData& row : m_ongoing)
    if (IsKind(row, FactionMissionProto::GetClassTypeId())) out.push_back(row);
  return out;
}

std::vector<MissionData> MissionManager::GetOngoingSideQuests() const {
  std::vector<MissionData> out;
  for (const MissionData& row : m_ongoing)
    if (IsKind(row, SideQuestProto::GetClassTypeId())) out.push_back(row);
  return out;
}

// ---------------------------------------------------------------------------
// Opening and starting

void MissionManager::OpenStoryMissionById(int id) {
  if (IsMissionOngoing(id)) return;
  // Only the first story row with the id is opened; the faction and side-quest versions below open
  // every row with that id.
  for (MissionData& row : m_story) {
    if (row.id != id) continue;
    row.open = true;
    return;
  }
}

void MissionManager::OpenFactionMissionById(int id) {
  if (IsMissionOngoing(id)) return;
  for (MissionData& row : m_faction)
    if (row.id == id) row.open = true;
}

void MissionManager::OpenSideQuestById(int id) {
  if (IsMissionOngoing(id)) return;
  for (MissionData& row : m_sideQuests)
    if (row.id == id) row.open = true;
}

// The catalogues are searched in order story, faction, side quests. An id found in more than one
// opens only the row in the first catalogue that has it.
void MissionManager::OpenNewMission(int id) {
  if (StoryMissionByIdExists(id))
    OpenStoryMissionById(id);
  else if (FactionMissionByIdExists(id))
    OpenFactionMissionById(id);
  else if (SideQuestByIdExists(id))
    OpenSideQuestById(id);
}

void MissionManager::OpenNewMissions(const std::vector<int>& ids) {
  for (int id : ids) OpenNewMission(id);
}

// Starts the mission as ongoing, with a new object of the kind of the catalogue it was found in.
// The catalogue row's open flag is neither checked nor changed.
void MissionManager::OpenNextMission(int id) {
  if (IsMissionOngoing(id)) return;
  if (const MissionData* row = FindRow(m_story, id))
    AddOngoingStoryMission(*row);
  else if (const MissionData* row = FindRow(m_faction, id))
    AddOngoingFactionMission(*row);
  else if (const MissionData* row = FindRow(m_sideQuests, id))
    AddOngoingSideQuest(*row);
}

namespace {

// The tool bar's new-mission mark (its log button); only while the tool bar is
// there, and with shown also only while it shows.
void MarkNewMission(bool shown) {
  GUIManager* gui = GUIManager::GetInstance();
  FrameToolBar* toolbar = gui->GetToolbar();
  if (!gui->IsInitialized() || !toolbar) return;
  // With shown set, the mark is made only while the tool bar's root window is visible; without it,
  // the tool bar only needs to exist.
  if (shown && !(toolbar->GetRootWindow() && toolbar->GetRootWindow()->isVisible())) return;
  toolbar->NewMission();
}

}  // namespace

// A known id starts the mission. An unknown id starts nothing and only sets the tool bar's
// new-mission mark.
void MissionManager::AddOngoingMissionById(int id) {
  if (IsMissionOngoing(id)) return;
  if (FindRow(m_story, id) || FindRow(m_faction, id) || FindRow(m_sideQuests, id)) {
    OpenNextMission(id);
    return;
  }
  MarkNewMission(false);
}

// Each Add... makes a new object, whose only owner is the ongoing row. RemoveOngoing,
// UnloadMissionScripts or a failed load deletes it.
void MissionManager::AddOngoingStoryMission(const MissionData& row) {
  if (IsMissionOngoing(row.id)) return;
  AddOngoingWithObject(row, new StoryLineMissionProto());
}

void MissionManager::AddOngoingFactionMission(const MissionData& row) {
  if (IsMissionOngoing(row.id)) return;
  AddOngoingWithObject(row, new FactionMissionProto());
}

void MissionManager::AddOngoingSideQuest(const MissionData& row) {
  if (IsMissionOngoing(row.id)) return;
  AddOngoingWithObject(row, new SideQuestProto());
}

// The script is loaded into the object before the row joins the ongoing list.
void MissionManager::AddOngoingWithObject(const MissionData& row, BaseMissionProto* mission) {
  MissionData ongoing = row;
  ongoing.mission = mission;
  mission->LoadScriptInstance(row.script);
  AddOngoingMission(ongoing);
}

void MissionManager::AddOngoingMission(const MissionData& row) {
  // The new row is not among the ongoing ones yet: every mark is cleared and the
  // next frame's pass tracks the first ongoing mission.
  TrackMission(row.id);
  UpdateMissionTracking();
  m_ongoing.push_back(row);
  // The mark is set only while the tool bar is visible.
  MarkNewMission(true);
}

// ---------------------------------------------------------------------------
// Tracking, completion and the per-frame pass

void MissionManager::TrackMission(int id) {
  // Clears the radar's tracking, then marks only the ongoing object with this id as tracked. An id
  // that isn't ongoing leaves none tracked.
  if (RadarManager::HasInstance()) RadarManager::GetInstance()->ResetTracking();
  for (MissionData& row : m_ongoing)
    if (row.mission) row.mission->SetTracking(row.id == id);
}

// Returns the object's m_bTrackThis, or 0 when the id isn't ongoing or its row has no object.
int MissionManager::IsMissionTracked(int id) const {
  const MissionData* row = FindRow(m_ongoing, id);
  return row && row->mission ? row->mission->m_bTrackThis : 0;
}

// Checks the first catalogue holding the id. An id in no catalogue reports true, as if completed.
bool MissionManager::IsMissionCompleted(int id) const {
  for (const std::vector<MissionData>* list : {&m_story, &m_faction, &m_sideQuests})
    if (const MissionData* row = FindRow(*list, id)) return row->completed;
  return true;
}

// True if an ongoing mission other than id is in a conversation. With id -1, every ongoing mission
// is checked.
bool MissionManager::HasMissionStartedConversation(int id) const {
  for (const MissionData& row : m_ongoing)
    if (row.mission && (id == -1 || row.id != id) && row.mission->IsInConversation()) return true;
  return false;
}

// The running total is capped at m_iReputationMaximum (300 after ResetReputationSummary). Example:
// a summary of 290 plus 20 gives 310, which is kept at 300.
void MissionManager::AddSummaryOfMissionReputation(int amount) {
  m_iReputationSummary = Amounts::Add(m_iReputationSummary, amount);
  if (m_iReputationSummary > m_iReputationMaximum) m_iReputationSummary = m_iReputationMaximum;
}

void MissionManager::UpdateMissions() {
  bool anyTracked = false;
  int n = (int)m_ongoing.size();
  for (int i = 0; i < n; ++i) {
    // Rows without an object (after an unload) are left for the load or the
    // campaign's end that follows.
    BaseMissionProto* mission = m_ongoing[i].mission;
    if (!mission) continue;
    if (mission->IsTracked()) anyTracked = true;
    // The row is copied because closing it erases it from m_ongoing and deletes its object.
    // Example: three ongoing and the second completes at i = 1; n becomes min(2, 2) = 2, i becomes
    // 2 and the loop ends, and the former third row now at index 1 waits for next frame.
    const MissionData row = m_ongoing[i];
    if (mission->IsCompleted()) {
      MissionCompleted(row);
    } else if (mission->IsFailed()) {
      MissionFailed(row);
    } else {
      continue;
    }
    // The row that moves into this place is examined in the next frame; the
    // scripts run by the closing may have changed the list as well.
    n = std::min(n - 1, (int)m_ongoing.size());
  }
  // When no ongoing mission is tracked, the first one with an object becomes tracked.
  if (anyTracked) return;
  for (MissionData& row : m_ongoing) {
    if (!row.mission) continue;
    // Asked where its target is at once: the radar and the map point the way from
    // the moment the story moves on, not only after a load.
    BaseMissionProto* tracked = row.mission;
    tracked->SetTracking(true);
    tracked->CallScriptFunction("UpdateTracking");
    break;
  }
}

// Closes the catalogue row of the mission's kind. A faction mission also gives its nation the
// reward and opens the mansion. RemoveOngoing then deletes the object, so mission must not be used
// after it. Last, the missions script's UpdateMissions runs and may open or start missions.
void MissionManager::MissionCompleted(const MissionData& row) {
  BaseMissionProto* mission = row.mission;
  if (!mission) return;
  if (mission->IsTracked() && RadarManager::HasInstance()) RadarManager::GetInstance()->ResetTracking();
  if (mission->IsOfType(StoryLineMissionProto::GetClassTypeId())) {
    CloseCatalogueRow(m_story, row.id);
  } else if (mission->IsOfType(FactionMissionProto::GetClassTypeId())) {
    CloseCatalogueRow(m_faction, row.id);
    if (Nation* nation = GameManager::GetInstance()->GetNation((unsigned)row.nation)) {
      nation->AddReputation(row.reputationReward);
      if (!nation->GetMansionAccessible()) nation->SetMansionAccessible(true);
    }
  } else if (mission->IsOfType(SideQuestProto::GetClassTypeId())) {
    CloseCatalogueRow(m_sideQuests, row.id);
  }
  RemoveOngoing(row.id);
  if (m_pMissionsScript && m_pMissionsScript->IsValid() && m_pMissionsScript->HasFunction("UpdateMissions"))
    m_pMissionsScript->ExecuteFunctionArg("UpdateMissions", "*");
}

void MissionManager::MissionFailed(const MissionData& row) {
  BaseMissionProto* mission = row.mission;
  if (!mission) return;
  if (mission->IsTracked() && RadarManager::HasInstance()) RadarManager::GetInstance()->ResetTracking();
  // The failed flag is cleared before the checks below, so it is cleared even when the id is no
  // longer ongoing.
  mission->SetFailed(false);
  if (!IsMissionOngoing(row.id)) return;
  if (Nation* nation = GameManager::GetInstance()->GetNation((unsigned)row.nation))
    if (!nation->GetMansionAccessible()) nation->SetMansionAccessible(true);
  // The catalogue row keeps its flags: the mission stays open and can be taken again.
  RemoveOngoing(row.id);
}

// Marks only the first row with the id as completed and no longer open.
void MissionManager::CloseCatalogueRow(std::vector<MissionData>& list, int id) {
  for (MissionData& row : list) {
    if (row.id != id) continue;
    row.completed = true;
    row.open = false;
    return;
  }
}

// The object pointer is taken before erase invalidates the iterator, and deleted afterwards. Only
// the first row with the id is removed.
void MissionManager::RemoveOngoing(int id) {
  for (auto it = m_ongoing.begin(); it != m_ongoing.end(); ++it) {
    if (it->id != id) continue;
    BaseMissionProto* mission = it->mission;
    m_ongoing.erase(it);
    delete mission;
    return;
  }
}

// Compares by pointer; CallOngoing uses it to skip objects a previous hook has removed.
bool MissionManager::IsOngoingObject(const BaseMissionProto* mission) const {
  for (const MissionData& row : m_ongoing)
    if (row.mission == mission) return true;
  return false;
}

// The instance is kept across calls with its own reference (AddRef here, Release in
// ForgetMissionsScript). Init runs again on each call, even when the instance is reused.
void MissionManager::LoadMissionsScript() {
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  if (!scripts) return;
  // A script manager that was reset has closed the old instance's state.
  if (m_pMissionsScript && !m_pMissionsScript->IsValid()) ForgetMissionsScript();
  if (!m_pMissionsScript) {
    m_pMissionsScript = scripts->CreateScriptInstanceFromFile(kMissionsScript);
    if (!m_pMissionsScript) {
      Vision::Error.Warning("MissionManager: the missions script \"%s\" could not be loaded", kMissionsScript);
      return;
    }
    m_pMissionsScript->AddRef();
  }
  if (m_pMissionsScript->HasFunction("Init")) m_pMissionsScript->ExecuteFunctionArg("Init", "");
}

void MissionManager::ForgetMissionsScript() {
  if (m_pMissionsScript) m_pMissionsScript->Release();
  m_pMissionsScript = nullptr;
}

// The catalogue script's instance lives only for this call; the smart pointer releases it on
// return.
void MissionManager::RunCatalogueScript(const char* file) {
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  VSmartPtr<IVScriptInstance> script = scripts ? scripts->CreateScriptInstanceFromFile(file) : nullptr;
  if (!script) {
    Vision::Error.Warning("MissionManager: the catalogue script \"%s\" could not be loaded", file);
    return;
  }
  if (script->HasFunction("Init")) script->ExecuteFunctionArg("Init", "");
}

void MissionManager::InitializeMissions() {
  LoadMissionsScript();
  for (const char* file : kCatalogueScripts) RunCatalogueScript(file);
}

// Rows are appended, never replacing earlier ones. Format "i>iiisssf" passes the index and reads
// the id, nation, open, name, description, script and reward. The id is preset to 0 so that a call
// that fills nothing gives a row that is skipped. Only ids above 0 are kept, and open counts only
// when above 0.
void MissionManager::LoadCatalogue(const char* countFunction, const char* rowFunction,
                                   std::vector<MissionData>& list) {
  IVScriptInstance* script = m_pMissionsScript;
  if (!script || !script->IsValid() || !script->HasFunction(countFunction) || !script->HasFunction(rowFunction))
    return;
  int count = 0;
  script->ExecuteFunctionArg(countFunction, "*>i", &count);
  for (int i = 1; i <= count; ++i) {
    MissionData row;
    int open = 0;
    row.id = 0;
    script->ExecuteFunctionArg(rowFunction, "i>iiisssf", i, &row.id, &row.nation, &open, &row.name, &row.description,
                               &row.script, &row.reputationReward);
    row.open = open > 0;
    if (row.id > 0) list.push_back(row);
  }
}

void MissionManager::LoadStoryMissions() { LoadCatalogue("GetStoryMissionCount", "GetStoryMission", m_story); }
void MissionManager::LoadFactionMissions() { LoadCatalogue("GetFactionMissionCount", "GetFactionMission", m_faction); }
void MissionManager::LoadSideQuests() { LoadCatalogue("GetSideQuestCount", "GetSideQuest", m_sideQuests); }
void MissionManager::LoadDlcMissions() { LoadCatalogue("GetDlcMissionCount", "GetDlcMission", m_dlc); }

// Deletes the objects but keeps the rows, each with a null object. UpdateMissions skips such rows
// until a load or ClearLists replaces them.
void MissionManager::UnloadMissionScripts() {
  for (MissionData& row : m_ongoing) {
    BaseMissionProto* mission = row.mission;
    row.mission = nullptr;
    delete mission;
  }
}

// The objects are deleted before the lists are cleared, so none is lost. The DLC list is kept
// unless withDlc is set.
void MissionManager::ClearLists(bool withDlc) {
  UnloadMissionScripts();
  m_ongoing.clear();
  m_faction.clear();
  m_sideQuests.clear();
  m_story.clear();
  if (withDlc) m_dlc.clear();
}

void MissionManager::ResetReputationSummary() {
  m_iReputationSummary = 0;
  // Restores the cap that AddSummaryOfMissionReputation clamps to.
  m_iReputationMaximum = 300;
}

void MissionManager::CallOngoing(const char* function, bool trackedOnly) {
  // A script may end or start missions from its hook: walk a copy of the objects
  // and call only those still ongoing.
  std::vector<BaseMissionProto*> missions;
  for (const MissionData& row : m_ongoing)
    if (row.mission && (!trackedOnly || row.mission->IsTracked())) missions.push_back(row.mission);
  for (BaseMissionProto* mission : missions)
    if (IsOngoingObject(mission)) mission->CallScriptFunction(function);
}

void MissionManager::EnterScene() { CallOngoing("OnEnterScene", false); }
void MissionManager::ExitScene() { CallOngoing("OnExitScene", false); }
void MissionManager::UpdateMissionTracking() { CallOngoing("UpdateTracking", false); }

// The pointer points into m_ongoing and is invalid once that list changes.
const MissionData* MissionManager::GetTrackedMissionData() const {
  for (const MissionData& row : m_ongoing)
    if (row.mission && row.mission->IsTracked()) return &row;
  return nullptr;
}

// Only tracked missions are asked to update their tracking, after the radar has been cleared.
void MissionManager::ResetTrackingOnLoadGame() {
  if (RadarManager::HasInstance()) RadarManager::GetInstance()->ResetTracking();
  CallOngoing("UpdateTracking", true);
}

// Loads scripts only for objects that have none yet; rows without an object are skipped.
void MissionManager::ReloadMissionScripts() {
  for (MissionData& row : m_ongoing)
    if (row.mission && !row.mission->GetScriptInstance()) row.mission->LoadScriptInstance(row.script);
}

// ---------------------------------------------------------------------------
// Saved game

bool MissionData::SerializeX(VArchive& ar) {
  // The write order must match the read order below: block version 1, then id, nation, name,
  // description, script, completed, open, and the object as an archive reference.
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, 1);
    ar << id << nation << name << description << script << completed << open;
    ar.WriteObject(mission);
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }
  SavedBlockReader block(ar, "MissionData", 1);
  if (!block.IsOpen()) return false;
  // Reads into a copy, so a failed block leaves this row as it was; fields that aren't stored,
  // such as the reward, carry over from this row.
  MissionData row = *this;
  row.mission = nullptr;
  if (block.Has(1)) {
    char text[1024];
    ar >> row.id >> row.nation;
    ar.ReadStringBinary(text, sizeof(text));
    row.name = text;
    ar.ReadStringBinary(text, sizeof(text));
    row.description = text;
    ar.ReadStringBinary(text, sizeof(text));
    row.script = text;
    ar >> row.completed >> row.open;
    // A script name that VFileHelper::IsDataFileName rejects fails the whole block.
    if (ar.IsOK() && !VFileHelper::IsDataFileName(row.script.AsChar(), "MissionData")) return block.Fail();
    if (ar.IsOK()) {
      // A row owns its object: a reference to an object read before (another
      // row's) is damage, not a second owner.
      const size_t known = ar.GetLoadedObjects().size();
      VTypedObject* object = ar.ReadObject(BaseMissionProto::GetClassTypeId());
      // The object counts as new only if the loaded-object list grew and its first new entry is
      // this object. Example: 5 known before; 6 after with entry 5 equal to the object means new.
      // A reference to an earlier object leaves 5 and fails.
      const bool isNew = ar.GetLoadedObjects().size() > known && ar.GetLoadedObjects()[known] == object;
      if (object && !isNew) return block.Fail("refers to a mission object that another row holds");
      row.mission = static_cast<BaseMissionProto*>(object);
    }
  }
  if (!block.End()) {
    // The object read for this row has no other owner yet, so it is freed here.
    delete row.mission;
    return false;
  }
  *this = row;
  return true;
}

namespace {

// Every distinct mission object the rows point to.
std::set<BaseMissionProto*> ObjectsOf(const std::vector<MissionData>* lists, int count) {
  // A set, so that each object is deleted only once even if rows share one.
  std::set<BaseMissionProto*> objects;
  for (int l = 0; l < count; ++l)
    for (const MissionData& row : lists[l])
      if (row.mission) objects.insert(row.mission);
  return objects;
}

// Only an ongoing row holds an object, and no two rows hold the same one: the
// writer never makes anything else, and each object has exactly one owner.
bool OwnersAreSound(const std::vector<MissionData>* lists) {
  // Lists 0 to 2 are the catalogues and list 3 holds the ongoing rows.
  for (int l = 0; l < 3; ++l)
    for (const MissionData& row : lists[l])
      if (row.mission) return false;
  std::set<BaseMissionProto*> seen;
  for (const MissionData& row : lists[3])
    if (row.mission && !seen.insert(row.mission).second) return false;
  return true;
}

}  // namespace

// Version 2 stores four lists in order story, faction, side quests, ongoing: each is a count
// followed by its rows.
bool MissionManager::SerializeX(VArchive& ar) {
  std::vector<MissionData>* lists[] = {&m_story, &m_faction, &m_sideQuests, &m_ongoing};
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, 2);
    for (std::vector<MissionData>* list : lists) {
      ar << (int)list->size();
      for (MissionData& row : *list) row.SerializeX(ar);
    }
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }
  SavedBlockReader block(ar, "MissionManager", 2);
  if (!block.IsOpen()) return false;
  // Read into copies (rows keep the fields that are not stored, the rewards among
  // them); the running missions stay until the whole block has been read.
  std::vector<MissionData> read[4];
  bool failed = false;
  if (block.Has(2)) {
    for (int l = 0; l < 4 && !failed; ++l) {
      int count = 0;
      ar >> count;
      // A count is rejected when even the smallest rows couldn't fit in the bytes left; the int64
      // product can't overflow. Example: count 100 with 3000 bytes left needs 100 * 42 = 4200 >
      // 3000, so it fails.
      if (!ar.IsOK() || count < 0 || (int64_t)count * kSmallestRowBytes > ar.GetRemaining()) {
        failed = true;
        block.Fail("has a list longer than the bytes left");
        break;
      }
      // Current rows are copied so that rows at the same position keep their unstored fields.
      // Their object pointers are cleared, so the copies own none of the running objects. Extra
      // rows after the resize start out default-built.
      read[l] = *lists[l];
      for (MissionData& row : read[l]) row.mission = nullptr;
      read[l].resize((size_t)count);
      for (MissionData& row : read[l]) {
        if (!row.SerializeX(ar)) {
          failed = true;
          break;
        }
      }
    }
  }
  if (!failed && !OwnersAreSound(read)) {
    failed = true;
    block.Fail("gives a mission object to a catalogue row or to two rows");
  }
  if (failed || !block.End()) {
    // Only the objects read are deleted; the running lists and their objects are unchanged.
    for (BaseMissionProto* mission : ObjectsOf(read, 4)) delete mission;
    return false;
  }
  // The old objects are deleted before the lists are replaced, then the new ongoing rows get their
  // scripts. Without a version-2 section, the lists stay as they were but their objects are gone.
  UnloadMissionScripts();
  if (block.Has(2))
    for (int l = 0; l < 4; ++l) *lists[l] = std::move(read[l]);
  ReloadMissionScripts();
  return true;
}
