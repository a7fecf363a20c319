// Video playback into "<videotexture>": the tests' marked clips frame by frame, the
// blocking intro and how it ends, the looping menu video, volume and the sound
// track, device loss and the failure path.
#include "support/GuiTestEnvironment.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/VideoClips.h"
#include "support/XvfbWindow.h"

#include "core/VisMainApp.h"
#include "gui/CeguiCompat.h"
#include "gui/FrameLoadingScreen.h"
#include "gui/FrameMainMenu.h"
#include "gui/VideoPlayer.h"
#include "Managers/LandRadarManager.h"
#include "engine/base/VSanitizer.h"
#include "engine/os/VOs.h"
#include "engine/render/VTextureManager.h"
#include "engine/os/VVideoStream.h"

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// A step exact in binary, shorter than every clip's frame time.
constexpr float kStep = 1.0f / 64.0f;

class VideoPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.Start(kStep);
    gui = env.StartGui();
    app = VisMainApp::GetInstance();
    s_pass = nullptr;
    VisionApp_cl::SetEventPump([](VisionApp_cl&) {
      if (s_pass) s_pass();
    });
  }
  void TearDown() override {
    VisionApp_cl::SetEventPump(nullptr);
    s_pass = nullptr;
    VisMainApp::CleanInstance();
    env.Stop();
  }

  // Runs at every input poll of a blocking video, with the pass number from 1.
  void OnPass(std::function<void(int)> f) {
    static int count;
    count = 0;
    static std::function<void(int)> call;
    call = std::move(f);
    s_pass = [] { call(++count); };
  }

  // The clip id and frame number the texture shows; alpha checked on every pixel.
  static void ReadTexture(const VTextureObject* texture, int& id, int& frame, bool& opaque) {
    const int w = texture->GetTextureWidth(), h = texture->GetTextureHeight();
    const uint8_t* px = texture->GetPixels().data();
    id = ReadVideoPattern(px, w, h, 4, w * 4, false, 0);
    frame = ReadVideoPattern(px, w, h, 4, w * 4, false, 1);
    opaque = true;
    for (size_t i = 3; i < texture->GetPixels().size(); i += 4) opaque &= px[i] == 0xFF;
  }

  // Menu-video frames until the position reaches the seconds.
  void RunUntil(VideoPlayer_cl& player, double seconds) {
    for (int guard = 0; guard < 1000 && player.GetPosition() < seconds; ++guard) {
      env.Frame();
      player.UpdateMainMenuVideo();
    }
  }

  static inline std::function<void()> s_pass;
  GuiTestEnvironment env;
  GUIManager* gui = nullptr;
  VisMainApp* app = nullptr;
};

TEST_F(VideoPlayerTest, EveryClipDecodesIntoTheTextureUprightOpaqueAtTheDueFrame) {
  for (const VideoClip& clip : kVideoClips) {
    SCOPED_TRACE(clip.file);
    VideoPlayer_cl player;
    ASSERT_EQ(player.InitStreamingVideo(ClipBelowData(clip).c_str()), 1);
    EXPECT_EQ(player.HasSound(), clip.sound);
    VTextureObject* texture = player.GetVideoTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetFilename(), "<videotexture>");
    EXPECT_EQ(texture->GetTextureWidth(), clip.width);
    EXPECT_EQ(texture->GetTextureHeight(), clip.height);
    EXPECT_EQ(texture->GetResourceFlags() & 0x200, 0x200);

    // Half-way through a frame's time that frame shows; the id in the top band
    // means the decoder's bottom-up rows were turned.
    for (int expected : {0, 3, clip.frames - 1}) {
      RunUntil(player, (expected + 0.5) / clip.fps);
      int id = -1, frame = -1;
      bool opaque = false;
      ReadTexture(texture, id, frame, opaque);
      EXPECT_EQ(id, clip.id);
      EXPECT_EQ(frame, expected);
      EXPECT_TRUE(opaque);
    }
    player.DeInitMainMenuVideo();
    EXPECT_EQ(player.GetVideoTexture(), nullptr);
    EXPECT_EQ(player.GetState(), VideoPlayer_cl::STATE_STOPPED);
  }
}

TEST_F(VideoPlayerTest, IntroPlaysFullScreenToItsEndThenCleansUp) {
  int shownOnMask = 0;
  OnPass([&](int) {
    const auto masks = VisScreenMask_cl::GetVisibleMasks();
    if (masks.size() != 1) return;
    float x, y, w, h;
    masks[0]->GetPos(x, y);
    masks[0]->GetTargetSize(w, h);
    if (x == 0 && y == 0 && w == 1280 && h == 720 && masks[0]->GetFiltering() &&
        std::string(masks[0]->GetTextureObject()->GetFilename()) == "<videotexture>")
      ++shownOnMask;
    EXPECT_TRUE(MusicManager::GetInstance()->IsPaused());
    EXPECT_TRUE(SoundManager::GetInstance()->IsPaused());
  });
  VideoPlayer_cl player;
  const unsigned presented = app->GetPresentCount();
  EXPECT_EQ(player.PlayVideo("cutscenes/intro_movie.wmv"), 1);
  EXPECT_EQ(player.GetState(), VideoPlayer_cl::STATE_STOPPED);
  EXPECT_DOUBLE_EQ(player.GetPosition(), player.GetDuration());
  // Every one of the 30 frames is due at some pass of 1/64 s; each is rendered once.
  EXPECT_EQ(player.GetShownFrameCount(), 30);
  EXPECT_EQ(app->GetPresentCount() - presented, 30u);
  EXPECT_GT(shownOnMask, 100);
  EXPECT_TRUE(VisScreenMask_cl::GetVisibleMasks().empty());
  EXPECT_EQ(player.GetVideoTexture(), nullptr);
  EXPECT_FALSE(MusicManager::GetInstance()->IsPaused());
  EXPECT_FALSE(SoundManager::GetInstance()->IsPaused());
  EXPECT_FALSE(gui->WaitAfterConversation());
}

// The frames shown before a cutscene (the HUD of the campaign it opens) and the
// campaign's markers on the screen border are not drawn over its picture; the GUI
// is drawn again once it has ended.
TEST_F(VideoPlayerTest, NeitherTheGuiNorAMarkerIsDrawnOverABlockingVideo) {
  int drawn = 0;
  CEGUI::Event::Connection counting = CEGUI::System::getSingleton().getDefaultGUIContext().subscribeEvent(
      CEGUI::RenderingSurface::EventRenderQueueStarted, CEGUI::Event::Subscriber([&](const CEGUI::EventArgs&) {
        ++drawn;
        return false;
      }));
  // Something to draw: a panel on the root sheet.
  CEGUI::Window* panel = CEGUI::WindowManager::getSingleton().createWindow("CorallineLook/StaticImage", "Panel");
  panel->setProperty("BackgroundEnabled", "true");
  gui->AddToTheBaseFrame(panel);
  env.RenderGui();
  ASSERT_GT(drawn, 0);
  // A marker as the land radar draws one: a mask above the scene's others.
  VSmartPtr<VisScreenMask_cl> marker = new VisScreenMask_cl();
  marker->SetTextureObject(Vision::TextureManager.Load2DTextureFromFile("gui\\textures\\radar\\LandRadarMarker.png"));
  marker->SetTargetSize(64, 64);
  marker->SetOrder(LandRadarManager::MASK_ORDER);
  int drawnWhilePlaying = -1, passes = 0, videoOnTop = 0;
  const unsigned presented = app->GetPresentCount();
  OnPass([&](int pass) {
    passes = pass;
    if (pass == 1) drawn = 0;
    drawnWhilePlaying = drawn;
    const auto masks = VisScreenMask_cl::GetVisibleMasks();
    videoOnTop += masks.size() == 2 && std::string(masks.back()->GetTextureObject()->GetFilename()) == "<videotexture>";
  });
  VideoPlayer_cl player;
  EXPECT_EQ(player.PlayVideo("cutscenes/cutscene1_jack.wmv"), 1);
  EXPECT_GT(app->GetPresentCount() - presented, 5u);
  EXPECT_GT(passes, 5);
  EXPECT_EQ(drawnWhilePlaying, 0);
  EXPECT_EQ(videoOnTop, passes);
  EXPECT_FALSE(gui->IsBlockingVideoPlaying());
  drawn = 0;
  env.RenderGui();
  EXPECT_GT(drawn, 0);
  counting->disconnect();
}

TEST_F(VideoPlayerTest, EnterEscapeOrSpaceEndTheIntroAtOnceAndHoldOffTheInGameMenu) {
  for (int key : {VGLK_ENTER, VGLK_ESC, VGLK_SPACE}) {
    SCOPED_TRACE(key);
    int endedAt = 0;
    // Pressed at pass 10, between two video frames (15 a second, 64 passes a second).
    OnPass([&](int pass) {
      endedAt = pass;
      if (pass == 10) Vision::Key.InjectKey(key, -1, true);
    });
    VideoPlayer_cl player;
    EXPECT_EQ(player.PlayVideo("cutscenes/intro_movie.wmv"), 1);
    EXPECT_EQ(endedAt, 10);
    EXPECT_LT(player.GetPosition(), 0.2);
    EXPECT_EQ(player.GetState(), VideoPlayer_cl::STATE_STOPPED);
    EXPECT_TRUE(gui->WaitAfterConversation());
    EXPECT_FALSE(Vision::Key.IsHeld(key));  // the keyboard was reset
    env.Stop();
    env.Start(kStep);
    gui = env.StartGui();
  }
}

TEST_F(VideoPlayerTest, FocusLossEndsTheIntroButOnlyPausesTheMenuVideo) {
  OnPass([&](int pass) {
    if (pass == 5) app->SetFocus(false);
  });
  {
    VideoPlayer_cl intro;
    EXPECT_EQ(intro.PlayVideo("cutscenes/intro_movie.wmv"), 1);
    EXPECT_LT(intro.GetPosition(), 0.1);
    EXPECT_FALSE(gui->WaitAfterConversation());
  }

  app->SetFocus(true);
  VideoPlayer_cl menu;
  ASSERT_EQ(menu.InitStreamingVideo(ClipBelowData(kMarkerMenu).c_str()), 1);
  RunUntil(menu, 0.35);
  app->SetFocus(false);
  env.Frame();
  menu.UpdateMainMenuVideo();
  const double position = menu.GetPosition();
  for (int i = 0; i < 20; ++i) {
    env.Frame();
    menu.UpdateMainMenuVideo();
  }
  EXPECT_TRUE(menu.IsPausedForFocusLoss());
  EXPECT_EQ(menu.GetState(), VideoPlayer_cl::STATE_PAUSED);
  EXPECT_DOUBLE_EQ(menu.GetPosition(), position);

  app->SetFocus(true);
  env.Frame();
  menu.UpdateMainMenuVideo();
  EXPECT_FALSE(menu.IsPausedForFocusLoss());
  EXPECT_EQ(menu.GetState(), VideoPlayer_cl::STATE_PLAYING);
  RunUntil(menu, position + 0.2);
  int id, frame;
  bool opaque;
  ReadTexture(menu.GetVideoTexture(), id, frame, opaque);
  EXPECT_EQ(frame, 5);
}

TEST_F(VideoPlayerTest, MenuVideoLoopsWithoutAStop) {
  VideoPlayer_cl menu;
  ASSERT_EQ(menu.InitStreamingVideo(ClipBelowData(kMarkerMenu).c_str()), 1);
  double last = 0.0;
  int wraps = 0;
  // Two and a half rounds: after each end the next update shows frame 0 again.
  for (int i = 0; i < 240; ++i) {
    env.Frame();
    menu.UpdateMainMenuVideo();
    ASSERT_EQ(menu.GetState(), VideoPlayer_cl::STATE_PLAYING);
    if (menu.GetPosition() < last) {
      ++wraps;
      int id, frame;
      bool opaque;
      ReadTexture(menu.GetVideoTexture(), id, frame, opaque);
      EXPECT_EQ(frame, 0);
    }
    last = menu.GetPosition();
  }
  EXPECT_EQ(wraps, 2);
}

// The volume in hundredths of a decibel, and the sound track heard at its
// amplitude (0 when silent, 1 at full), outside the engine's master volume, which
// the video's volume already counts.
TEST_F(VideoPlayerTest, VolumeFollowsMasterTimesSpeechVolume) {
  VSoundManager::GlobalManager().SetInitialized(true);
  struct Case {
    float master, speech;
    long volume;
    float gain;
  };
  // 500 * ln v, truncated; silent at 1e-7 and below.
  for (const Case& c : {Case{1.0f, 1.0f, 0, 1.0f}, Case{1.0f, 0.0f, -10000, 0.0f}, Case{0.5f, 1.0f, -346, 0.6714f},
                        Case{0.5f, 0.5f, -693, 0.4503f}, Case{1e-7f, 1.0f, -10000, 0.0f}}) {
    SCOPED_TRACE(c.master);
    SoundManager::GetInstance()->SetMasterVolume(c.master);
    SoundManager::GetInstance()->SetSpeechVolume(c.speech);
    VSoundManager::GlobalManager().SetMasterVolume(c.master);
    VideoPlayer_cl player;
    ASSERT_EQ(player.InitStreamingVideo("cutscenes/intro_movie.wmv"), 1);
    EXPECT_EQ(player.GetAudioVolume(), c.volume);
    VSoundObject* sound = player.GetSoundInstance();
    ASSERT_NE(sound, nullptr);
    EXPECT_NEAR(sound->GetVolume(), c.gain, 1e-4f);
    EXPECT_NEAR(sound->GetAudibleVolume(), c.gain, 1e-4f);
  }
  VSoundManager::GlobalManager().SetMasterVolume(1.0f);
  VideoPlayer_cl player;
  ASSERT_EQ(player.InitStreamingVideo("cutscenes/intro_movie.wmv"), 1);
  player.SetVolume(0.25f);
  EXPECT_EQ(player.GetAudioVolume(), (long)(500.0 * std::log(0.25)));
  EXPECT_NEAR(player.GetSoundInstance()->GetVolume(), std::pow(10.0, -693 / 2000.0), 1e-4);
  // A clip without a sound track has none.
  VideoPlayer_cl menu;
  ASSERT_EQ(menu.InitStreamingVideo(ClipBelowData(kMarkerMenu).c_str()), 1);
  EXPECT_EQ(menu.GetSoundInstance(), nullptr);
  VSoundManager::GlobalManager().SetInitialized(false);
}

// Headless the sound track keeps its state only: it plays while the pictures run,
// at their position, pauses with them, follows a rewind and stops with them.
TEST_F(VideoPlayerTest, TheSoundTrackFollowsThePictures) {
  VSoundManager::GlobalManager().SetInitialized(true);
  ASSERT_STREQ(VSoundManager::GlobalManager().GetBackendName(), "null");
  VideoPlayer_cl player;
  ASSERT_EQ(player.InitStreamingVideo("cutscenes/intro_movie.wmv"), 1);
  VSoundObject* sound = player.GetSoundInstance();
  ASSERT_NE(sound, nullptr);
  EXPECT_NEAR(sound->GetLength(), 2.0f, 0.05f);
  // Menu frames with the scene update's start, where the sound moves on.
  auto runUntil = [&](double seconds) {
    for (int guard = 0; guard < 1000 && player.GetPosition() < seconds; ++guard) {
      env.Frame();
      Vision::Callbacks.OnUpdateSceneBegin.TriggerCallbacks();
      player.UpdateMainMenuVideo();
    }
  };
  runUntil(1.0);
  EXPECT_TRUE(sound->IsPlaying());
  EXPECT_FALSE(sound->IsPaused());
  EXPECT_NEAR(sound->GetPlayPosition(), player.GetPosition(), kStep * 1.5);

  player.Pause();
  EXPECT_TRUE(sound->IsPaused());
  env.Frame();
  player.Play();
  EXPECT_FALSE(sound->IsPaused());
  const unsigned seeks = sound->GetSeekCount();
  player.RewindVideo();
  EXPECT_GT(sound->GetSeekCount(), seeks);
  EXPECT_NEAR(sound->GetPlayPosition(), 0.0f, 1e-6f);
  runUntil(0.5);
  EXPECT_NEAR(sound->GetPlayPosition(), player.GetPosition(), kStep * 1.5);

  player.Stop();
  EXPECT_FALSE(sound->IsPlaying());
  VSoundManager::GlobalManager().SetInitialized(false);
}

// A blocking clip's sound track (the tests' intro card carries a 440 Hz tone)
// reaches OpenAL Soft's mix, written in real time to a file by its wave back end,
// while the clip plays.
TEST_F(VideoPlayerTest, ABlockingClipsSoundReachesTheMix) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("video_sound_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path mix = dir / "mix.wav";
  std::ofstream(dir / "alsoft.conf") << "[general]\ndrivers=wave\n\n[wave]\nfile=" << mix.string() << "\n";
  ScopedEnv conf("ALSOFT_CONF", (dir / "alsoft.conf").c_str());
  ScopedEnv audio("ENGINE_AUDIO", "openal");
  VSoundManager::GlobalManager().SetInitialized(true);
  ASSERT_STREQ(VSoundManager::GlobalManager().GetBackendName(), "openal");
  // On the real clock, as a player watches it.
  Vision::Timer.SetFixedTimeStep(0.0f);
  VideoPlayer_cl player;
  EXPECT_EQ(player.PlayVideo(ClipBelowData(kMarkerIntro).c_str()), 1);
  ASSERT_NE(player.GetSoundInstance(), nullptr);
  // Closing the device finishes the file.
  VSoundManager::GlobalManager().SetInitialized(false);

  SF_INFO info{};
  SNDFILE* sf = sf_open(mix.c_str(), SFM_READ, &info);
  ASSERT_NE(sf, nullptr) << "no mixed file";
  std::vector<float> samples((size_t)(info.frames * info.channels));
  sf_readf_float(sf, samples.data(), info.frames);
  sf_close(sf);
  fs::remove_all(dir);
  ASSERT_EQ(info.channels, 2);
  // Loud enough somewhere, and the tone's pitch from the median spacing of its
  // rising zero crossings: a busy machine may leave gaps in a real-time mix,
  // which neither measure counts.
  ASSERT_GT(info.frames, info.samplerate / 2) << "the mix is " << (double)info.frames / info.samplerate << " s";
  const sf_count_t window = info.samplerate / 4;
  double loudest = 0;
  for (sf_count_t at = 0; at + window <= info.frames; at += window / 2) {
    double sum = 0;
    for (sf_count_t f = at; f < at + window; ++f) sum += (double)samples[(size_t)f * 2] * samples[(size_t)f * 2];
    loudest = std::max(loudest, std::sqrt(sum / (double)window));
  }
  EXPECT_GT(loudest, 0.02);
  std::vector<double> spacing;
  sf_count_t last = -1;
  for (sf_count_t f = 1; f < info.frames; ++f) {
    if (!(samples[(size_t)(f - 1) * 2] < 0 && samples[(size_t)f * 2] >= 0)) continue;
    if (last >= 0) spacing.push_back((double)(f - last));
    last = f;
  }
  ASSERT_GT(spacing.size(), 100u);
  std::nth_element(spacing.begin(), spacing.begin() + spacing.size() / 2, spacing.end());
  EXPECT_NEAR(info.samplerate / spacing[spacing.size() / 2], 440.0, 30.0);
}

// Damaged copies of the game's clips, below the data folder as the player takes them.
class DamagedClips {
 public:
  DamagedClips() : m_dir(std::filesystem::path(::testing::TempDir()) / ("brinemark_clips_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(m_dir);
  }
  ~DamagedClips() { std::filesystem::remove_all(m_dir); }
  std::string Path(const char* name) const { return (m_dir / name).string(); }
  std::string BelowData(const char* name) const {
    return std::filesystem::relative(m_dir / name, std::filesystem::absolute("../../../data")).string();
  }
  static std::string Game(const char* file) { return std::string(BRINEMARK_SOURCE_DIR) + "/data/" + file; }

 private:
  std::filesystem::path m_dir;
};

// The warnings of the log that name the file (all of them without a file).
std::vector<std::string> WarningsNaming(const LogCapture& log, const std::string& file = "") {
  std::vector<std::string> out;
  for (const std::string& line : log.Matching(file))
    if (line.rfind("Warning: ", 0) == 0) out.push_back(line);
  return out;
}

// A file that does not play is named in one line with the reason, and no warning of
// the game's follows it (the decoder library's own lines may come before): after the
// text "Video file not found or invalid !" when it is missing or does not read, as
// refused when its video will not do. A sound track's header without a rate is one
// the file reader gives up on, the whole file with it.
TEST_F(VideoPlayerTest, AFileThatCannotPlayLogsResumesSoundAndReturnsZero) {
  DamagedClips clips;
  ASSERT_TRUE(MakeClipVideoUndecodable(DamagedClips::Game("cutscenes/Menuvideo.wmv"), clips.Path("novideo.wmv")));
  ASSERT_TRUE(MakeClipSoundHeader(DamagedClips::Game("cutscenes/intro_movie.wmv"), clips.Path("norate.wmv"), 1, 0));
  const std::string noVideo = clips.BelowData("novideo.wmv");
  const std::string noRate = clips.BelowData("norate.wmv");
  const struct {
    std::string file;
    std::string line;  // how the line naming it starts
  } cases[] = {
      {"cutscenes/missing.wmv", "Warning: Video file not found or invalid ! (cutscenes/missing.wmv: no such file)"},
      {"settings.xml", "Warning: Video file not found or invalid ! (settings.xml: it does not read as a media file ("},
      {"music/battle.ogg", "Warning: Video music/battle.ogg refused: it has no video track"},
      {noVideo, "Warning: Video " + noVideo +
                    " refused: its video track (unknown codec tag 0x51515151, 162x90) has no decoder that takes it"},
      {noRate, "Warning: Video file not found or invalid ! (" + noRate +
                   ": it does not read as a media file (Invalid data found when processing input))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    LogCapture log;
    VideoPlayer_cl player;
    EXPECT_EQ(player.PlayVideo(c.file.c_str()), 0);
    const std::vector<std::string> named = WarningsNaming(log, c.file);
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].rfind(c.line, 0), 0u) << named[0];
    EXPECT_EQ(WarningsNaming(log).back(), named[0]);
    EXPECT_FALSE(MusicManager::GetInstance()->IsPaused());
    EXPECT_FALSE(SoundManager::GetInstance()->IsPaused());
    EXPECT_EQ(player.GetVideoTexture(), nullptr);
    log.Clear();
    EXPECT_EQ(player.InitStreamingVideo(c.file.c_str()), 0);
    ASSERT_EQ(WarningsNaming(log, c.file).size(), 1u);
    EXPECT_EQ(WarningsNaming(log).back(), WarningsNaming(log, c.file)[0]);
  }
}

// A sound track that cannot be played (a codec no decoder takes, no channels, too
// many) costs the clip its sound and not its pictures, whether or not the sound
// engine runs: one line names the clip and what its track's header gives. A clip without a track, or one whose
// track holds nothing (cut after its header), plays without a word.
TEST_F(VideoPlayerTest, AClipWhoseSoundTrackCannotPlayShowsItsPicturesWithoutSound) {
  DamagedClips clips;
  const std::string intro = DamagedClips::Game("cutscenes/intro_movie.wmv");
  ASSERT_TRUE(MakeClipSoundUndecodable(intro, clips.Path("codec.wmv")));
  ASSERT_TRUE(MakeClipSoundHeader(intro, clips.Path("nochannels.wmv"), 0, 22050));
  ASSERT_TRUE(MakeClipSoundHeader(intro, clips.Path("manychannels.wmv"), 60000, 22050));
  ASSERT_TRUE(CutClipAfterHeader(intro, clips.Path("cut.wmv")));
  const struct {
    std::string file;
    const char* track;  // what the line says of the track; null: no line
    bool sound, pictures;
  } cases[] = {
      {clips.BelowData("codec.wmv"), "(unknown codec tag 0xbeef, 1 channel, 22050 Hz)", false, true},
      {clips.BelowData("nochannels.wmv"), "(wmav2, 0 channels, 22050 Hz)", false, true},
      {clips.BelowData("manychannels.wmv"), "(wmav2, 60000 channels, 22050 Hz)", false, true},
      {ClipBelowData(kMarkerMenu), nullptr, false, true},
      {clips.BelowData("cut.wmv"), nullptr, true, false},
  };
  for (bool soundEngine : {false, true}) {
    VSoundManager::GlobalManager().SetInitialized(soundEngine);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.file + (soundEngine ? " with the sound engine" : " without the sound engine"));
      LogCapture log;
      VideoPlayer_cl player;
      EXPECT_EQ(player.PlayVideo(c.file.c_str()), 1);
      EXPECT_EQ(player.GetShownFrameCount() > 0, c.pictures);
      EXPECT_EQ(player.HasSound(), c.sound);
      EXPECT_EQ(player.GetSoundInstance() != nullptr, c.sound && soundEngine);
      EXPECT_FALSE(log.Contains("Couldn't initialize DirectShow."));
      EXPECT_FALSE(log.Contains("Video file not found or invalid !"));
      const std::vector<std::string> named = WarningsNaming(log, c.file);
      if (!c.track) {
        EXPECT_TRUE(named.empty()) << named[0];
      } else {
        ASSERT_EQ(named.size(), 1u);
        EXPECT_EQ(named[0].rfind("Warning: Video " + c.file + " plays without sound: its sound track " + c.track, 0), 0u)
            << named[0];
      }
      EXPECT_FALSE(MusicManager::GetInstance()->IsPaused());
      EXPECT_FALSE(SoundManager::GetInstance()->IsPaused());
      log.Clear();
      VideoPlayer_cl menu;
      EXPECT_EQ(menu.InitStreamingVideo(c.file.c_str()), 1);
      EXPECT_EQ(WarningsNaming(log, c.file).size(), c.track ? 1u : 0u);
      menu.DeInitMainMenuVideo();
    }
  }
  VSoundManager::GlobalManager().SetInitialized(false);
}

// A copy of a clip whose header gives its pictures another size: the encoded size
// and the bitmap header in front of the codec's "WMV2" in the stream's properties.
bool MakeClipPictureSize(const std::string& from, const std::string& to, uint32_t width, uint32_t height) {
  std::vector<uint8_t> bytes = ReadClipBytes(from);
  const size_t header = ClipHeaderSize(bytes);
  auto put = [&bytes](size_t at, uint32_t value) {
    for (size_t b = 0; b < 4; ++b) bytes[at + b] = (uint8_t)(value >> (8 * b));
  };
  for (size_t i = 27; i + 4 <= header; ++i) {
    if (bytes[i] != 'W' || bytes[i + 1] != 'M' || bytes[i + 2] != 'V' || bytes[i + 3] != '2') continue;
    put(i - 27, width);
    put(i - 23, height);
    put(i - 12, width);
    put(i - 8, height);
    return WriteClipBytes(to, bytes);
  }
  return false;
}

// The address space this process holds now, in bytes.
size_t MappedBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  return pages * (size_t)sysconf(_SC_PAGESIZE);
}

// Pictures too large for the memory left: the clip does not play, and the warning
// names it with the size of its pictures. The run is a child process whose address
// space holds the texture but not the frame buffer of the same size after it.
TEST_F(VideoPlayerTest, AClipWhosePicturesTheMemoryCannotHoldIsNamedInTheWarning) {
  if (V_ADDRESS_SANITIZER) GTEST_SKIP() << "the sanitizer's allocator reserves the address space this run limits";
  constexpr uint32_t kSide = 4096;
  constexpr size_t kPictureBytes = (size_t)kSide * kSide * 4;
  DamagedClips clips;
  ASSERT_TRUE(MakeClipPictureSize(DamagedClips::Game("cutscenes/Menuvideo.wmv"), clips.Path("huge.wmv"), kSide, kSide));
  const std::string huge = clips.BelowData("huge.wmv");
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t pid = fork();
  ASSERT_NE(pid, -1);
  if (pid == 0) {
    close(report[0]);
    // Large blocks are given back to the system when freed, so what the decoder
    // frees while it opens leaves no room behind.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    LogCapture log;
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = MappedBytes() + kPictureBytes + kPictureBytes / 2;
    setrlimit(RLIMIT_AS, &limit);
    VideoPlayer_cl player;
    std::string said = "played " + std::to_string(player.PlayVideo(huge.c_str())) + "\n";
    for (const std::string& line : WarningsNaming(log, huge)) said += line + "\n";
    const bool written = write(report[1], said.data(), said.size()) == (ssize_t)said.size();
    _exit(written ? 0 : 1);
  }
  close(report[1]);
  std::string said;
  char buffer[512];
  for (ssize_t n; (n = read(report[0], buffer, sizeof(buffer))) > 0;) said.append(buffer, (size_t)n);
  close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
  EXPECT_EQ(said, "played 0\nWarning: Out of memory while allocating texture bitmap ! (" + huge + ": 4096x4096 pictures)\n\n");
}

TEST_F(VideoPlayerTest, CutsceneHidesAShownLoadingScreenAndShowsItAgain) {
  gui->ShowLoadingScreen();
  bool hidingDuring = false;
  int coveredPasses = 0;
  OnPass([&](int pass) {
    if (pass == 3) hidingDuring = gui->GetLoadingScreen()->IsHiding();
    // The picture lies above everything: it is off the screen while the video plays.
    coveredPasses += gui->IsLoadingScreenVisible();
  });
  VideoPlayer_cl player;
  EXPECT_EQ(player.PlayVideo("cutscenes/cutscene1_jack.wmv"), 1);
  EXPECT_TRUE(hidingDuring);
  EXPECT_EQ(coveredPasses, 0);
  EXPECT_TRUE(player.WasLoadingScreenVisible());
  EXPECT_TRUE(gui->IsLoadingScreenVisible());
  EXPECT_FLOAT_EQ(gui->GetLoadingScreen()->GetAlpha(), 1.0f);

  VideoPlayer_cl menu;
  ASSERT_EQ(menu.InitStreamingVideo("cutscenes/Menuvideo.wmv"), 1);
  EXPECT_TRUE(menu.WasLoadingScreenVisible());
  EXPECT_TRUE(gui->GetLoadingScreen()->IsHiding());
}

TEST_F(VideoPlayerTest, DeviceLossDropsTheTextureAndRestoreRebuildsItWithTheLastFrame) {
  VideoPlayer_cl menu;
  ASSERT_EQ(menu.InitStreamingVideo("cutscenes/Menuvideo.wmv"), 1);
  RunUntil(menu, 0.45);
  std::vector<uint8_t> before = menu.GetVideoTexture()->GetPixels();

  Vision::Callbacks.OnVideoDeviceLost.TriggerCallbacks();
  EXPECT_EQ(menu.GetVideoTexture(), nullptr);
  EXPECT_TRUE(menu.IsPausedForDeviceLoss());
  EXPECT_EQ(menu.GetState(), VideoPlayer_cl::STATE_STOPPED);
  env.Frame();
  menu.UpdateMainMenuVideo();  // nothing to draw into, nothing breaks

  Vision::Callbacks.OnVideoDeviceRestored.TriggerCallbacks();
  ASSERT_NE(menu.GetVideoTexture(), nullptr);
  EXPECT_EQ(menu.GetVideoTexture()->GetPixels(), before);
  EXPECT_EQ(menu.GetState(), VideoPlayer_cl::STATE_PLAYING);
  EXPECT_FALSE(menu.IsPausedForDeviceLoss());
}

TEST_F(VideoPlayerTest, AFrameTheTextureRefusesIsDroppedWithAWarning) {
  VideoPlayer_cl menu;
  ASSERT_EQ(menu.InitStreamingVideo("cutscenes/Menuvideo.wmv"), 1);
  menu.GetVideoTexture()->EnsureUnloaded();
  LogCapture log;
  RunUntil(menu, 0.3);
  EXPECT_TRUE(log.Contains("Failed to update the texture"));
  EXPECT_EQ(menu.GetState(), VideoPlayer_cl::STATE_PLAYING);
  EXPECT_EQ(menu.GetShownFrameCount(), 0);
}

TEST_F(VideoPlayerTest, TheGuiShowsTheTextureThroughTheVideoImage) {
  VideoPlayer_cl menu;
  ASSERT_EQ(menu.InitStreamingVideo("cutscenes/Menuvideo.wmv"), 1);
  CEGUI::Renderer* renderer = gui->GetCEGUIRenderer();
  CEGUI::Texture* first = CeguiCompat::CreateTextureOver(renderer, menu.GetVideoTexture());
  CEGUI::Texture* second = CeguiCompat::CreateTextureOver(renderer, menu.GetVideoTexture());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->getName(), second->getName());
  EXPECT_EQ(first->getSize(), CEGUI::Sizef(162, 90));

  ASSERT_TRUE(CeguiCompat::DefineImageOnTexture("VideoImage", first, 162, 90));
  ASSERT_TRUE(CeguiCompat::DefineImageOnTexture("VideoImage", second, 162, 90));  // replaced
  const CEGUI::Image& image = CEGUI::ImageManager::getSingleton().get("VideoImage/full_image");
  // Auto-scaled from the texture's size as native resolution: the whole display.
  EXPECT_EQ(image.getRenderedSize(), CEGUI::Sizef(1280, 720));
  CeguiCompat::DestroyImageset("VideoImage");
  EXPECT_FALSE(CeguiCompat::IsImagesetDefined("VideoImage"));
  renderer->destroyTexture(*first);
  renderer->destroyTexture(*second);
}

// The title as a player starts it: in a window, on the real clock (here one the
// test moves on). The menu's video takes new pictures as the clock runs, without
// any wait for them.
TEST(VideoPlayerRealClockTest, TheTitlesVideoMovesOnWithTheRealClockInAWindow) {
  if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: no window can be tested";
  XvfbWindow window;
  ASSERT_TRUE(window.display.IsRunning()) << window.display.Error();

  GuiTestEnvironment env;
  env.Start(0.0f);
  ASSERT_FALSE(VVideo::IsHeadless());
  ASSERT_EQ(Vision::Timer.GetFixedTimeStep(), 0.0f);
  double now = 0.0;
  Vision::Timer.SetClockSource([&now] { return now; });
  GUIManager* gui = env.StartGui();
  gui->InitLayouts();
  gui->ShowFrame(WT_MAIN_MENU);
  auto* menu = dynamic_cast<FrameMainMenu*>(gui->FindWindowA(WT_MAIN_MENU));
  ASSERT_NE(menu, nullptr);
  VideoPlayer_cl* player = menu->GetVideoPlayer();
  ASSERT_NE(player, nullptr);

  // A tenth of a second a frame: the clip's frames come a tenth apart. The decoder
  // runs beside the frames, so the test gives it passes until the pictures came.
  const double start = player->GetPosition();
  for (int pass = 0; pass < 2000 && player->GetShownFrameCount() < 4; ++pass) {
    if (pass % 20 == 0) now += 0.1;
    env.Frame();
    VSleep(1);
  }
  EXPECT_GT(player->GetPosition(), start);
  EXPECT_GE(player->GetShownFrameCount(), 4) << "the picture stood still";
  Vision::Timer.SetClockSource(nullptr);
  env.Stop();
}

}  // namespace
