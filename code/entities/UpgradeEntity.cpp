// Ship upgrades in the world.
#include "entities/UpgradeEntity.h"

#include "Managers/SaveGameManager.h"
#include "entities/UpgradeEntityTemplate.h"
#include "util/ArchiveLimits.h"

#include "engine/base/VArchive.h"
#include "engine/core/VScriptManager.h"

namespace {
// Version 2 blocks hold the script file, type and screen name; version 3 adds name, description,
// image and icon.
const char kUpgradeVersion = 3;
// Each text is bounded by this both when written and when read, so a block written here reads
// back.
const int kMaxText = 4096;
}  // namespace

V_IMPLEMENT_DYNCREATE_VARS(UpgradeEntity, BaseEntity, &UpgradeEntity::BuildVarList)

void UpgradeEntity::BuildVarList(VARTABLE& t) {
  VAR_TEXT(t, UpgradeEntity, m_sUpgradeScriptFile, VULPTYPE_SCRIPT_FILE, "Optional script file for this upgrade", "");
  VAR_STRING(t, UpgradeEntity, m_sScreenName, "Screen name.", "");
  VAR_STRING(t, UpgradeEntity, m_sType, "Type name", "");
  VAR_STRING(t, UpgradeEntity, m_sName, "key to localized name", "");
  VAR_STRING(t, UpgradeEntity, m_sDescription, "key to localized description", "");
  VAR_STRING(t, UpgradeEntity, m_sImage, "Large image", "");
  VAR_STRING(t, UpgradeEntity, m_sIcon, "icon image", "");
}

UpgradeEntity::UpgradeEntity() = default;

UpgradeEntity::~UpgradeEntity() = default;

void UpgradeEntity::InitFunction() {
  BaseEntity::InitFunction();
  CommonInit();
}

// Without a script file or a script manager the upgrade stays unscripted; the instance is made
// with this entity passed along and then attached to it.
void UpgradeEntity::InitUpgrade() {
  if (m_sUpgradeScriptFile.IsEmpty()) return;
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  if (!scripts) return;
  if (IVScriptInstance* script = scripts->CreateScriptInstanceFromFile(m_sUpgradeScriptFile.AsChar(), this))
    scripts->SetScriptInstance(this, script);
}

void UpgradeEntity::Buy() {
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  if (!scripts) return;
  IVScriptInstance* script = scripts->GetScriptInstance(this);
  if (script && script->HasFunction("OnBuy")) {
    int unused = 0;
    // The integer result of OnBuy is received and then ignored.
    script->ExecuteFunctionArg("OnBuy", "*>i", &unused);
  }
  // The upgrade is removed after buying whether or not a script or an OnBuy function exists.
  if (!IsMarkedRemoved()) Remove();
}

void UpgradeEntity::SaveToTemplate(UpgradeEntityTemplate* templ) {
  if (!templ) return;
  templ->m_sKey = GetObjectKey();
  // Copies only the UpgradeTexts part of the entity into the template.
  static_cast<UpgradeTexts&>(*templ) = *this;
  templ->m_sEntityParams = SaveGameManagerProto::GetInstance()->GetEntityParameters(this);
}

void UpgradeEntity::Serialize(VArchive& ar) {
  BaseEntity::Serialize(ar);
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kUpgradeVersion);
    // Written in this order; the reads below take script file, type and screen name as version 2
    // and the other four as version 3.
    for (const VString* text : {&m_sUpgradeScriptFile, &m_sType, &m_sScreenName, &m_sName, &m_sDescription, &m_sImage,
                                &m_sIcon})
      ArchiveLimits::WriteString(ar, *text, kMaxText, "UpgradeEntity", "text");
    SaveGameManagerProto::EndBlock(ar);
    return;
  }
  SavedBlockReader block(ar, "UpgradeEntity", kUpgradeVersion);
  if (!block.IsOpen()) return;
  // Texts are read into a copy, so a failed block leaves the entity's texts as they were.
  UpgradeTexts read = *this;
  auto text = [&](VString& out) { return ArchiveLimits::ReadString(ar, out, kMaxText); };
  // The reads stop at the first failure; the script file name must also pass the data file check.
  if (block.Has(2) && (!text(read.m_sUpgradeScriptFile) || !text(read.m_sType) || !text(read.m_sScreenName) ||
                       !VFileHelper::IsDataFileName(read.m_sUpgradeScriptFile.AsChar(), "UpgradeEntity")))
    return (void)block.Fail();
  if (block.Has(3) && (!text(read.m_sName) || !text(read.m_sDescription) || !text(read.m_sImage) || !text(read.m_sIcon)))
    return (void)block.Fail();
  if (!block.End()) return;
  // The texts are committed only once the block has ended without error.
  static_cast<UpgradeTexts&>(*this) = read;
}
