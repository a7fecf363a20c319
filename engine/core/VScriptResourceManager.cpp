// The engine's script manager: the master Lua state, script instances loaded
// from the data folders, the game and scene scripts and the instances attached
// to objects.
#include "engine/core/VLuaInternal.h"

#include "engine/base/VCallback.h"
#include "engine/base/VisError.h"
#include "engine/base/VisFile.h"
#include "engine/core/IVObjectComponent.h"
#include "engine/core/VisCallbacks.h"
#include "engine/core/VisTypedEngineObject.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The manager whose constructor has run and whose destructor has not. The callback handler and
// NotifyObjectDestroyed do nothing while it is null, so destruction notices that arrive after
// teardown are ignored.
VScriptResourceManager* g_liveManager = nullptr;

// Objects announced on Vision::Callbacks.OnObjectDestroyed are forgotten too.
class DestroyedObjectHandler : public IVisCallbackHandler_cl {
 public:
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    // Only events sent by OnObjectDestroyed are handled, and only then is the data treated as a
    // VisObjectDataObject_cl.
    if (!data || data->m_pSender != &Vision::Callbacks.OnObjectDestroyed || !g_liveManager) return;
    VTypedObject* obj = static_cast<VisObjectDataObject_cl*>(data)->m_pObject;
    if (!obj) return;
    // Components are tested first because they are not engine objects. An object of neither type
    // is ignored.
    if (obj->IsOfType(IVObjectComponent::GetClassTypeId())) {
      g_liveManager->OnObjectDestroyed(static_cast<IVObjectComponent*>(obj));
    } else if (obj->IsOfType(VisTypedEngineObject_cl::GetClassTypeId())) {
      g_liveManager->OnObjectDestroyed(static_cast<VisTypedEngineObject_cl*>(obj));
    }
  }
};

// The bookkeeping behind the opaque m_instances. byObject holds one reference per attached
// instance. live is the set reported through VScriptTrackInstance, which Reset walks to detach
// instances still held elsewhere.
struct ManagerData {
  std::unordered_map<VTypedObject*, IVScriptInstance*> byObject;
  std::unordered_set<IVScriptInstance*> live;
  // How many live instances name each object as owner: a destroyed object that owns
  // none needs no walk over every instance.
  std::unordered_map<VTypedObject*, int> owners;
  DestroyedObjectHandler destroyedHandler;
};

// Recovers the bookkeeping from the untyped pointer that the header keeps.
ManagerData& Data(void* p) { return *static_cast<ManagerData*>(p); }

// Lets the free tracking functions reach the bookkeeping without a manager. It is null before
// construction and after destruction, and tracking calls are ignored then.
ManagerData* g_liveData = nullptr;  // the live manager's data

// Lua calls this on an error raised outside any protected call. The message on the stack top goes
// into the fatal error when it is a string.
int LuaPanic(lua_State* L) {
  const char* msg = lua_tostring(L, -1);
  Vision::Error.FatalError("Lua panic: %s", msg ? msg : "(no message)");
}

// Loads a chunk and runs it on L in the given environment (registry reference,
// or LUA_NOREF for the globals); errors are logged.
bool LoadAndRun(lua_State* L, const char* text, size_t size, const char* chunkName, int envRef) {
  // The stack is cut back to base at the end, so it is left as found whether loading, running or
  // the check failed.
  int base = lua_gettop(L);
  // The traceback handler sits at base + 1, below the chunk, and lua_pcall uses it as its error
  // function, so a run error carries a traceback.
  lua_pushcfunction(L, VLuaTraceback);
  int status = VScriptResourceManager::LoadChunk(L, text, size, chunkName);
  if (status == 0) {
    // The environment replaces the chunk's globals before it runs, so every global the file
    // defines lands in the instance's table. With LUA_NOREF the chunk uses the globals of L.
    if (envRef != LUA_NOREF) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, envRef);
      lua_setfenv(L, -2);
    }
    status = lua_pcall(L, 0, 0, base + 1);
  }
  // On failure the load error or the traceback is on top. LuaErrorCheck logs and pops it before
  // settop drops the handler.
  bool ok = VScriptResourceManager::LuaErrorCheck(L, status);
  lua_settop(L, base);
  return ok;
}

// Lua 5.1's pattern matcher recurses once per pattern item with no depth limit, so a
// long enough pattern runs the C stack out. find, match, gmatch and gsub refuse a
// pattern longer than this (a plain find matches no pattern and is left alone).
constexpr size_t kMaxPatternBytes = 512;

// The string library's own function (upvalue 1) after the check; upvalue 2 is true
// for find, whose fourth argument asks for a plain search. The function runs in this
// call's frame, so its own errors still name it.
int BoundedPatternCall(lua_State* L) {
  // Upvalue 2 is true only for find, and only then does a true fourth argument make the call
  // plain. For match, gmatch and gsub plainFind is always false.
  const bool plainFind = lua_toboolean(L, lua_upvalueindex(2)) && lua_toboolean(L, 4);
  // Only a string pattern is measured; any other value passes through to the wrapped function. For
  // example, a 600-byte pattern given to match raises a bad argument #2 error, while find(s, p, 1,
  // true) with the same pattern runs.
  if (lua_type(L, 2) == LUA_TSTRING && lua_objlen(L, 2) > kMaxPatternBytes && !plainFind) {
    lua_pushfstring(L, "pattern longer than %d bytes", (int)kMaxPatternBytes);
    return luaL_argerror(L, 2, lua_tostring(L, -1));
  }
  // The original C function runs on this same stack, so it sees exactly the caller's arguments.
  return lua_tocfunction(L, lua_upvalueindex(1))(L);
}

// Wraps the four pattern functions of the string table on the top of the stack.
void BoundStringPatterns(lua_State* L) {
  for (const char* name : {"find", "match", "gmatch", "gsub"}) {
    lua_getfield(L, -1, name);
    // A field that is not a C function is left as it stands.
    if (!lua_iscfunction(L, -1)) {
      lua_pop(L, 1);
      continue;
    }
    // Among these four names, name[0] == 'f' picks find alone.
    lua_pushboolean(L, name[0] == 'f');
    // The upvalues are the original function pushed by getfield and the find flag. The closure
    // then replaces the field in the string table, which is now at -2.
    lua_pushcclosure(L, BoundedPatternCall, 2);
    lua_setfield(L, -2, name);
  }
}

bool ReadScript(const char* file, std::string& text) {
  // A null or empty name fails without a message. A file that cannot be read logs a warning.
  if (!file || !*file) return false;
  if (Vision::File.ReadTextFile(file, text)) return true;
  Vision::Error.Warning("Script file %s not found", file);
  return false;
}

}  // namespace

namespace {
// Keeps owners[owner] as the number of live instances that own it. An entry is created only on a
// positive change and erased once it reaches zero, so a decrement for an uncounted object does
// nothing.
void CountOwner(VTypedObject* owner, int delta) {
  if (!owner) return;
  auto it = g_liveData->owners.find(owner);
  if (it == g_liveData->owners.end()) {
    if (delta > 0) g_liveData->owners.emplace(owner, delta);
    return;
  }
  if ((it->second += delta) <= 0) g_liveData->owners.erase(it);
}
}  // namespace

void VScriptTrackInstance(IVScriptInstance* inst, bool live) {
  if (!g_liveData) return;
  if (live) {
    // An instance already in live is not counted again, and erasing one that is absent changes no
    // count, so repeated reports leave the counts correct.
    if (g_liveData->live.insert(inst).second) CountOwner(inst->GetOwnerObject(), 1);
  } else {
    if (g_liveData->live.erase(inst)) CountOwner(inst->GetOwnerObject(), -1);
  }
}

void VScriptTrackOwner(IVScriptInstance* inst, VTypedObject* before, VTypedObject* after) {
  // Moves one ownership count from before to after. Untracked instances and unchanged owners are
  // skipped.
  if (!g_liveData || before == after || !g_liveData->live.count(inst)) return;
  CountOwner(before, -1);
  CountOwner(after, 1);
}

namespace Vision {
VScriptResourceManager* GetScriptManager() {
  // A function-local static, built on first call and destroyed at program exit, when its
  // destructor closes the Lua state.
  static VScriptResourceManager manager;
  return &manager;
}
}  // namespace Vision

VScriptResourceManager::VScriptResourceManager() : m_instances(new ManagerData) {
  g_liveManager = this;
  g_liveData = &Data(m_instances);
  // From here on, objects announced on OnObjectDestroyed anywhere are forgotten by this manager.
  Vision::Callbacks.OnObjectDestroyed.RegisterCallback(&Data(m_instances).destroyedHandler);
}

VScriptResourceManager::~VScriptResourceManager() {
  // Deregistering first stops notices during teardown. The globals are cleared only after Reset,
  // because DetachInstance and the live set still use them.
  Vision::Callbacks.OnObjectDestroyed.DeregisterCallback(&Data(m_instances).destroyedHandler);
  Reset();
  g_liveManager = nullptr;
  g_liveData = nullptr;
  delete static_cast<ManagerData*>(m_instances);
}

void VScriptResourceManager::CreateMasterState() {
  // A failure leaves m_L null, so GetMasterState tries again on its next call.
  m_L = luaL_newstate();
  if (!m_L) {
    Vision::Error.Warning("Could not create the Lua state");
    return;
  }
  lua_atpanic(m_L, LuaPanic);
  // The debug library is opened only to lend its traceback to the error handler.
  const luaL_Reg libs[] = {{"", luaopen_base},
                           {LUA_TABLIBNAME, luaopen_table},
                           {LUA_STRLIBNAME, luaopen_string},
                           {LUA_MATHLIBNAME, luaopen_math},
                           {LUA_DBLIBNAME, luaopen_debug}};
  // Each opener is called through Lua with its library name as its argument. The empty name makes
  // the base library fill the globals.
  for (const luaL_Reg& lib : libs) {
    lua_pushcfunction(m_L, lib.func);
    lua_pushstring(m_L, lib.name);
    lua_call(m_L, 1, 0);
  }
  VLuaOpenBaseLibrary(m_L);
  // The removal runs after every library has been opened, so no later opener puts these names
  // back.
  for (const char* name : {"debug", "loadfile", "dofile", "load", "loadstring", "require"}) {
    lua_pushnil(m_L);
    lua_setglobal(m_L, name);
  }
  // With the string table on the stack, dump is cleared and the pattern functions are wrapped. The
  // pop then removes the table.
  lua_getglobal(m_L, LUA_STRLIBNAME);
  lua_pushnil(m_L);
  lua_setfield(m_L, -2, "dump");
  BoundStringPatterns(m_L);
  lua_pop(m_L, 1);
}

int VScriptResourceManager::LoadChunk(lua_State* L, const char* text, size_t size, const char* chunkName) {
  // A precompiled chunk begins with the first byte of LUA_SIGNATURE. The pushed message takes the
  // place of a loader error, so callers handle both alike. An empty buffer still goes to
  // luaL_loadbuffer.
  if (size > 0 && text[0] == LUA_SIGNATURE[0]) {
    lua_pushfstring(L, "%s: precompiled chunks are refused", chunkName ? chunkName : "?");
    return LUA_ERRSYNTAX;
  }
  return luaL_loadbuffer(L, text, size, chunkName);
}

lua_State* VScriptResourceManager::GetMasterState() {
  // The state is built lazily, and built again after Reset has closed it.
  if (!m_L) CreateMasterState();
  return m_L;
}

bool VScriptResourceManager::LuaErrorCheck(lua_State* L, int status) {
  if (status == 0) return true;
  // A non-string error object, such as a table thrown by error, logs a fixed text and is still
  // popped.
  const char* msg = lua_tostring(L, -1);
  Vision::Error.Warning("Lua error: %s", msg ? msg : "(error object is not a string)");
  lua_pop(L, 1);
  return false;
}

IVScriptInstance* VScriptResourceManager::CreateScriptInstanceFromFile(const char* file, VisTypedEngineObject_cl* owner) {
  std::string text;
  if (!GetMasterState() || !ReadScript(file, text)) return nullptr;
  return CreateScriptInstanceFromText(file, text.data(), text.size(), owner);
}

IVScriptInstance* VScriptResourceManager::CreateScriptInstanceFromText(const char* file, const char* text, size_t size,
                                                                       VisTypedEngineObject_cl* owner) {
  lua_State* L = GetMasterState();
  if (!L || !file || !text) return nullptr;
  // The instance exists before its text runs. IsValid is false when its thread or environment
  // could not be made.
  IVScriptInstance* inst = new IVScriptInstance(L, file, owner);
  // The "@" prefix makes Lua treat the chunk name as a file name in messages, for example
  // "@scripts/door.lua:12: ...".
  std::string chunkName = std::string("@") + file;
  // The chunk runs on the instance's own thread inside its environment. A failed run deletes the
  // instance, and its error has already been logged.
  if (!inst->IsValid() || !LoadAndRun(inst->m_thread, text, size, chunkName.c_str(), inst->m_envRef)) {
    delete inst;
    return nullptr;
  }
  return inst;
}

VScriptResource* VScriptResourceManager::LoadScriptResource(const char* file) {
  std::string text;
  // Unlike CreateScriptInstanceFromFile, this does not need the master state. The text is compiled
  // only as each instance is made.
  if (!file || !ReadScript(file, text)) return nullptr;
  return new VScriptResource(file, std::move(text));
}

IVScriptInstance* VScriptResource::CreateScriptInstance(VisTypedEngineObject_cl* owner) {
  VScriptResourceManager* manager = Vision::GetScriptManager();
  // Each call compiles and runs the stored text anew, giving an instance with separate globals.
  return manager ? manager->CreateScriptInstanceFromText(m_file.AsChar(), m_text.data(), m_text.size(), owner) : nullptr;
}

bool VScriptResourceManager::RunScriptFile(const char* file) {
  lua_State* L = GetMasterState();
  std::string text;
  if (!L || !ReadScript(file, text)) return false;
  std::string chunkName = std::string("@") + file;
  // LUA_NOREF runs the file in the master globals, so what it defines is seen by instances through
  // their read-through.
  return LoadAndRun(L, text.data(), text.size(), chunkName.c_str(), LUA_NOREF);
}

bool VScriptResourceManager::RunString(const char* code, const char* chunkName) {
  lua_State* L = GetMasterState();
  if (!L || !code) return false;
  // strlen stops at the first zero byte, so code must be a C string.
  return LoadAndRun(L, code, strlen(code), chunkName ? chunkName : "=string", LUA_NOREF);
}

namespace {
void Replace(IVScriptInstance*& slot, IVScriptInstance* s) {
  if (slot == s) return;
  // AddRef comes before Release, so an instance stays alive even when slot held the only other
  // reference to it. Equal pointers return early.
  if (s) s->AddRef();
  IVScriptInstance* old = slot;
  slot = s;
  if (old) old->Release();
}
}  // namespace

void VScriptResourceManager::SetGameScript(IVScriptInstance* s) { Replace(m_pGameScript, s); }

void VScriptResourceManager::SetSceneScript(IVScriptInstance* s) { Replace(m_pSceneScript, s); }

IVScriptInstance* VScriptResourceManager::FindInstance(VTypedObject* obj) const {
  const ManagerData& d = Data(m_instances);
  auto it = d.byObject.find(obj);
  return it == d.byObject.end() ? nullptr : it->second;
}

void VScriptResourceManager::AttachInstance(VTypedObject* obj, IVScriptInstance* inst) {
  if (!obj) return;
  if (!inst) {
    DetachInstance(obj);
    return;
  }
  ManagerData& d = Data(m_instances);
  // operator[] creates an empty slot for an object that has none yet.
  IVScriptInstance*& slot = d.byObject[obj];
  IVScriptInstance* old = slot;
  // The owner is set even when inst is already attached here, so attaching it again renews the
  // ownership.
  inst->SetOwnerObject(obj);
  if (old == inst) return;
  inst->AddRef();
  slot = inst;
  if (old) {
    // The old instance loses its owner only if it still names this object. One that moved to
    // another object keeps its new owner.
    if (old->GetOwnerObject() == obj) old->SetOwnerObject(nullptr);
    old->Release();
  }
}

void VScriptResourceManager::DetachInstance(VTypedObject* obj) {
  ManagerData& d = Data(m_instances);
  auto it = d.byObject.find(obj);
  if (it == d.byObject.end()) return;
  IVScriptInstance* inst = it->second;
  // The entry is erased before Release, so nothing run by Release can find it.
  d.byObject.erase(it);
  if (inst->GetOwnerObject() == obj) inst->SetOwnerObject(nullptr);
  inst->Release();
}

void VScriptResourceManager::ForgetObject(VTypedObject* obj) {
  if (!obj) return;
  // Proxies are invalidated only while a state exists. After Reset there are none.
  if (m_L) VLuaInvalidateProxy(m_L, obj);
  DetachInstance(obj);
  ManagerData& d = Data(m_instances);
  // Thanks to the owners count, the common case of an object owning no live instance skips the
  // walk over every live instance.
  if (!d.owners.count(obj)) return;
  // Owned instances are collected first and cleared in a second pass, so the walk over live does
  // not run while owners are being changed.
  std::vector<IVScriptInstance*> owned;
  for (IVScriptInstance* inst : d.live)
    if (inst->GetOwnerObject() == obj) owned.push_back(inst);
  for (IVScriptInstance* inst : owned) inst->SetOwnerObject(nullptr);
}

IVScriptInstance* VScriptResourceManager::GetScriptInstance(VisTypedEngineObject_cl* obj) const {
  return FindInstance(obj);
}
void VScriptResourceManager::SetScriptInstance(VisTypedEngineObject_cl* obj, IVScriptInstance* inst) {
  AttachInstance(obj, inst);
}
void VScriptResourceManager::RemoveScriptInstance(VisTypedEngineObject_cl* obj) { DetachInstance(obj); }
IVScriptInstance* VScriptResourceManager::GetScriptInstance(IVObjectComponent* comp) const {
  return FindInstance(comp);
}
void VScriptResourceManager::SetScriptInstance(IVObjectComponent* comp, IVScriptInstance* inst) {
  AttachInstance(comp, inst);
}
void VScriptResourceManager::RemoveScriptInstance(IVObjectComponent* comp) { DetachInstance(comp); }
void VScriptResourceManager::OnObjectDestroyed(VisTypedEngineObject_cl* obj) { ForgetObject(obj); }
void VScriptResourceManager::OnObjectDestroyed(IVObjectComponent* comp) { ForgetObject(comp); }
void VScriptResourceManager::NotifyObjectDestroyed(VTypedObject* obj) {
  // This is static so that destructors can call it without a manager. Once the manager is
  // destroyed, g_liveManager is null and nothing happens.
  if (g_liveManager) g_liveManager->ForgetObject(obj);
}

void VScriptResourceManager::Think() {
  if (m_bSuspended || !m_pSceneScript) return;
  // "OnThink" is looked up on every tick, so a scene script that gains the function later is still
  // called.
  if (m_pSceneScript->HasFunction("OnThink")) m_pSceneScript->ExecuteFunctionArg("OnThink", "");
}

void VScriptResourceManager::Reset() {
  // The game and scene references are dropped first, then every attachment, so instances held only
  // by the manager are freed before the state closes.
  SetGameScript(nullptr);
  SetSceneScript(nullptr);
  ManagerData& d = Data(m_instances);
  std::vector<VTypedObject*> objects;
  // The keys are copied because DetachInstance erases entries from byObject.
  for (auto& entry : d.byObject) objects.push_back(entry.first);
  for (VTypedObject* obj : objects) DetachInstance(obj);
  if (!m_L) return;
  // Instances still held elsewhere outlive the state: they turn inert.
  std::vector<IVScriptInstance*> held(d.live.begin(), d.live.end());
  for (IVScriptInstance* inst : held) {
    // Only instances on this state are detached, and their IsValid becomes false.
    if (inst->GetLuaState() == m_L) inst->Detach();
  }
  lua_close(m_L);
  // With m_L null, GetMasterState builds a fresh state on demand.
  m_L = nullptr;
}
