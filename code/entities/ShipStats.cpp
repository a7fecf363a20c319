// The ship record: special weapons, upgrades, the copy for bought ships and the
// saved block with its version gates.
#include "entities/ShipStats.h"

#include "entities/UpgradeEntity.h"
#include "entities/UpgradeEntityTemplate.h"
#include "Managers/SaveGameManager.h"
#include "util/ArchiveLimits.h"
#include "util/ValueRanges.h"

#include "engine/base/VArchive.h"
#include "engine/base/VisError.h"
#include "engine/core/VisGame.h"

#include <algorithm>
#include <cstring>
#include <memory>

// Templates enter m_upgrades only through AddUpgrade or a successful load, and each is disposed
// here once. An upgrade that AddUpgrade turned away as a duplicate is not in the list and is not
// touched.
ShipStats::~ShipStats() {
  for (UpgradeEntityTemplate* upgrade : m_upgrades) upgrade->DisposeObject();
}

// ---- upgrades ---------------------------------------------------------------------

UpgradeEntityTemplate* ShipStats::GetUpgradeByName(const char* name) const {
  // A null name finds nothing. An upgrade with an empty name never matches, so AddUpgrade never
  // treats empty-named upgrades as duplicates either.
  if (!name) return nullptr;
  for (UpgradeEntityTemplate* upgrade : m_upgrades) {
    const char* own = upgrade->m_sName.AsChar();
    if (own && *own && std::strcmp(own, name) == 0) return upgrade;
  }
  return nullptr;
}

UpgradeEntityTemplate* ShipStats::GetUpgrade(unsigned int i) const {
  return i < m_upgrades.size() ? m_upgrades[i] : nullptr;
}

void ShipStats::AddUpgrade(UpgradeEntityTemplate* upgrade) {
  // The duplicate test runs before the push, so of two templates with the same name only the first
  // is kept and bought.
  if (!upgrade || CheckUpgradeByName(upgrade->m_sName.AsChar())) return;
  m_upgrades.push_back(upgrade);
  // The template is turned into a live entity. An UpgradeEntity is bought at once; an entity of
  // any other class is removed again. The template stays in the list in both cases.
  VisBaseEntity_cl* entity = Vision::Game.CreateEntity(*upgrade);
  if (entity && entity->IsOfType(UpgradeEntity::GetClassTypeId())) static_cast<UpgradeEntity*>(entity)->Buy();
  else if (entity) entity->Remove();
}

// ---- factors -------------------------------------------------------------------------

void ShipStats::SetSpeedMultiplier(float f) {
  // Given moves an out-of-range factor into kFactor before it is stored. The loader applies Saved
  // with the same ranges, so a value set here and one read from a block end up within the same
  // bounds.
  m_fSpeedMultiplier = ValueRanges::Given(f, ValueRanges::kFactor, "ShipStats", "speed factor");
}

void ShipStats::SetDamageFactor(float f) {
  m_fDamageFactor = ValueRanges::Given(f, ValueRanges::kFactor, "ShipStats", "damage factor");
}

void ShipStats::SetTurnMultiplier(float f) {
  m_fTurnMultiplier = ValueRanges::Given(f, ValueRanges::kFactor, "ShipStats", "turn factor");
}

void ShipStats::SetBallFlightFactor(float f) {
  m_fBallFlightFactor = ValueRanges::Given(f, ValueRanges::kFactor, "ShipStats", "ball flight factor");
}

void ShipStats::SetReloadFactor(float f) {
  m_fReloadFactor = ValueRanges::Given(f, ValueRanges::kReloadFactor, "ShipStats", "reload factor");
}

void ShipStats::SetBoardingTime(float t) {
  m_fBoardingTime = ValueRanges::Given(t, ValueRanges::kSecondsLeft, "ShipStats", "boarding time");
}

// ---- special weapons ----------------------------------------------------------------

bool ShipStats::AddSpecialWeapon(int type) {
  // Refusing duplicates keeps each type in the list once, so Next and Prev visit every weapon once
  // per round.
  if (HasSpecialWeapon(type)) return false;
  m_specialWeapons.push_back(type);
  return true;
}

bool ShipStats::HasSpecialWeapon(int type) const {
  return std::find(m_specialWeapons.begin(), m_specialWeapons.end(), type) != m_specialWeapons.end();
}

void ShipStats::NextSpecialWeapon() {
  // Wraps forward: with three weapons, index 2 becomes 3 and then 0. On an empty list the index
  // still resets to 0, but the current weapon keeps its value.
  if (++m_iCurrentSpecialIndex >= (int)m_specialWeapons.size()) m_iCurrentSpecialIndex = 0;
  if (!m_specialWeapons.empty()) m_iCurrentSpecialWeapon = m_specialWeapons[m_iCurrentSpecialIndex];
}

void ShipStats::PrevSpecialWeapon() {
  // Wraps backward: index 0 becomes size-1, so 2 for three weapons. On an empty list the index
  // ends at -1 and the current weapon keeps its value.
  if (--m_iCurrentSpecialIndex < 0) m_iCurrentSpecialIndex = (int)m_specialWeapons.size() - 1;
  if (!m_specialWeapons.empty()) m_iCurrentSpecialWeapon = m_specialWeapons[m_iCurrentSpecialIndex];
}

// ---- copy --------------------------------------------------------------------------

void ShipStats::CopyTo(ShipStats& t) const {
  // Copies field by field rather than through ShipStatsValues, so the target keeps those it
  // already had, including its current special index, which is not copied below.
  t.m_sShipName = m_sShipName;
  t.m_sScript = m_sScript;
  t.m_sLocation = m_sLocation;
  t.m_bPlayerShip = m_bPlayerShip;
  t.m_iNation = m_iNation;
  t.m_iColorScheme = m_iColorScheme;
  t.m_numbers = m_numbers;
  t.m_iCurrentSpecialWeapon = m_iCurrentSpecialWeapon;
  t.m_fSpeedMultiplier = m_fSpeedMultiplier;
  t.m_fDamageFactor = m_fDamageFactor;
  t.m_fTurnMultiplier = m_fTurnMultiplier;
  t.m_fBallFlightFactor = m_fBallFlightFactor;
  t.m_fReloadFactor = m_fReloadFactor;
  t.m_fBoardingTime = m_fBoardingTime;
  t.m_hull = m_hull;
  t.m_sails = m_sails;
  t.m_iExperienceAmount = m_iExperienceAmount;
  t.m_vSavedPosition = m_vSavedPosition;
  t.m_vSavedOrientation = m_vSavedOrientation;
  t.m_sIcon = m_sIcon;
  t.m_iUniqueID = m_iUniqueID;
  // Afterwards both records hold the same SerializableStream, so a change made through one shows
  // in the other.
  t.m_spComponentStream = m_spComponentStream;
  t.m_fDamageRating = m_fDamageRating;
  t.m_fSpeedRating = m_fSpeedRating;
  t.m_fManeuveringRating = m_fManeuveringRating;
  t.m_fToughnessRating = m_fToughnessRating;
  t.m_iLevel = m_iLevel;
  t.m_iPrice = m_iPrice;
  t.m_iUnlockPrice = m_iUnlockPrice;
  t.m_iSellValue = m_iSellValue;
  t.m_specialWeapons = m_specialWeapons;
  t.m_sFlagTexture = m_sFlagTexture;
}

// ---- saved block ---------------------------------------------------------------------

bool ShipStats::SerializeX(VArchive& ar) {
  if (ar.IsSaving()) {
    // The write order below is the layout every reader version follows. A later field goes after
    // the last one written here and gets its own block.Has gate in the reader.
    SaveGameManagerProto::BeginBlock(ar, CurrentVersion);
    ar << m_sShipName << m_sScript << m_sLocation << m_sIcon;
    ar << m_iNation << m_iColorScheme;
    m_hull.SerializeX(ar);
    m_sails.SerializeX(ar);
    ar << m_bPlayerShip << m_iUniqueID << m_iCurrentSpecialWeapon;
    ar << m_vSavedPosition << m_vSavedOrientation;
    ar << m_fSpeedMultiplier << m_fDamageFactor << m_fTurnMultiplier << m_fBallFlightFactor << m_fReloadFactor;
    // Each list is written as an int count followed by its entries. The reader checks each count
    // with ArchiveLimits::ReadCount before it sizes a vector.
    ar << (int)m_numbers.size();
    for (int n : m_numbers) ar << n;
    ar << (int)m_upgrades.size();
    for (UpgradeEntityTemplate* upgrade : m_upgrades) upgrade->SerializeX(ar);
    // A 1 or 0 flag tells the reader whether a stream follows.
    if (m_spComponentStream) {
      ar << 1;
      m_spComponentStream->SerializeX(ar);
    } else {
      ar << 0;
    }
    ar << m_fBoardingTime;
    ar << m_fCannonBallDamage << m_fRocketDamage << m_fMineDamage << m_fMortarDamage << m_fMirvDamage;
    ar << m_fDamageRating << m_fSpeedRating << m_fManeuveringRating << m_fToughnessRating;
    ar << m_iPrice << m_iSellValue;
    ar << (int)m_specialWeapons.size();
    for (int w : m_specialWeapons) ar << w;
    ar << m_iLevel << m_iMinLoot << m_iMaxLoot << m_iUnlockPrice;
    ar << m_sFlagTexture;
    ar << m_bCanCapture;
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }

  // Reading goes into r, a copy of the current values, and into a local upgrade list. Any return
  // through block.Fail before the commit leaves the record unchanged, and the unique_ptr deleters
  // dispose the upgrades read so far.
  SavedBlockReader block(ar, "ShipStats", CurrentVersion);
  if (!block.IsOpen()) return false;
  ShipStatsValues r = *this;
  std::vector<std::unique_ptr<UpgradeEntityTemplate, void (*)(UpgradeEntityTemplate*)>> upgrades;
  // Version 2 holds the first part of the layout; each later version adds the fields read under
  // its own gate. A field absent from an older block keeps the value r copied from the record, not
  // the struct default.
  if (block.Has(2)) {
    ar >> r.m_sShipName >> r.m_sScript >> r.m_sLocation >> r.m_sIcon;
    // The script name is checked only when the strings were read. A name that is not a data file
    // name for ShipStats fails the block.
    if (ar.IsOK() && !VFileHelper::IsDataFileName(r.m_sScript.AsChar(), "ShipStats")) return block.Fail();
    ar >> r.m_iNation >> r.m_iColorScheme;
    if (!r.m_hull.SerializeX(ar) || !r.m_sails.SerializeX(ar)) return block.Fail();
    ar >> r.m_bPlayerShip >> r.m_iUniqueID >> r.m_iCurrentSpecialWeapon;
    ar >> r.m_vSavedPosition >> r.m_vSavedOrientation;
    ar >> r.m_fSpeedMultiplier >> r.m_fDamageFactor >> r.m_fTurnMultiplier >> r.m_fBallFlightFactor >>
        r.m_fReloadFactor;
    int count = 0;
    // A count rejected by ReadCount fails the block before resize can allocate from a damaged
    // number.
    if (!ArchiveLimits::ReadCount(ar, count, 4)) return block.Fail();
    r.m_numbers.resize((size_t)count);
    for (int& n : r.m_numbers) ar >> n;
    // An upgrade block is at least its two tags and its version.
    if (!ArchiveLimits::ReadCount(ar, count, 16)) return block.Fail();
    for (int i = 0; i < count; ++i) {
      upgrades.emplace_back(new UpgradeEntityTemplate(), [](UpgradeEntityTemplate* u) { u->DisposeObject(); });
      if (!upgrades.back()->SerializeX(ar)) return block.Fail();
    }
    int hasStream = 0;
    ar >> hasStream;
    // The stream is built only when the flag is set and the archive is still good. It replaces the
    // pointer copied into r only once it has been read whole.
    if (hasStream && ar.IsOK()) {
      VSmartPtr<SerializableStream> stream = new SerializableStream("<ShipStream>");
      if (!stream->SerializeX(ar)) return block.Fail();
      r.m_spComponentStream = stream;
    }
  }
  if (block.Has(3)) ar >> r.m_fBoardingTime;
  if (block.Has(4))
    ar >> r.m_fCannonBallDamage >> r.m_fRocketDamage >> r.m_fMineDamage >> r.m_fMortarDamage >> r.m_fMirvDamage;
  if (block.Has(5)) ar >> r.m_fDamageRating >> r.m_fSpeedRating >> r.m_fManeuveringRating >> r.m_fToughnessRating;
  if (block.Has(6)) ar >> r.m_iPrice >> r.m_iSellValue;
  if (block.Has(7)) {
    int count = 0;
    if (!ArchiveLimits::ReadCount(ar, count, 4)) return block.Fail();
    r.m_specialWeapons.resize((size_t)count);
    for (int& w : r.m_specialWeapons) ar >> w;
  }
  // Blocks from before the list knew only the selected weapon.
  if (r.m_specialWeapons.empty() && r.m_iCurrentSpecialWeapon != 0)
    r.m_specialWeapons.push_back(r.m_iCurrentSpecialWeapon);
  if (block.Has(8)) ar >> r.m_iLevel;
  if (block.Has(9)) ar >> r.m_iMinLoot >> r.m_iMaxLoot;
  if (block.Has(10)) ar >> r.m_iUnlockPrice;
  if (block.Has(11)) {
    ar >> r.m_sFlagTexture;
    if (ar.IsOK() && !VFileHelper::IsDataFileName(r.m_sFlagTexture.AsChar(), "ShipStats")) return block.Fail();
  }
  if (block.Has(12)) ar >> r.m_bCanCapture;
  // Only after End succeeds are the factors range-checked and the values taken over.
  if (!block.End()) return false;
  using ValueRanges::Saved;
  // Saved moves loaded factors into the same ranges the setters use, so a damaged block cannot
  // bring, for example, a speed factor of 50 into play.
  r.m_fSpeedMultiplier = Saved(r.m_fSpeedMultiplier, ValueRanges::kFactor, "ShipStats", "speed factor");
  r.m_fDamageFactor = Saved(r.m_fDamageFactor, ValueRanges::kFactor, "ShipStats", "damage factor");
  r.m_fTurnMultiplier = Saved(r.m_fTurnMultiplier, ValueRanges::kFactor, "ShipStats", "turn factor");
  r.m_fBallFlightFactor = Saved(r.m_fBallFlightFactor, ValueRanges::kFactor, "ShipStats", "ball flight factor");
  r.m_fReloadFactor = Saved(r.m_fReloadFactor, ValueRanges::kReloadFactor, "ShipStats", "reload factor");
  r.m_fBoardingTime = Saved(r.m_fBoardingTime, ValueRanges::kSecondsLeft, "ShipStats", "boarding time");
  // This assignment through the base class replaces every value at once but leaves m_upgrades
  // alone. The loop then appends the loaded upgrades after any the record already held, and
  // release hands their ownership to the record.
  static_cast<ShipStatsValues&>(*this) = r;
  for (auto& upgrade : upgrades) m_upgrades.push_back(upgrade.release());
  return true;
}

VArchive& operator<<(VArchive& ar, ShipStats& stats) {
  // Both operators call SerializeX, which takes the direction from the archive itself. Its success
  // result is dropped.
  stats.SerializeX(ar);
  return ar;
}

VArchive& operator>>(VArchive& ar, ShipStats& stats) {
  stats.SerializeX(ar);
  return ar;
}
