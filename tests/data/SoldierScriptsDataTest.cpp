// The bundled soldiers: every soldier script and every soldier placed in a scene
// names the head bone of its model, so that a stunned soldier wears the dizzy stars
// and goes limp; every soldier the campaign makes fights with the attack of his
// kind; a disbanded unit's soldiers take the disband scripts.
#include "components/CarryComponent.h"
#include "components/InfantryAttackComponent.h"
#include "components/RagdollComponent.h"
#include "components/RangedAttackComponent.h"
#include "entities/UnitEntityTemplate.h"
#include "entities/FSM/DizzyState.h"
#include "entities/SoldierEntity.h"
#include "entities/UnitEntity.h"

#include "support/LandBattleWorld.h"
#include "support/LogCapture.h"

#include "engine/Vision.h"
#include "engine/core/VDynamicMesh.h"
#include "engine/core/VScriptManager.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Script paths below are kept relative to this root, so they can be compared with what a soldier
// reports as its AI script.
const char* const kData = BRINEMARK_SOURCE_DIR "/data";

// Each test runs in a land battle world stepped at a fixed 1/30 s, with the location set to 1
// before any unit is made; TearDown stops the world again.
class SoldierScriptsDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_world.Start(1.0f / 30.0f));
    GameManager::GetInstance()->SetLocation(1);
  }
  void TearDown() override { m_world.Stop(); }

  // The bare unit has no soldier script; the tests set one before AddSoldier so the new soldier
  // takes it.
  static UnitEntity* MakeUnit(const VisVector_cl& at) {
    return static_cast<UnitEntity*>(Vision::Game.CreateEntity("UnitEntity", at));
  }

  // The soldier's model has the bone its head-bone property names.
  static void ExpectHeadBone(SoldierEntity* soldier) {
    ASSERT_NE(soldier->GetMesh(), nullptr) << "a soldier has a model";
    const VString& head = soldier->GetHeadBoneName();
    // An empty name fails here, before any bone lookup on the model.
    ASSERT_FALSE(head.IsEmpty());
    // Any non-negative index counts as the bone being found; the bone name is printed when it is
    // not.
    EXPECT_GE(soldier->GetMesh()->GetBoneIndexByName(head.AsChar()), 0) << head.AsChar();
  }

  LandBattleWorld m_world;
};

// Reads the file whole and in binary, so its text is unchanged; a file that cannot be opened gives
// an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every script that builds a soldier's states is a soldier script.
std::vector<std::string> SoldierScripts() {
  std::vector<std::string> scripts;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(kData) / "scripts")) {
    if (entry.path().extension() != ".lua" || ReadFile(entry.path()).find("CreateStateMachine") == std::string::npos)
      continue;
    // The path is made relative to the data root with forward slashes, e.g.
    // data/scripts/LandUnits/X.lua becomes "scripts/LandUnits/X.lua", the form checked against
    // GetAIScript below.
    scripts.push_back(fs::relative(entry.path(), kData).generic_string());
  }
  return scripts;
}

TEST_F(SoldierScriptsDataTest, EverySoldierScriptNamesAHeadBoneAndAStunnedSoldierWearsTheStarsAndGoesLimp) {
  const std::vector<std::string> scripts = SoldierScripts();
  // Without this floor, a misplaced data directory would find no scripts and the loop would pass
  // without checking anything.
  ASSERT_GE(scripts.size(), 10u);
  // The capture spans every script, so the two checks at the end see warnings from any of them.
  LogCapture log;
  for (const std::string& script : scripts) {
    SCOPED_TRACE(script);
    UnitEntity* unit = MakeUnit(VisVector_cl(0, 0, 0));
    // The script must be set before AddSoldier, because the soldier takes it when it is made.
    unit->SetSoldierScriptFile(script.c_str());
    SoldierEntity* soldier = unit->AddSoldier(nullptr);
    ASSERT_NE(soldier, nullptr);
    ASSERT_EQ(soldier->GetAIScript(), script.c_str()) << "the script loads";
    // A model named by file arrives on the next frame.
    m_world.Frame();
    ExpectHeadBone(soldier);
    ASSERT_NE(soldier->GetStateMachine(), nullptr);
    // The stun is forced through the state machine directly, without any hit.
    soldier->GetStateMachine()->ChangeState(DizzyState::GetInstance(), 2.0f);
    ASSERT_EQ(soldier->GetStateType(), STATE_DIZZY);
    EXPECT_NE(DizzyState::GetInstance()->GetPrefabInstance(soldier), nullptr) << "the stars over his head";
    EXPECT_NE(soldier->Components<RagdollComponent>(), nullptr) << "limp";
    // Both entities are removed unless already marked, then freed, so each script starts without
    // leftovers from the last one.
    for (VisBaseEntity_cl* e : {(VisBaseEntity_cl*)unit, (VisBaseEntity_cl*)soldier})
      if (!e->IsMarkedRemoved()) e->Remove();
    Vision::Game.FreeRemovedEntities();
  }
  EXPECT_TRUE(log.Matching("Head bone name not defined").empty());
  EXPECT_TRUE(log.Matching("Lua error").empty());
}

TEST_F(SoldierScriptsDataTest, EverySoldierPlacedInASceneNamesAHeadBoneOfItsModel) {
  int soldiers = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(kData) / "scenes")) {
    if (entry.path().extension() != ".vscene") continue;
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(entry.path().string().c_str())) << entry.path();
    // Only the root's direct entity children are looked at; entities nested deeper are not.
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement("entity"); e; e = e->NextSiblingElement("entity")) {
      if (!e->Attribute("class") || std::string(e->Attribute("class")) != "SoldierEntity") continue;
      SCOPED_TRACE(entry.path().filename().string() + " " + (e->Attribute("key") ? e->Attribute("key") : ""));
      ++soldiers;
      ASSERT_NE(e->Attribute("model"), nullptr);
      auto* soldier = static_cast<SoldierEntity*>(Vision::Game.CreateEntity("SoldierEntity", VisVector_cl(0, 0, 0)));
      // The soldier is made bare and given only the model and the head-bone variable from the
      // scene, so the entity's other settings do not affect the check.
      soldier->SetMesh(e->Attribute("model"));
      // An entity without the variable keeps the soldier's default head-bone name, and that
      // default is what gets checked.
      for (const TiXmlElement* v = e->FirstChildElement("var"); v; v = v->NextSiblingElement("var"))
        if (v->Attribute("name") && std::string(v->Attribute("name")) == "m_sHeadBoneName")
          soldier->SetVariable("m_sHeadBoneName", v->Attribute("value"));
      ExpectHeadBone(soldier);
      soldier->Remove();
    }
  }
  EXPECT_GE(soldiers, 1);
}

// The game script's unit table gives every kind of unit the campaign makes (the
// heroes, recruits, guards, prisoners) its soldier script; each soldier carries the
// attack component of his kind, and so does the queen of the monkey isle. The
// campaign's soldiers also carry loot sent for.
TEST_F(SoldierScriptsDataTest, EveryCampaignSoldierFightsWithTheAttackOfHisKind) {
  struct Shell {
    int type;
    ProjectileType shell;
  };
  // Unit types in the shell table must shoot that projectile and types in the marksmen set must
  // carry a rifle attack; every other type must carry the infantry attack.
  const Shell shells[] = {{7, PROJECTILE_STINKBOMB}, {8, PROJECTILE_ROCKET}, {9, PROJECTILE_BALL}};
  const std::set<int> marksmen = {11, 17, 23};
  LogCapture log;
  int fighters = 0;
  // A fatal assertion inside the lambda returns only from the lambda, so the loop goes on to the
  // next type. The fighters count grows only once a soldier exists.
  auto check = [&](int type, const char* script, bool carries) {
    UnitEntity* unit = MakeUnit(VisVector_cl(0, 0, 0));
    unit->SetUnitType(type);
    unit->SetSoldierScriptFile(script);
    SoldierEntity* soldier = unit->AddSoldier(nullptr);
    ASSERT_NE(soldier, nullptr);
    ++fighters;
    AttackComponent* attack = soldier->GetAttackComponent();
    ASSERT_NE(attack, nullptr) << "armed";
    EXPECT_GT(attack->GetRange(), 1.0f);
    const Shell* shell = nullptr;
    // The last matching entry wins; type 8, for example, gives PROJECTILE_ROCKET, and type 1 gives
    // none.
    for (const Shell& s : shells) shell = s.type == type ? &s : shell;
    if (shell) {
      ASSERT_TRUE(attack->IsOfType(RangedAttackComponent::GetClassTypeId()));
      EXPECT_EQ(static_cast<RangedAttackComponent*>(attack)->GetProjectileType(), shell->shell);
    } else if (marksmen.count(type)) {
      EXPECT_TRUE(attack->IsOfType(RifleAttackComponent::GetClassTypeId()));
    } else {
      EXPECT_TRUE(attack->IsOfType(InfantryAttackComponent::GetClassTypeId()));
    }
    EXPECT_EQ(soldier->Components<CarryComponent>() != nullptr, carries) << "carries loot";
    unit->Remove();
    soldier->Remove();
    Vision::Game.FreeRemovedEntities();
  };
  // Types 1 to 31 take their script from InitCharacter. Together with the queen below they make
  // the 32 fighters checked at the end.
  for (int type = 1; type <= 31; ++type) {
    SCOPED_TRACE(type);
    UnitEntityTemplate t;
    GameSessionManager::GetInstance()->InitCharacter(&t, (unsigned)type, false);
    ASSERT_FALSE(t.m_sSoldierScriptFile.IsEmpty());
    check(type, t.m_sSoldierScriptFile.AsChar(), true);
  }
  // The queen has type 0 and her script given by name, and she must not carry loot.
  check(0, "scripts\\LandUnits\\QueenDoruzuza.lua", false);
  EXPECT_EQ(fighters, 32);
  EXPECT_TRUE(log.Matching("Lua error").empty());
}

TEST_F(SoldierScriptsDataTest, DisbandedSoldiersTakeTheDisbandScripts) {
  UnitEntity* unit = MakeUnit(VisVector_cl(5, 5, 0));
  unit->SetNation(1);
  unit->SetSoldierScriptFile("scripts/LandUnits/SoldierScript.lua");
  SoldierEntity* soldier = unit->AddSoldier(nullptr);
  ASSERT_NE(soldier, nullptr);
  m_world.Frame();

  // Disbanding moves the soldier into another unit, so his parent is checked to be that new unit
  // rather than the old one.
  unit->Disband();
  UnitEntity* home = soldier->GetParentUnit();
  ASSERT_NE(home, nullptr);
  ASSERT_NE(home, unit);
  EXPECT_EQ(soldier->GetAIScript(), "scripts/LandUnits/Characters/AI/DisbandedUnit.lua");
  IVScriptInstance* script = Vision::GetScriptManager()->GetScriptInstance(soldier);
  ASSERT_NE(script, nullptr);
  // The script instance must hold the disband AI's hit handler, not just carry the new file name.
  EXPECT_TRUE(script->HasFunction("OnTakeHit"));
  // The nation set to 1 above must be cleared to 0 by disbanding.
  EXPECT_EQ(soldier->GetNation(), 0);
  ExpectHeadBone(soldier);

  // A soldier the disbanded unit makes itself takes its soldier script.
  SoldierEntity* townsman = home->AddSoldier(nullptr);
  ASSERT_NE(townsman, nullptr);
  // This frame lets the townsman's model arrive before his head bone is checked.
  m_world.Frame();
  EXPECT_EQ(townsman->GetAIScript(), "scripts/LandUnits/Characters/DisbandedScript.lua");
  ExpectHeadBone(townsman);
  EXPECT_NE(townsman->GetStateMachine(), nullptr);
}

}  // namespace
