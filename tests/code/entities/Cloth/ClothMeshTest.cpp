// Cloth meshes: the model made cloth (16- and 32-bit indices), the cooked mesh from
// the shape cache, the cooked file or cooking (and a damaged file cooked again), the
// cooked file's name, the test patch, the memory streams and the deformer.
#include "entities/Cloth/ClothMesh.h"
#include "entities/Cloth/MemoryReadBuffer.h"
#include "entities/Cloth/MemoryWriteBuffer.h"
#include "entities/Cloth/PhysXClothDeformer.h"
#include "support/LogCapture.h"
#include "support/ScratchDataFolder.h"

#include "engine/Vision.h"
#include "engine/core/VisMeshBuffer.h"
#include "engine/physics/NxClothMesh.h"
#include "engine/physics/VPhysXShapeProxy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A sail-like model: a w x h grid in the y-z plane, one unit apart.
std::string GridModel(int w, int h) {
  // The box spans 0 to w - 1 in y and 0 to h - 1 in z; vertices go row by row, row r at z = h - 1
  // - r, so row 0 is on top.
  std::string xml = "<model><bbox min=\"0/0/0\" max=\"0/" + std::to_string(w - 1) + "/" + std::to_string(h - 1) + "\"/>";
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c)
      xml += "<vertex position=\"0/" + std::to_string(c) + "/" + std::to_string(h - 1 - r) + "\"/>";
  xml += "<surface name=\"sail\">";
  // Each cell gets two triangles sharing the edge from i + 1 to i + w; a 3 x 4 grid has 2 x 3
  // cells, so 12 triangles and 36 indices.
  for (int r = 0; r + 1 < h; ++r)
    for (int c = 0; c + 1 < w; ++c) {
      const int i = r * w + c;
      xml += "<triangle indices=\"" + std::to_string(i) + "/" + std::to_string(i + 1) + "/" + std::to_string(i + w) + "\"/>";
      xml += "<triangle indices=\"" + std::to_string(i + 1) + "/" + std::to_string(i + w + 1) + "/" +
             std::to_string(i + w) + "\"/>";
    }
  return xml + "</surface></model>";
}

class ClothMeshTest : public ::testing::Test {
 protected:
  // Each test gets a new physics module as the instance and makes the scratch folder the output
  // directory, so cooked files land there; the old directory is kept for TearDown.
  void SetUp() override {
    Vision::World.UnloadWorld();
    module = std::make_unique<vPhysXModule>();
    vPhysXModule::SetInstance(module.get());
    data = std::make_unique<ScratchDataFolder>();
    data->Write("Models/sail.model", GridModel(3, 4));
    previousOutput = Vision::File.GetOutputDirectory();
    ASSERT_TRUE(Vision::File.SetOutputDirectory(data->Path().c_str()));
  }
  // Undoes SetUp: the module is destroyed before the instance is cleared, and the output directory
  // is restored, to the working directory if none was set, before the scratch folder goes.
  void TearDown() override {
    Vision::World.UnloadWorld();
    module.reset();
    vPhysXModule::SetInstance(nullptr);
    Vision::File.SetOutputDirectory(previousOutput.empty() ? std::filesystem::current_path().c_str()
                                                           : previousOutput.c_str());
    data.reset();
  }
  // Places a model entity at (10, 0, 2) with the given scaling; the default path starts with a
  // backslash, which the cooked-file names drop.
  VisBaseEntity_cl* Sail(const VisVector_cl& scaling = VisVector_cl(1, 1, 1), const char* model = "\\Models\\sail.model") {
    VisBaseEntity_cl* e = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(10, 0, 2), model);
    e->SetScaling(scaling);
    return e;
  }
  // Each frame runs one 1/60 s physics step and then fetches its results.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      module->OnRunPhysics(1.0f / 60.0f);
      module->FetchPhysicsResults();
    }
  }
  // The cooked file sits in a model_data folder beside the model and is named by the scaling; the
  // default name is for unit scaling.
  std::filesystem::path CookedFile(const char* name = "cookedCloth_1.00_1.00_1.00.physx") const {
    return data->Path() / "Models" / "sail.model_data" / name;
  }

  std::unique_ptr<vPhysXModule> module;
  std::unique_ptr<ScratchDataFolder> data;
  std::string previousOutput;
};

}  // namespace

TEST(ClothMeshNamesTest, TheCookedFileAndTheCacheKeyNameTheModelAndTheScaling) {
  // Scalings print with two decimals, 1.5 as 1.50, and a leading backslash on the model path is
  // dropped.
  EXPECT_EQ(ClothMesh::GetCookedFileName("Models\\sail.model", VisVector_cl(1, 1.5f, 1)),
            "Models\\sail.model_data\\cookedCloth_1.00_1.50_1.00.physx");
  EXPECT_EQ(ClothMesh::GetCookedFileName("\\Models\\sail.model", VisVector_cl(2, 2, 0.25f)),
            "Models\\sail.model_data\\cookedCloth_2.00_2.00_0.25.physx");
  // The cache key is the model path followed directly by Cloth and the scaling, with no folder.
  EXPECT_EQ(ClothMesh::GetShapeKey("\\Models\\sail.model", VisVector_cl(1, 1.5f, 1)),
            "Models\\sail.modelCloth_1.00_1.50_1.00");
}

TEST(ClothMeshNamesTest, TheTestPatchHas144VerticesAnd242TrianglesSplitByTheirCell) {
  NxClothMeshDesc desc;
  ClothMesh::CreatePatch(desc);
  // 144 vertices form a 12 x 12 grid; its 11 x 11 cells of two triangles each give 242.
  EXPECT_EQ(desc.numVertices, 144u);
  EXPECT_EQ(desc.numTriangles, 242u);
  EXPECT_EQ(desc.flags, (unsigned)NX_CLOTH_MESH_16_BIT_INDICES);
  ASSERT_TRUE(desc.isValid());
  const auto* points = static_cast<const float*>(desc.points);
  // Vertex 13 is row 1, column 1 of the 12-wide grid, at 0.5 in x and z, so the grid spacing is
  // 0.5.
  EXPECT_FLOAT_EQ(points[13 * 3], 0.5f) << "row 1, column 1 at x 0.5";
  EXPECT_FLOAT_EQ(points[13 * 3 + 1], 0.0f);
  EXPECT_FLOAT_EQ(points[13 * 3 + 2], 0.5f);
  const auto* t = static_cast<const uint16_t*>(desc.triangles);
  // Cell (0, 0), even: (0, 12, 13), (0, 13, 1); cell (0, 1), odd: (1, 13, 2), (2, 13, 14).
  EXPECT_EQ(std::vector<uint16_t>(t, t + 12), (std::vector<uint16_t>{0, 12, 13, 0, 13, 1, 1, 13, 2, 2, 13, 14}));
}

TEST(MemoryBufferTest, AWriteBufferGrowsKeepingWhatItHoldsAndAReadBufferStopsAtItsEnd) {
  MemoryWriteBuffer out;
  std::vector<uint8_t> first(10), second(5000);
  for (size_t i = 0; i < first.size(); ++i) first[i] = (uint8_t)i;
  for (size_t i = 0; i < second.size(); ++i) second[i] = (uint8_t)(i * 7 + 3);
  out.storeBuffer(first.data(), 10);
  // Storing 10 bytes grows the buffer to exactly what it needs plus 4096.
  EXPECT_EQ(out.GetMaxSize(), 10u + 4096u);
  out.storeBuffer(second.data(), 5000);
  ASSERT_EQ(out.GetCurrentSize(), 5010u);
  // The same rule holds after the second store: 5010 plus 4096.
  EXPECT_EQ(out.GetMaxSize(), 5010u + 4096u);
  std::vector<uint8_t> all(first);
  all.insert(all.end(), second.begin(), second.end());
  // The first 10 bytes survive the growth, in front of the 5000.
  EXPECT_EQ(std::vector<uint8_t>(out.GetData(), out.GetData() + 5010), all);
  out.readDword();
  EXPECT_FALSE(out.isGood()) << "a write buffer is not read";

  MemoryWriteBuffer values;
  // Each store returns the buffer, so the stores chain; 1 + 2 + 4 + 4 + 8 = 19 bytes are written.
  values.storeByte(7).storeWord(0x1234).storeDword(0xdeadbeef).storeFloat(1.5f).storeDouble(-2.25);
  MemoryReadBuffer in(values.GetData(), values.GetCurrentSize());
  EXPECT_EQ(in.readByte(), 7);
  EXPECT_EQ(in.readWord(), 0x1234);
  EXPECT_EQ(in.readDword(), 0xdeadbeefu);
  EXPECT_FLOAT_EQ(in.readFloat(), 1.5f);
  EXPECT_DOUBLE_EQ(in.readDouble(), -2.25);
  EXPECT_TRUE(in.isGood());
  // Reading all five values uses every byte and leaves the stream good.
  EXPECT_EQ(in.GetRemaining(), 0u);
  // Past the end: zero, the cursor stays at the end, the stream is no longer good.
  EXPECT_EQ(in.readDword(), 0u);
  EXPECT_FALSE(in.isGood());
  // A reader over only 2 bytes, asked for 3, fills all 3 with zero rather than copying the two it
  // has.
  MemoryReadBuffer shorter(values.GetData(), 2);
  uint8_t three[3] = {9, 9, 9};
  shorter.readBuffer(three, 3);
  EXPECT_EQ(std::vector<uint8_t>(three, three + 3), (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_FALSE(shorter.isGood());
}

TEST_F(ClothMeshTest, AModelIsCookedOnceWrittenBesideItAndReadBackOrTakenFromTheCache) {
  NxClothDesc desc;
  VSmartPtr<ClothMesh> first = new ClothMesh();
  // The first conversion finds neither a cached shape nor a file, so it cooks and writes the file.
  ASSERT_TRUE(first->ConvertEntityToCloth(desc, Sail(), nullptr, nullptr, false, false));
  EXPECT_EQ(first->GetSource(), ClothMesh::SOURCE_COOKED);
  EXPECT_TRUE(std::filesystem::exists(CookedFile()));
  ASSERT_NE(first->GetCloth(), nullptr);
  // The 3 x 4 sail gives 12 vertices and 12 triangles, so 36 indices.
  EXPECT_EQ(first->GetVertexCount(), 12u);
  EXPECT_EQ(first->GetIndexCount(), 36u);
  EXPECT_TRUE(first->Has16BitIndices());
  EXPECT_EQ(first->GetCookedMesh()->GetShapeKind(), VPHYSX_SHAPEKIND_CLOTHMESH);
  // A second sail of the same model and scaling finds it in the cache.
  NxClothDesc second;
  VSmartPtr<ClothMesh> other = new ClothMesh();
  // The same model and scaling hit the module's shape cache: the very same cooked mesh, and still
  // one shape.
  ASSERT_TRUE(other->ConvertEntityToCloth(second, Sail(), nullptr, nullptr, false, false));
  EXPECT_EQ(other->GetSource(), ClothMesh::SOURCE_SHAPE_CACHE);
  EXPECT_EQ(other->GetCookedMesh(), first->GetCookedMesh());
  EXPECT_EQ(module->GetShapeCount(), 1);
  // Another scaling is another mesh, and another file.
  VSmartPtr<ClothMesh> wide = new ClothMesh();
  NxClothDesc third;
  // Scaling y by 1.5 makes another key and another file.
  ASSERT_TRUE(wide->ConvertEntityToCloth(third, Sail(VisVector_cl(1, 1.5f, 1)), nullptr, nullptr, false, false));
  EXPECT_EQ(wide->GetSource(), ClothMesh::SOURCE_COOKED);
  EXPECT_TRUE(std::filesystem::exists(CookedFile("cookedCloth_1.00_1.50_1.00.physx")));
  VisBoundingBox_cl bounds;
  wide->GetCloth()->getWorldBounds(bounds);
  // The grid is 2 units wide in y, so at 1.5 it spans 3.
  EXPECT_NEAR(bounds.GetSizeY(), 3.0f, 1e-4f) << "cooked at the entity's scaling";

  // A new physics module (a new level) reads the file instead of cooking again.
  module.reset();
  vPhysXModule::SetInstance(nullptr);
  module = std::make_unique<vPhysXModule>();
  vPhysXModule::SetInstance(module.get());
  VSmartPtr<ClothMesh> reader = new ClothMesh();
  NxClothDesc read;
  ASSERT_TRUE(reader->ConvertEntityToCloth(read, Sail(), nullptr, nullptr, false, false));
  EXPECT_EQ(reader->GetSource(), ClothMesh::SOURCE_FILE);
}

// A cached file cut short or damaged is read no further than it goes, refused, and
// cooked again over.
TEST_F(ClothMeshTest, ADamagedOrTruncatedCookedFileIsCookedAgain) {
  VSmartPtr<ClothMesh> cooker = new ClothMesh();
  NxClothDesc desc;
  // A good cook first; its bytes, read whole, give the reference size.
  ASSERT_TRUE(cooker->ConvertEntityToCloth(desc, Sail(), nullptr, nullptr, false, false));
  std::ifstream in(CookedFile(), std::ios::binary);
  const std::vector<char> whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const struct {
    const char* what;
    std::vector<char> bytes;
  } cases[] = {
      {"empty", {}},
      {"cut in the header", std::vector<char>(whole.begin(), whole.begin() + 10)},
      {"cut in the triangles", std::vector<char>(whole.begin(), whole.end() - 5)},
      {"not a cooked mesh", std::vector<char>(whole.size(), 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh module per case keeps the shape cache from answering before the file is read.
    module.reset();
    vPhysXModule::SetInstance(nullptr);
    module = std::make_unique<vPhysXModule>();
    vPhysXModule::SetInstance(module.get());
    // The damaged bytes overwrite the cooked file, and the file cache is cleared so the read sees
    // them.
    std::ofstream(CookedFile(), std::ios::binary | std::ios::trunc).write(c.bytes.data(), (std::streamsize)c.bytes.size());
    Vision::File.ClearCache();
    LogCapture log;
    VSmartPtr<ClothMesh> mesh = new ClothMesh();
    NxClothDesc d;
    ASSERT_TRUE(mesh->ConvertEntityToCloth(d, Sail(), nullptr, nullptr, false, false));
    EXPECT_EQ(mesh->GetSource(), ClothMesh::SOURCE_COOKED);
    // Each kind of damage is logged and then cooked over, and the new file is the good one's size.
    EXPECT_TRUE(log.Contains("is damaged; it is cooked again"));
    EXPECT_EQ(std::filesystem::file_size(CookedFile()), whole.size()) << "written whole again";
  }
}

TEST_F(ClothMeshTest, NoClothWithoutAModelWithTrianglesAndAnInvalidDescriptionAsserts) {
  data->Write("Models/box.model", "<model><bbox min=\"0/0/0\" max=\"1/1/1\"/></model>");
  VSmartPtr<ClothMesh> mesh = new ClothMesh();
  NxClothDesc desc;
  // A null entity, a model without triangles and an entity without a model all fail, leaving no
  // cloth and no source.
  EXPECT_FALSE(mesh->ConvertEntityToCloth(desc, nullptr, nullptr, nullptr, false, false));
  EXPECT_FALSE(mesh->ConvertEntityToCloth(desc, Sail(VisVector_cl(1, 1, 1), "Models\\box.model"), nullptr, nullptr,
                                          false, false));
  EXPECT_FALSE(mesh->ConvertEntityToCloth(desc, Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(0, 0, 0)),
                                          nullptr, nullptr, false, false));
  EXPECT_EQ(mesh->GetCloth(), nullptr);
  EXPECT_EQ(mesh->GetSource(), ClothMesh::SOURCE_NONE);

  // The count is reset so only the one assert from the negative density is counted.
  Vision::Error.ResetAssertCount();
  desc.density = -1.0f;
  EXPECT_FALSE(mesh->ConvertEntityToCloth(desc, Sail(), nullptr, nullptr, false, false));
  EXPECT_EQ(Vision::Error.GetAssertCount(), 1);
  EXPECT_EQ(mesh->GetCloth(), nullptr);
}

// The receive buffers hold the model's vertices as the cloth moves them; the deformer
// writes them back into the entity's own space, its scaling undone.
TEST_F(ClothMeshTest, TheDeformerWritesTheReceivedVerticesInTheEntitysSpace) {
  // The sail is scaled by 2 and turned 90 degrees, so its world vertices differ from the model's.
  VisBaseEntity_cl* sail = Sail(VisVector_cl(2, 2, 2));
  sail->SetOrientation(90, 0, 0);
  VSmartPtr<ClothMesh> mesh = new ClothMesh();
  NxClothDesc desc;
  desc.flags = 0;  // nothing moves it
  ASSERT_TRUE(mesh->ConvertEntityToCloth(desc, sail, nullptr, nullptr, false, false));
  // The result holds one slot per sail vertex: 12.
  VSmartPtr<VisVertexAnimResult_cl> result = new VisVertexAnimResult_cl(12);
  VSmartPtr<PhysXClothDeformer_cl> deformer = new PhysXClothDeformer_cl(mesh, sail);
  // One step fills the receive buffers and marks the positions dirty before the deformer reads
  // them.
  Step();
  EXPECT_EQ(mesh->GetVertexCount(), 12u);
  EXPECT_TRUE(mesh->GetDirtyFlags() & NX_MDF_VERTICES_POS_DIRTY);
  // Turning and scaling are undone, so each written position equals the model's own vertex.
  ASSERT_TRUE(deformer->UpdateDeformer(nullptr, result));
  const std::vector<VDynamicMesh::Vertex>& model = sail->GetMesh()->GetVertices();
  for (int v = 0; v < 12; ++v) {
    const float* p = result->GetDestinationPositions() + v * 3;
    EXPECT_TRUE(VisVector_cl(p[0], p[1], p[2]).IsEqual(model[v].position, 1e-4f)) << v;
    const float* n = result->GetDestinationNormals() + v * 3;
    EXPECT_NEAR(std::fabs(n[0]), 1.0f, 1e-4f) << "the sail's normal, turned back: along x";
  }
  // An axis scaled to nothing is not divided by: the model's vertices stay finite, flat on it.
  sail->SetScaling(VisVector_cl(2, 0, 2));
  ASSERT_TRUE(deformer->UpdateDeformer(nullptr, result));
  for (int v = 0; v < 12; ++v) {
    const float* p = result->GetDestinationPositions() + v * 3;
    EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[2])) << v;
    EXPECT_EQ(p[1], 0.0f) << v;
  }
  // The scaling is restored for the remaining checks.
  sail->SetScaling(VisVector_cl(2, 2, 2));
  VSmartPtr<PhysXClothDeformer_cl> orphan = new PhysXClothDeformer_cl(nullptr, sail);
  EXPECT_FALSE(orphan->UpdateDeformer(nullptr, result)) << "no cloth mesh";
  // A mesh that received nothing leaves the result as it was.
  VSmartPtr<PhysXClothDeformer_cl> empty = new PhysXClothDeformer_cl(new ClothMesh(), sail);
  result->GetDestinationPositions()[0] = 42.0f;
  EXPECT_TRUE(empty->UpdateDeformer(nullptr, result));
  EXPECT_FLOAT_EQ(result->GetDestinationPositions()[0], 42.0f);
}

TEST_F(ClothMeshTest, ThirtyTwoBitIndicesAndVerticesFromAMeshBuffer) {
  VisBaseEntity_cl* sail = Sail();
  // A one-triangle mesh replaces the sail's model; the checks below expect its indices stored as 4
  // bytes.
  VSmartPtr<VDynamicMesh> wide = new VDynamicMesh("Models\\wide.model");
  ASSERT_TRUE(wide->LoadFromXml("<model><surface name=\"sail\"/></model>"));
  std::vector<VDynamicMesh::Vertex> vertices(3);
  vertices[1].position = VisVector_cl(0, 1, 0);
  vertices[2].position = VisVector_cl(0, 0, 1);
  ASSERT_TRUE(wide->SetGeometry(vertices, {0, 1, 2}, true));
  sail->SetMesh(wide);
  VSmartPtr<VisMeshBuffer_cl> buffer = new VisMeshBuffer_cl();
  // The buffer's vertices are the mesh's moved 1 along x, so the cloth shows which source it used.
  std::vector<VDynamicMesh::Vertex> moved = vertices;
  for (auto& v : moved) v.position.x += 1.0f;
  buffer->SetVertices(moved);
  VSmartPtr<ClothMesh> mesh = new ClothMesh();
  NxClothDesc desc;
  // Taken from the buffer, vertex 0 at (1, 0, 0) plus the entity's position (10, 0, 2) lands at
  // (11, 0, 2).
  ASSERT_TRUE(mesh->ConvertEntityToCloth(desc, sail, nullptr, buffer, true, true));
  EXPECT_FALSE(mesh->Has16BitIndices());
  EXPECT_EQ(mesh->GetMeshData().indicesByteStride, 4u);
  // No 16-bit flag is set for 4-byte indices.
  EXPECT_EQ(mesh->GetMeshData().flags, 0u);
  EXPECT_TRUE(mesh->GetCloth()->getPosition(0).IsEqual(VisVector_cl(11, 0, 2), 1e-5f)) << "the buffer's vertices";
  Step();
  // After a step the indices still read 0, 1, 2 at that stride.
  const auto* indices = static_cast<const uint32_t*>(mesh->GetMeshData().indicesBegin);
  EXPECT_EQ(std::vector<uint32_t>(indices, indices + 3), (std::vector<uint32_t>{0, 1, 2}));
}
