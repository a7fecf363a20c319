// The fog of war over the land-battle map.
#include "Managers/FogOfWarManager.h"

#include "components/PostProcess_FogOfWar.h"
#include "core/BaseEntity.h"
#include "core/GameManager.h"

#include "engine/render/IVRendererNode.h"
#include "engine/render/VisRenderer.h"

// Registering here lets OnHandleCallback drop a destroyed entity from the tracked set, so the set
// does not keep pointers to entities that are gone.
FogOfWarManager::FogOfWarManager() { GameManager::Callbacks.OnEntityDestroyed.RegisterCallback(this); }

FogOfWarManager::~FogOfWarManager() {
  // Deregistering comes before the set is cleared, so no destroy callback can reach the set while
  // the manager is torn down.
  GameManager::Callbacks.OnEntityDestroyed.DeregisterCallback(this);
  m_trackedEntities.Clear();
}

// AppendUnique keeps each entity at most once, and a null entity is ignored.
void FogOfWarManager::AddTrackedEntity(BaseEntity* entity) {
  if (entity) m_trackedEntities.AppendUnique(entity);
}

void FogOfWarManager::RemoveTrackedEntity(BaseEntity* entity) {
  if (entity) m_trackedEntities.Remove(entity);
}

int FogOfWarManager::IsEntityTracked(const BaseEntity* entity) const {
  return entity && m_trackedEntities.Contains(entity) ? 1 : 0;
}

void FogOfWarManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Only the entity-destroyed sender is acted on, and only its data is cast to
  // BaseEntityDataObject.
  if (data && data->m_pSender == &GameManager::Callbacks.OnEntityDestroyed)
    m_trackedEntities.Remove(static_cast<BaseEntityDataObject*>(data)->m_pEntity);
}

PostProcess_FogOfWar* FogOfWarManager::GetPostProcessor() {
  // Node 0 is the main renderer node, and the fog is looked up among its components.
  IVRendererNode* node = Vision::Renderer.GetRendererNode(0);
  return node ? node->Components<PostProcess_FogOfWar>() : nullptr;
}

bool FogOfWarManager::IsEnabled() const {
  PostProcess_FogOfWar* fog = GetPostProcessor();
  return fog && fog->IsActive();
}

bool FogOfWarManager::CreatePostProcessor(float falloffPower, float visibility) {
  IVRendererNode* node = Vision::Renderer.GetRendererNode(0);
  // With an existing fog this returns false, so a node holds at most one.
  if (!node || node->Components<PostProcess_FogOfWar>()) return false;
  auto* fog = new PostProcess_FogOfWar(node, falloffPower, visibility);
  // When the node refuses the component, the new fog is disposed. InitializePostProcessor runs
  // only once the fog is attached.
  if (!node->AddComponent(fog)) {
    fog->DisposeObject();
    return false;
  }
  fog->InitializePostProcessor();
  return true;
}

void FogOfWarManager::SetEnabled(bool enable) {
  if (!Vision::Renderer.GetRendererNode(0)) return;
  if (!GetPostProcessor()) {
    // Disabling when no fog exists does nothing, so it never makes one.
    if (!enable) return;
    CreatePostProcessor(m_fFalloffPower, m_fVisibility);
  }
  if (PostProcess_FogOfWar* fog = GetPostProcessor()) fog->SetActive(enable);
}

void FogOfWarManager::SetParameters(float falloffPower, float visibility) {
  // The stored values are what SetEnabled later hands to a fog it makes.
  m_fFalloffPower = falloffPower;
  m_fVisibility = visibility;
  if (PostProcess_FogOfWar* fog = GetPostProcessor()) fog->SetParameters(falloffPower, visibility);
}
