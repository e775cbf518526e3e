/*
 * Compares formatted dates and the names of months and weekdays with texts written out by hand, in
 * English and in Hindi. One table drives kit::formatDate, and its rows are formatted twice,
 * without and with the third argument, so a pattern cannot pass in one language alone. A second
 * test asks the name functions directly, also for numbers outside the calendar.
 */
#include "kit/date_time.h"
#include "kit/format.h"

#include <gtest/gtest.h>

namespace {

using kit::LocalDateTime;

struct PatternCase {
  const char16_t* pattern;
  LocalDateTime at;
  const char16_t* english;
  const char16_t* hindi;
};

// The count of letters sets the width: for 5 March, d gives 5 and dd gives 05; year 5 is 5 under y
// but 0005 under yyyy. Hours under h run from 1 to 12, so 0:05 reads 12:05 AM. Quotes enclose
// literal text and a doubled quote stands for one. Digits and AM/PM stay the same in Hindi.
TEST(DatePatternTest, ScreenPatternsInBothLanguages) {
  const LocalDateTime morning(2026, 3, 5, 9, 7, 4);  // a Thursday
  const LocalDateTime evening(2026, 2, 14, 21, 7, 4);
  const LocalDateTime midnight(2026, 12, 31, 0, 5);
  const LocalDateTime noon(2026, 9, 1, 12, 0);
  const PatternCase cases[] = {
      {u"d/M/yyyy", morning, u"5/3/2026", u"5/3/2026"},
      {u"dd/MM/yyyy", morning, u"05/03/2026", u"05/03/2026"},
      {u"dd MMM yyyy", morning, u"05 Mar 2026", u"05 मार्च 2026"},
      {u"d MMM yyyy", evening, u"14 Feb 2026", u"14 फ़रवरी 2026"},
      {u"d MMMM yyyy", morning, u"5 March 2026", u"5 मार्च 2026"},
      {u"d MMMM yyyy", noon, u"1 September 2026", u"1 सितंबर 2026"},
      {u"d/M/yyyy H:mm", morning, u"5/3/2026 9:07", u"5/3/2026 9:07"},
      {u"yyyy-MM-dd", morning, u"2026-03-05", u"2026-03-05"},
      {u"HH:mm", morning, u"09:07", u"09:07"},
      {u"HH:mm:ss", evening, u"21:07:04", u"21:07:04"},
      {u"hh:mm a", morning, u"09:07 AM", u"09:07 AM"},
      {u"hh:mm a", evening, u"09:07 PM", u"09:07 PM"},
      {u"h:mm a", midnight, u"12:05 AM", u"12:05 AM"},
      {u"h:mm a", noon, u"12:00 PM", u"12:00 PM"},
      {u"EEE, d MMM yy", morning, u"Thu, 5 Mar 26", u"गुरु, 5 मार्च 26"},
      {u"EEEE", morning, u"Thursday", u"गुरुवार"},
      {u"EEEE d MMMM", midnight, u"Thursday 31 December", u"गुरुवार 31 दिसंबर"},
      {u"EEEE", LocalDateTime(2026, 3, 8), u"Sunday", u"रविवार"},
      {u"EEEE", LocalDateTime(2026, 3, 9), u"Monday", u"सोमवार"},
      {u"'Date:' d/M", morning, u"Date: 5/3", u"Date: 5/3"},
      {u"h 'o''clock'", morning, u"9 o'clock", u"9 o'clock"},
      {u"''HH''", morning, u"'09'", u"'09'"},
      {u"y", LocalDateTime(5, 1, 1), u"5", u"5"},
      {u"yyyy-MM-dd", LocalDateTime(5, 1, 1), u"0005-01-01", u"0005-01-01"},
  };
  for (const auto& c : cases) {
    const QString pattern = QString::fromUtf16(c.pattern);
    EXPECT_EQ(kit::formatDate(c.at, pattern), QString::fromUtf16(c.english)) << pattern.toStdString();
    EXPECT_EQ(kit::formatDate(c.at, pattern, true), QString::fromUtf16(c.hindi)) << pattern.toStdString();
  }
}

// The second argument picks Hindi, the third the short form; weekday 1 is Monday. Comparing with
// QString() accepts a null or an empty result, since Qt treats the two as equal.
TEST(DatePatternTest, NamesOutOfRangeAreEmpty) {
  EXPECT_EQ(kit::monthName(2, true), u"फ़रवरी");
  EXPECT_EQ(kit::monthName(10, true), u"अक्टूबर");
  EXPECT_EQ(kit::monthName(5, false, true), u"May");
  EXPECT_EQ(kit::weekdayName(2, true), u"मंगलवार");
  EXPECT_EQ(kit::weekdayName(5, true, true), u"शुक्र");
  EXPECT_EQ(kit::monthName(0), QString());
  EXPECT_EQ(kit::monthName(13, true), QString());
  EXPECT_EQ(kit::weekdayName(8), QString());
}

}  // namespace
