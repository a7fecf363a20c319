// Level-up increases of the player's soldier.
#include "entities/StatsIncrease.h"

#include "Managers/SaveGameManager.h"
#include "util/Amounts.h"

#include "engine/base/VArchive.h"

// A version-1 block of the eleven ints followed by the speed float, in a fixed order that loading
// repeats exactly. Loading fills the copy r and assigns it only after block.End succeeds, so a
// truncated block changes nothing.
bool StatsIncrease::SerializeX(VArchive& ar) {
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, 1);
    ar << m_iMeleeMinDamage << m_iMeleeMaxDamage << m_iSecondMeleeMinDamage << m_iSecondMeleeMaxDamage
       << m_iRangedMinDamage << m_iRangedMaxDamage << m_iSecondRangedMinDamage << m_iSecondRangedMaxDamage
       << m_iMeleeHitChance << m_iRangedHitChance << m_iHitPoints << m_fSpeed;
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }
  SavedBlockReader block(ar, "StatsIncrease", 1);
  if (!block.IsOpen()) return false;
  StatsIncrease r(*this);
  // Without version-1 fields, r stays a copy of the current values, and the later assignment is
  // then a no-op.
  if (block.Has(1))
    ar >> r.m_iMeleeMinDamage >> r.m_iMeleeMaxDamage >> r.m_iSecondMeleeMinDamage >> r.m_iSecondMeleeMaxDamage >>
        r.m_iRangedMinDamage >> r.m_iRangedMaxDamage >> r.m_iSecondRangedMinDamage >> r.m_iSecondRangedMaxDamage >>
        r.m_iMeleeHitChance >> r.m_iRangedHitChance >> r.m_iHitPoints >> r.m_fSpeed;
  if (!block.End()) return false;
  *this = r;
  return true;
}

// The sums and differences of saved values stop at the ends of the int range.
void StatsIncrease::Add(const StatsIncrease& o) {
  m_iMeleeMinDamage = Amounts::Add(m_iMeleeMinDamage, o.m_iMeleeMinDamage);
  m_iMeleeMaxDamage = Amounts::Add(m_iMeleeMaxDamage, o.m_iMeleeMaxDamage);
  m_iSecondMeleeMinDamage = Amounts::Add(m_iSecondMeleeMinDamage, o.m_iSecondMeleeMinDamage);
  m_iSecondMeleeMaxDamage = Amounts::Add(m_iSecondMeleeMaxDamage, o.m_iSecondMeleeMaxDamage);
  m_iRangedMinDamage = Amounts::Add(m_iRangedMinDamage, o.m_iRangedMinDamage);
  m_iRangedMaxDamage = Amounts::Add(m_iRangedMaxDamage, o.m_iRangedMaxDamage);
  m_iSecondRangedMinDamage = Amounts::Add(m_iSecondRangedMinDamage, o.m_iSecondRangedMinDamage);
  m_iSecondRangedMaxDamage = Amounts::Add(m_iSecondRangedMaxDamage, o.m_iSecondRangedMaxDamage);
  m_iMeleeHitChance = Amounts::Add(m_iMeleeHitChance, o.m_iMeleeHitChance);
  m_iRangedHitChance = Amounts::Add(m_iRangedHitChance, o.m_iRangedHitChance);
  m_iHitPoints = Amounts::Add(m_iHitPoints, o.m_iHitPoints);
  // Speed is a float and is added plainly, without the clamping the int fields get.
  m_fSpeed += o.m_fSpeed;
}

// Returns a new increase holding this minus o field by field; neither operand changes. Each
// subtrahend is negated as int64_t so that the negation itself cannot overflow. For example,
// o.m_iHitPoints = INT_MIN becomes +2147483648, which an int could not hold, and Amounts::Add then
// stops the result at the int range.
StatsIncrease StatsIncrease::Minus(const StatsIncrease& o) const {
  StatsIncrease d;
  d.m_iMeleeMinDamage = Amounts::Add(m_iMeleeMinDamage, -(int64_t)o.m_iMeleeMinDamage);
  d.m_iMeleeMaxDamage = Amounts::Add(m_iMeleeMaxDamage, -(int64_t)o.m_iMeleeMaxDamage);
  d.m_iSecondMeleeMinDamage = Amounts::Add(m_iSecondMeleeMinDamage, -(int64_t)o.m_iSecondMeleeMinDamage);
  d.m_iSecondMeleeMaxDamage = Amounts::Add(m_iSecondMeleeMaxDamage, -(int64_t)o.m_iSecondMeleeMaxDamage);
  d.m_iRangedMinDamage = Amounts::Add(m_iRangedMinDamage, -(int64_t)o.m_iRangedMinDamage);
  d.m_iRangedMaxDamage = Amounts::Add(m_iRangedMaxDamage, -(int64_t)o.m_iRangedMaxDamage);
  d.m_iSecondRangedMinDamage = Amounts::Add(m_iSecondRangedMinDamage, -(int64_t)o.m_iSecondRangedMinDamage);
  d.m_iSecondRangedMaxDamage = Amounts::Add(m_iSecondRangedMaxDamage, -(int64_t)o.m_iSecondRangedMaxDamage);
  d.m_iMeleeHitChance = Amounts::Add(m_iMeleeHitChance, -(int64_t)o.m_iMeleeHitChance);
  d.m_iRangedHitChance = Amounts::Add(m_iRangedHitChance, -(int64_t)o.m_iRangedHitChance);
  d.m_iHitPoints = Amounts::Add(m_iHitPoints, -(int64_t)o.m_iHitPoints);
  d.m_fSpeed = m_fSpeed - o.m_fSpeed;
  return d;
}

// True only when every field is exactly zero. Speed is compared exactly with 0.0f, so a speed left
// at, say, 1e-7 after float sums counts as a change.
bool StatsIncrease::IsZero() const {
  return m_iMeleeMinDamage == 0 && m_iMeleeMaxDamage == 0 && m_iSecondMeleeMinDamage == 0 &&
         m_iSecondMeleeMaxDamage == 0 && m_iRangedMinDamage == 0 && m_iRangedMaxDamage == 0 &&
         m_iSecondRangedMinDamage == 0 && m_iSecondRangedMaxDamage == 0 && m_iMeleeHitChance == 0 &&
         m_iRangedHitChance == 0 && m_iHitPoints == 0 && m_fSpeed == 0.0f;
}
