// The "BaseComponent" script class: component properties by name, by the
// variable's type, and the errors that leave a property as it was.
#include "support/ScriptBindingFixture.h"
#include "support/VarKinds.h"

#include "core/BaseComponent.h"

#include <gmock/gmock.h>

#include <string>

using ::testing::HasSubstr;

namespace {

// One variable of every type a script can reach, and one it cannot.
class PropertyProbe : public BaseComponent, public VarKinds {
  V_DECLARE_DYNCREATE(PropertyProbe)
 public:
  int m_iHidden = 5;  // of a type scripts cannot hold
};

void BuildProbeVars(VARTABLE& t) {
  AddVarKinds<PropertyProbe>(t);
  V_DEFINE_VAR(t, PropertyProbe, m_iHidden, 1, "", "5", nullptr);
}

V_IMPLEMENT_DYNCREATE_VARS(PropertyProbe, BaseComponent, BuildProbeVars)

class BaseComponentBindingsTest : public ScriptBindingFixture {
 protected:
  void SetUp() override {
    ScriptBindingFixture::SetUp();
    probe = new PropertyProbe();
    SetGlobalObject("c", static_cast<IVObjectComponent*>(probe));
  }
  void TearDown() override {
    probe->DisposeObject();
    ScriptBindingFixture::TearDown();
  }

  // Every variable of the probe as text.
  std::string Snapshot() {
    // Reads every variable of the probe through its class's variable table, so the error test can
    // tell if any variable changed, not only the one named in the call.
    std::string all = probe->GetTypeId()->GetVarTable()->GetParameterString(probe).AsChar();
    return all;
  }

  // Made in each SetUp and disposed in TearDown, so every test starts from the field defaults.
  PropertyProbe* probe = nullptr;
};

// Integers and enumerations truncate toward zero, so -7.9 gives -7 (flooring would give -8) and
// 2.6 gives 2. Integer vectors truncate each part, so (1.9, -2.9, 3) becomes (1, -2, 3). Writing
// m_iHidden raises no error but leaves the 5 in place.
TEST_F(BaseComponentBindingsTest, EachTypeTakesAndGivesItsScriptForm) {
  // Run returns the error text of the chunk, so an empty string means every call ran.
  ASSERT_EQ(Run("c:SetProperty('m_iCount', -7.9)\n"
                "c:SetProperty('m_eMode', 2.6)\n"
                "c:SetProperty('m_fSpeed', 0.1)\n"
                "c:SetProperty('m_dRange', 0.1)\n"
                "c:SetProperty('m_bFlag', true)\n"
                "c:SetProperty('m_bIntFlag', true)\n"
                "c:SetProperty('m_vCell', Vector(1.9, -2.9, 3))\n"
                "c:SetProperty('m_vPos', Vector(1.5, 2, -3))\n"
                "c:SetProperty('m_vFar', Vector(4, 5, 6))\n"
                "c:SetProperty('m_cTint', Color(1, 2, 3, 4))\n"
                "c:SetProperty('m_sName', 'Sloop')\n"
                "c:SetProperty('m_sModel', 'models/sloop.model')\n"
                "c:SetProperty('m_iHidden', 9)"),
            "");
  EXPECT_EQ(probe->m_iCount, -7);
  EXPECT_EQ(probe->m_eMode, 2);
  EXPECT_EQ(probe->m_fSpeed, 0.1f);
  EXPECT_EQ(probe->m_dRange, 0.1);
  EXPECT_TRUE(probe->m_bFlag);
  EXPECT_EQ(probe->m_bIntFlag, 1);
  EXPECT_EQ(probe->m_vCell[0], 1);
  EXPECT_EQ(probe->m_vCell[1], -2);
  EXPECT_EQ(probe->m_vCell[2], 3);
  EXPECT_EQ(probe->m_vPos, VisVector_cl(1.5f, 2.0f, -3.0f));
  EXPECT_EQ(probe->m_vFar[2], 6.0);
  EXPECT_EQ(probe->m_cTint, VColorRef(1, 2, 3, 4));
  EXPECT_EQ(probe->m_sName, "Sloop");
  EXPECT_EQ(probe->m_sModel, "models/sloop.model");
  EXPECT_EQ(probe->m_iHidden, 5);  // another type is left alone

  EXPECT_EQ(Number("c:GetProperty('m_iCount')"), -7);
  EXPECT_EQ(Number("c:GetProperty('m_eMode')"), 2);
  EXPECT_EQ(Number("c:GetProperty('m_fSpeed')"), (double)0.1f);  // the float the component keeps
  EXPECT_EQ(Number("c:GetProperty('m_dRange')"), 0.1);
  EXPECT_TRUE(Bool("c:GetProperty('m_bFlag') == true and c:GetProperty('m_bIntFlag') == true"));
  // Whole-valued parts print without a decimal point, so the truncated integer vector reads as
  // Vector(1, -2, 3).
  EXPECT_EQ(String("tostring(c:GetProperty('m_vCell'))"), "Vector(1, -2, 3)");
  EXPECT_EQ(String("tostring(c:GetProperty('m_vPos'))"), "Vector(1.5, 2, -3)");
  EXPECT_EQ(String("tostring(c:GetProperty('m_vFar'))"), "Vector(4, 5, 6)");
  EXPECT_EQ(String("tostring(c:GetProperty('m_cTint'))"), "Color(1, 2, 3, 4)");
  EXPECT_EQ(String("c:GetProperty('m_sName')"), "Sloop");
  // Read results are new values: changing one leaves the component alone.
  EXPECT_EQ(Run("local v = c:GetProperty('m_vPos'); v.x = 99"), "");
  EXPECT_EQ(probe->m_vPos.x, 1.5f);
}

// Reading an unknown name and reading the unreachable m_iHidden both give nil rather than an
// error. Writing to an unknown name is a script error. m_sName was never set in this test, so it
// reads as an empty string, not nil.
TEST_F(BaseComponentBindingsTest, UnknownOrUnreachableNamesGiveNilOrTheScriptError) {
  EXPECT_TRUE(Bool("c:GetProperty('m_iNoSuch') == nil"));
  EXPECT_TRUE(Bool("c:GetProperty('m_iHidden') == nil"));
  EXPECT_EQ(String("c:GetProperty('m_sName')"), "");  // a text without text
  EXPECT_THAT(Run("c:SetProperty('m_iNoSuch', 1)"),
              HasSubstr("Attempted to assign a value to non-existent component property 'm_iNoSuch'."));
}

// Known values are set first, so the snapshot holds more than the defaults. Each case must then
// fail with its argument error and leave the whole snapshot unchanged.
TEST_F(BaseComponentBindingsTest, AWrongValueRaisesTheArgumentErrorAndLeavesThePropertyAlone) {
  ASSERT_EQ(Run("c:SetProperty('m_iCount', 3)\nc:SetProperty('m_sName', 'Brig')\nc:SetProperty('m_bFlag', true)"), "");
  // An engine entity is a native object but not a BaseComponent, so passing it as self must fail
  // the self check.
  VisBaseEntity_cl* entity = new VisBaseEntity_cl();
  SetGlobalObject("e", entity);
  const std::string before = Snapshot();

  // Called as plain functions, so the numbers are the bindings' own.
  struct Case {
    const char* call;
    std::string error;
  };
  // As the cases show, position 1 is self, 3 is the name and 4 is the value. A missing value
  // (m_eMode) or a nil value (m_bIntFlag) still fails at 4, and so do NaN (0/0) and -inf (-1/0).
  // Vectors expect lua_Number*, so a Color passed for a vector is refused.
  const Case cases[] = {
      {"c.SetProperty(c, 'm_iCount', '4')", ArgError(4, "SetProperty", "Expected lua_Number")},
      {"c.SetProperty(c, 'm_eMode')", ArgError(4, "SetProperty", "Expected lua_Number")},
      {"c.SetProperty(c, 'm_fSpeed', true)", ArgError(4, "SetProperty", "Expected lua_Number")},
      {"c.SetProperty(c, 'm_dRange', Vector(1, 2, 3))", ArgError(4, "SetProperty", "Expected lua_Number")},
      // A number that is not finite is no number either.
      {"c.SetProperty(c, 'm_fSpeed', 0/0)", ArgError(4, "SetProperty", "Expected lua_Number")},
      {"c.SetProperty(c, 'm_iCount', -1/0)", ArgError(4, "SetProperty", "Expected lua_Number")},
      {"c.SetProperty(c, 'm_bFlag', 0)", ArgError(4, "SetProperty", "Expected bool")},
      {"c.SetProperty(c, 'm_bIntFlag', nil)", ArgError(4, "SetProperty", "Expected bool")},
      {"c.SetProperty(c, 'm_vPos', 1)", ArgError(4, "SetProperty", "Expected lua_Number*")},
      {"c.SetProperty(c, 'm_vCell', Color(1, 2, 3))", ArgError(4, "SetProperty", "Expected lua_Number*")},
      {"c.SetProperty(c, 'm_cTint', Vector(1, 2, 3))", ArgError(4, "SetProperty", "Expected VColorRef")},
      {"c.SetProperty(c, 'm_sName', 5)", ArgError(4, "SetProperty", "Expected const char *")},
      {"c.SetProperty(c)", ArgError(3, "SetProperty", "Expected const char *")},
      {"c.GetProperty(c, 1)", ArgError(3, "GetProperty", "Expected const char *")},
      {"c.SetProperty(e, 'm_iCount', 4)", ArgError(1, "SetProperty", "Expected native object of type BaseComponent*")},
      {"c.GetProperty(nil, 'm_iCount')", ArgError(1, "GetProperty", "Expected native object of type BaseComponent*")},
  };
  for (const Case& c : cases) {
    // Streaming c.call into the failure message names the failing case in the output.
    EXPECT_THAT(Run(c.call), HasSubstr(c.error)) << c.call;
    EXPECT_EQ(Snapshot(), before) << c.call;
  }
}

}  // namespace
