// Picture files: screenshots as PNG (read back here with libpng itself) and the
// PNG and TGA pictures the hardware cursor reads.
#include "engine/render/VImageFile.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A 3x2 picture with a different colour in every pixel and a transparent one.
VImage MakePicture() {
  // Six pixels of four bytes each, RGBA in rows from the top, 24 bytes in all; the second test
  // removes one byte to get a picture that is refused.
  VImage image;
  image.width = 3;
  image.height = 2;
  image.rgba = {255, 0, 0, 255,  0, 255, 0, 255,  0, 0, 255, 255,
                10, 20, 30, 0,   200, 100, 50, 128, 255, 255, 255, 255};
  return image;
}

// libpng's simplified reader, independent of the code under test.
bool ReadRgb(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgb, int& colourType) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so a damaged file ends in false with both
  // structures freed and the file closed, instead of aborting the test.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  width = (int)png_get_image_width(png, info);
  height = (int)png_get_image_height(png, info);
  colourType = png_get_color_type(png, info);
  // No transforms are requested, so rows come back as stored: the 3-pixel RGB screenshot gives 9
  // bytes a row and 18 in all, as the expected vector holds; an RGBA file would give 12 a row and
  // fail the comparison.
  const size_t rowBytes = png_get_rowbytes(png, info);
  rgb.assign(rowBytes * height, 0);
  // Rows are read in file order, top first, so the buffer's first row is the picture's top row.
  for (int y = 0; y < height; ++y) png_read_row(png, rgb.data() + rowBytes * y, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(f);
  return true;
}

class ImageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent test processes from sharing or deleting each other's folder;
    // TearDown removes it with everything written inside.
    folder = fs::temp_directory_path() / ("image-file-test-" + std::to_string(getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string Path(const char* name) const { return (folder / name).string(); }
  void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before VImageFile::Read opens it.
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
  }
  fs::path folder;
};

}  // namespace

TEST_F(ImageFileTest, ScreenshotPngHoldsTheRgbOfEveryPixelFromTheTop) {
  const std::string path = Path("shot.png");
  ASSERT_TRUE(VImageFile::WritePng(path.c_str(), MakePicture()));
  int width = 0, height = 0, type = -1;
  std::vector<unsigned char> rgb;
  ASSERT_TRUE(ReadRgb(path, width, height, rgb, type));
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  // Opaque: a transparent pixel of the frame must not vanish in a viewer.
  EXPECT_EQ(type, PNG_COLOR_TYPE_RGB);
  // Alpha is dropped, not applied: the fully transparent pixel keeps 10, 20, 30 and the
  // half-transparent one keeps 200, 100, 50, so colours are neither premultiplied nor blended.
  const std::vector<unsigned char> expected = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 200, 100, 50, 255, 255, 255};
  EXPECT_EQ(rgb, expected);

  VImage back;
  ASSERT_TRUE(VImageFile::Read(path.c_str(), back));
  EXPECT_EQ(back.width, 3);
  // Pixel 4 is the 200, 100, 50 one; pixel 3's alpha, 0 in the source, reads back as 255 because
  // the file carried no alpha.
  EXPECT_EQ(back.rgba[4 * 4 + 0], 200);
  EXPECT_EQ(back.rgba[3 * 4 + 3], 255);
}

TEST_F(ImageFileTest, NothingIsWrittenForAnEmptyPictureOrAnUnwritablePlace) {
  LogCapture log;
  VImage empty;
  EXPECT_FALSE(VImageFile::WritePng(Path("empty.png").c_str(), empty));
  VImage shortData = MakePicture();
  // 23 bytes for a 3 x 2 picture that needs 24.
  shortData.rgba.pop_back();
  EXPECT_FALSE(VImageFile::WritePng(Path("short.png").c_str(), shortData));
  // A refused picture leaves no empty or partial file behind.
  EXPECT_FALSE(fs::exists(Path("empty.png")));
  EXPECT_FALSE(fs::exists(Path("short.png")));
  // WritePng does not create missing folders; this refusal must leave the creation failure in the
  // log.
  EXPECT_FALSE(VImageFile::WritePng(Path("missing/folder/shot.png").c_str(), MakePicture()));
  EXPECT_TRUE(log.Contains("PNG not written: cannot create"));
  EXPECT_FALSE(VImageFile::WritePng(nullptr, MakePicture()));
}

TEST_F(ImageFileTest, TgaIsReadInBothRowOrdersAndWithoutAlpha) {
  // 2x2, 32 bits (BGRA), rows from the bottom (descriptor 0x08).
  std::vector<unsigned char> bottomUp = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0x08};
  // The bottom row comes first in the file, so after reading it must end up second.
  const unsigned char bottomRow[] = {1, 2, 3, 4, 5, 6, 7, 8};
  const unsigned char topRow[] = {9, 10, 11, 12, 13, 14, 15, 16};
  bottomUp.insert(bottomUp.end(), bottomRow, bottomRow + 8);
  bottomUp.insert(bottomUp.end(), topRow, topRow + 8);
  WriteBytes(Path("up.tga"), bottomUp);
  VImage image;
  ASSERT_TRUE(VImageFile::Read(Path("up.tga").c_str(), image));
  ASSERT_EQ(image.width, 2);
  ASSERT_EQ(image.height, 2);
  // Traced: the top row's first pixel is B 9, G 10, R 11, A 12 and becomes 11, 10, 9, 12, while
  // the file's first row lands in the second half.
  const std::vector<unsigned char> expected = {11, 10, 9, 12, 15, 14, 13, 16, 3, 2, 1, 4, 7, 6, 5, 8};
  EXPECT_EQ(image.rgba, expected);

  // The same file marked top-down (0x28), and a 24-bit one-pixel file with an id field.
  bottomUp[17] = 0x28;
  WriteBytes(Path("down.tga"), bottomUp);
  ASSERT_TRUE(VImageFile::Read(Path("down.tga").c_str(), image));
  // Top-down, the file's first row is the top: its first pixel B 1, G 2, R 3 puts 3 at index 0.
  EXPECT_EQ(image.rgba[0], 3);
  // The two bytes 'i' and 'd' come before the pixel and must be skipped; the 24-bit pixel 30, 20,
  // 10 in BGR reads as 10, 20, 30 with alpha filled to 255.
  std::vector<unsigned char> rgb24 = {2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 'i', 'd', 30, 20, 10};
  WriteBytes(Path("rgb.tga"), rgb24);
  ASSERT_TRUE(VImageFile::Read(Path("rgb.tga").c_str(), image));
  EXPECT_EQ(image.rgba, (std::vector<unsigned char>{10, 20, 30, 255}));

  // Run-length coded (type 10): one packet repeating a BGRA pixel three times.
  std::vector<unsigned char> rle = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 1, 0, 32, 0x28, 0x82, 3, 2, 1, 9};
  WriteBytes(Path("rle.tga"), rle);
  ASSERT_TRUE(VImageFile::Read(Path("rle.tga").c_str(), image));
  // The packet's single BGRA pixel 3, 2, 1, 9 is expanded to three RGBA copies of 1, 2, 3, 9.
  EXPECT_EQ(image.rgba, (std::vector<unsigned char>{1, 2, 3, 9, 1, 2, 3, 9, 1, 2, 3, 9}));
}

TEST_F(ImageFileTest, DamagedAndUnknownFilesAreRefused) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  // Too few pixel bytes follow the header.
  std::vector<unsigned char> truncatedTga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 32, 0x28, 1, 2, 3};
  // A palette-based TGA, a kind Read refuses.
  std::vector<unsigned char> paletteTga = {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0x28, 0};
  // A PNG signature cut off inside its first chunk.
  std::vector<unsigned char> truncatedPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H'};
  const Case cases[] = {{"truncated.tga", truncatedTga},
                        {"palette.tga", paletteTga},
                        {"truncated.png", truncatedPng},
                        {"empty.tga", {}}};
  // Each file gets its own name, so SCOPED_TRACE tells which case failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(Path(c.name), c.bytes);
    VImage image;
    EXPECT_FALSE(VImageFile::Read(Path(c.name).c_str(), image));
  }
  VImage image;
  // A file that does not exist is refused the same way.
  EXPECT_FALSE(VImageFile::Read(Path("absent.png").c_str(), image));
}
