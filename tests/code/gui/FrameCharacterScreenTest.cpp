// The character screen: the power-ball rows (half balls, the speed floor, missing
// soldier statistics), badges and the next-badge bar up to the last level, the
// skill slots, assigning skills with pending level-ups, scrolling, Help, closing.
#include "code/gui/GuiFrameTesting.h"

#include "Managers/GameSessionManager.h"
#include "Managers/LocalizationTable.h"
#include "core/ScriptBindings.h"
#include "entities/PlayerStats.h"
#include "entities/UnitEntityTemplate.h"
#include "gui/CeguiCompat.h"
#include "gui/FrameCharacterScreen.h"
#include "gui/FrameCharacterSelection.h"

#include "engine/core/VScriptManager.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// Row paths for Balls, which appends the row name and "/PowerBall" plus the index. It calls
// GetComponent directly, so this prefix carries "CharacterScreen/" itself, while names passed to W
// leave it out.
const char kStats[] = "CharacterScreen/Window/FrameLeft/Stats/";

// The bundled game script, with soldier statistics of 6 + 7 minimum damage (2.6
// points) and speed 3.0 for every unit type.
const char kPlainSoldier[] = "function GetSoldierStats(t) return 100, 6, 9, 7, 9, 50, 50, 3.0 end\n";
// The same without soldier statistics.
const char kNoSoldierStats[] = "GetSoldierStats = nil\n";

// Two more skills to learn, made like "steady_aim", so that seven are on offer.
const char kTwoMoreSkills[] =
    "local BaseSkillCount, BaseSkillAt, BaseSkill = GetSkillCount, GetSkillAt, GetSkill\n"
    "local MORE = {'rope_work', 'gun_drill'}\n"
    "local function More(name, g) local v = {BaseSkillAt(3, g)}; v[1] = name; return unpack(v) end\n"
    "function GetSkillCount(g) return BaseSkillCount(g) + #MORE end\n"
    "function GetSkillAt(i, g) local n = BaseSkillCount(g)\n"
    "  if i <= n then return BaseSkillAt(i, g) end return More(MORE[i - n], g) end\n"
    "function GetSkill(name, g) for _, m in ipairs(MORE) do if m == name then return More(name, g) end end\n"
    "  return BaseSkill(name, g) end\n";

// Each test calls StartCampaign before Open, because the screen reads the player from the session
// that StartCampaign builds.
class FrameCharacterScreenTest : public GuiFrameTest {
 protected:
  void TearDown() override {
    // The screen is closed first, then the session and the game script are dropped. The next
    // test's StartCampaign therefore builds both anew instead of finding this test's player or
    // script.
    gui->CloseWindow(WT_CHARACTER_SCREEN, true);
    GameSessionManager::CleanInstance();
    Vision::GetScriptManager()->SetGameScript(nullptr);
    GuiFrameTest::TearDown();
  }

  // The game script must be there before the session reads its level table.
  void StartCampaign(const char* extra) {
    // The bindings are registered before the script instance is created from text.
    RegisterLuaBindings();
    std::ifstream file(BRINEMARK_SOURCE_DIR "/data/scripts/GameScript.lua");
    std::stringstream text;
    // The extra text comes after the bundled script, so its Lua definitions replace the bundled
    // ones: kPlainSoldier redefines GetSoldierStats, and kNoSoldierStats sets it to nil.
    text << file.rdbuf() << "\n" << extra;
    const std::string script = text.str();
    VScriptResourceManager* scripts = Vision::GetScriptManager();
    scripts->SetGameScript(scripts->CreateScriptInstanceFromText("GameScript.lua", script.c_str(), script.size()));
    ASSERT_NE(scripts->GetGameScript(), nullptr);
    GameSessionManager::CleanInstance();  // a campaign of a test before would be further on
    player = GameSessionManager::GetInstance()->GetPlayer();
    ASSERT_NE(player, nullptr);
  }

  // Any open screen is closed first, so each call builds a new screen from the player's current
  // state. Tests reopen it after AddExperience to see new balls, badges and bars.
  FrameCharacterScreen* Open() {
    gui->CloseWindow(WT_CHARACTER_SCREEN, true);
    gui->ShowFrame(WT_CHARACTER_SCREEN);
    // Yields null if no character screen was made; callers assert on it.
    auto* screen = dynamic_cast<FrameCharacterScreen*>(gui->FindWindowA(WT_CHARACTER_SCREEN));
    // Past the slide-in, so clicks land where the widgets are.
    for (int i = 0; i < 15; ++i) SceneFrame();
    return screen;
  }
  // Prefixes "CharacterScreen/". A missing component records a nonfatal failure naming the path
  // and returns null.
  CEGUI::Window* W(FrameCharacterScreen* screen, const std::string& name) {
    CEGUI::Window* w = screen->GetComponent("CharacterScreen/" + name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static std::string Property(CEGUI::Window* w, const char* name) {
    std::string value;
    CeguiCompat::GetProperty(w, name, value);
    return value;
  }
  static std::string Localised(const char* key) {
    return CeguiCompat::ToUtf8(LocalizationTable::GetInstance()->GetText(key));
  }
  // A row of the first fifteen balls: F full, H half, - empty.
  std::string Balls(FrameCharacterScreen* screen, const char* row) {
    // A full, half or empty picture maps to F, H or -, and any other image maps to '?'. An
    // unexpected picture then fails the string comparison instead of passing for empty.
    std::string balls;
    for (int i = 0; i < FrameCharacterScreen::kShownBalls; ++i) {
      const std::string image = Property(screen->GetComponent(std::string(kStats) + row + "/PowerBall" + std::to_string(i)), "Image");
      balls += image == "GUI_Window_01/PowerBallBlue" ? 'F' : image == "GUI_Window_01/PowerBallHalf" ? 'H' : image == "GUI_Window_01/PowerBallNone" ? '-' : '?';
    }
    return balls;
  }
  // The scale part of the width is the bar's fraction of its parent. A missing bar gives -1, which
  // no expected fraction matches.
  float BarWidth(FrameCharacterScreen* screen, const std::string& name) {
    CEGUI::Window* bar = W(screen, name);
    return bar ? bar->getWidth().d_scale : -1.0f;
  }

  PlayerStats* player = nullptr;
};

// Whole points give full balls and a leftover fraction gives one half ball: 2.6 shows FFH. Speed
// stays at one ball even after level-ups add to it.
TEST_F(FrameCharacterScreenTest, PowerBallsShowWholeAndHalfPointsAndSpeedStaysAtOneBall) {
  StartCampaign(kPlainSoldier);
  FrameCharacterScreen* screen = Open();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(gui->WantsGamePause());
  EXPECT_EQ(Balls(screen, "Damage"), "FFH------------") << "2.6 damage";
  EXPECT_EQ(Balls(screen, "Speed"), "F--------------");
  EXPECT_EQ(Balls(screen, "Toughness"), "F--------------") << "100 hit points";
  // The row has a sixteenth ball widget, but it is never shown.
  EXPECT_FALSE(W(screen, "Window/FrameLeft/Stats/Damage/PowerBall15")->isVisible()) << "balls past 15 stay hidden";
  EXPECT_EQ(CeguiCompat::ToUtf8(W(screen, "Window/FrameLeft/Name/Text")->getText()),
            Localised("str_MAIN_CHARACTER_PIRATE"));
  EXPECT_EQ(Property(W(screen, "Window/FrameRight/Character/Image"), "Image"), "PlayerInfo_01/Walker");

  // Three levels add speed, but a soldier of speed 3.0 still shows one ball.
  player->AddExperience(450);
  ASSERT_EQ(player->GetLevel(), 3);
  ASSERT_GT(player->GetPlayerLevelUpStats()->m_fSpeed, 0.0f);
  screen = Open();
  EXPECT_EQ(Balls(screen, "Speed"), "F--------------");
  EXPECT_EQ(Balls(screen, "Damage"), "FFFH-----------") << "three levels of +2 minimum damage: 3.8";
  EXPECT_EQ(Balls(screen, "Toughness"), "FH-------------") << "three levels of 25 hit points: 1.75";
  ExpectNoCeguiFailure();
}

// With the bundled statistics each hero of a new game shows the balls the hero
// choice promised: as many full balls, and no half ball after them.
TEST_F(FrameCharacterScreenTest, EachNewHeroShowsTheBallsOfTheHeroChoice) {
  // For each hero, the selection is made before StartCampaign rebuilds the session. The row must
  // be hero.balls[r] full balls padded with '-' to fifteen, so a hero with 2 damage balls expects
  // "FF-------------".
  for (const FrameCharacterSelection::Hero& hero : FrameCharacterSelection::kHeroes) {
    SCOPED_TRACE(hero.nameKey);
    gui->SetSelectedPlayerCharacter(hero.character);
    StartCampaign("");
    FrameCharacterScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    const char* const rows[] = {"Damage", "Speed", "Toughness"};
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(Balls(screen, rows[r]), std::string((size_t)hero.balls[r], 'F') + std::string(15 - (size_t)hero.balls[r], '-'))
          << rows[r];
  }
  gui->SetSelectedPlayerCharacter(1);
  ExpectNoCeguiFailure();
}

// Level-ups add hit points, yet without soldier statistics the session reports toughness 0. The
// toughness row is then all empty, while speed still shows one ball.
TEST_F(FrameCharacterScreenTest, MissingSoldierStatisticsShowNoToughnessAndOneSpeedBall) {
  StartCampaign(kNoSoldierStats);
  player->AddExperience(450);
  ASSERT_GT(player->GetPlayerLevelUpStats()->m_iHitPoints, 0);
  EXPECT_EQ(GameSessionManager::GetInstance()->GetPlayerCharacterToughness(player->GetCharacterTemplate()), 0.0f);
  FrameCharacterScreen* screen = Open();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(Balls(screen, "Toughness"), "---------------");
  EXPECT_EQ(Balls(screen, "Speed"), "F--------------");
}

// 500 experience points give level 3, and the next-badge bar is 500 out of the 700 the test
// expects for the next level. One badge is full per reached level, and opening the screen clears
// the exclamation set on button 0.
TEST_F(FrameCharacterScreenTest, BadgesAndTheNextBadgeBarUpToTheLastLevel) {
  StartCampaign(kPlainSoldier);
  player->AddExperience(500);
  ASSERT_EQ(player->GetLevel(), 3);
  gui->SetExclamationForButton(0, true);
  FrameCharacterScreen* screen = Open();
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(gui->GetExclamationForButton(0));
  EXPECT_FLOAT_EQ(BarWidth(screen, "Window/FrameRight/NextBadge/PowerBar/Bar"), 500.0f / 700.0f);
  for (int i = 0; i < FrameCharacterScreen::kBadges; ++i)
    EXPECT_EQ(Property(W(screen, "Window/FrameRight/Badges/Badge" + std::to_string(i)), "Image"),
              i < 3 ? "GUI_Window_01/BadgeFull" : "GUI_Window_01/BadgeEmpty")
        << i;

  // The last level has no next one: the bar is full, not negative.
  player->AddExperience(10000);
  // After 10000 more points the session reports -1 as the next level's experience. The bar must
  // show full (1.0) rather than a fraction computed from -1.
  const int last = player->GetLevel();
  ASSERT_EQ(GameSessionManager::GetInstance()->GetNextLevelExp(last), -1);
  screen = Open();
  EXPECT_FLOAT_EQ(BarWidth(screen, "Window/FrameRight/NextBadge/PowerBar/Bar"), 1.0f);
  EXPECT_EQ(Property(W(screen, "Window/FrameRight/Badges/Badge" + std::to_string(last - 1)), "Image"),
            "GUI_Window_01/BadgeFull");
}

// 3200 experience points leave three pending level-ups. While any remain, the skill sub-menu is
// shown and the assign window stays hidden until a skill is picked.
TEST_F(FrameCharacterScreenTest, AssigningSkillsUsesThePendingLevelUps) {
  StartCampaign(kPlainSoldier);
  player->AddExperience(3200);
  ASSERT_EQ(player->GetPendingLevelUps(), 3);
  FrameCharacterScreen* screen = Open();
  ASSERT_NE(screen, nullptr);
  CEGUI::Window* subMenu = W(screen, "SubMenu");
  CEGUI::Window* assignWindow = W(screen, "WindowAssign");
  ASSERT_TRUE(subMenu->isVisible());
  EXPECT_FALSE(assignWindow->isVisible());
  // Five skills to learn: the sixth slot stays empty, and scrolling finds no more.
  EXPECT_EQ(CeguiCompat::ToUtf8(W(screen, "SubMenu/Skill0")->getText()), Localised("str_SKILL_SHARP_BLADES"));
  EXPECT_EQ(Property(W(screen, "SubMenu/Skill0/Icon"), "Image"), "Buttons_01/SkillSharpBladesNormal");
  // Only five skills are offered, so slot 5 is disabled with its icon hidden. The list fits in six
  // slots, so Down and Up both leave the offset at 0.
  EXPECT_TRUE(W(screen, "SubMenu/Skill5")->isDisabled());
  EXPECT_FALSE(W(screen, "SubMenu/Skill5/Icon")->isVisible());
  Click(W(screen, "SubMenu/ButtonDown"));
  EXPECT_EQ(screen->GetSubMenuOffset(), 0);
  Click(W(screen, "SubMenu/ButtonUp"));
  EXPECT_EQ(screen->GetSubMenuOffset(), 0);

  // The active skill is selected and described; learned slots are empty yet.
  EXPECT_EQ(Property(W(screen, "Window/FrameLeft/Skills/Skill0"), "NormalImage"), "Buttons_01/Skill2Normal");
  EXPECT_EQ(CeguiCompat::ToUtf8(W(screen, "Window/FrameLeft/Skills/Description/LabelTitle")->getText()),
            Localised("str_SKILL_DRUNKEN_FRENZY"));
  EXPECT_TRUE(W(screen, "Window/FrameLeft/Skills/Skill1")->isDisabled());

  // Picking an offered skill opens the assign window titled with that skill. Assign teaches it,
  // takes one pending level-up and hides the window. The offered list then closes up, so slot 1
  // shows the next skill.
  Click(W(screen, "SubMenu/Skill1"));
  ASSERT_TRUE(assignWindow->isVisible());
  EXPECT_EQ(CeguiCompat::ToUtf8(W(screen, "WindowAssign/LabelTitle")->getText()), Localised("str_SKILL_STEADY_AIM"));
  Click(W(screen, "WindowAssign/ButtonAssign"));
  EXPECT_FALSE(assignWindow->isVisible());
  EXPECT_TRUE(player->HasSkill("steady_aim"));
  EXPECT_EQ(player->GetPendingLevelUps(), 2);
  EXPECT_TRUE(subMenu->isVisible()) << "level-ups remain";
  CEGUI::Window* learned = W(screen, "Window/FrameLeft/Skills/Skill1");
  EXPECT_FALSE(learned->isDisabled());
  EXPECT_EQ(Property(learned, "NormalImage"), "Buttons_01/SkillSteadyAimNormal");
  EXPECT_EQ(CeguiCompat::ToUtf8(W(screen, "SubMenu/Skill1")->getText()), Localised("str_SKILL_QUICK_HANDS"))
      << "the learned skill is no longer offered";
  // Clicking a learned slot shows that skill's description in the left panel.
  Click(learned);
  EXPECT_EQ(CeguiCompat::ToUtf8(W(screen, "Window/FrameLeft/Skills/Description/LabelText")->getText()),
            Localised("str_SKILL_STEADY_AIM_DESCRIPTION"));

  // Close leaves everything as it was.
  Click(W(screen, "SubMenu/Skill0"));
  Click(W(screen, "WindowAssign/ButtonClose"));
  EXPECT_FALSE(assignWindow->isVisible());
  EXPECT_EQ(player->GetPendingLevelUps(), 2);

  // Slot 0 is assigned twice more, one for each remaining level-up, which uses them all up and
  // hides the sub-menu.
  for (int pending = 2; pending > 0; --pending) {
    Click(W(screen, "SubMenu/Skill0"));
    Click(W(screen, "WindowAssign/ButtonAssign"));
  }
  EXPECT_EQ(player->GetPendingLevelUps(), 0);
  EXPECT_EQ(player->GetSkillCount(), 3);
  EXPECT_FALSE(subMenu->isVisible()) << "the third assignment closes the sub-menu";

  // Without a level-up Assign teaches nothing.
  CEGUI::WindowEventArgs args(W(screen, "WindowAssign/ButtonAssign"));
  // Called directly because the assign window is hidden by now. The handler still reports the
  // event as handled but teaches nothing.
  EXPECT_TRUE(screen->AssignClicked(args));
  EXPECT_EQ(player->GetSkillCount(), 3);
  ExpectNoCeguiFailure();
}

// Learning the last skill of a scrolled list shortens it: the list scrolls back so
// that its six slots stay filled.
TEST_F(FrameCharacterScreenTest, LearningTheLastSkillScrollsTheShortenedListBack) {
  // kTwoMoreSkills adds two skills after the bundled ones, so seven are offered and Down can
  // scroll one step.
  StartCampaign((std::string(kPlainSoldier) + kTwoMoreSkills).c_str());
  player->AddExperience(3200);
  ASSERT_EQ(player->GetPendingLevelUps(), 3);
  FrameCharacterScreen* screen = Open();
  ASSERT_NE(screen, nullptr);
  // Down shows the next skill.
  Click(W(screen, "SubMenu/ButtonDown"));
  ASSERT_EQ(screen->GetSubMenuOffset(), 1);
  // At offset 1, slot 5 shows the seventh skill, gun_drill. Learning it leaves six, so the offset
  // drops back to 0 and all six slots are enabled again.
  Click(W(screen, "SubMenu/Skill5"));
  Click(W(screen, "WindowAssign/ButtonAssign"));
  EXPECT_TRUE(player->HasSkill("gun_drill"));
  ASSERT_EQ(player->GetPendingLevelUps(), 2);
  EXPECT_EQ(screen->GetSubMenuOffset(), 0);
  for (int slot = 0; slot < 6; ++slot)
    EXPECT_FALSE(W(screen, "SubMenu/Skill" + std::to_string(slot))->isDisabled()) << slot;
  EXPECT_EQ(CeguiCompat::ToUtf8(W(screen, "SubMenu/Skill0")->getText()), Localised("str_SKILL_SHARP_BLADES"));
  ExpectNoCeguiFailure();
}

TEST_F(FrameCharacterScreenTest, HelpTwiceRestoresThePortraitAndCloseEndsThePause) {
  StartCampaign(kPlainSoldier);
  FrameCharacterScreen* screen = Open();
  ASSERT_NE(screen, nullptr);
  CEGUI::Window* image = W(screen, "Window/FrameRight/Character/Image");
  CEGUI::Window* text = W(screen, "Window/FrameRight/Character/Text");
  EXPECT_TRUE(image->isVisible());
  EXPECT_FALSE(text->isVisible());
  EXPECT_FALSE(text->getText().empty());
  CEGUI::Window* help = W(screen, "Window/FrameRight/Character/ButtonHelp");
  // Help swaps the portrait for its text, which already holds text while hidden. A second click
  // swaps them back.
  Click(help);
  EXPECT_FALSE(image->isVisible());
  EXPECT_TRUE(text->isVisible());
  Click(help);
  EXPECT_TRUE(image->isVisible());
  EXPECT_FALSE(text->isVisible());

  // Close asks for removal and ends the pause at once, but the frame leaves the manager only after
  // the next scene frame.
  Click(W(screen, "Window/BottomBar/ButtonClose"));
  EXPECT_TRUE(screen->isRequestingRemove());
  EXPECT_FALSE(gui->WantsGamePause());
  SceneFrame();
  EXPECT_EQ(gui->FindWindowA(WT_CHARACTER_SCREEN), nullptr);

  // The C key's toggle opens it over the current frame and closes it again; Enter
  // closes it too.
  gui->ShowFrame(WT_FADE_OUT);
  gui->ToggleWindow(WT_CHARACTER_SCREEN);
  EXPECT_TRUE(gui->IsWindowVisible(WT_CHARACTER_SCREEN));
  EXPECT_TRUE(gui->WantsGamePause());
  gui->ToggleWindow(WT_CHARACTER_SCREEN);
  EXPECT_FALSE(gui->IsWindowVisible(WT_CHARACTER_SCREEN));
  // A frame passes before the screen is toggled open again, so the closed screen has been removed
  // first, as after Close above.
  env.Frame();
  gui->ToggleWindow(WT_CHARACTER_SCREEN);
  ASSERT_TRUE(gui->IsWindowVisible(WT_CHARACTER_SCREEN));
  Key(VGLK_ENTER, 0x1C);
  env.Frame();
  EXPECT_EQ(gui->FindWindowA(WT_CHARACTER_SCREEN), nullptr);
  EXPECT_FALSE(gui->WantsGamePause());
  ExpectNoCeguiFailure();
}

TEST_F(FrameCharacterScreenTest, EverySkillOfTheGameScriptHasItsButtonPictures) {
  StartCampaign("");
  // The imageset is read as plain text and searched for name="..." attributes rather than parsed.
  std::ifstream file(BRINEMARK_SOURCE_DIR "/data/gui/imagesets/Buttons_01.imageset");
  const std::string images((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  IVScriptInstance* game = Vision::GetScriptManager()->GetGameScript();
  for (int group = 1; group <= 3; ++group) {
    int n = 0;
    // Groups 1 to 3 are each asked for their skill count, then for each skill by index.
    ASSERT_TRUE(game->ExecuteFunctionArg("GetSkillCount", "i>i", group, &n));
    for (int i = 1; i <= n; ++i) {
      VString s[5];
      int flags[2] = {0, 0};
      float f[13] = {};
      // The receiving variables match the outputs after '>' in the signature: five strings, two
      // ints and thirteen floats. Only the first string (the name, used in messages) and the
      // fourth (the button image base) are checked.
      ASSERT_TRUE(game->ExecuteFunctionArg("GetSkillAt", "ii>sssssiifffffffffffff", i, group, &s[0], &s[1], &s[2],
                                           &s[3], &s[4], &flags[0], &flags[1], &f[0], &f[1], &f[2], &f[3], &f[4],
                                           &f[5], &f[6], &f[7], &f[8], &f[9], &f[10], &f[11], &f[12]));
      // Each skill's image base needs both a Normal and a Disabled entry, the two states the skill
      // buttons use.
      for (const char* state : {"Normal", "Disabled"})
        EXPECT_NE(images.find(std::string("name=\"") + s[3].AsChar() + state + "\""), std::string::npos)
            << s[0].AsChar() << " of group " << group << ": " << s[3].AsChar() << state;
    }
  }
}

}  // namespace
