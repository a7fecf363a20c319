// The joke frame as the joke manager fills it: the read count first, then all
// jokes; the scroll unrolling with the frame time, and the show-jokes box; in a
// window, nothing beneath it shows through its title or its buttons' row.
#include "code/gui/GuiFrameTesting.h"
#include "support/ScopedEnv.h"
#include "support/XvfbWindow.h"

#include "Managers/JokeManager.h"
#include "Managers/LocalizationTable.h"
#include "Managers/SaveGameManager.h"
#include "engine/sound/VSoundManager.h"
#include "engine/sound/VSoundObject.h"
#include "engine/sound/VSoundResource.h"
#include "engine/render/VGLDevice.h"
#include "engine/render/VImageFile.h"
#include "gui/FrameJokeInBottle.h"
#include "gui/FrameSpeechBubble.h"
#include "gui/FrameTownInfo.h"
#include "util/MathTools.h"

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Ten jokes, of which the first three draws are read; jokes.bin in a scratch folder.
class JokeWorld {
 public:
  // m_documents is declared before m_docs, so it is built first. The comma expression empties the
  // folder before ScopedEnv points ENGINE_DOCUMENTS_DIR at it. Ten jokes are read, and three draws
  // are made with the fixed random sequence.
  JokeWorld()
      : m_documents(fs::temp_directory_path() / ("brinemark_jokeframe_" + std::to_string(getpid()))),
        m_docs("ENGINE_DOCUMENTS_DIR", (fs::remove_all(m_documents), m_documents.c_str())) {
    std::istringstream jokes("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\n");
    LocalizationTable::GetInstance()->ReadJokes(jokes);
    JokeManager::GetInstance()->Initialize();
    MathTools::SetUseFixedRandom(true);
    // Only the third draw is left in last.
    for (int i = 0; i < 3; ++i) JokeManager::GetInstance()->GetRandomJoke(last);
    MathTools::SetUseFixedRandom(false);
  }
  // The singletons are cleaned before the folder is removed, so the next JokeWorld reads from an
  // empty folder.
  ~JokeWorld() {
    JokeManager::CleanInstance();
    LocalizationTable::CleanInstance();
    SaveGameManagerProto::CleanInstance();
    fs::remove_all(m_documents);
  }
  CEGUI::String last;

 private:
  fs::path m_documents;
  ScopedEnv m_docs;
};

// After three draws from ten, the counter reads "3/10". The animation restarts with its full 0.7 s
// timer.
TEST(FrameJokeInBottle, CountsTheReadJokesAndRestartsTheUnrolling) {
  JokeWorld world;
  FrameJokeInBottle frame;
  frame.InitWindow(world.last, true);
  EXPECT_EQ(frame.GetCounterText(), "3/10");
  EXPECT_EQ(frame.GetJokeText(), "c");
  EXPECT_TRUE(frame.IsAnimating());
  EXPECT_FLOAT_EQ(frame.GetAnimationTimer(), 0.7f);
}

// The sound manager is marked initialised and the joke sound registered, so JokeSounds can count
// the instances that are played.
class JokeFrameTest : public GuiFrameTest {
 protected:
  void SetUp() override {
    GuiFrameTest::SetUp();
    gui->ShowFrame(WT_FADE_OUT);
    VSoundManager::GlobalManager().SetInitialized(true);
    SoundManager::GetInstance()->AddSFXSound(SOUND_SFX_JOKE, "Sounds\\joke.wav", true, false, 0.0f);
  }
  // The joke world is reset before the base tear-down, and sound is marked uninitialised only
  // after it.
  void TearDown() override {
    world.reset();
    GuiFrameTest::TearDown();
    VSoundManager::GlobalManager().SetInitialized(false);
  }
  // Each call builds a new JokeWorld. A frame that is missing or hidden returns null, which stops
  // the caller's ASSERT_NE.
  FrameJokeInBottle* Show() {
    world = std::make_unique<JokeWorld>();
    JokeManager::GetInstance()->ShowJokeFrame(world->last);
    auto* frame = dynamic_cast<FrameJokeInBottle*>(gui->FindWindowA(WT_JOKE_IN_BOTTLE));
    EXPECT_TRUE(frame && gui->IsWindowVisible(WT_JOKE_IN_BOTTLE));
    return gui->IsWindowVisible(WT_JOKE_IN_BOTTLE) ? frame : nullptr;
  }
  CEGUI::Window* Widget(const char* name) {
    BaseWindow* frame = gui->FindWindowA(WT_JOKE_IN_BOTTLE);
    return frame ? frame->GetComponent(name) : nullptr;
  }
  // Offsets of the scroll pieces from the frame's centre: x and y of both ends and
  // the middle, then the middle's width.
  std::vector<float> Scroll() {
    std::vector<float> out;
    for (const char* piece : {"JokeInBottle/JokeFrame/LeftScroll", "JokeInBottle/JokeFrame/RightScroll",
                              "JokeInBottle/JokeFrame/CenterScroll"}) {
      // Every piece is anchored at half the frame on both axes, so only its pixel offsets change
      // as the scroll unrolls.
      const CEGUI::UVector2 p = Widget(piece)->getPosition();
      EXPECT_FLOAT_EQ(p.d_x.d_scale, 0.5f);
      EXPECT_FLOAT_EQ(p.d_y.d_scale, 0.5f);
      out.push_back(p.d_x.d_offset);
      out.push_back(p.d_y.d_offset);
    }
    out.push_back(Widget("JokeInBottle/JokeFrame/CenterScroll")->getWidth().d_offset);
    return out;
  }
  // Counts the live sound instances whose resource file name contains joke.wav.
  static int JokeSounds() {
    int count = 0;
    VSoundManager& sounds = VSoundManager::GlobalManager();
    for (int i = 0; i < sounds.GetInstanceCount(); ++i)
      if (std::string(sounds.GetInstance(i)->GetResource()->GetFileName()).find("joke.wav") != std::string::npos)
        ++count;
    return count;
  }

  std::unique_ptr<JokeWorld> world;
};

TEST_F(JokeFrameTest, ShowsTheJokeTheCountAndATickedBox) {
  ASSERT_NE(Show(), nullptr);
  LocalizationTable* texts = LocalizationTable::GetInstance();
  EXPECT_EQ(Widget("JokeInBottle/JokeFrame/TitleFrame/JokeCounterLabel")->getText(), "3/10");
  EXPECT_EQ(Widget("JokeInBottle/JokeFrame/CenterScroll/JokeText")->getText(), "c");
  EXPECT_EQ(Widget("JokeInBottle/JokeFrame/TitleFrame/Title")->getText(), texts->GetText("str_JOKE_FOUND"));
  EXPECT_EQ(Widget("JokeInBottle/JokeFrame/ButtonFrame/LabelShowJokes")->getText(), texts->GetText("str_SHOW_JOKES"));
  auto* box = dynamic_cast<CEGUI::ToggleButton*>(Widget("JokeInBottle/JokeFrame/ButtonFrame/CheckShowJokes"));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isSelected());
  // Rolled up to start with.
  EXPECT_EQ(Scroll(), (std::vector<float>{-65, -73, -9, -102, -34, -85, 61}));

  // The close button's text shrinks under the mouse and grows back.
  CEGUI::Window* close = Widget("JokeInBottle/JokeFrame/ButtonFrame/ButtonClose");
  CEGUI::Window* closeText = close->getChildAtIdx(0);
  CEGUI::WindowEventArgs hover(close);
  close->fireEvent(CEGUI::Window::EventMouseEntersArea, hover);
  // Under the mouse the close text shrinks from size 20 to 18, and it returns to 20 when the mouse
  // leaves.
  EXPECT_EQ(closeText->getProperty("Font"), "Woodstamp-18");
  close->fireEvent(CEGUI::Window::EventMouseLeavesArea, hover);
  EXPECT_EQ(closeText->getProperty("Font"), "Woodstamp-20");
  ExpectNoCeguiFailure();
}

// A 0.35 s step against the 0.7 s timer puts the unrolling at its halfway point after one visible
// frame.
TEST_F(JokeFrameTest, UnrollsWithTheFrameTimeOnlyWhileVisible) {
  Vision::Timer.SetFixedTimeStep(0.35f);  // half the unrolling: t = 0.5
  FrameJokeInBottle* frame = Show();
  ASSERT_NE(frame, nullptr);

  // Hidden, the frame keeps its timer and its scroll.
  frame->GetRootWindow()->hide();
  // While hidden, three frames leave the timer at 0.7 and the width at 61.
  for (int i = 0; i < 3; ++i) env.Frame();
  EXPECT_FLOAT_EQ(frame->GetAnimationTimer(), 0.7f);
  EXPECT_EQ(Scroll()[6], 61.0f);
  frame->GetRootWindow()->show();

  env.Frame();
  // Halfway between rolled up and open: width (61 + 525) / 2 = 293, left x (-65 - 292) / 2 =
  // -178.5, right x (-9 + 228) / 2 = 109.5, middle x (-34 - 263) / 2 = -148.5. The y offsets do
  // not move, and no sound plays before the end.
  EXPECT_EQ(Scroll(), (std::vector<float>{-178.5f, -73, 109.5f, -102, -148.5f, -85, 293}));
  EXPECT_TRUE(frame->IsAnimating());
  EXPECT_EQ(JokeSounds(), 0);
  ExpectNoCeguiFailure();
}

// The joke wraps inside the part of the scroll's middle that its two ends leave
// open, at every step of the unrolling: the right end lies over the middle's last
// 34 to 36 pixels.
TEST_F(JokeFrameTest, TheJokeLiesBetweenTheScrollEndsWhileTheScrollUnrolls) {
  ASSERT_NE(Show(), nullptr);
  auto rect = [&](const char* name) { return Widget(name)->getUnclippedOuterRect().get(); };
  // Eight frames are checked, covering the whole unrolling; after them the frame has stopped
  // animating.
  for (int step = 0; step <= 7; ++step) {
    SCOPED_TRACE(step);
    const CEGUI::Rectf text = rect("JokeInBottle/JokeFrame/CenterScroll/JokeText");
    const CEGUI::Rectf middle = rect("JokeInBottle/JokeFrame/CenterScroll");
    EXPECT_GE(text.left(), rect("JokeInBottle/JokeFrame/LeftScroll").right());
    EXPECT_LE(text.right(), rect("JokeInBottle/JokeFrame/RightScroll").left());
    EXPECT_GE(text.top(), middle.top());
    EXPECT_LE(text.bottom(), middle.bottom());
    env.Frame();
  }
  EXPECT_FALSE(dynamic_cast<FrameJokeInBottle*>(gui->FindWindowA(WT_JOKE_IN_BOTTLE))->IsAnimating());
}

// A 30 s step is far beyond the 0.7 s timer, so one frame opens the scroll fully. The sound plays
// at the end, and a further frame neither moves the scroll nor plays it again.
TEST_F(JokeFrameTest, OneVeryLongFrameOpensTheScrollAndPlaysTheSoundOnce) {
  Vision::Timer.SetFixedTimeStep(30.0f);
  FrameJokeInBottle* frame = Show();
  ASSERT_NE(frame, nullptr);
  env.Frame();
  const std::vector<float> open{-292, -73, 228, -102, -263, -85, 525};
  EXPECT_EQ(Scroll(), open);
  EXPECT_FALSE(frame->IsAnimating());
  EXPECT_EQ(JokeSounds(), 1);
  env.Frame();
  EXPECT_EQ(Scroll(), open);
  EXPECT_EQ(JokeSounds(), 1);
}

TEST_F(JokeFrameTest, ClosedUntickedNoMoreBottleJokesThisRun) {
  // The flag that enables bottle jokes ends up equal to the box's state at close. The world is
  // reset after each round so the next Show starts afresh.
  for (bool tick : {true, false}) {
    SCOPED_TRACE(tick);
    ASSERT_NE(Show(), nullptr);
    auto* box = dynamic_cast<CEGUI::ToggleButton*>(Widget("JokeInBottle/JokeFrame/ButtonFrame/CheckShowJokes"));
    ASSERT_NE(box, nullptr);
    if (!tick) Click(box);
    EXPECT_EQ(box->isSelected(), tick);
    Click(Widget("JokeInBottle/JokeFrame/ButtonFrame/ButtonClose"));
    // The frame is hidden as soon as it is closed and removed after one frame; the fade-out
    // beneath stays.
    EXPECT_FALSE(gui->IsWindowVisible(WT_JOKE_IN_BOTTLE));
    EXPECT_TRUE(gui->IsWindowVisible(WT_FADE_OUT));
    env.Frame();
    EXPECT_EQ(gui->FindWindowA(WT_JOKE_IN_BOTTLE), nullptr);
    EXPECT_EQ(JokeManager::GetInstance()->BottleJokesEnabled(), tick);
    world.reset();
  }
}

// A ship's speech bubble beneath the title and a town's name tag beneath the
// buttons' row, where they are made (under every pop-up): drawn in a window on a
// private Xvfb display, the two rows look the same with them and without them.
TEST(JokeInBottleWindow, InAWindowABubbleAndANameTagBeneathDoNotShowThroughTheTitleOrTheButtons) {
  // Without Xvfb there is no display to read pixels from, so the test is skipped.
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: no window can be tested";
  XvfbWindow window;
  ASSERT_TRUE(window.display.IsRunning()) << window.display.Error();

  GuiTestEnvironment env;
  // One frame unrolls the scroll.
  env.Start(30.0f);
  GUIManager* gui = env.StartGui();
  ASSERT_TRUE(gui->IsInitialized());
  gui->InitLayouts();
  gui->ShowFrame(WT_FADE_OUT);
  {
    JokeWorld world;
    JokeManager::GetInstance()->ShowJokeFrame("A sailor asked the lighthouse keeper whether the job was lonely.");
    BaseWindow* joke = gui->FindWindowA(WT_JOKE_IN_BOTTLE);
    ASSERT_TRUE(joke && gui->IsWindowVisible(WT_JOKE_IN_BOTTLE));
    env.Frame();
    // The title and button rows are measured after the frame's one unrolling frame, once they have
    // their final places.
    const CEGUI::Rectf title = joke->GetComponent("JokeInBottle/JokeFrame/TitleFrame")->getUnclippedOuterRect().get();
    const CEGUI::Rectf buttons =
        joke->GetComponent("JokeInBottle/JokeFrame/ButtonFrame")->getUnclippedOuterRect().get();

    FrameSpeechBubble* bubble = gui->ShowSpeechBubble(100.0f);
    ASSERT_NE(bubble, nullptr);
    bubble->GetTextWindow()->setText("A wreck, ho!");
    CEGUI::Window* bubbleRoot = bubble->GetRootWindow();
    // Each reaches 60 pixels out of the frame's row on the left, where the screen is open.
    bubbleRoot->setPosition(CEGUI::UVector2(CEGUI::UDim(0, title.left() - 60), CEGUI::UDim(0, title.top() + 5)));
    bubbleRoot->setSize(CEGUI::USize(CEGUI::UDim(0, 160), CEGUI::UDim(0, 40)));
    FrameTownInfo tag;
    ASSERT_TRUE(tag.Init());
    CEGUI::Window* tagRoot = tag.GetRootWindow();
    ASSERT_TRUE(gui->AddToTheBaseFrame(tagRoot));
    // Moving the tag to the back keeps it beneath the joke frame.
    tagRoot->moveToBack();
    tag.GetComponent(tagRoot->getName() + "/TownName")->setText("Saltmarsh");
    tag.SetPosition(buttons.left() - 60 + 92, buttons.top() + 5 + 62);

    auto draw = [&](bool beneath) {
      bubbleRoot->setVisible(beneath);
      tagRoot->setVisible(beneath);
      env.RunEngineFrame();
      VImage frame;
      EXPECT_TRUE(VGLDevice::GetInstance().ReadFrame(frame));
      return frame;
    };
    // Both images come from the same window, so their sizes must match before pixels are compared.
    const VImage with = draw(true), without = draw(false);
    ASSERT_EQ(with.rgba.size(), without.rgba.size());
    ASSERT_FALSE(with.rgba.empty());
    // Counts the pixels in the rect whose red, green and blue bytes differ, ignoring alpha. Four
    // bytes per pixel give the index (y * width + x) * 4.
    auto differing = [&](const CEGUI::Rectf& r) {
      int n = 0;
      for (int y = (int)r.top(); y < (int)r.bottom(); ++y)
        for (int x = (int)r.left(); x < (int)r.right(); ++x) {
          const size_t i = ((size_t)y * with.width + x) * 4;
          n += std::memcmp(&with.rgba[i], &without.rgba[i], 3) != 0;
        }
      return n;
    };
    EXPECT_EQ(differing(title), 0) << "the bubble shows through the title";
    EXPECT_EQ(differing(buttons), 0) << "the name tag shows through the buttons' row";
    // The strips left of each row must differ; otherwise the zero counts above could mean the
    // bubble and tag were never drawn.
    EXPECT_GT(differing(CEGUI::Rectf(title.left() - 60, title.top(), title.left(), title.bottom())), 0)
        << "the bubble is drawn beside the frame";
    EXPECT_GT(differing(CEGUI::Rectf(buttons.left() - 60, buttons.top(), buttons.left(), buttons.bottom())), 0)
        << "the name tag is drawn beside the frame";
  }
  // The block has already ended the JokeWorld and cleaned its singletons before the engine stops.
  env.Stop();
}

}  // namespace
