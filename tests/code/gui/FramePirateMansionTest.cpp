// The faction mansion: opening marks the visit, accepting a mission makes it
// ongoing and turns its button to "accepted", the reputation bar and the
// full-reputation page, each faction's page (others and missing nations too), at
// most six mission buttons, and nothing to accept without missions.
#include "code/Missions/MissionFixture.h"

#include "Managers/AchievementManager.h"
#include "Managers/LocalizationTable.h"
#include "Managers/SoundManager.h"
#include "Managers/TownManager.h"
#include "Managers/TutorialManager.h"
#include "gui/CeguiCompat.h"
#include "gui/FramePirateMansion.h"

#include "engine/sound/VSoundManager.h"

#include <string>

namespace {

// Faction missions: 30 and 31 of the corsairs (3), eight of the pirates (2), none
// of the buccaneers (4).
const char* const kFactionMissions = R"lua(
local function R(id, nation, reward)
  return {id, nation, 1, "str_M" .. id, "str_M" .. id .. "_DESC", "scripts/Missions/m" .. id .. ".lua", reward}
end
local faction = {R(30, 3, 0.25), R(31, 3, 0.5)}
for id = 40, 47 do faction[#faction + 1] = R(id, 2, 0.1) end
local function Row(t, i) local r = t[i]; return r[1], r[2], r[3], r[4], r[5], r[6], r[7] end
function GetStoryMissionCount() return 0 end
function GetFactionMissionCount() return #faction end
function GetFactionMission(i) return Row(faction, i) end
function GetSideQuestCount() return 0 end
function UpdateMissions(self) end
)lua";

class FramePirateMansionTest : public MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    // Pages an earlier test asked for (or saw) are not this test's.
    TutorialManager::CleanInstance();
    for (int id : {30, 31, 40, 41, 42, 43, 44, 45, 46, 47}) WriteProbe(id);
    Write("scripts/Missions/MissionsScript.lua", kFactionMissions);
    LoadCatalogues();
    GameManager* game = GameManager::GetInstance();
    game->ResetNations();
    for (int i = 0; i <= 5; ++i) game->AddNation(new Nation(i, "Nation"));
    VSoundManager::GlobalManager().SetInitialized(true);
    SoundManager* sounds = SoundManager::GetInstance();
    sounds->AddSFXSound(SOUND_SFX_ACTIVATE_MANSION, "Sounds\\FX\\fx_activate_mansion.wav", true, false, 0.0f);
    sounds->AddSFXSound(SOUND_SFX_MISSION_ACCEPTED, "Sounds\\FX\\fx_mission_accepted.wav", true, false, 0.0f);
  }
  void TearDown() override {
    gui->CloseWindow(WT_PIRATE_MANSION, true);
    TutorialManager::CleanInstance();
    TownManager::CleanInstance();
    AchievementManager::CleanInstance();
    MissionTest::TearDown();
    VSoundManager::GlobalManager().SetInitialized(false);
  }

  // The mansion of a town of that faction, on top of a full-screen frame.
  FramePirateMansion* Open(int faction, float reputation) {
    TownManager::GetInstance()->GetCurrentTownInfo().sceneType = faction;
    TownManager::GetInstance()->GetCurrentTownInfo().mansionVisited = false;
    if (Nation* nation = GameManager::GetInstance()->GetNation((unsigned)faction)) nation->SetReputation(reputation);
    gui->ShowFrame(WT_FADE_OUT);
    auto* frame = Get<FramePirateMansion>(WT_PIRATE_MANSION);
    if (frame) gui->ShowWindow(frame, nullptr);
    // The tutorial pages it asks for would lie over the buttons.
    if (TutorialManager::HasInstance()) queuedTutorials = TutorialManager::GetInstance()->GetQueue();
    gui->CloseWindow(WT_TUTORIAL, true);
    // Slid in (at most 1/30 s a frame), so that clicks find the buttons.
    for (int i = 0; i < 15; ++i) env.Frame();
    return frame;
  }
  CEGUI::Window* Widget(const std::string& name) { return gui->FindWindowA(WT_PIRATE_MANSION)->GetComponent(name); }
  std::string Text(const std::string& name) {
    CEGUI::Window* window = Widget(name);
    return window ? CeguiCompat::ToUtf8(window->getText()) : "<none>";
  }
  std::string Image(const std::string& name) {
    std::string value;
    CeguiCompat::GetProperty(Widget(name), "Image", value);
    return value;
  }
  static std::string Localised(const char* key) {
    return CeguiCompat::ToUtf8(LocalizationTable::GetInstance()->GetText(key));
  }
  static std::string Button(int i) { return "PirateMansion/SubMenu/Mission" + std::to_string(i); }
  int VisibleButtons() {
    int shown = 0;
    for (int i = 0; i < FramePirateMansion::kMissionButtons; ++i) shown += Widget(Button(i))->isVisible() ? 1 : 0;
    return shown;
  }
  static int Sounds(const char* file) {
    int count = 0;
    VSoundManager& sounds = VSoundManager::GlobalManager();
    for (int i = 0; i < sounds.GetInstanceCount(); ++i)
      if (std::string(sounds.GetInstance(i)->GetResource()->GetFileName()).find(file) != std::string::npos) ++count;
    return count;
  }
  std::vector<VString> queuedTutorials;
};

TEST_F(FramePirateMansionTest, AcceptingAMissionMakesItOngoingAndTheButtonSaysSo) {
  FramePirateMansion* frame = Open(3, 0.5f);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsRequestingPause());
  EXPECT_TRUE(TownManager::GetInstance()->GetCurrentTownInfo().mansionVisited);
  EXPECT_EQ(Sounds("fx_activate_mansion"), 1);
  EXPECT_EQ(queuedTutorials,
            (std::vector<VString>{VString("str_TUTORIAL_MANSION_PART1"), VString("str_TUTORIAL_MANSION_PART2")}));

  // Two buttons for the corsairs' two missions; the first is shown.
  EXPECT_EQ(VisibleButtons(), 2);
  EXPECT_EQ(Text(Button(0)), "str_M30");
  EXPECT_EQ(Image(Button(1) + "/Icon"), "ShipIcons_01/MissionFaction");
  EXPECT_EQ(frame->GetSelectedMission(), 30);
  EXPECT_EQ(Text("PirateMansion/Window/Default/SubHeader"), "str_M30");
  EXPECT_EQ(Text("PirateMansion/Window/Default/Description"), "str_M30_DESC");
  EXPECT_TRUE(Widget("PirateMansion/Window/Default")->isVisible());
  EXPECT_FALSE(Widget("PirateMansion/Window/FullReputation")->isVisible());
  SceneFrame();
  EXPECT_EQ(Text("PirateMansion/Window/Default/FactionCharacter/Text"), Localised("str_MANSION_PIRATE_LEADER_TALK1"));
  EXPECT_EQ(Text("PirateMansion/Window/Default/AcceptButton/Text"), Localised("str_MANSION_ACCEPT"));
  // The bar holds the reputation, its addition what the mission would bring.
  EXPECT_EQ(Widget("PirateMansion/Window/Default/Reputation/BG/Bar/BarImage")->getWidth(), CEGUI::UDim(0.5f, 0));
  EXPECT_EQ(Widget("PirateMansion/Window/Default/Reputation/BG/Bar/BarImageAddition")->getWidth(),
            CEGUI::UDim(0.75f, 0));
  ASSERT_FALSE(frame->GetAcceptButton()->isDisabled());
  EXPECT_EQ(CeguiCompat::ToUtf8(frame->GetAcceptButton()->getChildAtIdx(1)->getProperty("TextColours")),
            "tl:FFF9BC66 tr:FFF9BC66 bl:FFF9BC66 br:FFF9BC66");

  Click(frame->GetAcceptButton());
  EXPECT_TRUE(Missions().IsMissionOngoing(30));
  EXPECT_FALSE(Missions().IsMissionOngoing(31));
  EXPECT_EQ(Sounds("fx_mission_accepted"), 1);
  SceneFrame();
  for (const char* text : {"Text", "Text1"})
    EXPECT_EQ(Text(std::string("PirateMansion/Window/Default/AcceptButton/") + text),
              Localised("str_MANSION_ACCEPTED"));
  EXPECT_TRUE(frame->GetAcceptButton()->isDisabled());
  EXPECT_EQ(CeguiCompat::ToUtf8(frame->GetAcceptButton()->getChildAtIdx(0)->getProperty("TextColours")),
            "tl:FF000000 tr:FF000000 bl:FF000000 br:FF000000");
  EXPECT_EQ(VisibleButtons(), 2) << "an ongoing mission keeps its button";
  // Accepting again adds nothing.
  frame->AcceptClicked(CEGUI::EventArgs());
  EXPECT_EQ(OngoingIds(), std::vector<int>{30});
  EXPECT_EQ(Sounds("fx_mission_accepted"), 1);

  // The other mission can still be taken.
  Click(Widget(Button(1)));
  EXPECT_EQ(frame->GetSelectedMission(), 31);
  SceneFrame();
  EXPECT_EQ(Text("PirateMansion/Window/Default/SubHeader"), "str_M31");
  EXPECT_EQ(Text("PirateMansion/Window/Default/AcceptButton/Text"), Localised("str_MANSION_ACCEPT"));
  EXPECT_FALSE(frame->GetAcceptButton()->isDisabled());
  EXPECT_EQ(Widget("PirateMansion/Window/Default/Reputation/BG/Bar/BarImageAddition")->getWidth(),
            CEGUI::UDim(1.0f, 0));

  // Closed by its close button (and Escape, as a closable), the pause goes with it.
  Click(Widget("PirateMansion/Window/Close"));
  env.Frame();
  EXPECT_EQ(gui->FindWindowA(WT_PIRATE_MANSION), nullptr);
  EXPECT_FALSE(gui->WantsGamePause());
  ASSERT_NE(Open(3, 0.5f), nullptr);
  Key(VGLK_ESC, 0x01);
  env.Frame();
  EXPECT_EQ(gui->FindWindowA(WT_PIRATE_MANSION), nullptr);
  EXPECT_EQ(gui->FindWindowA(WT_INGAME_MENU), nullptr) << "Escape only closed the screen";
  EXPECT_FALSE(gui->WantsGamePause());

  // Made again with its first mission taken, the mansion says so before its first
  // frame; a reward past full reputation fills the bar to its end, not beyond.
  GameManager::GetInstance()->GetNation(3)->SetReputation(0.9f);
  frame = Get<FramePirateMansion>(WT_PIRATE_MANSION);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->GetAcceptButton()->isDisabled());
  EXPECT_EQ(Text("PirateMansion/Window/Default/AcceptButton/Text"), Localised("str_MANSION_ACCEPTED"));
  EXPECT_EQ(Widget("PirateMansion/Window/Default/Reputation/BG/Bar/BarImage")->getWidth(), CEGUI::UDim(0.9f, 0));
  EXPECT_EQ(Widget("PirateMansion/Window/Default/Reputation/BG/Bar/BarImageAddition")->getWidth(),
            CEGUI::UDim(1.0f, 0));
  ExpectNoCeguiFailure();
}

TEST_F(FramePirateMansionTest, EachFactionHasItsPageAndFullReputationItsThanks) {
  struct Case {
    int faction;
    float reputation;
    const char* header;
    const char* subHeader;
    const char* leader;
    const char* flag;  // the full-reputation picture; empty when left as it is
    bool full;
  };
  const Case cases[] = {
      {2, 0.2f, "str_MANSION_MANSION", "str_MANSION_REPUTATION", "LeaderPirate", "Pirate", false},
      {3, 1.0f, "str_CORSAIR_MANSION", "str_MANSION_REPUTATION_CORSAIR", "LeaderCorsair", "Corsair", true},
      {4, 0.99f, "str_BUCCANEER_MANSION", "str_MANSION_REPUTATION_BUCCANEER", "LeaderBuccaneer", "Buccaneer", false},
      {5, 1.0f, "str_EMPTY", "str_MANSION_MANSION", "LeaderPirate", "", true},
      // A faction the world does not know has no reputation at all.
      {9, 1.0f, "str_EMPTY", "str_MANSION_MANSION", "LeaderPirate", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faction);
    FramePirateMansion* frame = Open(c.faction, c.reputation);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetFaction(), c.faction);
    EXPECT_EQ(Text("PirateMansion/Window/Default/Header"), Localised(c.header));
    EXPECT_EQ(Text("PirateMansion/Window/Default/SubHeader2/Text"), Localised(c.subHeader));
    EXPECT_EQ(Image("PirateMansion/Window/Default/FactionCharacter"), std::string("BuildingCharacters_01/") + c.leader);
    EXPECT_EQ(Image("PirateMansion/Window/FullReputation/Image"),
              *c.flag ? std::string("FactionImages/") + c.flag : std::string());
    if (*c.flag) {
      EXPECT_EQ(Text("PirateMansion/Window/FullReputation/SubHeader/Text"), Localised(c.subHeader));
    }
    EXPECT_EQ(Widget("PirateMansion/Window/FullReputation")->isVisible(), c.full);
    EXPECT_EQ(Widget("PirateMansion/Window/Default")->isVisible(), !c.full);
    EXPECT_TRUE(TownManager::GetInstance()->GetCurrentTownInfo().mansionVisited);
    SceneFrame();
    gui->CloseWindow(WT_PIRATE_MANSION, true);
  }
  ExpectNoCeguiFailure();
}

TEST_F(FramePirateMansionTest, SixButtonsAtMostAndNothingToAcceptWithoutMissions) {
  // Eight pirate missions: six buttons, the rest wait.
  FramePirateMansion* frame = Open(2, 0.0f);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(VisibleButtons(), 6);
  EXPECT_EQ(Text(Button(5)), "str_M45");
  Click(Widget(Button(5)));
  EXPECT_EQ(frame->GetSelectedMission(), 45);
  gui->CloseWindow(WT_PIRATE_MANSION, true);

  // The buccaneers offer none: no buttons, the accept button shut and refusing.
  frame = Open(4, 0.0f);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(VisibleButtons(), 0);
  EXPECT_TRUE(frame->GetAcceptButton()->isDisabled());
  SceneFrame();
  EXPECT_TRUE(frame->GetAcceptButton()->isDisabled());
  frame->AcceptClicked(CEGUI::EventArgs());
  EXPECT_TRUE(OngoingIds().empty());
  EXPECT_EQ(Sounds("fx_mission_accepted"), 0);
  // A button of a mission that is not there does nothing.
  Widget(Button(3))->show();
  Widget(Button(3))->activate();
  EXPECT_EQ(frame->GetSelectedMission(), 0);
  ExpectNoCeguiFailure();
}

}  // namespace
