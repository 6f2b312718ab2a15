#include "game/services/Haptics.h"

namespace game {
void Haptics::Play(HapticTypes type) {
  if (!enabled_ || type == HapticTypes::None) return;
  ++played_;
}
}  // namespace game
