// The "SoldierEntity" script class: the methods soldier scripts drive their soldier
// with, each a thin layer over the soldier, its statistics, its state machine or its
// components, and the searches over all soldiers.
#include "entities/SoldierEntity.h"

#include "components/InfantryMovementComponent.h"
#include "components/InfantryPathComponent.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/RtsManager.h"
#include "core/ScriptArgs.h"
#include "core/ScriptBindings.h"
#include "entities/FSM/DizzyState.h"
#include "entities/FSM/State_Attack.h"
#include "entities/FSM/State_Idle.h"
#include "entities/FSM/State_Walk.h"
#include "entities/SoldierStats.h"
#include "entities/UnitEntity.h"

#include "util/ComponentSetup.h"
#include "util/MathTools.h"

#include "engine/Vision.h"

using namespace ScriptArgs;

namespace {

// The messages handed to the argument checks when a script passes something of the wrong type at
// that position.
const char* const kExpectSoldier = "Expected native object of type SoldierEntity*";
const char* const kExpectEntity = "Expected native object of type BaseEntity*";
const char* const kExpectString = "Expected const char*";
const char* const kExpectPath = "Expected native object of type VisPath_cl*";

// Argument 1 is the soldier a method is called on; a second soldier argument, such as a target or
// an attacker, is read through the same check with another index.
SoldierEntity* CheckSoldier(lua_State* L, int idx = 1) {
  return CheckNativeObject<SoldierEntity>(L, idx, &SoldierEntity_info, kExpectSoldier);
}

BaseEntity* CheckEntity(lua_State* L, int idx) {
  return CheckNativeObject<BaseEntity>(L, idx, &BaseEntity_info, kExpectEntity);
}

// ---- searches over all soldiers -----------------------------------------------------------

// The nearest other live soldier that passes the filter; range < 0 means unlimited.
template <class Filter>
int PushClosest(lua_State* L, SoldierEntity* self, float range, Filter filter) {
  // Distances are compared squared, so the limit is squared too: range 10 gives a bound of 100, a
  // soldier 9 away (81) qualifies and one 11 away (121) does not; any negative range gives 1e24,
  // which in practice means no limit.
  float best = range < 0.0f ? 1e24f : range * range;
  SoldierEntity* found = nullptr;
  for (unsigned i = 0; i < SoldierEntity::ElementManagerGetSize(); ++i) {
    SoldierEntity* other = SoldierEntity::ElementManagerGet(i);
    // The filter runs only for live soldiers other than the caller, so filters may rely on the
    // candidate being alive.
    if (!other || other == self || !other->IsAlive() || !filter(other)) continue;
    float d = self->GetPosition().GetDistanceSqr(other->GetPosition());
    // The strict comparison keeps the earlier soldier in the element manager's order when two are
    // equally near, and excludes a soldier exactly at the range.
    if (d < best) {
      best = d;
      found = other;
    }
  }
  // Returning zero results leaves the script with nil when no soldier qualified.
  if (!found) return 0;
  return PushObject(L, found);
}

// The last other live soldier with stats within range that passes the filter.
template <class Filter>
int PushWeakest(lua_State* L, SoldierEntity* self, float range, Filter filter) {
  // Squared as in PushClosest, but there is no unlimited case here, so each caller supplies a
  // large default range instead.
  const float bound = range * range;
  SoldierEntity* found = nullptr;
  for (unsigned i = 0; i < SoldierEntity::ElementManagerGetSize(); ++i) {
    SoldierEntity* other = SoldierEntity::ElementManagerGet(i);
    if (!other || other == self || !other->IsAlive() || !other->GetStats() || !filter(other)) continue;
    // Every match overwrites the previous one, so the result is decided by the element manager's
    // order, not by comparing hit points or distance.
    if (self->GetPosition().GetDistanceSqr(other->GetPosition()) < bound) found = other;
  }
  if (!found) return 0;
  return PushObject(L, found);
}

int GetClosestSoldier(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  // Without a second argument the range is -1, which PushClosest treats as unlimited.
  return PushClosest(L, s, OptFloat(L, 2, -1.0f), [](SoldierEntity*) { return true; });
}

int GetClosestSoldierFromNation(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  int nation = CheckInt(L, 2);
  // The nation is captured by reference; this is safe only because the lambda is used within this
  // call.
  return PushClosest(L, s, OptFloat(L, 3, -1.0f), [&](SoldierEntity* o) { return o->GetNation() == nation; });
}

int GetClosestEnemySoldier(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  // Enemies hidden by the invisibility potion are skipped, so scripts can't find the hidden hero
  // through this search.
  return PushClosest(L, s, OptFloat(L, 2, -1.0f),
                     [&](SoldierEntity* o) { return s->IsEnemyOf(o) && !o->IsHiddenByPotion(); });
}

int GetWeakestEnemySoldier(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  // With the default range the squared bound is about 1e14; enemies whose current hit points are
  // 999999999 or more are never chosen.
  return PushWeakest(L, s, OptFloat(L, 2, 9999999.0f), [&](SoldierEntity* o) {
    return s->IsEnemyOf(o) && o->GetStats()->m_Hitpoints.GetCurrent() < 999999999;
  });
}

int GetWeakestSoldierFromNation(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  int nation = CheckInt(L, 2);
  // Only wounded soldiers of the nation qualify: current hit points strictly below the maximum, so
  // a soldier at full health is never returned.
  return PushWeakest(L, s, OptFloat(L, 3, 9999999.0f), [&](SoldierEntity* o) {
    const Hitpoints& hp = o->GetStats()->m_Hitpoints;
    return o->GetNation() == nation && hp.GetCurrent() < hp.GetMaximum();
  });
}

int GetClosestSoldierOfName(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  const char* name = CheckString(L, 2, kExpectString);
  // The name is turned into a VString once, outside the search, and each candidate's entity key is
  // compared with it.
  VString wanted(name);
  return PushClosest(L, s, OptFloat(L, 3, -1.0f), [&](SoldierEntity* o) { return wanted == o->GetEntityKey(); });
}

// ---- life and allegiance -------------------------------------------------------------------

int FollowPlayer(lua_State* L) {
  CheckSoldier(L)->FollowPlayer();
  return 0;
}

int StopFollowingPlayer(lua_State* L) {
  CheckSoldier(L)->StopFollowingPlayer();
  return 0;
}

int KillSoldier(lua_State* L) {
  CheckSoldier(L)->KillSoldier();
  return 0;
}

int IsAlive(lua_State* L) { return PushBool(L, CheckSoldier(L)->IsAlive()); }

int SetUnKillable(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  // Only the integer 1 turns the flag on; 0, 2 or any other value turns it off.
  s->SetUnKillable(CheckInt(L, 2) == 1);
  return 0;
}

int SetNation(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  s->SetNation(CheckInt(L, 2));
  return 0;
}

int IsEnemyMethod(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  SoldierEntity* other = CheckSoldier(L, 2);
  return PushBool(L, s->IsEnemyOf(other));
}

int Delete(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  s->Delete();
  // Delete can already mark the soldier removed through its unit; Remove runs only when it has
  // not, so the soldier is not removed twice.
  if (!s->IsMarkedRemoved()) s->Remove();
  return 0;
}

int SetAIScript(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  const char* script = CheckString(L, 2, kExpectString);
  // A name that IsDataFile rejects never reaches the soldier, and the current script stays
  // attached.
  if (IsDataFile(script, "SoldierEntity:SetAIScript")) s->SetAIScript(script);
  return 0;
}

int RemoveAIScript(lua_State* L) {
  CheckSoldier(L)->RemoveAIScript();
  return 0;
}

int IsSelected(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  Player* player = RtsManager::GlobalManager().GetPlayer();
  bool selected = false;
  // A soldier with no unit, or a game with no player, always reports false.
  if (s->GetParentUnit() && player) {
    // The player's selection holds units, so a soldier counts as selected when his unit is any one
    // of the selected entries.
    for (int i = 0; i < player->GetNumSelected(); ++i) selected |= player->GetSelectionAt(i) == s->GetParentUnit();
  }
  return PushBool(L, selected);
}

int AlertUnit(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  BaseEntity* attacker = CheckEntity(L, 2);
  UnitEntity* unit = s->GetParentUnit();
  if (!unit) return 0;
  // A copy: a script may change the unit while it is alerted.
  std::vector<SoldierEntity*> soldiers = unit->GetSoldiers();
  for (SoldierEntity* other : soldiers) {
    // The alerting soldier and dead comrades are skipped.
    if (other == s || !other->IsAlive()) continue;
    IVScriptInstance* script = Vision::GetScriptManager()->GetScriptInstance(other);
    // Only comrades whose valid script defines "OnFriendUnderAttack" are told; the attacker is
    // passed as that function's single argument.
    if (script && script->IsValid() && script->HasFunction("OnFriendUnderAttack"))
      script->ExecuteFunctionArg("OnFriendUnderAttack", "*o", (VisTypedEngineObject_cl*)attacker);
  }
  return 0;
}

int GetUnitType(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  // A soldier without a unit reports type 0.
  return PushInt(L, s->GetParentUnit() ? s->GetParentUnit()->GetUnitType() : 0);
}

int SetUnitType(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  int type = CheckInt(L, 2);
  // The type belongs to the unit, so setting it through one soldier changes it for every soldier
  // of that unit.
  if (s->GetParentUnit()) s->GetParentUnit()->SetUnitType(type);
  return 0;
}

// ---- hit points and combat values -------------------------------------------------------------

int GetHitPoints(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  // The count is stored as an integer and handed to the script as a float; a soldier without stats
  // reports 0.
  return PushFloat(L, s->GetStats() ? (float)s->GetStats()->m_Hitpoints.GetCurrent() : 0.0f);
}

int GetHitPointsMax(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  return PushFloat(L, s->GetStats() ? (float)s->GetStats()->m_Hitpoints.GetMaximum() : 0.0f);
}

int SetHitPointsMax(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  int value = CheckInt(L, 2);
  if (s->GetStats()) s->GetStats()->m_Hitpoints.SetMaximum(value);
  return 0;
}

int SetHitPoints(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  int value = CheckInt(L, 2);
  if (!s->GetStats()) return 0;
  Hitpoints& hp = s->GetStats()->m_Hitpoints;
  // The value is clamped to the range from 0 to the maximum: with a maximum of 100, 150 stores 100
  // and -5 stores 0. It is written directly and does not pass through ReduceHitPoints.
  hp.SetCurrent(std::min(std::max(value, 0), hp.GetMaximum()));
  return 0;
}

int ResetHitpoints(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  // Nothing happens without stats or when the maximum is negative.
  if (s->GetStats() && s->GetStats()->m_Hitpoints.GetMaximum() >= 0) s->ResetHitpoints();
  return 0;
}

int SetArmor(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  int armour = CheckInt(L, 2);
  // The third argument is optional; -1 is forwarded to SetArmor when it is omitted.
  int maximum = OptInt(L, 3, -1);
  if (!s->GetStats() || s->GetStats()->m_Hitpoints.GetMaximum() < 0) return 0;
  s->GetStats()->m_Hitpoints.SetArmor(armour, maximum);
  return 0;
}

int ReduceHitPoints(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  int damage = CheckInt(L, 2);
  // The attacker must also be a soldier, unlike Attack's target, which may be any entity.
  SoldierEntity* attacker = CheckSoldier(L, 3);
  s->ReduceHitPoints(damage, attacker);
  return 0;
}

// Sets the minimum (or maximum) damages and attack delay; a negative second-set value
// takes the first set's.
template <bool Maximum>
int SetCombatValues(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  int melee = CheckInt(L, 2);
  int ranged = CheckInt(L, 3);
  float delay = CheckFloat(L, 4);
  int secondMelee = OptInt(L, 5, -1);
  int secondRanged = OptInt(L, 6, -1);
  if (!s->GetStats()) return 0;
  CombatSkills& c = s->GetStats()->m_CombatSkills;
  // With melee 5, ranged 8 and no fifth or sixth argument, the second weapon set also gets 5 and
  // 8.
  if (secondMelee < 0) secondMelee = melee;
  if (secondRanged < 0) secondRanged = ranged;
  // The template argument fixes the branch, so the two registered functions write disjoint fields:
  // the maxima with the longest delay, or the minima with the shortest.
  if (Maximum) {
    c.m_iMeleeMaxDamage = melee;
    c.m_iRangedMaxDamage = ranged;
    c.m_fAttackIntervalMax = delay;
    c.m_iSecondMeleeMaxDamage = secondMelee;
    c.m_iSecondRangedMaxDamage = secondRanged;
  } else {
    c.m_iMeleeMinDamage = melee;
    c.m_iRangedMinDamage = ranged;
    c.m_fAttackIntervalMin = delay;
    c.m_iSecondMeleeMinDamage = secondMelee;
    c.m_iSecondRangedMinDamage = secondRanged;
  }
  return 0;
}

// The field is a pointer-to-member template argument, so one function is generated for each skill
// that the table registers.
template <int CombatSkills::*Field>
int SetSkillValue(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  // An omitted value sets the skill to 50.
  int value = OptInt(L, 2, 50);
  if (s->GetStats()) s->GetStats()->m_CombatSkills.*Field = value;
  return 0;
}

int SetViewRange(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  float range = CheckFloat(L, 2);
  if (s->GetStats()) s->GetStats()->m_CombatSkills.m_fViewRange = range;
  return 0;
}

int GetViewRange(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  return PushFloat(L, s->GetStats() ? s->GetStats()->m_CombatSkills.m_fViewRange : 0.0f);
}

int GetAttackDelay(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  if (!s->GetStats()) return PushFloat(L, 0.0f);
  const CombatSkills& c = s->GetStats()->m_CombatSkills;
  const float r = MathTools::RandomFloat();
  // A random fraction r interpolates between the shortest and longest delay: with 1 and 3 seconds
  // and r 0.25, the result is 1.5.
  return PushFloat(L, c.m_fAttackIntervalMin + r * (c.m_fAttackIntervalMax - c.m_fAttackIntervalMin));
}

int CalculateAttackStrength(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  // The target must be a soldier here, although the soldier's method accepts any entity.
  SoldierEntity* target = CheckSoldier(L, 2);
  return PushInt(L, s->CalculateAttackStrength(target));
}

int Attack(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  BaseEntity* target = CheckEntity(L, 2);
  // Without a third argument the muzzle is 0, so the strike or shot comes from the weapon-1 bone.
  s->Attack(target, OptInt(L, 3, 0));
  return 0;
}

// ---- weapons -----------------------------------------------------------------------------------

int AddWeapon(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  int id = CheckInt(L, 2);
  // The soldier keeps its own copy of the table's record, so its cool-down runs apart from the
  // table's.
  s->AddWeapon(GameManager::GetInstance()->GetWeapon(id));
  return 0;
}

int GetWeaponCount(lua_State* L) { return PushInt(L, CheckSoldier(L)->GetWeaponCount()); }

int SelectWeapon(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  s->SelectWeapon(CheckInt(L, 2));
  return 0;
}

// The script's choice picks like the soldier does: a weapon off its cool-down.
int SelectRandomWeapon(lua_State* L) {
  CheckSoldier(L)->SelectRandomWeapon();
  return 0;
}

// ---- states, movement and looks ---------------------------------------------------------------------

int CreateStateMachine(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  int type = OptInt(L, 2, -1);
  // An omitted type, or -1, gives STATE_IDLE; any other integer is cast to a StateType without a
  // check.
  s->CreateStateMachine(type == -1 ? STATE_IDLE : (StateType)type);
  return 0;
}

int ChangeState(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  int state = CheckInt(L, 2);
  float seconds = OptFloat(L, 3, -999.0f);
  StateMachine<SoldierEntity>* machine = s->GetStateMachine();
  if (!machine) return 0;
  // The machine's follow-up state is the fallback, so an id other than idle, walk or attack
  // switches to that state.
  State<SoldierEntity>* next = machine->GetFollowUpState();
  if (state == STATE_IDLE) next = State_Idle::GetInstance();
  if (state == STATE_WALK) next = State_Walk::GetInstance();
  if (state == STATE_ATTACK) next = State_Attack::GetInstance();
  // Without a third argument, -999 is passed as the duration.
  machine->ChangeState(next, seconds);
  return 0;
}

int GetState(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  // Reports 0 when there is no machine; otherwise it reports the stored state type.
  return PushInt(L, s->GetStateMachine() ? (int)s->GetStateType() : 0);
}

int DisableControls(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  float seconds = OptFloat(L, 2, 1.0f);
  // The soldier goes into DizzyState for the given seconds, 1 by default; without a state machine
  // nothing happens.
  if (s->GetStateMachine()) s->GetStateMachine()->ChangeState(DizzyState::GetInstance(), seconds);
  return 0;
}

int SetSpeed(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  s->SetSpeed(CheckFloat(L, 2));
  return 0;
}

int GetSpeed(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  // Nothing is returned unless the soldier has both a movement component and stats, although the
  // value itself comes from the stats.
  if (!s->GetMovementComponent() || !s->GetStats()) return 0;
  return PushFloat(L, s->GetStats()->m_fSpeed);
}

int SetAnimSpeed(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  float speed = OptFloat(L, 2, 1.0f);
  VisAnimConfig_cl* config = s->GetAnimConfig();
  // Nothing changes without an animation configuration or a skeletal control on it; an omitted
  // speed resets playback to 1.
  if (VisSkeletalAnimControl_cl* control = config ? config->GetSkeletalAnimControl() : nullptr) control->SetSpeed(speed);
  return 0;
}

int LoadAnimation(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  const char* file = CheckString(L, 2, kExpectString);
  if (IsDataFile(file, "SoldierEntity:LoadAnimation")) s->LoadAnimation(VString(file));
  return 0;
}

int ChangeTexture(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  const char* texture = CheckString(L, 2, kExpectString);
  if (IsDataFile(texture, "SoldierEntity:ChangeTexture")) s->ChangeTexture(texture);
  return 0;
}

int TurnTo(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  s->TurnFaceTo(CheckVector(L, 2));
  return 0;
}

int GetEnemyDirection(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  // The default range of -1 takes every living enemy into account.
  return PushVector(L, s->GetEnemyDirection(OptFloat(L, 2, -1.0f)));
}

int GetFleeDirection(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  return PushVector(L, s->GetFleeDirection(CheckFloat(L, 2)));
}

// ---- paths ------------------------------------------------------------------------------------------

InfantryPathComponent* PathOf(SoldierEntity* s) { return ComponentSetup::TakeOrAdd<InfantryPathComponent>(s); }

// Commands that set a route take the path component or add one, so a soldier without one gains it;
// IsFollowingPath and ClearPath only look it up and do nothing, or report false, when it is
// missing.
int FollowPathName(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  const char* name = CheckString(L, 2, kExpectString);
  if (InfantryPathComponent* path = PathOf(s)) path->FollowPath(name);
  return 0;
}

int FollowPath(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  // The route must be a native VisPath_cl object; FollowPathName takes a path's name instead.
  VisPath_cl* route = CheckNativeObject<VisPath_cl>(L, 2, &VisPath_cl_info, kExpectPath);
  if (InfantryPathComponent* path = PathOf(s)) path->FollowPath(route);
  return 0;
}

int IsFollowingPath(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  InfantryPathComponent* path = s->GetPathComponent();
  // A soldier without a path component reports false.
  return PushBool(L, path && path->IsFollowingPath());
}

int MakePathTo(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  VisVector_cl target = CheckVector(L, 2);
  // Notification is on unless the script passes false.
  bool notify = OptBool(L, 3, true);
  if (InfantryPathComponent* path = PathOf(s)) path->MakePathTo(target, notify);
  return 0;
}

int ClearPath(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  if (InfantryPathComponent* path = s->GetPathComponent()) path->ClearPath();
  return 0;
}

int AddWaypoint(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  VisVector_cl point = CheckVector(L, 2);
  // Without a third argument the waypoint is added without navigation.
  bool useNavigation = OptBool(L, 3, false);
  if (InfantryPathComponent* path = PathOf(s)) path->AddWaypoint(point, useNavigation);
  return 0;
}

int FollowNearestPath(lua_State* L) {
  SoldierEntity* s = CheckSoldier(L);
  if (InfantryPathComponent* path = PathOf(s)) path->FollowNearestPath();
  return 0;
}

// Script method names mapped to their functions; ResetHitpoints is registered under both
// spellings, and the null pair ends the table as luaL_Reg arrays require.
const luaL_Reg SoldierEntity_methods[] = {
    {"FollowPlayer", FollowPlayer},
    {"StopFollowingPlayer", StopFollowingPlayer},
    {"KillSoldier", KillSoldier},
    {"LoadAnimation", LoadAnimation},
    {"FollowPathName", FollowPathName},
    {"FollowPath", FollowPath},
    {"IsFollowingPath", IsFollowingPath},
    {"ChangeTexture", ChangeTexture},
    {"SetMinCombatValues", SetCombatValues<false>},
    {"SetMaxCombatValues", SetCombatValues<true>},
    {"GetHitPoints", GetHitPoints},
    {"GetHitPointsMax", GetHitPointsMax},
    {"SetHitPointsMax", SetHitPointsMax},
    {"SetHitPoints", SetHitPoints},
    {"ResetHitpoints", ResetHitpoints},
    {"ResetHitPoints", ResetHitpoints},
    {"SetMeleeSkill", SetSkillValue<&CombatSkills::m_iMeleeHitChance>},
    {"SetRangedSkill", SetSkillValue<&CombatSkills::m_iRangedHitChance>},
    {"SetExperienceValue", SetSkillValue<&CombatSkills::m_iExperienceValue>},
    {"SetArmor", SetArmor},
    {"DisableControls", DisableControls},
    {"SetAnimSpeed", SetAnimSpeed},
    {"SetViewRange", SetViewRange},
    {"GetViewRange", GetViewRange},
    {"GetAttackDelay", GetAttackDelay},
    {"CreateStateMachine", CreateStateMachine},
    {"ChangeState", ChangeState},
    {"GetState", GetState},
    {"GetClosestSoldier", GetClosestSoldier},
    {"GetClosestSoldierFromNation", GetClosestSoldierFromNation},
    {"GetClosestEnemySoldier", GetClosestEnemySoldier},
    {"GetWeakestEnemySoldier", GetWeakestEnemySoldier},
    {"GetWeakestSoldierFromNation", GetWeakestSoldierFromNation},
    {"GetClosestSoldierOfName", GetClosestSoldierOfName},
    {"GetEnemyDirection", GetEnemyDirection},
    {"GetFleeDirection", GetFleeDirection},
    {"IsEnemy", IsEnemyMethod},
    {"MakePathTo", MakePathTo},
    {"ClearPath", ClearPath},
    {"AddWaypoint", AddWaypoint},
    {"FollowNearestPath", FollowNearestPath},
    {"CalculateAttackStrength", CalculateAttackStrength},
    {"ReduceHitPoints", ReduceHitPoints},
    {"IsAlive", IsAlive},
    {"Attack", Attack},
    {"AlertUnit", AlertUnit},
    {"TurnTo", TurnTo},
    {"SetAIScript", SetAIScript},
    {"IsSelected", IsSelected},
    {"AddWeapon", AddWeapon},
    {"GetWeaponCount", GetWeaponCount},
    {"SelectWeapon", SelectWeapon},
    {"SelectRandomWeapon", SelectRandomWeapon},
    {"SetSpeed", SetSpeed},
    {"GetSpeed", GetSpeed},
    {"GetUnitType", GetUnitType},
    {"SetUnitType", SetUnitType},
    {"SetUnKillable", SetUnKillable},
    {"RemoveAIScript", RemoveAIScript},
    {"Delete", Delete},
    {"SetNation", SetNation},
    {nullptr, nullptr},
};

}  // namespace

// Names the script class "SoldierEntity", gives BaseEntity_info as its parent and attaches the
// method table above.
NativeClassInfo SoldierEntity_info = {"SoldierEntity", &BaseEntity_info, SoldierEntity_methods};
