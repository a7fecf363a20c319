// The fog of war on the main renderer node: the manager's tracked set and switch,
// one frame's constants and draws, the reveal entries' cap, the mask's divider and
// the saved form of the post-process.
#include "code/entities/SoldierFixture.h"

#include "components/PostProcess_FogOfWar.h"
#include "core/BaseEntity.h"
#include "support/ArchiveRoundTrip.h"
#include "support/LogCapture.h"

#include "engine/render/IVRendererNode.h"
#include "engine/render/VScratchTexturePool.h"
#include "engine/render/VisRenderer.h"

#include <cmath>

namespace {

using archive_test::ByteWriter;

// A 1280x720 video mode gives the default quarter-size mask of 320x180. The data directory makes
// the bundled FogOfWar shader library findable. Unloading the shaders makes each test load them
// fresh, so a library written by the test takes effect. The node is installed as renderer node 0,
// which the manager singleton looks up.
class FogOfWarTest : public SoldierFixture {
 protected:
  void SetUp() override {
    SoldierFixture::SetUp();
    if (HasFatalFailure()) return;
    VVideoConfig video;
    video.m_iXRes = 1280;
    video.m_iYRes = 720;
    VVideo::Initialize(video);
    Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data");
    Vision::Shaders.UnloadAll();
    node = new IVRendererNode();
    Vision::Renderer.SetRendererNode(0, node);
    fog = FogOfWarManager::GetInstance();
  }
  // The renderer nodes go first, and the recorded draws, scratch textures and shaders are dropped
  // before the video is shut down, so nothing from one test is still recorded or cached in the
  // next.
  void TearDown() override {
    Vision::Renderer.DeleteRendererNodes();
    Vision::Renderer.GetShaderDraws().Clear();
    Vision::ScratchTexturePool.PurgeUnused();
    Vision::Shaders.UnloadAll();
    VVideo::DeInitialize();
    SoldierFixture::TearDown();
  }

  // The engine's frame for the node: its contexts run, each recording its draws.
  void Frame() {
    // Clearing the recorded draws first leaves only this frame's draws for the checks that follow.
    Vision::Renderer.GetShaderDraws().Clear();
    node->RenderContexts();
  }
  // The post-process lives as a component on the node and stays null until the manager is first
  // enabled.
  PostProcess_FogOfWar* PostProcess() const { return node->Components<PostProcess_FogOfWar>(); }
  // Returns a pointer to the four floats per register of the named constant, starting at its first
  // register, or null if the stage has no table or no such constant. The pointer reads live
  // register data, so a later frame's values show through it.
  static const float* Registers(const VCompiledShaderPass* pass, VShaderStage_e stage, const char* name) {
    const VShaderConstantTable* table = pass->GetConstantTable(stage);
    const VShaderConstantTable::Entry* e = table ? table->Find(name) : nullptr;
    return e ? table->GetRegisterData() + 4 * e->firstRegister : nullptr;
  }
  // Asserts a non-null pointer first, then compares only as many leading components as are listed,
  // within 1e-5.
  static void ExpectVec(const float* got, std::initializer_list<float> want) {
    ASSERT_NE(got, nullptr);
    int i = 0;
    for (float w : want) EXPECT_NEAR(got[i++], w, 1e-5f) << "component " << i - 1;
  }
  // A positive view range asks MakeSoldier for a stats record and sets its view range; zero leaves
  // the soldier without stats. Every soldier made here is tracked by the fog.
  SoldierEntity* Soldier(const VisVector_cl& at, float viewRange) {
    SoldierEntity* s = MakeSoldier(at, false, viewRange > 0.0f);
    if (viewRange > 0.0f) s->GetStats()->m_CombatSkills.m_fViewRange = viewRange;
    fog->AddTrackedEntity(s);
    return s;
  }

  IVRendererNode* node = nullptr;
  FogOfWarManager* fog = nullptr;
};

TEST_F(FogOfWarTest, AFrameWritesTheRevealEntriesAndDrawsTheMaskThenTheScene) {
  // These values are stored before any post-process exists, and the post-process made on enabling
  // starts with them.
  fog->SetParameters(3.0f, 0.7f);  // before the post-process exists: it starts with them
  fog->SetEnabled(true);
  PostProcess_FogOfWar* pp = PostProcess();
  ASSERT_NE(pp, nullptr);
  EXPECT_FLOAT_EQ(pp->GetPower(), 3.0f);
  EXPECT_FLOAT_EQ(pp->GetVisibility(), 0.7f);
  ASSERT_NE(pp->GetTechnique(), nullptr);
  EXPECT_FLOAT_EQ(pp->GetTargetContext()->GetPriority(), 99999904.0f);
  EXPECT_EQ(pp->GetTargetContext()->GetRenderTarget(0), node->GetFinalColorTarget());
  EXPECT_EQ(pp->GetNumSourceTextures(), 3);

  Soldier(VisVector_cl(5, 6, 2), 12.0f);
  Soldier(VisVector_cl(1, 2, 3), 0.0f);  // no stats record
  auto* plain = static_cast<BaseEntity*>(Vision::Game.CreateEntity("BaseEntity", VisVector_cl(-4, 8, 0)));
  fog->AddTrackedEntity(plain);
  Frame();

  const VCompiledShaderPass* mask = pp->GetTechnique()->GetShader(0);
  const VCompiledShaderPass* scene = pp->GetTechnique()->GetShader(1);
  // The mask pass works at 320x180, a quarter of the 1280x720 screen, while the scene pass works
  // at full size.
  ExpectVec(Registers(mask, VSS_VertexShader, "InvTexSize"), {1.0f / 320, 1.0f / 180, 0, 0});
  ExpectVec(Registers(scene, VSS_VertexShader, "InvTexSize"), {1.0f / 1280, 1.0f / 720, 0, 0});
  const float* entries = Registers(mask, VSS_PixelShader, "vEffectPos");
  // Each reveal entry is x, y, radius, 1. The soldier with view range 12 gets 12, while the
  // soldier without stats and the plain entity both get 10.
  ExpectVec(entries, {5, 6, 12, 1});
  ExpectVec(entries + 4, {1, 2, 10, 1});
  ExpectVec(entries + 8, {-4, 8, 10, 1});
  // The parameters hold power, visibility and the entry count, which is 3 here and matches the
  // three registers written.
  ExpectVec(Registers(mask, VSS_PixelShader, "fParameters"), {3.0f, 0.7f, 3.0f, 0.0f});
  EXPECT_EQ(mask->GetConstantTable(VSS_PixelShader)->GetWrites().front().registerCount, 3);

  const VisShaderDrawList_cl& draws = Vision::Renderer.GetShaderDraws();
  const std::vector<VisShaderDraw_t>& all = draws.GetDraws();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].kind, VIS_SHADER_CLEAR);
  EXPECT_EQ(all[0].context, pp->GetMaskContext());
  // The mask is cleared to white with zero alpha and depth 1 before the six-vertex quad of pass 0
  // samples the colour target and G-buffers 2 and 0.
  EXPECT_EQ(all[0].clearColour, VColorRef(255, 255, 255, 0));
  EXPECT_FLOAT_EQ(all[0].clearDepth, 1.0f);
  const VisShaderDraw_t& maskDraw = all[1];
  EXPECT_EQ(maskDraw.context, pp->GetMaskContext());
  EXPECT_EQ(maskDraw.technique, "FogOfWar");
  EXPECT_EQ(maskDraw.pass, 0);
  EXPECT_TRUE(maskDraw.customProjection);
  EXPECT_EQ(maskDraw.vertices, 6);
  const VTextureObject* sources[3] = {node->GetPostProcessColorTarget(), node->GetGBuffer(2), node->GetGBuffer(0)};
  ASSERT_EQ(maskDraw.samplers.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(maskDraw.FindSampler(i)->texture.GetPtr(), sources[i]) << i;
    EXPECT_EQ(maskDraw.FindSampler(i)->stateGroup, 2) << i;
  }
  const VisShaderDraw_t& sceneDraw = all[2];
  EXPECT_EQ(sceneDraw.context, pp->GetTargetContext());
  EXPECT_EQ(sceneDraw.pass, 1);
  // The scene pass samples G-buffer 0 and the mask, and the reference context must be current
  // again after the frame.
  EXPECT_FALSE(sceneDraw.customProjection) << "the mask pass cleared its projection";
  ASSERT_EQ(sceneDraw.samplers.size(), 2u);
  EXPECT_EQ(sceneDraw.FindSampler(2)->texture.GetPtr(), node->GetGBuffer(0));
  EXPECT_EQ(sceneDraw.FindSampler(2)->stateGroup, 2);
  EXPECT_EQ(sceneDraw.FindSampler(3)->texture.GetPtr(), pp->GetMaskTexture());
  EXPECT_EQ(sceneDraw.FindSampler(3)->stateGroup, 0);
  EXPECT_EQ(VisRenderContext_cl::GetCurrentContext(), node->GetReferenceContext());

  // The view-range artifact with an effect of 0.5: a view range of 12 reveals 18.
  ArtifactManager::GetInstance()->ActivateArtifact(10, 0.0f, 0.5f, "", 0.0f);
  Frame();
  ExpectVec(entries, {5, 6, 18, 1});
  ExpectVec(entries + 8, {-4, 8, 10, 1});
}

TEST_F(FogOfWarTest, WithNothingTrackedTheMaskIsOnlyClearedAndTheScenePassStillRuns) {
  // With nothing tracked, the frame still clears the mask and runs pass 1. The parameters show the
  // defaults 4 and 0.85 with a count of 0.
  fog->SetEnabled(true);
  Frame();
  const VisShaderDrawList_cl& draws = Vision::Renderer.GetShaderDraws();
  EXPECT_EQ(draws.Count(VIS_SHADER_CLEAR), 1);
  ASSERT_EQ(draws.Count(VIS_SHADER_SCREEN_QUAD), 1);
  EXPECT_EQ(draws.GetDraws().back().pass, 1);
  ExpectVec(Registers(PostProcess()->GetTechnique()->GetShader(0), VSS_PixelShader, "fParameters"),
            {4.0f, 0.85f, 0.0f, 0.0f});
}

TEST_F(FogOfWarTest, MoreTrackedThanTheShaderTakesRevealsTheNearestToTheCamera) {
  // The bundled shader's 64 registers, and a library whose array holds 8.
  const struct {
    const char* library;
    int tracked, written;
  } cases[] = {{nullptr, 70, 64}, {"8", 20, 8}, {"8", 5, 5}};
  for (const auto& c : cases) {
    Vision::Shaders.UnloadAll();
    if (c.library) {
      // The library is written into the test directory, and the file cache is cleared so the new
      // text is read instead of a cached copy.
      std::filesystem::create_directories(m_dir / "shaders");
      Write("shaders/FogOfWar.ShaderLib",
            std::string("<shaderlib><technique name=\"FogOfWar\"><pass>"
                        "<pixelconstant name=\"vEffectPos\" registers=\"") +
                c.library + "\"/><pixelconstant name=\"fParameters\"/></pass><pass/></technique></shaderlib>");
      Vision::File.ClearCache();
    }
    fog->SetEnabled(true);
    // With the camera at (0, 0, 50) and soldiers on the x axis, the soldier at x = 0 is the
    // nearest. If only the nearest n are written, the largest x among the entries is n - 1.
    VisRenderContext_cl::GetMainRenderContext()->SetCameraPosition(VisVector_cl(0, 0, 50));
    // Farther from the camera the later they are added.
    std::vector<SoldierEntity*> soldiers;
    for (int i = c.tracked - 1; i >= 0; --i) soldiers.push_back(Soldier(VisVector_cl((float)i, 0, 0), 5.0f));
    Frame();
    PostProcess_FogOfWar* pp = PostProcess();
    EXPECT_EQ(pp->GetRevealCount(), c.written) << c.tracked;
    const VShaderConstantTable* pixels = pp->GetTechnique()->GetShader(0)->GetConstantTable(VSS_PixelShader);
    ASSERT_EQ(pixels->GetWrites().size(), 2u);
    EXPECT_EQ(pixels->GetWrites()[0].registerCount, c.written);
    const float* parameters = Registers(pp->GetTechnique()->GetShader(0), VSS_PixelShader, "fParameters");
    EXPECT_FLOAT_EQ(parameters[2], (float)c.written);
    float farthest = 0.0f;
    for (int i = 0; i < c.written; ++i) farthest = std::max(farthest, pp->GetRevealEntry(i)[0]);
    EXPECT_FLOAT_EQ(farthest, (float)(c.written - 1)) << "the nearest ones";
    // Removing the soldiers must empty the tracked set. A fresh node then forces a new
    // post-process, which loads the next case's library.
    for (SoldierEntity* s : soldiers) s->Remove();
    Vision::Game.FreeRemovedEntities();
    EXPECT_EQ(fog->GetTrackedEntities().GetNumEntries(), 0);
    Vision::Renderer.SetRendererNode(0, node = new IVRendererNode());
    VisRenderContext_cl::GetMainRenderContext()->SetCameraPosition(VisVector_cl(0, 0, 0));
  }
}

// A library without the technique: one warning, and the frame goes on without fog.
TEST_F(FogOfWarTest, WithoutItsTechniqueTheFogWarnsAndDrawsNothing) {
  std::filesystem::create_directories(m_dir / "shaders");
  // This library has passes but no FogOfWar technique, so the post-process keeps no technique and
  // warns once.
  Write("shaders/FogOfWar.ShaderLib", "<shaderlib><technique name=\"Other\"><pass/><pass/></technique></shaderlib>");
  Vision::File.ClearCache();
  LogCapture log;
  fog->SetEnabled(true);
  PostProcess_FogOfWar* pp = PostProcess();
  ASSERT_NE(pp, nullptr);
  EXPECT_EQ(pp->GetTechnique(), nullptr);
  EXPECT_EQ(log.Matching("Fog of war: no technique FogOfWar in \\shaders\\FogOfWar.ShaderLib; the fog is not drawn").size(),
            1u);
  Soldier(VisVector_cl(5, 6, 2), 12.0f);
  Frame();
  Frame();
  EXPECT_TRUE(Vision::Renderer.GetShaderDraws().GetDraws().empty());
  // No draws are recorded across two frames, and the tracked soldier is never written as an entry.
  EXPECT_EQ(pp->GetRevealCount(), 0);
}

TEST_F(FogOfWarTest, TheTrackedSetHoldsEachEntityOnceAndLosesDestroyedOnes) {
  auto* a = static_cast<BaseEntity*>(Vision::Game.CreateEntity("BaseEntity", VisVector_cl(0, 0, 0)));
  auto* b = static_cast<BaseEntity*>(Vision::Game.CreateEntity("BaseEntity", VisVector_cl(1, 0, 0)));
  // Adding `a` twice still counts once, and removing null or an entity that was never tracked
  // changes nothing.
  fog->AddTrackedEntity(a);
  fog->AddTrackedEntity(a);
  fog->AddTrackedEntity(b);
  EXPECT_EQ(fog->GetTrackedEntities().GetNumEntries(), 2);
  EXPECT_EQ(fog->IsEntityTracked(a), 1);
  fog->RemoveTrackedEntity(nullptr);
  auto* untracked = static_cast<BaseEntity*>(Vision::Game.CreateEntity("BaseEntity", VisVector_cl(2, 0, 0)));
  fog->RemoveTrackedEntity(untracked);
  EXPECT_EQ(fog->GetTrackedEntities().GetNumEntries(), 2);

  // Freeing a removed entity takes it out of the tracked set, leaving `b` as the only entry and
  // the only reveal.
  a->Remove();
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(fog->GetTrackedEntities().GetNumEntries(), 1);
  EXPECT_EQ(fog->GetTrackedEntities().GetEntry(0), b);
  fog->SetEnabled(true);
  Frame();
  EXPECT_EQ(PostProcess()->GetRevealCount(), 1);
}

TEST_F(FogOfWarTest, TheSwitchNeedsTheMainNodeAndOnlyEnablingMakesThePostProcess) {
  // Without a node 0, enabling does not take effect, but the parameters are kept for later.
  Vision::Renderer.SetRendererNode(0, nullptr);
  node = nullptr;
  fog->SetEnabled(true);
  fog->SetParameters(2.0f, 0.5f);
  EXPECT_FALSE(fog->IsEnabled());
  EXPECT_FLOAT_EQ(fog->GetFalloffPower(), 2.0f) << "the values are stored all the same";

  Vision::Renderer.SetRendererNode(0, node = new IVRendererNode());
  // Disabling never creates the post-process; the first enable creates it and enables its target
  // context. Later parameter changes reach it immediately.
  fog->SetEnabled(false);
  EXPECT_EQ(PostProcess(), nullptr) << "disabling never makes one";
  fog->SetEnabled(true);
  PostProcess_FogOfWar* pp = PostProcess();
  ASSERT_NE(pp, nullptr);
  EXPECT_TRUE(node->IsRenderContextEnabled(pp->GetTargetContext()));
  fog->SetParameters(6.0f, 0.25f);
  EXPECT_FLOAT_EQ(pp->GetPower(), 6.0f) << "copied at once";

  // Disabling switches the target context off, so a frame records nothing. Enabling again reuses
  // the same post-process and draws one quad.
  fog->SetEnabled(false);
  EXPECT_FALSE(fog->IsEnabled());
  EXPECT_FALSE(node->IsRenderContextEnabled(pp->GetTargetContext()));
  Frame();
  EXPECT_TRUE(Vision::Renderer.GetShaderDraws().GetDraws().empty());
  fog->SetEnabled(true);
  EXPECT_EQ(PostProcess(), pp) << "made once";
  Frame();
  EXPECT_EQ(Vision::Renderer.GetShaderDraws().Count(VIS_SHADER_SCREEN_QUAD), 1);
}

TEST_F(FogOfWarTest, TheMaskDividerRebuildsTheMaskAtTheNewSize) {
  fog->SetEnabled(true);
  PostProcess_FogOfWar* pp = PostProcess();
  // The default width of 320 is 1280 / 4.
  EXPECT_EQ(pp->GetMaskTexture()->GetTextureWidth(), 320);
  const struct {
    int divider, width, height;
  } cases[] = {{2, 640, 360}, {0, 1280, 720}, {-3, 1280, 720}, {5000, 1, 1}};
  for (const auto& c : cases) {
    pp->SetMaskDivider(c.divider);
    ASSERT_TRUE(pp->IsInitialized()) << c.divider;
    EXPECT_EQ(pp->GetMaskTexture()->GetTextureWidth(), c.width) << c.divider;
    EXPECT_EQ(pp->GetMaskTexture()->GetTextureHeight(), c.height) << c.divider;
    EXPECT_EQ(node->GetContextContainer().GetLength(), 1) << "the old target context went";
    Frame();
    ExpectVec(Registers(pp->GetTechnique()->GetShader(0), VSS_VertexShader, "InvTexSize"),
              {1.0f / c.width, 1.0f / c.height, 0, 0});
  }
}

TEST_F(FogOfWarTest, TheSavedFormRoundTripsAndJoinsTheMainNodeAgain) {
  fog->SetEnabled(true);
  PostProcess_FogOfWar* original = PostProcess();
  original->SetParameters(5.5f, 0.25f);
  auto* fresh = new PostProcess_FogOfWar();
  archive_test::Bytes bytes;
  ASSERT_TRUE(archive_test::RoundTripSerialize(*original, *fresh, &bytes));
  // The saved form is two bytes (1, 1), power, visibility and the node's index 0. The loaded copy
  // joins the main node and initialises.
  EXPECT_EQ(bytes, ByteWriter().U8(1).U8(1).F32(5.5f).F32(0.25f).I32(0).Get());
  EXPECT_EQ(fresh->GetOwnerNode(), node);
  EXPECT_TRUE(fresh->IsInitialized());
  EXPECT_FLOAT_EQ(fresh->GetVisibility(), 0.25f);

  // Loaded switched off: initialised once it is switched on, and then drawn.
  Vision::Renderer.SetRendererNode(0, node = new IVRendererNode());
  auto* off = new PostProcess_FogOfWar();
  // The second byte here is 0, so the post-process loads switched off. It still joins the node,
  // uninitialised and with its context disabled, until enabling initialises it once and it draws.
  ASSERT_TRUE(archive_test::LoadBytes(ByteWriter().U8(1).U8(0).F32(2).F32(1).I32(0), [&](VArchive& ar) { off->Serialize(ar); }));
  EXPECT_EQ(PostProcess(), off);
  EXPECT_FALSE(off->IsInitialized());
  EXPECT_FALSE(node->IsRenderContextEnabled(off->GetTargetContext()));
  fog->SetEnabled(true);
  EXPECT_TRUE(off->IsInitialized());
  EXPECT_EQ(node->GetContextContainer().GetLength(), 1);
  Frame();
  EXPECT_EQ(Vision::Renderer.GetShaderDraws().Count(VIS_SHADER_SCREEN_QUAD), 1);

  // Without a node the reference is -1 and loading joins none.
  PostProcess_FogOfWar loose(nullptr, 1.0f, 1.0f), looseAgain;
  ASSERT_TRUE(archive_test::RoundTripSerialize(loose, looseAgain, &bytes));
  EXPECT_EQ(bytes, ByteWriter().U8(1).U8(1).F32(1).F32(1).I32(-1).Get());
  EXPECT_EQ(looseAgain.GetOwnerNode(), nullptr);
}

TEST_F(FogOfWarTest, TheTypeFactoryMakesItWithItsVariables) {
  // The factory default values (16 and 0.5) are checked, along with each registered variable's
  // help text, default and slider hint. SetVariable parses its text into the value.
  auto* pp = static_cast<PostProcess_FogOfWar*>(VType::CreateObject("PostProcess_FogOfWar"));
  ASSERT_NE(pp, nullptr);
  EXPECT_FLOAT_EQ(pp->GetPower(), 16.0f);
  EXPECT_FLOAT_EQ(pp->GetVisibility(), 0.5f);
  VisVariable_cl* power = pp->GetVariable("Power");
  ASSERT_NE(power, nullptr);
  EXPECT_STREQ(power->help, "Falloff power");
  EXPECT_STREQ(power->defaultValue, "2.0");
  EXPECT_STREQ(power->editorHint, "Slider(0.5,16)");
  EXPECT_STREQ(pp->GetVariable("Visibility")->editorHint, "Slider(0,1)");
  EXPECT_TRUE(pp->SetVariable("Visibility", "0.3"));
  EXPECT_FLOAT_EQ(pp->GetVisibility(), 0.3f);
  LogCapture log;
  // Adding it to an entity is refused, so the test still owns it and deletes it.
  EXPECT_FALSE(Vision::Game.CreateEntity("BaseEntity", VisVector_cl(0, 0, 0))->AddComponent(pp)) << "renderer nodes only";
  delete pp;
}

}  // namespace
