#pragma once
// One element laid out two ways: as authored in `landscape` on a screen wider than tall, as in
// `portrait` otherwise (a phone held upright). Each place gives the anchors, pivot, position and
// size of the element's RectTransform; a place that is not given leaves the rectangle as it is.
// `landscapeOnly` and `portraitOnly` are components (typically a horizontal and a vertical layout
// group, or two grids) switched on only in their orientation. The place that fits the screen is
// applied when the element is enabled and whenever the screen turns, before the UI is laid out.
//
// In data: { "type": "OrientationLayout",
//   "landscape": { "anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition":
//     [24, -120], "sizeDelta": [280, -144] },
//   "portrait": { ... }, "landscapeOnly": ["VerticalLayoutGroup"],
//   "portraitOnly": ["HorizontalLayoutGroup"] }
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace game {

struct RectPlace {
  bool given = false;  // read from data
  eng::Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
  eng::Vec2 anchoredPosition{0, 0}, sizeDelta{100, 100};
  void Fields(eng::FieldVisitor& v);
};

class OrientationLayout : public eng::Component {
  TYPE_INFO(OrientationLayout, eng::Component)
 public:
  using Placement = RectPlace;
  RectPlace landscape, portrait;
  // Component type names on this object switched on only in one orientation.
  std::vector<std::string> landscapeOnly, portraitOnly;

  void Fields(eng::FieldVisitor& v) override;
  void OnEnable() override;
  void LateUpdate() override;

  // Applies the place for the screen now.
  void Apply();
  bool IsPortrait() const { return portrait_ == 1; }
  // Whether a screen of this size counts as portrait.
  static bool PortraitScreen(eng::Vec2 screen) { return screen.y > screen.x; }
  // The current screen is taller than wide.
  static bool IsPortraitScreen();

 private:
  int portrait_ = -1;  // last applied: 0 landscape, 1 portrait, -1 not yet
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
