/*
 * Checks the audio synthesis building blocks by rendering short signals and measuring them: peaks,
 * zero crossings, jumps between neighbouring samples, bytes on disk. The tests build their own
 * oscillators, filters, generators and buffers, so no synth state carries over between them. kRate
 * samples make one second, which is why signal lengths are written as fractions of it. Expected
 * values come from formulas and limits, not stored recordings, and random input uses fixed seeds
 * so a failure repeats.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include "tests/support/SessionTest.h"

using namespace eng::audio;
using namespace eng::audio::synth;

using SynthTest = SessionTest;

TEST_F(SynthTest, SineTableMatchesTheLibrarySine) {
  float worst = 0;
  for (int i = -2000; i <= 2000; ++i) {
    const double c = i * 0.00123;  // negative and beyond one cycle too
    worst = std::max(worst, std::fabs(Sin01(c) - static_cast<float>(std::sin(6.283185307179586 * c))));
  }
  EXPECT_LT(worst, 2e-6f);
}

TEST_F(SynthTest, OscillatorsStayInRangeAtEveryPitch) {
  for (Wave w : {Wave::Sine, Wave::Triangle, Wave::Saw, Wave::Square}) {
    for (float hz : {20.f, 440.f, 5000.f, 15000.f, 30000.f /* above Nyquist: clamped */}) {
      SCOPED_TRACE(testing::Message() << "wave " << static_cast<int>(w) << " at " << hz << " Hz");
      Osc o;
      float lo = 0, hi = 0;
      // A quarter second holds five whole cycles even at 20 Hz, so both extremes are reached.
      for (int i = 0; i < kRate / 4; ++i) {
        const float v = o.Next(w, hz);
        ASSERT_TRUE(std::isfinite(v));
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
      EXPECT_GE(lo, -1.001f);
      EXPECT_LE(hi, 1.001f);
      if (hz <= 5000.f) {  // a real swing, not stuck at zero
        EXPECT_LT(lo, -0.5f);
        EXPECT_GT(hi, 0.5f);
      }
    }
  }
}

TEST_F(SynthTest, OscillatorKeepsPitch) {
  Osc o;
  int crossings = 0;
  float prev = o.Sine(441.f);
  for (int i = 1; i < kRate; ++i) {
    const float v = o.Sine(441.f);
    // Counts upward crossings only, one per cycle, so one second of samples gives the frequency.
    // The cycles cut off at either end account for the tolerance of 1.
    if (prev < 0 && v >= 0) ++crossings;
    prev = v;
  }
  EXPECT_NEAR(crossings, 441, 1);
}

TEST_F(SynthTest, EnvelopesAreBoundedAndContinuous) {
  const Adsr env{0.01f, 0.1f, 0.6f, 0.2f};
  float prev = env.Level(0, 0.3f);
  EXPECT_EQ(prev, 0.f);
  float worstJump = 0;
  // Runs past 0.5 s, where a note held 0.3 s with a 0.2 s release ends, so the step into silence
  // is measured too.
  for (float t = 0; t < 0.6f; t += 1.f / kRate) {
    const float l = env.Level(t, 0.3f);
    ASSERT_GE(l, 0.f);
    ASSERT_LE(l, 1.f);
    worstJump = std::max(worstJump, std::fabs(l - prev));
    prev = l;
  }
  EXPECT_LT(worstJump, 0.01f);  // no step at attack end, decay end or release
  EXPECT_EQ(env.Level(0.5f + 1e-3f, 0.3f), 0.f);  // released
  // 0.2 s lies after attack plus decay (0.11 s) and before the release at 0.3 s.
  EXPECT_NEAR(env.Level(0.2f, 0.3f), 0.6f, 1e-4f);  // sustain

  // Let go during the attack: the release starts from where the level was, without a jump.
  const float at = env.Level(0.005f, 0.005f);
  EXPECT_NEAR(env.Level(0.005f + 1e-5f, 0.005f), at, 0.01f);

  EXPECT_EQ(Perc(-1.f, 0.01f, 0.1f), 0.f);
  EXPECT_NEAR(Perc(0.01f, 0.01f, 0.1f), 1.f, 1e-5f);
  // One decay constant after the peak: 0.01 + 0.1 s, so the level is 1/e, about 0.368.
  EXPECT_NEAR(Perc(0.11f, 0.01f, 0.1f), std::exp(-1.f), 1e-4f);
  EXPECT_EQ(SmoothStep(1.f, 1.f, 0.5f), 0.f);  // empty range does not divide by zero
  EXPECT_EQ(SmoothStep(1.f, 1.f, 1.5f), 1.f);
  // 100 * (400 / 100)^0.5 = 200; a linear sweep would give 250.
  EXPECT_FLOAT_EQ(Sweep(100.f, 400.f, 0.5f, 1.f), 200.f);  // exponential: halfway is an octave
  EXPECT_FLOAT_EQ(Sweep(100.f, 400.f, 2.f, 1.f), 400.f);
}

TEST_F(SynthTest, FiltersStayStableUnderFastModulation) {
  Rng rng(7);
  Svf f(1000.f, 0.7f);
  float peak = 0;
  for (int i = 0; i < kRate; ++i) {
    // New settings on every sample, with the cutoff anywhere from 50 to 18050 Hz, are far harsher
    // than a smooth sweep.
    f.Set(50.f + 18000.f * rng.Value(), 0.1f + 8.f * rng.Value());
    const float v = f.BandPass(rng.Bipolar());
    ASSERT_TRUE(std::isfinite(v));
    peak = std::max(peak, std::fabs(v));
  }
  EXPECT_LT(peak, 100.f);  // rings on the jumps but never runs away
}

TEST_F(SynthTest, LowPassPassesLowAndCutsHigh) {
  auto gainAt = [](float hz, bool low) {
    Osc o;
    std::vector<float> s(kRate / 2);
    for (auto& v : s) v = o.Sine(hz);
    if (low) LowPass(s, 1000.f);
    else HighPass(s, 1000.f);
    float p = 0;
    // The input has amplitude 1, so the output peak is the gain. The first half is skipped to keep
    // the filter's settling out of it.
    for (std::size_t i = s.size() / 2; i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
  };
  EXPECT_GT(gainAt(100.f, true), 0.95f);
  // Three octaves above the cutoff a single pole still passes about 1/8, so this limit demands a
  // steeper slope.
  EXPECT_LT(gainAt(8000.f, true), 0.03f);
  EXPECT_LT(gainAt(100.f, false), 0.03f);
  EXPECT_GT(gainAt(8000.f, false), 0.95f);
}

TEST_F(SynthTest, RngIsDeterministicAndInRange) {
  Rng a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    const float x = a.Value();
    EXPECT_EQ(x, b.Value());
    if (x != c.Value()) differs = true;
    ASSERT_GE(x, 0.f);
    ASSERT_LT(x, 1.f);
    const int r = a.Range(3, 7);
    // The result is dropped, but b must make the same draw as a or their next values would no
    // longer match.
    b.Range(3, 7);
    ASSERT_GE(r, 3);
    ASSERT_LT(r, 7);
  }
  EXPECT_TRUE(differs);
  EXPECT_EQ(a.Range(5, 5), 5);
}

TEST_F(SynthTest, BufferRenderEndsAtSilenceAndWrapOnlyWhenAsked) {
  Buffer b(0.1f);
  b.Render(0.05f, 0.1f, [](float) { return 1.f; });  // runs past the end: cut off
  EXPECT_EQ(b[0], 0.f);
  // Still full level: the fade belongs to the sound's own end at 0.15 s, which was cut off.
  EXPECT_EQ(b[b.Size() - 1], 1.f);

  Buffer w(0.1f, kRate, /*wrap=*/true);
  w.Render(0.05f, 0.1f, [](float) { return 1.f; });
  EXPECT_GT(w[10], 0.9f);                 // the overhang landed at the start
  EXPECT_LT(std::fabs(w[static_cast<std::size_t>(w.Index(0.05f)) - 1]), 0.01f);  // faded end, just before start

  Buffer empty(0.f);
  empty.Add(0, 1.f);  // harmless
  EXPECT_EQ(empty.Size(), 0u);
}

TEST_F(SynthTest, NormalizeFadeAndFold) {
  std::vector<float> s(1000, 0.25f);
  Normalize(s, -6.f);
  EXPECT_NEAR(Peak(s), DbToGain(-6.f), 1e-6f);
  std::vector<float> silent(100, 0.f);
  Normalize(silent, 0.f);  // nothing to scale, no NaN
  EXPECT_EQ(Peak(silent), 0.f);

  std::vector<float> f(kRate, 1.f);
  FadeIn(f, 0.01f);
  FadeOut(f, 0.01f);
  EXPECT_EQ(f.front(), 0.f);
  EXPECT_LT(f.back(), 1e-3f);
  EXPECT_EQ(f[kRate / 2], 1.f);

  // A ramp 0..1 with a tail folded back onto its start becomes a loop of the asked length.
  std::vector<float> r(1100);
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = std::sin(0.01f * static_cast<float>(i));
  // Keeps 1000 samples and blends the last 100 into the start. Sample 0 moves from sin(0) = 0 to
  // about sin(10) = -0.54, the value that followed sample 999, so the loop point has no click.
  FoldLoop(r, 1000, 100);
  EXPECT_EQ(r.size(), 1000u);
  EXPECT_LT(std::fabs(r.front() - std::sin(0.01f * 1000.f)), 0.05f);  // starts where the end left off
  std::vector<float> small(10, 1.f);
  FoldLoop(small, 20, 5);  // longer than the buffer: unchanged
  EXPECT_EQ(small.size(), 10u);
}

TEST_F(SynthTest, WriteWavWritesAPlayableFile) {
  const auto path = std::filesystem::temp_directory_path() / "synth_test.wav";
  Clip c;
  c.name = "t";
  c.samples = {0.f, 0.5f, -0.5f, 2.f /* clipped */, NAN /* silence */};
  ASSERT_TRUE(WriteWav(path.string(), c));
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  // A 44-byte header plus five 16-bit samples.
  ASSERT_EQ(bytes.size(), 44u + 10u);
  EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
  EXPECT_EQ(std::string(bytes.data() + 8, 4), "WAVE");
  auto sample = [&](int i) {
    // Low byte first. Going through uint8_t stops a byte of 0x80 or more from sign-extending over
    // the high byte.
    return static_cast<int16_t>(static_cast<uint8_t>(bytes[44 + 2 * i]) | (static_cast<uint8_t>(bytes[45 + 2 * i]) << 8));
  };
  // 0.5 * 32767 is 16383.5, so a writer using that scale has to round, not truncate.
  EXPECT_EQ(sample(1), 16384);
  EXPECT_EQ(sample(3), 32767);
  EXPECT_EQ(sample(4), 0);
  std::filesystem::remove(path);

  // Starts after the successful write, so the count covers just the two refusals below, one
  // warning each.
  eng::LogCapture log;
  EXPECT_FALSE(WriteWav("/nonexistent-dir/x.wav", c));
  c.sampleRate = 0;
  EXPECT_FALSE(WriteWav(path.string(), c));
  EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning), 2);
}
