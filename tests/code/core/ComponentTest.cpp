// Game components: typed property access by variable name, the debug component's
// message names with repeats collapsed, and the message name table.
#include "core/BaseComponent.h"
#include "core/ComponentMessages.h"
#include "core/DebugComponent.h"

#include "engine/Vision.h"

#include "support/VarKinds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A component with a variable of every kind the scripts can reach.
class CtProbeComponent : public BaseComponent, public VarKinds {
  // The V_IMPLEMENT_DYNCREATE_VARS line below gives this class the VarKinds variable table.
  V_DECLARE_DYNCREATE(CtProbeComponent)
};
void CtProbeComponent_BuildVarList(VARTABLE& t) { AddVarKinds<CtProbeComponent>(t); }
V_IMPLEMENT_DYNCREATE_VARS(CtProbeComponent, BaseComponent, &CtProbeComponent_BuildVarList)

TEST(BaseComponentTest, TypeRecordCreatesABareComponent) {
  // The object is made from its class name through the type record, and the test deletes it.
  VTypedObject* obj = VType::CreateObject("BaseComponent");
  ASSERT_NE(obj, nullptr);
  EXPECT_TRUE(obj->IsOfType(IVObjectComponent::GetClassTypeId()));
  EXPECT_EQ(static_cast<BaseComponent*>(obj)->GetComponentID(), 0);
  delete obj;
}

TEST(BaseComponentTest, PropertiesAreSetAndReadByTheirVariableKind) {
  CtProbeComponent c;
  // Numbers: integers and enumerations truncate.
  EXPECT_TRUE(c.SetPropertyNumber("m_iCount", -7.9));
  EXPECT_EQ(c.m_iCount, -7);
  EXPECT_TRUE(c.SetPropertyNumber("m_eMode", 2.7));
  EXPECT_EQ(c.m_eMode, 2);
  // 1e300 is far outside the int32 range, so the setter stores INT32_MAX instead of converting out
  // of range.
  EXPECT_TRUE(c.SetPropertyNumber("m_iCount", 1e300));
  EXPECT_EQ(c.m_iCount, INT32_MAX) << "clamped, not undefined";
  EXPECT_TRUE(c.SetPropertyNumber("m_fSpeed", 0.1));
  EXPECT_FLOAT_EQ(c.m_fSpeed, 0.1f);
  EXPECT_TRUE(c.SetPropertyNumber("m_dRange", 0.1));
  EXPECT_EQ(c.m_dRange, 0.1);
  double d = 0;
  ASSERT_TRUE(c.GetPropertyNumber("m_eMode", d));
  EXPECT_EQ(d, 2.0);
  ASSERT_TRUE(c.GetPropertyNumber("m_fSpeed", d));
  // The float widens exactly, so 0.1f read as a double is about 0.10000000149, not 0.1.
  EXPECT_EQ(d, (double)0.1f);

  EXPECT_TRUE(c.SetPropertyBool("m_bFlag", true));
  EXPECT_TRUE(c.m_bFlag);
  EXPECT_TRUE(c.SetPropertyBool("m_bIntFlag", true));
  // An integer flag stores 1 for true.
  EXPECT_EQ(c.m_bIntFlag, 1);
  bool b = false;
  ASSERT_TRUE(c.GetPropertyBool("m_bIntFlag", b));
  EXPECT_TRUE(b);

  // Vectors: integer vectors truncate each component; w is left alone.
  EXPECT_TRUE(c.SetPropertyVector("m_vCell", 4.9, -5.9, 6.0));
  EXPECT_EQ(c.m_vCell[0], 4);
  EXPECT_EQ(c.m_vCell[1], -5);
  EXPECT_TRUE(c.SetPropertyVector("m_vPos", 7, 8, 9));
  EXPECT_TRUE(c.m_vPos == VisVector_cl(7, 8, 9));
  EXPECT_EQ(c.m_vPos.w, 7.0f);
  EXPECT_TRUE(c.SetPropertyVector("m_vFar", 0.1, 0.2, 0.3));
  double x, y, z;
  ASSERT_TRUE(c.GetPropertyVector("m_vFar", x, y, z));
  EXPECT_EQ(z, 0.3);

  EXPECT_TRUE(c.SetPropertyText("m_sName", "Jolly"));
  EXPECT_STREQ(c.m_sName.AsChar(), "Jolly");
  VString text("old");
  ASSERT_TRUE(c.GetPropertyText("m_sModel", text));
  EXPECT_STREQ(text.AsChar(), "") << "a text without text reads empty";

  EXPECT_TRUE(c.SetPropertyColor("m_cTint", VColorRef(1, 2, 3, 4)));
  VColorRef colour;
  ASSERT_TRUE(c.GetPropertyColor("m_cTint", colour));
  EXPECT_TRUE(colour == VColorRef(1, 2, 3, 4));
}

// Each failing call returns false and leaves the value alone, so a kind that does not match is
// refused instead of converted.
TEST(BaseComponentTest, UnknownNamesAndWrongKindsChangeNothing) {
  CtProbeComponent c;
  c.m_iCount = 5;
  c.m_fSpeed = 1.5f;
  c.m_sName = "start";
  EXPECT_EQ(c.GetPropertyKind("m_nothing"), BaseComponent::PROPERTY_UNSUPPORTED);
  EXPECT_EQ(c.GetPropertyKind("m_sModel"), BaseComponent::PROPERTY_TEXT);
  EXPECT_EQ(c.GetPropertyKind("m_vCell"), BaseComponent::PROPERTY_VECTOR);
  EXPECT_FALSE(c.SetPropertyNumber("m_nothing", 1));
  // A null name is refused like an unknown one.
  EXPECT_FALSE(c.SetPropertyNumber(nullptr, 1));
  EXPECT_FALSE(c.SetPropertyNumber("m_sName", 1));
  EXPECT_FALSE(c.SetPropertyBool("m_iCount", true));
  EXPECT_FALSE(c.SetPropertyText("m_fSpeed", "3"));
  EXPECT_FALSE(c.SetPropertyColor("m_vPos", VColorRef()));
  EXPECT_FALSE(c.SetPropertyVector("m_cTint", 1, 2, 3));
  EXPECT_EQ(c.m_iCount, 5);
  EXPECT_FLOAT_EQ(c.m_fSpeed, 1.5f);
  EXPECT_STREQ(c.m_sName.AsChar(), "start");
  double d = 99;
  EXPECT_FALSE(c.GetPropertyNumber("m_bFlag", d));
  // On failure the out value keeps 99.
  EXPECT_EQ(d, 99);
}

// ---- debug component --------------------------------------------------------------

class DebugComponentTest : public ::testing::Test {
 protected:
  // A fixed step of a quarter second puts the once-a-second repeat report on exactly the fourth
  // frame. The message limit is raised to 100 here and set back to 8 in TearDown.
  void SetUp() override {
    Vision::Message.ClearAll();
    Vision::Message.SetMaxNum(100);
    m_savedStep = Vision::Timer.GetFixedTimeStep();
    Vision::Timer.SetFixedTimeStep(0.25f);
  }
  void TearDown() override {
    // Restores the saved step, the limit of 8 and an empty message list for later tests.
    Vision::Timer.SetFixedTimeStep(m_savedStep);
    Vision::Message.SetMaxNum(8);
    Vision::Message.ClearAll();
  }
  // One frame of a quarter second.
  static void Frame() {
    Vision::Timer.Update();
    Vision::Callbacks.OnUpdateSceneBegin.TriggerCallbacks();
  }
  static std::vector<std::string> Shown() { return Vision::Message.GetMessages(); }
  float m_savedStep = 0;
};

// The first message is shown once and the four repeats are counted. The count line " : (4)"
// appears only when a different message arrives, just before it. 999 has no name, so it shows as
// Undefined Message.
TEST_F(DebugComponentTest, RepeatsCollapseUntilADifferentMessage) {
  VisTypedEngineObject_cl owner;
  auto* debug = new DebugComponent();
  ASSERT_TRUE(owner.AddComponent(debug));
  for (int i = 0; i < 5; ++i) owner.SendMsg(VIS_MSG_USR_SHIP_HIT_HULL);
  EXPECT_EQ(Shown(), std::vector<std::string>{"VIS_MSG_USR_SHIP_HIT_HULL "});
  EXPECT_EQ(debug->GetRepeatCount(), 4);
  owner.SendMsg(VIS_MSG_USER_CANNON_FIRED);
  owner.SendMsg(999);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"VIS_MSG_USR_SHIP_HIT_HULL ", "VIS_MSG_USR_SHIP_HIT_HULL  : (4)",
                                               "VIS_MSG_USER_CANNON_FIRED ", "Undefined Message "}));
  EXPECT_STREQ(debug->GetLastMessage(), "Undefined Message ");
}

// Time builds up only while repeats are waiting, so the two frames before them add nothing. After
// the three repeats the report comes on the fourth frame, 4 × 0.25 = 1 second, and the count goes
// back to 0.
TEST_F(DebugComponentTest, RepeatsAreReportedOnceASecond) {
  VisTypedEngineObject_cl owner;
  auto* debug = new DebugComponent();
  ASSERT_TRUE(owner.AddComponent(debug));
  EXPECT_TRUE(Vision::Callbacks.OnUpdateSceneBegin.IsRegistered(debug));
  owner.SendMsg(VIS_MSG_USER_SHIP_SINK);
  Frame();
  Frame();  // nothing counted: no time is gathered
  for (int i = 0; i < 3; ++i) owner.SendMsg(VIS_MSG_USER_SHIP_SINK);
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(Shown().size(), 1u) << "three quarters of a second";
  Frame();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"VIS_MSG_USER_SHIP_SINK ", "VIS_MSG_USER_SHIP_SINK  : (3)"}));
  EXPECT_EQ(debug->GetRepeatCount(), 0);

  // Detached, it leaves the per-frame callback.
  ASSERT_TRUE(owner.RemoveComponent(debug));
  EXPECT_FALSE(Vision::Callbacks.OnUpdateSceneBegin.IsRegistered(debug));
  delete debug;
}

// Each named identifier gives its text with a trailing space, while gaps and numbers outside the
// table give null.
TEST(ComponentMessagesTest, NamedIdentifiersCarryTheirDebugNames) {
  struct Case {
    int id;
    const char* name;
  } cases[] = {{2, "VIS_MSG_USER_SHIP_INCSAILMODE "},       {10, "VIS_MSG_USER_SHIP_SETTARGETHEADING "},
               {11, "VIS_MSG_USR_SHIP_HIT_HULL "},          {12, "VIS_MSG_USR_SHIP_HIT_SAILS "},
               {19, "VIS_MSG_USER_SHIP_HIT_HULL_CRITICAL "}, {51, "VIS_MSG_USER_CANNON_IGNITE_LEFT "},
               {55, "VIS_MSG_USER_CANNON_IGNITE "},         {59, "VIS_MSG_USER_CANNON_FIRED "},
               {1, nullptr},  {20, nullptr},  {53, nullptr},  {127, nullptr},  {500, nullptr}};
  for (const Case& c : cases) {
    const char* name = GetComponentMessageName(c.id);
    if (c.name)
      EXPECT_STREQ(name, c.name) << c.id;
    else
      EXPECT_EQ(name, nullptr) << c.id;
  }
  // The camera identifiers have numbers but no entry in the name table, so 127 gives null above.
  EXPECT_EQ(VIS_MSG_USER_CAMERA_FOLLOW_START, 127);
  EXPECT_EQ(VIS_MSG_USER_CAMERA_CONVERSATION_END, 130);
}

}  // namespace
