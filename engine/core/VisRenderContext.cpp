// Render contexts: the main one and the one currently rendered to.
#include "engine/core/VisRenderContext.h"
#include "engine/core/IVisRenderLoop.h"
#include "engine/core/VisVisibilityCollector.h"
#include "engine/render/VTextureObject.h"

#include <cmath>

#include "engine/core/VisionApp.h"

namespace {
VisRenderContext_cl g_mainContext;
// Rendering goes to the main context until another one calls Activate.
VisRenderContext_cl* g_currentContext = &g_mainContext;
}  // namespace

VisRenderContext_cl* VisRenderContext_cl::GetMainRenderContext() { return &g_mainContext; }

VisRenderContext_cl* VisRenderContext_cl::GetCurrentContext() { return g_currentContext; }

void VisRenderContext_cl::Activate() { g_currentContext = this; }

VisRenderContext_cl::VisRenderContext_cl() = default;

VisRenderContext_cl::~VisRenderContext_cl() {
  // Going through the setters with null releases each held target and the loop exactly once.
  for (int i = 0; i < kMaxRenderTargets; ++i) SetRenderTarget(i, nullptr);
  SetDepthStencilTarget(nullptr);
  SetRenderLoop(nullptr);
  // A released context is never rendered to again.
  if (g_currentContext == this) g_currentContext = &g_mainContext;
}

namespace {
// Replaces a held reference.
template <class T>
void Hold(T*& slot, T* value) {
  // The reference is added before the old one is released, so setting the object already held
  // never drops its count to zero mid-swap.
  if (value) value->AddRef();
  T* old = slot;
  slot = value;
  if (old) old->Release();
}
}  // namespace

void VisRenderContext_cl::SetRenderTarget(int i, VTextureObject* texture) {
  // An index outside 0..3 is ignored.
  if (i >= 0 && i < kMaxRenderTargets) Hold(m_pTargets[i], texture);
}

VTextureObject* VisRenderContext_cl::GetRenderTarget(int i) const {
  return i >= 0 && i < kMaxRenderTargets ? m_pTargets[i] : nullptr;
}

void VisRenderContext_cl::SetDepthStencilTarget(VTextureObject* texture) { Hold(m_pDepthStencil, texture); }

VTextureObject* VisRenderContext_cl::GetDepthStencilTarget() const { return m_pDepthStencil; }

void VisRenderContext_cl::SetRenderLoop(IVisRenderLoop_cl* loop) { Hold(m_pRenderLoop, loop); }

void VisRenderContext_cl::SetCameraPosition(const VisVector_cl& p) {
  // With a shared camera, the pose is written into the owner's camera, so every context sharing it
  // moves too.
  if (m_pCameraOf)
    m_pCameraOf->SetCameraPosition(p);
  else
    m_camPos = p;
}

void VisRenderContext_cl::SetCameraRotation(const VisMatrix3x3_cl& m) {
  if (m_pCameraOf)
    m_pCameraOf->SetCameraRotation(m);
  else
    m_camRot = m;
}

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// The field of view whose half tangent is tan(fov / 2) * ratio.
float ScaledFov(float fov, float ratio) { return 2.0f * std::atan(std::tan(fov * 0.5f * kDegToRad) * ratio) / kDegToRad; }
}  // namespace

void VisRenderContext_cl::SetFOV(float horizontal, float vertical) {
  // Both axes 0 leave both stored values as they are.
  if (horizontal == 0.0f && vertical == 0.0f) return;
  int w = 0, h = 0;
  GetSize(w, h);
  const bool sized = w > 0 && h > 0;
  if (horizontal != 0.0f && vertical != 0.0f) {
    m_fovX = horizontal;
    m_fovY = vertical;
  } else if (horizontal != 0.0f) {
    m_fovX = horizontal;
    // For example, 90 degrees across 1280x720 gives tan 45 = 1, times 0.5625, which is about 58.7
    // degrees down. With no size, 0 is stored and the axis is derived in GetHalfFovTangents.
    m_fovY = sized ? ScaledFov(horizontal, (float)h / (float)w) : 0.0f;
  } else {
    m_fovY = vertical;
    m_fovX = sized ? ScaledFov(vertical, (float)w / (float)h) : 0.0f;
  }
}

void VisRenderContext_cl::GetHalfFovTangents(float& tanX, float& tanY) const {
  int w = 0, h = 0;
  GetSize(w, h);
  GetHalfFovTangents(w, h, tanX, tanY);
}

void VisRenderContext_cl::GetSize(int& w, int& h) const {
  // A target reporting width 0 counts as no target, and the video size is used.
  if (m_pTargets[0] && m_pTargets[0]->GetTextureWidth() > 0) {
    w = m_pTargets[0]->GetTextureWidth();
    h = m_pTargets[0]->GetTextureHeight();
    return;
  }
  w = VVideo::GetCurrentWidth();
  h = VVideo::GetCurrentHeight();
}

void VisRenderContext_cl::GetHalfFovTangents(int w, int h, float& tanX, float& tanY) const {
  // An axis left at 0 follows the other through the aspect (square without a size).
  const float aspect = (w > 0 && h > 0) ? (float)h / (float)w : 1.0f;
  // Without a horizontal field, the vertical one rules, defaulting to 90 degrees. The horizontal
  // tangent then divides by h/w.
  if (m_fovX > 0.0f) {
    tanX = std::tan(m_fovX * 0.5f * kDegToRad);
    tanY = m_fovY > 0.0f ? std::tan(m_fovY * 0.5f * kDegToRad) : tanX * aspect;
  } else {
    tanY = std::tan((m_fovY > 0.0f ? m_fovY : 90.0f) * 0.5f * kDegToRad);
    tanX = tanY / aspect;
  }
}

bool VisRenderContext_cl::Project2D(const VisVector_cl& point, float& x, float& y) const {
  // The transposed rotation takes the world offset into camera axes (x forward).
  const VisVector_cl local = GetCameraRotation().GetTransposed() * (point - GetCameraPosition());
  // Points at or behind the near distance along the forward axis have no screen position.
  if (local.x <= m_near) return false;
  int w = 0, h = 0;
  GetSize(w, h);
  const float halfW = 0.5f * (float)w, halfH = 0.5f * (float)h;
  float tanX = 0.0f, tanY = 0.0f;
  GetHalfFovTangents(w, h, tanX, tanY);
  // y points left, so positive y moves left of centre. For example, local (10, 5, 0) with tanX 1
  // at width 1280 gives x = 640 - 0.5 * 640 = 320.
  x = halfW - local.y / local.x / tanX * halfW;
  y = halfH - local.z / local.x / tanY * halfH;
  return true;
}

VisVisibilityCollector_cl* VisRenderContext_cl::GetVisibilityCollector() {
  static VisVisibilityCollector_cl collector;  // the main context's
  // The main context always returns its static collector and ignores any collector set on it.
  if (this == &g_mainContext) return &collector;
  return m_pCollector;
}

VisVector_cl VisRenderContext_cl::GetViewRayDirection(float x, float y) const {
  int w = 0, h = 0;
  GetSize(w, h);
  if (w <= 0 || h <= 0) return GetCameraDirection().GetNormalized();
  const float halfW = 0.5f * (float)w, halfH = 0.5f * (float)h;
  float tanX = 0.0f, tanY = 0.0f;
  GetHalfFovTangents(w, h, tanX, tanY);
  // Camera space: x forward, y left, z up, one unit ahead.
  const VisVector_cl local(1.0f, (halfW - x) / halfW * tanX, (halfH - y) / halfH * tanY);
  return (GetCameraRotation() * local).GetNormalized();
}

void VisRenderContext_cl::SetCustomProjectionMatrix(const VisMatrix4x4_cl* projection) {
  m_bCustomProjection = projection != nullptr;
  // Clearing also resets the stored matrix to a default-constructed one.
  m_customProjection = projection ? *projection : VisMatrix4x4_cl();
}
