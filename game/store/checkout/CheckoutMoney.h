#pragma once
// The checkout's arithmetic, in whole cents: an order's total, the change a cash payment must
// get, the amount typed on the card keypad, and the texts the desk shows for money.
//
// An order's total is the sum of its items' prices times the shop's income multiplier, rounded
// to the cent once (never item by item). Cash: the customer hands over more than the total; the
// change counted onto the desk is accepted from one cent under what is due to a quarter over it.
// Card: the typed amount must be within a cent of the total.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace game::checkout {

// Sum of `prices` (before the multiplier) times `multiplier`, to the nearest cent.
int64_t TotalCents(std::span<const double> prices, double multiplier);

// The cash mini-game's rule: `onDeskCents` accepted as change for `dueCents`.
bool IsChangeAccepted(int64_t dueCents, int64_t onDeskCents);
// The register shows the change on the desk as right (its colour) within a cent of what is due.
bool IsChangeRight(int64_t dueCents, int64_t onDeskCents);

// What the keypad's text reads as: a decimal number (invariant culture: a point, never a
// comma), white space around it, a leading sign and an exponent allowed. Nothing for text that
// is no number, or not a finite one ("", ".", "1..2", "nan", "inf").
std::optional<double> ParseTypedAmount(std::string_view text);
// The typed amount pays `totalCents` (less than a cent away).
bool IsCardAmountAccepted(double typed, int64_t totalCents);

// "12.50", "1234.05", "-0.25": every cent shown, at any size.
std::string AmountText(int64_t cents);
// "$" + AmountText.
std::string MoneyText(int64_t cents);

}  // namespace game::checkout
