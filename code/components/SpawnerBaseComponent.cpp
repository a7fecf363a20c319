// The spawner: triggering, the spawn clock, units with room, placing and sending
// the soldiers, and its saved block.
#include "components/SpawnerBaseComponent.h"

#include "Managers/GameSessionManager.h"
#include "Managers/SaveGameManager.h"
#include "Managers/TownManager.h"
#include "components/NoiseListenerComponent.h"
#include "core/BaseEntity.h"
#include "core/ComponentMessages.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/RtsManager.h"
#include "entities/SoldierEntity.h"
#include "entities/UnitEntity.h"
#include "entities/UnitEntityTemplate.h"
#include "util/ArchiveLimits.h"
#include "util/ValueRanges.h"
#include "util/MathTools.h"

#include "engine/Vision.h"
#include "engine/base/VArchive.h"
#include "engine/core/IVisPhysicsObject.h"
#include "engine/core/VScriptManager.h"
#include "engine/core/VisCallbacks.h"

#include <memory>

namespace {

// Version 3 adds the spawner name after the version-2 fields; older blocks keep the current name.
const char kSpawnerVersion = 3;
// Used both as the saved block's name and as the label in range and archive messages.
const char kBlockName[] = "SpawnerBaseComponent";
// The key that shows the debug text.
const int kDebugKey = 78;
// A saved template holds at least its tags, its version and a few fields.
const int kMinTemplateBytes = 8;

// The nation of a soldier, unit or building; -1 for anything else.
int NationOf(const VisTypedEngineObject_cl* object) {
  if (!object) return -1;
  const bool known = object->IsOfType(SoldierEntity::GetClassTypeId()) ||
                     object->IsOfType(UnitEntity::GetClassTypeId()) || object->IsOfType("BuildingBaseEntity");
  // The type checks run first; dynamic_cast then confirms a BaseEntity, and a failed cast also
  // gives -1.
  const auto* entity = known ? dynamic_cast<const BaseEntity*>(object) : nullptr;
  return entity ? entity->GetNation() : -1;
}

}  // namespace

V_IMPLEMENT_DYNCREATE_VARS(SpawnerBaseComponent, BaseComponent, &SpawnerBaseComponent::BuildVarList)

void SpawnerBaseComponent::BuildVarList(VARTABLE& t) {
  VAR_VECTOR(t, SpawnerBaseComponent, m_vSpawnOffset, "Spawn offset from owner pivot", "0/0/0");
  VAR_VECTOR(t, SpawnerBaseComponent, m_vWalkTargetOffset, "Walk target offset from owner pivot", "0/0/0");
  // A count of 0 stops spawning; -1 never reaches 0, because Update lowers only positive counts.
  VAR_INT(t, SpawnerBaseComponent, m_iSoldierCount, "Soldier count (-1 = infinite)", "4");
  VAR_TEXT(t, SpawnerBaseComponent, m_sScriptFile, VULPTYPE_SCRIPT_FILE,
           "Script to use for this spawner (NOT Unit script!)", "");
  VAR_FLOAT(t, SpawnerBaseComponent, m_fSpawnWaitTime, "Spawning rate", "4.0");
  VAR_FLOAT(t, SpawnerBaseComponent, m_fSpawnWaitTimeRandom, "Spawning rate random +/-", "1.0");
  VAR_BOOL(t, SpawnerBaseComponent, m_bEnabled, "Disable/Enable spawning", "FALSE");
  VAR_BOOL(t, SpawnerBaseComponent, m_bDebugPrint, "Debug print", "FALSE");
}

SpawnerBaseComponent::SpawnerBaseComponent() = default;

// Templates and spawn records belong to the component, so both lists are deleted here once the
// callbacks are dropped.
SpawnerBaseComponent::~SpawnerBaseComponent() {
  DeInitFunction();
  ClearUnits();
  ClearSpawnedUnits();
}

int SpawnerBaseComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) {
  if (!BaseComponent::CanAttachToObject(object, reason)) return 0;
  if (object->IsOfType(VisBaseEntity_cl::GetClassTypeId())) return 1;
  reason = "Component can only be added to instances of VisBaseEntity_cl or derived classes.";
  return 0;
}

void SpawnerBaseComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  BaseComponent::SetOwner(owner);
  // Attaching starts listening and loads the script; detaching only stops listening and keeps
  // templates and records.
  if (owner)
    InitFunction();
  else
    DeInitFunction();
}

bool SpawnerBaseComponent::IsGameRunning() const {
  // Outside the editor this is always true; inside it, only in play-in-game mode, so editing
  // neither spawns nor starts the script.
  return !Vision::Editor.IsInEditor() || Vision::Editor.GetMode() == VisEditorManager_cl::EDITORMODE_PLAYING_IN_GAME;
}

void SpawnerBaseComponent::InitFunction() {
  // m_bListening makes repeated calls register each callback once.
  if (!m_bListening) {
    m_bListening = true;
    Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this);
    GameManager::Callbacks.OnUnitRemoved.RegisterCallback(this);
    GameManager::Callbacks.OnEntityDestroyed.RegisterCallback(this);
  }
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  // With no script file, while editing, with no script manager, or with an instance already bound
  // to this component, no new script is made.
  if (m_sScriptFile.IsEmpty() || !IsGameRunning() || !scripts || scripts->GetScriptInstance(this)) return;
  IVScriptInstance* script = scripts->CreateScriptInstanceFromFile(m_sScriptFile.AsChar());
  if (!script) return;
  scripts->SetScriptInstance(this, script);
  // The script fills the templates as it starts.
  if (script->HasFunction("OnCreate")) script->ExecuteFunctionArg("OnCreate", "*");
}

void SpawnerBaseComponent::DeInitFunction() {
  // Nothing to drop unless InitFunction registered.
  if (!m_bListening) return;
  m_bListening = false;
  Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
  GameManager::Callbacks.OnUnitRemoved.DeregisterCallback(this);
  GameManager::Callbacks.OnEntityDestroyed.DeregisterCallback(this);
}

void SpawnerBaseComponent::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data) return;
  if (data->m_pSender == &Vision::Callbacks.OnUpdateSceneBegin) {
    Update();
    return;
  }
  // Only the two GameManager callbacks go further, and both are read as BaseEntityDataObject.
  const bool destroyed = data->m_pSender == &GameManager::Callbacks.OnEntityDestroyed;
  if (!destroyed && data->m_pSender != &GameManager::Callbacks.OnUnitRemoved) return;
  VisBaseEntity_cl* gone = static_cast<BaseEntityDataObject*>(data)->m_pEntity;
  if (!gone) return;
  if (destroyed) {
    // Addresses only: the entity is half destroyed.
    if ((VisBaseEntity_cl*)m_pLastSpawned == gone) m_pLastSpawned = nullptr;
    return;
  }
  // A removed unit frees its spawn record, found by unique id; only the first match is deleted,
  // and the loop returns before the erased iterator is used again.
  const int64_t id = gone->GetUniqueID();
  for (auto it = m_spawned.begin(); it != m_spawned.end(); ++it) {
    if ((*it)->m_iUniqueID != id) continue;
    delete *it;
    m_spawned.erase(it);
    return;
  }
}

void SpawnerBaseComponent::MessageFunction(int id, INT_PTR p1, INT_PTR) {
  // p1 must point at a HeardNoise; any other message or a null pointer is ignored.
  if (id != MSG_NOISE_HEARD || !p1) return;
  const auto* noise = reinterpret_cast<const NoiseListenerComponent::HeardNoise*>(p1);
  // The negated test also drops a NaN volume, not only zero and negative ones.
  if (!(noise->volume > 0.0f) || !noise->source) return;
  const int source = NationOf(noise->source);
  const int own = NationOf(m_pOwner);
  // Either side of another kind counts as a stranger.
  if (source >= 0 && own >= 0 && source == own) return;
  TriggerSpawning(noise->source->GetPosition());
}

// Per frame -------------------------------------------------------------------------------

void SpawnerBaseComponent::Update() {
  // The text shows while the key is held, or on every frame inside the editor.
  if (m_bDebugPrint && (Vision::Key.IsPressed(kDebugKey) || Vision::Editor.IsInEditor())) DebugPrint();
  if (!IsGameRunning()) return;
  if (!m_bEnabled || !m_bSpawnRequested || m_iSoldierCount == 0) return;
  m_fSpawnTimer -= Vision::Timer.GetTimeDifference();
  // For example, a timer of 0.3 and a frame of 0.5 s reach -0.2, so this frame spawns.
  if (m_fSpawnTimer >= 0.0f) return;
  // The request is used up: each trigger gives one soldier, and the next soldier needs another
  // trigger.
  m_bSpawnRequested = 0;
  Spawn();
  // The count drops even when Spawn placed no soldier; -1 never changes.
  if (m_iSoldierCount > 0) --m_iSoldierCount;
  // The next wait is the base time plus a spread; for example, 4.0 and 1.0 give a value drawn
  // between 3 and 5.
  m_fSpawnTimer = m_fSpawnWaitTime + Uniform(-m_fSpawnWaitTimeRandom, m_fSpawnWaitTimeRandom);
}

void SpawnerBaseComponent::DebugPrint() {
  auto* owner = static_cast<VisBaseEntity_cl*>(m_pOwner);
  if (!owner) return;
  const VisVector_cl& p = owner->GetPosition();
  Vision::Message.Print3D(p.x, p.y, p.z, 0xffffffffu, "Enabled: %s \nTriggered: %s \nSoldiers inside: %d",
                          m_bEnabled ? "true" : "false", m_bSpawnRequested ? "true" : "false", m_iSoldierCount);
}

// Triggers and templates -------------------------------------------------------------------

void SpawnerBaseComponent::TriggerSpawning(const VisVector_cl& p) {
  // Triggering also enables a disabled spawner.
  m_bSpawnRequested = 1;
  m_bEnabled = 1;
  m_vTriggerPosition = p;
}

// HasTriggerPosition reads the zero vector as no position, so soldiers walk to the walk target.
void SpawnerBaseComponent::TriggerSpawning() { TriggerSpawning(VisVector_cl(0, 0, 0)); }

bool SpawnerBaseComponent::HasTriggerPosition() const {
  // A trigger placed exactly at the origin is therefore treated as none.
  return m_vTriggerPosition.x != 0.0f || m_vTriggerPosition.y != 0.0f || m_vTriggerPosition.z != 0.0f;
}

void SpawnerBaseComponent::AddUnit(UnitEntityTemplate* templ) {
  // The list takes ownership, and ClearUnits and the destructor delete each template; null is
  // ignored.
  if (templ) m_templates.push_back(templ);
}

UnitEntityTemplate* SpawnerBaseComponent::GetTemplate(unsigned index) const {
  // An index past the end gives null.
  return index < m_templates.size() ? m_templates[index] : nullptr;
}

void SpawnerBaseComponent::ClearUnits() {
  for (UnitEntityTemplate* t : m_templates) delete t;
  m_templates.clear();
}

void SpawnerBaseComponent::ClearSpawnedUnits() {
  for (UnitEntityTemplate* t : m_spawned) delete t;
  m_spawned.clear();
}

UnitEntityTemplate* SpawnerBaseComponent::ChooseTemplate() const {
  if (m_templates.empty()) return nullptr;
  // The index comes from MathTools::RandomInt over the template count; an empty list gives null,
  // and Spawn then stops.
  return m_templates[(size_t)MathTools::RandomInt((int)m_templates.size())];
}

// Spawning -----------------------------------------------------------------------------------

int SpawnerBaseComponent::GetPlayerNationNumber() {
  Player* player = RtsManager::GlobalManager().GetPlayer();
  // Without a player the nation is taken as 1.
  return player ? player->GetPlayerNation() : 1;
}

UnitEntity* SpawnerBaseComponent::FindUnit(int64_t uniqueId) {
  // An id of 0 is never looked up.
  if (uniqueId == 0) return nullptr;
  VisBaseEntity_cl* entity = GameManager::GetInstance()->FindEntityByUniqueID(uniqueId);
  // Removed entities and non-units count as gone, so their records get no more soldiers.
  if (!entity || entity->IsMarkedRemoved() || !entity->IsOfType(UnitEntity::GetClassTypeId())) return nullptr;
  return static_cast<UnitEntity*>(entity);
}

bool SpawnerBaseComponent::HasRoom(const UnitEntity* unit) {
  // A maximum of 0 means no limit; for example, a maximum of 4 has room with 3 soldiers and is
  // full with 4.
  return unit && (unit->GetMaxNumSoldiers() == 0 || unit->GetNumSoldiers() < unit->GetMaxNumSoldiers());
}

float SpawnerBaseComponent::Uniform(float lo, float hi) { return MathTools::RandomFloat(lo, hi); }

VisVector_cl SpawnerBaseComponent::OwnerPoint(const VisVector_cl& local) const {
  // m_pOwner is cast without a check; CanAttachToObject admits only VisBaseEntity_cl owners.
  const auto* owner = static_cast<const VisBaseEntity_cl*>(m_pOwner);
  // The local offset is turned by the owner's rotation and added to its position; w is set to 1 so
  // the result is a point.
  VisVector_cl p = owner->GetPosition() + owner->GetRotationMatrix() * local;
  p.w = 1.0f;
  return p;
}

UnitEntity* SpawnerBaseComponent::CreateUnit(const UnitEntityTemplate& templ, const VisVector_cl& position) {
  // A copy: every unit gets an id of its own, and only the spawns fill it.
  UnitEntityTemplate made(templ);
  made.m_iUniqueID = GameManager::GetInstance()->GetNextUniqueID();
  made.m_iNumSoldiers = 0;
  made.m_vPosition = position;
  VisBaseEntity_cl* entity = Vision::Game.CreateEntity(made);
  // A created entity of the wrong class is removed and reported, and the caller gets null.
  if (!entity || !entity->IsOfType(UnitEntity::GetClassTypeId())) {
    if (entity) entity->Remove();
    Vision::Error.Warning("SpawnerBaseComponent: could not create a unit of class %s", templ.m_sClassName.AsChar());
    return nullptr;
  }
  auto* unit = static_cast<UnitEntity*>(entity);
  // A record of the unit as created goes into m_spawned; later spawns search it for a unit with
  // room, and the unit-removed callback prunes it.
  auto* record = new UnitEntityTemplate("UnitEntity");
  unit->SaveToTemplate(record);
  m_spawned.push_back(record);
  unit->SetSave(true);
  return unit;
}

void SpawnerBaseComponent::PlaceSoldier(SoldierEntity* soldier, const VisVector_cl& position) {
  // A random turn: a Gaussian draw scaled by 5 in the first component, with the others at 0.
  const VisVector_cl turn(5.0f * MathTools::GaussianRandom(), 0.0f, 0.0f);
  soldier->SetPosition(position);
  soldier->SetOrientation(turn);
  // The physics object gets the same position and turn, so body and entity agree.
  if (IVisPhysicsObject_cl* physics = soldier->GetPhysicsObject()) {
    physics->SetPosition(position);
    physics->SetRotation(turn);
  }
}

void SpawnerBaseComponent::Spawn() {
  // Cleared first, so a spawn that fails at any step leaves m_pLastSpawned null.
  m_pLastSpawned = nullptr;
  UnitEntityTemplate* templ = ChooseTemplate();
  if (!templ || !m_pOwner) return;

  UnitEntity* unit = nullptr;
  // Every record is checked, and the last one whose unit still exists with room wins; only when
  // none qualifies is a new unit made at the owner's position.
  for (UnitEntityTemplate* record : m_spawned)
    if (UnitEntity* candidate = FindUnit(record->m_iUniqueID); candidate && HasRoom(candidate)) unit = candidate;
  if (!unit) {
    unit = CreateUnit(*templ, static_cast<VisBaseEntity_cl*>(m_pOwner)->GetPosition());
    if (!unit) return;
    // In a town of the player's nation the new unit follows the player's hero.
    if (TownManager::GetInstance()->GetCurrentTownInfo().sceneType == GetPlayerNationNumber()) {
      Player* player = RtsManager::GlobalManager().GetPlayer();
      UnitEntity* character = player ? player->GetPlayerCharacter() : nullptr;
      if (character && GameSessionManager::HasInstance())
        GameSessionManager::GetInstance()->AddUnitToHero(character->GetHeroStats(), unit);
    }
  }
  SoldierEntity* soldier = unit->AddSoldier(nullptr);
  if (!soldier) return;

  VisVector_cl offset = m_vSpawnOffset;
  // Each soldier appears within 0.5 either way of the spawn offset on x and y.
  offset.x += Uniform(-0.5f, 0.5f);
  offset.y += Uniform(-0.5f, 0.5f);
  const VisVector_cl spawnAt = OwnerPoint(offset);
  const auto* owner = static_cast<const VisBaseEntity_cl*>(m_pOwner);
  // The jittered offset, turned by the owner's rotation, is added to the walk offset, and
  // OwnerPoint then turns and places that sum; x gets a further 0 to 5.
  VisVector_cl walkLocal = m_vWalkTargetOffset + owner->GetRotationMatrix() * offset;
  walkLocal.x += Uniform(0.0f, 5.0f);
  const VisVector_cl walkTarget = OwnerPoint(walkLocal);

  PlaceSoldier(soldier, spawnAt);
  VisVector_cl destination = walkTarget;
  // A trigger position takes the place of the walk target, scattered by one Gaussian draw on x and
  // one on y.
  if (HasTriggerPosition()) {
    destination = m_vTriggerPosition;
    destination.x += MathTools::GaussianRandom();
    destination.y += MathTools::GaussianRandom();
  }
  destination.w = 1.0f;
  soldier->SendMsg(VIS_MSG_USER_UNIT_MOVE, (INT_PTR)&destination, 0);
  // Set only after the move order is sent, so it names the last soldier that fully spawned.
  m_pLastSpawned = soldier;
  const char* key = owner->GetObjectKey();
  Vision::Error.SystemMessage("SpawnerBaseComponent: %s sends a soldier towards (%.0f, %.0f)", key ? key : "a spawner",
                              destination.x, destination.y);
}

// Saved block ---------------------------------------------------------------------------------

void SpawnerBaseComponent::SetSpawnWaitTime(float seconds) {
  // The setters check values through ValueRanges::Given; the loader uses ValueRanges::Saved.
  m_fSpawnWaitTime = ValueRanges::Given(seconds, ValueRanges::kSeconds, kBlockName, "spawn wait time");
}

void SpawnerBaseComponent::SetSpawnWaitTimeRandom(float seconds) {
  m_fSpawnWaitTimeRandom = ValueRanges::Given(seconds, ValueRanges::kSeconds, kBlockName, "spawn wait spread");
}

void SpawnerBaseComponent::Serialize(VArchive& ar) {
  // The block comes before the base component data both when saving and when loading; a failed
  // load skips the base data.
  if (!SerializeX(ar) && ar.IsLoading()) return;
  BaseComponent::Serialize(ar);
}

bool SpawnerBaseComponent::SerializeX(VArchive& ar) {
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kSpawnerVersion);
    // The order is fixed: offsets, script, count, timer, wait, spread, the two flags, counted
    // templates, counted spawn records, trigger, then the version-3 name.
    ar << m_vSpawnOffset << m_vWalkTargetOffset;
    ArchiveLimits::WriteString(ar, m_sScriptFile, MAX_NAME_LENGTH, kBlockName, "script");
    ar << m_iSoldierCount;
    ar << m_fSpawnTimer << m_fSpawnWaitTime << m_fSpawnWaitTimeRandom << m_bEnabled << m_bSpawnRequested;
    ar << (int)m_templates.size();
    for (UnitEntityTemplate* t : m_templates) t->SerializeX(ar);
    ar << (int)m_spawned.size();
    for (UnitEntityTemplate* t : m_spawned) t->SerializeX(ar);
    ar << m_vTriggerPosition;
    ArchiveLimits::WriteString(ar, m_sSpawnerName, MAX_NAME_LENGTH, kBlockName, "name");
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }

  SavedBlockReader block(ar, kBlockName, kSpawnerVersion);
  if (!block.IsOpen()) return false;
  // Everything is read into locals and unique_ptr lists first; members change only after block.End
  // succeeds, and on failure the partly read templates are freed with the lists.
  VisVector_cl spawnOffset = m_vSpawnOffset, walkOffset = m_vWalkTargetOffset, trigger = m_vTriggerPosition;
  VString script = m_sScriptFile, name = m_sSpawnerName;
  int count = m_iSoldierCount, enabled = m_bEnabled, requested = m_bSpawnRequested;
  float timer = m_fSpawnTimer, wait = m_fSpawnWaitTime, waitRandom = m_fSpawnWaitTimeRandom;
  std::vector<std::unique_ptr<UnitEntityTemplate>> templates, spawned;
  if (block.Has(2)) {
    ar >> spawnOffset >> walkOffset;
    // The script name must fit MAX_NAME_LENGTH and pass VFileHelper::IsDataFileName, or the block
    // fails.
    if (!ArchiveLimits::ReadString(ar, script, MAX_NAME_LENGTH) ||
        !VFileHelper::IsDataFileName(script.AsChar(), "SpawnerBaseComponent"))
      return block.Fail();
    ar >> count >> timer >> wait >> waitRandom >> enabled >> requested;
    for (auto* list : {&templates, &spawned}) {
      int n = 0;
      // Each template needs at least kMinTemplateBytes, so a count is checked against the room
      // left in the block and against MAX_SAVED_RECORDS.
      if (!ArchiveLimits::ReadCount(ar, n, kMinTemplateBytes, MAX_SAVED_RECORDS)) return block.Fail("a count beyond the block");
      for (int i = 0; i < n; ++i) {
        // Each record is read as a "UnitEntity" template, and any record that fails to read fails
        // the block.
        list->push_back(std::make_unique<UnitEntityTemplate>("UnitEntity"));
        if (!list->back()->SerializeX(ar)) return block.Fail();
      }
    }
    ar >> trigger;
  }
  // An older block leaves the current name in place.
  if (block.Has(3) && !ArchiveLimits::ReadString(ar, name, MAX_NAME_LENGTH)) return block.Fail();
  if (!block.End()) return false;
  m_vSpawnOffset = spawnOffset;
  m_vWalkTargetOffset = walkOffset;
  m_sScriptFile = script;
  m_iSoldierCount = count;
  // The timer is checked as seconds left; the wait and spread are checked as seconds.
  m_fSpawnTimer = ValueRanges::Saved(timer, ValueRanges::kSecondsLeft, kBlockName, "spawn timer");
  m_fSpawnWaitTime = ValueRanges::Saved(wait, ValueRanges::kSeconds, kBlockName, "spawn wait time");
  m_fSpawnWaitTimeRandom = ValueRanges::Saved(waitRandom, ValueRanges::kSeconds, kBlockName, "spawn wait spread");
  m_bEnabled = enabled;
  m_bSpawnRequested = requested;
  m_vTriggerPosition = trigger;
  m_sSpawnerName = name;
  // Without version-2 data the lists stay as they were; with it, the old templates and records are
  // deleted and the loaded ones take their place.
  if (block.Has(2)) {
    ClearUnits();
    ClearSpawnedUnits();
    for (auto& t : templates) m_templates.push_back(t.release());
    for (auto& t : spawned) m_spawned.push_back(t.release());
  }
  return true;
}
