// What the sea mine and the stink bomb share: a ship drops either behind itself as a
// floating body that the drop spins and that rises to the water; either bursts once,
// on a timer of its own, and hits the ships around with a mine hit; and either saves
// the burst, the timer and its range after the projectile's block.
#pragma once

#include "components/CannonComponent.h"
#include "entities/ProjectileEntity.h"

#include <vector>

class ShipEntity;
class vPhysXRigidBody;

// Not an engine type of its own: the mine and the bomb register as projectiles.
class DroppedWeaponEntity : public ProjectileEntity, public ISpecialWeapon {
 public:
  static constexpr float RISE_SPEED = 1.5f;

  // The engine entity's initialisation, then the floating body.
  void Init() override;
  // Sets the body's angular velocity to spin; the position is not used.
  void Throw(const VisVector_cl& position, const VisVector_cl& spin) override;
  // The burst.
  virtual void Explode() = 0;
  // The projectile's block, then the fuse block: "ARCH", version 2, exploded (one
  // byte), timer, range, "EOA". Values change only on a whole block.
  void Serialize(VArchive& ar) override;

  float GetExplosionTimer() const { return m_fExplosionTimer; }
  void DecExplosionTimer(float seconds) { m_fExplosionTimer -= seconds; }
  bool HasExploded() const { return m_bExploded; }
  void SetExploded(bool exploded) { m_bExploded = exploded; }

  // The body of a dropped weapon: mass 100, the model's box, colliding with nothing
  // and reporting no contacts. Null when the entity refuses it.
  static vPhysXRigidBody* AddFloatingBody(VisBaseEntity_cl* entity);
  // The friendly ships and then the enemy ships of nation 0 within range of the
  // position: every ship there that is not sinking, once each.
  static std::vector<ShipEntity*> ShipsInBlast(const VisVector_cl& position, float range);

 protected:
  DroppedWeaponEntity(float timer, float range) : m_fExplosionTimer(timer), m_fRange(range) {}

  // While it has its body: below the depth it rises, at or above it the body goes
  // and the water splashes; from then on it stays where it is.
  void FloatUp(float depth);
  // Message 20 (a mine hit) straight to each ship, from this weapon's position,
  // orientation and direction.
  void HitShips(const std::vector<ShipEntity*>& ships);
  static void SpawnEffect(const char* file, const VisVector_cl& position);

  bool m_bExploded = false;
  float m_fExplosionTimer;
  float m_fRange;
};
