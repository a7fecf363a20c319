// Collectables: their script, highlight, stored form and saved block; claiming,
// pulling in, collecting and buying them.
#include "entities/CollectableEntity.h"

#include "Managers/ArtifactManager.h"
#include "Managers/GameContentManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/LocalizationTable.h"
#include "Managers/RadarManager.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SpeechManager.h"
#include "components/ShipMovementComponent.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/RtsManager.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/CollectableId.h"
#include "entities/HeroStats.h"
#include "entities/PlayerStats.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierStats.h"
#include "entities/UnitEntity.h"
#include "entities/UnitEntityTemplate.h"
#include "gui/GUIManager.h"
#include "util/ArchiveLimits.h"
#include "util/ValueRanges.h"
#include "util/MathTools.h"

#include "engine/Vision.h"
#include "engine/base/VArchive.h"
#include "engine/base/VisTimer.h"
#include "engine/core/VScriptManager.h"
#include "engine/core/VisParticleEffect.h"
#include "engine/core/VisParticleEffectFile.h"
#include "engine/core/VisParticleGroupManager.h"

#include <cmath>

namespace {

// Version written at the head of the saved block. The reader tests block.Has(2) through
// block.Has(11) to decide which field groups a block holds, so a new saved field needs this value
// raised and a matching Has check in Serialize.
const char kCollectableVersion = 11;
// Length limit handed to ArchiveLimits for every text field of the saved block, whether written or
// read.
const int kMaxText = 4096;
// Closer than this to its collector an item stops moving and is taken.
const float kArrivedDistance = 0.5f;
// This is kArrivedDistance squared (0.5 × 0.5). The take test uses <=, so an item the pull leaves
// exactly 0.5 away still counts as arrived.
const float kCollectedDistanceSquared = 0.25f;
// Land pull speed, in units per second, for a claimed carriable item that has no carrier yet. The
// step is dt × 15.
const float kCarriedPullSpeed = 15.0f;
// Pull speed of a claimed non-carriable item away from the sea. At dt = 0.02 the item moves 0.6 in
// a frame.
const float kPullSpeed = 30.0f;
// At sea the step is dt × the ship's current speed × 4, so the item closes faster than the ship
// moves. A ship at speed 0 pulls nothing, because MoveToward then moves by zero.
const float kShipPullFactor = 4.0f;
// Compared with m_sType. Blueprints get a compass marker on the radar, and when collected they
// finish the particle effects of their parent.
const char* const kBlueprintType = "Blueprint";

// Returns false when ArchiveLimits rejects the text. Serialize then fails the whole block and
// keeps its current values.
bool ReadText(VArchive& ar, VString& out) { return ArchiveLimits::ReadString(ar, out, kMaxText); }
// Passes the class and field labels to ArchiveLimits along with the length limit.
void WriteText(VArchive& ar, const VString& text) {
  ArchiveLimits::WriteString(ar, text, kMaxText, "CollectableEntity", "text");
}

// True only while a SpeechManager exists and reports a conversation. ThinkFunction returns at once
// then, so no item is found, pulled or taken during a conversation.
bool InConversation() { return SpeechManager::HasInstance() && SpeechManager::GetInstance()->IsInConversation(); }

// A find the player's men take ashore says what it was on the upper message line, as
// a purse or a cask says what it brought; the inventory alone would not tell him.
void TellTaken(const VString& screenName) {
  // An item with no screen name, or a game without a GUI, shows no message.
  if (screenName.IsEmpty() || !GUIManager::HasInstance()) return;
  LocalizationTable* texts = LocalizationTable::GetInstance();
  // The screen name is used as a key into the localization table, and its wide text fills the
  // "str_FIND_TAKEN" line.
  GUIManager::GetInstance()->ShowMessage(texts->GetText("str_FIND_TAKEN", texts->GetWideText(screenName.AsChar())),
                                         5.0f, 2.0f);
}

}  // namespace

// Registers the class with the engine's dynamic creation, with BuildVarList supplying the editable
// fields below.
V_IMPLEMENT_DYNCREATE_VARS(CollectableEntity, BaseEntity, &CollectableEntity::BuildVarList)

void CollectableEntity::BuildVarList(VARTABLE& t) {
  // The last argument of each entry is the field's default as text. For example, items are picked
  // from 10.0 at sea and 6.0 on land unless the scene sets otherwise.
  VAR_BOOL(t, CollectableEntity, m_bHidden, "If true the collectable is not visible and must be discovered.", "FALSE");
  VAR_BOOL(t, CollectableEntity, m_bCarriable,
           "If true the collectable can be carried (otherwise it's collected right away).", "TRUE");
  VAR_BOOL(t, CollectableEntity, m_bRemoveWhenUsed, "If true the collectable will be removed when Use returns true.",
           "TRUE");
  VAR_BOOL(t, CollectableEntity, m_bUseWhenCollected, "If true the collectable will be used when picked up.", "TRUE");
  VAR_BOOL(t, CollectableEntity, m_bIsRandomCollectable, "Spawned randomly from script.", "FALSE");
  VAR_TEXT(t, CollectableEntity, m_sCollectableScriptFile, VULPTYPE_SCRIPT_FILE,
           "Optional script file for this collectable", "");
  VAR_STRING(t, CollectableEntity, m_sScreenName, "Screen name.", "");
  VAR_STRING(t, CollectableEntity, m_sType, "Type name", "");
  VAR_BOOL(t, CollectableEntity, m_bIsCollected, "Indicate that this is collected", "FALSE");
  // At sea this is compared, squared, with the ship's distance to the item's bounding box. It is
  // also the pull range in ThinkFunction, on land as well as at sea.
  VAR_FLOAT(t, CollectableEntity, m_fPickDistance, "Picking distance in meters (at sea scene)", "10.0");
  VAR_FLOAT(t, CollectableEntity, m_fPickDistanceLand, "Picking distance in meters (at land scene)", "6.0");
  // Not read elsewhere in this file. It is saved, copied to templates and clamped as seconds on
  // load.
  VAR_FLOAT(t, CollectableEntity, m_fCooldownTimer, "Cooldown time in seconds", "0.0");
  VAR_STRING(t, CollectableEntity, m_sDescription, "Description", "");
  VAR_STRING(t, CollectableEntity, m_sImage, "GUI image id", "");
  VAR_TEXT(t, CollectableEntity, m_sHighlightEffect, VULPTYPE_FILE, "Highlight particle effect file", "");
  VAR_INT(t, CollectableEntity, m_iItemType, "Item type", "0");
  VAR_INT(t, CollectableEntity, m_iPrice, "Item price", "0");
  VAR_STRING(t, CollectableEntity, m_sLargeImage, "Large image for inventory", "");
  VAR_INT(t, CollectableEntity, m_iMinValue, "Item min value", "0");
  VAR_INT(t, CollectableEntity, m_iMaxValue, "Item Max value", "1");
}

// Listens to entity destruction so that m_pCollector and m_pCarrier are cleared when those
// entities go. The destructor stops listening before the item itself goes.
CollectableEntity::CollectableEntity() { GameManager::Callbacks.OnEntityDestroyed.RegisterCallback(this); }

CollectableEntity::~CollectableEntity() {
  GameManager::Callbacks.OnEntityDestroyed.DeregisterCallback(this);
  // A glow left running would stay where the item was.
  StopHighlightEffect();
}

// Only OnEntityDestroyed is handled here, and every other callback reaches BaseEntity. Losing a
// collector or carrier only drops the claim, so ThinkFunction may find a new one later.
void CollectableEntity::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &GameManager::Callbacks.OnEntityDestroyed) {
    const VisBaseEntity_cl* gone = static_cast<BaseEntityDataObject*>(data)->m_pEntity;
    if (gone == m_pCollector) m_pCollector = nullptr;
    if (gone == m_pCarrier) m_pCarrier = nullptr;
    return;
  }
  BaseEntity::OnHandleCallback(data);
}

// A new item and a loaded one both end in CommonInit, so they get the same visibility, script and
// glow.
void CollectableEntity::InitFunction() {
  BaseEntity::InitFunction();
  CommonInit();
}

void CollectableEntity::OnDeserializationCallback(void* context) {
  BaseEntity::OnDeserializationCallback(context);
  CommonInit();
}

// A hidden item starts with visibility mask 0. StartHighlightEffect also skips it until
// ThinkFunction reveals it.
void CollectableEntity::CommonInit() {
  if (m_bHidden) SetVisibleBitmask(0u);
  InitCollectableItem();
}

// Only stores the flag and updates visibility. The glow is neither started nor stopped here.
void CollectableEntity::SetHidden(int hidden) {
  m_bHidden = hidden;
  ApplyVisibility();
}

// The console toggle is kept apart from m_bHidden, so turning it off restores whatever the hiding
// says.
void CollectableEntity::ToggleDebugVisibility() {
  m_bDebugToggled = !m_bDebugToggled;
  ApplyVisibility();
}

void CollectableEntity::ApplyVisibility() {
  // Visible only when exactly one of "not hidden" and "debug toggled" holds. A shown item that is
  // toggled vanishes, and a hidden item that is toggled appears. The mask is always all bits or
  // none.
  SetVisibleBitmask((m_bHidden == 0) != m_bDebugToggled ? 0xffffffffu : 0u);
}

// Null when there is no script manager, no script instance, or an invalid instance. Each script
// hook below goes through here, so an item without a script takes the default in every case.
IVScriptInstance* CollectableEntity::GetScript() const {
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  IVScriptInstance* script = scripts ? scripts->GetScriptInstance(const_cast<CollectableEntity*>(this)) : nullptr;
  return script && script->IsValid() ? script : nullptr;
}

void CollectableEntity::InitCollectableItem() {
  // An item without a script file returns here and so also gets no highlight effect.
  if (m_sCollectableScriptFile.IsEmpty()) return;
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  // A script is created only when none is joined to the item yet. A second CommonInit therefore
  // neither makes another instance nor reruns "OnCreate".
  if (scripts && !scripts->GetScriptInstance(this)) {
    if (IVScriptInstance* script = scripts->CreateScriptInstanceFromFile(m_sCollectableScriptFile, this)) {
      scripts->SetScriptInstance(this, script);
      // The engine starts a script that joins an object with its "OnCreate" (the
      // item's key comes from it).
      if (script->HasFunction("OnCreate")) script->ExecuteFunctionArg("OnCreate", "*");
    }
  }
  StartHighlightEffect();
}

// Stops any running glow first, so repeated calls never leave two effects on one item.
void CollectableEntity::StartHighlightEffect() {
  StopHighlightEffect();
  // Items without an effect file, or still hidden, get no glow. ThinkFunction calls this again
  // when a hidden item is discovered.
  if (m_sHighlightEffect.IsEmpty() || m_bHidden) return;
  VisParticleEffectFile_cl* file = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(m_sHighlightEffect.AsChar());
  if (!file) return;
  // Seen from high above at sea and on the world map, the glow is drawn larger there.
  const bool onLand = GameManager::GetInstance()->GetLocation() == 1;
  // The scale is 1 on land (location 1) and 2 elsewhere. The effect is parented to the item so it
  // moves with it while the item is pulled in.
  m_spHighlightEffect = file->CreateParticleEffectInstance(GetPosition(), VisVector_cl(0, 0, 0), onLand ? 1.0f : 2.0f);
  if (m_spHighlightEffect) m_spHighlightEffect->AttachToParent(this);
}

void CollectableEntity::StopHighlightEffect() {
  if (!m_spHighlightEffect) return;
  // Stops the effect from being handled and lets it finish, then drops this entity's reference to
  // it.
  m_spHighlightEffect->SetHandleWhenVisible(false);
  m_spHighlightEffect->SetFinished();
  m_spHighlightEffect = nullptr;
}

// Defaults to true. A "CanPlayerCollect" hook can veto by writing false into the bool.
bool CollectableEntity::PlayerMayCollect() {
  IVScriptInstance* script = GetScript();
  bool may = true;
  if (script && script->HasFunction("CanPlayerCollect")) script->ExecuteFunctionArg("CanPlayerCollect", "*>b", &may);
  return may;
}

// Only claims the item; the taking happens in DoCollect once ThinkFunction has pulled the item
// close. The first claim wins. A player refused by the script leaves the item unclaimed, yet the
// call still returns true.
bool CollectableEntity::Collect(VisBaseEntity_cl* collector) {
  if (m_pCollector) return true;
  if (collector && collector == GameManager::GetInstance()->GetPlayerEntity() && !PlayerMayCollect()) return true;
  m_pCollector = collector;
  return true;
}

// Returns the script's "UseCollectable" result, or 0 without that hook. DoCollect ignores the
// result.
int CollectableEntity::Use() {
  IVScriptInstance* script = GetScript();
  int used = 0;
  if (script && script->HasFunction("UseCollectable")) script->ExecuteFunctionArg("UseCollectable", "*>i", &used);
  return used;
}

// The player is asked again because the script may refuse by now. On refusal the claim is dropped
// and false is returned, so ThinkFunction shows no message.
bool CollectableEntity::DoCollect() {
  VisBaseEntity_cl* player = GameManager::GetInstance()->GetPlayerEntity();
  const bool byPlayer = m_pCollector && m_pCollector == player;
  if (byPlayer) {
    if (!PlayerMayCollect()) {
      m_pCollector = nullptr;
      return false;
    }
    // The template is handed to the session's collectables.
    auto* templ = new CollectableEntityTemplate();
    SaveToTemplate(*templ);
    GameSessionManager::GetInstance()->AddCollectable(templ);
    if (IVScriptInstance* script = GetScript(); script && script->HasFunction("OnCollect"))
      script->ExecuteFunctionArg("OnCollect", "*o", m_pCollector);
  }
  // Runs for any collector, not only the player.
  if (m_bUseWhenCollected) Use();
  m_pCollector = nullptr;
  // A random collectable taken by the player is moved by the content manager and stays in the
  // world, already unclaimed. Taken by anyone else, it is removed.
  if (m_bIsRandomCollectable && byPlayer) {
    GameContentManager::GetInstance()->RelocateRandomCollectable(this);
    return true;
  }
  // The IsMarkedRemoved check keeps Remove from being called twice.
  if (!IsMarkedRemoved()) Remove();
  // For a blueprint, every particle effect among the parent's children is finished, not only one,
  // before the item leaves its parent.
  if (m_sType == kBlueprintType && GetParent()) {
    // The glow its parent shows for it goes with it.
    VisObject3D_cl* parent = GetParent();
    for (int i = 0; i < parent->GetNumChildren(); ++i) {
      if (auto* effect = dynamic_cast<VisParticleEffect_cl*>(parent->GetChild(i))) {
        effect->SetHandleWhenVisible(false);
        effect->SetFinished();
      }
    }
    DetachFromParent();
  }
  return true;
}

// Nothing happens without an "OnBuy" hook that writes a nonzero value. When the player may not
// collect, the claim is dropped and the template is deleted here because nobody took it.
void CollectableEntity::Buy() {
  IVScriptInstance* script = GetScript();
  if (!script || !script->HasFunction("OnBuy")) return;
  int bought = 0;
  script->ExecuteFunctionArg("OnBuy", "*>i", &bought);
  if (!bought) return;
  auto* templ = new CollectableEntityTemplate();
  SaveToTemplate(*templ);
  if (PlayerMayCollect()) {
    GameSessionManager::GetInstance()->AddCollectable(templ);
    if (!IsMarkedRemoved()) Remove();
  } else {
    m_pCollector = nullptr;
    delete templ;
  }
}

// Clears both claims and both flags, so ThinkFunction looks for a collector and carrier again.
void CollectableEntity::SetCarriableAgain() {
  m_pCollector = nullptr;
  m_pCarrier = nullptr;
  m_bCarriable = 1;
  m_bIsCollected = 0;
}

// Tries the hero's own character first, then each unit record in order. It stops at the first unit
// whose SetCarryTargetForSoldier returns a soldier, and does nothing with null stats or an
// existing claim.
void CollectableEntity::FindCollector(HeroStats* stats) {
  if (!stats || m_pCollector) return;
  GameManager* game = GameManager::GetInstance();
  auto ask = [&](UnitEntity* unit) {
    if (!unit || m_pCollector) return;
    if (SoldierEntity* soldier = unit->SetCarryTargetForSoldier(this)) m_pCollector = soldier;
  };
  if (UnitEntityTemplate* own = stats->GetCharacterTemplate()) {
    VisBaseEntity_cl* entity = game->FindEntityByUniqueID(own->m_iUniqueID);
    // The entity found by unique ID is asked only when it is a UnitEntity.
    ask(entity && entity->IsOfType(UnitEntity::GetClassTypeId()) ? static_cast<UnitEntity*>(entity) : nullptr);
  }
  for (int i = 0; i < stats->GetUnitRecordCount() && !m_pCollector; ++i) ask(stats->GetUnitByIndex(i));
}

// The player's stats come first, then each hero in order, until one claims the item. Without a
// session nothing is claimed.
void CollectableEntity::GetCollectorFromStats() {
  if (!GameSessionManager::HasInstance()) return;
  GameSessionManager* session = GameSessionManager::GetInstance();
  FindCollector(session->GetPlayer());
  for (int i = 0; i < session->GetHeroCount() && !m_pCollector; ++i) FindCollector(session->GetHero(i));
}

// Moves exactly step units along the straight line to the target. With a distance of 10 and a step
// of 0.6 the offset is direction × 0.06. At zero distance it returns before dividing.
void CollectableEntity::MoveToward(const VisVector_cl& target, float step) {
  VisVector_cl direction = target - GetPosition();
  const float length = direction.GetLength();
  if (length <= 0.0f) return;
  SetPosition(GetPosition() + direction * (step / length));
}

// Only blueprints, and only while the COMPASS artifact is active. The marker is added when the
// player is within the compass's effect range and PollBlueprintDistance returns d unchanged;
// otherwise it is removed, checked each frame.
void CollectableEntity::UpdateBlueprintMarker() {
  if (m_sType != kBlueprintType || !ArtifactManager::GetInstance()->IsActive(COMPASS)) return;
  VisBaseEntity_cl* player = GameManager::GetInstance()->GetPlayerEntity();
  bool shown = false;
  if (player) {
    const float d = MathTools::DistanceToEntityBoundingBox(player->GetPosition(), this);
    shown = ArtifactManager::GetInstance()->GetEffect(COMPASS) > d &&
            RadarManager::GetInstance()->PollBlueprintDistance(this, d) == d;
  }
  RadarManager* radar = RadarManager::GetInstance();
  if (shown) {
    radar->Add(this, TRACK_BLUEPRINT);
  } else {
    radar->Remove(this);
  }
}

void CollectableEntity::ThinkFunction() {
  if (InConversation()) return;
  const float dt = Vision::Timer.GetTimeDifference();
  GameManager* game = GameManager::GetInstance();
  const int location = game->GetLocation();
  // Locations 0 and 2 count as sea, and StartHighlightEffect treats 1 as land.
  const bool atSea = location == 0 || location == 2;
  // Soldiers carry loot on land only: at sea a carriable item would wait for a
  // carrier for good, so the ship takes it as any other.
  const bool carriable = m_bCarriable && !atSea;

  // On land a carriable item without a claim only asks the stats for a soldier, then waits for the
  // next frame. Once claimed but not yet carried, it drifts toward its collector while within the
  // land pick distance.
  if (carriable) {
    if (!m_pCollector) {
      GetCollectorFromStats();
      return;
    }
    if (!m_pCarrier) {
      const VisVector_cl target = m_pCollector->GetPosition();
      if (MathTools::DistanceToEntityBoundingBox(GetPosition(), m_pCollector) <= m_fPickDistanceLand &&
          MathTools::DistanceBetweenVectors(GetPosition(), target) > kArrivedDistance)
        MoveToward(target, dt * kCarriedPullSpeed);
    }
  }

  // Made invisible by someone else than its hiding or the console: it is gone.
  if (GetVisibleBitmask() == 0 && !m_bHidden && !m_bDebugToggled) {
    // The IsMarkedRemoved check keeps Remove from being called twice.
    if (!IsMarkedRemoved()) Remove();
    return;
  }

  // Reached every frame except in a conversation, for a gone item, or for an unclaimed carriable
  // one.
  UpdateBlueprintMarker();

  // On land the player character is tested. A hidden item is revealed inside the first soldier's
  // view range, compared squared: a range of 20 reveals it below 400. Without a soldier or its
  // stats the range is 0, so the item stays hidden.
  if (!m_pCollector && !atSea) {
    Player* player = RtsManager::GlobalManager().GetPlayer();
    UnitEntity* unit = player ? player->GetPlayerCharacter() : nullptr;
    if (!unit) return;
    const float d2 = MathTools::DistanceToEntityBoundingBoxSquared(unit->GetPosition(), this);
    if (m_bHidden) {
      SoldierEntity* first = unit->GetSoldierAtIndex(0);
      const float view = first && first->GetStats() ? first->GetStats()->m_CombatSkills.m_fViewRange : 0.0f;
      if (d2 >= view * view) return;
      m_bHidden = 0;
      ApplyVisibility();
      StartHighlightEffect();
    }
    // The claim goes to the player character's unit. A non-carriable item is pulled in from this
    // same frame on.
    if (d2 < m_fPickDistanceLand * m_fPickDistanceLand) Collect(unit);
  } else if (!m_pCollector) {
    // At sea the player's ship claims the item within m_fPickDistance of its bounding box.
    VisBaseEntity_cl* ship = game->GetPlayerEntity();
    if (!ship) return;
    if (MathTools::DistanceToEntityBoundingBoxSquared(ship->GetPosition(), this) < m_fPickDistance * m_fPickDistance)
      Collect(ship);
  }

  // Non-carriable items, and every item at sea, are pulled in here. The pull range is
  // m_fPickDistance on land as well.
  if (m_pCollector && !carriable) {
    const VisVector_cl target = m_pCollector->GetPosition();
    const float distance = MathTools::DistanceBetweenVectors(GetPosition(), target);
    if (distance <= m_fPickDistance && distance > kArrivedDistance) {
      VisBaseEntity_cl* player = game->GetPlayerEntity();
      if (atSea && player) {
        if (auto* movement = player->Components<ShipMovementComponent>())
          MoveToward(target, dt * movement->GetCurrentSpeed() * kShipPullFactor);
      } else {
        MoveToward(target, dt * kPullSpeed);
      }
    }
    // Pulled in no closer than 0.5, an item exactly that far is there: it would
    // otherwise wait for good.
    if (!m_bHidden && MathTools::DistanceBetweenVectorsSquared(GetPosition(), m_pCollector->GetPosition()) <=
                          kCollectedDistanceSquared) {
      // The radar marker goes before the item is taken.
      RadarManager::GetInstance()->Remove(this);
      // On land the message is shown only for the player entity's own take, and only when
      // DoCollect returns true.
      const bool takenAshore = !atSea && m_pCollector == game->GetPlayerEntity();
      if (DoCollect() && takenAshore) TellTaken(m_sScreenName);
    }
  }
}

// Copies the template's values only. The key, model file and entity parameters written by
// SaveToTemplate are not read back here, and CommonInit is not rerun.
void CollectableEntity::LoadFromTemplate(const CollectableEntityTemplate& templ) {
  m_sCollectableScriptFile = templ.m_sCollectableScriptFile;
  m_sScreenName = templ.m_sScreenName;
  m_sHighlightEffect = templ.m_sHighlightEffect;
  SetNation(templ.m_iNation);
  m_bHidden = templ.m_bHidden;
  m_bCarriable = templ.m_bCarriable;
  m_bRemoveWhenUsed = templ.m_bRemoveWhenUsed;
  m_bUseWhenCollected = templ.m_bUseWhenCollected;
  m_sType = templ.m_sType;
  m_fPickDistance = templ.m_fPickDistance;
  m_fPickDistanceLand = templ.m_fPickDistanceLand;
  m_fCooldownTimer = templ.m_fCooldownTimer;
  m_sDescription = templ.m_sDescription;
  m_sImage = templ.m_sImage;
  m_iItemType = templ.m_iItemType;
  m_iPrice = templ.m_iPrice;
  m_iMinValue = templ.m_iMinValue;
  m_iMaxValue = templ.m_iMaxValue;
  m_sLargeImage = templ.m_sLargeImage;
}

void CollectableEntity::SaveToTemplate(CollectableEntityTemplate& templ) {
  templ.m_sKey = GetObjectKey();
  // Model paths are kept relative to the data folders; a network path stays whole.
  const char* model = GetMeshFileName();
  // One leading slash or backslash is dropped: "/Models/a.model" becomes "Models/a.model". A path
  // starting with two backslashes is kept whole, and a null name becomes "".
  if (model && (model[0] == '/' || model[0] == '\\') && !(model[0] == '\\' && model[1] == '\\')) ++model;
  templ.m_sModelFile = model ? model : "";
  templ.m_sEntityParams = SaveGameManagerProto::GetInstance()->GetEntityParameters(this);
  templ.m_sCollectableScriptFile = m_sCollectableScriptFile;
  templ.m_sScreenName = m_sScreenName;
  templ.m_sType = m_sType;
  templ.m_iNation = GetNation();
  templ.m_bHidden = m_bHidden;
  templ.m_bCarriable = m_bCarriable;
  templ.m_bRemoveWhenUsed = m_bRemoveWhenUsed;
  templ.m_bUseWhenCollected = m_bUseWhenCollected;
  templ.m_fPickDistance = m_fPickDistance;
  templ.m_fPickDistanceLand = m_fPickDistanceLand;
  templ.m_fCooldownTimer = m_fCooldownTimer;
  templ.m_sDescription = m_sDescription;
  templ.m_sImage = m_sImage;
  templ.m_iItemType = m_iItemType;
  templ.m_iPrice = m_iPrice;
  templ.m_iMinValue = m_iMinValue;
  templ.m_iMaxValue = m_iMaxValue;
  templ.m_sHighlightEffect = m_sHighlightEffect;
  templ.m_sLargeImage = m_sLargeImage;
}

void CollectableEntity::Serialize(VArchive& ar) {
  // The console toggle is cleared only while BaseEntity writes its data, so the stored visibility
  // mask is the game's own. It is restored right after.
  if (ar.IsSaving() && m_bDebugToggled) {
    // Saved as the game shows it: a loaded item left invisible by the console would be
    // taken for gone.
    m_bDebugToggled = false;
    ApplyVisibility();
    BaseEntity::Serialize(ar);
    m_bDebugToggled = true;
    ApplyVisibility();
  } else {
    BaseEntity::Serialize(ar);
  }
  if (ar.IsSaving()) {
    // The write order must match the read order below, group by group.
    SaveGameManagerProto::BeginBlock(ar, kCollectableVersion);
    ar << m_bHidden << m_bCarriable;
    WriteText(ar, m_sCollectableScriptFile);
    WriteText(ar, m_sType);
    WriteText(ar, m_sScreenName);
    ar << GetNation() << m_fPickDistance << m_bUseWhenCollected;
    WriteText(ar, m_sDescription);
    WriteText(ar, m_sImage);
    ar << m_iItemType << m_iPrice << m_fCooldownTimer << m_iMinValue << m_iMaxValue << m_fPickDistanceLand;
    WriteText(ar, m_sHighlightEffect);
    WriteText(ar, m_sLargeImage);
    SaveGameManagerProto::EndBlock(ar);
    return;
  }
  SavedBlockReader block(ar, "CollectableEntity", kCollectableVersion);
  // A block that does not open leaves every field as it was.
  if (!block.IsOpen()) return;
  // Locals start from the current values, so fields a block lacks keep them. Nothing is assigned
  // unless every read and End succeed, so a failed block leaves the entity unchanged.
  int hidden = m_bHidden, carriable = m_bCarriable, nation = GetNation(), useWhenCollected = m_bUseWhenCollected;
  int itemType = m_iItemType, price = m_iPrice, minValue = m_iMinValue, maxValue = m_iMaxValue;
  float pick = m_fPickDistance, pickLand = m_fPickDistanceLand, cooldown = m_fCooldownTimer;
  VString script = m_sCollectableScriptFile, type = m_sType, screenName = m_sScreenName;
  VString description = m_sDescription, image = m_sImage, highlight = m_sHighlightEffect, largeImage = m_sLargeImage;
  VisBaseEntity_cl* collector = nullptr;
  if (block.Has(2)) {
    // Blocks from version 11 on no longer hold the collector's reference before the flags.
    if (!block.Has(11)) {
      collector = static_cast<VisBaseEntity_cl*>(ar.ReadObject(VisBaseEntity_cl::GetClassTypeId()));
      if (!ar.IsOK()) return (void)block.Fail();
    }
    ar >> hidden >> carriable;
    // A script path that fails the data-file-name check fails the whole block.
    if (!ReadText(ar, script) || !VFileHelper::IsDataFileName(script.AsChar(), "CollectableEntity") ||
        !ReadText(ar, type) || !ReadText(ar, screenName))
      return (void)block.Fail();
    ar >> nation;
  }
  if (block.Has(3)) ar >> pick;
  if (block.Has(4)) ar >> useWhenCollected;
  if (block.Has(5)) {
    if (!ReadText(ar, description) || !ReadText(ar, image)) return (void)block.Fail();
    ar >> itemType >> price;
  }
  if (block.Has(6)) ar >> cooldown;
  if (block.Has(7)) ar >> minValue >> maxValue;
  if (block.Has(8)) ar >> pickLand;
  // The highlight path gets the same data-file-name check as the script path.
  if (block.Has(9) && (!ReadText(ar, highlight) || !VFileHelper::IsDataFileName(highlight.AsChar(), "CollectableEntity")))
    return (void)block.Fail();
  if (block.Has(10) && !ReadText(ar, largeImage)) return (void)block.Fail();
  if (!block.End()) return;
  m_bHidden = hidden;
  m_bCarriable = carriable;
  m_sCollectableScriptFile = script;
  m_sType = type;
  m_sScreenName = screenName;
  SetNation(nation);
  m_fPickDistance = pick;
  m_bUseWhenCollected = useWhenCollected;
  m_sDescription = description;
  m_sImage = image;
  m_iItemType = itemType;
  m_iPrice = price;
  // The cooldown passes through ValueRanges::Saved as a value in seconds before it is stored.
  m_fCooldownTimer = ValueRanges::Saved(cooldown, ValueRanges::kSeconds, "CollectableEntity", "cool-down");
  m_iMinValue = minValue;
  m_iMaxValue = maxValue;
  m_fPickDistanceLand = pickLand;
  m_sHighlightEffect = highlight;
  m_sLargeImage = largeImage;
  // Blocks before version 11 name who was about to collect the item.
  if (block.Has(2)) m_pCollector = collector;
}
