// A member of every kind an engine variable can be, for tests of the variable
// tables and of what reaches variables by name. A test class derives from VarKinds
// besides its engine base and lists the members in its variable builder with
// AddVarKinds<TestClass>.
#pragma once

#include "engine/base/VBase.h"
#include "engine/base/VString.h"
#include "engine/base/VType.h"
#include "engine/base/VarTable.h"
#include "engine/base/VisMath.h"

struct VarKinds {
  int m_iCount = 0;
  int m_eMode = 0;
  float m_fSpeed = 0.0f;
  double m_dRange = 0.0;
  bool m_bFlag = false;
  char m_guard = 'G';  // a write wider than the bool shows here
  BOOL m_bIntFlag = FALSE;  // an int used as a bool
  int m_vCell[3] = {0, 0, 0};
  VisVector_cl m_vPos{0, 0, 0, 7.0f};  // w is not the variable's
  double m_vFar[3] = {0, 0, 0};
  VString m_sName;
  VString m_sModel;
  VColorRef m_cTint;
};

// The members of VarKinds as variables of T, in their order. The enumeration's
// names are spaced unevenly on purpose.
template <class T>
void AddVarKinds(VARTABLE& t) {
  VAR_INT(t, T, m_iCount, "Count", "3");
  VAR_ENUM(t, T, m_eMode, "Mode", "PROJECTILE_BALL", "PROJECTILE_CANNON, PROJECTILE_BALL ,PROJECTILE_GRAPE");
  VAR_FLOAT(t, T, m_fSpeed, "Speed", "1.5");
  VAR_DOUBLE(t, T, m_dRange, "Range", "0.25");
  VAR_BOOL(t, T, m_bFlag, "Flag", "TRUE");
  VAR_BOOL(t, T, m_bIntFlag, "Wide flag", "FALSE");
  V_DEFINE_VAR(t, T, m_vCell, VULPTYPE_VECTOR_INT, "Cell", "1/2/3", nullptr);
  VAR_VECTOR(t, T, m_vPos, "Position", "120/120/120");
  V_DEFINE_VAR(t, T, m_vFar, VULPTYPE_VECTOR_DOUBLE, "Far point", "0/0/0", nullptr);
  VAR_STRING(t, T, m_sName, "Name", "Unnamed");
  VAR_TEXT(t, T, m_sModel, VULPTYPE_MODEL, "Model", "Models\\Ship.model");
  VAR_COLOR(t, T, m_cTint, "Tint", "255/128/0/255");
}
