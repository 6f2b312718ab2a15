/*
 * Writes a clip as a WAV file: a 44-byte header, then one 16-bit sample for each float. Put16 and
 * Put32 write the low byte first, as the format requires, whatever the byte order of the machine.
 */
#include "engine/audio/Clip.h"

#include <cmath>
#include <cstdint>
#include <fstream>

#include "engine/core/Log.h"

namespace eng::audio {
namespace {
void Put16(std::ofstream& f, uint16_t v) {
  const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
  f.write(b, 2);
}
void Put32(std::ofstream& f, uint32_t v) {
  const char b[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                     static_cast<char>((v >> 16) & 0xff), static_cast<char>(v >> 24)};
  f.write(b, 4);
}
}  // namespace

bool WriteWav(const std::string& path, const Clip& clip) {
  if (clip.sampleRate <= 0) {
    Log::Warning("WriteWav: clip '" + clip.name + "' has no sample rate");
    return false;
  }
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) {
    Log::Warning("WriteWav: cannot write '" + path + "'");
    return false;
  }
  // Two bytes a sample: 1000 samples give 2000 data bytes and a RIFF size of 2036.
  const auto dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
  f.write("RIFF", 4);
  Put32(f, 36 + dataBytes);
  f.write("WAVE", 4);
  f.write("fmt ", 4);
  Put32(f, 16);
  Put16(f, 1);  // PCM
  Put16(f, 1);  // mono
  Put32(f, static_cast<uint32_t>(clip.sampleRate));
  // Bytes per second, 88200 at 44100 Hz.
  Put32(f, static_cast<uint32_t>(clip.sampleRate) * 2);
  Put16(f, 2);
  Put16(f, 16);
  f.write("data", 4);
  Put32(f, dataBytes);
  std::vector<char> data;
  data.reserve(dataBytes);
  for (float s : clip.samples) {
    // NaN would slip through the clamp below, since both its comparisons are false. Infinities
    // become silence too, not full scale.
    float v = std::isfinite(s) ? s : 0.f;
    v = v < -1.f ? -1.f : (v > 1.f ? 1.f : v);
    // Full scale is 32767 either way, so -1 becomes -32767, stored as the bytes 01 80.
    const auto q = static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.f)));
    data.push_back(static_cast<char>(q & 0xff));
    data.push_back(static_cast<char>(q >> 8));
  }
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!f) {
    Log::Warning("WriteWav: write failed for '" + path + "'");
    return false;
  }
  return true;
}

}  // namespace eng::audio
