// One cannon's cycle: ignition, a ragged fuse, the shot, the reload, and the state
// reports the ship hears through its cannon entity.
#include "components/CannonComponent.h"

#include "components/AIShipComponent.h"
#include "components/CannonBallComponent.h"
#include "core/ComponentMessages.h"
#include "entities/CannonEntity.h"
#include "entities/ProjectileEntity.h"
#include "entities/ShipEntity.h"
#include "entities/ShipStats.h"
#include "Managers/AchievementManager.h"
#include "Managers/ArtifactManager.h"
#include "Managers/BattleManager.h"
#include "Managers/PauseManager.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SoundManager.h"
#include "util/ComponentSetup.h"
#include "util/MathTools.h"

#include "engine/base/DynArray.h"
#include "engine/base/VArchive.h"
#include "engine/base/VarTable.h"
#include "engine/base/VisError.h"
#include "engine/base/VisTimer.h"
#include "engine/core/VisCallbacks.h"
#include "engine/core/VisGame.h"

#include <algorithm>

namespace {

// Version of the save block; only version 2 carries the auto-fire flag.
const char kCannonVersion = 2;
// A rocket ignition queues this many shots, spaced by kVolleyGap instead of a reload.
const int kRocketVolley = 4;
// Reload lasts kMinReload plus kReloadSpread times a random draw, times the ship's reload factor:
// a draw of 0.5 at factor 1 gives 3 + 2·0.5 = 4 seconds.
const float kMinReload = 3.0f;
const float kReloadSpread = 2.0f;
// Between volley shots Reload waits (1 + draw)·kVolleyGap: a draw of 0.5 gives 0.1125 seconds.
const float kVolleyGap = 0.075f;
// Chance per idle frame that an auto-firing cannon tries a shot; enemies must then lie within
// kAutoFireRange and kAimAngle of the mount's direction.
const float kAutoFireChance = 0.1f;
const float kAutoFireRange = 100.0f;
const float kAimAngle = 25.0f;
// Range of the sector searched for the ball's homing target, with the same kAimAngle.
const float kTargetRange = 500.0f;
// Pitch given to a ball: broadside shots use kBroadsidePitch, auto-fired ones kAutoFirePitch.
const float kBroadsidePitch = -15.0f;
const float kAutoFirePitch = 2.0f;
// The muzzle's height is never set below this value.
const float kMinMuzzleHeight = 0.01f;
// Special weapons leave from ten times the mount's offset.
const float kSpecialMuzzleScale = 10.0f;
// Mines drop this far behind a ship with no valid bounding box; with one, at the box's maximum x
// times the ship's x scale plus kMineDropMargin; the drop point sits kMineDropDepth lower.
const float kMineDropDistance = 12.0f;
const float kMineDropMargin = 2.0f;
const float kMineDropDepth = 3.0f;
// Each axis of a dropped weapon's spin is drawn between minus and plus this value.
const float kMineSpin = 1.5f;
// While this artifact is active on the player's ship its effect shortens reloads: an effect of
// 0.25 turns 4 seconds into 3.
const int kArtifactFigurehead = 14;
const int kAchievementHumanCannonBall = 20;

// The record message 59 points to: the cannon's position and orientation, from
// which the ship's effects place the muzzle flash.
struct FiredRecord {
  // Both arrays copy x, y, z and w of the mount's position and orientation vectors.
  float position[4];
  float orientation[4];
};

// The class each special weapon needs: an entity class for the dropped ones, a
// projectile component class for the fired ones; null for a type that is no
// special weapon.
const char* SpecialWeaponClass(ProjectileType type) {
  // Mines and bubble mines name entity classes that DropSpecial creates directly; the other types
  // name components that ShootSpecial adds to a new ProjectileEntity, harpoon and slowing barrel
  // sharing one class.
  switch (type) {
    case PROJECTILE_MINE: return "MineEntity";
    case PROJECTILE_BUBBLEMINE: return "FartBombEntity";
    case PROJECTILE_MIRV: return "MirvComponent";
    case PROJECTILE_HARPOON:
    case PROJECTILE_SLOWINGBARREL: return "HarpoonComponent";
    case PROJECTILE_ROCKET: return "RocketComponent";
    case PROJECTILE_MORTAR: return "MortarComponent";
    case PROJECTILE_HUMANCANNONBALL: return "HumanCannonBallComponent";
    default: return nullptr;
  }
}

}  // namespace

V_IMPLEMENT_DYNCREATE_VARS(CannonComponent, BaseComponent, &CannonComponent::BuildVarList)

void CannonComponent::BuildVarList(VARTABLE& t) {
  // Exposes m_bAutoFire to the editor as "Autofire", off by default; Serialize also saves it.
  V_DEFINE_VAR(t, CannonComponent, m_bAutoFire, VULPTYPE_BOOL, "Autofire", "FALSE", nullptr);
}

CannonComponent::CannonComponent() = default;

CannonComponent::~CannonComponent() { Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this); }

int CannonComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& reason) {
  if (!BaseComponent::CanAttachToObject(object, reason)) return 0;
  if (!object->IsOfType(CannonEntity::GetClassTypeId())) {
    reason = "Component can only be added to instances of CannonEntity or derived classes.";
    return 0;
  }
  return 1;
}

// A special cannon leaving its mount (the engine detaches a component before it
// deletes it) leaves a ship that stays without one.
void CannonComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  // The mount and ship are read before the base SetOwner, since both are reached through the owner
  // a null owner clears. The ship's special cannon is cleared only if it is this component and the
  // mount is a live special cannon.
  CannonEntity* mount = GetMount();
  if (!owner && mount) {
    ShipEntity* ship = GetShip();
    if (!mount->IsMarkedRemoved() && mount->IsSpecialCannon() && ship && ship->GetSpecialCannon() == this)
      ship->SetSpecialCannon(nullptr);
  }
  BaseComponent::SetOwner(owner);
  if (owner)
    Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this);
  else
    Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
}

void CannonComponent::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vision::Callbacks.OnUpdateSceneBegin) Update();
}

CannonEntity* CannonComponent::GetMount() const {
  VisTypedEngineObject_cl* owner = GetOwner();
  return owner && owner->IsOfType(CannonEntity::GetClassTypeId()) ? static_cast<CannonEntity*>(owner) : nullptr;
}

ShipEntity* CannonComponent::GetShip() const {
  const VisTypedEngineObject_cl* owner = GetOwner();
  if (!owner || !owner->IsOfType(VisObject3D_cl::GetClassTypeId())) return nullptr;
  VisObject3D_cl* parent = static_cast<const VisObject3D_cl*>(owner)->GetParent();
  return parent && parent->IsOfType(ShipEntity::GetClassTypeId()) ? static_cast<ShipEntity*>(parent) : nullptr;
}

// Left and right ignitions are taken only by cannons of that group, which then ignite with
// CANNON_GROUP_ALL so Ignite's own group test passes; p1 carries the projectile type. Special
// firing and charging reach only the special group, and a sinking ship turns auto-fire off.
void CannonComponent::MessageFunction(int id, INT_PTR p1, INT_PTR) {
  switch (id) {
    case VIS_MSG_USER_CANNON_IGNITE_LEFT:
      if (m_eCannonGroup == CANNON_GROUP_LEFT) Ignite(CANNON_GROUP_ALL, (ProjectileType)p1);
      break;
    case VIS_MSG_USER_CANNON_IGNITE_RIGHT:
      if (m_eCannonGroup == CANNON_GROUP_RIGHT) Ignite(CANNON_GROUP_ALL, (ProjectileType)p1);
      break;
    case VIS_MSG_USER_CANNON_IGNITE:
      Ignite(CANNON_GROUP_ALL, (ProjectileType)p1);
      break;
    case VIS_MSG_USER_CANNON_FIRE_SPECIAL:
      Ignite(CANNON_GROUP_SPECIAL, (ProjectileType)p1);
      break;
    case VIS_MSG_USER_CANNON_CHARGE_SPECIAL:
      if (m_eCannonGroup == CANNON_GROUP_SPECIAL) Charge();
      break;
    case VIS_MSG_USER_SHIP_SINK:
      m_bAutoFire = 0;
      break;
    default:
      break;
  }
}

// Charges only while idle, neither reloading nor holding queued shots, adding CHARGE_PER_SECOND
// per second of frame time up to MAX_SPECIAL_POWER once per call, so the charge message must keep
// arriving each frame.
void CannonComponent::Charge() {
  if (m_fReloadDelay > 0.0f || m_iShotsLeft > 0) return;
  m_fSpecialPower = std::min(m_fSpecialPower + Vision::Timer.GetTimeDifference() * CHARGE_PER_SECOND, MAX_SPECIAL_POWER);
}

// Refused while reloading or while shots are queued, so repeated orders during a fuse do nothing.
// It queues the shots, reports the firing state to the mount with this component and the type, and
// draws a fuse as a random share of MAX_FUSE.
void CannonComponent::Ignite(CannonGroup group, ProjectileType type) {
  if (group != CANNON_GROUP_ALL && group != m_eCannonGroup) return;
  if (m_fReloadDelay > 0.0f || m_iShotsLeft >= 1) return;
  m_eLoadedType = type;
  m_iShotsLeft = type == PROJECTILE_ROCKET ? kRocketVolley : 1;
  if (VisTypedEngineObject_cl* owner = GetOwner())
    owner->MessageFunction(VIS_MSG_USER_CANNON_STATE_FIRING, reinterpret_cast<INT_PTR>(this), (INT_PTR)type);
  m_fFireDelay = MathTools::RandomFloat() * MAX_FUSE;
  m_fReloadDelay = 0.0f;
  m_fReloadDelayMax = 0.0f;
}

// Loading only charges; the type is ignored.
void CannonComponent::Load(CannonGroup group, ProjectileType) {
  if (group != CANNON_GROUP_ALL && group != m_eCannonGroup) return;
  Charge();
}

void CannonComponent::Update() {
  CannonEntity* owner = GetMount();
  if (!owner || PauseManager::GetInstance()->IsAnyPaused()) return;
  const float dt = Vision::Timer.GetTimeDifference();
  ShipEntity* ship = GetShip();
  // Refreshed every frame so the next Reload uses the ship's current stats.
  if (ship && ship->GetStats()) m_fReloadFactor = ship->GetStats()->GetReloadFactor();

  // While reloading nothing else happens; when the countdown crosses zero the mount hears the
  // ready state and both reload values reset.
  if (m_fReloadDelay > 0.0f) {
    m_fReloadDelay -= dt;
    if (m_fReloadDelay <= 0.0f) {
      owner->MessageFunction(VIS_MSG_USER_CANNON_STATE_READY, reinterpret_cast<INT_PTR>(this), 0);
      m_fReloadDelay = 0.0f;
      m_fReloadDelayMax = 0.0f;
    }
    return;
  }
  // A shot waits for its fuse; a fuse drawn as 0 has burnt down already and fires
  // now, or the cannon would hold its shot and refuse every later order.
  if (m_fFireDelay > 0.0f || m_iShotsLeft > 0) {
    m_fFireDelay -= dt;
    if (m_fFireDelay <= 0.0f) Fire(CANNON_GROUP_ALL);
    return;
  }
  // Idle: the chance is drawn every frame, auto-firing or not.
  if (MathTools::RandomFloat() >= kAutoFireChance || !m_bAutoFire) return;
  // An auto-firing special cannon fires without looking for enemies.
  if (m_eCannonGroup == CANNON_GROUP_SPECIAL) {
    Fire(CANNON_GROUP_ALL);
    return;
  }
  // A ship whose AI component is in any mode but attack holds fire; a ship without that component
  // still auto-fires.
  if (ship) {
    const AIShipComponent* ai = ship->Components<AIShipComponent>();
    if (ai && ai->GetAIMode() != AIShipComponent::AIMODE_ATTACK) return;
  }
  DynArray_cl<ShipEntity*> enemies(0, nullptr);
  BattleManager::GetInstance()->GetEnemyShipsInsideSector(owner->GetPosition(), owner->GetDirection(), kAutoFireRange,
                                                          kAimAngle, &enemies, ship ? ship->GetNation() : 0);
  // No target is chosen here; Fire picks its own from the longer kTargetRange sector.
  if (enemies.GetValidSize() > 0) Fire(CANNON_GROUP_ALL);
}

void CannonComponent::Fire(CannonGroup group) {
  if (group != CANNON_GROUP_ALL && group != m_eCannonGroup) return;
  // With no queued shot only an auto-firing cannon may fire, which is how auto-fire shoots without
  // an ignition; the count never drops below zero.
  if (m_iShotsLeft <= 0 && !m_bAutoFire) return;
  m_iShotsLeft = std::max(m_iShotsLeft - 1, 0);
  if (m_eCannonGroup == CANNON_GROUP_SPECIAL) {
    FireSpecial();
    return;
  }
  CannonEntity* owner = GetMount();
  if (!owner) return;

  const VisVector_cl ownerPos = owner->GetPosition();
  const VisVector_cl ownerOri = owner->GetOrientation();
  FiredRecord fired = {{ownerPos.x, ownerPos.y, ownerPos.z, ownerPos.w}, {ownerOri.x, ownerOri.y, ownerOri.z, ownerOri.w}};
  // The record lives on this stack frame, so receivers can use it only during the message.
  owner->MessageFunction(VIS_MSG_USER_CANNON_FIRED, reinterpret_cast<INT_PTR>(&fired), 0);

  // The muzzle is the mount's offset rotated by its matrix and added to its position.
  VisVector_cl muzzle = ownerPos + owner->GetRotationMatrix() * owner->GetOffset();
  muzzle.z = std::max(muzzle.z, kMinMuzzleHeight);
  VisBaseEntity_cl* created = Vision::Game.CreateEntity("ProjectileEntity", muzzle);
  ProjectileEntity* projectile =
      created && created->IsOfType(ProjectileEntity::GetClassTypeId()) ? static_cast<ProjectileEntity*>(created) : nullptr;
  if (projectile) {
    VisObject3D_cl* parent = owner->GetParent();
    projectile->SetSave(true);
    // The ball takes the nation of the entity the mount hangs on, and that nation decides which
    // ships count as enemies when the target is chosen.
    if (parent && parent->IsOfType(BaseEntity::GetClassTypeId()))
      projectile->SetNation(static_cast<BaseEntity*>(parent)->GetNation());
    // Yaw and roll come from the mount; the pitch is fixed by whether the cannon auto-fires.
    projectile->SetOrientation(ownerOri.x, m_bAutoFire ? kAutoFirePitch : kBroadsidePitch, ownerOri.z);

    DynArray_cl<ShipEntity*> enemies(0, nullptr);
    BattleManager* battle = BattleManager::GetInstance();
    battle->GetEnemyShipsInsideSector(muzzle, projectile->GetDirection(), kTargetRange, kAimAngle, &enemies,
                                      projectile->GetNation());
    // The target is the enemy ship closest to the muzzle inside the kTargetRange, kAimAngle sector
    // along the ball's direction; the ball homes on it.
    projectile->SetTarget(battle->GetClosestShipFromArray(muzzle, &enemies, -1));

    projectile->SetMeshFilename("models\\props\\cannon_ball\\cannon_ball.MODEL");
    projectile->SetTrail("particles\\cannon_trail.xml");
    projectile->SetScaling(1.0f);
    // The shooter is set and Fire called only once the ball component exists and after the target
    // is set, since the ball's Fire scales its speed by the shooter-to-target distance and its
    // Update removes a ball with no shooter.
    if (CannonBallComponent* ball = ComponentSetup::AddNew<CannonBallComponent>(projectile)) {
      if (parent && parent->IsOfType(VisBaseEntity_cl::GetClassTypeId()))
        projectile->SetShooter(static_cast<VisBaseEntity_cl*>(parent));
      ball->Fire();
    }
  }
  // Chain shot fires without the cannon sound.
  if (m_eLoadedType != PROJECTILE_CHAIN)
    SoundManager::GetInstance()->PlaySFXSound(SOUND_SFX_SHOOT_CANNON, MathTools::RandomFloat(0.85f, 1.0f), ownerPos,
                                              100.0f, 400.0f, false);
  // Reload runs even when no projectile could be created.
  Reload(CANNON_GROUP_ALL);
}

void CannonComponent::FireSpecial() {
  CannonEntity* owner = GetMount();
  if (!owner) return;
  ShipEntity* ship = GetShip();
  const ProjectileType type = m_eLoadedType;
  // A projectile without its weapon would lie still in the world and in the saves,
  // so a weapon whose class is not built launches nothing.
  const char* className = SpecialWeaponClass(type);
  // The class is looked up by name and must be creatable; a type with no class at all launches
  // nothing but still reloads.
  const VType* weaponType = className ? VType::FindType(className) : nullptr;
  if (className && (!weaponType || !weaponType->CanCreate())) {
    // Each type owns one bit of the mask, so the warning appears once per type; types above 31
    // share bits with lower ones.
    const unsigned bit = 1u << ((unsigned)type & 31u);
    if (!(m_iMissingWeaponsReported & bit)) {
      m_iMissingWeaponsReported |= bit;
      Vision::Error.Warning("CannonComponent: special weapon %d needs the class %s, which does not exist; nothing is fired",
                            (int)type, className);
    }
  } else if (type == PROJECTILE_MINE || type == PROJECTILE_BUBBLEMINE) {
    DropSpecial(ship, className);
  } else if (className) {
    ShootSpecial(owner, ship, className);
  }
  Reload(CANNON_GROUP_ALL);
}

void CannonComponent::DropSpecial(ShipEntity* ship, const char* className) {
  const bool mine = m_eLoadedType == PROJECTILE_MINE;
  float distance = kMineDropDistance;
  if (ship && ship->GetMesh()) {
    VisBoundingBox_cl box;
    ship->GetBoundingBox(box);
    if (box.IsValid()) distance = box.m_vMax.x * ship->GetScaling().x + kMineDropMargin;
  }
  // Without a ship the weapon drops under the mount.
  VisVector_cl drop = ship ? ship->GetPosition() - ship->GetDirection() * distance : GetMount()->GetPosition();
  drop.z -= kMineDropDepth;
  VisBaseEntity_cl* dropped = Vision::Game.CreateEntity(className, drop, "Models\\props\\debris\\debris_barrel_01.Model");
  // Only a ProjectileEntity gets its nation, shooter, key and scale set.
  if (!dropped || !dropped->IsOfType(ProjectileEntity::GetClassTypeId())) return;
  ProjectileEntity* weapon = static_cast<ProjectileEntity*>(dropped);
  weapon->SetSave(true);
  if (ship) weapon->SetNation(ship->GetNation());
  weapon->SetShooter(ship);
  weapon->SetEntityKey(mine ? "Mine" : "FartBomb");
  weapon->SetScaling(1.2f);
  // Only a body implementing ISpecialWeapon is initialized and thrown from the drop point with the
  // random spin.
  if (ISpecialWeapon* body = dynamic_cast<ISpecialWeapon*>(weapon)) {
    body->Init();
    const VisVector_cl spin(MathTools::RandomFloat(-kMineSpin, kMineSpin), MathTools::RandomFloat(-kMineSpin, kMineSpin),
                            MathTools::RandomFloat(-kMineSpin, kMineSpin));
    body->Throw(drop, spin);
  }
}

void CannonComponent::ShootSpecial(CannonEntity* owner, ShipEntity* ship, const char* className) {
  const ProjectileType type = m_eLoadedType;
  VisVector_cl muzzle = owner->GetPosition() + owner->GetRotationMatrix() * (owner->GetOffset() * kSpecialMuzzleScale);
  muzzle.z = std::max(muzzle.z, kMinMuzzleHeight);
  VisBaseEntity_cl* created = Vision::Game.CreateEntity("ProjectileEntity", muzzle);
  if (!created || !created->IsOfType(ProjectileEntity::GetClassTypeId())) return;
  ProjectileEntity* projectile = static_cast<ProjectileEntity*>(created);
  projectile->SetSave(true);
  if (ship) projectile->SetNation(ship->GetNation());
  projectile->SetShooter(ship);
  const VisVector_cl ori = owner->GetOrientation();
  // Per type only the trail and starting orientation differ: MIRV pitches to -45 degrees, and
  // rockets take the mount's matrix plus a Gaussian scatter of 7.5 times a normal draw on each
  // axis.
  switch (type) {
    case PROJECTILE_MIRV:
      projectile->SetTrail("particles\\mirv_trail.xml");
      projectile->SetOrientation(ori.x, -45.0f, ori.z);
      break;
    case PROJECTILE_HARPOON:
    case PROJECTILE_SLOWINGBARREL:
      projectile->SetTrail("particles\\harpoon_trail.xml");
      projectile->SetRotationMatrix(owner->GetRotationMatrix());
      break;
    case PROJECTILE_ROCKET:
      projectile->SetRotationMatrix(owner->GetRotationMatrix());
      projectile->IncOrientation(VisVector_cl(MathTools::GaussianRandom() * 7.5f, MathTools::GaussianRandom() * 7.5f,
                                              MathTools::GaussianRandom() * 7.5f));
      projectile->SetTrail("\\particles\\rocket_fire_01.xml", VisVector_cl(-1.5f, 0.0f, 0.0f));
      break;
    default:  // mortar and human cannon ball
      projectile->SetTrail("particles\\cannon_trail.xml");
      projectile->SetRotationMatrix(owner->GetRotationMatrix());
      break;
  }

  // The weapon is created by class name; the power is set before Initialize and the component
  // added before Shoot. If the object is no component or the projectile refuses it, the object is
  // freed and the projectile removed, so no bare projectile stays behind.
  VTypedObject* made = VType::CreateObject(className);
  IVObjectComponent* component =
      made && made->IsOfType(IVObjectComponent::GetClassTypeId()) ? static_cast<IVObjectComponent*>(made) : nullptr;
  ISpecialWeapon* weapon = dynamic_cast<ISpecialWeapon*>(made);
  if (component && weapon) weapon->SetShootPower(m_fSpecialPower);
  if (component) component->Initialize();
  if (!component || !projectile->AddComponent(component)) {
    if (component)
      component->DisposeObject();
    else
      delete made;
    projectile->Remove();
    return;
  }
  // The ball is launched: only now does the player earn the human cannon ball.
  if (type == PROJECTILE_HUMANCANNONBALL) AchievementManager::GetInstance()->SetAchievement(kAchievementHumanCannonBall);
  // Shoot receives the full charge before any reset below; MIRV and rocket keep their charge
  // afterwards.
  if (weapon) weapon->Shoot(m_fSpecialPower);
  // The charged weapons spend the charge.
  if (type == PROJECTILE_HARPOON || type == PROJECTILE_SLOWINGBARREL || type == PROJECTILE_MORTAR ||
      type == PROJECTILE_HUMANCANNONBALL)
    m_fSpecialPower = DEFAULT_SPECIAL_POWER;
}

// Every call reports the loading state to the owner, between volley shots too.
void CannonComponent::Reload(CannonGroup group) {
  if (group != CANNON_GROUP_ALL && group != m_eCannonGroup) return;
  CannonEntity* owner = GetMount();
  if (GetOwner()) GetOwner()->MessageFunction(VIS_MSG_USER_CANNON_STATE_LOADING, reinterpret_cast<INT_PTR>(this), 0);
  // Queued volley shots get a short fuse instead of a reload.
  if (m_iShotsLeft > 0) {
    m_fFireDelay = (1.0f + MathTools::RandomFloat()) * kVolleyGap;
    m_fReloadDelay = 0.0f;
    m_fReloadDelayMax = 0.0f;
    return;
  }
  m_fFireDelay = 0.0f;
  // A draw of 0.5 at factor 1 gives 4 seconds; the figurehead at effect 0.25 makes that 3, and a
  // special cannon doubles it to 6. m_fReloadDelayMax keeps the full delay while m_fReloadDelay
  // counts down.
  m_fReloadDelay = (kMinReload + kReloadSpread * MathTools::RandomFloat()) * m_fReloadFactor;
  ShipEntity* ship = GetShip();
  if (ship && ship->GetStats() && ship->GetStats()->IsPlayerShip()) {
    ArtifactManager* artifacts = ArtifactManager::GetInstance();
    if (artifacts->IsActive(kArtifactFigurehead)) m_fReloadDelay *= 1.0f - artifacts->GetEffect(kArtifactFigurehead);
  }
  if (owner && owner->IsSpecialCannon()) m_fReloadDelay *= 2.0f;
  m_fReloadDelayMax = m_fReloadDelay;
}

void CannonComponent::Serialize(VArchive& ar) {
  // Base data comes first, then the block, both when saving and when loading.
  BaseComponent::Serialize(ar);
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kCannonVersion);
    ar << m_bAutoFire;
    SaveGameManagerProto::EndBlock(ar);
    return;
  }
  SavedBlockReader block(ar, "CannonComponent", kCannonVersion);
  if (!block.IsOpen()) return;
  int autoFire = 0;
  if (block.Has(2)) ar >> autoFire;
  // The flag changes only when the block closed well and holds version 2.
  if (block.End() && block.Has(2)) m_bAutoFire = autoFire;
}
