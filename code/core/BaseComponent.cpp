// The shared component type and typed access to component variables by name.
#include "core/BaseComponent.h"

#include "util/MathTools.h"

#include "engine/base/VarTable.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

// Registers the type for dynamic creation, with IVObjectComponent as its base.
V_IMPLEMENT_DYNCREATE(BaseComponent, IVObjectComponent)

namespace {

// The value is narrowed to the storage size by a plain cast, so 300 written into one byte becomes
// 44; any other size writes nothing and returns false.
bool WriteInteger(void* p, int size, int64_t v) {
  switch (size) {
    case 1: *static_cast<int8_t*>(p) = (int8_t)v; return true;
    case 2: *static_cast<int16_t*>(p) = (int16_t)v; return true;
    case 4: *static_cast<int32_t*>(p) = (int32_t)v; return true;
    case 8: *static_cast<int64_t*>(p) = v; return true;
    default: return false;
  }
}

// Values are sign-extended, so a stored one-byte -1 reads back as -1; any other size leaves v
// untouched and returns false.
bool ReadInteger(const void* p, int size, int64_t& v) {
  switch (size) {
    case 1: v = *static_cast<const int8_t*>(p); return true;
    case 2: v = *static_cast<const int16_t*>(p); return true;
    case 4: v = *static_cast<const int32_t*>(p); return true;
    case 8: v = *static_cast<const int64_t*>(p); return true;
    default: return false;
  }
}

// The variable of that name when its value has the kind.
VisVariable_cl* Find(const BaseComponent* c, const char* name, BaseComponent::PropertyKind kind) {
  // A null name, an unknown name, a variable without an accessor or a kind mismatch all give null,
  // which makes every Set and Get below return false.
  if (!name) return nullptr;
  VisVariable_cl* var = c->GetVariable(name);
  if (!var || !var->accessor || BaseComponent::GetPropertyKind(var->type) != kind) return nullptr;
  return var;
}

}  // namespace

BaseComponent::~BaseComponent() = default;

// Integers, enums, floats and doubles all become one number kind; text types are recognised by
// VULPTypeIsText, and everything else is unsupported.
BaseComponent::PropertyKind BaseComponent::GetPropertyKind(int type) {
  switch (type) {
    case VULPTYPE_INT:
    case VULPTYPE_ENUM:
    case VULPTYPE_FLOAT:
    case VULPTYPE_DOUBLE:
      return PROPERTY_NUMBER;
    case VULPTYPE_BOOL:
      return PROPERTY_BOOL;
    case VULPTYPE_VECTOR_INT:
    case VULPTYPE_VECTOR_FLOAT:
    case VULPTYPE_VECTOR_DOUBLE:
      return PROPERTY_VECTOR;
    case VULPTYPE_COLOR:
      return PROPERTY_COLOR;
    default:
      return VULPTypeIsText(type) ? PROPERTY_TEXT : PROPERTY_UNSUPPORTED;
  }
}

// A null or unknown name gives the same answer as an unsupported type.
BaseComponent::PropertyKind BaseComponent::GetPropertyKind(const char* name) const {
  VisVariable_cl* var = name ? GetVariable(name) : nullptr;
  return var ? GetPropertyKind(var->type) : PROPERTY_UNSUPPORTED;
}

// ---- writing ------------------------------------------------------------------

bool BaseComponent::SetPropertyNumber(const char* name, double value) {
  // A float or double must have exactly its own storage size; integer and enum variables take the
  // saturated value, narrowed to whatever size they are stored in.
  VisVariable_cl* var = Find(this, name, PROPERTY_NUMBER);
  if (!var) return false;
  void* p = var->GetValuePtr(this);
  switch (var->type) {
    case VULPTYPE_FLOAT:
      if (var->storageSize != (int)sizeof(float)) return false;
      *static_cast<float*>(p) = (float)value;
      return true;
    case VULPTYPE_DOUBLE:
      if (var->storageSize != (int)sizeof(double)) return false;
      *static_cast<double*>(p) = value;
      return true;
    default:
      // A one-byte enum keeps only the low byte of the saturated value.
      return WriteInteger(p, var->storageSize, MathTools::SaturatedInt(value));
  }
}

bool BaseComponent::SetPropertyBool(const char* name, bool value) {
  VisVariable_cl* var = Find(this, name, PROPERTY_BOOL);
  if (!var) return false;
  void* p = var->GetValuePtr(this);
  // A bool may be stored as a bool or as a four-byte int; any other size fails.
  if (var->storageSize == (int)sizeof(bool)) {
    *static_cast<bool*>(p) = value;
    return true;
  }
  // An int used as a bool.
  return var->storageSize == 4 && WriteInteger(p, 4, value ? 1 : 0);
}

bool BaseComponent::SetPropertyVector(const char* name, double x, double y, double z) {
  VisVariable_cl* var = Find(this, name, PROPERTY_VECTOR);
  if (!var) return false;
  void* p = var->GetValuePtr(this);
  switch (var->type) {
    case VULPTYPE_VECTOR_INT: {
      // The storage needs room for at least three ints; anything beyond the first three is left
      // alone.
      if (var->storageSize < (int)(3 * sizeof(int))) return false;
      int* v = static_cast<int*>(p);
      v[0] = MathTools::SaturatedInt(x), v[1] = MathTools::SaturatedInt(y), v[2] = MathTools::SaturatedInt(z);
      return true;
    }
    case VULPTYPE_VECTOR_FLOAT: {
      if (var->storageSize < (int)(3 * sizeof(float))) return false;
      float* v = static_cast<float*>(p);  // a fourth component (w) is left alone
      v[0] = (float)x, v[1] = (float)y, v[2] = (float)z;
      return true;
    }
    // Find allows only vector kinds, so this branch handles VULPTYPE_VECTOR_DOUBLE.
    default: {
      if (var->storageSize < (int)(3 * sizeof(double))) return false;
      double* v = static_cast<double*>(p);
      v[0] = x, v[1] = y, v[2] = z;
      return true;
    }
  }
}

bool BaseComponent::SetPropertyText(const char* name, const char* text) {
  VisVariable_cl* var = Find(this, name, PROPERTY_TEXT);
  // A null text is passed as an empty string, and the result of the variable's own parsing is
  // returned.
  return var && var->SetValueFromText(this, text ? text : "");
}

bool BaseComponent::SetPropertyColor(const char* name, const VColorRef& colour) {
  VisVariable_cl* var = Find(this, name, PROPERTY_COLOR);
  // The size must match VColorRef exactly.
  if (!var || var->storageSize != (int)sizeof(VColorRef)) return false;
  *static_cast<VColorRef*>(var->GetValuePtr(this)) = colour;
  return true;
}

// ---- reading ------------------------------------------------------------------

bool BaseComponent::GetPropertyNumber(const char* name, double& out) const {
  VisVariable_cl* var = Find(this, name, PROPERTY_NUMBER);
  if (!var) return false;
  // const_cast is needed because GetValuePtr takes a non-const pointer; the value is only read.
  const void* p = var->GetValuePtr(const_cast<BaseComponent*>(this));
  switch (var->type) {
    case VULPTYPE_FLOAT:
      if (var->storageSize != (int)sizeof(float)) return false;
      out = *static_cast<const float*>(p);
      return true;
    case VULPTYPE_DOUBLE:
      if (var->storageSize != (int)sizeof(double)) return false;
      out = *static_cast<const double*>(p);
      return true;
    // Integer and enum values are read at their storage size, sign-extended, then widened to
    // double.
    default: {
      int64_t v = 0;
      if (!ReadInteger(p, var->storageSize, v)) return false;
      out = (double)v;
      return true;
    }
  }
}

bool BaseComponent::GetPropertyBool(const char* name, bool& out) const {
  VisVariable_cl* var = Find(this, name, PROPERTY_BOOL);
  if (!var) return false;
  const void* p = var->GetValuePtr(const_cast<BaseComponent*>(this));
  if (var->storageSize == (int)sizeof(bool)) {
    out = *static_cast<const bool*>(p);
    return true;
  }
  int64_t v = 0;
  // For a four-byte int, any nonzero value reads as true, so a stored 2 gives true.
  if (var->storageSize != 4 || !ReadInteger(p, 4, v)) return false;
  out = v != 0;
  return true;
}

bool BaseComponent::GetPropertyVector(const char* name, double& x, double& y, double& z) const {
  VisVariable_cl* var = Find(this, name, PROPERTY_VECTOR);
  if (!var) return false;
  const void* p = var->GetValuePtr(const_cast<BaseComponent*>(this));
  switch (var->type) {
    case VULPTYPE_VECTOR_INT: {
      // Only the first three components are read, whatever the storage size.
      if (var->storageSize < (int)(3 * sizeof(int))) return false;
      const int* v = static_cast<const int*>(p);
      x = v[0], y = v[1], z = v[2];
      return true;
    }
    case VULPTYPE_VECTOR_FLOAT: {
      if (var->storageSize < (int)(3 * sizeof(float))) return false;
      const float* v = static_cast<const float*>(p);
      x = v[0], y = v[1], z = v[2];
      return true;
    }
    default: {
      if (var->storageSize < (int)(3 * sizeof(double))) return false;
      const double* v = static_cast<const double*>(p);
      x = v[0], y = v[1], z = v[2];
      return true;
    }
  }
}

bool BaseComponent::GetPropertyText(const char* name, VString& out) const {
  VisVariable_cl* var = Find(this, name, PROPERTY_TEXT);
  if (!var) return false;
  // Text is always produced once the variable is found, so this returns true.
  var->GetValueAsText(const_cast<BaseComponent*>(this), out);
  return true;
}

bool BaseComponent::GetPropertyColor(const char* name, VColorRef& out) const {
  VisVariable_cl* var = Find(this, name, PROPERTY_COLOR);
  // The size must match VColorRef exactly.
  if (!var || var->storageSize != (int)sizeof(VColorRef)) return false;
  out = *static_cast<const VColorRef*>(var->GetValuePtr(const_cast<BaseComponent*>(this)));
  return true;
}
