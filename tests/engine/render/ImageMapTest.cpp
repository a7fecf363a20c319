// 24-bit pictures: the box filter's means and the JPEG files of the save previews.
#include "engine/Vision.h"
#include "engine/render/VImageMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

VImageMap Filled(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> rgb((size_t)w * h * 3);
  // The comma operator writes all three channels of one pixel per step.
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = r, rgb[i + 1] = g, rgb[i + 2] = b;
  return VImageMap(w, h, rgb);
}

TEST(ImageMap, TheBoxFilterTakesTheMeanOfTheCoveredArea) {
  struct Case {
    const char* what;
    int w, h;
    std::vector<uint8_t> grey;  // one value a pixel, rows from the top
    int outW, outH;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"halved", 4, 2, {0, 100, 200, 40, 20, 60, 0, 0}, 2, 1, {45, 60}},
      // 3 -> 2: each target covers one and a half source pixels.
      {"thirds", 3, 1, {0, 90, 180}, 2, 1, {30, 150}},
      // 2 -> 3: the middle target straddles both.
      {"enlarged", 2, 1, {0, 90}, 3, 1, {0, 45, 90}},
      {"same size", 2, 1, {7, 9}, 2, 1, {7, 9}},
  };
  // Traced: halved averages 2 x 2 blocks, (0+100+20+60)/4 = 45 and (200+40+0+0)/4 = 60; thirds
  // weighs the shared middle pixel by half, (0+45)/1.5 = 30 and (45+180)/1.5 = 150; enlarged gives
  // the middle target equal parts of 0 and 90, which is 45.
  for (const Case& c : cases) {
    std::vector<uint8_t> rgb;
    // Grey is expanded to three equal channels, and only the first channel of each pixel is
    // compared below.
    for (uint8_t v : c.grey) rgb.insert(rgb.end(), {v, v, v});
    VImageMap map(c.w, c.h, rgb);
    ASSERT_TRUE(map.Scale(c.outW, c.outH)) << c.what;
    ASSERT_EQ(map.GetWidth(), c.outW);
    ASSERT_EQ(map.GetHeight(), c.outH);
    std::vector<uint8_t> got;
    for (size_t i = 0; i < map.GetData().size(); i += 3) got.push_back(map.GetData()[i]);
    EXPECT_EQ(got, c.expected) << c.what;
  }
  // A frame of the window, 1280 x 720, to the preview's size keeps its colour.
  VImageMap frame = Filled(1280, 720, 200, 100, 50);
  // 4 and 3.6 source pixels per target: a uniform colour must come through exactly, with no
  // rounding drift at either end of the buffer.
  ASSERT_TRUE(frame.Scale(320, 200));
  EXPECT_EQ(frame.GetData()[0], 200);
  // The buffer's last byte is the blue of the bottom-right pixel.
  EXPECT_EQ(frame.GetData()[frame.GetData().size() - 1], 50);
  // Nothing to scale, or to no size.
  VImageMap empty;
  EXPECT_FALSE(empty.Scale(320, 200));
  EXPECT_FALSE(Filled(2, 2, 0, 0, 0).Scale(0, 200));
  // Five bytes cannot hold 2 x 2 x 3 = 12, so the constructor leaves the map empty.
  EXPECT_TRUE(VImageMap(2, 2, std::vector<uint8_t>(5)).IsEmpty());
}

TEST(ImageMap, JpegFilesDecodeToThePictureWithinTheQuality) {
  VImageMap picture = Filled(320, 200, 30, 160, 220);
  std::vector<uint8_t> file;
  ASSERT_TRUE(picture.EncodeJpeg(70, file));
  ASSERT_GT(file.size(), 4u);
  // A JPEG file begins with the start-of-image marker.
  EXPECT_EQ(file[0], 0xFF);
  EXPECT_EQ(file[1], 0xD8);
  VImageMap back;
  ASSERT_TRUE(VImageMap::DecodeJpeg(file, back));
  EXPECT_EQ(back.GetWidth(), 320);
  EXPECT_EQ(back.GetHeight(), 200);
  // The centre pixel (row 100, column 160) is compared with the uniform colour; JPEG is lossy, so
  // each channel may differ by up to 4.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back.GetData()[(size_t)(100 * 320 + 160) * 3 + i], picture.GetData()[i], 4);

  // Damaged files are refused, never fatal.
  std::vector<uint8_t> cut(file.begin(), file.begin() + 20);
  EXPECT_FALSE(VImageMap::DecodeJpeg(cut, back));
  EXPECT_FALSE(VImageMap::DecodeJpeg(std::vector<uint8_t>{1, 2, 3}, back));
  EXPECT_FALSE(VImageMap::DecodeJpeg({}, back));
  // An empty map has nothing to encode.
  EXPECT_FALSE(VImageMap().EncodeJpeg(70, file));
}

TEST(ImageMap, TheJpegSizeIsReadFromTheHeaderAlone) {
  std::vector<uint8_t> written;
  ASSERT_TRUE(Filled(320, 200, 1, 2, 3).EncodeJpeg(70, written));
  // Start, a comment segment, fill bytes, then the frame (its marker given).
  auto header = [](uint8_t frame, int w, int h) {
    return std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xFE, 0, 4, 'h', 'i', 0xFF, 0xFF, frame, 0, 17, 8,
                                (uint8_t)(h >> 8), (uint8_t)h, (uint8_t)(w >> 8), (uint8_t)w, 3};
  };
  std::vector<uint8_t> huge = header(0xC0, 30000, 30000);
  std::vector<uint8_t> tableFirst = {0xFF, 0xD8, 0xFF, 0xC4, 0, 7, 0, 0, 9, 9, 9};
  const std::vector<uint8_t> progressive = header(0xC2, 640, 480);
  // Drops the second header's own start marker, so the table segment is followed directly by the
  // progressive frame.
  tableFirst.insert(tableFirst.end(), progressive.begin() + 2, progressive.end());
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    bool found;
    int width, height;
  } cases[] = {
      {"a preview as the game writes it", written, true, 320, 200},
      {"a header claiming 30000 x 30000", huge, true, 30000, 30000},
      {"a Huffman table before a progressive frame", tableFirst, true, 640, 480},
      {"picture data before any frame", {0xFF, 0xD8, 0xFF, 0xDA, 0, 2}, false, 0, 0},
      {"cut inside the frame", std::vector<uint8_t>(huge.begin(), huge.end() - 3), false, 0, 0},
      {"a segment running past the end", {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF, 0}, false, 0, 0},
      {"bytes between segments", {0xFF, 0xD8, 0x00, 0xFF, 0xC0, 0, 17, 8, 0, 1, 0, 1, 3}, false, 0, 0},
      {"not a JPEG", {0x89, 'P', 'N', 'G', 0, 0}, false, 0, 0},
  };
  // ReadJpegSize walks the segments in order: it reports the size with no upper limit (30000
  // passes), and finds none when scan data, a stray byte, a segment running past the end or a cut
  // frame comes first.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Width and height are checked only when a size is found, so a failing call may leave them in
    // any state.
    int width = -1, height = -1;
    EXPECT_EQ(VImageMap::ReadJpegSize(c.bytes.data(), c.bytes.size(), width, height), c.found);
    if (c.found) {
      EXPECT_EQ(width, c.width);
      EXPECT_EQ(height, c.height);
    }
  }
}

TEST(ImageMap, WithoutAWindowTheScreenCannotBeRead) {
  std::vector<uint8_t> buffer(64 * 64 * 3, 0xAB);
  // No window exists in this test, so the call fails and must leave the buffer's 0xAB fill
  // untouched.
  EXPECT_FALSE(Vision::Game.WriteScreenToBuffer(0, 0, 64, 64, buffer.data()));
  EXPECT_EQ(buffer[0], 0xAB);
}

}  // namespace
