// Merged models: a model text built from the parts' boxes, their surfaces and
// triangles, plus the parts themselves for whoever reads them back.
#include "engine/core/VMeshManager.h"

#include "engine/base/VRefCounter.h"
#include "engine/core/VDynamicMesh.h"

#include <tinyxml.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Model returned by MergeDynamicMeshes; GetMergedPart and GetMergedPartCount recognise it by
// dynamic_cast, so any other VDynamicMesh reports no parts.
class VMergedDynamicMesh : public VDynamicMesh {
 public:
  explicit VMergedDynamicMesh(const char* name) : VDynamicMesh(name) {}
  // The merged parts in the order they were given, held through VSmartPtr rather than raw
  // pointers.
  std::vector<VSmartPtr<VDynamicMesh>> m_parts;
};

std::string VectorText(const VisVector_cl& v) {
  char text[96];
  // Three %g values joined by slashes, e.g. (1, 2.5, -3) becomes "1/2.5/-3"; 96 bytes leaves room
  // for three %g numbers and two slashes.
  std::snprintf(text, sizeof(text), "%g/%g/%g", v.x, v.y, v.z);
  return text;
}

}  // namespace

VDynamicMesh* VMeshManager::MergeDynamicMeshes(const char* name, VDynamicMesh* const* meshes, int count) {
  std::vector<VDynamicMesh*> parts;
  // A null array or a count of 0 or less leaves parts empty; null entries are dropped, so the
  // parts' indices can differ from the input's.
  for (int i = 0; meshes && i < count; ++i)
    if (meshes[i]) parts.push_back(meshes[i]);
  if (parts.empty()) return nullptr;

  TiXmlDocument doc;
  auto* model = new TiXmlElement("model");
  doc.LinkEndChild(model);
  VisBoundingBox_cl box;
  for (VDynamicMesh* part : parts) {
    const VisBoundingBox_cl& partBox = part->GetBoundingBox();
    // Parts without a valid box add nothing to the merged box.
    if (!partBox.IsValid()) continue;
    // The first valid box seeds the union; without this, the default box would take part in the
    // min/max below.
    if (!box.IsValid()) {
      box = partBox;
      continue;
    }
    // Per-axis union: min -1..2 merged with -3..1 on x gives -3..2.
    for (int axis = 0; axis < 3; ++axis) {
      if (partBox.m_vMin[axis] < box.m_vMin[axis]) box.m_vMin[axis] = partBox.m_vMin[axis];
      if (partBox.m_vMax[axis] > box.m_vMax[axis]) box.m_vMax[axis] = partBox.m_vMax[axis];
    }
  }
  // When no part had a valid box the model text is just an empty model element with no bbox.
  if (box.IsValid()) {
    auto* bbox = new TiXmlElement("bbox");
    bbox->SetAttribute("min", VectorText(box.m_vMin));
    bbox->SetAttribute("max", VectorText(box.m_vMax));
    model->LinkEndChild(bbox);
  }
  TiXmlPrinter printer;
  doc.Accept(&printer);

  auto* merged = new VMergedDynamicMesh(name);
  // The XML text gives only the box; on failure no part has been touched or stored, and the
  // unreferenced model is deleted directly.
  if (!merged->LoadFromXml(printer.CStr())) {
    delete merged;
    return nullptr;
  }
  // Surfaces are appended in part order, so each part's surfaces follow those of the parts before
  // it.
  for (VDynamicMesh* part : parts) {
    merged->AppendSurfaces(*part);
    merged->m_parts.emplace_back(part);
  }
  return merged;
}

int VMeshManager::GetMergedPartCount(const VDynamicMesh* mesh) {
  // A null mesh or a mesh of another class casts to null and reads as zero parts.
  const auto* merged = dynamic_cast<const VMergedDynamicMesh*>(mesh);
  return merged ? (int)merged->m_parts.size() : 0;
}

VDynamicMesh* VMeshManager::GetMergedPart(const VDynamicMesh* mesh, int i) {
  const auto* merged = dynamic_cast<const VMergedDynamicMesh*>(mesh);
  // Out-of-range or negative indices return null instead of indexing the vector.
  if (!merged || i < 0 || i >= (int)merged->m_parts.size()) return nullptr;
  return merged->m_parts[(size_t)i].GetPtr();
}
