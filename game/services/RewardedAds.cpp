/*
 * Provides the one session-wide RewardedAds whose hooks all callers share.
 */
#include "game/services/RewardedAds.h"

#include "engine/core/World.h"

namespace game {

RewardedAds& RewardedAds::Get() { return eng::Service<RewardedAds>(); }

}  // namespace game
