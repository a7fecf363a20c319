// Hero skills.
#include "entities/Skill.h"

#include "entities/UnitEntity.h"

#include "Managers/SaveGameManager.h"
#include "util/ValueRanges.h"

#include "engine/base/VArchive.h"

// Saving writes the first seven values, the hero flag, then the remaining values, and the reader
// mirrors that split. Reading goes into the copy r, which replaces the skill only after End, with
// both active-skill times moved into kSeconds.
bool Skill::SerializeX(VArchive& ar) {
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, 3);
    ar << m_sName << m_sSecondText << m_sThirdText;
    for (int i = 0; i < 7; ++i) ar << m_fValues[i];
    ar << m_bHeroSkill;
    for (int i = 7; i < VALUE_COUNT; ++i) ar << m_fValues[i];
    ar << m_bExcludedFromLearning << m_sImage;
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }
  SavedBlockReader block(ar, "Skill", 3);
  if (!block.IsOpen()) return false;
  Skill r(*this);
  if (block.Has(3)) {
    ar >> r.m_sName >> r.m_sSecondText >> r.m_sThirdText;
    for (int i = 0; i < 7; ++i) ar >> r.m_fValues[i];
    ar >> r.m_bHeroSkill;
    for (int i = 7; i < VALUE_COUNT; ++i) ar >> r.m_fValues[i];
    ar >> r.m_bExcludedFromLearning >> r.m_sImage;
  }
  if (!block.End()) return false;
  for (int n : {ACTIVE_SKILL_DURATION, ACTIVE_SKILL_COOLDOWN})
    r.SetValue(n, ValueRanges::Saved(r.GetValue(n), ValueRanges::kSeconds, "Skill", "active skill time"));
  *this = r;
  return true;
}

// A skill applies only where its hero flag matches the unit's: hero skills to hero units, the
// others to the rest. A null unit gets none.
bool Skill::AppliesToUnit(const UnitEntity* unit) const { return unit && m_bHeroSkill == unit->IsHero(); }
