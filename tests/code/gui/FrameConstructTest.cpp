// The construction dialog: the pause it holds, No running its function without
// charging, Yes without a function only charging, closing either way, and Yes
// refused when the player can no longer pay.
#include "code/gui/GuiFrameTesting.h"

#include "entities/PlayerStats.h"
#include "gui/FrameConstruct.h"
#include "Managers/GameSessionManager.h"

namespace {

struct Answers {
  bool Yes(const CEGUI::EventArgs&) { return ++yes > 0; }
  bool No(const CEGUI::EventArgs&) { return ++no > 0; }
  int yes = 0;
  int no = 0;
};

class FrameConstructTest : public GuiFrameTest {
 protected:
  void TearDown() override {
    GameSessionManager::CleanInstance();
    GuiFrameTest::TearDown();
  }
};

TEST_F(FrameConstructTest, NoRunsItsFunctionAndYesAloneOnlyCharges) {
  PlayerStats* player = GameSessionManager::GetInstance()->GetPlayer();
  ASSERT_NE(player, nullptr);
  player->AddMoney(1000 - player->GetMoney());
  Answers answers;

  auto* dialog = Get<FrameConstruct>(WT_CONSTRUCT);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsRequestingPause());
  EXPECT_EQ(dialog->GetPrice(), 0);
  dialog->SetNoButtonFunction(CEGUI::Event::Subscriber(&Answers::No, &answers));
  dialog->UpdateYesButton(250);
  gui->ShowWindow(dialog, nullptr);
  Click(dialog->GetComponent("Construct/Window/ButtonNo"));
  EXPECT_EQ(answers.no, 1);
  EXPECT_EQ(player->GetMoney(), 1000);
  EXPECT_TRUE(dialog->isRequestingRemove());
  SceneFrame();
  EXPECT_EQ(gui->FindWindowA(WT_CONSTRUCT), nullptr);
  EXPECT_FALSE(gui->WantsGamePause()) << "the pause went with the dialog";

  dialog = Get<FrameConstruct>(WT_CONSTRUCT);
  ASSERT_NE(dialog, nullptr);
  dialog->UpdateYesButton(1000);
  EXPECT_FALSE(dialog->GetYesButton()->isDisabled()) << "the whole purse is enough";
  gui->ShowWindow(dialog, nullptr);
  Click(dialog->GetYesButton());
  EXPECT_EQ(player->GetMoney(), 0);
  EXPECT_EQ(answers.no, 1);
  SceneFrame();
  EXPECT_EQ(gui->FindWindowA(WT_CONSTRUCT), nullptr);
  ExpectNoCeguiFailure();
}

TEST_F(FrameConstructTest, YesIsRefusedWhenThePurseShrankAfterThePriceCame) {
  PlayerStats* player = GameSessionManager::GetInstance()->GetPlayer();
  ASSERT_NE(player, nullptr);
  player->AddMoney(500 - player->GetMoney());
  Answers answers;
  auto* dialog = Get<FrameConstruct>(WT_CONSTRUCT);
  ASSERT_NE(dialog, nullptr);
  dialog->SetYesButtonFunction(CEGUI::Event::Subscriber(&Answers::Yes, &answers));
  dialog->UpdateYesButton(400);
  gui->ShowWindow(dialog, nullptr);
  ASSERT_FALSE(dialog->GetYesButton()->isDisabled());

  player->DecMoney(200);
  Click(dialog->GetYesButton());
  EXPECT_EQ(player->GetMoney(), 300);
  EXPECT_EQ(answers.yes, 0) << "nothing is built";
  EXPECT_FALSE(dialog->isRequestingRemove()) << "the question stays";
  // Paid up again, the same dialog builds.
  player->AddMoney(100);
  Click(dialog->GetYesButton());
  EXPECT_EQ(player->GetMoney(), 0);
  EXPECT_EQ(answers.yes, 1);
  EXPECT_TRUE(dialog->isRequestingRemove());
  ExpectNoCeguiFailure();
}

}  // namespace
