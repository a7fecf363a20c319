// Ranged and rifle attacks: the projectile type property, range bonuses that never
// grow the stored range, shot timers, damage bounds, the rifle's hit roll and muzzle
// flash, targets reported lost after the shot, and the ground attack outliving
// StopAttacking.
#include "code/entities/SoldierFixture.h"

#include "components/RangedAttackComponent.h"
#include "core/ComponentMessages.h"
#include "entities/HeroStats.h"
#include "entities/Skill.h"
#include "entities/UnitEntity.h"

#include "support/MessageRecorder.h"
#include "util/ComponentSetup.h"

#include "engine/base/VarTable.h"
#include "engine/core/VisParticleEffect.h"
#include "engine/core/VisParticleGroupManager.h"
#include "engine/sound/VSoundManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// Lua game script with a GetSkillInfo function and a GetSkill that returns the requested name
// followed by fixed fields; the range and damage tests install it before HeroStats::AddSkill, and
// each asserts that AddSkill produced one skill.
const char* const kRangeSkill =
    "function GetSkillInfo() end\n"
    "function GetSkill(name, group)\n"
    "  return name, 'c', 't', 'i', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\n"
    "end\n";

// Builds on SoldierFixture and adds helpers that make units and arm a soldier with an attack
// component plus a message recorder.
class RangedAttackComponentTest : public SoldierFixture {
 protected:
  // Creates a UnitEntity at the origin through the game's entity factory and gives it a nation;
  // enemy units in these tests pass 3 so they differ from the default of 2.
  UnitEntity* MakeUnit(int nation = 2) {
    auto* unit = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(0, 0, 0)));
    unit->SetNation(nation);
    return unit;
  }
  // Adds a new T through ComponentSetup::AddNew and then attaches a fresh MessageRecorder to the
  // same soldier, so the messages the soldier receives during the test can be counted; the
  // recorder is handed back through heard only when the caller asks for it.
  template <class T>
  T* Armed(SoldierEntity* soldier, MessageRecorder** heard = nullptr) {
    auto* attack = ComponentSetup::AddNew<T>(soldier);
    auto* recorder = new MessageRecorder();
    soldier->AddComponent(recorder);
    if (heard) *heard = recorder;
    return attack;
  }
};

TEST_F(RangedAttackComponentTest, ProjectileTypesAreListedInNumericOrderWithTheirDefault) {
  RangedAttackComponent attack;
  EXPECT_EQ(attack.GetProjectileType(), PROJECTILE_BALL);
  VString value;
  // GetVariableValue reads the property as text, so the default must come back as its enum name,
  // not as a number.
  ASSERT_TRUE(attack.GetVariableValue("m_eProjectileType", value));
  EXPECT_EQ(value, "PROJECTILE_BALL");
  const std::pair<const char*, ProjectileType> choices[] = {
      {"PROJECTILE_NONE", PROJECTILE_NONE},       {"PROJECTILE_CHAIN", PROJECTILE_CHAIN},
      {"PROJECTILE_ROCKET", PROJECTILE_ROCKET},   {"PROJECTILE_STINKBOMB", PROJECTILE_STINKBOMB},
      {"PROJECTILE_BALL", PROJECTILE_BALL},
  };
  // Each name set through SetVariable must be accepted and must change GetProjectileType;
  // streaming the name labels any failure with the choice that broke.
  for (const auto& [name, type] : choices) {
    ASSERT_TRUE(attack.SetVariable("m_eProjectileType", name)) << name;
    EXPECT_EQ(attack.GetProjectileType(), type) << name;
  }
}

TEST_F(RangedAttackComponentTest, TheLaunchEffectAndShotSoundComeFromTheGamesData) {
  // The data directory lets the effect and sound files resolve, and the sound manager is marked
  // initialized so a shot sound can be obtained; it is switched back off at the end so later tests
  // see it uninitialized.
  Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data");
  VSoundManager::GlobalManager().SetInitialized(true);
  {
    // The inner block destroys the component while the sound manager is still marked initialized.
    RangedAttackComponent attack;
    EXPECT_NE(attack.GetLaunchEffectFile(), nullptr);
    EXPECT_NE(attack.GetShotSound(), nullptr);
  }
  VSoundManager::GlobalManager().SetInitialized(false);
}

// A rifle's shot is seen: a small flash and puff leave the barrel with every shot, hit
// or miss.
TEST_F(RangedAttackComponentTest, ARifleShotFlashesAtTheMuzzle) {
  Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data");
  MathTools::SetUseFixedRandom(true);
  MathTools::SetTestRandReturnMax(true);  // a roll of 99: the shot misses
  UnitEntity* enemies = MakeUnit(3);
  SoldierEntity* enemy = MakeSoldier(VisVector_cl(8, 0, 0));
  enemies->AddSoldier(enemy);
  SoldierEntity* rifleman = MakeSoldier(VisVector_cl(0, 0, 0));
  // A hit chance of 50 against the forced maximum roll gives a miss, so the flash checked below
  // cannot depend on a hit.
  rifleman->GetStats()->m_CombatSkills.m_iRangedHitChance = 50;
  auto* shot = Armed<RifleAttackComponent>(rifleman);
  ASSERT_NE(shot->GetMuzzleEffectFile(), nullptr);
  shot->SetAttackTargetUnit(enemies);
  shot->SetAttackTarget(enemy);
  rifleman->SetStateType(STATE_ATTACK);
  // Hitpoints are recorded before the shot so the miss can be confirmed afterwards.
  const int full = enemy->GetStats()->m_Hitpoints.GetCurrent();
  shot->Update();
  ASSERT_EQ(enemy->GetStats()->m_Hitpoints.GetCurrent(), full) << "missed";

  VisParticleGroupManager_cl& particles = VisParticleGroupManager_cl::GlobalManager();
  std::vector<VisParticleEffect_cl*> flashes;
  // Scans every effect in the global particle manager and keeps those instanced from the rifle's
  // muzzle effect file; a count of exactly one means a single flash for the single shot.
  for (int i = 0; i < particles.GetEffectCount(); ++i) {
    VisParticleEffect_cl* effect = particles.GetEffect(i);
    if (effect->GetSourceEffect() == shot->GetMuzzleEffectFile()) flashes.push_back(effect);
  }
  ASSERT_EQ(flashes.size(), 1u);
  VisParticleEffect_cl* flash = flashes[0];
  // Where the barrel is as he faces his target: left of him, at shoulder height.
  const VisVector_cl barrel =
      rifleman->GetPosition() + rifleman->GetRotationMatrix() * VisVector_cl(-0.37f, -0.95f, 1.22f);
  // A tolerance of 1e-4 allows for float error from rotating the barrel offset.
  EXPECT_TRUE(flash->GetPosition().IsEqual(barrel, 1e-4f));
  EXPECT_FLOAT_EQ(flash->GetScaling(), 0.2f);
  // One 0.05 s tick lets the effect emit before its particle count is checked.
  particles.Tick(0.05f);
  EXPECT_GT(flash->GetNumOfParticles(), 0) << "seen from the next frame";
  // Clears the global particle manager so no effect from this test reaches the next one.
  particles.RemoveAllEffects();
}

// The effective range (range x (1 + bonuses)) is used but never stored.
TEST_F(RangedAttackComponentTest, RangeBonusesWidenTheCheckWithoutGrowingTheRange) {
  // Installs the skill script so AddSkill("farsight") can find the skill; a RANGE_BONUS of 0.5
  // makes the effective range 10 x (1 + 0.5) = 15.
  Write("scripts/Game.lua", kRangeSkill);
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  scripts->SetGameScript(scripts->CreateScriptInstanceFromFile("scripts/Game.lua"));
  UnitEntity* own = MakeUnit();
  HeroStats hero;
  hero.AddSkill("farsight");
  ASSERT_EQ(hero.GetSkillCount(), 1);
  hero.GetSkill(0).SetValue(Skill::RANGE_BONUS, 0.5f);
  // The unit holds a pointer to the local hero; it is cleared at the end before hero goes out of
  // scope.
  own->SetHeroStats(&hero);
  UnitEntity* enemies = MakeUnit(3);
  SoldierEntity* enemy = MakeSoldier(VisVector_cl(13, 0, 0));
  enemies->AddSoldier(enemy);

  // Kind 0 is the plain ranged component and kind 1 the rifle; each gets a fresh owner in the same
  // unit, so both see the same hero bonus.
  for (int kind = 0; kind < 2; ++kind) {
    SoldierEntity* owner = MakeSoldier();
    owner->SetParentUnit(own);
    MessageRecorder* heard = nullptr;
    AttackComponent* attack = kind == 0 ? (AttackComponent*)Armed<RangedAttackComponent>(owner, &heard)
                                        : (AttackComponent*)Armed<RifleAttackComponent>(owner, &heard);
    // The enemy at 13 is outside the base range of 10 but inside the boosted 15.
    attack->SetRange(10.0f);
    attack->SetAttackTargetUnit(enemies);
    // Three calls in a row detect a bonus written back to the range: if it were stored, the range
    // would grow 10, 15, 22.5, and the stored-range check below would fail.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(attack->CheckInRange()) << kind << ": 13 is within 10 x 1.5";
    EXPECT_EQ(attack->GetRange(), 10.0f) << kind;
    // With only a target unit set, the check picks the target from it, here the unit's only
    // soldier.
    EXPECT_EQ(attack->GetAttackTarget(), enemy);
    // Each successful check sends one TARGET_IN_RANGE message, so three calls give three.
    EXPECT_EQ(heard->Count(VIS_MSG_USER_UNIT_TARGET_IN_RANGE), 3);
    enemy->SetPosition(VisVector_cl(15, 0, 0));
    EXPECT_FALSE(attack->CheckInRange()) << kind << ": 15 is not below 15";
    // Moving the enemy back to 13 gives the next kind the same starting layout.
    enemy->SetPosition(VisVector_cl(13, 0, 0));
  }
  own->SetHeroStats(nullptr);
}

// After each shot: 154 while the target unit has soldiers, 159 once it has none; a
// soldier target without a target unit is dropped at once.
TEST_F(RangedAttackComponentTest, ShotsReportTheTargetAliveOrLost) {
  for (int kind = 0; kind < 2; ++kind) {
    // Made the same way as the rifleman without statistics further down, which is why the timer
    // below comes out at 10.
    SoldierEntity* owner = MakeSoldier(VisVector_cl(0, 0, 0), true, false);
    MessageRecorder* heard = nullptr;
    AttackComponent* attack = kind == 0 ? (AttackComponent*)Armed<RangedAttackComponent>(owner, &heard)
                                        : (AttackComponent*)Armed<RifleAttackComponent>(owner, &heard);
    SoldierEntity* enemy = MakeSoldier(VisVector_cl(8, 0, 0));
    // A soldier target with no target unit; the next Update drops it, sends one STOP and leaves
    // the component ready for a new target.
    attack->SetAttackTarget(enemy);
    attack->Update();
    EXPECT_EQ(heard->Count(VIS_MSG_USER_UNIT_STOP), 1) << kind;
    EXPECT_EQ(attack->GetAttackTarget(), nullptr);
    EXPECT_TRUE(attack->IsReadyForTarget());

    UnitEntity* enemies = MakeUnit(3);
    enemies->AddSoldier(enemy);
    attack->SetAttackTargetUnit(enemies);
    attack->SetAttackTarget(enemy);
    // The timer starts at zero, so one idle frame leaves it one step below zero; no shot has reset
    // it.
    owner->SetStateType(STATE_IDLE);
    attack->Update();
    EXPECT_EQ(attack->GetAttackTimer(), -kStep) << kind << ": the timer runs down outside the attack state";
    owner->SetStateType(STATE_ATTACK);
    // The recorder is emptied so that only the messages from the shot frame are counted.
    heard->ids.clear();
    // In the attack state the shot fires, and because the target unit still has a soldier the one
    // message sent is NEW_TARGET, carrying the unit.
    attack->Update();
    EXPECT_EQ(attack->GetAttackTimer(), 10.0f) << kind << ": without statistics";
    ASSERT_EQ(heard->ids.size(), 1u);
    EXPECT_EQ(heard->Count(VIS_MSG_USER_UNIT_NEW_TARGET), 1) << kind;
    // The unit is compared as a pointer-sized integer, the form in which message parameters are
    // recorded.
    EXPECT_EQ(heard->firstParameters.back(), (INT_PTR)(VisBaseEntity_cl*)enemies);
    EXPECT_TRUE(attack->IsReadyForTarget());

    // An empty target unit is what makes the next shot report the target lost.
    enemies->RemoveSoldier(enemy);
    ASSERT_TRUE(enemies->GetSoldiers().empty());
    attack->SetAttackTarget(enemy);
    // Zeroing the new-target timer lets the updates go straight to shooting.
    attack->SetNewTargetTimer(0.0f);
    // 41 updates run the attack timer down far enough for another shot; the recorder was emptied
    // before the earlier shot frame, so the single STOP counted after this loop is a new one.
    for (int i = 0; i < 41; ++i) attack->Update();
    EXPECT_EQ(heard->Count(VIS_MSG_USER_UNIT_STOP), 1) << kind << ": lost after the shot";
  }
}

TEST_F(RangedAttackComponentTest, RifleNeverDealsItsMaximumWhileTheShellCan) {
  // Forced maximum draws push both the damage and the hit roll to their highest values.
  MathTools::SetUseFixedRandom(true);
  MathTools::SetTestRandReturnMax(true);
  UnitEntity* enemies = MakeUnit(3);
  SoldierEntity* enemy = MakeSoldier(VisVector_cl(8, 0, 0));
  enemies->AddSoldier(enemy);
  enemy->GetStats()->m_Hitpoints.SetArmor(0, 50);

  SoldierEntity* rifleman = MakeSoldier();
  // Both weapons get the bounds 2..3: the rifle never reaches 3, while the shell does.
  CombatSkills& rifle = rifleman->GetStats()->m_CombatSkills;
  rifle.m_iRangedMinDamage = 2;
  rifle.m_iRangedMaxDamage = 3;
  // A hit chance of 100 makes even the maximum roll of 99 a hit.
  rifle.m_iRangedHitChance = 100;
  auto* shot = Armed<RifleAttackComponent>(rifleman);
  shot->SetAttackTargetUnit(enemies);
  shot->SetAttackTarget(enemy);
  rifleman->SetStateType(STATE_ATTACK);
  shot->Update();
  EXPECT_EQ(enemy->GetStats()->m_Hitpoints.GetCurrent(), 98) << "the highest draw of 2..3 is 2";

  // A roll of 99 misses a rifleman without statistics (hit chance 50).
  SoldierEntity* raw = MakeSoldier(VisVector_cl(0, 1, 0), true, false);
  auto* rawShot = Armed<RifleAttackComponent>(raw);
  rawShot->SetAttackTargetUnit(enemies);
  rawShot->SetAttackTarget(enemy);
  raw->SetStateType(STATE_ATTACK);
  rawShot->Update();
  // The unchanged 98 confirms that the shot of the rifleman without statistics missed.
  EXPECT_EQ(enemy->GetStats()->m_Hitpoints.GetCurrent(), 98);

  // Same damage bounds as the rifleman, but carried by the shell component.
  SoldierEntity* gunner = MakeSoldier(VisVector_cl(0, 2, 0));
  gunner->GetStats()->m_CombatSkills.m_iRangedMinDamage = 2;
  gunner->GetStats()->m_CombatSkills.m_iRangedMaxDamage = 3;
  auto* shell = Armed<RangedAttackComponent>(gunner);
  shell->SetAttackTargetUnit(enemies);
  shell->SetAttackTarget(enemy);
  gunner->SetStateType(STATE_ATTACK);
  shell->Update();
  EXPECT_EQ(shell->GetLastShotDamage(), 3) << "the shell includes its maximum";
  // With the draw no longer forced to its maximum, the next shell deals the lower bound 2.
  MathTools::SetTestRandReturnMax(false);
  // The target is set again and the new-target timer zeroed; the loop then drains the attack timer
  // so that the extra Update fires a second shot.
  shell->SetAttackTarget(enemy);
  shell->SetNewTargetTimer(0.0f);
  while (shell->GetAttackTimer() > 0.0f) shell->Update();
  shell->Update();
  EXPECT_EQ(shell->GetLastShotDamage(), 2);
}

// Damages and the skill bonus come from saves and scripts: a shot of the highest
// damage with a bonus on top stops at the end of the int range instead of wrapping
// round to a harmless (or healing) negative one.
TEST_F(RangedAttackComponentTest, ShotsAtTheEndOfTheIntRangeStopThere) {
  // Forced maximum draws make the base damage exactly INT_MAX before the bonus is added.
  MathTools::SetUseFixedRandom(true);
  MathTools::SetTestRandReturnMax(true);
  Write("scripts/Game.lua", kRangeSkill);
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  scripts->SetGameScript(scripts->CreateScriptInstanceFromFile("scripts/Game.lua"));
  UnitEntity* own = MakeUnit();
  HeroStats hero;
  hero.AddSkill("marksman");
  ASSERT_EQ(hero.GetSkillCount(), 1);
  // Any bonus on top of INT_MAX damage would pass the end of the int range; the expectations below
  // require the result to stop at INT_MAX.
  hero.GetSkill(0).SetValue(Skill::RANGED_DAMAGE_BONUS, 1000.0f);
  own->SetHeroStats(&hero);
  UnitEntity* enemies = MakeUnit(3);

  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind == 0 ? "rifle" : "shell");
    // Each kind gets its own enemy and owner, offset in y by the kind, so the two pairs never
    // share a spot.
    SoldierEntity* enemy = MakeSoldier(VisVector_cl(8, (float)kind, 0));
    enemies->AddSoldier(enemy);
    enemy->GetStats()->m_Hitpoints.SetArmor(0, 50);
    SoldierEntity* owner = MakeSoldier(VisVector_cl(0, (float)kind, 0));
    owner->SetParentUnit(own);
    CombatSkills& c = owner->GetStats()->m_CombatSkills;
    c.m_iRangedMinDamage = INT_MAX - 10;
    c.m_iRangedMaxDamage = INT_MAX;
    c.m_iRangedHitChance = 100;
    // Here kind 0 is the rifle and kind 1 the shell, the opposite of the earlier loops.
    AttackComponent* attack = kind == 0 ? (AttackComponent*)Armed<RifleAttackComponent>(owner)
                                        : (AttackComponent*)Armed<RangedAttackComponent>(owner);
    attack->SetAttackTargetUnit(enemies);
    attack->SetAttackTarget(enemy);
    owner->SetStateType(STATE_ATTACK);
    attack->Update();
    // The rifle is judged by the target's hitpoints falling to 0, the shell by the damage it
    // recorded for its last shot.
    if (kind == 0) {
      EXPECT_EQ(enemy->GetStats()->m_Hitpoints.GetCurrent(), 0) << "struck down, not healed";
    } else {
      EXPECT_EQ(static_cast<RangedAttackComponent*>(attack)->GetLastShotDamage(), INT_MAX);
    }
  }
  // Clears the pointer to the local hero before it goes out of scope.
  own->SetHeroStats(nullptr);
}

TEST_F(RangedAttackComponentTest, AGroundAttackOutlivesStopAttacking) {
  SoldierEntity* owner = MakeSoldier(VisVector_cl(0, 0, 0), true, false);
  MessageRecorder* heard = nullptr;
  auto* attack = Armed<RangedAttackComponent>(owner, &heard);
  // A range of 20 puts the ground point at 10 inside it.
  attack->SetRange(20.0f);
  attack->SetGroundAttackTarget(VisVector_cl(10, 0, 0));
  // StopAttacking runs before the range check, yet the ground target is still in range.
  attack->StopAttacking();
  EXPECT_TRUE(attack->CheckInRange());
  owner->SetStateType(STATE_ATTACK);
  // A shot is counted whenever the attack timer jumps up, because each shot resets the timer to
  // its full reload.
  int shots = 0;
  float last = attack->GetAttackTimer();
  for (int i = 0; i < 100; ++i) {
    attack->Update();
    if (attack->GetAttackTimer() > last) ++shots;
    last = attack->GetAttackTimer();
  }
  EXPECT_EQ(shots, 3) << "every 10 s over 25 s, from the first frame";
  // A ground attack sends neither STOP nor NEW_TARGET, since it has no unit to lose.
  EXPECT_EQ(heard->Count(VIS_MSG_USER_UNIT_STOP) + heard->Count(VIS_MSG_USER_UNIT_NEW_TARGET), 0);
  EXPECT_TRUE(attack->IsReadyForTarget());

  // A bare rifle component with no owner is enough to show the ground target being refused.
  RifleAttackComponent rifle;
  rifle.SetGroundAttackTarget(VisVector_cl(1, 0, 0));
  EXPECT_FALSE(rifle.CheckInRange()) << "rifles never shoot at the ground";
}

}  // namespace
