// The world map frame.
#include "gui/FrameMap.h"

#include "Managers/LocalizationTable.h"
#include "Managers/RadarManager.h"
#include "Managers/TownManager.h"
#include "Missions/MissionManager.h"
#include "core/BaseEntity.h"
#include "core/GameManager.h"
#include "entities/ShipEntity.h"
#include "entities/TownEntity.h"
#include "gui/CeguiCompat.h"
#include "gui/FrameCaptainsLog.h"
#include "gui/GUIManager.h"

#include "engine/Vision.h"
#include "engine/base/VisMath.h"

#include <CEGUI/Window.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {
// The map picture window, under which GetDot adds every cloned mission and town dot as a child.
const char kMapWindow[] = "MAP/Window/Map";
// The single player dot from the layout; it is found by name and never cloned.
const char kPlayerDot[] = "MAP/Window/Map/PlayerDot_Proto";
// Prototypes that GetDot clones for each mission marker and each town.
const char kMissionDotProto[] = "MAP/Window/Map/MissionDot_Proto";
const char kTownDotProto[] = "MAP/Window/Map/TownDot_Proto";
// The tool bar's exclamation mark on its map button.
const int kMapExclamation = 2;

// The picture spans -3000..3000 world units on 695 pixels and sits 144 pixels in
// and 108 pixels up in the frame.
const float kMapScale = 695.0f / 6000.0f;
const int kMapPixels = 695;
const int kMapOffsetX = 144;
const int kMapOffsetY = -108;
// The big town icons are 96 x 80 pixels, centred over the town.
const int kIconOffsetX = -38;
const int kIconOffsetY = -30;

// kPulseRate multiplies time inside the sine; kPulseWrap is about 2π, so with rate 4 a reset spans
// four sine periods: sin(4 × 6.283) ≈ sin(8π) ≈ 0, and the restart at zero lands near the same
// phase.
const float kPulseRate = 4.0f;
const float kPulseWrap = 6.283f;

CEGUI::String Text(const char* key) { return LocalizationTable::GetInstance()->GetText(key); }

// Any position has a pixel: one beyond the world's limit (or no number at all, from
// a damaged state) lies at the limit, far off the picture, where an int still holds it.
int MapPixel(float world) {
  // Clamping before the cast matters because converting a float beyond the range of int is
  // undefined; worked through the line below, world 0 gives (int)(347.5 - 0.5) = 347, world 3000
  // gives (int)694.5 = 694, and world -3000 gives (int)-0.5, which truncates to 0.
  const float at = std::isnan(world) ? kVisWorldLimit : std::clamp(world, -kVisWorldLimit, kVisWorldLimit);
  return (int)(at * kMapScale + 347.5f - 0.5f);
}

// Thin wrapper that lets HasTownIcon test prefixes without repeating the VString call.
bool StartsWith(const VString& text, const char* prefix) { return text.StartsWith(prefix); }

// The key a town without a name gets.
const char kNoTownName[] = "str_TOWN_NONE";

// The named towns and strongholds have their own picture on the map; a town
// without a name is a plain dot, not a picture of nothing.
bool HasTownIcon(const VString& key) {
  // These exclusions must be tested first: "str_TOWN_NONE" and "str_TOWN_SL…" both begin with
  // "str_TOWN", and "str_STRONGHOLD_BLACK…" begins with "str_STRO", so the general test below
  // would otherwise accept them.
  if (key.IsEmpty() || key == kNoTownName || StartsWith(key, "str_TOWN_SL") || StartsWith(key, "str_STRONGHOLD_BLACK"))
    return false;
  // Any key with neither prefix, and every excluded key, stays a plain dot.
  return StartsWith(key, "str_TOWN") || StartsWith(key, "str_STRO");
}
}  // namespace

FrameMap::FrameMap() : BaseWindow(WT_MAP, "Map.layout") {}

// Drops the pause that ToggleMap requests on opening, in case the frame is destroyed while still
// open.
FrameMap::~FrameMap() { RequestPause(false); }

// The x axis is mirrored: px = 695 - MapPixel(x) + 144 and py = MapPixel(y) - 108, so a world
// origin lands at (695 - 347 + 144, 347 - 108) = (492, 239).
void FrameMap::WorldToMap(const VisVector_cl& world, int& px, int& py) {
  px = kMapPixels - MapPixel(world.x) + kMapOffsetX;
  py = MapPixel(world.y) + kMapOffsetY;
}

// A failed bind of the close button aborts the hook before any text is set; missing legend labels
// are just skipped.
bool FrameMap::HookComponents() {
  if (!Bind("MAP/Window/CloseButton", CEGUI::Window::EventMouseClick,
            CEGUI::Event::Subscriber(&FrameMap::OnClose, this)))
    return false;
  const CEGUI::String title = CeguiCompat::ToGui("[font='SketchHeavyRegular-19']") + Text("str_MAP_TITLE");
  const CEGUI::String legend = CeguiCompat::ToGui("[font='SketchHeavyRegular-12']");
  if (CEGUI::Window* label = GetComponent("MAP/Window/Label")) label->setText(title);
  const std::pair<const char*, const char*> legends[] = {{"MAP/Window/Legend/LabelDot", "str_MAP_PLAYERDOT"},
                                                         {"MAP/Window/Legend/LabelMission", "str_MAP_MISSIONDOT"}};
  for (const auto& [widget, key] : legends) {
    CEGUI::Window* label = GetComponent(widget);
    if (!label) continue;
    label->setText(legend + Text(key));
    CeguiCompat::SetProperty(label, "HorzTextFormatting", "LeftAligned");
  }
  // Town dots are cloned here, once per hook. Update returns at once while m_bOpen is false, so at
  // this point it usually places nothing.
  UpdateTownDots();
  Update();
  return BaseWindow::HookComponents();
}

// Opening clears the tool bar mark, keeps a pending removal from taking the frame, moves the root
// under the base frame, pauses the game and places the dots. Closing resumes the captain's log
// mission, hides the root and releases the pause.
void FrameMap::ToggleMap() {
  m_bOpen = !m_bOpen;
  GUIManager* gui = GUIManager::GetInstance();
  if (m_bOpen) {
    gui->SetExclamationForButton(kMapExclamation, false);
    // Closed earlier in this frame: it stays rather than go after the GUI update.
    if (m_bRemoveRequested) CancelRemoveRequest();
    CEGUI::Window* sheet = gui->GetBaseFrame();
    if (gui->IsInitialized() && m_pRootWindow && sheet) {
      CeguiCompat::Try("open map", [&] {
        // The root is first taken from whatever parent it had, then added under the base sheet.
        if (CEGUI::Window* parent = m_pRootWindow->getParent()) parent->removeChild(m_pRootWindow);
        sheet->addChild(m_pRootWindow);
        // The sheet goes behind its siblings, while the map root is kept always on top of its own
        // siblings.
        sheet->moveToBack();
        m_pRootWindow->setAlwaysOnTop(true);
        m_pRootWindow->show();
      });
    }
    RequestPause(true);
    // Called after m_bOpen is set, so Update gets past its guard and places the mission and player
    // dots.
    Update();
    CEGUI::Window* dot = GetComponent(kPlayerDot);
    if (dot && dot->isVisible()) {
      const CEGUI::UVector2 at = dot->getPosition();
      Vision::Error.SystemMessage("FrameMap: opened, player dot at (%.0f, %.0f)", at.d_x.d_offset, at.d_y.d_offset);
    } else {
      Vision::Error.SystemMessage("FrameMap: opened, no player dot");
    }
    return;
  }
  if (gui->IsWindowVisible(WT_CAPTAINS_LOG))
    if (auto* log = dynamic_cast<FrameCaptainsLog*>(gui->FindWindowA(WT_CAPTAINS_LOG))) log->ResumeTrackedMission();
  if (m_pRootWindow) {
    CeguiCompat::Try("close map", [&] {
      m_pRootWindow->hide();
      m_pRootWindow->moveToBack();
    });
  }
  RequestPause(false);
  gui->CloseWindow(WT_MAP, false);
}

// Every cloned dot is destroyed, and both lists are cleared so that Update and the pulse loop no
// longer reach the destroyed windows.
bool FrameMap::OnClose(const CEGUI::EventArgs&) {
  ToggleMap();
  for (const CEGUI::String& name : m_createdDots) {
    if (CEGUI::Window* dot = GetComponent(name)) {
      CeguiCompat::Try("hide map dot", [&] { dot->hide(); });
      CeguiCompat::DestroyWindow(dot);
    }
  }
  m_createdDots.clear();
  m_pulsingDots.clear();
  return true;
}

// Returns the existing window of that full name, or clones the prototype under the last path part.
// For "MAP/Window/Map/MissionDot3", find_last_of gives the last '/' and the leaf is "MissionDot3";
// a name with no '/' gives npos + 1 = 0, which keeps the whole name. Null when the prototype, the
// map window, the clone or the add fails.
CEGUI::Window* FrameMap::GetDot(const CEGUI::String& name, const CEGUI::String& prototype) {
  if (CEGUI::Window* dot = GetComponent(name)) return dot;
  CEGUI::Window* proto = GetComponent(prototype);
  CEGUI::Window* map = GetComponent(kMapWindow);
  if (!proto || !map) return nullptr;
  const std::string full = CeguiCompat::ToUtf8(name);
  const std::string leaf = full.substr(full.find_last_of('/') + 1);
  CEGUI::Window* dot = CeguiCompat::CloneWindow(proto, leaf);
  if (!dot) return nullptr;
  // A clone that cannot be added is destroyed, so no parentless window is left behind.
  if (!CeguiCompat::Try("add map dot", [&] { map->addChild(dot); })) {
    CeguiCompat::DestroyWindow(dot);
    return nullptr;
  }
  // The full name is recorded so that Update can hide the dot and OnClose can destroy it later.
  m_createdDots.push_back(name);
  return dot;
}

// Positions are pure pixel offsets with a relative scale of 0, so they do not change when the map
// window is resized.
void FrameMap::PlaceDot(CEGUI::Window* dot, int px, int py) {
  CeguiCompat::Try("place map dot", [&] {
    dot->setPosition(CEGUI::UVector2(CEGUI::UDim(0.0f, (float)px), CEGUI::UDim(0.0f, (float)py)));
    dot->show();
  });
}

void FrameMap::Update() {
  if (!m_bOpen || !m_pRootWindow) return;
  // Every cloned dot except town dots is hidden first. Mission dots are then shown again only for
  // markers still present, so a dot whose marker went away stays hidden.
  for (const CEGUI::String& name : m_createdDots) {
    if (CEGUI::Window* dot = GetComponent(name)) {
      const bool town = CeguiCompat::ToUtf8(name).find("TownDot") != std::string::npos;
      CeguiCompat::Try("map dot", [&] { dot->setVisible(town); });
    }
  }
  // Cleared before PlacePlayerDot pushes the player dot again, so the list holds at most that one
  // dot.
  m_pulsingDots.clear();
  PlaceMissionDots();
  PlacePlayerDot();
}

void FrameMap::PlaceMissionDots() {
  if (!RadarManager::HasInstance()) return;
  const RadarManager* radar = RadarManager::GetInstance();
  // The tracked mission names the targets.
  const MissionData* tracked = MissionManager::GlobalManager().GetTrackedMissionData();
  // Without a tracked mission the tooltip is an empty string. Otherwise the tracked mission's
  // localized name fills the tooltip template.
  const CEGUI::String tooltip =
      !tracked ? CEGUI::String()
               : LocalizationTable::GetInstance()->GetText(
                     "str_TOOLTIP_MAP_MISSION",
                     LocalizationTable::GetInstance()->GetWideText(tracked->name.AsChar()).c_str());
  // Each marker's dot is named by its marker index, so the same index reuses the same window on
  // every update.
  for (int i = 0, n = radar->GetNumMarkers(); i < n; ++i) {
    const BaseEntity* entity = radar->GetMarker(i)->entity;
    if (!entity || entity->IsMarkedRemoved()) continue;
    // Only towns and ships get a mission dot; markers on other kinds of entity are skipped.
    if (!entity->IsOfType(TownEntity::GetClassTypeId()) && !entity->IsOfType(ShipEntity::GetClassTypeId())) continue;
    char name[64];
    std::snprintf(name, sizeof(name), "MAP/Window/Map/MissionDot%d", i);
    CEGUI::Window* dot = GetDot(name, kMissionDotProto);
    if (!dot) continue;
    int px = 0, py = 0;
    WorldToMap(entity->GetPosition(), px, py);
    PlaceDot(dot, px, py);
    CeguiCompat::Try("mission tooltip", [&] { dot->setTooltipText(tooltip); });
  }
}

void FrameMap::PlacePlayerDot() {
  GameManager* game = GameManager::GetInstance();
  VisBaseEntity_cl* player = game->GetPlayerEntity();
  CEGUI::Window* dot = GetComponent(kPlayerDot);
  if (!player || !dot) return;
  VisVector_cl at = player->GetPosition();
  // On land the map shows the town the player is in.
  if (!game->IsPlayerAtSea()) {
    // When there is no current town, the dot stays at the player's own position.
    const TownEntity* town = TownManager::GetInstance()->GetCurrentTownInfo().town;
    if (town) at = town->GetPosition();
  }
  int px = 0, py = 0;
  WorldToMap(at, px, py);
  PlaceDot(dot, px, py);
  // Brought to the front so that it draws above the mission and town dots it may overlap.
  CeguiCompat::Try("player dot", [&] { dot->moveToFront(); });
  m_pulsingDots.push_back(dot);
}

// Only towns the player has found get a dot, named by their index in the collected list.
void FrameMap::UpdateTownDots() {
  DynArray_cl<TownEntity*> towns(0, nullptr);
  TownManager::GetInstance()->CollectTowns(&towns, -1);
  for (unsigned i = 0, used = towns.GetValidSize(); i < used; ++i) {
    TownEntity* town = towns.Get(i);
    if (!town || !town->IsFound()) continue;
    char name[64];
    std::snprintf(name, sizeof(name), "MAP/Window/Map/TownDot%u", i);
    CEGUI::Window* dot = GetDot(name, kTownDotProto);
    if (!dot) continue;
    const VString& key = town->GetTownNameKey();
    int px = 0, py = 0;
    WorldToMap(town->GetPosition(), px, py);
    if (HasTownIcon(key)) {
      // An icon town takes its picture from the WorldMap image set under its name key, at 96 by 80
      // pixels. Other towns keep the prototype's look.
      CeguiCompat::SetProperty(dot, "Image", std::string("set:WorldMap image:") + key.AsChar());
      CeguiCompat::Try("town icon", [&] {
        dot->setSize(CEGUI::USize(CEGUI::UDim(0.0f, 96.0f), CEGUI::UDim(0.0f, 80.0f)));
      });
      CeguiCompat::SetProperty(dot, "HorzFormatting", "CentreAligned");
      px += kIconOffsetX;
      py += kIconOffsetY;
    }
    PlaceDot(dot, px, py);
  }
}

void FrameMap::OnBeforeGUIUpdate() {
  BaseWindow::OnBeforeGUIUpdate();
  if (!m_bOpen || !m_pRootWindow) return;
  // alpha = min(1, sin(4t) + 1.2), so it stays at 1 while the sine is at least -0.2 and falls to
  // 0.2 at t ≈ 1.178, where sin(4t) = -1. It is computed from the time as it stands before this
  // frame's advance.
  const float alpha = std::min(1.0f, std::sin(m_fPulseTime * kPulseRate) + 1.2f);
  // The list holds at most the player dot, so time advances once per frame while that dot is
  // visible.
  for (CEGUI::Window* dot : m_pulsingDots) {
    if (!dot->isVisible()) continue;
    m_fPulseTime += Vision::Timer.GetTimeDifference();
    // setAlpha is called only when the value actually differs.
    if (dot->getAlpha() != alpha) CeguiCompat::Try("pulse", [&] { dot->setAlpha(alpha); });
    if (m_fPulseTime > kPulseWrap) m_fPulseTime = 0.0f;
  }
}
