#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

// The game's short interface and gameplay sounds, played on two shared sources, and the music
// and effects switches of the mixer. Every sound call is silent while sound is off.
class AudioManager : public eng::Component {
  TYPE_INFO(AudioManager, eng::Component)
 public:
  // The run's mixer unless set; groups "Music" and "Sound Effects" with "Music_Volume" and
  // "Sound_Volume" in dB.
  eng::audio::Mixer* masterMixer = nullptr;
  eng::audio::ClipPtr checkoutAudio, pop, bipAudio, completeAudio, interactAudio, coinAudio;
  std::vector<eng::audio::ClipPtr> keypadAudios, cashAudios;
  // Both on the main camera's object, both into "Sound Effects".
  eng::Ref<eng::audio::AudioSource> standard, increasing;
  // The mixer groups found at initialisation (empty when the mixer has none).
  std::string musicGroup, soundGroup;
  bool isSoundMixerSet = false;

  void Fields(eng::FieldVisitor& v) override;

  // Adds the two sources, finds the groups, routes both sources to "Sound Effects" and applies
  // the stored sound setting.
  AudioManager* Initialize();

  void Play(const eng::audio::ClipPtr& clip, float volume);
  void PlaySecondary(const eng::audio::ClipPtr& clip, float volume);
  void PlayWithPitch(const eng::audio::ClipPtr& clip, float pitch);

  void SetMusicState(bool on);
  void SetSoundState(bool on);
  // Applies DataManager::Music and DataManager::Sound to the mixer.
  void UpdateAudioStates();

  void PlayCheckoutAudio();
  void PlayPopAudio();
  void PlayUIButtonClick();
  void PlayKeypadAudio();
  void PlayCashAudio();
  void PlayBipAudio();
  void PlayCompleteAudio();
  void PlayInteractAudio();
  void PlayCoinAudio();

  // After all updates of the first frame the states are applied once more.
  void LateUpdate() override;

 private:
  eng::audio::Mixer& TheMixer();
  // A random item of the list; null (and one warning per list) when the list is empty.
  eng::audio::ClipPtr RandomItem(const std::vector<eng::audio::ClipPtr>& list, const char* name, bool& warned);
  bool warnedKeypad_ = false, warnedCash_ = false;
};

}  // namespace game
