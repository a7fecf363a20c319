// Construction: progress by the clock, the plot's range, highlight and tutorial,
// beginning by message 203 or the dialog's Yes, the stage models over the build
// time, the rise out of the ground, the dialog's texts and price, and the save block.
#include "code/components/BuildingFixture.h"

#include "support/ArchiveRoundTrip.h"

#include "components/BuildableBuildingComponent.h"
#include "components/SpecialBuildingComponent.h"
#include "entities/PlayerStats.h"
#include "gui/CeguiCompat.h"
#include "gui/FrameConstruct.h"
#include "Managers/LocalizationTable.h"

#include "engine/base/VArchive.h"
#include "engine/core/VDynamicMesh.h"
#include "engine/core/VMeshManager.h"
#include "engine/core/VisParticleEffect.h"
#include "engine/core/VisParticleEffectFile.h"
#include "engine/core/VisParticleGroupManager.h"
#include "engine/core/VisLightSource.h"
#include "engine/core/VisWorld.h"
#include "engine/sound/VSoundManager.h"
#include "engine/sound/VSoundObject.h"
#include "engine/sound/VSoundResource.h"

#include <cmath>
#include <string>

namespace {

using archive_test::ByteWriter;
using archive_test::Bytes;

// The stage models are looked up beside this file, under the names construction_site_2, _4 and _5.
const char kSite[] = "models\\buildings\\construction_site.model";
// The shipyard model is 12 x 10, 8 high.
constexpr float kHalfLength = 6.0f;

// BuildableTest builds the shipyard plot and its construction component, and drives the world
// clock. Each MakePlot call overwrites the member plot.
class BuildableTest : public BuildingFixture {
 protected:
  // The shipyard plot of the stronghold: the final model, the site's stage models.
  BuildableBuildingComponent* MakePlot(float buildTime, bool withSpecial = true) {
    // The plot entity starts with the finished shipyard model; the component records it as the
    // final model before showing the construction site.
    plot = MakeBuilding("scripts\\buildings\\shipyard.lua", "models\\buildings\\shipyard.model");
    if (withSpecial) {
      auto* special = new SpecialBuildingComponent();
      special->SetWindowType(WT_SHIPYARD);
      EXPECT_TRUE(plot->AddComponent(special));
    }
    auto* buildable = new BuildableBuildingComponent();
    buildable->SetBuildTime(buildTime);
    buildable->SetConstructionMeshFile(kSite);
    // An update interval of 0 with world time means progress is read straight from the clock that
    // SetClock sets.
    buildable->SetUpdateInterval(0.0f);
    buildable->SetUseWorldTime(true);
    EXPECT_TRUE(plot->AddComponent(buildable));
    return buildable;
  }
  // Near places a character one unit past the model's half length, which is inside the range. One
  // unit further out is already outside it.
  UnitEntity* Near() { return MakeUnit(CHARACTER, kHalfLength + 1.0f); }
  // The clock is global world time, so values set here carry into later steps within the same
  // test.
  static void SetClock(float t) { GameManager::GetInstance()->SetWorldTime(t); }
  // A test that turns the sound manager on must not leave it on, so TearDown resets it before the
  // base fixture's cleanup.
  void TearDown() override {
    VSoundManager::GlobalManager().SetInitialized(false);
    BuildingFixture::TearDown();
  }
  // Model returns an empty string when the plot has no mesh, so string comparisons never see a
  // null pointer.
  const char* Model() const { return plot->GetMesh() ? plot->GetMesh()->GetFilename() : ""; }
  BuildingBaseEntity* plot = nullptr;
};

// Progress is (now - start) / buildTime, clamped to 0..1. For example, 10050 - 10000 = 50, and 50
// / 100 = 0.5. A clock set back to 9000 clamps to 0, and a build time of 0 or below gives 1 at
// once.
TEST_F(BuildableTest, ProgressRunsFromTheStartOverTheBuildTime) {
  struct Case {
    float buildTime, start, now, progress;
  };
  const Case cases[] = {
      {100.0f, 10000.0f, 10000.0f, 0.0f}, {100.0f, 10000.0f, 10050.0f, 0.5f}, {100.0f, 10000.0f, 10100.0f, 1.0f},
      {100.0f, 10000.0f, 10500.0f, 1.0f}, {100.0f, 10000.0f, 9000.0f, 0.0f},  // a clock set back
      {0.0f, 5.0f, 5.0f, 1.0f},           {-3.0f, 5.0f, 5.0f, 1.0f},
  };
  // Each case builds its own plot and character and removes them at the end, so no start time
  // carries over into the next case.
  for (const Case& c : cases) {
    BuildableBuildingComponent* buildable = MakePlot(c.buildTime, false);
    UnitEntity* character = Near();
    SetClock(c.start);
    Frames(1);
    // Before message 203, progress is 0 even though the clock is well past 0.
    EXPECT_EQ(buildable->GetProgress(), 0.0f) << "not begun";
    EXPECT_FALSE(buildable->IsContructing());
    plot->SendMsg(203);
    ASSERT_TRUE(buildable->IsContructing());
    EXPECT_EQ(buildable->GetStartTime(), c.start);
    SetClock(c.now);
    EXPECT_FLOAT_EQ(buildable->GetProgress(), c.progress) << c.buildTime << " " << c.now;
    plot->Remove();
    RemoveUnit(character);
  }
}

// A start at clock 0 must still count as begun; 50 of 100 seconds later the progress is 0.5.
TEST_F(BuildableTest, AConstructionBegunAtClockZeroIsUnderWay) {
  BuildableBuildingComponent* buildable = MakePlot(100.0f, false);
  Near();
  SetClock(0.0f);
  Frames(1);
  plot->SendMsg(203);
  // A construction under way is no longer offered, so CanConstruct turns false.
  EXPECT_TRUE(buildable->IsContructing()) << "a start time of 0 would read as not begun";
  EXPECT_FALSE(buildable->CanConstruct());
  SetClock(50.0f);
  EXPECT_NEAR(buildable->GetProgress(), 0.5f, 1e-4f);
}

// Only a unit of type CHARACTER can begin the construction. A HERO standing well inside the range
// is ignored.
TEST_F(BuildableTest, BeginsOnlyWithThePlayersCharacterInRange) {
  BuildableBuildingComponent* buildable = MakePlot(60.0f);
  // Two units past the half length is the boundary, and it counts as out of range.
  UnitEntity* character = MakeUnit(CHARACTER, kHalfLength + 2.0f);  // exactly at the distance
  MakeUnit(HERO, kHalfLength + 1.0f);                                // a hero does not count
  SetClock(100.0f);
  Frames(1);
  EXPECT_FALSE(buildable->IsInRange());
  EXPECT_FALSE(Highlighted(plot));
  plot->SendMsg(203);
  EXPECT_FALSE(buildable->IsContructing()) << "203 out of range does nothing";
  // Out of range, the tutorial page is not requested either.
  EXPECT_TRUE(TutorialManager::GetInstance()->GetQueue().empty());

  // In range: highlighted, and the tutorial page asked for once.
  character->SetPosition(VisVector_cl(kHalfLength + 1.0f, 0, 0));
  Frames(1);
  EXPECT_TRUE(buildable->CanConstruct());
  EXPECT_TRUE(Highlighted(plot));
  EXPECT_EQ(VEntityHighlightManager::GetInstance()->GetHighlightColour(plot), BuildableBuildingComponent::kHighlightColour);
  // Coming into range queues exactly one tutorial request, whose text is the component's
  // kTutorial.
  ASSERT_EQ(TutorialManager::GetInstance()->GetQueue().size(), 1u);
  EXPECT_STREQ(TutorialManager::GetInstance()->GetQueue()[0].AsChar(), BuildableBuildingComponent::kTutorial);
  character->SetPosition(VisVector_cl(50, 0, 0));
  Frames(1);
  EXPECT_FALSE(Highlighted(plot));
  // Once the queue is emptied, a return into range queues nothing, which shows the request is made
  // only the first time.
  TutorialManager::GetInstance()->ReleaseQueue();
  character->SetPosition(VisVector_cl(kHalfLength + 1.0f, 0, 0));
  Frames(1);
  EXPECT_TRUE(TutorialManager::GetInstance()->GetQueue().empty()) << "the first time only";

  // The sound manager is turned on so the construction sound creates an instance. The effect and
  // sound counts taken first make the new entries easy to find.
  VSoundManager::GlobalManager().SetInitialized(true);
  const int effects = VisParticleGroupManager_cl::GlobalManager().GetEffectCount();
  const int sounds = VSoundManager::GlobalManager().GetInstanceCount();
  // The visibility mask is cleared so that the full mask seen after 203 must come from the start
  // of construction.
  plot->SetVisibleBitmask(0);
  plot->SendMsg(203);
  ASSERT_TRUE(buildable->IsContructing());
  EXPECT_EQ(buildable->GetStartTime(), 100.0f);
  EXPECT_EQ(plot->GetVisibleBitmask(), 0xffffffffu);
  EXPECT_FALSE(Highlighted(plot));
  ASSERT_EQ(VisParticleGroupManager_cl::GlobalManager().GetEffectCount(), effects + 1);
  // The dust effect is appended, so it sits at the old count's index and is placed at the plot's
  // position.
  VisParticleEffect_cl* dust = VisParticleGroupManager_cl::GlobalManager().GetEffect(effects);
  EXPECT_STREQ(dust->GetSourceEffect()->GetFilename(), BuildableBuildingComponent::kConstructionEffect);
  EXPECT_TRUE(dust->GetPosition().IsEqual(plot->GetPosition(), 1e-4f));
  ASSERT_EQ(VSoundManager::GlobalManager().GetInstanceCount(), sounds + 1);
  EXPECT_STREQ(VSoundManager::GlobalManager().GetInstance(sounds)->GetResource()->GetFileName(),
               BuildableBuildingComponent::kConstructionSound);

  // Once begun it is neither in range nor highlighted, and a second 203 changes nothing.
  SetClock(110.0f);
  // A second 203 ten seconds later leaves the start time at 100.
  plot->SendMsg(203);
  Frames(1);
  EXPECT_EQ(buildable->GetStartTime(), 100.0f);
  EXPECT_FALSE(buildable->CanConstruct());
  EXPECT_FALSE(Highlighted(plot));
}

// The stage records are the construction mesh at 0, then each stage file that exists in order.
// That makes 3 stages, records 0 to 3, and nothing at 4.
TEST_F(BuildableTest, TheBuildingGrowsThroughTheStagesThatExistAndTakesItsModel) {
  BuildableBuildingComponent* buildable = MakePlot(100.0f);
  EXPECT_STREQ(buildable->GetFinalModelFile().AsChar(), "models\\buildings\\shipyard.model");
  // Stage files exist for 2, 4 and 5 only.
  ASSERT_EQ(buildable->GetStageCount(), 3);
  const char* const records[] = {"construction_site.model", "construction_site_2.model", "construction_site_4.model",
                                 "construction_site_5.model"};
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(buildable->GetMeshRecord(i), nullptr) << i;
    EXPECT_NE(std::string(buildable->GetMeshRecord(i)->GetFilename()).find(records[i]), std::string::npos) << i;
  }
  EXPECT_EQ(buildable->GetMeshRecord(4), nullptr);

  // parts counts how many meshes are merged into the plot's current model.
  auto parts = [&] { return VMeshManager::GetMergedPartCount(plot->GetMesh()); };
  // The character is needed only to begin the construction; it is removed right after 203, and the
  // stages go on without it.
  UnitEntity* character = Near();
  SetClock(1000.0f);
  Frames(1);
  EXPECT_STREQ(Model(), BuildableBuildingComponent::kMergedModelName);
  EXPECT_EQ(parts(), 1) << "before the start only the construction mesh";
  EXPECT_EQ(VMeshManager::GetMergedPart(plot->GetMesh(), 0), buildable->GetMeshRecord(0));
  EXPECT_EQ(buildable->GetCurrentStage(), 0);

  plot->SendMsg(203);
  RemoveUnit(character);
  // stage = trunc(3 x progress + 0.5). At 1017 the progress is 0.17, and 0.51 + 0.5 = 1.01 gives
  // stage 1. At 1010, 0.3 + 0.5 = 0.8 gives stage 0. At 1090, 2.7 + 0.5 = 3.2 gives stage 3.
  struct Step {
    float now;
    int stage;
  };
  // trunc(3 x progress + 0.5)
  for (const Step s : {Step{1010.0f, 0}, Step{1017.0f, 1}, Step{1050.0f, 2}, Step{1090.0f, 3}}) {
    // Each stage adds one merged part, so the count is stage + 1, and the part at the stage index
    // is that stage's mesh record.
    SetClock(s.now);
    Frames(1);
    EXPECT_EQ(buildable->GetCurrentStage(), s.stage) << s.now;
    EXPECT_EQ(parts(), s.stage + 1) << s.now;
    EXPECT_EQ(VMeshManager::GetMergedPart(plot->GetMesh(), s.stage), buildable->GetMeshRecord(s.stage));
  }
  // The merged box spans the tallest stage.
  VisBoundingBox_cl box;
  // The box of the merged model reaches z 8, the height of the tallest part.
  plot->GetBoundingBox(box);
  EXPECT_FLOAT_EQ(box.m_vMax.z, 8.0f);

  // At 1100 the progress is 1. Two frames let the plot take the final model and drop its
  // construction component.
  SetClock(1100.0f);
  Frames(2);
  EXPECT_STREQ(Model(), "models\\buildings\\shipyard.model");
  EXPECT_EQ(plot->Components<BuildableBuildingComponent>(), nullptr) << "the finished building keeps no plot";
}

TEST_F(BuildableTest, WithoutABuildTimeTheBuildingRisesOutOfTheGround) {
  BuildableBuildingComponent* buildable = MakePlot(0.0f);
  // A fixed step of 0.02 s makes the 500-frame limit below equal 10 seconds of rising.
  Vision::Timer.SetFixedTimeStep(0.02f);
  EXPECT_EQ(buildable->GetStageCount(), 0);
  EXPECT_STREQ(Model(), kSite) << "the plot shows the construction mesh";
  EXPECT_FLOAT_EQ(buildable->GetRiseTarget(), 0.0f);
  // The rise starts one building height, 8, below the target height of 0.
  EXPECT_FLOAT_EQ(buildable->GetRiseHeight(), -8.0f) << "one height of the building below";

  // A lamp and a fire on the building wait, off and paused, until it stands.
  auto* lamp = new VisLightSource_cl();
  // The lamp is attached to the plot, so it rises with it; when the rise ends it is switched on
  // and the fire is unpaused.
  Vision::World.AddLightSource(lamp);
  lamp->SetEnabled(false);
  lamp->AttachToParent(plot);
  VisParticleEffect_cl* fire = VisParticleGroupManager_cl::GlobalManager()
                                   .LoadFromFile(BuildableBuildingComponent::kConstructionEffect)
                                   ->CreateParticleEffectInstance(plot->GetPosition(), VisVector_cl(0, 0, 0));
  fire->SetPause(true);
  fire->AttachToParent(plot);

  // The character comes in range before the frames, but nothing moves until 203 begins the
  // construction.
  UnitEntity* character = Near();
  Frames(3);
  EXPECT_EQ(plot->GetPosition().z, 0.0f) << "nothing rises before the start";
  plot->SendMsg(203);
  RemoveUnit(character);
  EXPECT_STREQ(Model(), "models\\buildings\\shipyard.model");

  float highest = -100.0f;
  int frames = 0;
  // The loop ends when the component removes itself or the frame limit is reached; each frame
  // records the highest z reached.
  while (plot->Components<BuildableBuildingComponent>() && frames < 500) {
    Frames(1);
    ++frames;
    highest = std::max(highest, plot->GetPosition().z);
    // The plot's component is looked up again each frame because it may already have been removed.
    if (plot->Components<BuildableBuildingComponent>() && plot->Components<BuildableBuildingComponent>()->IsRising()) {
      EXPECT_FALSE(lamp->IsEnabled());
      EXPECT_TRUE(fire->IsPaused());
    }
  }
  EXPECT_TRUE(lamp->IsEnabled());
  EXPECT_FALSE(fire->IsPaused());
  EXPECT_NEAR(lamp->GetPosition().z, plot->GetPosition().z, 1e-4f) << "the lamp rose with it";
  ASSERT_EQ(plot->Components<BuildableBuildingComponent>(), nullptr) << "settled within 10 s";
  EXPECT_GT(frames, 10);
  // The peak goes above 0, yet the plot settles within 0.05 of 0.
  EXPECT_GT(highest, 0.0f) << "it may overshoot: nothing stops it at the target";
  EXPECT_NEAR(plot->GetPosition().z, 0.0f, 0.05f);
  float built = 0.0f;
  // A finished rise sets the rise achievement's value to 1.
  ASSERT_TRUE(AchievementManager::GetInstance()->GetValue(BuildableBuildingComponent::kRiseAchievement, built));
  EXPECT_EQ(built, 1.0f);
}

// ---- the construction dialog --------------------------------------------------------------

TEST_F(BuildableTest, TheDialogAsksWithNameProvisionAndPriceAndYesBuildsAndPays) {
  // The character in range and the running clock make the plot available to build before the
  // dialog opens.
  BuildableBuildingComponent* buildable = MakePlot(60.0f);
  Near();
  SetClock(50.0f);
  Frames(1);
  PlayerStats* player = GameSessionManager::GetInstance()->GetPlayer();
  ASSERT_NE(player, nullptr);
  // Adding the difference sets the player's gold to exactly 800, so paying the price of 500 leaves
  // 300.
  player->AddMoney(800 - player->GetMoney());

  buildable->ShowFrame();
  auto* dialog = Get<FrameConstruct>(WT_CONSTRUCT);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetPlot(), buildable);
  EXPECT_TRUE(dialog->GetRootWindow()->isVisible());
  // The price comes from the plot's building script. The text joins the building's name, what it
  // provides, and the price.
  EXPECT_EQ(dialog->GetPrice(), 500);
  EXPECT_EQ(CeguiCompat::ToUtf8(dialog->GetDescriptionWindow()->getText()),
            "Build the Shipyard here? It provides ships and repairs.\nIt costs 500 gold.");
  EXPECT_FALSE(dialog->GetYesButton()->isDisabled());

  // Yes begins the construction, charges the price, and asks for the dialog to be removed.
  Click(dialog->GetYesButton());
  EXPECT_TRUE(buildable->IsContructing());
  EXPECT_EQ(player->GetMoney(), 300);
  EXPECT_TRUE(dialog->isRequestingRemove());
  // The removal happens on the next scene frame, after which no window of type WT_CONSTRUCT is
  // left.
  SceneFrame();
  EXPECT_EQ(gui->FindWindowA(WT_CONSTRUCT), nullptr);
}

TEST_F(BuildableTest, ThePriceGreysYesWhenThePlayerCannotPay) {
  BuildableBuildingComponent* buildable = MakePlot(60.0f, false);
  PlayerStats* player = GameSessionManager::GetInstance()->GetPlayer();
  // 499 gold is one short of the price, which disables Yes.
  player->AddMoney(499 - player->GetMoney());
  // Clearing the script's name makes the dialog fall back to "building". The plot has no
  // SpecialBuildingComponent either, since MakePlot was called with false.
  ASSERT_TRUE(plot->SetScriptValue("sName", ""));
  buildable->ShowFrame();
  auto* dialog = Get<FrameConstruct>(WT_CONSTRUCT);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->GetYesButton()->isDisabled());
  // With Yes disabled, its two text layers are recoloured to the values compared here.
  EXPECT_EQ(std::string(dialog->GetComponent("Construct/Window/ButtonYes/Text")->getProperty("TextColours").c_str()),
            "tl:FF000000 tr:FF000000 bl:FF000000 br:FF000000");
  EXPECT_EQ(std::string(dialog->GetComponent("Construct/Window/ButtonYes/Text1")->getProperty("TextColours").c_str()),
            "tl:FFCCCCCC tr:FFCCCCCC bl:FFCCCCCC br:FFCCCCCC");
  // Without a name of its own, nor a building kind, the plot is a plain "building".
  EXPECT_EQ(CeguiCompat::ToUtf8(dialog->GetDescriptionWindow()->getText()),
            "Build the building here? It provides ships and repairs.\nIt costs 500 gold.");

  // No closes without building or paying.
  Click(dialog->GetComponent("Construct/Window/ButtonNo"));
  // No leaves both the construction and the gold unchanged, but still asks for the dialog's
  // removal.
  EXPECT_FALSE(buildable->IsContructing());
  EXPECT_EQ(player->GetMoney(), 499);
  EXPECT_TRUE(dialog->isRequestingRemove());
}

// Disposing of the component while its dialog is open detaches the dialog from it and asks for the
// dialog's removal.
TEST_F(BuildableTest, APlotThatGoesClosesItsDialog) {
  BuildableBuildingComponent* buildable = MakePlot(60.0f);
  buildable->ShowFrame();
  auto* dialog = Get<FrameConstruct>(WT_CONSTRUCT);
  ASSERT_NE(dialog, nullptr);
  plot->RemoveComponent(buildable);
  buildable->DisposeObject();
  EXPECT_EQ(dialog->GetPlot(), nullptr);
  EXPECT_TRUE(dialog->isRequestingRemove());
  // Nothing is left to call, nor to pay for.
  const int money = GameSessionManager::GetInstance()->GetPlayer()->GetMoney();
  // Yes on an orphaned dialog neither reaches the plot nor charges the player.
  dialog->ButtonYesClicked(CEGUI::EventArgs());
  EXPECT_EQ(GameSessionManager::GetInstance()->GetPlayer()->GetMoney(), money);
}

// ---- the save block -----------------------------------------------------------------------

TEST_F(BuildableTest, TheBlockRoundTripsAndAPassedBuildTimeCompletesOnLoad) {
  // Construction begins at 2000 with a 100-second build time, so the saved block holds a start of
  // 2000.
  BuildableBuildingComponent* buildable = MakePlot(100.0f);
  Near();
  SetClock(2000.0f);
  Frames(1);
  plot->SendMsg(203);
  BuildableBuildingComponent fresh;
  Bytes written;
  // The block carries the start time, the build time, the construction mesh file and the final
  // model file.
  ASSERT_TRUE(archive_test::RoundTripSerialize(*buildable, fresh, &written));
  EXPECT_EQ(fresh.GetStartTime(), 2000.0f);
  EXPECT_EQ(fresh.GetBuildTime(), 100.0f);
  EXPECT_STREQ(fresh.GetConstructionMeshFile().AsChar(), kSite);
  EXPECT_STREQ(fresh.GetFinalModelFile().AsChar(), "models\\buildings\\shipyard.model");

  // Read back after the build time has passed, the building is complete at once.
  SetClock(2500.0f);
  // The block is read back at clock 2500, when 500 seconds have passed against a build time of
  // 100.
  auto* loaded = new BuildableBuildingComponent();
  {
    // The read archive lives only within this scope, so it is closed before the component is
    // attached.
    archive_test::ReadArchive ar(written);
    loaded->Serialize(*ar);
    ASSERT_TRUE(ar->IsOK());
  }
  BuildingBaseEntity* other = MakeBuilding("", kSite);
  ASSERT_TRUE(other->AddComponent(loaded));
  // Attaching a component whose build time has passed puts the final model on the entity at once,
  // replacing the site mesh it was created with.
  EXPECT_STREQ(other->GetMesh()->GetFilename(), "models\\buildings\\shipyard.model");
  // One frame later the finished building drops its construction component.
  Frames(1);
  EXPECT_EQ(other->Components<BuildableBuildingComponent>(), nullptr);
}

TEST_F(BuildableTest, ADamagedBlockChangesNothing) {
  // Cases: a string length of 1 << 30; a wrong end mark "EOB"; version 3; a misspelt tag.
  const Bytes cases[] = {
      // a text longer than the block
      ByteWriter().Str("ARCH").U8(2).F32(5).F32(7).F32(9).F32(2).I32(1 << 30).Get(),
      ByteWriter().Str("ARCH").U8(2).F32(5).F32(7).F32(9).F32(2).Str("a").Str("b").I32(0).Str("EOB").Get(),
      ByteWriter().Str("ARCH").U8(3).Get(),
      ByteWriter().Str("ARHC").Get(),
  };
  // Each case reads into a new component, so the values compared are defaults: start 0, build time
  // 120, no mesh file.
  for (const Bytes& block : cases) {
    BuildableBuildingComponent reader;
    archive_test::ReadArchive ar(block);
    reader.Serialize(*ar);
    EXPECT_FALSE(ar->IsOK());
    // A failed read takes no field from the block, not even those read before the failure.
    EXPECT_EQ(reader.GetStartTime(), 0.0f);
    EXPECT_EQ(reader.GetBuildTime(), 120.0f);
    EXPECT_STREQ(reader.GetConstructionMeshFile().AsChar(), "");
  }
}

}  // namespace
