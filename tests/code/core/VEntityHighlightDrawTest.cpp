// The highlighter's passes with the game's shader library and a placed camera: the
// world pass decides what is seen, the render hook adds the outlines to the draw
// list in each entity's colour.
#include "core/VEntityHighlightManager.h"

#include "Managers/FogOfWarManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/SaveGameManager.h"
#include "core/GameManager.h"
#include "core/RtsManager.h"
#include "entities/SoldierEntity.h"
#include "entities/UnitEntity.h"

#include "engine/Vision.h"
#include "engine/core/VisCallbacks.h"
#include "engine/core/VisVisibilityCollector.h"
#include "engine/render/VisRenderer.h"
#include "engine/render/VisWorldRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The top byte is alpha and is ignored. The low three bytes FF, FF and 64 are red, green and blue,
// so each outline drawn in this colour is expected at 1.0, 1.0 and 100/255 ≈ 0.392.
constexpr uint32_t kHover = 0xC8FFFF64u;

// Each test gets the game's data folder with its shader library, a 1280x720 video mode and the
// main render context with a known camera. TearDown undoes all of this because the context and
// renderer outlive the test.
class HighlightDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts from an empty world over flat ground at height 0. Entities placed with z =
    // 0 therefore stand on the ground.
    Vision::World.UnloadWorld();
    Vision::World.SetFlatTerrain(0.0f);
    Vision::File.RemoveAllDataDirectories();
    ASSERT_TRUE(Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data"));
    Vision::Shaders.UnloadAll();
    VVideoConfig cfg;
    cfg.m_iXRes = 1280;
    cfg.m_iYRes = 720;
    VVideo::Initialize(cfg);
    m_context = VisRenderContext_cl::GetMainRenderContext();
    m_context->Activate();
    // The context's own field of view and clip planes are saved here so TearDown can put them
    // back.
    m_context->GetFOV(m_fov[0], m_fov[1]);
    m_context->GetClipPlanes(m_clip[0], m_clip[1]);
    // A 90-degree view leaves 45 degrees to each side. A box at (50, -5) is in view because 5 <
    // 50. One at (10, 60) is beside the view because 60 > 10.
    m_context->SetFOV(90.0f, 0.0f);
    // The near plane at 1 and the far plane at 1000 keep every box in these tests, from 40 to 150
    // units ahead, inside the depth range.
    m_context->SetClipPlanes(1.0f, 1000.0f);
    // At head height, looking along x.
    m_context->SetCameraPosition(VisVector_cl(0, 0, 3));
    m_context->SetCameraRotation(VisMatrix3x3_cl());
    m_highlights = VEntityHighlightManager::GetInstance();
    // Both techniques must be found, or every outline check below would fail. The manager test
    // shows that without the library nothing is drawn at all.
    ASSERT_NE(m_highlights->GetHighlightTechnique(), nullptr) << "the game's shader library";
    ASSERT_NE(m_highlights->GetOcclusionTechnique(), nullptr);
  }
  void TearDown() override {
    // The manager is shut down before the entities are removed. After Shutdown no engine or game
    // callback reaches it, so removing entities below no longer reaches the highlighter.
    VEntityHighlightManager::Shutdown();
    Vision::Game.RemoveAllEntities();
    // Game singletons touched by units and nations are dropped so that no nation or session state
    // leaks into the next test.
    GameSessionManager::CleanInstance();
    GameManager::CleanInstance();
    SaveGameManagerProto::CleanInstance();
    FogOfWarManager::CleanInstance();
    Vision::World.UnloadWorld();
    Vision::Shaders.UnloadAll();
    // Outlines and visibility results from this test's frames are cleared so that draw-list counts
    // in the next test start from nothing.
    Vision::Renderer.GetDrawList().Clear();
    m_context->GetVisibilityCollector()->Clear();
    m_context->SetFOV(m_fov[0], m_fov[1]);
    m_context->SetClipPlanes(m_clip[0], m_clip[1]);
    m_context->SetCameraPosition(VisVector_cl(0, 0, 0));
    m_context->SetCameraRotation(VisMatrix3x3_cl());
    VVideo::DeInitialize();
    Vision::File.RemoveAllDataDirectories();
  }

  // The world pass, then the hook stage the highlights draw in.
  static void Frame() {
    // The world pass must run first. The hook stage below draws only entities the pass found on
    // screen, and chooses the occlusion technique for those it found hidden.
    VisWorldRenderer_cl::GetInstance().BuildFrame();
    VisRenderHookDataObject_cl data(&Vision::Callbacks.OnRenderHook, VRH_PRE_SCREENMASKS);
    Vision::Callbacks.OnRenderHook.TriggerCallbacks(&data);
  }

  // The box spans (-1, -1, 0) to (1, 1, 2) around the entity's position. At (50, -5, 0) it covers
  // x 49 to 51, y -6 to -4 and z 0 to 2, which reaches the camera's height of 3 only from below.
  static VisBaseEntity_cl* Boxed(const VisVector_cl& at) {
    VisBaseEntity_cl* e = Vision::Game.CreateEntity("VisBaseEntity_cl", at);
    auto* mesh = new VDynamicMesh("box.model");
    EXPECT_TRUE(mesh->LoadFromXml(R"(<model><bbox min="-1/-1/0" max="1/1/2"/></model>)"));
    e->SetMesh(mesh);
    return e;
  }

  // With soldiers = 2 and nation = 3, the parameter string reads
  // m_iNumSoldiers="2",m_iUnitWidth="2",m_iNation="3". Width and soldier count are always given
  // the same number.
  static UnitEntity* MakeUnit(const VisVector_cl& at, int nation, int soldiers = 2) {
    const std::string params = "m_iNumSoldiers=\"" + std::to_string(soldiers) + "\",m_iUnitWidth=\"" +
                               std::to_string(soldiers) + "\",m_iNation=\"" + std::to_string(nation) + "\"";
    auto* unit = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", at, nullptr, params.c_str()));
    EXPECT_NE(unit, nullptr);
    // Later tests index soldiers [0] and [1], so the default of two soldiers has to hold.
    EXPECT_EQ(unit->GetNumSoldiers(), soldiers);
    return unit;
  }

  // The wall used below is centred at (30, 0, 3) between the camera and units on the line y = 0 at
  // x = 60 and x = 80. The sight line to (60, 40) crosses x = 30 at y = 20, beyond the wall's
  // sides.
  static void AddWall(const VisVector_cl& centre, const VisVector_cl& size) {
    Vision::World.AddStaticGeometryInstance(new VisStaticGeometryInstance_cl(centre, size, VisMatrix3x3_cl()));
  }

  // The outlines drawn for the entity this frame.
  static std::vector<VisDrawItem_t> Outlines(const VisBaseEntity_cl* entity) {
    // Only outline items whose object is this entity are kept. Other draw-list items and other
    // entities' outlines are ignored.
    std::vector<VisDrawItem_t> out;
    for (const VisDrawItem_t& item : Vision::Renderer.GetDrawList().GetItems())
      if (item.kind == VIS_DRAW_OUTLINE && item.object == entity) out.push_back(item);
    return out;
  }

  // Exactly one outline, with that technique and the colour word's RGB.
  static void ExpectOutline(const VisBaseEntity_cl* entity, const char* technique, float r, float g, float b,
                            const char* what) {
    const std::vector<VisDrawItem_t> items = Outlines(entity);
    // A failing ASSERT here returns only from this helper, so the calling test carries on. The
    // message names which case failed.
    ASSERT_EQ(items.size(), 1u) << what;
    EXPECT_STREQ(items[0].technique, technique) << what;
    EXPECT_NEAR(items[0].colour[0], r, 1e-3f) << what;
    EXPECT_NEAR(items[0].colour[1], g, 1e-3f) << what;
    EXPECT_NEAR(items[0].colour[2], b, 1e-3f) << what;
    // Alpha is always 1.0 because the colour word's top byte is dropped.
    EXPECT_FLOAT_EQ(items[0].colour[3], 1.0f) << what;
  }

  VisRenderContext_cl* m_context = nullptr;
  VEntityHighlightManager* m_highlights = nullptr;
  float m_fov[2] = {0, 0}, m_clip[2] = {0, 0};
};

TEST_F(HighlightDrawTest, VisibleHighlightMembersAreOutlinedInTheirOwnColours) {
  VisBaseEntity_cl* hovered = Boxed(VisVector_cl(50, -5, 0));
  VisBaseEntity_cl* town = Boxed(VisVector_cl(50, 5, 0));
  VisBaseEntity_cl* behindCamera = Boxed(VisVector_cl(-50, 0, 0));
  // The box at (10, 60) is 60 to the side but only 10 ahead, so it lies outside the 45-degree
  // half-angle of the first camera.
  VisBaseEntity_cl* beside = Boxed(VisVector_cl(10, 60, 0));
  m_highlights->AddHighlight(hovered, kHover);
  m_highlights->AddHighlight(town, 0xFF336699u);
  m_highlights->AddHighlight(behindCamera, kHover);
  m_highlights->AddHighlight(beside, kHover);
  Frame();

  ExpectOutline(hovered, "EntityHighlight", 1.0f, 1.0f, 0.392f, "the hover colour");
  // 0xFF336699 maps to 0x33/255, 0x66/255 and 0x99/255. The colour comes per entity, not from one
  // shared hover colour.
  ExpectOutline(town, "EntityHighlight", 0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, "a colour of its own");
  EXPECT_TRUE(Outlines(behindCamera).empty());
  EXPECT_TRUE(Outlines(beside).empty());
  // Being off screen only skips drawing. The entity keeps its place in the highlight set and is
  // drawn again once in view.
  EXPECT_TRUE(m_highlights->IsHighlighted(behindCamera)) << "out of view is not out of the set";
  // The outline sits on the entity's box.
  const VisDrawItem_t outline = Outlines(hovered)[0];
  EXPECT_TRUE(outline.position.IsEqual(VisVector_cl(50, -5, 0), 1e-5f));
  // The outline's b vector is the box's maximum corner, (1, 1, 2), from the model's bbox.
  EXPECT_TRUE(outline.b.IsEqual(VisVector_cl(1, 1, 2), 1e-5f));

  // The next frame follows the set and the camera.
  m_highlights->RemoveHighlight(town);
  // The camera moves to x = 100 and turns 180 degrees to look back along -x. The box at (-50, 0)
  // is then 150 ahead, and the one at (10, 60) is 90 ahead and 60 aside, so both are inside.
  m_context->SetCameraPosition(VisVector_cl(100, 0, 3));
  m_context->SetCameraRotation([] {
    VisMatrix3x3_cl back;
    back.SetEulerAngles(180, 0, 0);
    return back;
  }());
  Frame();
  EXPECT_TRUE(Outlines(town).empty());
  EXPECT_EQ(Outlines(hovered).size(), 1u);
  EXPECT_EQ(Outlines(behindCamera).size(), 1u) << "in view now";
  EXPECT_EQ(Outlines(beside).size(), 1u) << "in view now";
  // Three outlines are expected: hovered, behindCamera and beside. Town was removed from the set
  // before this frame, so nothing of it is left from the previous one.
  EXPECT_EQ(Vision::Renderer.GetDrawList().Count(VIS_DRAW_OUTLINE), 3);
}

TEST_F(HighlightDrawTest, RegisteredSoldiersAreOutlinedWhileAUnitHighlightIsActive) {
  VisBaseEntity_cl* first = Boxed(VisVector_cl(40, -3, 0));
  VisBaseEntity_cl* second = Boxed(VisVector_cl(40, 3, 0));
  VisBaseEntity_cl* away = Boxed(VisVector_cl(-40, 0, 0));
  // 0xC800C800 gives green 200/255 ≈ 0.784, and 0xC80000C8 gives the same value in blue. The third
  // box, at x = -40, is behind the camera.
  m_highlights->AddUnitHighlight(first, 0xC800C800u);
  m_highlights->AddUnitHighlight(second, 0xC80000C8u);
  m_highlights->AddUnitHighlight(away, 0xC800C800u);
  Frame();
  ExpectOutline(first, "EntityHighlight", 0.0f, 0.784f, 0.0f, "active");
  ExpectOutline(second, "EntityHighlight", 0.0f, 0.0f, 0.784f, "active");
  EXPECT_TRUE(Outlines(away).empty()) << "off screen";

  // Switched off but registered: drawn as long as another soldier's highlight is on.
  m_highlights->RemoveUnitHighlight(second);
  // The second soldier is switched off but stays registered. It is still drawn in its colour
  // because the first soldier's unit highlight is on.
  Frame();
  EXPECT_EQ(Outlines(first).size(), 1u);
  ExpectOutline(second, "EntityHighlight", 0.0f, 0.0f, 0.784f, "registered, switched off");

  // None active: nothing drawn, though both stay registered.
  m_highlights->ClearUnitHighlights();
  // After ClearUnitHighlights no unit highlight is on, so no registered soldier is drawn. The
  // count of three includes the off-screen box.
  Frame();
  EXPECT_EQ(Vision::Renderer.GetDrawList().Count(VIS_DRAW_OUTLINE), 0);
  EXPECT_EQ(m_highlights->GetRegisteredUnitCount(), 3);
  m_highlights->AddUnitHighlight(second, 0xC80000C8u);
  // Switching one soldier back on brings every registered soldier on screen back, including the
  // first, which is still switched off.
  Frame();
  EXPECT_EQ(Outlines(first).size(), 1u);
  EXPECT_EQ(Outlines(second).size(), 1u);
}

// Soldiers of units register for the occlusion pass in their nation's colour: green
// for the player's, blue for others. Only those on screen that the world pass found
// hidden are drawn, with the occlusion technique.
TEST_F(HighlightDrawTest, SoldiersHiddenBehindAWallButOnScreenShowThroughInTheirOcclusionColour) {
  AddWall(VisVector_cl(30, 0, 3), VisVector_cl(2, 12, 6));
  // Player + 2 is used only as a nation that differs from the player's, to get the other-nation
  // colour.
  const int player = RtsManager::GlobalManager().GetPlayerNation();
  UnitEntity* ownHidden = MakeUnit(VisVector_cl(60, 0, 0), player);
  UnitEntity* otherHidden = MakeUnit(VisVector_cl(80, 0, 0), player + 2);
  UnitEntity* ownInSight = MakeUnit(VisVector_cl(60, 40, 0), player);
  UnitEntity* ownBehindCamera = MakeUnit(VisVector_cl(-60, 0, 0), player);
  UnitEntity* ownBesideTheView = MakeUnit(VisVector_cl(10, 60, 0), player);
  Frame();

  for (SoldierEntity* s : ownHidden->GetSoldiers()) {
    // The world pass itself must mark each soldier behind the wall as hidden. The occlusion
    // outline depends on that result, not on the wall's position.
    EXPECT_FALSE(m_context->GetVisibilityCollector()->IsEntityVisible(s));
    ExpectOutline(s, "EntityOcclusionHighlight", 0.0f, 0.784f, 0.0f, "the player's nation, hidden");
  }
  for (SoldierEntity* s : otherHidden->GetSoldiers())
    ExpectOutline(s, "EntityOcclusionHighlight", 0.0f, 0.0f, 0.784f, "another nation, hidden");
  for (UnitEntity* unit : {ownInSight, ownBehindCamera, ownBesideTheView})
    for (SoldierEntity* s : unit->GetSoldiers()) EXPECT_TRUE(Outlines(s).empty()) << unit->GetPosition().x;

  // A hidden soldier that is highlighted too keeps its highlight colour; a hidden
  // soldier with its unit highlight on shows only through the wall.
  SoldierEntity* hovered = ownHidden->GetSoldiers()[0];
  SoldierEntity* selected = ownHidden->GetSoldiers()[1];
  m_highlights->AddHighlight(hovered, kHover);
  // Both soldiers belong to the hidden unit. One gets a hover highlight and the other a unit
  // highlight, to show that the hidden state picks the technique.
  m_highlights->AddUnitHighlight(selected, 0xC800C800u);
  SoldierEntity* selectedInSight = ownInSight->GetSoldiers()[0];
  // 0xC8FF0000 is red 1.0, which sets this in-sight selection apart from the green occlusion
  // colour.
  m_highlights->AddUnitHighlight(selectedInSight, 0xC8FF0000u);
  Frame();
  // Hidden wins for the technique and the highlight wins for the colour: the occlusion technique
  // draws in the hover colour 1.0, 1.0, 0.392.
  ExpectOutline(hovered, "EntityOcclusionHighlight", 1.0f, 1.0f, 0.392f, "hidden and highlighted");
  ExpectOutline(selected, "EntityOcclusionHighlight", 0.0f, 0.784f, 0.0f, "hidden and selected");
  // An on-screen, visible soldier with its unit highlight on uses the ordinary technique in its
  // own red.
  ExpectOutline(selectedInSight, "EntityHighlight", 1.0f, 0.0f, 0.0f, "selected in sight");

  // Once the wall is out of the way nothing is hidden.
  Vision::World.RemoveAllStaticGeometry();
  Frame();
  // With the wall removed the world pass finds no one hidden, so only the three highlighted
  // soldiers remain. Each uses the ordinary technique.
  EXPECT_EQ(Vision::Renderer.GetDrawList().Count(VIS_DRAW_OUTLINE), 3) << "the two selected and the hovered";
  for (const VisDrawItem_t& item : Vision::Renderer.GetDrawList().GetItems())
    if (item.kind == VIS_DRAW_OUTLINE) {
      EXPECT_STREQ(item.technique, "EntityHighlight");
    }
}

// Each hidden entity shows in its own colour, whatever is drawn first in the pass:
// a highlighted one in its highlight colour, the others in their occlusion colours.
TEST_F(HighlightDrawTest, EachHiddenEntityShowsThroughInItsOwnColourWhateverIsDrawnFirst) {
  // The three boxes at x = 60 and y = -3, 0 and 3 all stand behind the same wall as in the
  // previous test.
  AddWall(VisVector_cl(30, 0, 3), VisVector_cl(2, 12, 6));
  VisBaseEntity_cl* hovered = Boxed(VisVector_cl(60, -3, 0));
  VisBaseEntity_cl* plain = Boxed(VisVector_cl(60, 0, 0));
  VisBaseEntity_cl* marked = Boxed(VisVector_cl(60, 3, 0));
  // Every box gets an occlusion colour, and two also get a highlight colour. The highlight colour
  // must win only for its own entity, whichever is drawn first.
  m_highlights->AddOcclusionHighlight(hovered, 0xC80000C8u);
  m_highlights->AddOcclusionHighlight(plain, 0xC800C800u);
  m_highlights->AddOcclusionHighlight(marked, 0xC80000C8u);
  m_highlights->AddHighlight(hovered, kHover);
  m_highlights->AddHighlight(marked, 0xC8FF0000u);
  Frame();
  ExpectOutline(hovered, "EntityOcclusionHighlight", 1.0f, 1.0f, 0.392f, "first drawn, highlighted");
  ExpectOutline(plain, "EntityOcclusionHighlight", 0.0f, 0.784f, 0.0f, "not highlighted");
  ExpectOutline(marked, "EntityOcclusionHighlight", 1.0f, 0.0f, 0.0f, "highlighted, drawn later");

  m_highlights->RemoveHighlight(hovered);
  Frame();
  // Once its highlight is removed, the first box falls back to its own occlusion colour
  // 0xC80000C8, blue 0.784. It does not keep the colour used earlier in the pass.
  ExpectOutline(hovered, "EntityOcclusionHighlight", 0.0f, 0.0f, 0.784f, "first drawn, no longer highlighted");
  ExpectOutline(marked, "EntityOcclusionHighlight", 1.0f, 0.0f, 0.0f, "still highlighted");
}

}  // namespace
