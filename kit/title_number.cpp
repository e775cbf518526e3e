/*
 * Skips to the first digit 0-9, takes the unbroken run from there and converts it; digits of other
 * scripts are passed over.
 */
#include "kit/title_number.h"

#include <QString>

namespace kit {

std::optional<qint64> titleNumber(QStringView title) {
  qsizetype start = 0;
  while (start < title.size() && !(title[start] >= u'0' && title[start] <= u'9')) ++start;
  if (start == title.size()) return std::nullopt;
  qsizetype end = start;
  while (end < title.size() && title[end] >= u'0' && title[end] <= u'9') ++end;
  bool ok = false;
  const qint64 value = title.mid(start, end - start).toLongLong(&ok);
  // A run above 9223372036854775807 fails the conversion.
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace kit
