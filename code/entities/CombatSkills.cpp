// Combat values and their saved block.
#include "entities/CombatSkills.h"

#include "entities/StatsIncrease.h"

#include "Managers/SaveGameManager.h"
#include "util/Amounts.h"
#include "util/ValueRanges.h"

#include "engine/base/VArchive.h"

// Saving writes the current BLOCK_VERSION layout and returns true; the ranged hit chance closes
// the first group so that it lines up with the version 4 read.
bool CombatSkills::SerializeX(VArchive& ar) {
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, BLOCK_VERSION);
    ar << m_fAttackIntervalMax << m_fAttackIntervalMin << m_iMeleeHitChance << m_iMeleeMaxDamage << m_iBaseValue
       << m_iMeleeMinDamage << m_iRangedMinDamage << m_iExperienceValue << m_fViewRange << m_iRangedHitChance;
    ar << m_iRangedMaxDamage << m_iSecondMeleeMinDamage << m_iSecondMeleeMaxDamage << m_iSecondRangedMinDamage
       << m_iSecondRangedMaxDamage;
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }
  SavedBlockReader block(ar, "CombatSkills", BLOCK_VERSION);
  if (!block.IsOpen()) return false;
  // Reading goes into a copy, so fields a block's version lacks keep their current values, and a
  // failed block changes nothing.
  CombatSkills r(*this);
  if (block.Has(2)) {
    // A version 2 block alone holds one extra float ahead of the values; it is read and thrown
    // away.
    if (block.GetVersion() == 2) {
      float dropped = 0.0f;
      ar >> dropped;
    }
    ar >> r.m_fAttackIntervalMax >> r.m_fAttackIntervalMin >> r.m_iMeleeHitChance >> r.m_iMeleeMaxDamage >>
        r.m_iBaseValue >> r.m_iMeleeMinDamage >> r.m_iRangedMinDamage >> r.m_iExperienceValue >> r.m_fViewRange;
  }
  if (block.Has(4)) ar >> r.m_iRangedHitChance;
  if (block.Has(5))
    ar >> r.m_iRangedMaxDamage >> r.m_iSecondMeleeMinDamage >> r.m_iSecondMeleeMaxDamage >>
        r.m_iSecondRangedMinDamage >> r.m_iSecondRangedMaxDamage;
  // False when the block does not end where expected; r is then discarded.
  if (!block.End()) return false;
  // Both attack intervals are range-checked as seconds before r is assigned.
  r.m_fAttackIntervalMax = ValueRanges::Saved(r.m_fAttackIntervalMax, ValueRanges::kSeconds, "CombatSkills", "attack interval");
  r.m_fAttackIntervalMin = ValueRanges::Saved(r.m_fAttackIntervalMin, ValueRanges::kSeconds, "CombatSkills", "attack interval");
  *this = r;
  return true;
}

// A null increase does nothing. Only the damage ranges and the two hit chances grow; base value,
// experience, view range and attack intervals stay unchanged.
void CombatSkills::IncreaseStats(const StatsIncrease* inc) {
  if (!inc) return;
  // Both sides come from saves and scripts: the sums stop at the ends of the int range.
  using Amounts::Add;
  m_iMeleeMinDamage = Add(m_iMeleeMinDamage, inc->m_iMeleeMinDamage);
  m_iMeleeMaxDamage = Add(m_iMeleeMaxDamage, inc->m_iMeleeMaxDamage);
  m_iSecondMeleeMinDamage = Add(m_iSecondMeleeMinDamage, inc->m_iSecondMeleeMinDamage);
  m_iSecondMeleeMaxDamage = Add(m_iSecondMeleeMaxDamage, inc->m_iSecondMeleeMaxDamage);
  m_iRangedMinDamage = Add(m_iRangedMinDamage, inc->m_iRangedMinDamage);
  m_iRangedMaxDamage = Add(m_iRangedMaxDamage, inc->m_iRangedMaxDamage);
  m_iSecondRangedMinDamage = Add(m_iSecondRangedMinDamage, inc->m_iSecondRangedMinDamage);
  m_iSecondRangedMaxDamage = Add(m_iSecondRangedMaxDamage, inc->m_iSecondRangedMaxDamage);
  m_iMeleeHitChance = Add(m_iMeleeHitChance, inc->m_iMeleeHitChance);
  m_iRangedHitChance = Add(m_iRangedHitChance, inc->m_iRangedHitChance);
}
