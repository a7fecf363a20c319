// SDL2 window, OpenGL context through GLEW, and the off-screen framebuffer.
#include "engine/render/VGLDevice.h"
#include "engine/render/VisScreenPasses.h"

#include "engine/base/VSanitizer.h"

#include "engine/base/VisError.h"
#include "engine/core/VisionApp.h"
#include "engine/os/VOs.h"
#include "engine/render/VHardwareCursor.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <tuple>
#if V_ADDRESS_SANITIZER
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>
#endif

namespace {

// The display library unloads the GL driver when the display closes, and memory
// the driver still holds then looks leaked to LeakSanitizer. Sanitizer builds keep
// the loaded driver modules mapped so that their memory stays reachable.
void KeepGLDriversLoaded() {
#if V_ADDRESS_SANITIZER
  std::vector<std::string> drivers;
  // The callback collects every loaded module whose path contains "/dri/", and returning 0 lets
  // the walk go on to the next module.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        if (info->dlpi_name && strstr(info->dlpi_name, "/dri/"))
          static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
        return 0;
      },
      &drivers);
  // RTLD_NOLOAD only adds a reference to a module that is already loaded, RTLD_NODELETE keeps it
  // mapped after the last dlclose, and the handles are deliberately never closed.
  for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

}  // namespace

VGLDevice& VGLDevice::GetInstance() {
  // The device is made on the first call and lives until the program exits.
  static VGLDevice device;
  return device;
}

namespace {
VVideoMode ToVideoMode(const SDL_DisplayMode& m) {
  // A 4-byte format counts as 32 bits even when SDL reports 24 bits per pixel, as it does for
  // padded RGB formats, so such modes pass the 32-bit filter below.
  const int bits = SDL_BYTESPERPIXEL(m.format) == 4 ? 32 : (int)SDL_BITSPERPIXEL(m.format);
  return VVideoMode{m.w, m.h, m.refresh_rate, bits};
}
}  // namespace

bool VGLDevice::ReadDisplays(std::vector<VDisplayModes>& out) {
  out.clear();
  // The hint must be set before the video subsystem starts, or SDL installs its own SIGINT and
  // SIGTERM handlers.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Vision::Error.Warning("Display modes not read: %s", SDL_GetError());
    return false;
  }
  // A negative count means SDL failed, and the loop then does not run, so the warning below
  // reports SDL's error.
  const int displays = SDL_GetNumVideoDisplays();
  for (int d = 0; d < displays; ++d) {
    SDL_DisplayMode desktop;
    // A display with no desktop mode is left out entirely, not listed with an empty mode list.
    if (SDL_GetDesktopDisplayMode(d, &desktop) != 0) continue;
    VDisplayModes display;
    display.desktop = ToVideoMode(desktop);
    const int count = SDL_GetNumDisplayModes(d);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(d, i, &m) != 0) continue;
      const VVideoMode mode = ToVideoMode(m);
      if (mode.m_iBitsPerPixel == 32) display.modes.push_back(mode);
    }
    const auto key = [](const VVideoMode& m) { return std::tuple(m.m_iXRes, m.m_iYRes, m.m_iRefreshRate); };
    // Modes are sorted by width, height, then refresh rate, and duplicates of that key are
    // dropped, so two 1920x1080 at 60 Hz entries in different pixel formats become one.
    std::sort(display.modes.begin(), display.modes.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    display.modes.erase(std::unique(display.modes.begin(), display.modes.end(),
                                    [&](const auto& a, const auto& b) { return key(a) == key(b); }),
                        display.modes.end());
    out.push_back(display);
  }
  if (out.empty()) Vision::Error.Warning("Display modes not read: %s", displays < 0 ? SDL_GetError() : "no display");
  // This balances the init above, because SDL counts subsystem inits.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return !out.empty();
}

bool VGLDevice::Open(const VVideoConfig& video, const VWindowConfig& window) {
  // A device that is already open is kept as it is, and the new configs are ignored.
  if (IsOpen()) return true;
  // Now and then (about one start in ten under Xvfb) GLEW finds no current GLX
  // display right after the context was made; a second window gets one.
  for (int attempt = 1; attempt < kOpenAttempts; ++attempt) {
    if (OpenOnce(video, window)) return true;
    if (!m_bGLStepFailed) return false;
    Vision::Error.Warning("Window not opened on attempt %d: trying again", attempt);
  }
  return OpenOnce(video, window);
}

bool VGLDevice::OpenOnce(const VVideoConfig& video, const VWindowConfig& window) {
  // The flag is cleared first, so a failure before the GL step is not taken for a GL failure.
  m_bGLStepFailed = false;
  // The program keeps its own signal handling.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Vision::Error.Warning("Window not opened: %s", SDL_GetError());
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
  if (video.m_bFullScreen) flags |= SDL_WINDOW_FULLSCREEN;
  if (window.m_bBorderless) flags |= SDL_WINDOW_BORDERLESS;
  // A zero or negative resolution in the config falls back to 1280x720.
  int width = video.m_iXRes > 0 ? video.m_iXRes : 1280;
  int height = video.m_iYRes > 0 ? video.m_iYRes : 720;
  SDL_Window* sdlWindow = nullptr;
  if (m_pNativeWindow) {
    // Drawn in a window someone else made: it keeps its place and size.
    SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
    sdlWindow = SDL_CreateWindowFrom(m_pNativeWindow);
    // The foreign window's own size replaces the configured one, and the flags above are not used
    // for it.
    if (sdlWindow) SDL_GetWindowSize(sdlWindow, &width, &height);
  } else {
    sdlWindow = SDL_CreateWindow(window.m_sTitle.AsChar(), window.m_iX, window.m_iY, width, height, flags);
  }
  SDL_GLContext context = sdlWindow ? SDL_GL_CreateContext(sdlWindow) : nullptr;
  if (!context) {
    Vision::Error.Warning("Window not opened: %s", SDL_GetError());
    if (sdlWindow) SDL_DestroyWindow(sdlWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  // This runs only after context creation, because the driver modules are loaded by then.
  KeepGLDriversLoaded();
  m_pWindow = sdlWindow;
  m_pContext = context;
  // The size is stored before CreateFramebuffer, which reads it.
  m_iWidth = width;
  m_iHeight = height;
  m_iPresented = 0;
  // The context must be current before glewInit, which queries the current context.
  SDL_GL_MakeCurrent(sdlWindow, context);
  SDL_GL_SetSwapInterval(video.m_bWaitVRetrace ? 1 : 0);

  // With glewExperimental set, GLEW loads every entry point it can find, not only those named in
  // the extension string.
  glewExperimental = GL_TRUE;
  const GLenum glew = glewInit();
  // Close tears down the window and subsystem, and the flag tells Open that another attempt may
  // succeed.
  if (glew != GLEW_OK || !GLEW_VERSION_3_0 || !CreateFramebuffer()) {
    m_bGLStepFailed = true;
    Vision::Error.Warning("Window not opened: OpenGL 3.0 with framebuffer objects is required (%s)",
                          glew != GLEW_OK ? (const char*)glewGetErrorString(glew) : "framebuffer");
    Close();
    return false;
  }
  Vision::Error.SystemMessage("Window opened: %dx%d, OpenGL %s (%s)", width, height,
                              (const char*)glGetString(GL_VERSION), (const char*)glGetString(GL_RENDERER));
  Vision::HardwareCursor.ApplyToWindow();
  VSetMessageBoxWindow(m_pWindow);
  VSetCursorWindow(m_pWindow);
  return true;
}

// Each part is guarded, so Close also works on a partly opened device. The context is made current
// so that its GL objects can be deleted, and it is deleted before the window it draws into.
void VGLDevice::Close() {
  if (m_pWindow) {
    VSetMessageBoxWindow(nullptr);
    VSetCursorWindow(nullptr);
    Vision::HardwareCursor.ReleaseWindowCursor();
  }
  if (m_pContext) {
    SDL_GL_MakeCurrent((SDL_Window*)m_pWindow, (SDL_GLContext)m_pContext);
    DestroyFramebuffer();
    VisScreenPasses_cl::ForgetDeviceObjects();
    SDL_GL_DeleteContext((SDL_GLContext)m_pContext);
  }
  if (m_pWindow) {
    SDL_DestroyWindow((SDL_Window*)m_pWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  m_pWindow = m_pContext = nullptr;
  m_iWidth = m_iHeight = 0;
}

// The framebuffer gets an RGBA8 colour buffer and a 24/8 depth-stencil buffer at the stored size.
// It is left bound and cleared to black. The objects are kept even when the framebuffer is
// incomplete, so DestroyFramebuffer still frees them.
bool VGLDevice::CreateFramebuffer() {
  glGenFramebuffers(1, &m_iFramebuffer);
  glGenRenderbuffers(1, &m_iColour);
  glGenRenderbuffers(1, &m_iDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, m_iColour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_iWidth, m_iHeight);
  glBindRenderbuffer(GL_RENDERBUFFER, m_iDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, m_iWidth, m_iHeight);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, m_iFramebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_iColour);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_iDepth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glViewport(0, 0, m_iWidth, m_iHeight);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  return complete;
}

void VGLDevice::DestroyFramebuffer() {
  // An id of zero means nothing was created or it was already freed.
  if (!m_iFramebuffer) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &m_iFramebuffer);
  glDeleteRenderbuffers(1, &m_iColour);
  glDeleteRenderbuffers(1, &m_iDepth);
  m_iFramebuffer = m_iColour = m_iDepth = 0;
}

bool VGLDevice::Resize(int width, int height, bool fullScreen) {
  if (!IsOpen() || width <= 0 || height <= 0) return false;
  SDL_Window* window = (SDL_Window*)m_pWindow;
  // Fullscreen is left before the size changes and entered again afterwards, so the new size takes
  // effect either way.
  SDL_SetWindowFullscreen(window, 0);
  SDL_SetWindowSize(window, width, height);
  if (fullScreen) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
  SDL_GL_MakeCurrent(window, (SDL_GLContext)m_pContext);
  DestroyFramebuffer();
  m_iWidth = width;
  m_iHeight = height;
  return CreateFramebuffer();
}

// The new context is made before the old one is deleted. On failure the framebuffer is rebuilt on
// the old context and the device stays usable. On success, screen-pass objects tied to the old
// context are forgotten, and the swap interval is set again because it belongs to the context.
bool VGLDevice::RebuildContext() {
  if (!IsOpen()) return false;
  SDL_Window* window = (SDL_Window*)m_pWindow;
  SDL_GL_MakeCurrent(window, (SDL_GLContext)m_pContext);
  DestroyFramebuffer();
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    Vision::Error.Warning("GL context not rebuilt: %s", SDL_GetError());
    SDL_GL_MakeCurrent(window, (SDL_GLContext)m_pContext);
    CreateFramebuffer();
    return false;
  }
  SDL_GL_DeleteContext((SDL_GLContext)m_pContext);
  VisScreenPasses_cl::ForgetDeviceObjects();
  m_pContext = context;
  SDL_GL_MakeCurrent(window, context);
  SDL_GL_SetSwapInterval(VVideo::GetCurrentConfig().m_bWaitVRetrace ? 1 : 0);
  return CreateFramebuffer();
}

void VGLDevice::BeginFrame() {
  if (!IsOpen()) return;
  SDL_GL_MakeCurrent((SDL_Window*)m_pWindow, (SDL_GLContext)m_pContext);
  glBindFramebuffer(GL_FRAMEBUFFER, m_iFramebuffer);
  glViewport(0, 0, m_iWidth, m_iHeight);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void VGLDevice::Present() {
  if (!IsOpen()) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_iFramebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Only colour is copied to the window's default framebuffer, and nearest filtering is enough
  // since both rectangles are the same size.
  glBlitFramebuffer(0, 0, m_iWidth, m_iHeight, 0, 0, m_iWidth, m_iHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  SDL_GL_SwapWindow((SDL_Window*)m_pWindow);
  // Drawing outside a frame still goes to the framebuffer.
  glBindFramebuffer(GL_FRAMEBUFFER, m_iFramebuffer);
  // This count is reset to 0 each time the window opens.
  ++m_iPresented;
}

bool VGLDevice::ReadFrame(VImage& out) {
  if (!IsOpen()) return false;
  SDL_GL_MakeCurrent((SDL_Window*)m_pWindow, (SDL_GLContext)m_pContext);
  // The buffer takes 4 bytes per pixel, so a 1280x720 frame needs 3,686,400 bytes.
  std::vector<unsigned char> pixels((size_t)m_iWidth * m_iHeight * 4);
  // Errors left by earlier drawing are not the read's.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_iFramebuffer);
  // An alignment of 1 means rows are packed with no padding, matching the row size used in the
  // copy below.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, m_iWidth, m_iHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, m_iFramebuffer);
  // On a read error out is left untouched.
  if (glGetError() != GL_NO_ERROR) return false;
  // GL rows start at the bottom.
  out.width = m_iWidth;
  out.height = m_iHeight;
  out.rgba.resize(pixels.size());
  const size_t row = (size_t)m_iWidth * 4;
  // Output row y comes from GL row h-1-y, so with a height of 720, row 0 is taken from row 719.
  for (int y = 0; y < m_iHeight; ++y)
    std::copy_n(pixels.begin() + (std::ptrdiff_t)(row * (m_iHeight - 1 - y)), row, out.rgba.begin() + (std::ptrdiff_t)(row * y));
  return true;
}
