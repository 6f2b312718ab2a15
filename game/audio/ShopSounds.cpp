// The shop's sounds, each drawn in code from the engine's synthesis toolkit, and their names in
// the engine's sound registry.
// Sound synthesis runs over millions of samples; keep it quick in debug builds too.
#pragma GCC optimize("O2")
#include <algorithm>
#include <string>

#include "engine/audio/Sounds.h"
#include "game/audio/SoundRecipes.h"

namespace game::sounds {

using synth::Adsr;
using synth::Bell;
using synth::Osc;
using synth::Perc;
using synth::SmoothStep;
using synth::Svf;
using synth::Sweep;
using synth::Tone;
using synth::Wave;

// A sine whose pitch glides from f0 to f1 over 60 ms under a fast-struck envelope, heard as a dull
// knock. The voice is mixed into the buffer at start, and t counts seconds from there.
void Thump(Buffer& b, float start, float f0, float f1, float decay, float amp) {
  Osc osc;
  // The window grows with the decay so the tail has room: a decay of 0.022 gives 0.06 + 0.132 =
  // 0.192 s.
  b.Render(start, 0.06f + 6 * decay, [&](float t) {
    // The oscillator is given the buffer's own rate, so the pitch stays right in a buffer made at
    // another sample rate.
    return osc.Sine(Sweep(f0, f1, t, 0.06f), b.Rate()) * Perc(t, 0.0015f, decay) * amp;
  });
}

// White noise through a band-pass filter, shaped by a struck envelope. The generator belongs to
// the caller and is advanced for each sample, so changing a burst's length also changes the random
// values drawn by whatever follows it in the same sound.
void NoiseBurst(Buffer& b, Rng& rng, float start, float centerHz, float q, float attack, float decay,
                float amp) {
  // A new filter for each burst, so nothing rings over from an earlier one.
  Svf f(centerHz, q, b.Rate());
  b.Render(start, attack + 6 * decay, [&](float t) { return f.BandPass(rng.Bipolar()) * Perc(t, attack, decay) * amp; });
}

// Four sine partials at ratios that are not whole numbers, which is what makes it sound like
// metal. At 2350 Hz they lie at 2350, 3854, 5687 and 7473 Hz.
void Clink(Buffer& b, float start, float freq, float amp, float decay) {
  constexpr float ratio[] = {1.f, 1.64f, 2.42f, 3.18f};
  constexpr float gain[] = {1.f, 0.55f, 0.32f, 0.18f};
  // Higher partials fade sooner: with a decay of 0.06 the top one gets 0.018, so the strike is
  // bright and the tail is dull.
  constexpr float life[] = {1.f, 0.7f, 0.45f, 0.3f};
  // One oscillator per partial, since each has to carry its own phase from sample to sample.
  Osc osc[4];
  b.Render(start, 6 * decay, [&](float t) {
    float v = 0;
    for (int k = 0; k < 4; ++k) v += osc[k].Sine(freq * ratio[k], b.Rate()) * gain[k] * Perc(t, 0.0006f, decay * life[k]);
    return v * amp;
  });
}

// A struck-bar tone: the fundamental, a faint octave, and a partial just short of two octaves up
// that lasts a tenth as long and gives the knock of the mallet. At 660 Hz these are 660, 1320 and
// about 2594 Hz.
void Mallet(Buffer& b, float start, float freq, float amp, float decay) {
  Osc f0, f2, f4;
  // Five decays long, so callers can size their buffer: a decay of 0.03 needs 0.15 s after the
  // start.
  b.Render(start, 5 * decay, [&](float t) {
    return amp * (f0.Sine(freq, b.Rate()) * Perc(t, 0.002f, decay) +
                  0.10f * f2.Sine(2 * freq, b.Rate()) * Perc(t, 0.002f, decay * 0.3f) +
                  0.20f * f4.Sine(3.93f * freq, b.Rate()) * Perc(t, 0.001f, decay * 0.1f));
  });
}

// A short sine that rises to 1.8 times its pitch over its whole length, for example from 400 to
// 720 Hz, as a bubble does when it closes.
void Bubble(Buffer& b, float start, float freq, float amp, float length) {
  Osc osc;
  b.Render(start, length, [&](float t) {
    return osc.Sine(Sweep(freq, freq * 1.8f, t, length), b.Rate()) * Perc(t, 0.002f, length * 0.35f) * amp;
  });
}

// Last step of the sounds in this file: filter, fade both ends, set the level. Normalize comes
// last because the filters and fades change the peak; a peakDb of -6 leaves it at about 0.5 of
// full scale.
std::vector<float> Finish(Buffer& b, float peakDb, float lowpassHz) {
  auto& s = b.Samples();
  synth::HighPass(s, 30.f, b.Rate());
  synth::LowPass(s, lowpassHz, b.Rate());
  // The 1 ms fade-in and 6 ms fade-out bring both ends to zero, so a voice still ringing at the
  // end of the buffer does not stop with a click.
  synth::FadeIn(s, 0.001f, b.Rate());
  synth::FadeOut(s, 0.006f, b.Rate());
  synth::Normalize(s, peakDb);
  // s is a reference into the buffer, so without the move the samples would be copied. The buffer
  // must not be used after Finish.
  return std::move(s);
}

namespace {

// ---- movement -------------------------------------------------------------------------------

std::vector<float> Footstep(int variant) {
  // The seed follows from the variant, so each variant has its own fixed step: variants 1 to 4 use
  // seeds 1001 to 1004.
  Rng rng(1000 + variant);
  Buffer b(0.24f);
  // Heel: a dull body thud and the short tick of a rubber sole on tile.
  Thump(b, 0.f, rng.Range(115.f, 150.f), rng.Range(68.f, 85.f), 0.022f, 0.55f);
  NoiseBurst(b, rng, 0.001f, rng.Range(1300.f, 2100.f), 1.1f, 0.0015f, 0.011f, 0.5f);
  // Toe rolling down a moment later, softer.
  const float toe = rng.Range(0.038f, 0.058f);
  // Even the latest toe fits the 0.24 s buffer: 0.058 + 0.06 + 6 * 0.018 = 0.226 s.
  Thump(b, toe, rng.Range(100.f, 125.f), 75.f, 0.018f, rng.Range(0.18f, 0.28f));
  NoiseBurst(b, rng, toe, rng.Range(800.f, 1400.f), 0.9f, 0.002f, 0.014f, rng.Range(0.22f, 0.32f));
  // A little scuff of the sole.
  Svf scuff(rng.Range(2200.f, 3200.f), 0.7f);
  const float scuffAmp = rng.Range(0.03f, 0.06f);
  // The scuff swells over the first 20 ms and is gone by 90 ms, which keeps it from blurring the
  // heel strike.
  b.Render(0.005f, 0.09f, [&](float t) {
    return scuff.BandPass(rng.Bipolar()) * SmoothStep(0.f, 0.02f, t) * (1 - SmoothStep(0.03f, 0.09f, t)) * scuffAmp;
  });
  return Finish(b, -8.f, 6000.f);
}

// Noise through a band-pass filter that sweeps from lowHz up to highHz and then down to endHz. The
// loudest moment and the highest pitch meet at 40% of the length, as with something passing close
// by.
std::vector<float> Whoosh(float seconds, float lowHz, float highHz, float endHz, float q, uint64_t seed) {
  Rng rng(seed);
  Buffer b(seconds + 0.02f);
  Svf f(lowHz, q);
  // With 0.38 s the sweep turns at 0.152 s. Pitch and loudness both switch formula there and both
  // meet at the same value, so the turn makes no jump.
  const float peakAt = seconds * 0.4f;
  b.Render(0.f, seconds, [&](float t) {
    const float hz = t < peakAt ? Sweep(lowHz, highHz, t, peakAt) : Sweep(highHz, endHz, t - peakAt, seconds - peakAt);
    // Retuned for each sample on one filter object, so its internal state carries on and the sweep
    // stays smooth.
    f.Set(hz, q);
    const float env = t < peakAt ? SmoothStep(0.f, peakAt, t) : std::exp(-(t - peakAt) / (0.22f * seconds));
    return f.BandPass(rng.Bipolar()) * env;
  });
  return Finish(b, -7.f, 5000.f);
}

// ---- interface ------------------------------------------------------------------------------

std::vector<float> Click() {
  Buffer b(0.06f);
  Osc tick, body;
  // Two layers: a tick falling from 2300 to 1300 Hz within 12 ms for the edge, and a quieter 650
  // Hz tone that lasts a little longer and gives it body.
  b.Render(0.f, 0.05f, [&](float t) {
    return tick.Sine(Sweep(2300.f, 1300.f, t, 0.012f)) * Perc(t, 0.0004f, 0.006f) * 0.6f +
           body.Sine(650.f) * Perc(t, 0.0008f, 0.01f) * 0.3f;
  });
  return Finish(b, -9.f, 8000.f);
}

std::vector<float> Pop() {
  Buffer b(0.13f);
  Osc osc;
  // The quick rise from 260 to 980 Hz makes the pop; the pitch gets there in 50 ms, while the tone
  // is still fading.
  b.Render(0.f, 0.11f, [&](float t) {
    return osc.Sine(Sweep(260.f, 980.f, t, 0.05f)) * Perc(t, 0.002f, 0.028f);
  });
  return Finish(b, -6.f, 7000.f);
}

std::vector<float> Interact() {
  Buffer b(0.16f);
  Mallet(b, 0.f, 660.f, 0.6f, 0.03f);
  return Finish(b, -9.f, 7000.f);
}

std::vector<float> Bip() {
  Buffer b(0.08f);
  Tone t;
  t.freq = 988.f;
  t.amp = 0.5f;
  t.env = Adsr{0.002f, 0.02f, 0.8f, 0.015f};
  // Held for 45 ms and released over 15 ms, so the tone ends at 0.06 s, inside the 0.08 s buffer.
  t.held = 0.045f;
  AddTone(b, 0.f, t);
  return Finish(b, -10.f, 6000.f);
}

std::vector<float> Error() {
  Buffer b(0.45f);
  // Two notes, the second lower, so it reads as a refusal. The first lasts 0.11 + 0.06 = 0.17 s
  // and the second starts at 0.16 s, so they join without a gap.
  for (int i = 0; i < 2; ++i) {
    Tone t;
    t.freq = i == 0 ? 392.f : 330.f;
    t.wave = Wave::Triangle;
    t.amp = 0.5f;
    t.env = Adsr{0.006f, 0.06f, 0.6f, 0.06f};
    t.held = 0.11f;
    t.lowpass = 1400.f;
    AddTone(b, i * 0.16f, t);
  }
  return Finish(b, -7.f, 4000.f);
}

std::vector<float> Notification() {
  Buffer b(0.95f);
  AddBell(b, 0.f, Bell{587.33f, 0.45f, 0.8f, 2.0f, 0.9f, 0.002f, 0.22f, 0.05f});
  // The second bell comes 0.12 s later and a fifth higher (880 / 587.33 is about 1.5), while the
  // first still rings.
  AddBell(b, 0.12f, Bell{880.f, 0.45f, 0.8f, 2.0f, 0.9f, 0.002f, 0.25f, 0.05f});
  return Finish(b, -7.f, 7000.f);
}

std::vector<float> Complete() {
  Buffer b(0.75f);
  Mallet(b, 0.f, 783.99f, 0.5f, 0.12f);
  Mallet(b, 0.11f, 1046.5f, 0.55f, 0.18f);
  // Same pitch and start as the second mallet note, so it is heard as that note's shimmer and not
  // as a third note. Move the two together.
  AddBell(b, 0.11f, Bell{1046.5f, 0.12f, 0.6f, 2.0f, 0.8f, 0.002f, 0.2f, 0.04f});
  return Finish(b, -6.f, 8000.f);
}

std::vector<float> Checkout() {
  Buffer b(1.15f);
  const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
  // A rising C major chord, one note every 90 ms. The last note gets a longer decay so the figure
  // comes to rest on it.
  for (int i = 0; i < 4; ++i) Mallet(b, i * 0.09f, notes[i], 0.45f, i == 3 ? 0.22f : 0.1f);
  // The bells start with the fourth note, at 3 * 0.09 = 0.27 s; a change to the note spacing has
  // to be carried over here.
  AddBell(b, 0.27f, Bell{1046.5f, 0.16f, 0.85f, 2.0f, 0.9f, 0.002f, 0.26f, 0.05f});
  AddBell(b, 0.27f, Bell{1568.f, 0.06f, 0.7f, 2.0f, 0.6f, 0.002f, 0.18f, 0.04f});
  return Finish(b, -6.f, 8000.f);
}

std::vector<float> LevelUp() {
  Buffer b(1.65f);
  const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f, 1318.5f};
  for (int i = 0; i < 5; ++i) Mallet(b, i * 0.07f, notes[i], 0.4f, 0.09f);
  // The run's last note starts at 4 * 0.07 = 0.28 s, and the bell chord answers it at 0.36 s. The
  // bell an octave below, added next, puts a floor under the chord.
  for (float f : {1046.5f, 1318.5f, 1568.f}) AddBell(b, 0.36f, Bell{f, 0.12f, 1.25f, 2.0f, 0.8f, 0.004f, 0.38f, 0.06f});
  AddBell(b, 0.36f, Bell{523.25f, 0.14f, 1.25f, 1.0f, 0.6f, 0.006f, 0.4f, 0.1f});
  return Finish(b, -6.f, 8000.f);
}

// ---- carrying and stocking ------------------------------------------------------------------

std::vector<float> Pickup() {
  Rng rng(11);
  Buffer b(0.22f);
  NoiseBurst(b, rng, 0.f, 700.f, 0.8f, 0.01f, 0.035f, 0.15f);
  Tone t;
  t.wave = Wave::Triangle;
  t.env = Adsr{0.004f, 0.05f, 0.3f, 0.04f};
  t.held = 0.05f;
  t.lowpass = 3500.f;
  t.amp = 0.45f;
  t.freq = 587.33f;
  AddTone(b, 0.01f, t);
  // The same tone settings are used again with only the pitch changed, rising a fifth from 587.33
  // to 880 Hz.
  t.freq = 880.f;
  AddTone(b, 0.07f, t);
  return Finish(b, -7.f, 5000.f);
}

std::vector<float> Drop() {
  Rng rng(12);
  Buffer b(0.42f);
  // The weight of the fall is in this low thump, with two noise bursts at the same instant for the
  // impact; the bounce below repeats it at a quarter of the amplitude.
  Thump(b, 0.f, 95.f, 52.f, 0.065f, 0.8f);
  NoiseBurst(b, rng, 0.f, 220.f, 1.5f, 0.002f, 0.055f, 0.6f);
  NoiseBurst(b, rng, 0.f, 900.f, 0.7f, 0.001f, 0.014f, 0.3f);
  // A small bounce.
  Thump(b, 0.085f, 90.f, 60.f, 0.03f, 0.2f);
  NoiseBurst(b, rng, 0.085f, 260.f, 1.2f, 0.002f, 0.025f, 0.18f);
  return Finish(b, -5.f, 3500.f);
}

std::vector<float> Place() {
  Rng rng(13);
  Buffer b(0.2f);
  Thump(b, 0.f, 260.f, 180.f, 0.018f, 0.4f);
  NoiseBurst(b, rng, 0.f, 1400.f, 1.2f, 0.0008f, 0.008f, 0.35f);
  // A second, much softer contact 40 ms later, as the item settles.
  NoiseBurst(b, rng, 0.04f, 1100.f, 1.2f, 0.001f, 0.006f, 0.1f);
  return Finish(b, -8.f, 6000.f);
}

std::vector<float> ShelfFill() {
  Rng rng(14);
  Buffer b(0.6f);
  for (int i = 0; i < 3; ++i) {
    // Each item lands a little higher than the one before: factors 1, 1.12 and 1.24 put the thumps
    // at 250, 280 and 310 Hz, which suggests a shelf filling up.
    const float k = 1.f + 0.12f * i;
    Thump(b, i * 0.09f, 250.f * k, 175.f * k, 0.016f, 0.35f);
    NoiseBurst(b, rng, i * 0.09f, 1300.f * k, 1.2f, 0.0008f, 0.007f, 0.3f);
  }
  // The closing chime falls on the next beat of the same 90 ms rhythm, 3 * 0.09 = 0.27 s.
  Mallet(b, 0.27f, 783.99f, 0.28f, 0.09f);
  return Finish(b, -7.f, 7000.f);
}

std::vector<float> BoxOpen() {
  Rng rng(15);
  Buffer b(0.5f);
  NoiseBurst(b, rng, 0.f, 1200.f, 0.8f, 0.01f, 0.04f, 0.2f);
  // Two flaps coming loose, each a burst of noise with a thump under it; the rustle further down
  // runs across both.
  for (float at : {0.06f, 0.2f}) {
    NoiseBurst(b, rng, at, rng.Range(280.f, 340.f), 1.2f, 0.002f, 0.03f, 0.45f);
    Thump(b, at, 140.f, 90.f, 0.025f, 0.3f);
  }
  Svf rustle(800.f, 0.6f);
  b.Render(0.02f, 0.3f, [&](float t) {
    return rustle.BandPass(rng.Bipolar()) * SmoothStep(0.f, 0.05f, t) * (1 - SmoothStep(0.15f, 0.3f, t)) * 0.1f;
  });
  return Finish(b, -7.f, 4000.f);
}

std::vector<float> BoxClose() {
  Rng rng(16);
  Buffer b(0.55f);
  // Two flaps folding over, then the lid pressed shut at 0.27 s. The filter is made inside the
  // loop so the second swish starts fresh.
  for (float at : {0.f, 0.14f}) {
    Svf swish(600.f, 0.8f);
    b.Render(at, 0.08f, [&](float t) {
      return swish.BandPass(rng.Bipolar()) * SmoothStep(0.f, 0.06f, t) * 0.22f;
    });
  }
  Thump(b, 0.27f, 120.f, 70.f, 0.04f, 0.6f);
  NoiseBurst(b, rng, 0.27f, 350.f, 1.1f, 0.002f, 0.035f, 0.4f);
  return Finish(b, -6.f, 4000.f);
}

std::vector<float> Trash() {
  Rng rng(17);
  Buffer b(0.5f);
  Svf bag(2000.f, 0.7f);
  b.Render(0.f, 0.28f, [&](float t) {
    return bag.BandPass(rng.Bipolar()) * SmoothStep(0.f, 0.03f, t) * (1 - SmoothStep(0.12f, 0.28f, t)) * 0.1f;
  });
  // Eighteen tiny bursts at random moments in the first 0.22 s make the crackle of the bag; the
  // thump at 0.12 s lands in the midst of them.
  for (int i = 0; i < 18; ++i)
    NoiseBurst(b, rng, rng.Range(0.f, 0.22f), rng.Range(1800.f, 3500.f), 1.5f, 0.0005f, 0.003f, rng.Range(0.05f, 0.15f));
  Thump(b, 0.12f, 100.f, 60.f, 0.06f, 0.6f);
  NoiseBurst(b, rng, 0.12f, 250.f, 1.0f, 0.002f, 0.05f, 0.4f);
  return Finish(b, -6.f, 5000.f);
}

// ---- doors ----------------------------------------------------------------------------------

void GlassRing(Buffer& b, float at, float amp) {
  // Three glassy partials, each at 0.7 of the one before: an amp of 0.05 gives 0.05, 0.035 and
  // 0.0245. The lambda sees amp by reference, so it has to be lowered after Render and not before.
  for (float f : {1180.f, 1930.f, 3020.f}) {
    Osc osc;
    b.Render(at, 0.5f, [&](float t) { return osc.Sine(f) * Perc(t, 0.001f, 0.09f) * amp; });
    amp *= 0.7f;
  }
}

std::vector<float> DoorOpen() {
  Rng rng(21);
  Buffer b(0.85f);
  // Handle and latch letting go.
  NoiseBurst(b, rng, 0.f, 2400.f, 2.5f, 0.0008f, 0.005f, 0.25f);
  Thump(b, 0.f, 180.f, 140.f, 0.015f, 0.2f);
  GlassRing(b, 0.005f, 0.05f);
  // The door sweeping air as it swings.
  Svf air(300.f, 0.7f);
  b.Render(0.05f, 0.7f, [&](float t) {
    // The pitch of the rushing air rises from 300 to 700 Hz in 0.4 s, while the loudness swells
    // for 0.25 s and then dies away as the door slows.
    air.Set(Sweep(300.f, 700.f, t, 0.4f), 0.7f);
    return air.BandPass(rng.Bipolar()) * SmoothStep(0.f, 0.25f, t) * (1 - SmoothStep(0.3f, 0.7f, t)) * 0.25f;
  });
  return Finish(b, -9.f, 6000.f);
}

std::vector<float> DoorClose() {
  Rng rng(22);
  Buffer b(0.9f);
  Svf air(650.f, 0.7f);
  // The air builds up until the door meets its frame. It runs to 0.36 s and the thump starts at
  // 0.35 s, so the impact covers the point where the air stops; keep these times together.
  b.Render(0.f, 0.36f, [&](float t) {
    air.Set(Sweep(650.f, 350.f, t, 0.36f), 0.7f);
    return air.BandPass(rng.Bipolar()) * SmoothStep(0.f, 0.3f, t) * 0.2f;
  });
  // Soft rubber-sealed stop against the frame, the latch, a little glass ring.
  Thump(b, 0.35f, 110.f, 70.f, 0.05f, 0.6f);
  NoiseBurst(b, rng, 0.35f, 400.f, 1.0f, 0.002f, 0.03f, 0.3f);
  NoiseBurst(b, rng, 0.372f, 2200.f, 2.5f, 0.0008f, 0.006f, 0.2f);
  GlassRing(b, 0.352f, 0.06f);
  return Finish(b, -8.f, 6000.f);
}

std::vector<float> DoorBell() {
  Buffer b(2.0f);
  // Ding-dong, a falling major third.
  for (auto [at, f] : {std::pair{0.f, 659.25f}, std::pair{0.38f, 523.25f}}) {
    AddBell(b, at, Bell{f, 0.4f, 1.6f, 1.4f, 1.4f, 0.002f, 0.42f, 0.08f});
    Osc octave;
    // A quiet octave above each bell that fades early and brightens the strike.
    b.Render(at, 1.2f, [&](float t) { return octave.Sine(2 * f) * Perc(t, 0.002f, 0.2f) * 0.08f; });
  }
  return Finish(b, -6.f, 7000.f);
}

// ---- checkout -------------------------------------------------------------------------------

std::vector<float> ScannerBeep() {
  Buffer b(0.15f);
  Osc f1, f2;
  // No decay and full sustain make a flat beep. It is held for 0.105 s and released over 0.015 s,
  // so it ends at 0.12 s, inside the 0.13 s window.
  const Adsr env{0.003f, 0.f, 1.f, 0.015f};
  b.Render(0.f, 0.13f, [&](float t) {
    return (f1.Sine(1600.f) + 0.08f * f2.Sine(3200.f)) * env.Level(t, 0.105f) * 0.5f;
  });
  // A steady tone sounds louder than a struck one of the same peak: kept lower to sit with the rest.
  return Finish(b, -12.f, 6000.f);
}

std::vector<float> CashRegister() {
  Rng rng(31);
  Buffer b(1.35f);
  // Key ratchet.
  for (int i = 0; i < 5; ++i) {
    NoiseBurst(b, rng, i * 0.018f, 2800.f, 2.f, 0.0005f, 0.003f, 0.15f);
    Thump(b, i * 0.018f, 900.f, 700.f, 0.004f, 0.08f);
  }
  // Drawer rolling out.
  Svf roll(600.f, 0.8f);
  // Noise kept below 25 Hz is a slowly wandering value. Used as a gain it makes the drawer rumble
  // unevenly, as over rollers.
  synth::OnePoleLowPass wobble(25.f);
  b.Render(0.1f, 0.27f, [&](float t) {
    roll.Set(Sweep(600.f, 900.f, t, 0.27f), 0.8f);
    // The factor 6 makes up for the level lost in such a low filter, and fabs keeps the gain from
    // going under 0.6, so the rolling never drops out.
    const float grit = 0.6f + 0.8f * std::fabs(wobble.Process(rng.Bipolar()) * 6.f);
    return roll.BandPass(rng.Bipolar()) * grit * SmoothStep(0.f, 0.06f, t) * 0.2f;
  });
  // Drawer stop and the bell.
  Thump(b, 0.36f, 130.f, 80.f, 0.04f, 0.5f);
  NoiseBurst(b, rng, 0.36f, 500.f, 1.f, 0.001f, 0.02f, 0.25f);
  AddBell(b, 0.365f, Bell{1568.f, 0.35f, 0.95f, 1.41f, 1.2f, 0.0015f, 0.3f, 0.05f});
  return Finish(b, -6.f, 7500.f);
}

std::vector<float> Coins() {
  Rng rng(32);
  Buffer b(0.75f);
  float at = 0.f;
  float amp = 0.5f;
  // Nine coins with random gaps, each a little quieter on average. The last starts between 0.12
  // and 0.48 s, at about 0.43 of the first one's level (0.9 to the eighth).
  for (int i = 0; i < 9; ++i) {
    Clink(b, at, rng.Range(1900.f, 2700.f), amp * rng.Range(0.6f, 1.f), rng.Range(0.03f, 0.06f));
    at += rng.Range(0.015f, 0.06f);
    amp *= 0.9f;
  }
  Svf pile(2500.f, 0.8f);
  b.Render(0.f, 0.3f, [&](float t) { return pile.BandPass(rng.Bipolar()) * (1 - SmoothStep(0.f, 0.3f, t)) * 0.04f; });
  return Finish(b, -7.f, 7000.f);
}

std::vector<float> Coin() {
  Buffer b(0.45f);
  Clink(b, 0.f, 2350.f, 0.5f, 0.06f);
  // The repeats come closer together and get weaker, with slightly different pitches, like one
  // coin bouncing to rest.
  Clink(b, 0.09f, 2390.f, 0.22f, 0.04f);
  Clink(b, 0.15f, 2330.f, 0.1f, 0.03f);
  return Finish(b, -7.f, 7000.f);
}

std::vector<float> Cash(int variant) {
  Rng rng(400 + variant);
  // Drawn before the buffer is made, so each variant has its own length as well as its own
  // crinkles.
  const float seconds = rng.Range(0.32f, 0.48f);
  Buffer b(seconds + 0.03f);
  // The slide of a note between fingers, in one or two movements.
  Svf slide(rng.Range(2000.f, 2800.f), 0.6f);
  // Only variant 2 has two movements: 0.4 s splits into 0.18 and 0.22 s. For the others the split
  // lies at the end, so the second half of each choice below is not reached.
  const float split = variant == 2 ? seconds * 0.45f : seconds;
  b.Render(0.f, seconds, [&](float t) {
    const float local = t < split ? t : t - split;
    const float span = t < split ? split : seconds - split;
    // The envelope runs on the time within the current movement, so each slide swells and fades by
    // itself and both are silent where they meet.
    const float env = SmoothStep(0.f, 0.03f, local) * (1 - SmoothStep(span * 0.5f, span, local));
    return slide.BandPass(rng.Bipolar()) * env * 0.1f;
  });
  // Crinkles of the paper.
  const int crinkles = rng.Range(45, 70);
  for (int i = 0; i < crinkles; ++i) {
    // Crinkles start in the first 85% of the sound, which leaves the end to die away.
    const float at = rng.Range(0.f, seconds * 0.85f);
    NoiseBurst(b, rng, at, rng.Range(1500.f, 3600.f), 1.4f, 0.0004f, rng.Range(0.0015f, 0.004f), rng.Range(0.08f, 0.3f));
  }
  return Finish(b, -8.f, 5000.f);
}

std::vector<float> Keypad(int variant) {
  Rng rng(500 + variant);
  Buffer b(0.1f);
  NoiseBurst(b, rng, 0.f, rng.Range(2400.f, 3200.f), 1.5f, 0.0003f, 0.003f, 0.3f);
  Thump(b, 0.f, rng.Range(380.f, 440.f), 300.f, 0.007f, 0.25f);
  Tone beep;
  // Each key differs slightly in pitch so that fast typing does not sound mechanical: variants 1
  // to 4 give 1231.25, 1250, 1268.75 and 1287.5 Hz.
  beep.freq = 1250.f * (1.f + 0.015f * (variant - 2));
  beep.amp = 0.35f;
  beep.env = Adsr{0.003f, 0.f, 1.f, 0.012f};
  beep.held = 0.055f;
  AddTone(b, 0.004f, beep);
  return Finish(b, -11.f, 6000.f);
}

// ---- cleaning and facilities ----------------------------------------------------------------

std::vector<float> Mop() {
  Rng rng(41);
  Buffer b(0.72f);
  Svf swish(500.f, 0.9f);
  synth::OnePoleLowPass slosh(250.f);
  synth::OnePoleLowPass squelch(15.f);
  b.Render(0.f, 0.68f, [&](float t) {
    // One stroke of the mop: up from 500 to 1100 Hz in 0.2 s, then down to 700 Hz in 0.48 s. The
    // two parts add up to the 0.68 s render length.
    swish.Set(t < 0.2f ? Sweep(500.f, 1100.f, t, 0.2f) : Sweep(1100.f, 700.f, t - 0.2f, 0.48f), 0.9f);
    const float env = SmoothStep(0.f, 0.15f, t) * (1 - SmoothStep(0.3f, 0.68f, t));
    // A slow random gain, at least 0.7, that makes the swish sound wet and uneven; the low slosh
    // is left steady.
    const float wet = 0.7f + 0.6f * std::fabs(squelch.Process(rng.Bipolar()) * 8.f);
    return (swish.BandPass(rng.Bipolar()) * 0.35f * wet + slosh.Process(rng.Bipolar()) * 0.5f) * env;
  });
  for (int i = 0; i < 12; ++i) Bubble(b, rng.Range(0.05f, 0.55f), rng.Range(400.f, 800.f), 0.08f, rng.Range(0.012f, 0.025f));
  return Finish(b, -7.f, 4500.f);
}

std::vector<float> ToiletFlush() {
  Rng rng(42);
  Buffer b(2.6f);
  // Lever.
  Thump(b, 0.f, 200.f, 120.f, 0.02f, 0.3f);
  NoiseBurst(b, rng, 0.f, 1500.f, 1.5f, 0.0008f, 0.006f, 0.2f);
  // The rush of water, a swirl, the gurgles of the drain.
  Svf rush(1200.f, 0.6f);
  Svf body(600.f, 0.8f);
  Svf swirl(500.f, 1.2f);
  Osc lfo;
  b.Render(0.05f, 2.45f, [&](float t) {
    const float env = SmoothStep(0.f, 0.3f, t) * (1 - SmoothStep(0.95f, 2.45f, t));
    const float w = rng.Bipolar();
    // Process has to run before Low() is read below, since it moves the filter on by a sample. The
    // same noise value also feeds the body filter, which ties the two layers together as one
    // stream.
    rush.Process(w);
    // The swirl's centre moves between 300 and 700 Hz three times a second.
    swirl.Set(500.f + 200.f * lfo.Sine(3.f), 1.2f);
    const float sw = swirl.BandPass(rng.Bipolar()) * SmoothStep(0.25f, 0.6f, t) * (1 - SmoothStep(1.2f, 2.2f, t));
    return (rush.Low() * 0.45f + body.BandPass(w) * 0.3f) * env + sw * 0.3f;
  });
  for (int i = 0; i < 40; ++i) {
    // The square root crowds the bubbles towards the end, when the bowl drains: a random value of
    // 0.25 already lands at 1.5 s, so about three quarters of them come later.
    const float at = 0.6f + 1.8f * std::sqrt(rng.Value());
    Bubble(b, at, rng.Range(150.f, 450.f), rng.Range(0.1f, 0.22f), rng.Range(0.03f, 0.06f));
  }
  return Finish(b, -6.f, 3500.f);
}

std::vector<float> SinkWater() {
  Rng rng(43);
  Buffer b(1.6f);
  Svf hiss(1800.f, 0.6f);
  Svf stream(700.f, 0.8f);
  synth::OnePoleLowPass flutter(8.f);
  b.Render(0.f, 1.6f, [&](float t) {
    const float env = SmoothStep(0.f, 0.08f, t) * (1 - SmoothStep(1.3f, 1.6f, t));
    // Uneven flow: a slowly wandering gain with a floor of 0.75, so the stream flickers but does
    // not break off.
    const float mod = 0.75f + 0.5f * std::fabs(flutter.Process(rng.Bipolar()) * 10.f);
    return (hiss.BandPass(rng.Bipolar()) * 0.25f + stream.BandPass(rng.Bipolar()) * 0.35f) * mod * env;
  });
  // Bubbles start no later than 1.35 s, just after the fade at 1.3 s begins, so none is left
  // sounding alone at the end.
  for (int i = 0; i < 30; ++i) Bubble(b, rng.Range(0.05f, 1.35f), rng.Range(600.f, 1400.f), rng.Range(0.04f, 0.1f), rng.Range(0.01f, 0.02f));
  return Finish(b, -8.f, 6000.f);
}

// A comic "hup... bleh": a buzzing voice through two moving formants.
std::vector<float> Retch() {
  Rng rng(44);
  Buffer b(0.75f);
  // One vocal sound: a buzzing saw wave gliding from p0 to p1, with each formant filter moving
  // from its a to its b frequency, which is heard as the mouth changing shape. It draws on the
  // enclosing generator and buffer, so the order of the calls matters.
  auto voice = [&](float at, float len, float p0, float p1, float f1a, float f1b, float f2a, float f2b, float wobble) {
    Osc glottis, vib;
    Svf form1(f1a, 5.f), form2(f2a, 6.f);
    b.Render(at, len, [&](float t) {
      const float u = t / len;
      const float pitch = Sweep(p0, p1, t, len) * (1.f + wobble * vib.Sine(9.f));
      const float src = glottis.Next(Wave::Saw, pitch) + 0.15f * rng.Bipolar();
      form1.Set(f1a + (f1b - f1a) * u, 5.f);
      form2.Set(f2a + (f2b - f2a) * u, 6.f);
      const float v = form1.BandPass(src) + 0.6f * form2.BandPass(src);
      const float env = SmoothStep(0.f, 0.015f, t) * (1 - SmoothStep(len * 0.6f, len, t));
      return v * env * 0.5f;
    });
  };
  // A short, level "hup", a pause of 90 ms, then a longer falling sound with a 4% pitch wobble.
  // The wobble of 0 here turns the vibrato off.
  voice(0.f, 0.13f, 175.f, 140.f, 500.f, 450.f, 1100.f, 1000.f, 0.f);
  voice(0.22f, 0.45f, 190.f, 105.f, 620.f, 450.f, 1700.f, 900.f, 0.04f);
  return Finish(b, -7.f, 3000.f);
}

// ---- the library ----------------------------------------------------------------------------

// Every sound of the shop under the name content and code play it by, in a fixed order.
const bool registered = [] {
  using eng::audio::Sounds;
  // Runs while static objects are initialized, so the registry has to accept entries before main.
  // What is handed over is a function that makes the samples, so nothing is synthesized here.
  auto Register = [](std::string name, Sounds::Recipe make) { Sounds::Register(std::move(name), std::move(make)); };
  // The variant is captured by value because the loop variable is gone by the time a recipe runs
  // later. Names and variants both count from 1, so "footstep_1" is Footstep(1).
  for (int i = 1; i <= 4; ++i) Register("footstep_" + std::to_string(i), [i] { return Footstep(i); });
  Register("click", Click);
  Register("pop", Pop);
  Register("pickup", Pickup);
  Register("drop", Drop);
  Register("throw", [] { return Whoosh(0.38f, 350.f, 1600.f, 500.f, 1.2f, 51); });
  Register("door_open", DoorOpen);
  Register("door_close", DoorClose);
  Register("door_bell", DoorBell);
  Register("scanner_beep", ScannerBeep);
  Register("cash_register", CashRegister);
  Register("coins", Coins);
  Register("coin", Coin);
  // "cash_2" is the one with two slides, since Cash tests for variant 2; renumbering these names
  // would move that sound to another one.
  for (int i = 1; i <= 3; ++i) Register("cash_" + std::to_string(i), [i] { return Cash(i); });
  for (int i = 1; i <= 4; ++i) Register("keypad_" + std::to_string(i), [i] { return Keypad(i); });
  Register("checkout", Checkout);
  Register("complete", Complete);
  Register("interact", Interact);
  Register("bip", Bip);
  Register("error", Error);
  Register("box_open", BoxOpen);
  Register("box_close", BoxClose);
  Register("place", Place);
  Register("shelf_fill", ShelfFill);
  Register("trash", Trash);
  Register("mop", Mop);
  Register("toilet_flush", ToiletFlush);
  Register("sink_water", SinkWater);
  Register("retch", Retch);
  Register("level_up", LevelUp);
  Register("notification", Notification);
  // Longer and lower than "throw", with its own seed so that the two do not share the same noise.
  Register("whoosh", [] { return Whoosh(0.55f, 250.f, 1100.f, 350.f, 0.9f, 52); });
  Register("music_shop", MusicShop);
  Register("ambience_street", AmbienceStreet);
  return true;
}();

}  // namespace
}  // namespace game::sounds
