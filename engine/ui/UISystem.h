#pragma once
// The UI's hooks into the frame and the questions the game asks it.
//
// Install(world, renderer, input) adds two systems:
//   Phase::EarlyUpdate  pointer routing: the mouse (while the cursor is not locked) and every
//                       finger, the mouse wheel, typing into the focused input field, and
//                       widget presses queued on the input state (input scripts);
//   Phase::Render       layout of every active canvas, then drawing: screen canvases in
//                       sortingOrder as 2D overlay, world canvases as world text and quads.
//                       It runs late in the phase (order kRenderOrder) so the renderer's frame
//                       has begun.
// A pointer hits the topmost raycast target under it: canvases by sortingOrder (then hierarchy
// order), inside a canvas the last drawn wins. Raycast targets are graphics with raycastTarget
// and pointer handlers (see PointerEvents.h); inactive objects, disabled components, masked-out
// areas and CanvasGroups with blocksRaycasts false do not count. Events go to the nearest object
// from the hit upwards that has a pointer handler.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace eng::input {
class InputState;
}

namespace eng::ui {

class InputField;

class UISystem {
 public:
  static constexpr int kRenderOrder = 1000;

  // The UI state belongs to its world (a session service) and goes with it; installing again
  // replaces that world's hooks. Uninstall() unhooks the running world's.
  static void Install(World& world, render::IRenderer* renderer, input::InputState* input);
  static void Uninstall();
  static bool Installed();
  static render::IRenderer* Renderer();
  static input::InputState* Input();

  // Pixels. Until set, the input state's screen size (or 1920x1080 without input).
  static void SetScreenSize(int width, int height);
  static Vec2 ScreenSize();

  // Something the pointer would hit at this screen point.
  static bool IsPointerOverUI(Vec2 screenPos);
  // The free mouse or any finger is over something the pointer would hit.
  static bool IsPointerOverAnyUI();
  // The object hit at a screen point (the raycast target itself), or null.
  static GameObject* Raycast(Vec2 screenPos);

  // Presses the object at a world path ("HUD/Menu/OkButton") the way a player would: a
  // pointer down and up at the centre of its rectangle, through the same hit test, so a panel
  // covering it takes the press instead. True when the press reached an active, interactable
  // pointer handler on that object. Failures are logged as warnings.
  static bool PressByPath(std::string_view path);

  // A control a press would reach now: its path (what PressByPath and an input script's
  // "press" take), the text it shows (its own or its first label's, empty if none) and its
  // screen rectangle in pixels (x, y top-left, w, h).
  struct PressableWidget {
    std::string path;
    std::string text;
    render::Rect rect;
  };
  // Every button, toggle, slider and input field that is active, visible (its groups' alpha
  // above zero), interactable, on a screen canvas, named by a path that finds it, and not
  // covered at its centre: the controls a person could press now. Canvases in drawing order,
  // then hierarchy order.
  static std::vector<PressableWidget> PressableWidgets();

  // An input field has focus (the game should not read movement keys).
  static bool IsTyping();
  static InputField* FocusedField();
  // Focus moves to this field (null: no field); the previous one ends its edit.
  static void SetFocus(InputField* field);

  // What the two systems do (tests and tools may call them directly).
  static void RouteInput();
  static void LayoutAndDraw();
  static void RebuildLayouts();

  // Movement in pixels before a press turns into a drag of an enclosing scroll view.
  static float DragThreshold();
};

}  // namespace eng::ui
