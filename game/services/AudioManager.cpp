/*
 * Plays the game's short sounds on two shared sources and sets the mixer's music and effects
 * levels from the stored settings. Initialize creates the sources and routes them to the effects
 * group; until they exist the play calls return without a sound. The named calls choose a clip and
 * a volume and go through Play or PlaySecondary. The mixer levels are applied at the end of
 * Initialize and again by the first LateUpdate.
 */
#include "game/services/AudioManager.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/scene/SceneRender.h"
#include "game/core/DataManager.h"

namespace game {
REGISTER_COMPONENT(AudioManager)

using eng::audio::AudioSource;
using eng::audio::ClipPtr;
using eng::audio::Mixer;

namespace {
constexpr const char* kMusicGroup = "Music";
constexpr const char* kSoundGroup = "Sound Effects";
constexpr float kOnDb = 0.f;
// -80 dB is an amplitude factor of 0.0001, in practice silence.
constexpr float kOffDb = -80.f;

// The object of the main camera; an inactive camera still counts (the level may switch it on
// later), and without any camera the sources stay on the manager's own object.
eng::GameObject* MainCameraObject(eng::World& world) {
  if (eng::Camera* c = eng::Camera::main()) return c->gameObject();
  for (eng::Camera* c : world.FindObjectsOfType<eng::Camera>(true))
    if (c->gameObject()->CompareTag("MainCamera")) return c->gameObject();
  return nullptr;
}
}  // namespace

void AudioManager::Fields(eng::FieldVisitor& v) {
  v("checkoutAudio", checkoutAudio)("pop", pop)("bipAudio", bipAudio)("completeAudio", completeAudio)(
      "interactAudio", interactAudio)("coinAudio", coinAudio)("keypadAudios", keypadAudios)("cashAudios", cashAudios)(
      "isSoundMixerSet", isSoundMixerSet);
}

Mixer& AudioManager::TheMixer() {
  // Looked up on first use, so the volume setters also work before Initialize, and a mixer set
  // from outside is kept.
  if (!masterMixer) masterMixer = &eng::audio::Audio::GetMixer();
  return *masterMixer;
}

AudioManager* AudioManager::Initialize() {
  Mixer& mixer = TheMixer();
  // A repeated call adds no further sources while both exist; if either is gone, both are made
  // anew.
  if (!standard || !increasing) {
    eng::GameObject* host = MainCameraObject(world());
    if (!host) {
      eng::Log::Warning("AudioManager: no main camera, the sources stay on " + gameObject()->name());
      host = gameObject();
    }
    standard = eng::Ref<AudioSource>(host->AddComponent<AudioSource>());
    increasing = eng::Ref<AudioSource>(host->AddComponent<AudioSource>());
  }
  // An empty name marks a missing group. It is logged as an error, yet setup goes on and the
  // sources merely stay unrouted.
  musicGroup = mixer.HasGroup(kMusicGroup) ? kMusicGroup : "";
  soundGroup = mixer.HasGroup(kSoundGroup) ? kSoundGroup : "";
  if (musicGroup.empty()) eng::Log::Error(std::string("AudioManager: the mixer has no group \"") + kMusicGroup + "\"");
  if (soundGroup.empty()) {
    eng::Log::Error(std::string("AudioManager: the mixer has no group \"") + kSoundGroup + "\"");
  } else {
    standard->SetOutputAudioMixerGroup(soundGroup);
    increasing->SetOutputAudioMixerGroup(soundGroup);
  }
  UpdateAudioStates();
  return this;
}

void AudioManager::Play(const ClipPtr& clip, float volume) {
  // The setting is checked here as well as in the mixer, so with sound off no clip is started at
  // all, even if the effects group is missing.
  if (!DataManager::Sound() || !standard) return;
  standard->SetVolume(volume);
  standard->PlayOneShot(clip);
}

void AudioManager::PlaySecondary(const ClipPtr& clip, float volume) {
  if (!DataManager::Sound() || !increasing) return;
  increasing->SetVolume(volume);
  increasing->PlayOneShot(clip);
}

void AudioManager::PlayWithPitch(const ClipPtr& clip, float pitch) {
  if (!DataManager::Sound() || !increasing) return;
  // The pitch is set on the source that PlaySecondary also uses, and it stays there after the
  // call.
  increasing->SetPitch(pitch);
  increasing->PlayOneShot(clip);
}

void AudioManager::SetMusicState(bool on) { TheMixer().SetFloat("Music_Volume", on ? kOnDb : kOffDb); }
void AudioManager::SetSoundState(bool on) { TheMixer().SetFloat("Sound_Volume", on ? kOnDb : kOffDb); }

void AudioManager::UpdateAudioStates() {
  SetMusicState(DataManager::Music());
  SetSoundState(DataManager::Sound());
}

void AudioManager::LateUpdate() {
  if (isSoundMixerSet) return;
  // Set before applying, so this runs once. The flag is also a data field: an object loaded with
  // it true skips this second pass.
  isSoundMixerSet = true;
  UpdateAudioStates();
}

ClipPtr AudioManager::RandomItem(const std::vector<ClipPtr>& list, const char* name, bool& warned) {
  if (list.empty()) {
    if (!warned) eng::Log::Warning(std::string("AudioManager: ") + name + " is empty, nothing to play");
    // The flag belongs to the caller's list, so an empty keypad list does not hide the warning for
    // an empty cash list.
    warned = true;
    return nullptr;
  }
  // Drawn whether or not sound is on, so the game's random sequence never depends on the setting.
  return list[static_cast<std::size_t>(eng::Random::Range(0, static_cast<int>(list.size())))];
}

void AudioManager::PlayCheckoutAudio() { Play(checkoutAudio, 1.f); }
void AudioManager::PlayPopAudio() { Play(pop, 1.f); }
void AudioManager::PlayUIButtonClick() { Play(pop, 1.f); }
void AudioManager::PlayKeypadAudio() {
  // The clip is drawn before Play looks at the sound setting, and a null from an empty list ends
  // the call here.
  if (ClipPtr clip = RandomItem(keypadAudios, "keypadAudios", warnedKeypad_)) Play(clip, 1.f);
}
void AudioManager::PlayCashAudio() {
  if (ClipPtr clip = RandomItem(cashAudios, "cashAudios", warnedCash_)) Play(clip, 0.25f);
}
void AudioManager::PlayBipAudio() { Play(bipAudio, 1.f); }
void AudioManager::PlayCompleteAudio() { Play(completeAudio, 0.75f); }
void AudioManager::PlayInteractAudio() { PlaySecondary(interactAudio, 1.f); }
void AudioManager::PlayCoinAudio() { PlaySecondary(coinAudio, 0.75f); }

}  // namespace game
