#pragma once
#include <cstdint>

namespace eng::tween {

// Easing curves: progress t in [0, 1] to eased progress. Every curve maps 0 to exactly 0 and 1 to
// exactly 1; the Back and Elastic curves leave [0, 1] in between.
enum class Ease : uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InExpo,
  OutExpo,
  InOutExpo,
  InBack,     // pulls back first (overshoot 1.70158)
  OutBack,    // overshoots the end, then settles
  InOutBack,
  InElastic,
  OutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

// t is clamped to [0, 1].
float Evaluate(Ease ease, float t);
const char* EaseName(Ease ease);

// Every ease, in declaration order (tests, the developer console).
inline constexpr Ease kAllEases[] = {
    Ease::Linear,    Ease::InSine,     Ease::OutSine,  Ease::InOutSine,  Ease::InQuad,     Ease::OutQuad,
    Ease::InOutQuad, Ease::InCubic,    Ease::OutCubic, Ease::InOutCubic, Ease::InQuart,    Ease::OutQuart,
    Ease::InOutQuart, Ease::InExpo,    Ease::OutExpo,  Ease::InOutExpo,  Ease::InBack,     Ease::OutBack,
    Ease::InOutBack, Ease::InElastic,  Ease::OutElastic, Ease::InBounce, Ease::OutBounce, Ease::InOutBounce,
};

}  // namespace eng::tween
