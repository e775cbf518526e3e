/*
 * Converts between rupee reals and whole paise, and reads typed amounts without floating point.
 */
#include "kit/money.h"

#include "kit/format.h"

#include <QRegularExpression>

namespace kit {

qint64 paiseOf(double rupees) {
  return roundToInt(rupees * 100);
}

double rupeesOf(qint64 paise) {
  return static_cast<double>(paise) / 100;
}

qint64 wholeRupeesOf(qint64 paise) {
  // Division truncates toward zero, so negatives are rounded by magnitude: -150 gives -(200 / 100)
  // = -2.
  return paise < 0 ? -((-paise + 50) / 100) : (paise + 50) / 100;
}

std::optional<qint64> typedPaise(const QString& text) {
  static const QRegularExpression kAmount(QStringLiteral("^([0-9]{1,12})(?:\\.([0-9]{1,2}))?$"));
  const QRegularExpressionMatch match = kAmount.match(text.trimmed());
  if (!match.hasMatch()) return std::nullopt;
  // "25000.5" captures "5", padded to "50", giving 2500050 paise.
  QString fraction = match.captured(2);
  while (fraction.size() < 2) fraction += QLatin1Char('0');
  return match.captured(1).toLongLong() * 100 + fraction.toLongLong();
}

}  // namespace kit
