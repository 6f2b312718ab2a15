#pragma once
// Building blocks shared by the shop's sound recipes (ShopSounds.cpp, ShopMusic.cpp).
#include <vector>

#include "engine/audio/Synth.h"

namespace game::sounds {

namespace synth = eng::audio::synth;

using synth::Buffer;
using synth::Rng;

// A low body thud: a sine gliding from f0 to f1 over the first 60 ms.
void Thump(Buffer& b, float start, float f0, float f1, float decay, float amp);
// Band-passed white noise with a percussive envelope.
void NoiseBurst(Buffer& b, Rng& rng, float start, float centerHz, float q, float attack, float decay,
                float amp);
// A struck small metal disc (coin): a few inharmonic partials.
void Clink(Buffer& b, float start, float freq, float amp, float decay);
// A soft mallet note (marimba-like): fundamental plus a quickly fading overtone.
void Mallet(Buffer& b, float start, float freq, float amp, float decay);
// A water bubble: a short sine chirp upwards.
void Bubble(Buffer& b, float start, float freq, float amp, float length);
// High pass at 30 Hz, low pass at `lowpassHz`, 1 ms fade in, 6 ms fade out, normalise the peak.
std::vector<float> Finish(Buffer& b, float peakDb, float lowpassHz = 9000.f);

std::vector<float> MusicShop();
std::vector<float> AmbienceStreet();

}  // namespace game::sounds
