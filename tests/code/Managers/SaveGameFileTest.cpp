// The save-game file through a campaign of the bundled data: what a save writes,
// read into a fresh campaign (end, start, load) and written again to the same bytes;
// every block of the file in it, and every saveable class with a row here.
#include "SaveGameCampaignFixture.h"

#include "core/BaseEntity.h"
#include "core/ComponentMessages.h"
#include "Managers/FogOfWarManager.h"
#include "entities/CameraEntity.h"
#include "entities/CannonEntity.h"
#include "components/CannonComponent.h"
#include "components/CarryComponent.h"
#include "components/RocketComponent.h"
#include "components/ShipMovementComponent.h"
#include "components/SirenComponent.h"
#include "entities/ProjectileEntity.h"
#include "engine/core/IVisPhysicsObject.h"
#include "engine/physics/vPhysXRigidBody.h"
#include "entities/CollectableEntity.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/CollectableId.h"
#include "entities/HeroStats.h"
#include "entities/HeroUnitRecord.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/SoldierEntity.h"
#include "entities/UnitEntity.h"
#include "entities/UnitEntityTemplate.h"
#include "entities/UpgradeEntity.h"
#include "entities/UpgradeEntityTemplate.h"
#include "entities/Nation.h"
#include "entities/PlayerStats.h"
#include "entities/TownEntity.h"
#include "Missions/BaseMissionProto.h"
#include "Managers/SaveGameFile.h"
#include "support/LogCapture.h"
#include "util/ArchiveLimits.h"
#include "util/ValueRanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <set>

namespace {

using archive_test::SaveBytes;

TEST(SaveFileReadTest, AFileAboveTheBoundIsRefusedBeforeItIsRead) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("brinemark_saveread_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "save1.gam").string();
  LogCapture log;
  // Around the bound, and sparse beyond 32 bits (whose low bits alone would pass).
  const struct {
    int64_t size;
    bool read;
  } cases[] = {{1000, true}, {1001, false}, {(4ll << 30) + 100, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::ofstream(path, std::ios::binary).close();
    std::filesystem::resize_file(path, (uintmax_t)c.size);
    std::vector<uint8_t> bytes = {1, 2, 3};
    log.Clear();
    // Refused at the middle size before the large one is tried.
    ASSERT_EQ(save_file::ReadWholeFile(path.c_str(), bytes, 1000), c.read);
    EXPECT_EQ(bytes.size(), c.read ? 1000u : 0u);
    EXPECT_EQ(log.Contains("more than the 1000 a save game may have: it is not read"), !c.read);
  }
  std::filesystem::remove_all(folder);
}

bool Contains(const SaveGameCampaignTest::Bytes& file, const SaveGameCampaignTest::Bytes& part) {
  return !part.empty() && std::search(file.begin(), file.end(), part.begin(), part.end()) != file.end();
}

// An archive string as the file holds it.
SaveGameCampaignTest::Bytes ArchiveString(const std::string& text) {
  return archive_test::ByteWriter().Str(text).Get();
}

int CountLive(const VType* type) {
  int n = 0;
  for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
    if (e && !e->IsMarkedRemoved() && e->GetTypeId() == type) ++n;
  return n;
}

// A row of the table: a block of the file, how the campaign comes to hold it, how
// the file shows it, and what must be back after the load. Entity classes are found
// by their class name in the file (records and objects both store it); manager
// blocks by the bytes the manager writes on its own.
struct BlockRow {
  const char* block;
  // The saveable entity class the row stands for (null for the other blocks).
  const char* entityClass;
  std::function<void()> fill;
  std::function<SaveGameCampaignTest::Bytes()> ownBytes;
  // Runs after the load: the values the fill gave, read back from the campaign.
  std::function<void()> check;
  // For what outlives a campaign's end: changed after the save, so that only the
  // load can bring the saved values back.
  std::function<void()> moveOn = nullptr;
};

template <class Manager>
std::function<SaveGameCampaignTest::Bytes()> ManagerBlock(Manager* (*get)()) {
  return [get] { return SaveBytes([&](VArchive& ar) { get()->SerializeX(ar); }); };
}

VisBaseEntity_cl* FindByKey(const std::string& key) {
  for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
    if (e && !e->IsMarkedRemoved() && key == e->GetEntityKey()) return e;
  return nullptr;
}

template <class T>
T* Saved(const char* className, const std::string& key, float x) {
  VisBaseEntity_cl* e = Vision::Game.CreateEntity(className, VisVector_cl(x, 40.0f, 0.0f));
  EXPECT_NE(e, nullptr) << className;
  if (!e) return nullptr;
  static_cast<BaseEntity*>(e)->SetSave(1);
  e->SetEntityKey(key.c_str());
  return static_cast<T*>(e);
}

template <class T>
T* Loaded(const std::string& key) {
  VisBaseEntity_cl* e = FindByKey(key);
  EXPECT_NE(e, nullptr) << key << " did not come back";
  if (e) {
    EXPECT_TRUE(e->IsOfType(T::GetClassTypeId())) << key;
  }
  return e && e->IsOfType(T::GetClassTypeId()) ? static_cast<T*>(e) : nullptr;
}

// A saved entity of the class in the world map, back under its key and place.
BlockRow EntityRow(const char* className, float x) {
  const std::string key = std::string("saved_") + className;
  return {className, className, [=] { Saved<BaseEntity>(className, key, x); }, nullptr, [=] {
            if (BaseEntity* e = Loaded<BaseEntity>(key)) {
              EXPECT_FLOAT_EQ(e->GetPosition().x, x) << key;
            }
          }};
}

int GlobalOf(IVScriptInstance* script, const char* name) {
  int value = -1;
  EXPECT_NE(script, nullptr) << name;
  if (script) {
    EXPECT_TRUE(script->GetGlobal(name, value)) << name;
  }
  return value;
}

MissionManager& Missions() { return MissionManager::GlobalManager(); }
GameSessionManager* Session() { return GameSessionManager::GetInstance(); }

const int kStoryMission = 1;
const int kSideQuest = 20;
const int kFigurehead = 14;  // a permanent artifact
const int kPowder = 11;      // a timed artifact
const int kPotion = 33;
const int kAchievementValue = 2;
const char* const kSeenTutorial = "str_TUTORIAL_COLONY_PART2";

std::vector<BlockRow> Rows() {
  auto nothing = [] {};
  return {
      {"Nation", nullptr,
       [] { GameManager::GetInstance()->GetNation(1)->AddEnemy(2); },
       [] { return SaveBytes([](VArchive& ar) { GameManager::GetInstance()->GetNation(1)->SerializeX(ar); }); },
       [] { EXPECT_TRUE(GameManager::GetInstance()->GetNation(1)->IsEnemy(2)); }},
      {"TownManager", nullptr,
       [] {
         ASSERT_FALSE(TownManager::GetInstance()->GetWorldTowns().empty());
         TownManager::GetInstance()->GetWorldTowns().front()->SetFound(true);
       },
       ManagerBlock(&TownManager::GetInstance),
       [] {
         const std::vector<TownEntity*>& towns = TownManager::GetInstance()->GetWorldTowns();
         ASSERT_FALSE(towns.empty());
         EXPECT_TRUE(towns.front()->IsFound());
         for (size_t i = 1; i < towns.size(); ++i) EXPECT_FALSE(towns[i]->IsFound()) << i;
       }},
      // A story mission tracked with its script's state, and a side quest closed.
      {"MissionManager", nullptr,
       [] {
         ASSERT_TRUE(Missions().IsMissionOngoing(kStoryMission));
         Missions().OpenNextMission(kSideQuest);
         Missions().GetOngoingMissionById(kSideQuest).mission->SetCompleted(1);
         Missions().Update();
         ASSERT_TRUE(Missions().GetSideQuestById(kSideQuest).completed);
         Missions().TrackMission(kStoryMission);
         Missions().GetOngoingMissionById(kStoryMission).mission->GetScriptInstance()->SetGlobal("iSaved", 5);
       },
       [] { return SaveBytes([](VArchive& ar) { Missions().SerializeX(ar); }); },
       [] {
         const MissionData* tracked = Missions().GetTrackedMissionData();
         ASSERT_NE(tracked, nullptr);
         EXPECT_EQ(tracked->id, kStoryMission);
         EXPECT_EQ(GlobalOf(tracked->mission->GetScriptInstance(), "iSaved"), 5);
         EXPECT_TRUE(Missions().GetSideQuestById(kSideQuest).completed);
         EXPECT_FALSE(Missions().IsMissionOngoing(kSideQuest));
       }},
      // Money, an item in the inventory, an upgraded ship, a hero leading a unit.
      {"GameSessionManager", nullptr,
       [] {
         GameSessionManager* session = Session();
         session->GetPlayer()->AddMoney(1234);
         auto* item = new CollectableEntityTemplate();
         item->m_sCollectableScriptFile = "scripts\\Collectables\\Compass.lua";
         item->m_sKey = "Compass";
         item->m_iPrice = 75;
         session->AddCollectable(item);
         ShipStats* ship = session->GetPlayerControlledShip();
         ASSERT_NE(ship, nullptr);
                  auto* upgrade = new UpgradeEntityTemplate();
         upgrade->m_sName = "str_UPGRADE_HULL";
         upgrade->m_sUpgradeScriptFile = "scripts\\Upgrades\\HullUpgrade.lua";
         ship->AddUpgrade(upgrade);
                  HeroStats* hero = session->AddHeroById(5, VisVector_cl(0, 0, 0));
         ASSERT_NE(hero, nullptr);
                  auto* unit = static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", VisVector_cl(0, 0, 0)));
         unit->SetUniqueID(GameManager::GetInstance()->GetNextUniqueID());
         UnitEntityTemplate t;
         t.m_iUnitType = 10;
         t.m_iUniqueID = unit->GetUniqueID();
         t.OnEntityCreated(unit);
         session->AddUnitToHero(hero, unit);
         // The unit stays behind in its scene; the hero's record keeps it.
         unit->Remove();
       },
       ManagerBlock(&GameSessionManager::GetInstance),
       [] {
         GameSessionManager* session = Session();
         EXPECT_GE(session->GetPlayer()->GetMoney(), 1234);
         CollectableEntityTemplate* item = session->GetCollectableByName("Compass");
         ASSERT_NE(item, nullptr);
         EXPECT_EQ(item->m_iPrice, 75);
         ShipStats* ship = session->GetPlayerControlledShip();
         ASSERT_NE(ship, nullptr);
         EXPECT_TRUE(ship->CheckUpgradeByName("str_UPGRADE_HULL"));
         HeroStats* hero = nullptr;
         for (int i = 0; i < session->GetHeroCount(); ++i)
           if (session->GetHero(i)->GetCharacterTemplate()->m_iUnitType == 5) hero = session->GetHero(i);
         ASSERT_NE(hero, nullptr);
         ASSERT_EQ(hero->GetUnitRecordCount(), 1);
         EXPECT_EQ(hero->GetUnitRecord(0)->m_pTemplate->m_iUnitType, 10);
       }},
      // The sea scene's script with a value of its own.
      {"BattleManager", nullptr,
       [] {
         BattleManager::GetInstance()->SetSceneScript(0);
         ASSERT_NE(BattleManager::GetInstance()->GetSceneScript(), nullptr);
         BattleManager::GetInstance()->GetSceneScript()->SetGlobal("iWave", 4);
       },
       ManagerBlock(&BattleManager::GetInstance),
       [] { EXPECT_EQ(GlobalOf(BattleManager::GetInstance()->GetSceneScript(), "iWave"), 4); }},
      {"LandRadarManager", nullptr, [] { LandRadarManager::GetInstance()->GetSavedList() = {3, 7, 11}; },
       ManagerBlock(&LandRadarManager::GetInstance),
       [] { EXPECT_EQ(LandRadarManager::GetInstance()->GetSavedList(), (std::vector<int32_t>{3, 7, 11})); },
       [] { LandRadarManager::GetInstance()->GetSavedList() = {5}; }},
      // A random collectable at sea and the content settings.
      {"GameContentManager", nullptr,
       [] {
         GameContentManager* content = GameContentManager::GetInstance();
         content->SetMaxShipCount(5);
         // The new campaign set its own afloat: one alone is followed through.
         content->ResetRandomCollectables();
         ASSERT_NE(content->AddRandomCollectable(0.0f, false), nullptr);
       },
       ManagerBlock(&GameContentManager::GetInstance),
       [] {
         GameContentManager* content = GameContentManager::GetInstance();
         EXPECT_EQ(content->GetMaxShipCount(), 5);
         ASSERT_EQ(content->GetRandomCollectableCount(), 1);
         EXPECT_NE(content->GetRandomCollectableEntity(0), nullptr);
       }},
      {"TutorialManager", nullptr, [] { TutorialManager::GetInstance()->SetTutorialState(kSeenTutorial, false); },
       ManagerBlock(&TutorialManager::GetInstance),
       [] {
         EXPECT_FALSE(TutorialManager::GetInstance()->GetTutorial(kSeenTutorial).enabled);
         EXPECT_TRUE(TutorialManager::GetInstance()->GetTutorial("str_TUTORIAL_COLONY_PART1").enabled);
       }},
      {"downloadable level", nullptr, [] { SaveGameManagerProto::GetInstance()->SetHighestDlcLevelPassed(3); },
       [] { return archive_test::ByteWriter().I32(3).Get(); },
       [] { EXPECT_EQ(SaveGameManagerProto::GetInstance()->GetHighestDlcLevelPassed(), 3); },
       [] { SaveGameManagerProto::GetInstance()->SetHighestDlcLevelPassed(1); }},
      // A permanent and a timed artifact and a potion, running.
      {"ArtifactManager", nullptr,
       [] {
         ArtifactManager* artifacts = ArtifactManager::GetInstance();
         artifacts->ActivateArtifact(kFigurehead, 0.0f, 0.25f, "", 0.0f);
         artifacts->ActivateArtifact(kPowder, 40.0f, 0.5f, "Powder", 60.0f);
         artifacts->ActivatePotion(kPotion, 20.0f, 0.75f);
       },
       ManagerBlock(&ArtifactManager::GetInstance),
       [] {
         ArtifactManager* artifacts = ArtifactManager::GetInstance();
         EXPECT_TRUE(artifacts->IsActive(kFigurehead));
         EXPECT_FLOAT_EQ(artifacts->GetEffect(kFigurehead), 0.25f);
         EXPECT_TRUE(artifacts->IsActive(kPowder));
         EXPECT_FLOAT_EQ(artifacts->GetTimeRemaining(), 40.0f);
         EXPECT_TRUE(artifacts->IsArtifactInCooldown(kPowder));
         EXPECT_EQ(artifacts->GetActivePotionId(), kPotion);
         EXPECT_FLOAT_EQ(artifacts->GetTimeRemainingPotion(), 20.0f);
         EXPECT_EQ(artifacts->GetActiveArtifactButtonImage(), "Powder");
       }},
      {"AchievementManager", nullptr,
       [] { AchievementManager::GetInstance()->SetValue(kAchievementValue, 40.0f, true); },
       ManagerBlock(&AchievementManager::GetInstance),
       [] {
         float value = 0.0f;
         EXPECT_TRUE(AchievementManager::GetInstance()->GetValue(kAchievementValue, value));
         EXPECT_FLOAT_EQ(value, 40.0f);
       },
       [] { AchievementManager::GetInstance()->SetValue(kAchievementValue, 10.0f, true); }},
      // Entities: rebuilt records and whole objects.
      EntityRow("BaseEntity", 10.0f),
      EntityRow("StaticEntity", 20.0f),
      EntityRow("AnimalEntity", 30.0f),
      EntityRow("KrakenTentacleEntity", 35.0f),
      EntityRow("QueenDoruzuzaArmyEntity", 37.0f),
      // An item lying in the world, with its script.
      {"CollectableEntity", "CollectableEntity",
       [] {
         // The shell's script keeps it under its own key.
         auto* item = Saved<CollectableEntity>("CollectableEntity", "Seashell", 40.0f);
         ASSERT_NE(item, nullptr);
         item->SetCollectableScriptFile("scripts\\Collectables\\Seashell.lua");
         item->m_iPrice = 25;
         item->InitCollectableItem();
       },
       nullptr,
       [] {
         auto* item = Loaded<CollectableEntity>("Seashell");
         ASSERT_NE(item, nullptr);
         EXPECT_EQ(item->m_iPrice, 25);
         EXPECT_EQ(item->m_sCollectableScriptFile, "scripts\\Collectables\\Seashell.lua");
         EXPECT_NE(Vision::GetScriptManager()->GetScriptInstance(item), nullptr);
       }},
      {"UpgradeEntity", "UpgradeEntity",
       [] {
         auto* upgrade = Saved<UpgradeEntity>("UpgradeEntity", "saved_UpgradeEntity", 50.0f);
         ASSERT_NE(upgrade, nullptr);
         upgrade->m_sIcon = "icon_hull";
       },
       nullptr,
       [] {
         auto* upgrade = Loaded<UpgradeEntity>("saved_UpgradeEntity");
         ASSERT_NE(upgrade, nullptr);
         EXPECT_EQ(upgrade->m_sIcon, "icon_hull");
       }},
      EntityRow("ProjectileEntity", 60.0f),
      // A soldier carrying loot: the carry component refers to the saved item.
      {"SoldierEntity", "SoldierEntity",
       [] {
         auto* soldier = Saved<SoldierEntity>("SoldierEntity", "saved_SoldierEntity", 70.0f);
         auto* loot = Saved<CollectableEntity>("CollectableEntity", "carried_loot", 71.0f);
         ASSERT_TRUE(soldier && loot);
         auto* carry = new CarryComponent();
         soldier->AddComponent(carry);
         carry->StartCarry(loot);
         ASSERT_TRUE(carry->IsCarrying());
       },
       nullptr,
       [] {
         auto* soldier = Loaded<SoldierEntity>("saved_SoldierEntity");
         ASSERT_NE(soldier, nullptr);
         auto* carry = soldier->Components<CarryComponent>();
         ASSERT_NE(carry, nullptr);
         EXPECT_EQ(carry->GetCarryItem(), FindByKey("carried_loot"));
       }},
      EntityRow("UnitEntity", 80.0f),
      // The world map's towns travel in the town manager's block.
      {"TownEntity", "TownEntity", nothing, nullptr, nothing},
      {"StrongholdEntity", "StrongholdEntity", nothing, nullptr, nothing},
      // The campaign's camera is written as a camera object.
      {"CameraEntity_cl", "CameraEntity_cl", nothing, nullptr, nothing},
      EntityRow("AreaEffectProjectileEntity", 90.0f),
      EntityRow("BuildingBaseEntity", 90.0f),
      EntityRow("MineEntity", 100.0f),
      EntityRow("FartBombEntity", 110.0f),
      EntityRow("WhaleEntity", 120.0f),
      // A siren on its rock keeps its song's values (not its switch).
      {"SirenComponent", nullptr,
       [] {
         auto* rock = Saved<BaseEntity>("BaseEntity", "saved_siren", 120.0f);
         ASSERT_NE(rock, nullptr);
         auto* siren = new SirenComponent();
         ASSERT_TRUE(rock->AddComponent(siren));
         siren->SetReloadDelay(3.5f);
         siren->m_fDamageMax = 7.0f;
       },
       nullptr,
       [] {
         auto* rock = Loaded<BaseEntity>("saved_siren");
         ASSERT_NE(rock, nullptr);
         auto* siren = rock->Components<SirenComponent>();
         ASSERT_NE(siren, nullptr);
         EXPECT_FLOAT_EQ(siren->GetReloadDelay(), 3.5f);
         EXPECT_FLOAT_EQ(siren->m_fDamageMax, 7.0f);
       }},
      // A rocket in flight comes back as it was, not launched a second time.
      {"RocketComponent", nullptr,
       [] {
         auto* rocket = Saved<ProjectileEntity>("ProjectileEntity", "saved_rocket", 130.0f);
         ASSERT_NE(rocket, nullptr);
         ASSERT_TRUE(rocket->AddComponent(new RocketComponent()));
         rocket->SetEntityKey("saved_rocket");
       },
       nullptr,
       [] {
         auto* rocket = Loaded<ProjectileEntity>("saved_rocket");
         ASSERT_NE(rocket, nullptr);
         int rockets = 0, bodies = 0;
         for (int i = 0; i < rocket->GetComponentCount(); ++i) {
           rockets += rocket->GetComponent(i)->IsOfType(RocketComponent::GetClassTypeId());
           bodies += rocket->GetComponent(i)->IsOfType(vPhysXRigidBody::GetClassTypeId());
         }
         EXPECT_EQ(rockets, 1);
         EXPECT_EQ(bodies, 1);
         EXPECT_NE(std::string(rocket->GetMeshFileName()).find("rocket"), std::string::npos);
         // Its body came back before its place and takes the place read.
         EXPECT_FLOAT_EQ(rocket->GetPosition().x, 130.0f);
       }},
  };
}

TEST_F(SaveGameCampaignTest, EveryBlockRoundTripsThroughAFreshCampaign) {
  StartCampaign();
  const std::vector<BlockRow> rows = Rows();

  // Every class that may come out of a save file has a row.
  std::set<std::string> covered;
  for (const BlockRow& row : rows)
    if (row.entityClass) covered.insert(row.entityClass);
  for (int i = 0; i < VType::GetTypeCount(); ++i) {
    const VType* type = VType::GetTypeAt(i);
    if (SaveGameManagerProto::IsSaveableEntityClass(type) || SaveGameManagerProto::IsSaveableEntityClass(type, true)) {
      EXPECT_TRUE(covered.count(type->GetClassName())) << type->GetClassName() << " is saveable but has no row";
    }
  }

  for (const BlockRow& row : rows) {
    SCOPED_TRACE(row.block);
    row.fill();
  }
  std::map<std::string, int> live;
  for (const BlockRow& row : rows)
    if (row.entityClass) live[row.entityClass] = CountLive(VType::FindType(row.entityClass));

  ASSERT_EQ(saves->SaveGame(3), 1);
  const Bytes first = ReadFile(SlotFile(3));
  // The save-file fuzzer's seed is this campaign's save.
  if (const char* seed = getenv("FUZZ_WRITE_SAVE_SEED")) WriteFile(seed, first);
  for (const BlockRow& row : rows) {
    SCOPED_TRACE(row.block);
    if (row.ownBytes) {
      EXPECT_TRUE(Contains(first, row.ownBytes()));
    }
    if (row.entityClass) {
      EXPECT_TRUE(Contains(first, ArchiveString(row.entityClass)));
      EXPECT_GE(live[row.entityClass], 1);
    }
  }

  log.Clear();
  for (const BlockRow& row : rows)
    if (row.moveOn) row.moveOn();
  ASSERT_EQ(saves->LoadSlotIntoNewCampaign(3), 1) << ::testing::PrintToString(log.Lines());
  EXPECT_FALSE(log.Contains("failed while being read"));
  for (const BlockRow& row : rows) {
    SCOPED_TRACE(row.block);
    if (row.entityClass) {
      EXPECT_EQ(CountLive(VType::FindType(row.entityClass)), live[row.entityClass]);
    }
    row.check();
  }

  // Written again, byte for byte the same; also through the slot file itself.
  EXPECT_TRUE(SameBytes(first, saves->WriteSaveGameBytes()));
  ASSERT_EQ(saves->SaveGame(4), 1);
  EXPECT_TRUE(SameBytes(first, ReadFile(SlotFile(4))));
}

}  // namespace

namespace {

// The file with bytes changed: at an offset from the start (negative: from the end).
struct Damage {
  const char* what;
  std::function<SaveGameCampaignTest::Bytes(const SaveGameCampaignTest::Bytes&)> make;
  const char* logged;  // why it was refused, as the log says it
};

size_t Find(const SaveGameCampaignTest::Bytes& file, const SaveGameCampaignTest::Bytes& part, bool last = false) {
  auto it = last ? std::find_end(file.begin(), file.end(), part.begin(), part.end())
                 : std::search(file.begin(), file.end(), part.begin(), part.end());
  return it == file.end() ? std::string::npos : (size_t)(it - file.begin());
}

SaveGameCampaignTest::Bytes Set(SaveGameCampaignTest::Bytes b, size_t at, uint8_t value) {
  if (at < b.size()) b[at] = value;
  return b;
}

SaveGameCampaignTest::Bytes SetI32(SaveGameCampaignTest::Bytes b, size_t at, int32_t value) {
  for (int i = 0; i < 4 && at + i < b.size(); ++i) b[at + i] = (uint8_t)((uint32_t)value >> (8 * i));
  return b;
}

// Where the nation count lies: after the program version and build texts (14 and 23
// bytes) and the two times.
size_t NationCountAt(const SaveGameCampaignTest::Bytes& file) { return Find(file, ArchiveString("1,0,2,7542")) + 14 + 23 + 8; }

// The head of an object record: its tag, then an object written in full of the class.
SaveGameCampaignTest::Bytes ObjectHead(int tag, const std::string& className) {
  return archive_test::ByteWriter().I32(tag).I32(-2).Str(className).Get();
}

// A running campaign with something of every kind in it, and its slot 3.
class BadSaveTest : public SaveGameCampaignTest {
 protected:
  void SetUp() override {
    SaveGameCampaignTest::SetUp();
    StartCampaign();
    for (const char* cls : {"StaticEntity", "CollectableEntity", "UnitEntity"}) {
      VisBaseEntity_cl* e = Vision::Game.CreateEntity(cls, VisVector_cl(10.0f, 20.0f, 0.0f));
      static_cast<BaseEntity*>(e)->SetSave(1);
    }
    GameSessionManager::GetInstance()->GetPlayer()->AddMoney(777);
    ASSERT_EQ(saves->SaveGame(3), 1);
    good = ReadFile(SlotFile(3));
  }
  // The ship and its body at the place: a save takes the body's once the physics
  // step is done.
  static void Place(ShipEntity* ship, const VisVector_cl& at) {
    ship->SetPosition(at);
    if (IVisPhysicsObject_cl* body = ship->GetPhysicsObject()) body->SetPosition(at);
  }
  // The unit the campaign saves (made by SetUp, or read back by a load).
  static UnitEntity* Unit() {
    for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
      if (e && !e->IsMarkedRemoved() && e->GetTypeId() == UnitEntity::GetClassTypeId()) return static_cast<UnitEntity*>(e);
    return nullptr;
  }
  // The running game moves on from the save: a slot read only in part shows.
  void MoveOn() {
    GameSessionManager::GetInstance()->GetPlayer()->AddMoney(100);
    VisBaseEntity_cl* e = Vision::Game.CreateEntity("AnimalEntity", VisVector_cl(30.0f, 20.0f, 0.0f));
    static_cast<BaseEntity*>(e)->SetSave(1);
  }
  Bytes good;
};

TEST_F(BadSaveTest, ADamagedOrNewerSaveFailsAndLeavesTheRunningGameAsItWas) {
  const std::vector<Damage> cases = {
      {"cut in half", [](const Bytes& b) { return Bytes(b.begin(), b.begin() + (std::ptrdiff_t)b.size() / 2); },
       "does not end with its end tag"},
      {"last byte missing", [](const Bytes& b) { return Bytes(b.begin(), b.end() - 1); }, "does not end with its end tag"},
      {"start tag", [](const Bytes& b) { return Set(b, 4, 'X'); }, "no start tag"},
      {"archive version", [](const Bytes& b) { return SetI32(b, 8, 99); }, "archive version 99 cannot be read"},
      {"save version above 11", [](const Bytes& b) { return Set(b, 12, 12); }, "save version 12, this game reads versions 1 to 11"},
      {"save version negative", [](const Bytes& b) { return Set(b, 12, 0xF0); }, "save version -16"},
      {"date text count", [](const Bytes& b) { return SetI32(b, 13, 0x40000000); }, "the header is damaged"},
      // Whole in the file, but longer than any header text the game writes.
      {"date text over its cap",
       [](const Bytes& b) {
         const size_t length = (size_t)b[13] | (size_t)b[14] << 8;
         Bytes out = b;
         out.insert(out.begin() + 17 + (std::ptrdiff_t)length, 4097 - length, 'x');
         return SetI32(out, 13, 4097);
       },
       "the header is damaged"},
      {"nation count", [](const Bytes& b) { return SetI32(b, NationCountAt(b), 100000); },
       "the nation count does not fit the file"},
      {"nation block version", [](const Bytes& b) { return Set(b, NationCountAt(b) + 4 + 8, 9); },
       "Nation: the saved block has version 9"},
      {"entity record count", [](const Bytes& b) { return SetI32(b, Find(b, ArchiveString("StaticEntity")) - 8, 0x01000000); },
       "the entity record count does not fit the file"},
      {"record class unknown",
       [](const Bytes& b) { return Set(b, Find(b, ArchiveString("StaticEntity")) + 4, 'X'); },
       "class \"XtaticEntity\" cannot come from a save game"},
      {"record class not saveable",
       [](const Bytes& b) {
         Bytes out = b;
         const size_t at = Find(b, ArchiveString("StaticEntity")) + 4;
         const std::string ship = "ShipEntity\0\0";
         std::copy(ship.begin(), ship.begin() + 12, out.begin() + (std::ptrdiff_t)at);
         return out;
       },
       "cannot come from a save game"},
      // The record's class (16 bytes), its empty key, position and orientation, then the accuracy.
      {"record trace accuracy", [](const Bytes& b) { return SetI32(b, Find(b, ArchiveString("StaticEntity")) + 16 + 4 + 32, 5); },
       "unknown trace accuracy 5"},
      {"first object tag", [](const Bytes& b) { return Set(b, Find(b, ObjectHead(2, "CollectableEntity")), 7); },
       "unknown object tag 7"},
      {"first object's class", [](const Bytes& b) { return Set(b, Find(b, ObjectHead(2, "CollectableEntity")) + 12, 'Z'); },
       "class \"ZollectableEntity\" cannot come from a save game"},
      // Past the first object the fields are checked while they are read: the
      // campaign the slot began to fill is dropped and the one that ran is read back.
      {"later object tag", [](const Bytes& b) { return Set(b, Find(b, ObjectHead(2, "UnitEntity")), 1); },
       "unknown object tag 1"},
      {"camera object's class", [](const Bytes& b) { return Set(b, Find(b, ObjectHead(3, "CameraEntity_cl")) + 12, 'K'); },
       "class \"KameraEntity_cl\" cannot come from a save game"},
      {"town block version", [](const Bytes& b) {
         return Set(b, Find(b, SaveBytes([](VArchive& ar) { TownManager::GetInstance()->SerializeX(ar); })) + 8, 4);
       },
       "TownManager: the saved block has version 4"},
      {"achievement block newer", [](const Bytes& b) {
         return Set(b, Find(b, SaveBytes([](VArchive& ar) { AchievementManager::GetInstance()->SerializeX(ar); }), true) + 8, 2);
       },
       "has version 2, this game reads versions up to 1"},
      {"end tag", [](const Bytes& b) { return Set(b, b.size() - 1, 'B'); }, "does not end with its end tag"},
      {"bytes after the end tag", [](const Bytes& b) {
         Bytes out = b;
         out.push_back(0);
         return out;
       },
       "does not end with its end tag"},
  };
  MoveOn();
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes bad = c.make(good);
    ASSERT_NE(bad, good);
    WriteFile(SlotFile(5), bad);
    const Bytes before = saves->WriteSaveGameBytes();
    log.Clear();
    if (auto* notices = dynamic_cast<FrameInGameMessages*>(gui->FindWindowA(WT_INGAME_MESSAGES))) notices->ClearMessageData();
    EXPECT_EQ(saves->LoadSlotIntoNewCampaign(5), 0);
    EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    EXPECT_TRUE(log.Contains("LoadSlotIntoNewCampaign(5)"));
    EXPECT_FALSE(log.Contains("could not be restored"));
    EXPECT_TRUE(NoticeShown("str_LOAD_GAME_FAILED"));
    EXPECT_TRUE(SameBytes(before, saves->WriteSaveGameBytes()));
    EXPECT_EQ(GameSessionManager::GetInstance()->GetPlayer()->GetMoney(), 877);
  }
  // The good file still loads.
  EXPECT_EQ(saves->LoadSlotIntoNewCampaign(3), 1);
  EXPECT_EQ(GameSessionManager::GetInstance()->GetPlayer()->GetMoney(), 777);
}

TEST_F(BadSaveTest, ADamagedTagAnywhereInTheSlotIsFoundBeforeTheGameInATownIsEnded) {
  // Read back, a running game would come back on the world map: a town cannot be
  // restored, so the slot must be refused before anything ends.
  const size_t towns = Find(good, SaveBytes([](VArchive& ar) { TownManager::GetInstance()->SerializeX(ar); }));
  const size_t lastObject = Find(good, ObjectHead(2, "UnitEntity"));
  ASSERT_NE(towns, std::string::npos);
  ASSERT_NE(lastObject, std::string::npos);
  const size_t objectEnd = Find(Bytes(good.begin() + (std::ptrdiff_t)lastObject, good.end()), ArchiveString("EOA"));
  ASSERT_NE(objectEnd, std::string::npos);
  const struct {
    const char* what;
    Bytes bad;
  } cases[] = {
      {"the town manager's start tag", Set(good, towns + 5, 'X')},
      {"an end tag inside the last object", Set(good, lastObject + objectEnd + 5, 'X')},
  };
  MoveOn();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameManager::GetInstance()->SetLocation(1);
    WriteFile(SlotFile(5), c.bad);
    log.Clear();
    EXPECT_EQ(saves->LoadSlotIntoNewCampaign(5), 0);
    EXPECT_TRUE(log.Contains("the blocks do not nest"));
    EXPECT_TRUE(log.Contains("LoadSlotIntoNewCampaign(5): the save game cannot be loaded"));
    EXPECT_FALSE(log.Contains("failed while being read"));
    EXPECT_EQ(GameManager::GetInstance()->GetLocation(), 1) << "still in the town";
    EXPECT_EQ(GameSessionManager::GetInstance()->GetPlayer()->GetMoney(), 877);
  }
}

TEST_F(BadSaveTest, ASlotFarLargerThanTheGameWritesIsRefusedBeforeItIsRead) {
  // A whole save, then sparse zeros to one byte past the bound.
  WriteFile(SlotFile(5), good);
  std::filesystem::resize_file(SlotFile(5), (uintmax_t)save_file::kMaxFileBytes + 1);
  MoveOn();
  const Bytes before = saves->WriteSaveGameBytes();
  log.Clear();
  EXPECT_EQ(saves->LoadSlotIntoNewCampaign(5), 0);
  EXPECT_TRUE(log.Contains("save5.gam\" has 67108865 bytes, more than the 67108864 a save game may have"));
  EXPECT_TRUE(log.Contains("LoadSlotIntoNewCampaign(5): the save game cannot be loaded"));
  EXPECT_TRUE(NoticeShown("str_LOAD_GAME_FAILED"));
  EXPECT_TRUE(SameBytes(before, saves->WriteSaveGameBytes()));
  EXPECT_EQ(saves->LoadGame(5), 0);
}

// A field inside a block damaged past what the check before the load sees: the
// tags are all right, the value is not. Read, it fails its block; the running game
// must come back whole (from the title screen, the title stays).
class DamagedFieldTest : public BadSaveTest {
 protected:
  void SetUp() override {
    BadSaveTest::SetUp();
    // Names that the unit's block shows, to find its fields by.
    for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
      if (e && e->GetTypeId() == UnitEntity::GetClassTypeId()) {
        static_cast<UnitEntity*>(e)->SetSoldierScriptFile(kSoldierScript);
        e->SetVariable("m_sPathName", kPathName);
      }
    ASSERT_EQ(saves->SaveGame(3), 1);
    good = ReadFile(SlotFile(3));
  }
  static constexpr const char* kSoldierScript = "scripts\\LandUnits\\Characters\\DisbandedScript.lua";
  static constexpr const char* kPathName = "damaged_field_probe_path";

  // The offset of the block the manager writes, past its start tag and version.
  template <class Write>
  size_t FieldsOf(Write&& write, bool last = false) const {
    const size_t at = Find(good, SaveBytes(write), last);
    EXPECT_NE(at, std::string::npos);
    return at + 9;
  }
  int32_t I32At(size_t at) const {
    return (int32_t)((uint32_t)good[at] | (uint32_t)good[at + 1] << 8 | (uint32_t)good[at + 2] << 16 | (uint32_t)good[at + 3] << 24);
  }

  struct Field {
    const char* what;
    size_t at;      // the int32 damaged: a count or a text's length
    int32_t value;  // what it becomes
  };
  std::vector<Field> Fields() const {
    const size_t towns = FieldsOf([](VArchive& ar) { TownManager::GetInstance()->SerializeX(ar); });
    const size_t missions = FieldsOf([](VArchive& ar) { MissionManager::GlobalManager().SerializeX(ar); });
    const size_t tutorials = FieldsOf([](VArchive& ar) { TutorialManager::GetInstance()->SerializeX(ar); });
    const size_t achievements = FieldsOf([](VArchive& ar) { AchievementManager::GetInstance()->SerializeX(ar); }, true);
    const Bytes storyName = ArchiveString(MissionManager::GlobalManager().GetStoryMissionById(1).name.AsChar());
    const size_t name = missions + Find(Bytes(good.begin() + (std::ptrdiff_t)missions, good.end()), storyName);
    const size_t unit = Find(good, ObjectHead(2, "UnitEntity"));
    const size_t script = unit + Find(Bytes(good.begin() + (std::ptrdiff_t)unit, good.end()), ArchiveString(kSoldierScript));
    const size_t path = Find(good, ArchiveString(kPathName));
    return {
        {"town stream count beyond the file", towns, 0x7fffffff},
        {"negative story mission count", missions, -3},
        {"story mission count one past its list", missions, I32At(missions) + 1},
        {"huge story mission count", missions, 0x40000000},
        {"story mission name longer than the file", name, 0x7ffffff0},
        {"story mission name of negative length", name, -2},
        {"tutorial count past its block", tutorials, I32At(tutorials) + 1},
        {"achievement count beyond the file", achievements, 0x7fffffff},
        // The soldier count stands before the five ints that lead to the script's name.
        {"unit's soldier count above a unit's", script - 24, 0x7fffffff},
        {"unit's soldier script name longer than the file", script, 0x7ffffff0},
        {"unit's path name cut by its length", path, 3},
    };
  }
  // The values of the script of the town the player is in.
  static Bytes TownScriptValues() {
    TownEntity* town = TownManager::GetInstance()->GetCurrentTownInfo().town;
    IVScriptInstance* script = town ? Vision::GetScriptManager()->GetScriptInstance(town) : nullptr;
    EXPECT_NE(script, nullptr);
    return script ? SaveBytes([&](VArchive& ar) { script->SerializeState(ar); }) : Bytes();
  }
  void Check(const Field& f) {
    SCOPED_TRACE(f.what);
    ASSERT_LT(f.at + 4, good.size());
    const Bytes bad = SetI32(good, f.at, f.value);
    ASSERT_NE(bad, good);
    WriteFile(SlotFile(5), bad);
    log.Clear();
    if (auto* notices = dynamic_cast<FrameInGameMessages*>(gui->FindWindowA(WT_INGAME_MESSAGES))) notices->ClearMessageData();
    EXPECT_EQ(saves->LoadSlotIntoNewCampaign(5), 0);
    EXPECT_FALSE(log.Contains("could not be restored"));
    EXPECT_TRUE(log.Contains("failed while being read"));  // not seen by the check before
    EXPECT_TRUE(NoticeShown("str_LOAD_GAME_FAILED"));
  }
};

TEST_F(DamagedFieldTest, AFieldDamagedInsideABlockFailsTheLoadAndTheRunningGameComesBackWhole) {
  MoveOn();
  const Bytes before = saves->WriteSaveGameBytes();
  for (const Field& f : Fields()) {
    Check(f);
    EXPECT_TRUE(SameBytes(before, saves->WriteSaveGameBytes())) << f.what;
    EXPECT_EQ(GameSessionManager::GetInstance()->GetPlayer()->GetMoney(), 877) << f.what;
  }
  EXPECT_EQ(saves->LoadSlotIntoNewCampaign(3), 1);
  EXPECT_EQ(GameSessionManager::GetInstance()->GetPlayer()->GetMoney(), 777);
}

// A save reads onto the world map; the game restored after a failed load goes back
// into the town it was in, without arriving there a second time.
TEST_F(DamagedFieldTest, InATownAFieldDamagedInsideABlockLeavesThePlayerInThatTown) {
  const Field damaged = Fields()[3];  // a huge story mission count
  GameManager* game = GameManager::GetInstance();
  TownManager* towns = TownManager::GetInstance();
  game->Teleport("town_saltmarsh");
  SettleFrames(3);
  ASSERT_TRUE(game->IsPlayerOnLand());
  ASSERT_STREQ(towns->GetCurrentTownInfo().name.AsChar(), "town_saltmarsh");
  // The voyage's mission, done on entering, is closed (and paid) once.
  MissionManager::GlobalManager().Update();
  const int money = GameSessionManager::GetInstance()->GetPlayer()->GetMoney();
  EXPECT_TRUE(FogOfWarManager::GetInstance()->IsEnabled());
  const Bytes townValues = TownScriptValues();

  Check(damaged);
  EXPECT_EQ(log.Matching("GameManager: to town town_saltmarsh").size(), 1u);
  SettleFrames(3);
  EXPECT_TRUE(game->IsPlayerOnLand());
  EXPECT_STREQ(towns->GetCurrentTownInfo().name.AsChar(), "town_saltmarsh");
  EXPECT_NE(towns->GetCurrentTownInfo().town, nullptr);
  // Back, not arrived again: the town script's values are those it had.
  EXPECT_TRUE(SameBytes(townValues, TownScriptValues()));
  EXPECT_FALSE(log.Contains("ashore, visit 2"));
  EXPECT_TRUE(FogOfWarManager::GetInstance()->IsEnabled());
  EXPECT_EQ(GameSessionManager::GetInstance()->GetPlayer()->GetMoney(), money);

  // A load that works still starts on the world map.
  EXPECT_EQ(saves->LoadSlotIntoNewCampaign(3), 1);
  EXPECT_FALSE(game->IsPlayerOnLand());
  EXPECT_TRUE(towns->GetCurrentTownInfo().name.IsEmpty());
  // The towns read from the save outlast the world map as the fresh ones do: the
  // town entered is known and keeps its fog of war.
  game->Teleport("town_saltmarsh");
  EXPECT_NE(towns->GetCurrentTownInfo().town, nullptr);
  EXPECT_TRUE(FogOfWarManager::GetInstance()->IsEnabled());
}

TEST_F(DamagedFieldTest, FromTheTitleScreenAFieldDamagedInsideABlockLeavesTheTitleScreen) {
  const std::vector<Field> fields = Fields();
  MissionManager::GlobalManager().EndCampaign(true, false);
  ASSERT_EQ(gui->GetCurrentFrame(), gui->FindWindowA(WT_MAIN_MENU));
  for (const Field& f : fields) {
    Check(f);
    EXPECT_FALSE(GameSessionManager::HasInstance()) << f.what;
    EXPECT_EQ(gui->GetCurrentFrame(), gui->FindWindowA(WT_MAIN_MENU)) << f.what;
  }
  EXPECT_EQ(saves->LoadSlotIntoNewCampaign(3), 1);
}

// How often the part stands in the file.
int CountIn(const SaveGameCampaignTest::Bytes& file, const SaveGameCampaignTest::Bytes& part) {
  int n = 0;
  for (auto it = file.begin(); (it = std::search(it, file.end(), part.begin(), part.end())) != file.end(); ++it) ++n;
  return n;
}

// The file with one part in the place of another (the first time it stands there).
SaveGameCampaignTest::Bytes Replace(const SaveGameCampaignTest::Bytes& file, const SaveGameCampaignTest::Bytes& part,
                                    const SaveGameCampaignTest::Bytes& with) {
  const size_t at = Find(file, part);
  if (at == std::string::npos) return file;
  SaveGameCampaignTest::Bytes out(file.begin(), file.begin() + (std::ptrdiff_t)at);
  out.insert(out.end(), with.begin(), with.end());
  out.insert(out.end(), file.begin() + (std::ptrdiff_t)(at + part.size()), file.end());
  return out;
}

SaveGameCampaignTest::Bytes SetF32(SaveGameCampaignTest::Bytes b, size_t at, float value) {
  uint32_t u = 0;
  memcpy(&u, &value, 4);
  return SetI32(std::move(b), at, (int32_t)u);
}

// A save's won places name the campaign's marked places only. Another name (the
// camera the save itself brings back, the wreck, an island) fails the load as other
// damage does, and takes nothing from the world: the game that ran goes on.
TEST_F(BadSaveTest, AWonPlaceThatIsNoMarkedPlaceFailsTheLoadAndTakesNothingFromTheWorld) {
  GameSessionManager::GetInstance()->SetPlaceBeaten("MarkedSpot_Kraken");
  ASSERT_EQ(saves->SaveGame(3), 1);
  good = ReadFile(SlotFile(3));
  const Bytes won = ArchiveString("MarkedSpot_Kraken");
  ASSERT_EQ(CountIn(good, won), 1);
  MoveOn();
  const Bytes before = saves->WriteSaveGameBytes();
  for (const char* name : {"CameraEntity", "OldWreck", "Island_Saltmarsh", "Island_Siren"}) {
    SCOPED_TRACE(name);
    WriteFile(SlotFile(5), Replace(good, won, ArchiveString(name)));
    log.Clear();
    if (auto* notices = dynamic_cast<FrameInGameMessages*>(gui->FindWindowA(WT_INGAME_MESSAGES))) notices->ClearMessageData();
    EXPECT_EQ(saves->LoadSlotIntoNewCampaign(5), 0);
    EXPECT_TRUE(log.Contains("names a won place that is no marked place"));
    EXPECT_TRUE(NoticeShown("str_LOAD_GAME_FAILED"));
    EXPECT_TRUE(SameBytes(before, saves->WriteSaveGameBytes()));
    Vision::Game.FreeRemovedEntities();
    EXPECT_NE(FindByKey(name), nullptr);
    EXPECT_NE(FindByKey("MarkedSpot_Queen"), nullptr);
  }
  // The slot as saved loads: the kraken's place is won and its buoy gone, the rest stands.
  EXPECT_EQ(saves->LoadSlotIntoNewCampaign(3), 1);
  Vision::Game.FreeRemovedEntities();
  EXPECT_TRUE(GameSessionManager::GetInstance()->IsPlaceBeaten("MarkedSpot_Kraken"));
  EXPECT_EQ(FindByKey("MarkedSpot_Kraken"), nullptr);
  for (const char* key : {"CameraEntity", "OldWreck", "Island_Saltmarsh", "Island_Siren", "MarkedSpot_Queen"})
    EXPECT_NE(FindByKey(key), nullptr) << key;
}

// Numbers a save holds that are no number, or places beyond the world, fail the
// load as other damage does: the player's ship's place, turn and speed, a potion's
// effect and time, an entity record's place, the header's time. The game that ran
// goes on, and the player is told.
class DamagedNumberTest : public BadSaveTest {
 protected:
  static constexpr float kShipX = 123.25f, kShipY = 456.75f, kSpeed = 1.375f;
  static constexpr float kPotionTime = 41.625f, kPotionEffect = 0.4375f;
  void SetUp() override {
    BadSaveTest::SetUp();
    auto* ship = static_cast<ShipEntity*>(GameManager::GetInstance()->GetPlayerEntity());
    ASSERT_NE(ship, nullptr);
    ASSERT_NE(ship->GetStats(), nullptr);
    Place(ship, VisVector_cl(kShipX, kShipY, 0));
    ship->GetStats()->SetSpeedMultiplier(kSpeed);
    ArtifactManager::GetInstance()->ActivatePotion(7, kPotionTime, kPotionEffect);
    ASSERT_EQ(saves->SaveGame(3), 1);
    good = ReadFile(SlotFile(3));
  }
  // Where a run of floats stands in the file (once only).
  size_t Floats(std::initializer_list<float> values) const {
    archive_test::ByteWriter w;
    for (float v : values) w.F32(v);
    EXPECT_EQ(CountIn(good, w.Get()), 1);
    return Find(good, w.Get());
  }
};

TEST_F(DamagedNumberTest, ANumberThatIsNoNumberOrAPlaceBeyondTheWorldFailsTheLoad) {
  const float kNan = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
  const char* const kNoNumber = "a number read is not finite";
  const char* const kOutside = "a vector read lies outside the world";
  // The ship record holds its place, then its turn, then its speed factor.
  const size_t ship = Floats({kShipX, kShipY});
  const size_t potion = Floats({kPotionTime, kPotionEffect});
  // The record's class (16 bytes) and its empty key, then its place.
  const size_t record = Find(good, ArchiveString("StaticEntity")) + 16 + 4;
  const struct {
    const char* what;
    size_t at;
    float value;
    const char* logged;
  } cases[] = {
      {"ship's x no number", ship, kNan, kNoNumber},
      {"ship's y infinite", ship + 4, kInf, kNoNumber},
      {"ship beyond the world", ship, 2.0e6f, kOutside},
      {"ship's turn no number", ship + 16, kNan, kNoNumber},
      {"ship's speed factor no number", ship + 32, kNan, kNoNumber},
      {"ship's speed factor infinite", ship + 32, -kInf, kNoNumber},
      {"potion's effect no number", potion + 4, kNan, kNoNumber},
      {"potion's time infinite", potion, kInf, kNoNumber},
      {"record's place no number", record + 4, kNan, kNoNumber},
      {"record below the world", record + 8, -3.0e7f, kOutside},
      {"world time no number", NationCountAt(good) - 4, kNan, kNoNumber},
  };
  MoveOn();
  const Bytes before = saves->WriteSaveGameBytes();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_LT(c.at + 4, good.size());
    WriteFile(SlotFile(5), SetF32(good, c.at, c.value));
    log.Clear();
    if (auto* notices = dynamic_cast<FrameInGameMessages*>(gui->FindWindowA(WT_INGAME_MESSAGES))) notices->ClearMessageData();
    EXPECT_EQ(saves->LoadSlotIntoNewCampaign(5), 0);
    EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    EXPECT_TRUE(NoticeShown("str_LOAD_GAME_FAILED"));
    EXPECT_TRUE(SameBytes(before, saves->WriteSaveGameBytes()));
    EXPECT_EQ(GameSessionManager::GetInstance()->GetPlayer()->GetMoney(), 877);
  }
  // The slot as saved loads, its numbers as they were.
  EXPECT_EQ(saves->LoadSlotIntoNewCampaign(3), 1);
  auto* loaded = static_cast<ShipEntity*>(GameManager::GetInstance()->GetPlayerEntity());
  ASSERT_NE(loaded, nullptr);
  EXPECT_FLOAT_EQ(loaded->GetPosition().x, kShipX);
  EXPECT_FLOAT_EQ(loaded->GetStats()->GetSpeedMultiplier(), kSpeed);
  EXPECT_FLOAT_EQ(ArtifactManager::GetInstance()->GetEffect(7), kPotionEffect);
}

// Counts the steps of saving and loading that the save-game manager announces.
struct StepCounter : IVisCallbackHandler_cl {
  StepCounter() {
    for (VCallback* c : Steps()) c->RegisterCallback(this);
  }
  ~StepCounter() override {
    for (VCallback* c : Steps()) c->DeregisterCallback(this);
  }
  static std::vector<VCallback*> Steps() {
    return {&SaveGameManagerProto::OnBeforeSave, &SaveGameManagerProto::OnAfterSave,
            &SaveGameManagerProto::OnBeforeLoad, &SaveGameManagerProto::OnAfterLoad};
  }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    const std::vector<VCallback*> steps = Steps();
    counts[std::find(steps.begin(), steps.end(), data->m_pSender) - steps.begin()]++;
  }
  std::vector<int> counts = std::vector<int>(4, 0);
};

TEST_F(BadSaveTest, ASaveThatCannotBeWrittenKeepsTheOldFile) {
  // The temporary file's place is taken by a folder: the write fails (also for root).
  std::filesystem::create_directories(SlotFile(3, ".gam.tmp"));
  GameSessionManager::GetInstance()->GetPlayer()->AddMoney(1);
  log.Clear();
  StepCounter steps;
  EXPECT_EQ(saves->SaveGame(3), 0);
  EXPECT_TRUE(log.Contains("SaveGame(3): "));
  EXPECT_EQ(ReadFile(SlotFile(3)), good);
  // Nothing was announced for a file that could not be made.
  EXPECT_EQ(steps.counts, (std::vector<int>{0, 0, 0, 0}));
  std::filesystem::remove_all(SlotFile(3, ".gam.tmp"));
  EXPECT_EQ(saves->SaveGame(3), 1);
  EXPECT_EQ(steps.counts, (std::vector<int>{1, 1, 0, 0}));
  // What was written, and where, is in the log.
  EXPECT_TRUE(log.Contains("SaveGame(3): " + std::to_string(ReadFile(SlotFile(3)).size()) + " bytes written to \""));
  // A load keeps the running campaign (one save in memory) and reads the slot once.
  EXPECT_EQ(saves->LoadSlotIntoNewCampaign(3), 1);
  EXPECT_EQ(steps.counts, (std::vector<int>{2, 1, 1, 1}));
  EXPECT_NE(ReadFile(SlotFile(3)), good);
  EXPECT_FALSE(std::filesystem::exists(SlotFile(3, ".gam.tmp")));
  // Slots outside 1..20 write nothing.
  EXPECT_EQ(saves->SaveGame(0), 0);
  EXPECT_EQ(saves->SaveGame(21), 0);
  EXPECT_FALSE(std::filesystem::exists(SlotFile(21)));
}

// A value the reader would refuse fails the save as an unwritable file does: the
// slot keeps its old file, the automatic save tells the player, and nothing reports
// bytes written. Once the value is gone the game saves again.
TEST_F(BadSaveTest, ASaveHoldingAValueItsReaderRefusesIsNotWrittenAndTheOldFileStays) {
  const float kNan = std::numeric_limits<float>::quiet_NaN();
  auto* ship = static_cast<ShipEntity*>(GameManager::GetInstance()->GetPlayerEntity());
  ASSERT_NE(ship, nullptr);
  auto* movement = ship->Components<ShipMovementComponent>();
  ASSERT_NE(movement, nullptr);
  const VisVector_cl shipAt = ship->GetPosition();
  VisBaseEntity_cl* far = nullptr;
  const struct {
    const char* what;
    std::function<void()> spoil, mend;
    const char* logged;
  } cases[] = {
      // A shop rating is no range's: it is written as it stands.
      {"ship's damage rating no number", [&] { ship->GetStats()->SetDamageRating(kNan); },
       [&] { ship->GetStats()->SetDamageRating(0.0f); }, "a number written is not finite"},
      {"record beyond the world",
       [&] {
         far = Vision::Game.CreateEntity("StaticEntity", VisVector_cl(2.0e6f, 0.0f, 0.0f));
         static_cast<BaseEntity*>(far)->SetSave(1);
       },
       [&] {
         far->Remove();
         Vision::Game.FreeRemovedEntities();
       },
       "a vector written lies outside the world"},
      {"ship beyond the world", [&] { Place(ship, VisVector_cl(0.0f, -3.0e6f, 0.0f)); }, [&] { Place(ship, shipAt); },
       "a vector written lies outside the world"},
      // Written first into the ship's own component archive, which the save carries.
      {"ship's heading no number",
       [&] {
         float heading = kNan;
         movement->MessageFunction(9, (INT_PTR)&heading, 0);
       },
       [&] {
         float heading = 0.0f;
         movement->MessageFunction(9, (INT_PTR)&heading, 0);
       },
       "its file was not written whole"},
      // A text longer than its reader takes, as a number that is no number.
      {"unit's soldier script longer than a save keeps",
       [&] { Unit()->SetSoldierScriptFile(std::string(UnitEntity::MAX_SCRIPT_NAME_LENGTH + 1, 's').c_str()); },
       [&] { Unit()->SetSoldierScriptFile(""); },
       "UnitEntity: the soldier script has 261 bytes, more than the 260 a save keeps; it is not written"},
  };
  saves->AutoSave();
  const Bytes auto20 = ReadFile(SlotFile(20));
  ASSERT_FALSE(auto20.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    log.Clear();
    if (auto* notices = dynamic_cast<FrameInGameMessages*>(gui->FindWindowA(WT_INGAME_MESSAGES))) notices->ClearMessageData();
    EXPECT_EQ(saves->SaveGame(3), 0);
    saves->AutoSave();
    EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    EXPECT_FALSE(log.Contains("bytes written"));
    EXPECT_TRUE(NoticeShown("str_SAVE_GAME_FAILED"));
    EXPECT_EQ(ReadFile(SlotFile(3)), good);
    EXPECT_EQ(ReadFile(SlotFile(20)), auto20);
    c.mend();
    EXPECT_EQ(saves->SaveGame(4), 1);
    EXPECT_EQ(saves->LoadSlotIntoNewCampaign(4), 1);
    ship = static_cast<ShipEntity*>(GameManager::GetInstance()->GetPlayerEntity());
    ASSERT_NE(ship, nullptr);
    movement = ship->Components<ShipMovementComponent>();
    ASSERT_NE(movement, nullptr);
  }
}

// What a save holds within the archive's limits but beyond the game's own ranges is
// taken within them as it is read, and the game saves and loads on from there.
class SaveValueRangeTest : public BadSaveTest {
 protected:
  ShipEntity* PlayerShip() const {
    auto* ship = static_cast<ShipEntity*>(GameManager::GetInstance()->GetPlayerEntity());
    EXPECT_NE(ship, nullptr);
    EXPECT_TRUE(ship && ship->GetStats() && ship->Components<ShipMovementComponent>());
    return ship;
  }
};

TEST_F(SaveValueRangeTest, AShipSavedFarOutsideTheWorldComesBackInsideTheGameArea) {
  ShipEntity* ship = PlayerShip();
  ASSERT_NE(ship, nullptr);
  Place(ship, VisVector_cl(5.0e5f, -5.0e5f, 0.0f));
  ASSERT_EQ(saves->SaveGame(4), 1);
  log.Clear();
  ASSERT_EQ(saves->LoadSlotIntoNewCampaign(4), 1);
  // Onto the field's corner, and from there ten units inside the sea's game area
  // (2950 from the middle), where the border leaves the ship alone.
  const float inside = 2950.0f - 10.0f / std::sqrt(2.0f);
  EXPECT_TRUE(log.Contains("lay outside the world at (500000, -500000); it is set back inside it at (2942.93, -2942.93)"));
  ship = PlayerShip();
  ASSERT_NE(ship, nullptr);
  EXPECT_NEAR(ship->GetPosition().x, inside, 0.01f);
  EXPECT_NEAR(ship->GetPosition().y, -inside, 0.01f);
  float side = 0.0f;
  EXPECT_TRUE(GameSessionManager::GetInstance()->IsPlayerShipInsideGameArea(&side));
  // It sails on from there towards the middle, and saved there it stays on the world.
  auto* movement = ship->Components<ShipMovementComponent>();
  movement->SetTargetHeading(VisVector_cl(0.0f, 0.0f, 0.0f));
  movement->MessageFunction(VIS_MSG_USER_SHIP_FULLSAILS, 0, 0);
  SettleFrames(50);
  EXPECT_FALSE(movement->IsOverBorder());
  EXPECT_GT(movement->GetLastForwardSpeed(), 0.0f) << "it sails on";
  EXPECT_NEAR(movement->GetTargetHeading(), movement->CalculateHeadingTo(VisVector_cl(0.0f, 0.0f, 0.0f)), 0.01f)
      << "its course is its own: the border does not turn it";
  ASSERT_EQ(saves->SaveGame(5), 1);
  log.Clear();
  ASSERT_EQ(saves->LoadSlotIntoNewCampaign(5), 1);
  EXPECT_FALSE(log.Contains("lay outside the world"));
}

// The hostile values every number the game holds is tried with: no number, the
// infinities, far beyond any range either way, a value far beyond a ship's, 0, and
// (for each field) the two ends of its own range.
struct Hostile {
  const char* what;
  float value;
  int end = 0;  // -1 the field's low end, 1 its high end (in place of the value)
};

std::vector<Hostile> HostileValues() {
  const float inf = std::numeric_limits<float>::infinity();
  return {{"no number", std::numeric_limits<float>::quiet_NaN()},
          {"infinity", inf},
          {"minus infinity", -inf},
          {"1e30", 1.0e30f},
          {"-1e30", -1.0e30f},
          {"5e5", 5.0e5f},
          {"0", 0.0f},
          {"the low end", 0.0f, -1},
          {"the high end", 0.0f, 1}};
}

float ValueFor(const Hostile& h, const ValueRanges::Range& range) {
  return h.end < 0 ? range.lo : h.end > 0 ? range.hi : h.value;
}

// What the range makes of a value: a value that is no number its own, else the
// nearest value within it.
float Taken(float value, const ValueRanges::Range& range) {
  return std::isnan(value) ? range.noNumber : std::clamp(value, range.lo, range.hi);
}

float TimedArtifactTime(int id) {
  const std::map<int, ArtifactManager::Effect>& timed = ArtifactManager::GetInstance()->GetTimedArtifacts();
  auto it = timed.find(id);
  return it == timed.end() ? 0.0f : it->second.time;
}

class HostileValuesTest : public SaveValueRangeTest {
 protected:
  ShipStats* Stats() const { return PlayerShip()->GetStats(); }
  ShipMovementComponent* Movement() const { return PlayerShip()->Components<ShipMovementComponent>(); }
  static ArtifactManager* Artifacts() { return ArtifactManager::GetInstance(); }

  // A setter a script or the game reaches, the field it sets and the field's range.
  struct Setter {
    const char* what;
    ValueRanges::Range range;
    std::function<void(float)> set;
    std::function<float()> get;
    // What the value given comes to before the range takes it: an upgrade adds to
    // the factor held.
    std::function<float(float)> given = [](float v) { return v; };
  };
  std::vector<Setter> Setters() {
    using namespace ValueRanges;
    GameManager* game = GameManager::GetInstance();
    return {
        {"ship's speed factor", kFactor, [this](float v) { Stats()->SetSpeedMultiplier(v); },
         [this] { return Stats()->GetSpeedMultiplier(); }},
        {"ship's damage factor", kFactor, [this](float v) { Stats()->SetDamageFactor(v); },
         [this] { return Stats()->GetDamageFactor(); }},
        {"ship's turn factor", kFactor, [this](float v) { Stats()->SetTurnMultiplier(v); },
         [this] { return Stats()->GetTurnMultiplier(); }},
        {"ship's ball flight factor", kFactor, [this](float v) { Stats()->SetBallFlightFactor(v); },
         [this] { return Stats()->GetBallFlightFactor(); }},
        {"ship's reload factor", kReloadFactor, [this](float v) { Stats()->SetReloadFactor(v); },
         [this] { return Stats()->GetReloadFactor(); }},
        {"ship's boarding time", kSecondsLeft, [this](float v) { Stats()->SetBoardingTime(v); },
         [this] { return Stats()->GetBoardingTime(); }},
        {"speed upgrade", kFactor, [this, game](float v) { game->UpgradeShipSpeed(v); },
         [this] { return Stats()->GetSpeedMultiplier(); }, [this](float v) { return Stats()->GetSpeedMultiplier() + v; }},
        {"reload upgrade", kReloadFactor, [this, game](float v) { game->UpgradeShipCannonLoadingTime(v); },
         [this] { return Stats()->GetReloadFactor(); }, [this](float v) { return Stats()->GetReloadFactor() - v; }},
        {"movement's speed factor", kFactor, [this](float v) { Movement()->SetSpeedFactor(v); },
         [this] { return Movement()->GetSpeedFactor(); }},
        {"movement's turn factor", kFactor, [this](float v) { Movement()->SetTurnFactor(v); },
         [this] { return Movement()->GetTurnFactor(); }},
        {"boost time", kSecondsLeft, [this](float v) { PlayerShip()->SetBoostTime(v); },
         [this] { return Movement()->GetBoostTime(); }},
        {"full-sail speed", kSpeed, [this](float v) { Movement()->SetSpeedFullSails(v); },
         [this] { return Movement()->GetSpeedFullSails(); }},
        {"battle-sail turn rate", kTurnRate, [this](float v) { Movement()->SetSpeedBattleSailsTurning(v); },
         [this] { return Movement()->GetSpeedBattleSailsTurning(); }},
        {"banana's effect", kEffect, [](float v) { Artifacts()->ActivateArtifact(BANANA, 30.0f, v, "", 0.0f); },
         [] { return Artifacts()->GetEffect(BANANA); }},
        {"rag doll's time", kSeconds, [](float v) { Artifacts()->ActivateArtifact(DOLLY, v, 1.0f, "", 0.0f); },
         [] { return TimedArtifactTime(DOLLY); }},
        {"scimitar's cool-down", kSeconds, [](float v) { Artifacts()->ActivateArtifact(SCIMITAR, 5.0f, 0.5f, "", v); },
         [] { return Artifacts()->GetArtifactCooldownTime(SCIMITAR); }},
        {"compass's effect", kDistanceEffect, [](float v) { Artifacts()->ActivateArtifact(COMPASS, 0.0f, v, "", 0.0f); },
         [] { return Artifacts()->GetEffect(COMPASS); }},
        {"figurehead's effect", kReloadEffect,
         [](float v) { Artifacts()->ActivateArtifact(FIGUREHEAD, 0.0f, v, "", 0.0f); },
         [] { return Artifacts()->GetEffect(FIGUREHEAD); }},
        {"wind in a bottle's effect", kEffect, [](float v) { Artifacts()->ActivatePotion(WIND_IN_A_BOTTLE, 30.0f, v); },
         [] { return Artifacts()->GetEffect(WIND_IN_A_BOTTLE); }},
        {"potion's time", kSeconds, [](float v) { Artifacts()->ActivatePotion(GHOST_POTION, v, 1.0f); },
         [] { return Artifacts()->GetTimeRemainingPotion(); }},
        {"grog's cool-down", kSeconds, [](float v) { Artifacts()->ResetGrogCooldown(v); },
         [] { return Artifacts()->GetGrogCooldown(); }},
    };
  }

  // The cannons of the ship's left side.
  static std::vector<CannonComponent*> LeftCannons(ShipEntity* ship) {
    std::vector<CannonComponent*> out;
    for (int i = 0; i < ship->GetNumChildren(); ++i) {
      VisObject3D_cl* child = ship->GetChild(i);
      if (!child->IsOfType(CannonEntity::GetClassTypeId())) continue;
      for (int c = 0; c < child->GetComponentCount(); ++c)
        if (auto* cannon = dynamic_cast<CannonComponent*>(child->GetComponent(c)))
          if (cannon->GetCannonGroup() == CANNON_GROUP_LEFT) out.push_back(cannon);
    }
    return out;
  }
};

// Each setter a script or the game reaches takes each hostile value within the range a
// load applies, and keeps it through a save and a load: the ship sails at full sails
// and fires a broadside without leaving the world or reloading for ever, and every
// save it writes loads.
TEST_F(HostileValuesTest, EverySetterTakesHostileValuesWithinTheRangeALoadApplies) {
  // The longest reload: 5 seconds times the highest factor, doubled for the special cannon.
  const float kLongestReload = 5.0f * ValueRanges::kReloadFactor.hi * 2.0f;
  const float kFastest = 1.5f * ((1.0f + ValueRanges::kEffect.hi) * ValueRanges::kMultiplier.hi * ValueRanges::kSpeed.hi +
                                 ValueRanges::kEffect.hi);
  for (const Hostile& h : HostileValues()) {
    SCOPED_TRACE(h.what);
    ShipEntity* ship = PlayerShip();
    ASSERT_NE(ship, nullptr);
    Artifacts()->ResetForNewGame();
    log.Clear();
    const std::vector<Setter> setters = Setters();
    for (const Setter& s : setters) {
      SCOPED_TRACE(s.what);
      const float value = ValueFor(h, s.range);
      const float expected = Taken(s.given(value), s.range);
      s.set(value);
      EXPECT_FLOAT_EQ(s.get(), expected);
    }
    if (h.value == 1.0e30f) {
      EXPECT_TRUE(log.Contains("ShipStats: the given speed factor 1e+30 is taken as 4"));
    }
    if (std::isnan(h.value)) {
      EXPECT_TRUE(log.Contains("ShipStats: the given speed factor is no number; it is taken as 1"));
    }

    Movement()->MessageFunction(VIS_MSG_USER_SHIP_FULLSAILS, 0, 0);
    ship->SendMsg(VIS_MSG_USER_CANNON_IGNITE_LEFT, PROJECTILE_BALL, 0);
    SettleFrames(60);
    EXPECT_TRUE(VisIsWorldPosition(ship->GetPosition()))
        << ship->GetPosition().x << ", " << ship->GetPosition().y << ", " << ship->GetPosition().z;
    // A ship's speed: full sails at the highest factors, a banana and the wind at most.
    EXPECT_GE(Movement()->GetLastForwardSpeed(), 0.0f);
    EXPECT_LE(Movement()->GetLastForwardSpeed(), kFastest);
    const std::vector<CannonComponent*> cannons = LeftCannons(ship);
    EXPECT_FALSE(cannons.empty());
    for (CannonComponent* cannon : cannons) {
      EXPECT_GE(cannon->GetReloadDelay(), 0.0f);
      EXPECT_LE(cannon->GetReloadDelay(), kLongestReload);
    }

    std::vector<float> held;
    for (const Setter& s : setters) held.push_back(s.get());
    ASSERT_EQ(saves->SaveGame(4), 1);
    ASSERT_EQ(saves->LoadSlotIntoNewCampaign(4), 1);
    ASSERT_NE(PlayerShip(), nullptr);
    for (size_t i = 0; i < setters.size(); ++i) EXPECT_FLOAT_EQ(setters[i].get(), held[i]) << setters[i].what;
    EXPECT_FALSE(log.Contains("the saved")) << "the load moved nothing the game had set";
  }

  // A button image the save could not keep is not shown; the game saves on.
  log.Clear();
  Artifacts()->ActivateArtifact(POWDER, 5.0f, 0.5f, std::string(1025, 'b').c_str(), 0.0f);
  EXPECT_TRUE(Artifacts()->IsActive(POWDER));
  EXPECT_TRUE(Artifacts()->GetActiveArtifactButtonImage().IsEmpty());
  EXPECT_TRUE(log.Contains("a button image name of 1025 bytes is longer than the 1024 a save keeps"));
  ASSERT_EQ(saves->SaveGame(4), 1);
  EXPECT_EQ(saves->LoadSlotIntoNewCampaign(4), 1);
}

// Each saved number of the ship, its movement, the artifacts and the clocks, written
// into the file with each hostile value: a value that is no number fails the load, as
// other damage does; any other is read within its range, and the game plays, saves
// and loads on.
TEST_F(HostileValuesTest, EverySavedFieldWithAHostileValueIsReadWithinItsRange) {
  using namespace ValueRanges;
  ShipStats* stats = Stats();
  ShipMovementComponent* movement = Movement();
  // Values that stand once in the file, to find the fields by.
  stats->SetSpeedMultiplier(1.125f);
  stats->SetDamageFactor(1.375f);
  stats->SetTurnMultiplier(1.625f);
  stats->SetBallFlightFactor(1.875f);
  stats->SetReloadFactor(0.875f);
  stats->SetBoardingTime(2.75f);
  movement->SetSpeedFactor(0.9375f);
  movement->SetTurnFactor(0.8125f);
  movement->SetBoostTime(6.5f);
  movement->SetSpeedFullSails(17.25f);
  ArtifactManager* artifacts = Artifacts();
  artifacts->ResetForNewGame();
  artifacts->ActivateArtifact(POWDER, 11.5f, 0.4375f, "", 33.25f);
  artifacts->ActivatePotion(WIND_IN_A_BOTTLE, 21.5f, 0.3125f);
  artifacts->ActivateArtifact(COMPASS, 0.0f, 412.5f, "", 0.0f);
  artifacts->ResetGrogCooldown(44.5f);
  artifacts->ResetToolCooldown(55.5f);
  ASSERT_EQ(saves->SaveGame(3), 1);
  good = ReadFile(SlotFile(3));

  // Where a run of floats stands in the file (once only).
  auto find = [&](std::initializer_list<float> values) {
    archive_test::ByteWriter w;
    for (float v : values) w.F32(v);
    EXPECT_EQ(CountIn(good, w.Get()), 1) << *values.begin();
    return Find(good, w.Get());
  };
  auto neverBelowZero = [](const Range& range) {
    return [range](float v) { return std::max(Taken(v, range), 0.0f); };
  };
  const struct Field {
    const char* what;
    size_t at;
    Range range;
    std::function<float()> get;
    std::function<float(float)> expected = nullptr;  // Taken in the range, unless given
  } fields[] = {
      {"speed factor", find({1.125f, 1.375f}), kFactor, [this] { return Stats()->GetSpeedMultiplier(); }},
      {"damage factor", find({1.375f, 1.625f}), kFactor, [this] { return Stats()->GetDamageFactor(); }},
      {"turn factor", find({1.625f, 1.875f}), kFactor, [this] { return Stats()->GetTurnMultiplier(); }},
      {"ball flight factor", find({1.875f, 0.875f}), kFactor, [this] { return Stats()->GetBallFlightFactor(); }},
      {"reload factor", find({1.875f, 0.875f}) + 4, kReloadFactor, [this] { return Stats()->GetReloadFactor(); }},
      {"boarding time", find({2.75f}), kSecondsLeft, [this] { return Stats()->GetBoardingTime(); }},
      {"movement's speed factor", find({0.9375f, 0.8125f}), kFactor, [this] { return Movement()->GetSpeedFactor(); }},
      {"movement's turn factor", find({0.9375f, 0.8125f}) + 4, kFactor, [this] { return Movement()->GetTurnFactor(); }},
      {"boost time", find({6.5f}), kSecondsLeft, [this] { return Movement()->GetBoostTime(); }},
      {"full-sail speed", find({17.25f}), kSpeed, [this] { return Movement()->GetSpeedFullSails(); }},
      {"powder's time", find({11.5f, 0.4375f}), kSecondsLeft, [] { return TimedArtifactTime(POWDER); }},
      {"powder's effect", find({11.5f, 0.4375f}) + 4, kEffect, [] { return Artifacts()->GetEffect(POWDER); }},
      {"powder's cool-down", find({33.25f, 0.4375f}), kSecondsLeft,
       [] { return Artifacts()->GetArtifactCooldownTime(POWDER); }},
      {"potion's time", find({21.5f, 0.3125f}), kSecondsLeft, [] { return Artifacts()->GetTimeRemainingPotion(); }},
      {"potion's effect", find({21.5f, 0.3125f}) + 4, kEffect, [] { return Artifacts()->GetEffect(WIND_IN_A_BOTTLE); }},
      {"compass's effect", find({412.5f}), kDistanceEffect, [] { return Artifacts()->GetEffect(COMPASS); }},
      {"grog's cool-down", find({44.5f, 55.5f}), kSecondsLeft, [] { return Artifacts()->GetGrogCooldown(); },
       neverBelowZero(kSecondsLeft)},
      {"tool's cool-down", find({44.5f, 55.5f}) + 4, kSecondsLeft, [] { return Artifacts()->GetToolCooldown(); },
       neverBelowZero(kSecondsLeft)},
      {"potion's full duration", find({21.5f, 11.5f}), kSeconds, [] { return Artifacts()->GetPotionFullDuration(); }},
      {"artifact's full duration", find({21.5f, 11.5f}) + 4, kSeconds,
       [] { return Artifacts()->GetArtifactFullDuration(); }},
  };
  // The clocks, which the frames of the load may move on a little.
  const size_t engineTime = NationCountAt(good) - 8, worldTime = NationCountAt(good) - 4;
  MoveOn();
  for (const Hostile& h : HostileValues()) {
    SCOPED_TRACE(h.what);
    Bytes bad = good;
    for (const Field& f : fields) {
      ASSERT_LT(f.at + 4, bad.size()) << f.what;
      bad = SetF32(bad, f.at, ValueFor(h, f.range));
    }
    bad = SetF32(SetF32(bad, engineTime, ValueFor(h, kClock)), worldTime, ValueFor(h, kClock));
    WriteFile(SlotFile(5), bad);
    const int money = GameSessionManager::GetInstance()->GetPlayer()->GetMoney();
    log.Clear();
    if (!std::isfinite(h.value)) {
      EXPECT_EQ(saves->LoadSlotIntoNewCampaign(5), 0);
      EXPECT_TRUE(log.Contains("a number read is not finite"));
      EXPECT_EQ(GameSessionManager::GetInstance()->GetPlayer()->GetMoney(), money) << "the game that ran goes on";
      continue;
    }
    ASSERT_EQ(saves->LoadSlotIntoNewCampaign(5), 1);
    for (const Field& f : fields) {
      const float value = ValueFor(h, f.range);
      EXPECT_FLOAT_EQ(f.get(), f.expected ? f.expected(value) : Taken(value, f.range)) << f.what;
    }
    for (float clock : {Vision::Timer.GetTime(), GameManager::GetInstance()->GetWorldTime()})
      EXPECT_NEAR(clock, Taken(ValueFor(h, kClock), kClock), 1.0f);
    if (h.value == 1.0e30f) {
      EXPECT_TRUE(log.Contains("ArtifactManager: the saved time 1e+30 is taken as 3600"));
    }

    // It plays on at full sails, and saves and loads again.
    Movement()->MessageFunction(VIS_MSG_USER_SHIP_FULLSAILS, 0, 0);
    SettleFrames(30);
    EXPECT_TRUE(VisIsWorldPosition(PlayerShip()->GetPosition()));
    ASSERT_EQ(saves->SaveGame(6), 1);
    EXPECT_EQ(saves->LoadSlotIntoNewCampaign(6), 1);
  }
}

}  // namespace

namespace {

// From the title screen no campaign runs: a save that fails while being read ends the
// campaign it began to fill and the main menu shows again.
TEST_F(SaveGameCampaignTest, FromTheMainMenuASaveThatFailsLeavesTheMainMenu) {
  StartCampaign();
  // The unit's record comes after the collectable's: only the read itself finds it.
  for (const char* cls : {"CollectableEntity", "UnitEntity"}) {
    VisBaseEntity_cl* e = Vision::Game.CreateEntity(cls, VisVector_cl(10.0f, 20.0f, 0.0f));
    static_cast<BaseEntity*>(e)->SetSave(1);
  }
  ASSERT_EQ(saves->SaveGame(3), 1);
  Bytes bad = ReadFile(SlotFile(3));
  const size_t at = Find(bad, ObjectHead(2, "UnitEntity"));
  ASSERT_NE(at, std::string::npos);
  bad[at] = 9;
  WriteFile(SlotFile(4), bad);
  MissionManager::GlobalManager().EndCampaign(true, false);
  ASSERT_FALSE(GameSessionManager::HasInstance());
  ASSERT_EQ(gui->GetCurrentFrame(), gui->FindWindowA(WT_MAIN_MENU));

  log.Clear();
  EXPECT_EQ(saves->LoadSlotIntoNewCampaign(4), 0);
  EXPECT_TRUE(log.Contains("unknown object tag 9"));
  EXPECT_TRUE(log.Contains("back to the main menu"));
  EXPECT_FALSE(GameSessionManager::HasInstance());
  EXPECT_NE(gui->FindWindowA(WT_MAIN_MENU), nullptr);
  EXPECT_EQ(gui->GetCurrentFrame(), gui->FindWindowA(WT_MAIN_MENU));
  // The good slot loads from there.
  EXPECT_EQ(saves->LoadSlotIntoNewCampaign(3), 1);
  EXPECT_TRUE(GameSessionManager::HasInstance());
}

}  // namespace
