// The player, hero and land-unit functions of the "GameManager" script table:
// money, heroes, the heroes' units, new units and soldiers, topping up units and
// the soldier nearest a point.
#include "support/ScriptBindingFixture.h"

#include "Managers/GameSessionManager.h"
#include "Managers/TutorialManager.h"
#include "core/Player.h"
#include "core/RtsManager.h"
#include "entities/HeroUnitRecord.h"
#include "entities/Nation.h"
#include "entities/PlayerStats.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierStats.h"
#include "entities/UnitEntity.h"
#include "entities/UnitEntityTemplate.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <climits>
#include <string>

using ::testing::HasSubstr;

namespace {

// Drives the GameManager script functions for money, experience, heroes and land units through
// Lua, and checks their effects on the session's player record and the land player. Each test runs
// scripts with Run and reads results back through Number, String, Bool and Count. The helpers
// build units and soldiers straight in the scene. SetUp writes the tutorial script and initialises
// the RTS manager once. ReleaseAfterEntities de-initialises the RTS manager before the fixture's
// own release, then cleans the session and tutorial singletons so the next test gets fresh ones.
// Location 1 is the land location on which the player-unit functions answer.
class GameManagerUnitBindingsTest : public ScriptBindingFixture {
 protected:
  void SetUp() override {
    ScriptBindingFixture::SetUp();
    // A fatal failure in the fixture's own setup leaves nothing to build on, so the tutorial
    // script and the RTS init are skipped.
    if (HasFatalFailure()) return;
    // Two tutorial pages, so that a hero's tutorials could be queued.
    Write("scripts/Tutorials.lua",
          "local pages = {{'str_TUTORIAL_HERO_PART1', 'a', ''}, {'str_TUTORIAL_HERO_PART2', 'b', ''}}\n"
          "function GetTutorialAmount() return #pages end\n"
          "function GetTutorialAt(i) return pages[i][1], pages[i][2], pages[i][3] end\n");
    // Paired with OneTimeDeInit in ReleaseAfterEntities; the land player returned by LandPlayer
    // comes from this manager.
    RtsManager::GlobalManager().OneTimeInit();
  }
  void ReleaseAfterEntities() override {
    // Runs before the fixture's release, and the two singletons are cleaned only after it.
    RtsManager::GlobalManager().OneTimeDeInit();
    ScriptBindingFixture::ReleaseAfterEntities();
    GameSessionManager::CleanInstance();
    TutorialManager::CleanInstance();
  }

  GameManager* Gm() { return GameManager::GetInstance(); }
  // The player's record in the game session; money and experience changed by scripts land here.
  PlayerStats* Record() { return GameSessionManager::GetInstance()->GetPlayer(); }
  // The land player of the RTS manager, which holds the player's and the enemy units the tests
  // count.
  Player* LandPlayer() { return RtsManager::GlobalManager().GetPlayer(); }
  // Counts the values a script call returns with Lua's select('#', ...). A result of 0 means the
  // function pushed nothing at all, which a nil check alone would not tell apart from a pushed
  // nil.
  int Count(const std::string& call) { return (int)Number("select('#', " + call + ")"); }

  // Fills a template with the given nation, type and soldier counts and lets
  // GameManager::CreateUnit place it. The key stays empty unless given; the key 'PlayerCharacter'
  // makes the unit the player's character, as checked in MakePlayerCharacter.
  UnitEntity* MakeUnit(int nation, int type, int soldiers, int maxSoldiers, const char* key = "") {
    UnitEntityTemplate templ;
    templ.m_sKey = key;
    templ.m_iNation = nation;
    templ.m_iUnitType = type;
    templ.m_iNumSoldiers = soldiers;
    templ.m_iMaxNumSoldiers = maxSoldiers;
    return Gm()->CreateUnit(templ);
  }

  // A hero's unit record naming the live unit.
  static void LeadUnit(HeroStats* hero, UnitEntity* unit) {
    // The record's template carries only the unit's unique id, which is what links the record to
    // the live unit.
    HeroUnitRecord* record = new HeroUnitRecord();
    record->m_pTemplate->m_iUniqueID = unit->GetUniqueID();
    // ASSERT inside a void helper returns only from this helper, not from the calling test.
    ASSERT_TRUE(hero->AddUnitRecord(record));
  }

  // On land, with the player's character unit led by the player's record.
  UnitEntity* MakePlayerCharacter() {
    // Location 1 is land, where the land player and its player-unit functions apply.
    Gm()->SetLocation(1);
    UnitEntity* character = MakeUnit(1, 0, 1, 1, "PlayerCharacter");
    // Linking the unit to the player's record makes it the character whose hero units are topped
    // up by SpawnUnitWithSoldiers.
    character->SetHeroStats(Record());
    // EXPECT rather than ASSERT, so that the helper can still return the unit.
    EXPECT_EQ(LandPlayer()->GetPlayerCharacter(), character);
    return character;
  }

  SoldierEntity* MakeSoldier(int nation, const VisVector_cl& pos) {
    // CreateEntity returns the base entity type; the cast rests on the class name 'SoldierEntity'.
    auto* soldier = static_cast<SoldierEntity*>(Vision::Game.CreateEntity("SoldierEntity", pos));
    soldier->SetNation(nation);
    soldier->CommonInit();
    return soldier;
  }
};

// AddMoney and DecMoney without an argument, or with a non-number one, change nothing and raise no
// error. Adding 200 and then taking 500 gives -300, so money goes below zero, and GetMoney reads
// the same record.
TEST_F(GameManagerUnitBindingsTest, MoneyHasNoBoundsAndExperienceReachesThePlayerRecord) {
  ASSERT_EQ(Run("GameManager.AddMoney(200)\nGameManager.AddMoney()\nGameManager.AddMoney('lots')"), "");
  EXPECT_EQ(Number("GameManager.GetMoney()"), 200);
  ASSERT_EQ(Run("GameManager.DecMoney(500)\nGameManager.DecMoney()"), "");
  EXPECT_EQ(Number("GameManager.GetMoney()"), -300);
  EXPECT_EQ(Record()->GetMoney(), -300);

  // Experience is checked relative to its starting value, which is read first.
  const int before = Record()->GetExperience();
  ASSERT_EQ(Run("GameManager.AddExperienceToPlayer(40)"), "");
  EXPECT_EQ(Record()->GetExperience(), before + 40);
}

// Huge, negative and maximal amounts from a script: money and experience stop at the
// ends of the int range instead of wrapping round (money still goes below zero), and
// one call makes no more soldiers than a unit holds.
TEST_F(GameManagerUnitBindingsTest, HugeAmountsStopAtTheEndsOfTheirRange) {
  // Each case starts from zero money and zero experience and gives the totals expected after its
  // calls.
  struct Case {
    const char* calls;
    int money, experience;
  } cases[] = {
      {"GameManager.AddMoney(2147483647) GameManager.AddMoney(2147483647)", INT_MAX, 0},
      {"GameManager.AddMoney(1e300) GameManager.AddMoney(1)", INT_MAX, 0},
      {"GameManager.DecMoney(2147483647) GameManager.DecMoney(2147483647)", INT_MIN, 0},
      {"GameManager.AddMoney(-2147483648) GameManager.AddMoney(-1)", INT_MIN, 0},
      {"GameManager.DecMoney(-2147483648)", INT_MAX, 0},
      {"GameManager.DecMoney(2147483647) GameManager.AddMoney(2147483647)", 0, 0},
      {"GameManager.DecMoney(500)", -500, 0},
      {"GameManager.AddExperienceToPlayer(2147483647) GameManager.AddExperienceToPlayer(2147483647)", 0, INT_MAX},
      {"GameManager.AddExperienceToPlayer(-2147483648) GameManager.AddExperienceToPlayer(-1)", 0, INT_MIN},
  };
  for (const Case& c : cases) {
    // Subtracting the current money zeroes it between cases. After the fourth case money is
    // INT_MIN, and DecMoney(INT_MIN) brings it back to 0, while from 0 the same call stops at
    // INT_MAX, as the fifth case expects.
    Record()->DecMoney(Record()->GetMoney());
    // Experience is zeroed through the skills field directly.
    Record()->GetHeroSkills().m_iExperience = 0;
    // Run returns the Lua error text, empty on success; the streamed calls name the failing case.
    ASSERT_EQ(Run(c.calls), "") << c.calls;
    EXPECT_EQ(Record()->GetMoney(), c.money) << c.calls;
    EXPECT_EQ(Record()->GetExperience(), c.experience) << c.calls;
  }

  // Spawned units are counted on the land player, which needs the land location.
  Gm()->SetLocation(1);
  struct Spawn {
    const char* count;
    int made;  // -1: no unit
  } spawns[] = {{"3000", UnitEntity::MAX_SOLDIERS_TO_CREATE},
                {"2147483647", UnitEntity::MAX_SOLDIERS_TO_CREATE},
                {"1e300", UnitEntity::MAX_SOLDIERS_TO_CREATE},
                {"100", 100},
                {"7", 7},
                {"-5", -1},
                {"-2147483648", -1}};
  for (const Spawn& s : spawns) {
    // A unit that is made is appended to the enemy list, so its index is this count taken before
    // the call.
    const int enemies = LandPlayer()->GetEnemyUnitCount();
    // The count is pasted into the script as text, so 1e300 and -2147483648 reach the binding as
    // Lua numbers.
    ASSERT_EQ(Run(std::string("r = GameManager.SpawnUnitWithSoldiers(3, ") + s.count + ", 0, 2, Vector(0, 0, 0))"), "")
        << s.count;
    // Negative counts make no unit and return nil. Counts above UnitEntity::MAX_SOLDIERS_TO_CREATE
    // are cut to it: 3000 gives the cap, while 100 and 7 come out as given.
    if (s.made < 0) {
      EXPECT_TRUE(Bool("r == nil")) << s.count;
      EXPECT_EQ(LandPlayer()->GetEnemyUnitCount(), enemies) << s.count;
      continue;
    }
    ASSERT_EQ(LandPlayer()->GetEnemyUnitCount(), enemies + 1) << s.count;
    EXPECT_EQ(LandPlayer()->GetEnemyUnit((unsigned)enemies)->GetNumSoldiers(), s.made) << s.count;
  }
  // A unit placed with a hostile count makes no more than it can hold either.
  EXPECT_EQ(MakeUnit(2, 3, 100000, 0)->GetNumSoldiers(), UnitEntity::MAX_SOLDIERS_TO_CREATE);
}

// The three getters read the character template's fields as they are at call time.
TEST_F(GameManagerUnitBindingsTest, ThePlayersLooksComeFromItsOwnTemplate) {
  UnitEntityTemplate* own = Record()->GetCharacterTemplate();
  own->m_sUnitImage = "portrait_captain";
  own->m_sUnitName = "Captain Brine";
  own->m_sImageSet = "Portraits";
  EXPECT_EQ(String("GameManager.GetPlayerImage()"), "portrait_captain");
  EXPECT_EQ(String("GameManager.GetPlayerName()"), "Captain Brine");
  EXPECT_EQ(String("GameManager.GetPlayerImageSet()"), "Portraits");
}

// With no hero added, the player alone is hero 0 with its one unit. Hero index 1 or -1 makes
// GetUnitCount push nothing at all rather than nil.
TEST_F(GameManagerUnitBindingsTest, HeroesWithoutANameOrIdAreNotAddedAndShowNoTutorial) {
  // The player counts as hero 0 and its own unit as unit 0.
  EXPECT_EQ(Number("GameManager.GetHeroCount()"), 1);
  EXPECT_EQ(Number("GameManager.GetUnitCount(0)"), 1);
  // A count of 0 means no value was pushed, not even nil.
  EXPECT_EQ(Count("GameManager.GetUnitCount(1)"), 0);
  EXPECT_EQ(Count("GameManager.GetUnitCount(-1)"), 0);

  // A negative id, a missing id and a missing script each add no hero, raise no error and queue no
  // tutorial.
  ASSERT_EQ(Run("GameManager.AddHeroById(-1)\nGameManager.AddHeroById()\nGameManager.AddHero()\n"
                "GameManager.AddHero(nil, Vector(1, 2, 3))"),
            "");
  EXPECT_EQ(Number("GameManager.GetHeroCount()"), 1);
  EXPECT_TRUE(TutorialManager::GetInstance()->GetQueue().empty());

  // A named hero brings the two hero tutorials, whatever the campaign makes of the hero.
  ASSERT_EQ(Run("GameManager.AddHero('scripts/heroes/Gunner.lua')"), "");
  // The queue holds the pages' keys in the order of the Tutorials.lua written in SetUp.
  EXPECT_EQ(TutorialManager::GetInstance()->GetQueue(),
            (std::vector<VString>{"str_TUTORIAL_HERO_PART1", "str_TUTORIAL_HERO_PART2"}));
}

// A hero added by script stands beside the player's character: each offset is a
// draw of 0..32767 scaled to 1 to 1.5 units (a wider draw once put him kilometres off).
TEST_F(GameManagerUnitBindingsTest, AHeroAddedByScriptStandsBesideThePlayersCharacter) {
  // The player's template is given the character's unique id, the same id link by which the
  // heroes' units are found elsewhere in these tests.
  UnitEntity* character = MakePlayerCharacter();
  Record()->GetCharacterTemplate()->m_iUniqueID = character->GetUniqueID();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Run("GameManager.AddHero('scripts/heroes/Gunner.lua')"), "");
  GameSessionManager* session = GameSessionManager::GetInstance();
  // The session's count leaves out the player, unlike GameManager.GetHeroCount, which gave 1
  // before any hero was added.
  ASSERT_EQ(session->GetHeroCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const VisVector_cl at = session->GetHero(i)->GetCharacterTemplate()->m_vPosition;
    // Only x and y are checked: both offsets must lie between 1 and 1.5, so z is free here.
    for (float d : {at.x - character->GetPosition().x, at.y - character->GetPosition().y}) {
      EXPECT_GE(d, 1.0f) << "hero " << i;
      EXPECT_LE(d, 1.5f) << "hero " << i;
    }
  }
}

// The player's record lists three units: its own through the character template id, led through a
// record, and gone, whose id 999999 no unit in the scene carries.
TEST_F(GameManagerUnitBindingsTest, UnitsOfTheHeroesAreFoundByTheirTemplatesIds) {
  UnitEntity* own = MakeUnit(1, 0, 0, 1);
  Record()->GetCharacterTemplate()->m_iUniqueID = own->GetUniqueID();
  UnitEntity* led = MakeUnit(1, 2, 0, 4);
  LeadUnit(Record(), led);
  HeroUnitRecord* gone = new HeroUnitRecord();
  gone->m_pTemplate->m_iUniqueID = 999999;
  ASSERT_TRUE(Record()->AddUnitRecord(gone));
  SetGlobalObject("own", own);
  SetGlobalObject("led", led);

  // GetUnitCount counts the entries whether or not their units are found: own, led and gone make
  // 3.
  EXPECT_EQ(Number("GameManager.GetUnitCount(0)"), 3);
  EXPECT_TRUE(Bool("GameManager.GetUnit(0, 0) == own"));
  EXPECT_TRUE(Bool("GameManager.GetUnit(0, 1) == led"));
  EXPECT_EQ(Count("GameManager.GetUnit(0, 2)"), 0);  // its unit is not in the scene
  // Index 3 is past the three entries.
  EXPECT_EQ(Count("GameManager.GetUnit(0, 3)"), 0);
  // There is no hero 1; the player alone is hero 0.
  EXPECT_EQ(Count("GameManager.GetUnit(1, 0)"), 0);

  // Indexes outside the lists, at the ends of the int range too, name no hero or unit.
  for (const char* call : {"GetUnitCount(-1e300)", "GetUnitCount(-2147483648)", "GetUnitCount(2147483647)",
                           "GetUnit(-1e300, 0)", "GetUnit(0, -1e300)", "GetUnit(0, -1)", "GetUnit(0, 2147483647)",
                           "GetUnit(2147483647, 2147483647)"})
    EXPECT_EQ(Count(std::string("GameManager.") + call), 0) << call;
}

// The land player's units are reported only at location 1; at location 2 the functions push
// nothing.
TEST_F(GameManagerUnitBindingsTest, ThePlayersLandUnitsAreCountedOnLandOnly) {
  UnitEntity* character = MakePlayerCharacter();
  SetGlobalObject("character", character);
  ASSERT_EQ(LandPlayer()->GetPlayerUnitCount(), 1);

  EXPECT_EQ(Number("GameManager.GetPlayerUnitCount()"), 1);
  EXPECT_TRUE(Bool("GameManager.GetPlayerUnits(0) == character"));
  EXPECT_EQ(Count("GameManager.GetPlayerUnits(1)"), 0);
  EXPECT_EQ(Count("GameManager.GetPlayerUnits(-1)"), 0);
  EXPECT_TRUE(Bool("GameManager.GetPlayerEntity() == character"));
  // The player's soldier entity is the character unit's first soldier.
  EXPECT_TRUE(Bool("GameManager.GetPlayerSoldierEntity() == character:GetSoldier(0)"));

  Gm()->SetLocation(2);
  // Away from land, GetPlayerUnitCount pushes no value at all, not 0.
  EXPECT_EQ(Count("GameManager.GetPlayerUnitCount()"), 0);
  EXPECT_TRUE(Bool("GameManager.GetPlayerSoldierEntity() == nil"));
}

// The sixth argument sets the soldier script; the fifth, 'anything', leaves no trace on the unit.
TEST_F(GameManagerUnitBindingsTest, CreateUnitIgnoresItsFifthArgument) {
  Write("scripts/Musketeers.lua", "function OnCreate(self) end");
  ASSERT_EQ(Run("u = GameManager.CreateUnit('scripts/Musketeers.lua', Vector(4, 5, 0), 90, 3, "
                "'anything', 'scripts/soldiers/Musketeer.lua')"),
            "");
  // With only three arguments the nation is 0, as checked on the second enemy unit below.
  ASSERT_EQ(Run("plain = GameManager.CreateUnit('scripts/Musketeers.lua', Vector(0, 0, 0), 0)"), "");
  EXPECT_TRUE(Bool("u ~= nil and plain ~= nil and u ~= plain"));

  ASSERT_EQ(LandPlayer()->GetEnemyUnitCount(), 2);
  // Both units land in the enemy list; the first one made has nation 3.
  UnitEntity* unit = LandPlayer()->GetEnemyUnit(0);
  EXPECT_EQ(unit->GetPosition().x, 4.0f);
  EXPECT_EQ(unit->GetPosition().y, 5.0f);
  // The third argument, 90, ends up as the orientation's x component.
  EXPECT_EQ(unit->GetOrientation().x, 90.0f);
  EXPECT_EQ(unit->GetNation(), 3);
  EXPECT_EQ(unit->GetUnitScriptFile(), "scripts/Musketeers.lua");
  // The unit script is attached as a script instance, not only stored as a file name.
  EXPECT_NE(Vision::GetScriptManager()->GetScriptInstance(unit), nullptr);
  EXPECT_EQ(unit->GetSoldierScriptFile(), "scripts/soldiers/Musketeer.lua");
  EXPECT_EQ(LandPlayer()->GetEnemyUnit(1)->GetNation(), 0);
}

// The arguments are the entity name, the soldier script, nation 2, the position, 45 and unit type
// 6.
TEST_F(GameManagerUnitBindingsTest, CreateSoldierMakesANamedSoldierInAUnitOfOne) {
  ASSERT_EQ(Run("s = GameManager.CreateSoldier('Quartermaster', 'scripts/soldiers/Clerk.lua', 2, Vector(7, 8, 0), "
                "45, 6)"),
            "");
  ASSERT_TRUE(Bool("s ~= nil"));
  // The soldier is found by the name passed as the first argument.
  SoldierEntity* soldier = static_cast<SoldierEntity*>(Vision::Game.SearchEntity("Quartermaster"));
  ASSERT_NE(soldier, nullptr);
  // The wrapping unit holds exactly one soldier and has room for only one.
  UnitEntity* unit = soldier->GetParentUnit();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->GetNumSoldiers(), 1);
  EXPECT_EQ(unit->GetMaxNumSoldiers(), 1);
  EXPECT_EQ(unit->GetNation(), 2);
  EXPECT_EQ(unit->GetUnitType(), 6);
  EXPECT_EQ(unit->GetSoldierScriptFile(), "scripts/soldiers/Clerk.lua");
}

// A spawn for nation 1 first fills the hero's units of the same type, and makes a new unit only
// for soldiers left over.
TEST_F(GameManagerUnitBindingsTest, SpawningForThePlayerTopsUpItsUnitsBeforeMakingOne) {
  UnitEntity* character = MakePlayerCharacter();
  (void)character;
  // other has type 5, so a type-3 spawn passes it by despite its five free places.
  UnitEntity* other = MakeUnit(1, 5, 1, 6);
  UnitEntity* musketeers = MakeUnit(1, 3, 2, 6);
  LeadUnit(Record(), other);
  LeadUnit(Record(), musketeers);
  SetGlobalObject("musketeers", musketeers);
  const int units = LandPlayer()->GetPlayerUnitCount();

  // Three type-3 soldiers fit in the four free places of musketeers (6 at most, 2 held), which
  // leaves it at 5 with no new unit.
  ASSERT_EQ(Run("r = GameManager.SpawnUnitWithSoldiers(3, 3, 6, 1, Vector(10, 20, 0))"), "");
  EXPECT_EQ(musketeers->GetNumSoldiers(), 5);
  EXPECT_EQ(other->GetNumSoldiers(), 1);
  EXPECT_EQ(LandPlayer()->GetPlayerUnitCount(), units);  // no new unit
  EXPECT_TRUE(Bool("r == musketeers"));
  // The new soldiers are indices 2 to 4; the box lets each stand up to 4 below and 3 above the
  // spawn point's x and y.
  for (int i = 2; i < 5; ++i) {
    const VisVector_cl p = musketeers->GetSoldierAtIndex(i)->GetPosition();
    EXPECT_GE(p.x, 6.0f);
    EXPECT_LE(p.x, 13.0f);
    EXPECT_GE(p.y, 16.0f);
    EXPECT_LE(p.y, 23.0f);
  }

  // One place left: it takes one soldier, the other two make a new unit led by the hero.
  ASSERT_EQ(Run("r = GameManager.SpawnUnitWithSoldiers(3, 3, 4, 1, Vector(10, 20, 0))"), "");
  EXPECT_EQ(musketeers->GetNumSoldiers(), 6);
  ASSERT_EQ(LandPlayer()->GetPlayerUnitCount(), units + 1);
  // Three records now: other, musketeers and the new unit. The character is linked by
  // SetHeroStats, not by a record.
  ASSERT_EQ(Record()->GetUnitRecordCount(), 3);  // the new unit joined the hero
  ASSERT_TRUE(Bool("r ~= nil and r ~= musketeers"));
  // The new unit is appended after the player units that existed before, at index units.
  UnitEntity* made = LandPlayer()->GetPlayerUnit((unsigned)units);
  EXPECT_EQ(made->GetNumSoldiers(), 2);
  // The capacity, 4, matches the third spawn argument, while the unit holds the 2 soldiers left
  // over.
  EXPECT_EQ(made->GetMaxNumSoldiers(), 4);
  EXPECT_EQ(made->GetNation(), 1);
  EXPECT_TRUE(made->GetSave());
  EXPECT_NE(made->GetUniqueID(), 0);
  // The hero's record of it keeps both soldiers.
  const HeroUnitRecord* record = Record()->GetUnitRecord(2);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->m_soldiers.size(), 2u);
  for (int i = 0; i < 2; ++i)
    EXPECT_NE(std::find(record->m_soldiers.begin(), record->m_soldiers.end(), made->GetSoldierAtIndex(i)->GetStats()),
              record->m_soldiers.end());
}

// The walk goes through the hero's whole list: what comes back is the last unit it
// looked up, not the one that took the last soldier (nil when that unit is gone).
TEST_F(GameManagerUnitBindingsTest, TopUpHandsBackTheLastUnitTheWalkLookedUp) {
  // Here musketeers comes first in the list and other last, the reverse of the previous test.
  MakePlayerCharacter();
  UnitEntity* musketeers = MakeUnit(1, 3, 2, 6);
  UnitEntity* other = MakeUnit(1, 5, 1, 6);
  LeadUnit(Record(), musketeers);
  LeadUnit(Record(), other);
  SetGlobalObject("other", other);
  const int units = LandPlayer()->GetPlayerUnitCount();

  // musketeers takes all three soldiers, yet the walk still looks up other, so r is other.
  ASSERT_EQ(Run("r = GameManager.SpawnUnitWithSoldiers(3, 3, 6, 1, Vector(0, 0, 0))"), "");
  EXPECT_EQ(musketeers->GetNumSoldiers(), 5);
  EXPECT_EQ(other->GetNumSoldiers(), 1);
  EXPECT_TRUE(Bool("r == other"));

  // A record whose id matches no scene unit is appended as the walk's last stop.
  HeroUnitRecord* gone = new HeroUnitRecord();
  gone->m_pTemplate->m_iUniqueID = 999999;
  ASSERT_TRUE(Record()->AddUnitRecord(gone));
  // One soldier fills the last place in musketeers; the walk ends on the missing unit, so r is nil
  // and no unit is made.
  ASSERT_EQ(Run("r = GameManager.SpawnUnitWithSoldiers(3, 1, 6, 1, Vector(0, 0, 0))"), "");
  EXPECT_EQ(musketeers->GetNumSoldiers(), 6);
  EXPECT_TRUE(Bool("r == nil"));
  EXPECT_EQ(LandPlayer()->GetPlayerUnitCount(), units) << "no new unit";
}

// Each unit holds 2 of 2, so a type-3 spawn for nation 1 has no room left.
TEST_F(GameManagerUnitBindingsTest, AHeroWithThreeFullUnitsGetsNoNewOne) {
  MakePlayerCharacter();
  for (int i = 0; i < 3; ++i) LeadUnit(Record(), MakeUnit(1, 3, 2, 2));
  const int units = LandPlayer()->GetPlayerUnitCount();
  // With three full units already led, the call pushes no value and the unit count stays the same.
  EXPECT_EQ(Count("GameManager.SpawnUnitWithSoldiers(3, 2, 6, 1, Vector(0, 0, 0))"), 0);
  EXPECT_EQ(LandPlayer()->GetPlayerUnitCount(), units);

  // Another nation's spawn always makes its unit.
  const int enemies = LandPlayer()->GetEnemyUnitCount();
  // The same kind of spawn for nation 2 skips the hero's units and adds an enemy unit of 4.
  ASSERT_EQ(Run("r = GameManager.SpawnUnitWithSoldiers(3, 4, 6, 2, Vector(0, 0, 0))"), "");
  ASSERT_EQ(LandPlayer()->GetEnemyUnitCount(), enemies + 1);
  UnitEntity* made = LandPlayer()->GetEnemyUnit((unsigned)enemies);
  EXPECT_EQ(made->GetNumSoldiers(), 4);
  EXPECT_EQ(made->GetNation(), 2);
}

// Without a player character (or without its hero record) the list of units to top
// up is empty: a new unit is made.
TEST_F(GameManagerUnitBindingsTest, SpawningForThePlayerWithoutACharacterMakesAUnit) {
  Gm()->SetLocation(1);
  const int units = LandPlayer()->GetPlayerUnitCount();
  // On land with no character, all three soldiers go into a new player unit.
  ASSERT_EQ(Run("r = GameManager.SpawnUnitWithSoldiers(3, 3, 6, 1, Vector(0, 0, 0))"), "");
  ASSERT_EQ(LandPlayer()->GetPlayerUnitCount(), units + 1);
  EXPECT_EQ(LandPlayer()->GetPlayerUnit((unsigned)units)->GetNumSoldiers(), 3);

  UnitEntity* character = MakePlayerCharacter();
  // With its hero stats cleared, the character has no record, so nothing is topped up, yet a unit
  // still comes back.
  character->SetHeroStats(nullptr);
  ASSERT_EQ(Run("r = GameManager.SpawnUnitWithSoldiers(3, 2, 6, 1, Vector(0, 0, 0))"), "");
  EXPECT_TRUE(Bool("r ~= nil"));

  // Nothing to spawn: no soldier is made and nothing is looked up.
  EXPECT_TRUE(Bool("GameManager.SpawnUnitWithSoldiers(3, 0, 6, 1, Vector(0, 0, 0)) == nil"));
}

// Nation 4 is registered as the player's and nation 0 as neutral; soldiers of nations 2 and 7 are
// treated as enemies.
TEST_F(GameManagerUnitBindingsTest, ClosestSoldiersArePlayersOrEnemiesAndAlive) {
  ASSERT_EQ(Run("GameManager.AddNation(0, 'Neutral', 0)\nGameManager.AddNation(4, 'Player', 1)"), "");
  SoldierEntity* own = MakeSoldier(4, {3, 0, 0});
  SoldierEntity* ownFar = MakeSoldier(4, {30, 0, 0});
  SoldierEntity* dead = MakeSoldier(2, {1, 0, 0});
  // KillSoldier needs stats on the soldier. These live on the stack, so they are detached at the
  // end of the test.
  SoldierStats deadStats;
  dead->SetStats(&deadStats);
  // The dead soldier is the nearest of all at distance 1, so its absence from the range-49 enemy
  // search shows that dead soldiers are skipped.
  dead->KillSoldier();
  ASSERT_FALSE(dead->IsAlive());
  SoldierEntity* enemy = MakeSoldier(2, {0, 0, 50});  // distance is measured in 3D
  SoldierEntity* enemyTwin = MakeSoldier(7, {0, 50, 0});
  SetGlobalObject("own", own);
  SetGlobalObject("ownFar", ownFar);
  SetGlobalObject("enemy", enemy);
  (void)enemyTwin;

  // own is 3 away and ownFar 30, so a range of 10 gives own.
  EXPECT_TRUE(Bool("GameManager.GetClosestPlayerSoldierFromPosition(10, Vector(0, 0, 0)) == own"));
  // From (28, 0, 0), ownFar is 2 away and own 25, so a range of 5 finds only ownFar.
  EXPECT_TRUE(Bool("GameManager.GetClosestPlayerSoldierFromPosition(5, Vector(28, 0, 0)) == ownFar"));
  EXPECT_EQ(Count("GameManager.GetClosestPlayerSoldierFromPosition(3, Vector(0, 0, 0))"), 0);  // strictly within
  // Both live enemies are 50 away and the dead one is skipped, so a range of 49 finds none.
  EXPECT_EQ(Count("GameManager.GetClosestEnemySoldierFromPosition(49, Vector(0, 0, 0))"), 0);
  // A negative range has no limit; of two at the same distance the first wins.
  EXPECT_TRUE(Bool("GameManager.GetClosestEnemySoldierFromPosition(-1, Vector(0, 0, 0)) == enemy"));
  // Detaches the stack stats before they go out of scope.
  dead->SetStats(nullptr);
}

// Only a neutral nation is registered, so neither soldier counts as the player's or as an enemy,
// and both calls push nothing.
TEST_F(GameManagerUnitBindingsTest, WithoutAPlayerNationNoSoldierIsFound) {
  ASSERT_EQ(Run("GameManager.AddNation(0, 'Neutral', 0)"), "");
  MakeSoldier(0, {1, 0, 0});
  MakeSoldier(2, {2, 0, 0});
  EXPECT_EQ(Count("GameManager.GetClosestPlayerSoldierFromPosition(-1, Vector(0, 0, 0))"), 0);
  EXPECT_EQ(Count("GameManager.GetClosestEnemySoldierFromPosition(-1, Vector(0, 0, 0))"), 0);
}

// Each call lacks or mistypes one argument. ArgError builds the expected message from the
// argument's position, the function name and the expected type; the first script argument is
// position 2.
TEST_F(GameManagerUnitBindingsTest, BadArgumentsRaiseTheirErrorsAndCreateNothing) {
  struct Case {
    std::string call;
    std::string error;
  };
  const Case cases[] = {
      {"GameManager.AddExperienceToPlayer()", ArgError(2, "AddExperienceToPlayer", "Expected int")},
      {"GameManager.GetUnitCount('0')", ArgError(2, "GetUnitCount", "Expected int")},
      {"GameManager.GetUnit(0)", ArgError(3, "GetUnit", "Expected int")},
      {"GameManager.GetPlayerUnits()", ArgError(2, "GetPlayerUnits", "Expected int")},
      {"GameManager.CreateUnit()", ArgError(2, "CreateUnit", "Expected const char *")},
      {"GameManager.CreateUnit('u.lua', 5)", ArgError(3, "CreateUnit", "Expected VisVector_cl")},
      {"GameManager.CreateUnit('u.lua', Vector(0, 0, 0))", ArgError(4, "CreateUnit", "Expected float")},
      {"GameManager.CreateSoldier('Cook')", ArgError(3, "CreateSoldier", "Expected const char *")},
      {"GameManager.CreateSoldier('Cook', 's.lua')", ArgError(4, "CreateSoldier", "Expected int")},
      {"GameManager.SpawnUnitWithSoldiers(3, 2, 6)", ArgError(5, "SpawnUnitWithSoldiers", "Expected int")},
      {"GameManager.SpawnUnitWithSoldiers(3, 2, 6, 2)", ArgError(6, "SpawnUnitWithSoldiers", "Expected VisVector_cl")},
      {"GameManager.GetClosestPlayerSoldierFromPosition()",
       ArgError(2, "GetClosestPlayerSoldierFromPosition", "Expected float")},
      {"GameManager.GetClosestEnemySoldierFromPosition(5)",
       ArgError(3, "GetClosestEnemySoldierFromPosition", "Expected VisVector_cl")},
  };
  const int enemies = LandPlayer()->GetEnemyUnitCount();
  for (const Case& c : cases) {
    // No case may add an enemy unit, including the CreateUnit and SpawnUnitWithSoldiers calls.
    EXPECT_THAT(Run(c.call), HasSubstr(c.error)) << c.call;
    EXPECT_EQ(LandPlayer()->GetEnemyUnitCount(), enemies) << c.call;
  }
  // The failed AddExperienceToPlayer call left experience at 0.
  EXPECT_EQ(Record()->GetExperience(), 0);
}

}  // namespace
