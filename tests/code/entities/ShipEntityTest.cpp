// Ship entities: the hit-point rules through the "ShipEntity" script class, the
// routing of messages to children and the sea battle, the record saved before a
// game is saved, and the entity's saved block.
#include "entities/ShipEntity.h"

#include "components/AIShipComponent.h"
#include "components/CannonComponent.h"
#include "components/PlayerInputComponent.h"
#include "components/ShipPathComponent.h"
#include "components/ShipBattleComponent.h"
#include "components/ShipFXComponent.h"
#include "core/VEntityHighlightManager.h"
#include "entities/CannonEntity.h"
#include "entities/Nation.h"
#include "entities/PhysXCollisionEntity.h"
#include "core/ComponentMessages.h"
#include "entities/ClothEntity.h"
#include "entities/ShipStats.h"
#include "Managers/SaveGameManager.h"
#include "support/ArchiveRoundTrip.h"
#include "support/SeaPhysicsTestWorld.h"
#include "support/ShipTestWorld.h"

#include "engine/core/VisSurfaceTextureSet.h"
#include "engine/physics/NxActor.h"
#include "engine/physics/NxShape.h"
#include "engine/physics/vPhysXRigidBody.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using namespace archive_test;

using ::testing::HasSubstr;

namespace {

// Each test works on ships in a world that runs scripts. The ship is reachable from scripts as
// "ship". Run gives an empty string when a chunk runs without error and the error text otherwise.
// The member record is what the ship's getters and setters act on.
class ShipEntityTest : public ShipTestWorld {
 protected:
  // Sets the stats to the fixture's record before the ship joins its nation and is exposed to
  // scripts, so each later script call and nation lookup reaches the same record. The default
  // nation 2 is the one several tests read back.
  ShipEntity* MakeShip(int nation = 2) {
    ShipEntity* ship = static_cast<ShipEntity*>(Vision::Game.CreateEntity("ShipEntity", VisVector_cl(10, 20, 0)));
    ship->SetEntityKey("Sea Wolf");
    ship->SetNation(nation);
    ship->SetStats(&record);
    GameManager::GetInstance()->GetNation(nation)->AddShip(ship);
    SetShipGlobal(ship);
    return ship;
  }
  // Removes every entity before the base teardown, so no ship from one test is left in the world
  // for the next.
  void TearDown() override {
    Vision::Game.RemoveAllEntities();
    ShipTestWorld::TearDown();
  }
  // Evaluates "ship:" plus the given call as a script expression and truncates the number to int.
  // It reads sails values as well as hull ones.
  int Hull(const char* call) { return (int)Number(std::string("ship:") + call); }

  // Shared by every ship MakeShip builds in a test, so a second MakeShip call points at this same
  // record.
  ShipStats record;
};

TEST_F(ShipEntityTest, AFreshRecordTracksNoHullSoAddingChangesNothing) {
  ShipEntity* ship = MakeShip();
  MessageRecorder* log = Listen(ship);
  // A maximum of -1 marks an untracked hull, so the loss below leaves the current value at its
  // 10000 default.
  EXPECT_EQ(Hull("GetHullHitpointsMax()"), -1);
  EXPECT_EQ(Run("ship:AddHitpoints(-10)"), "");
  EXPECT_EQ(record.GetHull().GetCurrent(), 10000);
  EXPECT_EQ(log->Count(VIS_MSG_USER_SHIP_UNDER_50_HULL), 1);  // told all the same
}

TEST_F(ShipEntityTest, HitPointsStayBetweenZeroAndTheMaximum) {
  MakeShip();
  // Trace of the clamps: a maximum of 200 pulls the default current value down to 200. Then -250
  // lands on 0, +75 gives 75 and +500 stops at 200. A new maximum of 120 pulls the current value
  // down again, and setting -5 reads back as 0.
  ASSERT_EQ(Run("ship:SetHullHitpointsMax(200)"), "");
  EXPECT_EQ(Hull("GetHullHitpoints()"), 200);  // the current value follows a lower maximum
  Run("ship:AddHitpoints(-250)");
  EXPECT_EQ(Hull("GetHullHitpoints()"), 0);
  Run("ship:AddHitpoints(75)");
  EXPECT_EQ(Hull("GetHullHitpoints()"), 75);
  Run("ship:AddHitpoints(500)");
  EXPECT_EQ(Hull("GetHullHitpoints()"), 200);
  Run("ship:SetHullHitpointsMax(120)");
  EXPECT_EQ(Hull("GetHullHitpointsMax()"), 120);
  EXPECT_EQ(Hull("GetHullHitpoints()"), 120);
  Run("ship:SetHullHitpoints(-5)");
  EXPECT_EQ(Hull("GetHullHitpoints()"), 0);  // never reported below 0

  // The sails follow the same rule as the hull: 30 of 80 drops to 20 once the maximum falls to 20.
  Run("ship:SetSailsHitpointsMax(80)");
  Run("ship:SetSailsHitpoints(30)");
  EXPECT_EQ(Hull("GetSailsHitpoints()"), 30);
  Run("ship:SetSailsHitpointsMax(20)");
  EXPECT_EQ(Hull("GetSailsHitpoints()"), 20);
}

TEST_F(ShipEntityTest, GodModeIgnoresLossesButStillHeals) {
  ShipEntity* ship = MakeShip();
  // SetGodMode works through the battle component. Without it the call changes nothing, as
  // MethodsOnWhatAShipLacksDoNothing shows.
  ship->AddComponent(new ShipBattleComponent());
  Run("ship:SetHullHitpointsMax(100)");
  Run("ship:SetHullHitpoints(50)");
  ASSERT_EQ(Run("ship:SetGodMode(true)"), "");
  // The recorder is attached after the setup, so only messages from the hit-point changes below
  // are counted.
  MessageRecorder* log = Listen(ship);
  Run("ship:AddHitpoints(-10)");
  EXPECT_EQ(Hull("GetHullHitpoints()"), 50);
  EXPECT_EQ(log->Count(VIS_MSG_USER_SHIP_UNDER_50_HULL), 0);
  // Gains still apply in god mode, and at 60 of 100 they still send the under-50 message once;
  // only losses are dropped.
  Run("ship:AddHitpoints(10)");
  EXPECT_EQ(Hull("GetHullHitpoints()"), 60);
  EXPECT_EQ(log->Count(VIS_MSG_USER_SHIP_UNDER_50_HULL), 1);
  Run("ship:SetGodMode(false)");
  Run("ship:AddHitpoints(-10)");
  EXPECT_EQ(Hull("GetHullHitpoints()"), 50);
}

TEST_F(ShipEntityTest, ResetHealsHullAndSailsThroughTheShipsMessage) {
  ShipEntity* ship = MakeShip();
  record.GetHull().SetMaximum(100);
  record.GetHull().SetCurrent(10);
  record.GetSails().SetMaximum(40);
  record.GetSails().SetCurrent(0);
  MessageRecorder* log = Listen(ship);
  // Both values go back to their maximums, 10 to 100 and 0 to 40, and the ship's recorder sees
  // exactly two messages, in this order.
  ASSERT_EQ(Run("ship:ResetHitpoints()"), "");
  EXPECT_EQ(record.GetHull().GetCurrent(), 100);
  EXPECT_EQ(record.GetSails().GetCurrent(), 40);
  EXPECT_EQ(log->ids, (std::vector<int>{VIS_MSG_USER_SHIP_UNDER_50_HULL, 29}));
}

TEST_F(ShipEntityTest, RecordFieldsAndArgumentErrors) {
  MakeShip();
  Run("ship:SetArmor(80)");
  // 5 is the fresh record's armour; with no hull maximum the setter leaves it alone.
  EXPECT_EQ(record.GetHull().GetArmor(), 5);  // an untracked hull keeps its armour
  record.GetHull().SetMaximum(100);
  // With one argument the armour is capped, so asking for 80 stores 50. A second argument of 90
  // lets 80 through.
  Run("ship:SetArmor(80)");
  EXPECT_EQ(record.GetHull().GetArmor(), 50);
  Run("ship:SetArmor(80, 90)");
  EXPECT_EQ(record.GetHull().GetArmor(), 80);
  // The calls in one chunk run in order, and each writes the record that the lines below read
  // directly or through scripts.
  Run("ship:SetMaxLootAmount(7) ship:SetCannonBallDamage(2.5) ship:SetShipNation(4) ship:SetCanCapture(false)");
  EXPECT_EQ(Number("ship:GetMaxLootAmount()"), 7);
  EXPECT_FLOAT_EQ(record.GetCannonBallDamage(), 2.5f);
  EXPECT_EQ(record.GetNation(), 4);
  EXPECT_FALSE(Bool("ship:CanCapture()"));
  EXPECT_EQ(Number("ship:GetNation()"), 2);  // the entity's nation, not the record's

  // Argument positions count the ship itself as 1, so the first call argument is 2. A dot call
  // puts GameManager in position 1, where it fails the ShipEntity check.
  EXPECT_THAT(Run("ship:AddHitpoints('many')"), HasSubstr(ArgError(2, "AddHitpoints", "Expected int")));
  EXPECT_THAT(Run("ship:SetBoostTime()"), HasSubstr(ArgError(2, "SetBoostTime", "Expected float")));
  EXPECT_THAT(Run("ship.AddHitpoints(GameManager, 5)"),
              HasSubstr(ArgError(1, "AddHitpoints", "Expected native object of type ShipEntity*")));
}

// A ship may lack what a method works on: its AI, movement or battle component, its
// record, or (before the nations are set up) a player nation. The method then leaves
// the ship as it is, and a question gets a no.
TEST_F(ShipEntityTest, MethodsOnWhatAShipLacksDoNothing) {
  ShipEntity* ship = MakeShip();
  // Counted before the calls, so the check below proves none of them adds the component it lacks.
  const int components = ship->GetComponentCount();
  for (const char* call : {"ship:ShipAttack(1)", "ship:ShipIdle()", "ship:StartSailing()", "ship:SetCanRemove(1)",
                           "ship:SetSpeedFactor(2)", "ship:SetTurnFactor(2)", "ship:SetGodMode(true)",
                           "ship:SetBoostTime(3)"})
    EXPECT_EQ(Run(call), "") << call;
  EXPECT_FALSE(Bool("ship:CanRemove()"));
  EXPECT_FALSE(Bool("ship:IsSinking()"));
  EXPECT_EQ(ship->GetComponentCount(), components);

  // With no record, each setter below returns without error and each getter reads 0 or false.
  ship->SetStats(nullptr);
  for (const char* call : {"ship:SetHullHitpointsMax(50)", "ship:SetSailsHitpoints(5)", "ship:SetArmor(3)",
                           "ship:AddHitpoints(-5)", "ship:SetPrice(9)", "ship:SetBoardingTime(2)",
                           "ship:SetShipIcon('Sloop')", "ship:SetShipNation(3)", "ship:SetCanCapture(true)"})
    EXPECT_EQ(Run(call), "") << call;
  EXPECT_EQ(Number("ship:GetHullHitpoints()"), 0);
  EXPECT_EQ(Number("ship:GetHullHitpointsMax()"), 0);
  EXPECT_EQ(Number("ship:GetMaxLootAmount()"), 0);
  EXPECT_FLOAT_EQ((float)Number("ship:GetBoardingTime()"), 0.0f);
  EXPECT_FALSE(Bool("ship:CanCapture()"));

  // After the reset there is no player nation. Taking control still adds the input component,
  // while the ship keeps nation 2.
  GameManager::GetInstance()->ResetNations();
  ship->SetPlayerControllable(true);
  EXPECT_NE(ship->Components<PlayerInputComponent>(), nullptr);
  EXPECT_EQ(ship->GetNation(), 2);
}

TEST_F(ShipEntityTest, MessagesReachTheChildrenButNotTheirSender) {
  ShipEntity* ship = MakeShip();
  VisBaseEntity_cl* cannon = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0));
  VisBaseEntity_cl* sail = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0));
  cannon->AttachToParent(ship);
  sail->AttachToParent(ship);
  MessageRecorder* cannonLog = Listen(cannon);
  MessageRecorder* sailLog = Listen(sail);
  // The third argument names the sender. The cannon sent message 57, so only the sail receives it.
  ship->MessageFunction(57, 1234, (INT_PTR)cannon);
  EXPECT_TRUE(cannonLog->ids.empty());
  EXPECT_EQ(sailLog->ids, std::vector<int>{57});
  // A physics contact is handled by the ship and not passed on, so the sail's log is unchanged.
  ship->MessageFunction(VIS_MSG_PHYSICS_CONTACT, 0, 68);
  EXPECT_EQ(sailLog->ids, std::vector<int>{57});  // contacts stay with the ship
}

TEST_F(ShipEntityTest, ADyingShipLeavesItsNationThroughTheSeaBattleUnlessItSentTheMessage) {
  ShipEntity* first = MakeShip();
  ShipStats second;
  ShipEntity* other = static_cast<ShipEntity*>(Vision::Game.CreateEntity("ShipEntity", VisVector_cl(0, 0, 0)));
  other->SetStats(&second);
  // MakeShip put the first ship in slot 0 of this list, so the other ship takes slot 1.
  Nation* pirates = GameManager::GetInstance()->GetNation(2);
  pirates->AddShip(other);

  // Sent with the battle manager as sender, the message zeroes the hull but keeps the ship in its
  // nation's list.
  other->MessageFunction(VIS_MSG_USER_SHIP_DIES, 0, (INT_PTR)BattleManager::GetInstance());
  EXPECT_EQ(pirates->GetShips().Get(1), other);  // the sea battle sent it: not told again
  EXPECT_EQ(other->GetStats()->GetHull().GetCurrent(), 0);

  // With no sender the ship is taken out of the list. Slot 0 reads null rather than holding the
  // ship behind it, so the list is not shifted.
  first->MessageFunction(VIS_MSG_USER_SHIP_DIES, 0, 0);
  EXPECT_EQ(pirates->GetShips().Get(0), nullptr);
  EXPECT_EQ(record.GetHull().GetCurrent(), 0);
}

TEST_F(ShipEntityTest, BeforeASaveTheRecordTakesPositionAndComponents) {
  ShipEntity* ship = MakeShip();
  ship->SetOrientation(30, 0, 0);
  // The save callback copies the ship's position, its orientation and a non-empty stream of its
  // components into the record.
  SaveGameManagerProto::OnBeforeSave.TriggerCallbacks();
  EXPECT_TRUE(record.GetSavedPosition().IsEqual(VisVector_cl(10, 20, 0), 1e-5f));
  EXPECT_NEAR(record.GetSavedOrientation().x, 30.0f, 1e-4f);
  ASSERT_NE(record.GetComponentStream(), nullptr);
  EXPECT_GT(record.GetComponentStream()->GetMemoryStream()->GetSize(), 0);

  // A ship on its way out leaves its record alone.
  ship->SetPosition(VisVector_cl(0, 0, 0));
  // Once removed, the ship is skipped by the callback, so the record keeps (10, 20, 0) although
  // the ship now stands at the origin.
  ship->Remove();
  SaveGameManagerProto::OnBeforeSave.TriggerCallbacks();
  EXPECT_TRUE(record.GetSavedPosition().IsEqual(VisVector_cl(10, 20, 0), 1e-5f));
}

TEST_F(ShipEntityTest, ColourSchemesSailsAndFlagsSwapTheirTextures) {
  // Only the hero is built with the last flag set, and the check below shows it became the
  // player's entity.
  ShipEntity* hero = MakeSloop("Hero", 1, VisVector_cl(0, 0, 0), 0.0f, true);
  ShipEntity* pirate = MakeSloop("Pirate", 2, VisVector_cl(0, 50, 0));
  ASSERT_TRUE(hero && pirate);
  ASSERT_EQ(GameManager::GetInstance()->GetPlayerEntity(), hero);
  // Returns "" both when the entity has no custom texture set and when the surface has no texture,
  // so an empty result below covers either case.
  auto textureOf = [](VisBaseEntity_cl* e, int surface) -> std::string {
    VisSurfaceTextureSet_cl* set = e->GetCustomTextureSet();
    VTextureObject* texture = set ? set->GetTexture(surface) : nullptr;
    return texture ? texture->GetFilename() : "";
  };

  // Surfaces named "...Variation" take the scheme's number in place of the 1.
  hero->ChangeColorScheme(2);
  // Surface 0 gets no override. Scheme 2 makes the deck texture sloop_deckVariation3 and gives the
  // sail entity the matching sails texture.
  EXPECT_EQ(textureOf(hero, 0), "");
  EXPECT_EQ(textureOf(hero, 1), "textures\\ships\\sloop_deckVariation3.dds");
  ClothEntity* sail = hero->GetSails()[0];
  ASSERT_NE(sail, nullptr);
  EXPECT_EQ(textureOf(sail, 0), "textures\\ships\\sloop_sailsVariation3.dds");
  // Only the player's ship wears a scheme while the player sails.
  pirate->ChangeColorScheme(2);
  EXPECT_EQ(pirate->GetCustomTextureSet(), nullptr);

  hero->ChangeSails(0, "textures\\patched.dds");
  // The second call changes nothing, so surface 0 keeps the patched texture and no surface 1
  // appears.
  hero->ChangeSails(1, "textures\\second.dds");  // the sail has one surface only
  EXPECT_EQ(textureOf(sail, 0), "textures\\patched.dds");
  EXPECT_EQ(textureOf(sail, 1), "");

  // Without a flag nothing changes, not even the record.
  ClothEntity* flag = hero->GetFlags()[0];
  ASSERT_NE(flag, nullptr) << "the sloop flies a flag";
  // The slot is emptied by hand and restored afterwards, so the same flag entity serves both
  // halves of the check.
  hero->GetFlags()[0] = nullptr;
  hero->ChangeFlag("flags\\skull.dds");
  EXPECT_TRUE(hero->GetStats()->GetFlagTexture().IsEmpty());
  hero->GetFlags()[0] = flag;
  hero->ChangeFlag("flags\\skull.dds");
  EXPECT_EQ(textureOf(flag, 0), "flags\\skull.dds");
  EXPECT_EQ(hero->GetStats()->GetFlagTexture(), "flags\\skull.dds");

  // A loaded game puts the record's flag back up.
  hero->SetCustomTextureSet(nullptr);
  flag->SetCustomTextureSet(nullptr);
  // Both texture sets were cleared first, so the flag texture seen after the load callback must
  // come from the record.
  SaveGameManagerProto::OnAfterLoad.TriggerCallbacks();
  EXPECT_EQ(textureOf(flag, 0), "flags\\skull.dds");
}

TEST_F(ShipEntityTest, SavedBlockRoundTripsWithItsSails) {
  ShipEntity* ship = MakeShip();
  // The config file, the sails list and the nation are the values checked after reading into the
  // fresh ship.
  ship->SetConfigFile("Ships\\TestSloop.bin");
  ClothEntity* sail = static_cast<ClothEntity*>(Vision::Game.CreateEntity("ClothEntity", VisVector_cl(0, 0, 0)));
  sail->SetEntityKey("Sails");
  ship->GetSails()[1] = sail;  // a list with a gap keeps its used length
  ShipEntity* fresh = static_cast<ShipEntity*>(Vision::Game.CreateEntity("ShipEntity", VisVector_cl(0, 0, 0)));
  Bytes written;
  // Writes the ship's block and reads it into the fresh ship, keeping the written bytes in
  // written.
  ASSERT_TRUE(RoundTripSerialize(*ship, *fresh, &written));
  EXPECT_EQ(fresh->GetConfigFile(), "Ships\\TestSloop.bin");
  EXPECT_EQ(fresh->GetSails().GetValidSize(), 2u);
  EXPECT_EQ(fresh->GetSails()[0], nullptr);
  ASSERT_NE(fresh->GetSails()[1], nullptr);
  // The sail read back is recognised by its key "Sails", not compared by pointer.
  EXPECT_TRUE(fresh->GetSails()[1]->HasObjectKey("Sails"));
  EXPECT_EQ(fresh->GetNation(), 2);
}

// Sails, flags and the special cannon's mount are entities of their own: one that
// goes leaves the ship without a dangling part.
TEST_F(ShipEntityTest, DestroyedPartsLeaveTheShip) {
  ShipEntity* ship = MakeShip();
  // Each part is a separate cloth entity, so removing one leaves the others alive.
  auto makeCloth = [] { return static_cast<ClothEntity*>(Vision::Game.CreateEntity("ClothEntity", VisVector_cl(0, 0, 0))); };
  ClothEntity* sail = makeCloth();
  ClothEntity* kept = makeCloth();
  ClothEntity* flag = makeCloth();
  ship->GetSails()[0] = sail;
  ship->GetSails()[1] = kept;
  ship->GetFlags()[0] = flag;
  auto* mount = static_cast<CannonEntity*>(Vision::Game.CreateEntity("CannonEntity", VisVector_cl(0, 0, 0)));
  mount->SetSpecialCannon(true);
  mount->AttachToParent(ship);
  auto* special = new CannonComponent();
  ASSERT_TRUE(mount->AddComponent(special));
  // The ship holds the component, not its mount, so the checks below show that removing the mount
  // also clears the ship's pointer.
  ship->SetSpecialCannon(special);

  for (VisBaseEntity_cl* part : {(VisBaseEntity_cl*)sail, (VisBaseEntity_cl*)flag, (VisBaseEntity_cl*)mount})
    part->Remove();
  // Freeing the removed entities clears the ship's slots. kept was never removed and stays in slot
  // 1.
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(ship->GetSails()[0], nullptr);
  EXPECT_EQ(ship->GetSails()[1], kept);
  EXPECT_EQ(ship->GetFlags()[0], nullptr);
  EXPECT_EQ(ship->GetSpecialCannon(), nullptr);
  // The gaps are read and saved as missing parts.
  ship->ChangeSails(0, "textures\\patched.dds");
  ship->ChangeFlag("flags\\skull.dds");
  ShipEntity* fresh = static_cast<ShipEntity*>(Vision::Game.CreateEntity("ShipEntity", VisVector_cl(0, 0, 0)));
  // Both calls above reach emptied slots and must not touch a part, and the block still writes and
  // reads with the gaps.
  EXPECT_TRUE(RoundTripSerialize(*ship, *fresh));
}

// A ship leaving the world leaves every highlight set; one deleted outside the
// world's frame leaves its nation's ship list as well.
TEST_F(ShipEntityTest, ALeavingShipIsForgottenByHighlightsAndNations) {
  ShipEntity* ship = MakeShip();
  VEntityHighlightManager* highlights = VEntityHighlightManager::GetInstance();
  // Registers the ship in three sets, each with its own colour, so DeInitFunction must clear every
  // one, the unit registration included.
  highlights->AddHighlight(ship, 0xffffffff);
  highlights->AddOcclusionHighlight(ship, 0xff00ff00);
  highlights->AddUnitHighlight(ship, 0xff0000ff);
  ship->DeInitFunction();
  EXPECT_FALSE(highlights->IsHighlighted(ship));
  EXPECT_FALSE(highlights->IsOcclusionHighlighted(ship));
  EXPECT_FALSE(highlights->IsUnitRegistered(ship));
  EXPECT_FALSE(highlights->IsUnitActive(ship));

  ShipEntity* other = MakeShip();
  Nation* nation = GameManager::GetInstance()->GetNation(2);
  highlights->AddHighlight(other, 0xffffffff);
  // Deleted directly, without Remove, so the ship's own destruction has to drop it from the
  // highlights and the nation.
  delete other;
  EXPECT_FALSE(highlights->IsHighlighted(other));
  // Every slot is checked, since a cleared slot may stay in the list as null.
  for (unsigned i = 0; i < nation->GetShips().GetValidSize(); ++i) EXPECT_NE(nation->GetShips().Get(i), other);
  // Shuts the highlight manager down after its last use here.
  VEntityHighlightManager::Shutdown();
}

TEST_F(ShipEntityTest, SavedBlockWithoutStartTagReadsNothingElse) {
  ShipEntity* ship = MakeShip();
  ShipEntity* fresh = static_cast<ShipEntity*>(Vision::Game.CreateEntity("ShipEntity", VisVector_cl(0, 0, 0)));
  ship->SetConfigFile("Ships\\TestSloop.bin");
  Bytes bytes = SaveBytes([&](VArchive& ar) { ship->Serialize(ar); });
  // The tag is an archive string: a 4-byte length, then its four letters. So index 4 is its first
  // letter, and reading the tag takes 8 bytes.
  bytes[4] = 'X';  // "ARCH" becomes "XRCH"
  ReadArchive ar(bytes);
  fresh->Serialize(*ar);
  // With the wrong tag nothing after it is read, so the config file stays empty and the nation
  // stays 0.
  EXPECT_TRUE(fresh->GetConfigFile().IsEmpty());
  EXPECT_EQ(fresh->GetNation(), 0);
  EXPECT_EQ(ar->GetRemaining(), (int64_t)bytes.size() - 8);  // only the tag was read
}

TEST_F(ShipEntityTest, ThrowDebrisGoesToTheEffectsOfTheShip) {
  ShipEntity* ship = MakeShip();
  // Counts DebrisEntity instances not marked removed.
  auto debris = [] {
    int n = 0;
    for (VisBaseEntity_cl* e : Vision::Game.GetEntities()) n += e && !e->IsMarkedRemoved() && e->IsOfType("DebrisEntity");
    return n;
  };
  // Without the effects component nothing is thrown.
  EXPECT_EQ(Run("ship:ThrowDebris(Vector(1, 2, 3), Vector(0, 0, 4), Vector(1, 1, 1))"), "");
  EXPECT_EQ(debris(), 0);
  ship->AddComponent(new ShipFXComponent());
  // With the effects component the ship makes between 1 and 4 pieces, each placed at the first
  // vector, (1, 2, 3).
  EXPECT_EQ(Run("ship:ThrowDebris(Vector(1, 2, 3), Vector(0, 0, 4), Vector(1, 1, 1))"), "");
  const int thrown = debris();
  EXPECT_GE(thrown, 1);
  EXPECT_LE(thrown, 4);
  for (VisBaseEntity_cl* e : Vision::Game.GetEntities()) {
    if (e && e->IsOfType("DebrisEntity")) {
      EXPECT_TRUE(e->GetPosition().IsEqual(VisVector_cl(1, 2, 3), 1e-5f));
    }
  }
  // Left out, or not vectors, the three are zero: wreckage of no size is not made.
  EXPECT_EQ(Run("ship:ThrowDebris()"), "");
  EXPECT_EQ(Run("ship:ThrowDebris('here', 5, true)"), "");
  EXPECT_EQ(debris(), thrown);
  // A dot call makes GameManager the ship argument, which fails the type check before any debris
  // is made.
  EXPECT_THAT(Run("ship.ThrowDebris(GameManager, Vector(1, 2, 3))"),
              HasSubstr(ArgError(1, "ThrowDebris", "Expected native object of type ShipEntity*")));
  EXPECT_EQ(debris(), thrown);
}

// With a physics module: ships with bodies and actors.
class ShipEntityPhysicsTest : public SeaPhysicsTestWorld {};

// Player control swaps the steering: the player's input in, the path and the AI out,
// or back to an idle AI that attacks no nation; the collision group follows. Either
// way the ship joins the player's nation.
TEST_F(ShipEntityPhysicsTest, PlayerControlSwapsTheSteeringAndTheShipJoinsThePlayersNation) {
  ShipEntity* ship = MakeSloop("Sloop", 2, VisVector_cl(0, 0, 0));
  ASSERT_NE(ship, nullptr);
  vPhysXRigidBody* body = ship->Components<vPhysXRigidBody>();
  ASSERT_NE(body, nullptr);
  // Adds the path component if the sloop lacks one, so the first "on" pass shows that control
  // removes it.
  if (!ship->Components<ShipPathComponent>()) ship->AddComponent(new ShipPathComponent());
  ASSERT_NE(ship->Components<AIShipComponent>(), nullptr);
  // Running on, off, on checks both swaps. The second "on" starts from the AI state the "off" pass
  // left.
  for (bool on : {true, false, true}) {
    SCOPED_TRACE(on ? "on" : "off");
    // The nation is set back to 2 on each pass, so the check below shows the swap itself moves the
    // ship to the player's nation.
    ship->SetNation(2);
    ship->SetPlayerControllable(on);
    EXPECT_EQ(ship->Components<PlayerInputComponent>() != nullptr, on);
    AIShipComponent* ai = ship->Components<AIShipComponent>();
    EXPECT_EQ(ai != nullptr, !on);
    if (ai) {
      EXPECT_EQ(ai->GetAIMode(), AIShipComponent::AIMODE_IDLE);
      EXPECT_EQ(ai->GetAttackTargetNation(), -1);
    }
    if (on) {
      EXPECT_EQ(ship->Components<ShipPathComponent>(), nullptr);
    }
    EXPECT_EQ(ship->GetNation(), GameManager::GetInstance()->GetPlayerNation()->GetNationId());
    // The body's collision bitmask is the player group while controlled and the AI group
    // otherwise.
    EXPECT_EQ(body->GetCollisionBitmask(),
              on ? (unsigned)ShipEntity::COLLISION_GROUP_PLAYER : (unsigned)ShipEntity::COLLISION_GROUP_AI);
    ASSERT_NE(body->GetActor(), nullptr);
    // The actor keeps the ship's key as its name through each swap.
    EXPECT_STREQ(body->GetActor()->getName(), "Sloop");
  }
}

// A collision entity's spheres and boxes join the ship's actor, the boxes scaled by
// the ship and named "ShapeBox"; other kinds stay out. The entity's body moves to its
// position scaled by the ship.
TEST_F(ShipEntityPhysicsTest, ACollisionEntitysShapesJoinTheShipScaledByIt) {
  ShipEntity* ship = MakeSloop("Sloop", 2, VisVector_cl(0, 0, 0));
  ASSERT_NE(ship, nullptr);
  // The copied box and the body's new position are checked against this scaling of (2, 3, 4).
  ship->SetScaling(VisVector_cl(2, 3, 4));
  NxActor* hull = ship->Components<vPhysXRigidBody>()->GetActor();
  ASSERT_NE(hull, nullptr);
  auto* pin = static_cast<PhysXCollisionEntity*>(Vision::Game.CreateEntity("PhysXCollisionEntity", VisVector_cl(1, 1, 1)));
  pin->SetBoxSize(VisVector_cl(1, 1, 1));
  vPhysXRigidBody* pinBody = pin->ApplySettingsToBody();
  ASSERT_NE(pinBody, nullptr);
  NxActor* from = pinBody->GetActor();
  ASSERT_NE(from, nullptr);
  ASSERT_EQ(from->getNbShapes(), 1);
  ASSERT_EQ(from->getShape(0)->getType(), NX_SHAPE_BOX);
  // The box size before copying. The copy should be this size scaled per axis: x by 2, y by 3, z
  // by 4.
  const VisVector_cl box = from->getShape(0)->getDimensions();
  NxShapeDesc sphere;
  sphere.type = NX_SHAPE_SPHERE;
  sphere.radius = 0.75f;
  sphere.name = "Ball";
  // A named sphere, to check that radius and name come across unchanged.
  from->createShape(sphere);
  NxShapeDesc capsule;
  capsule.type = NX_SHAPE_CAPSULE;
  // A capsule, a kind the copy leaves out.
  from->createShape(capsule);
  // The shapes already on the hull. The copies are appended after them, box first, then sphere.
  const int before = hull->getNbShapes();

  ship->AddCollision(pin);
  // The body at (1, 1, 1) moves to (1·2, 1·3, 1·4) = (2, 3, 4).
  EXPECT_TRUE(pinBody->GetPosition().IsEqual(VisVector_cl(2, 3, 4), 1e-4f));
  ASSERT_EQ(hull->getNbShapes(), before + 2) << "the box and the sphere, not the capsule";
  const NxShape* boxCopy = hull->getShape(before);
  EXPECT_EQ(boxCopy->getType(), NX_SHAPE_BOX);
  EXPECT_STREQ(boxCopy->getName(), "ShapeBox");
  EXPECT_TRUE(boxCopy->getDimensions().IsEqual(VisVector_cl(box.x * 2, box.y * 3, box.z * 4), 1e-5f));
  const NxShape* sphereCopy = hull->getShape(before + 1);
  EXPECT_EQ(sphereCopy->getType(), NX_SHAPE_SPHERE);
  // The sphere's radius is not scaled by the ship.
  EXPECT_FLOAT_EQ(sphereCopy->getRadius(), 0.75f);
  EXPECT_STREQ(sphereCopy->getName(), "Ball");

  // Without a body there is nothing to copy.
  auto* bare = static_cast<PhysXCollisionEntity*>(Vision::Game.CreateEntity("PhysXCollisionEntity", VisVector_cl(1, 1, 1)));
  // Disposes the body if the entity has one, so AddCollision finds none. A null entity likewise
  // adds nothing.
  if (vPhysXRigidBody* b = bare->GetRigidBody()) b->DisposeObject();
  ship->AddCollision(bare);
  ship->AddCollision(nullptr);
  EXPECT_EQ(hull->getNbShapes(), before + 2);
}

}  // namespace
