#pragma once
// What a widget tree draws: images (coloured or textured rectangles, fills, rings) and text.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"

namespace eng::ui {

// Textures the UI can name in data ("texture": "icon"). The platform registers them once loaded;
// the names belong to the session (a new world starts with none).
class UiTextures {
 public:
  // size: the image's pixel size (for preserveAspect); {0, 0} when unknown.
  static void Register(std::string_view name, render::TextureId id, Vec2 size = {0, 0});
  // 0 when the name is unknown (logged once per name).
  static render::TextureId Find(std::string_view name);
  static Vec2 Size(std::string_view name);
};

namespace detail {
// A unit quad in the XY plane facing -Z, made once per installed renderer (world canvases).
render::MeshId WorldQuadMesh(render::IRenderer* renderer);
// The next WorldQuadMesh call makes a new quad (the renderer changed).
void ForgetWorldQuad();
}  // namespace detail

struct DrawContext {
  render::IRenderer* renderer = nullptr;
  detail::RootInfo root;
  UiFrame frame;        // the graphic's frame
  float alpha = 1;      // canvas group alpha
  // World canvases: canvas units to world, and a small step towards the viewer per graphic.
  Mat4 canvasToWorld{1};
  float depth = 0;
};

class Graphic : public Component {
  TYPE_INFO(Graphic, Component)
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;
  // Multiplied with color when drawn; driven by buttons and fields (colour tints), not data.
  Color tint{1, 1, 1, 1};

  void Fields(FieldVisitor& v) override { v("color", color)("raycastTarget", raycastTarget); }
  virtual void Draw(const DrawContext&) {}
  Color DrawColor(float alpha) const;
  RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
};

// Fills: Horizontal (fillOrigin 0 = from the left, 1 = from the right), Vertical (0 = from the
// bottom, 1 = from the top), Radial360 (a disc, or a ring with innerRadius > 0 as a fraction of
// the outer radius, filled clockwise from 12 o'clock; the outer radius is half the smaller side).
// cornerRadius is in canvas units. preserveAspect fits a texture of known size inside the rect.
class Image : public Graphic {
  TYPE_INFO(Image, Graphic)
 public:
  std::string texture;  // a UiTextures name; empty = plain colour
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;
  int fillOrigin = 0;
  float innerRadius = 0;
  float cornerRadius = 0;
  bool preserveAspect = false;

  void Fields(FieldVisitor& v) override;
  void Draw(const DrawContext& ctx) override;
};

// text is UTF-8; fontSize is the line height in canvas units (so it scales with the canvas).
// wrap breaks lines at spaces to fit the width; without it lines run past the rect.
// bold is drawn as a double stroke; upperCase shows ASCII letters (and Latin-1 letters) in
// capitals. autoSize picks the largest size in [minFontSize, maxFontSize] at which the text fits
// its rectangle (wrapping as set), for long names and numbers in small labels.
// In data: { "type": "Text", "text": "OK", "fontSize": 40, "color": "#ffffff",
//   "alignment": "MiddleCenter", "autoSize": true, "minFontSize": 18, "maxFontSize": 40 }.
class Text : public Graphic {
  TYPE_INFO(Text, Graphic)
 public:
  Text();
  std::string text;
  float fontSize = 36;
  Alignment alignment = Alignment::UpperLeft;
  bool bold = false;
  bool wrap = true;
  bool upperCase = false;
  bool autoSize = false;
  float minFontSize = 10;
  float maxFontSize = 72;

  void Fields(FieldVisitor& v) override;
  void Draw(const DrawContext& ctx) override;
  // The text as shown (upperCase applied; valid until the text or upperCase changes).
  const std::string& DisplayText() const;
  // The size it is drawn at, canvas units: fontSize, or with autoSize the fitted size for a
  // rectangle of `box` canvas units.
  float ResolvedFontSize(Vec2 box) const;
  // Size of the text block in canvas units at fontSize; with wrap, for the current width.
  Vec2 PreferredSize() const;
  // Measures with the installed renderer (or the game font without one).
  static Vec2 Measure(std::string_view utf8, float size, float boxWidth = 0);

 private:
  // Layout asks the same questions many times a frame and every frame: remember the answers.
  Vec2 MeasureCached(const std::string& s, float size, float boxWidth) const;
  float Fit(const std::string& s, Vec2 box, float lo, float hi) const;
  struct MeasureEntry {
    std::string text;
    float size = -1, box = -1;
    Vec2 result{0, 0};
  };
  mutable MeasureEntry measured_[4];
  mutable int nextMeasured_ = 0;
  struct FitEntry {
    std::string text;
    Vec2 box{-1, -1};
    float min = -1, max = -1;
    bool wrap = false;
    float result = 0;
  };
  mutable FitEntry fitted_;
  // The capitals shown for upperCase, and the text they were made from.
  mutable std::string upper_, upperOf_;
  mutable bool upperMade_ = false;
};

// Draws the Text on its object four more times behind it, shifted by effectDistance (canvas
// units) in effectColor: a readable edge over busy backgrounds. Screen canvases only.
class Outline : public Component {
  TYPE_INFO(Outline, Component)
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vec2 effectDistance{1, 1};
  void Fields(FieldVisitor& v) override { v("effectColor", effectColor)("effectDistance", effectDistance); }
};

}  // namespace eng::ui
