// Models read from our XML format, shared through Vision::Game.LoadDynamicMesh, and
// resource snapshots loading a resource list one file per step.
#include "engine/base/VisError.h"
#include "engine/base/VisFile.h"
#include "engine/core/VDynamicMesh.h"
#include "engine/core/VResourceSnapshot.h"
#include "engine/core/VisGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The head bone names Bip01 as its parent before Bip01 is declared, so parents must be resolved
// after all bones are read. Bones keep document order: Bip01 Head is 0, Bip01 is 1 and weapon01 is
// 2, as the first test checks.
const char* kShipModel = R"(<model>
  <bbox min="-1/-2/0" max="1/2/3.5"/>
  <bone name="Bip01 Head" parent="Bip01" position="0/0/1.8"/>
  <bone name="Bip01" position="0/0/1"/>
  <bone name="weapon01" parent="Bip01 Head" position="0.2/0/1.7"/>
  <surface name="hull"/>
  <surface name="sailsVariation"/>
</model>)";

// A scratch folder added as the only data folder.
class ModelTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the XXXXXX in place and returns null on failure, so pattern then holds the
  // new folder's path. Every other data folder is removed first, so lookups see only this folder.
  // The listener copies each log line into m_log for Logged.
  void SetUp() override {
    char pattern[] = "/tmp/entities_models_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
    fs::create_directories(m_dir / "Models");
    Vision::File.RemoveAllDataDirectories();
    ASSERT_TRUE(Vision::File.AddDataDirectory(m_dir.c_str()));
    Vision::Error.SetLogListener([this](const std::string& line) { m_log.push_back(line); });
  }
  // The listener is cleared first because its lambda captures this fixture. The folder cache is
  // cleared so that a listing of the deleted folder is not reused by the next test.
  void TearDown() override {
    Vision::Error.SetLogListener(nullptr);
    Vision::Game.RemoveAllEntities();
    Vision::File.RemoveAllDataDirectories();
    VFileHelper::ClearFolderCache();
    fs::remove_all(m_dir);
  }
  // The temporary stream is flushed and closed at the end of its statement, before the cache is
  // cleared. Without the clear, a folder listing taken earlier could hide the new file.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(m_dir / name) << text;
    VFileHelper::ClearFolderCache();
  }
  // True when any captured line contains part, so a test can match a fragment such as "XML error"
  // instead of a whole message.
  bool Logged(const std::string& part) const {
    for (const std::string& line : m_log)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  fs::path m_dir;
  std::vector<std::string> m_log;
};

TEST_F(ModelTest, ReadsBoxBonesAndSurfaces) {
  VDynamicMesh mesh("ship.model");
  ASSERT_TRUE(mesh.LoadFromXml(kShipModel));
  EXPECT_TRUE(mesh.GetBoundingBox().m_vMin == VisVector_cl(-1, -2, 0));
  EXPECT_TRUE(mesh.GetBoundingBox().m_vMax == VisVector_cl(1, 2, 3.5f));

  ASSERT_EQ(mesh.GetBoneCount(), 3);
  const int head = mesh.GetBoneIndexByName("Bip01 Head");
  // Lower-case "bip01" still finds "Bip01", so bone lookup ignores case.
  const int root = mesh.GetBoneIndexByName("bip01");
  EXPECT_EQ(head, 0);
  EXPECT_EQ(root, 1);
  EXPECT_EQ(mesh.GetBone(head).parent, root) << "a parent listed after its child";
  EXPECT_EQ(mesh.GetBone(root).parent, -1);
  EXPECT_EQ(mesh.GetBone(mesh.GetBoneIndexByName("weapon01")).parent, head);
  EXPECT_TRUE(mesh.GetBone(head).restPosition == VisVector_cl(0, 0, 1.8f));
  EXPECT_EQ(mesh.GetBoneIndexByName("Bip01 Pelvis"), -1);
  // An unknown name and a null name both give -1.
  EXPECT_EQ(mesh.GetBoneIndexByName(nullptr), -1);

  ASSERT_EQ(mesh.GetSurfaceCount(), 2);
  EXPECT_STREQ(mesh.GetSurfaceName(1), "sailsVariation");
  EXPECT_EQ(mesh.GetSurfaceIndexByName("hull"), 0);
  EXPECT_EQ(mesh.GetSurfaceIndexByName("deck"), -1);
}

// Each case holds the text, whether LoadFromXml should succeed, and a fragment its log must
// contain. Broken XML or a wrong root refuses the model. Bad box or bone data is repaired with a
// warning. A bad surface attribute refuses the model.
TEST_F(ModelTest, FaultyModelTextIsRefusedOrRepairedWithAWarning) {
  struct Case {
    const char* text;
    bool loads;
    const char* logged;
  } cases[] = {
      {"not xml at all <", false, "XML error"},
      {"<scene/>", false, "not <model>"},
      {"", false, "XML error"},
      {R"(<model><bbox min="1/2" max="3/4/5"/></model>)", true, "<bbox>"},
      {R"(<model><bone name="a" parent="ghost"/></model>)", true, "unknown parent"},
      {R"(<model><bone name="a" parent="b"/><bone name="b" parent="a"/></model>)", true, "parent loop"},
      {R"(<model><bone name="a" parent="a"/></model>)", true, "unknown parent"},
      {R"(<model><bone position="0/0/1"/></model>)", true, "without a name"},
      {R"(<model><surface name="s" lighting="moonlight"/></model>)", false, "bad lighting"},
      {R"(<model><surface name="s" ambient="300/0/0"/></model>)", false, "bad ambient"},
      {R"(<model><surface name="s" specular="1"/></model>)", false, "bad specular"},
      {R"(<model><surface name="s" materialindex="1.5"/></model>)", false, "bad materialindex"},
  };
  // m_log is cleared for each case, so Logged sees only this case's lines.
  for (const Case& c : cases) {
    m_log.clear();
    VDynamicMesh mesh("faulty.model");
    EXPECT_EQ(mesh.LoadFromXml(c.text), c.loads) << c.text;
    EXPECT_TRUE(Logged(c.logged)) << c.text;
    for (int i = 0; i < mesh.GetBoneCount(); ++i) {
      // Walking up from any bone ends.
      int steps = 0;
      // After any repair, walking up from each bone must reach a root within count-1 steps. The
      // walk is cut off at count+1 steps, so a loop left in place fails the expectation instead of
      // hanging. For the a/b loop the count is 2, so at most one step is allowed.
      for (int p = mesh.GetBone(i).parent; p >= 0 && steps <= mesh.GetBoneCount(); p = mesh.GetBone(p).parent) ++steps;
      EXPECT_LE(steps, mesh.GetBoneCount() - 1) << c.text;
    }
  }
  // A default-constructed mesh accepts an empty model, and with no <bbox> its box reports invalid.
  VDynamicMesh noBox;
  ASSERT_TRUE(noBox.LoadFromXml("<model/>"));
  EXPECT_FALSE(noBox.GetBoundingBox().IsValid());
}

TEST_F(ModelTest, SurfacesCarryTheirMaterial) {
  VDynamicMesh mesh("material.model");
  ASSERT_TRUE(mesh.LoadFromXml(R"(<model>
    <surface name="plain" texture="plain.dds"/>
    <surface name="rich" texture="rich.dds" normalmap="rich_n.dds" normalalpha="true" specularmap="rich_s.dds"
             lighting="lightgrid" specular="2/16" parallax="0.04/-0.02" ambient="255/51/0" alphatest="0.5"
             materialindex="3" depthbias="0.001" effect="Water"/>
  </model>)"));
  ASSERT_EQ(mesh.GetSurfaceCount(), 2);
  const VDynamicMesh::Surface& plain = mesh.GetSurface(0);
  // A surface without attributes gets dynamic lighting, no alpha test and an empty normal map.
  EXPECT_EQ(plain.lighting, VDynamicMesh::LIGHTING_DYNAMIC);
  EXPECT_FALSE(plain.alphaTest);
  EXPECT_TRUE(plain.normalMap.IsEmpty());
  const VDynamicMesh::Surface& rich = mesh.GetSurface(1);
  EXPECT_EQ(rich.normalMap, "rich_n.dds");
  EXPECT_TRUE(rich.normalMapHasAlpha);
  EXPECT_EQ(rich.specularMap, "rich_s.dds");
  EXPECT_EQ(rich.shader.effect, "Water");
  EXPECT_EQ(rich.lighting, VDynamicMesh::LIGHTING_LIGHTGRID);
  // materialParams holds the two specular values, then the two parallax values: 2, 16, 0.04,
  // -0.02.
  EXPECT_EQ(std::vector<float>(rich.materialParams, rich.materialParams + 4), (std::vector<float>{2, 16, 0.04f, -0.02f}));
  // ambient keeps the 0-255 channel values as written; the faulty cases refuse 300.
  EXPECT_EQ(rich.ambient[0], 255);
  EXPECT_EQ(rich.ambient[1], 51);
  EXPECT_TRUE(rich.alphaTest);
  EXPECT_FLOAT_EQ(rich.alphaTestThreshold, 0.5f);
  EXPECT_EQ(rich.materialIndex, 3);
  EXPECT_FLOAT_EQ(rich.depthBias, 0.001f);
  EXPECT_FALSE(mesh.HasTriangles());
}

// Triangles: vertices (with their normals, or the triangles' mean where none is
// given, and texture coordinates) shared by the surfaces, whose triangles are runs
// of one index buffer, surface after surface; 16-bit indices unless asked for 32. A
// bad vertex or triangle leaves the model without triangles.
TEST_F(ModelTest, TrianglesAreRunsOfOneIndexBufferOwnedByTheirSurfaces) {
  // Vertices and surfaces are interleaved, and the first triangle uses vertex 3, which is declared
  // later. So indices are checked against all the vertices once the model has been read.
  VDynamicMesh mesh("sail.model");
  ASSERT_TRUE(mesh.LoadFromXml(R"(<model><bbox min="0/0/0" max="1/1/0"/>
    <surface name="upper"><triangle indices="1/3/2"/></surface>
    <vertex position="0/0/0"/><vertex position="1/0/0" uv="1/0.5"/><vertex position="0/1/0" normal="0/0/-2" uv="0/1"/>
    <surface name="bare"/>
    <vertex position="1/1/2" uv="1/1"/>
    <surface name="lower"><triangle indices="0/1/2"/></surface></model>)"));
  ASSERT_EQ(mesh.GetVertexCount(), 4);
  // Each surface's indices follow the previous surface's: upper's 1/3/2, nothing for bare, then
  // lower's 0/1/2.
  EXPECT_EQ(mesh.GetIndices(), (std::vector<uint32_t>{1, 3, 2, 0, 1, 2}));
  EXPECT_FALSE(mesh.Has32BitIndices());
  // Each pair is firstIndex and indexCount. bare starts at 3 with no indices, and lower also
  // starts at 3 because bare added none.
  const int runs[][2] = {{0, 3}, {3, 0}, {3, 3}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(mesh.GetSurface(i).firstIndex, runs[i][0]) << mesh.GetSurfaceName(i);
    EXPECT_EQ(mesh.GetSurface(i).indexCount, runs[i][1]) << mesh.GetSurfaceName(i);
  }
  const std::vector<VDynamicMesh::Vertex>& v = mesh.GetVertices();
  EXPECT_TRUE(v[1].position == VisVector_cl(1, 0, 0));
  EXPECT_FLOAT_EQ(v[1].u, 1.0f);
  EXPECT_FLOAT_EQ(v[1].v, 0.5f);
  EXPECT_FLOAT_EQ(v[0].u + v[0].v, 0.0f) << "no uv: 0/0";
  // Vertex 0 has no normal and lies only in triangle 0/1/2. The edges (1,0,0) and (0,1,0) of that
  // triangle cross to (0,0,1).
  EXPECT_TRUE(v[0].normal.IsEqual(VisVector_cl(0, 0, 1), 1e-6f)) << "from its triangle";
  EXPECT_TRUE(v[2].normal.IsEqual(VisVector_cl(0, 0, -1), 1e-6f)) << "its own, normalised";
  EXPECT_TRUE(mesh.HasTriangles());
  // The triangle box is computed from the vertices, so vertex 3 takes it to z=2, while the
  // declared <bbox> stops at z=0.
  EXPECT_EQ(mesh.GetTriangleBoundingBox().m_vMax, VisVector_cl(1, 1, 2));

  // In order, the faults are: a two-part position, index 1 with only one vertex, a negative index,
  // an unreadable normal, a one-part uv, and a triangle given by a/b/c attributes instead of
  // indices. Each model still loads but drops all of its triangles, not just the bad one.
  const char* faulty[] = {
      R"(<model><vertex position="0/0"/><surface name="s"><triangle indices="0/0/0"/></surface></model>)",
      R"(<model><vertex position="0/0/0"/><surface name="s"><triangle indices="0/0/1"/></surface></model>)",
      R"(<model><vertex position="0/0/0"/><surface name="s"><triangle indices="0/-1/0"/></surface></model>)",
      R"(<model><vertex position="0/0/0" normal="x"/><surface name="s"><triangle indices="0/0/0"/></surface></model>)",
      R"(<model><vertex position="0/0/0" uv="1"/><surface name="s"><triangle indices="0/0/0"/></surface></model>)",
      R"(<model><vertex position="0/0/0"/>
         <surface name="s"><triangle a="0/0/0/0/0" b="1/0/0/1/0" c="0/1/0/0/1"/></surface></model>)",
  };
  for (const char* text : faulty) {
    m_log.clear();
    VDynamicMesh bad("bad.model");
    EXPECT_TRUE(bad.LoadFromXml(text)) << text;
    EXPECT_EQ(bad.GetIndexCount(), 0) << text;
    EXPECT_EQ(bad.GetSurface(0).indexCount, 0) << text;
    EXPECT_FALSE(bad.HasTriangles()) << text;
    EXPECT_TRUE(Logged("the model has no triangles")) << text;
  }

  // Geometry made by code is the first surface's; a model without a surface takes none.
  std::vector<VDynamicMesh::Vertex> vertices(3);
  // Index 3 is out of range for three vertices, and two indices do not make a whole triangle, so
  // both are refused.
  EXPECT_FALSE(mesh.SetGeometry(vertices, {0, 1, 3}));
  EXPECT_FALSE(mesh.SetGeometry(vertices, {0, 1}));
  EXPECT_EQ(mesh.GetVertexCount(), 4) << "a refused geometry changes nothing";
  // The third argument asks for 32-bit indices, which are used even for three vertices. All six
  // indices go to surface 0, and the later surfaces now start after them with none of their own.
  EXPECT_TRUE(mesh.SetGeometry(vertices, {0, 1, 2, 2, 1, 0}, true));
  EXPECT_TRUE(mesh.Has32BitIndices());
  EXPECT_EQ(mesh.GetSurface(0).indexCount, 6);
  EXPECT_EQ(mesh.GetSurface(2).firstIndex, 6);
  EXPECT_EQ(mesh.GetSurface(2).indexCount, 0);
  VDynamicMesh bare("bare.model");
  // bare.model has loaded nothing, so it has no surface to take the geometry.
  EXPECT_FALSE(bare.SetGeometry(vertices, {0, 1, 2}));
}

TEST_F(ModelTest, ModelsAreLoadedOnceAndSharedWhateverTheSpelling) {
  // The file on disk is Models/Sloop.model; the load below spells it with different case and
  // backslashes.
  Write("Models/Sloop.model", kShipModel);
  VDynamicMesh* mesh = Vision::Game.LoadDynamicMesh("models\\sloop.MODEL", true, true);
  ASSERT_NE(mesh, nullptr);
  EXPECT_STREQ(mesh->GetFilename(), "models\\sloop.MODEL") << "the name as given";
  // A leading separator, different case and mixed slashes still return the same mesh, so one copy
  // is kept per file, not per spelling.
  EXPECT_EQ(Vision::Game.LoadDynamicMesh("\\Models/Sloop.model"), mesh);

  VisBaseEntity_cl* a = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(), "Models/SLOOP.model");
  VisBaseEntity_cl* b = Vision::Game.CreateEntity("VisBaseEntity_cl", VisVector_cl(), "models\\sloop.MODEL");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetMesh(), mesh);
  EXPECT_EQ(b->GetMesh(), mesh);
  EXPECT_EQ(mesh->GetRefCount(), 3) << "the world and the two entities";
  VisBoundingBox_cl box;
  // The entity's box is the model's <bbox>, whose max is 1/2/3.5.
  a->GetBoundingBox(box);
  EXPECT_TRUE(box.m_vMax == VisVector_cl(1, 2, 3.5f));

  // Clearing the mesh drops the entity's model name and its reference, so the count falls from 3
  // to 2.
  a->SetMesh((VDynamicMesh*)nullptr);
  EXPECT_FALSE(a->HasMesh());
  EXPECT_STREQ(a->GetMeshFileName(), "");
  EXPECT_EQ(mesh->GetRefCount(), 2);
}

TEST_F(ModelTest, AMissingOrBadModelGivesNullAndAWarning) {
  // The truncated <bbox makes the XML unreadable, so this file exists but still fails to load.
  Write("Models/Broken.model", "<model><bbox");
  EXPECT_EQ(Vision::Game.LoadDynamicMesh("models\\absent.model"), nullptr);
  EXPECT_TRUE(Logged("absent.model"));
  EXPECT_EQ(Vision::Game.LoadDynamicMesh("models\\broken.model"), nullptr);
  EXPECT_EQ(Vision::Game.LoadDynamicMesh(nullptr), nullptr);
  EXPECT_EQ(Vision::Game.LoadDynamicMesh(""), nullptr);

  // Written later, the model is found: failures are not remembered.
  Write("Models/Absent.model", "<model/>");
  EXPECT_NE(Vision::Game.LoadDynamicMesh("models\\absent.model"), nullptr);
}

// ---- resource snapshots -----------------------------------------------------

class CountingSnapshot : public VResourceSnapshot {
 public:
  // Runs when the snapshot completes. It records how often it was called and the loaded count at
  // that moment, so the test can check that the last resource was counted first and that the call
  // happens once.
  void OnSnapshotFinished() override {
    ++finished;
    loadedAtFinish = GetLoadedCount();
  }
  int finished = 0;
  int loadedAtFinish = -1;
};

// Opens the file through the data folders, so the name resolves like any resource. A missing file
// gives false without touching snap, and the stream is closed whatever LoadSnapshot returns.
bool ReadList(VResourceSnapshot& snap, const char* file) {
  IVFileInStream* in = Vision::File.Open(file);
  if (!in) return false;
  const bool ok = snap.LoadSnapshot(in);
  in->Close();
  return ok;
}

TEST_F(ModelTest, SnapshotLoadsOneResourcePerStepAndFinishesOnce) {
  Write("Models/a.dds", "x");
  Write("Models/b.dds", "x");
  // There are four entries: one spelled with different case, one missing, one without a file
  // attribute, which is dropped, and one present. That gives the count of 3.
  Write("Models/Sloop.model_data.xml", R"(<resources>
      <resource file="Models\A.dds"/>
      <resource file="models/missing.dds"/>
      <resource/>
      <resource file="models\b.dds"/>
    </resources>)");
  CountingSnapshot snap;
  EXPECT_FALSE(snap.ScheduleSnapshot()) << "nothing read yet";
  ASSERT_TRUE(ReadList(snap, "models\\sloop.model_data.xml"));
  EXPECT_EQ(snap.GetResourceCount(), 3);
  // Progress is -1 until the snapshot is scheduled, then runs from 0 to 1.
  EXPECT_EQ(snap.GetProgress(), -1.0f);
  snap.TickFunction(0.1f);
  EXPECT_EQ(snap.GetLoadedCount(), 0) << "not scheduled yet";

  ASSERT_TRUE(snap.ScheduleSnapshot());
  EXPECT_EQ(snap.GetProgress(), 0.0f);
  // Each tick takes exactly one entry whatever its time step, even 0. A missing file still counts
  // as loaded and is logged, so after two ticks 2 are loaded and the snapshot has not finished.
  snap.TickFunction(0.1f);
  snap.TickFunction(0.0f);
  EXPECT_EQ(snap.GetLoadedCount(), 2);
  EXPECT_EQ(snap.finished, 0);
  EXPECT_TRUE(Logged("missing.dds"));
  // The third tick loads the last entry and calls OnSnapshotFinished in the same tick, which sees
  // 3 loaded, 1 of them missing.
  snap.TickFunction(0.1f);
  EXPECT_EQ(snap.finished, 1);
  EXPECT_EQ(snap.loadedAtFinish, 3);
  EXPECT_EQ(snap.GetMissingCount(), 1);
  EXPECT_EQ(snap.GetProgress(), 1.0f);
  snap.TickFunction(0.1f);
  EXPECT_EQ(snap.finished, 1);
}

TEST_F(ModelTest, SnapshotOfAnEmptyOrFaultyList) {
  Write("empty.xml", "<resources/>");
  Write("wrong.xml", "<model/>");
  CountingSnapshot empty;
  ASSERT_TRUE(ReadList(empty, "empty.xml"));
  ASSERT_TRUE(empty.ScheduleSnapshot());
  // A list with no entries still finishes, on its first tick.
  empty.TickFunction(0.0f);
  EXPECT_EQ(empty.finished, 1);

  CountingSnapshot wrong;
  // A list with the wrong root leaves nothing to schedule, and a null stream is refused.
  EXPECT_FALSE(ReadList(wrong, "wrong.xml"));
  EXPECT_FALSE(wrong.ScheduleSnapshot());
  EXPECT_FALSE(wrong.LoadSnapshot(nullptr));
}

}  // namespace
