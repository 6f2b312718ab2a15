#pragma once
// Screen, canvas and world positions. Screen positions are pixels with a top-left origin, as the
// pointer and the renderer give them; canvas positions are canvas units from the canvas's centre
// with y up, as a widget's anchoredPosition under a centred anchor reads them.
#include "engine/core/Math.h"

namespace eng {
class Camera;
namespace ui {
class Canvas;
}
}  // namespace eng

namespace game {

// Where a world point appears on `canvas` as seen by `camera`: its viewport point (0..1 from
// the bottom-left) scaled to the canvas size, less half the size. (0, 0) without a camera or a
// canvas.
eng::Vec2 CalculateRectPositionByWorldPosition(const eng::Camera* camera, const eng::ui::Canvas* canvas,
                                               eng::Vec3 worldPos);
// The same from a screen position.
eng::Vec2 CalculateRectPositionByScreenPosition(const eng::ui::Canvas* canvas, eng::Vec2 screenPos);
// For a canvas drawn in camera space the same as above; any other kind logs the error
// "RenderMode should be ScreenSpaceCamera. Other render modes not supported yet!" and gives
// (0, 0).
eng::Vec2 ScreenToCanvasPosition(const eng::ui::Canvas* canvas, eng::Vec2 screenPos);
// The middle of the screen in pixels, z 0.
eng::Vec3 CenterOfScreen();

}  // namespace game
