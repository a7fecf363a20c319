// OpenAL Soft playing the sound manager's instances.
#include "engine/sound/VOpenALBackend.h"

#include "engine/base/VisError.h"
#include "engine/sound/VSoundFile.h"
#include "engine/sound/VSoundObject.h"
#include "engine/sound/VSoundResource.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Decodes up to 'frames' frames as mono or stereo 16-bit samples (files with more
// channels keep their first two); returns the frames decoded.
int64_t Decode(IVPcmSource& file, int64_t frames, std::vector<int16_t>& out) {
  const int channels = file.GetChannels();
  const int kept = channels >= 2 ? 2 : 1;
  // The file interleaves all its channels, so the scratch holds frames x channels samples; the
  // copy below keeps the first 'kept' of each frame, e.g. a 6-channel frame [a b c d e f] gives [a
  // b], a mono frame stays [a].
  std::vector<int16_t> raw((size_t)(frames * channels));
  const int64_t got = file.Read(raw.data(), frames);
  // Sized from the frames actually read, so a short read at the end of the file gives a shorter
  // output rather than trailing zeros.
  out.resize((size_t)(got * kept));
  for (int64_t f = 0; f < got; ++f)
    for (int c = 0; c < kept; ++c) out[(size_t)(f * kept + c)] = raw[(size_t)(f * channels + c)];
  return got;
}

// Matches Decode's output: two or more channels were cut to stereo, one channel stays mono.
ALenum FormatOf(int channels) { return channels >= 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

}  // namespace

std::unique_ptr<VOpenALBackend> VOpenALBackend::Open() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    Vision::Error.Warning("Sound: OpenAL Soft opened no device, nothing is heard");
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  // A context that was made but could not become current is destroyed before the device closes;
  // each failure returns null, so the manager plays nothing.
  if (!context || !alcMakeContextCurrent(context)) {
    Vision::Error.Warning("Sound: OpenAL Soft made no context on \"%s\", nothing is heard",
                          alcGetString(device, ALC_DEVICE_SPECIFIER));
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  // Distance fades are the sound objects' own (measured from the listener); OpenAL
  // only pans.
  alDistanceModel(AL_NONE);
  Vision::Error.SystemMessage("Sound: OpenAL Soft on \"%s\"", alcGetString(device, ALC_DEVICE_SPECIFIER));
  // From here the backend owns device and context; the destructor releases them in reverse order.
  return std::unique_ptr<VOpenALBackend>(new VOpenALBackend(device, context));
}

VOpenALBackend::VOpenALBackend(ALCdevice* device, ALCcontext* context) : m_pDevice(device), m_pContext(context) {}

VOpenALBackend::~VOpenALBackend() {
  // Voices go first: DeleteVoice detaches each source's buffer, so the shared buffers deleted next
  // are no longer in use; the context is unset before it is destroyed and the device closes last.
  for (auto& [obj, v] : m_voices) DeleteVoice(v);
  m_voices.clear();
  // An entry holding 0 is a resource that failed to decode and has no buffer to delete.
  for (auto& [res, buffer] : m_buffers)
    if (buffer) alDeleteBuffers(1, &buffer);
  m_buffers.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(m_pContext);
  alcCloseDevice(m_pDevice);
}

bool VOpenALBackend::IsStreamed(const VSoundResource* res) {
  // Example: an unflagged 3 s effect is decoded whole, while an unflagged 10 s sound streams
  // because 10 > kStreamAboveSeconds (4).
  return (res->GetResourceFlags() & VSOUNDRES_STREAM) != 0 || res->GetLength() > kStreamAboveSeconds;
}

unsigned VOpenALBackend::GetSource(const VSoundObject* obj) const {
  auto it = m_voices.find(obj);
  // A voice whose MakeVoice failed stays in the map with source 0, so it reports 0 as well.
  return it == m_voices.end() ? 0 : it->second.source;
}

void VOpenALBackend::Sync(const VisVector_cl& listenerPos, const VisMatrix3x3_cl& listenerRot, float masterVolume,
                          const std::vector<VSoundObject*>& live) {
  // The counter marks the voices this call saw; the sweep below deletes every voice whose frame
  // was not set to it.
  ++m_iFrame;
  // Column 0 serves as the listener's forward and column 2 as its up, the at/up pair OpenAL's
  // orientation takes.
  const VisVector_cl at = listenerRot.GetColumn(0);
  const VisVector_cl up = listenerRot.GetColumn(2);
  const ALfloat orientation[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
  alListener3f(AL_POSITION, listenerPos.x, listenerPos.y, listenerPos.z);
  alListenerfv(AL_ORIENTATION, orientation);
  // The master volume goes on each source: a sound with its own volume leaves it out.
  alListenerf(AL_GAIN, 1.0f);
  // Kept for Update, which multiplies it into each source's gain.
  m_fMaster = masterVolume;

  for (VSoundObject* obj : live) {
    // try_emplace builds a voice only for an instance not seen before, and only then are source
    // and buffers created.
    auto [it, made] = m_voices.try_emplace(obj);
    Voice& v = it->second;
    v.frame = m_iFrame;
    // A failed voice keeps its entry with source 0, so it is not retried on later frames while the
    // instance stays live.
    if (made && !MakeVoice(obj, v)) continue;
    if (v.source) Update(obj, v);
  }
  // Instances that left the live list fall silent.
  for (auto it = m_voices.begin(); it != m_voices.end();) {
    if (it->second.frame == m_iFrame) {
      ++it;
      continue;
    }
    DeleteVoice(it->second);
    it = m_voices.erase(it);
  }
}

// Drops the instance's voice at once, without waiting for the next Sync's sweep.
void VOpenALBackend::Forget(VSoundObject* obj) {
  auto it = m_voices.find(obj);
  if (it == m_voices.end()) return;
  DeleteVoice(it->second);
  m_voices.erase(it);
}

void VOpenALBackend::Forget(VSoundResource* res) {
  auto it = m_buffers.find(res);
  if (it == m_buffers.end()) return;
  if (it->second) alDeleteBuffers(1, &it->second);
  m_buffers.erase(it);
}

// The result is cached per resource, 0 included, so a file that cannot be played is opened and
// warned about once.
unsigned VOpenALBackend::BufferOf(VSoundResource* res) {
  auto it = m_buffers.find(res);
  if (it != m_buffers.end()) return it->second;
  ALuint buffer = 0;
  VSoundFile file;
  if (file.Open(res->GetFilePath().c_str())) {
    std::vector<int16_t> samples;
    // The whole file is decoded at once, at most stereo.
    const int64_t frames = Decode(file, file.GetFrameCount(), samples);
    // Clears any earlier error so the checks below see only the errors of these calls.
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() == AL_NO_ERROR) {
      alBufferData(buffer, FormatOf(file.GetChannels()), samples.data(),
                   (ALsizei)(samples.size() * sizeof(int16_t)), file.GetSampleRate());
      // An empty file (0 frames) is no playable buffer either: it is deleted and 0 is cached like
      // a failed decode.
      if (alGetError() != AL_NO_ERROR || frames <= 0) {
        alDeleteBuffers(1, &buffer);
        buffer = 0;
      }
    } else {
      buffer = 0;
    }
  }
  if (!buffer) Vision::Error.Warning("Sound: %s cannot be played", res->GetFileName());
  m_buffers[res] = buffer;
  return buffer;
}

// A streamed voice opens its own source of samples, so two instances of one streamed resource read
// independently; short sounds share the resource's single buffer.
bool VOpenALBackend::MakeVoice(VSoundObject* obj, Voice& v) {
  VSoundResource* res = obj->GetResource();
  if (!res) return false;
  v.streamed = IsStreamed(res);
  if (v.streamed) {
    v.file = res->OpenSource();
    if (!v.file) return false;
    v.format = FormatOf(v.file->GetChannels());
    v.sampleRate = v.file->GetSampleRate();
  } else if (!BufferOf(res)) {
    return false;
  }

  alGetError();
  alGenSources(1, &v.source);
  if (alGetError() != AL_NO_ERROR) {
    v.source = 0;
    // Warned once per backend; later failures stay silent.
    if (!m_bWarnedNoSource) Vision::Error.Warning("Sound: OpenAL Soft has no source left, some sounds are not heard");
    m_bWarnedNoSource = true;
    return false;
  }
  if (v.streamed) {
    // Four buffers of about a quarter second each keep roughly a second of sound queued ahead.
    alGenBuffers(kStreamBuffers, v.buffers);
    if (alGetError() != AL_NO_ERROR) {
      // On failure the source is released too, leaving the voice with source 0 as when source
      // creation fails.
      alDeleteSources(1, &v.source);
      v.source = 0;
      for (unsigned& b : v.buffers) b = 0;
      return false;
    }
  } else {
    // BufferOf now returns the cached buffer without decoding again.
    alSourcei(v.source, AL_BUFFER, (ALint)BufferOf(res));
  }
  return true;
}

void VOpenALBackend::DeleteVoice(Voice& v) {
  if (v.source) {
    // Stopping and detaching first leaves the buffers unused by the source when they are deleted.
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    alDeleteSources(1, &v.source);
  }
  // Only a streamed voice owns its buffers; a short sound's buffer belongs to m_buffers and stays.
  if (v.streamed && v.buffers[0]) alDeleteBuffers(kStreamBuffers, v.buffers);
  v.source = 0;
  for (unsigned& b : v.buffers) b = 0;
  v.file.reset();
}

void VOpenALBackend::Update(VSoundObject* obj, Voice& v) {
  const ALuint s = v.source;
  if (obj->Is3D()) {
    const VisVector_cl& p = obj->GetPosition();
    alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
    alSource3f(s, AL_POSITION, p.x, p.y, p.z);
    // Negative angles mean no cone: a zero direction and 360 degree angles make the source sound
    // alike in every direction.
    const bool cone = obj->GetConeInside() >= 0.0f && obj->GetConeOutside() >= 0.0f;
    const VisVector_cl d = obj->GetDirection();
    alSource3f(s, AL_DIRECTION, cone ? d.x : 0.0f, cone ? d.y : 0.0f, cone ? d.z : 0.0f);
    alSourcef(s, AL_CONE_INNER_ANGLE, cone ? obj->GetConeInside() : 360.0f);
    alSourcef(s, AL_CONE_OUTER_ANGLE, cone ? obj->GetConeOutside() : 360.0f);
  } else {
    // Beside the listener, whichever way it turns.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
  }
  // Example: volume 0.8, distance fade 0.5 and master 0.5 applied give gain 0.2; without the
  // master it is 0.4.
  alSourcef(s, AL_GAIN, obj->GetVolume() * obj->GetDistanceFade() * (obj->IsMasterVolumeApplied() ? m_fMaster : 1.0f));
  alSourcef(s, AL_PITCH, obj->GetPitch());
  // A stream loops by reading its file again.
  alSourcei(s, AL_LOOPING, !v.streamed && obj->IsLooped() ? AL_TRUE : AL_FALSE);

  // The source is stopped once; the state check keeps alSourceStop from being sent every frame.
  if (!obj->IsPlaying() || obj->IsDisposed()) {
    if (v.state != State::Stopped) {
      alSourceStop(s);
      v.state = State::Stopped;
    }
    return;
  }
  // A changed seek count means Play or SetPlayPosition was called, so playback restarts from the
  // instance's play position; a stopped voice starts the same way.
  if (v.state == State::Stopped || obj->GetSeekCount() != v.seekCount) StartAt(obj, v);
  v.seekCount = obj->GetSeekCount();
  if (obj->IsPaused() && v.state == State::Playing) {
    alSourcePause(s);
    v.state = State::Paused;
  } else if (!obj->IsPaused() && v.state == State::Paused) {
    alSourcePlay(s);
    v.state = State::Playing;
  }
  // Only a playing stream is refilled; a paused one keeps its queued buffers.
  if (v.streamed && v.state == State::Playing) RefillStream(obj, v);
}

void VOpenALBackend::StartAt(VSoundObject* obj, Voice& v) {
  const ALuint s = v.source;
  const float seconds = obj->GetPlayPosition();
  alSourceStop(s);
  if (v.streamed) {
    // Stopped, every queued buffer can be taken off and filled again.
    alSourcei(s, AL_BUFFER, 0);
    // Seconds to frames: 1.5 s at 44100 Hz seeks to frame 66150.
    v.file->Seek((int64_t)std::llround((double)seconds * v.sampleRate));
    for (ALuint b : v.buffers) {
      // Only buffers that got data are queued; near the end of an unlooped file fewer than four
      // are.
      if (!FillStreamBuffer(v, b, obj->IsLooped())) break;
      alSourceQueueBuffers(s, 1, &b);
    }
  } else {
    // An offset given to a stopped source applies when it plays.
    alSourcef(s, AL_SEC_OFFSET, seconds);
  }
  alSourcePlay(s);
  v.state = State::Playing;
}

bool VOpenALBackend::FillStreamBuffer(Voice& v, unsigned buffer, bool looped) {
  // Example: 44100 Hz asks for 11025 frames; a rate below 4 still asks for one frame.
  const int64_t want = v.sampleRate / 4 > 0 ? v.sampleRate / 4 : 1;  // a quarter second per buffer
  std::vector<int16_t> samples, more;
  int64_t got = Decode(*v.file, want, samples);
  // A looped stream goes on from its start; an empty file ends it.
  while (looped && got < want && v.file->GetFrameCount() > 0) {
    v.file->Seek(0);
    // Reads only what is still missing, so a looped buffer ends up with 'want' frames unless the
    // file yields none.
    const int64_t n = Decode(*v.file, want - got, more);
    if (n <= 0) break;
    samples.insert(samples.end(), more.begin(), more.end());
    got += n;
  }
  // Nothing decoded at the end of an unlooped stream: the caller leaves this buffer off the queue.
  if (got <= 0) return false;
  alBufferData(buffer, v.format, samples.data(), (ALsizei)(samples.size() * sizeof(int16_t)), v.sampleRate);
  return true;
}

void VOpenALBackend::RefillStream(VSoundObject* obj, Voice& v) {
  const ALuint s = v.source;
  ALint processed = 0;
  // Processed buffers have been played through; each is unqueued, refilled from the file and
  // queued again behind the rest.
  alGetSourcei(s, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0) {
    ALuint b = 0;
    alSourceUnqueueBuffers(s, 1, &b);
    // A buffer that gets no data stays off the queue, so the queue shrinks as an unlooped stream
    // ends.
    if (FillStreamBuffer(v, b, obj->IsLooped())) alSourceQueueBuffers(s, 1, &b);
  }
  // A stream that ran dry between two frames starts again once it has buffers.
  ALint state = 0, queued = 0;
  alGetSourcei(s, AL_SOURCE_STATE, &state);
  alGetSourcei(s, AL_BUFFERS_QUEUED, &queued);
  // A stopped source with nothing queued is a stream that has ended, and it stays stopped.
  if (state == AL_STOPPED && queued > 0) alSourcePlay(s);
}
