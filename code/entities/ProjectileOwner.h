// What the shell components share: they ride on projectiles only, and the mortar
// and MIRV shells are set up alike when they get their owner.
#pragma once

#include "entities/ProjectileEntity.h"

#include "engine/base/VCallback.h"
#include "engine/core/VisCallbacks.h"

namespace ProjectileOwner {

inline bool Accepts(VisTypedEngineObject_cl* object, VString& reason) {
  if (object->IsOfType(ProjectileEntity::GetClassTypeId())) return true;
  reason = "Component can only be added to instances of ProjectileEntity or derived classes.";
  return false;
}

inline ProjectileEntity* Of(VisTypedEngineObject_cl* owner) {
  return owner && owner->IsOfType(ProjectileEntity::GetClassTypeId()) ? static_cast<ProjectileEntity*>(owner) : nullptr;
}

// The component follows the frame while it has an owner. A shell without a mesh is
// a new one (a shell read from a save has its own): it gets the cannon ball's model,
// the scaling and the key, and is returned; otherwise null.
inline VisBaseEntity_cl* SetUpShell(IVisCallbackHandler_cl* component, VisTypedEngineObject_cl* owner, float scaling,
                                    const char* key) {
  if (!owner) {
    Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(component);
    return nullptr;
  }
  Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(component);
  auto* shell = static_cast<VisBaseEntity_cl*>(owner);
  if (shell->HasMesh()) return nullptr;
  shell->SetMesh("models\\props\\cannon_ball\\cannon_ball.MODEL");
  shell->SetScaling(scaling);
  shell->SetEntityKey(key);
  return shell;
}

}  // namespace ProjectileOwner
