// The campaign's ships: the records of the player's and the NPC ships, tied to the
// ship entities by record or unique id, and the sea game area.
#include "Managers/GameSessionManager.h"

#include "core/GameManager.h"
#include "entities/Nation.h"
#include "entities/PlayerStats.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "Managers/TownManager.h"

#include "engine/core/VScriptManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Message to a ship that got a new record (p1 the record).
const int kMsgNewStats = 35;

// True only when there is a player nation and the ship's nation id equals it.
bool IsPlayerNationShip(ShipEntity* ship) {
  Nation* player = GameManager::GetInstance()->GetPlayerNation();
  return player && ship->GetNation() == player->GetNationId();
}

// The record that is the ship's or carries its non-zero unique id.
template <class Records>
ShipStats* FindRecord(const Records& records, const ShipStats* own, int64_t id) {
  // Records are checked in order, and the first one that is the ship's own record or carries its
  // unique id wins. An id of zero never matches, so a ship without a record and without an id
  // matches nothing.
  for (ShipStats* record : records)
    if (record && (record == own || (id != 0 && record->GetUniqueID() == id))) return record;
  return nullptr;
}

}  // namespace

ShipStats* GameSessionManager::AddShip(ShipEntity* ship) {
  if (!ship) return nullptr;
  const bool isPlayer = IsPlayerNationShip(ship);
  const int64_t id = ship->GetUniqueID();
  // The lookup runs only for a ship that already has a record or an id. The player's list is
  // searched before the NPC list.
  if (ship->GetStats() || id != 0) {
    ShipStats* found = m_pPlayer ? FindRecord(m_pPlayer->GetPlayerShips(), ship->GetStats(), id) : nullptr;
    if (!found) found = FindRecord(m_npcShips, ship->GetStats(), id);
    if (found) {
      // A player's ship lying in a town stays out of the world scene.
      Nation* player = GameManager::GetInstance()->GetPlayerNation();
      const bool inTown = !found->GetLocation().IsEmpty();
      // A found player-nation record that has a town location, while no town is open, belongs to a
      // ship lying in that town. Its world entity is removed, unless it is the controlled ship or
      // is already marked removed. The record is still bound to the entity below.
      if (player && found->GetNation() == player->GetNationId() &&
          TownManager::GetInstance()->GetCurrentTownInfo().name.IsEmpty() && found != GetPlayerControlledShip() &&
          inTown && !ship->IsMarkedRemoved())
        ship->Remove();
      ship->SetStats(found);
      return found;
    }
  }

  // A new record and the entity share a fresh unique id. The location is the current town's name,
  // and the world position is saved only when that name is empty, i.e. at sea.
  ShipStats* stats = new ShipStats();
  const int64_t newId = GameManager::GetInstance()->GetNextUniqueID();
  stats->SetUniqueID(newId);
  ship->SetUniqueID(newId);
  stats->SetShipNation(ship->GetNation());
  stats->SetLocation(TownManager::GetInstance()->GetCurrentTownInfo().name.AsChar());
  stats->SetShipName(ship->GetObjectKey());
  stats->SetScript(ship->GetScriptFile().AsChar());
  if (stats->GetLocation().IsEmpty()) {
    stats->SetSavedPosition(ship->GetPosition());
    stats->SetSavedOrientation(ship->GetOrientation());
  }
  // The message goes out before the record is listed and bound to the ship.
  ship->SendMsg(kMsgNewStats, (INT_PTR)stats, 0);
  stats->SetPlayerShip(isPlayer);
  // A player-nation ship goes to the NPC list when there is no player, though it stays flagged as
  // a player ship.
  if (isPlayer && m_pPlayer)
    m_pPlayer->AddPlayerShip(stats);
  else
    m_npcShips.push_back(stats);
  ship->SetStats(stats);
  return stats;
}

void GameSessionManager::RemoveShip(ShipEntity* ship, bool deleteStats) {
  ShipStats* stats = ship ? ship->GetStats() : nullptr;
  if (!stats) return;
  bool found = false;
  // The list is chosen by the ship's present nation. A record held in the other list is not found,
  // so it is neither unlisted nor deleted.
  if (GameManager::GetInstance()->GetPlayerNation() && IsPlayerNationShip(ship)) {
    found = m_pPlayer && m_pPlayer->RemovePlayerShip(stats);
  } else {
    const auto at = std::find(m_npcShips.begin(), m_npcShips.end(), stats);
    found = at != m_npcShips.end();
    if (found) m_npcShips.erase(at);
  }
  // Without deleteStats the record only leaves its list, and the ship keeps its pointer.
  if (found && deleteStats) {
    delete stats;
    ship->SetStats(nullptr);
  }
}

ShipStats* GameSessionManager::GetPlayerControlledShip() const {
  Nation* player = GameManager::GetInstance()->GetPlayerNation();
  if (!m_pPlayer || !player) return nullptr;
  // This returns the first player-nation record flagged as a player ship.
  for (ShipStats* record : m_pPlayer->GetPlayerShips())
    if (record->GetNation() == player->GetNationId() && record->IsPlayerShip()) return record;
  return nullptr;
}

VString GameSessionManager::GetShipLocation(int64_t id) const {
  // Only NPC records are searched. An unknown id gives an empty string.
  for (ShipStats* record : m_npcShips)
    if (record->GetUniqueID() == id) return record->GetLocation();
  return VString();
}

void GameSessionManager::ClearShips() {
  // Only NPC records are freed here. The player's ship records are not touched.
  for (ShipStats* record : m_npcShips) delete record;
  m_npcShips.clear();
}

// ---- game area ---------------------------------------------------------------------------

void GameSessionManager::InitGameArea() {
  // Cleared first, so a missing script or function leaves fewer than four corners, which the area
  // checks treat as no area at all.
  m_gameArea.clear();
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  IVScriptInstance* game = scripts ? scripts->GetGameScript() : nullptr;
  if (!game || !game->IsValid() || !game->HasFunction("GetGameAreaPosition")) return;
  // Each index is passed to the script, and its two returned floats become one corner with z set
  // to zero.
  for (int index : {1, 3, 5, 7}) {
    float x = 0.0f, y = 0.0f;
    game->ExecuteFunctionArg("GetGameAreaPosition", "i>ff", index, &x, &y);
    m_gameArea.push_back(VisVector_cl(x, y, 0.0f));
  }
}

namespace {

// Inside every edge of the four corners (clockwise), with the side value of the last
// edge the point is outside of.
bool InsideArea(const std::vector<VisVector_cl>& area, const VisVector_cl& q, float* outSide) {
  bool inside = true;
  for (size_t i = 0; i < 4; ++i) {
    const VisVector_cl& a = area[i];
    const VisVector_cl& b = area[(i + 1) % 4];
    // This is the cross product of edge b→a with b→q. For corners (0,0),(0,10),(10,10),(10,0) and
    // q=(5,5) the first edge gives 50, which is inside. A point lying exactly on an edge counts as
    // outside.
    const float c = (q.y - b.y) * (a.x - b.x) - (q.x - b.x) * (a.y - b.y);
    if (c <= 0.0f) {
      inside = false;
      if (outSide) *outSide = c;
    }
  }
  return inside;
}

}  // namespace

bool GameSessionManager::IsPlayerShipInsideGameArea(float* outSide) const {
  VisBaseEntity_cl* player = GameManager::GetInstance()->GetPlayerEntity();
  // Without a player entity or a full area, the player counts as inside.
  if (!player || m_gameArea.size() < 4) return true;
  return InsideArea(m_gameArea, player->GetPosition(), outSide);
}

VisVector_cl GameSessionManager::NearestPointInsideGameArea(const VisVector_cl& point, float margin) const {
  if (m_gameArea.size() < 4 || InsideArea(m_gameArea, point, nullptr)) return point;
  float bestX = point.x, bestY = point.y, bestDistance = -1.0f;
  float middleX = 0.0f, middleY = 0.0f;
  for (size_t i = 0; i < 4; ++i) {
    const VisVector_cl& a = m_gameArea[i];
    const VisVector_cl& b = m_gameArea[(i + 1) % 4];
    // The middle is the average of the four corners.
    middleX += a.x * 0.25f;
    middleY += a.y * 0.25f;
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float length = ex * ex + ey * ey;
    // This projects the point onto the edge, clamped to its ends. An edge of zero length gives its
    // start. For edge (0,0)→(10,0) and point (5,-3), t=0.5, the nearest point is (5,0) and the
    // squared distance is 9.
    const float t = length > 0.0f ? std::clamp(((point.x - a.x) * ex + (point.y - a.y) * ey) / length, 0.0f, 1.0f) : 0.0f;
    const float x = a.x + t * ex, y = a.y + t * ey;
    const float distance = (point.x - x) * (point.x - x) + (point.y - y) * (point.y - y);
    if (bestDistance < 0.0f || distance < bestDistance) {
      bestDistance = distance;
      bestX = x;
      bestY = y;
    }
  }
  const float toX = middleX - bestX, toY = middleY - bestY;
  const float toMiddle = std::sqrt(toX * toX + toY * toY);
  // The nearest edge point moves margin units toward the middle, or onto the middle when that is
  // closer. For nearest (5,0), middle (5,5) and margin 2, the step is 0.4 and the result is (5,2).
  // The input's z and w are kept.
  const float step = toMiddle > margin ? margin / toMiddle : 1.0f;
  return VisVector_cl(bestX + toX * step, bestY + toY * step, point.z, point.w);
}
