// The sea radar and its markers.
#include "Managers/RadarManager.h"

#include "core/ComponentMessages.h"
#include "core/GameManager.h"
#include "core/RtsManager.h"
#include "entities/TownEntity.h"
#include "entities/UnitEntity.h"
#include "gui/FrameRadar.h"
#include "gui/GUIManager.h"
#include "Managers/LandRadarManager.h"
#include "Managers/SoundManager.h"

#include "engine/Vision.h"
#include "engine/core/VisCallbacks.h"
#include "engine/core/VisRenderContext.h"

#include <algorithm>
#include <cmath>

namespace {
const float kPi = 3.14159265358979f;
// The pulse phase restarts at 0 once past about 2π; by then sin(4 · phase) has run four whole
// cycles.
const float kPulseWrap = 6.283f;
// The distance that means no blueprint is tracked, equal to the header's starting value.
const float kNoBlueprint = 100000.0f;
// A point behind the camera is pushed this far out along its side.
const float kBehindDistance = 1.0e6f;
// The walk along the border to a clear place, in pixels a step.
const float kClearStep = 4.0f;

// Exact float equality on x, y and z; w is ignored.
bool SamePlace(const VisVector_cl& a, const VisVector_cl& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A negative video size reads as 0.
void VideoSize(float& w, float& h) {
  w = (float)std::max(0, VVideo::GetCurrentWidth());
  h = (float)std::max(0, VVideo::GetCurrentHeight());
}
}  // namespace

// ---------------------------------------------------------------------------
// Border geometry

void RadarBorder::Set(float w, float h, float nearLeft, float nearTop, float farRight, float farBottom) {
  // For example, w 1280, h 720 and every inset 31 give corners (31,31), (1249,31), (1249,689),
  // (31,689) and centre (640,360).
  width = w;
  height = h;
  centreX = w * 0.5f;
  centreY = h * 0.5f;
  corners[0] = VisVector_cl(nearLeft, nearTop, 0, 1);
  corners[1] = VisVector_cl(w - farRight, nearTop, 0, 1);
  corners[2] = VisVector_cl(w - farRight, h - farBottom, 0, 1);
  corners[3] = VisVector_cl(nearLeft, h - farBottom, 0, 1);
}

bool RadarBorder::FindHit(float x, float y, float& hitX, float& hitY) const {
  const float dx = x - centreX, dy = y - centreY;
  // Starting at the point's own squared distance, only an edge crossed before reaching (x, y)
  // counts, so a point inside the rectangle finds none and returns false.
  float best = dx * dx + dy * dy;
  bool found = false;
  for (int i = 0; i < 4; ++i) {
    const VisVector_cl& a = corners[i];
    const VisVector_cl& b = corners[(i + 1) % 4];
    const float ex = b.x - a.x, ey = b.y - a.y;
    // centre + t * d == a + s * e
    const float denominator = dx * ey - dy * ex;
    // An edge parallel to the ray never meets it.
    if (denominator == 0.0f) continue;
    const float ax = a.x - centreX, ay = a.y - centreY;
    // Example with the corners above and (x, y) = (2000,360): the right edge gives denominator
    // 1360·658 = 894880, t = 0.448 and s = 0.5, so the hit is (1249,360), at squared distance
    // 370881 < 1849600; the parallel top edge was skipped.
    const float t = (ax * ey - ay * ex) / denominator;
    const float s = (ax * dy - ay * dx) / denominator;
    // t < 0 lies behind the centre, and s < 0 lies before the edge's first corner.
    if (t < 0.0f || s < 0.0f) continue;
    const float px = centreX + t * dx, py = centreY + t * dy;
    const float distance = (px - centreX) * (px - centreX) + (py - centreY) * (py - centreY);
    if (distance >= best) continue;
    best = distance;
    hitX = px;
    hitY = py;
    found = true;
  }
  return found;
}

bool RadarBorder::KeepClear(float& x, float& y, const ScreenRect& box, const std::vector<ScreenRect>& taken) const {
  auto clearAt = [&](float px, float py) {
    const ScreenRect drawn{px + box.left, py + box.top, px + box.right, py + box.bottom};
    return std::none_of(taken.begin(), taken.end(), [&](const ScreenRect& t) { return drawn.Overlaps(t); });
  };
  // Already clear: the point stays and the answer is true.
  if (clearAt(x, y)) return true;

  // The border as one closed path: its edges' lengths and where (x, y) lies on it.
  float lengths[4];
  // nearest < 0 means no edge measured yet; start is the arc length along the border of the
  // point's projection onto the nearest edge.
  float perimeter = 0.0f, start = 0.0f, nearest = -1.0f;
  for (int i = 0; i < 4; ++i) {
    const VisVector_cl& a = corners[i];
    const VisVector_cl& b = corners[(i + 1) % 4];
    const float ex = b.x - a.x, ey = b.y - a.y;
    lengths[i] = std::sqrt(ex * ex + ey * ey);
    if (lengths[i] > 0.0f) {
      // The projection is clamped to the edge, so a point past a corner maps to that corner.
      const float t = std::clamp(((x - a.x) * ex + (y - a.y) * ey) / (lengths[i] * lengths[i]), 0.0f, 1.0f);
      const float dx = a.x + t * ex - x, dy = a.y + t * ey - y;
      const float distance = dx * dx + dy * dy;
      if (nearest < 0.0f || distance < nearest) {
        nearest = distance;
        start = perimeter + t * lengths[i];
      }
    }
    perimeter += lengths[i];
  }
  // A border of zero size has nowhere to move to.
  if (perimeter <= 0.0f) return false;
  auto pointAt = [&](float along, float& px, float& py) {
    // Arc lengths wrap both ways round the closed path, so start − d below zero lands on the last
    // edges.
    along = std::fmod(along, perimeter);
    if (along < 0.0f) along += perimeter;
    int i = 0;
    while (i < 3 && along > lengths[i]) along -= lengths[i++];
    const VisVector_cl& a = corners[i];
    const VisVector_cl& b = corners[(i + 1) % 4];
    const float t = lengths[i] > 0.0f ? std::min(along / lengths[i], 1.0f) : 0.0f;
    px = a.x + t * (b.x - a.x);
    py = a.y + t * (b.y - a.y);
  };
  // Both ways round at once, so the nearest clear place wins.
  for (float d = kClearStep; d <= perimeter * 0.5f; d += kClearStep) {
    for (float along : {start + d, start - d}) {
      float px = 0.0f, py = 0.0f;
      pointAt(along, px, py);
      if (!clearAt(px, py)) continue;
      x = px;
      y = py;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Life cycle

RadarManager::RadarManager() {
  // Registrations here are undone in the destructor.
  Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this);
  Vision::Callbacks.OnEngineDeInit.RegisterCallback(this);
  GameManager::Callbacks.OnEntityDestroyed.RegisterCallback(this);
}

RadarManager::~RadarManager() {
  m_markers.clear();
  Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
  Vision::Callbacks.OnEngineDeInit.DeregisterCallback(this);
  GameManager::Callbacks.OnEntityDestroyed.DeregisterCallback(this);
  // The land radar singleton goes with this one.
  LandRadarManager::CleanInstance();
}

void RadarManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data) return;
  // Dispatch is by the sender's address; the land radar's update follows the sea radar's, so it
  // sees this frame's taken rectangles.
  if (data->m_pSender == &Vision::Callbacks.OnUpdateSceneBegin) {
    Update();
    if (LandRadarManager::HasInstance()) LandRadarManager::GetInstance()->Update();
  } else if (data->m_pSender == &Vision::Callbacks.OnEngineDeInit) {
    // The indicators are forgotten first, so emptying the list requests no removal from them.
    ClearMarkers();
    m_markers.clear();
  } else if (data->m_pSender == &GameManager::Callbacks.OnEntityDestroyed) {
    // The data of this callback is taken to be a BaseEntityDataObject.
    VisBaseEntity_cl* gone = static_cast<BaseEntityDataObject*>(data)->m_pEntity;
    if (!gone) return;
    // A blueprint destroyed without being collected no longer counts as the nearest.
    if (m_pNearestBlueprint && static_cast<VisBaseEntity_cl*>(m_pNearestBlueprint) == gone) ResetNearestBlueprint();
    // Every marker of the entity goes, each indicator asked to remove itself.
    for (auto it = m_markers.begin(); it != m_markers.end();) {
      if (it->entity && static_cast<VisBaseEntity_cl*>(it->entity) == gone)
        it = Erase(it);
      else
        ++it;
    }
  }
}

// ---------------------------------------------------------------------------
// Markers

const RadarMarker* RadarManager::FindMarker(const BaseEntity* entity) const {
  // Returns the first marker of the entity; position markers match a null entity.
  for (const RadarMarker& marker : m_markers)
    if (marker.entity == entity) return &marker;
  return nullptr;
}

std::vector<RadarMarker>::iterator RadarManager::Erase(std::vector<RadarMarker>::iterator it) {
  // The indicator is flagged before the marker holding its pointer is erased; the returned
  // iterator is the next marker.
  if (it->indicator) it->indicator->SetRemoveRequest(true);
  return m_markers.erase(it);
}

void RadarManager::Add(BaseEntity* entity, int kind) {
  if (!entity) return;
  if (const RadarMarker* existing = FindMarker(entity)) {
    // The only replacement allowed is an attack alert over a selected-unit marker; any other
    // repeat is ignored.
    if (!(kind == TRACK_UNIT_UNDER_ATTACK && existing->kind == TRACK_SELECTED_UNIT)) return;
    Remove(entity);
  }
  FrameRadar* indicator =
      GUIManager::HasInstance() ? GUIManager::GetInstance()->ShowRadarIndicator((TrackIndicatorType)kind) : nullptr;
  // Without an indicator no marker is kept.
  if (!indicator) return;
  RadarMarker marker;
  marker.position = entity->GetPosition();
  marker.position.w = 1.0f;
  marker.entity = entity;
  marker.indicator = indicator;
  marker.kind = kind;
  // Only units get a face image and, for an alert, the under-attack sound at the unit's position
  // with range 400.
  if (entity->IsOfType(UnitEntity::GetClassTypeId())) {
    const UnitEntity* unit = static_cast<const UnitEntity*>(entity);
    marker.imageName = unit->GetTypeImage();
    marker.imageSet = unit->GetTypeImageSet();
    if (kind == TRACK_UNIT_UNDER_ATTACK)
      SoundManager::GetInstance()->PlaySound((UnitType)unit->GetUnitType(), SOUND_UNDER_ATTACK, 1.0f,
                                             unit->GetPosition(), 400.0f, 0.0f);
  }
  // The indicator's root lets clicks through already (FrameRadar::HookComponents).
  m_markers.push_back(marker);
}

void RadarManager::Remove(BaseEntity* entity) {
  auto it = std::find_if(m_markers.begin(), m_markers.end(),
                         [entity](const RadarMarker& m) { return m.entity == entity; });
  if (it != m_markers.end()) Erase(it);
}

void RadarManager::Add(const VisVector_cl& position) {
  for (const RadarMarker& marker : m_markers)
    if (!marker.entity && SamePlace(marker.position, position)) return;
  FrameRadar* indicator =
      GUIManager::HasInstance() ? GUIManager::GetInstance()->ShowRadarIndicator(TRACK_TARGET) : nullptr;
  if (!indicator) return;
  RadarMarker marker;
  // Only x, y and z are copied; w is set to 1 so the point projects as a position.
  marker.position = VisVector_cl(position.x, position.y, position.z);
  marker.position.w = 1.0f;
  marker.indicator = indicator;
  marker.kind = TRACK_TARGET;
  m_markers.push_back(marker);
}

void RadarManager::Remove(const VisVector_cl& position) {
  auto it = std::find_if(m_markers.begin(), m_markers.end(),
                         [&position](const RadarMarker& m) { return !m.entity && SamePlace(m.position, position); });
  if (it != m_markers.end()) Erase(it);
}

void RadarManager::ClearMarkers() {
  // Markers stay, but with null indicators Update skips them until they are reset.
  for (RadarMarker& marker : m_markers) marker.indicator = nullptr;
}

void RadarManager::ResetTracking() {
  for (RadarMarker& marker : m_markers) {
    marker.entity = nullptr;
    if (marker.indicator) marker.indicator->SetRemoveRequest(true);
  }
  m_markers.clear();
}

void RadarManager::ResetNearestBlueprint() {
  m_pNearestBlueprint = nullptr;
  m_fNearestBlueprintDistance = kNoBlueprint;
}

// Example: A tracked at 50; B reports 30 and takes over, returning 30; A then reports 40 and gets
// 30, so it is not the nearest; B reporting 80 keeps B and returns 80.
float RadarManager::PollBlueprintDistance(BaseEntity* entity, float distance) {
  if (!entity) return -1.0f;
  if (!m_pNearestBlueprint || entity == m_pNearestBlueprint || distance < m_fNearestBlueprintDistance) {
    m_pNearestBlueprint = entity;
    m_fNearestBlueprintDistance = distance;
  }
  return m_fNearestBlueprintDistance;
}

void RadarManager::SetAllVisible(bool visible) {
  for (RadarMarker& marker : m_markers)
    if (marker.indicator) marker.indicator->SetVisible(visible);
  if (LandRadarManager::HasInstance()) LandRadarManager::GetInstance()->SetAllVisible(visible);
}

void RadarManager::UnitClickedToBeFollowed(FrameRadar* indicator) {
  if (!indicator) return;
  for (const RadarMarker& marker : m_markers) {
    // Only a unit marker whose indicator is the clicked one qualifies.
    if (marker.indicator != indicator || !marker.entity || !marker.entity->IsOfType(UnitEntity::GetClassTypeId()))
      continue;
    VisBaseEntity_cl* camera = Vision::Game.SearchEntity("CameraEntity");
    // Without a camera entity the search stops and nothing is followed.
    if (!camera) return;
    RtsManager::GlobalManager().SetFollowedUnit(static_cast<UnitEntity*>(marker.entity));
    Vision::Game.SendMsg(camera, VIS_MSG_USER_CAMERA_FOLLOW_START, 0, 0);
    GameManager::GetInstance()->SetFollowCameraState(true);
    return;
  }
}

// ---------------------------------------------------------------------------
// Per frame

void RadarManager::ProjectToScreen(const VisVector_cl& point, float& x, float& y) {
  const VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
  // A successful projection is used as it stands.
  if (context->Project2D(point, x, y)) return;
  // Behind the camera: straight out from the centre on the target's side (left
  // or right, above or below), below the screen when it is right behind.
  const VisVector_cl local = context->GetCameraRotation().GetTransposed() * (point - context->GetCameraPosition());
  int w = 0, h = 0;
  context->GetSize(w, h);
  float sideX = -local.y, sideY = -local.z;
  const float length = std::sqrt(sideX * sideX + sideY * sideY);
  // Straight behind, with no side, the direction defaults to (0,1), below the screen.
  if (length <= 0.0f) {
    sideX = 0.0f;
    sideY = 1.0f;
  } else {
    sideX /= length;
    sideY /= length;
  }
  // Screen y runs down: a target below the eye lies below the screen.
  x = 0.5f * (float)w + sideX * kBehindDistance;
  y = 0.5f * (float)h + sideY * kBehindDistance;
}

void RadarManager::Update() {
  // The geometry check and the per-marker work both wait for a player entity.
  if (!GameManager::HasInstance() || !GameManager::GetInstance()->GetPlayerEntity()) return;
  // The video mode may change (the settings' apply asks again), so the border follows it.
  if (!m_bGeometryReady) {
    float w = 0.0f, h = 0.0f;
    VideoSize(w, h);
    m_border.Set(w, h, BORDER_INSET, BORDER_INSET, BORDER_INSET, BORDER_INSET);
    m_bGeometryReady = true;
  }
  m_fPulsePhase += Vision::Timer.GetTimeDifference();
  if (m_fPulsePhase > kPulseWrap) m_fPulsePhase = 0.0f;
  // sin + 1.2 capped at 1: the alpha spans 0.2 to 1 and stays fully opaque whenever sin ≥ −0.2.
  const float pulse = std::min(std::sin(4.0f * m_fPulsePhase) + 1.2f, 1.0f);
  // Indicators on the border keep clear of the HUD's panels and of each other.
  m_taken.clear();
  if (GUIManager::HasInstance()) GUIManager::GetInstance()->CollectHudPanels(m_taken);
  const float half = FrameRadar::SIZE * 0.5f;
  const ScreenRect box{-half, -half, half, half};
  // A location of 0 is what the code treats as the world map.
  const bool onWorldMap = GameManager::GetInstance()->GetLocation() == 0;

  for (auto it = m_markers.begin(); it != m_markers.end();) {
    RadarMarker& marker = *it;
    FrameRadar* indicator = marker.indicator;
    // Markers left without indicators by ClearMarkers are skipped.
    if (!indicator) {
      ++it;
      continue;
    }
    // A town stands on the world map only (elsewhere it is hidden): no other
    // scene holds the target, so nothing points to it there.
    if (!onWorldMap && marker.entity && marker.entity->IsOfType(TownEntity::GetClassTypeId())) {
      indicator->SetVisible(false);
      marker.onBorder = false;
      ++it;
      continue;
    }
    if (marker.entity) {
      // Entity markers follow their entity each frame; position markers keep their fixed point.
      marker.position = marker.entity->GetPosition();
      marker.position.w = 1.0f;
    }
    float x = 0.0f, y = 0.0f;
    ProjectToScreen(marker.position, x, y);
    float hitX = 0.0f, hitY = 0.0f;
    // Pinned means the projected point lies beyond the border, including any point behind the
    // camera.
    const bool pinned = m_border.FindHit(x, y, hitX, hitY);
    if (pinned) {
      indicator->SetType(marker.kind);
      if (marker.kind == TRACK_TARGET) indicator->SetAlpha(pulse);
      if (marker.kind == TRACK_SELECTED_UNIT || marker.kind == TRACK_UNIT_UNDER_ATTACK) {
        // The rotation uses the unclamped projected point: a target straight below the centre
        // gives atan2(0, +) = 0 and thus 180 degrees; one straight to the right gives 90.
        marker.arrowRotation = 180.0f - std::atan2(x - m_border.centreX, y - m_border.centreY) * 180.0f / kPi;
        if (marker.kind == TRACK_UNIT_UNDER_ATTACK) indicator->SetAlpha(pulse);
      }
      x = hitX;
      y = hitY;
      // When no clear place exists, the indicator stays at the hit point.
      m_border.KeepClear(x, y, box, m_taken);
      m_taken.push_back(ScreenRect{x + box.left, y + box.top, x + box.right, y + box.bottom});
      // Written when a target leaves the screen, not on every frame it stays off.
      if (!marker.onBorder)
        Vision::Error.SystemMessage("RadarManager: kind %d indicator on the screen border at (%.0f, %.0f)", marker.kind,
                                    x, y);
    } else if (marker.kind == TRACK_BLUEPRINT) {
      indicator->ShowCompassCrossOnly();
    } else if (marker.kind == TRACK_SELECTED_UNIT) {
      indicator->HideAllMarkers();
    } else if (marker.kind == TRACK_UNIT_UNDER_ATTACK) {
      // The alert ends as soon as the unit is on screen.
      it = Erase(it);
      continue;
    } else {
      indicator->SetAlpha(1.0f);
      indicator->SetType(TRACK_TARGET_ON_SCREEN);
    }
    marker.onBorder = pinned;
    // Kinds that never set a rotation pass the stored one, 0 for targets.
    indicator->SetPosition(x, y, marker.arrowRotation, marker.imageName.AsChar(), marker.imageSet.AsChar());
    ++it;
  }
}
