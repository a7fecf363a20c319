// Reading our XML model format into a VDynamicMesh.
#include "engine/core/VDynamicMesh.h"

#include "engine/core/VTextValues.h"
#include "engine/core/VXmlRoot.h"
#include "engine/core/VisAnimSequenceSet.h"

#include "engine/base/VisError.h"
#include "engine/base/VisFile.h"
#include "engine/render/VShaderLibrary.h"

#include <tinyxml.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// "a/b/..." with exactly n whole numbers.
bool ParseFloats(const char* text, float* out, int n) {
  // Splits the text at each '/' and reads each part with VParseFloat into out[0..n-1]. It fails on
  // null text, on a part that does not parse, or when the count of parts differs from n. On
  // failure, out may already hold the leading values.
  if (!text) return false;
  std::string part;
  int i = 0;
  // The loop stops only after handling the terminator, so the last part is read like the others.
  for (const char* p = text;; ++p) {
    if (*p == '/' || *p == '\0') {
      // The i >= n test comes before the write, so out never receives more than n values: "1/2/3"
      // with n = 2 fails on the third part.
      if (i >= n || !VParseFloat(part.c_str(), out[i++])) return false;
      part.clear();
      if (*p == '\0') break;
    } else {
      part += *p;
    }
  }
  // This catches too few parts: "1" with n = 2 ends with i = 1.
  return i == n;
}

// Matches without regard to case, and a name's position in kNames is the enum value it becomes.
// The list must keep SurfaceLighting's order. On no match, out is left untouched.
bool ParseLighting(const char* text, VDynamicMesh::SurfaceLighting& out) {
  static const char* const kNames[] = {"dynamic", "fullbright", "lightmap", "lightgrid"};
  for (int i = 0; i < 4; ++i)
    if (strcasecmp(text, kNames[i]) == 0) {
      out = (VDynamicMesh::SurfaceLighting)i;
      return true;
    }
  return false;
}

// The surface's material attributes; false with the reason for a bad value.
bool ReadSurface(const TiXmlElement* el, VDynamicMesh::Surface& s, std::string& error) {
  // Copies an attribute only when present, so absent ones keep the Surface defaults.
  auto text = [&](const char* attribute, VString& out) {
    if (const char* value = el->Attribute(attribute)) out = value;
  };
  text("texture", s.texture);
  text("normalmap", s.normalMap);
  text("specularmap", s.specularMap);
  text("shaderlib", s.shader.library);
  text("effect", s.shader.effect);
  text("params", s.shader.params);
  text("inclusion", s.shader.inclusion);
  // Builds the message from the attribute's own value, so it is only called for attributes already
  // found present.
  auto bad = [&](const char* attribute) {
    error = std::string("bad ") + attribute + " \"" + el->Attribute(attribute) + "\"";
    return false;
  };
  // Only the exact lowercase words "true" and "false" are accepted.
  if (const char* v = el->Attribute("normalalpha")) {
    if (strcmp(v, "true") && strcmp(v, "false")) return bad("normalalpha");
    s.normalMapHasAlpha = strcmp(v, "true") == 0;
  }
  if (const char* v = el->Attribute("lighting"); v && !ParseLighting(v, s.lighting)) return bad("lighting");
  // Specular fills materialParams[0..1] and parallax fills [2..3], the order the header gives for
  // that array.
  if (const char* v = el->Attribute("specular"); v && !ParseFloats(v, s.materialParams, 2)) return bad("specular");
  if (const char* v = el->Attribute("parallax"); v && !ParseFloats(v, s.materialParams + 2, 2)) return bad("parallax");
  if (const char* v = el->Attribute("ambient")) {
    float rgb[3];
    if (!ParseFloats(v, rgb, 3)) return bad("ambient");
    for (int i = 0; i < 3; ++i) {
      // Each channel is range-checked before the cast, which truncates: "12.7/0/255" stores 12, 0,
      // 255.
      if (rgb[i] < 0.0f || rgb[i] > 255.0f) return bad("ambient");
      s.ambient[i] = (unsigned char)rgb[i];
    }
  }
  // Giving a threshold is what turns alpha testing on.
  if (const char* v = el->Attribute("alphatest")) {
    if (!VParseFloat(v, s.alphaTestThreshold)) return bad("alphatest");
    s.alphaTest = true;
  }
  if (const char* v = el->Attribute("materialindex")) {
    float index;
    // Refuses fractions: for "3.5", (float)(int)3.5 is 3, which differs from 3.5.
    if (!VParseFloat(v, index) || index != (float)(int)index) return bad("materialindex");
    s.materialIndex = (int)index;
  }
  if (const char* v = el->Attribute("depthbias"); v && !VParseFloat(v, s.depthBias)) return bad("depthbias");
  return true;
}

}  // namespace

// The skeleton always exists, so the header's bone accessors can dereference m_spSkeleton without
// a null check.
VDynamicMesh::VDynamicMesh(const char* file) : m_sFile(file), m_spSkeleton(new VisSkeleton_cl()) {}

VDynamicMesh::~VDynamicMesh() = default;

bool VDynamicMesh::LoadFromXml(const char* text) {
  // Every piece of state is reset first, so a reload never mixes old and new data and a file that
  // fails to parse leaves an empty model.
  m_bbox.SetInvalid();
  // Controls already playing keep the skeleton they were made for.
  m_spSkeleton = new VisSkeleton_cl();
  m_surfaces.clear();
  ClearGeometry();
  // Clearing both the set and its flag makes GetDefaultShaderSet build again for the new surfaces.
  m_spDefaultShaders = nullptr;
  m_bDefaultShadersMade = false;
  m_sequenceSets.Clear();
  TiXmlDocument doc;
  std::string error;
  const TiXmlElement* root = VParseXmlRoot(doc, text, "model", error);
  // When TinyXML itself failed, its description and row are logged; otherwise the reason
  // VParseXmlRoot gave.
  if (!root) {
    if (doc.Error())
      Vision::Error.Warning("Model %s: XML error: %s (line %d)", GetFilename(), doc.ErrorDesc(), doc.ErrorRow());
    else
      Vision::Error.Warning("Model %s: %s", GetFilename(), error.c_str());
    return false;
  }

  // One entry is pushed per AddBone call, "" for no parent, so entry i stands for bone i when
  // parents are resolved after the loop.
  std::vector<std::string> parentNames;
  // Kept parallel to m_surfaces, so ReadGeometry's runs of triangles line up with the surfaces.
  std::vector<const TiXmlElement*> surfaceElements;
  for (const TiXmlElement* el = root->FirstChildElement(); el; el = el->NextSiblingElement()) {
    const std::string& tag = el->ValueStr();
    if (tag == "bbox") {
      VisVector_cl mn, mx;
      // Both corners must parse, or m_bbox stays invalid from the reset above.
      if (VParseVector3(el->Attribute("min"), mn) && VParseVector3(el->Attribute("max"), mx))
        m_bbox = VisBoundingBox_cl(mn, mx);
      else
        Vision::Error.Warning("Model %s: <bbox> needs min and max as x/y/z", GetFilename());
    } else if (tag == "bone") {
      const char* name = el->Attribute("name");
      if (!name || !*name) {
        Vision::Error.Warning("Model %s: a <bone> without a name is ignored", GetFilename());
        // Nothing is pushed to parentNames, so its entries stay aligned with the bones.
        continue;
      }
      Bone bone;
      bone.name = name;
      const char* pos = el->Attribute("position");
      // A bad position is only logged; the bone is still added.
      if (pos && !VParseVector3(pos, bone.restPosition))
        Vision::Error.Warning("Model %s: bone %s has a bad position \"%s\"", GetFilename(), name, pos);
      VisVector_cl ypr;
      const char* rot = el->Attribute("rotation");
      if (rot && !VParseVector3(rot, ypr)) {
        Vision::Error.Warning("Model %s: bone %s has a bad rotation \"%s\"", GetFilename(), name, rot);
      } else if (rot) {
        VisMatrix3x3_cl m;
        // The attribute's x/y/z go to SetEulerAngles in that order, and the resulting matrix
        // becomes the rest quaternion.
        m.SetEulerAngles(ypr.x, ypr.y, ypr.z);
        bone.restRotation = VisQuaternion_cl::FromMatrix(m);
      }
      const char* parent = el->Attribute("parent");
      parentNames.push_back(parent ? parent : "");
      m_spSkeleton->AddBone(bone);
    } else if (tag == "surface") {
      const char* name = el->Attribute("name");
      // An unnamed surface is skipped without a warning, and so are its triangles, since its
      // element is not recorded.
      if (!name || !*name) continue;
      Surface surface;
      surface.name = name;
      std::string why;
      if (!ReadSurface(el, surface, why)) {
        Vision::Error.Warning("Model %s: surface %s: %s", GetFilename(), name, why.c_str());
        // Unlike bad bones, a bad surface fails the whole load, leaving the bones and surfaces
        // read so far in place.
        return false;
      }
      m_surfaces.push_back(surface);
      surfaceElements.push_back(el);
    }
    // <sequence> and <vertex> elements are read below; others are left to their readers.
  }
  // Runs after the loop because vertex elements may come anywhere among the root's children.
  ReadGeometry(root, surfaceElements);

  // Parents may be listed after their children.
  VisSkeleton_cl& sk = *m_spSkeleton;
  const int count = sk.GetBoneCount();
  for (int i = 0; i < count; ++i) {
    if (parentNames[i].empty()) continue;
    const int p = sk.GetBoneIndexByName(parentNames[i].c_str());
    // Lookup is by name without regard to case; p == i refuses a bone named as its own parent.
    if (p < 0 || p == i)
      Vision::Error.Warning("Model %s: bone %s has an unknown parent %s", GetFilename(), sk.GetBone(i).name.AsChar(),
                            parentNames[i].c_str());
    else
      sk.EditBone(i).parent = p;
  }
  // A bone that is its own ancestor would make every walk up the skeleton endless.
  for (int i = 0; i < count; ++i) {
    // A chain longer than count steps must revisit a bone. With bones 0 and 1 parenting each other
    // and count 2, the walk from 0 goes 1, 0, 1; step 3 exceeds 2, bone 0's parent is cleared, and
    // bone 1's walk then ends at 0.
    int steps = 0;
    for (int p = sk.GetBone(i).parent; p >= 0; p = sk.GetBone(p).parent) {
      if (++steps > count) {
        Vision::Error.Warning("Model %s: bone %s is part of a parent loop", GetFilename(), sk.GetBone(i).name.AsChar());
        sk.EditBone(i).parent = -1;
        break;
      }
    }
  }

  // The model's own sequences form its first sequence set.
  if (root->FirstChildElement("sequence")) {
    VSmartPtr<VisAnimSequenceSet_cl> set = new VisAnimSequenceSet_cl(GetFilename());
    // The set reads the same whole text and is kept only when it loaded at least one sequence.
    if (set->LoadFromXml(text) && set->GetSequenceCount() > 0) m_sequenceSets.Add(set);
  }
  return true;
}

namespace {
// 16-bit indices reach 0..65535, which covers up to 65536 vertices.
const uint32_t k16BitVertexLimit = 65536;

// Area-weighted normals of the triangles at each vertex; (0, 0, 1) for a vertex
// without a triangle of any size.
std::vector<VisVector_cl> TriangleNormals(const std::vector<VDynamicMesh::Vertex>& vertices,
                                          const std::vector<uint32_t>& indices) {
  // Each cross product is twice the triangle's area, so the unnormalised sums weight by area. For
  // a = (0,0,0), b = (1,0,0), c = (0,1,0) it is (0,0,1), of length 1 for area 0.5. The t + 2 test
  // ignores a trailing partial triangle.
  std::vector<VisVector_cl> sums(vertices.size(), VisVector_cl(0, 0, 0));
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const VisVector_cl& a = vertices[indices[t]].position;
    const VisVector_cl& b = vertices[indices[t + 1]].position;
    const VisVector_cl& c = vertices[indices[t + 2]].position;
    const VisVector_cl n = (b - a).Cross(c - a);
    for (int k = 0; k < 3; ++k) sums[indices[t + k]] += n;
  }
  for (VisVector_cl& n : sums)
    if (n.Normalize() <= 0.0f || !std::isfinite(n.x + n.y + n.z)) n = VisVector_cl(0, 0, 1);
  return sums;
}
}  // namespace

void VDynamicMesh::ClearGeometry() {
  m_vertices.clear();
  m_indices.clear();
  m_b32BitIndices = false;
  m_triangleBox.SetInvalid();
  // Zeroing the runs keeps every surface from pointing into the emptied index buffer.
  for (Surface& surface : m_surfaces) surface.firstIndex = surface.indexCount = 0;
}

void VDynamicMesh::FitTriangleBox() {
  m_triangleBox.SetInvalid();
  // Only vertices some triangle uses widen the box; with no indices it stays invalid.
  for (uint32_t i : m_indices) m_triangleBox.ExpandToInclude(m_vertices[i].position);
}

// <vertex position="x/y/z" normal="x/y/z" uv="u/v"/> at the root, and
// <triangle indices="a/b/c"/> inside the surfaces. Vertices without a normal take
// the mean of their triangles' normals.
void VDynamicMesh::ReadGeometry(const TiXmlElement* root, const std::vector<const TiXmlElement*>& surfaces) {
  // Built locally and moved into the members only at the end, so every early return leaves the
  // geometry cleared by the caller.
  std::vector<Vertex> vertices;
  std::vector<bool> hasNormal;
  for (const TiXmlElement* el = root->FirstChildElement("vertex"); el; el = el->NextSiblingElement("vertex")) {
    Vertex v;
    const char* normal = el->Attribute("normal");
    const char* uv = el->Attribute("uv");
    float tex[2] = {0.0f, 0.0f};
    // A position is required; a normal and a uv are optional, and the uv defaults to 0/0.
    if (!VParseVector3(el->Attribute("position"), v.position) || (normal && !VParseVector3(normal, v.normal)) ||
        (uv && !ParseFloats(uv, tex, 2))) {
      Vision::Error.Warning(
          "Model %s: vertex %d needs a position (and a normal) as x/y/z and its uv as u/v; the model has no triangles",
          GetFilename(), (int)vertices.size());
      return;
    }
    if (normal) v.normal.Normalize();
    v.u = tex[0];
    v.v = tex[1];
    vertices.push_back(v);
    hasNormal.push_back(normal != nullptr);
  }
  std::vector<uint32_t> indices;
  // One entry per surface element: the index count after its triangles. A surface with none gets
  // an empty run.
  std::vector<int> runEnds;
  for (const TiXmlElement* surface : surfaces) {
    for (const TiXmlElement* t = surface->FirstChildElement("triangle"); t; t = t->NextSiblingElement("triangle")) {
      uint32_t corners[3];
      if (!VParseIndex3(t->Attribute("indices"), corners)) {
        Vision::Error.Warning("Model %s: surface %s: a triangle needs indices as a/b/c; the model has no triangles",
                              GetFilename(), surface->Attribute("name"));
        return;
      }
      for (uint32_t i : corners)
        if (i >= vertices.size()) {
          Vision::Error.Warning("Model %s: surface %s: a triangle names vertex %u of %d; the model has no triangles",
                                GetFilename(), surface->Attribute("name"), i, (int)vertices.size());
          return;
        }
      indices.insert(indices.end(), corners, corners + 3);
    }
    runEnds.push_back((int)indices.size());
  }
  // With no triangles at all, the vertices are dropped as well.
  if (indices.empty()) return;
  const std::vector<VisVector_cl> normals = TriangleNormals(vertices, indices);
  for (size_t i = 0; i < vertices.size(); ++i)
    if (!hasNormal[i] || !(std::fabs(vertices[i].normal.GetLength() - 1.0f) < 1e-3f)) vertices[i].normal = normals[i];
  m_vertices = std::move(vertices);
  m_indices = std::move(indices);
  // The buffer is 32-bit only past 65536 vertices.
  m_b32BitIndices = m_vertices.size() > k16BitVertexLimit;
  // runEnds has one entry per surface, since surfaceElements parallels m_surfaces. With 2 and 1
  // triangles, runEnds is {6, 9}, giving runs (0, 6) and (6, 3).
  for (size_t s = 0, first = 0; s < m_surfaces.size(); first = runEnds[s++]) {
    m_surfaces[s].firstIndex = (int)first;
    m_surfaces[s].indexCount = runEnds[s] - (int)first;
  }
  FitTriangleBox();
}

bool VDynamicMesh::SetGeometry(std::vector<Vertex> vertices, std::vector<uint32_t> indices, bool use32BitIndices) {
  // Every check comes before ClearGeometry, so a refusal leaves the model unchanged; empty indices
  // are accepted.
  if (m_surfaces.empty() || indices.size() % 3 != 0) return false;
  for (uint32_t i : indices)
    if (i >= vertices.size()) return false;
  if (!use32BitIndices && vertices.size() > k16BitVertexLimit) return false;
  ClearGeometry();
  m_vertices = std::move(vertices);
  m_indices = std::move(indices);
  m_b32BitIndices = use32BitIndices;
  // The first surface's firstIndex is 0 from ClearGeometry; the later surfaces start at the end
  // with no triangles.
  m_surfaces[0].indexCount = (int)m_indices.size();
  for (size_t s = 1; s < m_surfaces.size(); ++s) m_surfaces[s].firstIndex = (int)m_indices.size();
  FitTriangleBox();
  return true;
}

bool VDynamicMesh::LoadFromFile(const char* file) {
  if (!file || !*file) return false;
  // A name given at construction is kept, so warnings keep using it.
  if (m_sFile.IsEmpty()) m_sFile = file;
  std::string text;
  if (!Vision::File.ReadTextFile(file, text)) {
    Vision::Error.Warning("Model file %s not found", file);
    return false;
  }
  return LoadFromXml(text.c_str());
}

int VDynamicMesh::GetSurfaceIndexByName(const char* name) const {
  if (!name) return -1;
  // With duplicate names, the first match wins.
  for (size_t i = 0; i < m_surfaces.size(); ++i)
    if (m_surfaces[i].name == name) return (int)i;
  return -1;
}

void VDynamicMesh::AppendSurfaces(const VDynamicMesh& other) {
  // The other model's indices are shifted by this model's vertex count and its surfaces' runs by
  // this index count. With 100 vertices and 300 indices here, its index 5 becomes 105 and a run at
  // 0 becomes 300.
  const uint32_t vertexBase = (uint32_t)m_vertices.size();
  const int indexBase = (int)m_indices.size();
  m_vertices.insert(m_vertices.end(), other.m_vertices.begin(), other.m_vertices.end());
  for (uint32_t i : other.m_indices) m_indices.push_back(vertexBase + i);
  for (Surface surface : other.m_surfaces) {
    surface.firstIndex += indexBase;
    m_surfaces.push_back(surface);
  }
  // Once the buffer is 32-bit, it stays so.
  m_b32BitIndices = m_b32BitIndices || other.m_b32BitIndices || m_vertices.size() > k16BitVertexLimit;
  FitTriangleBox();
}

bool VDynamicMesh::ReloadSurfaceTextures() {
  // A separate model is loaded, so a failed read leaves this one untouched; surfaces are matched
  // by name, position by position.
  VDynamicMesh fresh(GetFilename());
  if (!fresh.LoadFromFile(GetFilename())) return false;
  bool same = fresh.m_surfaces.size() == m_surfaces.size();
  for (size_t i = 0; same && i < m_surfaces.size(); ++i) same = fresh.m_surfaces[i].name == m_surfaces[i].name;
  if (!same) {
    Vision::Error.Warning("Model %s: surfaces changed; reload the scene to take them", GetFilename());
    return false;
  }
  bool changed = false;
  for (size_t i = 0; i < m_surfaces.size(); ++i) {
    // Only the texture is taken; the fresh file's other surface values are ignored.
    if (fresh.m_surfaces[i].texture == m_surfaces[i].texture) continue;
    m_surfaces[i].texture = fresh.m_surfaces[i].texture;
    changed = true;
  }
  return changed;
}

VisShaderSet_cl* VDynamicMesh::GetDefaultShaderSet() {
  // The flag, not the pointer, records the attempt, so a null result is cached instead of retried
  // on every call.
  if (m_bDefaultShadersMade) return m_spDefaultShaders.GetPtr();
  m_bDefaultShadersMade = true;
  VSmartPtr<VisShaderSet_cl> set = new VisShaderSet_cl();
  for (int i = 0; i < (int)m_surfaces.size(); ++i) {
    const SurfaceEffect& s = m_surfaces[i].shader;
    if (s.effect.IsEmpty()) continue;
    if (!s.library.IsEmpty()) Vision::Shaders.LoadShaderLibrary(s.library.AsChar());
    VCompiledEffectPtr effect = Vision::Shaders.CreateEffect(s.effect.AsChar(), s.params.AsChar());
    if (!effect) continue;
    const VTechniqueConfig config(s.inclusion.AsChar());
    VCompiledTechnique* technique = effect->FindCompatibleTechnique(&config);
    if (!technique)
      Vision::Error.Warning("Model %s: effect %s has no technique for surface %s", GetFilename(), s.effect.AsChar(),
                            m_surfaces[i].name.AsChar());
    // The slot is the surface index. A missing technique is still assigned after the warning.
    set->SetTechnique(i, technique);
  }
  // A set without any assignment is dropped, so the result is null.
  if (set->GetAssignmentCount() > 0) m_spDefaultShaders = set;
  return m_spDefaultShaders.GetPtr();
}
