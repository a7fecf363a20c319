// Melee attacks: the blow's roll, damage, armour and skills, the strict range, the
// attack timer, dropping a dead target, and the saved block of every attack component.
#include "code/entities/SoldierFixture.h"

#include "components/CarryComponent.h"
#include "components/DestructableBuildingComponent.h"
#include "components/InfantryAttackComponent.h"
#include "components/InfantryMovementComponent.h"
#include "core/ComponentMessages.h"
#include "entities/CollectableEntity.h"
#include "entities/FSM/DieState.h"
#include "entities/HeroStats.h"
#include "entities/Skill.h"
#include "entities/UnitEntity.h"

#include "support/ArchiveRoundTrip.h"
#include "support/MessageRecorder.h"
#include "util/ComponentSetup.h"
#include "util/ValueRanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace archive_test;

namespace {

// Skills from the game script: any name is a skill of the hero's troops with all values
// 0; the tests set the values they need.
const char* const kSkills =
    "function GetSkillInfo() end\n"
    "function GetSkill(name, group)\n"
    "  return name, 'c', 't', 'i', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\n"
    "end\n";

// Each test builds its soldiers, units and buildings through these helpers; the soldiers come from
// the soldier fixture, and every blow is read back either as hit points lost or as messages caught
// by a recorder.
class InfantryAttackComponentTest : public SoldierFixture {
 protected:
  // The unit is created at the origin; the tests use the default nation 2 for the attacker's own
  // unit and 3 for enemy units.
  UnitEntity* MakeUnit(int nation = 2) {
    auto* unit = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(0, 0, 0)));
    unit->SetNation(nation);
    return unit;
  }
  // This must run before HeroStats::AddSkill, because the skill comes from the game script's
  // GetSkill; kSkills answers every name with all values 0.
  void UseSkillScript() {
    Write("scripts/Game.lua", kSkills);
    VScriptResourceManager* scripts = Vision::GetScriptManager();
    scripts->SetGameScript(scripts->CreateScriptInstanceFromFile("scripts/Game.lua"));
  }
  // A soldier with a melee attack and a message recorder.
  InfantryAttackComponent* Armed(SoldierEntity* soldier, MessageRecorder** heard = nullptr) {
    // The recorder is added after the attack component, so it hears what the attack sends to its
    // own soldier; pass heard to keep a pointer to it.
    auto* attack = ComponentSetup::AddNew<InfantryAttackComponent>(soldier);
    auto* recorder = new MessageRecorder();
    soldier->AddComponent(recorder);
    if (heard) *heard = recorder;
    return attack;
  }
  // Damage taken, counted as 100 minus the current hit points, so it reads right only for records
  // that start at 100.
  static int Lost(const SoldierEntity* s) { return 100 - s->GetStats()->m_Hitpoints.GetCurrent(); }
};

// With fixed random numbers, testMax false gives the lowest roll and damage, and true gives roll
// 99 and the highest damage. For example, the first case deals 10 minus armour 5, which is 5; the
// third deals 20 minus 5, which is 15; and a carried item halves 7 to 3, minus armour 1, which is
// 2.
TEST_F(InfantryAttackComponentTest, BlowsRollHitAndSubtractArmour) {
  struct Case {
    const char* what;
    int lo, hi, hitChance, armour;
    bool carrying, testMax, attackerStats;
    int lost;
  };
  const Case cases[] = {
      {"lowest roll hits, lowest damage", 10, 20, 60, 5, false, false, true, 5},
      {"roll 99 misses a 60% blow", 10, 20, 60, 5, false, true, true, 0},
      {"roll 99 hits only at 100%", 10, 20, 100, 5, false, true, true, 15},
      {"armour above the damage still costs 1", 10, 20, 100, 30, false, false, true, 1},
      {"loot halves 7 to 3 before armour", 7, 7, 100, 1, true, false, true, 2},
      {"an attacker without statistics never hits", 6, 6, 100, 0, false, false, false, 0},
  };
  // Fixed random numbers make the hit roll and the damage draw repeatable; SetTestRandReturnMax
  // then picks the lowest or highest end for each case.
  MathTools::SetUseFixedRandom(true);
  for (const Case& c : cases) {
    MathTools::SetTestRandReturnMax(c.testMax);
    // A third argument of false makes a soldier with no statistics, so the skill values below are
    // written only when a record exists.
    SoldierEntity* attacker = MakeSoldier(VisVector_cl(0, 0, 0), true, c.attackerStats);
    SoldierEntity* defender = MakeSoldier(VisVector_cl(0.5f, 0, 0), true, true);
    if (c.attackerStats) {
      CombatSkills& skills = attacker->GetStats()->m_CombatSkills;
      skills.m_iMeleeMinDamage = c.lo;
      skills.m_iMeleeMaxDamage = c.hi;
      skills.m_iMeleeHitChance = c.hitChance;
    }
    defender->GetStats()->m_Hitpoints.SetArmor(c.armour, 50);
    // The attacker carries a collectable, which is what halves the damage in the loot case.
    if (c.carrying) ComponentSetup::AddNew<CarryComponent>(attacker)->SetCarryItem(new CollectableEntity());
    Armed(attacker)->CalculateAttackResult(attacker, defender);
    EXPECT_EQ(Lost(defender), c.lost) << c.what;
  }
  // A defender without statistics counts armour 0 (and has no hit points to lose).
  SoldierEntity* attacker = MakeSoldier();
  attacker->GetStats()->m_CombatSkills.m_iMeleeHitChance = 100;
  // There is no expectation here: the call only has to complete against a defender with no record.
  Armed(attacker)->CalculateAttackResult(attacker, MakeSoldier(VisVector_cl(0.5f, 0, 0), true, false));
}

// The summed damage factor of the applicable skills scales both bounds once, rounded;
// a sum of 0 or less counts as 1. Defence values add to the armour, truncated.
TEST_F(InfantryAttackComponentTest, SkillFactorsScaleOnceAndDefenceAddsToArmour) {
  // Skills are added by name below, so the game script that resolves them has to be loaded first.
  UseSkillScript();
  MathTools::SetUseFixedRandom(true);
  struct Case {
    const char* what;
    std::vector<std::pair<int, float>> skills;  // one (value, amount) per skill
    int lost;
  };
  const int factor = Skill::DAMAGE_FACTOR, defence = Skill::DEFENCE_VALUE, melee = Skill::MELEE_DAMAGE_BONUS;
  // Base damage is 10 and armour is 0. Factors 0.25 plus 0.5 give 0.75, and 7.5 rounds to 8.
  // Factors 2 plus 3 give one factor of 5, hence 50 and not 60. Two defences of 1.5 sum to 3, so
  // the defender loses 7. Each melee bonus of 1.9 counts as 1, giving 12. Sums beyond the int
  // range clamp: the full 100 hit points are lost, or the minimum 1 applies.
  const Case cases[] = {
      {"no skills", {}, 10},
      {"half", {{factor, 0.5f}}, 5},
      {"0.75 rounds 7.5 up", {{factor, 0.25f}, {factor, 0.5f}}, 8},
      {"two halves make one", {{factor, 0.5f}, {factor, 0.5f}}, 10},
      {"2 + 3 multiply once", {{factor, 2.0f}, {factor, 3.0f}}, 50},
      {"a negative sum counts as 1", {{factor, -2.0f}}, 10},
      {"defence sums, then truncates", {{defence, 1.5f}, {defence, 1.5f}}, 7},
      {"each melee bonus truncated", {{melee, 1.9f}, {melee, 1.9f}}, 12},
      // Values a save may hold: the sums stop at the ends of the int range.
      {"melee bonuses beyond the int range", {{melee, 1e30f}, {melee, 1e30f}, {factor, 1e30f}}, 100},
      {"a defence beyond the int range", {{defence, 1e30f}}, 1},
      {"a melee bonus far below it", {{melee, -1e30f}}, 1},
  };
  for (const Case& c : cases) {
    UnitEntity* unit = MakeUnit();
    HeroStats hero;
    // The skills are named skill0, skill1 and so on; the count check shows the script accepted
    // each name before its value is set by index.
    for (size_t i = 0; i < c.skills.size(); ++i) {
      hero.AddSkill(("skill" + std::to_string(i)).c_str());
      ASSERT_EQ(hero.GetSkillCount(), (int)i + 1);
      hero.GetSkill((int)i).SetValue(c.skills[i].first, c.skills[i].second);
    }
    // The hero record is a local of this iteration, so the unit's pointer to it is cleared at the
    // end of the loop before the record goes out of scope.
    unit->SetHeroStats(&hero);
    SoldierEntity* attacker = MakeSoldier();
    attacker->SetParentUnit(unit);
    // Fixed damage of 10 and a certain hit leave the skills as the only thing that changes the
    // result.
    attacker->GetStats()->m_CombatSkills.m_iMeleeMinDamage = 10;
    attacker->GetStats()->m_CombatSkills.m_iMeleeMaxDamage = 10;
    attacker->GetStats()->m_CombatSkills.m_iMeleeHitChance = 100;
    SoldierEntity* defender = MakeSoldier(VisVector_cl(0.5f, 0, 0));
    defender->GetStats()->m_Hitpoints.SetArmor(0, 50);
    Armed(attacker)->CalculateAttackResult(attacker, defender);
    EXPECT_EQ(Lost(defender), c.lost) << c.what;
    unit->SetHeroStats(nullptr);
  }
}

TEST_F(InfantryAttackComponentTest, InRangeOnlyStrictlyWithinTheRange) {
  MessageRecorder* heard = nullptr;
  SoldierEntity* owner = MakeSoldier();
  auto* attack = Armed(owner, &heard);
  attack->SetRange(2.0f);
  // With neither a target nor a target unit, the check fails without sending anything.
  EXPECT_FALSE(attack->CheckInRange()) << "no target, no unit";

  SoldierEntity* target = MakeSoldier(VisVector_cl(2, 0, 0));
  auto* targetHeard = new MessageRecorder();
  target->AddComponent(targetHeard);
  attack->SetAttackTarget(target);
  // At a distance of exactly 2.0 the target is out of range, because the comparison is strict, and
  // no message reaches the owner.
  EXPECT_FALSE(attack->CheckInRange()) << "exactly at the range";
  EXPECT_TRUE(heard->ids.empty());
  target->SetPosition(VisVector_cl(1.9f, 0, 0));
  // Coming into range has two effects: the target is told it is attacked, with the attacker as the
  // first parameter, and the owner hears TARGET_IN_RANGE.
  EXPECT_TRUE(attack->CheckInRange());
  EXPECT_EQ(targetHeard->Count(VIS_MSG_USER_UNIT_ATTACKED), 1);
  EXPECT_EQ(targetHeard->firstParameters.back(), (INT_PTR)owner);
  EXPECT_EQ(heard->Count(VIS_MSG_USER_UNIT_TARGET_IN_RANGE), 1);

  // Without a target the target unit's nearest soldier is taken.
  attack->StopAttacking();
  UnitEntity* enemies = MakeUnit(3);
  SoldierEntity* near = MakeSoldier(VisVector_cl(0, 1, 0));
  SoldierEntity* far = MakeSoldier(VisVector_cl(0, 5, 0));
  // The far soldier is added first, so picking the near one shows the choice goes by distance, not
  // by the order the soldiers were added.
  enemies->AddSoldier(far);
  enemies->AddSoldier(near);
  attack->SetAttackTargetUnit(enemies);
  EXPECT_TRUE(attack->CheckInRange());
  EXPECT_EQ(attack->GetAttackTarget(), near);
}

TEST_F(InfantryAttackComponentTest, FightTimesBlowsAndClosesIn) {
  MessageRecorder* heard = nullptr;
  // This owner has no statistics, which is why the timer below is drawn as 10.0.
  SoldierEntity* owner = MakeSoldier(VisVector_cl(0, 0, 0), true, false);
  auto* attack = Armed(owner, &heard);
  attack->SetRange(1.5f);
  SoldierEntity* target = MakeSoldier(VisVector_cl(1.5f, 0, 0));
  attack->SetAttackTarget(target);

  owner->SetStateType(STATE_IDLE);
  // In the idle state Update leaves the timer at 0.
  attack->Update();
  EXPECT_EQ(attack->GetAttackTimer(), 0.0f) << "the timer stands still outside the attack state";

  owner->SetStateType(STATE_ATTACK);
  // Entering the attack state draws the timer. The target stands exactly at the range of 1.5, so
  // the owner gets a MOVE_CLOSER message carrying a pointer to the target's position instead of
  // striking.
  attack->Update();
  EXPECT_EQ(attack->GetAttackTimer(), 10.0f) << "without statistics";
  ASSERT_EQ(heard->Count(VIS_MSG_USER_UNIT_MOVE_CLOSER), 1) << "at the range in x and y: closer, no blow";
  EXPECT_EQ(heard->firstParameters.back(), (INT_PTR)&target->GetPosition());

  // Within range: once the timer has run out the target hears the blow.
  target->SetPosition(VisVector_cl(1.0f, 0, 3.0f));
  auto* targetHeard = new MessageRecorder();
  target->AddComponent(targetHeard);
  // Forty updates leave the 10 s pause unfinished and the 41st ends it, so this count depends on
  // the time each update advances.
  for (int i = 0; i < 40; ++i) attack->Update();
  EXPECT_EQ(targetHeard->Count(VIS_MSG_USER_UNIT_ATTACKED), 0) << "10 s not over yet";
  attack->Update();
  EXPECT_EQ(targetHeard->Count(VIS_MSG_USER_UNIT_ATTACKED), 1);
  // The target is within range now, so no second MOVE_CLOSER is sent.
  EXPECT_EQ(heard->Count(VIS_MSG_USER_UNIT_MOVE_CLOSER), 1);
}

// A hero unit's active skill shortens the pause between blows by its value; a value
// of 0 or less leaves the pause as drawn rather than stopping the blows or turning
// the timer negative.
TEST_F(InfantryAttackComponentTest, TheActiveSkillDividesThePauseOnlyByAPositiveValue) {
  UseSkillScript();
  // The pause is drawn as 4. A value of 2 halves it to 2, while 0 and -1 leave it at 4.
  const struct {
    float value, timer;
  } cases[] = {{2.0f, 2.0f}, {0.0f, 4.0f}, {-1.0f, 4.0f}};
  for (const auto& c : cases) {
    UnitEntity* unit = MakeUnit();
    // Only a unit marked as a hero has its active skill applied.
    unit->SetIsHero(true);
    HeroStats hero;
    hero.AddSkill("active_skill");
    ASSERT_TRUE(hero.HasSkill("active_skill"));
    hero.GetSkillByName("active_skill").SetValue(Skill::ACTIVE_SKILL_VALUE, c.value);
    unit->SetHeroStats(&hero);
    SoldierEntity* owner = MakeSoldier();
    owner->SetParentUnit(unit);
    // Equal minimum and maximum make the drawn pause exactly 4 whatever the random number.
    owner->GetStats()->m_CombatSkills.m_fAttackIntervalMin = 4.0f;
    owner->GetStats()->m_CombatSkills.m_fAttackIntervalMax = 4.0f;
    auto* attack = Armed(owner);
    attack->SetRange(1.5f);
    attack->SetAttackTarget(MakeSoldier(VisVector_cl(1.0f, 0, 0)));
    owner->SetStateType(STATE_ATTACK);
    attack->Update();
    EXPECT_FLOAT_EQ(attack->GetAttackTimer(), c.timer) << c.value;
    // Both links to the local hero record are cut before it is destroyed at the end of the
    // iteration.
    owner->SetParentUnit(nullptr);
    unit->SetHeroStats(nullptr);
  }
}

TEST_F(InfantryAttackComponentTest, ADeadTargetIsDroppedAndTheUnitAttackedAgain) {
  MessageRecorder* heard = nullptr;
  SoldierEntity* owner = MakeSoldier();
  auto* attack = Armed(owner, &heard);
  // Updating with no target sends STOP to the owner.
  attack->Update();
  EXPECT_EQ(heard->Count(VIS_MSG_USER_UNIT_STOP), 1) << "no target";

  SoldierEntity* target = MakeSoldier(VisVector_cl(1, 0, 0));
  // The target needs a state machine so that it can be put into the die state below.
  target->CreateStateMachine(STATE_IDLE);
  attack->SetAttackTarget(target);
  EXPECT_FALSE(attack->ShouldFindNewTarget());
  // A target in the die state asks for a new target.
  target->GetStateMachine()->SetCurrentState(DieState::GetInstance());
  EXPECT_TRUE(attack->ShouldFindNewTarget());
  // Clearing the log leaves only this update's messages to check.
  heard->ids.clear();
  attack->Update();
  EXPECT_EQ(attack->GetAttackTarget(), nullptr);
  EXPECT_TRUE(attack->IsReadyForTarget());
  EXPECT_TRUE(heard->ids.empty()) << "no target unit: nothing sent";

  UnitEntity* enemies = MakeUnit(3);
  attack->SetAttackTarget(target);
  attack->SetAttackTargetUnit(enemies);
  attack->Update();
  ASSERT_EQ(heard->Count(VIS_MSG_USER_UNIT_NEW_TARGET), 1);
  // The unit is cast to the base entity type, because the message carries it as that pointer and
  // the value compared must match.
  EXPECT_EQ(heard->firstParameters.back(), (INT_PTR)(VisBaseEntity_cl*)enemies);
}

// Blows on a building: its own armour comes off before the 201 and once more in its
// handling; a fallen one ends the attack, and one that cannot fall is no target.
TEST_F(InfantryAttackComponentTest, BlowsOnABuildingPassItsArmourTwice) {
  MathTools::SetUseFixedRandom(true);
  MathTools::SetTestRandReturnMax(true);
  MessageRecorder* heard = nullptr;
  SoldierEntity* owner = MakeSoldier();
  owner->GetStats()->m_CombatSkills.m_iMeleeMinDamage = 3;
  // With the test maximum the roll deals 6; the armour of 2 comes off before the 201 is sent,
  // giving 4, and the building's handling takes 2 again, so 3 hit points fall to 1.
  owner->GetStats()->m_CombatSkills.m_iMeleeMaxDamage = 6;  // the test maximum deals 6
  auto* attack = Armed(owner, &heard);
  owner->SetStateType(STATE_ATTACK);
  auto* building = static_cast<VisBaseEntity_cl*>(Vision::Game.CreateEntity("BuildingBaseEntity", VisVector_cl(0.5f, 0, 0)));
  auto* buildingHeard = new MessageRecorder();
  building->AddComponent(buildingHeard);
  auto* hits = new DestructableBuildingComponent();
  ASSERT_TRUE(building->AddComponent(hits));
  hits->SetHitPointsMax(3);
  hits->SetHitPoints(3);
  hits->SetArmorValue(2);
  attack->SetAttackTarget(building);
  EXPECT_FALSE(attack->ShouldFindNewTarget()) << "standing";

  attack->Update();
  ASSERT_EQ(buildingHeard->Count(201), 1);
  EXPECT_EQ(hits->GetHitPoints(), 1) << "4 less its armour once more";
  EXPECT_EQ(heard->Count(VIS_MSG_USER_UNIT_STOP), 0);

  // Against armour 20 the blow of 6 sends 1, the minimum. The building's handling takes its last
  // point, so the second blow reads 1 and the hit points reach 0.
  hits->SetArmorValue(20);
  // The loop waits out the attack timer and stops as soon as the second blow lands, at most 40
  // updates.
  for (int i = 0; i < 40 && buildingHeard->Count(201) < 2; ++i) attack->Update();
  ASSERT_EQ(buildingHeard->Count(201), 2);
  std::vector<INT_PTR> blows;
  for (size_t i = 0; i < buildingHeard->ids.size(); ++i)
    if (buildingHeard->ids[i] == 201) blows.push_back(buildingHeard->firstParameters[i]);
  EXPECT_EQ(blows, (std::vector<INT_PTR>{4, 1})) << "at least 1";
  EXPECT_EQ(hits->GetHitPoints(), 0);
  EXPECT_EQ(heard->Count(VIS_MSG_USER_UNIT_STOP), 1) << "fallen";
  EXPECT_TRUE(attack->ShouldFindNewTarget());

  // Without the destructible part no blow is struck and a new target is sought.
  auto* plain = static_cast<VisBaseEntity_cl*>(Vision::Game.CreateEntity("BuildingBaseEntity", VisVector_cl(0.5f, 0, 0)));
  auto* plainHeard = new MessageRecorder();
  plain->AddComponent(plainHeard);
  // The fallen building is cleared first, so the next target starts a fresh attack.
  attack->StopAttacking();
  attack->SetAttackTarget(plain);
  // This building has no destructible component, so it counts as no target: Update strikes nothing
  // and clears it.
  EXPECT_TRUE(attack->ShouldFindNewTarget());
  attack->Update();
  EXPECT_EQ(plainHeard->Count(201), 0);
  EXPECT_EQ(attack->GetAttackTarget(), nullptr);
}

// A blow of the highest damage with a skill bonus on top stops at the end of the int
// range: wrapped round it would strike the building for 1.
TEST_F(InfantryAttackComponentTest, ABlowOnABuildingAtTheEndOfTheIntRangeStopsThere) {
  MathTools::SetUseFixedRandom(true);
  MathTools::SetTestRandReturnMax(true);
  UseSkillScript();
  UnitEntity* own = MakeUnit();
  HeroStats hero;
  hero.AddSkill("brute");
  ASSERT_EQ(hero.GetSkillCount(), 1);
  hero.GetSkill(0).SetValue(Skill::MELEE_DAMAGE_BONUS, 1000.0f);
  own->SetHeroStats(&hero);
  SoldierEntity* owner = MakeSoldier();
  owner->SetParentUnit(own);
  // With the highest roll the blow starts at INT_MAX, and the bonus of 1000 from the skill would
  // push it past the end of the range.
  owner->GetStats()->m_CombatSkills.m_iMeleeMinDamage = INT_MAX - 10;
  owner->GetStats()->m_CombatSkills.m_iMeleeMaxDamage = INT_MAX;
  auto* attack = Armed(owner);
  owner->SetStateType(STATE_ATTACK);
  auto* building = static_cast<VisBaseEntity_cl*>(Vision::Game.CreateEntity("BuildingBaseEntity", VisVector_cl(0.5f, 0, 0)));
  auto* heard = new MessageRecorder();
  building->AddComponent(heard);
  auto* hits = new DestructableBuildingComponent();
  ASSERT_TRUE(building->AddComponent(hits));
  hits->SetHitPointsMax(1000);
  hits->SetHitPoints(1000);
  hits->SetArmorValue(0);
  attack->SetAttackTarget(building);
  attack->Update();
  ASSERT_EQ(heard->Count(201), 1);
  // Every 201 message in the log carries the clamped INT_MAX; the check before it made sure there
  // is exactly one.
  for (size_t i = 0; i < heard->ids.size(); ++i) {
    if (heard->ids[i] == 201) {
      EXPECT_EQ(heard->firstParameters[i], (INT_PTR)INT_MAX);
    }
  }
  // The clamped blow takes all 1000 hit points, as the armour is 0.
  EXPECT_EQ(hits->GetHitPoints(), 0);
  own->SetHeroStats(nullptr);
}

// Through the soldier's states: an order on a soldier within reach ends in blows.
TEST_F(InfantryAttackComponentTest, AnOrderedSoldierStrikesThroughItsStates) {
  MathTools::SetUseFixedRandom(true);
  SoldierEntity* attacker = MakeSoldier();
  attacker->GetStats()->m_CombatSkills.m_iMeleeHitChance = 100;
  auto* attack = Armed(attacker);
  attack->SetRange(1.5f);
  // The movement component and the state machine let the attack order run through the soldier's
  // states, not only through the attack component.
  ComponentSetup::AddNew<InfantryMovementComponent>(attacker);
  attacker->CreateStateMachine(STATE_IDLE);
  SoldierEntity* defender = MakeSoldier(VisVector_cl(1, 0, 0));
  defender->GetStats()->m_Hitpoints.SetArmor(0, 50);
  // The order carries the defender's position and the defender itself.
  attacker->SendMsg(VIS_MSG_USER_UNIT_ATTACK_ORDER, (INT_PTR)&defender->GetPosition(), (INT_PTR)defender);
  // The loop steps the soldier until the first damage lands, at most 40 steps.
  for (int i = 0; i < 40 && Lost(defender) == 0; ++i) Step(attacker);
  EXPECT_EQ(attacker->GetStateType(), STATE_ATTACK);
  EXPECT_EQ(Lost(defender), 2) << "the lowest melee damage of a default record";
}

TEST_F(InfantryAttackComponentTest, TheBlockKeepsTargetsRangeAndTimers) {
  SoldierEntity* owner = MakeSoldier();
  auto* attack = Armed(owner);
  SoldierEntity* target = MakeSoldier(VisVector_cl(1, 0, 0));
  UnitEntity* enemies = MakeUnit(3);
  attack->SetAttackTargetUnit(enemies);
  attack->SetAttackTarget(target);
  attack->SetRange(2.5f);
  attack->SetNewTargetTimer(0.4f);
  InfantryAttackComponent fresh;
  // The component is saved with a target, a target unit, a range and a timer set, then read into a
  // fresh component with none of them.
  const Bytes bytes = SaveBytes([&](VArchive& ar) { attack->Serialize(ar); });
  ASSERT_TRUE(LoadBytes(bytes, [&](VArchive& ar) { fresh.Serialize(ar); }));
  EXPECT_EQ(fresh.GetRange(), 2.5f);
  EXPECT_EQ(fresh.GetNewTargetTimer(), 0.4f);
  // The restored component holds a target, so it does not report itself ready for a new one.
  EXPECT_FALSE(fresh.IsReadyForTarget());
  ASSERT_NE(fresh.GetAttackTarget(), nullptr);
  // The target comes back as a soldier entity; only its type is compared, not the pointer.
  EXPECT_TRUE(fresh.GetAttackTarget()->IsOfType(SoldierEntity::GetClassTypeId()));
  ASSERT_NE(fresh.GetAttackTargetUnit(), nullptr);

  // Without targets the block reads back byte for byte.
  InfantryAttackComponent idle, idleCopy;
  idle.SetRange(4.0f);
  ASSERT_TRUE(RoundTripSerialize<InfantryAttackComponent>(idle, idleCopy));
  EXPECT_EQ(idleCopy.GetRange(), 4.0f);

  // A saved attack timer (the last field, before the end tag's length) beyond an hour
  // reads as an hour.
  Bytes timed = SaveBytes([&](VArchive& ar) { idle.Serialize(ar); });
  const std::string eoa = "EOA";
  // find_end finds the last "EOA" in the saved block; the timer's four bytes lie eight bytes
  // before it.
  const auto tag = std::find_end(timed.begin(), timed.end(), eoa.begin(), eoa.end());
  ASSERT_NE(tag, timed.end());
  const float forEver = 1.0e30f;
  // memcpy writes the float into the byte buffer without needing a float-aligned address.
  std::memcpy(&*(tag - 8), &forEver, 4);
  InfantryAttackComponent waiting;
  ASSERT_TRUE(LoadBytes(timed, [&](VArchive& ar) { waiting.Serialize(ar); }));
  EXPECT_FLOAT_EQ(waiting.GetAttackTimer(), ValueRanges::kSecondsLeft.hi);
}

}  // namespace
