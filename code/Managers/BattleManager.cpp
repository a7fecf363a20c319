// Sea battle state and ship queries. Scene loading, the sea camera and the
// nation-relative queries come with the sea scenes.
#include "Managers/BattleManager.h"

#include "components/AIShipComponent.h"
#include "components/CameraInputComponent.h"
#include "components/CameraModeComponent.h"
#include "components/ShipBattleCameraComponent.h"
#include "components/ShipMovementComponent.h"
#include "components/ShipPathComponent.h"
#include "components/ShipBattleComponent.h"
#include "core/ComponentMessages.h"
#include "core/GameManager.h"
#include "core/VisMainApp.h"
#include "entities/Nation.h"
#include "entities/ShipEntity.h"
#include "gui/GUIManager.h"
#include "util/Navigation.h"
#include "Managers/MusicManager.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SoundManager.h"

#include "engine/Vision.h"
#include "engine/core/IVisPhysicsObject.h"
#include "engine/core/VisRenderContext.h"
#include "engine/sound/VSoundManager.h"

#include <string>

namespace {
// Camera message: the sea battle has ended.
const int kCameraBattleEnded = 113;
// The key under which the sea camera entity is tagged and looked up; InitCamera sets it on the
// entity, and EndBattle and TeleportPlayerShip search by the same string, so they all reach that
// one entity.
const char kCameraEntityKey[] = "CameraEntity";
// The sea camera's vertical field of view; the horizontal one follows the aspect.
const float kSeaCameraVerticalFov = 58.7155f;

// Removes every entity tagged with key. Entities already marked for removal are skipped, so
// running it again on a key whose entities are already going does nothing to them.
void RemoveEntitiesWithKey(const char* key) {
  VisEntityCollection_cl found;
  // All matches are gathered into a collection first, and the removal loop then runs over that
  // collection rather than over the engine's search.
  Vision::Game.SearchEntity(key, found);
  for (VisBaseEntity_cl* entity : found)
    if (entity && !entity->IsMarkedRemoved()) entity->Remove();
}

// Calls visit(nation, ship) for every ship of every nation that the engine does not
// remove; a visit that returns false ends the walk.
template <class F>
void ForEachLiveShip(F visit) {
  // With no GameManager there are no nations, so visit is never called.
  if (!GameManager::HasInstance()) return;
  const GameManager* game = GameManager::GetInstance();
  const unsigned nations = game->GetNationCount();
  for (unsigned n = 0; n < nations; ++n) {
    const Nation* nation = game->GetNation(n);
    if (!nation) continue;
    const DynArray_cl<ShipEntity*>& ships = nation->GetShips();
    // Only the used part of the dynamic array is read. Null slots inside it are skipped below.
    const unsigned used = ships.GetValidSize();
    for (unsigned i = 0; i < used; ++i) {
      ShipEntity* ship = ships.Get(i);
      // visit only ever receives a non-null ship that is not marked removed. A false return leaves
      // both loops at once.
      if (ship && !ship->IsMarkedRemoved() && !visit(nation, ship)) return;
    }
  }
}

// Calls visit(ship) for every ship the engine does not remove of the nations that
// are friendly (enemies false) or hostile (enemies true) to the nation id, in the
// order of the nation and ship lists; a visit that returns false ends the walk.
// The friendship of a nation is asked once for all its ships.
template <class F>
bool ForEachLiveShipOfSide(int nation, bool enemies, F visit) {
  // Without a GameManager nothing is visited, and the result is true, as for a walk that ran to
  // its end.
  if (!GameManager::HasInstance()) return true;
  const GameManager* game = GameManager::GetInstance();
  const unsigned nations = game->GetNationCount();
  for (unsigned n = 0; n < nations; ++n) {
    const Nation* owner = game->GetNation(n);
    // One IsEnemy call decides for all of an owner's ships. For example, with enemies true, an
    // owner for which IsEnemy(nation) is false is skipped together with every ship it has.
    if (!owner || owner->IsEnemy(nation) != enemies) continue;
    const DynArray_cl<ShipEntity*>& ships = owner->GetShips();
    const unsigned used = ships.GetValidSize();
    for (unsigned i = 0; i < used; ++i) {
      ShipEntity* ship = ships.Get(i);
      if (ship && !ship->IsMarkedRemoved() && !visit(ship)) return false;
    }
  }
  // true means every ship was visited; the false return above means a visit stopped the walk.
  return true;
}

// Squared distance in the x-y plane.
float PlaneDistanceSqr(const VisVector_cl& a, const VisVector_cl& b) {
  // Height is ignored, so range tests work on the sea plane. For example, a=(3,4,100) and
  // b=(0,0,0) give 9+16=25, a distance of 5.
  const float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// A ship without a ShipBattleComponent counts as not sinking.
bool IsSinking(const ShipEntity* ship) {
  const ShipBattleComponent* battle = ship->Components<ShipBattleComponent>();
  return battle && battle->IsSinking();
}

}  // namespace

namespace {
// The scene's sounds belong to the battle; without a sound manager none play.
void ResetSceneSounds() {
  // Both the destructor and ResetBattle go through this guard, so they still run when the sound
  // manager no longer exists.
  if (SoundManager::HasInstance()) SoundManager::GetInstance()->ResetSceneSounds();
}
}  // namespace

BattleManager::~BattleManager() { ResetSceneSounds(); }

// Every message is first passed on to the GUI manager, except one whose p1 is the GUI manager's
// own address. After that, ship deaths are handled here.
void BattleManager::MessageFunction(int id, INT_PTR p1, INT_PTR p2) {
  if (GUIManager::HasInstance()) {
    GUIManager* gui = GUIManager::GetInstance();
    if (reinterpret_cast<INT_PTR>(gui) != p1) gui->MessageFunction(id, p1, p2);
  }
  // The dying ship arrives in p2. A null p2 or a sender that is not a ShipEntity is ignored.
  if (id == VIS_MSG_USER_SHIP_DIES && p2) {
    VisTypedEngineObject_cl* sender = reinterpret_cast<VisTypedEngineObject_cl*>(p2);
    if (sender->IsOfType(ShipEntity::GetClassTypeId())) RemoveShip(static_cast<ShipEntity*>(sender));
  }
}

// Takes the ship out of every nation's list, then looks for any remaining ship whose AI is in
// attack mode. If none is found, the battle ends.
void BattleManager::RemoveShip(ShipEntity* ship) {
  if (!ship || !GameManager::HasInstance()) return;
  const GameManager* game = GameManager::GetInstance();
  const unsigned nations = game->GetNationCount();
  bool attacking = false;
  for (unsigned n = 0; n < nations; ++n) {
    Nation* nation = game->GetNation(n);
    if (!nation) continue;
    // The ship is removed from this nation's list before that list is scanned, so the removed ship
    // itself is not among the ships checked for attack mode.
    nation->RemoveShip(ship);
    const DynArray_cl<ShipEntity*>& ships = nation->GetShips();
    const unsigned used = ships.GetValidSize();
    // Once one attacker is found, later lists are no longer scanned. RemoveShip is still called on
    // every later nation.
    for (unsigned i = 0; i < used && !attacking; ++i) {
      const ShipEntity* other = ships.Get(i);
      const AIShipComponent* ai = other ? other->Components<AIShipComponent>() : nullptr;
      attacking = ai && ai->GetAIMode() == AIShipComponent::AIMODE_ATTACK;
    }
  }
  // For example, when the last enemy in attack mode sinks, no AI is left in attack mode and
  // EndBattle runs.
  if (!attacking) EndBattle();
}

void BattleManager::StartBattle() {
  // Only sets the flag. Music and the camera are left unchanged here.
  if (!m_bBattleActive) m_bBattleActive = true;
}

void BattleManager::EndBattle() {
  // The camera message and the end of the battle music happen only when the flag goes from active
  // to inactive. A repeated call returns here.
  if (!m_bBattleActive) return;
  m_bBattleActive = false;
  if (VisBaseEntity_cl* camera = Vision::Game.SearchEntity("CameraEntity"))
    Vision::Game.SendMsg(camera, kCameraBattleEnded, 0, 0);
  MusicManager::GetInstance()->EndBattleMusic();
}

// EndBattle runs while the camera entity still exists, so it can receive the battle-ended message.
// Only after that are the camera, debris and mines removed and the scene sounds cleared;
// InitCamera later creates a new camera when none is found.
void BattleManager::ResetBattle() {
  RemoveEntitiesWithKey("Mine");
  EndBattle();
  RemoveEntitiesWithKey("Debris");
  RemoveEntitiesWithKey("Mine");
  RemoveEntitiesWithKey("CameraEntity");
  ResetSceneSounds();
}

// Ships friendly to nation 0 and ships hostile to it together cover every nation. Both calls
// append to out and leave its earlier entries in place; each callee returns early on a null out.
void BattleManager::GetShipsWithinRange(const VisVector_cl& position, float range,
                                        DynArray_cl<ShipEntity*>* out) const {
  GetFriendlyShipsWithinRange(position, range, out, 0);
  GetEnemyShipsWithinRange(position, range, out, 0);
}

// Appends, without clearing out, every live ship whose owner is not an enemy of nation. Unlike the
// range queries, sinking ships are included.
void BattleManager::GetFriendlyShips(DynArray_cl<ShipEntity*>& out, int nation) const {
  ForEachLiveShip([&](const Nation* owner, ShipEntity* ship) {
    if (!owner->IsEnemy(nation)) out.Insert(ship);
    return true;
  });
}

// Appends every live ship whose owner is an enemy of nation, sinking ones included.
void BattleManager::GetEnemyShips(DynArray_cl<ShipEntity*>& out, int nation) const {
  ForEachLiveShip([&](const Nation* owner, ShipEntity* ship) {
    if (owner->IsEnemy(nation)) out.Insert(ship);
    return true;
  });
}

// Filters a list the caller supplies, skipping null, removed and sinking ships. The bound is
// inclusive: with range 10, a ship at plane distance exactly 10 (squared 100) is taken.
void BattleManager::GetShipsWithinRangeFromArray(const VisVector_cl& position, float range,
                                                 DynArray_cl<ShipEntity*>* out,
                                                 const DynArray_cl<ShipEntity*>& ships) const {
  if (!out) return;
  // Squaring drops the sign of range, so -5 selects the same ships as 5.
  const float range2 = range * range;
  const unsigned used = ships.GetValidSize();
  for (unsigned i = 0; i < used; ++i) {
    ShipEntity* ship = ships.Get(i);
    if (!ship || ship->IsMarkedRemoved() || IsSinking(ship)) continue;
    if (PlaneDistanceSqr(ship->GetPosition(), position) <= range2) out->Insert(ship);
  }
}

namespace {
// The ships of one side within range that are not sinking, in list order; the
// distance is tested before the sinking flag, which is a component look-up.
void CollectWithinRange(const VisVector_cl& position, float range, DynArray_cl<ShipEntity*>* out, int nation,
                        bool enemies) {
  const float range2 = range * range;
  ForEachLiveShipOfSide(nation, enemies, [&](ShipEntity* ship) {
    // The && stops at the distance test, so the component look-up runs only for ships in range.
    // Ships are appended in nation order, then ship order.
    if (PlaneDistanceSqr(ship->GetPosition(), position) <= range2 && !IsSinking(ship)) out->Insert(ship);
    return true;
  });
}

// The same, then within the sector around direction.
void CollectInsideSector(const VisVector_cl& position, const VisVector_cl& direction, float range, float angle,
                         DynArray_cl<ShipEntity*>* out, int nation, bool enemies) {
  // A ship is inside when the angle between direction and the full vector to the ship is below
  // angle. The sector therefore spans angle on each side of direction. Range is measured in the
  // plane, but the bearing includes height.
  const float range2 = range * range;
  ForEachLiveShipOfSide(nation, enemies, [&](ShipEntity* ship) {
    const VisVector_cl& at = ship->GetPosition();
    if (PlaneDistanceSqr(at, position) <= range2 && !IsSinking(ship) &&
        VisMath_cl::AngleBetweenVectors(direction, at - position) < angle)
      out->Insert(ship);
    return true;
  });
}

// The closest ship of one side (nation filter < 0: any nation) nearer than best,
// never a sinking one; the first found of equally near ships stays.
void FindClosest(const VisVector_cl& position, int side, bool enemies, int nationFilter, ShipEntity*& closest,
                 float& best) {
  // side and enemies choose the nations; a nationFilter of 0 or more also keeps only ships of that
  // nation. best is read and updated, so a second call continues the same search. The strict <
  // keeps the first of equally near ships.
  ForEachLiveShipOfSide(side, enemies, [&](ShipEntity* ship) {
    if (nationFilter >= 0 && ship->GetNation() != nationFilter) return true;
    const float d2 = PlaneDistanceSqr(ship->GetPosition(), position);
    // Starting from 1.0e9, ships more than about 31623 units away in the plane are never chosen.
    if (d2 < best && !IsSinking(ship)) {
      best = d2;
      closest = ship;
    }
    return true;
  });
}
}  // namespace

void BattleManager::GetFriendlyShipsWithinRange(const VisVector_cl& position, float range,
                                                DynArray_cl<ShipEntity*>* out, int nation) const {
  // A null out collects nothing.
  if (!out) return;
  CollectWithinRange(position, range, out, nation, false);
}

void BattleManager::GetEnemyShipsWithinRange(const VisVector_cl& position, float range, DynArray_cl<ShipEntity*>* out,
                                             int nation) const {
  if (!out) return;
  CollectWithinRange(position, range, out, nation, true);
}

// Unlike the sector queries over nations, this one tests neither range nor sinking; only the
// bearing and the removed flag decide.
void BattleManager::GetShipsInsideSectorFromArray(const VisVector_cl& position, const VisVector_cl& direction,
                                                  float angle, DynArray_cl<ShipEntity*>* out,
                                                  const DynArray_cl<ShipEntity*>& ships) const {
  if (!out) return;
  const unsigned used = ships.GetValidSize();
  for (unsigned i = 0; i < used; ++i) {
    ShipEntity* ship = ships.Get(i);
    if (!ship || ship->IsMarkedRemoved()) continue;
    if (VisMath_cl::AngleBetweenVectors(direction, ship->GetPosition() - position) < angle) out->Insert(ship);
  }
}

void BattleManager::GetFriendlyShipsInsideSector(const VisVector_cl& position, const VisVector_cl& direction,
                                                 float range, float angle, DynArray_cl<ShipEntity*>* out,
                                                 int nation) const {
  if (!out) return;
  CollectInsideSector(position, direction, range, angle, out, nation, false);
}

void BattleManager::GetEnemyShipsInsideSector(const VisVector_cl& position, const VisVector_cl& direction, float range,
                                              float angle, DynArray_cl<ShipEntity*>* out, int nation) const {
  if (!out) return;
  CollectInsideSector(position, direction, range, angle, out, nation, true);
}

// The world's height already holds the terrain's origin; a sector whose heights
// are not in memory answers with the origin alone.
float BattleManager::GetTerrainHeight(const VisVector_cl& position, bool force) const {
  // With no terrain the height is 0.
  if (!Vision::World.HasTerrain()) return 0.0f;
  // force reads the world height even where the sector's flag is clear.
  if (force || (Vision::World.GetTerrainSectorFlags(position.x, position.y) & 1u) != 0)
    return Vision::World.GetHeightAtWorldPos(position.x, position.y);
  return Vision::World.GetTerrainOrigin().z;
}

// A null list gives null. Null, removed and sinking ships are skipped, and a nation of 0 or more
// keeps only that nation's ships. Ships farther than about 31623 plane units are never returned,
// and the first of equally near ships stays.
ShipEntity* BattleManager::GetClosestShipFromArray(const VisVector_cl& position, const DynArray_cl<ShipEntity*>* ships,
                                                   int nation) const {
  if (!ships) return nullptr;
  ShipEntity* closest = nullptr;
  float best = 1.0e9f;
  const unsigned used = ships->GetValidSize();
  for (unsigned i = 0; i < used; ++i) {
    ShipEntity* ship = ships->Get(i);
    if (!ship || ship->IsMarkedRemoved() || IsSinking(ship)) continue;
    if (nation >= 0 && ship->GetNation() != nation) continue;
    const float d2 = PlaneDistanceSqr(ship->GetPosition(), position);
    if (d2 < best) {
      best = d2;
      closest = ship;
    }
  }
  return closest;
}


// The result is a flag, 1 or 0, and the walk stops at the first hit. The test is strict: with
// range 10, a ship at exactly 10 gives 0. Sinking ships and every nation count.
int BattleManager::ShipsWithinRange(const VisVector_cl& position, float range) const {
  const float range2 = range * range;
  int found = 0;
  ForEachLiveShip([&](const Nation*, ShipEntity* ship) {
    if (PlaneDistanceSqr(ship->GetPosition(), position) < range2) found = 1;
    return found == 0;
  });
  return found;
}

namespace {
// A fresh component in place of any of its type (or, for a behaviour, of any
// behaviour: one camera behaviour at a time).
void ReplaceComponent(VisBaseEntity_cl* entity, const VType* type, IVObjectComponent* fresh) {
  while (IVObjectComponent* old = entity->GetComponentOfType(type)) old->DisposeObject();
  // Every older component of the type is disposed first; the loop asks again after each disposal,
  // so several old ones all go. The fresh component is initialized before it is attached.
  fresh->Initialize();
  entity->AddComponent(fresh);
}
}  // namespace

// Reuses an existing camera entity or creates one, tags it, places it, sets the field of view,
// installs fresh mode, behaviour and input components, and finally binds the sound listener and
// the engine camera to it.
void BattleManager::InitCamera() {
  VisBaseEntity_cl* camera = Vision::Game.SearchEntity(kCameraEntityKey);
  if (!camera) camera = Vision::Game.CreateEntity("CameraEntity_cl", VisVector_cl(0, 0, 0));
  if (!camera) return;
  camera->SetEntityKey(kCameraEntityKey);
  camera->SetPosition(30.0f, 0.0f, 400.0f);

  VisRenderContext_cl::GetMainRenderContext()->SetFOV(0.0f, kSeaCameraVerticalFov);

  ReplaceComponent(camera, CameraModeComponent::GetClassTypeId(), new CameraModeComponent());
  ReplaceComponent(camera, CameraBaseComponent_cl::GetClassTypeId(), new ShipBattleCameraComponent());
  // Attaching builds the input map and starts the per-frame input.
  ReplaceComponent(camera, CameraInputComponent::GetClassTypeId(), new CameraInputComponent());

  // The sound listener follows the engine camera. That camera is then attached to the entity at
  // zero offset, so it moves with the entity.
  VSoundManager::GlobalManager().SetListenerCamera(&Vision::Camera);
  Vision::Camera.AttachToEntity(camera, VisVector_cl(0, 0, 0));
}

// Does nothing unless the player is at sea and has a ship. The ship is moved, brought to a stop,
// and the sea camera's targets are shifted by the same amount.
void BattleManager::TeleportPlayerShip(const VisVector_cl& position) {
  GameManager* game = GameManager::GetInstance();
  if (!game->IsPlayerAtSea()) return;
  const Nation* own = game->GetPlayerNation();
  ShipEntity* ship = own ? own->GetPlayerShip() : nullptr;
  if (!ship) return;

  // The offset is taken before the move. For example, going from (100,0,0) to (130,40,0) gives
  // (30,40,0), which is later added to both camera targets.
  const VisVector_cl offset = position - ship->GetPosition();
  // The body moves the ship; the entity follows at once for this frame's readers.
  if (IVisPhysicsObject_cl* physics = ship->GetPhysicsObject()) physics->SetPosition(position);
  ship->SetPosition(position);
  // The no-sails message and the zero speeds together leave the ship standing at the new spot.
  Vision::Game.SendMsg(ship, VIS_MSG_USER_SHIP_NOSAILS);
  if (ShipMovementComponent* movement = ship->Components<ShipMovementComponent>()) {
    movement->SetSpeedWithCurrentSails(0.0f);
    movement->SetTurnSpeedWithCurrentSails(0.0f);
  }

  // The sea camera's target moves with the ship, so the camera does not sweep over.
  VisBaseEntity_cl* camera = Vision::Game.SearchEntity(kCameraEntityKey);
  CameraModeComponent* mode = camera ? camera->Components<CameraModeComponent>() : nullptr;
  CameraBaseComponent_cl* behaviour = mode ? mode->GetCurrentCameraMode() : nullptr;
  // Only the sea battle camera is adjusted; any other camera mode is left as it is.
  if (!behaviour || !behaviour->IsOfType(ShipBattleCameraComponent::GetClassTypeId())) return;
  ShipBattleCameraComponent* sea = static_cast<ShipBattleCameraComponent*>(behaviour);
  VisVector_cl target = sea->GetTargetPosition() + offset;
  // w is set to 1 so that the sum stays a position.
  target.w = 1.0f;
  sea->SetTargetPosition(target);
  sea->SetStarted(true);
  // The previous forced target shifts by the same offset, so its difference from the target is
  // unchanged.
  sea->SetForceCameraPrevTargetPosition(sea->GetForceCameraPrevTargetPosition() + offset);
}

// ---------------------------------------------------------------------------
// Scene loading, scene script and the remaining queries.

namespace {
// The one script that SetSceneScript loads for every sea scene.
const char kSceneScriptFile[] = "scripts\\Battle1.lua";
// A saved block carries the scene script from version 2 and the battle flag from version 3. Each
// field is read only when the block has it.
const int kBlockVersion = 3;

// Null when there is no script manager or no scene script.
IVScriptInstance* CurrentSceneScript() {
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  return scripts ? scripts->GetSceneScript() : nullptr;
}

// A missing script or function is skipped. The function is called with an empty argument string.
void CallSceneScript(const char* function) {
  IVScriptInstance* script = CurrentSceneScript();
  if (script && script->HasFunction(function)) script->ExecuteFunctionArg(function, "");
}

// Returns the ship's AI only while it is in attack mode, otherwise null.
const AIShipComponent* AttackingAI(const ShipEntity* ship) {
  const AIShipComponent* ai = ship->Components<AIShipComponent>();
  return ai && ai->GetAIMode() == AIShipComponent::AIMODE_ATTACK ? ai : nullptr;
}
}  // namespace

// Unloads the previous world, loads the scene, loads the scene's navigation map, and only then
// sets the scene script, so the script's Init runs with the new scene in place. A null scene is
// logged as an empty name.
void BattleManager::InitWorld(int scriptArg, const char* scene) {
  Vision::Error.SystemMessage("BattleManager::InitWorld() Unload previous");
  Vision::LoadWorld(nullptr);
  Vision::Error.SystemMessage("BattleManager::InitWorld() Load Scene %s", scene ? scene : "");
  VisMainApp::GetInstance()->LoadScene(scene);
  Vision::Error.SystemMessage("BattleManager::InitWorld() Scene loaded");

  Navigation* navigation = GameManager::HasInstance() ? GameManager::GetInstance()->GetNavigation() : nullptr;
  if (navigation) navigation->LoadSceneMap(scene);

  SetSceneScript(scriptArg);
  Vision::Error.SystemMessage("BattleManager::InitWorld() DONE");
}

// Runs the scene script's PostInit, if it has one.
void BattleManager::PostInit() { CallSceneScript("PostInit"); }

// Every sea scene runs the same battle script; the argument is kept for callers
// that name a scene kind.
void BattleManager::SetSceneScript(int /*scriptArg*/) {
  // The outgoing script gets its DeInit before it is replaced.
  CallSceneScript("DeInit");
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  if (!scripts) return;
  VSmartPtr<IVScriptInstance> script = scripts->CreateScriptInstanceFromFile(kSceneScriptFile);
  scripts->SetSceneScript(script);
  // Init runs only when an instance was created from the file.
  if (script) CallSceneScript("Init");
}

IVScriptInstance* BattleManager::GetSceneScript() const { return CurrentSceneScript(); }

// Only ships whose AI is attacking the player's own ship are changed. Each loses its target and
// its target nation and goes idle, and its path component is then updated to match. Ships
// attacking anyone else are untouched.
void BattleManager::StopAttackingPlayer() {
  if (!GameManager::HasInstance()) return;
  const Nation* own = GameManager::GetInstance()->GetPlayerNation();
  ShipEntity* player = own ? own->GetPlayerShip() : nullptr;
  if (!player) return;
  ForEachLiveShip([&](const Nation*, ShipEntity* ship) {
    AIShipComponent* ai = ship->Components<AIShipComponent>();
    if (!ai || ai->GetAIMode() != AIShipComponent::AIMODE_ATTACK || ai->GetTargetShip() != player) return true;
    ai->SetTargetShip(nullptr);
    ai->SetAIMode(AIShipComponent::AIMODE_IDLE);
    ai->SetAttackTargetNation(-1);
    if (ShipPathComponent* path = ship->Components<ShipPathComponent>()) path->UpdateOwner();
    return true;
  });
}

// Saving writes the block header, the scene script instance and the flag. Loading reads into
// locals and applies them only after the block ends successfully.
bool BattleManager::SerializeX(VArchive& ar) {
  VScriptResourceManager* scripts = Vision::GetScriptManager();
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kBlockVersion);
    scripts->WriteScriptInstance(ar, CurrentSceneScript());
    ar << m_bBattleActive;
    SaveGameManagerProto::EndBlock(ar);
    return true;
  }
  SavedBlockReader block(ar, "BattleManager", kBlockVersion);
  if (!block.IsOpen()) return false;
  VSmartPtr<IVScriptInstance> script;
  // Starts from the current value. For example, a version-2 block has no flag, so the battle state
  // stays as it was.
  bool active = m_bBattleActive;
  if (block.Has(2)) {
    script = scripts->ReadScriptInstance(ar, nullptr);
    if (!ar.IsOK()) return block.Fail("the scene script");
  }
  if (block.Has(3)) ar >> active;
  // A failed block keeps the running scene script; the one read is dropped.
  if (!block.End()) return false;
  if (block.Has(2)) scripts->SetSceneScript(script);
  m_bBattleActive = active;
  return true;
}

// Appends ships outside nation whose AI is in attack mode and aims at nation, either by target
// nation or by a target ship of that nation. Ships are filtered by their owner's id, and sinking
// ships are included.
void BattleManager::GetHostileShips(DynArray_cl<ShipEntity*>& out, int nation) const {
  ForEachLiveShip([&](const Nation* owner, ShipEntity* ship) {
    if (owner->GetNationId() == nation) return true;
    const AIShipComponent* ai = AttackingAI(ship);
    if (!ai) return true;
    const ShipEntity* target = ai->GetTargetShip();
    if (ai->GetAttackTargetNation() == nation || (target && target->GetNation() == nation)) out.Insert(ship);
    return true;
  });
}

ShipEntity* BattleManager::GetClosestFriendlyShip(const VisVector_cl& position, int nation) const {
  ShipEntity* closest = nullptr;
  float best = 1.0e9f;
  FindClosest(position, nation, false, -1, closest, best);
  return closest;
}

ShipEntity* BattleManager::GetClosestEnemyShip(const VisVector_cl& position, int nation) const {
  ShipEntity* closest = nullptr;
  float best = 1.0e9f;
  FindClosest(position, nation, true, -1, closest, best);
  return closest;
}

// Builds the hostile list first, then takes the nearest non-sinking ship from it.
ShipEntity* BattleManager::GetClosestHostileShip(const VisVector_cl& position, int nation) const {
  DynArray_cl<ShipEntity*> ships(0, nullptr);
  GetHostileShips(ships, nation);
  return GetClosestShipFromArray(position, &ships, -1);
}

// Friendly and enemy ships of nation 0 together are every ship.
ShipEntity* BattleManager::GetClosestShip(const VisVector_cl& position, int nation) const {
  ShipEntity* closest = nullptr;
  float best = 1.0e9f;
  // best carries over to the second call, so an enemy-side ship replaces the friendly-side result
  // only when it is strictly nearer.
  FindClosest(position, 0, false, nation, closest, best);
  FindClosest(position, 0, true, nation, closest, best);
  return closest;
}

// The closest ship is nearer than range exactly when some ship it could be is:
// the one nearest by squared distance is then no farther.
bool BattleManager::HasClosestShipNearerThan(const VisVector_cl& position, int nation, float range) const {
  bool found = false;
  for (bool enemies : {false, true}) {
    // The walk stops as soon as a near ship sets found. That makes walked false and the function
    // returns true.
    const bool walked = ForEachLiveShipOfSide(0, enemies, [&](ShipEntity* ship) {
      if (nation >= 0 && ship->GetNation() != nation) return true;
      const VisVector_cl& at = ship->GetPosition();
      // As FindClosest takes a ship, and as the caller measures the one it names.
      found = PlaneDistanceSqr(at, position) < 1.0e9f && at.GetDistance2D(position) < range && !IsSinking(ship);
      return !found;
    });
    if (!walked) return true;
  }
  // Reached only when both walks ran to their end, so no visit set found, and the result is false.
  return found;
}

// The index counts null and removed slots in the ship's nation list, and the first match wins. A
// ship in no list, or a null ship, gives -1.
int BattleManager::GetIndexInGroup(ShipEntity* ship) const {
  if (!ship || !GameManager::HasInstance()) return -1;
  const GameManager* game = GameManager::GetInstance();
  for (unsigned n = 0, nations = game->GetNationCount(); n < nations; ++n) {
    const Nation* nation = game->GetNation(n);
    if (!nation) continue;
    const DynArray_cl<ShipEntity*>& ships = nation->GetShips();
    for (unsigned i = 0, used = ships.GetValidSize(); i < used; ++i)
      if (ships.Get(i) == ship) return (int)i;
  }
  return -1;
}

// Averages the positions of every non-null ship, removed and sinking ones included. For example,
// ships at (0,0,0) and (10,20,0) give (5,10,0). An empty or null list gives the origin, with w set
// to 1 either way.
VisVector_cl BattleManager::CalculateCenter(const DynArray_cl<ShipEntity*>* ships) const {
  VisVector_cl sum(0, 0, 0);
  int count = 0;
  if (ships) {
    for (unsigned i = 0, used = ships->GetValidSize(); i < used; ++i) {
      const ShipEntity* ship = ships->Get(i);
      if (!ship) continue;
      sum = sum + ship->GetPosition();
      ++count;
    }
  }
  if (count == 0) return VisVector_cl(0, 0, 0, 1);
  const float scale = 1.0f / (float)count;
  return VisVector_cl(sum.x * scale, sum.y * scale, sum.z * scale, 1.0f);
}

// Includes sinking ships, because GetFriendlyShips includes them.
VisVector_cl BattleManager::CalculateFriendlyCenter(int nation) const {
  DynArray_cl<ShipEntity*> ships(0, nullptr);
  GetFriendlyShips(ships, nation);
  return CalculateCenter(&ships);
}

VisVector_cl BattleManager::CalculateEnemyCenter(int nation) const {
  DynArray_cl<ShipEntity*> ships(0, nullptr);
  GetEnemyShips(ships, nation);
  return CalculateCenter(&ships);
}

bool BattleManager::AnyEnemiesInRange(const VisVector_cl& position, float range, int nation) const {
  return AnyEnemyInRange(position, range, nation, false);
}

bool BattleManager::AnyHostileEnemiesInRange(const VisVector_cl& position, float range, int nation) const {
  return AnyEnemyInRange(position, range, nation, true);
}

// Looks at ships within range, inclusively, that belong to nations hostile to nation. Ships whose
// own nation equals nation are skipped, as are sinking ones. The player's entity counts without
// any AI check. Any other ship needs an AI, and in attack mode when attackingOnly is set. The walk
// stops at the first hit.
bool BattleManager::AnyEnemyInRange(const VisVector_cl& position, float range, int nation, bool attackingOnly) const {
  VisBaseEntity_cl* player = GameManager::HasInstance() ? GameManager::GetInstance()->GetPlayerEntity() : nullptr;
  const float range2 = range * range;
  bool found = false;
  ForEachLiveShipOfSide(nation, true, [&](ShipEntity* ship) {
    if (ship->GetNation() == nation || !(PlaneDistanceSqr(ship->GetPosition(), position) <= range2) || IsSinking(ship))
      return true;
    if (ship == player) {
      found = true;
    } else {
      const AIShipComponent* ai = ship->Components<AIShipComponent>();
      found = ai && (!attackingOnly || ai->GetAIMode() == AIShipComponent::AIMODE_ATTACK);
    }
    return !found;
  });
  return found;
}

// Nation 0's friendly and enemy sides together cover every ship, as in GetShipsWithinRange.
void BattleManager::GetShipsInsideSector(const VisVector_cl& position, const VisVector_cl& direction, float range,
                                         float angle, DynArray_cl<ShipEntity*>* out) const {
  if (!out) return;
  GetFriendlyShipsInsideSector(position, direction, range, angle, out, 0);
  GetEnemyShipsInsideSector(position, direction, range, angle, out, 0);
}

namespace {
// CollectInsideSector for two directions at once: each ship's range and sinking
// tests are made once, its bearing against each direction as the single query does.
void CollectInsideTwoSectors(const VisVector_cl& position, const VisVector_cl& dirA, const VisVector_cl& dirB,
                             float range, float angle, DynArray_cl<ShipEntity*>* outA, DynArray_cl<ShipEntity*>* outB,
                             int nation, bool enemies) {
  const float range2 = range * range;
  ForEachLiveShipOfSide(nation, enemies, [&](ShipEntity* ship) {
    const VisVector_cl& at = ship->GetPosition();
    if (!(PlaneDistanceSqr(at, position) <= range2) || IsSinking(ship)) return true;
    const VisVector_cl toward = at - position;
    if (VisMath_cl::AngleBetweenVectors(dirA, toward) < angle) outA->Insert(ship);
    if (VisMath_cl::AngleBetweenVectors(dirB, toward) < angle) outB->Insert(ship);
    return true;
  });
}
}  // namespace

// sides is a bit mask. With both bits set, friendly ships are appended before enemy ones; with
// neither set, nothing is collected. A ship inside both sectors lands in both outA and outB.
void BattleManager::GetShipsInsideTwoSectors(const VisVector_cl& position, const VisVector_cl& dirA,
                                             const VisVector_cl& dirB, float range, float angle,
                                             DynArray_cl<ShipEntity*>* outA, DynArray_cl<ShipEntity*>* outB,
                                             int nation, int sides) const {
  if (!outA || !outB) return;
  if (sides & SECTOR_FRIENDLY) CollectInsideTwoSectors(position, dirA, dirB, range, angle, outA, outB, nation, false);
  if (sides & SECTOR_ENEMY) CollectInsideTwoSectors(position, dirA, dirB, range, angle, outA, outB, nation, true);
}

// Appends mines found by their entity key whose plane distance is within range, inclusively. Mines
// marked for removal are skipped.
void BattleManager::GetMinesWithinRange(const VisVector_cl& position, float range,
                                        DynArray_cl<VisBaseEntity_cl*>* out) const {
  if (!out) return;
  const float range2 = range * range;
  VisEntityCollection_cl mines;
  Vision::Game.SearchEntity("Mine", mines);
  for (VisBaseEntity_cl* mine : mines)
    if (mine && !mine->IsMarkedRemoved() && PlaneDistanceSqr(mine->GetPosition(), position) <= range2)
      out->Insert(mine);
}
