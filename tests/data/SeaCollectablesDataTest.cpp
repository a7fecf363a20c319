// The bundled collectables that float at sea glow, twice the size they would ashore,
// so that a passing ship sees them.
#include "core/GameManager.h"
#include "entities/CollectableEntity.h"

#include "support/LandBattleWorld.h"

#include "engine/Vision.h"

#include <gtest/gtest.h>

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
};

TEST_P(SeaCollectablesDataTest, TheItemGlowsOnTheWorldMap) {
  const std::string params = std::string("m_sCollectableScriptFile=\"") + GetParam() + "\"";
  auto* item = static_cast<CollectableEntity*>(
      Vision::Game.CreateEntity("CollectableEntity", VisVector_cl(10, 20, 0), nullptr, params.c_str()));
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->IsHighlightRunning());
  EXPECT_FLOAT_EQ(item->GetHighlightEffect()->GetScaling(), 2.0f);
}

INSTANTIATE_TEST_SUITE_P(Bundled, SeaCollectablesDataTest,
                         ::testing::Values("scripts\\Collectables\\SeaTreasure.lua",
                                           "scripts\\Collectables\\SeaTreasureRich.lua",
                                           "scripts\\Collectables\\MessageBottle.lua"));

}  // namespace
