// The running campaign: a new session from the game script, heroes and their units
// with their limits, the unit ratings, the inventory, placing heroes in the scene,
// healing, swapping ship records, the game area's edges and the save block.
#include "Managers/GameSessionManager.h"

#include "Managers/BattleManager.h"
#include "Managers/GameContentManager.h"
#include "Managers/LocalizationTable.h"
#include "Managers/SettingsManager.h"
#include "Managers/TownManager.h"
#include "Missions/MissionManager.h"
#include "components/InfantryMovementComponent.h"
#include "core/GameManager.h"
#include "core/RtsManager.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/HeroUnitRecord.h"
#include "entities/Nation.h"
#include "entities/PlayerStats.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierEntityTemplate.h"
#include "entities/SoldierStats.h"
#include "entities/StatsIncrease.h"
#include "entities/UnitEntity.h"
#include "entities/UnitEntityTemplate.h"
#include "gui/GUIManager.h"

#include "support/ArchiveRoundTrip.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/ScriptBindingFixture.h"

#include "engine/Vision.h"
#include "engine/os/VOs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>

using namespace archive_test;

namespace {

// A small game script: two levels, a character table, ships for sale, two potions,
// the game area, soldier values per unit type, skills and a collectable catalogue.
const char* const kGameScript = R"(
local levels = {0, 100, 300}
function GetLevelCount(self) return #levels - 1 end
function GetLevelExp(level) return levels[level + 1] end

function InitUnitEntityTemplate(id)
  return 'HERO_' .. id, 'scripts/Heroes/Corsair.lua', 'scripts/soldier.lua', 'face', 'skill', 'Faces'
end

local forSale = { [2] = {{'Harbour', 'scripts/Ships/Sloop.lua'}, {'Harbour', ''}}, [3] = {{'Cove', 'scripts/Ships/Brig.lua'}} }
function GetShipsForSaleAmount(class) local l = forSale[class] return l and #l or 0 end
function GetShipForSaleAt(class, j) local e = forSale[class][j] return e[1], e[2] end

local potions = { {id = 40, key = 'str_POTION_RUM', large = 'rum_l', button = 'rum_b', parts = {3, 7}},
                  {id = 41, key = 'str_POTION_TAR', large = 'tar_l', button = 'tar_b', parts = {}} }
function GetNumberOfPotions() return #potions end
function GetCollectableForPotion(i) return potions[i].id end
function GetCaptionKeyForPotion(i) return potions[i].key end
function GetLargeImageForPotion(i) return potions[i].large end
function GetButtonImageForPotion(i) return potions[i].button end
function GetNumIngredientsForCollectable(i) return #potions[i].parts end
function GetIngredientForCollectableAt(i, j) return potions[i].parts[j] end

local corners = { [1] = {0, 0}, [3] = {0, 100}, [5] = {100, 100}, [7] = {100, 0} }
function GetGameAreaPosition(i) return corners[i][1], corners[i][2] end

-- hit points, melee min/max, ranged min/max, melee and ranged hit chance, speed
local soldiers = { [10] = {250, 20, 30, 12, 20, 50, 50, 4.5}, [15] = {90, 3, 5, 1, 2, 50, 50, 2.5},
                   [20] = {-1, 3, 5, 1, 2, 50, 50, 2.5} }
function GetSoldierStats(t)
  local s = soldiers[t] or {100, 0, 0, 0, 0, 0, 0, 3.0}
  return s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8]
end

local skills = { {'Brawler', 0}, {'Secret', 1}, {'Marksman', 0} }
local function describe(s)
  return s[1], 'cap', 'third', 'img', 'fx', 0, s[2], 10.4, 5.6, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0
end
function GetSkillCount(group) return #skills end
function GetSkillAt(i, group) return describe(skills[i]) end
function GetSkill(name, group)
  for _, s in ipairs(skills) do if s[1] == name then return describe(s) end end
  return 'None'
end

local collectables = { 'scripts/Collectables/Rum.lua', 'scripts/Collectables/Map.lua' }
function GetAllCollectableCount() return #collectables end
function GetAllCollectableScript(i) return collectables[i] end
)";

// Each test gets a scratch documents folder with ship, collectable and soldier scripts and three
// fresh nations; Session() then builds the game script and a new campaign manager from it, and
// TearDown frees the world's entities before cleaning the singletons the tests touch.
class GameSessionCampaignTest : public ScriptBindingFixture {
 protected:
  void SetUp() override {
    ScriptBindingFixture::SetUp();
    // A fatal failure in the base set-up leaves nothing to build on, so no scripts are written and
    // no nations are added.
    if (HasFatalFailure()) return;
    // Settings written by a new session go to a scratch folder, not the user's.
    m_documents = std::make_unique<ScopedEnv>("ENGINE_DOCUMENTS_DIR", m_dir.c_str());
    // The scripts below are written into these folders, so the folders are made first.
    for (const char* folder : {"scripts/Ships", "scripts/Collectables"})
      std::filesystem::create_directories(m_dir / folder);
    // A ship script may draw from the game's random sequence as it fills its record.
    Write("scripts/Ships/Sloop.lua", "function OnCreate(self) GameManager.Random(6) end\n");
    // The brig's script holds only a comment, so the offer from Cove builds a ship whose script
    // defines no OnCreate.
    Write("scripts/Ships/Brig.lua", "-- a brig\n");
    // UseCollectable returning 1 is what lets the inventory test see a Rum item used up and
    // removed.
    Write("scripts/Collectables/Rum.lua",
          "function OnCreate(self) end\nfunction UseCollectable(self) return 1 end\n");
    // The soldiers walk at their own speed once their script runs.
    Write("scripts/soldier.lua", "function OnCreate(self) self:SetSpeed(4.0) end\n");
    // The map's UseCollectable returns 0 and it has no OnCreate; it is the second entry of the
    // script's collectable catalogue.
    Write("scripts/Collectables/Map.lua", "function UseCollectable(self) return 0 end\n");
    // The nation list is reset and refilled for each test: 0 neutral, 1 the player's, 2 an enemy.
    // MakeShip looks nations up by these ids, and heroes are given nation 1.
    GameManager* game = GameManager::GetInstance();
    game->ResetNations();
    game->AddNation(new Nation(0, "Neutral"));
    game->AddNation(new Nation(1, "Player"));
    game->AddNation(new Nation(2, "Enemy"));
  }
  void TearDown() override {
    // The entities are removed and freed before the managers are cleaned, so no entity made in a
    // test is left in the world for the next one.
    Vision::Game.RemoveAllEntities();
    Vision::Game.FreeRemovedEntities();
    GameSessionManager::CleanInstance();
    TownManager::CleanInstance();
    GameContentManager::CleanInstance();
    BattleManager::CleanInstance();
    SettingsManager::CleanInstance();
    LocalizationTable::CleanInstance();
    // The game manager is not cleaned here, so its mode is put back to the campaign; one test
    // switches it to the downloadable levels.
    GameManager::GetInstance()->SetGameMode(GAME_MODE_CAMPAIGN);
    ScriptBindingFixture::TearDown();
    // The documents folder override is dropped only after every manager that could write settings
    // has been cleaned.
    m_documents.reset();
  }

  // Makes the game script and a fresh campaign manager from it.
  GameSessionManager* Session(const char* code = kGameScript) {
    // The game script is written afresh on each call, so a test may pass its own, such as one
    // defining no functions.
    Write("scripts/Game.lua", code);
    VScriptResourceManager* scripts = Vision::GetScriptManager();
    scripts->SetGameScript(scripts->CreateScriptInstanceFromFile("scripts/Game.lua"));
    // The old manager goes first so that GetInstance builds a new one, and it reads the game
    // script just set.
    GameSessionManager::CleanInstance();
    return GameSessionManager::GetInstance();
  }

  // Builds a unit entity with a fresh game-wide unique id and applies a template of the given type
  // and the same id to it. The default type 15 has 90 hit points in the script's soldier table.
  UnitEntity* MakeUnit(int type = 15) {
    auto* unit = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(0, 0, 0)));
    unit->SetUniqueID(GameManager::GetInstance()->GetNextUniqueID());
    UnitEntityTemplate t;
    t.m_iUnitType = type;
    t.m_iUniqueID = unit->GetUniqueID();
    t.OnEntityCreated(unit);
    return unit;
  }

  // Holds the ENGINE_DOCUMENTS_DIR override for the whole test; TearDown resets it last.
  std::unique_ptr<ScopedEnv> m_documents;
};

// ---- a new session ----------------------------------------------------------------------------------

TEST_F(GameSessionCampaignTest, ANewSessionTakesItsCharacterShipsPotionsAndAreaFromTheScript) {
  // Character 2 is chosen before the session is built, and the new session's character template
  // carries type 2.
  GUIManager::GetInstance()->SetSelectedPlayerCharacter(2);
  GameSessionManager* session = Session();
  // The script's levels table gives {0, 100, 300}. GetNextLevelExp(1) gives the entry after level
  // 1, 300; level 2 is the last one, so it gives -1.
  EXPECT_EQ(session->GetLevelTable(), (std::vector<int>{0, 100, 300}));
  EXPECT_EQ(session->GetNextLevelExp(1), 300);
  EXPECT_EQ(session->GetNextLevelExp(2), -1);

  // The template's fields come from the six values InitUnitEntityTemplate returns: the script,
  // soldier script, face, skill and image set.
  const UnitEntityTemplate* character = session->GetPlayer()->GetCharacterTemplate();
  EXPECT_EQ(character->m_iUnitType, 2);
  EXPECT_EQ(character->m_sUnitScript, "scripts/Heroes/Corsair.lua");
  EXPECT_EQ(character->m_sSoldierScriptFile, "scripts/soldier.lua");
  EXPECT_EQ(character->m_sImageSet, "Faces");
  EXPECT_EQ(character->m_iUniqueID, 0) << "the player's character gets its id when it is made";

  // Two offers whose town and script are both set; the one without a script is none.
  ASSERT_EQ(session->GetShipsForSale().size(), 2u);
  std::set<std::string> offers;
  // Every offer is given nation 1, the same name and a nonzero unique id, none of which the script
  // supplies.
  for (ShipStats* offer : session->GetShipsForSale()) {
    EXPECT_EQ(offer->GetNation(), 1);
    EXPECT_EQ(offer->GetShipName(), "Nebukadnessar");
    EXPECT_NE(offer->GetUniqueID(), 0);
    // Town and script are joined into a string and kept in a set, so the check does not depend on
    // the order of the offers.
    offers.insert(std::string(offer->GetLocation().AsChar()) + ":" + offer->GetScript().AsChar());
  }
  EXPECT_EQ(offers, (std::set<std::string>{"Harbour:scripts/Ships/Sloop.lua", "Cove:scripts/Ships/Brig.lua"}));
  // They were built far below the world, where their bodies push nothing until they go.
  int readers = 0;
  for (VisBaseEntity_cl* e : Vision::Game.GetEntities()) {
    if (!e || !e->IsOfType(ShipEntity::GetClassTypeId())) continue;
    ++readers;
    EXPECT_FLOAT_EQ(e->GetPosition().z, -100000.0f);
  }
  EXPECT_EQ(readers, 2);
  // Freeing removed entities leaves the world empty, which shows each reader ship had already been
  // marked removed.
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(Vision::Game.GetEntityCount(), 0) << "the ships that read the offers are gone";

  ASSERT_EQ(session->GetNumPotions(), 2);
  const Potion* rum = session->GetPotionAt(0);
  EXPECT_EQ(rum->collectableId, 40);
  EXPECT_EQ(rum->captionKey, "str_POTION_RUM");
  EXPECT_EQ(rum->largeImage, "rum_l");
  EXPECT_EQ(rum->buttonImage, "rum_b");
  EXPECT_EQ(rum->ingredients, (std::vector<int>{3, 7}));
  EXPECT_EQ(session->GetPotionId(41), session->GetPotionAt(1));
  EXPECT_EQ(session->GetPotionAt(2), nullptr);
  EXPECT_EQ(session->GetPotionAt(-1), nullptr);
  EXPECT_EQ(session->GetGameArea().size(), 4u);

  // The downloadable levels play their own characters. Building the offers' ships
  // leaves the game's random sequence where it was.
  GameManager::GetInstance()->SetGameMode(GAME_MODE_DLC);
  // The Sloop's OnCreate calls GameManager.Random(6), yet the seed read afterwards is unchanged,
  // so building offers leaves the random sequence where it stood.
  const unsigned seed = VGetRandomSeed();
  session->StartNewGameSession();
  EXPECT_EQ(VGetRandomSeed(), seed);
  // In the downloadable-levels mode the character is type 28, even though character 2 is still
  // selected.
  EXPECT_EQ(session->GetPlayer()->GetCharacterTemplate()->m_iUnitType, 28);
  // The session still holds two offers, not four: the new offers replace the old ones.
  EXPECT_EQ(session->GetShipsForSale().size(), 2u) << "a new session replaces the offers";
  EXPECT_EQ(session->GetNumPotions(), 2);
}

TEST_F(GameSessionCampaignTest, WithoutScriptFunctionsASessionStartsEmpty) {
  // The script defines none of the functions the manager calls, yet a player is still made.
  GameSessionManager* session = Session("-- nothing\n");
  ASSERT_NE(session->GetPlayer(), nullptr);
  // With no GetLevelCount the level table holds only its first entry, 0.
  EXPECT_EQ(session->GetLevelTable(), (std::vector<int>{0}));
  EXPECT_TRUE(session->GetShipsForSale().empty());
  EXPECT_EQ(session->GetNumPotions(), 0);
  EXPECT_TRUE(session->GetGameArea().empty());
  // A null template yields null. A real one gets the type passed in and a nonzero unique id, and
  // the same pointer is returned.
  EXPECT_EQ(session->InitCharacter(nullptr, 3, true), nullptr);
  UnitEntityTemplate t;
  EXPECT_EQ(session->InitCharacter(&t, 3, true), &t);
  EXPECT_EQ(t.m_iUnitType, 3);
  EXPECT_NE(t.m_iUniqueID, 0);
  // With no collectable catalogue in the script, no item can be made by id.
  EXPECT_EQ(session->GetCollectableById(1), nullptr);
}

TEST_F(GameSessionCampaignTest, ClearingTheSessionForgetsTheTownAndTheLandBattleSelection) {
  // The manager's first use may come in a town already entered: it ends no campaign there.
  TownInfo& town = TownManager::GetInstance()->GetCurrentTownInfo();
  town.name = "Harbour";
  GameSessionManager* session = Session();
  EXPECT_EQ(town.name, "Harbour");
  // Each field is set away from its cleared value, so ClearSession can be seen resetting each one.
  town.sceneType = 3;
  town.maxCollectables = 7;
  town.mansionVisited = true;
  session->SetPlayerAlive(false);
  // The first offer is chosen at the shipyard; ClearSession frees it, and the selection reads null
  // afterwards.
  session->SetSelectedShipAtShipYard(*session->GetShipsForSale().begin());
  session->ClearSession();
  EXPECT_TRUE(town.name.IsEmpty());
  EXPECT_EQ(town.sceneType, 0);
  // A cleared town has a collectable limit of 2, not 0.
  EXPECT_EQ(town.maxCollectables, 2);
  EXPECT_FALSE(town.mansionVisited);
  EXPECT_EQ(town.town, nullptr);
  // The player-alive flag set to false above is true again after clearing, even though the player
  // itself is gone.
  EXPECT_TRUE(session->IsPlayerAlive());
  EXPECT_EQ(session->GetSelectedShipAtShipYard(), nullptr) << "the chosen offer was freed";
  EXPECT_EQ(session->GetPlayer(), nullptr);
  EXPECT_TRUE(session->GetShipsForSale().empty());
  EXPECT_EQ(session->GetNumPotions(), 0);
}

// ---- heroes and units --------------------------------------------------------------------------------

TEST_F(GameSessionCampaignTest, AFourthHeroAndAFourthUnitAreRefused) {
  GameSessionManager* session = Session();
  // A hero made from a script path gets that script in its template and the player's nation, 1.
  HeroStats* named = session->AddHero("scripts/Heroes/Pirate.lua", VisVector_cl(0, 0, 0));
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->GetCharacterTemplate()->m_sUnitScript, "scripts/Heroes/Pirate.lua");
  EXPECT_EQ(named->GetCharacterTemplate()->m_iNation, 1);
  HeroStats* byId = session->AddHeroById(5, VisVector_cl(0, 0, 0));
  ASSERT_NE(byId, nullptr);
  EXPECT_EQ(byId->GetCharacterTemplate()->m_iUnitType, 5);
  // This is the third hero. Both ways of adding a fourth are refused with null, and the count
  // stays at 3.
  ASSERT_NE(session->AddHeroById(6, VisVector_cl(0, 0, 0)), nullptr);
  EXPECT_EQ(session->AddHero("scripts/Heroes/Fourth.lua", VisVector_cl(0, 0, 0)), nullptr);
  EXPECT_EQ(session->AddHeroById(4, VisVector_cl(0, 0, 0)), nullptr);
  EXPECT_EQ(session->GetHeroCount(), 3);
  // Heroes are indexed from 0, so index 3 is past the last of the three.
  EXPECT_EQ(session->GetHero(3), nullptr);

  std::vector<UnitEntity*> units;
  // Units of types 10 to 13 are added to one hero; only the first three are taken.
  for (int i = 0; i < 4; ++i) {
    units.push_back(MakeUnit(10 + i));
    session->AddUnitToHero(byId, units.back());
  }
  ASSERT_EQ(byId->GetUnitRecordCount(), 3);
  EXPECT_EQ(units[3]->GetHeroStats(), nullptr) << "the fourth unit stays without a hero";
  EXPECT_EQ(units[2]->GetHeroStats(), byId);
  // A unit's hero index is its place among the hero's unit records, 0 to 2 here. A unit led by a
  // hero is not itself a hero.
  EXPECT_EQ(units[2]->GetHeroIndex(), 2);
  EXPECT_FALSE(units[2]->IsHero());

  // HasUnit looks up unit types: 11 was taken, but 13 was the refused fourth.
  EXPECT_TRUE(session->HasUnit(11));
  EXPECT_FALSE(session->HasUnit(13));
  // The lookup goes by the unit's unique id. The refused unit and id 0 both give null.
  EXPECT_EQ(session->GetHeroByTemplateId(units[1]->GetUniqueID()), byId);
  EXPECT_EQ(session->GetHeroByTemplateId(units[3]->GetUniqueID()), nullptr);
  EXPECT_EQ(session->GetHeroByTemplateId(0), nullptr);

  // Removing a unit drops its record and its type, so type 11 is gone afterwards.
  session->RemoveUnitFromHero(units[1]);
  EXPECT_EQ(byId->GetUnitRecordCount(), 2);
  EXPECT_FALSE(session->HasUnit(11));
  session->RemoveUnitFromHero(units[3]);  // no hero: nothing
  EXPECT_EQ(byId->GetUnitRecordCount(), 2);

  // A soldier tied to no unit: the assertion, and nothing more.
  const int asserts = Vision::Error.GetAssertCount();
  // One call has no unit and the other no hero. Each raises one assertion, and neither changes
  // anything the test can see.
  session->AddSoldierToUnit(byId, nullptr, nullptr);
  session->AddSoldierToUnit(nullptr, units[0], nullptr);
  EXPECT_EQ(Vision::Error.GetAssertCount(), asserts + 2);
}

TEST_F(GameSessionCampaignTest, UnitTypeNames) {
  // Each unit type maps to a localization key; types 0, 20 and 32 map to the empty string.
  const struct {
    int type;
    const char* key;
  } cases[] = {{1, "str_MAIN_CHARACTER_PIRATE"}, {6, "str_HERO_CHARACTER_PIRATE"}, {19, "str_UNIT_BRINEMARK_COMMAND"},
               {23, "str_UNIT_COLONIAL_RANGED"},  {30, "str_CHARACTER_QUICKDRAW"},  {31, "str_STORYLINEMISSION_CORSAIR_04_NPC1"},
               {0, ""},                           {20, ""},                         {32, ""}};
  for (const auto& c : cases) EXPECT_EQ(GameSessionManager::GetUnitTypeName(c.type), c.key) << c.type;
}

TEST_F(GameSessionCampaignTest, RatingsComeFromTheSoldierValuesSkillsAndLevelUps) {
  GameSessionManager* session = Session();
  // A null template rates 0 for damage and speed.
  EXPECT_EQ(session->GetUnitDamage(nullptr), 0);
  EXPECT_EQ(session->GetPlayerCharacterSpeed(nullptr), 0.0f);

  UnitEntityTemplate basic;
  basic.m_iUnitType = 15;  // melee 3 + ranged 1, speed 2.5, 90 hit points
  // The unit damage rating is the sum of the two minimum damages over 5 in integer maths: type 15
  // gives (3 + 1) / 5 = 0, and type 10 gives (20 + 12) / 5 = 6.
  EXPECT_EQ(session->GetUnitDamage(&basic), 0);
  // The speed rating fits (speed - 3) * 4 + 1 with a floor of 1: type 10's 4.5 gives 7, and type
  // 15's 2.5 would give -1, so it shows 1.
  EXPECT_EQ(session->GetUnitSpeed(&basic), 1);
  EXPECT_FLOAT_EQ(session->GetPlayerCharacterSpeed(&basic), 1.0f);
  // Toughness is the hit points over 100 in whole numbers: 90 gives 0 and 250 gives 2.
  EXPECT_EQ(session->GetUnitToughness(&basic), 0);

  UnitEntityTemplate strong;
  strong.m_iUnitType = 10;  // melee 20 + ranged 12, speed 4.5, 250 hit points
  EXPECT_EQ(session->GetUnitDamage(&strong), 6);
  EXPECT_EQ(session->GetUnitSpeed(&strong), 7);
  EXPECT_EQ(session->GetUnitToughness(&strong), 2);

  // A hero's skills add their two damage bonuses (rounded for the unit rating).
  HeroStats* hero = session->AddHeroById(4, VisVector_cl(0, 0, 0));
  UnitEntity* unit = MakeUnit(10);
  session->AddUnitToHero(hero, unit);
  // The hero's first unit record carries its own template, and that template is what the skills
  // rate against.
  UnitEntityTemplate* led = hero->GetUnitRecord(0)->m_pTemplate;
  hero->AddSkill("Brawler");
  hero->AddSkill("Marksman");
  // Each skill's two damage bonuses, 10.4 and 5.6, round to 10 and 6. Two skills add 32, so the
  // rating is (32 + 32) / 5 = 12.
  EXPECT_EQ(session->GetUnitDamage(led), (32 + 2 * (10 + 6)) / 5);
  // However many skills are piled on, the damage rating stops at 15.
  for (int i = 0; i < 20; ++i) hero->AddSkill("Brawler");
  EXPECT_EQ(session->GetUnitDamage(led), 15) << "capped";

  // The player's character adds the level-up increase.
  StatsIncrease* increase = session->GetPlayer()->GetPlayerLevelUpStats();
  increase->m_iMeleeMinDamage = 3;
  increase->m_iRangedMinDamage = 5;
  increase->m_iHitPoints = 50;
  increase->m_fSpeed = 0.5f;
  // The player's rating adds the level-up minimum damages to the template's, in float: (32 + 3 +
  // 5) * 0.2 = 8.
  EXPECT_FLOAT_EQ(session->GetPlayerCharacterDamage(&strong), (32 + 8) * 0.2f);
  // The level-up speed is added before the rating: 4.5 + 0.5 = 5, less 3, times 4, plus 1 gives 9.
  EXPECT_FLOAT_EQ(session->GetPlayerCharacterSpeed(&strong), (1.5f + 0.5f) * 4.0f + 1.0f);
  // Hit points plus the increase, times 0.01: (250 + 50) * 0.01 = 3.
  EXPECT_FLOAT_EQ(session->GetPlayerCharacterToughness(&strong), 3.0f);
  // The led template carries the hero's skill bonuses, so the player's damage rating for it
  // reaches the cap of 15.
  EXPECT_FLOAT_EQ(session->GetPlayerCharacterDamage(led), 15.0f) << "capped";
  // A type whose soldiers' hit points are untracked shows no toughness.
  UnitEntityTemplate untracked;
  // Type 20's soldiers have -1 hit points in the script, and that rates 0 toughness.
  untracked.m_iUnitType = 20;
  EXPECT_FLOAT_EQ(session->GetPlayerCharacterToughness(&untracked), 0.0f);

  // A saved increase at the end of the int range: the cap, not a sum wrapped round.
  increase->m_iMeleeMinDamage = INT_MAX;
  increase->m_iRangedMinDamage = INT_MAX;
  increase->m_iHitPoints = INT_MAX;
  // INT_MAX in both damages does not wrap to a negative sum; the rating still reads the cap.
  EXPECT_FLOAT_EQ(session->GetPlayerCharacterDamage(&strong), 15.0f);
  // The hit point sum is taken in float, so INT_MAX plus 250 times 0.01 comes out as a large
  // positive value.
  EXPECT_FLOAT_EQ(session->GetPlayerCharacterToughness(&strong), (250.0f + (float)INT_MAX) * 0.01f);
}

TEST_F(GameSessionCampaignTest, AvailableSkillsAreThoseNotLearnedAndNotExcluded) {
  GameSessionManager* session = Session();
  std::vector<VString> skills;
  // With no hero no skill is offered, and the list stays empty.
  session->GetAvailableSkills(skills, nullptr);
  EXPECT_TRUE(skills.empty());
  HeroStats* hero = session->AddHeroById(4, VisVector_cl(0, 0, 0));
  hero->AddSkill("Brawler");
  // Of the script's three skills, Brawler is already learned and Secret carries 1 where the others
  // carry 0, so only Marksman is offered.
  session->GetAvailableSkills(skills, hero);
  EXPECT_EQ(skills, (std::vector<VString>{"Marksman"}));
}

// ---- inventory -------------------------------------------------------------------------------------

TEST_F(GameSessionCampaignTest, InventoryCountsAndRemoval) {
  GameSessionManager* session = Session();
  // Each call adds a new template with the given key and item type. Items with the same key stack
  // into one entry.
  auto item = [&](const char* key, int type) {
    auto* t = new CollectableEntityTemplate();
    t->m_sKey = key;
    t->m_iItemType = type;
    session->AddCollectable(t);
  };
  item("Rum", 1);
  item("Rum", 1);
  item("Rum", 1);
  item("Compass", 2);
  item("Tar", 1);
  item("Bone", 3);
  // Four entries (Rum, Compass, Tar, Bone) hold six items. Two of the entries are of type 1, Rum
  // and Tar, and they are what the consumable count gives.
  EXPECT_EQ(session->GetPlayerCollectableCount(), 4);
  EXPECT_EQ(session->GetPlayerConsumableCount(), 2);
  EXPECT_EQ(session->GetPlayerCollectableCountByName("Rum"), 3);
  EXPECT_EQ(session->GetPlayerCollectableCountByName("Gold"), 0);
  // Entries keep the order in which their keys first came, and index 4 is past the last.
  EXPECT_EQ(session->GetCollectable(1)->m_sKey, "Compass");
  EXPECT_EQ(session->GetCollectable(4), nullptr);

  // Decreasing a key not held returns false.
  EXPECT_FALSE(session->DecreaseCollectableCountByName("Gold", 1));
  EXPECT_TRUE(session->DecreaseCollectableCountByName("Rum", 2));
  EXPECT_EQ(session->GetPlayerCollectableCountByName("Rum"), 1);
  // Decreasing by more than is held still returns true and removes the entry altogether.
  EXPECT_TRUE(session->DecreaseCollectableCountByName("Rum", 5));
  EXPECT_EQ(session->GetCollectableByName("Rum"), nullptr);

  EXPECT_TRUE(session->RemoveCollectableByName("Tar"));
  EXPECT_FALSE(session->RemoveCollectableByName("Tar"));
  // After Rum and Tar are gone, Compass stands at index 0 and Bone at index 1, so removing index 0
  // leaves Bone.
  session->RemoveCollectable(0);
  ASSERT_EQ(session->GetPlayerCollectableCount(), 1);
  EXPECT_EQ(session->GetCollectable(0)->m_sKey, "Bone");
  session->RemoveCollectable(5);  // beyond the inventory: nothing
  EXPECT_EQ(session->GetPlayerCollectableCount(), 1);
}

TEST_F(GameSessionCampaignTest, ACollectableByIdIsMadeFromItsScript) {
  GameSessionManager* session = Session();
  // Id 1 picks the catalogue's first script, Rum.lua; the catalogue is indexed from 1.
  CollectableEntityTemplate* rum = session->GetCollectableById(1);
  ASSERT_NE(rum, nullptr);
  EXPECT_EQ(rum->m_sCollectableScriptFile, "scripts/Collectables/Rum.lua");
  rum->m_sKey = "Rum";
  session->AddCollectable(rum);
  // Rum's UseCollectable returns 1, and its one item is used up and removed from the inventory.
  EXPECT_TRUE(session->UseCollectableByName("Rum"));
  EXPECT_EQ(session->GetCollectableByName("Rum"), nullptr) << "used up";
  // The catalogue holds two scripts, so id 3 is past its end.
  EXPECT_EQ(session->GetCollectableById(3), nullptr) << "beyond the catalogue";
  // An id the catalogue gives no script for: the assertion, and no item.
  const int asserts = Vision::Error.GetAssertCount();
  // Lua's table has no entry 0, so the script gives no path; that raises one assertion and no item
  // is made.
  EXPECT_EQ(session->GetCollectableById(0), nullptr);
  EXPECT_EQ(Vision::Error.GetAssertCount(), asserts + 1);
}

// ---- placing heroes and healing ---------------------------------------------------------------------

TEST_F(GameSessionCampaignTest, ThePlayersLevelUpsCountOnceHoweverOftenTheHeroIsPlaced) {
  GameSessionManager* session = Session();
  PlayerStats* player = session->GetPlayer();
  SoldierStats* own = player->GetSoldierStats();
  // The player's own record starts at 100 hit points, 10 melee minimum damage and speed 4; the
  // level-up adds 5, 20 and 0.5.
  own->m_Hitpoints.SetMaximum(100);
  own->m_Hitpoints.SetCurrent(100);
  own->m_CombatSkills.m_iMeleeMinDamage = 10;
  own->m_fSpeed = 4.0f;
  StatsIncrease* increase = player->GetPlayerLevelUpStats();
  increase->m_iMeleeMinDamage = 5;
  increase->m_iHitPoints = 20;
  increase->m_fSpeed = 0.5f;

  // The hero is placed twice, with the world emptied in between, to show the increase is applied
  // once and not on every placing.
  for (int spawn = 0; spawn < 2; ++spawn) {
    session->SpawnHero(player, VisVector_cl(10, 20, 0));
    // The character entity is found by the unique id in its template.
    VisBaseEntity_cl* found = GameManager::GetInstance()->FindEntityByUniqueID(player->GetCharacterTemplate()->m_iUniqueID);
    ASSERT_NE(found, nullptr) << spawn;
    auto* unit = static_cast<UnitEntity*>(found);
    EXPECT_TRUE(unit->IsHero());
    EXPECT_EQ(unit->GetHeroStats(), player);
    // The character itself takes no place among the hero's units, so its index is -1.
    EXPECT_EQ(unit->GetHeroIndex(), -1);
    ASSERT_EQ(unit->GetSoldiers().size(), 1u);
    SoldierEntity* soldier = unit->GetSoldiers()[0];
    // The one soldier uses the player's own stats record, not a copy, and takes its unique id from
    // that record's template.
    EXPECT_EQ(soldier->GetStats(), own);
    EXPECT_EQ(soldier->GetUniqueID(), own->GetTemplate()->m_iUniqueID);
    // 10 + 5 = 15 and 100 + 20 = 120 on both passes.
    EXPECT_EQ(own->m_CombatSkills.m_iMeleeMinDamage, 15) << spawn;
    EXPECT_EQ(own->m_Hitpoints.GetMaximum(), 120) << spawn;
    InfantryMovementComponent* movement = soldier->GetMovementComponent();
    ASSERT_NE(movement, nullptr);
    // The soldier script sets speed 4 when the soldier is created, and the movement's base speed
    // is that 4 times the speed factor plus the 0.5 increase.
    EXPECT_FLOAT_EQ(movement->GetBaseSpeed(), movement->GetSpeedFactor() * 4.0f + 0.5f) << spawn;
    // The next scene makes the character anew.
    Vision::Game.RemoveAllEntities();
    Vision::Game.FreeRemovedEntities();
  }
}

TEST_F(GameSessionCampaignTest, AHerosUnitsStandOnACircleAroundHim) {
  GameSessionManager* session = Session();
  // Units placed while the town is named record that name in their records.
  TownManager::GetInstance()->GetCurrentTownInfo().name = "Harbour";
  HeroStats* hero = session->AddHeroById(4, VisVector_cl(0, 0, 0));
  hero->GetSoldierStats()->m_Hitpoints.SetMaximum(100);
  // The hero himself has no hit points left, so no entity is made for him; his units are still
  // placed.
  hero->GetSoldierStats()->m_Hitpoints.SetCurrent(0);  // the hero himself is down
  for (int i = 0; i < 2; ++i) {
    auto* record = new HeroUnitRecord();
    // Each record has two soldiers, one at 50 hit points and one at 0.
    record->m_pTemplate->m_iUnitType = 15;
    record->m_pTemplate->m_iUniqueID = GameManager::GetInstance()->GetNextUniqueID();
    for (int s = 0; s < 2; ++s) {
      auto* stats = new SoldierStats();
      stats->m_Hitpoints.SetMaximum(100);
      stats->m_Hitpoints.SetCurrent(s == 0 ? 50 : 0);
      record->m_soldiers.push_back(stats);
    }
    ASSERT_TRUE(hero->AddUnitRecord(record));
  }
  // The units are placed around (10, 20): with two of them they stand 4 away on either side, at
  // (14, 20) and (6, 20).
  session->SpawnHero(hero, VisVector_cl(10, 20, 0));
  EXPECT_EQ(GameManager::GetInstance()->FindEntityByUniqueID(hero->GetCharacterTemplate()->m_iUniqueID), nullptr);
  for (int i = 0; i < 2; ++i) {
    UnitEntity* unit = hero->GetUnitByIndex(i);
    ASSERT_NE(unit, nullptr) << i;
    EXPECT_EQ(unit->GetHeroStats(), hero);
    EXPECT_EQ(unit->GetHeroIndex(), i);
    // A soldier with 0 hit points is not placed, so each unit holds only one soldier.
    EXPECT_EQ(unit->GetSoldiers().size(), 1u) << "only the living soldier stands";
    EXPECT_EQ(hero->GetUnitRecord(i)->m_sTownName, "Harbour");
  }
  // The placed positions are written back into each record's template.
  const VisVector_cl& first = hero->GetUnitRecord(0)->m_pTemplate->m_vPosition;
  const VisVector_cl& second = hero->GetUnitRecord(1)->m_pTemplate->m_vPosition;
  EXPECT_NEAR(first.x, 14.0f, 1e-4f);
  EXPECT_NEAR(first.y, 20.0f, 1e-4f);
  EXPECT_NEAR(second.x, 6.0f, 1e-4f);
  EXPECT_NEAR(second.y, 20.0f, 1e-4f);

  // Back on the world map everybody is healed.
  session->HealAll();
  EXPECT_EQ(hero->GetSoldierStats()->m_Hitpoints.GetCurrent(), 100);
  EXPECT_EQ(hero->GetUnitRecord(1)->m_soldiers[1]->m_Hitpoints.GetCurrent(), 100);
  SoldierStats* own = session->GetPlayer()->GetSoldierStats();
  // A record whose maximum is -1 keeps its current 5 when HealAll runs.
  own->m_Hitpoints.SetMaximum(-1);
  own->m_Hitpoints.SetCurrent(5);
  session->HealAll();
  EXPECT_EQ(own->m_Hitpoints.GetCurrent(), 5) << "a record without a maximum is left";
}

// A saved template may name any class: an entity that is no unit stands for no hero
// or unit of his and goes again.
TEST_F(GameSessionCampaignTest, AHeroTemplateOfAnotherClassMakesNoUnit) {
  GameSessionManager* session = Session();
  HeroStats* hero = session->AddHeroById(4, VisVector_cl(0, 0, 0));
  hero->GetSoldierStats()->m_Hitpoints.SetMaximum(100);
  hero->GetSoldierStats()->m_Hitpoints.SetCurrent(100);
  // The template names the plain entity class, and its unique id is a fresh one.
  hero->GetCharacterTemplate()->m_sClassName = "VisBaseEntity_cl";
  hero->GetCharacterTemplate()->m_iUniqueID = GameManager::GetInstance()->GetNextUniqueID();
  // One of his units too, with a man standing.
  auto* record = new HeroUnitRecord();
  record->m_pTemplate->m_sClassName = "VisBaseEntity_cl";
  record->m_pTemplate->m_iUniqueID = GameManager::GetInstance()->GetNextUniqueID();
  auto* man = new SoldierStats();
  man->m_Hitpoints.SetMaximum(100);
  man->m_Hitpoints.SetCurrent(100);
  record->m_soldiers.push_back(man);
  ASSERT_TRUE(hero->AddUnitRecord(record));
  // Anything already marked removed is freed first, so the count afterwards speaks only of what
  // the placing made.
  Vision::Game.FreeRemovedEntities();
  session->SpawnHero(hero, VisVector_cl(10, 20, 0));
  Vision::Game.FreeRemovedEntities();
  // Neither the hero's entity nor the unit's is left once the removed entities are freed.
  EXPECT_EQ(Vision::Game.GetEntityCount(), 0);
}

// On land the player's own character falling ends the game: the player is dead and
// the newest save is loaded three seconds on. A hero's own figure falls quietly.
TEST_F(GameSessionCampaignTest, ThePlayersCharacterFallingOnLandEndsTheGame) {
  GameSessionManager* session = Session();
  GameManager* game = GameManager::GetInstance();
  // Location 1 is the one this test takes as land.
  game->SetLocation(1);
  HeroStats* hero = session->AddHeroById(4, VisVector_cl(0, 0, 0));
  ASSERT_NE(hero, nullptr);
  PlayerStats* player = session->GetPlayer();
  // Both the hero and the player's character get a full 100 hit points, so each is placed as a
  // standing entity.
  for (HeroStats* h : {hero, static_cast<HeroStats*>(player)}) {
    h->GetSoldierStats()->m_Hitpoints.SetMaximum(100);
    h->GetSoldierStats()->m_Hitpoints.SetCurrent(100);
  }
  session->SpawnHero(hero, VisVector_cl(20, 0, 0));
  session->SpawnHero(player, VisVector_cl(0, 0, 0));

  // The hero falls first. At that point the player is still alive, so a wrong flag or countdown
  // can be told apart for each.
  for (HeroStats* h : {hero, static_cast<HeroStats*>(player)}) {
    const bool own = h == player;
    SCOPED_TRACE(own ? "the player's character" : "a hero");
    auto* unit = static_cast<UnitEntity*>(game->FindEntityByUniqueID(h->GetCharacterTemplate()->m_iUniqueID));
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(unit->GetSoldiers().size(), 1u);
    unit->GetSoldiers()[0]->KillSoldier();
    // ThinkFunction is run once after the kill to make the unit act on its dead soldier.
    unit->ThinkFunction();
    EXPECT_EQ(session->IsPlayerAlive(), !own);
    // Only the player's character starts the three-second countdown; the hero's fall leaves it at
    // 0.
    EXPECT_FLOAT_EQ(game->GetPlayerDiedCountdown(), own ? 3.0f : 0.0f);
  }
  // The load is run with no time left, and GUIManager is cleaned here because TearDown does not
  // clean it.
  game->PlayerDiedLoadSave(0.0f);
  GUIManager::CleanInstance();
}

// ---- ships ----------------------------------------------------------------------------------------

class GameSessionShipsTest : public GameSessionCampaignTest {
 protected:
  // The ship is given a nation and added to that nation's list of ships.
  ShipEntity* MakeShip(int nation, const VisVector_cl& position = VisVector_cl(0, 0, 0)) {
    auto* ship = static_cast<ShipEntity*>(Vision::Game.CreateEntity("ShipEntity", position));
    ship->SetNation(nation);
    GameManager::GetInstance()->GetNation(nation)->AddShip(ship);
    return ship;
  }
};

TEST_F(GameSessionShipsTest, AShipInATownLeavesTheWorldMapUnlessThePlayerSailsIt) {
  GameSessionManager* session = Session();
  ShipEntity* moored = MakeShip(1);
  ShipEntity* sailed = MakeShip(1);
  TownManager::GetInstance()->GetCurrentTownInfo().name = "Harbour";
  // Ships recorded while a town is named take that town as their location.
  ShipStats* mooredStats = session->AddShip(moored);
  ShipStats* sailedStats = session->AddShip(sailed);
  EXPECT_EQ(mooredStats->GetLocation(), "Harbour");
  sailedStats->SetPlayerShip(true);
  mooredStats->SetPlayerShip(false);
  // Back on the world map the ships of the scene are tied to their records again.
  TownManager::GetInstance()->GetCurrentTownInfo().name = "";
  // Back with no town named, new entities carrying the records' unique ids are added. AddShip
  // returns the existing records rather than new ones.
  ShipEntity* mooredAgain = MakeShip(1);
  mooredAgain->SetUniqueID(mooredStats->GetUniqueID());
  ShipEntity* sailedAgain = MakeShip(1);
  sailedAgain->SetUniqueID(sailedStats->GetUniqueID());
  EXPECT_EQ(session->AddShip(mooredAgain), mooredStats);
  EXPECT_EQ(session->AddShip(sailedAgain), sailedStats);
  // The moored ship's new entity is marked removed from the world map; the one the player sails
  // stays.
  EXPECT_TRUE(mooredAgain->IsMarkedRemoved());
  EXPECT_FALSE(sailedAgain->IsMarkedRemoved());
}

TEST_F(GameSessionShipsTest, SwappingMovesARecordBetweenThePlayersAndTheOtherShips) {
  GameSessionManager* session = Session();
  ShipEntity* captured = MakeShip(2);
  ShipStats* stats = session->AddShip(captured);
  // The captured ship is also listed as an NPC ship by the content manager, and the swap takes it
  // off that list.
  GameContentManager::GetInstance()->AddNPCShip(captured);
  ASSERT_EQ(session->GetNPCShipCount(), 1);

  // The enemy ship's record moves to the player's ships, and the NPC count falls to 0.
  session->SwapPlayerNPCShip(captured);
  EXPECT_EQ(session->GetNPCShipCount(), 0);
  ASSERT_EQ(session->GetPlayer()->GetPlayerShips().size(), 1u);
  EXPECT_EQ(session->GetPlayer()->GetPlayerShips()[0], stats);
  EXPECT_FALSE(GameContentManager::GetInstance()->HasNPCShip(captured));

  ShipEntity* own = MakeShip(1);
  ShipStats* ownStats = session->AddShip(own);
  // The player's own ship moves the other way, into the NPC records, exactly once. The player
  // still holds the one captured record.
  session->SwapPlayerNPCShip(own);
  EXPECT_EQ(std::count(session->GetNPCShips().begin(), session->GetNPCShips().end(), ownStats), 1);
  EXPECT_EQ(session->GetPlayer()->GetPlayerShips().size(), 1u);
  // A ship never added has no record, so swapping it changes no list.
  session->SwapPlayerNPCShip(MakeShip(1));  // no record: nothing
  EXPECT_EQ(session->GetNPCShipCount(), 1);
}

TEST_F(GameSessionShipsTest, NPCShipRecordsKeepTheOrderTheyWereMadeInThroughRemovalsAndTheSaveBlock) {
  GameSessionManager* session = Session();
  // A record made after one was deleted tends to take the freed memory, lower than
  // the others': heap order and creation order part.
  std::vector<ShipEntity*> ships;
  // Four enemy ships stand 10 apart on x, so each is a distinct entity and record.
  for (int i = 0; i < 4; ++i) ships.push_back(MakeShip(2, VisVector_cl(10.0f * i, 0, 0)));
  for (ShipEntity* ship : ships) session->AddShip(ship);
  // Deleting two records frees memory that the next two records may reuse, so an order kept by
  // address would set the late records before the older ones.
  session->RemoveShip(ships[0], true);
  session->RemoveShip(ships[2], true);
  ShipEntity* late = MakeShip(2, VisVector_cl(99, 0, 0));
  session->AddShip(late);
  ShipEntity* later = MakeShip(2, VisVector_cl(77, 0, 0));
  session->AddShip(later);
  const std::vector<ShipStats*> expected{ships[1]->GetStats(), ships[3]->GetStats(), late->GetStats(),
                                         later->GetStats()};
  EXPECT_EQ(session->GetNPCShips(), expected);
  // Reading replaces the records: their ids are taken first.
  std::vector<int64_t> expectedIds;
  for (ShipStats* record : expected) expectedIds.push_back(record->GetUniqueID());

  // Written and read back, the records come in the same order.
  const Bytes bytes = SaveBytes([&](VArchive& ar) { session->SerializeX(ar); });
  // The same manager reads its own block back, and the id order matches the order the records were
  // made in.
  ASSERT_TRUE(LoadBytes(bytes, [&](VArchive& ar) { EXPECT_TRUE(session->SerializeX(ar)); }));
  std::vector<int64_t> ids;
  for (ShipStats* record : session->GetNPCShips()) ids.push_back(record->GetUniqueID());
  EXPECT_EQ(ids, expectedIds);
}

TEST_F(GameSessionShipsTest, OutsideTwoEdgesTheSecondEdgesValueIsReported) {
  GameSessionManager* session = Session();  // the area is (0,0) (0,100) (100,100) (100,0)
  float side = 0.0f;
  // With no player entity there is nothing to test, so the ship counts as inside and the side
  // stays as it was.
  EXPECT_TRUE(session->IsPlayerShipInsideGameArea(&side)) << "no player entity";
  GameManager::GetInstance()->SetLocation(0);
  ShipEntity* ship = MakeShip(1, VisVector_cl(50, 50, 0));
  // Marking the record as the player's makes its entity the game's player entity at sea.
  session->AddShip(ship)->SetPlayerShip(true);
  ASSERT_EQ(GameManager::GetInstance()->GetPlayerEntity(), ship);
  EXPECT_TRUE(session->IsPlayerShipInsideGameArea(&side));

  // Beyond the top (p1-p2) and the right (p2-p3) edges.
  ship->SetPosition(VisVector_cl(110, 130, 0));
  // The side is set to 1 first, so a call that did not write it would show.
  side = 1.0f;
  EXPECT_FALSE(session->IsPlayerShipInsideGameArea(&side));
  EXPECT_FLOAT_EQ(side, (130.0f - 0.0f) * (100.0f - 100.0f) - (110.0f - 100.0f) * (100.0f - 0.0f));
  // On an edge counts as outside.
  ship->SetPosition(VisVector_cl(0, 50, 0));
  EXPECT_FALSE(session->IsPlayerShipInsideGameArea(&side));
  EXPECT_FLOAT_EQ(side, 0.0f);
}

// A game script that draws no area (fewer than four corners) leaves the sea open.
TEST_F(GameSessionShipsTest, WithoutAGameAreaThePlayerShipIsAlwaysInside) {
  GameSessionManager* session = Session("-- nothing\n");
  ASSERT_TRUE(session->GetGameArea().empty());
  GameManager::GetInstance()->SetLocation(0);
  // The ship stands far from any corner the full script would set.
  ShipEntity* ship = MakeShip(1, VisVector_cl(5000, -3000, 0));
  session->AddShip(ship)->SetPlayerShip(true);
  ASSERT_EQ(GameManager::GetInstance()->GetPlayerEntity(), ship);
  // The side is set to 7 and is expected to stay 7, which shows a missing area writes no value.
  float side = 7.0f;
  EXPECT_TRUE(session->IsPlayerShipInsideGameArea(&side));
  EXPECT_EQ(side, 7.0f);
}

// ---- the save block ---------------------------------------------------------------------------------

class GameSessionBlockTest : public GameSessionCampaignTest {
 protected:
  // A campaign with something in every part of the block.
  void Fill(GameSessionManager* session) {
    // Each call fills one part of the block: money, a hero with a skill, two stacked Rum items of
    // which one template is a consumable, an NPC ship of nation 2, the scene name, an eyepatch
    // with no town at (1, 2, 3), and one won place.
    session->GetPlayer()->AddMoney(1234);
    HeroStats* hero = session->AddHeroById(5, VisVector_cl(0, 0, 0));
    hero->AddSkill("Brawler");
    auto* rum = new CollectableEntityTemplate();
    rum->m_sKey = "Rum";
    rum->m_iItemType = 1;
    rum->m_sLargeImage = "rum_l";
    session->AddCollectable(rum);
    auto* more = new CollectableEntityTemplate();
    more->m_sKey = "Rum";
    session->AddCollectable(more);
    ShipEntity* other = static_cast<ShipEntity*>(Vision::Game.CreateEntity("ShipEntity", VisVector_cl(5, 6, 0)));
    other->SetNation(2);
    session->AddShip(other);
    session->SetLastLoadedSceneName("scenes\\world01\\World.vscene");
    session->AddEyepatchTown(nullptr, VisVector_cl(1, 2, 3));
    session->SetPlaceBeaten("MarkedSpot_Kraken");
  }
};

TEST_F(GameSessionBlockTest, TheBlockRoundTrips) {
  GameSessionManager* session = Session();
  Fill(session);
  // The block is written, a new session is started, and the block is read back; the second write
  // must then equal the first byte for byte.
  const Bytes first = SaveBytes([&](VArchive& ar) { session->SerializeX(ar); });
  session->StartNewGameSession();
  // The new session has dropped the hero, so the read below is what brings him back.
  ASSERT_EQ(session->GetHeroCount(), 0);
  bool read = false;
  ASSERT_TRUE(LoadBytes(first, [&](VArchive& ar) { read = session->SerializeX(ar); }));
  EXPECT_TRUE(read);
  EXPECT_EQ(session->GetPlayer()->GetMoney(), 1234);
  ASSERT_EQ(session->GetHeroCount(), 1);
  EXPECT_TRUE(session->GetHero(0)->HasSkill("Brawler"));
  // The two Rum items come back as one entry of count 2, still counted as one consumable.
  EXPECT_EQ(session->GetPlayerCollectableCountByName("Rum"), 2);
  EXPECT_EQ(session->GetPlayerConsumableCount(), 1);
  EXPECT_EQ(session->GetNPCShipCount(), 1);
  EXPECT_EQ(session->GetLastLoadedSceneName(), "scenes\\world01\\World.vscene");
  ASSERT_EQ(session->GetCollectedEyepatches(nullptr).size(), 1u);
  // The eyepatch keeps its position; z is checked as 3.
  EXPECT_EQ(session->GetCollectedEyepatches(nullptr)[0].z, 3.0f);
  EXPECT_TRUE(session->IsPlaceBeaten("MarkedSpot_Kraken"));
  EXPECT_FALSE(session->IsPlaceBeaten("MarkedSpot_SeaBattle"));
  EXPECT_TRUE(session->IsPlayerAlive());
  const Bytes second = SaveBytes([&](VArchive& ar) { session->SerializeX(ar); });
  EXPECT_EQ(first, second);
}

TEST_F(GameSessionBlockTest, ABadEndTagKeepsTheRunningCampaign) {
  GameSessionManager* session = Session();
  Fill(session);
  // The block ends in the three bytes "EOA", and its last byte is changed to 'X'.
  Bytes bytes = SaveBytes([&](VArchive& ar) { session->SerializeX(ar); });
  ASSERT_GE(bytes.size(), 3u);
  ASSERT_EQ(std::string(bytes.end() - 3, bytes.end()), "EOA");
  bytes[bytes.size() - 1] = 'X';
  PlayerStats* player = session->GetPlayer();
  // The scene name and the alive flag are changed after the save, so keeping these values shows
  // that nothing from the block was applied.
  session->SetLastLoadedSceneName("scenes\\town\\Harbour.vscene");
  session->SetPlayerAlive(false);
  bool read = true;
  LoadBytes(bytes, [&](VArchive& ar) { read = session->SerializeX(ar); });
  EXPECT_FALSE(read);
  // The player object is the same one as before, and the hero, items, ships, scene name and flag
  // are all as they were.
  EXPECT_EQ(session->GetPlayer(), player);
  EXPECT_EQ(session->GetHeroCount(), 1);
  EXPECT_EQ(session->GetPlayerCollectableCountByName("Rum"), 2);
  EXPECT_EQ(session->GetNPCShipCount(), 1);
  EXPECT_EQ(session->GetLastLoadedSceneName(), "scenes\\town\\Harbour.vscene");
  EXPECT_FALSE(session->IsPlayerAlive());
}

// An older block: the start tag, the version, a fresh player, no heroes, items, ships
// or characters, then what the version carries after them.
Bytes OldBlock(int version, const std::function<void(ByteWriter&)>& tail) {
  // A fresh player with 77 money is saved on its own, and its bytes are placed in the block.
  PlayerStats player;
  player.AddMoney(77);
  const Bytes playerBlock = SaveBytes([&](VArchive& ar) { player.SerializeX(ar); });
  ByteWriter w;
  // "ARCH" and one byte of version, then the player, then four zero counts, then the version's own
  // tail, and last "EOA".
  w.Str("ARCH").U8((uint8_t)version);
  w.Raw(std::string(playerBlock.begin(), playerBlock.end()));
  w.I32(0).I32(0).I32(0).I32(0);
  tail(w);
  w.Str("EOA");
  return w.Get();
}

TEST_F(GameSessionBlockTest, OlderBlocksSkipTheirNamesAndKeepNoSceneName) {
  GameSessionManager* session = Session();
  Fill(session);
  // Version 4's tail is the scene name and a count of 2 with two names. The names are skipped and
  // the scene name is kept.
  const Bytes v4 = OldBlock(4, [](ByteWriter& w) { w.Str("scenes\\a.vscene").I32(2).Str("one").Str("two"); });
  bool read = false;
  ASSERT_TRUE(LoadBytes(v4, [&](VArchive& ar) { read = session->SerializeX(ar); }));
  EXPECT_TRUE(read);
  // Every part of the running campaign is replaced by the block's: 77 money and no heroes or
  // items.
  EXPECT_EQ(session->GetPlayer()->GetMoney(), 77);
  EXPECT_EQ(session->GetHeroCount(), 0);
  EXPECT_EQ(session->GetPlayerCollectableCount(), 0);
  EXPECT_EQ(session->GetLastLoadedSceneName(), "scenes\\a.vscene");
  EXPECT_TRUE(session->GetCollectedEyepatches(nullptr).empty());

  Fill(session);
  // Version 2 carries nothing after the counts, so the scene name reads empty and no eyepatches
  // come back.
  const Bytes v2 = OldBlock(2, [](ByteWriter&) {});
  ASSERT_TRUE(LoadBytes(v2, [&](VArchive& ar) { read = session->SerializeX(ar); }));
  EXPECT_TRUE(read);
  EXPECT_TRUE(session->GetLastLoadedSceneName().IsEmpty());
  EXPECT_TRUE(session->GetCollectedEyepatches(nullptr).empty());
}

// Only the campaign's four marked places can be won: another name (a scene
// entity's key, say) is refused, so that no save ever holds one.
TEST_F(GameSessionBlockTest, OnlyTheMarkedPlacesAreKeptAsWon) {
  GameSessionManager* session = Session();
  LogCapture log;
  // Names that are not marked places are all refused. This includes an entity key, a lowercase
  // spelling of a marked place and the empty string, and each logs one warning.
  for (const char* name : {"CameraEntity", "OldWreck", "Island_Saltmarsh", "markedspot_kraken", ""}) {
    session->SetPlaceBeaten(name);
    EXPECT_FALSE(session->IsPlaceBeaten(name)) << name;
  }
  EXPECT_EQ(log.Matching("is no marked place; it is not kept as won").size(), 5u);
  for (const char* name : {"MarkedSpot_SeaBattle", "MarkedSpot_Kraken", "MarkedSpot_Queen", "MarkedSpot_Whalers"}) {
    session->SetPlaceBeaten(name);
    EXPECT_TRUE(session->IsPlaceBeaten(name)) << name;
  }
  // The four marked places are taken and add no warning, so the count stays at 5.
  EXPECT_EQ(log.Matching("is no marked place").size(), 5u);
}

// A block whose won places name anything but a marked place is damaged: it is not
// read, the running campaign stays and nothing goes from the world, the buoy of a
// marked place named beside it neither.
TEST_F(GameSessionBlockTest, AWonPlaceThatIsNoMarkedPlaceDamagesTheBlockAndTakesNothingFromTheWorld) {
  GameSessionManager* session = Session();
  Fill(session);
  // A plain entity keyed as a marked place, a camera and three keyed scenery entities all stand in
  // the world before each read.
  VisBaseEntity_cl* buoy = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0));
  buoy->SetEntityKey("MarkedSpot_Whalers");
  VisBaseEntity_cl* camera = Vision::Game.CreateEntity("CameraEntity_cl", VisVector_cl(0, 0, 50));
  camera->SetEntityKey("CameraEntity");
  std::vector<VisBaseEntity_cl*> scenery;
  for (const char* key : {"OldWreck", "Island_Saltmarsh", "Island_Siren"}) {
    scenery.push_back(Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(9, 9, 0)));
    scenery.back()->SetEntityKey(key);
  }
  scenery.push_back(camera);
  for (const char* name : {"CameraEntity", "OldWreck", "Island_Saltmarsh", "Island_Siren", "MarkedSpot_Kraken2", ""}) {
    SCOPED_TRACE(name);
    // Version 6's tail is the scene name, a zero count, then two won places: Whalers, which is
    // valid, and one bad name.
    const Bytes block = OldBlock(6, [&](ByteWriter& w) {
      w.Str("scenes\\a.vscene").I32(0).I32(2).Str("MarkedSpot_Whalers").Str(name);
    });
    LogCapture log;
    bool read = true;
    LoadBytes(block, [&](VArchive& ar) { read = session->SerializeX(ar); });
    // Each bad name rejects the whole block with a logged message naming version 6.
    EXPECT_FALSE(read);
    EXPECT_TRUE(log.Contains("GameSessionManager: the saved block (version 6) names a won place that is no marked place"));
    EXPECT_EQ(session->GetPlayer()->GetMoney(), 1234) << "the running campaign stays";
    EXPECT_TRUE(session->IsPlaceBeaten("MarkedSpot_Kraken"));
    // The running campaign's won places stay: Kraken from Fill, and not Whalers from the block.
    EXPECT_FALSE(session->IsPlaceBeaten("MarkedSpot_Whalers"));
    // The Whalers buoy stays in the world even though its name was read before the bad one.
    EXPECT_FALSE(buoy->IsMarkedRemoved());
    for (VisBaseEntity_cl* e : scenery) EXPECT_FALSE(e->IsMarkedRemoved()) << e->GetEntityKey();
  }
}

// Read, a won place takes its buoy from the world map: a plain scene entity of its
// key, never a game entity, a camera, or an entity the archive being read has made
// (the reader walks those once the file is read).
TEST_F(GameSessionBlockTest, ReadingAWonPlaceRemovesOnlyItsBuoy) {
  GameSessionManager* session = Session();
  Fill(session);
  auto keyed = [](const char* className) {
    VisBaseEntity_cl* e = Vision::Game.CreateEntity(className, VisVector_cl(5, 0, 0));
    e->SetEntityKey("MarkedSpot_Kraken");
    return e;
  };
  // This entity is written into the archive ahead of the session block, so reading brings back a
  // copy of it with the same key.
  VisBaseEntity_cl* made = keyed("VisBaseEntity_cl");
  const Bytes saved = SaveBytes([&](VArchive& ar) {
    ar << made;
    session->SerializeX(ar);
  });
  // The written entity is freed, so the key is held only by the three made next and by the copy
  // from the file.
  made->Remove();
  Vision::Game.FreeRemovedEntities();
  // The camera and the hull come first, where a search by the key finds them.
  VisBaseEntity_cl* camera = keyed("CameraEntity_cl");
  // A ship entity with the key is a game entity, and it is not removed.
  VisBaseEntity_cl* hull = keyed("ShipEntity");
  VisBaseEntity_cl* buoy = keyed("VisBaseEntity_cl");
  VisBaseEntity_cl* fromFile = nullptr;
  bool read = false;
  ASSERT_TRUE(LoadBytes(saved, [&](VArchive& ar) {
    // The entity is read back first, so it exists while the session block is read, and it is not
    // taken as the buoy.
    ar >> fromFile;
    read = session->SerializeX(ar);
  }));
  ASSERT_TRUE(read);
  ASSERT_NE(fromFile, nullptr);
  EXPECT_STREQ(fromFile->GetEntityKey(), "MarkedSpot_Kraken");
  // Only the plain scene entity keyed with the won place is removed.
  EXPECT_TRUE(buoy->IsMarkedRemoved());
  EXPECT_FALSE(hull->IsMarkedRemoved());
  EXPECT_FALSE(camera->IsMarkedRemoved());
  EXPECT_FALSE(fromFile->IsMarkedRemoved());
}

// An inventory entry read with a count below 1 holds no item: it is left out, with a
// warning each; the others come back as saved.
TEST_F(GameSessionBlockTest, ItemsReadWithACountBelowOneAreLeftOut) {
  GameSessionManager* session = Session();
  Fill(session);
  // Three entries are added with counts of INT_MIN, 0 and 1, on top of Fill's Rum.
  for (const auto& [key, count] : std::vector<std::pair<const char*, int>>{{"Flag", INT_MIN}, {"Tar", 0}, {"Shell", 1}}) {
    auto* item = new CollectableEntityTemplate();
    item->m_sKey = key;
    item->m_iCount = count;
    session->AddCollectable(item);
  }
  const Bytes saved = SaveBytes([&](VArchive& ar) { session->SerializeX(ar); });
  LogCapture log;
  bool read = false;
  ASSERT_TRUE(LoadBytes(saved, [&](VArchive& ar) { read = session->SerializeX(ar); }));
  ASSERT_TRUE(read);
  EXPECT_EQ(session->GetCollectableByName("Flag"), nullptr);
  EXPECT_EQ(session->GetCollectableByName("Tar"), nullptr);
  // Shell with count 1 and Rum with count 2 come back, so two entries remain.
  EXPECT_EQ(session->GetPlayerCollectableCountByName("Shell"), 1);
  EXPECT_EQ(session->GetPlayerCollectableCountByName("Rum"), 2);
  EXPECT_EQ(session->GetPlayerCollectableCount(), 2);
  EXPECT_EQ(log.Matching("GameSessionManager: the saved item").size(), 2u);
  // The warning shows the saved count as written, -2147483648 for INT_MIN.
  EXPECT_TRUE(log.Contains("the saved item \"Flag\" has the count -2147483648; it is left out"));
}

// The campaign has at most three heroes besides the player: a block that holds
// more is damaged, and the running campaign stays.
TEST_F(GameSessionBlockTest, MoreThanThreeHeroesDamageTheBlock) {
  GameSessionManager* session = Session();
  Fill(session);
  PlayerStats player;
  player.AddMoney(77);
  const Bytes playerBlock = SaveBytes([&](VArchive& ar) { player.SerializeX(ar); });
  HeroStats hero;
  const Bytes heroBlock = SaveBytes([&](VArchive& ar) { hero.SerializeX(ar); });
  // Four heroes come first, and the failed read must leave Fill's campaign for the check; three
  // then read in full.
  for (int heroes : {4, 3}) {
    SCOPED_TRACE(heroes);
    ByteWriter w;
    // A version 5 block: the player, a hero count and that many empty hero records.
    w.Str("ARCH").U8(5).Raw(std::string(playerBlock.begin(), playerBlock.end())).I32(heroes);
    for (int i = 0; i < heroes; ++i) w.Raw(std::string(heroBlock.begin(), heroBlock.end()));
    // Three more zero counts, the scene name, a zero count and the end tag.
    w.I32(0).I32(0).I32(0).Str("scenes\\a.vscene").I32(0).Str("EOA");
    // read starts at the opposite of what is expected, so a SerializeX that did not assign it
    // would fail.
    bool read = !(heroes == 3);
    LoadBytes(w.Get(), [&](VArchive& ar) { read = session->SerializeX(ar); });
    EXPECT_EQ(read, heroes == 3);
    // After the refused block the one hero from Fill remains; after the accepted one there are the
    // three saved heroes.
    EXPECT_EQ(session->GetHeroCount(), heroes == 3 ? 3 : 1);
    EXPECT_EQ(session->GetPlayer()->GetMoney(), heroes == 3 ? 77 : 1234);
  }
}

// A save from before the beaten places knows none; a new campaign forgets them; a
// list longer than any campaign's places is damage.
TEST_F(GameSessionBlockTest, BeatenPlacesComeOnlyFromABlockThatHoldsThem) {
  GameSessionManager* session = Session();
  Fill(session);
  // Version 5's tail has the scene name and one zero count and no won places, so Fill's Kraken is
  // gone after reading.
  const Bytes v5 = OldBlock(5, [](ByteWriter& w) { w.Str("scenes\\a.vscene").I32(0); });
  bool read = false;
  ASSERT_TRUE(LoadBytes(v5, [&](VArchive& ar) { read = session->SerializeX(ar); }));
  EXPECT_TRUE(read);
  EXPECT_EQ(session->GetPlayer()->GetMoney(), 77);
  EXPECT_FALSE(session->IsPlaceBeaten("MarkedSpot_Kraken"));

  Fill(session);
  // StartNewGameSession drops the won places that Fill set.
  session->StartNewGameSession();
  EXPECT_FALSE(session->IsPlaceBeaten("MarkedSpot_Kraken"));

  Fill(session);
  // Version 6 with 65 copies of a valid name is still refused, as more than the campaign's places.
  const Bytes tooMany = OldBlock(6, [](ByteWriter& w) {
    w.Str("scenes\\a.vscene").I32(0).I32(65);
    for (int i = 0; i < 65; ++i) w.Str("MarkedSpot_Kraken");
  });
  read = true;
  LoadBytes(tooMany, [&](VArchive& ar) { read = session->SerializeX(ar); });
  EXPECT_FALSE(read);
  // The refused block leaves Fill's won Kraken in place.
  EXPECT_TRUE(session->IsPlaceBeaten("MarkedSpot_Kraken")) << "the running campaign stays";
}

}  // namespace
