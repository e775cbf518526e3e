#include "core/startup/error_guard.h"

#include "core/logging/console.h"
#include "kit/async.h"

void ErrorGuard::install() {
  kit::setDetachedFailureHandler([](const QString& tag, const QString& what) { report(what, tag); });
}

void ErrorGuard::report(const QString& what, const QString& where) {
  consolePrint(QStringLiteral("Uncaught zone error: ") + what);
  // C++ exceptions carry no stack trace; the task or step it escaped from is the best pointer.
  consolePrint(QStringLiteral("  at ") + (where.isEmpty() ? QStringLiteral("<unknown>") : where));
}

void ErrorGuard::report(std::exception_ptr error, const QString& where) {
  report(kit::describeException(error), where);
}
