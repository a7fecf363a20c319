// Nations: reputation, enemies, ships and their saved block.
#include "entities/Nation.h"

#include "Managers/SaveGameManager.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "util/ArchiveLimits.h"

#include "engine/base/VArchive.h"

#include <algorithm>

namespace {
// The block version written. On reading, Has(2) covers id, mansion flag, name and reputation,
// Has(3) covers enemies and ship scripts, and Has(4) covers the type.
const char kVersion = 4;
// Longest name kept when a block is read.
const int kMaxNameLength = 1024;

// Keeps reputation within 0 to 1, so 0.9 plus 0.3 gives 1.
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

// The ship array starts with 8 null slots.
Nation::Nation(int id, const char* name) : m_iId(id), m_sName(name), m_ships(8, nullptr) {}

Nation::~Nation() = default;

void Nation::SetReputation(float r) { m_fReputation = Clamp01(r); }
void Nation::AddReputation(float d) { m_fReputation = Clamp01(m_fReputation + d); }
void Nation::DecReputation(float d) { m_fReputation = Clamp01(m_fReputation - d); }

void Nation::AddEnemy(int id) {
  // A nation is never its own enemy, and the set ignores repeated ids.
  if (id != m_iId) m_enemies.insert(id);
}
void Nation::AddEnemy(const Nation* nation) {
  if (nation) AddEnemy(nation->GetNationId());
}
void Nation::RemoveEnemy(int id) { m_enemies.erase(id); }
void Nation::RemoveEnemy(const Nation* nation) {
  if (nation) RemoveEnemy(nation->GetNationId());
}
bool Nation::IsEnemy(int id) const { return m_enemies.count(id) != 0; }
// A null nation is never an enemy.
bool Nation::IsEnemy(const Nation* nation) const { return nation && IsEnemy(nation->GetNationId()); }

void Nation::AddShip(ShipEntity* ship) {
  // The scan covers the used slots, so the same ship is not stored twice.
  const unsigned used = m_ships.GetValidSize();
  for (unsigned i = 0; i < used; ++i)
    if (m_ships.Get(i) == ship) return;
  m_ships.Insert(ship);
}

void Nation::RemoveShip(ShipEntity* ship) {
  if (!ship) return;
  const unsigned used = m_ships.GetValidSize();
  for (unsigned i = 0; i < used; ++i)
    if (m_ships.Get(i) == ship) {
      // The slot is cleared rather than compacted, so the other ships keep their indices; readers
      // skip null slots.
      m_ships[i] = nullptr;
      return;
    }
}

void Nation::ResetShips() { m_ships.Reset(); }

ShipEntity* Nation::GetPlayerShip() const {
  const unsigned used = m_ships.GetValidSize();
  for (unsigned i = 0; i < used; ++i) {
    ShipEntity* ship = m_ships.Get(i);
    // Returns the first ship, in slot order, whose stats mark it as the player's.
    if (ship && ship->GetStats() && ship->GetStats()->IsPlayerShip()) return ship;
  }
  return nullptr;
}

bool Nation::SerializeX(VArchive& ar) {
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kVersion);
    // The write order must match the reads below: id, mansion flag, name, reputation, enemies,
    // scripts, then type.
    ar << m_iId << m_bMansionAccessible << m_sName << m_fReputation;
    ar << (int)m_enemies.size();
    for (int id : m_enemies) ar << id;
    ar << (int)m_shipScripts.size();
    for (const VString& script : m_shipScripts) ar << script;
    ar << m_iType;
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }

  SavedBlockReader block(ar, "Nation", kVersion);
  if (!block.IsOpen()) return false;
  // Everything is read into locals that start from the current values, so a failed or partial
  // block changes no member.
  int id = m_iId, type = m_iType;
  bool mansion = m_bMansionAccessible;
  char name[kMaxNameLength + 1] = "";
  float reputation = m_fReputation;
  std::vector<int> enemies;
  std::vector<VString> scripts = m_shipScripts;
  if (block.Has(2)) {
    ar >> id >> mansion;
    ar.ReadStringBinary(name, (int)sizeof(name));
    ar >> reputation;
  }
  if (block.Has(3)) {
    int count = 0;
    // A count that ReadCount rejects fails the block before anything is allocated.
    if (!ArchiveLimits::ReadCount(ar, count, 4)) return block.Fail();
    enemies.assign((size_t)count, 0);
    for (int& enemy : enemies) ar >> enemy;
    if (!ArchiveLimits::ReadCount(ar, count, 4)) return block.Fail();
    scripts.resize((size_t)count);
    for (VString& script : scripts) {
      ar >> script;
      // Each script name must pass IsDataFileName while the archive is still readable, or the
      // whole block fails.
      if (ar.IsOK() && !VFileHelper::IsDataFileName(script.AsChar(), "Nation")) return block.Fail();
    }
  }
  if (block.Has(4)) ar >> type;
  if (!block.End()) return false;
  // Members change only after End succeeds.
  if (block.Has(2)) {
    m_iId = id;
    m_bMansionAccessible = mansion;
    m_sName = name;
    // A loaded reputation is clamped like a set one.
    m_fReputation = Clamp01(reputation);
    // The ships of the loaded scene add themselves again.
    ResetShips();
  }
  if (block.Has(3)) {
    m_enemies.clear();
    // Enemies go through AddEnemy, so a loaded list naming the nation's own id drops that id.
    for (int enemy : enemies) AddEnemy(enemy);
    m_shipScripts = std::move(scripts);
  }
  // Without version 4 data, type still holds the current value.
  m_iType = type;
  return true;
}

// Both operators call SerializeX, which picks reading or writing from the archive; its success
// result is discarded.
VArchive& operator<<(VArchive& ar, Nation& nation) {
  nation.SerializeX(ar);
  return ar;
}

VArchive& operator>>(VArchive& ar, Nation& nation) {
  nation.SerializeX(ar);
  return ar;
}
