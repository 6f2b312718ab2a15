#include "game/services/AppManager.h"

#include "game/core/BootManager.h"
#include "game/core/CatalogRecords.h"

namespace game {
REGISTER_COMPONENT(AppManager)

void AppManager::Init() { world().DontDestroyOnLoad(gameObject()); }

void AppManager::Start() {
  // Review prompt, haptics and local notifications come with the services; the ambient effect and
  // the go-ahead for the boot stage are here.
  GameSettingsData::Instance()->RefreshAmbientEffect();
  BootManager::ContinueToGameScene();
}

}  // namespace game
