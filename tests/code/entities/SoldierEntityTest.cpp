// The soldier: hit points and damage, death, melee strength with the skill damage
// factor, weapons, the think function, messages and the saved block.
#include "SoldierFixture.h"

#include "components/CarryComponent.h"
#include "components/DestructableBuildingComponent.h"
#include "components/UnitContainerComponent.h"
#include "components/HealthBarComponent.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/RtsManager.h"
#include "entities/FSM/DieState.h"
#include "entities/FSM/IdleState.h"
#include "entities/FSM/State_Attack.h"
#include "entities/FSM/WalkState.h"
#include "entities/BuildingBaseEntity.h"
#include "entities/CollectableEntity.h"
#include "entities/HeroStats.h"
#include "entities/Nation.h"
#include "entities/SoldierEntityTemplate.h"
#include "entities/UnitEntity.h"

#include "support/ArchiveRoundTrip.h"
#include "support/DdsFile.h"
#include "support/LogCapture.h"
#include "util/ComponentSetup.h"
#include "util/Navigation.h"
#include "util/NavigationMap.h"

#include "engine/core/TriggerBoxEntity.h"
#include "engine/core/VisParticleEffect.h"
#include "engine/core/VisParticleEffectFile.h"
#include "engine/core/VisParticleGroupManager.h"
#include "engine/core/VisWorld.h"
#include "engine/physics/vPhysXModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace archive_test;

namespace {

class SoldierEntityTest : public SoldierFixture {
 protected:
  // Creates a unit entity at the origin in the given nation; the default 2 is the enemy nation in
  // MakeNations' layout.
  UnitEntity* MakeUnit(int nation = 2) {
    auto* unit = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(0, 0, 0)));
    unit->SetNation(nation);
    return unit;
  }
  // Nations 0 to 2, in slots of their ids: the player's (1) and 2 are enemies.
  static void MakeNations() {
    GameManager* game = GameManager::GetInstance();
    // Nations are reset first so only the three made here exist afterwards.
    game->ResetNations();
    auto* neutral = new Nation(0, "Neutral");
    auto* player = new Nation(1, "Player");
    auto* enemy = new Nation(2, "Enemy");
    player->AddEnemy(2);
    enemy->AddEnemy(1);
    for (Nation* n : {neutral, player, enemy}) game->AddNation(n);
  }
  // On land, the player's character unit with the hero's own figure in it.
  UnitEntity* MakePlayersHeroUnit() {
    // The RTS manager is set up and the location set to 1 before the unit keyed PlayerCharacter is
    // announced; EndLand undoes the setup.
    RtsManager::GlobalManager().OneTimeInit();
    GameManager::GetInstance()->SetLocation(1);
    auto* unit = new UnitEntity();
    unit->SetEntityKey("PlayerCharacter");
    unit->SetNation(1);
    BaseEntityDataObject created(&GameManager::Callbacks.OnUnitCreated, unit);
    // Announcing the unit through OnUnitCreated is how the player takes it as its character, which
    // the next check demands.
    GameManager::Callbacks.OnUnitCreated.TriggerCallbacks(&created);
    EXPECT_EQ(RtsManager::GlobalManager().GetPlayer()->GetPlayerCharacter(), unit);
    SoldierEntity* figure = MakeSoldier(VisVector_cl(0, 0, 0));
    figure->SetNation(1);
    unit->AddSoldier(figure);
    return unit;
  }
  static void EndLand() {
    // All entities are removed before OneTimeDeInit, undoing MakePlayersHeroUnit.
    Vision::Game.RemoveAllEntities();
    RtsManager::GlobalManager().OneTimeDeInit();
  }
  static bool Leads(const UnitEntity* unit, const SoldierEntity* soldier) {
    // A linear search over the unit's soldier list.
    const std::vector<SoldierEntity*>& all = unit->GetSoldiers();
    return std::find(all.begin(), all.end(), soldier) != all.end();
  }
  // Reads a global number of the soldier's script.
  static int ScriptInt(SoldierEntity* soldier, const char* name) {
    // v starts at -1, which is returned if GetScriptValue leaves it unchanged.
    int v = -1;
    soldier->GetScriptValue(name, v);
    return v;
  }
};

// ---- hit points and death -------------------------------------------------------------------

TEST_F(SoldierEntityTest, ASoldierMadeWithoutStatisticsGetsAnUntrackedRecordAndCannotBeHurt) {
  UnitEntity* unit = MakeUnit();
  // A soldier made by the game manager without statistics is expected to get a record with maximum
  // -1, one NPC record in the session and a template id equal to its own nonzero unique id.
  SoldierEntity* soldier = GameManager::GetInstance()->CreateSoldier(unit);
  ASSERT_NE(soldier, nullptr);
  ASSERT_NE(soldier->GetStats(), nullptr);
  EXPECT_EQ(soldier->GetStats()->m_Hitpoints.GetMaximum(), -1);
  EXPECT_EQ(GameSessionManager::GetInstance()->GetNPCCharacterCount(), 1) << "the campaign keeps its record";
  EXPECT_EQ(soldier->GetStats()->GetTemplate()->m_iUniqueID, soldier->GetUniqueID());
  EXPECT_NE(soldier->GetUniqueID(), 0);

  // Hits of any size leave the untracked record at -1 and the soldier alive.
  for (int hit : {40, 1000, 1000000}) soldier->ReduceHitPoints(hit, nullptr);
  EXPECT_TRUE(soldier->IsAlive());
  EXPECT_EQ(soldier->GetStats()->m_Hitpoints.GetCurrent(), -1) << "held at the untracked maximum";
  EXPECT_EQ(soldier->GetParentUnit(), unit);
  // A null unit gives no soldier.
  EXPECT_EQ(GameManager::GetInstance()->CreateSoldier(nullptr), nullptr);
}

TEST_F(SoldierEntityTest, DamageRules) {
  // The script counts OnTakeHit calls in the global hits, read back through ScriptInt.
  const char* kScript = "hits = 0\nfunction OnTakeHit(self, attacker) hits = hits + 1 end\n";
  struct Case {
    const char* what;
    int damage;
    int startHp;
    bool dead, god, unkillable;
    int hpAfter, scriptCalls;
    bool barShown;
  };
  // Read by column: a plain hit takes 100 to 70; negative damage heals; a dead soldier or one at 0
  // is left alone without script call or bar; god mode keeps the hit points but still calls the
  // script and shows the bar; unkillable does neither.
  const Case cases[] = {
      {"a hit", 30, 100, false, false, false, 70, 1, true},
      {"healing stops at the maximum", -50, 80, false, false, false, 100, 1, true},
      {"a dead soldier", 30, 100, true, false, false, 100, 0, false},
      {"no hit points left", 30, 0, false, false, false, 0, 0, false},
      {"god mode", 30, 100, false, true, false, 100, 1, true},
      {"unkillable", 30, 100, false, false, true, 100, 0, false},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh soldier, so a bar or script count from an earlier case cannot leak
    // in.
    SoldierEntity* soldier = MakeSoldier();
    GiveScript(soldier, kScript);
    soldier->GetStats()->m_Hitpoints.SetCurrent(c.startHp);
    if (c.dead) soldier->SetStateType(STATE_DEAD);
    soldier->SetGodMode(c.god);
    soldier->SetUnKillable(c.unkillable);
    soldier->ReduceHitPoints(c.damage, nullptr);
    EXPECT_EQ(soldier->GetStats()->m_Hitpoints.GetCurrent(), c.hpAfter) << c.what;
    EXPECT_EQ(ScriptInt(soldier, "hits"), c.scriptCalls) << c.what;
    HealthBarComponent* bar = soldier->Components<HealthBarComponent>();
    EXPECT_EQ(bar != nullptr, c.barShown) << c.what;
  }
  // Without a record nothing happens at all.
  SoldierEntity* bare = MakeSoldier(VisVector_cl(0, 0, 0), true, false);
  bare->ReduceHitPoints(30, nullptr);
  EXPECT_EQ(bare->Components<HealthBarComponent>(), nullptr);
}

TEST_F(SoldierEntityTest, ALethalHitKillsTheSoldierOnce) {
  // LogCapture collects log lines so each death can be counted by its message.
  LogCapture deaths;
  UnitEntity* unit = MakeUnit();
  SoldierEntity* soldier = MakeSoldier();
  soldier->CommonInit();
  unit->AddSoldier(soldier);
  soldier->SetParentUnit(unit);
  soldier->CreateStateMachine(STATE_IDLE);

  // 150 exceeds the hit points: the test expects hit points 0, the parent unit cleared, DieState
  // current and the soldier only marked removed in the unit until its next think.
  soldier->ReduceHitPoints(150, nullptr);
  EXPECT_EQ(deaths.Matching("SoldierEntity::KillSoldier() Dying.").size(), 1u);
  EXPECT_FALSE(soldier->IsAlive());
  EXPECT_EQ(soldier->GetStats()->m_Hitpoints.GetCurrent(), 0);
  EXPECT_EQ(soldier->GetParentUnit(), nullptr);
  EXPECT_EQ(Current(soldier), DieState::GetInstance()) << "message 160 through the global state";
  EXPECT_EQ(soldier->GetStateType(), STATE_DEAD);
  EXPECT_EQ(Playing(soldier), "Die") << "no ragdoll could be built";
  EXPECT_TRUE(unit->IsSoldierMarkedRemoved(soldier));
  unit->ThinkFunction();
  EXPECT_EQ(unit->GetNumSoldiers(), 0) << "the unit's next think takes it out";

  // A second KillSoldier and a later hit on the dead soldier must not log another death; "Dying."
  // matches the same log line.
  soldier->KillSoldier();
  soldier->ReduceHitPoints(10, nullptr);
  EXPECT_EQ(deaths.Matching("Dying.").size(), 1u);

  // A soldier without a state machine still dies.
  SoldierEntity* plain = MakeSoldier();
  plain->CommonInit();
  plain->KillSoldier();
  EXPECT_FALSE(plain->IsAlive());
  EXPECT_EQ(deaths.Matching("Dying.").size(), 2u);
}

// The dead leave the escape area's count: a unit whose only man inside fell is no
// longer inside (its loot is not delivered from wherever the others stand).
TEST_F(SoldierEntityTest, ASoldierWhoDiesInTheEscapeAreaLeavesItsCount) {
  // The trigger box keyed EscapeArea carries a UnitContainerComponent that tracks soldiers inside
  // by unit.
  auto* area = static_cast<TriggerBoxEntity_cl*>(Vision::Game.CreateEntity("TriggerBoxEntity_cl", VisVector_cl(0, 0, 0)));
  area->SetEntityKey("EscapeArea");
  auto* container = new UnitContainerComponent();
  ASSERT_TRUE(area->AddComponent(container));
  UnitEntity* unit = MakeUnit(1);
  SoldierEntity* inside = MakeSoldier(VisVector_cl(1, 1, 0));
  SoldierEntity* afar = MakeSoldier(VisVector_cl(90, 0, 0));
  for (SoldierEntity* s : {inside, afar}) {
    s->CommonInit();
    unit->AddSoldier(s);
    s->SetParentUnit(unit);
    // Both soldiers must be observed by triggers before any death, so the later checks show a
    // change.
    ASSERT_TRUE(s->IsObservedByTriggers());
  }
  // Only inside is added to the container, so the unit counts as inside through him alone.
  ASSERT_TRUE(container->AddSoldier(inside));
  ASSERT_EQ(container->GetUnitsInside(), std::vector<UnitEntity*>{unit});

  inside->KillSoldier();
  EXPECT_FALSE(container->IsSoldierInside(inside));
  EXPECT_EQ(container->GetUnitCount(unit), 0);
  EXPECT_TRUE(container->GetUnitsInside().empty());
  EXPECT_FALSE(inside->IsObservedByTriggers());
  EXPECT_EQ(inside->GetComponentByName("OnObjectEnter"), nullptr) << "his trigger links are undone";
  EXPECT_TRUE(afar->IsObservedByTriggers()) << "the living stay watched";

  // One who dies outside stays watched: only the container's members are let go.
  afar->KillSoldier();
  EXPECT_TRUE(afar->IsObservedByTriggers());
  // The observed list is copied first, so removing entries does not disturb the walk over it.
  for (VisBaseEntity_cl* e : std::vector<VisBaseEntity_cl*>(TriggerBoxEntity_cl::GetObservedEntities()))
    TriggerBoxEntity_cl::RemoveObservedEntity(e);
}

// ---- melee strength ---------------------------------------------------------------------------------

// Skills come from the game script: "GetSkill" names a skill with its damage factor.
const char* const kFactorSkills =
    "function GetSkillInfo() end\n"
    "function GetSkill(name, group)\n"
    "  local factor = tonumber(string.sub(name, 7))\n"
    "  return name, 'c', 't', 'i', '', 0, 1, 0, 0, 0, 0, 0, factor, 0, 0, 0, 0, 0, 0, 0\n"
    "end\n";

TEST_F(SoldierEntityTest, MeleeStrengthRollsHitsAndSubtractsArmour) {
  SoldierEntity* attacker = MakeSoldier();
  SoldierEntity* victim = MakeSoldier(VisVector_cl(1, 0, 0));
  CombatSkills& skills = attacker->GetStats()->m_CombatSkills;
  skills.m_iMeleeMinDamage = 10;
  skills.m_iMeleeMaxDamage = 20;
  victim->GetStats()->m_Hitpoints.SetArmor(5, -1);
  // With fixed random every draw is the lowest; SetTestRandReturnMax switches draws to the
  // highest.
  MathTools::SetUseFixedRandom(true);

  skills.m_iMeleeHitChance = 60;
  // Worked: the lowest roll hits a 60% blow, damage is the minimum 10, less armour 5 gives 5.
  EXPECT_EQ(attacker->CalculateAttackStrength(victim), 10 - 5) << "lowest roll hits, lowest damage";
  MathTools::SetTestRandReturnMax(true);
  EXPECT_EQ(attacker->CalculateAttackStrength(victim), 1) << "roll 99 misses a 60% blow";
  skills.m_iMeleeHitChance = 100;
  EXPECT_EQ(attacker->CalculateAttackStrength(victim), 20 - 5) << "roll 99 against 100%, highest damage";
  victim->GetStats()->m_Hitpoints.SetArmor(30, 50);
  EXPECT_EQ(attacker->CalculateAttackStrength(victim), 1) << "armour above the damage";
  // With hit chance 0 even the lowest roll misses, and a miss counts as 1.
  skills.m_iMeleeHitChance = 0;
  MathTools::SetTestRandReturnMax(false);
  EXPECT_EQ(attacker->CalculateAttackStrength(victim), 1) << "a miss";
  EXPECT_EQ(attacker->CalculateAttackStrength(nullptr), 1);
}

TEST_F(SoldierEntityTest, ASoldierCarryingLootStrikesAtHalfDamageBeforeArmour) {
  SoldierEntity* attacker = MakeSoldier();
  SoldierEntity* victim = MakeSoldier(VisVector_cl(1, 0, 0));
  CombatSkills& skills = attacker->GetStats()->m_CombatSkills;
  skills.m_iMeleeMinDamage = 15;
  skills.m_iMeleeMaxDamage = 15;
  skills.m_iMeleeHitChance = 100;
  victim->GetStats()->m_Hitpoints.SetArmor(2, -1);
  MathTools::SetUseFixedRandom(true);
  // The carry component is added empty, so the first blow is at full damage.
  auto* carry = ComponentSetup::AddNew<CarryComponent>(attacker);
  ASSERT_NE(carry, nullptr);
  EXPECT_EQ(attacker->CalculateAttackStrength(victim), 15 - 2) << "nothing carried";
  CollectableEntity* loot = new CollectableEntity();
  carry->SetCarryItem(loot);
  // Halved in integer division before armour: 15 / 2 = 7, less 2 gives 5.
  EXPECT_EQ(attacker->CalculateAttackStrength(victim), 15 / 2 - 2);
  carry->SetCarryItem(nullptr);
}

// The damage factors of the unit's skills are summed and scale both bounds once as a
// float; a sum of 0 or less counts as 1.
TEST_F(SoldierEntityTest, SkillDamageFactorsScaleTheDamageOnce) {
  // The script reads the factor from the skill name after its first six characters: "factor0.5"
  // gives 0.5.
  Write("scripts/Game.lua", kFactorSkills);
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  scripts->SetGameScript(scripts->CreateScriptInstanceFromFile("scripts/Game.lua"));
  MathTools::SetUseFixedRandom(true);
  struct Case {
    std::vector<const char*> skills;
    int damage;
  };
  // Worked: 0.5 + 0.5 = 1 leaves 10; 2 + 3 = 5 gives 50; a sum of -2 counts as 1 and leaves 10.
  const Case cases[] = {
      {{}, 10},
      {{"factor0.5"}, 5},
      {{"factor0.5", "factor0.5"}, 10},
      {{"factor0.25", "factor0.5"}, 8},  // 10 x 0.75 = 7.5, rounded
      {{"factor2", "factor3"}, 50},
      {{"factor-2"}, 10},
  };
  for (const Case& c : cases) {
    UnitEntity* unit = MakeUnit();
    // hero is a local whose address the unit holds; it is cleared from the unit at the end of each
    // pass, before hero goes out of scope.
    HeroStats hero;
    for (const char* name : c.skills) hero.AddSkill(name);
    ASSERT_EQ(hero.GetSkillCount(), (int)c.skills.size());
    unit->SetHeroStats(&hero);
    SoldierEntity* attacker = MakeSoldier();
    attacker->SetParentUnit(unit);
    // Only the minimum is set: with every draw the lowest, the roll is that minimum, 10.
    attacker->GetStats()->m_CombatSkills.m_iMeleeMinDamage = 10;
    attacker->GetStats()->m_CombatSkills.m_iMeleeHitChance = 100;
    SoldierEntity* victim = MakeSoldier(VisVector_cl(1, 0, 0));
    victim->GetStats()->m_Hitpoints.SetArmor(0, -1);
    EXPECT_EQ(attacker->CalculateAttackStrength(victim), c.damage) << c.skills.size() << " skills";
    unit->SetHeroStats(nullptr);
    attacker->SetParentUnit(nullptr);
  }
}

// A blow on a building: a damage roll of the melee range plus the matching skills'
// bonus, less the building's armour, at least 1; no hit roll. Without hit points
// of its own the building takes 1.
TEST_F(SoldierEntityTest, MeleeStrengthOnABuildingRollsDamageLessItsArmour) {
  SoldierEntity* attacker = MakeSoldier();
  CombatSkills& skills = attacker->GetStats()->m_CombatSkills;
  skills.m_iMeleeMinDamage = 10;
  skills.m_iMeleeMaxDamage = 20;
  // A hit chance of 0 would miss every blow on a soldier; on a building no hit roll is made, so
  // damage still lands.
  skills.m_iMeleeHitChance = 0;
  auto* building =
      static_cast<BuildingBaseEntity*>(Vision::Game.CreateEntity("BuildingBaseEntity", VisVector_cl(3, 0, 0)));
  // This building gets no DestructableBuildingComponent, so it has no hit points of its own and
  // takes 1.
  auto* bare = static_cast<BuildingBaseEntity*>(Vision::Game.CreateEntity("BuildingBaseEntity", VisVector_cl(9, 0, 0)));
  auto* walls = new DestructableBuildingComponent();
  walls->SetDropItems(0);
  ASSERT_TRUE(building->AddComponent(walls));
  MathTools::SetUseFixedRandom(true);
  const struct {
    bool highest;
    int armour, strength;
  } cases[] = {{false, 3, 10 - 3}, {true, 3, 20 - 3}, {true, 0, 20}, {true, 25, 1}};
  for (const auto& c : cases) {
    MathTools::SetTestRandReturnMax(c.highest);
    walls->SetArmorValue(c.armour);
    EXPECT_EQ(attacker->CalculateAttackStrength(building), c.strength) << c.highest << " " << c.armour;
  }
  EXPECT_EQ(attacker->CalculateAttackStrength(bare), 1);

  // A hero unit's skills add their melee damage bonus.
  Write("scripts/Game.lua",
        "function GetSkillInfo() end\n"
        "function GetSkill(name, group)\n"
        "  return name, 'c', 't', 'i', '', 0, 1, 4.7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\n"
        "end\n");
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  // Both skills give the 4.7 bonus; truncated one at a time they add 4 + 4, where truncating their
  // 9.4 sum would give 9.
  scripts->SetGameScript(scripts->CreateScriptInstanceFromFile("scripts/Game.lua"));
  UnitEntity* unit = MakeUnit();
  HeroStats hero;
  hero.AddSkill("sharp");
  hero.AddSkill("sharper");
  unit->SetHeroStats(&hero);
  attacker->SetParentUnit(unit);
  walls->SetArmorValue(3);
  EXPECT_EQ(attacker->CalculateAttackStrength(building), 20 + 4 + 4 - 3) << "each bonus truncated";
  // The hero pointer is cleared before hero goes out of scope.
  unit->SetHeroStats(nullptr);
  attacker->SetParentUnit(nullptr);
}

// ---- weapons ------------------------------------------------------------------------------------------

TEST_F(SoldierEntityTest, WeaponSelection) {
  SoldierEntity* soldier = MakeSoldier();
  // Without weapons the random pick leaves the selection at -1.
  soldier->SelectRandomWeapon();
  EXPECT_EQ(soldier->GetSelectedWeapon(), -1) << "no weapons";
  Weapon cutlass, pistol;
  cutlass.m_iId = 1;
  pistol.m_iId = 3;
  soldier->AddWeapon(cutlass);
  // With one weapon the random pick can only be index 0.
  soldier->SelectRandomWeapon();
  EXPECT_EQ(soldier->GetSelectedWeapon(), 0);
  soldier->AddWeapon(pistol);
  soldier->SelectWeapon(5);
  EXPECT_EQ(soldier->GetSelectedWeapon(), 0) << "beyond the list";
  soldier->SelectWeapon(1);
  EXPECT_EQ(soldier->GetSelectedWeapon(), 1);
  // Below the list is none, as a soldier starts.
  for (int none : {-1, -5}) {
    soldier->SelectWeapon(none);
    EXPECT_EQ(soldier->GetSelectedWeapon(), -1);
  }

  // Every draw picks the last weapon; while it cools down the 101st draw ends with weapon 0.
  MathTools::SetUseFixedRandom(true);
  MathTools::SetTestRandReturnMax(true);
  soldier->GetWeapon(1)->m_fCoolDownLeft = 0.5f;
  soldier->SelectRandomWeapon();
  EXPECT_EQ(soldier->GetSelectedWeapon(), 0);
  // Cool-downs run with the think function, clamped at 0, and stand still while paused.
  PauseManager::GetInstance()->SetGamePause(true);
  // While paused the think leaves the cool-down at 0.5.
  soldier->ThinkFunction();
  EXPECT_FLOAT_EQ(soldier->GetWeapon(1)->m_fCoolDownLeft, 0.5f);
  PauseManager::GetInstance()->SetGamePause(false);
  soldier->ThinkFunction();
  soldier->ThinkFunction();
  soldier->ThinkFunction();
  // The three unpaused thinks are expected to use up the 0.5 seconds, the last held at 0 rather
  // than going below.
  EXPECT_EQ(soldier->GetWeapon(1)->m_fCoolDownLeft, 0.0f);
  soldier->SelectRandomWeapon();
  // With draws at the maximum and weapon 1 ready, weapon 1 is picked.
  EXPECT_EQ(soldier->GetSelectedWeapon(), 1);

  // Damage ranges follow the weapon set: the second set for weapon 1.
  CombatSkills& c = soldier->GetStats()->m_CombatSkills;
  // Weapon 1 is selected, so the second set is read: melee minimum 30, ranged maximum 40; after
  // selecting 0 the first set is read again.
  c.m_iSecondMeleeMinDamage = 30;
  c.m_iSecondRangedMaxDamage = 40;
  EXPECT_EQ(soldier->GetMinAttackDamage(true), 30);
  EXPECT_EQ(soldier->GetMaxAttackDamage(false), 40);
  soldier->SelectWeapon(0);
  EXPECT_EQ(soldier->GetMinAttackDamage(true), c.m_iMeleeMinDamage);
}

TEST_F(SoldierEntityTest, AttackNeedsATargetAndASelectedWeapon) {
  SoldierEntity* soldier = MakeSoldier();
  SoldierEntity* enemy = MakeSoldier(VisVector_cl(0, 3, 0));
  GiveScript(soldier, "blows = 0\nfunction OnAttackHit(self, target, damage) blows = blows + 1 end\n");
  Weapon cutlass;
  cutlass.m_bMelee = true;
  cutlass.m_fCoolDown = 1.5f;
  soldier->AddWeapon(cutlass);
  // The weapon is added but not selected, so the selection is still the starting -1 and the attack
  // does nothing.
  soldier->Attack(enemy, 0);
  EXPECT_EQ(ScriptInt(soldier, "blows"), 0) << "weapon -1: nothing happens";
  soldier->SelectWeapon(0);
  soldier->Attack(nullptr, 0);
  // A null target does nothing; the real one gives one OnAttackHit call and puts the weapon's full
  // cool-down of 1.5 in place.
  soldier->Attack(enemy, 0);
  EXPECT_EQ(ScriptInt(soldier, "blows"), 1);
  EXPECT_EQ(soldier->GetWeapon(0)->m_fCoolDownLeft, 1.5f);
  // The soldier faces the target: its facing is its local -y axis.
  VisVector_cl facing = -soldier->GetRotationMatrix().GetColumn(1);
  // The enemy stands at (0, 3, 0) from the origin, so facing it means facing +y.
  EXPECT_TRUE(facing.IsEqual(VisVector_cl(0, 1, 0), 1e-4f));

  // The weapon put away again: no blow, and the weapon does not cool down.
  soldier->GetWeapon(0)->m_fCoolDownLeft = 0.0f;
  // The cool-down is zeroed first so any cool-down after the attack would show.
  soldier->SelectWeapon(-1);
  soldier->Attack(enemy, 0);
  EXPECT_EQ(ScriptInt(soldier, "blows"), 1);
  EXPECT_EQ(soldier->GetWeapon(0)->m_fCoolDownLeft, 0.0f);
}

TEST_F(SoldierEntityTest, APlayerHeroWhoAttacksEndsTheInvisibilityPotionOnly) {
  const int kInvisibilityPotion = 33, kGhostPotion = 32;
  SoldierEntity* soldier = MakeSoldier();
  SoldierEntity* enemy = MakeSoldier(VisVector_cl(0, 3, 0));
  Weapon cutlass;
  cutlass.m_bMelee = true;
  soldier->AddWeapon(cutlass);
  soldier->SelectWeapon(0);
  ArtifactManager* artifacts = ArtifactManager::GetInstance();
  artifacts->ActivatePotion(kInvisibilityPotion, 30.0f, 1.0f);
  soldier->Attack(enemy, 0);
  EXPECT_TRUE(artifacts->IsActive(kInvisibilityPotion)) << "not the player's hero";

  // Once marked as the player's hero, the next attack ends the invisibility potion, whose effect
  // value then reads 1.0.
  soldier->MarkAsPlayerHero(true);
  soldier->Attack(enemy, 0);
  EXPECT_FALSE(artifacts->IsActive(kInvisibilityPotion));
  EXPECT_FLOAT_EQ(artifacts->GetEffect(kInvisibilityPotion), 1.0f);
  artifacts->ActivatePotion(kGhostPotion, 30.0f, 0.5f);
  soldier->Attack(enemy, 0);
  EXPECT_TRUE(artifacts->IsActive(kGhostPotion)) << "other potions run on";
}

// ---- think ---------------------------------------------------------------------------------------------

TEST_F(SoldierEntityTest, AHeroSoldiersFirstThinkDropsTheActiveSkill) {
  Write("scripts/Game.lua", "function GetSkill(name, group) return name, 'c', 't', 'i', '', 0, 1 end\n");
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  scripts->SetGameScript(scripts->CreateScriptInstanceFromFile("scripts/Game.lua"));
  HeroStats hero;
  hero.AddSkill("active_skill");
  ASSERT_TRUE(hero.HasSkill("active_skill"));
  UnitEntity* unit = MakeUnit();
  unit->SetHeroStats(&hero);
  SoldierEntity* soldier = MakeSoldier();
  soldier->SetParentUnit(unit);
  // A soldier in a hero unit is expected to remove active_skill from the hero on its first think
  // and to have no active skill time left.
  soldier->ThinkFunction();
  EXPECT_FALSE(hero.HasSkill("active_skill"));
  EXPECT_EQ(soldier->GetActiveSkillDurationLeft(), 0.0f);
  // The unit link and hero pointer are cleared before hero goes out of scope.
  soldier->SetParentUnit(nullptr);
  unit->SetHeroStats(nullptr);
}

// A skill used again as soon as it allows ends the effect of its last use first.
TEST_F(SoldierEntityTest, AnActiveSkillUsedAgainEndsItsLastEffect) {
  std::filesystem::create_directories(m_dir / "Particles");
  Write("Particles/skill.xml", "<particles><layer name=\"glow\" rate=\"6\"/></particles>");
  // GetSkill's fifth value names the skill's particle file, written just above.
  Write("scripts/Game.lua", "function GetSkill(name, group) return name, 'c', 't', 'i', 'Particles/skill.xml', 0 end\n");
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  scripts->SetGameScript(scripts->CreateScriptInstanceFromFile("scripts/Game.lua"));
  HeroStats hero;
  UnitEntity* unit = MakeUnit();
  unit->SetHeroStats(&hero);
  SoldierEntity* soldier = MakeSoldier();
  soldier->SetParentUnit(unit);
  // Counts only the unfinished effects made from skill.xml, so an effect ended by the second use
  // no longer counts.
  auto running = []() {
    int n = 0;
    VisParticleGroupManager_cl& particles = VisParticleGroupManager_cl::GlobalManager();
    for (int i = 0; i < particles.GetEffectCount(); ++i) {
      VisParticleEffect_cl* e = particles.GetEffect(i);
      if (e->GetSourceEffect() && std::string(e->GetSourceEffect()->GetFilename()) == "Particles/skill.xml" &&
          !e->IsFinished())
        ++n;
    }
    return n;
  };
  soldier->ActivateHeroActiveSkill();
  ASSERT_EQ(running(), 1);
  soldier->ActivateHeroActiveSkill();  // no duration, no cool-down: allowed at once
  // Still one running: the first use's effect has ended while the second's runs.
  EXPECT_EQ(running(), 1);
  soldier->SetParentUnit(nullptr);
  unit->SetHeroStats(nullptr);
}

// A physics object that only moves its owner.
class FakePhysics : public IVisPhysicsObject_cl {
 public:
  // Position reads and writes go straight to the owner, cast to VisObject3D_cl; the rotation and
  // velocity calls do nothing.
  void SetPosition(const VisVector_cl& p) override { static_cast<VisObject3D_cl*>(GetOwner())->SetPosition(p); }
  VisVector_cl GetPosition() const override { return static_cast<VisObject3D_cl*>(GetOwner())->GetPosition(); }
  void SetRotation(const VisVector_cl&) override {}
  VisVector_cl GetRotation() const override { return VisVector_cl(0, 0, 0); }
  void SetRotationMatrix(const VisMatrix3x3_cl&) override {}
  VisMatrix3x3_cl GetRotationMatrix() const override { return VisMatrix3x3_cl(); }
  void SetVelocity(const VisVector_cl&) override {}
  VisVector_cl GetVelocity() const override { return VisVector_cl(0, 0, 0); }
  void IncMotionDelta(const VisVector_cl&) override {}
};

// The selection and mouse-over rings lie on the ground at the soldier's feet: on a
// ramp they lie in the ramp's plane.
TEST_F(SoldierEntityTest, SelectionAndMouseOverRingsFollowTheSlope) {
  // z = 0.5 x: rising 1 in 2 along x.
  ASSERT_TRUE(Vision::World.SetHeightFieldTerrain(VisVector_cl(-20, -20, -10), 40, 40, 2, 2, {0, 20, 0, 20}));
  // Sets up the physics module and RTS manager on construction and undoes them in reverse on
  // destruction, so a failed ASSERT still clears the terrain and module.
  struct LandOn {
    LandOn() {
      vPhysXModule::SetInstance(&module);
      RtsManager::GlobalManager().OneTimeInit();
    }
    ~LandOn() {
      RtsManager::GlobalManager().OneTimeDeInit();
      vPhysXModule::SetInstance(nullptr);
      Vision::World.ClearTerrain();
    }
    // The module is registered by address, so SetInstance(nullptr) in the destructor runs before
    // this member is destroyed.
    vPhysXModule module;
  } land;
  // The bundled ring effects.
  ASSERT_TRUE(Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data"));
  SoldierEntity* selected = MakeSoldier(VisVector_cl(0, 0, 0));
  // On the ramp z = 0.5 x, x = 4 gives z = 2, so both soldiers stand on the ground, the other at z
  // 0.
  SoldierEntity* hovered = MakeSoldier(VisVector_cl(4, 2, 2));
  VisParticleGroupManager_cl& particles = VisParticleGroupManager_cl::GlobalManager();
  const int before = particles.GetEffectCount();
  selected->ShowSelectionEffect();
  hovered->ShowMouseHoverEffect(5.0f);
  ASSERT_EQ(particles.GetEffectCount(), before + 2);
  // The ramp's normal is (-0.5, 0, 1) before normalizing.
  VisVector_cl normal(-0.5f, 0.0f, 1.0f);
  normal.Normalize();
  for (int i = 0; i < 2; ++i) {
    SoldierEntity* soldier = i == 0 ? selected : hovered;
    // The think places the ring; the two rings are read by index in the order they were shown.
    soldier->ThinkFunction();
    VisParticleEffect_cl* ring = particles.GetEffect(before + i);
    EXPECT_NE(std::string(ring->GetSourceEffect()->GetFilename()).find(i == 0 ? "selection" : "mouseover"),
              std::string::npos);
    EXPECT_TRUE(ring->GetPosition().IsEqual(soldier->GetPosition(), 1e-4f));
    // The ring's plane is the ramp's: its own z axis lies along the normal.
    const VisVector_cl axis = ring->GetRotationMatrix().GetColumn(2);
    // The absolute dot product is 1 when the ring's z axis is parallel to the normal, pointing
    // either way.
    EXPECT_NEAR(std::fabs(axis.x * normal.x + axis.y * normal.y + axis.z * normal.z), 1.0f, 1e-4f) << i;
  }
}

TEST_F(SoldierEntityTest, AFallingSoldierIsPutBackAboveTheSamePoint) {
  LogCapture log;
  // The test expects the soldier, start at z -100.5, put back at the same x and y with z 100.
  SoldierEntity* soldier = MakeSoldier(VisVector_cl(7, -3, -100.5f));
  FakePhysics* physics = new FakePhysics();
  ASSERT_TRUE(soldier->AddComponent(physics));
  // The fake physics object passes the think's SetPosition on to the soldier.
  soldier->SetPhysicsObject(physics);
  soldier->ThinkFunction();
  EXPECT_TRUE(soldier->GetPosition() == VisVector_cl(7, -3, 100));
  EXPECT_TRUE(log.Contains("SoldierEntity::ThinkFunction() Saved from falling."));
  soldier->SetPhysicsObject(nullptr);
}

// ---- messages --------------------------------------------------------------------------------------------

TEST_F(SoldierEntityTest, AnimationEventsReachTheStatesTriggersDoNot) {
  SoldierEntity* soldier = MakeSoldier();
  soldier->LoadAnimation("no_such.anim");  // registers the event names
  GiveScript(soldier, "begun = 0\nfunction OnAttackBegin(self, second) begun = begun + 1 end\n");
  soldier->CreateStateMachine(STATE_IDLE);
  soldier->GetStateMachine()->SetCurrentState(State_Attack::GetInstance());
  const int attack = Vision::Animations.GetEventID("attack");
  ASSERT_NE(attack, 0);
  // The trigger message carries the attack event id yet must not reach the attack state; the
  // animation event message must, calling OnAttackBegin once.
  soldier->SendMsg(VIS_MSG_TRIGGER, attack, 0);
  EXPECT_EQ(ScriptInt(soldier, "begun"), 0);
  soldier->SendMsg(VIS_MSG_ANIMATION_EVENT, attack, 0);
  EXPECT_EQ(ScriptInt(soldier, "begun"), 1);

  // The weapon trail starts on "trail_start" and stops on "end", not on "trail_end".
  std::filesystem::create_directories(m_dir / "Particles");
  Write("Particles/trail.xml", "<particles><layer name=\"streak\" rate=\"10\" lifetime=\"0.3\"/></particles>");
  Weapon sword;
  sword.m_sTrailEffect = "Particles\\trail.xml";
  soldier->AddWeapon(sword);
  soldier->SelectWeapon(0);
  VisParticleGroupManager_cl& particles = VisParticleGroupManager_cl::GlobalManager();
  const int before = particles.GetEffectCount();
  soldier->HandleEvent(Vision::Animations.GetEventID("trail_start"));
  ASSERT_EQ(particles.GetEffectCount(), before + 1);
  // The trail is the newest effect, at the old count's index.
  VisParticleEffect_cl* trail = particles.GetEffect(before);
  soldier->HandleEvent(Vision::Animations.GetEventID("trail_end"));
  EXPECT_FALSE(trail->IsFinished());
  soldier->HandleEvent(Vision::Animations.GetEventID("end"));
  EXPECT_TRUE(trail->IsFinished());
}

// ---- saved block -------------------------------------------------------------------------------------------

TEST_F(SoldierEntityTest, SavedBlockRoundTripsAndReadsVersion2) {
  GameManager* gm = GameManager::GetInstance();
  Weapon club;
  club.m_iId = 2;
  club.m_fCoolDown = 1.6f;
  gm->AddWeapon(club);
  SoldierEntity* original = MakeSoldier();
  // After loading, the next unique id is 901, one past the loaded 900.
  original->SetUniqueID(900);
  original->SetTargetPosition(VisVector_cl(3, 4, 5, 1));
  original->SetStateType(STATE_WALK);
  original->AddWeapon(gm->GetWeapon(2));
  SoldierEntity* fresh = MakeSoldier();
  ASSERT_TRUE(RoundTripSerialize(*original, *fresh));
  // The fourth component set to 1 is not compared: the loaded target is checked against x, y and
  // z.
  EXPECT_TRUE(fresh->GetTargetPosition() == VisVector_cl(3, 4, 5));
  EXPECT_EQ(fresh->GetStateType(), STATE_WALK);
  ASSERT_EQ(fresh->GetWeaponCount(), 1);
  EXPECT_EQ(fresh->GetWeapon(0)->m_fCoolDown, 1.6f);
  EXPECT_EQ(gm->GetNextUniqueID(), 901);

  // Version 2: target and state, no weapons.
  Bytes base = SaveBytes([&](VArchive& ar) { original->BaseEntity::Serialize(ar); });
  // The version 2 block is built by hand after the base entity's bytes: the "ARCH" tag, version
  // byte 2, four floats of which the first three come back as the target, the state as an int,
  // then "EOA".
  ByteWriter v2;
  for (uint8_t b : base) v2.U8(b);
  v2.Str("ARCH").U8(2).F32(9).F32(8).F32(7).F32(1).I32(STATE_ATTACK).Str("EOA");
  SoldierEntity* old = MakeSoldier();
  ASSERT_TRUE(LoadBytes(v2, [&](VArchive& ar) { old->Serialize(ar); }));
  EXPECT_TRUE(old->GetTargetPosition() == VisVector_cl(9, 8, 7));
  EXPECT_EQ(old->GetStateType(), STATE_ATTACK);
  EXPECT_EQ(old->GetWeaponCount(), 0);

  // A state number the game does not know reads as no state.
  ByteWriter odd;
  for (uint8_t b : base) odd.U8(b);
  odd.Str("ARCH").U8(2).F32(0).F32(0).F32(0).F32(1).I32(-33554432).Str("EOA");
  SoldierEntity* damaged = MakeSoldier();
  // The soldier is set to walk first so STATE_NONE after loading shows the read replaced it.
  damaged->SetStateType(STATE_WALK);
  ASSERT_TRUE(LoadBytes(odd, [&](VArchive& ar) { damaged->Serialize(ar); }));
  EXPECT_EQ(damaged->GetStateType(), STATE_NONE);
}

TEST_F(SoldierEntityTest, TemplatesCarryTheSoldierAndMakeItAgain) {
  GameManager* gm = GameManager::GetInstance();
  Weapon pistol;
  pistol.m_iId = 3;
  gm->AddWeapon(pistol);
  SoldierEntity* soldier = MakeSoldier(VisVector_cl(4, 5, 0));
  soldier->SetNation(3);
  soldier->SetEntityKey("Gunner");
  soldier->AddWeapon(gm->GetWeapon(3));
  SoldierEntityTemplate templ;
  soldier->SaveToTemplate(&templ);
  EXPECT_NE(templ.m_iUniqueID, 0) << "a soldier without an id takes one";
  EXPECT_EQ(templ.m_iUniqueID, soldier->GetUniqueID());
  EXPECT_EQ(templ.m_sKey, "Gunner");
  EXPECT_EQ(templ.m_weaponIds, std::vector<int>{3});
  EXPECT_EQ(templ.m_iNation, 3);

  // The template alone must give a SoldierEntity at the saved position with its nation and weapon.
  VisBaseEntity_cl* copy = Vision::Game.CreateEntity(templ);
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(copy->IsOfType(SoldierEntity::GetClassTypeId()));
  SoldierEntity* made = static_cast<SoldierEntity*>(copy);
  EXPECT_EQ(made->GetNation(), 3);
  EXPECT_EQ(made->GetWeaponCount(), 1);
  EXPECT_TRUE(made->GetPosition() == VisVector_cl(4, 5, 0));

  // Saved again, the soldier made from the template gives the same template back.
  SoldierEntityTemplate again;
  made->SaveToTemplate(&again);
  EXPECT_EQ(again.m_iUniqueID, templ.m_iUniqueID);
  EXPECT_EQ(again.m_iNation, templ.m_iNation);
  EXPECT_EQ(again.m_weaponIds, templ.m_weaponIds);
  EXPECT_EQ(again.m_sKey, templ.m_sKey);
  // (The fixture's model exists only in memory, so the copy has none to name.)
  EXPECT_EQ(again.m_sEntityParams, templ.m_sEntityParams);
  EXPECT_EQ(again.m_sClassName, templ.m_sClassName);
  EXPECT_TRUE(again.m_vPosition == templ.m_vPosition);
  EXPECT_TRUE(again.m_vOrientation == templ.m_vOrientation);
}

// ---- directions and allegiance ---------------------------------------------------------------

// The enemy direction points at the middle of the living enemies within range (3D
// distance; without a positive range at any distance), or along the soldier's own
// forward axis when none is there.
TEST_F(SoldierEntityTest, TheEnemyDirectionPointsAtTheMiddleOfTheEnemiesInRange) {
  MakeNations();
  SoldierEntity* me = MakeSoldier(VisVector_cl(0, 0, 0));
  me->SetNation(1);
  // forward is the rotation's first column, checked at the end to differ from the expected mean
  // direction.
  me->SetOrientation(VisVector_cl(90, 0, 0));
  const struct {
    VisVector_cl at;
    int nation;
    bool dead;
  } others[] = {{VisVector_cl(10, 0, 0), 2, false},   {VisVector_cl(0, 10, 0), 2, false},
                {VisVector_cl(-10, 0, 0), 2, true},   {VisVector_cl(0, -10, 0), 1, false},
                {VisVector_cl(-5, -5, 0), 0, false},  {VisVector_cl(0, 0, 100), 2, false}};
  // Only the soldiers at (10, 0, 0), (0, 10, 0) and (0, 0, 100) are living enemies: the dead one
  // and those of nations 1 and 0 are left out.
  for (const auto& o : others) {
    SoldierEntity* other = MakeSoldier(o.at);
    other->SetNation(o.nation);
    if (o.dead) other->KillSoldier();
  }
  VisVector_cl all(10.0f / 3.0f, 10.0f / 3.0f, 100.0f / 3.0f);
  all.Normalize();
  const VisVector_cl forward = me->GetRotationMatrix().GetColumn(0);
  const struct {
    float range;
    VisVector_cl direction;
  } cases[] = {{0.0f, all}, {-1.0f, all}, {15.0f, VisVector_cl(0.70710677f, 0.70710677f, 0)}, {5.0f, forward}};
  for (const auto& c : cases) {
    const VisVector_cl d = me->GetEnemyDirection(c.range);
    EXPECT_TRUE(d.IsEqual(c.direction, 1e-4f)) << c.range << ": " << d.x << " " << d.y << " " << d.z;
  }
  EXPECT_FALSE(forward.IsEqual(all, 0.1f)) << "the forward axis tells itself apart";
}

// Away from the enemies; on a navigation map the direction turns, a degree more each
// way in turn, until the point a range ahead is walkable, and stays the plain way
// away when no turn finds one.
TEST_F(SoldierEntityTest, TheFleeDirectionTurnsAwayFromTheEnemiesOntoWalkableGround) {
  GameManager::GetInstance()->OneTimeInit();  // makes the navigation, still without a map
  MakeNations();
  SoldierEntity* me = MakeSoldier(VisVector_cl(0, 0, 0));
  me->SetNation(1);
  MakeSoldier(VisVector_cl(3, 0, 0))->SetNation(2);
  const VisVector_cl away(-1, 0, 0);
  // The enemy stands at +3 on x, so the plain way away is -x.
  EXPECT_TRUE(me->GetFleeDirection(5.0f).IsEqual(away, 1e-5f)) << "without a map";

  // One unit a cell round the origin, all blocked but the cell 5 to the soldier's left.
  std::vector<std::string> rows(21, std::string(21, '#'));
  rows[14][9] = '.';
  dds_test::WriteDds((m_dir / "CollisionMap.dds").string(), 21, 21, dds_test::PixelsFromRows(rows), 8);
  // The file cache is cleared before the load, so the navigation reads the file written just now.
  Vision::File.ClearCache();
  Navigation* navigation = GameManager::GetInstance()->GetNavigation();
  navigation->Load("CollisionMap.dds");
  ASSERT_TRUE(navigation->HasMap());
  ASSERT_LT(navigation->GetMap()->GetCellAt(VisVector_cl(0, 5, 0)), NavigationMap::FIRST_BLOCKED_COST);

  const VisVector_cl turned = me->GetFleeDirection(5.0f);
  // The only walkable cell lies 5 along +y, so the direction must turn nearly a quarter turn from
  // -x.
  EXPECT_GT(turned.y, 0.99f) << turned.x << " " << turned.y;
  EXPECT_FLOAT_EQ(turned.z, 0.0f);
  EXPECT_LT(navigation->GetMap()->GetCellAt(me->GetPosition() + turned * 5.0f), NavigationMap::FIRST_BLOCKED_COST);
  // Fifty ahead lies off the map, which is blocked all round.
  EXPECT_TRUE(me->GetFleeDirection(50.0f).IsEqual(away, 1e-5f));
}

// A follower leaves his unit for the player's hero unit, takes the player's nation,
// and the hero's formation is laid out anew.
TEST_F(SoldierEntityTest, AFollowerLeavesHisUnitForThePlayersHero) {
  UnitEntity* hero = MakePlayersHeroUnit();
  UnitEntity* old = MakeUnit(2);
  SoldierEntity* soldier = MakeSoldier(VisVector_cl(5, 0, 0));
  soldier->SetNation(2);
  old->AddSoldier(soldier);
  old->AddSoldier(MakeSoldier(VisVector_cl(6, 0, 0)));
  // A formation is set so its size going to 0 shows it is laid out anew after the follower joins.
  ASSERT_TRUE(hero->SetFormation(2, 2, 2));
  ASSERT_GT(hero->GetFormationSize(), 0);

  soldier->FollowPlayer();
  EXPECT_EQ(soldier->GetNation(), 1);
  EXPECT_EQ(soldier->GetParentUnit(), hero);
  EXPECT_TRUE(Leads(hero, soldier));
  EXPECT_EQ(hero->GetFormationSize(), 0);
  // The old unit drops him only on its own think, leaving its other soldier.
  old->ThinkFunction();
  EXPECT_FALSE(Leads(old, soldier));
  EXPECT_EQ(old->GetNumSoldiers(), 1);
  EndLand();
}

// A follower who stops belongs to no unit and to the neutral nation, is not saved,
// loses his unit highlight and stands idle; his old unit's formation is laid anew.
TEST_F(SoldierEntityTest, AFollowerWhoStopsBelongsToNobodyAndStandsIdle) {
  UnitEntity* hero = MakePlayersHeroUnit();
  SoldierEntity* soldier = MakeSoldier(VisVector_cl(5, 0, 0));
  soldier->FollowPlayer();
  ASSERT_EQ(soldier->GetParentUnit(), hero);
  // Save is set to 1 first so its drop to 0 on stopping shows.
  soldier->SetSave(1);
  soldier->CreateStateMachine(STATE_IDLE);
  soldier->GetStateMachine()->ChangeState(WalkState::GetInstance());
  ASSERT_EQ(Current(soldier), WalkState::GetInstance());
  VEntityHighlightManager::GetInstance()->AddUnitHighlight(soldier, 0xff00ff00u);
  ASSERT_TRUE(VEntityHighlightManager::GetInstance()->IsUnitActive(soldier));
  ASSERT_TRUE(hero->SetFormation(2, 2, 2));

  soldier->StopFollowingPlayer();
  EXPECT_EQ(soldier->GetNation(), 0);
  EXPECT_EQ(soldier->GetParentUnit(), nullptr);
  EXPECT_EQ(soldier->GetSave(), 0);
  EXPECT_EQ(hero->GetFormationSize(), 0);
  EXPECT_FALSE(VEntityHighlightManager::GetInstance()->IsUnitActive(soldier));
  EXPECT_EQ(Current(soldier), IdleState::GetInstance());
  // The hero's unit drops him only on its own think.
  hero->ThinkFunction();
  EXPECT_FALSE(Leads(hero, soldier));
  EndLand();
}

}  // namespace
