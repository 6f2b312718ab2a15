/*
 * Draws images and text, either as screen rectangles in pixels or as items in the 3D scene,
 * depending on ctx.root.world. Both Draw methods leave early when nothing would be visible, then
 * work out their box in canvas units and convert it at the end. Images look up textures by name in
 * a shared table, and world images share one unit quad. Text keeps its upper-cased string, fitted
 * size and recent measurements between calls, so unchanged text is not measured again on each
 * draw.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Font.h"
#include "engine/ui/UISystem.h"

namespace eng::ui {
namespace {
struct TexEntry {
  render::TextureId id;
  Vec2 size;
};
// A world's UI textures, the names it already warned about and its world-space quad (a session
// service).
struct UiGraphics {
  // std::less<> lets find take a string_view without building a std::string.
  std::map<std::string, TexEntry, std::less<>> textures;
  std::set<std::string, std::less<>> warned;
  // The mesh id means something only to the renderer that made it, so the two are kept together.
  render::IRenderer* quadOwner = nullptr;
  render::MeshId quad = 0;
};
UiGraphics& G() { return Service<UiGraphics>(); }
std::map<std::string, TexEntry, std::less<>>& Textures() { return G().textures; }
std::set<std::string, std::less<>>& WarnedTextures() { return G().warned; }

render::TextAlign ToTextAlign(Alignment a) {
  float x = AlignX(a);
  return x < 0.25f ? render::TextAlign::Left : (x > 0.75f ? render::TextAlign::Right : render::TextAlign::Center);
}

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

// ---- textures ---------------------------------------------------------------------------------
void UiTextures::Register(std::string_view name, render::TextureId id, Vec2 size) {
  // Registering a known name replaces its id and size.
  Textures()[std::string(name)] = {id, size};
  WarnedTextures().erase(std::string(name));
}

render::TextureId UiTextures::Find(std::string_view name) {
  auto& t = Textures();
  auto it = t.find(name);
  if (it != t.end()) return it->second.id;
  auto& warned = WarnedTextures();
  // Images look their texture up on each draw, so a missing name is logged once and then stays
  // quiet.
  if (warned.find(name) == warned.end()) {
    warned.emplace(name);
    Log::Warning("UI: unknown texture " + std::string(name));
  }
  return 0;
}

// Gives zero for an unknown name, without a warning; Image::Draw then leaves the aspect ratio
// alone.
Vec2 UiTextures::Size(std::string_view name) {
  auto& t = Textures();
  auto it = t.find(name);
  return it == t.end() ? Vec2(0, 0) : it->second.size;
}

// ---- world quad -------------------------------------------------------------------------------
namespace detail {
render::MeshId WorldQuadMesh(render::IRenderer* renderer) {
  if (!renderer) return 0;
  auto& g = G();
  // A different renderer, or an id of 0 from an earlier attempt, leads to a new mesh.
  if (renderer == g.quadOwner && g.quad) return g.quad;
  render::MeshData m;
  // Seen from -Z: x right, y up, counter-clockwise; v = 0 at the top.
  m.vertices = {{{-0.5f, -0.5f, 0}, {0, 0, -1}, {0, 1}},
                {{0.5f, -0.5f, 0}, {0, 0, -1}, {1, 1}},
                {{0.5f, 0.5f, 0}, {0, 0, -1}, {1, 0}},
                {{-0.5f, 0.5f, 0}, {0, 0, -1}, {0, 0}}};
  m.indices = {0, 1, 2, 0, 2, 3};
  g.quadOwner = renderer;
  g.quad = renderer->CreateMesh(m);
  return g.quad;
}

// Only forgets the id and does not destroy the mesh. It matters even though the owner is compared,
// since a new renderer could be created at the old one's address.
void ForgetWorldQuad() {
  G().quadOwner = nullptr;
  G().quad = 0;
}
}  // namespace detail

// ---- graphic ----------------------------------------------------------------------------------
Color Graphic::DrawColor(float alpha) const {
  // Alphas multiply too: a colour alpha of 0.8, a tint of 0.5 and a group alpha of 0.5 give 0.2.
  Color c = Mul(color, tint);
  c.a *= alpha;
  return c;
}

// ---- image ------------------------------------------------------------------------------------
void Image::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("texture", texture)("fillMethod", fillMethod)("fillAmount", fillAmount)("fillOrigin", fillOrigin)(
      "innerRadius", innerRadius)("cornerRadius", cornerRadius)("preserveAspect", preserveAspect);
}

void Image::Draw(const DrawContext& ctx) {
  if (!ctx.renderer) return;
  Color col = DrawColor(ctx.alpha);
  if (col.a <= 0) return;
  Vec2 a = ctx.frame.CanvasMin(), b = ctx.frame.CanvasMax();
  if (b.x - a.x <= 0 || b.y - a.y <= 0) return;
  // An unknown texture also gives 0, so the image is still drawn, in its plain colour.
  render::TextureId tex = texture.empty() ? 0 : UiTextures::Find(texture);
  if (preserveAspect && !texture.empty()) {
    Vec2 ts = UiTextures::Size(texture);
    if (ts.x > 0 && ts.y > 0) {
      Vec2 size = b - a;
      // The smaller ratio makes the whole texture fit. A 64x64 texture in a 200x100 box gives k =
      // 1.5625 and a centred 100x100 area. This comes before the fill, so the fill cuts the fitted
      // area and not the full box.
      float k = std::min(size.x / ts.x, size.y / ts.y);
      Vec2 fit = ts * k;
      Vec2 c = (a + b) * 0.5f;
      a = c - fit * 0.5f;
      b = c + fit * 0.5f;
    }
  }
  float f = math::Clamp01(fillAmount);
  if (fillMethod != FillMethod::None && f <= 0) return;
  Vec4 uv{0, 0, 1, 1};  // u0, v0 (top), u1, v1
  // The box and its texture range are cut together, so a partial fill reveals part of the picture
  // instead of squeezing it. At 0.25 from the right, a 200 wide box keeps its last 50 units and u
  // runs from 0.75 to 1.
  if (fillMethod == FillMethod::Horizontal) {
    float w = b.x - a.x;
    if (fillOrigin == 1) {
      a.x = b.x - w * f;
      uv.x = 1 - f;
    } else {
      b.x = a.x + w * f;
      uv.z = f;
    }
  } else if (fillMethod == FillMethod::Vertical) {
    float h = b.y - a.y;
    if (fillOrigin == 1) {  // from the top
      a.y = b.y - h * f;
      uv.w = f;
    } else {
      // Canvas y points up but v points down, so keeping the lower part of the box means keeping
      // the end of the v range.
      b.y = a.y + h * f;
      uv.y = 1 - f;
    }
  }
  // The smaller axis scale keeps the corner radius in proportion on an unevenly scaled object;
  // fabs allows for mirrored ones.
  float unitScale = std::min(std::fabs(ctx.frame.toCanvas.scale.x), std::fabs(ctx.frame.toCanvas.scale.y));

  if (ctx.root.world) {
    if (fillMethod == FillMethod::Radial360) return;  // flat quads only in the world
    render::MeshId quad = detail::WorldQuadMesh(ctx.renderer);
    if (!quad) return;
    render::DrawItem item;
    item.mesh = quad;
    Vec2 c = (a + b) * 0.5f;
    // Read from right to left: the unit quad is stretched to the box, moved to its centre at the
    // draw depth, then taken into the world.
    item.model = ctx.canvasToWorld * glm::translate(Mat4(1), Vec3(c, ctx.depth)) *
                 glm::scale(Mat4(1), Vec3(b.x - a.x, b.y - a.y, 1));
    item.material.color = col;
    item.material.unlit = true;
    item.material.castShadows = false;
    // A texture may have see-through texels, so a textured quad counts as transparent even at full
    // alpha.
    item.material.transparent = col.a < 1 || tex != 0;
    item.material.texture = tex;
    item.material.uvScale = {uv.z - uv.x, uv.w - uv.y};
    item.material.uvOffset = {uv.x, uv.y};
    ctx.renderer->Submit(item);
    return;
  }

  render::Rect r = detail::CanvasToScreen(ctx.root, a, b);
  if (fillMethod == FillMethod::Radial360) {
    // The ring is the largest circle that fits the rectangle, and innerRadius is a fraction of its
    // radius. Only the colour is passed on, not the texture.
    float outer = std::min(r.w, r.h) * 0.5f;
    ctx.renderer->DrawRadial({r.x + r.w * 0.5f, r.y + r.h * 0.5f}, outer, outer * math::Clamp01(innerRadius), f, col);
    return;
  }
  ctx.renderer->DrawRect(r, col, cornerRadius * unitScale * ctx.root.scale, tex, uv);
}

// ---- text -------------------------------------------------------------------------------------
Text::Text() {
  raycastTarget = false;
  color = Color(0.2f, 0.2f, 0.2f, 1);
}

void Text::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("text", text)("fontSize", fontSize)("alignment", alignment)("bold", bold)("wrap", wrap)("upperCase", upperCase)(
      "autoSize", autoSize)("minFontSize", minFontSize)("maxFontSize", maxFontSize);
}

float Text::ResolvedFontSize(Vec2 box) const {
  if (!autoSize) return fontSize;
  // Limits given the wrong way round collapse to the smaller one: a minimum of 40 with a maximum
  // of 10 makes both ends 10.
  float lo = std::max(0.5f, std::min(minFontSize, maxFontSize));
  float hi = std::max(lo, maxFontSize);
  const std::string& s = DisplayText();
  FitEntry& c = fitted_;
  // The key holds each input of this object that Fit depends on; a new field that affects the fit
  // must be added here and below.
  if (c.box == box && c.min == minFontSize && c.max == maxFontSize && c.wrap == wrap && c.text == s) return c.result;
  // Field by field, so the kept text's storage is reused.
  c.result = Fit(s, box, lo, hi);
  c.text = s;
  c.box = box;
  c.min = minFontSize;
  c.max = maxFontSize;
  c.wrap = wrap;
  return c.result;
}

float Text::Fit(const std::string& s, Vec2 box, float lo, float hi) const {
  auto fits = [&](float size) {
    Vec2 m = Measure(s, size, wrap ? box.x : 0);
    // The small tolerance keeps rounding from rejecting text that fills the box exactly.
    return m.x <= box.x + 1e-3f && m.y <= box.y + 1e-3f;
  };
  if (s.empty() || fits(hi)) return hi;
  // The lower limit holds even if the text overflows the box.
  if (!fits(lo)) return lo;
  // Twelve halvings narrow a range of 10 to 40 to under 0.01. Returning lo gives the side that is
  // known to fit.
  for (int i = 0; i < 12; ++i) {  // lo fits, hi does not
    float mid = (lo + hi) * 0.5f;
    (fits(mid) ? lo : hi) = mid;
  }
  return lo;
}

const std::string& Text::DisplayText() const {
  if (!upperCase) return text;
  // Rebuilt only when the source text differs from the copy it was made from. The returned
  // reference points into this object, so it changes with the text.
  if (upperMade_ && upperOf_ == text) return upper_;
  upperMade_ = true;
  upperOf_ = text;
  std::string& s = upper_;
  s = text;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(s[i]);
    if (ch >= 'a' && ch <= 'z') {
      s[i] = static_cast<char>(ch - 32);
    } else if (ch == 0xC3 && i + 1 < s.size()) {  // Latin-1 letters a-grave .. thorn
      unsigned char n = static_cast<unsigned char>(s[i + 1]);
      // The second byte of these two-byte letters drops by 0x20: C3 A9 (e-acute) becomes C3 89. B7
      // is the division sign, not a letter. The byte count stays the same, so the string can be
      // edited in place.
      if (n >= 0xA0 && n <= 0xBE && n != 0xB7) s[i + 1] = static_cast<char>(n - 0x20);
      ++i;
    }
  }
  return upper_;
}

Vec2 Text::Measure(std::string_view utf8, float size, float boxWidth) {
  if (utf8.empty() || !(size > 0)) return {0, 0};
  if (render::IRenderer* r = UISystem::Renderer()) return r->MeasureText(utf8, size, boxWidth);
  render::Font& f = render::Font::Default();
  if (f.Valid()) return f.Measure(utf8, size, boxWidth);
  // No font at all: a rough estimate keeps layouts usable.
  size_t cps = 0, lines = 1;
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(utf8[i]);
    // UTF-8 continuation bytes are skipped, so this counts code points. Ten of them on one line at
    // size 20 give 110 by 20; boxWidth plays no part in the estimate.
    if ((ch & 0xC0) != 0x80) ++cps;
    if (ch == '\n') ++lines;
  }
  return {0.55f * size * float(cps), size * float(lines)};
}

Vec2 Text::MeasureCached(const std::string& s, float size, float boxWidth) const {
  for (const MeasureEntry& e : measured_)
    if (e.size == size && e.box == boxWidth && e.text == s) return e.result;
  // The four entries are overwritten in turn, whichever was used last. Several are needed because
  // layout and drawing ask for different sizes and widths of the same text.
  MeasureEntry& e = measured_[nextMeasured_];
  nextMeasured_ = (nextMeasured_ + 1) % 4;
  e.result = Measure(s, size, boxWidth);
  e.text = s;  // into the storage the entry already has
  e.size = size;
  e.box = boxWidth;
  return e.result;
}

Vec2 Text::PreferredSize() const {
  const std::string& s = DisplayText();
  Vec2 wide = MeasureCached(s, fontSize, 0);
  if (!wrap) return wide;
  float width = 0;
  if (gameObject()) {
    detail::RootInfo root = detail::FindRoot(gameObject());
    width = detail::FrameOf(gameObject(), root).Size().x;
  }
  // Without a known width, or with room for the longest line, wrapping changes nothing and the
  // second measurement is saved.
  if (width <= 0 || width >= wide.x) return wide;
  // Only the height follows the wrapping. Text 300 wide in a frame of 200 still asks for 300, with
  // the height it has when wrapped at 200.
  return {wide.x, MeasureCached(s, fontSize, width).y};
}

void Text::Draw(const DrawContext& ctx) {
  if (!ctx.renderer || text.empty()) return;
  Color col = DrawColor(ctx.alpha);
  if (col.a <= 0) return;
  const std::string& s = DisplayText();
  Vec2 a = ctx.frame.CanvasMin(), b = ctx.frame.CanvasMax();
  float sx = std::fabs(ctx.frame.toCanvas.scale.x), sy = std::fabs(ctx.frame.toCanvas.scale.y);
  render::TextAlign align = ToTextAlign(alignment);
  float ax = AlignX(alignment), ay = AlignFromTop(alignment);
  // In the object's own units; the frame and canvas scales are applied separately below.
  float units = ResolvedFontSize(ctx.frame.Size());

  if (ctx.root.world) {
    if (!(units > 0) || sx <= 0 || sy <= 0) return;
    float th = MeasureCached(s, units, 0).y * sy;
    float x = a.x + (b.x - a.x) * ax;
    // Gives the middle of the text block. In a box from 0 to 100 with text 20 high, ay = 0 gives
    // 90, 0.5 gives 50 and 1 gives 10. World text is measured and submitted without a wrap width,
    // and the bold and outline passes below are not reached.
    float y = b.y - th * 0.5f - ((b.y - a.y) - th) * ay;
    Mat4 model = ctx.canvasToWorld * glm::translate(Mat4(1), Vec3(x, y, ctx.depth)) * glm::scale(Mat4(1), Vec3(sx, sy, 1));
    ctx.renderer->SubmitWorldText(s, model, units, col, align);
    return;
  }

  render::Rect r = detail::CanvasToScreen(ctx.root, a, b);
  float px = units * sy * ctx.root.scale;
  if (px < 0.5f) return;
  float box = (wrap && r.w > 0) ? r.w : 0;
  Vec2 size = MeasureCached(s, px, box);
  // With a wrap box, x is the box's left edge and the renderer aligns lines inside it. Without
  // one, x is the anchor itself, such as the middle of the rectangle for centred text.
  Vec2 pos{box > 0 ? r.x : r.x + r.w * ax, r.y + (r.h - size.y) * ay};
  auto stroke = [&](Vec2 at, Color c) {
    ctx.renderer->DrawText(s, at, px, c, align, box);
    // Bold is a second copy shifted right by 3% of the size, at least one pixel: 1.2 pixels at
    // size 40.
    if (bold) ctx.renderer->DrawText(s, at + Vec2(std::max(1.f, px * 0.03f), 0), px, c, align, box);
  };
  if (auto* outline = GetComponent<Outline>(); outline && outline->enabled()) {
    Color oc = outline->effectColor;
    // The outline fades with the groups and the tint, but not with the text colour's own alpha.
    oc.a *= ctx.alpha * tint.a;
    Vec2 d = outline->effectDistance * Vec2(sx, sy) * ctx.root.scale;
    if (oc.a > 0)
      for (Vec2 k : {Vec2(1, 1), Vec2(-1, 1), Vec2(1, -1), Vec2(-1, -1)}) stroke(pos + d * k, oc);
  }
  // Drawn last so that it covers the four diagonal outline copies.
  stroke(pos, col);
}

REGISTER_TYPE(Graphic)
REGISTER_COMPONENT(Image)
REGISTER_COMPONENT(Text)
REGISTER_COMPONENT(Outline)

}  // namespace eng::ui
