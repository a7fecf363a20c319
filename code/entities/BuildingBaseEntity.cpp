// Buildings: the building script, life through the destructible component, the
// editor's spawner links and the save block.
#include "entities/BuildingBaseEntity.h"

#include "components/BuildableBuildingComponent.h"
#include "components/DestructableBuildingComponent.h"

#include "Managers/SaveGameManager.h"
#include "core/GameManager.h"
#include "util/ArchiveLimits.h"

#include "engine/base/VArchive.h"
#include "engine/base/VarTable.h"
#include "engine/core/VScriptManager.h"

namespace {

// Used both as the constructor default and as the variable table default.
const char kDefaultBuildingScript[] = "scripts/buildings/empty_building.lua";
const char kBuildingVersion = 1;
const int kMaxPathLength = 1024;
const unsigned kAllBits = 0xffffffffu;

// Shows an entity and, below it, every entity attached to it.
void ShowWithChildren(VisObject3D_cl* object) {
  if (object->IsOfType(VisBaseEntity_cl::GetClassTypeId())) {
    auto* entity = static_cast<VisBaseEntity_cl*>(object);
    entity->SetVisibleBitmask(kAllBits);
    entity->SetLightInfluenceBitMask(kAllBits);
  }
  // The recursion covers the whole tree of attached children, not just the direct ones.
  for (int i = 0; i < object->GetNumChildren(); ++i) ShowWithChildren(object->GetChild(i));
}

}  // namespace

V_IMPLEMENT_DYNCREATE_VARS(BuildingBaseEntity, BaseEntity, &BuildingBaseEntity::BuildVarList)

void BuildingBaseEntity::BuildVarList(VARTABLE& t) {
  VAR_TEXT(t, BuildingBaseEntity, m_sBuildingScript, VULPTYPE_SCRIPT_FILE, "building script file",
           kDefaultBuildingScript);
}

BuildingBaseEntity::BuildingBaseEntity() : m_sBuildingScript(kDefaultBuildingScript) {}

BuildingBaseEntity::~BuildingBaseEntity() = default;

void BuildingBaseEntity::InitFunction() {
  BaseEntity::InitFunction();
  CommonInit();
}

void BuildingBaseEntity::CommonInit() {
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  // Returns when no script is named, no script manager exists or the entity already has an
  // instance, so a repeated call does not replace a running script.
  if (m_sBuildingScript.IsEmpty() || !scripts || scripts->GetScriptInstance(this)) return;
  if (IVScriptInstance* script = scripts->CreateScriptInstanceFromFile(m_sBuildingScript.AsChar()))
    scripts->SetScriptInstance(this, script);
}

// The base class reports −1.
int BuildingBaseEntity::GetBuildingType() { return -1; }

bool BuildingBaseEntity::IsAlive() {
  // Without a destructible component, a building counts as not alive.
  if (auto* destructable = Components<DestructableBuildingComponent>()) return destructable->GetHitPoints() > 0;
  return false;
}

void BuildingBaseEntity::Reborn() {
  if (auto* destructable = Components<DestructableBuildingComponent>())
    destructable->SetHitPoints(destructable->GetHitPointsMax());
  ShowWithChildren(this);
  // Its fall took it off the mouse's pick ray; standing again, it is clicked again.
  if (!CanTrace()) {
    SetCanTrace(1);
    // The trace flag is always set, but the entity joins the GameManager trace list only when a
    // GameManager exists.
    if (GameManager::HasInstance()) GameManager::GetInstance()->AddTraceEntity(this);
  }
}

void BuildingBaseEntity::MessageFunction(int id, INT_PTR p1, INT_PTR p2) {
  // The base class handles every message first; only the editor link messages are handled here.
  BaseEntity::MessageFunction(id, p1, p2);
  switch (id) {
    case VIS_MSG_EDITOR_GETLINKS:
      if (auto* slots = reinterpret_cast<BuildingLinkSlots*>(p1)) {
        // Offers two link slots, each given with the label the editor shows and its key.
        slots->assign(2, BuildingLinkSlot());
        (*slots)[0] = {"Spawner source", "spawner_source"};
        (*slots)[1] = {"Spawner target", "spawner_target"};
      }
      break;
    case VIS_MSG_EDITOR_CANLINK:
      if (auto* other = reinterpret_cast<VTypedObject*>(p1))
        Vision::Error.EngineMessage("Can link object: %s", other->GetClassTypeName());
      // Every link is accepted; the other object's class is only logged.
      if (auto* answer = reinterpret_cast<bool*>(p2)) *answer = true;
      break;
    case VIS_MSG_EDITOR_ONLINK:
      if (auto* other = reinterpret_cast<VisTypedEngineObject_cl*>(p1))
        Vision::Error.EngineMessage("Linked object: %s (%s)", other->GetObjectKey(), other->GetClassTypeName());
      break;
    default:
      break;
  }
}

void BuildingBaseEntity::Serialize(VArchive& ar) {
  // A plot under construction shows its stages merged into a mesh that is no file: it
  // is saved with its own model, and its construction merges the stages again on load.
  const VString shown = m_sMeshFile;
  // A site is looked up only when saving, so loading reads the mesh name unchanged.
  const auto* site = ar.IsSaving() ? Components<BuildableBuildingComponent>() : nullptr;
  if (site && shown == BuildableBuildingComponent::kMergedModelName && !site->GetFinalModelFile().IsEmpty())
    m_sMeshFile = site->GetFinalModelFile();
  BaseEntity::Serialize(ar);
  // Restored right after the base write, so the running plot keeps showing its merged mesh.
  if (site) m_sMeshFile = shown;
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kBuildingVersion);
    // The script path is written with a length cap of 1024.
    ArchiveLimits::WriteString(ar, m_sBuildingScript, kMaxPathLength, GetClassTypeName(), "script");
    SaveGameManagerProto::EndBlock(ar);
    return;
  }
  SavedBlockReader block(ar, GetClassTypeName(), kBuildingVersion);
  if (!block.IsOpen()) return;
  VString script = m_sBuildingScript;
  // Read into a local: a path that is too long or not a data file fails the block and keeps the
  // current script.
  if (block.Has(1) && (!ArchiveLimits::ReadString(ar, script, kMaxPathLength) ||
                       !VFileHelper::IsDataFileName(script.AsChar(), GetClassTypeName())))
    return (void)block.Fail();
  // The script is taken only when the block ends cleanly; a block without version 1 leaves it as
  // it was.
  if (!block.End()) return;
  m_sBuildingScript = script;
}

void BuildingBaseEntity::OnDeserializationCallback(void* context) {
  BaseEntity::OnDeserializationCallback(context);
  // After loading, CommonInit creates the script instance from the loaded path if the entity has
  // none yet.
  CommonInit();
}
