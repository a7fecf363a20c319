// The land head-up frame: its four hero panels (shown for the heroes there are, with
// their units, selection, camera follow and active skills), the rum potion and the
// toolbox, the stronghold's tutorial, and the exit button: inside the escape area it
// sends the player back to the map at the next update, outside it leads the player's
// units to the escape area and says so in a line; its glow pulses only while leaving
// is possible.
#include "code/gui/GuiFrameTesting.h"

#include "Managers/AchievementManager.h"
#include "Managers/ArtifactManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/TownManager.h"
#include "Managers/TutorialManager.h"
#include "components/HealthBarComponent.h"
#include "core/ComponentMessages.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/RtsManager.h"
#include "core/ScriptBindings.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/HeroStats.h"
#include "entities/HeroUnitRecord.h"
#include "entities/Nation.h"
#include "entities/PlayerStats.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierStats.h"
#include "entities/UnitEntity.h"
#include "entities/UnitEntityTemplate.h"
#include "gui/CeguiCompat.h"
#include "gui/FrameHealthBar.h"
#include "gui/FrameInGameMessages.h"
#include "gui/FrameLandBattleHud.h"
#include "gui/FrameLowHPOverlay.h"
#include "support/MessageRecorder.h"
#include "support/ScratchSaveFolder.h"

#include "engine/Vision.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Fixture for the land HUD. SetUp builds the campaign, the game script, two nations, the RTS
// manager and then the open frame. TearDown takes these apart again, the scratch folder last. Each
// test starts with the frame shown, the player outside no escape flag, teleporting allowed and an
// empty teleport target.
class LandBattleHudTest : public GuiFrameTest {
 protected:
  // The order matters: the GUI base comes first, then the campaign before the script, and the RTS
  // manager's init before the frame is shown. The closing env.Frame() runs one update before any
  // test acts.
  void SetUp() override {
    GuiFrameTest::SetUp();
    // The campaign starts before the script, so that it starts empty; the settings it
    // applies go to a scratch folder.
    documents = std::make_unique<ScratchSaveFolder>();
    GameSessionManager::GetInstance();
    // The game's own script: the rum's wait and the skills; its sound scripts are
    // not this frame's business.
    std::ifstream file(BRINEMARK_SOURCE_DIR "/data/scripts/GameScript.lua");
    std::stringstream text;
    // The prepended local table shadows any global GameManager for the whole chunk. The script's
    // own GameManager.LoadScript calls therefore reach this empty function and load nothing.
    text << "local GameManager = {LoadScript = function() end}\n" << file.rdbuf();
    const std::string script = text.str();
    VScriptResourceManager* scripts = Vision::GetScriptManager();
    // The size is passed explicitly, so the text need not end at the first NUL. The ASSERT stops
    // the test if no instance came of the text.
    scripts->SetGameScript(scripts->CreateScriptInstanceFromText("GameScript.lua", script.c_str(), script.size()));
    ASSERT_NE(scripts->GetGameScript(), nullptr);
    // TearDown clears this terrain again.
    Vision::World.SetFlatTerrain(0.0f);
    game = GameManager::GetInstance();
    // Nation 1 is the one MakeUnit and the escape test give their units, so those units count as
    // the player's. The empty teleport target is the starting value that Target() compares against
    // in the exit tests.
    game->ResetNations();
    game->AddNation(new Nation(0, "None"));
    game->AddNation(new Nation(1, "Player"));
    game->SetLocation(1);
    game->SetCanTeleport(true);
    game->SetTeleportTarget("");
    // Paired with OneTimeDeInit in TearDown; it runs before the frame is shown.
    RtsManager::GlobalManager().OneTimeInit();
    gui->ShowFrame(WT_LAND_BATTLE_HUD);
    // These ASSERTs end SetUp, and so the test, if the frame or its exit button or glow is
    // missing. No test body then runs against a null pointer.
    hud = Get<FrameLandBattleHud>(WT_LAND_BATTLE_HUD);
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->GetExitButton(), nullptr);
    ASSERT_NE(hud->GetExitGlow(), nullptr);
    env.Frame();
  }
  // The order is the reverse of SetUp. Soldiers given a test-local SoldierStats are unhooked
  // before the entities are removed, since that stats object is gone once the test body returns.
  void TearDown() override {
    for (SoldierEntity* soldier : borrowedStats) soldier->SetStats(nullptr);
    // The escape flag is reset before the manager is de-initialised, so the next test does not
    // start inside the area.
    RtsManager::GlobalManager().SetPlayerIsInsideEscapeArea(false);
    RtsManager::GlobalManager().OneTimeDeInit();
    Vision::Game.RemoveAllEntities();
    Vision::Game.FreeRemovedEntities();
    Vision::World.ClearTerrain();
    GUIManager::CleanInstance();
    // The singletons go in this order, GameManager last. Then the script is unset, the base
    // fixture tears down the GUI environment, and only then is the scratch folder dropped.
    for (void (*clean)() : {&GameSessionManager::CleanInstance, &ArtifactManager::CleanInstance,
                            &AchievementManager::CleanInstance, &TutorialManager::CleanInstance,
                            &TownManager::CleanInstance, &GameManager::CleanInstance})
      clean();
    Vision::GetScriptManager()->SetGameScript(nullptr);
    GuiFrameTest::TearDown();
    documents.reset();
  }
  // Converts the current teleport target to std::string so EXPECT_EQ compares text, not pointers.
  std::string Target() const { return game->GetCurrentTeleportTarget().AsChar(); }

  static GameSessionManager* Session() { return GameSessionManager::GetInstance(); }
  // A unit of the player's nation in the scene with that many soldiers and id.
  static UnitEntity* MakeUnit(int64_t id, int soldiers, const VisVector_cl& at = VisVector_cl(0, 0, 0)) {
    // For soldiers 3 this builds m_iNation="1",m_iNumSoldiers="3".
    const std::string params = "m_iNation=\"1\",m_iNumSoldiers=\"" + std::to_string(soldiers) + "\"";
    auto* unit = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", at, nullptr, params.c_str()));
    // If creation fails, null is returned without an id and the callers assert on it. The
    // selection tests give a record and a unit the same id, 101, so the panel finds the unit for
    // that record.
    if (unit) unit->SetUniqueID(id);
    return unit;
  }
  // A led unit's record: its picture and that many soldier records.
  static void Lead(HeroStats* hero, int64_t id, const char* image, int soldiers) {
    // The record goes to AddUnitRecord, and the ASSERT only returns from this helper if the hero
    // refuses it. The fixed image set makes the unit button images read like
    // "UnitFaces_01/PirateBasicHover". There is one SoldierStats per soldier, so 3 soldiers show
    // as the count "3".
    auto* record = new HeroUnitRecord();
    record->m_pTemplate->m_iUniqueID = id;
    record->m_pTemplate->m_sImageSet = "UnitFaces_01";
    record->m_pTemplate->m_sUnitImage = image;
    for (int i = 0; i < soldiers; ++i) record->m_soldiers.push_back(new SoldierStats());
    ASSERT_TRUE(hero->AddUnitRecord(record));
  }
  // The player's character: template, record and its unit in the scene.
  UnitEntity* PlayerCharacter(const char* name, int64_t id) {
    PlayerStats* player = Session()->GetPlayer();
    // Sets up the player's own template: its id, its name (the rum sound test changes this name
    // later) and its images. The skill image "set:Buttons_01 image:Skill1Normal" is what the skill
    // test sees as "Buttons_01/Skill1NormalHover" and "Buttons_01/Skill1NormalDisabled".
    UnitEntityTemplate* t = player->GetCharacterTemplate();
    t->m_iUniqueID = id;
    t->m_sUnitName = name;
    t->m_sImageSet = "CharacterImages_01";
    t->m_sUnitImage = "Jolie";
    t->m_sSkillImage = "set:Buttons_01 image:Skill1Normal";
    t->m_iUnitType = 2;
    UnitEntity* unit = MakeUnit(id, 1);
    // On failure the template stays changed and null is returned; callers assert on it.
    if (!unit) return nullptr;
    // The last test relies on game->GetPlayerEntity() returning this unit. The unit is also added
    // to the RTS player's units so selection and following can reach it.
    unit->SetEntityKey("PlayerCharacter");
    unit->SetHeroStats(player);
    RtsManager::GlobalManager().GetPlayer()->AddPlayerUnit(unit);
    return unit;
  }
  // Two updates. In the selection test the units panel folds out on the first update after a
  // click, and the unit count is read after the next one.
  void Refresh() {
    env.Frame();
    env.Frame();
  }
  // Every soldier of the unit misses a hit point.
  static void Wound(UnitEntity* unit) {
    ASSERT_NE(unit, nullptr);
    ASSERT_GT(unit->GetNumSoldiers(), 0);
    for (int i = 0; i < unit->GetNumSoldiers(); ++i) {
      SoldierStats* stats = unit->GetSoldierAtIndex(i)->GetStats();
      ASSERT_NE(stats, nullptr);
      stats->m_Hitpoints.SetCurrent(stats->m_Hitpoints.GetMaximum() - 1);
    }
  }
  static std::string Property(CEGUI::Window* window, const char* name) {
    // Reads the property through CeguiCompat into a std::string. The tests compare it with values
    // like "UnitFaces_01/HeroCorsairNormal".
    std::string value;
    CeguiCompat::GetProperty(window, name, value);
    return value;
  }
  static bool Selected(CEGUI::Window* window) {
    // Returns false both for an unselected toggle button and for any window that is not a
    // ToggleButton.
    auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(window);
    return toggle && toggle->isSelected();
  }
  static void Fire(CEGUI::Window* window, const CEGUI::String& event) {
    ASSERT_NE(window, nullptr);
    // Fires the named event straight at the window with mouse arguments and an empty namespace.
    // The tests use this for the double-click and for the toolbox's EventClicked.
    CEGUI::MouseEventArgs args(window);
    window->fireEvent(event, args, "");
  }

  // Set in SetUp. One test sets hud to null after closing the frame itself.
  GameManager* game = nullptr;
  FrameLandBattleHud* hud = nullptr;
  // Soldiers whose stats point to a SoldierStats local to a test; TearDown unhooks them.
  std::vector<SoldierEntity*> borrowedStats;
  // Holds the scratch folder for the campaign's settings; it is reset last in TearDown.
  std::unique_ptr<ScratchSaveFolder> documents;
};

// Inside the area, an empty target becomes "scenes\\world01\\World.vscene" after the update, while
// "17-sea" stays "17-sea".
TEST_F(LandBattleHudTest, InsideTheEscapeAreaTheExitTargetsTheCurrentTargetOrTheWorldAtTheNextUpdate) {
  RtsManager::GlobalManager().SetPlayerIsInsideEscapeArea(true);
  struct Case {
    const char* before;
    const char* after;
  };
  for (const Case& c : {Case{"", "scenes\\world01\\World.vscene"}, Case{"17-sea", "17-sea"}}) {
    game->SetTeleportTarget(c.before);
    Click(hud->GetExitButton());
    // The click only asks; the target is set by the next update.
    EXPECT_TRUE(hud->IsExitRequested());
    EXPECT_EQ(Target(), c.before);
    env.Frame();
    // The same update both clears the request and sets the target, so each pass of the loop starts
    // with no request pending.
    EXPECT_FALSE(hud->IsExitRequested());
    EXPECT_EQ(Target(), c.after);
  }
  ExpectNoCeguiFailure();
}

TEST_F(LandBattleHudTest, OutsideTheEscapeAreaTheExitLeadsThePlayersUnitsThereAndSaysSo) {
  RtsManager::GlobalManager().SetPlayerIsInsideEscapeArea(false);
  // The escape area is the entity keyed "EscapeArea" at (40, 30). The unit's move target must
  // centre there within 0.5.
  VisBaseEntity_cl* escape = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(40, 30, 0));
  ASSERT_NE(escape, nullptr);
  escape->SetEntityKey("EscapeArea");
  // The unit is created without MakeUnit and has no id. The ASSERT below shows that creating it
  // alone makes it the player's only unit.
  auto* unit = static_cast<UnitEntity*>(
      Vision::Game.CreateEntity("UnitEntity", VisVector_cl(0, 0, 0), nullptr, "m_iNation=\"1\",m_iNumSoldiers=\"1\""));
  ASSERT_NE(unit, nullptr);
  ASSERT_EQ(RtsManager::GlobalManager().GetPlayer()->GetPlayerUnitCount(), 1);
  // Not selected: the button leads every unit out.
  ASSERT_EQ(RtsManager::GlobalManager().GetPlayer()->GetNumSelected(), 0);

  Click(hud->GetExitButton());
  EXPECT_FALSE(hud->IsExitRequested());
  ASSERT_TRUE(unit->GetUnitTargetBox().IsValid());
  VisVector_cl centre(0, 0, 0);
  // The centre is the mean of the box's four corners. For example, (39,29), (41,29), (41,31) and
  // (39,31) average to (40,30).
  for (int i = 0; i < 4; ++i) centre += unit->GetUnitTargetBox().GetPoint(i);
  centre = centre / 4.0f;
  EXPECT_NEAR(centre.x, 40.0f, 0.5f);
  EXPECT_NEAR(centre.y, 30.0f, 0.5f);
  // A line says why nothing leaves yet.
  auto* messages = dynamic_cast<FrameInGameMessages*>(gui->FindWindowA(WT_INGAME_MESSAGES));
  ASSERT_NE(messages, nullptr);
  // Exactly one upper line is expected. find() matches a substring because queued lines carry
  // FrameInGameMessages::kPrefix, which another test strips.
  ASSERT_EQ(messages->GetUpperQueue().size(), 1u);
  EXPECT_NE(CeguiCompat::ToUtf8(messages->GetUpperQueue().front().text)
                .find("All hands back to the landing! Press Leave again once everyone is there."),
            std::string::npos);
  // Outside the area the click requested nothing, so the update leaves the empty target from
  // SetUp.
  env.Frame();
  EXPECT_EQ(Target(), "");
}

TEST_F(LandBattleHudTest, WithoutTeleportingTheExitDoesNothingAndTheGlowStaysHidden) {
  // Even inside the area, turning teleporting off makes the click request nothing. Five updates
  // neither set a target nor show the glow.
  RtsManager::GlobalManager().SetPlayerIsInsideEscapeArea(true);
  game->SetCanTeleport(false);
  Click(hud->GetExitButton());
  EXPECT_FALSE(hud->IsExitRequested());
  for (int i = 0; i < 5; ++i) env.Frame();
  EXPECT_EQ(Target(), "");
  EXPECT_FALSE(hud->GetExitGlow()->isVisible());
}

TEST_F(LandBattleHudTest, TheGlowPulsesOnlyInsideTheEscapeAreaWithTheCursorOffTheButton) {
  CEGUI::Window* glow = hud->GetExitGlow();
  RtsManager::GlobalManager().SetPlayerIsInsideEscapeArea(false);
  // Outside the area one update leaves the glow hidden.
  env.Frame();
  EXPECT_FALSE(glow->isVisible());

  RtsManager::GlobalManager().SetPlayerIsInsideEscapeArea(true);
  // Phase 0.1 per frame: alpha max(sin(3 * phase), 0).
  env.Frame();
  EXPECT_TRUE(glow->isVisible());
  // The first update gives phase 0.1, so alpha is sin(0.3), about 0.2955. The second gives
  // sin(0.6), about 0.5646.
  EXPECT_NEAR(glow->getAlpha(), std::sin(0.3f), 1e-4f);
  env.Frame();
  EXPECT_NEAR(glow->getAlpha(), std::sin(0.6f), 1e-4f);
  // Past half a period of the pulse the alpha rests at 0.
  for (int i = 0; i < 9; ++i) env.Frame();
  EXPECT_TRUE(glow->isVisible());
  EXPECT_EQ(glow->getAlpha(), 0.0f);

  // The handlers are called directly with empty arguments. With the cursor on the button the next
  // update hides the glow, and leaving shows it again.
  hud->OnExitMouseEnters(CEGUI::EventArgs());
  env.Frame();
  EXPECT_FALSE(glow->isVisible());
  hud->OnExitMouseLeaves(CEGUI::EventArgs());
  env.Frame();
  EXPECT_TRUE(glow->isVisible());
}

TEST_F(LandBattleHudTest, OpensWithFourPanelsAndTheGameScriptsRumWaitAndCloses) {
  // Every panel is checked for its windows. Only panel 0, the player's, has a second hit point
  // bar.
  ASSERT_EQ(hud->GetPanelCount(), FrameLandBattleHud::kPanels);
  for (int d = 0; d < FrameLandBattleHud::kPanels; ++d) {
    const UnitFrame& panel = hud->GetPanel(d);
    for (CEGUI::Window* w : {panel.m_pPanelRoot, panel.m_pUnitsPanel, panel.m_pHeroButton, panel.m_pHitpointBar0,
                             panel.m_pSkillButton, panel.m_pSkillCoolDown, panel.m_pSkillGlow, panel.m_pBackground,
                             panel.m_pUnitButtons[0], panel.m_pUnitButtons[2], panel.m_pUnitCounts[1]})
      EXPECT_NE(w, nullptr) << "panel " << d;
    EXPECT_EQ(panel.m_pHitpointBar1 != nullptr, d == 0);
    // Ids follow the panel index d. For d = 2 the hero button is 20, unit button [2] is 23 and the
    // skill button is 2.
    EXPECT_EQ(panel.m_pHeroButton->getID(), (CEGUI::uint)(10 * d));
    EXPECT_EQ(panel.m_pUnitButtons[2]->getID(), (CEGUI::uint)(10 * d + 3));
    EXPECT_EQ(panel.m_pSkillButton->getID(), (CEGUI::uint)d);
  }
  for (CEGUI::Window* w : {hud->GetRumButton(), hud->GetRumGlow(), hud->GetRumCoolDown(), hud->GetRumCount(),
                           hud->GetToolboxButton(), hud->GetToolboxCount(), hud->GetMoneyText()})
    EXPECT_NE(w, nullptr);
  // "GetCollectableCooldown" of the game script.
  EXPECT_FLOAT_EQ(hud->GetRumCoolDownLength(), 60.0f);
  // Toolboxes mend ships only.
  EXPECT_TRUE(hud->GetToolboxButton()->isDisabled());

  // Closing with true removes the window, so FindWindowA finds nothing. The fixture then keeps no
  // pointer to the closed frame.
  gui->CloseWindow(WT_LAND_BATTLE_HUD, true);
  EXPECT_EQ(gui->FindWindowA(WT_LAND_BATTLE_HUD), nullptr);
  hud = nullptr;
  ExpectNoCeguiFailure();
}

TEST_F(LandBattleHudTest, ARumWaitOfNoLengthFromTheScriptKeepsTheDefault) {
  // Each pass appends a later global GetCollectableCooldown returning 0.0 or -5.0. In Lua the
  // later definition replaces the one in the game script.
  for (const char* length : {"0.0", "-5.0"}) {
    SCOPED_TRACE(length);
    std::ifstream file(BRINEMARK_SOURCE_DIR "/data/scripts/GameScript.lua");
    std::stringstream text;
    text << "local GameManager = {LoadScript = function() end}\n"
         << file.rdbuf() << "\nfunction GetCollectableCooldown(id) return " << length << " end\n";
    const std::string script = text.str();
    VScriptResourceManager* scripts = Vision::GetScriptManager();
    scripts->SetGameScript(scripts->CreateScriptInstanceFromText("GameScript.lua", script.c_str(), script.size()));
    // The frame is reopened so it reads the length from the new script. A length that is zero or
    // below leaves the default of 15.
    gui->CloseWindow(WT_LAND_BATTLE_HUD, true);
    gui->ShowFrame(WT_LAND_BATTLE_HUD);
    hud = Get<FrameLandBattleHud>(WT_LAND_BATTLE_HUD);
    ASSERT_NE(hud, nullptr);
    EXPECT_FLOAT_EQ(hud->GetRumCoolDownLength(), 15.0f);
    // The overlay stands at the share of the default wait left.
    ArtifactManager::GetInstance()->ResetGrogCooldown(7.5f);
    env.Frame();
    ASSERT_TRUE(hud->GetRumCoolDown()->isVisible());
    EXPECT_NEAR(hud->GetRumCoolDown()->getHeight().d_scale, ArtifactManager::GetInstance()->GetGrogCooldown() / 15.0f,
                1e-4f);
    // The wait is cleared so the next pass starts with no overlay.
    ArtifactManager::GetInstance()->ResetGrogCooldown(0.0f);
    env.Frame();
  }
}

// A script may start a wait longer than the length the HUD took from the game
// script: the overlay then covers the button, not more.
TEST_F(LandBattleHudTest, ARumWaitLongerThanItsLengthShowsTheOverlayAtFullHeightAndNoTaller) {
  const float length = hud->GetRumCoolDownLength();
  ASSERT_GT(length, 0.0f);
  // Three times the length would give a height of 3. The overlay stops at 1.0, the full button.
  ArtifactManager::GetInstance()->ResetGrogCooldown(length * 3.0f);
  env.Frame();
  ASSERT_TRUE(hud->GetRumCoolDown()->isVisible());
  EXPECT_FLOAT_EQ(hud->GetRumCoolDown()->getHeight().d_scale, 1.0f);
  // With the default length of 60, a 30 s wait gives a height near 0.5.
  ArtifactManager::GetInstance()->ResetGrogCooldown(length / 2.0f);
  env.Frame();
  EXPECT_NEAR(hud->GetRumCoolDown()->getHeight().d_scale, ArtifactManager::GetInstance()->GetGrogCooldown() / length, 1e-4f);
  ArtifactManager::GetInstance()->ResetGrogCooldown(0.0f);
  env.Frame();
}

TEST_F(LandBattleHudTest, PanelsShowForTheHeroesThereAreWithTheirUnitsAndBars) {
  GameSessionManager* session = Session();
  PlayerStats* player = session->GetPlayer();
  // 30 of 120 hit points is a share of 0.25. The player's bar stands at 0.25 × 0.8 = 0.2 of the
  // height, and the corsair's 50 of 200 gives a width of 0.25.
  player->GetSoldierStats()->m_Hitpoints.SetMaximum(120);
  player->GetSoldierStats()->m_Hitpoints.SetCurrent(30);
  player->AddMoney(250);
  // Heroes 4 and 5 of the game script's unit table.
  HeroStats* corsair = session->AddHeroById(4, VisVector_cl(0, 0, 0));
  HeroStats* buccaneer = session->AddHeroById(5, VisVector_cl(0, 0, 0));
  ASSERT_NE(corsair, nullptr);
  ASSERT_NE(buccaneer, nullptr);
  corsair->GetSoldierStats()->m_Hitpoints.SetMaximum(200);
  corsair->GetSoldierStats()->m_Hitpoints.SetCurrent(50);
  Lead(buccaneer, 501, "PirateBasic", 4);
  Lead(buccaneer, 502, "BrinemarkBasic", 2);
  // Panel 0 is the player's. The two heroes take panels 1 and 2 in the order they were added, and
  // panel 3 has no hero.
  Refresh();

  EXPECT_TRUE(hud->GetPanel(1).m_pPanelRoot->isVisible());
  EXPECT_TRUE(hud->GetPanel(2).m_pPanelRoot->isVisible());
  EXPECT_FALSE(hud->GetPanel(3).m_pPanelRoot->isVisible()) << "no third hero";
  EXPECT_EQ(CeguiCompat::ToUtf8(hud->GetMoneyText()->getText()), "250");

  // The player's bars fill at most 80 %; a hero's bar all of its width.
  EXPECT_EQ(hud->GetPanel(0).m_pHitpointBar0->getHeight(), CEGUI::UDim(0.25f * 0.8f, 0.0f));
  EXPECT_EQ(hud->GetPanel(1).m_pHitpointBar0->getWidth(), CEGUI::UDim(0.25f, 0.0f));
  // Beyond the maximum, or without one, a bar fills its room and no more.
  player->GetSoldierStats()->m_Hitpoints.SetCurrent(500);
  corsair->GetSoldierStats()->m_Hitpoints.SetMaximum(-1);
  corsair->GetSoldierStats()->m_Hitpoints.SetCurrent(10000);
  Refresh();
  EXPECT_EQ(hud->GetPanel(0).m_pHitpointBar0->getHeight(), CEGUI::UDim(0.8f, 0.0f));
  EXPECT_EQ(hud->GetPanel(1).m_pHitpointBar0->getWidth(), CEGUI::UDim(1.0f, 0.0f));

  // The hero's portrait from the script's table, the skill's text from its skills.
  const UnitFrame& first = hud->GetPanel(1);
  EXPECT_EQ(Property(first.m_pHeroButton, "NormalImage"), "UnitFaces_01/HeroCorsairNormal");
  EXPECT_EQ(Property(first.m_pHeroButton, "SelectedImage"), "UnitFaces_01/HeroCorsairSelected");
  EXPECT_EQ(CeguiCompat::ToUtf8(first.m_pSkillButton->getTooltipText()),
            "Blade Tornado: Jolie spins through the enemy ranks and strikes everyone around her.");

  // No units: no unit buttons and the background as it was; two units: 240 pixels.
  for (CEGUI::Window* button : first.m_pUnitButtons) EXPECT_FALSE(button->isVisible());
  const UnitFrame& second = hud->GetPanel(2);
  EXPECT_TRUE(second.m_pUnitButtons[0]->isVisible());
  EXPECT_TRUE(second.m_pUnitButtons[1]->isVisible());
  EXPECT_FALSE(second.m_pUnitButtons[2]->isVisible());
  EXPECT_EQ(second.m_pBackground->getWidth(), CEGUI::UDim(0.0f, 240.0f));
  // The background width grows with the units led: 240 pixels for two, 165 for one and 320 for
  // three.
  Lead(corsair, 401, "ColonialBasic", 1);
  Refresh();
  EXPECT_EQ(first.m_pBackground->getWidth(), CEGUI::UDim(0.0f, 165.0f));
  Lead(corsair, 402, "ColonialBasic", 1);
  Lead(corsair, 403, "ColonialBasic", 1);
  Refresh();
  EXPECT_EQ(first.m_pBackground->getWidth(), CEGUI::UDim(0.0f, 320.0f));
  ExpectNoCeguiFailure();
}

TEST_F(LandBattleHudTest, AClickSelectsTheUnitAndTheUnitsFoldOutUntilNothingOfThePanelIsSelected) {
  PlayerStats* player = Session()->GetPlayer();
  UnitEntity* character = PlayerCharacter("Walker", 100);
  ASSERT_NE(character, nullptr);
  Lead(player, 101, "PirateBasic", 3);
  UnitEntity* crew = MakeUnit(101, 3, VisVector_cl(10, 0, 0));
  ASSERT_NE(crew, nullptr);
  Player* rts = RtsManager::GlobalManager().GetPlayer();
  Refresh();
  const UnitFrame& panel = hud->GetPanel(0);
  EXPECT_FALSE(panel.m_pUnitsPanel->isVisible());

  // A click on the hero button selects only the character and makes the camera follow it; the
  // fold-out comes with the next update.
  Click(panel.m_pHeroButton);
  EXPECT_EQ(rts->GetNumSelected(), 1);
  EXPECT_TRUE(rts->IsSelected(character));
  EXPECT_EQ(RtsManager::GlobalManager().GetFollowedUnit(), character);
  env.Frame();
  EXPECT_TRUE(Selected(panel.m_pHeroButton));
  EXPECT_TRUE(panel.m_pUnitsPanel->isVisible()) << "the units fold out";
  env.Frame();
  // "3" is the soldier count of record 101, and the hover image comes from the record's image set
  // and picture.
  EXPECT_EQ(CeguiCompat::ToUtf8(panel.m_pUnitCounts[0]->getText()), "3");
  EXPECT_EQ(Property(panel.m_pUnitButtons[0], "HoverImage"), "UnitFaces_01/PirateBasicHover");

  // Without left control a click replaces the selection, with it it adds.
  Click(panel.m_pUnitButtons[0]);
  EXPECT_EQ(rts->GetNumSelected(), 1);
  EXPECT_TRUE(rts->IsSelected(crew));
  // The HUD reports left control as held once the manager's flag is set, so the next click adds to
  // the selection.
  RtsManager::GlobalManager().SetLeftControlDown(true);
  Click(panel.m_pHeroButton);
  EXPECT_EQ(rts->GetNumSelected(), 2);
  EXPECT_TRUE(hud->IsLeftControlHeld());
  // With two selected units, the followed unit stays the crew, which was selected first.
  EXPECT_EQ(RtsManager::GlobalManager().GetFollowedUnit(), crew) << "the first selected";
  RtsManager::GlobalManager().SetLeftControlDown(false);
  env.Frame();
  EXPECT_TRUE(Selected(panel.m_pHeroButton));
  EXPECT_TRUE(Selected(panel.m_pUnitButtons[0]));

  // Nothing selected: the units fold away over RudderOut_1st's length, then hide.
  rts->ClearSelection();
  // Once the selection is cleared, the first update deselects the hero button and starts the slide
  // timer at the fold-in animation's full length.
  env.Frame();
  EXPECT_FALSE(Selected(panel.m_pHeroButton));
  const float foldIn = CEGUI::AnimationManager::getSingleton().getAnimation("RudderOut_1st")->getDuration();
  EXPECT_NEAR(panel.m_fSlideTimer, foldIn, 1e-5f);
  EXPECT_TRUE(panel.m_pUnitsPanel->isVisible());
  // Five more updates are enough here for the panel and its background to hide.
  for (int i = 0; i < 5; ++i) env.Frame();
  EXPECT_FALSE(panel.m_pUnitsPanel->isVisible());
  EXPECT_FALSE(panel.m_pBackground->isVisible());
  ExpectNoCeguiFailure();
}

// The HUD lives all game: selecting and letting go again and again keeps only the
// last slide of each window that slides, not every slide ever run.
TEST_F(LandBattleHudTest, SelectingBackAndForthKeepsOnlyTheLastSlideOfEachWindow) {
  PlayerStats* player = Session()->GetPlayer();
  ASSERT_NE(PlayerCharacter("Walker", 100), nullptr);
  Lead(player, 101, "PirateBasic", 3);
  ASSERT_NE(MakeUnit(101, 3, VisVector_cl(10, 0, 0)), nullptr);
  Player* rts = RtsManager::GlobalManager().GetPlayer();
  Refresh();
  const UnitFrame& panel = hud->GetPanel(0);
  // Five rounds of folding out and in. If slides piled up, the count would grow with i; streaming
  // i shows which round broke.
  for (int i = 0; i < 5; ++i) {
    Click(panel.m_pHeroButton);
    for (int f = 0; f < 6; ++f) env.Frame();
    ASSERT_TRUE(panel.m_pUnitsPanel->isVisible()) << i;
    rts->ClearSelection();
    for (int f = 0; f < 6; ++f) env.Frame();
    ASSERT_FALSE(panel.m_pUnitsPanel->isVisible()) << i;
    // Three unit buttons and the background.
    EXPECT_EQ(hud->GetAnimationCount(), 4) << i;
  }
  ExpectNoCeguiFailure();
}

TEST_F(LandBattleHudTest, ADoubleClickMakesTheCameraFollowTheUnit) {
  UnitEntity* character = PlayerCharacter("Walker", 100);
  ASSERT_NE(character, nullptr);
  Refresh();
  CEGUI::Window* button = hud->GetPanel(0).m_pHeroButton;
  // No camera in the scene: not handled.
  Fire(button, CEGUI::Window::EventMouseDoubleClick);
  EXPECT_EQ(RtsManager::GlobalManager().GetFollowedUnit(), nullptr);

  VisBaseEntity_cl* camera = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 50));
  camera->SetEntityKey("CameraEntity");
  // The recorder component counts the messages the camera receives. It must see exactly one follow
  // start, and the game's follow-camera state must be on.
  auto* recorder = new MessageRecorder();
  camera->AddComponent(recorder);
  Fire(button, CEGUI::Window::EventMouseDoubleClick);
  EXPECT_EQ(RtsManager::GlobalManager().GetFollowedUnit(), character);
  EXPECT_EQ(recorder->Count(VIS_MSG_USER_CAMERA_FOLLOW_START), 1);
  EXPECT_TRUE(game->GetFollowCameraState());
}

TEST_F(LandBattleHudTest, TheSkillFiresOnceAndIsRefusedWhileItRunsOrCoolsDown) {
  UnitEntity* character = PlayerCharacter("Walker", 100);
  ASSERT_NE(character, nullptr);
  SoldierEntity* hero = character->GetSoldierAtIndex(0);
  ASSERT_NE(hero, nullptr);
  Refresh();
  const UnitFrame& panel = hud->GetPanel(0);
  EXPECT_EQ(Property(panel.m_pSkillButton, "HoverImage"), "Buttons_01/Skill1NormalHover");
  EXPECT_EQ(Property(panel.m_pSkillCoolDown, "Image"), "Buttons_01/Skill1NormalDisabled");
  EXPECT_FALSE(panel.m_pSkillGlow->isVisible());

  // The skill starts on the first click. Its cooldown delta is 60 at once, and the panel stores 60
  // and 10 as the lengths used for the overlay.
  Click(panel.m_pSkillButton);
  // The game script's active skill: 10 s long, 60 s until the next.
  EXPECT_FLOAT_EQ(hero->GetActiveSkillCooldownDelta(), 60.0f);
  EXPECT_FLOAT_EQ(panel.m_fSkillCoolDownLength, 60.0f);
  EXPECT_FLOAT_EQ(panel.m_fSkillActiveDuration, 10.0f);
  env.Frame();
  EXPECT_TRUE(panel.m_pSkillGlow->isVisible()) << "the skill runs";
  EXPECT_FALSE(panel.m_pSkillCoolDown->isVisible());
  const float alpha = panel.m_pSkillGlow->getAlpha();
  env.Frame();
  EXPECT_NE(panel.m_pSkillGlow->getAlpha(), alpha) << "it blinks";

  // Refused while the glow shows: the skill keeps its times.
  for (int i = 0; i < 5; ++i) hero->ThinkFunction();
  const float left = hero->GetActiveSkillCooldownDelta();
  Click(panel.m_pSkillButton);
  EXPECT_FLOAT_EQ(hero->GetActiveSkillCooldownDelta(), left);

  // Over: the cool-down shows its share of the wait after the skill (50 s).
  for (int i = 0; i < 200 && hero->GetActiveSkillDurationLeft() > 0.0f; ++i) hero->ThinkFunction();
  ASSERT_LE(hero->GetActiveSkillDurationLeft(), 0.0f);
  env.Frame();
  EXPECT_FALSE(panel.m_pSkillGlow->isVisible());
  ASSERT_TRUE(panel.m_pSkillCoolDown->isVisible());
  // The overlay divides by 60 − 10 = 50 s. A delta of 45 s, for example, gives a height of 0.9.
  EXPECT_NEAR(panel.m_pSkillCoolDown->getHeight().d_scale, hero->GetActiveSkillCooldownDelta() / 50.0f, 1e-4f);
  const float waiting = hero->GetActiveSkillCooldownDelta();
  Click(panel.m_pSkillButton);
  EXPECT_FLOAT_EQ(hero->GetActiveSkillCooldownDelta(), waiting) << "refused while it cools down";
  ExpectNoCeguiFailure();
}

// A skill the panel did not fire itself (the console's "Activeskill", or a panel
// that holds the lengths of an earlier, shorter skill) still shows its wait as a
// full overlay at most, never as a division by nothing or a bar beyond its button.
TEST_F(LandBattleHudTest, TheSkillWaitShowsAtMostAFullOverlayWhateverLengthsThePanelHolds) {
  UnitEntity* character = PlayerCharacter("Walker", 100);
  ASSERT_NE(character, nullptr);
  SoldierEntity* hero = character->GetSoldierAtIndex(0);
  ASSERT_NE(hero, nullptr);
  Refresh();
  // The skill is fired on the hero directly, not through the panel, so the panel's stored lengths
  // are whatever the cases below set.
  hero->ActivateHeroActiveSkill();
  for (int i = 0; i < 200 && hero->GetActiveSkillDurationLeft() > 0.0f; ++i) hero->ThinkFunction();
  ASSERT_LE(hero->GetActiveSkillDurationLeft(), 0.0f);
  ASSERT_GT(hero->GetActiveSkillCooldownDelta(), 20.0f);
  // The const_cast lets the test write the panel's stored lengths between updates.
  auto& panel = const_cast<UnitFrame&>(hud->GetPanel(0));
  const struct {
    float coolDownLength, activeDuration;
  } lengths[] = {{0.0f, 0.0f}, {10.0f, 10.0f}, {20.0f, 10.0f}};
  for (const auto& c : lengths) {
    SCOPED_TRACE(testing::Message() << c.coolDownLength << " s with " << c.activeDuration << " s active");
    panel.m_fSkillCoolDownLength = c.coolDownLength;
    panel.m_fSkillActiveDuration = c.activeDuration;
    env.Frame();
    ASSERT_TRUE(panel.m_pSkillCoolDown->isVisible());
    EXPECT_EQ(panel.m_pSkillCoolDown->getHeight(), CEGUI::UDim(1.0f, 0.0f));
  }
  ExpectNoCeguiFailure();
}

TEST_F(LandBattleHudTest, RumIsDrunkWithAWomansSoundForJolie) {
  RegisterLuaBindings();
  ArtifactManager::GetInstance();
  AchievementManager::GetInstance();
  SoundManager* sound = SoundManager::GetInstance();
  // Sound instances are counted only while the sound manager reports itself initialised; the flag
  // is turned off again at the end.
  VSoundManager::GlobalManager().SetInitialized(true);
  sound->AddSFXSound(SOUND_SFX_USE_GROG, "Sounds\\FX\\fx_use_grog.wav", true, false, 0.0f);
  sound->AddSFXSound(SOUND_SFX_USE_GROG_WOMAN, "Sounds\\FX\\fx_use_grog_woman.wav", true, false, 0.0f);
  Wound(PlayerCharacter("Walker", 100));
  Refresh();
  // None yet: the button is disabled and a click does nothing.
  EXPECT_TRUE(hud->GetRumButton()->isDisabled());
  EXPECT_FALSE(hud->OnRumClicked(CEGUI::WindowEventArgs(hud->GetRumButton())));

  auto rum = [] {
    auto* item = new CollectableEntityTemplate();
    item->m_sKey = "RumPotion";
    item->m_sCollectableScriptFile = "scripts\\Collectables\\RumPotion.lua";
    return item;
  };
  const struct {
    const char* name;
    const char* file;
  } cases[] = {{"Walker", "fx_use_grog.wav"},
               {"str_MAIN_CHARACTER_CORSAIR", "fx_use_grog_woman.wav"},
               {"Jolie Roger", "fx_use_grog_woman.wav"},
               {"Jolie", "fx_use_grog_woman.wav"},  // the key's text in this language
               {"Jack", "fx_use_grog.wav"}};
  // Each case sets the character's name, clears the wait and holds two rums. One click must drink
  // exactly one rum and start exactly one sound, whose file name decides the case.
  for (const auto& c : cases) {
    Session()->GetPlayer()->GetCharacterTemplate()->m_sUnitName = c.name;
    ArtifactManager::GetInstance()->ResetGrogCooldown(0.0f);
    Session()->AddCollectable(rum());
    Session()->AddCollectable(rum());
    Refresh();
    EXPECT_EQ(CeguiCompat::ToUtf8(hud->GetRumCount()->getText()), "2");
    ASSERT_FALSE(hud->GetRumButton()->isDisabled());
    const int before = VSoundManager::GlobalManager().GetInstanceCount();
    Click(hud->GetRumButton());
    EXPECT_EQ(Session()->GetPlayerCollectableCountByName("RumPotion"), 1) << c.name;
    ASSERT_EQ(VSoundManager::GlobalManager().GetInstanceCount(), before + 1) << c.name;
    const std::string played = VSoundManager::GlobalManager().GetInstance(before)->GetResource()->GetFileName();
    EXPECT_NE(played.find(c.file), std::string::npos) << c.name << ": " << played;
    // The rum's own script starts the wait; the overlay follows it down.
    EXPECT_TRUE(hud->GetRumCoolDown()->isVisible());
    env.Frame();
    EXPECT_TRUE(hud->GetRumCoolDown()->isVisible());
    EXPECT_NEAR(hud->GetRumCoolDown()->getHeight().d_scale,
                ArtifactManager::GetInstance()->GetGrogCooldown() / 60.0f, 1e-4f);
    // The remaining rum and the wait are cleared, so after the update the overlay hides and the
    // next case starts from nothing.
    Session()->DecreaseCollectableCountByName("RumPotion", 1);
    ArtifactManager::GetInstance()->ResetGrogCooldown(0.0f);
    env.Frame();
    EXPECT_FALSE(hud->GetRumCoolDown()->isVisible());
  }
  VSoundManager::GlobalManager().SetInitialized(false);
}

// The rum is asked before it is drunk: while none of the heroes' men in the scene
// misses hit points, neither the button, nor the key, nor the inventory drinks it.
TEST_F(LandBattleHudTest, RumIsNotDrunkWhileNobodyMissesHitPoints) {
  RegisterLuaBindings();
  ArtifactManager* artifacts = ArtifactManager::GetInstance();
  AchievementManager::GetInstance();
  VSoundManager::GlobalManager().SetInitialized(true);
  SoundManager::GetInstance()->AddSFXSound(SOUND_SFX_USE_GROG, "Sounds\\FX\\fx_use_grog.wav", true, false, 0.0f);
  // The character is not wounded, so every path to drinking below must refuse.
  UnitEntity* character = PlayerCharacter("Walker", 100);
  ASSERT_NE(character, nullptr);
  for (int i = 0; i < 2; ++i) {
    auto* item = new CollectableEntityTemplate();
    item->m_sKey = "RumPotion";
    item->m_sCollectableScriptFile = "scripts\\Collectables\\RumPotion.lua";
    Session()->AddCollectable(item);
  }
  Refresh();
  ASSERT_FALSE(hud->GetRumButton()->isDisabled());
  const int sounds = VSoundManager::GlobalManager().GetInstanceCount();
  // The button handler and UseCollectableByName both refuse. Nothing changes: two rums, no wait,
  // no new sound and no overlay.
  EXPECT_FALSE(hud->OnRumClicked(CEGUI::WindowEventArgs(hud->GetRumButton())));
  EXPECT_FALSE(Session()->UseCollectableByName("RumPotion")) << "the key and the inventory use this";
  EXPECT_EQ(Session()->GetPlayerCollectableCountByName("RumPotion"), 2);
  EXPECT_EQ(artifacts->GetGrogCooldown(), 0.0f);
  EXPECT_EQ(VSoundManager::GlobalManager().GetInstanceCount(), sounds);
  EXPECT_FALSE(hud->GetRumCoolDown()->isVisible());

  Wound(character);
  // Once wounded, the handler drinks one rum, starts the wait and one sound, and shows the overlay
  // without waiting for an update.
  EXPECT_TRUE(hud->OnRumClicked(CEGUI::WindowEventArgs(hud->GetRumButton())));
  EXPECT_EQ(Session()->GetPlayerCollectableCountByName("RumPotion"), 1);
  EXPECT_GT(artifacts->GetGrogCooldown(), 0.0f);
  EXPECT_EQ(VSoundManager::GlobalManager().GetInstanceCount(), sounds + 1);
  EXPECT_TRUE(hud->GetRumCoolDown()->isVisible());
  VSoundManager::GlobalManager().SetInitialized(false);
}

// A purse carried to the landing pays and says so in a line, as a sea treasure
// does; a swig of rum, from the HUD's button or the key, is told in a line too.
TEST_F(LandBattleHudTest, ThePurseAndTheRumEachSayWhatTheyDidInALine) {
  RegisterLuaBindings();
  AchievementManager::GetInstance();
  auto item = [](const char* key, const char* script) {
    auto* entry = new CollectableEntityTemplate();
    entry->m_sKey = key;
    entry->m_sCollectableScriptFile = script;
    return entry;
  };
  // Returns the upper lines with kPrefix cut off, then empties the queue, so each check sees only
  // the lines added since the last one.
  auto upperLine = [&] {
    auto* messages = dynamic_cast<FrameInGameMessages*>(gui->FindWindowA(WT_INGAME_MESSAGES));
    std::vector<std::string> texts;
    if (messages)
      for (const InGameMessage& m : messages->GetUpperQueue())
        texts.push_back(CeguiCompat::ToUtf8(m.text).substr(std::string(FrameInGameMessages::kPrefix).size()));
    if (messages) messages->ClearMessageData();
    return texts;
  };
  // Without a wound the rum would be refused, as the previous test shows.
  Wound(PlayerCharacter("Walker", 100));
  const int money = Session()->GetPlayer()->GetMoney();
  Session()->AddCollectable(item("Money", "scripts\\Collectables\\Money.lua"));
  ASSERT_TRUE(Session()->UseCollectableByName("Money"));
  // The Money script pays exactly 25 gold.
  EXPECT_EQ(Session()->GetPlayer()->GetMoney(), money + 25);
  EXPECT_EQ(upperLine(), std::vector<std::string>{"A purse of coins: 25 gold!"});

  for (int i = 0; i < 2; ++i) Session()->AddCollectable(item("RumPotion", "scripts\\Collectables\\RumPotion.lua"));
  Refresh();
  // The button and UseCollectableByName each drink one of the two rums and each add the same line,
  // leaving none.
  EXPECT_TRUE(hud->OnRumClicked(CEGUI::WindowEventArgs(hud->GetRumButton())));
  EXPECT_EQ(upperLine(), std::vector<std::string>{"A swig of rum for the crew!"});
  ASSERT_TRUE(Session()->UseCollectableByName("RumPotion")) << "as the key G uses it";
  EXPECT_EQ(Session()->GetPlayerCollectableCountByName("RumPotion"), 0);
  EXPECT_EQ(upperLine(), std::vector<std::string>{"A swig of rum for the crew!"});
}

TEST_F(LandBattleHudTest, TheToolboxOnlySaysItIsOfNoUseAshore) {
  // The click is fired straight at the button, which stays disabled. Only a line naming its use at
  // sea is expected.
  Fire(hud->GetToolboxButton(), CEGUI::PushButton::EventClicked);
  auto* messages = dynamic_cast<FrameInGameMessages*>(gui->FindWindowA(WT_INGAME_MESSAGES));
  ASSERT_NE(messages, nullptr);
  bool shown = false;
  for (const InGameMessage& m : messages->GetUpperQueue())
    shown = shown || CeguiCompat::ToUtf8(m.text).find("The toolbox mends ships; it is no use ashore.") != std::string::npos;
  EXPECT_TRUE(shown);
  EXPECT_TRUE(hud->GetToolboxButton()->isDisabled());
}

TEST_F(LandBattleHudTest, LeftControlIsHeldBetweenItsKeyDownAndUp) {
  CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
  // The root is activated so the injected keys reach the HUD. injectKeyDown returns true only when
  // a handler took the key.
  hud->GetRootWindow()->activate();
  EXPECT_TRUE(context.injectKeyDown(CEGUI::Key::LeftControl));
  EXPECT_TRUE(hud->IsLeftControlHeld());
  EXPECT_FALSE(context.injectKeyDown(CEGUI::Key::A)) << "other keys are not the HUD's";
  EXPECT_TRUE(context.injectKeyUp(CEGUI::Key::LeftControl));
  EXPECT_FALSE(hud->IsLeftControlHeld());
}

TEST_F(LandBattleHudTest, TheStrongholdsTutorialShowsOnceInTheStronghold) {
  TutorialManager* tutorials = TutorialManager::GetInstance();
  env.Frame();
  EXPECT_FALSE(hud->WasStrongholdTutorialShown()) << "not in a town";
  // With sceneType 1 an update queues no tutorial and leaves the flag unset.
  TownManager::GetInstance()->GetCurrentTownInfo().sceneType = 1;
  env.Frame();
  EXPECT_TRUE(tutorials->GetQueue().empty());

  // sceneType 2 queues the two stronghold parts in order on the next update.
  TownManager::GetInstance()->GetCurrentTownInfo().sceneType = 2;
  env.Frame();
  EXPECT_TRUE(hud->WasStrongholdTutorialShown());
  ASSERT_EQ(tutorials->GetQueue().size(), 2u);
  EXPECT_EQ(tutorials->GetQueue()[0], "str_TUTORIAL_STRONGHOLD_PART1");
  EXPECT_EQ(tutorials->GetQueue()[1], "str_TUTORIAL_STRONGHOLD_PART2");
  // The player has read them: never again in this frame's life.
  tutorials->ReleaseQueue();
  tutorials->Reset();
  env.Frame();
  EXPECT_TRUE(tutorials->GetQueue().empty());
}

// On land the hero's first soldier decides: the overlay and the rum glow follow
// its hit points.
TEST_F(LandBattleHudTest, OnLandTheLowHealthOverlayTheRumGlowAndTheHerosBarFollowTheHerosFirstSoldier) {
  UnitEntity* character = PlayerCharacter("Walker", 100);
  ASSERT_NE(character, nullptr);
  ASSERT_EQ(game->GetPlayerEntity(), character);
  SoldierEntity* hero = character->GetSoldierAtIndex(0);
  ASSERT_NE(hero, nullptr);
  // The stats live on this test's stack and are set on the hero; borrowedStats lets TearDown
  // unhook them.
  SoldierStats stats;
  stats.m_Hitpoints.SetMaximum(100);
  stats.m_Hitpoints.SetCurrent(100);
  hero->SetStats(&stats);
  borrowedStats.push_back(hero);
  game->SetPlayTheGame(true);
  ASSERT_TRUE(Vision::Renderer.IsRendererRunning());
  // One game update as the engine runs it: the timer, GameManager::Update, and then the pre-frame
  // and post-frame callbacks.
  auto frame = [&] {
    Vision::Timer.Update();
    game->Update();
    BaseEntityDataObject pre(&GameManager::Callbacks.OnPreFrame, nullptr);
    GameManager::Callbacks.OnPreFrame.TriggerCallbacks(&pre);
    BaseEntityDataObject post(&GameManager::Callbacks.OnPostFrame, nullptr);
    GameManager::Callbacks.OnPostFrame.TriggerCallbacks(&post);
  };
  frame();
  EXPECT_FALSE(hud->GetRumGlow()->isVisible());
  EXPECT_FALSE(gui->GetLowHPOverlay() && gui->GetLowHPOverlay()->IsVisible());

  // 50 of 100 counts as low hit points, while 51 later does not.
  stats.m_Hitpoints.SetCurrent(50);
  frame();
  EXPECT_TRUE(game->HasLowHitPoints());
  // The game shows the overlay on the update after the one that found the hero hurt.
  frame();
  ASSERT_NE(gui->GetLowHPOverlay(), nullptr);
  EXPECT_TRUE(gui->GetLowHPOverlay()->IsVisible());
  ASSERT_TRUE(hud->GetRumGlow()->isVisible());
  // Blinking: at most 2 x 0.1 per update, between 0 and 1 and back.
  std::vector<float> alphas;
  for (int i = 0; i < 16; ++i) {
    alphas.push_back(hud->GetRumGlow()->getAlpha());
    frame();
  }
  // Neighbouring samples differ by at most 0.2 plus rounding. After the lowest sample, near 0,
  // some later sample must come back near 1.
  for (size_t i = 1; i < alphas.size(); ++i) EXPECT_LE(std::fabs(alphas[i] - alphas[i - 1]), 0.2f + 1e-4f) << i;
  const size_t low = (size_t)(std::min_element(alphas.begin(), alphas.end()) - alphas.begin());
  EXPECT_NEAR(alphas[low], 0.0f, 1e-4f);
  EXPECT_NEAR(*std::max_element(alphas.begin() + (long)low, alphas.end()), 1.0f, 1e-4f) << "and up again";

  // The bar over the hero takes the low-health look and stays up long after its hold.
  hero->ShowHealthBar(0.5f);
  HealthBarComponent* bar = hero->Components<HealthBarComponent>();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->GetFrame(), nullptr);
  for (int i = 0; i < 120; ++i) SceneFrame();
  EXPECT_TRUE(bar->GetFrame()->IsLowHpBar());
  EXPECT_NE(bar->GetState(), HealthBarComponent::STATE_HIDDEN);

  // At 51 the low state ends on the next update: the rum glow hides, and one scene frame later the
  // bar loses its low-health look.
  stats.m_Hitpoints.SetCurrent(51);
  frame();
  EXPECT_FALSE(game->HasLowHitPoints());
  EXPECT_FALSE(hud->GetRumGlow()->isVisible());
  SceneFrame();
  EXPECT_FALSE(bar->GetFrame()->IsLowHpBar());
  // Play is turned off again; the borrowed stats are unhooked in TearDown.
  game->SetPlayTheGame(false);
}

}  // namespace
