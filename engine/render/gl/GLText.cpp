// Text and the 2D overlay: glyphs baked as signed distance fields into one atlas on first use,
// world text as quads sorted with the transparent items, and the overlay's rectangles, images,
// radial fills and glyphs batched in call order (a batch per texture and clip box).
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/gl/GLRendererImpl.h"

namespace eng::render::gl {

// Turns text and 2D shapes into textured quads and draws the overlay. Font lays text out, GetGlyph
// bakes a glyph at one fixed size on first use and caches the outcome, and the text methods scale
// that entry to the size asked for. World text is gathered with a depth for sorting, while
// rectangles, radial fills and screen text go through PushOverlayQuad into batches. A clip box
// affects just the quads pushed while it is on top of the stack. OverlayPass uploads the vertices
// in one go and draws the batches in call order, so later ones cover earlier ones.
const Glyph& GLRenderer::GetGlyph(int glyph) {
  auto it = glyphs_.find(glyph);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  const Font& font = Font::Default();
  if (font.Valid()) {
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // The outline has the value 128 and the field drops by kSdfUnit = 128 / 5 = 25.6 per pixel
    // outward, so it reaches 0 right at the edge of the 5 pixel padding.
    unsigned char* sdf = stbtt_GetGlyphSDF(font.Info(), font.UnitScale() * kGlyphBase, glyph, kGlyphPad, 128,
                                           kSdfUnit, &w, &h, &xoff, &yoff);
    if (!sdf || w <= 0 || h <= 0) {
      // The zero width left in g is what callers test to skip it, and caching it saves baking it
      // again.
      g.ok = true;  // nothing to draw (a space)
    } else {
      // Glyphs fill rows from left to right, one texel apart so filtering does not pick up a
      // neighbour. At x = 1000 a glyph 30 wide would need 1031 of 1024, so a new row starts below
      // the tallest glyph of this one.
      if (atlasX_ + w + 1 > kAtlasSize) {
        atlasX_ = 1;
        atlasY_ += atlasRowH_ + 1;
        atlasRowH_ = 0;
      }
      // A glyph that does not fit is cached with ok false, so it is skipped from then on without
      // another try.
      if (atlasY_ + h + 1 > kAtlasSize) {
        if (!atlasFullWarned_) Log::Warning("Renderer: glyph atlas full; some characters will not draw");
        atlasFullWarned_ = true;
      } else {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, atlasTex_);
        // The field has one byte per pixel and no row padding; the default alignment of 4 would
        // skew glyphs whose width is not a multiple of 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, atlasX_, atlasY_, w, h, GL_RED, GL_UNSIGNED_BYTE, sdf);
        glActiveTexture(GL_TEXTURE0);
        g.ok = true;
        // The bitmap's first row is its top, so v0 is the glyph's upper edge and v1 its lower one.
        g.u0 = float(atlasX_) / kAtlasSize;
        g.v0 = float(atlasY_) / kAtlasSize;
        g.u1 = float(atlasX_ + w) / kAtlasSize;
        g.v1 = float(atlasY_ + h) / kAtlasSize;
        g.x0 = float(xoff);
        g.y0 = float(yoff);
        g.w = float(w);
        g.h = float(h);
        atlasX_ += w + 1;
        atlasRowH_ = std::max(atlasRowH_, h);
      }
    }
    if (sdf) stbtt_FreeSDF(sdf, nullptr);
  }
  // References into an unordered_map survive later insertions, so the result stays valid while
  // more glyphs are baked.
  return glyphs_.emplace(glyph, g).first->second;
}

void GLRenderer::SubmitWorldText(std::string_view utf8, const Mat4& model, float height, Color color,
                                 TextAlign align) {
  const Font& font = Font::Default();
  if (!font.Valid() || utf8.empty() || height <= 0 || color.a <= 0) return;
  // layout_ is shared with DrawText to reuse its memory, so its contents last until the next text
  // is laid out.
  font.Layout(utf8, height, align, 0, layout_);
  const TextLayout& layout = layout_;
  const float k = height / kGlyphBase;
  const float halfH = layout.size.y * 0.5f;
  const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
  const Vec4 c = color.v4();
  WorldText wt;
  wt.first = worldTextVerts_.size();
  for (const PlacedGlyph& pg : layout.glyphs) {
    const Glyph& g = GetGlyph(pg.glyph);
    if (!g.ok || g.w <= 0) continue;
    const float x0 = pg.x + g.x0 * k, x1 = x0 + g.w * k;
    // Layout runs down from the top, while the model's y runs up with the text centred on 0. For
    // size.y 1, baseline 0.8, y0 -30, h 30 and k 0.025, yTop is 0.5 - (0.8 - 0.75) = 0.45 and yBot
    // is -0.3.
    const float yTop = halfH - (pg.baseline + g.y0 * k), yBot = yTop - g.h * k;
    auto world = [&](float x, float y) { return Vec3(model * Vec4(x, y, 0, 1)); };
    TextVertex bl{world(x0, yBot), {g.u0, g.v1}, c}, br{world(x1, yBot), {g.u1, g.v1}, c};
    TextVertex tr{world(x1, yTop), {g.u1, g.v0}, c}, tl{world(x0, yTop), {g.u0, g.v0}, c};
    // A mirrored model reverses the winding. Swapping these two corners turns both triangles back,
    // and as each corner keeps its position and uv the picture is unchanged.
    if (mirrored) std::swap(br, tl);
    for (const TextVertex& v : {bl, br, tr, bl, tr, tl}) worldTextVerts_.push_back(v);
  }
  wt.count = worldTextVerts_.size() - wt.first;
  // Text made of nothing but spaces or missing glyphs added no vertices, so no entry is made for
  // it.
  if (wt.count == 0) return;
  const Vec3 origin(model[3]);
  // The whole text is sorted by one depth, that of the model's origin along the camera's forward
  // (+z).
  wt.depth = glm::dot(origin - camera_.position, glm::normalize(camera_.rotation) * Vec3(0, 0, 1));
  worldTexts_.push_back(wt);
}

// The callers set shape.w to the kind of quad: 0 for a rectangle, 1 for a glyph, 2 for a radial
// fill. The other three parts depend on that kind.
void GLRenderer::PushOverlayQuad(float x0, float y0, float x1, float y1, Vec2 uv0, Vec2 uv1, Color c,
                                 Vec2 local0, Vec2 local1, Vec4 shape, GLuint tex) {
  const bool clip = !clipStack_.empty();
  const ScissorBox box = clip ? clipStack_.back() : ScissorBox{};
  if (clip && (box.w <= 0 || box.h <= 0)) return;  // fully clipped
  // Just the last batch may be extended, since joining an earlier one would change what covers
  // what. A plain rectangle, a text and another plain rectangle make three batches.
  if (overlayBatches_.empty() || overlayBatches_.back().tex != tex || overlayBatches_.back().clip != clip ||
      !(overlayBatches_.back().box == box)) {
    overlayBatches_.push_back({tex, clip, box, GLint(overlayVerts_.size()), 0});
  }
  // Clamping first keeps values above 1 from wrapping round in the byte; 0.5 becomes 128.
  auto b8 = [](float v) { return uint8_t(std::lround(math::Clamp01(v) * 255.f)); };
  OverlayVertex v{};
  v.color[0] = b8(c.r);
  v.color[1] = b8(c.g);
  v.color[2] = b8(c.b);
  v.color[3] = b8(c.a);
  v.shape = shape;
  auto corner = [&](float x, float y, float u, float vv, float lx, float ly) {
    OverlayVertex o = v;
    o.pos = {x, y};
    o.uv = {u, vv};
    o.local = {lx, ly};
    return o;
  };
  OverlayVertex a = corner(x0, y0, uv0.x, uv0.y, local0.x, local0.y);
  OverlayVertex b = corner(x1, y0, uv1.x, uv0.y, local1.x, local0.y);
  OverlayVertex cc = corner(x1, y1, uv1.x, uv1.y, local1.x, local1.y);
  OverlayVertex d = corner(x0, y1, uv0.x, uv1.y, local0.x, local1.y);
  for (const OverlayVertex& o : {a, b, cc, a, cc, d}) overlayVerts_.push_back(o);
  overlayBatches_.back().count += 6;
}

void GLRenderer::DrawRect(const Rect& r, Color color, float cornerRadius, TextureId tex, Vec4 uv) {
  if (r.w <= 0 || r.h <= 0 || color.a <= 0) return;
  const float hw = r.w * 0.5f, hh = r.h * 0.5f;
  // A radius of 30 on a 100 by 20 rectangle is cut to 10, which rounds the short ends fully.
  const float radius = math::Clamp(cornerRadius, 0.f, std::min(hw, hh));
  // One pixel of margin for the anti-aliased edge; uv extended to match.
  const float m = 1.f;
  // This is the uv step per pixel, so the margin does not stretch the image: 50 pixels across 0 to
  // 1 give 0.02, and the quad spans -0.02 to 1.02.
  const float du = (uv.z - uv.x) / r.w, dv = (uv.w - uv.y) / r.h;
  PushOverlayQuad(r.x - m, r.y - m, r.x + r.w + m, r.y + r.h + m, {uv.x - du * m, uv.y - dv * m},
                  {uv.z + du * m, uv.w + dv * m}, color, {-hw - m, -hh - m}, {hw + m, hh + m},
                  {hw, hh, radius, 0}, TextureName(tex));
}

void GLRenderer::DrawRadial(Vec2 center, float outerRadius, float innerRadius, float fill01, Color color) {
  if (outerRadius <= 0 || fill01 <= 0 || color.a <= 0) return;
  // One extra pixel all round leaves room for the soft edge; shape keeps the true radius.
  const float o = outerRadius + 1;
  PushOverlayQuad(center.x - o, center.y - o, center.x + o, center.y + o, {0, 0}, {0, 0}, color, {-o, -o},
                  {o, o}, {outerRadius, std::max(0.f, innerRadius), math::Clamp01(fill01), 2}, whiteTex_);
}

void GLRenderer::DrawText(std::string_view utf8, Vec2 topLeft, float pixelSize, Color color, TextAlign align,
                          float boxWidth) {
  const Font& font = Font::Default();
  if (!font.Valid() || utf8.empty() || pixelSize <= 0 || color.a <= 0) return;
  font.Layout(utf8, pixelSize, align, boxWidth, layout_);
  const TextLayout& layout = layout_;
  const float k = pixelSize / kGlyphBase;
  // The origin and each baseline are rounded to whole pixels so a line of text sits evenly, while
  // pg.x keeps its fraction and with it the glyph spacing.
  const Vec2 origin(std::round(topLeft.x), std::round(topLeft.y));
  for (const PlacedGlyph& pg : layout.glyphs) {
    const Glyph& g = GetGlyph(pg.glyph);
    if (!g.ok || g.w <= 0) continue;
    const float x0 = origin.x + pg.x + g.x0 * k, y0 = origin.y + std::round(pg.baseline) + g.y0 * k;
    PushOverlayQuad(x0, y0, x0 + g.w * k, y0 + g.h * k, {g.u0, g.v0}, {g.u1, g.v1}, color, {0, 0}, {0, 0},
                    {k, 0, 0, 1}, atlasTex_);
  }
}

Vec2 GLRenderer::MeasureText(std::string_view utf8, float pixelSize, float boxWidth) {
  return Font::Default().Measure(utf8, pixelSize, boxWidth);
}

void GLRenderer::PushClip(const Rect& r) {
  // Scissor boxes are in GL pixels (origin bottom-left).
  int x0 = int(std::floor(r.x)), x1 = int(std::ceil(r.x + std::max(0.f, r.w)));
  // Edges round outward, so partly covered pixels stay inside. With height_ 720, y = 10.2 and h =
  // 20 cover rows 10 to 31, which gives a box at y = 689, 21 high.
  int yTop = int(std::floor(r.y)), yBot = int(std::ceil(r.y + std::max(0.f, r.h)));
  ScissorBox b{x0, height_ - yBot, x1 - x0, yBot - yTop};
  if (!clipStack_.empty()) {
    const ScissorBox& p = clipStack_.back();
    int nx0 = std::max(b.x, p.x), ny0 = std::max(b.y, p.y);
    int nx1 = std::min(b.x + b.w, p.x + p.w), ny1 = std::min(b.y + b.h, p.y + p.h);
    // Boxes that do not overlap give a size of 0, not a negative one, which glScissor rejects. The
    // empty box is still pushed so that each PopClip matches its PushClip.
    b = {nx0, ny0, std::max(0, nx1 - nx0), std::max(0, ny1 - ny0)};
  }
  clipStack_.push_back(b);
}

void GLRenderer::PopClip() {
  if (clipStack_.empty()) {
    Log::Warning("Renderer: PopClip without PushClip");
    return;
  }
  clipStack_.pop_back();
}

void GLRenderer::OverlayPass() {
  if (overlayBatches_.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Colour blends by source alpha, while the target's own alpha is left as it was.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glUseProgram(overlay_.id);
  glUniform2f(overlay_.screen, float(width_), float(height_));
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, atlasTex_);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(overlayVao_);
  glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
  // Replacing the whole buffer lets the driver hand out new storage instead of waiting for draws
  // that still read the old one.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(overlayVerts_.size() * sizeof(OverlayVertex)), overlayVerts_.data(),
               GL_STREAM_DRAW);
  // No texture object is named 0, so the first batch binds its own whatever unit 0 held before.
  GLuint bound = 0;
  for (const OverlayBatch& b : overlayBatches_) {
    if (b.count == 0) continue;
    if (b.clip) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(b.box.x, b.box.y, b.box.w, b.box.h);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    if (b.tex != bound) {
      glBindTexture(GL_TEXTURE_2D, b.tex);
      bound = b.tex;
    }
    glDrawArrays(GL_TRIANGLES, b.first, b.count);
    ++stats_.drawCalls;
    stats_.triangles += b.count / 3;
  }
  // A scissor left on would also cut later clears and draws down to the last clip box.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace eng::render::gl
