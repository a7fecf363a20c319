// System-memory bitmaps: the blend modes over chosen channels, clipping, loading a
// picture through the data folders, and the upload into a texture with mipmaps.
#include "engine/render/VTextureManager.h"
#include "engine/render/VisBitmap.h"
#include "engine/base/VisFile.h"

#include "support/ScratchDataFolder.h"

#include <gtest/gtest.h>

namespace {

// Returns a raw heap bitmap with every pixel set to c; each caller puts it straight into a
// VSmartPtr, which then owns it.
VisBitmap_cl* Filled(int w, int h, VColorRef c) {
  auto* b = new VisBitmap_cl("<b>", w, h);
  b->Clear(c);
  return b;
}

// Worked numbers for source alpha 128 (about half): red 255 becomes 128 and blue 200 becomes 100.
// A tint alpha of 128 halves the source alpha to 64, giving red 64, green 32 and blue 150.
// Modulate multiplies channel by channel, so the black destination zeroes the colour. The masked
// case writes only red and alpha and keeps the destination's green 0 and blue 200.
TEST(BitmapTest, BlendModesCombineSourceTintAndDestinationOverTheMaskedChannels) {
  struct Case {
    const char* name;
    VisBitmap_cl::BlendMode mode;
    VColorRef tint;
    unsigned channels;
    VColorRef expected;
  };
  // Source (255, 128, 0, 128) over destination (0, 0, 200, 255).
  const Case cases[] = {
      {"opaque", VisBitmap_cl::BLEND_OPAQUE, VColorRef(255, 255, 255, 255), VisBitmap_cl::CHANNEL_ALL,
       VColorRef(255, 128, 0, 128)},
      {"source alpha", VisBitmap_cl::BLEND_ALPHA, VColorRef(255, 255, 255, 255), VisBitmap_cl::CHANNEL_ALL,
       VColorRef(128, 64, 100, 191)},
      {"source alpha, half tint", VisBitmap_cl::BLEND_ALPHA, VColorRef(255, 255, 255, 128),
       VisBitmap_cl::CHANNEL_ALL, VColorRef(64, 32, 150, 207)},
      {"modulate", VisBitmap_cl::BLEND_MODULATE, VColorRef(255, 255, 255, 255), VisBitmap_cl::CHANNEL_ALL,
       VColorRef(0, 0, 0, 128)},
      {"opaque into red and alpha", VisBitmap_cl::BLEND_OPAQUE, VColorRef(255, 255, 255, 255),
       VisBitmap_cl::CHANNEL_R | VisBitmap_cl::CHANNEL_A, VColorRef(255, 0, 200, 128)},
  };
  VSmartPtr<VisBitmap_cl> source = Filled(1, 1, VColorRef(255, 128, 0, 128));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh target so one blend cannot leak into the next case's result.
    VSmartPtr<VisBitmap_cl> target = Filled(1, 1, VColorRef(0, 0, 200, 255));
    target->Blit(*source, 0, 0, c.mode, c.tint, c.channels);
    const VColorRef got = target->GetPixel(0, 0);
    EXPECT_EQ(got.GetRGBA(), c.expected.GetRGBA());
  }
}

TEST(BitmapTest, BlitIsClippedToTheTarget) {
  VSmartPtr<VisBitmap_cl> target = Filled(4, 4, VColorRef(0, 0, 0, 255));
  VSmartPtr<VisBitmap_cl> stamp = Filled(3, 3, VColorRef(255, 255, 255, 255));
  stamp->SetPixel(2, 2, VColorRef(9, 9, 9, 255));
  // At (-1, 2) the 3x3 stamp spans columns -1..1 and rows 2..4, so only columns 0..1 of rows 2..3
  // are written. The grey pixel at stamp (2, 2) would land on row 4, which lies outside the target
  // and is dropped.
  target->Blit(*stamp, -1, 2, VisBitmap_cl::BLEND_OPAQUE, VColorRef(255, 255, 255, 255));
  // Columns 0 and 1 of rows 2 and 3 took the stamp's columns 1 and 2.
  EXPECT_EQ(target->GetPixel(0, 2).r, 255);
  EXPECT_EQ(target->GetPixel(1, 3).r, 255);
  EXPECT_EQ(target->GetPixel(2, 2).r, 0);
  EXPECT_EQ(target->GetPixel(1, 1).r, 0);
  // At (3, 3) only the stamp's own (0, 0) pixel falls inside the target.
  target->Blit(*stamp, 3, 3, VisBitmap_cl::BLEND_OPAQUE, VColorRef(255, 255, 255, 255));
  EXPECT_EQ(target->GetPixel(3, 3).r, 255);
  // A stamp lying wholly outside the target writes nothing.
  target->Blit(*stamp, 10, -10, VisBitmap_cl::BLEND_OPAQUE, VColorRef(255, 255, 255, 255));
  EXPECT_EQ(target->GetPixel(3, 0).r, 0);
  // Reading outside the bitmap gives 0 for all four channels.
  EXPECT_EQ(target->GetPixel(-1, 0).GetRGBA(), 0u);
}

TEST(BitmapTest, UploadFillsTheTextureInItsOwnChannelOrder) {
  VSmartPtr<VTextureObject> texture = Vision::TextureManager.Create2DTextureObject("<DamageTexture>", 128, 64, 0, 0, 0);
  ASSERT_NE(texture.GetPtr(), nullptr);
  // Asking for 0 levels gives the full chain down to 1 pixel on the longer side, 128 down to 1,
  // which is 8 levels. The 3 asked for on the next texture are kept as asked.
  EXPECT_EQ(texture->GetMipLevelCount(), 8);
  VSmartPtr<VTextureObject> threeLevels = Vision::TextureManager.Create2DTextureObject("<t>", 128, 128, 0, 0, 3);
  EXPECT_EQ(threeLevels->GetMipLevelCount(), 3);

  VSmartPtr<VisBitmap_cl> bitmap = Filled(128, 64, VColorRef(0, 0, 0, 255));
  bitmap->SetPixel(5, 6, VColorRef(10, 20, 30, 40));
  ASSERT_TRUE(bitmap->UploadToTexture(texture));
  // Byte offset of pixel (5, 6) at 4 bytes per pixel: (6 * 128 + 5) * 4 = 3092. The texture stores
  // B, G, R, A, so the written (10, 20, 30, 40) reads back as 30, 20, 10, 40.
  const size_t at = ((size_t)6 * 128 + 5) * 4;
  EXPECT_EQ(texture->GetPixels()[at], 30);
  EXPECT_EQ(texture->GetPixels()[at + 1], 20);
  EXPECT_EQ(texture->GetPixels()[at + 2], 10);
  EXPECT_EQ(texture->GetPixels()[at + 3], 40);

  // A size mismatch or a null texture is refused, even for a small part.
  VSmartPtr<VisBitmap_cl> wrongSize = Filled(64, 64, VColorRef(1, 1, 1, 1));
  EXPECT_FALSE(wrongSize->UploadToTexture(texture));
  EXPECT_FALSE(bitmap->UploadToTexture(nullptr));
  EXPECT_FALSE(wrongSize->UploadToTexture(texture, 0, 0, 4, 4));

  // A part goes alone, clipped to the bitmap: the pixels outside it keep the texture's.
  bitmap->SetPixel(0, 0, VColorRef(1, 2, 3, 4));
  bitmap->SetPixel(127, 63, VColorRef(5, 6, 7, 8));
  bitmap->SetPixel(5, 6, VColorRef(0, 0, 0, 0));
  // The part 120..135 by 60..75 is clipped to 120..127 by 60..63, so only the far corner pixel (5,
  // 6, 7, 8) is sent.
  ASSERT_TRUE(bitmap->UploadToTexture(texture, 120, 60, 16, 16));
  const size_t corner = ((size_t)63 * 128 + 127) * 4;
  EXPECT_EQ(texture->GetPixels()[corner], 7);
  EXPECT_EQ(texture->GetPixels()[corner + 3], 8);
  EXPECT_EQ(texture->GetPixels()[0], 0) << "outside the part";
  EXPECT_EQ(texture->GetPixels()[at + 3], 40) << "outside the part";
  // Clipping the part -3..0 leaves only pixel (0, 0), whose blue is 3. Pixel (5, 6) keeps its old
  // 40 even though the bitmap now holds 0 there.
  ASSERT_TRUE(bitmap->UploadToTexture(texture, -3, -3, 4, 4));
  EXPECT_EQ(texture->GetPixels()[0], 3);
  EXPECT_EQ(texture->GetPixels()[at + 3], 40);
  // A part that lies entirely off the bitmap sends nothing yet still reports success.
  EXPECT_TRUE(bitmap->UploadToTexture(texture, 200, 0, 4, 4)) << "nothing of it on the bitmap";
}

TEST(BitmapTest, LoadsAPictureThroughTheDataFolders) {
  ScratchDataFolder data;
  // A 2 x 1 true-colour TGA with alpha, rows from the top.
  const unsigned char tga[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 0x28, 3, 2, 1, 4, 7, 6, 5, 8};
  data.Write("textures/stamp.tga", std::string((const char*)tga, sizeof(tga)));
  // The file was written with forward slashes and lower case. It is read back here with a
  // backslash and a different case.
  VSmartPtr<VisBitmap_cl> bitmap = VisBitmap_cl::LoadFromFile("textures\\STAMP.tga");
  ASSERT_NE(bitmap.GetPtr(), nullptr);
  EXPECT_EQ(bitmap->GetWidth(), 2);
  EXPECT_EQ(bitmap->GetPixel(1, 0).GetRGBA(), VColorRef(5, 6, 7, 8).GetRGBA());
  // A missing file gives null, not an empty bitmap.
  EXPECT_EQ(VisBitmap_cl::LoadFromFile("textures\\absent.tga"), nullptr);
}

}  // namespace
