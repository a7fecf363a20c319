// Collectable storage of buildings, ships and soldiers.
#include "components/StorageComponentProto.h"

#include "core/BaseEntity.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/ShipEntity.h"
#include "entities/SoldierEntity.h"
#include "Managers/SaveGameManager.h"
#include "util/ArchiveLimits.h"
#include "util/MathTools.h"

#include "engine/Vision.h"
#include "engine/base/VArchive.h"
#include "engine/base/VarTable.h"
#include "engine/core/VisBaseEntity.h"
#include "engine/core/VisGame.h"

namespace {

// The version written into each save block and handed to SavedBlockReader on load; only a block
// that Has(2) carries the collectables and the source.
const char kStorageVersion = 2;
// Every entity made by DropCollectable or DropAllCollectables gets this entity key.
const char* const kDroppedKey = "Collectable_dropped_by_ship";
// Dropped loot scatters this far (times a normal deviate) around the owner.
const float kScatter = 10.0f;
// The longest collectable source a block may hold.
const int kMaxSource = 1024;
// A template block is at least its two tags and its version.
const int kMinTemplateBlockBytes = 16;

}  // namespace

// Registers the type for dynamic creation, with BaseComponent as its base and BuildVarList
// supplying its editable variables.
V_IMPLEMENT_DYNCREATE_VARS(StorageComponentProto, BaseComponent, &StorageComponentProto::BuildVarList)

void StorageComponentProto::BuildVarList(VARTABLE& t) {
  // The source and the unique drop start empty and the drop count starts at "0"; of these three,
  // only m_CollectableSource is also written into the save block by SerializeX.
  VAR_STRING(t, StorageComponentProto, m_CollectableSource, "Collectable source", "");
  VAR_INT(t, StorageComponentProto, m_iCollectableDropCount, "Drop count", "0");
  VAR_STRING(t, StorageComponentProto, m_DefinedItem, "Unique drop", "");
}

// The storage owns its templates, so each one still held is deleted here.
StorageComponentProto::~StorageComponentProto() { ClearCollectables(); }

// The base check runs first; after it a building is recognised by its type name and ships and
// soldiers by their class type ids, and a null object is refused.
int StorageComponentProto::CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) {
  if (!BaseComponent::CanAttachToObject(object, reason)) return 0;
  if (object && (object->IsOfType("BuildingBaseEntity") || object->IsOfType(ShipEntity::GetClassTypeId()) ||
                 object->IsOfType(SoldierEntity::GetClassTypeId())))
    return 1;
  reason = "Component can only be added to instances of BuildingBaseEntity or derived classes.";
  return 0;
}

// A null template is ignored; from here on the storage owns the pointer, which is deleted on
// removal, on clearing, when dropped or when the component is destroyed.
void StorageComponentProto::AddCollectable(CollectableEntityTemplate* templ) {
  if (templ) m_collectables.push_back(templ);
}

// An index past the end gives null rather than failing: with two templates, GetCollectable(2)
// returns null.
CollectableEntityTemplate* StorageComponentProto::GetCollectable(unsigned int i) const {
  return i < m_collectables.size() ? m_collectables[i] : nullptr;
}

// An index out of range does nothing; otherwise the template is deleted and the later ones move
// down by one.
void StorageComponentProto::RemoveCollectable(unsigned int i) {
  if (i >= m_collectables.size()) return;
  delete m_collectables[i];
  m_collectables.erase(m_collectables.begin() + i);
}

void StorageComponentProto::ClearCollectables() {
  for (CollectableEntityTemplate* templ : m_collectables) delete templ;
  m_collectables.clear();
}

// Only an owner derived from VisObject3D_cl has a position; on false, out is left as it was.
bool StorageComponentProto::GetOwnerPosition(VisVector_cl& out) const {
  if (!m_pOwner || !m_pOwner->IsOfType(VisObject3D_cl::GetClassTypeId())) return false;
  out = static_cast<VisObject3D_cl*>(m_pOwner)->GetPosition();
  return true;
}

// Only the first template is dropped: with three stored, one entity is made from the first and two
// remain.
void StorageComponentProto::DropCollectable() {
  VisVector_cl origin;
  // An empty list, a null first entry or an owner without a position leaves the list untouched.
  if (m_collectables.empty() || !m_collectables.front() || !GetOwnerPosition(origin)) return;
  CollectableEntityTemplate* templ = m_collectables.front();
  if (VisBaseEntity_cl* entity = Vision::Game.CreateEntity(*templ)) {
    entity->SetEntityKey(kDroppedKey);
    entity->SetTraceAccuracy(VIS_TRACEACC_OBOX);
    VisVector_cl place = origin;
    // Each of x and y moves by a normal deviate times 10, and z is set to 0 rather than to the
    // terrain height that DropAllCollectables uses.
    place.x += MathTools::GaussianRandom() * kScatter;
    place.y += MathTools::GaussianRandom() * kScatter;
    place.z = 0.0f;
    entity->SetPosition(place);
  }
  // The template goes whether or not an entity could be made from it.
  delete templ;
  m_collectables.erase(m_collectables.begin());
}

// Every template is dropped at once; null entries are passed over, and the list is emptied at the
// end.
void StorageComponentProto::DropAllCollectables() {
  VisVector_cl origin;
  if (m_collectables.empty() || !GetOwnerPosition(origin)) return;
  // A lone item lands exactly at the owner's x and y; only with two or more is each one scattered.
  const bool scatter = m_collectables.size() > 1;
  for (CollectableEntityTemplate* templ : m_collectables) {
    if (!templ) continue;
    if (VisBaseEntity_cl* entity = Vision::Game.CreateEntity(*templ)) {
      entity->SetEntityKey(kDroppedKey);
      entity->SetTraceAccuracy(VIS_TRACEACC_OBOX);
      // Its model comes in at once: the item rests on the ground by its box, and is
      // seen and clicked from the first frame, not once a stream has brought it.
      if (entity->IsOfType(BaseEntity::GetClassTypeId())) static_cast<BaseEntity*>(entity)->EnsureMeshLoaded();
      VisVector_cl place = origin;
      if (scatter) {
        place.x += MathTools::GaussianRandom() * kScatter;
        place.y += MathTools::GaussianRandom() * kScatter;
      }
      // The terrain's height is absolute here (its own z included); the item rests on it.
      place.z = Vision::World.HasTerrain() ? Vision::World.GetHeightAtWorldPos(place.x, place.y) : 0.0f;
      VisBoundingBox_cl box;
      entity->GetBoundingBox(box);
      // Lifting by half the box's height sets a box from z -1 to 3 (height 4) 2 above the ground;
      // with an invalid box the item stays at ground height.
      if (box.IsValid()) place.z += 0.5f * (box.m_vMax.z - box.m_vMin.z);
      entity->SetPosition(place);
    }
    // Deleted even when no entity was made, so each pointer is freed exactly once before the clear
    // below.
    delete templ;
  }
  m_collectables.clear();
}

// The success flag from SerializeX is dropped here.
void StorageComponentProto::Serialize(VArchive& ar) { SerializeX(ar); }

bool StorageComponentProto::SerializeX(VArchive& ar) {
  if (ar.IsSaving()) {
    // Saving writes the block header, the count of non-null templates, each of those templates,
    // the source capped at kMaxSource characters, then the block end; nulls are skipped in both
    // the count and the writes, so the two agree.
    SaveGameManagerProto::BeginBlock(ar, kStorageVersion);
    int count = 0;
    for (CollectableEntityTemplate* templ : m_collectables)
      if (templ) ++count;
    ar << count;
    for (CollectableEntityTemplate* templ : m_collectables)
      if (templ) templ->SerializeX(ar);
    ArchiveLimits::WriteString(ar, m_CollectableSource, kMaxSource, "StorageComponentProto", "collectable source");
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }

  // Loading reads into a local list and a copy of the source, so a failure leaves the component
  // untouched; success appends to the templates already held instead of replacing them.
  SavedBlockReader block(ar, "StorageComponentProto", kStorageVersion);
  if (!block.IsOpen()) return false;
  std::vector<CollectableEntityTemplate*> read;
  VString source = m_CollectableSource;
  // Frees every template read so far and reports the failure through the block.
  auto fail = [&]() {
    for (CollectableEntityTemplate* templ : read) delete templ;
    return block.Fail();
  };
  if (block.Has(2)) {
    int count = 0;
    // ReadCount is given 16 bytes as the least size of one template.
    if (!ArchiveLimits::ReadCount(ar, count, kMinTemplateBlockBytes)) return fail();
    for (int i = 0; i < count; ++i) {
      auto* templ = new CollectableEntityTemplate();
      // Stored before it is read, so a template that fails to read is freed by fail as well.
      read.push_back(templ);
      if (!templ->SerializeX(ar)) return fail();
    }
    if (!ArchiveLimits::ReadString(ar, source, kMaxSource)) return fail();
  }
  // A block that cannot be ended frees the read templates directly rather than through block.Fail.
  if (!block.End()) {
    for (CollectableEntityTemplate* templ : read) delete templ;
    return false;
  }
  // Only after every read and the block end have succeeded does the component change.
  m_collectables.insert(m_collectables.end(), read.begin(), read.end());
  m_CollectableSource = source;
  return true;
}
