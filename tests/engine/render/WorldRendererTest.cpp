// The world pass: what the draw list holds (what, where, which colour), visibility
// from the main camera's view volume, the terrain as a traceable type-2 instance,
// and outlines drawn with shader techniques.
#include "engine/Vision.h"
#include "engine/base/VarTable.h"
#include "engine/core/VisVisibilityCollector.h"
#include "engine/render/VShaderLibrary.h"
#include "engine/render/VisWorldRenderer.h"
#include "engine/render/VGLDevice.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

// An entity class with a nation, as the game's entities have one.
class NationProbeEntity : public VisBaseEntity_cl {
  V_DECLARE_DYNCREATE(NationProbeEntity)
 public:
  int m_iNation = 0;
};

namespace {
void BuildNationProbeVars(VARTABLE& t) {
  V_DEFINE_VAR(t, NationProbeEntity, m_iNation, VULPTYPE_INT, "Nation", "0", nullptr);
}
}  // namespace

V_IMPLEMENT_DYNCREATE_VARS(NationProbeEntity, VisBaseEntity_cl, &BuildNationProbeVars)

namespace {

// A flat sail standing 10 high and 10 wide, as two triangles.
const char* const kSail = R"(<model><bbox min="-5/-5/0" max="5/5/10"/>
    <vertex position="0/-5/0"/><vertex position="0/5/0"/><vertex position="0/-5/10"/><vertex position="0/5/10"/>
    <surface name="sail"><triangle indices="0/1/2"/><triangle indices="1/3/2"/></surface></model>)";

class WorldPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Vision::World.UnloadWorld();
    Vision::Message.ClearFrame();
    VVideoConfig cfg;
    cfg.m_iXRes = 1280;
    cfg.m_iYRes = 720;
    VVideo::Initialize(cfg);
    m_context = VisRenderContext_cl::GetMainRenderContext();
    m_context->GetFOV(m_fov[0], m_fov[1]);
    m_context->GetClipPlanes(m_clip[0], m_clip[1]);
    m_context->SetFOV(90.0f, 0.0f);
    m_context->SetClipPlanes(1.0f, 1000.0f);
    LookFrom(VisVector_cl(0, 0, 10), 0.0f, 0.0f);
  }
  void TearDown() override {
    Vision::World.UnloadWorld();
    Vision::Message.ClearFrame();
    Vision::Renderer.GetDrawList().Clear();
    m_context->GetVisibilityCollector()->Clear();
    m_context->SetFOV(m_fov[0], m_fov[1]);
    m_context->SetClipPlanes(m_clip[0], m_clip[1]);
    m_context->SetCameraPosition(VisVector_cl(0, 0, 0));
    m_context->SetCameraRotation(VisMatrix3x3_cl());
    VVideo::DeInitialize();
  }

  void LookFrom(const VisVector_cl& position, float yaw, float pitch) {
    VisMatrix3x3_cl rot;
    rot.SetEulerAngles(yaw, pitch, 0.0f);
    m_context->SetCameraPosition(position);
    m_context->SetCameraRotation(rot);
  }

  static void Frame() { VisWorldRenderer_cl::GetInstance().BuildFrame(); }

  static VDynamicMesh* Model(const char* xml) {
    auto* mesh = new VDynamicMesh("probe.model");
    EXPECT_TRUE(mesh->LoadFromXml(xml));
    return mesh;
  }

  template <class T = VisBaseEntity_cl>
  static T* Boxed(const VisVector_cl& position, const char* xml = R"(<model><bbox min="-1/-2/0" max="1/2/3"/></model>)") {
    T* e = new T();
    e->SetMesh(Model(xml));
    e->SetPosition(position);
    return e;
  }

  static void ExpectColour(const float got[4], const float want[4]) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << "channel " << i;
  }

  VisRenderContext_cl* m_context = nullptr;
  float m_fov[2] = {0, 0}, m_clip[2] = {0, 0};
};

TEST_F(WorldPassTest, DrawListHoldsTheSeenWorldWithItsPlacesAndColours) {
  auto* ship = Boxed<NationProbeEntity>(VisVector_cl(50, 5, 0));
  ship->m_iNation = 2;
  ship->SetScaling(VisVector_cl(2, 1, 1));
  ship->SetOrientation(90, 0, 0);
  VisBaseEntity_cl* rock = Boxed(VisVector_cl(80, -10, 0));
  VisBaseEntity_cl* soldier = Boxed(VisVector_cl(30, 0, 0), R"(<model><bbox min="-0.5/-0.5/0" max="0.5/0.5/2"/>
      <bone name="Root" position="0/0/1"/><bone name="Head" parent="Root" position="0/0/1.8"/>
      <bone name="Hand" parent="Root" position="0.4/0/1.2"/></model>)");
  VisBaseEntity_cl* behind = Boxed(VisVector_cl(-50, 0, 0));
  VisBaseEntity_cl* hidden = Boxed(VisVector_cl(40, 0, 0));
  hidden->SetVisibleBitmask(0);
  auto* wall = new VisStaticGeometryInstance_cl(VisVector_cl(60, 20, 2), VisVector_cl(4, 6, 4), VisMatrix3x3_cl());
  Vision::World.AddStaticGeometryInstance(wall);
  Vision::Message.DrawSingleLine(10, 1, 0, 20, -1, 0, 0xffffffffu, 1.0f);
  Frame();

  const VisDrawList_cl& list = Vision::Renderer.GetDrawList();
  // Open sea without a terrain.
  EXPECT_EQ(list.Count(VIS_DRAW_SEA), 1);
  EXPECT_EQ(list.Count(VIS_DRAW_TERRAIN), 0);

  const VisDrawItem_t* box = list.Find(ship, VIS_DRAW_ENTITY_BOX);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->a.IsEqual(VisVector_cl(-2, -2, 0), 1e-5f));
  EXPECT_TRUE(box->b.IsEqual(VisVector_cl(2, 2, 3), 1e-5f));
  EXPECT_TRUE(box->position.IsEqual(VisVector_cl(50, 5, 0), 1e-5f));
  EXPECT_TRUE((box->rotation * VisVector_cl(1, 0, 0)).IsEqual(VisVector_cl(0, 1, 0), 1e-5f));
  float want[4];
  VisWorldRenderer_cl::GetNationColour(2, want);
  ExpectColour(box->colour, want);
  // Kinds without a nation are grey, and differ from a nation's colour.
  VisWorldRenderer_cl::GetNationColour(0, want);
  ASSERT_NE(list.Find(rock, VIS_DRAW_ENTITY_BOX), nullptr);
  ExpectColour(list.Find(rock, VIS_DRAW_ENTITY_BOX)->colour, want);
  EXPECT_NE(box->colour[0], want[0]);

  // One bone line per bone with a parent, from the parent to the bone, in the world.
  std::vector<VisDrawItem_t> bones;
  for (const VisDrawItem_t& item : list.GetItems())
    if (item.kind == VIS_DRAW_BONE && item.object == soldier) bones.push_back(item);
  ASSERT_EQ(bones.size(), 2u);
  EXPECT_TRUE(bones[0].a.IsEqual(VisVector_cl(30, 0, 1), 1e-5f));
  EXPECT_TRUE(bones[0].b.IsEqual(VisVector_cl(30, 0, 1.8f), 1e-5f));
  EXPECT_TRUE(bones[1].b.IsEqual(VisVector_cl(30.4f, 0, 1.2f), 1e-5f));
  // Limbs half as thick as the 1-wide model.
  EXPECT_FLOAT_EQ(VisWorldRenderer_cl::GetLimbWidth(soldier), 0.5f);

  EXPECT_EQ(list.Find(behind, VIS_DRAW_ENTITY_BOX), nullptr);
  EXPECT_EQ(list.Find(hidden, VIS_DRAW_ENTITY_BOX), nullptr);
  const VisDrawItem_t* wallItem = list.Find(wall, VIS_DRAW_STATIC_BOX);
  ASSERT_NE(wallItem, nullptr);
  EXPECT_TRUE(wallItem->position.IsEqual(VisVector_cl(60, 20, 2), 1e-5f));
  EXPECT_TRUE(wallItem->b.IsEqual(VisVector_cl(2, 3, 2), 1e-5f));

  ASSERT_EQ(list.Count(VIS_DRAW_LINE), 1);
  const VisDrawItem_t& line = *std::find_if(list.GetItems().begin(), list.GetItems().end(),
                                            [](const VisDrawItem_t& i) { return i.kind == VIS_DRAW_LINE; });
  EXPECT_TRUE(line.a.IsEqual(VisVector_cl(10, 1, 0), 1e-6f));
  EXPECT_TRUE(line.b.IsEqual(VisVector_cl(20, -1, 0), 1e-6f));
  const float white[4] = {1, 1, 1, 1};
  ExpectColour(line.colour, white);

  // The next frame starts a fresh list.
  Vision::Message.ClearFrame();
  Frame();
  EXPECT_EQ(list.Count(VIS_DRAW_LINE), 0);
  EXPECT_EQ(list.Count(VIS_DRAW_ENTITY_BOX), 3);
}

// Each nation's colour is told from the sea's at a glance: apart in hue (the colour
// as seen at any brightness, each channel over the brightest) and in plain distance.
TEST_F(WorldPassTest, EveryNationsColourStandsApartFromTheSea) {
  Frame();
  const VisDrawList_cl& list = Vision::Renderer.GetDrawList();
  const auto sea = std::find_if(list.GetItems().begin(), list.GetItems().end(),
                                [](const VisDrawItem_t& i) { return i.kind == VIS_DRAW_SEA; });
  ASSERT_NE(sea, list.GetItems().end());
  auto hueDistance = [](const float a[4], const float b[4]) {
    const float ta = std::max({a[0], a[1], a[2]}), tb = std::max({b[0], b[1], b[2]});
    float d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::fabs(a[c] / ta - b[c] / tb));
    return d;
  };
  auto distance = [](const float a[4], const float b[4]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
  };
  for (int nation = 1; nation <= 8; ++nation) {
    float c[4];
    VisWorldRenderer_cl::GetNationColour(nation, c);
    EXPECT_GT(hueDistance(c, sea->colour), 0.4f) << "nation " << nation;
    EXPECT_GT(distance(c, sea->colour), 0.5f) << "nation " << nation;
  }
  // The player's (1) far from the other nations' too.
  float player[4];
  VisWorldRenderer_cl::GetNationColour(1, player);
  for (int nation = 2; nation <= 8; ++nation) {
    float c[4];
    VisWorldRenderer_cl::GetNationColour(nation, c);
    EXPECT_GT(hueDistance(c, player), 0.3f) << "nation " << nation;
  }
}

TEST_F(WorldPassTest, ScorchedDamageMapsDrawTheBoxDarker) {
  auto* ship = Boxed<NationProbeEntity>(VisVector_cl(50, 0, 0), R"(<model><bbox min="-1/-2/0" max="1/2/3"/>
      <surface name="hull"/><surface name="deck"/></model>)");
  ship->m_iNation = 2;
  VSmartPtr<VTextureObject> map = Vision::TextureManager.Create2DTextureObject("<DamageTexture>", 8, 8, 0, 0);
  ship->SetCustomTextureSet(new VisSurfaceTextureSet_cl(2));
  ship->GetCustomTextureSet()->SetAuxiliaryTexture(0, map);
  float nation[4];
  VisWorldRenderer_cl::GetNationColour(2, nation);

  // An untouched (black) map leaves the colour; half the map scorched darkens it to 0.3.
  Frame();
  ExpectColour(Vision::Renderer.GetDrawList().Find(ship, VIS_DRAW_ENTITY_BOX)->colour, nation);
  std::vector<uint8_t> half(8 * 8 * 4, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x) half[((size_t)y * 8 + x) * 4 + 2] = 255;
  ASSERT_TRUE(map->UpdateRect(0, 0, 0, 8, 8, 32, half.data()));
  EXPECT_FLOAT_EQ(VisWorldRenderer_cl::GetScorchedShare(ship), 0.5f);
  Frame();
  const float want[4] = {nation[0] * 0.3f, nation[1] * 0.3f, nation[2] * 0.3f, nation[3]};
  ExpectColour(Vision::Renderer.GetDrawList().Find(ship, VIS_DRAW_ENTITY_BOX)->colour, want);
}

TEST_F(WorldPassTest, VisibilityFollowsTheCameraAndNeedsAVisibleMask) {
  VisBaseEntity_cl* ahead = Boxed(VisVector_cl(100, 0, 0));
  auto* noModel = new VisBaseEntity_cl();
  noModel->SetPosition(VisVector_cl(100, 30, 5));
  // Not yet looked at: not seen.
  EXPECT_FALSE(ahead->WasVisibleInAnyLastFrame());

  struct Case {
    const char* what;
    VisVector_cl camera;
    float yaw, pitch;
    bool seen;
  };
  const Case cases[] = {
      {"looking at it", {0, 0, 10}, 0, 0, true},
      {"turned away", {0, 0, 10}, 180, 0, false},
      {"turned aside past the edge of the view", {0, 0, 10}, 60, 0, false},
      {"beyond the far clip plane", {-2000, 0, 10}, 0, 0, false},
      {"looking up at the sky", {0, 0, 10}, 0, -80, false},
      {"looking down at it", {100, 0, 200}, 0, 89, true},
  };
  VisEntityCollection_cl both;
  both.Append(ahead);
  both.Append(noModel);
  for (const Case& c : cases) {
    LookFrom(c.camera, c.yaw, c.pitch);
    Frame();
    EXPECT_EQ(ahead->WasVisibleInAnyLastFrame(), c.seen) << c.what;
    EXPECT_EQ(m_context->GetVisibilityCollector()->IsEntityVisible(ahead), c.seen) << c.what;
  }
  // An entity without a model counts by its position.
  LookFrom(VisVector_cl(0, 0, 10), 0, 0);
  Frame();
  EXPECT_TRUE(noModel->WasVisibleInAnyLastFrame());
  VisEntityCollection_cl filtered = both;
  filtered.FilterNonVisibleEntities();
  EXPECT_EQ(filtered.GetNumEntries(), 2);

  // Mask 0 is never seen, whatever the camera sees; a new entity waits for a frame.
  ahead->SetVisibleBitmask(0);
  EXPECT_FALSE(ahead->WasVisibleInAnyLastFrame());
  Frame();
  EXPECT_FALSE(m_context->GetVisibilityCollector()->IsEntityVisible(ahead));
  ahead->SetVisibleBitmask(1);
  EXPECT_TRUE(ahead->WasVisibleInAnyLastFrame());
  VisBaseEntity_cl* late = Boxed(VisVector_cl(100, 0, 0));
  EXPECT_FALSE(late->WasVisibleInAnyLastFrame());
  Frame();
  EXPECT_TRUE(late->WasVisibleInAnyLastFrame());

  LookFrom(VisVector_cl(0, 0, 10), 180, 0);
  Frame();
  filtered = both;
  filtered.FilterNonVisibleEntities();
  EXPECT_EQ(filtered.GetNumEntries(), 0);
}

// A static box between the camera and an entity's centre hides it: not in the
// collector, not seen, yet still drawn (the depth test hides what the box covers).
TEST_F(WorldPassTest, AStaticBoxBetweenTheCameraAndAnEntityHidesIt) {
  // A wall 4 wide (y -2..2) and 6 high at x = 30, the camera at height 2 looking along x.
  auto* wall = new VisStaticGeometryInstance_cl(VisVector_cl(30, 0, 3), VisVector_cl(2, 4, 6), VisMatrix3x3_cl());
  Vision::World.AddStaticGeometryInstance(wall);
  LookFrom(VisVector_cl(0, 0, 2), 0, 0);
  const char* small = R"(<model><bbox min="-0.5/-0.5/0" max="0.5/0.5/2"/></model>)";
  struct Case {
    const char* what;
    VisVector_cl at;
    bool seen;
  };
  const Case cases[] = {
      {"right behind the wall", {60, 0, 0}, false},
      {"behind the wall's edge, its centre in sight", {60, 4.5f, 0}, true},
      {"in front of the wall", {20, 0, 0}, true},
      {"beside the wall", {60, 20, 0}, true},
      {"above the wall's top as seen from the camera", {60, 0, 14}, true},
  };
  std::vector<VisBaseEntity_cl*> entities;
  for (const Case& c : cases) entities.push_back(Boxed(c.at, small));
  Frame();
  const VisVisibilityCollector_cl& seen = *m_context->GetVisibilityCollector();
  for (size_t i = 0; i < entities.size(); ++i) {
    EXPECT_EQ(seen.IsEntityVisible(entities[i]), cases[i].seen) << cases[i].what;
    EXPECT_EQ(entities[i]->WasVisibleInAnyLastFrame(), cases[i].seen) << cases[i].what;
    EXPECT_NE(Vision::Renderer.GetDrawList().Find(entities[i], VIS_DRAW_ENTITY_BOX), nullptr) << cases[i].what;
  }
  VisEntityCollection_cl all;
  for (VisBaseEntity_cl* e : entities) all.Append(e);
  all.FilterNonVisibleEntities();
  EXPECT_FALSE(all.Contains(entities[0]));
  EXPECT_EQ(all.GetNumEntries(), 4);

  // Seen from the side the wall hides nothing.
  LookFrom(VisVector_cl(60, -40, 2), 90, 0);
  Frame();
  EXPECT_TRUE(entities[0]->WasVisibleInAnyLastFrame());
  // A box is tested in its own frame: 1 x 6 it would cross the sight line to the
  // entity beside the wall; turned a quarter it lies beside that line.
  LookFrom(VisVector_cl(0, 0, 2), 0, 0);
  VisMatrix3x3_cl turned;
  turned.SetEulerAngles(90, 0, 0);
  Vision::World.AddStaticGeometryInstance(
      new VisStaticGeometryInstance_cl(VisVector_cl(45, 13, 1), VisVector_cl(1, 6, 6), turned));
  Frame();
  EXPECT_TRUE(entities[3]->WasVisibleInAnyLastFrame());
  Vision::World.AddStaticGeometryInstance(
      new VisStaticGeometryInstance_cl(VisVector_cl(45, 13, 1), VisVector_cl(1, 6, 6), VisMatrix3x3_cl()));
  Frame();
  EXPECT_FALSE(entities[3]->WasVisibleInAnyLastFrame());

  // A camera inside a box looks out of it: the box it stands in hides nothing.
  auto* room = new VisStaticGeometryInstance_cl(VisVector_cl(0, 0, 2), VisVector_cl(10, 10, 10), VisMatrix3x3_cl());
  Vision::World.AddStaticGeometryInstance(room);
  Frame();
  EXPECT_TRUE(entities[2]->WasVisibleInAnyLastFrame());
  EXPECT_FALSE(entities[0]->WasVisibleInAnyLastFrame());
}

TEST_F(WorldPassTest, PickRayThroughAPixelFindsTheTerrainThroughTheVisibleGeometry) {
  // A slope rising along x: height = x / 10 over 200 x 200 units.
  std::vector<float> heights;
  for (int j = 0; j < 21; ++j)
    for (int i = 0; i < 21; ++i) heights.push_back((float)i);
  ASSERT_TRUE(Vision::World.SetHeightFieldTerrain(VisVector_cl(0, -100, 0), 200, 200, 21, 21, heights));
  LookFrom(VisVector_cl(-20, 0, 60), 0, 30);
  Frame();

  VisStaticGeometryInstance_cl* ground = Vision::World.GetTerrainSurfaceInstance();
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(ground->GetGeometryType(), 2);
  const auto& visible = m_context->GetVisibilityCollector()->GetVisibleStaticGeometryInstances();
  ASSERT_NE(std::find(visible.begin(), visible.end(), ground), visible.end());
  const VisDrawList_cl& list = Vision::Renderer.GetDrawList();
  ASSERT_NE(list.Find(ground, VIS_DRAW_TERRAIN), nullptr);
  EXPECT_TRUE(list.Find(ground, VIS_DRAW_TERRAIN)->b.IsEqual(VisVector_cl(200, 200, 0), 1e-5f));
  EXPECT_EQ(list.Count(VIS_DRAW_SEA), 0) << "the field never dips below the sea";

  // The centre's ray is the camera's forward axis.
  const VisVector_cl start = m_context->GetCameraPosition();
  const VisVector_cl centreDir = Vision::Game.GetTraceDirFromScreenPos(640, 360, 1000);
  EXPECT_TRUE(centreDir.IsEqual(m_context->GetCameraDirection() * 1000.0f, 1e-2f));

  // A ray through the pixel where a ground point shows comes back to that point.
  const VisVector_cl groundPoint(90, 25, 9);
  float x = 0, y = 0;
  ASSERT_TRUE(m_context->Project2D(groundPoint, x, y));
  std::vector<VisStaticGeometryInstance_cl*> type2;
  for (VisStaticGeometryInstance_cl* g : visible)
    if (g->GetGeometryType() == 2) type2.push_back(g);
  VisTraceLineInfo_t hit;
  ASSERT_TRUE(Vision::CollisionToolkit.TraceLineStaticGeometry(
      start, start + Vision::Game.GetTraceDirFromScreenPos(x, y, 1000), type2, &hit));
  EXPECT_TRUE(hit.detected);
  EXPECT_TRUE(hit.touchPoint.IsEqual(groundPoint, 0.05f)) << hit.touchPoint.x << " " << hit.touchPoint.y << " "
                                                          << hit.touchPoint.z;

  // Flat ground too; looking at the sky the ground is not visible and nothing is hit.
  Vision::World.SetFlatTerrain(2.0f);
  Frame();
  ASSERT_EQ(visible.size(), 1u);
  ASSERT_TRUE(Vision::CollisionToolkit.TraceLineStaticGeometry(start, start + centreDir, visible, &hit));
  EXPECT_NEAR(hit.touchPoint.z, 2.0f, 1e-3f);
  LookFrom(VisVector_cl(0, 0, 60), 0, -30);
  Frame();
  EXPECT_TRUE(visible.empty());
  EXPECT_FALSE(Vision::CollisionToolkit.TraceLineStaticGeometry(start, start + centreDir, visible, &hit));
  EXPECT_FALSE(hit.detected);
}

// The engine frame runs the pass before the highlight hook, which sees this frame's
// visibility and adds its outlines to the same list.
TEST_F(WorldPassTest, EngineFrameRunsThePassBeforeTheHighlightHook) {
  VisBaseEntity_cl* ahead = Boxed(VisVector_cl(50, 0, 0));
  struct Hook : IVisCallbackHandler_cl {
    VisBaseEntity_cl* entity = nullptr;
    bool sawBox = false, sawVisible = false;
    void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
      if (static_cast<VisRenderHookDataObject_cl*>(data)->m_iEntry != VRH_PRE_SCREENMASKS) return;
      sawBox = Vision::Renderer.GetDrawList().Find(entity, VIS_DRAW_ENTITY_BOX) != nullptr;
      sawVisible = entity->WasVisibleInAnyLastFrame();
      VisCompiledTechniqueProbe();
    }
    void VisCompiledTechniqueProbe() {
      VCompiledTechniquePtr t = new VCompiledTechnique();
      t->m_sName = "Probe";
      t->m_passes.resize(1);
      VisEntityCollection_cl one;
      one.Append(entity);
      VisRenderLoopHelper_cl::RenderEntityWithShaders(one, t);
    }
  } hook;
  hook.entity = ahead;
  VisionApp_cl app;
  app.m_videoConfig.m_iXRes = 1280;
  app.m_videoConfig.m_iYRes = 720;
  Vision::SetApplication(&app);
  ASSERT_TRUE(app.InitEngine());
  Vision::Callbacks.OnRenderHook.RegisterCallback(&hook);
  LookFrom(VisVector_cl(0, 0, 10), 0, 0);
  app.Run();
  Vision::Callbacks.OnRenderHook.DeregisterCallback(&hook);
  app.DeInitEngine();
  Vision::SetApplication(nullptr);
  EXPECT_TRUE(hook.sawBox);
  EXPECT_TRUE(hook.sawVisible);
  const VisDrawItem_t* outline = Vision::Renderer.GetDrawList().Find(ahead, VIS_DRAW_OUTLINE);
  ASSERT_NE(outline, nullptr);
  EXPECT_STREQ(outline->technique, "Probe");
  const float white[4] = {1, 1, 1, 1};
  ExpectColour(outline->colour, white);
}

// With a window the list is drawn under the GUI: the sea below the horizon, the
// entity's box in its nation's colour (shaded), the sky left clear.
// The engine started with a 320 x 240 window on a private display.
class WindowPassTest : public WorldPassTest {
 protected:
  void SetUp() override {
    WorldPassTest::SetUp();
    if (!XvfbDisplay::IsInstalled()) GTEST_SKIP() << "Xvfb is not installed: no window can be tested";
    display = std::make_unique<XvfbDisplay>(400, 300);
    ASSERT_TRUE(display->IsRunning()) << display->Error();
    app.m_videoConfig.m_iXRes = 320;
    app.m_videoConfig.m_iYRes = 240;
    ScopedEnv name("DISPLAY", display->Name().c_str());
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnv video("ENGINE_VIDEO", "gl");
    ASSERT_TRUE(app.InitEngine());
  }
  void TearDown() override {
    app.DeInitEngine();
    WorldPassTest::TearDown();
  }
  // One frame drawn and read back.
  VImage Render() {
    app.BeginRendering();
    app.RenderScene();
    app.EndRendering();
    app.UpdateScreen();
    VImage frame;
    EXPECT_TRUE(VGLDevice::GetInstance().ReadFrame(frame));
    return frame;
  }
  std::unique_ptr<XvfbDisplay> display;
  VisionApp_cl app;
};

TEST_F(WindowPassTest, AWindowShowsTheSeaAndTheEntityBoxInItsNationColour) {
  auto* ship = Boxed<NationProbeEntity>(VisVector_cl(40, 0, -5), R"(<model><bbox min="-5/-5/0" max="5/5/10"/></model>)");
  ship->m_iNation = 2;
  LookFrom(VisVector_cl(0, 0, 10), 0, 10);
  const VImage frame = Render();
  ASSERT_FALSE(frame.rgba.empty());
  auto rgb = [&](int x, int y) {
    const uint8_t* p = &frame.rgba[((size_t)y * frame.width + x) * 4];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  const std::vector<int> centre = rgb(160, 120), sea = rgb(20, 230), sky = rgb(20, 5);
  EXPECT_GT(centre[0], 2 * centre[1]) << "red nation box in the middle";
  EXPECT_GT(centre[0], 2 * centre[2]);
  EXPECT_GT(sea[2], sea[0]) << "blue sea below";
  EXPECT_EQ(sky, (std::vector<int>{0, 0, 0})) << "nothing drawn above the horizon";
}

// Lines are drawn over the world: the selection drag's box lies flat on the ground,
// at the ground's own depth, where the ground's triangles won the depth test along
// the edges that run across the view, and only the two running into it showed.
TEST_F(WindowPassTest, ABoxOfLinesOnTheGroundShowsAllFourEdges) {
  Vision::World.SetFlatTerrain(2.0f);
  LookFrom(VisVector_cl(0, 0, 10), 0, 30);
  const VisVector_cl corners[4] = {{20, -5, 2}, {20, 5, 2}, {30, 5, 2}, {30, -5, 2}};
  for (int i = 0; i < 4; ++i) {
    const VisVector_cl& a = corners[i];
    const VisVector_cl& b = corners[(i + 1) % 4];
    Vision::Message.DrawSingleLine(a.x, a.y, a.z, b.x, b.y, b.z, 0xffffffffu, 1.0f);
  }
  const VImage frame = Render();
  ASSERT_FALSE(frame.rgba.empty());
  // The near and the far edge each make a row of white; the sides a few pixels in
  // every row between them.
  int acrossRows = 0, sideRows = 0;
  for (int y = 0; y < frame.height; ++y) {
    int white = 0;
    for (int x = 0; x < frame.width; ++x) {
      const uint8_t* p = &frame.rgba[((size_t)y * frame.width + x) * 4];
      white += p[0] > 240 && p[1] > 240 && p[2] > 240;
    }
    acrossRows += white > 30;
    sideRows += white >= 2;
  }
  EXPECT_GE(acrossRows, 2) << "the near and the far edge";
  EXPECT_GT(sideRows, 10) << "the two sides";
}

// A hull whose triangles close its box shows as the box would, whichever way each
// triangle is wound (here every face's second triangle the wrong way round).
TEST_F(WindowPassTest, AClosedModelsTrianglesShowAsItsBoxWhateverTheirWinding) {
  auto* ship = Boxed<NationProbeEntity>(VisVector_cl(40, 0, -5), R"(<model><bbox min="-5/-5/0" max="5/5/10"/></model>)");
  ship->m_iNation = 2;
  // Its top and two sides in view, one of them turned from the light.
  LookFrom(VisVector_cl(0, -20, 10), 26.6f, 10);
  const VImage box = Render();
  ship->SetMesh(Model(R"(<model><bbox min="-5/-5/0" max="5/5/10"/>
    <vertex position="-5/-5/0"/><vertex position="5/-5/0"/><vertex position="-5/5/0"/><vertex position="5/5/0"/>
    <vertex position="-5/-5/10"/><vertex position="5/-5/10"/><vertex position="-5/5/10"/><vertex position="5/5/10"/>
    <surface name="hull">
      <triangle indices="0/2/6"/><triangle indices="0/4/6"/><triangle indices="1/5/7"/><triangle indices="1/3/7"/>
      <triangle indices="0/4/5"/><triangle indices="0/1/5"/><triangle indices="2/3/7"/><triangle indices="2/6/7"/>
      <triangle indices="0/1/3"/><triangle indices="0/2/3"/><triangle indices="4/6/7"/><triangle indices="4/5/7"/>
    </surface></model>)"));
  Frame();
  ASSERT_NE(Vision::Renderer.GetDrawList().Find(ship, VIS_DRAW_MESH), nullptr);
  const VImage triangles = Render();
  ASSERT_EQ(triangles.rgba.size(), box.rgba.size());
  size_t differing = 0, shown = 0;
  for (size_t i = 0; i < box.rgba.size(); i += 4) {
    if (box.rgba[i] > 2 * box.rgba[i + 2]) ++shown;  // the red box, not the blue sea
    for (int c = 0; c < 3; ++c)
      if (std::abs(box.rgba[i + c] - triangles.rgba[i + c]) > 8) {
        ++differing;
        break;
      }
  }
  EXPECT_GT(shown, 1000u);
  EXPECT_LT(differing, shown / 50) << "only the edges' rasterisation may differ";
}

// A skeleton shows as solid limbs as thick as half the model is wide, not as lines:
// off the bone's line but within the limb the nation's colour shows.
TEST_F(WindowPassTest, ASkeletonShowsAsSolidLimbs) {
  auto* soldier = Boxed<NationProbeEntity>(VisVector_cl(6, 0, 0), R"(<model><bbox min="-0.5/-0.5/0" max="0.5/0.5/2"/>
      <bone name="Root" position="0/0/0.2"/><bone name="Head" parent="Root" position="0/0/1.8"/></model>)");
  soldier->m_iNation = 2;
  LookFrom(VisVector_cl(0, 0, 1), 0, 0);
  const VImage frame = Render();
  ASSERT_FALSE(frame.rgba.empty());
  auto red = [&](int x, int y) {
    const uint8_t* p = &frame.rgba[((size_t)y * frame.width + x) * 4];
    return p[0] > 60 && p[0] > 2 * p[1] && p[0] > 2 * p[2];
  };
  // 160 / 6 pixels a unit at the soldier: the limb spans about 13 pixels across.
  for (int dx : {-4, 0, 4}) EXPECT_TRUE(red(160 + dx, 110)) << dx;
  EXPECT_FALSE(red(160 + 12, 110)) << "no wider than the limb";
}

// A fog volume, drawn through its surface shaders by a post-process: its own solid
// box gives way to fog in its colour, through which the sea still shows, thickest
// in its middle and fading out towards its rim.
TEST_F(WindowPassTest, AWindowShowsAnEntityDrawnWithSurfaceShadersAsTranslucentFogInItsFogColour) {
  VCompiledTechniquePtr fog = new VCompiledTechnique();
  fog->m_sName = "Fog";
  fog->m_passes.resize(1);
  const float red[4] = {1.0f, 0.0f, 0.0f, 0.8f};
  fog->m_passes[0].m_tables[VSS_PixelShader].Declare("FogColor", 1, red);
  fog->m_passes[0].m_bHasTable[VSS_PixelShader] = true;
  VisShaderSetPtr shaders = new VisShaderSet_cl();
  shaders->SetTechnique(0, fog);
  struct Hook : IVisCallbackHandler_cl {
    VisBaseEntity_cl* volume = nullptr;
    void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
      if (static_cast<VisRenderHookDataObject_cl*>(data)->m_iEntry != VRH_PRE_SCREENMASKS) return;
      VisDrawCallInfo_t list[1];
      const int n = volume->GetActiveShaderSet()->GetShaderAssignmentList(list, 1);
      VisRenderLoopHelper_cl::BeginEntityRendering();
      VisRenderLoopHelper_cl::RenderEntityWithSurfaceShaderList(volume, n, list);
      VisRenderLoopHelper_cl::EndEntityRendering();
    }
  } hook;
  hook.volume = Boxed(VisVector_cl(40, 0, 0), R"(<model><bbox min="-10/-10/0" max="10/10/4"/></model>)");
  hook.volume->SetShaderSet(shaders);
  LookFrom(VisVector_cl(0, 0, 10), 0, 10);
  Vision::Callbacks.OnRenderHook.RegisterCallback(&hook);
  const VImage frame = Render();
  Vision::Callbacks.OnRenderHook.DeregisterCallback(&hook);
  ASSERT_FALSE(frame.rgba.empty());
  EXPECT_EQ(Vision::Renderer.GetShaderDraws().Count(VIS_SHADER_ENTITY), 1);
  const VisDrawItem_t* item = Vision::Renderer.GetDrawList().Find(hook.volume, VIS_DRAW_FOG);
  ASSERT_NE(item, nullptr);
  EXPECT_FLOAT_EQ(item->colour[3], 0.8f);
  EXPECT_EQ(Vision::Renderer.GetDrawList().Find(hook.volume, VIS_DRAW_ENTITY_BOX), nullptr);

  auto at = [&](int x, int y) { return &frame.rgba[((size_t)y * frame.width + x) * 4]; };
  // The sea beside the bank, the bank's middle (where the camera looks) and a point
  // near its rim, on the line across its middle.
  const uint8_t* sea = at(20, 230);
  const uint8_t* middle = at(160, 120);
  EXPECT_GT(middle[0], 60) << "the fog's red";
  EXPECT_GT(middle[0], 2 * middle[1]);
  EXPECT_GT(middle[2], 15) << "the sea's blue shows through";
  EXPECT_LT(middle[0], 245) << "not an opaque slab";
  int rim = -1;
  for (int x = 319; x > 160 && rim < 0; --x)
    if (at(x, 120)[0] > sea[0] + 8) rim = x;
  ASSERT_GT(rim, 170) << "the bank reaches out to the side";
  const uint8_t* edge = at(rim - 3, 120);
  EXPECT_LT(edge[0], middle[0] - 40) << "fainter towards the rim";
}

class ShaderTest : public WorldPassTest {
 protected:
  void SetUp() override {
    WorldPassTest::SetUp();
    Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data");
    Vision::Shaders.UnloadAll();
  }
  void TearDown() override {
    Vision::Shaders.UnloadAll();
    WorldPassTest::TearDown();
  }
};

TEST_F(ShaderTest, TechniquesOfTheLibraryDrawOutlinesInTheirPassColour) {
  VShaderEffectLib* lib = Vision::Shaders.LoadShaderLibrary("shaders\\EntityHighlight.ShaderLib");
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(Vision::Shaders.LoadShaderLibrary("Shaders/entityhighlight.shaderlib"), lib) << "loaded once";

  VCompiledTechniquePtr highlight = Vision::Shaders.CreateTechnique("EntityHighlight");
  VCompiledTechniquePtr occlusion = Vision::Shaders.CreateTechnique("EntityOcclusionHighlight");
  ASSERT_TRUE(highlight && occlusion);
  ASSERT_EQ(highlight->GetShaderCount(), 1);
  EXPECT_TRUE(highlight->GetShader(0)->HasConstant("HighlightColor"));

  VisBaseEntity_cl* a = Boxed(VisVector_cl(50, 0, 0));
  VisBaseEntity_cl* b = Boxed(VisVector_cl(60, 10, 0));
  Frame();
  // The hover colour 0xC8FFFF64 reaches the shader as (1.0, 1.0, 0.392, 1.0).
  const float hover[4] = {1.0f, 1.0f, 100.0f / 255.0f, 1.0f};
  const float green[4] = {0.0f, 200.0f / 255.0f, 0.0f, 1.0f};
  ASSERT_TRUE(highlight->GetShader(0)->SetConstant("HighlightColor", hover));
  VisEntityCollection_cl one;
  one.Append(a);
  VisRenderLoopHelper_cl::RenderEntityWithShaders(one, highlight);
  ASSERT_TRUE(occlusion->GetShader(0)->SetConstant("HighlightColor", green));
  VisEntityCollection_cl other;
  other.Append(b);
  VisRenderLoopHelper_cl::RenderEntityWithShaders(other, occlusion);

  const VisDrawList_cl& list = Vision::Renderer.GetDrawList();
  ASSERT_EQ(list.Count(VIS_DRAW_OUTLINE), 2);
  const VisDrawItem_t* outline = list.Find(a, VIS_DRAW_OUTLINE);
  ASSERT_NE(outline, nullptr);
  ExpectColour(outline->colour, hover);
  EXPECT_STREQ(outline->technique, "EntityHighlight");
  EXPECT_TRUE(outline->position.IsEqual(VisVector_cl(50, 0, 0), 1e-5f));
  EXPECT_TRUE(outline->b.IsEqual(VisVector_cl(1, 2, 3), 1e-5f));
  ExpectColour(list.Find(b, VIS_DRAW_OUTLINE)->colour, green);
  // The name stays readable after the technique is gone.
  occlusion = nullptr;
  EXPECT_STREQ(list.Find(b, VIS_DRAW_OUTLINE)->technique, "EntityOcclusionHighlight");
}

TEST_F(ShaderTest, MissingOrFaultyLibraryGivesNoTechniqueAWarningAndNoOutline) {
  LogCapture log;
  EXPECT_EQ(Vision::Shaders.LoadShaderLibrary("shaders\\Missing.ShaderLib"), nullptr);
  EXPECT_TRUE(log.Contains("Shader library shaders\\Missing.ShaderLib not found"));
  EXPECT_EQ(Vision::Shaders.CreateTechnique("EntityHighlight"), nullptr);

  VisBaseEntity_cl* a = Boxed(VisVector_cl(50, 0, 0));
  Frame();
  const int before = (int)Vision::Renderer.GetDrawList().GetItems().size();
  VisEntityCollection_cl one;
  one.Append(a);
  VisRenderLoopHelper_cl::RenderEntityWithShaders(one, nullptr);
  EXPECT_EQ((int)Vision::Renderer.GetDrawList().GetItems().size(), before);

  // Faulty texts: nothing of them loads.
  const char* faulty[] = {
      "<shaderlib><technique><pass/></technique></shaderlib>",
      "<shaderlib><technique name=\"T\"/></shaderlib>",
      "<shaderlib><technique name=\"T\"><pass><constant name=\"C\" value=\"red\"/></pass></technique></shaderlib>",
      "<shaders/>",
      "<shaderlib><technique name=\"T\">",
  };
  const std::string dir = ::testing::TempDir() + "shaderlib_test";
  ASSERT_TRUE(VFileHelper::MkDirRecursive(dir.c_str()));
  for (const char* text : faulty) {
    const std::string file = dir + "/Faulty.ShaderLib";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
    log.Clear();
    EXPECT_EQ(Vision::Shaders.LoadShaderLibrary(file.c_str()), nullptr) << text;
    EXPECT_TRUE(log.Contains("not loaded")) << text;
  }
}

}  // namespace

// A model with triangles (a sail) is drawn as them, not as its box.
TEST_F(WorldPassTest, AModelWithTrianglesIsDrawnAsThem) {
  auto* cloth = Boxed<NationProbeEntity>(VisVector_cl(40, 0, -5), kSail);
  LookFrom(VisVector_cl(0, 0, 10), 0, 10);
  Frame();
  const VisDrawList_cl& list = Vision::Renderer.GetDrawList();
  ASSERT_NE(list.Find(cloth, VIS_DRAW_MESH), nullptr);
  EXPECT_EQ(list.Find(cloth, VIS_DRAW_ENTITY_BOX), nullptr);
}

// With a window the triangles are drawn where the model's deformers put them.
TEST_F(WindowPassTest, AWindowShowsAModelsTrianglesWhereItsDeformersPutThem) {
  auto* cloth = Boxed<NationProbeEntity>(VisVector_cl(40, 0, -5), kSail);
  cloth->m_iNation = 2;
  LookFrom(VisVector_cl(0, 0, 10), 0, 10);
  auto centre = [this]() {
    const VImage frame = Render();
    const uint8_t* p = &frame.rgba[((size_t)120 * frame.width + 160) * 4];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  const std::vector<int> upright = centre();
  EXPECT_GT(upright[0], 2 * upright[1]) << "the red sail in the middle";
  // Its deformer lays the sail down flat under the sea: the middle shows the sea.
  VSmartPtr<VisAnimConfig_cl> config = new VisAnimConfig_cl(cloth->GetMesh(), VANIMCFG_FLAG_CLOTH);
  VSmartPtr<VisVertexAnimResult_cl> folded = new VisVertexAnimResult_cl(4);
  const float flat[] = {0, -5, 0, 0, 5, 0, 10, -5, 0, 10, 5, 0};
  std::copy(std::begin(flat), std::end(flat), folded->GetDestinationPositions());
  folded->CountUpdate();
  config->SetVertexAnimResult(folded);
  cloth->SetAnimConfig(config);
  const std::vector<int> down = centre();
  EXPECT_GT(down[2], down[0]);
}
