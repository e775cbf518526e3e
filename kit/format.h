#pragma once

#include <QString>
#include <QStringView>

namespace kit {

class LocalDateTime;

// Number texts as the system writes them, which is not what C's printf writes.
//
// Rounding works on the exact binary value of the double and sends ties away from zero. Only values that are
// exact ties in binary (2.5, 0.125, 999.5) are ties: 1.005 is stored as 1.00499999999999989... and so gives
// "1.00" at two places, 2.675 gives "2.67". This is the system's own rule (its fixed-decimal text is
// computed the same way), so texts written here match texts the system wrote, and fixed(x, 0) always agrees
// with roundHalfAwayFromZero(x).

// The nearest whole number, ties away from zero: 2.5 -> 3, -2.5 -> -3, 0.49999999999999994 -> 0.
double roundHalfAwayFromZero(double value);
// The same as a 64-bit integer; NaN gives 0 and values beyond the range saturate.
qint64 roundToInt(double value);

// `value` with exactly `decimals` digits after the point (0 to 20; clamped), rounded as above:
// fixed(2.5, 0) = "3", fixed(0.125, 2) = "0.13", fixed(-0.001, 2) = "-0.00", fixed(-0.0, 1) = "0.0".
// NaN, infinities and magnitudes of 1e21 and more give the same text as shortestDouble.
QString fixed(double value, int decimals);

// The shortest decimal text that reads back as the same double, laid out like the system's double-to-text:
// a whole value keeps ".0" ("77.0", "-0.0", "100000000000000000000.0"); plain digits from 1e-6 up to below
// 1e21 ("0.000001", "0.1"); outside that an exponent with a sign ("1e+21", "1.5e-7", "1e-7");
// "NaN", "Infinity", "-Infinity".
QString shortestDouble(double value);

// Date texts after a pattern of these letters (runs of one letter form a field):
//   d dd          day of month, 5 / 05          M MM    month number, 3 / 03
//   MMM           short month name ("Mar")      MMMM    full month name ("March")
//   yy            last two digits of the year   y yyyy  year, unpadded / four digits
//   H HH          hour 0-23                     h hh    hour 1-12
//   m mm          minute                        s ss    second
//   a             "AM" / "PM" (also in Hindi)   EEE EEEE  short / full weekday name ("Thu", "Thursday")
//   'text'        literal text; '' is one quote. Any other character is copied as it is.
// With `hindi` the names are Hindi: months जनवरी ... दिसंबर (MMM and MMMM alike, the names being short),
// weekdays सोमवार ... रविवार (EEE the short forms सोम ... रवि). Digits stay ASCII in both languages.
QString formatDate(const LocalDateTime& at, QStringView pattern, bool hindi = false);

// Month 1-12 and weekday 1 (Monday) to 7 (Sunday) names as formatDate writes them; empty when out of range.
QString monthName(int month, bool hindi = false, bool shortForm = false);
QString weekdayName(int weekday, bool hindi = false, bool shortForm = false);

}  // namespace kit
