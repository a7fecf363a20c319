// The tests' own clips of tests/support/clips (made by scripts/make_video_data.py):
// test cards a player never sees, each of whose frames carries a marker in a strip
// along its bottom edge (a twelfth of its rows, at least 6): 16 cells of width / 16
// pixels, the clip's id in the first 8 and the frame number in the last 8, black or
// white, most significant bit first; and a reader of that marker.
#pragma once

#include <cstdint>
#include <string>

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
