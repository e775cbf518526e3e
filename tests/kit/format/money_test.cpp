// Rupee amounts as whole paise: what a typed amount is, and sums that reals would get wrong.
#include "kit/money.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(MoneyTest, TypedAmountsAreRupeesWithAtMostTwoDecimals) {
  const struct {
    const char* typed;
    std::optional<qint64> paise;
  } cases[] = {
      {"25000", 2500000},    {" 25000.5 ", 2500050},
      {"0.75", 75},          {"0", 0},
      {"000120.05", 12005},  {"999999999999.99", 99999999999999},
      {"", std::nullopt},    {"-5", std::nullopt},
      {"+5", std::nullopt},  {"1,000", std::nullopt},
      {"1e3", std::nullopt}, {"10.005", std::nullopt},
      {".5", std::nullopt},  {"5.", std::nullopt},
      {"abc", std::nullopt}, {"1000000000000", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(kit::typedPaise(QString::fromUtf8(c.typed)), c.paise) << c.typed;
}

TEST(MoneyTest, SumsInPaiseComeOutExact) {
  qint64 total = 0;
  double reals = 0;
  for (int i = 0; i < 10; ++i) {
    total += kit::paiseOf(0.10);
    reals += 0.10;
  }
  EXPECT_EQ(total, 100);
  EXPECT_EQ(kit::rupeesOf(total), 1.0);
  EXPECT_NE(reals, 1.0);
  EXPECT_EQ(kit::paiseOf(1250.5), 125050);
  EXPECT_EQ(kit::paiseOf(0.125), 13);  // an exact tie goes away from zero
  EXPECT_EQ(kit::paiseOf(-0.125), -13);
}

// Reports print rupees without decimals: a half rupee rounds away from zero on either side of it.
TEST(MoneyTest, WholeRupeesRoundHalvesAwayFromZero) {
  const struct {
    qint64 paise;
    qint64 rupees;
  } cases[] = {{0, 0}, {49, 0}, {50, 1}, {149, 1}, {-49, 0}, {-50, -1}, {-300000, -3000}, {1200050, 12001}};
  for (const auto& c : cases) EXPECT_EQ(kit::wholeRupeesOf(c.paise), c.rupees) << c.paise;
}

}  // namespace
