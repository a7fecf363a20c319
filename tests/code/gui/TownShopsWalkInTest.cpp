// The harbour town's shops: the hero walking up to the alchemist, the mansion, the
// tavern and the trading post of the bundled town scene enters each and its screen
// opens (the mansion once its faction offers a mission).
#include "code/components/BuildingFixture.h"

#include "components/SpecialBuildingComponent.h"
#include "gui/FrameAlchemist.h"
#include "gui/FramePirateMansion.h"
#include "support/ScratchSaveFolder.h"

#include <memory>

namespace {

class TownShopsWalkInTest : public BuildingFixture {
 protected:
  void SetUp() override {
    documents = std::make_unique<ScratchSaveFolder>();
    BuildingFixture::SetUp();
  }
  void TearDown() override {
    BuildingFixture::TearDown();
    documents.reset();
  }
  std::unique_ptr<ScratchSaveFolder> documents;
};

TEST_F(TownShopsWalkInTest, TheHeroEntersEachShopOfTheHarbourTown) {
  ASSERT_TRUE(Vision::LoadWorld("scenes\\town_harbour\\town_harbour.vscene"));
  gui->ShowFrame(WT_FADE_OUT);
  // Saltmarsh is the corsairs' town; their tribute is on offer.
  TownManager::GetInstance()->GetCurrentTownInfo().sceneType = 3;
  MissionManager::GlobalManager().InitializeMissions();
  MissionManager::GlobalManager().LoadFactionMissions();
  MissionManager::GlobalManager().OpenFactionMissionById(10);
  UnitEntity* hero = MakeUnit(CHARACTER, 0.0f);

  struct Shop {
    const char* key;
    WINDOW_TYPES type;
  };
  for (const Shop& shop : {Shop{"Alchemist", WT_ALCHEMIST}, Shop{"Mansion", WT_PIRATE_MANSION},
                           Shop{"Tavern", WT_TAVERN}, Shop{"TradingPost", WT_TRADING_POST}}) {
    SCOPED_TRACE(shop.key);
    VisBaseEntity_cl* building = Vision::Game.SearchEntity(shop.key);
    ASSERT_NE(building, nullptr);
    auto* special = building->Components<SpecialBuildingComponent>();
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(special->GetWindowType(), shop.type);

    // At the door, one unit in front of the building's box.
    VisBoundingBox_cl box;
    building->GetBoundingBox(box);
    hero->SetPosition(building->GetPosition() + VisVector_cl(box.m_vMax.x + 1.0f, 0, 0));
    Frames(1);
    ASSERT_TRUE(special->IsInRange());
    building->SendMsg(158);
    EXPECT_TRUE(gui->IsWindowVisible(shop.type));
    EXPECT_TRUE(gui->WantsGamePause());
    gui->CloseWindow(shop.type, true);
    gui->CloseWindow(WT_TUTORIAL, true);
  }
  EXPECT_TRUE(TownManager::GetInstance()->GetCurrentTownInfo().mansionVisited);
  ExpectNoCeguiFailure();
}

}  // namespace
