#pragma once
// Small static helpers used all over the game: compact number texts, coloured log text, ordinal
// numbers, accent folding, random picks and shuffles of lists, float comparisons and vector
// helpers. Every random choice goes through eng::Random, so a seeded run replays.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace game {

// ---- number texts

// Money and other amounts: below 1000 (after rounding to a whole number, halves to even) the
// value with two decimals ("12.50"); above, the leading digits, one more digit cut (not rounded)
// and a suffix K, M, B, T or Q ("1234.56" -> "1.2K", "999.5" -> "1.0K"). The sign counts as a
// digit when choosing the suffix, so -100 .. -999 read "-.1K" .. "-.9K". Not-a-number and the
// infinities read "NaN", "Infinity" and "-Infinity".
std::string LargeFloatToString(float value);
// Counts: the plain digits below 1000, else as above with the sign not counted (1500 -> "1.5K",
// -2049 -> "-2.0K").
std::string LargeIntToString(int value);
// As LargeIntToString without the extra digit (1500 -> "1K", 999999 -> "999K").
std::string LargeIntToStringRounded(int value);

// ---- text

// "<color=#RRGGBB>log</color>", each channel as int(channel * 255) (clamped to 0..255) in two
// upper-case hex digits.
std::string LogColor(std::string_view log, eng::Color color);
// Logs `message` coloured: LogColor(message, color) as an information line.
void Log(std::string_view message, eng::Color color);
// 1 -> "1st", 2 -> "2nd", 3 -> "3rd", 11 -> "11th", 21 -> "21st", 112 -> "112th".
std::string GetOrdinalSuffix(int num);
// Folds accented Latin letters to their base letter (canonical decomposition without the
// combining marks, over Latin-1 and Latin Extended-A), drops combining marks already in the
// text, and turns the dotless "ı" into "i". Other characters, and bytes that are not valid
// UTF-8, are kept as they are. "Çağrı Öztürk" -> "Cagri Ozturk".
std::string RemoveDiacritics(std::string_view utf8);

// ---- lists

// A uniformly random element, or T{} for an empty list.
template <class T>
T RandomItem(const std::vector<T>& v) {
  if (v.empty()) return T{};
  return v[size_t(eng::Random::Range(0, int(v.size())))];
}

// The last element; the list must not be empty.
template <class T>
const T& LastItem(const std::vector<T>& v) {
  assert(!v.empty());
  return v.back();
}
template <class T>
T& LastItem(std::vector<T>& v) {
  assert(!v.empty());
  return v.back();
}

// A copy of the list in random order (each element gets a fresh random key; a stable sort by
// key); the input is unchanged.
template <class T>
std::vector<T> Shuffle(const std::vector<T>& v) {
  std::vector<std::pair<uint64_t, size_t>> keys;
  keys.reserve(v.size());
  for (size_t i = 0; i < v.size(); ++i) keys.emplace_back(eng::Random::Engine()(), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<T> out;
  out.reserve(v.size());
  for (auto& k : keys) out.push_back(v[k.second]);
  return out;
}

// Shuffles the list in place (Fisher-Yates) and returns, for each new position, the index the
// element had before: ShuffleWithGivenArray(copyOfOriginal, result) repeats the same shuffle.
template <class T>
std::vector<int> ShuffleInt(std::vector<T>& v) {
  std::vector<int> order(v.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  int k = int(v.size());
  while (k > 1) {
    int j = eng::Random::Range(0, k);
    k -= 1;
    using std::swap;
    swap(v[size_t(j)], v[size_t(k)]);
    std::swap(order[size_t(j)], order[size_t(k)]);
  }
  return order;
}

namespace detail {
// Logs an error and returns false unless `order` has one index in [0, count) per element.
bool CheckShuffleOrder(size_t count, const std::vector<int>& order);
}  // namespace detail

// Reorders the list in place so that element i becomes the former element order[i]. An order
// of another length, or with an index out of range, is refused with a logged error.
template <class T>
void ShuffleWithGivenArray(std::vector<T>& v, const std::vector<int>& order) {
  if (!detail::CheckShuffleOrder(v.size(), order)) return;
  std::vector<T> out;
  out.reserve(v.size());
  for (int i : order) out.push_back(v[size_t(i)]);
  v = std::move(out);
}

// ---- numbers

// Comparisons against the smallest positive float (denorm_min): EqualTo is exact equality in
// practice; LessThan also holds for equal values.
bool EqualTo(float a, float b);
bool GreaterThan(float a, float b);
bool LessThan(float a, float b);

// A random int in [range.x, range.y); range.x when the range is empty.
int GetRandom(eng::Vec2i range);

// ---- vectors

// Squared distance below distance squared.
bool DistanceCheck(eng::Vec3 origin, eng::Vec3 point, float distance);
// Counter-clockwise by `degrees`.
eng::Vec2 Rotate(eng::Vec2 v, float degrees);
// About the vertical axis, keeping y: a positive angle turns +Z toward +X, as a positive yaw does
// (the same as eng::math::Euler(0, degrees, 0) * v).
eng::Vec3 Rotate(eng::Vec3 v, float degrees);
// cross(refAxis, b - refAxis).
eng::Vec3 Right(eng::Vec3 b, eng::Vec3 refAxis);
inline eng::Vec2 XZ(eng::Vec3 v) { return {v.x, v.z}; }
inline eng::Vec3 X_Z(eng::Vec2 p, float y) { return {p.x, y, p.y}; }
inline eng::Vec3 Y0(eng::Vec3 v) { return {v.x, 0.f, v.z}; }
// A random point of the rectangle with corner (x, y), width w and height h (edges included).
eng::Vec2 GetRandomPointInRect(float x, float y, float w, float h);

}  // namespace game
