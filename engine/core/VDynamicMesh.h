// A model of the engine: its file name, local bounding box, skeleton (bones with
// their rest pose), surface names, animation sequences and, for models that are
// drawn or simulated as cloth, their triangles, read from our XML model format
// (data/README.md "Models").
#pragma once

#include "engine/base/VRefCounter.h"
#include "engine/base/VString.h"
#include "engine/base/VisMath.h"
#include "engine/core/VisAnimSequenceSetCollection.h"
#include "engine/core/VisSkeleton.h"

#include <cstdint>
#include <vector>

class TiXmlElement;

class VBASE_IMPEXP VDynamicMesh : public VRefCounter {
 public:
  using Bone = VisSkeleton_cl::Bone;
  // A vertex of the model's triangles, in model space.
  struct Vertex {
    VisVector_cl position{0, 0, 0};
    VisVector_cl normal{0, 0, 1};
  };

  explicit VDynamicMesh(const char* file = nullptr);
  ~VDynamicMesh() override;

  // Reads the model from its XML text; false (logged) when the text is not a model.
  bool LoadFromXml(const char* text);
  // Reads the model file through Vision::File; false (logged) when missing or bad.
  bool LoadFromFile(const char* file);

  // The name the model was loaded by, as it was given.
  const char* GetFilename() const { return m_sFile.AsChar(); }
  // Invalid when the file gives no box.
  const VisBoundingBox_cl& GetBoundingBox() const { return m_bbox; }

  // The skeleton, or null for a model without bones.
  VisSkeleton_cl* GetSkeleton() const { return m_spSkeleton->GetBoneCount() > 0 ? m_spSkeleton.GetPtr() : nullptr; }
  int GetBoneCount() const { return m_spSkeleton->GetBoneCount(); }
  const Bone& GetBone(int i) const { return m_spSkeleton->GetBone(i); }
  // Index of the bone (name compared without regard to case), or -1 for no bone.
  int GetBoneIndexByName(const char* name) const { return m_spSkeleton->GetBoneIndexByName(name); }
  bool HasSkeleton() const { return m_spSkeleton->GetBoneCount() > 0; }

  // The model's sequence sets: the sequences of the model file first (when it has
  // any), then the animation files the game adds.
  VisAnimSequenceSetCollection_cl* GetSequenceSetCollection() { return &m_sequenceSets; }
  const VisAnimSequenceSetCollection_cl* GetSequenceSetCollection() const { return &m_sequenceSets; }

  int GetSurfaceCount() const { return (int)m_surfaces.size(); }
  const char* GetSurfaceName(int i) const { return m_surfaces[i].AsChar(); }
  // The surface's own (diffuse) texture file, "" when the model names none.
  const char* GetSurfaceTexture(int i) const { return m_surfaceTextures[i].AsChar(); }
  // Index of the surface (exact name), or -1.
  int GetSurfaceIndexByName(const char* name) const;
  // Reads the model file again and takes its surface textures when it still has the
  // same surfaces in the same order (bones and sequences stay: entities use them).
  // True when a texture changed; false, logged, when the surfaces no longer match.
  bool ReloadSurfaceTextures();

  // Triangles (none for most models): vertices and three vertex indices per
  // triangle. The index buffer holds 16-bit indices unless the vertices are more
  // than those reach, or the maker of the geometry asked for 32-bit ones.
  int GetVertexCount() const { return (int)m_vertices.size(); }
  const std::vector<Vertex>& GetVertices() const { return m_vertices; }
  int GetIndexCount() const { return (int)m_indices.size(); }
  const std::vector<uint32_t>& GetIndices() const { return m_indices; }
  bool Has32BitIndices() const { return m_b32BitIndices; }
  // Geometry made by code; false (nothing changed) when the indices are not whole
  // triangles of the given vertices.
  bool SetGeometry(std::vector<Vertex> vertices, std::vector<uint32_t> indices, bool use32BitIndices = false);

 private:
  bool ReadGeometry(const TiXmlElement* root);

  VString m_sFile;
  VisBoundingBox_cl m_bbox;
  VSmartPtr<VisSkeleton_cl> m_spSkeleton;
  std::vector<VString> m_surfaces;
  std::vector<VString> m_surfaceTextures;
  VisAnimSequenceSetCollection_cl m_sequenceSets;
  std::vector<Vertex> m_vertices;
  std::vector<uint32_t> m_indices;
  bool m_b32BitIndices = false;
};
