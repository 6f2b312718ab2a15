#pragma once
// Clipping: everything below a Mask or a RectMask2D is drawn only inside its rectangle, and the
// pointer only hits it there. Mask can hide its own graphic (showMaskGraphic false).
#include "engine/core/GameObject.h"

namespace eng::ui {

class RectMask2D : public Component {
  TYPE_INFO(RectMask2D, Component)
};

class Mask : public Component {
  TYPE_INFO(Mask, Component)
 public:
  bool showMaskGraphic = true;
  void Fields(FieldVisitor& v) override { v("showMaskGraphic", showMaskGraphic); }
};

}  // namespace eng::ui
