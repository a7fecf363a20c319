// The developer console's commands: cheats and inspection for a developer at play.
#include "actions/Actions.h"

#include "Managers/BattleManager.h"
#include "Managers/FogOfWarManager.h"
#include "Managers/GameSessionManager.h"
#include "Missions/BaseMissionProto.h"
#include "Missions/MissionManager.h"
#include "components/DestructableBuildingComponent.h"
#include "components/InfantryMovementComponent.h"
#include "components/ShipBattleComponent.h"
#include "components/ShipMovementComponent.h"
#include "core/ComponentMessages.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/RtsManager.h"
#include "entities/CollectableEntity.h"
#include "entities/CollectableEntityTemplate.h"
#include "entities/Nation.h"
#include "entities/PlayerStats.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "entities/SoldierEntity.h"
#include "entities/SoldierStats.h"
#include "entities/TownEntity.h"
#include "entities/UnitEntity.h"
#include "entities/UpgradeEntity.h"
#include "entities/UpgradeEntityTemplate.h"

#include "engine/Vision.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Registers one factory per console command with the module. Each lambda creates a new action
// object when the engine asks for one.
void RegisterConsoleActions(const void* module) {
  VActionManager::AddModuleAction(module, [] { return static_cast<VAction*>(new GodMode()); });
  VActionManager::AddModuleAction(module, [] { return static_cast<VAction*>(new Mission()); });
  VActionManager::AddModuleAction(module, [] { return static_cast<VAction*>(new Speed()); });
  VActionManager::AddModuleAction(module, [] { return static_cast<VAction*>(new Money()); });
  VActionManager::AddModuleAction(module, [] { return static_cast<VAction*>(new Reputation()); });
  VActionManager::AddModuleAction(module, [] { return static_cast<VAction*>(new Upgrade()); });
  VActionManager::AddModuleAction(module, [] { return static_cast<VAction*>(new ToggleDebug()); });
  VActionManager::AddModuleAction(module, [] { return static_cast<VAction*>(new Kill()); });
  VActionManager::AddModuleAction(module, [] { return static_cast<VAction*>(new Heal()); });
  VActionManager::AddModuleAction(module, [] { return static_cast<VAction*>(new Teleport()); });
  VActionManager::AddModuleAction(module, [] { return static_cast<VAction*>(new Dump()); });
  VActionManager::AddModuleAction(module, [] { return static_cast<VAction*>(new HitPoints()); });
  VActionManager::AddModuleAction(module, [] { return static_cast<VAction*>(new CollectableAdd()); });
  VActionManager::AddModuleAction(module, [] { return static_cast<VAction*>(new CollectableUse()); });
  VActionManager::AddModuleAction(module, [] { return static_cast<VAction*>(new SkillAdd()); });
  VActionManager::AddModuleAction(module, [] { return static_cast<VAction*>(new HeroActiveSkillAdd()); });
  VActionManager::AddModuleAction(module, [] { return static_cast<VAction*>(new AddExperience()); });
  VActionManager::AddModuleAction(module, [] { return static_cast<VAction*>(new SetSetting()); });
}

namespace {

const char* const kSourcePath = "code/actions/Actions";
// Separator line printed by Dump.
const char* const kEqualsLine = "==============================================================";  // 62

// Reports an assertion with the expression text "false". It is used when a script lookup returns
// nothing.
void Assert(const char* message) { Vision::Error.ReportAssert("false", message, kSourcePath, 0); }

// A whole word as a 64-bit decimal integer.
bool ParseInt64(const char* word, int64_t& out) {
  // A null or empty word fails.
  if (!word || !*word) return false;
  // errno is cleared first so that an ERANGE overflow from strtoll is not confused with an earlier
  // error.
  errno = 0;
  char* end = nullptr;
  const long long v = strtoll(word, &end, 10);
  // Trailing characters fail the parse: "12x" is rejected and "12" yields 12. Leading whitespace
  // is skipped by strtoll, so " 12" also yields 12.
  if (errno != 0 || !end || *end) return false;
  out = (int64_t)v;
  return true;
}

// "1", "true", "on" / "0", "false", "off", without regard to case.
bool ParseBool(const VArgList& args, int i, bool& out) {
  // The word "enabled" also counts as true, and "disabled" as false. A match sets out and returns
  // true.
  for (const char* yes : {"1", "true", "on", "enabled"})
    if (args.CompareArgument(i, yes)) return out = true;
  for (const char* no : {"0", "false", "off", "disabled"})
    if (args.CompareArgument(i, no)) {
      out = false;
      return true;
    }
  // An unmatched word leaves out unchanged and returns false.
  return false;
}

IVScriptInstance* GameScript() {
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  // Null when there is no script manager or no game script. Callers test the result before use.
  return scripts ? scripts->GetGameScript() : nullptr;
}

int PlayerNationId() {
  const Nation* nation = GameManager::GetInstance()->GetPlayerNation();
  // Without a player nation, nation id 1 is used.
  return nation ? nation->GetNationId() : 1;
}

ShipBattleComponent* BattleOf(VisBaseEntity_cl* ship) {
  // A null entity or a missing component gives null.
  return ship ? ship->Components<ShipBattleComponent>() : nullptr;
}

DestructableBuildingComponent* BuildingOf(VisBaseEntity_cl* entity) {
  return entity ? entity->Components<DestructableBuildingComponent>() : nullptr;
}

// Every entity of the scene of that class, in engine order.
template <class T>
std::vector<T*> SceneEntities() {
  // Entities marked for removal are skipped. The static cast relies on the IsOfType check just
  // before it.
  std::vector<T*> out;
  for (VisBaseEntity_cl* e : Vision::Game.GetEntities())
    if (e && !e->IsMarkedRemoved() && e->IsOfType(T::GetClassTypeId())) out.push_back(static_cast<T*>(e));
  return out;
}

// The soldiers of the player's units.
std::vector<SoldierEntity*> PlayerSoldiers() {
  std::vector<SoldierEntity*> out;
  // Empty when the RTS manager has no player. Null units and null soldiers are skipped.
  Player* player = RtsManager::GlobalManager().GetPlayer();
  if (!player) return out;
  for (int u = 0; u < player->GetPlayerUnitCount(); ++u)
    if (UnitEntity* unit = player->GetPlayerUnit((unsigned)u))
      for (SoldierEntity* s : unit->GetSoldiers())
        if (s) out.push_back(s);
  return out;
}

std::vector<ShipEntity*> Ships(const DynArray_cl<ShipEntity*>& list) {
  std::vector<ShipEntity*> out;
  // Walks only the valid size of the array and drops null slots.
  for (unsigned i = 0, n = list.GetValidSize(); i < n; ++i)
    if (ShipEntity* s = list.Get(i)) out.push_back(s);
  return out;
}

// Hull and sails of a ship emptied where they are tracked, and the ship sinks.
void SinkShip(ShipEntity* ship) {
  if (ShipStats* stats = ship->GetStats()) {
    if (stats->GetHull().IsTracked()) stats->GetHull().SetCurrent(0);
    if (stats->GetSails().IsTracked()) stats->GetSails().SetCurrent(0);
  }
  // A ship that is already sinking is left alone, so a second Kill does not start its sinking
  // again.
  if (ShipBattleComponent* battle = BattleOf(ship))
    if (!battle->IsSinking()) battle->StartSinking(1.0f, true);
}

// The entity of a typed unique id, with the console's error lines. Null when there
// is none (the caller returns 0).
VisBaseEntity_cl* FindById(VAction& action, const char* word) {
  int64_t id = 0;
  // A word that is not a positive integer returns null without a message. An id that parses but
  // matches no entity prints the error.
  if (!ParseInt64(word, id) || id <= 0) return nullptr;
  VisBaseEntity_cl* entity = GameManager::GetInstance()->FindEntityByUniqueID(id);
  if (!entity) action.Print("Error: Unique ID [%" PRId64 "] not found", id);
  return entity;
}

void PrintWrongKind(VAction& action, VisBaseEntity_cl* entity) {
  // Printed when the entity exists but is neither a soldier, a ship nor a building.
  action.Print("Error: No valid entity found with unique id %" PRId64, entity->GetUniqueID());
  action.Print("Error: Found class type is %s", entity->GetClassTypeName());
}

}  // namespace

// GodMode ------------------------------------------------------------------------

int GodMode::Do(const VArgList& args) {
  // With no argument, each entity's own flag is flipped. With an argument, every entity gets the
  // parsed value.
  bool value = false;
  const bool set = args.GetArgCount() >= 1;
  // An argument that ParseBool rejects prints the usage and changes nothing.
  if (set && !ParseBool(args, 0, value)) {
    Print("Usage : GodMode [true|false] -- toggle or set god mode");
    return 1;
  }
  // Location 1 acts on the player's soldiers. Any other location acts on the player nation's
  // ships.
  if (GameManager::GetInstance()->GetLocation() == 1) {
    for (SoldierEntity* s : PlayerSoldiers()) s->SetGodMode(set ? value : !s->GetGodMode());
  } else if (const Nation* nation = GameManager::GetInstance()->GetPlayerNation()) {
    for (ShipEntity* ship : Ships(nation->GetShips()))
      if (ShipBattleComponent* battle = BattleOf(ship)) battle->SetGodMode(set ? value : battle->GetGodMode() == 0);
  }
  if (set)
    Print("GodMode %s", value ? "enabled" : "disabled");
  else
    Print("GodMode toggled");
  return 1;
}

// Mission ------------------------------------------------------------------------

int Mission::Do(const VArgList& args) {
  MissionManager& missions = MissionManager::GlobalManager();
  // The id is the second word, read only when it is an integer. Otherwise it is -1.
  const bool hasId = args.GetArgCount() >= 2 && args.IsInt(1);
  const int id = hasId ? args.AsInt(1) : -1;
  bool needsId = false;
  // These four subcommands need an id. Without one, or with no words at all, only the usage is
  // printed.
  for (const char* word : {"add", "complete", "reload", "open"}) needsId = needsId || args.CompareArgument(0, word);
  if (args.GetArgCount() == 0 || (needsId && !hasId)) {
    Print("Usage : Mission list to list missions");
    Print("Usage : Mission show to show ongoing missions");
    Print("Usage : Mission add [id] to add the mission to ongoing missions");
    Print("Usage : Mission complete [id] to complete an ongoing mission");
    Print("Usage : Mission reload [id] to fail an ongoing mission and add it again");
    Print("Usage : Mission open [id] to open the mission to mansion");
    return 1;
  }
  if (args.CompareArgument(0, "list")) {
    for (const MissionData& m : missions.GetStoryMissions()) Print("Story mission [%d], %s ", m.id, m.name.AsChar());
    for (const MissionData& m : missions.GetFactionMissions())
      Print("Faction mission [%d], title: %s", m.id, m.name.AsChar());
    for (const MissionData& m : missions.GetSideQuests()) Print("Side Quest [%d], title: %s", m.id, m.name.AsChar());
  } else if (args.CompareArgument(0, "show")) {
    for (const MissionData& m : missions.GetOngoingMissions()) Print("Mission: [%d], %s ", m.id, m.name.AsChar());
  } else if (args.CompareArgument(0, "add") || args.CompareArgument(0, "open")) {
    // Only a catalogued mission that is not already being played is added or opened.
    const bool add = args.CompareArgument(0, "add");
    // The id is looked up in the story, faction and side-quest catalogues. The DLC catalogue is
    // not searched.
    if (!missions.StoryMissionByIdExists(id) && !missions.FactionMissionByIdExists(id) &&
        !missions.SideQuestByIdExists(id)) {
      Print("Error: Mission [%d] not found", id);
    } else if (missions.IsMissionOngoing(id)) {
      Print("Mission [%d] is already ongoing", id);
    } else if (add) {
      missions.AddOngoingMissionById(id);
      Print("Mission added");
    } else {
      missions.OpenNewMission(id);
      Print("Mission opened");
    }
  } else if (args.CompareArgument(0, "complete")) {
    if (missions.IsMissionOngoing(id)) {
      // The lookup returns a copy of the row, but its mission pointer still refers to the ongoing
      // row's object.
      if (BaseMissionProto* mission = missions.GetOngoingMissionById(id).mission) {
        IVScriptInstance* script = mission->GetScriptInstance();
        // "OnComplete" is called before the flag is set. The manager's per-frame pass then closes
        // the completed mission.
        if (script && script->HasFunction("OnComplete")) script->ExecuteFunctionArg("OnComplete", "*");
        // A script without that function still ends the mission.
        mission->SetCompleted(1);
      }
      Print("Mission completed");
    }
  } else if (args.CompareArgument(0, "reload")) {
    if (missions.IsMissionOngoing(id)) {
      if (BaseMissionProto* mission = missions.GetOngoingMissionById(id).mission) {
        // Setting the failed flag and running the pass at once closes the failed mission before
        // AddOngoingMissionById starts it again with a new object.
        mission->SetFailed(true);
        missions.UpdateMissions();
      }
      // The mission is added again even when its row had no mission object.
      missions.AddOngoingMissionById(id);
      Print("Mission reloaded");
    }
  } else {
    Print("Unrecognized command, try \"Mission list\"");
  }
  return 1;
}

// Speed --------------------------------------------------------------------------

int Speed::Do(const VArgList& args) {
  const bool add = args.CompareArgument(0, "Add"), dec = args.CompareArgument(0, "Dec");
  const bool normal = args.CompareArgument(0, "Normal");
  // Exactly one word is accepted, and it must be Add, Dec or Normal.
  if (args.GetArgCount() != 1 || !(add || dec || normal)) {
    Print("Usage : Speed Add -- increase speed");
    Print("Usage : Speed Normal -- Return speed to normal");
    Print("Usage : Speed Dec -- decrease speed");
    return 1;
  }
  VisBaseEntity_cl* player = GameManager::GetInstance()->GetPlayerEntity();
  // Without a player entity nothing changes and the command returns 0.
  if (!player) return 0;
  float factor = 1.0f;
  if (GameManager::GetInstance()->GetLocation() == 1) {
    // The character's unit walks at its soldiers' pace: each soldier's movement
    // changes (and the unit's own, should it carry one).
    std::vector<InfantryMovementComponent*> movements;
    if (auto* own = player->Components<InfantryMovementComponent>()) movements.push_back(own);
    if (player->IsOfType(UnitEntity::GetClassTypeId()))
      for (SoldierEntity* s : static_cast<UnitEntity*>(player)->GetSoldiers())
        if (auto* m = s ? s->Components<InfantryMovementComponent>() : nullptr) movements.push_back(m);
    if (movements.empty()) return 0;
    for (size_t i = 0; i < movements.size(); ++i) {
      // On land Add raises each factor by 0.1 and Dec lowers it by 0.5. From 1.0, Add gives 1.1
      // and Dec gives 0.5.
      movements[i]->SetSpeedFactor(normal ? 1.0f : movements[i]->GetSpeedFactor() + (add ? 0.1f : -0.5f));
      // Only the first movement's factor is reported.
      if (i == 0) factor = movements[i]->GetSpeedFactor();
    }
  } else {
    ShipMovementComponent* movement = player->Components<ShipMovementComponent>();
    if (!movement) return 0;
    // At sea both speed and turn change by 0.5 per step, so Add takes 1.0 to 1.5.
    movement->SetSpeedFactor(normal ? 1.0f : movement->GetSpeedFactor() + (add ? 0.5f : -0.5f));
    movement->SetTurnFactor(normal ? 1.0f : movement->GetTurnFactor() + (add ? 0.5f : -0.5f));
    // As the factors' range took them.
    factor = movement->GetSpeedFactor();
  }
  if (normal)
    Print("Speed normalized, factor 1.0");
  else
    Print(add ? "Speed increased! Speed factor now : %f" : "Speed decreased! Speed factor now : %f", factor);
  return 1;
}

// Money --------------------------------------------------------------------------

int Money::Do(const VArgList& args) {
  PlayerStats* player = GameSessionManager::GetInstance()->GetPlayer();
  // Without a player record the command returns 0 before printing even the usage.
  if (!player) return 0;
  const bool add = args.CompareArgument(0, "Add"), dec = args.CompareArgument(0, "Dec");
  // Any malformed form prints the current money followed by the usage.
  if (args.GetArgCount() < 2 || !(add || dec) || !args.IsInt(1)) {
    Print("Money now : %d", player->GetMoney());
    Print("Usage : Money Add [amount] -- add money");
    Print("Usage : Money Dec [amount] -- take money away");
    return 1;
  }
  if (add)
    player->AddMoney(args.AsInt(1));
  else
    player->DecMoney(args.AsInt(1));
  Print("Money now : %d", player->GetMoney());
  return 1;
}

// Reputation ---------------------------------------------------------------------

int Reputation::Do(const VArgList& args) {
  const bool add = args.CompareArgument(0, "Add"), dec = args.CompareArgument(0, "Dec");
  // Exactly three words are needed: Add or Dec, a nation name and a float amount.
  if (args.GetArgCount() != 3 || !(add || dec) || !args.IsFloat(2)) {
    Print("Usage : Reputation Add [nation] [amount] -- raise the reputation with a nation");
    Print("Usage : Reputation Dec [nation] [amount] -- lower the reputation with a nation");
    return 1;
  }
  // The nation is looked up by the name given as the second word.
  Nation* nation = GameManager::GetInstance()->GetNation(VString(args.GetArgument(1)));
  if (!nation) {
    Print("Unknown nation");
    return 1;
  }
  if (add)
    nation->AddReputation(args.AsFloat(2));
  else
    nation->DecReputation(args.AsFloat(2));
  Print("%s reputation now : %f", nation->GetName().AsChar(), nation->GetReputation());
  return 1;
}

// Upgrade ------------------------------------------------------------------------

int Upgrade::Do(const VArgList& args) {
  static const char* const kUpgrades[] = {
      " 0 = Increases cannon damage", " 1 = Increases cannon range",     " 2 = Increases ship speed",
      " 3 = Increases maneuverability", " 4 = Increases hull durability", " 5 = Increases cannon loading time",
  };
  constexpr int kCount = (int)(sizeof(kUpgrades) / sizeof(kUpgrades[0]));
  if (args.GetArgCount() != 1) {
    Print("Usage : Upgrade list -- list the upgrades");
    Print("Usage : Upgrade [id] -- give the player's ship an upgrade");
    return 1;
  }
  if (args.CompareArgument(0, "list")) {
    for (const char* line : kUpgrades) Print("%s", line);
    return 1;
  }
  // Only ids 0 to 5 are accepted, one per entry of the table above.
  if (!args.IsInt(0) || args.AsInt(0) < 0 || args.AsInt(0) >= kCount) {
    Print("Incorrect id");
    return 1;
  }
  VString file;
  IVScriptInstance* script = GameScript();
  // The game script maps the upgrade id to the upgrade's script file.
  if (script && script->HasFunction("GetUpgradeScript"))
    script->ExecuteFunctionArg("GetUpgradeScript", "i>s", args.AsInt(0), &file);
  // An empty file name asserts and returns before any ship or template is touched.
  if (file.IsEmpty()) {
    Assert("Upgrade not found");
    return 1;
  }
  ShipStats* ship = GameSessionManager::GetInstance()->GetPlayerControlledShip();
  if (!ship) return 0;
  UpgradeEntityTemplate* templ = new UpgradeEntityTemplate();
  templ->m_sUpgradeScriptFile = file;
  // A temporary entity runs the upgrade's script and writes its values into the template through
  // SaveToTemplate. It is then disposed, and only the template goes to the ship.
  if (VisBaseEntity_cl* entity = Vision::Game.CreateEntity(*templ)) {
    if (entity->IsOfType(UpgradeEntity::GetClassTypeId())) static_cast<UpgradeEntity*>(entity)->SaveToTemplate(templ);
    entity->DisposeObject();
  }
  // The record keeps one upgrade of a name: an upgrade whose script gave it none
  // is named after its script, so that different upgrades do not collide.
  if (templ->m_sName.IsEmpty()) templ->m_sName = file;
  const int before = ship->GetPlayerUpgradeCount();
  ship->AddUpgrade(templ);
  // When AddUpgrade leaves the count unchanged, the ship did not take the template, so it is
  // disposed here.
  if (ship->GetPlayerUpgradeCount() == before) templ->DisposeObject();
  return 1;
}

// ToggleDebug --------------------------------------------------------------------

int ToggleDebug::Do(const VArgList& args) {
  // No argument, or List, prints the three toggles.
  if (args.CompareArgument(0, "List") || args.GetArgCount() == 0) {
    Print("ToggleDebug List");
    Print("================");
    Print("Physx");
    Print("ViewRange");
    Print("Collectables");
  } else if (args.CompareArgument(0, "Physx")) {
    if (vPhysXModule* physics = vPhysXModule::GetInstance()) physics->SetDebugRendering(!physics->GetDebugRendering());
  } else if (args.CompareArgument(0, "ViewRange")) {
    RtsManager& rts = RtsManager::GlobalManager();
    rts.SetViewRangeEnabled(!rts.IsViewRangeEnabled());
  } else if (args.CompareArgument(0, "Collectables")) {
    const std::vector<CollectableEntity*> collectables = SceneEntities<CollectableEntity>();
    // Through the item, which then knows it is not gone.
    for (CollectableEntity* c : collectables) c->ToggleDebugVisibility();
    // The count covers every collectable whose visibility was toggled.
    Print("Collectables in scene: %d", (int)collectables.size());
  }
  return 1;
}

// Kill and Heal ------------------------------------------------------------------

int Kill::Do(const VArgList& args) {
  if (args.GetArgCount() != 1) {
    Print("Usage : Kill uniqueId -- Kill entity with unique ID");
    Print("        Kill all      -- Kill all entities");
    return 1;
  }
  GameManager* game = GameManager::GetInstance();
  // The player's nation decides who is friend and who is foe for "all".
  const int nation = PlayerNationId();
  if (args.CompareArgument(0, "all")) {
    if (game->GetLocation() == 1) {
      // On land every living soldier of another nation is killed. At sea every enemy ship the
      // battle manager reports is sunk.
      for (SoldierEntity* s : SceneEntities<SoldierEntity>())
        if (s->GetNation() != nation && s->IsAlive()) s->KillSoldier();
    } else {
      DynArray_cl<ShipEntity*> enemies;
      BattleManager::GetInstance()->GetEnemyShips(enemies, nation);
      for (ShipEntity* ship : Ships(enemies)) SinkShip(ship);
    }
    return 1;
  }
  VisBaseEntity_cl* entity = FindById(*this, args.GetArgument(0));
  // A bad or unknown id returns 0.
  if (!entity) return 0;
  // Soldier, ship and building are tried in that order. Any entity carrying the
  // destructable-building component counts as a building.
  if (entity->IsOfType(SoldierEntity::GetClassTypeId())) {
    SoldierEntity* soldier = static_cast<SoldierEntity*>(entity);
    if (soldier->IsAlive()) soldier->KillSoldier();
  } else if (entity->IsOfType(ShipEntity::GetClassTypeId())) {
    SinkShip(static_cast<ShipEntity*>(entity));
  } else if (DestructableBuildingComponent* building = BuildingOf(entity)) {
    building->SetHitPoints(0);
  } else {
    PrintWrongKind(*this, entity);
  }
  return 1;
}

int Heal::Do(const VArgList& args) {
  if (args.GetArgCount() != 1) {
    Print("Usage : Heal uniqueId -- Heal entity with unique ID");
    Print("        Heal all      -- Heal all entities");
    return 1;
  }
  GameManager* game = GameManager::GetInstance();
  const int nation = PlayerNationId();
  if (args.CompareArgument(0, "all")) {
    // On land every living soldier of the player's nation gets full hit points. At sea every
    // friendly ship is sent message 29 with zero parameters.
    if (game->GetLocation() == 1) {
      for (SoldierEntity* s : SceneEntities<SoldierEntity>())
        if (s->GetNation() == nation && s->IsAlive()) s->ResetHitpoints();
    } else {
      DynArray_cl<ShipEntity*> friends;
      BattleManager::GetInstance()->GetFriendlyShips(friends, nation);
      for (ShipEntity* ship : Ships(friends)) ship->MessageFunction(29, 0, 0);
    }
    return 1;
  }
  VisBaseEntity_cl* entity = FindById(*this, args.GetArgument(0));
  if (!entity) return 0;
  if (entity->IsOfType(SoldierEntity::GetClassTypeId())) {
    SoldierEntity* soldier = static_cast<SoldierEntity*>(entity);
    if (soldier->IsAlive()) soldier->ResetHitpoints();
  } else if (entity->IsOfType(ShipEntity::GetClassTypeId())) {
    ShipEntity* ship = static_cast<ShipEntity*>(entity);
    // The hull is reset first, and the ship is then sent the under-50-hull message.
    if (ShipStats* stats = ship->GetStats()) stats->GetHull().ResetHitpoints();
    ship->MessageFunction(VIS_MSG_USER_SHIP_UNDER_50_HULL, 0, 0);
  } else if (DestructableBuildingComponent* building = BuildingOf(entity)) {
    // A building is set to its maximum hit points.
    building->SetHitPoints(building->GetHitPointsMax());
  } else {
    PrintWrongKind(*this, entity);
  }
  return 1;
}

// Teleport -----------------------------------------------------------------------

int Teleport::Do(const VArgList& args) {
  if (args.GetArgCount() < 2) {
    Print("Usage : Teleport list towns -- get list of towns");
    Print("Usage : Teleport town #n    -- teleport to town number");
    Print("Usage : Teleport town name  -- teleport to town name");
    // A word that names no town names a scene: GameManager::Teleport loads it.
    Print("Usage : Teleport town scene -- load scene by name (world: the world map, name-sea: at sea)");
    return 1;
  }
  std::vector<TownEntity*> towns;
  // Towns without an entity key are left out of both the list and the town lookup, so the numbers
  // shown match the numbers accepted.
  for (TownEntity* town : SceneEntities<TownEntity>())
    if (town->GetEntityKey() && *town->GetEntityKey()) towns.push_back(town);
  if (args.CompareArgument(0, "list") && args.CompareArgument(1, "towns")) {
    Print("List of towns:");
    // Numbering starts at 0, so the first town is #0.
    for (size_t i = 0; i < towns.size(); ++i) Print(" #%d %s", (int)i, towns[i]->GetEntityKey());
  } else if (args.CompareArgument(0, "town")) {
    std::string key = args.GetArgument(1);
    // "#2" and "2" both name town number 2.
    const std::string number = !key.empty() && key[0] == '#' ? key.substr(1) : key;
    // A word that is an integer, after an optional '#', selects a town by number, and an
    // out-of-range number does nothing. Any other word goes to Teleport unchanged.
    if (VArgList(number.c_str()).IsInt(0)) {
      const int n = VArgList(number.c_str()).AsInt(0);
      if (n < 0 || n >= (int)towns.size()) return 1;
      key = towns[n]->GetEntityKey();
    }
    GameManager::GetInstance()->Teleport(key.c_str());
  }
  return 1;
}

// Dump ---------------------------------------------------------------------------

int Dump::Do(const VArgList& args) {
  if (args.GetArgCount() == 0) {
    Print("Usage : Dump [command] ([modifier]) to dump various statistics");
    Print("%s", kEqualsLine);
    Print("Dump commands: ");
    Print("ships == Dumps all ships, their nation and unique id");
    Print("shipentities == Dumps all ship entities");
    return 1;
  }
  GameManager* game = GameManager::GetInstance();
  if (args.CompareArgument(0, "ships")) {
    Print("===================Dumping ships===================");
    // Walks the nations by index and skips indices that hold no nation.
    for (unsigned n = 0; n < game->GetNationCount(); ++n) {
      const Nation* nation = game->GetNation(n);
      if (!nation) continue;
      const std::vector<ShipEntity*> ships = Ships(nation->GetShips());
      Print("# Nation: %s Id: %d Shipcount: %d #", nation->GetName().AsChar(), nation->GetNationId(), (int)ships.size());
      for (size_t i = 0; i < ships.size(); ++i) {
        ShipEntity* ship = ships[i];
        const ShipStats* stats = ship->GetStats();
        // The name comes from the stats, else from the entity key. A null name prints as empty.
        const char* name = stats ? stats->GetShipName().AsChar() : ship->GetEntityKey();
        Print("[%d] Ship: %s : UniqueID: %" PRId64 "\n", (int)i, name ? name : "", ship->GetUniqueID());
        // Without stats only the summary line is printed for that ship.
        if (!stats) continue;
        Print("%d\nShip Name: %s\nPlayer controlled %d\nUniqueID: %" PRId64
              "\nHull hitpoints: %d / %d\nSail hitpoints: %d / %d\n",
              (int)i, stats->GetShipName().AsChar(), stats->IsPlayerShip() ? 1 : 0, ship->GetUniqueID(),
              stats->GetHull().GetCurrent(), stats->GetHull().GetMaximum(), stats->GetSails().GetCurrent(),
              stats->GetSails().GetMaximum());
      }
    }
  } else if (args.CompareArgument(0, "shipentities")) {
    Print("===================Dumping ship entities===================\n");
    // Lists the ship entities found in the scene, whatever nation they belong to.
    const std::vector<ShipEntity*> ships = SceneEntities<ShipEntity>();
    for (size_t i = 0; i < ships.size(); ++i) {
      const char* key = ships[i]->GetEntityKey();
      Print("%d\nShip Entity Found\nKey: %s\nUnique ID: %" PRId64 "\n", (int)i, key ? key : "",
            ships[i]->GetUniqueID());
    }
    Print("%s", kEqualsLine);
  }
  return 1;
}

// Hitpoints ----------------------------------------------------------------------

int HitPoints::Do(const VArgList& args) {
  if (args.GetArgCount() != 2) {
    Print("Usage : Hitpoints uniqueId hitpoints -- set the hit points of an entity");
    return 1;
  }
  int64_t id = 0;
  // A non-numeric or non-positive id returns 0 without a message.
  if (!ParseInt64(args.GetArgument(0), id) || id <= 0) return 0;
  VisBaseEntity_cl* entity = FindById(*this, args.GetArgument(0));
  if (!entity) return 0;
  const int value = args.AsInt(1);
  if (entity->IsOfType(SoldierEntity::GetClassTypeId())) {
    SoldierStats* stats = static_cast<SoldierEntity*>(entity)->GetStats();
    // The value is clamped to 0 through the maximum, and a negative maximum counts as 0. With a
    // maximum of 100, 150 becomes 100 and -5 becomes 0.
    if (stats) stats->m_Hitpoints.SetCurrent(std::clamp(value, 0, std::max(stats->m_Hitpoints.GetMaximum(), 0)));
  } else if (entity->IsOfType(ShipEntity::GetClassTypeId())) {
    ShipEntity* ship = static_cast<ShipEntity*>(entity);
    if (ShipStats* stats = ship->GetStats())
      stats->GetHull().SetCurrent(std::clamp(value, 0, std::max(stats->GetHull().GetMaximum(), 0)));
    // The ship is sent the under-50-hull message after its hull is set.
    ship->MessageFunction(VIS_MSG_USER_SHIP_UNDER_50_HULL, 0, 0);
  } else if (DestructableBuildingComponent* building = BuildingOf(entity)) {
    building->SetHitPoints(std::clamp(value, 0, std::max(building->GetHitPointsMax(), 0)));
  } else {
    PrintWrongKind(*this, entity);
  }
  return 1;
}

// Add and Use --------------------------------------------------------------------

int CollectableAdd::Do(const VArgList& args) {
  if (args.GetArgCount() != 1) {
    Print("Usage : Add list -- list the collectables");
    Print("Usage : Add [id] -- put a collectable into the inventory");
    return 1;
  }
  IVScriptInstance* script = GameScript();
  // count stays 0 without the script or its function. The list then prints nothing and every id is
  // rejected.
  int count = 0;
  if (script && script->HasFunction("GetAllCollectableCount"))
    script->ExecuteFunctionArg("GetAllCollectableCount", ">i", &count);
  if (args.CompareArgument(0, "list")) {
    for (int i = 0; i < count; ++i) {
      VString name;
      // The script's collectables are numbered from 1, so console number 0 asks for entry 1.
      script->ExecuteFunctionArg("GetAllCollectableName", "i>s", i + 1, &name);
      Print(" %d = %s", i, name.AsChar());
    }
    return 1;
  }
  if (!args.IsInt(0) || args.AsInt(0) < 0 || args.AsInt(0) >= count) {
    Print("Incorrect id");
    return 1;
  }
  VString file;
  if (script->HasFunction("GetAllCollectableScript"))
    script->ExecuteFunctionArg("GetAllCollectableScript", "i>s", args.AsInt(0) + 1, &file);
  if (file.IsEmpty()) {
    Assert("Collectable not found");
    return 1;
  }
  CollectableEntityTemplate* templ = new CollectableEntityTemplate();
  templ->m_sCollectableScriptFile = file;
  // A temporary entity runs the collectable's script to fill the template and is disposed. Only
  // the template reaches the session inventory.
  if (VisBaseEntity_cl* entity = Vision::Game.CreateEntity(*templ)) {
    if (entity->IsOfType(CollectableEntity::GetClassTypeId())) static_cast<CollectableEntity*>(entity)->SaveToTemplate(*templ);
    entity->DisposeObject();
  }
  GameSessionManager::GetInstance()->AddCollectable(templ);
  return 1;
}

int CollectableUse::Do(const VArgList& args) {
  GameSessionManager* session = GameSessionManager::GetInstance();
  if (args.GetArgCount() != 1) {
    Print("Usage : Use list -- list the inventory");
    Print("Usage : Use [id] -- use an item of the inventory");
    return 1;
  }
  if (args.CompareArgument(0, "list")) {
    // Prints each inventory slot's index, key and count, and skips slots that return null.
    for (int i = 0; i < session->GetPlayerCollectableCount(); ++i)
      if (const CollectableEntityTemplate* item = session->GetCollectable((unsigned)i))
        Print("%d = %s (%d)", i, item->m_sKey.AsChar(), item->m_iCount);
    return 1;
  }
  // A negative or non-integer word skips the lookup and is reported as incorrect.
  const CollectableEntityTemplate* item =
      args.IsInt(0) && args.AsInt(0) >= 0 ? session->GetCollectable((unsigned)args.AsInt(0)) : nullptr;
  if (!item) {
    Print("Incorrect id");
    return 1;
  }
  const VString name = item->m_sKey;  // the item may go when used up
  // The item is used by its key, not by its slot number.
  session->UseCollectableByName(name.AsChar());
  return 1;
}

// Skill --------------------------------------------------------------------------

int SkillAdd::Do(const VArgList& args) {
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  if (!scripts) {
    Assert("ScriptManager not found!");
    return 0;
  }
  IVScriptInstance* script = scripts->GetGameScript();
  if (!script) {
    Assert("Game script not loaded!");
    return 0;
  }
  PlayerStats* hero = GameSessionManager::GetInstance()->GetPlayer();
  if (!hero) return 0;
  // "list" takes exactly one word and "add" exactly two.
  const bool list = args.CompareArgument(0, "list") && args.GetArgCount() == 1;
  const bool add = args.CompareArgument(0, "add") && args.GetArgCount() == 2;
  if (!list && !add) {
    Print("Usage : Skill list -- list the skills the player's hero may learn");
    Print("Usage : Skill add [n] -- give the player's hero skill number n");
    return 1;
  }

  // Only skills of the hero's skill group are offered. The script gives their count and then each
  // record, numbered from 1.
  const int group = hero->GetSkillGroup();
  int count = 0;
  if (script->HasFunction("GetSkillCount")) script->ExecuteFunctionArg("GetSkillCount", "i>i", group, &count);
  std::vector<VString> skills;
  for (int i = 1; i <= count && script->HasFunction("GetSkillAt"); ++i) {
    VString s[5];
    int n[2] = {0, 0};
    float f[13] = {};
    // Each record has five strings, two ints and thirteen floats. Only the first string, the
    // skill's name, is kept.
    script->ExecuteFunctionArg("GetSkillAt", "ii>sssssiifffffffffffff", i, group, &s[0], &s[1], &s[2], &s[3], &s[4],
                               &n[0], &n[1], &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8], &f[9],
                               &f[10], &f[11], &f[12]);
    // Empty names and "active_skill" entries are skipped, so the numbers from Skill list count
    // only the kept skills.
    if (s[0].IsEmpty() || s[0] == "active_skill") continue;
    skills.push_back(s[0]);
  }

  if (list) {
    for (size_t i = 0; i < skills.size(); ++i) Print("%i = %s", (int)i, skills[i].AsChar());
    return 1;
  }
  // n is the 0-based position in the filtered list. A word that is not an integer becomes -1 and
  // is rejected.
  const int n = args.IsInt(1) ? args.AsInt(1) : -1;
  if (n < 0 || n >= (int)skills.size()) {
    Print("No skill number %s: the list has %d skills (Skill list)", args.GetArgument(1), (int)skills.size());
    return 1;
  }
  // A skill the hero already has is not added a second time.
  if (hero->HasSkill(skills[n].AsChar())) {
    Print("The hero has the skill %s already", skills[n].AsChar());
    return 1;
  }
  hero->AddSkill(skills[n].AsChar());
  Print("Skill %s added", skills[n].AsChar());
  return 1;
}

// Activeskill --------------------------------------------------------------------

int HeroActiveSkillAdd::Do(const VArgList& args) {
  GameSessionManager* session = GameSessionManager::GetInstance();
  // Without an integer id, prints the valid ids: 0 for the player's hero, and 1 up to the hero
  // count for the session's heroes.
  if (args.GetArgCount() == 0 || !args.IsInt(0)) {
    Print("Usage: Activeskill heroID");
    Print("HeroID list: ");
    Print("Player Hero: 0");
    for (int i = 0; i < session->GetHeroCount(); ++i) Print("Hero ID: %i", i + 1);
    return 1;
  }
  const int id = args.AsInt(0);
  if (id == 0) {
    VisBaseEntity_cl* player = GameManager::GetInstance()->GetPlayerEntity();
    UnitEntity* unit = player && player->IsOfType(UnitEntity::GetClassTypeId()) ? static_cast<UnitEntity*>(player) : nullptr;
    // The player's hero is soldier 0 of the player's unit. If the player entity is not a unit, the
    // command returns 0.
    SoldierEntity* hero = unit ? unit->GetSoldierAtIndex(0) : nullptr;
    if (!hero) return 0;
    hero->ActivateHeroActiveSkill();
    Print("Player Hero active skill activated ");
    return 1;
  }
  // Hero n is the soldier that carries that hero's record.
  HeroStats* stats = session->GetHero(id - 1);
  // Console id n reads session hero n-1, and a null hero is reported as an incorrect id.
  if (!stats) {
    Print("Incorrect id");
    return 1;
  }
  // The first scene soldier whose stats object is that hero's soldier stats gets the skill. If no
  // soldier matches, the command returns 0.
  for (SoldierEntity* s : SceneEntities<SoldierEntity>()) {
    if (s->GetStats() != stats->GetSoldierStats()) continue;
    s->ActivateHeroActiveSkill();
    Print("Hero active skill activated");
    return 1;
  }
  return 0;
}

// Experience ---------------------------------------------------------------------

int AddExperience::Do(const VArgList& args) {
  if (args.GetArgCount() == 0) {
    Print("Usage : Experience Add [n] ");
    return 1;
  }
  // Only "add" with an amount is carried out. Every other form returns 0 without printing the
  // usage.
  if (args.GetArgCount() != 2 || !args.CompareArgument(0, "add")) return 0;
  PlayerStats* player = GameSessionManager::GetInstance()->GetPlayer();
  if (!player) return 0;
  player->AddExperience(args.AsInt(1));
  return 1;
}

// Set ----------------------------------------------------------------------------

int SetSetting::Do(const VArgList& args) {
  VStrDictionary& settings = Vision::Game.GetDictionary();
  if (args.GetArgCount() == 0) {
    Print("Settings:");
    for (int i = 0; i < settings.GetCount(); ++i) {
      const VStrDictionaryEntry* e = settings.GetEntry(i);
      // An empty value prints as NULL.
      Print("%s = %s", e->m_key.AsChar(), e->m_value.IsEmpty() ? "NULL" : e->m_value.AsChar());
    }
    return 1;
  }
  if (args.GetArgCount() != 2) {
    Print("Usage : Set -- list the settings");
    Print("Usage : Set [key] [value] -- store a setting");
    return 1;
  }
  const char* key = args.GetArgument(0);
  const char* value = args.GetArgument(1);
  Print("Setting key '%s' to value %s", key, value);
  // Every key is stored. SSAO and FOW additionally create a post-processor, but only when the
  // value is on.
  settings.Set(key, value);
  // Only the exact value "1" counts as on, so "true" stores the setting but creates nothing.
  const bool on = strcmp(value, "1") == 0;
  if (args.CompareArgument(0, "SSAO") && on) {
    Vision::Renderer.SetHasSSAOPostProcessor(true);
    VPostProcessSSAO* ssao = Vision::Renderer.GetSSAOPostProcessor();
    // Strength 1.0 is the occlusion term's power here.
    ssao->m_bEnabled = true;
    ssao->m_params[0].m_fPower = 1.0f;
    ssao->m_iSampleSetting = 1;
    ssao->m_iBlurPasses = 1;
    ssao->m_bHalfResolutionBlur = false;
    ssao->m_iFilterTechnique = 3;
    Print("Created SSAO postprocessor");
  } else if (args.CompareArgument(0, "FOW") && on) {
    // The success message prints only when CreatePostProcessor reports success.
    if (FogOfWarManager::CreatePostProcessor(16.0f, 1.0f)) Print("Created FOW postprocessor");
  }
  return 1;
}
