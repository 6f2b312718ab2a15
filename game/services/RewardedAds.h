#pragma once
// The game's door to rewarded advertisements, for the running session. The advertising layer
// fills these when it is part of the game; empty, there is none: offers that would play an
// advertisement are not shown, and one pressed anyway gives its reward at once (as the game does
// without an advertising layer).
#include <functional>
#include <string>

namespace game {

struct RewardedAds {
  static RewardedAds& Get();
  // The advertising layer is there, its remote configuration is ready and says ads are on.
  std::function<bool()> isAdsActive;
  // Plays a rewarded advertisement for `placement`; `done(true)` only when it ran to the end.
  std::function<void(const std::string& placement, std::function<void(bool)> done)> showRewarded;

  static bool Active() { return Get().isAdsActive && Get().isAdsActive(); }
};

}  // namespace game
