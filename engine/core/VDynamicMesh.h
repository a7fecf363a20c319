// A model of the engine: its file name, local bounding box, skeleton (bones with
// their rest pose), surfaces (textures and material values), animation sequences
// and its triangles: one vertex buffer and one index buffer, each surface owning a
// run of the indices. Traces, drawing and cloth all use them. Read from our XML
// model format (data/README.md "Models").
#pragma once

#include "engine/base/VRefCounter.h"
#include "engine/base/VString.h"
#include "engine/base/VisMath.h"
#include "engine/core/VisAnimSequenceSetCollection.h"
#include "engine/core/VisSkeleton.h"

#include <cstdint>
#include <vector>

class VisShaderSet_cl;
class TiXmlElement;

class VBASE_IMPEXP VDynamicMesh : public VRefCounter {
 public:
  using Bone = VisSkeleton_cl::Bone;
  // A vertex of the model's triangles, in model space, with its texture coordinates.
  struct Vertex {
    VisVector_cl position{0, 0, 0};
    VisVector_cl normal{0, 0, 1};
    float u = 0.0f, v = 0.0f;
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

  // How a surface takes its light.
  enum SurfaceLighting { LIGHTING_DYNAMIC = 0, LIGHTING_FULLBRIGHT, LIGHTING_LIGHTMAP, LIGHTING_LIGHTGRID };
  // The surface's material effect: library file, effect name, parameter string and
  // inclusion tags ("" each when the model names none).
  struct SurfaceEffect {
    VString library, effect, params, inclusion;
  };
  struct Surface {
    VString name;
    VString texture;       // base (diffuse) texture file, "" for none
    VString normalMap;     // "" for none
    VString specularMap;   // "" for none
    SurfaceEffect shader;  // an effect of the surface's own (its name "" for the default one)
    bool normalMapHasAlpha = false;  // a height in the normal map's alpha (parallax)
    SurfaceLighting lighting = LIGHTING_DYNAMIC;
    // Specular multiplier and exponent, parallax scale and bias.
    float materialParams[4] = {0, 0, 0, 0};
    unsigned char ambient[3] = {0, 0, 0};  // ambient colour, 8 bits a channel
    bool alphaTest = false;
    float alphaTestThreshold = 0.0f;
    int materialIndex = 0;
    float depthBias = 0.0f;
    // The surface's triangles: indexCount indices of the model's index buffer from firstIndex.
    int firstIndex = 0;
    int indexCount = 0;
  };

  int GetSurfaceCount() const { return (int)m_surfaces.size(); }
  const Surface& GetSurface(int i) const { return m_surfaces[i]; }
  const char* GetSurfaceName(int i) const { return m_surfaces[i].name.AsChar(); }
  // The surface's own (diffuse) texture file, "" when the model names none.
  const char* GetSurfaceTexture(int i) const { return m_surfaces[i].texture.AsChar(); }
  // Appends the other model's surfaces with their triangles (models merged at run time).
  void AppendSurfaces(const VDynamicMesh& other);
  // Whether the model has triangles, and the box around their vertices (invalid without).
  bool HasTriangles() const { return !m_indices.empty(); }
  const VisBoundingBox_cl& GetTriangleBoundingBox() const { return m_triangleBox; }
  // Index of the surface (exact name), or -1.
  int GetSurfaceIndexByName(const char* name) const;
  // Reads the model file again and takes its surface textures when it still has the
  // same surfaces in the same order (bones and sequences stay: entities use them).
  // True when a texture changed; false, logged, when the surfaces no longer match.
  bool ReloadSurfaceTextures();

  // The surface's effect of its own (see Surface::shader).
  const SurfaceEffect& GetSurfaceEffect(int i) const { return m_surfaces[i].shader; }
  // The shader set of the surfaces that name an effect (each the effect's technique
  // compatible with the surface's inclusion tags), made on first use; null when no
  // surface names one or none of them can be created (logged by the shader manager).
  VisShaderSet_cl* GetDefaultShaderSet();
  // Triangles (none for some models): vertices and three vertex indices per
  // triangle, surface after surface. The index buffer holds 16-bit indices unless
  // the vertices are more than those reach, or the maker of the geometry asked for
  // 32-bit ones.
  int GetVertexCount() const { return (int)m_vertices.size(); }
  const std::vector<Vertex>& GetVertices() const { return m_vertices; }
  int GetIndexCount() const { return (int)m_indices.size(); }
  const std::vector<uint32_t>& GetIndices() const { return m_indices; }
  bool Has32BitIndices() const { return m_b32BitIndices; }
  // Geometry made by code, all of it the first surface's triangles; false (nothing
  // changed) for a model without surfaces or indices that are not whole triangles
  // of the given vertices.
  bool SetGeometry(std::vector<Vertex> vertices, std::vector<uint32_t> indices, bool use32BitIndices = false);

 private:
  // The vertices and each listed surface's triangles; a bad one leaves the model
  // without triangles (logged).
  void ReadGeometry(const TiXmlElement* root, const std::vector<const TiXmlElement*>& surfaces);
  void ClearGeometry();
  void FitTriangleBox();

  VString m_sFile;
  VisBoundingBox_cl m_bbox;
  VSmartPtr<VisSkeleton_cl> m_spSkeleton;
  std::vector<Surface> m_surfaces;
  VisBoundingBox_cl m_triangleBox;
  VSmartPtr<VisShaderSet_cl> m_spDefaultShaders;
  bool m_bDefaultShadersMade = false;
  VisAnimSequenceSetCollection_cl m_sequenceSets;
  std::vector<Vertex> m_vertices;
  std::vector<uint32_t> m_indices;
  bool m_b32BitIndices = false;
};
