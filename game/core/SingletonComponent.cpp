#include "game/core/SingletonComponent.h"
namespace game { bool AppLifetime::quitting = false; }
