// System-memory bitmaps: blending and upload.
#include "engine/render/VisBitmap.h"

#include "engine/base/VisError.h"
#include "engine/base/VisFile.h"
#include "engine/render/VImageFile.h"
#include "engine/render/VTextureObject.h"

#include <algorithm>
#include <string>

namespace {

// a * b / 255, rounded.
inline uint8_t Mul(unsigned a, unsigned b) { return (uint8_t)((a * b + 127) / 255); }

}  // namespace

// Members are initialised in declaration order (name, width, height, data), so the buffer is sized
// from the already clamped width and height: -3 x 4 becomes 0 x 4, which holds no bytes.
VisBitmap_cl::VisBitmap_cl(const char* name, int width, int height)
    : m_sName(name), m_iWidth(std::max(width, 0)), m_iHeight(std::max(height, 0)),
      m_data((size_t)m_iWidth * m_iHeight * 4, 0) {
  // A bitmap with one side 0 would still report the other side; zeroing both keeps the sizes in
  // line with the empty buffer, so 5 x 0 becomes 0 x 0.
  if (m_data.empty()) m_iWidth = m_iHeight = 0;
}

VisBitmap_cl* VisBitmap_cl::LoadFromFile(const char* file) {
  std::string path;
  VImage image;
  if (!file || !Vision::File.ResolvePath(file, path) || !VImageFile::Read(path.c_str(), image)) {
    Vision::Error.Warning("Bitmap %s not loaded", file ? file : "");
    return nullptr;
  }
  // The constructor's zeroed buffer is replaced at once by the decoded pixels, and the size comes
  // from the image; the two agree only if image.rgba holds width * height * 4 bytes.
  auto* bitmap = new VisBitmap_cl(file, image.width, image.height);
  bitmap->m_data = std::move(image.rgba);
  return bitmap;
}

VColorRef VisBitmap_cl::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_iWidth || y >= m_iHeight) return VColorRef(0, 0, 0, 0);
  // Rows are m_iWidth pixels of 4 bytes each, and the index is widened to size_t before
  // multiplying; for example, (2, 1) in a 10-wide bitmap starts at byte (1 * 10 + 2) * 4 = 48.
  const uint8_t* p = &m_data[((size_t)y * m_iWidth + x) * 4];
  return VColorRef(p[0], p[1], p[2], p[3]);
}

void VisBitmap_cl::SetPixel(int x, int y, VColorRef c) {
  if (x < 0 || y < 0 || x >= m_iWidth || y >= m_iHeight) return;
  uint8_t* p = &m_data[((size_t)y * m_iWidth + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

void VisBitmap_cl::Clear(VColorRef c) {
  // Writes one R, G, B, A quadruple per pixel; an empty bitmap runs no iterations.
  for (size_t i = 0; i < m_data.size(); i += 4) {
    m_data[i] = c.r;
    m_data[i + 1] = c.g;
    m_data[i + 2] = c.b;
    m_data[i + 3] = c.a;
  }
}

void VisBitmap_cl::Blit(const VisBitmap_cl& source, int x, int y, BlendMode mode, VColorRef colour,
                        unsigned channels) {
  const uint8_t tint[4] = {colour.r, colour.g, colour.b, colour.a};
  // Only the overlap of this bitmap with the source placed at (x, y) is touched; for x = -3, a
  // 10-wide source and a 100-wide bitmap, tx runs 0..6 and reads source columns 3..9.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + source.m_iWidth, m_iWidth), y1 = std::min(y + source.m_iHeight, m_iHeight);
  for (int ty = y0; ty < y1; ++ty) {
    for (int tx = x0; tx < x1; ++tx) {
      const uint8_t* s = &source.m_data[((size_t)(ty - y) * source.m_iWidth + (tx - x)) * 4];
      uint8_t* d = &m_data[((size_t)ty * m_iWidth + tx) * 4];
      // The source alpha is scaled by the tint alpha; for example, 128 and 255 give (32640 + 127)
      // / 255 = 128.
      const unsigned alpha = Mul(s[3], tint[3]);
      uint8_t out[4];
      for (int c = 0; c < 4; ++c) {
        // Every channel is tinted first, alpha included, and in alpha mode the alpha byte also
        // goes through the blend; source alpha 128 over a destination alpha of 0 stores (128 * 128
        // + 127) / 255 = 64.
        const unsigned sc = Mul(s[c], tint[c]);
        switch (mode) {
          case BLEND_ALPHA: out[c] = (uint8_t)((sc * alpha + d[c] * (255 - alpha) + 127) / 255); break;
          case BLEND_MODULATE: out[c] = Mul(d[c], sc); break;
          default: out[c] = (uint8_t)sc; break;
        }
      }
      // Bit c of the mask stands for R, G, B, A in turn; unmasked channels keep the destination's
      // value, although all four were computed.
      for (int c = 0; c < 4; ++c)
        if (channels & (1u << c)) d[c] = out[c];
    }
  }
}

bool VisBitmap_cl::UploadToTexture(VTextureObject* texture) const {
  if (m_iWidth == 0 || m_iHeight == 0) return false;
  return UploadToTexture(texture, 0, 0, m_iWidth, m_iHeight);
}

bool VisBitmap_cl::UploadToTexture(VTextureObject* texture, int x, int y, int width, int height) const {
  // Only a texture with pixels in memory, of exactly this size, is accepted, so its rows line up
  // with the bitmap's and nothing is scaled.
  if (!texture || !texture->IsLoaded() || texture->GetTextureWidth() != m_iWidth ||
      texture->GetTextureHeight() != m_iHeight)
    return false;
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // The ends are summed in long long so x + width cannot wrap; x = 2000000000 with width
  // 2000000000 yields m_iWidth rather than a negative end.
  const int x1 = std::min((long long)x + width, (long long)m_iWidth);
  const int y1 = std::min((long long)y + height, (long long)m_iHeight);
  // A rectangle that misses the bitmap counts as done: true, with nothing sent.
  if (x0 >= x1 || y0 >= y1) return true;
  // Textures hold B, G, R, A.
  const size_t w = (size_t)(x1 - x0);
  // Only the clipped rectangle is converted, packed without padding, so its pitch is its width
  // times 4.
  std::vector<uint8_t> bgra(w * (size_t)(y1 - y0) * 4);
  uint8_t* to = bgra.data();
  for (int row = y0; row < y1; ++row) {
    const uint8_t* from = &m_data[((size_t)row * m_iWidth + x0) * 4];
    for (size_t i = 0; i < w * 4; i += 4, to += 4) {
      // Red and blue trade places; the other two bytes keep their positions.
      to[0] = from[i + 2];
      to[1] = from[i + 1];
      to[2] = from[i];
      to[3] = from[i + 3];
    }
  }
  // Because the sizes match, bitmap coordinates address the same pixels of level 0; UpdateRect's
  // result is returned unchanged.
  return texture->UpdateRect(0, x0, y0, x1 - x0, y1 - y0, (int)w * 4, bgra.data());
}
