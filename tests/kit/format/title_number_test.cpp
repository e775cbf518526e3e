/*
 * Checks that kit::titleNumber reads the first run of ASCII digits in a title as a qint64, and
 * gives no value when there is none or it does not fit.
 */
#include "kit/title_number.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

struct TitleNumberCase {
  const char* title;
  std::optional<qint64> expected;
};

TEST(TitleNumberTest, ReadsTheFirstRunOfAsciiDigits) {
  const TitleNumberCase cases[] = {
      {"Chapter_3 Part 2", 3},
      {"Class 10", 10},
      {"10th", 10},
      {"007 Bond", 7},
      {"Light", std::nullopt},
      {"", std::nullopt},
      {"99999999999999999999 too long", std::nullopt},
      {"9223372036854775807", 9223372036854775807LL},
  };
  for (const TitleNumberCase& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(kit::titleNumber(QString::fromUtf8(c.title)), c.expected);
  }
}

TEST(TitleNumberTest, DevanagariDigitsAreNotANumber) {
  EXPECT_EQ(kit::titleNumber(QString::fromUtf8("अध्याय ३")), std::nullopt);
  // The Devanagari digit is passed over and does not end the search, so the 5 is found.
  EXPECT_EQ(kit::titleNumber(QString::fromUtf8("अध्याय ३ (5)")), 5);
}

}  // namespace
