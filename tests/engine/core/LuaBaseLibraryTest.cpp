// The engine's base script library: print, entity methods, components by class
// name and SendMsg.
#include "ScriptTest.h"

#include "engine/core/IVisPhysicsObject.h"

#include <string>
#include <vector>

namespace {

// One message as delivered to MessageFunction.
struct Received {
  int id;
  INT_PTR p1, p2;
};

// Records its messages; counts live instances to see disposal.
class LuaProbeComponent : public IVObjectComponent {
  V_DECLARE_DYNCREATE(LuaProbeComponent)
 public:
  // Incremented in the constructor and decremented in the destructor, so the difference from a
  // saved value shows whether refused or removed components were destroyed.
  static int live;
  LuaProbeComponent() { ++live; }
  ~LuaProbeComponent() override { --live; }
  void Initialize() override { initialized = true; }
  void MessageFunction(int id, INT_PTR p1, INT_PTR p2) override { received.push_back({id, p1, p2}); }
  bool initialized = false;
  std::vector<Received> received;
};
int LuaProbeComponent::live = 0;
V_IMPLEMENT_DYNCREATE(LuaProbeComponent, IVObjectComponent)

// Accepts only owners whose key is "dock".
class LuaPickyComponent : public LuaProbeComponent {
  V_DECLARE_DYNCREATE(LuaPickyComponent)
 public:
  // The base check runs first; its refusal stands and keeps whatever reason it set. Only after it
  // passes is the owner's key tested, and the reason text is what the engine logs.
  int CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) override {
    if (!IVObjectComponent::CanAttachToObject(object, reason)) return 0;
    if (object->HasObjectKey("dock")) return 1;
    reason = "Component can only be added to the dock.";
    return 0;
  }
};
V_IMPLEMENT_DYNCREATE(LuaPickyComponent, LuaProbeComponent)

class LuaBaseLibraryTest : public ScriptTest {
 protected:
  // Each test gets a fresh entity exposed to Lua as the global "ship", keyed "Ship1".
  void SetUp() override {
    ScriptTest::SetUp();
    ship = new VisBaseEntity_cl();
    ship->SetEntityKey("Ship1");
    LUA_PushObjectProxy(L, ship);
    lua_setglobal(L, "ship");
  }
  VisBaseEntity_cl* ship = nullptr;
};

TEST_F(LuaBaseLibraryTest, PrintWritesOneLogLine) {
  ASSERT_EQ(Run("print('ahoy', 3, nil, true, Vector(1, 2, 3))"), "");
  // The arguments are joined by tabs into one log line, with nil and booleans written as words and
  // the vector in its tostring form.
  EXPECT_EQ(log.Matching("Lua: "), std::vector<std::string>{"Lua: ahoy\t3\tnil\ttrue\tVector(1, 2, 3)"});
}

TEST_F(LuaBaseLibraryTest, EntityKeyPlaceAndIdentity) {
  // 2^40 + 3 needs more than 32 bits but is exact as a Lua double, so the script's equality check
  // passes only if the full 64-bit id reaches Lua.
  ship->SetUniqueID(((int64_t)1 << 40) + 3);
  ASSERT_EQ(Run(R"lua(
    assert(ship:GetKey() == "Ship1")
    ship:SetKey("Flagship")
    ship:SetPosition(Vector(1, 2, 3))
    assert(ship:GetPosition() == Vector(1, 2, 3))
    ship:SetPosition(4, 5, 6)
    assert(ship:GetPosition() == Vector(4, 5, 6))
    ship:SetOrientation({x = 90, y = 0, z = 0})
    assert(math.abs(ship:GetOrientation().x - 90) < 1e-3)
    assert(ship:GetUniqueID() == 2^40 + 3)
  )lua"), "");
  EXPECT_STREQ(ship->GetEntityKey(), "Flagship");
  EXPECT_EQ(ship->GetPosition(), VisVector_cl(4, 5, 6));
  // The renamed entity is found under its new key, so SetKey changes the key the game searches by.
  EXPECT_EQ(Vision::Game.SearchEntity("Flagship"), ship);

  ASSERT_EQ(Run("ship:Remove()"), "");
  EXPECT_TRUE(ship->IsMarkedRemoved());
}

// An entity's physics object is moved with it: the next physics step would
// otherwise put the entity back.
TEST_F(LuaBaseLibraryTest, SetPositionMovesThePhysicsObjectToo) {
  // A stub that records only SetPosition calls; every other physics method does nothing.
  struct Physics : IVisPhysicsObject_cl {
    void SetPosition(const VisVector_cl& p) override { positions.push_back(p); }
    VisVector_cl GetPosition() const override { return VisVector_cl(); }
    void SetRotation(const VisVector_cl&) override {}
    VisVector_cl GetRotation() const override { return VisVector_cl(); }
    void SetRotationMatrix(const VisMatrix3x3_cl&) override {}
    VisMatrix3x3_cl GetRotationMatrix() const override { return VisMatrix3x3_cl(); }
    void SetVelocity(const VisVector_cl&) override {}
    VisVector_cl GetVelocity() const override { return VisVector_cl(); }
    void IncMotionDelta(const VisVector_cl&) override {}
    std::vector<VisVector_cl> positions;
  } physics;
  ship->SetPhysicsObject(&physics);
  EXPECT_EQ(Run("ship:SetPosition(Vector(1, 2, 3))"), "");
  // A place that is no number moves neither.
  EXPECT_NE(Run("ship:SetPosition(Vector(0 / 0, 2, 3))"), "");
  // The stub lives on this test's stack, so it is detached before the test returns and the entity
  // no longer points at it.
  ship->SetPhysicsObject(nullptr);
  // Exactly one position reached the physics object, so the NaN call failed before touching either
  // the entity or its physics.
  EXPECT_EQ(physics.positions, std::vector<VisVector_cl>{VisVector_cl(1, 2, 3)});
  EXPECT_EQ(ship->GetPosition(), VisVector_cl(1, 2, 3));
}

TEST_F(LuaBaseLibraryTest, EntityMethodArgumentErrorsChangeNothing) {
  struct Case {
    const char* code;
    const char* error;
  };
  // The 1e300 case is finite as a Lua number but does not fit in a float, so it is refused like
  // NaN and infinity. Both vector and separate-number forms are covered.
  const Case cases[] = {
      {"ship:SetKey(5)", "bad argument #1 to 'SetKey' (Expected const char *)"},
      {"ship:SetPosition('x')", "bad argument #1 to 'SetPosition' (Expected VisVector_cl)"},
      {"ship:SetPosition(1, 2)", "bad argument #3 to 'SetPosition' (Expected float)"},
      // Numbers that are not finite, as a vector or one of three.
      {"ship:SetPosition(Vector(0 / 0, 2, 3))", "bad argument #1 to 'SetPosition' (Expected VisVector_cl)"},
      {"ship:SetPosition(Vector(1, 2, -1 / 0))", "bad argument #1 to 'SetPosition' (Expected VisVector_cl)"},
      {"ship:SetPosition(1, 1e300, 3)", "bad argument #2 to 'SetPosition' (Expected float)"},
      {"ship:SetPosition(1, 2, 0 / 0)", "bad argument #3 to 'SetPosition' (Expected float)"},
      {"ship:SetOrientation(Vector(1 / 0, 0, 0))", "bad argument #1 to 'SetOrientation' (Expected VisVector_cl)"},
      {"ship.GetKey(Vector())", "bad argument #1 to 'GetKey' (Expected native object of type VisBaseEntity_cl*)"},
      {"ship:AddComponentOfType()", "bad argument #1 to 'AddComponentOfType' (Expected const char *)"},
      {"ship:AddComponentOfType('LuaProbeComponent', 3)",
       "bad argument #2 to 'AddComponentOfType' (Expected const char *)"},
      {"ship:RemoveComponent(ship)",
       "bad argument #1 to 'RemoveComponent' (Expected native object of type IVObjectComponent*)"},
      {"ship:SetProperty('m_sKey', {})", "bad argument #2 to 'SetProperty' (Expected const char *)"},
  };
  // Starting from a known position lets the checks after the loop show that no failing call left a
  // partial change.
  ship->SetPosition(VisVector_cl(7, 8, 9));
  for (const Case& c : cases) {
    std::string error = Run(c.code);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.code << " gave: " << error;
  }
  EXPECT_STREQ(ship->GetEntityKey(), "Ship1");
  EXPECT_EQ(ship->GetPosition(), VisVector_cl(7, 8, 9));
  EXPECT_EQ(ship->GetOrientation(), VisVector_cl(0, 0, 0));
  EXPECT_EQ(ship->GetComponentCount(), 0);
}

TEST_F(LuaBaseLibraryTest, ComponentsByClassName) {
  const int entitiesBefore = Vision::Game.GetEntityCount();
  const int liveBefore = LuaProbeComponent::live;
  // The class name is matched without regard to case, and the second argument becomes the
  // component's name, which is why GetComponentByName("sonar") finds it.
  ASSERT_EQ(Run(R"lua(
    probe = ship:AddComponentOfType("luaprobecomponent", "sonar")
    assert(probe ~= nil and ship:GetComponentOfType("LuaProbeComponent") == probe)
    assert(ship:AddComponentOfType("VisBaseEntity_cl") == nil)
    assert(ship:AddComponentOfType("NoSuchClass") == nil)
    assert(ship:AddComponentOfType("LuaPickyComponent") == nil)
    assert(ship:GetComponentOfType("LuaPickyComponent") == nil)
  )lua"), "");
  auto* probe = static_cast<LuaProbeComponent*>(ship->GetComponentByName("sonar"));
  ASSERT_NE(probe, nullptr);
  EXPECT_TRUE(probe->initialized);
  EXPECT_EQ(ship->GetComponentCount(), 1);
  // The picky component was created and then refused; it counts as disposed because only the probe
  // is added to live.
  EXPECT_EQ(LuaProbeComponent::live, liveBefore + 1);  // the refused one was disposed
  // Asking for VisBaseEntity_cl by name must not leave a new entity behind.
  EXPECT_EQ(Vision::Game.GetEntityCount(), entitiesBefore);  // no entity made by the component call
  EXPECT_TRUE(log.Contains("'VisBaseEntity_cl' is not a component class"));
  EXPECT_TRUE(log.Contains("Component can only be added to the dock."));

  // The dock accepts the picky one.
  auto* dock = new VisBaseEntity_cl();
  dock->SetEntityKey("dock");
  LUA_PushObjectProxy(L, dock);
  lua_setglobal(L, "dock");
  ASSERT_EQ(Run("picky = dock:AddComponentOfType('LuaPickyComponent') assert(picky ~= nil)"), "");

  // Removing: only the owner can, the component is disposed, its proxy dies.
  ASSERT_EQ(Run(R"lua(
    assert(dock:RemoveComponent(probe) == false)
    assert(ship:RemoveComponent(probe) == true)
    assert(ship:GetComponentOfType("LuaProbeComponent") == nil)
  )lua"), "");
  EXPECT_EQ(ship->GetComponentCount(), 0);
  // This is still one above the start: the probe was destroyed, but the picky component on the
  // dock is alive, so -1 + 1 keeps the count.
  EXPECT_EQ(LuaProbeComponent::live, liveBefore + 1);
  // The removed component's proxy no longer resolves, so passing it again fails the type check.
  EXPECT_NE(Run("ship:RemoveComponent(probe)").find("Expected native object of type IVObjectComponent*"),
            std::string::npos);
}

TEST_F(LuaBaseLibraryTest, SendMsgReachesComponentsWithPointerSizedParameters) {
  auto* a = new LuaProbeComponent();
  auto* b = new LuaProbeComponent();
  ASSERT_TRUE(ship->AddComponent(a));
  ASSERT_TRUE(ship->AddComponent(b));
  LUA_PushObjectProxy(L, b);
  lua_setglobal(L, "b");
  // SendMsg to the entity reaches both components, while SendMsg to b reaches only b. 2^40
  // survives as a pointer-sized INT_PTR, 7.9 truncates to the id 7, and nil becomes 0.
  ASSERT_EQ(Run("SendMsg(ship, 151, 2^40, -3) SendMsg(b, 52) SendMsg(ship, 7.9, nil, 1)"), "");
  ASSERT_EQ(a->received.size(), 2u);
  EXPECT_EQ(a->received[0].id, 151);
  EXPECT_EQ(a->received[0].p1, (INT_PTR)1 << 40);
  EXPECT_EQ(a->received[0].p2, -3);
  EXPECT_EQ(a->received[1].id, 7);
  EXPECT_EQ(a->received[1].p1, 0);
  EXPECT_EQ(a->received[1].p2, 1);
  // b gets both broadcasts and its own message, which falls between them at index 1.
  ASSERT_EQ(b->received.size(), 3u);
  EXPECT_EQ(b->received[1].id, 52);

  struct Case {
    const char* code;
    const char* error;
  };
  const Case cases[] = {
      {"SendMsg(5, 1)", "bad argument #1 to 'SendMsg' (Expected native object of type VisTypedEngineObject_cl*)"},
      {"SendMsg(Vector(), 1)", "bad argument #1 to 'SendMsg' (Expected native object of type VisTypedEngineObject_cl*)"},
      {"SendMsg(ship)", "bad argument #2 to 'SendMsg' (Expected int)"},
      {"SendMsg(ship, 1, 'x')", "bad argument #3 to 'SendMsg' (Expected int)"},
  };
  for (const Case& c : cases) {
    std::string error = Run(c.code);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.code << " gave: " << error;
  }
  // None of the failing calls delivered anything to a.
  EXPECT_EQ(a->received.size(), 2u);
}

// Scripts find entities by key, with either call form; a removed entity or an
// unknown key gives nil.
TEST_F(LuaBaseLibraryTest, GameGetEntityFindsLiveEntitiesByKey) {
  auto* other = new VisBaseEntity_cl();
  other->SetEntityKey("Whale");
  // Both the dot and the colon call forms must work; with the colon form Game itself comes first.
  ASSERT_EQ(Run(R"lua(
    assert(Game.GetEntity("Ship1") == ship)
    assert(Game:GetEntity("Whale"):GetKey() == "Whale")
    assert(Game.GetEntity("Nobody") == nil)
  )lua"), "");
  other->Remove();
  ASSERT_EQ(Run("assert(Game.GetEntity('Whale') == nil)"), "");
  // 3 < 4 gives a boolean, which the key reader does not accept as a string.
  const std::string error = Run("Game.GetEntity(3 < 4)");
  EXPECT_NE(error.find("Expected const char *"), std::string::npos) << error;
}

}  // namespace
