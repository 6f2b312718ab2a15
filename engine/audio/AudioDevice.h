#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/Mixer.h"

namespace eng::audio {

// The sound card: an SDL2 audio device (float stereo at the mixer's rate) whose callback thread
// only drains the mixer's output ring, giving silence when the game falls behind. The mixer
// never depends on it: without a device the game runs the same, just silently.
class AudioDevice {
 public:
  AudioDevice();
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Opens the default output for `mixer` (closing a device opened before). Returns false and logs
  // a warning when there is no audio device; nothing else changes.
  bool Open(Mixer& mixer);
  void Close();
  bool IsOpen() const { return device_ != 0; }
  // The SDL driver in use ("pulseaudio", "alsa", "dummy", ...), empty when closed.
  std::string Driver() const;

 private:
  struct Feed;
  static void Callback(void* user, uint8_t* stream, int bytes);
  std::unique_ptr<Feed> feed_;
  uint32_t device_ = 0;
};

}  // namespace eng::audio
