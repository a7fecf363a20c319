// The frames that float over the sea: the enemy and player ship panels, the town
// tag and the speech bubble. Their texts are read back from their CEGUI windows.
#include "code/gui/GuiFrameTesting.h"

#include "entities/Nation.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/TownEntity.h"
#include "gui/CeguiCompat.h"
#include "gui/FrameEnemyShipInfo.h"
#include "gui/FramePlayerShipInfo.h"
#include "gui/FrameSpeechBubble.h"
#include "gui/FrameTownInfo.h"
#include "Managers/SpeechManager.h"
#include "support/NavalScenario.h"

#include "engine/core/VisRenderContext.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

// Returns the window's text as UTF-8. A null window gives "(none)", so a lookup of a widget that
// does not exist fails the equality check and shows a readable value.
std::string TextOf(CEGUI::Window* window) { return window ? CeguiCompat::ToUtf8(window->getText()) : "(none)"; }

// Counts occurrences of part that do not overlap. After each hit the search starts again at the
// end of that hit, so "aaaa" holds "aa" twice, not three times.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Each test starts from the GUI frame fixture with two nations at war, "Neutral" and "Enemy".
// Teardown removes and frees every entity and cleans the battle managers before the base teardown
// runs.
class ShipPanelsTest : public GuiFrameTest {
 protected:
  void SetUp() override {
    GuiFrameTest::SetUp();
    naval_scenario::AddWarringNations("Neutral", "Enemy");
  }
  void TearDown() override {
    Vision::Game.RemoveAllEntities();
    Vision::Game.FreeRemovedEntities();
    naval_scenario::CleanBattleManagers();
    GuiFrameTest::TearDown();
  }

  // Creates a ShipEntity at the given point, (50,0,0) by default, and gives it the address of the
  // fixture's one record. Every ship made this way shares that record, so a second call overwrites
  // the stats the first ship shows.
  ShipEntity* MakeShip(int nation, const VisVector_cl& at = VisVector_cl(50, 0, 0)) {
    auto* ship = static_cast<ShipEntity*>(Vision::Game.CreateEntity("ShipEntity", at));
    // The record always gets the same values: name "Gull", level 3, ratings 2.4, 2.5, 5.0 and 0.0,
    // and a hull at 25 of 100. The panel tests below expect exactly these.
    record.SetShipName("Gull");
    record.SetShipNation(nation);
    record.SetLevel(3);
    record.SetDamageRating(2.4f);
    record.SetSpeedRating(2.5f);
    record.SetManeuveringRating(5.0f);
    record.SetToughnessRating(0.0f);
    record.GetHull().SetMaximum(100);
    record.GetHull().SetCurrent(25);
    ship->SetNation(nation);
    ship->SetStats(&record);
    return ship;
  }

  // The ships are handed the address of this member, so it must live as long as they do. Teardown
  // removes the entities while the fixture still holds it.
  ShipStats record;
};

// The expected balls for one rating: whole blue balls, half balls and empty balls. In every case
// below the three add up to five.
struct BallCase {
  float rating;
  int blue, half, empty;
};

TEST_F(ShipPanelsTest, RatingsAreRowsOfFiveBalls) {
  // A rating beyond five (a script's, or no number at all) still fills one row of five.
  const BallCase cases[] = {{2.4f, 2, 0, 3}, {2.5f, 2, 1, 2}, {5.0f, 5, 0, 0}, {0.0f, 0, 0, 5}, {4.6f, 4, 1, 0},
                            {0.5f, 0, 1, 4}, {5.5f, 5, 0, 0}, {7.0f, 5, 0, 0}, {1e30f, 5, 0, 0},
                            {std::nanf(""), 0, 0, 5}};
  for (const BallCase& c : cases) {
    // The markup for one row comes back as a string. Each ball is an image tag, so the balls are
    // counted by their image names.
    const std::string row = FrameEnemyShipInfo::PowerBallText(c.rating);
    EXPECT_EQ(Count(row, "image:PowerBallBlue"), c.blue) << c.rating;
    EXPECT_EQ(Count(row, "image:PowerBallHalf"), c.half) << c.rating;
    EXPECT_EQ(Count(row, "image:PowerBallNone"), c.empty) << c.rating;
  }
}

TEST_F(ShipPanelsTest, TheEnemyPanelShowsNameNationLevelRatingsAndHull) {
  FrameEnemyShipInfo first, second;
  // Two panels are built from the same layout. Both must initialise, even though their widgets
  // share names inside the layout.
  ASSERT_TRUE(first.Init());
  ASSERT_TRUE(second.Init());
  // Numbered copies: the same widgets under different names.
  EXPECT_NE(first.GetRootWindow()->getName(), second.GetRootWindow()->getName());
  // Every component is looked up under the root's numbered name. The paths below are therefore
  // built as root plus a suffix.
  const CEGUI::String root = first.GetRootWindow()->getName();

  first.SetData(MakeShip(2));
  // The record's name "Gull" is expected back as "str_GULL".
  EXPECT_EQ(TextOf(first.GetComponent(root + "/ShipName")), "str_GULL");
  // Nation 2 and the record's level 3 give the text "Enemy - Level 3".
  EXPECT_EQ(TextOf(first.GetComponent(root + "/ShipLevel")), "Enemy - Level 3");
  // Damage 2.4 is two blue and three empty. Speed 2.5 holds one half ball. Manoeuvring 5.0 fills
  // the DexterityPoints row with five blue. Toughness 0.0 is five empty.
  const std::string damage = TextOf(first.GetComponent(root + "/ShipIcon/DamagePoints"));
  EXPECT_EQ(Count(damage, "GUI_Window_01/PowerBallBlue"), 2);
  EXPECT_EQ(Count(damage, "GUI_Window_01/PowerBallNone"), 3);
  EXPECT_EQ(Count(TextOf(first.GetComponent(root + "/ShipIcon/SpeedPoints")), "GUI_Window_01/PowerBallHalf"), 1);
  EXPECT_EQ(Count(TextOf(first.GetComponent(root + "/ShipIcon/DexterityPoints")), "GUI_Window_01/PowerBallBlue"), 5);
  EXPECT_EQ(Count(TextOf(first.GetComponent(root + "/ShipIcon/ToughnessPoints")), "GUI_Window_01/PowerBallNone"), 5);
  // The hull bar's width is the share of the hull left: 25 of 100 gives a relative scale of 0.25
  // and no pixel offset.
  CEGUI::Window* bar = first.GetComponent(root + "/Hitpoints/Bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->getWidth().d_scale, 0.25f);
  EXPECT_FLOAT_EQ(bar->getWidth().d_offset, 0.0f);

  // Nothing without a record.
  auto* bare = static_cast<ShipEntity*>(Vision::Game.CreateEntity("ShipEntity", VisVector_cl(0, 0, 0)));
  first.SetData(bare);
  // An entity without stats leaves the panel as it was, so the name from the earlier ship is still
  // shown.
  EXPECT_EQ(TextOf(first.GetComponent(root + "/ShipName")), "str_GULL");
  // A rendered frame must not trip CEGUI after the panel has been fed a ship without stats.
  env.RenderGui();
  ExpectNoCeguiFailure();
}

TEST_F(ShipPanelsTest, AHiddenEnemyPanelStaysWhereItIsAndAHiddenTownTagMoves) {
  FrameEnemyShipInfo panel;
  FrameTownInfo tag;
  ASSERT_TRUE(panel.Init());
  ASSERT_TRUE(tag.Init());
  panel.GetRootWindow()->hide();
  tag.GetRootWindow()->hide();
  // The hidden enemy panel's position is noted before it is asked to move.
  const CEGUI::UVector2 before = panel.GetRootWindow()->getPosition();
  panel.SetPosition(300, 200);
  tag.SetPosition(300, 200);
  // A hidden enemy panel ignores SetPosition.
  EXPECT_EQ(panel.GetRootWindow()->getPosition(), before);
  // The hidden town tag moves anyway. The point (300,200) puts its corner at (208,138), which is
  // 92 pixels left and 62 up.
  EXPECT_EQ(tag.GetRootWindow()->getPosition(), CEGUI::UVector2(CEGUI::UDim(0, 208), CEGUI::UDim(0, 138)));
  panel.GetRootWindow()->show();
  panel.SetPosition(300, 200);
  // Once shown, the enemy panel takes the point (300,200) and lands at (268,168), an offset of 32
  // pixels left and 32 up.
  EXPECT_EQ(panel.GetRootWindow()->getPosition(), CEGUI::UVector2(CEGUI::UDim(0, 268), CEGUI::UDim(0, 168)));
}

TEST_F(ShipPanelsTest, ThePlayerPanelHasOneUnnumberedCopyAtAFixedPoint) {
  FramePlayerShipInfo panel;
  ASSERT_TRUE(panel.Init());
  // The player panel's root has the fixed name "ShipInfoPlayer" with no number in front. Its
  // components are found by their full literal paths.
  EXPECT_STREQ(panel.GetRootWindow()->getName().c_str(), "ShipInfoPlayer");
  panel.SetData(MakeShip(1));
  EXPECT_EQ(TextOf(panel.GetComponent("ShipInfoPlayer/BGTop/NameBG/Name")), "str_GULL");
  // The speed rating of 2.5 shows two whole blue balls; the half ball is counted by another image
  // name.
  EXPECT_EQ(Count(TextOf(panel.GetComponent("ShipInfoPlayer/Content/SpeedPoints")), "GUI_Window_01/PowerBallBlue"), 2);
  panel.GetRootWindow()->show();
  panel.SetPosition(17, 900);
  // The point passed to SetPosition has no effect: for (17,900) the panel still sits at half the
  // parent plus 40 pixels across and half minus 100 down.
  EXPECT_EQ(panel.GetRootWindow()->getPosition(), CEGUI::UVector2(CEGUI::UDim(0.5f, 40), CEGUI::UDim(0.5f, -100)));
}

TEST_F(ShipPanelsTest, ATownTagShowsItsNameAndItsWealthOnlyWhenItHasSome) {
  auto* town = static_cast<TownEntity*>(Vision::Game.CreateEntity("TownEntity", VisVector_cl(0, 0, 0)));
  // The town reads its values from the script. CommonInit runs after the script is set, and the
  // wealth is then overwritten directly.
  town->SetScript("scripts\\towns\\saltmarsh.lua");
  town->CommonInit();
  // Saltmarsh starts stocked: first a town with no count at all.
  town->SetScriptValue("iCurrentItemsInBuilding", -1);
  FrameTownInfo tag;
  ASSERT_TRUE(tag.Init());
  const CEGUI::String root = tag.GetRootWindow()->getName();
  tag.SetData(town);
  // The town name comes with a font tag in front of it.
  EXPECT_EQ(TextOf(tag.GetComponent(root + "/TownName")), "[font='Woodstamp-23']Saltmarsh");
  // With a count of -1, all three wealth widgets (points, background and label) are hidden.
  for (const char* wealth : {"/WealthPoints", "/WealthPointsBG", "/WealthLabel"})
    EXPECT_FALSE(tag.GetComponent(root + wealth)->isVisible()) << wealth;

  // A count of 3 shows the three widgets again, with three yellow balls.
  town->SetScriptValue("iCurrentItemsInBuilding", 3);
  tag.SetData(town);
  for (const char* wealth : {"/WealthPoints", "/WealthPointsBG", "/WealthLabel"})
    EXPECT_TRUE(tag.GetComponent(root + wealth)->isVisible()) << wealth;
  EXPECT_EQ(Count(TextOf(tag.GetComponent(root + "/WealthPoints")), "ShipIcons_01/PowerBallYellow"), 3);
  // The row has room for five: any larger count a save holds shows five.
  for (int wealth : {5, 6, 100000}) {
    town->SetScriptValue("iCurrentItemsInBuilding", wealth);
    tag.SetData(town);
    EXPECT_EQ(Count(TextOf(tag.GetComponent(root + "/WealthPoints")), "ShipIcons_01/PowerBallYellow"), 5) << wealth;
  }
  env.RenderGui();
  ExpectNoCeguiFailure();
}

// The table makes the panels by kind too; the player panel without its layout.
TEST_F(ShipPanelsTest, TheFrameTableOpensAndClosesThePanelsByKind) {
  // The enemy panel and the town tag are each built by window type with their root window, shown,
  // and then closed with the second argument true. After that FindWindowA no longer finds them.
  for (WINDOW_TYPES type : {WT_ENEMY_SHIP_INFO, WT_TOWN_INFO}) {
    BaseWindow* frame = gui->GetWindow(type);
    ASSERT_NE(frame, nullptr) << type;
    ASSERT_NE(frame->GetRootWindow(), nullptr) << type;
    gui->ShowFrame(type);
    EXPECT_TRUE(gui->IsWindowVisible(type));
    gui->CloseWindow(type, true);
    EXPECT_EQ(gui->FindWindowA(type), nullptr);
  }
  // The table yields a FramePlayerShipInfo for its type, but with no root window. Closing it and
  // running a frame must still leave CEGUI without failure.
  BaseWindow* player = gui->GetWindow(WT_PLAYER_SHIP_INFO);
  ASSERT_NE(dynamic_cast<FramePlayerShipInfo*>(player), nullptr);
  EXPECT_EQ(player->GetRootWindow(), nullptr);
  gui->CloseWindow(WT_PLAYER_SHIP_INFO, true);
  env.Frame();
  ExpectNoCeguiFailure();
}

// ---- speech bubbles -----------------------------------------------------------------------

class SpeechBubbleTest : public ShipPanelsTest {
 protected:
  // Asks the GUI manager for a bubble that lasts the given seconds, sets its text and attaches it
  // to the entity. When no bubble comes back it records a failed expectation and returns null, so
  // the callers' later checks stop at their own asserts.
  FrameSpeechBubble* Say(const std::string& text, VisBaseEntity_cl* over, float seconds = 3.0f) {
    FrameSpeechBubble* bubble = gui->ShowSpeechBubble(seconds);
    EXPECT_NE(bubble, nullptr);
    if (!bubble) return nullptr;
    bubble->GetTextWindow()->setText(CeguiCompat::ToGui(text));
    bubble->SetEntity(over);
    return bubble;
  }
  // The width of the bubble's text on a single line, measured in the text window's own font at
  // scale 1.0. The size tests predict the bubble's width and height from this value.
  float Extent(FrameSpeechBubble* bubble) {
    return bubble->GetTextWindow()->getFont()->getTextExtent(bubble->GetTextWindow()->getText(), 1.0f);
  }
  // A plain entity at the point, standing in for a speaker whose screen position the bubble
  // follows.
  VisBaseEntity_cl* Speaker(const VisVector_cl& at) { return Vision::Game.CreateEntity("VisBaseEntity_cl", at); }
};

TEST_F(SpeechBubbleTest, BubblesAreNumberedCopiesBehindTheOtherWindowsAndHiddenAtFirst) {
  VisBaseEntity_cl* speaker = Speaker(VisVector_cl(50, 0, 0));
  FrameSpeechBubble* first = Say("Ahoy", speaker);
  FrameSpeechBubble* second = Say("Avast", speaker);
  ASSERT_TRUE(first && second);
  // Bubbles are numbered one after another. The second bubble shown gets the first one's number
  // plus one.
  EXPECT_EQ(second->GetNumber(), first->GetNumber() + 1);
  EXPECT_EQ(std::string(first->GetTextWindow()->getName().c_str()), "Text");
  // The root is named by its number followed by "SpeechBubble", while the text child is named just
  // "Text" in every copy.
  EXPECT_EQ(std::string(first->GetRootWindow()->getName().c_str()), std::to_string(first->GetNumber()) + "SpeechBubble");
  EXPECT_NE(first->GetRootWindow()->getName(), second->GetRootWindow()->getName());
  // A new bubble is hidden and hangs under the GUI's base frame. The first frame after it was
  // shown makes it visible.
  EXPECT_FALSE(first->GetRootWindow()->isVisible());
  EXPECT_EQ(first->GetRootWindow()->getParent(), gui->GetBaseFrame());
  // Both bubbles are kept in the manager's list until they end.
  EXPECT_EQ(gui->GetSpeechBubbles().size(), 2u);
  env.Frame();
  EXPECT_TRUE(first->GetRootWindow()->isVisible());
  env.RenderGui();
  ExpectNoCeguiFailure();
}

TEST_F(SpeechBubbleTest, ABubbleFitsItsTextAndFloatsAboveItsSpeaker) {
  VisBaseEntity_cl* speaker = Speaker(VisVector_cl(50, 5, 2));
  FrameSpeechBubble* word = Say("Ahoy!", speaker);
  const std::string longText(150, 'w');
  FrameSpeechBubble* speech = Say(longText, speaker);
  FrameSpeechBubble* middle = Say(std::string(60, 'w'), speaker);
  env.Frame();
  // A short text is not wrapped. The width is the text's extent plus 20, and the height is a fixed
  // 40.
  EXPECT_FLOAT_EQ(word->GetWidth(), Extent(word) + 20.0f);
  EXPECT_FLOAT_EQ(word->GetHeight(), 40.0f);
  // Measured in the bubble's FreeType font, not guessed from the letters.
  EXPECT_FLOAT_EQ(word->GetWidth(), 46.0f + 20.0f);
  const float wide = Extent(speech);
  ASSERT_GT(wide, 300.0f);
  // The 150-letter text is wider than 300, so the width stops at 300. The height is 14 per line
  // plus 60, with ceil(extent / 300) lines: an extent of 900 gives 3 lines and a height of 102.
  EXPECT_FLOAT_EQ(speech->GetWidth(), 300.0f);
  EXPECT_FLOAT_EQ(speech->GetHeight(), std::ceil(wide / 300.0f) * 14.0f + 60.0f);
  const float mid = Extent(middle);
  ASSERT_GT(mid, 200.0f);
  // The 60-letter text stops at a width of 200, and its lines are ceil(extent × 0.005), that is
  // per 200 pixels. An extent of 450 gives 3 lines and a height of 102.
  EXPECT_FLOAT_EQ(middle->GetWidth(), 200.0f);
  EXPECT_FLOAT_EQ(middle->GetHeight(), std::ceil(mid * 0.005f) * 14.0f + 60.0f);

  // Centred over the speaker, its bottom edge 100 pixels above it, every update.
  for (const VisVector_cl& at : {VisVector_cl(50, 5, 2), VisVector_cl(40, -8, 0)}) {
    speaker->SetPosition(at);
    env.Frame();
    float x = 0, y = 0;
    // The speaker's projected screen point is compared with the bubble: the centre of its top edge
    // on x, and its bottom edge 100 pixels above on y.
    ASSERT_TRUE(VisRenderContext_cl::GetMainRenderContext()->Project2D(at, x, y));
    const CEGUI::UVector2 position = word->GetRootWindow()->getPosition();
    EXPECT_NEAR(position.d_x.d_offset + word->GetWidth() / 2, x, 1e-3f);
    EXPECT_NEAR(position.d_y.d_offset + word->GetHeight(), y - 100.0f, 1e-3f);
  }
  // Behind the camera the speaker has no place on the screen: the bubble stays
  // where it last stood.
  const CEGUI::UVector2 last = word->GetRootWindow()->getPosition();
  speaker->SetPosition(VisVector_cl(-40, 8, 0));
  env.Frame();
  EXPECT_EQ(word->GetRootWindow()->getPosition(), last);
  EXPECT_TRUE(word->GetRootWindow()->isVisible());
}

TEST_F(SpeechBubbleTest, ABubbleEndsWithItsTimeItsCloseButtonOrItsSpeaker) {
  // Marks the speech manager as holding a bubble. The check after the timed bubble ends then shows
  // that the ending cleared that mark.
  SpeechManager::GetInstance()->SetSpeechBubbleBusy();
  VisBaseEntity_cl* speaker = Speaker(VisVector_cl(50, 0, 0));
  FrameSpeechBubble* timed = Say("Ahoy", speaker, 0.25f);
  CEGUI::Window* timedRoot = timed->GetRootWindow();
  // After two frames the 0.25-second bubble is still listed. After the third it is gone, and its
  // root window is no longer alive in the window manager.
  env.Frame();
  env.Frame();
  EXPECT_EQ(gui->GetSpeechBubbles().size(), 1u);
  env.Frame();
  EXPECT_TRUE(gui->GetSpeechBubbles().empty());
  EXPECT_FALSE(CEGUI::WindowManager::getSingleton().isAlive(timedRoot));
  // Its end frees the speech manager for the next line.
  EXPECT_FALSE(SpeechManager::GetInstance()->HasBubble());

  FrameSpeechBubble* closed = Say("Ahoy", speaker);
  env.Frame();
  env.RenderGui();
  // The close button is found by the root's name plus "/Close". The click only sets the remaining
  // display time to zero; the bubble is removed on the next frame.
  CEGUI::Window* close = closed->GetComponent(closed->GetRootWindow()->getName() + "/Close");
  Click(close);
  EXPECT_FLOAT_EQ(closed->GetDisplayTime(), 0.0f);
  env.Frame();
  EXPECT_TRUE(gui->GetSpeechBubbles().empty());

  Say("Ahoy", speaker);
  // Freeing the speaker sets the bubble's entity to null before the next frame, and that frame
  // then removes the bubble.
  speaker->Remove();
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(gui->GetSpeechBubbles().front()->GetEntity(), nullptr);
  env.Frame();
  EXPECT_TRUE(gui->GetSpeechBubbles().empty());
}

TEST_F(SpeechBubbleTest, NoBubbleWithoutARunningGui) {
  // After the manager is cleaned, GetInstance hands back a manager whose GUI is not running. Its
  // ShowSpeechBubble returns null instead of a bubble.
  GUIManager::CleanInstance();
  EXPECT_EQ(GUIManager::GetInstance()->ShowSpeechBubble(3.0f), nullptr);
}

}  // namespace
