#pragma once
// The root of a widget tree, and groups that fade or disable parts of it.
//
// Screen canvases (ScreenSpaceOverlay and ScreenSpaceCamera draw the same; game code may read the
// mode) cover the whole screen and draw in sortingOrder (equal orders: hierarchy order); higher
// orders are drawn later, on top, and get the pointer first. With ScaleWithScreenSize one canvas
// unit is ScaleFactor() pixels, blended between width and height ratios to the reference
// resolution by matchWidthOrHeight (0 = width, 1 = height) in log space, so a layout authored at
// 1920x1080 keeps its proportions on any window.
//
// A WorldSpace canvas lives in the 3D scene: its RectTransform's sizeDelta and pivot give its
// rectangle in the object's local XY plane (one canvas unit = one local unit; scale the object,
// e.g. 0.01, to size it). Its Text children become world text at their place (read from the -Z
// side); its Image children become flat unlit quads (no radial fill there). World canvases are
// not hit by the pointer.
//
// A canvas under another canvas is part of that canvas (its own settings are ignored).
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiTypes.h"

namespace eng::ui {

class Canvas : public Component {
  TYPE_INFO(Canvas, Component)
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 0.5f;
  float constantScaleFactor = 1;  // ConstantPixelSize: pixels per canvas unit

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  bool IsWorldSpace() const { return renderMode == RenderMode::WorldSpace; }
  // Pixels per canvas unit for the current screen size (1 for world canvases).
  float ScaleFactor() const;
  // Screen canvases: {0, 0, screen width, screen height} in pixels. World canvases: the
  // rectangle in local units relative to the object's origin (x, y = bottom-left corner, y up).
  render::Rect CanvasRect() const;
  // Size in canvas units.
  Vec2 CanvasSize() const;
  // No canvas above this one.
  bool IsRootCanvas() const;

  // Active and enabled root canvases of a world, in drawing order (bottom first), into out
  // (cleared first; its storage is reused, so a caller that keeps the vector allocates nothing).
  static void RootCanvases(const World& world, std::vector<Canvas*>& out);
  // Pixels per unit for a screen size and these scaler settings.
  static float ComputeScale(Vec2 screen, ScaleMode mode, Vec2 reference, float match, float constant);
};

// Multiplies its alpha into everything below it (nested groups multiply). interactable false
// makes buttons, sliders and input fields below it unresponsive; blocksRaycasts false lets the
// pointer pass through everything below it.
class CanvasGroup : public Component {
  TYPE_INFO(CanvasGroup, Component)
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  void Fields(FieldVisitor& v) override {
    v("alpha", alpha)("interactable", interactable)("blocksRaycasts", blocksRaycasts)("ignoreParentGroups",
                                                                                         ignoreParentGroups);
  }
  // Alpha of a group chain from an object upwards (1 without groups).
  static float AlphaOf(const GameObject* go);
  // Interactable through every group from an object upwards.
  static bool InteractableAt(const GameObject* go);
};

}  // namespace eng::ui
