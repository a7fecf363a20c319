// The kraken: a sea monster's body that raises tentacles around the player's ship,
// growls while alive and clears away its dead tentacles.
#pragma once

#include "engine/base/VCallback.h"
#include "engine/base/VString.h"
#include "engine/core/VisBaseEntity.h"

#include <vector>

class KrakenTentacleEntity;
class VisSkeletalAnimControl_cl;

class KrakenEntity : public VisBaseEntity_cl, public IVisCallbackHandler_cl {
  V_DECLARE_DYNCREATE(KrakenEntity)
 public:
  static constexpr const char* kTentacleTransitions = "models\\Nature\\Fauna\\Tentacle.vTransition";
  static constexpr float kTentacleScaling = 0.45f;

  KrakenEntity();
  ~KrakenEntity() override;

  // Idle loop once it has a model, the growl while alive (silence when not), and the
  // dead tentacles taken out of the scene.
  void ThinkFunction() override;
  // The engine entity's own data; a loaded kraken starts over (InitFunction).
  void Serialize(VArchive& ar) override;

  // A tentacle at the kraken's position plus the offset, with the tentacle model,
  // scaled 0.45, with its transition table, attached to the kraken. Null when the
  // entity cannot be made.
  KrakenTentacleEntity* CreateTentacle(const VisVector_cl& offset);
  // Refreshes the animation configuration after an animation started.
  void AnimationStarted() { RefreshAnimation(this); }
  // The same for any entity (the whale of the sea scenes uses it).
  static void RefreshAnimation(VisBaseEntity_cl* entity);

  // The damage one tentacle strike does to a ship.
  float GetHitDamage() const { return m_fTentacleHitDamage; }
  float GetAimDelay() const { return m_fTentacleAimDelay; }
  bool IsAlive() const { return m_bAlive != 0; }
  void SetAlive(bool alive) { m_bAlive = alive; }
  const std::vector<KrakenTentacleEntity*>& GetTentacles() const { return m_tentacles; }
  VisSkeletalAnimControl_cl* GetIdleControl() const { return m_pIdleControl; }

  // Tentacles destroyed by the engine are forgotten.
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

 protected:
  static void BuildVarList(VARTABLE& t);

 private:
  std::vector<KrakenTentacleEntity*> m_tentacles;
  VString m_sTentacleModel = "Models\\Nature\\Fauna\\Tentacle.model";
  float m_fTentacleAimDelay = 10.0f;
  float m_fTentacleHitDamage = 4.0f;
  VisSkeletalAnimControl_cl* m_pIdleControl = nullptr;  // belongs to the animation configuration
  BOOL m_bAlive = TRUE;
  bool m_bStarted = false;
};
