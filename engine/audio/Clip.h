#pragma once
#include <memory>
#include <string>
#include <vector>

namespace eng::audio {

// A mono sound held in memory, samples in [-1, 1].
struct Clip {
  std::string name;
  int sampleRate = 44100;
  std::vector<float> samples;

  // Seconds.
  float Length() const {
    return sampleRate > 0 ? static_cast<float>(static_cast<double>(samples.size()) / sampleRate) : 0.f;
  }
};
using ClipPtr = std::shared_ptr<const Clip>;

// Writes the clip as a 16-bit PCM mono WAV file (a debugging aid). Logs and returns false on
// failure (unwritable path, no sample rate).
bool WriteWav(const std::string& path, const Clip& clip);

}  // namespace eng::audio
