#include "kit/date_time.h"

#include "kit/clock.h"

#include <QtGlobal>

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

namespace kit {

namespace {

constexpr qint64 kMicrosPerSecond = 1'000'000;
constexpr qint64 kMicrosPerDay = 86'400 * kMicrosPerSecond;

constexpr qint64 floorDiv(qint64 a, qint64 b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
constexpr qint64 floorMod(qint64 a, qint64 b) {
  return a - floorDiv(a, b) * b;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr qint64 daysFromCivil(qint64 y, qint64 m, qint64 d) {
  y -= m <= 2;
  const qint64 era = floorDiv(y, 400);
  const qint64 yoe = y - era * 400;
  const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  int year;
  int month;
  int day;
};

constexpr Civil civilFromDays(qint64 z) {
  z += 719468;
  const qint64 era = floorDiv(z, 146097);
  const qint64 doe = z - era * 146097;
  const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const qint64 mp = (5 * doy + 2) / 153;
  const qint64 d = doy - (153 * mp + 2) / 5 + 1;
  const qint64 m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int>(yoe + era * 400 + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

constexpr int daysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

#ifndef Q_OS_WIN
// While TZ is unset the C library looks at the zone file again at every tzset (a stat each time), and
// Qt's local-time conversion calls it several times per conversion: about 18 us a parse. Asking again
// only when TZ changes gives the same offsets; a zone file replaced while the program runs counts
// from the next start.
void refreshZoneWhenTzChanges() {
  static std::mutex guard;
  static std::optional<std::string> seen;
  static bool first = true;
  const std::lock_guard lock(guard);
  const char* tz = std::getenv("TZ");
  // Compared in place: this runs twice per parsed date, so it allocates nothing when TZ is as it was.
  const bool same = !first && (tz ? seen && *seen == tz : !seen);
  if (!same) {
    tzset();
    seen = tz ? std::optional<std::string>(tz) : std::nullopt;
    first = false;
  }
}
#endif

qint64 zoneOffsetMicrosAt(qint64 utcMicros) {
  const qint64 secs = floorDiv(utcMicros, kMicrosPerSecond);
#ifndef Q_OS_WIN
  refreshZoneWhenTzChanges();
  const time_t seconds = static_cast<time_t>(secs);
  tm local{};
  if (localtime_r(&seconds, &local)) return qint64(local.tm_gmtoff) * kMicrosPerSecond;
#endif
  return qint64(QDateTime::fromSecsSinceEpoch(secs, Qt::LocalTime).offsetFromUtc()) * kMicrosPerSecond;
}

thread_local LocalOffsetBatch* currentOffsetBatch = nullptr;

qint64 localOffsetMicrosAt(qint64 utcMicros) {
  return currentOffsetBatch ? currentOffsetBatch->offsetMicrosAt(utcMicros) : zoneOffsetMicrosAt(utcMicros);
}

void appendPadded(QString& out, int value, int width) {
  char buf[8];
  for (int i = width - 1; i >= 0; --i) {
    buf[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(QLatin1StringView(buf, width));
}

QString isoText(qint64 wall, bool utcZ) {
  const qint64 days = floorDiv(wall, kMicrosPerDay);
  const qint64 inDay = wall - days * kMicrosPerDay;
  const Civil c = civilFromDays(days);
  const int secs = static_cast<int>(inDay / kMicrosPerSecond);
  const int micros = static_cast<int>(inDay % kMicrosPerSecond);
  QString out;
  out.reserve(27);
  appendPadded(out, c.year, 4);
  out += u'-';
  appendPadded(out, c.month, 2);
  out += u'-';
  appendPadded(out, c.day, 2);
  out += u'T';
  appendPadded(out, secs / 3600, 2);
  out += u':';
  appendPadded(out, secs / 60 % 60, 2);
  out += u':';
  appendPadded(out, secs % 60, 2);
  out += u'.';
  appendPadded(out, micros / 1000, 3);
  if (micros % 1000 != 0) appendPadded(out, micros % 1000, 3);
  if (utcZ) out += u'Z';
  return out;
}

// A cursor over the text being parsed.
class Scanner {
 public:
  explicit Scanner(QStringView text) : m_text(text) {}

  bool atEnd() const { return m_pos >= m_text.size(); }
  QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }
  bool take(QChar c) {
    if (peek() != c) return false;
    ++m_pos;
    return true;
  }
  bool isDigit() const { return !atEnd() && peek() >= u'0' && peek() <= u'9'; }
  // Exactly `count` ASCII digits.
  std::optional<int> digits(int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
      if (!isDigit()) return std::nullopt;
      value = value * 10 + (m_text[m_pos++].unicode() - u'0');
    }
    return value;
  }
  // Exactly `count` digits stored in `out`; false (and `out` untouched) without them.
  bool digitsInto(int count, int& out) {
    const std::optional<int> v = digits(count);
    if (v) out = *v;
    return v.has_value();
  }
  // One or more digits as microseconds: the first six count, the rest are dropped.
  std::optional<int> fraction(int minDigits, int maxDigits) {
    int value = 0;
    int n = 0;
    while (isDigit() && n < maxDigits) {
      if (n < 6) value = value * 10 + (m_text[m_pos].unicode() - u'0');
      ++m_pos;
      ++n;
    }
    if (n < minDigits) return std::nullopt;
    for (int i = n; i < 6; ++i) value *= 10;
    return value;
  }

 private:
  QStringView m_text;
  qsizetype m_pos = 0;
};

struct Parts {
  int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0, micros = 0;
  std::optional<int> offsetSeconds;  // set when the text names UTC or an offset
};

bool inRange(const Parts& p) {
  return p.year >= 1 && p.month >= 1 && p.month <= 12 && p.day >= 1 &&
         p.day <= daysInMonth(p.year, p.month) && p.hour <= 23 && p.minute <= 59 && p.second <= 59;
}

// "Z", or a sign, two hour digits and (optionally, with `minutesRequired` not) a colon and two minute digits.
bool parseZone(Scanner& s, Parts& p, bool strictForm) {
  if (s.take(u'Z') || (!strictForm && s.take(u'z'))) {
    p.offsetSeconds = 0;
    return true;
  }
  int sign = 0;
  if (s.take(u'+'))
    sign = 1;
  else if (s.take(u'-'))
    sign = -1;
  else
    return false;
  const auto hh = s.digits(2);
  if (!hh || *hh > 23) return false;
  int mm = 0;
  const bool colon = s.take(u':');
  if (colon || (!strictForm && s.isDigit())) {
    const auto m = s.digits(2);
    if (!m || *m > 59) return false;
    mm = *m;
  } else if (strictForm) {
    return false;
  }
  p.offsetSeconds = sign * (*hh * 3600 + mm * 60);
  return true;
}

std::optional<LocalDateTime> build(const Parts& p) {
  if (!inRange(p)) return std::nullopt;
  if (!p.offsetSeconds) {
    return LocalDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second, p.micros / 1000,
                         p.micros % 1000);
  }
  const qint64 wallAsUtc = daysFromCivil(p.year, p.month, p.day) * kMicrosPerDay +
                           ((p.hour * 60 + p.minute) * 60 + p.second) * kMicrosPerSecond + p.micros;
  return LocalDateTime::fromMicrosSinceEpoch(wallAsUtc - qint64(*p.offsetSeconds) * kMicrosPerSecond);
}

// The parts of a lenient ISO-8601 text whose year has exactly `yearDigits` digits, unchecked for range.
std::optional<Parts> lenientParts(QStringView text, int yearDigits) {
  Scanner s(text);
  Parts p;
  const auto field = [&s](int n, int& out) { return s.digitsInto(n, out); };
  if (!field(yearDigits, p.year)) return std::nullopt;
  s.take(u'-');
  if (!field(2, p.month)) return std::nullopt;
  s.take(u'-');
  if (!field(2, p.day)) return std::nullopt;
  if (s.atEnd()) return p;
  if (!s.take(u'T') && !s.take(u' ')) return std::nullopt;
  if (!field(2, p.hour)) return std::nullopt;
  if (s.take(u':') || s.isDigit()) {
    if (!field(2, p.minute)) return std::nullopt;
    if (s.take(u':') || s.isDigit()) {
      if (!field(2, p.second)) return std::nullopt;
      if (s.take(u'.') || s.take(u',')) {
        const auto f = s.fraction(1, 1000);
        if (!f) return std::nullopt;
        p.micros = *f;
      }
    }
  }
  if (!s.atEnd()) {
    s.take(u' ');
    if (!parseZone(s, p, false) || !s.atEnd()) return std::nullopt;
  }
  return p;
}

// The parts with every field past its range carried into the next larger one.
std::optional<LocalDateTime> buildRolledOver(const Parts& p) {
  // Years beyond the range would overflow the microsecond count before the check below could run.
  if (p.year > 9999) return std::nullopt;
  const qint64 months = qint64(p.year) * 12 + (p.month - 1);
  const qint64 days = daysFromCivil(floorDiv(months, 12), floorMod(months, 12) + 1, 1) + (p.day - 1);
  const qint64 wall =
      days * kMicrosPerDay + ((qint64(p.hour) * 60 + p.minute) * 60 + p.second) * kMicrosPerSecond + p.micros;
  const qint64 utc = p.offsetSeconds ? wall - qint64(*p.offsetSeconds) * kMicrosPerSecond : wall;
  const LocalDateTime result = p.offsetSeconds ? LocalDateTime::fromMicrosSinceEpoch(utc)
                                               : LocalDateTime(p.year, p.month, p.day, p.hour, p.minute,
                                                               p.second, p.micros / 1000, p.micros % 1000);
  if (result.year() < 1 || result.year() > 9999) return std::nullopt;
  return result;
}

}  // namespace

LocalDateTime::LocalDateTime() : LocalDateTime(fromMicrosSinceEpoch(0)) {}

LocalDateTime::LocalDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                             int microsecond) {
  const qint64 months = qint64(year) * 12 + (month - 1);
  const qint64 days = daysFromCivil(floorDiv(months, 12), floorMod(months, 12) + 1, 1) + (day - 1);
  const qint64 wall = days * kMicrosPerDay + ((qint64(hour) * 60 + minute) * 60 + second) * kMicrosPerSecond +
                      qint64(millisecond) * 1000 + microsecond;
  *this = fromWallMicros(wall);
}

LocalDateTime LocalDateTime::fromMicrosSinceEpoch(qint64 utcMicros) {
  return LocalDateTime(utcMicros, utcMicros + localOffsetMicrosAt(utcMicros));
}

LocalDateTime LocalDateTime::fromWallMicros(qint64 wallMicros) {
  // Guess with the offset at the wall reading taken as UTC, then correct once with the offset found there;
  // that lands on the right instant except inside a daylight-saving gap, where the later offset wins.
  const qint64 firstOffset = localOffsetMicrosAt(wallMicros);
  const qint64 guess = wallMicros - firstOffset;
  const qint64 offset = localOffsetMicrosAt(guess);
  if (offset == firstOffset) return LocalDateTime(guess, wallMicros);
  return fromMicrosSinceEpoch(wallMicros - offset);
}

LocalOffsetBatch::LocalOffsetBatch() : m_outer(currentOffsetBatch) {
  currentOffsetBatch = this;
}

LocalOffsetBatch::~LocalOffsetBatch() {
  currentOffsetBatch = m_outer;
}

qint64 LocalOffsetBatch::offsetMicrosAt(qint64 utcMicros) {
  constexpr qint64 kQuarterHour = 15 * 60 * kMicrosPerSecond;
  const qint64 quarter = floorDiv(utcMicros, kQuarterHour);
  Kept& kept = m_kept[static_cast<std::size_t>(floorMod(quarter, qint64(m_kept.size())))];
  if (kept.known && kept.quarter == quarter) return kept.offset;
  // A quarter hour whose two ends have one offset has it throughout: no zone has changed its offset
  // twice within fifteen minutes. One with a change inside is asked time by time.
  const qint64 first = zoneOffsetMicrosAt(quarter * kQuarterHour);
  const qint64 last = zoneOffsetMicrosAt((quarter + 1) * kQuarterHour - kMicrosPerSecond);
  if (first != last) return zoneOffsetMicrosAt(utcMicros);
  kept = Kept{.quarter = quarter, .offset = first, .known = true};
  return first;
}

LocalDateTime LocalDateTime::now() {
  return fromMicrosSinceEpoch(Clock::instance().nowMicros());
}

std::optional<LocalDateTime> LocalDateTime::fromQDateTime(const QDateTime& dateTime) {
  if (!dateTime.isValid()) return std::nullopt;
  return fromMillisSinceEpoch(dateTime.toMSecsSinceEpoch());
}

std::optional<LocalDateTime> LocalDateTime::parseStrict(QStringView text) {
  Scanner s(text);
  Parts p;
  const auto field = [&s](int n, int& out) { return s.digitsInto(n, out); };
  if (!field(4, p.year) || !s.take(u'-') || !field(2, p.month) || !s.take(u'-') || !field(2, p.day) ||
      !s.take(u'T') || !field(2, p.hour) || !s.take(u':') || !field(2, p.minute) || !s.take(u':') ||
      !field(2, p.second) || !s.take(u'.')) {
    return std::nullopt;
  }
  const auto ms = s.digits(3);
  if (!ms) return std::nullopt;
  p.micros = *ms * 1000;
  if (s.isDigit()) {
    const auto us = s.digits(3);
    if (!us) return std::nullopt;
    p.micros += *us;
  }
  if (!s.atEnd() && !parseZone(s, p, true)) return std::nullopt;
  if (!s.atEnd()) return std::nullopt;
  return build(p);
}

std::optional<LocalDateTime> LocalDateTime::parseLenient(QStringView text) {
  return parseLenient(text, LenientParts::inRange);
}

std::optional<LocalDateTime> LocalDateTime::parseLenient(QStringView text, LenientParts parts) {
  const QStringView trimmed = text.trimmed();
  if (parts == LenientParts::inRange) {
    const std::optional<Parts> p = lenientParts(trimmed, 4);
    return p ? build(*p) : std::nullopt;
  }
  // The longest year that lets the rest read wins, as a greedy pattern would choose it.
  for (const int yearDigits : {6, 5, 4}) {
    if (const std::optional<Parts> p = lenientParts(trimmed, yearDigits)) return buildRolledOver(*p);
  }
  return std::nullopt;
}

qint64 LocalDateTime::toUtcMillis() const {
  return floorDiv(m_utc, 1000);
}

QDateTime LocalDateTime::toQDateTime() const {
  return QDateTime::fromMSecsSinceEpoch(toUtcMillis(), Qt::LocalTime);
}

int LocalDateTime::year() const {
  return civilFromDays(floorDiv(m_wall, kMicrosPerDay)).year;
}
int LocalDateTime::month() const {
  return civilFromDays(floorDiv(m_wall, kMicrosPerDay)).month;
}
int LocalDateTime::day() const {
  return civilFromDays(floorDiv(m_wall, kMicrosPerDay)).day;
}
int LocalDateTime::hour() const {
  return static_cast<int>(floorMod(m_wall, kMicrosPerDay) / 3'600'000'000);
}
int LocalDateTime::minute() const {
  return static_cast<int>(floorMod(m_wall, 3'600'000'000) / 60'000'000);
}
int LocalDateTime::second() const {
  return static_cast<int>(floorMod(m_wall, 60'000'000) / kMicrosPerSecond);
}
int LocalDateTime::millisecond() const {
  return static_cast<int>(floorMod(m_wall, kMicrosPerSecond) / 1000);
}
int LocalDateTime::microsecond() const {
  return static_cast<int>(floorMod(m_wall, 1000));
}
int LocalDateTime::weekday() const {
  // 1970-01-01 was a Thursday (4).
  return static_cast<int>(floorMod(floorDiv(m_wall, kMicrosPerDay) + 3, 7)) + 1;
}

LocalDateTime LocalDateTime::addDays(int days) const {
  return fromWallMicros(m_wall + qint64(days) * kMicrosPerDay);
}

QString LocalDateTime::toIso8601() const {
  return isoText(m_wall, false);
}
QString LocalDateTime::toUtcIso8601() const {
  return isoText(m_utc, true);
}

}  // namespace kit
