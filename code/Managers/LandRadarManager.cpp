#include "Managers/LandRadarManager.h"

#include "core/GameManager.h"
#include "gui/GUIManager.h"
#include "Managers/SaveGameManager.h"

#include "engine/Vision.h"
#include "engine/base/VArchive.h"
#include "engine/core/VisBaseEntity.h"
#include "engine/core/VisRenderContext.h"
#include "engine/render/VTextureManager.h"
#include "engine/render/VisWorldRenderer.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
const int kBlockVersion = 1;
// Top-left offsets of a mask on the border: 13 in from the left and top edges,
// 51 from the right and bottom ones (the picture is 64 pixels).
const float kNear = -13.0f, kTop = -18.0f, kFar = 51.0f;
// Masks of textures loaded by name only (no size known) are drawn this big.
const float kDefaultMaskSize = 64.0f;
// A bar across the screen is at most this share of its height; a taller one is no
// bar the border steps inside.
const float kMostOfABar = 0.25f;
// Off screen until the first update places it.
const float kParked = -64.0f;
// What stands at a point this close to the screen's edge is partly off it (a
// buoy's pole reaches some 50 pixels up from its float): the point counts as out
// of sight, and its marker shows as well.
const float kSightInset = 64.0f;

// Whether the screen shows the point: well inside its edges, and not under one of
// the HUD's panels, which are opaque.
bool InSight(float x, float y, float w, float h, const std::vector<ScreenRect>& panels) {
  if (x < kSightInset || y < kSightInset || x > w - kSightInset || y > h - kSightInset) return false;
  return std::none_of(panels.begin(), panels.end(), [&](const ScreenRect& panel) {
    return x >= panel.left && x < panel.right && y >= panel.top && y < panel.bottom;
  });
}
}  // namespace

// The markers point at entities the manager does not own: it hears of each one's
// end itself, whether or not the sea radar is there to pass it on.
LandRadarManager::LandRadarManager() { GameManager::Callbacks.OnEntityDestroyed.RegisterCallback(this); }

LandRadarManager::~LandRadarManager() { GameManager::Callbacks.OnEntityDestroyed.DeregisterCallback(this); }

void LandRadarManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data || data->m_pSender != &GameManager::Callbacks.OnEntityDestroyed) return;
  Remove(static_cast<BaseEntityDataObject*>(data)->m_pEntity);
}

const LandRadarMarker* LandRadarManager::FindMarker(const VisBaseEntity_cl* entity) const {
  for (const LandRadarMarker& marker : m_markers)
    if (marker.entity == entity) return &marker;
  return nullptr;
}

void LandRadarManager::Add(VisBaseEntity_cl* entity, const char* texture) {
  if (!entity || !texture || !*texture || FindMarker(entity)) return;
  VTextureObject* picture = Vision::TextureManager.Load2DTextureFromFile(texture);
  if (!picture) return;
  LandRadarMarker marker;
  marker.entity = entity;
  marker.mask = new VisScreenMask_cl();
  marker.mask->SetTextureObject(picture);
  const float w = picture->GetTextureWidth() > 0 ? (float)picture->GetTextureWidth() : kDefaultMaskSize;
  const float h = picture->GetTextureHeight() > 0 ? (float)picture->GetTextureHeight() : kDefaultMaskSize;
  marker.mask->SetTargetSize(w, h);
  marker.mask->SetOrder(MASK_ORDER);
  marker.mask->SetTransparency(VIS_TRANSP_ALPHA);
  marker.mask->SetFiltering(false);
  marker.mask->SetPos(kParked, kParked);
  m_fMarkerWidth = w;
  m_markers.push_back(marker);
}

void LandRadarManager::Remove(VisBaseEntity_cl* entity) {
  if (!entity) return;
  auto it = std::find_if(m_markers.begin(), m_markers.end(),
                         [entity](const LandRadarMarker& m) { return m.entity == entity; });
  if (it != m_markers.end()) m_markers.erase(it);
}

void LandRadarManager::SetAllVisible(bool visible) {
  for (LandRadarMarker& marker : m_markers)
    if (marker.mask) marker.mask->SetVisible(visible);
}

void LandRadarManager::Update() {
  if (!GameManager::HasInstance()) return;
  GameManager* game = GameManager::GetInstance();
  if (!game->GetPlayerEntity()) return;
  const float screenW = (float)std::max(0, VVideo::GetCurrentWidth());
  const float screenH = (float)std::max(0, VVideo::GetCurrentHeight());
  std::vector<ScreenRect> panels;
  if (GUIManager::HasInstance()) GUIManager::GetInstance()->CollectHudPanels(panels);
  // A bar across the whole screen at its top or bottom (a conversation's banner)
  // brings that edge of the border inside it: the signs stand just clear of the bar,
  // where they point, rather than slide round to the sides.
  const float maskSize = m_fMarkerWidth > 0.0f ? m_fMarkerWidth : kDefaultMaskSize;
  float top = kTop, bottom = kFar;
  for (const ScreenRect& bar : panels) {
    if (bar.left > 0.0f || bar.right < screenW || bar.bottom - bar.top > screenH * kMostOfABar) continue;
    if (bar.top <= 0.0f) top = std::max(top, bar.bottom);
    if (bar.bottom >= screenH) bottom = std::max(bottom, screenH - bar.top + maskSize);
  }
  m_border.Set(screenW, screenH, kNear, top, kFar, bottom);
  // Clear of the HUD's panels, the sea radar's indicators and each other.
  std::vector<ScreenRect> taken = RadarManager::HasInstance() ? RadarManager::GetInstance()->GetTakenRects() : panels;
  // What the camera draws: a point on the screen past its far plane is not drawn.
  const VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
  std::unique_ptr<VisFrustum_cl> view;
  if (context) view = std::make_unique<VisFrustum_cl>(*context);
  for (LandRadarMarker& marker : m_markers) {
    if (!marker.entity || !marker.mask) continue;
    // Towns are found on the world map only.
    if (game->GetLocation() != 0 && marker.entity->IsOfType("TownEntity")) {
      marker.mask->SetVisible(false);
      marker.onBorder = false;
      continue;
    }
    float x = 0.0f, y = 0.0f, hitX = 0.0f, hitY = 0.0f;
    RadarManager::ProjectToScreen(marker.entity->GetPosition(), x, y);
    // Whether the mask is needed is told by the screen itself, not by the border
    // the masks are placed on, which reaches past the screen's top and left edges:
    // a point just beyond them would otherwise be neither seen nor pointed to.
    bool pinned = false;
    if (!InSight(x, y, screenW, screenH, panels) || (view && !view->IsPointInside(marker.entity->GetPosition()))) {
      // A point short of the border (near an edge, under a panel, too far off) has
      // its mask where the line from the centre towards it meets the border; one
      // that lies on the centre itself, on the top border.
      float dx = x - m_border.centreX, dy = y - m_border.centreY;
      if (dx == 0.0f && dy == 0.0f) dy = -1.0f;
      const float length = std::sqrt(dx * dx + dy * dy);
      pinned = m_border.FindHit(x, y, hitX, hitY);
      if (!pinned) {
        const float beyond = (screenW + screenH) / length + 1.0f;
        pinned = m_border.FindHit(m_border.centreX + dx * beyond, m_border.centreY + dy * beyond, hitX, hitY);
      }
    }
    const char* key = marker.entity->GetObjectKey() ? marker.entity->GetObjectKey() : "";
    if (pinned) {
      float w = 0.0f, h = 0.0f;
      marker.mask->GetTargetSize(w, h);
      const ScreenRect box{0.0f, 0.0f, w, h};
      m_border.KeepClear(hitX, hitY, box, taken);
      taken.push_back(ScreenRect{hitX, hitY, hitX + w, hitY + h});
      marker.mask->SetVisible(true);
      marker.mask->SetPos(hitX, hitY);
      // Written as the entity leaves the screen, not on every frame it stays off.
      if (!marker.onBorder)
        Vision::Error.SystemMessage("LandRadarManager: %s on the screen border at (%.0f, %.0f)", key, hitX, hitY);
    } else {
      marker.mask->SetVisible(false);
      marker.mask->SetPos(marker.position.x, marker.position.y);
      if (marker.onBorder) Vision::Error.SystemMessage("LandRadarManager: %s in sight", key);
    }
    marker.onBorder = pinned;
  }
}

bool LandRadarManager::SerializeX(VArchive& ar) {
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kBlockVersion);
    ar << (int32_t)m_savedList.size();
    for (int32_t value : m_savedList) ar << value;
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }
  SavedBlockReader block(ar, "LandRadarManager", kBlockVersion);
  if (!block.IsOpen()) return false;
  std::vector<int32_t> list = m_savedList;
  if (block.Has(1)) {
    int32_t count = 0;
    ar >> count;
    // Four bytes an entry: a count beyond what is left is damage, not a list.
    if (count < 0 || (int64_t)count * 4 > ar.GetRemaining()) return block.Fail("the saved list's length");
    list.assign(count, 0);
    for (int32_t& value : list) ar >> value;
  }
  if (!block.End()) return false;
  m_savedList = std::move(list);
  return true;
}
