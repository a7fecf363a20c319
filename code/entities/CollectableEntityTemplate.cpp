// Stored collectables.
#include "entities/CollectableEntityTemplate.h"

#include "entities/CollectableEntity.h"

#include "Managers/SaveGameManager.h"
#include "util/ArchiveLimits.h"
#include "util/ValueRanges.h"

#include "engine/base/VArchive.h"

// The class name is set up front and is written and read with the other values; the class name and
// entity parameters are checked together when a block is loaded.
CollectableEntityTemplate::CollectableEntityTemplate() {
  m_sClassName = "CollectableEntity";
  m_bFlag = true;
}

// Null and entities of any other class are ignored. The stored values are loaded before
// InitCollectableItem, so the script file and highlight effect it works with are this template's.
void CollectableEntityTemplate::ApplyToEntity(VisBaseEntity_cl* entity) {
  if (!entity || !entity->IsOfType(CollectableEntity::GetClassTypeId())) return;
  CollectableEntity* collectable = static_cast<CollectableEntity*>(entity);
  collectable->LoadFromTemplate(*this);
  collectable->InitCollectableItem();
}

// Nothing happens without a script file or when no entity can be created. The created entity is
// disposed whether or not it turned out to be a CollectableEntity; only a CollectableEntity writes
// its values back.
void CollectableEntityTemplate::TakeFromScript() {
  if (m_sCollectableScriptFile.IsEmpty()) return;
  VisBaseEntity_cl* entity = Vision::Game.CreateEntity(*this);
  if (!entity) return;
  if (entity->IsOfType(CollectableEntity::GetClassTypeId())) static_cast<CollectableEntity*>(entity)->SaveToTemplate(*this);
  entity->DisposeObject();
}

namespace {

// The length limit handed to ArchiveLimits for every text this block writes or reads.
const int kMaxText = 4096;

// Every value the block carries, from one template to another.
void CopyStoredValues(CollectableEntityTemplate& to, const CollectableEntityTemplate& from) {
  to.m_bFlag = from.m_bFlag;
  to.m_vPosition = from.m_vPosition;
  to.m_sClassName = from.m_sClassName;
  to.m_sModelFile = from.m_sModelFile;
  to.m_sKey = from.m_sKey;
  to.m_sEntityParams = from.m_sEntityParams;
  to.m_vOrientation = from.m_vOrientation;
  to.m_vScaling = from.m_vScaling;
  to.m_bHidden = from.m_bHidden;
  to.m_bCarriable = from.m_bCarriable;
  to.m_bRemoveWhenUsed = from.m_bRemoveWhenUsed;
  to.m_bUseWhenCollected = from.m_bUseWhenCollected;
  to.m_sCollectableScriptFile = from.m_sCollectableScriptFile;
  to.m_iNation = from.m_iNation;
  to.m_sScreenName = from.m_sScreenName;
  to.m_sType = from.m_sType;
  to.m_fPickDistance = from.m_fPickDistance;
  to.m_iCount = from.m_iCount;
  to.m_sDescription = from.m_sDescription;
  to.m_sImage = from.m_sImage;
  to.m_iItemType = from.m_iItemType;
  to.m_iPrice = from.m_iPrice;
  to.m_fCooldownTimer = from.m_fCooldownTimer;
  to.m_iMinValue = from.m_iMinValue;
  to.m_iMaxValue = from.m_iMaxValue;
  to.m_fPickDistanceLand = from.m_fPickDistanceLand;
  to.m_sHighlightEffect = from.m_sHighlightEffect;
  to.m_sLargeImage = from.m_sLargeImage;
}

// False when the archive's text breaks the limit; SerializeX turns each such false into
// block.Fail.
bool ReadText(VArchive& ar, VString& out) { return ArchiveLimits::ReadString(ar, out, kMaxText); }
void WriteText(VArchive& ar, const VString& text) {
  ArchiveLimits::WriteString(ar, text, kMaxText, "CollectableEntityTemplate", "text");
}

}  // namespace

// Saving always writes version 10 and returns true. The write order must match the read order
// below, group by group.
bool CollectableEntityTemplate::SerializeX(VArchive& ar) {
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, 10);
    ar << m_bFlag << m_vPosition;
    // These four texts go out in this fixed order, the order in which the version 2 group reads
    // them back.
    for (const VString* text : {&m_sClassName, &m_sModelFile, &m_sKey, &m_sEntityParams}) WriteText(ar, *text);
    ar << m_vOrientation << m_vScaling;
    ar << m_bHidden << m_bCarriable << m_bRemoveWhenUsed << m_bUseWhenCollected;
    WriteText(ar, m_sCollectableScriptFile);
    ar << m_iNation;
    WriteText(ar, m_sScreenName);
    WriteText(ar, m_sType);
    ar << m_fPickDistance << m_iCount;
    WriteText(ar, m_sDescription);
    WriteText(ar, m_sImage);
    ar << m_iItemType << m_iPrice << m_fCooldownTimer << m_iMinValue << m_iMaxValue << m_fPickDistanceLand;
    WriteText(ar, m_sHighlightEffect);
    WriteText(ar, m_sLargeImage);
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }
  // A block that cannot be opened returns false before anything is read.
  SavedBlockReader block(ar, "CollectableEntityTemplate", 10);
  if (!block.IsOpen()) return false;
  // Read aside; the template changes only once the whole block checks out.
  CollectableEntityTemplate read;
  // The copy starts from the current values, so fields a block's version does not carry keep them;
  // a version 5 block, for example, leaves the cool-down, the min and max values, the land pick
  // distance, the highlight effect and the large image unchanged.
  CopyStoredValues(read, *this);
  // The model, script and highlight names must pass the data-file check, and the entity parameters
  // must fit the class name; any failure abandons the whole block.
  if (block.Has(2)) {
    ar >> read.m_bFlag >> read.m_vPosition;
    if (!ReadText(ar, read.m_sClassName) || !ReadText(ar, read.m_sModelFile) ||
        !VFileHelper::IsDataFileName(read.m_sModelFile.AsChar(), "CollectableEntityTemplate") ||
        !ReadText(ar, read.m_sKey) || !ReadText(ar, read.m_sEntityParams))
      return block.Fail();
    ar >> read.m_vOrientation >> read.m_vScaling;
    ar >> read.m_bHidden >> read.m_bCarriable >> read.m_bRemoveWhenUsed >> read.m_bUseWhenCollected;
    if (!ReadText(ar, read.m_sCollectableScriptFile) ||
        !VFileHelper::IsDataFileName(read.m_sCollectableScriptFile.AsChar(), "CollectableEntityTemplate") ||
        !SaveGameManagerProto::CheckEntityParameters(read.m_sClassName, read.m_sEntityParams,
                                                     "CollectableEntityTemplate"))
      return block.Fail();
    ar >> read.m_iNation;
    if (!ReadText(ar, read.m_sScreenName) || !ReadText(ar, read.m_sType)) return block.Fail();
  }
  // Each later version adds its fields after the earlier ones, so the checks must stay in
  // ascending order.
  if (block.Has(3)) ar >> read.m_fPickDistance;
  if (block.Has(4)) ar >> read.m_iCount;
  if (block.Has(5)) {
    if (!ReadText(ar, read.m_sDescription) || !ReadText(ar, read.m_sImage)) return block.Fail();
    ar >> read.m_iItemType >> read.m_iPrice;
  }
  if (block.Has(6)) ar >> read.m_fCooldownTimer;
  if (block.Has(7)) ar >> read.m_iMinValue >> read.m_iMaxValue;
  if (block.Has(8)) ar >> read.m_fPickDistanceLand;
  if (block.Has(9) && (!ReadText(ar, read.m_sHighlightEffect) ||
                       !VFileHelper::IsDataFileName(read.m_sHighlightEffect.AsChar(), "CollectableEntityTemplate")))
    return block.Fail();
  if (block.Has(10) && !ReadText(ar, read.m_sLargeImage)) return block.Fail();
  // The end of the block must check out too; otherwise nothing read is kept.
  if (!block.End()) return false;
  // Only the cool-down is range-checked, as seconds, before the values are taken.
  read.m_fCooldownTimer =
      ValueRanges::Saved(read.m_fCooldownTimer, ValueRanges::kSeconds, "CollectableEntityTemplate", "cool-down");
  // The single point where loaded values reach the template.
  CopyStoredValues(*this, read);
  return true;
}
