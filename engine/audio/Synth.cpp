// Sound synthesis runs over millions of samples; keep it quick in debug builds too.
#pragma GCC optimize("O2")
#include "engine/audio/Synth.h"

#include <algorithm>

namespace eng::audio::synth {
namespace {
constexpr double kTwoPiD = 6.283185307179586476925;

// Band-limited step correction at a waveform discontinuity.
double PolyBlep(double t, double dt) {
  // A step of 0, which Osc::Next produces for zero or negative frequencies, leaves here before the
  // divisions below.
  if (dt <= 0) return 0;
  // `t` is the phase in [0, 1) and `dt` the phase step of one sample, so only the samples next to
  // a jump are altered. With dt = 0.01, a saw at phase 0.995 drops from 0.99 to 0.74, and at 0.005
  // it rises from -0.99 to -0.74.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0;
}

float SinSquaredRise(float x) {
  const float s = std::sin(0.5f * 3.14159265f * x);
  return s * s;
}

}  // namespace

float PinkNoise::Next() {
  const float w = rng_.Bipolar();
  b0_ = 0.99765f * b0_ + w * 0.0990460f;
  b1_ = 0.96300f * b1_ + w * 0.2965164f;
  b2_ = 0.57000f * b2_ + w * 1.0526913f;
  return (b0_ + b1_ + b2_ + w * 0.1848f) * 0.22f;
}

float Osc::Next(Wave wave, float hz, int rate) {
  // The step is held to half a cycle per sample; a negative frequency counts as 0 and stops the
  // phase.
  const double dt = std::clamp(static_cast<double>(hz) / rate, 0.0, 0.5);
  const double p = phase_;
  double out = 0;
  switch (wave) {
    case Wave::Sine: out = Sin01(p); break;
    case Wave::Triangle: {
      // The quarter-cycle shift makes the triangle start at 0 and rise, like the sine: p = 0 gives
      // 0, p = 0.25 gives 1.
      double q = p + 0.25;
      q -= std::floor(q);
      out = 1.0 - 4.0 * std::fabs(q - 0.5);
      break;
    }
    case Wave::Saw: out = 2.0 * p - 1.0 - PolyBlep(p, dt); break;
    case Wave::Square: {
      // A square jumps up at phase 0 and down at 0.5. `q` moves the falling edge to 0, so the same
      // correction serves it with the opposite sign.
      double q = p + 0.5;
      q -= std::floor(q);
      out = (p < 0.5 ? 1.0 : -1.0) + PolyBlep(p, dt) - PolyBlep(q, dt);
      break;
    }
  }
  phase_ += dt;
  // The saw formula and PolyBlep both need a phase in [0, 1).
  phase_ -= std::floor(phase_);
  return static_cast<float>(out);
}

// The lambda gives the level as if the note were never let go. Release starts from that level at
// `held`, so a note let go early doesn't jump: with attack 0.1 and held 0.05, it fades from 0.5,
// not from `sustain`.
float Adsr::Level(float t, float held) const {
  if (t < 0) return 0;
  auto attackDecay = [this](float u) {
    if (attack > 0 && u < attack) return SinSquaredRise(u / attack);
    // Without a decay time x is 1, and the level goes straight to `sustain` after the attack.
    const float x = decay > 0 ? (u - std::max(attack, 0.f)) / decay : 1.f;
    if (x < 1) return sustain + (1 - sustain) * (1 - x) * (1 - x);
    return sustain;
  };
  if (t < held) return attackDecay(t);
  const float l0 = attackDecay(std::max(held, 0.f));
  if (release <= 0) return 0;
  const float x = (t - held) / release;
  if (x >= 1) return 0;
  return l0 * (1 - x) * (1 - x);
}

float Perc(float t, float attack, float decay) {
  if (t < 0) return 0;
  if (attack > 0 && t < attack) return SinSquaredRise(t / attack);
  if (decay <= 0) return 0;
  return std::exp(-(t - std::max(attack, 0.f)) / decay);
}

float SmoothStep(float e0, float e1, float x) {
  // Equal edges make a hard step and avoid dividing by zero.
  if (e1 == e0) return x < e0 ? 0.f : 1.f;
  const float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
  return t * t * (3 - 2 * t);
}

float Sweep(float f0, float f1, float t, float duration) {
  if (duration <= 0 || t >= duration) return f1;
  if (t <= 0) return f0;
  // The ratio below needs two positive frequencies; otherwise the glide is linear.
  if (f0 <= 0 || f1 <= 0) return f0 + (f1 - f0) * (t / duration);
  // Equal times cover equal pitch intervals: 200 to 800 Hz passes 400 halfway, not 500.
  return f0 * std::pow(f1 / f0, t / duration);
}

void OnePoleLowPass::SetCutoff(float hz, int rate) {
  const float nyq = 0.49f * static_cast<float>(rate);
  hz = std::clamp(hz, 1.f, nyq);
  a_ = 1.f - std::exp(-kTwoPi * hz / static_cast<float>(rate));
}

void Svf::Set(float hz, float q, int rate) {
  // The tangent below grows without bound towards half the sample rate, so the cutoff stays under
  // it. Set leaves the filter's memory alone, which lets the cutoff move in mid-sound.
  hz = std::clamp(hz, 5.f, 0.45f * static_cast<float>(rate));
  q = std::max(q, 0.05f);
  g_ = std::tan(3.14159265f * hz / static_cast<float>(rate));
  k_ = 1.f / q;
  a1_ = 1.f / (1.f + g_ * (g_ + k_));
  a2_ = g_ * a1_;
  a3_ = g_ * a2_;
}

void Svf::Process(float x) {
  const float v3 = x - ic2_;
  const float v1 = a1_ * ic1_ + a2_ * v3;
  const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
  // Both outputs must be computed from the old state before either integrator is advanced.
  ic1_ = 2 * v1 - ic1_;
  ic2_ = 2 * v2 - ic2_;
  low_ = v2;
  band_ = v1;
  high_ = x - k_ * v1 - v2;
}

// `s_` is sized from `rate_`, so `rate_` must stay declared before it. Negative lengths give an
// empty buffer.
Buffer::Buffer(float seconds, int rate, bool wrap)
    : rate_(rate > 0 ? rate : kRate), wrap_(wrap),
      s_(static_cast<std::size_t>(std::max(0L, std::lround(static_cast<double>(seconds) * rate_)))) {}

void Buffer::Add(long i, float v) {
  const long n = static_cast<long>(s_.size());
  if (n == 0) return;
  if (wrap_) {
    // The remainder keeps the sign of `i`: in a buffer of 100, -1 stays -1 and then becomes 99.
    // The empty check above prevents a division by zero.
    i %= n;
    if (i < 0) i += n;
  } else if (i < 0 || i >= n) {
    return;
  }
  s_[static_cast<std::size_t>(i)] += v;
}

void AddTone(Buffer& b, float start, const Tone& tone) {
  Osc osc;
  Osc vib;
  OnePoleLowPass lp(tone.lowpass > 0 ? tone.lowpass : 20000.f, b.Rate());
  // The length includes the release, so a pitch sweep also runs on through it.
  const float total = tone.env.Length(tone.held);
  // The oscillators and the filter carry state from sample to sample, so this relies on Render
  // calling it once per sample, in order.
  b.Render(start, total, [&](float t) {
    float f = tone.freqEnd > 0 ? Sweep(tone.freq, tone.freqEnd, t, total) : tone.freq;
    if (tone.vibratoHz > 0) f *= 1.f + tone.vibratoDepth * vib.Sine(tone.vibratoHz, b.Rate());
    float v = osc.Next(tone.wave, f, b.Rate()) * tone.env.Level(t, tone.held) * tone.amp;
    if (tone.lowpass > 0) v = lp.Process(v);
    return v;
  });
}

void AddBell(Buffer& b, float start, const Bell& bell) {
  double pc = 0, pm = 0;
  const double dc = static_cast<double>(bell.freq) / b.Rate();
  const double dm = dc * bell.ratio;
  b.Render(start, bell.duration, [&](float t) {
    const double index = bell.index * std::exp(-t / std::max(bell.indexDecay, 1e-4f));
    // `index` is in radians but Sin01 takes cycles, hence the division: an index of 2 swings the
    // phase by about 0.32 cycles.
    const double v = Sin01(pc + index / kTwoPiD * Sin01(pm));
    pc += dc;
    pm += dm;
    pc -= std::floor(pc);
    pm -= std::floor(pm);
    return static_cast<float>(v) * Perc(t, bell.attack, bell.decay) * bell.amp;
  });
}

float Peak(const std::vector<float>& s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

void Normalize(std::vector<float>& s, float peakDb) {
  const float p = Peak(s);
  // A silent or infinite peak has no usable gain, so the samples stay as they are.
  if (p <= 0 || !std::isfinite(p)) return;
  const float k = DbToGain(peakDb) / p;
  for (float& v : s) v *= k;
}

void LowPass(std::vector<float>& s, float hz, int rate) {
  Svf f(hz, 0.707f, rate);
  for (float& v : s) v = f.LowPass(v);
}

void HighPass(std::vector<float>& s, float hz, int rate) {
  Svf f(hz, 0.707f, rate);
  for (float& v : s) v = f.HighPass(v);
}

void LowPassLoop(std::vector<float>& s, float hz, int rate) {
  Svf f(hz, 0.707f, rate);
  // This pass discards its output; it leaves the filter in the state the loop's end would give it
  // when playback wraps.
  for (float v : s) f.Process(v);
  for (float& v : s) v = f.LowPass(v);
}

void HighPassLoop(std::vector<float>& s, float hz, int rate) {
  Svf f(hz, 0.707f, rate);
  // Two settling passes: a low cut has a long memory.
  for (int pass = 0; pass < 2; ++pass)
    for (float v : s) f.Process(v);
  for (float& v : s) v = f.HighPass(v);
}

void FadeIn(std::vector<float>& s, float seconds, int rate) {
  const auto n = std::min(s.size(), static_cast<std::size_t>(std::max(0.f, seconds) * rate));
  for (std::size_t i = 0; i < n; ++i) s[i] *= SinSquaredRise(static_cast<float>(i) / static_cast<float>(n));
}

void FadeOut(std::vector<float>& s, float seconds, int rate) {
  const auto n = std::min(s.size(), static_cast<std::size_t>(std::max(0.f, seconds) * rate));
  // The last sample is multiplied by exactly 0: with n = 4 the rise is read at 3/4, 2/4, 1/4 and
  // 0.
  const std::size_t first = s.size() - n;
  for (std::size_t i = 0; i < n; ++i)
    s[first + i] *= SinSquaredRise(static_cast<float>(n - 1 - i) / static_cast<float>(n));
}

void FoldLoop(std::vector<float>& s, std::size_t loopLength, std::size_t crossfade) {
  if (loopLength == 0 || loopLength > s.size()) return;
  // The fade can't be longer than the tail that exists or the loop it is mixed into.
  crossfade = std::min({crossfade, s.size() - loopLength, loopLength});
  for (std::size_t i = 0; i < crossfade; ++i) {
    const float x = (static_cast<float>(i) + 0.5f) / static_cast<float>(crossfade);
    const float in = std::sin(0.5f * 3.14159265f * x);
    const float out = std::cos(0.5f * 3.14159265f * x);
    // The tail holds what followed the loop's last sample. With loopLength 1000, s[0] becomes
    // almost wholly s[1000], so the wrap from s[999] carries on smoothly, and the start has taken
    // over by the end of the fade.
    s[i] = s[i] * in + s[loopLength + i] * out;
  }
  s.resize(loopLength);
}

}  // namespace eng::audio::synth
