// The game's application frame: engine start with the data folders and video
// mode, the per-frame driver with its debug keys, FPS and help overlay, and
// scene loading.
#include "core/VisMainApp.h"

#include "Factories/ShipFactory.h"
#include "Managers/BattleManager.h"
#include "Managers/ArtifactManager.h"
#include "Managers/FogOfWarManager.h"
#include "Managers/GameSessionManager.h"
#include "Managers/JokeManager.h"
#include "Managers/MouseCursorManager.h"
#include "Managers/MusicManager.h"
#include "Managers/NoiseManagerProto.h"
#include "Managers/PauseManager.h"
#include "Managers/SaveGameManager.h"
#include "Managers/SettingsManager.h"
#include "Managers/SoundManager.h"
#include "Managers/TownManager.h"
#include "Missions/MissionManager.h"
#include "core/GameManager.h"
#include "core/RtsManager.h"
#include "gui/GUIManager.h"
#include "util/Navigation.h"

#include "engine/render/VGLDevice.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Stays null until StartEngine creates the map, and DeInitSample sets it back to null, so every
// reader checks it before use.
VInputMap* VisMainApp::s_pInputMap = nullptr;

namespace {
// The FPS value is an average over at least this many seconds of frames, so it changes about ten
// times a second.
const float kFPSInterval = 0.1f;
// Size of the buffer that receives the working folder in the constructor.
const int kMaxPathLength = 4096;

// Each entry goes to AddSampleDataDir in this order, after the old data folders are removed; an
// entry that matches no package or folder is skipped.
const char* const kSampleDataDirs[] = {
    "..\\..\\..\\data\\models", "..\\..\\..\\data\\textures", "..\\..\\..\\data\\meshes",
    "..\\..\\..\\data\\sounds", "..\\..\\..\\data\\misc",     "..\\..\\..\\base",
    "..\\..\\..\\data",         "..\\..\\..\\data\\music",    "..\\..\\..\\data\\scenes",
    "..\\..\\..\\savegames",
};

// Pairs one debug render bit with the message shown when the F4 cycle reaches it.
struct DebugFlagName {
  unsigned flag;
  const char* name;
};
// Looked up in this order.
const DebugFlagName kDebugFlagNames[] = {
    {0x1, "Display vision version"},
    {0x2, "Display object triangle count"},
    {0x4, "Display object visibility bounding box"},
    {0x8, "Display object vis area assignment"},
    {0x80, "Display light influence bounding box"},
    {0x100, "Display trace lines"},
    {0x200, "Display stencil shadow silhouettes"},
    {0x400, "Display stencil shadow volumes"},
    {0x10, "Display visibility objects"},
    {0x40, "Display portals"},
    {0x20, "Display visibility zones"},
    {0x4000, "Scripting statistics"},
    {0x8000, "Display object render order"},
    {0x10000, "Display thread workload"},
    {0x20000, "Display streaming zones"},
};

// Input-map bindings of the application (engine control values).
struct Binding {
  // Control index in the input map that the game reads with GetTrigger.
  int control;
  // Input device the control is read from.
  int device;
  // Key or button value on that device, passed to the engine unchanged.
  unsigned value;
  bool single;  // reported once per press; otherwise a value with dead zone 0.2
};
// StartEngine maps every row into a fresh input map; a control may appear in several rows, so one
// control can answer to a key and a pad button.
const Binding kBindings[] = {
    {0, V_KEYBOARD, 101, true},         {9, V_KEYBOARD, 0xFF00009A, true}, {8, V_KEYBOARD, 0xFF0000BF, true},
    {3, V_KEYBOARD, 0xFF0000B9, true},  {14, V_KEYBOARD, 146, true},       {15, V_KEYBOARD, 134, true},
    {16, V_KEYBOARD, 87, true},         {17, V_KEYBOARD, 101, true},       {19, V_KEYBOARD, 105, true},
    {18, V_KEYBOARD, 104, true},        {20, V_KEYBOARD, 102, true},       {21, V_KEYBOARD, 103, true},
    {22, V_KEYBOARD, 123, true},        {23, V_KEYBOARD, 124, true},       {24, V_KEYBOARD, 80, false},
    {25, V_KEYBOARD, 78, false},        {16, V_PAD0, 10, false},           {19, V_PAD0, 3, true},
    {18, V_PAD0, 2, true},              {20, V_PAD0, 0, true},             {21, V_PAD0, 1, true},
};

// A control counts as triggered whenever its trigger value is not exactly zero; for the single-hit
// rows this is true only in the frame of the press.
bool Triggered(VInputMap* map, int control) { return map->GetTrigger(control) != 0.0f; }
}  // namespace

// Readers must allow for null, both before StartEngine and after DeInitSample.
VInputMap* VisMainApp::GetInputMap() { return s_pInputMap; }

VisMainApp::VisMainApp() {
  // Room for the sixteen default help lines without growing the list.
  m_helpLines.Reserve(16);
  // Zero-filled so that a failed query leaves an empty string, and then no start folder is
  // recorded.
  char folder[kMaxPathLength] = {};
  // The folder is remembered because InitSample makes the program's folder current; the destructor
  // switches back to this one.
  if (VFileHelper::GetCurrentDirectory(folder, kMaxPathLength)) m_sStartFolder = folder;
  Vision::Message.Add("Press 'F1' for help.");
}

VisMainApp::~VisMainApp() {
  // The watch may still be registered if the mouse camera outlived the app, so it is removed
  // before the member goes away.
  GameManager::Callbacks.OnEntityDestroyed.DeregisterCallback(&m_mouseCameraWatch);
  FreeHelpText();
  if (!m_sStartFolder.empty()) VFileHelper::SetCurrentDirectory(m_sStartFolder.c_str());
  m_sLoadingImage.Reset();
}

// Bits of flags as the code reads them: 0x1 full screen, 0x2 ask windowed or full screen, 0x20
// take the desktop resolution, 0x4/0x8/0x400 multisampling, 0x10 stencil, 0x800 skip the data
// folders, 0x1000 no default help and no debug keys.
bool VisMainApp::InitSample(const char* caption, const char* sceneName, int flags, int width, int height,
                            int inputFlags, int threadCount) {
  // What the caller asked for; the settings may still change the mode below.
  Vision::Error.SystemMessage("InitSample: %dx%d flags=0x%X input=0x%X", width, height, (unsigned)flags,
                              (unsigned)inputFlags);
  // The application and the read cache are set before anything reads files.
  Vision::SetApplication(this);
  Vision::File.SetReadCacheSize(0x100000);
  // Kept for HandleDebugKeys and HandleScreenshotKey, which check bit 0x1000 on every frame.
  m_iStartFlags = flags;
  // The engine opens its own window (a browser start before may have named one).
  VGLDevice::GetInstance().SetNativeWindow(nullptr);
  // Zero marks the engine's own start; GetWindowStyle gives it back to the caller.
  m_iWindowStyle = 0;

  // The help list is rebuilt here, so lines added before InitSample are lost.
  LoadHelpFile(nullptr, (flags & 0x1000) == 0);
  VisionAppHelpers::MakeEXEDirCurrent();
  // A null caption falls back to this text for the message boxes below.
  if (!caption) caption = "Engine Sample";

  // The player's answer replaces bit 0x1, so a yes gives a window even when full screen was asked
  // for.
  if (flags & 0x2) {
    if (VMessageBox("Do you want to run in windowed mode?", caption, VMB_YESNO | VMB_ICONQUESTION) == VIDYES)
      flags &= ~0x1;
    else
      flags |= 0x1;
  }

  // Use the adapter that shows the desktop; its monitor starts at the origin.
  const char* desktop = VVideo::GetDesktopMonitorName();
  // Without a desktop monitor name the loop never runs, and the adapter and window position keep
  // their configured values.
  for (int i = 0; desktop && i < VVideo::GetAdapterCount(); ++i) {
    const char* monitor = VVideo::GetAdapterMonitorName(i);
    if (monitor && strcmp(monitor, desktop) == 0) {
      m_videoConfig.m_iAdapter = i;
      m_windowConfig.m_iX = 0;
      m_windowConfig.m_iY = 0;
      break;
    }
  }

  // Resolution and refresh are adjusted only for full screen; a window keeps the size it was
  // given.
  const bool fullScreen = (flags & 0x1) != 0;
  int refresh = m_videoConfig.m_iRefreshRate;
  if (fullScreen) {
    VVideoMode current;
    VVideo::GetAdapterMode(m_videoConfig.m_iAdapter, current);
    // With 0x20 the desktop's own size replaces the requested one before the closest mode is
    // looked up.
    if (flags & 0x20) {
      width = current.m_iXRes;
      height = current.m_iYRes;
    }
    // Full screen is made as a borderless window covering the monitor.
    m_windowConfig.m_bBorderless = true;
    m_windowConfig.m_iCreationFlags = 1;
    VVideoMode mode = current;
    // If no mode is found, width, height and refresh stay as requested; GetClosestVideoMode has
    // already shown its message.
    if (GetClosestVideoMode(mode, width, height, current.m_iRefreshRate)) {
      width = mode.m_iXRes;
      height = mode.m_iYRes;
      refresh = mode.m_iRefreshRate;
    }
  }
  // For example 5760x1080 gives 5.33 and counts as triple wide, while 1920x1080 gives 1.78 and
  // does not; a height of 0 leaves the flag unchanged.
  if (height > 0) m_bTripleWide = (float)width / (float)height > 3.0f;

  if (flags & 0x2000) m_videoConfig.m_bTripleBuffer = true;
  m_windowConfig.m_sTitle = "Brinemark";
  if (flags & 0x8000) m_videoConfig.m_bResetOnFocusLoss = false;
  // The strongest bit wins: with 0x400 and 0x4 both set, 8x multisampling is used.
  if (flags & 0x400)
    m_videoConfig.m_iMultiSample = VVIDEO_MULTISAMPLE_8TIMES;
  else if (flags & 0x8)
    m_videoConfig.m_iMultiSample = VVIDEO_MULTISAMPLE_4TIMES;
  else if (flags & 0x4)
    m_videoConfig.m_iMultiSample = VVIDEO_MULTISAMPLE_2TIMES;
  else
    m_videoConfig.m_iMultiSample = VVIDEO_MULTISAMPLE_OFF;
  // The video config is only filled in here; the engine reads it in InitEngine inside StartEngine.
  m_videoConfig.m_bFullScreen = fullScreen;
  m_videoConfig.m_iXRes = width;
  m_videoConfig.m_iYRes = height;
  m_videoConfig.m_iRefreshRate = refresh;
  if (flags & 0x10) m_videoConfig.m_bEnableStencil = true;
  // Input devices are set up before the engine starts, so its start finds them.
  InitInputDevices(inputFlags);

  // Started before the data folders and settings are read.
  VStreamProcessor::Initialize(1);
  // With 0x800 the folders configured earlier stay as they are.
  if (!(flags & 0x800)) SetupSampleData();

  // The saved volume and resolution are applied after the video config is built, so the settings
  // have the final word on the mode.
  SettingsManager* settings = SettingsManager::GetInstance();
  settings->ApplyVolume();
  settings->ApplyResolution(false);

  // A failed start returns before any scene load; the failure box has already been shown.
  if (!StartEngine(caption, threadCount)) return false;
  // A null or empty scene name loads nothing, and the caller then picks the first scene itself.
  LoadScene(sceneName);
  return true;
}

// Unlike InitSample, this neither loads data folders, nor applies settings, nor loads a scene.
bool VisMainApp::InitSampleForBrowser(void* window, WNDPROC windowProc, VVIDEO_Multisample multisample) {
  Vision::SetApplication(this);
  Vision::File.SetReadCacheSize(0x100000);
  m_iStartFlags = 0;
  // The start flags are 0 here, so the default help lines are always added.
  LoadHelpFile(nullptr, true);
  VisionAppHelpers::MakeEXEDirCurrent();

  // A null window lets the engine create its own.
  VGLDevice::GetInstance().SetNativeWindow(window);
  m_windowConfig.SetWindowProc(windowProc);
  // Visible, clipping its siblings; the platform window keeps its own style.
  m_iWindowStyle = 0x14000000;
  m_windowConfig.m_bBorderless = false;
  m_windowConfig.m_iCreationFlags = 0;
  m_windowConfig.m_sTitle = "Brinemark";
  // The size is the window's: a native one is measured as the engine takes it, the
  // engine's own has the client area's.
  VRect client;
  // A native window keeps whatever size the config already holds; only the engine's own window
  // takes the client area's size.
  if (!window && VGetClientRect(nullptr, client)) {
    m_videoConfig.m_iXRes = client.right - client.left;
    m_videoConfig.m_iYRes = client.bottom - client.top;
  }
  m_videoConfig.m_bFullScreen = false;
  m_videoConfig.m_iMultiSample = multisample;
  Vision::Error.SystemMessage("InitSampleForBrowser: %s window, multisample %d", window ? "native" : "own",
                              (int)multisample);

  // Started before the engine, as in InitSample.
  VStreamProcessor::Initialize(1);
  // No thread count is given, so StartEngine uses the processor count.
  if (!StartEngine("Engine Sample", 0)) return false;
  // Computed only after the start, once the size of a native window is known.
  if (m_videoConfig.m_iYRes > 0) m_bTripleWide = (float)m_videoConfig.m_iXRes / (float)m_videoConfig.m_iYRes > 3.0f;
  return true;
}

// Shared by both starts; the caption is used only for the failure box.
bool VisMainApp::StartEngine(const char* caption, int threadCount) {
  // On failure nothing below runs, so the input map and m_bInitialized stay as they were.
  if (!InitEngine()) {
    // The mouse is released before the modal box, so the box can be clicked.
    Vision::Mouse.ReleaseDevice();
    VMessageBox("Failed to initialize the engine", caption, VMB_OK | VMB_ICONEXCLAMATION);
    return false;
  }

  // Any map from an earlier start is deleted first, so a second start makes no second live map.
  delete s_pInputMap;
  // Room for 92 controls with up to 20 alternatives each, enough for the control indexes used in
  // kBindings.
  s_pInputMap = new VInputMap(92, 20);
  // The console comes back on here; the plug-in start switched it off.
  Vision::Actions.SetConsoleManagerEnabled(true);
  // Single rows report one trigger per press, the others report a value with a dead zone of 0.2.
  for (const Binding& b : kBindings) {
    if (b.single)
      s_pInputMap->MapTrigger(b.control, b.device, b.value, true);
    else
      s_pInputMap->MapTriggerValue(b.control, b.device, b.value, 0.2f);
  }

  // One processor stays with the main thread.
  const int threads = threadCount != 0 ? threadCount : VGetProcessorCount();
  // For example 8 processors give 7 workers and 1 processor still gives 1; a caller passing 4 gets
  // 3.
  Vision::GetThreadManager().SetThreadCount(std::max(threads - 1, 1));

  // Shader support is checked before the first context is given its field of view.
  VisionAppHelpers::CheckShaderCompatibility();
  // Only the vertical field of view is set; without a current context this step is skipped.
  if (VisRenderContext_cl* context = VisRenderContext_cl::GetCurrentContext()) context->SetFOV(0.0f, 58.71551f);

  // Run refuses to step frames until this flag is set.
  m_bInitialized = true;
  // Benign warnings are turned off only after the start, so those raised while starting are still
  // reported.
  Vision::Error.SetReportBenignWarnings(false);
  return true;
}

void VisMainApp::DeInitSample() {
  // Volumes moved in the options are saved only by the next apply, which a player
  // who leaves from the title never reaches.
  if (SettingsManager::HasInstance()) SettingsManager::GetInstance()->SaveChangedSettings();
  // After this, GetInputMap returns null and the debug key handlers return at once.
  delete s_pInputMap;
  s_pInputMap = nullptr;
  // Frees the image name while the engine is still up.
  m_sLoadingImage.Reset();
  m_bInitialized = false;

  // The quit path may have deleted the game manager; its de-init still has to run.
  GameManager::GetInstance()->OneTimeDeInit();
  // Runs after the game manager's de-init and before the engine shuts down.
  RtsManager::GlobalManager().OneTimeDeInit();

  // These singletons go before DeInitEngine, while the engine they use still exists.
  ShipFactory::CleanInstance();
  FogOfWarManager::CleanInstance();
  GameSessionManager::CleanInstance();
  JokeManager::CleanInstance();
  SoundManager::CleanInstance();
  MusicManager::CleanInstance();
  ArtifactManager::CleanInstance();
  PauseManager::CleanInstance();
  MouseCursorManager::CleanInstance();

  DeInitEngine();
  // Unset last, once the engine is down.
  Vision::SetApplication(nullptr);
}

// States: 0 load requested, 1 loading, 2 failed, 3 loaded, 4 running. Loaded turns into running on
// the next query, so callers see 3 exactly once.
int VisMainApp::QuerySceneLoadState() {
  // A state of 3 or higher is never taken back to a loading state.
  if (m_iSceneLoadState >= 3) {
    m_iSceneLoadState = 4;
  } else if (m_sceneLoader.IsFinished()) {
    // A finished loader sets the result once; a state of 2 then stays 2 on every later query.
    if (m_iSceneLoadState == 0 || m_iSceneLoadState == 1)
      m_iSceneLoadState = m_sceneLoader.GetStatus() == VSceneLoader::STATUS_FAILED ? 2 : 3;
  } else {
    // While loading, each query shows a frame and moves the loader one step.
    UpdateScreen();
    m_sceneLoader.Tick();
    m_iSceneLoadState = 1;
  }
  return m_iSceneLoadState;
}

bool VisMainApp::Run() {
  // While the scene streams in, the frame loop keeps going without game logic.
  const int state = QuerySceneLoadState();
  if (state == 1) return true;
  // A failed load, or an engine that never started, ends the main loop.
  if (state == 2 || !m_bInitialized) return false;

  HandleDebugKeys();
  // While paused, the timer is forced, so no time piles up during the pause.
  if (m_bPaused) Vision::Timer.ForceTimer();

  // WantsToQuit comes from the base application.
  if (!WantsToQuit()) {
    CountFrame();
    // The game's pre-frame and post-frame callbacks wrap the engine's frame, so handlers see the
    // state before and after the engine updates.
    BaseEntityDataObject pre(&GameManager::Callbacks.OnPreFrame, nullptr);
    GameManager::Callbacks.OnPreFrame.TriggerCallbacks(&pre);
    const bool result = VisionApp_cl::Run();
    // Printed after the base frame, as the comment above PrintOverlay explains.
    PrintOverlay();
    BaseEntityDataObject post(&GameManager::Callbacks.OnPostFrame, nullptr);
    GameManager::Callbacks.OnPostFrame.TriggerCallbacks(&post);
    return result;
  }

  // A quit was requested: the campaign's singletons go first.
  m_sLoadingImage.Reset();
  SaveGameManagerProto::CleanInstance();
  FogOfWarManager::CleanInstance();
  GameManager::CleanInstance();
  ShipFactory::CleanInstance();
  TownManager::CleanInstance();
  NoiseManagerProto::CleanInstance();
  JokeManager::CleanInstance();
  ArtifactManager::CleanInstance();
  PauseManager::CleanInstance();
  MouseCursorManager::CleanInstance();
  // False ends the main loop.
  return false;
}

void VisMainApp::CountFrame() {
  // For example, frames of 1/60 s each reach 0.1 s after six frames, which gives 6 / 0.1 = 60 FPS.
  ++m_iFrameCounter;
  m_fFPSTime += Vision::Timer.GetTimeDifference();
  if (m_fFPSTime >= kFPSInterval) {
    // Dividing by the time actually gathered, not by the interval, keeps a long frame from
    // inflating the value.
    m_fFPS = (float)m_iFrameCounter / m_fFPSTime;
    m_iFrameCounter = 0;
    m_fFPSTime = 0.0f;
  }
}

// The engine clears the screen texts when its frame starts, so the overlay is
// printed once the frame has run and stays until the next one.
void VisMainApp::PrintOverlay() {
  // Placed 20 pixels above the bottom edge; ceilf turns 59.2 into 60.
  if (m_bShowFPS) Vision::Message.Print(m_iFPSTextX, VVideo::GetCurrentHeight() - 20, "FPS : %4d", (int)ceilf(m_fFPS));
  // Help lines start at (9, 16) and are spaced 12 pixels apart.
  if (m_bShowHelp) {
    for (int i = 0; i < m_helpLines.GetLength(); ++i)
      Vision::Message.Print(m_iHelpX, m_iHelpY + 12 * i, "%s", m_helpLines.Get(i)->AsChar());
  }
}

unsigned VisMainApp::NextDebugRenderFlags(unsigned flags) {
  // Examples: 0 gives 1, 1 gives 2, 0x40000 gives 0x80000, and 0x80000 or more wraps to 0.
  if (flags == 0) return 1;
  if (flags >= 0x80000) return 0;
  // The cycle walks one bit at a time, assuming the word held a single bit; a mixed word simply
  // doubles.
  return flags * 2;
}

const char* VisMainApp::GetDebugRenderFlagName(unsigned flags) {
  // The first table entry sharing a bit wins; a word with none of the table's bits, such as 0x1000
  // or 0, gives the empty text.
  for (const DebugFlagName& n : kDebugFlagNames) {
    if (!(flags & n.flag)) continue;
    // Scripting statistics need a script manager, so the message says when none is installed.
    if (n.flag == 0x4000 && !Vision::GetScriptManager()) return "Scripting statistics (no script manager installed)";
    return n.name;
  }
  return "";
}

void VisMainApp::HandleScreenshotKey() {
  VInputMap* map = s_pInputMap;
  // Start flag 0x1000 turns off screenshots, as it does the other debug keys.
  if (!map || (m_iStartFlags & 0x1000) || !Triggered(map, 8)) return;
  if (Vision::Renderer.SaveScreenShot())
    Vision::Message.Add("Saved screenshot ...");
  else
    Vision::Message.Add("Screenshot could not be saved! Write protection?");
}

void VisMainApp::HandleDebugKeys() {
  VInputMap* map = s_pInputMap;
  if (!map) return;

  // Help and pause still work under start flag 0x1000; only the keys after the return below are
  // turned off.
  if (Triggered(map, 2)) m_bShowHelp = !m_bShowHelp;
  // Pause keys are ignored while the console is open, so typing there cannot pause the game.
  if (!Vision::Actions.IsConsoleOpen()) {
    if (Vision::Key.IsPressed_SC(25)) {
      PauseManager* pause = PauseManager::GetInstance();
      // Full pause and game pause are kept apart in PauseManager, each toggled by its own key.
      pause->SetFullPause(!pause->IsFullPaused());
    }
    if (Triggered(map, 10)) {
      PauseManager* pause = PauseManager::GetInstance();
      pause->SetGamePause(!pause->IsGamePaused());
    }
  }
  if (m_iStartFlags & 0x1000) return;

  if (Triggered(map, 3)) m_bShowFPS = !m_bShowFPS;
  if (Triggered(map, 4)) Vision::Renderer.SetWireframeMode(!Vision::Renderer.GetWireframeMode());
  if (Triggered(map, 5)) {
    // The next bit of the cycle is applied and its name shown, so pressing repeatedly steps
    // through every flag and back to none.
    const unsigned flags = NextDebugRenderFlags(Vision::Renderer.GetDebugRenderFlags());
    Vision::Renderer.SetDebugRenderFlags(flags);
    Vision::Message.Add("%s", GetDebugRenderFlagName(flags));
  }
  if (Triggered(map, 6)) {
    // The sum of both counts is reported as one number.
    const int reloaded = Vision::Renderer.ResetEffectCaches() + Vision::Renderer.ReloadShaderAssignments();
    Vision::Message.Add("%i resources were outdated and have been reloaded", reloaded);
  }
  // Flips only bit 0x2, the triangle count display, and leaves any other debug flags alone.
  if (Triggered(map, 7)) Vision::Renderer.SetDebugRenderFlags(Vision::Renderer.GetDebugRenderFlags() ^ 0x2);
  HandleScreenshotKey();
  if (Triggered(map, 11)) VProfiling::PreviousChart();
  if (Triggered(map, 12)) VProfiling::NextChart();
  if (Triggered(map, 13)) VProfiling::ResetMaxValues();

  // Both keys held together cancel each other, but the message is still shown.
  const bool narrower = Triggered(map, 26), wider = Triggered(map, 27);
  if (narrower || wider) {
    VisRenderContext_cl* context = VisRenderContext_cl::GetCurrentContext();
    if (context) {
      float fovX = 0.0f, fovY = 0.0f;
      context->GetFOV(fovX, fovY);
      const float dt = Vision::Timer.GetTimeDifference();
      // The change is 10 degrees per second of frame time: from 90 with a 0.5 s frame, narrowing
      // gives 85.
      if (narrower) fovX -= 10.0f * dt;
      if (wider) fovX += 10.0f * dt;
      // Clamped to between 5 and 160 degrees.
      fovX = fovX < 5.0f ? 5.0f : (fovX > 160.0f ? 160.0f : fovX);
      context->SetFOV(fovX, fovY);
      Vision::Message.Add("FOV is now: %f", fovX);
    }
  }
}

void VisMainApp::OnLoadWorldStatus(int status, float percent, const char* message) {
  VisionApp_cl::OnLoadWorldStatus(status, percent, message);
}

// Passes straight through to the base application.
void VisMainApp::FetchPhysicsResults() { VisionApp_cl::FetchPhysicsResults(); }

bool VisMainApp::RenderFrame() {
  // IsJustRendering reports true only while this base frame runs.
  m_bJustRendering = true;
  // Forced so the time since the last step does not fall into this frame.
  Vision::Timer.ForceTimer();
  const bool result = VisionApp_cl::Run();
  m_bJustRendering = false;
  return result;
}

// Renders and presents one frame without the game's pre/post callbacks or the debug keys.
void VisMainApp::RenderOnlyVisuals() {
  BeginRendering();
  GlobalTick();
  ActivateMainContext();
  RenderScene();
  UpdatePostRender();
  EndRendering();
  UpdateScreen();
  // A blocking video shows frames outside the main loop: what it shows can be kept too.
  HandleScreenshotKey();
  Vision::Key.SetSingleHitMode_SC(25, true);
}

VString VisMainApp::SceneFileName(const char* name) {
  VString file(name ? name : "");
  // The extension check ignores case: "sea.VSCENE" is kept as it is, while "sea" becomes
  // "sea.vscene".
  if (VStringICompare(VFileHelper::GetExtension(file.AsChar()), "vscene") != 0) file += ".vscene";
  return file;
}

void VisMainApp::LoadScene(const char* name) {
  // A null or empty name changes nothing, including the load state.
  if (!name || !*name) return;
  // State 0 lets the first query below turn a finished load into a result.
  m_iSceneLoadState = 0;
  const VString file = SceneFileName(name);
  // A load that cannot even start is fatal; failures found later show up as state 2.
  if (!m_sceneLoader.LoadScene(file)) Vision::Error.FatalError("%s", m_sceneLoader.GetLastError());

  // The GUI keeps drawing (the loading screen) while the scene streams in.
  while (QuerySceneLoadState() == 1) {
    Vision::Timer.Update();
    GUIManager* gui = GUIManager::GetInstance();
    IVisCallbackDataObject_cl sceneUpdate(&Vision::Callbacks.OnUpdateSceneBegin);
    gui->OnHandleCallback(&sceneUpdate);
    IVisCallbackDataObject_cl preRender(&Vision::Callbacks.OnFrameUpdatePreRender);
    gui->OnHandleCallback(&preRender);
    BeginRendering();
    GlobalTick();
    EndRendering();
    // Sleeps a millisecond between steps, so the wait does not spin a core at full load.
    VSleep(1);
  }
}

namespace {

// The level number of a downloadable level's scene ("DLC\01\scenes\level_NN\level_NN.vscene",
// either separator, any case); 0 for any other scene.
int DlcLevelOfScene(const char* file) {
  // Backslashes and lower case are forced, so "DLC/01/Scenes/Level_03/level_03.VSCENE" is read as
  // level 3.
  std::string name = file ? file : "";
  for (char& c : name) c = c == '/' ? '\\' : (char)std::tolower((unsigned char)c);
  int first = 0, second = 0, used = 0;
  // %n is not counted in the return value; requiring used to equal the length rejects trailing
  // text, and both numbers must agree, so "level_03\level_04" gives 0.
  if (std::sscanf(name.c_str(), "dlc\\01\\scenes\\level_%d\\level_%d.vscene%n", &first, &second, &used) != 2 ||
      used != (int)name.size() || first != second)
    return 0;
  // Negative or zero numbers give 0, which means no downloadable level.
  return first > 0 ? first : 0;
}

void LogStartCamera() {
  // Logged only; the start goes on whether or not a camera entity exists.
  const VisBaseEntity_cl* camera = Vision::Game.SearchEntity("CameraEntity");
  if (camera)
    Vision::Error.SystemMessage("Start scene set up: camera entity at %.1f %.1f %.1f", camera->GetPosition().x,
                                camera->GetPosition().y, camera->GetPosition().z);
  else
    Vision::Error.SystemMessage("Start scene set up: no camera entity");
}

}  // namespace

bool VisMainApp::LoadStartScene() {
  VString file;
  int location = 0;
  if (!Vision::GetStartScene(file, location)) return false;
  Vision::Error.SystemMessage("Start scene '%s' at location %d", file.AsChar(), location);
  // A downloadable level starts as the game starts it, in its own game mode.
  const int level = location == 1 ? DlcLevelOfScene(file.AsChar()) : 0;
  if (level > 0) {
    // StartDlc loads the level itself, so LoadScene and the land battle set-up below are skipped.
    MissionManager::GlobalManager().StartDlc(level);
    LogStartCamera();
    return true;
  }
  // The location is set before the load, so it is already in place while the scene loads.
  GameManager::GetInstance()->SetLocation(location);
  LoadScene(file.AsChar());
  // Returning true here still stops the game, because Run sees state 2 and returns false.
  if (m_iSceneLoadState == 2) return true;  // the failure ends the main loop

  if (location == 1) {
    // The land battle needs the scene's navigation map before the RTS manager starts.
    GameManager::GetInstance()->GetNavigation()->LoadSceneMap(file.AsChar());
    RtsManager& rts = RtsManager::GlobalManager();
    rts.Initialize();
    rts.SetLandBattle(true);
    // From now on the RTS manager is stepped at the start of each scene update.
    Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(&rts);
  } else {
    BattleManager::GetInstance()->InitCamera();
  }
  LogStartCamera();
  return true;
}

// Loading a null world empties the current scene.
void VisMainApp::UnloadScene() { Vision::LoadWorld(nullptr); }

void VisMainApp::LoadVisionEnginePlugin() {
  if (!Vision::Plugins.LoadEnginePlugin("VisionEnginePlugin"))
    Vision::Error.FatalError("Could not load VisionEnginePlugin.rEradov(D)");
}

bool VisMainApp::SetupSampleData(const char* unused) {
  // Clearing first means a second call adds no duplicate folders.
  Vision::File.RemoveAllDataDirectories();
  for (const char* dir : kSampleDataDirs) AddSampleDataDir(dir);

  const std::string programFolder = VisionAppHelpers::GetEXEDirectory();
  if (Vision::File.SetOutputDirectory(programFolder.c_str()) && Vision::File.AddDataDirectory(programFolder.c_str()))
    Vision::Error.SystemMessage("Output directory is \"%s\"", programFolder.c_str());
  else
    Vision::Error.SystemMessage("Failed to set output directory; Defaulting to standard output dir");
  // True even when the output folder could not be set; only the message differs.
  return true;
}

bool VisMainApp::AddSampleDataDir(const char* name) {
  // Null or empty names are rejected before any path is built.
  if (!name || !*name) return false;
  // A package file comes before a plain folder, the program's own tree before data.
  const std::string prefixes[] = {std::string(".\\") + name, std::string("..\\..\\..\\data\\") + name};
  for (const std::string& base : prefixes) {
    const std::string candidates[] = {base + ".v", base + ".zip", base};
    for (int i = 0; i < 3; ++i) {
      const std::string& c = candidates[i];
      // The first two candidates must be files, the third a directory.
      if (i < 2 ? !VFileHelper::ExistsFile(c.c_str()) : !VFileHelper::ExistsDir(c.c_str())) continue;
      Vision::Error.SystemMessage("Adding data directory \"%s\"", c.c_str());
      // Stops at the first candidate that exists and returns whether the engine accepted it, so at
      // most one is added per name.
      return Vision::File.AddDataDirectory(c.c_str());
    }
  }
  // False when no candidate exists.
  return false;
}

bool VisMainApp::GetClosestVideoMode(VVideoMode& mode, int width, int height, int refresh) {
  const int adapter = m_videoConfig.m_iAdapter;
  const int count = VVideo::GetAdapterModeCount(adapter);
  int best = -1;
  int bestDistance = 0;
  VVideoMode bestMode;
  for (int i = 0; i < count; ++i) {
    VVideoMode m;
    if (!VVideo::GetAdapterModeAt(adapter, i, m)) continue;
    // The distance sums the differences in width, height and refresh: for 1920x1080 at 60,
    // 1920x1200 at 60 scores 120 and 1680x1050 at 60 scores 270, so the first wins.
    const int distance = abs(m.m_iXRes - width) + abs(m.m_iYRes - height) + abs(m.m_iRefreshRate - refresh);
    // The strict less-than keeps the earlier mode on a tie.
    if (best < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
      bestMode = m;
    }
  }
  // Reached when the adapter lists no modes or none could be read; mode is then left unchanged.
  if (best < 0) {
    Vision::Mouse.ReleaseDevice();
    VString text;
    text.Format("Resolution (%dx%d) not supported!", mode.m_iXRes, mode.m_iYRes);
    VMessageBox(text.AsChar(), "", VMB_OK | VMB_ICONEXCLAMATION);
    return false;
  }
  // Only resolution and refresh are copied into the caller's mode; its other fields stay as they
  // were.
  mode.m_iXRes = bestMode.m_iXRes;
  mode.m_iYRes = bestMode.m_iYRes;
  mode.m_iRefreshRate = bestMode.m_iRefreshRate;
  return true;
}

void VisMainApp::FreeHelpText() {
  // The list owns its strings, so each is deleted before the list is cleared.
  for (VString* line : m_helpLines) delete line;
  m_helpLines.Clear();
}

// A null text becomes an empty line, so the list never holds a null.
void VisMainApp::AddHelpText(const char* text) { m_helpLines.Append(new VString(text ? text : "")); }

void VisMainApp::SetHelpText(int index, const char* text) {
  // A negative index is ignored.
  if (index < 0) return;
  while (m_helpLines.GetLength() <= index) m_helpLines.Append(new VString());
  *m_helpLines[index] = text ? text : "";
}

// Counts file lines, default lines and any padding lines alike.
int VisMainApp::GetHelpLineCount() const { return m_helpLines.GetLength(); }

const char* VisMainApp::GetHelpLine(int i) const {
  // An index outside the list gives null rather than failing.
  return i >= 0 && i < m_helpLines.GetLength() ? m_helpLines.Get(i)->AsChar() : nullptr;
}

bool VisMainApp::LoadHelpFile(const char* file, bool addDefaults) {
  // Replaces rather than extends the current help.
  FreeHelpText();
  // True when no file is given, so only a missing or unreadable file makes this false.
  bool found = true;
  if (file) {
    // The file manager looks through the data folders in their order.
    std::vector<std::string> lines;
    // Lines read before a failure are still added.
    found = Vision::File.ReadTextLines(file, lines);
    for (const std::string& line : lines) AddHelpText(line.c_str());
  }
  // Defaults come after any lines from the file.
  if (addDefaults) {
    AddHelpText("F1 - Help");
    AddHelpText("F2 - Toggle fps display");
    AddHelpText("F3 - Toggle wireframe");
    AddHelpText("F4 - Cycle through debug rendering info");
    AddHelpText("F5 - Reload modified resources");
    AddHelpText("F6 - Toggle polygon count");
    IVisPhysicsModule_cl* physics = GetPhysicsModule();
    // The gravity line is shown only with a physics module whose type is not 1.
    if (physics && physics->GetType() != 1) AddHelpText("F7 - Toggle gravity");
    AddHelpText("F8 - Save screenshot");
    AddHelpText("F9 - Previous profiling chart");
    AddHelpText("F10 - Next profiling chart");
    AddHelpText("F11 - Reset profiling max values");
    AddHelpText("KP -/+ - Increase/decrease fov");
    AddHelpText("ESC - Quit");
  }
  return found;
}

VisBaseEntity_cl* VisMainApp::EnableMouseCamera() {
  // Created at most once; after the watch clears the pointer, the next call makes a new one.
  if (!m_pMouseCamera) {
    m_pMouseCamera = Vision::Game.CreateEntity("VisMouseCamera_cl", VisVector_cl(0, 0, 0));
    // The watch is registered only when creation succeeded, and it removes itself again once it
    // fires.
    if (m_pMouseCamera) GameManager::Callbacks.OnEntityDestroyed.RegisterCallback(&m_mouseCameraWatch);
  }
  return m_pMouseCamera;
}

void VisMainApp::MouseCameraWatch::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Only the destroy callback for this app's mouse camera counts; other entities and other senders
  // are ignored.
  if (!data || data->m_pSender != &GameManager::Callbacks.OnEntityDestroyed ||
      static_cast<BaseEntityDataObject*>(data)->m_pEntity != m_app.m_pMouseCamera)
    return;
  m_app.m_pMouseCamera = nullptr;
  // Deregistered here, so a new mouse camera must register again in EnableMouseCamera.
  GameManager::Callbacks.OnEntityDestroyed.DeregisterCallback(this);
}

void VisMainApp::SetupLoadingScreen(bool on, const char* image, float fadeTime) {
  m_bLoadingScreen = on;
  // A null image leaves an empty name.
  m_sLoadingImage = image;
  m_fLoadingFadeTime = fadeTime;
}
