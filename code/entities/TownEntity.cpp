// Towns: the town script's values by name, the ship scripts of the town's harbour
// and its name tag.
#include "entities/TownEntity.h"

#include "components/NameTagComponent.h"
#include "Managers/SaveGameManager.h"
#include "util/ArchiveLimits.h"
#include "util/ComponentSetup.h"

#include "engine/base/VArchive.h"
#include "engine/base/VarTable.h"
#include "engine/core/VScriptManager.h"

namespace {

// Initial value of the member in the constructor and default shown for the editable script
// property.
const char kDefaultTownScript[] = "scripts/towns/stronghold_pirate.lua";
// Key that GetTownNameKey returns and caches when neither the cache nor the town script gives a
// non-empty name.
const char kNoTownName[] = "str_TOWN_NONE";
// Distance from the town along the negative of its local x axis. A town at (100, 0, 0) whose x
// axis points along world +x spawns at (75, 0, 0).
const float kSpawnDistance = 25.0f;
// Version of the saved town block. Serialize reads blocks up to this version and skips fields
// newer than the block it finds.
const char kTownVersion = 7;
// Script paths and ship scripts are file names.
const int kMaxPathLength = 1024;

}  // namespace

V_IMPLEMENT_DYNCREATE_VARS(TownEntity, StaticEntity, &TownEntity::BuildVarList)
V_IMPLEMENT_DYNCREATE(StrongholdEntity, TownEntity)

void TownEntity::BuildVarList(VARTABLE& t) {
  VAR_TEXT(t, TownEntity, m_sTownScript, VULPTYPE_SCRIPT_FILE, "town scriptfile", kDefaultTownScript);
  VAR_BOOL(t, TownEntity, m_bWorldLevel, "is this town in worldlevel", "0");
}

// Saving flag and box tracing are set here and set again after every load in Serialize.
TownEntity::TownEntity() : m_sTownScript(kDefaultTownScript) {
  m_bSave = 0;
  SetTraceAccuracy(VIS_TRACEACC_AABOX);
}

TownEntity::~TownEntity() = default;

// The engine's own init runs first, then the shared set-up that deserialization also runs.
void TownEntity::InitFunction() {
  StaticEntity::InitFunction();
  CommonInit();
}

// A script is created only when none is attached yet, so a second call, or a town whose script
// instance already exists, keeps its current instance. The name tag component is reused if
// present, else added.
void TownEntity::CommonInit() {
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  if (!m_sTownScript.IsEmpty() && scripts && !scripts->GetScriptInstance(this)) {
    if (IVScriptInstance* script = scripts->CreateScriptInstanceFromFile(m_sTownScript.AsChar()))
      scripts->SetScriptInstance(this, script);
  }
  ComponentSetup::TakeOrAdd<NameTagComponent>(this);
}

// Unlike CommonInit, this replaces any attached instance. If creating the new one fails, the old
// instance stays attached.
void TownEntity::ReloadTownScript() {
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  if (m_sTownScript.IsEmpty() || !scripts) return;
  if (IVScriptInstance* script = scripts->CreateScriptInstanceFromFile(m_sTownScript.AsChar()))
    scripts->SetScriptInstance(this, script);
}

void TownEntity::SetScript(const char* file) {
  m_sTownScript = file;
  ReloadTownScript();
}

void TownEntity::SetSceneFile(const VString& file) { SetScriptValue("sSceneFile", file); }

// The getters start from a default that is returned when the script has no such value: an empty
// scene file, type 0, not accessible, not found, zero collectables.
VString TownEntity::GetSceneFile() {
  VString file;
  GetScriptValue("sSceneFile", file);
  return file;
}

void TownEntity::SetSceneType(int type) { SetScriptValue("iSceneType", type); }

int TownEntity::GetSceneType() {
  int type = 0;
  GetScriptValue("iSceneType", type);
  return type;
}

bool TownEntity::IsAccessible() {
  bool accessible = false;
  GetScriptValue("bIsAccessible", accessible);
  return accessible;
}

void TownEntity::SetAccessible(bool accessible) { SetScriptValue("bIsAccessible", accessible); }

bool TownEntity::IsFound() {
  bool found = false;
  GetScriptValue("bFound", found);
  return found;
}

void TownEntity::SetFound(bool found) { SetScriptValue("bFound", found); }

int TownEntity::GetMaxCollectableCount() {
  int count = 0;
  GetScriptValue("iMaxCollectables", count);
  return count;
}

void TownEntity::SetMaxCollectableCount(int count) { SetScriptValue("iMaxCollectables", count); }

// The cache is filled on first use. A missing or empty script value stores kNoTownName, so later
// calls no longer ask the script.
const VString& TownEntity::GetTownNameKey() {
  if (m_sTownNameKey.IsEmpty() && (!GetScriptValue("sNameKey", m_sTownNameKey) || m_sTownNameKey.IsEmpty()))
    m_sTownNameKey = kNoTownName;
  return m_sTownNameKey;
}

// A null key is not written to the script; only the cached member is set.
void TownEntity::SetTownNameKey(const char* key) {
  if (key) SetScriptValue("sNameKey", key);
  m_sTownNameKey = key;
}

VisVector_cl TownEntity::GetSpawnPosition() const {
  VisVector_cl spawn = GetPosition() - GetRotationMatrix().GetColumn(0) * kSpawnDistance;
  spawn.w = 1.0f;
  return spawn;
}

// The base entity's block comes first, then the town block: script path, ship-script count with
// each ship script, and the world-level flag.
void TownEntity::Serialize(VArchive& ar) {
  BaseEntity::Serialize(ar);
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kTownVersion);
    ArchiveLimits::WriteString(ar, m_sTownScript, kMaxPathLength, GetClassTypeName(), "town script");
    ar << (int)m_shipScripts.size();
    for (const VString& script : m_shipScripts)
      ArchiveLimits::WriteString(ar, script, kMaxPathLength, GetClassTypeName(), "ship script");
    ar << m_bWorldLevel;
    SaveGameManagerProto::EndBlock(ar);
    return;
  }

  SavedBlockReader block(ar, GetClassTypeName(), kTownVersion);
  if (!block.IsOpen()) return;
  // Versions 2 to 4 carried one to three values that nothing uses any more.
  const int version = block.GetVersion();
  if (version >= 2 && version <= 4) {
    for (int i = 0; i < version - 1; ++i) {
      int dropped = 0;
      ar >> dropped;
    }
  }
  // Fields are read into locals that start at the current values, so fields a block lacks keep
  // them. worldLevel starts at 1 for blocks older than version 7.
  VString script = m_sTownScript;
  std::vector<VString> shipScripts = m_shipScripts;
  int worldLevel = 1;
  if (block.Has(5) && (!ArchiveLimits::ReadString(ar, script, kMaxPathLength) ||
                       !VFileHelper::IsDataFileName(script.AsChar(), GetClassTypeName())))
    return (void)block.Fail();
  if (block.Has(6)) {
    int count = 0;
    // Four bytes per entry is the smallest size a count is checked against. Every ship script must
    // also pass the data-file-name check, or the block fails.
    if (!ArchiveLimits::ReadCount(ar, count, 4)) return (void)block.Fail("ship script count");
    shipScripts.assign((size_t)count, VString());
    for (VString& ship : shipScripts)
      if (!ArchiveLimits::ReadString(ar, ship, kMaxPathLength) ||
          !VFileHelper::IsDataFileName(ship.AsChar(), GetClassTypeName()))
        return (void)block.Fail();
  }
  if (block.Has(7)) ar >> worldLevel;
  // The land scene is a value of the town script, which the base block restored with
  // the rest of its values: a file name from the player's file like the script's own.
  if (ar.IsOK() && !VFileHelper::IsDataFileName(GetSceneFile().AsChar(), GetClassTypeName()))
    return (void)block.Fail();
  // Nothing is assigned until the block ends cleanly; any earlier return leaves the town's fields
  // unchanged.
  if (!block.End()) return;

  m_sTownScript = script;
  m_shipScripts = std::move(shipScripts);
  m_bWorldLevel = worldLevel;
  // Towns of the world map are never picked by trace lines; older blocks held only those.
  if (m_bWorldLevel) SetCanTrace(false);
  m_bSave = 0;
  SetTraceAccuracy(VIS_TRACEACC_AABOX);
}

// After loading, the same set-up as InitFunction runs: the script if none is attached, and the
// name tag.
void TownEntity::OnDeserializationCallback(void* context) {
  BaseEntity::OnDeserializationCallback(context);
  CommonInit();
}
