// Damage, sinking and battle engagement of a ship: hit messages become losses on
// the record's hull and sails; a hull below 1 sinks the ship, which goes down to
// the sinking depth, dies (17) and is removed.
#include "components/ShipBattleComponent.h"
#include "entities/KrakenEntity.h"

#include "components/AIShipComponent.h"
#include "components/CannonComponent.h"
#include "components/HealthBarComponent.h"
#include "components/ShipMovementComponent.h"
#include "components/SirenComponent.h"
#include "components/StorageComponentProto.h"
#include "core/ComponentMessages.h"
#include "core/GameManager.h"
#include "entities/CannonEntity.h"
#include "entities/MsgPosOri.h"
#include "entities/Nation.h"
#include "entities/PlayerStats.h"
#include "entities/ProjectileEntity.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/Skill.h"
#include "gui/FrameFadeOut.h"
#include "gui/GUIManager.h"
#include "Managers/AchievementManager.h"
#include "Managers/ArtifactManager.h"
#include "Managers/BattleManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/MusicManager.h"
#include "Managers/NoiseManagerProto.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SoundManager.h"
#include "util/ComponentSetup.h"
#include "util/MathTools.h"

#include "engine/Vision.h"
#include "engine/core/VisParticleGroupManager.h"
#include "engine/physics/NxActor.h"
#include "engine/physics/vPhysXRigidBody.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Save-block version; SerializeX reads the fields only from a block that reports this version.
const char kBattleVersion = 2;
// A critical hit doubles the hull damage before armour is taken off.
const float kCriticalFactor = 2.0f;
// Seconds the health bar stays up after each hit.
const float kHealthBarSeconds = 3.0f;
const float kNoiseRange = 100.0f;
// Degrees of tilt per unit sunk when the ship has no physics actor and is turned directly.
const float kBowFirstTilt = 3.0f;
// Message the AI hears when a hit switches it to attack.
const int kMsgAIEngaged = 37;
// Hit messages without debug names.
const int kMsgMineHit = 20;
const int kMsgMirvHit = 21;
const int kMsgMortarHit = 23;
const int kMsgMortarSplash = 24;
const int kMsgRocketHit = 25;
const int kMsgHumanCannonBall = 30;
const int kMsgKrakenHit = 32;
const int kMsgSirenNote = 33;
// Items and achievements consulted by hits.
const int kArtifactPowder = 11;
const int kArtifactDjBox = 13;
const int kAchievementMortarKill = 1;
const int kAchievementSinkNation5 = 22;
const int kAchievementCannonKill = 24;
const int kAchievementOneShot = 25;
const int kNationOfAchievements = 5;

// A zero parameter gives a null record, which every reader here checks.
const MsgPosOri* RecordOf(INT_PTR hitRecord) { return reinterpret_cast<const MsgPosOri*>(hitRecord); }

// The entity that fired the recorded projectile, or null.
VisBaseEntity_cl* ShooterOf(const MsgPosOri* record) {
  // Only projectiles carry a shooter; any other recorded entity, a null record or a missing entity
  // gives null.
  if (!record || !record->entity || !record->entity->IsOfType(ProjectileEntity::GetClassTypeId())) return nullptr;
  return static_cast<ProjectileEntity*>(record->entity)->GetShooter();
}

ShipEntity* AsShip(VisTypedEngineObject_cl* e) {
  return e && e->IsOfType(ShipEntity::GetClassTypeId()) ? static_cast<ShipEntity*>(e) : nullptr;
}

// -1 when there is no game manager or no player nation, so it matches no real nation.
int PlayerNationId() {
  const Nation* player = GameManager::HasInstance() ? GameManager::GetInstance()->GetPlayerNation() : nullptr;
  return player ? player->GetNationId() : -1;
}

VisBaseEntity_cl* PlayerEntity() { return GameManager::HasInstance() ? GameManager::GetInstance()->GetPlayerEntity() : nullptr; }

// Entities that are not BaseEntity count as nation 0.
int NationOf(const VisBaseEntity_cl* e) {
  return e && e->IsOfType(BaseEntity::GetClassTypeId()) ? static_cast<const BaseEntity*>(e)->GetNation() : 0;
}

// The sum of the player's skill bonuses on cannon damage: each skill's damage
// factor (0 outside a campaign).
float PlayerSkillBonus() {
  const PlayerStats* player = GameSessionManager::HasInstance() ? GameSessionManager::GetInstance()->GetPlayer() : nullptr;
  if (!player) return 0.0f;
  float sum = 0.0f;
  // Skills 0.1 and 0.25 sum to 0.35, later used as a 1.35 multiplier.
  for (const Skill& skill : player->GetSkills()) sum += skill.GetValue(Skill::DAMAGE_FACTOR);
  return sum;
}

}  // namespace

V_IMPLEMENT_DYNCREATE_VARS(ShipBattleComponent, BaseComponent, &ShipBattleComponent::BuildVarList)

void ShipBattleComponent::BuildVarList(VARTABLE& t) {
  VAR_INT(t, ShipBattleComponent, m_iHullHitPoints, "Ship Hull Hitpoints", "200");
  VAR_INT(t, ShipBattleComponent, m_iHullHitPointsMax, "Ship Hull Hitpoints Max", "200");
  VAR_INT(t, ShipBattleComponent, m_iSailsHitPoints, "Ship Sails Hitpoints", "200");
  VAR_INT(t, ShipBattleComponent, m_iSailsHitPointsMax, "Ship Sails Hitpoints Max", "200");
  // Armour is taken off every hull loss in TakeHit, never bringing it below 1.
  VAR_INT(t, ShipBattleComponent, m_iArmor, "Armor", "0");
  V_DEFINE_VAR(t, ShipBattleComponent, m_PrivateFighter, VULPTYPE_BOOL,
               "Trigger to make this ship to ignore shooting and cry for help", "FALSE", nullptr);
  V_DEFINE_VAR(t, ShipBattleComponent, m_bGodMode, VULPTYPE_BOOL, "As the name suggests", "FALSE", nullptr);
  V_DEFINE_VAR(t, ShipBattleComponent, m_bAttackOnHumanCBHit, VULPTYPE_BOOL, "Start attack from human cannonball hit",
               "FALSE", nullptr);
}

ShipBattleComponent::ShipBattleComponent() {
  // With RandomFloat's 0-to-1 draw, roll falls between 0.15 and 0.35 and pitch between -0.2 and
  // 0.2; both scale the angular velocity of a bow-first sinking.
  m_fRollRate = MathTools::RandomFloat() * 0.2f + 0.15f;
  m_fPitchRate = MathTools::RandomFloat() * 0.4f - 0.2f;
  // Registered in the constructor, independent of any owner, so the component hears every ship's
  // destruction and can drop a freed shooter.
  ShipEntity::OnShipDestroyed.RegisterCallback(this);
}

ShipBattleComponent::~ShipBattleComponent() {
  // Both callbacks are deregistered here so neither can reach a destroyed component.
  Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
  ShipEntity::OnShipDestroyed.DeregisterCallback(this);
}

int ShipBattleComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) {
  if (!BaseComponent::CanAttachToObject(object, reason)) return 0;
  return ShipEntity::AcceptsComponentOwner(object, reason);
}

void ShipBattleComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  BaseComponent::SetOwner(owner);
  if (owner) {
    // The per-frame update starts with the owner; SetOwner(nullptr) stops it again.
    Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this);
    Initialize();
  } else {
    Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
  }
}

void ShipBattleComponent::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // The scene-begin update drives Update with the frame's time difference.
  if (data && data->m_pSender == &Vision::Callbacks.OnUpdateSceneBegin) Update(Vision::Timer.GetTimeDifference());
  // A shooter sunk and freed before this ship goes down earns nothing.
  if (data && data->m_pSender == &ShipEntity::OnShipDestroyed && m_pLatestShooter &&
      static_cast<BaseEntityDataObject*>(data)->m_pEntity == static_cast<VisBaseEntity_cl*>(m_pLatestShooter))
    m_pLatestShooter = nullptr;
}

ShipEntity* ShipBattleComponent::GetShip() const { return AsShip(GetOwner()); }

// ---- hits ---------------------------------------------------------------------------

bool ShipBattleComponent::CannonBallDamage(INT_PTR hitRecord, float& hull, float& sails) const {
  VisBaseEntity_cl* shooter = ShooterOf(RecordOf(hitRecord));
  ShipEntity* attacker = AsShip(shooter);
  // Shots from anything but a ship (or with no record) deal the same random 1 to 3 to hull and
  // sails.
  if (!attacker) {
    hull = sails = 1.0f + 2.0f * MathTools::RandomFloat();
    return true;
  }
  const ShipStats* stats = attacker->GetStats();
  // An attacking ship without stats makes the hit ignored entirely.
  if (!stats) return false;
  const float factor = stats->GetDamageFactor();
  float base = stats->GetCannonBallDamage() * factor;
  if (stats->IsPlayerShip()) base *= 1.0f + PlayerSkillBonus();
  // The damage factor is applied twice to the hull: damage 10 at factor 1.5 gives base 15, hull
  // 22.5 and sails (7.5 + 0.5) × 1.5 = 12.
  hull = base * factor;
  sails = (base * 0.5f + 0.5f) * factor;
  return true;
}

void ShipBattleComponent::MessageFunction(int id, INT_PTR p1, INT_PTR p2) {
  switch (id) {
    case VIS_MSG_USR_SHIP_HIT_HULL: {
      float hull = 0.0f, sails = 0.0f;
      // Hull hits deal no sail damage, are critical 10% of the time, sink at speed 1 and show the
      // destruction effect.
      if (CannonBallDamage(p1, hull, sails)) TakeHit(hull, 2, 0.0f, 0.1f, 1.0f, true, p1, p2);
      return;
    }
    case VIS_MSG_USR_SHIP_HIT_SAILS: {
      float hull = 0.0f, sails = 0.0f;
      // A sail hit uses the sail value for both hull and sails.
      if (CannonBallDamage(p1, hull, sails)) TakeHit(sails, 2, sails, 0.1f, 1.0f, true, p1, p2);
      return;
    }
    case kMsgMineHit:
    case kMsgRocketHit:
    case kMsgMortarHit:
    case kMsgMortarSplash: {
      ShipEntity* attacker = AsShip(ShooterOf(RecordOf(p1)));
      // Mines and rockets become the latest shooter, which earns experience when the ship sinks;
      // mortar hits leave it unchanged.
      if (id != kMsgMortarHit && id != kMsgMortarSplash) m_pLatestShooter = attacker;
      const ShipStats* stats = attacker ? attacker->GetStats() : nullptr;
      if (!stats) return;
      // Mines and rockets hit hull and sails alike without criticals; mortars hit the hull only
      // with 10% criticals and a fivefold sinking speed; a splash deals half mortar damage to
      // both.
      if (id == kMsgMineHit)
        TakeHit(stats->GetMineDamage(), 1, stats->GetMineDamage(), 0.0f, 1.0f, false, p1, p2);
      else if (id == kMsgRocketHit)
        TakeHit(stats->GetRocketDamage(), 1, stats->GetRocketDamage(), 0.0f, 1.0f, false, p1, p2);
      else if (id == kMsgMortarHit)
        TakeHit(stats->GetMortarDamage(), 3, 0.0f, 0.1f, 5.0f, false, p1, p2);
      else
        TakeHit(stats->GetMortarDamage() * 0.5f, 3, stats->GetMortarDamage() * 0.5f, 0.1f, 5.0f, false, p1, p2);
      return;
    }
    case kMsgMirvHit: {
      // The first parameter is the attacking ship itself, not a hit record.
      ShipEntity* attacker = AsShip(reinterpret_cast<VisTypedEngineObject_cl*>(p1));
      m_pLatestShooter = attacker;
      const ShipStats* stats = attacker ? attacker->GetStats() : nullptr;
      if (!stats) return;
      // The hit gets no record, so TakeHit sees no shooter, credits no player and engages with a
      // null attacker.
      TakeHit(stats->GetMirvDamage(), 1, stats->GetMirvDamage(), 0.0f, 1.0f, false, 0, p2);
      return;
    }
    case kMsgHumanCannonBall: {
      ShipEntity* attacker = AsShip(ShooterOf(RecordOf(p1)));
      // A human cannon ball deals no damage; it only engages an AI ship against a known shooting
      // ship.
      if (attacker && GetShip() && GetShip()->Components<AIShipComponent>()) EngageToBattle(attacker);
      return;
    }
    case kMsgSirenNote: {
      // A note never engages the AI; the siren that sang it draws the damage. The
      // hit passes no record, so no shooter is known to the hit.
      m_bSkipEngage = true;
      VisBaseEntity_cl* singer = ShooterOf(RecordOf(p1));
      const SirenComponent* siren = singer ? singer->Components<SirenComponent>() : nullptr;
      if (siren) TakeHit(siren->GetDamage(), 0, 0.0f, 0.0f, 1.0f, false, 0, p2);
      return;
    }
    case kMsgKrakenHit: {
      // p1 is the striking tentacle's kraken; the hit passes no record.
      auto* sender = reinterpret_cast<VisObject3D_cl*>(p1);
      // Anything other than a kraken as sender is ignored.
      if (!sender || !sender->IsOfType(KrakenEntity::GetClassTypeId())) return;
      TakeHit(static_cast<KrakenEntity*>(sender)->GetHitDamage(), 0, 0.0f, 0.0f, 1.0f, false, 0, p2);
      return;
    }
    default:
      return;
  }
}

void ShipBattleComponent::TakeHit(float hullDamage, int /*kind*/, float sailDamage, float criticalChance,
                                  float sinkingSpeed, bool destroyed, INT_PTR hitRecord, INT_PTR extra) {
  ShipEntity* ship = GetShip();
  // Removed ships and ships without stats take no hits.
  if (!ship || ship->IsMarkedRemoved() || !ship->GetStats()) return;
  ShipStats* stats = ship->GetStats();
  VisBaseEntity_cl* player = PlayerEntity();

  bool byPlayer = false, mortar = false, dropped = false, mirvCluster = false, rocket = false;
  VisBaseEntity_cl* attacker = nullptr;
  const MsgPosOri* record = RecordOf(hitRecord);
  if (record && record->entity) {
    VisBaseEntity_cl* projectile = record->entity;
    VisBaseEntity_cl* shooter = ShooterOf(record);
    // Only a shot whose shooter is the player entity itself counts as the player's.
    byPlayer = shooter && shooter == player;
    // The powder is the player's: only his own shots strike harder with it.
    ArtifactManager* artifacts = ArtifactManager::GetInstance();
    if (byPlayer && artifacts->IsActive(kArtifactPowder)) {
      const float boost = 1.0f + artifacts->GetEffect(kArtifactPowder);
      hullDamage *= boost;
      sailDamage *= boost;
    }
    // The projectile's components and type names classify the hit for the achievements when the
    // ship sinks.
    mortar = projectile->GetComponentOfType("MortarComponent") != nullptr;
    dropped = projectile->IsOfType("FartBombEntity") || projectile->IsOfType("MineEntity");
    mirvCluster = projectile->GetComponentOfType("MirvClusterComponent") != nullptr;
    rocket = projectile->GetComponentOfType("RocketComponent") != nullptr;
    attacker = shooter;
  }

  Hitpoints& hull = stats->GetHull();
  // The chance is compared with a fresh draw each hit, so a chance of 0 never gives a critical.
  const bool critical = MathTools::RandomFloat() < criticalChance;
  // Damage and armour come from saves and scripts: whole numbers that saturate.
  const int64_t raw = (int64_t)MathTools::SaturatedInt(critical ? hullDamage * kCriticalFactor : hullDamage) - m_iArmor;
  // At least 1 is always lost: damage 20 with armour 5 loses 15, as a critical 35, and against
  // armour 30 only 1.
  int loss = (int)std::clamp<int64_t>(raw, 1, INT_MAX);
  // God mode overrides even that minimum of 1.
  if (m_bGodMode) loss = 0;

  // The one-shot achievement needs the player's own ship, at full hull, to lose it all in a single
  // non-critical hit from nation 5.
  if (!critical && attacker && ship == player && loss >= hull.GetCurrent() && hull.GetCurrent() == hull.GetMaximum() &&
      NationOf(attacker) == kNationOfAchievements)
    AchievementManager::GetInstance()->SetAchievement(kAchievementOneShot);

  // A negative maximum leaves the hull untouched; otherwise it stays between 0 and the maximum.
  if (hull.GetMaximum() >= 0)
    hull.SetCurrent((int)std::clamp<int64_t>((int64_t)hull.GetCurrent() - loss, 0, hull.GetMaximum()));
  if (critical) ship->MessageFunction(VIS_MSG_USER_SHIP_HIT_HULL_CRITICAL, hitRecord, extra);
  // Sent on every hit while the ship is not sinking, whatever the remaining hull.
  if (!m_bSinking) ship->MessageFunction(VIS_MSG_USER_SHIP_UNDER_50_HULL, 0, 0);

  // Sinking starts only once, since StartSinking sets m_bSinking.
  if (hull.GetCurrent() < 1 && !m_bSinking) {
    StartSinking(sinkingSpeed, destroyed);
    SoundManager::GetInstance()->PlaySFXSound(SOUND_SFX_DESTROY_SHIP, 1.0f, ship->GetPosition(), 50.0f, 400.0f, false);
    if (byPlayer) {
      AchievementManager* achievements = AchievementManager::GetInstance();
      if (mortar) achievements->IncValue(kAchievementMortarKill, 1.0f, false);
      if (ship->GetNation() == kNationOfAchievements) achievements->IncValue(kAchievementSinkNation5, 1.0f, true);
      if (!mortar && !dropped && !rocket && !mirvCluster) achievements->IncValue(kAchievementCannonKill, 1.0f, true);
    }
    ArtifactManager* artifacts = ArtifactManager::GetInstance();
    ShipEntity* playerShip = AsShip(player);
    // With the item active, every other ship that sinks heals the player's ship: an effect of 0.1
    // on a 300 hull adds 30.
    if (artifacts->IsActive(kArtifactDjBox) && ship != player && playerShip && playerShip->GetStats())
      playerShip->AddHitpoints(
          MathTools::SaturatedInt(artifacts->GetEffect(kArtifactDjBox) * (float)playerShip->GetStats()->GetHull().GetMaximum()));
  }

  // Sails still lose points after the hull is gone.
  Hitpoints& sails = stats->GetSails();
  const int sailLoss = m_bGodMode ? 0 : MathTools::SaturatedInt(sailDamage);
  if (sails.GetMaximum() >= 0)
    sails.SetCurrent((int)std::clamp<int64_t>((int64_t)sails.GetCurrent() - sailLoss, 0, sails.GetMaximum()));

  if (m_bSkipEngage)
    m_bSkipEngage = false;
  else
    EngageToBattle(AsShip(attacker));
  // A private fighter makes no noise when hit.
  if (!m_PrivateFighter) MakeNoise(0);

  // The bar is taken or added on every hit and shown again for three seconds.
  if (HealthBarComponent* bar = ComponentSetup::TakeOrAdd<HealthBarComponent>(ship)) bar->Show(kHealthBarSeconds);
}

void ShipBattleComponent::EngageToBattle(ShipEntity* attacker) {
  ShipEntity* ship = GetShip();
  if (!ship) return;
  // Ships of the same nation never engage each other; a null attacker still starts the battle.
  if (attacker && attacker->GetNation() == ship->GetNation()) return;
  BattleManager::GetInstance()->StartBattle();
  AIShipComponent* ai = ship->Components<AIShipComponent>();
  // Nation-1 ships, ships on a manual path and private fighters do not switch their AI, though the
  // battle has already started.
  if (!ai || ship->GetNation() == 1 || ai->IsOnManualPath() || m_PrivateFighter) return;
  if (ai->GetAIMode() != AIShipComponent::AIMODE_ATTACK) {
    // The engage message and the target nation are only set when the AI switches from another
    // mode.
    Vision::Game.SendMsg(ship, kMsgAIEngaged, 0, 0);
    if (attacker) ai->SetAttackTargetNation(attacker->GetNation());
  }
  ai->SetAIMode(AIShipComponent::AIMODE_ATTACK);
}

void ShipBattleComponent::MakeNoise(eNoiseType type) {
  ShipEntity* ship = GetShip();
  if (!ship) return;
  NoiseManagerProto::GetInstance()->MakeNoise(ship, type, 0.0f, kNoiseRange, NOISE_FALLOFF_LINEAR);
}

void ShipBattleComponent::SetAutoFire(bool on) {
  ShipEntity* ship = GetShip();
  if (!ship) return;
  // Only the ship's direct children that are cannon entities have their cannon components
  // switched.
  for (int i = 0; i < ship->GetNumChildren(); ++i) {
    VisObject3D_cl* child = ship->GetChild(i);
    if (!child || !child->IsOfType(CannonEntity::GetClassTypeId())) continue;
    for (int c = 0; c < child->GetComponentCount(); ++c) {
      IVObjectComponent* component = child->GetComponent(c);
      if (component->IsOfType(CannonComponent::GetClassTypeId())) static_cast<CannonComponent*>(component)->SetAutoFire(on);
    }
  }
}

// ---- sinking --------------------------------------------------------------------------

void ShipBattleComponent::StartSinking(float sinkingSpeed, bool destroyed) {
  ShipEntity* ship = GetShip();
  if (!ship || !ship->GetStats()) return;
  VisBaseEntity_cl* player = PlayerEntity();
  // The wreck's loot floats up where it went down (emptied at once, so once only).
  if (StorageComponentProto* storage = ship->Components<StorageComponentProto>()) storage->DropAllCollectables();
  // The hull stops colliding with the other ships before it starts to go down.
  SinkingPhysicsStart(ship);
  SpawnEffect("Particles\\ship_sinking.xml", ship->GetPosition());
  if (destroyed) SpawnEffect("Particles\\ship_destroy.xml", ship->GetPosition());

  ship->MessageFunction(VIS_MSG_USER_SHIP_SINK, 0, 0);
  m_bSinking = true;
  m_fSinkingSpeed = sinkingSpeed;

  // A sinking ship of the player's nation earns no experience; only the player's own ship ends the
  // game.
  if (ship->GetNation() == PlayerNationId()) {
    if (ship != player) return;
    // Game over: the player's ship goes down.
    if (GUIManager::HasInstance()) {
      GUIManager* gui = GUIManager::GetInstance();
      if (gui->IsWindowVisible(WT_MISSION_LOAD_BAR)) gui->CloseWindow(WT_MISSION_LOAD_BAR, false);
    }
    GameSessionManager::GetInstance()->SetPlayerAlive(false);
    float fadeTime = 0.0f;
    if (GUIManager::HasInstance()) {
      GUIManager* gui = GUIManager::GetInstance();
      gui->ShowWindow(WT_FADE_OUT, nullptr);
      // The fade's length is handed to PlayerDiedLoadSave so the reload waits for it.
      if (BaseWindow* frame = gui->GetWindow(WT_FADE_OUT)) fadeTime = static_cast<FrameFadeOut*>(frame)->StartFadeOut();
      gui->ShowMessage("str_GAME_OVER", 5.0f, 2.0f);
      gui->ShowAdditionalMessage(CEGUI::String(""), 5.0f, 2.0f);
    }
    GameManager::GetInstance()->PlayerDiedLoadSave(fadeTime);
    return;
  }
  // Experience goes to the player only when the last recorded mine or rocket shooter belongs to
  // the player's nation.
  if (m_pLatestShooter && m_pLatestShooter->GetNation() == PlayerNationId()) {
    if (PlayerStats* playerStats = GameSessionManager::GetInstance()->GetPlayer())
      playerStats->AddExperience(ship->GetStats()->GetExperienceAmount());
  }
}

void ShipBattleComponent::Update(float dt) {
  ShipEntity* ship = GetShip();
  if (!ship || ship->IsMarkedRemoved() || !ship->GetStats()) return;

  if (m_bSinking) {
    // The style is drawn once, 1 or 2 at random, and saved so a loaded wreck keeps sinking the
    // same way.
    if (m_iSinkingStyle == SINKING_NONE) m_iSinkingStyle = 1 + (VRandomInt() & 1);
    // The movement component is removed while sinking so it cannot keep steering the wreck.
    if (IVObjectComponent* movement = ship->Components<ShipMovementComponent>()) ship->RemoveComponentDeferred(movement);
    if (m_iSinkingStyle == SINKING_LINEAR)
      UpdateSinkingLinear(dt);
    else
      UpdateSinkingBowFirst(dt);
    // A wreck removed by the sinking step stops here.
    if (ship->IsMarkedRemoved()) return;
  }

  // Only the player's ship tracks whether a battle is on.
  if (ship != PlayerEntity()) return;
  BattleManager* battle = BattleManager::GetInstance();
  DynArray_cl<ShipEntity*> near(0, nullptr);
  // Friendly and enemy ships go into the same list.
  battle->GetFriendlyShipsWithinRange(ship->GetPosition(), BATTLE_RANGE, &near, 0);
  battle->GetEnemyShipsWithinRange(ship->GetPosition(), BATTLE_RANGE, &near, 0);
  bool attacked = false;
  const unsigned used = near.GetValidSize();
  for (unsigned i = 0; i < used && !attacked; ++i) {
    ShipEntity* other = near.Get(i);
    if (!other || other == ship) continue;
    const AIShipComponent* ai = other->Components<AIShipComponent>();
    // A nearby AI counts as attacking only with a target ship, in attack mode and aimed at the
    // player's nation; the loop stops at the first one.
    attacked = ai && ai->GetTargetShip() && ai->GetAIMode() == AIShipComponent::AIMODE_ATTACK &&
               ai->GetAttackTargetNation() == ship->GetNation();
  }
  if (attacked) {
    battle->StartBattle();
    MusicManager::GetInstance()->PlayBattleMusic();
  } else {
    // With no such attacker nearby the battle ends on this frame.
    battle->EndBattle();
  }
}

void ShipBattleComponent::UpdateSinkingLinear(float dt) { SinkBy(dt * m_fSinkingSpeed, false); }

void ShipBattleComponent::UpdateSinkingBowFirst(float dt) { SinkBy(dt * m_fSinkingSpeed, true); }

void ShipBattleComponent::SinkBy(float step, bool bowFirst) {
  ShipEntity* ship = GetShip();
  if (!ship) return;
  // The offset falls by each step until it reaches SINK_DEPTH.
  m_fSinkingZOffset -= step;
  // The bow tilts only until the pitch reaches MAX_SINKING_PITCH.
  const bool tilting = bowFirst && m_fSinkingPitch < MAX_SINKING_PITCH;
  if (tilting) m_fSinkingPitch += m_fSinkingPitchSpeed * step;
  // Without a physics actor the ship is moved and turned directly by the same step.
  if (!SinkingPhysicsStep(ship, bowFirst, tilting)) {
    ship->IncPosition(VisVector_cl(0.0f, 0.0f, -step));
    if (tilting) ship->IncOrientation(VisVector_cl(0.0f, step * kBowFirstTilt, 0.0f));
  }
  // At the sinking depth the ship is told it dies and is removed unless its handler has already
  // removed it.
  if (m_fSinkingZOffset <= SINK_DEPTH) {
    ship->MessageFunction(VIS_MSG_USER_SHIP_DIES, reinterpret_cast<INT_PTR>(ship), 0);
    if (!ship->IsMarkedRemoved()) ship->Remove();
  }
}

// ---- saved block ------------------------------------------------------------------------

void ShipBattleComponent::Serialize(VArchive& ar) {
  BaseComponent::Serialize(ar);
  SerializeX(ar);
}

bool ShipBattleComponent::SerializeX(VArchive& ar) {
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kBattleVersion);
    // The read in the loading branch must list the same fields in the same order.
    ar << m_bSinking << m_bGodMode << m_fSinkingSpeed << m_fSinkingZOffset << m_fSinkingPitch << m_fSinkingPitchSpeed
       << m_iSinkingStyle << m_iArmor << m_fRollRate << m_fPitchRate << m_PrivateFighter;
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }
  SavedBlockReader block(ar, "ShipBattleComponent", kBattleVersion);
  // A block that cannot be opened leaves every field as it was.
  if (!block.IsOpen()) return false;
  bool sinking = false;
  int godMode = 0, style = 0, armor = 0, privateFighter = 0;
  float speed = 0, zOffset = 0, pitch = 0, pitchSpeed = 0, roll = 0, pitchRate = 0;
  // Values go into locals first, so a block that does not end well changes nothing.
  if (block.Has(2))
    ar >> sinking >> godMode >> speed >> zOffset >> pitch >> pitchSpeed >> style >> armor >> roll >> pitchRate >>
        privateFighter;
  if (!block.End()) return false;
  if (block.Has(2)) {
    m_bSinking = sinking;
    m_bGodMode = godMode;
    m_fSinkingSpeed = speed;
    m_fSinkingZOffset = zOffset;
    m_fSinkingPitch = pitch;
    m_fSinkingPitchSpeed = pitchSpeed;
    m_iSinkingStyle = style;
    m_iArmor = armor;
    m_fRollRate = roll;
    m_fPitchRate = pitchRate;
    m_PrivateFighter = privateFighter;
  }
  return true;
}

void ShipBattleComponent::SpawnEffect(const char* file, const VisVector_cl& position) {
  // A file that fails to load shows no effect.
  if (VisParticleEffectFile_cl* effect = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(file))
    effect->CreateParticleEffectInstance(position, VisVector_cl(0.0f, 0.0f, 0.0f));
}

// Bitmask 8 shares no bit with the ships' collision groups, so a sinking hull no
// longer pushes the living ships.
void ShipBattleComponent::SinkingPhysicsStart(ShipEntity* ship) {
  // Only physics objects of vPhysXObject type get the new bitmask.
  if (IVisPhysicsObject_cl* physics = ship->GetPhysicsObject())
    if (physics->IsOfType(vPhysXObject::GetClassTypeId())) static_cast<vPhysXObject*>(physics)->SetCollisionBitmask(8);
}

// The frozen height keeps the water and gravity from holding the hull up; the
// velocity set here takes it down.
bool ShipBattleComponent::SinkingPhysicsStep(ShipEntity* ship, bool bowFirst, bool tilting) {
  vPhysXRigidBody* body = ship->Components<vPhysXRigidBody>();
  NxActor* actor = body ? body->GetActor() : nullptr;
  // Returning false makes SinkBy move the ship itself.
  if (!actor) return false;
  actor->raiseBodyFlag(NX_BF_FROZEN_POS_Z);
  // The hull goes down at the sinking speed and, while tilting bow-first, turns at the roll and
  // pitch rates scaled by that speed; otherwise its turning is stopped.
  actor->setLinearVelocity(VisVector_cl(0.0f, 0.0f, -m_fSinkingSpeed));
  if (bowFirst && tilting)
    actor->setAngularVelocity(VisVector_cl(m_fRollRate * m_fSinkingSpeed, m_fPitchRate * m_fSinkingSpeed, 0.0f));
  else
    actor->setAngularVelocity(VisVector_cl(0.0f, 0.0f, 0.0f));
  return true;
}
