// The looping tracks: the shop's background music and the street ambience outside.
// Both loop without a seam: the music is drawn into a wrapping buffer (a note ringing past the
// end carries on at the start), the ambience's continuous beds are crossfaded into their start.
// Sound synthesis runs over millions of samples; keep it quick in debug builds too.
#pragma GCC optimize("O2")
#include <cmath>

#include "game/audio/SoundRecipes.h"

namespace game::sounds {
namespace {

using synth::Adsr;
using synth::MidiHz;
using synth::OnePoleLowPass;
using synth::Osc;
using synth::Perc;
using synth::PinkNoise;
using synth::SmoothStep;
using synth::Svf;
using synth::Sweep;
using synth::Wave;

constexpr double kTwoPiD = 6.283185307179586476925;

// ---- music ----------------------------------------------------------------------------------

constexpr float kBeat = 0.6f;  // 100 beats a minute
constexpr int kBars = 16;
constexpr float kSwing = 0.56f;  // where the off-beat eighth falls within the beat

// Seconds from the loop start to a position in beats, with a light swing on the off-beats.
float At(int bar, float beat) {
  const float whole = std::floor(beat);
  const float frac = beat - whole;
  const float f = frac < 0.5f ? frac * 2.f * kSwing : kSwing + (frac - 0.5f) * 2.f * (1.f - kSwing);
  return (static_cast<float>(bar * 4) + whole + f) * kBeat;
}

float Release(float t, float held, float release) { return t < held ? 1.f : 1.f - SmoothStep(held, held + release, t); }

// Soft electric piano chord: phase modulation at 1:1 with a brightness that fades after the
// strike; the notes start a few milliseconds apart, a gently rolled chord.
void Keys(Buffer& b, float start, const float (&midi)[4], const float (&offset)[4], float dur, float vel) {
  const float r = static_cast<float>(b.Rate());
  const float level = std::exp(-1.f / (1.1f * r)), bright = std::exp(-1.f / (0.28f * r));
  double dc[4], p[4] = {0, 0, 0, 0};
  for (int k = 0; k < 4; ++k) dc[k] = MidiHz(midi[k]) / b.Rate();
  float lv = 1.f, br = 0.9f * vel;
  b.Render(start, dur + 0.27f, [&](float t) {
    const double index = (0.12 + br) / kTwoPiD;
    float v = 0;
    for (int k = 0; k < 4; ++k) {
      if (t < offset[k]) continue;
      v += synth::Sin01(p[k] + index * synth::Sin01(p[k])) * SmoothStep(0.f, 0.004f, t - offset[k]);
      p[k] += dc[k];
    }
    lv *= level;
    br *= bright;
    return v * lv * Release(t, dur, 0.2f) * 0.1f * vel;
  });
}

// Round bass: sine with a touch of second harmonic so it carries on small speakers.
void Bass(Buffer& b, float start, float midi, float dur, float vel) {
  const float f = MidiHz(midi);
  Osc o1, o2, o3;
  OnePoleLowPass lp(800.f, b.Rate());
  const Adsr env{0.006f, 0.25f, 0.55f, 0.08f};
  b.Render(start, dur + 0.1f, [&](float t) {
    const float v = o1.Sine(f) + 0.25f * o2.Sine(2 * f) + 0.2f * o3.Next(Wave::Triangle, f);
    return lp.Process(v) * env.Level(t, dur) * 0.3f * vel;
  });
}

// Lead: a mellow bell-like voice with a slow, late vibrato.
void Lead(Buffer& b, float start, float midi, float dur, float vel) {
  const double dc = MidiHz(midi) / b.Rate();
  const float r = static_cast<float>(b.Rate());
  const float level = std::exp(-1.f / (0.55f * r)), bright = std::exp(-1.f / (0.12f * r));
  float lv = 1.f, br = 0.6f;
  double pc = 0, pm = 0;
  Osc vib;
  b.Render(start, dur + 0.3f, [&](float t) {
    const double wobble = 1.0 + 0.004 * SmoothStep(0.25f, 0.6f, t) * vib.Sine(5.f);
    const float v = synth::Sin01(pc + (0.15 + br) / kTwoPiD * synth::Sin01(pm));
    pc += dc * wobble;
    pm += 2.0 * dc * wobble;
    lv *= level;
    br *= bright;
    return v * SmoothStep(0.f, 0.006f, t) * lv * Release(t, dur, 0.25f) * 0.15f * vel;
  });
}

void Kick(Buffer& b, float start, float vel) {
  Osc o;
  b.Render(start, 0.4f, [&](float t) { return o.Sine(Sweep(120.f, 48.f, t, 0.05f)) * Perc(t, 0.002f, 0.1f) * 0.32f * vel; });
}

void Shaker(Buffer& b, Rng& rng, float start, float vel) {
  Svf f(6500.f, 0.7f);
  b.Render(start, 0.14f, [&](float t) { return f.BandPass(rng.Bipolar()) * Perc(t, 0.003f, 0.018f) * 0.06f * vel; });
}

void Tok(Buffer& b, Rng& rng, float start, float vel) {
  Osc o;
  Svf f(1800.f, 2.f);
  b.Render(start, 0.16f, [&](float t) {
    return (o.Sine(Sweep(540.f, 480.f, t, 0.02f)) * Perc(t, 0.001f, 0.022f) +
            0.6f * f.BandPass(rng.Bipolar()) * Perc(t, 0.0005f, 0.008f)) *
           0.11f * vel;
  });
}

struct Chord {
  int root;  // bass note (MIDI)
  int iv[4];
};
constexpr Chord kFmaj7{41, {0, 4, 7, 11}};
constexpr Chord kDm7{38, {0, 3, 7, 10}};
constexpr Chord kGm7{43, {0, 3, 7, 10}};
constexpr Chord kC7{36, {0, 4, 7, 10}};
constexpr Chord kC7sus{36, {0, 5, 7, 10}};
constexpr Chord kBbmaj7{46, {0, 4, 7, 11}};
constexpr Chord kAm7{45, {0, 3, 7, 10}};

// The chord of the first and the second half of every bar.
constexpr Chord kProgression[kBars][2] = {
    {kFmaj7, kFmaj7}, {kDm7, kDm7}, {kGm7, kGm7},     {kC7, kC7},     {kFmaj7, kFmaj7}, {kDm7, kDm7},
    {kBbmaj7, kBbmaj7}, {kC7sus, kC7sus}, {kBbmaj7, kBbmaj7}, {kAm7, kAm7}, {kGm7, kGm7}, {kC7, kC7},
    {kAm7, kAm7},     {kDm7, kDm7}, {kGm7, kGm7},     {kC7sus, kC7},
};

struct Note {
  int bar;
  float beat;
  int midi;
  float beats;
};
constexpr Note kMelody[] = {
    {0, 0, 72, 1.5f},  {0, 1.5f, 69, .5f}, {0, 2, 72, 1},     {0, 3, 76, 1},
    {1, 0, 74, 2},     {1, 3, 69, .5f},    {1, 3.5f, 72, .5f},
    {2, 0, 74, 1.5f},  {2, 1.5f, 72, .5f}, {2, 2, 70, 1},     {2, 3, 69, 1},
    {3, 0, 67, 3},
    {4, 0, 72, 1.5f},  {4, 1.5f, 69, .5f}, {4, 2, 72, 1},     {4, 3, 77, 1},
    {5, 0, 76, 1},     {5, 1, 74, 1},      {5, 2, 72, 1},     {5, 3, 69, 1},
    {6, 0, 74, 2},     {6, 2, 72, 1},      {6, 3, 70, 1},
    {7, 0, 72, 3},
    {8, 0, 77, 1.5f},  {8, 1.5f, 74, .5f}, {8, 2, 72, 1},     {8, 3, 74, 1},
    {9, 0, 76, 1.5f},  {9, 1.5f, 72, .5f}, {9, 2, 69, 2},
    {10, 0, 70, 1},    {10, 1, 74, 1},     {10, 2, 77, 1},    {10, 3, 76, 1},
    {11, 0, 76, 2},    {11, 2, 74, 1},     {11, 3, 72, 1},
    {12, 0, 72, 1.5f}, {12, 1.5f, 76, .5f}, {12, 2, 69, 2},
    {13, 0, 69, 1},    {13, 1, 72, 1},     {13, 2, 74, 1},    {13, 3, 77, 1},
    {14, 0, 76, 1.5f}, {14, 1.5f, 74, .5f}, {14, 2, 72, 1},   {14, 3, 70, 1},
    {15, 0, 67, 2},
};

// Close voicing: every chord tone placed between G3 and F#4, so the hands barely move.
void Comp(Buffer& b, Rng& rng, const Chord& c, float start, float beats, float vel) {
  float midi[4], offset[4];
  for (int k = 0; k < 4; ++k) {
    int n = c.root + c.iv[k];
    while (n < 55) n += 12;
    while (n >= 67) n -= 12;
    midi[k] = static_cast<float>(n);
    offset[k] = rng.Range(0.f, 0.012f);
  }
  Keys(b, start, midi, offset, beats * kBeat, vel * rng.Range(0.9f, 1.05f));
}

}  // namespace

std::vector<float> MusicShop() {
  const float length = kBars * 4 * kBeat;
  Buffer b(length, synth::kRate, /*wrap=*/true);
  Rng rng(9001);
  auto human = [&] { return rng.Range(-0.004f, 0.004f); };

  for (int bar = 0; bar < kBars; ++bar) {
    const Chord& a = kProgression[bar][0];
    const Chord& h = kProgression[bar][1];
    const Chord& next = kProgression[(bar + 1) % kBars][0];
    const bool turnaround = bar % 4 == 3;

    // Keys: on the one, and a lighter hit on the and-of-three.
    Comp(b, rng, a, At(bar, 0) + human(), 1.5f, 0.75f);
    Comp(b, rng, h, At(bar, 2.5f) + human(), 1.2f, 0.6f);
    if (turnaround) Comp(b, rng, h, At(bar, 1.5f) + human(), 0.4f, 0.4f);

    // Bass: root, fifth, then a step into the next bar (from a semitone below on odd bars).
    Bass(b, At(bar, 0) + human(), static_cast<float>(a.root), 1.4f * kBeat, 1.f);
    Bass(b, At(bar, 2) + human(), static_cast<float>(h.root + 7), 0.9f * kBeat, 0.85f);
    const int approach = bar % 2 == 1 ? next.root - 1 : h.root + 7 - 2;
    Bass(b, At(bar, 3) + human(), static_cast<float>(approach), 0.9f * kBeat, 0.8f);

    // Light percussion.
    Kick(b, At(bar, 0), 0.8f);
    Kick(b, At(bar, 2), 0.65f);
    if (bar % 8 == 7) Kick(b, At(bar, 3.5f), 0.4f);
    Tok(b, rng, At(bar, 1) + human(), 0.6f);
    Tok(b, rng, At(bar, 3) + human(), 0.55f);
    for (int e = 0; e < 8; ++e) Shaker(b, rng, At(bar, e * 0.5f) + human(), e % 2 ? 0.75f : 0.4f);
  }
  for (const Note& n : kMelody)
    Lead(b, At(n.bar, n.beat) + human(), static_cast<float>(n.midi), n.beats * kBeat * 0.95f, rng.Range(0.85f, 1.f));

  auto& s = b.Samples();
  synth::HighPassLoop(s, 35.f);
  synth::LowPassLoop(s, 8500.f);
  synth::Normalize(s, -9.f);
  return std::move(s);
}

// ---- street ambience ------------------------------------------------------------------------

std::vector<float> AmbienceStreet() {
  constexpr float kLoop = 24.f;
  constexpr float kFold = 1.5f;
  Rng rng(7001);

  // Continuous beds, drawn past the loop end and folded back.
  Buffer bed(kLoop + kFold);
  PinkNoise pink(7002), pinkAir(7003);
  Svf rumble(320.f, 0.6f), air(900.f, 0.5f);
  const float ph1 = rng.Range(0.f, 6.f), ph2 = rng.Range(0.f, 6.f);
  bed.Render(0.f, kLoop + kFold, [&](float t) {
    const float slow = 0.85f + 0.1f * std::sin(0.44f * t + ph1) + 0.06f * std::sin(0.83f * t + ph2);
    return rumble.LowPass(pink.Next()) * 0.55f * slow + air.BandPass(pinkAir.Next()) * 0.08f * (1.9f - slow);
  });

  // Distant voices: a few people chatting, far enough that no word carries.
  Buffer murmur(kLoop + kFold);
  for (int v = 0; v < 4; ++v) {
    const float base = rng.Range(110.f, 210.f);
    float t = rng.Range(0.f, 2.f);
    while (t < kLoop + kFold) {
      const int syllables = rng.Range(3, 12);
      for (int k = 0; k < syllables; ++k) {
        const float len = rng.Range(0.1f, 0.28f);
        const float p0 = base * rng.Range(0.9f, 1.15f), p1 = base * rng.Range(0.85f, 1.05f);
        const float f1 = rng.Range(300.f, 800.f), f2 = rng.Range(900.f, 2100.f);
        Osc glottis;
        Svf form1(f1, 4.f), form2(f2, 5.f);
        const float amp = rng.Range(0.6f, 1.f) * 0.05f;
        murmur.Render(t, len, [&](float u) {
          const float src = glottis.Next(Wave::Saw, p0 + (p1 - p0) * (u / len)) + 0.2f * rng.Bipolar();
          const float env = std::sin(3.14159265f * u / len);
          return (form1.BandPass(src) + 0.5f * form2.BandPass(src)) * env * env * amp;
        });
        t += len + rng.Range(0.02f, 0.09f);
      }
      t += rng.Range(0.8f, 3.5f);
    }
  }
  synth::LowPass(murmur.Samples(), 1100.f);
  for (std::size_t i = 0; i < bed.Size(); ++i) bed[i] += murmur[i];
  const auto loopLen = static_cast<std::size_t>(bed.Index(kLoop));
  synth::FoldLoop(bed.Samples(), loopLen, static_cast<std::size_t>(bed.Index(kFold)));

  // Passing cars and the odd bird, drawn straight into the loop (wrapping over the seam).
  Buffer events(kLoop, synth::kRate, /*wrap=*/true);
  for (int c = 0; c < 5; ++c) {
    const float centre = (static_cast<float>(c) + rng.Range(0.1f, 0.9f)) * kLoop / 5.f;
    const float width = rng.Range(1.4f, 2.8f);
    const float amp = rng.Range(0.12f, 0.22f);
    const float hz = rng.Range(380.f, 520.f);
    Svf tyre(hz, 0.8f);
    OnePoleLowPass engine(140.f);
    PinkNoise source(8000 + c);
    int tick = 0;
    events.Render(centre - 2 * width, 4 * width, [&](float t) {
      const float x = (t - 2 * width) / width;
      if (tick++ % 64 == 0) tyre.Set(Sweep(hz, hz * 0.62f, t, 4 * width), 0.8f);
      const float n = source.Next();
      return (tyre.BandPass(n) + 2.f * engine.Process(n)) * std::exp(-2.f * x * x) * amp;
    });
  }
  for (int g = 0; g < 3; ++g) {
    const float at = rng.Range(0.f, kLoop);
    const float f0 = rng.Range(2800.f, 3400.f);
    for (int k = 0; k < 3; ++k) {
      Osc o;
      events.Render(at + k * 0.13f, 0.08f, [&](float t) { return o.Sine(Sweep(f0, f0 * 1.3f, t, 0.05f)) * Perc(t, 0.006f, 0.02f) * 0.012f; });
    }
  }

  auto& s = bed.Samples();
  for (std::size_t i = 0; i < s.size(); ++i) s[i] += events[i];
  synth::HighPassLoop(s, 30.f);
  synth::LowPassLoop(s, 5000.f);
  synth::Normalize(s, -11.f);
  return std::move(s);
}

}  // namespace game::sounds
