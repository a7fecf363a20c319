// Saltmarsh's land camera as the town's scene sets it up: pushed into each corner of
// its bounds, high and low, on a 16:9 screen, it reaches every corner from where it
// starts and the screen's corners always look at the town's ground, never past its
// edge into the void.
#include "components/LandBattleCameraComponent.h"
#include "core/RtsManager.h"
#include "support/LandBattleWorld.h"

#include "engine/Vision.h"
#include "engine/core/VisRenderContext.h"
#include "engine/core/VisionApp.h"
#include "engine/sound/VSoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

const float kDt = 1.0f / 60.0f;

enum { FORWARD = 101, BACK = 102, LEFT = 103, RIGHT = 104 };

class SaltmarshCameraDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VisRenderContext_cl::GetMainRenderContext()->GetFOV(m_fovX, m_fovY);
    VVideoConfig video;
    video.m_iXRes = 1280;
    video.m_iYRes = 720;
    VVideo::Initialize(video);
    ASSERT_TRUE(m_world.StartScene(kDt, 3u, "scenes\\town_harbour\\town_harbour.vscene"));
    RtsManager::GlobalManager().SetLandBattle(true);
    camera = Vision::Game.SearchEntity("CameraEntity");
    ASSERT_TRUE(camera);
    land = camera->Components<LandBattleCameraComponent>();
    ASSERT_TRUE(land);
  }
  void TearDown() override {
    RtsManager::GlobalManager().SetLandBattle(false);
    VSoundManager::GlobalManager().SetListenerCamera(nullptr);
    m_world.Stop();
    VVideo::DeInitialize();
    VisRenderContext_cl::GetMainRenderContext()->SetFOV(m_fovX, m_fovY);
  }

  // A frame of the camera with the two movement messages held.
  void Frame(int along, int across) {
    Vision::Timer.Update();
    for (int id = FORWARD; id <= RIGHT; ++id) camera->SendMsg(id, id == along || id == across ? 1 : 0, 0);
    Vision::Callbacks.OnFrameUpdatePreRender.TriggerCallbacks();
    Vision::Camera.Update();
  }

  // Where the main camera's ray through the screen pixel meets the ground (marched in
  // steps of a tenth of a unit); false when it meets none within 500 units.
  static bool GroundUnder(float x, float y, VisVector_cl& hit) {
    const VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
    const VisVector_cl from = context->GetCameraPosition();
    const VisVector_cl dir = context->GetViewRayDirection(x, y);
    for (float s = 0.0f; s < 500.0f; s += 0.1f) {
      hit = from + dir * s;
      if (hit.z <= Vision::World.GetHeightAtWorldPos(hit.x, hit.y)) return true;
    }
    return false;
  }

  // Each corner of the screen looks at the terrain; a failure says which and where.
  static void ExpectGroundInTheCorners(const std::string& where) {
    const VisVector_cl& origin = Vision::World.GetTerrainOrigin();
    const float x1 = origin.x + Vision::World.GetTerrainSizeX(), y1 = origin.y + Vision::World.GetTerrainSizeY();
    for (float sx : {0.0f, 1280.0f})
      for (float sy : {0.0f, 720.0f}) {
        VisVector_cl hit;
        const bool ground = GroundUnder(sx, sy, hit);
        EXPECT_TRUE(ground && hit.x >= origin.x && hit.x <= x1 && hit.y >= origin.y && hit.y <= y1)
            << where << ": the screen's corner (" << sx << ", " << sy << ") looks at (" << hit.x << ", " << hit.y
            << ")";
      }
  }

  LandBattleWorld m_world;
  float m_fovX = 0, m_fovY = 0;
  VisBaseEntity_cl* camera = nullptr;
  LandBattleCameraComponent* land = nullptr;
};

TEST_F(SaltmarshCameraDataTest, PushedIntoEachCornerOfItsBoundsHighAndLowTheScreenShowsOnlyGround) {
  const VisPath_cl* bounds = land->GetBoundsPath();
  ASSERT_TRUE(bounds);
  ASSERT_TRUE(Vision::World.IsHeightFieldTerrain()) << "ground with an edge";
  struct Push {
    int along, across;
    const char* name;
  };
  const Push pushes[] = {{FORWARD, LEFT, "up and north"},
                         {BACK, RIGHT, "down and south"},
                         {FORWARD, RIGHT, "up and south"},
                         {BACK, LEFT, "down and north"}};
  for (const float height : {land->GetMaxHeight(), land->GetMinHeight()}) {
    land->SetCurrentHeight(height);
    for (const Push& push : pushes) {
      // Three seconds: far more than the camera needs to cross its bounds.
      for (int frame = 0; frame < 180; ++frame) {
        Frame(push.along, push.across);
        ExpectGroundInTheCorners(std::string(push.name) + " at height " + std::to_string(height) + ", frame " +
                                 std::to_string(frame));
        if (HasFailure()) return;
      }
      // It came up against the bounds' corner that lies that way, not short of it.
      float nearest = 1e9f;
      for (int i = 0; i < bounds->GetPathNodeCount(); ++i)
        nearest = std::min(nearest, land->GetTarget().GetDistance2D(bounds->GetPathNode(i)->GetPosition()));
      EXPECT_LT(nearest, 3.0f) << push.name << ": the camera stopped at (" << land->GetTarget().x << ", "
                               << land->GetTarget().y << ")";
    }
  }
}

}  // namespace
