// Soldiers: life cycle, think, messages, hit points and death, attacks, effects,
// animations, directions, allegiance and the saved block.
#include "entities/SoldierEntity.h"
#include "engine/core/VTransitionStateMachine.h"

#include "components/AttackComponent.h"
#include "components/CarryComponent.h"
#include "components/DestructableBuildingComponent.h"
#include "components/HealthBarComponent.h"
#include "components/InfantryMovementComponent.h"
#include "components/InfantryPathComponent.h"
#include "components/StorageComponentProto.h"
#include "core/ComponentMessages.h"
#include "entities/AreaEffectProjectileEntity.h"
#include "entities/BuildingBaseEntity.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/RtsManager.h"
#include "core/VEntityHighlightManager.h"
#include "Managers/RadarManager.h"
#include "entities/FSM/DieState.h"
#include "entities/FSM/DizzyState.h"
#include "entities/FSM/GlobalStateSoldier.h"
#include "entities/FSM/IdleState.h"
#include "entities/FSM/State_Attack.h"
#include "entities/FSM/State_Idle.h"
#include "entities/FSM/State_Walk.h"
#include "entities/FSM/StrafeState.h"
#include "entities/FSM/WalkState.h"
#include "entities/FSM/WalkToAttackState.h"
#include "entities/FSM/WalkToCollectState.h"
#include "entities/FSM/AttackState.h"
#include "entities/HeroStats.h"
#include "entities/Nation.h"
#include "entities/PlayerStats.h"
#include "entities/SoldierEntityTemplate.h"
#include "entities/SoldierStats.h"
#include "entities/TownEntity.h"
#include "entities/UnitEntity.h"

#include "Managers/AchievementManager.h"
#include "Managers/ArtifactManager.h"
#include "Managers/FogOfWarManager.h"
#include "Managers/PauseManager.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SoundManager.h"
#include "Managers/TownManager.h"
#include "gui/GUIManager.h"
#include "util/Amounts.h"
#include "util/ArchiveLimits.h"
#include "util/ComponentSetup.h"
#include "util/MathTools.h"
#include "util/Navigation.h"

#include "engine/core/TriggerBoxEntity.h"
#include "util/NavigationMap.h"
#include "util/ValueRanges.h"

#include "engine/base/VArchive.h"
#include "engine/base/VType.h"
#include "engine/base/VarTable.h"
#include "engine/base/VisError.h"
#include "engine/base/VisTimer.h"
#include "engine/core/IVisPhysicsObject.h"
#include "engine/core/VScriptManager.h"
#include "engine/core/VDynamicMesh.h"
#include "engine/core/VSkeletalBoneProxy.h"
#include "engine/core/VisAnimConfig.h"
#include "engine/core/VisAnimManager.h"
#include "engine/core/VisCollisionToolkit.h"
#include "engine/core/VisGame.h"
#include "engine/core/VisParticleEffectFile.h"
#include "engine/core/VisParticleGroupManager.h"
#include "engine/core/VisWorld.h"
#include "engine/core/VisSkeletalAnimControl.h"
#include "engine/os/VOs.h"
#include "engine/physics/vPhysXCharacterController.h"
#include "engine/physics/vPhysXModule.h"
#include "engine/render/VTextureManager.h"

#include <cmath>
#include <cstring>

// Registers SoldierEntity as a creatable BaseEntity whose editable variables come from
// BuildVarList.
V_IMPLEMENT_DYNCREATE_VARS(SoldierEntity, BaseEntity, &SoldierEntity::BuildVarList)

namespace {

// Version of the soldier's own saved block. Serialize reads target and state type from version 2
// on, and the weapon ids from version 3.
const char kSoldierVersion = 3;
// Name of the skill ActivateHeroActiveSkill adds to the hero and ThinkFunction removes when the
// duration has run out.
const char* const kActiveSkill = "active_skill";
// Artifacts the damage path asks about.
const int kArtifactScimitar = 5;
const int kArtifactStrawhat = 7;
const int kArtifactAmulet = 15;
const int kArtifactDolly = 18;
const int kArtifactGetAFix = 35;
const int kInvisibilityPotion = 33;
// Achievements of kills by the player's soldiers.
const int kAchievementMeleeKillsRanged = 17;
const int kAchievementRangedKillsMelee = 18;
// Ground effects under a selected and a hovered soldier, loaded on first use.
const char* const kSelectionEffect = "Particles\\selection_02.xml";
const char* const kMouseOverEffect = "Particles\\soldier_mouseover.xml";
// The shell of area-effect weapons.
const char* const kAreaEffectProjectileClass = "AreaEffectProjectileEntity";
// Launch speed and peak height handed to every area-effect shell FireProjectile creates.
const float kAreaEffectSpeed = 18.31f;
const float kAreaEffectMaxHeight = 9.0f;
// Where a shot leaves a soldier without weapon bones.
const VisVector_cl kMuzzleOffset(-0.37f, -0.95f, 1.22f);
// Every animation event name a soldier uses.
const char* const kEventNames[] = {"attack",         "attack1",         "attack2",     "end",
                                   "footstep_left",  "footstep_right",  "trail_start", "trail_end"};

// Folds a missing script manager, a missing instance and an invalid instance into null, so callers
// test a single pointer.
IVScriptInstance* ScriptOf(VisTypedEngineObject_cl* e) {
  VScriptResourceManager* manager = Vision::GetScriptManager();
  IVScriptInstance* script = manager ? manager->GetScriptInstance(e) : nullptr;
  return script && script->IsValid() ? script : nullptr;
}

// The editor only edits: outside its play mode soldiers do not come alive.
bool IsEditingOnly() {
  return Vision::Editor.IsInEditor() && Vision::Editor.GetMode() != VisEditorManager_cl::EDITORMODE_PLAYING_IN_GAME;
}

// Without a PauseManager instance the game counts as running.
bool IsPaused() { return PauseManager::HasInstance() && PauseManager::GetInstance()->IsAnyPaused(); }

// Returns -1 when the game manager has no player nation.
int PlayerNationId() {
  Nation* nation = GameManager::GetInstance()->GetPlayerNation();
  return nation ? nation->GetNationId() : -1;
}

// The nation of a soldier as its record's template has it.
int RecordNation(const SoldierStats* stats) {
  // Returns -1 when there are no stats or the stats have no template.
  return stats && stats->GetTemplate() ? stats->GetTemplate()->m_iNation : -1;
}

bool IsArtifactActive(int id) { return ArtifactManager::GetInstance()->IsActive(id); }
float ArtifactEffect(int id) { return ArtifactManager::GetInstance()->GetEffect(id); }

// Leaves a null effect alone. Otherwise it optionally hides the effect, marks it finished and
// drops the reference, so the caller's pointer is null afterwards.
void FinishEffect(VSmartPtr<VisParticleEffect_cl>& effect, bool hide) {
  if (!effect) return;
  if (hide) effect->SetVisible(false);
  effect->SetFinished();
  effect = nullptr;
}

VisVector_cl EulerOf(const VisMatrix3x3_cl& m) { return VisMath_cl::MatrixToEuler(m); }

}  // namespace

// The weapon bone names are used by Attack to place the muzzle; an empty name falls back to
// kMuzzleOffset.
void SoldierEntity::BuildVarList(VARTABLE& t) {
  VAR_STRING(t, SoldierEntity, m_sHeadBoneName, "Name for head bone", "");
  VAR_STRING(t, SoldierEntity, m_sWeapon1BoneName, "Name for weapon1 bone", "");
  VAR_STRING(t, SoldierEntity, m_sWeapon2BoneName, "Name for weapon2 bone", "");
}

// Builds the ElementManager base with this soldier. FightEnemyAtHand and GetEnemyDirection reach
// other soldiers through ElementManagerGet.
SoldierEntity::SoldierEntity() : ElementManager<SoldierEntity*>(this) {
  // No pre-think function: the pre-think pass skips it.
  SetPreThinkFunctionStatus(false);
}

// Finishes every particle effect before deleting the state machine the soldier owns.
SoldierEntity::~SoldierEntity() {
  RemoveEffects();
  delete m_pStateMachine;
  m_pStateMachine = nullptr;
}

// ---- life cycle ------------------------------------------------------------------------

void SoldierEntity::CommonInit() {
  // Both InitFunction and OnDeserializationCallback run this. The m_bAlive guard makes the second
  // call a no-op, so the soldier links to its escape area once. In the editor outside play mode it
  // never does.
  if (IsEditingOnly() || m_bAlive) return;
  m_bAlive = true;
  LinkToEscapeArea();
}

void SoldierEntity::InitFunction() {
  BaseEntity::InitFunction();
  CommonInit();
}

void SoldierEntity::OnDeserializationCallback(void* context) {
  BaseEntity::OnDeserializationCallback(context);
  CommonInit();
}

void SoldierEntity::DeInitFunction() {
  BaseEntity::DeInitFunction();
  if (VEntityHighlightManager::HasInstance()) VEntityHighlightManager::GetInstance()->RemoveFromAllSets(this);
  UnlinkFromEscapeArea();
}

// Ends trigger observation and leaves the parent unit, then clears m_pParentUnit so KillSoldier
// does not mark the soldier removed a second time.
void SoldierEntity::Delete() {
  TriggerBoxEntity_cl::RemoveObservedEntity(this);
  m_bObservedByTriggers = false;
  if (m_pParentUnit) m_pParentUnit->MarkRemoved(this);
  m_pParentUnit = nullptr;
}

// A UnitEntity parent takes the soldier through AddSoldier instead of scene attachment; any other
// parent goes to BaseEntity.
void SoldierEntity::AttachToParent(VisObject3D_cl* parent) {
  if (parent && parent->IsOfType(UnitEntity::GetClassTypeId())) {
    static_cast<UnitEntity*>(parent)->AddSoldier(this);
    return;
  }
  BaseEntity::AttachToParent(parent);
}

// ---- think ----------------------------------------------------------------------------------

void SoldierEntity::PlaceGroundEffect(VisParticleEffect_cl* effect) {
  if (!effect) return;
  // At the soldier's feet, tilted with the slope of the ground there.
  VisVector_cl ground = GetPosition();
  VisVector_cl orientation(0, 0, 0);
  if (Player* player = RtsManager::GlobalManager().GetPlayer()) player->GetTerrainEffectOrientation(ground, orientation);
  effect->SetPosition(GetPosition());
  effect->SetOrientation(orientation);
}

// A body flame takes precedence; weapon flames are updated only when both exist. Bit 1 of the
// visible bitmask decides whether the flames show this frame.
void SoldierEntity::UpdateFlames() {
  const bool visible = (GetVisibleBitmask() & 1) != 0;
  if (m_spBodyFlame) {
    if (!visible) {
      m_spBodyFlame->SetVisible(false);
      return;
    }
    if (!m_spBodyFlame->IsVisible()) m_spBodyFlame->SetVisible(true);
    VisVector_cl pos = GetPosition();
    VisQuaternion_cl rot;
    int bone = GetMesh() ? GetMesh()->GetBoneIndexByName("Bip01 Pelvis") : -1;
    // Follows the pelvis bone when the mesh has one, otherwise the entity's position.
    if (bone >= 0) GetBoneCurrentWorldSpaceTransformation(bone, pos, rot);
    m_spBodyFlame->SetPosition(pos);
    m_spBodyFlame->SetRotationMatrix(GetRotationMatrix());
    return;
  }
  if (!m_spWeaponFlame1 || !m_spWeaponFlame2) return;
  if (!visible) {
    m_spWeaponFlame1->SetVisible(false);
    m_spWeaponFlame2->SetVisible(false);
    return;
  }
  // The pair is shown again only when both are hidden, so they never get out of step.
  if (!m_spWeaponFlame1->IsVisible() && !m_spWeaponFlame2->IsVisible()) {
    m_spWeaponFlame1->SetVisible(true);
    m_spWeaponFlame2->SetVisible(true);
  }
  const char* bones[2] = {"weapon01", "weapon02"};
  VisParticleEffect_cl* flames[2] = {m_spWeaponFlame1, m_spWeaponFlame2};
  // A flame whose bone is missing or has no transform stays where it was last placed.
  for (int i = 0; i < 2; ++i) {
    int bone = GetMesh() ? GetMesh()->GetBoneIndexByName(bones[i]) : -1;
    VisVector_cl pos;
    VisQuaternion_cl rot;
    if (bone >= 0 && GetBoneCurrentWorldSpaceTransformation(bone, pos, rot)) flames[i]->SetPosition(pos);
  }
}

// Effects and flames are placed every frame, even while paused. Cooldowns, skill timers and the
// fall check stop while the game is paused.
void SoldierEntity::ThinkFunction() {
  const float dt = Vision::Timer.GetTimeDifference();
  PlaceGroundEffect(m_spSelectionEffect);
  if (m_fMouseOverTimeLeft > 0.0f) {
    m_fMouseOverTimeLeft -= dt;
    if (m_fMouseOverTimeLeft <= 0.0f) HideMouseHoverEffect();
  }
  PlaceGroundEffect(m_spMouseOverEffect);
  PlaceGroundEffect(m_spActiveSkillEffect);
  UpdateFlames();

  if (IsPaused()) return;

  for (Weapon& weapon : m_weapons) {
    weapon.m_fCoolDownLeft -= dt;
    // The clamp is needed because SelectRandomWeapon looks for a cooldown of exactly 0.
    if (weapon.m_fCoolDownLeft < 0.0f) weapon.m_fCoolDownLeft = 0.0f;
  }

  HeroStats* hero = m_pParentUnit ? m_pParentUnit->GetHeroStats() : nullptr;
  if (hero) {
    // The duration counts down while it is positive. Once a tick takes it below zero, the next
    // tick removes the skill, hides its effect and resets it to 0. For example, 5 with steps of 2
    // goes 5, 3, 1, -1, then is removed.
    if (m_fActiveSkillDurationLeft > 0.0f) {
      m_fActiveSkillDurationLeft -= dt;
    } else if (m_fActiveSkillDurationLeft < 0.0f) {
      hero->RemoveSkillByName(kActiveSkill);
      FinishEffect(m_spActiveSkillEffect, true);
      m_fActiveSkillDurationLeft = 0.0f;
    }
    if (m_fActiveSkillCooldownLeft > 0.0f) m_fActiveSkillCooldownLeft -= dt;
    // The warning timer only runs while the soldier is out of view; ReduceHitPoints plays the
    // warning again once it reaches 0.
    if (!WasVisibleInAnyLastFrame() && m_fUnderAttackWarningLeft >= 0.0f) m_fUnderAttackWarningLeft -= dt;
  }

  // A soldier below FALL_LIMIT keeps x and y and is put back at FALL_RESCUE_HEIGHT. Only a soldier
  // with a physics object is moved.
  if (GetPosition().z < FALL_LIMIT && GetPhysicsObject()) {
    GetPhysicsObject()->SetPosition(VisVector_cl(GetPosition().x, GetPosition().y, FALL_RESCUE_HEIGHT));
    Vision::Error.SystemMessage("SoldierEntity::ThinkFunction() Saved from falling.");
  }
}

// ---- messages -------------------------------------------------------------------------------

void SoldierEntity::MessageFunction(int id, INT_PTR p1, INT_PTR p2) {
  // Forces the animation config to rebuild: it sets the refresh flag, drops any vertex animation
  // result and sets the skinning mode. The message stops here and goes to no state.
  if (id == VIS_MSG_USER_UNIT_REFRESH_ANIMCONFIG) {
    if (VisAnimConfig_cl* config = GetAnimConfig()) {
      config->SetFlags(config->GetFlags() | VANIMCFG_FLAG_REFRESH);
      if (config->GetVertexAnimResult()) config->SetVertexAnimResult(nullptr);
      config->SetSkinningMode(1, -1);
    }
    return;
  }
  // Trigger messages belong to the escape area's unit container alone.
  if (id == VIS_MSG_TRIGGER) {
    HandleEscapeAreaTrigger(p1, p2);
    return;
  }
  // Animation events go to HandleEvent and then also pass through the base class and the states.
  if (id == VIS_MSG_ANIMATION_EVENT) HandleEvent((int)p1);
  BaseEntity::MessageFunction(id, p1, p2);
  if (!m_pStateMachine) return;
  // The global state hears each message before the current state.
  if (State<SoldierEntity>* global = m_pStateMachine->GetGlobalState()) global->MessageFunction(this, id, p1, p2);
  // The global state may have changed the state: the new one hears the same message.
  if (m_pStateMachine) {
    if (State<SoldierEntity>* current = m_pStateMachine->GetCurrentState())
      current->MessageFunction(this, id, p1, p2);
  }
}

// ---- states -----------------------------------------------------------------------------------

void SoldierEntity::CreateStateMachine(StateType type) {
  // Replaces any existing machine. STATE_IDLE starts in IdleState and every other type in
  // State_Idle, which also serves as the previous and follow-up state.
  delete m_pStateMachine;
  m_pStateMachine = nullptr;
  m_eStateType = type;
  State<SoldierEntity>* first =
      type == STATE_IDLE ? (State<SoldierEntity>*)IdleState::GetInstance() : (State<SoldierEntity>*)State_Idle::GetInstance();
  StateMachine<SoldierEntity>* machine = new StateMachine<SoldierEntity>(this);
  machine->SetEntryTime(0.0f);
  machine->SetRemainingTime(0.0f);
  machine->SetCurrentState(first);
  machine->SetPreviousState(first);
  // The first Enter runs before the soldier holds the machine.
  first->Enter(this);
  machine->SetGlobalState(GlobalStateSoldier::GetInstance());
  machine->SetFollowUpState(first);
  m_pStateMachine = machine;
}

// WalkState and State_Walk both report "Walk".
std::string SoldierEntity::GetCurrentStateName() const {
  if (!m_pStateMachine) return "[no state machine]";
  const State<SoldierEntity>* s = m_pStateMachine->GetCurrentState();
  if (s == IdleState::GetInstance()) return "DEPRECATED Idle";
  if (s == WalkState::GetInstance() || s == State_Walk::GetInstance()) return "Walk";
  if (s == WalkToAttackState::GetInstance()) return "WalkToAttack";
  if (s == WalkToCollectState::GetInstance()) return "WalkToCollect";
  if (s == AttackState::GetInstance()) return "Fight";
  if (s == DieState::GetInstance()) return "Dead";
  if (s == DizzyState::GetInstance()) return "Dizzy";
  if (s == State_Idle::GetInstance()) return "Idle";
  if (s == State_Attack::GetInstance()) return "Attack";
  return "[unknown state]";
}

// Each of these lookups returns null when the soldier lacks that component.
AttackComponent* SoldierEntity::GetAttackComponent() const {
  return static_cast<AttackComponent*>(GetComponentOfType(AttackComponent::GetClassTypeId(), false));
}

InfantryMovementComponent* SoldierEntity::GetMovementComponent() const {
  return static_cast<InfantryMovementComponent*>(GetComponentOfType(InfantryMovementComponent::GetClassTypeId(), false));
}

InfantryPathComponent* SoldierEntity::GetPathComponent() const {
  return static_cast<InfantryPathComponent*>(GetComponentOfType(InfantryPathComponent::GetClassTypeId(), false));
}

void SoldierEntity::StopOwner() {
  if (InfantryPathComponent* path = GetPathComponent()) path->OwnerStops();
}

// The clamped speed goes both into the stats and into the movement component; TakeOrAdd adds that
// component if it is missing.
void SoldierEntity::SetSpeed(float speed) {
  speed = ValueRanges::Given(speed, ValueRanges::kSpeed, "SoldierEntity", "speed");
  if (m_pStats) m_pStats->m_fSpeed = speed;
  if (InfantryMovementComponent* movement = ComponentSetup::TakeOrAdd<InfantryMovementComponent>(this))
    movement->SetBaseSpeed(speed);
}

// ---- weapons ----------------------------------------------------------------------------------

void SoldierEntity::SelectWeapon(int i) {
  // A negative index means no weapon; an index past the end falls back to 0. For example, with two
  // weapons SelectWeapon(5) selects 0.
  if (i < 0)
    m_iSelectedWeapon = -1;
  else
    m_iSelectedWeapon = i < (int)m_weapons.size() ? i : 0;
}

// Makes up to 100 random draws for a weapon whose cooldown is exactly 0. If none comes up, it
// takes weapon 0 even if that one is still cooling down.
void SoldierEntity::SelectRandomWeapon() {
  const int count = (int)m_weapons.size();
  if (count == 0) {
    m_iSelectedWeapon = -1;
    return;
  }
  if (count == 1) {
    m_iSelectedWeapon = 0;
    return;
  }
  for (int draw = 0; draw < 100; ++draw) {
    int i = MathTools::RandomInt(count);
    if (m_weapons[i].m_fCoolDownLeft == 0.0f) {
      m_iSelectedWeapon = i;
      return;
    }
  }
  m_iSelectedWeapon = 0;
}

// Only weapon index 1 reads the second-weapon fields; every other index, -1 included, reads the
// first. Without stats the result is 0.
int SoldierEntity::GetMinAttackDamage(bool melee) const {
  if (!m_pStats) return 0;
  const CombatSkills& c = m_pStats->m_CombatSkills;
  if (m_iSelectedWeapon == 1) return melee ? c.m_iSecondMeleeMinDamage : c.m_iSecondRangedMinDamage;
  return melee ? c.m_iMeleeMinDamage : c.m_iRangedMinDamage;
}

int SoldierEntity::GetMaxAttackDamage(bool melee) const {
  if (!m_pStats) return 0;
  const CombatSkills& c = m_pStats->m_CombatSkills;
  if (m_iSelectedWeapon == 1) return melee ? c.m_iSecondMeleeMaxDamage : c.m_iSecondRangedMaxDamage;
  return melee ? c.m_iMeleeMaxDamage : c.m_iRangedMaxDamage;
}

// ---- hit points and death -------------------------------------------------------------------

void SoldierEntity::ResetHitpoints() {
  if (m_pStats) m_pStats->m_Hitpoints.SetCurrent(m_pStats->m_Hitpoints.GetMaximum());
}

void SoldierEntity::ReduceHitPoints(int damage, SoldierEntity* attacker) {
  // Nothing happens to a soldier without stats, one already at 0 hit points, or one in STATE_DEAD.
  if (!m_pStats || m_pStats->m_Hitpoints.GetCurrent() < 1 || m_eStateType == STATE_DEAD) return;
  // An own unit hit out of sight shows on the radar's border.
  if (m_pParentUnit && GetNation() == PlayerNationId() && !WasVisibleInAnyLastFrame())
    RadarManager::GetInstance()->Add(m_pParentUnit, TRACK_UNIT_UNDER_ATTACK);
  // The radar alert comes before this check, so an unkillable own unit still shows as under
  // attack.
  if (m_bUnkillable) return;
  ShowHealthBar(HEALTH_BAR_SECONDS);

  const int playerNation = PlayerNationId();
  // Artifacts change damage only for the player's soldiers. Dolly blocks it entirely. Strawhat and
  // GetAFix each take their effect's fraction off and floor the result; an effect of 0.2 turns 10
  // into 8.
  if (RecordNation(m_pStats) == playerNation) {
    if (IsArtifactActive(kArtifactDolly)) return;
    if (IsArtifactActive(kArtifactStrawhat)) damage = MathTools::SaturatedInt(std::floor((1.0f - ArtifactEffect(kArtifactStrawhat)) * damage));
    if (IsArtifactActive(kArtifactGetAFix)) damage = MathTools::SaturatedInt(std::floor((1.0f - ArtifactEffect(kArtifactGetAFix)) * damage));
  }
  const bool playerAttacker = attacker && attacker->m_pStats && RecordNation(attacker->m_pStats) == playerNation;
  // A player's attacker multiplies the damage by 1 plus each active artifact's effect; an effect
  // of 0.5 turns 10 into 15.
  if (playerAttacker) {
    if (IsArtifactActive(kArtifactScimitar)) damage = MathTools::SaturatedInt((ArtifactEffect(kArtifactScimitar) + 1.0f) * damage);
    if (IsArtifactActive(kArtifactGetAFix)) damage = MathTools::SaturatedInt((ArtifactEffect(kArtifactGetAFix) + 1.0f) * damage);
  }

  // The script and AnswerAttacker run before the god-mode exit, so a god-mode soldier still reacts
  // to a hit without losing hit points.
  if (IVScriptInstance* script = ScriptOf(this)) {
    if (script->HasFunction("OnTakeHit")) script->ExecuteFunctionArg("OnTakeHit", "*o", (VisTypedEngineObject_cl*)attacker);
  }
  AnswerAttacker(attacker);
  if (m_bGodMode) return;

  // The under-attack sound plays only for a living hero's unit out of view. It is rate-limited by
  // m_fUnderAttackWarningLeft.
  if (m_pParentUnit && m_pParentUnit->GetHeroStats() && m_bAlive && !WasVisibleInAnyLastFrame() &&
      m_fUnderAttackWarningLeft <= 0.0f) {
    SoundManager::GetInstance()->PlaySoundA((UnitType)m_pParentUnit->GetUnitType(), SOUND_UNDER_ATTACK, 1.0f,
                                            VisVector_cl(0, 0, 0), 400.0f, 0.0f);
    m_fUnderAttackWarningLeft = UNDER_ATTACK_WARNING_SECONDS;
  }

  Hitpoints& hp = m_pStats->m_Hitpoints;
  // The subtraction is done in 64 bits through Amounts::Add. A negative damage heals but is
  // capped: at 30 of 50, damage -40 gives 70, and 50 is set. Damage 30 gives 0, and the soldier
  // dies.
  const int left = Amounts::Add(hp.GetCurrent(), -(int64_t)damage);
  if (left > hp.GetMaximum()) {
    hp.SetCurrent(hp.GetMaximum());
    return;
  }
  if (left >= 1) {
    hp.SetCurrent(left);
    return;
  }
  hp.SetCurrent(0);

  // An attacker or victim counts as melee when its melee hit chance is above its ranged one. A
  // non-melee attacker killing a melee victim counts kAchievementMeleeKillsRanged; the reverse
  // counts kAchievementRangedKillsMelee.
  if (playerAttacker) {
    const CombatSkills& a = attacker->m_pStats->m_CombatSkills;
    const CombatSkills& v = m_pStats->m_CombatSkills;
    const bool attackerMelee = a.m_iMeleeHitChance > a.m_iRangedHitChance;
    const bool victimMelee = v.m_iMeleeHitChance > v.m_iRangedHitChance;
    if (!attackerMelee && victimMelee)
      AchievementManager::GetInstance()->IncValue(kAchievementMeleeKillsRanged, 1.0f, true);
    else if (attackerMelee && !victimMelee)
      AchievementManager::GetInstance()->IncValue(kAchievementRangedKillsMelee, 1.0f, true);
  }
  if (attacker && attacker->m_pParentUnit) {
    if (HeroStats* hero = attacker->m_pParentUnit->GetHeroStats()) {
      // The experience added is the value from the attacking hero's own soldier stats, not the
      // victim's.
      if (SoldierStats* troop = hero->GetSoldierStats()) hero->AddExperience(troop->m_CombatSkills.m_iExperienceValue);
    }
    SoundManager::GetInstance()->PlaySoundA((UnitType)attacker->m_pParentUnit->GetUnitType(), SOUND_DESTROY, 1.0f,
                                            GetPosition(), 400.0f, 0.0f);
  }
  KillSoldier();
}

// Only a soldier in IdleState answers. The attacker must be a living enemy with a unit, within
// view range in 2D, and reachable by a path whenever a navigation map exists. The attack order
// carries the attacker's position and unit.
void SoldierEntity::AnswerAttacker(SoldierEntity* attacker) {
  if (!attacker || attacker == this || !attacker->IsAlive() || !m_pStats || !m_pStateMachine) return;
  UnitEntity* enemy = attacker->GetParentUnit();
  if (!enemy || !IsEnemyOf(attacker) || !GetAttackComponent()) return;
  if (m_pStateMachine->GetCurrentState() != IdleState::GetInstance()) return;
  const float sight = m_pStats->m_CombatSkills.m_fViewRange;
  if (!(GetPosition().GetDistance2D(attacker->GetPosition()) <= sight)) return;
  Navigation* paths = GameManager::HasInstance() ? GameManager::GetInstance()->GetNavigation() : nullptr;
  std::vector<VisVector_cl> route;
  if (paths && paths->HasMap() && !paths->GetPath(&route, false, GetPosition(), attacker->GetPosition())) return;
  VisVector_cl at = attacker->GetPosition();
  SendMsg(VIS_MSG_USER_UNIT_ATTACK_ORDER, (INT_PTR)&at, (INT_PTR)(VisBaseEntity_cl*)enemy);
}

namespace {
// Nothing but soldiers lies between the two points: no wall, house or rock. A knot of
// fighters does not hide the foe behind the next man.
bool OnlyMenBetween(const VisVector_cl& from, const VisVector_cl& to, const SoldierEntity* a, const SoldierEntity* b) {
  // The trace ignores both soldiers and reports up to 16 hits. No hit means a clear line, and any
  // hit other than a soldier entity blocks it.
  constexpr int kHits = 16;
  VisTraceLineInfo_t hits[kHits];
  if (!Vision::CollisionToolkit.TraceLine(from, to, 0xffffffff, VIS_TRACE_ALL, a, b, hits, kHits)) return true;
  for (const VisTraceLineInfo_t& hit : hits) {
    if (!hit.detected) break;
    if (!hit.IsEntityHit() || !hit.colliderEntity || !hit.colliderEntity->IsOfType(SoldierEntity::GetClassTypeId()))
      return false;
  }
  return true;
}
}  // namespace

bool SoldierEntity::FightEnemyAtHand() {
  // Nobody takes a fight up while the game stands still.
  if (!m_bAlive || !m_pStats || !m_pStateMachine || IsHiddenByPotion() || IsPaused()) return false;
  if (m_pStateMachine->GetCurrentState() != IdleState::GetInstance()) return false;
  AttackComponent* attack = GetAttackComponent();
  if (!attack) return false;
  // A soldier under direct control never starts a fight on its own.
  if (InfantryMovementComponent* movement = GetMovementComponent(); movement && movement->IsDirectControl()) return false;
  // Compares squared 2D distances with the squared reach, which saves a square root per soldier.
  const float reach = attack->GetRange() + FIGHT_REACH_MARGIN;
  float best = reach * reach;
  SoldierEntity* foe = nullptr;
  const VisVector_cl eye(0.0f, 0.0f, EYE_HEIGHT);
  for (unsigned i = 0; i < ElementManagerGetSize(); ++i) {
    SoldierEntity* other = ElementManagerGet(i);
    if (!other || other == this || !other->IsAlive() || !other->GetParentUnit() || !IsEnemyOf(other) ||
        other->IsHiddenByPotion())
      continue;
    const VisVector_cl d = other->GetPosition() - GetPosition();
    const float distance = d.x * d.x + d.y * d.y;
    // Only a strictly nearer soldier replaces the best one, so among foes at equal distance the
    // first found is kept. The line-of-sight trace runs only for these nearer candidates.
    if (!(distance < best)) continue;
    if (!OnlyMenBetween(GetPosition() + eye, other->GetPosition() + eye, this, other)) continue;
    best = distance;
    foe = other;
  }
  if (!foe) return false;
  VisVector_cl at = foe->GetPosition();
  SendMsg(VIS_MSG_USER_UNIT_ATTACK_ORDER, (INT_PTR)&at, (INT_PTR)(VisBaseEntity_cl*)foe->GetParentUnit());
  return true;
}

// Only the player's hero can be hidden by the potion.
bool SoldierEntity::IsHiddenByPotion() const { return m_bPlayerHero && IsArtifactActive(kInvisibilityPotion); }

void SoldierEntity::KillSoldier() {
  // The m_bAlive guard makes a second call a no-op.
  if (!m_bAlive || !m_pStats) return;
  Vision::Error.SystemMessage("SoldierEntity::KillSoldier() Dying.");
  m_bGodMode = false;
  m_pStats->m_Hitpoints.SetCurrent(0);
  if (m_bPlayerHero && m_pParentUnit && m_pParentUnit->GetHeroStats())
    SoundManager::GetInstance()->PlaySoundA((UnitType)m_pParentUnit->GetUnitType(), SOUND_DEATH, 1.0f, GetPosition(),
                                            400.0f, 0.0f);
  // Only soldiers other than the player hero leave fog-of-war tracking.
  if (!m_bPlayerHero && FogOfWarManager::HasInstance()) FogOfWarManager::GetInstance()->RemoveTrackedEntity(this);
  if (HealthBarComponent* bar = Components<HealthBarComponent>()) {
    bar->SetRemoveWhenHidden(true);
    bar->Hide();
  }
  if (StorageComponentProto* storage = Components<StorageComponentProto>()) storage->DropAllCollectables();
  // The physics object is detached before it is disposed, so the entity never holds a disposed
  // object.
  if (IVisPhysicsObject_cl* physics = GetPhysicsObject()) {
    SetPhysicsObject(nullptr);
    physics->DisposeObject();
  }
  // Out of the escape area's count: a dead man's unit is no longer inside.
  UnlinkFromEscapeArea();
  // The die message goes out only when the soldier still had a parent unit.
  if (m_pParentUnit) {
    m_pParentUnit->MarkRemoved(this);
    m_pParentUnit = nullptr;
    SendMsg(VIS_MSG_USER_UNIT_DIE);
  }
  m_bAlive = false;
  // A town's guards are counted by the town, which sends new ones for the fallen.
  bool townManaged = false;
  // The town's guard count drops by one and never goes below 0.
  if (GetScriptValue("bTownManaged", townManaged) && townManaged && TownManager::HasInstance()) {
    if (TownEntity* town = TownManager::GetInstance()->GetCurrentTownInfo().town) {
      int soldiers = 0;
      if (town->GetScriptValue("iCurrentSoldiers", soldiers))
        town->SetScriptValue("iCurrentSoldiers", soldiers > 0 ? soldiers - 1 : 0);
    }
  }
}

// ---- attacks -------------------------------------------------------------------------------------

int SoldierEntity::CalculateAttackStrength(BaseEntity* target) {
  // Works out melee damage only. A null target or one that is neither a building nor a soldier
  // gets 1.
  if (!target) return 1;
  HeroStats* hero = m_pParentUnit ? m_pParentUnit->GetHeroStats() : nullptr;
  const std::vector<Skill> noSkills;
  const std::vector<Skill>& skills = hero ? hero->GetSkills() : noSkills;
  if (target->IsOfType(BuildingBaseEntity::GetClassTypeId())) {
    const auto* walls = static_cast<const DestructableBuildingComponent*>(
        target->GetComponentOfType(DestructableBuildingComponent::GetClassTypeId()));
    if (!walls) return 1;
    // The upper bound goes in as max+1 through Amounts::Add, so it cannot overflow.
    int damage = MathTools::RandomInt(GetMinAttackDamage(true), Amounts::Add(GetMaxAttackDamage(true), 1));
    for (const Skill& skill : skills)
      if (skill.AppliesToUnit(m_pParentUnit))
        damage = Amounts::Add(damage, MathTools::SaturatedInt(skill.GetValue(Skill::MELEE_DAMAGE_BONUS)));
    // The building's armour comes off after the skill bonuses, and the result is at least 1.
    damage = Amounts::Add(damage, -(int64_t)walls->GetArmorValue());
    return damage < 1 ? 1 : damage;
  }
  if (!target->IsOfType(SoldierEntity::GetClassTypeId())) return 1;
  SoldierEntity* victim = static_cast<SoldierEntity*>(target);

  // Hit chance is a percentage, 100 plus each applying skill's bonus, which scales the soldier's
  // melee hit chance before it is compared with the roll. A miss returns 1, not 0.
  float hitChance = 100.0f;
  for (const Skill& skill : skills)
    if (skill.AppliesToUnit(m_pParentUnit)) hitChance += skill.GetValue(Skill::HIT_CHANCE_BONUS);
  const int meleeSkill = m_pStats ? m_pStats->m_CombatSkills.m_iMeleeHitChance : 0;
  const int roll = MathTools::RandomInt(100);
  if (MathTools::SaturatedInt(hitChance * 0.01f * meleeSkill + 0.5f) <= roll) return 1;

  int lo = GetMinAttackDamage(true), hi = GetMaxAttackDamage(true);
  float factor = 0.0f, armourSum = 0.0f;
  // Melee bonuses move both bounds; factors and defence values are summed over the applying
  // skills.
  for (const Skill& skill : skills) {
    if (!skill.AppliesToUnit(m_pParentUnit)) continue;
    lo = Amounts::Add(lo, MathTools::SaturatedInt(skill.GetValue(Skill::MELEE_DAMAGE_BONUS)));
    hi = Amounts::Add(hi, MathTools::SaturatedInt(skill.GetValue(Skill::MELEE_DAMAGE_BONUS)));
    factor += skill.GetValue(Skill::DAMAGE_FACTOR);
    armourSum += skill.GetValue(Skill::DEFENCE_VALUE);
  }
  // The summed damage factor scales both bounds once (none, or a factor of 0 or less, is 1).
  if (factor <= 0.0f) factor = 1.0f;
  // With bounds 10 and 20 and summed factors 0.5 and 1.0, the bounds become 15 and 30.
  lo = MathTools::SaturatedInt(std::round(lo * factor));
  hi = MathTools::SaturatedInt(std::round(hi * factor));
  int damage = MathTools::RandomInt(lo, Amounts::Add(hi, 1));
  // A soldier carrying loot strikes with one hand.
  if (const CarryComponent* carry = Components<CarryComponent>(); carry && carry->IsCarrying()) damage /= 2;
  // Subtracts the victim's armour and the truncated sum of the attacker's own skill defence
  // values; the result is at least 1. For example, 9 minus 3 minus trunc(2.7) gives 4.
  const int armour = victim->m_pStats ? victim->m_pStats->m_Hitpoints.GetArmor() : 0;
  damage = MathTools::SaturatedInt((double)damage - armour - std::trunc(armourSum));
  return damage < 1 ? 1 : damage;
}

// Turns the offset by the rotation matrix and adds the position; no scale is applied.
VisVector_cl SoldierEntity::LocalToWorld(const VisVector_cl& offset) const {
  const VisMatrix3x3_cl& r = GetRotationMatrix();
  VisVector_cl p = GetPosition();
  for (int row = 0; row < 3; ++row) p[row] += r(row, 0) * offset.x + r(row, 1) * offset.y + r(row, 2) * offset.z;
  return p;
}

// Restarts the weapon's cooldown and faces the target before anything else. Argument muzzle 1 uses
// the second weapon bone and any other value the first; without that bone the muzzle sits at
// kMuzzleOffset with the body's rotation.
void SoldierEntity::Attack(BaseEntity* target, int muzzle) {
  if (!target || target->IsMarkedRemoved()) return;
  Weapon* weapon = GetWeapon(m_iSelectedWeapon);
  if (!weapon) return;
  // Any attack by the player hero ends the invisibility potion.
  if (m_bPlayerHero) ArtifactManager::GetInstance()->DisableInvisibility();
  weapon->m_fCoolDownLeft = weapon->m_fCoolDown;
  TurnFaceTo(target->GetPosition());

  VisVector_cl muzzlePos = LocalToWorld(kMuzzleOffset);
  VisMatrix3x3_cl muzzleRot = GetRotationMatrix();
  const VString& boneName = muzzle == 1 ? m_sWeapon2BoneName : m_sWeapon1BoneName;
  int bone = !boneName.IsEmpty() && GetMesh() ? GetMesh()->GetBoneIndexByName(boneName.AsChar()) : -1;
  VisQuaternion_cl boneRot;
  if (bone >= 0 && GetBoneCurrentWorldSpaceTransformation(bone, muzzlePos, boneRot)) muzzleRot = boneRot.ToMatrix();

  SoundManager* sounds = SoundManager::GetInstance();
  sounds->PlaySFXSound((SFXTypes)weapon->m_iFirstSound, 1.0f, GetPosition(), 10.0f, 150.0f, false);

  // For a soldier target, melee damage goes only to the script's OnAttackHit; this path calls no
  // ReduceHitPoints. A ranged weapon hands everything to FireProjectile.
  if (weapon->m_bMelee) {
    if (target->IsOfType(SoldierEntity::GetClassTypeId())) {
      int damage = CalculateAttackStrength(target);
      if (IVScriptInstance* script = ScriptOf(this)) {
        if (script->HasFunction("OnAttackHit"))
          script->ExecuteFunctionArg("OnAttackHit", "*oi", (VisTypedEngineObject_cl*)target, damage);
      }
      if (damage == 0) return;
    } else if (target->IsOfType("BuildingBaseEntity")) {
      int damage = CalculateAttackStrength(target);
      target->SendMsg(201, damage);
      if (damage == 0) return;
    }
  } else {
    FireProjectile(muzzlePos, target);
  }

  if (!weapon->m_sMuzzleEffect.IsEmpty()) {
    if (VisParticleEffectFile_cl* file =
            VisParticleGroupManager_cl::GlobalManager().LoadFromFile(weapon->m_sMuzzleEffect.AsChar())) {
      VisVector_cl orientation = weapon->m_iId == 6 ? VisVector_cl(0, 0, 0) : EulerOf(muzzleRot);
      file->CreateParticleEffectInstance(muzzlePos, orientation);
    }
  }
  sounds->PlaySFXSound((SFXTypes)weapon->m_iSecondSound, 1.0f, muzzlePos, 10.0f, 150.0f, false);
}

// Draws ranged damage and adds the skills' ranged bonuses. HIT_CHANCE_BONUS sums here are times
// 100: a ranged hit chance of 50 with a sum of 0.1 hits when the roll is below 60.
void SoldierEntity::FireProjectile(const VisVector_cl& from, BaseEntity* target) {
  if (!target) return;
  Weapon* weapon = GetWeapon(m_iSelectedWeapon);
  int lo = GetMinAttackDamage(false), hi = GetMaxAttackDamage(false);
  int damage = MathTools::RandomInt(lo, Amounts::Add(hi, 1));
  HeroStats* hero = m_pParentUnit ? m_pParentUnit->GetHeroStats() : nullptr;
  float hitSum = 0.0f;
  if (hero) {
    for (const Skill& skill : hero->GetSkills()) {
      if (!skill.AppliesToUnit(m_pParentUnit)) continue;
      damage = Amounts::Add(damage, MathTools::SaturatedInt(skill.GetValue(Skill::RANGED_DAMAGE_BONUS)));
      hitSum += skill.GetValue(Skill::HIT_CHANCE_BONUS);
    }
  }
  const int rangedSkill = m_pStats ? m_pStats->m_CombatSkills.m_iRangedHitChance : 0;
  const bool hit = (int64_t)rangedSkill + MathTools::SaturatedInt(hitSum * 100.0f) > MathTools::RandomInt(100);
  if (!hit) damage = 0;
  // An area-effect shell is created even on a miss and then carries damage 0.
  if (weapon && weapon->m_bAreaEffect) {
    // Hit or miss, the shell flies and does its damage where it lands.
    const char* model = weapon->m_sProjectileModel.IsEmpty() ? "" : weapon->m_sProjectileModel.AsChar();
    VisBaseEntity_cl* made = Vision::Game.CreateEntity(kAreaEffectProjectileClass, from, model);
    if (!made || !made->IsOfType(AreaEffectProjectileEntity::GetClassTypeId())) return;
    auto* shell = static_cast<AreaEffectProjectileEntity*>(made);
    shell->SetDamage(damage);
    shell->SetProjectileType((ProjectileType)weapon->m_iProjectileType);
    shell->SetSpeed(kAreaEffectSpeed);
    shell->SetMaxHeight(kAreaEffectMaxHeight);
    shell->SetCastShadows(true);
    shell->SetTrail(weapon->m_sTrailEffect);
    shell->SetShooter(this);
    shell->SetTarget(target->GetPosition());
    return;
  }
  // A miss does nothing more. On a soldier target, a script with OnAttackHit takes the damage
  // instead of ReduceHitPoints.
  if (!hit) return;
  if (target->IsOfType(SoldierEntity::GetClassTypeId())) {
    IVScriptInstance* script = ScriptOf(this);
    if (script && script->HasFunction("OnAttackHit"))
      script->ExecuteFunctionArg("OnAttackHit", "*oi", (VisTypedEngineObject_cl*)target, damage);
    else
      static_cast<SoldierEntity*>(target)->ReduceHitPoints(damage, this);
  } else if (target->IsOfType("BuildingBaseEntity")) {
    target->SendMsg(201, damage);
  }
}

void SoldierEntity::ActivateHeroActiveSkill() {
  HeroStats* hero = m_pParentUnit ? m_pParentUnit->GetHeroStats() : nullptr;
  // Runs only when both the duration and the cooldown have run out.
  if (!hero || m_fActiveSkillDurationLeft > 0.0f || m_fActiveSkillCooldownLeft > 0.0f) return;
  hero->AddSkill(kActiveSkill);
  Skill& skill = hero->GetSkillByName(kActiveSkill);
  GUIManager::GetInstance()->ShowMessage(skill.m_sSecondText.AsChar(), 0.75f, 2.0f);
  m_fActiveSkillDuration = m_fActiveSkillDurationLeft = skill.GetValue(Skill::ACTIVE_SKILL_DURATION);
  float cooldown = skill.GetValue(Skill::ACTIVE_SKILL_COOLDOWN);
  // The amulet shortens the cooldown by its effect's fraction: 20 seconds with 0.25 become 15.
  if (IsArtifactActive(kArtifactAmulet)) cooldown *= 1.0f - ArtifactEffect(kArtifactAmulet);
  m_fActiveSkillCooldownLeft = m_fActiveSkillCooldown = cooldown;
  // An empty fifth text means no effect. Otherwise the previous effect is finished and the new one
  // is attached to the soldier.
  if (skill.m_sFifthText.IsEmpty()) return;
  if (VisParticleEffectFile_cl* file = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(skill.m_sFifthText.AsChar())) {
    FinishEffect(m_spActiveSkillEffect, true);
    m_spActiveSkillEffect = file->CreateParticleEffectInstance(GetPosition(), VisVector_cl(0, 0, 0));
    if (m_spActiveSkillEffect) m_spActiveSkillEffect->AttachToParent(this);
  }
}

// ---- looks ---------------------------------------------------------------------------------------

void SoldierEntity::TurnFaceTo(const VisVector_cl& point) {
  // The target is moved to the soldier's own height, so only the heading changes. The look-at
  // result is then combined with a 90-degree turn about z.
  VisVector_cl from = GetPosition();
  VisVector_cl to(point.x, point.y, from.z);
  VisMatrix3x3_cl look;
  VisMath_cl::MatrixLookAt(look, from, to, VisVector_cl(0, 0, 1));
  VisMatrix3x3_cl quarter;
  quarter.SetRotationAxis(VisVector_cl(0, 0, 1), 90.0f);
  SetRotationMatrix(look * quarter);
}

void SoldierEntity::LoadAnimation(const VString& file) {
  if (IsEditingOnly() || file.IsEmpty()) return;
  if (VDynamicMesh* mesh = GetMesh()) {
    VisAnimSequenceSet_cl* set = Vision::Animations.LoadAnimSequenceSet(file.AsChar());
    VisAnimSequenceSetCollection_cl* sets = mesh->GetSequenceSetCollection();
    // The collection is cleared even when the set fails to load, leaving the mesh with no
    // sequences.
    sets->Clear();
    if (set) sets->Add(set);
    std::string table = file.AsChar();
    // Builds the table path by replacing each "anim" with "vTransition". The search resumes 11
    // characters on, the length of "vTransition", so inserted text is not matched again. For
    // example, "anim\\a.anim" becomes "vTransition\\a.vTransition".
    for (size_t at = table.find("anim"); at != std::string::npos; at = table.find("anim", at + 11))
      table.replace(at, 4, "vTransition");
    // The table goes with the model's animations: a state machine component plays it.
    VTransitionTable_cl* transitions =
        Vision::File.Exists(table.c_str()) ? VTransitionTable_cl::LoadFromFile(table.c_str()) : nullptr;
    VTransitionStateMachine* machine = Components<VTransitionStateMachine>();
    // A machine is added only when a table was found and none exists. An existing machine is
    // initialized even when the table is null.
    if (transitions && !machine) {
      machine = new VTransitionStateMachine();
      if (!AddComponent(machine)) {
        delete machine;
        machine = nullptr;
      }
    }
    if (machine) machine->Init(transitions);
  }
  // The event names are registered even when the soldier has no mesh.
  for (const char* name : kEventNames) Vision::Animations.RegisterEvent(name);
}

VisSkeletalAnimControl_cl* SoldierEntity::StartAnimation(const char* name, bool loop, float speed, bool randomStart) {
  unsigned flags = (loop ? VANIMCTRL_LOOP : VANIMCTRL_PLAY_ONCE) | (randomStart ? (unsigned)VANIMCTRL_RANDOM_START : 0u);
  return VisAnimConfig_cl::StartSkeletalAnimation(this, name, flags, speed);
}

void SoldierEntity::StopWeaponTrail() { FinishEffect(m_spWeaponTrail, false); }

void SoldierEntity::HandleEvent(int eventId) {
  const char* name = Vision::Animations.GetEventString(eventId);
  if (!name) return;
  // Starting a trail first finishes the old one. The new trail hangs from a proxy on the
  // "weapon01" bone; keep holds a reference to the proxy until the call returns.
  if (std::strcmp(name, "trail_start") == 0) {
    Weapon* weapon = GetWeapon(m_iSelectedWeapon);
    if (!weapon || weapon->m_sTrailEffect.IsEmpty()) return;
    StopWeaponTrail();
    VSkeletalBoneProxyObject* proxy = new VSkeletalBoneProxyObject();
    VSmartPtr<VSkeletalBoneProxyObject> keep = proxy;
    proxy->AttachToEntityBone(this, "weapon01");
    if (VisParticleEffectFile_cl* file =
            VisParticleGroupManager_cl::GlobalManager().LoadFromFile(weapon->m_sTrailEffect.AsChar())) {
      m_spWeaponTrail = file->CreateParticleEffectInstance(GetPosition(), VisVector_cl(0, 0, 0));
      if (m_spWeaponTrail) {
        m_spWeaponTrail->AttachToParent(proxy);
        m_spWeaponTrail->SetLocalPosition(VisVector_cl(0, 0, 0));
      }
    }
  } else if (std::strcmp(name, "end") == 0) {
    StopWeaponTrail();
  }
}

// ---- effects --------------------------------------------------------------------------------------

void SoldierEntity::InitParticleEffects() {
  // The selection and hover files are loaded only if missing. Ghost units get one body flame;
  // BRINEMARK_SPECIAL gets two weapon flames from the same file. UpdateFlames then moves them
  // every frame.
  VisParticleGroupManager_cl& particles = VisParticleGroupManager_cl::GlobalManager();
  if (!m_spSelectionEffectFile) m_spSelectionEffectFile = particles.LoadFromFile(kSelectionEffect);
  if (!m_spMouseOverEffectFile) m_spMouseOverEffectFile = particles.LoadFromFile(kMouseOverEffect);
  if (m_bPlayerHero) m_spHeroGlowEffectFile = particles.LoadFromFile("Particles\\hero_glow01.xml");
  const int unitType = m_pParentUnit ? m_pParentUnit->GetUnitType() : 0;
  const VisVector_cl noRotation(0, 0, 0);
  if (unitType == GHOST_SOLDIER || unitType == GHOST_CAPTAIN) {
    m_spFlameEffectFile = particles.LoadFromFile(unitType == GHOST_SOLDIER ? "Particles\\ghost_flame.xml"
                                                                           : "Particles\\ghost_captain_flame.xml");
    if (m_spFlameEffectFile) m_spBodyFlame = m_spFlameEffectFile->CreateParticleEffectInstance(GetPosition(), noRotation);
  } else if (unitType == BRINEMARK_SPECIAL) {
    m_spFlameEffectFile = particles.LoadFromFile("Particles\\green_fist_flame.xml");
    if (m_spFlameEffectFile) {
      m_spWeaponFlame1 = m_spFlameEffectFile->CreateParticleEffectInstance(GetPosition(), noRotation);
      m_spWeaponFlame2 = m_spFlameEffectFile->CreateParticleEffectInstance(GetPosition(), noRotation);
    }
  }
}

void SoldierEntity::ShowSelectionEffect() {
  // The flag makes repeated calls no-ops until HideSelectionEffect clears it.
  if (m_bSelectionEffectShown) return;
  m_bSelectionEffectShown = true;
  if (!m_spSelectionEffectFile)
    m_spSelectionEffectFile = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(kSelectionEffect);
  if (!m_spSelectionEffect && m_spSelectionEffectFile) {
    m_spSelectionEffect = m_spSelectionEffectFile->CreateParticleEffectInstance(GetPosition(), VisVector_cl(0, 0, 0));
    if (m_spSelectionEffect) m_spSelectionEffect->SetPause(false);
  }
}

void SoldierEntity::HideSelectionEffect() {
  FinishEffect(m_spSelectionEffect, false);
  m_bSelectionEffectShown = false;
}

void SoldierEntity::ShowMouseHoverEffect(float seconds) {
  // A selected soldier shows no hover effect. Each call refreshes the timer, even when the effect
  // is already shown.
  if (m_bSelectionEffectShown) return;
  m_fMouseOverTimeLeft = seconds;
  if (m_bMouseOverEffectShown) return;
  m_bMouseOverEffectShown = true;
  if (!m_spMouseOverEffectFile)
    m_spMouseOverEffectFile = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(kMouseOverEffect);
  if (!m_spMouseOverEffect && m_spMouseOverEffectFile) {
    m_spMouseOverEffect = m_spMouseOverEffectFile->CreateParticleEffectInstance(GetPosition(), VisVector_cl(0, 0, 0));
    if (m_spMouseOverEffect) {
      const bool own = GetNation() == PlayerNationId();
      // Own soldiers get one colour and everyone else, allies included, the other.
      m_spMouseOverEffect->SetColor(own ? VColorRef(255, 187, 85, 255) : VColorRef(42, 42, 255, 255));
      m_spMouseOverEffect->SetPause(false);
    }
  }
}

// Also clears the timer, so ThinkFunction does not hide the effect a second time.
void SoldierEntity::HideMouseHoverEffect() {
  FinishEffect(m_spMouseOverEffect, true);
  m_bMouseOverEffectShown = false;
  m_fMouseOverTimeLeft = 0.0f;
}

// Drops the effect file references and finishes every instance hidden.
void SoldierEntity::RemoveEffects() {
  m_spSelectionEffectFile = nullptr;
  m_spMouseOverEffectFile = nullptr;
  m_spHeroGlowEffectFile = nullptr;
  m_spFlameEffectFile = nullptr;
  FinishEffect(m_spSelectionEffect, true);
  FinishEffect(m_spMouseOverEffect, true);
  FinishEffect(m_spActiveSkillEffect, true);
  FinishEffect(m_spWeaponTrail, true);
  FinishEffect(m_spBodyFlame, true);
  FinishEffect(m_spWeaponFlame1, true);
  FinishEffect(m_spWeaponFlame2, true);
}

// ---- physics ---------------------------------------------------------------------------------------

void SoldierEntity::InitCharacterController() {
  // A soldier never gets a second controller. The capsule is half the bounding box height when the
  // mesh has a valid box, otherwise 0.9.
  if (Components<vPhysXCharacterController>()) return;
  vPhysXCharacterController* controller = new vPhysXCharacterController();
  controller->SetCollisionGroup(22);
  controller->SetCollisionBitmask(22);
  if (vPhysXModule* physics = vPhysXModule::GetInstance()) physics->SetGroupCollisionFlag(3, 3, false);
  VisBoundingBox_cl box;
  GetBoundingBox(box);
  controller->m_fCapsuleHeight = HasMesh() && box.IsValid() ? box.GetSizeZ() * 0.5f : 0.9f;
  controller->m_fStepHeight = 0.15f;
  controller->m_fSlopeLimit = 50.0f;
  controller->m_fSkinWidth = 0.02f;
  controller->m_fCapsuleRadius = 0.3f;
  controller->m_vOffset = VisVector_cl(0, 0, 0);
  // A controller the entity refuses is disposed here.
  if (!AddComponent(controller)) controller->DisposeObject();
}

void SoldierEntity::DeInitCharacterController() {
  if (vPhysXCharacterController* controller = Components<vPhysXCharacterController>()) controller->DisposeObject();
}

// ---- directions ------------------------------------------------------------------------------------

bool SoldierEntity::IsEnemyOf(const SoldierEntity* other) const {
  // False when the soldier's own nation is unknown or other is null.
  Nation* nation = GameManager::GetInstance()->GetNation((unsigned)GetNation());
  return nation && other && nation->IsEnemy(other->GetNation());
}

// Returns the unit direction towards the average position of living enemies within range; a range
// of 0 or less counts every enemy. With enemies at (10,0) and (10,4) and the soldier at the
// origin, it points to (10,2), giving about (0.98,0.20). With no enemy it returns the soldier's
// local x axis.
VisVector_cl SoldierEntity::GetEnemyDirection(float range) {
  VisVector_cl sum(0, 0, 0);
  int count = 0;
  for (unsigned i = 0; i < ElementManagerGetSize(); ++i) {
    SoldierEntity* other = ElementManagerGet(i);
    if (!other || other == this || !other->IsAlive() || !IsEnemyOf(other)) continue;
    if (range > 0.0f && GetPosition().GetDistance(other->GetPosition()) > range) continue;
    sum += other->GetPosition();
    ++count;
  }
  if (count == 0) return GetRotationMatrix().GetColumn(0);
  VisVector_cl dir = sum / (float)count - GetPosition();
  if (dir.GetLength() != 0.0f) dir.Normalize();
  dir.w = 1.0f;
  return dir;
}

VisVector_cl SoldierEntity::GetFleeDirection(float range) {
  VisVector_cl away = -GetEnemyDirection(range);
  away.w = 1.0f;
  Navigation* navigation = GameManager::GetInstance()->GetNavigation();
  NavigationMap* map = navigation && navigation->HasMap() ? navigation->GetMap() : nullptr;
  if (!map) return away;
  VisVector_cl candidate = away;
  VisMatrix3x3_cl turn;
  // Turns of 0, -1, +2, -3, ... degrees, each from the last candidate.
  for (int step = 0;; ++step) {
    const int angle = step % 2 == 0 ? step : -step;
    if (angle > 360) break;
    turn.SetRotationAxis(VisVector_cl(0, 0, 1), (float)angle);
    candidate = turn * candidate;
    if (map->GetCellAt(GetPosition() + candidate * range) < NavigationMap::FIRST_BLOCKED_COST) {
      candidate.z = away.z;
      candidate.w = 1.0f;
      return candidate;
    }
  }
  return away;
}

// ---- allegiance and script -----------------------------------------------------------------------

void SoldierEntity::FollowPlayer() {
  // Leaves the old unit first. Without a player character the soldier ends with no parent but
  // keeps nation 1.
  if (m_pParentUnit) m_pParentUnit->MarkRemoved(this);
  SetNation(1);
  Player* player = RtsManager::GlobalManager().GetPlayer();
  UnitEntity* hero = player ? player->GetPlayerCharacter() : nullptr;
  m_pParentUnit = hero;
  if (!hero) return;
  hero->AddSoldier(this);
  hero->ClearFormation();
}

// Besides leaving the unit, the soldier is set to nation 0 and SetSave(0), its highlight is
// removed and its state returns to IdleState.
void SoldierEntity::StopFollowingPlayer() {
  UnitEntity* old = m_pParentUnit;
  if (old) old->MarkRemoved(this);
  SetNation(0);
  m_pParentUnit = nullptr;
  SetSave(0);
  if (old) old->ClearFormation();
  if (VEntityHighlightManager::HasInstance()) VEntityHighlightManager::GetInstance()->RemoveUnitHighlight(this);
  if (m_pStateMachine) m_pStateMachine->ChangeState(IdleState::GetInstance());
}

bool SoldierEntity::SetAIScript(const char* file) {
  VScriptResourceManager* manager = Vision::GetScriptManager();
  if (!manager || !file) return false;
  IVScriptInstance* script = manager->CreateScriptInstanceFromFile(file, this);
  if (!script) return false;
  manager->SetScriptInstance(this, script);
  // The name is recorded only after the instance has been created and attached.
  m_sScriptName = file;
  // The script sets its soldier up once attached (the stand-in's script manager runs
  // no "OnCreate" of its own when a script joins an object).
  if (script->HasFunction("OnCreate")) script->ExecuteFunctionArg("OnCreate", "*");
  return true;
}

void SoldierEntity::RemoveAIScript() {
  if (IsEditingOnly()) return;
  if (VScriptResourceManager* manager = Vision::GetScriptManager()) manager->RemoveScriptInstance(this);
}

// ---- saved forms --------------------------------------------------------------------------------

void SoldierEntity::SaveToTemplate(SoldierEntityTemplate* templ) {
  if (!templ) return;
  templ->TakeFieldsFrom(*this);
  const char* model = GetMesh() ? GetMeshFileName() : nullptr;
  // Drops one leading backslash, or a leading slash not followed by a backslash:
  // "\\Models\\a.model" becomes "Models\\a.model".
  if (model && (model[0] == '\\' || (model[0] == '/' && model[1] != '\\'))) ++model;
  templ->m_sModelFile = model;
  templ->m_sKey = GetEntityKey();
  templ->m_vPosition = GetPosition();
  templ->m_vOrientation = GetOrientation();
  templ->m_sEntityParams = SaveGameManagerProto::GetInstance()->GetEntityParameters(this);
}

void SoldierEntity::Serialize(VArchive& ar) {
  // The animation config is detached while BaseEntity saves and put back afterwards. The block
  // after it holds the target, the state type and the weapon ids.
  if (ar.IsSaving()) {
    // The animation configuration is not part of the saved soldier.
    VSmartPtr<VisAnimConfig_cl> config = GetAnimConfig();
    if (config) SetAnimConfig(nullptr);
    BaseEntity::Serialize(ar);
    if (config) SetAnimConfig(config);
    SaveGameManagerProto::BeginBlock(ar, kSoldierVersion);
    ar << m_vTargetPosition << (int)m_eStateType << (int)m_weapons.size();
    for (const Weapon& weapon : m_weapons) ar << weapon.m_iId;
    SaveGameManagerProto::EndBlock(ar);
    return;
  }
  BaseEntity::Serialize(ar);
  SavedBlockReader block(ar, "SoldierEntity", kSoldierVersion);
  if (!block.IsOpen()) return;
  // Values are read into locals and take effect only after End succeeds.
  VisVector_cl target = m_vTargetPosition;
  int type = (int)m_eStateType;
  std::vector<int> weaponIds;
  if (block.Has(2)) ar >> target >> type;
  if (block.Has(3)) {
    int count = 0;
    if (!ArchiveLimits::ReadCount(ar, count, 4)) {
      block.Fail();
      return;
    }
    weaponIds.assign((size_t)count, 0);
    for (int& id : weaponIds) ar >> id;
  }
  if (!block.End()) return;
  m_vTargetPosition = target;
  // A damaged block may hold any number: the enumeration cannot.
  m_eStateType = type >= STATE_NONE && type <= STATE_DIZZY ? (StateType)type : STATE_NONE;
  GameManager* gm = GameManager::GetInstance();
  // Weapons are looked up by id in the GameManager and appended to m_weapons. The soldier's unique
  // id is registered there as well.
  for (int id : weaponIds) m_weapons.push_back(gm->GetWeapon(id));
  gm->AddUniqueID(GetUniqueID());
}

void SoldierEntity::ChangeTexture(const char* file) {
  VDynamicMesh* mesh = GetMesh();
  if (!mesh) return;
  VTextureObject* texture = Vision::TextureManager.Load2DTextureFromFile(file);
  if (!texture) return;
  // The custom texture set is created once, sized to the mesh's surfaces. Only surface 0 receives
  // the new texture.
  if (!GetCustomTextureSet()) SetCustomTextureSet(new VisSurfaceTextureSet_cl(mesh->GetSurfaceCount()));
  GetCustomTextureSet()->SetTexture(0, texture);
}
