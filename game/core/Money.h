#pragma once
// Money as the game sums it: prices and the player's money are floats in the records and the
// save, but every total is added up in whole cents, so a cart of many packs costs exactly the
// sum of its prices and the money after a purchase is exactly the money before minus that sum.
#include <cmath>
#include <cstdint>

namespace game::money {

// The nearest whole number of cents.
inline int64_t ToCents(float amount) { return std::llround(double(amount) * 100.0); }
inline float FromCents(int64_t cents) { return float(double(cents) / 100.0); }

}  // namespace game::money
