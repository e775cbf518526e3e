/*
 * Checks how numbers become text and how they are rounded: a fixed count of decimals, rounding to
 * whole numbers, whole numbers taken from a QVariant, and the shortest text that reads back as the
 * same double. The shortest form is tested against hand-written rows and against a slower writer
 * kept in this file. That comparison also covers reals inside compact JSON, so both outputs are
 * held to the same text.
 */
#include "kit/format.h"
#include "kit/json.h"
#include "kit/whole_number.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct FixedCase {
  double value;
  int decimals;
  const char* expected;
};

// Rounding looks at the exact binary value, not at its decimal spelling. 0.125 is stored exactly,
// so it is a true tie and gives 0.13, while 1.45 is stored slightly below and gives 1.4. A
// negative count of decimals acts as 0, and from 1e21 the shortest form is used. Negative zero
// loses its sign, but -0.001 keeps it as -0.00.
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

// 0.49999999999999994 is the largest double below one half. Adding 0.5 and taking the floor would
// give 1 for it, because that sum itself rounds up to 1.0.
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
    // Ties the two functions together: the expected whole number is written as, say, 3.0, and
    // chopping two characters leaves the 3 that fixed should give.
    EXPECT_EQ(kit::fixed(value, 0), kit::shortestDouble(expected).chopped(2)) << value;
  }
}

// C++ leaves the conversion of an out-of-range double to an integer undefined, so the limits and
// the 0 for NaN have to be chosen before the cast.
TEST(RoundTest, ToIntSaturatesAndMapsNaNToZero) {
  EXPECT_EQ(kit::roundToInt(-2.5), -3);
  EXPECT_EQ(kit::roundToInt(1e300), std::numeric_limits<qint64>::max());
  EXPECT_EQ(kit::roundToInt(-1e300), std::numeric_limits<qint64>::min());
  EXPECT_EQ(kit::roundToInt(kNaN), 0);
}

// 9223372036854775808.0 is 2^63, one past the largest qint64. That maximum rounds to the same
// double, so a test for value <= max done in doubles would wrongly let it in. Text is refused even
// when it spells a number.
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
  for (const auto& c : cases)
    EXPECT_EQ(kit::wholeNumber(c.value), c.expected) << c.value.toString().toStdString();
}

// Plain digits are used from 1e-6 up to but not including 1e21, and an exponent outside that
// range. The exponent has no leading zeros, and it has a plus sign when positive.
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
    // Infinities and NaN are left out; NaN would fail in any case, as it does not equal itself.
    if (std::isfinite(value)) EXPECT_EQ(text.toDouble(), value) << expected;
  }
}

// The number writer as it was when it built each text from std::string pieces: the reference the buffer
// writer behind shortestDouble and compactJson must match byte for byte.
QString referenceShortestDouble(double value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
  // signbit also sees the sign of -0.0, which a comparison with 0 would miss.
  QString sign = std::signbit(value) ? QStringLiteral("-") : QString();
  if (value == 0) return sign + QStringLiteral("0.0");
  std::array<char, 64> buf{};
  const auto res =
      std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value), std::chars_format::scientific);
  // Without a precision argument, to_chars writes the fewest digits that read back as the same
  // double. The scientific form always holds an e, so the search below finds one.
  const std::string_view text(buf.data(), static_cast<size_t>(res.ptr - buf.data()));
  const size_t e = text.find('e');
  // Collects the digits without the point: 1.235e+02 leaves 1235.
  std::string d;
  for (char c : text.substr(0, e)) {
    if (c != '.') d.push_back(c);
  }
  int exponent = 0;
  // from_chars accepts a minus sign but not a plus, so a plus has to be stepped over.
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
  const int k = static_cast<int>(d.size());
  // n is where the decimal point falls, counted from the first digit. For 123.5 the digits are
  // 1235 and the exponent is 2, so k is 4, n is 3, and the point goes after 123.
  const int n = exponent + 1;
  std::string out;
  // All digits stand before the point, and zeros fill the gap: 1e20 has k = 1 and n = 21 and gets
  // 20 zeros. 1e21 has n = 22 and falls through to the exponent form.
  if (k <= n && n <= 21) {
    out = d + std::string(static_cast<size_t>(n - k), '0') + ".0";
  } else if (0 < n && n <= 21) {
    out = d.substr(0, static_cast<size_t>(n)) + "." + d.substr(static_cast<size_t>(n));
  } else if (-6 < n && n <= 0) {
    // For 1e-6, n is -5, so five zeros precede the digit: 0.000001. For 1e-7, n is -6 and the
    // exponent form takes over.
    out = "0." + std::string(static_cast<size_t>(-n), '0') + d;
  } else {
    out = d.substr(0, 1);
    if (k > 1) out += "." + d.substr(1);
    // The sign is written apart from the absolute value, so a positive exponent gets its plus.
    // Going through to_string also drops the padding zero that to_chars writes: e-07 becomes e-7.
    out += n - 1 < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(n - 1));
  }
  return sign + QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

// Both ways a double becomes text: shortestDouble, and a real inside compact JSON.
void expectSameAsReference(double value, const char* why) {
  const QString expected = referenceShortestDouble(value);
  EXPECT_EQ(kit::shortestDouble(value), expected) << why << ": " << expected.toStdString();
  // JSON has no form for NaN or infinity and compactJson throws for them, so only shortestDouble
  // is compared there.
  if (std::isfinite(value)) {
    EXPECT_EQ(kit::compactJson(kit::OrderedJson(value)), expected.toLatin1()) << why;
    // Two numbers in a row show that the writer puts the comma and the bracket straight after the
    // last digit.
    EXPECT_EQ(kit::compactJson(kit::OrderedJson::array({value, value})),
              "[" + expected.toLatin1() + "," + expected.toLatin1() + "]")
        << why;
  }
}

// The rows sit on both sides of the two limits between plain and exponent form, at the ends of the
// range of double, and on values with long digit strings. For -1.2345e-6 the digits are 12345 and
// n is -5, so five zeros come between the point and the digits.
TEST(ShortestDoubleTest, AwkwardValuesKeepTheirText) {
  const std::pair<double, const char*> cases[] = {
      {static_cast<double>(1.8f), "1.7999999523162842"},  // a single-precision stroke width widened
      {1e21, "1e+21"},
      {-0.0, "-0.0"},
      {5e-324, "5e-324"},
      {0.1, "0.1"},
      {123456789012345680000.0, "123456789012345680000.0"},
      {-123456789012345680000.0, "-123456789012345680000.0"},
      {std::nextafter(1e21, 0.0), "999999999999999900000.0"},  // the largest plain form below 1e21
      {1e-6, "0.000001"},
      {-1.2345e-6, "-0.0000012345"},
      {std::nextafter(1e-6, 0.0), "9.999999999999997e-7"},  // the largest exponent form below 0.000001
      {2.2250738585072014e-308, "2.2250738585072014e-308"},
      {-1.7976931348623157e308, "-1.7976931348623157e+308"},
      {4.35, "4.35"},
      {1.0 / 3.0, "0.3333333333333333"},
      {100.0 + 1.7 * 499 + 99 * 0.37 / 3.0, "960.51"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(kit::shortestDouble(value), QString::fromLatin1(expected));
    expectSameAsReference(value, expected);
    EXPECT_EQ(kit::shortestDouble(value).toDouble(), value) << expected;
  }
  // Kept out of the table because its check that the text reads back as an equal value cannot hold
  // for NaN.
  for (double value : {kNaN, kInf, -kInf}) expectSameAsReference(value, "not finite");
}

TEST(ShortestDoubleTest, AnyBitPatternWritesAsTheReferenceDid) {
  // Random bit patterns reach every exponent and digit count; the coordinates of a board reach the
  // common ones.
  std::mt19937_64 bits(20261216);
  for (int i = 0; i < 200000; ++i) {
    const double value = std::bit_cast<double>(bits());
    // Bit patterns with all exponent bits set are NaN or infinity, about one in 2048. They are
    // covered above.
    if (!std::isfinite(value)) continue;
    const QString expected = referenceShortestDouble(value);
    const QString text = kit::shortestDouble(value);
    // Compared by hand so that the loop can stop at the first mismatch instead of reporting up to
    // 200,000 of them.
    if (text != expected) {
      ADD_FAILURE() << expected.toStdString() << " written as " << text.toStdString();
      break;
    }
  }
  for (int i = 0; i < 500; ++i) {
    for (int j = 0; j < 100; ++j) {
      // The same formula as the points in the JSON test for large documents. With y this adds
      // 100,000 values that have ordinary exponents, which random bits seldom produce.
      const double x = 100.0 + i * 1.7 + j * 0.37 / 3.0;
      const double y = 80.0 + j * 2.3 / 7.0 + i * 0.9;
      if (kit::shortestDouble(x) != referenceShortestDouble(x) ||
          kit::shortestDouble(y) != referenceShortestDouble(y)) {
        ADD_FAILURE() << "board coordinate " << i << "," << j;
        return;
      }
    }
  }
}

}  // namespace
