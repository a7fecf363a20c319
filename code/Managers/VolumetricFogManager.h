// The fog volumes of the scene, each listed once in the order added; the
// volumetric fog post-process draws them every frame.
#pragma once

#include "util/Singleton.h"

#include "engine/base/VString.h"
#include "engine/base/VisMath.h"
#include "engine/core/VisGame.h"

class FogEntity;

class VolumetricFogManager : public Singleton<VolumetricFogManager> {
 public:
  virtual ~VolumetricFogManager();

  void AddFog(FogEntity* fog);
  // Creates a fog volume of that model (none for an empty name) at the position,
  // turned to the orientation (yaw, pitch, roll), and lists it.
  FogEntity* AddFog(const VString& model, const VisVector_cl& position, const VisVector_cl& orientation);
  void RemoveFog(FogEntity* fog);
  const VisEntityCollection_cl& GetFogEntities() const { return m_fogEntities; }

 private:
  friend class Singleton<VolumetricFogManager>;
  VolumetricFogManager() = default;

  VisEntityCollection_cl m_fogEntities{1, 32};
};
