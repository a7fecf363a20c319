// Every C function the scripts reach as a global or in a global table, but Lua's
// own, and every method that the objects of a land world with a ship, creatures, a
// town, a camera, a mission and the player's hero offer through their wrapper
// classes, called with hostile arguments: none, +-1e300, NaN, 2^31-1, -1, empty,
// 100 kB and format texts, a table, vectors far outside the world and of NaN, a
// destroyed object and objects of the wrong kind. Each function is first called
// until its required arguments are met (learnt from its argument errors), then each
// argument in turn is swapped for each hostile value, then every argument is the
// same hostile value. Errors are what a script gets; under the sanitizers any
// undefined behaviour or memory error fails the run, and in any build a crash does.
// The same calls with each argument in turn a name outside the data folders open no
// file there.
#include "support/LandBattleWorld.h"
#include "support/ForeignFiles.h"
#include "support/LogCapture.h"
#include "support/ScratchSaveFolder.h"

#include "Factories/ShipFactory.h"
#include "Managers/AchievementManager.h"
#include "Managers/BattleManager.h"
#include "Managers/FogOfWarManager.h"
#include "Managers/GameContentManager.h"
#include "Managers/JokeManager.h"
#include "Managers/LandRadarManager.h"
#include "Managers/LocalizationTable.h"
#include "Managers/MusicManager.h"
#include "Managers/PauseManager.h"
#include "Managers/RadarManager.h"
#include "Managers/SettingsManager.h"
#include "Managers/SpeechManager.h"
#include "Managers/TownManager.h"
#include "Managers/TutorialManager.h"
#include "Managers/VolumetricFogManager.h"
#include "Managers/WildLifeManager.h"
#include "Missions/BaseMissionProto.h"
#include "Missions/MissionManager.h"
#include "components/AIShipComponent.h"
#include "components/BuildableBuildingComponent.h"
#include "components/InfantryPathComponent.h"
#include "components/LandBattleCameraComponent.h"
#include "components/ShipPathComponent.h"
#include "core/VEntityHighlightManager.h"
#include "core/VModelScheduler.h"
#include "core/Weapon.h"
#include "entities/CameraEntity.h"
#include "entities/PlayerStats.h"
#include "entities/ShipEntity.h"
#include "entities/UnitEntityTemplate.h"
#include "gui/GUIManager.h"
#include "util/ComponentSetup.h"
#include "util/Navigation.h"

#include "engine/sound/VSoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Left out: one whose text must name a file that exists. Calls that end the campaign
// or leave the land scene stay in: the next call gets a new world.
const std::set<std::string> kLeftOut = {
    // A ship configuration that cannot be opened is a fatal engine error, which ends
    // the program by design; the tests' fatal handler would throw through Lua's C
    // frames and leave the state broken. Its refusal of a foreign name is checked
    // by name below.
    "ShipEntity:LoadFromConfig",
};

// The hostile values, the learning of a function's required arguments and the calls.
// Hostile.objects, .texts, .dead, .path and .component come from the fixture.
const char* const kHarness = R"lua(
local NAN = 0 / 0
local BIG = string.rep('x', 100 * 1024)
local MAX_ARGS = 12

local function Hostiles()
  return {
    {}, {1e300}, {-1e300}, {NAN}, {2 ^ 31 - 1}, {-1}, {''}, {BIG}, {'%s%n%s'}, {{}},
    {Vector(1e30, 1e30, 1e30)}, {Vector(-1e30, -1e30, -1e30)}, {Vector(NAN, NAN, NAN)},
    {Hostile.dead}, {Hostile.path}, {Hostile.component},
  }
end

local function Call(f, args, n)
  return pcall(f, unpack(args, 1, n))
end

-- Values that meet an argument error's message, the variant's choice first; the
-- second result tells whether the variant chose among several.
local function Fillers(message, variant)
  local list, choice = nil, false
  if message == 'Expected int' or message == 'Expected BOOL' then
    list = {1, 0}
  elseif message == 'Expected float' or message == 'Expected lua_Number' then
    list = {1.5}
  elseif message == 'Expected bool' then
    list = {true, false}
  elseif message:find('^Expected const char') then
    list, choice = Hostile.texts, true
  elseif message == 'Expected VisVector_cl' or message == 'Expected lua_Number*' then
    list = {Vector(2, 3, 0)}
  elseif message:find('^Expected native object') or message == 'Expected VisTypedEngineObject_cl*' then
    list, choice = Hostile.objects, true
  else
    return nil, false
  end
  local rotated = {}
  for i = 1, #list do rotated[i] = list[(i + variant - 2) % #list + 1] end
  return rotated, choice
end

-- Arguments that pass every check the function makes, after the given ones (a
-- method's object); their count; and whether the variant chose any of them.
local function Benign(f, fixed, variant)
  local args, n, chose = {}, #fixed, false
  for i = 1, n do args[i] = fixed[i] end
  for _ = 1, 2 * MAX_ARGS do
    local ok, err = Call(f, args, n)
    if ok then break end
    local number, message = tostring(err):match("^bad argument #(%d+) to '[^']*' %((.*)%)$")
    local fillers, choice = nil, false
    if message then fillers, choice = Fillers(message, variant) end
    if not fillers then break end
    -- A native object's error names argument 1 wherever it stands: its place is the
    -- first free one from which the error moves on.
    local first = tonumber(number) - 1
    local last = first
    if message:find('^Expected native object') then first, last = #fixed + 1, MAX_ARGS end
    local placed = false
    for pos = math.max(first, 1), last do
      local old = args[pos]
      if old == nil or first == last then
        for _, value in ipairs(fillers) do
          args[pos] = value
          local ok2, err2 = Call(f, args, math.max(n, pos))
          if ok2 or err2 ~= err then
            placed, n = true, math.max(n, pos)
            break
          end
        end
        if placed then break end
        args[pos] = old
      end
    end
    if not placed then break end
    chose = chose or choice
  end
  return args, n, chose
end

-- Each argument in turn, and each optional one after them up to the seventh,
-- swapped for each hostile value (a method's object too).
local function OneAtATime(f, base, n)
  for pos = 1, math.min(math.max(n + 1, 7), MAX_ARGS) do
    for _, h in ipairs(Hostiles()) do
      local args = {}
      for i = 1, n do args[i] = base[i] end
      args[pos] = h[1]
      Call(f, args, math.max(n, pos))
    end
  end
end

-- Every argument after the given ones the same hostile value, one to eight of them.
local function AllAlike(f, fixed)
  for _, h in ipairs(Hostiles()) do
    for count = 1, 8 do
      local args = {}
      for i = 1, #fixed do args[i] = fixed[i] end
      for i = 1, count do args[#fixed + i] = h[1] end
      Call(f, args, #fixed + count)
    end
  end
end

local function Attack(f, fixed)
  for variant = 1, 3 do
    local args, n, chose = Benign(f, fixed, variant)
    OneAtATime(f, args, n)
    if not chose then break end
  end
  AllAlike(f, fixed)
end

-- Each argument in turn after the given ones, up to the last any function takes, a
-- foreign file name (Hostile.foreign), the others met as each variant meets them.
local function Foreign(f, fixed)
  for variant = 1, 3 do
    local args, n, chose = Benign(f, fixed, variant)
    -- An object the call may go without (a speaker, say) is one it takes, so that
    -- the call gets as far as using its names.
    for i = #fixed + 1, n do
      if args[i] == nil then
        for _, object in ipairs(Hostile.objects) do
          args[i] = object
          if Call(f, args, n) then break end
          args[i] = nil
        end
      end
    end
    for pos = #fixed + 1, MAX_ARGS do
      for _, name in ipairs(Hostile.foreign) do
        local a = {}
        for i = 1, n do a[i] = args[i] end
        a[pos] = name
        Call(f, a, math.max(n, pos))
        -- A name a call only keeps may be loaded in the next frame, and only the
        -- last one given: the frame comes after each call.
        Hostile.frame(pos - #fixed)
      end
    end
    if not chose then break end
  end
end

function HostileFunction(tableName, name)
  Attack(_G[tableName][name], {})
end

function HostileMethod(object, name)
  Attack(getmetatable(object).__index[name], {object})
end

function ForeignFunction(tableName, name)
  Foreign(_G[tableName][name], {})
end

function ForeignMethod(object, name)
  Foreign(getmetatable(object).__index[name], {object})
end

-- The class a proxy's wrapper class is named, and its method names.
function HostileClassOf(object)
  local meta = getmetatable(object)
  local names = {}
  for name in pairs(meta.__index) do names[#names + 1] = name end
  table.sort(names)
  return meta.__name, names
end
)lua";

const char* const kScene = "scenes\\stronghold_pirate\\stronghold_pirate.vscene";
const char* const kCollisionMap = "scenes\\stronghold_pirate\\CollisionMap.dds";
const char* const kSloop = "scripts\\Ships\\TestSloop.lua";

// An object that scripts reach through its proxy.
struct Target {
  VTypedObject* object = nullptr;
  bool component = false;
};

class HostileScriptArgumentsTest : public ::testing::Test {
 protected:
  void SetUp() override { Build(); }
  void TearDown() override {
    m_foreign = nullptr;
    Tear();
  }

  void Build() {
    ASSERT_TRUE(m_world.StartScene(1.0f / 30.0f, 4711u, kScene));
    // Sounds and music load and play (silently), as they do in the game.
    VSoundManager::GlobalManager().SetInitialized(true);
    L = Vision::GetScriptManager()->GetMasterState();
    ASSERT_NE(L, nullptr);
    GameManager::GetInstance()->GetNavigation()->LoadMap(kCollisionMap);

    MissionManager& missions = MissionManager::GlobalManager();
    missions.InitializeMissions();
    missions.LoadStoryMissions();
    missions.LoadFactionMissions();
    missions.LoadSideQuests();
    missions.OpenNextMission(1);

    // A sloop of another nation with its AI and path, the ship the shipyard upgrades.
    ShipEntity* ship = ShipFactory::GetInstance()->CreateShip("Sloop", kSloop, VisVector_cl(0, 300, 0),
                                                              VisVector_cl(0, 0, 0), 2, 0, false);
    ASSERT_NE(ship, nullptr);
    ComponentSetup::TakeOrAdd<ShipPathComponent>(ship);
    ComponentSetup::TakeOrAdd<AIShipComponent>(ship);
    GameSessionManager::GetInstance()->SetSelectedShipAtShipYard(ship->GetStats());

    // A unit of soldiers of another nation.
    UnitEntityTemplate unit;
    unit.m_vPosition = VisVector_cl(-20, -10, 0);
    unit.m_iNumSoldiers = 3;
    unit.m_iMaxNumSoldiers = 6;
    unit.m_iNation = 2;
    GameSessionManager::GetInstance()->InitCharacter(&unit, 16, false);
    UnitEntity* soldiers = GameManager::GetInstance()->CreateUnit(unit);
    ASSERT_NE(soldiers, nullptr);
    ASSERT_GT(soldiers->GetNumSoldiers(), 0);
    ComponentSetup::TakeOrAdd<InfantryPathComponent>(soldiers->GetSoldierAtIndex(0));

    ASSERT_NE(Vision::Game.CreateEntity("TownEntity", VisVector_cl(200, 0, 0)), nullptr);
    ASSERT_NE(Vision::Game.CreateEntity("CollectableEntity", VisVector_cl(5, 5, 0)), nullptr);
    ASSERT_NE(Vision::Game.CreateEntity("AnimalEntity", VisVector_cl(10, 10, 0)), nullptr);
    ASSERT_NE(Vision::Game.CreateEntity("KrakenEntity", VisVector_cl(0, 400, 0), "Models\\Nature\\Fauna\\Kraken.model"),
              nullptr);
    ASSERT_NE(Vision::Game.CreateEntity("WhaleEntity", VisVector_cl(50, 300, 0), "models\\fauna\\Whale.model"), nullptr);
    auto* camera = new CameraEntity_cl();
    camera->SetPosition(VisVector_cl(0, 0, 60));
    ASSERT_TRUE(camera->AddComponent(new LandBattleCameraComponent()));

    // The player's hero in the field, whom a new hero joins.
    PlayerStats* player = GameSessionManager::GetInstance()->GetPlayer();
    ASSERT_NE(player, nullptr);
    GameSessionManager::GetInstance()->SpawnHero(player, VisVector_cl(-30, 10, 0));
    ASSERT_NE(GameManager::GetInstance()->FindEntityByUniqueID(player->GetCharacterTemplate()->m_iUniqueID), nullptr);

    // A proxy whose object is gone.
    VisBaseEntity_cl* gone = Vision::Game.CreateEntity("BaseEntity", VisVector_cl(0, 0, 0));
    ASSERT_NE(gone, nullptr);
    lua_getglobal(L, "Hostile");
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      ASSERT_EQ(luaL_dostring(L, kHarness), 0) << lua_tostring(L, -1);
      lua_newtable(L);
      lua_pushvalue(L, -1);
      lua_setglobal(L, "Hostile");
    }
    LUA_PushObjectProxy(L, gone);
    lua_setfield(L, -2, "dead");
    gone->Remove();
    Vision::Game.FreeRemovedEntities();

    ASSERT_GT(Vision::Game.GetScenePathCount(), 0);
    LUA_PushObjectProxy(L, Vision::Game.GetScenePath(0));
    lua_setfield(L, -2, "path");
    LUA_PushObjectProxy(L, camera->GetComponent(0));
    lua_setfield(L, -2, "component");

    // Texts: a name nothing has, a ship script and a soldier script.
    lua_newtable(L);
    const char* texts[] = {"x", kSloop, "scripts\\LandUnits\\BattleMeleeSoldier.lua"};
    for (int i = 0; i < 3; ++i) {
      lua_pushstring(L, texts[i]);
      lua_rawseti(L, -2, i + 1);
    }
    lua_setfield(L, -2, "texts");

    // One object of each wrapper class the world has, the wrong kind for most calls.
    lua_newtable(L);
    int i = 0;
    for (const auto& entry : ObjectsByClass()) {
      PushProxy(entry.second);
      lua_rawseti(L, -2, ++i);
    }
    lua_setfield(L, -2, "objects");
    lua_pop(L, 1);

    if (m_foreign) {
      m_foreign->AddDataDirectory();
      PutForeignNames();
    }
  }

  // Hostile.foreign: the names of the foreign files; Hostile.frame(argument): a frame
  // of the world, then a failure for each foreign file opened since the last look.
  void PutForeignNames() {
    lua_getglobal(L, "Hostile");
    lua_newtable(L);
    for (size_t n = 0; n < m_foreign->Names().size(); ++n) {
      lua_pushstring(L, m_foreign->Names()[n].c_str());
      lua_rawseti(L, -2, (int)n + 1);
    }
    lua_setfield(L, -2, "foreign");
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &ForeignFrame, 1);
    lua_setfield(L, -2, "frame");
    lua_pop(L, 1);
  }
  static int ForeignFrame(lua_State* S) {
    auto* self = static_cast<HostileScriptArgumentsTest*>(lua_touserdata(S, lua_upvalueindex(1)));
    const int argument = (int)lua_tointeger(S, 1);
    self->m_world.Frame();
    self->ReportForeign(" (argument " + std::to_string(argument) + " a foreign name)");
    return 0;
  }
  void ReportForeign(const std::string& how) {
    const std::vector<std::string>& opened = m_foreign->Opened();
    for (; m_seenOpened < opened.size(); ++m_seenOpened)
      ADD_FAILURE() << m_current << how << " opened " << opened[m_seenOpened];
  }

  void Tear() {
    MissionManager::GlobalManager().DeregisterCallbacks();
    MissionManager::GlobalManager().ClearLists(true);
    if (GameSessionManager::HasInstance()) GameSessionManager::GetInstance()->SetSelectedShipAtShipYard(nullptr);
    m_world.Stop();
    VSoundManager::GlobalManager().SetInitialized(false);
    // Models that calls asked for stay with the scheduler until it lets them go.
    ShutdownModelProxies();
    Vision::Game.PurgeUnusedMeshes();
    RtsManager::GlobalManager().SetViewRangeEnabled(false);
    for (void (*clean)() :
         {&ShipFactory::CleanInstance, &BattleManager::CleanInstance, &GameContentManager::CleanInstance,
          &WildLifeManager::CleanInstance, &TownManager::CleanInstance, &TutorialManager::CleanInstance,
          &LandRadarManager::CleanInstance, &RadarManager::CleanInstance, &AchievementManager::CleanInstance,
          &JokeManager::CleanInstance, &MusicManager::CleanInstance, &SpeechManager::CleanInstance,
          &PauseManager::CleanInstance, &FogOfWarManager::CleanInstance, &VolumetricFogManager::CleanInstance,
          &GUIManager::CleanInstance, &LocalizationTable::CleanInstance, &SettingsManager::CleanInstance,
          &GameSessionManager::CleanInstance, &VEntityHighlightManager::Shutdown})
      clean();
    L = nullptr;
  }

  void PushProxy(const Target& target) {
    if (target.component)
      LUA_PushObjectProxy(L, static_cast<IVObjectComponent*>(target.object));
    else
      LUA_PushObjectProxy(L, static_cast<VisTypedEngineObject_cl*>(target.object));
  }

  // The first live object of each wrapper class among the entities, their components,
  // the player's record, the missions and the scene's paths.
  std::map<std::string, Target> ObjectsByClass() {
    std::vector<Target> all;
    for (VisBaseEntity_cl* entity : Vision::Game.GetEntities()) {
      if (!entity || entity->IsMarkedRemoved()) continue;
      all.push_back({entity, false});
      for (int i = 0; i < entity->GetComponentCount(); ++i) all.push_back({entity->GetComponent(i), true});
    }
    if (PlayerStats* player = GameSessionManager::GetInstance()->GetPlayer()) all.push_back({player, false});
    for (const MissionData& row : MissionManager::GlobalManager().GetOngoingMissions())
      if (row.mission) all.push_back({row.mission, false});
    for (int i = 0; i < Vision::Game.GetScenePathCount(); ++i) all.push_back({Vision::Game.GetScenePath(i), false});

    std::map<std::string, Target> byClass;
    for (const Target& target : all) {
      PushProxy(target);
      if (lua_getmetatable(L, -1)) {
        lua_getfield(L, -1, "__name");
        if (const char* name = lua_tostring(L, -1)) byClass.emplace(name, target);
        lua_pop(L, 2);
      }
      lua_pop(L, 1);
    }
    return byClass;
  }

  // (table, function) of every C function among the globals (table "_G") and in a
  // global table that is not Lua's own, Lua's own being those a bare Lua state has
  // too: the game's and the engine's, as registered, and any added later.
  std::vector<std::pair<std::string, std::string>> TableFunctions() {
    std::set<lua_CFunction> luaOwn;
    lua_State* bare = luaL_newstate();
    luaL_openlibs(bare);
    CFunctions(bare, [&](const std::string&, const std::string&, lua_CFunction f) { luaOwn.insert(f); });
    lua_close(bare);
    std::vector<std::pair<std::string, std::string>> out;
    CFunctions(L, [&](const std::string& table, const std::string& name, lua_CFunction f) {
      if (!luaOwn.count(f)) out.emplace_back(table, name);
    });
    std::sort(out.begin(), out.end());
    return out;
  }
  static void CFunctions(lua_State* S,
                         const std::function<void(const std::string&, const std::string&, lua_CFunction)>& each) {
    lua_pushvalue(S, LUA_GLOBALSINDEX);
    for (lua_pushnil(S); lua_next(S, -2); lua_pop(S, 1)) {
      if (lua_type(S, -2) != LUA_TSTRING) continue;
      const std::string key = lua_tostring(S, -2);
      if (lua_iscfunction(S, -1)) {
        each("_G", key, lua_tocfunction(S, -1));
      } else if (lua_istable(S, -1) && !lua_rawequal(S, -1, -3)) {
        for (lua_pushnil(S); lua_next(S, -2); lua_pop(S, 1))
          if (lua_type(S, -2) == LUA_TSTRING && lua_iscfunction(S, -1))
            each(key, lua_tostring(S, -2), lua_tocfunction(S, -1));
      }
    }
    lua_pop(S, 1);
  }

  // The wrapper classes the scripts know, each with its number of methods: the one
  // table of the registry whose entries are all class metatables under their own
  // names. Found at run time, so a class registered later is among them.
  std::map<std::string, int> WrapperClasses() {
    std::map<std::string, int> classes;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX)) {
      std::map<std::string, int> found;
      bool all = lua_istable(L, -1);
      if (all) {
        lua_pushnil(L);
        while (lua_next(L, -2)) {
          bool named = false;
          int methods = 0;
          if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
            lua_getfield(L, -1, "__name");
            named = lua_type(L, -1) == LUA_TSTRING && std::string(lua_tostring(L, -1)) == lua_tostring(L, -3);
            lua_getfield(L, -2, "__index");
            if (lua_istable(L, -1))
              for (lua_pushnil(L); lua_next(L, -2); lua_pop(L, 1)) methods += lua_iscfunction(L, -1);
            lua_pop(L, 2);
          }
          if (named)
            found[lua_tostring(L, -2)] = methods;
          else
            all = false;
          lua_pop(L, 1);
        }
      }
      if (all && !found.empty()) classes.insert(found.begin(), found.end());
      lua_pop(L, 1);
    }
    return classes;
  }

  // The method names of each class that has an object in the world.
  std::map<std::string, std::vector<std::string>> Methods() {
    std::map<std::string, std::vector<std::string>> methods;
    for (const auto& [className, target] : ObjectsByClass()) {
      lua_getglobal(L, "HostileClassOf");
      PushProxy(target);
      if (lua_pcall(L, 1, 2, 0) != 0) {
        ADD_FAILURE() << className << ": " << lua_tostring(L, -1);
        lua_pop(L, 1);
        continue;
      }
      for (size_t i = 1, n = lua_objlen(L, -1); i <= n; ++i) {
        lua_rawgeti(L, -1, (int)i);
        methods[className].push_back(lua_tostring(L, -1));
        lua_pop(L, 1);
      }
      lua_pop(L, 2);
    }
    return methods;
  }

  // Every wrapper class with methods has an object in the world to call them on.
  void ExpectAnObjectOfEachClass() {
    const std::map<std::string, Target> objects = ObjectsByClass();
    const std::map<std::string, int> classes = WrapperClasses();
    for (const char* expected : {"ShipEntity", "SoldierEntity", "HeroStats", "VisBaseEntity_cl"})
      EXPECT_TRUE(classes.count(expected)) << expected;
    for (const auto& [className, methods] : classes)
      EXPECT_TRUE(methods == 0 || objects.count(className)) << "no object of the class " << className;
  }

  // Runs the harness function on each table function, then the method harness on
  // each method of each class on an object of the class; after each, the entities
  // it made go and then() runs. A call that has taken away every object of a class
  // (the campaign's end, a teleport, a method that removes its object) leaves the
  // next call a new world.
  void CallEach(const char* onFunction, const char* onMethod, const std::function<void(const std::string&)>& then) {
    std::set<std::string> classes;
    for (const auto& entry : ObjectsByClass()) classes.insert(entry.first);
    auto lost = [&] {
      const std::map<std::string, Target> objects = ObjectsByClass();
      for (const std::string& name : classes)
        if (!objects.count(name)) return true;
      return false;
    };
    auto run = [&](const std::string& name, const std::function<bool()>& push) {
      if (lost()) {
        Tear();
        Build();
        ASSERT_FALSE(HasFatalFailure());
      }
      const std::set<VisBaseEntity_cl*> kept = Entities();
      if (!push()) return;
      m_current = name;
      Harness(name, 2);
      RemoveEntitiesBut(kept);
      then(name);
    };
    // Named copies: clang's lambdas take no structured bindings.
    for (const auto& entry : TableFunctions()) {
      const std::string& table = entry.first;
      const std::string& function = entry.second;
      const std::string name = table + "." + function;
      if (kLeftOut.count(name)) continue;
      run(name, [&] {
        lua_getglobal(L, onFunction);
        lua_pushstring(L, table.c_str());
        lua_pushstring(L, function.c_str());
        return true;
      });
      if (HasFatalFailure()) return;
    }
    for (const auto& entry : Methods()) {
      const std::string& className = entry.first;
      for (const std::string& method : entry.second) {
        const std::string name = className + ":" + method;
        if (kLeftOut.count(name)) continue;
        run(name, [&] {
          std::map<std::string, Target> objects = ObjectsByClass();
          if (!objects.count(className)) {
            ADD_FAILURE() << "no object of the class " << className;
            return false;
          }
          lua_getglobal(L, onMethod);
          PushProxy(objects[className]);
          lua_pushstring(L, method.c_str());
          return true;
        });
        if (HasFatalFailure()) return;
      }
    }
  }

  // Runs one harness call; an error of the harness itself fails the test.
  void Harness(const std::string& what, int args) {
    if (lua_pcall(L, args, 0, 0) != 0) {
      ADD_FAILURE() << what << ": " << lua_tostring(L, -1);
      lua_pop(L, 1);
    }
  }

  // The entities a call made go again, as a frame of the game would leave the world
  // for the next one.
  static void RemoveEntitiesBut(const std::set<VisBaseEntity_cl*>& kept) {
    for (VisBaseEntity_cl* entity : Vision::Game.GetEntities())
      if (entity && !kept.count(entity) && !entity->IsMarkedRemoved()) entity->Remove();
    Vision::Game.FreeRemovedEntities();
  }
  static std::set<VisBaseEntity_cl*> Entities() {
    const std::vector<VisBaseEntity_cl*>& all = Vision::Game.GetEntities();
    return std::set<VisBaseEntity_cl*>(all.begin(), all.end());
  }

  LandBattleWorld m_world;
  ScratchSaveFolder m_documents;
  lua_State* L = nullptr;
  // The foreign files whose names the harness hands on (Hostile.foreign), once set.
  ForeignFiles* m_foreign = nullptr;
  size_t m_seenOpened = 0;
  // The function the harness calls.
  std::string m_current;
};

TEST_F(HostileScriptArgumentsTest, EveryScriptFunctionTakesHostileArguments) {
  std::set<std::string> tables;
  for (const auto& f : TableFunctions()) tables.insert(f.first);
  for (const char* expected : {"_G", "GameManager", "SoundManager", "MissionManager", "GameContentManager"})
    EXPECT_TRUE(tables.count(expected)) << expected;
  ExpectAnObjectOfEachClass();

  CallEach("HostileFunction", "HostileMethod", [](const std::string&) {});
}

// No function of a script table and no method of a wrapper class opens a file outside
// the data folders, whichever of its arguments names one, be it at once or in the
// next frame: a name a script hands on may be one a save restored into it. Each
// function runs as above with its required arguments met and each argument in turn
// a foreign name, then a frame; the failure names the function, the argument and
// the file. A name a call only keeps for a later use (a weapon's effects, a town's
// ship scripts, music queued for later) or that only a window opens (a picture, a
// video) is checked by its refusal in the next test.
TEST_F(HostileScriptArgumentsTest, NoScriptFunctionOpensAFileNamedOutsideTheDataFolders) {
  ForeignFiles foreign(std::filesystem::temp_directory_path() / ("foreign_calls_" + std::to_string(::getpid())));
  m_foreign = &foreign;
  PutForeignNames();
  ExpectAnObjectOfEachClass();

  LogCapture log;
  foreign.Watch();
  m_seenOpened = foreign.Opened().size();
  CallEach("ForeignFunction", "ForeignMethod", [&](const std::string& name) {
    m_world.Frame();
    ReportForeign("");
    if (log.Contains(ForeignFiles::kMark)) ADD_FAILURE() << name << " ran the foreign script";
    log.Clear();
  });
  m_foreign = nullptr;
}

// Every function that takes a file name refuses one outside the data folders (a
// script may hand on a value a save restored into it): one line naming the function,
// and the foreign file, which would leave a mark if it ran, is not even opened.
struct FileCall {
  const char* from;  // the refusal's first word
  const char* call;  // Lua; F is the name, O.<class> an object of the class
  bool climbOnly = false;  // the name is put inside a data path: only a climb leaves it
  int (*made)() = nullptr;  // what the call would have made, which the refusal leaves as it was
};

int HeroCount() { return GameSessionManager::GetInstance()->GetHeroCount(); }
int Weapon90() { return GameManager::GetInstance()->GetWeapon(90).m_iId; }

TEST_F(HostileScriptArgumentsTest, EveryFunctionTakingAFileNameRefusesOneOutsideTheDataFolders) {
  const FileCall calls[] = {
      {"GameContentManager.AddCollectable", "GameContentManager.AddCollectable(F, Vector(5, 5, 0))"},
      {"StorageComponentProto:AddCollectable", "O.StorageComponentProto:AddCollectable(F)"},
      {"GameManager.AddShipScriptToNation", "GameManager.AddShipScriptToNation(1, F)"},
      {"GameManager.AddShipScriptToTown", "GameManager.AddShipScriptToTown(O.TownEntity, F)"},
      {"GameManager.CreateShip", "GameManager.CreateShip('S', F, Vector(0, 100, 0))"},
      {"GameManager.CreateShip", "GameManager.CreateShip('S', [[scripts\\Ships\\TestSloop.lua]], Vector(0, 100, 0), 0, 2, false, F)"},
      {"GameManager.CreateUnit", "GameManager.CreateUnit(F, Vector(0, 0, 0), 0)"},
      {"GameManager.CreateUnit", "GameManager.CreateUnit([[scripts\\LandUnits\\BattleMeleeSoldier.lua]], Vector(0, 0, 0), 0, 2, 0, F)"},
      {"GameManager.CreateSoldier", "GameManager.CreateSoldier('s', F, 2)"},
      {"GameManager.AddHero", "GameManager.AddHero(F)", false, HeroCount},
      {"GameManager.AddWeapon", "GameManager.AddWeapon(90, 'W', false, true, F, 2, '', 5, '', 0, 0)", false, Weapon90},
      {"GameManager.AddWeapon", "GameManager.AddWeapon(90, 'W', false, true, '', 2, F, 5, '', 0, 0)", false, Weapon90},
      {"GameManager.AddWeapon", "GameManager.AddWeapon(90, 'W', false, true, '', 2, '', 5, F, 0, 0)", false, Weapon90},
      {"GameManager.CreateBird", "GameManager.CreateBird(F)"},
      {"GameManager.CreateAnimal", "GameManager.CreateAnimal('a', F, Vector(1, 1, 0))"},
      {"GameManager.PreCacheFile", "GameManager.PreCacheFile(F)"},
      {"GameManager.LoadScript", "GameManager.LoadScript(F)"},
      {"GameManager.AddToRadar", "GameManager.AddToRadar(O.SoldierEntity, F)"},
      {"GameManager.PlayVideo", "GameManager.PlayVideo(F)"},
      {"GameManager::Teleport", "GameManager.InstantTeleport(F)", true},
      {"AIShipComponent:SetScript", "O.AIShipComponent:SetScript(F)"},
      {"SoldierEntity:SetAIScript", "O.SoldierEntity:SetAIScript(F)"},
      {"SoldierEntity:LoadAnimation", "O.SoldierEntity:LoadAnimation(F)"},
      {"SoldierEntity:ChangeTexture", "O.SoldierEntity:ChangeTexture(F)"},
      {"AnimalEntity:LoadAnimation", "O.AnimalEntity:LoadAnimation(F)"},
      {"TownEntity:ChangeScript", "O.TownEntity:ChangeScript(F)"},
      {"BaseEntity:SetMeshFile", "O.TownEntity:SetMeshFile(F)"},
      {"SetMesh", "O.TownEntity:SetMesh(F)"},
      {"SetProperty", "O.CollectableEntity:SetProperty('m_sCollectableScriptFile', F)"},
      {"BaseComponent:SetProperty", "O.Site:SetProperty('m_sConstructionMeshFile', F)"},
      {"ShipEntity:ChangeFlag", "O.ShipEntity:ChangeFlag(F)"},
      {"ShipEntity:ChangeSails", "O.ShipEntity:ChangeSails(0, F)"},
      {"ShipEntity:LoadFromConfig", "O.ShipEntity:LoadFromConfig(F)"},
      {"SpeechManager.PlaySound2D", "SpeechManager.PlaySound2D(F)"},
      {"SpeechManager.PlaySound3D", "SpeechManager.PlaySound3D(O.SoldierEntity, F)"},
      {"SoundManager.AddSound", "SoundManager.AddSound(0, 0, F)"},
      {"SoundManager.AddSFXSound", "SoundManager.AddSFXSound(0, F)"},
      {"SoundManager", "SoundManager.AddMusic(F)"},
      {"SoundManager", "SoundManager.SetMenuMusic(F)"},
      {"SoundManager.PlayMusic", "SoundManager.PlayMusic(F)"},
  };
  ForeignFiles foreign(std::filesystem::temp_directory_path() / ("foreign_names_" + std::to_string(::getpid())));

  lua_newtable(L);
  for (const auto& [className, target] : ObjectsByClass()) {
    PushProxy(target);
    lua_setfield(L, -2, className.c_str());
  }
  // A component with a file variable: the stronghold plot's construction site.
  VisBaseEntity_cl* plot = Vision::Game.SearchEntity("ShipyardPlot");
  ASSERT_NE(plot, nullptr);
  LUA_PushObjectProxy(L, plot->Components<BuildableBuildingComponent>());
  lua_setfield(L, -2, "Site");
  lua_setglobal(L, "O");
  LogCapture log;
  foreign.Watch();
  for (const FileCall& c : calls) {
    for (const std::string& name : foreign.Names()) {
      SCOPED_TRACE(std::string(c.call) + " with " + name);
      const bool climbs = name[0] == '.';
      if (c.climbOnly && !climbs) continue;
      const std::set<VisBaseEntity_cl*> kept = Entities();
      lua_pushstring(L, name.c_str());
      lua_setglobal(L, "F");
      log.Clear();
      const int before = c.made ? c.made() : 0;
      ASSERT_EQ(luaL_dostring(L, (std::string("return ") + c.call).c_str()), 0) << lua_tostring(L, -1);
      lua_settop(L, 0);
      if (c.made) {
        EXPECT_EQ(c.made(), before);
      }
      const std::string refusal = std::string(c.from) + ": refused \"" + (c.climbOnly ? "" : name);
      EXPECT_EQ(log.Matching(refusal).size(), 1u) << ::testing::PrintToString(log.Lines());
      EXPECT_FALSE(log.Contains(ForeignFiles::kMark));
      RemoveEntitiesBut(kept);
    }
  }
  EXPECT_EQ(foreign.Opened(), std::vector<std::string>());
}

}  // namespace
