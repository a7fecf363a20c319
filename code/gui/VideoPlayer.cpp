// Video playback into a texture.
#include "gui/VideoPlayer.h"

#include "Managers/MusicManager.h"
#include "Managers/SoundManager.h"
#include "core/VisMainApp.h"
#include "engine/base/VisError.h"
#include "engine/base/VisFile.h"
#include "engine/base/VisInput.h"
#include "engine/base/VisTimer.h"
#include "engine/core/VisCallbacks.h"
#include "engine/core/VisionApp.h"
#include "engine/os/VOs.h"
#include "engine/os/VVideoStream.h"
#include "engine/render/VTextureManager.h"
#include "engine/sound/VSoundManager.h"
#include "gui/FrameLoadingScreen.h"
#include "gui/GUIManager.h"
#include "gui/TextureRenderer.h"

#include <CEGUI/Window.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

const char* const kDataFolder = "..\\..\\..\\data";
const int kSkipKeys[] = {VGLK_ENTER, VGLK_ESC, VGLK_SPACE};
// How long the main thread waits for the decoder to reach the due frame.
const int kDueFrameWaitMs = 2000;
// A blocking video waits this long between passes that bring no new frame on the real clock.
const unsigned kIdlePassMs = 5;
// The sound is put back at the pictures' position when it strays further (seconds).
const float kSoundDrift = 0.1f;

bool AppHasFocus() { return !VisMainApp::HasInstance() || VisMainApp::GetInstance()->HasFocus(); }

bool SkipKeyPressed() {
  bool pressed = false;
  // Every key is read, so none keeps a press for later.
  for (int key : kSkipKeys) pressed |= Vision::Key.IsPressed(key);
  return pressed;
}

void SetSkipKeysSingleHit() {
  for (int key : kSkipKeys) Vision::Key.SetSingleHitMode(key, true);
}

// The loading screen lies above everything and would cover a blocking video for as
// long as it plays (its hold time does not run out while nothing else updates): it
// leaves the screen at once, its hiding kept, and the end of the video shows it again.
void PutLoadingScreenAside() {
  FrameLoadingScreen* screen = GUIManager::GetInstance()->GetLoadingScreen();
  if (CEGUI::Window* root = screen ? screen->GetRootWindow() : nullptr) root->setVisible(false);
}

}  // namespace

VideoPlayer_cl::VideoPlayer_cl() {
  Vision::Callbacks.OnVideoDeviceLost.RegisterCallback(this);
  Vision::Callbacks.OnVideoDeviceRestored.RegisterCallback(this);
}

VideoPlayer_cl::~VideoPlayer_cl() {
  Vision::Callbacks.OnVideoDeviceLost.DeregisterCallback(this);
  Vision::Callbacks.OnVideoDeviceRestored.DeregisterCallback(this);
  ReleaseVideoTexture();
  // The decoder writes into the renderer: it stops first.
  ReleaseGraph();
}

bool VideoPlayer_cl::BuildGraph(const char* file, const char* path) {
  ReleaseGraph();
  m_pStream = std::make_unique<VVideoStream>();
  m_pRenderer = std::make_unique<CTextureRenderer>();
  if (!m_pStream->Open(path)) {
    if (m_pStream->WasFileRead())
      Vision::Error.Warning("Video %s refused: %s", file, m_pStream->GetError().c_str());
    else
      Vision::Error.Warning("Video file not found or invalid ! (%s: %s)", file, m_pStream->GetError().c_str());
    ReleaseGraph();
    return false;
  }
  if (!m_pStream->Connect(m_pRenderer.get())) {
    Vision::Error.Warning("Video %s refused: %s", file, m_pStream->GetError().c_str());
    ReleaseGraph();
    return false;
  }
  // A sound track that cannot be played costs the player the sound, not the pictures.
  std::string why;
  if (m_pStream->HasAudio() && !MakeSound(path, why))
    Vision::Error.Warning("Video %s plays without sound: %s", file, why.c_str());
  m_iVideoWidth = m_pRenderer->GetWidth();
  m_iVideoHeight = m_pRenderer->GetHeight();
  return true;
}

void VideoPlayer_cl::ReleaseGraph() {
  if (m_spSound) {
    m_spSound->DisposeObject();
    m_spSound = nullptr;
  }
  m_bSoundTrack = false;
  m_pStream.reset();
  m_pRenderer.reset();
}

bool VideoPlayer_cl::MakeSound(const char* path, std::string& why) {
  const std::string file = path;
  // Opened here whether or not the sound engine runs, so that a track which does not
  // decode fails the same everywhere; the sound engine takes this reader first.
  auto opened = std::make_shared<std::unique_ptr<IVPcmSource>>(VVideoStream::OpenSoundTrack(file.c_str(), &why));
  if (!*opened) return false;
  VSoundManager& sound = VSoundManager::GlobalManager();
  // Without the sound engine nothing is heard at all, the video's sound neither.
  if (!sound.IsInitialized()) {
    m_bSoundTrack = true;
    return true;
  }
  VSoundResource* track = sound.CreateStreamedResource("<videosound>", 0, [file, opened] {
    return *opened ? std::move(*opened) : VVideoStream::OpenSoundTrack(file.c_str());
  });
  // The game's scene passes leave it alone: it belongs to the video.
  if (track) m_spSound = track->CreateInstance(VisVector_cl(0.0f, 0.0f, 0.0f), VSOUND_KEPT | VSOUND_NOCOLLECT);
  if (!m_spSound) {
    why = "the sound engine does not take its sound track";
    return false;
  }
  m_spSound->SetPaused(true);
  m_spSound->SetMasterVolumeApplied(false);
  m_bSoundTrack = true;
  return true;
}

void VideoPlayer_cl::SyncSound() {
  if (!m_spSound || !m_pStream) return;
  const bool running = m_iState == STATE_PLAYING;
  const float position = (float)m_pStream->GetCurrentPosition();
  if (running && position < m_spSound->GetLength() &&
      (!m_spSound->IsPlaying() || std::fabs(m_spSound->GetPlayPosition() - position) > kSoundDrift))
    m_spSound->Play(position);
  m_spSound->SetPaused(!running);
}

void VideoPlayer_cl::CreateVideoTexture() {
  m_spVideoTexture = Vision::TextureManager.Create2DTextureObject("<videotexture>", m_iVideoWidth, m_iVideoHeight, 2, 0x820);
  if (m_spVideoTexture) m_spVideoTexture->SetResourceFlag(0x200);
}

bool VideoPlayer_cl::AllocateFrameBuffer() {
  m_iFrameWidth = m_iVideoWidth;
  m_iFrameHeight = m_iVideoHeight;
  m_iBitsPerPixel = 32;
  try {
    m_frameBuffer.assign((size_t)m_iFrameWidth * m_iFrameHeight * 4, 0);
  } catch (const std::bad_alloc&) {
    m_frameBuffer.clear();
    return false;
  }
  return !m_frameBuffer.empty();
}

void VideoPlayer_cl::ReleaseVideoTexture() {
  if (m_spScreenMask) {
    m_spScreenMask->SetVisible(false);
    m_spScreenMask->SetTextureObject(nullptr);
  }
  if (m_spVideoTexture) {
    m_spVideoTexture->ReleaseDeviceHandle();
    m_spVideoTexture->EnsureUnloaded();
    m_spVideoTexture = nullptr;
  }
  m_spScreenMask = nullptr;
}

void VideoPlayer_cl::ApplyVolume(float volume) {
  if (!m_pStream) return;
  m_pStream->SetVolume(volume <= 1e-7f ? -10000L : (long)(500.0 * std::log((double)volume)));
  if (m_spSound) m_spSound->SetVolume(VVideoStream::GainOfVolume(m_pStream->GetVolume()));
}

void VideoPlayer_cl::SetVolume(float volume) { ApplyVolume(volume); }

long VideoPlayer_cl::GetAudioVolume() const { return m_pStream ? m_pStream->GetVolume() : 0; }
bool VideoPlayer_cl::HasSound() const { return m_pStream && m_bSoundTrack; }
double VideoPlayer_cl::GetPosition() const { return m_pStream ? m_pStream->GetCurrentPosition() : 0.0; }
double VideoPlayer_cl::GetDuration() const { return m_pStream ? m_pStream->GetDuration() : 0.0; }

void VideoPlayer_cl::ResumeSound() {
  MusicManager::GetInstance()->SetPaused(false);
  SoundManager::GetInstance()->SetPaused(false);
}

void VideoPlayer_cl::WaitForDueFrame() {
  if (!m_pStream) return;
  // The decoder learns the clock's position here. Runs that must repeat wait for the
  // frame due now; on the real clock the frame is taken whenever it is there.
  const bool repeatable = VVideo::IsHeadless() || Vision::Timer.GetFixedTimeStep() > 0.0f;
  m_pStream->WaitForDueFrames(repeatable ? kDueFrameWaitMs : 0);
}

bool VideoPlayer_cl::CopyFrameToTexture() {
  if (!m_pRenderer || m_bPausedForDeviceLoss || !m_pRenderer->IsFrameReady()) return false;
  const uint8_t* source = m_pRenderer->GetFrameBuffer();
  const int width = m_iFrameWidth, height = m_iFrameHeight, pitch = m_pRenderer->GetPitch();
  if (source && width == m_pRenderer->GetWidth() && height == m_pRenderer->GetHeight() &&
      m_frameBuffer.size() == (size_t)width * height * 4) {
    // The decoder's rows start at the bottom; the texture's at the top.
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = source + (size_t)y * pitch;
      uint8_t* out = &m_frameBuffer[(size_t)(height - 1 - y) * width * 4];
      for (int x = 0; x < width; ++x) {
        out[4 * x + 0] = row[3 * x + 0];
        out[4 * x + 1] = row[3 * x + 1];
        out[4 * x + 2] = row[3 * x + 2];
        out[4 * x + 3] = 0xFF;
      }
    }
  }
  m_pRenderer->ReleaseFrame();
  if (!m_spVideoTexture ||
      !m_spVideoTexture->UpdateRect(0, 0, 0, width, height, width * 4, m_frameBuffer.data())) {
    // One lost frame is no reason to end the program.
    Vision::Error.Warning("Failed to update the texture: video frame dropped");
    return false;
  }
  ++m_iShownFrames;
  return true;
}

int VideoPlayer_cl::PlayVideo(const char* file) {
  if (!file) file = "";
  const std::string path = VPathHelper::CombineDirAndFile(kDataFolder, file);
  MusicManager::GetInstance()->SetPaused(true);
  SoundManager::GetInstance()->SetPaused(true);
  // BuildGraph's line names the clip and why it does not play; no second line
  // guesses at a missing codec.
  if (!BuildGraph(file, path.c_str())) {
    ResumeSound();
    return 0;
  }
  Vision::Error.SystemMessage("VideoPlayer: playing %s", file);

  CreateVideoTexture();
  m_spScreenMask = new VisScreenMask_cl();
  m_spScreenMask->SetTextureObject(m_spVideoTexture);
  m_spScreenMask->SetPos(0.0f, 0.0f);
  m_spScreenMask->SetTargetSize((float)VVideo::GetCurrentWidth(), (float)VVideo::GetCurrentHeight());
  m_spScreenMask->SetFiltering(true);
  // Over every other mask: the markers of the campaign that starts under a
  // cutscene must not show on its picture.
  m_spScreenMask->SetOrder(std::numeric_limits<int>::max());
  m_spScreenMask->SetVisible(true);

  SoundManager* sound = SoundManager::GetInstance();
  ApplyVolume(sound->GetMasterVolume() * sound->GetSpeechVolume());
  if (!AllocateFrameBuffer()) {
    Vision::Error.Warning("Out of memory while allocating texture bitmap ! (%s: %dx%d pictures)\n", file,
                          m_iVideoWidth, m_iVideoHeight);
    ReleaseVideoTexture();
    ReleaseGraph();
    ResumeSound();
    return 0;
  }

  Play();
  SetSkipKeysSingleHit();
  SkipKeyPressed();
  m_bLoadingScreenWasVisible = GUIManager::GetInstance()->HideLoadingScreen(5.0f, 1.0f);
  if (m_bLoadingScreenWasVisible) PutLoadingScreenAside();

  VisMainApp* app = VisMainApp::HasInstance() ? VisMainApp::GetInstance() : nullptr;
  bool skipped = false;
  GUIManager::GetInstance()->SetBlockingVideoPlaying(true);
  // Every pass reads the input, so a key between two video frames is not missed.
  for (;;) {
    if (app) app->PollInput();
    if (SkipKeyPressed()) {
      skipped = true;
      break;
    }
    if (!m_pStream) {
      Stop();
      break;
    }
    Vision::Timer.Update();
    if (m_pStream->GetCurrentPosition() >= m_pStream->GetDuration()) {
      Stop();
      break;
    }
    if (!AppHasFocus()) {
      Stop();
      break;
    }
    // No scene update runs meanwhile: the video moves its own sound on the same
    // clock as its pictures and hands it to the sound back end.
    if (m_spSound) {
      m_spSound->Advance(Vision::Timer.GetTimeDifference());
      SyncSound();
      VSoundManager::GlobalManager().SyncBackend();
    }
    WaitForDueFrame();
    if (CopyFrameToTexture()) {
      if (app) app->RenderOnlyVisuals();
    } else if (Vision::Timer.GetFixedTimeStep() <= 0.0f || m_iState != STATE_PLAYING) {
      // Nothing new yet: the clock has to move on by itself.
      VSleep(kIdlePassMs);
    }
  }

  GUIManager::GetInstance()->SetBlockingVideoPlaying(false);
  if (skipped) {
    Stop();
    // The Escape that skipped the video must not open the in-game menu.
    GUIManager::GetInstance()->SetDelayAfterConversation();
  }
  SetSkipKeysSingleHit();
  Stop();
  // The back end hears of the stop now, not at the next scene update.
  if (m_spSound) VSoundManager::GlobalManager().SyncBackend();
  ReleaseVideoTexture();
  ResumeSound();
  Vision::Key.Reset();
  if (m_bLoadingScreenWasVisible) GUIManager::GetInstance()->ShowLoadingScreen();
  return 1;
}

int VideoPlayer_cl::InitStreamingVideo(const char* file) {
  if (!file) file = "";
  const std::string path = VPathHelper::CombineDirAndFile(kDataFolder, file);
  if (!BuildGraph(file, path.c_str())) return 0;
  CreateVideoTexture();
  SoundManager* sound = SoundManager::GetInstance();
  ApplyVolume(sound->GetMasterVolume() * sound->GetSpeechVolume());
  if (!AllocateFrameBuffer()) {
    Vision::Error.Warning("Out of memory while allocating texture bitmap ! (%s: %dx%d pictures)\n", file,
                          m_iVideoWidth, m_iVideoHeight);
    ReleaseVideoTexture();
    ReleaseGraph();
    return 0;
  }
  Play();
  m_bLoadingScreenWasVisible = GUIManager::GetInstance()->HideLoadingScreen(5.0f, 1.0f);
  return 1;
}

void VideoPlayer_cl::UpdateMainMenuVideo() {
  if (!m_pStream || !m_pRenderer) return;
  if (m_pStream->GetCurrentPosition() >= m_pStream->GetDuration()) RewindVideo();
  if (!AppHasFocus()) {
    m_bPausedForFocusLoss = true;
    Pause();
    return;
  }
  if (m_bPausedForFocusLoss) {
    m_bPausedForFocusLoss = false;
    Play();
  }
  SyncSound();
  if (m_bPausedForDeviceLoss) return;
  WaitForDueFrame();
  if (CopyFrameToTexture() && m_bPauseAfterNextFrame) Pause();
}

void VideoPlayer_cl::DeInitMainMenuVideo() {
  Stop();
  ReleaseVideoTexture();
  Vision::Key.Reset();
}

void VideoPlayer_cl::Play() {
  if (m_pStream && m_pStream->Run()) {
    m_iState = STATE_PLAYING;
    m_bPausedForDeviceLoss = false;
  }
  SyncSound();
}

void VideoPlayer_cl::Pause() {
  if (m_pStream && m_pStream->Pause()) m_iState = STATE_PAUSED;
  SyncSound();
}

void VideoPlayer_cl::Stop() {
  // Stopping the stream also stops the decoder: no frame reaches the renderer after this.
  if (m_pStream && m_pStream->Stop()) m_iState = STATE_STOPPED;
  if (m_spSound) m_spSound->Stop();
}

void VideoPlayer_cl::RewindVideo() {
  if (m_pStream) m_pStream->SetCurrentPosition(0.0);
  SyncSound();
}

bool VideoPlayer_cl::IsVideoAtEnd() {
  if (!m_pStream) return true;
  if (m_pStream->GetCurrentPosition() < m_pStream->GetDuration()) return false;
  Stop();
  return true;
}

void VideoPlayer_cl::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data) return;
  if (data->m_pSender == &Vision::Callbacks.OnVideoDeviceLost) {
    m_bPausedForDeviceLoss = true;
    Stop();
    if (m_pRenderer) m_pRenderer->ReleaseFrame();
    SetSkipKeysSingleHit();
    ReleaseVideoTexture();
    ResumeSound();
  } else if (data->m_pSender == &Vision::Callbacks.OnVideoDeviceRestored) {
    if (m_iVideoWidth > 0 && m_iVideoHeight > 0) {
      CreateVideoTexture();
      if (m_spVideoTexture && m_frameBuffer.size() == (size_t)m_iVideoWidth * m_iVideoHeight * 4)
        m_spVideoTexture->UpdateRect(0, 0, 0, m_iVideoWidth, m_iVideoHeight, m_iVideoWidth * 4, m_frameBuffer.data());
    }
    Play();
  }
}
