// What mission scripts and the game's scripts reach: the "BaseMissionProto" class
// on a mission object and the "MissionManager" table.
#include "code/Missions/MissionFixture.h"

#include "core/BaseEntity.h"

#include "engine/core/VScriptManager.h"

#include <climits>

namespace {

// Fixture that opens mission 1 before each test and hands it to Lua as the global "mission"; L
// keeps the master state so tests can publish more globals the same way.
class MissionScriptTest : public MissionTest {
 protected:
  // The order matters: catalogues are loaded before OpenNextMission(1), and Ongoing(1) is read
  // only after that call. The ASSERT_NE ends SetUp before a null mission could be pushed, and
  // gtest then skips the test body.
  void SetUp() override {
    MissionTest::SetUp();
    LoadCatalogues();
    Missions().OpenNextMission(1);
    mission = Ongoing(1);
    ASSERT_NE(mission, nullptr);
    L = Vision::GetScriptManager()->GetMasterState();
    // The proxy goes onto the Lua stack, and lua_setglobal pops it into the name "mission".
    LUA_PushObjectProxy(L, mission);
    lua_setglobal(L, "mission");
  }
  // Returns RunString's result, so a script that raises an error comes back false; the tests then
  // read the captured log for the message.
  bool Run(const char* code) { return Vision::GetScriptManager()->RunString(code); }

  BaseMissionProto* mission = nullptr;
  lua_State* L = nullptr;
};

TEST_F(MissionScriptTest, ScriptsFinishTheirMissionAndSetItsProperties) {
  // The property is named by its string, and the write reaches the C++ flag read by
  // IsInConversation.
  ASSERT_TRUE(Run("mission:SetProperty('m_bIsInConversation', true)"));
  EXPECT_TRUE(mission->IsInConversation());
  // Reading a property the mission does not have gives nil rather than raising an error.
  ASSERT_TRUE(Run("assert(mission:GetProperty('m_bIsInConversation') == true);"
                  "assert(mission:GetProperty('m_bNoSuchFlag') == nil)"));

  ASSERT_TRUE(Run("mission:SetFailed(true)"));
  EXPECT_TRUE(mission->IsFailed());
  ASSERT_TRUE(Run("mission:SetCompleted(true)"));
  EXPECT_TRUE(mission->IsCompleted());

  // Errors leave the mission as it was.
  struct Bad {
    const char* code;
    const char* message;
  };
  // The four failures are an unknown property, a non-bool value, a non-bool argument, and a dot
  // call that passes 42 as self.
  const Bad bad[] = {
      {"mission:SetProperty('m_bNoSuchFlag', true)",
       "Attempted to assign a value to non-existent entity property 'm_bNoSuchFlag'."},
      {"mission:SetProperty('m_bTrackThis', 3)", "Expected bool"},
      {"mission:SetCompleted(1)", "Expected bool"},
      {"mission.SetCompleted(42, true)", "Expected native object of type BaseMissionProto*"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.code);
    // Clearing the log first makes the count cover only this call, so each message must appear
    // exactly once.
    log.Clear();
    EXPECT_FALSE(Run(b.code));
    EXPECT_EQ(log.Matching(b.message).size(), 1u);
  }
  // The rejected write of 3 to m_bTrackThis has left IsTracked false.
  EXPECT_FALSE(mission->IsTracked());
}

TEST_F(MissionScriptTest, OnlyTheTrackedMissionMarksItsTargetsButAnyEndsThem) {
  RadarManager* radar = RadarManager::GetInstance();
  // A plain entity at (5, 6, 0), published to Lua as the global "ship".
  BaseEntity* ship = static_cast<BaseEntity*>(Vision::Game.CreateEntity("BaseEntity", VisVector_cl(5, 6, 0)));
  LUA_PushObjectProxy(L, ship);
  lua_setglobal(L, "ship");

  // Tracking is still off at this point, so neither call adds a radar marker.
  ASSERT_TRUE(Run("mission:Track(ship); mission:TrackPosition(Vector(1, 2, 3))"));
  EXPECT_EQ(radar->GetNumMarkers(), 0);

  mission->SetTracking(true);
  // Only two markers result. Track(ship) adds a TRACK_TARGET marker. Track(mission) and Track(7)
  // add none, and the second identical position adds nothing.
  ASSERT_TRUE(Run("mission:Track(ship); mission:Track(mission); mission:Track(7);"
                  "mission:TrackPosition(Vector(1, 2, 3)); mission:TrackPosition(Vector(1, 2, 3))"));
  ASSERT_EQ(radar->GetNumMarkers(), 2);
  EXPECT_EQ(radar->GetMarker(0)->entity, ship);
  EXPECT_EQ(radar->GetMarker(0)->kind, TRACK_TARGET);
  EXPECT_EQ(radar->GetMarker(1)->entity, nullptr);

  // The End calls are run after tracking is switched off, and they still remove both markers.
  mission->SetTracking(false);
  ASSERT_TRUE(Run("mission:EndTrack(ship); mission:EndTrackPosition(Vector(1, 2, 3))"));
  EXPECT_EQ(radar->GetNumMarkers(), 0);
  log.Clear();
  // A number where a vector is expected fails the script with a type message.
  EXPECT_FALSE(Run("mission:TrackPosition(5)"));
  EXPECT_TRUE(log.Contains("Expected VisVector_cl"));
  // Removing the ship keeps it from reaching later tests.
  Vision::Game.RemoveAllEntities();
}

TEST_F(MissionScriptTest, TheMissionManagerTable) {
  // Mission 1 counts as accepted and ongoing because SetUp opened it. Id 99 reports completed as
  // true.
  ASSERT_TRUE(Run("assert(MissionManager.IsAccepted(1) and MissionManager.IsMissionOngoing(1));"
                  "assert(MissionManager.IsCompleted(1) == false and MissionManager.IsCompleted(99) == true)"));

  // Only AddMission(20) changes the ongoing list; opening faction mission 11 leaves it at {1, 20}.
  ASSERT_TRUE(Run("MissionManager.AddMission(20); MissionManager.OpenFactionMissionById(11)"));
  EXPECT_EQ(OngoingIds(), (std::vector<int>{1, 20}));

  // The summary is capped at 300 from above only.
  Missions().ResetReputationSummary();
  ASSERT_TRUE(Run("MissionManager.AddSummaryOfMissionReputation(500)"));
  EXPECT_EQ(Missions().GetSummaryOfMissionReputation(), 300);
  Missions().ResetReputationSummary();
  ASSERT_TRUE(Run("MissionManager.AddSummaryOfMissionReputation(-50);"
                  "assert(MissionManager.GetSummaryOfMissionReputation() == -50)"));
  // Sums stop at the ends of the int range rather than wrap round.
  Missions().ResetReputationSummary();
  // The true sum would be -4294967294. It stops at INT_MIN (-2147483648), so adding 2147483647
  // afterwards gives -1.
  ASSERT_TRUE(Run("MissionManager.AddSummaryOfMissionReputation(-2147483647);"
                  "MissionManager.AddSummaryOfMissionReputation(-2147483647)"));
  EXPECT_EQ(Missions().GetSummaryOfMissionReputation(), INT_MIN);
  ASSERT_TRUE(Run("MissionManager.AddSummaryOfMissionReputation(2147483647)"));
  EXPECT_EQ(Missions().GetSummaryOfMissionReputation(), -1);

  // The field is set directly, without a script. With an argument of 1 the query answers false
  // even so.
  mission->m_bIsInConversation = 1;
  ASSERT_TRUE(Run("assert(MissionManager.IsAnyMissionInConversation() == true);"
                  "assert(MissionManager.IsAnyMissionInConversation(1) == false)"));

  log.Clear();
  // A string id is rejected with "Expected int", and the ongoing list stays {1, 20}.
  EXPECT_FALSE(Run("MissionManager.AddMission('two')"));
  EXPECT_TRUE(log.Contains("Expected int"));
  EXPECT_EQ(OngoingIds(), (std::vector<int>{1, 20}));
}

}  // namespace
