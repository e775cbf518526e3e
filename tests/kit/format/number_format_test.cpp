#include "kit/format.h"
#include "kit/whole_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct FixedCase {
  double value;
  int decimals;
  const char* expected;
};

TEST(FixedTest, RoundsTheExactValueWithTiesAwayFromZero) {
  const FixedCase cases[] = {
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.5, 0, "1"},
      {1.5, 0, "2"},
      {999.5, 0, "1000"},
      {5.25, 0, "5"},
      {0.125, 2, "0.13"},
      {-0.125, 2, "-0.13"},
      {9.9999, 2, "10.00"},
      {4321.12345678, 5, "4321.12346"},
      // Not ties in binary: 1.005 is 1.00499999999999989..., 2.675 is 2.67499999999999982...
      {1.005, 2, "1.00"},
      {2.675, 2, "2.67"},
      {1.45, 1, "1.4"},
      {0.05, 1, "0.1"},
      {0.1 + 0.2, 20, "0.30000000000000004441"},
      {0.0, 2, "0.00"},
      {-0.0, 1, "0.0"},
      {-0.001, 2, "-0.00"},
      {1.0, 3, "1.000"},
      {500.0, 2, "500.00"},
      {123456789012345.0, 3, "123456789012345.000"},
      {1e20, 1, "100000000000000000000.0"},
      {5e-324, 3, "0.000"},
      {1.5, -1, "2"},
      {1e21, 2, "1e+21"},
      {kNaN, 2, "NaN"},
      {kInf, 2, "Infinity"},
      {-kInf, 0, "-Infinity"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kit::fixed(c.value, c.decimals), QString::fromLatin1(c.expected))
        << "value " << c.value << " at " << c.decimals;
  }
}

TEST(RoundTest, HalvesGoAwayFromZero) {
  const std::pair<double, double> cases[] = {
      {2.5, 3},
      {-2.5, -3},
      {0.5, 1},
      {-0.5, -1},
      {2.4, 2},
      {-2.6, -3},
      {0.49999999999999994, 0},
      {5512.5, 5513},  // 0.25 s at 22050 samples per second
      {2.8 * 22050, 61740},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(kit::roundHalfAwayFromZero(value), expected) << value;
    EXPECT_EQ(kit::fixed(value, 0), kit::shortestDouble(expected).chopped(2)) << value;
  }
}

TEST(RoundTest, ToIntSaturatesAndMapsNaNToZero) {
  EXPECT_EQ(kit::roundToInt(-2.5), -3);
  EXPECT_EQ(kit::roundToInt(1e300), std::numeric_limits<qint64>::max());
  EXPECT_EQ(kit::roundToInt(-1e300), std::numeric_limits<qint64>::min());
  EXPECT_EQ(kit::roundToInt(kNaN), 0);
}

TEST(WholeNumberTest, AcceptsIntegersAndFractionlessDoublesOnly) {
  const struct {
    QVariant value;
    std::optional<qint64> expected;
  } cases[] = {
      {QVariant(7), 7},
      {QVariant(qlonglong(-5000000000)), -5000000000},
      {QVariant(qulonglong(42)), 42},
      {QVariant(std::numeric_limits<qulonglong>::max()), std::nullopt},
      {QVariant(500.0), 500},
      {QVariant(2.5), std::nullopt},
      {QVariant(1e300), std::nullopt},
      {QVariant(9223372036854775808.0), std::nullopt},
      {QVariant(kNaN), std::nullopt},
      {QVariant(QStringLiteral("3")), std::nullopt},
      {QVariant(), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(kit::wholeNumber(c.value), c.expected) << c.value.toString().toStdString();
}

TEST(ShortestDoubleTest, WritesTheShortestRoundTripText) {
  const std::pair<double, const char*> cases[] = {
      {77.0, "77.0"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-1.5, "-1.5"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {123456789.125, "123456789.125"},
      {9007199254740992.0, "9007199254740992.0"},
      {1e20, "100000000000000000000.0"},
      {1e21, "1e+21"},
      {1.23e21, "1.23e+21"},
      {-1e21, "-1e+21"},
      {0.000123, "0.000123"},
      {1e-6, "0.000001"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {kNaN, "NaN"},
      {kInf, "Infinity"},
      {-kInf, "-Infinity"},
  };
  for (const auto& [value, expected] : cases) {
    const QString text = kit::shortestDouble(value);
    EXPECT_EQ(text, QString::fromLatin1(expected));
    if (std::isfinite(value)) EXPECT_EQ(text.toDouble(), value) << expected;
  }
}

}  // namespace
