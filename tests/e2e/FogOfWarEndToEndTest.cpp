// The fog of war in the real program: in the land test scene, in a window on a
// private Xvfb display, a screenshot before and one after the console's "Set FOW 1"
// (falloff power 16, full visibility). Beside the player's soldiers ("Raiders") the
// scene keeps its brightness; far from them it is dark.
#include "e2e/ScenePlay.h"

namespace {

using namespace scene_play;

constexpr float kRaiderColour[3] = {0.92f, 0.22f, 0.62f};

// Mean brightness (the brightest channel) of the region's pixels.
double MeanBrightness(const VImage& image, Region r) {
  double sum = 0.0;
  int n = 0;
  for (int y = std::max(r.y0, 0); y < std::min(r.y1, image.height); ++y)
    for (int x = std::max(r.x0, 0); x < std::min(r.x1, image.width); ++x) {
      const unsigned char* p = &image.rgba[((size_t)y * image.width + x) * 4];
      sum += std::max({p[0], p[1], p[2]});
      ++n;
    }
  return n ? sum / n : 0.0;
}

class FogOfWarEndToEnd : public SceneEndToEnd {};

}  // namespace

TEST_F(FogOfWarEndToEnd, TheSceneIsDarkFarFromThePlayersSoldiersAndClearBesideThem) {
  ScratchProgram program = MakeScratchProgram();
  std::string input = "80 press F8\n84 press Grave\n";
  int frame = Type(input, 86, "Set FOW 1");
  input += std::to_string(frame) + " press Enter\n";
  input += std::to_string(frame + 2) + " press Grave\n";
  input += std::to_string(frame + 8) + " press F8\n";
  const std::vector<VImage> shots = Play(program, "1:scenes\\landtest\\LandTest.vscene", input, frame + 12, 2);
  if (HasFailure()) return;
  EXPECT_GE(FindLine(program.ReadLog(), "Created FOW postprocessor"), 0);

  // The raiders stand low on the right; the far ground lies above the horizon's
  // middle on the left.
  const Blob raiders = FindColour(shots[0], kRaiderColour, {960, 430, 1200, 620});
  ASSERT_GT(raiders.count, 20) << "the raiders are drawn";
  const Region beside{(int)raiders.x - 30, (int)raiders.y - 30, (int)raiders.x + 30, (int)raiders.y + 30};
  const Region far{100, 380, 500, 460};
  const double besideBefore = MeanBrightness(shots[0], beside), besideAfter = MeanBrightness(shots[1], beside);
  const double farBefore = MeanBrightness(shots[0], far), farAfter = MeanBrightness(shots[1], far);
  ASSERT_GT(farBefore, 30.0) << "ground is drawn far from the raiders";
  EXPECT_GT(besideAfter, besideBefore * 0.8) << "beside the raiders the scene stays clear";
  EXPECT_LT(farAfter, farBefore * 0.3) << "far from them it is dark";
  EXPECT_GT(besideAfter, farAfter * 3.0);
}
