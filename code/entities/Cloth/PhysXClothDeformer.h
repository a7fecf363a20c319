// The vertex deformer of a cloth entity: each frame it writes the vertices its
// cloth received into the entity's animation result, in the entity's own space.
#pragma once

#include "engine/core/IVisVertexDeformer.h"

class ClothMesh;
class VisBaseEntity_cl;

class PhysXClothDeformer_cl : public IVisVertexDeformer_cl {
 public:
  PhysXClothDeformer_cl(ClothMesh* mesh, VisBaseEntity_cl* owner);
  ~PhysXClothDeformer_cl() override;

  bool IsDeformerReady() override { return true; }
  // False without a cloth mesh, true without received vertices; otherwise every
  // received vertex goes into the result: position less the entity's position,
  // turned back by its rotation and divided by its scaling; normal turned back.
  bool UpdateDeformer(VisAnimConfig_cl* config, VisVertexAnimResult_cl* result) override;

  ClothMesh* GetClothMesh() const;
  VisBaseEntity_cl* GetOwner() const { return m_pOwner; }

 private:
  VSmartPtr<ClothMesh> m_spMesh;
  VisBaseEntity_cl* m_pOwner;
};
