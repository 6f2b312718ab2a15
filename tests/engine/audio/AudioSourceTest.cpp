/*
 * Drives AudioSource components against the shared mixer, and rumble against a fake controller.
 * Each test starts with a headless install into its own world; stepping that world advances the
 * sounds, so playback positions can be worked out from the number of frames. Tests that need
 * actual samples turn rendering on and pull the output themselves, then judge routing and
 * placement by what is in the two channels. The mixer, the time scale and the rumble device are
 * reached through static calls rather than through the fixture, so a test that changes them
 * affects whatever runs after it in the same test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Rumble.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "tests/support/SessionTest.h"

using namespace eng;
using namespace eng::audio;

namespace {

// Sounds by name, as a game registers its own.
const bool kTestSounds = [] {
  // Runs while the program's globals are initialised, before the first test, so both names can be
  // looked up from any test. The `true` exists just to give the lambda something to initialise.
  Sounds::Register("test_chime", [] { return std::vector<float>(4410, 0.2f); });
  Sounds::Register("test_click", [] { return std::vector<float>(441, 0.3f); });
  return true;
}();

// A flat signal of known length: 0.5 s gives 22050 samples. The clip is handed over directly and
// is not registered by name.
ClipPtr Constant(float value, float seconds) {
  auto c = std::make_shared<Clip>();
  c->name = "constant";
  c->samples.assign(static_cast<std::size_t>(seconds * 44100.f), value);
  return c;
}

// Reads fields from a JSON object, as level data does.
class JsonReader : public FieldVisitor {
 public:
  // Holds its own copy, so the tests can pass a temporary. Pointers returned by `Find` stay good
  // only as long as the reader does.
  explicit JsonReader(Json j) : j_(std::move(j)) {}
  Mode GetMode() const override { return Mode::Read; }
  const Json* Find(std::string_view name) const override {
    auto it = j_.find(std::string(name));
    return it == j_.end() ? nullptr : &*it;
  }
  void Store(std::string_view, Json) override {}
  void DeferRef(const Json&, std::function<void(GameObject*)>) override {}
  Json RefToJson(const GameObject*) const override { return nullptr; }
  std::unique_ptr<FieldVisitor> Nested(const Json* from, Json*) override {
    // A missing nested part reads as an empty object, so its fields simply count as absent.
    return std::make_unique<JsonReader>(from ? *from : Json::object());
  }

 private:
  Json j_;
};
class JsonWriter : public FieldVisitor {
 public:
  Mode GetMode() const override { return Mode::Write; }
  const Json* Find(std::string_view) const override { return nullptr; }
  void Store(std::string_view name, Json value) override { j[std::string(name)] = std::move(value); }
  void DeferRef(const Json&, std::function<void(GameObject*)>) override {}
  Json RefToJson(const GameObject*) const override { return nullptr; }
  std::unique_ptr<FieldVisitor> Nested(const Json*, Json*) override { return std::make_unique<JsonWriter>(); }
  Json j = Json::object();
};

class AudioSourceTest : public SessionTest {
 protected:
  // Headless, so no sound card is needed and rendering is off until a test asks for it.
  void SetUp() override { Audio::Install(world(), /*headless=*/true); }
  AudioSource* MakeSource(const char* name = "Speaker") {
    return world().CreateObject(name)->AddComponent<AudioSource>();
  }
  void Frames(int n, float dt = 1.f / 60) { Step(n, dt); }
};

}  // namespace

TEST_F(AudioSourceTest, PlaysThroughTheInstalledMixerOnRealTime) {
  AudioSource* src = MakeSource();
  src->SetClip(Constant(0.2f, 0.5f));
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  EXPECT_FALSE(Audio::HasDevice());  // headless
  Frames(12);  // 0.2 s
  EXPECT_NEAR(src->time(), 0.2f, 0.002f);
  Time::SetTimeScale(0.f);  // game paused: sound goes on
  // Twelve more frames bring the clip to 0.4 s even at time scale 0, so the mixer must be stepped
  // with real time.
  Frames(12);
  EXPECT_NEAR(src->time(), 0.4f, 0.002f);
  Time::SetTimeScale(1.f);
  // 31 frames make about 0.517 s, just past the end of the 0.5 s clip.
  Frames(7);
  EXPECT_FALSE(src->isPlaying());
}

// 30 frames are 0.5 s. If the second install added another step next to the first, the clip would
// already be at its end, 1 s.
TEST_F(AudioSourceTest, InstallingTwiceStepsOnce) {
  Audio::Install(world(), true);
  AudioSource* src = MakeSource();
  src->SetClip(Constant(0.2f, 1.f));
  src->Play();
  Frames(30);
  EXPECT_NEAR(src->time(), 0.5f, 0.002f);
  Audio::Uninstall();  // the step stops
  Frames(30);
  EXPECT_NEAR(src->time(), 0.5f, 0.002f);
}

TEST_F(AudioSourceTest, SettingsComeFromDataAndGoBack) {
  AudioSource* src = MakeSource();
  JsonReader in(Json{{"clip", "test_chime"},
                     {"volume", 3.0},  // clamped
                     {"pitch", 1.5},
                     {"loop", true},
                     {"playOnAwake", true},
                     {"outputAudioMixerGroup", "Music"},
                     {"spatialBlend", 1.0},
                     {"minDistance", 2.0},
                     {"maxDistance", 12.0}});
  src->Fields(in);
  ASSERT_TRUE(src->clip());
  EXPECT_EQ(src->clip()->name, "test_chime");
  // The same shared clip that the registry returns, not a second one with an equal name.
  EXPECT_EQ(src->clip(), Sounds::Get("test_chime"));
  EXPECT_EQ(src->volume(), 1.f);
  EXPECT_EQ(src->pitch(), 1.5f);
  EXPECT_TRUE(src->loop());
  EXPECT_EQ(src->outputAudioMixerGroup(), "Music");
  const SourceId id = src->Source();
  Mixer& m = Audio::GetMixer();
  EXPECT_EQ(m.GetPitch(id), 1.5f);
  EXPECT_TRUE(m.GetLoop(id));
  // Silencing just this group tests the routing: a source that went elsewhere would leave sound in
  // the output.
  m.SetFloat("Music_Volume", Mixer::kSilentDb);  // routed to Music
  m.SetRenderEnabled(true);
  m.SetLead(1.f);
  src->Play();
  Frames(2);
  // Two samples, left and right, for each frame; `Pull` takes the number of frames, hence the
  // halving.
  std::vector<float> out(m.Output()->Size() * 2);
  m.Pull(out.data(), out.size() / 2);
  for (float v : out) ASSERT_EQ(v, 0.f);

  JsonWriter w;
  src->Fields(w);
  EXPECT_EQ(w.j["clip"], "test_chime");
  EXPECT_EQ(w.j["outputAudioMixerGroup"], "Music");
  // A null that is present clears the clip, and it must then be written back as null.
  JsonReader none(Json{{"clip", nullptr}});
  src->Fields(none);
  EXPECT_EQ(src->clip(), nullptr);
  JsonWriter w2;
  src->Fields(w2);
  EXPECT_TRUE(w2.j["clip"].is_null());
}

TEST_F(AudioSourceTest, ListsOfClipsReadAsNames) {
  std::vector<ClipPtr> clips;
  JsonReader in(Json{{"list", {"keypad_1", "keypad_2"}}});
  in("list", clips);
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips[1]->name, "keypad_2");
}

// `playOnAwake` is what makes the source start again on enabling. Ten frames bring it to about
// 0.17 s, so a time of 0 afterwards shows a fresh start rather than a resume.
TEST_F(AudioSourceTest, DisableStopsEnableReplaysWhenAskedDestroyFrees) {
  AudioSource* src = MakeSource();
  src->playOnAwake = true;
  src->SetLoop(true);
  src->SetClip(Constant(0.2f, 1.f));
  src->Play();
  Frames(10);
  const int sources = Audio::GetMixer().SourceCount();
  src->SetEnabled(false);
  EXPECT_FALSE(src->isPlaying());
  src->SetEnabled(true);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_NEAR(src->time(), 0.f, 1e-6f);  // from the start
  // Switching off the whole object has to act like disabling the component.
  src->gameObject()->SetActive(false);
  EXPECT_FALSE(src->isPlaying());
  src->gameObject()->SetActive(true);
  EXPECT_TRUE(src->isPlaying());
  world().Destroy(src->gameObject());
  // A frame is stepped before counting so the world can finish the destruction.
  Frames(1);
  EXPECT_EQ(Audio::GetMixer().SourceCount(), sources - 1);
}

TEST_F(AudioSourceTest, PlayingADisabledSourceWarnsOnceAndDoesNothing) {
  AudioSource* src = MakeSource();
  src->SetClip(Constant(0.2f, 1.f));
  src->SetEnabled(false);
  LogCapture log;
  src->Play();
  src->PlayOneShot(Constant(0.1f, 0.1f));
  EXPECT_FALSE(src->isPlaying());
  // Two refused calls, one warning: `Play` and `PlayOneShot` share it.
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1) << log.Joined();
}

TEST_F(AudioSourceTest, ALostMixerSourceComesBackWithItsSettings) {
  AudioSource* src = MakeSource();
  src->SetVolume(0.3f);
  src->SetLoop(true);
  src->SetOutputAudioMixerGroup("Music");
  src->SetClip(Constant(0.2f, 1.f));
  src->Play();
  // Removes the source behind the component's back, so the component still holds an id that the
  // mixer no longer knows.
  Audio::GetMixer().DestroySource(src->Source());
  EXPECT_FALSE(src->isPlaying());  // the mixer no longer has it
  src->Play();
  // Asked for again after `Play`, as the id from before the loss is no longer any use. The
  // settings below must have been applied to the new mixer source.
  const SourceId id = src->Source();
  EXPECT_TRUE(Audio::GetMixer().IsPlaying(id));
  EXPECT_FLOAT_EQ(Audio::GetMixer().GetVolume(id), 0.3f);
  EXPECT_TRUE(Audio::GetMixer().GetLoop(id));
  Audio::GetMixer().SetFloat("Music_Volume", Mixer::kSilentDb);
  EXPECT_EQ(Audio::GetMixer().GroupGain("Music"), 0.f);
  LogCapture log;
  src->SetOutputAudioMixerGroup("Nowhere");
  // An unknown group is refused with a warning and the previous one stays.
  EXPECT_EQ(src->outputAudioMixerGroup(), "Music");
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
}

TEST_F(AudioSourceTest, MuteAndVolumeReachTheMixer) {
  AudioSource* src = MakeSource();
  const SourceId id = src->Source();
  src->SetVolume(0.6f);
  EXPECT_FLOAT_EQ(Audio::GetMixer().GetVolume(id), 0.6f);
  src->SetMute(true);
  // Muting reaches the mixer as a volume of 0, which is why the source has to remember its own
  // value for unmuting.
  EXPECT_EQ(Audio::GetMixer().GetVolume(id), 0.f);
  EXPECT_FLOAT_EQ(src->volume(), 0.6f);  // the source keeps its own volume
  src->SetMute(false);
  EXPECT_FLOAT_EQ(Audio::GetMixer().GetVolume(id), 0.6f);
  // NaN fails every comparison, so clamping alone could let it through; the old volume must stay.
  src->SetVolume(NAN);
  EXPECT_FLOAT_EQ(src->volume(), 0.6f);
}

TEST_F(AudioSourceTest, PlacedSourcesFollowTheirObjectAndTheListener) {
  Mixer& m = Audio::GetMixer();
  m.SetRenderEnabled(true);
  m.SetLead(1.f);
  // The listener keeps its default place and rotation, so positive x is to its right.
  auto* ears = world().CreateObject("Camera")->AddComponent<AudioListener>();
  AudioSource* src = MakeSource();
  src->SetSpatialBlend(1.f);
  src->SetLoop(true);
  src->SetClip(Constant(0.4f, 1.f));
  src->transform()->SetPosition(Vec3(1, 0, 0));  // to the right of the ears
  src->Play();
  // Empties what is buffered and returns the last left and right pair. Earlier frames in the
  // buffer may still hold sound from before the latest move.
  auto last = [&] {
    std::vector<float> out(m.Output()->Size() * 2);
    m.Pull(out.data(), out.size() / 2);
    return std::pair{out[out.size() - 2], out.back()};
  };
  Frames(2);
  auto [l, r] = last();
  EXPECT_GT(r, 2 * l);
  src->transform()->SetPosition(Vec3(-1, 0, 0));  // moved: now on the left
  Frames(2);
  // `l` and `r` already exist as structured bindings, so `tie` assigns to them instead of
  // declaring new ones.
  std::tie(l, r) = last();
  EXPECT_GT(l, 2 * r);
  ears->transform()->SetRotation(math::Euler(0, 180, 0));  // the listener turns round
  Frames(2);
  std::tie(l, r) = last();
  // The source has not moved from x = -1; turning the listener by 180 degrees puts it on the
  // right.
  EXPECT_GT(r, 2 * l);
  src->transform()->SetPosition(Vec3(0, 0, 100));  // out of range
  Frames(2);
  std::tie(l, r) = last();
  // Exactly zero, not merely faint: beyond its range a source adds nothing to the output.
  EXPECT_EQ(l, 0.f);
  EXPECT_EQ(r, 0.f);
}

TEST_F(AudioSourceTest, OpensTheSoundCardUnlessHeadless) {
  // The last argument, 0, keeps a driver already chosen in the environment. It must be set before
  // the install below opens the device.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  Audio::Install(world(), /*headless=*/false);
  if (!Audio::HasDevice()) GTEST_SKIP() << "no audio driver here";
  EXPECT_TRUE(Audio::GetMixer().RenderEnabled());
  AudioSource* src = MakeSource();
  src->SetClip(Sounds::Get("test_click"));
  src->Play();
  Frames(3);
  // Installing again as headless has to close the device and turn rendering off as well.
  Audio::Install(world(), /*headless=*/true);
  EXPECT_FALSE(Audio::HasDevice());
  EXPECT_FALSE(Audio::GetMixer().RenderEnabled());
}

// ---- rumble -----------------------------------------------------------------------------------

namespace {
// Logs each rumble that gets through to the device. The list belongs to the test, since the pad
// itself is handed over to `Rumble` and may be gone when the test looks at the calls.
struct FakePad : Rumble::Device {
  bool connected = true;
  std::vector<std::tuple<float, float, int>>* calls;
  explicit FakePad(std::vector<std::tuple<float, float, int>>* c) : calls(c) {}
  bool Connected() override { return connected; }
  bool Play(float low, float high, int ms) override {
    calls->emplace_back(low, high, ms);
    return true;
  }
};
}  // namespace

TEST_F(AudioSourceTest, RumbleGoesToAControllerWhenThereIsOne) {
  EXPECT_FALSE(Rumble::HasController());
  EXPECT_FALSE(Rumble::Play(0.5f, 0.5f, 50));

  std::vector<std::tuple<float, float, int>> calls;
  auto pad = std::make_unique<FakePad>(&calls);
  // Kept to unplug the pad later; ownership moves to `Rumble` on the next line, so this stays
  // valid only while that device is set.
  FakePad* raw = pad.get();
  Rumble::SetDevice(std::move(pad));
  EXPECT_TRUE(Rumble::HasController());
  EXPECT_TRUE(Rumble::Play(2.f, -1.f, 40));
  ASSERT_EQ(calls.size(), 1u);
  // Strengths are limited to the range 0 to 1 before the device sees them: 2 becomes 1 and -1
  // becomes 0.
  EXPECT_EQ(calls[0], std::make_tuple(1.f, 0.f, 40));
  EXPECT_FALSE(Rumble::Play(0.5f, 0.5f, 0));  // no length, no rumble
  raw->connected = false;
  EXPECT_FALSE(Rumble::Play(0.5f, 0.5f, 40));
  // Neither the zero length nor the unplugged pad got as far as the device.
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(AudioSourceTest, HeadlessRunsOpenNoControllers) {
  std::vector<std::tuple<float, float, int>> calls;
  Rumble::SetDevice(std::make_unique<FakePad>(&calls));
  // The pad is set before this on purpose: a headless install must also drop a controller that is
  // already there.
  Audio::Install(world(), /*headless=*/true);
  EXPECT_FALSE(Rumble::HasController());
  EXPECT_FALSE(Rumble::Play(0.5f, 0.5f, 40));
  EXPECT_TRUE(calls.empty());
}
