/*
 * Lenient JSON parsing for field values: wrong input gives the caller's default or leaves the
 * colour unchanged.
 */
#include "engine/core/Fields.h"

#include <cstdlib>

namespace eng::fieldjson {

float Num(const Json& j, size_t i, float def) {
  if (!j.is_array() || i >= j.size() || !j[i].is_number()) return def;
  return j[i].get<float>();
}

bool ParseColor(const Json& j, Color& c) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (!s.empty() && s[0] == '#') s = s.substr(1);
    if (s.size() != 6 && s.size() != 8) return false;
    // strtoul stops at the first bad character and still returns a number, so each digit is
    // checked first.
    for (char ch : s)
      if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
    unsigned long v = std::strtoul(s.c_str(), nullptr, 16);
    if (s.size() == 6) c = Color::Hex(unsigned(v));
    else c = Color(((v >> 24) & 0xff) / 255.f, ((v >> 16) & 0xff) / 255.f, ((v >> 8) & 0xff) / 255.f, (v & 0xff) / 255.f);
    return true;
  }
  if (j.is_array() && j.size() >= 3) {
    // Missing entries become 1, so [r, g, b] is opaque.
    c = Color(Num(j, 0, 1), Num(j, 1, 1), Num(j, 2, 1), Num(j, 3, 1));
    return true;
  }
  return false;
}

}  // namespace eng::fieldjson
