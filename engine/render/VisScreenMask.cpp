// Screen masks and their quad pass.
#include "engine/render/VisScreenMask.h"

#include "engine/base/VisError.h"
#include "engine/base/VisFile.h"
#include "engine/render/VGLDevice.h"
#include "engine/render/VImageFile.h"
#include "engine/render/VTextureManager.h"

#include <GL/glew.h>

#include <algorithm>

namespace {
// Every live mask, oldest first (main thread only).
std::vector<VisScreenMask_cl*>& LiveMasks() {
  // A function-local static, so the list exists before the first mask registers in its
  // constructor; constructors append and destructors erase, so the list stays in creation order.
  static std::vector<VisScreenMask_cl*> masks;
  return masks;
}

// A picture file as a texture made in memory (B, G, R, A); null, logged, when the
// file is missing or no picture.
VTextureObject* ReadPicture(const char* file) {
  std::string path;
  VImage picture;
  // Short-circuit order: a null or empty name fails before any path is resolved, and the warning
  // prints an empty name for null.
  if (!file || !*file || !Vision::File.ResolvePath(file, path) || !VImageFile::Read(path.c_str(), picture)) {
    Vision::Error.Warning("Screen mask: no picture in %s", file ? file : "");
    return nullptr;
  }
  // Copies whole pixels with red and blue swapped, e.g. bytes (10, 20, 30, 40) become (30, 20, 10,
  // 40); a trailing partial pixel stays zero.
  std::vector<uint8_t> pixels(picture.rgba.size());
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    pixels[i] = picture.rgba[i + 2];
    pixels[i + 1] = picture.rgba[i + 1];
    pixels[i + 2] = picture.rgba[i];
    pixels[i + 3] = picture.rgba[i + 3];
  }
  VTextureObject* texture = Vision::TextureManager.Create2DTextureObject(file, picture.width, picture.height, 0, 0);
  // Rows are width * 4 bytes apart, e.g. 256 for a picture 64 pixels wide; a failed creation
  // returns null without a warning.
  if (texture) texture->UpdateRect(0, 0, 0, picture.width, picture.height, picture.width * 4, pixels.data());
  return texture;
}
}  // namespace

VisScreenMask_cl::VisScreenMask_cl() { LiveMasks().push_back(this); }

VisScreenMask_cl::~VisScreenMask_cl() {
  auto& masks = LiveMasks();
  // Erase-remove drops every entry of this mask, so the list keeps no pointer to it past
  // destruction.
  masks.erase(std::remove(masks.begin(), masks.end(), this), masks.end());
}

VTextureObject* VisScreenMask_cl::GetDrawnTexture() {
  VTextureObject* texture = m_spTexture.GetPtr();
  // A null texture, or one with a GL name, loaded pixels or a render target, is returned as it is;
  // only a file texture without a GL name goes on to the picture.
  if (!texture || texture->GetGLHandle() || texture->IsLoaded() || texture->IsRenderTarget()) return texture;
  // Read once: a missing picture is not looked for again every frame.
  if (!m_bPictureRead) {
    m_bPictureRead = true;
    m_spPicture = ReadPicture(texture->GetFilename());
  }
  // Falls back to the mask's own texture, whose GL name may be zero, in which case RenderAll skips
  // the mask.
  return m_spPicture ? m_spPicture.GetPtr() : texture;
}

std::vector<VisScreenMask_cl*> VisScreenMask_cl::GetVisibleMasks() {
  std::vector<VisScreenMask_cl*> out;
  for (VisScreenMask_cl* mask : LiveMasks())
    if (mask->m_bVisible && mask->m_spTexture) out.push_back(mask);
  // Stable sort keeps creation order among equal orders: A (order 2), B (0) and C (2), created in
  // that order, draw as B, A, C.
  std::stable_sort(out.begin(), out.end(),
                   [](const VisScreenMask_cl* a, const VisScreenMask_cl* b) { return a->m_iOrder < b->m_iOrder; });
  return out;
}

void VisScreenMask_cl::RenderAll() {
  VGLDevice& device = VGLDevice::GetInstance();
  if (!device.IsOpen()) return;
  const std::vector<VisScreenMask_cl*> masks = GetVisibleMasks();
  if (masks.empty()) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // Bottom at the height and top at 0 put pixel (0, 0) at the window's top left, with y growing
  // downwards.
  glOrtho(0.0, device.GetWidth(), device.GetHeight(), 0.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);
  // Modulating with opaque white leaves each texel's colour as it is.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  for (VisScreenMask_cl* mask : masks) {
    const GLuint id = mask->GetDrawnTexture()->GetGLHandle();
    if (!id) continue;
    glBindTexture(GL_TEXTURE_2D, id);
    const GLint filter = mask->m_bFiltering ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    if (mask->m_eTransparency == VIS_TRANSP_ALPHA) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      glDisable(GL_BLEND);
    }
    const float x0 = mask->m_fX, y0 = mask->m_fY, x1 = x0 + mask->m_fWidth, y1 = y0 + mask->m_fHeight;
    // The texture's first row is the top of the picture.
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f); glVertex2f(x0, y0);
    glTexCoord2f(1.0f, 0.0f); glVertex2f(x1, y0);
    glTexCoord2f(1.0f, 1.0f); glVertex2f(x1, y1);
    glTexCoord2f(0.0f, 1.0f); glVertex2f(x0, y1);
    glEnd();
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glPopAttrib();
}
