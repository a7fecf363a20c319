// The ship record: its saved block of version 12 and the older versions it still
// reads, the special-weapon selection, upgrades and the copy for bought ships.
#include "entities/ShipStats.h"

#include "entities/UpgradeEntity.h"
#include "entities/UpgradeEntityTemplate.h"
#include "Managers/SaveGameManager.h"
#include "support/ArchiveRoundTrip.h"

#include "engine/Vision.h"

#include <gtest/gtest.h>

using namespace archive_test;

namespace {

// Entities are removed after each test because AddUpgrade creates upgrade entities. The save-game
// instance is cleaned as well.
class ShipStatsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Vision::Game.RemoveAllEntities();
    SaveGameManagerProto::CleanInstance();
  }
};

// The same lambda serves for writing and for reading, since SerializeX is called on whichever
// archive it is given.
auto SaveStats = [](ShipStats& s, VArchive& ar) { s.SerializeX(ar); };

// A hit-point block of version 2.
void HitpointsBlock(ByteWriter& w, int armor, int current, int maxArmor, int maximum) {
  // Each hit-point block has its own start tag, version byte and end tag around armour, current,
  // maximum armour and maximum, in that order.
  w.Str("ARCH").U8(2).I32(armor).I32(current).I32(maxArmor).I32(maximum).Str("EOA");
}

// The fields every version from 2 on carries, as a fixture writes them.
ByteWriter BlockUpToStream(int version) {
  ByteWriter w;
  // The version byte follows the tag. The caller appends the fields its version adds and the
  // closing "EOA".
  w.Str("ARCH").U8((uint8_t)version);
  // Name, script, location and icon, in that order.
  w.Str("Sea Wolf").Str("scripts\\Ships\\TestSloop.lua").Str("Tortuga").Str("icon_wolf");
  w.I32(4).I32(2);
  // The first block is the hull and the second the sails; the version-six test reads a sails
  // maximum of 100 from the second.
  HitpointsBlock(w, 5, 120, 50, 200);
  HitpointsBlock(w, 3, 80, 40, 100);
  w.U8(1).I64(77).I32(7);                                 // player flag, unique id, current special weapon
  w.F32(10).F32(20).F32(0).F32(1).F32(90).F32(0).F32(0).F32(1);  // saved position and orientation
  w.F32(1.5f).F32(2.0f).F32(0.5f).F32(1.25f).F32(0.75f);  // the five multipliers
  w.I32(2).I32(11).I32(12);                               // number list
  w.I32(0);                                               // upgrades
  // The stream count ends the part every version shares.
  w.I32(0);                                               // no component stream
  return w;
}

TEST_F(ShipStatsTest, FreshRecordTracksNoHitPointsAndHasTheDefaults) {
  ShipStats stats;
  // A maximum of -1 means the value is not tracked.
  EXPECT_EQ(stats.GetHull().GetMaximum(), -1);
  EXPECT_EQ(stats.GetSails().GetMaximum(), -1);
  EXPECT_FLOAT_EQ(stats.GetBoardingTime(), -1.0f);
  EXPECT_EQ(stats.GetLevel(), 3);
  EXPECT_EQ(stats.GetPrice(), 100);
  EXPECT_EQ(stats.GetSellValue(), 50);
  EXPECT_EQ(stats.GetMaxLootAmount(), 1);
  EXPECT_EQ(stats.CanCapture(), 1);
}

TEST_F(ShipStatsTest, CurrentBlockRoundTripsEveryField) {
  ShipStats original;
  original.SetShipName("Sea Wolf");
  original.SetScript("scripts\\Ships\\TestSloop.lua");
  original.SetLocation("Tortuga");
  original.SetShipIcon("icon_wolf");
  original.SetShipNation(4);
  original.ChangeColorScheme(2);
  original.GetHull().SetMaximum(200);
  original.GetHull().SetCurrent(150);
  original.GetSails().SetMaximum(100);
  original.SetPlayerShip(true);
  original.SetUniqueID(0x123456789LL);
  original.AddSpecialWeapon(4);
  original.AddSpecialWeapon(7);
  original.SetCurrentSpecialWeapon(7);
  original.SetSavedPosition(VisVector_cl(1, 2, 3));
  original.SetSavedOrientation(VisVector_cl(45, 0, 0));
  original.SetSpeedMultiplier(1.2f);
  original.SetReloadFactor(0.8f);
  original.GetNumberList() = {3, 1, 4};
  // The upgrade is added through its template, and the copy must bring back its icon.
  UpgradeEntityTemplate* upgrade = new UpgradeEntityTemplate();
  upgrade->m_sName = "str_UPGRADE_HULL";
  upgrade->m_sIcon = "hull.png";
  original.AddUpgrade(upgrade);
  // The component stream holds 10 bytes, and the copy must bring it back with the same size.
  VSmartPtr<SerializableStream> stream = new SerializableStream("<ShipStream>");
  IVFileOutStream* out = stream->Create("<ShipArchive>");
  out->Write("components", 10);
  out->Close();
  original.SetComponentStream(stream);
  original.SetBoardingTime(4.5f);
  original.SetMortarDamage(30.0f);
  original.SetToughnessRating(0.7f);
  original.SetPrice(900);
  original.SetLevel(5);
  original.SetMinLootAmount(2);
  original.SetMaxLootAmount(6);
  original.SetUnlockPrice(300);
  original.SetFlagTexture("flags\\skull.dds");
  original.SetCanCapture(0);

  ShipStats copy;
  Bytes written;
  ASSERT_TRUE(RoundTrip(original, copy, SaveStats, SaveStats, &written));
  EXPECT_EQ(written[8], 12);  // after "ARCH" as an archive string
  EXPECT_EQ(copy.GetLocation(), "Tortuga");
  EXPECT_EQ(copy.GetHull().GetCurrent(), 150);
  EXPECT_EQ(copy.GetUniqueID(), 0x123456789LL);
  EXPECT_EQ(copy.GetSpecialWeapons(), (std::vector<int>{4, 7}));
  EXPECT_EQ(copy.GetNumberList(), (std::vector<int>{3, 1, 4}));
  ASSERT_EQ(copy.GetPlayerUpgradeCount(), 1);
  EXPECT_EQ(copy.GetUpgrade(0)->m_sIcon, "hull.png");
  ASSERT_NE(copy.GetComponentStream(), nullptr);
  EXPECT_EQ(copy.GetComponentStream()->GetMemoryStream()->GetSize(), 10);
  EXPECT_EQ(copy.GetFlagTexture(), "flags\\skull.dds");
  EXPECT_EQ(copy.CanCapture(), 0);
}

TEST_F(ShipStatsTest, VersionSixBlockKeepsTheDefaultsOfLaterFields) {
  // The numbers in brackets are the versions that add each group: boarding time from 3, damages
  // from 4, ratings from 5, and price and sell value from 6.
  ByteWriter w = BlockUpToStream(6);
  w.F32(3.0f);                                           // boarding time (3)
  w.F32(11).F32(12).F32(13).F32(14).F32(15);             // damages (4)
  w.F32(0.1f).F32(0.2f).F32(0.3f).F32(0.4f);             // ratings (5)
  w.I32(500).I32(250);                                   // price, sell value (6)
  w.Str("EOA");

  ShipStats stats;
  ASSERT_TRUE(LoadBytes(w, [&](VArchive& ar) { stats.SerializeX(ar); }));
  EXPECT_EQ(stats.GetShipName(), "Sea Wolf");
  EXPECT_EQ(stats.GetSails().GetMaximum(), 100);
  EXPECT_EQ(stats.GetNumberList(), (std::vector<int>{11, 12}));
  // 0.75 is the fifth multiplier and 15 the fifth damage, so each group is read at its own place.
  EXPECT_FLOAT_EQ(stats.GetReloadFactor(), 0.75f);
  EXPECT_FLOAT_EQ(stats.GetMirvDamage(), 15.0f);
  EXPECT_EQ(stats.GetSellValue(), 250);
  // The list of special weapons came later: the selected one stands for it.
  EXPECT_EQ(stats.GetSpecialWeapons(), std::vector<int>{7});
  // Fields added after version 6 keep the fresh record's values.
  EXPECT_EQ(stats.GetLevel(), 3);
  EXPECT_EQ(stats.GetMinLootAmount(), 0);
  EXPECT_EQ(stats.GetMaxLootAmount(), 1);
  EXPECT_EQ(stats.GetUnlockPrice(), 0);
  EXPECT_TRUE(stats.GetFlagTexture().IsEmpty());
  EXPECT_EQ(stats.CanCapture(), 1);
}

TEST_F(ShipStatsTest, VersionTwoBlockReadsTheCoreOnly) {
  // Version 2 stops after the stream count, so boarding time, damages and price keep their
  // defaults.
  ByteWriter w = BlockUpToStream(2);
  w.Str("EOA");
  ShipStats stats;
  ASSERT_TRUE(LoadBytes(w, [&](VArchive& ar) { stats.SerializeX(ar); }));
  // The unique id 77 and the player flag come from the shared part.
  EXPECT_EQ(stats.GetUniqueID(), 77);
  EXPECT_TRUE(stats.IsPlayerShip());
  EXPECT_FLOAT_EQ(stats.GetBoardingTime(), -1.0f);
  EXPECT_FLOAT_EQ(stats.GetCannonBallDamage(), 1.0f);
  EXPECT_EQ(stats.GetPrice(), 100);
}

TEST_F(ShipStatsTest, BlockWithoutStartTagOrWithHostileCountChangesNothingAndFails) {
  ShipStats stats;
  ByteWriter wrongTag;
  // Only a wrong tag and a version are written. The read stops at the tag, so the name stays
  // empty.
  wrongTag.Str("ARCX").U8(12);
  ReadArchive first(wrongTag);
  stats.SerializeX(*first);
  EXPECT_TRUE(stats.GetShipName().IsEmpty());

  ByteWriter hostile;
  hostile.Str("ARCH").U8(12).Str("Wolf").Str("").Str("").Str("").I32(0).I32(0);
  HitpointsBlock(hostile, 5, 10, 50, 10);
  HitpointsBlock(hostile, 5, 10, 50, 10);
  hostile.U8(0).I64(1).I32(0);
  // Thirteen floats: eight for the saved position and orientation and five for the multipliers, so
  // the next int is the number list count.
  for (int i = 0; i < 13; ++i) hostile.F32(0);
  hostile.I32(0x7fffffff);  // number list count far beyond the bytes left
  ReadArchive second(hostile);
  stats.SerializeX(*second);
  // The count cannot be met by the bytes left, so the archive reports an error and the list stays
  // empty.
  EXPECT_FALSE(second->IsOK());
  EXPECT_TRUE(stats.GetNumberList().empty());
}

TEST_F(ShipStatsTest, SpecialWeaponSelectionWrapsBothWays) {
  ShipStats empty;
  // With an empty list, Next and Prev leave the selection at 9.
  empty.SetCurrentSpecialWeapon(9);
  empty.NextSpecialWeapon();
  empty.PrevSpecialWeapon();
  EXPECT_EQ(empty.GetCurrentSpecialWeapon(), 9);  // an empty list selects nothing

  ShipStats stats;
  EXPECT_TRUE(stats.AddSpecialWeapon(4));
  // Adding a weapon already held returns false and leaves the list as it was.
  EXPECT_FALSE(stats.AddSpecialWeapon(4));
  stats.AddSpecialWeapon(5);
  stats.AddSpecialWeapon(6);
  EXPECT_EQ(stats.GetSpecialWeapons(), (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(stats.GetCurrentSpecialWeapon(), 0);  // adding does not select

  // Two steps from index 0 reach index 2. A third wraps to 0, and a step back wraps to 2 again.
  stats.NextSpecialWeapon();
  stats.NextSpecialWeapon();
  EXPECT_EQ(stats.GetCurrentSpecialIndex(), 2);
  EXPECT_EQ(stats.GetCurrentSpecialWeapon(), 6);
  stats.NextSpecialWeapon();
  EXPECT_EQ(stats.GetCurrentSpecialIndex(), 0);
  EXPECT_EQ(stats.GetCurrentSpecialWeapon(), 4);
  stats.PrevSpecialWeapon();
  EXPECT_EQ(stats.GetCurrentSpecialIndex(), 2);
  EXPECT_EQ(stats.GetCurrentSpecialWeapon(), 6);
}

TEST_F(ShipStatsTest, AnUpgradeIsBoughtOnceByName) {
  ShipStats stats;
  UpgradeEntityTemplate* first = new UpgradeEntityTemplate();
  first->m_sName = "str_UPGRADE_SAILS";
  // GetUpgradeByName later returns this same template pointer.
  stats.AddUpgrade(first);
  ASSERT_EQ(stats.GetPlayerUpgradeCount(), 1);
  // Buying made an upgrade entity and took it out of the world again.
  int upgrades = 0;
  for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
    if (e && e->IsOfType(UpgradeEntity::GetClassTypeId())) {
      ++upgrades;
      EXPECT_TRUE(e->IsMarkedRemoved());
    }
  EXPECT_EQ(upgrades, 1);

  // This template lives on the stack. Its name is already bought, so the record refuses it and
  // never holds its address; GetUpgrade(1) returning null shows that.
  UpgradeEntityTemplate second;
  second.m_sName = "str_UPGRADE_SAILS";
  stats.AddUpgrade(&second);
  EXPECT_EQ(stats.GetPlayerUpgradeCount(), 1);
  EXPECT_EQ(stats.GetUpgradeByName("str_UPGRADE_SAILS"), first);
  EXPECT_EQ(stats.GetUpgrade(1), nullptr);

  // No template buys nothing; one of another class makes an entity that cannot be
  // bought, which goes again at once.
  stats.AddUpgrade(nullptr);
  EXPECT_EQ(stats.GetPlayerUpgradeCount(), 1);
  UpgradeEntityTemplate* odd = new UpgradeEntityTemplate();
  odd->m_sClassName = "VisBaseEntity_cl";
  odd->m_sKey = "Odd";
  odd->m_sName = "str_UPGRADE_ODD";
  stats.AddUpgrade(odd);
  // Counts entities with the key "Odd": exactly one was made, and it is already marked removed.
  int odds = 0;
  for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
    if (e && e->HasObjectKey("Odd")) {
      ++odds;
      EXPECT_TRUE(e->IsMarkedRemoved());
    }
  EXPECT_EQ(odds, 1);
}

TEST_F(ShipStatsTest, AnUpgradeTemplateGivesItsScriptAndTextsToUpgradeEntitiesOnly) {
  UpgradeEntityTemplate stored;
  stored.m_sUpgradeScriptFile = "scripts\\Upgrades\\Sails.lua";
  stored.m_sScreenName = "Better sails";
  stored.m_sType = "Sails";
  stored.m_sName = "str_UPGRADE_SAILS";
  stored.m_sDescription = "str_UPGRADE_SAILS_DESC";
  stored.m_sImage = "upgrade_sails";
  stored.m_sIcon = "icon_sails";
  auto* upgrade = static_cast<UpgradeEntity*>(Vision::Game.CreateEntity("UpgradeEntity", VisVector_cl(0, 0, 0)));
  // Copies the script file, screen name, type, name, description, image and icon onto the upgrade
  // entity.
  stored.ApplyToEntity(upgrade);
  EXPECT_EQ(upgrade->m_sUpgradeScriptFile, "scripts\\Upgrades\\Sails.lua");
  EXPECT_STREQ(upgrade->GetScreenName(), "Better sails");
  EXPECT_EQ(upgrade->m_sType, "Sails");
  EXPECT_EQ(upgrade->m_sName, "str_UPGRADE_SAILS");
  EXPECT_EQ(upgrade->m_sDescription, "str_UPGRADE_SAILS_DESC");
  EXPECT_EQ(upgrade->m_sImage, "upgrade_sails");
  EXPECT_EQ(upgrade->m_sIcon, "icon_sails");

  // Any other entity is left as it was.
  VisBaseEntity_cl* other = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(1, 2, 3));
  other->SetEntityKey("Plain");
  // Applied to a plain entity, nothing changes, and its key is the check.
  stored.ApplyToEntity(other);
  EXPECT_STREQ(other->GetEntityKey(), "Plain");
}

TEST_F(ShipStatsTest, CopyForABoughtShipLeavesDamagesLootAndUpgradesBehind) {
  ShipStats offer;
  offer.SetShipName("Galleon");
  offer.GetHull().SetMaximum(400);
  offer.SetSpeedMultiplier(1.3f);
  offer.AddSpecialWeapon(5);
  offer.SetCannonBallDamage(9.0f);
  offer.SetMaxLootAmount(8);
  offer.SetCanCapture(0);
  VSmartPtr<SerializableStream> stream = new SerializableStream("<ShipStream>");
  offer.SetComponentStream(stream);
  UpgradeEntityTemplate* upgrade = new UpgradeEntityTemplate();
  upgrade->m_sName = "str_UPGRADE_CANNONS";
  offer.AddUpgrade(upgrade);

  ShipStats bought;
  // The name, hit points, multipliers, special weapons and component stream come across. The
  // stream pointer is shared, not copied.
  bought.CopyFrom(offer);
  EXPECT_EQ(bought.GetShipName(), "Galleon");
  EXPECT_EQ(bought.GetHull().GetMaximum(), 400);
  EXPECT_FLOAT_EQ(bought.GetSpeedMultiplier(), 1.3f);
  EXPECT_EQ(bought.GetSpecialWeapons(), std::vector<int>{5});
  EXPECT_EQ(bought.GetComponentStream(), stream.GetPtr());  // shared
  // Damage, loot, capture and upgrades go back to the defaults: 1.0, 1, 1 and none.
  EXPECT_FLOAT_EQ(bought.GetCannonBallDamage(), 1.0f);
  EXPECT_EQ(bought.GetMaxLootAmount(), 1);
  EXPECT_EQ(bought.CanCapture(), 1);
  EXPECT_EQ(bought.GetPlayerUpgradeCount(), 0);
}

}  // namespace
