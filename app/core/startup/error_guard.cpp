#include "core/startup/error_guard.h"

#include "core/logging/app_logger.h"
#include "kit/async.h"

void ErrorGuard::install() {
  kit::setDetachedFailureHandler([](const QString& tag, const QString& what) { report(what, tag); });
}

void ErrorGuard::report(const QString& what, const QString& where) {
  // C++ exceptions carry no stack trace; the task or step it escaped from is the best pointer.
  AppLogger::error(QStringLiteral("Uncaught zone error: ") + what, QStringLiteral("ErrorGuard"), {},
                   QStringLiteral("at ") + (where.isEmpty() ? QStringLiteral("<unknown>") : where));
}

void ErrorGuard::report(std::exception_ptr error, const QString& where) {
  report(kit::describeException(error), where);
}
