#pragma once
// A widget placed one way on a screen wider than tall and another way on a taller one (a phone
// held upright): the placement that fits the screen is applied when the widget is enabled and
// whenever the screen turns. A placement that is not given leaves the rectangle as it is.
//
// In data: { "type": "OrientationLayout",
//   "landscape": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
//                  "anchoredPosition": [40, 40], "sizeDelta": [500, 700] },
//   "portrait": { ... } }
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {
class VirtualCamera;
}

namespace game {

class OrientationLayout : public eng::Component {
  TYPE_INFO(OrientationLayout, eng::Component)
 public:
  struct Placement {
    bool given = false;
    eng::Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    eng::Vec2 anchoredPosition{0, 0}, sizeDelta{100, 100};
    void Fields(eng::FieldVisitor& v);
  };
  Placement landscape, portrait;

  void Fields(eng::FieldVisitor& v) override;
  void OnEnable() override;
  void LateUpdate() override;

  // The screen is taller than wide.
  static bool IsPortraitScreen();
  // Puts the placement for the current screen on the rectangle now.
  void Apply();

 private:
  int applied_ = -1;  // 0 landscape, 1 portrait, -1 not yet
};

// A virtual camera that sees wider on an upright screen: its field of view (which spans the
// screen's shorter side) is `landscape` on a wide screen and `portrait` on a tall one, so a
// close-up keeps what it frames from side to side when the phone is held upright.
class OrientationFieldOfView : public eng::Component {
  TYPE_INFO(OrientationFieldOfView, eng::Component)
 public:
  float landscape = 55;
  float portrait = 80;

  void Fields(eng::FieldVisitor& v) override { v("landscape", landscape)("portrait", portrait); }
  void OnEnable() override { Apply(); }
  void LateUpdate() override { Apply(); }
  void Apply();
};

}  // namespace game
