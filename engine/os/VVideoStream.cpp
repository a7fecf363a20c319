// Video files over libavformat/libavcodec/libswscale, decoded on a thread of their own.
#include "engine/os/VVideoStream.h"

#include "engine/base/VisError.h"
#include "engine/base/VisFile.h"
#include "engine/base/VisTimer.h"
#include "engine/os/VFfmpegLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Frame times are compared with this much slack (float clock steps add up).
constexpr double kDueSlack = 1e-6;

std::string ErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof(text));
  return text;
}

const char* KindName(AVMediaType type) { return type == AVMEDIA_TYPE_VIDEO ? "video" : "sound"; }

// What a stream's header says of it, for a reason in the log: "wmav2, 1 channel,
// 22050 Hz"; a codec no decoder knows by its tag.
std::string DescribeStream(const AVStream* stream) {
  const AVCodecParameters* par = stream->codecpar;
  char text[160];
  if (par->codec_id == AV_CODEC_ID_NONE)
    std::snprintf(text, sizeof(text), "unknown codec tag 0x%04x", par->codec_tag);
  else
    std::snprintf(text, sizeof(text), "%s", avcodec_get_name(par->codec_id));
  std::string out = text;
  if (par->codec_type == AVMEDIA_TYPE_AUDIO)
    std::snprintf(text, sizeof(text), ", %d channel%s, %d Hz", par->ch_layout.nb_channels,
                  par->ch_layout.nb_channels == 1 ? "" : "s", par->sample_rate);
  else
    std::snprintf(text, sizeof(text), ", %dx%d", par->width, par->height);
  return out + text;
}

const AVStream* FirstStreamOf(const AVFormatContext* input, AVMediaType type) {
  for (unsigned i = 0; i < input->nb_streams; ++i)
    if (input->streams[i]->codecpar->codec_type == type) return input->streams[i];
  return nullptr;
}

bool Refuse(std::string* why, const std::string& reason) {
  if (why) *why = reason;
  return false;
}

// The best stream of one kind in a file and its opened decoder, on a demuxer of its
// own: the pictures and the sound track each open and decode theirs this way.
struct StreamDecoder {
  AVFormatContext* input = nullptr;
  AVCodecContext* decoder = nullptr;
  int index = -1;
  bool fileRead = false;  // the last Open read the file's header, whatever came after
  // Written by whoever decodes (the decoder thread for the pictures).
  bool draining = false, ended = false;

  StreamDecoder() = default;
  StreamDecoder(const StreamDecoder&) = delete;
  StreamDecoder& operator=(const StreamDecoder&) = delete;
  ~StreamDecoder() { Close(); }

  // False, with nothing left open and the reason in why, when the file does not
  // open or has no stream of that kind that a decoder takes.
  bool Open(const std::string& file, AVMediaType type, std::string* why) {
    Close();
    fileRead = false;
    const std::string kind = KindName(type);
    int error = avformat_open_input(&input, file.c_str(), nullptr, nullptr);
    if (error < 0) return Fail(why, "it does not read as a media file (" + ErrorText(error) + ")");
    if ((error = avformat_find_stream_info(input, nullptr)) < 0)
      return Fail(why, "its streams do not read (" + ErrorText(error) + ")");
    fileRead = true;
    const AVCodec* codec = nullptr;
    index = av_find_best_stream(input, type, -1, -1, &codec, 0);
    if (index < 0 || !codec) {
      // A track whose header gives no channels or no rate is passed over as if it
      // were not there: it is named as it is all the same.
      const AVStream* track = FirstStreamOf(input, type);
      return Fail(why, track ? "its " + kind + " track (" + DescribeStream(track) + ") has no decoder that takes it"
                             : "it has no " + kind + " track");
    }
    const std::string described = DescribeStream(input->streams[index]);
    if (!(decoder = avcodec_alloc_context3(codec))) return Fail(why, "out of memory for its " + kind + " decoder");
    if ((error = avcodec_parameters_to_context(decoder, input->streams[index]->codecpar)) < 0 ||
        (error = avcodec_open2(decoder, codec, nullptr)) < 0)
      return Fail(why, "its " + kind + " track (" + described + ") does not decode (" + ErrorText(error) + ")");
    return true;
  }

  bool Fail(std::string* why, const std::string& reason) {
    Close();
    return Refuse(why, reason);
  }

  void Close() {
    if (decoder) avcodec_free_context(&decoder);
    if (input) avformat_close_input(&input);
    index = -1;
    draining = ended = false;
  }

  const AVStream* Stream() const { return input->streams[index]; }

  // Moves the demuxer to the stream's key frame at or before ts.
  bool Seek(int64_t ts) { return av_seek_frame(input, index, ts, AVSEEK_FLAG_BACKWARD) >= 0; }
  // The decoder starts afresh (after a seek).
  void Restart() {
    avcodec_flush_buffers(decoder);
    draining = ended = false;
  }

  // The next frame of the stream in decoding order; false at the end of the file
  // (or on an error, which ends the stream the same way).
  bool Receive(AVPacket* packet, AVFrame* frame) {
    if (ended) return false;
    for (;;) {
      const int got = avcodec_receive_frame(decoder, frame);
      if (got == 0) return true;
      if (got != AVERROR(EAGAIN) || draining) break;
      if (av_read_frame(input, packet) < 0) {
        draining = true;
        avcodec_send_packet(decoder, nullptr);
        continue;
      }
      if (packet->stream_index == index) avcodec_send_packet(decoder, packet);
      av_packet_unref(packet);
    }
    ended = true;
    return false;
  }
};

struct DecodedFrame {
  AVFrame* frame = nullptr;
  double pts = 0.0;
  bool valid = false;
};

// A video file's sound track decoded on demand and converted by libswresample to
// interleaved 16-bit samples at the track's own rate: stereo, or mono for a mono
// track. It has its own demuxer, so it reads beside the picture decoder.
class VVideoSoundTrack : public IVPcmSource {
 public:
  ~VVideoSoundTrack() override {
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    swr_free(&m_resampler);
  }

  bool Open(const std::string& file, std::string* why) {
    if (!m_stream.Open(file, AVMEDIA_TYPE_AUDIO, why)) return false;
    const AVStream* stream = m_stream.Stream();
    AVCodecContext* decoder = m_stream.decoder;
    if (decoder->sample_rate <= 0 || decoder->ch_layout.nb_channels <= 0)
      return Refuse(why, "its sound track (" + DescribeStream(stream) + ") has no samples to play");
    m_rate = decoder->sample_rate;
    m_channels = decoder->ch_layout.nb_channels >= 2 ? 2 : 1;
    AVChannelLayout out;
    av_channel_layout_default(&out, m_channels);
    if (swr_alloc_set_opts2(&m_resampler, &out, AV_SAMPLE_FMT_S16, m_rate, &decoder->ch_layout, decoder->sample_fmt,
                            m_rate, 0, nullptr) < 0 ||
        swr_init(m_resampler) < 0)
      return Refuse(why, "its sound track (" + DescribeStream(stream) + ") does not convert to 16-bit samples");
    m_timeBase = av_q2d(stream->time_base);
    m_startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    double seconds = 0.0;
    if (stream->duration > 0)
      seconds = (double)stream->duration * m_timeBase;
    else if (m_stream.input->duration > 0)
      seconds = (double)m_stream.input->duration / AV_TIME_BASE;
    m_frames = (int64_t)std::llround(seconds * m_rate);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    return (m_packet && m_frame) || Refuse(why, "out of memory for its sound track");
  }

  int64_t GetFrameCount() const override { return m_frames; }
  int GetSampleRate() const override { return m_rate; }
  int GetChannels() const override { return m_channels; }

  int64_t Read(int16_t* out, int64_t frames) override {
    if (frames <= 0) return 0;
    while ((int64_t)(m_pending.size() - m_pendingStart) < frames * m_channels && DecodeMore()) {
    }
    const int64_t got = std::min<int64_t>(frames, (int64_t)(m_pending.size() - m_pendingStart) / m_channels);
    // A track that yields nothing (a file cut short) has no samples to copy at all.
    if (got <= 0) return 0;
    std::memcpy(out, m_pending.data() + m_pendingStart, (size_t)(got * m_channels) * sizeof(int16_t));
    m_pendingStart += (size_t)(got * m_channels);
    if (m_pendingStart == m_pending.size()) {
      m_pending.clear();
      m_pendingStart = 0;
    }
    return got;
  }

  bool Seek(int64_t frame) override {
    frame = std::clamp<int64_t>(frame, 0, m_frames);
    // From the start, counting samples: the packets' times are too coarse for a
    // sample-exact place (a decoder's first block after a jump is off by its delay).
    if (!m_stream.Seek(m_startPts)) return false;
    m_stream.Restart();
    swr_close(m_resampler);
    swr_init(m_resampler);
    m_pending.clear();
    m_pendingStart = 0;
    m_skip = frame;
    return true;
  }

 private:
  // Decodes the next audio frame onto the pending samples; false at the end.
  bool DecodeMore() {
    if (!m_stream.Receive(m_packet, m_frame)) return false;
    Convert();
    av_frame_unref(m_frame);
    return true;
  }

  void Convert() {
    const int room = swr_get_out_samples(m_resampler, m_frame->nb_samples);
    if (room <= 0) return;
    std::vector<int16_t> samples((size_t)room * m_channels);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(samples.data())};
    const int n = swr_convert(m_resampler, out, room, const_cast<const uint8_t**>(m_frame->extended_data),
                              m_frame->nb_samples);
    if (n <= 0) return;
    const int64_t skip = std::min<int64_t>(m_skip, n);
    m_skip -= skip;
    m_pending.insert(m_pending.end(), samples.begin() + (ptrdiff_t)(skip * m_channels),
                     samples.begin() + (ptrdiff_t)n * m_channels);
  }

  StreamDecoder m_stream;
  SwrContext* m_resampler = nullptr;
  AVPacket* m_packet = nullptr;
  AVFrame* m_frame = nullptr;
  double m_timeBase = 0.0;
  int64_t m_startPts = 0;
  int m_rate = 0;
  int m_channels = 0;
  int64_t m_frames = 0;
  std::vector<int16_t> m_pending;  // decoded, not yet read
  size_t m_pendingStart = 0;
  int64_t m_skip = 0;  // frames still to drop on the way to the frame a seek asked for
};

}  // namespace

struct VVideoStream::Impl {
  // Set by Open, read-only while the thread runs (but for its end flags, which the
  // thread keeps).
  StreamDecoder video;
  bool hasAudio = false;
  double timeBase = 0.0;
  int64_t startPts = 0;
  double frameStep = 0.04;
  double duration = 0.0;
  VVideoFormat format;
  IVVideoSink* sink = nullptr;

  // Main thread only.
  std::string error;  // why the last Open or Connect failed
  bool fileRead = false;
  int state = STOPPED;
  double basePosition = 0.0;   // position when the clock was last (re)based
  double runStart = 0.0;       // engine time at that moment
  long volume = 0;
  bool decodedFromStart = true;  // the next thread start needs no seek

  // Decoder thread only.
  SwsContext* scaler = nullptr;
  AVPacket* packet = nullptr;
  DecodedFrame current, next;
  std::vector<uint8_t> topDown, bottomUp;
  int topDownStride = 0;

  // Shared, under the mutex.
  std::mutex mutex;
  std::condition_variable wake, done;
  double target = 0.0;
  unsigned generation = 0;
  double seekTo = 0.0;
  bool quit = false;
  double reached = -1.0;
  unsigned reachedGeneration = 0;
  bool reachedEnd = false;

  std::thread thread;

  ~Impl() {
    StopThread();
    Close();
  }

  double Position() const {
    double p = basePosition;
    if (state == RUNNING) p += std::max(0.0, Vision::Timer.GetTimeD() - runStart);
    return std::clamp(p, 0.0, duration);
  }

  void Close() {
    video.Close();
    hasAudio = false;
    sink = nullptr;
  }

  void StartThread() {
    if (thread.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex);
      quit = false;
      target = Position();
      if (!decodedFromStart) {
        ++generation;
        seekTo = target;
      }
      reached = -1.0;
      reachedEnd = false;
    }
    decodedFromStart = false;
    thread = std::thread([this] { Loop(); });
  }

  void StopThread() {
    if (!thread.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex);
      quit = true;
    }
    wake.notify_all();
    thread.join();
    FreeThreadState();
  }

  void FreeThreadState() {
    av_frame_free(&current.frame);
    av_frame_free(&next.frame);
    current.valid = next.valid = false;
    av_packet_free(&packet);
    sws_freeContext(scaler);
    scaler = nullptr;
  }

  // Publishes the position the decoder should reach.
  void PublishTarget() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      target = Position();
    }
    wake.notify_all();
  }

  // --- decoder thread ---

  void Seek(double seconds) {
    video.Seek(startPts + (int64_t)(seconds / timeBase));
    video.Restart();
    current.valid = next.valid = false;
  }

  // The next frame in decoding order; false at the end of the file (or on an error,
  // which ends the video the same way).
  bool DecodeNext(DecodedFrame& out) {
    out.valid = false;
    if (!video.Receive(packet, out.frame)) return false;
    int64_t pts = out.frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = out.frame->pts;
    out.pts = pts == AV_NOPTS_VALUE ? (current.valid ? current.pts + frameStep : 0.0)
                                    : (double)(pts - startPts) * timeBase;
    out.valid = true;
    return true;
  }

  void Deliver(const AVFrame* frame) {
    const int w = format.width, h = format.height;
    scaler = sws_getCachedContext(scaler, frame->width, frame->height, (AVPixelFormat)frame->format, w, h,
                                  AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return;
    uint8_t* dst[4] = {topDown.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {topDownStride, 0, 0, 0};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    // The sink takes bitmap order: the picture's lowest row first.
    for (int y = 0; y < h; ++y)
      std::memcpy(&bottomUp[(size_t)(h - 1 - y) * format.pitch], &topDown[(size_t)y * topDownStride], (size_t)w * 3);
    sink->DoRenderSample(bottomUp.data(), bottomUp.size());
  }

  void Loop() {
    if (!current.frame) current.frame = av_frame_alloc();
    if (!next.frame) next.frame = av_frame_alloc();
    if (!packet) packet = av_packet_alloc();
    topDownStride = FFALIGN(format.width * 3, 64);
    topDown.assign((size_t)topDownStride * format.height + 64, 0);
    bottomUp.assign((size_t)format.pitch * format.height, 0);
    unsigned seen = 0;
    bool first = true;
    for (;;) {
      double goal = 0.0;
      bool seek = false;
      double seekPosition = 0.0;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (quit) break;
        if (first || generation != seen) {
          seek = !first || generation != 0;
          seen = generation;
          seekPosition = seekTo;
          first = false;
        }
        goal = target;
      }
      if (seek) Seek(seekPosition);

      if (!current.valid) {
        if (DecodeNext(current)) continue;
      } else if (current.pts <= goal + kDueSlack) {
        // Only the newest frame due by now is shown; a later one that is due too replaces it.
        if (DecodeNext(next) && next.pts <= goal + kDueSlack) {
          std::swap(current, next);
          continue;
        }
        Deliver(current.frame);
        std::swap(current, next);
        continue;
      }

      // Caught up: everything due by the goal is handed over.
      std::unique_lock<std::mutex> lock(mutex);
      if (quit || generation != seen) continue;
      reached = goal;
      reachedGeneration = seen;
      reachedEnd = !current.valid && video.ended;
      done.notify_all();
      wake.wait(lock, [&] { return quit || generation != seen || target != goal; });
    }
  }
};

VVideoStream::VVideoStream() : m_impl(std::make_unique<Impl>()) {}

VVideoStream::~VVideoStream() {
  m_impl.reset();
  VFfmpegLog::Flush();
}

bool VVideoStream::Open(const char* path) {
  VFfmpegLog::Install();
  Impl& d = *m_impl;
  d.StopThread();
  d.Close();
  VFfmpegLog::Flush();
  d.error.clear();
  d.fileRead = false;
  std::string file;
  if (!path || !VFileHelper::FindCaseInsensitive(VFileHelper::NormalizePath(path), file)) {
    d.error = "no such file";
    return false;
  }
  const bool opened = d.video.Open(file, AVMEDIA_TYPE_VIDEO, &d.error);
  d.fileRead = d.video.fileRead;
  if (!opened) {
    d.Close();
    return false;
  }
  if (d.video.decoder->width <= 0 || d.video.decoder->height <= 0) {
    d.error = "its video track (" + DescribeStream(d.video.Stream()) + ") has pictures of no size";
    d.Close();
    return false;
  }
  const AVStream* stream = d.video.Stream();
  // Any sound track counts, also one that cannot be played (no decoder, no channels).
  d.hasAudio = FirstStreamOf(d.video.input, AVMEDIA_TYPE_AUDIO) != nullptr;
  d.timeBase = av_q2d(stream->time_base);
  d.startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  const AVRational rate = av_guess_frame_rate(d.video.input, const_cast<AVStream*>(stream), nullptr);
  d.frameStep = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 0.04;
  if (d.video.input->duration > 0)
    d.duration = (double)d.video.input->duration / AV_TIME_BASE;
  else if (stream->duration > 0)
    d.duration = (double)stream->duration * d.timeBase;
  else
    d.duration = 0.0;

  d.format = VVideoFormat();
  d.format.width = d.video.decoder->width;
  d.format.height = d.video.decoder->height;
  d.format.pitch = (d.format.width * 3 + 3) & ~3;
  d.state = STOPPED;
  d.basePosition = 0.0;
  d.decodedFromStart = true;
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    d.generation = 0;
    d.seekTo = 0.0;
    d.target = 0.0;
  }
  return true;
}

bool VVideoStream::IsOpen() const { return m_impl->video.decoder != nullptr; }
bool VVideoStream::HasAudio() const { return m_impl->hasAudio; }
const std::string& VVideoStream::GetError() const { return m_impl->error; }
bool VVideoStream::WasFileRead() const { return m_impl->fileRead; }

bool VVideoStream::Connect(IVVideoSink* sink) {
  Impl& d = *m_impl;
  if (!IsOpen() || !sink || d.thread.joinable()) {
    d.error = !IsOpen() ? "nothing is open" : !sink ? "no renderer" : "it is running";
    return false;
  }
  if (!sink->CheckMediaType(d.format)) {
    char text[96];
    std::snprintf(text, sizeof(text), "the renderer does not take %dx%d pictures of %d bits", d.format.width,
                  d.format.height, d.format.bitsPerPixel);
    d.error = text;
    return false;
  }
  sink->SetMediaType(d.format);
  d.sink = sink;
  return true;
}

bool VVideoStream::Run() {
  Impl& d = *m_impl;
  if (!IsOpen() || !d.sink) return false;
  if (d.state != RUNNING) {
    d.basePosition = d.Position();
    d.runStart = Vision::Timer.GetTimeD();
    d.state = RUNNING;
  }
  d.StartThread();
  d.PublishTarget();
  return true;
}

bool VVideoStream::Pause() {
  Impl& d = *m_impl;
  if (!IsOpen() || !d.sink) return false;
  d.basePosition = d.Position();
  d.state = PAUSED;
  d.PublishTarget();
  return true;
}

bool VVideoStream::Stop() {
  Impl& d = *m_impl;
  if (!IsOpen()) return false;
  d.basePosition = d.Position();
  d.state = STOPPED;
  // The sink may go once the stream is stopped: no frame arrives after this.
  d.StopThread();
  VFfmpegLog::Flush();
  return true;
}

int VVideoStream::GetState() const { return m_impl->state; }
double VVideoStream::GetDuration() const { return m_impl->duration; }
double VVideoStream::GetCurrentPosition() const { return m_impl->Position(); }

bool VVideoStream::SetCurrentPosition(double seconds) {
  Impl& d = *m_impl;
  if (!IsOpen()) return false;
  d.basePosition = std::clamp(seconds, 0.0, d.duration);
  d.runStart = Vision::Timer.GetTimeD();
  if (d.thread.joinable()) {
    {
      std::lock_guard<std::mutex> lock(d.mutex);
      ++d.generation;
      d.seekTo = d.basePosition;
      d.target = d.basePosition;
    }
    d.wake.notify_all();
  } else {
    d.decodedFromStart = d.basePosition == 0.0 && d.decodedFromStart;
    if (d.basePosition != 0.0) d.decodedFromStart = false;
  }
  return true;
}

void VVideoStream::SetVolume(long volume) { m_impl->volume = std::clamp(volume, -10000L, 0L); }
long VVideoStream::GetVolume() const { return m_impl->volume; }

float VVideoStream::GainOfVolume(long volume) {
  if (volume <= -10000) return 0.0f;
  return (float)std::pow(10.0, (double)std::min(volume, 0L) / 2000.0);
}

std::unique_ptr<IVPcmSource> VVideoStream::OpenSoundTrack(const char* path, std::string* why) {
  VFfmpegLog::Install();
  std::string file;
  if (!path || !VFileHelper::FindCaseInsensitive(VFileHelper::NormalizePath(path), file)) {
    Refuse(why, "no such file");
    return nullptr;
  }
  auto track = std::make_unique<VVideoSoundTrack>();
  if (!track->Open(file, why)) return nullptr;
  return track;
}

bool VVideoStream::WaitForDueFrames(int timeoutMs) {
  Impl& d = *m_impl;
  if (!d.thread.joinable()) return true;
  d.PublishTarget();
  bool reached = false;
  {
    std::unique_lock<std::mutex> lock(d.mutex);
    const double goal = d.target;
    reached = d.done.wait_for(lock, std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0), [&] {
      return d.reachedGeneration == d.generation && (d.reachedEnd || d.reached >= goal);
    });
  }
  // What the decoder had to say on the way is the log's now.
  VFfmpegLog::Flush();
  return reached;
}

