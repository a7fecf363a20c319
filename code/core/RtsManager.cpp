// Land-battle manager: start and end, the land camera, the per-frame step and the
// range queries over soldiers.
#include "core/RtsManager.h"

#include "Managers/MusicManager.h"
#include "Managers/SoundManager.h"
#include "Managers/SpeechManager.h"
#include "Managers/TownManager.h"
#include "Managers/GameSessionManager.h"
#include "components/CameraInputComponent.h"
#include "components/UnitContainerComponent.h"
#include "components/CameraModeComponent.h"
#include "components/LandBattleCameraComponent.h"
#include "core/AnimConfigManager.h"
#include "core/ComponentMessages.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VEntityHighlightManager.h"
#include "entities/CameraEntity.h"
#include "entities/HeroStats.h"
#include "entities/Nation.h"
#include "entities/PlayerStats.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierStats.h"
#include "entities/UnitEntity.h"

#include "engine/Vision.h"
#include "engine/core/VScriptManager.h"
#include "engine/sound/VSoundManager.h"

namespace {
// The one instance GlobalManager returns, so every caller shares its player, escape-area and
// visibility state.
RtsManager g_RtsManager;

// Every bit set: UpdateVisibleCharacters gives this mask to an enemy that counts as seen and 0 to
// one that does not.
const unsigned kAllVisible = 0xffffffffu;

// Squared distance, so callers compare against range * range without a square root; for example
// (0,0,0) and (3,4,0) give 25, which is inside range 6 (36) but not range 5, since every
// comparison here is strict.
float DistanceSquared(const VisVector_cl& a, const VisVector_cl& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// Whether some soldier of a player unit (with a record) has the enemy within its view range.
int CountSeeingSoldiers(const Player& player, const SoldierEntity* enemy) {
  // Returns a count, not a yes or no: each soldier with stats in any player unit adds one when the
  // enemy is strictly inside that soldier's own view range, so two soldiers in range give 2 and
  // none give 0.
  int seeing = 0;
  for (int u = 0, units = player.GetPlayerUnitCount(); u < units; ++u) {
    const UnitEntity* unit = player.GetPlayerUnit((unsigned)u);
    if (!unit) continue;
    for (const SoldierEntity* own : unit->GetSoldiers()) {
      if (!own || !own->GetStats()) continue;
      const float range = own->GetStats()->m_CombatSkills.m_fViewRange;
      if (DistanceSquared(own->GetPosition(), enemy->GetPosition()) < range * range) ++seeing;
    }
  }
  return seeing;
}
}  // namespace

RtsManager& RtsManager::GlobalManager() { return g_RtsManager; }

// Start and stop ---------------------------------------------------------------------

void RtsManager::OneTimeInit() {
  m_bLandBattle = false;
  GameManager::Callbacks.OnEntityDestroyed.RegisterCallback(this);
  m_pEscapeArea = nullptr;
  m_bPlayerInsideEscapeArea = false;
  m_iUnitsInsideEscapeArea = 0;
  m_bFollowSelected = false;
  m_bLeftControlDown = false;
  m_pFollowedUnit = nullptr;
  // Deleting first means a second call replaces the earlier Player instead of keeping two.
  delete m_pPlayer;
  m_pPlayer = new Player();
  m_visibleCharacters.Reset();
  // UpdateVisibleCharacters writes into these slots by index, one entry per enemy and per soldier
  // that sees it, and never resizes the array.
  m_visibleCharacters.Resize(kVisibleCharacterSlots);
  m_iVisibleCharacterCount = 0;
}

void RtsManager::OneTimeDeInit() {
  // Both callbacks are dropped before the player is deleted, so neither can reach freed state.
  Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
  GameManager::Callbacks.OnEntityDestroyed.DeregisterCallback(this);
  m_bLandBattle = false;
  m_pEscapeArea = nullptr;
  m_pFollowedUnit = nullptr;
  // GetAnimConfigManager creates this lazily; resetting to null lets a later call make a fresh
  // one.
  delete m_pAnimConfigManager;
  m_pAnimConfigManager = nullptr;
  VEntityHighlightManager::Shutdown();
  delete m_pPlayer;
  m_pPlayer = nullptr;
  m_visibleCharacters.Reset();
  m_iVisibleCharacterCount = 0;
}

void RtsManager::Initialize() {
  // In the editor the scene is set up only while the game is being played, not while it is edited.
  if (Vision::Editor.IsInEditor() && !Vision::Editor.IsPlayingTheGame()) return;
  m_pFollowedUnit = nullptr;
  // May be null; UpdateEscapeArea then treats the player as inside.
  m_pEscapeArea = Vision::Game.SearchEntity("EscapeArea");
  // The buildings as the player left them.
  if (TownManager::HasInstance()) {
    TownManager* towns = TownManager::GetInstance();
    towns->LoadState(towns->GetCurrentTownInfo().name);
  }
}

void RtsManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data) return;
  if (data->m_pSender == &GameManager::Callbacks.OnEntityDestroyed) {
    const VisBaseEntity_cl* destroyed = static_cast<BaseEntityDataObject*>(data)->m_pEntity;
    // Clearing both pointers here keeps UpdateEscapeArea and the follow logic from reading a
    // destroyed entity.
    if (destroyed && destroyed == m_pEscapeArea) m_pEscapeArea = nullptr;
    if (destroyed && destroyed == static_cast<const VisBaseEntity_cl*>(m_pFollowedUnit)) m_pFollowedUnit = nullptr;
  } else if (data->m_pSender == &Vision::Callbacks.OnUpdateSceneBegin) {
    // The per-frame step runs at the start of each scene update, but only while a land battle is
    // on.
    if (m_bLandBattle) Update();
  }
}

// Entering and leaving -----------------------------------------------------------------

void RtsManager::SetLandBattle(bool on) {
  // Turning off also clears the selection; turning on enters only from off, so a repeated call
  // does not build a second camera.
  if (!on) {
    m_bLandBattle = false;
    if (m_pPlayer) m_pPlayer->ClearSelection();
    return;
  }
  if (m_bLandBattle) return;
  EnterLandBattle();
  // Set even when EnterLandBattle returned early without a camera.
  m_bLandBattle = true;
}

void RtsManager::EnterLandBattle() {
  VisContextCamera_cl& mainCamera = Vision::Camera;

  // The entity class must be registered with the engine; a null result means no land camera and
  // the main camera stays where it was.
  VisBaseEntity_cl* camera = Vision::Game.CreateEntity("CameraEntity_cl", VisVector_cl(0, 0, 0));
  if (!camera) {
    Vision::Error.Warning("RtsManager: the class CameraEntity_cl is not registered; no land camera");
    return;
  }
  camera->SetEntityKey("CameraEntity");

  if (VisRenderContext_cl* context = VisRenderContext_cl::GetCurrentContext()) context->SetFOV(0.0f, kLandCameraFovY);

  // The first marker name is preferred and the second is the fallback; with neither, the camera
  // keeps the origin and its default orientation.
  VisBaseEntity_cl* start = Vision::Game.SearchEntity("CameraStartPosition");
  if (!start) start = Vision::Game.SearchEntity("StartupCameraPosition");
  if (start) {
    camera->SetPosition(start->GetPosition());
    camera->SetOrientation(start->GetOrientation());
    // The marker is removed once its pose is copied.
    if (!start->IsMarkedRemoved()) start->Remove();
  }

  camera->AddComponent(new CameraModeComponent());
  auto* landCamera = new LandBattleCameraComponent();
  // The land-camera component is kept in a variable because the script instance below is bound to
  // it.
  camera->AddComponent(landCamera);
  camera->AddComponent(new CameraInputComponent());
  if (VScriptResourceManager* scripts = Vision::GetScriptManager()) {
    if (IVScriptInstance* script = scripts->CreateScriptInstanceFromFile(kLandCameraScript)) {
      scripts->SetScriptInstance(landCamera, script);
      if (script->HasFunction("OnCreate")) script->ExecuteFunctionArg("OnCreate", "*");
    }
  }

  // The listener is the main camera, which is then attached to the new entity, so sounds are heard
  // from the land camera's place.
  VSoundManager::GlobalManager().SetListenerCamera(&mainCamera);
  mainCamera.AttachToEntity(camera, VisVector_cl(0, 0, 0));
}

void RtsManager::ExitLandBattle() {
  // Sounds and music are reset first, then the town is left, then the player is cleaned up;
  // SetLandBattle(false) clears the selection and the deregistration stops the per-frame step.
  m_iUnitsInsideEscapeArea = 0;
  SoundManager::GetInstance()->ResetSceneSounds();
  if (MusicManager::HasInstance() && MusicManager::GetInstance()->GetMusicType() == MusicManager::MUSIC_BATTLE)
    MusicManager::GetInstance()->EndBattleMusic();
  // Leaving the land scene leaves its town (its state kept, the fog of war off).
  TownManager::GetInstance()->ExitTown();
  if (m_pPlayer) m_pPlayer->CleanUp();
  m_pEscapeArea = nullptr;
  SetLandBattle(false);
  Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
  if (m_pAnimConfigManager) m_pAnimConfigManager->ClearAnimConfigs();
}

void RtsManager::CleanUp() {
  // Unlike ExitLandBattle, this keeps the land-battle flag, the callbacks, the town and the music.
  m_iUnitsInsideEscapeArea = 0;
  m_pEscapeArea = nullptr;
  if (m_pPlayer) m_pPlayer->CleanUp();
  if (VEntityHighlightManager::HasInstance()) {
    VEntityHighlightManager* highlights = VEntityHighlightManager::GetInstance();
    highlights->RemoveAllHighlights();
    highlights->ClearUnitHighlights();
  }
  if (m_pAnimConfigManager) m_pAnimConfigManager->ClearAnimConfigs();
}

// Per frame --------------------------------------------------------------------------

void RtsManager::Update() {
  if (m_pPlayer) m_pPlayer->CheckGroupingInputProto();
  // The order matters: UpdateBattleMusic reads the visible list that this call rebuilds in the
  // same frame.
  UpdateVisibleCharacters();
  UpdateEscapeArea();
  UpdateBattleMusic();
}

void RtsManager::UpdateVisibleCharacters() {
  // Every slot is cleared, not just those of the last count, so entries past the new count read as
  // null.
  for (unsigned i = 0, n = m_visibleCharacters.GetSize(); i < n; ++i) m_visibleCharacters[i] = nullptr;
  m_iVisibleCharacterCount = 0;
  if (!m_pPlayer) return;
  for (int u = 0, units = m_pPlayer->GetEnemyUnitCount(); u < units; ++u) {
    const UnitEntity* unit = m_pPlayer->GetEnemyUnit((unsigned)u);
    if (!unit) continue;
    for (SoldierEntity* enemy : unit->GetSoldiers()) {
      if (!enemy) continue;
      // With view range off, each enemy is listed once and shown. With it on, an enemy seen by two
      // soldiers is listed twice and shown, and one seen by none is hidden and not listed.
      const int times = m_bViewRange ? CountSeeingSoldiers(*m_pPlayer, enemy) : 1;
      enemy->SetVisibleBitmask(times > 0 ? kAllVisible : 0u);
      for (int k = 0; k < times; ++k) m_visibleCharacters[(unsigned)m_iVisibleCharacterCount++] = enemy;
    }
  }
}

void RtsManager::UpdateEscapeArea() {
  // The count of units inside comes from the escape area's unit container; without
  // one (no area, or an area that carries none) the player counts as inside.
  m_bPlayerInsideEscapeArea = true;
  // Reset every frame, so the count only reflects units inside now.
  m_iUnitsInsideEscapeArea = 0;
  UnitContainerComponent* container =
      m_pEscapeArea ? m_pEscapeArea->Components<UnitContainerComponent>() : nullptr;
  if (!container) return;
  const std::vector<UnitEntity*> inside = container->GetUnitsInside();
  // A container with nobody inside means the player is outside, with a count of 0.
  if (inside.empty()) {
    m_bPlayerInsideEscapeArea = false;
    return;
  }
  const int nation = GetPlayerNation();
  int counted = 0;
  for (UnitEntity* unit : inside) {
    // Units with no soldiers or of another nation neither count nor deliver; a counted unit's
    // soldiers are sent the deliver message on every frame it stays inside.
    if (unit->GetNumSoldiers() < 1 || unit->GetNation() != nation) continue;
    ++counted;
    // Loot carried in is delivered.
    const std::vector<SoldierEntity*> soldiers = unit->GetSoldiers();
    for (SoldierEntity* soldier : soldiers) Vision::Game.SendMsg(soldier, VIS_MSG_USER_UNIT_DELIVER, 0, 0);
  }
  // Everyone must be in: the player's character, his units, and each living hero
  // with the units he leads.
  int expected = 1;
  if (GameSessionManager::HasInstance()) {
    const GameSessionManager* session = GameSessionManager::GetInstance();
    if (session->GetPlayer()) expected += session->GetPlayer()->GetUnitRecordCount();
    for (int i = 0; i < session->GetHeroCount(); ++i) {
      const HeroStats* hero = session->GetHero(i);
      if (!hero || !hero->GetSoldierStats()) continue;
      expected += hero->GetUnitRecordCount();
      // A hero below 1 hitpoint is not expected himself, but his unit records still are.
      if (hero->GetSoldierStats()->m_Hitpoints.GetCurrent() >= 1) ++expected;
    }
  }
  // Without a session only the character is expected, so one counted unit is enough.
  m_bPlayerInsideEscapeArea = expected <= counted;
  m_iUnitsInsideEscapeArea = counted;
}

void RtsManager::UpdateBattleMusic() {
  bool enemySeen = false;
  // During a conversation no enemy is looked for, so battle music ends.
  const bool talking = SpeechManager::HasInstance() && SpeechManager::GetInstance()->IsInConversation();
  // With no player the nation is 0; if that has no record, nothing counts as an enemy.
  const Nation* own = GameManager::GetInstance()->GetNation((unsigned)GetPlayerNation());
  if (!talking && own) {
    // The scan stops at the first visible soldier that is not removed and belongs to an enemy
    // nation.
    for (int i = 0; i < m_iVisibleCharacterCount && !enemySeen; ++i) {
      const SoldierEntity* soldier = m_visibleCharacters.Get((unsigned)i);
      enemySeen = soldier && !soldier->IsMarkedRemoved() && own->IsEnemy(soldier->GetNation());
    }
  }
  if (enemySeen) {
    // Called on every frame an enemy is seen, not only when one first appears.
    MusicManager::GetInstance()->PlayBattleMusic();
  } else if (MusicManager::HasInstance() &&
             MusicManager::GetInstance()->GetMusicType() == MusicManager::MUSIC_BATTLE) {
    MusicManager::GetInstance()->EndBattleMusic();
  }
}

// Queries ----------------------------------------------------------------------------

AnimConfigManager* RtsManager::GetAnimConfigManager() {
  // Created on first use and owned here; OneTimeDeInit deletes it.
  if (!m_pAnimConfigManager) m_pAnimConfigManager = new AnimConfigManager();
  return m_pAnimConfigManager;
}

// 0 without a player; GetClosestEnemyInRange returns null for nation 0.
int RtsManager::GetPlayerNation() const { return m_pPlayer ? m_pPlayer->GetPlayerNation() : 0; }

void RtsManager::SetPlayerNation(int nation) {
  if (m_pPlayer) m_pPlayer->SetPlayerNation(nation);
}

UnitEntity* RtsManager::GetClosestEnemyUnit(UnitEntity* unit) const {
  return m_pPlayer ? m_pPlayer->GetClosestEnemyUnit(unit) : nullptr;
}

UnitEntity* RtsManager::GetClosestPlayerUnit(UnitEntity* unit) const {
  return m_pPlayer ? m_pPlayer->GetClosestPlayerUnit(unit) : nullptr;
}

bool RtsManager::IsUnitSelected(UnitEntity* unit) const { return m_pPlayer && m_pPlayer->IsSelected(unit); }

VisVector_cl RtsManager::GetPlayerPosition() const {
  const UnitEntity* character = m_pPlayer ? m_pPlayer->GetPlayerCharacter() : nullptr;
  // The origin stands for "no position" when there is no character or it is marked removed.
  if (!character || character->IsMarkedRemoved()) return VisVector_cl(0, 0, 0);
  return character->GetPosition();
}

VisVector_cl RtsManager::GetSelectedUnitPosition() const {
  // The first selected unit wins, then the player's character, then the origin.
  if (const UnitEntity* first = m_pPlayer ? m_pPlayer->GetSelectionAt(0) : nullptr) return first->GetPosition();
  if (const UnitEntity* character = m_pPlayer ? m_pPlayer->GetPlayerCharacter() : nullptr)
    return character->GetPosition();
  return VisVector_cl(0, 0, 0);
}

void RtsManager::SetCurrentSellectionToFollowedUnit() {
  // Null when nothing is selected; OnHandleCallback also clears it when that unit is destroyed.
  m_pFollowedUnit = m_pPlayer ? m_pPlayer->GetSelectionAt(0) : nullptr;
}

// Any soldier of a different nation counts here, not only one whose nation is an enemy, unlike
// GetEnemySoldiersInRange.
SoldierEntity* RtsManager::GetClosestEnemyInRange(const VisVector_cl& point, float range, int nation) const {
  if (nation == 0) return nullptr;
  SoldierEntity* best = nullptr;
  // Starting at range squared admits only soldiers strictly inside range. With range 10 and
  // soldiers at 6 and 8, 36 < 100 takes the first and 64 is not below 36; on a tie the earlier
  // index stays.
  float bestDistance = range * range;
  for (unsigned i = 0, n = SoldierEntity::ElementManagerGetSize(); i < n; ++i) {
    SoldierEntity* soldier = SoldierEntity::ElementManagerGet(i);
    if (!soldier || soldier->IsMarkedRemoved() || soldier->GetNation() == nation) continue;
    const float d = DistanceSquared(soldier->GetPosition(), point);
    if (d < bestDistance) {
      bestDistance = d;
      best = soldier;
    }
  }
  return best;
}

void RtsManager::GetEnemySoldiersInRange(int nation, const VisVector_cl& point, float range,
                                         DynArray_cl<SoldierEntity*>& out) const {
  // An unknown nation leaves out untouched; matches are appended without clearing what out already
  // holds.
  const Nation* record = GameManager::GetInstance()->GetNation((unsigned)nation);
  if (!record) return;
  const float rangeSquared = range * range;
  for (unsigned i = 0, n = SoldierEntity::ElementManagerGetSize(); i < n; ++i) {
    SoldierEntity* soldier = SoldierEntity::ElementManagerGet(i);
    // A soldier counts once it has entered the running game (alive).
    if (!soldier || !soldier->IsAlive() || soldier->IsMarkedRemoved()) continue;
    if (!record->IsEnemy(soldier->GetNation())) continue;
    if (DistanceSquared(soldier->GetPosition(), point) < rangeSquared) out.Insert(soldier);
  }
}
