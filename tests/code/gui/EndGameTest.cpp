// The end-of-battle frame: its texts for each outcome, and the way back to the
// main menu by the button or Return only.
#include "code/gui/GuiFrameTesting.h"

#include "Managers/BattleManager.h"
#include "gui/FrameEndGame.h"

#include <string>

namespace {

// Open asks the manager to show the end-game frame and fetches it by type; each test finds a fresh
// battle manager because TearDown cleans the singleton.
class EndGameTest : public GuiFrameTest {
 protected:
  FrameEndGame* Open() {
    gui->ShowFrame(WT_END_GAME);
    return Get<FrameEndGame>(WT_END_GAME);
  }
  void TearDown() override {
    // The battle manager is cleaned before the GUI fixture shuts down, so a battle started in one
    // test is not active in the next.
    BattleManager::CleanInstance();
    GuiFrameTest::TearDown();
  }
};

TEST_F(EndGameTest, TellsTheOutcomeAndBothCounts) {
  FrameEndGame* frame = Open();
  ASSERT_NE(frame, nullptr);
  CEGUI::Window* text = frame->GetComponent("EndGame/EndText");
  ASSERT_NE(text, nullptr);
  struct Case {
    unsigned player, enemy;
    const char* expected;
  };
  // The larger count wins; equal counts, zero included, give the tie text.
  const Case cases[] = {
      {3, 1, "Battle over!\nThe Player won the battle\n\n\nPlayer ships left: 3\nEnemy ships left: 1\n\n"},
      {0, 0, "Battle over!\nThe Battle was tie\n\n\nPlayer ships left: 0\nEnemy ships left: 0\n\n"},
      {1, 4, "Battle over!\nThe Enemy won the battle\n\n\nPlayer ships left: 1\nEnemy ships left: 4\n\n"},
  };
  for (const Case& c : cases) {
    // Each call returns true and replaces the whole text, so every case sees only its own counts.
    EXPECT_TRUE(frame->SetBattleEndText(c.player, c.enemy));
    EXPECT_EQ(std::string(text->getText().c_str()), c.expected);
  }
  ExpectNoCeguiFailure();
}

TEST_F(EndGameTest, ReturnEndsTheBattleAndShowsTheMainMenuOtherKeysDoNot) {
  ASSERT_NE(Open(), nullptr);
  // A battle is started so that the effect of Return on it can be seen.
  BattleManager::GetInstance()->StartBattle();
  // Space, Escape's scan code and a letter leave the frame where it is.
  for (int scanCode : {0x39, 0x01, 0x1E}) Key(-1, scanCode);
  env.Frame();
  ASSERT_TRUE(gui->IsWindowVisible(WT_END_GAME));
  EXPECT_TRUE(BattleManager::GetInstance()->IsBattleActive());

  // Enter ends the battle and hides the frame at once; the frame itself is only gone from the
  // manager after the next frame.
  Key(VGLK_ENTER, 0x1C);
  EXPECT_FALSE(BattleManager::GetInstance()->IsBattleActive());
  EXPECT_FALSE(gui->IsWindowVisible(WT_END_GAME));
  env.Frame();
  EXPECT_EQ(gui->FindWindowA(WT_END_GAME), nullptr);
  ExpectNoCeguiFailure();
  // The main menu must exist, still hold its layout and be the manager's current frame.
  BaseWindow* menu = gui->FindWindowA(WT_MAIN_MENU);
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->GetRootWindow(), nullptr) << "the main menu's layout is lost";
  EXPECT_EQ(gui->GetCurrentFrame(), menu);
}

TEST_F(EndGameTest, TheButtonDoesWhatReturnDoes) {
  FrameEndGame* frame = Open();
  ASSERT_NE(frame, nullptr);
  // The button's click takes the same path as Return: the frame is gone after one frame and the
  // main menu is current.
  Click(frame->GetComponent("EndGame/ButtonReturn"));
  env.Frame();
  EXPECT_EQ(gui->FindWindowA(WT_END_GAME), nullptr);
  BaseWindow* menu = gui->FindWindowA(WT_MAIN_MENU);
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->GetRootWindow(), nullptr) << "the main menu's layout is lost";
  EXPECT_EQ(gui->GetCurrentFrame(), menu);
}

}  // namespace
