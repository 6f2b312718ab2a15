/*
 * Checks how named sound recipes become clips. Recipes are registered during static initialisation
 * and stay known for the whole process, while rendered clips are cached for one session only. Get
 * goes through that cache, Generate bypasses it, and NewSession makes the next Get render again.
 * The tests tell a shared clip from a fresh one by comparing pointers, and equal content by
 * comparing samples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/Sounds.h"
#include "engine/core/Log.h"
#include "tests/support/SessionTest.h"

using eng::audio::Sounds;

namespace {

// How often each test recipe ran, in this process.
int g_toneRenders = 0;

// The counter is never reset, so a test compares it with a value taken at its own start.
std::vector<float> Tone() {
  ++g_toneRenders;
  return std::vector<float>(441, 0.25f);
}

// The names these tests register, as a game registers its own at start-up.
const bool kRegistered = [] {
  Sounds::Register("registry_tone", Tone);
  Sounds::Register("registry_pair", [] { return std::vector<float>{0.5f, -0.5f}; });
  return true;
}();

using SoundRegistryTest = SessionTest;

}  // namespace

TEST_F(SoundRegistryTest, ASoundIsRenderedOnceASessionAndShared) {
  const int before = g_toneRenders;
  auto a = Sounds::Get("registry_tone");
  auto b = Sounds::Get("registry_tone");
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);  // one clip for every caller of the session
  EXPECT_EQ(g_toneRenders, before + 1);
  EXPECT_EQ(a->name, "registry_tone");
  EXPECT_EQ(a->samples.size(), 441u);

  NewSession();  // a new run renders its own
  auto c = Sounds::Get("registry_tone");
  // `a` still holds the old clip, so its address cannot have been reused and different pointers
  // really mean different clips.
  EXPECT_NE(c, a);
  EXPECT_EQ(c->samples, a->samples);
  EXPECT_EQ(g_toneRenders, before + 2);
}

TEST_F(SoundRegistryTest, GenerateRendersAFreshCopyOfWhatGetGives) {
  auto cached = Sounds::Get("registry_pair");
  auto fresh = Sounds::Generate("registry_pair");
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh, cached);
  EXPECT_EQ(fresh->samples, cached->samples);
  EXPECT_EQ(Sounds::Get("registry_pair"), cached);  // Generate left the cache alone
}

TEST_F(SoundRegistryTest, NamesListTheRegisteredSoundsInOrder) {
  auto names = Sounds::Names();
  auto tone = std::find(names.begin(), names.end(), "registry_tone");
  auto pair = std::find(names.begin(), names.end(), "registry_pair");
  ASSERT_NE(tone, names.end());
  ASSERT_NE(pair, names.end());
  // Order of registration, not of the alphabet, which would put the pair first.
  EXPECT_LT(tone, pair);
  EXPECT_TRUE(Sounds::Has("registry_tone"));
}

TEST_F(SoundRegistryTest, RegisteringAgainReplacesTheRecipe) {
  Sounds::Register("registry_again", [] { return std::vector<float>{0.1f}; });
  // Counted after the first registration, so the second must replace the entry rather than add
  // one.
  const size_t count = Sounds::Names().size();
  Sounds::Register("registry_again", [] { return std::vector<float>{0.2f, 0.2f}; });
  EXPECT_EQ(Sounds::Names().size(), count);
  EXPECT_EQ(Sounds::Get("registry_again")->samples, (std::vector<float>{0.2f, 0.2f}));
}

// Get hands out an empty clip that callers can use without a null check, whereas Generate returns
// null. Two Gets of the same name share a single warning.
TEST_F(SoundRegistryTest, AnUnknownNameGivesAnEmptyClipAndOneWarningASession) {
  EXPECT_FALSE(Sounds::Has("no_such_sound"));
  EXPECT_EQ(Sounds::Generate("no_such_sound"), nullptr);
  auto a = Sounds::Get("no_such_sound");
  auto b = Sounds::Get("no_such_sound");
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_TRUE(a->samples.empty());
  EXPECT_EQ(log().Count("unknown sound 'no_such_sound'"), 1) << log().Joined();
  NewSession();
  Sounds::Get("no_such_sound");
  EXPECT_EQ(log().Count("unknown sound 'no_such_sound'"), 1) << "a new session warns again";
}
