// The fog volumes of the scene.
#include "Managers/VolumetricFogManager.h"

#include "entities/FogEntity.h"

// The destructor does nothing itself; the listed volumes are entity pointers held by the
// collection.
VolumetricFogManager::~VolumetricFogManager() = default;

void VolumetricFogManager::AddFog(FogEntity* fog) {
  // A null pointer is ignored, and AppendUnique keeps a volume that is added twice listed only
  // once.
  if (fog) m_fogEntities.AppendUnique(fog);
}

FogEntity* VolumetricFogManager::AddFog(const VString& model, const VisVector_cl& position, const VisVector_cl& orientation) {
  // The static_cast assumes the "FogEntity" class name creates a FogEntity; if creation fails,
  // null is returned before anything is listed or turned.
  auto* fog = static_cast<FogEntity*>(Vision::Game.CreateEntity("FogEntity", position, model.IsEmpty() ? "" : model.AsChar()));
  if (!fog) return nullptr;
  fog->SetOrientation(orientation);
  AddFog(fog);
  return fog;
}

void VolumetricFogManager::RemoveFog(FogEntity* fog) {
  if (fog) m_fogEntities.Remove(fog);
}
