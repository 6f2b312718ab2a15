#pragma once
// A small synthesis toolkit: oscillators, envelopes, filters and finishing passes for sounds drawn
// in code (the game's recipes; named sounds are in Sounds.h).
// Everything here is deterministic: noise comes from synth::Rng seeded per sound, never from the
// game's eng::Random, so generating a sound never disturbs a replay.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Clip.h"

namespace eng::audio {
namespace synth {

constexpr int kRate = 44100;
constexpr float kTwoPi = 6.28318530717958647692f;

inline float DbToGain(float dB) { return std::pow(10.f, dB / 20.f); }
inline float GainToDb(float g) { return g > 1e-9f ? 20.f * std::log10(g) : -180.f; }
// Frequency of a MIDI note number (69 = A4 = 440 Hz).
inline float MidiHz(float note) { return 440.f * std::pow(2.f, (note - 69.f) / 12.f); }

namespace detail {
constexpr int kSinTableSize = 4096;
// sin(x) for |x| <= pi by its Taylor series, accurate to float precision; for building tables at
// compile time.
constexpr double TaylorSin(double x) {
  double term = x, sum = x;
  for (int n = 1; n < 16; ++n) {
    term *= -x * x / ((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}
struct SinTableData {
  float v[kSinTableSize + 1];
};
constexpr SinTableData MakeSinTable() {
  SinTableData t{};
  for (int i = 0; i <= kSinTableSize; ++i) {
    const double x = 6.283185307179586476925 * i / kSinTableSize;
    t.v[i] = static_cast<float>(x <= 3.141592653589793 ? TaylorSin(x) : -TaylorSin(x - 3.141592653589793));
  }
  return t;
}
inline constexpr SinTableData kSinTable = MakeSinTable();
}  // namespace detail

// sin(2 * pi * cycles) from a table with linear interpolation (error below 1e-6): the hot path
// of every oscillator and bell.
inline float Sin01(double cycles) {
  const double x = cycles * detail::kSinTableSize;
  auto n = static_cast<int64_t>(x);
  if (x < static_cast<double>(n)) --n;
  const float f = static_cast<float>(x - static_cast<double>(n));
  const float* p = detail::kSinTable.v + (n & (detail::kSinTableSize - 1));
  return p[0] + (p[1] - p[0]) * f;
}

// Local deterministic generator (splitmix64) for synthesis noise and variation.
class Rng {
 public:
  explicit Rng(uint64_t seed = 1) : state_(seed) {}
  uint64_t NextU64() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // [0, 1)
  float Value() { return static_cast<float>(NextU64() >> 40) * (1.f / 16777216.f); }
  // [-1, 1)
  float Bipolar() { return Value() * 2.f - 1.f; }
  float Range(float lo, float hi) { return lo + (hi - lo) * Value(); }
  // [lo, hiExclusive); lo when the range is empty.
  int Range(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    return lo + static_cast<int>(NextU64() % static_cast<uint64_t>(hiExclusive - lo));
  }

 private:
  uint64_t state_;
};

// Pink-ish noise (Paul Kellet's economy filter over white noise): softer than white.
class PinkNoise {
 public:
  explicit PinkNoise(uint64_t seed) : rng_(seed) {}
  float Next();

 private:
  Rng rng_;
  float b0_ = 0, b1_ = 0, b2_ = 0;
};

enum class Wave { Sine, Triangle, Saw, Square };

// Phase-accumulating oscillator; frequency may change every sample (sweeps, vibrato).
// Saw and square are band-limited (polyBLEP) so they stay smooth at high pitches.
class Osc {
 public:
  explicit Osc(float phase01 = 0.f) : phase_(phase01) {}
  float Next(Wave wave, float hz, int rate = kRate);
  float Sine(float hz, int rate = kRate) { return Next(Wave::Sine, hz, rate); }
  double Phase() const { return phase_; }

 private:
  double phase_;
};

// Attack (smooth, sine-shaped) / decay to sustain / release after the note is let go.
struct Adsr {
  float attack = 0.005f;
  float decay = 0.1f;
  float sustain = 0.7f;
  float release = 0.2f;
  // Level in [0, 1] at `t` seconds after note-on for a note let go at `held` seconds.
  float Level(float t, float held) const;
  float Length(float held) const { return held + release; }
};

// Percussive envelope: smooth rise over `attack`, then exponential decay with time constant
// `decay` (seconds to fall to about 37%).
float Perc(float t, float attack, float decay);
// 0 -> 1 smoothly over [edge0, edge1].
float SmoothStep(float edge0, float edge1, float x);
// Exponential glide from f0 to f1 over `duration` seconds, holding f1 afterwards.
float Sweep(float f0, float f1, float t, float duration);

class OnePoleLowPass {
 public:
  explicit OnePoleLowPass(float hz = 1000.f, int rate = kRate) { SetCutoff(hz, rate); }
  void SetCutoff(float hz, int rate = kRate);
  float Process(float x) { return z_ += a_ * (x - z_); }
  void Reset(float v = 0.f) { z_ = v; }

 private:
  float a_ = 1.f;
  float z_ = 0.f;
};

class OnePoleHighPass {
 public:
  explicit OnePoleHighPass(float hz = 100.f, int rate = kRate) : lp_(hz, rate) {}
  void SetCutoff(float hz, int rate = kRate) { lp_.SetCutoff(hz, rate); }
  float Process(float x) { return x - lp_.Process(x); }

 private:
  OnePoleLowPass lp_;
};

// State-variable filter (trapezoidal, stable under fast modulation). Band() is normalised to
// unity gain at the centre frequency; higher q = narrower and more resonant.
class Svf {
 public:
  Svf(float hz = 1000.f, float q = 0.707f, int rate = kRate) { Set(hz, q, rate); }
  void Set(float hz, float q, int rate = kRate);
  void Process(float x);
  float Low() const { return low_; }
  float Band() const { return band_ * k_; }
  float High() const { return high_; }
  float LowPass(float x) { Process(x); return Low(); }
  float BandPass(float x) { Process(x); return Band(); }
  float HighPass(float x) { Process(x); return High(); }

 private:
  float g_ = 0, k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0;
  float ic1_ = 0, ic2_ = 0;
  float low_ = 0, band_ = 0, high_ = 0;
};

// A mono sample buffer to draw sounds into. With `wrap`, writes past the end land at the start,
// which makes a loop whose tails ring over the seam (music).
class Buffer {
 public:
  explicit Buffer(float seconds, int rate = kRate, bool wrap = false);
  int Rate() const { return rate_; }
  std::size_t Size() const { return s_.size(); }
  long Index(float seconds) const { return std::lround(static_cast<double>(seconds) * rate_); }
  void Add(long i, float v);
  float& operator[](std::size_t i) { return s_[i]; }
  std::vector<float>& Samples() { return s_; }

  // Adds f(t) for t in [0, duration) starting at `start` seconds, where f returns the sample at
  // t seconds into the sound. The last 3 ms are faded so every sound ends at silence.
  template <class F>
  void Render(float start, float duration, F&& f) {
    const long i0 = Index(start);
    const long n = Index(duration);
    const float fade = 0.003f;
    for (long i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) / rate_;
      float v = f(t);
      const float left = duration - t;
      if (left < fade) v *= left / fade;
      Add(i0 + i, v);
    }
  }

 private:
  int rate_;
  bool wrap_;
  std::vector<float> s_;
};

// A tone with an envelope; freqEnd > 0 sweeps the pitch exponentially over the note.
struct Tone {
  float freq = 440.f;
  float freqEnd = 0.f;
  float amp = 0.5f;
  Wave wave = Wave::Sine;
  Adsr env;
  float held = 0.1f;      // seconds before release
  float lowpass = 0.f;    // > 0: one-pole low pass in Hz
  float vibratoHz = 0.f;  // > 0: gentle vibrato
  float vibratoDepth = 0.f;  // fraction of frequency
};
void AddTone(Buffer& b, float start, const Tone& tone);

// Phase-modulation bell: carrier `freq`, modulator at freq * ratio; the brightness (index)
// falls faster than the level, so the strike is bright and the tail mellow.
struct Bell {
  float freq = 880.f;
  float amp = 0.5f;
  float duration = 1.2f;
  float ratio = 1.4f;
  float index = 2.0f;
  float attack = 0.002f;
  float decay = 0.35f;       // level time constant
  float indexDecay = 0.12f;  // brightness time constant
};
void AddBell(Buffer& b, float start, const Bell& bell);

// Finishing passes over whole sounds.
float Peak(const std::vector<float>& s);
void Normalize(std::vector<float>& s, float peakDb);
void LowPass(std::vector<float>& s, float hz, int rate = kRate);
void HighPass(std::vector<float>& s, float hz, int rate = kRate);
// The same filters over a loop: the filter runs over the loop once to settle so the result is
// periodic (no step at the seam).
void LowPassLoop(std::vector<float>& s, float hz, int rate = kRate);
void HighPassLoop(std::vector<float>& s, float hz, int rate = kRate);
void FadeIn(std::vector<float>& s, float seconds, int rate = kRate);
void FadeOut(std::vector<float>& s, float seconds, int rate = kRate);
// Turns a buffer of loopLength + crossfade samples into a loop of loopLength samples by
// crossfading (equal power) its extra tail into its start.
void FoldLoop(std::vector<float>& s, std::size_t loopLength, std::size_t crossfade);

}  // namespace synth
}  // namespace eng::audio
