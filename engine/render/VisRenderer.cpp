// The renderer's switches (Vision::Renderer); the null device keeps them for the game to read.
#include "engine/render/VisRenderer.h"

#include "engine/base/VisError.h"
#include "engine/core/VisGame.h"
#include "engine/core/VisRenderContext.h"
#include "engine/os/VOs.h"
#include "engine/render/IVRendererNode.h"
#include "engine/render/VGLDevice.h"
#include "engine/render/VHardwareCursor.h"
#include "engine/render/VImageFile.h"
#include "engine/render/VTextureManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace Vision {
VisRenderer_cl Renderer;
}  // namespace Vision

VisRenderer_cl::~VisRenderer_cl() = default;  // nodes go at the engine's end, while their post-processes' code is there

void VisRenderer_cl::SetRendererNode(int i, IVRendererNode* node) {
  if (i < 0 || i >= kMaxRendererNodes || m_pNodes[i] == node) return;
  IVRendererNode* old = m_pNodes[i];
  m_pNodes[i] = node;
  delete old;
}

void VisRenderer_cl::DeleteRendererNodes() {
  for (int i = 0; i < kMaxRendererNodes; ++i) SetRendererNode(i, nullptr);
}

int VisRenderer_cl::ResetEffectCaches() {
  std::vector<VTextureObject*> reloaded;
  const int count = Vision::TextureManager.ReloadModified(&reloaded);
  VTextureObject* cursor = Vision::HardwareCursor.GetImage();
  if (cursor && std::find(reloaded.begin(), reloaded.end(), cursor) != reloaded.end()) Vision::HardwareCursor.ApplyToWindow();
  return count;
}

int VisRenderer_cl::ReloadShaderAssignments() { return Vision::Game.ReloadMeshSurfaceTextures(); }

namespace {

// Where the picture was taken from, so that a reader of the log can tell where on
// it a point of the world lies.
std::string DescribeCamera() {
  const VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
  const VisVector_cl& p = context->GetCameraPosition();
  const VisVector_cl angles = context->GetCameraRotation().GetEulerAngles();
  float tanX = 0.0f, tanY = 0.0f;
  context->GetHalfFovTangents(tanX, tanY);
  // A half angle's tangent to the whole angle in degrees.
  const auto whole = [](float tangent) { return std::atan(tangent) * 360.0 / 3.14159265358979; };
  char text[192];
  snprintf(text, sizeof(text), "camera at %.3f %.3f %.3f, yaw %.3f pitch %.3f roll %.3f, view %.4f x %.4f degrees",
           p.x, p.y, p.z, angles.x, angles.y, angles.z, whole(tanX), whole(tanY));
  return text;
}

}  // namespace

// Headless there is no picture to save: a blank frame would pass for one.
bool VisRenderer_cl::SaveScreenShot(std::string* outFile) {
  if (outFile) outFile->clear();
  VGLDevice& device = VGLDevice::GetInstance();
  if (!device.IsOpen()) {
    Vision::Error.Warning("Screenshot not saved: no window (ENGINE_VIDEO=null)");
    return false;
  }
  VImage frame;
  if (!device.ReadFrame(frame)) {
    Vision::Error.Warning("Screenshot not saved: the frame could not be read");
    return false;
  }
  namespace fs = std::filesystem;
  const std::string program = VGetModuleFileName();
  const fs::path folder = program.empty() ? fs::current_path() : fs::path(program).parent_path();
  // The first free number: earlier screenshots are kept.
  for (int i = 1; i <= 9999; ++i) {
    char name[32];
    snprintf(name, sizeof(name), "Screenshot_%04d.png", i);
    std::error_code ec;
    const fs::path path = folder / name;
    if (fs::exists(path, ec)) continue;
    if (!VImageFile::WritePng(path.c_str(), frame)) return false;
    Vision::Error.SystemMessage("Screenshot saved: %s (%s)", path.c_str(), DescribeCamera().c_str());
    if (outFile) *outFile = path.string();
    return true;
  }
  Vision::Error.Warning("Screenshot not saved: no free file name in \"%s\"", folder.c_str());
  return false;
}
