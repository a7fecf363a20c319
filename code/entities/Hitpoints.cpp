// Hit points and armour.
#include "entities/Hitpoints.h"

#include "Managers/SaveGameManager.h"
#include "util/Amounts.h"

#include "engine/base/VArchive.h"

#include <algorithm>

// A maximum of zero or below keeps the old maximum. The current value is only capped from above,
// so SetHitpoints(150, 0) with a maximum of 100 leaves 100/100, while a negative current is stored
// as given.
void Hitpoints::SetHitpoints(int current, int maximum) {
  if (!IsTracked()) return;
  m_iCurrent = current;
  if (maximum > 0) m_iMaximum = maximum;
  m_iCurrent = std::min(m_iCurrent, m_iMaximum);
}

void Hitpoints::AddHitpoints(int value) {
  // The sum is kept between 0 and the maximum; with 30 of 100, adding -50 gives 0 and adding 90
  // gives 100.
  if (IsTracked()) m_iCurrent = std::clamp(Amounts::Add(m_iCurrent, value), 0, m_iMaximum);
}

void Hitpoints::ResetHitpoints() {
  if (IsTracked()) m_iCurrent = m_iMaximum;
}

void Hitpoints::AddArmor(int value) {
  // The ceiling is at least 0, so std::clamp always gets low <= high; a negative armour maximum
  // clamps armour to 0.
  if (IsTracked()) m_iArmor = std::clamp(Amounts::Add(m_iArmor, value), 0, std::max(m_iMaxArmor, 0));
}

void Hitpoints::ResetArmor() {
  if (IsTracked()) m_iArmor = m_iMaxArmor;
}

void Hitpoints::SetArmor(int armor, int maxArmor) {
  if (!IsTracked()) return;
  m_iArmor = armor;
  // Unlike the hit point maximum, a zero armour maximum is accepted; only a negative one keeps the
  // old value.
  if (maxArmor >= 0) m_iMaxArmor = maxArmor;
  m_iArmor = std::min(m_iArmor, m_iMaxArmor);
}

bool Hitpoints::SerializeX(VArchive& ar) {
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, 2);
    ar << m_iArmor << m_iCurrent << m_iMaxArmor << m_iMaximum;
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }
  // Reading goes into a copy, so an unopened or failed block returns false and leaves this object
  // unchanged.
  SavedBlockReader block(ar, "Hitpoints", 2);
  if (!block.IsOpen()) return false;
  Hitpoints read(*this);
  if (block.Has(2)) ar >> read.m_iArmor >> read.m_iCurrent >> read.m_iMaxArmor >> read.m_iMaximum;
  if (!block.End()) return false;
  *this = read;
  return true;
}
