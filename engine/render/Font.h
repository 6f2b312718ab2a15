#pragma once
// The game's font: a TrueType file (DejaVu Sans found through fontconfig) read with
// stb_truetype. Metrics and layout only; the GL renderer bakes the glyphs it draws.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

struct stbtt_fontinfo;

namespace eng::render {

// Next code point of a UTF-8 string starting at i (advanced past it); malformed bytes give
// U+FFFD and advance by one.
uint32_t DecodeUtf8(std::string_view s, size_t& i);

struct PlacedGlyph {
  uint32_t codepoint;
  int glyph;       // index in the font
  float x;         // pen position, pixels from the block's alignment origin
  float baseline;  // pixels from the block's top
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  Vec2 size{0, 0};      // width of the widest line, lines * pixelSize
  float minX = 0;       // left edge of the block relative to the alignment origin
  int lines = 0;
};

class Font {
 public:
  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The game's regular font, loaded on first use and shared; check Valid().
  static Font& Default();
  // Path of a font file for a fontconfig pattern such as "DejaVu Sans" or "DejaVu Sans:bold",
  // falling back to the Debian DejaVu path; empty when none exists.
  static std::string FindFontFile(const std::string& pattern, const std::string& fallback);

  bool Load(const std::string& path);
  bool Valid() const { return info_ != nullptr; }
  const std::string& Path() const { return path_; }

  // Scale from font units to pixels for a line height of 1 pixel.
  float UnitScale() const { return unitScale_; }
  float Ascent() const { return ascent_ * unitScale_; }    // per pixel of line height
  float Descent() const { return descent_ * unitScale_; }  // negative
  int GlyphIndex(uint32_t codepoint) const;
  bool HasGlyph(uint32_t codepoint) const;
  float Advance(int glyph) const;                 // per pixel of line height
  float Kerning(int glyphA, int glyphB) const;    // per pixel of line height
  const stbtt_fontinfo* Info() const { return info_; }

  // Lays out text as IRenderer::DrawText does: '\n' breaks lines; boxWidth > 0 wraps at
  // spaces (or inside a word longer than the box) and aligns inside [0, boxWidth]; with
  // boxWidth 0 alignment is about x = 0.
  TextLayout Layout(std::string_view utf8, float pixelSize, TextAlign align, float boxWidth) const;
  // The same into `out`, reusing its storage: no allocation once it has grown (the renderers lay
  // out every text every frame).
  void Layout(std::string_view utf8, float pixelSize, TextAlign align, float boxWidth, TextLayout& out) const;
  Vec2 Measure(std::string_view utf8, float pixelSize, float boxWidth = 0) const;

 private:
  struct LayoutItem {
    uint32_t cp;
    int glyph;
    float x;  // pen position within the paragraph, before wrapping
    float adv;
  };
  mutable std::vector<LayoutItem> items_;  // a paragraph being laid out
  mutable TextLayout measured_;
  std::vector<unsigned char> data_;
  stbtt_fontinfo* info_ = nullptr;
  std::string path_;
  float unitScale_ = 0;
  int ascent_ = 0, descent_ = 0, lineGap_ = 0;
  mutable std::unordered_map<uint32_t, int> glyphOf_;
  mutable std::unordered_map<int, float> advanceOf_;
  mutable std::unordered_map<uint64_t, float> kernOf_;
};

}  // namespace eng::render
