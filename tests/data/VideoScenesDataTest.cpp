// Every clip a player sees (the intro, the menu's background and the heroes'
// cutscenes) is a scene, not a test card: down to its last row a blue sea fills the
// lower part and a lighter sky the upper, many colours are used, and the picture
// moves from frame to frame. Each has a sound track of its own, as long as its
// pictures.
#include "engine/base/VisTimer.h"
#include "engine/os/VVideoStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Keeps every frame it is given, top row first, as RGB.
class FrameSink : public IVVideoSink {
 public:
  bool CheckMediaType(const VVideoFormat&) override { return true; }
  void SetMediaType(const VVideoFormat& f) override { format = f; }
  void DoRenderSample(const unsigned char* data, size_t) override {
    std::vector<unsigned char> rgb((size_t)format.width * format.height * 3);
    for (int y = 0; y < format.height; ++y) {
      const unsigned char* row = data + (size_t)(format.bottomUp ? format.height - 1 - y : y) * format.pitch;
      for (int x = 0; x < format.width; ++x)
        for (int c = 0; c < 3; ++c) rgb[((size_t)y * format.width + x) * 3 + c] = row[x * 3 + 2 - c];  // BGR
    }
    frames.push_back(std::move(rgb));
  }
  VVideoFormat format;
  std::vector<std::vector<unsigned char>> frames;
};

const char* const kGameClips[] = {"cutscenes/intro_movie.wmv", "cutscenes/Menuvideo.wmv",
                                  "cutscenes/cutscene1_walker.wmv", "cutscenes/cutscene1_jolie.wmv",
                                  "cutscenes/cutscene1_jack.wmv"};

class VideoScenesDataTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    Vision::Timer.Reset();
    Vision::Timer.SetFixedTimeStep(0.1f);
  }
  void TearDown() override {
    Vision::Timer.SetFixedTimeStep(0.0f);
    Vision::Timer.Reset();
  }
};

TEST_P(VideoScenesDataTest, TheWholePictureIsAScene) {
  VVideoStream stream;
  FrameSink sink;
  ASSERT_TRUE(stream.Open((std::string(BRINEMARK_SOURCE_DIR "/data/") + GetParam()).c_str()));
  ASSERT_TRUE(stream.Connect(&sink));
  ASSERT_TRUE(stream.Run());
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(stream.WaitForDueFrames(2000));
    Vision::Timer.Update();
  }
  ASSERT_GE(sink.frames.size(), 3u);
  const int w = sink.format.width, h = sink.format.height;

  auto at = [&](const std::vector<unsigned char>& f, int x, int y) { return &f[((size_t)y * w + x) * 3]; };
  for (const std::vector<unsigned char>& f : {sink.frames.front(), sink.frames.back()}) {
    int sea = 0, sky = 0, greyOrBlack = 0;
    std::set<int> colours;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned char* p = at(f, x, y);
        colours.insert((p[0] / 16) << 8 | (p[1] / 16) << 4 | (p[2] / 16));
        const bool blue = p[2] > p[0] + 40;
        if (y > h * 3 / 4) sea += blue && p[2] < 200;
        if (y < h / 4) sky += blue || (p[0] > 150 && p[1] > 150 && p[2] > 150);
        greyOrBlack += std::abs(p[0] - p[1]) < 12 && std::abs(p[1] - p[2]) < 12;
      }
    EXPECT_GT(sea, w * (h / 4) * 8 / 10) << "the sea below";
    EXPECT_GT(sky, w * (h / 4) * 6 / 10) << "the sky above";
    EXPECT_LT(greyOrBlack, w * h / 5) << "not black and white cells";
    EXPECT_GT(colours.size(), 30u);
  }
  // The ship sails and the waves run: the picture changes.
  int moved = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char *a = at(sink.frames.front(), x, y), *b = at(sink.frames.back(), x, y);
      moved += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60;
    }
  EXPECT_GT(moved, w * h / 50);
}

std::string ClipFile(const char* clip) { return std::string(BRINEMARK_SOURCE_DIR "/data/") + clip; }

// The clip's whole sound track as mono samples; empty without one.
std::vector<int16_t> SoundOf(const char* clip) {
  std::vector<int16_t> mono;
  std::unique_ptr<IVPcmSource> track = VVideoStream::OpenSoundTrack(ClipFile(clip).c_str());
  if (!track) return mono;
  const int channels = track->GetChannels();
  std::vector<int16_t> block((size_t)1024 * channels);
  for (int64_t got; (got = track->Read(block.data(), 1024)) > 0;)
    for (int64_t f = 0; f < got; ++f) mono.push_back(block[(size_t)(f * channels)]);
  return mono;
}

double Rms(const std::vector<int16_t>& a, const std::vector<int16_t>* b = nullptr) {
  const size_t n = b ? std::min(a.size(), b->size()) : a.size();
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const double v = (double)a[i] - (b ? (double)(*b)[i] : 0.0);
    sum += v * v;
  }
  return n ? std::sqrt(sum / (double)n) : 0.0;
}

TEST_P(VideoScenesDataTest, TheClipIsHeardForAsLongAsItIsSeen) {
  VVideoStream stream;
  ASSERT_TRUE(stream.Open(ClipFile(GetParam()).c_str()));
  EXPECT_TRUE(stream.HasAudio());
  std::unique_ptr<IVPcmSource> track = VVideoStream::OpenSoundTrack(ClipFile(GetParam()).c_str());
  ASSERT_NE(track, nullptr) << "no sound track";
  const int rate = track->GetSampleRate();
  const std::vector<int16_t> sound = SoundOf(GetParam());
  // The file's length counts the last sound block whole (about a tenth of a second).
  EXPECT_NEAR((double)sound.size() / rate, stream.GetDuration(), 0.15);
  EXPECT_GT(Rms(sound), 1000.0) << "audible";
}

INSTANTIATE_TEST_SUITE_P(GameClips, VideoScenesDataTest, ::testing::ValuesIn(kGameClips));

// No two clips share their sound: each differs from every other by much of its own loudness.
TEST(VideoSoundsDataTest, EachClipSoundsOfItsOwn) {
  std::vector<std::vector<int16_t>> sounds;
  for (const char* clip : kGameClips) sounds.push_back(SoundOf(clip));
  for (size_t i = 0; i < sounds.size(); ++i)
    for (size_t j = i + 1; j < sounds.size(); ++j) {
      SCOPED_TRACE(std::string(kGameClips[i]) + " and " + kGameClips[j]);
      ASSERT_FALSE(sounds[i].empty() || sounds[j].empty());
      EXPECT_GT(Rms(sounds[i], &sounds[j]), 0.5 * std::min(Rms(sounds[i]), Rms(sounds[j])));
    }
}

}  // namespace
