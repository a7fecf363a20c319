// The town manager: the world towns and their searches, entering and leaving a
// town, the streams that keep the world map and the town scenes, and its block.
#include "support/ArchiveRoundTrip.h"
#include "support/ScopedRadarGui.h"
#include "support/ScriptBindingFixture.h"
#include "support/ShipTestWorld.h"

#include "core/GameManager.h"
#include "components/DestructableBuildingComponent.h"
#include "components/ShipMovementComponent.h"
#include "components/StorageComponentProto.h"
#include "core/ComponentMessages.h"
#include "entities/BuildingBaseEntity.h"
#include "entities/CameraEntity.h"
#include "entities/CollectableEntity.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/PlayerStats.h"
#include "entities/ShipStats.h"
#include "entities/TownEntity.h"
#include "gui/FrameInGameMessages.h"
#include "gui/GUIManager.h"
#include "Managers/AchievementManager.h"
#include "Managers/FogOfWarManager.h"
#include "engine/render/IVRendererNode.h"
#include "engine/render/VisRenderer.h"
#include "Managers/GameSessionManager.h"
#include "Managers/SaveGameManager.h"
#include "Managers/TownManager.h"
#include "Managers/TutorialManager.h"
#include "util/MathTools.h"

#include "engine/Vision.h"
#include "engine/base/VArchive.h"

#include <CEGUI/Window.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using archive_test::ByteWriter;
using archive_test::Bytes;

// Loading a town loads its scene file, which empties the world: the town scene's own
// entities come from that file, and world towns that must outlive it from the towns
// zone, both written into the test's data folder.
void WriteDataFile(const std::filesystem::path& root, const std::string& name, const std::string& text) {
  // Makes every folder on the way first, so nested names such as the towns zone path can be
  // written; the unnamed ofstream is closed at the end of the statement, so the text is on disk
  // before the next line runs.
  std::filesystem::create_directories((root / name).parent_path());
  std::ofstream(root / name) << text;
  // Clears the engine's file cache after each write, so that a later read in the same test is
  // expected to see the text just written.
  Vision::File.ClearCache();
}
void WriteScene(const std::filesystem::path& root, const std::string& name, const std::string& entities) {
  WriteDataFile(root, name, "<scene>\n" + entities + "</scene>\n");
}
void WriteTownsZone(const std::filesystem::path& root, const std::string& entities) {
  // The towns zone has one fixed place; Initialize reports this path, in backslash form, when it
  // finds no file there.
  WriteDataFile(root, "scenes/world01/World.vscene_data/Towns.vzone", "<zone>\n" + entities + "</zone>\n");
}
// With the default id of 0 no id attribute is written. For example, TownXml("Port", "0/0/0",
// "scripts/Port.lua", 9001) gives a TownEntity keyed Port with id 9001 at the origin, with nation
// 0 and that town script as variables.
std::string TownXml(const char* key, const char* position, const char* script, int id = 0) {
  std::string xml = std::string("<entity class=\"TownEntity\" key=\"") + key + "\"";
  if (id) xml += " id=\"" + std::to_string(id) + "\"";
  return xml + " position=\"" + position + "\">\n  <var name=\"m_iNation\" value=\"0\"/>\n" +
         "  <var name=\"m_sTownScript\" value=\"" + script + "\"/>\n</entity>\n";
}
// Gives null both when no entity has the key and when the entity found is not a TownEntity, such
// as a plain BaseEntity keyed like a town.
TownEntity* FindTown(const char* key) {
  VisBaseEntity_cl* e = Vision::Game.SearchEntity(key);
  return e && e->IsOfType(TownEntity::GetClassTypeId()) ? static_cast<TownEntity*>(e) : nullptr;
}
// The harbour marker that town scenes carry: later checks expect the harbour position 40/20/0 and
// a moored ship turned 90 degrees, both read from this entity.
const char* const kHarbourXml = "<entity key=\"PlayerShip\" position=\"40/20/0\" orientation=\"90/0/0\"/>\n";

class TownManagerTest : public ScriptBindingFixture {
 protected:
  void SetUp() override {
    ScriptBindingFixture::SetUp();
    // A fatal failure in the base set-up leaves nothing to build on, so the scripts are not
    // written.
    if (HasFatalFailure()) return;
    // In C++ each "\\\\" is two characters, which Lua reads as one backslash, so sSceneFile is
    // scenes\port\Port.vscene. Entering Port is expected to give scene type 2, at most 4
    // collectables and fog of war.
    Write("scripts/Port.lua",
          "sSceneFile = 'scenes\\\\port\\\\Port.vscene'\niSceneType = 2\nsNameKey = 'str_TOWN_PORT'\n"
          "bIsAccessible = true\niMaxCollectables = 4\nbFogOfWar = true\n");
    // No iMaxCollectables and no bFogOfWar here, so entering the colony gives a count of 0 and no
    // fog.
    Write("scripts/Colony.lua", "sSceneFile = 'scenes\\\\colony\\\\Colony.vscene'\niSceneType = 6\n");
    // Only marks the town inaccessible, which the stronghold search can filter on.
    Write("scripts/Closed.lua", "bIsAccessible = false\n");
    // Names no scene file, so a visit to such a town changes nothing.
    Write("scripts/Sceneless.lua", "iSceneType = 3\n");
    tm = TownManager::GetInstance();
    // The fog of war's post-process goes on the main renderer node.
    Vision::Renderer.SetRendererNode(0, new IVRendererNode());
  }
  // Renderer nodes go before the managers; the town manager is cleaned before the removed entities
  // are freed, and the fixed random mode and the timer, which some tests change, are set back for
  // the next test.
  void ReleaseAfterEntities() override {
    Vision::Renderer.DeleteRendererNodes();
    TownManager::CleanInstance();
    // The towns zone's entities leave at the end of a frame; no frame follows.
    Vision::Game.FreeRemovedEntities();
    FogOfWarManager::CleanInstance();
    AchievementManager::CleanInstance();
    TutorialManager::CleanInstance();
    GameSessionManager::CleanInstance();
    GUIManager::CleanInstance();
    MathTools::SetUseFixedRandom(false);
    Vision::Timer.SetTime(0.0f);
    ScriptBindingFixture::ReleaseAfterEntities();
  }

  // The class name lets the same helper build strongholds; the static_cast relies on that class
  // deriving from TownEntity.
  TownEntity* MakeTown(const char* key, const VisVector_cl& pos, const char* script = "scripts/Port.lua",
                       const char* className = "TownEntity", int nation = 0) {
    auto* town = static_cast<TownEntity*>(Vision::Game.CreateEntity(className, pos));
    town->SetEntityKey(key);
    town->SetNation(nation);
    town->SetScript(script);
    return town;
  }
  // Makes the towns world towns.
  void WorldMap() { tm->Initialize(); }

  // The singleton taken in SetUp; CleanInstance in ReleaseAfterEntities ends it after each test.
  TownManager* tm = nullptr;
};

// ---- world towns and searches ------------------------------------------------------

TEST_F(TownManagerTest, InitializeTakesEveryTownOfTheSceneOutOfTraceLinesOnce) {
  TownEntity* port = MakeTown("Port", VisVector_cl(100, 0, 0));
  TownEntity* cave = MakeTown("Cave", VisVector_cl(0, 100, 0), "scripts/Closed.lua", "StrongholdEntity");
  // A plain entity, which must not join the world towns.
  Vision::Game.CreateEntity("BaseEntity", VisVector_cl(0, 0, 0));
  // Port is made traceable and registered for tracing, so that Initialize has tracing to take
  // away.
  port->SetClickTraceAccuracy(VIS_TRACEACC_OBOX);
  GameManager::GetInstance()->AddTraceEntity(port);
  LogCapture warnings;
  WorldMap();
  // A second call must not list a town twice: the list below still holds two towns, in creation
  // order, the stronghold among them.
  WorldMap();
  // The scratch folder holds no towns zone: that is said, and the scene's towns serve.
  EXPECT_TRUE(warnings.Contains("TownManager: the towns zone scenes\\world01\\World.vscene_data\\Towns.vzone was not loaded"));
  ASSERT_EQ(tm->GetWorldTowns(), (std::vector<TownEntity*>{port, cave}));
  ASSERT_NE(tm->GetTownsZone(), nullptr);
  for (TownEntity* town : tm->GetWorldTowns()) {
    EXPECT_EQ(town->IsWorldLevelTown(), 1);
    EXPECT_EQ(town->CanTrace(), 0);
    EXPECT_EQ(town->GetTraceAccuracy(), VIS_TRACEACC_NOCOLLISION);
    EXPECT_EQ(town->GetClickTraceAccuracy(), VIS_TRACEACC_NOCOLLISION);
  }

  tm->HideTownEntites();
  // Hiding clears every visibility bit; showing sets all 32 again.
  EXPECT_EQ(port->GetVisibleBitmask(), 0u);
  tm->ShowTownEntites();
  EXPECT_EQ(cave->GetVisibleBitmask(), 0xffffffffu);

  // A town freed by the engine leaves the lists.
  cave->Remove();
  // Marking alone is not enough: the list drops the town only once the engine frees it.
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(tm->GetWorldTowns(), (std::vector<TownEntity*>{port}));

  // A name and a current town are set so that DeInitialize has state to reset; afterwards the
  // count returns to 2, the same default seen after an empty town visit or ExitTown.
  tm->GetCurrentTownInfo().name = "Port";
  tm->SetCurrentTown(port);
  tm->DeInitialize();
  EXPECT_TRUE(tm->GetWorldTowns().empty());
  EXPECT_EQ(tm->GetTownsZone(), nullptr);
  const TownInfo& info = tm->GetCurrentTownInfo();
  EXPECT_TRUE(info.name.IsEmpty());
  EXPECT_EQ(info.town, nullptr);
  EXPECT_EQ(info.maxCollectables, 2);
}

TEST_F(TownManagerTest, TheNearestTownMustLieStrictlyWithinRange) {
  // Near and Twin both lie exactly 50 from the origin; Far lies 80 away.
  TownEntity* far = MakeTown("Far", VisVector_cl(0, 80, 0));
  TownEntity* near = MakeTown("Near", VisVector_cl(50, 0, 0));
  TownEntity* twin = MakeTown("Twin", VisVector_cl(-50, 0, 0));
  WorldMap();
  // Location 0 searches the world towns; location 1 searches the local towns, as the scene test
  // shows.
  GameManager::GetInstance()->SetLocation(0);
  const VisVector_cl origin(0, 0, 0);
  EXPECT_EQ(tm->GetNearestTown(origin, 50.0f), nullptr) << "exactly at the range is outside";
  EXPECT_EQ(tm->GetNearestTown(origin, 50.01f), near) << "a tie keeps the earlier town";
  // From (0,70,0) Far is 10 away while Near and Twin are about 86 away, all within 100, so Far
  // wins.
  EXPECT_EQ(tm->GetNearestTown(VisVector_cl(0, 70, 0), 100.0f), far);
  near->Remove();
  // Near is only marked, not freed, so it stays in the list but this search passes over it.
  EXPECT_EQ(tm->GetNearestTown(origin, 60.0f), twin) << "a town marked removed is skipped";

  DynArray_cl<TownEntity*> inRange;
  // Unlike GetNearestTown, a town at exactly 50 counts here: Twin is inside and Far at 80 is not,
  // and the count of 2 also includes Near, still listed though marked removed.
  tm->GetTownsWithinRange(origin, 50.0f, &inRange);
  EXPECT_EQ(inRange.GetValidSize(), 2u) << "the range itself counts for the range list";
  // A null output array must be accepted.
  tm->GetTownsWithinRange(origin, 10.0f, nullptr);
}

TEST_F(TownManagerTest, OnLandOnlyTheTownsOfTheSceneAreSearchedByTheirBoxes) {
  // The world town lies 5 from the origin; the scene's own town lies 30 away and has no scene file
  // of its own.
  WriteTownsZone(m_dir, TownXml("World", "5/0/0", "scripts/Port.lua", 9001));
  WriteScene(m_dir, "scenes/port/Port.vscene", TownXml("Local", "30/0/0", "scripts/Sceneless.lua"));
  WorldMap();
  TownEntity* world = FindTown("World");
  ASSERT_NE(world, nullptr);
  // The scene file, type and key given by the caller.
  tm->LoadTown("scenes\\port\\Port.vscene", 2, "Local", 0);
  TownEntity* local = FindTown("Local");
  ASSERT_NE(local, nullptr);
  ASSERT_EQ(FindTown("World"), world) << "the zone's town outlives the scene change";
  ASSERT_EQ(tm->GetLocalTowns(), (std::vector<TownEntity*>{local}));
  GameManager::GetInstance()->SetLocation(1);
  // On land only the local town is searched: a range of 31 reaches it, a range equal to its
  // distance of 30 does not.
  EXPECT_EQ(tm->GetNearestTown(VisVector_cl(0, 0, 0), 31.0f), local);
  EXPECT_EQ(tm->GetNearestTown(VisVector_cl(0, 0, 0), 30.0f), nullptr);
  GameManager::GetInstance()->SetLocation(0);
  // Back on the world map, the zone's town 5 away is found within the same range of 30.
  EXPECT_EQ(tm->GetNearestTown(VisVector_cl(0, 0, 0), 30.0f), world);
}

TEST_F(TownManagerTest, RandomTownsAndTownsByNation) {
  // Fixed random numbers make the draws repeat from run to run.
  MathTools::SetUseFixedRandom(true);
  WorldMap();
  // Nation -1 means any nation, as CollectTowns with -1 below returns every town.
  EXPECT_EQ(tm->GetRandomTown(-1), nullptr) << "a world without towns";
  EXPECT_EQ(tm->GetRandomTown(3), nullptr);
  TownEntity* only = MakeTown("Only", VisVector_cl(0, 0, 0), "scripts/Port.lua", "TownEntity", 3);
  // Initialize is run again after each new town, since towns made later are not in the world list.
  WorldMap();
  EXPECT_EQ(tm->GetRandomTown(-1), only);
  EXPECT_EQ(tm->GetRandomTown(3), only);
  EXPECT_EQ(tm->GetRandomTown(4), nullptr) << "a nation without towns gives up after its draws";

  TownEntity* second = MakeTown("Second", VisVector_cl(9, 0, 0), "scripts/Port.lua", "TownEntity", 4);
  WorldMap();
  MathTools::SetUseFixedRandom(false);
  EXPECT_EQ(tm->GetRandomTown(4), second);
  DynArray_cl<TownEntity*> all, fours;
  // With -1 both towns are collected; with 4 only the town of nation 4.
  tm->CollectTowns(&all, -1);
  tm->CollectTowns(&fours, 4);
  // A null output array must be accepted.
  tm->CollectTowns(nullptr, 4);
  EXPECT_EQ(all.GetValidSize(), 2u);
  ASSERT_EQ(fours.GetValidSize(), 1u);
  EXPECT_EQ(fours.Get(0), second);
}

TEST_F(TownManagerTest, TheNearestStrongholdCanBeLimitedToAccessibleOnes) {
  MakeTown("Port", VisVector_cl(1, 0, 0));
  TownEntity* closed = MakeTown("Closed", VisVector_cl(10, 0, 0), "scripts/Closed.lua", "StrongholdEntity");
  TownEntity* open = MakeTown("Open", VisVector_cl(5000, 0, 0), "scripts/Port.lua", "StrongholdEntity");
  WorldMap();
  const VisVector_cl origin(0, 0, 0);
  // Without the accessibility filter the closed stronghold 10 away wins; Port at 1 is closer but
  // is a plain TownEntity, not a stronghold.
  EXPECT_EQ(tm->GetNearestStronghold(origin, false), closed);
  // With the filter the open stronghold 5000 away is returned; no range limits this search.
  EXPECT_EQ(tm->GetNearestStronghold(origin, true), open);
  open->Remove();
  // The only accessible stronghold is marked removed and the other is closed, so none is found.
  EXPECT_EQ(tm->GetNearestStronghold(origin, true), nullptr);
}

// ---- entering and leaving --------------------------------------------------------------

TEST_F(TownManagerTest, WithoutASceneFileATownVisitChangesNothing) {
  MakeTown("Sceneless", VisVector_cl(0, 0, 0), "scripts/Sceneless.lua");
  // Fog of war is switched on first, so that the visits below can be seen to leave it alone.
  FogOfWarManager::GetInstance()->SetEnabled(true);
  // An unknown key, a town whose script names no scene, and an empty key.
  for (const char* key : {"Nowhere", "Sceneless", ""}) {
    // The caller's count of 7 is not taken when the visit fails: the count stays at its default of
    // 2.
    tm->LoadTown("", 0, key, 7);
    tm->LoadSeaScene(nullptr, 0, key);
    const TownInfo& info = tm->GetCurrentTownInfo();
    EXPECT_TRUE(info.name.IsEmpty()) << key;
    EXPECT_EQ(info.town, nullptr) << key;
    EXPECT_EQ(info.maxCollectables, 2) << key;
  }
  EXPECT_TRUE(FogOfWarManager::GetInstance()->IsEnabled());

  // A key naming an entity that is no town gives the scene's values but no town.
  Vision::Game.CreateEntity("BaseEntity", VisVector_cl(0, 0, 0))->SetEntityKey("Buoy");
  // A sea scene with its own file takes the key as its name and the given scene type even when no
  // town has that key.
  tm->LoadSeaScene("scenes\\sea\\Sea.vscene", 3, "Buoy");
  EXPECT_STREQ(tm->GetCurrentTownInfo().name.AsChar(), "Buoy");
  EXPECT_EQ(tm->GetCurrentTownInfo().sceneType, 3);
  EXPECT_EQ(tm->GetCurrentTownInfo().town, nullptr);
}

TEST_F(TownManagerTest, EnteringATownTakesItsValuesHarbourAndLocalTowns) {
  // The zone town carries id 9001.
  WriteTownsZone(m_dir, TownXml("Port", "0/0/0", "scripts/Port.lua", 9001));
  // The town scene's own entities.
  WriteScene(m_dir, "scenes/port/Port.vscene",
             kHarbourXml + TownXml("Gate", "5/5/0", "scripts/Sceneless.lua") +
                 TownXml("Market", "9/5/0", "scripts/Sceneless.lua"));
  WorldMap();
  TownEntity* port = FindTown("Port");
  ASSERT_NE(port, nullptr);

  // With an empty scene file the scene, its type and its count come from the town's script, here
  // scenes\port\Port.vscene, type 2 and 4.
  tm->LoadTown("", 0, "Port", 9);
  VisBaseEntity_cl* harbour = Vision::Game.SearchEntity("PlayerShip");
  ASSERT_NE(harbour, nullptr);
  TownEntity* gate = FindTown("Gate");
  TownEntity* market = FindTown("Market");
  ASSERT_NE(gate, nullptr);
  ASSERT_NE(market, nullptr);
  const TownInfo& info = tm->GetCurrentTownInfo();
  EXPECT_STREQ(info.name.AsChar(), "Port");
  EXPECT_EQ(info.sceneType, 2);
  EXPECT_EQ(info.maxCollectables, 4) << "the town's own count, not the caller's";
  EXPECT_EQ(info.town, port);
  EXPECT_TRUE(FogOfWarManager::GetInstance()->IsEnabled());
  // The harbour marker is hidden once the town is entered.
  EXPECT_EQ(harbour->GetVisibleBitmask(), 0u);
  EXPECT_TRUE(tm->GetHarbourPosition().IsEqual(VisVector_cl(40, 20, 0), 1e-4f));
  // The scene file lists Gate before Market; the local list holds them in reverse.
  EXPECT_EQ(tm->GetLocalTowns(), (std::vector<TownEntity*>{market, gate})) << "walked from the last entity";
  EXPECT_EQ(tm->GetPlayerShip(), nullptr) << "no player ship to moor";
  // Entering a port does not unlock the achievement that entering the colony unlocks.
  EXPECT_FALSE(AchievementManager::GetInstance()->IsUnlocked(19));

  // Leaving: "none" stored items, the town stream saved, the town forgotten, no fog.
  tm->ExitTown();
  // The port scene has no storage buildings, so the stored average is -1, the same value the
  // average test gives for no buildings.
  int stored = 0;
  ASSERT_TRUE(port->GetScriptValue("iCurrentItemsInBuilding", stored));
  EXPECT_EQ(stored, -1);
  EXPECT_NE(tm->FindTownStream("Port"), nullptr);
  EXPECT_TRUE(tm->GetLocalTowns().empty());
  // info is a reference to the manager's current town info, so it shows the values ExitTown reset.
  EXPECT_TRUE(info.name.IsEmpty());
  EXPECT_EQ(info.town, nullptr);
  EXPECT_EQ(info.sceneType, 0);
  EXPECT_EQ(info.maxCollectables, 2);
  EXPECT_FALSE(FogOfWarManager::GetInstance()->IsEnabled());
}

// Going ashore, the centre line drops what it still said at sea (the bosun's word to
// save before going ashore), so that it is not read in the town; the upper line keeps
// its notices, and the town's name follows them.
TEST_F(TownManagerTest, AshoreTheCentreLineDropsWhatItStillSaidAtSea) {
  WriteTownsZone(m_dir, TownXml("Port", "0/0/0", "scripts/Port.lua", 9001));
  WriteScene(m_dir, "scenes/port/Port.vscene", kHarbourXml);
  WorldMap();
  ScopedRadarGui screen;
  ASSERT_TRUE(screen.IsReady());
  GUIManager* gui = GUIManager::GetInstance();
  // Two notices on the centre line, the first still showing after the GUI update, and one on the
  // upper line.
  gui->ShowAdditionalMessage(CEGUI::String("Save before we go ashore"), 8.0f, 2.0f);
  gui->ShowAdditionalMessage(CEGUI::String("and more"), 8.0f, 2.0f);
  gui->ShowMessage(CEGUI::String("Land ho"), 5.0f, 2.0f);
  auto* messages = dynamic_cast<FrameInGameMessages*>(gui->FindWindowA(WT_INGAME_MESSAGES));
  ASSERT_NE(messages, nullptr);
  // Moves the queued messages onto their lines, so the centre line shows the first notice before
  // the town is entered.
  messages->OnBeforeGUIUpdate();
  ASSERT_NE(std::string(messages->GetCenterLine()->getText().c_str()).find("Save before"), std::string::npos);

  tm->LoadTown("", 0, "Port", 9);
  const std::string prefix = FrameInGameMessages::kPrefix;
  ASSERT_EQ(messages->GetCenterQueue().size(), 1u);
  // Only the prefix is left queued on the centre line, which itself shows nothing.
  EXPECT_EQ(std::string(messages->GetCenterQueue().front().text.c_str()), prefix) << "the banner's empty line";
  EXPECT_EQ(std::string(messages->GetCenterLine()->getText().c_str()), "");
  // The earlier upper notice comes first, followed by one more entry.
  ASSERT_EQ(messages->GetUpperQueue().size(), 2u);
  EXPECT_EQ(std::string(messages->GetUpperQueue().front().text.c_str()), prefix + "Land ho");
}

TEST_F(TownManagerTest, AColonyIsAnAchievementAndGivenSceneValuesAreKept) {
  WriteTownsZone(m_dir, TownXml("Colony", "0/0/0", "scripts/Colony.lua", 9001));
  // Both scenes are empty; entering only needs the files to load.
  WriteScene(m_dir, "scenes/colony/Colony.vscene", "");
  WriteScene(m_dir, "scenes/x/X.vscene", "");
  WorldMap();
  TownEntity* colony = FindTown("Colony");
  ASSERT_NE(colony, nullptr);
  // Type 6 comes from the colony's script; this visit unlocks the achievement and leaves fog off,
  // as the script has no bFogOfWar.
  tm->LoadTown("", 0, "Colony", 0);
  EXPECT_EQ(tm->GetCurrentTownInfo().sceneType, 6);
  EXPECT_EQ(tm->GetCurrentTownInfo().maxCollectables, 0) << "a script without the count gives 0";
  EXPECT_TRUE(AchievementManager::GetInstance()->IsUnlocked(19));
  EXPECT_FALSE(FogOfWarManager::GetInstance()->IsEnabled());

  // A scene file from the caller: its values stand, the town is looked up by key.
  tm->LoadTown("scenes\\x\\X.vscene", 1, "Colony", 5);
  EXPECT_EQ(tm->GetCurrentTownInfo().sceneType, 1);
  EXPECT_EQ(tm->GetCurrentTownInfo().maxCollectables, 5);
  EXPECT_EQ(tm->GetCurrentTownInfo().town, colony);
  // A key that names no entity still becomes the name, with no town behind it.
  tm->LoadSeaScene("scenes\\1\\1.vscene", 3, "Unknown");
  EXPECT_STREQ(tm->GetCurrentTownInfo().name.AsChar(), "Unknown");
  EXPECT_EQ(tm->GetCurrentTownInfo().town, nullptr);
  EXPECT_EQ(tm->GetCurrentTownInfo().maxCollectables, 5) << "a sea scene keeps the collectable count";
}

// ---- town streams ------------------------------------------------------------------------

TEST_F(TownManagerTest, ATownStreamIsKeptPerSceneAndAlwaysClosed) {
  LogCapture warnings;
  // An empty name saves no stream.
  tm->SaveState("");
  EXPECT_EQ(tm->GetTownStreamCount(), 0);
  tm->LoadState("Never");  // a town never visited keeps its scene's buildings
  tm->SaveState("Port");
  // Saving Port twice keeps a single stream for it, so three saves leave two streams.
  tm->SaveState("Port");
  tm->SaveState("Cove");
  EXPECT_EQ(tm->GetTownStreamCount(), 2);
  SerializableStream* port = tm->FindTownStream("Port");
  ASSERT_NE(port, nullptr);
  tm->LoadState("Port");
  EXPECT_FALSE(warnings.Contains("TownManager::LoadState"));
  // A reference count of 1 means only the manager holds the stream once the read has ended.
  EXPECT_EQ(port->GetMemoryStream()->GetRefCount(), 1) << "the reader is closed";

  // A damaged end tag: a warning, the stream still closed.
  std::vector<uint8_t>& bytes = port->GetMemoryStream()->GetBuffer();
  // The last byte belongs to the end tag.
  bytes[bytes.size() - 1] = 'X';
  tm->LoadState("Port");
  EXPECT_TRUE(warnings.Contains("TownManager::LoadState(Port)"));
  EXPECT_EQ(port->GetMemoryStream()->GetRefCount(), 1);
}

// ---- the world stream ------------------------------------------------------------------

class WorldStreamTest : public TownManagerTest {
 protected:
  // A saved record entity, a saved whole entity, an unsaved one and a camera.
  void BuildWorld() {
    // The rock is a StaticEntity, restored from a record; the barrel is a whole BaseEntity.
    // SetSave(1) marks both for the world stream.
    rock = Vision::Game.CreateEntity("StaticEntity", VisVector_cl(10, 20, 0));
    rock->SetEntityKey("Rock");
    rock->SetOrientation(45, 0, 0);
    static_cast<BaseEntity*>(rock)->SetSave(1);
    barrel = Vision::Game.CreateEntity("BaseEntity", VisVector_cl(-5, 3, 1));
    barrel->SetEntityKey("Barrel");
    static_cast<BaseEntity*>(barrel)->SetSave(1);
    // Not marked for saving, so not written to the world stream.
    Vision::Game.CreateEntity("BaseEntity", VisVector_cl(0, 0, 0))->SetEntityKey("Unsaved");
    // The camera is saved too, and the main camera is expected to ride it again after loading.
    Vision::Game.CreateEntity("CameraEntity_cl", VisVector_cl(1, 2, 3))->SetEntityKey("WorldCamera");
  }
  // What the world clearing does to the saved entities (ClearWorld empties the rest).
  static void ForgetSavedEntities() {
    // Removed and freed at once, so that the load below has to make these keys again rather than
    // find the old entities.
    for (const char* key : {"Rock", "Barrel", "WorldCamera"})
      if (VisBaseEntity_cl* e = Vision::Game.SearchEntity(key)) e->Remove();
    Vision::Game.FreeRemovedEntities();
  }
  static int LiveEntities() {
    int n = 0;
    // Counts live entities only: null slots and entities marked removed are left out.
    for (VisBaseEntity_cl* e : Vision::Game.GetEntities()) n += e && !e->IsMarkedRemoved();
    return n;
  }

  VisBaseEntity_cl* rock = nullptr;
  VisBaseEntity_cl* barrel = nullptr;
};

TEST_F(WorldStreamTest, TheWorldMapComesBackAsItWasLeft) {
  BuildWorld();
  // The timer is saved with the world and must come back after being set to 0.
  Vision::Timer.SetTime(42.5f);
  tm->SaveWorldState();
  ASSERT_NE(tm->GetWorldStream(), nullptr);
  ForgetSavedEntities();
  Vision::Timer.SetTime(0.0f);

  tm->LoadWorldState();
  EXPECT_FLOAT_EQ(Vision::Timer.GetTime(), 42.5f);
  VisBaseEntity_cl* newRock = Vision::Game.SearchEntity("Rock");
  ASSERT_NE(newRock, nullptr);
  EXPECT_TRUE(newRock->IsOfType(StaticEntity::GetClassTypeId()));
  EXPECT_TRUE(newRock->GetPosition().IsEqual(VisVector_cl(10, 20, 0), 1e-4f));
  // The orientation's x component carries the 45 degrees given at creation.
  EXPECT_NEAR(newRock->GetOrientation().x, 45.0f, 1e-3f);
  VisBaseEntity_cl* newBarrel = Vision::Game.SearchEntity("Barrel");
  ASSERT_NE(newBarrel, nullptr);
  EXPECT_TRUE(newBarrel->GetPosition().IsEqual(VisVector_cl(-5, 3, 1), 1e-4f));
  EXPECT_EQ(static_cast<BaseEntity*>(newBarrel)->GetSave(), 1);
  VisBaseEntity_cl* camera = Vision::Game.SearchEntity("WorldCamera");
  ASSERT_NE(camera, nullptr);
  EXPECT_TRUE(camera->IsOfType(CameraEntity_cl::GetClassTypeId()));
  EXPECT_EQ(Vision::Camera.GetAttachedEntity(), camera) << "the main camera rides the saved camera again";
  EXPECT_EQ(tm->GetWorldStream()->GetMemoryStream()->GetRefCount(), 1) << "the reader is closed";

  // Not part of the world stream: the world towns and the unsaved entity.
  VisEntityCollection_cl unsaved;
  // The search with a collection counts entities keyed Unsaved: exactly one, as the stream never
  // held it.
  EXPECT_EQ(Vision::Game.SearchEntity("Unsaved", unsaved), 1);
}

// The world state drops a model path's leading slash even before a backslash; only a
// path that starts with two backslashes keeps both.
TEST_F(WorldStreamTest, TheWorldStateKeepsALeadingSeparatorOnlyForTwoBackslashes) {
  BuildWorld();
  // In C++ this is the path /\Models\rock.model, and \\share\barrel.model below; the stream must
  // hold \Models\rock.model without the slash, and the barrel's name with both backslashes.
  static_cast<BaseEntity*>(rock)->SetMesh("/\\Models\\rock.model");  // no such file: the name stays
  static_cast<BaseEntity*>(barrel)->SetMesh("\\\\share\\barrel.model");
  tm->SaveWorldState();
  // As the stream holds them (a name that leaves the data folders, as the barrel's
  // does, is refused when read back, as a save's is).
  const std::vector<uint8_t>& bytes = tm->GetWorldStream()->GetMemoryStream()->GetBuffer();
  // The bytes turned into a string so the names can be searched for.
  const std::string stream(bytes.begin(), bytes.end());
  EXPECT_NE(stream.find("\\Models\\rock.model"), std::string::npos);
  EXPECT_EQ(stream.find("/\\Models\\rock.model"), std::string::npos);
  EXPECT_NE(stream.find("\\\\share\\barrel.model"), std::string::npos);
}

TEST_F(WorldStreamTest, ADamagedWorldStreamLeavesTheSceneAsItsFileBuiltIt) {
  BuildWorld();
  Vision::Timer.SetTime(42.5f);
  tm->SaveWorldState();
  Vision::Timer.SetTime(7.0f);
  std::vector<uint8_t>& bytes = tm->GetWorldStream()->GetMemoryStream()->GetBuffer();
  // The second to last byte, inside the end of the stream.
  bytes[bytes.size() - 2] = 'X';
  const int before = LiveEntities();

  LogCapture warnings;
  tm->LoadWorldState();
  EXPECT_TRUE(warnings.Contains("TownManager::LoadWorldState()"));
  EXPECT_EQ(LiveEntities(), before) << "nothing read from the stream stays";
  EXPECT_EQ(Vision::Game.SearchEntity("Rock"), rock);
  EXPECT_EQ(Vision::Game.SearchEntity("Barrel"), barrel);
  // The timer stays at 7 rather than the saved 42.5, so a damaged stream sets no time.
  EXPECT_FLOAT_EQ(Vision::Timer.GetTime(), 7.0f);
  EXPECT_EQ(tm->GetWorldStream()->GetMemoryStream()->GetRefCount(), 1) << "the reader is closed";

  // A stream never written reads nothing.
  tm->Reset();
  // After Reset the world stream holds nothing, and loading adds no entities.
  tm->LoadWorldState();
  EXPECT_EQ(LiveEntities(), before);
}

// ---- random collectables -----------------------------------------------------------------

TEST_F(TownManagerTest, RandomCollectablesComeFromTheGameScriptBySceneTypeAndQuality) {
  tm->GetCurrentTownInfo().maxCollectables = 60;
  tm->GetCurrentTownInfo().sceneType = 3;
  // With no game script nothing is spawned and nothing fails.
  tm->SpawnRandomCollectables();  // no game script: nothing

  Write("scripts/Coin.lua", "");
  // The script counts its calls and any with a scene type other than 3 or a quality outside 1 to
  // 3, and for quality 3 gives an empty name.
  const std::string text =
      "calls, empty, wrongType, badQuality = 0, 0, 0, 0\n"
      "function GetRandomLandCollectableScript(sceneType, quality)\n"
      "  calls = calls + 1\n"
      "  if sceneType ~= 3 then wrongType = wrongType + 1 end\n"
      "  if quality < 1 or quality > 3 then badQuality = badQuality + 1 end\n"
      "  if quality == 3 then empty = empty + 1 return '' end\n"
      "  return 'scripts/Coin.lua'\n"
      "end\n";
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  IVScriptInstance* game = scripts->CreateScriptInstanceFromText("GameScript.lua", text.c_str(), text.size());
  ASSERT_NE(game, nullptr);
  // The manager asks this script for each collectable's script name.
  scripts->SetGameScript(game);
  tm->SpawnRandomCollectables();
  int calls = 0, empty = 0, wrongType = 0, badQuality = 0;
  ASSERT_TRUE(game->GetGlobal("calls", calls));
  game->GetGlobal("empty", empty);
  game->GetGlobal("wrongType", wrongType);
  game->GetGlobal("badQuality", badQuality);
  int made = 0;
  // Counts the live collectables the spawn made.
  for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
    made += e && !e->IsMarkedRemoved() && e->IsOfType(CollectableEntity::GetClassTypeId());
  scripts->SetGameScript(nullptr);
  EXPECT_GT(calls, 0);
  // With 60 slots, fewer than 60 calls shows that some slots are skipped without calling the
  // script.
  EXPECT_LT(calls, 60) << "about three slots in ten stay empty";
  EXPECT_EQ(wrongType, 0);
  EXPECT_EQ(badQuality, 0);
  // Each call that gave a script name made one collectable; each empty name made none.
  EXPECT_EQ(made, calls - empty) << "an empty script name skips the slot";
}

// ---- the save-game block -------------------------------------------------------------

TEST_F(TownManagerTest, TheBlockKeepsTownStreamsAndWorldTowns) {
  TownEntity* port = MakeTown("Port", VisVector_cl(3, 4, 0));
  // Nation 2, checked on the town read back.
  port->SetNation(2);
  WorldMap();
  tm->SaveState("Port");
  tm->SaveState("Cove");
  // The whole block is written through operator<<.
  const Bytes bytes = archive_test::SaveBytes([&](VArchive& ar) { ar << *tm; });
  tm->Reset();
  // Reset and DeInitialize leave neither streams nor towns, so everything seen after the read
  // comes from the block.
  tm->DeInitialize();

  ASSERT_TRUE(archive_test::LoadBytes(bytes, [&](VArchive& ar) { ar >> *tm; }));
  EXPECT_EQ(tm->GetTownStreamCount(), 2);
  ASSERT_NE(tm->FindTownStream("Cove"), nullptr);
  EXPECT_GT(tm->FindTownStream("Cove")->GetMemoryStream()->GetSize(), 0);
  ASSERT_EQ(tm->GetWorldTowns().size(), 1u);
  TownEntity* read = tm->GetWorldTowns()[0];
  // The town read back is a new entity, yet keeps its nation and stays a world town.
  EXPECT_NE(read, port) << "a first reference makes the town anew";
  EXPECT_EQ(read->GetNation(), 2);
  EXPECT_EQ(read->IsWorldLevelTown(), 1);
}

TEST_F(TownManagerTest, OlderBlocksCarryLessAndADamagedBlockChangesNothing) {
  MakeTown("Port", VisVector_cl(0, 0, 0));
  WorldMap();
  tm->SaveState("Port");
  // A version 1 block holds only the header and the end tag.
  const Bytes v1 = ByteWriter().Str("ARCH").U8(1).Str("EOA");
  ASSERT_TRUE(archive_test::LoadBytes(v1, [&](VArchive& ar) { EXPECT_TRUE(tm->SerializeX(ar)); }));
  // The stream saved before is still there, and the world towns are kept.
  EXPECT_EQ(tm->GetTownStreamCount(), 1) << "version 1 holds no streams";
  EXPECT_EQ(tm->GetWorldTowns().size(), 1u);

  // A version 2 block holds a stream count of 0, which replaces the existing streams, but no
  // towns.
  const Bytes v2 = ByteWriter().Str("ARCH").U8(2).U32(0).Str("EOA");
  ASSERT_TRUE(archive_test::LoadBytes(v2, [&](VArchive& ar) { EXPECT_TRUE(tm->SerializeX(ar)); }));
  EXPECT_EQ(tm->GetTownStreamCount(), 0) << "version 2 rebuilds the streams";
  EXPECT_EQ(tm->GetWorldTowns().size(), 1u) << "but holds no towns";

  // A null reference among the towns is left out rather than searched later.
  const Bytes nullTown = ByteWriter().Str("ARCH").U8(3).U32(0).I32(1).I32(-1).Str("EOA");
  ASSERT_TRUE(archive_test::LoadBytes(nullTown, [&](VArchive& ar) { EXPECT_TRUE(tm->SerializeX(ar)); }));
  EXPECT_TRUE(tm->GetWorldTowns().empty());
  // The world towns are filled again, so the damaged blocks below have something to keep.
  WorldMap();

  tm->SaveState("Port");
  // A wrong end tag, a stream count of 100000 with no data behind it, and an unknown version 4.
  const Bytes damaged[] = {
      ByteWriter().Str("ARCH").U8(3).U32(0).I32(0).Str("EOB"),
      ByteWriter().Str("ARCH").U8(3).U32(100000).Get(),
      ByteWriter().Str("ARCH").U8(4).Get(),
  };
  for (const Bytes& block : damaged) {
    archive_test::ReadArchive ar(block);
    // Each damaged block is refused, and neither the single stream nor the single world town
    // changes.
    EXPECT_FALSE(tm->SerializeX(*ar));
    EXPECT_EQ(tm->GetTownStreamCount(), 1);
    EXPECT_EQ(tm->GetWorldTowns().size(), 1u);
  }
}

// ---- ships around a town visit ----------------------------------------------------------

class TownShipsTest : public ShipTestWorld {
 protected:
  // All entities go first, ships and towns among them, before the managers are cleaned.
  void TearDown() override {
    Vision::Game.RemoveAllEntities();
    TownManager::CleanInstance();
    FogOfWarManager::CleanInstance();
    AchievementManager::CleanInstance();
    TutorialManager::CleanInstance();
    GUIManager::CleanInstance();
    ShipTestWorld::TearDown();
  }
};

TEST_F(TownShipsTest, ThePlayersShipWaitsAtTheHarbourWhileHeIsAshore) {
  TownManager* tm = TownManager::GetInstance();
  ShipStats stats;
  stats.SetScript(kSloopScript);
  // No town has been entered, so there is no harbour to moor at.
  tm->SetPlayerShip(&stats);
  EXPECT_EQ(tm->GetPlayerShip(), nullptr) << "no harbour yet";

  WriteScene(m_dir, "scenes/port/Port.vscene", kHarbourXml);
  tm->LoadTown("scenes\\port\\Port.vscene", 2, "Port", 0);
  // Null stats moor no ship.
  tm->SetPlayerShip(nullptr);
  EXPECT_EQ(tm->GetPlayerShip(), nullptr);
  tm->SetPlayerShip(&stats);
  ShipEntity* first = tm->GetPlayerShip();
  ASSERT_NE(first, nullptr);
  // The moored ship is placed at the harbour marker, turned as the marker is, with nation 0, and
  // is not marked for saving.
  EXPECT_STREQ(first->GetEntityKey(), "PlayerShipEntity");
  EXPECT_TRUE(first->GetPosition().IsEqual(VisVector_cl(40, 20, 0), 1e-3f));
  EXPECT_NEAR(first->GetOrientation().x, 90.0f, 1e-3f);
  EXPECT_EQ(first->GetNation(), 0);
  EXPECT_EQ(first->GetSave(), 0);

  // A second call replaces the moored ship: the first is marked removed.
  tm->SetPlayerShip(&stats);
  EXPECT_TRUE(first->IsMarkedRemoved()) << "one moored ship at a time";
  ShipEntity* second = tm->GetPlayerShip();
  ASSERT_NE(second, nullptr);
  // Leaving the town removes the moored ship too.
  tm->ExitTown();
  EXPECT_EQ(tm->GetPlayerShip(), nullptr);
  EXPECT_TRUE(second->IsMarkedRemoved());
}

TEST_F(TownShipsTest, LeavingTheWorldMapKeepsShipsInTheirRecordsNotInTheStream) {
  // Location 0 is the world map.
  GameManager::GetInstance()->SetLocation(0);
  ShipEntity* hero = MakeSloop("Hero", 1, VisVector_cl(100, 50, 0), 30.0f, true);
  ASSERT_NE(hero, nullptr);
  ASSERT_NE(hero->GetStats(), nullptr);
  // The hero's stats are marked as the player's ship, which decides whose location becomes the
  // town's name.
  hero->GetStats()->SetPlayerShip(true);
  ShipEntity* other = MakeSloop("Other", 2, VisVector_cl(-70, 10, 0));
  ASSERT_NE(other, nullptr);
  // Full sails are set so that the save can be seen to furl them.
  Vision::Game.SendMsg(hero, VIS_MSG_USER_SHIP_FULLSAILS);
  TownManager* tm = TownManager::GetInstance();
  // The current town's name, which the player's ship records as its location.
  tm->GetCurrentTownInfo().name = "Port";

  // Saving the world writes each ship's position and component stream into its stats rather than
  // into the world stream.
  tm->SaveWorldState();
  for (ShipEntity* ship : {hero, other}) {
    EXPECT_TRUE(ship->GetStats()->GetSavedPosition().IsEqual(ship->GetPosition(), 1e-3f)) << ship->GetEntityKey();
    EXPECT_NE(ship->GetStats()->GetComponentStream(), nullptr) << ship->GetEntityKey();
  }
  EXPECT_STREQ(hero->GetStats()->GetLocation().AsChar(), "Port") << "the player's ship lies at the town";
  EXPECT_STREQ(other->GetStats()->GetLocation().AsChar(), "");
  ShipMovementComponent* movement = hero->Components<ShipMovementComponent>();
  ASSERT_NE(movement, nullptr);
  // With sails furled, speed with the current sails equals the speed with none.
  EXPECT_FLOAT_EQ(movement->GetSpeedWithCurrentSails(), movement->GetSpeedNoSails()) << "sails furled";
  EXPECT_NEAR(movement->GetCurrentHeading(), hero->GetOrientation().x, 1e-3f);

  auto ships = [] {
    int n = 0;
    for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
      n += e && !e->IsMarkedRemoved() && e->IsOfType(ShipEntity::GetClassTypeId());
    return n;
  };
  const int before = ships();
  // Loading the world clears it, and its stream brings back no ship.
  tm->LoadWorldState();
  EXPECT_EQ(ships(), 0) << "the world is cleared and its stream holds no ship";
  // As the return to the world map does: the player's ships, then the others.
  GameSessionManager* session = GameSessionManager::GetInstance();
  const std::vector<ShipStats*>& own = session->GetPlayer()->GetPlayerShips();
  // The player's own ships first, then the others, each from its stats record.
  session->SpawnShips(own);
  session->SpawnShips(session->GetNPCShips());
  EXPECT_EQ(ships(), before) << "ships come back from their records, not from the world stream";
}

// ---- buildings ---------------------------------------------------------------------------

std::string BuildingXml(const char* key, bool storage, bool destructable = true) {
  // Every building is placed at 10/10/0; the key is the only difference.
  std::string xml = std::string("<entity class=\"BuildingBaseEntity\" key=\"") + key + "\" position=\"10/10/0\">\n";
  // The storage first: the destructible component puts its barrel into it.
  if (storage) xml += "  <component class=\"StorageComponentProto\"/>\n";
  if (destructable) xml += "  <component class=\"DestructableBuildingComponent\"/>\n";
  return xml + "</entity>\n";
}
BuildingBaseEntity* FindBuilding(const char* key) {
  VisBaseEntity_cl* e = Vision::Game.SearchEntity(key);
  return e && e->IsOfType(BuildingBaseEntity::GetClassTypeId()) ? static_cast<BuildingBaseEntity*>(e) : nullptr;
}
// Counts live buildings only, as LiveEntities does for every entity.
int BuildingCount() {
  int n = 0;
  for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
    n += e && !e->IsMarkedRemoved() && e->IsOfType(BuildingBaseEntity::GetClassTypeId());
  return n;
}
// These give the component of that class on the building; the tests use them on buildings built
// with it.
StorageComponentProto* StorageOf(BuildingBaseEntity* b) { return b->Components<StorageComponentProto>(); }
DestructableBuildingComponent* HitPointsOf(BuildingBaseEntity* b) { return b->Components<DestructableBuildingComponent>(); }

TEST_F(TownManagerTest, ATownLeftAndEnteredAgainGetsItsBuildingsBackAndRefillsTheirStorages) {
  // Haven refills one barrel interval per 60 seconds and allows at most 4 items per building.
  Write("scripts/Haven.lua",
        "sSceneFile = 'scenes\\\\haven\\\\Haven.vscene'\niSceneType = 2\n"
        "fMoneyBarrelBornInterval = 60\niMaxItemsInBuilding = 4\n");
  WriteTownsZone(m_dir, TownXml("Haven", "0/0/0", "scripts/Haven.lua", 9001));
  // Tavern and Mill have storage and hit points, Shed only hit points, Hut only storage.
  WriteScene(m_dir, "scenes/haven/Haven.vscene",
             BuildingXml("Tavern", true) + BuildingXml("Mill", true) + BuildingXml("Shed", false) +
                 BuildingXml("Hut", true, false));
  WorldMap();
  TownEntity* haven = FindTown("Haven");
  ASSERT_NE(haven, nullptr);
  tm->LoadTown("", 0, "Haven", 0);
  ASSERT_EQ(BuildingCount(), 4);
  BuildingBaseEntity* tavern = FindBuilding("Tavern");
  ASSERT_NE(tavern, nullptr);
  // The one item is the barrel the destructible component put into the storage.
  ASSERT_EQ(StorageOf(tavern)->GetCollectableCount(), 1u) << "the scene's barrel";
  // Five drop items added to the scene's barrel make 6.
  for (int i = 0; i < 5; ++i) HitPointsOf(tavern)->AddDropItem();
  StorageOf(FindBuilding("Mill"))->ClearCollectables();
  HitPointsOf(FindBuilding("Mill"))->SetHitPoints(40);
  // Zero hit points makes the shed a ruin.
  HitPointsOf(FindBuilding("Shed"))->SetHitPoints(0);
  // Not a storage building of the town: it has no hit points.
  for (int i = 0; i < 9; ++i) StorageOf(FindBuilding("Hut"))->AddCollectable(new CollectableEntityTemplate());

  tm->ExitTown();
  // Tavern 6, Mill 0 and the ruined Shed 0 give 6 over three buildings, 2; the Hut's 9 items are
  // left out, as it has no hit points.
  int average = 0;
  ASSERT_TRUE(haven->GetScriptValue("iCurrentItemsInBuilding", average));
  EXPECT_EQ(average, 2) << "6 items, none and a ruin (whose barrel storage its hit points made)";

  // Entering again loads the saved buildings in place of the ones in the scene file.
  tm->LoadTown("", 0, "Haven", 0);
  EXPECT_EQ(BuildingCount(), 4) << "the saved buildings in place of the scene's";
  tavern = FindBuilding("Tavern");
  BuildingBaseEntity* mill = FindBuilding("Mill");
  BuildingBaseEntity* shed = FindBuilding("Shed");
  ASSERT_TRUE(tavern && mill && shed);
  EXPECT_EQ(StorageOf(tavern)->GetCollectableCount(), 6u) << "no new barrel for a restored building";
  EXPECT_EQ(StorageOf(mill)->GetCollectableCount(), 0u);
  EXPECT_EQ(HitPointsOf(mill)->GetHitPoints(), 40);
  EXPECT_EQ(StorageOf(FindBuilding("Hut"))->GetCollectableCount(), 9u);
  EXPECT_FALSE(shed->IsAlive());

  // Refilled up to the average, and only below the town's maximum; the ruin gets none.
  // The log line counts what the storehouses gained.
  LogCapture log;
  // 120 seconds since the last visit, with the interval of 60 and the maximum of 4, give the
  // amount 2 in the log; the Mill goes from 0 to 2, while the Tavern's 6 is above the maximum and
  // stays.
  tm->InitBuildings(120.0f);
  EXPECT_EQ(StorageOf(tavern)->GetCollectableCount(), 6u);
  EXPECT_EQ(StorageOf(mill)->GetCollectableCount(), 2u);
  EXPECT_EQ(StorageOf(shed)->GetCollectableCount(), 0u);
  EXPECT_EQ(log.Matching("InitBuildings()"),
            std::vector<std::string>{
                "TownManager::InitBuildings() fTimeSinceLastVisit 120 Interval 60 Max 4 => Amount 2"});
  // Respawning brings the ruin back with full hit points and visible.
  tm->RespawnBuildings();
  EXPECT_TRUE(shed->IsAlive());
  EXPECT_EQ(HitPointsOf(shed)->GetHitPoints(), HitPointsOf(shed)->GetHitPointsMax());
  EXPECT_NE(shed->GetVisibleBitmask(), 0u);
}

TEST_F(TownManagerTest, TheStorageAverageCountsRuinsAsEmptyAndIsCappedAtFive) {
  TownEntity* town = MakeTown("Port", VisVector_cl(0, 0, 0));
  // An empty list gives -1; 7 items are capped at 5; 4 items and a ruin give 4 over 2, so 2; 3, 2
  // and 2 give 7 over 3, which integer division makes 2.
  const struct {
    std::vector<int> items;  // per storage building; negative: a ruin
    int average;
  } cases[] = {{{}, -1}, {{7}, 5}, {{4, -1}, 2}, {{3, 2, 2}, 2}};
  for (const auto& c : cases) {
    // ExitTown forgets the current town, so it is set again for each case.
    tm->SetCurrentTown(town);
    for (int items : c.items) {
      auto* b = static_cast<BuildingBaseEntity*>(Vision::Game.CreateEntity("BuildingBaseEntity", VisVector_cl(0, 0, 0)));
      auto* storage = new StorageComponentProto();
      ASSERT_TRUE(b->AddComponent(storage));
      auto* hp = new DestructableBuildingComponent();
      // With no drop items the storage holds only what the loop below adds.
      hp->SetDropItems(0);
      ASSERT_TRUE(b->AddComponent(hp));
      // A ruin gets 3 items, and still counts as 0 in the average.
      for (int i = 0; i < (items < 0 ? 3 : items); ++i) storage->AddCollectable(new CollectableEntityTemplate());
      if (items < 0) hp->SetHitPoints(0);
    }
    tm->ExitTown();
    int average = 0;
    ASSERT_TRUE(town->GetScriptValue("iCurrentItemsInBuilding", average));
    EXPECT_EQ(average, c.average) << c.items.size() << " buildings";
    // The buildings of one case are removed and freed before the next.
    for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
      if (e && e->IsOfType(BuildingBaseEntity::GetClassTypeId())) e->Remove();
    Vision::Game.FreeRemovedEntities();
  }
}

// The town's counts come from its script, which a save restores as it was written:
// whatever they hold, going ashore adds a handful of barrels and random finds at most.
// (Cases that a missing bound fails come before the int limits, which it would hang on.)
TEST_F(TownManagerTest, ATownsSavedCountsAreBoundedWhereTheyAreRead) {
  TownEntity* town = MakeTown("Port", VisVector_cl(0, 0, 0));
  // One building with both storage and hit points.
  auto* b = static_cast<BuildingBaseEntity*>(Vision::Game.CreateEntity("BuildingBaseEntity", VisVector_cl(0, 0, 0)));
  ASSERT_TRUE(b->AddComponent(new StorageComponentProto()));
  ASSERT_TRUE(b->AddComponent(new DestructableBuildingComponent()));
  tm->SetCurrentTown(town);
  // The interval is set so that the counts below are what varies.
  town->SetScriptValue("fMoneyBarrelBornInterval", 60.0f);
  const struct {
    int maxItems, currentItems, stored;
  } storehouse[] = {
      {4, 1000, 4},       {25, 25, 20},     {INT_MAX, 3, 3}, {INT_MAX, INT_MAX, 20}, {4, INT_MAX, 4},
      {INT_MIN, INT_MAX, 0}, {4, INT_MIN, 0}, {-1, -1, 0},     {0, 5, 0},
  };
  for (const auto& c : storehouse) {
    SCOPED_TRACE(testing::Message() << "max " << c.maxItems << ", current " << c.currentItems);
    // The storage is emptied so each row starts from zero.
    StorageOf(b)->ClearCollectables();
    town->SetScriptValue("iMaxItemsInBuilding", c.maxItems);
    town->SetScriptValue("iCurrentItemsInBuilding", c.currentItems);
    tm->InitBuildings(120.0f);
    ASSERT_EQ(StorageOf(b)->GetCollectableCount(), (size_t)c.stored);
  }

  // The script counts its calls and gives an empty name each time, so nothing is spawned and only
  // the number of slots tried is measured.
  const std::string text =
      "calls = 0\n"
      "function GetRandomLandCollectableScript(sceneType, quality) calls = calls + 1 return '' end\n";
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  IVScriptInstance* game = scripts->CreateScriptInstanceFromText("GameScript.lua", text.c_str(), text.size());
  ASSERT_NE(game, nullptr);
  scripts->SetGameScript(game);
  const struct {
    int maxCollectables;
    int mostCalls;
  } finds[] = {{1000, 20}, {INT_MAX, 20}, {3, 3}, {INT_MIN, 0}, {-1, 0}};
  for (const auto& c : finds) {
    SCOPED_TRACE(c.maxCollectables);
    // The counter is set back before each row.
    game->SetGlobal("calls", 0);
    tm->GetCurrentTownInfo().maxCollectables = c.maxCollectables;
    tm->SpawnRandomCollectables();
    int calls = -1;
    game->GetGlobal("calls", calls);
    ASSERT_LE(calls, c.mostCalls);
    ASSERT_GE(calls, 0);
  }
  scripts->SetGameScript(nullptr);
}

TEST_F(TownManagerTest, ADamagedTownStreamLeavesTheScenesBuildingsStanding) {
  // Two buildings with hit points and no storage.
  for (const char* key : {"Tavern", "Mill"}) {
    auto* b = static_cast<BuildingBaseEntity*>(Vision::Game.CreateEntity("BuildingBaseEntity", VisVector_cl(0, 0, 0)));
    b->SetEntityKey(key);
    ASSERT_TRUE(b->AddComponent(new DestructableBuildingComponent()));
  }
  // The scene's buildings are written to a stream named Cove.
  tm->SaveState("Cove");
  // A copy of the undamaged bytes, so each damage below starts from the whole stream.
  const std::vector<uint8_t> whole = tm->FindTownStream("Cove")->GetMemoryStream()->GetBuffer();
  BuildingBaseEntity* tavern = FindBuilding("Tavern");
  BuildingBaseEntity* mill = FindBuilding("Mill");

  struct Damage {
    const char* what;
    void (*apply)(std::vector<uint8_t>&);
  } damages[] = {
      {"end tag", [](std::vector<uint8_t>& b) { b[b.size() - 1] = 'X'; }},
      {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 12); }},
      // "ARCH" (4 + 4 bytes) and the version, then the count.
      {"count beyond the stream", [](std::vector<uint8_t>& b) { b[12 + 3] = 0x40; }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    std::vector<uint8_t>& bytes = tm->FindTownStream("Cove")->GetMemoryStream()->GetBuffer();
    // The stream's buffer is put back whole before each damage is applied.
    bytes = whole;
    damage.apply(bytes);
    LogCapture warnings;
    tm->LoadState("Cove");
    EXPECT_TRUE(warnings.Contains("TownManager::LoadState(Cove)"));
    // The buildings read so far are not kept: the same two scene buildings, the same entities,
    // still stand.
    EXPECT_EQ(BuildingCount(), 2);
    EXPECT_EQ(FindBuilding("Tavern"), tavern);
    EXPECT_EQ(FindBuilding("Mill"), mill);
  }
  // With the whole stream back, loading replaces the scene's buildings with new ones made from the
  // stream.
  tm->FindTownStream("Cove")->GetMemoryStream()->GetBuffer() = whole;
  tm->LoadState("Cove");
  EXPECT_EQ(BuildingCount(), 2);
  EXPECT_NE(FindBuilding("Tavern"), nullptr);
  EXPECT_NE(FindBuilding("Tavern"), tavern) << "made again from the stream";
}

}  // namespace
