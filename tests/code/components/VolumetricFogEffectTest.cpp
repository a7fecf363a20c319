// Volumetric fog: the fog volumes' list and its growth, a scene's volumes and its
// effect on the main renderer node, one draw per listed volume each frame with its
// surface-shader list, and the saved forms.
#include "Managers/VolumetricFogManager.h"
#include "components/VolumetricFogEffect.h"
#include "entities/FogEntity.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ScratchScriptFixture.h"

#include "engine/Vision.h"
#include "engine/render/IVRendererNode.h"
#include "engine/render/VisRenderer.h"
#include "engine/render/VisWorldRenderer.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using archive_test::ByteWriter;

// Each test gets a fresh renderer node in slot 0 and a data directory holding the fog scene and
// models.
class VolumetricFogTest : public ScratchScriptFixture {
 protected:
  VolumetricFogTest() : ScratchScriptFixture("volumetric_fog_") {}
  void SetUp() override {
    ScratchScriptFixture::SetUp();
    // If the base fixture failed fatally, the rest of setup is skipped rather than run on a broken
    // fixture.
    if (HasFatalFailure()) return;
    Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data");
    // Shaders are unloaded so none loaded by an earlier test carries into this one.
    Vision::Shaders.UnloadAll();
    node = new IVRendererNode();
    Vision::Renderer.SetRendererNode(0, node);
  }
  // Undoes everything the tests touch beyond the entities, so the next test starts with no world,
  // renderer nodes, recorded draws, fog list or loaded shaders.
  void ReleaseAfterEntities() override {
    Vision::World.UnloadWorld();
    Vision::Renderer.DeleteRendererNodes();
    Vision::Renderer.GetShaderDraws().Clear();
    VolumetricFogManager::CleanInstance();
    Vision::Shaders.UnloadAll();
  }

  // The entities drawn in one frame of the node, in order.
  std::vector<const VisShaderDraw_t*> Frame() {
    // Recorded draws are cleared first so only this frame's draws are returned; the kind filter
    // then keeps entity draws only.
    Vision::Renderer.GetShaderDraws().Clear();
    node->RenderContexts();
    std::vector<const VisShaderDraw_t*> out;
    for (const VisShaderDraw_t& d : Vision::Renderer.GetShaderDraws().GetDraws())
      if (d.kind == VIS_SHADER_ENTITY) out.push_back(&d);
    return out;
  }
  static FogEntity* Fog(const char* key) { return static_cast<FogEntity*>(Vision::Game.SearchEntity(key)); }

  IVRendererNode* node = nullptr;
};

TEST_F(VolumetricFogTest, EveryListedVolumeIsDrawnOnceAFrameWithItsShaderList) {
  ASSERT_TRUE(VSceneLoader().LoadScene("scenes\\fogtest\\FogTest.vscene"));
  auto* effect = node->Components<VolumetricFogEffect>();
  ASSERT_NE(effect, nullptr);
  EXPECT_TRUE(effect->IsInitialized());
  EXPECT_FLOAT_EQ(effect->GetTargetContext()->GetPriority(), 1.0e7f);
  EXPECT_EQ(effect->GetBufferUsageFlags(), 2);
  FogEntity* marsh = Fog("FogMarsh");
  FogEntity* hollow = Fog("FogHollow");
  ASSERT_TRUE(marsh && hollow);
  VolumetricFogManager* fogs = VolumetricFogManager::GetInstance();
  ASSERT_EQ(fogs->GetFogEntities().GetNumEntries(), 2);
  EXPECT_FALSE(marsh->GetFlag());
  // A volume without a model has no shaders and is left out of the drawing.
  FogEntity* bare = fogs->AddFog("", VisVector_cl(0, 0, 0), VisVector_cl(30, 0, 0));
  EXPECT_NEAR(bare->GetOrientation().x, 30.0f, 1e-4f);
  // Adding an already listed volume again keeps the count at 3.
  fogs->AddFog(bare);
  EXPECT_EQ(fogs->GetFogEntities().GetNumEntries(), 3) << "listed once";

  // Two frames show that draws don't pile up between frames. Each frame gets exactly two draws:
  // the bare volume is listed but has no model, so it is left out.
  for (int frame = 0; frame < 2; ++frame) {
    const std::vector<const VisShaderDraw_t*> drawn = Frame();
    ASSERT_EQ(drawn.size(), 2u) << frame;
    EXPECT_EQ(drawn[0]->entity, marsh);
    EXPECT_EQ(drawn[1]->entity, hollow);
    EXPECT_EQ(drawn[0]->context, effect->GetTargetContext());
    ASSERT_EQ(drawn[0]->surfaceShaders.size(), 1u);
    EXPECT_EQ(drawn[0]->surfaceShaders[0], std::make_pair(0, std::string("FogVolume")));
  }
  // The model's parameter string reached the fog's constants.
  float colour[4];
  VisDrawCallInfo_t info[1];
  ASSERT_EQ(marsh->GetActiveShaderSet()->GetShaderAssignmentList(info, 1), 1);
  ASSERT_TRUE(info[0].technique->GetShader(0)->GetConstantTable(VSS_PixelShader)->GetRegisters("FogColor", colour));
  // 0.65 is the red channel the model's parameter string sets; the next test expects the same
  // value in the drawn bank.
  EXPECT_FLOAT_EQ(colour[0], 0.65f);

  // Removed before the next frame: no longer drawn. Switched off: nothing is.
  marsh->Remove();
  Vision::Game.FreeRemovedEntities();
  // Freeing the entity takes it off the list (3 to 2). The bare volume stays listed but undrawn,
  // so only hollow is drawn.
  EXPECT_EQ(fogs->GetFogEntities().GetNumEntries(), 2);
  const std::vector<const VisShaderDraw_t*> drawn = Frame();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0]->entity, hollow);
  effect->SetActive(false);
  // An inactive effect draws no volumes at all, even though two remain listed.
  EXPECT_TRUE(Frame().empty());
}

// What the world pass draws of the scene's banks: translucent fog in the colour and
// density the model gives them, not the solid boxes of their models.
TEST_F(VolumetricFogTest, TheBanksAreDrawnAsTranslucentFogNotAsSolidBoxes) {
  ASSERT_TRUE(VSceneLoader().LoadScene("scenes\\fogtest\\FogTest.vscene"));
  // The main camera above and behind both banks, looking down on them.
  struct Camera {
    VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
    VisVector_cl position = context->GetCameraPosition();
    VisMatrix3x3_cl rotation = context->GetCameraRotation();
    float fov[2] = {0, 0}, clip[2] = {0, 0};
    Camera() {
      context->GetFOV(fov[0], fov[1]);
      context->GetClipPlanes(clip[0], clip[1]);
    }
    ~Camera() {
      context->SetCameraPosition(position);
      context->SetCameraRotation(rotation);
      context->SetFOV(fov[0], fov[1]);
      context->SetClipPlanes(clip[0], clip[1]);
      Vision::Renderer.GetDrawList().Clear();
    }
  } camera;
  VisMatrix3x3_cl down;
  down.SetEulerAngles(0.0f, 30.0f, 0.0f);
  camera.context->SetCameraPosition(VisVector_cl(-80, 5, 40));
  camera.context->SetCameraRotation(down);
  camera.context->SetFOV(90.0f, 0.0f);
  camera.context->SetClipPlanes(1.0f, 1000.0f);

  VisWorldRenderer_cl& world = VisWorldRenderer_cl::GetInstance();
  // The order matters: the world frame is built first, then the node renders its contexts where
  // the fog effect draws, then shader-drawn volumes are added to the draw list.
  world.BuildFrame(camera.context);
  node->RenderContexts();
  world.AddShaderDrawnVolumes();
  const VisDrawList_cl& list = Vision::Renderer.GetDrawList();
  for (const char* key : {"FogMarsh", "FogHollow"}) {
    FogEntity* fog = Fog(key);
    ASSERT_NE(fog, nullptr) << key;
    EXPECT_TRUE(fog->WasVisibleInAnyLastFrame()) << key;
    EXPECT_EQ(list.Find(fog, VIS_DRAW_ENTITY_BOX), nullptr) << key;
    EXPECT_EQ(list.Find(fog, VIS_DRAW_MESH), nullptr) << key;
    const VisDrawItem_t* bank = list.Find(fog, VIS_DRAW_FOG);
    ASSERT_NE(bank, nullptr) << key;
    // The first three values are the model's colour and the fourth is the density. Each bank must
    // appear as a fog item with these values and never as an entity box or a mesh.
    const float expected[4] = {0.65f, 0.7f, 0.75f, 0.5f};
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(bank->colour[c], expected[c], 1e-4f) << key << " channel " << c;
    // Each bank's extent along x is 20 units.
    EXPECT_NEAR(bank->b.x - bank->a.x, 20.0f, 1e-4f) << key;
  }
  EXPECT_EQ(list.Count(VIS_DRAW_FOG), 2);
}

// Growth is checked against the larger of a quarter of the capacity and 32. Capacity 1 grows to
// 1+max(0,32)=33 at the second fog, then to 33+max(8,32)=65 at the 34th, then to 65+max(16,32)=97
// at the 66th.
TEST_F(VolumetricFogTest, TheListGrowsByTheLargerOfAQuarterAndThirtyTwo) {
  VolumetricFogManager* fogs = VolumetricFogManager::GetInstance();
  EXPECT_EQ(fogs->GetFogEntities().GetCapacity(), 1);
  const std::map<int, int> capacityAfter = {{1, 1}, {2, 33}, {33, 33}, {34, 65}, {65, 65}, {66, 97}};
  for (int n = 1; n <= 66; ++n) {
    FogEntity* fog = fogs->AddFog("", VisVector_cl((float)n, 0, 0), VisVector_cl(0, 0, 0));
    ASSERT_NE(fog, nullptr);
    auto it = capacityAfter.find(n);
    if (it != capacityAfter.end()) {
      EXPECT_EQ(fogs->GetFogEntities().GetCapacity(), it->second) << n;
    }
  }
  EXPECT_EQ(fogs->GetFogEntities().GetNumEntries(), 66);
  FogEntity* first = static_cast<FogEntity*>(fogs->GetFogEntities().GetEntry(0));
  // Removing the same fog twice removes it only once: 66 becomes 65.
  fogs->RemoveFog(first);
  fogs->RemoveFog(first);
  EXPECT_EQ(fogs->GetFogEntities().GetNumEntries(), 65);
}

TEST_F(VolumetricFogTest, SavedFormsRoundTripAndRejoinNodeAndList) {
  auto* effect = new VolumetricFogEffect(node);
  ASSERT_TRUE(node->AddComponent(effect));
  effect->InitializePostProcessor();
  auto* fresh = new VolumetricFogEffect();
  archive_test::Bytes bytes;
  ASSERT_TRUE(archive_test::RoundTripSerialize(*effect, *fresh, &bytes));
  // The payload is a byte followed by a 32-bit node index: 0 here, and -1 when saved without a
  // node (below).
  EXPECT_EQ(bytes, ByteWriter().U8(1).I32(0).Get());
  EXPECT_EQ(fresh->GetOwnerNode(), node);
  EXPECT_TRUE(fresh->IsInitialized());
  // The loaded effect rejoined the node and added a second context, and disposing it takes that
  // context away again.
  EXPECT_EQ(node->GetContextContainer().GetLength(), 2);
  fresh->DisposeObject();
  EXPECT_EQ(node->GetContextContainer().GetLength(), 1) << "its context left with it";
  // Saved without a node, it loads joining none and making no context.
  VolumetricFogEffect loose, looseAgain;
  ASSERT_TRUE(archive_test::RoundTripSerialize(loose, looseAgain, &bytes));
  EXPECT_EQ(bytes, ByteWriter().U8(1).I32(-1).Get());
  EXPECT_EQ(looseAgain.GetOwnerNode(), nullptr);
  EXPECT_FALSE(looseAgain.IsInitialized());
  EXPECT_EQ(looseAgain.GetTargetContext(), nullptr);

  // A fog volume saves the engine entity's data and is listed again when loaded.
  FogEntity* original = VolumetricFogManager::GetInstance()->AddFog("models\\fog\\FogVolume.model", VisVector_cl(3, 4, 0),
                                                                    VisVector_cl(0, 0, 0));
  // Cleaning the manager empties the list, so the only listed fog afterwards is the one the load
  // registers.
  VolumetricFogManager::CleanInstance();
  auto* loaded = static_cast<FogEntity*>(VType::CreateObject("FogEntity"));
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(archive_test::RoundTripSerialize(*original, *loaded));
  EXPECT_TRUE(VolumetricFogManager::GetInstance()->GetFogEntities().Contains(loaded));
  EXPECT_FALSE(VolumetricFogManager::GetInstance()->GetFogEntities().Contains(original));
}

TEST_F(VolumetricFogTest, TheTypeFactoryKnowsTheEffectByItsDisplayName) {
  const VType* type = VType::FindType("VolumetricFogEffect");
  ASSERT_NE(type, nullptr);
  EXPECT_STREQ(type->GetDisplayName(), "Volumetric Fog");
  VTypedObject* effect = VType::CreateObject("VolumetricFogEffect");
  ASSERT_NE(effect, nullptr);
  EXPECT_TRUE(effect->IsOfType(VPostProcessingBaseComponent::GetClassTypeId()));
  delete effect;
  VisBaseEntity_cl* fog = Vision::Game.CreateEntity("FogEntity", VisVector_cl(0, 0, 0));
  ASSERT_NE(fog, nullptr);
  // Creating a FogEntity through the game alone puts it on the fog list.
  EXPECT_TRUE(VolumetricFogManager::GetInstance()->GetFogEntities().Contains(fog));
}

}  // namespace
