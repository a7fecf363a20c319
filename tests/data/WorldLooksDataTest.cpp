// What the bundled world shows a player: the old wreck stands, drawn, where the
// game script has the bosun talk about it; houses, towns and the wreck are closed
// shapes filling their model's box, houses under a roof; and the map's sea chart is
// the world map's own terrain, land where the height field rises above the sea.
#include "support/ScratchProgram.h"
#include "engine/Vision.h"
#include "engine/physics/vPhysXModule.h"
#include "engine/render/VImageFile.h"
#include "engine/render/VisWorldRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <map>
#include <regex>
#include <tuple>
#include <sstream>
#include <string>

namespace {

class WorldLooksDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Vision::File.RemoveAllDataDirectories();
    ASSERT_TRUE(Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data"));
    m_physics = std::make_unique<vPhysXModule>();
    vPhysXModule::SetInstance(m_physics.get());
    ASSERT_TRUE(Vision::LoadWorld("scenes\\world01\\World.vscene"));
  }
  void TearDown() override {
    Vision::LoadWorld(nullptr);
    Vision::Game.RemoveAllEntities();
    m_physics.reset();
    vPhysXModule::SetInstance(nullptr);
    Vision::File.RemoveAllDataDirectories();
  }
  std::unique_ptr<vPhysXModule> m_physics;
};

TEST_F(WorldLooksDataTest, TheOldWreckIsDrawnWhereTheBosunTalksAboutIt) {
  // The spot and its radius as the game script states them.
  const std::string script = ScratchProgram::ReadFile(BRINEMARK_SOURCE_DIR "/data/scripts/GameScript.lua");
  std::smatch spot, radius;
  ASSERT_TRUE(std::regex_search(script, spot, std::regex(R"(WRECK_SPOT = Vector\((-?[\d.]+), (-?[\d.]+), )")));
  ASSERT_TRUE(std::regex_search(script, radius, std::regex(R"(WRECK_SPOT_RADIUS = ([\d.]+))")));
  const float x = std::stof(spot[1].str()), y = std::stof(spot[2].str()), r = std::stof(radius[1].str());

  VisBaseEntity_cl* wreck = Vision::Game.SearchEntity("OldWreck");
  ASSERT_NE(wreck, nullptr);
  ASSERT_NE(wreck->GetMesh(), nullptr);
  EXPECT_GT(wreck->GetMesh()->GetIndexCount(), 0) << "a shape of its own, not a bare box";
  EXPECT_LT(std::hypot(wreck->GetPosition().x - x, wreck->GetPosition().y - y), r / 2);
  // It lies in the water: its box crosses the sea's surface.
  const VisBoundingBox_cl& box = wreck->GetMesh()->GetBoundingBox();
  EXPECT_LT(wreck->GetPosition().z + box.m_vMin.z, 0.0f);
  EXPECT_GT(wreck->GetPosition().z + box.m_vMax.z, 0.0f);

  // Seen from above, the world pass draws its triangles, in a colour that is not the sea's.
  VVideoConfig cfg;
  cfg.m_iXRes = 1280;
  cfg.m_iYRes = 720;
  VVideo::Initialize(cfg);
  VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
  VisMatrix3x3_cl down;
  down.SetEulerAngles(0.0f, 60.0f, 0.0f);
  context->SetCameraPosition(VisVector_cl(x - 60, y, 100));
  context->SetCameraRotation(down);
  VisWorldRenderer_cl::GetInstance().BuildFrame(context);
  const VisDrawList_cl& list = Vision::Renderer.GetDrawList();
  const VisDrawItem_t* drawn = list.Find(wreck, VIS_DRAW_MESH);
  const VisDrawItem_t* sea = nullptr;
  for (const VisDrawItem_t& item : list.GetItems())
    if (item.kind == VIS_DRAW_SEA) sea = &item;
  ASSERT_NE(drawn, nullptr);
  ASSERT_NE(sea, nullptr);
  EXPECT_GT(std::fabs(drawn->colour[0] - sea->colour[0]) + std::fabs(drawn->colour[2] - sea->colour[2]), 0.3f);
  context->SetCameraPosition(VisVector_cl(0, 0, 0));
  context->SetCameraRotation(VisMatrix3x3_cl());
  Vision::Renderer.GetDrawList().Clear();
  VVideo::DeInitialize();
}

struct ShapeCase {
  const char* file;
  bool roofed;  // a house: no corner at the top of its box
};

TEST_F(WorldLooksDataTest, ShapedModelsAreClosedAndFillTheirBox) {
  const ShapeCase cases[] = {
      {"models\\buildings\\tavern.model", true},      {"models\\buildings\\mansion.model", true},
      {"models\\buildings\\alchemist.model", true},   {"models\\buildings\\trading_post.model", true},
      {"models\\buildings\\shipyard.model", false},   {"models\\buildings\\town_houses.model", false},
      {"models\\props\\wreck\\wreck.model", false},     {"models\\props\\money_barrel\\money_barrel.model", false},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.file);
    const VDynamicMesh* mesh = Vision::Game.LoadDynamicMesh(c.file);
    ASSERT_NE(mesh, nullptr);
    const std::vector<VDynamicMesh::Vertex>& v = mesh->GetVertices();
    const std::vector<uint32_t>& t = mesh->GetIndices();
    ASSERT_GT(t.size(), 0u);
    // Closed: every edge, told by its ends' places (faces have vertices of their
    // own), is met by an even number of triangles.
    using Point = std::tuple<long, long, long>;
    auto point = [&](uint32_t i) {
      return Point(std::lround(v[i].position.x * 100), std::lround(v[i].position.y * 100),
                   std::lround(v[i].position.z * 100));
    };
    std::map<std::pair<Point, Point>, int> edges;
    for (size_t k = 0; k + 2 < t.size(); k += 3)
      for (int e = 0; e < 3; ++e) {
        Point a = point(t[k + e]), b = point(t[k + (e + 1) % 3]);
        if (b < a) std::swap(a, b);
        ++edges[{a, b}];
      }
    for (const auto& [edge, count] : edges) EXPECT_EQ(count % 2, 0) << "an open edge";
    // Its vertices reach its box on every side, and no further.
    const VisBoundingBox_cl& box = mesh->GetBoundingBox();
    VisBoundingBox_cl reach;
    reach.m_vMin = reach.m_vMax = v[t[0]].position;
    bool topCorner = false;
    for (uint32_t i : t) {
      reach.ExpandToInclude(v[i].position);
      topCorner |= v[i].position.IsEqual(box.m_vMax, 1e-4f);
    }
    EXPECT_TRUE(reach.m_vMin.IsEqual(box.m_vMin, 1e-4f));
    EXPECT_TRUE(reach.m_vMax.IsEqual(box.m_vMax, 1e-4f));
    if (c.roofed) {
      EXPECT_FALSE(topCorner) << "a roof, not a flat top";
    }
  }
}

// The chart's pixels span -3000..3000 world units, x from right to left and y from
// top to bottom, as the map places its dots. A pixel is land (sand, hill or its
// coast line) exactly where the terrain stands above the sea at its centre; outside
// the height field all is sea. Each island lies on land.
TEST_F(WorldLooksDataTest, TheSeaChartsLandIsTheWorldMapsLand) {
  VImage atlas;
  ASSERT_TRUE(VImageFile::Read(BRINEMARK_SOURCE_DIR "/data/gui/imagesets/WorldMap.png", atlas));
  const std::string imageset = ScratchProgram::ReadFile(BRINEMARK_SOURCE_DIR "/data/gui/imagesets/WorldMap.imageset");
  std::smatch rect;
  ASSERT_TRUE(std::regex_search(
      imageset, rect, std::regex(R"re(name="SeaChart" xPos="(\d+)" yPos="(\d+)" width="(\d+)" height="(\d+)")re")));
  const int x0 = std::stoi(rect[1].str()), y0 = std::stoi(rect[2].str());
  const int w = std::stoi(rect[3].str()), h = std::stoi(rect[4].str());
  ASSERT_EQ(w, h);
  ASSERT_LE(x0 + w, atlas.width);

  auto isLand = [&](int px, int py) {
    const unsigned char* p = &atlas.rgba[((size_t)(y0 + py) * atlas.width + x0 + px) * 4];
    static const int land[3][3] = {{225, 205, 150}, {130, 165, 95}, {105, 80, 50}};
    for (const auto& c : land)
      if (p[0] == c[0] && p[1] == c[1] && p[2] == c[2]) return true;
    return false;
  };
  auto worldOf = [&](int px, int py) {
    const float step = 6000.0f / w;
    return VisVector_cl(3000.0f - (px + 0.5f) * step, (py + 0.5f) * step - 3000.0f, 0.0f);
  };
  const VisWorld_cl& world = Vision::World;
  ASSERT_TRUE(world.IsHeightFieldTerrain());
  const VisVector_cl& o = world.GetTerrainOrigin();
  int land = 0, unclear = 0;
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      const VisVector_cl p = worldOf(px, py);
      const bool inField = p.x >= o.x && p.x <= o.x + world.GetTerrainSizeX() && p.y >= o.y &&
                           p.y <= o.y + world.GetTerrainSizeY();
      const float height = inField ? world.GetHeightAtWorldPos(p.x, p.y) : -1.0f;
      if (std::fabs(height) < 0.05f) {
        ++unclear;  // on the shore line itself either will do
        continue;
      }
      land += isLand(px, py);
      EXPECT_EQ(isLand(px, py), height > 0.0f) << "pixel " << px << ", " << py << " (" << p.x << ", " << p.y << ")";
      if (HasFailure()) return;
    }
  EXPECT_GT(land, 3 * 10) << "three islands of some pixels each";
  EXPECT_LT(unclear, w);

  for (const char* key : {"Island_Saltmarsh", "Island_Amber", "Island_SkullRock"}) {
    const VisBaseEntity_cl* island = Vision::Game.SearchEntity(key);
    ASSERT_NE(island, nullptr) << key;
    const float step = 6000.0f / w;
    const int px = (int)((3000.0f - island->GetPosition().x) / step), py = (int)((island->GetPosition().y + 3000.0f) / step);
    EXPECT_TRUE(isLand(px, py)) << key;
  }
}

}  // namespace
