// The stored form of a unit and what it hands the unit created from it.
#include "entities/UnitEntityTemplate.h"

#include "core/GameManager.h"
#include "entities/SoldierEntityTemplate.h"
#include "entities/UnitEntity.h"
#include "Managers/SaveGameManager.h"
#include "util/ArchiveLimits.h"

#include "engine/base/VArchive.h"
#include "engine/core/VScriptManager.h"

#include <type_traits>

namespace {

// The block version this code writes; on reading, block.Has(3) and block.Has(4) gate the unit type
// and the skill image, so a version 2 block leaves both as they were.
const char kTemplateVersion = 4;
// The C strings of the block were read into buffers of 260 characters. The entity
// parameters hold every variable of the unit and run longer; they are bounded as a
// soldier's are, so that a unit's stored form reads back what it wrote.
const int kMaxCStringLength = 259;
const int kMaxParameterLength = SoldierEntityTemplate::MAX_PARAMETER_LENGTH;

}  // namespace

// A null class name falls back to "UnitEntity", the same value as the default argument.
UnitEntityTemplate::UnitEntityTemplate(const char* className) {
  m_sClassName = className ? className : "UnitEntity";
}

template <class Fn>
void UnitEntityTemplate::ForEachSharedField(UnitEntity& unit, UnitEntityTemplate& templ, Fn&& fn) {
  fn(unit.m_fBillboardDistance, templ.m_fBillboardDistance, TO_UNIT);
  fn(unit.m_iNation, templ.m_iNation, TO_UNIT);
  fn(unit.m_iNumSoldiers, templ.m_iNumSoldiers, TO_UNIT);
  fn(unit.m_iMaxNumSoldiers, templ.m_iMaxNumSoldiers, TO_UNIT);
  fn(unit.m_iUnitWidth, templ.m_iUnitWidth, TO_UNIT);
  fn(unit.m_sSoldierScriptFile, templ.m_sSoldierScriptFile, TO_UNIT);
  // The pairs are not always same-named: the unit's m_sTypeImage is the template's m_sUnitImage,
  // and below the unit's m_sUnitTypeName is the template's m_sUnitName.
  fn(unit.m_sTypeImage, templ.m_sUnitImage, TO_UNIT | SCRIPT_MAY_SET);
  fn(unit.m_sSkillImage, templ.m_sSkillImage, TO_UNIT | SCRIPT_MAY_SET);
  fn(unit.m_sImageSet, templ.m_sImageSet, TO_UNIT | SCRIPT_MAY_SET);
  fn(unit.m_sUnitTypeName, templ.m_sUnitName, TO_UNIT | SCRIPT_MAY_SET);
  fn(unit.m_sSecondName, templ.m_sSecondName, TO_UNIT | SCRIPT_MAY_SET);
  // The one IF_UNSET field: a unit whose own type is already nonzero keeps it when created from
  // the template.
  fn(unit.m_iUnitType, templ.m_iUnitType, TO_UNIT_IF_UNSET | SCRIPT_MAY_SET);
  // The unit takes its script by attaching it (OnEntityCreated).
  fn(unit.m_sUnitScript, templ.m_sUnitScript, 0);
}

void UnitEntityTemplate::TakeFieldsFrom(UnitEntity& unit) {
  // Copies every listed field whatever its rules, m_sUnitScript included, so the template mirrors
  // the unit in full.
  ForEachSharedField(unit, *this, [](auto& unitField, auto& templField, int) { templField = unitField; });
}

void UnitEntityTemplate::OnEntityCreated(VisBaseEntity_cl* entity) {
  if (!entity || !entity->IsOfType(UnitEntity::GetClassTypeId())) return;
  UnitEntity* unit = static_cast<UnitEntity*>(entity);

  // The first unit made from an id-less template draws a fresh id, which the template then keeps,
  // so later units from the same template get that same id.
  if (m_iUniqueID == 0) m_iUniqueID = GameManager::GetInstance()->GetNextUniqueID();
  unit->SetUniqueID(m_iUniqueID);

  // Only TO_UNIT fields overwrite; m_iUnitType is copied only while the unit's value is 0, and
  // m_sUnitScript (rules 0) is not copied here at all.
  ForEachSharedField(*unit, *this, [](auto& unitField, auto& templField, int rules) {
    if (rules & TO_UNIT) {
      unitField = templField;
    } else if (rules & TO_UNIT_IF_UNSET) {
      // Compiled only for arithmetic fields, since a string cannot be compared with 0; for any
      // string field marked IF_UNSET the branch would be empty.
      if constexpr (std::is_arithmetic_v<std::decay_t<decltype(unitField)>>)
        if (unitField == 0) unitField = templField;
    }
  });
  // The template's m_sUnitName thus reaches both the unit's type name (through the list) and the
  // unit's own name.
  unit->m_sUnitName = m_sUnitName;

  VScriptResourceManager* scripts = Vision::GetScriptManager();
  // Asks the game script for a soldier script only when the copy left the unit with none, that is
  // when the template's was empty.
  if (unit->m_sSoldierScriptFile.IsEmpty() && scripts && scripts->GetGameScript()) {
    IVScriptInstance* game = scripts->GetGameScript();
    if (game->HasFunction("SelectHeroScript")) {
      // The selected hero comes with the campaign's player record; 0 until then.
      const int heroScriptId = 0;
      VString script;
      // Passes the hero id in and receives the function's string result into script, which then
      // replaces the empty soldier script name.
      game->ExecuteFunctionArg("SelectHeroScript", "i>s", heroScriptId, &script);
      unit->m_sSoldierScriptFile = script;
    }
  }

  // A unit that already has a script instance keeps it, and the template then takes nothing back
  // from it.
  if (!m_sUnitScript.IsEmpty() && scripts && !scripts->GetScriptInstance(unit)) {
    unit->m_sUnitScript = m_sUnitScript;
    // Its "OnCreate" follows from the unit's initialisation, which comes next.
    if (IVScriptInstance* script = scripts->CreateScriptInstanceFromFile(m_sUnitScript.AsChar())) {
      scripts->SetScriptInstance(unit, script);
      // The script may have named and typed the unit.
      ForEachSharedField(*unit, *this, [](auto& unitField, auto& templField, int rules) {
        // Writes back the names, images and type the script's creation may have set, e.g. the
        // unit's m_sUnitTypeName into the template's m_sUnitName.
        if (rules & SCRIPT_MAY_SET) templField = unitField;
      });
    }
  }
}

bool UnitEntityTemplate::SerializeX(VArchive& ar) {
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kTemplateVersion);
    // The flag is stored as a bool, so any nonzero m_iTemplateFlag, say 7, reads back as 1.
    ar << (m_iTemplateFlag != 0) << m_vPosition;
    ArchiveLimits::WriteString(ar, m_sClassName, kMaxCStringLength, "UnitEntityTemplate", "class name");
    ArchiveLimits::WriteString(ar, m_sModelFile, kMaxCStringLength, "UnitEntityTemplate", "model file");
    ArchiveLimits::WriteString(ar, m_sKey, kMaxCStringLength, "UnitEntityTemplate", "key");
    ArchiveLimits::WriteString(ar, m_sEntityParams, kMaxParameterLength, "UnitEntityTemplate", "variables");
    ar << m_vOrientation << m_vSecondVector;
    // This order must match the reads below field for field.
    ar << m_fBillboardDistance << m_iNumSoldiers << m_iMaxNumSoldiers << m_iUnitWidth << m_iNation;
    ar << m_sSoldierScriptFile << m_iPricePerSoldier << m_iReserved2;
    ar << m_sUnitScript << m_sUnitImage << m_sImageSet;
    ar << m_iUniqueID;
    ar << m_sUnitName << m_sSecondName << m_iUnitType << m_sSkillImage;
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }

  // A block that cannot be opened returns false with the template untouched.
  SavedBlockReader block(ar, "UnitEntityTemplate", kTemplateVersion);
  if (!block.IsOpen()) return false;
  // Read into a copy: fields the block does not hold keep their values, and a
  // failed block changes nothing.
  UnitEntityTemplate read(*this);
  // A block older than version 2 holds none of these fields and they keep their current values.
  if (block.Has(2)) {
    bool flag = false;
    ar >> flag >> read.m_vPosition;
    if (!ArchiveLimits::ReadString(ar, read.m_sClassName, kMaxCStringLength) ||
        !ArchiveLimits::ReadString(ar, read.m_sModelFile, kMaxCStringLength) ||
        !ArchiveLimits::ReadString(ar, read.m_sKey, kMaxCStringLength) ||
        !ArchiveLimits::ReadString(ar, read.m_sEntityParams, kMaxParameterLength))
      return block.Fail();
    ar >> read.m_vOrientation >> read.m_vSecondVector;
    ar >> read.m_fBillboardDistance >> read.m_iNumSoldiers >> read.m_iMaxNumSoldiers >> read.m_iUnitWidth >>
        read.m_iNation;
    // Checked right after the counts are read, before the strings follow; a count above
    // MAX_SOLDIERS_TO_CREATE fails the whole block.
    if (read.m_iNumSoldiers > UnitEntity::MAX_SOLDIERS_TO_CREATE) return block.Fail("asks for more soldiers than a unit holds");
    ar >> read.m_sSoldierScriptFile >> read.m_iPricePerSoldier >> read.m_iReserved2;
    ar >> read.m_sUnitScript >> read.m_sUnitImage >> read.m_sImageSet;
    ar >> read.m_iUniqueID;
    ar >> read.m_sUnitName >> read.m_sSecondName;
    // The file names must pass the data file check and the parameters must suit the class read;
    // these checks run only while the archive reports no error.
    if (ar.IsOK() && !(VFileHelper::IsDataFileName(read.m_sModelFile.AsChar(), "UnitEntityTemplate") &&
                       VFileHelper::IsDataFileName(read.m_sSoldierScriptFile.AsChar(), "UnitEntityTemplate") &&
                       VFileHelper::IsDataFileName(read.m_sUnitScript.AsChar(), "UnitEntityTemplate") &&
                       SaveGameManagerProto::CheckEntityParameters(read.m_sClassName, read.m_sEntityParams,
                                                                   "UnitEntityTemplate")))
      return block.Fail();
    read.m_iTemplateFlag = flag ? 1 : 0;
  }
  if (block.Has(3)) ar >> read.m_iUnitType;
  if (block.Has(4)) ar >> read.m_sSkillImage;
  if (!block.End()) return false;
  *this = read;
  // The id is registered only after the read is committed and only when the block carried one, so
  // a failed or old block registers nothing.
  if (block.Has(2)) GameManager::GetInstance()->AddUniqueID(m_iUniqueID);
  return true;
}
