#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <array>
#include <chrono>
#include <compare>
#include <optional>

namespace kit {

// A moment in time shown in the machine's local time zone, to the microsecond (QDateTime keeps
// milliseconds only). It holds the instant and its local wall-clock reading; comparisons and differences
// are of instants. Years 1 to 9999.
class LocalDateTime {
 public:
  // The Unix epoch.
  LocalDateTime();
  // Local wall-clock parts. Out-of-range parts carry over as in calendar arithmetic: month 13 is January of
  // the next year, day 0 the last day of the previous month (so (y, m + 1, 0) is the last day of month m).
  explicit LocalDateTime(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                         int millisecond = 0, int microsecond = 0);

  static LocalDateTime fromMicrosSinceEpoch(qint64 utcMicros);
  static LocalDateTime fromMillisSinceEpoch(qint64 utcMillis) {
    return fromMicrosSinceEpoch(utcMillis * 1000);
  }
  // The process clock's now (kit::Clock), so tests with a FakeClock get their fixed time.
  static LocalDateTime now();
  // An invalid QDateTime gives nullopt; other zones are converted to local time.
  static std::optional<LocalDateTime> fromQDateTime(const QDateTime& dateTime);
  static LocalDateTime fromQDate(QDate date) { return LocalDateTime(date.year(), date.month(), date.day()); }

  // Exactly the form toIso8601 writes: yyyy-MM-ddTHH:mm:ss.mmm or .mmmuuu, optionally followed by "Z" or an
  // offset "+HH:MM" / "-HH:MM", which is then converted to local time. Anything else, and out-of-range
  // parts (month 13, 30 February, 24:00), give nullopt.
  static std::optional<LocalDateTime> parseStrict(QStringView text);
  // ISO-8601 as people and other programs write it: surrounding blanks ignored; a date yyyy-MM-dd (dashes
  // optional) alone meaning its midnight, or followed by "T" or a blank and HH, HH:mm or HH:mm:ss (colons
  // optional), a fraction of any length after "." or "," (digits after the sixth are dropped), then
  // optionally "Z" or an offset +HH, +HHMM or +HH:MM (a blank before it allowed), converted to local time.
  // Out-of-range parts give nullopt, as in parseStrict.
  static std::optional<LocalDateTime> parseLenient(QStringView text);
  // How much parseLenient forgives beyond the plain form.
  enum class LenientParts {
    inRange,   // as parseLenient(text): a four-digit year, out-of-range parts refused
    rollOver,  // a year of four to six digits; a month, day, hour, minute or second past its range carries
               // over as in the constructor (month 13 is January of the next year, day 0 the last day of the
               // month before); a result outside years 1 to 9999 still gives nullopt
  };
  static std::optional<LocalDateTime> parseLenient(QStringView text, LenientParts parts);

  qint64 toUtcMicros() const { return m_utc; }
  qint64 toUtcMillis() const;  // rounded towards the past
  // Local time with millisecond precision (the microseconds below a millisecond are dropped).
  QDateTime toQDateTime() const;
  QDate toQDate() const { return QDate(year(), month(), day()); }

  int year() const;
  int month() const;
  int day() const;
  int hour() const;
  int minute() const;
  int second() const;
  int millisecond() const;
  int microsecond() const;  // 0-999, below the millisecond
  int weekday() const;      // 1 = Monday ... 7 = Sunday
  // Offset of local time from UTC at this moment, in seconds.
  int utcOffsetSeconds() const { return static_cast<int>((m_wall - m_utc) / 1'000'000); }

  // Midnight at the start of the same local day.
  LocalDateTime date() const { return LocalDateTime(year(), month(), day()); }
  // The same wall-clock time `days` calendar days later (stays at 09:00 across a daylight-saving change).
  LocalDateTime addDays(int days) const;

  // "2026-03-05T09:07:00.000", with three more digits when the microseconds are not zero
  // ("2026-03-05T09:07:00.000123"). Local time, no zone designator.
  QString toIso8601() const;
  // The same instant in UTC with a "Z": "2026-03-05T03:37:00.000Z".
  QString toUtcIso8601() const;

  template <class Rep, class Period>
  LocalDateTime operator+(std::chrono::duration<Rep, Period> d) const {
    return fromMicrosSinceEpoch(m_utc + std::chrono::duration_cast<std::chrono::microseconds>(d).count());
  }
  template <class Rep, class Period>
  LocalDateTime operator-(std::chrono::duration<Rep, Period> d) const {
    return fromMicrosSinceEpoch(m_utc - std::chrono::duration_cast<std::chrono::microseconds>(d).count());
  }
  std::chrono::microseconds operator-(const LocalDateTime& other) const {
    return std::chrono::microseconds(m_utc - other.m_utc);
  }

  bool operator==(const LocalDateTime& other) const { return m_utc == other.m_utc; }
  std::strong_ordering operator<=>(const LocalDateTime& other) const { return m_utc <=> other.m_utc; }

 private:
  LocalDateTime(qint64 utc, qint64 wall) : m_utc(utc), m_wall(wall) {}
  static LocalDateTime fromWallMicros(qint64 wallMicros);

  qint64 m_utc = 0;   // microseconds since the Unix epoch
  qint64 m_wall = 0;  // the local reading, as microseconds since 1970-01-01T00:00 on that wall clock
};

// While one lives, this thread's conversions between local time and UTC ask the time zone once per
// quarter hour instead of once or twice per time: made around a batch of times read together (the rows
// of one query). What the zone said is kept for its life alone, so a TZ change counts from the next
// batch. Batches nest; each belongs to the thread that made it.
class LocalOffsetBatch {
 public:
  LocalOffsetBatch();
  ~LocalOffsetBatch();
  LocalOffsetBatch(const LocalOffsetBatch&) = delete;
  LocalOffsetBatch& operator=(const LocalOffsetBatch&) = delete;

  // The offset of local time from UTC at the instant, in microseconds.
  qint64 offsetMicrosAt(qint64 utcMicros);

 private:
  struct Kept {
    qint64 quarter = 0;
    qint64 offset = 0;
    bool known = false;
  };
  std::array<Kept, 8> m_kept{};
  LocalOffsetBatch* m_outer = nullptr;
};

}  // namespace kit
