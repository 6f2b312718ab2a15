/*
 * Drives AudioManager in a small world and checks both what it stores and what can be heard. The
 * fixture builds the tagged camera and the manager but leaves Initialize to each test, so that
 * clips and the stored setting can be put in place first. A changed setting goes from DataManager
 * into the preference store and reaches the mixer groups when UpdateAudioStates or the first frame
 * applies it. Played effects are measured with Heard, which steps one frame and reads the newest
 * mixed value.
 */
#include <functional>

#include "ServicesFixture.h"
#include "engine/core/Random.h"
#include "engine/render/scene/SceneRender.h"
#include "game/core/DataManager.h"
#include "game/services/AudioManager.h"

using eng::audio::AudioSource;
using game::AudioManager;
using game::DataManager;

namespace {
class AudioManagerTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    camera = world().CreateObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<eng::Camera>();
    manager = world().CreateObject("GameManager")->AddComponent<AudioManager>();
  }
  eng::GameObject* camera = nullptr;
  AudioManager* manager = nullptr;
};
}  // namespace

TEST_F(AudioManagerTest, InitializePutsTwoEffectSourcesOnTheMainCamera) {
  EXPECT_EQ(manager->Initialize(), manager);
  ASSERT_TRUE(manager->standard && manager->increasing);
  // Separate sources keep a pitch set for one sound away from sounds on the other.
  EXPECT_NE(manager->standard.Get(), manager->increasing.Get());
  EXPECT_EQ(manager->standard->gameObject(), camera);
  EXPECT_EQ(manager->increasing->gameObject(), camera);
  EXPECT_EQ(manager->standard->outputAudioMixerGroup(), "Sound Effects");
  EXPECT_EQ(manager->increasing->outputAudioMixerGroup(), "Sound Effects");
  EXPECT_EQ(manager->musicGroup, "Music");
  EXPECT_EQ(manager->soundGroup, "Sound Effects");
  EXPECT_EQ(manager->masterMixer, &mixer());
  manager->Initialize();  // again: still two sources
  EXPECT_EQ(camera->GetComponents<AudioSource>().size(), 2u);
}

TEST_F(AudioManagerTest, WithoutACameraTheSourcesStayOnTheManager) {
  // The camera has to go before Initialize, because that is where the sources are placed. With no
  // tagged camera left the manager carries them itself and logs one warning. The `camera` pointer
  // must not be used after this.
  world().DestroyImmediate(camera);
  eng::LogCapture log;
  manager->Initialize();
  ASSERT_TRUE(manager->standard);
  EXPECT_EQ(manager->standard->gameObject(), manager->gameObject());
  EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning), 1) << log.Joined();
}

TEST_F(AudioManagerTest, TheSoundSettingSwitchesBothGroups) {
  DataManager::SetSound(false);  // a stored "off" is applied at initialisation
  manager->Initialize();
  // Db starts from 123, so a parameter that GetFloat leaves untouched cannot pass for -80 or 0.
  EXPECT_EQ(Db("Music_Volume"), -80.f);
  EXPECT_EQ(Db("Sound_Volume"), -80.f);

  // The steps build on each other. Each one flips the state left by the step before, starting from
  // the "off" above, so a setter without effect would show.
  struct Step {
    const char* what;
    std::function<void()> set;
    float expected;
  };
  // Music and sound share one stored setting: either setter switches both groups.
  const Step steps[] = {
      {"sound on", [] { DataManager::SetSound(true); }, 0.f},
      {"music off", [] { DataManager::SetMusic(false); }, -80.f},
      {"sound on again", [] { DataManager::SetSound(true); }, 0.f},
      {"sound off", [] { DataManager::SetSound(false); }, -80.f},
      {"music on", [] { DataManager::SetMusic(true); }, 0.f},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.set();
    manager->UpdateAudioStates();
    EXPECT_EQ(Db("Music_Volume"), s.expected);
    EXPECT_EQ(Db("Sound_Volume"), s.expected);
    // The preference holds 1 or 0 where the mixer holds 0 dB or -80 dB. The default of -1 tells a
    // missing key from a stored 0.
    EXPECT_EQ(eng::data::Prefs().GetInt("Sound", -1), s.expected == 0.f ? 1 : 0);
  }
  // Unlike the DataManager setters, the manager's own state calls switch one group each. The last
  // step left both groups at 0 dB, so here music drops alone and sound follows with its own call.
  manager->SetMusicState(false);
  EXPECT_EQ(Db("Music_Volume"), -80.f);
  EXPECT_EQ(Db("Sound_Volume"), 0.f);
  manager->SetSoundState(false);
  EXPECT_EQ(Db("Sound_Volume"), -80.f);
}

TEST_F(AudioManagerTest, TheFirstFrameAppliesTheSettingOnceMore) {
  manager->Initialize();
  ASSERT_EQ(Db("Sound_Volume"), 0.f);
  eng::data::Prefs().SetInt("Sound", 0);  // changed behind the manager's back before the first frame
  // The direct write did not touch the mixer, which keeps 0 dB until this frame reads the
  // preference again.
  Frames(1);
  EXPECT_TRUE(manager->isSoundMixerSet);
  EXPECT_EQ(Db("Sound_Volume"), -80.f);
  EXPECT_EQ(Db("Music_Volume"), -80.f);
  eng::data::Prefs().SetInt("Sound", 1);
  Frames(3);  // only the first frame
  EXPECT_EQ(Db("Sound_Volume"), -80.f);
}

TEST_F(AudioManagerTest, NamedSoundsUseTheirSourceClipAndVolume) {
  // The levels lie 0.02 apart, so what is heard points to the clip that played.
  manager->checkoutAudio = Level(0.10f);
  manager->pop = Level(0.12f);
  manager->bipAudio = Level(0.14f);
  manager->completeAudio = Level(0.16f);
  manager->interactAudio = Level(0.18f);
  manager->coinAudio = Level(0.20f);
  // A list with one entry leaves the random pick no choice, which fixes the expected level.
  manager->keypadAudios = {Level(0.22f)};
  manager->cashAudios = {Level(0.24f)};
  manager->Initialize();
  struct Case {
    const char* name;
    std::function<void(AudioManager&)> op;
    bool onStandard;
    float clip, volume;
  };
  const Case cases[] = {
      {"PlayCheckoutAudio", [](AudioManager& a) { a.PlayCheckoutAudio(); }, true, 0.10f, 1.f},
      {"PlayPopAudio", [](AudioManager& a) { a.PlayPopAudio(); }, true, 0.12f, 1.f},
      {"PlayUIButtonClick", [](AudioManager& a) { a.PlayUIButtonClick(); }, true, 0.12f, 1.f},
      {"PlayKeypadAudio", [](AudioManager& a) { a.PlayKeypadAudio(); }, true, 0.22f, 1.f},
      {"PlayCashAudio", [](AudioManager& a) { a.PlayCashAudio(); }, true, 0.24f, 0.25f},
      {"PlayBipAudio", [](AudioManager& a) { a.PlayBipAudio(); }, true, 0.14f, 1.f},
      {"PlayCompleteAudio", [](AudioManager& a) { a.PlayCompleteAudio(); }, true, 0.16f, 0.75f},
      {"PlayInteractAudio", [](AudioManager& a) { a.PlayInteractAudio(); }, false, 0.18f, 1.f},
      {"PlayCoinAudio", [](AudioManager& a) { a.PlayCoinAudio(); }, false, 0.20f, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.op(*manager);
    AudioSource* used = c.onStandard ? manager->standard.Get() : manager->increasing.Get();
    AudioSource* other = c.onStandard ? manager->increasing.Get() : manager->standard.Get();
    EXPECT_TRUE(used->isPlaying());
    EXPECT_FALSE(other->isPlaying());
    // Volume is checked apart from the heard product because products can coincide: complete gives
    // 0.16 * 0.75 = 0.12, the same as pop at 0.12 * 1.
    EXPECT_FLOAT_EQ(used->volume(), c.volume);
    EXPECT_NEAR(Heard(), c.clip * c.volume, 1e-4f);
    // The clip lasts a second, far longer than a frame. Left running, it would add to the level of
    // the next case and fail the check that the other source is quiet.
    used->Stop();
    Frames(1);
  }
}

TEST_F(AudioManagerTest, EverySoundIsSilentWhileSoundIsOff) {
  manager->pop = Level(0.1f);
  manager->coinAudio = Level(0.1f);
  manager->keypadAudios = {Level(0.1f)};
  manager->Initialize();
  DataManager::SetSound(false);
  manager->UpdateAudioStates();
  manager->PlayPopAudio();
  manager->PlayCoinAudio();
  manager->PlayKeypadAudio();
  manager->Play(Level(0.3f), 1.f);
  manager->PlaySecondary(Level(0.3f), 1.f);
  manager->PlayWithPitch(Level(0.3f), 1.5f);
  EXPECT_FALSE(manager->standard->isPlaying());
  EXPECT_FALSE(manager->increasing->isPlaying());
  // A muted PlayWithPitch gives up before it sets the pitch, so 1.5 does not stay behind on the
  // source.
  EXPECT_EQ(manager->increasing->pitch(), 1.f);
  EXPECT_EQ(Heard(), 0.f);
}

TEST_F(AudioManagerTest, RandomPicksDoNotDependOnTheSetting) {
  manager->keypadAudios = {Level(0.1f), Level(0.2f), Level(0.3f)};
  manager->Initialize();
  auto nextAfterKeypad = [&](bool soundOn) {
    DataManager::SetSound(soundOn);
    // With the same seed, the number drawn after the sound shows how far the generator has moved.
    // A muted sound must therefore still draw its pick; skipping it would shift the random numbers
    // that follow.
    eng::Random::Seed(77);
    manager->PlayKeypadAudio();
    return eng::Random::Range(0, 1 << 30);
  };
  EXPECT_EQ(nextAfterKeypad(true), nextAfterKeypad(false));
}

TEST_F(AudioManagerTest, EmptyClipListsPlayNothingWithOneWarning) {
  manager->Initialize();
  eng::LogCapture log;
  manager->PlayKeypadAudio();
  manager->PlayKeypadAudio();
  manager->PlayCashAudio();
  EXPECT_FALSE(manager->standard->isPlaying());
  // Two calls, one line: the warning is given once for each list, not once for each call.
  EXPECT_EQ(log.Count("keypadAudios"), 1) << log.Joined();
  EXPECT_EQ(log.Count("cashAudios"), 1) << log.Joined();
}

TEST_F(AudioManagerTest, PitchedSoundsPlayOnTheSecondSource) {
  manager->Initialize();
  manager->PlayWithPitch(Level(0.1f), 1.25f);
  EXPECT_TRUE(manager->increasing->isPlaying());
  EXPECT_FALSE(manager->standard->isPlaying());
  EXPECT_FLOAT_EQ(manager->increasing->pitch(), 1.25f);
  // Source() is the handle the mixer knows, so this shows that the pitch went through to the mixer
  // and is not merely kept on the component.
  EXPECT_FLOAT_EQ(mixer().GetPitch(manager->increasing->Source()), 1.25f);
}

TEST_F(AudioManagerTest, ClipsAreNamedInLevelData) {
  // A minimal visitor for feeding Fields: read mode and a lookup by name, with the other overrides
  // stubbed out. Find returns a pointer into `j`, or null for an absent name, so `j` must not
  // change while Fields runs.
  struct Reader : eng::FieldVisitor {
    eng::Json j;
    Mode GetMode() const override { return Mode::Read; }
    const eng::Json* Find(std::string_view n) const override {
      auto it = j.find(std::string(n));
      return it == j.end() ? nullptr : &*it;
    }
    void Store(std::string_view, eng::Json) override {}
    void DeferRef(const eng::Json&, std::function<void(eng::GameObject*)>) override {}
    eng::Json RefToJson(const eng::GameObject*) const override { return nullptr; }
    std::unique_ptr<FieldVisitor> Nested(const eng::Json*, eng::Json*) override { return nullptr; }
  } r;
  r.j = {{"checkoutAudio", "checkout"}, {"pop", "pop"}, {"keypadAudios", {"keypad_1", "keypad_2"}}, {"cashAudios", {"cash_1"}}};
  manager->Fields(r);
  ASSERT_TRUE(manager->checkoutAudio && manager->pop);
  EXPECT_EQ(manager->checkoutAudio->name, "checkout");
  // Samples show that the name led to real sound data and was not just copied into an empty clip.
  EXPECT_FALSE(manager->checkoutAudio->samples.empty());
  ASSERT_EQ(manager->keypadAudios.size(), 2u);
  EXPECT_EQ(manager->keypadAudios[1]->name, "keypad_2");
  EXPECT_EQ(manager->cashAudios.size(), 1u);
}
