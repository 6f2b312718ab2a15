/*
 * Opens a desktop window through SDL, gives it a GL context and takes both down again. Create
 * acquires video, window and context in that order and calls Destroy when a later step fails, so a
 * false result leaves nothing open. The other methods test the stored handles first and do
 * nothing, or return 0 or false, without them.
 */
#include "engine/platform/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/DriverPin.h"

namespace eng::platform {

Window::~Window() { Destroy(); }

bool Window::Create(const std::string& title, int w, int h, bool resizable) {
  if (window_) Destroy();
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      Log::Error(std::string("Window: SDL video init failed: ") + SDL_GetError());
      return false;
    }
    // Set only when this object started video, so Destroy leaves a subsystem that was already
    // running alone.
    initedVideo_ = true;
  }
  // SDL reads these attributes while it makes the window and context, so they must be set before
  // either; the reset drops values left by earlier code.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (resizable) flags |= SDL_WINDOW_RESIZABLE;
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(1, w),
                             std::max(1, h), flags);
  if (!window_) {
    Log::Error(std::string("Window: cannot create window: ") + SDL_GetError());
    Destroy();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    Log::Error(std::string("Window: cannot create an OpenGL 3.3 core context: ") + SDL_GetError());
    Destroy();
    return false;
  }
  // Runs while the new context exists, since only driver modules loaded by now can be pinned.
  render::KeepDriverLoaded();
  SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
  SetVsync(true);
  return true;
}

// Releases in reverse order: context, window, then video. Each handle is cleared once freed, so
// repeated calls and half-finished creations are fine.
void Window::Destroy() {
  // Must come first: SetRelativeMouse returns early once the window is gone.
  if (relativeMouse_) SetRelativeMouse(false);
  if (context_) {
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
  }
  if (window_) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (initedVideo_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    initedVideo_ = false;
  }
}

void Window::Swap() {
  if (window_) SDL_GL_SwapWindow(window_);
}

int Window::DrawableWidth() const {
  if (!window_) return 0;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::DrawableHeight() const {
  if (!window_) return 0;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void Window::MakeCurrent() {
  if (window_ && context_) SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}

void Window::SetRelativeMouse(bool on) {
  if (!window_) return;
  if (SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) != 0) {
    if (on) Log::Warning(std::string("Window: relative mouse mode unavailable: ") + SDL_GetError());
    relativeMouse_ = false;
    return;
  }
  relativeMouse_ = on;
}

void Window::SetTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

bool Window::SetVsync(bool on) {
  if (!context_) return false;
  if (!on) return SDL_GL_SetSwapInterval(0) == 0;
  // Adaptive first, then plain vsync.
  if (SDL_GL_SetSwapInterval(-1) == 0) return true;
  // Reached when the driver refuses adaptive sync (-1).
  return SDL_GL_SetSwapInterval(1) == 0;
}

}  // namespace eng::platform
