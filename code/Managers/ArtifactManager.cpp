// Artifact and potion effects: activation, the per-frame countdown, the potion HUD,
// the queries the combat code multiplies its values with, and the saved block.
#include "Managers/ArtifactManager.h"

#include "Managers/BattleManager.h"
#include "Managers/PauseManager.h"
#include "Managers/SaveGameManager.h"
#include "components/ShipBattleComponent.h"
#include "core/GameManager.h"
#include "entities/CollectableEntity.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/CollectableId.h"
#include "entities/Nation.h"
#include "entities/ShipEntity.h"
#include "entities/SoldierEntity.h"
#include "entities/UnitEntity.h"
#include "entities/FSM/DizzyState.h"
#include "gui/BaseWindow.h"
#include "gui/GUIManager.h"
#include "util/ArchiveLimits.h"
#include "util/MathTools.h"
#include "util/ValueRanges.h"

#include "engine/Vision.h"
#include "engine/base/VArchive.h"
#include "engine/base/VisTimer.h"
#include "engine/core/VScriptManager.h"
#include "engine/core/VisCallbacks.h"

#include <CEGUI/Window.h>

#include <cstring>

namespace {

// Passed with the dizzy state to each soldier that StunEnemiesAroundHero stuns.
const float kStunSeconds = 10.0f;
// AssignGhost hands out 1 to 10000 and then 0: at 10000 the increment gives 10001, which is over
// the limit, so 0 is returned and the next call gives 1.
const int kGhostLimit = 10000;
// One saved entry: id, time, effect.
const int kSavedEntryBytes = 12;
// The longest button image name kept; ActivateArtifact drops a longer one, so the saved string
// always fits this limit.
const int kMaxButtonImage = 1024;

}  // namespace

// Registering here is what drives Update: OnHandleCallback passes each frame's time difference,
// and the destructor deregisters.
ArtifactManager::ArtifactManager() { Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this); }

ArtifactManager::~ArtifactManager() { Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this); }

namespace {

const char kOwner[] = "ArtifactManager";

// The effect used is what ValueRanges::Given returns for the item's own effect range, reported
// under this manager's name.
float GivenEffect(int id, float effect) {
  return ValueRanges::Given(effect, ValueRanges::ItemEffect(id), kOwner, "effect");
}

float GivenSeconds(float seconds, const char* field) {
  return ValueRanges::Given(seconds, ValueRanges::kSeconds, kOwner, field);
}

}  // namespace

// A timed activation fills three maps: the countdown in m_timed, a cool-down entry in m_cooldowns
// that blocks a repeat until Update erases it, and the full duration kept for saving.
void ArtifactManager::ActivateArtifact(int id, float duration, float effect, const char* buttonImage, float cooldown) {
  // No time (or less) makes a permanent artifact; a time runs for at most an hour.
  if (!(duration <= 0.0f)) duration = GivenSeconds(duration, "duration");
  if (duration <= 0.0f) {
    // A permanent artifact already held keeps its first effect; activating it again changes
    // nothing.
    if (!m_permanent.count(id)) m_permanent[id] = Effect{0.0f, GivenEffect(id, effect)};
    return;
  }
  // A repeat while the cool-down entry exists is ignored, even if that entry's time has already
  // reached 0 this frame.
  if (m_cooldowns.count(id)) return;
  effect = GivenEffect(id, effect);
  cooldown = GivenSeconds(cooldown, "cool-down");
  // One timed artifact runs at a time: any other is dropped, which is why GetTimeRemaining reads
  // the map's first entry.
  m_timed.clear();
  m_fArtifactFullDuration = duration;
  m_timed[id] = Effect{duration, effect};
  m_cooldowns[id] = Effect{cooldown, effect};
  // A name longer than a save keeps would keep every save from being written.
  if (buttonImage && std::strlen(buttonImage) > (size_t)kMaxButtonImage) {
    Vision::Error.Warning("%s: a button image name of %u bytes is longer than the %d a save keeps; none is shown",
                          kOwner, (unsigned)std::strlen(buttonImage), kMaxButtonImage);
    buttonImage = nullptr;
  }
  m_sButtonImage = buttonImage ? buttonImage : "";

  // The flag and the seashell act once, at activation; their timed entries only feed GetEffect and
  // IsActive.
  if (id == FLAG) BattleManager::GetInstance()->StopAttackingPlayer();
  if (id == SEASHELL) StunEnemiesAroundHero();
}

// Like a timed artifact, one potion at a time replaces any other, but potions have no cool-down
// and no permanent case.
void ArtifactManager::ActivatePotion(int id, float duration, float effect) {
  effect = GivenEffect(id, effect);
  duration = GivenSeconds(duration, "duration");
  m_potions.clear();
  m_potions[id] = Effect{duration, effect};
  m_fPotionFullDuration = duration;
}

// The potion map is cleared only when it holds the invisibility potion; any other potion keeps
// running.
void ArtifactManager::DisableInvisibility() {
  if (m_potions.count(INVISIBILITY_POTION)) m_potions.clear();
}

// The first map holding the id decides: a timed or potion entry counts while its time is above 0,
// a permanent one for good.
bool ArtifactManager::IsActive(int id) const {
  auto timed = m_timed.find(id);
  if (timed != m_timed.end()) return timed->second.time > 0.0f;
  auto potion = m_potions.find(id);
  if (potion != m_potions.end()) return potion->second.time > 0.0f;
  return m_permanent.count(id) != 0;
}

// The result is a multiplier: 1 when no map holds the id, so callers can multiply unconditionally.
// A timed entry wins over a permanent one of the same id, whatever its time.
float ArtifactManager::GetEffect(int id) const {
  for (const std::map<int, Effect>* table : {&m_timed, &m_potions, &m_permanent}) {
    auto it = table->find(id);
    if (it != table->end()) return it->second.effect;
  }
  return 1.0f;
}

float ArtifactManager::GetTimeRemaining() const { return m_timed.empty() ? 0.0f : m_timed.begin()->second.time; }

float ArtifactManager::GetTimeRemainingPotion() const {
  return m_potions.empty() ? 0.0f : m_potions.begin()->second.time;
}

int ArtifactManager::GetActivePotionId() const { return m_potions.empty() ? ID_NONE : m_potions.begin()->first; }

// -1 means no cool-down; 0 or below can be seen for the frame before Update erases the entry.
float ArtifactManager::GetArtifactCooldownTime(int id) const {
  auto it = m_cooldowns.find(id);
  return it == m_cooldowns.end() ? -1.0f : it->second.time;
}

int ArtifactManager::AssignGhost() {
  if (++m_iGhostCounter > kGhostLimit) m_iGhostCounter = 0;
  return m_iGhostCounter;
}

// The game script maps the id to a collectable script; a temporary collectable is made at the
// player, collected at once and disposed. The value range is overridden only when both bounds are
// 0 or more.
void ArtifactManager::GiveArtifact(int id, int first, int second) {
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  IVScriptInstance* game = scripts ? scripts->GetGameScript() : nullptr;
  VString script;
  if (game && game->HasFunction("GetAllCollectableScript"))
    game->ExecuteFunctionArg("GetAllCollectableScript", "i>s", id, &script);
  const char* pszScript = script.IsEmpty() ? nullptr : script.AsChar();
  VASSERT_MSG(pszScript, "Collectable not found");
  // An item without a script would land in the inventory as a blank entry.
  if (!pszScript) return;

  CollectableEntityTemplate templ;
  templ.m_sCollectableScriptFile = script;
  if (first >= 0 && second >= 0) {
    templ.m_iMinValue = first;
    templ.m_iMaxValue = second;
  }
  VisBaseEntity_cl* player = GameManager::GetInstance()->GetPlayerEntity();
  if (player) templ.m_vPosition = player->GetPosition();
  VisBaseEntity_cl* entity = Vision::Game.CreateEntity(templ);
  auto* item = dynamic_cast<CollectableEntity*>(entity);
  if (!item) {
    if (entity) entity->DisposeObject();
    return;
  }
  // DoCollect runs only when Collect set a collector; the entity is disposed either way, since it
  // exists only to be collected.
  item->Collect(player);
  if (item->GetCollector()) item->DoCollect();
  item->DisposeObject();
}

void ArtifactManager::StunEnemiesAroundHero() {
  GameManager* game = GameManager::GetInstance();
  // Only at location 1; elsewhere the seashell stuns no one.
  if (game->GetLocation() != 1) return;
  auto* unit = dynamic_cast<UnitEntity*>(game->GetPlayerEntity());
  SoldierEntity* hero = unit ? unit->GetSoldierAtIndex(0) : nullptr;
  if (!hero) return;
  const Nation* heroNation = game->GetNation((unsigned)hero->GetNation());
  if (!heroNation) return;
  // The seashell's effect is the radius, compared squared to spare a root: an effect of 8 reaches
  // soldiers within a squared distance of 64.
  const float radius = GetEffect(SEASHELL);
  const float radiusSquared = radius * radius;
  const VisVector_cl centre = hero->GetPosition();
  // Soldiers made while the loop runs (none expected) are not reached.
  const std::vector<VisBaseEntity_cl*> entities = Vision::Game.GetEntities();
  for (VisBaseEntity_cl* entity : entities) {
    auto* soldier = dynamic_cast<SoldierEntity*>(entity);
    if (!soldier || soldier == hero || soldier->IsMarkedRemoved() || !soldier->IsAlive()) continue;
    if (!heroNation->IsEnemy(soldier->GetNation())) continue;
    if (MathTools::DistanceBetweenVectorsSquared(soldier->GetPosition(), centre) > radiusSquared) continue;
    // A draw of 0..1 in steps of 1/32767, as the combat rolls (fixed in the test mode).
    if ((float)MathTools::RandomInt(32768) / 32767.0f >= 0.5f) continue;
    if (soldier->GetStateMachine()) soldier->GetStateMachine()->ChangeState(DizzyState::GetInstance(), kStunSeconds);
  }
}

// Outside location 1 and with at least two nations, the end of the mist potion turns god mode off
// on every ship of nation 1.
void ArtifactManager::EndMist() {
  GameManager* game = GameManager::GetInstance();
  if (game->GetLocation() == 1 || game->GetNationCount() < 2) return;
  const Nation* own = game->GetNation(1);
  if (!own) return;
  const DynArray_cl<ShipEntity*>& ships = own->GetShips();
  for (unsigned i = 0; i < ships.GetSize(); ++i) {
    ShipEntity* ship = ships.Get(i);
    if (!ship) continue;
    if (ShipBattleComponent* battle = ship->Components<ShipBattleComponent>()) battle->SetGodMode(false);
  }
}

void ArtifactManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vision::Callbacks.OnUpdateSceneBegin) Update(Vision::Timer.GetTimeDifference());
}

// While paused nothing counts down, the grog and tool cool-downs included.
void ArtifactManager::Update(float dt) {
  if (PauseManager::GetInstance()->IsAnyPaused()) return;
  // Taken before the countdown, so the HUD stays for the frame in which the last effect ends and
  // closes on the next.
  const bool anyRan = !m_timed.empty() || !m_potions.empty();

  if (!m_timed.empty()) {
    Effect& entry = m_timed.begin()->second;
    entry.time -= dt;
    if (entry.time <= 0.0f) m_timed.clear();
  }
  if (!m_potions.empty()) {
    auto potion = m_potions.begin();
    potion->second.time -= dt;
    if (potion->second.time <= 0.0f) {
      if (potion->first == MIST_SHIP) EndMist();
      m_potions.clear();
    }
  }
  // Erasing invalidates the iterator, so the loop stops at the first expired entry: with {A: -0.1,
  // B: 5}, A is erased and B is not decremented this frame.
  for (auto it = m_cooldowns.begin(); it != m_cooldowns.end(); ++it) {
    if (it->second.time <= 0.0f) {
      m_cooldowns.erase(it);
      break;
    }
    it->second.time -= dt;
  }

  if (GUIManager::HasInstance() && GUIManager::GetInstance()->IsInitialized()) {
    GUIManager* gui = GUIManager::GetInstance();
    if (!anyRan) {
      if (gui->IsWindowVisible(WT_POTION_HUD)) gui->CloseWindow(WT_POTION_HUD, false);
    } else if (gui->GetCurrentFrame() && gui->GetCurrentFrame()->GetRootWindow()) {
      BaseWindow* hud = gui->GetWindow(WT_POTION_HUD);
      CEGUI::Window* root = hud ? hud->GetRootWindow() : nullptr;
      // A frame just made is visible but under no window: it shows once it is put
      // under the GUI's.
      if (root && (!root->getParent() || !root->isVisible())) {
        gui->ShowWindow(hud, nullptr);
        hud->CancelRemoveRequest();
      }
    }
  }

  // These fall below 0 without floor until ResetGrogCooldown or ResetToolCooldown sets them again.
  m_fGrogCooldown -= dt;
  m_fToolCooldown -= dt;
}

void ArtifactManager::ResetGrogCooldown(float seconds) { m_fGrogCooldown = GivenSeconds(seconds, "grog cool-down"); }

void ArtifactManager::ResetToolCooldown(float seconds) { m_fToolCooldown = GivenSeconds(seconds, "tool cool-down"); }

// The two full durations are left as they are; only the countdowns, maps, counter and image are
// cleared.
void ArtifactManager::ResetForNewGame() {
  m_timed.clear();
  m_permanent.clear();
  m_potions.clear();
  m_cooldowns.clear();
  m_iGhostCounter = 0;
  m_fGrogCooldown = 0.0f;
  m_fToolCooldown = 0.0f;
  m_sButtonImage.Reset();
}

namespace {

// Each entry is an int and two floats, the 12 bytes kSavedEntryBytes assumes; ReadEffects reads
// the same order.
void WriteEffects(VArchive& ar, const std::map<int, ArtifactManager::Effect>& effects) {
  ar << (int)effects.size();
  for (const auto& entry : effects) ar << entry.first << entry.second.time << entry.second.effect;
}

// Each entry's effect within its item's range and its time within an hour: a time far
// beyond it would never run out (a rag doll's would keep the men unhurtable for good).
bool ReadEffects(VArchive& ar, std::map<int, ArtifactManager::Effect>& effects) {
  int count = 0;
  // ArchiveLimits weighs the count against 12 bytes an entry before anything is read.
  if (!ArchiveLimits::ReadCount(ar, count, kSavedEntryBytes)) return false;
  for (int i = 0; i < count; ++i) {
    int id = 0;
    ArtifactManager::Effect effect;
    ar >> id >> effect.time >> effect.effect;
    if (!ar.IsOK()) return false;
    effect.time = ValueRanges::Saved(effect.time, ValueRanges::kSecondsLeft, kOwner, "time");
    effect.effect = ValueRanges::Saved(effect.effect, ValueRanges::ItemEffect(id), kOwner, "effect");
    // A repeated id keeps the last entry read.
    effects[id] = effect;
  }
  return ar.IsOK();
}

}  // namespace

// Reading follows the writing order exactly: cool-downs, timed, potions, permanent, grog, tool,
// image, durations. Everything is read into locals and taken only after the block ends well, so a
// damaged block leaves the manager as it was.
bool ArtifactManager::SerializeX(VArchive& ar) {
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, 1);
    WriteEffects(ar, m_cooldowns);
    WriteEffects(ar, m_timed);
    WriteEffects(ar, m_potions);
    WriteEffects(ar, m_permanent);
    ar << m_fGrogCooldown << m_fToolCooldown;
    ArchiveLimits::WriteString(ar, m_sButtonImage, kMaxButtonImage, kOwner, "button image");
    ar << m_fPotionFullDuration << m_fArtifactFullDuration;
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }
  SavedBlockReader block(ar, "ArtifactManager", 1);
  if (!block.IsOpen()) return false;
  std::map<int, Effect> cooldowns, timed, potions, permanent;
  float grog = 0.0f, tool = 0.0f, potionDuration = 0.0f, artifactDuration = 0.0f;
  VString image;
  if (!ReadEffects(ar, cooldowns) || !ReadEffects(ar, timed) || !ReadEffects(ar, potions) ||
      !ReadEffects(ar, permanent))
    return block.Fail();
  ar >> grog >> tool;
  if (!ArchiveLimits::ReadString(ar, image, kMaxButtonImage)) return block.Fail();
  ar >> potionDuration >> artifactDuration;
  if (!block.End()) return false;
  using ValueRanges::Saved;
  grog = Saved(grog, ValueRanges::kSecondsLeft, kOwner, "grog cool-down");
  tool = Saved(tool, ValueRanges::kSecondsLeft, kOwner, "tool cool-down");
  potionDuration = Saved(potionDuration, ValueRanges::kSeconds, kOwner, "potion duration");
  artifactDuration = Saved(artifactDuration, ValueRanges::kSeconds, kOwner, "artifact duration");
  // This also sets the ghost counter to 0, which the block does not hold.
  ResetForNewGame();
  m_cooldowns.swap(cooldowns);
  m_timed.swap(timed);
  m_potions.swap(potions);
  m_permanent.swap(permanent);
  m_fGrogCooldown = grog;
  m_fToolCooldown = tool;
  m_sButtonImage = image;
  m_fPotionFullDuration = potionDuration;
  m_fArtifactFullDuration = artifactDuration;
  return true;
}
