// The scene loader and the world: scenes of our XML format, the empty world, failures.
#include "engine/Vision.h"
#include "engine/render/VPostProcessingBaseComponent.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Copies m_iNation and its component count when InitFunction runs, so the test can tell whether
// scene variables and components were applied before initialisation.
class SceneProbeEntity : public VisBaseEntity_cl {
  V_DECLARE_DYNCREATE(SceneProbeEntity)
 public:
  int m_iNation = 0;
  VString m_sName;
  VString m_sConfig;
  int nationAtInit = -1;
  int componentsAtInit = -1;
  void InitFunction() override {
    nationAtInit = m_iNation;
    componentsAtInit = GetComponentCount();
  }
};

// Registers the members under their own names, which is how a scene's <var name=...> finds them.
// m_sConfig is typed as a file name, and the last test expects such a value outside the data
// folders to be refused inside a PlayerFileScope.
void SceneProbeEntity_BuildVars(VARTABLE& t) {
  VAR_INT(t, SceneProbeEntity, m_iNation, "Nation", "0");
  VAR_STRING(t, SceneProbeEntity, m_sName, "Name", "");
  VAR_TEXT(t, SceneProbeEntity, m_sConfig, VULPTYPE_FILE, "Config file", "");
}
V_IMPLEMENT_DYNCREATE_VARS(SceneProbeEntity, VisBaseEntity_cl, SceneProbeEntity_BuildVars)

// Attaches only to SceneProbeEntity.
class SceneProbeComponent : public IVObjectComponent {
  V_DECLARE_DYNCREATE(SceneProbeComponent)
 public:
  float m_fSpeed = 0.0f;
  VString m_sScript;
  float speedAtInitialize = -1.0f;
  // Copies m_fSpeed when Initialize runs, to show that the scene's value was set first.
  void Initialize() override { speedAtInitialize = m_fSpeed; }
  // The base class check runs first, and its refusal stands. After it, only SceneProbeEntity or a
  // class derived from it returns 1. Any other object gets the reason text and 0, which shows up
  // in the log as a refused component.
  int CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) override {
    if (!IVObjectComponent::CanAttachToObject(object, reason)) return 0;
    if (object->IsOfType(SceneProbeEntity::GetClassTypeId())) return 1;
    reason = "Component can only be added to instances of SceneProbeEntity or derived classes.";
    return 0;
  }
};

// m_sScript is typed as a script file, so a scene value for it is checked inside a PlayerFileScope
// like other file names.
void SceneProbeComponent_BuildVars(VARTABLE& t) {
  VAR_FLOAT(t, SceneProbeComponent, m_fSpeed, "Speed", "0");
  VAR_TEXT(t, SceneProbeComponent, m_sScript, VULPTYPE_SCRIPT_FILE, "Script", "");
}
V_IMPLEMENT_DYNCREATE_VARS(SceneProbeComponent, IVObjectComponent, SceneProbeComponent_BuildVars)

class ScenePostProcessProbe : public VPostProcessingBaseComponent {
  V_DECLARE_DYNCREATE(ScenePostProcessProbe)
 public:
  // Typed as a texture file, so the post-process case of the last test has a file name to refuse.
  VString m_sTexture;
};

void ScenePostProcessProbe_BuildVars(VARTABLE& t) {
  VAR_TEXT(t, ScenePostProcessProbe, m_sTexture, VULPTYPE_TEXTURE_FILE, "Texture", "");
}
V_IMPLEMENT_DYNCREATE_VARS(ScenePostProcessProbe, VPostProcessingBaseComponent, ScenePostProcessProbe_BuildVars)

struct StatusCall {
  int status;
  float percent;
  std::string message;
};

class StatusApp : public VisionApp_cl {
 public:
  // Records each status call. A null message is stored as an empty string, so entries can be
  // compared without null checks.
  void OnLoadWorldStatus(int status, float percent, const char* message) override {
    calls.push_back({status, percent, message ? message : ""});
  }
  std::vector<StatusCall> calls;
};

// Registers on construction and deregisters on destruction, so its scope bounds which callbacks it
// sees. Each call appends name:count, where count is the number of entities alive at that moment,
// so events show both the order of calls and the world's contents. The callback it is given must
// outlive the handler.
class CountingHandler : public IVisCallbackHandler_cl {
 public:
  explicit CountingHandler(VCallback& cb, std::vector<std::string>& events, std::string name)
      : m_cb(cb), m_events(events), m_name(std::move(name)) {
    m_cb.RegisterCallback(this);
  }
  ~CountingHandler() override { m_cb.DeregisterCallback(this); }
  void OnHandleCallback(IVisCallbackDataObject_cl*) override {
    const auto& all = Vision::Game.GetEntities();
    // Entities marked as removed can still be listed, so they are skipped along with null slots.
    const long live = std::count_if(all.begin(), all.end(), [](VisBaseEntity_cl* e) { return e && !e->IsMarkedRemoved(); });
    m_events.push_back(m_name + ":" + std::to_string(live));
  }

 private:
  VCallback& m_cb;
  std::vector<std::string>& m_events;
  std::string m_name;
};

// Counts the same way as CountingHandler: null entries and entries marked as removed are not live.
int LiveEntities() {
  const auto& all = Vision::Game.GetEntities();
  return (int)std::count_if(all.begin(), all.end(), [](VisBaseEntity_cl* e) { return e && !e->IsMarkedRemoved(); });
}

class SceneLoaderTest : public ::testing::Test {
 protected:
  // The pid and test name keep each test's folder apart from other tests and runs. This folder
  // becomes the only data folder, and app is installed so that load status calls reach it.
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() /
            ("coreapp_scenes_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(m_dir / "scenes");
    Vision::File.RemoveAllDataDirectories();
    ASSERT_TRUE(Vision::File.AddDataDirectory(m_dir.c_str()));
    Vision::SetApplication(&app);
  }
  // The world is unloaded first, so no entities, terrain or scene script carry over into the next
  // test.
  void TearDown() override {
    Vision::World.UnloadWorld();
    Vision::SetApplication(nullptr);
    Vision::File.RemoveAllDataDirectories();
    std::filesystem::remove_all(m_dir);
  }
  // The file cache is cleared so that a file written after an earlier lookup is found.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(m_dir / name) << text;
    Vision::File.ClearCache();
  }
  // Returns null when no entity has this key or when the entity is of another class, so the cast
  // is only made on a matching type.
  static SceneProbeEntity* Probe(const char* key) {
    VisBaseEntity_cl* e = Vision::Game.SearchEntity(key);
    return e && e->IsOfType(SceneProbeEntity::GetClassTypeId()) ? static_cast<SceneProbeEntity*>(e) : nullptr;
  }

  std::filesystem::path m_dir;
  StatusApp app;
  LogCapture log;
};

TEST_F(SceneLoaderTest, LoadsEntitiesWithVariablesAndComponentsBeforeTheirInit) {
  // Ship1 sets two variables and one component with a variable of its own. Plain has no class, so
  // it becomes a plain VisBaseEntity_cl.
  Write("scenes/harbour.vscene", R"(<scene>
  <terrain height="2.5"/>
  <entity class="SceneProbeEntity" key="Ship1" id="42" position="1/2/3" orientation="90/0/0">
    <var name="m_iNation" value="3"/>
    <var name="m_sName" value="Gull"/>
    <component class="SceneProbeComponent" name="engine">
      <var name="m_fSpeed" value="4.5"/>
    </component>
  </entity>
  <entity key="Plain"/>
</scene>)");
  std::vector<std::string> events;
  CountingHandler loaded(Vision::Callbacks.OnAfterSceneLoaded, events, "loaded");
  CountingHandler late(Vision::Callbacks.OnAfterSceneLoadedLate, events, "late");

  VSceneLoader loader;
  // The file was written as scenes/harbour.vscene; this mixed case and backslash still find it.
  ASSERT_TRUE(loader.LoadScene("Scenes\\Harbour.vscene")) << loader.GetLastError();
  EXPECT_EQ(loader.GetStatus(), VSceneLoader::STATUS_FINISHED);
  EXPECT_TRUE(loader.IsFinished());

  SceneProbeEntity* ship = Probe("Ship1");
  ASSERT_NE(ship, nullptr);
  EXPECT_EQ(Vision::Game.FindEntityByUniqueID(42), ship);
  EXPECT_EQ(ship->GetPosition().x, 1.0f);
  EXPECT_EQ(ship->GetPosition().z, 3.0f);
  EXPECT_NEAR(ship->GetOrientation().x, 90.0f, 1e-3f);
  EXPECT_EQ(ship->m_sName, "Gull");
  // nationAtInit 3 and componentsAtInit 1 show that variables are set and components attached
  // before InitFunction. speedAtInitialize below shows the same for component variables and
  // Initialize.
  EXPECT_EQ(ship->nationAtInit, 3);
  EXPECT_EQ(ship->componentsAtInit, 1);
  auto* engine = static_cast<SceneProbeComponent*>(ship->GetComponentByName("engine"));
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->GetOwner(), ship);
  EXPECT_EQ(engine->speedAtInitialize, 4.5f);

  VisBaseEntity_cl* plain = Vision::Game.SearchEntity("Plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->IsExactType(VisBaseEntity_cl::GetClassTypeId()));

  EXPECT_TRUE(Vision::World.HasTerrain());
  // A terrain with a height is flat, so any position, here 100/-7, gives 2.5.
  EXPECT_EQ(Vision::World.GetHeightAtWorldPos(100.0f, -7.0f), 2.5f);
  // The scene file keeps the name as it was given, not as it is spelled on disk.
  EXPECT_STREQ(Vision::World.GetSceneFile(), "Scenes\\Harbour.vscene");
  // There are exactly two status calls: loading at 0 percent and finished at 100.
  ASSERT_EQ(app.calls.size(), 2u);
  EXPECT_EQ(app.calls[0].status, VSceneLoader::STATUS_LOADING);
  EXPECT_EQ(app.calls[0].percent, 0.0f);
  EXPECT_EQ(app.calls[1].status, VSceneLoader::STATUS_FINISHED);
  EXPECT_EQ(app.calls[1].percent, 100.0f);
  // Both after-load callbacks fire once both entities exist, the plain one before the late one.
  EXPECT_EQ(events, (std::vector<std::string>{"loaded:2", "late:2"}));
}

TEST_F(SceneLoaderTest, LoadingEmptiesTheWorldFirstAndFindsTheExtension) {
  Write("scenes/a.vscene", R"(<scene><entity key="A"/></scene>)");
  Write("scenes/b.vscene", R"(<scene><entity key="B"/></scene>)");
  // No extension is given, and the loader finds scenes/a.vscene.
  ASSERT_TRUE(Vision::LoadWorld("scenes/a"));
  ASSERT_NE(Vision::Game.SearchEntity("A"), nullptr);
  std::vector<std::string> events;
  CountingHandler deinit(Vision::Callbacks.OnWorldDeInit, events, "worldDeInit");

  // Loading b first fires OnWorldDeInit once while A is still alive (count 1), then removes A. The
  // stored name gains the .vscene extension.
  ASSERT_TRUE(Vision::LoadWorld("scenes/b"));
  EXPECT_EQ(events, std::vector<std::string>{"worldDeInit:1"});
  EXPECT_EQ(Vision::Game.SearchEntity("A"), nullptr);
  EXPECT_NE(Vision::Game.SearchEntity("B"), nullptr);
  EXPECT_STREQ(Vision::World.GetSceneFile(), "scenes/b.vscene");
}

TEST_F(SceneLoaderTest, RefusedFilesFailReadablyAndLeaveTheWorldAlone) {
  struct Case {
    const char* text;  // null: no file at all
    const char* error;
  };
  const Case cases[] = {
      {nullptr, "not found"},
      {"<scene><entity key=\"x\"></scene>", "line 1"},
      {"<world/>", "root element is not <scene>"},
      {"<scene>\n<entity position=\"1/2\"/></scene>", "line 2: position \"1/2\" is not x/y/z"},
      {"<scene><entity orientation=\"a/b/c\"/></scene>", "orientation"},
      {"<scene><terrain height=\"low\"/></scene>", "terrain height"},
      {"<scene><entity><var value=\"1\"/></entity></scene>", "<var> needs a name"},
      {"<scene><entity><component name=\"c\"/></entity></scene>", "<component> needs a class"},
  };
  // A stray entity and a flat terrain make up a world that every failure must leave as it is: one
  // live entity, with the terrain still present.
  new VisBaseEntity_cl();
  Vision::World.SetFlatTerrain(1.0f);
  for (const Case& c : cases) {
    // The previous case's file is removed so that the null case finds no file, and the cache is
    // cleared so that new text is read.
    std::filesystem::remove(m_dir / "scenes/bad.vscene");
    if (c.text) Write("scenes/bad.vscene", c.text);
    Vision::File.ClearCache();
    app.calls.clear();
    VSceneLoader loader;
    EXPECT_FALSE(loader.LoadScene("scenes/bad.vscene")) << c.error;
    EXPECT_EQ(loader.GetStatus(), VSceneLoader::STATUS_FAILED);
    EXPECT_TRUE(loader.IsFinished());
    const std::string error = loader.GetLastError();
    EXPECT_NE(error.find("scenes/bad.vscene"), std::string::npos) << error;
    // The error carries both the file name as given and the reason for this case.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // A failed load reports FAILED exactly once, with no loading call before it.
    ASSERT_EQ(app.calls.size(), 1u);
    EXPECT_EQ(app.calls[0].status, VSceneLoader::STATUS_FAILED);
    EXPECT_EQ(LiveEntities(), 1) << c.error;
    EXPECT_TRUE(Vision::World.HasTerrain());
  }
  VSceneLoader loader;
  EXPECT_FALSE(loader.LoadScene(nullptr));
  EXPECT_EQ(loader.GetStatus(), VSceneLoader::STATUS_FAILED);
}

TEST_F(SceneLoaderTest, IdsOutsideTheScriptRangeOrTakenSkipTheirEntity) {
  struct Case {
    const char* id;
    bool created;
  };
  const Case cases[] = {
      {"9007199254740992", true},    // 2^53 is still exact in a script number
      {"9007199254740993", false},   // above 2^53
      {"18446744073709551616", false},
      {"0", false},
      {"-7", false},
      {"12ab", false},
      {"77", true},
  };
  // Each case becomes an entity with key k<id> and that id. dup repeats 77 after k77, so the first
  // holder keeps the id and dup is skipped.
  std::string text = "<scene>";
  for (const Case& c : cases) text += std::string("<entity key=\"k") + c.id + "\" id=\"" + c.id + "\"/>";
  text += R"(<entity key="dup" id="77"/></scene>)";
  Write("scenes/ids.vscene", text);

  ASSERT_TRUE(Vision::LoadWorld("scenes/ids.vscene"));
  for (const Case& c : cases)
    EXPECT_EQ(Vision::Game.SearchEntity((std::string("k") + c.id).c_str()) != nullptr, c.created) << c.id;
  // 2^53 is looked up as a 64-bit id and finds k9007199254740992.
  EXPECT_EQ(Vision::Game.FindEntityByUniqueID(int64_t(1) << 53), Vision::Game.SearchEntity("k9007199254740992"));
  EXPECT_EQ(Vision::Game.SearchEntity("dup"), nullptr);
  EXPECT_EQ(Vision::Game.FindEntityByUniqueID(77), Vision::Game.SearchEntity("k77"));
  // There are six skips, each logged: 2^53+1, 2^64, 0, -7, 12ab and dup.
  EXPECT_EQ(log.Matching("entity skipped").size(), 6u);
}

TEST_F(SceneLoaderTest, UnknownClassesAndRefusedComponentsAreSkippedWithALogLine) {
  // Two entity elements fail to make an entity: one has an unknown class and one names a component
  // class. plain keeps loading past an unknown variable, an unknown component class and a
  // component that refuses it, and <lights> is an unknown element. Each of these is logged, and
  // the load still succeeds.
  Write("scenes/odd.vscene", R"(<scene>
  <entity class="NoSuchEntity" key="ghost"/>
  <entity class="SceneProbeComponent" key="notAnEntity"/>
  <entity key="plain">
    <var name="m_iMissing" value="1"/>
    <component class="NoSuchComponent"/>
    <component class="SceneProbeComponent" name="refused"/>
  </entity>
  <lights/>
</scene>)");
  ASSERT_TRUE(Vision::LoadWorld("scenes/odd.vscene"));
  EXPECT_EQ(Vision::Game.SearchEntity("ghost"), nullptr);
  EXPECT_EQ(Vision::Game.SearchEntity("notAnEntity"), nullptr);
  VisBaseEntity_cl* plain = Vision::Game.SearchEntity("plain");
  ASSERT_NE(plain, nullptr);
  // SceneProbeComponent refuses plain because it is not a SceneProbeEntity, so no component is
  // attached.
  EXPECT_EQ(plain->GetComponentCount(), 0);
  EXPECT_TRUE(log.Contains("NoSuchEntity is not an entity class"));
  EXPECT_TRUE(log.Contains("has no variable m_iMissing"));
  EXPECT_TRUE(log.Contains("NoSuchComponent is not a component class"));
  EXPECT_TRUE(log.Contains("component SceneProbeComponent refused"));
  EXPECT_TRUE(log.Contains("unknown element <lights>"));
}

TEST_F(SceneLoaderTest, EmptyWorldDeletesEntitiesAndForgetsTheScene) {
  // A <terrain> without a height gives a flat terrain at 0.
  Write("scenes/s.vscene", R"(<scene><terrain/><entity key="A"/></scene>)");
  ASSERT_TRUE(Vision::LoadWorld("scenes/s.vscene"));
  EXPECT_TRUE(Vision::World.HasTerrain());
  EXPECT_EQ(Vision::World.GetHeightAtWorldPos(0, 0), 0.0f);
  std::vector<std::string> events;
  CountingHandler deinit(Vision::Callbacks.OnWorldDeInit, events, "worldDeInit");

  // A null name empties the world. OnWorldDeInit fires once with A still alive, then the entities,
  // terrain and scene name are cleared, and the unloading flag is off again afterwards.
  EXPECT_TRUE(Vision::LoadWorld(nullptr));
  EXPECT_EQ(events, std::vector<std::string>{"worldDeInit:1"});
  EXPECT_EQ(LiveEntities(), 0);
  EXPECT_FALSE(Vision::World.HasTerrain());
  EXPECT_STREQ(Vision::World.GetSceneFile(), "");
  EXPECT_FALSE(Vision::World.IsWorldUnloading());
}

TEST_F(SceneLoaderTest, SceneScriptIsLoadedSharedWithTheScriptManagerAndDroppedOnUnload) {
  Write("scenes/harbour.lua", "sName = 'harbour'\n");
  // The script name differs in case and separator from the file written above.
  Write("scenes/s.vscene", R"(<scene script="scenes\Harbour.lua"/>)");
  Write("scenes/noscript.vscene", R"(<scene script="scenes\missing.lua"><entity key="A"/></scene>)");

  ASSERT_TRUE(Vision::LoadWorld("scenes/s.vscene"));
  IVScriptInstance* script = Vision::World.GetSceneScript();
  ASSERT_NE(script, nullptr);
  // The world and the script manager hold the same instance.
  EXPECT_EQ(Vision::GetScriptManager()->GetSceneScript(), script);
  VString name;
  // Reading sName shows that the script ran when it was loaded.
  ASSERT_TRUE(script->GetGlobal("sName", name));
  EXPECT_EQ(name, "harbour");

  // A missing script is tolerated like any other missing resource.
  ASSERT_TRUE(Vision::LoadWorld("scenes/noscript.vscene"));
  EXPECT_EQ(Vision::World.GetSceneScript(), nullptr);
  EXPECT_NE(Vision::Game.SearchEntity("A"), nullptr);
  EXPECT_TRUE(log.Contains("script scenes\\missing.lua could not be loaded"));

  // Reloading s brings back a scene script, so the null load below has one to drop from the script
  // manager.
  ASSERT_TRUE(Vision::LoadWorld("scenes/s.vscene"));
  EXPECT_TRUE(Vision::LoadWorld(nullptr));
  EXPECT_EQ(Vision::GetScriptManager()->GetSceneScript(), nullptr);
}

// A scene named by a value a save restored: it and every file it names must lie
// under the data folders, or nothing of it is read or made. Other callers keep
// their names (a sea scene is named through "..\..\..\data").
TEST_F(SceneLoaderTest, ASceneFromAPlayersFileNamingAFileOutsideTheDataFoldersLoadsNothing) {
  // A sibling of m_dir, so it lies outside the only data folder and out of reach of TearDown's
  // remove_all.
  const std::filesystem::path foreign = m_dir.parent_path() / (m_dir.filename().string() + "_foreign");
  std::filesystem::create_directories(foreign);
  std::ofstream(foreign / "evil.lua") << "sEvil = 'ran'\n";
  // The foreign scene names its script by an absolute path, which is also outside the data
  // folders.
  std::ofstream(foreign / "evil.vscene") << "<scene script=\"" << (foreign / "evil.lua").string()
                                          << "\"><entity key=\"Evil\"/></scene>";
  const std::string lua = (foreign / "evil.lua").string();
  // Relative to the data folder, .. climbs to its parent, where foreign lies.
  const std::string climbing = "..\\" + foreign.filename().string() + "\\evil.vscene";
  // Each body ends with a Good entity that a partial load would create; LiveEntities staying at 1
  // shows it was not created.
  auto scene = [](const std::string& body) { return "<scene>" + body + "<entity key=\"Good\"/></scene>"; };
  const struct {
    const char* what;
    std::string file;   // the scene's name
    std::string text;   // written as scenes/s.vscene when the name is that
    std::string refused;
  } cases[] = {
      {"the scene by its absolute name", (foreign / "evil.vscene").string(), "", (foreign / "evil.vscene").string()},
      {"the scene by a name that climbs out", climbing, "", climbing},
      {"its script", "scenes/s.vscene", "<scene script=\"" + lua + "\"/>", lua},
      {"a model", "scenes/s.vscene", scene("<entity key=\"M\" model=\"C:\\models\\evil.model\"/>"), "C:\\models\\evil.model"},
      {"an entity's file variable", "scenes/s.vscene",
       scene("<entity class=\"SceneProbeEntity\" key=\"P\"><var name=\"m_sConfig\" value=\"..\\..\\evil.xml\"/></entity>"),
       "..\\..\\evil.xml"},
      {"a component's script", "scenes/s.vscene",
       scene("<entity class=\"SceneProbeEntity\" key=\"P\"><component class=\"SceneProbeComponent\">"
             "<var name=\"m_sScript\" value=\"" + lua + "\"/></component></entity>"),
       lua},
      {"a post-process's texture", "scenes/s.vscene",
       scene("<postprocess class=\"ScenePostProcessProbe\"><var name=\"m_sTexture\" value=\"\\\\host\\evil.dds\"/>"
             "</postprocess>"),
       "\\\\host\\evil.dds"},
  };
  // Before is the world that every refused case must leave in place, scene name included.
  Write("scenes/before.vscene", "<scene><entity key=\"Before\"/></scene>");
  ASSERT_TRUE(Vision::LoadWorld("scenes/before.vscene"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.text.empty()) Write("scenes/s.vscene", c.text);
    log.Clear();
    {
      // Probe is the label the refusals are logged under. The scope ends at the closing brace, so
      // the checks after it run outside the scope.
      const VSceneLoader::PlayerFileScope fromSave("Probe");
      // CheckScene and LoadScene each refuse once, which gives the two matching log lines expected
      // below. A refusal stops before any entity, script or world change.
      EXPECT_FALSE(VSceneLoader::CheckScene(c.file.c_str()));
      VSceneLoader loader;
      EXPECT_FALSE(loader.LoadScene(c.file.c_str()));
      EXPECT_EQ(loader.GetStatus(), VSceneLoader::STATUS_FAILED);
    }
    // One refusal each, and nothing else.
    EXPECT_EQ(log.Lines().size(), 2u) << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(log.Matching("Probe: refused \"" + c.refused + "\"").size(), 2u);
    EXPECT_NE(Vision::Game.SearchEntity("Before"), nullptr);
    EXPECT_EQ(LiveEntities(), 1);
    EXPECT_EQ(Vision::World.GetSceneScript(), nullptr);
    EXPECT_STREQ(Vision::World.GetSceneFile(), "scenes/before.vscene");
  }

  // Outside a scope the same names load.
  ASSERT_TRUE(Vision::LoadWorld(climbing.c_str()));
  VString evil;
  ASSERT_NE(Vision::World.GetSceneScript(), nullptr);
  EXPECT_TRUE(Vision::World.GetSceneScript()->GetGlobal("sEvil", evil));
  // A scene that names only data files loads inside one.
  Write("scenes/good.lua", "sGood = 'yes'\n");
  // models\none.model does not exist, and the scene still loads. All the names it uses lie under
  // the data folders, so the scope accepts them.
  Write("scenes/s.vscene", "<scene script=\"scenes\\good.lua\"><entity class=\"SceneProbeEntity\" key=\"P\" "
                           "model=\"models\\none.model\"><var name=\"m_sConfig\" value=\"configs\\p.xml\"/></entity></scene>");
  // This scope stays open until the end of the test.
  const VSceneLoader::PlayerFileScope fromSave("Probe");
  // CheckScene also finds the scene without its extension.
  EXPECT_TRUE(VSceneLoader::CheckScene("scenes/s"));
  ASSERT_TRUE(Vision::LoadWorld("scenes/s"));
  EXPECT_NE(Probe("P"), nullptr);
  // The foreign folder is outside m_dir, so it has to be removed here.
  std::filesystem::remove_all(foreign);
}

}  // namespace
