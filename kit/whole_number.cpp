/*
 * Chooses by the type the variant holds and never parses or rounds, so text such as "12" gives
 * none.
 */
#include "kit/whole_number.h"

#include <cmath>
#include <limits>

namespace kit {

std::optional<qint64> wholeNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt: return value.toLongLong();
    case QMetaType::ULongLong: {
      const qulonglong n = value.toULongLong();
      // From 2^63 up the cast below would turn the value negative.
      if (n > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) return std::nullopt;
      return static_cast<qint64>(n);
    }
    case QMetaType::Double: {
      const double d = value.toDouble();
      // 2^63 is the first double past the range; the comparison also refuses NaN.
      if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return std::nullopt;
      // 10.0 equals its truncation and passes; 2.5 truncates to 2 and is refused.
      if (d != std::trunc(d)) return std::nullopt;
      return static_cast<qint64>(d);
    }
    default: return std::nullopt;
  }
}

}  // namespace kit
