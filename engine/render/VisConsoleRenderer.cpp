// The developer console's glyphs and its drawing over the window.
#include "engine/render/VisConsoleRenderer.h"

#include "engine/base/VCallback.h"
#include "engine/base/VisError.h"
#include "engine/core/VisCallbacks.h"
#include "engine/core/VisConsole.h"
#include "engine/render/VGLDevice.h"

#include <GL/glew.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

namespace {
// The glyph store, the atlas and the drawing all index characters from kFirstChar: codes 32 to
// 126.
constexpr int kFirstChar = 32, kCharCount = 95;
// Cells per atlas row; 95 characters fill 6 rows, and the last row holds 15.
constexpr int kAtlasColumns = 16;

// The glyph texture of the current GL context; dropped when the device is lost.
class ConsoleAtlas : public IVisCallbackHandler_cl {
 public:
  // Builds the atlas once per GL context and uploads it as a one-byte alpha texture; later calls
  // return the same name until the device is lost. The font must be loaded, since GetGlyph returns
  // null otherwise.
  unsigned Get(const VisConsoleFont& font) {
    if (m_texture) return m_texture;
    // Registered only on the first build; after a lost device clears the texture, the next Get
    // rebuilds it in the new context.
    if (!m_registered) {
      Vision::Callbacks.OnVideoDeviceLost.RegisterCallback(this);
      m_registered = true;
    }
    const int cw = font.GetCellWidth(), ch = font.GetCellHeight();
    m_width = cw * kAtlasColumns;
    // Rows are rounded up: (95 + 15) / 16 = 6, so 9 x 19 cells give an atlas of 144 x 114 pixels.
    m_height = ch * ((kCharCount + kAtlasColumns - 1) / kAtlasColumns);
    std::vector<uint8_t> pixels((size_t)m_width * m_height, 0);
    for (int i = 0; i < kCharCount; ++i) {
      const uint8_t* glyph = font.GetGlyph((char)(kFirstChar + i));
      const int x0 = (i % kAtlasColumns) * cw, y0 = (i / kAtlasColumns) * ch;
      // Each glyph row of cw bytes goes into its cell's row; the atlas's row stride is m_width.
      for (int y = 0; y < ch; ++y) memcpy(&pixels[(size_t)(y0 + y) * m_width + x0], glyph + (size_t)y * cw, cw);
    }
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // Alpha rows are one byte per pixel and need not be 4-byte aligned; alignment goes back to the
    // default of 4 afterwards, so later uploads are unaffected.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, m_width, m_height, 0, GL_ALPHA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Nearest filtering and clamping keep each screen pixel on one texel of its own cell, because
    // quads are drawn at exactly cell size.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return m_texture;
  }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

  // Deleting the name while the old context is current frees it there, and zeroing it makes the
  // next Get rebuild.
  void OnHandleCallback(IVisCallbackDataObject_cl*) override {
    // The old context is still current here.
    if (m_texture) glDeleteTextures(1, &m_texture);
    m_texture = 0;
  }

 private:
  unsigned m_texture = 0;
  int m_width = 0, m_height = 0;
  bool m_registered = false;
};

// A single atlas for the process, used by every Render call.
ConsoleAtlas g_atlas;
}  // namespace

// Font ---------------------------------------------------------------------------

VisConsoleFont& VisConsoleFont::GetInstance() {
  // Created on the first call and shared by the renderer and every other caller.
  static VisConsoleFont font;
  return font;
}

bool VisConsoleFont::Load() {
  // Only the first call does any work; a failure is logged once, and later calls return false
  // without trying again.
  if (m_tried) return m_loaded;
  m_tried = true;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    Vision::Error.Warning("Console font: FreeType did not start");
    return false;
  }
  // On failure the face, if one was made, and the library are released, and m_loaded stays false.
  if (FT_New_Face(library, FONT_FILE, 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, PIXEL_SIZE) != 0) {
    Vision::Error.Warning("Console font not read: %s (the console shows no text)", FONT_FILE);
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return false;
  }
  // FreeType metrics are 26.6 fixed point, so a shift by 6 gives whole pixels; the descender is
  // negative, so ascender - descender is the full line height.
  const int ascender = (int)(face->size->metrics.ascender >> 6);
  const int descender = (int)(face->size->metrics.descender >> 6);  // negative
  // Every cell takes the face's widest advance; the 2 extra rows give one free row above and
  // below, matching the 1 + ascender offset of top.
  m_cellWidth = std::max(1, (int)(face->size->metrics.max_advance >> 6));
  m_cellHeight = std::max(1, ascender - descender + 2);
  const size_t cell = (size_t)m_cellWidth * m_cellHeight;
  m_glyphs.assign(cell * kCharCount, 0);
  for (int i = 0; i < kCharCount; ++i) {
    // A character that fails to render keeps a blank cell, and the load goes on.
    if (FT_Load_Char(face, (FT_ULong)(kFirstChar + i), FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    uint8_t* out = &m_glyphs[cell * i];
    // The baseline sits at row 1 + ascender of the cell; an ascender of 15 and a bitmap_top of 12
    // start the glyph at row 4.
    const int left = slot->bitmap_left, top = 1 + ascender - slot->bitmap_top;
    for (int y = 0; y < (int)bm.rows; ++y) {
      const int cy = top + y;
      // Pixels outside the cell are dropped, so a large glyph is clipped instead of spilling into
      // its neighbour.
      if (cy < 0 || cy >= m_cellHeight) continue;
      for (int x = 0; x < (int)bm.width; ++x) {
        const int cx = left + x;
        if (cx < 0 || cx >= m_cellWidth) continue;
        out[(size_t)cy * m_cellWidth + cx] = bm.buffer[y * bm.pitch + x];
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  m_loaded = true;
  return true;
}

const uint8_t* VisConsoleFont::GetGlyph(char c) const {
  // The cast through unsigned char keeps bytes above 127 positive, so they fall outside the range
  // instead of forming a negative index.
  const int i = (unsigned char)c - kFirstChar;
  if (!m_loaded || i < 0 || i >= kCharCount) return nullptr;
  return &m_glyphs[(size_t)m_cellWidth * m_cellHeight * i];
}

void VisConsoleFont::RasterizeLine(const std::string& text, std::vector<uint8_t>& coverage, int& width,
                                   int& height) const {
  // For example, "ab" with 9 x 19 cells gives 18 x 19; characters without a glyph, or every
  // character before the font loads, stay zero.
  width = m_cellWidth * (int)text.size();
  height = m_cellHeight;
  coverage.assign((size_t)width * height, 0);
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* glyph = GetGlyph(text[i]);
    if (!glyph) continue;
    for (int y = 0; y < m_cellHeight; ++y)
      memcpy(&coverage[(size_t)y * width + i * m_cellWidth], glyph + (size_t)y * m_cellWidth, m_cellWidth);
  }
}

// Drawing ------------------------------------------------------------------------

int VisConsoleRenderer::GetPanelHeight() {
  VisConsoleFont& font = VisConsoleFont::GetInstance();
  // Without the font the line height falls back to PIXEL_SIZE, so the panel still has a size.
  const int lineHeight = font.Load() ? font.GetCellHeight() : VisConsoleFont::PIXEL_SIZE;
  // One line more than the console shows; if that were 10 lines of 19 pixels, the height would be
  // 16 + 11 * 19 = 225.
  return 2 * MARGIN + (VisConsole_cl::SHOWN_OUTPUT_LINES + 1) * lineHeight;
}

int VisConsoleRenderer::GetLineTop(int i, int n) {
  VisConsoleFont& font = VisConsoleFont::GetInstance();
  const int lineHeight = font.Load() ? font.GetCellHeight() : VisConsoleFont::PIXEL_SIZE;
  // Lines are bottom-aligned: the last of n lines always sits at MARGIN + SHOWN_OUTPUT_LINES *
  // lineHeight, whatever n is.
  return MARGIN + (VisConsole_cl::SHOWN_OUTPUT_LINES + 1 - n + i) * lineHeight;
}

void VisConsoleRenderer::Render() {
  VGLDevice& device = VGLDevice::GetInstance();
  if (!device.IsOpen() || !Vision::Console.IsOpen()) return;
  const std::vector<std::string> lines = Vision::Console.GetShownLines();
  VisConsoleFont& font = VisConsoleFont::GetInstance();
  const bool text = font.Load();

  // All attributes and both matrices are saved and then restored at the end, so the overlay leaves
  // the frame's state as it was.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // Pixel coordinates with y pointing down, matching GetLineTop.
  glOrtho(0.0, device.GetWidth(), device.GetHeight(), 0.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  glDisable(GL_TEXTURE_2D);
  glColor4fv(PANEL_COLOUR);
  const float w = (float)device.GetWidth(), h = (float)GetPanelHeight();
  glBegin(GL_QUADS);
  glVertex2f(0.0f, 0.0f);
  glVertex2f(w, 0.0f);
  glVertex2f(w, h);
  glVertex2f(0.0f, h);
  glEnd();

  if (text) {
    const unsigned texture = g_atlas.Get(font);
    const float cw = (float)font.GetCellWidth(), ch = (float)font.GetCellHeight();
    const float tw = (float)g_atlas.Width(), th = (float)g_atlas.Height();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Modulate multiplies the text colour by the atlas alpha, so glyph coverage becomes the text's
    // opacity over the panel.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4fv(TEXT_COLOUR);
    glBegin(GL_QUADS);
    for (int i = 0; i < (int)lines.size(); ++i) {
      const float top = (float)GetLineTop(i, (int)lines.size());
      for (size_t k = 0; k < lines[i].size(); ++k) {
        const int c = (unsigned char)lines[i][k] - kFirstChar;
        // The space (c = 0) and non-printable characters draw no quad, but they still take their
        // column, because x comes from k.
        if (c <= 0 || c >= kCharCount) continue;  // blanks draw nothing
        const float x0 = (float)MARGIN + cw * (float)k;
        // Characters past the window's right edge end the line.
        if (x0 >= w) break;
        // Cell c lies at column c % 16, row c / 16, in fractions of the atlas; 'A' (c = 33) is
        // column 1, row 2.
        const float u0 = (float)(c % kAtlasColumns) * cw / tw, v0 = (float)(c / kAtlasColumns) * ch / th;
        const float u1 = u0 + cw / tw, v1 = v0 + ch / th;
        glTexCoord2f(u0, v0); glVertex2f(x0, top);
        glTexCoord2f(u1, v0); glVertex2f(x0 + cw, top);
        glTexCoord2f(u1, v1); glVertex2f(x0 + cw, top + ch);
        glTexCoord2f(u0, v1); glVertex2f(x0, top + ch);
      }
    }
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glPopAttrib();
}
