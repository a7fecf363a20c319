// Stored form of a soldier.
#include "entities/SoldierEntityTemplate.h"

#include "entities/SoldierEntity.h"

#include "Managers/SaveGameManager.h"
#include "core/GameManager.h"
#include "util/ArchiveLimits.h"

#include "engine/base/VArchive.h"
#include "engine/base/VisFile.h"

// Default state of a stored soldier: the class name is fixed to "SoldierEntity", position and
// orientation are zero vectors with w = 1, scaling is 1 on every axis, and the flag starts set.
SoldierEntityTemplate::SoldierEntityTemplate() {
  m_sClassName = "SoldierEntity";
  m_vPosition = VisVector_cl(0, 0, 0, 1);
  m_vOrientation = VisVector_cl(0, 0, 0, 1);
  m_vScaling = VisVector_cl(1, 1, 1, 1);
  m_bFlag = true;
}

// Saving writes a version-3 block in this order: flag, position, the three length-bounded strings,
// orientation, scaling, nation, unique id, weapon count and each weapon id. Loading must read in
// the same order. It reads into the copy r and assigns r to *this only after block.End succeeds,
// so a failed or short load leaves the template as it was.
bool SoldierEntityTemplate::SerializeX(VArchive& ar) {
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, 3);
    ar << m_bFlag << m_vPosition;
    ArchiveLimits::WriteString(ar, m_sModelFile, MAX_NAME_LENGTH, "SoldierEntityTemplate", "model file");
    ArchiveLimits::WriteString(ar, m_sKey, MAX_NAME_LENGTH, "SoldierEntityTemplate", "key");
    ArchiveLimits::WriteString(ar, m_sEntityParams, MAX_PARAMETER_LENGTH, "SoldierEntityTemplate", "variables");
    ar << m_vOrientation << m_vScaling << m_iNation << m_iUniqueID << (int)m_weaponIds.size();
    for (int id : m_weaponIds) ar << id;
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }
  SavedBlockReader block(ar, "SoldierEntityTemplate", 3);
  if (!block.IsOpen()) return false;
  SoldierEntityTemplate r(*this);
  // Version-2 fields. The model file must pass the data-file-name check and the parameter string
  // must pass the class's parameter check; either refusal fails the whole block.
  if (block.Has(2)) {
    ar >> r.m_bFlag >> r.m_vPosition;
    if (!ArchiveLimits::ReadString(ar, r.m_sModelFile, MAX_NAME_LENGTH) ||
        !VFileHelper::IsDataFileName(r.m_sModelFile.AsChar(), "SoldierEntityTemplate") ||
        !ArchiveLimits::ReadString(ar, r.m_sKey, MAX_NAME_LENGTH) ||
        !ArchiveLimits::ReadString(ar, r.m_sEntityParams, MAX_PARAMETER_LENGTH) ||
        !SaveGameManagerProto::CheckEntityParameters(r.m_sClassName, r.m_sEntityParams, "SoldierEntityTemplate"))
      return block.Fail();
    ar >> r.m_vOrientation >> r.m_vScaling >> r.m_iNation >> r.m_iUniqueID;
  }
  if (block.Has(3)) {
    int count = 0;
    // The third argument is the smallest saved size of one entry, here one int per weapon id. This
    // matches how the other ReadCount calls pass a per-entry byte size.
    if (!ArchiveLimits::ReadCount(ar, count, 4)) return block.Fail();
    r.m_weaponIds.assign((size_t)count, 0);
    for (int& id : r.m_weaponIds) ar >> id;
  }
  if (!block.End()) return false;
  *this = r;
  // The id is registered with GameManager only after the copy is committed, and only when
  // version-2 fields were read. A load that fails therefore never reserves an id.
  if (block.Has(2)) GameManager::GetInstance()->AddUniqueID(m_iUniqueID);
  return true;
}

// Copies unique id, nation and weapons. toTemplate true copies soldier to template
// (TakeFieldsFrom). False copies template to soldier (OnEntityCreated).
void SoldierEntityTemplate::CopySharedFields(SoldierEntity& soldier, bool toTemplate) {
  GameManager* gm = GameManager::GetInstance();
  // Unique id: whichever side has none takes the next one, and both hold it.
  if (toTemplate) {
    if (soldier.GetUniqueID() == 0) soldier.SetUniqueID(gm->GetNextUniqueID());
    m_iUniqueID = soldier.GetUniqueID();
  } else {
    if (m_iUniqueID == 0) m_iUniqueID = gm->GetNextUniqueID();
    soldier.SetUniqueID(m_iUniqueID);
  }
  if (toTemplate)
    m_iNation = soldier.GetNation();
  else
    soldier.SetNation(m_iNation);
  // Weapons travel as their ids in GameManager's table.
  if (toTemplate) {
    m_weaponIds.clear();
    // The template's list is rebuilt from scratch, one id per weapon slot of the soldier, in slot
    // order.
    for (int i = 0; i < soldier.GetWeaponCount(); ++i) m_weaponIds.push_back(soldier.GetWeapon(i)->m_iId);
  } else {
    // Each id is looked up in GameManager and appended to whatever weapons the soldier already
    // holds. The soldier's list is not cleared first.
    for (int id : m_weaponIds) soldier.AddWeapon(gm->GetWeapon(id));
  }
}

void SoldierEntityTemplate::TakeFieldsFrom(SoldierEntity& soldier) { CopySharedFields(soldier, true); }

void SoldierEntityTemplate::OnEntityCreated(VisBaseEntity_cl* entity) {
  // Only entities of SoldierEntity type take the fields; any other entity created from this
  // template is left untouched.
  if (!entity || !entity->IsOfType(SoldierEntity::GetClassTypeId())) return;
  CopySharedFields(*static_cast<SoldierEntity*>(entity), false);
}
