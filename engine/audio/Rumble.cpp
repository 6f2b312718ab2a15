/*
 * Sends two-motor rumble requests to a replaceable device held by the running world. The static
 * calls all go through Current(), which may hold null, so they test it before use. The SDL device
 * looks its controller up again on each request, which lets play carry on after a controller is
 * swapped without reopening anything.
 */
#include "engine/audio/Rumble.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng::audio {
namespace {

// The first attached game controller, found again when it is unplugged and another comes.
class SdlRumble final : public Rumble::Device {
 public:
  SdlRumble() : ok_(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    if (!ok_) Log::Warning(std::string("Rumble: no game controller support (") + SDL_GetError() + ")");
  }
  ~SdlRumble() override {
    // The controller has to be closed while the subsystem that owns it is still up, and the quit
    // must pair only with an init that succeeded.
    if (controller_) SDL_GameControllerClose(controller_);
    if (ok_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  bool Connected() override { return Find() != nullptr; }
  bool Play(float low, float high, int ms) override {
    SDL_GameController* c = Find();
    if (!c) return false;
    // Scales 0..1 to SDL's 16-bit range: 0.5 gives 32767.5, rounded to 32768. Clamping first keeps
    // the cast from wrapping.
    auto motor = [](float v) { return static_cast<Uint16>(std::lround(std::clamp(v, 0.f, 1.f) * 65535.f)); };
    return SDL_GameControllerRumble(c, motor(low), motor(high), static_cast<Uint32>(std::max(ms, 0))) == 0;
  }

 private:
  SDL_GameController* Find() {
    if (!ok_) return nullptr;
    if (controller_ && SDL_GameControllerGetAttached(controller_)) return controller_;
    // A detached handle is still open and must be closed before the search, or the assignment
    // below would lose it.
    if (controller_) {
      SDL_GameControllerClose(controller_);
      controller_ = nullptr;
    }
    for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) {
      if (!SDL_IsGameController(i)) continue;
      // A controller that fails to open leaves null here, so the search moves on to the next
      // joystick.
      if ((controller_ = SDL_GameControllerOpen(i))) {
        const char* name = SDL_GameControllerName(controller_);
        Log::Info(std::string("Rumble: using controller ") + (name ? name : "(unnamed)"));
        break;
      }
    }
    return controller_;
  }

  bool ok_;
  SDL_GameController* controller_ = nullptr;
};

// The running world's rumble device (a session service).
struct RumbleDevice {
  std::unique_ptr<Rumble::Device> device;
};
std::unique_ptr<Rumble::Device>& Current() { return Service<RumbleDevice>().device; }

}  // namespace

void Rumble::OpenControllers() {
  // A device of another kind, such as a test's, is replaced; an SDL one stays with its open
  // controller.
  if (!dynamic_cast<SdlRumble*>(Current().get())) Current() = std::make_unique<SdlRumble>();
}

void Rumble::SetDevice(std::unique_ptr<Device> device) { Current() = std::move(device); }
void Rumble::Close() { Current().reset(); }
bool Rumble::HasController() { return Current() && Current()->Connected(); }

bool Rumble::Play(float low, float high, int ms) {
  if (!Current() || !(ms > 0)) return false;
  // NaN must go before the clamp, since its comparisons are all false and std::clamp would let it
  // through.
  if (std::isnan(low)) low = 0;
  if (std::isnan(high)) high = 0;
  return Current()->Connected() && Current()->Play(std::clamp(low, 0.f, 1.f), std::clamp(high, 0.f, 1.f), ms);
}

}  // namespace eng::audio
