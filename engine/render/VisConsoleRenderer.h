// Draws the open developer console over the top of the window: a dark panel with
// its shown lines in a monospaced face (DejaVu Sans Mono from Debian's
// fonts-dejavu-core, read with FreeType). Nothing is drawn headless; the lines are
// read from Vision::Console there.
#pragma once

#include "engine/base/VBase.h"

#include <cstdint>
#include <string>
#include <vector>

// The console's glyphs: every printable ASCII character rendered once into a cell
// of the same size. Loaded on first use; without the font file (logged once) no
// text is drawn, the panel still is.
class VBASE_IMPEXP VisConsoleFont {
 public:
  static constexpr const char* FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  static constexpr int PIXEL_SIZE = 16;

  static VisConsoleFont& GetInstance();
  bool Load();
  int GetCellWidth() const { return m_cellWidth; }
  int GetCellHeight() const { return m_cellHeight; }
  // One cell's coverage (0..255, cell width by cell height); null for a character
  // outside printable ASCII.
  const uint8_t* GetGlyph(char c) const;
  // Coverage of a whole line as the console draws it: cells side by side.
  void RasterizeLine(const std::string& text, std::vector<uint8_t>& coverage, int& width, int& height) const;

 private:
  bool m_tried = false, m_loaded = false;
  int m_cellWidth = 0, m_cellHeight = 0;
  std::vector<uint8_t> m_glyphs;  // 95 cells, character 32 first
};

class VBASE_IMPEXP VisConsoleRenderer {
 public:
  static constexpr int MARGIN = 8;
  // Panel colour (red, green, blue, alpha) and text colour.
  static constexpr float PANEL_COLOUR[4] = {0.04f, 0.05f, 0.10f, 0.85f};
  static constexpr float TEXT_COLOUR[4] = {1.0f, 1.0f, 1.0f, 1.0f};

  // The panel's height in pixels: room for every line the console can show.
  static int GetPanelHeight();
  // Top edge of line i when n lines are shown: the last one sits at the bottom.
  static int GetLineTop(int i, int n);
  // Draws the open console with the window's device; nothing headless or closed.
  static void Render();
};
