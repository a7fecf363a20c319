// Sound instances: fades, play position and state, moved on by the sound manager
// once per engine frame.
#include "engine/sound/VSoundObject.h"

#include "engine/sound/VSoundManager.h"

#include <algorithm>
#include <cmath>

V_IMPLEMENT_DYNAMIC(VSoundObject, VisObject3D_cl)

namespace {
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
}  // namespace

// VSOUND_FADED_OUT is masked off, so a new instance never starts marked as faded out, whatever
// flags it is given.
VSoundObject::VSoundObject(VSoundResource* resource, int flags, int priority)
    : m_spResource(resource), m_iPriority(priority), m_iStateFlags(flags & ~VSOUND_FADED_OUT) {}

// Lets the backend drop this instance's voice at once rather than at its next Sync.
VSoundObject::~VSoundObject() { VSoundManager::OnInstanceDeleted(this); }

void VSoundObject::Play(float startTime, bool restartIfPlaying) {
  // A playing instance ignores Play unless a restart is asked for; otherwise SetPlayPosition bumps
  // the seek count, which makes the backend restart its source from the new position.
  if (m_bPlaying && !restartIfPlaying) return;
  SetPlayPosition(startTime);
  m_bPlaying = true;
  m_bFinished = false;
  // A pending fade-out is cancelled and its mark cleared so the replayed sound is not cut off
  // again; a FADE_TO fade carries on.
  if (m_eFade == FADE_OUT) m_eFade = FADE_NONE;
  m_iStateFlags &= ~VSOUND_FADED_OUT;
}

void VSoundObject::Stop() {
  m_eFade = FADE_NONE;
  m_fPosition = 0.0f;
  EndPlayback();
}

void VSoundObject::EndPlayback() {
  m_bPlaying = false;
  m_bFinished = true;
}

void VSoundObject::SetVolume(float volume) {
  m_fVolume = Clamp01(volume);
  m_eFade = FADE_NONE;
}

void VSoundObject::FadeFromTo(float from, float to, float seconds) {
  // Fading back a sound on its way out brings it back where it stopped.
  if (m_iStateFlags & VSOUND_FADED_OUT) {
    m_iStateFlags &= ~VSOUND_FADED_OUT;
    if (!m_bPlaying && !m_bDisposed) {
      m_bPlaying = true;
      m_bFinished = false;
    }
  }
  m_fVolume = Clamp01(from);
  m_fFadeFrom = m_fVolume;
  m_fFadeTo = Clamp01(to);
  m_fFadeDuration = seconds > 0.0f ? seconds : 0.0f;
  m_fFadeElapsed = 0.0f;
  m_eFade = FADE_TO;
  // A zero or negative duration applies the target volume at once and ends the fade.
  if (m_fFadeDuration <= 0.0f) UpdateFading(true);
}

void VSoundObject::FadeTo(float volume, float seconds) { FadeFromTo(m_fVolume, volume, seconds); }

void VSoundObject::FadeOut(float seconds) {
  m_fFadeFrom = m_fVolume;
  m_fFadeTo = 0.0f;
  m_fFadeDuration = seconds > 0.0f ? seconds : 0.0f;
  m_fFadeElapsed = 0.0f;
  m_eFade = FADE_OUT;
  // A stopped sound never advances, so its fade-out completes now: volume 0 and VSOUND_FADED_OUT
  // set.
  if (!m_bPlaying) m_fFadeElapsed = m_fFadeDuration;
  if (!m_bPlaying || m_fFadeDuration <= 0.0f) UpdateFading(true);
}

float VSoundObject::UpdateFading(bool apply) {
  if (m_eFade == FADE_NONE) return m_fVolume;
  // Example: from 1 to 0 over 2 s with 0.5 s elapsed gives t = 0.25 and volume 0.75; with apply
  // false the volume is only computed and nothing changes.
  const float t = m_fFadeDuration > 0.0f ? std::min(m_fFadeElapsed / m_fFadeDuration, 1.0f) : 1.0f;
  const float v = t >= 1.0f ? m_fFadeTo : m_fFadeFrom + (m_fFadeTo - m_fFadeFrom) * t;
  if (!apply) return v;
  m_fVolume = v;
  if (t >= 1.0f) {
    if (m_eFade == FADE_TO) {
      m_eFade = FADE_NONE;
    } else {
      // The fade-out mode stays: the sound is on its way out until played again.
      m_iStateFlags |= VSOUND_FADED_OUT;
      if (m_bPlaying) EndPlayback();
    }
  }
  return v;
}

bool VSoundObject::IsFadingIn() const {
  return m_eFade == FADE_TO && m_fFadeTo > m_fFadeFrom && m_fFadeElapsed < m_fFadeDuration;
}

float VSoundObject::GetLength() const { return m_spResource ? m_spResource->GetLength() : 0.0f; }

void VSoundObject::SetPlayPosition(float seconds) {
  const float len = GetLength();
  m_fPosition = seconds < 0.0f ? 0.0f : (seconds > len ? len : seconds);
  ++m_iSeekCount;
}

void VSoundObject::Set3DFadeDistance(float nearDist, float farDist) {
  m_fFadeNear = nearDist;
  m_fFadeFar = farDist;
}

void VSoundObject::SetConeAngles(float inside, float outside) {
  m_fConeInside = inside;
  m_fConeOutside = outside;
}

bool VSoundObject::Is3D() const { return m_spResource && m_spResource->Is3D(); }

float VSoundObject::GetDistanceFade() const {
  if (!Is3D()) return 1.0f;
  const float d = GetPosition().GetDistance(VSoundManager::GlobalManager().GetListenerPosition());
  if (d <= m_fFadeNear) return 1.0f;
  if (d >= m_fFadeFar) return 0.0f;
  // Linear between the two distances: near 10, far 30 and distance 15 give 1 - 5/20 = 0.75.
  return 1.0f - (d - m_fFadeNear) / (m_fFadeFar - m_fFadeNear);
}

float VSoundObject::GetAudibleVolume() const {
  return m_fVolume * GetDistanceFade() * (m_bMasterApplied ? VSoundManager::GlobalManager().GetMasterVolume() : 1.0f);
}

void VSoundObject::DisposeObject() {
  if (m_bDisposed) return;
  m_bDisposed = true;
  Stop();
  // May drop the last reference: nothing of this object is touched afterwards.
  VSoundManager::GlobalManager().RemoveInstance(this);
}

void VSoundObject::Advance(float dt) {
  // A paused or stopped instance keeps its position and fade; a zero or negative step changes
  // nothing.
  if (!m_bPlaying || m_bPaused || dt <= 0.0f) return;
  if (m_eFade != FADE_NONE) {
    m_fFadeElapsed = std::min(m_fFadeElapsed + dt, m_fFadeDuration);
    UpdateFading(true);
    // A fade-out that just completed has ended playback, so the position is not moved on.
    if (!m_bPlaying) return;
  }
  const float len = GetLength();
  // Position moves by pitch: at pitch 2 one second of engine time covers 2 s of the sound.
  m_fPosition += dt * m_fPitch;
  if (m_fPosition < len) return;
  if (IsLooped() && len > 0.0f) {
    // Looped: 5.5 s into a 5 s sound wraps to 0.5 s; a zero length ends playback as an unlooped
    // sound does.
    m_fPosition = std::fmod(m_fPosition, len);
  } else {
    m_fPosition = 0.0f;
    EndPlayback();
  }
}
