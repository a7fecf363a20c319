// The GUI manager: CEGUI start and teardown, layouts, frames, input, rendering
// and the loading screen.
#include "gui/GUIManager.h"

#include "Managers/LocalizationTable.h"
#include "Managers/MouseCursorManager.h"
#include "Managers/PauseManager.h"
#include "Managers/RadarManager.h"
#include "core/GameManager.h"
#include "core/VisMainApp.h"
#include "engine/Vision.h"
#include "gui/BaseWindow.h"
#include "gui/CeguiCompat.h"
#include "gui/FrameBattleHud.h"
#include "gui/FrameCaptainsLog.h"
#include "gui/FrameCharacterSelection.h"
#include "gui/FrameEndGame.h"
#include "gui/FrameFadeOut.h"
#include "gui/FrameInGameMessages.h"
#include "gui/FrameIngameMenu.h"
#include "gui/FrameJokeInBottle.h"
#include "gui/FrameLandBattleHud.h"
#include "gui/FrameLoadingScreen.h"
#include "gui/FrameLowHPOverlay.h"
#include "gui/FrameMainMenu.h"
#include "gui/FrameMap.h"
#include "gui/FrameMenuLoad.h"
#include "gui/FrameMissionLoadBar.h"
#include "gui/FramePotionHud.h"
#include "gui/FrameOptions.h"
#include "gui/FramePause.h"
#include "gui/FramePlayerInfo.h"
#include "gui/FrameToolBar.h"
#include "gui/FrameSaveLoad.h"
#include "gui/FrameSpecialWeapon.h"
#include "gui/FrameSpeechBubble.h"
#include "gui/FrameSpeechFrame.h"
#include "gui/FrameSpeechWindow.h"
#include "gui/FrameRadar.h"
#include "gui/FrameTutorial.h"
#include "gui/FrameWelcome.h"
#include "gui/FrameYesNoPopUp.h"
#include "gui/FrameConstruct.h"
#include "gui/FrameBarracks.h"
#include "gui/FrameBuildingInfo.h"
#include "gui/FrameEnemyShipInfo.h"
#include "gui/FramePlayerShipInfo.h"
#include "gui/FrameTownInfo.h"
#include "gui/FrameShipYard.h"
#include "gui/FrameCharacterScreen.h"
#include "gui/FrameInventory.h"
#include "gui/FrameAlchemist.h"
#include "gui/FramePirateMansion.h"
#include "gui/FrameTavern.h"
#include "gui/FrameTradingPost.h"
#include "gui/VideoPlayer.h"

#include <CEGUI/CEGUI.h>

#include <set>
#include <stdexcept>
#include <string>
#include <utility>

using CeguiCompat::ToGui;
using CeguiCompat::Try;

namespace {

// Init loads this scheme after the resource groups are set, and a failure ends the program,
// because without the scheme no widget type exists.
const char* const kScheme = "CorallineLook.scheme";

// Ties a cursor kind to its CEGUI image name, without the "Cursors/" part, and to the texture file
// handed to the MouseCursorManager when the software cursor is off.
struct CursorEntry {
  CURSOR_TYPES kind;
  const char* image;
  const char* texture;
};

// InitMouseCursors fills both cursor maps from these rows. A kind missing here makes
// GetCursorImageName return empty, and ChangeMouseCursor then returns false.
const CursorEntry kCursors[] = {
    {CURSOR_EMPTY, "MouseCursorEmpty", "gui/textures/cursors/empty.tga"},
    {CURSOR_DEFAULT, "MouseCursorDefault", "gui/textures/cursors/default.tga"},
    {CURSOR_CROSSHAIR, "MouseCursorCrosshair", "gui/textures/cursors/crosshair.tga"},
    {CURSOR_INVALID, "MouseCursorInvalid", "gui/textures/cursors/invalid.tga"},
    {CURSOR_FINGER, "MouseCursorFinger", "gui/textures/cursors/finger.tga"},
    {CURSOR_HOURGLASS, "MouseCursorHourglass", "gui/textures/cursors/hourglass.tga"},
};

struct LayoutEntry {
  int type;  // a WINDOW_TYPES value
  const char* file;
};

// The constructor copies these rows into m_layoutNames. Several types may share a file (three rows
// name Barracks.layout), and InitLayouts reports a missing shared file only once. A type with no
// row has no layout name, so GetLayoutName returns an empty string for it.
const LayoutEntry kLayoutTable[] = {
    {1, "PirateMansion.layout"}, {2, "TradingPost.layout"},
    {3, "Barracks.layout"}, {4, "Barracks.layout"},
    {5, "Barracks.layout"}, {6, "Tavern.layout"},
    {7, "ShipYard.layout"}, {8, "MadAlchemist.layout"},
    {9, "MainMenu.layout"}, {10, "Ingame.layout"},
    {11, "EndGame.layout"}, {12, "BattleHud.layout"},
    {13, "LandBattleHud.layout"}, {14, "PlayerInformation.layout"},
    {15, "SaveLoad.layout"}, {16, "InGameMessages.layout"},
    {17, "YesNoPopUp.layout"}, {18, "SpeechBubble.layout"},
    {19, "Radar.layout"}, {20, "HealthBar.layout"},
    {22, "Map.layout"}, {24, "CharacterScreen.layout"},
    {25, "SpeechWindow.layout"}, {26, "SpeechFrame.layout"},
    {27, "CaptainsLog.layout"}, {28, "Inventory.layout"},
    {29, "Construct.layout"}, {30, "Tutorial.layout"},
    {31, "CharacterSelection.layout"}, {32, "Options.layout"},
    {33, "MenuLoad.layout"}, {34, "ShipInfoEnemy.layout"},
    {35, "TownInfo.layout"}, {36, "PotionHud.layout"},
    {37, "ToolBar.layout"}, {38, "JokeInBottle.layout"},
    {39, "MissionLoadBar.layout"}, {40, "FadeOut.layout"},
    {42, "SpecialWeaponSelection.layout"}, {43, "BuildingInfo.layout"},
    {44, "Pause.layout"}, {45, "ShipInfoPlayer.layout"},
    {46, "UnitInfo.layout"}, {47, "LowHpOverlay.layout"},
};

// Enter, Escape and VGLK_THIRD_CLOSE close these screens when the key is released. ToggleWindow
// closes the others of them when one is toggled, and Escape does not open the in-game menu while
// one of them is visible.
const WINDOW_TYPES kClosablesOnKey[] = {
    WT_PIRATE_MANSION, WT_BASIC_UNIT_BUILDING, WT_ADVANCED_UNIT_BUILDING, WT_SPECIAL_UNIT_BUILDING,
    WT_SHIPYARD,       WT_ALCHEMIST,           WT_CONSTRUCT,              WT_CAPTAINS_LOG,
    WT_MAP,            WT_CHARACTER_SCREEN,    WT_INVENTORY,              WT_JOKE_IN_BOTTLE,
    WT_TUTORIAL,       WT_OPTIONS,             WT_SAVE_LOAD,
};

// Every text and tooltip of a layout is a localisation key.
bool LocalizeLayoutProperty(CEGUI::Window*, CEGUI::String& name, CEGUI::String& value, void*) {
  // Only non-empty Text and TooltipText values are looked up in the table; every other property
  // passes through unchanged.
  if ((name == "Text" || name == "TooltipText") && !value.empty())
    value = LocalizationTable::GetInstance()->GetText(value.c_str());
  return true;
}

// Put in front of a preloaded tree's widget names so that types sharing a file, such as the three
// barracks types, get distinct names: type 7 gives "x07" and type 12 gives "x12". GetLayout strips
// these three characters again before it names a copy.
std::string PrefixOf(WINDOW_TYPES type) {
  char prefix[16];
  snprintf(prefix, sizeof(prefix), "x%02d", (int)type);
  return prefix;
}

// Builds the full CEGUI image name, e.g. "MouseCursorDefault" becomes
// "Cursors/MouseCursorDefault". The same form is passed to setImage and is hashed as the key of
// m_cursorTextures.
std::string CursorImageFullName(const std::string& image) { return "Cursors/" + image; }

// Returns null when the engine cannot resolve the file; the caller stores that null as it is.
VTextureObject* LoadCursorTexture(const char* file) {
  std::string path;
  if (!Vision::File.ResolvePath(file, path)) return nullptr;
  return new VTextureObject(path.c_str());
}

// Every injection of input and every cursor change in this manager goes to CEGUI's default
// context; no other context is used.
CEGUI::GUIContext& Context() { return CEGUI::System::getSingleton().getDefaultGUIContext(); }

// Windows CEGUI destroys later are freed now.
void CleanDeadWindowPool() {
  // Inside Try, so a CEGUI exception here does not leave the per-frame callback or DestroyCegui.
  Try("dead window pool", [] {
    if (!CEGUI::WindowManager::getSingleton().isDeadPoolEmpty()) CEGUI::WindowManager::getSingleton().cleanDeadPool();
  });
}

}  // namespace

// Fills the layout table, with WT_NONE mapped to an empty name that InitLayouts skips, and
// registers for frame, scene, render, input, device and object callbacks. CEGUI itself is not
// started here: until Init succeeds, OnHandleCallback only runs the blocking timer.
GUIManager::GUIManager() {
  for (const LayoutEntry& entry : kLayoutTable) m_layoutNames[(WINDOW_TYPES)entry.type] = entry.file;
  m_layoutNames[WT_NONE] = "";
  m_closablesOnKey.assign(std::begin(kClosablesOnKey), std::end(kClosablesOnKey));

  GameManager::Callbacks.OnPostFrame.RegisterCallback(this);
  GameManager::Callbacks.OnPreFrame.RegisterCallback(this);
  Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this);
  Vision::Callbacks.OnRenderHook.RegisterCallback(this);
  Vision::Callbacks.OnUpdateSceneFinished.RegisterCallback(this);
  VInputCallbacks::OnKeyUp.RegisterCallback(this);
  VInputCallbacks::OnKeyDown.RegisterCallback(this);
  VInputCallbacks::OnMouseButtonDown.RegisterCallback(this);
  VInputCallbacks::OnMouseButtonUp.RegisterCallback(this);
  Vision::Callbacks.OnEngineDeInit.RegisterCallback(this);
  Vision::Callbacks.OnVideoDeviceLost.RegisterCallback(this);
  Vision::Callbacks.OnVideoDeviceRestored.RegisterCallback(this);
  Vision::Callbacks.OnObjectDestroyed.RegisterCallback(this);
}

// The callbacks are deregistered first, so no engine callback reaches the manager while it is
// being torn down.
GUIManager::~GUIManager() {
  GameManager::Callbacks.OnPostFrame.DeregisterCallback(this);
  GameManager::Callbacks.OnPreFrame.DeregisterCallback(this);
  Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
  Vision::Callbacks.OnRenderHook.DeregisterCallback(this);
  Vision::Callbacks.OnUpdateSceneFinished.DeregisterCallback(this);
  VInputCallbacks::OnKeyUp.DeregisterCallback(this);
  VInputCallbacks::OnKeyDown.DeregisterCallback(this);
  VInputCallbacks::OnMouseButtonDown.DeregisterCallback(this);
  VInputCallbacks::OnMouseButtonUp.DeregisterCallback(this);
  Vision::Callbacks.OnEngineDeInit.DeregisterCallback(this);
  Vision::Callbacks.OnVideoDeviceLost.DeregisterCallback(this);
  Vision::Callbacks.OnVideoDeviceRestored.DeregisterCallback(this);
  Vision::Callbacks.OnObjectDestroyed.DeregisterCallback(this);

  // UpdateGamePauseStatus reads this flag during the frame deletions below.
  m_bShuttingDown = true;
  // One at a time, so that a frame's destructor finds only live frames.
  m_pCurrentFrame = nullptr;
  // The overlay is also an entry of m_openFrames and is deleted by the loop, so this pointer is
  // cleared before the loop starts.
  m_pLowHPOverlay = nullptr;
  while (!m_openFrames.empty()) {
    BaseWindow* frame = m_openFrames.begin()->second;
    m_openFrames.erase(m_openFrames.begin());
    // As in CloseWindow: the windows go first, so that the events their
    // destruction fires (the mouse leaving them) still find the frame.
    if (frame && m_bInitialized) CeguiCompat::DestroyWindow(frame->GetRootWindow());
    delete frame;
  }
  // Bubbles, radar indicators and speech windows are kept outside m_openFrames and need their own
  // passes. Destroying the indicators also makes the RadarManager drop its markers.
  DestroySpeechBubbles();
  DestroyRadarIndicators();
  DestroySpeechWindows();
  m_cursorImageNames.clear();
  m_cursorTextures.clear();
  // The tool bar, like the loading screen, is kept outside the frame table. Its window is
  // destroyed only while CEGUI is still up.
  if (m_pToolbar && m_bInitialized) CeguiCompat::DestroyWindow(m_pToolbar->GetRootWindow());
  delete m_pToolbar;
  m_pToolbar = nullptr;
  delete m_pLoadingScreen;
  m_pLoadingScreen = nullptr;
  // Destroys the preloaded trees that the frames were copied from. This runs after all the frames
  // are gone and before CEGUI itself.
  DeInitLayouts();
  if (m_bInitialized) DestroyCegui();
}

// Tears CEGUI down in dependency order. Animation instances, key frames, affectors and animations
// go first, then the pending dead windows, the system and the renderer. The logger is deleted only
// if this manager created it.
void GUIManager::DestroyCegui() {
  Try("destroy animations", [] {
    CEGUI::AnimationManager& animations = CEGUI::AnimationManager::getSingleton();
    // Each destroy call shrinks its list, so index 0 is taken every time; counting upward would
    // skip entries.
    while (animations.getNumAnimations() > 0) {
      CEGUI::Animation* animation = animations.getAnimationAtIdx(0);
      animations.destroyAllInstancesOfAnimation(animation);
      while (animation->getNumAffectors() > 0) {
        CEGUI::Affector* affector = animation->getAffectorAtIdx(0);
        while (affector->getNumKeyFrames() > 0) affector->destroyKeyFrame(affector->getKeyFrameAtIdx(0));
        animation->destroyAffector(affector);
      }
      animations.destroyAnimation(animation);
    }
  });
  CleanDeadWindowPool();
  Try("destroy system", [] { CEGUI::System::destroy(); });
  CeguiCompat::DestroyRenderer(m_pRenderer);
  m_pRenderer = nullptr;
  delete m_pLogger;
  m_pLogger = nullptr;
  m_pBaseFrame = nullptr;
  m_bInitialized = false;
}

bool GUIManager::Init(void* device) {
  // A null device or a second call only returns the current state: true if CEGUI is already
  // initialised, false for a null device before that.
  if (!device || m_bInitialized) return m_bInitialized;

  const float width = (float)VVideo::GetCurrentWidth(), height = (float)VVideo::GetCurrentHeight();
  // The logger, renderer and system are created in one Try. A missing renderer is thrown, so it
  // takes the same failure path as a CEGUI exception.
  bool created = Try("system", [&] {
    CEGUI::Exception::setStdErrEnabled(false);
    // A logger that already exists is used but not owned. m_pLogger then stays null, so neither
    // DestroyCegui nor the failure path deletes it.
    if (!CEGUI::Logger::getSingletonPtr()) m_pLogger = new CEGUI::DefaultLogger();
    CEGUI::Logger::getSingleton().setLoggingLevel(CEGUI::Errors);
    CEGUI::Logger::getSingleton().setLogFilename("CEGUI.log", false);
    m_pRenderer = CeguiCompat::CreateRenderer(CEGUI::Sizef(width, height));
    if (!m_pRenderer) throw std::runtime_error("no renderer");
    CEGUI::System::setDefaultXMLParserName("TinyXMLParser");
    CEGUI::System::create(*m_pRenderer, nullptr, nullptr, nullptr, nullptr, "", "CEGUI.log");
  });
  // Everything created so far is undone and m_bInitialized stays false, so a later Init starts
  // again from nothing.
  if (!created) {
    CeguiCompat::DestroyRenderer(m_pRenderer);
    m_pRenderer = nullptr;
    delete m_pLogger;
    m_pLogger = nullptr;
    return false;
  }
  CeguiCompat::InstallEditboxValidators();

  // The gui folder: the first data folder that has one.
  m_sGuiFolder.clear();
  // Data directories are tried in order, and the loop stops at the first one with a gui subfolder.
  // If none has one, m_sGuiFolder stays empty, LayoutExists reports every layout missing, and the
  // scheme message below names that cause.
  for (int i = 0; i < Vision::File.GetMaxDataDirectoryCount() && m_sGuiFolder.empty(); ++i) {
    const char* dir = Vision::File.GetDataDirectory(i);
    if (!dir || !*dir) continue;
    std::string candidate = CeguiCompat::ResolveFilePath(VPathHelper::CombineDirAndFile(dir, "gui").c_str());
    if (VFileHelper::ExistsDir(candidate.c_str())) m_sGuiFolder = candidate;
  }

  // Must run before the scheme step, because the default cursor image is read from
  // m_cursorImageNames right after the scheme loads.
  InitMouseCursors();

  Try("resource groups", [&] {
    auto* provider = static_cast<CEGUI::DefaultResourceProvider*>(CEGUI::System::getSingleton().getResourceProvider());
    // The "absolute" group has an empty directory, so a file given with a full path can be loaded
    // through it.
    provider->setResourceGroupDirectory("absolute", "");
    // Each pair is a group name and its folder under the gui folder. Note that the looknfeels
    // group reads from "looknfeel", without the s.
    const char* const groups[][2] = {{"schemes", "schemes"},     {"imagesets", "imagesets"}, {"fonts", "fonts"},
                                     {"layouts", "layouts"},     {"looknfeels", "looknfeel"}, {"lua_scripts", "lua_scripts"},
                                     {"animations", "animations"}};
    for (const auto& group : groups)
      provider->setResourceGroupDirectory(group[0], ToGui(m_sGuiFolder + "/" + group[1] + "/"));
    CEGUI::ImageManager::setImagesetDefaultResourceGroup("imagesets");
    CEGUI::Font::setDefaultResourceGroup("fonts");
    CEGUI::Scheme::setDefaultResourceGroup("schemes");
    CEGUI::WidgetLookManager::setDefaultResourceGroup("looknfeels");
    CEGUI::WindowManager::setDefaultResourceGroup("layouts");
    CEGUI::ScriptModule::setDefaultResourceGroup("lua_scripts");
    CEGUI::AnimationManager::setDefaultResourceGroup("animations");
  });

  // Without its scheme the GUI has no widgets: no screen shows and no click reaches
  // the game, so the program ends with the reason instead of running on unseen.
  if (!Try("scheme", [] { CEGUI::SchemeManager::getSingleton().createFromFile(kScheme); })) {
    if (m_sGuiFolder.empty())
      Vision::Error.FatalError("The GUI scheme %s is missing: no data folder has a gui folder", kScheme);
    Vision::Error.FatalError("The GUI scheme %s does not load from %s/schemes (the reason is in the log)", kScheme,
                             m_sGuiFolder.c_str());
  }
  // With the hardware cursor, CEGUI's own cursor is hidden and only its image is tracked:
  // HandleRenderHook reads that image each frame and hands the matching texture to the
  // MouseCursorManager.
  Try("cursor", [&] {
    CEGUI::MouseCursor& cursor = Context().getMouseCursor();
    cursor.setDefaultImage(ToGui(CursorImageFullName(m_cursorImageNames[CURSOR_DEFAULT])));
    if (!m_bUseSoftwareCursor) {
      cursor.hide();
      cursor.subscribeEvent(CEGUI::MouseCursor::EventImageChanged,
                            CEGUI::Event::Subscriber(&GUIManager::CursorImageChanged, this));
    }
  });
  Try("tooltip", [] { Context().setDefaultTooltipType("CorallineLook/Tooltip"); });
  // Verdana-12 becomes the context's default font, used by widgets that name no font of their own.
  Try("font", [] {
    CEGUI::Font& font = CEGUI::FontManager::getSingleton().createFromFile("Verdana-12.font");
    Context().setDefaultFont(&font);
  });
  Try("animations", [] { CEGUI::AnimationManager::getSingleton().loadAnimationsFromXML("Animations.ceanim"); });
  // A tooltip stays while the mouse rests on its window.
  Try("tooltip time", [] {
    if (CEGUI::Tooltip* tooltip = Context().getDefaultTooltipObject()) tooltip->setDisplayTime(0.0f);
  });

  // Sets the display size to the current video mode and sets the camera FOV for the current
  // location.
  ResetResolution();

  // The mouse starts at the screen centre, e.g. (640, 360) in a 1280×720 mode. CEGUI and the
  // engine get the same point so that they agree; without video both start at (0, 0).
  const float x = VVideo::IsInitialized() ? width * 0.5f : 0.0f;
  const float y = VVideo::IsInitialized() ? height * 0.5f : 0.0f;
  Try("mouse start", [&] {
    Context().injectMousePosition(x, y);
    Context().getMouseCursor().setConstraintArea(nullptr);
  });
  Vision::Mouse.SetPosition(x, y);

  Try("root sheet", [&] {
    // The single root sheet. Frame roots, the tool bar, bubbles, speech windows, indicators and
    // the loading screen are all placed under it through AddToTheBaseFrame or ShowWindow.
    m_pBaseFrame = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "TheRoot");
    // Clicks on empty parts of the screen reach the game.
    m_pBaseFrame->setMousePassThroughEnabled(true);
    Context().setRootWindow(m_pBaseFrame);
  });

  // Only the system creation and the scheme decide whether Init succeeds; the other Try steps may
  // fail without changing the result.
  m_bInitialized = true;
  return true;
}

// Can run before CEGUI's system exists; in that case only the renderer is told the new size.
// Locations 0 and 2 get an FOV value of about 58.7 and location 1 about 26.2. Any other value,
// including -1 when there is no GameManager, leaves the FOV as it is.
void GUIManager::ResetResolution() {
  if (m_pRenderer) {
    const CEGUI::Sizef size((float)VVideo::GetCurrentWidth(), (float)VVideo::GetCurrentHeight());
    Try("display size", [&] {
      if (CEGUI::System::getSingletonPtr())
        CEGUI::System::getSingleton().notifyDisplaySizeChanged(size);
      else
        m_pRenderer->setDisplaySize(size);
    });
  }
  const int location = GameManager::HasInstance() ? GameManager::GetInstance()->GetLocation() : -1;
  VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
  if (!context) return;
  if (location == 0 || location == 2)
    context->SetFOV(0.0f, 58.71551f);
  else if (location == 1)
    context->SetFOV(0.0f, 26.23187f);
}

void GUIManager::PlayIntroVideos() {
  VideoPlayer_cl player;
  player.PlayVideo("cutscenes/intro_movie.wmv");
}

// ---------------------------------------------------------------------------
// Layouts

bool GUIManager::InitLayouts() {
  // Preloads a tree for each type that has a layout, so that GetLayout can later clone from it. It
  // needs a successful Init first.
  if (!m_bInitialized) return false;
  std::set<std::string> missing;
  for (const auto& entry : m_layoutNames) {
    if (entry.first == WT_NONE || entry.second.IsEmpty()) continue;
    // A type already loaded, for instance on demand by LoadLayout, is not loaded a second time.
    if (m_preloadedLayouts.count(entry.first)) continue;
    // The frames of a kind without its layout have no window: a screen that stays
    // empty and dead. The log names the file once, however many kinds share it.
    if (!LayoutExists(entry.second.AsChar())) {
      if (missing.insert(entry.second.AsChar()).second) ReportMissingLayout(entry.second.AsChar());
      continue;
    }
    // Widget names get the type's prefix, and every Text and TooltipText is localised while the
    // file loads, so every copy made later already carries translated text.
    CEGUI::Window* root = CeguiCompat::LoadLayout(entry.second.AsChar(), PrefixOf(entry.first), &LocalizeLayoutProperty);
    if (root) m_preloadedLayouts[entry.first] = root;
  }
  // Returns true even when some layouts were missing or failed to load; only a missing Init gives
  // false.
  return true;
}

bool GUIManager::DeInitLayouts() {
  // The names are cleared as well, so GetLayoutName returns an empty string afterwards.
  m_layoutNames.clear();
  if (m_bInitialized)
    for (auto& entry : m_preloadedLayouts) CeguiCompat::DestroyWindow(entry.second);
  m_preloadedLayouts.clear();
  return true;
}

const char* GUIManager::GetLayoutName(WINDOW_TYPES type) const {
  auto it = m_layoutNames.find(type);
  return it == m_layoutNames.end() ? "" : it->second.AsChar();
}

// Returns a new copy on each call. If the type has a preloaded tree, it is cloned; otherwise the
// file is loaded, kept as the type's tree, and then cloned. Returns null without CEGUI, without a
// file name, or when the file is not in the gui folder's layouts.
CEGUI::Window* GUIManager::LoadLayout(WINDOW_TYPES type, const char* file) {
  if (!m_bInitialized) return nullptr;
  if (CEGUI::Window* copy = GetLayout(type, nullptr)) return copy;
  if (!file || !*file || !LayoutExists(file)) return nullptr;
  // The loaded tree is kept as the preloaded layout and the frame gets a copy, so
  // closing the frame never destroys the tree later copies are made from.
  CEGUI::Window* root = CeguiCompat::LoadLayout(file, PrefixOf(type), &LocalizeLayoutProperty);
  if (!root) return nullptr;
  m_preloadedLayouts[type] = root;
  return GetLayout(type, nullptr);
}

bool GUIManager::LayoutExists(const char* file) const {
  // False whenever no gui folder was found, whatever the file.
  return !m_sGuiFolder.empty() && VFileHelper::ExistsFile((m_sGuiFolder + "/layouts/" + file).c_str());
}

void GUIManager::ReportMissingLayout(const char* file) const {
  // Without a gui folder, the path in the message starts with "gui", so the message still says
  // where the file was expected.
  const std::string path = (m_sGuiFolder.empty() ? std::string("gui") : m_sGuiFolder) + "/layouts/" + file;
  Vision::Error.Warning("The layout %s is missing (%s): its frames have no window", file, path.c_str());
  Try("missing layout", [&] {
    if (CEGUI::Logger* logger = CEGUI::Logger::getSingletonPtr())
      logger->logEvent(ToGui("The layout " + path + " is missing"), CEGUI::Errors);
  });
}

// Clones the type's preloaded tree. The copy is named after the tree's root with its first three
// characters (the PrefixOf part) removed and the caller's prefix added: a root "x35TownInfo" with
// prefix "2" gives "2TownInfo".
CEGUI::Window* GUIManager::GetLayout(WINDOW_TYPES type, const char* prefix) {
  if (!m_bInitialized) return nullptr;
  auto it = m_preloadedLayouts.find(type);
  if (it == m_preloadedLayouts.end() || !it->second) return nullptr;
  std::string name = CeguiCompat::ToUtf8(it->second->getName());
  // The min keeps the erase in range when a root name is shorter than three characters.
  name.erase(0, std::min<size_t>(3, name.size()));
  if (prefix) name.insert(0, prefix);
  CEGUI::Window* copy = CeguiCompat::CloneWindow(it->second, name);
  // The copy is a frame's root, which its frame destroys: a window it is shown in
  // (the main menu holds its pages) lets go of it when destroyed, not takes it along.
  if (copy) copy->setDestroyedByParent(false);
  return copy;
}

// ---------------------------------------------------------------------------
// Engine callbacks

template <class F>
void GUIManager::ForEachOpenFrame(F function) {
  // The open types are copied first and each is looked up again just before its call. A function
  // that opens or closes frames therefore cannot break the walk, and a type closed in the meantime
  // is simply skipped. The array has one slot for each type up to WT_LOW_HP_OVERLAY.
  WINDOW_TYPES types[WT_LOW_HP_OVERLAY + 1];
  size_t count = 0;
  for (const auto& entry : m_openFrames)
    if (count < std::size(types)) types[count++] = entry.first;
  for (size_t i = 0; i < count; ++i) {
    auto it = m_openFrames.find(types[i]);
    if (it != m_openFrames.end() && it->second) function(it->second);
  }
}

bool GUIManager::IsJustRendering() const {
  // While the main app only renders, mouse and key input are not passed to CEGUI.
  return VisMainApp::HasInstance() && VisMainApp::GetInstance()->IsJustRendering();
}

void GUIManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data) return;
  // Plain state: runs down whether or not CEGUI has started.
  if (data->m_pSender == &Vision::Callbacks.OnUpdateSceneBegin) UpdateBlockingTimer();
  if (!m_bInitialized) return;
  VCallback* sender = data->m_pSender;

  // Each phase serves the loading screen and the tool bar first, then the open frames and the
  // speech bubbles. The radar indicators and speech windows come last, through helpers that choose
  // their own work from the sender.
  if (sender == &GameManager::Callbacks.OnPreFrame) {
    // Windows queued for destruction by earlier closes are freed before any frame touches the GUI
    // this frame.
    CleanDeadWindowPool();
    if (m_pLoadingScreen) m_pLoadingScreen->OnBeforeGUIUpdate();
    if (m_pToolbar) m_pToolbar->OnBeforeGUIUpdate();
    // The overlay is an open frame as well, so it eases twice per frame.
    if (m_pLowHPOverlay) m_pLowHPOverlay->OnBeforeGUIUpdate();
    ForEachOpenFrame([](BaseWindow* frame) { frame->OnBeforeGUIUpdate(); });
    for (FrameSpeechBubble* bubble : m_speechBubbles) bubble->OnBeforeGUIUpdate();
    UpdateSpeechWindows(sender);
  } else if (sender == &Vision::Callbacks.OnUpdateSceneBegin) {
    if (m_pLoadingScreen) m_pLoadingScreen->OnBeforeSceneUpdate();
    if (m_pToolbar) m_pToolbar->OnBeforeSceneUpdate();
    ForEachOpenFrame([](BaseWindow* frame) { frame->OnBeforeSceneUpdate(); });
    for (FrameSpeechBubble* bubble : m_speechBubbles) bubble->OnBeforeSceneUpdate();
    UpdateRadarIndicators(sender);
    UpdateSpeechWindows(sender);
  } else if (sender == &Vision::Callbacks.OnUpdateSceneFinished) {
    if (m_pLoadingScreen) m_pLoadingScreen->OnAfterSceneUpdate();
    if (m_pToolbar) m_pToolbar->OnAfterSceneUpdate();
    ForEachOpenFrame([](BaseWindow* frame) { frame->OnAfterSceneUpdate(); });
    for (FrameSpeechBubble* bubble : m_speechBubbles) bubble->OnAfterSceneUpdate();
    UpdateRadarIndicators(sender);
    UpdateSpeechWindows(sender);
  } else if (sender == &GameManager::Callbacks.OnPostFrame) {
    if (m_pLoadingScreen) m_pLoadingScreen->OnAfterGUIUpdate();
    if (m_pToolbar) m_pToolbar->OnAfterGUIUpdate();
    // The overlay is closed here, before the loop below reaches its entry in the frame table.
    if (m_pLowHPOverlay && m_pLowHPOverlay->isRequestingRemove()) CloseWindow(WT_LOW_HP_OVERLAY, true);
    // CloseWindow with destroy erases the entry and returns the next iterator, and the loop
    // continues from it; frames not asking for removal are simply stepped past.
    for (auto it = m_openFrames.begin(); it != m_openFrames.end();) {
      if (it->second && it->second->isRequestingRemove())
        it = CloseWindow(it->first, true);
      else
        ++it;
    }
    // Runs after the removals, so only the frames that stay get their after-GUI update.
    ForEachOpenFrame([](BaseWindow* frame) { frame->OnAfterGUIUpdate(); });
    // A bubble gets its last update, and if it then reports finished it is destroyed in the same
    // pass: first its list entry, then its window, then the object.
    for (auto it = m_speechBubbles.begin(); it != m_speechBubbles.end();) {
      FrameSpeechBubble* bubble = *it;
      bubble->OnAfterGUIUpdate();
      if (!bubble->IsFinished()) {
        ++it;
        continue;
      }
      it = m_speechBubbles.erase(it);
      CeguiCompat::DestroyWindow(bubble->GetRootWindow());
      delete bubble;
    }
    UpdateRadarIndicators(sender);
    UpdateSpeechWindows(sender);
  } else if (sender == &Vision::Callbacks.OnObjectDestroyed) {
    // A bubble whose speaker is gone goes too, rather than point at nothing.
    VTypedObject* gone = static_cast<VisObjectDataObject_cl*>(data)->m_pObject;
    // Every bubble tied to the destroyed object loses its entity and has its display time set to
    // zero. A null object matches no bubble.
    for (FrameSpeechBubble* bubble : m_speechBubbles) {
      if (!gone || static_cast<VTypedObject*>(bubble->GetEntity()) != gone) continue;
      bubble->SetEntity(nullptr);
      bubble->SetDisplayTime(0.0f);
    }
  } else if (sender == &Vision::Callbacks.OnRenderHook) {
    // Only the GUI entry of the render hook draws the GUI; all other entries are ignored.
    if (static_cast<VisRenderHookDataObject_cl*>(data)->m_iEntry == VRH_GUI) HandleRenderHook();
  } else if (sender == &Vision::Callbacks.OnEngineDeInit) {
    // On engine shutdown the overlay is hidden, and the bubbles, indicators and speech windows
    // kept outside the frame table are destroyed.
    HideLowHPOverlay();
    DestroySpeechBubbles();
    DestroyRadarIndicators();
    DestroySpeechWindows();
  } else if (sender == &VInputCallbacks::OnMouseButtonDown) {
    // During loading or while the app only renders, a press is dropped entirely, and
    // m_bMouseOverGUI keeps its last value.
    if (IsJustRendering() || IsLoadingScreenVisible()) return;
    const int button = static_cast<VInputCallbackDataObject*>(data)->m_iButton;
    // A press is aimed at where the player expects an opening frame to be: one
    // still sliding in takes its place for it, rather than letting the press
    // through to the game below.
    ForEachOpenFrame([](BaseWindow* frame) { frame->FinishSlideIn(); });
    bool used = false;
    Try("mouse down", [&] { used = Context().injectMouseButtonDown((CEGUI::MouseButton)button); });
    // Whether CEGUI used the press tells the rest of the game that the click landed on a widget;
    // the button release always clears this.
    m_bMouseOverGUI = used;
  } else if (sender == &VInputCallbacks::OnMouseButtonUp) {
    if (IsJustRendering()) return;
    // During loading the release is not injected, but the flag below is still cleared, so no press
    // stays marked as over the GUI.
    if (!IsLoadingScreenVisible()) {
      const int button = static_cast<VInputCallbackDataObject*>(data)->m_iButton;
      Try("mouse up", [&] { Context().injectMouseButtonUp((CEGUI::MouseButton)button); });
    }
    m_bMouseOverGUI = false;
  } else if (sender == &VInputCallbacks::OnKeyDown) {
    auto* input = static_cast<VInputCallbackDataObject*>(data);
    HandleKeyDown(input->m_iKey, input->m_iScanCode);
  } else if (sender == &VInputCallbacks::OnKeyUp) {
    auto* input = static_cast<VInputCallbackDataObject*>(data);
    HandleKeyUp(input->m_iKey, input->m_iScanCode);
  } else if (sender == &Vision::Callbacks.OnVideoDeviceLost) {
    // The GL renderer's textures die with the context: copied out while it lives.
    CeguiCompat::GrabTextures(m_pRenderer);
  } else if (sender == &Vision::Callbacks.OnVideoDeviceRestored) {
    // Puts back the textures that GrabTextures copied out when the device was lost.
    CeguiCompat::RestoreTextures(m_pRenderer);
  }
}

// Runs once per rendered frame at the GUI hook. It passes the OS cursor position to CEGUI,
// confines the cursor during land battle, feeds in the wheel and the frame time, updates the
// hardware cursor image, and then draws.
void GUIManager::HandleRenderHook() {
  VPoint cursor;
  // The OS reports the cursor in screen coordinates; it is converted to the window's client area
  // before it is injected.
  if (VGetCursorPos(cursor)) {
    VScreenToClient(VVideo::GetWindowHandle(), cursor);
    Try("mouse position", [&] { Context().injectMousePosition((float)cursor.x, (float)cursor.y); });
  }

  if (!Vision::Editor.IsInEditor()) {
    const bool focus = !VisMainApp::HasInstance() || VisMainApp::GetInstance()->HasFocus();
    // While the land battle HUD is visible and the game has focus, the cursor is confined to the
    // client rectangle, mapped to screen coordinates. Otherwise the cursor is released, and losing
    // focus also resets the keys so that none stays held.
    if (focus && IsWindowVisible(WT_LAND_BATTLE_HUD)) {
      VRect client;
      if (VGetClientRect(VVideo::GetWindowHandle(), client) && VMapWindowPointsToScreen(VVideo::GetWindowHandle(), client))
        VClipCursor(&client);
    } else {
      VClipCursor(nullptr);
      if (!focus) Vision::Key.Reset();
    }
  }

  // The wheel change since the previous frame: values 240 and then 360 give 120. A change of zero
  // is not injected.
  const float wheel = (float)(Vision::Mouse.GetWheelValue() - Vision::Mouse.GetPreviousWheelValue());
  const float dt = Vision::Timer.GetTimeDifference();
  Try("time pulse", [&] {
    if (wheel != 0.0f) Context().injectMouseWheelChange(wheel);
    // The system and the default context receive the same frame time.
    CEGUI::System::getSingleton().injectTimePulse(dt);
    Context().injectTimePulse(dt);
  });

  if (!m_bUseSoftwareCursor) {
    // Starts from the default image and takes CEGUI's current image instead when one is set.
    // CEGUI's cursor is hidden again each frame, so only the hardware cursor shows. An image with
    // no loaded texture leaves the hardware cursor unchanged.
    std::string image = CursorImageFullName(m_cursorImageNames[CURSOR_DEFAULT]);
    Try("cursor image", [&] {
      CEGUI::MouseCursor& cursor = Context().getMouseCursor();
      cursor.hide();
      if (const CEGUI::Image* current = cursor.getImage()) image = CeguiCompat::ToUtf8(current->getName());
    });
    if (VTextureObject* texture = GetCursorTexture(image.c_str()))
      MouseCursorManager::GetInstance()->SetD3DCursorImage(texture, 0, 0);
  }

  // A blocking video fills the screen: the frames shown before it (the HUD of the
  // campaign it opens) would lie over its picture.
  if (m_bGUIEnabled && !m_bBlockingVideoPlaying) {
    VisRenderLoopHelper_cl::BeginOverlayRendering();
    Try("render", [] { CEGUI::System::getSingleton().renderAllGUIContexts(); });
    VisRenderLoopHelper_cl::EndOverlayRendering();
  }
  // Render states are reset whether or not the GUI was drawn this frame.
  Vision::Renderer.ResetAllStates();
}

// Every key press goes to CEGUI unless input is blocked. Only Escape then acts here, and not
// during the after-conversation delay, during a blocking video, or while the main menu is visible.
void GUIManager::HandleKeyDown(int key, int scanCode) {
  if (!IsJustRendering() && !IsLoadingScreenVisible())
    Try("key down", [&] { Context().injectKeyDown((CEGUI::Key::Scan)scanCode); });
  if (m_fDelayAfterConversation > 0.0f || m_bBlockingVideoPlaying || key != VGLK_ESC || IsWindowVisible(WT_MAIN_MENU))
    return;
  // Escape closes the in-game menu, except while the save/load or options screen is visible.
  if (IsWindowVisible(WT_INGAME_MENU)) {
    if (!IsWindowVisible(WT_SAVE_LOAD) && !IsWindowVisible(WT_OPTIONS)) CloseWindow(WT_INGAME_MENU, false);
  } else if (!IsClosableOnKeyVisible()) {
    // Escape on a screen that the key closes (its release does that) only closes it:
    // a player leaving a shop does not land in the paused menu.
    ShowWindow(WT_INGAME_MENU, nullptr);
  }
}

// True when any key-closable screen is visible; HandleKeyDown then does not let Escape open the
// in-game menu.
bool GUIManager::IsClosableOnKeyVisible() {
  for (WINDOW_TYPES type : m_closablesOnKey)
    if (IsWindowVisible(type)) return true;
  return false;
}

// Releasing Enter, Escape or VGLK_THIRD_CLOSE closes every key-closable screen. The Escape press
// before it has already decided whether the in-game menu opens.
void GUIManager::HandleKeyUp(int key, int scanCode) {
  if (IsJustRendering() || IsLoadingScreenVisible()) return;
  Try("key up", [&] { Context().injectKeyUp((CEGUI::Key::Scan)scanCode); });
  if (key == VGLK_ENTER || key == VGLK_ESC || key == VGLK_THIRD_CLOSE) CloseClosablesOnKeyEvent();
}

// Passes the id and both values to every open frame; each frame gives the id its own meaning.
void GUIManager::MessageFunction(int id, INT_PTR a, INT_PTR b) {
  ForEachOpenFrame([&](BaseWindow* frame) { frame->MessageFunction(id, a, b); });
}


// ---------------------------------------------------------------------------
// Frames

namespace {

// Each row of kFrameClasses points to one instance of this template, so creating a frame needs no
// switch over the types.
template <class Frame>
BaseWindow* MakeFrame() {
  return new Frame();
}

// One barracks class serves the three unit buildings.
template <WINDOW_TYPES type>
BaseWindow* MakeBarracks() {
  return new FrameBarracks(type);
}

// The frame kinds whose classes exist; the other kinds of the open-frame map
// arrive with their own screens and get no frame until then.
const std::pair<WINDOW_TYPES, BaseWindow* (*)()> kFrameClasses[] = {
    {WT_INGAME_MESSAGES, MakeFrame<FrameInGameMessages>},
    {WT_YES_NO_POPUP, MakeFrame<FrameYesNoPopUp>},
    {WT_WELCOME, MakeFrame<FrameWelcome>},
    {WT_FADE_OUT, MakeFrame<FrameFadeOut>},
    {WT_PAUSE, MakeFrame<FramePause>},
    {WT_LOW_HP_OVERLAY, MakeFrame<FrameLowHPOverlay>},
    {WT_JOKE_IN_BOTTLE, MakeFrame<FrameJokeInBottle>},
    {WT_MAIN_MENU, MakeFrame<FrameMainMenu>},
    {WT_INGAME_MENU, MakeFrame<FrameIngameMenu>},
    {WT_BATTLE_HUD, MakeFrame<FrameBattleHud>},
    {WT_LAND_BATTLE_HUD, MakeFrame<FrameLandBattleHud>},
    {WT_END_GAME, MakeFrame<FrameEndGame>},
    {WT_CHARACTER_SELECTION, MakeFrame<FrameCharacterSelection>},
    {WT_OPTIONS, MakeFrame<FrameOptions>},
    {WT_SPECIAL_WEAPON, MakeFrame<FrameSpecialWeapon>},
    {WT_MAP, MakeFrame<FrameMap>},
    {WT_TUTORIAL, MakeFrame<FrameTutorial>},
    {WT_CAPTAINS_LOG, MakeFrame<FrameCaptainsLog>},
    {WT_SAVE_LOAD, MakeFrame<FrameSaveLoad>},
    {WT_MENU_LOAD, MakeFrame<FrameMenuLoad>},
    {WT_MISSION_LOAD_BAR, MakeFrame<FrameMissionLoadBar>},
    {WT_POTION_HUD, MakeFrame<FramePotionHud>},
    {WT_CONSTRUCT, MakeFrame<FrameConstruct>},
    {WT_BUILDING_INFO, MakeFrame<FrameBuildingInfo>},
    {WT_ENEMY_SHIP_INFO, MakeFrame<FrameEnemyShipInfo>},
    {WT_TOWN_INFO, MakeFrame<FrameTownInfo>},
    {WT_PLAYER_SHIP_INFO, MakeFrame<FramePlayerShipInfo>},
    {WT_PLAYER_INFO, MakeFrame<FramePlayerInfo>},
    {WT_SPEECH_FRAME, MakeFrame<FrameSpeechFrame>},
    {WT_BASIC_UNIT_BUILDING, MakeBarracks<WT_BASIC_UNIT_BUILDING>},
    {WT_ADVANCED_UNIT_BUILDING, MakeBarracks<WT_ADVANCED_UNIT_BUILDING>},
    {WT_SPECIAL_UNIT_BUILDING, MakeBarracks<WT_SPECIAL_UNIT_BUILDING>},
    {WT_SHIPYARD, MakeFrame<FrameShipYard>},
    {WT_CHARACTER_SCREEN, MakeFrame<FrameCharacterScreen>},
    {WT_INVENTORY, MakeFrame<FrameInventory>},
    {WT_ALCHEMIST, MakeFrame<FrameAlchemist>},
    {WT_PIRATE_MANSION, MakeFrame<FramePirateMansion>},
    {WT_TAVERN, MakeFrame<FrameTavern>},
    {WT_TRADING_POST, MakeFrame<FrameTradingPost>},
};

}  // namespace

// A linear search of kFrameClasses. A type without a row gives null, and GetWindow then opens
// nothing.
BaseWindow* GUIManager::CreateFrame(WINDOW_TYPES type) {
  for (const auto& entry : kFrameClasses)
    if (entry.first == type) return entry.second();
  return nullptr;
}

bool GUIManager::HasFrameClass(WINDOW_TYPES type) {
  for (const auto& entry : kFrameClasses)
    if (entry.first == type) return true;
  return false;
}

// Returns the type's open frame or creates and registers one. The frame is added to the map before
// Init, so anything Init reaches through the manager already finds it. A WT_PLAYER_SHIP_INFO frame
// is registered without Init being called here.
BaseWindow* GUIManager::GetWindow(WINDOW_TYPES type) {
  if (!m_bInitialized) return nullptr;
  auto it = m_openFrames.find(type);
  if (it != m_openFrames.end() && it->second) return it->second;
  BaseWindow* frame = CreateFrame(type);
  if (!frame) return nullptr;
  m_openFrames[type] = frame;
  if (type != WT_PLAYER_SHIP_INFO) frame->Init();
  Vision::Error.SystemMessage("GUIManager: frame %d opened", (int)type);
  return frame;
}

// Unlike GetWindow, it never creates a frame: a type that is not open gives null.
BaseWindow* GUIManager::FindWindowA(WINDOW_TYPES type) {
  if (!m_bInitialized) return nullptr;
  auto it = m_openFrames.find(type);
  return it == m_openFrames.end() ? nullptr : it->second;
}

// A registered frame whose layout gave no root window counts as not visible.
bool GUIManager::IsWindowVisible(WINDOW_TYPES type) {
  BaseWindow* frame = FindWindowA(type);
  if (!frame || !frame->GetRootWindow()) return false;
  return frame->GetRootWindow()->isVisible();
}

// Makes the type the single current page. The previous page's root leaves the root sheet and the
// new root joins it, with clicks passing through its empty parts. A pending removal is cancelled
// so the post-frame pass does not delete the page just shown.
void GUIManager::ShowFrame(WINDOW_TYPES type) {
  BaseWindow* frame = GetWindow(type);
  if (!frame || frame == m_pCurrentFrame || !frame->GetRootWindow()) return;
  if (m_pCurrentFrame && m_pCurrentFrame->GetRootWindow()) RemoveFromTheBaseFrame(m_pCurrentFrame->GetRootWindow());
  if (AddToTheBaseFrame(frame->GetRootWindow())) frame->GetRootWindow()->setMousePassThroughEnabled(true);
  frame->CancelRemoveRequest();
  m_pCurrentFrame = frame;
}

// Moves the frame's root under the given parent, or under the root sheet when none is given. The
// parent is sent behind its own siblings and the root is made always-on-top. Nothing happens
// before Init or for a frame without a root.
void GUIManager::ShowWindow(BaseWindow* frame, CEGUI::Window* parent) {
  if (!m_bInitialized || !frame || !frame->GetRootWindow()) return;
  CEGUI::Window* root = frame->GetRootWindow();
  if (!parent) parent = m_pBaseFrame;
  if (!parent) return;
  Try("show window", [&] {
    if (CEGUI::Window* old = root->getParent()) old->removeChild(root);
    parent->addChild(root);
    parent->moveToBack();
    root->setAlwaysOnTop(true);
  });
}

// Shows the type only while a current page exists. Without one, for instance before any ShowFrame,
// the call does nothing and no frame is created.
void GUIManager::ShowWindow(WINDOW_TYPES type, CEGUI::Window* parent) {
  if (!m_pCurrentFrame || !m_pCurrentFrame->GetRootWindow()) return;
  ShowWindow(GetWindow(type), parent);
}

// Ignored while the console is open. Opening, as in ShowWindow, needs a current page. Either way,
// every other key-closable screen is asked to leave, so toggling one of them closes the rest.
void GUIManager::ToggleWindow(WINDOW_TYPES type) {
  if (Vision::Actions.IsConsoleOpen()) return;
  if (IsWindowVisible(type)) {
    CloseWindow(type, false);
  } else if (m_pCurrentFrame && m_pCurrentFrame->GetRootWindow()) {
    ShowWindow(GetWindow(type), nullptr);
  }
  for (WINDOW_TYPES other : m_closablesOnKey) {
    if (other == type) continue;
    if (m_pCurrentFrame && m_pCurrentFrame->GetWindowType() == other) m_pCurrentFrame = nullptr;
    if (BaseWindow* frame = FindWindowA(other)) frame->RequestRemove();
  }
}

// Returns an iterator for the caller's loop: the entry after the erased one when destroying, the
// frame's own entry when only a removal is requested, and begin() when the type is not open or
// CEGUI is not up. The current-page pointer is cleared first in every case.
GUIManager::OpenFrameTable::iterator GUIManager::CloseWindow(WINDOW_TYPES type, bool destroy) {
  if (m_pCurrentFrame && m_pCurrentFrame->GetWindowType() == type) m_pCurrentFrame = nullptr;
  if (!m_bInitialized) return m_openFrames.begin();
  auto it = m_openFrames.find(type);
  if (it == m_openFrames.end() || !it->second) return m_openFrames.begin();
  // Without destroy the frame is only marked for removal; the OnPostFrame pass destroys it after
  // the update.
  if (!destroy) {
    it->second->RequestRemove();
    return it;
  }
  // Out of the map first, so that what the frame's destructor sets off finds only
  // live frames.
  BaseWindow* frame = it->second;
  auto next = m_openFrames.erase(it);
  // The root window is destroyed before the object is deleted, the same order as in the manager's
  // teardown.
  CeguiCompat::DestroyWindow(frame->GetRootWindow());
  delete frame;
  Vision::Error.SystemMessage("GUIManager: frame %d closed", (int)type);
  return next;
}

// Three overlays are closed first. Then every other visible frame except the main menu is marked
// for removal, and the post-frame pass carries that out.
void GUIManager::CloseAllWindows() {
  for (WINDOW_TYPES type : {WT_POTION_HUD, WT_JOKE_IN_BOTTLE, WT_MISSION_LOAD_BAR})
    if (IsWindowVisible(type)) CloseWindow(type, false);
  ForEachOpenFrame([this](BaseWindow* frame) {
    const WINDOW_TYPES type = frame->GetWindowType();
    if (type == WT_MAIN_MENU || !IsWindowVisible(type)) return;
    if (m_pCurrentFrame == frame) m_pCurrentFrame = nullptr;
    frame->RequestRemove();
  });
}

// The current-page pointer is cleared for each of these types, so it never refers to a frame that
// is about to be removed.
void GUIManager::CloseClosablesOnKeyEvent() {
  for (WINDOW_TYPES type : m_closablesOnKey) {
    if (m_pCurrentFrame && m_pCurrentFrame->GetWindowType() == type) m_pCurrentFrame = nullptr;
    // Hidden, moved to the back, marked for removal, its pause request withdrawn.
    if (BaseWindow* frame = FindWindowA(type)) frame->RequestRemove();
  }
}

// Records the current page's type for PopFrame; fails when there is no current page.
bool GUIManager::PushFrame() {
  if (!m_pCurrentFrame) return false;
  m_frameStack.push_back(m_pCurrentFrame->GetWindowType());
  return true;
}

// Shows the most recently pushed type through ShowFrame, which creates the frame again if it was
// closed in the meantime.
bool GUIManager::PopFrame() {
  if (m_frameStack.empty()) return false;
  ShowFrame(m_frameStack.back());
  m_frameStack.pop_back();
  return true;
}

// Clears every pointer the manager keeps to the frame and informs the yes/no popup, unless the
// popup itself is the frame being deleted.
void GUIManager::OnFrameDeleted(BaseWindow* frame) {
  if (!frame) return;
  if (m_pCurrentFrame == frame) m_pCurrentFrame = nullptr;
  if (m_pLowHPOverlay == frame) m_pLowHPOverlay = nullptr;
  BaseWindow* popup = FindWindowA(WT_YES_NO_POPUP);
  if (popup && popup != frame) static_cast<FrameYesNoPopUp*>(popup)->OnFrameDeleted(frame);
}

// ---------------------------------------------------------------------------
// Frame shortcuts

FrameInGameMessages* GUIManager::GetMessagesFrame() {
  // Opens the messages frame on demand and brings it to the front of the root sheet on every call,
  // so new messages are not covered by other frames.
  if (!m_pBaseFrame) return nullptr;
  auto* frame = static_cast<FrameInGameMessages*>(GetWindow(WT_INGAME_MESSAGES));
  if (!frame) return nullptr;
  if (CEGUI::Window* root = frame->GetRootWindow()) {
    Try("messages in front", [&] {
      if (!m_pBaseFrame->isChild(root)) m_pBaseFrame->addChild(root);
      root->moveToFront();
    });
  }
  return frame;
}

// These go to the upper message line; the additional messages below go to the centre line.
void GUIManager::ShowMessage(const char* key, float displayTime, float fadeSpeed) {
  if (FrameInGameMessages* frame = GetMessagesFrame()) frame->AddUpperMessage(VString(key), displayTime, fadeSpeed);
}

void GUIManager::ShowMessage(const CEGUI::String& text, float displayTime, float fadeSpeed) {
  if (FrameInGameMessages* frame = GetMessagesFrame()) frame->AddUpperMessage(text, displayTime, fadeSpeed);
}

void GUIManager::ShowAdditionalMessage(const char* key, float displayTime, float fadeSpeed) {
  if (FrameInGameMessages* frame = GetMessagesFrame()) frame->AddCenterMessage(VString(key), displayTime, fadeSpeed);
}

void GUIManager::ShowAdditionalMessage(const CEGUI::String& text, float displayTime, float fadeSpeed) {
  if (FrameInGameMessages* frame = GetMessagesFrame()) frame->AddCenterMessage(text, displayTime, fadeSpeed);
}

// Creates the tutorial frame if needed and lifts it to the front of the root sheet.
void GUIManager::ShowTutorialWindow() {
  if (!m_pBaseFrame) return;
  BaseWindow* frame = GetWindow(WT_TUTORIAL);
  CEGUI::Window* root = frame ? frame->GetRootWindow() : nullptr;
  if (!root) return;
  Try("tutorial in front", [&] {
    if (!m_pBaseFrame->isChild(root)) m_pBaseFrame->addChild(root);
    root->moveToFront();
  });
}

// The tool bar is created once and kept apart from m_openFrames, so CloseAllWindows and the
// post-frame removals never touch it. Showing it makes it visible and sends it behind its
// siblings.
void GUIManager::ShowToolbar() {
  if (!m_pBaseFrame) return;
  if (!m_pToolbar) {
    m_pToolbar = new FrameToolBar();
    m_pToolbar->Init();
    if (CEGUI::Window* root = m_pToolbar->GetRootWindow())
      Try("tool bar under the root", [&] {
        m_pBaseFrame->addChild(root);
        root->setMousePassThroughEnabled(true);
      });
  }
  CEGUI::Window* root = m_pToolbar->GetRootWindow();
  if (!root || root->isVisible()) return;
  Try("show tool bar", [&] {
    root->setVisible(true);
    root->moveToBack();
  });
}

// Does nothing when there is no tool bar or it is already hidden.
void GUIManager::HideToolbar() {
  CEGUI::Window* root = m_pToolbar ? m_pToolbar->GetRootWindow() : nullptr;
  if (!root || !root->isVisible()) return;
  Try("hide tool bar", [&] {
    root->setVisible(false);
    root->setAlwaysOnTop(false);
    root->moveToBack();
  });
}

// When show is false, a visible bar gets a removal request. When show is true, the bar opens only
// while a current page exists, and then its progress and localised text are updated; a null key is
// looked up as the empty string.
void GUIManager::ShowMissionLoadBar(float progress, const char* key, bool show) {
  if (!show) {
    if (IsWindowVisible(WT_MISSION_LOAD_BAR)) CloseWindow(WT_MISSION_LOAD_BAR, false);
    return;
  }
  if (!IsWindowVisible(WT_MISSION_LOAD_BAR) && m_pCurrentFrame && m_pCurrentFrame->GetRootWindow()) {
    BaseWindow* bar = GetWindow(WT_MISSION_LOAD_BAR);
    // Closed earlier in this frame: shown again, not deleted after the update.
    if (bar && bar->isRequestingRemove()) bar->CancelRemoveRequest();
    ShowWindow(bar, nullptr);
  }
  // The dynamic_cast gives null when no frame of this class is open under the type, and the update
  // is then skipped.
  if (auto* bar = dynamic_cast<FrameMissionLoadBar*>(FindWindowA(WT_MISSION_LOAD_BAR)))
    bar->SetBar(progress, LocalizationTable::GetInstance()->GetText(key ? key : ""));
}

// On first use the overlay is opened through the frame table, remembered, shown, and put on top of
// the root sheet with clicks passing through. Later calls only show it again when it is hidden.
void GUIManager::ShowLowHPOverlay() {
  if (!m_pLowHPOverlay) {
    auto* overlay = static_cast<FrameLowHPOverlay*>(GetWindow(WT_LOW_HP_OVERLAY));
    if (!overlay) return;
    m_pLowHPOverlay = overlay;
    overlay->Show();
    if (CEGUI::Window* root = overlay->GetRootWindow()) {
      Try("show overlay", [&] {
        if (m_pBaseFrame && !m_pBaseFrame->isChild(root)) m_pBaseFrame->addChild(root);
        root->setMousePassThroughEnabled(true);
        root->setAlwaysOnTop(true);
        root->moveToFront();
        root->setVisible(true);
      });
    }
  }
  if (!m_pLowHPOverlay->IsVisible()) m_pLowHPOverlay->Show();
}

// Only hides the overlay; the object stays open until it asks for removal at OnPostFrame.
void GUIManager::HideLowHPOverlay() {
  if (m_pLowHPOverlay) m_pLowHPOverlay->Hide();
}

bool GUIManager::AddToTheBaseFrame(CEGUI::Window* window) {
  if (!m_pBaseFrame || !window) return false;
  return Try("add to root", [&] { m_pBaseFrame->addChild(window); });
}

// Each bubble is its own object outside the frame table and starts hidden, behind its siblings. A
// bubble whose Init fails is destroyed at once and null is returned. The manager owns each bubble
// and deletes it once it reports finished.
FrameSpeechBubble* GUIManager::ShowSpeechBubble(float seconds) {
  if (!m_bInitialized) return nullptr;
  auto* bubble = new FrameSpeechBubble();
  if (!bubble->Init()) {
    CeguiCompat::DestroyWindow(bubble->GetRootWindow());
    delete bubble;
    return nullptr;
  }
  bubble->SetDisplayTime(seconds);
  CEGUI::Window* root = bubble->GetRootWindow();
  Try("speech bubble", [&] { root->hide(); });
  if (AddToTheBaseFrame(root)) Try("speech bubble", [&] { root->moveToBack(); });
  m_speechBubbles.push_back(bubble);
  return bubble;
}

void GUIManager::DestroySpeechBubbles() {
  // Taken out first, so that nothing reaches a bubble while it goes.
  std::list<FrameSpeechBubble*> bubbles;
  bubbles.swap(m_speechBubbles);
  for (FrameSpeechBubble* bubble : bubbles) {
    if (m_bInitialized) CeguiCompat::DestroyWindow(bubble->GetRootWindow());
    delete bubble;
  }
}

bool GUIManager::IsSpeechBubbleVisible(int number) const {
  // Negative numbers and an empty list give false, and any bubble but the newest counts as not
  // visible.
  if (number < 0 || m_speechBubbles.empty()) return false;
  // Bubbles are made in number order: the newest is the last in the list.
  return number == m_speechBubbles.back()->GetNumber();
}

// Works like the bubbles, except that the window is sent to the front with always-on-top turned
// off, and it can be found again by its id.
FrameSpeechWindow* GUIManager::ShowSpeechWindow(float seconds) {
  if (!m_bInitialized) return nullptr;
  auto* window = new FrameSpeechWindow();
  if (!window->Init()) {
    CeguiCompat::DestroyWindow(window->GetRootWindow());
    delete window;
    return nullptr;
  }
  window->SetDisplayTime(seconds);
  CEGUI::Window* root = window->GetRootWindow();
  Try("speech window", [&] { root->hide(); });
  if (AddToTheBaseFrame(root)) Try("speech window", [&] {
      root->moveToFront();
      root->setAlwaysOnTop(false);
    });
  m_speechWindows.push_back(window);
  return window;
}

// Negative ids never match; when two windows share an id, the first in the list is returned.
FrameSpeechWindow* GUIManager::GetSpeechWindow(int id) const {
  if (id < 0) return nullptr;
  for (FrameSpeechWindow* window : m_speechWindows)
    if (window->GetId() == id) return window;
  return nullptr;
}

bool GUIManager::IsSpeechWindowVisible(int id) const {
  const FrameSpeechWindow* window = GetSpeechWindow(id);
  return window && window->IsShowing();
}

// Speech windows go through the same phases as the frames. At OnPostFrame each finished window
// leaves the list, and then its root is destroyed and the object deleted.
void GUIManager::UpdateSpeechWindows(VCallback* sender) {
  if (sender == &GameManager::Callbacks.OnPreFrame) {
    for (FrameSpeechWindow* window : m_speechWindows) window->OnBeforeGUIUpdate();
  } else if (sender == &Vision::Callbacks.OnUpdateSceneBegin) {
    for (FrameSpeechWindow* window : m_speechWindows) window->OnBeforeSceneUpdate();
  } else if (sender == &Vision::Callbacks.OnUpdateSceneFinished) {
    for (FrameSpeechWindow* window : m_speechWindows) window->OnAfterSceneUpdate();
  } else if (sender == &GameManager::Callbacks.OnPostFrame) {
    for (auto it = m_speechWindows.begin(); it != m_speechWindows.end();) {
      FrameSpeechWindow* window = *it;
      window->OnAfterGUIUpdate();
      if (!window->IsFinished()) {
        ++it;
        continue;
      }
      it = m_speechWindows.erase(it);
      CeguiCompat::DestroyWindow(window->GetRootWindow());
      delete window;
    }
  }
}

void GUIManager::DestroySpeechWindows() {
  // Taken out first, so that nothing reaches a window while it goes.
  std::list<FrameSpeechWindow*> windows;
  windows.swap(m_speechWindows);
  for (FrameSpeechWindow* window : windows) {
    if (m_bInitialized) CeguiCompat::DestroyWindow(window->GetRootWindow());
    delete window;
  }
}

// The counterpart of AddToTheBaseFrame. Returns false without a root sheet or window, or when
// CEGUI throws.
bool GUIManager::RemoveFromTheBaseFrame(CEGUI::Window* window) {
  if (!m_pBaseFrame || !window) return false;
  return Try("remove from root", [&] { m_pBaseFrame->removeChild(window); });
}

// ---------------------------------------------------------------------------
// Pause

void GUIManager::UpdateGamePauseStatus() {
  // The game pauses when any of these asks for it: the loading screen, the tool bar, an open
  // frame, a bubble, a radar indicator or a speech window. The result is stored, and the
  // PauseManager is only told when its state differs.
  bool wants = m_pLoadingScreen && m_pLoadingScreen->IsRequestingPause();
  if (m_pToolbar && m_pToolbar->IsRequestingPause()) wants = true;
  for (auto& entry : m_openFrames)
    if (entry.second && entry.second->IsRequestingPause()) wants = true;
  for (FrameSpeechBubble* bubble : m_speechBubbles)
    if (bubble->IsRequestingPause()) wants = true;
  if (RadarIndicatorWantsPause()) wants = true;
  for (FrameSpeechWindow* window : m_speechWindows)
    if (window->IsRequestingPause()) wants = true;
  m_bWantsGamePause = wants;
  // A pause manager already gone at shutdown is not made again.
  if (m_bShuttingDown && !PauseManager::HasInstance()) return;
  PauseManager* pause = PauseManager::GetInstance();
  if (pause->IsGamePaused() != wants) pause->SetGamePause(wants);
}

// Gathers requests the same way for the full pause, but the result is only stored in
// m_bWantsFullPause; nothing here passes it on.
void GUIManager::UpdateFullPauseStatus() {
  bool wants = m_pLoadingScreen && m_pLoadingScreen->IsRequestingFullPause();
  if (m_pToolbar && m_pToolbar->IsRequestingFullPause()) wants = true;
  for (auto& entry : m_openFrames)
    if (entry.second && entry.second->IsRequestingFullPause()) wants = true;
  for (FrameSpeechBubble* bubble : m_speechBubbles)
    if (bubble->IsRequestingFullPause()) wants = true;
  for (FrameRadar* indicator : m_radarIndicators)
    if (indicator->IsRequestingFullPause()) wants = true;
  for (FrameSpeechWindow* window : m_speechWindows)
    if (window->IsRequestingFullPause()) wants = true;
  m_bWantsFullPause = wants;
}

// ---------------------------------------------------------------------------
// Loading screen

bool GUIManager::MakeLoadingScreen() {
  // Creates the loading screen once, outside the frame table, and adds it to the root sheet.
  // Returns true whenever the screen exists.
  if (!m_bInitialized) return false;
  if (m_pLoadingScreen) return true;
  m_pLoadingScreen = new FrameLoadingScreen();
  m_pLoadingScreen->Init();
  if (CEGUI::Window* root = m_pLoadingScreen->GetRootWindow())
    if (AddToTheBaseFrame(root)) root->setMousePassThroughEnabled(true);
  return true;
}

bool GUIManager::ShowLoadingScreen() {
  // Without CEGUI the call returns true and shows nothing.
  if (!MakeLoadingScreen()) return true;
  // Radar markers are hidden and the picture is made fully opaque. The screen's own pause request
  // keeps the game paused through UpdateGamePauseStatus.
  RadarManager::GetInstance()->SetAllVisible(false);
  m_pLoadingScreen->SetAlpha(1.0f);
  m_pLoadingScreen->RequestPause(true);
  if (CEGUI::Window* root = m_pLoadingScreen->GetRootWindow()) {
    Try("show loading screen", [&] {
      root->setVisible(true);
      root->setAlwaysOnTop(true);
      root->moveToFront();
    });
  }
  Try("hide cursor", [] { Context().getMouseCursor().hide(); });
  if (!m_bUseSoftwareCursor) MouseCursorManager::GetInstance()->ShowD3DCursor(false);
  // The picture is on screen before the loading starts.
  if (VisMainApp::HasInstance()) VisMainApp::GetInstance()->RenderOnlyVisuals();
  return true;
}

void GUIManager::SetLoadingScreen(const char* file) {
  if (!MakeLoadingScreen()) return;
  m_pLoadingScreen->SetLoadingScreen(file);
  m_pLoadingScreen->SetAlpha(1.0f);
}

void GUIManager::SetRandomLoadingScreen() {
  if (!MakeLoadingScreen()) return;
  m_pLoadingScreen->SetRandomLoadingScreen();
  m_pLoadingScreen->SetAlpha(1.0f);
}

// Starts the fade out: the fade speed is set, the cursor shown again, and the screen hidden after
// holdTime. Returns false when there is no screen or it is already hidden, but the keys are reset
// and the cursor shown in both cases.
bool GUIManager::HideLoadingScreen(float fadeSpeed, float holdTime) {
  if (!m_pLoadingScreen) return false;
  // Keys pressed during loading are forgotten.
  Vision::Key.Reset();
  m_pLoadingScreen->SetFadeSpeed(fadeSpeed);
  if (m_bUseSoftwareCursor)
    Try("show cursor", [] { Context().getMouseCursor().show(); });
  else
    MouseCursorManager::GetInstance()->ShowD3DCursor(true);
  CEGUI::Window* root = m_pLoadingScreen->GetRootWindow();
  if (!root || !root->isVisible()) return false;
  m_pLoadingScreen->Hide();
  m_pLoadingScreen->SetHideTimer(holdTime);
  return true;
}

bool GUIManager::IsLoadingScreenVisible() const {
  return m_pLoadingScreen && m_pLoadingScreen->GetRootWindow() && m_pLoadingScreen->GetRootWindow()->isVisible();
}

// ---------------------------------------------------------------------------
// Cursors

void GUIManager::InitMouseCursors() {
  // Each texture is keyed by the hash of its full image name, e.g. "Cursors/MouseCursorFinger".
  // HandleRenderHook looks it up by the name CEGUI reports, hashed the same way.
  for (const auto& entry : kCursors) {
    m_cursorImageNames[entry.kind] = entry.image;
    // Keyed by the name CEGUI reports for its current cursor image. A file that
    // does not load leaves a null texture, which the cursor path ignores.
    m_cursorTextures[VHashString::Hash(CursorImageFullName(entry.image).c_str())] = LoadCursorTexture(entry.texture);
  }
}

std::string GUIManager::GetCursorImageName(CURSOR_TYPES kind) const {
  auto it = m_cursorImageNames.find(kind);
  return it == m_cursorImageNames.end() || it->second.empty() ? std::string() : CursorImageFullName(it->second);
}

VTextureObject* GUIManager::GetCursorTexture(const char* imageName) const {
  auto it = m_cursorTextures.find(VHashString::Hash(imageName));
  return it == m_cursorTextures.end() ? nullptr : it->second.GetPtr();
}

// False only for a kind with no image. Before Init it reports success without changing anything.
bool GUIManager::ChangeMouseCursor(CURSOR_TYPES kind) {
  const std::string image = GetCursorImageName(kind);
  if (image.empty()) return false;
  if (!m_bInitialized) return true;
  Try("change cursor", [&] {
    CEGUI::Window* over = Context().getWindowContainingMouse();
    // Over a widget the widget's own cursor wins; over the game world the kind applies.
    if (over && !over->isMousePassThroughEnabled()) return;
    // Both the default and the current image are set, so the kind still holds when the mouse
    // leaves a widget and CEGUI falls back to its default image.
    Context().getMouseCursor().setDefaultImage(ToGui(image));
    Context().getMouseCursor().setImage(ToGui(image));
  });
  return true;
}

bool GUIManager::CursorImageChanged(const CEGUI::EventArgs&) { return true; }

// ---------------------------------------------------------------------------
// Plain state

void GUIManager::UpdateDelayAfterConversation() {
  // Counts down by the frame time and stops at zero; while it is above zero, HandleKeyDown ignores
  // Escape.
  m_fDelayAfterConversation -= Vision::Timer.GetTimeDifference();
  if (m_fDelayAfterConversation < 0.0f) m_fDelayAfterConversation = 0.0f;
}

// At zero or below it stays untouched. Otherwise it counts down by the frame time, clamped at
// zero: 0.5 with a 0.75 s frame ends at 0.
void GUIManager::UpdateBlockingTimer() {
  if (m_fBlockingTimer <= 0.0f) return;
  m_fBlockingTimer -= Vision::Timer.GetTimeDifference();
  if (m_fBlockingTimer < 0.0f) m_fBlockingTimer = 0.0f;
}

// There are five exclamation slots. Indices outside 0–4 are ignored when set and read as false.
void GUIManager::SetExclamationForButton(int index, bool on) {
  if (index >= 0 && index < 5) m_exclamations[index] = on;
}

bool GUIManager::GetExclamationForButton(int index) const { return index >= 0 && index < 5 && m_exclamations[index]; }

void GUIManager::ClearExclamations() {
  for (bool& mark : m_exclamations) mark = false;
}

// Logs the window and each ancestor up to the root; depth 0 is the window itself.
void GUIManager::DumpWindowLineageInfo(CEGUI::Window* window) {
  for (int depth = 0; window; window = window->getParent(), ++depth)
    Vision::Error.SystemMessage("%d: w is %s active %d", depth, window->getName().c_str(), window->isActive() ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Radar indicators

FrameRadar* GUIManager::ShowRadarIndicator(int) {
  // The argument is not used. Indicators are owned here, outside the frame table, and are deleted
  // when they ask for removal at OnPostFrame or all at once by DestroyRadarIndicators.
  if (!m_bInitialized) return nullptr;
  auto* indicator = new FrameRadar();
  if (!indicator->Init()) {
    CeguiCompat::DestroyWindow(indicator->GetRootWindow());
    delete indicator;
    return nullptr;
  }
  AddToTheBaseFrame(indicator->GetRootWindow());
  m_radarIndicators.push_back(indicator);
  return indicator;
}

namespace {
// Everything under the window that draws: a plain container draws nothing of its own.
void CollectDrawnRects(const CEGUI::Window* window, std::vector<ScreenRect>& out) {
  // Recurses into every visible child, plain containers included, since their children may draw.
  // Hidden children and everything under them are skipped, and zero-size rectangles are left out.
  for (size_t i = 0, n = window->getChildCount(); i < n; ++i) {
    const CEGUI::Window* child = window->getChildAtIdx(i);
    if (!child->isVisible()) continue;
    if (child->getType() != "DefaultWindow") {
      const CEGUI::Rectf area = child->getUnclippedOuterRect().get();
      if (area.getWidth() > 0.0f && area.getHeight() > 0.0f)
        out.push_back(ScreenRect{area.left(), area.top(), area.right(), area.bottom()});
    }
    CollectDrawnRects(child, out);
  }
}
}  // namespace

// Appends the on-screen rectangles of the HUD-like frames to out; the vector is not cleared first.
void GUIManager::CollectHudPanels(std::vector<ScreenRect>& out) {
  static const WINDOW_TYPES kHeadUp[] = {WT_BATTLE_HUD, WT_LAND_BATTLE_HUD, WT_POTION_HUD, WT_MISSION_LOAD_BAR,
                                         WT_TUTORIAL};
  std::vector<const BaseWindow*> frames;
  for (WINDOW_TYPES type : kHeadUp) frames.push_back(FindWindowA(type));
  // The tool bar is kept aside from the frame table.
  frames.push_back(m_pToolbar);
  // A conversation's banners and its lines cover the screen's edges as the panels do.
  frames.push_back(FindWindowA(WT_SPEECH_FRAME));
  for (const FrameSpeechWindow* line : m_speechWindows) frames.push_back(line);
  for (const BaseWindow* frame : frames) {
    const CEGUI::Window* root = frame ? frame->GetRootWindow() : nullptr;
    // Only a frame on the screen: shown, and in the GUI's tree.
    if (!root || !root->getParent() || !root->isEffectiveVisible()) continue;
    Try("HUD panels", [&] { CollectDrawnRects(root, out); });
  }
}

// Indicators take part only in the scene phases. At OnPostFrame, those asking for removal leave
// the list, and then their windows are destroyed and the objects deleted.
void GUIManager::UpdateRadarIndicators(VCallback* sender) {
  if (sender == &Vision::Callbacks.OnUpdateSceneBegin) {
    for (FrameRadar* indicator : m_radarIndicators) indicator->OnBeforeSceneUpdate();
  } else if (sender == &Vision::Callbacks.OnUpdateSceneFinished) {
    for (FrameRadar* indicator : m_radarIndicators) indicator->OnAfterSceneUpdate();
  } else if (sender == &GameManager::Callbacks.OnPostFrame) {
    // Indicators get no GUI update of their own; the radar asks them to go.
    for (auto it = m_radarIndicators.begin(); it != m_radarIndicators.end();) {
      FrameRadar* indicator = *it;
      if (!indicator->isRequestingRemove()) {
        ++it;
        continue;
      }
      it = m_radarIndicators.erase(it);
      CeguiCompat::DestroyWindow(indicator->GetRootWindow());
      delete indicator;
    }
  }
}

void GUIManager::DestroyRadarIndicators() {
  // The radar forgets its indicators first, so that nothing points at them.
  if (!m_radarIndicators.empty() && RadarManager::HasInstance()) RadarManager::GetInstance()->ClearMarkers();
  std::list<FrameRadar*> indicators;
  indicators.swap(m_radarIndicators);
  for (FrameRadar* indicator : indicators) {
    if (m_bInitialized) CeguiCompat::DestroyWindow(indicator->GetRootWindow());
    delete indicator;
  }
}

// Stops at the first indicator that asks for the pause.
bool GUIManager::RadarIndicatorWantsPause() const {
  for (const FrameRadar* indicator : m_radarIndicators)
    if (indicator->IsRequestingPause()) return true;
  return false;
}

// Ship panel and town tag shortcuts

void GUIManager::ShowShipInfo(ShipEntity* ship) {
  if (!ship || IsWindowVisible(WT_ENEMY_SHIP_INFO)) return;
  auto* panel = dynamic_cast<FrameEnemyShipInfo*>(GetWindow(WT_ENEMY_SHIP_INFO));
  if (!panel || !panel->GetRootWindow()) return;
  ShowWindow(WT_ENEMY_SHIP_INFO, nullptr);
  // The layout starts hidden: a shown panel is visible.
  panel->CancelRemoveRequest();
  panel->SetData(ship);
}

void GUIManager::HideShipInfo() {
  if (IsWindowVisible(WT_ENEMY_SHIP_INFO)) CloseWindow(WT_ENEMY_SHIP_INFO, false);
}

void GUIManager::ShowTownInfo(TownEntity* town) {
  if (!town || IsWindowVisible(WT_TOWN_INFO)) return;
  auto* tag = dynamic_cast<FrameTownInfo*>(GetWindow(WT_TOWN_INFO));
  if (!tag || !tag->GetRootWindow()) return;
  ShowWindow(WT_TOWN_INFO, nullptr);
  tag->CancelRemoveRequest();
  tag->SetData(town);
}

void GUIManager::HideTownInfo() {
  if (IsWindowVisible(WT_TOWN_INFO)) CloseWindow(WT_TOWN_INFO, false);
}
