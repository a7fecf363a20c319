// Counting the particles of one layer as the clock runs.
#include "engine/core/VisParticleLayer.h"

#include <algorithm>
#include <cmath>

VisParticleLayer_cl::VisParticleLayer_cl(const VisParticleEffectFile_cl::LayerDesc& desc)
    : m_desc(desc), m_bRunning(desc.startRunning) {}

void VisParticleLayer_cl::Start() {
  m_bRunning = true;
  m_bExhausted = false;
  m_emitted = 0.0;
}

void VisParticleLayer_cl::Tick(float dt) {
  // A paused layer returns before anything changes. `!(dt > 0)` also turns away a NaN step, so the
  // clock never moves backwards or becomes NaN.
  if (m_bPaused || !(dt > 0.0f)) return;
  m_time += dt;
  // Particles whose life is over.
  while (m_iFirst < m_batches.size() && m_batches[m_iFirst].first <= m_time) m_iLive -= m_batches[m_iFirst++].second;
  // Once every batch has died, the list is emptied and the index reset, so a layer that goes idle
  // holds no dead entries.
  if (m_iFirst == m_batches.size()) {
    m_batches.clear();
    m_iFirst = 0;
  }
  if (!m_bRunning) return;

  double emitTime = dt;
  if (m_desc.duration >= 0.0f) {
    // Emission stops exactly at the duration. With duration 1.0, 0.9 already emitted and dt 0.25,
    // only 0.1 s emits, m_emitted reaches 1.15 and the layer becomes exhausted.
    emitTime = std::min<double>(emitTime, std::max(0.0, (double)m_desc.duration - m_emitted));
    m_emitted += dt;
    if (m_emitted >= m_desc.duration) {
      m_bRunning = false;
      m_bExhausted = true;
    }
  }
  // For example, rate 10 at intensity 1 over 0.25 s gives 2.5: two are born and 0.5 carries to the
  // next frame.
  m_fraction += (double)m_desc.rate * m_fIntensity * emitTime;
  const double whole = std::floor(m_fraction);
  m_fraction -= whole;
  const int room = std::max(0, m_desc.maxParticles - m_iLive);
  // When maxParticles is reached, the births that do not fit are dropped, not owed, because the
  // fraction has already lost them.
  const int born = (int)std::min<double>(whole, room);
  if (born <= 0) return;
  m_iLive += born;
  const double death = m_time + m_desc.lifetime;
  // Births in the same frame share one death time, so they join the newest batch.
  if (m_iFirst < m_batches.size() && m_batches.back().first == death) {
    m_batches.back().second += born;
    return;
  }
  // The dead at the front go once they are half the list.
  if (m_iFirst > 0 && 2 * m_iFirst >= m_batches.size()) {
    m_batches.erase(m_batches.begin(), m_batches.begin() + (std::ptrdiff_t)m_iFirst);
    m_iFirst = 0;
  }
  m_batches.emplace_back(death, born);
}
