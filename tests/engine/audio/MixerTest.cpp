/*
 * Plays clips of known shape through a Mixer and checks what comes out: sample levels, playheads,
 * voice counts and warnings. Control runs from a source call such as Play, through an update that
 * mixes a stretch of time into the output ring, to a pull that empties the ring for inspection.
 * Level tests mix one short stretch after a change and judge a later one, because gains glide
 * rather than jump. Timing tests often skip the pull and read the playhead alone. Samples are
 * interleaved stereo, so loops over them step by two to stay on one ear.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include "tests/support/SessionTest.h"

using namespace eng;
using namespace eng::audio;

namespace {

// Every sample is equal, so the output level divided by `value` is the gain the mixer applied,
// wherever the playhead stands. The length is cut to whole samples: 0.25 s at 44100 Hz gives
// 11025.
ClipPtr Constant(float value, float seconds, int rate = 44100) {
  auto c = std::make_shared<Clip>();
  c->name = "constant";
  c->sampleRate = rate;
  c->samples.assign(static_cast<std::size_t>(seconds * static_cast<float>(rate)), value);
  return c;
}

// One oscillator fills the whole clip, so the wave runs on from sample to sample and its steepest
// step can be computed. The clip keeps its default sample rate.
ClipPtr SineClip(float hz, float amp, float seconds) {
  auto c = std::make_shared<Clip>();
  c->name = "sine";
  synth::Osc o;
  c->samples.resize(static_cast<std::size_t>(seconds * synth::kRate));
  for (auto& v : c->samples) v = amp * o.Sine(hz);
  return c;
}

class MixerTest : public SessionTest {
 protected:
  void SetUp() override {
    // The ring has to hold the longest update whose output a test inspects. With a shorter lead, a
    // long update would keep only its newest part.
    mixer.SetLead(2.f);  // the test reads everything that was mixed
  }

  // Mixes `seconds` and returns the stereo frames that came out.
  std::vector<float> Run(float seconds, int frames = 1) {
    std::vector<float> out;
    for (int i = 0; i < frames; ++i) {
      mixer.Update(seconds / static_cast<float>(frames));
      // Size counts stereo frames, hence two floats for each. Pulling exactly that many leaves the
      // ring empty, so the next pass sees only its own mix.
      std::vector<float> buf(mixer.Output()->Size() * 2);
      mixer.Pull(buf.data(), buf.size() / 2);
      out.insert(out.end(), buf.begin(), buf.end());
    }
    return out;
  }
  // Left and right of the last frame mixed by one update of `seconds`.
  std::pair<float, float> Settled(float seconds = 0.02f) {
    auto out = Run(seconds);
    // An update that mixed nothing reads as silence; without this check `out.size() - 2` would
    // wrap round to a huge index.
    if (out.size() < 2) return {0.f, 0.f};
    return {out[out.size() - 2], out.back()};
  }

  Mixer mixer;
};

}  // namespace

TEST_F(MixerTest, StartsWithTheGameGroupsAndParameters) {
  for (const char* g : {"Master", "Music", "Sound Effects"}) EXPECT_TRUE(mixer.HasGroup(g)) << g;
  for (const char* p : {"Master_Volume", "Music_Volume", "Sound_Volume"}) {
    // Starts at a value other than the expected 0, so a GetFloat that succeeds without writing
    // would be noticed.
    float dB = 1;
    EXPECT_TRUE(mixer.GetFloat(p, dB)) << p;
    EXPECT_EQ(dB, 0.f);
  }
  EXPECT_FLOAT_EQ(mixer.GroupGain("Music"), 1.f);
}

// Gains multiply down the chain as 10^(dB/20): -6.0206 dB is 0.5, so Master and Music both at that
// level give 0.25, and the 0.4 clip comes out at 0.1.
TEST_F(MixerTest, GroupVolumesScaleTheirSourcesAndChainToMaster) {
  const SourceId music = mixer.CreateSource("Music");
  auto clip = Constant(0.4f, 3.f);
  mixer.SetLoop(music, true);
  mixer.Play(music, clip);

  struct Case {
    float master, music, sound;
    float expectMusic;  // linear gain on the music source
  };
  const Case cases[] = {
      {0, 0, 0, 1.f},
      {0, -6.0206f, 0, 0.5f},
      {0, -80, 0, 0.f},  // off
      {0, -200, 0, 0.f},  // clamped to off
      {-6.0206f, -6.0206f, 0, 0.25f},
      {-80, 0, 0, 0.f},
      {0, 0, -80, 1.f},  // effects off leaves music alone
      {0, 30, 0, std::pow(10.f, 20.f / 20.f)},  // clamped to +20 dB
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.master << " " << c.music << " " << c.sound);
    mixer.SetFloat("Master_Volume", c.master);
    mixer.SetFloat("Music_Volume", c.music);
    mixer.SetFloat("Sound_Volume", c.sound);
    EXPECT_NEAR(mixer.GroupGain("Music"), c.expectMusic, 1e-4f);
    Run(0.02f);  // the gain glides over one block
    auto [l, r] = Settled();
    // The output is soft-limited above 0.8.
    const float expected = 0.4f * c.expectMusic;
    // Only the +20 dB case takes the other branch: a gain of 10 on 0.4 asks for 4.0, which the
    // limiter must hold above 0.8 and at most 1.
    if (expected <= 0.8f) {
      EXPECT_NEAR(l, expected, 1e-4f);
      EXPECT_NEAR(r, expected, 1e-4f);
    } else {
      EXPECT_GT(l, 0.8f);
      EXPECT_LE(l, 1.f);
    }
  }
}

TEST_F(MixerTest, EffectsOffSilencesEffectsOnly) {
  const SourceId music = mixer.CreateSource("Music");
  const SourceId sfx = mixer.CreateSource("Sound Effects");
  mixer.SetLoop(music, true);
  mixer.SetLoop(sfx, true);
  mixer.Play(music, Constant(0.1f, 1.f));
  mixer.Play(sfx, Constant(0.2f, 1.f));
  // Sources add up: 0.1 + 0.2 = 0.3, well below the level where the limiter starts to bend the
  // sum.
  EXPECT_NEAR(Settled().first, 0.3f, 1e-4f);
  mixer.SetFloat("Sound_Volume", Mixer::kSilentDb);
  Run(0.02f);
  EXPECT_NEAR(Settled().first, 0.1f, 1e-4f);
  mixer.SetFloat("Music_Volume", Mixer::kSilentDb);
  Run(0.02f);
  // Compared exactly: kSilentDb must give a gain of true zero, not merely a very small one.
  EXPECT_EQ(Settled().first, 0.f);
  EXPECT_TRUE(mixer.IsPlaying(music));  // muted, not stopped
}

TEST_F(MixerTest, NestedGroupsAndMisuseAreReported) {
  LogCapture log;
  EXPECT_TRUE(mixer.AddGroup("UI", "Sound Effects"));
  EXPECT_FALSE(mixer.AddGroup("UI", "Master"));       // exists
  EXPECT_FALSE(mixer.AddGroup("Voices", "Nowhere"));  // no parent
  EXPECT_TRUE(mixer.ExposeParameter("UI_Volume", "UI"));
  mixer.SetFloat("Sound_Volume", -6.0206f);
  mixer.SetFloat("UI_Volume", -6.0206f);
  // UI hangs below Sound Effects, so its own 0.5 is multiplied by its parent's 0.5.
  EXPECT_NEAR(mixer.GroupGain("UI"), 0.25f, 1e-4f);
  EXPECT_EQ(mixer.GroupGain("Nowhere"), 0.f);

  EXPECT_FALSE(mixer.SetFloat("Nope", 0.f));
  EXPECT_FALSE(mixer.SetFloat("Nope", 0.f));  // reported once
  EXPECT_FALSE(mixer.SetFloat("Music_Volume", NAN));
  float dB = 5;
  EXPECT_TRUE(mixer.GetFloat("Music_Volume", dB));
  EXPECT_EQ(dB, 0.f);  // NaN left it alone
  // Play and Stop both name a source that was never created, yet the log may hold only one warning
  // for the two.
  mixer.Play(999, Constant(0.1f, 0.1f));
  mixer.Stop(999);
  EXPECT_FALSE(mixer.IsPlaying(999));
  const SourceId s = mixer.CreateSource("Nowhere");  // falls back to effects
  // Muting the effects group shows where the source ended up: if it had been attached straight to
  // Master, the 0.5 clip would still be heard.
  mixer.SetFloat("Sound_Volume", Mixer::kSilentDb);
  mixer.SetLoop(s, true);
  mixer.Play(s, Constant(0.5f, 0.5f));
  EXPECT_EQ(Settled().first, 0.f);
  EXPECT_EQ(log.Count("Nope"), 1) << log.Joined();
  EXPECT_EQ(log.Count("unknown audio source"), 1) << log.Joined();
}

TEST_F(MixerTest, SoundsEndOnTimeLoopsKeepGoing) {
  const SourceId once = mixer.CreateSource();
  const SourceId loop = mixer.CreateSource();
  auto clip = Constant(0.1f, 0.25f);
  mixer.Play(once, clip);
  mixer.SetLoop(loop, true);
  mixer.Play(loop, clip);
  for (int f = 1; f <= 30; ++f) {
    mixer.Update(1.f / 60);
    // The clip lasts 0.25 s, exactly 15 frames of 1/60 s. Frame 15 itself is left unchecked, since
    // rounding may put the end on either side of it.
    if (f <= 14) {
      EXPECT_TRUE(mixer.IsPlaying(once)) << f;
    } else if (f >= 16) {
      EXPECT_FALSE(mixer.IsPlaying(once)) << f;
    }
    EXPECT_TRUE(mixer.IsPlaying(loop));
    EXPECT_GE(mixer.Time(loop), 0.f);
    EXPECT_LT(mixer.Time(loop), 0.25f);
  }
  mixer.Update(1.f / 60);  // 31 frames: 0.517 s, so 0.017 s into the third round
  EXPECT_NEAR(mixer.Time(loop), 1.f / 60, 0.002f);
  EXPECT_EQ(mixer.Time(once), 0.f);
}

// Pitch scales how fast the playhead moves: 0.1 s at pitch 2 covers 0.2 s of clip. The next 0.16 s
// adds 0.32, and 0.52 is past the 0.5 s end.
TEST_F(MixerTest, PitchChangesSpeed) {
  const SourceId s = mixer.CreateSource();
  mixer.SetPitch(s, 2.f);
  mixer.Play(s, Constant(0.1f, 0.5f));
  mixer.Update(0.1f);
  EXPECT_NEAR(mixer.Time(s), 0.2f, 1e-3f);
  mixer.Update(0.16f);
  EXPECT_FALSE(mixer.IsPlaying(s));
  mixer.SetPitch(s, 10.f);
  EXPECT_EQ(mixer.GetPitch(s), 2.f);  // clamped
  mixer.SetPitch(s, NAN);
  EXPECT_EQ(mixer.GetPitch(s), 2.f);
}

// Time is in seconds of the clip, whatever its rate. Taking one 22050 Hz sample per 44100 Hz
// output frame would move the playhead twice as fast and reach the end after 0.5 s.
TEST_F(MixerTest, ClipsAtAnotherRateAreResampled) {
  const SourceId s = mixer.CreateSource();
  mixer.Play(s, Constant(0.1f, 1.f, 22050));
  mixer.Update(0.5f);
  EXPECT_NEAR(mixer.Time(s), 0.5f, 1e-3f);
  mixer.Update(0.51f);
  EXPECT_FALSE(mixer.IsPlaying(s));
}

// Stop ends playback for the caller at once, while the voice is still mixed for a short fade. The
// two recordings are joined so that the step across the moment of the stop is measured too.
TEST_F(MixerTest, StopFadesOutWithoutAClick) {
  const SourceId s = mixer.CreateSource();
  const float amp = 0.5f, hz = 440.f;
  mixer.Play(s, SineClip(hz, amp, 1.f));
  auto before = Run(0.1f, 6);
  mixer.Stop(s);
  EXPECT_FALSE(mixer.IsPlaying(s));
  auto after = Run(0.05f, 3);
  std::vector<float> all = before;
  all.insert(all.end(), after.begin(), after.end());
  // The steepest change between neighbouring samples of the sine itself, about 0.031 at 44100 Hz.
  // The fade may add a tenth to that.
  const float sineStep = amp * synth::kTwoPi * hz / synth::kRate;
  float worst = 0;
  for (std::size_t i = 2; i < all.size(); i += 2) worst = std::max(worst, std::fabs(all[i] - all[i - 2]));
  EXPECT_LT(worst, sineStep * 1.1f);
  // Silent within 10 ms of the stop, and nothing left mixing.
  for (std::size_t i = static_cast<std::size_t>(0.01f * synth::kRate) * 2; i < after.size(); ++i) ASSERT_EQ(after[i], 0.f) << i;
  EXPECT_EQ(mixer.VoiceCount(), 0);
}

TEST_F(MixerTest, VolumeChangesGlideWithoutSteps) {
  const SourceId s = mixer.CreateSource();
  mixer.SetLoop(s, true);
  mixer.Play(s, Constant(0.5f, 1.f));
  Run(0.02f);
  mixer.SetVolume(s, 0.f);
  auto out = Run(0.02f);
  float worst = 0;
  for (std::size_t i = 2; i < out.size(); i += 2) worst = std::max(worst, std::fabs(out[i] - out[i - 2]));
  // A glide from 0.5 to 0 spread over 0.02 s, or 882 frames at 44100 Hz, moves by only about
  // 0.0006 a frame.
  EXPECT_LT(worst, 0.01f);
  EXPECT_NEAR(out[out.size() - 2], 0.f, 1e-5f);
  mixer.SetVolume(s, 3.f);
  EXPECT_EQ(mixer.GetVolume(s), 1.f);
}

TEST_F(MixerTest, OneShotsOverlapAndAreCapped) {
  const SourceId s = mixer.CreateSource();
  auto clip = Constant(0.1f, 0.5f);
  mixer.PlayOneShot(s, clip);
  mixer.PlayOneShot(s, clip, 0.5f);
  EXPECT_TRUE(mixer.IsPlaying(s));
  EXPECT_EQ(mixer.VoiceCount(), 2);
  // Both one-shots sound together, the second at half volume: 0.1 + 0.05.
  EXPECT_NEAR(Settled().first, 0.15f, 1e-4f);
  for (int i = 0; i < 40; ++i) mixer.PlayOneShot(s, clip, 0.01f);
  Run(0.01f);
  EXPECT_LE(mixer.VoiceCount(), Mixer::kMaxOneShotsPerSource);
  mixer.Stop(s);
  EXPECT_FALSE(mixer.IsPlaying(s));
  mixer.PlayOneShot(s, nullptr);  // warned, ignored
  // A volume that is not a number starts no voice, so the source stays stopped.
  mixer.PlayOneShot(s, clip, NAN);
  EXPECT_FALSE(mixer.IsPlaying(s));
}

TEST_F(MixerTest, PauseHoldsThePlayhead) {
  const SourceId s = mixer.CreateSource();
  mixer.Play(s, Constant(0.2f, 1.f));
  mixer.Update(0.3f);
  mixer.Pause(s);
  EXPECT_TRUE(mixer.IsPaused(s));
  EXPECT_FALSE(mixer.IsPlaying(s));
  const float at = mixer.Time(s);
  Run(0.05f);
  // The first 0.05 s lets the sound die away after the pause; the half second that follows must
  // then end in silence with the playhead unmoved.
  EXPECT_EQ(Settled(0.5f).first, 0.f);
  EXPECT_EQ(mixer.Time(s), at);
  mixer.UnPause(s);
  EXPECT_TRUE(mixer.IsPlaying(s));
  mixer.Update(0.1f);
  EXPECT_NEAR(mixer.Time(s), at + 0.1f, 1e-3f);
  mixer.SetTime(s, 0.9f);
  mixer.Update(0.11f);
  EXPECT_FALSE(mixer.IsPlaying(s));
}

// Playheads must match exactly, not just closely, so game logic that waits for a sound behaves
// alike with and without output. The 0.4 s clip ends around frame 24, so 40 frames cover the end
// as well.
TEST_F(MixerTest, WithoutRenderingTimingIsTheSame) {
  Mixer quiet;
  quiet.SetRenderEnabled(false);
  auto clip = Constant(0.1f, 0.4f);
  const SourceId a = mixer.CreateSource(), b = quiet.CreateSource();
  mixer.Play(a, clip);
  quiet.Play(b, clip);
  for (int f = 0; f < 40; ++f) {
    mixer.Update(1.f / 60);
    quiet.Update(1.f / 60);
    ASSERT_EQ(mixer.IsPlaying(a), quiet.IsPlaying(b)) << f;
    ASSERT_EQ(mixer.Time(a), quiet.Time(b)) << f;
  }
  EXPECT_EQ(quiet.Output()->Size(), 0u);
}

// A 1 s update overfills a ring of about 0.06 s, but the playhead still moves the full second.
// Negative and NaN times move nothing.
TEST_F(MixerTest, LongFramesKeepOnlyTheLeadAndBadFramesAreSkipped) {
  mixer.SetLead(0.06f);
  EXPECT_NEAR(mixer.Lead(), 0.06f, 1e-4f);
  const SourceId s = mixer.CreateSource();
  mixer.Play(s, Constant(0.1f, 3.f));
  mixer.Update(1.f);
  EXPECT_EQ(mixer.Output()->Size(), mixer.Output()->Capacity());
  EXPECT_NEAR(mixer.Time(s), 1.f, 1e-3f);
  mixer.Update(-1.f);
  mixer.Update(NAN);
  EXPECT_NEAR(mixer.Time(s), 1.f, 1e-3f);
  mixer.SetLead(-2.f);  // ignored
  EXPECT_NEAR(mixer.Lead(), 0.06f, 1e-4f);
}

// Eight voices of 0.5 sum to 4.0. All samples are checked, including the first, so the limiter
// must already hold at the start of the mix.
TEST_F(MixerTest, LoudPileUpsAreLimitedNotClipped) {
  for (int i = 0; i < 8; ++i) {
    const SourceId s = mixer.CreateSource();
    mixer.SetLoop(s, true);
    mixer.Play(s, Constant(0.5f, 1.f));
  }
  auto out = Run(0.05f);
  for (float v : out) {
    ASSERT_LE(v, 1.f);
    ASSERT_GT(v, 0.8f);
  }
}

// ---- 3D ---------------------------------------------------------------------------------------

TEST_F(MixerTest, DistanceAttenuatesAndSilencesBeyondRange) {
  const SourceId s = mixer.CreateSource();
  mixer.SetLoop(s, true);
  mixer.SetSpatialBlend(s, 1.f);
  mixer.SetDistanceRange(s, 2.f, 20.f);
  mixer.Play(s, Constant(0.5f, 1.f));
  // Full gain up to the minimum distance 2, then minimum over distance: 2/4 = 0.5 and 2/8 = 0.25.
  // At the maximum, 20, the gain is 0 although 2/20 would still give 0.1.
  struct Case {
    float z, gain;
  };
  // Straight ahead: no pan, so both ears hear the same.
  for (const Case& c : {Case{1.f, 1.f}, Case{2.f, 1.f}, Case{4.f, 0.5f}, Case{8.f, 0.25f}, Case{20.f, 0.f}, Case{60.f, 0.f}}) {
    SCOPED_TRACE(c.z);
    mixer.SetPosition(s, Vec3(0, 0, c.z));
    Run(0.02f);
    auto [l, r] = Settled();
    EXPECT_NEAR(l, 0.5f * c.gain, 1e-3f);
    EXPECT_NEAR(r, l, 1e-5f);
  }
}

// Narrow ranges are the hard case: for 5..6 the plain ratio at the far end is still 0.83, so
// cutting there would drop the output by about 0.4 in one step. The 0.05 bound requires a gradual
// fade to zero.
TEST_F(MixerTest, AttenuationIsSmoothAndNeverRisesWithDistance) {
  const SourceId s = mixer.CreateSource();
  mixer.SetLoop(s, true);
  mixer.SetSpatialBlend(s, 1.f);
  mixer.Play(s, Constant(0.5f, 1.f));
  for (auto [mn, mx] : {std::pair{1.f, 50.f}, std::pair{45.f, 50.f}, std::pair{5.f, 6.f}}) {
    SCOPED_TRACE(testing::Message() << mn << ".." << mx);
    mixer.SetDistanceRange(s, mn, mx);
    // Reset for each range, since the gain climbs back to full when the source returns close. The
    // huge value also marks that there is no earlier step to compare with.
    float prev = 1e9f;
    for (float d = 0.1f; d < mx * 1.1f; d += mx / 1000.f) {
      mixer.SetPosition(s, Vec3(0, 0, d));
      Run(0.01f);
      const float g = Settled(0.01f).first;
      ASSERT_LE(g, prev + 1e-5f) << d;
      if (prev < 1e8f) {
        ASSERT_LT(prev - g, 0.05f) << d;  // no sudden drop
      }
      prev = g;
    }
    EXPECT_EQ(prev, 0.f);
  }
}

TEST_F(MixerTest, PanFollowsTheListener) {
  const SourceId s = mixer.CreateSource();
  mixer.SetLoop(s, true);
  mixer.SetSpatialBlend(s, 1.f);
  mixer.Play(s, Constant(0.5f, 1.f));
  mixer.SetPosition(s, Vec3(1.f, 0, 0));  // to the right, within min distance
  Run(0.02f);
  auto [l, r] = Settled();
  // The ear facing the source keeps the full 0.5 while the other gets less than half of it.
  EXPECT_GT(r, l * 2);
  EXPECT_NEAR(r, 0.5f, 1e-3f);
  mixer.SetListener(Vec3(0), math::Euler(0, 180, 0));  // turned round: now on the left
  Run(0.02f);
  std::tie(l, r) = Settled();
  EXPECT_GT(l, r * 2);
  // Blend 0 ignores position entirely.
  mixer.SetSpatialBlend(s, 0.f);
  mixer.SetPosition(s, Vec3(500.f, 0, 0));
  Run(0.02f);
  std::tie(l, r) = Settled();
  EXPECT_NEAR(l, 0.5f, 1e-4f);
  EXPECT_NEAR(r, 0.5f, 1e-4f);
  // Created only now, so the count covers just the three bad calls below: a NaN position, a
  // maximum below the minimum and an infinite listener position.
  LogCapture log;
  mixer.SetPosition(s, Vec3(NAN, 0, 0));
  mixer.SetDistanceRange(s, 5.f, 1.f);
  mixer.SetListener(Vec3(INFINITY), Quat(1, 0, 0, 0));
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 3) << log.Joined();
}

// The temporary source belongs to the mixer. After 0.1 + 0.15 s the 0.2 s clip is over, and the
// update that passes its end also removes the source.
TEST_F(MixerTest, ClipAtPointCleansUpAfterItself) {
  const int before = mixer.SourceCount();
  const SourceId s = mixer.PlayClipAtPoint(Constant(0.3f, 0.2f), Vec3(0, 0, 1));
  ASSERT_NE(s, kNoSource);
  EXPECT_EQ(mixer.SourceCount(), before + 1);
  EXPECT_GT(Settled(0.1f).first, 0.f);
  mixer.Update(0.15f);
  EXPECT_FALSE(mixer.IsValid(s));
  EXPECT_EQ(mixer.SourceCount(), before);
  EXPECT_EQ(mixer.PlayClipAtPoint(nullptr, Vec3(0)), kNoSource);
}

TEST_F(MixerTest, DestroyedSourcesStopAndAreGone) {
  const SourceId s = mixer.CreateSource();
  mixer.SetLoop(s, true);
  mixer.Play(s, Constant(0.3f, 1.f));
  Run(0.02f);
  mixer.DestroySource(s);
  mixer.DestroySource(s);  // harmless
  EXPECT_FALSE(mixer.IsValid(s));
  Run(0.02f);
  EXPECT_EQ(Settled().first, 0.f);
  EXPECT_EQ(mixer.VoiceCount(), 0);
}

// Setting the clip already in use changes nothing; a different one stops playback until the next
// Play. The final level of 0.1 shows that the new clip plays and nothing of the old 0.3 remains.
TEST_F(MixerTest, ChangingTheClipStopsTheOldOne) {
  const SourceId s = mixer.CreateSource();
  auto a = Constant(0.3f, 1.f), b = Constant(0.1f, 1.f);
  mixer.Play(s, a);
  mixer.Update(0.1f);
  mixer.SetClip(s, a);  // same clip: keeps playing
  EXPECT_TRUE(mixer.IsPlaying(s));
  mixer.SetClip(s, b);
  EXPECT_FALSE(mixer.IsPlaying(s));
  EXPECT_EQ(mixer.GetClip(s), b);
  mixer.Play(s);
  EXPECT_NEAR(Settled().first, 0.1f, 1e-4f);
}
