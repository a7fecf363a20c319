// The sea mine a ship drops behind itself: a barrel that tumbles up to the surface
// and explodes when its fuse runs out, hitting every ship in its blast range and
// shortening the fuses of the mines around it, so that mine fields go off in a
// ragged chain.
#pragma once

#include "entities/DroppedWeaponEntity.h"

class MineEntity : public DroppedWeaponEntity {
  V_DECLARE_DYNCREATE(MineEntity)
 public:
  static constexpr float FUSE = 5.5f;
  static constexpr float BLAST_RANGE = 20.0f;

  MineEntity();

  // Per frame (not during the game pause): a barrel under water rises until it
  // splashes through the surface and loses its body; the fuse burns down and
  // explodes the mine, or, when it has exploded already, only removes it.
  void ThinkFunction() override;
  // Once: the sound and the effect, message 20 to every ship in the blast range,
  // the chain to the mines around, and the removal.
  void Explode() override;

  float GetBlastRange() const { return m_fRange; }
};
