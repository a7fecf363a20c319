// Health bars over ships, soldiers and buildings.
#include "components/HealthBarComponent.h"

#include "components/DestructableBuildingComponent.h"
#include "core/BaseEntity.h"
#include "core/GameManager.h"
#include "entities/BuildingBaseEntity.h"
#include "entities/Nation.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/SoldierEntity.h"
#include "entities/UnitEntity.h"
#include "entities/SoldierStats.h"
#include "gui/CeguiCompat.h"
#include "gui/FrameHealthBar.h"
#include "gui/GUIManager.h"

#include "engine/base/VisTimer.h"
#include "engine/core/VisBaseEntity.h"
#include "engine/core/VisCallbacks.h"
#include "engine/core/VisRenderContext.h"
#include "engine/Vision.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>

namespace {

// The bar of the player's badly hurt ship or hero comes back for this long.
const float kLowHitPointsHold = 3.0f;

// Null unless a GUIManager exists and is initialized.
GUIManager* RunningGui() {
  return GUIManager::HasInstance() && GUIManager::GetInstance()->IsInitialized() ? GUIManager::GetInstance() : nullptr;
}

// Current over maximum; a maximum of 0 or less (an untracked record) has no share.
bool Share(int current, int maximum, float& ratio) {
  if (maximum <= 0) return false;
  // On false the ratio is left untouched, so the caller keeps its previous value. Example: 30 of
  // 120 gives 0.25.
  ratio = (float)current / (float)maximum;
  return true;
}

// At sea the player's entity is his ship; ashore it is the hero's unit, whose bar
// hangs over its first soldier, the one whose hit points set the low-health flag.
bool IsPlayersOwn(VisBaseEntity_cl* player, VisBaseEntity_cl* entity) {
  if (!player || !entity) return false;
  if (player == entity) return true;
  return player->IsOfType(UnitEntity::GetClassTypeId()) &&
         static_cast<UnitEntity*>(player)->GetSoldierAtIndex(0) == entity;
}

}  // namespace

V_IMPLEMENT_DYNCREATE(HealthBarComponent, BaseComponent)

HealthBarComponent::HealthBarComponent() { Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this); }

HealthBarComponent::~HealthBarComponent() {
  Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
  // The component owns the frame.
  delete m_pFrame;
  m_pFrame = nullptr;
}

int HealthBarComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) {
  if (!BaseComponent::CanAttachToObject(object, reason)) return 0;
  if (!object->IsOfType("ShipEntity") && !object->IsOfType("SoldierEntity") &&
      !object->IsOfType("BuildingBaseEntity")) {
    reason = "Component can only be added to instances of ShipEntity/SoldierEntity/BuildingBaseEntity or derived classes.";
    return 0;
  }
  return 1;
}

void HealthBarComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  BaseComponent::SetOwner(owner);
  if (owner)
    CommonInit();
  else
    DeInit();
}

void HealthBarComponent::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vision::Callbacks.OnUpdateSceneBegin) Update();
}

void HealthBarComponent::CommonInit() {
  // The frame is made once and kept across re-attaches. A failed Init leaves no frame, so Update
  // and DeInit then do nothing.
  if (!m_pFrame) {
    m_pFrame = new FrameHealthBar();
    if (!m_pFrame->Init()) {
      delete m_pFrame;
      m_pFrame = nullptr;
      return;
    }
  }
  CEGUI::Window* root = m_pFrame->GetRootWindow();
  if (!root) return;
  CeguiCompat::Try("health bar", [&] {
    root->moveToBack();
    root->setAlwaysOnTop(false);
  });
  // The bar starts invisible and full.
  m_pFrame->SetAlpha(0.0f);
  m_pFrame->SetHealth(1.0f);

  VisTypedEngineObject_cl* owner = GetOwner();
  if (owner && (owner->IsOfType("SoldierEntity") || owner->IsOfType("ShipEntity") ||
                owner->IsOfType("BuildingBaseEntity"))) {
    const Nation* player = GameManager::HasInstance() ? GameManager::GetInstance()->GetPlayerNation() : nullptr;
    const int nation = static_cast<BaseEntity*>(owner)->GetNation();
    // Any nation other than the player's, or any nation when no player nation is known, gets the
    // enemy look.
    if (!player || nation != player->GetNationId()) m_pFrame->SetEnemyBar();
  }

  GUIManager* gui = RunningGui();
  // Warns when no GUI is running or when adding the window fails.
  if (!gui || !gui->AddToTheBaseFrame(root)) Vision::Error.Warning("Failed to ADD Health bar!");
}

void HealthBarComponent::DeInit() {
  // No frame was made without a running GUI, and a GUI shut down since took the
  // window with it: neither is worth a warning.
  CEGUI::Window* root = m_pFrame ? m_pFrame->GetRootWindow() : nullptr;
  GUIManager* gui = RunningGui();
  if (!root || !gui) return;
  if (!gui->RemoveFromTheBaseFrame(root)) Vision::Error.Warning("Failed to REMOVE health bar!");
}

float HealthBarComponent::GetAlpha() const { return m_pFrame ? m_pFrame->GetAlpha() : 0.0f; }

void HealthBarComponent::Update() {
  VisTypedEngineObject_cl* owner = GetOwner();
  if (!m_pFrame || !owner || !m_pFrame->GetRootWindow()) return;
  // A GUI shut down took the bar's window with it.
  if (!RunningGui()) return;
  VisBaseEntity_cl* entity =
      owner->IsOfType(VisBaseEntity_cl::GetClassTypeId()) ? static_cast<VisBaseEntity_cl*>(owner) : nullptr;
  const float dt = Vision::Timer.GetTimeDifference();

  // A hidden owner, such as a destroyed building, forces a fade out.
  if (entity && entity->GetVisibleBitmask() == 0 && m_iState != STATE_HIDDEN) Hide();
  bool isPlayer = false;
  bool lowHitPoints = false;
  if (entity && GameManager::HasInstance()) {
    GameManager* game = GameManager::GetInstance();
    isPlayer = IsPlayersOwn(game->GetPlayerEntity(), entity);
    lowHitPoints = game->HasLowHitPoints();
    // The player's badly hurt ship or hero blinks, and its bar is brought back with a 3-second
    // hold.
    if (isPlayer && lowHitPoints) {
      m_pFrame->UpdateLowHpBlink(dt);
      if (m_iState != STATE_SHOWN) {
        m_fHoldTimer = kLowHitPointsHold;
        m_iState = STATE_FADING_IN;
      }
    }
  }

  float alpha = m_pFrame->GetAlpha();
  switch (m_iState) {
    case STATE_FADING_IN:
      // Fading in is three times faster than fading out. Example: a fade speed of 1 and dt 0.1
      // give +0.3 per frame, about 4 frames in against 10 frames out.
      alpha += m_fFadeSpeed * dt * 3.0f;
      if (alpha > 1.0f) {
        alpha = 1.0f;
        m_iState = STATE_SHOWN;
      }
      m_pFrame->SetAlpha(alpha);
      break;
    case STATE_SHOWN:
      // The hold counts down only while positive; when it expires the bar fades out. A hold of 0
      // or less keeps the bar shown.
      if (m_fHoldTimer > 0.0f) {
        m_fHoldTimer -= dt;
        if (m_fHoldTimer <= 0.0f) {
          m_iState = STATE_FADING_OUT;
          m_fHoldTimer = HOLD_HIDDEN;
        }
      }
      break;
    case STATE_FADING_OUT:
      alpha -= m_fFadeSpeed * dt;
      if (alpha < 0.0f) {
        alpha = 0.0f;
        m_iState = STATE_HIDDEN;
      }
      m_pFrame->SetAlpha(alpha);
      break;
    // When hidden, alpha is forced to 0 and the component may schedule its own removal. The return
    // skips the position and health updates.
    default:
      m_pFrame->SetAlpha(0.0f);
      if (m_bRemoveWhenHidden && owner->IsOfType(BaseEntity::GetClassTypeId()))
        static_cast<BaseEntity*>(owner)->RemoveComponentDeferred(this);
      return;
  }

  // The bar sits over the top of the bounding box, falling back to the entity's origin height. It
  // keeps its last screen position if the projection fails.
  if (entity) {
    VisBoundingBox_cl box;
    entity->GetCurrentVisBoundingBox(box);
    VisVector_cl top = entity->GetPosition();
    if (box.IsValid()) top.z = box.m_vMax.z;
    float x = 0.0f, y = 0.0f;
    VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
    if (context && context->Project2D(top, x, y)) m_pFrame->SetPosition(x, y);
  }

  // The health is clamped to 0..1 and set only when it changes.
  const float ratio = std::clamp(HealthRatio(owner, isPlayer, lowHitPoints), 0.0f, 1.0f);
  if (ratio != m_pFrame->GetHealth()) m_pFrame->SetHealth(ratio);
}

float HealthBarComponent::HealthRatio(VisTypedEngineObject_cl* owner, bool isPlayer, bool lowHitPoints) {
  // Starts from the shown health, so an owner of no listed type, or one without stats, keeps it.
  float ratio = m_pFrame->GetHealth();
  if (owner->IsOfType(ShipEntity::GetClassTypeId())) {
    if (const ShipStats* stats = static_cast<ShipEntity*>(owner)->GetStats())
      Share(stats->GetHull().GetCurrent(), stats->GetHull().GetMaximum(), ratio);
    if (isPlayer) m_pFrame->SetLowHpBar(lowHitPoints);
  } else if (owner->IsOfType(SoldierEntity::GetClassTypeId())) {
    if (const SoldierStats* stats = static_cast<SoldierEntity*>(owner)->GetStats())
      Share(stats->m_Hitpoints.GetCurrent(), stats->m_Hitpoints.GetMaximum(), ratio);
    if (isPlayer) m_pFrame->SetLowHpBar(lowHitPoints);
  } else if (owner->IsOfType(BuildingBaseEntity::GetClassTypeId())) {
    if (auto* building = static_cast<BuildingBaseEntity*>(owner)->Components<DestructableBuildingComponent>())
      Share(building->GetHitPoints(), building->GetHitPointsMax(), ratio);
  }
  return ratio;
}

void HealthBarComponent::Show(float seconds) {
  if (m_fHoldTimer == 0.0f) return;
  const VisTypedEngineObject_cl* owner = GetOwner();
  // Hidden owners never bring the bar up, so hits on a ruin show nothing.
  if (owner && owner->IsOfType(VisBaseEntity_cl::GetClassTypeId()) &&
      static_cast<const VisBaseEntity_cl*>(owner)->GetVisibleBitmask() == 0)
    return;
  m_fHoldTimer = seconds;
  // A bar that is already shown or fading in keeps its state; only the hold is reset.
  if (m_iState == STATE_FADING_OUT || m_iState == STATE_HIDDEN) m_iState = STATE_FADING_IN;
}

void HealthBarComponent::Hide() {
  // The fade out starts from the current alpha.
  m_iState = STATE_FADING_OUT;
  m_fHoldTimer = HOLD_HIDDEN;
}
