// Interleaved 16-bit samples read from anywhere in a sound: a sound file, or the
// sound track of a video. The sound back end streams from one.
#pragma once

#include <cstdint>

class IVPcmSource {
 public:
  virtual ~IVPcmSource() = default;
  virtual int64_t GetFrameCount() const = 0;
  virtual int GetSampleRate() const = 0;
  virtual int GetChannels() const = 0;
  // Up to 'frames' frames of interleaved samples; fewer at the end.
  virtual int64_t Read(int16_t* out, int64_t frames) = 0;
  // To a frame (clamped to the sound); false when it cannot seek.
  virtual bool Seek(int64_t frame) = 0;
};
