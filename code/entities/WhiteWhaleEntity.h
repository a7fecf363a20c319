// The white whale of the sea scenes: it idles and, once given a path
// (a UnitPathComponent), swims straight to the path's last node and idles there again.
#pragma once

#include "engine/core/VisBaseEntity.h"

class VisSkeletalAnimControl_cl;

class WhiteWhaleEntity : public VisBaseEntity_cl {
  V_DECLARE_DYNCREATE(WhiteWhaleEntity)
 public:
  // World units per second.
  static constexpr float kSwimSpeed = 10.0f;
  // Within this of the path's last node the whale drops the path.
  static constexpr float kArrivalDistance = 50.0f;

  WhiteWhaleEntity();
  ~WhiteWhaleEntity() override;

  // "Whale_Idle" when idle is pending; with a path of more than one node, a step
  // towards its last node (through the rigid body when it has one), and the swim
  // animation the first time it swims.
  void ThinkFunction() override;

  bool IsIdlePending() const { return m_bIdlePending; }
  bool IsSwimPending() const { return m_bSwimPending; }
  // The control of the animation the whale started last (null before any).
  VisSkeletalAnimControl_cl* GetAnimationControl() const;

 private:
  VisSkeletalAnimControl_cl* m_pControl = nullptr;  // belongs to the animation configuration
  bool m_bIdlePending = true;
  bool m_bSwimPending = true;
};
