/*
 * Turns world and screen points into canvas positions measured from the centre. Both routes first
 * make a viewport point (0..1, y up), then share one scaling step, so they agree on origin and
 * direction.
 */
#include "game/core/ConversionExtensions.h"

#include "engine/core/Log.h"
#include "engine/render/scene/SceneRender.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

namespace game {

namespace {
// A viewport point (0..1, bottom-left origin) on the canvas, from its centre.
eng::Vec2 OnCanvas(const eng::ui::Canvas& canvas, eng::Vec2 viewport) {
  const eng::Vec2 size = canvas.CanvasSize();
  // On an 800 x 600 canvas, viewport (0.25, 0.75) gives (200, 450) - (400, 300) = (-200, 150).
  return viewport * size - size * 0.5f;
}
eng::Vec2 ScreenToViewport(eng::Vec2 screenPos) {
  const eng::Vec2 screen = eng::ui::UISystem::ScreenSize();
  // Without a screen size the division is impossible; the viewport middle makes the result the
  // canvas centre, (0, 0).
  if (screen.x <= 0 || screen.y <= 0) return {0.5f, 0.5f};
  // Screen y grows downward and viewport y upward, hence the flip: y 270 of 1080 becomes 0.75.
  return {screenPos.x / screen.x, 1.f - screenPos.y / screen.y};
}
}  // namespace

eng::Vec2 CalculateRectPositionByWorldPosition(const eng::Camera* camera, const eng::ui::Canvas* canvas,
                                               eng::Vec3 worldPos) {
  if (!camera || !canvas) return {0, 0};
  const eng::Vec3 v = camera->WorldToViewportPoint(worldPos, eng::ui::UISystem::ScreenSize());
  return OnCanvas(*canvas, {v.x, v.y});
}

eng::Vec2 CalculateRectPositionByScreenPosition(const eng::ui::Canvas* canvas, eng::Vec2 screenPos) {
  if (!canvas) return {0, 0};
  return OnCanvas(*canvas, ScreenToViewport(screenPos));
}

eng::Vec2 ScreenToCanvasPosition(const eng::ui::Canvas* canvas, eng::Vec2 screenPos) {
  // A null canvas takes this path too, and logs the same render mode message.
  if (!canvas || canvas->renderMode != eng::ui::RenderMode::ScreenSpaceCamera) {
    eng::Log::Error("RenderMode should be ScreenSpaceCamera. Other render modes not supported yet!");
    return {0, 0};
  }
  return CalculateRectPositionByScreenPosition(canvas, screenPos);
}

eng::Vec3 CenterOfScreen() {
  const eng::Vec2 screen = eng::ui::UISystem::ScreenSize();
  return {screen.x / 2, screen.y / 2, 0};
}

}  // namespace game
