/*
 * Does the desk's money sums and tests on whole cents, so that equality and tolerances are exact.
 * Doubles come in at two places only, the catalog prices and the number typed on the keypad, and
 * each is brought to the cent scale before it is rounded or compared. The functions keep no state
 * and can be called in any order.
 */
#include "game/store/checkout/CheckoutMoney.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <algorithm>

namespace game::checkout {

int64_t TotalCents(std::span<const double> prices, double multiplier) {
  double sum = 0;
  for (double p : prices) sum += p;
  // Rounding once matters: three items at 0.33 times 1.1 make 1.089, so 109 cents, while rounding
  // each 0.363 to 36 first would give 108.
  return std::llround(sum * multiplier * 100.0);
}

bool IsChangeAccepted(int64_t dueCents, int64_t onDeskCents) {
  // Both ends count: with 310 due, 309 to 335 pass and 308 and 336 do not.
  return onDeskCents >= dueCents - 1 && onDeskCents <= dueCents + 25;
}

bool IsChangeRight(int64_t dueCents, int64_t onDeskCents) { return std::llabs(onDeskCents - dueCents) <= 1; }

std::optional<double> ParseTypedAmount(std::string_view text) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  bool negative = false;
  // The sign comes off here because from_chars takes no plus. A second sign, as in "+-5", then
  // stops the digit scan at once and is refused.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Digits, at most one point, then an optional exponent: nothing else (no "inf", no hex).
  size_t i = 0, digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') ++digits;
    else if (c == '.' && !point) point = true;
    else break;
  }
  // A lone point or a bare exponent such as "e5" ends here. Past this line the text holds a digit,
  // so front() and back() below have something to read.
  if (digits == 0) return std::nullopt;
  if (i < text.size()) {
    if (text[i] != 'e' && text[i] != 'E') return std::nullopt;
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    // "5e" and "5e+" have an exponent mark with no digits after it.
    if (j == text.size()) return std::nullopt;
    for (; j < text.size(); ++j)
      if (text[j] < '0' || text[j] > '9') return std::nullopt;
  }
  // from_chars reads neither a leading point nor a trailing one: give it a zero around them.
  std::string s;
  s.reserve(text.size() + 2);
  if (text.front() == '.') s.push_back('0');
  // Without an exponent find_first_of gives npos, which min turns into the whole length. ".5e1"
  // becomes "0.5e1" and "5." becomes "5.0".
  const size_t mantissa = std::min(text.find_first_of("eE"), text.size());
  s.append(text.substr(0, mantissa));
  if (s.back() == '.') s.push_back('0');
  s.append(text.substr(mantissa));
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // A number too large for a double, such as "1e999", comes back as an error and reads as no
  // number.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return negative ? -v : v;
}

// For a total of 790, 7.895 is half a cent off and passes.
bool IsCardAmountAccepted(double typed, int64_t totalCents) {
  // A cent apart is refused: 7.89 for 7.90 must not pass on a rounding of the double.
  return std::fabs(typed * 100.0 - double(totalCents)) < 1.0 - 1e-6;
}

std::string AmountText(int64_t cents) {
  const bool negative = cents < 0;
  // Negating as unsigned also holds for the lowest int64_t, whose positive value does not fit the
  // signed type.
  const uint64_t a = negative ? uint64_t(0) - uint64_t(cents) : uint64_t(cents);
  std::string s;
  if (negative) s.push_back('-');
  s.append(std::to_string(a / 100));
  const unsigned rest = unsigned(a % 100);
  s.push_back('.');
  s.push_back(char('0' + rest / 10));
  s.push_back(char('0' + rest % 10));
  return s;
}

// The minus stays with the number: -25 reads "$-0.25".
std::string MoneyText(int64_t cents) {
  std::string s(1, '$');
  s.append(AmountText(cents));
  return s;
}

}  // namespace game::checkout
