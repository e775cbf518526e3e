/*
 * Checks how LocalDateTime turns wall-clock parts into instants and back: its ISO texts, carrying
 * of parts, arithmetic, conversion to and from Qt types, and its strict and lenient parsers. The
 * results depend on the process time zone, so a zone is set first and the times under test are
 * built afterwards. Most expectations are ISO texts, compared through iso() where a parser or
 * conversion may refuse its input. The tests on daylight saving and on offset batches bring zones
 * of their own in place of the fixture's.
 */
#include "kit/date_time.h"

#include "kit/clock.h"

#include "scoped_time_zone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using kit::LocalDateTime;
using namespace std::chrono_literals;

// India: UTC+05:30 all year, no daylight saving.
class DateTimeTest : public ::testing::Test {
 protected:
  // As a member it is constructed before the test body runs, so the zone is in place before the
  // body builds a time from wall-clock parts.
  ScopedTimeZone zone{"Asia/Kolkata"};
};

// Gives a refusal a text of its own, so one EXPECT_EQ covers both outcomes and a failure prints
// the time that was read.
QString iso(const std::optional<LocalDateTime>& t) {
  return t ? t->toIso8601() : QStringLiteral("<none>");
}

// The fraction has three digits, or six once the microsecond part is not zero: 0 ms and 123 us
// give .000123. Instant 0 reads 05:30 because the text is in local time.
TEST_F(DateTimeTest, IsoTextHasMillisecondsAndMicrosecondsOnlyWhenSet) {
  const std::pair<LocalDateTime, const char*> cases[] = {
      {LocalDateTime(2026, 3, 5, 9, 7), "2026-03-05T09:07:00.000"},
      {LocalDateTime(2026, 3, 5, 9, 7, 0, 0, 123), "2026-03-05T09:07:00.000123"},
      {LocalDateTime(2024, 5, 1, 10, 20, 30, 250), "2024-05-01T10:20:30.250"},
      {LocalDateTime(2025, 3, 14, 9, 41, 27, 350, 208), "2025-03-14T09:41:27.350208"},
      {LocalDateTime(5, 1, 1), "0005-01-01T00:00:00.000"},
      {LocalDateTime::fromMicrosSinceEpoch(0), "1970-01-01T05:30:00.000"},
  };
  for (const auto& [t, expected] : cases) EXPECT_EQ(t.toIso8601(), QString::fromLatin1(expected));
  // The UTC text takes off the offset and ends in Z: 09:07 less 05:30 is 03:37.
  EXPECT_EQ(LocalDateTime(2026, 3, 5, 9, 7).toUtcIso8601(), "2026-03-05T03:37:00.000Z");
}

TEST(DateTimeUtcTest, TimesBeforeTheEpochRoundTowardsThePast) {
  ScopedTimeZone utc("UTC");
  const auto t = LocalDateTime::fromMicrosSinceEpoch(-1);
  EXPECT_EQ(t.toIso8601(), "1969-12-31T23:59:59.999999");
  // One microsecond before the epoch lies in millisecond -1. Division that truncates towards zero
  // would give 0 and move the time past the epoch.
  EXPECT_EQ(t.toUtcMillis(), -1);
  EXPECT_EQ(t.weekday(), 3);  // a Wednesday
}

// A part outside its range carries into the next larger one, in both directions. Month 0 is
// December of the year before, and day 0 is the last day of the month before, so 2024-03-00 gives
// 29 February. 999 ms and 1000 us together make one whole second.
TEST_F(DateTimeTest, PartsCarryOverLikeCalendarArithmetic) {
  const std::pair<LocalDateTime, const char*> cases[] = {
      {LocalDateTime(2026, 13, 1), "2027-01-01T00:00:00.000"},
      {LocalDateTime(2026, 0, 1), "2025-12-01T00:00:00.000"},
      {LocalDateTime(2026, 3, 0), "2026-02-28T00:00:00.000"},
      {LocalDateTime(2024, 3, 0), "2024-02-29T00:00:00.000"},
      {LocalDateTime(2026, 1, 32), "2026-02-01T00:00:00.000"},
      {LocalDateTime(2026, 12, 31, 25), "2027-01-01T01:00:00.000"},
      {LocalDateTime(2026, 3, 5, 0, 0, 0, 999, 1000), "2026-03-05T00:00:01.000"},
      {LocalDateTime(2026, 3, 5, 0, -1), "2026-03-04T23:59:00.000"},
  };
  for (const auto& [t, expected] : cases) EXPECT_EQ(t.toIso8601(), QString::fromLatin1(expected));
}

TEST_F(DateTimeTest, PartsAndWeekday) {
  const LocalDateTime t(2026, 3, 5, 9, 7, 4, 321, 654);
  EXPECT_EQ(t.year(), 2026);
  EXPECT_EQ(t.month(), 3);
  EXPECT_EQ(t.day(), 5);
  EXPECT_EQ(t.hour(), 9);
  EXPECT_EQ(t.minute(), 7);
  EXPECT_EQ(t.second(), 4);
  EXPECT_EQ(t.millisecond(), 321);
  EXPECT_EQ(t.microsecond(), 654);
  // Five and a half hours in seconds: 5 * 3600 + 1800.
  EXPECT_EQ(t.utcOffsetSeconds(), 19800);
  EXPECT_EQ(t.weekday(), 4);                          // Thursday
  EXPECT_EQ(LocalDateTime(2026, 3, 8).weekday(), 7);  // Sunday
  EXPECT_EQ(LocalDateTime(2026, 3, 9).weekday(), 1);  // Monday
  EXPECT_EQ(t.date().toIso8601(), "2026-03-05T00:00:00.000");
  EXPECT_EQ(t.toQDate(), QDate(2026, 3, 5));
}

// Adding a duration moves the instant, so 23:58 plus five minutes lands on the next day.
// Differences come out in microseconds. The UTC text at the end equals a because 18:28 plus 05:30
// is 23:58.
TEST_F(DateTimeTest, ArithmeticAndOrderAreOfInstants) {
  const LocalDateTime a(2026, 3, 5, 23, 58);
  const LocalDateTime b = a + 5min;
  EXPECT_EQ(b.toIso8601(), "2026-03-06T00:03:00.000");
  EXPECT_EQ(b - a, std::chrono::microseconds(5min));
  EXPECT_EQ((b - 5min), a);
  EXPECT_LT(a, b);
  EXPECT_EQ((a + 1us).toIso8601(), "2026-03-05T23:58:00.000001");
  EXPECT_EQ(a.addDays(-5).toIso8601(), "2026-02-28T23:58:00.000");
  // The same instant read in another zone is the same moment.
  EXPECT_EQ(LocalDateTime::parseLenient(u"2026-03-05T18:28:00Z"), a);
}

// addDays counts calendar days and keeps 09:00, while adding 24h counts elapsed time and arrives
// at 10:00, as the Sunday has only 23 hours. Code that means the same time tomorrow must therefore
// use addDays.
TEST(DateTimeDstTest, CalendarDaysKeepTheWallClockAcrossDaylightSaving) {
  ScopedTimeZone berlin("Europe/Berlin");  // clocks go forward on 2026-03-29 at 02:00
  const LocalDateTime saturday(2026, 3, 28, 9, 0);
  const LocalDateTime sunday = saturday.addDays(1);
  EXPECT_EQ(sunday.toIso8601(), "2026-03-29T09:00:00.000");
  EXPECT_EQ(sunday - saturday, std::chrono::microseconds(23h));
  EXPECT_EQ((saturday + 24h).toIso8601(), "2026-03-29T10:00:00.000");
  // A wall time inside the skipped hour moves past it.
  EXPECT_EQ(LocalDateTime(2026, 3, 29, 2, 30).toIso8601(), "2026-03-29T03:30:00.000");
}

// Times read inside a batch of offsets are the times read one by one, also across a change of offset,
// in zones whose offsets are half hours and at dates whose offsets had seconds in them.
TEST(DateTimeOffsetBatchTest, TimesReadInABatchAreTheTimesReadAlone) {
  struct Case {
    const char* zone;
    LocalDateTime from;  // wall time where a walk of 36 hours in 7-minute-and-1-second steps begins
  };
  const Case cases[] = {
      {"Europe/Berlin", LocalDateTime(2026, 3, 28, 12, 0)},    // clocks forward (a gap)
      {"Europe/Berlin", LocalDateTime(2026, 10, 24, 12, 0)},   // clocks back (a repeated hour)
      {"America/St_Johns", LocalDateTime(2026, 3, 7, 12, 0)},  // half-hour offsets, forward
      {"Asia/Kolkata", LocalDateTime(1941, 9, 30, 12, 0)},     // an offset of odd minutes changed
      {"Asia/Kolkata", LocalDateTime(1870, 1, 1, 0, 0)},       // local mean time, in seconds
  };
  for (const Case& c : cases) {
    ScopedTimeZone zone(c.zone);
    // The table was built before this zone was set, so its instants belong to another zone. Only
    // the parts are taken over, and a new time is made from them under c.zone.
    const LocalDateTime start(c.from.year(), c.from.month(), c.from.day(), c.from.hour(), c.from.minute());
    std::vector<QString> texts;
    std::vector<qint64> instants;
    // A step is 421 seconds, which gives 308 samples in 36 hours. The odd second makes the samples
    // drift through the minute instead of falling on the same second each time.
    for (qint64 step = 0; step < 36 * 3600; step += 7 * 60 + 1) {
      const LocalDateTime t = start + std::chrono::seconds(step);
      texts.push_back(t.toIso8601());
      instants.push_back(t.toUtcMicros());
    }
    // These are read before the batch object exists, so they show what parsing gives without it.
    std::vector<std::optional<LocalDateTime>> alone;
    for (const QString& text : texts) alone.push_back(LocalDateTime::parseStrict(text));
    // Declared after zone, so it is destroyed first: the batch ends before the zone of this case
    // goes away.
    const kit::LocalOffsetBatch batch;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      SCOPED_TRACE(std::string(c.zone) + " " + texts[i].toStdString());
      const std::optional<LocalDateTime> inBatch = LocalDateTime::parseStrict(texts[i]);
      ASSERT_TRUE(inBatch && alone[i]);
      // Compared with the lone reading and not with instants[i]: when clocks go back, one wall
      // time names two instants, and a text without an offset cannot tell which was meant.
      EXPECT_EQ(inBatch->toUtcMicros(), alone[i]->toUtcMicros());
      EXPECT_EQ(inBatch->toIso8601(), texts[i]);
      // From an instant to a wall time there is no such ambiguity, so here the original text must
      // come back even in the repeated hour.
      EXPECT_EQ(LocalDateTime::fromMicrosSinceEpoch(instants[i]).toIso8601(), texts[i]);
    }
  }
}

TEST_F(DateTimeTest, NowComesFromTheProcessClock) {
  // The fake must be in place before now() is called. The last six digits of the number are the
  // microseconds, which have to survive down to the 123.
  kit::ScopedFakeClock fake;
  fake.clock.setNowMicros(1'772'681'820'000'123);  // 2026-03-05T03:37:00.000123Z
  EXPECT_EQ(LocalDateTime::now().toIso8601(), "2026-03-05T09:07:00.000123");
  EXPECT_EQ(LocalDateTime::now().toUtcMicros(), 1'772'681'820'000'123);
}

TEST_F(DateTimeTest, QDateTimeConversionKeepsMilliseconds) {
  // An invalid QDateTime yields an empty optional, not some default time.
  EXPECT_FALSE(LocalDateTime::fromQDateTime(QDateTime()));
  const auto fromUtc =
      LocalDateTime::fromQDateTime(QDateTime(QDate(2026, 3, 5), QTime(3, 37, 0, 250), Qt::UTC));
  EXPECT_EQ(iso(fromUtc), "2026-03-05T09:07:00.250");
  // QTime holds nothing finer than milliseconds, so the 999 us are dropped, not rounded: 250 ms
  // stays 250 and does not become 251.
  const QDateTime q = LocalDateTime(2026, 3, 5, 9, 7, 0, 250, 999).toQDateTime();
  EXPECT_EQ(q.timeSpec(), Qt::LocalTime);
  EXPECT_EQ(q.date(), QDate(2026, 3, 5));
  EXPECT_EQ(q.time(), QTime(9, 7, 0, 250));
  EXPECT_EQ(LocalDateTime::fromQDate(QDate(2026, 3, 5)).toIso8601(), "2026-03-05T00:00:00.000");
}

// One text for a parser and the local ISO text it should give. The input is UTF-16 so that a row
// can hold digits of another script.
struct ParseCase {
  const char16_t* text;
  const char* expected;  // nullptr: refused
};

// N is deduced from the array, so rows can be added without keeping a count. The type of the
// pointer also selects the parseLenient overload that takes the text alone.
template <size_t N>
void expectParses(std::optional<LocalDateTime> (*parse)(QStringView), const ParseCase (&cases)[N]) {
  for (const auto& c : cases) {
    EXPECT_EQ(iso(parse(c.text)), c.expected ? QString::fromLatin1(c.expected) : QStringLiteral("<none>"))
        << QString::fromUtf16(c.text).toStdString();
  }
}

// The date, the T, the seconds and a fraction of exactly three or six digits are required. An
// offset may be left out, or be a capital Z or a sign with hh:mm. Parts out of range are refused,
// not carried. With -01:00, 09:07 is 10:07 in UTC and so 15:37 in the fixture's zone.
TEST_F(DateTimeTest, StrictParsingAcceptsOnlyTheWrittenForm) {
  const ParseCase cases[] = {
      {u"2026-03-05T09:07:00.000", "2026-03-05T09:07:00.000"},
      {u"2026-03-05T09:07:00.000123", "2026-03-05T09:07:00.000123"},
      {u"2026-03-05T03:37:00.000Z", "2026-03-05T09:07:00.000"},
      {u"2026-03-05T09:07:00.000+05:30", "2026-03-05T09:07:00.000"},
      {u"2026-03-05T09:07:00.000-01:00", "2026-03-05T15:37:00.000"},
      {u"2024-02-29T23:59:59.999999", "2024-02-29T23:59:59.999999"},
      {u"2026-03-05", nullptr},
      {u"2026-03-05 09:07:00.000", nullptr},
      {u"2026-03-05T09:07:00", nullptr},
      {u"2026-03-05T09:07:00.0", nullptr},
      {u"2026-03-05T09:07:00.0001", nullptr},
      {u"2026-03-05T09:07:00.00012", nullptr},
      {u"2026-03-05T09:07:00.0001234", nullptr},
      {u"2026-03-05T09:07:00.000+0530", nullptr},
      {u"2026-03-05T09:07:00.000z", nullptr},
      {u"2026-03-05T09:07:00.000 ", nullptr},
      {u" 2026-03-05T09:07:00.000", nullptr},
      {u"2026-13-05T09:07:00.000", nullptr},
      {u"2026-02-29T09:07:00.000", nullptr},
      {u"2026-03-05T24:00:00.000", nullptr},
      {u"2026-03-05T09:60:00.000", nullptr},
      {u"0000-03-05T09:07:00.000", nullptr},
      {u"२०२६-03-05T09:07:00.000", nullptr},
      {u"", nullptr},
  };
  expectParses(&LocalDateTime::parseStrict, cases);
}

TEST_F(DateTimeTest, LenientParsingAcceptsTheCommonIsoForms) {
  const ParseCase cases[] = {
      {u"2026-03-05", "2026-03-05T00:00:00.000"},
      {u"20260305", "2026-03-05T00:00:00.000"},
      {u"2026-03-05 09:07", "2026-03-05T09:07:00.000"},
      {u"2026-03-05T09:07", "2026-03-05T09:07:00.000"},
      {u"2026-03-05T09", "2026-03-05T09:00:00.000"},
      {u"2026-03-05T0907", "2026-03-05T09:07:00.000"},
      {u"2026-03-05 09:07:30", "2026-03-05T09:07:30.000"},
      {u"2026-03-05T09:07:30.5", "2026-03-05T09:07:30.500"},
      {u"2026-03-05T09:07:30,25", "2026-03-05T09:07:30.250"},
      {u"2026-03-05T09:07:30.000123", "2026-03-05T09:07:30.000123"},
      {u"2026-03-05T09:07:30.1234567", "2026-03-05T09:07:30.123456"},
      {u"2026-03-05T03:37:00Z", "2026-03-05T09:07:00.000"},
      {u"2026-03-05T03:37:00.000123z", "2026-03-05T09:07:00.000123"},
      {u"2026-03-05 03:37 Z", "2026-03-05T09:07:00.000"},
      {u"2026-03-05T09:07:00+05:30", "2026-03-05T09:07:00.000"},
      {u"2026-03-05T09:07:00+0530", "2026-03-05T09:07:00.000"},
      {u"2026-03-05T09:07:00+05", "2026-03-05T09:37:00.000"},
      {u"2026-03-05T22:00:00-02:00", "2026-03-06T05:30:00.000"},
      {u"  2026-03-05T09:07:00.000  ", "2026-03-05T09:07:00.000"},
      {u"", nullptr},
      {u"2026-3-5", nullptr},
      {u"05/03/2026", nullptr},
      {u"2026-03-05T", nullptr},
      {u"2026-03-05T9:07", nullptr},
      {u"2026-03-05T09:07:00.", nullptr},
      {u"2026-03-05Z", nullptr},
      {u"2026-02-29", nullptr},
      {u"2026-03-05T09:07:60", nullptr},
      {u"2026-03-05T09:07:00+5:30", nullptr},
      {u"2026-03-05 garbage", nullptr},
      {u"2026-03-05T09:07:00.000Zx", nullptr},
  };
  expectParses(&LocalDateTime::parseLenient, cases);
}

// Carrying happens before the offset is applied: 31 June 23:30Z becomes 1 July 23:30Z, which is
// 05:00 on 2 July here. A year may have up to six digits, but the year after carrying must be from
// 1 to 9999, so 9999-13-01 is refused.
TEST_F(DateTimeTest, LenientParsingWithRollOverTakesLongYearsAndCarriesPartsPastTheirRange) {
  const ParseCase cases[] = {
      {u"2020-06-01", "2020-06-01T00:00:00.000"},
      {u"20200601", "2020-06-01T00:00:00.000"},
      {u"2020-06-01 10:30", "2020-06-01T10:30:00.000"},
      {u"2020-13-01", "2021-01-01T00:00:00.000"},
      {u"2021-02-29", "2021-03-01T00:00:00.000"},
      {u"2020-06-00", "2020-05-31T00:00:00.000"},
      {u"2020-00-10", "2019-12-10T00:00:00.000"},
      {u"2020-06-01 24:00", "2020-06-02T00:00:00.000"},
      {u"2020-06-01T10:75", "2020-06-01T11:15:00.000"},
      {u"2020-06-31T23:30:00Z", "2020-07-02T05:00:00.000"},
      {u"02020-06-01", "2020-06-01T00:00:00.000"},
      {u"002020-06-01", "2020-06-01T00:00:00.000"},
      // A six-digit year fails to leave a day here, so the four-digit reading wins.
      {u"202006-01", "2020-06-01T00:00:00.000"},
      {u"0000-06-01", nullptr},
      {u"10000-01-01", nullptr},
      {u"9999-13-01", nullptr},
      {u"0020200-06-01", nullptr},
      {u"01-06-2020", nullptr},
      {u"2020-6-1", nullptr},
      {u"", nullptr},
  };
  for (const ParseCase& c : cases) {
    // Called directly because the overload with an option does not fit the pointer type that
    // expectParses takes.
    EXPECT_EQ(iso(LocalDateTime::parseLenient(c.text, LocalDateTime::LenientParts::rollOver)),
              c.expected ? QString::fromLatin1(c.expected) : QStringLiteral("<none>"))
        << QString::fromUtf16(c.text).toStdString();
  }
  // Without the option the same texts keep their strict answers.
  for (const char16_t* text : {u"2020-13-01", u"2021-02-29", u"2020-06-01 24:00", u"02020-06-01"})
    EXPECT_EQ(LocalDateTime::parseLenient(text), std::nullopt) << QString::fromUtf16(text).toStdString();
}

TEST_F(DateTimeTest, WrittenTextReadsBackToTheMicrosecond) {
  // The values cover the epoch itself, a time with and one without microseconds, a time more than
  // a day before the epoch, and one in the last days of year 9999, where the four-digit year is
  // nearly used up.
  for (const qint64 micros : {qint64(0), qint64(1'772'681'820'000'123), qint64(1'772'681'820'350'000),
                              qint64(-86'400'000'001), qint64(253'402'000'000'000'000)}) {
    const auto t = LocalDateTime::fromMicrosSinceEpoch(micros);
    // The local text carries no offset, so it leads back to the same instant only while the zone
    // is unchanged. The UTC text below names its offset, and the strict parser would refuse it if
    // it were not in the written form.
    EXPECT_EQ(LocalDateTime::parseStrict(t.toIso8601()), t) << t.toIso8601().toStdString();
    EXPECT_EQ(LocalDateTime::parseLenient(t.toUtcIso8601()), t) << t.toUtcIso8601().toStdString();
  }
}

}  // namespace
