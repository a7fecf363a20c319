// Towns: the town script, the name key with its fallback, the tag that ships and
// towns take and other entities refuse, the save block and the script class.
#include "support/ArchiveRoundTrip.h"
#include "support/ScratchScriptFixture.h"
#include "support/ScriptBindingFixture.h"

#include "components/NameTagComponent.h"
#include "entities/ShipEntity.h"
#include "entities/TownEntity.h"
#include "Managers/TownManager.h"

#include "engine/base/VArchive.h"

namespace {

// What a scene file gives a town: its variables before its start.
struct TownEntityTemplate : VisEntityTemplate_cl {
  // The class name set here decides what CreateEntity(templ) builds, so the template yields a
  // TownEntity.
  TownEntityTemplate() { m_sClassName = "TownEntity"; }
  // The script variable is set before the entity starts, which lets the test below expect scene
  // type 3 from Placed.lua right after creation, with no SetScript call.
  void ApplyToEntity(VisBaseEntity_cl* entity) override { entity->SetVariable("m_sTownScript", "scripts/Placed.lua"); }
};

class TownEntityTest : public ScratchScriptFixture {
 protected:
  TownEntityTest() : ScratchScriptFixture("town_") {}

  // The result is cast without a check, so className must name TownEntity or a class the cast
  // holds for. The script is set after creation, so the town first starts without it.
  TownEntity* MakeTown(const char* className, const char* script) {
    auto* town = static_cast<TownEntity*>(Vision::Game.CreateEntity(className, VisVector_cl(0, 0, 0)));
    town->SetScript(script);
    return town;
  }
};

TEST_F(TownEntityTest, CommonInitGivesATownItsScriptAndOneNameTag) {
  Write("scripts/Port.lua", "sNameKey = 'str_TOWN_PORT'\nbIsAccessible = true\n");
  // A stronghold made by its class name is used through the TownEntity interface here.
  auto* town = static_cast<TownEntity*>(Vision::Game.CreateEntity("StrongholdEntity", VisVector_cl(0, 0, 0)));
  // The save flag of a fresh town reads 0; the version 7 round trip below expects the read to
  // bring it back to 0.
  EXPECT_EQ(town->GetSave(), 0);
  town->SetVariable("m_sTownScript", "scripts/Port.lua");
  town->CommonInit();
  // The second CommonInit is there to show that repeating the start adds no second name tag; the
  // count below must stay at 1.
  town->CommonInit();
  EXPECT_TRUE(town->IsAccessible());
  EXPECT_STREQ(town->GetTownNameKey().AsChar(), "str_TOWN_PORT");
  // Components are counted by IsOfType over the whole list, so any tag of a type derived from
  // NameTagComponent counts as well.
  int tags = 0;
  for (int i = 0; i < town->GetComponentCount(); ++i)
    tags += town->GetComponent(i)->IsOfType(NameTagComponent::GetClassTypeId());
  EXPECT_EQ(tags, 1);
}

TEST_F(TownEntityTest, ATownPlacedByASceneStartsWithItsScript) {
  Write("scripts/Placed.lua", "iSceneType = 3\n");
  TownEntityTemplate templ;
  auto* town = static_cast<TownEntity*>(Vision::Game.CreateEntity(templ));
  // ASSERT rather than EXPECT, because the checks that follow dereference the town.
  ASSERT_NE(town, nullptr);
  EXPECT_EQ(town->GetSceneType(), 3);
  EXPECT_NE(town->Components<NameTagComponent>(), nullptr);
}

TEST_F(TownEntityTest, ANameTagTakesShipsAndTownsOnly) {
  NameTagComponent tag;
  VString reason;
  auto* ship = Vision::Game.CreateEntity("ShipEntity", VisVector_cl(0, 0, 0));
  auto* town = Vision::Game.CreateEntity("TownEntity", VisVector_cl(0, 0, 0));
  EXPECT_EQ(tag.CanAttachToObject(ship, reason), 1);
  EXPECT_EQ(tag.CanAttachToObject(town, reason), 1);
  // Only the refused entity is checked for a reason; the two accepted calls only check the return
  // value.
  EXPECT_EQ(tag.CanAttachToObject(Vision::Game.CreateEntity("BaseEntity", VisVector_cl(0, 0, 0)), reason), 0);
  EXPECT_STREQ(reason.AsChar(), "Component can only be added to instances of ShipEntity/TownEntity or derived classes.");
}

// The fallback key appears when the script has no sNameKey. The key is taken at load time, so a
// value written to the script afterwards leaves it at str_TOWN_NONE. SetTownNameKey, in contrast,
// updates both the town and its script.
TEST_F(TownEntityTest, ATownWithoutANameKeyShowsTheNoneKeyAndKeepsIt) {
  Write("scripts/Nameless.lua", "iSceneType = 5\n");
  TownEntity* town = MakeTown("TownEntity", "scripts/Nameless.lua");
  EXPECT_EQ(town->GetSceneType(), 5);
  EXPECT_STREQ(town->GetTownNameKey().AsChar(), "str_TOWN_NONE");
  ASSERT_TRUE(town->SetScriptValue("sNameKey", "str_TOWN_LATE"));
  EXPECT_STREQ(town->GetTownNameKey().AsChar(), "str_TOWN_NONE");
  // A key set on the town reaches its script as well.
  town->SetTownNameKey("str_TOWN_RENAMED");
  EXPECT_STREQ(town->GetTownNameKey().AsChar(), "str_TOWN_RENAMED");
  VString scriptKey;
  ASSERT_TRUE(town->GetScriptValue("sNameKey", scriptKey));
  EXPECT_STREQ(scriptKey.AsChar(), "str_TOWN_RENAMED");

  // An empty key in the script names no town either.
  Write("scripts/EmptyName.lua", "sNameKey = \"\"\n");
  // A script that sets sNameKey to the empty string falls back the same way as a script that never
  // sets it.
  EXPECT_STREQ(MakeTown("TownEntity", "scripts/EmptyName.lua")->GetTownNameKey().AsChar(), "str_TOWN_NONE");
}

TEST_F(TownEntityTest, ShipsSpawnTwentyFiveUnitsBehindTheTown) {
  // An empty script still gives a spawn point. At the origin with yaw 0 it lies at (-25, 0, 0)
  // with w 1.
  TownEntity* town = MakeTown("TownEntity", "");
  EXPECT_TRUE(town->GetSpawnPosition().IsEqual(VisVector_cl(-25, 0, 0), 1e-4f));
  EXPECT_EQ(town->GetSpawnPosition().w, 1.0f);
  town->SetPosition(VisVector_cl(10, 10, 0));
  town->SetOrientation(90.0f, 0.0f, 0.0f);
  // Worked case: with yaw 90 the offset (-25, 0, 0) turns to (0, -25, 0). Added to the town at
  // (10, 10, 0), that gives (10, -15, 0).
  EXPECT_TRUE(town->GetSpawnPosition().IsEqual(VisVector_cl(10, -15, 0), 1e-4f));
}

}  // namespace

// ---- the save block ------------------------------------------------------------------

namespace town_block {

using archive_test::ByteWriter;
using archive_test::Bytes;

class TownBlockTest : public TownEntityTest {
 protected:
  // A town as the archive makes one: without the name tag its start gave it.
  TownEntity* Fresh() {
    // The tag that CreateEntity's start added is stripped, so source and target towns carry no
    // component data into or out of the archive.
    auto* town = static_cast<TownEntity*>(Vision::Game.CreateEntity("TownEntity", VisVector_cl(0, 0, 0)));
    town->RemoveAllComponents();
    return town;
  }
  // The base entity's block of a fresh town, then the given town block.
  Bytes WithBaseBlock(const Bytes& townBlock) {
    TownEntity* source = Fresh();
    // The qualified call writes only the BaseEntity part. That is the prefix TownEntity::Serialize
    // reads before it reaches the town block that the tests build by hand.
    Bytes bytes = archive_test::SaveBytes([&](VArchive& ar) { source->BaseEntity::Serialize(ar); });
    source->Remove();
    // The hand-built town block goes straight after the base block. Its "ARCH" header, version
    // byte and "EOA" end are the framing the reader expects.
    bytes.insert(bytes.end(), townBlock.begin(), townBlock.end());
    return bytes;
  }
};

TEST_F(TownBlockTest, AVersionSevenBlockRoundTrips) {
  TownEntity* town = Fresh();
  town->SetVariable("m_sTownScript", "scripts/towns/port_royal.lua");
  town->AddShipScript("scripts/Ships/Sloop.lua");
  town->AddShipScript("scripts/Ships/Brig.lua");
  town->SetWorldLevelTown(0);
  TownEntity* fresh = Fresh();
  // The save flag is set to 1 first, so the check below proves that reading the block resets it to
  // 0.
  fresh->SetSave(1);
  ASSERT_TRUE(archive_test::RoundTripSerialize(*town, *fresh));
  EXPECT_STREQ(fresh->GetScript().AsChar(), "scripts/towns/port_royal.lua");
  ASSERT_EQ(fresh->GetShipScriptCount(), 2);
  EXPECT_STREQ(fresh->GetShipScript(1).AsChar(), "scripts/Ships/Brig.lua");
  EXPECT_EQ(fresh->IsWorldLevelTown(), 0);
  EXPECT_EQ(fresh->CanTrace(), 1) << "a town of a land scene stays traceable";
  EXPECT_EQ(fresh->GetSave(), 0);
  EXPECT_EQ(fresh->GetTraceAccuracy(), VIS_TRACEACC_AABOX);

  // A world-level town read back is taken out of trace lines.
  town->SetWorldLevelTown(1);
  TownEntity* world = Fresh();
  // Saved and loaded in two steps, so the world-level flag is read into a town that has not had it
  // set.
  const Bytes bytes = archive_test::SaveBytes([&](VArchive& ar) { town->Serialize(ar); });
  ASSERT_TRUE(archive_test::LoadBytes(bytes, [&](VArchive& ar) { world->Serialize(ar); }));
  EXPECT_EQ(world->IsWorldLevelTown(), 1);
  EXPECT_EQ(world->CanTrace(), 0);
}

TEST_F(TownBlockTest, OlderBlocksSkipTheirDroppedValuesAndBecomeWorldTowns) {
  struct Case {
    int version;
    int dropped;
    bool hasScript;
  };
  // Versions 2 to 4 carry one, two or three ints that are read and thrown away. Version 5 carries
  // none but holds a script path. Every one of them reads back as a world-level, untraceable town.
  for (const Case c : {Case{2, 1, false}, Case{3, 2, false}, Case{4, 3, false}, Case{5, 0, true}}) {
    ByteWriter block;
    block.Str("ARCH").U8((uint8_t)c.version);
    for (int i = 0; i < c.dropped; ++i) block.I32(77);
    if (c.hasScript) block.Str("scripts/towns/old.lua");
    block.Str("EOA");
    TownEntity* town = Fresh();
    ASSERT_TRUE(archive_test::LoadBytes(WithBaseBlock(block), [&](VArchive& ar) { town->Serialize(ar); }))
        << "version " << c.version;
    // Without a script in the block, the town keeps the default script it was created with.
    EXPECT_STREQ(town->GetScript().AsChar(), c.hasScript ? "scripts/towns/old.lua" : "scripts/towns/stronghold_pirate.lua")
        << "version " << c.version << " keeps the editor's script unless it carries one";
    EXPECT_EQ(town->IsWorldLevelTown(), 1) << "version " << c.version;
    EXPECT_EQ(town->CanTrace(), 0) << "version " << c.version;
  }
}

TEST_F(TownBlockTest, ADamagedBlockChangesNothing) {
  // These are a count larger than the bytes that follow it, a block that ends with another marker
  // instead of "EOA", and a version above 7.
  const Bytes cases[] = {
      ByteWriter().Str("ARCH").U8(7).Str("scripts/towns/x.lua").I32(1000000).Get(),  // count beyond the bytes
      ByteWriter().Str("ARCH").U8(7).Str("scripts/towns/x.lua").I32(0).I32(0).Str("EOB").Get(),
      ByteWriter().Str("ARCH").U8(8).Get(),  // newer than known
  };
  for (const Bytes& block : cases) {
    TownEntity* town = Fresh();
    // A ship script is added beforehand, so any partial read that cleared or extended the list
    // would show in the count.
    town->AddShipScript("keep.lua");
    // ReadArchive is used directly instead of LoadBytes, so the archive's state can still be
    // checked after Serialize fails.
    archive_test::ReadArchive ar(WithBaseBlock(block));
    town->Serialize(*ar);
    EXPECT_FALSE(ar->IsOK());
    EXPECT_STREQ(town->GetScript().AsChar(), "scripts/towns/stronghold_pirate.lua");
    EXPECT_EQ(town->GetShipScriptCount(), 1);
    EXPECT_EQ(town->IsWorldLevelTown(), 0);
  }
}

TEST_F(TownBlockTest, ATownReadFromASavedGameGetsItsScriptAndNameTag) {
  Write("scripts/Saved.lua", "sNameKey = 'str_TOWN_SAVED'\n");
  TownEntity* town = Fresh();
  town->SetVariable("m_sTownScript", "scripts/Saved.lua");
  // Only the argument 0 is expected to ask for the callback.
  EXPECT_FALSE(town->WantsDeserializationCallback(1));
  EXPECT_TRUE(town->WantsDeserializationCallback(0));
  // Called by hand with nullptr as the context, the callback loads m_sTownScript and attaches the
  // name tag, as a start would.
  town->OnDeserializationCallback(nullptr);
  EXPECT_STREQ(town->GetTownNameKey().AsChar(), "str_TOWN_SAVED");
  EXPECT_NE(town->Components<NameTagComponent>(), nullptr);
}

}  // namespace town_block

// ---- the "TownEntity" script class -----------------------------------------------------

namespace town_script {

class TownScriptTest : public ScriptBindingFixture {
 protected:
  // TownManager is cleared before the base fixture releases its objects, because
  // InitBuildingsReportsTheRefillOfTheCurrentTown makes a town the manager's current one.
  void ReleaseAfterEntities() override {
    TownManager::CleanInstance();
    ScriptBindingFixture::ReleaseAfterEntities();
  }
  TownEntity* MakeTown(const char* className, const char* global) {
    // The interval 60 and the maximum 3 set here are the "Interval 60 Max 3" that InitBuildings
    // later writes to the log.
    Write("scripts/Town.lua", "bIsAccessible = true\nfMoneyBarrelBornInterval = 60\niMaxItemsInBuilding = 3\n");
    auto* town = static_cast<TownEntity*>(Vision::Game.CreateEntity(className, VisVector_cl(0, 0, 0)));
    town->SetScript("scripts/Town.lua");
    // The town is bound as a Lua global, so script code can pass it back as the first argument of
    // the bound methods.
    SetGlobalObject(global, town);
    return town;
  }
};

TEST_F(TownScriptTest, AccessCanBeTakenFromATownButNotFromAStronghold) {
  TownEntity* town = MakeTown("TownEntity", "town");
  TownEntity* stronghold = MakeTown("StrongholdEntity", "stronghold");
  EXPECT_TRUE(Bool("town.IsAccessible(town)"));
  // An empty string from Run means the call raised no script error.
  EXPECT_EQ(Run("town.SetAccessible(town, false)"), "");
  EXPECT_FALSE(town->IsAccessible());
  EXPECT_EQ(Run("stronghold.SetAccessible(stronghold, false)"), "");
  EXPECT_TRUE(stronghold->IsAccessible());
  // The stronghold's script value is forced to false, so the check below shows that
  // SetAccessible(true) on a stronghold ends with it accessible.
  ASSERT_TRUE(stronghold->SetScriptValue("bIsAccessible", false));
  EXPECT_EQ(Run("stronghold.SetAccessible(stronghold, true)"), "");
  EXPECT_TRUE(Bool("stronghold.IsAccessible(stronghold)"));
}

TEST_F(TownScriptTest, ChangeScriptLoadsTheNewScriptInPlaceOfTheOld) {
  TownEntity* town = MakeTown("TownEntity", "town");
  Write("scripts/Other.lua", "iSceneType = 6\n");
  // The old script's values do not survive the change: Other.lua sets no bIsAccessible, so the
  // town reads as inaccessible afterwards.
  EXPECT_EQ(Run("town.ChangeScript(town, 'scripts/Other.lua')"), "");
  EXPECT_STREQ(town->GetScript().AsChar(), "scripts/Other.lua");
  EXPECT_EQ(town->GetSceneType(), 6);
  EXPECT_FALSE(town->IsAccessible()) << "the old script's values went with it";
}

TEST_F(TownScriptTest, InitBuildingsReportsTheRefillOfTheCurrentTown) {
  TownEntity* town = MakeTown("TownEntity", "town");
  EXPECT_EQ(Run("town.InitBuildings(town, 120)"), "");
  // Without a current town in TownManager, the call succeeds but logs no refill line.
  EXPECT_FALSE(log.Contains("TownManager::InitBuildings()")) << "outside a town there is nothing to refill";
  TownManager::GetInstance()->SetCurrentTown(town);
  EXPECT_EQ(Run("town.InitBuildings(town, 120)"), "");
  // The 120 comes from the script argument, and Interval and Max come from Town.lua; the line
  // shows the amount the manager computed from them, 0.
  EXPECT_TRUE(log.Contains("TownManager::InitBuildings() fTimeSinceLastVisit 120 Interval 60 Max 3 => Amount 0"));
  EXPECT_EQ(Run("town.RespawnBuildings(town)"), "");
}

TEST_F(TownScriptTest, ArgumentErrors) {
  TownEntity* town = MakeTown("TownEntity", "town");
  SetGlobalObject("other", Vision::Game.CreateEntity("BaseEntity", VisVector_cl(0, 0, 0)));
  const char* kTown = "Expected native object of type TownEntity*";
  const struct {
    const char* code;
    std::string error;
  } cases[] = {
      {"town.IsAccessible(other)", ArgError(1, "IsAccessible", kTown)},
      {"town.IsAccessible(nil)", ArgError(1, "IsAccessible", kTown)},
      {"town.SetAccessible(town, 1)", ArgError(3, "SetAccessible", "Expected bool")},
      {"town.ChangeScript(town, 5)", ArgError(3, "ChangeScript", "Expected const char*")},
      {"town.ChangeScript(town)", ArgError(3, "ChangeScript", "Expected const char*")},
      {"town.InitBuildings(town, 'soon')", ArgError(3, "InitBuildings", "Expected float")},
      {"town.RespawnBuildings(other)", ArgError(1, "RespawnBuildings", kTown)},
  };
  // Run is called a second time in the failure message, only to print the output that did not
  // match.
  for (const auto& c : cases) EXPECT_NE(Run(c.code).find(c.error), std::string::npos) << c.code << ": " << Run(c.code);
  // None of the failed calls changed the town: it stays accessible and keeps its script.
  EXPECT_TRUE(town->IsAccessible());
  EXPECT_STREQ(town->GetScript().AsChar(), "scripts/Town.lua");
}

}  // namespace town_script
