#pragma once
// The feel of a pressed button: it swells (or shrinks) a little while held and settles back when
// let go, with a click when the press ends on it. A press that slides off settles back without
// the click. Works the same for the mouse and a finger.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace eng::ui {
class Button;
}

namespace game {

class ButtonFeedback : public eng::Component {
  TYPE_INFO(ButtonFeedback, eng::Component)
 public:
  bool isAnimated = true;
  bool isScaleBigger = true;
  bool hasClick = true;
  static constexpr float kDuration = 0.1f;

  void Fields(eng::FieldVisitor& v) override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void ScaleTo(float factor);
  eng::Transform* Target() const;
  eng::Vec3 start_{1, 1, 1};
  bool haveStart_ = false;
  bool down_ = false;
  eng::Event<>::Subscription downSub_, upSub_, exitSub_, clickSub_;
};

}  // namespace game
