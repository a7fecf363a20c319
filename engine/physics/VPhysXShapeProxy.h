// A cooked shape kept in the physics module's shape cache under a key (the cloth
// meshes of a model at a scaling). Reference counted: the cache holds one
// reference, and each user another.
#pragma once

#include "engine/base/VRefCounter.h"
#include "engine/base/VString.h"

class NxClothMesh;

enum VPhysXShapeKind_e {
  VPHYSX_SHAPEKIND_CLOTHMESH = 4,
};

class VBASE_IMPEXP VPhysXShapeProxy : public VRefCounter {
 public:
  VPhysXShapeProxy(const char* key, int kind, NxClothMesh* mesh);
  ~VPhysXShapeProxy() override;

  const char* GetKey() const { return m_sKey.AsChar(); }
  int GetShapeKind() const { return m_iKind; }
  NxClothMesh* GetClothMesh() const { return m_spMesh; }

 private:
  VString m_sKey;
  int m_iKind;
  VSmartPtr<NxClothMesh> m_spMesh;
};
