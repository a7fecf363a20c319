// Merged models: parts in order, the box spanning them, their surfaces and
// triangles one after another, and what no part leaves.
#include "engine/base/VRefCounter.h"
#include "engine/core/VDynamicMesh.h"
#include "engine/core/VMeshManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Loading failure is reported as a test failure, but the mesh is still returned, so the caller
// goes on with whatever loaded.
VSmartPtr<VDynamicMesh> Model(const char* name, const char* text) {
  VSmartPtr<VDynamicMesh> mesh = new VDynamicMesh(name);
  EXPECT_TRUE(mesh->LoadFromXml(text));
  return mesh;
}

TEST(MeshManagerTest, AMergedModelHoldsItsPartsTheirBoxAndTheirSurfaces) {
  VSmartPtr<VDynamicMesh> ground = Model("ground.model", R"(<model><bbox min="-6/-5/0" max="6/5/1"/>
    <vertex position="-6/-5/0"/><vertex position="6/-5/0"/><vertex position="6/5/0"/>
    <surface name="ground" texture="textures\dirt.dds"><triangle indices="0/1/2"/></surface></model>)");
  VSmartPtr<VDynamicMesh> frame = Model("frame.model", R"(<model><bbox min="-4/-7/0" max="4/3/5"/>
    <vertex position="0/0/0"/><vertex position="1/0/0" uv="1/0"/><vertex position="0/0/1" uv="0/1"/>
    <surface name="beams" lighting="lightmap"><triangle indices="2/1/0"/></surface>
    <surface name="ropes"/></model>)");
  VSmartPtr<VDynamicMesh> boxless = Model("boxless.model", "<model><surface name=\"flag\"/></model>");
  // The null entry is skipped, and boxless has surfaces but neither a box nor vertices.
  VDynamicMesh* parts[] = {ground.GetPtr(), nullptr, frame.GetPtr(), boxless.GetPtr()};

  VSmartPtr<VDynamicMesh> merged = VMeshManager::MergeDynamicMeshes("MergedModel", parts, 4);
  ASSERT_NE(merged.GetPtr(), nullptr);
  EXPECT_STREQ(merged->GetFilename(), "MergedModel");
  ASSERT_EQ(VMeshManager::GetMergedPartCount(merged), 3) << "the null part is skipped";
  EXPECT_EQ(VMeshManager::GetMergedPart(merged, 0), ground.GetPtr());
  EXPECT_EQ(VMeshManager::GetMergedPart(merged, 1), frame.GetPtr());
  // Only three parts are kept, so index 3 is out of range and gives null.
  EXPECT_EQ(VMeshManager::GetMergedPart(merged, 3), nullptr);
  const VisBoundingBox_cl& box = merged->GetBoundingBox();
  // The box takes each axis's extreme over the parts that have one: x -6 from ground, y -7 from
  // frame, z 0 from both; the max is 6, 5, 5.
  EXPECT_TRUE(box.m_vMin.IsEqual(VisVector_cl(-6, -7, 0), 1e-5f));
  EXPECT_TRUE(box.m_vMax.IsEqual(VisVector_cl(6, 5, 5), 1e-5f));
  // The surfaces are ground, beams, ropes and flag, kept in part order.
  ASSERT_EQ(merged->GetSurfaceCount(), 4);
  EXPECT_STREQ(merged->GetSurfaceName(0), "ground");
  EXPECT_STREQ(merged->GetSurfaceTexture(0), "textures\\dirt.dds");
  EXPECT_STREQ(merged->GetSurfaceName(3), "flag");
  // Surfaces keep their material and triangles, over the parts' vertices one after another.
  EXPECT_EQ(merged->GetSurface(1).lighting, VDynamicMesh::LIGHTING_LIGHTMAP);
  ASSERT_EQ(merged->GetVertexCount(), 6);
  // frame's triangle 2/1/0 is shifted by ground's three vertices, which gives 5/4/3.
  EXPECT_EQ(merged->GetIndices(), (std::vector<uint32_t>{0, 1, 2, 5, 4, 3}));
  EXPECT_EQ(merged->GetSurface(1).firstIndex, 3);
  EXPECT_EQ(merged->GetSurface(1).indexCount, 3);
  EXPECT_EQ(merged->GetSurface(2).indexCount, 0);
  // Vertex 4 is frame's second vertex, the one with uv 1/0.
  EXPECT_FLOAT_EQ(merged->GetVertices()[4].u, 1.0f);
  // The triangle box covers only indexed vertices; its minimum comes from ground's corner at -6,
  // -5, 0.
  EXPECT_EQ(merged->GetTriangleBoundingBox().m_vMin, VisVector_cl(-6, -5, 0));

  // Plain models have no parts; nothing to merge gives no model.
  EXPECT_EQ(VMeshManager::GetMergedPartCount(ground), 0);
  VDynamicMesh* none[] = {nullptr};
  // A list of only nulls and an empty list both produce no model.
  EXPECT_EQ(VMeshManager::MergeDynamicMeshes("MergedModel", none, 1), nullptr);
  EXPECT_EQ(VMeshManager::MergeDynamicMeshes("MergedModel", nullptr, 0), nullptr);
}

}  // namespace
