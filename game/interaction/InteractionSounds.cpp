/*
 * Plays named clips by two routes: through the audio manager, or directly at a point in the world.
 */
#include "game/interaction/InteractionSounds.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/Sounds.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/services/AudioManager.h"

namespace game::sounds {

void PlayUi(const char* name, float volume) {
  if (!GameManager::HasInstance()) return;
  if (AudioManager* audio = GameManager::Instance()->audioManager.Get())
    audio->Play(eng::audio::Sounds::Get(name), volume);
}

void PlayAt(const char* name, eng::Vec3 position, float volume) {
  // This route bypasses the audio manager, so the sound setting has to be checked here.
  if (!DataManager::Sound()) return;
  eng::audio::AudioSource::PlayClipAtPoint(eng::audio::Sounds::Get(name), position, volume);
}

}  // namespace game::sounds
