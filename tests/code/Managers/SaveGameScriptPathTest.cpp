// Script names in a save game, and the towns' scenes (values of their scripts), name
// files under the data folders: every field of the save that carries one, given a
// foreign name, fails the load with one refusal and leaves the running game as it was.
#include "SaveGameCampaignFixture.h"

#include "components/AIShipComponent.h"
#include "components/BuildableBuildingComponent.h"
#include "components/DamageTextureComponent.h"
#include "components/SpawnerBaseComponent.h"
#include "components/SpeechComponent.h"
#include "entities/BuildingBaseEntity.h"
#include "entities/ClothEntity.h"
#include "entities/CollectableEntity.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/HeroStats.h"
#include "entities/Nation.h"
#include "entities/PlayerStats.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/SoldierEntityTemplate.h"
#include "entities/SoldierStats.h"
#include "entities/TownEntity.h"
#include "entities/UnitEntity.h"
#include "entities/UnitEntityTemplate.h"
#include "entities/UpgradeEntity.h"
#include "entities/UpgradeEntityTemplate.h"
#include "Missions/BaseMissionProto.h"
#include "support/ForeignFiles.h"
#include "gui/FrameInGameMessages.h"

#include <algorithm>
#include <functional>
#include <map>

namespace {

using Bytes = SaveGameCampaignTest::Bytes;

// Foreign names of every kind; a carrier's name is replaced by one of the same length.
const char* const kForeign[] = {"/tmp/e", "\\tmp\\e", "C:\\e", "c:/e", "\\\\host\\s\\e", "..\\..\\e", "a/../../e"};

std::string Foreign(int kind, size_t length) {
  std::string name = kForeign[kind % (int)std::size(kForeign)];
  return name + std::string(length - name.size() - 4, 'x') + ".lua";
}

struct Carrier {
  const char* field;
  const char* from;  // the reader the refusal names
  // Sets a probe name into the running game; none: the field keeps the bundled
  // first story mission's script, whose nth place in the save is rewritten.
  std::function<void(const VString& probe)> plant;
  int nth = 0;
  int kind = -1;  // of the foreign name (kForeign); by the row's place when -1
  const char* copyOf = nullptr;  // the bundled file the probe copies; none: a small script
};

// The nth world town of the plain town class.
TownEntity* WorldTown(int nth) {
  for (TownEntity* town : TownManager::GetInstance()->GetWorldTowns())
    if (town->GetTypeId() == TownEntity::GetClassTypeId() && nth-- == 0) return town;
  ADD_FAILURE() << "too few towns";
  return TownManager::GetInstance()->GetWorldTowns().front();
}

template <class T>
T* SavedEntity(const char* className, float x, const std::string& params = "") {
  auto* e = static_cast<BaseEntity*>(
      Vision::Game.CreateEntity(className, VisVector_cl(x, 40.0f, 0.0f), nullptr, params.c_str()));
  EXPECT_NE(e, nullptr) << className;
  if (e) e->SetSave(1);
  return static_cast<T*>(e);
}

std::vector<Carrier> Carriers() {
  GameSessionManager* session = GameSessionManager::GetInstance();
  return {
      // The story mission's row, its ongoing row, and the script instance of its object.
      {"mission row", "MissionData", nullptr},
      {"ongoing mission row", "MissionData", nullptr, 1},
      {"ongoing mission's script instance", "<savegame>", nullptr, 2},
      {"nation ship script", "Nation", [](const VString& probe) { GameManager::GetInstance()->GetNation(1)->AddShipScript(probe); }},
      {"town script", "TownEntity", [](const VString& probe) {
         TownManager::GetInstance()->GetWorldTowns().front()->SetVariable("m_sTownScript", probe.AsChar());
       }},
      {"town ship script", "TownEntity", [](const VString& probe) {
         TownManager::GetInstance()->GetWorldTowns().front()->AddShipScript(probe);
       }},
      {"ship record", "ShipStats", [session](const VString& probe) { session->GetPlayerControlledShip()->SetScript(probe.AsChar()); }},
      {"upgrade template", "UpgradeEntityTemplate", [session](const VString& probe) {
         auto* upgrade = new UpgradeEntityTemplate();
         upgrade->m_sUpgradeScriptFile = probe;
         session->GetPlayerControlledShip()->AddUpgrade(upgrade);
       }},
      {"unit template", "UnitEntityTemplate", [session](const VString& probe) {
         HeroStats* hero = session->AddHeroById(5, VisVector_cl(0, 0, 0));
         ASSERT_NE(hero, nullptr);
         hero->GetCharacterTemplate()->m_sSoldierScriptFile = probe;
       }},
      {"unit template parameters", "UnitEntityTemplate", [session](const VString& probe) {
         ASSERT_GT(session->GetHeroCount(), 0);
         HeroStats* hero = session->GetHero(session->GetHeroCount() - 1);
         hero->GetCharacterTemplate()->m_sClassName = "UnitEntity";
         hero->GetCharacterTemplate()->m_sEntityParams = VString("m_sUnitScript=\"") + probe + "\"";
       }},
      {"collectable template", "CollectableEntityTemplate", [session](const VString& probe) {
         auto* item = new CollectableEntityTemplate();
         item->m_sCollectableScriptFile = probe;
         item->m_sKey = "Probe";
         session->AddCollectable(item);
       }},
      // The item's script instance comes first, as the entity's part of the save.
      {"collectable and its script instance", "<savegame>", [](const VString& probe) {
         auto* item = SavedEntity<CollectableEntity>("CollectableEntity", 40.0f);
         item->SetCollectableScriptFile(probe.AsChar());
         item->InitCollectableItem();
       }},
      {"upgrade", "UpgradeEntity", [](const VString& probe) {
         SavedEntity<UpgradeEntity>("UpgradeEntity", 50.0f)->m_sUpgradeScriptFile = probe;
       }},
      {"unit's soldier script", "UnitEntity", [](const VString& probe) {
         SavedEntity<UnitEntity>("UnitEntity", 60.0f)->SetSoldierScriptFile(probe.AsChar());
       }},
      // A unit made with its script runs it: the script instance is saved before the unit's field.
      {"unit's own script", "UnitEntity", [](const VString& probe) {
         SavedEntity<UnitEntity>("UnitEntity", 70.0f, std::string("m_sUnitScript=\"") + probe.AsChar() + "\"");
       }, 1},
      {"unit's script instance", "<savegame>", [](const VString& probe) {
         SavedEntity<UnitEntity>("UnitEntity", 75.0f, std::string("m_sUnitScript=\"") + probe.AsChar() + "\"");
       }},
      {"building", "BuildingBaseEntity", [](const VString& probe) {
         SavedEntity<BuildingBaseEntity>("BuildingBaseEntity", 80.0f)->SetBuildingScript(probe.AsChar());
       }},
      {"spawner", "SpawnerBaseComponent", [](const VString& probe) {
         auto* spawner = new SpawnerBaseComponent();
         spawner->SetScriptFile(probe.AsChar());
         SavedEntity<BaseEntity>("SoldierEntity", 100.0f)->AddComponent(spawner);
       }},
      {"speech", "SpeechComponent", [](const VString& probe) {
         auto* speech = new SpeechComponent();
         speech->SetScriptFile(probe.AsChar());
         SavedEntity<BaseEntity>("SoldierEntity", 110.0f)->AddComponent(speech);
       }},
      // Files other than scripts: models, textures, effects, parameters of those kinds.
      {"hero's model", "UnitEntityTemplate", [session](const VString& probe) {
         ASSERT_GT(session->GetHeroCount(), 0);
         session->GetHero(session->GetHeroCount() - 1)->GetCharacterTemplate()->m_sModelFile = probe;
       }, 0, -1, "models\\characters\\soldier.model"},
      {"hero's soldier model", "SoldierEntityTemplate", [session](const VString& probe) {
         ASSERT_GT(session->GetHeroCount(), 0);
         SoldierStats* soldier = session->GetHero(session->GetHeroCount() - 1)->GetSoldierStats();
         ASSERT_NE(soldier, nullptr);
         ASSERT_NE(soldier->GetTemplate(), nullptr);
         soldier->GetTemplate()->m_sModelFile = probe;
       }, 0, -1, "models\\characters\\soldier.model"},
      {"collectable template model", "CollectableEntityTemplate", [session](const VString& probe) {
         auto* item = new CollectableEntityTemplate();
         item->m_sModelFile = probe;
         item->m_sKey = "ProbeModel";
         session->AddCollectable(item);
       }, 0, -1, "models\\characters\\soldier.model"},
      {"collectable template highlight", "CollectableEntityTemplate", [session](const VString& probe) {
         auto* item = new CollectableEntityTemplate();
         item->m_sHighlightEffect = probe;
         item->m_sKey = "ProbeHighlight";
         session->AddCollectable(item);
       }, 0, -1, "particles\\loot_glow.xml"},
      {"collectable template parameters", "CollectableEntityTemplate", [session](const VString& probe) {
         auto* item = new CollectableEntityTemplate();
         item->m_sClassName = "CollectableEntity";
         item->m_sEntityParams = VString("m_sHighlightEffect=\"") + probe + "\"";
         item->m_sKey = "ProbeParams";
         session->AddCollectable(item);
       }, 0, -1, "particles\\loot_glow.xml"},
      {"collectable's highlight", "CollectableEntity", [](const VString& probe) {
         SavedEntity<CollectableEntity>("CollectableEntity", 45.0f)->SetVariable("m_sHighlightEffect", probe.AsChar());
       }, 0, -1, "particles\\loot_glow.xml"},
      {"ship record's flag", "ShipStats", [session](const VString& probe) {
         session->GetPlayerControlledShip()->SetFlagTexture(probe.AsChar());
       }, 0, -1, "textures\\damage_1.tga"},
      // A record is made again from its class, model and parameters.
      {"rebuilt-entity record's model", "<savegame>", [](const VString& probe) {
         auto* e = static_cast<BaseEntity*>(
             Vision::Game.CreateEntity("StaticEntity", VisVector_cl(130.0f, 40.0f, 0.0f), probe.AsChar(), ""));
         ASSERT_NE(e, nullptr);
         ASSERT_EQ(e->GetSerializeType(), 1);
         e->SetSave(1);
       }, 0, -1, "models\\buildings\\barracks.model"},
      {"saved entity's mesh", "BuildingBaseEntity", [](const VString& probe) {
         ASSERT_TRUE(SavedEntity<BuildingBaseEntity>("BuildingBaseEntity", 85.0f)->SetMesh(probe.AsChar()));
       }, 0, -1, "models\\buildings\\barracks.model"},
      {"construction mesh", "BuildableBuildingComponent", [](const VString& probe) {
         auto* buildable = new BuildableBuildingComponent();
         buildable->SetConstructionMeshFile(probe.AsChar());
         SavedEntity<BuildingBaseEntity>("BuildingBaseEntity", 90.0f)->AddComponent(buildable);
       }, 0, -1, "models\\buildings\\construction_site.model"},
      {"last scene loaded", "GameSessionManager", [session](const VString& probe) {
         session->SetLastLoadedSceneName(probe.AsChar());
       }, 0, -1, "scenes\\SeaTest.vscene"},
      // The land scene is a value of the town's script, which the save restores.
      {"town's scene, absolute", "TownEntity", [](const VString& probe) { WorldTown(1)->SetSceneFile(probe); }, 0, 0},
      {"town's scene, climbing out", "TownEntity", [](const VString& probe) { WorldTown(2)->SetSceneFile(probe); }, 0, 5},
  };
}

// Where the text stands for the nth time (from 0).
size_t FindText(const Bytes& bytes, const std::string& text, int nth = 0) {
  auto it = bytes.begin();
  for (int n = 0;; ++n, ++it) {
    it = std::search(it, bytes.end(), text.begin(), text.end());
    if (it == bytes.end()) return std::string::npos;
    if (n == nth) return (size_t)(it - bytes.begin());
  }
}

class ScriptPathTest : public SaveGameCampaignTest {
 protected:
  void SetUp() override {
    SaveGameCampaignTest::SetUp();
    m_probes = m_docsPath / "probes";
    std::filesystem::create_directories(m_probes / "probe");
    ASSERT_TRUE(Vision::File.AddDataDirectory(m_probes.c_str()));
  }
  VString Probe(size_t i, const char* copyOf) {
    std::string file = "carrier_" + std::to_string(10 + i);
    if (copyOf) {
      std::string source = copyOf;
      std::replace(source.begin(), source.end(), '\\', '/');
      const std::filesystem::path from = std::filesystem::path(BRINEMARK_SOURCE_DIR "/data") / source;
      file += from.extension().string();
      std::filesystem::copy_file(from, m_probes / "probe" / file);
    } else {
      file += ".lua";
      std::ofstream(m_probes / "probe" / file) << "-- probe\n";
    }
    Vision::File.ClearCache();
    return ("probe\\" + file).c_str();
  }
  std::filesystem::path m_probes;
};

TEST_F(ScriptPathTest, AForeignScriptNameInAnyCarrierFailsTheLoadAndKeepsTheGame) {
  StartCampaign();
  const std::vector<Carrier> carriers = Carriers();
  std::vector<std::string> names;
  for (size_t i = 0; i < carriers.size(); ++i) {
    SCOPED_TRACE(carriers[i].field);
    if (!carriers[i].plant) {
      names.push_back(MissionManager::GlobalManager().GetStoryMissionById(1).script.AsChar());
      continue;
    }
    const VString probe = Probe(i, carriers[i].copyOf);
    carriers[i].plant(probe);
    names.push_back(probe.AsChar());
  }
  ASSERT_EQ(saves->SaveGame(3), 1);
  const Bytes good = ReadFile(SlotFile(3));
  // A failed load brings the running game back from its own save, so the game starts
  // as a save brings it back (a speech component's owner, for one, takes its saved
  // trace accuracy on load): from there on nothing may change.
  ASSERT_EQ(saves->LoadSlotIntoNewCampaign(3), 1) << ::testing::PrintToString(log.Lines());
  GameSessionManager::GetInstance()->GetPlayer()->AddMoney(100);  // the running game moves on
  const Bytes before = saves->WriteSaveGameBytes();
  const int money = GameSessionManager::GetInstance()->GetPlayer()->GetMoney();

  for (size_t i = 0; i < carriers.size(); ++i) {
    SCOPED_TRACE(carriers[i].field);
    const size_t at = FindText(good, names[i], carriers[i].nth);
    ASSERT_NE(at, std::string::npos) << names[i];
    const std::string foreign = Foreign(carriers[i].kind >= 0 ? carriers[i].kind : (int)i, names[i].size());
    Bytes bad = good;
    std::copy(foreign.begin(), foreign.end(), bad.begin() + (std::ptrdiff_t)at);
    WriteFile(SlotFile(5), bad);
    log.Clear();
    EXPECT_EQ(saves->LoadSlotIntoNewCampaign(5), 0);
    const std::string refusal = std::string(carriers[i].from) + (*carriers[i].from ? ": " : "") + "refused \"" + foreign;
    EXPECT_TRUE(log.Contains(refusal)) << refusal << "\n" << ::testing::PrintToString(log.Lines());
    EXPECT_FALSE(log.Contains("could not be restored"));
    // What the refused load made goes with it: no id stands twice meanwhile.
    EXPECT_FALSE(log.Contains("is used by more than one entity")) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(SameBytes(before, saves->WriteSaveGameBytes()));
    EXPECT_EQ(GameSessionManager::GetInstance()->GetPlayer()->GetMoney(), money);
  }
  // The save as written loads.
  EXPECT_EQ(saves->LoadSlotIntoNewCampaign(3), 1) << ::testing::PrintToString(log.Lines());
}

}  // namespace

namespace {

// What a save carries inside other objects: a ship's components inside its record's
// stream, read when the ship is made again, and entities an object refers to. A
// foreign name fails the block there, and the component or entity keeps what it held.
struct StreamCarrier {
  const char* from;
  std::string name;  // as saved
  std::function<Bytes()> save;
  std::function<bool(const Bytes&)> loadKeeps;  // loads into a fresh component: whether it kept its state
};

TEST_F(ScriptPathTest, AForeignNameInACarriedBlockFailsItsBlock) {
  const StreamCarrier carriers[] = {
      {"AIShipComponent", "scripts\\Ships\\AI\\Warship.lua",
       [] {
         AIShipComponent saved;
         saved.SetScript("scripts\\Ships\\AI\\Warship.lua");
         return archive_test::SaveBytes([&](VArchive& ar) { saved.SerializeX(ar); });
       },
       [](const Bytes& bytes) {
         AIShipComponent fresh;
         fresh.SetScript("scripts\\Ships\\AI\\Coward.lua");
         const bool loaded = (bool)archive_test::LoadBytes(bytes, [&](VArchive& ar) { fresh.SerializeX(ar); });
         return !loaded && std::string(fresh.GetScript()) == "scripts\\Ships\\AI\\Coward.lua";
       }},
      {"DamageTextureComponent", "textures\\ships\\hull_damage.tga",
       [] {
         DamageTextureComponent saved;
         saved.AddMark("textures\\ships\\hull_damage.tga", VisVector_cl(0.5f, 0.5f, 0.0f));
         return archive_test::SaveBytes([&](VArchive& ar) { saved.SerializeX(ar); });
       },
       [](const Bytes& bytes) {
         DamageTextureComponent fresh;
         fresh.AddMark("textures\\kept.tga", VisVector_cl(0.25f, 0.25f, 0.0f));
         const Bytes before = archive_test::SaveBytes([&](VArchive& ar) { fresh.SerializeX(ar); });
         const bool loaded = (bool)archive_test::LoadBytes(bytes, [&](VArchive& ar) { fresh.SerializeX(ar); });
         return !loaded && archive_test::SaveBytes([&](VArchive& ar) { fresh.SerializeX(ar); }) == before;
       }},
      {"ClothEntity", "cloths\\sail.xml",
       [] {
         auto* saved = static_cast<ClothEntity*>(Vision::Game.CreateEntity("ClothEntity", VisVector_cl(0, 0, 0)));
         saved->SetConfigFile("cloths\\sail.xml");
         Bytes bytes = archive_test::SaveBytes([&](VArchive& ar) { saved->Serialize(ar); });
         saved->Remove();
         return bytes;
       },
       [](const Bytes& bytes) {
         auto* fresh = static_cast<ClothEntity*>(Vision::Game.CreateEntity("ClothEntity", VisVector_cl(0, 0, 0)));
         fresh->SetConfigFile("cloths\\rope.xml");
         const bool loaded = (bool)archive_test::LoadBytes(bytes, [&](VArchive& ar) { fresh->Serialize(ar); });
         const bool kept = std::string(fresh->GetConfigFile()) == "cloths\\rope.xml";
         fresh->Remove();
         return !loaded && kept;
       }},
      {"ShipEntity", "models\\Ships\\TestSloop.bin",
       [] {
         auto* saved = static_cast<ShipEntity*>(Vision::Game.CreateEntity("ShipEntity", VisVector_cl(0, 0, 0)));
         saved->SetConfigFile("models\\Ships\\TestSloop.bin");
         Bytes bytes = archive_test::SaveBytes([&](VArchive& ar) { saved->Serialize(ar); });
         saved->Remove();
         return bytes;
       },
       [](const Bytes& bytes) {
         auto* fresh = static_cast<ShipEntity*>(Vision::Game.CreateEntity("ShipEntity", VisVector_cl(0, 0, 0)));
         fresh->SetConfigFile("models\\Ships\\TestFrigate.bin");
         const bool loaded = (bool)archive_test::LoadBytes(bytes, [&](VArchive& ar) { fresh->Serialize(ar); });
         const bool kept = fresh->GetConfigFile() == "models\\Ships\\TestFrigate.bin";
         fresh->Remove();
         return !loaded && kept;
       }},
  };
  for (size_t i = 0; i < std::size(carriers); ++i) {
    const StreamCarrier& c = carriers[i];
    SCOPED_TRACE(c.from);
    Bytes bytes = c.save();
    const std::string foreign = Foreign(5 + (int)i, c.name.size());
    const size_t at = FindText(bytes, c.name);
    ASSERT_NE(at, std::string::npos);
    std::copy(foreign.begin(), foreign.end(), bytes.begin() + (std::ptrdiff_t)at);
    log.Clear();
    EXPECT_TRUE(c.loadKeeps(bytes));
    EXPECT_TRUE(log.Contains(std::string(c.from) + ": refused \"" + foreign + "\""));
  }
}

}  // namespace

namespace {

// The script instances a save carries with their values (those of entities and of
// ongoing missions), each with its kind.
std::vector<std::pair<std::string, IVScriptInstance*>> SavedScriptInstances() {
  std::vector<std::pair<std::string, IVScriptInstance*>> out;
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
    if (e && !e->IsMarkedRemoved())
      if (IVScriptInstance* script = scripts->GetScriptInstance(e)) out.emplace_back(e->GetClassTypeName(), script);
  for (const MissionData& row : MissionManager::GlobalManager().GetOngoingMissions())
    if (IVScriptInstance* script = row.mission ? row.mission->GetScriptInstance() : nullptr)
      out.emplace_back("mission", script);
  return out;
}

// The instance's text values, by name.
std::map<std::string, std::string> TextValues(IVScriptInstance* script) {
  lua_State* L = script->GetLuaState();
  std::map<std::string, std::string> texts;
  script->PushEnvironment();
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TSTRING)
      texts[lua_tostring(L, -2)] = lua_tostring(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return texts;
}

// A save whose every restored text value is a foreign file name plays on, onto the
// world map (where the casks' quest hands its cask script on), into a town and back,
// without opening a foreign file. The foreign script would leave a mark if it ran.
TEST_F(ScriptPathTest, ForeignNamesInEveryRestoredScriptTextOpenNoForeignFile) {
  ForeignFiles foreign(m_docsPath / "deep");
  const std::vector<std::string>& names = foreign.Names();

  StartCampaign();
  MissionManager& missions = MissionManager::GlobalManager();
  missions.OpenNextMission(21);  // the casks' quest, its casks not yet afloat
  ASSERT_TRUE(missions.IsMissionOngoing(21));
  auto* item = SavedEntity<CollectableEntity>("CollectableEntity", 40.0f);
  item->SetCollectableScriptFile("scripts\\Collectables\\Compass.lua");
  item->InitCollectableItem();
  SavedEntity<UnitEntity>("UnitEntity", 70.0f, "m_sUnitScript=\"scripts\\LandUnits\\PlayerUnitScript.lua\"");

  // Every text value becomes a foreign name; a kind without one gets one. A town's
  // scene is left: its refusal keeps the player out of the town (tested on its own).
  std::map<std::string, int> planted;
  int n = 0;
  for (const auto& [kind, script] : SavedScriptInstances()) {
    std::map<std::string, std::string> texts = TextValues(script);
    texts.erase("sSceneFile");
    if (texts.empty()) texts["sProbe"];
    for (const auto& text : texts) {
      ASSERT_TRUE(script->SetGlobal(text.first.c_str(), names[n++ % names.size()].c_str()));
      planted[kind]++;
    }
  }
  for (const char* kind : {"mission", "TownEntity", "CollectableEntity", "UnitEntity"}) EXPECT_GT(planted[kind], 0) << kind;
  ASSERT_EQ(saves->SaveGame(3), 1);

  log.Clear();
  foreign.Watch();
  ASSERT_EQ(saves->LoadSlotIntoNewCampaign(3), 1) << ::testing::PrintToString(log.Lines());
  SettleFrames(3);
  // The values came back.
  std::map<std::string, int> restored;
  for (const auto& [kind, script] : SavedScriptInstances())
    for (const auto& text : TextValues(script)) restored[kind] += foreign.IsForeign(text.second);
  for (const char* kind : {"mission", "TownEntity", "CollectableEntity", "UnitEntity"}) EXPECT_GT(restored[kind], 0) << kind;
  GameManager* game = GameManager::GetInstance();
  game->Teleport("town_saltmarsh");
  SettleFrames(3);
  EXPECT_TRUE(game->IsPlayerOnLand());
  // Back on the world map the casks float, made from the quest's own script.
  ASSERT_TRUE(Vision::GetScriptManager()->RunString("GameManager.ExitLand()"));
  EXPECT_FALSE(game->IsPlayerOnLand());
  int casks = 0;
  for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
    casks += e && !e->IsMarkedRemoved() && e->IsOfType(CollectableEntity::GetClassTypeId()) &&
             static_cast<CollectableEntity*>(e)->GetCollectableTypeVString() == "Blueprint";
  EXPECT_EQ(casks, 2) << ::testing::PrintToString(log.Lines());
  // Out of the town's reach, the game goes on at sea.
  BattleManager::GetInstance()->TeleportPlayerShip(VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
  SettleFrames(3);
  EXPECT_FALSE(game->IsPlayerOnLand());
  EXPECT_EQ(saves->SaveGame(4), 1);

  EXPECT_EQ(foreign.Opened(), std::vector<std::string>());
  EXPECT_FALSE(log.Contains(ForeignFiles::kMark));
}

}  // namespace
