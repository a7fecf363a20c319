/*
 * Tests the per-class variable table, where each class registers its members through a build-list
 * function bound to its runtime type, and objects then set and read those members as text by name.
 * Most tests make a fresh VarTestObject and drive SetVariable, GetVariableValue, ApplyDefaults or
 * the parameter-string pair. Each checks both the text read back and the raw members, so
 * conversion, refusal, storage size, length cuts and change notification are all pinned.
 * VarTestBroken registers a float variable over a double member to reach the size-mismatch path.
 */
#include "engine/base/VarTable.h"

#include "engine/base/VType.h"
#include "engine/base/VisError.h"
#include "engine/base/VisMath.h"

#include "support/VarKinds.h"

#include <gtest/gtest.h>

namespace {

// One member of every kind, and a narrow integer.
class VarTestObject : public VTypedObject, public VarKinds {
  V_DECLARE_DYNCREATE(VarTestObject)
 public:
  // Registered last, with default -2. The cases show -300 kept and 40000 refused, so its range is
  // checked against its own width.
  short m_sSmall = 0;

  // One entry per notification: the variable name, then "sent text|value read back". Tests use it
  // to prove that refused sets and ApplyDefaults notify nothing.
  std::vector<std::pair<std::string, std::string>> changes;
  void OnVariableValueChanged(VisVariable_cl* var, const char* value) override {
    // The new value is in place when the object hears of it.
    VString now;
    GetVariableValue(var->name, now);
    changes.emplace_back(var->name, std::string(value) + "|" + now.AsChar());
  }
};

// The shared AddVarKinds registrations come first, so m_sSmall ends the table, as the expected
// parameter string below shows.
void VarTestObject_BuildVarList(VARTABLE& t) {
  AddVarKinds<VarTestObject>(t);
  VAR_INT(t, VarTestObject, m_sSmall, "Small", "-2");
}

// m_guard follows the member, so a write of the wrong size would show in it.
class VarTestBroken : public VTypedObject {
  V_DECLARE_DYNCREATE(VarTestBroken)
 public:
  double m_dValue = 0;
  char m_guard = 'G';
};
void VarTestBroken_BuildVarList(VARTABLE& t) { VAR_FLOAT(t, VarTestBroken, m_dValue, "Mismatched", "1"); }

// Binds each build-list function to its runtime type, which is where GetTypeId()->GetVarTable()
// later finds the table.
V_IMPLEMENT_DYNCREATE_VARS(VarTestObject, VTypedObject, &VarTestObject_BuildVarList)
V_IMPLEMENT_DYNCREATE_VARS(VarTestBroken, VTypedObject, &VarTestBroken_BuildVarList)

std::string Text(const VTypedObject& o, const char* name) {
  // A refused read fails the test and names the variable, so callers need not check the result.
  VString s;
  EXPECT_TRUE(o.GetVariableValue(name, s)) << name;
  return s.AsChar();
}

}  // namespace

TEST(VarTable, TextFormsReadBackAsTheyWereSet) {
  // Set from the first text, read back as the second.
  struct Case { const char* var; const char* in; const char* out; };
  // The read-back text is normalised. Spaces are dropped (" -7 " gives -7), booleans and enum
  // names come back in upper case, a number picks an enum entry ("0" gives PROJECTILE_CANNON), the
  // exponent gets two digits (1e-07), and a three-part colour gets alpha 255.
  const Case cases[] = {
      {"m_iCount", "42", "42"},
      {"m_iCount", " -7 ", "-7"},
      {"m_sSmall", "-300", "-300"},
      {"m_fSpeed", "0.1", "0.1"},
      {"m_fSpeed", "16", "16"},
      {"m_dRange", "1e-7", "1e-07"},
      {"m_bFlag", "TRUE", "TRUE"},
      {"m_bFlag", "false", "FALSE"},
      {"m_bFlag", "1", "TRUE"},
      {"m_bIntFlag", "True", "TRUE"},
      {"m_bIntFlag", "0", "FALSE"},
      {"m_eMode", "PROJECTILE_GRAPE", "PROJECTILE_GRAPE"},
      {"m_eMode", "projectile_ball", "PROJECTILE_BALL"},
      {"m_eMode", "0", "PROJECTILE_CANNON"},
      {"m_vPos", "120/120/120", "120/120/120"},
      {"m_vPos", "-1.5/0.25/3", "-1.5/0.25/3"},
      {"m_vCell", "4/-5/6", "4/-5/6"},
      {"m_sName", "Black Pearl", "Black Pearl"},
      {"m_sName", "", ""},
      {"m_sModel", "Models\\Brig.MODEL", "Models\\Brig.MODEL"},
      {"m_cTint", "10/20/30/40", "10/20/30/40"},
      {"m_cTint", "1/2/3", "1/2/3/255"},
  };
  // A fresh object per case, so no case sees the previous one's value.
  for (const Case& c : cases) {
    VarTestObject o;
    EXPECT_TRUE(o.SetVariable(c.var, c.in)) << c.var << " = " << c.in;
    EXPECT_EQ(Text(o, c.var), c.out) << c.var << " = " << c.in;
  }
}

TEST(VarTable, TextOfTheWrongKindLeavesTheMemberAlone) {
  struct Case { const char* var; const char* in; };
  // Each text is the wrong kind or out of range. 99999999999 overflows an int, 40000 overflows
  // m_sSmall, 3 and -1 name no enum entry, vectors need exactly three numeric parts, and colour
  // parts must lie in 0..255 with at least three given.
  const Case cases[] = {
      {"m_iCount", "abc"}, {"m_iCount", "1.5"}, {"m_iCount", ""}, {"m_iCount", "99999999999"},
      {"m_sSmall", "40000"}, {"m_fSpeed", "fast"}, {"m_fSpeed", "nan"}, {"m_bFlag", "yes"},
      {"m_eMode", "PROJECTILE_LASER"}, {"m_eMode", "3"}, {"m_eMode", "-1"}, {"m_vPos", "1/2"},
      {"m_vPos", "1/2/3/4"}, {"m_vPos", "1/x/3"}, {"m_cTint", "256/0/0/0"}, {"m_cTint", "1/2"},
      {"m_cTint", "-1/0/0/0"},
  };
  for (const Case& c : cases) {
    VarTestObject o;
    VARTABLE* t = o.GetTypeId()->GetVarTable();
    // Defaults first, so the value compared before and after is a known registered one.
    t->ApplyDefaults(&o);
    const std::string before = Text(o, c.var);
    EXPECT_FALSE(o.SetVariable(c.var, c.in)) << c.var << " = " << c.in;
    EXPECT_EQ(Text(o, c.var), before) << c.var << " = " << c.in;
    // A refused set must not reach OnVariableValueChanged.
    EXPECT_TRUE(o.changes.empty()) << c.var << " = " << c.in;
  }
}

TEST(VarTable, MembersAreWrittenAtTheirOwnSize) {
  VarTestObject o;
  // One-byte and four-byte bools: each write must cover exactly that many bytes.
  ASSERT_EQ(o.GetVariable("m_bFlag")->storageSize, 1);
  ASSERT_EQ(o.GetVariable("m_bIntFlag")->storageSize, 4);
  o.m_bIntFlag = 0x7f7f7f7f;  // a 4-byte bool is rewritten whole
  ASSERT_TRUE(o.SetVariable("m_bFlag", "TRUE"));
  ASSERT_TRUE(o.SetVariable("m_bIntFlag", "TRUE"));
  EXPECT_TRUE(o.m_bFlag);
  // Neither bool write may reach m_guard.
  EXPECT_EQ(o.m_guard, 'G');
  // All four bytes are rewritten, so 0x7f7f7f7f becomes exactly 1.
  EXPECT_EQ(o.m_bIntFlag, 1);
  ASSERT_TRUE(o.SetVariable("m_vPos", "1/2/3"));
  EXPECT_EQ(o.m_vPos.w, 7.0f);  // only x, y and z are the variable's
}

TEST(VarTable, AMemberOfTheWrongSizeIsRefused) {
  VarTestBroken o;
  // The count starts from zero here, so the check below sees only this set's assert.
  Vision::Error.ResetAssertCount();
  // The float kind does not fit the double member, so nothing is written and an assert is raised
  // instead.
  EXPECT_FALSE(o.SetVariable("m_dValue", "2"));
  EXPECT_EQ(o.m_dValue, 0.0);
  EXPECT_EQ(o.m_guard, 'G');
  EXPECT_GE(Vision::Error.GetAssertCount(), 1);
}

TEST(VarTable, TextKindsAreCutToTheirMaximumLength) {
  VarTestObject o;
  const std::string longName(300, 'n');
  ASSERT_TRUE(o.SetVariable("m_sName", longName.c_str()));
  // 300 characters are cut to 128.
  EXPECT_EQ(o.m_sName.GetLength(), 128);
  // A copy of the variable with maxLength 4 writes into the same object, so the cut follows the
  // descriptor used, not the table entry.
  VisVariable_cl var = *o.GetVariable("m_sName");
  var.maxLength = 4;
  ASSERT_TRUE(var.SetValueFromText(&o, "Frigate"));
  EXPECT_EQ(o.m_sName, "Frig");
}

TEST(VarTable, SetVariableNotifiesAfterTheChangeOnlyWhenItSucceeds) {
  VarTestObject o;
  EXPECT_TRUE(o.SetVariable("m_iCount", "5"));
  EXPECT_FALSE(o.SetVariable("m_iUnknown", "5"));
  EXPECT_FALSE(o.SetVariable("m_iCount", "five"));
  // Only the successful set is recorded; an unknown name and unparsable text notify nothing.
  ASSERT_EQ(o.changes.size(), 1u);
  EXPECT_EQ(o.changes[0].first, "m_iCount");
  // The second "5" was read inside the handler, so the member was already written when it ran.
  EXPECT_EQ(o.changes[0].second, "5|5");
  VString s;
  EXPECT_FALSE(o.GetVariableValue("m_iUnknown", s));
}

TEST(VarTable, DefaultsApplyEveryVariable) {
  VarTestObject o;
  o.GetTypeId()->GetVarTable()->ApplyDefaults(&o);
  EXPECT_EQ(o.m_iCount, 3);
  EXPECT_EQ(o.m_sSmall, -2);
  EXPECT_EQ(o.m_fSpeed, 1.5f);
  EXPECT_TRUE(o.m_bFlag);
  // The default text PROJECTILE_BALL, seen in the parameter string below, is stored as 1.
  EXPECT_EQ(o.m_eMode, 1);
  EXPECT_EQ(o.m_vPos.x, 120.0f);
  EXPECT_EQ(o.m_vCell[2], 3);
  EXPECT_EQ(o.m_sName, "Unnamed");
  EXPECT_EQ(o.m_cTint, VColorRef(255, 128, 0, 255));
  // Defaults are written without notification.
  EXPECT_TRUE(o.changes.empty());
}

TEST(VarTable, ParameterStringListsEveryVariableAndAppliesAgain) {
  VarTestObject a;
  VARTABLE* t = a.GetTypeId()->GetVarTable();
  t->ApplyDefaults(&a);
  // Inner quotes are written unescaped, and the string must still apply back.
  a.m_sName = "Say \"hi\" and go";
  const VString params = t->GetParameterString(&a);
  EXPECT_EQ(params,
            "m_iCount=\"3\",m_eMode=\"PROJECTILE_BALL\",m_fSpeed=\"1.5\",m_dRange=\"0.25\",m_bFlag=\"TRUE\","
            "m_bIntFlag=\"FALSE\",m_vCell=\"1/2/3\",m_vPos=\"120/120/120\",m_vFar=\"0/0/0\","
            "m_sName=\"Say \"hi\" and go\",m_sModel=\"Models\\Ship.model\",m_cTint=\"255/128/0/255\",m_sSmall=\"-2\"");

  VarTestObject b;
  // Every variable parses, so the count applied equals GetCount.
  EXPECT_EQ(t->ApplyParameterString(&b, params), t->GetCount());
  EXPECT_EQ(t->GetParameterString(&b), params);
  EXPECT_EQ(b.changes.size(), (size_t)t->GetCount());  // applied through SetVariable
}

TEST(VarTable, ParameterStringSkipsUnknownNamesAndStopsWhenMalformed) {
  VARTABLE* t = V_RUNTIME_CLASS(VarTestObject)->GetVarTable();
  VarTestObject o;
  // Spaces around names, '=' and commas are skipped, and the unknown m_iNope is skipped too, so 2
  // of 3 apply.
  EXPECT_EQ(t->ApplyParameterString(&o, " m_iCount = \"9\" , m_iNope=\"1\",m_fSpeed=\"2\""), 2);
  EXPECT_EQ(o.m_iCount, 9);
  EXPECT_EQ(o.m_fSpeed, 2.0f);
  VarTestObject p;
  // The unquoted 2 stops parsing there, so only m_iCount applies and m_sName keeps its constructed
  // value.
  EXPECT_EQ(t->ApplyParameterString(&p, "m_iCount=\"4\",m_fSpeed=2,m_sName=\"x\""), 1);
  EXPECT_EQ(p.m_sName, "");
  // A value with no closing quote applies nothing; empty and null input apply nothing either.
  EXPECT_EQ(t->ApplyParameterString(&p, "m_sName=\"unterminated"), 0);
  EXPECT_EQ(t->ApplyParameterString(&p, ""), 0);
  EXPECT_EQ(t->ApplyParameterString(&p, nullptr), 0);
}

TEST(VarTable, TextTypeCodes) {
  // Checks VULPTypeIsText against fixed code lists, without building any variable.
  for (int type : {9, 10, 11, 12, 64, 65, 67, 68, 69, 70}) EXPECT_TRUE(VULPTypeIsText(type)) << type;
  for (int type : {0, 2, 3, 4, 5, 6, 7, 8, 13, 66, 132}) EXPECT_FALSE(VULPTypeIsText(type)) << type;
}
