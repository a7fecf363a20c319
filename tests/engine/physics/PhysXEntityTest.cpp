// Physics entities: the body made from their settings, settings copied again
// without remaking the actor, their saved form; and a kinematic body told to move
// while the frame's poses are written back, as a child following its parent is.
#include "PhysicsFixture.h"

#include "engine/physics/vPhysXEntity.h"
#include "support/ArchiveRoundTrip.h"

TEST_F(PhysicsTest, APhysicsEntityMakesItsBodyFromItsSettingsAndCopiesThemAgainCheaply) {
  auto* e = new vPhysXEntity();
  e->SetPosition(VisVector_cl(1, 2, 3));
  e->SetMass(7.0f);
  e->SetBoxSize(VisVector_cl(2, 3, 4));
  e->SetLocalOffset(VisVector_cl(0, 0, 1));
  e->SetPhysicsMode(VPHYSX_MODE_KINEMATIC);
  e->SetCollisionBitmask(6);
  e->SetContactReport(0);
  e->SetActorName("Yard");
  e->InitFunction();
  vPhysXRigidBody* body = e->GetRigidBody();
  ASSERT_NE(body, nullptr);
  EXPECT_FLOAT_EQ(body->GetMass(), 7.0f);
  EXPECT_TRUE(body->GetBoxSize() == VisVector_cl(2, 3, 4));
  EXPECT_EQ(body->GetPhysicsMode(), VPHYSX_MODE_KINEMATIC);
  EXPECT_EQ(body->GetCollisionBitmask(), 6u);
  EXPECT_EQ(body->GetContactReport(), 0);
  ASSERT_NE(body->GetActor(), nullptr);
  EXPECT_STREQ(body->GetActor()->getName(), "Yard");
  EXPECT_TRUE(body->GetActor()->getGlobalPosition().IsEqual(VisVector_cl(1, 2, 4), 1e-5f));

  // Copied again as they are, the actor stays; a new box makes a new one.
  NxActor* actor = body->GetActor();
  EXPECT_EQ(e->ApplySettingsToBody(), body);
  EXPECT_EQ(body->GetActor(), actor);
  e->SetCollisionBitmask(1);
  e->ApplySettingsToBody();
  EXPECT_EQ(body->GetActor(), actor);
  EXPECT_EQ(actor->getCollisionBitmask(), 1u);
  e->SetBoxSize(VisVector_cl(1, 1, 1));
  e->ApplySettingsToBody();
  EXPECT_TRUE(body->GetActor()->getShape(0)->getDimensions().IsEqual(VisVector_cl(0.5f, 0.5f, 0.5f), 1e-6f));
}

TEST_F(PhysicsTest, APhysicsEntityKeepsItsSettingsThroughItsSavedForm) {
  auto* original = new vPhysXEntity();  // the world unload frees them
  auto* fresh = new vPhysXEntity();
  original->SetMass(3.0f);
  original->SetBoxSize(VisVector_cl(1, 2, 3));
  original->SetLocalOffset(VisVector_cl(0, 1, 0));
  original->SetShapeType(VPHYSX_SHAPETYPE_CONVEX);
  original->SetPhysicsMode(VPHYSX_MODE_KINEMATIC);
  original->SetCollisionBitmask(0);
  original->SetContactReport(0);
  original->SetActorName("Boom");
  ASSERT_TRUE(archive_test::RoundTripSerialize(*original, *fresh));
  EXPECT_FLOAT_EQ(fresh->GetMass(), 3.0f);
  EXPECT_TRUE(fresh->GetBoxSize() == VisVector_cl(1, 2, 3));
  EXPECT_EQ(fresh->GetShapeType(), VPHYSX_SHAPETYPE_CONVEX);
  EXPECT_EQ(fresh->GetCollisionBitmask(), 0u);
  EXPECT_STREQ(fresh->GetActorName(), "Boom");
}

TEST_F(PhysicsTest, AKinematicBodyToldToMoveDuringTheWriteBackLeavesItsOwnerWhereItIs) {
  VisBaseEntity_cl* e = MakeEntity(VisVector_cl(0, 0, 5));
  vPhysXRigidBody* body = AddBox(e, VisVector_cl(1, 1, 1));
  body->SetPhysicsMode(VPHYSX_MODE_KINEMATIC);
  Step();
  module->OnRunPhysics(1.0f / 60.0f);
  // The owner went ahead; its body is to follow in the next frame.
  e->SetPosition(VisVector_cl(2, 0, 5));
  body->IncMotionDelta(VisVector_cl(2, 0, 0));
  module->FetchPhysicsResults();
  EXPECT_TRUE(e->GetPosition() == VisVector_cl(2, 0, 5));
  Step();
  EXPECT_TRUE(e->GetPosition().IsEqual(VisVector_cl(2, 0, 5), 1e-5f));
  EXPECT_TRUE(body->GetActor()->getGlobalPosition().IsEqual(VisVector_cl(2, 0, 5), 1e-5f));
}
