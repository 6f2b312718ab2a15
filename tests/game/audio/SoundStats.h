#pragma once
// Measurements over a synthesized sound, shared by the sound tests.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace audio_test {

struct Stats {
  float peak = 0;
  float rms = 0;         // over the part of the sound that is not silence
  float zcr = 0;         // zero crossings per second over the loud part
  float hfShare = 0;     // share of energy in the first difference (a rough treble measure)
  float firstAbs = 0, lastAbs = 0;
  float edgeStep = 0;    // largest sample-to-sample step in the first and last 2 ms
  float maxStep = 0;     // largest sample-to-sample step anywhere
  bool finite = true;
  float seconds = 0;
};

inline Stats Measure(const std::vector<float>& s, int rate) {
  Stats st;
  if (s.empty()) return st;
  st.seconds = static_cast<float>(s.size()) / static_cast<float>(rate);
  for (float v : s) {
    if (!std::isfinite(v)) st.finite = false;
    st.peak = std::max(st.peak, std::fabs(v));
  }
  // "Loud" samples: within 40 dB of the peak, in 10 ms windows.
  const std::size_t win = static_cast<std::size_t>(rate / 100);
  double energy = 0, diffEnergy = 0;
  std::size_t loud = 0, crossings = 0;
  for (std::size_t w = 0; w + win <= s.size(); w += win) {
    double e = 0;
    for (std::size_t i = w; i < w + win; ++i) e += static_cast<double>(s[i]) * s[i];
    const double wrms = std::sqrt(e / static_cast<double>(win));
    if (wrms < st.peak * 0.01) continue;
    energy += e;
    loud += win;
    for (std::size_t i = std::max<std::size_t>(w, 1); i < w + win; ++i) {
      const double d = static_cast<double>(s[i]) - s[i - 1];
      diffEnergy += d * d;
      if ((s[i] >= 0) != (s[i - 1] >= 0)) ++crossings;
    }
  }
  if (loud > 0) {
    st.rms = static_cast<float>(std::sqrt(energy / static_cast<double>(loud)));
    st.zcr = static_cast<float>(static_cast<double>(crossings) * rate / static_cast<double>(loud));
    st.hfShare = energy > 0 ? static_cast<float>(diffEnergy / (4.0 * energy)) : 0.f;
  }
  st.firstAbs = std::fabs(s.front());
  st.lastAbs = std::fabs(s.back());
  const std::size_t edge = std::min(s.size(), static_cast<std::size_t>(rate / 500));
  for (std::size_t i = 1; i < s.size(); ++i) {
    const float d = std::fabs(s[i] - s[i - 1]);
    st.maxStep = std::max(st.maxStep, d);
    if (i < edge || i >= s.size() - edge) st.edgeStep = std::max(st.edgeStep, d);
  }
  return st;
}

inline float Db(float g) { return g > 1e-9f ? 20.f * std::log10(g) : -180.f; }

}  // namespace audio_test
