#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SoundStats.h"
#include "engine/audio/Sounds.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include "tests/support/SessionTest.h"

using namespace eng::audio;
using audio_test::Db;
using audio_test::Measure;

namespace {

// Every sound the shop asks for by name. Content and code refer to these names, so they must
// never disappear or be renamed.
const std::vector<std::string> kGameSounds = {
    // walking
    "footstep_1", "footstep_2", "footstep_3", "footstep_4",
    // interface
    "click", "pop", "interact", "bip", "error", "notification", "complete", "level_up", "whoosh",
    // carrying and stocking
    "pickup", "drop", "throw", "place", "shelf_fill", "box_open", "box_close", "trash",
    // doors
    "door_open", "door_close", "door_bell",
    // checkout and payment
    "scanner_beep", "cash_register", "checkout", "coins", "coin", "cash_1", "cash_2", "cash_3",
    "keypad_1", "keypad_2", "keypad_3", "keypad_4",
    // facilities and cleaning
    "toilet_flush", "sink_water", "mop", "retch",
    // loops
    "music_shop", "ambience_street",
};
const std::vector<std::string> kLoops = {"music_shop", "ambience_street"};
// Sounds that answer a press or a hit: they must start at once.
const std::vector<std::string> kFeedback = {"click", "pop", "interact", "bip", "scanner_beep", "keypad_1",
                                            "coin", "pickup", "drop", "place"};

bool IsLoop(const std::string& n) {
  for (auto& l : kLoops)
    if (l == n) return true;
  return false;
}

// Each test in a session of its own: every sound it asks for is rendered fresh.
using ShopSoundsTest = SessionTest;

}  // namespace

TEST_F(ShopSoundsTest, EveryGameSoundExistsUnderItsName) {
  for (auto& n : kGameSounds) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(Sounds::Has(n));
    auto clip = Sounds::Get(n);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, n);
    EXPECT_EQ(clip->sampleRate, synth::kRate);
  }
  // Names() lists each once.
  const auto& names = Sounds::Names();
  for (std::size_t i = 0; i < names.size(); ++i)
    for (std::size_t j = i + 1; j < names.size(); ++j) EXPECT_NE(names[i], names[j]);
}

TEST_F(ShopSoundsTest, EverySoundIsFiniteBoundedAndAudible) {
  for (auto& n : Sounds::Names()) {
    SCOPED_TRACE(n);
    auto clip = Sounds::Get(n);
    const auto st = Measure(clip->samples, clip->sampleRate);
    EXPECT_TRUE(st.finite);
    EXPECT_LT(st.peak, 0.9f);
    // Loudness within one band so nothing jumps out or gets lost: -30..-14 dB RMS over the part
    // that sounds.
    EXPECT_GT(Db(st.rms), -30.f);
    EXPECT_LT(Db(st.rms), -14.f);
    if (IsLoop(n)) {
      EXPECT_GE(st.seconds, 10.f);
      EXPECT_LE(st.seconds, 90.f);
    } else {
      EXPECT_GE(st.seconds, 0.04f);
      EXPECT_LE(st.seconds, 3.f);
    }
  }
}

TEST_F(ShopSoundsTest, PleasantNotHarsh) {
  // Zero crossings stand for the dominant pitch, the first difference for the treble: neither may
  // be dominated by the top of the spectrum (an average above ~3.5 kHz is shrill).
  for (auto& n : Sounds::Names()) {
    SCOPED_TRACE(n);
    auto clip = Sounds::Get(n);
    const auto st = Measure(clip->samples, clip->sampleRate);
    EXPECT_LT(st.zcr, 7000.f);
    EXPECT_LT(st.hfShare, 0.06f);
  }
}

TEST_F(ShopSoundsTest, OneShotsStartAndEndAtSilence) {
  for (auto& n : Sounds::Names()) {
    if (IsLoop(n)) continue;
    SCOPED_TRACE(n);
    const auto& s = Sounds::Get(n)->samples;
    ASSERT_GT(s.size(), 20u);
    float head = 0, tail = 0;
    for (int k = 0; k < 5; ++k) {
      head = std::max(head, std::fabs(s[static_cast<std::size_t>(k)]));
      tail = std::max(tail, std::fabs(s[s.size() - 1 - static_cast<std::size_t>(k)]));
    }
    EXPECT_LT(head, 0.02f);
    EXPECT_LT(tail, 0.005f);
  }
}

TEST_F(ShopSoundsTest, FeedbackSoundsStartAtOnce) {
  for (auto& n : kFeedback) {
    SCOPED_TRACE(n);
    const auto& s = Sounds::Get(n)->samples;
    const float peak = synth::Peak(s);
    std::size_t onset = 0;
    while (onset < s.size() && std::fabs(s[onset]) < 0.1f * peak) ++onset;
    EXPECT_LT(static_cast<float>(onset) / synth::kRate, 0.01f);
  }
}

TEST_F(ShopSoundsTest, LoopsHaveNoSeam) {
  for (auto& n : kLoops) {
    SCOPED_TRACE(n);
    const auto& s = Sounds::Get(n)->samples;
    const auto st = Measure(s, synth::kRate);
    // Going from the last sample back to the first is no bigger a step than the sound makes
    // anyway, and the slope carries on across the seam.
    const float seam = std::fabs(s.front() - s.back());
    EXPECT_LE(seam, st.maxStep);
    const float slopeEnd = s[s.size() - 1] - s[s.size() - 2];
    const float slopeStart = s[1] - s[0];
    EXPECT_LT(std::fabs(slopeEnd - slopeStart), 0.5f * st.maxStep + 1e-4f);
  }
}

TEST_F(ShopSoundsTest, GenerationIsDeterministicAndCached) {
  for (const char* n : {"footstep_2", "cash_register", "toilet_flush", "coins"}) {
    SCOPED_TRACE(n);
    auto a = Sounds::Generate(n);
    auto b = Sounds::Generate(n);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->samples, b->samples);
    auto c1 = Sounds::Get(n);
    EXPECT_EQ(c1, Sounds::Get(n));  // one shared clip
    EXPECT_EQ(c1->samples, a->samples);
  }
  // Variants differ from each other.
  EXPECT_NE(Sounds::Get("footstep_1")->samples, Sounds::Get("footstep_2")->samples);
  EXPECT_NE(Sounds::Get("cash_1")->samples, Sounds::Get("cash_3")->samples);
}
