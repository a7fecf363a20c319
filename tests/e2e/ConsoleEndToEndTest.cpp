// The developer console in the real program: in the sea test scene, in a window on
// a private Xvfb display, replayed keys open it, type "Money Add 100" and "GodMode"
// with Enter after each, and the screenshot key takes the screen. Both answers are
// in the log and drawn on the console's panel, where the test finds each line by
// the pixels of its glyphs.
#include "e2e/ScenePlay.h"

#include "engine/render/VisConsoleRenderer.h"

#include <cctype>

namespace {

using namespace scene_play;

// Where the line is drawn: the top row at which the console's glyphs of the text
// match the screenshot at the panel's left margin (lit where a glyph is solid, dark
// where it has no ink); -1 when nowhere on the panel.
int FindDrawnLine(const VImage& shot, const std::string& text) {
  const VisConsoleFont& font = VisConsoleFont::GetInstance();
  std::vector<uint8_t> coverage;
  int w = 0, h = 0;
  font.RasterizeLine(text, coverage, w, h);
  const int x0 = VisConsoleRenderer::MARGIN;
  const int panel = VisConsoleRenderer::GetPanelHeight();
  for (int top = 0; top + h <= panel && top + h <= shot.height; ++top) {
    int checked = 0, agreeing = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w && x0 + x < shot.width; ++x) {
        const uint8_t ink = coverage[(size_t)y * w + x];
        if (ink > 0 && ink < 220) continue;  // glyph edges blend: not judged
        const unsigned char* p = &shot.rgba[((size_t)(top + y) * shot.width + x0 + x) * 4];
        const int bright = std::min({p[0], p[1], p[2]});
        ++checked;
        agreeing += ink >= 220 ? bright >= 200 : bright <= 90;
      }
    if (checked > 0 && agreeing >= checked * 99 / 100) return top;
  }
  return -1;
}

class ConsoleEndToEnd : public SceneEndToEnd {};

}  // namespace

TEST_F(ConsoleEndToEnd, TheConsoleOpensByItsKeyRunsTypedLinesAndShowsTheirAnswers) {
  ASSERT_TRUE(VisConsoleFont::GetInstance().Load()) << VisConsoleFont::FONT_FILE;
  ScratchProgram program = MakeScratchProgram();
  std::string input = "70 press Grave\n";
  int frame = Type(input, 72, "Money Add 100");
  input += std::to_string(frame) + " press Enter\n";
  frame = Type(input, frame + 2, "GodMode");
  input += std::to_string(frame) + " press Enter\n";
  // The screenshot key is no typing key: it still reaches the game.
  input += std::to_string(frame + 4) + " press F8\n";
  const std::vector<VImage> shots = Play(program, "2:scenes\\SeaTest.vscene", input, frame + 8, 1);
  if (HasFailure()) return;

  // The log: each typed line, then its answer.
  const std::vector<std::string> log = program.ReadLog();
  const int money = FindLine(log, "> Money Add 100");
  ASSERT_GE(money, 0);
  ASSERT_LT(money + 1, (int)log.size());
  const size_t at = log[money + 1].find("Money now : ");
  ASSERT_NE(at, std::string::npos) << log[money + 1];
  const std::string moneyLine = log[money + 1].substr(at);
  EXPECT_GE(std::stoi(moneyLine.substr(12)), 100);
  const int god = FindLine(log, "> GodMode");
  ASSERT_GT(god, money);
  EXPECT_NE(log[god + 1].find("GodMode toggled"), std::string::npos) << log[god + 1];
  EXPECT_LT(FindLine(log, "Unknown command"), 0);

  // The screen: the console's panel holds both answers, one above the other, and
  // the typed lines before them.
  const VImage& shot = shots[0];
  const int moneyRow = FindDrawnLine(shot, moneyLine);
  const int godRow = FindDrawnLine(shot, "GodMode toggled");
  const int typedRow = FindDrawnLine(shot, "> Money Add 100");
  EXPECT_GE(moneyRow, 0) << moneyLine;
  EXPECT_GT(godRow, moneyRow);
  EXPECT_GE(typedRow, 0);
  EXPECT_LT(typedRow, moneyRow);
}
