// The NPC ships and the random collectables of the world map.
#include "Managers/GameContentManager.h"

#include "Managers/BattleManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/JokeManager.h"
#include "Managers/PauseManager.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SpeechManager.h"
#include "Managers/TownManager.h"
#include "components/AIShipComponent.h"
#include "core/GameManager.h"
#include "entities/CollectableEntity.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/CollectableId.h"
#include "entities/ShipEntity.h"
#include "entities/TownEntity.h"
#include "util/ArchiveLimits.h"
#include "util/ValueRanges.h"
#include "util/MathTools.h"
#include "util/Navigation.h"

#include "engine/Vision.h"
#include "engine/base/VArchive.h"
#include "engine/base/VisTimer.h"
#include "engine/core/VScriptManager.h"
#include "engine/core/VisCallbacks.h"

#include <algorithm>

namespace {

// NPC ships are spawned only through this script's SpawnNPCShip function.
const char* const kContentScript = "scripts\\ContentScript.lua";
// RelocateRandomCollectable compares an entity's object key with this to put a bottle back as a
// bottle.
const char* const kMessageBottleKey = "MessageBottle";
const int kReservedSlots = 150;
// After the last try, the last random position is used even if it failed the checks.
const int kPlacementTries = 1000;
// The nation of a new collectable comes from the nearest town within this range, and stays 0 when
// no town is that close.
const float kNearestTownRange = 2000.0f;
// The least a stored collectable's block can take: tags, version and its fixed fields.
const int kMinSavedTemplateBytes = 64;

// The sea of the world map where random collectables may float.
bool InsideWorldArea(const VisVector_cl& p) {
  // A box, then a diagonal edge: the point must lie on or above y = -0.65x - 1400. At x = -2000
  // the edge is at y = -100, so y = -500 is refused there. At x = 1000 the edge is at y = -2050,
  // below the box, so only the box limits apply.
  if (p.x < -2900.0f || p.x > 2900.0f || p.y < -1300.0f || p.y > 2400.0f) return false;
  return p.y >= -0.65f * p.x - 1400.0f;
}

IVScriptInstance* GameScript() {
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  return scripts ? scripts->GetGameScript() : nullptr;
}

bool IsPaused() {
  return PauseManager::HasInstance() && PauseManager::GetInstance()->IsAnyPaused();
}

}  // namespace

GameContentManager::GameContentManager() {
  m_randomCollectables.reserve(kReservedSlots);
  // Each placed bottle uses up one of these, so no more bottles appear than the seen table has
  // entries.
  if (JokeManager::HasInstance()) m_iMessageBottlesLeft = JokeManager::GetInstance()->GetSeenTable().GetCount();
  GameManager::Callbacks.OnEntityDestroyed.RegisterCallback(this);
  Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this);
  Initialize();
}

GameContentManager::~GameContentManager() {
  Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
  GameManager::Callbacks.OnEntityDestroyed.DeregisterCallback(this);
  ResetRandomCollectables();
}

void GameContentManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data) return;
  // Two senders arrive here. The scene-update tick drives ship spawning; the entity-destroyed
  // event is handled below.
  if (data->m_pSender == &Vision::Callbacks.OnUpdateSceneBegin) {
    Tick(Vision::Timer.GetTimeDifference());
    return;
  }
  if (data->m_pSender != &GameManager::Callbacks.OnEntityDestroyed) return;
  const VisBaseEntity_cl* gone = static_cast<BaseEntityDataObject*>(data)->m_pEntity;
  m_npcShips.erase(gone);
  // A slot whose entity was destroyed keeps its template, so Initialize can make the entity again
  // later.
  for (RandomCollectable& slot : m_randomCollectables)
    if (static_cast<const VisBaseEntity_cl*>(slot.entity) == gone) slot.entity = nullptr;
}

void GameContentManager::AddNPCShip(ShipEntity* ship) {
  if (!ship) return;
  // The NPC ship's AI is marked removable before the ship is tracked.
  if (AIShipComponent* ai = ship->Components<AIShipComponent>()) ai->SetCanRemove(1);
  m_npcShips.insert(ship);
}

void GameContentManager::RemoveNPCShip(ShipEntity* ship) { m_npcShips.erase(ship); }

bool GameContentManager::HasNPCShip(const ShipEntity* ship) const { return m_npcShips.count(ship) != 0; }

void GameContentManager::Initialize() {
  // A script manager that was reset has closed the old instance's state.
  if (m_spContentScript && !m_spContentScript->IsValid()) m_spContentScript = nullptr;
  // A game without a content script simply spawns nothing.
  if (!m_spContentScript && Vision::File.Exists(kContentScript)) {
    if (VScriptResourceManager* scripts = Vision::GetScriptManager())
      m_spContentScript = scripts->CreateScriptInstanceFromFile(kContentScript);
  }
  if (!GameManager::HasInstance()) return;
  // Collectable entities exist only at location 0, the same location Tick requires.
  if (GameManager::GetInstance()->GetLocation() != 0) {
    // The entities go with the scene; the stored forms stay.
    for (RandomCollectable& slot : m_randomCollectables) slot.entity = nullptr;
    return;
  }
  // Each slot that has a template but no entity gets a new entity made from it.
  for (RandomCollectable& slot : m_randomCollectables)
    if (slot.templ && !slot.entity) slot.entity = CreateRandomEntity(slot.templ);
}

void GameContentManager::DeInitialize() {
  // Taken out first: removing a ship's record may destroy the ship, which would
  // otherwise change the set while it is walked.
  std::set<const VisBaseEntity_cl*> ships;
  // The swap leaves m_npcShips empty before any ship is handed to the session manager.
  ships.swap(m_npcShips);
  if (!GameSessionManager::HasInstance()) return;
  for (const VisBaseEntity_cl* ship : ships)
    GameSessionManager::GetInstance()->RemoveShip(static_cast<ShipEntity*>(const_cast<VisBaseEntity_cl*>(ship)), true);
}

void GameContentManager::Tick(float dt) {
  // Called once per scene update. Nothing spawns while any pause is on, while ship updates are
  // off, or away from location 0.
  if (IsPaused() || !m_iShipUpdateEnabled) return;
  if (!GameManager::HasInstance() || GameManager::GetInstance()->GetLocation() != 0) return;
  UpdateShips(dt);
}

void GameContentManager::UpdateShips(float dt) {
  // No ships spawn during a conversation, and the timer does not advance then either.
  if (SpeechManager::HasInstance() && SpeechManager::GetInstance()->IsInConversation()) return;
  const bool inBattle = BattleManager::HasInstance() && BattleManager::GetInstance()->IsBattleActive();
  m_fShipUpdateTimer += dt;
  // In battle the wait is five times longer. With an interval of 10, a spawn round comes every 10
  // s at peace and every 50 s in battle.
  if (m_fShipUpdateTimer < (inBattle ? 5.0f : 1.0f) * m_fShipUpdateInterval) return;
  m_fShipUpdateTimer = 0.0f;
  // The bound is the smaller of spawn count + 1 and the places left under the maximum. With spawn
  // count 2, a maximum of 8 and 7 ships present, the bound is min(3, 1) = 1.
  int count = MathTools::RandomInt(std::min(m_iShipSpawnCount + 1, m_iMaxShipCount - GetNPCShipCount()));
  if (inBattle) count = std::min(count, 1);
  for (int i = 0; i < count; ++i) SpawnNPCShip();
}

void GameContentManager::SpawnNPCShip() {
  if (m_spContentScript && m_spContentScript->HasFunction("SpawnNPCShip"))
    m_spContentScript->ExecuteFunctionArg("SpawnNPCShip", "");
}

VisVector_cl GameContentManager::GetAccessibleRandomPosition(bool allowNearPlayer) const {
  Navigation* navigation = GameManager::HasInstance() ? GameManager::GetInstance()->GetNavigation() : nullptr;
  return navigation ? navigation->GetAccessibleRandomPosition(allowNearPlayer) : VisVector_cl(0, 0, 0);
}

bool GameContentManager::IsTooCloseToOthers(const VisVector_cl& position, float minDistance) const {
  // A non-positive distance turns the check off, as RelocateRandomCollectable does by passing 0.
  if (minDistance <= 0.0f) return false;
  return std::any_of(m_randomCollectables.begin(), m_randomCollectables.end(), [&](const RandomCollectable& slot) {
    // A slot whose entity is gone is measured at its template's stored position.
    const VisVector_cl other = slot.entity ? slot.entity->GetPosition() : slot.templ->m_vPosition;
    return MathTools::DistanceBetweenVectors(position, other) < minDistance;
  });
}

CollectableEntity* GameContentManager::CreateRandomEntity(CollectableEntityTemplate* templ) {
  auto* entity = dynamic_cast<CollectableEntity*>(Vision::Game.CreateEntity(*templ));
  if (!entity) return nullptr;
  entity->SetCollisionTraceAccuracy(VIS_TRACEACC_NOCOLLISION);
  entity->SetRandomCollectable(1);
  return entity;
}

CollectableEntity* GameContentManager::AddRandomCollectable(float minDistance, bool bottle) {
  VisVector_cl position(0, 0, 0);
  int nation = 0;
  for (int i = 0; i < kPlacementTries; ++i) {
    // Each try takes a new random position and takes the nearest town's nation for it. The loop
    // stops at the first position that is far enough from others and inside the sea area.
    position = GetAccessibleRandomPosition(false);
    if (TownManager::HasInstance()) {
      if (TownEntity* town = TownManager::GetInstance()->GetNearestTown(position, kNearestTownRange))
        nation = town->GetNation();
    }
    if (!IsTooCloseToOthers(position, minDistance) && InsideWorldArea(position)) break;
  }

  IVScriptInstance* game = GameScript();
  VString script;
  if (!bottle) {
    if (game && game->HasFunction("GetRandomSeaCollectableScript")) {
      // r runs from 0 to about 1. Below 0.14 gives rarity 3, below 0.29 gives rarity 2, and
      // otherwise rarity 1; for example, r = 0.2 gives rarity 2.
      const float r = (float)MathTools::RandomInt(32768) / 32767.0f;
      const int rarity = r < 0.14f ? 3 : r < 0.29f ? 2 : 1;
      game->ExecuteFunctionArg("GetRandomSeaCollectableScript", "ii>s", nation, rarity, &script);
    }
  } else if (game && game->HasFunction("GetCollectableScript") && JokeManager::HasInstance() &&
             JokeManager::GetInstance()->GetSeenTable().GetCount() > 0 && m_iMessageBottlesLeft > 0) {
    // The count drops before the script is asked, so one is used up even if the script returns no
    // file.
    --m_iMessageBottlesLeft;
    game->ExecuteFunctionArg("GetCollectableScript", "i>s", (int)MESSAGE_BOTTLE, &script);
  }
  // Without a script file, nothing is placed and no template is made.
  if (script.IsEmpty()) return nullptr;

  auto* templ = new CollectableEntityTemplate();
  templ->m_sCollectableScriptFile = script;
  templ->m_vPosition = position;
  // The first component is a random angle from 0 to 360 degrees; the other two stay 0.
  templ->m_vOrientation = VisVector_cl((float)MathTools::RandomInt(32768) / 32767.0f * 360.0f, 0.0f, 0.0f);
  CollectableEntity* entity = CreateRandomEntity(templ);
  // The template is freed only here. Once a slot holds it, the manager deletes it on relocation or
  // reset.
  if (!entity) {
    delete templ;
    return nullptr;
  }
  m_randomCollectables.push_back({templ, entity});
  return entity;
}

CollectableEntity* GameContentManager::LoadRandomCollectable(CollectableEntityTemplate* templ) {
  if (!templ) return nullptr;
  CollectableEntity* entity = CreateRandomEntity(templ);
  // Unlike AddRandomCollectable, the slot is kept even when no entity could be made, so the
  // template is still saved and Initialize can try again.
  m_randomCollectables.push_back({templ, entity});
  return entity;
}

void GameContentManager::RelocateRandomCollectable(CollectableEntity* collectable) {
  if (!collectable) return;
  // The key is read before anything is removed, so the replacement is of the same kind.
  const bool bottle = VString(collectable->GetObjectKey()) == kMessageBottleKey;
  auto slot = std::find_if(m_randomCollectables.begin(), m_randomCollectables.end(),
                           [&](const RandomCollectable& s) { return s.entity == collectable; });
  if (slot == m_randomCollectables.end()) return;
  delete slot->templ;
  m_randomCollectables.erase(slot);
  // Left where it was, the item would be picked up again in the next frame.
  if (!collectable->IsMarkedRemoved()) collectable->Remove();
  // The replacement goes to any accessible spot, with no minimum distance from others.
  AddRandomCollectable(0.0f, bottle);
}

void GameContentManager::ResetRandomCollectables() {
  std::vector<RandomCollectable> slots;
  // The member is emptied first, so it is already empty while the entities are removed.
  slots.swap(m_randomCollectables);
  for (RandomCollectable& slot : slots) {
    if (slot.entity && !slot.entity->IsMarkedRemoved()) slot.entity->Remove();
    delete slot.templ;
  }
}

CollectableEntityTemplate* GameContentManager::GetRandomCollectableTemplate(int i) const {
  return i >= 0 && i < (int)m_randomCollectables.size() ? m_randomCollectables[i].templ : nullptr;
}

CollectableEntity* GameContentManager::GetRandomCollectableEntity(int i) const {
  return i >= 0 && i < (int)m_randomCollectables.size() ? m_randomCollectables[i].entity : nullptr;
}

bool GameContentManager::SerializeX(VArchive& ar) {
  if (ar.IsSaving()) {
    // Block version 2 holds the five ship settings, then the template count, then each template in
    // slot order.
    SaveGameManagerProto::BeginBlock(ar, 2);
    ar << m_iShipUpdateEnabled << m_fShipUpdateInterval << m_fShipUpdateTimer << m_iMaxShipCount << m_iShipSpawnCount;
    ar << (int)m_randomCollectables.size();
    for (RandomCollectable& slot : m_randomCollectables) slot.templ->SerializeX(ar);
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }
  SavedBlockReader block(ar, "GameContentManager", 2);
  if (!block.IsOpen()) return false;
  // Values are read into copies of the current state, so a failed read leaves the manager
  // unchanged.
  int enabled = m_iShipUpdateEnabled, maxShips = m_iMaxShipCount, spawnCount = m_iShipSpawnCount;
  float interval = m_fShipUpdateInterval, timer = m_fShipUpdateTimer;
  std::vector<CollectableEntityTemplate*> read;
  auto dropRead = [&]() {
    for (CollectableEntityTemplate* templ : read) delete templ;
    read.clear();
  };
  if (block.Has(2)) {
    ar >> enabled >> interval >> timer >> maxShips >> spawnCount;
    int count = 0;
    // The count read is checked with kMinSavedTemplateBytes as the least size of one saved
    // template.
    if (!ArchiveLimits::ReadCount(ar, count, kMinSavedTemplateBytes)) return block.Fail();
    for (int i = 0; i < count; ++i) {
      auto* templ = new CollectableEntityTemplate();
      read.push_back(templ);
      if (!templ->SerializeX(ar)) {
        // Every template read so far is deleted before the block reports failure.
        dropRead();
        return block.Fail();
      }
    }
  }
  if (!block.End()) {
    dropRead();
    return false;
  }
  // A block without version 2 data succeeds but changes nothing.
  if (!block.Has(2)) return true;
  m_iShipUpdateEnabled = enabled;
  m_fShipUpdateInterval = ValueRanges::Saved(interval, ValueRanges::kSeconds, "GameContentManager", "ship interval");
  m_fShipUpdateTimer = ValueRanges::Saved(timer, ValueRanges::kSecondsRun, "GameContentManager", "ship timer");
  m_iMaxShipCount = maxShips;
  m_iShipSpawnCount = spawnCount;
  // The old slots and entities go first. Each loaded template then becomes a slot whose entity is
  // made only if possible.
  ResetRandomCollectables();
  for (CollectableEntityTemplate* templ : read) LoadRandomCollectable(templ);
  return true;
}
