// The floating body, the blast's ships and the saved fuse of the dropped weapons.
#include "entities/DroppedWeaponEntity.h"

#include "entities/MsgPosOri.h"
#include "entities/ShipEntity.h"
#include "Managers/BattleManager.h"
#include "Managers/SaveGameManager.h"
#include "util/ValueRanges.h"

#include "engine/base/VArchive.h"
#include "engine/core/VisParticleGroupManager.h"
#include "engine/physics/vPhysXRigidBody.h"

namespace {

// Written as the fuse block's version and handed to the reader; the load takes the three fields
// only when block.Has(2) holds.
const char kFuseVersion = 2;
const float kBodyMass = 100.0f;
const int kMsgMineHit = 20;

}  // namespace

// The body is set up before it is offered to the entity and disposed again if the entity refuses
// it; the collision mask and contact report are cleared only once it is attached.
vPhysXRigidBody* DroppedWeaponEntity::AddFloatingBody(VisBaseEntity_cl* entity) {
  auto* body = new vPhysXRigidBody();
  body->Initialize();
  body->SetMass(kBodyMass);
  body->SetShapeType(VPHYSX_SHAPETYPE_CONVEX);
  if (!entity->AddComponent(body)) {
    body->DisposeObject();
    return nullptr;
  }
  body->SetCollisionBitmask(0);
  body->SetContactReport(0);
  return body;
}

// Both queries fill one array, friendly ships first; null entries are dropped when it is copied
// into the vector.
std::vector<ShipEntity*> DroppedWeaponEntity::ShipsInBlast(const VisVector_cl& position, float range) {
  BattleManager* battle = BattleManager::GetInstance();
  DynArray_cl<ShipEntity*> found(0, nullptr);
  battle->GetFriendlyShipsWithinRange(position, range, &found, 0);
  battle->GetEnemyShipsWithinRange(position, range, &found, 0);
  std::vector<ShipEntity*> ships;
  for (unsigned i = 0; i < found.GetValidSize(); ++i)
    if (found[i]) ships.push_back(found[i]);
  return ships;
}

void DroppedWeaponEntity::SpawnEffect(const char* file, const VisVector_cl& position) {
  if (VisParticleEffectFile_cl* effect = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(file))
    effect->CreateParticleEffectInstance(position, VisVector_cl(0, 0, 0));
}

void DroppedWeaponEntity::Init() {
  VisBaseEntity_cl::InitFunction();
  AddFloatingBody(this);
}

void DroppedWeaponEntity::Throw(const VisVector_cl&, const VisVector_cl& spin) {
  if (vPhysXRigidBody* body = Components<vPhysXRigidBody>())
    body->SetAngularVelocity(VisVector_cl(spin.x, spin.y, spin.z));
}

void DroppedWeaponEntity::FloatUp(float depth) {
  vPhysXRigidBody* body = Components<vPhysXRigidBody>();
  if (!body) return;
  if (GetPosition().z < depth) {
    // The whole velocity is replaced on each call while below the depth, so any sideways motion
    // stops and it rises straight up at 1.5 a second.
    body->SetVelocity(VisVector_cl(0.0f, 0.0f, RISE_SPEED));
  } else {
    body->DisposeObject();
    SpawnEffect("Particles\\debris_splash_01.xml", GetPosition());
  }
}

void DroppedWeaponEntity::HitShips(const std::vector<ShipEntity*>& ships) {
  for (ShipEntity* ship : ships) {
    MsgPosOri hit;
    hit.position = GetPosition();
    hit.orientation = GetOrientation();
    hit.direction = GetDirection();
    hit.entity = this;
    // The record is a local rebuilt for each ship and valid only during that ship's call.
    ship->MessageFunction(kMsgMineHit, reinterpret_cast<INT_PTR>(&hit), 0);
  }
}

void DroppedWeaponEntity::Serialize(VArchive& ar) {
  ProjectileEntity::Serialize(ar);
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kFuseVersion);
    ar << m_bExploded << m_fExplosionTimer << m_fRange;
    SaveGameManagerProto::EndBlock(ar);
    return;
  }
  if (!ar.IsOK()) return;
  // Loaded values go into locals first, so a short or broken block leaves exploded, timer and
  // range as they were.
  SavedBlockReader block(ar, GetClassTypeName(), kFuseVersion);
  if (!block.IsOpen()) return;
  bool exploded = false;
  float timer = 0.0f, range = 0.0f;
  if (block.Has(2)) ar >> exploded >> timer >> range;
  if (!block.End() || !block.Has(2)) return;
  m_bExploded = exploded;
  // Only the timer goes through the saved-value range check; the range is taken as read.
  m_fExplosionTimer = ValueRanges::Saved(timer, ValueRanges::kTimer, GetClassTypeName(), "fuse timer");
  m_fRange = range;
}
