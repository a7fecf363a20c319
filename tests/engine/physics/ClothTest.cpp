// Cloth: cooking and the cooked stream, cloths made from descriptions and their
// settings on the soft body, attachments (one way and two way), gravity, wind,
// collision with rigid bodies, pushes, constraints, the receive buffers, and the
// module's shape cache and cache files.
#include "PhysicsFixture.h"

#include "engine/physics/NxCloth.h"
#include "engine/physics/NxClothMesh.h"
#include "engine/physics/NxCooking.h"
#include "engine/physics/NxStream.h"
#include "engine/physics/VPhysXShapeProxy.h"
#include "support/LogCapture.h"
#include "support/ScratchDataFolder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// A stream over a byte vector whose reads stop at its end.
class Bytes : public NxStream {
 public:
  // Each fixed-width read goes through readBuffer, so a read past the end returns 0 and marks the
  // stream bad instead of copying bytes that are not there.
  uint8_t readByte() const override { uint8_t v = 0; readBuffer(&v, 1); return v; }
  uint16_t readWord() const override { uint16_t v = 0; readBuffer(&v, 2); return v; }
  uint32_t readDword() const override { uint32_t v = 0; readBuffer(&v, 4); return v; }
  float readFloat() const override { float v = 0; readBuffer(&v, 4); return v; }
  double readDouble() const override { double v = 0; readBuffer(&v, 8); return v; }
  // A read that would pass the end takes nothing: it zero-fills the output, sets m_bad and leaves
  // the cursor where it was. With the cursor at 4 of 10 bytes, an 8-byte read fails and a 4-byte
  // read after it still succeeds, but isGood stays false from the first failure on.
  void readBuffer(void* out, uint32_t size) const override {
    if (m_read + size > data.size()) {
      m_bad = true;
      std::memset(out, 0, size);
      return;
    }
    std::memcpy(out, data.data() + m_read, size);
    m_read += size;
  }
  // Stores only append to data and never move the read cursor, so bytes written into a fresh
  // stream are read back from the first one.
  NxStream& storeByte(uint8_t v) override { return storeBuffer(&v, 1); }
  NxStream& storeWord(uint16_t v) override { return storeBuffer(&v, 2); }
  NxStream& storeDword(uint32_t v) override { return storeBuffer(&v, 4); }
  NxStream& storeFloat(float v) override { return storeBuffer(&v, 4); }
  NxStream& storeDouble(double v) override { return storeBuffer(&v, 8); }
  NxStream& storeBuffer(const void* in, uint32_t size) override {
    data.insert(data.end(), (const uint8_t*)in, (const uint8_t*)in + size);
    return *this;
  }
  // Once any read has overrun, the stream stays bad, and no store clears the flag.
  bool isGood() const override { return !m_bad; }
  std::vector<uint8_t> data;

 private:
  // These are mutable because the NxStream read methods are const, yet each successful read must
  // advance the cursor and a failed one must record the failure.
  mutable size_t m_read = 0;
  mutable bool m_bad = false;
};

// A flat grid of w x h vertices, spacing s, in the x-y plane at height z (normal up),
// or, upright, in the x-z plane at y 0 (its top row at z).
struct Grid {
  // Vertices are laid out row by row, so the vertex at row r and column c has index r*w+c. Grid(3,
  // 2, 1, 0) gives six points, (0,0,0) to (2,1,0). Upright rows step down in z from the top row.
  Grid(int w, int h, float s, float z, bool upright = false) : w(w), h(h) {
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) {
        if (upright)
          points.insert(points.end(), {c * s, 0.0f, z - r * s});
        else
          points.insert(points.end(), {c * s, r * s, z});
      }
    // Each cell between rows r and r+1 gets two triangles, (i, i+1, i+w) and (i+1, i+w+1, i+w).
    // For w = 3 the first cell gives {0,1,3} and {1,4,3}, so a 3 x 2 grid has 4 triangles and 12
    // indices.
    for (int r = 0; r + 1 < h; ++r)
      for (int c = 0; c + 1 < w; ++c) {
        const uint32_t i = (uint32_t)(r * w + c);
        triangles.insert(triangles.end(), {i, i + 1, i + (uint32_t)w, i + 1, i + (uint32_t)w + 1, i + (uint32_t)w});
      }
  }
  // The description points into this Grid's vectors, so it is usable only while the Grid lives and
  // its vectors are not resized. A stride of 12 bytes is three floats per point and three 32-bit
  // indices per triangle.
  NxClothMeshDesc Desc() const {
    NxClothMeshDesc d;
    d.numVertices = (unsigned)points.size() / 3;
    d.numTriangles = (unsigned)triangles.size() / 3;
    d.pointStrideBytes = 12;
    d.triangleStrideBytes = 12;
    d.points = points.data();
    d.triangles = triangles.data();
    return d;
  }
  int w, h;
  std::vector<float> points;
  std::vector<uint32_t> triangles;
};

// Cooks into an in-memory Bytes stream between init and close of the cooking library, then builds
// the mesh from that stream, whose reads start at its first byte. A failed cook returns null
// before the SDK sees the stream.
VSmartPtr<NxClothMesh> Cook(const NxClothMeshDesc& desc) {
  NxCookingInterface* cooking = NxGetCookingLib(NX_PHYSICS_SDK_VERSION);
  cooking->NxInitCooking();
  Bytes stream;
  const bool cooked = cooking->NxCookClothMesh(desc, stream);
  cooking->NxCloseCooking();
  if (!cooked) return nullptr;
  return gPhysicsSDK->createClothMesh(stream);
}

// Keeps the last cooked mesh and the receive buffers as members, so they outlive the MakeCloth
// call that hands their addresses to the cloth.
class ClothTest : public PhysicsTest {
 protected:
  // Cooks either the given description or the grid's own, but always sizes the receive buffers
  // from the grid. A caller passing a cooked description must therefore add its extra source
  // vertices to the grid too.
  NxCloth* MakeCloth(const Grid& grid, unsigned flags = NX_CLF_GRAVITY | NX_CLF_DAMPING,
                     const NxClothMeshDesc* cooked = nullptr) {
    mesh = Cook(cooked ? *cooked : grid.Desc());
    EXPECT_NE(mesh, nullptr);
    NxClothDesc desc;
    desc.clothMesh = mesh;
    desc.flags = flags;
    desc.thickness = 0.05f;
    desc.dampingCoefficient = 1.0f;
    desc.solverIterations = 8;
    desc.globalPosition = at;
    // Each vertex gets three floats of position and of normal, and each triangle corner gets one
    // index.
    positions.assign(grid.points.size(), 0.0f);
    normals.assign(grid.points.size(), 0.0f);
    indices.assign(grid.triangles.size(), 0);
    desc.meshData.verticesPosBegin = positions.data();
    desc.meshData.verticesNormalBegin = normals.data();
    // Both vertex buffers are packed at three floats per vertex, and the index stride of 2 matches
    // the 16-bit flag and the uint16_t vector.
    desc.meshData.verticesPosByteStride = desc.meshData.verticesNormalByteStride = 12;
    desc.meshData.maxVertices = (unsigned)positions.size() / 3;
    // The cloth writes back how many vertices and indices it filled, and which buffers it rewrote,
    // through these member counters that the tests read.
    desc.meshData.numVerticesPtr = &received;
    desc.meshData.indicesBegin = indices.data();
    desc.meshData.indicesByteStride = 2;
    desc.meshData.maxIndices = (unsigned)indices.size();
    desc.meshData.numIndicesPtr = &receivedIndices;
    desc.meshData.dirtyBufferFlagsPtr = &dirty;
    desc.meshData.flags = NX_MDF_16_BIT_INDICES;
    NxCloth* cloth = module->CreateCloth(desc);
    EXPECT_NE(cloth, nullptr);
    return cloth;
  }
  // A kinematic box of the full size at the position.
  NxActor* Holder(const VisVector_cl& at, const VisVector_cl& size, bool kinematic = true) {
    // Only a kinematic box holds still under gravity; passing false leaves a dynamic body that the
    // scene moves.
    VisBaseEntity_cl* e = MakeEntity(at);
    vPhysXRigidBody* body = AddBox(e, size);
    if (kinematic) body->SetPhysicsMode(VPHYSX_MODE_KINEMATIC);
    return body->GetActor();
  }

  // Set this before MakeCloth to place the cloth elsewhere; the receive-buffer test moves it to x
  // 10.
  VisVector_cl at{0, 0, 0};  // where MakeCloth puts the grid's origin
  VSmartPtr<NxClothMesh> mesh;
  std::vector<float> positions, normals;
  std::vector<uint16_t> indices;
  // received and receivedIndices are the counts the cloth wrote last, and dirty holds the
  // NX_MDF_*_DIRTY bits of the buffers it rewrote.
  unsigned received = 0, receivedIndices = 0, dirty = 0;
};

}  // namespace

TEST_F(ClothTest, CookingWeldsCloseVerticesAndRefusesWhatItCannotCook) {
  // Two triangles of a square whose shared corners are given twice, a hair apart.
  const float points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1.02f, 0.01f, 0, 1, 1, 0, 0.01f, 1, 0};
  // Both index arrays hold the same six corners, so each index width is cooked from identical
  // triangles.
  const uint16_t small[] = {0, 1, 2, 3, 4, 5};
  const uint32_t large[] = {0, 1, 2, 3, 4, 5};
  NxClothMeshDesc d;
  d.numVertices = 6;
  d.numTriangles = 2;
  d.pointStrideBytes = 12;
  d.points = points;
  // Vertex 3 at (1.02, 0.01) lies about 0.022 from vertex 1, and vertex 5 at (0.01, 1) lies 0.01
  // from vertex 2. Both are within 0.1, so six source vertices weld down to four.
  d.weldingDistance = 0.1f;
  for (bool sixteen : {true, false}) {
    d.triangles = sixteen ? (const void*)small : (const void*)large;
    // A stride of 6 is three 16-bit indices and a stride of 12 is three 32-bit ones.
    d.triangleStrideBytes = sixteen ? 6 : 12;
    d.flags = NX_CLOTH_MESH_WELD_VERTICES | (sixteen ? (unsigned)NX_CLOTH_MESH_16_BIT_INDICES : 0u);
    VSmartPtr<NxClothMesh> welded = Cook(d);
    ASSERT_NE(welded, nullptr);
    EXPECT_EQ(welded->GetSourceVertexCount(), 6u);
    EXPECT_EQ(welded->GetWeldedVertexCount(), 4u);
    EXPECT_EQ(welded->GetWeldedIndex(3), welded->GetWeldedIndex(1));
    EXPECT_EQ(welded->GetWeldedIndex(5), welded->GetWeldedIndex(2));
    // The triangle list keeps the source indices; a source vertex's welded vertex is found only
    // through GetWeldedIndex.
    EXPECT_EQ(welded->GetTriangles(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
  }
  // Only the 16-bit flag is left, so the same close vertices stay apart.
  d.flags = NX_CLOTH_MESH_16_BIT_INDICES;
  d.triangles = small;
  d.triangleStrideBytes = 6;
  EXPECT_EQ(Cook(d)->GetWeldedVertexCount(), 6u) << "no welding without the flag";

  // Index 6 names a vertex past the six that are given.
  const uint16_t outside[] = {0, 1, 6};
  NxClothMeshDesc bad = d;
  bad.numTriangles = 1;
  bad.triangles = outside;
  EXPECT_FALSE(bad.isValid());
  EXPECT_EQ(Cook(bad), nullptr);
  bad = d;
  // A point stride of 8 is shorter than the three floats each point needs.
  bad.pointStrideBytes = 8;
  EXPECT_FALSE(bad.isValid());

  NxCookingInterface* cooking = NxGetCookingLib(NX_PHYSICS_SDK_VERSION);
  ASSERT_NE(cooking, nullptr);
  EXPECT_EQ(NxGetCookingLib(NX_PHYSICS_SDK_VERSION), cooking) << "one library for the program";
  // A different version argument gets no library.
  EXPECT_EQ(NxGetCookingLib((2u << 24) | (7u << 16)), nullptr);
  Bytes stream;
  // Cook closed the library, so cooking now fails before writing anything to the stream.
  EXPECT_FALSE(cooking->NxCookClothMesh(d, stream)) << "cooking before it is initialised";
  EXPECT_TRUE(stream.data.empty());
}

// A stream cut short anywhere, or with a field that does not fit the rest, gives no
// mesh: the reader never reads past the data it was given.
TEST_F(ClothTest, ACookedStreamReadsBackWholeAndAnythingCutShortOrDamagedIsRefused) {
  const Grid grid(3, 2, 1.0f, 0.0f);
  NxClothMesh cooked;
  ASSERT_TRUE(NxClothMesh::Cook(grid.Desc(), cooked));
  Bytes whole;
  // Serialises the mesh cooked above, so reading it back can be compared against it field by
  // field.
  cooked.Write(whole);
  VSmartPtr<NxClothMesh> read = gPhysicsSDK->createClothMesh(whole);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetWeldedVertexCount(), 6u);
  EXPECT_EQ(read->GetTriangles(), cooked.GetTriangles());
  EXPECT_TRUE(read->GetWeldedPosition(5) == VisVector_cl(2, 1, 0));

  LogCapture log;
  // Tries every proper prefix length, from 0 bytes up to one byte short of the whole.
  for (size_t cut = 0; cut < whole.data.size(); ++cut) {
    // Each prefix goes into a fresh Bytes whose cursor starts at 0.
    Bytes shorter;
    shorter.data.assign(whole.data.begin(), whole.data.begin() + (std::ptrdiff_t)cut);
    EXPECT_EQ(gPhysicsSDK->createClothMesh(shorter), nullptr) << cut << " bytes";
  }
  EXPECT_TRUE(log.Contains("damaged or cut short"));
  // The layout is a 20-byte header of five 4-byte fields, then one 4-byte welded index per source
  // vertex, then 12 bytes per welded position. For six vertices the positions start at 20+24 = 44
  // and the triangles at 44+72 = 116.
  const size_t header = 20, map = header + 6 * 4, tris = map + 6 * 12;
  const struct {
    const char* what;
    size_t at;
    uint32_t value;
  } damage[] = {
      {"magic", 0, 0x12345678},       {"version", 4, 2},          {"source count", 8, 0xfffffff0},
      {"welded count", 12, 7},        {"triangle count", 16, 3},  {"welded index", header, 6},
      {"position", map + 4, 0x7fc00000}, {"triangle corner", tris + 8, 6},
  };
  // Each entry overwrites one 4-byte field. The welded index and triangle corner of 6 point past
  // the six welded vertices, and counts of 7 and 3 disagree with the data's 6 vertices and 4
  // triangles.
  for (const auto& d : damage) {
    Bytes bad = whole;
    std::memcpy(bad.data.data() + d.at, &d.value, 4);
    EXPECT_EQ(gPhysicsSDK->createClothMesh(bad), nullptr) << d.what;
  }
}

TEST_F(ClothTest, AClothHangsFromTheShapeItIsAttachedToAndFollowsItsActor) {
  // A flat cloth at height 4 held along its edge at x 0 by a thin kinematic bar.
  const Grid grid(5, 5, 0.5f, 4.0f);
  // The 5 x 5 grid spaced 0.5 spans x and y from 0 to 2 at height 4.
  NxCloth* cloth = MakeCloth(grid);
  // The bar spans x −0.1 to 0.1 and y −0.5 to 2.5 at height 4, so it encloses exactly the x = 0
  // column: vertices 0, 5, 10, 15 and 20. Vertex 11 is at x 0.5 and stays free.
  NxActor* bar = Holder(VisVector_cl(0, 1, 4), VisVector_cl(0.2f, 3, 0.2f));
  cloth->attachToShape(bar->getShape(0), 0);
  EXPECT_EQ(cloth->getAttachedParticleCount(), 5u);
  EXPECT_EQ(cloth->getVertexAttachmentShape(10), bar->getShape(0));
  EXPECT_EQ(cloth->getVertexAttachmentShape(11), nullptr);
  Step(240);
  // Vertex r*5 is column 0 of row r, which starts at (0, r*0.5, 4) and is held there.
  for (int r = 0; r < 5; ++r) {
    EXPECT_TRUE(cloth->getPosition((unsigned)(r * 5)).IsEqual(VisVector_cl(0, r * 0.5f, 4), 1e-4f)) << r;
    // The far edge has swung down under the bar and hangs there, the cloth's width below.
    const VisVector_cl far = cloth->getPosition((unsigned)(r * 5 + 4));
    // The free edge is 2 units of cloth away from the bar, so hanging straight down it sits near z
    // 4 − 2 = 2.
    EXPECT_NEAR(far.z, 2.0f, 0.3f) << r;
    EXPECT_NEAR(far.x, 0.0f, 0.5f) << r;
  }
  // Moved, the bar carries its particles with it.
  for (int i = 0; i < 30; ++i) {
    // Thirty deltas of (0.1, 0, 1/30) add up to (3, 0, 1), so vertex 0 moves from (0, 0, 4) to (3,
    // 0, 5).
    static_cast<vPhysXRigidBody*>(bar->getPhysicsObject())->IncMotionDelta(VisVector_cl(0.1f, 0, 1.0f / 30.0f));
    Step();
  }
  EXPECT_TRUE(cloth->getPosition(0).IsEqual(VisVector_cl(3, 0, 5), 1e-4f));
  Step(120);
  VisBoundingBox_cl bounds;
  cloth->getWorldBounds(bounds);
  EXPECT_NEAR(bounds.m_vMax.z, 5.0f, 0.05f);
  EXPECT_NEAR(bounds.m_vMin.z, 3.0f, 0.3f);
  EXPECT_NEAR(bounds.m_vMin.y, 0.0f, 0.1f);

  // A shape that holds no particle takes the nearest free one, where it is.
  NxActor* aside = Holder(VisVector_cl(-5, 0, 9), VisVector_cl(1, 1, 1));
  cloth->attachToShape(aside->getShape(0), 0);
  // Five particles on the bar plus the one taken by this box make six.
  EXPECT_EQ(cloth->getAttachedParticleCount(), 6u);
  unsigned held = 0;
  while (held < 25 && cloth->getVertexAttachmentShape(held) != aside->getShape(0)) ++held;
  ASSERT_LT(held, 25u);
  const VisVector_cl heldAt = cloth->getPosition(held);
  Step();
  EXPECT_TRUE(cloth->getPosition(held).IsEqual(heldAt, 1e-4f)) << "held where it was when attached";
  // An actor that goes takes its attachments along; the cloth falls free.
  bar->getPhysicsObject()->GetOwnerEntity()->DeletePhysicsObject();
  EXPECT_EQ(cloth->getAttachedParticleCount(), 1u);
  cloth->detachFromShape(aside->getShape(0));
  EXPECT_EQ(cloth->getAttachedParticleCount(), 0u);
  const float before = cloth->getPosition(0).z;
  Step(60);
  // A whole second of free fall covers about 4.9 units, well past the 1.5 required.
  EXPECT_LT(cloth->getPosition(0).z, before - 1.5f);
}

TEST_F(ClothTest, AnActorThatGoesFreesEveryClothStillHeldByItWhateverLetGoBefore) {
  const Grid grid(3, 3, 0.5f, 4.0f);
  // The bar covers y −0.5 to 1.5 at x 0, so it encloses the three x = 0 vertices of each 3 x 3
  // cloth.
  NxActor* bar = Holder(VisVector_cl(0, 0.5f, 4), VisVector_cl(0.2f, 2, 0.2f));
  NxCloth* cloths[3] = {MakeCloth(grid), MakeCloth(grid), MakeCloth(grid)};
  for (NxCloth* c : cloths) c->attachToShape(bar->getShape(0), 0);
  for (NxCloth* c : cloths) ASSERT_EQ(c->getAttachedParticleCount(), 3u);
  // One lets go by itself, one leaves the scene: the third must still be let go of.
  cloths[0]->detachFromShape(bar->getShape(0));
  // This cloth leaves the scene while still attached, so the bar's removal must not touch it.
  module->ReleaseCloth(cloths[1]);
  bar->getPhysicsObject()->GetOwnerEntity()->DeletePhysicsObject();
  EXPECT_EQ(cloths[2]->getAttachedParticleCount(), 0u);
  const float before = cloths[2]->getPosition(0).z;
  Step(30);
  EXPECT_LT(cloths[2]->getPosition(0).z, before - 0.5f);
}

TEST_F(ClothTest, ATwoWayAttachmentPullsADynamicBodyAndAOneWayOneDoesNot) {
  for (bool twoWay : {true, false}) {
    SCOPED_TRACE(twoWay);
    TearDown();
    SetUp();
    // Row 0 lies at z 0 from x 0 to 1, and the other rows hang below it.
    const Grid grid(3, 3, 0.5f, 0.0f, true);  // upright, its top row at z 0
    NxCloth* cloth = MakeCloth(grid);
    // The body spans x −0.2 to 1.2 and z −0.1 to 0.1, so it encloses only the top row's three
    // vertices.
    NxActor* body = Holder(VisVector_cl(0.5f, 0, 0), VisVector_cl(1.4f, 0.2f, 0.2f), false);
    // With gravity off, any downward velocity of the body can only come from the cloth pulling on
    // it.
    body->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    cloth->attachToShape(body->getShape(0), twoWay ? NX_CLOTH_ATTACHMENT_TWOWAY : 0u);
    EXPECT_EQ(cloth->getAttachedParticleCount(), 3u);
    Step(30);
    if (twoWay)
      EXPECT_LT(body->getLinearVelocity().z, -0.01f) << "the cloth's weight drags it down";
    else
      EXPECT_FLOAT_EQ(body->getLinearVelocity().z, 0.0f);
    // Either way the top row stays with the body.
    const VisVector_cl offset = cloth->getPosition(1) - body->getGlobalPosition();
    EXPECT_LT(offset.GetLength(), 0.05f);
  }
}

TEST_F(ClothTest, GravityWindAndTheStaticFlagMoveAFreeClothOrHoldIt) {
  const struct {
    const char* name;
    unsigned flags;
    VisVector_cl wind;
    VisVector_cl moved;  // expected change of the centre after 0.5 s
  } cases[] = {
      {"nothing acts", 0u, VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 0)},
      {"gravity", NX_CLF_GRAVITY, VisVector_cl(0, 0, 0), VisVector_cl(0, 0, -9.8f * 0.125f)},
      {"wind across", 0u, VisVector_cl(0, 0, 4), VisVector_cl(0, 0, 0.5f)},
      {"wind along the cloth", 0u, VisVector_cl(4, 0, 0), VisVector_cl(0, 0, 0)},
      {"static", NX_CLF_STATIC | NX_CLF_GRAVITY, VisVector_cl(0, 0, 4), VisVector_cl(0, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case makes its own cloth in the same scene and releases it at the end, so the cases do
    // not see one another. None has damping, so its motion follows the acceleration exactly.
    NxCloth* cloth = MakeCloth(Grid(3, 3, 1.0f, 10.0f), c.flags);
    cloth->setWindAcceleration(c.wind);
    EXPECT_TRUE(cloth->getWindAcceleration() == c.wind);
    // Thirty ticks at 60 Hz are 0.5 s. Gravity moves the cloth 9.8 × 0.5² / 2 = 1.225, and wind of
    // 4 across the cloth moves it 4 × 0.125 = 0.5. Wind in the cloth's own plane moves nothing.
    Step(30);
    // Vertex 4 is the middle of the 3 x 3 grid, which starts at (1, 1, 10).
    EXPECT_TRUE((cloth->getPosition(4) - VisVector_cl(1, 1, 10)).IsEqual(c.moved, 0.05f))
        << cloth->getPosition(4).z;
    module->ReleaseCloth(cloth);
  }
}

// The description's settings are what the soft body runs with.
TEST_F(ClothTest, TheDescriptionsSettingsReachTheSoftBody) {
  mesh = Cook(Grid(3, 3, 1.0f, 5.0f).Desc());
  NxClothDesc desc;
  desc.clothMesh = mesh;
  desc.flags = NX_CLF_GRAVITY | NX_CLF_BENDING | NX_CLF_DAMPING;
  desc.stretchingStiffness = 0.7f;
  desc.bendingStiffness = 0.4f;
  desc.friction = 0.3f;
  desc.solverIterations = 4;
  desc.thickness = 0.07f;
  desc.dampingCoefficient = 0.6f;
  desc.attachmentResponseCoefficient = 0.9f;
  desc.collisionResponseCoefficient = 0.35f;
  desc.selfCollisionThickness = 0.15f;
  NxCloth* cloth = module->CreateCloth(desc);
  ASSERT_NE(cloth, nullptr);
  Step();
  NxClothSoftBodyState state = cloth->getSoftBodyState();
  EXPECT_FLOAT_EQ(state.stretchingStiffness, 0.7f);
  EXPECT_FLOAT_EQ(state.bendingStiffness, 0.4f);
  EXPECT_FLOAT_EQ(state.friction, 0.3f);
  EXPECT_EQ(state.solverIterations, 4u);
  EXPECT_FLOAT_EQ(state.margin, 0.07f);
  // The damping coefficient is scaled to a single 60 Hz tick: 0.6 / 60 = 0.01.
  EXPECT_NEAR(state.damping, 0.6f / 60.0f, 1e-6f) << "the share of a tick";
  EXPECT_FLOAT_EQ(state.attachmentResponse, 0.9f);
  EXPECT_FLOAT_EQ(state.collisionResponse, 0.35f);
  EXPECT_TRUE(state.meetsRigidBodies);
  EXPECT_FLOAT_EQ(cloth->getSelfCollisionThickness(), 0.15f);
  // setFlags replaces every flag, so this also drops damping and bending.
  cloth->setFlags(NX_CLF_GRAVITY | NX_CLF_DISABLE_COLLISION);
  cloth->setCollisionResponseCoefficient(-1.0f);
  Step();
  state = cloth->getSoftBodyState();
  EXPECT_FALSE(state.meetsRigidBodies);
  EXPECT_FLOAT_EQ(state.damping, 0.0f) << "no damping without its flag";
  EXPECT_FLOAT_EQ(state.collisionResponse, 0.35f) << "a negative coefficient is refused";
  module->ReleaseCloth(cloth);

  // The same description without the bending flag shows that the bending stiffness of 0.4 is then
  // not applied.
  desc.flags = NX_CLF_GRAVITY;
  cloth = module->CreateCloth(desc);
  EXPECT_FLOAT_EQ(cloth->getSoftBodyState().bendingStiffness, 0.0f) << "no bending links without the flag";
}

// A falling cloth lands on a box it meets and falls through one it may not meet.
TEST_F(ClothTest, AFallingClothRestsOnABoxItMeetsAndPassesThroughOthers) {
  const unsigned all = 0xffffffffu;
  const struct {
    const char* name;
    unsigned flags;  // besides gravity and damping
    int clothGroup;
    unsigned boxMask;
    bool sceneKeepsApart;
    bool rests;
  } cases[] = {
      {"a box", 0u, 0, all, false, true},
      {"collision disabled", NX_CLF_DISABLE_COLLISION, 0, all, false, false},
      {"a box that meets nothing", 0u, 0, 0u, false, false},
      {"another ship's bitmask", 0u, 5, 3u, false, true},
      {"the bitmask that gave the cloth its group", 0u, 5, 5u, false, false},
      {"groups the scene keeps apart", 0u, 2, all, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // A 2 x 2 cloth at height 2 over a box whose top is at 0.5.
    NxCloth* cloth = MakeCloth(Grid(5, 5, 0.5f, 2.0f), NX_CLF_GRAVITY | NX_CLF_DAMPING | c.flags);
    cloth->setGroup(c.clothGroup);
    // The box spans x and y from −1 to 3 and z from −0.5 to 0.5, so it lies under the whole 2 x 2
    // cloth.
    NxActor* box = Holder(VisVector_cl(1, 1, 0), VisVector_cl(4, 4, 1));
    box->setCollisionBitmask(c.boxMask);
    if (c.sceneKeepsApart) module->SetGroupCollisionFlag(2, 0, false);
    // The largest contact count over all frames is kept, since the count can drop once the cloth
    // settles or falls past the box.
    unsigned touched = 0;
    for (int frame = 0; frame < 90; ++frame) {
      Step();
      touched = std::max(touched, cloth->getSoftBodyState().rigidContacts);
    }
    // Vertex 12 is the middle of the 5 x 5 grid, which starts at (1, 1, 2).
    const VisVector_cl middle = cloth->getPosition(12);
    if (c.rests) {
      // The cloth stops its 0.05 thickness above the box top at 0.5.
      EXPECT_NEAR(middle.z, 0.5f + 0.05f, 0.1f) << "on the box, its thickness above";
      EXPECT_TRUE(middle.IsEqual(VisVector_cl(1, 1, middle.z), 0.05f)) << "not slid off";
      EXPECT_GT(touched, 0u);
    } else {
      // In 1.5 s of free fall the cloth drops about 11 units, so a cloth that passed the box is
      // far below it.
      EXPECT_LT(middle.z, -5.0f);
      EXPECT_EQ(touched, 0u);
    }
  }
}

// A box dropped on a cloth hung between two bars: two way the cloth catches it, one
// way the box falls on as if nothing were there while it drags the cloth down.
TEST_F(ClothTest, AClothTakesTheKnocksOfABodyAndGivesBackOnlyTwoWay) {
  for (bool twoWay : {true, false}) {
    SCOPED_TRACE(twoWay);
    TearDown();
    SetUp();
    // Gravity is left off, so the cloth moves only where the box pushes it.
    NxCloth* cloth = MakeCloth(Grid(5, 5, 0.5f, 0.0f), NX_CLF_DAMPING | (twoWay ? NX_CLF_COLLISION_TWOWAY : 0u));
    cloth->setCollisionResponseCoefficient(1.0f);
    // Bars at y 0 and y 2 span x −0.2 to 2.2 and each encloses one 5-particle edge row: 10 in all.
    for (float y : {0.0f, 2.0f}) cloth->attachToShape(Holder(VisVector_cl(1, y, 0), VisVector_cl(2.4f, 0.2f, 0.2f))->getShape(0), 0);
    ASSERT_EQ(cloth->getAttachedParticleCount(), 10u);
    NxActor* box = Holder(VisVector_cl(1, 1, 1), VisVector_cl(0.4f, 0.4f, 0.4f), false);
    // The box is made light so that the cloth's pull, when it acts, shows clearly in the box's
    // speed.
    box->setMass(0.2f);
    const int frames = 40;
    float lowest = 0.0f;  // of the cloth's middle
    for (int frame = 0; frame < frames; ++frame) {
      Step();
      lowest = std::min(lowest, cloth->getPosition(12).z);
    }
    // Free fall for 40 ticks gives −9.8 × 40 / 60 ≈ −6.53.
    const float fall = -9.8f * frames / 60.0f;
    // Caught means falling at less than half of the free-fall speed.
    if (twoWay)
      EXPECT_GT(box->getLinearVelocity().z, fall * 0.5f) << "caught";
    else
      EXPECT_NEAR(box->getLinearVelocity().z, fall, 0.05f) << "untouched";
    EXPECT_LT(lowest, -0.02f) << "the box pushed the cloth down";
  }
}

// The scene steps its cloths a few at a time; each must move exactly as it does alone,
// whatever its neighbours are: another size, another damping, static, or none.
TEST_F(ClothTest, ClothsSteppedSideBySideMoveExactlyAsAlone) {
  struct Kind {
    Grid grid;
    unsigned flags;
    VisVector_cl wind;
  };
  const Kind kinds[] = {
      {Grid(5, 5, 0.5f, 10.0f), NX_CLF_GRAVITY | NX_CLF_DAMPING, VisVector_cl(0, 0, 3)},
      {Grid(3, 4, 1.0f, 12.0f, true), NX_CLF_GRAVITY | NX_CLF_COMDAMPING | NX_CLF_DAMPING, VisVector_cl(2, 1, 0)},
      {Grid(4, 4, 1.0f, 8.0f), NX_CLF_STATIC | NX_CLF_GRAVITY, VisVector_cl(0, 0, 0)},
      {Grid(2, 6, 0.7f, 6.0f, true), NX_CLF_GRAVITY, VisVector_cl(0, 4, 0)},
      {Grid(4, 3, 0.6f, 9.0f), NX_CLF_GRAVITY | NX_CLF_DAMPING, VisVector_cl(1, 0, 1)},
  };
  // Every particle of each cloth after a second, made in the order given.
  auto run = [&](const std::vector<int>& which) {
    std::vector<NxCloth*> cloths;
    for (int k : which) {
      NxCloth* cloth = MakeCloth(kinds[k].grid, kinds[k].flags);
      cloth->setWindAcceleration(kinds[k].wind);
      cloths.push_back(cloth);
    }
    Step(60);
    std::vector<std::vector<float>> out;
    for (NxCloth* cloth : cloths) {
      // Three floats are kept per particle.
      out.emplace_back(3 * cloth->getNumberOfParticles());
      cloth->getPositions(out.back().data());
      module->ReleaseCloth(cloth);
    }
    return out;
  };
  std::vector<std::vector<float>> alone;
  // Each kind's positions when it is the only cloth in the scene.
  for (int k = 0; k < 5; ++k) alone.push_back(run({k})[0]);
  // Groups of four, three, two and one moving cloths (the third kind is static).
  const std::vector<int> order = {4, 0, 1, 4, 0, 1, 2, 3, 2, 3, 2, 4, 1};
  const std::vector<std::vector<float>> together = run(order);
  ASSERT_EQ(together.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    const std::vector<float>& expected = alone[(size_t)order[i]];
    ASSERT_EQ(together[i].size(), expected.size()) << i;
    // Equality is bitwise: the cloths must match exactly, not just within a tolerance.
    EXPECT_EQ(std::memcmp(together[i].data(), expected.data(), expected.size() * sizeof(float)), 0) << "cloth " << i;
  }
  // Index 2 is the z of particle 0. Kind 0 starts at z 10 and the static kind at z 8.
  EXPECT_LT(alone[0][2], 9.0f) << "the cloths fell";
  EXPECT_EQ(alone[2][2], 8.0f) << "the static one stayed";
}

TEST_F(ClothTest, APushChangesVelocitiesWithinItsRadiusFallingOffWithDistance) {
  // Five particles lie along x at 0 to 4, and no flags are set, so nothing else moves them.
  NxCloth* cloth = MakeCloth(Grid(5, 1, 1.0f, 0.0f), 0);
  cloth->addDirectedForceAtPos(VisVector_cl(0, 0, 0), VisVector_cl(0, 0, 500), 2.0f, NX_VELOCITY_CHANGE);
  std::vector<float> v(15);
  cloth->getVelocities(v.data());
  // v[2], v[5] and v[8] are the z velocities of particles 0, 1 and 2, at distances 0, 1 and 2 from
  // the push. Particle 1 at half the radius gets 0.75 of the change, and particle 2 at the radius
  // gets none.
  EXPECT_FLOAT_EQ(v[2], 500.0f);
  EXPECT_FLOAT_EQ(v[5], 500.0f * 0.75f);
  EXPECT_FLOAT_EQ(v[8], 0.0f) << "at the radius";
  VisVector_cl at, force;
  float radius = 0;
  cloth->getLastPush(at, force, radius);
  EXPECT_TRUE(force == VisVector_cl(0, 0, 500));
  EXPECT_FLOAT_EQ(radius, 2.0f);
  // A force acts over the next tick only.
  cloth->addDirectedForceAtPos(VisVector_cl(4, 0, 0), VisVector_cl(0, 0, 1), 0.5f, NX_FORCE);
  Step();
  // Particle 0 moves by its earlier velocity change over one tick: 500 / 60 ≈ 8.33.
  EXPECT_NEAR(cloth->getPosition(0).z, 500.0f / 60.0f, 0.01f) << "the step moves what was pushed before it";
  cloth->getVelocities(v.data());
  EXPECT_GT(v[14], 0.0f);
  const float after = v[14];
  Step();
  cloth->getVelocities(v.data());
  // Nothing damps or accelerates the cloth, so its velocity stays as the one-tick force left it.
  EXPECT_FLOAT_EQ(v[14], after) << "nothing pushes it any more";
}

TEST_F(ClothTest, ConstrainedParticlesStayWithinTheirDistanceOfTheirPositions) {
  const Grid grid(3, 3, 1.0f, 5.0f);
  NxCloth* cloth = MakeCloth(grid);
  std::vector<NxClothConstrainCoefficients> coefficients(9);
  // Every particle may stray at most 0.25 from its constraint position.
  for (auto& c : coefficients) c.maxDistance = 0.25f;
  cloth->setConstrainCoefficients(coefficients.data());
  std::vector<float> places = grid.points;
  // The cloth sits at the origin, so the grid's own points are the particles' starting places in
  // the world.
  cloth->setConstrainPositions(places.data());
  EXPECT_TRUE(cloth->hasConstraints());
  Step(60);
  for (unsigned v = 0; v < 9; ++v) {
    const VisVector_cl home(places[v * 3], places[v * 3 + 1], places[v * 3 + 2]);
    EXPECT_LE(cloth->getPosition(v).GetDistance(home), 0.25f + 1e-4f) << v;
    // Gravity pulls each particle down as far as its 0.25 allows, which is more than 0.2 below the
    // starting height.
    EXPECT_LT(cloth->getPosition(v).z, 5.0f - 0.2f) << "it sags as far as allowed";
  }
  // The positions move: the cloth goes with them.
  for (size_t i = 0; i < places.size(); i += 3) places[i] += 10.0f;
  for (int i = 0; i < 20; ++i) {
    cloth->setConstrainPositions(places.data());
    Step();
  }
  // The middle particle's place moves from (1, 1, 5) to (11, 1, 5).
  EXPECT_LE(cloth->getPosition(4).GetDistance(VisVector_cl(11, 1, 5)), 0.25f + 1e-4f);
  cloth->setConstrainCoefficients(nullptr);
  EXPECT_FALSE(cloth->hasConstraints());
}

TEST_F(ClothTest, TheReceiveBuffersGetEverySourceVertexItsNormalAndTheTriangles) {
  // The grid's middle column given twice (welded), as a texture seam would.
  Grid grid(3, 2, 1.0f, 2.0f);
  // Vertices 6 and 7 repeat vertices 1 and 4, at (1, 0, 2) and (1, 1, 2).
  grid.points.insert(grid.points.end(), {1, 0, 2, 1, 1, 2});
  // The first triangle's second corner, which was vertex 1, now uses its copy, vertex 6.
  grid.triangles[1] = 6;
  NxClothMeshDesc d = grid.Desc();
  d.flags = NX_CLOTH_MESH_WELD_VERTICES;
  d.weldingDistance = 0.1f;
  at = VisVector_cl(10, 0, 0);
  NxCloth* cloth = MakeCloth(grid, 0, &d);
  // Eight source vertices weld down to six, but the cloth keeps one particle per source vertex.
  ASSERT_EQ(mesh->GetWeldedVertexCount(), 6u);
  EXPECT_EQ(cloth->getNumberOfParticles(), 8u);
  // Written as the cloth is made, and with every frame's results.
  EXPECT_EQ(received, 8u);
  // Four triangles of three corners give 12 indices.
  EXPECT_EQ(receivedIndices, 12u);
  EXPECT_EQ(dirty, (unsigned)(NX_MDF_VERTICES_POS_DIRTY | NX_MDF_VERTICES_NORMAL_DIRTY | NX_MDF_INDICES_DIRTY));
  Step();
  // Vertex 6 is at grid x 1, and the cloth is placed 10 to the right of it.
  EXPECT_FLOAT_EQ(positions[6 * 3], 11.0f);
  EXPECT_FLOAT_EQ(positions[6 * 3 + 2], 2.0f);
  // Floats 18 to 20 belong to vertex 6 and floats 3 to 5 to vertex 1, its welded twin.
  EXPECT_EQ(std::vector<float>(positions.begin() + 18, positions.begin() + 21),
            std::vector<float>(positions.begin() + 3, positions.begin() + 6))
      << "a welded vertex is written for each of its source vertices";
  // The grid is flat in x-y, so the normal of vertex 0 points along z.
  EXPECT_NEAR(std::fabs(normals[2]), 1.0f, 1e-5f);
  EXPECT_EQ(indices[1], 6);
  EXPECT_EQ(dirty, (unsigned)(NX_MDF_VERTICES_POS_DIRTY | NX_MDF_VERTICES_NORMAL_DIRTY)) << "the triangles once";

  // Buffers handed over between the step and the end of the frame get that frame's results.
  std::vector<float> later(positions.size(), -1.0f);
  // Copies the current buffer description so that only the position buffer is replaced and the
  // normal buffer is dropped.
  NxMeshData data = cloth->getMeshData();
  data.verticesPosBegin = later.data();
  data.verticesNormalBegin = nullptr;
  // The step runs here and its results are fetched only after the new buffers are set.
  module->OnRunPhysics(1.0f / 60.0f);
  cloth->setMeshData(data);
  module->FetchPhysicsResults();
  EXPECT_FLOAT_EQ(later[6 * 3], 11.0f);
  // The normal bit is left out with no normal buffer, and the index bit returns because new
  // buffers were set.
  EXPECT_EQ(dirty, (unsigned)(NX_MDF_VERTICES_POS_DIRTY | NX_MDF_INDICES_DIRTY));
}

TEST_F(ClothTest, InvalidDescriptionsAreRefusedAndReleasedClothsLeaveTheScene) {
  VSmartPtr<NxClothMesh> cooked = Cook(Grid(2, 2, 1.0f, 0.0f).Desc());
  const struct {
    const char* what;
    void (*spoil)(NxClothDesc&);
  } cases[] = {
      {"no mesh", [](NxClothDesc& d) { d.clothMesh = nullptr; }},
      {"density", [](NxClothDesc& d) { d.density = 0.0f; }},
      {"stiffness", [](NxClothDesc& d) { d.stretchingStiffness = 1.5f; }},
      {"iterations", [](NxClothDesc& d) { d.solverIterations = 0; }},
      {"grid spacing", [](NxClothDesc& d) { d.relativeGridSpacing = 0.001f; }},
      {"pose", [](NxClothDesc& d) { d.globalPosition.x = NAN; }},
      {"buffers", [](NxClothDesc& d) { d.meshData.verticesPosBegin = &d; }},
  };
  LogCapture log;
  for (const auto& c : cases) {
    NxClothDesc desc;
    desc.clothMesh = cooked;
    // Each case starts from a description that is valid, so only the one spoiled field can make it
    // invalid.
    ASSERT_TRUE(desc.isValid());
    c.spoil(desc);
    EXPECT_FALSE(desc.isValid()) << c.what;
    EXPECT_EQ(module->CreateCloth(desc), nullptr) << c.what;
  }
  EXPECT_TRUE(log.Contains("a cloth needs a valid description"));
  EXPECT_EQ(module->GetClothCount(), 0);

  NxClothDesc desc;
  desc.clothMesh = cooked;
  VSmartPtr<NxCloth> kept = module->CreateCloth(desc);
  VSmartPtr<NxCloth> other = module->CreateCloth(desc);
  ASSERT_EQ(module->GetClothCount(), 2);
  EXPECT_EQ(module->GetCloth(0), kept);
  module->ReleaseCloth(kept);
  // Releasing the same cloth twice lowers the count by one only.
  module->ReleaseCloth(kept);
  EXPECT_FALSE(kept->isAlive());
  EXPECT_EQ(module->GetClothCount(), 1);
  // The module going takes its cloths out of the simulation; handles stay usable.
  TearDown();
  EXPECT_FALSE(other->isAlive());
  VisBoundingBox_cl bounds;
  other->getWorldBounds(bounds);
  EXPECT_FALSE(bounds.IsValid());
  SetUp();
}

TEST_F(ClothTest, TheShapeCacheKeepsCookedShapesAndCacheFilesGoBelowTheOutputFolder) {
  VSmartPtr<NxClothMesh> cooked = Cook(Grid(2, 2, 1.0f, 0.0f).Desc());
  EXPECT_EQ(module->FindShape("sailCloth_1.00_1.00_1.00"), nullptr);
  VPhysXShapeProxy* proxy = new VPhysXShapeProxy("sailCloth_1.00_1.00_1.00", VPHYSX_SHAPEKIND_CLOTHMESH, cooked);
  module->AddShape(proxy);
  EXPECT_EQ(module->FindShape("sailCloth_1.00_1.00_1.00"), proxy);
  EXPECT_EQ(proxy->GetClothMesh(), cooked);
  // The second proxy has the same key and no mesh.
  module->AddShape(new VPhysXShapeProxy("sailCloth_1.00_1.00_1.00", VPHYSX_SHAPEKIND_CLOTHMESH, nullptr));
  EXPECT_EQ(module->GetShapeCount(), 1) << "a key again replaces its entry";

  const struct {
    const char* model;
    const char* path;
  } paths[] = {
      {"Models\\sail.model", "Models\\sail.model_data\\c.physx"},
      {"\\Models\\sail.model", "Models\\sail.model_data\\c.physx"},
      {"/Models/sail.model", "Models/sail.model_data\\c.physx"},
      {"\\\\share\\sail.model", "\\\\share\\sail.model_data\\c.physx"},
  };
  // A single leading separator is dropped and a leading double backslash is kept. "_data" is
  // appended to the model's name, with a backslash before the cache name and ".physx".
  for (const auto& p : paths) EXPECT_EQ(vPhysXModule::GetCachePath(p.model, "c"), p.path) << p.model;

  ScratchDataFolder data;
  const std::string previous = Vision::File.GetOutputDirectory();
  // Cache files are written under the output folder, so it is pointed at a scratch folder for the
  // test.
  ASSERT_TRUE(Vision::File.SetOutputDirectory(data.Path().c_str()));
  const char bytes[] = "cooked";
  EXPECT_TRUE(module->CacheBuffer("\\Models\\sail.model", "cookedCloth_1.00_1.50_1.00", bytes, 6));
  EXPECT_TRUE(std::filesystem::exists(data.Path() / "Models" / "sail.model_data" / "cookedCloth_1.00_1.50_1.00.physx"));
  std::string text;
  // The file is read back with a path that differs only in letter case.
  EXPECT_TRUE(Vision::File.ReadTextFile("models\\SAIL.model_data\\cookedCloth_1.00_1.50_1.00.physx", text));
  EXPECT_EQ(text, "cooked");
  // An empty model name gives no cache path, so nothing is written.
  EXPECT_FALSE(module->CacheBuffer("", "x", bytes, 6));
  // Restores the earlier output folder, or the working folder when none was set.
  Vision::File.SetOutputDirectory(previous.empty() ? std::filesystem::current_path().c_str() : previous.c_str());
}
