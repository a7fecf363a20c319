// Billboard vertices: sized from the owner's model box, textured from the atlas
// rectangle, rebuilt on a texture change, freed on detach; and the saved block.
#include "components/BillboardLODComponent.h"

#include "support/ArchiveRoundTrip.h"

#include "engine/core/VDynamicMesh.h"
#include "engine/core/VisBaseEntity.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace archive_test;

// A model 4 wide (x) and 10 high (z).
const char* const kModel = "<model><bbox min=\"-2/-1/0\" max=\"2/1/10\"/></model>";

// The fixture gives the entity a model whose box runs from (-2,-1,0) to (2,1,10) and places the
// entity at (3,4,5), so every billboard built on it has known sizes and a known centre. TearDown
// deletes only the entity, while the mesh is held by the smart pointer m_mesh.
class BillboardLODComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_mesh = new VDynamicMesh("billboard.model");
    ASSERT_TRUE(m_mesh->LoadFromXml(kModel));
    m_entity = new VisBaseEntity_cl();
    m_entity->SetMesh(m_mesh);
    m_entity->SetPosition(VisVector_cl(3, 4, 5));
  }
  // The entity is created with new in SetUp and deleted here, so no test may delete it on its own.
  void TearDown() override { delete m_entity; }

  VSmartPtr<VDynamicMesh> m_mesh;
  VisBaseEntity_cl* m_entity = nullptr;
};

// The texture rectangle is set before AddComponent, so the vertices built on attach already carry
// these coordinates.
TEST_F(BillboardLODComponentTest, FourCornersAroundTheOwnerInTheStatedOrder) {
  auto* billboard = new BillboardLODComponent();
  billboard->m_vTexCoordinateX = {0.25f, 0.75f};
  billboard->m_vTexCoordinateY = {0.1f, 0.9f};
  ASSERT_TRUE(m_entity->AddComponent(billboard));
  EXPECT_TRUE(billboard->IsEnabled());

  // GetSize gives half extents: half of the box's 4-unit x span is 2, and half of its 10-unit z
  // span is 5.
  float w = 0, h = 0;
  billboard->GetSize(w, h);
  EXPECT_FLOAT_EQ(w, 2.0f);
  EXPECT_FLOAT_EQ(h, 5.0f);

  struct Corner {
    float x, y, u, v;
  };
  // Corners run bottom-left, bottom-right, top-left, top-right. u is mirrored, so the left corner
  // (x -2) takes the second x value 0.75 and the right corner takes the first, 0.25. The lower
  // corners take the second y value 0.9 and the upper ones the first, 0.1.
  const Corner expected[4] = {{-2, -5, 0.75f, 0.9f}, {2, -5, 0.25f, 0.9f}, {-2, 5, 0.75f, 0.1f}, {2, 5, 0.25f, 0.1f}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    VBillboardVertex_t v;
    billboard->GetBillboardVertices(v, i);
    // Every corner carries the owner's position as its centre. The corner offsets and uv tell the
    // corners apart, and the colour is full white.
    EXPECT_EQ(VisVector_cl(v.x, v.y, v.z), VisVector_cl(3, 4, 5));
    EXPECT_EQ(v.colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(v.cornerX, expected[i].x);
    EXPECT_FLOAT_EQ(v.cornerY, expected[i].y);
    EXPECT_FLOAT_EQ(v.u, expected[i].u);
    EXPECT_FLOAT_EQ(v.v, expected[i].v);
  }
  // There are four: any other index copies nothing.
  for (int i : {-1, 4}) {
    // Setting u to 42 beforehand shows whether anything was written: indices -1 and 4 must leave
    // it untouched.
    VBillboardVertex_t v;
    v.u = 42.0f;
    billboard->GetBillboardVertices(v, i);
    EXPECT_EQ(v.u, 42.0f) << i;
  }
}

// Scaling is applied to the half extents: x 2 x 2 gives 4 and z 5 x 0.5 gives 2.5. The y scale of
// 1 plays no part in the size.
TEST_F(BillboardLODComponentTest, ScalingSizesTheBillboardAndTheVerticesKeepThePositionOfTheirBuild) {
  m_entity->SetScaling(VisVector_cl(2, 1, 0.5f));
  auto* billboard = new BillboardLODComponent();
  ASSERT_TRUE(m_entity->AddComponent(billboard));
  float w = 0, h = 0;
  billboard->GetSize(w, h);
  EXPECT_FLOAT_EQ(w, 4.0f);
  EXPECT_FLOAT_EQ(h, 2.5f);
  // Moving the entity after the build does not refresh the vertices; they keep (3,4,5), the
  // position at the time they were built.
  m_entity->SetPosition(VisVector_cl(9, 9, 9));
  VBillboardVertex_t v;
  billboard->GetBillboardVertices(v, 3);
  EXPECT_EQ(VisVector_cl(v.x, v.y, v.z), VisVector_cl(3, 4, 5));
}

// The entity moves before the texture property changes, so the rebuild that the change triggers is
// seen by the new x of 7.
TEST_F(BillboardLODComponentTest, ChangingATexturePropertyRebuildsAtOnce) {
  auto* billboard = new BillboardLODComponent();
  ASSERT_TRUE(m_entity->AddComponent(billboard));
  m_entity->SetPosition(VisVector_cl(7, 0, 0));
  // Vertex 1 is the right corner, which takes the first x coordinate, so setting "u" shows up
  // directly on its u.
  ASSERT_TRUE(billboard->SetVariable("m_vTexCoordinateX.u", "0.5"));
  VBillboardVertex_t v;
  billboard->GetBillboardVertices(v, 1);
  EXPECT_FLOAT_EQ(v.u, 0.5f);
  EXPECT_FLOAT_EQ(v.x, 7.0f);
  // Other property changes leave the vertices alone.
  m_entity->SetPosition(VisVector_cl(8, 0, 0));
  // The property-changed message names a property that is not a texture coordinate, so no rebuild
  // happens and x stays at the earlier 7, not the new 8.
  billboard->MessageFunction(VIS_MSG_EDITOR_PROPERTYCHANGED, (INT_PTR) "m_bOther", (INT_PTR) "1");
  billboard->GetBillboardVertices(v, 1);
  EXPECT_FLOAT_EQ(v.x, 7.0f);
}

// Disabling frees the vertices and enabling builds them again while the component is still
// attached.
TEST_F(BillboardLODComponentTest, DetachingOrDisablingFreesTheVerticesAndNothingIsCopiedThen) {
  auto* billboard = new BillboardLODComponent();
  ASSERT_TRUE(m_entity->AddComponent(billboard));
  billboard->SetEnabled(false);
  EXPECT_FALSE(billboard->HasVertices());
  billboard->SetEnabled(true);
  EXPECT_TRUE(billboard->HasVertices());

  // Removal both disables the component and frees its vertices, after which GetBillboardVertices
  // writes nothing.
  m_entity->RemoveComponent(billboard);
  EXPECT_FALSE(billboard->IsEnabled());
  EXPECT_FALSE(billboard->HasVertices());
  VBillboardVertex_t v;
  v.u = 42.0f;
  billboard->GetBillboardVertices(v, 0);
  EXPECT_EQ(v.u, 42.0f);
  // Once removed, the component is no longer held by the entity, so the test deletes it itself.
  delete billboard;
}

// An entity without a mesh builds no vertices, and GetSize then reports 0.5 for both half extents.
TEST_F(BillboardLODComponentTest, WithoutAModelOrABoxNothingIsBuilt) {
  VisBaseEntity_cl bare;
  auto* billboard = new BillboardLODComponent();
  ASSERT_TRUE(bare.AddComponent(billboard));
  EXPECT_FALSE(billboard->HasVertices());
  float w = 0, h = 0;
  billboard->GetSize(w, h);
  EXPECT_FLOAT_EQ(w, 0.5f);
  EXPECT_FLOAT_EQ(h, 0.5f);

  // A model with no bounding box, even on an entity that has a mesh, also leaves the component
  // with no vertices.
  VSmartPtr<VDynamicMesh> boxless = new VDynamicMesh("boxless.model");
  ASSERT_TRUE(boxless->LoadFromXml("<model/>"));
  m_entity->SetMesh(boxless);
  auto* other = new BillboardLODComponent();
  ASSERT_TRUE(m_entity->AddComponent(other));
  EXPECT_FALSE(other->HasVertices());
}

// Both components are locals: they never attach, so only the serialized texture rectangle is
// exercised.
TEST_F(BillboardLODComponentTest, SavedBlockCarriesTheTextureRectangle) {
  BillboardLODComponent original, fresh;
  original.m_vTexCoordinateX = {0.125f, 0.5f};
  original.m_vTexCoordinateY = {0.25f, 0.75f};
  Bytes written;
  ASSERT_TRUE(RoundTripSerialize(original, fresh, &written));
  EXPECT_FLOAT_EQ(fresh.m_vTexCoordinateX.u, 0.125f);
  EXPECT_FLOAT_EQ(fresh.m_vTexCoordinateY.v, 0.75f);
  // The block follows the component's own data: "ARCH", 2, four floats, "EOA".
  const Bytes block = ByteWriter().Str("ARCH").U8(2).F32(0.125f).F32(0.5f).F32(0.25f).F32(0.75f).Str("EOA");
  // The block is compared against the last block.size() bytes of the output, so it must end the
  // written data.
  ASSERT_GE(written.size(), block.size());
  EXPECT_TRUE(std::equal(block.begin(), block.end(), written.end() - block.size()));
}

}  // namespace
