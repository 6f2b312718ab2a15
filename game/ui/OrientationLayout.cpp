/*
 * Compares the screen's height with its width and applies the matching settings to components on
 * the same object. OrientationLayout remembers the orientation it last applied and works again
 * only on a change or when enabled. OrientationFieldOfView keeps no such state and writes the
 * field of view on every late update.
 */
#include "game/ui/OrientationLayout.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace game {
REGISTER_COMPONENT(OrientationLayout)
REGISTER_COMPONENT(OrientationFieldOfView)

void RectPlace::Fields(eng::FieldVisitor& v) {
  // Set only while reading; Apply leaves the rectangle alone as long as this is false.
  if (v.Reading()) given = true;
  v("anchorMin", anchorMin)("anchorMax", anchorMax)("pivot", pivot)("anchoredPosition", anchoredPosition)(
      "sizeDelta", sizeDelta);
}

void OrientationLayout::Fields(eng::FieldVisitor& v) {
  v("landscape", landscape)("portrait", portrait)("landscapeOnly", landscapeOnly)("portraitOnly", portraitOnly);
}

// A square screen, say 800 by 800, counts as landscape.
bool OrientationLayout::IsPortraitScreen() { return PortraitScreen(eng::ui::UISystem::ScreenSize()); }

void OrientationLayout::OnEnable() {
  portrait_ = -1;
  Apply();
}

void OrientationLayout::LateUpdate() {
  if (int(IsPortraitScreen()) != portrait_) Apply();
}

void OrientationLayout::Apply() {
  const bool p = IsPortraitScreen();
  portrait_ = p ? 1 : 0;
  const RectPlace& place = p ? portrait : landscape;
  if (auto* rt = GetComponent<eng::ui::RectTransform>(); rt && place.given) {
    rt->anchorMin = place.anchorMin;
    rt->anchorMax = place.anchorMax;
    rt->pivot = place.pivot;
    rt->anchoredPosition = place.anchoredPosition;
    rt->sizeDelta = place.sizeDelta;
  }
  auto switchOn = [&](const std::vector<std::string>& types, bool on) {
    for (auto& c : gameObject()->components())
      for (auto& t : types)
        if (c.get() != this && c->TypeName() == t) c->SetEnabled(on);
  };
  // The order matters for a type named in both lists: the second call wins, so it ends up on in
  // portrait and off in landscape.
  switchOn(landscapeOnly, !p);
  switchOn(portraitOnly, p);
}

void OrientationFieldOfView::Apply() {
  if (auto* cam = GetComponent<eng::VirtualCamera>()) cam->fieldOfView = OrientationLayout::IsPortraitScreen() ? portrait : landscape;
}

}  // namespace game
