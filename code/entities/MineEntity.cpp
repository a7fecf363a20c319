// The sea mine: the rise to the surface, the fuse, the blast and the chain.
#include "entities/MineEntity.h"

#include "Managers/BattleManager.h"
#include "Managers/PauseManager.h"
#include "Managers/SoundManager.h"
#include "util/MathTools.h"

#include "engine/base/VisTimer.h"

V_IMPLEMENT_DYNCREATE(MineEntity, ProjectileEntity)

MineEntity::MineEntity() : DroppedWeaponEntity(FUSE, BLAST_RANGE) {}

void MineEntity::ThinkFunction() {
  if (PauseManager::GetInstance()->IsGamePaused()) return;
  FloatUp(0.0f);
  m_fExplosionTimer -= Vision::Timer.GetTimeDifference();
  if (m_fExplosionTimer > 0.0f) return;
  // A mine whose removal is still due has had its blast: it only goes.
  if (m_bExploded)
    RemoveAll();
  else
    Explode();
}

void MineEntity::Explode() {
  if (m_bExploded) return;
  m_bExploded = true;
  const VisVector_cl position = GetPosition();
  SoundManager::GetInstance()->PlaySFXSound(SOUND_SFX_EXPLODE_MINE, 1.0f, position, 10.0f, 400.0f, false);
  SpawnEffect("Particles\\mine_explosion.xml", position);

  HitShips(ShipsInBlast(position, m_fRange));

  // The mines around go off sooner by a random share of their remaining fuse.
  DynArray_cl<VisBaseEntity_cl*> near(0, nullptr);
  BattleManager::GetInstance()->GetMinesWithinRange(position, m_fRange, &near);
  for (unsigned i = 0; i < near.GetValidSize(); ++i) {
    VisBaseEntity_cl* other = near[i];
    if (!other || other == this || !other->IsOfType(MineEntity::GetClassTypeId())) continue;
    auto* mine = static_cast<MineEntity*>(other);
    if (mine->HasExploded() || mine->GetExplosionTimer() <= 0.0f) continue;
    mine->DecExplosionTimer(MathTools::RandomFloat() * mine->GetExplosionTimer());
  }
  RemoveAll();
}
