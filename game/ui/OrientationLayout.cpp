#include "game/ui/OrientationLayout.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace game {
REGISTER_COMPONENT(OrientationLayout)
REGISTER_COMPONENT(OrientationFieldOfView)

void OrientationLayout::Placement::Fields(eng::FieldVisitor& v) {
  if (v.Reading()) given = true;
  v("anchorMin", anchorMin)("anchorMax", anchorMax)("pivot", pivot)("anchoredPosition", anchoredPosition)(
      "sizeDelta", sizeDelta);
}

void OrientationLayout::Fields(eng::FieldVisitor& v) { v("landscape", landscape)("portrait", portrait); }

bool OrientationLayout::IsPortraitScreen() {
  const eng::Vec2 s = eng::ui::UISystem::ScreenSize();
  return s.y > s.x;
}

void OrientationLayout::OnEnable() {
  applied_ = -1;
  Apply();
}

void OrientationLayout::LateUpdate() {
  if (applied_ != int(IsPortraitScreen())) Apply();
}

void OrientationLayout::Apply() {
  const bool upright = IsPortraitScreen();
  applied_ = int(upright);
  const Placement& p = upright ? portrait : landscape;
  auto* rt = GetComponent<eng::ui::RectTransform>();
  if (!rt || !p.given) return;
  rt->anchorMin = p.anchorMin;
  rt->anchorMax = p.anchorMax;
  rt->pivot = p.pivot;
  rt->anchoredPosition = p.anchoredPosition;
  rt->sizeDelta = p.sizeDelta;
}

void OrientationFieldOfView::Apply() {
  if (auto* cam = GetComponent<eng::VirtualCamera>()) cam->fieldOfView = OrientationLayout::IsPortraitScreen() ? portrait : landscape;
}

}  // namespace game
