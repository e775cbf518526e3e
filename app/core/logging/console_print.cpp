/*
 * Writes a line as UTF-8 to stdout and flushes it at once.
 */
#include "core/logging/console_print.h"

#include <cstdio>

void consolePrint(const QString& line) {
  const QByteArray text = line.toUtf8() + '\n';
  std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
  std::fflush(stdout);
}
