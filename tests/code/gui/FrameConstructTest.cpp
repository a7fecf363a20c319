// The construction dialog: the pause it holds, No running its function without
// charging, Yes without a function only charging, closing either way, and Yes
// refused when the player can no longer pay; the dialog on screen with its texts at
// both common screen sizes.
#include "code/gui/GuiFrameTesting.h"

#include "entities/PlayerStats.h"
#include "gui/FrameConstruct.h"
#include "Managers/GameSessionManager.h"

namespace {

// Each handler counts its call and returns true, so the button event reads as handled; the tests
// compare the counts to see which function the dialog ran.
struct Answers {
  bool Yes(const CEGUI::EventArgs&) { return ++yes > 0; }
  bool No(const CEGUI::EventArgs&) { return ++no > 0; }
  int yes = 0;
  int no = 0;
};

// Tear-down cleans the session before the base fixture, so the purse a test sets does not carry
// into the next test.
class FrameConstructTest : public GuiFrameTest {
 protected:
  void TearDown() override {
    GameSessionManager::CleanInstance();
    GuiFrameTest::TearDown();
  }
};

// With a purse of 1000, No with a price of 250 runs only its function and charges nothing; then
// Yes with no function at a price of exactly 1000 charges the whole purse to 0 and still closes
// the dialog.
TEST_F(FrameConstructTest, NoRunsItsFunctionAndYesAloneOnlyCharges) {
  PlayerStats* player = GameSessionManager::GetInstance()->GetPlayer();
  ASSERT_NE(player, nullptr);
  // Adding the difference sets the purse to exactly 1000, whatever the session held before.
  player->AddMoney(1000 - player->GetMoney());
  Answers answers;

  auto* dialog = Get<FrameConstruct>(WT_CONSTRUCT);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsRequestingPause());
  EXPECT_EQ(dialog->GetPrice(), 0);
  dialog->SetNoButtonFunction(CEGUI::Event::Subscriber(&Answers::No, &answers));
  // This price is never charged, because the No path leaves the purse at 1000.
  dialog->UpdateYesButton(250);
  gui->ShowWindow(dialog, nullptr);
  Click(dialog->GetComponent("Construct/Window/ButtonNo"));
  EXPECT_EQ(answers.no, 1);
  EXPECT_EQ(player->GetMoney(), 1000);
  EXPECT_TRUE(dialog->isRequestingRemove());
  // The dialog only asks to be removed; the removal happens on the next scene frame, after which
  // the window is gone and no longer holds the pause.
  SceneFrame();
  EXPECT_EQ(gui->FindWindowA(WT_CONSTRUCT), nullptr);
  EXPECT_FALSE(gui->WantsGamePause()) << "the pause went with the dialog";

  dialog = Get<FrameConstruct>(WT_CONSTRUCT);
  ASSERT_NE(dialog, nullptr);
  // The price equals the purse (1000 against 1000), which is enough to leave Yes enabled.
  dialog->UpdateYesButton(1000);
  EXPECT_FALSE(dialog->GetYesButton()->isDisabled()) << "the whole purse is enough";
  gui->ShowWindow(dialog, nullptr);
  Click(dialog->GetYesButton());
  // No Yes function was set, yet the click still charges: 1000 - 1000 = 0.
  EXPECT_EQ(player->GetMoney(), 0);
  EXPECT_EQ(answers.no, 1);
  SceneFrame();
  EXPECT_EQ(gui->FindWindowA(WT_CONSTRUCT), nullptr);
  ExpectNoCeguiFailure();
}

// The Yes button was enabled while the purse held 500 against a price of 400; the purse then drops
// to 300, and the click must check the purse again when it happens.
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
  // The button is still enabled here, so the later refusal comes from the check at click time and
  // not from a disabled button.
  ASSERT_FALSE(dialog->GetYesButton()->isDisabled());

  // 500 - 200 = 300, which is less than the 400 price.
  player->DecMoney(200);
  Click(dialog->GetYesButton());
  EXPECT_EQ(player->GetMoney(), 300);
  EXPECT_EQ(answers.yes, 0) << "nothing is built";
  EXPECT_FALSE(dialog->isRequestingRemove()) << "the question stays";
  // Paid up again, the same dialog builds.
  player->AddMoney(100);
  // 300 + 100 = 400, exactly the price, so this click pays and the purse ends at 0.
  Click(dialog->GetYesButton());
  EXPECT_EQ(player->GetMoney(), 0);
  EXPECT_EQ(answers.yes, 1);
  EXPECT_TRUE(dialog->isRequestingRemove());
  ExpectNoCeguiFailure();
}

// The display size is set before the dialog is fetched, so its layout is computed for that size;
// the trace names the width when a check fails.
TEST_F(FrameConstructTest, AtBothScreenSizesTheDialogLiesOnScreenWithItsTexts) {
  for (const CEGUI::Sizef& size : {CEGUI::Sizef(1280, 720), CEGUI::Sizef(1920, 1080)}) {
    SCOPED_TRACE(size.d_width);
    CEGUI::System::getSingleton().notifyDisplaySizeChanged(size);
    auto* dialog = Get<FrameConstruct>(WT_CONSTRUCT);
    ASSERT_NE(dialog, nullptr);
    dialog->SetDescription("Build a ship yard here for 500 gold?");
    dialog->UpdateYesButton(500);
    gui->ShowWindow(dialog, nullptr);
    for (const char* name : {"Construct/Window", "Construct/Window/LabelConstruct", "Construct/Window/ButtonYes",
                             "Construct/Window/ButtonYes/Text", "Construct/Window/ButtonYes/Text1",
                             "Construct/Window/ButtonNo"}) {
      CEGUI::Window* widget = dialog->GetComponent(name);
      ASSERT_NE(widget, nullptr) << name;
      // The unclipped outer rect is the widget's full area, so a widget reaching past the screen
      // cannot pass because a parent clips it.
      const CEGUI::Rectf area = widget->getUnclippedOuterRect().get();
      EXPECT_TRUE(area.left() >= 0 && area.top() >= 0 && area.right() <= size.d_width &&
                  area.bottom() <= size.d_height)
          << name;
    }
    for (const char* name : {"Construct/Window/LabelConstruct", "Construct/Window/ButtonYes/Text",
                             "Construct/Window/ButtonYes/Text1"})
      EXPECT_FALSE(dialog->GetComponent(name)->getText().empty()) << name;
    // Closing at the end of each round lets the next size start with a new dialog.
    gui->CloseWindow(WT_CONSTRUCT, true);
  }
  // The loop leaves the display at 1920x1080, so the smaller size is set again.
  CEGUI::System::getSingleton().notifyDisplaySizeChanged(CEGUI::Sizef(1280, 720));
  ExpectNoCeguiFailure();
}

}  // namespace
