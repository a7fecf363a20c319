// The bundled collectables that float at sea glow, twice the size they would ashore,
// so that a passing ship sees them; each is a model of its own drawn in no nation's
// colour, not to be taken for the mark a move order leaves; a treasure picked up
// pays out and says how much.
#include "core/GameManager.h"
#include "entities/CollectableEntity.h"

#include "support/LandBattleWorld.h"
#include "support/StringKeys.h"

#include "engine/Vision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class SeaCollectablesDataTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_world.Start(1.0f / 30.0f));
    GameManager::GetInstance()->SetLocation(0);
  }
  void TearDown() override { m_world.Stop(); }

  LandBattleWorld m_world;

  CollectableEntity* Float(const char* script) {
    const std::string params = std::string("m_sCollectableScriptFile=\"") + script + "\"";
    return static_cast<CollectableEntity*>(
        Vision::Game.CreateEntity("CollectableEntity", VisVector_cl(10, 20, 0), nullptr, params.c_str()));
  }
};

TEST_P(SeaCollectablesDataTest, TheItemGlowsOnTheWorldMapAsAModelOfItsOwnInNoNationsColour) {
  CollectableEntity* item = Float(GetParam());
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->IsHighlightRunning());
  EXPECT_FLOAT_EQ(item->GetHighlightEffect()->GetScaling(), 2.0f);
  item->UpdateMesh();
  ASSERT_NE(item->GetMesh(), nullptr) << item->GetMeshFileName();
  VisBoundingBox_cl box;
  item->GetCurrentVisBoundingBox(box);
  ASSERT_TRUE(box.IsValid());
  // Big enough to see from the sea camera, small enough to be a thing afloat.
  const float length = std::max(box.m_vMax.x - box.m_vMin.x, box.m_vMax.y - box.m_vMin.y);
  EXPECT_GE(length, 1.5f);
  EXPECT_LE(length, 5.0f);
  // Whatever nation the nearest town gave it, it floats as no nation's.
  item->SetNation(3);
  ASSERT_TRUE(Vision::GetScriptManager()->GetScriptInstance(item)->ExecuteFunctionArg("OnCreate", "*"));
  EXPECT_EQ(item->GetNation(), 0);
}

class SeaTreasureDataTest : public SeaCollectablesDataTest {};

TEST_P(SeaTreasureDataTest, PickedUpItPaysOutAndSaysHowMuch) {
  lua_State* L = Vision::GetScriptManager()->GetMasterState();
  ASSERT_EQ(luaL_dostring(L, "Did = {} "
                             "GameManager.AddMoney = function(n) Did[#Did + 1] = 'money ' .. n end "
                             "GameManager.ShowMessageArg = function(key, value) Did[#Did + 1] = key .. ' ' .. value end"),
            0);
  CollectableEntity* item = Float(GetParam());
  ASSERT_NE(item, nullptr);
  IVScriptInstance* script = Vision::GetScriptManager()->GetScriptInstance(item);
  ASSERT_NE(script, nullptr);
  ASSERT_TRUE(script->ExecuteFunctionArg("OnCollect", "*"));
  ASSERT_EQ(luaL_dostring(L, "return table.concat(Did, ', ')"), 0);
  const std::string did = lua_tostring(L, -1);
  lua_settop(L, 0);
  // The amount paid is the amount told.
  const size_t comma = did.find(", ");
  ASSERT_NE(comma, std::string::npos) << did;
  const std::string paid = did.substr(std::string("money ").size(), comma - 6);
  EXPECT_EQ(did, "money " + paid + ", str_SEA_TREASURE_FOUND " + paid);
  EXPECT_GT(std::stoi(paid), 0);
  EXPECT_TRUE(StringKeys().count("str_SEA_TREASURE_FOUND"));
}

INSTANTIATE_TEST_SUITE_P(Bundled, SeaTreasureDataTest,
                         ::testing::Values("scripts\\Collectables\\SeaTreasure.lua",
                                           "scripts\\Collectables\\SeaTreasureRich.lua"));

INSTANTIATE_TEST_SUITE_P(Bundled, SeaCollectablesDataTest,
                         ::testing::Values("scripts\\Collectables\\SeaTreasure.lua",
                                           "scripts\\Collectables\\SeaTreasureRich.lua",
                                           "scripts\\Collectables\\MessageBottle.lua"));

}  // namespace
