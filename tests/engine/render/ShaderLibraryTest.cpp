// Shader libraries: effects with tagged techniques, parameter strings, declared
// constants with register counts and their recorded writes, shader sets on
// entities from their models, and the frame's record of shader draws.
#include "engine/Vision.h"
#include "engine/render/VShaderLibrary.h"
#include "engine/render/VisShaderDrawList.h"
#include "engine/render/VisWorldRenderer.h"
#include "support/LogCapture.h"
#include "support/ScratchDataFolder.h"

#include <gtest/gtest.h>

namespace {

// Surface has four techniques: one needs no tag and three need one or two inclusion tags. TagsOnly
// has one nameless technique that needs a tag. Screen and Colour are bare techniques: Screen has
// two passes and a four-register pixel constant, and Colour uses the older constant form. Values
// are components separated by slashes.
const char* const kLibrary = R"(<shaderlib>
  <effect name="Surface">
    <technique name="Surface_Plain">
      <pass><pixelconstant name="MaterialParams" value="1/2/3/4"/></pass>
    </technique>
    <technique name="Surface_Lightmap" inclusion="Lightmap">
      <pass><pixelconstant name="MaterialParams"/></pass>
    </technique>
    <technique name="Surface_LightmapAlpha" inclusion="Lightmap;AlphaTest">
      <pass><pixelconstant name="MaterialParams"/><pixelconstant name="fAlphaTestThreshold"/></pass>
    </technique>
    <technique name="Surface_Grid" inclusion="Lightgrid">
      <pass/>
    </technique>
  </effect>
  <effect name="TagsOnly">
    <technique inclusion="LightmapDot3"><pass/></technique>
  </effect>
  <technique name="Screen">
    <pass program="screen">
      <vertexconstant name="InvTexSize"/>
      <pixelconstant name="vPositions" registers="4" value="0/0/0/1"/>
    </pass>
    <pass><vertexconstant name="InvTexSize"/></pass>
  </technique>
  <technique name="Colour"><pass><constant name="HighlightColor" value="0.5"/></pass></technique>
</shaderlib>)";

class ShaderLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears libraries a previous test may have left loaded, so only this library answers lookups.
    Vision::Shaders.UnloadAll();
    m_data.Write("shaders/Test.ShaderLib", kLibrary);
    // Written with a forward slash and loaded with a backslash, so the loader must accept either
    // separator to find the file.
    ASSERT_NE(Vision::Shaders.LoadShaderLibrary("shaders\\Test.ShaderLib"), nullptr);
  }
  void TearDown() override {
    // Entities hold shader sets, so they are removed and freed before the libraries are unloaded;
    // the draw record is cleared so the next test starts empty.
    Vision::Game.RemoveAllEntities();
    Vision::Game.FreeRemovedEntities();
    Vision::Renderer.GetShaderDraws().Clear();
    Vision::Shaders.UnloadAll();
  }
  ScratchDataFolder m_data;
};

TEST_F(ShaderLibraryTest, CompatibleTechniqueIsTheOneRequiringMostOfTheGivenTags) {
  VCompiledEffectPtr effect = Vision::Shaders.CreateEffect("Surface");
  ASSERT_TRUE(effect);
  // The first technique declared is the default.
  ASSERT_EQ(effect->GetTechniqueCount(), 4);
  EXPECT_STREQ(effect->GetDefaultTechnique()->GetName(), "Surface_Plain");
  const struct {
    const char* tags;
    const char* technique;
  } cases[] = {
      {"", "Surface_Plain"},
      {"AlphaTest", "Surface_Plain"},
      {"Lightmap", "Surface_Lightmap"},
      {"AlphaTest;Lightmap", "Surface_LightmapAlpha"},
      {"Lightmap, AlphaTest, Lightgrid", "Surface_LightmapAlpha"},
      {"Lightgrid", "Surface_Grid"},
  };
  // Traced: among the techniques whose tags are all given, the one requiring the most wins.
  // AlphaTest alone cannot pick Surface_LightmapAlpha, which also needs Lightmap, so it falls back
  // to Surface_Plain. With Lightmap, AlphaTest and Lightgrid, Surface_LightmapAlpha requires two
  // given tags and beats Surface_Lightmap and Surface_Grid, which require one each. Tags may be
  // separated by semicolons or by commas with spaces.
  for (const auto& c : cases) {
    const VTechniqueConfig config(c.tags);
    VCompiledTechnique* t = effect->FindCompatibleTechnique(&config);
    ASSERT_NE(t, nullptr) << c.tags;
    EXPECT_STREQ(t->GetName(), c.technique) << c.tags;
  }
  // An effect whose only technique needs a tag: none fits without it; its name is the effect's.
  VCompiledEffectPtr tagged = Vision::Shaders.CreateEffect("TagsOnly");
  ASSERT_TRUE(tagged);
  // A null configuration gives no tags, and the only technique needs one.
  EXPECT_EQ(tagged->FindCompatibleTechnique(nullptr), nullptr);
  const VTechniqueConfig dot3("LightmapDot3");
  ASSERT_NE(tagged->FindCompatibleTechnique(&dot3), nullptr);
  // The technique has no name of its own, so it reports the effect's.
  EXPECT_STREQ(tagged->FindCompatibleTechnique(&dot3)->GetName(), "TagsOnly");

  LogCapture log;
  // A missing effect and a missing technique both give null; the log names the effect.
  EXPECT_EQ(Vision::Shaders.CreateEffect("Missing"), nullptr);
  EXPECT_EQ(Vision::Shaders.CreateTechnique("Missing"), nullptr);
  EXPECT_TRUE(log.Contains("Shader effect Missing is in no loaded library"));
}

TEST_F(ShaderLibraryTest, ParameterStringSetsTheNamedConstantsOfEveryTechnique) {
  // gMaterialIndex is declared by no technique and is still accepted; the string is kept verbatim.
  VCompiledEffectPtr effect = Vision::Shaders.CreateEffect(
      "Surface", "MaterialParams=0.5,0.25,8.0000,1; fAlphaTestThreshold=0.3,0.0,0.0,0.0; gMaterialIndex=3;");
  ASSERT_TRUE(effect);
  EXPECT_STREQ(effect->GetParamString(),
               "MaterialParams=0.5,0.25,8.0000,1; fAlphaTestThreshold=0.3,0.0,0.0,0.0; gMaterialIndex=3;");
  float v[4];
  // Techniques 0 to 2 each declare MaterialParams in their first pass; Surface_Grid declares no
  // constant and is left out.
  for (int i = 0; i < 3; ++i) {
    const VShaderConstantTable* ps = effect->GetTechnique(i)->GetShader(0)->GetConstantTable(VSS_PixelShader);
    ASSERT_NE(ps, nullptr);
    ASSERT_TRUE(ps->GetRegisters("MaterialParams", v));
    EXPECT_FLOAT_EQ(v[0], 0.5f);
    // 8.0000 is parsed as 8.
    EXPECT_FLOAT_EQ(v[2], 8.0f);
    EXPECT_TRUE(ps->GetWrites().empty()) << "creation values are defaults, not writes";
  }
  // fAlphaTestThreshold is declared only in Surface_LightmapAlpha, technique 2.
  ASSERT_TRUE(effect->GetTechnique(2)->GetShader(0)->GetConstantTable(VSS_PixelShader)->GetRegisters(
      "fAlphaTestThreshold", v));
  EXPECT_FLOAT_EQ(v[0], 0.3f);
  // No parameter string: the library's defaults.
  VCompiledTechniquePtr plain = Vision::Shaders.CreateTechnique("Surface");
  ASSERT_TRUE(plain->GetShader(0)->GetConstantTable(VSS_PixelShader)->GetRegisters("MaterialParams", v));
  EXPECT_FLOAT_EQ(v[3], 4.0f);
}

TEST_F(ShaderLibraryTest, ConstantTablesHoldTheirRegistersAndRecordEveryWrite) {
  VCompiledTechniquePtr screen = Vision::Shaders.CreateTechnique("Screen");
  ASSERT_TRUE(screen);
  ASSERT_EQ(screen->GetShaderCount(), 2);
  VCompiledShaderPass* pass0 = screen->GetShader(0);
  EXPECT_STREQ(pass0->GetProgram(), "screen");
  // The second pass declares only a vertex constant, so it has no pixel table at all.
  EXPECT_EQ(screen->GetShader(1)->GetConstantTable(VSS_PixelShader), nullptr) << "no pixel constant declared";
  VShaderConstantTable* vs = pass0->GetConstantTable(VSS_VertexShader);
  VShaderConstantTable* ps = pass0->GetConstantTable(VSS_PixelShader);
  ASSERT_TRUE(vs && ps);
  // InvTexSize is a vertex constant, so the pixel table knows no registers for it.
  EXPECT_EQ(ps->GetRegisterCount("vPositions"), 4);
  EXPECT_EQ(ps->GetRegisterCount("InvTexSize"), 0);

  float six[24];
  for (int i = 0; i < 24; ++i) six[i] = (float)i;
  // 24 floats make six registers of four; only the four declared are taken, and the count returned
  // is 4.
  EXPECT_EQ(ps->SetRegisters("vPositions", six, 6), 4) << "never past the declared registers";
  // An undeclared name writes nothing and records nothing, which is why the pixel table holds a
  // single write below.
  EXPECT_EQ(ps->SetRegisters("Undeclared", six, 1), 0);
  const float inv[4] = {1.0f / 640, 1.0f / 360, 0, 0};
  EXPECT_TRUE(vs->SetSingleParameterF("InvTexSize", inv));

  ASSERT_EQ(ps->GetWrites().size(), 1u);
  EXPECT_EQ(ps->GetWrites()[0].name, "vPositions");
  EXPECT_EQ(ps->GetWrites()[0].registerCount, 4);
  // The record copies the values written: four registers of four floats end with six[15], which is
  // 15.
  EXPECT_FLOAT_EQ(ps->GetWrites()[0].values.back(), 15.0f);
  float back[16];
  ASSERT_TRUE(ps->GetRegisters("vPositions", back, 4));
  // Register 3 starts at float 12, so back[13] is 13.
  EXPECT_FLOAT_EQ(back[13], 13.0f);
  ASSERT_EQ(vs->GetWrites().size(), 1u);
  EXPECT_FLOAT_EQ(vs->GetWrites()[0].values[1], 1.0f / 360);
  // A new frame's first write drops the record of the frames before.
  EXPECT_TRUE(vs->SetSingleParameterF("InvTexSize", inv));
  // Within a frame every write is kept, two so far.
  EXPECT_EQ(vs->GetWrites().size(), 2u);
  // Called on the class, not on one table.
  VShaderConstantTable::BeginFrame();
  EXPECT_TRUE(vs->SetSingleParameterF("InvTexSize", inv));
  EXPECT_EQ(vs->GetWrites().size(), 1u);

  // The colour constant of the older form: pixel stage, numbers left out are 1.
  VCompiledTechniquePtr colour = Vision::Shaders.CreateTechnique("Colour");
  float c[4];
  // Read from the pass rather than a stage table: c[0] is the given 0.5 and c[3] is one of the
  // defaults.
  ASSERT_TRUE(colour->GetShader(0)->GetConstant("HighlightColor", c));
  EXPECT_FLOAT_EQ(c[0], 0.5f);
  EXPECT_FLOAT_EQ(c[3], 1.0f);
}

TEST_F(ShaderLibraryTest, BadRegisterCountsOrNamelessEffectsRefuseTheLibrary) {
  // In order: zero registers, a non-numeric register count, an effect with no name, and an effect
  // with no technique.
  const char* faulty[] = {
      "<shaderlib><technique name=\"T\"><pass><pixelconstant name=\"C\" registers=\"0\"/></pass></technique></shaderlib>",
      "<shaderlib><technique name=\"T\"><pass><vertexconstant name=\"C\" registers=\"x\"/></pass></technique></shaderlib>",
      "<shaderlib><effect><technique><pass/></technique></effect></shaderlib>",
      "<shaderlib><effect name=\"E\"/></shaderlib>",
  };
  LogCapture log;
  int i = 0;
  for (const char* text : faulty) {
    // Each case gets a new file name, so no earlier library can answer for it.
    const std::string file = "shaders/Faulty" + std::to_string(i++) + ".ShaderLib";
    m_data.Write(file, text);
    // Cleared per case, so each refusal must log its own "not loaded".
    log.Clear();
    EXPECT_EQ(Vision::Shaders.LoadShaderLibrary(file.c_str()), nullptr) << text;
    EXPECT_TRUE(log.Contains("not loaded")) << text;
  }
}

TEST_F(ShaderLibraryTest, EntitiesAreDrawnWithTheirModelsOrTheirOwnShaderSets) {
  // Three surfaces: plain names no effect, lit loads Surface with the Lightmap tag and its own
  // parameters, and missing names an effect that no library holds.
  m_data.Write("models/probe.model", R"(<model><bbox min="-1/-1/0" max="1/1/1"/>
    <surface name="plain"/>
    <surface name="lit" shaderlib="shaders\Test.ShaderLib" effect="Surface" inclusion="Lightmap"
             params="MaterialParams=9,9,9,9;"/>
    <surface name="missing" effect="NoSuchEffect"/>
  </model>)");
  VisBaseEntity_cl* entity = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0), "models\\probe.model");
  ASSERT_NE(entity->GetMesh(), nullptr);
  VisShaderSet_cl* set = entity->GetActiveShaderSet();
  ASSERT_NE(set, nullptr);
  VisDrawCallInfo_t list[4];
  // Only lit gets an assignment: plain has no effect, and missing's effect is not found.
  ASSERT_EQ(set->GetShaderAssignmentList(list, 4), 1);
  EXPECT_EQ(list[0].surface, 1);
  // The surface's inclusion attribute picks the technique among Surface's tagged ones.
  EXPECT_STREQ(list[0].technique->GetName(), "Surface_Lightmap");
  float v[4];
  ASSERT_TRUE(list[0].technique->GetShader(0)->GetConstantTable(VSS_PixelShader)->GetRegisters("MaterialParams", v));
  // 9 comes from the surface's params.
  EXPECT_FLOAT_EQ(v[0], 9.0f);

  // The entity's own set (a clone with one more assignment) wins over its model's.
  VisShaderSetPtr own = set->Clone();
  own->SetTechnique(0, Vision::Shaders.CreateTechnique("Colour"));
  entity->SetShaderSet(own);
  EXPECT_EQ(entity->GetActiveShaderSet(), own.GetPtr());
  EXPECT_EQ(set->GetAssignmentCount(), 1) << "the model's set is untouched";
  const int n = own->GetShaderAssignmentList(list, 4);
  ASSERT_EQ(n, 2);
  // A smaller buffer is filled only up to maxCount, and that is the count returned.
  EXPECT_EQ(own->GetShaderAssignmentList(list, 1), 1) << "at most maxCount";

  // Refilled with all n entries, since the call with maxCount 1 rewrote only the first.
  own->GetShaderAssignmentList(list, 4);
  VisRenderLoopHelper_cl::BeginEntityRendering();
  VisRenderLoopHelper_cl::RenderEntityWithSurfaceShaderList(entity, n, list);
  VisRenderLoopHelper_cl::EndEntityRendering();
  const VisShaderDrawList_cl& draws = Vision::Renderer.GetShaderDraws();
  // One entity draw is recorded, and its surface shaders list surface 0 with Colour before surface
  // 1 with Surface_Lightmap.
  ASSERT_EQ(draws.Count(VIS_SHADER_ENTITY), 1);
  const VisShaderDraw_t& d = draws.GetDraws().back();
  EXPECT_EQ(d.entity, entity);
  ASSERT_EQ(d.surfaceShaders.size(), 2u);
  EXPECT_EQ(d.surfaceShaders[0], std::make_pair(0, std::string("Colour")));
  EXPECT_EQ(d.surfaceShaders[1], std::make_pair(1, std::string("Surface_Lightmap")));

  // A model naming no effect has no shader set.
  m_data.Write("models/bare.model", R"(<model><surface name="a"/></model>)");
  VisBaseEntity_cl* bare = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0), "models\\bare.model");
  // A model with no effect on any surface gets no shader set at all rather than an empty one.
  EXPECT_EQ(bare->GetActiveShaderSet(), nullptr);
}

TEST_F(ShaderLibraryTest, ScreenPassesRecordContextSamplersAndConstantsAsDrawn) {
  VCompiledTechniquePtr screen = Vision::Shaders.CreateTechnique("Screen");
  // Only its pointer is used, compared with what the samplers record.
  VTextureObject* texture = Vision::TextureManager.Load2DTextureFromFile("textures\\probe.dds");
  VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
  context->Activate();
  // The clear is recorded as the first draw, with its colour.
  VisRenderLoopHelper_cl::ClearCurrentContext(VColorRef(255, 255, 255, 0), 1.0f, 0);
  VisMatrix4x4_cl identity;
  // Marks the next draw as using a custom projection; it is reset to null before the second quad.
  context->SetCustomProjectionMatrix(&identity);
  // Bindings made now are taken by the next screen quad: sampler 0 with state group 2, and sampler
  // 3 with 0.
  VisRenderLoopHelper_cl::BindSampler(0, texture, 2);
  VisRenderLoopHelper_cl::BindSampler(3, texture, 0);
  const float first[4] = {1, 2, 3, 4};
  screen->GetShader(0)->GetConstantTable(VSS_VertexShader)->SetSingleParameterF("InvTexSize", first);
  // Recorded with a snapshot of the constants, so the 5 to 8 written afterwards still leave this
  // draw's InvTexSize at 1.
  VisRenderLoopHelper_cl::RenderScreenQuad(screen, 0);
  context->SetCustomProjectionMatrix(nullptr);
  const float later[4] = {5, 6, 7, 8};
  screen->GetShader(0)->GetConstantTable(VSS_VertexShader)->SetSingleParameterF("InvTexSize", later);
  VisRenderLoopHelper_cl::RenderScreenQuad(screen, 1);
  VisRenderLoopHelper_cl::RenderScreenQuad(screen, 2);  // no such pass: nothing

  const std::vector<VisShaderDraw_t>& draws = Vision::Renderer.GetShaderDraws().GetDraws();
  // One clear and two quads; pass 2 added no record.
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].kind, VIS_SHADER_CLEAR);
  EXPECT_EQ(draws[0].clearColour, VColorRef(255, 255, 255, 0));
  const VisShaderDraw_t& quad = draws[1];
  EXPECT_EQ(quad.kind, VIS_SHADER_SCREEN_QUAD);
  EXPECT_EQ(quad.context, context);
  EXPECT_EQ(quad.technique, "Screen");
  EXPECT_EQ(quad.pass, 0);
  EXPECT_EQ(quad.primitives, 2);
  // A screen quad is two triangles of three vertices each, so 6 vertices without indices.
  EXPECT_EQ(quad.vertices, 6);
  EXPECT_TRUE(quad.customProjection);
  ASSERT_EQ(quad.samplers.size(), 2u);
  EXPECT_EQ(quad.FindSampler(0)->stateGroup, 2);
  EXPECT_EQ(quad.FindSampler(3)->texture.GetPtr(), texture);
  float v[4];
  ASSERT_TRUE(quad.shader->GetConstantTable(VSS_VertexShader)->GetRegisters("InvTexSize", v));
  EXPECT_FLOAT_EQ(v[0], 1.0f) << "the constants as they were when drawn";
  EXPECT_EQ(draws[2].pass, 1);
  EXPECT_FALSE(draws[2].customProjection);
  EXPECT_TRUE(draws[2].samplers.empty()) << "bindings hold for one draw";
}

}  // namespace
