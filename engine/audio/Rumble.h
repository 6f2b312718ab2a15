#pragma once
// The rumble motors of a game controller: what a desktop has in place of a phone's vibration.
// Without a controller (or headless, where no controller is opened) every call does nothing. The
// device belongs to the running world (a session service) and closes with it.
#include <memory>

namespace eng::audio {

class Rumble {
 public:
  // Where rumble goes. The SDL one drives the first connected game controller; tests put in their
  // own.
  class Device {
   public:
    virtual ~Device() = default;
    virtual bool Connected() = 0;
    // Low- and high-frequency motor strength in 0..1 for `ms` milliseconds; false if the
    // controller cannot rumble.
    virtual bool Play(float low, float high, int ms) = 0;
  };

  // Opens SDL's game controllers (kept if already open).
  static void OpenControllers();
  // Replaces the device (nullptr: none).
  static void SetDevice(std::unique_ptr<Device> device);
  static void Close();
  static bool HasController();
  // Starts a rumble; true when a controller took it. Strengths are clamped to 0..1.
  static bool Play(float low, float high, int ms);
};

}  // namespace eng::audio
