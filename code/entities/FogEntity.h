// A fog volume placed in a scene: an entity whose model's surfaces carry the fog's
// shaders. It lists itself with VolumetricFogManager while it lives in the world,
// and neither thinks nor pre-thinks.
#pragma once

#include "engine/core/VisBaseEntity.h"

class FogEntity : public VisBaseEntity_cl {
  V_DECLARE_DYNCREATE(FogEntity)
 public:
  FogEntity();
  void InitFunction() override;
  void DeInitFunction() override;
  // The engine entity's data; loading runs CommonInit after it.
  void Serialize(VArchive& ar) override;
  bool GetFlag() const { return m_bFlag; }

 protected:
  // Clears the flag and lists the entity with the manager.
  void CommonInit();

 private:
  bool m_bFlag = false;
};
