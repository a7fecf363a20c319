// The campaign's statistics records: their saved blocks (round trips, old versions
// from hand-made bytes, damaged counts and strings), the levels of heroes and of the
// player with their different thresholds, skills every third level, and the player's
// level-up increase counted once.
#include "entities/CombatSkills.h"
#include "entities/HeroSkills.h"
#include "entities/HeroStats.h"
#include "entities/HeroUnitRecord.h"
#include "entities/NPCStats.h"
#include "entities/PlayerStats.h"
#include "entities/ShipStats.h"
#include "entities/Skill.h"
#include "entities/SoldierEntityTemplate.h"
#include "entities/SoldierStats.h"
#include "entities/StatsIncrease.h"
#include "entities/UnitEntity.h"
#include "entities/UnitEntityTemplate.h"

#include "Managers/AchievementManager.h"
#include "Managers/GameSessionManager.h"
#include "core/GameManager.h"

#include "support/ArchiveRoundTrip.h"
#include "support/LogCapture.h"
#include "support/ScriptBindingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

using namespace archive_test;

namespace {

// One lambda serves as both the writer and the reader, because SerializeX is called for saving and
// loading alike. If given, written receives the bytes that were saved.
template <class T>
::testing::AssertionResult RoundTripX(T& original, T& fresh, Bytes* written = nullptr) {
  auto io = [](T& obj, VArchive& ar) { obj.SerializeX(ar); };
  return RoundTrip(original, fresh, io, io, written);
}

// Fixture for the statistics tests. TearDown drops the campaign manager before the base teardown,
// so no test inherits a level table read from an earlier test's script.
class StatsTest : public ScriptBindingFixture {
 protected:
  void TearDown() override {
    GameSessionManager::CleanInstance();
    ScriptBindingFixture::TearDown();
  }

  // Makes the file the game script and starts a fresh campaign manager (which reads
  // the level table from it).
  void UseGameScript(const std::string& code) {
    // The order matters: the script must be installed as the game script before the manager is
    // cleaned and made again, because the new manager reads its tables at creation.
    Write("scripts/Game.lua", code);
    VScriptResourceManager* scripts = Vision::GetScriptManager();
    IVScriptInstance* game = scripts->CreateScriptInstanceFromFile("scripts/Game.lua");
    ASSERT_NE(game, nullptr);
    scripts->SetGameScript(game);
    GameSessionManager::CleanInstance();
    GameSessionManager::GetInstance();
  }
};

// ---- game scripts ---------------------------------------------------------------------------

const char* const kThreeLevels =
    "local t = {1000, 2000, 3000}\n"
    "function GetLevelCount(self) return #t - 1 end\n"
    "function GetLevelExp(level) return t[level + 1] end\n";

// Thresholds run 0 to 70 in steps of 10. GetLevelCount returns 7, and GetLevelExp(n) returns t[n +
// 1]. Each skill is described by 20 values. 'Secret' carries 1 in the seventh value and is never
// the one learned below. The level-up increase gives, per level, the melee minimum +1, maximum +2,
// hit chance +3 and hit points +25, as TheLevelUpIncreaseCountsOnce traces.
const char* const kSkillsAndLevels =
    "local t = {0, 10, 20, 30, 40, 50, 60, 70}\n"
    "function GetLevelCount(self) return #t - 1 end\n"
    "function GetLevelExp(level) return t[level + 1] end\n"
    "local skills = {\n"
    "  {'Secret', 1}, {'Brawler', 0}, {'Marksman', 0},\n"
    "}\n"
    "local function describe(s)\n"
    "  return s[1], 'cap_' .. s[1], 'third', 'img', 'fx.xml', 1, s[2],\n"
    "         1, 2, 3, 4, 5, 1.5, 8, 9, 10, 11, 12, 6, 7\n"
    "end\n"
    "function GetSkillCount(group) return #skills end\n"
    "function GetSkillAt(i, group) return describe(skills[i]) end\n"
    "function GetSkill(name, group)\n"
    "  for _, s in ipairs(skills) do if s[1] == name then return describe(s) end end\n"
    "  return 'None'\n"
    "end\n"
    "function GetSoldierLevelUpStatsIncrease(character)\n"
    "  return 1, 2, 0, 0, 1, 1, 0, 0, 3, 3, 25, 0.1\n"
    "end\n";

// ---- saved blocks -----------------------------------------------------------------------

TEST_F(StatsTest, CombatSkillsKeepEveryFieldAndReadOlderVersionsFieldByField) {
  // Every field is set to a distinct value, so a swapped or skipped field shows up after the round
  // trip.
  CombatSkills original;
  original.m_iBaseValue = 90;
  original.m_iMeleeHitChance = 61;
  original.m_iMeleeMaxDamage = 12;
  original.m_iMeleeMinDamage = 4;
  original.m_iRangedHitChance = 33;
  original.m_iRangedMaxDamage = 15;
  original.m_iRangedMinDamage = 6;
  original.m_fAttackIntervalMax = 3.5f;
  original.m_fAttackIntervalMin = 1.25f;
  original.m_iExperienceValue = 42;
  original.m_fViewRange = 17.5f;
  original.m_iSecondMeleeMinDamage = 1;
  original.m_iSecondMeleeMaxDamage = 2;
  original.m_iSecondRangedMinDamage = 3;
  original.m_iSecondRangedMaxDamage = 4;
  CombatSkills fresh;
  ASSERT_TRUE(RoundTripX(original, fresh));
  // The ranged maximum and the second weapon's damages no longer revert on load.
  EXPECT_EQ(fresh.m_iRangedMaxDamage, 15);
  EXPECT_EQ(fresh.m_iSecondRangedMaxDamage, 4);

  // Version 4: fields 8, 9, 2, 3, 1, 4, 7, 10, 11, 5; the rest keep what they held.
  Bytes v4 = ByteWriter().Str("ARCH").U8(4).F32(5.0f).F32(2.5f).I32(70).I32(11).I32(99).I32(3).I32(5).I32(20)
                 .F32(8.0f).I32(45).Str("EOA");
  CombatSkills old;
  // These two fields are preset because version 4 does not carry them, so they must come out
  // unchanged as 13 and 9.
  old.m_iRangedMaxDamage = 13;
  old.m_iSecondMeleeMaxDamage = 9;
  ASSERT_TRUE(LoadBytes(v4, [&](VArchive& ar) { old.SerializeX(ar); }));
  EXPECT_EQ(old.m_fAttackIntervalMax, 5.0f);
  EXPECT_EQ(old.m_fAttackIntervalMin, 2.5f);
  EXPECT_EQ(old.m_iMeleeHitChance, 70);
  EXPECT_EQ(old.m_iMeleeMaxDamage, 11);
  EXPECT_EQ(old.m_iBaseValue, 99);
  EXPECT_EQ(old.m_iMeleeMinDamage, 3);
  EXPECT_EQ(old.m_iRangedMinDamage, 5);
  EXPECT_EQ(old.m_iExperienceValue, 20);
  EXPECT_EQ(old.m_fViewRange, 8.0f);
  EXPECT_EQ(old.m_iRangedHitChance, 45);
  EXPECT_EQ(old.m_iRangedMaxDamage, 13);
  EXPECT_EQ(old.m_iSecondMeleeMaxDamage, 9);

  // Version 2 drops a leading float and has no ranged hit chance; version 1 carries nothing.
  Bytes v2 = ByteWriter().Str("ARCH").U8(2).F32(123.0f).F32(6.0f).F32(1.0f).I32(55).I32(8).I32(100).I32(2)
                 .I32(2).I32(10).F32(10.0f).Str("EOA");
  CombatSkills older;
  ASSERT_TRUE(LoadBytes(v2, [&](VArchive& ar) { older.SerializeX(ar); }));
  // The leading 123.0 is skipped, so 6.0 lands in the interval maximum. The ranged hit chance
  // keeps its default of 50.
  EXPECT_EQ(older.m_fAttackIntervalMax, 6.0f);
  EXPECT_EQ(older.m_iMeleeHitChance, 55);
  EXPECT_EQ(older.m_iRangedHitChance, 50);
  Bytes v1 = ByteWriter().Str("ARCH").U8(1).Str("EOA");
  CombatSkills oldest;
  ASSERT_TRUE(LoadBytes(v1, [&](VArchive& ar) { oldest.SerializeX(ar); }));
  // A version 1 block reads nothing, leaving the default melee maximum of 7.
  EXPECT_EQ(oldest.m_iMeleeMaxDamage, 7);
}

TEST_F(StatsTest, SmallRecordsRoundTrip) {
  StatsIncrease inc;
  inc.m_iMeleeMinDamage = 1;
  inc.m_iSecondRangedMaxDamage = 8;
  inc.m_iHitPoints = 25;
  inc.m_fSpeed = 0.5f;
  StatsIncrease incCopy;
  EXPECT_TRUE(RoundTripX(inc, incCopy));
  EXPECT_EQ(incCopy.m_iSecondRangedMaxDamage, 8);
  EXPECT_EQ(incCopy.m_fSpeed, 0.5f);

  HeroSkills skills;
  skills.m_iExperience = 1234;
  skills.m_iLevel = 4;
  skills.m_iFirstLimit = 7;
  HeroSkills skillsCopy;
  Bytes written;
  EXPECT_TRUE(RoundTripX(skills, skillsCopy, &written));
  // The exact bytes are pinned: the version byte 2, then four ints, where the fourth comes from
  // the default of a field the test does not set.
  EXPECT_EQ(written, ByteWriter().Str("ARCH").U8(2).I32(1234).I32(4).I32(7).I32(15).Str("EOA").Get());

  Skill skill;
  skill.m_sName = "Cutthroat";
  skill.m_sFifthText = "Particles\\skill.xml";
  skill.m_bHeroSkill = true;
  skill.m_bExcludedFromLearning = false;
  // Value n holds n * 0.5. DAMAGE_FACTOR reads 6.5, so it is value 13.
  for (int n = 1; n <= Skill::VALUE_COUNT; ++n) skill.SetValue(n, n * 0.5f);
  Skill skillCopy;
  EXPECT_TRUE(RoundTripX(skill, skillCopy));
  EXPECT_EQ(skillCopy.GetValue(Skill::DAMAGE_FACTOR), 6.5f);
  EXPECT_TRUE(skillCopy.m_bHeroSkill);
  EXPECT_TRUE(skillCopy.m_sFifthText.IsEmpty()) << "the fifth text is not saved";

  NPCStats npc;
  npc.m_Hitpoints.SetMaximum(300);
  npc.m_CombatSkills.m_iMeleeMaxDamage = 21;
  NPCStats npcCopy;
  EXPECT_TRUE(RoundTripX(npc, npcCopy));
  EXPECT_EQ(npcCopy.m_CombatSkills.m_iMeleeMaxDamage, 21);
}

TEST_F(StatsTest, SoldierRecordAndTemplateRoundTripAndRaiseTheIdCounter) {
  SoldierStats original;
  original.m_Hitpoints.SetMaximum(150);
  original.m_Hitpoints.SetCurrent(90);
  original.m_CombatSkills.m_iRangedMaxDamage = 11;
  SoldierEntityTemplate* t = original.GetTemplate();
  t->m_sModelFile = "Models\\soldier.model";
  t->m_sKey = "Gunner";
  t->m_sEntityParams = "m_sHeadBoneName=\"Bip01 Head\"";
  t->m_vPosition = VisVector_cl(1, 2, 3, 1);
  t->m_iNation = 3;
  t->m_iUniqueID = 5000;
  t->m_weaponIds = {1, 4};
  SoldierStats fresh;
  ASSERT_TRUE(RoundTripX(original, fresh));
  EXPECT_EQ(fresh.m_Hitpoints.GetCurrent(), 90);
  EXPECT_EQ(fresh.GetTemplate()->m_sKey, "Gunner");
  EXPECT_EQ(fresh.GetTemplate()->m_weaponIds, (std::vector<int>{1, 4}));
  EXPECT_TRUE(*fresh.GetTemplate() == *t);
  // The template was saved with id 5000.
  EXPECT_EQ(GameManager::GetInstance()->GetNextUniqueID(), 5001) << "loading id n raises the counter to n + 1";

  // A version 1 record keeps every default.
  SoldierStats old;
  ASSERT_TRUE(LoadBytes(ByteWriter().Str("ARCH").U8(1).Str("EOA"), [&](VArchive& ar) { old.SerializeX(ar); }));
  // A fresh record's maximum hit points are -1, and the hit chance default is 50.
  EXPECT_EQ(old.m_Hitpoints.GetMaximum(), -1);
  EXPECT_EQ(old.m_CombatSkills.m_iMeleeHitChance, 50);

  // A version 2 template carries no weapons.
  Bytes v2 = ByteWriter().Str("ARCH").U8(2).U8(1).F32(4).F32(5).F32(6).F32(1).Str("m.model").Str("Archer").Str("")
                 .F32(90).F32(0).F32(0).F32(1).F32(1).F32(1).F32(1).F32(1).I32(2).I64(77).Str("EOA");
  SoldierEntityTemplate templ;
  // The weapon list is preset to {9}. Version 2 has no weapon block, so it must survive the load.
  templ.m_weaponIds = {9};
  ASSERT_TRUE(LoadBytes(v2, [&](VArchive& ar) { templ.SerializeX(ar); }));
  EXPECT_EQ(templ.m_sKey, "Archer");
  EXPECT_EQ(templ.m_iNation, 2);
  EXPECT_EQ(templ.m_iUniqueID, 77);
  EXPECT_EQ(templ.m_weaponIds, (std::vector<int>{9}));
}

// Counts and strings that cannot fit in what is left fail the block: nothing huge is
// reserved and the archive reports the failure.
TEST_F(StatsTest, DamagedCountsAndStringsFailTheBlock) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // The cases are an absurdly large weapon count, a negative one (-4), and a key one character
  // past MAX_NAME_LENGTH. Each block ends right after the damaged value.
  const Case cases[] = {
      {"weapon count", ByteWriter().Str("ARCH").U8(3).U8(1).F32(0).F32(0).F32(0).F32(1).Str("").Str("").Str("")
                           .F32(0).F32(0).F32(0).F32(1).F32(1).F32(1).F32(1).F32(1).I32(0).I64(0).I32(0x7fffffff)},
      {"negative count", ByteWriter().Str("ARCH").U8(3).U8(1).F32(0).F32(0).F32(0).F32(1).Str("").Str("").Str("")
                             .F32(0).F32(0).F32(0).F32(1).F32(1).F32(1).F32(1).F32(1).I32(0).I64(0).I32(-4)},
      {"key beyond its limit", ByteWriter().Str("ARCH").U8(3).U8(1).F32(0).F32(0).F32(0).F32(1).Str("")
                                   .Str(std::string(SoldierEntityTemplate::MAX_NAME_LENGTH + 1, 'k'))},
  };
  for (const Case& c : cases) {
    SoldierEntityTemplate templ;
    ReadArchive ar(c.bytes);
    templ.SerializeX(*ar);
    EXPECT_FALSE(ar->IsOK()) << c.what;
    // Failed loads leave the weapon list empty instead of partly filled.
    EXPECT_TRUE(templ.m_weaponIds.empty()) << c.what;
  }

  HeroStats hero;
  Bytes heroBlock = SaveBytes([&](VArchive& ar) { hero.SerializeX(ar); });
  // The unit count follows the hero-skills, template and soldier blocks: make it 4.
  Bytes tooMany = heroBlock;
  Bytes units = ByteWriter().I32(0).I32(0).Str("EOA");  // unit count, skill count, end
  // The tail is checked against the expected unit count, skill count and end tag before patching,
  // so the byte that is changed is the unit count's.
  ASSERT_TRUE(std::equal(units.begin(), units.end(), tooMany.end() - units.size()));
  size_t at = tooMany.size() - units.size();
  tooMany[at] = 4;
  HeroStats read;
  ReadArchive ar(tooMany);
  read.SerializeX(*ar);
  EXPECT_FALSE(ar->IsOK()) << "a hero leads at most three units";
  // A rejected count leaves no unit records behind.
  EXPECT_EQ(read.GetUnitRecordCount(), 0);
}

TEST_F(StatsTest, HeroAndPlayerRecordsRoundTrip) {
  UseGameScript(kSkillsAndLevels);
  PlayerStats player;
  player.GetHeroSkills().m_iExperience = 640;
  player.GetHeroSkills().m_iLevel = 3;
  player.GetSoldierStats()->m_Hitpoints.SetMaximum(400);
  player.GetCharacterTemplate()->m_iUnitType = 2;
  auto* record = new HeroUnitRecord();
  record->m_sTownName = "Port Sable";
  record->m_pTemplate->m_iUniqueID = 31;
  record->m_soldiers.push_back(new SoldierStats());
  record->m_soldiers.back()->m_CombatSkills.m_iMeleeMaxDamage = 19;
  // AddUnitRecord reports success for the first record.
  ASSERT_TRUE(player.AddUnitRecord(record));
  player.AddSkill("Marksman");
  player.AddMoney(1500);
  player.UnlockUpgrade(2);
  player.UnlockWeapon(4);
  player.GetPlayerLevelUpStats()->m_iMeleeMinDamage = 3;
  // The increase is applied before saving, so the applied part (3) is written and read back below.
  player.ApplyLevelUpIncrease();

  PlayerStats fresh;
  ASSERT_TRUE(RoundTripX(player, fresh));
  EXPECT_EQ(fresh.GetLevel(), 3);
  EXPECT_EQ(fresh.GetMoney(), 1500);
  EXPECT_TRUE(fresh.IsUpgradeUnlocked(2));
  EXPECT_TRUE(fresh.IsWeaponUnlocked(4));
  ASSERT_EQ(fresh.GetUnitRecordCount(), 1);
  EXPECT_EQ(fresh.GetUnitRecord(0)->m_sTownName, "Port Sable");
  EXPECT_EQ(fresh.GetUnitRecord(0)->m_soldiers[0]->m_CombatSkills.m_iMeleeMaxDamage, 19);
  EXPECT_EQ(fresh.GetSkillGroup(), 2);
  EXPECT_EQ(fresh.GetAppliedIncrease().m_iMeleeMinDamage, 3);
  ASSERT_EQ(fresh.GetSkillCount(), 1);
  EXPECT_EQ(fresh.GetSkill(0).m_sName, "Marksman");
}

// A save from before the applied increase was kept: its record already holds the
// increase, so a soldier made from it gets nothing more.
TEST_F(StatsTest, PlayerBlocksOfVersion7TreatTheIncreaseAsApplied) {
  HeroStats hero;
  hero.GetSoldierStats()->m_CombatSkills.m_iMeleeMinDamage = 6;  // base 2 + the saved increase 4
  ByteWriter bytes;
  // The player block is written as the hero block followed by the player's own version 7 block.
  for (uint8_t b : SaveBytes([&](VArchive& ar) { hero.SerializeX(ar); })) bytes.U8(b);
  StatsIncrease inc;
  inc.m_iMeleeMinDamage = 4;
  // The version 7 block is laid out by hand. It holds no applied increase, only the saved one of 4
  // melee minimum damage, written after it.
  bytes.Str("ARCH").U8(7).U32(250).I32(2).I32(0).I32(1).I32(1).I32(5).I32(1).Str("scripts\\Brig.lua").I32(0);
  for (uint8_t b : SaveBytes([&](VArchive& ar) { inc.SerializeX(ar); })) bytes.U8(b);
  bytes.Str("EOA");

  PlayerStats player;
  ASSERT_TRUE(LoadBytes(bytes, [&](VArchive& ar) { player.SerializeX(ar); }));
  EXPECT_EQ(player.GetMoney(), 250);
  EXPECT_EQ(player.GetSelectedHeroScriptId(), 2);
  EXPECT_EQ(player.GetPendingLevelUps(), 1);
  EXPECT_TRUE(player.IsUpgradeUnlocked(5));
  EXPECT_EQ(player.GetPlayerLevelUpStats()->m_iMeleeMinDamage, 4);
  player.ApplyLevelUpIncrease();
  // The record already holds base 2 plus 4, so applying the increase leaves it at 6 instead of 10.
  EXPECT_EQ(player.GetSoldierStats()->m_CombatSkills.m_iMeleeMinDamage, 6);
}

// ---- levels -------------------------------------------------------------------------------

TEST_F(StatsTest, HeroesReachTheCurrentLevelsEntryThePlayerTheNextOnes) {
  UseGameScript(kThreeLevels);
  // GetLevelExp(0..2) returns 1000, 2000 and 3000. The next entry after level 1 is GetLevelExp(2)
  // = 3000. After level 2 there is none, so -1 is returned.
  ASSERT_EQ(GameSessionManager::GetInstance()->GetLevelTable(), (std::vector<int>{1000, 2000, 3000}));
  EXPECT_EQ(GameSessionManager::GetInstance()->GetNextLevelExp(1), 3000);
  EXPECT_EQ(GameSessionManager::GetInstance()->GetNextLevelExp(2), -1);

  HeroStats hero;
  hero.GetHeroSkills().m_iExperience = 1400;
  hero.AddExperience(700);
  EXPECT_EQ(hero.GetExperience(), 2100);
  // A hero reaches level L + 1 once his experience meets GetLevelExp(L). 2100 meets 2000,
  // GetLevelExp(1), which gives level 2.
  EXPECT_EQ(hero.GetLevel(), 2);

  PlayerStats player;
  player.GetHeroSkills().m_iExperience = 1400;
  LogCapture log;
  player.AddExperience(700);
  EXPECT_EQ(player.GetLevel(), 1) << "2100 is below 3000, the entry of level 2";
  // The log capture pins exactly one matching line, giving the gain and the total.
  EXPECT_EQ(log.Matching("PlayerStats: "), std::vector<std::string>{"PlayerStats: 700 experience gained, 2100 in all"});

  // Neither goes past the last level of the table.
  hero.AddExperience(1000000);
  player.AddExperience(1000000);
  EXPECT_EQ(hero.GetLevel(), 2);
  // Both stop at 2, the level count, even with a million more experience.
  EXPECT_EQ(player.GetLevel(), 2);
}

TEST_F(StatsTest, EveryThirdLevelGivesAHeroASkillAndThePlayerAPendingLevelUp) {
  UseGameScript(kSkillsAndLevels);
  HeroStats hero;
  // 35 experience meets GetLevelExp(3) = 30, so the hero reaches level 4 and learns one skill for
  // level 3.
  hero.AddExperience(35);
  EXPECT_EQ(hero.GetLevel(), 4);
  ASSERT_EQ(hero.GetSkillCount(), 1) << "one skill at level 3";
  const Skill& skill = hero.GetSkill(0);
  EXPECT_EQ(skill.m_sName, "Brawler") << "the first skill the hero lacks and may learn";
  EXPECT_EQ(skill.m_sSecondText, "cap_Brawler");
  EXPECT_TRUE(skill.m_bHeroSkill);
  // The described values 1 to 12 are placed so that value 5 reads 5, DAMAGE_FACTOR reads 1.5,
  // DEFENCE_VALUE reads 8 and ACTIVE_SKILL_COOLDOWN reads 12.
  EXPECT_EQ(skill.GetValue(5), 5.0f);
  EXPECT_EQ(skill.GetValue(Skill::DAMAGE_FACTOR), 1.5f);
  EXPECT_EQ(skill.GetValue(Skill::DEFENCE_VALUE), 8.0f);
  EXPECT_EQ(skill.GetValue(Skill::ACTIVE_SKILL_COOLDOWN), 12.0f);
  EXPECT_EQ(skill.GetValue(6), 6.0f);
  hero.AddExperience(30);  // level 7: the next learnable one
  ASSERT_EQ(hero.GetSkillCount(), 2);
  EXPECT_EQ(hero.GetSkill(1).m_sName, "Marksman");

  PlayerStats player;
  // The player needs each level's own entry. 35 meets GetLevelExp(3) = 30, which gives level 3 and
  // one pending level-up.
  player.AddExperience(35);
  EXPECT_EQ(player.GetLevel(), 3);
  EXPECT_EQ(player.GetPendingLevelUps(), 1);
  EXPECT_TRUE(player.IsLevelUp());
  // SetLevelUp uses up the pending level-up.
  player.SetLevelUp();
  EXPECT_FALSE(player.IsLevelUp());
}

// A catalogue entry that holds no skill ("None", or no name) is passed over: it is
// never offered, and a hero learns the next real skill instead of nothing.
TEST_F(StatsTest, CatalogueEntriesWithoutASkillArePassedOver) {
  UseGameScript(
      "local t = {0, 10, 20, 30}\n"
      "function GetLevelCount(self) return #t - 1 end\n"
      "function GetLevelExp(level) return t[level + 1] end\n"
      "local skills = {'None', '', 'Brawler'}\n"
      "local function describe(name) return name, '', '', '', '', 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 end\n"
      "function GetSkillCount(group) return #skills end\n"
      "function GetSkillAt(i, group) return describe(skills[i]) end\n"
      "function GetSkill(name, group) if name == 'Brawler' then return describe(name) end return 'None' end\n");
  HeroStats hero;
  std::vector<VString> offered;
  // Only Brawler is offered. 'None' and the empty name are skipped.
  GameSessionManager::GetInstance()->GetAvailableSkills(offered, &hero);
  EXPECT_EQ(offered, std::vector<VString>{"Brawler"});
  // 30 experience meets GetLevelExp(2) = 20. The table ends at level 3, and that level's skill is
  // Brawler.
  hero.AddExperience(30);
  ASSERT_EQ(hero.GetLevel(), 3);
  ASSERT_EQ(hero.GetSkillCount(), 1);
  EXPECT_EQ(hero.GetSkill(0).m_sName, "Brawler");
}

// Level-up increases and the stats they raise come from saves and scripts: their sums
// and differences stop at the ends of the int range instead of wrapping round.
TEST_F(StatsTest, IncreasesAtTheIntLimitsStopThere) {
  StatsIncrease high, low, step;
  high.m_iMeleeMaxDamage = INT_MAX;
  high.m_iHitPoints = INT_MAX;
  low.m_iRangedMinDamage = INT_MIN;
  step.m_iMeleeMaxDamage = 10;
  step.m_iHitPoints = 10;
  step.m_iRangedMinDamage = 10;
  // INT_MAX + 10 stops at INT_MAX for both fields.
  high.Add(step);
  EXPECT_EQ(high.m_iMeleeMaxDamage, INT_MAX);
  EXPECT_EQ(high.m_iHitPoints, INT_MAX);
  const StatsIncrease below = low.Minus(step);
  EXPECT_EQ(below.m_iRangedMinDamage, INT_MIN);
  // 10 - INT_MIN would be 2^31 + 10, so the result stops at INT_MAX.
  EXPECT_EQ(step.Minus(low).m_iRangedMinDamage, INT_MAX);

  CombatSkills skills;
  skills.m_iMeleeMaxDamage = INT_MAX - 5;
  skills.m_iRangedMinDamage = INT_MIN + 5;
  // INT_MAX - 5 plus INT_MAX stops at INT_MAX. Below it, INT_MIN + 5 plus INT_MIN stops at
  // INT_MIN.
  skills.IncreaseStats(&high);
  EXPECT_EQ(skills.m_iMeleeMaxDamage, INT_MAX);
  skills.IncreaseStats(&below);
  EXPECT_EQ(skills.m_iRangedMinDamage, INT_MIN);
}

// A save hands back levels, money and pending level-ups as they were written: the
// next gain, sale, purchase or level-up keeps a level inside the table and sums
// inside the int range.
TEST_F(StatsTest, SavedLevelsAndSumsAtTheIntLimitsStayInRange) {
  UseGameScript(kSkillsAndLevels);  // levels 0 to 7; 35 experience reach level 3
  // Builds a player block around a hero block of the given level. Money is written as its 32-bit
  // pattern, pending level-ups go in the fourth int after the money, and two empty increase blocks
  // follow.
  auto saved = [](int level, int money, int pending) {
    HeroStats hero;
    hero.GetHeroSkills().m_iLevel = level;
    ByteWriter bytes;
    for (uint8_t b : SaveBytes([&](VArchive& ar) { hero.SerializeX(ar); })) bytes.U8(b);
    bytes.Str("ARCH").U8(PlayerStats::BLOCK_VERSION).U32((uint32_t)money).I32(0).I32(0).I32(pending).I32(0).I32(0).I32(0);
    StatsIncrease none;
    for (int i = 0; i < 2; ++i)
      for (uint8_t b : SaveBytes([&](VArchive& ar) { none.SerializeX(ar); })) bytes.U8(b);
    return bytes.Str("EOA");
  };
  // The expected sums are computed in 64 bits and clamped to the int range, mirroring what the
  // game code must do.
  auto sum = [](int64_t a, int64_t b) { return (int)std::clamp<int64_t>(a + b, INT_MIN, INT_MAX); };
  const struct {
    int level, money, pending;
  } cases[] = {
      {8, 0, 0}, {INT_MAX, INT_MAX, INT_MAX}, {2, -1, INT_MAX}, {INT_MIN, INT_MIN, INT_MIN}, {-1, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << ", money " << c.money << ", pending " << c.pending);
    HeroStats hero;
    hero.GetHeroSkills().m_iLevel = c.level;
    hero.AddExperience(0);
    // A hero's threshold is his own level's entry: 0 experience reach level 1.
    EXPECT_EQ(hero.GetLevel(), std::max(std::clamp(c.level, 0, 7), 1));

    PlayerStats player;
    ASSERT_TRUE(LoadBytes(saved(c.level, c.money, c.pending), [&](VArchive& ar) { player.SerializeX(ar); }));
    ASSERT_EQ(player.GetMoney(), c.money);
    ASSERT_EQ(player.GetPendingLevelUps(), c.pending);
    const int from = std::clamp(c.level, 0, 7);
    player.AddExperience(35);
    EXPECT_EQ(player.GetLevel(), std::max(from, 3));
    // A new pending level-up appears only when level 3 is newly reached. A saved pending count of
    // INT_MAX stays INT_MAX.
    const int pending = sum(c.pending, from < 3 ? 1 : 0);
    EXPECT_EQ(player.GetPendingLevelUps(), pending);
    player.SetLevelUp();
    // INT_MIN pending stays INT_MIN after one more level-up is used.
    EXPECT_EQ(player.GetPendingLevelUps(), sum(pending, -1));

    auto* sold = new ShipStats();
    sold->SetSellValue(INT_MAX);
    player.AddPlayerShip(sold);
    EXPECT_TRUE(player.SellShip(sold));
    EXPECT_EQ(player.GetMoney(), sum(c.money, INT_MAX));
    ShipStats offer;
    offer.SetPrice(INT_MAX);
    EXPECT_TRUE(player.BuyShip(&offer));
    EXPECT_EQ(player.GetMoney(), sum(sum(c.money, INT_MAX), -(int64_t)INT_MAX));
    offer.SetPrice(INT_MIN);
    EXPECT_TRUE(player.BuyShip(&offer));
    // Buying at INT_MIN subtracts INT_MIN. With money -1 the chain is 2147483646, then -1, then
    // 2147483647, exactly INT_MAX.
    EXPECT_EQ(player.GetMoney(), sum(sum(sum(c.money, INT_MAX), -(int64_t)INT_MAX), -(int64_t)INT_MIN));
  }
  // Levels far outside the table have no next entry.
  EXPECT_EQ(GameSessionManager::GetInstance()->GetNextLevelExp(INT_MAX), -1);
  EXPECT_EQ(GameSessionManager::GetInstance()->GetNextLevelExp(INT_MIN), -1);
}

// The increase of all levels is added to the player's soldier record once: not again
// at every level (compounding), nor when the soldier is made anew.
TEST_F(StatsTest, TheLevelUpIncreaseCountsOnce) {
  UseGameScript(kSkillsAndLevels);
  PlayerStats player;
  SoldierStats* record = player.GetSoldierStats();
  record->m_Hitpoints.SetMaximum(100);
  record->m_Hitpoints.SetCurrent(100);
  player.AddExperience(35);  // three levels
  // Base values plus three levels: melee minimum 2 + 3, maximum 7 + 6, hit chance 50 + 9, hit
  // points 100 + 75. Current hit points rise along with the maximum.
  EXPECT_EQ(player.GetPlayerLevelUpStats()->m_iMeleeMinDamage, 3);
  EXPECT_EQ(record->m_CombatSkills.m_iMeleeMinDamage, 2 + 3);
  EXPECT_EQ(record->m_CombatSkills.m_iMeleeMaxDamage, 7 + 6);
  EXPECT_EQ(record->m_CombatSkills.m_iMeleeHitChance, 50 + 9);
  EXPECT_EQ(record->m_Hitpoints.GetMaximum(), 175);
  EXPECT_EQ(record->m_Hitpoints.GetCurrent(), 175);

  // The soldier is made again (a new scene, a respawn): nothing more is added.
  player.ApplyLevelUpIncrease();
  player.ApplyLevelUpIncrease();
  EXPECT_EQ(record->m_CombatSkills.m_iMeleeMinDamage, 5);
  EXPECT_EQ(record->m_Hitpoints.GetMaximum(), 175);

  // Saved and loaded, the record and the applied part travel together.
  PlayerStats loaded;
  ASSERT_TRUE(RoundTripX(player, loaded));
  // The loaded player already counts the increase as applied, so applying it again adds nothing.
  loaded.ApplyLevelUpIncrease();
  EXPECT_EQ(loaded.GetSoldierStats()->m_CombatSkills.m_iMeleeMinDamage, 5);
}

TEST_F(StatsTest, SoldierStatsComeFromTheGameScript) {
  UseGameScript("function GetSoldierStats(t) return 120 + t, 4, 9, 3, 7, 65, 40, 3.5 end\n");
  // t = 15 gives 135 hit points. The other values map in the order the assertions below follow.
  SoldierStats* stats = GameSessionManager::GetInstance()->GetSoldierStats(15);
  EXPECT_EQ(stats->m_Hitpoints.GetMaximum(), 135);
  EXPECT_EQ(stats->m_CombatSkills.m_iMeleeMinDamage, 4);
  EXPECT_EQ(stats->m_CombatSkills.m_iMeleeMaxDamage, 9);
  EXPECT_EQ(stats->m_CombatSkills.m_iRangedMinDamage, 3);
  EXPECT_EQ(stats->m_CombatSkills.m_iRangedMaxDamage, 7);
  EXPECT_EQ(stats->m_CombatSkills.m_iMeleeHitChance, 65);
  EXPECT_EQ(stats->m_CombatSkills.m_iRangedHitChance, 40);
  EXPECT_FLOAT_EQ(stats->m_fSpeed, 3.5f);
  // The test deletes the returned record itself.
  delete stats;
}

TEST_F(StatsTest, ScriptsReachTheHerosUnitsAndSkills) {
  UseGameScript(kSkillsAndLevels);
  HeroStats hero;
  auto* own = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(0, 0, 0)));
  own->SetUniqueID(70);
  hero.GetCharacterTemplate()->m_iUniqueID = 70;
  auto* troop = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(5, 0, 0)));
  troop->SetUniqueID(71);
  // Unit 72 is recorded but never created, so looking it up in the scene finds nothing.
  for (int64_t id : {71, 72}) {
    auto* record = new HeroUnitRecord();
    record->m_pTemplate->m_iUniqueID = id;
    ASSERT_TRUE(hero.AddUnitRecord(record));
  }
  SetGlobalObject("hero", &hero);
  SetGlobalObject("own", own);
  SetGlobalObject("troop", troop);
  // The count is the hero's own unit, found through the template id 70, plus the two records.
  EXPECT_EQ(Number("hero:GetUnitCount()"), 3);
  EXPECT_TRUE(Bool("hero:GetUnit(0) == own"));
  EXPECT_TRUE(Bool("hero:GetUnit(1) == troop"));
  EXPECT_TRUE(Bool("hero:GetUnit(2) == nil")) << "not in the scene";
  EXPECT_TRUE(Bool("hero:GetUnit(3) == nil"));
  ASSERT_EQ(Run("hero:AddSkill('Brawler')"), "");
  EXPECT_TRUE(Bool("hero:HasSkill('Brawler')"));
  EXPECT_FALSE(Bool("hero:HasSkill('Marksman')"));
  // Passing a number where a skill name is expected is rejected by the binding with an argument
  // error.
  EXPECT_NE(Run("hero.HasSkill(hero, 5)").find(ArgError(3, "HasSkill", "Expected const char *")), std::string::npos);
}

TEST_F(StatsTest, PlayerMoneyShipsAndUnlocks) {
  PlayerStats player;
  // Upgrade 0 needs nothing. Upgrade 1 cannot be unlocked yet.
  EXPECT_TRUE(player.CanUnlock(0)) << "no blueprints needed";
  EXPECT_FALSE(player.CanUnlock(1));
  player.AddMoney(100);
  EXPECT_TRUE(player.CanAfford(100));
  EXPECT_FALSE(player.CanAfford(101));
  for (int upgrade = 0; upgrade <= 5; ++upgrade) player.UnlockUpgrade(upgrade);
  EXPECT_TRUE(AchievementManager::GetInstance()->IsUnlocked(44));
  // The achievement manager is cleaned so the unlocked achievement does not carry over into other
  // tests.
  AchievementManager::CleanInstance();
}

TEST_F(StatsTest, ASoldShipIsPaidAndItsRecordFreed) {
  // WatchedShip sets the flag it was given when destroyed, so the test can see whether a sale
  // frees the record.
  struct WatchedShip : ShipStats {
    explicit WatchedShip(bool* freed) : freed(freed) {}
    ~WatchedShip() override { *freed = true; }
    bool* freed;
  };
  PlayerStats player;
  bool freed = false;
  ShipStats* sold = new WatchedShip(&freed);
  sold->SetSellValue(70);
  player.AddPlayerShip(sold);
  // The sale deletes the record, removes it from the player's ships and pays its value of 70.
  EXPECT_TRUE(player.SellShip(sold));
  EXPECT_TRUE(freed);
  EXPECT_TRUE(player.GetPlayerShips().empty());
  EXPECT_EQ(player.GetMoney(), 70);

  ShipStats notTheirs;  // on the stack: deleting it would crash
  // A ship the player does not own, or a null pointer, is refused.
  EXPECT_FALSE(player.SellShip(&notTheirs));
  EXPECT_FALSE(player.SellShip(nullptr));
}

}  // namespace
