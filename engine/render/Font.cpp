/*
 * Turns UTF-8 text into positioned glyphs with the metrics of a TrueType file. Load parses the
 * file, the glyph, advance and kerning lookups cache what they read from it, and Layout decodes a
 * paragraph at a time onto one long row before cutting that row into lines. Metrics are kept for a
 * line height of one pixel and multiplied by the pixel size during layout. The const methods write
 * the caches and scratch buffers without a lock, so threads sharing a Font must take turns.
 */
#include "engine/render/Font.h"

#include <fontconfig/fontconfig.h>
#include <stb_truetype.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "engine/core/Log.h"

namespace eng::render {

// Needs i < s.size(), as the first byte is read unchecked. The lead byte gives the count of
// continuation bytes, each adding six bits: E2 82 AC starts at 2, becomes 0x82, then 0x20AC, and i
// moves by 3.
uint32_t DecodeUtf8(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int extra = 0;
  uint32_t cp = 0, min = 0;
  if ((c & 0xE0) == 0xC0) extra = 1, cp = c & 0x1F, min = 0x80;
  else if ((c & 0xF0) == 0xE0) extra = 2, cp = c & 0x0F, min = 0x800;
  else if ((c & 0xF8) == 0xF0) extra = 3, cp = c & 0x07, min = 0x10000;
  else {
    ++i;
    return 0xFFFD;
  }
  if (i + extra >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    unsigned char cc = byte(i + k);
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Rejects overlong forms, surrogates and values past U+10FFFF. C0 80 decodes to 0, below its
  // minimum of 0x80, so it yields U+FFFD, and the 80 then yields another.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += extra + 1;
  return cp;
}

Font::Font() = default;
Font::~Font() { delete info_; }

std::string Font::FindFontFile(const std::string& pattern, const std::string& fallback) {
  std::string found;
  static std::mutex fcMutex;
  {
    // One thread at a time in fontconfig. The path belongs to the match, so it is copied into
    // found before the match is destroyed.
    std::lock_guard<std::mutex> lock(fcMutex);
    if (FcInit()) {
      FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
      if (pat) {
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pat, &result);
        if (match) {
          FcChar8* file = nullptr;
          if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            found = reinterpret_cast<const char*>(file);
          FcPatternDestroy(match);
        }
        FcPatternDestroy(pat);
      }
    }
  }
  std::error_code ec;
  // fontconfig answers with its best guess even when the family is missing: prefer the
  // known DejaVu file when the match is not one.
  const bool isDejaVu = found.find("DejaVu") != std::string::npos;
  if (!isDejaVu && !fallback.empty() && std::filesystem::exists(fallback, ec)) return fallback;
  if (!found.empty() && std::filesystem::exists(found, ec)) return found;
  return {};
}

Font& Font::Default() {
  static Font font;
  static std::once_flag once;
  // Runs once even if loading fails: later callers then get the same font without data, and no
  // second attempt is made.
  std::call_once(once, [] {
    std::string path = FindFontFile("DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (path.empty() || !font.Load(path))
      Log::Error("Font: no usable TrueType font found (install fonts-dejavu-core); text will not draw");
  });
  return font;
}

bool Font::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Warning("Font: cannot open " + path);
    return false;
  }
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Parsed into a separate object, so a failed Load leaves the previous font and its caches in
  // use.
  auto* info = new stbtt_fontinfo{};
  const int offset = data.empty() ? -1 : stbtt_GetFontOffsetForIndex(data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(info, data.data(), offset)) {
    delete info;
    Log::Warning("Font: not a TrueType font: " + path);
    return false;
  }
  delete info_;
  data_ = std::move(data);  // moving keeps the buffer the font info points into
  info_ = info;
  path_ = path;
  stbtt_GetFontVMetrics(info_, &ascent_, &descent_, &lineGap_);
  // Divides by ascent minus descent: with 1900 and -500 units the scale is 1/2400, so an advance
  // of 1200 units becomes 0.5, or 10 pixels at size 20.
  unitScale_ = stbtt_ScaleForPixelHeight(info_, 1.0f);
  // Cached glyph numbers and metrics belong to the old file and would be wrong for the new one.
  glyphOf_.clear();
  advanceOf_.clear();
  kernOf_.clear();
  return true;
}

int Font::GlyphIndex(uint32_t cp) const {
  if (!info_) return 0;
  auto it = glyphOf_.find(cp);
  if (it != glyphOf_.end()) return it->second;
  int g = stbtt_FindGlyphIndex(info_, static_cast<int>(cp));
  // A missing character is cached too, as glyph 0.
  glyphOf_.emplace(cp, g);
  return g;
}

bool Font::HasGlyph(uint32_t cp) const { return GlyphIndex(cp) != 0; }

float Font::Advance(int glyph) const {
  if (!info_) return 0.55f;
  auto it = advanceOf_.find(glyph);
  if (it != advanceOf_.end()) return it->second;
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(info_, glyph, &adv, &lsb);
  float a = adv * unitScale_;
  advanceOf_.emplace(glyph, a);
  return a;
}

float Font::Kerning(int a, int b) const {
  if (!info_ || a <= 0 || b <= 0) return 0;
  // Packs the ordered pair into one key, a in the high half, so (a, b) and (b, a) stay apart.
  uint64_t key = (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
  auto it = kernOf_.find(key);
  if (it != kernOf_.end()) return it->second;
  float k = stbtt_GetGlyphKernAdvance(info_, a, b) * unitScale_;
  kernOf_.emplace(key, k);
  return k;
}

TextLayout Font::Layout(std::string_view utf8, float pixelSize, TextAlign align, float boxWidth) const {
  TextLayout out;
  Layout(utf8, pixelSize, align, boxWidth, out);
  return out;
}

void Font::Layout(std::string_view utf8, float pixelSize, TextAlign align, float boxWidth, TextLayout& out) const {
  out.glyphs.clear();
  out.size = Vec2(0, 0);
  out.minX = 0;
  out.lines = 0;
  if (pixelSize <= 0) return;
  using Item = LayoutItem;
  const float ascent = info_ ? Ascent() * pixelSize : 0.8f * pixelSize;
  float maxW = 0;
  bool anyLine = false;
  float minX = 0;
  int line = 0;

  auto emitLine = [&](const std::vector<Item>& items, size_t from, size_t to) {
    // Trailing spaces do not count towards the width.
    size_t end = to;
    while (end > from && items[end - 1].cp == ' ') --end;
    // Item positions count from the paragraph's start; subtracting x0 makes a wrapped line begin
    // at its own left edge.
    const float x0 = from < items.size() ? items[from].x : 0;
    const float w = end > from ? items[end - 1].x + items[end - 1].adv - x0 : 0;
    // A 60-pixel line centred in a box of 100 starts at 20, or at -30 without a box; right-aligned
    // it starts at 40 or -60.
    float ox = 0;
    if (align == TextAlign::Center) ox = boxWidth > 0 ? (boxWidth - w) * 0.5f : -w * 0.5f;
    else if (align == TextAlign::Right) ox = boxWidth > 0 ? boxWidth - w : -w;
    const float baseline = line * pixelSize + ascent;
    for (size_t k = from; k < end; ++k)
      out.glyphs.push_back({items[k].cp, items[k].glyph, ox + items[k].x - x0, baseline});
    minX = anyLine ? std::min(minX, ox) : ox;
    anyLine = true;
    maxW = std::max(maxW, w);
    ++line;
  };

  std::vector<Item>& items = items_;
  size_t i = 0;
  while (true) {
    // One paragraph up to '\n' or the end.
    items.clear();
    float pen = 0;
    int prev = -1;
    // Stays true only when the text runs out, so "a\n" goes round again and gives a second, empty
    // line.
    bool ended = true;
    while (i < utf8.size()) {
      uint32_t cp = DecodeUtf8(utf8, i);
      if (cp == '\n') {
        ended = false;
        break;
      }
      if (cp == '\r') continue;
      if (cp == '\t') cp = ' ';
      int g = info_ ? GlyphIndex(cp) : -1;
      // Draws '?' for a character the font lacks, or glyph 0 if it has no '?' either; the item
      // keeps the original code point.
      if (info_ && g == 0 && cp != ' ') {
        int q = GlyphIndex('?');
        if (q) g = q;
      }
      if (prev > 0 && g > 0) pen += Kerning(prev, g) * pixelSize;
      float adv = (info_ ? Advance(g) : 0.55f) * pixelSize;
      items.push_back({cp, g, pen, adv});
      pen += adv;
      prev = g;
    }
    if (boxWidth <= 0) {
      emitLine(items, 0, items.size());
    } else {
      // Greedy wrap. With "aa bb", 10 pixels per character and a box of 35, the first b ends at
      // 40, so the line is cut at the space and the next one starts at that b.
      size_t start = 0;
      while (start < items.size()) {
        size_t lastSpace = std::string::npos;
        size_t k = start;
        const float x0 = items[start].x;
        for (; k < items.size(); ++k) {
          if (items[k].cp == ' ') lastSpace = k;
          const float right = items[k].x + items[k].adv - x0;
          // Spaces may overhang the box, and k > start puts at least one glyph on each line, so a
          // box narrower than a glyph cannot loop forever. The 0.01 absorbs rounding.
          if (right > boxWidth + 0.01f && items[k].cp != ' ' && k > start) break;
        }
        if (k >= items.size()) {
          emitLine(items, start, items.size());
          break;
        }
        // Without a space after the line's start, the word itself is cut before the glyph that did
        // not fit.
        size_t cut = (lastSpace != std::string::npos && lastSpace > start) ? lastSpace : k;
        emitLine(items, start, cut);
        start = cut;
        while (start < items.size() && items[start].cp == ' ') ++start;
      }
      if (items.empty()) emitLine(items, 0, 0);
    }
    if (ended) break;
  }
  out.lines = line;
  out.size = Vec2(maxW, line * pixelSize);
  out.minX = minX;
}

Vec2 Font::Measure(std::string_view utf8, float pixelSize, float boxWidth) const {
  // Layout would count empty text as one line; here it has no height.
  if (utf8.empty()) return Vec2(0, 0);
  Layout(utf8, pixelSize, TextAlign::Left, boxWidth, measured_);
  return measured_.size;
}

}  // namespace eng::render
