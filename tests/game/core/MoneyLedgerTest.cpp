// The money ledger: every sum made in whole cents, so money stays exact over thousands of sales
// and never goes below nothing.
#include <cstdint>
#include <random>

#include "Fixture.h"
#include "game/core/DataManager.h"
#include "game/core/Money.h"

namespace {

using MoneyLedger = ContentFixture;

// Five thousand sales of random amounts: the money is the start plus exactly their sum.
TEST_F(MoneyLedger, ThousandsOfSalesAddUpToTheCent) {
  game::DataManager::SetCurrency(500.f);
  std::mt19937 rng(11);
  std::uniform_int_distribution<int64_t> amount(1, 4000);
  int64_t sum = 0;
  for (int i = 0; i < 5000; ++i) {
    const int64_t cents = amount(rng);
    EXPECT_EQ(game::DataManager::AddCurrencyCents(cents), cents);
    sum += cents;
  }
  EXPECT_EQ(game::DataManager::CurrencyCents(), 50000 + sum);
  EXPECT_EQ(game::money::ToCents(game::DataManager::Currency()), 50000 + sum);
  // As summed in floats, the same sales drift away from it.
  float drifting = 500.f;
  std::mt19937 again(11);
  for (int i = 0; i < 5000; ++i) drifting += float(amount(again)) / 100.f;
  EXPECT_NE(game::money::ToCents(drifting), 50000 + sum);
}

// The stored float holds every cent up to $131,072: single cents added there stay exact.
TEST_F(MoneyLedger, CentsStayExactUpToTheFloatLimit) {
  game::DataManager::SetCurrency(131000.f);
  for (int i = 0; i < 7000; ++i) game::DataManager::AddCurrencyCents(1);
  EXPECT_EQ(game::DataManager::CurrencyCents(), 13100000 + 7000);
}

// Money never goes below nothing: a take larger than the money takes what is there.
TEST_F(MoneyLedger, NeverGoesBelowZero) {
  game::DataManager::SetCurrency(3.5f);
  float told = -1;
  auto sub = game::DataManager::OnCurrencyUpdated().Subscribe([&](float v) { told = v; });
  EXPECT_EQ(game::DataManager::AddCurrencyCents(-500), -350);
  EXPECT_EQ(game::DataManager::CurrencyCents(), 0);
  EXPECT_EQ(told, 0.f);
  EXPECT_EQ(game::DataManager::AddCurrencyCents(125), 125);
  EXPECT_FLOAT_EQ(game::DataManager::Currency(), 1.25f);
}

}  // namespace
