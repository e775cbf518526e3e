/*
 * Sends each message, prefixed with its tag, to one shared kit::Log that is created on first use.
 * The level functions differ only in the level they pass, and error also hands on the error text
 * and stack trace.
 */
#include "core/logging/app_logger.h"

kit::Log& AppLogger::instance() {
  static kit::Log log(kit::Log::Options{true, true, 1000});
  return log;
}

QString AppLogger::_tagged(const QString& message, const QString& tag) {
  // The tag "FcmService" and the message "ready" give "[FcmService] ready".
  return QLatin1Char('[') + tag + QStringLiteral("] ") + message;
}

void AppLogger::debug(const QString& message, const QString& tag) {
  instance().log(kit::LogLevel::Debug, _tagged(message, tag));
}

void AppLogger::info(const QString& message, const QString& tag) {
  instance().log(kit::LogLevel::Info, _tagged(message, tag));
}

void AppLogger::warning(const QString& message, const QString& tag) {
  instance().log(kit::LogLevel::Warning, _tagged(message, tag));
}

void AppLogger::error(const QString& message, const QString& tag, const QString& error,
                      const QString& stackTrace) {
  instance().log(kit::LogLevel::Error, _tagged(message, tag), error, stackTrace);
}
