/*
 * Formats rupee amounts by way of integer paise, so both amount functions round alike, and writes
 * dates without leading zeros.
 */
#include "features/fees_management/data/fee_texts.h"

#include "kit/format.h"
#include "kit/money.h"

QString FeeTexts::wholeRupees(double rupees) {
  return wholeRupeesOfPaise(kit::paiseOf(rupees));
}

QString FeeTexts::wholeRupeesOfPaise(qint64 paise) {
  return kit::fixed(kit::rupeesOf(paise), 0);
}

QString FeeTexts::dayMonthYear(const kit::LocalDateTime& at) {
  return QStringLiteral("%1/%2/%3").arg(at.day()).arg(at.month()).arg(at.year());
}
