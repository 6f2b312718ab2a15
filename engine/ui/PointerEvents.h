#pragma once
// Pointer events for widgets and game components. A component that also derives from
// IPointerHandler receives the pointers that hit its object (or a descendant of it that has no
// handler of its own) while it is active and enabled.
#include <cstdint>

#include "engine/core/Math.h"

namespace eng::ui {

// Pointer ids: the mouse is input::kMouseFingerId (-1), fingers keep their ids, synthetic presses
// (UISystem::PressByPath) use ids below kSyntheticPointerBase.
constexpr int64_t kSyntheticPointerBase = -1000;

struct PointerEventData {
  int64_t pointerId = 0;
  Vec2 position{0, 0};       // screen pixels, top-left origin
  Vec2 pressPosition{0, 0};  // where the pointer went down
  Vec2 delta{0, 0};          // movement since the last event of this pointer, pixels
  bool isMouse = false;
  bool isSynthetic = false;  // a press made by UISystem::PressByPath
};

class IPointerHandler {
 public:
  virtual ~IPointerHandler() = default;
  virtual void OnPointerEnter(const PointerEventData&) {}
  virtual void OnPointerExit(const PointerEventData&) {}
  virtual void OnPointerDown(const PointerEventData&) {}
  // The pointer that went down on this object was released (anywhere), or its press was taken
  // over by a drag of an enclosing scroll view.
  virtual void OnPointerUp(const PointerEventData&) {}
  // Down and up on this same object.
  virtual void OnPointerClick(const PointerEventData&) {}
  // Drags go to the nearest object (from the hit upwards) whose handler WantsDrag(). When that is
  // also the pressed object they start with the first movement; otherwise after a small
  // threshold, and the pressed object gets OnPointerUp and no click.
  virtual bool WantsDrag() const { return false; }
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
  // Mouse wheel over the object (amount > 0: away from the user). Return true when used; else the
  // wheel goes on to the next handler above.
  virtual bool OnScroll(const PointerEventData&, float /*amount*/) { return false; }
  // True: the handler's own rectangle is a raycast target even without a graphic (an invisible
  // touch area). False: only its graphics are hit.
  virtual bool RaycastByRect() const { return true; }
};

}  // namespace eng::ui
