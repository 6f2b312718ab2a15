#include "game/services/AppManager.h"

#include "game/core/BootManager.h"
#include "game/core/CatalogRecords.h"
#include "game/services/Haptics.h"
#include "game/services/NotificationManager.h"

namespace game {
REGISTER_COMPONENT(AppManager)

namespace {
struct PauseSignal {
  eng::Event<bool> event;
};
}  // namespace

eng::Event<bool>& AppManager::OnApplicationPauseListener() { return eng::Service<PauseSignal>().event; }

void AppManager::Init() { world().DontDestroyOnLoad(gameObject()); }

void AppManager::Start() {
  // The review prompt comes with the services; the ambient effect and the go-ahead for the boot
  // stage are here.
  Haptics::Initialize();
  NotificationManager::Initialize();
  GameSettingsData::Instance()->RefreshAmbientEffect();
  BootManager::ContinueToGameScene();
}

}  // namespace game
