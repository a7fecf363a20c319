// The kraken's body: its idle loop and growl, and the tentacles it raises.
#include "entities/KrakenEntity.h"

#include "Managers/SoundManager.h"
#include "entities/KrakenTentacleEntity.h"

#include "engine/Vision.h"
#include "engine/core/VisAnimConfig.h"
#include "engine/core/VisCallbacks.h"

#include <algorithm>

// Registers the type with BuildVarList as its variable table.
V_IMPLEMENT_DYNCREATE_VARS(KrakenEntity, VisBaseEntity_cl, &KrakenEntity::BuildVarList)

void KrakenEntity::BuildVarList(VARTABLE& t) {
  VAR_TEXT(t, KrakenEntity, m_sTentacleModel, VULPTYPE_MODEL, "Tentacle model.",
           "Models\\Nature\\Fauna\\Tentacle.model");
  // These string defaults match the member initialisers in the header, so both ways of making a
  // kraken start with the same values.
  VAR_FLOAT(t, KrakenEntity, m_fTentacleHitDamage, "Tentacle hit damage.", "4");
  VAR_FLOAT(t, KrakenEntity, m_fTentacleAimDelay, "Tentacle aim delay (seconds).", "10");
  VAR_BOOL(t, KrakenEntity, m_bAlive, "is the kraken alive ", "TRUE");
}

// The registration lets OnHandleCallback drop tentacles the engine destroys, and the destructor
// deregisters so the callback never reaches a destroyed kraken.
KrakenEntity::KrakenEntity() { Vision::Callbacks.OnObjectDestroyed.RegisterCallback(this); }

KrakenEntity::~KrakenEntity() { Vision::Callbacks.OnObjectDestroyed.DeregisterCallback(this); }

void KrakenEntity::RefreshAnimation(VisBaseEntity_cl* entity) {
  // A null entity or one without an animation configuration is left alone.
  VisAnimConfig_cl* config = entity ? entity->GetAnimConfig() : nullptr;
  if (!config) return;
  config->SetFlags(config->GetFlags() | VANIMCFG_FLAG_REFRESH);
  if (config->GetVertexAnimResult()) config->SetVertexAnimResult(nullptr);
  config->SetSkinningMode(1, -1);
}

void KrakenEntity::ThinkFunction() {
  // The idle loop starts once, on the first frame that has a mesh; m_bStarted keeps it from
  // restarting every frame.
  if (!m_bStarted && GetMesh()) {
    m_bStarted = true;
    m_pIdleControl = VisAnimConfig_cl::StartSkeletalAnimation(this, "Idle", VANIMCTRL_LOOP, 1.0f);
    AnimationStarted();
  }

  SoundManager* sound = SoundManager::GetInstance();
  if (m_bAlive) {
    // The growl is restarted whenever it has stopped, so it loops for as long as the kraken lives;
    // a dead kraken stops it on every frame.
    if (!sound->IsSFXPlaying(SOUND_SFX_KRAKEN_IDLE))
      sound->PlaySFXSound(SOUND_SFX_KRAKEN_IDLE, 1.0f, GetPosition(), 100.0f, 1000.0f, false);
  } else {
    sound->StopSFXSound(SOUND_SFX_KRAKEN_IDLE, true);
  }

  // The iterator advances only past kept tentacles; erase returns the next one, so no element is
  // skipped. A tentacle flagged as removed but not yet marked is removed from the scene before it
  // leaves the list.
  for (auto it = m_tentacles.begin(); it != m_tentacles.end();) {
    KrakenTentacleEntity* tentacle = *it;
    if (!tentacle->IsRemoved()) {
      ++it;
      continue;
    }
    if (!tentacle->IsMarkedRemoved()) tentacle->Remove();
    it = m_tentacles.erase(it);
  }
}

void KrakenEntity::Serialize(VArchive& ar) {
  VisBaseEntity_cl::Serialize(ar);
  // After loading, InitFunction runs again on the loaded data.
  if (ar.IsLoading()) InitFunction();
}

KrakenTentacleEntity* KrakenEntity::CreateTentacle(const VisVector_cl& offset) {
  VisBaseEntity_cl* entity = Vision::Game.CreateEntity("KrakenTentacleEntity", GetPosition() + offset,
                                                       m_sTentacleModel.IsEmpty() ? nullptr : m_sTentacleModel.AsChar());
  if (!entity) return nullptr;
  auto* tentacle = static_cast<KrakenTentacleEntity*>(entity);
  tentacle->SetScaling(VisVector_cl(kTentacleScaling, kTentacleScaling, kTentacleScaling));
  tentacle->LoadTransitionTable(kTentacleTransitions);
  tentacle->AttachToParent(this);
  m_tentacles.push_back(tentacle);
  return tentacle;
}

// Every destroyed object is reported here; anything that is not one of the tentacles matches none,
// and the list is left as it was.
void KrakenEntity::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  VTypedObject* gone = static_cast<VisObjectDataObject_cl*>(data)->m_pObject;
  m_tentacles.erase(std::remove_if(m_tentacles.begin(), m_tentacles.end(),
                                   [gone](KrakenTentacleEntity* t) { return static_cast<VTypedObject*>(t) == gone; }),
                    m_tentacles.end());
}
