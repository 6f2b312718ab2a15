#include "game/core/Extensions.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/Log.h"

namespace game {
namespace {

struct Suffix {
  size_t cut;
  const char* text;
};

// By the number of characters of the whole-number text.
Suffix PickSuffix(size_t n) {
  if (n > 15) return {15, "Q"};
  if (n > 12) return {12, "T"};
  if (n > 9) return {9, "B"};
  if (n > 6) return {6, "M"};
  return {3, "K"};
}

// Adds one to a string of decimal digits.
void Increment(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

// `value` with exactly two decimals, independent of the C locale. Like the "0.00" format of the
// common runtimes for a 32-bit float: the value's 7 significant digits, rounded half away from
// zero at the second decimal (so 1.005f reads "1.01" though its exact binary value is below).
std::string TwoDecimals(float value) {
  bool negative = std::signbit(value);
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 6);
  std::string_view text(buf, size_t(res.ptr - buf));  // "d.dddddde+XX"
  std::string digits(1, text[0]);
  digits += text.substr(2, 6);
  size_t ePos = text.find('e');
  std::string_view expText = text.substr(ePos + 1);
  if (!expText.empty() && expText[0] == '+') expText.remove_prefix(1);
  int exponent = 0;
  std::from_chars(expText.data(), expText.data() + expText.size(), exponent);

  // Digit i stands for 10^(exponent - i); the hundredths are the first exponent + 3 digits.
  int keep = exponent + 3;
  std::string hundredths;
  if (keep >= int(digits.size())) {
    hundredths = digits + std::string(size_t(keep) - digits.size(), '0');
  } else if (keep > 0) {
    hundredths = digits.substr(0, size_t(keep));
    if (digits[size_t(keep)] >= '5') Increment(hundredths);
  } else {
    hundredths.assign(1, keep == 0 && digits[0] >= '5' ? '1' : '0');
  }
  size_t firstNonZero = hundredths.find_first_not_of('0');
  if (firstNonZero == std::string::npos) return "0.00";  // no "-0.00"
  hundredths.erase(0, firstNonZero);
  if (hundredths.size() < 3) hundredths.insert(0, 3 - hundredths.size(), '0');
  std::string out = negative ? "-" : "";
  out.append(hundredths, 0, hundredths.size() - 2);
  out += '.';
  out.append(hundredths, hundredths.size() - 2, 2);
  return out;
}

std::string CompactInt(int value, bool withDecimal) {
  long long v = value;  // |INT_MIN| does not fit an int
  std::string digits = std::to_string(v < 0 ? -v : v);
  std::string out = v < 0 ? "-" : "";
  size_t n = digits.size();
  if (n < 4) return out + digits;
  Suffix s = PickSuffix(n);
  out.append(digits, 0, n - s.cut);
  if (withDecimal) {
    out += '.';
    out += digits[n - s.cut];
  }
  return out + s.text;
}

int Channel255(float c) {
  float v = c * 255.f;
  if (!(v > 0.f)) return 0;  // also NaN
  if (v >= 255.f) return 255;
  return int(v);
}

// Latin-1 Supplement and Latin Extended-A (U+00C0 .. U+017F): the base letter of each canonical
// decomposition, '.' where there is none. U+0131 (dotless i) maps to 'i' as well.
constexpr std::string_view kLatinBase =
    "AAAAAA.CEEEEIIII"  // U+00C0
    ".NOOOOO..UUUUY.."  // U+00D0
    "aaaaaa.ceeeeiiii"  // U+00E0
    ".nooooo..uuuuy.y"  // U+00F0
    "AaAaAaCcCcCcCcDd"  // U+0100
    "..EeEeEeEeEeGgGg"  // U+0110
    "GgGgHh..IiIiIiIi"  // U+0120
    "Ii..JjKk.LlLlLl."  // U+0130
    "...NnNnNn...OoOo"  // U+0140
    "Oo..RrRrRrSsSsSs"  // U+0150
    "SsTtTt..UuUuUuUu"  // U+0160
    "UuUuWwYyYZzZzZz.";  // U+0170
static_assert(kLatinBase.size() == 0x180 - 0xC0);

// Non-spacing combining marks (the blocks of combining diacritics; enclosing marks excluded).
bool IsNonSpacingMark(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF && c != 0x1ABE) ||
         (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20DC) || c == 0x20E1 ||
         (c >= 0x20E5 && c <= 0x20F0) || (c >= 0xFE20 && c <= 0xFE2F);
}

// Decodes one well-formed UTF-8 sequence at s[i] (no overlong forms, surrogates or values past
// U+10FFFF); returns its length, or 0 when the bytes there are not one.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp) {
  auto byte = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
  unsigned b0 = byte(i);
  size_t len;
  unsigned lo = 0x80, hi = 0xBF;  // range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (size_t k = 1; k < len; ++k) {
    unsigned b = byte(i + k);
    if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  return len;
}

}  // namespace

std::string LargeFloatToString(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // The whole-number text of a double is exact and never overflows (3.4e38 has 39 digits).
  double rounded = eng::math::RoundHalfEven(double(value));
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 0);
  std::string s(buf, res.ptr);
  size_t n = s.size();  // the sign counts
  if (n < 4) return TwoDecimals(value);
  Suffix suffix = PickSuffix(n);
  std::string out = s.substr(0, n - suffix.cut);
  out += '.';
  out += s[n - suffix.cut];
  return out + suffix.text;
}

std::string LargeIntToString(int value) { return CompactInt(value, true); }
std::string LargeIntToStringRounded(int value) { return CompactInt(value, false); }

void Log(std::string_view message, eng::Color color) { eng::Log::Info(LogColor(message, color)); }

std::string LogColor(std::string_view log, eng::Color color) {
  char tag[32];
  std::snprintf(tag, sizeof tag, "<color=#%02X%02X%02X>", Channel255(color.r), Channel255(color.g),
                Channel255(color.b));
  std::string out = tag;
  out += log;
  out += "</color>";
  return out;
}

std::string GetOrdinalSuffix(int num) {
  std::string s = std::to_string(num);
  std::string_view v = s;
  auto endsWith = [&](std::string_view e) { return v.size() >= e.size() && v.substr(v.size() - e.size()) == e; };
  if (endsWith("11") || endsWith("12") || endsWith("13")) return s + "th";
  switch (v.back()) {
    case '1': return s + "st";
    case '2': return s + "nd";
    case '3': return s + "rd";
    default: return s + "th";
  }
}

std::string RemoveDiacritics(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out += char(b);
      ++i;
      continue;
    }
    char32_t cp = 0;
    size_t len = DecodeUtf8(utf8, i, cp);
    if (len == 0) {  // not UTF-8: keep the byte
      out += char(b);
      ++i;
      continue;
    }
    if (cp >= 0xC0 && cp < 0x180 && kLatinBase[cp - 0xC0] != '.')
      out += kLatinBase[cp - 0xC0];
    else if (!IsNonSpacingMark(cp))
      out.append(utf8, i, len);
    i += len;
  }
  return out;
}

namespace detail {
bool CheckShuffleOrder(size_t count, const std::vector<int>& order) {
  if (order.size() != count) {
    eng::Log::Error("ShuffleWithGivenArray: an order of " + std::to_string(order.size()) + " indices for " +
                    std::to_string(count) + " elements; the list is left as it was");
    return false;
  }
  for (int i : order) {
    if (i < 0 || size_t(i) >= count) {
      eng::Log::Error("ShuffleWithGivenArray: index " + std::to_string(i) + " is outside a list of " +
                      std::to_string(count) + "; the list is left as it was");
      return false;
    }
  }
  return true;
}
}  // namespace detail

namespace {
constexpr float kSmallest = std::numeric_limits<float>::denorm_min();  // 1.401298e-45
}
bool EqualTo(float a, float b) { return std::fabs(a - b) < kSmallest; }
bool GreaterThan(float a, float b) { return a - b > kSmallest; }
bool LessThan(float a, float b) { return a - b < kSmallest; }

int GetRandom(eng::Vec2i range) { return eng::Random::Range(range.x, range.y); }

bool DistanceCheck(eng::Vec3 origin, eng::Vec3 point, float distance) {
  eng::Vec3 d = point - origin;
  return glm::dot(d, d) < distance * distance;
}

eng::Vec2 Rotate(eng::Vec2 v, float degrees) {
  float r = degrees * eng::math::kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

eng::Vec3 Rotate(eng::Vec3 v, float degrees) {
  float r = degrees * eng::math::kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

eng::Vec3 Right(eng::Vec3 b, eng::Vec3 refAxis) { return glm::cross(refAxis, b - refAxis); }

eng::Vec2 GetRandomPointInRect(float x, float y, float w, float h) {
  float px = eng::Random::Range(x, x + w);
  float py = eng::Random::Range(y, y + h);
  return {px, py};
}

}  // namespace game
