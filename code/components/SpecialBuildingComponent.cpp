// Enterable buildings: the entering range, entering and leaving the building's
// screen, and the name tag.
#include "components/SpecialBuildingComponent.h"

#include "components/BuildableBuildingComponent.h"
#include "components/BuildingRangeTools.h"
#include "core/ComponentMessages.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/RtsManager.h"
#include "entities/BuildingBaseEntity.h"
#include "entities/Nation.h"
#include "entities/UnitEntity.h"
#include "gui/BaseWindow.h"
#include "gui/FrameBuildingInfo.h"
#include "gui/GUIManager.h"
#include "Managers/SaveGameManager.h"
#include "Managers/TownManager.h"
#include "Missions/MissionManager.h"
#include "util/MathTools.h"

#include "engine/base/VArchive.h"
#include "engine/base/VarTable.h"
#include "engine/base/VisInput.h"
#include "engine/core/VisBaseEntity.h"
#include "engine/core/VisCallbacks.h"
#include "engine/core/VisRenderContext.h"
#include "engine/core/VisVisibilityCollector.h"
#include "engine/core/VisWorld.h"

#include <CEGUI/Window.h>

#include <vector>

namespace {

// Version written into each saved block. On loading, the fields are read only when the block has
// version 2.
const char kBlockVersion = 2;
// Message id that MessageFunction turns into an EnterBuilding call.
const int kMessageEnterBuilding = 158;
// The editor's choices, in their numeric order.
const char* const kWindowTypes =
    "WT_NONE,WT_PIRATE_MANSION,WT_TRADING_POST,WT_BASIC_UNIT_BUILDING,WT_ADVANCED_UNIT_BUILDING,"
    "WT_SPECIAL_UNIT_BUILDING,WT_TAVERN,WT_SHIPYARD,WT_ALCHEMIST";

// For these three types, the player's heroes count towards the entering range as well as the
// player character.
bool IsUnitBuilding(int type) {
  return type == WT_BASIC_UNIT_BUILDING || type == WT_ADVANCED_UNIT_BUILDING || type == WT_SPECIAL_UNIT_BUILDING;
}

// Gives the GUI manager only when it exists and is initialized, and null otherwise, so callers
// skip GUI work before startup or after shutdown.
GUIManager* RunningGui() {
  if (!GUIManager::HasInstance()) return nullptr;
  GUIManager* gui = GUIManager::GetInstance();
  return gui->IsInitialized() ? gui : nullptr;
}

}  // namespace

V_IMPLEMENT_DYNCREATE_VARS(SpecialBuildingComponent, BaseComponent, &SpecialBuildingComponent::BuildVarList)

void SpecialBuildingComponent::BuildVarList(VARTABLE& t) {
  VAR_ENUM(t, SpecialBuildingComponent, m_eWindowType, "Which GUI frame to open", "WT_NONE", kWindowTypes);
  VAR_FLOAT(t, SpecialBuildingComponent, m_fEnteringDistance, "Distance where player can 'enter' building", "2.0");
}

SpecialBuildingComponent::SpecialBuildingComponent() = default;

// Deregisters from the scene callback before the tag is freed, so no later frame calls Update on a
// destroyed component.
SpecialBuildingComponent::~SpecialBuildingComponent() {
  Listen(false);
  delete m_pNameTag;
}

int SpecialBuildingComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) {
  if (!BaseComponent::CanAttachToObject(object, reason)) return 0;
  return BuildingRange::CanAttachToBuilding(object, reason);
}

// The m_bListening guard makes repeated calls register or deregister at most once.
void SpecialBuildingComponent::Listen(bool on) {
  if (on == m_bListening) return;
  m_bListening = on;
  if (on)
    Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this);
  else
    Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
}

VisBaseEntity_cl* SpecialBuildingComponent::GetOwnerEntity() const {
  return BuildingRange::AsEntity(m_pOwner);
}

// On detach, DeInitFunction runs while m_pOwner is still set, because it needs the owner entity to
// restore trace accuracy. On attach, InitFunction runs after the owner is set.
void SpecialBuildingComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  if (!owner && m_pOwner) DeInitFunction();
  BaseComponent::SetOwner(owner);
  if (owner) InitFunction();
}

void SpecialBuildingComponent::InitFunction() {
  Listen(true);
  // Polygon-accurate tracing is used while attached, and DeInitFunction sets it back to the
  // oriented box.
  if (VisBaseEntity_cl* owner = GetOwnerEntity()) owner->SetTraceAccuracy(VIS_TRACEACC_POLYGONS);
  // No tag is made in the editor or when one already exists, so a second InitFunction neither
  // leaks a tag nor adds it to the frame twice.
  if (Vision::Editor.IsInEditor() || m_pNameTag) return;
  m_pNameTag = new FrameBuildingInfo();
  // A tag whose Init fails is freed. AddToCurrentFrame then warns, because the tag is null.
  if (!m_pNameTag->Init()) {
    delete m_pNameTag;
    m_pNameTag = nullptr;
  }
  AddToCurrentFrame();
}

void SpecialBuildingComponent::DeInitFunction() {
  Listen(false);
  if (VisBaseEntity_cl* owner = GetOwnerEntity()) owner->SetTraceAccuracy(VIS_TRACEACC_OBOX);
  // The editor never created a tag, so only the listener and trace reset apply there.
  if (Vision::Editor.IsInEditor()) return;
  // The tag's window leaves the GUI before the tag object is deleted.
  RemoveFromCurrentFrame();
  delete m_pNameTag;
  m_pNameTag = nullptr;
}

void SpecialBuildingComponent::AddToCurrentFrame() {
  GUIManager* gui = RunningGui();
  if (!gui || !gui->GetBaseFrame() || !m_pNameTag || !m_pNameTag->GetRootWindow() ||
      !gui->AddToTheBaseFrame(m_pNameTag->GetRootWindow()))
    Vision::Error.Warning("Failed to ADD Name tag");
}

void SpecialBuildingComponent::RemoveFromCurrentFrame() {
  // A GUI shut down before the world (the program ends in a town) took the tag's
  // window with it: nothing is left to remove, and that is no fault.
  GUIManager* gui = RunningGui();
  if (!gui) return;
  if (!gui->GetBaseFrame() || !m_pNameTag || !m_pNameTag->GetRootWindow() ||
      !gui->RemoveFromTheBaseFrame(m_pNameTag->GetRootWindow()))
    Vision::Error.Warning("Failed to REMOVE health bar!");
}

// Only the scene-begin callback drives Update, and every other sender is ignored.
void SpecialBuildingComponent::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vision::Callbacks.OnUpdateSceneBegin) Update();
}

void SpecialBuildingComponent::MessageFunction(int id, INT_PTR p1, INT_PTR p2) {
  if (id == kMessageEnterBuilding) EnterBuilding();
}

// The range flag resets to false every frame and turns true only when a counted unit is near. With
// no owner it stays false and the highlight step is skipped.
void SpecialBuildingComponent::CheckDistance() {
  m_bInRange = false;
  VisBaseEntity_cl* owner = GetOwnerEntity();
  if (!owner) return;
  if (Player* player = RtsManager::GlobalManager().GetPlayer()) {
    std::vector<UnitEntity*> counting;
    if (UnitEntity* character = player->GetPlayerCharacter()) counting.push_back(character);
    if (IsUnitBuilding(m_eWindowType)) {
      for (int i = 0; i < player->GetPlayerUnitCount(); ++i) {
        UnitEntity* unit = player->GetPlayerUnit((unsigned)i);
        if (unit && unit != player->GetPlayerCharacter() && unit->IsHero()) counting.push_back(unit);
      }
    }
    for (UnitEntity* unit : counting) {
      // Distance is measured to the building's bounding box rather than its centre, so a large
      // building can be entered from any side within m_fEnteringDistance (default 2.0).
      if (MathTools::DistanceToEntityBoundingBox(unit->GetPosition(), owner) < m_fEnteringDistance) {
        m_bInRange = true;
        break;
      }
    }
  }
  // The highlight is set or cleared every frame, even when there is no player.
  BuildingRange::ShowInRange(owner, m_bInRange, kHighlightColour);
}

// A null entity counts as visible. A missing render context or visibility collector counts as not
// visible.
bool SpecialBuildingComponent::IsEntityVisible(VisBaseEntity_cl* entity) {
  if (!entity) return true;
  VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
  VisVisibilityCollector_cl* seen = context ? context->GetVisibilityCollector() : nullptr;
  return seen && seen->IsEntityVisible(entity);
}

void SpecialBuildingComponent::Update() {
  CheckDistance();
  VisBaseEntity_cl* owner = GetOwnerEntity();
  // The tag shows only while the name-tag key is held and the owner has a non-zero visible
  // bitmask. m_iHidden records the result.
  m_iHidden = (!Vision::Key.IsPressed(kNameTagKey) || !owner || owner->GetVisibleBitmask() == 0) ? 1 : 0;
  if (m_iHidden) {
    if (m_pNameTag) m_pNameTag->SetVisible(false);
    return;
  }
  VisBoundingBox_cl box;
  owner->GetCurrentVisBoundingBox(box);
  VisVector_cl top = owner->GetPosition();
  // The tag is anchored at the top of the bounding box, or at the owner's position when the box is
  // invalid.
  if (box.IsValid()) top.z = box.m_vMax.z;
  VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
  float x = 0.0f, y = 0.0f;
  int width = 0, height = 0;
  if (context) context->GetSize(width, height);
  // The projected point must fall within the render context's size, with edges included. Without a
  // context the point counts as off screen.
  const bool onScreen = context && context->Project2D(top, x, y) && x >= 0.0f && y >= 0.0f && x <= (float)width &&
                        y <= (float)height;
  // Without a tag there is nothing to place, and the range check has already run.
  if (!m_pNameTag) return;
  // A tag whose building left the screen goes too, rather than stay where it last stood.
  if (!onScreen || !IsEntityVisible(owner)) {
    m_pNameTag->SetVisible(false);
    return;
  }
  m_pNameTag->SetVisible(true);
  VString name;
  // The owner is cast to BaseEntity to read its "sName" script value, which is refreshed as the
  // tag text on every visible frame.
  static_cast<BaseEntity*>(owner)->GetScriptValue("sName", name);
  m_pNameTag->SetData(name.AsChar());
  m_pNameTag->SetPosition(x, y);
}

bool SpecialBuildingComponent::EnterBuilding() {
  // m_bInRange comes from the most recent CheckDistance, so an out-of-range call enters nothing
  // and returns false.
  if (!m_bInRange) return false;
  if (m_eWindowType == WT_PIRATE_MANSION) {
    // The town's sceneType serves as the nation index, and a negative value refuses entry. The
    // mansion opens only when that nation allows it and has open or ongoing faction missions.
    const int nationIndex = TownManager::GetInstance()->GetCurrentTownInfo().sceneType;
    Nation* nation = nationIndex >= 0 ? GameManager::GetInstance()->GetNation((unsigned)nationIndex) : nullptr;
    if (!nation || !nation->GetMansionAccessible()) return false;
    if (MissionManager::GlobalManager().GetOpenAndOngoingFactionMissions(nationIndex).empty()) return false;
  }
  if (m_pOwner) {
    // A buildable building takes precedence and always counts as entered. Its frame is shown only
    // when it can be constructed and its progress is exactly 0.
    if (auto* buildable = m_pOwner->Components<BuildableBuildingComponent>()) {
      if (buildable->CanConstruct() && buildable->GetProgress() == 0.0f) buildable->ShowFrame();
      return true;
    }
  }
  // Otherwise the window of this type is shown if the GUI and its base frame exist. The result is
  // true even without a GUI.
  GUIManager* gui = RunningGui();
  if (gui && gui->GetBaseFrame()) {
    if (BaseWindow* frame = gui->GetWindow(GetWindowType())) gui->ShowWindow(frame, nullptr);
  }
  return true;
}

void SpecialBuildingComponent::ExitBuilding() {
  GUIManager* gui = RunningGui();
  if (!gui) return;
  BaseWindow* current = gui->GetCurrentFrame();
  // The current frame is cleared only when it is this building's type. The window is then removed
  // unless its root is the base frame itself.
  if (current && current->GetWindowType() == GetWindowType()) gui->SetCurrentFrame(nullptr);
  BaseWindow* frame = gui->FindWindowA(GetWindowType());
  if (frame && frame->GetRootWindow() && frame->GetRootWindow() != gui->GetBaseFrame()) frame->RequestRemove();
}

void SpecialBuildingComponent::Serialize(VArchive& ar) {
  BaseComponent::Serialize(ar);
  SerializeX(ar);
}

// Saving always reports success.
bool SpecialBuildingComponent::SerializeX(VArchive& ar) {
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kBlockVersion);
    ar << m_eWindowType << m_fEnteringDistance;
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }
  // Loading reads into locals and applies them only after block.End succeeds, so a failed block
  // changes nothing. A block without version 2 keeps the current values.
  SavedBlockReader block(ar, "SpecialBuildingComponent", kBlockVersion);
  if (!block.IsOpen()) return false;
  int type = m_eWindowType;
  float distance = m_fEnteringDistance;
  if (block.Has(2)) ar >> type >> distance;
  if (!block.End()) return false;
  m_eWindowType = type;
  m_fEnteringDistance = distance;
  return true;
}
