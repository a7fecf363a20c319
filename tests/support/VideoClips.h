// The tests' own clips of tests/support/clips (made by scripts/make_video_data.py):
// test cards a player never sees, each of whose frames carries a marker in a strip
// along its bottom edge (a twelfth of its rows, at least 6): 16 cells of width / 16
// pixels, the clip's id in the first 8 and the frame number in the last 8, black or
// white, most significant bit first; and a reader of that marker.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct VideoClip {
  const char* file;  // in tests/support/clips
  int id;
  int width, height;
  int fps, frames;
  bool sound;
};

inline constexpr VideoClip kVideoClips[] = {
    {"marker_intro.wmv", 1, 160, 120, 15, 30, true},
    {"marker_menu.wmv", 2, 162, 90, 10, 15, false},
};
inline constexpr const VideoClip& kMarkerIntro = kVideoClips[0];
inline constexpr const VideoClip& kMarkerMenu = kVideoClips[1];

// The clip as the video player names a file: below the game's data folder.
inline std::string ClipBelowData(const VideoClip& clip) { return std::string("../tests/support/clips/") + clip.file; }

#ifdef BRINEMARK_SOURCE_DIR
// The clip's own path, for the engine's video stream.
inline std::string ClipPath(const VideoClip& clip) {
  return std::string(BRINEMARK_SOURCE_DIR "/tests/support/clips/") + clip.file;
}
#endif

// How many rows the marker strip of a clip of that height takes.
inline int VideoMarkerRows(int height) { return height / 12 > 6 ? height / 12 : 6; }

// The value of band 0 (clip id) or 1 (frame number) in a picture of 3- or 4-byte
// pixels. The picture's top row is row 0 in memory unless bottomUp.
inline int ReadVideoPattern(const uint8_t* pixels, int width, int height, int bytesPerPixel, int rowStride,
                            bool bottomUp, int band) {
  const int cell = width / 16;
  const int y = height - 1 - VideoMarkerRows(height) / 2;
  const uint8_t* row = pixels + (size_t)(bottomUp ? height - 1 - y : y) * rowStride;
  int value = 0;
  for (int i = 0; i < 8; ++i) {
    const uint8_t* px = row + (size_t)((band * 8 + i) * cell + cell / 2) * bytesPerPixel;
    const int light = (px[0] + px[1] + px[2]) / 3;
    value = (value << 1) | (light > 128 ? 1 : 0);
  }
  return value;
}

// Copies of a bundled clip (an ASF file: a header object, then the data object with
// its packets), changed for a test. False when the clip is not as expected.
inline std::vector<uint8_t> ReadClipBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteClipBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
  return (bool)out;
}

// The size of the header object: its 64-bit size after the 16-byte GUID.
inline size_t ClipHeaderSize(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 24) return 0;
  uint64_t size = 0;
  for (int i = 7; i >= 0; --i) size = size << 8 | bytes[16 + (size_t)i];
  return size <= bytes.size() ? (size_t)size : 0;
}

// Cut after its headers: the header object and the data object's own 50-byte head,
// without a single packet. The streams are all described; nothing of them follows.
inline bool CutClipAfterHeader(const std::string& from, const std::string& to) {
  std::vector<uint8_t> bytes = ReadClipBytes(from);
  const size_t keep = ClipHeaderSize(bytes) + 50;
  if (keep == 50 || keep > bytes.size()) return false;
  bytes.resize(keep);
  return WriteClipBytes(to, bytes);
}

// Where the sound track's wave format header (WMA 2's tag 0x0161, then channels 1
// or 2 and a rate, 16-bit and 32-bit little-endian) lies in the clip's header
// object; 0 when there is none.
inline size_t ClipSoundHeaderAt(const std::vector<uint8_t>& bytes) {
  const size_t header = ClipHeaderSize(bytes);
  for (size_t i = 1; i + 8 <= header; ++i) {
    const unsigned channels = bytes[i + 2] | bytes[i + 3] << 8;
    const unsigned rate = bytes[i + 4] | bytes[i + 5] << 8 | bytes[i + 6] << 16 | (unsigned)bytes[i + 7] << 24;
    if (bytes[i] == 0x61 && bytes[i + 1] == 0x01 && (channels == 1 || channels == 2) && rate >= 8000 && rate <= 96000)
      return i;
  }
  return 0;
}

// The sound track's format tag changed to one no decoder takes: the track is
// there, but it cannot be played.
inline bool MakeClipSoundUndecodable(const std::string& from, const std::string& to) {
  std::vector<uint8_t> bytes = ReadClipBytes(from);
  const size_t at = ClipSoundHeaderAt(bytes);
  if (!at) return false;
  bytes[at] = 0xEF;
  bytes[at + 1] = 0xBE;
  return WriteClipBytes(to, bytes);
}

// The sound track with other channel and rate fields in its wave format header, as
// damage would leave them.
inline bool MakeClipSoundHeader(const std::string& from, const std::string& to, unsigned channels, unsigned rate) {
  std::vector<uint8_t> bytes = ReadClipBytes(from);
  const size_t at = ClipSoundHeaderAt(bytes);
  if (!at) return false;
  bytes[at + 2] = (uint8_t)channels;
  bytes[at + 3] = (uint8_t)(channels >> 8);
  for (size_t b = 0; b < 4; ++b) bytes[at + 4 + b] = (uint8_t)(rate >> (8 * b));
  return WriteClipBytes(to, bytes);
}

// The pictures' codec (the fourcc "WMV2" wherever the header names it) changed to
// one no decoder knows: the file reads, its video cannot be decoded.
inline bool MakeClipVideoUndecodable(const std::string& from, const std::string& to) {
  std::vector<uint8_t> bytes = ReadClipBytes(from);
  const size_t header = ClipHeaderSize(bytes);
  int changed = 0;
  for (size_t i = 0; i + 4 <= header; ++i) {
    if (bytes[i] != 'W' || bytes[i + 1] != 'M' || bytes[i + 2] != 'V' || bytes[i + 3] != '2') continue;
    bytes[i] = bytes[i + 1] = bytes[i + 2] = bytes[i + 3] = 'Q';
    ++changed;
  }
  return changed > 0 && WriteClipBytes(to, bytes);
}
