// The application frame: engine start and stop, and the order of one engine frame.
#include "engine/Vision.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// Appends its name (and the render stage) to the event list whenever it is called.
class Recorder : public IVisCallbackHandler_cl {
 public:
  // The constructor registers with the callback and the destructor deregisters, so a Recorder
  // listens exactly as long as it is in scope. Each test declares its Recorders as locals, which
  // drop out before TearDown de-initialises the engine.
  Recorder(Events& events, VCallback& cb, std::string name, std::function<void()> action = nullptr)
      : m_events(events), m_cb(cb), m_name(std::move(name)), m_action(std::move(action)) {
    m_cb.RegisterCallback(this);
  }
  ~Recorder() override { m_cb.DeregisterCallback(this); }
  // Each call records one event. For the render hook the event also carries the hook's entry
  // value.
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    std::string e = m_name;
    // Only the render hook's data is cast to VisRenderHookDataObject_cl, because only that
    // callback is known to send it. Entry 0x8000 becomes "render:0x8000".
    if (&m_cb == &Vision::Callbacks.OnRenderHook) {
      char stage[16];
      // ":0x" plus at most eight hex digits and the terminator fit in the 16 bytes.
      snprintf(stage, sizeof stage, ":0x%X", static_cast<VisRenderHookDataObject_cl*>(data)->m_iEntry);
      e += stage;
    }
    m_events.push_back(e);
    // The action runs after the push, so an action sees its own event as events.back(). The render
    // action in OneFrameRunsItsStepsInOrder relies on this.
    if (m_action) m_action();
  }

 private:
  Events& m_events;
  VCallback& m_cb;
  std::string m_name;
  std::function<void()> m_action;
};

class RecordingPhysics : public vPhysXModule {
 public:
  explicit RecordingPhysics(Events& events) : m_events(events) {}
  // std::to_string prints six decimals, so 0.25 becomes "0.250000", and substr(0, 4) keeps "0.25".
  void OnRunPhysics(float dt) override { m_events.push_back("physics:" + std::to_string(dt).substr(0, 4)); }

 private:
  Events& m_events;
};

class RecordingApp : public VisionApp_cl {
 public:
  explicit RecordingApp(Events& events) : m_events(events) {}
  // Recording before the base call puts "fetch" in the list at the point the frame asks for
  // physics results.
  void FetchPhysicsResults() override {
    m_events.push_back("fetch");
    VisionApp_cl::FetchPhysicsResults();
  }

 private:
  Events& m_events;
};

class FrameProbeEntity : public VisBaseEntity_cl {
 public:
  explicit FrameProbeEntity(Events& events) : m_events(events) {}
  ~FrameProbeEntity() override { m_events.push_back("freed"); }
  void PreThinkFunction() override { m_events.push_back("prethink"); }
  void ThinkFunction() override { m_events.push_back("think"); }

 private:
  Events& m_events;
};

int LiveEntityCount() {
  const auto& all = Vision::Game.GetEntities();
  // Entities marked removed but not yet freed still sit in the table, so they are skipped along
  // with null slots.
  return (int)std::count_if(all.begin(), all.end(), [](VisBaseEntity_cl* e) { return e && !e->IsMarkedRemoved(); });
}

class AppFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The frame test needs the application installed and no fixed time step before any test body
    // runs.
    Vision::SetApplication(&app);
    Vision::Timer.SetFixedTimeStep(0.0f);
  }
  void TearDown() override {
    // DeInitEngine runs even when a test already stopped the engine. A second call fires no
    // callbacks, as DeInitEngineFiresDeInitCallbacksThenEmptiesTheWorld shows.
    app.DeInitEngine();
    Vision::SetApplication(nullptr);
    // These globals are reset so that no later test inherits a physics module, event pump, time
    // step or world from this one.
    vPhysXModule::SetInstance(nullptr);
    VisionApp_cl::SetEventPump(nullptr);
    Vision::Timer.SetFixedTimeStep(0.0f);
    Vision::World.UnloadWorld();
  }

  Events events;
  // The app is declared after events because members are built in declaration order, so events
  // exists before RecordingApp takes its reference.
  RecordingApp app{events};
};

TEST_F(AppFrameTest, InitEngineLogsWhatItWasGivenAfterVideoInitHandlers) {
  // ENGINE_FAIL_INIT gets no value here, unlike the "1" that makes the start fail in the next
  // test.
  ScopedEnv fail("ENGINE_FAIL_INIT", nullptr);
  app.m_videoConfig.m_iXRes = 1024;
  app.m_videoConfig.m_iYRes = 768;
  app.m_videoConfig.m_bFullScreen = true;
  app.m_videoConfig.m_iMultiSample = 2;
  app.m_videoConfig.m_bTripleBuffer = true;
  app.m_videoConfig.m_bResetOnFocusLoss = false;
  app.m_windowConfig.m_sTitle = "Brinemark";
  // 0xD2 must come back both in the log's input field and from the mouse's input flags.
  app.InitInputDevices(0xD2);
  // A handler of the video-initialising callback sets vertical sync before the start.
  Recorder vsync(events, Vision::Callbacks.OnVideoInitializing, "videoInit");
  // This handler records nothing. It only sets vertical sync, which the config never set, so
  // "vsync=1" in the log proves the log is written after the video-init handlers run.
  struct VsyncOn : IVisCallbackHandler_cl {
    void OnHandleCallback(IVisCallbackDataObject_cl* d) override {
      static_cast<VisVideoInitDataObject_cl*>(d)->m_pConfig->m_bWaitVRetrace = true;
    }
  } vsyncOn;
  Vision::Callbacks.OnVideoInitializing.RegisterCallback(&vsyncOn);

  LogCapture log;
  const bool ok = app.InitEngine();
  // Deregistered before the first ASSERT, because vsyncOn's destructor does not deregister and an
  // early return would leave the callback pointing at a dead local.
  Vision::Callbacks.OnVideoInitializing.DeregisterCallback(&vsyncOn);

  ASSERT_TRUE(ok);
  // Adapter, refresh and the switches are not set by the test, so the line also pins their start
  // values.
  EXPECT_TRUE(log.Contains(
      "Engine start: 1024x768 fullscreen=1 adapter=0 refresh=60 multisample=2 vsync=1 switches=1/0/0 input=0xD2 "
      "title=\"Brinemark\""));
  EXPECT_EQ(events, Events{"videoInit"});
  EXPECT_TRUE(app.IsEngineInitialized());
  EXPECT_EQ(VVideo::GetCurrentWidth(), 1024);
  EXPECT_EQ(VVideo::GetCurrentHeight(), 768);
  EXPECT_NE(VVideo::GetD3DDevice(), nullptr);
  EXPECT_TRUE(Vision::Renderer.IsRendererRunning());
  EXPECT_EQ(Vision::Mouse.GetInputFlags(), 0xD2);
  EXPECT_EQ(VisRenderContext_cl::GetCurrentContext(), VisRenderContext_cl::GetMainRenderContext());
}

TEST_F(AppFrameTest, FailInitSwitchMakesTheStartFailWithNothingStarted) {
  ScopedEnv fail("ENGINE_FAIL_INIT", "1");
  EXPECT_FALSE(app.InitEngine());
  EXPECT_FALSE(app.IsEngineInitialized());
  EXPECT_FALSE(VVideo::IsInitialized());
  EXPECT_EQ(VVideo::GetD3DDevice(), nullptr);
}

TEST_F(AppFrameTest, OneFrameRunsItsStepsInOrder) {
  // A step of 0.25 shows up both as "physics:0.25" and as the timer's time difference.
  ScopedEnv step("ENGINE_TIMESTEP", "0.25");
  ASSERT_TRUE(app.InitEngine());
  RecordingPhysics physics(events);
  vPhysXModule::SetInstance(&physics);
  // The pump lambda captures nothing, so it reaches this test's events through a function-local
  // static set just before.
  static Events* pumped;
  pumped = &events;
  VisionApp_cl::SetEventPump([](VisionApp_cl&) { pumped->push_back("events"); });

  // The engine frees the entity at the end of the frame in which it is removed, and its destructor
  // logs "freed".
  auto* entity = new FrameProbeEntity(events);
  auto& cb = Vision::Callbacks;
  Recorder r1(events, cb.OnUpdateSceneBegin, "sceneBegin");
  Recorder r2(events, cb.OnScriptThink, "scriptThink");
  Recorder r3(events, cb.OnFrameUpdatePreRender, "preRender");
  Recorder r4(events, cb.OnPhysicsSimulationFinished, "physicsFinished");
  Recorder r5(events, cb.OnUpdateSceneFinished, "sceneFinished");
  Recorder r6(events, cb.OnFrameUpdateLate, "late");
  // Removed during rendering, freed at the end of the same frame.
  Recorder r7(events, cb.OnRenderHook, "render", [&] {
    // The entity is removed at the 0x200000 render stage, the later of the two stages in the
    // expected list. The entity null check keeps the second frame from touching the freed object.
    if (entity && events.back() == "render:0x200000") entity->Remove();
  });

  ASSERT_TRUE(app.Run());
  EXPECT_EQ(events, (Events{"events", "sceneBegin", "prethink", "think", "scriptThink", "preRender", "physics:0.25", "fetch",
                            "physicsFinished", "sceneFinished", "late", "render:0x8000", "render:0x200000",
                            "freed"}));
  EXPECT_FLOAT_EQ(Vision::Timer.GetTimeDifference(), 0.25f);
  EXPECT_EQ(app.GetFrameCount(), 1u);
  EXPECT_EQ(app.GetPresentCount(), 1u);
  EXPECT_FALSE(app.IsRendering());
  // Cleared so the render action in the second frame skips the entity that was already freed.
  entity = nullptr;

  // Without a physics module the physics step is skipped but its callback still fires.
  vPhysXModule::SetInstance(nullptr);
  events.clear();
  ASSERT_TRUE(app.Run());
  // Besides the physics event, "fetch" is missing too, and prethink and think are gone because the
  // entity was freed.
  EXPECT_EQ(events, (Events{"events", "sceneBegin", "scriptThink", "preRender", "physicsFinished", "sceneFinished", "late",
                            "render:0x8000", "render:0x200000"}));
}

TEST_F(AppFrameTest, FrameLimitQuitsAfterThatManyFrames) {
  ScopedEnv frames("ENGINE_FRAMES", "3");
  ASSERT_TRUE(app.InitEngine());
  Recorder begin(events, Vision::Callbacks.OnUpdateSceneBegin, "frame");
  LogCapture log;

  // With ENGINE_FRAMES 3, the first two runs succeed without logging. The third logs the limit and
  // requests quit, and the fourth returns false before OnUpdateSceneBegin fires, so three events
  // remain.
  EXPECT_TRUE(app.Run());
  EXPECT_TRUE(app.Run());
  EXPECT_FALSE(log.Contains("ENGINE_FRAMES reached"));
  EXPECT_TRUE(app.Run());
  EXPECT_TRUE(log.Contains("ENGINE_FRAMES reached: quitting after 3 frames"));
  EXPECT_TRUE(app.WantsToQuit());
  // Once a quit was requested no further frame runs.
  EXPECT_FALSE(app.Run());
  EXPECT_EQ(events.size(), 3u);
}

TEST_F(AppFrameTest, BadEnvironmentValuesAreIgnoredWithAWarning) {
  ScopedEnv frames("ENGINE_FRAMES", "3x");
  ScopedEnv step("ENGINE_TIMESTEP", "-1");
  LogCapture log;
  ASSERT_TRUE(app.InitEngine());
  EXPECT_TRUE(log.Contains("ENGINE_FRAMES=3x"));
  EXPECT_TRUE(log.Contains("ENGINE_TIMESTEP=-1"));
  // Both values are rejected: the time step keeps its 0, and five runs succeed, more than the 3
  // frames "3x" might have meant.
  EXPECT_EQ(Vision::Timer.GetFixedTimeStep(), 0.0f);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(app.Run());
}

TEST_F(AppFrameTest, DeInitEngineFiresDeInitCallbacksThenEmptiesTheWorld) {
  ASSERT_TRUE(app.InitEngine());
  // The entity and terrain are handed to the engine, and the de-initialisation must clear them.
  new VisBaseEntity_cl();
  Vision::World.SetFlatTerrain(5.0f);
  Recorder a(events, Vision::Callbacks.OnEngineDeInit, "deinit");
  Recorder b(events, Vision::Callbacks.OnEngineDeInitLate, "deinitLate");
  Recorder c(events, Vision::Callbacks.OnWorldDeInit, "worldDeInit", [] {
    // Entities still exist while the world de-initialises.
    EXPECT_EQ(LiveEntityCount(), 1);
  });

  app.DeInitEngine();
  EXPECT_EQ(events, (Events{"deinit", "deinitLate", "worldDeInit"}));
  EXPECT_EQ(LiveEntityCount(), 0);
  EXPECT_FALSE(Vision::World.HasTerrain());
  EXPECT_FALSE(app.IsEngineInitialized());
  EXPECT_EQ(VVideo::GetCurrentWidth(), 0);
  EXPECT_EQ(VVideo::GetD3DDevice(), nullptr);
  EXPECT_FALSE(Vision::Renderer.IsRendererRunning());

  // Calling DeInitEngine on a stopped engine fires no callbacks, so the count stays at three.
  app.DeInitEngine();
  EXPECT_EQ(events.size(), 3u);
}

TEST_F(AppFrameTest, ANewStartSeesTheCameraAFirstStartSees) {
  ASSERT_TRUE(app.InitEngine());
  VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext();
  VisRenderContext_cl other;
  VisMatrix3x3_cl turned;
  // Turning the camera 90 degrees makes its columns differ from identity, so the checks after the
  // restart can tell the reset happened.
  turned.SetEulerAngles(90.0f, 0.0f, 0.0f);
  main->SetCameraPosition(VisVector_cl(10, 20, 300));
  main->SetCameraRotation(turned);
  main->SetClipPlanes(1.0f, 50.0f);
  // After the restart, GetCameraOwner returning main shows this sharing no longer holds.
  main->ShareCameraWith(&other);
  app.DeInitEngine();

  ASSERT_TRUE(app.InitEngine());
  EXPECT_EQ(main->GetCameraOwner(), main);
  EXPECT_TRUE(main->GetCameraPosition() == VisVector_cl(0, 0, 0));
  EXPECT_TRUE(main->GetCameraRotation().GetColumn(0) == VisVector_cl(1, 0, 0));
  EXPECT_TRUE(main->GetCameraRotation().GetColumn(1) == VisVector_cl(0, 1, 0));
  float nearClip = 0, farClip = 0;
  main->GetClipPlanes(nearClip, farClip);
  EXPECT_EQ(nearClip, 5.0f);
  EXPECT_EQ(farClip, 32000.0f);
  EXPECT_FALSE(main->HasCustomProjection());
}

TEST_F(AppFrameTest, RenderPiecesRunTheRenderHooksAndPresentOnce) {
  ASSERT_TRUE(app.InitEngine());
  Recorder hooks(events, Vision::Callbacks.OnRenderHook, "render");
  Recorder update(events, Vision::Callbacks.OnUpdateSceneBegin, "sceneBegin");

  // The pieces are called by hand in Run's order. The hooks fire and the screen is presented once,
  // but the frame count stays 0 and OnUpdateSceneBegin does not fire.
  app.BeginRendering();
  EXPECT_TRUE(app.IsRendering());
  app.GlobalTick();
  app.ActivateMainContext();
  app.RenderScene();
  app.UpdatePostRender();
  app.EndRendering();
  app.UpdateScreen();

  EXPECT_EQ(events, (Events{"render:0x8000", "render:0x200000"}));
  EXPECT_FALSE(app.IsRendering());
  EXPECT_EQ(app.GetPresentCount(), 1u);
  EXPECT_EQ(app.GetFrameCount(), 0u);
}

TEST_F(AppFrameTest, ShutdownReleasesEverythingAndCanRunTwice) {
  ASSERT_TRUE(app.InitEngine());
  new VisBaseEntity_cl();
  Recorder a(events, Vision::Callbacks.OnEngineDeInit, "deinit");

  // Shutdown stops the engine and frees the entity. The second call adds no "deinit" event.
  Vision::Shutdown();
  EXPECT_FALSE(app.IsEngineInitialized());
  EXPECT_EQ(LiveEntityCount(), 0);
  EXPECT_FALSE(VVideo::IsInitialized());
  Vision::Shutdown();
  EXPECT_EQ(events, Events{"deinit"});
}

TEST_F(AppFrameTest, WindowProcedureMovesTheMouseAndReleasesKeysOnFocusLoss) {
  // x goes in the low 16 bits and y in the high 16: -5 becomes 0xFFFB, and the mouse must read it
  // back as signed to give -5.0.
  const INT_PTR lParam = (INT_PTR)((uint32_t)(uint16_t)-5 | ((uint32_t)300 << 16));
  EXPECT_EQ(VisionWndProc(nullptr, WM_MOUSEMOVE, 0, lParam), 0);
  EXPECT_EQ(Vision::Mouse.GetX(), -5.0f);
  EXPECT_EQ(Vision::Mouse.GetY(), 300.0f);

  Vision::Key.InjectKey('W', 0x11, true);
  ASSERT_TRUE(Vision::Key.IsPressed_SC(0x11));
  // Losing focus releases the held scan code 0x11, even though no key-up was injected.
  VisionWndProc(nullptr, WM_KILLFOCUS, 0, 0);
  EXPECT_FALSE(Vision::Key.IsPressed_SC(0x11));
}

}  // namespace
