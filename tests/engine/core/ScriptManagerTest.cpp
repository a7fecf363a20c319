// The script manager and its instances: calls by signature, instance globals,
// load and call errors, attachment to objects, think tick, saved state, reset.
#include "ScriptTest.h"

#include "support/ArchiveRoundTrip.h"

#include <climits>

namespace {

using archive_test::ByteWriter;

// The signature lists input kinds before '>' and output kinds after it. Here -7, 2.5f, true,
// "brine" and the vector go in as i, f, b, s and v. The five pointers that follow then receive
// Echo's five return values, in the same order.
TEST_F(ScriptTest, SignatureInputsReachTheScriptAndOutputsComeBack) {
  VSmartPtr<IVScriptInstance> s = Load(R"lua(
    function Echo(i, f, b, s, v) return i, f, b, s, v end
    function Kinds(i, f, b, s, v) return type(i) .. type(f) .. type(b) .. type(s) .. tostring(v) end
  )lua");
  ASSERT_NE(s, nullptr);
  VisVector_cl in(1.5f, -2.0f, 3.25f);
  int i = 0;
  float f = 0;
  bool b = false;
  VString str;
  VisVector_cl v;
  ASSERT_TRUE(s->ExecuteFunctionArg("Echo", "ifbsv>ifbsv", -7, 2.5f, true, "brine", &in, &i, &f, &b, &str, &v));
  EXPECT_EQ(i, -7);
  EXPECT_EQ(f, 2.5f);
  EXPECT_TRUE(b);
  EXPECT_EQ(str, "brine");
  EXPECT_EQ(v, in);

  VString kinds;
  // Kinds reports the Lua type of each input. Both 1 and 1.0 arrive as numbers, false as a boolean
  // and "x" as a string. The vector prints as Vector(1.5, -2, 3.25), so the expected text is the
  // concatenation of all five.
  ASSERT_TRUE(s->ExecuteFunctionArg("Kinds", "ifbsv>s", 1, 1.0, false, "x", &in, &kinds));
  EXPECT_EQ(kinds, "numbernumberbooleanstringVector(1.5, -2, 3.25)");
}

TEST_F(ScriptTest, OutputsTheScriptDoesNotReturnKeepTheCallersValues) {
  VSmartPtr<IVScriptInstance> s = Load(R"lua(
    function Partial() return 5 end
    function WrongKinds() return "7", 1, {1, 2}, 3, "no" end
    function Nothing() end
  )lua");
  ASSERT_NE(s, nullptr);
  // Outputs are written only through the pointers, so the field order here does not matter. The
  // WrongKinds call passes &wrong.v before &wrong.str to match its own '>ibvsf'.
  struct Outputs {
    int i;
    bool b;
    VString str;
    VisVector_cl v;
    float f;
  };
  const VisVector_cl before(9, 9, 9);
  Outputs partial{0, true, "keep", before, 4.5f};
  // Partial returns one value, so only the first output slot, the int, takes 5. The bool, string,
  // vector and float keep what the struct was built with.
  ASSERT_TRUE(s->ExecuteFunctionArg("Partial", ">ibsvf", &partial.i, &partial.b, &partial.str, &partial.v, &partial.f));
  EXPECT_EQ(partial.i, 5);
  EXPECT_TRUE(partial.b);
  EXPECT_EQ(partial.str, "keep");
  EXPECT_EQ(partial.v, before);
  EXPECT_EQ(partial.f, 4.5f);

  // A numeric string is not a number, a number not a bool, a list not a vector.
  Outputs wrong{11, true, "keep", before, 4.5f};
  // WrongKinds returns "7", 1, {1, 2}, 3 and "no" against i, b, v, s and f. Every slot meets the
  // wrong kind, even the number 3 offered to the string slot. All five outputs therefore keep
  // their preset values, and the call still reports success.
  ASSERT_TRUE(s->ExecuteFunctionArg("WrongKinds", ">ibvsf", &wrong.i, &wrong.b, &wrong.v, &wrong.str, &wrong.f));
  EXPECT_EQ(wrong.i, 11);
  EXPECT_TRUE(wrong.b);
  EXPECT_EQ(wrong.v, before);
  EXPECT_EQ(wrong.str, "keep");
  EXPECT_EQ(wrong.f, 4.5f);

  int n = 3;
  // A function that returns nothing is still a successful call; n keeps 3.
  ASSERT_TRUE(s->ExecuteFunctionArg("Nothing", ">i", &n));
  EXPECT_EQ(n, 3);
}

TEST_F(ScriptTest, NumbersConvertToTheCallersTypes) {
  VSmartPtr<IVScriptInstance> s = Load("function Get(x) return x, x end");
  ASSERT_NE(s, nullptr);
  struct Case {
    double value;
    int asInt;
    float asFloat;
  };
  // Each row gives a double with the int and float it must become. The int conversion truncates
  // toward zero: 2.9 gives 2, -2.9 gives -2 and 0.1 gives 0. Beyond the int range it clamps, so
  // 1e12 gives INT_MAX. The float slot takes the nearest float.
  const Case cases[] = {
      {2.9, 2, 2.9f}, {-2.9, -2, -2.9f}, {0.1, 0, 0.1f}, {1e12, INT_MAX, 1e12f}, {-1e12, INT_MIN, -1e12f},
  };
  for (const Case& c : cases) {
    int i = 0;
    float f = 0;
    // One 'f' input feeds both of Get's returns, so each row checks the int and float conversions
    // of the same number.
    ASSERT_TRUE(s->ExecuteFunctionArg("Get", "f>if", c.value, &i, &f));
    EXPECT_EQ(i, c.asInt) << c.value;
    EXPECT_EQ(f, c.asFloat) << c.value;
  }
}

TEST_F(ScriptTest, StarPassesTheOwnerAsSelfAndObjectsTravelAsProxies) {
  VisBaseEntity_cl* owner = new VisBaseEntity_cl();
  VisBaseEntity_cl* other = new VisBaseEntity_cl();
  // Load's second argument is the owner that '*' in a signature passes as self, as the first check
  // below shows.
  VSmartPtr<IVScriptInstance> s = Load(R"lua(
    function Who(self, o) return self, o, self == o end
  )lua", owner);
  ASSERT_NE(s, nullptr);
  VisTypedEngineObject_cl* gotSelf = nullptr;
  VisTypedEngineObject_cl* gotOther = nullptr;
  bool same = true;
  // '*' consumes no C++ argument, while 'o' takes `other`. The objects come back as engine-object
  // pointers, and self == o is false for two distinct entities.
  ASSERT_TRUE(s->ExecuteFunctionArg("Who", "*o>oob", other, &gotSelf, &gotOther, &same));
  EXPECT_EQ(gotSelf, owner);
  EXPECT_EQ(gotOther, other);
  EXPECT_FALSE(same);

  // Without an owner, self is nil and the object output keeps its value.
  s->SetOwner(nullptr);
  // gotSelf is preset to a non-null value, so the check shows that a nil self leaves it unchanged
  // rather than writing null.
  gotSelf = other;
  ASSERT_TRUE(s->ExecuteFunctionArg("Who", "*o>o", nullptr, &gotSelf));
  EXPECT_EQ(gotSelf, other);
}

TEST_F(ScriptTest, MissingFunctionsFailQuietlyAndFailingOnesAreLogged) {
  VSmartPtr<IVScriptInstance> s = Load(R"lua(
    NotAFunction = 5
    function Broken() local t = nil; return t.field end
  )lua");
  ASSERT_NE(s, nullptr);
  // HasFunction is true only for a global that holds a function. A missing name and a number both
  // give false, and calling either fails without writing any log line.
  EXPECT_FALSE(s->HasFunction("Absent"));
  EXPECT_FALSE(s->HasFunction("NotAFunction"));
  EXPECT_TRUE(s->HasFunction("Broken"));
  EXPECT_FALSE(s->ExecuteFunctionArg("Absent", ""));
  EXPECT_FALSE(s->ExecuteFunctionArg("NotAFunction", ""));
  EXPECT_TRUE(log.Lines().empty());

  int out = 4;
  EXPECT_FALSE(s->ExecuteFunctionArg("Broken", ">i", &out));
  EXPECT_EQ(out, 4);
  EXPECT_TRUE(log.Contains("Lua error: scripts/test.lua:3: attempt to index local 't'")) << log.Lines().size();
  EXPECT_TRUE(log.Contains("stack traceback"));

  log.Clear();
  // 'q' is no known kind, so the call is refused with a line naming the signature and the
  // function.
  EXPECT_FALSE(s->ExecuteFunctionArg("Broken", "q"));
  EXPECT_TRUE(log.Contains("Invalid script call signature \"q\" for Broken"));
  // After the failures the instance's Lua stack must be back to empty.
  EXPECT_EQ(lua_gettop(s->GetLuaState()), 0);
}

TEST_F(ScriptTest, LoadFailuresGiveNullAndALogLine) {
  struct Case {
    const char* text;
    const char* logged;
  };
  // One case is a syntax error and the other an error raised while the chunk runs. Both make Load
  // return null and log the Lua error text.
  const Case cases[] = {
      {"function (", "Lua error: scripts/test.lua:1:"},
      {"error('refused at load')", "refused at load"},
  };
  for (const Case& c : cases) {
    log.Clear();
    EXPECT_EQ(Load(c.text), nullptr) << c.text;
    EXPECT_TRUE(log.Contains(c.logged)) << c.text;
  }
  log.Clear();
  EXPECT_EQ(Mgr()->CreateScriptInstanceFromFile("scripts\\Missing.lua"), nullptr);
  EXPECT_TRUE(log.Contains("Script file scripts\\Missing.lua not found"));
  // A missing file fails RunScriptFile as well as instance creation.
  EXPECT_FALSE(Mgr()->RunScriptFile("scripts\\Missing.lua"));
}

// Each instance runs its file in its own globals table. Reads of names it lacks fall through to
// the master globals, so Shared, set through Run, is visible. What the script writes (counter,
// bFound, Inc) stays in the instance.
TEST_F(ScriptTest, InstancesHaveTheirOwnGlobalsOverTheMasterGlobals) {
  Write("scripts/Counter.lua", R"lua(
    counter = 0
    function Inc() counter = counter + 1; bFound = true; return counter, Shared end
  )lua");
  // Run gives an empty string on success and the error text otherwise.
  ASSERT_EQ(Run("Shared = 'harbour'"), "");
  // Found through the data folders, with either separator and in any case.
  VSmartPtr<IVScriptInstance> a = Mgr()->CreateScriptInstanceFromFile("\\Scripts\\counter.LUA");
  VSmartPtr<IVScriptInstance> b = Mgr()->CreateScriptInstanceFromFile("scripts/Counter.lua");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  int n = 0;
  VString shared;
  ASSERT_TRUE(a->ExecuteFunctionArg("Inc", ">is", &n, &shared));
  // a's second call brings its counter to 2. b keeps a counter of its own, so b's first call gives
  // 1.
  ASSERT_TRUE(a->ExecuteFunctionArg("Inc", ">i", &n));
  EXPECT_EQ(n, 2);
  EXPECT_EQ(shared, "harbour");
  ASSERT_TRUE(b->ExecuteFunctionArg("Inc", ">i", &n));
  EXPECT_EQ(n, 1);
  // The master globals must hold none of the names the instances wrote.
  EXPECT_EQ(Run("assert(bFound == nil and counter == nil and Inc == nil)"), "");
}

TEST_F(ScriptTest, RunScriptFileDefinesMasterGlobalsThatInstancesSee) {
  Write("scripts/Stats.lua", "function GetSkillCount(group) return group * 2 end");
  VSmartPtr<IVScriptInstance> game = Load("function Init() end");
  ASSERT_NE(game, nullptr);
  EXPECT_FALSE(game->HasFunction("GetSkillCount"));
  // RunScriptFile executes in the master globals, so an instance loaded earlier now finds
  // GetSkillCount: 4 doubled gives 8.
  ASSERT_TRUE(Mgr()->RunScriptFile("Scripts\\stats.lua"));
  int count = 0;
  ASSERT_TRUE(game->ExecuteFunctionArg("GetSkillCount", "i>i", 4, &count));
  EXPECT_EQ(count, 8);

  Write("scripts/Bad.lua", "error('bad stats')");
  // A master script that raises an error makes RunScriptFile return false and logs the message. It
  // also leaves the master stack empty.
  EXPECT_FALSE(Mgr()->RunScriptFile("scripts/Bad.lua"));
  EXPECT_TRUE(log.Contains("bad stats"));
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptTest, NamedGlobalsByType) {
  VSmartPtr<IVScriptInstance> s = Load(R"lua(
    iMax = 3.7; fRange = 0.1; bFound = false; sName = "Port Royal"; vAt = Vector(1, 2, 3)
    tAt = {x = 4, y = 5, z = 6}
  )lua");
  ASSERT_NE(s, nullptr);
  int i = 0;
  float f = 0;
  bool b = true;
  VString str;
  VisVector_cl v;
  EXPECT_TRUE(s->GetGlobal("iMax", i));
  // The out-parameter's type picks the conversion: 3.7 read into an int truncates to 3.
  EXPECT_EQ(i, 3);
  EXPECT_TRUE(s->GetGlobal("fRange", f));
  EXPECT_EQ(f, 0.1f);
  EXPECT_TRUE(s->GetGlobal("bFound", b));
  EXPECT_FALSE(b);
  EXPECT_TRUE(s->GetGlobal("sName", str));
  EXPECT_EQ(str, "Port Royal");
  EXPECT_TRUE(s->GetGlobal("vAt", v));
  EXPECT_EQ(v, VisVector_cl(1, 2, 3));
  EXPECT_TRUE(s->GetGlobal("tAt", v));
  EXPECT_EQ(v, VisVector_cl(4, 5, 6));

  // Absent or of another kind: false, the value untouched.
  i = 42;
  // A string into an int, a missing name and a number into a VString all return false and leave
  // the variable as it was.
  EXPECT_FALSE(s->GetGlobal("sName", i));
  EXPECT_FALSE(s->GetGlobal("nothing", i));
  EXPECT_EQ(i, 42);
  str = "keep";
  EXPECT_FALSE(s->GetGlobal("iMax", str));
  EXPECT_EQ(str, "keep");

  EXPECT_TRUE(s->SetGlobal("iMax", 9));
  EXPECT_TRUE(s->SetGlobal("fRange", 2.5f));
  EXPECT_TRUE(s->SetGlobal("bFound", true));
  EXPECT_TRUE(s->SetGlobal("sName", "Tortuga"));
  EXPECT_TRUE(s->SetGlobal("vAt", VisVector_cl(7, 8, 9)));
  // A null string is refused, so sName keeps "Tortuga".
  EXPECT_FALSE(s->SetGlobal("sName", (const char*)nullptr));
  // The values land in the instance's globals, as the game reads them.
  s->PushEnvironment();
  lua_State* S = s->GetLuaState();
  lua_getfield(S, -1, "sName");
  EXPECT_STREQ(lua_tostring(S, -1), "Tortuga");
  lua_getfield(S, -2, "vAt");
  ASSERT_TRUE(LUA_GetValue(S, -1, v));
  EXPECT_EQ(v, VisVector_cl(7, 8, 9));
  lua_getfield(S, -3, "iMax");
  EXPECT_EQ(lua_tonumber(S, -1), 9.0);
  lua_settop(S, 0);
  EXPECT_TRUE(s->GetGlobal("bFound", b));
  EXPECT_TRUE(b);
}

TEST_F(ScriptTest, AttachedInstancesAreHeldAndReleasedWithTheirObject) {
  VisBaseEntity_cl* e = new VisBaseEntity_cl();
  // OnCreate stores self as the global `created` in first's own globals, which are read back after
  // the entity is gone.
  VSmartPtr<IVScriptInstance> first = Load("function OnCreate(self) created = self end");
  VSmartPtr<IVScriptInstance> second = Load("x = 1", nullptr, "scripts/second.lua");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);

  Mgr()->SetScriptInstance(e, first);
  EXPECT_EQ(Mgr()->GetScriptInstance(e), first.GetPtr());
  EXPECT_EQ(first->GetOwner(), e);
  // Attaching takes one extra reference for the object, so the count goes from the test's 1 to 2.
  // It also makes e the owner that '*' passes to OnCreate.
  EXPECT_EQ(first->GetRefCount(), 2);
  EXPECT_TRUE(first->ExecuteFunctionArg("OnCreate", "*"));

  // Replacing releases the old instance and frees it from the object.
  Mgr()->SetScriptInstance(e, second);
  // The old instance's count drops back to the test's single reference.
  EXPECT_EQ(first->GetRefCount(), 1);
  EXPECT_EQ(first->GetOwner(), nullptr);
  EXPECT_EQ(second->GetOwner(), e);

  // A destroyed entity takes its script with it; the script's own globals
  // still hold the proxy, which no longer gives the entity.
  e->Remove();
  Vision::Game.FreeRemovedEntities();
  EXPECT_EQ(second->GetRefCount(), 1);
  EXPECT_EQ(second->GetOwner(), nullptr);
  // `created` was written while first was attached, so it lives in first's globals, not second's.
  first->PushEnvironment();
  lua_getfield(L, -1, "created");
  VisTypedEngineObject_cl* obj = nullptr;
  EXPECT_EQ(lua_type(L, -1), LUA_TUSERDATA);
  EXPECT_FALSE(LUA_GetValue(L, -1, obj));
  lua_settop(L, 0);
}

TEST_F(ScriptTest, ComponentsCanOwnScripts) {
  IVObjectComponent* comp = new IVObjectComponent();
  VSmartPtr<IVScriptInstance> s = Load("function Me(self) return self end");
  ASSERT_NE(s, nullptr);
  Mgr()->SetScriptInstance(comp, s);
  // With a component as owner, GetOwnerObject reports it while GetOwner stays null.
  EXPECT_EQ(s->GetOwnerObject(), comp);
  EXPECT_EQ(s->GetOwner(), nullptr);
  ASSERT_TRUE(s->ExecuteFunctionArg("Me", "*"));
  // Deleting the component detaches the instance, clears its owner and drops the reference held
  // for the object.
  delete comp;
  EXPECT_EQ(Mgr()->GetScriptInstance(comp), nullptr);
  EXPECT_EQ(s->GetOwnerObject(), nullptr);
  EXPECT_EQ(s->GetRefCount(), 1);
}

TEST_F(ScriptTest, ThinkRunsTheSceneScriptUnlessSuspended) {
  VSmartPtr<IVScriptInstance> scene = Load("ticks = 0 function OnThink() ticks = ticks + 1 end");
  VSmartPtr<IVScriptInstance> game = Load("ticks = 0 function OnThink() ticks = ticks + 1 end", nullptr,
                                          "scripts/game.lua");
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(game, nullptr);
  Mgr()->SetSceneScript(scene);
  Mgr()->SetGameScript(game);
  // Each unsuspended Think runs the scene script's OnThink once. Two ticks happen before
  // SetSuspended(true) and none after, which gives 2.
  Mgr()->Think();
  Mgr()->Think();
  Mgr()->SetSuspended(true);
  Mgr()->Think();
  int ticks = -1;
  ASSERT_TRUE(scene->GetGlobal("ticks", ticks));
  EXPECT_EQ(ticks, 2);
  // The game script's "OnThink" is the game's to call on the think tick.
  ASSERT_TRUE(game->GetGlobal("ticks", ticks));
  EXPECT_EQ(ticks, 0);

  Mgr()->SetSceneScript(nullptr);
  Mgr()->SetGameScript(nullptr);
  // Clearing both slots releases the manager's references, leaving only the test's own.
  EXPECT_EQ(scene->GetRefCount(), 1);
  EXPECT_EQ(game->GetRefCount(), 1);
}

TEST_F(ScriptTest, SavedStateRoundTripsPlainGlobalsSortedByName) {
  // Only number, boolean and string globals are saved. t, f and v (a table, a function and a
  // vector) are skipped, and the four kept ones are written in name order.
  const char* text = R"lua(
    zeta = "a\0b"; alpha = 1.5; bFound = true; id = 2^40 + 1
    t = {1}; f = function() end; v = Vector(1, 2, 3)
  )lua";
  VSmartPtr<IVScriptInstance> original = Load(text);
  // fresh starts empty, so after the read its globals come from the archive alone.
  VSmartPtr<IVScriptInstance> fresh = Load("", nullptr, "scripts/empty.lua");
  ASSERT_NE(original, nullptr);
  ASSERT_NE(fresh, nullptr);
  archive_test::Bytes written;
  auto io = [](VSmartPtr<IVScriptInstance>& s, VArchive& ar) { s->SerializeState(ar); };
  // RoundTrip writes original through io, reads the bytes into fresh and hands back what was
  // written.
  ASSERT_TRUE(archive_test::RoundTrip(original, fresh, io, io, &written));

  // 2^40 + 1 is 1099511627777. Numbers are saved as the raw 64 bits of the double, so the expected
  // bytes copy each double's bits into an integer.
  double idBits = 1099511627777.0;
  uint64_t idRaw, alphaRaw;
  double alpha = 1.5;
  memcpy(&idRaw, &idBits, 8);
  memcpy(&alphaRaw, &alpha, 8);
  ByteWriter expected;
  // A version byte of 1 comes first, then the count 4. Each entry is then a name, a one-byte kind
  // tag and the value.
  expected.U8(1).I32(4);
  expected.Str("alpha").U8('n').I64((int64_t)alphaRaw);
  expected.Str("bFound").U8('b').U8(1);
  expected.Str("id").U8('n').I64((int64_t)idRaw);
  // The string keeps its embedded zero: three bytes are saved, not one.
  expected.Str("zeta").U8('s').Str(std::string("a\0b", 3));
  EXPECT_EQ(written, expected.Get());

  VString zeta;
  ASSERT_TRUE(fresh->GetGlobal("zeta", zeta));
  EXPECT_EQ(zeta.GetLength(), 3);
  fresh->PushEnvironment();
  lua_getfield(L, -1, "id");
  // 2^40 + 1 needs more bits than a float's 24-bit mantissa, so only an exact double path gives it
  // back unchanged.
  EXPECT_EQ(lua_tonumber(L, -1), idBits);
  lua_settop(L, 0);
}

TEST_F(ScriptTest, SavedStateOfAnUnknownVersionFailsTheArchive) {
  VSmartPtr<IVScriptInstance> s = Load("x = 1");
  ASSERT_NE(s, nullptr);
  ByteWriter bytes;
  // The version byte 2 is unknown, so reading makes the archive load fail and logs the version.
  bytes.U8(2).I32(0);
  EXPECT_FALSE(archive_test::LoadBytes(bytes.Get(), [&](VArchive& ar) { s->SerializeState(ar); }));
  EXPECT_TRUE(log.Contains("unknown version 2"));
}

TEST_F(ScriptTest, ResetClosesTheStateAndHeldInstancesTurnInert) {
  VSmartPtr<IVScriptInstance> s = Load("function F() return 1 end");
  ASSERT_NE(s, nullptr);
  VisBaseEntity_cl* e = new VisBaseEntity_cl();
  Mgr()->SetScriptInstance(e, s);
  ASSERT_EQ(Run("Leftover = 1"), "");

  // Reset closes the master state and turns s invalid with no state. It also detaches s from e,
  // bringing its count back to 1. From then on every call on s returns false.
  Mgr()->Reset();
  EXPECT_FALSE(s->IsValid());
  EXPECT_EQ(s->GetLuaState(), nullptr);
  EXPECT_EQ(Mgr()->GetScriptInstance(e), nullptr);
  EXPECT_EQ(s->GetRefCount(), 1);
  int n = 0;
  EXPECT_FALSE(s->HasFunction("F"));
  EXPECT_FALSE(s->ExecuteFunctionArg("F", ">i", &n));
  EXPECT_FALSE(s->SetGlobal("x", 1));

  // The fixture's L referred to the closed state, so it is fetched again. The new master state
  // lacks Leftover but still defines Vector.
  L = Mgr()->GetMasterState();
  ASSERT_NE(L, nullptr);
  EXPECT_EQ(Run("assert(Leftover == nil and Vector ~= nil)"), "");
}

}  // namespace

namespace {
// "bEvil = true" compiled by a state of its own.
std::string PrecompiledChunk() {
  // A separate plain state compiles and dumps the chunk, so the manager's states play no part in
  // making the bytes.
  lua_State* full = luaL_newstate();
  std::string out;
  if (luaL_loadstring(full, "bEvil = true") == 0) {
    // lua_dump hands the writer successive pieces of the binary chunk, and returning 0 lets it
    // continue. If loading failed, out stays empty and the caller's signature check fails.
    lua_dump(
        full,
        [](lua_State*, const void* p, size_t n, void* ud) {
          static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
          return 0;
        },
        &out);
  }
  lua_close(full);
  return out;
}
}  // namespace

// Scripts reach neither the disk nor the process, and only source text loads.
TEST_F(ScriptTest, ScriptsRunWithTheBaseTableStringAndMathLibrariesOnly) {
  // Absent walks a dotted name from _G one part at a time, so "string.dump" checks the dump field
  // of the string table. It returns true as soon as any part is nil.
  VSmartPtr<IVScriptInstance> s = Load(R"lua(
    function Present()
      return type(pairs) == 'function' and type(pcall) == 'function' and type(table.insert) == 'function'
         and type(string.format) == 'function' and ('x'):rep(2) == 'xx' and math.floor(2.5) == 2
    end
    function Absent(name)
      local value = _G
      for part in string.gmatch(name, '[^.]+') do
        value = value[part]
        if value == nil then return true end
      end
      return false
    end
  )lua");
  ASSERT_NE(s, nullptr);
  bool yes = false;
  ASSERT_TRUE(s->ExecuteFunctionArg("Present", ">b", &yes));
  EXPECT_TRUE(yes);
  for (const char* name : {"loadfile", "dofile", "load", "loadstring", "require", "string.dump", "os", "io", "debug",
                           "package", "module"}) {
    yes = false;
    ASSERT_TRUE(s->ExecuteFunctionArg("Absent", "s>b", name, &yes)) << name;
    EXPECT_TRUE(yes) << name;
  }
  // ('x'):dump() reaches the string table through the strings' metatable. With dump gone the call
  // raises an error, so Run returns non-empty text.
  EXPECT_NE(Run("return ('x'):dump()"), "");

  const std::string compiled = PrecompiledChunk();
  // The dump must really be a binary chunk, beginning with LUA_SIGNATURE.
  ASSERT_EQ(compiled.compare(0, 4, LUA_SIGNATURE), 0);
  Write("scripts/compiled.lua", compiled);
  log.Clear();
  // The binary file is refused both as an instance and as a master script, with the path in the
  // log, and its global is never set.
  EXPECT_EQ(Mgr()->CreateScriptInstanceFromFile("scripts/compiled.lua"), nullptr);
  EXPECT_FALSE(Mgr()->RunScriptFile("scripts/compiled.lua"));
  EXPECT_TRUE(log.Contains("scripts/compiled.lua: precompiled chunks are refused"));
  EXPECT_EQ(Run("assert(bEvil == nil)"), "");
  int top = lua_gettop(L);
  EXPECT_EQ(VScriptResourceManager::LoadChunk(L, compiled.data(), compiled.size(), "=probe"), LUA_ERRSYNTAX);
  // The stack is restored to its earlier top, whatever the failed LoadChunk left on it.
  lua_settop(L, top);
}

namespace {

// Lua 5.1's pattern matcher recurses once per pattern item: this pattern ran the C
// stack out (SIGSEGV) before a single match was tried.
TEST_F(ScriptTest, PatternsBeyondTheBoundAreRefusedBeforeTheMatcherRuns) {
  // s holds 300000 'a's. long repeats 'a?' 3e5 times, 600000 bytes, while edge repeats it 256
  // times, exactly 512 bytes.
  ASSERT_EQ(Run("s = string.rep('a', 3e5); long = string.rep('a?', 3e5); edge = string.rep('a?', 256)"), "");
  // The list covers find, match, gmatch and gsub, the method form, and a call with an init
  // argument.
  const char* const refused[] = {"string.find(s, long)",  "s:find(long)",  "string.match(s, long)",
                                 "string.gmatch(s, long)", "string.gsub(s, long, 'b')", "string.find(s, long .. 'b', 1)"};
  for (const char* call : refused) {
    const std::string error = Run(std::string("return ") + call);
    EXPECT_NE(error.find("pattern longer than 512 bytes"), std::string::npos) << call << ": " << error;
  }

  // 512 bytes still match as before, a plain find is no pattern, and the library's
  // own errors still name their function.
  EXPECT_EQ(Run("assert(string.find(s, edge) == 1 and select(2, s:find(edge)) == 256)"), "");
  EXPECT_EQ(Run("assert(s:match(edge) == string.rep('a', 256))"), "");
  EXPECT_EQ(Run("local n = 0; for w in ('a b c'):gmatch('%a') do n = n + 1 end; assert(n == 3)"), "");
  EXPECT_EQ(Run("assert(select(2, string.gsub('abab', 'b', 'c')) == 2)"), "");
  // With plain set to true the 600000-byte needle is searched as text. s has 300000 characters, so
  // long starts at 300001 in s .. long.
  EXPECT_EQ(Run("assert(string.find(s .. long, long, 1, true) == 300001)"), "");
  EXPECT_NE(Run("string.find(nil, 'a')").find("bad argument #1 to 'find'"), std::string::npos);
}

}  // namespace
