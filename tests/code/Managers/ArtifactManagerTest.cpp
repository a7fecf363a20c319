// Artifact and potion effects: permanent and timed artifacts, cool-downs, potions and
// the neutral effect of what is not active; the script table, the saved block, the
// seashell's stun on land and the end of the mist at sea.
#include "support/ArchiveRoundTrip.h"
#include "support/LogCapture.h"
#include "support/ShipTestWorld.h"

#include "Managers/ArtifactManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/PauseManager.h"
#include "components/ShipBattleComponent.h"
#include "core/RtsManager.h"
#include "entities/CollectableEntity.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/CollectableId.h"
#include "entities/FSM/DizzyState.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierStats.h"
#include "entities/UnitEntity.h"
#include "util/MathTools.h"

#include <gtest/gtest.h>

namespace {

using archive_test::Bytes;
using archive_test::LoadBytes;
using archive_test::SaveBytes;

// Ids handed to ActivateArtifact and ActivatePotion below; kPotion + 1 serves as a second,
// different potion wherever one potion must replace another.
const int kFigurehead = 14;
const int kPowder = 11;
const int kPotion = 33;

// This runs without a fixture, so each test cleans the ArtifactManager singleton first and last to
// start from no effects and leave none behind.
TEST(ArtifactManagerTest, TimedArtifactsRunOutAndCoolDownPermanentOnesStay) {
  ArtifactManager::CleanInstance();
  ArtifactManager* artifacts = ArtifactManager::GetInstance();
  EXPECT_FALSE(artifacts->IsActive(kFigurehead));
  EXPECT_FLOAT_EQ(artifacts->GetEffect(kFigurehead), 1.0f);

  // The arguments read as id, duration, effect, button image and cool-down: a duration of 0 keeps
  // the figurehead active through every Update below, while the powder lasts 2 seconds and cools
  // down for 5.
  artifacts->ActivateArtifact(kFigurehead, 0.0f, 0.25f, "", 0.0f);
  artifacts->ActivateArtifact(kPowder, 2.0f, 0.5f, "", 5.0f);
  EXPECT_TRUE(artifacts->IsActive(kFigurehead));
  EXPECT_FLOAT_EQ(artifacts->GetEffect(kFigurehead), 0.25f);
  EXPECT_TRUE(artifacts->IsActive(kPowder));
  artifacts->Update(1.0f);
  artifacts->Update(1.0f);
  // Two updates of 1 second use up the powder's 2 seconds, and GetEffect falls back to the neutral
  // 1.0 of anything not active.
  EXPECT_FALSE(artifacts->IsActive(kPowder));
  EXPECT_FLOAT_EQ(artifacts->GetEffect(kPowder), 1.0f);
  // Cooling down it cannot be activated again; the permanent one stays.
  EXPECT_TRUE(artifacts->IsArtifactInCooldown(kPowder));
  // The cool-down counts from activation: 5 - 2 = 3 seconds remain, so this call leaves the powder
  // inactive.
  artifacts->ActivateArtifact(kPowder, 2.0f, 0.5f, "", 5.0f);
  EXPECT_FALSE(artifacts->IsActive(kPowder));
  // Five more seconds outlast the 3 that were left.
  for (int i = 0; i < 5; ++i) artifacts->Update(1.0f);
  EXPECT_FALSE(artifacts->IsArtifactInCooldown(kPowder));
  EXPECT_TRUE(artifacts->IsActive(kFigurehead));

  // Paused, nothing counts down; a potion replaces the one before.
  artifacts->ActivatePotion(kPotion, 1.0f, 3.0f);
  PauseManager::GetInstance()->SetGamePause(true);
  // A potion of 1 second survives a 5-second Update made while the game is paused.
  artifacts->Update(5.0f);
  EXPECT_TRUE(artifacts->IsActive(kPotion));
  PauseManager::CleanInstance();
  artifacts->ActivatePotion(kPotion + 1, 1.0f, 0.75f);
  EXPECT_FALSE(artifacts->IsActive(kPotion));
  EXPECT_FLOAT_EQ(artifacts->GetEffect(kPotion + 1), 0.75f);
  ArtifactManager::CleanInstance();
}

// ResetForNewGame clears permanent and timed artifacts, the potion and the cool-downs alike.
TEST(ArtifactManagerTest, ANewGameEndsEveryEffectAndCoolDown) {
  ArtifactManager::CleanInstance();
  ArtifactManager* artifacts = ArtifactManager::GetInstance();
  artifacts->ActivateArtifact(kFigurehead, 0.0f, 0.25f, "", 0.0f);
  artifacts->ActivateArtifact(kPowder, 2.0f, 0.5f, "", 5.0f);
  artifacts->ActivatePotion(kPotion, 1.0f, 3.0f);
  artifacts->ResetForNewGame();
  for (int id : {kFigurehead, kPowder, kPotion}) {
    EXPECT_FALSE(artifacts->IsActive(id));
    EXPECT_FLOAT_EQ(artifacts->GetEffect(id), 1.0f);
  }
  EXPECT_FALSE(artifacts->IsArtifactInCooldown(kPowder));
  ArtifactManager::CleanInstance();
}

TEST(ArtifactManagerTest, ANewTimedArtifactEndsTheRunningOneWhoseCoolDownGoesOn) {
  ArtifactManager::CleanInstance();
  ArtifactManager* artifacts = ArtifactManager::GetInstance();
  artifacts->ActivateArtifact(kPowder, 10.0f, 0.5f, "Powder", 20.0f);
  EXPECT_FLOAT_EQ(artifacts->GetArtifactFullDuration(), 10.0f);
  EXPECT_EQ(artifacts->GetActiveArtifactButtonImage(), "Powder");
  // After 4 of the powder's 10 seconds, the figurehead takes the single timed slot: the time
  // remaining becomes its own 5 seconds, and the powder's cool-down of 20 goes on from 16.
  artifacts->Update(4.0f);
  artifacts->ActivateArtifact(kFigurehead, 5.0f, 0.7f, "Figurehead", 8.0f);
  EXPECT_FALSE(artifacts->IsActive(kPowder));
  EXPECT_FLOAT_EQ(artifacts->GetEffect(kPowder), 1.0f);
  EXPECT_FLOAT_EQ(artifacts->GetTimeRemaining(), 5.0f);
  EXPECT_FLOAT_EQ(artifacts->GetArtifactFullDuration(), 5.0f);
  EXPECT_EQ(artifacts->GetActiveArtifactButtonImage(), "Figurehead");
  EXPECT_FLOAT_EQ(artifacts->GetArtifactCooldownTime(kPowder), 16.0f);
  EXPECT_FLOAT_EQ(artifacts->GetArtifactCooldownTime(kFigurehead), 8.0f);
  // An id that never ran as an artifact has no cool-down and reads -1.
  EXPECT_FLOAT_EQ(artifacts->GetArtifactCooldownTime(kPotion), -1.0f);

  // A potion replaces the running one; its full duration is the new one's.
  artifacts->ActivatePotion(kPotion, 30.0f, 2.0f);
  // The second potion replaces the first outright: its 12 seconds become both the full duration
  // and the time remaining.
  artifacts->ActivatePotion(kPotion + 1, 12.0f, 3.0f);
  EXPECT_EQ(artifacts->GetActivePotionId(), kPotion + 1);
  EXPECT_FLOAT_EQ(artifacts->GetPotionFullDuration(), 12.0f);
  EXPECT_FLOAT_EQ(artifacts->GetTimeRemainingPotion(), 12.0f);
  // The attack of the player's hero ends only the invisibility potion.
  artifacts->DisableInvisibility();
  EXPECT_EQ(artifacts->GetActivePotionId(), kPotion + 1);
  artifacts->ActivatePotion(INVISIBILITY_POTION, 12.0f, 3.0f);
  artifacts->DisableInvisibility();
  EXPECT_EQ(artifacts->GetActivePotionId(), ID_NONE);
  ArtifactManager::CleanInstance();
}

TEST(ArtifactManagerTest, CoolDownsRunningOutTogetherEndInSuccessiveFrames) {
  ArtifactManager::CleanInstance();
  ArtifactManager* artifacts = ArtifactManager::GetInstance();
  artifacts->ActivateArtifact(kPowder, 1.0f, 0.5f, "", 2.0f);
  artifacts->ActivateArtifact(kFigurehead, 1.0f, 0.5f, "", 2.0f);
  // Both cool-downs of 2 reach 0 in this update yet still count as cooling down.
  artifacts->Update(2.0f);  // both at 0
  EXPECT_TRUE(artifacts->IsArtifactInCooldown(kPowder) && artifacts->IsArtifactInCooldown(kFigurehead));
  // Each Update ends at most one cool-down that has reached 0: the powder, activated first, ends
  // here and the figurehead only in the next frame.
  artifacts->Update(0.01f);
  EXPECT_FALSE(artifacts->IsArtifactInCooldown(kPowder));
  EXPECT_TRUE(artifacts->IsArtifactInCooldown(kFigurehead));
  artifacts->Update(0.01f);
  EXPECT_FALSE(artifacts->IsArtifactInCooldown(kFigurehead));

  // Grog and tool count on below 0 and read as 0 there.
  artifacts->ResetGrogCooldown(1.0f);
  // The grog cool-down of 1 runs 3 seconds to -2 and GetGrogCooldown reports 0.
  artifacts->Update(3.0f);
  EXPECT_FLOAT_EQ(artifacts->GetGrogCooldown(), 0.0f);
  ArtifactManager::CleanInstance();
}

// ShipTestWorld supplies the script runner (Run returns an empty string on success, else the error
// text; Bool, Number, ArgError) and the ship and file helpers used below.
class ArtifactScriptTest : public ShipTestWorld {};

TEST_F(ArtifactScriptTest, TheScriptTableTakesItsDefaultsAndHandsOutGhosts) {
  ASSERT_EQ(Run("ArtifactManager.ActivateArtifact(11, 5.0, 0.5)\n"
                "ArtifactManager.ResetGrogCooldown()\n"
                "ArtifactManager.ResetToolCooldown(12.5)"),
            "");
  ArtifactManager* artifacts = ArtifactManager::GetInstance();
  // Called from a script without image and cool-down, the artifact gets an empty image and a
  // cool-down of 0, and ResetGrogCooldown without a number sets 60.
  EXPECT_TRUE(Bool("ArtifactManager.IsActive(11)"));
  EXPECT_EQ(artifacts->GetActiveArtifactButtonImage(), "");
  EXPECT_FLOAT_EQ(artifacts->GetArtifactCooldownTime(11), 0.0f);
  EXPECT_FLOAT_EQ((float)Number("ArtifactManager.GetGrogCooldown()"), 60.0f);
  EXPECT_FLOAT_EQ((float)Number("ArtifactManager.GetToolCooldown()"), 12.5f);
  // ArgError numbers arguments one past their place in the Lua call: 'long' is the second value
  // written but argument 3, and the rejected call starts no potion.
  EXPECT_NE(Run("ArtifactManager.ActivatePotion(33, 'long', 1.0)").find(ArgError(3, "ActivatePotion", "Expected float")),
            std::string::npos);
  EXPECT_EQ(artifacts->GetActivePotionId(), ID_NONE);

  // 10001 ghosts from 0: 1 to 10000, then 0.
  ASSERT_EQ(Run("ok = true\n"
                "for i = 1, 10000 do if ArtifactManager.AssignGhost() ~= i then ok = false end end\n"
                "last = ArtifactManager.AssignGhost()"),
            "");
  // 10001 calls from a ghost count of 0 hand out 1 to 10000 and then wrap to 0, which
  // GetCurrentGhost also reports.
  EXPECT_TRUE(Bool("ok"));
  EXPECT_EQ(Number("last"), 0);
  EXPECT_EQ(Number("ArtifactManager.GetCurrentGhost()"), 0);
}

// A number that is no number, or none a float holds, is refused as a wrong kind is,
// required or optional: a banana of 0/0 would put the ship and the camera at NaN.
TEST_F(ArtifactScriptTest, ANumberThatIsNotFiniteIsAnArgumentErrorAndChangesNothing) {
  // Each case names the argument number and the kind ArgError must report; NaN, either infinity
  // and 1e300, which is beyond the range of a float, are all refused.
  const struct {
    const char* call;
    int argument;
    const char* function;
    const char* expected;
  } cases[] = {
      {"ArtifactManager.ActivateArtifact(8, 60, 0/0)", 4, "ActivateArtifact", "Expected float"},
      {"ArtifactManager.ActivateArtifact(8, 1/0, 0.2)", 3, "ActivateArtifact", "Expected float"},
      {"ArtifactManager.ActivateArtifact(8, 60, 0.2, -1/0)", 5, "ActivateArtifact", "Expected float"},
      {"ArtifactManager.ActivateArtifact(0/0, 60, 0.2)", 2, "ActivateArtifact", "Expected int"},
      {"ArtifactManager.ActivatePotion(34, 60, 1e300)", 4, "ActivatePotion", "Expected float"},
      {"ArtifactManager.ResetGrogCooldown(0/0)", 2, "ResetGrogCooldown", "Expected float"},
      {"ArtifactManager.GiveArtifact(5, 1/0)", 3, "GiveArtifact", "Expected int"},
  };
  ArtifactManager* artifacts = ArtifactManager::GetInstance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_NE(Run(c.call).find(ArgError(c.argument, c.function, c.expected)), std::string::npos);
  }
  // None of the refused calls left an artifact, cool-down, potion or grog cool-down behind.
  EXPECT_FALSE(artifacts->IsActive(8));
  EXPECT_FALSE(artifacts->IsArtifactInCooldown(8));
  EXPECT_EQ(artifacts->GetActivePotionId(), ID_NONE);
  EXPECT_FLOAT_EQ(artifacts->GetGrogCooldown(), 0.0f);
  // Large finite numbers still pass.
  ASSERT_EQ(Run("ArtifactManager.ActivateArtifact(8, 60, 0.2, 3e38)"), "");
  EXPECT_TRUE(artifacts->IsActive(8));
}

TEST_F(ArtifactScriptTest, TheBlockReadsBackWholeAndADamagedOneKeepsTheRunningEffects) {
  ArtifactManager* artifacts = ArtifactManager::GetInstance();
  artifacts->ActivateArtifact(kFigurehead, 0.0f, 0.25f, "", 0.0f);
  artifacts->ActivateArtifact(kPowder, 10.0f, 0.5f, "set:Buttons_01 image:Skill3Normal", 30.0f);
  artifacts->ActivatePotion(kPotion, 20.0f, 0.75f);
  artifacts->ResetToolCooldown(7.0f);
  // 1.5 seconds in, the powder has 10 - 1.5 = 8.5 seconds left, which the loaded copy must report.
  artifacts->Update(1.5f);
  const Bytes written = SaveBytes([&](VArchive& ar) { artifacts->SerializeX(ar); });

  ArtifactManager::CleanInstance();
  ArtifactManager* fresh = ArtifactManager::GetInstance();
  ASSERT_TRUE(LoadBytes(written, [&](VArchive& ar) { EXPECT_TRUE(fresh->SerializeX(ar)); }));
  // Writing the loaded manager again yields the same bytes, so nothing is lost or reordered by the
  // round trip.
  EXPECT_EQ(SaveBytes([&](VArchive& ar) { fresh->SerializeX(ar); }), written);
  EXPECT_FLOAT_EQ(fresh->GetTimeRemaining(), 8.5f);
  EXPECT_TRUE(fresh->IsActive(kFigurehead));
  EXPECT_FLOAT_EQ(fresh->GetPotionFullDuration(), 20.0f);

  // A count beyond the bytes left, a newer version, a cut: the effects stay.
  const struct {
    const char* what;
    size_t at;  // byte to change; 0 cuts the block short
    uint8_t value;
  } damages[] = {{"version", 8, 2}, {"count", 9 + 3, 0x7f}, {"cut", 0, 0}};
  for (const auto& d : damages) {
    SCOPED_TRACE(d.what);
    Bytes bad = written;
    if (d.at == 0)
      bad.resize(bad.size() - 10);
    else
      bad[d.at] = d.value;
    LogCapture log;
    {
      // Kept in its own scope so the reading archive is gone before the block is written again.
      archive_test::ReadArchive ar(bad);
      EXPECT_FALSE(fresh->SerializeX(*ar));
    }
    // A failed read leaves the manager exactly as it was, so its block is still the one written
    // before.
    EXPECT_EQ(SaveBytes([&](VArchive& ar) { fresh->SerializeX(ar); }), written);
  }
}

TEST_F(ArtifactScriptTest, TheMistLiftsFromThePlayersShipsWhenItsPotionRunsOut) {
  // The last argument makes this the player's sloop; both ships start in god mode so the end of
  // the mist can be seen on each.
  ShipEntity* own = MakeSloop("Player", 1, VisVector_cl(0, 0, 0), 0.0f, true);
  ShipEntity* enemy = MakeSloop("Wolf", 2, VisVector_cl(200, 0, 0));
  for (ShipEntity* ship : {own, enemy}) ship->Components<ShipBattleComponent>()->SetGodMode(true);
  ArtifactManager* artifacts = ArtifactManager::GetInstance();
  artifacts->ActivatePotion(MIST_SHIP, 1.0f, 1.0f);
  artifacts->Update(0.5f);
  EXPECT_EQ(own->Components<ShipBattleComponent>()->GetGodMode(), 1);
  // The potion's 1 second ends here: the player's ship leaves god mode, while the enemy's is left
  // as set.
  artifacts->Update(0.5f);
  EXPECT_EQ(artifacts->GetActivePotionId(), ID_NONE);
  EXPECT_EQ(own->Components<ShipBattleComponent>()->GetGodMode(), 0);
  EXPECT_EQ(enemy->Components<ShipBattleComponent>()->GetGodMode(), 1);

  // The potion itself puts the mist on the ship the player sails.
  own->Components<ShipBattleComponent>()->SetGodMode(false);
  auto* potion = static_cast<CollectableEntity*>(Vision::Game.CreateEntity("CollectableEntity", VisVector_cl()));
  potion->SetCollectableScriptFile("scripts\\Collectables\\MistShip.lua");
  potion->InitCollectableItem();
  // Use returns 1 and the script starts MIST_SHIP, which itself puts the player's ship in god
  // mode.
  EXPECT_EQ(potion->Use(), 1);
  EXPECT_EQ(artifacts->GetActivePotionId(), MIST_SHIP);
  EXPECT_EQ(own->Components<ShipBattleComponent>()->GetGodMode(), 1);
  // Sixty seconds run out the potion the script started.
  artifacts->Update(60.0f);
  EXPECT_EQ(own->Components<ShipBattleComponent>()->GetGodMode(), 0);

  // On land the ships keep it; another potion's end leaves it alone.
  own->Components<ShipBattleComponent>()->SetGodMode(true);
  // With location 1 (land) the mist's end leaves the ships alone; back at location 2 a
  // GHOST_POTION ends instead, which leaves it alone too.
  GameManager::GetInstance()->SetLocation(1);
  artifacts->ActivatePotion(MIST_SHIP, 1.0f, 1.0f);
  artifacts->Update(1.0f);
  GameManager::GetInstance()->SetLocation(2);
  artifacts->ActivatePotion(GHOST_POTION, 1.0f, 1.0f);
  artifacts->Update(1.0f);
  EXPECT_EQ(own->Components<ShipBattleComponent>()->GetGodMode(), 1);
}

TEST_F(ArtifactScriptTest, TheSeashellLeavesEnemiesAroundTheHeroDizzyWithEvenOdds) {
  RtsManager::GlobalManager().OneTimeInit();
  GameManager::GetInstance()->SetLocation(1);
  auto* unit = new UnitEntity();
  unit->SetEntityKey("PlayerCharacter");
  unit->SetNation(1);
  // Sending OnUnitCreated for a unit keyed "PlayerCharacter" makes it the player entity, and its
  // first soldier is the hero the seashell acts around.
  BaseEntityDataObject created(&GameManager::Callbacks.OnUnitCreated, unit);
  GameManager::Callbacks.OnUnitCreated.TriggerCallbacks(&created);
  auto soldier = [&](int nation, float x) {
    auto* s = static_cast<SoldierEntity*>(Vision::Game.CreateEntity("SoldierEntity", VisVector_cl(x, 0, 0)));
    s->SetNation(nation);
    s->CreateStateMachine(STATE_IDLE);
    return s;
  };
  SoldierEntity* hero = soldier(1, 0.0f);
  unit->AddSoldier(hero);
  // Enemies at 9 and 11 from the hero put the seashell's reach between them; the neutral and
  // friendly soldiers at 2 show that only nation 2 is affected.
  SoldierEntity* nearEnemy = soldier(2, 9.0f);
  SoldierEntity* farEnemy = soldier(2, 11.0f);
  SoldierEntity* neutral = soldier(0, 2.0f);
  SoldierEntity* friendly = soldier(1, 2.0f);
  const auto dizzy = [](SoldierEntity* s) { return s->GetStateMachine()->GetCurrentState() == DizzyState::GetInstance(); };
  ASSERT_NE(nearEnemy->GetStateMachine(), nullptr);

  // The draw decides: below 0.5 dizzy (the lowest outcome), else not (the highest).
  MathTools::SetUseFixedRandom(true);
  // With fixed random returning its maximum the draw is not below 0.5, so the first activation
  // leaves everyone steady.
  MathTools::SetTestRandReturnMax(true);
  ArtifactManager* artifacts = ArtifactManager::GetInstance();
  artifacts->ActivateArtifact(SEASHELL, 5.0f, 10.0f, "", 0.0f);
  EXPECT_FALSE(dizzy(nearEnemy));
  artifacts->Update(6.0f);
  // Six seconds outlast the duration of 5; the cool-down of 0 then ends only in the following
  // update, as cool-downs reaching 0 do, so the seashell can be activated again.
  artifacts->Update(0.1f);  // its cool-down of 0 ends
  MathTools::SetTestRandReturnMax(false);
  artifacts->ActivateArtifact(SEASHELL, 5.0f, 10.0f, "", 0.0f);
  EXPECT_TRUE(dizzy(nearEnemy));
  for (SoldierEntity* s : {hero, farEnemy, neutral, friendly}) EXPECT_FALSE(dizzy(s));
  MathTools::SetUseFixedRandom(false);
  Vision::Game.RemoveAllEntities();
  RtsManager::GlobalManager().OneTimeDeInit();
}

// On land the player entity is the character's unit: the item is made where he stands,
// collected by him and lands in the inventory with its two values.
TEST_F(ArtifactScriptTest, OnLandAGivenArtifactLandsInTheInventoryFromWhereTheCharacterStands) {
  // The item's OnCollect records whether it was made within 0.01 of the collector, which the
  // script check below asserts.
  Write("scripts/gem.lua",
        "function OnCreate(self) self:SetKey('Gem') end\n"
        "function OnCollect(self, who)\n"
        "  _G.madeWhereHeStands = GameManager.IsInRange(self:GetPosition(), who:GetPosition(), 0.01)\n"
        "end\n");
  // The game script maps id 12 to the gem script and any other id to an empty path.
  Write("scripts/game.lua",
        "function GetAllCollectableScript(id) if id == 12 then return 'scripts/gem.lua' end return '' end");
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  scripts->SetGameScript(scripts->CreateScriptInstanceFromFile("scripts/game.lua"));
  RtsManager::GlobalManager().OneTimeInit();
  GameManager::GetInstance()->SetLocation(1);
  auto* unit = new UnitEntity();
  unit->SetEntityKey("PlayerCharacter");
  unit->SetNation(1);
  unit->SetPosition(VisVector_cl(5, 6, 0));
  BaseEntityDataObject created(&GameManager::Callbacks.OnUnitCreated, unit);
  GameManager::Callbacks.OnUnitCreated.TriggerCallbacks(&created);
  ASSERT_EQ(GameManager::GetInstance()->GetPlayerEntity(), unit);

  // The two numbers after the id become the template's minimum and maximum values.
  ArtifactManager::GetInstance()->GiveArtifact(12, 3, 4);
  CollectableEntityTemplate* owned = GameSessionManager::GetInstance()->GetCollectableByName("Gem");
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(owned->m_iMinValue, 3);
  EXPECT_EQ(owned->m_iMaxValue, 4);
  EXPECT_EQ(Run("assert(madeWhereHeStands == true)"), "");
  // Freeing removed entities shows the collected item was removed, not left standing in the world.
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(Vision::Game.SearchEntity("Gem"), nullptr) << "the item itself is gone";

  Vision::Game.RemoveAllEntities();
  RtsManager::GlobalManager().OneTimeDeInit();
  GameSessionManager::CleanInstance();
}

}  // namespace
