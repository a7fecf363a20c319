// Fog volumes.
#include "entities/FogEntity.h"

#include "Managers/VolumetricFogManager.h"

#include "engine/base/VArchive.h"

V_IMPLEMENT_DYNCREATE(FogEntity, VisBaseEntity_cl)

FogEntity::FogEntity() {
  // Thinking is off from construction; CommonInit turns it off again for entities loaded from an
  // archive.
  SetThinkFunctionStatus(false);
  SetPreThinkFunctionStatus(false);
}

void FogEntity::InitFunction() {
  VisBaseEntity_cl::InitFunction();
  CommonInit();
}

void FogEntity::DeInitFunction() {
  VisBaseEntity_cl::DeInitFunction();
  // The fog is unlisted only when a manager instance exists.
  if (VolumetricFogManager::HasInstance()) VolumetricFogManager::GetInstance()->RemoveFog(this);
}

void FogEntity::CommonInit() {
  m_bFlag = false;
  SetThinkFunctionStatus(false);
  SetPreThinkFunctionStatus(false);
  // Both InitFunction and loading run this, and each run adds the entity to the manager.
  VolumetricFogManager::GetInstance()->AddFog(this);
}

void FogEntity::Serialize(VArchive& ar) {
  VisBaseEntity_cl::Serialize(ar);
  if (ar.IsLoading()) CommonInit();
}
