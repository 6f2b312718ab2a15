#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context (depth 24, stencil 8, double
// buffered, vsync when available). Works under X, Xvfb and SDL's offscreen driver.
#include <string>

struct SDL_Window;

namespace eng::platform {

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Initialises SDL video if needed. False (and logged) when no window or context can be made.
  bool Create(const std::string& title, int w, int h, bool resizable = true);
  void Destroy();
  bool Valid() const { return window_ != nullptr; }

  void Swap();
  // Pixel size of the GL drawable (can differ from the window size on high-DPI screens).
  int DrawableWidth() const;
  int DrawableHeight() const;
  SDL_Window* Sdl() const { return window_; }
  void* GLContext() const { return context_; }
  void MakeCurrent();

  // Relative mouse mode (mouse look). Unavailable with the offscreen driver; then stays off.
  void SetRelativeMouse(bool on);
  bool RelativeMouse() const { return relativeMouse_; }
  void SetTitle(const std::string& title);
  // Swap interval: true = wait for vertical sync (when the driver offers it).
  bool SetVsync(bool on);

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool relativeMouse_ = false;
  bool initedVideo_ = false;
};

}  // namespace eng::platform
