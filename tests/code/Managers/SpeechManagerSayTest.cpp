// Bubbles and conversation lines made by the speech manager: ready-text bubbles one
// at a time, keyed bubbles always, voiced lines as long as their voice, stacked
// lines, skipping, the hot keys and the script table.
#include "code/gui/GuiFrameTesting.h"

#include "Managers/LocalizationTable.h"
#include "Managers/SpeechManager.h"
#include "Managers/TutorialManager.h"
#include "core/ScriptArgs.h"
#include "core/ScriptBindings.h"
#include "entities/ShipEntity.h"
#include "gui/CeguiCompat.h"
#include "gui/FrameSpeechBubble.h"
#include "gui/FrameSpeechWindow.h"

#include "engine/sound/VSoundManager.h"
#include "engine/sound/VSoundObject.h"

#include <gmock/gmock.h>

#include <string>

namespace {

// Each test adds an initialized sound plugin and one plain speaker entity at (50, 0, 0) to the GUI
// frame fixture. TearDown drops the tutorial manager that HotKeysAct uses, then removes and frees
// every entity before the plugin and the GUI are shut down.
class SpeechSayTest : public GuiFrameTest {
 protected:
  void SetUp() override {
    GuiFrameTest::SetUp();
    VSoundManager::GlobalManager().SetInitialized(true);
    speaker = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(50, 0, 0));
  }
  void TearDown() override {
    TutorialManager::CleanInstance();
    Vision::Game.RemoveAllEntities();
    Vision::Game.FreeRemovedEntities();
    VSoundManager::GlobalManager().SetInitialized(false);
    GuiFrameTest::TearDown();
  }
  SpeechManager* Speech() { return SpeechManager::GetInstance(); }
  // Bubble looks a bubble up by number among the GUI's open bubbles. A nullptr result is how the
  // tests see that a bubble has gone.
  FrameSpeechBubble* Bubble(int number) {
    for (FrameSpeechBubble* bubble : gui->GetSpeechBubbles())
      if (bubble->GetNumber() == number) return bubble;
    return nullptr;
  }
  // A missing window gives an empty string rather than a dereference.
  static std::string TextOf(CEGUI::Window* window) { return window ? CeguiCompat::ToUtf8(window->getText()) : ""; }
  // Text returns the localized text for a key, converted to UTF-8 for comparison.
  static std::string Text(const char* key) { return CeguiCompat::ToUtf8(LocalizationTable::GetInstance()->GetText(key)); }
  // Whether a hot key acts: F1 switches the fast tutorials on.
  static bool HotKeysAct() {
    // The fast tutorial is switched off first, so a true result can come only from this key press.
    TutorialManager::GetInstance()->SetFastTutorial(false);
    Vision::Key.InjectKey(-1, 59, true);
    GameManager::GetInstance()->ProcessKeys();
    // The keys are reset afterwards, so the injected press does not carry into later frames or
    // checks.
    Vision::Key.Reset();
    return TutorialManager::GetInstance()->IsFastTutorial();
  }
  // The newest live sound instance.
  static VSoundObject* LastSound() {
    VSoundManager& plugin = VSoundManager::GlobalManager();
    // With no live instances, LastSound returns nullptr instead of indexing at -1.
    return plugin.GetInstanceCount() ? plugin.GetInstance(plugin.GetInstanceCount() - 1) : nullptr;
  }

  VisBaseEntity_cl* speaker = nullptr;
};

TEST_F(SpeechSayTest, AReadyTextBubbleIsRefusedWhileOneIsUpAndHoldsTheHotKeysUntilItGoes) {
  // A plain ready text returns a bubble number greater than zero.
  const int first = Speech()->Say(speaker, CEGUI::String("Over the border!"), 0.25f);
  ASSERT_GT(first, 0);
  ASSERT_NE(Bubble(first), nullptr);
  EXPECT_EQ(TextOf(Bubble(first)->GetTextWindow()), "Over the border!");
  EXPECT_EQ(Bubble(first)->GetEntity(), speaker);
  EXPECT_TRUE(Speech()->HasBubble());
  // A second ready-text bubble while one is up is refused with -1, and no bubble is added.
  EXPECT_EQ(Speech()->Say(speaker, CEGUI::String("Again"), 1.0f), -1);
  EXPECT_EQ(gui->GetSpeechBubbles().size(), 1u);
  EXPECT_FALSE(HotKeysAct());

  // A keyed bubble is never refused, and neither it nor a line holds the keys.
  const int keyed = Speech()->Say(speaker, "str_WRECK_BUBBLE", "", 5.0f);
  // Bubble numbers rise by one per bubble, so the keyed bubble takes first + 1.
  EXPECT_EQ(keyed, first + 1);
  EXPECT_EQ(TextOf(Bubble(keyed)->GetTextWindow()), "A wreck, ho!");

  // Four frames outlast the first bubble's 0.25 s, so it is gone while the keyed 5 s bubble stays.
  for (int i = 0; i < 4; ++i) env.Frame();
  EXPECT_EQ(Bubble(first), nullptr);
  EXPECT_FALSE(Speech()->HasBubble());
  EXPECT_TRUE(HotKeysAct());
  // A line shown through Talk does not block the hot keys either.
  ASSERT_GT(Speech()->Talk("str_WRECK_BOSUN", "str_WRECK_TALK_3", "", "", 5.0f, true, false), 0);
  EXPECT_TRUE(HotKeysAct());
  // With the ready-text bubble gone, a new one is accepted again, and its number is above the
  // keyed bubble's number.
  EXPECT_GT(Speech()->Say(speaker, CEGUI::String("Next"), 1.0f), keyed);
}

TEST_F(SpeechSayTest, AKeyedBubbleFillsItsInsertAndOnlyTheNewestCountsAsVisible) {
  // The second key fills the text's insert, giving the sentence checked below.
  const int line = Speech()->Say(speaker, "str_WRECK_TALK_2", "str_WRECK_TALK_2_INSERT", 5.0f);
  ASSERT_GT(line, 0);
  EXPECT_EQ(TextOf(Bubble(line)->GetTextWindow()),
            "Then mark it on the chart, Grimsby. We'll be back for it with a diving bell.");
  // Only the newest open bubble counts as visible. A number with no bubble, such as -1, is never
  // visible.
  EXPECT_TRUE(gui->IsSpeechBubbleVisible(line));
  const int newer = Speech()->Say(speaker, "str_WRECK_BUBBLE", "", 5.0f);
  EXPECT_FALSE(gui->IsSpeechBubbleVisible(line));
  EXPECT_TRUE(gui->IsSpeechBubbleVisible(newer));
  EXPECT_FALSE(gui->IsSpeechBubbleVisible(-1));
  // HasBubble is false here: keyed bubbles never set it, only the ready-text bubble does.
  EXPECT_FALSE(Speech()->HasBubble());

  // Once the newest has gone, the newest still open is the visible one.
  const int brief = Speech()->Say(speaker, "str_WRECK_BUBBLE", "", 0.25f);
  ASSERT_GT(brief, newer);
  for (int i = 0; i < 4; ++i) env.Frame();
  ASSERT_EQ(Bubble(brief), nullptr);
  ASSERT_NE(Bubble(newer), nullptr);
  EXPECT_FALSE(gui->IsSpeechBubbleVisible(brief));
  EXPECT_TRUE(gui->IsSpeechBubbleVisible(newer));
}

// Voiced lines last as long as their voice plus 0.4 s, for example 1.5 + 0.4 = 1.9. Unvoiced lines
// keep the 7 s given to Talk. The hero key and the plain name "Longshot Jack" both get the
// captain's file.
TEST_F(SpeechSayTest, AVoicedLineLastsItsVoiceAndAHeroSpeaksWithTheHerosVoice) {
  struct Case {
    const char* speaker;
    const char* text;
    const char* file;  // empty: no voice
    float seconds;
  } cases[] = {
      {"str_WRECK_BOSUN", "str_WRECK_TALK_1", "wreck_bosun_1.wav", 1.5f + 0.4f},
      {"str_MAIN_CHARACTER_CORSAIR", "str_WRECK_TALK_2", "wreck_captain_2.wav", 1.25f + 0.4f},
      {"Longshot Jack", "str_WRECK_TALK_2", "wreck_captain_2.wav", 1.25f + 0.4f},
      {"str_WRECK_BOSUN", "str_WRECK_TALK_2", "", 7.0f},  // no suffix, no voice entry
      {"str_WRECK_BOSUN", "str_WRECK_TALK_3", "", 7.0f},
  };
  // Voices speak at the speech volume.
  Speech()->SetSpeechVolume(0.6f);
  for (const Case& c : cases) {
    // With false as the sixth argument, the line speaks from the right side, as the panel checks
    // below expect.
    const int id = Speech()->Talk(c.speaker, c.text, "", "SpeechPortraits_01/Bosun", 7.0f, false, false);
    FrameSpeechWindow* window = gui->GetSpeechWindow(id);
    ASSERT_NE(window, nullptr) << c.speaker;
    EXPECT_NEAR(window->GetDisplayTime(), c.seconds, 1e-3f) << c.speaker << " " << c.text;
    VSoundObject* voice = window->GetVoice();
    if (*c.file) {
      ASSERT_NE(voice, nullptr) << c.speaker;
      // The file is matched as a substring, because the resource's file name can carry a folder
      // before it.
      EXPECT_NE(std::string(voice->GetResource()->GetFileName()).find(c.file), std::string::npos);
      EXPECT_TRUE(voice->IsPlaying());
      EXPECT_FLOAT_EQ(voice->GetVolume(), 0.6f);
    } else {
      EXPECT_EQ(voice, nullptr) << c.speaker;
    }
    // The right side speaks: its panel, label, words and portrait.
    EXPECT_FALSE(window->GetLeftPanel()->isVisible());
    EXPECT_TRUE(window->GetRightPanel()->isVisible());
    EXPECT_EQ(TextOf(window->GetSpeakerLabel()), Text(c.speaker));
    // No insert: a "%s" of the text takes nothing.
    EXPECT_EQ(TextOf(window->GetSpeechWidget()),
              CeguiCompat::ToUtf8(LocalizationTable::GetInstance()->GetText(c.text, std::wstring())));
    EXPECT_EQ(window->GetImageWidget()->getProperty("Image"), "SpeechPortraits_01/Bosun");
  }
  // A keyed bubble's line is voiced the same way.
  VSoundManager& plugin = VSoundManager::GlobalManager();
  const int before = plugin.GetInstanceCount();
  ASSERT_GT(Speech()->Say(speaker, "str_WRECK_TALK_1", "", 5.0f), 0);
  VSoundObject* said = nullptr;
  // Only instances added by this Say are searched, and instances without a resource are skipped.
  for (int i = before; i < plugin.GetInstanceCount(); ++i)
    if (plugin.GetInstance(i)->GetResource() &&
        std::string(plugin.GetInstance(i)->GetResource()->GetFileName()).find("wreck_bosun_1.wav") != std::string::npos)
      said = plugin.GetInstance(i);
  ASSERT_NE(said, nullptr);
  EXPECT_FLOAT_EQ(said->GetVolume(), 0.6f);
}

TEST_F(SpeechSayTest, TheLineBeforeStaysBelowForTheNewLinesTimeAndItsVoiceFadesAndStops) {
  EXPECT_EQ(Speech()->GetCurrentLineId(), -1);
  Speech()->SkipSpeak();  // before any line: nothing
  // With true as the sixth argument, this line speaks from the left panel.
  const int first = Speech()->Talk("str_WRECK_BOSUN", "str_WRECK_TALK_1", "", "", 1.0f, true, false);
  FrameSpeechWindow* before = gui->GetSpeechWindow(first);
  ASSERT_NE(before, nullptr);
  // The smart pointer keeps the voice object alive after its window goes, so IsPlaying can still
  // be read at the end.
  VSmartPtr<VSoundObject> voice = before->GetVoice();
  ASSERT_TRUE(voice);
  EXPECT_TRUE(before->GetLeftPanel()->isVisible());
  EXPECT_FALSE(before->GetRightPanel()->isVisible());
  // With true as its last argument, the second line keeps the first below it for the second line's
  // 2.5 s. The first line's own time stays at its voice's length plus 0.4.
  const int second = Speech()->Talk("str_WRECK_BOSUN", "str_WRECK_TALK_3", "", "", 2.5f, false, true);
  EXPECT_EQ(Speech()->GetCurrentLineId(), second);
  EXPECT_FLOAT_EQ(before->GetBelowHoldTime(), 2.5f);
  EXPECT_FLOAT_EQ(before->GetDisplayTime(), 1.9f);  // its voice's length + 0.4 s

  // Skipping ends both holds; the first slides down, its voice fading to nothing.
  Speech()->SkipSpeak();
  EXPECT_FLOAT_EQ(before->GetDisplayTime(), 0.0f);
  EXPECT_FLOAT_EQ(gui->GetSpeechWindow(second)->GetDisplayTime(), 0.0f);
  // Four frames later, the first window holds in its lower state and its voice has faded to zero
  // volume.
  for (int i = 0; i < 4; ++i) env.Frame();
  EXPECT_EQ(before->GetState(), FrameSpeechWindow::STATE_HOLD_LOWER);
  EXPECT_FLOAT_EQ(voice->GetVolume(), 0.0f);
  // Up to 30 frames are allowed for the first window to close. Once it has closed, its voice is no
  // longer playing.
  for (int i = 0; i < 30 && gui->GetSpeechWindow(first); ++i) env.Frame();
  EXPECT_EQ(gui->GetSpeechWindow(first), nullptr);
  EXPECT_FALSE(voice->IsPlaying());
}

// No window to speak in: the line is refused and its voice, already started, is
// stopped rather than heard without words.
TEST_F(SpeechSayTest, ALineWithoutASpeechWindowStopsItsVoice) {
  // With the GUI manager gone, there is no speech window, so Talk returns -1.
  GUIManager::CleanInstance();
  VSoundManager& plugin = VSoundManager::GlobalManager();
  const int before = plugin.GetInstanceCount();
  EXPECT_EQ(Speech()->Talk("str_WRECK_BOSUN", "str_WRECK_TALK_1", "", "", 1.0f, true, false), -1);
  VSoundObject* voice = nullptr;
  // The bosun's voice is searched for among the instances added by the refused Talk.
  for (int i = before; i < plugin.GetInstanceCount(); ++i)
    if (std::string(plugin.GetInstance(i)->GetResource()->GetFileName()).find("wreck_bosun_1.wav") != std::string::npos)
      voice = plugin.GetInstance(i);
  ASSERT_NE(voice, nullptr);
  EXPECT_FALSE(voice->IsPlaying());
  EXPECT_EQ(Speech()->GetCurrentLineId(), -1);
}

TEST_F(SpeechSayTest, ABubbleGoesWithItsShipAndNeverReachesForItAgain) {
  // A game entity: its end is announced on the game's bus and by the engine.
  auto* ship = static_cast<ShipEntity*>(Vision::Game.CreateEntity("ShipEntity", VisVector_cl(40, 0, 0)));
  // A ready-text bubble is made on the ship, a game entity rather than a plain one.
  const int number = Speech()->Say(ship, CEGUI::String("Ahoy"), 5.0f);
  ASSERT_GT(number, 0);
  // One frame runs while the ship is still alive.
  env.Frame();
  ship->Remove();
  // Freeing the removed entities ends the ship. The bubble stays open but no longer refers to it.
  Vision::Game.FreeRemovedEntities();
  ASSERT_NE(Bubble(number), nullptr);
  EXPECT_EQ(Bubble(number)->GetEntity(), nullptr);
  // Either the ready-text flag is gone or the bubble's time has run out.
  EXPECT_FALSE(Speech()->HasBubble() && Bubble(number)->GetDisplayTime() > 0.0f);
  // One more frame closes the bubble that lost its entity.
  env.Frame();
  EXPECT_EQ(Bubble(number), nullptr);
  EXPECT_FALSE(Speech()->HasBubble());
}

TEST_F(SpeechSayTest, ScriptsSayTalkAndAskAndBadArgumentsAreRefused) {
  lua_State* L = luaL_newstate();
  RegisterSpeechManagerWrapper(L);
  // The speaker entity is made available to the scripts as the global speaker.
  LUA_PushObjectProxy(L, speaker);
  lua_setglobal(L, "speaker");
  auto run = [&](const char* code) {
    std::string error;
    if (luaL_dostring(L, code) != 0) error = lua_tostring(L, -1);
    lua_settop(L, 0);
    return error;
  };
  // The value helper reports nil, true or false, or an integer as text. For a failed run, or for
  // any other result type, it reports "error".
  auto value = [&](const char* code) {
    std::string result = "error";
    if (luaL_dostring(L, code) == 0) {
      if (lua_isnil(L, -1))
        result = "nil";
      else if (lua_isboolean(L, -1))
        result = lua_toboolean(L, -1) ? "true" : "false";
      else if (lua_isnumber(L, -1))
        result = std::to_string((int)lua_tointeger(L, -1));
    }
    lua_settop(L, 0);
    return result;
  };
  const std::string bubble = value("return SpeechManager.Say(speaker, 'str_WRECK_BUBBLE', 2.0)");
  ASSERT_NE(bubble, "nil");
  EXPECT_EQ(value(("return SpeechManager.IsBubbleVisible(" + bubble + ")").c_str()), "true");
  // The Lua expression computes a number below the bubble's own, for which no open bubble is
  // expected, so the result is false.
  EXPECT_EQ(value(("return SpeechManager.IsBubbleVisible(" + bubble + " - 1)").c_str()), "false");
  const std::string line =
      value("return SpeechManager.Talk('str_WRECK_BOSUN', 'str_WRECK_TALK_3', '', '', 2.0, true, true)");
  ASSERT_NE(line, "nil");
  EXPECT_EQ(value(("return SpeechManager.IsSpeechWindowVisible(" + line + ")").c_str()), "true");
  EXPECT_EQ(value("return SpeechManager.IsSpeechWindowVisible(-1)"), "false");

  struct Bad {
    const char* code;
    const char* message;
  } bad[] = {
      {"SpeechManager.Say(5, 'k', 1.0)", "bad argument #2 to 'Say' (Expected VisTypedEngineObject_cl*)"},
      {"SpeechManager.Say(speaker, nil, 1.0)", "bad argument #3 to 'Say' (Expected const char*)"},
      {"SpeechManager.Say(speaker, 'k', 'x')", "bad argument #4 to 'Say' (Expected float)"},
      {"SpeechManager.IsBubbleVisible('x')", "bad argument #2 to 'IsBubbleVisible' (Expected int)"},
      {"SpeechManager.Talk('a', 'b', 'c', 'd', 1.0, true)", "bad argument #8 to 'Talk' (Expected bool)"},
      {"SpeechManager.Talk('a', 'b', 'c', 'd', 'e', true, true)", "bad argument #6 to 'Talk' (Expected float)"},
      {"SpeechManager.Talk('a', 'b', nil, 'd', 1.0, true, true)", "bad argument #4 to 'Talk' (Expected const char*)"},
      {"SpeechManager.IsSpeechWindowVisible()", "bad argument #2 to 'IsSpeechWindowVisible' (Expected int)"},
      {"SpeechManager.StartHLConversation(5)",
       "bad argument #2 to 'StartHLConversation' (Expected VisTypedEngineObject_cl*)"},
  };
  // The count of speech windows is taken first, to show that none of the refused calls opened one.
  const size_t windows = gui->GetSpeechWindows().size();
  for (const Bad& b : bad) EXPECT_THAT(run(b.code), ::testing::HasSubstr(b.message)) << b.code;
  EXPECT_EQ(gui->GetSpeechWindows().size(), windows);

  // Nil starts nothing; an entity starts a conversation with the pause by default.
  EXPECT_EQ(run("SpeechManager.StartHLConversation(nil)"), "");
  EXPECT_FALSE(Speech()->IsInConversation());
  // The extra arguments 1 and 2 are accepted, and false turns the pause off.
  EXPECT_EQ(run("SpeechManager.StartHLConversation(speaker, 1, 2, false)"), "");
  EXPECT_TRUE(Speech()->IsInConversation());
  EXPECT_FALSE(Speech()->WantsPause());
  EXPECT_EQ(run("SpeechManager.EndConversation()"), "");
  // With the speaker alone, the pause is requested by default.
  EXPECT_EQ(run("SpeechManager.StartHLConversation(speaker)"), "");
  EXPECT_TRUE(Speech()->WantsPause());
  EXPECT_EQ(run("SpeechManager.EndConversation()"), "");

  // An engine object that is no entity (a sound) has no place to speak from: its
  // bubble floats over no one, and no spoken file is placed at it.
  VSmartPtr<VSoundObject> sound = VSoundManager::GlobalManager().CreateSoundInstance("sounds\\order_01.wav", 0, 0);
  ASSERT_TRUE(sound);
  // The sound is pushed as an engine object, not as an entity proxy.
  ScriptArgs::PushObject(L, sound.GetPtr());
  lua_setglobal(L, "sound");
  const std::string unplaced = value("return SpeechManager.Say(sound, 'str_WRECK_BUBBLE', 2.0)");
  ASSERT_NE(unplaced, "nil");
  ASSERT_NE(unplaced, "error");
  ASSERT_NE(Bubble(std::stoi(unplaced)), nullptr);
  EXPECT_EQ(Bubble(std::stoi(unplaced))->GetEntity(), nullptr);
  const int sounds = VSoundManager::GlobalManager().GetInstanceCount();
  // The C++ literal gives Lua an escaped backslash, which Lua reads as a single one. The call
  // succeeds but places no sound instance.
  EXPECT_EQ(run("SpeechManager.PlaySound3D(sound, 'sounds\\\\order_02.wav')"), "");
  EXPECT_EQ(VSoundManager::GlobalManager().GetInstanceCount(), sounds);
  lua_close(L);
}

}  // namespace
