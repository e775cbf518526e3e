/*
 * Turns doubles and dates into text without keeping state between calls. shortestDouble takes the
 * shortest round-trip digits from std::to_chars and lays them out anew, while fixed prints the
 * exact decimal expansion, rounds it digit by digit and falls back on shortestDouble for values it
 * does not lay out. formatDate walks its pattern one run of equal characters at a time, drawing on
 * the name tables and on appendNumber.
 */
#include "kit/format.h"

#include "kit/date_time.h"
#include "kit/shortest_double.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace kit {

namespace {

// Only for values already known not to be finite: any other number would come out as an infinity.
QString nonFiniteText(double value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
}

// Digits after the binary point of `magnitude` written exactly in decimal (each binary place needs one).
int exactFractionDigits(double magnitude) {
  if (magnitude == 0) return 0;
  int exponent = 0;
  // frexp gives a fraction in [0.5, 1), and scaling by 2^53 makes it a whole number holding every
  // significant bit. The lowest set bit then tells the last binary place: 0.125 is 0.5 x 2^-2, so
  // the mantissa is 2^52, lowestBit is -2 - 53 + 52 = -3, and three digits are needed.
  const double fraction = std::frexp(magnitude, &exponent);
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int lowestBit = exponent - 53 + std::countr_zero(mantissa);
  return lowestBit < 0 ? -lowestBit : 0;
}

}  // namespace

double roundHalfAwayFromZero(double value) {
  // std::round sends ties away from zero whatever the current rounding mode, unlike std::rint.
  return std::round(value);
}

qint64 roundToInt(double value) {
  if (std::isnan(value)) return 0;
  const double r = std::round(value);
  // Converting an out-of-range double to an integer is undefined, hence the tests before the cast.
  // This literal is stored as 2^63, one above the largest qint64, so >= catches exactly the values
  // that do not fit; -2^63 below is exact.
  if (r >= 9223372036854775807.0) return std::numeric_limits<qint64>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(r);
}

// Needs a finite value and room for kShortestDoubleChars characters at `out`. Returns the length
// written and adds no terminating zero.
int writeShortestDouble(double value, char* out) {
  char* p = out;
  // signbit rather than value < 0, since -0.0 is not below zero and must still give "-0.0".
  if (std::signbit(value)) *p++ = '-';
  if (value == 0) {
    std::memcpy(p, "0.0", 3);
    return static_cast<int>(p + 3 - out);
  }
  // The shortest round-trip digits in scientific form, "d.ddde+XX": value = 0.d1d2...dk x 10^point.
  std::array<char, kShortestDoubleChars> sci{};
  const char* const sciEnd =
      std::to_chars(sci.data(), sci.data() + sci.size(), std::fabs(value), std::chars_format::scientific).ptr;
  const char* const e = std::find(static_cast<const char*>(sci.data()), sciEnd, 'e');
  std::array<char, kShortestDoubleChars> digits{};
  int k = 0;
  for (const char* c = sci.data(); c != e; ++c) {
    if (*c != '.') digits[static_cast<size_t>(k++)] = *c;
  }
  int exponent = 0;
  // from_chars accepts a minus but no plus, so a plus is stepped over: "e+21" is read from "21",
  // "e-07" from "-07".
  std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), sciEnd, exponent);
  // n is where the decimal point falls, counted from the first digit: 123.45 has the digits 12345,
  // exponent 2 and so n = 3.
  const int n = exponent + 1;
  const auto put = [&p](const char* text, int length) {
    std::memcpy(p, text, static_cast<size_t>(length));
    p += length;
  };
  const auto zeros = [&p](int count) {
    std::memset(p, '0', static_cast<size_t>(count));
    p += count;
  };
  // A whole number: its digits end at or before the point. 1e20 has k = 1 and n = 21, giving "1",
  // twenty zeros and ".0".
  if (k <= n && n <= 21) {
    put(digits.data(), k);
    zeros(n - k);
    put(".0", 2);
  } else if (0 < n && n <= 21) {
    // The point falls among the digits: with n = 3, 12345 becomes "123.45".
    put(digits.data(), n);
    *p++ = '.';
    put(digits.data() + n, k - n);
  } else if (-6 < n && n <= 0) {
    // Below 1, with -n zeros after the point: 0.000001 has n = -5, so five zeros precede its 1.
    // 1e-7 has n = -6 and takes the exponent form.
    put("0.", 2);
    zeros(-n);
    put(digits.data(), k);
  } else {
    *p++ = digits[0];
    // A lone digit gets no point: "1e+21", but "1.5e-7".
    if (k > 1) {
      *p++ = '.';
      put(digits.data() + 1, k - 1);
    }
    *p++ = 'e';
    *p++ = n - 1 < 0 ? '-' : '+';
    // Written as a plain integer because the scientific form pads the exponent to two digits: "7",
    // not "07".
    p = std::to_chars(p, out + kShortestDoubleChars, std::abs(n - 1)).ptr;
  }
  return static_cast<int>(p - out);
}

QString shortestDouble(double value) {
  if (!std::isfinite(value)) return nonFiniteText(value);
  std::array<char, kShortestDoubleChars> text{};
  return QString::fromLatin1(text.data(), writeShortestDouble(value, text.data()));
}

QString fixed(double value, int decimals) {
  decimals = std::clamp(decimals, 0, 20);
  if (!std::isfinite(value) || std::fabs(value) >= 1e21) return shortestDouble(value);
  const double magnitude = std::fabs(value);
  // Print the exact expansion (never rounded by the library, whose ties go to even), then round by hand.
  const int precision = std::max(decimals + 1, exactFractionDigits(magnitude));
  // Large enough for any magnitude below 1e21: at most 21 whole digits, the point and 1074
  // fraction digits, which the smallest subnormal needs.
  std::array<char, 1200> buf{};
  const auto res =
      std::to_chars(buf.data(), buf.data() + buf.size(), magnitude, std::chars_format::fixed, precision);
  std::string text(buf.data(), res.ptr);
  const size_t point = text.find('.');
  // Read before the resize cuts it off.
  const char next = text[point + 1 + static_cast<size_t>(decimals)];
  text.resize(point + 1 + static_cast<size_t>(decimals));
  if (decimals == 0) text.pop_back();
  // The expansion is exact, so the first dropped digit decides alone: 5 or more means at least
  // half. For 1.005 at two places it is the 4 of 1.00499..., and the text stays "1.00".
  if (next >= '5') {
    int i = static_cast<int>(text.size()) - 1;
    // Carries leftwards past nines and the point. 999.5 at no decimals is cut to "999", each 9
    // turns to 0, i ends at -1 and the inserted 1 gives "1000".
    for (; i >= 0; --i) {
      if (text[i] == '.') continue;
      if (text[i] != '9') {
        ++text[i];
        break;
      }
      text[i] = '0';
    }
    if (i < 0) text.insert(text.begin(), '1');
  }
  // The sign follows the value, not the rounded text, so -0.001 keeps its minus; -0.0 is not below
  // zero and gets none.
  if (value < 0) text.insert(text.begin(), '-');
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

namespace {

const std::array<const char16_t*, 12> kMonthsEn = {u"January",   u"February", u"March",    u"April",
                                                   u"May",       u"June",     u"July",     u"August",
                                                   u"September", u"October",  u"November", u"December"};
const std::array<const char16_t*, 12> kMonthsHi = {u"जनवरी", u"फ़रवरी", u"मार्च",  u"अप्रैल",  u"मई",   u"जून",
                                                   u"जुलाई",  u"अगस्त",  u"सितंबर", u"अक्टूबर", u"नवंबर", u"दिसंबर"};
const std::array<const char16_t*, 7> kWeekdaysEn = {u"Monday", u"Tuesday",  u"Wednesday", u"Thursday",
                                                    u"Friday", u"Saturday", u"Sunday"};
const std::array<const char16_t*, 7> kWeekdaysHi = {u"सोमवार", u"मंगलवार", u"बुधवार", u"गुरुवार",
                                                    u"शुक्रवार", u"शनिवार", u"रविवार"};
// A table of its own, since left(3), which serves for English, counts UTF-16 units and would cut
// गुरुवार to गुर, losing a vowel sign.
const std::array<const char16_t*, 7> kWeekdaysHiShort = {u"सोम", u"मंगल", u"बुध", u"गुरु",
                                                         u"शुक्र", u"शनि", u"रवि"};

// `width` is a minimum that leaves out the sign: -5 at width 4 gives "-0005", and longer numbers
// are not cut.
void appendNumber(QString& out, qint64 number, int width) {
  if (number < 0) {
    out += u'-';
    number = -number;
  }
  const QString digits = QString::number(number);
  for (qsizetype i = digits.size(); i < width; ++i) out += u'0';
  out += digits;
}

}  // namespace

QString monthName(int month, bool hindi, bool shortForm) {
  if (month < 1 || month > 12) return {};
  if (hindi) return QString::fromUtf16(kMonthsHi[static_cast<size_t>(month - 1)]);
  const QString full = QString::fromUtf16(kMonthsEn[static_cast<size_t>(month - 1)]);
  return shortForm ? full.left(3) : full;
}

QString weekdayName(int weekday, bool hindi, bool shortForm) {
  if (weekday < 1 || weekday > 7) return {};
  const auto i = static_cast<size_t>(weekday - 1);
  if (hindi) return QString::fromUtf16(shortForm ? kWeekdaysHiShort[i] : kWeekdaysHi[i]);
  const QString full = QString::fromUtf16(kWeekdaysEn[i]);
  return shortForm ? full.left(3) : full;
}

QString formatDate(const LocalDateTime& at, QStringView pattern, bool hindi) {
  QString out;
  out.reserve(pattern.size() + 8);
  qsizetype i = 0;
  while (i < pattern.size()) {
    const QChar c = pattern[i];
    if (c == u'\'') {
      if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
        out += u'\'';
        i += 2;
        continue;
      }
      // Inside a literal a doubled quote stands for one quote, so 'o''clock' gives o'clock. A
      // literal that is never closed runs to the end of the pattern.
      ++i;
      while (i < pattern.size()) {
        if (pattern[i] == u'\'') {
          if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
            out += u'\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out += pattern[i++];
      }
      continue;
    }
    qsizetype run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    const int n = static_cast<int>(run);
    switch (c.unicode()) {
      case u'd': appendNumber(out, at.day(), n); break;
      case u'M':
        if (n >= 3) {
          out += monthName(at.month(), hindi, n == 3);
        } else {
          appendNumber(out, at.month(), n);
        }
        break;
      case u'y':
        if (n == 2) {
          // % keeps the sign of a negative year, so 100 is added and the remainder taken again: -1
          // gives 99.
          appendNumber(out, ((at.year() % 100) + 100) % 100, 2);
        } else {
          appendNumber(out, at.year(), n);
        }
        break;
      case u'H': appendNumber(out, at.hour(), n); break;
      // Hours 0 and 12 both show as 12, and 13 as 1.
      case u'h': appendNumber(out, at.hour() % 12 == 0 ? 12 : at.hour() % 12, n); break;
      case u'm': appendNumber(out, at.minute(), n); break;
      case u's': appendNumber(out, at.second(), n); break;
      case u'a': out += at.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"); break;
      case u'E': out += weekdayName(at.weekday(), hindi, n <= 3); break;
      // Copies the whole run, as the step below skips all of it.
      default: out += pattern.mid(i, run); break;
    }
    i += run;
  }
  return out;
}

}  // namespace kit
