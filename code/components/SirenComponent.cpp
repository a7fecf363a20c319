// The siren's song: a note per reload delay, and the damage a note does.
#include "components/SirenComponent.h"

#include "components/NoteComponent.h"
#include "entities/ProjectileEntity.h"
#include "Managers/PauseManager.h"
#include "Managers/SaveGameManager.h"
#include "util/MathTools.h"
#include "util/ValueRanges.h"

#include "engine/base/VArchive.h"
#include "engine/base/VisTimer.h"
#include "engine/core/VisCallbacks.h"
#include "engine/core/VisGame.h"

namespace {

// Written into the saved block; the tuning values are read only from blocks that report version 2.
const char kSirenVersion = 2;
// Handed to every NoteComponent as its damage; it is separate from the min and max range that
// GetDamage draws from.
const int kNoteDamage = 5;
const float kNoteScaling = 0.5f;

}  // namespace

V_IMPLEMENT_DYNCREATE_VARS(SirenComponent, BaseComponent, &SirenComponent::SirenComponent_BuildVarList)

void SirenComponent::SirenComponent_BuildVarList(VARTABLE& t) {
  V_DEFINE_VAR(t, SirenComponent, m_bShooting, VULPTYPE_BOOL, "0=not shoot 1=shoot", "0", nullptr);
  V_DEFINE_VAR(t, SirenComponent, m_fReloadDelay, VULPTYPE_FLOAT, "Reloading time (changing direction to shoot)", "2",
               nullptr);
  V_DEFINE_VAR(t, SirenComponent, m_fShootingRangeMin, VULPTYPE_FLOAT, "Shooting range min", "100", nullptr);
  V_DEFINE_VAR(t, SirenComponent, m_fShootingRangeMax, VULPTYPE_FLOAT, "Shooting range min", "150", nullptr);
  V_DEFINE_VAR(t, SirenComponent, m_fShootingpowerMin, VULPTYPE_FLOAT, "Note speed", "5", nullptr);
  V_DEFINE_VAR(t, SirenComponent, m_fShootingpowerMax, VULPTYPE_FLOAT, "Note speed", "15", nullptr);
  V_DEFINE_VAR(t, SirenComponent, m_fDamageMin, VULPTYPE_FLOAT, "Damage min", "1", nullptr);
  V_DEFINE_VAR(t, SirenComponent, m_fDamageMax, VULPTYPE_FLOAT, "Damage max", "4", nullptr);
}

SirenComponent::SirenComponent() = default;

// Deregisters without checking, since SetOwner keeps no record of registration.
SirenComponent::~SirenComponent() { Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this); }

void SirenComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  BaseComponent::SetOwner(owner);
  // Each call with an owner registers again; a null owner deregisters.
  if (owner)
    Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this);
  else
    Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
}

void SirenComponent::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vision::Callbacks.OnUpdateSceneBegin) Update();
}

void SirenComponent::Update() {
  VisTypedEngineObject_cl* owner = GetOwner();
  // With no owner, with shooting off or while paused, the reload timer stops and keeps its value.
  if (!owner || !m_bShooting || PauseManager::GetInstance()->IsAnyPaused()) return;
  // A hidden siren is silent.
  if (owner->IsOfType(VisBaseEntity_cl::GetClassTypeId()) &&
      static_cast<VisBaseEntity_cl*>(owner)->GetVisibleBitmask() == 0)
    return;
  // Counts up; for example, a delay of 2 and frames of 0.5 s fire on the fourth frame, and the
  // reset to 0 drops any time past the delay.
  m_fReloadTimer += Vision::Timer.GetTimeDifference();
  if (m_fReloadTimer < m_fReloadDelay) return;
  // Each note gets a new random direction from 0 to 360, fixed here before Fire reads it.
  m_vShootingDirection = MathTools::RandomDirection(0.0f, 360.0f);
  Fire();
  m_fReloadTimer = 0.0f;
}

void SirenComponent::Fire() {
  VisTypedEngineObject_cl* owner = GetOwner();
  // Notes start at the owner's position, so only an entity owner can fire.
  if (!owner || !owner->IsOfType(VisBaseEntity_cl::GetClassTypeId())) return;
  auto* siren = static_cast<VisBaseEntity_cl*>(owner);
  VisBaseEntity_cl* made = Vision::Game.CreateEntity("ProjectileEntity", siren->GetPosition());
  if (!made) return;
  // An entity of another class is removed at once, not left in the scene.
  if (!made->IsOfType(ProjectileEntity::GetClassTypeId())) {
    made->Remove();
    return;
  }
  auto* note = static_cast<ProjectileEntity*>(made);
  // An even draw (or the fixed draw of the tests) sings the single note.
  note->SetMesh(MathTools::RandomInt(2) == 0 ? "models\\props\\Notes\\Single_note.MODEL"
                                             : "models\\props\\Notes\\Double_note.MODEL");
  note->SetTrail("particles\\Notes.xml");
  note->SetScaling(kNoteScaling);
  note->SetDirection(m_vShootingDirection);

  // The flight component gets its values and runs Initialize before it is attached to the note.
  auto* flight = new NoteComponent();
  flight->SetShootingPower(m_fShootingRangeMin + MathTools::RandomFloat() * (m_fShootingRangeMax - m_fShootingRangeMin));
  flight->SetShootingRange(m_fShootingpowerMin + MathTools::RandomFloat() * (m_fShootingpowerMax - m_fShootingpowerMin));
  flight->SetNoteDamage(kNoteDamage);
  flight->Initialize();
  // If the note refuses the component, the component is disposed of and the note is handed to
  // RemoveAll.
  if (!note->AddComponent(flight)) {
    flight->DisposeObject();
    note->RemoveAll();
    return;
  }
  // The shooter is set only once the note carries its flight component.
  note->SetShooter(siren);
}

float SirenComponent::GetDamage() const {
  // A linear blend; for example, min 1, max 4 and a draw of 0.5 give 2.5.
  return m_fDamageMin + (m_fDamageMax - m_fDamageMin) * MathTools::RandomFloat();
}

void SirenComponent::Serialize(VArchive& ar) {
  BaseComponent::Serialize(ar);
  if (ar.IsSaving()) {
    SaveGameManagerProto::BeginBlock(ar, kSirenVersion);
    // The block holds the seven tuning values only; m_bShooting and the reload timer are not
    // written.
    ar << m_fReloadDelay << m_fShootingRangeMin << m_fShootingRangeMax << m_fShootingpowerMin << m_fShootingpowerMax
       << m_fDamageMin << m_fDamageMax;
    SaveGameManagerProto::EndBlock(ar);
    return;
  }
  SavedBlockReader block(ar, "SirenComponent", kSirenVersion);
  if (!block.IsOpen()) return;
  // The seven slots follow the write order: reload delay, range min, range max, power min, power
  // max, damage min, damage max.
  float values[7] = {};
  if (block.Has(2))
    for (float& v : values) ar >> v;
  // Read apart first: a block that does not end well leaves the siren as it was.
  if (!block.End() || !block.Has(2)) return;
  // Only the reload delay passes through ValueRanges::Saved; the other six are taken as read.
  m_fReloadDelay = ValueRanges::Saved(values[0], ValueRanges::kSeconds, "SirenComponent", "reload delay");
  m_fShootingRangeMin = values[1];
  m_fShootingRangeMax = values[2];
  m_fShootingpowerMin = values[3];
  m_fShootingpowerMax = values[4];
  m_fDamageMin = values[5];
  m_fDamageMax = values[6];
}
