// Wrapper classes and object proxies for scripts, the typed argument readers,
// and the Vector and Color value types.
#include "engine/core/VLuaInternal.h"

#include "engine/core/IVObjectComponent.h"
#include "engine/core/VisBaseEntity.h"
#include "engine/core/VisPath.h"
#include "engine/core/VisTypedEngineObject.h"

#include <cstdio>

namespace {

// Registry keys: addresses of these bytes, pushed as light userdata.
char kProxies;      // weak-valued table: light userdata(object) -> proxy
// Metatables built by RegisterClass, keyed by the record's class name; PushMetatableFor looks
// names up here while walking an object's VType parent chain.
char kClasses;      // class name -> metatable
// Memo of the metatable chosen for each VType. RegisterClass swaps it for an empty table, so the
// next lookup runs the parent walk again.
char kTypeCache;    // light userdata(VType) -> metatable
char kVectorMeta;
char kColorMeta;
// Flag read by VLuaEnsureEngineTypes; once it is true, later calls return after the read and
// register nothing a second time.
char kEngineTypes;  // set once the engine records are registered

// Tags written into the first field of each userdata block. ToBlock checks a tag together with the
// block size, so a userdata of another layout is never read as a proxy, vector or color.
constexpr uint64_t kProxyMagic = 0x5052'4f58'5956'4953ull;
constexpr uint64_t kVectorMagic = 0x5645'4354'4f52'3356ull;
constexpr uint64_t kColorMagic = 0x434f'4c4f'5252'4546ull;

// Pushes registry[key].
void PushRegistry(lua_State* L, const void* key) {
  // The key is the address of a file-local char, so it is unique in the process and cannot collide
  // with the string keys other code puts in the registry.
  lua_pushlightuserdata(L, const_cast<void*>(key));
  lua_rawget(L, LUA_REGISTRYINDEX);
}

// Pushes registry[key], creating an empty table (weak-valued on request).
void PushRegistryTable(lua_State* L, const void* key, bool weakValues = false) {
  // Net effect is one pushed value: the table already stored, or a new table that is also saved in
  // the registry under the same key.
  PushRegistry(L, key);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  // With __mode "v" the collector may drop a proxy that no script still references; its entry then
  // vanishes, and the next push builds a new proxy.
  if (weakValues) {
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
  }
  // Stack here: new table, key, copy of table; rawset pops the key and the copy and leaves the
  // table on top for the caller.
  lua_pushlightuserdata(L, const_cast<void*>(key));
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

template <class T>
T* ToBlock(lua_State* L, int idx, uint64_t magic) {
  // The size is compared before the tag is read, so the tag is only read from a block large enough
  // to hold T. Light userdata and every other Lua type give null.
  if (lua_type(L, idx) != LUA_TUSERDATA || lua_objlen(L, idx) != sizeof(T)) return nullptr;
  T* block = static_cast<T*>(lua_touserdata(L, idx));
  return block->magic == magic ? block : nullptr;
}

bool IsDerivedRecord(const NativeClassInfo* info, const NativeClassInfo* base) {
  // Follows parent links upward from info. The 64-step cap ends a cyclic chain. Example:
  // VisBaseEntity_info against VisTypedEngineObject_info matches at depth 1, while
  // IVObjectComponent_info has no parent and gives false.
  for (int depth = 0; info && depth < 64; info = info->parent, ++depth) {
    if (info == base) return true;
  }
  return false;
}

int ProxyToString(lua_State* L) {
  VLuaProxy* p = VLuaToProxy(L, 1);
  const char* name = p && p->info && p->info->className ? p->info->className : "object";
  // VLuaInvalidateProxy clears object, so a proxy that outlives its object prints as "name:
  // destroyed".
  if (p && p->object) {
    lua_pushfstring(L, "%s: %p", name, (void*)p->object);
  } else {
    lua_pushfstring(L, "%s: destroyed", name);
  }
  return 1;
}

// Builds the metatable of a wrapper class: the methods of the record and its
// parents (the record's own win), its record, its name. Leaves it on the stack.
void PushNewClassMetatable(lua_State* L, NativeClassInfo* info) {
  const NativeClassInfo* chain[64];
  int n = 0;
  // Collects at most 64 records, from info up to the root, with the same cap as IsDerivedRecord.
  for (const NativeClassInfo* r = info; r && n < 64; r = r->parent) chain[n++] = r;

  lua_newtable(L);  // metatable
  lua_newtable(L);  // methods
  // Runs from the root down to info, so a method name defined at several levels ends up bound to
  // the most derived record's function.
  for (int i = n - 1; i >= 0; --i) {
    for (const luaL_Reg* m = chain[i]->methods; m && m->name; ++m) {
      lua_pushcfunction(L, m->func);
      lua_setfield(L, -2, m->name);
    }
  }
  // The methods table becomes __index, so proxy:Name() finds the method; unknown names read as
  // nil.
  lua_setfield(L, -2, "__index");
  // VLuaPushProxy reads this record pointer back and stores it in each new proxy.
  lua_pushlightuserdata(L, info);
  lua_setfield(L, -2, "__info");
  lua_pushstring(L, info->className ? info->className : "");
  lua_setfield(L, -2, "__name");
  lua_pushcfunction(L, ProxyToString);
  lua_setfield(L, -2, "__tostring");
}

void RegisterClass(lua_State* L, NativeClassInfo* info) {
  // A record with no name cannot be filed under one, so it is skipped.
  if (!info || !info->className) return;
  PushRegistryTable(L, &kClasses);
  PushNewClassMetatable(L, info);
  lua_setfield(L, -2, info->className);
  lua_pop(L, 1);
  // Classes registered later may be more derived for some object types.
  lua_pushlightuserdata(L, &kTypeCache);
  // Example: an object whose type fell back to VisBaseEntity_cl would otherwise keep that
  // metatable even after a wrapper for its own class is registered.
  lua_newtable(L);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

// Pushes the metatable for proxies of this object's class.
void PushMetatableFor(lua_State* L, VTypedObject* obj) {
  VType* type = obj->GetTypeId();
  PushRegistryTable(L, &kTypeCache);
  lua_pushlightuserdata(L, type);
  lua_rawget(L, -2);
  // Cache hit: remove the cache table beneath it, leaving only the metatable.
  if (lua_istable(L, -1)) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);

  PushRegistryTable(L, &kClasses);  // cache, classes
  bool found = false;
  // Walks from the object's own type toward its ancestors and stops at the first class that has a
  // registered metatable, so the most derived registered class wins.
  for (VType* t = type; t && !found; t = t->GetParent()) {
    lua_getfield(L, -1, t->GetClassName());
    if (lua_istable(L, -1)) {
      found = true;
    } else {
      lua_pop(L, 1);
    }
  }
  // No ancestor is registered, so IsOfType chooses the entity, component or plain-object record.
  // Those records are registered by VLuaEnsureEngineTypes, which VLuaPushProxy runs first.
  if (!found) {
    const NativeClassInfo* fallback = &VisTypedEngineObject_info;
    if (obj->IsOfType(VisBaseEntity_cl::GetClassTypeId())) {
      fallback = &VisBaseEntity_info;
    } else if (obj->IsOfType(IVObjectComponent::GetClassTypeId())) {
      fallback = &IVObjectComponent_info;
    }
    lua_getfield(L, -1, fallback->className);
  }
  // cache, classes, metatable
  lua_pushlightuserdata(L, type);
  lua_pushvalue(L, -2);
  // Stack is cache, classes, metatable, key, copy; the cache sits at -5, so this stores
  // cache[type] = metatable.
  lua_rawset(L, -5);
  // Moves the metatable into the cache's slot and drops the classes table, leaving only the
  // metatable on the stack.
  lua_replace(L, -3);
  lua_pop(L, 1);
}

// Vector ---------------------------------------------------------------------

VLuaVector* CheckVectorOperand(lua_State* L, int idx) {
  VLuaVector* v = VLuaToVector(L, idx);
  // luaL_error longjmps out, so callers never receive null.
  if (!v) luaL_error(L, "Expected VisVector_cl");
  return v;
}

float* VectorField(VLuaVector* v, const char* key) {
  // Only one-character keys match: "x" works, while "" and "xy" give null.
  if (!key || !key[0] || key[1]) return nullptr;
  switch (key[0]) {
    case 'x': return &v->x;
    case 'y': return &v->y;
    case 'z': return &v->z;
    default: return nullptr;
  }
}

int VectorIndex(lua_State* L) {
  VLuaVector* v = VLuaToVector(L, 1);
  // Non-string keys and unknown names read as nil, as a missing table field would.
  float* f = v && lua_type(L, 2) == LUA_TSTRING ? VectorField(v, lua_tostring(L, 2)) : nullptr;
  if (f) {
    lua_pushnumber(L, *f);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

int VectorNewIndex(lua_State* L) {
  VLuaVector* v = VLuaToVector(L, 1);
  float* f = v && lua_type(L, 2) == LUA_TSTRING ? VectorField(v, lua_tostring(L, 2)) : nullptr;
  // Writing an unknown field raises an error; an absent or nil key shows as "?" in the message.
  if (!f) return luaL_error(L, "Vector has no field '%s'", luaL_optstring(L, 2, "?"));
  if (lua_type(L, 3) != LUA_TNUMBER) return luaL_argerror(L, 3, "Expected lua_Number");
  *f = (float)lua_tonumber(L, 3);
  return 0;
}

int VectorAdd(lua_State* L) {
  VLuaVector* a = CheckVectorOperand(L, 1);
  VLuaVector* b = CheckVectorOperand(L, 2);
  LUA_CreateVector3(L, VisVector_cl(a->x + b->x, a->y + b->y, a->z + b->z));
  return 1;
}

int VectorSub(lua_State* L) {
  VLuaVector* a = CheckVectorOperand(L, 1);
  VLuaVector* b = CheckVectorOperand(L, 2);
  LUA_CreateVector3(L, VisVector_cl(a->x - b->x, a->y - b->y, a->z - b->z));
  return 1;
}

int VectorMul(lua_State* L) {
  // Either operand may be the vector, so both v*2 and 2*v arrive here. For 2*v, vi is 2 and si is
  // 1. If neither operand is a vector, CheckVectorOperand(2) raises.
  int vi = VLuaToVector(L, 1) ? 1 : 2;
  VLuaVector* v = CheckVectorOperand(L, vi);
  int si = vi == 1 ? 2 : 1;
  if (lua_type(L, si) != LUA_TNUMBER) return luaL_error(L, "Expected lua_Number");
  float s = (float)lua_tonumber(L, si);
  LUA_CreateVector3(L, VisVector_cl(v->x * s, v->y * s, v->z * s));
  return 1;
}

int VectorUnm(lua_State* L) {
  VLuaVector* v = CheckVectorOperand(L, 1);
  LUA_CreateVector3(L, VisVector_cl(-v->x, -v->y, -v->z));
  return 1;
}

int VectorEq(lua_State* L) {
  VLuaVector* a = VLuaToVector(L, 1);
  VLuaVector* b = VLuaToVector(L, 2);
  // Any operand that is not a vector block makes the result false.
  lua_pushboolean(L, a && b && a->x == b->x && a->y == b->y && a->z == b->z);
  return 1;
}

int VectorToString(lua_State* L) {
  VLuaVector* v = CheckVectorOperand(L, 1);
  char buf[128];
  // snprintf truncates to the 128-byte buffer; output looks like Vector(1, 2.5, 0).
  snprintf(buf, sizeof(buf), "Vector(%g, %g, %g)", (double)v->x, (double)v->y, (double)v->z);
  lua_pushstring(L, buf);
  return 1;
}

// Color ----------------------------------------------------------------------

UBYTE* ColorField(VLuaColor* c, const char* key) {
  // Same one-character key rule as VectorField.
  if (!key || !key[0] || key[1]) return nullptr;
  switch (key[0]) {
    case 'r': return &c->color.r;
    case 'g': return &c->color.g;
    case 'b': return &c->color.b;
    case 'a': return &c->color.a;
    default: return nullptr;
  }
}

int ColorIndex(lua_State* L) {
  VLuaColor* c = VLuaToColor(L, 1);
  UBYTE* f = c && lua_type(L, 2) == LUA_TSTRING ? ColorField(c, lua_tostring(L, 2)) : nullptr;
  if (f) {
    lua_pushinteger(L, *f);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

int ColorNewIndex(lua_State* L) {
  VLuaColor* c = VLuaToColor(L, 1);
  UBYTE* f = c && lua_type(L, 2) == LUA_TSTRING ? ColorField(c, lua_tostring(L, 2)) : nullptr;
  if (!f) return luaL_error(L, "Color has no field '%s'", luaL_optstring(L, 2, "?"));
  if (lua_type(L, 3) != LUA_TNUMBER) return luaL_argerror(L, 3, "Expected lua_Number");
  // Clamped to one byte: 300 stores 255 and -5 stores 0.
  int v = VLuaNumberToInt(lua_tonumber(L, 3));
  *f = (UBYTE)(v < 0 ? 0 : v > 255 ? 255 : v);
  return 0;
}

int ColorEq(lua_State* L) {
  VLuaColor* a = VLuaToColor(L, 1);
  VLuaColor* b = VLuaToColor(L, 2);
  lua_pushboolean(L, a && b && a->color == b->color);
  return 1;
}

int ColorToString(lua_State* L) {
  VLuaColor* c = VLuaToColor(L, 1);
  if (!c) return luaL_error(L, "Expected VColorRef");
  lua_pushfstring(L, "Color(%d, %d, %d, %d)", (int)c->color.r, (int)c->color.g, (int)c->color.b,
                  (int)c->color.a);
  return 1;
}

void RegisterValueType(lua_State* L, const void* key, const luaL_Reg* functions) {
  // The metatable goes straight into the registry under key; a second call would replace the
  // earlier table.
  lua_pushlightuserdata(L, const_cast<void*>(key));
  lua_newtable(L);
  for (const luaL_Reg* f = functions; f->name; ++f) {
    lua_pushcfunction(L, f->func);
    lua_setfield(L, -2, f->name);
  }
  lua_rawset(L, LUA_REGISTRYINDEX);
}

const luaL_Reg kVectorFunctions[] = {
    {"__index", VectorIndex}, {"__newindex", VectorNewIndex}, {"__add", VectorAdd},
    {"__sub", VectorSub},     {"__mul", VectorMul},           {"__unm", VectorUnm},
    {"__eq", VectorEq},       {"__tostring", VectorToString}, {nullptr, nullptr}};

const luaL_Reg kColorFunctions[] = {{"__index", ColorIndex},
                                    {"__newindex", ColorNewIndex},
                                    {"__eq", ColorEq},
                                    {"__tostring", ColorToString},
                                    {nullptr, nullptr}};

// Pushes the metatable stored under key, setting up the engine types first
// on a state that has never seen them.
void PushValueMetatable(lua_State* L, const void* key) {
  // Fast path once the engine types are set up.
  PushRegistry(L, key);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  // A vector or color may be made on a state where setup never ran, so the setup is done here and
  // the lookup retried.
  VLuaEnsureEngineTypes(L);
  PushRegistry(L, key);
}

// Raw field read: no metamethods, so it cannot raise a script error.
bool ReadNumberField(lua_State* L, int table, const char* name, float& out) {
  // table must be an absolute index, because pushing the name shifts relative ones; LUA_GetValue
  // converts before calling.
  lua_pushstring(L, name);
  lua_rawget(L, table);
  bool ok = lua_type(L, -1) == LUA_TNUMBER;
  if (ok) out = (float)lua_tonumber(L, -1);
  lua_pop(L, 1);
  return ok;
}

}  // namespace

// Internals --------------------------------------------------------------------

VLuaProxy* VLuaToProxy(lua_State* L, int idx) { return ToBlock<VLuaProxy>(L, idx, kProxyMagic); }
VLuaVector* VLuaToVector(lua_State* L, int idx) { return ToBlock<VLuaVector>(L, idx, kVectorMagic); }
VLuaColor* VLuaToColor(lua_State* L, int idx) { return ToBlock<VLuaColor>(L, idx, kColorMagic); }

void VLuaEnsureEngineTypes(lua_State* L) {
  PushRegistry(L, &kEngineTypes);
  bool done = lua_toboolean(L, -1);
  lua_pop(L, 1);
  if (done) return;
  // The flag is stored before registration, so a later call sees it set and returns at once.
  lua_pushlightuserdata(L, &kEngineTypes);
  lua_pushboolean(L, 1);
  lua_rawset(L, LUA_REGISTRYINDEX);
  RegisterValueType(L, &kVectorMeta, kVectorFunctions);
  RegisterValueType(L, &kColorMeta, kColorFunctions);
  RegisterClass(L, &VisTypedEngineObject_info);
  RegisterClass(L, &VisBaseEntity_info);
  RegisterClass(L, &IVObjectComponent_info);
  RegisterClass(L, &VisPath_cl_info);
}

void VLuaPushProxy(lua_State* L, VTypedObject* obj) {
  if (!obj) {
    lua_pushnil(L);
    return;
  }
  // Proxies are reused per object, so two lookups of the same object give one userdata and compare
  // equal in scripts.
  PushRegistryTable(L, &kProxies, true);
  lua_pushlightuserdata(L, obj);
  lua_rawget(L, -2);
  VLuaProxy* existing = VLuaToProxy(L, -1);
  // A stored proxy counts only while it still points at obj; otherwise a new one replaces it.
  if (existing && existing->object == obj) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);

  VLuaEnsureEngineTypes(L);
  PushMetatableFor(L, obj);  // proxies, metatable
  lua_getfield(L, -1, "__info");
  NativeClassInfo* info = static_cast<NativeClassInfo*>(lua_touserdata(L, -1));
  lua_pop(L, 1);

  VLuaProxy* p = static_cast<VLuaProxy*>(lua_newuserdata(L, sizeof(VLuaProxy)));
  p->magic = kProxyMagic;
  p->object = obj;
  p->info = info;
  // Moves the proxy beneath the metatable, so setmetatable pops the metatable onto the proxy.
  lua_insert(L, -2);
  lua_setmetatable(L, -2);  // proxies, proxy
  lua_pushlightuserdata(L, obj);
  lua_pushvalue(L, -2);
  // Records proxies[obj] = proxy, then removes the proxies table so only the proxy stays pushed.
  lua_rawset(L, -4);
  lua_remove(L, -2);
}

void VLuaInvalidateProxy(lua_State* L, VTypedObject* obj) {
  // Does nothing for a null state or object, or for a state that has never made a proxy.
  if (!L || !obj) return;
  PushRegistry(L, &kProxies);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushlightuserdata(L, obj);
  lua_rawget(L, -2);
  const bool listed = !lua_isnil(L, -1);
  // Clearing object makes every script copy of this proxy fail LUA_GetNativeObject and print as
  // destroyed.
  if (VLuaProxy* p = VLuaToProxy(L, -1)) {
    if (p->object == obj) p->object = nullptr;
  }
  lua_pop(L, 1);
  // Most objects that go never had a proxy; setting their absent key to nil would add
  // a dead key to the table, and thousands of those a second make it rehash over and over.
  if (listed) {
    lua_pushlightuserdata(L, obj);
    lua_pushnil(L);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
}

// Public machinery ---------------------------------------------------------------

void LUA_CreateWrapperClass(lua_State* L, NativeClassInfo* info) {
  VLuaEnsureEngineTypes(L);
  RegisterClass(L, info);
}

void LUA_PushObjectProxy(lua_State* L, VisTypedEngineObject_cl* obj) { VLuaPushProxy(L, obj); }

void LUA_PushObjectProxy(lua_State* L, IVObjectComponent* comp) { VLuaPushProxy(L, comp); }

void* LUA_GetNativeObject(lua_State* L, int idx, NativeClassInfo* info) {
  VLuaProxy* p = VLuaToProxy(L, idx);
  // An invalidated proxy yields null, so bindings raise argument errors instead of using a
  // disposed object.
  if (!p || !p->object) return nullptr;
  // A null info skips the class check. Otherwise the record chain decides: a component proxy fails
  // a VisTypedEngineObject_info check because its record has no parent.
  if (info && !IsDerivedRecord(p->info, info)) return nullptr;
  return p->object;
}

bool LUA_GetValue(lua_State* L, int idx, int& out) {
  if (lua_type(L, idx) != LUA_TNUMBER) return false;
  out = VLuaNumberToInt(lua_tonumber(L, idx));
  return true;
}

bool LUA_GetValue(lua_State* L, int idx, float& out) {
  if (lua_type(L, idx) != LUA_TNUMBER) return false;
  out = (float)lua_tonumber(L, idx);
  return true;
}

bool LUA_GetValue(lua_State* L, int idx, double& out) {
  if (lua_type(L, idx) != LUA_TNUMBER) return false;
  out = lua_tonumber(L, idx);
  return true;
}

bool LUA_GetValue(lua_State* L, int idx, bool& out) {
  if (lua_type(L, idx) != LUA_TBOOLEAN) return false;
  out = lua_toboolean(L, idx) != 0;
  return true;
}

bool LUA_GetValue(lua_State* L, int idx, const char*& out) {
  // Accepts real strings only; numbers are not converted, unlike with lua_isstring.
  if (lua_type(L, idx) != LUA_TSTRING) return false;
  out = lua_tostring(L, idx);
  return true;
}

bool LUA_GetValue(lua_State* L, int idx, VisVector_cl& out) {
  if (VLuaVector* v = VLuaToVector(L, idx)) {
    out = VisVector_cl(v->x, v->y, v->z);
    return true;
  }
  if (!lua_istable(L, idx)) return false;
  // Turns a relative index into an absolute one, because ReadNumberField pushes values;
  // pseudo-indices stay unchanged. Example: idx -1 with top 5 gives 5.
  int t = idx > 0 || idx <= LUA_REGISTRYINDEX ? idx : lua_gettop(L) + idx + 1;
  float x, y, z;
  // Fields are read raw, so x, y or z supplied only through a metatable's __index make the table
  // fail.
  if (!ReadNumberField(L, t, "x", x) || !ReadNumberField(L, t, "y", y) || !ReadNumberField(L, t, "z", z)) {
    return false;
  }
  out = VisVector_cl(x, y, z);
  return true;
}

bool LUA_GetValue(lua_State* L, int idx, VisTypedEngineObject_cl*& out) {
  VLuaProxy* p = VLuaToProxy(L, idx);
  // Tests the object's real type with IsOfType, not its record, so a component proxy is refused.
  if (!p || !p->object || !p->object->IsOfType(VisTypedEngineObject_cl::GetClassTypeId())) return false;
  out = static_cast<VisTypedEngineObject_cl*>(p->object);
  return true;
}

bool LUA_GetValue(lua_State* L, int idx, VColorRef& out) {
  VLuaColor* c = VLuaToColor(L, idx);
  if (!c) return false;
  out = c->color;
  return true;
}

void LUA_CreateVector3(lua_State* L, const VisVector_cl& v) {
  // The block is exactly sizeof(VLuaVector), which ToBlock requires before it trusts the tag.
  VLuaVector* block = static_cast<VLuaVector*>(lua_newuserdata(L, sizeof(VLuaVector)));
  block->magic = kVectorMagic;
  block->x = v.x;
  block->y = v.y;
  block->z = v.z;
  // Pushes the vector metatable, building the engine types on first use, then pops it onto the
  // block so only the vector stays on the stack.
  PushValueMetatable(L, &kVectorMeta);
  lua_setmetatable(L, -2);
}

void LUA_PushColor(lua_State* L, const VColorRef& c) {
  VLuaColor* block = static_cast<VLuaColor*>(lua_newuserdata(L, sizeof(VLuaColor)));
  block->magic = kColorMagic;
  block->color = c;
  // Same as for vectors: the color metatable is fetched or built, then set on the block.
  PushValueMetatable(L, &kColorMeta);
  lua_setmetatable(L, -2);
}
