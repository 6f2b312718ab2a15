/*
 * Opens a window with a current OpenGL context and closes both again when the object dies. Create
 * comes first, since the size and swap methods use the window it makes. When a step fails, Create
 * returns false, Error() holds the reason, and the destructor releases just what was made, context
 * before window before SDL.
 */
#pragma once
// An SDL window with an OpenGL 3.3 core context for renderer tests: SDL's offscreen driver
// unless SDL_VIDEODRIVER says otherwise (Mesa's llvmpipe needs no display). `visible` maps the
// window, for timing what a player would see under X or Xvfb.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>

#include "engine/render/DriverPin.h"

namespace render_test {

class GLTestContext {
 public:
  bool Create(int w, int h, bool visible = false) {
    // The final 0 keeps a value already in the environment. SDL picks its driver during init, so
    // this must come first.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail("SDL video init failed");
    inited_ = true;
    // SDL keeps these attributes globally and reads them at window and context creation, so
    // leftovers from an earlier context are cleared.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    window_ = SDL_CreateWindow("render test", 0, 0, w, h,
                               SDL_WINDOW_OPENGL | (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN));
    if (!window_) return Fail("cannot create a window");
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return Fail("cannot create an OpenGL 3.3 core context");
    eng::render::KeepDriverLoaded();
    SDL_GL_MakeCurrent(window_, context_);
    // Interval 0 keeps Swap from waiting for vertical sync, which would cap measured frame rates.
    SDL_GL_SetSwapInterval(0);
    return true;
  }
  ~GLTestContext() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (inited_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  const std::string& Error() const { return error_; }
  int Width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
  }
  int Height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
  }
  void Swap() { SDL_GL_SwapWindow(window_); }

 private:
  // Returns false so that Create can fail in one statement.
  bool Fail(const char* what) {
    error_ = std::string(what) + ": " + SDL_GetError() +
             " (the renderer tests need Mesa's llvmpipe: libgl1-mesa-dri, libegl-mesa0)";
    return false;
  }
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool inited_ = false;
  std::string error_;
};

}  // namespace render_test
