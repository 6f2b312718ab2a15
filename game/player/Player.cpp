#include "game/player/Player.h"
namespace game {
REGISTER_COMPONENT(Player)
}
