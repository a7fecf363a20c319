// Making ships: through the "GameManager" script table and the factory (names,
// nations, player and AI ships, refused nation slots), and the component archive
// a ship's record keeps for it.
#include "Factories/ShipFactory.h"

#include "components/AIShipComponent.h"
#include "components/DamageTextureComponent.h"
#include "components/NoiseListenerComponent.h"
#include "components/PlayerInputComponent.h"
#include "components/ShipBattleComponent.h"
#include "components/ShipFXComponent.h"
#include "components/ShipMovementComponent.h"
#include "components/ShipPathComponent.h"
#include "components/ShipSailComponent.h"
#include "components/ShipSpeechComponent.h"
#include "components/StorageComponentProto.h"
#include "core/ComponentMessages.h"
#include "entities/ClothEntity.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/PlayerStats.h"
#include "entities/TownEntity.h"
#include "entities/ShipStats.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CountingPath.h"
#include "support/SeaPhysicsTestWorld.h"
#include "support/ShipTestWorld.h"

#include "engine/physics/vPhysXRigidBody.h"
#include "engine/core/VisRenderContext.h"
#include "engine/render/VisRenderer.h"
#include "engine/render/VisWorldRenderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

using namespace archive_test;

using ::testing::HasSubstr;

namespace {

// A fixture on the ship test world with three read-back helpers: one takes a ship from a script
// global, and two count what a created or refused ship leaves behind, live entities and campaign
// records.
class ShipFactoryTest : public ShipTestWorld {
 protected:
  // Pushes the named global, takes its native object as a ShipEntity and casts through
  // VTypedObject, because the object comes back as void*. The tests check the result for null
  // before they use it.
  ShipEntity* Global(const char* name) {
    lua_getglobal(L, name);
    void* object = LUA_GetNativeObject(L, -1, &ShipEntity_info);
    // The pop leaves the stack as it was, so repeated lookups in one test do not let it grow.
    lua_pop(L, 1);
    return static_cast<ShipEntity*>(static_cast<VTypedObject*>(object));
  }
  // Each entity that is a ship and is not marked removed adds one: the bool converts to 0 or 1.
  // Null slots in the entity list are skipped.
  static int LiveShips() {
    int n = 0;
    for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
      n += e && !e->IsMarkedRemoved() && e->IsOfType(ShipEntity::GetClassTypeId());
    return n;
  }
  // NPC ship records plus the ships in the player's fleet, which is every record a new ship can
  // add in these tests.
  static int Records() {
    GameSessionManager* session = GameSessionManager::GetInstance();
    return session->GetNPCShipCount() + (int)session->GetPlayer()->GetPlayerShips().size();
  }
};

TEST_F(ShipFactoryTest, CreateShipWithOnlyAScriptMakesANeutralShipCalledNoKey) {
  // Run returns an empty string when the chunk runs without error. The doubled escapes become "\\"
  // in the Lua source, which Lua reads as a single backslash, so the stored path is
  // "scripts\Ships\TestSloop.lua".
  ASSERT_EQ(Run("ship = GameManager.CreateShip(nil, 'scripts\\\\Ships\\\\TestSloop.lua')"), "");
  ShipEntity* ship = Global("ship");
  ASSERT_NE(ship, nullptr);
  EXPECT_STREQ(ship->GetObjectKey(), "NoKey");
  EXPECT_TRUE(ship->GetPosition().IsEqual(VisVector_cl(0, 0, 0), 1e-6f));
  // The yaw argument lands in orientation x: the next test passes 90 and reads back 90.
  EXPECT_NEAR(ship->GetOrientation().x, 0.0f, 1e-4f);
  EXPECT_EQ(ship->GetNation(), 0);
  EXPECT_EQ(ship->GetScriptFile(), "scripts\\Ships\\TestSloop.lua");
  EXPECT_EQ(ship->Components<AIShipComponent>(), nullptr);
  EXPECT_EQ(ship->Components<PlayerInputComponent>(), nullptr);
  EXPECT_NE(ship->Components<ShipSailComponent>(), nullptr);
  EXPECT_NE(ship->Components<DamageTextureComponent>(), nullptr);
  // At sea it hears noises and shows effects.
  EXPECT_NE(ship->Components<NoiseListenerComponent>(), nullptr);
  EXPECT_NE(ship->Components<ShipFXComponent>(), nullptr);
  ASSERT_NE(ship->Components<vPhysXRigidBody>(), nullptr);
  // A neutral ship with no controller gets collision bitmask 1. AI ships get 5 and the player's
  // ship gets 3, as the next test shows.
  EXPECT_EQ(ship->Components<vPhysXRigidBody>()->GetCollisionBitmask(), 1u);

  // The campaign keeps a record under the ship's name and new unique id.
  ShipStats* record = ship->GetStats();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetShipName(), "NoKey");
  EXPECT_EQ(record->GetUniqueID(), ship->GetUniqueID());
  // Zero is never handed out as an id, so a zero here would mean the ship got no id.
  EXPECT_NE(ship->GetUniqueID(), 0);
  // The sloop's script gave it hit points, its movement and battle components.
  EXPECT_EQ(record->GetHull().GetMaximum(), 120);
  // A new record starts at full hull, with current equal to maximum. The script query below reads
  // the same 120.
  EXPECT_EQ(record->GetHull().GetCurrent(), 120);
  EXPECT_NE(ship->Components<ShipMovementComponent>(), nullptr);
  EXPECT_NE(ship->Components<ShipBattleComponent>(), nullptr);
  EXPECT_EQ(Number("ship:GetHullHitpoints()"), 120);
}

// The arguments are name, script, position, yaw, nation and an optional player flag. Nation 2
// makes the pirate; nation 1 makes the escort, and with the flag it makes the player.
TEST_F(ShipFactoryTest, PositionYawNationAndControlPickTheComponentsAndCollisionGroup) {
  ASSERT_EQ(Run("pirate = GameManager.CreateShip('Wolf', 'scripts\\\\Ships\\\\TestSloop.lua', Vector(10, 20, 0), 90, 2)\n"
                "escort = GameManager.CreateShip('Escort', 'scripts\\\\Ships\\\\TestSloop.lua', Vector(0, 50, 0), 0, 1)\n"
                "player = GameManager.CreateShip('Hero', 'scripts\\\\Ships\\\\TestSloop.lua', Vector(0, 0, 0), 0, 1, true)"),
            "");
  ShipEntity* pirate = Global("pirate");
  ShipEntity* escort = Global("escort");
  ShipEntity* player = Global("player");
  ASSERT_TRUE(pirate && escort && player);

  EXPECT_TRUE(pirate->GetPosition().IsEqual(VisVector_cl(10, 20, 0), 1e-5f));
  EXPECT_NEAR(pirate->GetOrientation().x, 90.0f, 1e-3f);
  EXPECT_EQ(pirate->GetNation(), 2);
  const VisBaseEntity_cl* pirateEntity = pirate;
  // The pointer is converted to the base entity type first, so the check compares pointers of one
  // type. The pirate is the first entry of nation 2's list.
  EXPECT_EQ(GameManager::GetInstance()->GetNation(2)->GetShips().Get(0), pirateEntity);

  // A ship of another nation, and a player-nation ship nobody steers, are AI ships.
  for (ShipEntity* ai : {pirate, escort}) {
    AIShipComponent* component = ai->Components<AIShipComponent>();
    ASSERT_NE(component, nullptr) << ai->GetObjectKey();
    // A new AI ship starts idle and with no target nation (-1).
    EXPECT_EQ(component->GetAIMode(), AIShipComponent::AIMODE_IDLE);
    EXPECT_EQ(component->GetAttackTargetNation(), -1);
    EXPECT_EQ(ai->Components<PlayerInputComponent>(), nullptr);
    EXPECT_EQ(ai->Components<vPhysXRigidBody>()->GetCollisionBitmask(), 5u);
  }
  EXPECT_NE(player->Components<PlayerInputComponent>(), nullptr);
  EXPECT_EQ(player->Components<AIShipComponent>(), nullptr);
  EXPECT_EQ(player->Components<vPhysXRigidBody>()->GetCollisionBitmask(), 3u);

  // Records: the player nation's ships join the player's fleet.
  GameSessionManager* session = GameSessionManager::GetInstance();
  // The escort and the player, both of nation 1, make a fleet of 2. The pirate is the single NPC
  // record.
  EXPECT_EQ(session->GetPlayer()->GetPlayerShips().size(), 2u);
  EXPECT_EQ(session->GetNPCShipCount(), 1);
}

// Sails become cloth in a world with physics.
class ShipFactoryClothTest : public SeaPhysicsTestWorld {};

// Only a sail of cloth shows hits: one whose cloth does not exist gets no damage
// texture, neither when the ship is made nor when its control changes.
TEST_F(ShipFactoryClothTest, OnlyASailWhoseClothExistsGetsADamageTexture) {
  // The archive writes two sails: the first has a mesh and a cloth config, the second has neither.
  // Each sail is followed by two vectors. The template entities are removed once written, so only
  // the ship's own sails stay in the scene.
  const Bytes config = SaveBytes([&](VArchive& ar) {
    ar << Vision::GetArchiveVersion() << 1;
    ar.WriteObject(nullptr);
    ar << 2;
    for (bool woven : {true, false}) {
      auto* sail = static_cast<ClothEntity*>(Vision::Game.CreateEntity("ClothEntity", VisVector_cl(0, 0, 0)));
      sail->SetEntityKey("Sails");
      if (woven) {
        sail->SetMesh("models\\TestSloopSails.model");
        sail->SetConfigFile("cloths\\sail.xml");
      }
      ar.WriteObject(sail);
      ar << VisVector_cl(0, 0, 3) << VisVector_cl(0, 0, 0);
      sail->Remove();
    }
    ar << 0 << 0;  // no cannons, no collision shapes
  });
  // The removed template sails are freed before the ship is made, so no stray ClothEntity stays in
  // the world.
  Vision::Game.FreeRemovedEntities();
  // Rigged.bin goes in the test folder. The ship script's OnCreate loads it, so the ship is built
  // with exactly these two sails.
  std::ofstream(m_dir / "Rigged.bin", std::ios::binary).write((const char*)config.data(), (std::streamsize)config.size());
  Write("scripts/Rigged.lua", "function OnCreate(self) self:LoadFromConfig('Rigged.bin') end\n");
  ShipEntity* ship = ShipFactory::GetInstance()->CreateShip("Rigged", "scripts\\Rigged.lua", VisVector_cl(0, 0, 0),
                                                            VisVector_cl(0, 0, 0), 2, 0, false);
  ASSERT_NE(ship, nullptr);
  // The bare sail is attached too: both slots are valid, even though only one of them has cloth.
  ASSERT_EQ(ship->GetSails().GetValidSize(), 2u);
  ClothEntity* woven = ship->GetSails()[0];
  ClothEntity* bare = ship->GetSails()[1];
  ASSERT_NE(woven->GetCloth(), nullptr);
  ASSERT_EQ(bare->GetCloth(), nullptr);
  EXPECT_NE(woven->Components<DamageTextureComponent>(), nullptr);
  EXPECT_EQ(bare->Components<DamageTextureComponent>(), nullptr);
  // The control switch is made both ways, and each time the woven sail must keep its damage
  // texture while the bare one still has none.
  for (bool player : {true, false}) {
    ship->SetPlayerControllable(player);
    EXPECT_NE(woven->Components<DamageTextureComponent>(), nullptr) << player;
    EXPECT_EQ(bare->Components<DamageTextureComponent>(), nullptr) << player;
  }
}

// Nation slot 7 has nothing in it. The call must return nil and leave no entity and no record. The
// same call on nation 2 then shows that the world can make ships at all.
TEST_F(ShipFactoryTest, AShipForAnEmptyNationSlotIsRefusedAndLeavesNothingBehind) {
  ASSERT_EQ(Run("lost = GameManager.CreateShip('Lost', 'scripts\\\\Ships\\\\TestSloop.lua', Vector(0, 0, 0), 0, 7)"), "");
  EXPECT_TRUE(Bool("lost == nil"));
  // One frame passes, so the counts show the world after an update and not only right after the
  // refused call.
  Frame();
  EXPECT_EQ(LiveShips(), 0);
  EXPECT_EQ(Records(), 0);

  ASSERT_EQ(Run("found = GameManager.CreateShip('Found', 'scripts\\\\Ships\\\\TestSloop.lua', Vector(0, 0, 0), 0, 2)"), "");
  EXPECT_FALSE(Bool("found == nil"));
  EXPECT_EQ(LiveShips(), 1);
  EXPECT_EQ(Records(), 1);
}

// The seventh argument is an AI script. Ship A (nation 0) and ship B (nation 2) are each checked
// for a single AI component holding that script, a path component, and the script's global in the
// ship's own script instance.
TEST_F(ShipFactoryTest, AnAIScriptGoesToTheShipsOneAIComponent) {
  Write("scripts/Patrol.lua", "patrolling = true\n");
  ASSERT_EQ(Run("a = GameManager.CreateShip('A', 'scripts\\\\Ships\\\\TestSloop.lua', nil, 0, 0, false, 'scripts/Patrol.lua')\n"
                "b = GameManager.CreateShip('B', 'scripts\\\\Ships\\\\TestSloop.lua', nil, 0, 2, false, 'scripts/Patrol.lua')"),
            "");
  for (const char* name : {"a", "b"}) {
    ShipEntity* ship = Global(name);
    ASSERT_NE(ship, nullptr);
    int ais = 0;
    // The components are counted by type, because Components<> returns only one, and a duplicate
    // AI component would be missed that way.
    for (int i = 0; i < ship->GetComponentCount(); ++i) ais += ship->GetComponent(i)->IsOfType(AIShipComponent::GetClassTypeId());
    EXPECT_EQ(ais, 1) << name;
    EXPECT_STREQ(ship->Components<AIShipComponent>()->GetScript(), "scripts/Patrol.lua");
    EXPECT_NE(ship->Components<ShipPathComponent>(), nullptr);
    IVScriptInstance* script = Vision::GetScriptManager()->GetScriptInstance(ship);
    ASSERT_NE(script, nullptr);
    bool patrolling = false;
    EXPECT_TRUE(script->GetGlobal("patrolling", patrolling));
    EXPECT_TRUE(patrolling);
  }
}

TEST_F(ShipFactoryTest, ScriptTableErrorsAndQueries) {
  // A missing script is reported at argument 3 as "Expected const char *". A missing nation to
  // CreateRandomShip is reported at argument 5 as "Expected int". Neither call leaves a ship.
  EXPECT_THAT(Run("GameManager.CreateShip('NoScript')"),
              HasSubstr(ArgError(3, "CreateShip", "Expected const char *")));
  EXPECT_THAT(Run("GameManager.CreateRandomShip('R', Vector(0, 0, 0), 0)"),
              HasSubstr(ArgError(5, "CreateRandomShip", "Expected int")));
  EXPECT_EQ(LiveShips(), 0);

  // Random ships come from the nation's list of ship scripts.
  EXPECT_TRUE(Bool("GameManager.CreateRandomShip('R', Vector(0, 0, 0), 0, 2) == nil"));
  // Before any script is added, nation 2 has nothing to draw from and the random ship is nil.
  // After one script is added, the random ship is made at (30, 0, 0).
  ASSERT_EQ(Run("GameManager.AddShipScriptToNation(2, 'scripts\\\\Ships\\\\TestSloop.lua')"), "");
  EXPECT_FALSE(Bool("GameManager.CreateRandomShip('R', Vector(30, 0, 0), 45, 2) == nil"));
  EXPECT_EQ(LiveShips(), 1);

  // The only ship is 30 away from the origin. A range of 31 finds it, but a range of exactly 30
  // does not, so a ship at the limit counts as out of range.
  EXPECT_TRUE(Bool("GameManager.ShipsWithinRange(Vector(0, 0, 0), 31)"));
  EXPECT_FALSE(Bool("GameManager.ShipsWithinRange(Vector(0, 0, 0), 30)"));
  // An id no ship has gives an empty location string and no script error.
  EXPECT_EQ(String("GameManager.GetShipLocation(424242)"), "");
}

TEST_F(ShipFactoryTest, RandomShipsOfATownComeFromItsOwnList) {
  TownEntity* town = static_cast<TownEntity*>(Vision::Game.CreateEntity("TownEntity", VisVector_cl(0, 0, 0)));
  ASSERT_NE(town, nullptr);
  // The town is pushed as an object proxy and stored as the global "town", so the script calls can
  // pass the entity itself.
  LUA_PushObjectProxy(L, town);
  lua_setglobal(L, "town");
  ASSERT_EQ(Run("GameManager.AddShipScriptToTown(town, 'scripts\\\\Ships\\\\TestSloop.lua')"), "");
  ASSERT_EQ(town->GetShipScriptCount(), 1);
  // The one script in the town's list is picked, while the name, position, yaw (30) and nation (2)
  // come from the call.
  ASSERT_EQ(Run("ship = GameManager.CreateRandomShipFromTown(town, 'Trader', Vector(5, 6, 0), 30, 2)"), "");
  ShipEntity* ship = Global("ship");
  ASSERT_NE(ship, nullptr);
  EXPECT_EQ(LiveShips(), 1);
  EXPECT_STREQ(ship->GetObjectKey(), "Trader");
  EXPECT_EQ(ship->GetScriptFile(), "scripts\\Ships\\TestSloop.lua");
  EXPECT_EQ(ship->GetNation(), 2);
  EXPECT_EQ(ship->GetPosition().x, 5.0f);
  EXPECT_EQ(ship->GetOrientation().x, 30.0f);
}

TEST_F(ShipFactoryTest, AShipMadeFromItsRecordGetsItsComponentsBack) {
  ShipEntity* ship = MakeSloop("Wolf", 2, VisVector_cl(40, 0, 0), 30.0f);
  ASSERT_NE(ship, nullptr);
  // Each component gets a value that differs from its default, so a restore that falls back to
  // defaults fails the checks below.
  ship->Components<ShipMovementComponent>()->SetSpeedFactor(1.25f);
  ship->Components<ShipBattleComponent>()->SetGodMode(true);
  ship->Components<AIShipComponent>()->SetCanRemove(1);
  ship->Components<DamageTextureComponent>()->AddMark("hull.dds", VisVector_cl(0.25f, 0.5f, 0, 1));
  ShipStats* record = ship->GetStats();
  // The before-save callbacks write the ship's components into its record's stream, and that
  // stream's bytes are kept to compare later.
  SaveGameManagerProto::OnBeforeSave.TriggerCallbacks();
  ASSERT_NE(record->GetComponentStream(), nullptr);
  const Bytes saved = record->GetComponentStream()->GetMemoryStream()->GetBuffer();

  // The record outlives its entity; the campaign makes the ship again from it and
  // finds the record by the ship's unique id.
  ship->SetStats(nullptr);
  ship->Remove();
  Frame();
  record->GetHull().SetCurrent(70);
  // Making the ship from its record alone restores the name, the position and every component
  // value set above, and the ship points at the same record object.
  ShipEntity* again = ShipFactory::GetInstance()->CreateShip(record);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetStats(), record);
  EXPECT_EQ(record->GetHull().GetCurrent(), 70);  // the script leaves a kept record's hull alone
  EXPECT_STREQ(again->GetObjectKey(), "Wolf");
  EXPECT_TRUE(again->GetPosition().IsEqual(VisVector_cl(40, 0, 0), 1e-4f));
  EXPECT_FLOAT_EQ(again->Components<ShipMovementComponent>()->GetSpeedFactor(), 1.25f);
  EXPECT_EQ(again->Components<ShipBattleComponent>()->GetGodMode(), 1);
  EXPECT_EQ(again->Components<DamageTextureComponent>()->GetRecords().at("hull.dds").size(), 1u);
  // A removable NPC ship is kept by the content manager.
  EXPECT_TRUE(GameContentManager::GetInstance()->HasNPCShip(again));

  // Saved again, the state is the same byte for byte, and the stream's reader is gone.
  EXPECT_EQ(again->GetStats()->GetComponentStream()->GetMemoryStream()->GetRefCount(), 1);
  ShipFactory::GetInstance()->SaveShipComponents(again);
  // Byte equality shows that the speed factor, god mode, the can-remove flag and the hull mark all
  // survive a save, a load and a second save unchanged.
  EXPECT_EQ(again->GetStats()->GetComponentStream()->GetMemoryStream()->GetBuffer(), saved);
}

// The sail setting is no part of the component archive, the speed of the current
// sails is: the player's ship made again from its record (a loaded game) sails by
// the setting it was saved with, and W and S go on from there; full sails stay full.
TEST_F(ShipFactoryTest, APlayersShipMadeFromItsRecordKeepsItsSailSetting) {
  // The index arithmetic treats NONE, BATTLE and FULL as 0, 1 and 2. From NONE, W gives index 1
  // and S twice gives max(1 - 2, 0) = 0. From FULL, W stays at min(3, 2) = 2 and S twice ends at
  // 0. So each case ends with no sails.
  for (SailMode saved : {SAILMODE_NONE, SAILMODE_BATTLE, SAILMODE_FULL}) {
    SCOPED_TRACE(saved);
    ShipEntity* ship = MakeSloop("Gull", 1, VisVector_cl(0, 0, 0), 0.0f, true);
    ASSERT_NE(ship->Components<PlayerInputComponent>(), nullptr);
    ship->Components<ShipSailComponent>()->SetSailMode(saved);
    ShipStats* record = ship->GetStats();
    SaveGameManagerProto::OnBeforeSave.TriggerCallbacks();
    ship->SetStats(nullptr);
    ship->Remove();
    Frame();

    ShipEntity* again = ShipFactory::GetInstance()->CreateShip(record);
    ASSERT_NE(again, nullptr);
    auto* sails = again->Components<ShipSailComponent>();
    auto* movement = again->Components<ShipMovementComponent>();
    EXPECT_EQ(sails->GetSailMode(), saved);
    // All three speeds are read before any key message, so each later check compares against the
    // speeds of the ship as loaded.
    const float speeds[] = {movement->GetSpeedNoSails(), movement->GetSpeedBattleSails(), movement->GetSpeedFullSails()};
    Vision::Game.SendMsg(again, VIS_MSG_USER_SHIP_INCSAILMODE);
    EXPECT_FLOAT_EQ(movement->GetSpeedWithCurrentSails(), speeds[std::min(saved + 1, 2)]) << "W";
    Vision::Game.SendMsg(again, VIS_MSG_USER_SHIP_DECSAILMODE);
    Vision::Game.SendMsg(again, VIS_MSG_USER_SHIP_DECSAILMODE);
    EXPECT_FLOAT_EQ(movement->GetSpeedWithCurrentSails(), speeds[std::max(std::min(saved + 1, 2) - 2, 0)]) << "S twice";
    // The ship is detached and removed at the end of each pass, so the next sail mode starts from
    // a fresh sloop and a fresh record.
    again->SetStats(nullptr);
    again->Remove();
    Frame();
  }
}

// A component archive by hand: "ARCH", version, the six component kinds absent,
// then the sails' damage blocks and the end.
ByteWriter ArchiveWithSails(int version, int sails, bool endTag = true) {
  // Each sail block holds one "sail.dds" mark whose first float grows by 0.1 per sail, so the
  // first sail reads 0.1. With endTag false the closing "EOA" is left off.
  ByteWriter w;
  w.Str("ARCH").I32(version);
  for (int i = 0; i < 6; ++i) w.I32(0);
  w.I32(sails);
  for (int i = 0; i < sails; ++i) {
    w.I32(1).Str("ARCH").U8(2).I32(1).Str("sail.dds").I32(1);
    w.F32(0.1f * (float)(i + 1)).F32(0.5f).F32(0).F32(1);
    w.Str("EOA");
  }
  if (endTag) w.Str("EOA");
  return w;
}

// Archive tests that fill a record's stream by hand. The record is a fixture member that each ship
// points to, so it outlives the ships made in a test.
class ShipComponentArchiveTest : public ShipFactoryTest {
 protected:
  // A ship with a record and n sails, whose record's stream holds the bytes.
  ShipEntity* ShipWithArchive(int sails, const Bytes& archive) {
    ShipEntity* ship = static_cast<ShipEntity*>(Vision::Game.CreateEntity("ShipEntity", VisVector_cl(0, 0, 0)));
    ship->SetStats(&record);
    for (int i = 0; i < sails; ++i)
      ship->GetSails()[i] = static_cast<ClothEntity*>(Vision::Game.CreateEntity("ClothEntity", VisVector_cl(0, 0, 0)));
    // Each call gives the record a new stream, so a second ship made in the same test reads only
    // its own bytes.
    record.SetComponentStream(new SerializableStream("<ShipStream>"));
    IVFileOutStream* out = record.GetComponentStream()->Create("<ShipArchive>");
    out->Write(archive.data(), archive.size());
    out->Close();
    return ship;
  }
  // Every archive test expects a count of 1 after loading, so a load releases its reader whether
  // it succeeds or fails.
  int StreamReferences() { return record.GetComponentStream()->GetMemoryStream()->GetRefCount(); }

  ShipStats record;
};

TEST_F(ShipComponentArchiveTest, SavedSailsBeyondTheShipsAreReadAndDropped) {
  // Three saved sails meet a ship with one. The first sail gets its mark (x = 0.1), and the two
  // extra blocks are read past without any warning about the end.
  ShipEntity* ship = ShipWithArchive(1, ArchiveWithSails(Vision::GetArchiveVersion(), 3));
  ShipFactory::GetInstance()->LoadShipComponents(ship);
  DamageTextureComponent* damage = ship->GetSails()[0]->Components<DamageTextureComponent>();
  ASSERT_NE(damage, nullptr);
  ASSERT_EQ(damage->GetRecords().at("sail.dds").size(), 1u);
  EXPECT_FLOAT_EQ(damage->GetRecords().at("sail.dds")[0].x, 0.1f);
  EXPECT_FALSE(log.Contains("does not end with EOA"));
  EXPECT_EQ(StreamReferences(), 1);
}

TEST_F(ShipComponentArchiveTest, AnArchiveOfARejectedVersionRestoresNothing) {
  // The assert count is taken before the load, so exactly one assert from the rejected version 99
  // is expected.
  Vision::Error.SetAssertHandler(nullptr);
  const int asserts = Vision::Error.GetAssertCount();
  ShipEntity* ship = ShipWithArchive(1, ArchiveWithSails(99, 1));
  ShipFactory::GetInstance()->LoadShipComponents(ship);
  EXPECT_EQ(ship->GetSails()[0]->Components<DamageTextureComponent>(), nullptr);
  EXPECT_EQ(Vision::Error.GetAssertCount(), asserts + 1);
  EXPECT_EQ(StreamReferences(), 1);
}

TEST_F(ShipComponentArchiveTest, AMissingEndIsOnlyAWarning) {
  // The load returns false, but the second sail's marks are already restored when the missing end
  // is found. Blocks read before that point stay.
  ShipEntity* ship = ShipWithArchive(2, ArchiveWithSails(Vision::GetArchiveVersion(), 2, false));
  EXPECT_FALSE(ShipFactory::GetInstance()->LoadShipComponents(ship));
  EXPECT_NE(ship->GetSails()[1]->Components<DamageTextureComponent>(), nullptr);
  EXPECT_TRUE(log.Contains("does not end with EOA"));
  EXPECT_EQ(StreamReferences(), 1);

  ByteWriter wrongStart;
  // A wrong magic stops the read before any component, and the failure is logged.
  wrongStart.Str("ARGH").I32(1);
  ShipEntity* other = ShipWithArchive(0, wrongStart);
  ShipFactory::GetInstance()->LoadShipComponents(other);
  EXPECT_EQ(other->Components<ShipMovementComponent>(), nullptr);
  EXPECT_TRUE(log.Contains("does not start with ARCH"));
  EXPECT_EQ(StreamReferences(), 1);
}

// The path a damaged path block read goes with the archive, not before it and not never.
TEST_F(ShipComponentArchiveTest, APathOfAFailedPathBlockIsFreedWithTheArchive) {
  CountingPath made;
  const Bytes path = SaveBytes([&](VArchive& ar) { made.Serialize(ar); });
  ByteWriter w;
  w.Str("ARCH").I32(Vision::GetArchiveVersion());
  for (int i = 0; i < 4; ++i) w.I32(0);  // three absent components, no storage
  w.I32(1).Str("ARCH").U8(2).I32(-2).Str("CountingPath").Raw(std::string(path.begin(), path.end()));
  // The oversized count makes the path block's read fail after the CountingPath has been made.
  w.I32(0x7fffffff);  // more added positions than the archive holds
  ShipEntity* ship = ShipWithArchive(0, w);
  // The counter is reset just before the load, so only frees caused by this load count. The local
  // "made" is destroyed only after the check.
  CountingPath::destroyed = 0;
  EXPECT_FALSE(ShipFactory::GetInstance()->LoadShipComponents(ship));
  EXPECT_EQ(CountingPath::destroyed, 1);
  EXPECT_EQ(StreamReferences(), 1);
}

// A storage block holding one collectable template of the current version.
Bytes StorageBlock(const char* templateEnd) {
  // Only the template's closing tag varies: "EOX" in place of "EOA" damages the block. The
  // "source" string that follows comes back as the storage's collectable source.
  ByteWriter w;
  w.Str("ARCH").U8(2).I32(1);
  w.Str("ARCH").U8(10).U8(1).F32(1).F32(2).F32(3).F32(1).Str("CollectableEntity").Str("barrel.model").Str("Barrel");
  w.Str("").F32(0).F32(0).F32(0).F32(1).F32(1).F32(1).F32(1).F32(1);
  w.I32(0).I32(1).I32(1).I32(0).Str("scripts\\Barrel.lua").I32(0).Str("str_BARREL").Str("Money");
  w.F32(15.0f).I32(1).Str("desc").Str("image").I32(0).I32(10).F32(0).I32(5).I32(9).F32(6.0f).Str("glow").Str("big");
  w.Str(templateEnd);
  w.Str("source").Str("EOA");
  return w;
}

// A ship with a path, a hull mark and one sail mark is saved. The saved archive is then spliced so
// that its empty storage slot holds a real block.
TEST_F(ShipComponentArchiveTest, ASavedStorageIsRestoredAndTheRestStillLoads) {
  // The archive as the game writes it: no movement, battle or AI component, no
  // storage, a path, the hull's and one sail's damage marks.
  ShipEntity* source = static_cast<ShipEntity*>(Vision::Game.CreateEntity("ShipEntity", VisVector_cl(0, 0, 0)));
  ShipStats sourceRecord;
  source->SetStats(&sourceRecord);
  auto* path = new ShipPathComponent();
  path->SetLooping(true);
  ASSERT_TRUE(source->AddComponent(path));
  auto* hull = new DamageTextureComponent();
  hull->AddMark("hull.dds", VisVector_cl(1, 2, 3));
  ASSERT_TRUE(source->AddComponent(hull));
  source->GetSails()[0] = static_cast<ClothEntity*>(Vision::Game.CreateEntity("ClothEntity", VisVector_cl(0, 0, 0)));
  auto* sailMarks = new DamageTextureComponent();
  sailMarks->AddMark("sail.dds", VisVector_cl(4, 5, 6));
  ASSERT_TRUE(source->GetSails()[0]->AddComponent(sailMarks));
  ShipFactory::GetInstance()->SaveShipComponents(source);
  const Bytes written = sourceRecord.GetComponentStream()->GetMemoryStream()->GetBuffer();
  // "ARCH", the version, three absent components, then the storage slot.
  const size_t storageSlot = 8 + 4 + 3 * 4;
  ASSERT_EQ(Bytes(written.begin() + 8 + 4, written.begin() + (long)storageSlot + 4), Bytes(16, 0));

  struct Case {
    const char* templateEnd;
    bool loads;
  } cases[] = {{"EOA", true}, {"EOX", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateEnd);
    // The spliced archive is the first 24 bytes, a count of 1, the block, and then everything
    // after the old 4-byte slot.
    Bytes archive(written.begin(), written.begin() + (long)storageSlot);
    const Bytes storage = ByteWriter().I32(1);
    archive.insert(archive.end(), storage.begin(), storage.end());
    const Bytes block = StorageBlock(c.templateEnd);
    archive.insert(archive.end(), block.begin(), block.end());
    archive.insert(archive.end(), written.begin() + (long)storageSlot + 4, written.end());

    ShipEntity* ship = ShipWithArchive(1, archive);
    log.Clear();
    // With "EOA" the whole archive loads and the call returns true. With "EOX" it returns false.
    EXPECT_EQ(ShipFactory::GetInstance()->LoadShipComponents(ship), c.loads);
    ShipPathComponent* loadedPath = ship->Components<ShipPathComponent>();
    DamageTextureComponent* loadedHull = ship->Components<DamageTextureComponent>();
    DamageTextureComponent* loadedSail = ship->GetSails()[0]->Components<DamageTextureComponent>();
    StorageComponentProto* held = ship->Components<StorageComponentProto>();
    if (c.loads) {
      ASSERT_NE(held, nullptr);
      ASSERT_EQ(held->GetCollectableCount(), 1u);
      EXPECT_STREQ(held->GetCollectable(0)->m_sType.AsChar(), "Money");
      EXPECT_EQ(held->GetCollectable(0)->m_iMaxValue, 9);
      EXPECT_STREQ(held->GetCollectableSource().AsChar(), "source");
      // Saved again, the storage takes its slot with its block.
      ShipFactory::GetInstance()->SaveShipComponents(ship);
      const Bytes again = ship->GetStats()->GetComponentStream()->GetMemoryStream()->GetBuffer();
      // Saving the loaded ship reproduces the spliced archive byte for byte, so the storage is
      // written back in its slot together with its block.
      EXPECT_EQ(again, archive);
      ASSERT_NE(loadedPath, nullptr);
      EXPECT_TRUE(loadedPath->IsLooping());
      ASSERT_NE(loadedHull, nullptr);
      EXPECT_EQ(loadedHull->GetRecords().count("hull.dds"), 1u);
      ASSERT_NE(loadedSail, nullptr);
      EXPECT_EQ(loadedSail->GetRecords().count("sail.dds"), 1u);
      EXPECT_TRUE(log.Matching("saved block").empty());
    } else {
      // A damaged storage stops the archive there, holding nothing of the block.
      if (held) {
        EXPECT_EQ(held->GetCollectableCount(), 0u);
      }
      EXPECT_EQ(loadedPath, nullptr);
      EXPECT_EQ(loadedSail, nullptr);
      // The version 10 in the logged message is the version of the collectable template block that
      // is rejected.
      EXPECT_TRUE(log.Contains("CollectableEntityTemplate: the saved block (version 10) does not end with EOA"));
    }
    EXPECT_EQ(StreamReferences(), 1);
  }
}

TEST_F(ShipFactoryTest, AFactoryMadeShipHasItsHullModelAndIsDrawnAsItsTriangles) {
  // The ship stands at (100, 0, 0), off the origin, so the camera placed below looks at the ship
  // from a distance.
  ASSERT_EQ(Run("ship = GameManager.CreateShip('Hull', 'scripts\\\\Ships\\\\TestSloop.lua', Vector(100, 0, 0), 0, 2)"), "");
  ShipEntity* ship = Global("ship");
  ASSERT_NE(ship, nullptr);
  // At once, before any frame streams models in.
  ASSERT_NE(ship->GetMesh(), nullptr);
  EXPECT_STREQ(ship->GetMeshFileName(), "models\\TestSloop.model");
  Frame();
  EXPECT_STREQ(ship->GetMeshFileName(), "models\\TestSloop.model");
  // The main context's camera is placed at the origin with an identity rotation before the frame
  // is built, so the draw list reflects this ship.
  VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext();
  main->SetCameraPosition(VisVector_cl(0, 0, 0));
  main->SetCameraRotation(VisMatrix3x3_cl());
  VisWorldRenderer_cl::GetInstance().BuildFrame(main);
  const VisDrawItem_t* hull = Vision::Renderer.GetDrawList().Find(ship, VIS_DRAW_MESH);
  ASSERT_NE(hull, nullptr) << "the world pass draws the hull";
  EXPECT_GT(hull->b.x - hull->a.x, 1.0f);
}

TEST_F(ShipFactoryTest, TheTestSloopGivesComputerShipsAVoice) {
  // One computer sloop and one player-controlled sloop are made; a computer frigate made through
  // the script table follows.
  ShipEntity* enemy = MakeSloop("Shouter", 2, VisVector_cl(40, 0, 0));
  ShipEntity* own = MakeSloop("Quiet", 1, VisVector_cl(-40, 0, 0), 0.0f, true);
  ASSERT_TRUE(enemy && own);
  // The ship under player control gets no speech component.
  EXPECT_EQ(own->Components<ShipSpeechComponent>(), nullptr);
  ASSERT_EQ(Run("frigate = GameManager.CreateShip('Frigate', 'scripts\\\\Ships\\\\TestFrigate.lua', Vector(0, 80, 0), 0, 2)"), "");
  for (ShipEntity* ship : {enemy, Global("frigate")}) {
    ASSERT_NE(ship, nullptr);
    // Both computer ships, the sloop from MakeSloop and the frigate from the script table, carry
    // speech with range 30 and delay 10.
    const ShipSpeechComponent* speech = ship->Components<ShipSpeechComponent>();
    ASSERT_NE(speech, nullptr) << ship->GetEntityKey();
    // The script sets what the component made in code lacks.
    EXPECT_FLOAT_EQ(speech->GetReactRange(), 30.0f) << ship->GetEntityKey();
    EXPECT_FLOAT_EQ(speech->GetSpeechDelay(), 10.0f) << ship->GetEntityKey();
  }
}

}  // namespace
