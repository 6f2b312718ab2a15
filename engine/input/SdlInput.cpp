/*
 * Sorts an SDL event by type and passes it on as at most one input report, with SDL codes and
 * coordinates converted on the way. It keeps no state between calls, so events have to arrive in
 * SDL's order for presses and releases to pair up. Pointer events are first checked by source id,
 * so one touch or click is not reported twice.
 */
#include "engine/input/SdlInput.h"

#include <SDL_mouse.h>
#include <SDL_touch.h>

namespace eng::input {
namespace {
// Leaves *out unwritten for other buttons, such as the side ones, so the result must be tested
// before the value is used.
bool ToButton(Uint8 sdlButton, MouseButton* out) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: *out = MouseButton::Left; return true;
    case SDL_BUTTON_RIGHT: *out = MouseButton::Right; return true;
    case SDL_BUTTON_MIDDLE: *out = MouseButton::Middle; return true;
    default: return false;
  }
}
}  // namespace

void ApplySdlEvent(const SDL_Event& e, InputState& input, int windowW, int windowH) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.key.repeat) return;
      input.OnKey(KeyFromSdlScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
      return;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      input.OnMouseMove(Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                        Vec2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)));
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      MouseButton b;
      if (e.button.which == SDL_TOUCH_MOUSEID || !ToButton(e.button.button, &b)) return;
      input.OnMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN,
                          Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      return;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
      // A trackpad step with preciseY 0.25 and y 0 scrolls by 0.25; a purely horizontal scroll
      // leaves both at 0 and reports nothing.
      float amount = e.wheel.preciseY != 0 ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
      if (amount != 0) input.OnWheel(amount);
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
      // Each dimension falls back on its own. At a width of 1280, a finger at x 0.25 lands on
      // pixel 320.
      float w = static_cast<float>(windowW > 0 ? windowW : input.ScreenWidth());
      float h = static_cast<float>(windowH > 0 ? windowH : input.ScreenHeight());
      Vec2 pos(e.tfinger.x * w, e.tfinger.y * h);
      int64_t id = static_cast<int64_t>(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN) input.OnFingerDown(id, pos);
      else if (e.type == SDL_FINGERMOTION) input.OnFingerMove(id, pos);
      else input.OnFingerUp(id, pos);
      return;
    }
    case SDL_TEXTINPUT:
      input.OnText(e.text.text);
      return;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.OnFocusLost();
      return;
    case SDL_APP_WILLENTERBACKGROUND:
      input.OnFocusLost();
      return;
    case SDL_QUIT:
      input.RequestQuit();
      return;
    default:
      return;
  }
}

}  // namespace eng::input
