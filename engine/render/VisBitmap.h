// A picture in system memory (VisBitmap_cl): 8-bit R, G, B, A per pixel, rows from
// the top. The game paints into it with blended stamps and uploads it into a
// texture made in memory.
#pragma once

#include "engine/base/VRefCounter.h"
#include "engine/base/VString.h"
#include "engine/base/VisMath.h"

#include <cstdint>
#include <vector>

class VTextureObject;

class VBASE_IMPEXP VisBitmap_cl : public VRefCounter {
 public:
  // How Blit combines a source pixel s, tinted by the colour c (channel by channel,
  // in 0..1), with the pixel d under it.
  enum BlendMode {
    BLEND_OPAQUE = 0,  // s c
    BLEND_ALPHA,       // s c a + d (1 - a), with a = s.a c.a
    BLEND_MODULATE,    // d s c
  };
  enum Channels { CHANNEL_R = 1, CHANNEL_G = 2, CHANNEL_B = 4, CHANNEL_A = 8, CHANNEL_ALL = 15 };

  // Cleared to transparent black; a size of 0 or less gives an empty bitmap.
  VisBitmap_cl(const char* name, int width, int height);
  // The picture file (PNG, TGA, ...) found through the data folders; null, logged,
  // when missing or unreadable.
  static VisBitmap_cl* LoadFromFile(const char* file);

  const char* GetName() const { return m_sName.AsChar(); }
  int GetWidth() const { return m_iWidth; }
  int GetHeight() const { return m_iHeight; }
  // width * height * 4 bytes.
  const std::vector<uint8_t>& GetData() const { return m_data; }
  // Transparent black outside the bitmap.
  VColorRef GetPixel(int x, int y) const;
  void SetPixel(int x, int y, VColorRef colour);
  void Clear(VColorRef colour);

  // Draws 'source' with its top-left corner at (x, y), clipped to this bitmap, in the
  // blend mode, into the channels of the mask (the others stay).
  void Blit(const VisBitmap_cl& source, int x, int y, BlendMode mode, VColorRef colour,
            unsigned channels = CHANNEL_ALL);
  // Copies the whole bitmap into the top level of a texture of the same size made in
  // memory; false, with nothing copied, for another size or a texture without pixels.
  bool UploadToTexture(VTextureObject* texture) const;
  // Only the part of the bitmap in the rectangle (clipped to the bitmap); true when
  // nothing of it lies on the bitmap.
  bool UploadToTexture(VTextureObject* texture, int x, int y, int width, int height) const;

 private:
  VString m_sName;
  int m_iWidth = 0, m_iHeight = 0;
  std::vector<uint8_t> m_data;
};
