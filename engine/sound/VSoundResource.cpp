// Sound resources: the format of a loaded file and the instances made from it.
#include "engine/sound/VSoundResource.h"

#include "engine/sound/VSoundFile.h"
#include "engine/sound/VSoundManager.h"

// The length in seconds is frames divided by sample rate in double precision, so 88200 frames at
// 44100 Hz give 2.0; a sample rate of 0 or less gives a length of 0 rather than a division by
// zero.
VSoundResource::VSoundResource(const char* file, int flags, int64_t frames, int sampleRate, int channels)
    : m_sFile(file),
      m_iFlags(flags),
      m_iFrames(frames),
      m_iSampleRate(sampleRate),
      m_iChannels(channels),
      m_fLength(sampleRate > 0 ? (float)((double)frames / (double)sampleRate) : 0.0f) {}

VSoundResource::~VSoundResource() { VSoundManager::ForgetResource(this); }

VSoundObject* VSoundResource::CreateInstance(const VisVector_cl& position, int instanceFlags, int priority) {
  VSoundManager& manager = VSoundManager::GlobalManager();
  // Both checks come before the allocation, so a refused call creates nothing and lists nothing
  // with the manager.
  if (!m_bLoaded || !manager.IsInitialized()) return nullptr;
  VSoundObject* obj = new VSoundObject(this, instanceFlags, priority);
  obj->SetPosition(position);
  manager.AddInstance(obj);
  return obj;
}

std::unique_ptr<IVPcmSource> VSoundResource::OpenSource() const {
  // A source opener set when the resource was made wins; otherwise the file at m_sPath is opened,
  // and a failed Open yields null.
  if (m_openSource) return m_openSource();
  auto file = std::make_unique<VSoundFile>();
  if (!file->Open(m_sPath.c_str())) return nullptr;
  return file;
}
