// The main renderer node: its targets, its contexts run by priority while switched
// on, post-processes attached to it (also from a scene's <postprocess>), render
// contexts that share a camera or take their size from a target, and the scratch
// texture pool.
#include "engine/Vision.h"
#include "engine/render/IVRendererNode.h"
#include "engine/render/VPostProcessingBaseComponent.h"
#include "engine/render/VScratchTexturePool.h"
#include "engine/render/VisRenderer.h"
#include "support/LogCapture.h"
#include "support/ScratchDataFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A post-process that logs its frames, with one variable.
class ProbePostProcess : public VPostProcessingBaseComponent {
  V_DECLARE_DYNCREATE(ProbePostProcess)
 public:
  // The priority becomes the context's priority in InitializePostProcessor and is what Execute
  // logs.
  explicit ProbePostProcess(float priority = 0.0f) { m_fPriority = priority; }
  void InitializePostProcessor() override {
    // Without an owner there is no context container to join; the flag keeps a second call from
    // adding a second context.
    if (m_bIsInitialized || !GetOwnerNode()) return;
    m_spTargetContext = new VisRenderContext_cl();
    m_spTargetContext->SetPriority(m_fPriority);
    // The context's render loop is given this post-process; the first test sees Execute run once
    // per context, in priority order.
    m_spTargetContext->SetRenderLoop(new PostProcessRenderLoop_cl(this));
    GetOwnerNode()->GetContextContainer().AddContext(m_spTargetContext);
    m_bIsInitialized = true;
  }
  // Undoes InitializePostProcessor and clears the flag, so a later initialisation can add a fresh
  // context.
  void DeInitializePostProcessor() override {
    if (m_spTargetContext && GetOwnerNode()) GetOwnerNode()->GetContextContainer().RemoveContext(m_spTargetContext);
    m_spTargetContext = nullptr;
    m_bIsInitialized = false;
  }
  // The int cast logs priority 1.0 as 1, matching the expected vectors.
  void Execute() override { s_log.push_back((int)m_fPriority); }
  // Shared by every probe; SetUp clears it before each test.
  static std::vector<int> s_log;
  float m_fProbe = 0.0f;
};
std::vector<int> ProbePostProcess::s_log;

namespace {
// Exposes m_fProbe as a float with default 0, so a scene's var element can set it (2.5 in the
// scene test).
void BuildProbeVars(VARTABLE& t) { V_DEFINE_VAR(t, ProbePostProcess, m_fProbe, VULPTYPE_FLOAT, "Probe", "0", nullptr); }
}  // namespace

// Makes the class creatable by name with these variables, which the scene loader needs for
// class="ProbePostProcess".
V_IMPLEMENT_DYNCREATE_VARS(ProbePostProcess, VPostProcessingBaseComponent, &BuildProbeVars)

namespace {

class RendererNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VVideoConfig video;
    video.m_iXRes = 800;
    video.m_iYRes = 600;
    // Video comes up first, so the node's targets are sized 800 x 600 when it is created.
    VVideo::Initialize(video);
    node = new IVRendererNode();
    Vision::Renderer.SetRendererNode(0, node);
    ProbePostProcess::s_log.clear();
  }
  void TearDown() override {
    // The world is unloaded before the nodes that render it, and the scratch pool is purged before
    // video shuts down.
    Vision::World.UnloadWorld();
    Vision::Renderer.DeleteRendererNodes();
    Vision::ScratchTexturePool.PurgeUnused();
    VVideo::DeInitialize();
  }
  ProbePostProcess* Probe(float priority) {
    auto* p = new ProbePostProcess(priority);
    // The component must be attached before initialisation, which needs the owner node.
    EXPECT_TRUE(node->AddComponent(p));
    p->InitializePostProcessor();
    return p;
  }
  IVRendererNode* node = nullptr;
};

}  // namespace

TEST_F(RendererNodeTest, ContextsRunByPriorityWhileSwitchedOnAndLeaveWithTheirPostProcess) {
  // The node's targets take the video size; a G-buffer exists at index 2 but not at index 4.
  EXPECT_EQ(node->GetFinalColorTarget()->GetTextureWidth(), 800);
  EXPECT_EQ(node->GetGBuffer(2)->GetTextureHeight(), 600);
  EXPECT_EQ(node->GetGBuffer(4), nullptr);
  EXPECT_EQ(node->GetIndex(), 0);
  Probe(5.0f);
  ProbePostProcess* first = Probe(1.0f);
  ProbePostProcess* middle = Probe(3.0f);
  // Added as 5, 1, 3 but run as 1, 3, 5: the order comes from context priority, not from
  // insertion.
  node->RenderContexts();
  EXPECT_EQ(ProbePostProcess::s_log, (std::vector<int>{1, 3, 5}));
  // After rendering, the current context is the node's reference context again.
  EXPECT_EQ(VisRenderContext_cl::GetCurrentContext(), node->GetReferenceContext());

  node->SetRenderContextEnabled(middle->GetTargetContext(), false);
  first->SetActive(false);
  ProbePostProcess::s_log.clear();
  node->RenderContexts();
  EXPECT_EQ(ProbePostProcess::s_log, (std::vector<int>{5})) << "switched off, or inactive";

  // Three probe contexts less the disposed one's leave two; the switched-off middle context still
  // counts.
  first->DisposeObject();
  EXPECT_EQ(node->GetContextContainer().GetLength(), 2) << "its context left with it";
  LogCapture log;
  VisBaseEntity_cl* entity = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0));
  auto* stray = new ProbePostProcess();
  // An entity is not a renderer node, so the component is refused with the logged message; as
  // nothing owns it, the test deletes it.
  EXPECT_FALSE(entity->AddComponent(stray));
  EXPECT_TRUE(log.Contains("Component can only be added to instances of IVRendererNode or derived classes."));
  delete stray;
  Vision::Game.RemoveAllEntities();
}

TEST_F(RendererNodeTest, ContextsShareCamerasTakeTheirTargetsSizeAndScratchTexturesAreReused) {
  VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext();
  VSmartPtr<VisRenderContext_cl> context = new VisRenderContext_cl();
  int w = 0, h = 0;
  // With no render target, the context takes the video size, 800 wide.
  context->GetSize(w, h);
  EXPECT_EQ(w, 800);
  context->ShareCameraWith(main);
  main->SetCameraPosition(VisVector_cl(1, 2, 3));
  // Sharing means one camera, not a copy: a change on either side shows on the other.
  EXPECT_TRUE(context->GetCameraPosition().IsEqual(VisVector_cl(1, 2, 3), 1e-6f));
  context->SetCameraPosition(VisVector_cl(0, 0, 0));
  EXPECT_TRUE(main->GetCameraPosition().IsEqual(VisVector_cl(0, 0, 0), 1e-6f)) << "one camera";
  EXPECT_EQ(context->GetVisibilityCollector(), nullptr);

  // Scratch textures come back as render targets of the requested size and format.
  VSmartPtr<VTextureObject> a = Vision::ScratchTexturePool.GetScratchTexture(200, 100, 2);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->IsRenderTarget());
  context->SetRenderTarget(0, a);
  context->GetSize(w, h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 100);
  // While it is held, the texture is not handed out again, so a request of the same size makes a
  // new one.
  EXPECT_NE(Vision::ScratchTexturePool.GetScratchTexture(200, 100, 2), a.GetPtr()) << "a held one is not handed out";
  EXPECT_NE(Vision::ScratchTexturePool.GetScratchTexture(200, 100, 3), a.GetPtr()) << "another format";
  context->SetRenderTarget(0, nullptr);
  VTextureObject* raw = a.GetPtr();
  // Both references, the context's target and the smart pointer, must go before the pool hands the
  // texture out again.
  a = nullptr;
  EXPECT_EQ(Vision::ScratchTexturePool.GetScratchTexture(200, 100, 2), raw) << "free again";
  EXPECT_EQ(Vision::ScratchTexturePool.GetScratchTexture(0, 100, 2), nullptr);
  // Three textures were made: a, the second 200 x 100 one and the one in another format; the later
  // request reused a, and the zero-width request made none.
  EXPECT_EQ(Vision::ScratchTexturePool.PurgeUnused(), 3);
}

TEST_F(RendererNodeTest, AScenesPostProcessJoinsTheMainNodeOnce) {
  ScratchDataFolder data;
  data.Write("off.vscene", R"(<scene><postprocess class="ProbePostProcess" active="0">
    <var name="m_fProbe" value="2.5"/></postprocess></scene>)");
  data.Write("on.vscene", R"(<scene><postprocess class="ProbePostProcess"/></scene>)");
  // The off scene adds the probe to node 0 inactive, with m_fProbe set to 2.5.
  ASSERT_TRUE(VSceneLoader().LoadScene("off"));
  auto* probe = node->Components<ProbePostProcess>();
  ASSERT_NE(probe, nullptr);
  EXPECT_FLOAT_EQ(probe->m_fProbe, 2.5f);
  EXPECT_FALSE(probe->IsActive());
  // The second scene reuses the component already there instead of adding one, and without
  // active="0" it leaves it active.
  ASSERT_TRUE(VSceneLoader().LoadScene("on"));
  EXPECT_EQ(node->GetComponentCount(), 1) << "the one there takes the scene's values";
  EXPECT_TRUE(probe->IsActive());

  LogCapture log;
  data.Write("bad.vscene", R"(<scene><postprocess class="ProbePostProcess" active="yes"/></scene>)");
  // active="yes" is not accepted and fails the whole load.
  EXPECT_FALSE(VSceneLoader().LoadScene("bad"));
  data.Write("entity.vscene", R"(<scene><postprocess class="VisBaseEntity_cl"/></scene>)");
  // A class that is not a post-process is logged and skipped; the load still succeeds.
  EXPECT_TRUE(VSceneLoader().LoadScene("entity"));
  EXPECT_TRUE(log.Contains("VisBaseEntity_cl is no post-process class"));
  Vision::Renderer.DeleteRendererNodes();
  // With no renderer node, the post-process is skipped with a log message, and the load still
  // succeeds.
  EXPECT_TRUE(VSceneLoader().LoadScene("on"));
  EXPECT_TRUE(log.Contains("post-process ProbePostProcess skipped: no renderer node"));
}
