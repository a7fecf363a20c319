// Video files against the engine clock: the format handed to the sink, the newest
// due frame only, pausing, seeking and stopping; a clip's sound track read as samples.
#include "engine/base/VisTimer.h"
#include "engine/os/VFfmpegLog.h"
#include "engine/os/VVideoStream.h"
#include "support/LogCapture.h"
#include "support/VideoClips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string Clip(const char* file) { return std::string(BRINEMARK_SOURCE_DIR "/data/") + file; }

// Keeps the clip id and frame number of every frame it is given.
class RecordingSink : public IVVideoSink {
 public:
  bool CheckMediaType(const VVideoFormat& f) override {
    offered = f;
    return accept;
  }
  void SetMediaType(const VVideoFormat& f) override { format = f; }
  void DoRenderSample(const unsigned char* data, size_t size) override {
    sizes.push_back(size);
    ids.push_back(ReadVideoPattern(data, format.width, format.height, 3, format.pitch, true, 0));
    frames.push_back(ReadVideoPattern(data, format.width, format.height, 3, format.pitch, true, 1));
  }
  bool accept = true;
  VVideoFormat offered, format;
  std::vector<size_t> sizes;
  std::vector<int> ids, frames;
};

class VideoStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Vision::Timer.Reset();
    Vision::Timer.SetFixedTimeStep(0.25f);
  }
  void TearDown() override {
    Vision::Timer.SetFixedTimeStep(0.0f);
    Vision::Timer.Reset();
  }
};

TEST_F(VideoStreamTest, OpensVideoFilesOnlyAndOffersBottomUpRowsOnPaddedPitch) {
  VVideoStream stream;
  EXPECT_FALSE(stream.Open(Clip("cutscenes/missing.wmv").c_str()));
  EXPECT_FALSE(stream.Open(Clip("settings.xml").c_str()));
  EXPECT_FALSE(stream.IsOpen());

  RecordingSink refusing;
  refusing.accept = false;
  ASSERT_TRUE(stream.Open(ClipPath(kMarkerMenu).c_str()));
  EXPECT_FALSE(stream.Connect(&refusing));
  EXPECT_FALSE(stream.Run());

  // 162 pixels of 3 bytes make 486 bytes, padded to 488.
  RecordingSink sink;
  ASSERT_TRUE(stream.Connect(&sink));
  EXPECT_EQ(sink.format.width, 162);
  EXPECT_EQ(sink.format.height, 90);
  EXPECT_EQ(sink.format.pitch, 488);
  EXPECT_EQ(sink.format.bitsPerPixel, 24);
  EXPECT_TRUE(sink.format.bottomUp);
  EXPECT_FALSE(stream.HasAudio());
  EXPECT_NEAR(stream.GetDuration(), 1.5, 0.01);

  VVideoStream intro;
  ASSERT_TRUE(intro.Open(Clip("cutscenes/INTRO_MOVIE.WMV").c_str()));  // any case
  EXPECT_TRUE(intro.HasAudio());
}

// Why a file does not play, in words for the log, for each way it can fail.
TEST_F(VideoStreamTest, AFileThatDoesNotPlaySaysWhy) {
  const std::string broken = ::testing::TempDir() + "brinemark_novideo_" + std::to_string(getpid()) + ".wmv";
  ASSERT_TRUE(MakeClipVideoUndecodable(ClipPath(kMarkerMenu), broken));
  const struct {
    std::string file;
    const char* why;  // how the reason starts
    bool read;        // the file itself was read
  } cases[] = {
      {Clip("cutscenes/missing.wmv"), "no such file", false},
      {Clip("settings.xml"), "it does not read as a media file (", false},
      {Clip("music/battle.ogg"), "it has no video track", true},
      {broken, "its video track (unknown codec tag 0x51515151, 162x90) has no decoder that takes it", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    VVideoStream stream;
    EXPECT_FALSE(stream.Open(c.file.c_str()));
    EXPECT_EQ(stream.GetError().rfind(c.why, 0), 0u) << stream.GetError();
    EXPECT_EQ(stream.WasFileRead(), c.read);
  }
  std::remove(broken.c_str());

  VVideoStream stream;
  RecordingSink refusing;
  refusing.accept = false;
  ASSERT_TRUE(stream.Open(ClipPath(kMarkerMenu).c_str()));
  EXPECT_TRUE(stream.GetError().empty());
  EXPECT_FALSE(stream.Connect(&refusing));
  EXPECT_EQ(stream.GetError(), "the renderer does not take 162x90 pictures of 24 bits");
}

TEST_F(VideoStreamTest, HandsOverOnlyTheNewestDueFrameAndFollowsPauseSeekAndStop) {
  VVideoStream stream;
  RecordingSink sink;
  ASSERT_TRUE(stream.Open(ClipPath(kMarkerMenu).c_str()));
  ASSERT_TRUE(stream.Connect(&sink));
  ASSERT_TRUE(stream.Run());
  ASSERT_TRUE(stream.WaitForDueFrames(2000));
  ASSERT_EQ(sink.frames, std::vector<int>({0}));
  EXPECT_EQ(sink.sizes[0], 488u * 90u);
  EXPECT_EQ(sink.ids[0], 2);

  // At 0.25 s (10 frames a second) frames 1 and 2 are due: only 2 is handed over.
  Vision::Timer.Update();
  ASSERT_TRUE(stream.WaitForDueFrames(2000));
  Vision::Timer.Update();
  Vision::Timer.Update();
  ASSERT_TRUE(stream.WaitForDueFrames(2000));
  EXPECT_EQ(sink.frames, std::vector<int>({0, 2, 7}));

  ASSERT_TRUE(stream.Pause());
  Vision::Timer.Update();
  ASSERT_TRUE(stream.WaitForDueFrames(2000));
  EXPECT_DOUBLE_EQ(stream.GetCurrentPosition(), 0.75);
  EXPECT_EQ(sink.frames.size(), 3u);

  ASSERT_TRUE(stream.SetCurrentPosition(0.0));
  ASSERT_TRUE(stream.Run());
  ASSERT_TRUE(stream.WaitForDueFrames(2000));
  EXPECT_EQ(sink.frames.back(), 0);

  // The end: the position stops at the duration and the last frame is shown.
  for (int i = 0; i < 8; ++i) Vision::Timer.Update();
  ASSERT_TRUE(stream.WaitForDueFrames(2000));
  EXPECT_DOUBLE_EQ(stream.GetCurrentPosition(), stream.GetDuration());
  EXPECT_EQ(sink.frames.back(), 14);

  // Stopped, nothing more arrives; running again goes on from the stop.
  ASSERT_TRUE(stream.SetCurrentPosition(0.5));
  ASSERT_TRUE(stream.Stop());
  const size_t delivered = sink.frames.size();
  Vision::Timer.Update();
  EXPECT_TRUE(stream.WaitForDueFrames(2000));
  EXPECT_EQ(sink.frames.size(), delivered);
  ASSERT_TRUE(stream.Run());
  ASSERT_TRUE(stream.WaitForDueFrames(2000));
  EXPECT_EQ(sink.frames.back(), 5);
}

// The intro card's track (a 440 Hz tone of 2 s, mono, 22050 a second) as 16-bit
// samples; a seek goes on from the frame asked for; a clip without a track has none.
TEST(VideoSoundTrackTest, ReadsTheToneFromAnyFrame) {
  EXPECT_EQ(VVideoStream::OpenSoundTrack(ClipPath(kMarkerMenu).c_str()), nullptr);
  EXPECT_EQ(VVideoStream::OpenSoundTrack(Clip("cutscenes/missing.wmv").c_str()), nullptr);
  std::unique_ptr<IVPcmSource> track = VVideoStream::OpenSoundTrack(ClipPath(kMarkerIntro).c_str());
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->GetSampleRate(), 22050);
  EXPECT_EQ(track->GetChannels(), 1);
  EXPECT_NEAR((double)track->GetFrameCount(), 44100.0, 2205.0);

  std::vector<int16_t> all;
  std::vector<int16_t> samples(1000);
  for (int64_t got; (got = track->Read(samples.data(), 1000)) > 0;) all.insert(all.end(), samples.begin(), samples.begin() + got);
  EXPECT_NEAR((double)all.size(), 44100.0, 2205.0);
  // The middle second: loud, at the tone's pitch (two zero crossings a period).
  double sum = 0;
  int crossings = 0;
  for (size_t i = 11025; i < 33075 && i < all.size(); ++i) {
    sum += (double)all[i] * all[i];
    if ((all[i] >= 0) != (all[i - 1] >= 0)) ++crossings;
  }
  EXPECT_GT(std::sqrt(sum / 22050.0), 1000.0);
  EXPECT_NEAR(crossings / 2.0, 440.0, 10.0);

  // From 1.5 s on, half a second is left.
  ASSERT_TRUE(track->Seek(33075));
  int64_t rest = 0;
  for (int64_t got; (got = track->Read(samples.data(), 1000)) > 0;) rest += got;
  EXPECT_NEAR((double)rest, (double)all.size() - 33075.0, 600.0);
  ASSERT_TRUE(track->Seek(0));
  EXPECT_EQ(track->Read(samples.data(), 1000), 1000);
}

// Headers that describe the track, and no packet of it: the track opens and yields
// nothing, however often it is read.
TEST(VideoSoundTrackTest, AClipCutAfterItsHeaderYieldsNoSamples) {
  const std::string cut = ::testing::TempDir() + "brinemark_cut_" + std::to_string(getpid()) + ".wmv";
  ASSERT_TRUE(CutClipAfterHeader(Clip("cutscenes/intro_movie.wmv"), cut));
  std::unique_ptr<IVPcmSource> track = VVideoStream::OpenSoundTrack(cut.c_str());
  ASSERT_NE(track, nullptr);
  std::vector<int16_t> samples(1000, 7);
  EXPECT_EQ(track->Read(samples.data(), 1000), 0);
  EXPECT_EQ(track->Read(samples.data(), 1000), 0);
  EXPECT_EQ(samples[0], 7) << "nothing is copied";
  track->Seek(0);
  EXPECT_EQ(track->Read(samples.data(), 1000), 0);
  std::remove(cut.c_str());
}

// FFmpeg's own reason for a damaged clip reaches the engine log, not only standard
// error: for a sound track no decoder takes, or whose header gives no channels, too
// many or no rate, as the track is opened; for garbled pictures, from the decoder's
// thread by the time the main thread has waited for the frames. Opening the track
// also says why in words of its own, naming what the track's header gives.
TEST(VideoFfmpegLogTest, ADamagedClipsOwnReasonIsInTheLog) {
  const std::string broken = ::testing::TempDir() + "brinemark_damaged_" + std::to_string(getpid()) + ".wmv";
  const std::string intro = Clip("cutscenes/intro_movie.wmv");
  const struct {
    const char* what;
    std::function<bool()> make;
    const char* reason;
    const char* why;
  } tracks[] = {
      {"unknown codec", [&] { return MakeClipSoundUndecodable(intro, broken); },
       "Could not find codec parameters for stream 1",
       "its sound track (unknown codec tag 0xbeef, 1 channel, 22050 Hz) has no decoder that takes it"},
      {"no channels", [&] { return MakeClipSoundHeader(intro, broken, 0, 22050); }, "unspecified number of channels",
       "its sound track (wmav2, 0 channels, 22050 Hz) has no decoder that takes it"},
      // The file reader itself gives up on a header without a rate: no track of the file is seen.
      {"no rate", [&] { return MakeClipSoundHeader(intro, broken, 1, 0); }, "Invalid sample rate: 0",
       "it does not read as a media file (Invalid data found when processing input)"},
      {"60000 channels", [&] { return MakeClipSoundHeader(intro, broken, 60000, 22050); }, "Too many channels: 60000",
       "its sound track (wmav2, 60000 channels, 22050 Hz) does not decode ("},
  };
  for (const auto& c : tracks) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.make());
    LogCapture log;
    std::string why;
    EXPECT_EQ(VVideoStream::OpenSoundTrack(broken.c_str(), &why), nullptr);
    EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
    const std::vector<std::string> said = log.Matching(c.reason);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said[0].rfind("Warning: FFmpeg (", 0), 0u) << said[0];
  }

  // Pictures damaged after the header, in a clip of pictures alone: the decoder
  // thread's own complaints.
  std::vector<uint8_t> bytes = ReadClipBytes(ClipPath(kMarkerMenu));
  const size_t header = ClipHeaderSize(bytes);
  ASSERT_GT(header, 0u);
  for (size_t i = header + 200; i < bytes.size(); i += 7) bytes[i] ^= 0x5A;
  ASSERT_TRUE(WriteClipBytes(broken, bytes));
  LogCapture log;
  {
    VVideoStream stream;
    RecordingSink sink;
    ASSERT_TRUE(stream.Open(broken.c_str()));
    ASSERT_TRUE(stream.Connect(&sink));
    EXPECT_FALSE(log.Contains("FFmpeg (wmv2)")) << "no picture decoded yet";
    ASSERT_TRUE(stream.Run());
    Vision::Timer.SetFixedTimeStep(0.25f);
    for (int i = 0; i < 6; ++i) {
      Vision::Timer.Update();
      EXPECT_TRUE(stream.WaitForDueFrames(10000));
    }
    Vision::Timer.SetFixedTimeStep(0.0f);
  }
  EXPECT_TRUE(log.Contains("Warning: FFmpeg (wmv2): "));
  for (const std::string& line : log.Lines()) {
    EXPECT_LE(line.size(), std::string("Warning: ").size() + VFfmpegLog::kMaxLineBytes);
    EXPECT_EQ(line.find('\n'), std::string::npos) << "one message, one line";
  }
  std::remove(broken.c_str());
}

}  // namespace
