// The mission manager: catalogues and lookups, starting missions, the per-frame
// pass that closes completed and failed missions, tracking, rewards and the
// summary of mission reputation, as the game and its scripts drive them.
#include "code/Missions/MissionFixture.h"

#include "Managers/RadarManager.h"
#include "gui/GUIManager.h"

#include "engine/core/VScriptManager.h"

namespace {

// The story script has four rows. The row with id 0 is dropped, leaving three, and a lookup of id
// 0 answers with a row whose id is -1.
TEST_F(MissionTest, CataloguesSkipIdZeroAndLookupsAnswerWithTheEmptyRow) {
  LoadCatalogues();
  ASSERT_EQ(Missions().GetStoryMissions().size(), 3u);
  EXPECT_FALSE(Missions().StoryMissionByIdExists(0));
  EXPECT_EQ(Missions().GetStoryMissionById(0).id, -1);
  // The faction reward is read straight from the row's seventh field.
  EXPECT_FLOAT_EQ(Missions().GetFactionMissionById(11).reputationReward, -0.5f);

  // An id no catalogue holds cannot be started and counts as completed.
  Missions().OpenNextMission(0);
  // Neither id 0 nor an id that no catalogue holds starts anything. IsMissionCompleted answers
  // true for 99 but false for 1, which is catalogued and not yet done.
  Missions().OpenNextMission(99);
  EXPECT_TRUE(Missions().GetOngoingMissions().empty());
  EXPECT_TRUE(Missions().IsMissionCompleted(99));
  EXPECT_FALSE(Missions().IsMissionCompleted(1));

  // Each kind of row gets its own kind of mission object running the row's script.
  Missions().OpenNextMission(2);
  Missions().OpenNextMission(10);
  Missions().OpenNextMission(20);
  // Opening an id that is already ongoing adds no second row.
  Missions().OpenNextMission(10);  // ongoing already
  EXPECT_EQ(OngoingIds(), (std::vector<int>{2, 10, 20}));
  EXPECT_TRUE(Ongoing(2)->IsExactType(StoryLineMissionProto::GetClassTypeId()));
  EXPECT_TRUE(Ongoing(10)->IsExactType(FactionMissionProto::GetClassTypeId()));
  EXPECT_TRUE(Ongoing(20)->IsExactType(SideQuestProto::GetClassTypeId()));
  ASSERT_NE(Ongoing(10)->GetScriptInstance(), nullptr);
  // The script file is the row's sixth field.
  EXPECT_STREQ(Ongoing(10)->GetScriptInstance()->GetFileName(), "scripts/Missions/m10.lua");
  EXPECT_EQ(Missions().GetOngoingStoryMission().id, 2);
  EXPECT_EQ(Missions().GetOngoingFactionMissions().size(), 1u);
  EXPECT_EQ(Missions().GetOngoingSideQuests().size(), 1u);

  // Open lists leave out ongoing rows; the mansion's list keeps them.
  std::vector<int> open;
  // Rows 1 and 2 are open in the script and row 3 is closed. Row 2 is ongoing, so only row 1 is
  // listed.
  for (const MissionData& row : Missions().GetOpenStoryMissions()) open.push_back(row.id);
  EXPECT_EQ(open, std::vector<int>{1});
  // Opening the closed row 3 brings the open story list to two rows.
  Missions().OpenStoryMissionById(3);
  EXPECT_EQ(Missions().GetOpenStoryMissions().size(), 2u);
  // Nation 1's only faction mission, 10, is ongoing. It is missing from the open list but counted
  // in the open-and-ongoing list. Nation 2's mission 11 is still open.
  EXPECT_TRUE(Missions().GetOpenFactionMissions(1).empty());
  EXPECT_EQ(Missions().GetOpenAndOngoingFactionMissions(1).size(), 1u);
  EXPECT_EQ(Missions().GetOpenFactionMissions(2).size(), 1u);
}

TEST_F(MissionTest, AMissingCatalogueScriptIsNamedInTheLog) {
  // Only the scratch folder, which holds the missions script but no catalogue.
  Vision::File.RemoveAllDataDirectories();
  Vision::File.AddDataDirectory(m_dir.c_str());
  // The three catalogue scripts are each named once, the story catalogue first.
  log.Clear();
  Missions().InitializeMissions();
  const std::vector<std::string> said = log.Matching("MissionManager: the catalogue script");
  ASSERT_EQ(said.size(), 3u);
  EXPECT_NE(said[0].find("StoryLineMissions.lua\" could not be loaded"), std::string::npos) << said[0];
  // The rows come from MissionsScript.lua in the scratch folder, so the story rows are loaded
  // regardless.
  Missions().LoadStoryMissions();
  EXPECT_EQ(Missions().GetStoryMissions().size(), 3u) << "the missions script still gives its rows";
}

TEST_F(MissionTest, OfTwoNeighbouringCompletionsTheSecondClosesInTheNextFrame) {
  LoadCatalogues();
  for (int id : {1, 2, 20}) Missions().OpenNextMission(id);
  Ongoing(1)->SetCompleted(1);
  Ongoing(2)->SetCompleted(1);
  log.Clear();

  // Only mission 1 closes in this frame, even though mission 2 is also completed. The missions
  // script's UpdateMissions prints once for that closing.
  Missions().Update();
  EXPECT_EQ(OngoingIds(), (std::vector<int>{2, 20}));
  EXPECT_EQ(log.Matching("Lua: UpdateMissions").size(), 1u);
  // A closed mission's row is marked completed and no longer open.
  const MissionData one = Missions().GetStoryMissionById(1);
  EXPECT_TRUE(one.completed);
  EXPECT_FALSE(one.open);

  // Mission 2 closes one frame later, and UpdateMissions prints a second time.
  Missions().Update();
  EXPECT_EQ(OngoingIds(), std::vector<int>{20});
  EXPECT_EQ(log.Matching("Lua: UpdateMissions").size(), 2u);
  EXPECT_TRUE(Missions().IsMissionCompleted(2));
}

TEST_F(MissionTest, CompletedAndFailedInOneFrameCountsAsCompleted) {
  LoadCatalogues();
  Missions().OpenNextMission(20);
  Ongoing(20)->SetCompleted(1);
  Ongoing(20)->SetFailed(true);
  // With both flags set, the mission closes as completed.
  Missions().Update();
  EXPECT_TRUE(Missions().GetOngoingMissions().empty());
  EXPECT_TRUE(Missions().GetSideQuestById(20).completed);
}

// A faction mission id with the nation's reputation before and after its reward.
struct RewardCase {
  int id;
  float before;
  float after;
};

class FactionRewardTest : public MissionTest, public ::testing::WithParamInterface<RewardCase> {};

// The reward is added and the result clamped to 0..1. For example, 0.8 + 0.4 = 1.2 becomes 1.0,
// 0.1 - 0.5 = -0.4 becomes 0.0, and 0.75 - 0.5 stays 0.25.
TEST_P(FactionRewardTest, ClampsTheReputationAndOpensTheMansion) {
  const RewardCase& c = GetParam();
  LoadCatalogues();
  const MissionData row = Missions().GetFactionMissionById(c.id);
  Nation* nation = GameManager::GetInstance()->GetNation((unsigned)row.nation);
  ASSERT_NE(nation, nullptr);
  nation->SetReputation(c.before);
  // The mansion is closed first, so the test can see the completion open it.
  nation->SetMansionAccessible(false);

  Missions().OpenNextMission(c.id);
  Ongoing(c.id)->SetCompleted(1);
  Missions().Update();
  EXPECT_FLOAT_EQ(nation->GetReputation(), c.after);
  EXPECT_TRUE(nation->GetMansionAccessible());
  EXPECT_TRUE(Missions().GetFactionMissionById(c.id).completed);
  EXPECT_TRUE(Missions().GetOpenAndOngoingFactionMissions(row.nation).empty());
}

INSTANTIATE_TEST_SUITE_P(Rewards, FactionRewardTest,
                         ::testing::Values(RewardCase{10, 0.8f, 1.0f}, RewardCase{11, 0.1f, 0.0f},
                                           RewardCase{11, 0.75f, 0.25f}));

TEST_F(MissionTest, AFailedMissionStaysOpenAndCanBeStartedAgain) {
  LoadCatalogues();
  Nation* corsairs = GameManager::GetInstance()->GetNation(1);
  corsairs->SetMansionAccessible(false);
  corsairs->SetReputation(0.5f);
  Missions().OpenNextMission(10);
  Ongoing(10)->SetFailed(true);
  log.Clear();

  // A failure opens the mansion but leaves the reputation at 0.5 and does not run UpdateMissions.
  // The row stays open and not completed.
  Missions().Update();
  EXPECT_TRUE(Missions().GetOngoingMissions().empty());
  EXPECT_TRUE(corsairs->GetMansionAccessible());
  EXPECT_FLOAT_EQ(corsairs->GetReputation(), 0.5f);
  EXPECT_FALSE(log.Contains("Lua: UpdateMissions"));
  const MissionData row = Missions().GetFactionMissionById(10);
  EXPECT_TRUE(row.open);
  EXPECT_FALSE(row.completed);
  EXPECT_FALSE(Missions().IsMissionCompleted(10));

  // Starting mission 10 again gives a mission whose failed flag is clear.
  Missions().OpenNextMission(10);
  ASSERT_NE(Ongoing(10), nullptr);
  EXPECT_FALSE(Ongoing(10)->IsFailed());
}

TEST_F(MissionTest, AFactionMissionOfANationGoneFromTheTableStillCloses) {
  LoadCatalogues();
  Missions().OpenNextMission(10);
  Missions().OpenNextMission(11);
  GameManager* game = GameManager::GetInstance();
  game->ResetNations();
  game->AddNation(new Nation(0, "Neutral"));
  ASSERT_EQ(game->GetNation(1), nullptr);
  Ongoing(10)->SetCompleted(1);
  Ongoing(11)->SetFailed(true);
  // Missions 10 and 11 are neighbours in the ongoing list, so the second one closes in the second
  // frame. Neither closing needs nation 1, which is gone from the table.
  Missions().Update();
  Missions().Update();
  EXPECT_TRUE(Missions().GetOngoingMissions().empty());
  EXPECT_TRUE(Missions().GetFactionMissionById(10).completed);
  EXPECT_TRUE(Missions().GetFactionMissionById(11).open);
}

TEST_F(MissionTest, TheFirstOngoingMissionIsTrackedInTheFrameAfterItIsAdded) {
  LoadCatalogues();
  Missions().OpenNextMission(1);
  EXPECT_TRUE(TrackedIds().empty());
  log.Clear();
  // OpenNextMission tracks nothing by itself. The next Update tracks the first ongoing row and
  // calls its UpdateTracking in the same pass.
  Missions().Update();
  EXPECT_EQ(TrackedIds(), std::vector<int>{1});
  // The tracked data is the first element of the ongoing list itself, not a copy.
  EXPECT_EQ(Missions().GetTrackedMissionData(), &Missions().GetOngoingMissions()[0]);
  // Tracked anew, the mission is asked where its target is in the same pass.
  EXPECT_EQ(log.Matching("UpdateTracking"), std::vector<std::string>{"Lua: m1 UpdateTracking"});
  log.Clear();
  // A pass that finds a mission already tracked does not call UpdateTracking again.
  Missions().Update();
  EXPECT_TRUE(log.Matching("UpdateTracking").empty()) << "once";

  // A new mission clears every mark and the radar; the next pass tracks the first.
  RadarManager* radar = RadarManager::GetInstance();
  radar->Add(VisVector_cl(1, 2, 3));
  log.Clear();
  Missions().OpenNextMission(20);
  EXPECT_TRUE(TrackedIds().empty());
  EXPECT_EQ(Missions().GetTrackedMissionData(), nullptr);
  EXPECT_EQ(radar->GetNumMarkers(), 0);
  EXPECT_EQ(log.Matching("UpdateTracking").size(), 1u);  // the missions ongoing before it
  Missions().Update();
  EXPECT_EQ(TrackedIds(), std::vector<int>{1});
  EXPECT_EQ(log.Matching("UpdateTracking").size(), 2u);

  // TrackMission moves the tracking to 20. IsMissionTracked answers 1 or 0, and 0 for an id that
  // is not ongoing.
  Missions().TrackMission(20);
  EXPECT_EQ(TrackedIds(), std::vector<int>{20});
  EXPECT_EQ(Missions().IsMissionTracked(20), 1);
  EXPECT_EQ(Missions().IsMissionTracked(1), 0);
  EXPECT_EQ(Missions().IsMissionTracked(99), 0);

  // After a load only the tracked mission hears of the tracking.
  log.Clear();
  Missions().ResetTrackingOnLoadGame();
  EXPECT_EQ(log.Matching("UpdateTracking"), std::vector<std::string>{"Lua: m20 UpdateTracking"});

  // Tracking an id that is not ongoing leaves nothing tracked.
  Missions().TrackMission(99);
  EXPECT_TRUE(TrackedIds().empty());
}

TEST_F(MissionTest, SceneHooksReachEveryOngoingMissionWhichOutlivesSceneChanges) {
  LoadCatalogues();
  for (int id : {1, 20}) Missions().OpenNextMission(id);
  log.Clear();
  Missions().EnterScene();
  Missions().ExitScene();
  // Each hook reaches the missions in ongoing order, one hook after the other.
  EXPECT_EQ(log.Matching(" On"), (std::vector<std::string>{"Lua: m1 OnEnterScene", "Lua: m20 OnEnterScene",
                                                           "Lua: m1 OnExitScene", "Lua: m20 OnExitScene"}));

  // A scene change of the campaign keeps the missions; a world the campaign left
  // takes their objects, and a frame passes the rows without objects by.
  Missions().RegisterCallbacks();
  GameManager* game = GameManager::GetInstance();
  // At location 1, the world's end leaves mission 1's object in place.
  game->SetLocation(1);
  Vision::Callbacks.OnWorldDeInit.TriggerCallbacks();
  ASSERT_NE(Ongoing(1), nullptr);
  // At location -1, the world's end keeps both rows but takes their mission objects.
  game->SetLocation(-1);
  Vision::Callbacks.OnWorldDeInit.TriggerCallbacks();
  EXPECT_EQ(OngoingIds(), (std::vector<int>{1, 20}));
  EXPECT_EQ(Ongoing(1), nullptr);
  // The frame skips rows without objects and tracks nothing.
  SceneFrame();
  EXPECT_EQ(OngoingIds(), (std::vector<int>{1, 20}));
  EXPECT_EQ(Missions().GetTrackedMissionData(), nullptr);
  // The location is set to 0 and the callbacks removed here, before the fixture's TearDown.
  game->SetLocation(0);
  Missions().DeregisterCallbacks();
}

TEST_F(MissionTest, ConversationsOfOtherMissionsAreSeen) {
  LoadCatalogues();
  for (int id : {1, 20}) Missions().OpenNextMission(id);
  // The argument names a mission to leave out, and -1 leaves none out. Once mission 20 is in
  // conversation, it is seen from -1 and from 1, but not when 20 itself is the one left out.
  EXPECT_FALSE(Missions().HasMissionStartedConversation(-1));
  Ongoing(20)->m_bIsInConversation = 1;
  EXPECT_TRUE(Missions().HasMissionStartedConversation(-1));
  EXPECT_TRUE(Missions().HasMissionStartedConversation(1));
  EXPECT_FALSE(Missions().HasMissionStartedConversation(20));
}

TEST_F(MissionTest, TheNewMissionMarkWaitsForTheToolBar) {
  LoadCatalogues();
  // An id that no catalogue holds adds no ongoing row.
  Missions().AddOngoingMissionById(99);
  Missions().OpenNextMission(1);
  // No tool bar in this game yet: no mark is set, and nothing breaks.
  EXPECT_FALSE(gui->GetExclamationForButton(3));
  EXPECT_EQ(OngoingIds(), std::vector<int>{1});
}

}  // namespace
