// Sail settings by message and call, and what the ship hears of each.
#include "components/ShipSailComponent.h"

#include "core/ComponentMessages.h"
#include "support/ShipTestWorld.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the mode set first, the message passed to MessageFunction, the mode
// expected afterwards, and the single message id the ship should then have received.
struct SailOrder {
  SailMode start;
  int message;
  SailMode mode;
  int announced;  // 0: nothing
};

class ShipSailOrderTest : public ShipTestWorld, public ::testing::WithParamInterface<SailOrder> {};

TEST_P(ShipSailOrderTest, OrdersChangeTheModeAndAnnounceIt) {
  const SailOrder& c = GetParam();
  VisBaseEntity_cl* ship = Vision::Game.CreateEntity("ShipEntity", VisVector_cl(0, 0, 0));
  auto* sails = new ShipSailComponent();
  ASSERT_TRUE(ship->AddComponent(sails));
  sails->SetSailMode(c.start);
  // Listening starts only after the starting mode is set, so any announcement from that setup step
  // stays out of the log and only the order's own effect is checked.
  MessageRecorder* log = Listen(ship);
  // The order arrives as a bare message id with both parameters zero.
  sails->MessageFunction(c.message, 0, 0);
  EXPECT_EQ(sails->GetSailMode(), c.mode);
  // A zero in the row means the log must stay empty, not that message zero was sent.
  if (c.announced)
    EXPECT_EQ(log->ids, std::vector<int>{c.announced});
  else
    EXPECT_TRUE(log->ids.empty());
}

// The last row shows that a message which is not a sail order leaves the mode alone and announces
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Sails, ShipSailOrderTest,
    ::testing::Values(SailOrder{SAILMODE_NONE, VIS_MSG_USER_SHIP_INCSAILMODE, SAILMODE_BATTLE, VIS_MSG_USER_SHIP_BATTLESAILS},
                      SailOrder{SAILMODE_BATTLE, VIS_MSG_USER_SHIP_INCSAILMODE, SAILMODE_FULL, VIS_MSG_USER_SHIP_FULLSAILS},
                      // At the ends the mode stays, but the order is still announced.
                      SailOrder{SAILMODE_FULL, VIS_MSG_USER_SHIP_INCSAILMODE, SAILMODE_FULL, VIS_MSG_USER_SHIP_FULLSAILS},
                      SailOrder{SAILMODE_NONE, VIS_MSG_USER_SHIP_DECSAILMODE, SAILMODE_NONE, VIS_MSG_USER_SHIP_NOSAILS},
                      SailOrder{SAILMODE_FULL, VIS_MSG_USER_SHIP_DECSAILMODE, SAILMODE_BATTLE, VIS_MSG_USER_SHIP_BATTLESAILS},
                      // Setting a mode is announced only when it changes.
                      SailOrder{SAILMODE_BATTLE, VIS_MSG_USER_SHIP_BATTLESAILS, SAILMODE_BATTLE, 0},
                      SailOrder{SAILMODE_NONE, VIS_MSG_USER_SHIP_BATTLESAILS, SAILMODE_BATTLE, VIS_MSG_USER_SHIP_BATTLESAILS},
                      SailOrder{SAILMODE_FULL, VIS_MSG_USER_SHIP_NOSAILS, SAILMODE_NONE, VIS_MSG_USER_SHIP_NOSAILS},
                      SailOrder{SAILMODE_BATTLE, VIS_MSG_USER_SHIP_TURNLEFT, SAILMODE_BATTLE, 0}));

// With no owner there is no ship to hear anything, so only the mode itself is checked.
TEST_F(ShipTestWorld, SailComponentWithoutOwnerChangesSilentlyAndRefusesOtherOwnersAndModes) {
  ShipSailComponent sails;
  sails.IncSailMode();
  sails.IncSailMode();
  // Two increments end at full sail, the top of the three settings.
  EXPECT_EQ(sails.GetSailMode(), SAILMODE_FULL);
  // There is no fourth setting to take or to announce.
  sails.SetSailMode((SailMode)3);
  // An out-of-range value is refused by the restore path as well as by the setter, so the mode is
  // still full.
  sails.RestoreSailMode((SailMode)-1);
  EXPECT_EQ(sails.GetSailMode(), SAILMODE_FULL);

  // An entity of the plain engine class is refused with 0 and the reason text below.
  VisBaseEntity_cl* plain = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0));
  VString reason;
  EXPECT_EQ(sails.CanAttachToObject(plain, reason), 0);
  EXPECT_EQ(reason, "Component can only be added to instances of ShipEntity or derived classes.");
}

}  // namespace
