// The cloth of a cloth entity: the entity's model turned into a physics cloth. It
// copies the model's vertices and triangles, scaled by the entity's scaling, finds
// the cooked mesh for that model and scaling (in the physics module's shape cache,
// in the cooked file beside the model, or by cooking it now and writing that file),
// owns the receive buffers the cloth writes its vertices into every frame, and
// makes the cloth in the physics module's scene.
#pragma once

#include "engine/base/VRefCounter.h"
#include "engine/base/VisMath.h"
#include "engine/physics/NxCloth.h"

#include <cstdint>
#include <string>
#include <vector>

class VisBaseEntity_cl;
class VisMeshBuffer_cl;
class VPhysXShapeProxy;
struct NxClothMeshDesc;

class ClothMesh : public VRefCounter {
 public:
  // Where the cooked mesh came from.
  enum Source { SOURCE_NONE, SOURCE_SHAPE_CACHE, SOURCE_FILE, SOURCE_COOKED };

  ClothMesh();
  // Takes the cloth out of the scene, frees the buffers, releases the cooked mesh.
  ~ClothMesh() override;
  ClothMesh(const ClothMesh&) = delete;
  ClothMesh& operator=(const ClothMesh&) = delete;

  // Makes the cloth of an entity with a model that has triangles (false and nothing
  // made otherwise): the vertices come from the model, or from the mesh buffer when
  // fromBuffer is set (faceNormals then gives each triangle's corners the
  // normalised sum of their normals); the mesh file is not read (the model is).
  bool ConvertEntityToCloth(NxClothDesc& desc, VisBaseEntity_cl* entity, const char* meshFile,
                            VisMeshBuffer_cl* meshBuffer, bool fromBuffer, bool faceNormals);
  // A flat 12 x 12 test patch: 144 vertices 0.5 apart on the x-z plane, 242
  // triangles with 16-bit indices (kept in storage that lasts the program).
  static void CreatePatch(NxClothMeshDesc& desc);

  // The cooked file of a model at a scaling, as the reader looks for it, and the key
  // of the shape cache.
  static std::string GetCookedFileName(const char* model, const VisVector_cl& scaling);
  static std::string GetShapeKey(const char* model, const VisVector_cl& scaling);

  const NxMeshData& GetMeshData() const { return m_meshData; }
  unsigned GetVertexCount() const { return m_iVertexCount; }
  unsigned GetIndexCount() const { return m_iIndexCount; }
  unsigned GetDirtyFlags() const { return m_iDirtyFlags; }
  bool Has16BitIndices() const { return m_b16BitIndices; }
  NxCloth* GetCloth() const { return m_pCloth; }
  VisBaseEntity_cl* GetEntity() const { return m_pEntity; }
  VPhysXShapeProxy* GetCookedMesh() const { return m_spCooked; }
  Source GetSource() const { return m_eSource; }

 private:
  bool MakeCloth(NxClothDesc& desc);
  bool FindCookedMesh();

  unsigned m_iMaxVertices = 0;
  unsigned m_iMaxIndices = 0;
  unsigned m_iVertexCount = 0;
  unsigned m_iIndexCount = 0;
  unsigned m_iParentIndexCount = 0;
  unsigned m_iDirtyFlags = 0;
  NxMeshData m_meshData;
  VisBaseEntity_cl* m_pEntity = nullptr;
  VSmartPtr<NxCloth> m_pCloth;
  VSmartPtr<VPhysXShapeProxy> m_spCooked;
  Source m_eSource = SOURCE_NONE;
  bool m_b16BitIndices = true;
  // The model's vertices (position and normal) and triangles, and the buffers the
  // cloth writes into.
  std::vector<float> m_positions, m_normals;
  std::vector<uint32_t> m_indices;
  std::vector<float> m_receivedPositions, m_receivedNormals;
  std::vector<uint16_t> m_receivedIndices16;
  std::vector<uint32_t> m_receivedIndices32;
};
