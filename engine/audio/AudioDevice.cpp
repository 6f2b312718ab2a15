/*
 * Carries mixed sound from the game to the sound card. Open shares the mixer's ring with a Feed
 * and gives SDL a callback that reads stereo float frames from it. Close ends the callback before
 * freeing the Feed, and a nonzero device_ means both that a device is open and that an audio
 * subsystem reference is held.
 */
#include "engine/audio/AudioDevice.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace eng::audio {

struct AudioDevice::Feed {
  std::shared_ptr<RingBuffer> ring;
};

AudioDevice::AudioDevice() = default;
AudioDevice::~AudioDevice() { Close(); }

void AudioDevice::Callback(void* user, uint8_t* stream, int bytes) {
  auto* feed = static_cast<Feed*>(user);
  // A frame is two floats, 8 bytes, so a request for 4096 bytes reads 512 frames.
  const auto frames = static_cast<std::size_t>(bytes) / (2 * sizeof(float));
  feed->ring->Read(reinterpret_cast<float*>(stream), frames);
}

bool AudioDevice::Open(Mixer& mixer) {
  Close();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("Audio: no audio (") + SDL_GetError() + "), the game runs silent");
    return false;
  }
  feed_ = std::make_unique<Feed>();
  feed_->ring = mixer.Output();
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = mixer.SampleRate();
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 512;
  want.callback = &AudioDevice::Callback;
  want.userdata = feed_.get();
  // No allowed changes: SDL converts to whatever the hardware takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    Log::Warning(std::string("Audio: cannot open an output device (") + SDL_GetError() + "), the game runs silent");
    // Close does nothing while device_ is 0, so a failed open gives back its Feed and subsystem
    // reference here.
    feed_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // SDL opens devices paused, so older sound can be emptied out before the callback starts
  // reading.
  mixer.Output()->Clear();
  SDL_PauseAudioDevice(device_, 0);
  Log::Info("Audio: " + Driver() + " output at " + std::to_string(have.freq) + " Hz");
  return true;
}

void AudioDevice::Close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);  // waits for a running callback to return
  device_ = 0;
  feed_.reset();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string AudioDevice::Driver() const {
  if (device_ == 0) return {};
  const char* d = SDL_GetCurrentAudioDriver();
  return d ? d : "";
}

}  // namespace eng::audio
