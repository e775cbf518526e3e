#pragma once

#include "kit/logging.h"

#include <QString>

// The one logger of the application: "[tag] message" at four levels, to the
// console and a history of the last 1000 entries. Never throws.
class AppLogger {
 public:
  static kit::Log& instance();

  static void debug(const QString& message, const QString& tag);
  static void info(const QString& message, const QString& tag);
  static void warning(const QString& message, const QString& tag);
  static void error(const QString& message, const QString& tag, const QString& error = {},
                    const QString& stackTrace = {});

  static QString _tagged(const QString& message, const QString& tag);
};
