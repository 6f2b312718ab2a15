/*
 * Turns inline colour tags into terminal codes or drops them, with both public functions sharing a
 * single pass. Open colours sit on a stack, so closing an inner tag can bring back the outer one.
 * Malformed opening tags, and closing tags with nothing open, stay in the output as plain text.
 */
#include "engine/core/LogMarkup.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace eng {
namespace {

constexpr std::string_view kOpen = "<color=#", kClose = "</color>";

struct Rgb {
  int r, g, b;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An opening tag at the start of `s`: its colour and its length.
std::optional<std::pair<Rgb, size_t>> OpenTag(std::string_view s) {
  if (s.substr(0, kOpen.size()) != kOpen) return std::nullopt;
  size_t end = s.find('>', kOpen.size());
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view hex = s.substr(kOpen.size(), end - kOpen.size());
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  int v[8];
  for (size_t i = 0; i < hex.size(); ++i)
    if ((v[i] = HexDigit(hex[i])) < 0) return std::nullopt;
  // "FFEB04" gives 15*16+15 = 255, 14*16+11 = 235 and 0*16+4 = 4. With eight digits the last two
  // must be valid hex but are otherwise ignored.
  return std::make_pair(Rgb{v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]}, end + 1);
}

std::string Sgr(const Rgb& c) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "\x1b[38;2;%d;%d;%dm", c.r, c.g, c.b);
  return buf;
}

// Walks the text once; `terminal` turns tags into colour codes instead of dropping them.
std::string Render(std::string_view text, bool terminal) {
  std::string out;
  out.reserve(text.size());
  std::vector<Rgb> open;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      std::string_view rest = text.substr(i);
      if (auto tag = OpenTag(rest)) {
        open.push_back(tag->first);
        if (terminal) out += Sgr(tag->first);
        i += tag->second;
        continue;
      }
      if (rest.substr(0, kClose.size()) == kClose && !open.empty()) {
        open.pop_back();
        // A terminal keeps no colour stack, so the outer colour is sent again, or a reset when
        // none is left.
        if (terminal) out += open.empty() ? std::string("\x1b[0m") : Sgr(open.back());
        i += kClose.size();
        continue;
      }
    }
    out += text[i++];
  }
  // An unclosed tag would otherwise colour whatever the terminal prints next.
  if (terminal && !open.empty()) out += "\x1b[0m";
  return out;
}

}  // namespace

std::string StripColorMarkup(std::string_view text) { return Render(text, false); }
std::string ColorMarkupToTerminal(std::string_view text) { return Render(text, true); }

}  // namespace eng
